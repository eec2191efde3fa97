// The fault layer of the sweeps: it sees every call that changes the disk,
// of the standard library, the shell copy, the atomic writer and the table
// engine, in one count across kinds, and it fails or stops the call chosen.
#include "tests/support/fsfault.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "database/DatabaseSchema.h"
#include "platform/data/db.h"
#include "platform/desktop/shell.h"
#include "platform/os/durable.h"
#include "tests/support/killedchild.h"
#include "tests/support/testsupport.h"
#include "utilities/UtFileOp.h"

namespace fs = std::filesystem;
using fsfault::Kind;

namespace {

// A little of each kind of work the folder operations do.
void Work(const fs::path& dir) {
  fs::create_directory(dir / "a");
  String error;
  WriteFileAtomically((dir / "a/BT").string(), "marker", &error);
  { std::ofstream(dir / "a/plain") << "written by a stream"; }
  fs::create_directory(dir / "b");
  TUtFileOperation op;
  op.Options = {foFilesOnly, foNoConfirmation, foSilent};
  op.SourceFiles().Add((dir / "a/plain").string());
  op.Operation = fopCopy;
  op.SetDestination((dir / "b").string());
  op.Execute();
  fs::copy_file(dir / "a/plain", dir / "a/copy");
  durable::Rename((dir / "a/copy").string(), (dir / "a/moved").string());
  TComponent owner;
  auto* t = new TTable(&owner);
  t->DatabaseName = dir.string();
  t->TableName = "Region.db";
  t->Open();
  t->Append();
  t->FieldByName("RegionName")->SetAsString("Norr");
  t->Post();
  t->Close();
  fs::remove_all(dir / "a");
}

ino_t InodeOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_ino;
}

class FsFault : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(fsfault::Active());
    std::vector<TemplateTable> region;
    for (const TemplateTable& t : DelegateDatabaseTables())
      if (t.FileName == "Region.db") region.push_back(t);
    ASSERT_EQ(region.size(), 1u);
    WriteTemplateFolder(dir.str(), region);
  }
  testsupport::TempDir dir;
};

TEST_F(FsFault, EveryKindOfTheFolderWorkIsCountedInOneOrder) {
  long steps = 0;
  std::vector<fsfault::Call> calls;
  {
    fsfault::Scope counting(dir.str(), true);
    Work(dir.path());
    steps = fsfault::Count();
    calls = fsfault::Recorded();
  }
  ASSERT_EQ(static_cast<long>(calls.size()), steps);
  std::set<Kind> kinds;
  for (const auto& c : calls) {
    kinds.insert(c.kind);
    EXPECT_EQ(c.path.rfind(dir.str(), 0), 0u) << fsfault::KindName(c.kind) << " " << c.path;
  }
  for (Kind k : {Kind::Mkdir, Kind::Open, Kind::Write, Kind::Sync, Kind::Rename, Kind::Unlink, Kind::Rmdir,
                 Kind::Attributes})
    EXPECT_TRUE(kinds.count(k)) << fsfault::KindName(k);
  // The table engine's journal and the stream's file are among them.
  auto seen = [&](Kind k, const std::string& end) {
    return std::any_of(calls.begin(), calls.end(), [&](const fsfault::Call& c) {
      return c.kind == k && c.path.size() >= end.size() && c.path.compare(c.path.size() - end.size(), end.size(), end) == 0;
    });
  };
  EXPECT_TRUE(seen(Kind::Write, "Region.db-journal"));
  EXPECT_TRUE(seen(Kind::Write, "Region.db"));
  EXPECT_TRUE(seen(Kind::Open, "a/plain"));
  // The shell copy writes a temporary beside its target and renames it.
  EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [&](const fsfault::Call& c) {
    return c.kind == Kind::Write && c.path.find("/b/.plain") != std::string::npos;
  }));
  EXPECT_TRUE(seen(Kind::Rename, "a/copy"));
  EXPECT_TRUE(seen(Kind::Rmdir, "/a"));

  // Calls outside the folder counted are not this operation's.
  testsupport::TempDir other;
  fsfault::Scope counting(dir.str());
  fs::create_directory(other.path() / "x");
  EXPECT_EQ(fsfault::Count(), 0);
}

// Failing each step of an atomic write in turn: each is reported as a
// failure, and the file keeps what it held.
TEST_F(FsFault, AFailedStepFailsThatCallAndChangesNothing) {
  const fs::path target = dir.path() / "BT";
  testsupport::WriteFile(target, "old");
  long steps = 0;
  {
    fsfault::Scope counting(dir.str());
    ASSERT_TRUE(WriteFileAtomically(target.string(), "new", nullptr));
    steps = fsfault::Count();
  }
  ASSERT_GE(steps, 4);  // the temporary, its write, its sync, the rename
  int failures = 0;
  for (long at = 1; at <= steps; ++at) {
    testsupport::WriteFile(target, "old");
    fsfault::Scope counting(dir.str(), true);
    fsfault::FailAt(at, ENOSPC);
    const bool written = WriteFileAtomically(target.string(), "new", nullptr);
    EXPECT_EQ(fsfault::FaultedStep(), at);
    const auto call = fsfault::Recorded()[static_cast<size_t>(at - 1)];
    SCOPED_TRACE(fsfault::KindName(call.kind) + std::string(" ") + call.path);
    // The writer may pass over a failed mode change, and the removal of the
    // file it swapped out: the new one is whole and on disk by then.
    if (!written) ++failures;
    EXPECT_EQ(testsupport::ReadFile(target), written ? "new" : "old");
  }
  EXPECT_GE(failures, steps - 2);

  // Onward: the step and every later one fail.
  testsupport::WriteFile(target, "old");
  fsfault::Scope counting(dir.str());
  fsfault::FailAt(1, EIO, true);
  EXPECT_FALSE(WriteFileAtomically(target.string(), "new", nullptr));
  EXPECT_FALSE(WriteFileAtomically(target.string(), "new", nullptr));
  EXPECT_EQ(testsupport::ReadFile(target), "old");
}

// A file system that answers done without doing it: the renames and
// removals chosen report success and change nothing, the others are made;
// a folder chosen cannot be listed, and only it. Both end at the next Start.
TEST_F(FsFault, ALyingStepReportsDoneUnmadeAndAFolderCanBeUnlistable) {
  const fs::path a = dir.path() / "a", b = dir.path() / "b", gone = dir.path() / "gone";
  testsupport::WriteFile(a, "a");
  testsupport::WriteFile(gone, "gone");
  fs::create_directories(dir.path() / "shut/inner");
  {
    fsfault::Scope counting(dir.str());
    fsfault::LieWhen([&](const fsfault::Call& call) {
      return call.path == a.string() || call.path == (dir.path() / "shut").string();
    });
    fsfault::UnlistableWhen([](const std::string& folder) {
      return folder.size() >= 5 && folder.compare(folder.size() - 5, 5, "/shut") == 0;
    });
    EXPECT_EQ(::rename(a.c_str(), b.c_str()), 0);
    EXPECT_EQ(::unlink(a.c_str()), 0);
    EXPECT_EQ(::unlink(gone.c_str()), 0);
    std::error_code ec;
    fs::directory_iterator unread(dir.path() / "shut", ec);
    EXPECT_EQ(ec.value(), EIO);
    fs::directory_iterator read(dir.path(), ec);
    EXPECT_FALSE(ec) << ec.message();
    EXPECT_EQ(fsfault::Count(), 3);
  }
  EXPECT_EQ(testsupport::ReadFile(a), "a");
  EXPECT_FALSE(fs::exists(b));
  EXPECT_FALSE(fs::exists(gone));
  fsfault::Scope again(dir.str());
  EXPECT_EQ(::rename(a.c_str(), b.c_str()), 0);
  EXPECT_TRUE(fs::exists(b));
  std::error_code ec;
  fs::directory_iterator read(dir.path() / "shut", ec);
  EXPECT_FALSE(ec) << ec.message();
}

// A child killed before a step has made exactly the steps before it.
TEST_F(FsFault, AChildStoppedAtAStepIsKilledThereWithTheStepsBeforeItMade) {
  for (long at : {1, 3, 5}) {
    fs::remove_all(dir.path() / "m");
    fs::create_directory(dir.path() / "m");
    testsupport::RunKilledChild(true, [&](const std::function<void()>& stopHere) {
      fsfault::Start(dir.str());
      fsfault::StopAt(at, stopHere);
      for (int i = 1; i <= 5; ++i) fs::create_directory(dir.path() / "m" / std::to_string(i));
      return 0;
    });
    for (long i = 1; i <= 5; ++i) EXPECT_EQ(fs::exists(dir.path() / "m" / std::to_string(i)), i < at) << at << " " << i;
  }
}

// What a power cut leaves: what was synced, and only that. A file's data
// reaches the disk at its sync, its name at its folder's sync.
TEST_F(FsFault, APowerCutLeavesWhatWasSyncedAndOnlyThat) {
  const fs::path d = dir.path() / "d";
  testsupport::WriteFile(d / "old", "there before");
  testsupport::WriteFile(d / "sub/kept", "kept");
  auto syncOf = [](const fs::path& p, bool folder) {
    const int fd = ::open(p.c_str(), folder ? O_RDONLY | O_DIRECTORY : O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::fsync(fd), 0);
    ::close(fd);
  };
  testsupport::TempDir cuts;
  auto cut = [&](const char* name) {
    fsfault::PowerCut((cuts.path() / name).string());
    return testsupport::DigestOfTree(cuts.path() / name);
  };
  fsfault::Start(d.string(), false, true);
  const auto atStart = cut("start");
  EXPECT_EQ(atStart, testsupport::DigestOfTree(d));

  // Written, renamed over another, removed: nothing synced, nothing of it left.
  testsupport::WriteFile(d / "new", "data");
  fs::rename(d / "sub/kept", d / "moved");
  fs::remove(d / "old");
  fs::create_directory(d / "made");
  EXPECT_EQ(cut("nothing synced"), atStart);

  // The folder synced, the file not: its name is there, its data is not.
  syncOf(d, true);
  auto now = cut("names");
  EXPECT_EQ(now.count("new"), 1u);
  EXPECT_EQ(testsupport::ReadFile(cuts.path() / "names/new"), "");
  EXPECT_EQ(testsupport::ReadFile(cuts.path() / "names/moved"), "kept");
  EXPECT_FALSE(fs::exists(cuts.path() / "names/old"));
  EXPECT_TRUE(fs::is_directory(cuts.path() / "names/made"));
  // A move between folders reaches the disk whole with either folder's sync.
  EXPECT_FALSE(fs::exists(cuts.path() / "names/sub/kept"));

  // The file synced too: whole. A sync left out (a mutation) is not made.
  syncOf(d / "new", false);
  EXPECT_EQ(testsupport::ReadFile(cuts.path() / "names/new"), "");
  cut("data");
  EXPECT_EQ(testsupport::ReadFile(cuts.path() / "data/new"), "data");
  testsupport::WriteFile(d / "sub/late", "late");
  syncOf(d / "sub/late", false);
  fsfault::SkipSyncs([](long, const fsfault::Call& sync, const fsfault::Call&) { return sync.path.find("/sub") != std::string::npos; });
  syncOf(d / "sub", true);
  fsfault::SkipSyncs(nullptr);
  cut("skipped");
  EXPECT_FALSE(fs::exists(cuts.path() / "skipped/sub/late"));
  const long kept = fsfault::SyncsKept();
  syncOf(d / "sub", true);
  EXPECT_EQ(fsfault::SyncsKept(), kept + 1);
  cut("sub");
  EXPECT_EQ(testsupport::ReadFile(cuts.path() / "sub/sub/late"), "late");
  fsfault::Stop();
}

// A file system that gives a removed file's inode number to the next file
// made (ext4 in /tmp does at once): the new file, its name synced and its
// data not, must come back empty from a power cut, not with the removed
// one's data; a folder made anew, never synced, empty. Until its removal
// is synced the removed file itself comes back whole.
TEST_F(FsFault, AnInodeGivenAgainIsANewFile) {
  struct Case {
    const char* what;
    const char* gone;  // the path whose inode goes
    std::function<void(const fs::path& d)> remove;
  };
  const Case cases[] = {
      {"a file unlinked", "old", [](const fs::path& d) { fs::remove(d / "old"); }},
      {"a folder removed", "folder",
       [](const fs::path& d) {
         fs::remove(d / "folder/inside");
         fs::remove(d / "folder");
       }},
      {"a file renamed over", "old",
       [](const fs::path& d) {
         testsupport::WriteFile(d / "fresh", "fresh");
         fs::rename(d / "fresh", d / "old");
       }},
  };
  auto syncOf = [](const fs::path& p) {
    const int fd = ::open(p.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::fsync(fd), 0);
    ::close(fd);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path d = dir.path() / "d";
    fs::remove_all(d);
    testsupport::WriteFile(d / "old", "the removed file's data");
    testsupport::WriteFile(d / "folder/inside", "in the removed folder");
    testsupport::TempDir cuts;
    fsfault::Start(d.string(), false, true);
    const ino_t given = InodeOf(d / c.gone);
    c.remove(d);
    testsupport::WriteFile(d / "new", "new data, never synced");
    fs::create_directory(d / "made");
    // The system gives the gone inode to what is made next.
    const ino_t file = InodeOf(d / "new"), folder = InodeOf(d / "made");
    const bool folderGone = String(c.gone) == "folder";
    fsfault::testing::SeeInodesAs([=](ino_t ino) { return ino == (folderGone ? folder : file) ? given : ino; });
    fsfault::PowerCut((cuts.path() / "unsynced").string());
    EXPECT_EQ(testsupport::ReadFile(cuts.path() / "unsynced/old"), "the removed file's data");
    EXPECT_EQ(testsupport::ReadFile(cuts.path() / "unsynced/folder/inside"), "in the removed folder");
    syncOf(d);
    fsfault::PowerCut((cuts.path() / "synced").string());
    fsfault::testing::SeeInodesAs(nullptr);
    fsfault::Stop();
    EXPECT_EQ(testsupport::ReadFile(cuts.path() / "synced/new"), "");
    EXPECT_TRUE(fs::is_directory(cuts.path() / "synced/made"));
    EXPECT_TRUE(fs::is_empty(cuts.path() / "synced/made"));
  }
}

}  // namespace
