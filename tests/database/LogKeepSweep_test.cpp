// The start's keep of an attendance log left by a conference that never
// ended (a dated copy made in steps, renamed into place, then the log
// emptied by a rename), failed with an error, killed, and cut off by a power
// cut (what was not synced is gone) at every call of it that changes the
// disk. After the next start every row of the log is in exactly one
// place: one dated copy holds them all, the log is empty, and no copy is
// begun, empty or doubled. The fees are made from these rows.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <memory>
#include <vector>

#include "database/DataModule1.h"
#include "database/DatabaseSchema.h"
#include "platform/data/tablelock.h"
#include "platform/runtime/strings.h"
#include "tests/support/fsfault.h"
#include "tests/support/killedchild.h"
#include "tests/support/says.h"
#include "tests/support/testsupport.h"

namespace fs = std::filesystem;

namespace {

using LogRows = std::vector<String>;

// Every row of a table file, in order; nullopt when it cannot be read.
std::optional<LogRows> RowsOf(const fs::path& file) {
  try {
    TComponent owner;
    auto* t = new TTable(&owner);
    t->DatabaseName = file.parent_path().string();
    t->TableName = file.filename().string();
    t->Open();
    LogRows rows;
    for (t->First(); !t->Eof(); t->Next())
      rows.push_back(t->FieldByName("DelegateID")->AsString() + " " + t->FieldByName("SeatNumber")->AsString() + " " +
                     t->FieldByName("EventType")->AsString() + " " + t->FieldByName("EventTime")->AsString());
    return rows;
  } catch (const Exception&) {
    return std::nullopt;
  }
}

class LogKeep : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(fsfault::Active());
    // Many steps of the copy, each asked whether the end has come.
    tablelock::testing::SetStepBytes(4096);
    root_ = fs::canonical(dir_.path());
    WriteTemplateFolder(root_.string(), DelegateDatabaseTables());
    {
      std::unique_ptr<TDM1> dm = Start();
      for (int i = 1; i <= 400; ++i)
        dm->LogArrived(i % 40 + 1, i % 40 + 1, Format("09:%02d:%02d", i / 60 % 60, i % 60));
    }
    rows_ = *RowsOf(root_ / "DelegateLog.DB");
    ASSERT_EQ(rows_.size(), 400u);
    fs::copy(root_, laid_.path() / "db", fs::copy_options::recursive);
  }
  void TearDown() override { tablelock::testing::SetStepBytes(0); }

  // The start of the data module, as the program's: the log left in the
  // folder is kept before the tables open. What it told goes to `told`.
  std::unique_ptr<TDM1> Start(std::vector<String>* told = nullptr) {
    std::unique_ptr<TDM1> dm = Module(told);
    dm->DataModuleCreate();
    return dm;
  }
  // The data module before its tables open, its hooks set as the program's.
  std::unique_ptr<TDM1> Module(std::vector<String>* told = nullptr) {
    auto dm = std::make_unique<TDM1>();
    auto tell = [told](const String& text) {
      if (told) told->push_back(text);
    };
    dm->ShowError = tell;
    dm->ShowMessageBox = [tell](const String& text, int, int, int) {
      tell(text);
      return int(mrOk);
    };
    dm->Clock = [] { return EncodeDateTime(2026, 12, 12, 16, 30, 5, 0); };
    dm->SetDatabaseFolder(root_.string());
    return dm;
  }
  // The start's keep alone (the rest of the start writes other tables);
  // what it told, the start's own notice of the copy among it.
  void Keep(std::vector<String>* told = nullptr) {
    std::unique_ptr<TDM1> dm = Module(told);
    String kept;
    dm->KeepLeftoverDelegateLog(root_.string(), kept);
    if (told && !kept.empty()) told->push_back(Format(LoadStr(13920).c_str(), kept.c_str()));
  }

  // The folder as laid, or as `from` holds it.
  void Lay(const fs::path& from = {}) {
    fs::remove_all(root_);
    fs::copy(from.empty() ? laid_.path() / "db" : from, root_, fs::copy_options::recursive);
  }

  // The next start, undisturbed, and what it leaves: the log empty, one
  // dated copy holding every row of the log as it was, nothing begun.
  void ExpectNextStartKeepsEveryRowOnce() {
    std::vector<String> told;
    Start(&told).reset();
    for (const String& t : told) testsupport::ExpectSwedish(t, "the next start");
    std::vector<fs::path> copies;
    for (const auto& e : fs::directory_iterator(root_)) {
      const String name = e.path().filename().string();
      EXPECT_NE(name.rfind("~DelegateLog_", 0), 0u) << "a copy begun is left: " << name;
      if (name.rfind("DelegateLog_", 0) == 0) copies.push_back(e.path());
    }
    EXPECT_EQ(RowsOf(root_ / "DelegateLog.DB"), std::optional<LogRows>(LogRows{})) << "the log is not emptied";
    ASSERT_EQ(copies.size(), 1u) << "the rows are kept " << copies.size() << " times";
    const std::optional<LogRows> kept = RowsOf(copies[0]);
    ASSERT_TRUE(kept) << copies[0] << " cannot be read: the rows are gone";
    EXPECT_EQ(*kept, rows_) << copies[0] << " does not hold the log's rows";
  }

  // What the keep told was so: a copy told made holds every row; a log told
  // left as it was, or not emptied, still does. An emptying told not known
  // on disk may have either.
  void ExpectAsTold(const std::vector<String>& told) {
    const fs::path log = root_ / "DelegateLog.DB";
    using testsupport::Says;
    using testsupport::Where;
    // The copy's path: the line after the first line break.
    const auto copyIn = [](const String& t) {
      const size_t from = t.find("\r\n") + 2;
      return fs::path(t.substr(from, t.find("\r\n", from) - from));
    };
    for (const String& t : told) {
      testsupport::ExpectSwedish(t, "the start");
      if (Says(t, 13921, {}, Where::Whole)) {
        EXPECT_EQ(RowsOf(log), std::optional<LogRows>(rows_)) << "told left as it was: " << t;
        continue;
      }
      // 13922 and 13923 begin as 13920 does, and a path may hold any text.
      ASSERT_TRUE(Says(t, 13920, {}, Where::Whole) || Says(t, 13922, {}, Where::Whole) ||
                  Says(t, 13923, {}, Where::Whole))
          << t;
      EXPECT_EQ(RowsOf(copyIn(t)), std::optional<LogRows>(rows_)) << "told kept: " << t;
      if (Says(t, 13923, {}, Where::Whole)) {
        EXPECT_EQ(RowsOf(log), std::optional<LogRows>(rows_)) << "told not emptied: " << t;
      }
    }
  }

  // The keep's power cuts, an image wherever a sync put more on disk, and
  // the next start on each; the number of images.
  int SweepPowerCuts() {
    testsupport::TempDir cuts;
    Lay();
    fsfault::Start(root_.string(), false, true);
    long kept = -1;
    fsfault::OnEachStep([&](long step) {
      if (fsfault::SyncsKept() == kept) return;
      kept = fsfault::SyncsKept();
      fsfault::PowerCut((cuts.path() / std::to_string(step)).string());
    });
    Keep();
    fsfault::PowerCut((cuts.path() / "end").string());
    fsfault::Stop();
    int images = 0;
    for (const auto& e : fs::directory_iterator(cuts.path())) {
      SCOPED_TRACE("a power cut at the keep's step " + e.path().filename().string());
      Lay(e.path());
      ExpectNextStartKeepsEveryRowOnce();
      ++images;
    }
    return images;
  }

  testsupport::TempDir dir_, laid_;
  fs::path root_;
  LogRows rows_;
};

TEST_F(LogKeep, EveryErrorEveryKillEveryPowerCutAndTheNextStart) {
  // The keep's calls that change the disk, counted once.
  Lay();
  fsfault::Start(root_.string());
  std::vector<String> plain;
  Keep(&plain);
  const long steps = fsfault::Stop();
  ASSERT_GT(steps, 10);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0], Format(LoadStr(13920).c_str(), (root_ / "DelegateLog_20261212_163005.DB").c_str()));

  testsupport::TempDir cut;
  for (long at = 1; at <= steps && !HasFailure(); ++at)
    for (bool kill : {false, true}) {
      SCOPED_TRACE(std::string(kill ? "killed" : "failed") + " at the keep's step " + std::to_string(at) + " of " +
                   std::to_string(steps));
      Lay();
      if (kill) {
        testsupport::RunKilledChild(true, [&](const std::function<void()>& stopHere) {
          fsfault::Start(root_.string());
          fsfault::StopAt(at, stopHere);
          Keep();
          return 0;
        });
        ExpectNextStartKeepsEveryRowOnce();
        continue;
      }
      std::vector<String> told;
      fsfault::Start(root_.string(), false, true);
      fsfault::FailAt(at, EIO);
      Keep(&told);
      EXPECT_EQ(fsfault::FaultedStep(), at);
      std::error_code ec;
      fs::remove_all(cut.path() / "end", ec);
      fsfault::PowerCut((cut.path() / "end").string());
      fsfault::Stop();
      ExpectAsTold(told);
      ExpectNextStartKeepsEveryRowOnce();
      // The power goes after the failed keep: what it did not sync is gone.
      SCOPED_TRACE("then cut off by a power cut");
      Lay(cut.path() / "end");
      ExpectNextStartKeepsEveryRowOnce();
    }
  const int images = SweepPowerCuts();
  EXPECT_GT(images, 3);
  std::cout << "[ swept    ] " << steps << " steps failed and killed, " << images << " power cuts\n";
}

// The sweep sees a sync of the keep left out: without the sync of the
// copy's bytes, a power cut after its rename leaves an empty copy beside the
// emptied log.
TEST_F(LogKeep, TheSweepCatchesTheCopysSyncLeftOut) {
  fsfault::SkipSyncs([](long, const fsfault::Call& sync, const fsfault::Call&) {
    const String name = fs::path(sync.path).filename().string();
    return name.rfind("~DelegateLog_2", 0) == 0;
  });
  ::testing::TestPartResultArray caught;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &caught);
    SweepPowerCuts();
  }
  fsfault::SkipSyncs(nullptr);
  EXPECT_GT(caught.size(), 0) << "a power cut loses the rows, and the sweep does not see it";
}

}  // namespace
