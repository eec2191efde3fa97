#pragma once
// The folder exchange's names for the steps of `durable.h`, kept for their
// callers: each answers true when done, else false with the system's text
// and the paths in `error` and errno set. New code takes the outcome from
// durable.h itself, which tells a change not known on disk from nothing
// changed.
#include <functional>

#include "platform/runtime/classes.h"

// durable::Exchange: false when not done; then neither name has changed (a
// swap whose folders could not be synced is swapped back), unless the swap
// back failed as well.
bool ExchangePaths(const String& a, const String& b, String* error);

// durable::ExchangeUnsupported.
bool ExchangeUnsupported(int errnoValue);

// durable::Rename: false when not done; then the path keeps its old name,
// but for a rename that replaced something and whose folders could not be
// synced: it has the new name, not known to be on disk.
bool RenamePath(const String& from, const String& to, String* error);

// durable::SyncFolder.
bool SyncFolderNames(const String& folder, String* error);

namespace exchange::testing {
// While set, ExchangePaths answers as a file system that cannot swap does.
void SetExchangeRefused(bool refused);
// Called before each RenamePath; a non-zero result is taken as the
// system's error number of that rename, which then changes nothing.
void SetRenameFault(std::function<int(const String& from, const String& to)> fault);
}  // namespace exchange::testing
