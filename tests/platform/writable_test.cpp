// Whether a folder can be written, as the system judges it. The tests run as
// root, where mode bits stop no write; the unwritable cases are asked by a
// child process that has given up root's rights (an unprivileged effective
// user), to whom the bits apply as to an operator.
#include "platform/os/writable.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "tests/support/testsupport.h"

namespace fs = std::filesystem;

namespace {

// The answer of `ask` as an unprivileged user (nobody), or as this user when
// the test does not run as root.
bool AskedUnprivileged(const std::function<bool()>& ask) {
  const pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 && (setegid(65534) != 0 || seteuid(65534) != 0)) _exit(3);
    _exit(ask() ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 1) << status;
  return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

TEST(Writable, AFolderAndItsFilesAsTheSystemJudgesThem) {
  testsupport::TempDir dir;
  // Readable and searchable for everybody; written by nobody but root.
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  const fs::path open = dir.path() / "open", closed = dir.path() / "closed", mixed = dir.path() / "mixed";
  for (const fs::path& p : {open, closed, mixed}) fs::create_directory(p);
  testsupport::WriteFile(closed / "Delegate.DB", "x");
  testsupport::WriteFile(mixed / "Delegate.DB", "x");
  testsupport::WriteFile(mixed / "Seating.DB", "x");
  testsupport::WriteFile(open / "Delegate.DB", "x");
  const auto all = fs::perms::all;
  const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(open, all);
  fs::permissions(open / "Delegate.DB", all);
  fs::permissions(closed, readOnly);
  fs::permissions(closed / "Delegate.DB", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // A writable folder holding one read-only table file.
  fs::permissions(mixed, all);
  fs::permissions(mixed / "Delegate.DB", all);
  fs::permissions(mixed / "Seating.DB", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  struct Row {
    fs::path folder;
    std::vector<String> files;
    bool writable;
  };
  const Row rows[] = {
      {open, {"Delegate.DB", "Missing.DB"}, true},  // a file not there yet is made later
      {closed, {}, false},
      {closed, {"Delegate.DB"}, false},
      {mixed, {"Delegate.DB"}, true},
      {mixed, {"Delegate.DB", "Seating.DB"}, false},
      {dir.path() / "nowhere", {}, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.folder.string() + (r.files.empty() ? "" : " " + r.files.back()));
    EXPECT_EQ(AskedUnprivileged([&] { return CanWriteFolder(r.folder.string(), r.files); }), r.writable);
  }
  // Root itself writes there: the system says so, and so does the check.
  if (geteuid() == 0) {
    EXPECT_TRUE(CanWriteFolder(closed.string(), {"Delegate.DB"}));
  }
}

}  // namespace
