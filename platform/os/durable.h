#pragma once
// The one place of the program that puts names and files on disk: a
// folder's names synced, a path renamed or two swapped with the syncs that
// make the change last, a file written through a synced temporary. Each
// step answers with what it left on disk, and a change whose syncs fail is
// taken back where it can be, so that a failure holds for the disk too.
#include <cstddef>
#include <functional>

#include "platform/runtime/system.h"

enum class TDiskOutcome {
  Done,       // the change is made and on disk
  Unchanged,  // nothing changed, and that is on disk too
  // The change is made, but its names could not be put on disk (nor taken
  // back): a power cut may yet undo it.
  NewNotOnDisk,
  // The change was taken back, but that could not be put on disk either:
  // a power cut may yet bring the change.
  OldNotOnDisk,
};

// Whether the disk may hold, after a power cut, other than the names hold
// now: the next start must take either.
inline bool NotKnownOnDisk(TDiskOutcome outcome) {
  return outcome == TDiskOutcome::NewNotOnDisk || outcome == TDiskOutcome::OldNotOnDisk;
}

struct TDiskResult {
  TDiskOutcome outcome = TDiskOutcome::Done;
  int error = 0;   // the system's error number of the step that failed; 0 when done
  String reason;   // for the operator, in Swedish, with the paths; empty when done
  String keptOld;  // a written file's old content, where a change not known on disk kept it aside

  bool Done() const { return outcome == TDiskOutcome::Done; }
  bool NotKnownOnDisk() const { return ::NotKnownOnDisk(outcome); }
};

namespace durable {

// Puts the names a folder holds on disk (after files were made, renamed or
// removed in it). On failure the outcome is NewNotOnDisk: the names are
// there, not known to be on disk.
TDiskResult SyncFolder(const String& folder);

// Gives a file or folder a new name, replacing a file (or an empty folder)
// of that name, and syncs the new name's folder, then the old one's: a power
// cut between leaves the path under one of its names, never none. A sync
// that fails takes the rename back (Unchanged, or OldNotOnDisk when the
// taking back cannot be synced either), but for a rename that replaced
// something, which stays under the new name (NewNotOnDisk).
TDiskResult Rename(const String& from, const String& to);

// Swaps what `a` and `b` name (files or folders, both present) and syncs
// their folders: after a crash each name holds what it held or what the
// other held, never nothing. A sync that fails swaps back, as Rename takes
// back. A file system that cannot swap answers Unchanged with an error that
// ExchangeUnsupported knows.
TDiskResult Exchange(const String& a, const String& b);

// Whether an error number of Exchange means that the file system cannot
// swap two paths in one step (network and some user-space file systems).
bool ExchangeUnsupported(int errnoValue);

// Writes a whole file through a synced temporary beside it, put in its place
// and its name on disk before it returns: the file holds its old or its new
// content, never a part. A file that was there is swapped out, not replaced,
// until the swap is on disk, so that a folder that cannot be synced leaves
// it as it was; where it cannot be swapped back, the temporary keeps the old
// content (`keptOld`). `ownerOnly` makes the file readable by its owner only.
TDiskResult WriteFile(const String& path, const String& content, bool ownerOnly = false);

// Temporaries are named ".<name>.vrcopy-<pid>-XXXXXX" beside their target, so
// that the leftovers of a writer that was killed can be told from the files of
// one still writing. Removes those of writers that no longer run.
void RemoveDeadTemporaries(const String& folder);
// Whether a file name is a temporary's, of this writer or another.
bool IsTemporaryName(const String& fileName);
// The name pattern of a new temporary for `target`, for mkstemp.
String TemporaryTemplate(const String& target);
// Creates a new empty temporary for `target` (after removing dead writers'
// leftovers there, the first time this process writes in that folder: a
// writer killed since is another process's, whose leftovers the next start
// removes) and returns its open descriptor, or -1 with errno set.
int CreateTemporaryBeside(const String& target, String& tmpPath);
// Syncs a finished temporary and puts it in the place of `target`, as
// WriteFile does. The temporary is removed unless it keeps the old content.
TDiskResult CommitTemporary(const String& tmpPath, const String& target, bool ownerOnly = false);

// Writes all of `size` bytes to `fd`, going on after a signal or a short
// write; false with errno set.
bool WriteAll(int fd, const char* data, std::size_t size);

namespace testing {
// While set, Exchange answers as a file system that cannot swap does.
void SetExchangeRefused(bool refused);
// Called before each Rename; a non-zero result is taken as the system's
// error number of that rename, which then changes nothing.
void SetRenameFault(std::function<int(const String& from, const String& to)> fault);
// Called before each WriteFile; a non-zero result is taken as the system's
// error number of that write, which then changes nothing.
void SetWriteFault(std::function<int(const String& path)> fault);
}  // namespace testing

}  // namespace durable
