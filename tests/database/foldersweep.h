#pragma once
// The sweep of backup, restore, the take-back of a restore and the start's
// recovery (FolderSweep_test.cpp), and the hand-made states of
// docs/folder-states.md: the folders as the operator has them, the
// operations as the manager runs them, and the checks after each start.
// The mutation runs (mutants/) link it over the program's files changed.
// Included by one file of a program.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

#include "database/DatabaseSchema.h"
#include "database/dbfolders.h"
#include "database/dbworkfolders.h"
#include "database/dbbackup.h"
#include "database/dbrecovery.h"
#include "platform/data/db.h"
#include "platform/os/durable.h"
#include "platform/runtime/strings.h"
#include "tests/support/fsfault.h"
#include "tests/support/killedchild.h"
#include "tests/support/says.h"
#include "tests/database/markedrestore.h"
#include "tests/database/namedtables.h"
#include "tests/support/testsupport.h"

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// Each check of the invariant, of what the operator was told and of the
// operator's work says so in its message: a mutation run counts only these,
// not a crash, a step count or a message in English.
const char* const kInvariant = "[invariant] ";
const char* const kAsTold = "[as told] ";
const char* const kWorkKept = "[work kept] ";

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
testsupport::FolderDigest Tree(const fs::path& root, bool anyWriter = false) {
  return testsupport::DigestOfTree(root, anyWriter ? testsupport::Temporaries::AnyWriter
                                                   : testsupport::Temporaries::Kept);
}

using testsupport::ExpectSwedish;

// What a start may tell after an operation the program's own steps ended
// anywhere: a restore finished (the backup's tables in force), or taken
// back at once or by the start (the tables from before in force). The
// start's texts for the two begin alike.
enum class News { Finished, TakenBack, Other };
News NewsOf(const String& told) {
  if (testsupport::Says(told, 15107)) return News::Finished;
  if (testsupport::Says(told, 15043) || testsupport::Says(told, 15108)) return News::TakenBack;
  return News::Other;
}

const char* RowName(TFolderRow row) {
  switch (row) {
    case TFolderRow::Clean: return "Clean";
    case TFolderRow::TableIsLink: return "TableIsLink";
    case TFolderRow::NameTaken: return "NameTaken";
    case TFolderRow::MarkerNotFile: return "MarkerNotFile";
    case TFolderRow::TwoRestores: return "TwoRestores";
    case TFolderRow::UndoUnproven: return "UndoUnproven";
    case TFolderRow::Undo: return "Undo";
    case TFolderRow::Gathering: return "Gathering";
    case TFolderRow::ReadyUnread: return "ReadyUnread";
    case TFolderRow::ReadyUnproven: return "ReadyUnproven";
    case TFolderRow::Ready: return "Ready";
    case TFolderRow::ReadyMovedIn: return "ReadyMovedIn";
    case TFolderRow::BackupPlaceTaken: return "BackupPlaceTaken";
    case TFolderRow::BackupAside: return "BackupAside";
  }
  return "?";
}

const char* const kLeftovers[] = {"Backup.new", "Backup.old", "Restore.tmp", "Restore.ready", "Restore.undo"};

enum class State { Before, Backed, Mixed };

// What the operator was told: nothing (the program was killed or the power
// went first), done, failed, or a message that says either may be in force.
enum class Told { Nothing, Done, Failed, Either };
const char* ToldName(Told t) {
  return t == Told::Nothing ? "nothing" : t == Told::Done ? "done" : t == Told::Failed ? "failed" : "either";
}
// Where a start left the operation: its old state or its new one (the
// backup replaced, the database restored).
enum class End { Old, New };
const char* StateName(State s) { return s == State::Before ? "before" : s == State::Backed ? "backed up" : "mixed"; }

// The operator's work: a delegate renamed through the tables, as the
// editor does.
void RenameADelegate(const fs::path& db) {
  // Laid folders are linked to the sweep's copies: the table written in
  // place gets a file of its own first.
  const fs::path table = db / "Delegate.DB", own = db / "Delegate.DB.own";
  fs::copy_file(table, own, fs::copy_options::overwrite_existing);
  fs::rename(own, table);
  TComponent owner;
  auto* t = new TTable(&owner);
  t->DatabaseName = db.string();
  t->TableName = "Delegate.DB";
  t->Open();
  t->Edit();
  t->FieldByName("FirstName")->SetAsString("Cilla");
  t->Post();
}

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

// What a start says it settled of a restore or backup stopped at its
// commit point (one the operator may have been told is not known on disk):
// news, each part by its whole text, and no fault.
bool SaysWhatItSettled(const TDatabaseFolders& start, const String& text) {
  const auto settled = [&](const String& part) {
    for (int i = 0; i < start.Count(); ++i)
      for (int id : {15281, 15282, 15283})
        for (const char* at : {"Backup.new", "Backup.old"}) {
          String said = Format(LoadStr(id).c_str(), start.DisplayName(i).c_str(), at);
          while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
          if (part == said) return true;
        }
    return false;
  };
  // A start may settle a backup in two steps, each told.
  for (size_t from = 0, to = 0; from <= text.size(); from = to + 4) {
    to = std::min(text.find("\r\n\r\n", from), text.size());
    if (!settled(text.substr(from, to - from))) return false;
  }
  return true;
}

bool Backs(Op op) { return op == Op::Backup || op == Op::BackupWithoutSwap; }

struct HandMade {
  const char* what;
  std::function<void(const fs::path& db)> lay;
  // The name the start's message gives when it refuses; null when the
  // start finishes the state provably.
  const char* named;
  // The row the state is in: what the recovery acts on first.
  TFolderRow row;
};

// A finish or take-back whose last step, the discard of its working folder,
// is refused at the start: the tables are already as it leaves them, but
// the folder is still there for the next recovery to look at.
struct DiscardRefused {
  const char* what;
  std::function<void(const fs::path& db)> lay;
  const char* folder;
  Told told;  // what its message says is in force
};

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
    durable::testing::SetExchangeRefused(false);
    durable::testing::SetRenameFault(nullptr);
  }

  // The operation as the manager runs it; what the operator is told.
  Told RunOp(Op op, String* message = nullptr) {
    if (op == Op::BackupWithoutSwap) durable::testing::SetExchangeRefused(true);
    if (op == Op::TakeBack)
      durable::testing::SetRenameFault([](const String& from, const String&) {
        return from.find("Restore.ready/Seating.DB") != String::npos ? EIO : 0;
      });
    String error;
    Told told = Told::Failed;
    if (Backs(op)) {
      bool notKnown = false;
      if (BackupDatabaseFolder(op_, Db().string(), error, &notKnown)) told = Told::Done;
      // Either copy may be the backup in force: says so.
      if (notKnown) told = Told::Either;
    } else {
      switch (RestoreDatabaseFolder(op_, Db().string(), error)) {
        case TRestoreResult::Restored: told = Told::Done; break;
        case TRestoreResult::Failed:
        case TRestoreResult::Damaged: told = Told::Failed; break;
        // Left for the next start, which finishes or takes it back: says so.
        case TRestoreResult::Unfinished:
        case TRestoreResult::NotKnown: told = Told::Either; break;
      }
    }
    ClearHooks();
    if (message) *message = told == Told::Done ? String() : error;
    return told;
  }

  // The start's step; its problems and its news, each a message the
  // operator reads.
  std::vector<String> Start() {
    TDatabaseFolders start;
    return Start(start);
  }
  // The same, keeping the folders as the running program holds them.
  std::vector<String> Start(TDatabaseFolders& start) {
    TDatabaseFolders::SelectionStore store{[] { return 0; }, [](int) {}};
    start.PrepareDatabaseFolders(op_, store, Laid().app.str());
    std::vector<String> said = start.Problems;
    said.insert(said.end(), start.News.begin(), start.News.end());
    return said;
  }

  // The folders as the running program holds them once a start has left
  // the database usable (the manager works on these).
  void Running(TDatabaseFolders& f) {
    f.AppDir = Laid().app.str() + "/";
    f.DatabaseRoot = Root().string();
    String error;
    ASSERT_TRUE(LoadDatabaseList(f.ListFileName(), f.DatabaseList, &error)) << error;
    f.SelectedDatabaseIndex = 0;
    f.DatabasePath = f.Folder(0);
  }

  // What the operator's work meets, for the memo: a folder under a discard
  // name by its name alone (the recovery removes it whatever it holds),
  // and no writer's temporary. A removal failed at each of its calls leaves
  // as many discards, and one state to work in.
  testsupport::FolderDigest WorkKey() const { return WorkKey(Tree(Root())); }
  // The same from the root's digest (`Tree`).
  static testsupport::FolderDigest WorkKey(const testsupport::FolderDigest& tree) {
    testsupport::FolderDigest key;
    for (const auto& [path, digest] : tree) {
      if (path.find(".vrcopy-") != std::string::npos) continue;
      const size_t at = path.find(".discard");
      if (at == std::string::npos)
        key[path] = digest;
      else
        key[path.substr(0, at + std::strlen(".discard"))] = "";
    }
    return key;
  }

  // The operator works in the database a start left usable: a delegate is
  // renamed through the tables, as the editor does. The recovery the
  // manager runs when it is shown, and the next start, must keep that work:
  // a recovery left half done by the start would otherwise replay over it.
  // Once for each state the operator meets (`worked_`).
  void ExpectWorkKept(TDatabaseFolders& start) {
    if (!start.IsUsable(0) || start.DatabasePath.empty()) return;
    if (!worked_->insert(WorkKey()).second) return;
    RenameADelegate(Db());
    const Digests worked = TableDigests(Db());
    const TRecoveryResult recovered = start.RecoverDatabase(0);
    EXPECT_TRUE(recovered.Done()) << kWorkKept << "the manager's recovery: " << recovered.error;
    EXPECT_EQ(TableDigests(Db()), worked) << kWorkKept << "the manager's recovery changed the tables worked in"
                                          << (recovered.told.empty() ? "" : ": " + recovered.told);
    String later;
    for (const String& p : Start()) later += p + "\n";
    EXPECT_EQ(TableDigests(Db()), worked) << kWorkKept << "the next start changed the tables worked in: " << later;
    TComponent owner;
    auto* t = new TTable(&owner);
    t->DatabaseName = Db().string();
    t->TableName = "Delegate.DB";
    t->Open();
    EXPECT_EQ(t->FieldByName("FirstName")->AsString(), "Cilla") << kWorkKept;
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
  // restore to take back; where the operation ended. The state found is a
  // row of the table the program's own steps leave, and the start leaves
  // the clean row.
  End ExpectProvable(Op op) {
    const TFolderState found = ClassifyDatabaseFolder(Db());
    EXPECT_FALSE(found.NeedsHand()) << kInvariant << "found in the row " << RowName(found.row) << " (" << found.at
                                    << "), which only the operator's hand settles";
    TDatabaseFolders start;
    std::vector<String> problems = Start(start);
    std::erase_if(problems, [&](const String& p) { return SaysWhatItSettled(start, p); });
    const TFolderState left = ClassifyDatabaseFolder(Db());
    EXPECT_EQ(left.row, TFolderRow::Clean) << kInvariant << "left in the row " << RowName(left.row) << " ("
                                           << left.at << ")";
    String detail;
    const State db = Which(Db(), detail);
    EXPECT_NE(db, State::Mixed) << kInvariant << "the database: " << detail;
    // Each message is news of a restore, and the tables are the ones it says.
    for (const String& p : problems) {
      ExpectSwedish(p);
      switch (NewsOf(p)) {
        case News::Finished: EXPECT_EQ(db, State::Backed) << kInvariant << StateName(db) << ", told " << p; break;
        case News::TakenBack: EXPECT_EQ(db, State::Before) << kInvariant << StateName(db) << ", told " << p; break;
        case News::Other: ADD_FAILURE() << kInvariant << "told " << p; break;
      }
    }
    // Byte for byte the tables of a checked state: they pass the check too.
    EXPECT_TRUE(HasWholeBackup(Db().string())) << kInvariant << "no whole backup";
    const State backup = Which(Db() / "Backup", detail);
    EXPECT_NE(backup, State::Mixed) << kInvariant << "the backup: " << detail;
    End end = End::Old;
    if (Backs(op)) {
      EXPECT_EQ(db, State::Before) << kInvariant << StateName(db);
      end = backup == State::Before ? End::New : End::Old;
    } else {
      EXPECT_EQ(backup, State::Backed) << kInvariant << StateName(backup);
      // A restored database keeps its tables from before, whole.
      if (db == State::Backed) {
        EXPECT_TRUE(fs::exists(Db() / "BeforeRestore/BR")) << kInvariant;
        EXPECT_EQ(Which(Db() / "BeforeRestore", detail), State::Before) << kInvariant << detail;
      }
      end = db == State::Backed ? End::New : End::Old;
    }
    EXPECT_EQ(ReadFile(Db() / "DelegateLog_20250301.DB"), "attendance kept after the backup") << kInvariant;
    EXPECT_EQ(ReadFile(Db() / "Egna/anteckning.txt"), "the operator's own folder") << kInvariant;
    for (const char* name : kLeftovers) EXPECT_FALSE(fs::exists(Db() / name)) << kInvariant << name;
    std::error_code ec;
    for (fs::directory_iterator it(Db(), ec), end; !ec && it != end; it.increment(ec))
      EXPECT_NE(it->path().extension(), ".discard") << kInvariant << it->path();
    if (!Failing()) ExpectWorkKept(start);
    return end;
  }

  // An operation told done stays done, one told failed leaves nothing
  // changed, whatever came after: `ends` are where the starts after it left it.
  static void ExpectAsTold(Told told, const std::set<End>& ends) {
    if (told == Told::Done) {
      EXPECT_FALSE(ends.count(End::Old)) << kAsTold << "told done, and a later start left the old state";
    }
    if (told == Told::Failed) {
      EXPECT_FALSE(ends.count(End::New)) << kAsTold << "told failed, and a later start left the new state";
    }
  }

  // The start on a hand-made state: it finishes it provably (no message),
  // or names the thing and changes nothing.
  void CheckHandMade(const HandMade& c) {
    Lay();
    c.lay(Db());
    const TFolderState found = ClassifyDatabaseFolder(Db());
    EXPECT_EQ(RowName(found.row), String(RowName(c.row))) << kInvariant << "classified at " << found.at;
    if (!c.named) {
      TDatabaseFolders start;
      std::vector<String> problems = Start(start);
      std::erase_if(problems, [&](const String& p) { return SaysWhatItSettled(start, p); });
      EXPECT_TRUE(problems.empty()) << kInvariant << problems[0];
      ExpectProvable(Op::Backup);
      String detail;
      EXPECT_EQ(Which(Db() / "Backup", detail), State::Backed) << kInvariant << detail;
      return;
    }
    const auto laid = Tree(Root());
    const auto problems = Start();
    ASSERT_FALSE(problems.empty()) << kInvariant << "nothing named";
    bool named = false;
    for (const String& p : problems) {
      ExpectSwedish(p);
      named = named || p.find(c.named) != String::npos;
    }
    EXPECT_TRUE(named) << kInvariant << problems[0];
    EXPECT_EQ(Tree(Root()), laid) << kInvariant << "a state named and left was changed";
  }

  // The start with the discard refused, then the next start. Until the
  // folder is gone the database stays shut: told usable, the operator
  // would work in it, and the folder's recovery come again over that work.
  void CheckDiscardRefused(const DiscardRefused& c) {
    Lay();
    c.lay(Db());
    const String bin = String("/") + c.folder + ".discard";
    durable::testing::SetRenameFault([bin](const String&, const String& to) {
      return to.size() >= bin.size() && to.compare(to.size() - bin.size(), String::npos, bin) == 0 ? EIO : 0;
    });
    TDatabaseFolders refused;
    String message;
    for (const String& p : Start(refused)) message += p + "\n";
    ClearHooks();
    ExpectSwedish(message);
    ASSERT_TRUE(fs::is_directory(Db() / c.folder)) << "the discard was not refused";
    EXPECT_FALSE(refused.IsUsable(0)) << "a recovery that left " << c.folder << " behind let the database open";
    EXPECT_NE(message.find(c.folder), String::npos) << message;
    if (refused.IsUsable(0)) {
      ExpectWorkKept(refused);
      return;
    }
    ExpectAsTold(c.told, {ExpectProvable(Op::Restore)});
  }

  // A mutation run catches the sweep's failures here instead of failing.
  bool Failing() const { return ::testing::Test::HasFailure() || (caught_ && caught_->size() > 0); }

  const ::testing::TestPartResultArray* caught_ = nullptr;
  // The states the operator worked in: by default this run's own.
  std::set<testsupport::FolderDigest> ownWorked_;
  std::set<testsupport::FolderDigest>* worked_ = &ownWorked_;
  TUtFileOperation op_;
  testsupport::ScopedUserFolders user_;
};


// ---------------------------------------------------------------- the sweep

class FolderSweeper : protected FolderStates {
protected:
  // Runs `work` on a freshly laid folder, counting its mutating calls. With
  // `cuts`, what a power cut leaves goes there: before a step, as cuts/<step>,
  // each time it changed (a sync came between), for the changes `take`
  // picks by their number from 1; and after the work, as cuts/end.
  long CountSteps(const std::function<void()>& lay, const std::function<void()>& work, const fs::path& cuts = {},
                  const std::function<bool(long)>& take = nullptr) {
    lay();
    fsfault::Start(Root().string(), false, !cuts.empty());
    long changes = 0, kept = -1;
    if (!cuts.empty())
      fsfault::OnEachStep([&](long step) {
        if (fsfault::SyncsKept() == kept) return;
        kept = fsfault::SyncsKept();
        if (!take || take(++changes)) fsfault::PowerCut((cuts / std::to_string(step)).string());
      });
    work();
    if (!cuts.empty()) fsfault::PowerCut((cuts / "end").string());
    return fsfault::Stop();
  }

  // Runs the operation failed at step `at`, or killed there in a child;
  // what it told (nothing when killed). The messages are checked to be
  // Swedish. With `cut`, what a power cut after the failed run leaves goes
  // there.
  // With `undoFails` the step after `at` fails too: a folder's sync and
  // the taking back of the change it was to put on disk, which leaves the
  // change made but not known on disk.
  Told Fault(bool kill, long at, Op op, const fs::path& cut = {}, bool undoFails = false) {
    if (!kill) {
      fsfault::Start(Root().string(), false, !cut.empty());
      if (undoFails)
        fsfault::FailWhen([at, n = 0L](const fsfault::Call&) mutable {
          ++n;
          return n == at || n == at + 1;
        });
      else
        fsfault::FailAt(at, EIO);
      String message;
      const Told told = RunOp(op, &message);
      EXPECT_EQ(fsfault::FaultedStep(), at);
      if (!cut.empty()) fsfault::PowerCut(cut.string());
      fsfault::Stop();
      ExpectSwedish(message);
      return told;
    }
    testsupport::RunKilledChild(true, [&](const std::function<void()>& stopHere) {
      fsfault::Start(Root().string());
      fsfault::StopAt(at, stopHere);
      RunOp(op);
      return 0;
    });
    return Told::Nothing;
  }

  // After the operation stopped at a step: the start that follows, failed,
  // killed and cut off at each of its own steps, and each time the invariant
  // after the next start; where those starts left the operation. A kill of
  // the start is taken as what it leaves on disk: one run copies the folder
  // before each of its steps, and what a power cut there leaves (the state
  // it began on taken as on disk) where a sync came between: elsewhere a
  // power cut leaves what it left at the step before.
  std::set<End> SweepTheRecoveryOf(Op op, const fs::path& state) {
    auto start = [&] {
      String all;
      for (const String& p : Start()) all += p + "\n";
      return all;
    };
    std::set<End> ends;
    testsupport::TempDir copies;
    Lay(state);
    fsfault::Start(Root().string(), false, true);
    long kept = -1;
    std::vector<long> cutAt;
    fsfault::OnEachStep([&](long step) {
      fs::copy(Root(), copies.path() / std::to_string(step), fs::copy_options::recursive);
      if (fsfault::SyncsKept() == kept) return;
      kept = fsfault::SyncsKept();
      cutAt.push_back(step);
      fsfault::PowerCut((copies.path() / ("cut" + std::to_string(step))).string());
    });
    ExpectSwedish(start());
    fsfault::PowerCut((copies.path() / "cutend").string());
    const long steps = fsfault::Stop();
    ends.insert(ExpectProvable(op));
    for (long at = 1; at <= steps && !Failing(); ++at) {
      SCOPED_TRACE("the start killed at its step " + std::to_string(at) + " of " + std::to_string(steps));
      ends.insert(ExpectProvableOnce(op, copies.path() / std::to_string(at)));
    }
    cutAt.push_back(steps + 1);
    for (const long at : cutAt) {
      if (Failing()) break;
      SCOPED_TRACE("the start cut off by a power cut at its step " + std::to_string(at) + " of " +
                   std::to_string(steps) + (at > steps ? " (after it)" : ""));
      ends.insert(ExpectProvableOnce(op, copies.path() / (at > steps ? String("cutend") : "cut" + std::to_string(at))));
    }
    for (long at = 1; at <= steps && !Failing(); ++at) {
      SCOPED_TRACE("the start failed at its step " + std::to_string(at) + " of " + std::to_string(steps));
      Lay(state);
      fsfault::Start(Root().string());
      fsfault::FailAt(at, EIO);
      TDatabaseFolders failed;
      String message;
      for (const String& p : Start(failed)) message += p + "\n";
      EXPECT_EQ(fsfault::FaultedStep(), at);
      SCOPED_TRACE(fsfault::FaultedCall());
      fsfault::Stop();
      ExpectSwedish(message);
      // A start that declared the database usable lets the operator work in
      // it before the next recovery: a state met before has had that tried.
      const auto tree = Tree(Root());
      const bool work = failed.IsUsable(0) && !worked_->count(WorkKey(tree));
      if (work) fs::copy(Root(), copies.path() / "usable", fs::copy_options::recursive);
      ends.insert(ExpectProvableOnce(op, tree));
      if (!work || Failing()) continue;
      Lay(copies.path() / "usable");
      fs::remove_all(copies.path() / "usable");
      ExpectWorkKept(failed);
    }
    return ends;
  }

  // The start after a state met before ends as it ended then: a sync, or a
  // step that failed and was tidied, leaves the disk as the step before it.
  End ExpectProvableOnce(Op op) { return ExpectProvableOnce(op, Tree(Root())); }
  // The same, with the root's digest taken already.
  End ExpectProvableOnce(Op op, const testsupport::FolderDigest& tree) {
    if (const auto found = memo_->proven.find(tree); found != memo_->proven.end()) return found->second;
    const End end = ExpectProvable(op);
    memo_->proven.emplace(tree, end);
    return end;
  }
  // The same for the state kept in `image`, laid only when not met before:
  // a power cut often leaves what a kill at the same step leaves.
  End ExpectProvableOnce(Op op, const fs::path& image) {
    const auto tree = Tree(image);
    if (const auto found = memo_->proven.find(tree); found != memo_->proven.end()) return found->second;
    Lay(image);
    const End end = ExpectProvable(op);
    memo_->proven.emplace(tree, end);
    return end;
  }

  // The state laid in the root after the operation stopped, what the
  // operator was told then, and the invariant after every start that can
  // follow. A state met before has had its recovery swept: the recovery
  // depends on nothing but what is on disk, so only what was told is
  // checked anew.
  void SweepState(Op op, Told told) { SweepState(op, told, Root()); }
  // The same for the state kept in `image` (a power cut's).
  void SweepState(Op op, Told told, const fs::path& image) {
    SCOPED_TRACE(std::string("told ") + ToldName(told));
    const auto tree = Tree(image, true);
    auto found = memo_->swept.find(tree);
    if (found == memo_->swept.end()) {
      std::error_code ec;
      fs::remove_all(state_.path() / "root", ec);
      fs::copy(image, state_.path() / "root", fs::copy_options::recursive);
      found = memo_->swept.emplace(tree, SweepTheRecoveryOf(op, state_.path() / "root")).first;
    }
    ExpectAsTold(told, found->second);
  }

  // The power cuts of an undisturbed run that CountSteps left in `cuts`:
  // before its steps (told nothing), and, with `afterIt`, after it, as told.
  void SweepPowerCuts(Op op, const fs::path& cuts, long steps, Told told, bool afterIt) {
    if (afterIt) {
      SCOPED_TRACE(std::string(OpName(op)) + " cut off by a power cut after it ended");
      SweepState(op, told, cuts / "end");
    }
    for (long at = 1; at <= steps && !Failing(); ++at) {
      if (!fs::exists(cuts / std::to_string(at))) continue;
      SCOPED_TRACE(std::string(OpName(op)) + " cut off by a power cut at its step " + std::to_string(at) + " of " +
                   std::to_string(steps));
      SweepState(op, Told::Nothing, cuts / std::to_string(at));
    }
  }

  // What the recoveries of the states met have shown: by default this
  // sweeper's own, or one shared by the sweeps of one operation.
  struct Memo {
    std::map<testsupport::FolderDigest, std::set<End>> swept;
    std::map<testsupport::FolderDigest, End> proven;
    std::set<testsupport::FolderDigest> worked;
  };
  void Share(Memo* memo) {
    memo_ = memo;
    worked_ = &memo->worked;
  }
  Memo own_;
  Memo* memo_ = &own_;

  testsupport::TempDir state_;
};

// The shards of one operation meet many of the same states (a kill at one
// step leaves what a failure at the next one tidies back to, a power cut
// what a kill leaves), and so do a backup with and without the exchange,
// and a restore and its take-back up to the failure: in one process they
// share what those states showed. A state is checked alike for operations
// of one kind.

// ---------------------------------------------------------------- the hand-made states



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
using testsupport::LeaveMarkedRestore;

void Garble(const fs::path& table) {
  String bytes = ReadFile(table);
  for (size_t i = bytes.size() / 4; i < bytes.size() / 2; ++i) bytes[i] = static_cast<char>(0xA5);
  WriteFile(table, bytes);
}

using testsupport::Relist;

// A marked restore whose every file has moved in and whose copy from before
// has taken its place in D: only the marker is left, as a finish whose
// discard was refused leaves it.
void LeaveMovedIn(const fs::path& d) {
  LeaveMarkedRestore(d);
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(d / "Restore.ready"))
    if (e.is_regular_file() && e.path().filename() != "RR") files.push_back(e.path());
  for (const fs::path& f : files) fs::rename(f, d / f.filename());
  fs::remove_all(d / "BeforeRestore");
  fs::rename(d / "Restore.ready/BeforeRestore", d / "BeforeRestore");
}

const HandMade kHandMade[] = {
    {"an empty Backup.new", [](const fs::path& d) { fs::create_directories(d / "Backup.new"); }, nullptr,
     TFolderRow::BackupAside},
    {"a partial Backup.new", [](const fs::path& d) { CopyTables(d, d / "Backup.new", 3); }, nullptr,
     TFolderRow::BackupAside},
    {"a whole Backup.new beside the whole backup",
     [](const fs::path& d) { fs::copy(d / "Backup", d / "Backup.new", fs::copy_options::recursive); }, nullptr,
      TFolderRow::BackupAside},
    {"a file Backup.new", [](const fs::path& d) { WriteFile(d / "Backup.new", "notes"); }, "Backup.new",
     TFolderRow::NameTaken},
    {"an empty Backup.old", [](const fs::path& d) { fs::create_directories(d / "Backup.old"); }, nullptr,
     TFolderRow::BackupAside},
    {"a file Backup.old", [](const fs::path& d) { WriteFile(d / "Backup.old", "notes"); }, "Backup.old",
     TFolderRow::NameTaken},
    {"the backup without its marker and a whole Backup.old",
     [](const fs::path& d) {
       fs::copy(d / "Backup", d / "Backup.old", fs::copy_options::recursive);
       fs::remove(d / "Backup/BT");
     },
     nullptr, TFolderRow::BackupAside},
    {"an empty Restore.tmp", [](const fs::path& d) { fs::create_directories(d / "Restore.tmp"); }, nullptr,
     TFolderRow::Gathering},
    {"a partial Restore.tmp", [](const fs::path& d) { CopyTables(d / "Backup", d / "Restore.tmp", 4); }, nullptr,
     TFolderRow::Gathering},
    {"a file Restore.tmp", [](const fs::path& d) { WriteFile(d / "Restore.tmp", "notes"); }, "Restore.tmp",
     TFolderRow::NameTaken},
    {"an empty Restore.ready", [](const fs::path& d) { fs::create_directories(d / "Restore.ready"); },
     "Restore.ready", TFolderRow::ReadyUnproven},
    {"a partial Restore.ready", [](const fs::path& d) { CopyTables(d / "Backup", d / "Restore.ready", 4); },
     "Restore.ready", TFolderRow::ReadyUnproven},
    {"a Restore.ready of whole tables with an empty BeforeRestore",
     [](const fs::path& d) {
       CopyTables(d / "Backup", d / "Restore.ready", kAll);
       fs::create_directories(d / "Restore.ready/BeforeRestore");
     },
     "Restore.ready", TFolderRow::ReadyUnproven},
    {"a Restore.ready of whole tables and a whole copy from before, without proof",
     [](const fs::path& d) {
       CopyTables(d / "Backup", d / "Restore.ready", kAll);
       CopyTables(d, d / "Restore.ready/BeforeRestore", kAll);
     },
     "Restore.ready", TFolderRow::ReadyUnproven},
    {"a marked Restore.ready whose copy from before has no proof",
     [](const fs::path& d) {
       CopyTables(d / "Backup", d / "Restore.ready", kAll);
       CopyTables(d, d / "Restore.ready/BeforeRestore", 5);
       WriteFile(d / "Restore.ready/RR", "");
     },
     "Restore.ready", TFolderRow::ReadyUnproven},
    {"a file Restore.ready", [](const fs::path& d) { WriteFile(d / "Restore.ready", "notes"); }, "Restore.ready",
     TFolderRow::NameTaken},
    {"an empty Restore.undo", [](const fs::path& d) { fs::create_directories(d / "Restore.undo"); },
     "Restore.undo", TFolderRow::UndoUnproven},
    {"a Restore.undo with an empty BeforeRestore",
     [](const fs::path& d) { fs::create_directories(d / "Restore.undo/BeforeRestore"); }, "Restore.undo",
      TFolderRow::UndoUnproven},
    {"a Restore.undo half removed",
     [](const fs::path& d) {
       CopyTables(d, d / "Restore.undo/BeforeRestore", 3);
       WriteFile(d / "Restore.undo/RR", "");
     },
     "Restore.undo", TFolderRow::UndoUnproven},
    {"a file Restore.undo", [](const fs::path& d) { WriteFile(d / "Restore.undo", "notes"); }, "Restore.undo",
     TFolderRow::NameTaken},
    {"an empty BeforeRestore", [](const fs::path& d) { fs::create_directories(d / "BeforeRestore"); }, nullptr,
     TFolderRow::Clean},
    {"a partial BeforeRestore", [](const fs::path& d) { CopyTables(d, d / "BeforeRestore", 2); }, nullptr,
     TFolderRow::Clean},
    {"a file BeforeRestore", [](const fs::path& d) { WriteFile(d / "BeforeRestore", "notes"); }, "BeforeRestore",
     TFolderRow::NameTaken},
    {"a discard half removed",
     [](const fs::path& d) { CopyTables(d, d / "Restore.undo.discard/BeforeRestore", 2); }, nullptr, TFolderRow::Clean},
    {"the operator's own copy DB_1.old", [](const fs::path& d) { fs::copy(d, d.string() + ".old", fs::copy_options::recursive); },
     "DB_1.old", TFolderRow::Clean},
    {"the operator's own folder DB_1.restore",
     [](const fs::path& d) { CopyTables(d, d.string() + ".restore", 2); }, "DB_1.restore", TFolderRow::Clean},
    {"an older release's database taken aside, DB_1.old without DB_1",
     [](const fs::path& d) { fs::rename(d, d.string() + ".old"); }, nullptr, TFolderRow::Clean},
    // Markers over content changed after they were written: by a hand or a
    // damaged disk. A marker proves only what it lists.
    {"a marked Restore.ready missing a table",
     [](const fs::path& d) {
       LeaveMarkedRestore(d);
       fs::remove(d / "Restore.ready/Delegate.DB");
     },
     "Restore.ready", TFolderRow::Ready},
    {"a marked Restore.ready with a sound table not its own",
     [](const fs::path& d) {
       LeaveMarkedRestore(d);
       fs::copy_file(d / "Region.db", d / "Restore.ready/Region.db", fs::copy_options::overwrite_existing);
     },
     "Restore.ready", TFolderRow::Ready},
    {"a marked Restore.ready with a torn table",
     [](const fs::path& d) {
       LeaveMarkedRestore(d);
       Garble(d / "Restore.ready/Seating.DB");
     },
     "Restore.ready", TFolderRow::Ready},
    {"a marked Restore.undo with an empty BeforeRestore",
     [](const fs::path& d) {
       LeaveMarkedRestore(d, "Restore.undo");
       for (auto& e : fs::directory_iterator(d / "Restore.undo/BeforeRestore"))
         if (e.path().filename() != "BR") fs::remove(e.path());
     },
     "Restore.undo", TFolderRow::Undo},
    {"a marked Restore.undo with a partial BeforeRestore",
     [](const fs::path& d) {
       LeaveMarkedRestore(d, "Restore.undo");
       size_t n = 0;
       for (const TemplateTable& t : DelegateDatabaseTables())
         if (n++ % 2) fs::remove(d / "Restore.undo/BeforeRestore" / t.FileName);
     },
     "Restore.undo", TFolderRow::Undo},
    {"a marked Restore.undo with a torn table in BeforeRestore",
     [](const fs::path& d) {
       LeaveMarkedRestore(d, "Restore.undo");
       Garble(d / "Restore.undo/BeforeRestore/Delegate.DB");
     },
     "Restore.undo", TFolderRow::Undo},
    {"a marked Restore.undo whose BeforeRestore lost the attendance log",
     [](const fs::path& d) {
       LeaveMarkedRestore(d, "Restore.undo");
       fs::remove(d / "Restore.undo/BeforeRestore/DelegateLog_20250301.DB");
     },
     "Restore.undo", TFolderRow::Undo},
    // The database moved on since the restore: a step would write over
    // the operator's work.
    {"a marked Restore.ready beside a table changed since",
     [](const fs::path& d) {
       LeaveMarkedRestore(d);
       RenameADelegate(d);
     },
     "Restore.ready", TFolderRow::Ready},
    {"a marked Restore.undo beside a table changed since",
     [](const fs::path& d) {
       LeaveMarkedRestore(d, "Restore.undo");
       RenameADelegate(d);
     },
     "Restore.undo", TFolderRow::Undo},
    {"a marked Restore.ready whose copy from before is not as listed",
     [](const fs::path& d) {
       LeaveMarkedRestore(d);
       fs::copy_file(d / "Backup/Region.db", d / "Restore.ready/BeforeRestore/Region.db",
                     fs::copy_options::overwrite_existing);
     },
     "Restore.ready", TFolderRow::Ready},
    {"a marked Restore.ready whose copy from before holds a file its list does not name",
     [](const fs::path& d) {
       LeaveMarkedRestore(d);
       WriteFile(d / "Restore.ready/BeforeRestore/Egen.txt", "not the program's copy");
     },
     "Restore.ready", TFolderRow::Ready},
    {"a marked Restore.ready beside a file from before gone since",
     [](const fs::path& d) {
       LeaveMarkedRestore(d);
       fs::remove(d / "DelegateLog_20250301.DB");
     },
     "Restore.ready", TFolderRow::Ready},
    {"a Restore.ready whose files have all moved in, beside a file from before changed since",
     [](const fs::path& d) {
       LeaveMovedIn(d);
       // A file of its own: the laid one is linked to the sweep's copy.
       fs::remove(d / "DelegateLog_20250301.DB");
       WriteFile(d / "DelegateLog_20250301.DB", "attendance written since");
     },
     "Restore.ready", TFolderRow::ReadyMovedIn},
    {"a Restore.undo beside a file from before gone since",
     [](const fs::path& d) {
       LeaveMarkedRestore(d, "Restore.undo");
       fs::remove(d / "DelegateLog_20250301.DB");
     },
     "Restore.undo", TFolderRow::Undo},
    // Proven by one list and not the other: nothing proves that D can be
    // taken back, nor that every file has moved in.
    {"a marked Restore.undo whose copy from before lost its list",
     [](const fs::path& d) {
       LeaveMarkedRestore(d, "Restore.undo");
       fs::remove(d / "Restore.undo/BeforeRestore/BR");
     },
     "Restore.undo", TFolderRow::UndoUnproven},
    {"a marked Restore.ready with files left and no copy from before",
     [](const fs::path& d) {
       LeaveMarkedRestore(d);
       fs::remove_all(d / "Restore.ready/BeforeRestore");
     },
     "Restore.ready", TFolderRow::ReadyUnproven},
    // Two restore folders at once: the program never leaves two, and which
    // one holds is the operator's to settle.
    {"a marked Restore.undo beside a marked Restore.ready",
     [](const fs::path& d) {
       LeaveMarkedRestore(d);
       fs::copy(d / "Restore.ready", d / "Restore.undo", fs::copy_options::recursive);
     },
     "Restore.undo, Restore.ready", TFolderRow::TwoRestores},
    {"a marked Restore.tmp beside a marked Restore.ready",
     [](const fs::path& d) {
       LeaveMarkedRestore(d);
       fs::copy(d / "Restore.ready", d / "Restore.tmp", fs::copy_options::recursive);
     },
     "Restore.tmp, Restore.ready", TFolderRow::TwoRestores},
    // A row the operator settles stops before any step: no discard goes
    // either.
    {"a Restore.ready without proof beside a discard",
     [](const fs::path& d) {
       CopyTables(d / "Backup", d / "Restore.ready", 4);
       CopyTables(d, d / "Backup.new.discard", 2);
     },
     "Restore.ready", TFolderRow::ReadyUnproven},
    {"a Restore.undo without proof beside a discard",
     [](const fs::path& d) {
       CopyTables(d, d / "Restore.undo/BeforeRestore", 3);
       CopyTables(d, d / "Restore.tmp.discard", 2);
     },
     "Restore.undo", TFolderRow::UndoUnproven},
    // A marker that is no file proves nothing, and the folder is the
    // operator's as it stands.
    {"a whole Backup.new whose marker is a folder",
     [](const fs::path& d) {
       fs::copy(d / "Backup", d / "Backup.new", fs::copy_options::recursive);
       fs::remove(d / "Backup.new/BT");
       WriteFile(d / "Backup.new/BT/notes.txt", "the operator's");
     },
     "Backup.new/BT", TFolderRow::MarkerNotFile},
    {"the backup whose marker is a folder, and a whole Backup.new",
     [](const fs::path& d) {
       fs::copy(d / "Backup", d / "Backup.new", fs::copy_options::recursive);
       fs::remove(d / "Backup/BT");
       WriteFile(d / "Backup/BT/notes.txt", "the operator's");
     },
     "Backup/BT", TFolderRow::MarkerNotFile},
    {"a table that is a link to a file outside the root",
     [](const fs::path& d) {
       const fs::path outside = d.parent_path().parent_path() / "Delegate.DB";
       fs::copy_file(d / "Delegate.DB", outside, fs::copy_options::overwrite_existing);
       fs::remove(d / "Delegate.DB");
       fs::create_symlink(outside, d / "Delegate.DB");
     },
     "Delegate.DB", TFolderRow::TableIsLink},
};

const DiscardRefused kDiscardsRefused[] = {
    {"a finish", [](const fs::path& d) { LeaveMarkedRestore(d); }, "Restore.ready", Told::Done},
    {"a take-back", [](const fs::path& d) { LeaveMarkedRestore(d, "Restore.undo"); }, "Restore.undo", Told::Failed},
};



}  // namespace
