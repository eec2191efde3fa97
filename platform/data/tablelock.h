#pragma once
// Table files held whole against every other connection, of this program or
// another, while they are copied or replaced as files.
#include <functional>
#include <optional>
#include <vector>

#include "platform/runtime/classes.h"

enum class TTableLockResult {
  Locked,
  InUse,   // another connection reads or writes the file now
  Failed,  // the file could not be opened or locked; the error number says why
  // What a writer stopped half-way left could not be played back (the file
  // or its journal cannot be read or written): copied now, the file would
  // hold half a transaction. The error number says why.
  Unsettled,
};

class TTableFileLocks {
public:
  TTableFileLocks() = default;
  ~TTableFileLocks();
  TTableFileLocks(const TTableFileLocks&) = delete;
  TTableFileLocks& operator=(const TTableFileLocks&) = delete;

  // First lets the table engine settle what a writer stopped half-way left
  // (its journal); only a file the engine could take for writing counts as
  // settled. Then locks the file until Release; a writer that got in
  // between the two and left a journal is settled again under no lock of
  // ours, until the file is locked with no journal to play back. A file
  // already locked here (the same file, under any name) stays locked. A lock taken here
  // stays also when another descriptor of the same file is closed in this
  // process (a copy that reads the file), and it keeps this program's own
  // table connections off the file too. On a file system without locks
  // nothing is held and the result is Locked. `errorCode` gets the system's
  // error number of a failure.
  TTableLockResult Lock(const String& path, int* errorCode = nullptr);
  // Releases every lock taken.
  void Release();

private:
  TTableLockResult LockOnce(const String& path, int* errorCode);
  struct Held {
    int fd;
    unsigned long long device, inode;
  };
  std::vector<Held> held_;
};

// A table file of any size copied or compared as a file, a few megabytes at
// a time: what it holds is never all in memory, and between two steps
// `stop` is asked (the end of the program comes while a log of millions of
// rows is copied). Meant for a file settled and locked above.

// Copies `from` byte for byte into the new file `to` (replaced when there)
// and puts its data on disk. False when `stop` said so: `to` is gone then.
// EDatabaseError with the system's reason when it cannot be done, `to` gone.
bool CopyTableFileInSteps(const String& from, const String& to, const std::function<bool()>& stop);
// Whether the two files hold the same bytes; nothing when `stop` said so
// first. A file that cannot be read is no copy of the other.
std::optional<bool> SameFileInSteps(const String& a, const String& b, const std::function<bool()>& stop);

namespace tablelock::testing {
// Called between the settling of a file and its lock, to let a writer in there.
void SetSettledHook(std::function<void(const String&)> hook);
// The bytes of one step of the copies and comparisons above (0: the usual).
void SetStepBytes(std::size_t bytes);
}  // namespace tablelock::testing
