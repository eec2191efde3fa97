#include "platform/data/tablelock.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/data/db.h"
#include "platform/runtime/syserror.h"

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

constexpr std::size_t kStepBytes = 4 << 20;
std::size_t stepBytes = 0;
std::size_t StepBytes() { return stepBytes ? stepBytes : kStepBytes; }

// Reads up to `size` bytes, fewer only at the end of the file; -1 on failure.
ssize_t ReadFull(int fd, char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

bool WriteFull(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

namespace tablelock::testing {
void SetSettledHook(std::function<void(const String&)> hook) { SettledHook() = std::move(hook); }
void SetStepBytes(std::size_t bytes) { stepBytes = bytes; }
}  // namespace tablelock::testing

bool CopyTableFileInSteps(const String& from, const String& to, const std::function<bool()>& stop) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) throw EDatabaseError("Tabellen " + from + " kunde inte läsas: " + SystemErrorText(errno) + ".");
  struct stat st {};
  ::fstat(in, &st);
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, (st.st_mode & 0666) | 0600);
  if (out < 0) {
    const int code = errno;
    ::close(in);
    throw EDatabaseError("Tabellen " + to + " kunde inte skapas: " + SystemErrorText(code) + ".");
  }
  std::vector<char> buffer(StepBytes());
  int failed = 0;
  String failedPath;
  bool stopped = false;
  for (;;) {
    if (stop && stop()) {
      stopped = true;
      break;
    }
    const ssize_t n = ReadFull(in, buffer.data(), buffer.size());
    if (n < 0) {
      failed = errno;
      failedPath = from;
      break;
    }
    if (n == 0) break;
    if (!WriteFull(out, buffer.data(), static_cast<std::size_t>(n))) {
      failed = errno;
      failedPath = to;
      break;
    }
  }
  ::close(in);
  if (!failed && !stopped && ::fsync(out) != 0) {
    failed = errno;
    failedPath = to;
  }
  if (::close(out) != 0 && !failed && !stopped) {
    failed = errno;
    failedPath = to;
  }
  if (failed || stopped) ::unlink(to.c_str());
  if (failed) throw EDatabaseError("Tabellen " + from + " kunde inte kopieras till " + to + ": " + failedPath + ": " +
                                   SystemErrorText(failed) + ".");
  return !stopped;
}

std::optional<bool> SameFileInSteps(const String& a, const String& b, const std::function<bool()>& stop) {
  const int fa = ::open(a.c_str(), O_RDONLY | O_CLOEXEC);
  const int fb = fa < 0 ? -1 : ::open(b.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat sa {}, sb {};
  bool same = fa >= 0 && fb >= 0 && ::fstat(fa, &sa) == 0 && ::fstat(fb, &sb) == 0 && sa.st_size == sb.st_size;
  std::optional<bool> result;
  if (same) {
    std::vector<char> x(StepBytes()), y(StepBytes());
    for (;;) {
      if (stop && stop()) break;
      const ssize_t n = ReadFull(fa, x.data(), x.size());
      const ssize_t m = ReadFull(fb, y.data(), y.size());
      if (n < 0 || n != m || std::memcmp(x.data(), y.data(), static_cast<std::size_t>(n)) != 0) {
        result = false;
        break;
      }
      if (n == 0) {
        result = true;
        break;
      }
    }
  } else {
    result = false;
  }
  if (fa >= 0) ::close(fa);
  if (fb >= 0) ::close(fb);
  return result;
}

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
