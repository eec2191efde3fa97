/*
 * Stands in front of the C library's calls that change files, counts those made under a chosen
 * folder while armed, and can make one fail, report success unmade, or run a test's function
 * first. The wrappers at the end ask a common check and then go on to the real call, found with
 * dlsym. For a power cut the same state keeps a second picture of the folder: Start takes it as it
 * stands, each sync kept brings it up to date, and PowerCut writes it out elsewhere. One mutex
 * guards the state, and a flag for each thread lets the layer's own file calls through. Faults are
 * set after Start, which clears earlier ones.
 */
#include "tests/support/fsfault.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <dirent.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>

namespace fsfault {
namespace {

// A file or folder as the power cut's disk knows it. An inode number is no
// name for it: a file system may give the number of a removed file to the
// next one made (ext4 in /tmp does at once), and the new file would then
// come back from a power cut with the removed one's data. Each inode gets
// an identity of its own, dropped when the inode goes (unlink, rmdir, a
// rename over it); a folder's synced names keep the identity they had.
using Id = unsigned long long;

// What a power cut leaves of a folder: each name with the identity it names.
struct Entry {
  // The key under which State holds this entry's names (a folder) or data (a file).
  Id id;
  char type;  // 'd' folder, 'f' file, 'l' link
  // The link's target; empty for the other types.
  std::string link;
};
using Listing = std::map<std::string, Entry>;

// A rename from one folder to another, not yet on disk: a journalling file
// system puts it there whole when either folder is synced.
struct Move {
  Id fromDir, toDir, id;
  // Compared when a folder is synced, to see that the new name still names what was moved.
  ino_t ino;
  // The two names are last parts only; `to` is the whole path, for looking at the file again.
  std::string fromName, toName, to;
  char type;
};

struct State {
  std::mutex mutex;
  // Atomic, so that a wrapper can pass an unarmed call on without taking the mutex.
  std::atomic<bool> armed{false};
  // Steps since Start; the first is 1, which leaves 0 free to mean "never" in failAt and stopAt.
  long count = 0;
  // Only calls on paths in this folder count; empty means everywhere.
  std::string under;
  bool record = false;
  std::vector<Call> calls;
  long failAt = 0;
  int error = EIO;
  // Whether the steps after failAt fail as well.
  bool onward = false;
  long stopAt = 0;
  std::function<void()> stop;
  std::function<void(long)> each;
  std::function<bool(const Call&)> failWhen;
  int failWhenError = EIO;
  std::function<bool(const Call&)> lieWhen;
  std::function<bool(const std::string&)> unlistable;
  int unlistableError = EIO;
  // The first step a fault or a stop was due at; 0 while there was none.
  long faulted = 0;
  std::string faultedCall;
  // The power cut's disk: folders' names and files' data as last synced.
  bool powerCut = false;
  // False leaves renames between folders out of `moves`, so that each folder's names reach the
  // disk only with its own sync.
  bool journalled = true;
  Id rootId = 0;
  std::map<ino_t, Id> ids;  // the identity of each inode now on disk
  // Not set back by Start, so an identity is not given out twice, even from one run to the next.
  Id lastId = 0;
  // A folder missing here comes back from the power cut empty, and so does a file missing from
  // `files`.
  std::map<Id, Listing> folders;
  std::map<Id, std::string> files;
  std::function<ino_t(ino_t)> seenAs;
  std::vector<Move> moves;
  // The latest counted call; the next one hands it to skipSync as the call before the sync.
  Call last{Kind::Open, {}};
  // Syncs that got past the faults, and those of them that the power cut's disk took in. They
  // differ by the ones skipSync left out.
  long syncs = 0, kept = 0;
  std::function<bool(long, const Call&, const Call&)> skipSync;
  // The folders opened to be listed since Start, and how often: a listing
  // changes nothing, so it is no step.
  std::map<std::string, long> listed;
};

State& S() {
  static State* s = new State;  // never destroyed: calls may come after exit's destructors
  return *s;
}

// Set while the layer itself works, so that its own calls are not counted.
thread_local bool inLayer = false;
// The call just counted is to report done without being made.
thread_local bool lying = false;

// Puts the earlier value back instead of false, so that a guard inside another does not end the
// outer one's cover.
struct Guard {
  bool was;
  Guard() : was(inLayer) { inLayer = true; }
  ~Guard() { inLayer = was; }
};

// The inode number as the layer sees it (a test may have the file system
// give one again).
ino_t Ino(const State& s, const struct stat& st) { return s.seenAs ? s.seenAs(st.st_ino) : st.st_ino; }

// The identity of an inode: its own until the inode goes.
Id IdOf(State& s, ino_t ino) {
  // The caller holds the mutex. Numbers start at 1.
  const auto found = s.ids.find(ino);
  if (found != s.ids.end()) return found->second;
  return s.ids[ino] = ++s.lastId;
}

// Gives an empty string when the descriptor is not open. readlink writes no ending zero, so the
// length it returns sets the end.
std::string FdPath(int fd) {
  char link[64], target[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = ::readlink(link, target, sizeof target - 1);
  return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

// Only joins the parts: "..", "." and symbolic links stay as the caller spelled them, and Inside
// compares that spelling. When the folder cannot be found the relative path comes back unchanged.
std::string Absolute(int dirfd, const char* path) {
  if (!path) return {};
  if (path[0] == '/') return path;
  std::string base;
  if (dirfd == AT_FDCWD) {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd)) base = cwd;
  } else {
    base = FdPath(dirfd);
  }
  return base.empty() ? std::string(path) : base + "/" + path;
}

// The character after the prefix decides: with the folder /tmp/a, /tmp/a/x is inside and /tmp/ab
// is not. The last test is for the root folder, whose own slash is already part of the prefix.
bool Inside(const std::string& path, const std::string& folder) {
  if (folder.empty()) return true;
  if (path.compare(0, folder.size(), folder) != 0) return false;
  return path.size() == folder.size() || path[folder.size()] == '/' || folder.back() == '/';
}

bool IsRegular(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// The layer's own reading, not counted (it writes nothing).
bool ReadWhole(const std::string& path, std::string& out) {
  // Emptied first, so a file that cannot be opened leaves no older data in `out`.
  out.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char chunk[16384];
  for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) out.append(chunk, static_cast<size_t>(n));
  ::close(fd);
  return true;
}

// Callers hold both the mutex and a Guard. opendir below is the wrapper in this same program, and
// without the Guard it would try to take the mutex a second time. A folder that cannot be opened
// gives an empty listing.
Listing ListFolder(State& s, const std::string& path) {
  Listing out;
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return out;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    // Links are not followed, so one is kept as a link. A name that has gone since readdir is left
    // out.
    if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    Entry entry{IdOf(s, Ino(s, st)), S_ISDIR(st.st_mode) ? 'd' : S_ISLNK(st.st_mode) ? 'l' : 'f', {}};
    if (entry.type == 'l') {
      char target[PATH_MAX];
      const ssize_t n = ::readlinkat(::dirfd(dir), e->d_name, target, sizeof target - 1);
      if (n > 0) entry.link.assign(target, static_cast<size_t>(n));
    }
    out[name] = entry;
  }
  ::closedir(dir);
  return out;
}

// Everything under a folder as it is now, taken as on disk.
void TakeAsSynced(State& s, const std::string& path, Id id) {
  // Goes down into folders but not through links. The listing is stored last because the loop
  // still reads it.
  Listing listing = ListFolder(s, path);
  for (const auto& [name, e] : listing) {
    if (e.type == 'd') TakeAsSynced(s, path + "/" + name, e.id);
    if (e.type == 'f') ReadWhole(path + "/" + name, s.files[e.id]);
  }
  s.folders[id] = std::move(listing);
}

// A sync made: what it put on disk is kept.
void Synced(State& s, int fd, const std::string& path) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return;
  const Id id = IdOf(s, Ino(s, st));
  if (S_ISDIR(st.st_mode)) {
    // A move waiting on this folder is settled for both sides at once. If a file went from A to B
    // and A is synced, B's kept names gain the file although B itself was not synced; otherwise a
    // power cut would lose it from both.
    for (auto m = s.moves.begin(); m != s.moves.end();) {
      if (m->fromDir != id && m->toDir != id) {
        ++m;
        continue;
      }
      struct stat now {};
      // If the rename failed, or the new name has since gone or been taken by something else, the
      // move is dropped without a trace.
      if (::lstat(m->to.c_str(), &now) == 0 && Ino(s, now) == m->ino) {
        s.folders[m->fromDir].erase(m->fromName);
        s.folders[m->toDir][m->toName] = Entry{m->id, m->type, {}};
      }
      m = s.moves.erase(m);
    }
  }
  // Takes the names only. A new file's data gets to the disk with a sync of the file itself, so
  // one synced only through its folder comes back empty.
  if (S_ISDIR(st.st_mode)) s.folders[id] = ListFolder(s, path);
  if (S_ISREG(st.st_mode)) ReadWhole(path, s.files[id]);
}

// Builds the kept picture, not the present one, below `to`. It aborts when a file or link cannot
// be made, since half a picture would look like the result of the power cut.
void WriteOut(const State& s, Id id, const std::string& to) {
  ::mkdir(to.c_str(), 0755);
  const auto listing = s.folders.find(id);
  if (listing == s.folders.end()) return;
  for (const auto& [name, e] : listing->second) {
    const std::string path = to + "/" + name;
    if (e.type == 'd') {
      WriteOut(s, e.id, path);
    } else if (e.type == 'l') {
      if (::symlink(e.link.c_str(), path.c_str()) != 0) ::abort();
    } else {
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (fd < 0) ::abort();
      // No data kept means the file was never synced: its name comes back with nothing in it.
      const auto data = s.files.find(e.id);
      if (data != s.files.end())
        for (size_t done = 0; done < data->second.size();) {
          const ssize_t n = ::write(fd, data->second.data() + done, data->second.size() - done);
          if (n <= 0) ::abort();
          done += static_cast<size_t>(n);
        }
      ::close(fd);
    }
  }
}

// One mutating call about to be made: counts it, and says whether it must
// fail (errno set then). `path` is made only when the call counts.
template <class PathOf>
bool Fails(Kind kind, PathOf pathOf, int syncedFd = -1) {
  // The order here matters: count and record, run the test's functions, then fail, lie or take in
  // a sync. A call that fails is therefore counted, but a failed sync puts nothing on the power
  // cut's disk.
  State& s = S();
  // The inLayer test also keeps this thread from waiting for a mutex it already holds.
  if (!s.armed.load(std::memory_order_acquire) || inLayer) return false;
  Guard guard;
  const std::string path = pathOf();
  std::unique_lock<std::mutex> lock(s.mutex);
  // Asked again under the mutex, because Stop may have come in between.
  if (!s.armed.load() || !Inside(path, s.under)) return false;
  const long step = ++s.count;
  if (s.record) s.calls.push_back({kind, path});
  const Call before = s.last;
  s.last = {kind, path};
  // Called with the mutex held, so the test's function must not call Count, FailAt or the others
  // that lock it. Being asked on each counted step, it may keep a count of its own.
  const bool failedWhen = s.failWhen && s.failWhen(s.last);
  const bool faulted =
      failedWhen || step == s.failAt || step == s.stopAt || (s.onward && s.failAt && step > s.failAt);
  // Only the first is kept; with `onward` the later failures leave it alone.
  if (faulted && !s.faulted) {
    s.faulted = step;
    s.faultedCall = std::string(KindName(kind)) + " " + path;
  }
  if (s.each) {
    // Copied and called without the mutex, so that the function may use this layer's interface,
    // even replace itself. The Guard still holds, so its own file calls on this thread are not
    // steps.
    std::function<void(long)> each = s.each;
    lock.unlock();
    each(step);
    lock.lock();
  }
  if (step == s.stopAt && s.stop) {
    std::function<void()> stop = s.stop;
    lock.unlock();
    stop();
    lock.lock();
  }
  // With failAt 3, step 3 fails; with `onward` steps 4, 5 and so on fail too. The fields are read
  // after the functions above have run, so a change made there already applies to this step.
  if (step == s.failAt || (s.onward && s.failAt && step > s.failAt)) {
    errno = s.error;
    return true;
  }
  // Comes second: when both faults meet on one step, FailAt's error is the one reported.
  if (failedWhen) {
    errno = s.failWhenError;
    return true;
  }
  // Limited to the kinds whose wrappers ask Lies(). For another kind the flag would stay set and
  // be taken up by a later, unrelated call.
  if (s.lieWhen && (kind == Kind::Rename || kind == Kind::Unlink || kind == Kind::Rmdir) && s.lieWhen(s.last)) {
    lying = true;
    return false;
  }
  // The sync is made (after this answer; it changes nothing the layer reads).
  if (kind == Kind::Sync && s.powerCut && syncedFd >= 0) {
    const long n = ++s.syncs;
    // A skipped sync is still really made and reports success; only the power cut's disk does not
    // hear of it, like a drive that loses what it confirmed.
    if (!s.skipSync || !s.skipSync(n, s.last, before)) {
      Synced(s, syncedFd, path);
      ++s.kept;
    }
  }
  return false;
}

// A rename about to be made between two folders, kept for the power cut.
void Moving(int fromfd, const char* from, int tofd, const char* to) {
  // Must run before the rename, while the old name can still be looked up. Should the rename then
  // fail, Synced finds the new name not matching and drops the entry.
  State& s = S();
  if (!s.armed.load(std::memory_order_acquire) || inLayer || !s.powerCut || !s.journalled) return;
  Guard guard;
  const std::string a = Absolute(fromfd, from), b = Absolute(tofd, to);
  const size_t sa = a.rfind('/'), sb = b.rfind('/');
  // A rename within one folder needs no entry, as the sync of that folder takes its whole listing.
  if (sa == std::string::npos || sb == std::string::npos || a.substr(0, sa) == b.substr(0, sb)) return;
  struct stat fa {}, da {}, db {};
  // The moved thing is looked at without following a link, the two folders with following, so that
  // their inodes are the ones a sync will see.
  if (::lstat(a.c_str(), &fa) != 0 || ::stat(a.substr(0, sa).c_str(), &da) != 0 || ::stat(b.substr(0, sb).c_str(), &db) != 0)
    return;
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!Inside(a, s.under) || !Inside(b, s.under)) return;
  s.moves.push_back({IdOf(s, Ino(s, da)), IdOf(s, Ino(s, db)), IdOf(s, Ino(s, fa)), Ino(s, fa), a.substr(sa + 1),
                     b.substr(sb + 1), b, S_ISDIR(fa.st_mode) ? 'd' : S_ISLNK(fa.st_mode) ? 'l' : 'f'});
}

// A path about to go (removed, or replaced by a rename): the inode it names
// goes with it when it is a folder or the file's last name. Its identity is
// dropped once the call has been made (Gone), so that a new file given the
// same number is a new file; the names synced before keep the old one.
struct Going {
  bool goes = false;
  ino_t ino = 0;
};
// Only looks, before the call; the state changes in Gone. `unless` is the source of a rename,
// taken from the same dirfd as `path`.
Going WillGo(int dirfd, const char* path, const char* unless = nullptr) {
  State& s = S();
  Going g;
  if (!s.armed.load(std::memory_order_acquire) || inLayer || !s.powerCut) return g;
  Guard guard;
  const std::string p = Absolute(dirfd, path);
  struct stat st {};
  // A file with more names lives on under the others and keeps its identity.
  if (::lstat(p.c_str(), &st) != 0 || (!S_ISDIR(st.st_mode) && st.st_nlink > 1)) return g;
  if (unless) {
    struct stat other {};
    // Source and target are the same inode, so the rename removes nothing.
    if (::lstat(Absolute(dirfd, unless).c_str(), &other) == 0 && other.st_ino == st.st_ino) return g;
  }
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!Inside(p, s.under)) return g;
  g.goes = true;
  g.ino = Ino(s, st);
  return g;
}
// Passes the real call's result through. After a failed call the inode is still there, so its
// identity stays. errno is put back in case the erasing changed it.
int Gone(const Going& g, int result) {
  if (result == 0 && g.goes) {
    const int code = errno;
    std::lock_guard<std::mutex> lock(S().mutex);
    S().ids.erase(g.ino);
    errno = code;
  }
  return result;
}

// Whether the call just let through is to report done unmade.
bool Lies() {
  // Read and cleared in one go, so that one lie covers one call.
  const bool was = lying;
  lying = false;
  return was;
}

// The path is passed as a function because making it costs system calls, which an unarmed layer
// should not spend.
bool FailsOnPath(Kind kind, int dirfd, const char* path) {
  return Fails(kind, [&] { return Absolute(dirfd, path); });
}
bool FailsOnFd(Kind kind, int fd) {
  return Fails(kind, [&] { return FdPath(fd); });
}
// Hands on the descriptor as well, so that Synced can tell a file from a folder.
bool FailsSync(int fd) {
  return Fails(Kind::Sync, [&] { return FdPath(fd); }, fd);
}
// A write counts only into a regular file.
bool FailsWrite(int fd) {
  if (!S().armed.load(std::memory_order_acquire) || inLayer) return false;
  bool regular;
  {
    // The Guard must end with this block: if it were still in force, Fails below would take the
    // write for the layer's own and let it through.
    Guard guard;
    regular = IsRegular(fd);
  }
  return regular && FailsOnFd(Kind::Write, fd);
}

// O_CREAT and O_TRUNC change the disk even on a file opened for reading only, so they count too.
bool Writing(int flags) { return (flags & (O_CREAT | O_WRONLY | O_RDWR | O_TRUNC)) != 0; }
// "r" and "rb" do not count, "r+" does; a null mode gives false.
bool Writing(const char* mode) {
  for (const char* m = mode; m && *m; ++m)
    if (*m == 'w' || *m == 'a' || *m == '+') return true;
  return false;
}

template <class F>
F Real(const char* name) {
  // RTLD_NEXT skips the wrapper of the same name and finds the next definition in the search
  // order. Aborting beats calling a null pointer later.
  void* f = ::dlsym(RTLD_NEXT, name);
  if (!f) ::abort();
  return reinterpret_cast<F>(f);
}

}  // namespace

// Has no default, so that a compiler can warn of a new kind left out here.
const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Open: return "open";
    case Kind::Write: return "write";
    case Kind::Truncate: return "truncate";
    case Kind::Sync: return "sync";
    case Kind::Rename: return "rename";
    case Kind::Unlink: return "unlink";
    case Kind::Mkdir: return "mkdir";
    case Kind::Rmdir: return "rmdir";
    case Kind::Link: return "link";
    case Kind::Copy: return "copy";
    case Kind::Attributes: return "attributes";
  }
  return "?";
}

// Begins a run at step 0. The functions given to SkipSyncs, Journalled and SeeInodesAs are
// settings of their own and stay from run to run; a test that changes them sets them back itself.
void Start(const std::string& under, bool record, bool powerCut) {
  State& s = S();
  Guard guard;
  std::lock_guard<std::mutex> lock(s.mutex);
  s.count = 0;
  s.under = under;
  while (s.under.size() > 1 && s.under.back() == '/') s.under.pop_back();
  s.powerCut = powerCut;
  s.folders.clear();
  s.files.clear();
  s.moves.clear();
  s.ids.clear();
  s.syncs = s.kept = 0;
  s.listed.clear();
  s.last = {Kind::Open, {}};
  struct stat st {};
  // The power cut needs an existing folder to start from. Without one it is turned off, and
  // PowerCut then writes nothing.
  if (powerCut && ::lstat(s.under.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    s.rootId = IdOf(s, Ino(s, st));
    // What is there before the run counts as already synced, data and names alike.
    TakeAsSynced(s, s.under, s.rootId);
  } else {
    s.powerCut = false;
  }
  s.record = record;
  s.calls.clear();
  s.failAt = s.stopAt = s.faulted = 0;
  s.onward = false;
  s.stop = nullptr;
  s.each = nullptr;
  s.failWhen = nullptr;
  s.lieWhen = nullptr;
  s.unlistable = nullptr;
  s.faultedCall.clear();
  // Comes last, so that a thread that sees the layer armed also sees everything set above.
  s.armed.store(true, std::memory_order_release);
}

// Ends the counting and returns the steps made. The recorded calls, the first fault and the power
// cut's disk stay readable until the next Start.
long Stop() {
  State& s = S();
  Guard guard;
  std::lock_guard<std::mutex> lock(s.mutex);
  s.armed.store(false, std::memory_order_release);
  s.failAt = s.stopAt = 0;
  s.onward = false;
  s.stop = nullptr;
  s.each = nullptr;
  return s.count;
}

// Changes nothing in the state, so it can be called from a stop function at a step as well as
// after Stop, and more than once with different folders.
void PowerCut(const std::string& to) {
  Guard guard;
  std::lock_guard<std::mutex> lock(S().mutex);
  if (S().powerCut) WriteOut(S(), S().rootId, to);
}

long SyncsKept() {
  Guard guard;
  std::lock_guard<std::mutex> lock(S().mutex);
  return S().kept;
}

// The function gets the sync's number from 1, the sync itself and the counted call before it; true
// leaves it out. It runs with the mutex held.
void SkipSyncs(std::function<bool(long, const Call&, const Call&)> skip) {
  Guard guard;
  std::lock_guard<std::mutex> lock(S().mutex);
  S().skipSync = std::move(skip);
}

// Set it before the renames it should cover. With false, syncing only the folder a file left takes
// the name away there without giving it to the other.
void Journalled(bool journalled) {
  Guard guard;
  std::lock_guard<std::mutex> lock(S().mutex);
  S().journalled = journalled;
}

namespace testing {
// To be set before Start, which already gives identities to the inodes it finds. An empty function
// goes back to the real numbers.
void SeeInodesAs(std::function<ino_t(ino_t)> seenAs) {
  Guard guard;
  std::lock_guard<std::mutex> lock(S().mutex);
  S().seenAs = std::move(seenAs);
}
}  // namespace testing

long Count() {
  Guard guard;
  std::lock_guard<std::mutex> lock(S().mutex);
  return S().count;
}

// Empty unless Start was asked to record. A copy, so that later steps do not change it under the
// caller.
std::vector<Call> Recorded() {
  Guard guard;
  std::lock_guard<std::mutex> lock(S().mutex);
  return S().calls;
}

// `n` counts from 1 since Start; 0 turns the fault off.
void FailAt(long n, int error, bool onward) {
  Guard guard;
  std::lock_guard<std::mutex> lock(S().mutex);
  S().failAt = n;
  S().error = error;
  S().onward = onward;
}

// An empty function turns this fault off. It works beside FailAt, not instead of it.
void FailWhen(std::function<bool(const Call&)> when, int error) {
  Guard guard;
  std::lock_guard<std::mutex> lock(S().mutex);
  S().failWhen = std::move(when);
  S().failWhenError = error;
}

// The matching rename or removal returns 0 and leaves the disk as it was, yet counts as a step.
void LieWhen(std::function<bool(const Call&)> when) {
  Guard guard;
  std::lock_guard<std::mutex> lock(S().mutex);
  S().lieWhen = std::move(when);
}

void UnlistableWhen(std::function<bool(const std::string&)> when, int error) {
  Guard guard;
  std::lock_guard<std::mutex> lock(S().mutex);
  S().unlistable = std::move(when);
  S().unlistableError = error;
}

// The function runs just before the real call of step `n`, so it sees the disk as the steps before
// left it. The call is made afterwards unless a fault is set for it too.
void StopAt(long n, std::function<void()> stop) {
  Guard guard;
  std::lock_guard<std::mutex> lock(S().mutex);
  S().stopAt = n;
  S().stop = std::move(stop);
}

void OnEachStep(std::function<void(long)> each) {
  Guard guard;
  std::lock_guard<std::mutex> lock(S().mutex);
  S().each = std::move(each);
}

long FaultedStep() {
  Guard guard;
  std::lock_guard<std::mutex> lock(S().mutex);
  return S().faulted;
}

std::string FaultedCall() {
  Guard guard;
  std::lock_guard<std::mutex> lock(S().mutex);
  return S().faultedCall;
}

namespace {
// A folder opened to be listed: counted, and false (errno set) when it is
// to be unlistable.
bool Listed(const std::string& folder) {
  State& s = S();
  if (!s.armed.load(std::memory_order_acquire) || inLayer) return true;
  Guard guard;
  // Slashes at the end are cut so that "dir/" and "dir" share one count.
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.armed.load() || !Inside(path, s.under)) return true;
  // Counted before the refusal, so a listing that is refused shows up in Listings as well.
  ++s.listed[path];
  if (s.unlistable && s.unlistable(path)) {
    errno = s.unlistableError;
    return false;
  }
  return true;
}
}  // namespace

// An empty name adds up all folders. Another must be spelled as it was opened, made absolute and
// without a slash at the end.
long Listings(const std::string& folder) {
  Guard guard;
  std::lock_guard<std::mutex> lock(S().mutex);
  long n = 0;
  for (const auto& [path, times] : S().listed)
    if (folder.empty() || path == folder) n += times;
  return n;
}

// Tells whether the wrappers really are in front of the C library in this program. The trial run
// counts one step only if fsync came through here. It would wipe a run in progress, hence the
// early answer when armed.
bool Active() {
  State& s = S();
  if (s.armed.load()) return true;
  Start();
  // A call on no file at all: counted when the layer stands in for it.
  ::fsync(-1);
  const bool seen = Stop() == 1;
  return seen;
}

}  // namespace fsfault

// ---------------------------------------------------------------- the C library's calls

using fsfault::Kind;
using fsfault::FailsOnFd;
using fsfault::FailsOnPath;
using fsfault::FailsWrite;
using fsfault::Real;
using fsfault::Writing;

// A static in each wrapper, so the lookup is made once, on its first call. decltype gives the
// pointer the type of the declared function.
#define FSFAULT_REAL(name) static const auto real = Real<decltype(&::name)>(#name)

extern "C" {

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  // The caller passes a mode only with these flags; reading one otherwise would read an argument
  // that is not there.
  if (flags & (O_CREAT | __O_TMPFILE)) {
    va_list ap;
    va_start(ap, flags);
    mode = va_arg(ap, mode_t);
    va_end(ap);
  }
  FSFAULT_REAL(open);
  // Opening for reading is no step, as it changes nothing on disk.
  if (Writing(flags) && FailsOnPath(Kind::Open, AT_FDCWD, path)) return -1;
  return real(path, flags, mode);
}

// The 64-bit names are symbols of their own, which a program built for large files calls instead,
// so each needs its own wrapper.
int open64(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | __O_TMPFILE)) {
    va_list ap;
    va_start(ap, flags);
    mode = va_arg(ap, mode_t);
    va_end(ap);
  }
  FSFAULT_REAL(open64);
  if (Writing(flags) && FailsOnPath(Kind::Open, AT_FDCWD, path)) return -1;
  return real(path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | __O_TMPFILE)) {
    va_list ap;
    va_start(ap, flags);
    mode = va_arg(ap, mode_t);
    va_end(ap);
  }
  FSFAULT_REAL(openat);
  if (Writing(flags) && FailsOnPath(Kind::Open, dirfd, path)) return -1;
  return real(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | __O_TMPFILE)) {
    va_list ap;
    va_start(ap, flags);
    mode = va_arg(ap, mode_t);
    va_end(ap);
  }
  FSFAULT_REAL(openat64);
  if (Writing(flags) && FailsOnPath(Kind::Open, dirfd, path)) return -1;
  return real(dirfd, path, flags, mode);
}

int creat(const char* path, mode_t mode) {
  FSFAULT_REAL(creat);
  if (FailsOnPath(Kind::Open, AT_FDCWD, path)) return -1;
  return real(path, mode);
}

int creat64(const char* path, mode_t mode) {
  FSFAULT_REAL(creat64);
  if (FailsOnPath(Kind::Open, AT_FDCWD, path)) return -1;
  return real(path, mode);
}

// Needs its own wrapper, because the C library opens the file inside itself without coming back
// through open above.
FILE* fopen(const char* path, const char* mode) {
  FSFAULT_REAL(fopen);
  if (Writing(mode) && FailsOnPath(Kind::Open, AT_FDCWD, path)) return nullptr;
  return real(path, mode);
}

FILE* fopen64(const char* path, const char* mode) {
  FSFAULT_REAL(fopen64);
  if (Writing(mode) && FailsOnPath(Kind::Open, AT_FDCWD, path)) return nullptr;
  return real(path, mode);
}

FILE* freopen(const char* path, const char* mode, FILE* stream) {
  FSFAULT_REAL(freopen);
  // A null path only changes the mode of the stream and names no file to count.
  if (path && Writing(mode) && FailsOnPath(Kind::Open, AT_FDCWD, path)) return nullptr;
  return real(path, mode, stream);
}

int mkstemp(char* tmpl) {
  FSFAULT_REAL(mkstemp);
  // Asked before the name is chosen, so the recorded path still ends in the template's XXXXXX.
  if (FailsOnPath(Kind::Open, AT_FDCWD, tmpl)) return -1;
  return real(tmpl);
}

int mkstemp64(char* tmpl) {
  FSFAULT_REAL(mkstemp64);
  if (FailsOnPath(Kind::Open, AT_FDCWD, tmpl)) return -1;
  return real(tmpl);
}

int mkostemp(char* tmpl, int flags) {
  FSFAULT_REAL(mkostemp);
  if (FailsOnPath(Kind::Open, AT_FDCWD, tmpl)) return -1;
  return real(tmpl, flags);
}

int mkostemp64(char* tmpl, int flags) {
  FSFAULT_REAL(mkostemp64);
  if (FailsOnPath(Kind::Open, AT_FDCWD, tmpl)) return -1;
  return real(tmpl, flags);
}

int mkstemps(char* tmpl, int suffix) {
  FSFAULT_REAL(mkstemps);
  if (FailsOnPath(Kind::Open, AT_FDCWD, tmpl)) return -1;
  return real(tmpl, suffix);
}

int mkostemps(char* tmpl, int suffix, int flags) {
  FSFAULT_REAL(mkostemps);
  if (FailsOnPath(Kind::Open, AT_FDCWD, tmpl)) return -1;
  return real(tmpl, suffix, flags);
}

ssize_t write(int fd, const void* buf, size_t n) {
  FSFAULT_REAL(write);
  // Pipes, sockets and terminals go through uncounted, so output to them does not shift the step
  // numbers.
  if (FailsWrite(fd)) return -1;
  return real(fd, buf, n);
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t offset) {
  FSFAULT_REAL(pwrite);
  if (FailsWrite(fd)) return -1;
  return real(fd, buf, n, offset);
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t offset) {
  FSFAULT_REAL(pwrite64);
  if (FailsWrite(fd)) return -1;
  return real(fd, buf, n, offset);
}

ssize_t writev(int fd, const struct iovec* iov, int count) {
  FSFAULT_REAL(writev);
  if (FailsWrite(fd)) return -1;
  return real(fd, iov, count);
}

ssize_t pwritev(int fd, const struct iovec* iov, int count, off_t offset) {
  FSFAULT_REAL(pwritev);
  if (FailsWrite(fd)) return -1;
  return real(fd, iov, count, offset);
}

ssize_t pwritev64(int fd, const struct iovec* iov, int count, off64_t offset) {
  FSFAULT_REAL(pwritev64);
  if (FailsWrite(fd)) return -1;
  return real(fd, iov, count, offset);
}

int ftruncate(int fd, off_t length) __THROW {
  FSFAULT_REAL(ftruncate);
  if (FailsOnFd(Kind::Truncate, fd)) return -1;
  return real(fd, length);
}

int ftruncate64(int fd, off64_t length) __THROW {
  FSFAULT_REAL(ftruncate64);
  if (FailsOnFd(Kind::Truncate, fd)) return -1;
  return real(fd, length);
}

int truncate(const char* path, off_t length) __THROW {
  FSFAULT_REAL(truncate);
  if (FailsOnPath(Kind::Truncate, AT_FDCWD, path)) return -1;
  return real(path, length);
}

int truncate64(const char* path, off64_t length) __THROW {
  FSFAULT_REAL(truncate64);
  if (FailsOnPath(Kind::Truncate, AT_FDCWD, path)) return -1;
  return real(path, length);
}

// Counted as a truncate, since it too changes a file's size or the room it holds.
int fallocate(int fd, int mode, off_t offset, off_t length) {
  FSFAULT_REAL(fallocate);
  if (FailsOnFd(Kind::Truncate, fd)) return -1;
  return real(fd, mode, offset, length);
}

int posix_fallocate(int fd, off_t offset, off_t length) {
  FSFAULT_REAL(posix_fallocate);
  // This one gives its error as the result, not in errno.
  if (FailsOnFd(Kind::Truncate, fd)) return errno;
  return real(fd, offset, length);
}

int fsync(int fd) {
  FSFAULT_REAL(fsync);
  if (fsfault::FailsSync(fd)) return -1;
  return real(fd);
}

// Treated as a full fsync: the power cut's disk takes in the same things.
int fdatasync(int fd) {
  FSFAULT_REAL(fdatasync);
  if (fsfault::FailsSync(fd)) return -1;
  return real(fd);
}

// Counted by the old name, so that one must be in the watched folder. Moving and WillGo look at
// the disk before the real call, Gone acts on its result; in another order they would see the
// names already changed.
int rename(const char* from, const char* to) __THROW {
  FSFAULT_REAL(rename);
  if (FailsOnPath(Kind::Rename, AT_FDCWD, from)) return -1;
  if (fsfault::Lies()) return 0;
  fsfault::Moving(AT_FDCWD, from, AT_FDCWD, to);
  const auto over = fsfault::WillGo(AT_FDCWD, to, from);
  return fsfault::Gone(over, real(from, to));
}

int renameat(int fromfd, const char* from, int tofd, const char* to) __THROW {
  FSFAULT_REAL(renameat);
  if (FailsOnPath(Kind::Rename, fromfd, from)) return -1;
  if (fsfault::Lies()) return 0;
  fsfault::Moving(fromfd, from, tofd, to);
  // WillGo resolves both names from one descriptor, so the source is passed only when the two are
  // the same.
  const auto over = fromfd == tofd ? fsfault::WillGo(tofd, to, from) : fsfault::WillGo(tofd, to);
  return fsfault::Gone(over, real(fromfd, from, tofd, to));
}

int renameat2(int fromfd, const char* from, int tofd, const char* to, unsigned int flags) __THROW {
  FSFAULT_REAL(renameat2);
  if (FailsOnPath(Kind::Rename, fromfd, from)) return -1;
  if (fsfault::Lies()) return 0;
  // An exchange removes neither side, so no identity may be dropped.
  if (flags & RENAME_EXCHANGE) return real(fromfd, from, tofd, to, flags);
  fsfault::Moving(fromfd, from, tofd, to);
  const auto over = fromfd == tofd ? fsfault::WillGo(tofd, to, from) : fsfault::WillGo(tofd, to);
  return fsfault::Gone(over, real(fromfd, from, tofd, to, flags));
}

int unlink(const char* path) __THROW {
  FSFAULT_REAL(unlink);
  if (FailsOnPath(Kind::Unlink, AT_FDCWD, path)) return -1;
  if (fsfault::Lies()) return 0;
  const auto going = fsfault::WillGo(AT_FDCWD, path);
  return fsfault::Gone(going, real(path));
}

int unlinkat(int dirfd, const char* path, int flags) __THROW {
  FSFAULT_REAL(unlinkat);
  // One call serves both removals; the flag decides which kind the tests see.
  if (FailsOnPath(flags & AT_REMOVEDIR ? Kind::Rmdir : Kind::Unlink, dirfd, path)) return -1;
  if (fsfault::Lies()) return 0;
  const auto going = fsfault::WillGo(dirfd, path);
  return fsfault::Gone(going, real(dirfd, path, flags));
}

int remove(const char* path) __THROW {
  FSFAULT_REAL(remove);
  struct stat st {};
  // remove takes files and folders, so the kind is looked up first, without following a link.
  const bool folder = ::lstat(path, &st) == 0 && S_ISDIR(st.st_mode);
  if (FailsOnPath(folder ? Kind::Rmdir : Kind::Unlink, AT_FDCWD, path)) return -1;
  if (fsfault::Lies()) return 0;
  const auto going = fsfault::WillGo(AT_FDCWD, path);
  return fsfault::Gone(going, real(path));
}

int rmdir(const char* path) __THROW {
  FSFAULT_REAL(rmdir);
  if (FailsOnPath(Kind::Rmdir, AT_FDCWD, path)) return -1;
  if (fsfault::Lies()) return 0;
  const auto going = fsfault::WillGo(AT_FDCWD, path);
  return fsfault::Gone(going, real(path));
}

int mkdir(const char* path, mode_t mode) __THROW {
  FSFAULT_REAL(mkdir);
  if (FailsOnPath(Kind::Mkdir, AT_FDCWD, path)) return -1;
  return real(path, mode);
}

int mkdirat(int dirfd, const char* path, mode_t mode) __THROW {
  FSFAULT_REAL(mkdirat);
  if (FailsOnPath(Kind::Mkdir, dirfd, path)) return -1;
  return real(dirfd, path, mode);
}

int link(const char* from, const char* to) __THROW {
  FSFAULT_REAL(link);
  // Counted by the new name, the one that changes a folder; the existing file may lie elsewhere.
  if (FailsOnPath(Kind::Link, AT_FDCWD, to)) return -1;
  return real(from, to);
}

int linkat(int fromfd, const char* from, int tofd, const char* to, int flags) __THROW {
  FSFAULT_REAL(linkat);
  if (FailsOnPath(Kind::Link, tofd, to)) return -1;
  return real(fromfd, from, tofd, to, flags);
}

int symlink(const char* target, const char* path) __THROW {
  FSFAULT_REAL(symlink);
  // The target is only text stored in the link and plays no part in the count.
  if (FailsOnPath(Kind::Link, AT_FDCWD, path)) return -1;
  return real(target, path);
}

int symlinkat(const char* target, int dirfd, const char* path) __THROW {
  FSFAULT_REAL(symlinkat);
  if (FailsOnPath(Kind::Link, dirfd, path)) return -1;
  return real(target, dirfd, path);
}

ssize_t copy_file_range(int infd, off64_t* inoff, int outfd, off64_t* outoff, size_t n, unsigned int flags) {
  FSFAULT_REAL(copy_file_range);
  if (FailsOnFd(Kind::Copy, outfd)) return -1;
  return real(infd, inoff, outfd, outoff, n, flags);
}

ssize_t sendfile(int outfd, int infd, off_t* offset, size_t n) __THROW {
  FSFAULT_REAL(sendfile);
  // Goes by the rule for writes, because the output may also be a socket.
  if (FailsWrite(outfd)) return -1;
  return real(outfd, infd, offset, n);
}

ssize_t sendfile64(int outfd, int infd, off64_t* offset, size_t n) __THROW {
  FSFAULT_REAL(sendfile64);
  if (FailsWrite(outfd)) return -1;
  return real(outfd, infd, offset, n);
}

int chmod(const char* path, mode_t mode) __THROW {
  FSFAULT_REAL(chmod);
  if (FailsOnPath(Kind::Attributes, AT_FDCWD, path)) return -1;
  return real(path, mode);
}

int fchmod(int fd, mode_t mode) __THROW {
  FSFAULT_REAL(fchmod);
  if (FailsOnFd(Kind::Attributes, fd)) return -1;
  return real(fd, mode);
}

int fchmodat(int dirfd, const char* path, mode_t mode, int flags) __THROW {
  FSFAULT_REAL(fchmodat);
  if (FailsOnPath(Kind::Attributes, dirfd, path)) return -1;
  return real(dirfd, path, mode, flags);
}

int futimens(int fd, const struct timespec times[2]) __THROW {
  FSFAULT_REAL(futimens);
  if (FailsOnFd(Kind::Attributes, fd)) return -1;
  return real(fd, times);
}

int utimensat(int dirfd, const char* path, const struct timespec times[2], int flags) __THROW {
  FSFAULT_REAL(utimensat);
  if (FailsOnPath(Kind::Attributes, dirfd, path)) return -1;
  return real(dirfd, path, times, flags);
}

DIR* opendir(const char* name) {
  FSFAULT_REAL(opendir);
  if (!fsfault::Listed(fsfault::Absolute(AT_FDCWD, name))) return nullptr;
  return real(name);
}

DIR* fdopendir(int fd) {
  FSFAULT_REAL(fdopendir);
  // The armed test comes first to save reading the path on each unarmed call. After a refusal the
  // descriptor still belongs to the caller, as when the real call fails.
  if (fsfault::S().armed.load(std::memory_order_acquire) && !fsfault::Listed(fsfault::FdPath(fd))) return nullptr;
  return real(fd);
}

}  // extern "C"
