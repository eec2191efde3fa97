#include "platform/os/writable.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace {
// The effective user's rights, which the system checks when the file is
// opened (not the real user's, which plain access() would ask about).
bool Writable(const String& path) { return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0; }
}  // namespace

bool CanWriteFolder(const String& folder, const std::vector<String>& files) {
  if (!Writable(folder)) return false;
  for (const String& name : files) {
    const String path = (std::filesystem::path(folder) / name).string();
    if (Writable(path)) continue;
    if (errno == ENOENT) continue;  // made later, in a folder that takes new files
    return false;
  }
  return true;
}
