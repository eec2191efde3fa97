#pragma once
// Paths of one file system moved or swapped in a single step each, put on
// disk before the call returns.
#include <functional>

#include "platform/runtime/classes.h"

// Swaps what `a` and `b` name (files or folders, both present) and puts the
// swap on disk before it returns: after a crash each name holds either what
// it held or what the other held, never nothing. False with the reason in
// `error`; then neither name has changed (a swap whose folders could not be
// synced is swapped back), and errno holds the system's error number.
bool ExchangePaths(const String& a, const String& b, String* error);

// Whether ExchangePaths failed with this error number because the file
// system cannot swap two paths in one step (network and some user-space
// file systems); the caller may then move the two names one at a time.
bool ExchangeUnsupported(int errnoValue);

// Gives a file or folder a new name, replacing a file (or an empty folder)
// of that name, and puts the new name on disk before it returns: after a
// crash the path is under one name or the other. False with the reason in
// `error`; errno holds the system's error number. Then the path keeps its
// old name, but for a rename that replaced something and whose folders
// could not be synced: it has the new name, not known to be on disk.
bool RenamePath(const String& from, const String& to, String* error);

// Puts the names a folder holds on disk (after files were made, renamed or
// removed in it). False with the reason in `error`; errno holds the
// system's error number.
bool SyncFolderNames(const String& folder, String* error);

namespace exchange::testing {
// While set, ExchangePaths answers as a file system that cannot swap does.
void SetExchangeRefused(bool refused);
// Called before each RenamePath; a non-zero result is taken as the
// system's error number of that rename, which then changes nothing.
void SetRenameFault(std::function<int(const String& from, const String& to)> fault);
}  // namespace exchange::testing
