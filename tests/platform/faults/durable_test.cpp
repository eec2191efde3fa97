// The durable steps under a disk that fails one of their calls: each answers
// with what the disk holds, and a change not known on disk is never told as
// done nor as nothing changed.
#include "platform/os/durable.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>

#include "tests/support/fsfault.h"
#include "tests/support/testsupport.h"

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// Each value picks both the durable call and the state it starts from. RenameOver finds a file
// already at the target, RenameAcross moves into another folder, and WriteNew writes where no file
// was, so the same call can end differently when it has to be undone.
enum class Op { Rename, RenameOver, RenameAcross, Exchange, Write, WriteNew, Sync };
// For Sync the value is not checked, since a folder sync changes no name.
enum class Holds { Old, New };

// The sync counter starts at 1, so -1 can never match a numbered sync; the predicate has to look
// for it by itself.
constexpr int kAll = -1;

// One row of the table: the step, the calls of it that fail, and what must be told and found
// afterwards. The counts run on through the undo, so a row can let the change pass and fail the
// step that takes it back.
struct Case {
  const char* name;
  Op op;
  int failingRename;          // that rename (or swap) of the step fails, from 1; 0 none
  std::set<int> failingSyncs;  // those syncs of a folder fail, from 1; {kAll} every one
  TDiskOutcome outcome;
  Holds holds;  // the names afterwards: as before, or as the change made them
};

// In the row with syncs {2, 4}, sync 1 passes and sync 2 fails, so the move is undone; the undo
// syncs both folders again as 3 and 4, and 4 fails, which leaves the old names in place but not
// known on disk. A failing rename 2 is the undo itself, so the new state stays. A rename over a
// file is not undone, because the old target is already gone; one failed sync therefore gives
// NewNotOnDisk, where a plain rename gives Unchanged.
const Case kCases[] = {
    {"rename: done", Op::Rename, 0, {}, TDiskOutcome::Done, Holds::New},
    {"rename: the rename fails", Op::Rename, 1, {}, TDiskOutcome::Unchanged, Holds::Old},
    {"rename: the folder's sync fails", Op::Rename, 0, {1}, TDiskOutcome::Unchanged, Holds::Old},
    {"rename: the sync of the undo fails too", Op::Rename, 0, {kAll}, TDiskOutcome::OldNotOnDisk, Holds::Old},
    {"rename: the undo fails", Op::Rename, 2, {kAll}, TDiskOutcome::NewNotOnDisk, Holds::New},
    {"rename over a file: the sync fails", Op::RenameOver, 0, {1}, TDiskOutcome::NewNotOnDisk, Holds::New},
    {"rename across: done", Op::RenameAcross, 0, {}, TDiskOutcome::Done, Holds::New},
    {"rename across: the first sync fails", Op::RenameAcross, 0, {1}, TDiskOutcome::Unchanged, Holds::Old},
    {"rename across: the second sync fails", Op::RenameAcross, 0, {2}, TDiskOutcome::Unchanged, Holds::Old},
    {"rename across: the undo's second sync fails", Op::RenameAcross, 0, {2, 4}, TDiskOutcome::OldNotOnDisk,
     Holds::Old},
    {"exchange: done", Op::Exchange, 0, {}, TDiskOutcome::Done, Holds::New},
    {"exchange: the swap fails", Op::Exchange, 1, {}, TDiskOutcome::Unchanged, Holds::Old},
    {"exchange: the first sync fails", Op::Exchange, 0, {1}, TDiskOutcome::Unchanged, Holds::Old},
    {"exchange: the second sync fails", Op::Exchange, 0, {2}, TDiskOutcome::Unchanged, Holds::Old},
    {"exchange: the sync of the undo fails too", Op::Exchange, 0, {kAll}, TDiskOutcome::OldNotOnDisk, Holds::Old},
    {"exchange: the undo fails", Op::Exchange, 2, {kAll}, TDiskOutcome::NewNotOnDisk, Holds::New},
    {"write: done", Op::Write, 0, {}, TDiskOutcome::Done, Holds::New},
    {"write: the swap fails", Op::Write, 1, {}, TDiskOutcome::Unchanged, Holds::Old},
    {"write: the folder's sync fails", Op::Write, 0, {1}, TDiskOutcome::Unchanged, Holds::Old},
    {"write: the sync of the undo fails too", Op::Write, 0, {kAll}, TDiskOutcome::OldNotOnDisk, Holds::Old},
    {"write: the undo fails", Op::Write, 2, {kAll}, TDiskOutcome::NewNotOnDisk, Holds::New},
    {"new file: the folder's sync fails", Op::WriteNew, 0, {1}, TDiskOutcome::Unchanged, Holds::Old},
    {"new file: the undo fails", Op::WriteNew, 2, {kAll}, TDiskOutcome::NewNotOnDisk, Holds::New},
    {"folder sync: done", Op::Sync, 0, {}, TDiskOutcome::Done, Holds::New},
    {"folder sync: it fails", Op::Sync, 0, {1}, TDiskOutcome::NewNotOnDisk, Holds::New},
};

// SetUp stops a case at once when faults cannot be injected, since the failing rows would then
// prove nothing. TearDown stops the faults even if an assertion left the body early; after a
// normal run it is a second Stop.
class DurableStep : public ::testing::TestWithParam<Case> {
protected:
  void SetUp() override { ASSERT_TRUE(fsfault::Active()); }
  void TearDown() override { fsfault::Stop(); }
  testsupport::TempDir dir;
};

// Lays out the names, arms the faults, runs one durable step, disarms, and then compares both the
// result told and the names on disk with the row.
TEST_P(DurableStep, TellsWhatTheDiskHolds) {
  const Case& c = GetParam();
  const fs::path a = dir.path() / "a", b = dir.path() / "b";
  fs::create_directories(a);
  fs::create_directories(b);
  // Source and target share folder a except in RenameAcross. That is why the rows for a move
  // across number a second folder sync, while a plain rename has one for the change and one for
  // the undo.
  const fs::path from = a / "Restore.tmp", to = (c.op == Op::RenameAcross ? b : a) / "Restore.ready";
  const fs::path file = a / "vndbconf2";
  switch (c.op) {
    case Op::Rename:
    // What is renamed here is a folder with a file in it; in RenameOver it is a file, as it has to
    // replace one.
    case Op::RenameAcross: WriteFile(from / "BR", "list"); break;
    case Op::RenameOver:
      WriteFile(from, "new");
      WriteFile(to, "old");
      break;
    // The two names lie in different folders, so an exchange too has two folders to sync.
    case Op::Exchange:
      WriteFile(a / "Backup/BT", "old");
      WriteFile(b / "Backup.new/BT", "new");
      break;
    case Op::Write: WriteFile(file, "old"); break;
    case Op::WriteNew:
    case Op::Sync: break;
  }

  // Started after the layout is written, so that the counters below see the calls of the step
  // alone.
  fsfault::Start(dir.str());
  int renames = 0, syncs = 0;
  fsfault::FailWhen(
      [&](const fsfault::Call& call) {
        // The count starts at 1, so a failingRename of 0 never matches. In the row "write: the
        // swap fails" a second rename would pass; that Unchanged is expected there shows that EIO
        // does not send the writer on to a plain replace.
        if (call.kind == fsfault::Kind::Rename) return ++renames == c.failingRename;
        // Syncs of files pass and are not counted, so the numbers in the rows mean folder syncs
        // whether or not the step syncs a file first.
        if (call.kind != fsfault::Kind::Sync || !fs::is_directory(call.path)) return false;
        ++syncs;
        return c.failingSyncs.count(kAll) > 0 || c.failingSyncs.count(syncs) > 0;
      },
      EIO);
  TDiskResult r;
  switch (c.op) {
    case Op::Rename:
    case Op::RenameOver:
    case Op::RenameAcross: r = durable::Rename(from.string(), to.string()); break;
    case Op::Exchange: r = durable::Exchange((b / "Backup.new").string(), (a / "Backup").string()); break;
    case Op::Write:
    case Op::WriteNew: r = durable::WriteFile(file.string(), "new"); break;
    case Op::Sync: r = durable::SyncFolder(a.string()); break;
  }
  // Stopped before the checks, so that they read the disk undisturbed, and before the counters
  // that the predicate holds by reference go out of scope.
  fsfault::Stop();

  EXPECT_EQ(r.outcome, c.outcome);
  EXPECT_EQ(r.Done(), c.outcome == TDiskOutcome::Done);
  if (r.Done()) {
    EXPECT_EQ(r.error, 0);
    EXPECT_TRUE(r.reason.empty()) << r.reason;
  } else {
    // The disk's error is kept even when the undo succeeds: Unchanged still has to say why nothing
    // was changed.
    EXPECT_EQ(r.error, EIO);
    testsupport::ExpectSwedish(r.reason);
    // A write names its file, the other steps folder a. The search also matches a longer path
    // below a, such as that of the source.
    const String named = c.op == Op::Write || c.op == Op::WriteNew ? file.string() : a.string();
    EXPECT_NE(r.reason.find(named), String::npos) << "the operator is told where: " << r.reason;
  }

  const bool changed = c.holds == Holds::New;
  switch (c.op) {
    case Op::Rename:
    case Op::RenameAcross:
      // The list must be under exactly one of the two names, so a copy left at both or lost from
      // both fails here.
      EXPECT_EQ(fs::exists(to / "BR"), changed);
      EXPECT_EQ(fs::exists(from / "BR"), !changed);
      break;
    case Op::RenameOver:
      EXPECT_EQ(ReadFile(to), changed ? "new" : "old");
      EXPECT_EQ(fs::exists(from), !changed);
      break;
    case Op::Exchange:
      EXPECT_EQ(ReadFile(a / "Backup/BT"), changed ? "new" : "old");
      EXPECT_EQ(ReadFile(b / "Backup.new/BT"), changed ? "old" : "new");
      break;
    case Op::Write:
    case Op::WriteNew: {
      if (changed)
        EXPECT_EQ(ReadFile(file), "new");
      else if (c.op == Op::Write)
        EXPECT_EQ(ReadFile(file), "old");
      else
        EXPECT_FALSE(fs::exists(file));
      // A temporary is left only where it holds the old content, and then
      // the result names it.
      std::vector<fs::path> left;
      // Folder a was empty before a write apart from the file itself, so whatever else is listed
      // was left by the writer.
      for (const auto& e : fs::directory_iterator(a))
        if (e.path() != file) left.push_back(e.path());
      // The message reads left[0] only when the expectation fails, and then the list has at least
      // one entry.
      if (r.keptOld.empty()) {
        EXPECT_TRUE(left.empty()) << left[0];
      } else {
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0].string(), r.keptOld);
        EXPECT_EQ(ReadFile(left[0]), "old");
        EXPECT_NE(r.reason.find(r.keptOld), String::npos) << r.reason;
      }
      break;
    }
    case Op::Sync: break;
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, DurableStep, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           // The test framework takes letters, digits and underscores in a name,
                           // so "rename: done" becomes "rename__done". Two rows whose names differ
                           // only in punctuation would collide.
                           String n;
                           for (const char* p = info.param.name; *p; ++p)
                             n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return n;
                         });

// A file system that cannot swap: the exchange tells it apart, so that the
// caller can move the names one at a time; the writer replaces the file.
TEST(DurableExchange, AFileSystemThatCannotSwapIsToldApart) {
  testsupport::TempDir dir;
  WriteFile(dir.path() / "x", "x");
  WriteFile(dir.path() / "y", "y");
  fsfault::Start(dir.str());
  // EINVAL is what Linux answers when a file system does not support the flag for a swap, so each
  // rename fails as it would there.
  fsfault::FailWhen([](const fsfault::Call& call) { return call.kind == fsfault::Kind::Rename; }, EINVAL);
  const TDiskResult r = durable::Exchange((dir.path() / "x").string(), (dir.path() / "y").string());
  fsfault::Stop();
  EXPECT_EQ(r.outcome, TDiskOutcome::Unchanged);
  EXPECT_TRUE(durable::ExchangeUnsupported(r.error));
  EXPECT_EQ(ReadFile(dir.path() / "x"), "x");

  // A missing path is no such file system: no second way helps.
  const TDiskResult missing = durable::Exchange((dir.path() / "x").string(), (dir.path() / "gone").string());
  // The faults are off by now, so this failure comes from the real file system.
  EXPECT_EQ(missing.outcome, TDiskOutcome::Unchanged);
  EXPECT_FALSE(durable::ExchangeUnsupported(missing.error));
}

// A file for its owner's eyes only is made so from its first byte on disk.
TEST(DurableWrite, AnOwnersFileIsReadableByItsOwnerOnly) {
  testsupport::TempDir dir;
  const fs::path file = dir.path() / "VERuriviz.reg";
  ASSERT_TRUE(durable::WriteFile(file.string(), "secret", true).Done());
  // Compared as a whole, so a bit for the group, for others or for execution fails as well.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  // Written again without the flag, the file becomes readable by others: the mode follows the
  // latest write, not the file it replaces.
  ASSERT_TRUE(durable::WriteFile(file.string(), "open").Done());
  EXPECT_NE(fs::status(file).permissions() & fs::perms::others_read, fs::perms::none);
}

// A writer killed halfway leaves its temporary, which a later writer in
// that folder removes: the first write of this process there lists the
// folder for it, the writes after it do not list it again.
TEST(DurableWrite, AFolderIsListedForDeadTemporariesOnce) {
  testsupport::TempDir dir;
  const fs::path other = dir.path() / "andra";
  fs::create_directories(other);
  // This yields a process id that belongs to no running process. The child leaves by _exit, so it
  // runs none of the test program's exit handlers, and the wait reaps it, since an unreaped child
  // still counts as a process.
  pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ASSERT_GT(dead, 0);
  ::waitpid(dead, nullptr, 0);
  // The name carries the dead writer's process id, which is how a later writer can tell that
  // nobody will finish this file.
  const fs::path left = dir.path() / (".lista.vrcopy-" + std::to_string(dead) + "-Ab12Cd");
  WriteFile(left, "half a list");
  fsfault::Start(dir.str());
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(durable::WriteFile((dir.path() / ("fil" + std::to_string(i))).string(), "x").Done());
  ASSERT_TRUE(durable::WriteFile((other / "fil").string(), "x").Done());
  ASSERT_TRUE(durable::WriteFile((other / "fil").string(), "y").Done());
  // Folder andra lies inside the first folder, yet each count is 1: a listing is counted for the
  // folder listed, not for the one above it.
  const long listed = fsfault::Listings(dir.str()), listedOther = fsfault::Listings(other.string());
  fsfault::Stop();
  EXPECT_FALSE(fs::exists(left)) << "the dead writer's temporary is left";
  EXPECT_EQ(listed, 1);
  EXPECT_EQ(listedOther, 1);
}

}  // namespace
