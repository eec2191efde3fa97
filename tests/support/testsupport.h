#pragma once
// Small helpers shared by the tests.
#include <filesystem>
#include <map>
#include <string>

#include "platform/runtime/mainthread.h"
#include "platform/runtime/system.h"

namespace testsupport {

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

private:
  std::filesystem::path path_;
};

// Sets an environment variable for the object's lifetime.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const std::string& value);
  ~ScopedEnv();

private:
  std::string name_;
  bool had_ = false;
  std::string old_;
};

// Points XDG_CONFIG_HOME and XDG_DATA_HOME at fresh temporary folders.
class ScopedUserFolders {
public:
  ScopedUserFolders();
  const std::filesystem::path& config() const { return config_.path(); }
  const std::filesystem::path& data() const { return data_.path(); }

private:
  TempDir config_, data_;
  ScopedEnv configEnv_, dataEnv_;
};

std::string ReadFile(const std::filesystem::path& p);
// A digest of a file's bytes (of nothing, when it cannot be read), read
// into a buffer the thread keeps: the sweeps digest every table at every
// check, and a fresh buffer each time costs them more than the reading.
std::size_t HashOfFile(const std::filesystem::path& p);
void WriteFile(const std::filesystem::path& p, const std::string& content);

// A folder's state, to compare before and after: every path under it with
// the size and a hash of its content ("<dir>" for a folder), so a failure's
// report stays short. A missing folder has none.
using FolderDigest = std::map<std::string, std::string>;
// What a digest makes of the file writers' temporaries (".<name>.vrcopy-<pid>-..."):
// kept as they are, named without the writer (the state one killed writer
// leaves is then the state another leaves), or left out (a later write
// clears them).
enum class Temporaries { Kept, AnyWriter, LeftOut };
FolderDigest DigestOfTree(const std::filesystem::path& root, Temporaries temporaries = Temporaries::Kept);
// The same for the files directly in a folder, by name; without `hidden`
// the names beginning with a dot (the program's markers and temporaries)
// are left out.
FolderDigest DigestOfFiles(const std::filesystem::path& folder, bool hidden = true);

// A message the operator reads holds no sentence of the system's or the
// table engine's English; `where` says which message it was.
void ExpectSwedish(const std::string& message, const std::string& where = {});

// Processes main-thread events until done() or 20 s have passed. Every
// caller waits for what must come, so the long limit costs a passing run
// nothing and keeps a loaded machine's slow line from failing it.
template <class F>
bool PumpUntil(F done) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > 20000) return false;
    ProcessPendingEvents();
    Sleep(1);
  }
  return true;
}

}  // namespace testsupport
