#pragma once
// A file layer under the database engine for faults it cannot be given
// otherwise. It counts the engine's calls that change the disk (opening,
// writing, syncing, cutting or deleting a file) and can kill the process
// (SIGKILL) just before the Nth, so that what is on disk then is what a
// crash at that call leaves (in a child process); or it can fail every
// write with a result code, as a full disk does.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

namespace faultvfs {

struct State {
  sqlite3_vfs* real = nullptr;
  long calls = 0;    // counted since Arm
  long killAt = 0;   // 0: never
  int writeFault = 0;  // result code of every write; 0: none
  bool armed = false;
  long syncs = 0;          // counted since Arm
  long superJournals = 0;  // opened since Arm
};
inline State& S() {
  static State s;
  return s;
}

inline void Step() {
  State& s = S();
  if (!s.armed) return;
  if (++s.calls == s.killAt) ::kill(::getpid(), SIGKILL);
}

struct File {
  sqlite3_file base;
  sqlite3_file* real;
};
inline sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

inline int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
inline int Read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), b, n, o); }
inline int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
  Step();
  if (S().writeFault) return S().writeFault;
  return Real(f)->pMethods->xWrite(Real(f), b, n, o);
}
inline int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  Step();
  return Real(f)->pMethods->xTruncate(Real(f), size);
}
inline int Sync(sqlite3_file* f, int flags) {
  Step();
  if (S().armed) ++S().syncs;
  return Real(f)->pMethods->xSync(Real(f), flags);
}
inline int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
inline int Lock(sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); }
inline int Unlock(sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); }
inline int CheckReserved(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
inline int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
inline int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
inline int Device(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
inline int ShmMap(sqlite3_file* f, int i, int size, int extend, void volatile** p) {
  return Real(f)->pMethods->xShmMap(Real(f), i, size, extend, p);
}
inline int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
inline void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
inline int ShmUnmap(sqlite3_file* f, int del) { return Real(f)->pMethods->xShmUnmap(Real(f), del); }
inline int Fetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return Real(f)->pMethods->xFetch(Real(f), o, n, p); }
inline int Unfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), o, p); }

inline const sqlite3_io_methods* Methods(int version) {
  static sqlite3_io_methods m[4];
  sqlite3_io_methods& x = m[version < 1 ? 1 : version > 3 ? 3 : version];
  x = {version, Close, Read, Write, Truncate, Sync, FileSize, Lock, Unlock, CheckReserved, FileControl, SectorSize,
       Device, ShmMap, ShmLock, ShmBarrier, ShmUnmap, Fetch, Unfetch};
  return &x;
}

inline int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out) {
  Step();
  if (S().armed && (flags & SQLITE_OPEN_SUPER_JOURNAL)) ++S().superJournals;
  auto* x = reinterpret_cast<File*>(f);
  x->real = reinterpret_cast<sqlite3_file*>(x + 1);
  x->real->pMethods = nullptr;
  const int rc = S().real->xOpen(S().real, name, x->real, flags, out);
  x->base.pMethods = x->real->pMethods ? Methods(x->real->pMethods->iVersion) : nullptr;
  return rc;
}
inline int Delete(sqlite3_vfs*, const char* name, int syncDir) {
  Step();
  return S().real->xDelete(S().real, name, syncDir);
}
inline int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
  return S().real->xAccess(S().real, name, flags, out);
}
inline int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return S().real->xFullPathname(S().real, name, n, out);
}
inline void* DlOpen(sqlite3_vfs*, const char* name) { return S().real->xDlOpen(S().real, name); }
inline void DlError(sqlite3_vfs*, int n, char* out) { S().real->xDlError(S().real, n, out); }
inline void (*DlSym(sqlite3_vfs*, void* h, const char* name))(void) { return S().real->xDlSym(S().real, h, name); }
inline void DlClose(sqlite3_vfs*, void* h) { S().real->xDlClose(S().real, h); }
inline int Randomness(sqlite3_vfs*, int n, char* out) { return S().real->xRandomness(S().real, n, out); }
inline int Sleep(sqlite3_vfs*, int us) { return S().real->xSleep(S().real, us); }
inline int CurrentTime(sqlite3_vfs*, double* t) { return S().real->xCurrentTime(S().real, t); }
inline int LastError(sqlite3_vfs*, int n, char* out) { return S().real->xGetLastError(S().real, n, out); }
inline int CurrentTime64(sqlite3_vfs*, sqlite3_int64* t) { return S().real->xCurrentTimeInt64(S().real, t); }

inline sqlite3_vfs& Vfs() {
  static sqlite3_vfs vfs;
  return vfs;
}

// Makes the layer the engine's default for connections opened from now on
// (those opened before keep theirs); the count starts at Arm.
inline void Install(long killAt = 0) {
  sqlite3_vfs& vfs = Vfs();
  State& s = S();
  if (!s.real) s.real = sqlite3_vfs_find(nullptr);
  s.killAt = killAt;
  s.writeFault = 0;
  vfs = {};
  vfs.iVersion = 2;
  vfs.szOsFile = static_cast<int>(sizeof(File)) + s.real->szOsFile;
  vfs.mxPathname = s.real->mxPathname;
  vfs.zName = "crashcount";
  vfs.xOpen = Open;
  vfs.xDelete = Delete;
  vfs.xAccess = Access;
  vfs.xFullPathname = FullPathname;
  vfs.xDlOpen = DlOpen;
  vfs.xDlError = DlError;
  vfs.xDlSym = DlSym;
  vfs.xDlClose = DlClose;
  vfs.xRandomness = Randomness;
  vfs.xSleep = Sleep;
  vfs.xCurrentTime = CurrentTime;
  vfs.xGetLastError = LastError;
  vfs.xCurrentTimeInt64 = CurrentTime64;
  sqlite3_vfs_register(&vfs, 1);
}
// The engine's own default again for connections opened from now on.
inline void Uninstall() {
  S().armed = false;
  S().writeFault = 0;
  sqlite3_vfs_unregister(&Vfs());
}
inline void FailWrites(int resultCode) { S().writeFault = resultCode; }
inline void Arm() {
  S().calls = 0;
  S().syncs = 0;
  S().superJournals = 0;
  S().armed = true;
}
inline long Calls() { return S().calls; }
inline long Syncs() { return S().syncs; }
inline long SuperJournals() { return S().superJournals; }


// Runs `work` in a child process killed just before the engine's `step`th
// call that changes the disk, counted from when `work` calls its `arm`
// (what comes before, such as opening the tables, is not counted). True
// when the child got through `work` before that call.
inline bool RunKilledAtStep(long step, const std::function<void(const std::function<void()>& arm)>& work) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork";
    return true;
  }
  if (pid == 0) {
    Install(step);
    work([] { Arm(); });
    _exit(0);
  }
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  if (WIFEXITED(status)) {
    EXPECT_EQ(WEXITSTATUS(status), 0);
    return true;
  }
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  return false;
}

}  // namespace faultvfs
