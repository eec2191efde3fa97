#pragma once
// A file or folder as itself on disk: its device and inode. Two paths lead
// to one folder exactly when their identities are equal, however each is
// spelt and whatever links lie on the way.
#include <cstdint>
#include <optional>

#include "platform/runtime/system.h"

struct TFileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const TFileIdentity&) const = default;
};

// What `path` leads to, links followed; none when nothing is there.
std::optional<TFileIdentity> FileIdentity(const String& path);
