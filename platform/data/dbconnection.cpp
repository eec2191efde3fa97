// The engine's connections: one per data module, with the files of its own
// that a crash may leave, and the cleaning of those a dead one left.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "platform/data/db.h"
#include "platform/data/dbengine.h"
#include "platform/runtime/syserror.h"
#include "platform/runtime/userfolders.h"

namespace fs = std::filesystem;

namespace dbimpl {

namespace {

// The engine opens a file that it could not create once more, read-only:
// for a journal that the disk refused to make, that second open finds no
// file, and its "no such file" would be the reason the operator is told.
// The create's own error is told instead.
thread_local String refusedCreate;
thread_local int refusedCreateError = 0;

int OpenTellingCreateError(const char* path, int flags, int mode) {
  const int fd = ::open(path, flags, mode);
  const int e = errno;
  const bool again = (flags & O_CREAT) == 0 && !refusedCreate.empty() && refusedCreate == path;
  refusedCreate.clear();
  if (fd < 0 && (flags & O_CREAT) != 0) {
    refusedCreate = path;
    refusedCreateError = e;
  }
  errno = fd < 0 && again && e == ENOENT ? refusedCreateError : e;
  return fd;
}

// The engine's own file system, but for the removal of a file: a sync of
// its folder that fails there is kept with its error number, which the
// engine's rollback after it clears from the connection.
sqlite3_vfs* systemVfs = nullptr;
sqlite3_vfs keepingVfs;
thread_local int dirSyncError = 0;

int DeleteKeepingSyncError(sqlite3_vfs*, const char* path, int syncDir) {
  const int rc = systemVfs->xDelete(systemVfs, path, syncDir);
  if (rc == SQLITE_IOERR_DIR_FSYNC) dirSyncError = errno ? errno : EIO;
  return rc;
}

}  // namespace

void StartEngine() {
  static std::once_flag once;
  std::call_once(once, [] {
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    if (vfs && vfs->iVersion >= 3 && vfs->xSetSystemCall)
      vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(&OpenTellingCreateError));
    if (vfs) {
      systemVfs = vfs;
      keepingVfs = *vfs;
      keepingVfs.pNext = nullptr;
      keepingVfs.zName = "vr-unix";
      keepingVfs.xDelete = &DeleteKeepingSyncError;
      sqlite3_vfs_register(&keepingVfs, 1);
    }
  });
}

int TakeFolderSyncError() {
  const int e = dirSyncError;
  dirSyncError = 0;
  return e;
}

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

Connection::Connection() {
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
  StartEngine();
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

Connection::~Connection() {
  for (auto& [sql, st] : stmts) sqlite3_finalize(st);
  RemoveOwnFiles();
}

void Connection::RemoveOwnFiles() {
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

String Connection::FileIn(const String& sql) const {
  for (const auto& [path, f] : files)
    if (sql.find(Quote(f.alias) + ".") != String::npos) return FileName(path);
  return "databasen";
}

sqlite3_stmt* Connection::Prepare(const String& sql) {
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

void Connection::Forget(const String& alias) {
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

String Connection::Attach(const String& path, bool exclusive) {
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

void Connection::Release(const String& path) {
  String key = KeyOf(path);
  auto it = files.find(key);
  if (it == files.end()) return;
  if (--it->second.refs > 0) return;
  Forget(it->second.alias);
  if (it->second.exclusive) sqlite3_exec(db, ("PRAGMA " + Quote(it->second.alias) + ".locking_mode=NORMAL").c_str(), nullptr, nullptr, nullptr);
  sqlite3_exec(db, ("DETACH DATABASE " + Quote(it->second.alias)).c_str(), nullptr, nullptr, nullptr);
  files.erase(it);
}

String Connection::KeyOf(const String& path) { return fs::weakly_canonical(fs::path(path)).string(); }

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
}  // namespace dbimpl

String ConnectionsFolder() { return dbimpl::MainDatabaseFolder(); }

