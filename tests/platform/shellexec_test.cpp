// The shell's Open verb, with the desktop's handler replaced.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/desktop/shellexec.h"
#include "tests/support/testsupport.h"

namespace {

// Replaces the desktop's handler for as long as the object lives, recording each target and giving
// back answer. The hook holds a pointer to this object, so the destructor has to remove it.
struct OpenerProbe {
  OpenerProbe() {
    shell::testing::SetOpener([this](const String& t) {
      seen.push_back(t);
      // Read at each call, so a test can change the reply halfway.
      return answer;
    });
  }
  ~OpenerProbe() { shell::testing::SetOpener(nullptr); }
  std::vector<String> seen;
  bool answer = true;
};

TEST(ShellOpen, AddressesAndExistingFilesReachTheHandler) {
  OpenerProbe probe;
  EXPECT_TRUE(ShellOpen("http://www.example.com/a?b=1"));
  EXPECT_TRUE(ShellOpen("mailto:info@example.com"));
  EXPECT_TRUE(ShellOpen("www.example.com"));
  testsupport::TempDir dir;
  testsupport::WriteFile(dir.path() / "page.htm", "<html></html>");
  EXPECT_TRUE(ShellOpen((dir.path() / "page.htm").string()));
  ASSERT_EQ(probe.seen.size(), 4u);
  EXPECT_EQ(probe.seen[0], "http://www.example.com/a?b=1");
  EXPECT_EQ(probe.seen[1], "mailto:info@example.com");
  EXPECT_EQ(probe.seen[2], "http://www.example.com");
  // A path to an existing file is handed over as a file address, not as a plain path.
  EXPECT_EQ(probe.seen[3], "file://" + (dir.path() / "page.htm").string());

  // The handler's refusal becomes ShellOpen's own result.
  probe.answer = false;  // no handler for it
  EXPECT_FALSE(ShellOpen("http://www.example.com"));
}

TEST(ShellOpen, MissingFilesAndBlankTargetsAreRefusedWithoutAsking) {
  OpenerProbe probe;
  EXPECT_FALSE(ShellOpen(""));
  EXPECT_FALSE(ShellOpen("   "));
  EXPECT_FALSE(ShellOpen("/no/such/folder/page.htm"));
  // A Windows path with a drive letter is treated as a missing file, not as an address with the
  // scheme "C".
  EXPECT_FALSE(ShellOpen("C:\\Vorlan\\readme.txt"));
  // The refusals must come before the handler is called, not from its answer.
  EXPECT_TRUE(probe.seen.empty());
}

// The chooser takes what the handler would: addresses and existing files.
TEST(ShellOpenWith, TheChooserIsAskedForWhatCanBeOpened) {
  std::vector<String> asked;
  shell::testing::SetChooser([&](const String& t) {
    asked.push_back(t);
    return true;
  });
  testsupport::TempDir dir;
  testsupport::WriteFile(dir.path() / "sida.htm", "<html></html>");
  EXPECT_TRUE(ShellOpenWith("http://www.example.com/sida.htm"));
  EXPECT_TRUE(ShellOpenWith((dir.path() / "sida.htm").string()));
  // A missing file and a blank target are refused before the chooser is asked, so only two
  // requests are recorded.
  EXPECT_FALSE(ShellOpenWith((dir.path() / "saknas.htm").string()));
  EXPECT_FALSE(ShellOpenWith("  "));
  // The hook captures a local vector, so it is removed before that vector goes out of scope.
  shell::testing::SetChooser(nullptr);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], "http://www.example.com/sida.htm");
  EXPECT_EQ(asked[1], "file://" + (dir.path() / "sida.htm").string());
}

// With no desktop session to ask there is no chooser, and nothing waits.
TEST(ShellOpenWith, NoDesktopSessionMeansNoChooser) {
  // With a session bus the call could open a real chooser, so the test runs only without one.
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "a desktop session is running";
  const char* old = std::getenv("DISPLAY");
  // Copied because the pointer from getenv may no longer be valid once the variable is removed.
  const std::string display = old ? old : "";
  unsetenv("DISPLAY");  // no session bus launched for an X display either
  EXPECT_FALSE(ShellOpenWith("http://www.example.com/sida.htm"));
  // Put back only if it was set, so an unset variable does not become an empty one.
  if (old) setenv("DISPLAY", display.c_str(), 1);
}

}  // namespace
