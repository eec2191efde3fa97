#pragma once
// A fault layer under every call of a test program that changes the disk.
// It stands in for the C library's own functions (rename, unlink, mkdir,
// rmdir, open and its kin with a writing or creating flag, the temporary-
// file makers, write, pwrite, writev, truncate, fsync, fdatasync, link,
// symlink, copy_file_range, sendfile, remove, fopen for writing, and the
// calls that change a file's mode or times), so that the standard library's
// file system calls, the shell copy, the atomic writers and the table
// engine's writes are all seen, in the order they are made.
//
// While counting, each such call is one step, numbered from 1 across every
// kind. At a chosen step the call can fail with an error number, changing
// nothing, or a stop function can be run first (the stop point of a killed
// child, see killedchild.h), so that the disk is what a crash there leaves.
//
// Writes count only into regular files: pipes and terminals are the test's
// own talk. The layer's own work and the stop function are not counted.
//
// A power cut loses more than a kill: what was not yet synced. With
// `powerCut` the layer keeps, beside the disk, what of it a power cut would
// leave: everything under the counted folder at Start, then a file's data
// only as its last sync had it (a file never synced is empty) and a
// folder's names only as its last sync had them (a folder never synced is
// empty), as a journalling file system keeps them: a rename from one folder
// to another reaches the disk whole when either folder is synced. PowerCut
// writes that out at any moment. Every change not synced
// is lost at once: the harshest cut, and the one that shows a sync missing
// that nothing later makes up for. Files are known by their inode while it
// is on disk: one removed (its last name unlinked, a folder removed, a
// rename over it) is forgotten, so that a file system that gives its number
// to the next file made (ext4 in /tmp does) cannot lend that file the
// removed one's data; the names synced before it went keep what they had.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace fsfault {

enum class Kind { Open, Write, Truncate, Sync, Rename, Unlink, Mkdir, Rmdir, Link, Copy, Attributes };
const char* KindName(Kind kind);

struct Call {
  Kind kind;
  std::string path;  // the path the call names; for a call on a descriptor the file's path, when known
};

// Starts counting from zero, in every thread. With `under` non-empty only
// calls on paths inside that folder count. With `record` each counted call
// is kept for Recorded. With `powerCut` what a power cut leaves is kept.
void Start(const std::string& under = {}, bool record = false, bool powerCut = false);
// Stops counting and clears any fault; the number of steps counted.
long Stop();
// The steps counted since Start.
long Count();
// The counted calls, in order, when Start was asked to record.
std::vector<Call> Recorded();

// Fails step `n` (from 1) with `error`; the call changes nothing. With
// `onward` every later step fails too, as a disk that went bad does.
void FailAt(long n, int error = 5 /* EIO */, bool onward = false);
// Fails every counted call for which `when` answers true with `error`;
// the call changes nothing. Kept until Start.
void FailWhen(std::function<bool(const Call& call)> when, int error = 5 /* EIO */);
// A file system that answers done without doing it (a network share or a
// broken one may): every counted rename or removal for which `when`
// answers true changes nothing and reports success. Kept until Start.
void LieWhen(std::function<bool(const Call& call)> when);
// A folder that cannot be listed: opendir and fdopendir of a folder for
// which `when` answers true (its path without a trailing slash) fail with
// `error`. Kept until Start.
void UnlistableWhen(std::function<bool(const std::string& folder)> when, int error = 5 /* EIO */);
// Runs `stop` just before step `n` is made; a stop that returns lets the
// call go on.
void StopAt(long n, std::function<void()> stop);
// Runs `each` just before every step is made, with its number; the calls
// it makes itself are not counted (a copy of the disk as a kill at that
// step leaves it, say).
void OnEachStep(std::function<void(long step)> each);
// The step at which a fault was given (failed or stopped), 0 when none yet.
long FaultedStep();
// The call at step `FaultedStep()`, as text ("rename /a/b"), for a trace.
std::string FaultedCall();

// How a rename from one folder to another reaches the disk: by default as a
// journalling file system puts it there, whole at either folder's sync;
// with `false` each folder's names only at its own sync, as a file system
// without a journal does (the name may be gone from the one folder and not
// yet in the other). Kept until changed.
void Journalled(bool journalled);

// Writes into the new folder `to` the counted folder as a power cut now
// leaves it (Start with `powerCut`; nothing is written otherwise).
void PowerCut(const std::string& to);

// How many times since Start a folder inside the counted folder was opened
// to be listed (opendir, fdopendir), all of them or those of `folder` (its
// path as the program named it, without a trailing slash). A listing
// changes nothing: it is no step and cannot be failed.
long Listings(const std::string& folder = {});

// How many syncs have put something on disk since Start: what a power cut
// leaves changes only when this does.
long SyncsKept();

// A program with syncs left out, for a mutation run: a counted sync for
// which `skip` answers true is made but taken as never made, so that a
// power cut loses what only it put on disk. `n` is the sync's number among
// the counted syncs since Start (from 1), `before` the counted call before
// it. Kept until cleared with an empty function.
void SkipSyncs(std::function<bool(long n, const Call& sync, const Call& before)> skip);

// Whether the layer stands in for the C library in this program: false
// means the calls are not seen and a sweep would prove nothing.
bool Active();

namespace testing {
// A file system that gives inode numbers again: the layer sees each inode
// as `seenAs` maps it. Kept until cleared with an empty function.
void SeeInodesAs(std::function<ino_t(ino_t)> seenAs);
}  // namespace testing

// Counts, fails or stops for the calls of one scope: Start on creation,
// Stop on destruction.
class Scope {
public:
  explicit Scope(const std::string& under = {}, bool record = false) { Start(under, record); }
  ~Scope() { Stop(); }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
};

}  // namespace fsfault
