// Mutation runs on the program's own code. Three of its files are linked
// here in a copy made at build time (Mutate.cmake) that holds mutants, each
// switched on by its number: a sync moved or left out, a checksum not
// compared, an outcome told the other way round. With one switched on, the
// sweep of the states it touches must fail on the invariant or on what the
// operator was told, never on a crash or a step count alone; with none, the
// same sweeps pass. A mutant the power-cut model cannot tell apart from the
// program is named here as such, and its sweep must pass: a sharper model
// would show here first.
#include "tests/database/foldersweep.h"

namespace vrmutant {
int active = 0;
}

namespace {

// What a mutant's sweep runs: the power cuts of an operation's undisturbed
// run (with the recovery after each swept), or the hand-made states.
struct Run {
  enum Kind { PowerCuts, HandMadeStates } kind;
  Op op = Op::Backup;
  bool journalled = true;  // false: each folder's names reach the disk at its own sync
};
const Run kHandMadeRun{Run::HandMadeStates};

struct CodeMutant {
  int id;
  const char* what;
  std::vector<Run> runs;
  // The check that catches it (kInvariant, kAsTold, kWorkKept); null for
  // one the model cannot tell apart from the program.
  const char* caughtBy;
};

const CodeMutant kMutants[] = {
    {1, "a sync moved after its marker", {{Run::PowerCuts, Op::Backup}, {Run::PowerCuts, Op::Restore}}, nullptr},
    {2, "a checksum not compared", {kHandMadeRun}, kInvariant},
    {3, "a backup told failed when made", {{Run::PowerCuts, Op::Backup}}, kAsTold},
    {4, "a restore taken back told done", {{Run::PowerCuts, Op::TakeBack}}, kAsTold},
    {5, "the recovery acting without the database check", {kHandMadeRun}, kInvariant},
    {6, "the destination folder synced second", {{Run::PowerCuts, Op::Restore, false}}, kInvariant},
    {6, "the destination folder synced second, on a journalling file system", {{Run::PowerCuts, Op::Restore}},
     nullptr},
    {7, "a rename told done before its folders are synced", {{Run::PowerCuts, Op::BackupWithoutSwap}}, kAsTold},
    {8, "a copied table's data not synced", {{Run::PowerCuts, Op::Backup}}, kInvariant},
    {9, "the atomic writer's folder sync left out", {{Run::PowerCuts, Op::Backup}}, kInvariant},
    {10, "the copy from before not compared with its list", {kHandMadeRun}, kInvariant},
    // The recovery finds the working folder still there and stops itself
    // (15280): the database stays shut, as the program leaves it.
    {11, "a refused discard told done", {kHandMadeRun}, nullptr},
    {12, "a table written back not synced before its rename", {{Run::PowerCuts, Op::TakeBack}}, kInvariant},
    {13, "a Restore.undo classified by one of its two lists", {kHandMadeRun}, kInvariant},
    {14, "a Restore.ready with files left and no copy from before classified as moved in", {kHandMadeRun},
     kInvariant},
};

void PrintTo(const CodeMutant& m, std::ostream* os) { *os << m.id << ": " << m.what; }

class MutantSweeper : protected FolderSweeper {
protected:
  void RunAll(const std::vector<Run>& runs) {
    for (const Run& r : runs) {
      if (Failing()) break;
      if (r.kind == Run::HandMadeStates) {
        for (const HandMade& c : kHandMade) {
          if (Failing()) break;
          SCOPED_TRACE(c.what);
          CheckHandMade(c);
        }
        for (const DiscardRefused& c : kDiscardsRefused) {
          if (Failing()) break;
          SCOPED_TRACE(String(c.what) + ", its discard refused");
          CheckDiscardRefused(c);
        }
        continue;
      }
      SCOPED_TRACE(String(OpName(r.op)) + (r.journalled ? "" : ", each folder's names synced on their own"));
      fsfault::Journalled(r.journalled);
      testsupport::TempDir cuts;
      Told plain = Told::Nothing;
      const long steps = CountSteps([&] { Lay(); }, [&] { plain = RunOp(r.op); }, cuts.path());
      SweepPowerCuts(r.op, cuts.path(), steps, plain, true);
      fsfault::Journalled(true);
    }
  }
};

class CodeMutants : public ::testing::TestWithParam<CodeMutant>, protected MutantSweeper {};

TEST_P(CodeMutants, AreCaughtByTheInvariantOrWhatTheOperatorWasTold) {
  const CodeMutant& m = GetParam();
  ASSERT_TRUE(fsfault::Active());
  Laid();  // the pristine folders, made by the program as it is
  ::testing::TestPartResultArray caught;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &caught);
    caught_ = &caught;
    vrmutant::active = m.id;
    RunAll(m.runs);
    vrmutant::active = 0;
    caught_ = nullptr;
  }
  // A crash ends the program, a hang its time; anything else that failed
  // here (a step count, a message in English) is no catch either.
  String by, other;
  for (int i = 0; i < caught.size(); ++i) {
    const String message = caught.GetTestPartResult(i).message();
    const bool checked = m.caughtBy && message.find(m.caughtBy) != String::npos;
    (checked ? by : other) += message + "\n";
  }
  if (!m.caughtBy) {
    EXPECT_EQ(caught.size(), 0) << m.what << ": told apart from the program; the model is sharper than "
                                << "docs/folder-states.md says:\n" << other;
    std::cout << "[ not told ] " << m.what << "\n";
    return;
  }
  EXPECT_FALSE(by.empty()) << m.what << ": not caught by " << m.caughtBy
                           << (other.empty() ? String("(the sweep passes)") : "only by:\n" + other);
  if (by.empty()) return;
  // The check, and the state it failed on (the innermost trace).
  const size_t trace = by.find("Google Test trace:\n");
  const String where = trace == String::npos ? String() : by.substr(trace + 19, by.find('\n', trace + 19) - trace - 19);
  std::cout << "[ caught   ] " << m.what << ": " << by.substr(0, by.find('\n'))
            << (where.empty() ? "" : "; at " + where.substr(where.find(": ") + 2)) << "\n";
}

INSTANTIATE_TEST_SUITE_P(Mutation, CodeMutants, ::testing::ValuesIn(kMutants), [](const auto& info) {
  String name;
  for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
});

// The same sweeps with no mutant on: the copies hold the program as it is.
class WithoutAMutant : public ::testing::TestWithParam<Run>, protected MutantSweeper {};

TEST_P(WithoutAMutant, TheSweepsPass) {
  ASSERT_TRUE(fsfault::Active());
  ASSERT_EQ(vrmutant::active, 0);
  RunAll({GetParam()});
}

INSTANTIATE_TEST_SUITE_P(Runs, WithoutAMutant,
                         ::testing::Values(kHandMadeRun, Run{Run::PowerCuts, Op::Restore, false}), [](const auto& info) {
                           return String(info.param.kind == Run::HandMadeStates ? "HandMadeStates"
                                                                                : "RestorePowerCutsEachFolderOnItsOwn");
                         });

}  // namespace
