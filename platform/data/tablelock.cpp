#include "platform/data/tablelock.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

namespace {

// The table engine's lock bytes: the pending byte, the reserved byte and
// the range its readers share, far beyond any data of a table file.
constexpr off_t kPendingByte = 0x40000000;
constexpr off_t kLockBytes = 2 + 510;

// Opens the file with the engine and begins an exclusive transaction at
// once: that plays back a journal left by a killed writer, and it tells
// whether another connection has the file in use. A file that is no table
// file has nothing to settle.
TTableLockResult Settle(const String& path, int* errorCode) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    const int code = db ? sqlite3_system_errno(db) : ENOMEM;
    sqlite3_close_v2(db);
    if (errorCode) *errorCode = code ? code : EIO;
    return TTableLockResult::Failed;
  }
  const int rc = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
  const int system = sqlite3_system_errno(db);
  if (rc == SQLITE_OK) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close_v2(db);
  const int primary = rc & 0xFF;
  if (primary == SQLITE_OK) return TTableLockResult::Locked;
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return TTableLockResult::InUse;
  // A file that is no table file, or a damaged one, has no journal the
  // engine could play back: the check of the copy names it.
  if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) return TTableLockResult::Locked;
  // Anything else (an I/O error, a journal that cannot be opened, a file
  // that cannot be written) leaves a journal that may still be hot.
  int code = system;
  if (!code) code = primary == SQLITE_READONLY ? EROFS : primary == SQLITE_FULL ? ENOSPC
                    : primary == SQLITE_CANTOPEN ? ENOENT : primary == SQLITE_PERM ? EACCES : EIO;
  if (errorCode) *errorCode = code;
  return TTableLockResult::Unsettled;
}

// A journal the engine would play back: there, not empty, its header not
// zeroed. Only asked under our lock, when no live writer can hold one.
bool HasHotJournal(const String& path) {
  const int fd = ::open((path + "-journal").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  unsigned char first = 0;
  const bool hot = ::read(fd, &first, 1) == 1 && first != 0;
  ::close(fd);
  return hot;
}

std::function<void(const String&)>& SettledHook() {
  static std::function<void(const String&)> hook;
  return hook;
}

}  // namespace

namespace tablelock::testing {
void SetSettledHook(std::function<void(const String&)> hook) { SettledHook() = std::move(hook); }
}  // namespace tablelock::testing

TTableFileLocks::~TTableFileLocks() { Release(); }

TTableLockResult TTableFileLocks::Lock(const String& path, int* errorCode) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0)
    for (const Held& h : held_)
      if (h.device == st.st_dev && h.inode == st.st_ino) return TTableLockResult::Locked;
  // A writer may start and be killed between the settling and the lock: a
  // journal found under the lock is settled again. Each round needs another
  // writer killed in that gap, so a few rounds are plenty.
  for (int round = 0; round < 4; ++round) {
    const size_t count = held_.size();
    const TTableLockResult result = LockOnce(path, errorCode);
    // Without a lock held (a file system without locks) nothing keeps a writer off anyway.
    if (result != TTableLockResult::Locked || held_.size() == count || !HasHotJournal(path)) return result;
    ::close(held_.back().fd);
    held_.pop_back();
  }
  if (errorCode) *errorCode = EBUSY;
  return TTableLockResult::InUse;
}

TTableLockResult TTableFileLocks::LockOnce(const String& path, int* errorCode) {
  const TTableLockResult settled = Settle(path, errorCode);
  if (settled != TTableLockResult::Locked) return settled;
  if (SettledHook()) SettledHook()(path);
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    if (errorCode) *errorCode = errno;
    return TTableLockResult::Failed;
  }
  // A lock of the open file itself, not of the process: closing another
  // descriptor of the file leaves it, and it conflicts with the engine's
  // record locks in this process as in any other.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = kPendingByte;
  lock.l_len = kLockBytes;
  if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
    const int code = errno;
    ::close(fd);
    if (code == EAGAIN || code == EACCES) return TTableLockResult::InUse;
    // A file system without locks keeps no other program off either.
    if (code == ENOLCK || code == EINVAL || code == EOPNOTSUPP) return TTableLockResult::Locked;
    if (errorCode) *errorCode = code;
    return TTableLockResult::Failed;
  }
  struct stat st {};
  ::fstat(fd, &st);
  held_.push_back({fd, static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)});
  return TTableLockResult::Locked;
}

void TTableFileLocks::Release() {
  for (const Held& h : held_) ::close(h.fd);
  held_.clear();
}
