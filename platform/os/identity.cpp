/*
 * Asks stat for the identity; an empty path or any failure of stat gives none.
 */
#include "platform/os/identity.h"

#include <sys/stat.h>

std::optional<TFileIdentity> FileIdentity(const String& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
  return TFileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}
