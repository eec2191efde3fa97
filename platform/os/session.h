#pragma once
// The process's place in the desktop: the system version and language the
// start checks read, the single-instance lock, and the end of the desktop
// session (SIGTERM, SIGINT) delivered to the main thread.
#include <functional>
#include <memory>

#include "platform/runtime/system.h"

constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize = 148;
  DWORD dwMajorVersion = 0;
  DWORD dwMinorVersion = 0;
  DWORD dwBuildNumber = 0;
  DWORD dwPlatformId = 0;
};
// This platform reports itself as a supported version (NT 6.1); a test may
// replace the answer.
extern std::function<void(OSVERSIONINFOA&)> GetVersionHook;
bool GetVersionExA(OSVERSIONINFOA& info);

// The user's language as a language id (primary language in the low 10
// bits), from the locale's language; a test may replace it.
extern std::function<WORD()> UserLanguageHook;
WORD GetUserDefaultLangID();

// A lock held until Release or the end of the process (also a crash: the
// system drops it with the process). Claim takes the one named after a title,
// in the user's configuration folder beside the settings; ClaimFile one on a
// file of the caller's choosing, such as a file in a folder that one run of
// the program owns.
class TSingleInstanceLock {
public:
  TSingleInstanceLock() = default;
  ~TSingleInstanceLock() { Release(); }
  TSingleInstanceLock(const TSingleInstanceLock&) = delete;
  TSingleInstanceLock& operator=(const TSingleInstanceLock&) = delete;
  // False when another process holds the lock of this title.
  bool Claim(const String& title);
  // The file is made (with its folder) when missing; one that cannot be made
  // but exists is locked through a read-only opening. True without a lock
  // (Held false, Unlockable the reason) when there is no file to lock or the
  // file system refuses every lock: nothing to refuse by.
  bool ClaimFile(const String& file);
  void Release();
  bool Held() const { return fd_ >= 0; }
  // The errno of why the last successful claim holds no lock (ENOLCK: no
  // lock service; EACCES, EROFS: no lock file could be made); 0 when held.
  int Unlockable() const { return unlockable_; }
  // Whether that was the file system refusing the lock itself (the file is
  // there), rather than no lock file.
  bool LockRefused() const { return lockRefused_; }
  static String LockFileName(const String& title);

private:
  int fd_ = -1;
  int unlockable_ = 0;
  bool lockRefused_ = false;
};

// Asked before a single-instance lock is taken on a file: 0 to lock as
// usual, else the errno with which the file system refuses. A test may stand
// in for a file system without a lock service (ENOLCK).
extern std::function<int(const String& file)> SingleInstanceLockHook;

// Runs `handler` on the main thread when the process is asked to end
// (SIGTERM, SIGINT); a second request while the first runs is ignored.
// Call on the main thread once the application exists; empty uninstalls.
void SetEndSessionHandler(std::function<void()> handler);
// Whether such a request has come that the handler has not been run for
// yet: long work on the main thread that runs no events meanwhile (a large
// table read at start) asks between its steps, and stops.
bool EndSessionPending();

// Whether a display can be opened for windows (false: Qt would abort).
bool DisplayAvailable();
