/*
 * Checks how a file operation turns its source lines, destination and options into a shell
 * request, and how it reports the outcome. Most cases use RecordingFileOperation, which replaces
 * the final shell call, keeps a copy of the request and returns a chosen result, so no files are
 * touched. One case runs the real copy with a write error injected. The last tests cover folder
 * listing, special folders and the versions reported by the component.
 */
#include "utilities/UtFileOp.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "tests/support/testsupport.h"

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// Records what the shell is given and answers as told.
class RecordingFileOperation : public TUtFileOperation {
public:
  // Set by a test to choose the result or change the request structure; the default reports
  // success.
  std::function<int(SHFILEOPSTRUCTA&)> shell = [](SHFILEOPSTRUCTA&) { return 0; };
  String from, to;
  unsigned flags = 0, func = 0;
  int calls = 0;

protected:
  int RunShellOperation(SHFILEOPSTRUCTA& op) override {
    ++calls;
    // The lists are copied because the tests look at them after Execute has returned. The explicit
    // length matters: a plain C-string copy would end at the first name's terminator.
    from.assign(op.pFrom, ListLength(op.pFrom));
    to.assign(op.pTo, ListLength(op.pTo));
    flags = op.fFlags;
    func = op.wFunc;
    return shell(op);
  }

private:
  // Counts up to the first pair of NULs and includes both. For a, NUL, b, NUL, NUL the loop stops
  // at 3 and the result is 5. A list without a double terminator would be read past its end.
  static size_t ListLength(const char* p) {
    size_t n = 0;
    while (p[n] || p[n + 1]) ++n;
    return n + 2;
  }
};

const unsigned kProgramFlags = FOF_FILESONLY | FOF_NOCONFIRMATION | FOF_SIMPLEPROGRESS;

TEST(FileOperation, ProgramOptionsAndOnePlainLine) {
  testsupport::TempDir tmp;
  RecordingFileOperation op;
  op.Options = {foFilesOnly, foNoConfirmation, foSimpleProgress};
  EXPECT_EQ(op.ShellFlags(), kProgramFlags);
  op.SourceFiles().Add(tmp.str() + "/*.*");
  op.SetDestination("/data/VNDB/DB_2//");
  EXPECT_EQ(op.Destination(), "/data/VNDB/DB_2");
  ASSERT_TRUE(op.Execute());
  EXPECT_EQ(op.from, tmp.str() + "/*.*" + String(2, '\0'));
  EXPECT_EQ(op.to, "/data/VNDB/DB_2" + String(2, '\0'));
  EXPECT_EQ(op.flags, kProgramFlags);
  // Operation was not set, so copying is the default.
  EXPECT_EQ(op.func, unsigned(FO_COPY));
  EXPECT_FALSE(op.MultipleDestinations());
}

// Trailing separators of either kind are removed, but a path made only of slashes keeps one, since
// an empty text would no longer name the root.
TEST(FileOperation, DestinationKeepsTheSeparatorOfARoot) {
  struct Case {
    const char* given;
    const char* stored;
  } cases[] = {{"/", "/"}, {"///", "/"}, {"/data/", "/data"}, {"data\\\\", "data"}, {"", ""}};
  for (const auto& c : cases) {
    TUtFileOperation op;
    op.SetDestination(c.given);
    EXPECT_EQ(op.Destination(), c.stored) << c.given;
  }
}

TEST(FileOperation, PairLinesAndPlainLinesBecomeMultipleDestinations) {
  testsupport::TempDir tmp;
  RecordingFileOperation op;
  op.SourceFiles().Add("/src/a=/dst/x");
  // An empty line is skipped and leaves no empty name in the lists, which would otherwise end them
  // early.
  op.SourceFiles().Add("");
  op.SourceFiles().Add("/src/sub/b");
  op.SetDestination("/out/");
  ASSERT_TRUE(op.Execute());
  // Once one line is a pair, a plain line needs its own target: the destination plus the last part
  // of the source, /out and b. The completed pair is written back into SourceFiles.
  EXPECT_EQ(op.SourceFiles()[2], "/src/sub/b=/out/b");
  // The explicit lengths keep the embedded NULs: 7 + 11 + 1 = 19 here and 7 + 7 + 1 = 15 for the
  // targets.
  EXPECT_EQ(op.from, String("/src/a\0/src/sub/b\0\0", 19));
  EXPECT_EQ(op.to, String("/dst/x\0/out/b\0\0", 15));
  EXPECT_TRUE(op.flags & FOF_MULTIDESTFILES);
  EXPECT_TRUE(op.MultipleDestinations());

  RecordingFileOperation single;
  single.SourceFiles().Add("/src/a=/dst/x");
  ASSERT_TRUE(single.Execute());
  // A single pair has one source and one target, so the flag for several destinations is not
  // needed.
  EXPECT_FALSE(single.flags & FOF_MULTIDESTFILES);
}

TEST(FileOperation, WrongUseRaisesBeforeTheShellIsCalled) {
  testsupport::TempDir tmp;
  struct Case {
    const char* name;
    std::vector<String> lines;
    TUtFileOp operation;
    const char* destination;
    bool confirm;
    int number;
  } cases[] = {
      {"no lines", {}, fopCopy, "/out", true, 111},
      {"only an empty line", {""}, fopCopy, "/out", true, 111},
      {"copy without destination", {tmp.str()}, fopCopy, "", true, 112},
      {"plain line in pairs without destination", {"/a=/b", "/c"}, fopCopy, "", true, 112},
      {"pairs in a delete", {"/a=/b"}, fopDelete, "", true, 131},
      {"missing source", {tmp.str() + "/missing.DB"}, fopCopy, "/out", true, 132},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingFileOperation op;
    for (const auto& l : c.lines) op.SourceFiles().Add(l);
    op.Operation = c.operation;
    op.SetDestination(c.destination);
    op.ConfirmFiles = c.confirm;
    try {
      op.Execute();
      ADD_FAILURE() << "no error";
    } catch (const EShFileOpError& e) {
      EXPECT_EQ(e.ErrorCode, c.number);
      String text;
      GetSsMessage(c.number, text);
      // Both texts come from the same table here; the literal after the loop pins down the wording
      // of one of them.
      EXPECT_EQ(e.Message(), text);
    }
    EXPECT_EQ(op.calls, 0);
  }
  EXPECT_EQ(String(EShFileOpError(111).what()), "No source files specified");
}

// The shell's return value and its abort flag decide the outcome, not the last error. A result of
// 0 succeeds even with error 5 left behind, and finding no more files counts as success with code
// 0. An abort becomes ERROR_CANCELLED whether the shell returned 0 or 117. OnError fires once per
// failure and not at all on success.
TEST(FileOperation, ResultsAreReportedTruly) {
  struct Case {
    const char* name;
    int result;
    bool aborted, lastErrorLeft;
    bool ok;
    int code;
  } cases[] = {
      {"success with a stale last error", 0, false, true, true, 0},
      {"no files matched", ERROR_NO_MORE_FILES, false, false, true, 0},
      {"silent abort", 0, true, false, false, ERROR_CANCELLED},
      {"cancel code of the old shell", 117, true, false, false, ERROR_CANCELLED},
      {"disk full", SystemErrorCode(ENOSPC), false, false, false, SystemErrorCode(ENOSPC)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingFileOperation op;
    int errors = 0;
    op.OnError = [&](TObject* sender) {
      EXPECT_EQ(sender, &op);
      ++errors;
    };
    op.shell = [&](SHFILEOPSTRUCTA& s) {
      if (c.lastErrorLeft) SetLastError(5);
      s.fAnyOperationsAborted = c.aborted;
      return c.result;
    };
    op.SourceFiles().Add("/a/*.*");
    op.SetDestination("/b");
    EXPECT_EQ(op.Execute(), c.ok);
    EXPECT_EQ(op.ErrorCode(), c.code);
    EXPECT_EQ(op.ErrorText(), SysErrorMessage(c.code));
    EXPECT_EQ(op.Aborted(), c.aborted);
    EXPECT_EQ(errors, c.ok ? 0 : 1);
  }
}

TEST(FileOperation, RealCopyFailureIsReportedWithItsText) {
  testsupport::TempDir tmp;
  WriteFile(tmp.path() / "DB_1/Delegate.DB", String(600 * 1024, 'd'));
  WriteFile(tmp.path() / "DB_2/Delegate.DB", "previous");
  // The write at offset 0 succeeds and later ones report a full disk, so the 600 KB copy breaks
  // off after it has begun. The previous target must still be intact afterwards.
  shell::testing::SetWriteFault([](const String&, std::uint64_t offset) { return offset > 0 ? ENOSPC : 0; });
  TUtFileOperation op;
  op.Options = {foFilesOnly, foNoConfirmation, foSimpleProgress};
  op.SourceFiles().Add(tmp.str() + "/DB_1/*.*");
  op.SetDestination(tmp.str() + "/DB_2");
  bool fired = false;
  op.OnError = [&](TObject*) { fired = true; };
  EXPECT_FALSE(op.Execute());
  // The write hook is set outside the operation object and would outlive it, so it is removed
  // before the next Execute.
  shell::testing::SetWriteFault(nullptr);
  EXPECT_TRUE(fired);
  EXPECT_EQ(op.ErrorText(), "Inget utrymme kvar på enheten [" + tmp.str() + "/DB_2/Delegate.DB]");
  EXPECT_EQ(ReadFile(tmp.path() / "DB_2/Delegate.DB"), "previous");

  // Without the name check the shell finds the missing source itself.
  op.SourceFiles().Clear();
  op.SourceFiles().Add(tmp.str() + "/DB_1/Gone.DB");
  op.ConfirmFiles = false;
  EXPECT_FALSE(op.Execute());
  EXPECT_EQ(op.ErrorCode(), SystemErrorCode(ENOENT));
  EXPECT_NE(op.ErrorText().find("Gone.DB"), String::npos);
}

TEST(ShellRoutines, EnumerateFilesListsWithFullPathsAndFilter) {
  testsupport::TempDir tmp;
  WriteFile(tmp.path() / "a.DB", "a");
  WriteFile(tmp.path() / "sub/b.DB", "b");
  WriteFile(tmp.path() / "skip/c.DB", "c");
  auto cwd = fs::current_path();
  TStringList all;
  // The filter is asked two separate questions: whether to list an entry, and whether to enter a
  // folder. Here skip is listed but not entered, which is why c.DB is missing from the result.
  EnumerateFiles(tmp.str(), all, true, [](const TSearchRec& rec, bool forInclusion) {
    return forInclusion || rec.Name != "skip";
  });
  EXPECT_EQ(all.Text(), tmp.str() + "/a.DB\n" + tmp.str() + "/skip\n" + tmp.str() + "/sub\n" + tmp.str() +
                            "/sub/b.DB\n");
  EXPECT_EQ(fs::current_path(), cwd);

  TStringList files;
  EnumerateFiles(tmp.str(), files, false, [](const TSearchRec& rec, bool) { return !(rec.Attr & faDirectory); });
  EXPECT_EQ(files.Text(), tmp.str() + "/a.DB\n");
  // The starting path must be a folder; a file raises an exception instead of giving an empty
  // list.
  EXPECT_THROW(EnumerateFiles(tmp.str() + "/a.DB", files, false), Exception);
  EXPECT_TRUE(IsDirectory(tmp.str()));
  EXPECT_FALSE(IsDirectory(tmp.str() + "/a.DB"));
}

TEST(ShellRoutines, SpecialFoldersAndShellComponent) {
  testsupport::ScopedEnv env("XDG_DATA_HOME", "/srv/data");
  EXPECT_EQ(GetSpecialFolderPath(nullptr, sfAppData), "/srv/data");
  try {
    GetSpecialFolderPath(nullptr, sfBitBucket);
    FAIL();
  } catch (const EShShellError& e) {
    EXPECT_EQ(e.ErrorCode, 110);
  }
  TUtFileOperation op;
  EXPECT_DOUBLE_EQ(op.ShellVersion(), 5.1);
  EXPECT_EQ(op.Version(), "1.02");
  LoadILFunctions();
  EXPECT_EQ(GetParentPidl(nullptr), nullptr);
}

}  // namespace
