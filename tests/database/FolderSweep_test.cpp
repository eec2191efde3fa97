// Backup, restore, the take-back of a restore and the start's recovery,
// failed with an error and killed at every call that changes the disk, and
// the recovery that follows failed and killed at each of its own calls. After
// the next start one invariant holds: every table of the database is there,
// whole, and from one state (before or after); the backup is whole, old or
// new; nothing the operator made is gone; every message is Swedish.
// Beside it, the hand-made states of docs/folder-states.md: each working
// name empty, partial, a file, without its proof, and an operator's own
// copy beside a database. The start finishes them provably, or refuses
// with a message naming the thing and changes nothing.
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "database/DatabaseSchema.h"
#include "database/dbfolders.h"
#include "platform/data/db.h"
#include "platform/os/exchange.h"
#include "platform/runtime/strings.h"
#include "tests/support/fsfault.h"
#include "tests/support/killedchild.h"
#include "tests/database/namedtables.h"
#include "tests/support/testsupport.h"

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// ---------------------------------------------------------------- the database as the operator has it


// Every table of a state carries the state's number in its header's user
// version, so that a table of one state beside one of another shows.
void Tag(const fs::path& folder, char state) {
  for (const TemplateTable& t : DelegateDatabaseTables()) {
    const fs::path p = folder / t.FileName;
    String bytes = ReadFile(p);
    ASSERT_GT(bytes.size(), 64u) << p;
    bytes[63] = state;
    WriteFile(p, bytes);
  }
}

using Digests = std::map<String, size_t>;

Digests TableDigests(const fs::path& folder) {
  Digests out;
  for (const TemplateTable& t : DelegateDatabaseTables()) {
    std::error_code ec;
    const fs::path p = folder / t.FileName;
    out[t.FileName] = fs::is_regular_file(p, ec) ? testsupport::HashOfFile(p) : 0;
  }
  return out;
}

// Every path under a folder with a digest of its content. With `anyWriter`
// a writer's temporary is named without the process that wrote it: a state
// left by one killed child is then the state left by another.
std::map<String, size_t> Tree(const fs::path& root, bool anyWriter = false) {
  std::map<String, size_t> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const bool folder = it->is_directory();
    String name = it->path().lexically_relative(root).string();
    if (const size_t at = name.find(".vrcopy-"); anyWriter && at != String::npos) name = name.substr(0, at) + "~";
    out[name] += folder ? 1 : testsupport::HashOfFile(it->path());
  }
  return out;
}

// A message the operator reads holds no sentence of the system's English.
void ExpectSwedish(const String& message) {
  static const char* const english[] = {" the ", "No such", "Input/output", "rror", "ailed", "annot",
                                        "ermission", "denied", "not found", "irectory", "File ", " file "};
  for (const char* word : english) EXPECT_EQ(message.find(word), String::npos) << message;
}

String Lead(int id) {
  const String text = LoadStr(id);
  return text.substr(0, text.find('%'));
}

const char* const kLeftovers[] = {"Backup.new", "Backup.old", "Restore.tmp", "Restore.ready", "Restore.undo"};

enum class State { Before, Backed, Mixed };
const char* StateName(State s) { return s == State::Before ? "before" : s == State::Backed ? "backed up" : "mixed"; }

// The folders and files laid once per program: the database with its
// tables from before (Bo in Syd), its backup (Anna in Norr), a file and a
// folder of the operator's, and the list naming it.
struct Pristine {
  testsupport::TempDir folder, app;
  Digests before, backed;
  Pristine() {
    WriteTemplateFolder((app.path() / "DBTemplates").string(), DelegateDatabaseTables());
    WriteTemplateFolder((app.path() / "DBTemplates2").string(), SharedTables());
    const fs::path db = folder.path() / "DB_1";
    WriteTemplateFolder(db.string(), DelegateDatabaseTables());
    testsupport::NameFirstRows(db, "Anna", "Norr");
    Tag(db, 1);
    TUtFileOperation op;
    op.Options = {foFilesOnly, foNoConfirmation, foSimpleProgress, foSilent};
    String error;
    if (!BackupDatabaseFolder(op, db.string(), error)) ADD_FAILURE() << error;
    testsupport::NameFirstRows(db, "Bo", "Syd");
    Tag(db, 2);
    WriteFile(db / "DelegateLog_20250301.DB", "attendance kept after the backup");
    WriteFile(db / "Egna/anteckning.txt", "the operator's own folder");
    WriteFile(folder.path() / "vndbconf2", "Årsmöte\r\n\\DB_1\r\n");
    fs::create_directories(folder.path() / "VERuriviz");
    before = TableDigests(db);
    backed = TableDigests(db / "Backup");
  }
};

Pristine& Laid() {
  static Pristine* p = new Pristine;
  return *p;
}

enum class Op { Backup, BackupWithoutSwap, Restore, TakeBack };
const char* OpName(Op op) {
  switch (op) {
    case Op::Backup: return "Backup";
    case Op::BackupWithoutSwap: return "BackupWithoutSwap";
    case Op::Restore: return "Restore";
    case Op::TakeBack: return "TakeBack";
  }
  return "?";
}

class FolderStates {
public:
  FolderStates() { op_.Options = {foFilesOnly, foNoConfirmation, foSimpleProgress, foSilent}; }
  ~FolderStates() { ClearHooks(); }

  fs::path Root() const { return user_.data() / "Vorlan/VNDB"; }
  fs::path Db() const { return Root() / "DB_1"; }

  void Lay(const fs::path& from) {
    std::error_code ec;
    fs::remove_all(Root(), ec);
    fs::create_directories(Root().parent_path());
    // Linked, not copied: no operation writes into a file in place.
    fs::copy(from, Root(), fs::copy_options::recursive | fs::copy_options::create_hard_links);
  }
  void Lay() { Lay(Laid().folder.path()); }

  static void ClearHooks() {
    exchange::testing::SetExchangeRefused(false);
    exchange::testing::SetRenameFault(nullptr);
  }

  // The operation as the manager runs it; its message, if any.
  String RunOp(Op op) {
    if (op == Op::BackupWithoutSwap) exchange::testing::SetExchangeRefused(true);
    if (op == Op::TakeBack)
      exchange::testing::SetRenameFault([](const String& from, const String&) {
        return from.find("Restore.ready/Seating.DB") != String::npos ? EIO : 0;
      });
    String error;
    if (op == Op::Backup || op == Op::BackupWithoutSwap) {
      if (BackupDatabaseFolder(op_, Db().string(), error)) error.clear();
    } else if (RestoreDatabaseFolder(op_, Db().string(), error) == TRestoreResult::Restored) {
      error.clear();
    }
    ClearHooks();
    return error;
  }

  // The start's step; its problems, each a message the operator reads.
  std::vector<String> Start() {
    TDatabaseFolders start;
    TDatabaseFolders::SelectionStore store{[] { return 0; }, [](int) {}};
    start.PrepareDatabaseFolders(op_, store, Laid().app.str());
    return start.Problems;
  }

  State Which(const fs::path& folder, String& detail) {
    const Digests now = TableDigests(folder);
    if (now == Laid().before) return State::Before;
    if (now == Laid().backed) return State::Backed;
    for (const auto& [name, digest] : now)
      detail += name + (digest == 0 ? " missing; " : digest == Laid().before.at(name) ? " before; "
                                                   : digest == Laid().backed.at(name) ? " backed up; " : " other; ");
    return State::Mixed;
  }

  // The invariant, after a start that had nothing left to put right but a
  // restore to take back.
  void ExpectProvable(Op op) {
    const std::vector<String> problems = Start();
    for (const String& p : problems) {
      ExpectSwedish(p);
      EXPECT_TRUE(p.find(Lead(15043)) != String::npos || p.find(Lead(15107)) != String::npos) << p;
    }
    String detail;
    const State db = Which(Db(), detail);
    EXPECT_NE(db, State::Mixed) << "the database: " << detail;
    // Byte for byte the tables of a checked state: they pass the check too.
    EXPECT_TRUE(HasWholeBackup(Db().string()));
    const State backup = Which(Db() / "Backup", detail);
    EXPECT_NE(backup, State::Mixed) << "the backup: " << detail;
    if (op == Op::Backup || op == Op::BackupWithoutSwap) {
      EXPECT_EQ(db, State::Before) << StateName(db);
    } else {
      EXPECT_EQ(backup, State::Backed) << StateName(backup);
      // A restored database keeps its tables from before, whole.
      if (db == State::Backed) {
        EXPECT_TRUE(fs::exists(Db() / "BeforeRestore/BR"));
        EXPECT_EQ(Which(Db() / "BeforeRestore", detail), State::Before) << detail;
      }
    }
    EXPECT_EQ(ReadFile(Db() / "DelegateLog_20250301.DB"), "attendance kept after the backup");
    EXPECT_EQ(ReadFile(Db() / "Egna/anteckning.txt"), "the operator's own folder");
    for (const char* name : kLeftovers) EXPECT_FALSE(fs::exists(Db() / name)) << name;
    std::error_code ec;
    for (fs::directory_iterator it(Db(), ec), end; !ec && it != end; it.increment(ec))
      EXPECT_NE(it->path().extension(), ".discard") << it->path();
  }

  TUtFileOperation op_;
  testsupport::ScopedUserFolders user_;
};

// ---------------------------------------------------------------- the sweep

struct Shard {
  Op op;
  int index, count;
};
void PrintTo(const Shard& s, std::ostream* os) { *os << OpName(s.op) << " " << s.index + 1 << "/" << s.count; }

class FolderSweep : public ::testing::TestWithParam<Shard>, protected FolderStates {
protected:
  // Counts the mutating calls of `work` on a freshly laid folder.
  long CountSteps(const std::function<void()>& lay, const std::function<void()>& work) {
    lay();
    fsfault::Start(Root().string());
    work();
    return fsfault::Stop();
  }

  // Runs `work` failed at step `at`, or killed there in a child; the
  // messages it gave are checked to be Swedish.
  void Fault(bool kill, long at, const std::function<String()>& work) {
    if (!kill) {
      fsfault::Start(Root().string());
      fsfault::FailAt(at, EIO);
      const String message = work();
      EXPECT_EQ(fsfault::FaultedStep(), at);
      fsfault::Stop();
      ExpectSwedish(message);
      return;
    }
    testsupport::RunKilledChild(true, [&](const std::function<void()>& stopHere) {
      fsfault::Start(Root().string());
      fsfault::StopAt(at, stopHere);
      work();
      return 0;
    });
  }

  // After the operation stopped at a step: the start that follows, failed
  // and killed at each of its own steps, and each time the invariant after
  // the next start. A kill of the start is taken as what it leaves on disk:
  // one run copies the folder before each of its steps.
  void SweepTheRecoveryOf(Op op, const fs::path& state) {
    auto start = [&] {
      String all;
      for (const String& p : Start()) all += p + "\n";
      return all;
    };
    testsupport::TempDir copies;
    Lay(state);
    fsfault::Start(Root().string());
    fsfault::OnEachStep([&](long step) {
      fs::copy(Root(), copies.path() / std::to_string(step), fs::copy_options::recursive);
    });
    ExpectSwedish(start());
    const long steps = fsfault::Stop();
    ExpectProvable(op);
    for (long at = 1; at <= steps && !HasFailure(); ++at) {
      SCOPED_TRACE("the start killed at its step " + std::to_string(at) + " of " + std::to_string(steps));
      Lay(copies.path() / std::to_string(at));
      ExpectProvableOnce(op);
    }
    for (long at = 1; at <= steps && !HasFailure(); ++at) {
      SCOPED_TRACE("the start failed at its step " + std::to_string(at) + " of " + std::to_string(steps));
      Lay(state);
      Fault(false, at, start);
      ExpectProvableOnce(op);
    }
  }

  // The start after a state met before ends as it ended then: a sync, or a
  // step that failed and was tidied, leaves the disk as the step before it.
  void ExpectProvableOnce(Op op) {
    if (proven_.insert(Tree(Root())).second) ExpectProvable(op);
  }

private:
  std::set<std::map<String, size_t>> proven_;
};

TEST_P(FolderSweep, EveryErrorAndEveryKillAndTheRecoveryAfterEach) {
  const Shard shard = GetParam();
  ASSERT_TRUE(fsfault::Active());
  const long steps = CountSteps([&] { Lay(); }, [&] { RunOp(shard.op); });
  ASSERT_GT(steps, 10);
  testsupport::TempDir state;
  // A state met before has had its recovery swept: the recovery depends on
  // nothing but what is on disk.
  std::set<std::map<String, size_t>> swept;
  for (long at = 1 + shard.index; at <= steps && !HasFailure(); at += shard.count)
    for (bool kill : {false, true}) {
      SCOPED_TRACE(std::string(OpName(shard.op)) + (kill ? " killed" : " failed") + " at its step " +
                   std::to_string(at) + " of " + std::to_string(steps));
      Lay();
      Fault(kill, at, [&] { return RunOp(shard.op); });
      ClearHooks();
      if (!swept.insert(Tree(Root(), true)).second) {
        ExpectProvable(shard.op);
        continue;
      }
      std::error_code ec;
      fs::remove_all(state.path() / "root", ec);
      fs::copy(Root(), state.path() / "root", fs::copy_options::recursive);
      SweepTheRecoveryOf(shard.op, state.path() / "root");
    }
}

std::vector<Shard> Shards() {
  std::vector<Shard> out;
  for (Op op : {Op::Backup, Op::BackupWithoutSwap, Op::Restore, Op::TakeBack})
    for (int i = 0; i < 16; ++i) out.push_back({op, i, 16});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Steps, FolderSweep, ::testing::ValuesIn(Shards()), [](const auto& info) {
  return std::string(OpName(info.param.op)) + "_" + std::to_string(info.param.index + 1) + "of" +
         std::to_string(info.param.count);
});

// ---------------------------------------------------------------- the hand-made states

struct HandMade {
  const char* what;
  std::function<void(const fs::path& db)> lay;
  // The name the start's message gives when it refuses; null when the
  // start finishes the state provably.
  const char* named;
};

void CopyTables(const fs::path& from, const fs::path& to, size_t count) {
  fs::create_directories(to);
  size_t n = 0;
  for (const TemplateTable& t : DelegateDatabaseTables())
    if (n++ < count) fs::copy_file(from / t.FileName, to / t.FileName, fs::copy_options::overwrite_existing);
}
const size_t kAll = 1000;

// A restore as the program leaves it when it cannot move a table in nor
// take itself back: Restore.ready with its markers, nothing moved yet. As
// Restore.undo it is what a take-back stopped at its start leaves.
void LeaveMarkedRestore(const fs::path& d, const char* as = "Restore.ready") {
  TUtFileOperation op;
  op.Options = {foFilesOnly, foNoConfirmation, foSimpleProgress, foSilent};
  exchange::testing::SetRenameFault([](const String& from, const String& to) {
    return from.find("/Restore.ready/") != String::npos || to.find("Restore.undo") != String::npos ? EIO : 0;
  });
  String error;
  EXPECT_EQ(RestoreDatabaseFolder(op, d.string(), error), TRestoreResult::Unfinished) << error;
  exchange::testing::SetRenameFault(nullptr);
  if (String(as) != "Restore.ready") fs::rename(d / "Restore.ready", d / as);
}

void Garble(const fs::path& table) {
  String bytes = ReadFile(table);
  for (size_t i = bytes.size() / 4; i < bytes.size() / 2; ++i) bytes[i] = static_cast<char>(0xA5);
  WriteFile(table, bytes);
}

const HandMade kHandMade[] = {
    {"an empty Backup.new", [](const fs::path& d) { fs::create_directories(d / "Backup.new"); }, nullptr},
    {"a partial Backup.new", [](const fs::path& d) { CopyTables(d, d / "Backup.new", 3); }, nullptr},
    {"a whole Backup.new beside the whole backup",
     [](const fs::path& d) { fs::copy(d / "Backup", d / "Backup.new", fs::copy_options::recursive); }, nullptr},
    {"a file Backup.new", [](const fs::path& d) { WriteFile(d / "Backup.new", "notes"); }, "Backup.new"},
    {"an empty Backup.old", [](const fs::path& d) { fs::create_directories(d / "Backup.old"); }, nullptr},
    {"a file Backup.old", [](const fs::path& d) { WriteFile(d / "Backup.old", "notes"); }, "Backup.old"},
    {"the backup without its marker and a whole Backup.old",
     [](const fs::path& d) {
       fs::copy(d / "Backup", d / "Backup.old", fs::copy_options::recursive);
       fs::remove(d / "Backup/BT");
     },
     nullptr},
    {"an empty Restore.tmp", [](const fs::path& d) { fs::create_directories(d / "Restore.tmp"); }, nullptr},
    {"a partial Restore.tmp", [](const fs::path& d) { CopyTables(d / "Backup", d / "Restore.tmp", 4); }, nullptr},
    {"a file Restore.tmp", [](const fs::path& d) { WriteFile(d / "Restore.tmp", "notes"); }, "Restore.tmp"},
    {"an empty Restore.ready", [](const fs::path& d) { fs::create_directories(d / "Restore.ready"); },
     "Restore.ready"},
    {"a partial Restore.ready", [](const fs::path& d) { CopyTables(d / "Backup", d / "Restore.ready", 4); },
     "Restore.ready"},
    {"a Restore.ready of whole tables with an empty BeforeRestore",
     [](const fs::path& d) {
       CopyTables(d / "Backup", d / "Restore.ready", kAll);
       fs::create_directories(d / "Restore.ready/BeforeRestore");
     },
     "Restore.ready"},
    {"a Restore.ready of whole tables and a whole copy from before, without proof",
     [](const fs::path& d) {
       CopyTables(d / "Backup", d / "Restore.ready", kAll);
       CopyTables(d, d / "Restore.ready/BeforeRestore", kAll);
     },
     "Restore.ready"},
    {"a marked Restore.ready whose copy from before has no proof",
     [](const fs::path& d) {
       CopyTables(d / "Backup", d / "Restore.ready", kAll);
       CopyTables(d, d / "Restore.ready/BeforeRestore", 5);
       WriteFile(d / "Restore.ready/RR", "");
     },
     "Restore.ready"},
    {"a file Restore.ready", [](const fs::path& d) { WriteFile(d / "Restore.ready", "notes"); }, "Restore.ready"},
    {"an empty Restore.undo", [](const fs::path& d) { fs::create_directories(d / "Restore.undo"); },
     "Restore.undo"},
    {"a Restore.undo with an empty BeforeRestore",
     [](const fs::path& d) { fs::create_directories(d / "Restore.undo/BeforeRestore"); }, "Restore.undo"},
    {"a Restore.undo half removed",
     [](const fs::path& d) {
       CopyTables(d, d / "Restore.undo/BeforeRestore", 3);
       WriteFile(d / "Restore.undo/RR", "");
     },
     "Restore.undo"},
    {"a file Restore.undo", [](const fs::path& d) { WriteFile(d / "Restore.undo", "notes"); }, "Restore.undo"},
    {"an empty BeforeRestore", [](const fs::path& d) { fs::create_directories(d / "BeforeRestore"); }, nullptr},
    {"a partial BeforeRestore", [](const fs::path& d) { CopyTables(d, d / "BeforeRestore", 2); }, nullptr},
    {"a file BeforeRestore", [](const fs::path& d) { WriteFile(d / "BeforeRestore", "notes"); }, "BeforeRestore"},
    {"a discard half removed",
     [](const fs::path& d) { CopyTables(d, d / "Restore.undo.discard/BeforeRestore", 2); }, nullptr},
    {"the operator's own copy DB_1.old", [](const fs::path& d) { fs::copy(d, d.string() + ".old", fs::copy_options::recursive); },
     "DB_1.old"},
    {"the operator's own folder DB_1.restore",
     [](const fs::path& d) { CopyTables(d, d.string() + ".restore", 2); }, "DB_1.restore"},
    {"an older release's database taken aside, DB_1.old without DB_1",
     [](const fs::path& d) { fs::rename(d, d.string() + ".old"); }, nullptr},
    // Markers over content changed after they were written: by a hand or a
    // damaged disk. A marker proves only what it lists.
    {"a marked Restore.ready missing a table",
     [](const fs::path& d) {
       LeaveMarkedRestore(d);
       fs::remove(d / "Restore.ready/Delegate.DB");
     },
     "Restore.ready"},
    {"a marked Restore.ready with a sound table not its own",
     [](const fs::path& d) {
       LeaveMarkedRestore(d);
       fs::copy_file(d / "Region.db", d / "Restore.ready/Region.db", fs::copy_options::overwrite_existing);
     },
     "Restore.ready"},
    {"a marked Restore.ready with a torn table",
     [](const fs::path& d) {
       LeaveMarkedRestore(d);
       Garble(d / "Restore.ready/Seating.DB");
     },
     "Restore.ready"},
    {"a marked Restore.undo with an empty BeforeRestore",
     [](const fs::path& d) {
       LeaveMarkedRestore(d, "Restore.undo");
       for (auto& e : fs::directory_iterator(d / "Restore.undo/BeforeRestore"))
         if (e.path().filename() != "BR") fs::remove(e.path());
     },
     "Restore.undo"},
    {"a marked Restore.undo with a partial BeforeRestore",
     [](const fs::path& d) {
       LeaveMarkedRestore(d, "Restore.undo");
       size_t n = 0;
       for (const TemplateTable& t : DelegateDatabaseTables())
         if (n++ % 2) fs::remove(d / "Restore.undo/BeforeRestore" / t.FileName);
     },
     "Restore.undo"},
    {"a marked Restore.undo with a torn table in BeforeRestore",
     [](const fs::path& d) {
       LeaveMarkedRestore(d, "Restore.undo");
       Garble(d / "Restore.undo/BeforeRestore/Delegate.DB");
     },
     "Restore.undo"},
    {"a marked Restore.undo whose BeforeRestore lost the attendance log",
     [](const fs::path& d) {
       LeaveMarkedRestore(d, "Restore.undo");
       fs::remove(d / "Restore.undo/BeforeRestore/DelegateLog_20250301.DB");
     },
     "Restore.undo"},
};

void PrintTo(const HandMade& c, std::ostream* os) { *os << c.what; }

class HandMadeStates : public ::testing::TestWithParam<HandMade>, protected FolderStates {};

TEST_P(HandMadeStates, AreFinishedProvablyOrNamedAndLeft) {
  const HandMade& c = GetParam();
  Lay();
  c.lay(Db());
  if (!c.named) {
    // Finished: provable, and no message.
    const auto problems = Start();
    EXPECT_TRUE(problems.empty()) << problems[0];
    ExpectProvable(Op::Backup);
    String detail;
    EXPECT_EQ(Which(Db() / "Backup", detail), State::Backed) << detail;
    return;
  }
  const auto laid = Tree(Root());
  const auto problems = Start();
  ASSERT_FALSE(problems.empty());
  bool named = false;
  for (const String& p : problems) {
    ExpectSwedish(p);
    named = named || p.find(c.named) != String::npos;
  }
  EXPECT_TRUE(named) << problems[0];
  EXPECT_EQ(Tree(Root()), laid);
}

INSTANTIATE_TEST_SUITE_P(Table, HandMadeStates, ::testing::ValuesIn(kHandMade), [](const auto& info) {
  String name;
  for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
});

}  // namespace
