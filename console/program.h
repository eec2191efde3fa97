#pragma once
// The program's start: the checks before any window, the windows and data
// modules in their order, the message loop, and the end.
#include <functional>
#include <vector>

#include "platform/os/session.h"
#include "platform/runtime/system.h"

// The plain message of the start checks (before the program's own message
// box exists); a test may replace it.
extern std::function<void(const String& text)> StartCheckMessage;

// OS kind: 0 the 9x family, 1 NT 4, 2 NT 5, 3 NT 6; -1 when not supported.
int OSKindOf(const OSVERSIONINFOA& version);
// Whether the primary language (id AND 0x3FF) is one this program supports.
bool LanguageSupported(WORD languageId);

// What one run holds while it runs: its settings folder (a lock named after
// the title) and its databases root (a lock file in the root). Either alone
// would let two runs share the other.
struct TStartLocks {
  TSingleInstanceLock Settings;
  TSingleInstanceLock Databases;
};
// The lock file of a databases root: no database folder ("DB_...") or table
// ("*.DB") ever takes its name.
String DatabasesLockFile(const String& root);

// The checks of the start, in order: system version, the settings key, the
// language, the single instance of the settings and of the databases root.
// False when the program must end (its message shown). On success the
// settings store is open and the locks are held, the root's where its file
// system allows one (else a start notice says so).
bool RunStartChecks(TStartLocks& locks, const String& title);

// What the start checks found that lets the program start but that the
// operator must know (a damaged settings file, a databases root that cannot
// be locked): shown once, in the program's own message box, when the main
// window has been made (ShowStartNotices, which the start order calls).
std::vector<String>& StartNotices();
void ShowStartNotices();

extern int OSKind;
extern WORD DetectedLanguage;

// The windows and data modules in the start order, with every link between
// them; `sessionOpened` runs once the main window has tried the central unit.
// FreeProgramForms frees what remains of them at the end.
void CreateProgramForms(const std::function<void()>& sessionOpened = {});
void FreeProgramForms();

// The end asked for from outside (SIGTERM, SIGINT): every modal window and
// message box ends at once and none blocks from now on; once the event loop
// is left the main window closes as the operator would, without a question.
void RequestProgramEnd();
bool ProgramEndRequested();

// The whole program; returns the process's exit code.
int RunProgram(int argc, char** argv);
