#include "platform/os/exchange.h"

#include <fcntl.h>
#include <stdio.h>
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

void SyncFolder(const std::filesystem::path& folder) {
  const std::filesystem::path dir = folder.empty() ? std::filesystem::path(".") : folder;
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Puts the names of both folders on disk.
bool Done(const String& a, const String& b) {
  const std::filesystem::path pa = std::filesystem::path(a).parent_path();
  const std::filesystem::path pb = std::filesystem::path(b).parent_path();
  SyncFolder(pa);
  if (pb != pa) SyncFolder(pb);
  return true;
}

bool Failed(const String& a, const String& b, String* error) {
  const int code = errno;
  if (error) *error = SystemErrorText(code) + " [" + a + ", " + b + "]";
  errno = code;
  return false;
}

}  // namespace

bool ExchangePaths(const String& a, const String& b, String* error) {
  if (exchangeRefused.load()) {
    errno = EINVAL;
    return Failed(a, b, error);
  }
  if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) != 0) return Failed(a, b, error);
  return Done(a, b);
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
  if (::rename(from.c_str(), to.c_str()) != 0) return Failed(from, to, error);
  return Done(from, to);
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
