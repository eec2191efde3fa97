// Test main: a Qt application on the offscreen platform, so that every test
// program can create windows and grab them headless; a program that links no
// window library runs on a core application instead.
#ifdef VR_TEST_CORE_APPLICATION
#include <QCoreApplication>
#else
#include <QApplication>
#include <memory>

#include "platform/visual/eventbarrier.h"
#endif
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Under ctest each test's start and end go at once to the file the batch
// runner names (tests/support/batchrun.cpp), so that a test that ends the
// process before it reports is named, and the tests after it run again.
class RecordListener : public ::testing::EmptyTestEventListener {
 public:
  explicit RecordListener(int fd) : fd_(fd), owner_(getpid()) {}

  void OnTestStart(const ::testing::TestInfo& test) override { Write("start " + Name(test)); }
  void OnTestEnd(const ::testing::TestInfo& test) override {
    const ::testing::TestResult& result = *test.result();
    Write("end " + Name(test) + (result.Skipped() ? " skipped" : result.Failed() ? " failed" : " passed"));
  }
  void OnTestDisabled(const ::testing::TestInfo& test) override { Write("end " + Name(test) + " disabled"); }
  void OnTestProgramEnd(const ::testing::UnitTest&) override { Write("done"); }

 private:
  static std::string Name(const ::testing::TestInfo& test) {
    return std::string(test.test_suite_name()) + "." + test.name();
  }
  // A forked child (a death test, a test's own child) shares the listener
  // and the file; only the process the runner started speaks.
  void Write(std::string line) {
    if (getpid() != owner_) return;
    line += '\n';
    const char* at = line.data();
    size_t left = line.size();
    while (left > 0) {
      ssize_t n = write(fd_, at, left);
      if (n <= 0) return;
      at += n;
      left -= static_cast<size_t>(n);
    }
  }

  int fd_;
  pid_t owner_;
};

}  // namespace

int main(int argc, char** argv) {
  // Before any thread: the programs the tests start (the program again as a
  // helper, a death test's new run) must not write to the record.
  int record = -1;
  if (const char* path = getenv("VR_TEST_RECORD")) {
    record = open(path, O_WRONLY | O_APPEND | O_CLOEXEC);
    if (record < 0) perror(path);
    unsetenv("VR_TEST_RECORD");
  }
#ifdef VR_TEST_CORE_APPLICATION
  QCoreApplication app(argc, argv);
#else
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // The layer's own, so an exception out of a handler meets its barrier.
  MakeToolkitApplication(argc, argv);
  std::unique_ptr<QCoreApplication> app(QCoreApplication::instance());
#endif
  ::testing::InitGoogleTest(&argc, argv);
  if (record >= 0) ::testing::UnitTest::GetInstance()->listeners().Append(new RecordListener(record));
  return RUN_ALL_TESTS();
}
