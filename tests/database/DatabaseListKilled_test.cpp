// Adding, copying, deleting and renaming a database, and the first start's
// creation of "Standard", each stopped at every call that changes the disk,
// by an error there or by a kill there, and the next start's recovery stopped
// the same way at each of its own calls. After a start that runs to its end
// the list file is whole, it is the list from before or from after the
// operation, every database it names is whole, what the operator made is
// still there, and every message on the way was Swedish.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <algorithm>
#include <map>
#include <set>

#include "database/DatabaseSchema.h"
#include "database/ManageDatabase.h"
#include "database/dbfolders.h"
#include "database/dbworkfolders.h"
#include "platform/runtime/strings.h"
#include "tests/support/fsfault.h"
#include "tests/support/killedchild.h"
#include "tests/support/testsupport.h"
#include "utilities/UtFileOp.h"

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// Every entry under a folder with its content; hidden temporaries of the
// file writers are left out (a later write clears them).
testsupport::FolderDigest Tree(const fs::path& root) {
  return testsupport::DigestOfTree(root, testsupport::Temporaries::LeftOut);
}

// The plain files directly in a folder, without hidden names (the
// program's markers, whose removal the start checks apart).
testsupport::FolderDigest Files(const fs::path& folder) { return testsupport::DigestOfFiles(folder, false); }

// The engine's and the system's English never reaches the operator.
void ExpectSwedish(const String& text, const String& where) {
  EXPECT_FALSE(text.empty()) << where;
  testsupport::ExpectSwedish(text, where);
}

void FirstDelegate(const fs::path& folder, const String& name) {
  TComponent owner;
  auto* t = new TTable(&owner);
  t->DatabaseName = folder.string();
  t->TableName = "Delegate.DB";
  t->Open();
  t->Append();
  t->FieldByName("FirstName")->SetAsString(name);
  t->FieldByName("LastName")->SetAsString("Ek");
  t->Post();
}

// What the operator was told: nothing (killed, or the power went first),
// done, failed (nothing changed), or either (the next start tries again).
enum class Told { Nothing, Done, Failed, Either };

// What an operation did, as its caller saw it.
struct Outcome {
  bool success = false;
  std::vector<String> messages;
  Told told = Told::Nothing;  // Nothing: as `success` says
};
Told ToldOf(const Outcome& o) { return o.told != Told::Nothing ? o.told : o.success ? Told::Done : Told::Failed; }

class DatabaseListSweep : public ::testing::Test {
protected:
  void SetUp() override {
    WriteTemplateFolder((app.path() / "DBTemplates").string(), DelegateDatabaseTables());
    WriteTemplateFolder((app.path() / "DBTemplates2").string(), SharedTables());
    op.Options = {foFilesOnly, foNoConfirmation, foSimpleProgress, foSilent};
  }
  void TearDown() override { fsfault::Stop(); }
  String Under() const { return user.data().string(); }

  fs::path Root() const { return user.data() / "Vorlan/VNDB"; }
  String List() const { return fs::exists(Root() / "vndbconf2") ? ReadFile(Root() / "vndbconf2") : String("<none>"); }

  // The root the manager works on: two databases, the second with a
  // delegate and a backup, and a folder of the operator's own.
  void MakeManagedRoot() {
    const fs::path r = pristine.path();
    WriteTemplateFolder((r / "DB_Standard").string(), DelegateDatabaseTables());
    WriteTemplateFolder((r / "DB_1").string(), DelegateDatabaseTables());
    FirstDelegate(r / "DB_1", "Anna");
    fs::create_directories(r / "DB_1/Backup");
    for (auto& e : fs::directory_iterator(r / "DB_1"))
      if (e.is_regular_file()) fs::copy_file(e.path(), r / "DB_1/Backup" / e.path().filename());
    WriteFile(r / "DB_1/Backup/BT", "");
    WriteTemplateFolder(r.string(), SharedTables());
    WriteFile(r / "Arkiv/anteckningar.txt", "the operator's own");
    WriteFile(r / "vndbconf2", "Standard\r\n\\DB_Standard\r\nÅrsmöte\r\n\\DB_1\r\n");
  }
  // The root as it was before (an empty pristine folder: no root at all).
  void Lay() {
    if (fs::is_empty(pristine.path())) fs::remove_all(Root().parent_path());
    Put(pristine.path(), Root());
  }
  static void Put(const fs::path& from, const fs::path& to) {
    fs::remove_all(to);
    if (!fs::exists(from) || fs::is_empty(from)) return;
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive);
  }
  // The program started on the root; its problems are added to `messages`.
  bool Start(TDatabaseFolders& f, std::vector<String>* messages = nullptr) {
    TDatabaseFolders::SelectionStore store{[] { return 1; }, [](int) {}};
    const bool clean = f.PrepareDatabaseFolders(op, store, app.str());
    if (messages) messages->insert(messages->end(), f.Problems.begin(), f.Problems.end());
    return clean;
  }
  // The manager's list as the running program holds it.
  void Load(TDatabaseFolders& f) {
    f.AppDir = app.str() + "/";
    f.DatabaseRoot = Root().string();
    String error;
    ASSERT_TRUE(LoadDatabaseList(f.ListFileName(), f.DatabaseList, &error)) << error;
  }

  // Whether a database folder is whole: its files as they were in a folder
  // that passed the check, or passing it.
  void ExpectWhole(const fs::path& folder, const String& where) {
    String content;
    for (const auto& [name, bytes] : Files(folder)) content += name + '\0' + bytes + '\0';
    const size_t key = std::hash<String>{}(content);
    if (whole.count(key)) return;
    String error;
    EXPECT_TRUE(CheckDatabaseTables(folder.string(), error)) << where << ": " << folder << ": " << error;
    if (error.empty()) whole.insert(key);
  }

  // The invariant after a start that ran to its end; whether the list is
  // the one from after.
  bool ExpectConsistent(const String& where) {
    const String list = List();
    EXPECT_TRUE(list == before || list == after) << where << ": the list is\n" << list;
    TDatabaseFolders f;
    Load(f);
    for (int i = 0; i < f.Count(); ++i) ExpectWhole(f.Folder(i), where);
    // No working folder or marker is left behind.
    for (auto& e : fs::directory_iterator(Root())) {
      const String name = e.path().filename().string();
      EXPECT_TRUE(name.find(".new") == String::npos && name.find(".deleted") == String::npos) << where << ": " << name;
      for (const char* marker : {".creating", ".deleting"})
        EXPECT_FALSE(fs::exists(e.path() / marker)) << where << ": " << e.path() / marker;
    }
    if (fs::exists(pristine.path() / "Arkiv")) {
      EXPECT_EQ(ReadFile(Root() / "Arkiv/anteckningar.txt"), "the operator's own") << where;
    }
    if (checkAfter) checkAfter(list == after, where);
    return list == after;
  }

  // An operation told done stays done, one told failed leaves the list as
  // it was, whatever came after: `ends` say whether the starts after it
  // left the list from after.
  static void ExpectAsTold(Told told, const std::set<bool>& ends, const String& where) {
    if (told == Told::Done) {
      EXPECT_FALSE(ends.count(false)) << where << ": told done, and a later start left the list from before";
    }
    if (told == Told::Failed) {
      EXPECT_FALSE(ends.count(true)) << where << ": told failed, and a later start left the list from after";
    }
  }

  // Runs `work` counting its calls; with `cuts`, what a power cut leaves
  // (of the data folder) goes there: before a call, as cuts/<call>, each time
  // it changed (a sync came between), and after the work, as cuts/end.
  long Count(const std::function<void()>& work, const fs::path& cuts = {}) {
    fsfault::Start(Under(), false, !cuts.empty());
    long kept = -1;
    if (!cuts.empty())
      fsfault::OnEachStep([&](long step) {
        if (fsfault::SyncsKept() == kept) return;
        kept = fsfault::SyncsKept();
        fsfault::PowerCut((cuts / std::to_string(step)).string());
      });
    work();
    if (!cuts.empty()) fsfault::PowerCut((cuts / "end").string());
    return fsfault::Stop();
  }
  // The root as a power cut left it in `cut`.
  void LayCut(const fs::path& cut) { Put(cut / "Vorlan/VNDB", Root()); }

  // Runs the operation once counting its calls, then stops it by an error, by
  // a kill and by a power cut at each of them, and the following start
  // likewise; after each, the list is the one the operator was told of.
  void Sweep(const std::function<Outcome()>& operation, std::vector<bool> kills = {false, true}) {
    ASSERT_TRUE(fsfault::Active());
    Lay();
    Outcome plain;
    const long steps = Count([&] { plain = operation(); }, cuts.path());
    ASSERT_TRUE(plain.success || onlyPowerCuts) << (plain.messages.empty() ? "" : plain.messages[0]);
    ASSERT_GT(steps, 0);
    ASSERT_EQ(List(), after);
    ExpectConsistent("undisturbed");
    for (long at = 1; at <= steps && !onlyPowerCuts; ++at) {
      for (const bool kill : kills) {
        const String where = String(kill ? "killed" : "failed") + " at call " + std::to_string(at) + " of " +
                             std::to_string(steps);
        SCOPED_TRACE(where);
        Lay();
        Told told = Told::Nothing;
        const fs::path cut = left.path() / "cut";
        fs::remove_all(cut);
        if (kill) {
          testsupport::RunKilledChild(true, [&](const std::function<void()>& stopHere) {
            fsfault::Start(Under());
            fsfault::StopAt(at, stopHere);
            operation();
            return 0;
          });
        } else {
          fsfault::Start(Under(), false, true);
          fsfault::FailAt(at, EIO);
          const Outcome o = operation();
          SCOPED_TRACE(fsfault::FaultedCall());
          fsfault::PowerCut(cut.string());
          fsfault::Stop();
          told = ToldOf(o);
          for (const String& m : o.messages) ExpectSwedish(m, where);
          // A failure is never told as success: what succeeded is whole at once.
          if (o.success) {
            EXPECT_EQ(List(), after) << "told as done";
            if (checkAfter) checkAfter(true, where + ", told as done");
          } else {
            EXPECT_FALSE(o.messages.empty()) << "a failure without a word";
          }
        }
        ExpectAsTold(told, SweepStart(where), where);
        if (HasFailure()) return;
        if (kill) continue;
        // The power goes after the failed run: what it did not sync is gone.
        LayCut(cut);
        ExpectAsTold(told, SweepStart(where + ", then a power cut"), where + ", then a power cut");
        if (HasFailure()) return;
      }
    }
    // The power cuts of the undisturbed run, and one after it.
    LayCut(cuts.path() / "end");
    ExpectAsTold(ToldOf(plain), SweepStart("a power cut after it ended"), "a power cut after it ended");
    for (long at = 1; at <= steps && !HasFailure(); ++at) {
      if (!fs::exists(cuts.path() / std::to_string(at))) continue;
      LayCut(cuts.path() / std::to_string(at));
      SweepStart("a power cut at call " + std::to_string(at) + " of " + std::to_string(steps));
    }
  }

  // What the start acts on in a stopped root: its folders, the program's
  // markers and temporaries by name, the list by content; the files of a
  // folder only as being there. Kills a call apart often leave the same.
  String Kind() const {
    std::set<String> parts;
    if (fs::exists(Root()))
      for (auto& e : fs::recursive_directory_iterator(Root())) {
        const fs::path rel = e.path().lexically_relative(Root());
        String name = rel.filename().string();
        if (name.find(".vrcopy-") != String::npos)
          name = "<temporary>";
        else if (e.is_regular_file() && name[0] != '.' && rel.has_parent_path())
          name = "<file>";
        parts.insert((rel.parent_path() / name).string() + (e.is_directory() ? "/" : ""));
      }
    String kind = List();
    for (const String& p : parts) kind += "|" + p;
    return kind;
  }

  // The start after a stopped operation, itself stopped at each of its calls
  // by an error, by a kill and by a power cut (once for each kind of stopped
  // root), then started once more to its end. Whether each start that ran
  // to its end left the list from after. A kill of the start is taken as
  // what it leaves on disk: one run copies the root before each of its
  // calls, and keeps what a power cut there leaves where a sync came between.
  std::set<bool> SweepStart(const String& where) {
    const fs::path stopped = left.path() / "root";
    Put(Root(), stopped);
    // A root met before, byte for byte, ends as it ended then.
    const auto exact = testsupport::DigestOfTree(Root(), testsupport::Temporaries::Kept);
    if (const auto found = same.find(exact); found != same.end()) return found->second;
    const String kind = Kind();
    if (const auto found = swept.find(kind); found != swept.end()) {
      std::set<bool> ends = found->second;
      ends.insert(Finish(where));
      same.emplace(exact, ends);
      return ends;
    }
    std::set<bool> ends;
    long steps = 0;
    testsupport::TempDir cutsOfStart, killsOfStart;
    {
      TDatabaseFolders f;
      std::vector<String> messages;
      const bool imaged = startSteps != 0;
      fsfault::Start(Under(), false, imaged);
      long kept = -1;
      if (imaged)
        fsfault::OnEachStep([&](long step) {
          if (startSteps > 0 && step > startSteps) return;
          Put(Root(), killsOfStart.path() / std::to_string(step));
          if (fsfault::SyncsKept() == kept) return;
          kept = fsfault::SyncsKept();
          fsfault::PowerCut((cutsOfStart.path() / std::to_string(step)).string());
        });
      Start(f, &messages);
      if (imaged) fsfault::PowerCut((cutsOfStart.path() / "end").string());
      steps = fsfault::Stop();
      for (const String& m : messages) ExpectSwedish(m, where + ", the start");
    }
    if (startSteps >= 0) steps = std::min(steps, startSteps);
    for (long at = 1; at <= steps; ++at) {
      {
        const String also = where + ", then the start failed at call " + std::to_string(at) + " of " +
                            std::to_string(steps);
        Put(stopped, Root());
        fsfault::Start(Under());
        fsfault::FailAt(at, EIO);
        TDatabaseFolders f;
        std::vector<String> messages;
        Start(f, &messages);
        SCOPED_TRACE(fsfault::FaultedCall());
        fsfault::Stop();
        for (const String& m : messages) ExpectSwedish(m, also);
        ends.insert(FinishOnce(also));
        if (HasFailure()) return ends;
      }
      Put(killsOfStart.path() / std::to_string(at), Root());
      ends.insert(FinishOnce(where + ", then the start killed at call " + std::to_string(at) + " of " +
                             std::to_string(steps)));
      if (HasFailure()) return ends;
      // What the stopped root held unsynced is taken as on disk here.
      if (fs::exists(cutsOfStart.path() / std::to_string(at))) {
        LayCut(cutsOfStart.path() / std::to_string(at));
        ends.insert(FinishOnce(where + ", then the start cut off by a power cut at call " + std::to_string(at)));
      }
    }
    if (startSteps != 0) {
      LayCut(cutsOfStart.path() / "end");
      ends.insert(FinishOnce(where + ", then a power cut after the start"));
    }
    Put(stopped, Root());
    ends.insert(Finish(where));
    swept.emplace(kind, ends);
    same.emplace(exact, ends);
    return ends;
  }

  // Finish, for a root met before byte for byte: as it ended then.
  bool FinishOnce(const String& where) {
    const auto exact = testsupport::DigestOfTree(Root(), testsupport::Temporaries::Kept);
    if (const auto found = finished.find(exact); found != finished.end()) return found->second;
    const bool afterIt = Finish(where);
    if (!HasFailure()) finished.emplace(exact, afterIt);
    return afterIt;
  }

  // A start that runs to its end: no problem is left to tell. Whether it
  // left the list from after.
  bool Finish(const String& where) {
    TDatabaseFolders f;
    std::vector<String> messages;
    EXPECT_TRUE(Start(f, &messages)) << where << ": " << messages[0];
    EXPECT_GT(f.Count(), 0) << where;
    if (f.Count() == 0) return false;
    return ExpectConsistent(where);
  }

  // A kill loses nothing of what reached the system, so the folders may
  // lie in memory: on a disk the sweep's thousands of syncs take minutes.
  void FirstStart(bool kill);

  testsupport::ScopedEnv memory{"TMPDIR", fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string()};
  testsupport::ScopedUserFolders user;
  testsupport::TempDir app, pristine, left;
  TUtFileOperation op;
  String before, after;
  testsupport::TempDir cuts;
  bool onlyPowerCuts = false;  // a mutation run: the power cuts of the undisturbed run
  // The kinds of stopped roots whose start was swept, and whether the starts
  // after each left the list from after.
  std::map<String, std::set<bool>> swept;
  // The same for the stopped roots met byte for byte, and the roots that a
  // start ran to its end on, with whether it left the list from after.
  std::map<testsupport::FolderDigest, std::set<bool>> same;
  std::map<testsupport::FolderDigest, bool> finished;
  long startSteps = -1;    // the start's first calls that are swept; -1: all
  std::set<size_t> whole;  // the contents of database folders that passed the check
  // What else must hold, for the list from after (true) or from before.
  std::function<void(bool afterIt, const String& where)> checkAfter;
};

const char* const kTwo = "Standard\r\n\\DB_Standard\r\nÅrsmöte\r\n\\DB_1\r\n";

TEST_F(DatabaseListSweep, AddingADatabase) {
  MakeManagedRoot();
  before = kTwo;
  after = String(kTwo) + "Möte\r\n\\DB_2\r\n";
  checkAfter = [this](bool afterIt, const String& where) {
    if (afterIt) {
      EXPECT_EQ(Files(Root() / "DB_2"), Files(app.path() / "DBTemplates")) << where;
    } else {
      EXPECT_FALSE(fs::exists(Root() / "DB_2")) << where;
    }
  };
  Sweep([this] {
    TDatabaseFolders f;
    Load(f);
    Outcome o;
    String message;
    o.success = AddDatabase(f, op, "Möte", NextFreeDatabaseFolder(f), f.AppDir + "DBTemplates", message);
    if (!o.success) o.messages.push_back(message);
    return o;
  });
}

TEST_F(DatabaseListSweep, CopyingADatabase) {
  MakeManagedRoot();
  before = kTwo;
  after = String(kTwo) + "Kopia\r\n\\DB_2\r\n";
  checkAfter = [this](bool afterIt, const String& where) {
    if (!afterIt) {
      EXPECT_FALSE(fs::exists(Root() / "DB_2")) << where;
      return;
    }
    EXPECT_EQ(Files(Root() / "DB_2"), Files(pristine.path() / "DB_1")) << where;
    EXPECT_FALSE(fs::exists(Root() / "DB_2/Backup")) << where;
  };
  Sweep([this] {
    TDatabaseFolders f;
    Load(f);
    Outcome o;
    String message;
    o.success = AddDatabase(f, op, "Kopia", NextFreeDatabaseFolder(f), f.Folder(1), message);
    if (!o.success) o.messages.push_back(message);
    return o;
  });
}

TEST_F(DatabaseListSweep, DeletingADatabase) {
  MakeManagedRoot();
  before = kTwo;
  after = "Standard\r\n\\DB_Standard\r\n";
  const auto backup = Tree(pristine.path() / "DB_1/Backup");
  checkAfter = [this, backup](bool afterIt, const String& where) {
    // The backup of a deleted database stays, as it did before.
    EXPECT_EQ(Tree(Root() / "DB_1/Backup"), backup) << where;
    if (afterIt) {
      EXPECT_TRUE(Files(Root() / "DB_1").empty()) << where;
    } else {
      EXPECT_EQ(Files(Root() / "DB_1"), Files(pristine.path() / "DB_1")) << where;
    }
  };
  Sweep([this] {
    TDatabaseFolders f;
    Load(f);
    Outcome o;
    String message;
    const TDeleteResult r = DeleteDatabase(f, 1, message);
    o.success = r == TDeleteResult::Deleted;
    if (!o.success) o.messages.push_back(message);
    // Out of the list: the message says its folder goes at the next start.
    if (r == TDeleteResult::FilesLeft) o.told = Told::Done;
    // A list not known on disk: the next start finds either.
    if (r == TDeleteResult::Undecided) o.told = Told::Either;
    // Out of the list, its folder left for the next start, as told.
    if (r == TDeleteResult::FilesLeft) {
      EXPECT_EQ(List(), after);
    }
    return o;
  });
}

TEST_F(DatabaseListSweep, RenamingADatabase) {
  MakeManagedRoot();
  before = kTwo;
  after = "Standard\r\n\\DB_Standard\r\nHöstmöte\r\n\\DB_1\r\n";
  checkAfter = [this](bool, const String& where) {
    EXPECT_EQ(Tree(Root() / "DB_1"), Tree(pristine.path() / "DB_1")) << where;
  };
  Sweep([this] {
    TDatabaseFolders f;
    Load(f);
    Outcome o;
    String message;
    o.success = RenameDatabase(f, 1, "Höstmöte", message);
    if (!o.success) o.messages.push_back(message);
    return o;
  });
}

// An empty data folder: the start makes the root, "Standard" and the shared
// tables; a start that runs to its end always has them. The start after a
// stopped one is this operation again, swept here from the empty folder, so
// it is not swept anew after each stop (the clearing it begins with is the
// same as after a stopped creation in the manager, swept above).
void DatabaseListSweep::FirstStart(bool kill) {
  startSteps = 0;
  before = "<none>";
  after = "Standard\r\n\\DB_Standard\r\n";
  checkAfter = [this](bool afterIt, const String& where) {
    if (!afterIt) return;
    EXPECT_EQ(Files(Root() / "DB_Standard"), Files(app.path() / "DBTemplates")) << where;
    const auto root = Files(Root());
    for (const auto& [name, digest] : Files(app.path() / "DBTemplates2")) {
      const auto found = root.find(name);
      EXPECT_TRUE(found != root.end() && found->second == digest) << where << ": " << name;
    }
  };
  Sweep(
      [this] {
        TDatabaseFolders f;
        Outcome o;
        o.success = Start(f, &o.messages);
        // A first start that failed wrote no list: the next one tries again.
        if (!o.success) o.told = Told::Either;
        // A database is used only once it is made whole.
        if (!f.DatabasePath.empty()) {
          EXPECT_EQ(f.DatabasePath, (Root() / "DB_Standard").string());
          EXPECT_EQ(Files(Root() / "DB_Standard"), Files(app.path() / "DBTemplates"));
        }
        return o;
      },
      {kill});
}

TEST_F(DatabaseListSweep, TheFirstStartMakingStandardFailing) { FirstStart(false); }
TEST_F(DatabaseListSweep, TheFirstStartMakingStandardKilled) { FirstStart(true); }

// A program with one sync left out, or telling the other outcome: the
// power cuts of its undisturbed run fail the invariant. The sync is left out
// in the fault layer: made, but taken as never made.
TEST_F(DatabaseListSweep, MutantsAreCaught) {
  struct Mutant {
    const char* what;
    std::function<bool(const fsfault::Call& sync, const fsfault::Call& before)> skip;
    bool reversed;
  };
  auto renamed = [](const fsfault::Call& c, const char* name) {
    return c.kind == fsfault::Kind::Rename && c.path.find(name) != std::string::npos;
  };
  const Mutant mutants[] = {
      {"the list's folder sync", [&](const fsfault::Call&, const fsfault::Call& b) { return renamed(b, "/.vndbconf2.vrcopy-"); }, false},
      {"the list's data sync",
       [](const fsfault::Call& sync, const fsfault::Call&) { return sync.path.find("/.vndbconf2.vrcopy-") != std::string::npos; },
       false},
      {"a renaming told failed when done", nullptr, true},
  };
  MakeManagedRoot();
  before = kTwo;
  after = "Standard\r\n\\DB_Standard\r\nHöstmöte\r\n\\DB_1\r\n";
  onlyPowerCuts = true;
  for (const Mutant& m : mutants) {
    ::testing::TestPartResultArray caught;
    {
      ::testing::ScopedFakeTestPartResultReporter reporter(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &caught);
      if (m.skip)
        fsfault::SkipSyncs([&m](long, const fsfault::Call& sync, const fsfault::Call& b) { return m.skip(sync, b); });
      swept.clear();
      same.clear();
      finished.clear();
      Sweep([&] {
        TDatabaseFolders f;
        Load(f);
        Outcome o;
        String message;
        o.success = RenameDatabase(f, 1, "Höstmöte", message);
        if (m.reversed) o.success = !o.success;
        if (!o.success) o.messages.push_back(message.empty() ? String("Namnet kunde inte bytas.") : message);
        return o;
      });
      fsfault::SkipSyncs(nullptr);
    }
    EXPECT_GT(caught.size(), 0) << m.what << ": the sweep passes without it";
    if (caught.size() > 0) std::cout << "[ caught   ] " << m.what << ": " << caught.GetTestPartResult(0).message() << "\n";
  }
}

}  // namespace
