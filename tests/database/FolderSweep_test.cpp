// Backup, restore, the take-back of a restore and the start's recovery,
// failed with an error, killed, and cut off by a power cut (what was not
// synced is gone) at every call that changes the disk, and the recovery that
// follows failed, killed and cut off at each of its own calls. After the next
// start one invariant holds: every table of the database is there, whole,
// and from one state (before or after); the backup is whole, old or new;
// nothing the operator made is gone; every message is Swedish; and the state
// is the one the operator was told: new after an operation reported done,
// old after one reported failed.
// Beside it, the hand-made states of docs/folder-states.md: each working
// name empty, partial, a file, without its proof, and an operator's own
// copy beside a database. The start finishes them provably, or refuses
// with a message naming the thing and changes nothing.
#include "tests/database/foldersweep.h"

namespace {

struct Shard {
  Op op;
  int index, count;
};
void PrintTo(const Shard& s, std::ostream* os) { *os << OpName(s.op) << " " << s.index + 1 << "/" << s.count; }

class FolderSweep : public ::testing::TestWithParam<Shard>, protected FolderSweeper {
protected:
  FolderSweep() {
    static Memo backups, restores;
    Share(Backs(GetParam().op) ? &backups : &restores);
  }
};

TEST_P(FolderSweep, EveryErrorEveryKillEveryPowerCutAndTheRecoveryAfterEach) {
  const Shard shard = GetParam();
  ASSERT_TRUE(fsfault::Active());
  const size_t sweptBefore = memo_->swept.size(), provenBefore = memo_->proven.size();
  const size_t workedBefore = worked_->size();
  testsupport::TempDir cuts, cut;
  Told plain = Told::Nothing;
  const long steps = CountSteps([&] { Lay(); }, [&] { plain = RunOp(shard.op); }, cuts.path(),
                                [&](long change) { return change % shard.count == shard.index; });
  ASSERT_GT(steps, 10);
  ASSERT_EQ(plain, shard.op == Op::TakeBack ? Told::Failed : Told::Done);
  // The steps that sync a folder: each is failed with the taking back after
  // it as well, a change left made but not known on disk.
  Lay();
  fsfault::Start(Root().string(), true);
  RunOp(shard.op);
  fsfault::Stop();
  ClearHooks();
  const std::vector<fsfault::Call> calls = fsfault::Recorded();
  enum class How { Failed, Killed, SyncAndUndoFailed };
  for (long at = 1 + shard.index; at <= steps && !HasFailure(); at += shard.count)
    for (How how : {How::Failed, How::Killed, How::SyncAndUndoFailed}) {
      const bool kill = how == How::Killed;
      if (how == How::SyncAndUndoFailed &&
          (at >= steps || static_cast<size_t>(at) > calls.size() || calls[at - 1].kind != fsfault::Kind::Sync))
        continue;
      SCOPED_TRACE(std::string(OpName(shard.op)) +
                   (kill ? " killed" : how == How::Failed ? " failed" : " failed with the step after") +
                   " at its step " + std::to_string(at) + " of " + std::to_string(steps));
      Lay();
      std::error_code ec;
      fs::remove_all(cut.path() / "end", ec);
      const Told told =
          Fault(kill, at, shard.op, kill ? fs::path() : cut.path() / "end", how == How::SyncAndUndoFailed);
      ClearHooks();
      // The manager told done or failed: the database stays open, and the
      // operator goes on working in it before the next start.
      const bool work = (told == Told::Done || told == Told::Failed) && !worked_->count(WorkKey());
      fs::remove_all(cut.path() / "worked", ec);
      if (work) fs::copy(Root(), cut.path() / "worked", fs::copy_options::recursive);
      SweepState(shard.op, told);
      if (work && !HasFailure()) {
        SCOPED_TRACE("then worked in");
        Lay(cut.path() / "worked");
        TDatabaseFolders running;
        Running(running);
        ExpectWorkKept(running);
      }
      if (kill || HasFailure()) continue;
      // The power goes after the failed run: what it did not sync is gone.
      SCOPED_TRACE("then cut off by a power cut");
      SweepState(shard.op, told, cut.path() / "end");
    }
  const size_t beforeCuts = memo_->swept.size();
  SweepPowerCuts(shard.op, cuts.path(), steps, plain, shard.index == 0);
  std::cout << "[ states   ] " << beforeCuts - sweptBefore
            << " new after errors and kills (and power cuts after errors), " << memo_->swept.size() - beforeCuts
            << " more after power cuts; " << memo_->proven.size() - provenBefore << " new starts checked; "
            << worked_->size() - workedBefore << " new states worked in\n";
}

// Under ctest eight tests share a process: the two backups' shards in one,
// the restore's and the take-back's in the other.
std::vector<Shard> Shards() {
  std::vector<Shard> out;
  for (Op op : {Op::Backup, Op::BackupWithoutSwap, Op::Restore, Op::TakeBack})
    for (int i = 0; i < 4; ++i) out.push_back({op, i, 4});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Steps, FolderSweep, ::testing::ValuesIn(Shards()), [](const auto& info) {
  return std::string(OpName(info.param.op)) + "_" + std::to_string(info.param.index + 1) + "of" +
         std::to_string(info.param.count);
});

// The invariant reads a start's news by its whole text: a restore told
// finished and one told taken back begin alike, and each must leave its
// own tables.
TEST(FolderSweepNews, ARestoreFinishedIsToldApartFromOneTakenBack) {
  struct Case {
    int id;
    News news;
  } const cases[] = {
      {15107, News::Finished}, {15108, News::TakenBack}, {15043, News::TakenBack}, {15026, News::Other},
  };
  for (const Case& c : cases) {
    const String told = Format(LoadStr(c.id).c_str(), "/data/DB_Standard", "Disken är full.");
    EXPECT_EQ(NewsOf(told), c.news) << told;
  }
}

// A restore into a database folder that holds no table, only its backup
// (what a backup is for): its copy from before lists no file. Stopped
// anywhere after its point of no return (failed, killed, cut off), it is
// finished by the start, or was taken back as told; never left for the
// operator as a restore that cannot be proven.
class RestoreIntoAFolderWithoutTables : public ::testing::Test, protected FolderSweeper {
protected:
  void LayWithoutTables() {
    Lay();
    std::vector<fs::path> own;
    for (const auto& e : fs::directory_iterator(Db()))
      if (e.path().filename() != "Backup") own.push_back(e.path());
    for (const fs::path& p : own) fs::remove_all(p);
  }
  bool HoldsATable() const {
    for (const TemplateTable& t : DelegateDatabaseTables())
      if (fs::exists(Db() / t.FileName)) return true;
    return false;
  }
  // The start after it: the database usable, no working folder left, the
  // backup as it was, and every table the backup's (restored) or none
  // (taken back).
  End ExpectTheStartSettlesIt() {
    TDatabaseFolders start;
    String said;
    for (const String& p : Start(start)) said += p + "\n";
    ExpectSwedish(said);
    EXPECT_TRUE(start.IsUsable(0)) << kInvariant << "left shut: " << said;
    EXPECT_EQ(ClassifyDatabaseFolder(Db()).row, TFolderRow::Clean) << kInvariant;
    for (const char* name : kLeftovers) EXPECT_FALSE(fs::exists(Db() / name)) << kInvariant << name;
    String detail;
    EXPECT_EQ(Which(Db() / "Backup", detail), State::Backed) << kInvariant << detail;
    const bool none = !HoldsATable();
    EXPECT_TRUE(none || TableDigests(Db()) == Laid().backed) << kInvariant << "the database: " << detail;
    return none ? End::Old : End::New;
  }
};

TEST_F(RestoreIntoAFolderWithoutTables, StoppedAfterItsPointOfNoReturnIsFinishedByTheStart) {
  ASSERT_TRUE(fsfault::Active());
  LayWithoutTables();
  fsfault::Start(Root().string(), true);
  ASSERT_EQ(RunOp(Op::Restore), Told::Done);
  const long steps = fsfault::Stop();
  // The point of no return: Restore.tmp renamed to Restore.ready.
  const std::vector<fsfault::Call> calls = fsfault::Recorded();
  long commit = 0;
  for (size_t i = 0; i < calls.size() && commit == 0; ++i)
    if (calls[i].kind == fsfault::Kind::Rename && fs::path(calls[i].path).filename() == "Restore.tmp")
      commit = static_cast<long>(i) + 1;
  ASSERT_GT(commit, 0);
  ASSERT_LT(commit, steps);
  EXPECT_EQ(ExpectTheStartSettlesIt(), End::New);
  for (long at = commit + 1; at <= steps && !HasFailure(); ++at)
    for (bool kill : {false, true}) {
      SCOPED_TRACE(std::string(kill ? "killed" : "failed") + " at its step " + std::to_string(at) + " of " +
                   std::to_string(steps));
      LayWithoutTables();
      const Told told = Fault(kill, at, Op::Restore);
      const End end = ExpectTheStartSettlesIt();
      // Killed after its commit, the restore is the start's to finish.
      if (kill) {
        EXPECT_EQ(end, End::New) << kInvariant;
      }
      ExpectAsTold(told, {end});
    }
  testsupport::TempDir cuts;
  const long counted = CountSteps([&] { LayWithoutTables(); }, [&] { RunOp(Op::Restore); }, cuts.path());
  ASSERT_EQ(counted, steps);
  for (long at = commit + 1; at <= steps + 1 && !HasFailure(); ++at) {
    const fs::path image = at > steps ? cuts.path() / "end" : cuts.path() / std::to_string(at);
    if (!fs::exists(image)) continue;
    SCOPED_TRACE("cut off by a power cut at its step " + std::to_string(at) + " of " + std::to_string(steps));
    Lay(image);
    // The commit reached the disk, or nothing of the restore did.
    const bool committed = fs::exists(Db() / "Restore.ready") || HoldsATable();
    const End end = ExpectTheStartSettlesIt();
    if (committed) {
      EXPECT_EQ(end, End::New) << kInvariant;
    }
  }
}

class FolderSyncs : public ::testing::Test, protected FolderSweeper {};

TEST_F(FolderSyncs, DISABLED_WhichTheStatesRelyOn) {
  for (Op op : {Op::Backup, Op::BackupWithoutSwap, Op::Restore, Op::TakeBack}) {
    Lay();
    fsfault::Start(Root().string(), true, true);
    RunOp(op);
    fsfault::Stop();
    const std::vector<fsfault::Call> calls = fsfault::Recorded();
    long syncs = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
      if (calls[i].kind != fsfault::Kind::Sync) continue;
      const long n = ++syncs;
      ::testing::TestPartResultArray caught;
      {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &caught);
        caught_ = &caught;
        testsupport::TempDir cuts;
        Told told = Told::Nothing;
        fsfault::SkipSyncs([n](long k, const fsfault::Call&, const fsfault::Call&) { return k == n; });
        const long steps = CountSteps([&] { Lay(); }, [&] { told = RunOp(op); }, cuts.path());
        fsfault::SkipSyncs(nullptr);
        for (long at = 0; at <= steps && caught.size() == 0; ++at) {
          const fs::path cut = at == 0 ? cuts.path() / "end" : cuts.path() / std::to_string(at);
          if (!fs::exists(cut)) continue;
          Lay(cut);
          ExpectAsTold(at == 0 ? told : Told::Nothing, {ExpectProvable(op)});
        }
        caught_ = nullptr;
      }
      const String base = Root().string();
      String path = calls[i].path.rfind(base, 0) == 0 ? calls[i].path.substr(base.size()) : calls[i].path;
      String before = i > 0 ? std::string(fsfault::KindName(calls[i - 1].kind)) + " " + calls[i - 1].path : "";
      if (before.find(base) != String::npos) before.erase(before.find(base), base.size());
      std::cout << OpName(op) << " sync " << n << " " << path << " (after " << before << "): "
                << (caught.size() ? "relied on" : "made up for") << "\n";
    }
  }
}

void PrintTo(const HandMade& c, std::ostream* os) { *os << c.what; }

class HandMadeStates : public ::testing::TestWithParam<HandMade>, protected FolderStates {};

TEST_P(HandMadeStates, AreFinishedProvablyOrNamedAndLeft) { CheckHandMade(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Table, HandMadeStates, ::testing::ValuesIn(kHandMade), [](const auto& info) {
  String name;
  for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
});

void PrintTo(const DiscardRefused& c, std::ostream* os) { *os << c.what; }

class HandMadeStatesDiscardRefused : public ::testing::TestWithParam<DiscardRefused>, protected FolderStates {};

TEST_P(HandMadeStatesDiscardRefused, KeepTheDatabaseShutUntilTheNextStartDiscards) { CheckDiscardRefused(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Table, HandMadeStatesDiscardRefused, ::testing::ValuesIn(kDiscardsRefused),
                         [](const auto& info) { return info.param.folder == String("Restore.ready") ? "Finish" : "TakeBack"; });

}  // namespace
