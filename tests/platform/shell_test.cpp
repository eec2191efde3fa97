/*
 * Checks file operations that follow the shell's SHFileOperationA interface, and the atomic writes
 * and copies beside it. Most cases build a small database folder, run one operation through Shell
 * and compare the folder's names and contents afterwards. A write hook, called with the path and
 * offset before a block is written, lets a test inject an error, press Cancel or end file
 * operations halfway. The hook is global and must be cleared before the locals it captures are
 * gone. The rule behind the failure cases is that a target is either replaced whole or left as it
 * was, with no temporary file beside it.
 */
#include "platform/desktop/shell.h"

#include <QApplication>
#include <QProgressDialog>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>

#include "tests/support/testsupport.h"

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// Builds the list form the shell call reads: each item ends with a null character and one more
// ends the list, so {"a", "b"} becomes a, null, b, null, null. The items must not contain nulls
// themselves.
String List(std::initializer_list<String> items) {
  String out;
  for (const auto& s : items) {
    out += s;
    out += '\0';
  }
  out += '\0';
  return out;
}

// Runs one operation and returns its code. Confirmation is always turned off so that no test waits
// for an answer, and the structure is copied to out for tests that read the error path or the
// abort flag.
int Shell(unsigned func, const String& from, const String& to, unsigned flags, SHFILEOPSTRUCTA* out = nullptr) {
  SHFILEOPSTRUCTA op;
  op.wFunc = func;
  op.pFrom = from.c_str();
  op.pTo = to.c_str();
  op.fFlags = flags | FOF_NOCONFIRMATION;
  op.lpszProgressTitle = "Kopierar...";
  int r = SHFileOperationA(&op);
  if (out) *out = op;
  return r;
}

// Lists one level only and marks folders with a trailing slash. The iterator throws when the
// folder is missing, so a comparison with an empty set also proves that the folder exists.
std::set<String> Names(const fs::path& dir) {
  std::set<String> out;
  for (auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string() + (e.is_directory() ? "/" : ""));
  return out;
}

// A database folder: tables, a file without extension, and a Backup subfolder.
class ShellFileOperation : public ::testing::Test {
protected:
  void SetUp() override {
    // The names mix upper and lower case so that matching without case can be seen.
    WriteFile(db() / "Delegate.DB", "delegates");
    WriteFile(db() / "DELEGATE.PX", "index");
    WriteFile(db() / "Seating.db", "seats");
    WriteFile(db() / "BT", "marker");
    WriteFile(db() / "Backup/Delegate.DB", "old delegates");
  }
  // Clears the hook even when an assertion has ended the test early.
  void TearDown() override { shell::testing::SetWriteFault(nullptr); }
  fs::path db() const { return tmp.path() / "DB_1"; }
  String src(const char* pattern) const { return List({(db() / pattern).string()}); }
  String dst() const { return List({(tmp.path() / "out").string()}); }

  testsupport::TempDir tmp;
};

TEST_F(ShellFileOperation, WildcardsMatchWithoutCaseAndTakeOnlyFiles) {
  // As in the Windows shell, "*.*" and "bt.*" also match BT, which has no dot. In "*.px?" the
  // question mark needs one more character, so DELEGATE.PX does not match.
  struct Case {
    const char* pattern;
    std::set<String> copied;
  } cases[] = {
      {"*.*", {"BT", "DELEGATE.PX", "Delegate.DB", "Seating.db"}},
      {"*", {"BT", "DELEGATE.PX", "Delegate.DB", "Seating.db"}},
      {"*.db", {"Delegate.DB", "Seating.db"}},
      {"delegate.*", {"DELEGATE.PX", "Delegate.DB"}},
      {"bt.*", {"BT"}},
      {"?eating.DB", {"Seating.db"}},
      {"*.px?", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    // Starts each case without a target folder, so files from the case before cannot hide a
    // missing copy.
    fs::remove_all(tmp.path() / "out");
    // A wildcard that matches nothing is still a success, and the target folder is made.
    ASSERT_EQ(Shell(FO_COPY, src(c.pattern), dst(), FOF_FILESONLY), 0);
    EXPECT_EQ(Names(tmp.path() / "out"), c.copied);
  }
  // Without "files only" a wildcard takes the subfolders too, whole.
  fs::remove_all(tmp.path() / "out");
  ASSERT_EQ(Shell(FO_COPY, src("*.*"), dst(), 0), 0);
  EXPECT_EQ(ReadFile(tmp.path() / "out/Backup/Delegate.DB"), "old delegates");
}

TEST_F(ShellFileOperation, BackupIntoTheFoldersOwnBackupAndRestore) {
  String backup = List({(db() / "Backup").string()});
  // The target lies inside the source folder. This works because FOF_FILESONLY leaves the Backup
  // folder itself out of the match.
  ASSERT_EQ(Shell(FO_COPY, src("*.*"), backup, FOF_FILESONLY), 0);
  EXPECT_EQ(Names(db() / "Backup"), (std::set<String>{"BT", "DELEGATE.PX", "Delegate.DB", "Seating.db"}));
  EXPECT_EQ(ReadFile(db() / "Backup/Delegate.DB"), "delegates");

  // A folder copied into itself is refused rather than copied forever.
  EXPECT_EQ(Shell(FO_COPY, src("*.*"), backup, 0), SystemErrorCode(EINVAL));
  EXPECT_FALSE(fs::exists(db() / "Backup/Backup/Backup"));

  // One file is changed and another removed, so the restore has to both overwrite and create.
  WriteFile(db() / "Delegate.DB", "changed since");
  fs::remove(db() / "Seating.db");
  ASSERT_EQ(Shell(FO_COPY, List({(db() / "Backup/*.*").string()}), List({db().string()}), FOF_FILESONLY), 0);
  EXPECT_EQ(ReadFile(db() / "Delegate.DB"), "delegates");
  EXPECT_EQ(ReadFile(db() / "Seating.db"), "seats");
}

TEST_F(ShellFileOperation, DeleteOfAWildcardKeepsSubfolders) {
  ASSERT_EQ(Shell(FO_DELETE, src("*.*"), {}, FOF_FILESONLY), 0);
  // The wildcard with FOF_FILESONLY removes the four files and passes over the subfolder.
  EXPECT_EQ(Names(db()), (std::set<String>{"Backup/"}));
  EXPECT_EQ(ReadFile(db() / "Backup/Delegate.DB"), "old delegates");
  // A folder named without wildcard goes whole.
  ASSERT_EQ(Shell(FO_DELETE, List({db().string()}), {}, FOF_FILESONLY), 0);
  EXPECT_FALSE(fs::exists(db()));
}

TEST_F(ShellFileOperation, WriteFailureHalfwayLeavesTheOldTargetAndNoTemporaryFile) {
  // Large enough to be written in more than one block, which lets a hook act after the first block
  // is already written.
  String big(700 * 1024, 'x');
  WriteFile(db() / "Delegate.DB", big);
  WriteFile(tmp.path() / "out/Delegate.DB", "the previous table");
  // The hook returns an errno value, or 0 to let the write go on. Failing only past offset 0 lets
  // the small files through and stops the big one at its second block.
  shell::testing::SetWriteFault([](const String&, std::uint64_t offset) { return offset > 0 ? ENOSPC : 0; });
  SHFILEOPSTRUCTA op;
  int r = Shell(FO_COPY, src("*.*"), dst(), FOF_FILESONLY, &op);
  EXPECT_EQ(r, SystemErrorCode(ENOSPC));
  EXPECT_EQ(SysErrorMessage(r), "Inget utrymme kvar på enheten");
  EXPECT_EQ(op.ErrorPath, (tmp.path() / "out/Delegate.DB").string());
  // A failure is told apart from a cancel: the flag is set only when the operation was broken off.
  EXPECT_FALSE(op.fAnyOperationsAborted);
  EXPECT_EQ(ReadFile(tmp.path() / "out/Delegate.DB"), "the previous table");
  // Files copied before the failure stay. Seating.db comes after Delegate.DB and is never reached.
  EXPECT_EQ(Names(tmp.path() / "out"), (std::set<String>{"BT", "DELEGATE.PX", "Delegate.DB"}));
}

TEST_F(ShellFileOperation, CancelInTheProgressWindowAborts) {
  // The progress window is a widget, so the test needs a full QApplication and not just a core
  // application.
  ASSERT_NE(qobject_cast<QApplication*>(QCoreApplication::instance()), nullptr);
  WriteFile(db() / "Delegate.DB", String(700 * 1024, 'x'));
  WriteFile(tmp.path() / "out/Delegate.DB", "the previous table");
  QString title;
  shell::testing::SetWriteFault([&](const String&, std::uint64_t offset) {
    // The operator presses Cancel while the first big file is being written.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QProgressDialog*>(w); d && offset > 0) {
        // The label is read before the cancel, while the window is certain to exist, and is
        // compared later with the title given in Shell.
        title = d->labelText();
        d->cancel();
      }
    // The hook reports no error, so the result comes from the cancel alone.
    return 0;
  });
  SHFILEOPSTRUCTA op;
  EXPECT_EQ(Shell(FO_COPY, src("*.*"), dst(), FOF_FILESONLY | FOF_SIMPLEPROGRESS, &op), ERROR_CANCELLED);
  EXPECT_TRUE(op.fAnyOperationsAborted);
  EXPECT_EQ(title, "Kopierar...");
  EXPECT_EQ(ReadFile(tmp.path() / "out/Delegate.DB"), "the previous table");
  EXPECT_EQ(Names(tmp.path() / "out"), (std::set<String>{"BT", "DELEGATE.PX", "Delegate.DB"}));
  EXPECT_EQ(SysErrorMessage(ERROR_CANCELLED), "Åtgärden avbröts av användaren.");
}

// The end of the program under a copy's progress window stops the copy as
// the window's Avbryt does, and a copy begun after the end copies nothing.
TEST_F(ShellFileOperation, TheEndOfTheProgramStopsTheCopyAsAvbrytDoes) {
  ASSERT_NE(qobject_cast<QApplication*>(QCoreApplication::instance()), nullptr);
  // EndFileOperations lasts beyond the copy it stops. The destructor undoes it even when an
  // assertion leaves the test early, so later tests can copy again.
  struct Undo {
    ~Undo() { shell::testing::UndoEndFileOperations(); }
  } undo;
  WriteFile(db() / "Delegate.DB", String(700 * 1024, 'x'));
  WriteFile(tmp.path() / "out/Delegate.DB", "the previous table");
  int writes = 0;
  shell::testing::SetWriteFault([&](const String&, std::uint64_t offset) {
    ++writes;
    if (offset > 0) EndFileOperations();  // while the first big file is written
    return 0;
  });
  SHFILEOPSTRUCTA op;
  EXPECT_EQ(Shell(FO_COPY, src("*.*"), dst(), FOF_FILESONLY | FOF_SIMPLEPROGRESS, &op), ERROR_CANCELLED);
  EXPECT_TRUE(op.fAnyOperationsAborted);
  // BT and DELEGATE.PX whole, then two blocks of the big file.
  EXPECT_EQ(writes, 4) << "the copy went on after the end";
  EXPECT_EQ(ReadFile(tmp.path() / "out/Delegate.DB"), "the previous table");
  EXPECT_EQ(Names(tmp.path() / "out"), (std::set<String>{"BT", "DELEGATE.PX", "Delegate.DB"}));

  writes = 0;
  // Run without a progress window, so the refusal does not depend on one being shown.
  EXPECT_EQ(Shell(FO_COPY, src("*.*"), dst(), FOF_FILESONLY, &op), ERROR_CANCELLED);
  EXPECT_EQ(writes, 0);
  EXPECT_EQ(ReadFile(tmp.path() / "out/Delegate.DB"), "the previous table");
}

TEST_F(ShellFileOperation, MoveRenameAndMissingSources) {
  fs::path out = tmp.path() / "out";
  // One file to a name that does not exist: that name.
  ASSERT_EQ(Shell(FO_COPY, src("BT"), List({(out / "marker").string()}), 0), 0);
  // Without a wildcard, a single source takes the target as its new name; with one, as in the
  // wildcard test, the target is a folder even for a single match.
  EXPECT_EQ(ReadFile(out / "marker"), "marker");
  // Several sources: into the folder.
  ASSERT_EQ(Shell(FO_MOVE, List({(db() / "BT").string(), (db() / "Seating.db").string()}), dst(), 0), 0);
  EXPECT_EQ(ReadFile(out / "Seating.db"), "seats");
  EXPECT_FALSE(fs::exists(db() / "Seating.db"));
  // Each source its own destination.
  ASSERT_EQ(Shell(FO_COPY, List({(db() / "Delegate.DB").string(), (db() / "DELEGATE.PX").string()}),
                List({(out / "a.DB").string(), (out / "a.PX").string()}), FOF_MULTIDESTFILES),
            0);
  // FOF_MULTIDESTFILES pairs the lists by position, so the second source goes to the second name.
  EXPECT_EQ(ReadFile(out / "a.PX"), "index");
  // The new name is given without a folder, and the file stays in the folder it was in.
  ASSERT_EQ(Shell(FO_RENAME, List({(out / "a.DB").string()}), List({"b.DB"}), 0), 0);
  EXPECT_EQ(ReadFile(out / "b.DB"), "delegates");
  // Renaming onto an existing file is an error and does not overwrite, even with confirmation
  // turned off.
  EXPECT_EQ(Shell(FO_RENAME, List({(out / "b.DB").string()}), List({"a.PX"}), 0), SystemErrorCode(EEXIST));
  // With renaming on collision an existing file is kept.
  ASSERT_EQ(Shell(FO_COPY, src("Delegate.DB"), dst(), FOF_RENAMEONCOLLISION), 0);
  // The first copy puts Delegate.DB in place, and this one collides with it and has to take
  // another name.
  ASSERT_EQ(Shell(FO_COPY, src("Delegate.DB"), dst(), FOF_RENAMEONCOLLISION), 0);
  EXPECT_TRUE(fs::exists(out / "Copy of Delegate.DB"));

  SHFILEOPSTRUCTA op;
  EXPECT_EQ(Shell(FO_COPY, src("Missing.DB"), dst(), 0, &op), SystemErrorCode(ENOENT));
  // For a missing source the error path names the source, while for a failed write it names the
  // target.
  EXPECT_EQ(op.ErrorPath, (db() / "Missing.DB").string());
  // A wildcard in a folder that does not exist is an error, unlike one that finds no match in an
  // existing folder.
  EXPECT_EQ(Shell(FO_DELETE, List({(tmp.path() / "nowhere/*.*").string()}), {}, 0), SystemErrorCode(ENOENT));
}

TEST(ShellFiles, WriteFileAtomicallyKeepsTheOldContentOnFailure) {
  testsupport::TempDir tmp;
  String path = (tmp.path() / "vndbconf2").string();
  String error;
  ASSERT_TRUE(WriteFileAtomically(path, "Standard\r\n\\DB_Standard\r\n", &error)) << error;
  // Every write fails, even the first, so none of the new content can reach the file.
  shell::testing::SetWriteFault([](const String&, std::uint64_t) { return EIO; });
  EXPECT_FALSE(WriteFileAtomically(path, "cut", &error));
  shell::testing::SetWriteFault(nullptr);
  EXPECT_NE(error.find("In- eller utmatningsfel"), String::npos) << error;
  EXPECT_NE(error.find(path), String::npos) << error;
  EXPECT_EQ(ReadFile(path), "Standard\r\n\\DB_Standard\r\n");
  EXPECT_EQ(Names(tmp.path()), (std::set<String>{"vndbconf2"}));
}

// A copy made a step at a time arrives byte for byte whatever its length
// against the step; a step that fails, or a source that cannot be read,
// leaves the target as it was and no temporary beside it.
TEST(ShellFiles, CopyFileAtomicallyCopiesInStepsAndKeepsTheOldContentOnFailure) {
  testsupport::TempDir tmp;
  const String from = (tmp.path() / "in/DelegateLog.DB").string(), to = (tmp.path() / "DelegateLog.DB").string();
  String rows;
  // Stops at the first row that reaches 10000 bytes, so the text ends a little past that and is no
  // multiple of the step.
  for (int i = 0; rows.size() < 10000; ++i) rows += "rad " + std::to_string(i) + "\n";
  shell::testing::SetCopyStepBytes(4096);
  std::vector<std::uint64_t> steps;
  shell::testing::SetWriteFault([&](const String&, std::uint64_t offset) {
    steps.push_back(offset);
    return 0;
  });
  String error;
  // The three lengths cover a partial last step, an exact multiple of the step and an empty file.
  for (const String& content : {rows, rows.substr(0, 8192), String()}) {
    SCOPED_TRACE(content.size());
    WriteFile(from, content);
    WriteFile(to, "the previous log");
    steps.clear();
    ASSERT_TRUE(CopyFileAtomically(from, to, &error)) << error;
    EXPECT_EQ(ReadFile(to), content);
    // Rounds up to whole steps: just over 10000 bytes takes 3, 8192 takes 2 and an empty file
    // takes 0. An exact multiple must not cause an extra empty write.
    EXPECT_EQ(steps.size(), (content.size() + 4095) / 4096);
    EXPECT_EQ(Names(tmp.path()), (std::set<String>{"DelegateLog.DB", "in/"}));
  }

  WriteFile(from, rows);
  WriteFile(to, "the previous log");
  shell::testing::SetWriteFault([](const String&, std::uint64_t offset) { return offset > 0 ? ENOSPC : 0; });
  TDiskOutcome outcome = TDiskOutcome::Done;
  EXPECT_FALSE(CopyFileAtomically(from, to, &error, &outcome));
  // errno is saved at once because the checks that follow may change it.
  const int code = errno;
  EXPECT_EQ(code, ENOSPC);
  // The outcome tells the caller that the target still has its old content, which the false result
  // alone does not say.
  EXPECT_EQ(outcome, TDiskOutcome::Unchanged);
  EXPECT_NE(error.find(to), String::npos) << error;
  shell::testing::SetWriteFault(nullptr);
  EXPECT_FALSE(CopyFileAtomically((tmp.path() / "in/Missing.DB").string(), to, &error));
  const int missing = errno;
  EXPECT_EQ(missing, ENOENT);
  shell::testing::SetCopyStepBytes(0);
  EXPECT_EQ(ReadFile(to), "the previous log");
  EXPECT_EQ(Names(tmp.path()), (std::set<String>{"DelegateLog.DB", "in/"}));
}

// A writer killed halfway leaves its temporary; the next writer in that folder
// removes it, but never the temporary of a writer that still runs.
TEST(ShellFiles, ADeadWritersTemporaryGoesAtTheNextWrite) {
  testsupport::TempDir tmp;
  // The child exits at once and is waited for, which gives a process number that no longer belongs
  // to a running process.
  pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ASSERT_GT(dead, 0);
  ::waitpid(dead, nullptr, 0);
  const String deadName = ".rapport.rtf.vrcopy-" + std::to_string(dead) + "-Ab12Cd";
  // The parent process is still running, so its number plays the part of another writer at work.
  const String liveName = ".rapport.rtf.vrcopy-" + std::to_string(::getppid()) + "-Ef34Gh";
  WriteFile((tmp.path() / deadName).string(), "half a report");
  WriteFile((tmp.path() / liveName).string(), "being written");
  // A hidden file without the temporary's name pattern must survive the cleaning.
  WriteFile((tmp.path() / ".hidden-but-not-ours").string(), "x");
  String error;
  ASSERT_TRUE(WriteFileAtomically((tmp.path() / "rapport.rtf").string(), "whole", &error)) << error;
  EXPECT_EQ(Names(tmp.path()), (std::set<String>{"rapport.rtf", liveName, ".hidden-but-not-ours"}));

  // The temporary a writer makes carries its own pid.
  String made;
  // The caller gets an open descriptor and the name in made, and has to close the one and commit
  // the other.
  int fd = CreateTemporaryBeside((tmp.path() / "bok.xlsx").string(), made);
  ASSERT_GE(fd, 0);
  ::close(fd);
  EXPECT_NE(made.find(".bok.xlsx.vrcopy-" + std::to_string(::getpid()) + "-"), String::npos) << made;
  // The commit moves the temporary to its final name, so nothing is left under the old one.
  ASSERT_TRUE(CommitTemporary(made, (tmp.path() / "bok.xlsx").string(), &error)) << error;
  EXPECT_FALSE(std::filesystem::exists(made));
  EXPECT_TRUE(std::filesystem::exists(tmp.path() / "bok.xlsx"));
}

}  // namespace
