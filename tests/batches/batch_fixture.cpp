// Tests that end their process in each way a test can, for the batch
// runner's test (CheckBatches.cmake). Each test that runs writes its name and
// its process to the file BATCH_FIXTURE_LOG names.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

void Ran() {
  const char* path = getenv("BATCH_FIXTURE_LOG");
  if (!path) return;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::ofstream(path, std::ios::app) << test->test_suite_name() << '.' << test->name() << ' ' << getpid() << '\n';
}

// This program again, running `test` alone, as the tests that run themselves
// as a helper do; its exit status.
int RunAgain(const std::string& test) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string filter = "--gtest_filter=" + test;
  pid_t pid = fork();
  if (pid == 0) {
    setenv("BATCH_FIXTURE_CHILD", "1", 1);
    execl(self.c_str(), self.c_str(), filter.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

// Ten, so two batches: each runs in one process.
#define QUIET(name) \
  TEST(Quiet, name) { Ran(); }
QUIET(T01) QUIET(T02) QUIET(T03) QUIET(T04) QUIET(T05) QUIET(T06) QUIET(T07) QUIET(T08) QUIET(T09) QUIET(T10)

TEST(EndsEarly, Before) { Ran(); }
TEST(EndsEarly, ExitsWithStatusZero) {
  Ran();
  exit(0);
}
TEST(EndsEarly, QuickExitsWithStatusZero) {
  Ran();
  _exit(0);
}
// Its helper run of the same test reports, in its own process; the test
// itself did not.
TEST(EndsEarly, RunsItselfThenExits) {
  if (getenv("BATCH_FIXTURE_CHILD")) return;
  Ran();
  EXPECT_EQ(RunAgain("EndsEarly.RunsItselfThenExits"), 0);
  exit(0);
}
TEST(EndsEarly, After) { Ran(); }

TEST(Crashes, Before) { Ran(); }
TEST(Crashes, Aborts) {
  Ran();
  abort();
}
TEST(Crashes, Between) { Ran(); }
TEST(Crashes, Segfaults) {
  Ran();
  volatile int* nowhere = nullptr;
  *nowhere = 1;
}
TEST(Crashes, After) { Ran(); }

// Children of a test do not speak for it.
TEST(Children, DeathTestFast) {
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(exit(0), ::testing::ExitedWithCode(0), "");
  EXPECT_DEATH(abort(), "");
}
TEST(Children, DeathTestThreadsafe) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(exit(0), ::testing::ExitedWithCode(0), "");
  EXPECT_DEATH(abort(), "");
  GTEST_FLAG_SET(death_test_style, "fast");
}
// A disabled test is not run, so its batch does not wait to hear from it.
TEST(Children, DISABLED_NeverRuns) { ADD_FAILURE() << "a disabled test ran"; }
TEST(Children, ForkedChildExits) {
  pid_t pid = fork();
  if (pid == 0) exit(0);
  int status = -1;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(Fails, Before) { Ran(); }
TEST(Fails, FailsAnExpectation) {
  Ran();
  EXPECT_EQ(1, 2);
}
TEST(Fails, After) { Ran(); }

class EndsInSuiteSetUp : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { exit(0); }
};
TEST_F(EndsInSuiteSetUp, First) { Ran(); }
TEST_F(EndsInSuiteSetUp, Second) { Ran(); }

// Small suites share a batch, and pass in one process.
TEST(Small, First) { Ran(); }
TEST(Small, Second) { Ran(); }
TEST(Small, Third) { Ran(); }
TEST(Small, Fourth) { Ran(); }
TEST(Smaller, First) { Ran(); }
TEST(Smaller, Second) { Ran(); }
