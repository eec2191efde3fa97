#include "platform/os/exchange.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/runtime/syserror.h"

namespace {

std::atomic<bool> exchangeRefused{false};

std::function<int(const String&, const String&)>& RenameFault() {
  static std::function<int(const String&, const String&)> fault;
  return fault;
}

// errno is set when it fails.
bool SyncFolder(const std::filesystem::path& folder) {
  const std::filesystem::path dir = folder.empty() ? std::filesystem::path(".") : folder;
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  const int code = errno;
  ::close(fd);
  errno = code;
  return synced;
}

// Puts the names of both folders on disk, the new name's folder first: a
// power cut between the two then leaves the path under both names, never
// under none. errno is set when it fails.
bool Done(const String& from, const String& to) {
  const std::filesystem::path pf = std::filesystem::path(from).parent_path();
  const std::filesystem::path pt = std::filesystem::path(to).parent_path();
  return SyncFolder(pt) && (pf == pt || SyncFolder(pf));
}

bool Failed(const String& a, const String& b, String* error) {
  const int code = errno;
  if (error) *error = SystemErrorText(code) + " [" + a + ", " + b + "]";
  errno = code;
  return false;
}

// A change whose folders could not be synced is not known to be on disk:
// it is taken back, so that the caller's failure holds for the disk too.
bool NotOnDisk(const String& a, const String& b, String* error, const std::function<bool()>& takeBack) {
  const int code = errno;
  if (takeBack()) Done(a, b);
  errno = code;
  return Failed(a, b, error);
}

}  // namespace

bool ExchangePaths(const String& a, const String& b, String* error) {
  if (exchangeRefused.load()) {
    errno = EINVAL;
    return Failed(a, b, error);
  }
  if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) != 0) return Failed(a, b, error);
  if (Done(a, b)) return true;
  return NotOnDisk(a, b, error, [&] {
    return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
  });
}

bool ExchangeUnsupported(int errnoValue) {
  return errnoValue == EINVAL || errnoValue == ENOSYS || errnoValue == EOPNOTSUPP;
}

bool RenamePath(const String& from, const String& to, String* error) {
  if (RenameFault()) {
    if (const int code = RenameFault()(from, to)) {
      errno = code;
      return Failed(from, to, error);
    }
  }
  struct stat st {};
  const bool replaces = ::lstat(to.c_str(), &st) == 0;
  if (::rename(from.c_str(), to.c_str()) != 0) return Failed(from, to, error);
  if (Done(from, to)) return true;
  // What the rename replaced is gone: it stays under the new name.
  return NotOnDisk(from, to, error, [&] { return !replaces && ::rename(to.c_str(), from.c_str()) == 0; });
}

bool SyncFolderNames(const String& folder, String* error) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) {
    const int code = errno;
    if (fd >= 0) ::close(fd);
    if (error) *error = SystemErrorText(code) + " [" + folder + "]";
    errno = code;
    return false;
  }
  ::close(fd);
  return true;
}

namespace exchange::testing {
void SetExchangeRefused(bool refused) { exchangeRefused.store(refused); }
void SetRenameFault(std::function<int(const String& from, const String& to)> fault) {
  RenameFault() = std::move(fault);
}
}  // namespace exchange::testing
