#include "platform/os/durable.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

#include "platform/runtime/strings.h"
#include "platform/runtime/syserror.h"

namespace fs = std::filesystem;

namespace durable {
namespace {

// Texts of a change not known on disk.
constexpr int kWriteNewNotOnDisk = 65511, kWriteOldNotOnDisk = 65512, kOldKeptIn = 65513;
constexpr int kRenameNewNotOnDisk = 65514, kRenameOldNotOnDisk = 65515;
constexpr int kExchangeNewNotOnDisk = 65516, kExchangeOldNotOnDisk = 65517;
constexpr int kFolderNotOnDisk = 65518;

fs::path FolderOf(const String& path) {
  const fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? fs::path(".") : parent;
}

bool SameFolder(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  const fs::path x = fs::absolute(a, ec).lexically_normal(), y = fs::absolute(b, ec).lexically_normal();
  return x == y;
}

// The error number of putting a folder's names on disk, 0 when they are.
// The only place of the program that opens a folder to sync it.
int SyncNames(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int e = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return e;
}

// Puts a change of names between two folders on disk, the new name's folder
// first: a power cut between the two then leaves the path under both names,
// never under none.
int SyncBoth(const String& newName, const String& oldName) {
  const fs::path first = FolderOf(newName), second = FolderOf(oldName);
  const int e = SyncNames(first);
  return e != 0 || SameFolder(first, second) ? e : SyncNames(second);
}

TDiskResult Unchanged(int e, const String& what) {
  return {TDiskOutcome::Unchanged, e, SystemErrorText(e) + " [" + what + "]", {}};
}

// A change of names whose folders could not be synced (`e`) is not known to
// be on disk: it is taken back where it can be, and the taking back synced.
TDiskResult Settle(int e, const String& a, const String& b, const std::function<bool()>& takeBack, int newText,
                   int oldText) {
  const String why = SystemErrorText(e);
  if (!takeBack())
    return {TDiskOutcome::NewNotOnDisk, e, Format(LoadStr(newText).c_str(), a.c_str(), b.c_str(), why.c_str()), {}};
  // Only a sync of the names taken back tells that the change never
  // reached the disk; without it a power cut may still bring it.
  if (SyncBoth(a, b) == 0) return Unchanged(e, a + ", " + b);
  return {TDiskOutcome::OldNotOnDisk, e, Format(LoadStr(oldText).c_str(), a.c_str(), b.c_str(), why.c_str()), {}};
}

int Swap(const String& a, const String& b) {
  return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0 ? 0 : errno;
}

std::atomic<bool> exchangeRefused{false};

std::function<int(const String&, const String&)>& RenameFault() {
  static std::function<int(const String&, const String&)> fault;
  return fault;
}

std::mutex writeFaultMutex;
std::function<int(const String&)> writeFault;

int InjectedWriteFault(const String& path) {
  std::lock_guard<std::mutex> lock(writeFaultMutex);
  return writeFault ? writeFault(path) : 0;
}

const char kTempMark[] = ".vrcopy-";

// The writer's process id that a temporary's name carries; 0 for none.
pid_t WriterOfTemporary(const String& name) {
  if (!IsTemporaryName(name)) return 0;
  const size_t at = name.rfind(kTempMark) + std::strlen(kTempMark);
  const size_t dash = name.find('-', at);
  if (dash == String::npos || dash == at) return 0;
  pid_t pid = 0;
  for (size_t i = at; i < dash; ++i) {
    if (name[i] < '0' || name[i] > '9' || pid > 99999999) return 0;
    pid = pid * 10 + (name[i] - '0');
  }
  return pid;
}

// Puts a written and synced temporary in the place of `target` and its name
// on disk. A folder that cannot be synced leaves `target` as it was where
// it can: a file there is swapped out, not replaced, until the swap is on
// disk (where the file system cannot swap, it is replaced, and then stays
// replaced), and a swap that cannot be taken back leaves the old content
// in the temporary. The temporary goes unless it keeps the old content:
// removing one that holds the new content loses nothing a power cut could
// bring back, as the target or the temporary on disk hold one content each.
TDiskResult ReplaceOnDisk(const String& tmp, const String& target) {
  struct stat st {};
  const bool there = ::lstat(target.c_str(), &st) == 0;
  bool swapped = false;
  if (there && S_ISREG(st.st_mode)) {
    const int refused = Swap(tmp, target);
    swapped = refused == 0;
    if (!swapped && !ExchangeUnsupported(refused)) {
      ::unlink(tmp.c_str());
      return Unchanged(refused, target);
    }
  }
  if (!swapped && ::rename(tmp.c_str(), target.c_str()) != 0) {
    const int e = errno;
    ::unlink(tmp.c_str());
    return Unchanged(e, target);
  }
  const int e = SyncNames(FolderOf(target));
  if (e == 0) {
    if (swapped) ::unlink(tmp.c_str());  // the replaced file
    return {};
  }
  const bool takenBack = swapped ? Swap(tmp, target) == 0 : !there && ::rename(target.c_str(), tmp.c_str()) == 0;
  const String why = SystemErrorText(e);
  if (!takenBack) {
    TDiskResult r{TDiskOutcome::NewNotOnDisk, e, Format(LoadStr(kWriteNewNotOnDisk).c_str(), target.c_str(), why.c_str()),
                  {}};
    if (swapped) {
      r.keptOld = tmp;
      r.reason += "\r\n" + Format(LoadStr(kOldKeptIn).c_str(), tmp.c_str());
    } else {
      ::unlink(tmp.c_str());
    }
    return r;
  }
  // Only a sync of the names taken back tells that the change never
  // reached the disk; without it a power cut may still bring it.
  const bool known = SyncNames(FolderOf(target)) == 0;
  ::unlink(tmp.c_str());  // the new content
  if (known) return Unchanged(e, target);
  return {TDiskOutcome::OldNotOnDisk, e, Format(LoadStr(kWriteOldNotOnDisk).c_str(), target.c_str(), why.c_str()), {}};
}

// The folders this process has swept of dead writers' temporaries: a
// folder is listed once, not before every file written in it.
std::mutex sweptMutex;
std::set<String> swept;

void SweepOnce(const fs::path& folder) {
  std::error_code ec;
  const String key = fs::absolute(folder, ec).lexically_normal().string();
  {
    std::lock_guard<std::mutex> lock(sweptMutex);
    if (!swept.insert(key).second) return;
  }
  RemoveDeadTemporaries(folder.string());
}

TDiskResult TemporaryFailed(int e, const String& tmp, const String& target) {
  ::unlink(tmp.c_str());
  return Unchanged(e, target);
}

}  // namespace

TDiskResult SyncFolder(const String& folder) {
  const int e = SyncNames(folder.empty() ? fs::path(".") : fs::path(folder));
  if (e == 0) return {};
  return {TDiskOutcome::NewNotOnDisk, e,
          Format(LoadStr(kFolderNotOnDisk).c_str(), folder.c_str(), SystemErrorText(e).c_str()), {}};
}

TDiskResult Rename(const String& from, const String& to) {
  if (RenameFault()) {
    if (const int code = RenameFault()(from, to)) return Unchanged(code, from + ", " + to);
  }
  struct stat st {};
  const bool replaces = ::lstat(to.c_str(), &st) == 0;
  if (::rename(from.c_str(), to.c_str()) != 0) return Unchanged(errno, from + ", " + to);
  const int e = SyncBoth(to, from);
  if (e == 0) return {};
  // What the rename replaced is gone: it stays under the new name.
  return Settle(
      e, from, to, [&] { return !replaces && ::rename(to.c_str(), from.c_str()) == 0; }, kRenameNewNotOnDisk,
      kRenameOldNotOnDisk);
}

TDiskResult Exchange(const String& a, const String& b) {
  if (exchangeRefused.load()) return Unchanged(EINVAL, a + ", " + b);
  if (const int refused = Swap(a, b)) return Unchanged(refused, a + ", " + b);
  const int e = SyncBoth(b, a);
  if (e == 0) return {};
  return Settle(e, a, b, [&] { return Swap(a, b) == 0; }, kExchangeNewNotOnDisk, kExchangeOldNotOnDisk);
}

bool ExchangeUnsupported(int errnoValue) {
  return errnoValue == EINVAL || errnoValue == ENOSYS || errnoValue == EOPNOTSUPP;
}

void RemoveDeadTemporaries(const String& folder) {
  // The folder is read by name only, and a name is looked at further only
  // when it is a temporary's.
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir.get())) {
    if (entry->d_name[0] != '.' || !std::strstr(entry->d_name, kTempMark)) continue;
    const pid_t writer = WriterOfTemporary(entry->d_name);
    if (writer <= 0 || writer == ::getpid()) continue;
    if (::kill(writer, 0) == 0 || errno != ESRCH) continue;
    ::unlinkat(::dirfd(dir.get()), entry->d_name, 0);
  }
}

bool IsTemporaryName(const String& fileName) {
  return !fileName.empty() && fileName[0] == '.' && fileName.find(kTempMark) != String::npos;
}

// ".<name>.vrcopy-<pid>-XXXXXX" beside the target: the pid tells a later
// writer whether the one that made it still runs.
String TemporaryTemplate(const String& target) {
  const fs::path t(target);
  return (FolderOf(target) / ("." + t.filename().string() + kTempMark + std::to_string(::getpid()) + "-XXXXXX"))
      .string();
}

int CreateTemporaryBeside(const String& target, String& tmpPath) {
  SweepOnce(FolderOf(target));
  tmpPath = TemporaryTemplate(target);
  const int fd = ::mkostemp(tmpPath.data(), O_CLOEXEC);
  if (fd < 0) tmpPath.clear();
  return fd;
}

TDiskResult CommitTemporary(const String& tmpPath, const String& target, bool ownerOnly) {
  const int fd = ::open(tmpPath.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return TemporaryFailed(errno, tmpPath, target);
  // A file for the owner's eyes only (the settings hold the operator
  // password) is not written where that cannot be set.
  if ((::fchmod(fd, ownerOnly ? 0600 : 0644) != 0 && ownerOnly) || ::fsync(fd) != 0) {
    const int e = errno;
    ::close(fd);
    return TemporaryFailed(e, tmpPath, target);
  }
  if (::close(fd) != 0) return TemporaryFailed(errno, tmpPath, target);
  return ReplaceOnDisk(tmpPath, target);
}

TDiskResult WriteFile(const String& path, const String& content, bool ownerOnly) {
  if (const int e = InjectedWriteFault(path)) return Unchanged(e, path);
  String tmp;
  const int fd = CreateTemporaryBeside(path, tmp);
  if (fd < 0) return Unchanged(errno, path);
  if ((::fchmod(fd, ownerOnly ? 0600 : 0644) != 0 && ownerOnly) || !WriteAll(fd, content.data(), content.size()) ||
      ::fsync(fd) != 0) {
    const int e = errno;
    ::close(fd);
    return TemporaryFailed(e, tmp, path);
  }
  if (::close(fd) != 0) return TemporaryFailed(errno, tmp, path);
  return ReplaceOnDisk(tmp, path);
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

namespace testing {
void SetExchangeRefused(bool refused) { exchangeRefused.store(refused); }
void SetRenameFault(std::function<int(const String& from, const String& to)> fault) {
  RenameFault() = std::move(fault);
}
void SetWriteFault(std::function<int(const String& path)> fault) {
  std::lock_guard<std::mutex> lock(writeFaultMutex);
  writeFault = std::move(fault);
}
}  // namespace testing

}  // namespace durable
