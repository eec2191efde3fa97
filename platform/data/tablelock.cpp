#include "platform/data/tablelock.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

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

}  // namespace

TTableFileLocks::~TTableFileLocks() { Release(); }

TTableLockResult TTableFileLocks::Lock(const String& path, int* errorCode) {
  const TTableLockResult settled = Settle(path, errorCode);
  if (settled != TTableLockResult::Locked) return settled;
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
  held_.push_back(fd);
  return TTableLockResult::Locked;
}

void TTableFileLocks::Release() {
  for (int fd : held_) ::close(fd);
  held_.clear();
}
