#include "platform/data/db.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unordered_map>

#include "platform/runtime/syserror.h"
#include "platform/runtime/userfolders.h"

namespace fs = std::filesystem;
using dbimpl::Record;

// ---------------------------------------------------------------- helpers

namespace {

[[noreturn]] void DatabaseError(const String& msg) { throw EDatabaseError(msg); }

// Busy is what another connection's lock gives; "locked" is a conflict
// within one connection, a fault of ours.
bool IsLockCode(int rc) { return (rc & 0xFF) == SQLITE_BUSY; }

// The engine's own texts are English: the operator reads the reason of a
// result code in Swedish, with what to do about it. The system's reason
// behind a file error follows for a technician.
String EngineReason(int rc, sqlite3* db = nullptr) {
  const char* why = nullptr;
  const char* todo = nullptr;
  bool system = false;
  switch (rc & 0xFF) {
    case SQLITE_FULL:
      why = "disken är full";
      todo = "Frigör utrymme på disken och försök igen.";
      break;
    case SQLITE_READONLY:
      why = "filen är skrivskyddad";
      todo = "Se till att filen och dess mapp får skrivas och försök igen.";
      break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      why = "tabellen används av ett annat program";
      todo = "Stäng det andra programmet och försök igen.";
      break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      why = "filen är skadad eller är ingen tabellfil";
      todo = "Återställ databasen från en säkerhetskopia.";
      break;
    case SQLITE_IOERR:
      why = "läs- eller skrivfel på disken";
      todo = "Kontrollera disken och försök igen.";
      system = true;
      break;
    case SQLITE_CANTOPEN:
      why = "filen kunde inte öppnas";
      todo = "Kontrollera att filen och dess mapp finns och får läsas.";
      system = true;
      break;
    case SQLITE_PERM:
    case SQLITE_AUTH:
      why = "behörighet saknas";
      todo = "Kontrollera filens behörigheter och försök igen.";
      break;
    case SQLITE_CONSTRAINT:
      why = "värdet strider mot tabellens regler (det finns redan, eller ett fält som måste fyllas i är tomt)";
      todo = "Rätta värdet och försök igen.";
      break;
    case SQLITE_NOMEM:
      why = "slut på minne";
      todo = "Stäng andra program och försök igen.";
      break;
    case SQLITE_TOOBIG:
      why = "värdet är för stort";
      todo = "Korta värdet och försök igen.";
      break;
    case SQLITE_MISMATCH:
      why = "värdet har fel typ";
      todo = "Rätta värdet och försök igen.";
      break;
    case SQLITE_NOLFS:
      why = "filen är för stor för systemet";
      todo = "Kontakta en tekniker.";
      break;
    case SQLITE_SCHEMA:
    case SQLITE_PROTOCOL:
    case SQLITE_INTERRUPT:
      why = "tabellen ändrades under tiden";
      todo = "Försök igen.";
      break;
    default: {
      // A column or table the file lacks, or a fault of the engine's use.
      return Format("databasfel %d. Kontrollera databasen i databashanteraren; hjälper det inte, återställ den "
                    "från en säkerhetskopia.",
                    rc);
    }
  }
  String text = why;
  const int code = system && db ? sqlite3_system_errno(db) : 0;
  if (code != 0) text += " (" + SystemErrorText(code) + ")";
  return text + ". " + todo;
}

// "What could not be done: why. What to do." A lock held by another program
// is its own error, so that callers can name it.
[[noreturn]] void EngineError(int rc, const String& what, sqlite3* db = nullptr) {
  const String msg = what + ": " + EngineReason(rc, db);
  if (IsLockCode(rc)) throw EDatabaseLocked(msg);
  throw EDatabaseError(msg);
}

String FileName(const String& path) { return fs::path(path).filename().string(); }

std::vector<String> SplitNames(const String& names) {
  std::vector<String> out;
  size_t start = 0;
  while (start <= names.size()) {
    size_t end = names.find(';', start);
    if (end == String::npos) end = names.size();
    String n = Trim(names.substr(start, end - start));
    if (!n.empty()) out.push_back(n);
    start = end + 1;
  }
  return out;
}

size_t CodePoints(const String& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

String Quote(const String& id) {
  String r = "\"";
  for (char c : id) {
    if (c == '"') r += '"';
    r += c;
  }
  return r + "\"";
}

int SwedishCollate(void*, int na, const void* a, int nb, const void* b) {
  return AnsiCompareText(String(static_cast<const char*>(a), static_cast<size_t>(na)),
                         String(static_cast<const char*>(b), static_cast<size_t>(nb)));
}

void RegisterCollation(sqlite3* db) {
  sqlite3_create_collation_v2(db, "SWEDISH", SQLITE_UTF8, nullptr, SwedishCollate, nullptr);
}

String TypeName(const TFieldDef& d) {
  switch (d.DataType) {
    case ftAutoInc: return "INTEGER";
    // A type name with "CHAR" in it gives the column text affinity, so a text
    // that looks like a number ("007", "1.10") is stored as it was typed.
    case ftString: return Format("VARCHAR(%d)", d.Size);
    case ftSmallint: return "SMALLINT";
    case ftInteger: return "LONGINT";
    case ftFloat: return "FLOAT";
    case ftCurrency: return "CURRENCY";
    case ftTime: return "TIME";
    case ftBoolean: return "LOGICAL";
    default: return "TEXT";
  }
}

TFieldDef ParseColumn(const String& name, const String& declared, bool notNull, bool pk) {
  TFieldDef d;
  d.Name = name;
  d.Required = notNull;
  String t = UpperCase(declared);
  if (t == "INTEGER") d.DataType = pk ? ftAutoInc : ftInteger;
  else if (t == "LONGINT") d.DataType = ftInteger;
  else if (t == "SMALLINT") d.DataType = ftSmallint;
  else if (t == "FLOAT") d.DataType = ftFloat;
  else if (t == "CURRENCY") d.DataType = ftCurrency;
  else if (t == "TIME") d.DataType = ftTime;
  else if (t == "LOGICAL") d.DataType = ftBoolean;
  else if (t.rfind("VARCHAR(", 0) == 0) {
    d.DataType = ftString;
    d.Size = StrToIntDef(t.substr(8, t.size() - 9), 255);
  } else if (t.rfind("ALPHA(", 0) == 0) {  // the older type name, numeric affinity
    d.DataType = ftString;
    d.Size = StrToIntDef(t.substr(6, t.size() - 7), 255);
  } else {
    d.DataType = ftString;
    d.Size = 255;
  }
  return d;
}

bool IsIntegerType(TFieldType t) {
  return t == ftAutoInc || t == ftSmallint || t == ftInteger || t == ftBoolean;
}

// "h", "h:m" or "h:m:s" (a blank or mask-only text is null).
Variant ParseTime(const String& text) {
  String t;
  for (char c : text)
    if (c != ' ' && c != '_') t += c;
  if (t.empty() || t.find_first_not_of(':') == String::npos) return Variant();
  int parts[3] = {0, 0, 0};
  int n = 0;
  String cur;
  auto flush = [&] {
    if (cur.empty() || n >= 3 || cur.find_first_not_of("0123456789") != String::npos)
      throw EConvertError("'" + text + "' är inte en giltig tid");
    // More digits than any part needs reads as too many hours, refused by the field.
    parts[n++] = cur.size() > 6 ? 999999 : std::stoi(cur);
    cur.clear();
  };
  for (char c : t) {
    if (c == ':') flush();
    else cur += c;
  }
  flush();
  if (parts[1] > 59 || parts[2] > 59) throw EConvertError("'" + text + "' är inte en giltig tid");
  return Variant((parts[0] * 3600LL + parts[1] * 60LL + parts[2]) * 1000LL);
}

String FormatTime(long long ms, const String& format) {
  long long h = ms / 3600000, m = ms / 60000 % 60, s = ms / 1000 % 60, z = ms % 1000;
  String fmt = format.empty() ? "hh:nn:ss" : format;
  String out;
  for (size_t i = 0; i < fmt.size();) {
    auto at = [&](const char* tok) { return fmt.compare(i, std::strlen(tok), tok) == 0; };
    if (at("hh")) { out += Format("%02lld", h); i += 2; }
    else if (at("nn")) { out += Format("%02lld", m); i += 2; }
    else if (at("ss")) { out += Format("%02lld", s); i += 2; }
    else if (at("zzz")) { out += Format("%03lld", z); i += 3; }
    else if (at("h")) { out += Format("%lld", h); i += 1; }
    else if (at("n")) { out += Format("%lld", m); i += 1; }
    else if (at("s")) { out += Format("%lld", s); i += 1; }
    else out += fmt[i++];
  }
  return out;
}

String FormatCurrency(Currency c) {
  bool neg = c < 0;
  unsigned long long a = neg ? 0ULL - static_cast<unsigned long long>(c) : static_cast<unsigned long long>(c);
  String r = Format("%s%llu", neg ? "-" : "", a / CurrencyScale);
  unsigned long long frac = a % CurrencyScale;
  if (frac) {
    String f = Format("%04llu", frac);
    while (!f.empty() && f.back() == '0') f.pop_back();
    r += "." + f;
  }
  return r;
}

// The digits an amount holds before and after its decimal sign.
constexpr size_t CurrencyWholeDigits = 14, CurrencyDecimals = 4;

// An amount; `huge` when it is written rightly but has more digits than an
// amount holds (nothing is returned then).
Currency ParseCurrency(const String& text, bool& huge) {
  huge = false;
  String t = Trim(text);
  for (char& c : t)
    if (c == ',') c = '.';
  bool neg = !t.empty() && t[0] == '-';
  if (neg || (!t.empty() && t[0] == '+')) t = t.substr(1);
  size_t dot = t.find('.');
  String whole = t.substr(0, dot), frac = dot == String::npos ? "" : t.substr(dot + 1);
  if ((whole.empty() && frac.empty()) || whole.find_first_not_of("0123456789") != String::npos ||
      frac.find_first_not_of("0123456789") != String::npos)
    throw EConvertError("'" + text + "' är inte ett giltigt belopp");
  while (whole.size() > 1 && whole[0] == '0') whole.erase(0, 1);
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  if (frac.size() > CurrencyDecimals || whole.size() > CurrencyWholeDigits) {
    huge = true;
    return 0;
  }
  while (frac.size() < 4) frac += '0';
  Currency v = (whole.empty() ? 0 : std::stoll(whole)) * CurrencyScale + std::stoll(frac);
  return neg ? -v : v;
}

// A number as stored text: 15 significant digits and a '.', whatever the
// settings (Format writes their separator).
String StoredNumber(double v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
  return String(buf, r.ptr);
}

// A decimal number; `huge` when it is written rightly but lies beyond what
// a float holds (nothing is returned then). "inf" and "nan" are no numbers.
double ReadFloat(const String& text, bool& huge) {
  huge = false;
  String t = Trim(text);
  for (char& c : t)
    if (c == ',') c = '.';
  if (!t.empty() && t.find_first_not_of("0123456789+-.eE") == String::npos) {
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    if (end == t.c_str() + t.size() && end != t.c_str()) {
      if (errno == ERANGE && std::fabs(v) == HUGE_VAL) {
        huge = true;
        return 0;
      }
      if (std::isfinite(v)) return v;
    }
  }
  throw EConvertError("'" + text + "' är inte ett giltigt decimaltal");
}

double ParseFloat(const String& text) {
  bool huge = false;
  double v = ReadFloat(text, huge);
  if (huge) throw EConvertError("'" + text + "' är inte ett giltigt decimaltal");
  return v;
}

// A whole number; `huge` when it is written rightly but has more digits than
// any integer holds (nothing is returned then).
long long ReadInteger(const String& text, bool& huge) {
  huge = false;
  String t = Trim(text);
  size_t from = !t.empty() && (t[0] == '-' || t[0] == '+') ? 1 : 0;
  if (from < t.size() && t.find_first_not_of("0123456789", from) == String::npos) {
    long long v = 0;
    // from_chars takes a minus sign but no plus.
    const char* first = t.data() + (t[0] == '+' ? 1 : 0);
    auto r = std::from_chars(first, t.data() + t.size(), v);
    if (r.ec == std::errc::result_out_of_range) {
      huge = true;
      return 0;
    }
    if (r.ec == std::errc() && r.ptr == t.data() + t.size()) return v;
  }
  throw EConvertError("'" + text + "' är inte ett giltigt heltal");
}

long long ParseInteger(const String& text) {
  String t = Trim(text);
  try {
    size_t used = 0;
    long long v = std::stoll(t, &used);
    if (used == t.size()) return v;
  } catch (const std::exception&) {
  }
  throw EConvertError("'" + text + "' är inte ett giltigt heltal");
}

// Order of two stored values as an index orders them.
int CompareValues(const Variant& a, const Variant& b, bool caseInsensitive) {
  if (a.IsNull() || b.IsNull()) return a.IsNull() == b.IsNull() ? 0 : (a.IsNull() ? -1 : 1);
  if (a.IsString() || b.IsString()) {
    String sa = a.AsString(), sb = b.AsString();
    if (caseInsensitive) return AnsiCompareText(sa, sb);
    return sa < sb ? -1 : (sa == sb ? 0 : 1);
  }
  double x = a.AsFloat(), y = b.AsFloat();
  if (a.IsInteger() && b.IsInteger()) return a.AsInteger() < b.AsInteger() ? -1 : (a == b ? 0 : 1);
  return x < y ? -1 : (x == y ? 0 : 1);
}

}  // namespace

// ---------------------------------------------------------------- Variant

long long Variant::AsInteger() const {
  if (auto p = std::get_if<long long>(&v_)) return *p;
  if (auto p = std::get_if<double>(&v_)) return std::llround(*p);
  if (auto p = std::get_if<String>(&v_)) return ParseInteger(*p);
  return 0;
}

double Variant::AsFloat() const {
  if (auto p = std::get_if<long long>(&v_)) return static_cast<double>(*p);
  if (auto p = std::get_if<double>(&v_)) return *p;
  if (auto p = std::get_if<String>(&v_)) return ParseFloat(*p);
  return 0;
}

String Variant::AsString() const {
  if (auto p = std::get_if<long long>(&v_)) return IntToStr(*p);
  if (auto p = std::get_if<double>(&v_)) return StoredNumber(*p);
  if (auto p = std::get_if<String>(&v_)) return *p;
  return "";
}

// ---------------------------------------------------------------- connection

namespace dbimpl {

// The main databases of the connections live here: in the user's data
// folder beside the databases' root ("Vorlan/VNDB"), never among the tables
// or the databases, so nothing takes one for a table or copies it with one.
String MainDatabaseFolder() { return UserAppDataFolder() + "/Vorlan/VERuriviz-anslutningar"; }

constexpr char kMainPrefix[] = "anslutning-";
constexpr char kLockSuffix[] = ".lock";

// 0, or why the lock was not taken (EWOULDBLOCK: another holds it).
int LockConnectionFile(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno; }

// Whether the descriptor is still the file of that name: a cleaner that
// judged the file dead may have removed it meanwhile.
bool SameFile(int fd, const String& path) {
  struct stat a {}, b {};
  return ::fstat(fd, &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// "Databasmotorn kunde inte startas: <what> mappen <folder> ...". The
// operator reads which folder is unusable and its real reason, not a table's.
[[noreturn]] void FolderUnusable(const String& folder, const String& why, const String& todo) {
  throw EDatabaseEngineUnavailable("Databasmotorn kunde inte startas: mappen " + folder +
                                   ", där programmet håller sina anslutningsfiler, " + why + ". " + todo);
}

[[noreturn]] void FolderUnusable(const String& folder, int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT:
      FolderUnusable(folder, "kan inte skrivas: disken är full (" + SystemErrorText(err) + ")",
                     "Frigör utrymme på disken och försök igen.");
    case EACCES:
    case EPERM:
    case EROFS:
      FolderUnusable(folder, "kan inte skrivas (" + SystemErrorText(err) + ")",
                     "Ge programmet rätt att skriva i mappen och försök igen.");
    case ENOTDIR:
    case EEXIST:
      FolderUnusable(folder, "är ingen mapp: en fil med det namnet står i dess ställe",
                     "Flytta bort filen och försök igen.");
    default:
      FolderUnusable(folder, "kan inte användas (" + SystemErrorText(err) + ")",
                     "Kontrollera mappen och disken och försök igen.");
  }
}

// Whether a journal may still be rolled back: it is there and its header
// is whole (the engine zeroes the header of a journal it is done with).
bool LiveJournal(const String& path) {
  static const unsigned char magic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
  std::error_code ec;
  if (!fs::exists(path, ec)) return bool(ec);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return true;
  unsigned char head[8] = {};
  const size_t n = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  return n == sizeof head && std::memcmp(head, magic, sizeof magic) == 0;
}

// Whether a super-journal still names a journal that may be rolled back: the
// engine reads it when it opens that journal's file, and rolls the journal
// back only while the super-journal is there. It holds the journals' names,
// each ended by a NUL.
bool SuperJournalInUse(const fs::path& super) {
  std::FILE* f = std::fopen(super.c_str(), "rb");
  if (!f) return true;
  String names;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) names.append(buf, n);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return true;
  for (size_t start = 0; start < names.size();) {
    const size_t end = std::min(names.find('\0', start), names.size());
    if (end > start && LiveJournal(names.substr(start, end - start))) return true;
    start = end + 1;
  }
  return false;
}

// The files of one connection: "anslutning-<process>-<n>" (the main
// database), "<that>.lock" (held locked while the connection lives),
// "<that>-mj..." (the engine's super-journals) and "<that>-journal" (a
// journal of the main database, which releases before this one kept).
struct ConnectionFiles {
  long pid = 0;
  fs::path lock;
  std::vector<fs::path> main;    // the main database and its journal
  std::vector<fs::path> supers;  // super-journals
};

std::map<String, ConnectionFiles> ConnectionsIn(const String& folder) {
  std::map<String, ConnectionFiles> out;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const String name = it->path().filename().string();
    if (name.rfind(kMainPrefix, 0) != 0) continue;
    const String rest = name.substr(std::strlen(kMainPrefix));
    const size_t dash = rest.find('-');
    if (dash == String::npos || dash == 0) continue;
    size_t stop = dash + 1;
    while (stop < rest.size() && std::isdigit(static_cast<unsigned char>(rest[stop]))) ++stop;
    if (stop == dash + 1 || rest.find_first_not_of("0123456789", 0) != dash) continue;
    const String suffix = rest.substr(stop);
    const bool main = suffix.empty() || suffix == "-journal", lock = suffix == kLockSuffix,
               super = suffix.rfind("-mj", 0) == 0;
    if (!main && !lock && !super) continue;
    ConnectionFiles& c = out[rest.substr(0, stop)];
    c.pid = std::strtol(rest.substr(0, dash).c_str(), nullptr, 10);
    if (main) c.main.push_back(it->path());
    if (lock) c.lock = it->path();
    if (super) c.supers.push_back(it->path());
  }
  return out;
}

// Removes what a dead connection left. A super-journal that still names a
// journal to roll back stays until the engine has rolled that back (when the
// table is next opened); the lock file stays with it, so that the rest is
// still judged by its lock. True when nothing is left.
bool RemoveConnectionFiles(const ConnectionFiles& c) {
  std::error_code ec;
  for (const fs::path& p : c.main) fs::remove(p, ec);
  bool left = false;
  for (const fs::path& p : c.supers) {
    if (SuperJournalInUse(p))
      left = true;
    else
      fs::remove(p, ec);
  }
  return !left;
}

// A connection lives as long as its lock file is locked: the system drops
// the lock with its process, also across process namespaces, and a lock on
// a shared home folder is seen by every host that shares it. A lock that
// cannot be taken for another reason (a file system without locks) proves
// nothing, and the files stay.
void RemoveDeadMainDatabases(const String& folder) {
  for (const auto& [stem, c] : ConnectionsIn(folder)) {
    if (c.lock.empty()) {
      // Releases before this one kept no lock file: judged by the process
      // number, as they were.
      if (c.pid <= 0 || c.pid == ::getpid() || ::kill(static_cast<pid_t>(c.pid), 0) == 0 || errno != ESRCH) continue;
      RemoveConnectionFiles(c);
      continue;
    }
    const int fd = ::open(c.lock.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    if (LockConnectionFile(fd) == 0 && SameFile(fd, c.lock.string()) && RemoveConnectionFiles(c)) {
      // Last, while locked: until it is gone no new connection takes the name.
      std::error_code ec;
      fs::remove(c.lock, ec);
    }
    ::close(fd);
  }
}

class Connection {
public:
  // The main database is a file of the connection's own: with it the engine
  // keeps a super-journal for a transaction over several table files, so
  // that a crash leaves all of them old or all new. (An in-memory main
  // database makes each file commit on its own.) It holds nothing, and its
  // journal is kept in memory: should it take part in a transaction, it is
  // never a file to bring back and counts for no super-journal, and a crash
  // leaves no journal of it. Each connection has its own, and a lock file
  // held while the connection lives.
  Connection() {
    static std::atomic<int> made{0};
    const String folder = MainDatabaseFolder();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder)) {
      // A file in the folder's place (or in a parent's) is named as that.
      std::error_code e2;
      for (fs::path p = folder; !p.empty() && p != p.parent_path(); p = p.parent_path())
        if (fs::exists(p, e2) && !fs::is_directory(p, e2)) FolderUnusable(folder, ENOTDIR);
      FolderUnusable(folder, ec ? ec.value() : ENOTDIR);
    }
    RemoveDeadMainDatabases(folder);
    creator = ::getpid();
    for (int attempt = 0;; ++attempt) {
      const String stem = folder + "/" + kMainPrefix + Format("%ld-%d", static_cast<long>(creator), ++made);
      const String lock = stem + kLockSuffix;
      // A name of its own, also beside another host's connections.
      const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd < 0) {
        if (errno == EEXIST && attempt < 1000) continue;
        FolderUnusable(folder, errno);
      }
      const int refused = LockConnectionFile(fd);
      // A cleaner that found the file before it was locked removes it: another name.
      if (refused == EWOULDBLOCK || (refused == 0 && !SameFile(fd, lock))) {
        ::close(fd);
        if (attempt < 1000) continue;
        FolderUnusable(folder, refused == 0 ? ENOENT : refused);
      }
      // Without a lock service the connection works on, and its files are
      // kept by every cleaner until it removes them itself.
      const int mainFd = ::open(stem.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (mainFd < 0) {
        const int err = errno;
        ::unlink(lock.c_str());
        ::close(fd);
        if (err == EEXIST && attempt < 1000) continue;  // an older release's leftover of that name
        FolderUnusable(folder, err);
      }
      ::close(mainFd);
      lockFd = fd;
      lockPath = lock;
      mainPath = stem;
      break;
    }
    int rc = sqlite3_open_v2(mainPath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA main.journal_mode=MEMORY", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA main.synchronous=FULL", nullptr, nullptr, nullptr);
    // Its one write, now: a full disk is told here, of this folder, and not
    // at the first table opened, as that table's.
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "BEGIN IMMEDIATE; COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      const int err = db ? sqlite3_system_errno(db) : 0;
      RemoveOwnFiles();
      if ((rc & 0xFF) == SQLITE_FULL) FolderUnusable(folder, ENOSPC);
      if ((rc & 0xFF) == SQLITE_READONLY) FolderUnusable(folder, EROFS);
      if (err != 0) FolderUnusable(folder, err);
      FolderUnusable(folder, "kan inte användas: " + EngineReason(rc), "Kontrollera mappen och disken.");
    }
    sqlite3_busy_timeout(db, 200);
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 125);
    RegisterCollation(db);
  }
  ~Connection() {
    for (auto& [sql, st] : stmts) sqlite3_finalize(st);
    RemoveOwnFiles();
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // The lock file goes last: until then no cleaner takes the rest for dead.
  void RemoveOwnFiles() {
    sqlite3_close_v2(db);
    db = nullptr;
    // A child process that inherited the connection leaves its parent's files.
    const bool own = ::getpid() == creator;
    if (own) {
      ::unlink(mainPath.c_str());
      ::unlink(lockPath.c_str());
    }
    if (lockFd >= 0) ::close(lockFd);
    lockFd = -1;
    // What a killed run left and this connection's tables have since rolled
    // back (a super-journal, with its lock file) goes now, not at the next
    // connection.
    if (own && !mainPath.empty()) RemoveDeadMainDatabases(fs::path(mainPath).parent_path().string());
  }

  void Check(int rc, const String& what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) EngineError(rc, what, db);
  }
  void Exec(const String& sql, const String& what) {
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK) EngineError(rc, what, db);
  }
  // The table file a statement names, for a message.
  String FileIn(const String& sql) const {
    for (const auto& [path, f] : files)
      if (sql.find(Quote(f.alias) + ".") != String::npos) return FileName(path);
    return "databasen";
  }
  // A cached statement, reset and unbound.
  sqlite3_stmt* Prepare(const String& sql) {
    auto it = stmts.find(sql);
    if (it != stmts.end()) {
      sqlite3_reset(it->second);
      sqlite3_clear_bindings(it->second);
      return it->second;
    }
    sqlite3_stmt* st = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    if (rc != SQLITE_OK) EngineError(rc, "Tabellen " + FileIn(sql) + " kunde inte läsas", db);
    stmts[sql] = st;
    return st;
  }
  void Forget(const String& alias) {
    String tag = Quote(alias) + ".";
    for (auto it = stmts.begin(); it != stmts.end();) {
      if (it->first.find(tag) != String::npos) {
        sqlite3_finalize(it->second);
        it = stmts.erase(it);
      } else {
        ++it;
      }
    }
  }

  // A table file as the connection knows it: one name for every spelling of
  // its path, and the order in which transactions lock files.
  static String KeyOf(const String& path) { return fs::weakly_canonical(fs::path(path)).string(); }

  String Attach(const String& path, bool exclusive) {
    String key = KeyOf(path);
    auto it = files.find(key);
    if (it == files.end()) {
      String alias = Format("f%d", ++nextAlias);
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(db, ("ATTACH DATABASE ?1 AS " + Quote(alias)).c_str(), -1, &st, nullptr);
      sqlite3_bind_text(st, 1, path.c_str(), -1, SQLITE_TRANSIENT);
      int rc = sqlite3_step(st);
      sqlite3_finalize(st);
      const String what = "Tabellen " + path + " kunde inte öppnas";
      Check(rc, what);
      it = files.emplace(key, File{alias, 0, false}).first;
      try {
        Exec("PRAGMA " + Quote(alias) + ".synchronous=FULL", what);
        // Reading the schema fails while another program holds the file.
        Exec("SELECT count(*) FROM " + Quote(alias) + ".sqlite_master", what);
      } catch (...) {
        Release(key);
        throw;
      }
    }
    File& f = it->second;
    ++f.refs;
    if (exclusive && !f.exclusive) {
      try {
        const String what = "Tabellen " + path + " kunde inte öppnas";
        Exec("PRAGMA " + Quote(f.alias) + ".locking_mode=EXCLUSIVE", what);
        // The lock taken by an exclusive transaction is kept until detached.
        if (!inTransaction) Exec("BEGIN EXCLUSIVE; COMMIT", what);
        f.exclusive = true;
      } catch (...) {
        Release(key);
        throw;
      }
    }
    return f.alias;
  }
  void Release(const String& path) {
    String key = KeyOf(path);
    auto it = files.find(key);
    if (it == files.end()) return;
    if (--it->second.refs > 0) return;
    Forget(it->second.alias);
    if (it->second.exclusive) sqlite3_exec(db, ("PRAGMA " + Quote(it->second.alias) + ".locking_mode=NORMAL").c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, ("DETACH DATABASE " + Quote(it->second.alias)).c_str(), nullptr, nullptr, nullptr);
    files.erase(it);
  }

  struct File {
    String alias;
    int refs;
    bool exclusive;
  };
  sqlite3* db = nullptr;
  String mainPath, lockPath;
  int lockFd = -1;
  pid_t creator = 0;
  std::map<String, File> files;
  std::map<String, sqlite3_stmt*> stmts;
  std::vector<TTable*> tables;
  int nextAlias = 0;
  bool inTransaction = false;
  bool partFailed = false;  // a joined part of the open transaction ended without its commit
};

namespace {
std::map<const TComponent*, std::weak_ptr<Connection>>& Connections() {
  static std::map<const TComponent*, std::weak_ptr<Connection>> m;
  return m;
}

std::shared_ptr<Connection> ConnectionFor(const TComponent* owner) {
  if (!owner) return std::make_shared<Connection>();
  auto& m = Connections();
  for (auto it = m.begin(); it != m.end();) it = it->second.expired() ? m.erase(it) : std::next(it);
  if (auto c = m[owner].lock()) return c;
  auto c = std::make_shared<Connection>();
  m[owner] = c;
  return c;
}

void Bind(sqlite3_stmt* st, int i, const Variant& v) {
  if (v.IsNull()) sqlite3_bind_null(st, i);
  else if (v.IsInteger()) sqlite3_bind_int64(st, i, v.AsInteger());
  else if (v.IsFloat()) sqlite3_bind_double(st, i, v.AsFloat());
  else {
    String s = v.AsString();
    sqlite3_bind_text(st, i, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  }
}

// A text column hands out text even where an older file stored a number:
// the text the number was shown as.
Variant Column(sqlite3_stmt* st, int i, bool asText) {
  switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: {
      Variant v(static_cast<long long>(sqlite3_column_int64(st, i)));
      return asText ? Variant(v.AsString()) : v;
    }
    case SQLITE_FLOAT: {
      Variant v(sqlite3_column_double(st, i));
      return asText ? Variant(v.AsString()) : v;
    }
    case SQLITE_NULL: return Variant();
    default: {
      const unsigned char* t = sqlite3_column_text(st, i);
      return Variant(String(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(st, i))));
    }
  }
}
}  // namespace
}  // namespace dbimpl

using dbimpl::Connection;

String ConnectionsFolder() { return dbimpl::MainDatabaseFolder(); }

// ---------------------------------------------------------------- TField

TField::TField(TDataSet* dataSet, const String& fieldName, TFieldType type, int size, TFieldKind kind)
    : TComponent(dataSet), dataSet_(dataSet), fieldName_(fieldName), type_(type), size_(size), kind_(kind) {
  if (dataSet->Active() && !dataSet->defaulting_) DatabaseError("Fältet '" + fieldName + "' kan inte läggas till i en öppen tabell");
  if (dataSet->FindField(fieldName)) DatabaseError("Fältnamnet '" + fieldName + "' finns redan");
  dataSet->fields_.push_back(this);
  if (!dataSet->defaulting_) dataSet->persistentFields_ = true;
  if (type == ftAutoInc) ReadOnly = true;
  if (type == ftFloat || type == ftCurrency || IsIntegerType(type)) Alignment = taRightJustify;
}

TField::~TField() {
  auto& f = dataSet_->fields_;
  f.erase(std::remove(f.begin(), f.end(), this), f.end());
}

int TField::Index() const {
  auto& f = dataSet_->fields_;
  return static_cast<int>(std::find(f.begin(), f.end(), this) - f.begin());
}

int TField::DisplayWidth() const {
  if (displayWidth_ > 0) return displayWidth_;
  switch (type_) {
    case ftString: return size_;
    case ftTime: return 10;
    case ftSmallint: return 6;
    default: return 10;
  }
}

Variant TField::Value() const { return dataSet_->GetField(this); }
void TField::SetValue(const Variant& v) { dataSet_->SetField(this, Convert(v)); }

namespace {

constexpr long long DayMilliseconds = 86400000;

// Refuses a value the field cannot hold, naming the field and what it holds.
[[noreturn]] void NotHeld(const TField* f, const String& value, const String& holds, const String& todo) {
  throw EFieldRangeError(value + " ryms inte i fältet ", f->DisplayLabel(),
                         ": fältet rymmer " + holds + ". " + todo + " och försök igen.");
}

[[noreturn]] void IntegerNotHeld(const TField* f, const String& value) {
  const bool small = f->DataType() == ftSmallint;
  NotHeld(f, "Värdet " + value, small ? "heltal från -32768 till 32767" : "heltal från -2147483648 till 2147483647",
          "Rätta värdet");
}

[[noreturn]] void FloatNotHeld(const TField* f, const String& value) {
  NotHeld(f, "Värdet " + value, "decimaltal från -1,7E308 till 1,7E308", "Rätta värdet");
}

[[noreturn]] void CurrencyNotHeld(const TField* f, const String& value) {
  NotHeld(f, "Beloppet " + value,
          Format("belopp med högst %d siffror före decimaltecknet och %d efter", static_cast<int>(CurrencyWholeDigits),
                 static_cast<int>(CurrencyDecimals)),
          "Rätta beloppet");
}

}  // namespace

Variant TField::Convert(const Variant& v) const {
  if (v.IsNull()) return v;
  switch (type_) {
    case ftString: {
      String s = v.AsString();
      if (s.empty()) return Variant();
      if (size_ > 0 && CodePoints(s) > static_cast<size_t>(size_))
        throw EFieldRangeError("Texten i fältet ", DisplayLabel(),
                               Format(" är för lång: fältet rymmer högst %d tecken. Korta texten och försök igen.", size_));
      return Variant(s);
    }
    case ftAutoInc:
    case ftBoolean:
      return Variant(v.AsInteger());
    case ftSmallint:
    case ftInteger: {
      const long long lo = type_ == ftSmallint ? -32768 : -2147483648LL;
      const long long hi = type_ == ftSmallint ? 32767 : 2147483647LL;
      long long i = 0;
      if (v.IsString()) {
        bool huge = false;
        i = ReadInteger(v.AsString(), huge);
        if (huge) IntegerNotHeld(this, Trim(v.AsString()));
      } else if (v.IsFloat()) {
        const double d = v.AsFloat();
        if (!(d > lo - 0.5 && d < hi + 0.5)) IntegerNotHeld(this, StoredNumber(d));
        i = std::llround(d);
      } else {
        i = v.AsInteger();
      }
      if (i < lo || i > hi) IntegerNotHeld(this, IntToStr(i));
      return Variant(i);
    }
    case ftFloat: {
      double d = 0;
      if (v.IsString()) {
        bool huge = false;
        d = ReadFloat(v.AsString(), huge);
        if (huge) FloatNotHeld(this, Trim(v.AsString()));
      } else {
        d = v.AsFloat();
        if (!std::isfinite(d)) FloatNotHeld(this, StoredNumber(d));
      }
      return Variant(d);
    }
    case ftCurrency: {
      static constexpr long long most = 100000000000000LL * CurrencyScale - 1;  // 14 digits, 4 decimals
      if (v.IsString()) {
        bool huge = false;
        Currency c = ParseCurrency(v.AsString(), huge);
        if (huge) CurrencyNotHeld(this, Trim(v.AsString()));
        return Variant(static_cast<long long>(c));
      }
      if (v.IsFloat() && !(std::fabs(v.AsFloat()) <= static_cast<double>(most)))
        CurrencyNotHeld(this, StoredNumber(v.AsFloat() / CurrencyScale));
      long long c = v.AsInteger();
      if (c < -most || c > most) CurrencyNotHeld(this, FormatCurrency(c));
      return Variant(c);
    }
    case ftTime: {
      const Variant t = v.IsString() ? ParseTime(v.AsString()) : v;
      if (t.IsNull()) return t;
      const long long ms = t.AsInteger();
      if (ms < 0 || ms >= DayMilliseconds)
        NotHeld(this, "Tiden " + (ms < 0 ? IntToStr(ms) + " ms" : FormatTime(ms, "hh:nn:ss")),
                "tider från 00:00:00 till 23:59:59", "Rätta tiden");
      return Variant(ms);
    }
    default: return v;
  }
}

String TField::AsString() const {
  Variant v = Value();
  if (v.IsNull()) return "";
  switch (type_) {
    case ftTime: return FormatTime(v.AsInteger(), "hh:nn:ss");
    case ftCurrency: return FormatCurrency(v.AsInteger());
    case ftBoolean: return v.AsInteger() ? "True" : "False";
    default: return v.AsString();
  }
}

void TField::SetAsString(const String& s) {
  switch (type_) {
    case ftString:
    case ftTime: SetValue(Variant(s)); return;
    case ftCurrency:
    case ftFloat:
    case ftSmallint:
    case ftInteger: SetValue(Trim(s).empty() ? Variant() : Variant(s)); return;
    case ftBoolean: SetValue(Variant(SameText(s, "True") || s == "1" ? 1 : 0)); return;
    default: SetValue(Trim(s).empty() ? Variant() : Variant(ParseInteger(s))); return;
  }
}

long long TField::AsInteger() const {
  Variant v = Value();
  if (type_ == ftCurrency) return std::llround(static_cast<double>(v.AsInteger()) / CurrencyScale);
  return v.AsInteger();
}
namespace {
// Ten-thousandths of an amount, as a float where they pass what an integer
// holds: the field refuses such an amount.
Variant CurrencyUnits(double amount) {
  const double units = amount * CurrencyScale;
  if (std::fabs(units) < 9e18) return Variant(static_cast<long long>(std::llround(units)));
  return Variant(units);
}
}  // namespace

void TField::SetAsInteger(long long v) {
  if (type_ == ftCurrency)
    SetValue(v > -900000000000000LL && v < 900000000000000LL ? Variant(v * CurrencyScale)
                                                               : CurrencyUnits(static_cast<double>(v)));
  else if (type_ == ftString) SetValue(Variant(IntToStr(v)));
  else SetValue(Variant(v));
}

double TField::AsFloat() const {
  Variant v = Value();
  if (type_ == ftCurrency) return static_cast<double>(v.AsInteger()) / CurrencyScale;
  if (type_ == ftTime) return static_cast<double>(v.AsInteger()) / 86400000.0;
  return v.AsFloat();
}
void TField::SetAsFloat(double v) {
  if (type_ == ftCurrency) SetValue(CurrencyUnits(v));
  else if (type_ == ftTime) SetAsDateTime(v);
  else if (type_ == ftString) SetValue(Variant(StoredNumber(v)));
  else SetValue(Variant(v));
}

TDateTime TField::AsDateTime() const {
  Variant v = Value();
  if (type_ == ftTime) return static_cast<double>(v.AsInteger()) / 86400000.0;
  return v.AsFloat();
}
void TField::SetAsDateTime(TDateTime t) {
  if (type_ != ftTime) {
    SetValue(Variant(t));
    return;
  }
  double frac = t - std::floor(t);
  SetValue(Variant(static_cast<long long>(std::llround(frac * 86400000.0)) % 86400000LL));
}

Currency TField::AsCurrency() const {
  Variant v = Value();
  if (type_ == ftCurrency) return v.AsInteger();
  return std::llround(v.AsFloat() * CurrencyScale);
}
void TField::SetAsCurrency(Currency c) {
  if (type_ == ftCurrency) SetValue(Variant(static_cast<long long>(c)));
  else SetAsFloat(static_cast<double>(c) / CurrencyScale);
}

String TField::DisplayText() const {
  Variant v = Value();
  if (v.IsNull()) return "";
  if (!DisplayFormat.empty()) {
    if (type_ == ftTime) return FormatTime(v.AsInteger(), DisplayFormat);
    if (DisplayFormat.find('%') != String::npos && (type_ == ftFloat || type_ == ftCurrency))
      return Format(DisplayFormat.c_str(), AsFloat());
  }
  return AsString();
}

// ---------------------------------------------------------------- data links

TDataLink::~TDataLink() { SetDataSource(nullptr); }

void TDataLink::SetDataSource(TDataSource* s) {
  if (s == source_) return;
  if (source_) {
    auto& l = source_->links_;
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
  }
  source_ = s;
  if (source_) source_->links_.push_back(this);
  ActiveChanged();
}

TDataSet* TDataLink::DataSet() const { return source_ ? source_->DataSet() : nullptr; }
bool TDataLink::Active() const { return DataSet() && DataSet()->Active(); }

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

TDataSource::~TDataSource() {
  SetDataSet(nullptr);
  for (TDataLink* l : std::vector<TDataLink*>(links_)) l->SetDataSource(nullptr);
}

void TDataSource::SetDataSet(TDataSet* ds) {
  if (ds == dataSet_) return;
  if (dataSet_) {
    auto& s = dataSet_->sources_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    RemoveFreeNotification(dataSet_);
  }
  dataSet_ = ds;
  if (dataSet_) {
    dataSet_->sources_.push_back(this);
    FreeNotification(dataSet_);
  }
  DataEvent(deActiveChange, nullptr);
}

TDataSetState TDataSource::State() const { return dataSet_ ? dataSet_->State() : dsInactive; }

void TDataSource::Notification(TComponent* c, TOperation op) {
  TComponent::Notification(c, op);
  if (op == opRemove && c == dataSet_) {
    dataSet_ = nullptr;
    DataEvent(deActiveChange, nullptr);
  }
}

void TDataSource::DataEvent(TDataEvent e, TField* f) {
  if (!Enabled && e != deActiveChange) return;
  for (TDataLink* l : std::vector<TDataLink*>(links_)) {
    if (std::find(links_.begin(), links_.end(), l) == links_.end()) continue;
    switch (e) {
      case deActiveChange: l->ActiveChanged(); break;
      case deDataSetChange: l->DataSetChanged(); break;
      case deDataSetScroll: l->DataSetScrolled(); break;
      case deFieldChange:
      case deRecordChange: l->RecordChanged(f); break;
      case deUpdateState: l->EditingChanged(); break;
      case deUpdateRecord: l->UpdateData(); break;
    }
  }
  if (e == deUpdateState || e == deActiveChange) {
    if (OnStateChange) OnStateChange(this);
  }
  if (e != deUpdateState && e != deUpdateRecord && OnDataChange) OnDataChange(this, e == deFieldChange ? f : nullptr);
}

// ---------------------------------------------------------------- TDataSet

TDataSet::TDataSet(TComponent* owner) : TComponent(owner) {}

TDataSet::~TDataSet() {
  for (TDataSource* s : std::vector<TDataSource*>(sources_)) s->SetDataSet(nullptr);
  // The fields are owned components, but they reach into this object as they go.
  for (TField* f : std::vector<TField*>(fields_)) delete f;
}

void TDataSet::CheckActive() const {
  if (state_ == dsInactive) DatabaseError("Åtgärden kan inte utföras på en stängd tabell");
}

TField* TDataSet::FindField(const String& name) const {
  for (TField* f : fields_)
    if (SameText(f->FieldName(), name)) return f;
  return nullptr;
}

TField* TDataSet::FieldByName(const String& name) const {
  if (TField* f = FindField(name)) return f;
  DatabaseError("Fältet '" + name + "' finns inte");
}

std::vector<TField*> TDataSet::FieldList(const String& names) const {
  std::vector<TField*> out;
  for (const String& n : SplitNames(names)) out.push_back(FieldByName(n));
  return out;
}

void TDataSet::DestroyDefaultFields() {
  if (persistentFields_) return;
  for (TField* f : std::vector<TField*>(fields_)) delete f;
  fields_.clear();
}

void TDataSet::BindSlots() {
  int next = dataSlots_;
  for (TField* f : fields_)
    if (f->kind_ != fkData) f->slot_ = next++;
  buf_.assign(static_cast<size_t>(next), Variant());
  old_ = buf_;
  changed_.assign(static_cast<size_t>(next), false);
}

void TDataSet::Open() {
  if (Active()) return;
  InternalOpen();
  state_ = dsBrowse;
  BindSlots();
  cur_ = 0;
  Resync(0, false);
  bof_ = true;
  eof_ = rows_.empty();
  DataEvent(deActiveChange);
  if (AfterOpen) AfterOpen(this);
  DoScroll();
}

void TDataSet::Close() {
  if (!Active()) return;
  if (BeforeClose) BeforeClose(this);
  state_ = dsInactive;
  rows_.clear();
  InternalClose();
  DestroyDefaultFields();
  bof_ = eof_ = true;
  DataEvent(deActiveChange);
}

void TDataSet::DataEvent(TDataEvent e, TField* f) {
  if (disableCount_ > 0 && e != deUpdateRecord) {
    if (e != deUpdateState && e != deFieldChange) pendingChange_ = true;
    if (e != deActiveChange) return;
  }
  for (TDataSource* s : std::vector<TDataSource*>(sources_))
    if (std::find(sources_.begin(), sources_.end(), s) != sources_.end()) s->DataEvent(e, f);
}

std::vector<String> TDataSet::RowTexts(int index, const std::vector<TField*>& fields) {
  std::vector<String> out;
  if (state_ == dsInactive || index < 0 || index >= RecordCount()) return out;
  if (index == cur_ && state_ != dsInsert) {
    for (TField* f : fields) out.push_back(f->DisplayText());
    return out;
  }
  Record r(changed_.size());
  if (!FetchRow(GetRowId(index), r)) return out;
  r.resize(changed_.size());
  CalculateFields(r);
  struct Restore {
    TDataSet* ds;
    Record* active;
    ~Restore() { ds->active_ = active; }
  } restore{this, active_};
  active_ = &r;
  for (TField* f : fields) out.push_back(f->DisplayText());
  return out;
}

void TDataSet::DisableControls() { ++disableCount_; }

void TDataSet::EnableControls() {
  if (disableCount_ == 0) return;
  if (--disableCount_ == 0 && calcPending_ && state_ != dsInactive) {
    calcPending_ = false;
    CalculateFields(buf_);
  }
  if (disableCount_ == 0 && pendingChange_) {
    pendingChange_ = false;
    DataEvent(deDataSetChange);
  }
}

namespace {
// The record a filter is looking at whose calculated and lookup fields are
// not worked out yet: a filter that reads data fields alone does no lookups.
thread_local const Record* uncalculatedFilterRecord = nullptr;
}  // namespace

const Variant& TDataSet::GetField(const TField* f) const {
  static const Variant null;
  if (state_ == dsInactive || f->slot_ < 0 || static_cast<size_t>(f->slot_) >= active_->size()) return null;
  if (calcPending_ && f->kind_ != fkData && active_ == &buf_) {
    calcPending_ = false;
    auto* self = const_cast<TDataSet*>(this);
    self->CalculateFields(self->buf_);
  }
  if (f->kind_ != fkData && active_ == uncalculatedFilterRecord) {
    uncalculatedFilterRecord = nullptr;
    const_cast<TDataSet*>(this)->CalculateFields(*active_);
  }
  return (*active_)[static_cast<size_t>(f->slot_)];
}

void TDataSet::SetField(TField* f, const Variant& v) {
  CheckActive();
  auto slot = static_cast<size_t>(f->slot_);
  if (f->kind_ != fkData) {
    if (state_ == dsCalcFields) {
      (*active_)[slot] = v;
      return;
    }
    if (f->kind_ == fkCalculated || f->ReadOnly || (state_ != dsEdit && state_ != dsInsert))
      DatabaseError("Fältet '" + f->FieldName() + "' kan inte ändras");
    // A lookup field given a result value sets its key fields.
    TDataSet* src = f->LookupDataSet;
    if (!src || !src->Active()) DatabaseError("Fältet '" + f->FieldName() + "' kan inte ändras");
    auto keys = FieldList(f->KeyFields);
    auto srcKeys = src->FieldList(f->LookupKeyFields);
    TField* result = src->FieldByName(f->LookupResultField);
    Record r;
    bool found = false;
    for (long long id : src->QueryRows()) {
      if (!src->FetchRow(id, r)) continue;
      r.resize(src->buf_.size());
      src->CalculateFields(r);
      if (CompareValues(r[static_cast<size_t>(result->slot_)], v, false) == 0 && !v.IsNull()) {
        found = true;
        break;
      }
    }
    for (size_t i = 0; i < keys.size(); ++i)
      keys[i]->SetValue(found ? r[static_cast<size_t>(srcKeys[i]->slot_)] : Variant());
    return;
  }
  if (state_ != dsEdit && state_ != dsInsert) DatabaseError("Tabellen är inte i läge för ändring eller ny rad");
  if (f->ReadOnly) DatabaseError("Fältet '" + f->FieldName() + "' kan inte ändras");
  buf_[slot] = v;
  changed_[slot] = true;
  modified_ = true;
  CalculateOrDefer();
  if (f->OnChange) f->OnChange(f);
  DataEvent(deFieldChange, f);
}

void TDataSet::CalculateFields(Record& r) {
  bool any = false;
  for (TField* f : fields_)
    if (f->kind_ != fkData) {
      r[static_cast<size_t>(f->slot_)] = Variant();
      any = true;
    }
  if (!any || calcDepth_ > 4) return;
  ++calcDepth_;
  struct Restore {
    TDataSet* ds;
    TDataSetState state;
    Record* active;
    ~Restore() {
      ds->state_ = state;
      ds->active_ = active;
      --ds->calcDepth_;
    }
  } restore{this, state_, active_};
  // Rows already read for this record, by source and key.
  std::map<std::pair<TDataSet*, String>, Record> seen;
  for (TField* f : fields_) {
    if (f->kind_ != fkLookup || !f->LookupDataSet || !f->LookupDataSet->Active()) continue;
    TDataSet* src = f->LookupDataSet;
    std::vector<Variant> values;
    String key = f->LookupKeyFields;
    bool nullKey = false;
    for (TField* k : FieldList(f->KeyFields)) {
      values.push_back(r[static_cast<size_t>(k->slot_)]);
      nullKey |= values.back().IsNull();
      key += "\x1f" + values.back().AsString();
    }
    if (nullKey) continue;
    auto it = seen.find({src, key});
    if (it == seen.end()) {
      Record row;
      if (!src->FindRowByKey(src->FieldList(f->LookupKeyFields), values, row)) row.clear();
      else {
        row.resize(src->buf_.size());
        src->CalculateFields(row);
      }
      it = seen.emplace(std::make_pair(src, key), std::move(row)).first;
    }
    TField* result = src->FindField(f->LookupResultField);
    if (result && !it->second.empty()) r[static_cast<size_t>(f->slot_)] = it->second[static_cast<size_t>(result->slot_)];
  }
  if (OnCalcFields) {
    state_ = dsCalcFields;
    active_ = &r;
    OnCalcFields(this);
  }
}

Variant TDataSet::LookupRow(const String& keyFields, const std::vector<Variant>& values, const String& resultField) {
  CheckActive();
  TField* result = FieldByName(resultField);
  Record row;
  if (!FindRowByKey(FieldList(keyFields), values, row)) return Variant();
  row.resize(buf_.size());
  if (result->kind_ != fkData) CalculateFields(row);
  return row[static_cast<size_t>(result->slot_)];
}

void TDataSet::CalculateOrDefer() {
  if (disableCount_ > 0) {
    // Worked out when read (GetField) or when the controls come back.
    for (TField* f : fields_)
      if (f->kind_ != fkData) buf_[static_cast<size_t>(f->slot_)] = Variant();
    calcPending_ = true;
    return;
  }
  calcPending_ = false;
  CalculateFields(buf_);
}

bool TDataSet::PassesFilter(long long rowId) {
  if (!filtered_ || !OnFilterRecord) return true;
  Record r;
  if (!FetchRow(rowId, r)) return false;
  r.resize(buf_.size());
  TDataSetState saved = state_;
  Record* savedActive = active_;
  const Record* savedUncalculated = uncalculatedFilterRecord;
  state_ = dsFilter;
  active_ = &r;
  uncalculatedFilterRecord = &r;
  bool accept = true;
  try {
    OnFilterRecord(this, accept);
  } catch (...) {
    state_ = saved;
    active_ = savedActive;
    uncalculatedFilterRecord = savedUncalculated;
    throw;
  }
  state_ = saved;
  active_ = savedActive;
  uncalculatedFilterRecord = savedUncalculated;
  return accept;
}

void TDataSet::LoadCurrent() {
  std::fill(buf_.begin(), buf_.end(), Variant());
  calcPending_ = false;
  curRow_ = 0;
  if (rows_.empty()) return;
  curRow_ = rows_[static_cast<size_t>(cur_)];
  if (FetchRow(curRow_, buf_)) {
    buf_.resize(changed_.size());
    CalculateOrDefer();
  } else {
    buf_.assign(changed_.size(), Variant());
  }
}

void TDataSet::Resync(long long keepRowId, bool notify) {
  std::vector<long long> all = QueryRows();
  rows_.clear();
  rows_.reserve(all.size());
  for (long long id : all)
    if (PassesFilter(id)) rows_.push_back(id);
  if (keepRowId) {
    auto it = std::find(rows_.begin(), rows_.end(), keepRowId);
    if (it != rows_.end()) cur_ = static_cast<int>(it - rows_.begin());
  }
  cur_ = std::clamp(cur_, 0, std::max(0, RecordCount() - 1));
  bof_ = eof_ = rows_.empty();
  LoadCurrent();
  if (notify) DataEvent(deDataSetChange);
}

void TDataSet::Refresh() {
  CheckBrowseMode();
  Resync(curRow_, true);
}

void TDataSet::SetFiltered(bool on) {
  if (on == filtered_) return;
  filtered_ = on;
  if (Active()) {
    CheckBrowseMode();
    cur_ = 0;
    Resync(0, true);
    bof_ = true;
    DoScroll();
  }
}

void TDataSet::DoScroll() {
  if (AfterScroll) AfterScroll(this);
}

void TDataSet::MoveTo(int index, bool scroll) {
  cur_ = index;
  LoadCurrent();
  DataEvent(deDataSetScroll);
  if (scroll) DoScroll();
}

void TDataSet::First() {
  CheckActive();
  CheckBrowseMode();
  MoveTo(0, true);
  bof_ = true;
  eof_ = rows_.empty();
}

void TDataSet::Last() {
  CheckActive();
  CheckBrowseMode();
  MoveTo(std::max(0, RecordCount() - 1), true);
  eof_ = true;
  bof_ = rows_.empty();
}

void TDataSet::Next() {
  CheckActive();
  CheckBrowseMode();
  if (cur_ + 1 < RecordCount()) {
    bof_ = eof_ = false;
    MoveTo(cur_ + 1, true);
  } else {
    eof_ = true;
  }
}

void TDataSet::Prior() {
  CheckActive();
  CheckBrowseMode();
  if (cur_ > 0 && !rows_.empty()) {
    bof_ = eof_ = false;
    MoveTo(cur_ - 1, true);
  } else {
    bof_ = true;
  }
}

int TDataSet::MoveBy(int distance) {
  int moved = 0;
  for (; distance > 0 && !Eof(); --distance) {
    int before = cur_;
    Next();
    if (cur_ != before) ++moved;
  }
  for (; distance < 0 && !Bof(); ++distance) {
    int before = cur_;
    Prior();
    if (cur_ != before) --moved;
  }
  return moved;
}

void TDataSet::UpdateRecord() {
  if (state_ == dsEdit || state_ == dsInsert) DataEvent(deUpdateRecord);
}

void TDataSet::CheckBrowseMode() {
  CheckActive();
  if (state_ == dsEdit || state_ == dsInsert) {
    UpdateRecord();
    if (modified_) Post();
    else Cancel();
  }
}

void TDataSet::Edit() {
  CheckActive();
  if (state_ == dsEdit || state_ == dsInsert) return;
  if (rows_.empty()) {
    Insert();
    return;
  }
  if (ReadOnlyTable()) DatabaseError("Tabellen är skrivskyddad och kan inte ändras");
  if (BeforeEdit) BeforeEdit(this);
  LoadCurrent();  // another cursor may have changed the row
  old_ = buf_;
  std::fill(changed_.begin(), changed_.end(), false);
  modified_ = false;
  state_ = dsEdit;
  DataEvent(deUpdateState);
  if (AfterEdit) AfterEdit(this);
}

void TDataSet::ApplyInsert(bool append) {
  CheckActive();
  CheckBrowseMode();
  if (ReadOnlyTable()) DatabaseError("Tabellen är skrivskyddad och kan inte ändras");
  if (BeforeInsert) BeforeInsert(this);
  if (append && !rows_.empty()) {
    cur_ = RecordCount() - 1;
    eof_ = true;
  }
  old_ = buf_;
  std::fill(buf_.begin(), buf_.end(), Variant());
  std::fill(changed_.begin(), changed_.end(), false);
  state_ = dsInsert;
  InitNewRecord();
  CalculateFields(buf_);
  if (OnNewRecord) OnNewRecord(this);
  modified_ = false;
  DataEvent(deUpdateState);
  if (AfterInsert) AfterInsert(this);
}

void TDataSet::Insert() { ApplyInsert(false); }
void TDataSet::Append() { ApplyInsert(true); }

void TDataSet::Post() {
  CheckActive();
  if (state_ != dsEdit && state_ != dsInsert) return;
  UpdateRecord();
  if (BeforePost) BeforePost(this);
  if (state_ != dsEdit && state_ != dsInsert) return;  // the handler posted or cancelled
  for (TField* f : fields_)
    if (f->kind_ == fkData && f->Required && f->DataType() != ftAutoInc &&
        buf_[static_cast<size_t>(f->slot_)].IsNull())
      DatabaseError("Fältet '" + f->FieldName() + "' måste ha ett värde. Fyll i det och försök igen.");
  bool inserted = state_ == dsInsert;
  long long id = curRow_;
  if (inserted) id = InsertRow(buf_);
  else if (std::find(changed_.begin(), changed_.end(), true) != changed_.end()) UpdateRow(curRow_, buf_, changed_);
  FinishPost(id, inserted, changed_);
}

void TDataSet::FinishPost(long long rowId, bool inserted, const std::vector<bool>& changed) {
  state_ = dsBrowse;
  modified_ = false;
  if (inserted && AppendsInOrder()) {
    if (PassesFilter(rowId)) {
      rows_.push_back(rowId);
      cur_ = RecordCount() - 1;
      bof_ = eof_ = false;
    }
    LoadCurrent();
  } else if (inserted || OrderChanged(changed)) {
    Resync(rowId, false);
  } else if (!PassesFilter(rowId)) {
    // The row left the filter: the cursor is on the next one.
    rows_.erase(rows_.begin() + cur_);
    cur_ = std::clamp(cur_, 0, std::max(0, RecordCount() - 1));
    if (rows_.empty()) bof_ = eof_ = true;
    LoadCurrent();
  } else {
    LoadCurrent();
  }
  std::fill(changed_.begin(), changed_.end(), false);
  DataEvent(deUpdateState);
  DataEvent(deDataSetChange);
  if (AfterPost) AfterPost(this);
}

void TDataSet::Cancel() {
  CheckActive();
  if (state_ != dsEdit && state_ != dsInsert) return;
  if (BeforeCancel) BeforeCancel(this);
  state_ = dsBrowse;
  modified_ = false;
  std::fill(changed_.begin(), changed_.end(), false);
  LoadCurrent();
  DataEvent(deUpdateState);
  DataEvent(deDataSetChange);
  if (AfterCancel) AfterCancel(this);
}

void TDataSet::Delete() {
  CheckActive();
  if (state_ == dsInsert) {
    Cancel();
    return;
  }
  if (rows_.empty()) DatabaseError("Åtgärden kan inte utföras på en tom tabell");
  if (ReadOnlyTable()) DatabaseError("Tabellen är skrivskyddad och kan inte ändras");
  if (BeforeDelete) BeforeDelete(this);
  DeleteRow(curRow_);
  state_ = dsBrowse;
  modified_ = false;
  rows_.erase(rows_.begin() + cur_);
  cur_ = std::clamp(cur_, 0, std::max(0, RecordCount() - 1));
  bof_ = eof_ = rows_.empty();
  LoadCurrent();
  DataEvent(deDataSetChange);
  if (AfterDelete) AfterDelete(this);
  DoScroll();
}

TBookmark TDataSet::GetBookmark() const { return TBookmark{curRow_, Active() && !rows_.empty()}; }

bool TDataSet::BookmarkValid(const TBookmark& b) const {
  return b.Valid && std::find(rows_.begin(), rows_.end(), b.RowId) != rows_.end();
}

void TDataSet::GotoBookmark(const TBookmark& b) {
  CheckActive();
  CheckBrowseMode();
  auto it = std::find(rows_.begin(), rows_.end(), b.RowId);
  if (!b.Valid || it == rows_.end()) DatabaseError("Raden finns inte");
  bof_ = eof_ = false;
  MoveTo(static_cast<int>(it - rows_.begin()), true);
}

bool TDataSet::Locate(const String& keyFields, const std::vector<Variant>& values, TLocateOptions options) {
  CheckActive();
  CheckBrowseMode();
  auto keys = FieldList(keyFields);
  if (keys.size() != values.size()) DatabaseError("Sökningen behöver ett värde för varje fält");
  std::vector<Variant> wanted;
  for (size_t i = 0; i < keys.size(); ++i) wanted.push_back(values[i].IsString() && keys[i]->DataType() != ftString
                                                               ? keys[i]->Convert(values[i])
                                                               : values[i]);
  // Data fields compared exactly: the storage finds the rows, the first of
  // them in the current order is the one.
  const bool exact = std::all_of(keys.begin(), keys.end(), [options](const TField* k) {
    return k->kind_ == fkData && (k->DataType() != ftString || (options & (loCaseInsensitive | loPartialKey)) == 0);
  });
  std::vector<long long> ids;
  std::vector<Variant> stored = wanted;
  for (size_t k = 0; k < keys.size(); ++k)
    if (keys[k]->DataType() == ftString && !stored[k].IsNull()) stored[k] = Variant(stored[k].AsString());
  if (exact && FindRowIds(keys, stored, ids)) {
    if (ids.empty()) return false;
    std::sort(ids.begin(), ids.end());
    for (int i = 0; i < RecordCount(); ++i)
      if (std::binary_search(ids.begin(), ids.end(), rows_[static_cast<size_t>(i)])) {
        bof_ = eof_ = false;
        MoveTo(i, true);
        return true;
      }
    return false;
  }
  Record r;
  for (int i = 0; i < RecordCount(); ++i) {
    if (!FetchRow(rows_[static_cast<size_t>(i)], r)) continue;
    r.resize(buf_.size());
    CalculateFields(r);
    bool match = true;
    for (size_t k = 0; k < keys.size() && match; ++k) {
      const Variant& have = r[static_cast<size_t>(keys[k]->slot_)];
      const Variant& want = wanted[k];
      if (keys[k]->DataType() == ftString && !want.IsNull() && !have.IsNull()) {
        String h = have.AsString(), w = want.AsString();
        if (options & loPartialKey) h = h.substr(0, std::min(h.size(), w.size()));
        match = (options & loCaseInsensitive) ? AnsiCompareText(h, w) == 0 : h == w;
      } else {
        match = CompareValues(have, want, false) == 0;
      }
    }
    if (match) {
      bof_ = eof_ = false;
      MoveTo(i, true);
      return true;
    }
  }
  return false;
}

std::vector<std::vector<Variant>> TDataSet::StoredValues(const std::vector<TField*>& fields) {
  CheckActive();
  std::vector<int> slots;
  for (TField* f : fields) {
    if (f->DataSet() != this || f->kind_ != fkData) DatabaseError("Fältet '" + f->FieldName() + "' är inget lagrat fält i tabellen");
    slots.push_back(f->slot_);
  }
  std::vector<std::vector<Variant>> out(rows_.size());
  std::vector<std::pair<long long, Record>> all;
  if (FetchColumns(slots, all)) {
    std::unordered_map<long long, size_t> at;
    at.reserve(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i) at.emplace(rows_[i], i);
    for (auto& [id, values] : all) {
      auto it = at.find(id);
      if (it != at.end()) out[it->second] = std::move(values);
    }
    return out;
  }
  Record r;
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (!FetchRow(rows_[i], r)) continue;
    for (int slot : slots) out[i].push_back(r[static_cast<size_t>(slot)]);
  }
  return out;
}

void TDataSet::SetRecNo(int recNo) {
  CheckActive();
  CheckBrowseMode();
  if (recNo < 1 || recNo > RecordCount()) DatabaseError("Raden finns inte");
  bof_ = eof_ = false;
  MoveTo(recNo - 1, true);
}

Variant TDataSet::Lookup(const String& keyFields, const std::vector<Variant>& values, const String& resultField) {
  CheckActive();
  TBookmark b = GetBookmark();
  int saved = cur_;
  DisableControls();
  Variant result;
  auto onScroll = AfterScroll;
  AfterScroll = nullptr;
  try {
    if (Locate(keyFields, values)) result = FieldByName(resultField)->Value();
  } catch (...) {
    AfterScroll = onScroll;
    EnableControls();
    throw;
  }
  AfterScroll = onScroll;
  if (BookmarkValid(b)) cur_ = static_cast<int>(std::find(rows_.begin(), rows_.end(), b.RowId) - rows_.begin());
  else cur_ = saved;
  LoadCurrent();
  pendingChange_ = false;
  EnableControls();
  return result;
}

TCursorGuard::TCursorGuard(TDataSet& ds) : ds_(ds), mark_(ds.GetBookmark()) { ds_.DisableControls(); }

TCursorGuard::~TCursorGuard() {
  try {
    if (ds_.Active() && ds_.BookmarkValid(mark_)) ds_.GotoBookmark(mark_);
  } catch (...) {
  }
  ds_.FreeBookmark(mark_);
  ds_.EnableControls();
}

// ---------------------------------------------------------------- files

String DatabaseErrorReason(int resultCode) { return EngineReason(resultCode); }

String FindTableFile(const String& folder, const String& tableName) {
  std::error_code ec;
  fs::path exact = fs::path(folder) / tableName;
  if (fs::exists(exact, ec)) return exact.string();
  for (auto& e : fs::directory_iterator(folder, ec))
    if (e.is_regular_file(ec) && SameText(e.path().filename().string(), tableName)) return e.path().string();
  return exact.string();
}

// A rename not known to be on disk is not made: the caller must not go on
// as if it were (the kept log is cleared after it).
void RenameTableFile(const String& from, const String& to) {
  const TDiskResult r = durable::Rename(from, to);
  if (r.Done()) return;
  if (r.NotKnownOnDisk()) throw EDatabaseNotOnDisk("Tabellen " + from + " kunde inte byta namn säkert. " + r.reason, r.outcome);
  throw EDatabaseError("Tabellen " + from + " kunde inte byta namn till " + to + ": " + SystemErrorText(r.error) + ".");
}

void CreateTableFile(const String& path, const TTableSchema& schema) {
  std::error_code ec;
  fs::remove(path, ec);
  sqlite3* db = nullptr;
  const String what = "Tabellen " + path + " kunde inte skapas";
  if (int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
      rc != SQLITE_OK) {
    const String why = EngineReason(rc, db);
    sqlite3_close(db);
    DatabaseError(what + ": " + why);
  }
  RegisterCollation(db);
  String sql = "BEGIN; CREATE TABLE " + Quote(schema.TableName) + " (";
  for (size_t i = 0; i < schema.Fields.size(); ++i) {
    const TFieldDef& f = schema.Fields[i];
    sql += (i ? ", " : "") + Quote(f.Name) + " " + TypeName(f);
    if (f.DataType == ftAutoInc) sql += " PRIMARY KEY AUTOINCREMENT";
    else if (f.Required) sql += " NOT NULL";
  }
  sql += ");";
  for (const TIndexDef& ix : schema.Indexes) {
    sql += String("CREATE ") + (ix.Unique ? "UNIQUE " : "") + "INDEX " + Quote(ix.Name) + " ON " +
           Quote(schema.TableName) + " (";
    auto names = SplitNames(ix.Fields);
    for (size_t i = 0; i < names.size(); ++i) {
      sql += (i ? ", " : "") + Quote(names[i]);
      for (const TFieldDef& f : schema.Fields)
        if (SameText(f.Name, names[i]) && f.DataType == ftString) sql += " COLLATE SWEDISH";
    }
    sql += ");";
  }
  sql += "COMMIT;";
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  sqlite3_free(err);
  const String why = rc == SQLITE_OK ? String() : EngineReason(rc, db);
  sqlite3_close(db);
  if (rc != SQLITE_OK) {
    fs::remove(path, ec);
    DatabaseError(what + ": " + why);
  }
}

namespace {

// A connection of its own on one table file, for work on the file as a whole.
class FileConnection {
public:
  // `what` says what could not be done when the work fails.
  FileConnection(const String& path, const String& what) : path_(path), what_(what) {
    if (int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr); rc != SQLITE_OK) {
      const String why = EngineReason(rc, db_);
      sqlite3_close(db_);
      db_ = nullptr;
      DatabaseError(what_ + ": " + why);
    }
    sqlite3_busy_timeout(db_, 200);
    RegisterCollation(db_);
  }
  ~FileConnection() {
    for (sqlite3_stmt* st : stmts_) sqlite3_finalize(st);
    sqlite3_close_v2(db_);
  }
  FileConnection(const FileConnection&) = delete;
  FileConnection& operator=(const FileConnection&) = delete;

  void Exec(const String& sql) {
    char* err = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK) EngineError(rc, what_, db_);
  }
  sqlite3_stmt* Prepare(const String& sql) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr);
    if (rc != SQLITE_OK) EngineError(rc, what_, db_);
    stmts_.push_back(st);
    return st;
  }
  // Steps once; false at the end; a failure raises.
  bool Step(sqlite3_stmt* st) {
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    EngineError(rc, what_, db_);
  }
  String Text(sqlite3_stmt* st, int i) {
    const unsigned char* t = sqlite3_column_text(st, i);
    return t ? reinterpret_cast<const char*>(t) : "";
  }
  // Ends every read, so that the schema can change.
  void ResetAll() {
    for (sqlite3_stmt* st : stmts_) sqlite3_reset(st);
  }
  long long Count(const String& table) {
    sqlite3_stmt* st = Prepare("SELECT count(*) FROM " + Quote(table));
    Step(st);
    return sqlite3_column_int64(st, 0);
  }

  sqlite3* db_ = nullptr;

private:
  String path_, what_;
  std::vector<sqlite3_stmt*> stmts_;
};

}  // namespace

bool HasOldTextColumns(const String& path) {
  FileConnection file(path, "Tabellen " + path + " kunde inte läsas");
  sqlite3_stmt* st = file.Prepare(
      "SELECT count(*) FROM sqlite_master m, pragma_table_info(m.name) c "
      "WHERE m.type='table' AND m.name NOT LIKE 'sqlite_%' AND upper(c.type) LIKE 'ALPHA(%'");
  file.Step(st);
  return sqlite3_column_int64(st, 0) > 0;
}

bool UpgradeTextColumns(const String& path) {
  FileConnection file(path, "Tabellen " + path + " kunde inte uppgraderas");
  // The lock is taken before anything is looked at, so the file cannot change meanwhile.
  file.Exec("BEGIN EXCLUSIVE");
  try {
    String table;
    sqlite3_stmt* st = file.Prepare("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid");
    if (file.Step(st)) table = file.Text(st, 0);
    if (table.empty()) DatabaseError(path + " är ingen tabellfil: den innehåller ingen tabell");

    struct Column {
      TFieldDef def;
      bool oldText;
    };
    std::vector<Column> cols;
    bool any = false;
    st = file.Prepare("PRAGMA table_info(" + Quote(table) + ")");
    while (file.Step(st)) {
      String declared = UpperCase(file.Text(st, 2));
      Column c{ParseColumn(file.Text(st, 1), declared, sqlite3_column_int(st, 3) != 0, sqlite3_column_int(st, 5) != 0),
               declared.rfind("ALPHA(", 0) == 0};
      any |= c.oldText;
      cols.push_back(c);
    }
    if (!any) {
      file.ResetAll();
      file.Exec("ROLLBACK");
      return false;
    }

    // SQLite changes no column type in place: the table is made anew beside
    // the old one, filled, and takes its name, its indexes and its counter.
    std::vector<String> indexes;
    st = file.Prepare("SELECT sql FROM sqlite_master WHERE type='index' AND tbl_name=?1 AND sql IS NOT NULL");
    sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    while (file.Step(st)) indexes.push_back(file.Text(st, 0));
    long long counter = -1;
    st = file.Prepare("SELECT name FROM sqlite_master WHERE name='sqlite_sequence'");
    if (file.Step(st)) {
      st = file.Prepare("SELECT seq FROM sqlite_sequence WHERE name=?1");
      sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
      if (file.Step(st)) counter = sqlite3_column_int64(st, 0);
    }

    String fresh = table + "_text";
    String create = "CREATE TABLE " + Quote(fresh) + " (";
    String names;
    bool rowidAlias = false;
    for (size_t i = 0; i < cols.size(); ++i) {
      const TFieldDef& f = cols[i].def;
      create += (i ? ", " : "") + Quote(f.Name) + " " + TypeName(f);
      if (f.DataType == ftAutoInc) {
        create += " PRIMARY KEY AUTOINCREMENT";
        rowidAlias = true;
      } else if (f.Required) {
        create += " NOT NULL";
      }
      names += (i ? ", " : "") + Quote(f.Name);
    }
    file.Exec(create + ")");

    // Rows keep their row ids, so a table without a key keeps its order too.
    String idColumn = rowidAlias ? "" : "rowid, ";
    sqlite3_stmt* read = file.Prepare("SELECT " + idColumn + names + " FROM " + Quote(table) + " ORDER BY rowid");
    String marks;
    size_t bound = cols.size() + (rowidAlias ? 0 : 1);
    for (size_t i = 0; i < bound; ++i) marks += Format(i ? ", ?%zu" : "?%zu", i + 1);
    sqlite3_stmt* write =
        file.Prepare("INSERT INTO " + Quote(fresh) + " (" + idColumn + names + ") VALUES (" + marks + ")");
    int offset = rowidAlias ? 0 : 1;
    while (file.Step(read)) {
      sqlite3_reset(write);
      sqlite3_clear_bindings(write);
      if (!rowidAlias) sqlite3_bind_int64(write, 1, sqlite3_column_int64(read, 0));
      for (size_t i = 0; i < cols.size(); ++i) {
        int at = static_cast<int>(i) + offset;
        dbimpl::Bind(write, at + 1, dbimpl::Column(read, at, cols[i].def.DataType == ftString));
      }
      file.Step(write);
    }
    if (file.Count(fresh) != file.Count(table)) DatabaseError("Alla rader i " + path + " kunde inte behållas; tabellen lämnades som den var");

    file.ResetAll();
    file.Exec("DROP TABLE " + Quote(table));
    file.Exec("ALTER TABLE " + Quote(fresh) + " RENAME TO " + Quote(table));
    for (const String& sql : indexes) file.Exec(sql);
    if (counter >= 0) {
      // Ids of deleted rows are not handed out again.
      st = file.Prepare("UPDATE sqlite_sequence SET seq=max(seq, ?2) WHERE name=?1");
      sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(st, 2, counter);
      file.Step(st);
      if (sqlite3_changes(file.db_) == 0) {
        st = file.Prepare("INSERT INTO sqlite_sequence (name, seq) VALUES (?1, ?2)");
        sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 2, counter);
        file.Step(st);
      }
    }
    file.ResetAll();
    file.Exec("COMMIT");
  } catch (...) {
    file.ResetAll();
    sqlite3_exec(file.db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  return true;
}

std::vector<String> CheckTableFile(const String& path) {
  sqlite3* db = nullptr;
  const String restore = ". Återställ databasen från en säkerhetskopia.";
  auto fail = [&](const String& why) {
    sqlite3_close_v2(db);
    DatabaseError("Tabellen " + path + " är skadad: " + why);
  };
  // The engine's failure: a lock or a full memory is no damage of the file.
  auto failed = [&](int rc) {
    const String why = EngineReason(rc, db);
    sqlite3_close_v2(db);
    const int primary = rc & 0xFF;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
      DatabaseError("Tabellen " + path + " är skadad: " + why);
    EngineError(rc, "Tabellen " + path + " kunde inte kontrolleras");
  };
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) DatabaseError("Tabellen " + path + " finns inte" + restore);
  if (int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr); rc != SQLITE_OK) failed(rc);
  RegisterCollation(db);
  // Rows of one statement; a failure raises with the engine's reason.
  auto rows = [&](const String& sql) {
    std::vector<std::vector<String>> out;
    sqlite3_stmt* st = nullptr;
    if (int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr); rc != SQLITE_OK) failed(rc);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      std::vector<String> row;
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        const unsigned char* t = sqlite3_column_text(st, i);
        row.push_back(t ? reinterpret_cast<const char*>(t) : "");
      }
      out.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) failed(rc);
    return out;
  };
  // The engine's findings are English; for the operator the file is damaged.
  const auto check = rows("PRAGMA integrity_check");
  if (check.size() != 1 || check[0].empty() || check[0][0] != "ok")
    fail("integritetskontrollen fann fel i filen" + restore);
  const auto tables = rows("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid");
  if (tables.empty()) fail("filen innehåller ingen tabell" + restore);
  std::vector<String> columns;
  for (const auto& c : rows("PRAGMA table_info(" + Quote(tables[0][0]) + ")")) columns.push_back(c.at(1));
  sqlite3_close_v2(db);
  return columns;
}

bool TableFileHasRows(const String& path) {
  const String what = "Tabellen " + path + " kunde inte läsas";
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) DatabaseError("Tabellen " + path + " finns inte");
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc == SQLITE_OK) sqlite3_busy_timeout(db, 200);
  String table;
  bool rows = false;
  sqlite3_stmt* st = nullptr;
  if (rc == SQLITE_OK)
    rc = sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid",
                            -1, &st, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) table = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) rc = SQLITE_OK;
    sqlite3_finalize(st);
    st = nullptr;
  }
  if (rc == SQLITE_OK && !table.empty()) rc = sqlite3_prepare_v2(db, ("SELECT 1 FROM " + Quote(table) + " LIMIT 1").c_str(), -1, &st, nullptr);
  if (rc == SQLITE_OK && st) {
    rc = sqlite3_step(st);
    rows = rc == SQLITE_ROW;
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) rc = SQLITE_OK;
    sqlite3_finalize(st);
  }
  if (rc != SQLITE_OK) {
    const String why = EngineReason(rc, db);
    sqlite3_close_v2(db);
    DatabaseError(what + ": " + why);
  }
  sqlite3_close_v2(db);
  if (table.empty()) DatabaseError(path + " är ingen tabellfil: den innehåller ingen tabell.");
  return rows;
}

// ---------------------------------------------------------------- TTable

class TTable::MasterLink : public TDataLink {
public:
  explicit MasterLink(TTable* t) : table_(t) {}

protected:
  void ActiveChanged() override { table_->MasterChanged(); }
  void DataSetChanged() override { table_->MasterChanged(); }
  void RecordChanged(TField* f) override {
    if (!f) table_->MasterChanged();
  }

private:
  TTable* table_;
};

TTable::TTable(TComponent* owner) : TDataSet(owner), masterLink_(std::make_unique<MasterLink>(this)) {}

TTable::~TTable() {
  masterLink_->SetDataSource(nullptr);
  try {
    Close();
  } catch (...) {
  }
}

String TTable::Quoted() const { return Quote(alias_) + "." + Quote(table_); }

void TTable::ReadColumns(std::vector<TFieldDef>& cols) {
  cols.clear();
  sqlite3_stmt* st = conn_->Prepare("PRAGMA " + Quote(alias_) + ".table_info(" + Quote(table_) + ")");
  while (sqlite3_step(st) == SQLITE_ROW) {
    String name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    const unsigned char* type = sqlite3_column_text(st, 2);
    cols.push_back(ParseColumn(name, type ? reinterpret_cast<const char*>(type) : "", sqlite3_column_int(st, 3) != 0,
                               sqlite3_column_int(st, 5) != 0));
  }
  sqlite3_reset(st);
  columns_.clear();
  textColumns_.clear();
  for (auto& c : cols) {
    columns_.push_back(c.Name);
    textColumns_.push_back(c.DataType == ftString);
  }
  dataSlots_ = static_cast<int>(cols.size());
}

void TTable::CreateFieldsFromColumns(const std::vector<TFieldDef>& cols) {
  if (persistentFields_) {
    for (TField* f : fields_) {
      if (f->kind_ != fkData) continue;
      auto it = std::find_if(cols.begin(), cols.end(), [&](const TFieldDef& c) { return SameText(c.Name, f->FieldName()); });
      if (it == cols.end()) DatabaseError("Fältet '" + f->FieldName() + "' finns inte i " + TableName);
      f->slot_ = static_cast<int>(it - cols.begin());
      f->size_ = it->Size;
      f->Required = f->Required || it->Required;
    }
    return;
  }
  DestroyDefaultFields();
  defaulting_ = true;
  for (size_t i = 0; i < cols.size(); ++i) {
    auto* f = new TField(this, cols[i].Name, cols[i].DataType, cols[i].Size);
    f->slot_ = static_cast<int>(i);
    f->Required = cols[i].Required;
  }
  defaulting_ = false;
}

void TTable::InternalOpen() {
  if (DatabaseName.empty() || TableName.empty()) DatabaseError("Inget tabellnamn är angivet");
  path_ = FindTableFile(DatabaseName, TableName);
  std::error_code ec;
  if (!fs::is_regular_file(path_, ec)) DatabaseError("Tabellen " + path_ + " finns inte. Kontrollera databasen i databashanteraren.");
  conn_ = dbimpl::ConnectionFor(Owner());
  try {
    try {
      alias_ = conn_->Attach(path_, Exclusive);
    } catch (const EDatabaseLocked&) {
      throw EDatabaseLocked("Tabellen " + path_ + " används av ett annat program. Stäng det andra programmet och försök igen.");
    }
    table_.clear();
    sqlite3_stmt* st = conn_->Prepare("SELECT name FROM " + Quote(alias_) +
                                      ".sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid");
    if (sqlite3_step(st) == SQLITE_ROW) table_ = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_reset(st);
    if (table_.empty()) DatabaseError(path_ + " är ingen tabellfil: den innehåller ingen tabell. Återställ databasen från en säkerhetskopia.");
    std::vector<TFieldDef> cols;
    ReadColumns(cols);
    CreateFieldsFromColumns(cols);
    if (!indexName_.empty()) {
      auto names = IndexNames();
      if (std::none_of(names.begin(), names.end(), [&](const String& n) { return SameText(n, indexName_); }))
        DatabaseError("Indexet '" + indexName_ + "' finns inte i " + TableName);
    }
    conn_->tables.push_back(this);
    masterValues_ = MasterValues();
  } catch (...) {
    if (!alias_.empty()) conn_->Release(path_);
    alias_.clear();
    conn_.reset();
    throw;
  }
}

void TTable::InternalClose() {
  if (!conn_) return;
  auto& t = conn_->tables;
  t.erase(std::remove(t.begin(), t.end(), this), t.end());
  conn_->Release(path_);
  alias_.clear();
  conn_.reset();
}

std::vector<String> TTable::IndexNames() {
  std::vector<String> out;
  if (!conn_) return out;
  sqlite3_stmt* st = conn_->Prepare("SELECT name FROM " + Quote(alias_) + ".sqlite_master WHERE type='index' AND tbl_name=?1 AND sql IS NOT NULL");
  sqlite3_bind_text(st, 1, table_.c_str(), -1, SQLITE_TRANSIENT);
  while (sqlite3_step(st) == SQLITE_ROW) out.push_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_reset(st);
  return out;
}

std::vector<TField*> TTable::IndexFields() {
  std::vector<TField*> out;
  if (!indexName_.empty() && conn_) {
    String real = indexName_;
    for (const String& n : IndexNames())
      if (SameText(n, indexName_)) real = n;
    sqlite3_stmt* st = conn_->Prepare("PRAGMA " + Quote(alias_) + ".index_info(" + Quote(real) + ")");
    std::vector<std::pair<int, String>> cols;
    while (sqlite3_step(st) == SQLITE_ROW)
      cols.emplace_back(sqlite3_column_int(st, 0), reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
    sqlite3_reset(st);
    std::sort(cols.begin(), cols.end());
    for (auto& c : cols)
      if (TField* f = FindField(c.second)) out.push_back(f);
    return out;
  }
  if (!indexFields_.empty()) return FieldList(indexFields_);
  for (TField* f : fields_)
    if (f->DataType() == ftAutoInc) return {f};
  return out;
}

String TTable::OrderBy() {
  String sql;
  for (TField* f : IndexFields()) {
    if (f->kind_ != fkData) continue;
    sql += Quote(columns_[static_cast<size_t>(f->slot_)]);
    if (f->DataType() == ftString) sql += " COLLATE SWEDISH";
    sql += ", ";
  }
  return " ORDER BY " + sql + "rowid";
}

void TTable::SetIndexName(const String& name) {
  if (SameText(name, indexName_) && indexFields_.empty()) return;
  if (Active() && !name.empty()) {
    auto names = IndexNames();
    if (std::none_of(names.begin(), names.end(), [&](const String& n) { return SameText(n, name); }))
      DatabaseError("Indexet '" + name + "' finns inte i " + TableName);
  }
  indexName_ = name;
  indexFields_.clear();
  if (Active()) {
    CheckBrowseMode();
    Resync(GetBookmark().RowId, true);
  }
}

void TTable::SetIndexFieldNames(const String& names) {
  if (Active() && !names.empty()) FieldList(names);
  indexFields_ = names;
  indexName_.clear();
  if (Active()) {
    CheckBrowseMode();
    Resync(GetBookmark().RowId, true);
  }
}

std::vector<Variant> TTable::MasterValues() const {
  std::vector<Variant> out;
  TDataSet* master = masterLink_->DataSet();
  if (!master || !master->Active() || MasterFields.empty()) return out;
  for (TField* f : master->FieldList(MasterFields)) out.push_back(f->Value());
  return out;
}

TDataSource* TTable::MasterSource() const { return masterLink_->DataSource(); }

void TTable::SetMasterSource(TDataSource* s) {
  masterLink_->SetDataSource(s);
  if (s) FreeNotification(s);
}

void TTable::Notification(TComponent* c, TOperation op) {
  TDataSet::Notification(c, op);
  if (op == opRemove && masterLink_ && c == masterLink_->DataSource()) masterLink_->SetDataSource(nullptr);
}

void TTable::MasterChanged() {
  if (!Active() || State() == dsEdit || State() == dsInsert) return;
  auto values = MasterValues();
  if (values == masterValues_) return;
  masterValues_ = values;
  cur_ = 0;
  Resync(0, true);
  bof_ = true;
  DoScroll();
}

std::vector<long long> TTable::QueryRows() {
  std::vector<long long> out;
  String sql = "SELECT rowid FROM " + Quoted();
  std::vector<Variant> binds;
  if (masterLink_->DataSource() && !MasterFields.empty()) {
    TDataSet* master = masterLink_->DataSet();
    if (!master || !master->Active() || master->IsEmpty()) return out;
    auto values = MasterValues();
    auto own = IndexFields();
    if (own.size() < values.size()) DatabaseError("Indexet i " + TableName + " passar inte huvudtabellen");
    for (size_t i = 0; i < values.size(); ++i) {
      if (values[i].IsNull()) return out;
      sql += (i ? " AND " : " WHERE ") + Quote(columns_[static_cast<size_t>(own[i]->slot_)]) + Format("=?%zu", i + 1);
      binds.push_back(values[i]);
    }
  }
  sql += OrderBy();
  sqlite3_stmt* st = conn_->Prepare(sql);
  for (size_t i = 0; i < binds.size(); ++i) dbimpl::Bind(st, static_cast<int>(i + 1), binds[i]);
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) out.push_back(sqlite3_column_int64(st, 0));
  sqlite3_reset(st);
  conn_->Check(rc, "Tabellen " + TableName + " kunde inte läsas");
  return out;
}

bool TTable::FetchRow(long long rowId, Record& r) {
  String sql = "SELECT ";
  for (size_t i = 0; i < columns_.size(); ++i) sql += (i ? ", " : "") + Quote(columns_[i]);
  sql += " FROM " + Quoted() + " WHERE rowid=?1";
  sqlite3_stmt* st = conn_->Prepare(sql);
  sqlite3_bind_int64(st, 1, rowId);
  int rc = sqlite3_step(st);
  bool found = rc == SQLITE_ROW;
  if (found) {
    if (r.size() < columns_.size()) r.resize(columns_.size());
    for (size_t i = 0; i < columns_.size(); ++i) r[i] = dbimpl::Column(st, static_cast<int>(i), textColumns_[i]);
  }
  const bool failed = rc != SQLITE_ROW && rc != SQLITE_DONE;
  sqlite3_reset(st);
  // A row that cannot be read is never handed out as a blank one.
  if (failed)
    EngineError(rc, Format("Rad %lld i %s kunde inte läsas", rowId, TableName.c_str()), conn_->db);
  return found;
}

bool TTable::FindRowByKey(const std::vector<TField*>& keys, const std::vector<Variant>& values, Record& r) {
  String sql = "SELECT rowid";
  for (const String& c : columns_) sql += ", " + Quote(c);
  sql += " FROM " + Quoted();
  for (size_t i = 0; i < keys.size(); ++i)
    sql += (i ? " AND " : " WHERE ") + Quote(columns_[static_cast<size_t>(keys[i]->slot_)]) + Format("=?%zu", i + 1);
  sql += " ORDER BY rowid LIMIT 1";
  sqlite3_stmt* st = conn_->Prepare(sql);
  for (size_t i = 0; i < values.size() && i < keys.size(); ++i)
    dbimpl::Bind(st, static_cast<int>(i + 1), keys[i]->DataType() == ftString ? values[i] : keys[i]->Convert(values[i]));
  int rc = sqlite3_step(st);
  bool found = rc == SQLITE_ROW;
  if (found) {
    r.assign(columns_.size(), Variant());
    for (size_t i = 0; i < columns_.size(); ++i) r[i] = dbimpl::Column(st, static_cast<int>(i + 1), textColumns_[i]);
  }
  sqlite3_reset(st);
  conn_->Check(rc, "Tabellen " + TableName + " kunde inte läsas");
  return found;
}

bool TTable::FindRowIds(const std::vector<TField*>& keys, const std::vector<Variant>& values,
                        std::vector<long long>& ids) {
  String sql = "SELECT rowid FROM " + Quoted();
  for (size_t i = 0; i < keys.size(); ++i)
    sql += (i ? " AND " : " WHERE ") + Quote(columns_[static_cast<size_t>(keys[i]->slot_)]) +
           (values[i].IsNull() ? String(" IS NULL") : Format("=?%zu", i + 1));
  sqlite3_stmt* st = conn_->Prepare(sql);
  for (size_t i = 0; i < keys.size(); ++i)
    if (!values[i].IsNull()) dbimpl::Bind(st, static_cast<int>(i + 1), values[i]);
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(st, 0));
  sqlite3_reset(st);
  conn_->Check(rc, "Tabellen " + TableName + " kunde inte läsas");
  return true;
}

bool TTable::FetchColumns(const std::vector<int>& slots, std::vector<std::pair<long long, Record>>& rows) {
  String sql = "SELECT rowid";
  for (int slot : slots) sql += ", " + Quote(columns_[static_cast<size_t>(slot)]);
  sql += " FROM " + Quoted();
  sqlite3_stmt* st = conn_->Prepare(sql);
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    Record r;
    r.reserve(slots.size());
    for (size_t i = 0; i < slots.size(); ++i)
      r.push_back(dbimpl::Column(st, static_cast<int>(i + 1), textColumns_[static_cast<size_t>(slots[i])]));
    rows.emplace_back(sqlite3_column_int64(st, 0), std::move(r));
  }
  sqlite3_reset(st);
  conn_->Check(rc, "Tabellen " + TableName + " kunde inte läsas");
  return true;
}

long long TTable::InsertRow(Record& r) {
  String cols, marks;
  std::vector<size_t> slots;
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (r[i].IsNull()) continue;
    cols += (slots.empty() ? "" : ", ") + Quote(columns_[i]);
    marks += Format(slots.empty() ? "?%zu" : ", ?%zu", slots.size() + 1);
    slots.push_back(i);
  }
  String sql = slots.empty() ? "INSERT INTO " + Quoted() + " DEFAULT VALUES"
                             : "INSERT INTO " + Quoted() + " (" + cols + ") VALUES (" + marks + ")";
  sqlite3_stmt* st = conn_->Prepare(sql);
  for (size_t i = 0; i < slots.size(); ++i) dbimpl::Bind(st, static_cast<int>(i + 1), r[slots[i]]);
  int rc = sqlite3_step(st);
  sqlite3_reset(st);
  conn_->Check(rc, "Raden kunde inte sparas i " + TableName);
  long long id = sqlite3_last_insert_rowid(conn_->db);
  for (TField* f : fields_)
    if (f->DataType() == ftAutoInc && f->FieldKind() == fkData) r[static_cast<size_t>(f->slot_)] = Variant(id);
  return id;
}

void TTable::UpdateRow(long long rowId, const Record& r, const std::vector<bool>& changed) {
  String sql = "UPDATE " + Quoted() + " SET ";
  std::vector<size_t> slots;
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (!changed[i]) continue;
    sql += (slots.empty() ? "" : ", ") + Quote(columns_[i]) + Format("=?%zu", slots.size() + 1);
    slots.push_back(i);
  }
  if (slots.empty()) return;
  sql += Format(" WHERE rowid=?%zu", slots.size() + 1);
  sqlite3_stmt* st = conn_->Prepare(sql);
  for (size_t i = 0; i < slots.size(); ++i) dbimpl::Bind(st, static_cast<int>(i + 1), r[slots[i]]);
  sqlite3_bind_int64(st, static_cast<int>(slots.size() + 1), rowId);
  int rc = sqlite3_step(st);
  sqlite3_reset(st);
  conn_->Check(rc, "Raden kunde inte sparas i " + TableName);
  if (sqlite3_changes(conn_->db) == 0) DatabaseError("Raden kunde inte sparas i " + TableName + ": den har tagits bort under tiden");
}

void TTable::DeleteRow(long long rowId) {
  sqlite3_stmt* st = conn_->Prepare("DELETE FROM " + Quoted() + " WHERE rowid=?1");
  sqlite3_bind_int64(st, 1, rowId);
  int rc = sqlite3_step(st);
  sqlite3_reset(st);
  conn_->Check(rc, "Raden kunde inte tas bort ur " + TableName);
}

void TTable::InitNewRecord() {
  if (!masterLink_->DataSource() || MasterFields.empty()) return;
  auto values = MasterValues();
  auto own = IndexFields();
  for (size_t i = 0; i < values.size() && i < own.size(); ++i) {
    Buffer()[static_cast<size_t>(own[i]->slot_)] = values[i];
  }
}

bool TTable::OrderChanged(const std::vector<bool>& changed) const {
  auto* self = const_cast<TTable*>(this);
  for (TField* f : self->IndexFields())
    if (f->FieldKind() == fkData && changed[static_cast<size_t>(f->slot_)]) return true;
  return false;
}

bool TTable::AppendsInOrder() const {
  // Row ids only grow, so without an index or a range a new row is the last.
  return indexName_.empty() && indexFields_.empty() && !masterLink_->DataSource();
}

bool TTable::FindKey(const std::vector<Variant>& values) {
  CheckBrowseMode();
  auto keys = IndexFields();
  if (values.size() > keys.size()) DatabaseError("För många nyckelvärden");
  keys.resize(values.size());
  String names;
  for (TField* k : keys) names += k->FieldName() + ";";
  return Locate(names, values, loCaseInsensitive);
}

void TTable::FindNearest(const std::vector<Variant>& values) {
  CheckBrowseMode();
  auto keys = IndexFields();
  if (values.size() > keys.size()) DatabaseError("För många nyckelvärden");
  Record r;
  for (int i = 0; i < RecordCount(); ++i) {
    if (!FetchRow(GetRowId(i), r)) continue;
    int cmp = 0;
    for (size_t k = 0; k < values.size() && cmp == 0; ++k) {
      Variant want = keys[k]->DataType() == ftString ? values[k] : keys[k]->Convert(values[k]);
      cmp = CompareValues(r[static_cast<size_t>(keys[k]->slot_)], want, true);
    }
    if (cmp >= 0) {
      MoveToRow(i);
      return;
    }
  }
  Last();
}

void TTable::EmptyTable() {
  bool wasActive = Active();
  if (!wasActive) Open();
  CheckBrowseMode();
  try {
    conn_->Exec("DELETE FROM " + Quoted(), "Tabellen " + TableName + " kunde inte tömmas");
  } catch (const EDatabaseError&) {
    if (!wasActive) Close();
    throw;
  }
  if (!wasActive) {
    Close();
    return;
  }
  Resync(0, true);
}

void TTable::FlushBuffers() {
  CheckActive();
  if (!conn_->inTransaction) sqlite3_db_cacheflush(conn_->db);
}

void TTable::AddField(const TFieldDef& def) {
  CheckActive();
  CheckBrowseMode();
  TFieldDef d = def;
  d.Required = false;  // rows that exist have no value
  conn_->Exec("ALTER TABLE " + Quoted() + " ADD COLUMN " + Quote(d.Name) + " " + TypeName(d),
              "Fältet " + d.Name + " kunde inte läggas till i " + TableName);
  std::vector<TFieldDef> cols;
  ReadColumns(cols);
  CreateFieldsFromColumns(cols);
  BindSlots();
  Resync(GetBookmark().RowId, true);
}

// ---------------------------------------------------------------- transactions

TDbTransaction::TDbTransaction(TTable* table) { Begin({table}, false); }

TDbTransaction::TDbTransaction(std::initializer_list<TTable*> tables) { Begin(tables, false); }

TDbTransaction::TDbTransaction(TTable* table, JoinOpenTag) { Begin({table}, true); }

TDbTransaction::TDbTransaction(std::initializer_list<TTable*> tables, JoinOpenTag) { Begin(tables, true); }

// A deferred transaction that writes nothing yet in the tables given, in
// the order of their files: each file's write lock is taken then. (An
// immediate one would lock every attached file, and a commit over several
// locked files goes through a super-journal even when only one changed.)
void TDbTransaction::Begin(std::initializer_list<TTable*> tables, bool join) {
  std::map<String, String> locks;  // a file's key -> the statement that locks it
  for (TTable* t : tables) {
    if (!t || !t->conn_) DatabaseError("En transaktion kräver en öppen tabell");
    if (conn_ && t->conn_ != conn_) DatabaseError("En transaktion omfattar bara tabeller med samma anslutning");
    conn_ = t->conn_;
    locks.emplace(conn_->KeyOf(t->path_), "DELETE FROM " + t->Quoted() + " WHERE 0");
  }
  if (!conn_) DatabaseError("En transaktion kräver en öppen tabell");
  if (conn_->inTransaction) {
    if (!join) DatabaseError("En transaktion pågår redan");
    // A lock refused here fails this part, and so the open transaction.
    try {
      for (const auto& [file, lock] : locks)
        conn_->Exec(lock, "Tabellen " + FileName(file) + " kunde inte låsas för ändring");
    } catch (...) {
      conn_->partFailed = true;
      throw;
    }
    joined_ = true;
    return;
  }
  conn_->Exec("BEGIN", "Tabellerna kunde inte låsas för ändring");
  try {
    for (const auto& [file, lock] : locks)
      conn_->Exec(lock, "Tabellen " + FileName(file) + " kunde inte låsas för ändring");
  } catch (...) {
    sqlite3_exec(conn_->db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  conn_->partFailed = false;
  conn_->inTransaction = open_ = true;
}

void TDbTransaction::Commit() {
  if (joined_) {
    joined_ = false;  // stored, or not, by the open transaction's commit
    return;
  }
  if (!open_) return;
  // Left open: the destructor takes everything back.
  if (conn_->partFailed) DatabaseError("Ändringarna sparades inte: en del av dem kunde inte utföras");
  conn_->Exec("COMMIT", "Ändringarna kunde inte sparas");
  conn_->inTransaction = open_ = false;
}

TDbTransaction::~TDbTransaction() {
  if (joined_) {
    if (conn_->inTransaction) conn_->partFailed = true;
    return;
  }
  if (!open_) return;
  sqlite3_exec(conn_->db, "ROLLBACK", nullptr, nullptr, nullptr);
  conn_->inTransaction = false;
  conn_->partFailed = false;
  for (TTable* t : std::vector<TTable*>(conn_->tables)) {
    try {
      if (t->State() == dsEdit || t->State() == dsInsert) t->Cancel();
      t->Refresh();
    } catch (...) {
    }
  }
}
