// The single-instance lock and the end of the desktop session.
#include "platform/os/session.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/visual/forms.h"
#include "tests/support/testsupport.h"

namespace {

TEST(Session, OneHolderPerTitleAndADeadHolderLeavesNoLock) {
  testsupport::ScopedUserFolders folders;
  TSingleInstanceLock a, b, other;
  EXPECT_TRUE(a.Claim("Vorlan Control"));
  EXPECT_FALSE(b.Claim("Vorlan Control"));
  EXPECT_TRUE(other.Claim("Another/Title"));
  EXPECT_EQ(TSingleInstanceLock::LockFileName("Vorlan Control"),
            (folders.config() / "Vorlan" / "Vorlan Control.lock").string());
  a.Release();
  EXPECT_TRUE(b.Claim("Vorlan Control"));
  b.Release();

  // Another process that holds it refuses us until it dies without releasing.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    TSingleInstanceLock held;
    const char ok = held.Claim("Vorlan Control") ? 1 : 0;
    [[maybe_unused]] ssize_t n = write(ready[1], &ok, 1);
    pause();
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 1);
  EXPECT_FALSE(a.Claim("Vorlan Control"));
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_TRUE(a.Claim("Vorlan Control"));
}

// A lock on a file of the caller's choosing: its folder is made, one holder
// at a time; where no file can be made there is nothing to refuse by.
TEST(Session, ALockOnAFileOfTheCallersChoosing) {
  testsupport::TempDir dir;
  const String file = (dir.path() / "root" / "deeper" / "one.lock").string();
  TSingleInstanceLock a, b;
  EXPECT_TRUE(a.ClaimFile(file));
  EXPECT_TRUE(a.Held());
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_FALSE(b.ClaimFile(file));
  EXPECT_FALSE(b.Held());
  a.Release();
  EXPECT_TRUE(b.ClaimFile(file));
  b.Release();
  EXPECT_TRUE(a.ClaimFile("/proc/self/no/lock/here"));
  EXPECT_FALSE(a.Held());
}

TEST(Session, TheEndOfTheSessionRunsOnceOnTheMainThread) {
  int runs = 0;
  SetEndSessionHandler([&] {
    ++runs;
    ::raise(SIGINT);  // a second request while the first runs is ignored
  });
  EXPECT_FALSE(EndSessionPending());
  ::raise(SIGTERM);
  EXPECT_EQ(runs, 0);  // not from inside the signal
  // Work that runs no events meanwhile sees the request waiting.
  EXPECT_TRUE(EndSessionPending());
  EXPECT_TRUE(EndSessionPending());  // asking takes nothing away
  testsupport::PumpUntil([&] { return runs > 0; });
  for (int i = 0; i < 5; ++i) Application->ProcessMessages();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(EndSessionPending());
  SetEndSessionHandler(nullptr);
  EXPECT_FALSE(EndSessionPending());
}

TEST(Session, ThePlatformReportsASupportedVersion) {
  OSVERSIONINFOA v;
  ASSERT_TRUE(GetVersionExA(v));
  EXPECT_EQ(v.dwPlatformId, VER_PLATFORM_WIN32_NT);
  EXPECT_EQ(v.dwMajorVersion, 6u);
  UserLanguageHook = [] { return WORD{0x041D}; };
  EXPECT_EQ(GetUserDefaultLangID(), 0x041D);
  UserLanguageHook = nullptr;
}

}  // namespace
