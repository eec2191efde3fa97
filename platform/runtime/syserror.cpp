/*
 * Maps an errno value to a fixed Swedish text by a single switch, with no state and no use of the
 * C library's messages or the locale.
 */
#include "platform/runtime/syserror.h"

#include <cerrno>

// Takes the number as an argument and does not read errno, so a caller can save errno right after
// the failed call, before other calls overwrite it.
String SystemErrorText(int errnoValue) {
  switch (errnoValue) {
    case EPERM: return "Åtgärden är inte tillåten";
    case ENOENT: return "Filen eller mappen finns inte";
    case ESRCH: return "Processen finns inte";
    case EINTR: return "Systemanropet avbröts";
    case EIO: return "In- eller utmatningsfel";
    case ENXIO: return "Enheten eller adressen finns inte";
    case E2BIG: return "Argumentlistan är för lång";
    case EBADF: return "Ogiltig filbeskrivare";
    // On Linux EWOULDBLOCK has the same value and gets this text; a case label of its own would be
    // a duplicate and not compile.
    case EAGAIN: return "Resursen är tillfälligt otillgänglig";
    case ENOMEM: return "Slut på minne";
    case EACCES: return "Åtkomst nekas";
    case EBUSY: return "Enheten eller resursen är upptagen";
    case EEXIST: return "Filen finns redan";
    case EXDEV: return "Flytt mellan olika enheter går inte";
    case ENODEV: return "Enheten finns inte";
    case ENOTDIR: return "Är inte en mapp";
    case EISDIR: return "Är en mapp";
    case EINVAL: return "Ogiltigt argument";
    case ENFILE: return "För många öppna filer i systemet";
    case EMFILE: return "För många öppna filer";
    case ENOTTY: return "Enheten är ingen terminal";
    case ETXTBSY: return "Filen används av ett program som körs";
    case EFBIG: return "Filen är för stor";
    case ENOSPC: return "Inget utrymme kvar på enheten";
    case ESPIPE: return "Otillåten sökning";
    case EROFS: return "Skrivskyddat filsystem";
    case EMLINK: return "För många länkar";
    case EPIPE: return "Brutet rör";
    case ENAMETOOLONG: return "Filnamnet är för långt";
    case ENOLCK: return "Inga lås finns att få";
    case ENOSYS: return "Funktionen finns inte i systemet";
    case ENOTEMPTY: return "Mappen är inte tom";
    case ELOOP: return "För många nivåer av symboliska länkar";
    case EOVERFLOW: return "Värdet är för stort för datatypen";
    case EILSEQ: return "Ogiltig teckenföljd";
    // ENOTSUP shares this value on Linux, so it too is covered here.
    case EOPNOTSUPP: return "Åtgärden stöds inte";
    case ETIMEDOUT: return "Tidsgränsen överskreds";
    case ESTALE: return "Filen är inte längre åtkomlig (inaktuellt filhandtag)";
    case EDQUOT: return "Diskkvoten är överskriden";
    case ECANCELED: return "Åtgärden avbröts";
    case ENODATA: return "Det finns inga data";
    // Keeps the number visible for errors without a text: 9999 gives "Systemfel 9999". Zero, which
    // is no error, also ends here.
    default: return Format("Systemfel %d", errnoValue);
  }
}
