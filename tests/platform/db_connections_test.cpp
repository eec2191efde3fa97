// The connection's own files in the user's data folder: what a transaction
// writes there, what a killed program leaves and who clears it, and what the
// operator reads when the folder cannot be used.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include "platform/data/db.h"
#include "tests/support/faultvfs.h"
#include "tests/support/killedchild.h"
#include "tests/support/testsupport.h"

namespace {

namespace fs = std::filesystem;

TTableSchema Schema(const String& name) { return {name, {{"ID", ftAutoInc}, {"Name", ftString, 16}}, {}}; }

struct Connections : ::testing::Test {
  testsupport::ScopedUserFolders user;  // the connections' folder is this test's own
  testsupport::TempDir dir;
  void SetUp() override {
    CreateTableFile(dir.str() + "/People.DB", Schema("People"));
    CreateTableFile(dir.str() + "/Child.DB", Schema("Child"));
  }
  void TearDown() override { faultvfs::Uninstall(); }
  fs::path Folder() const { return user.data() / "Vorlan/VERuriviz-anslutningar"; }
  std::set<String> Left() const {
    std::set<String> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(Folder(), ec)) out.insert(e.path().filename().string());
    return out;
  }
  TTable* Open(TComponent& owner, const String& file, bool exclusive = true) {
    auto* t = new TTable(&owner);
    t->DatabaseName = dir.str();
    t->TableName = file;
    t->Exclusive = exclusive;
    t->Open();
    return t;
  }
  static void Add(TTable* t, const String& name) {
    t->Append();
    t->FieldByName("Name")->SetAsString(name);
    t->Post();
  }
  // A process that dies at once: its number is free afterwards.
  static pid_t DeadProcess() {
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
  }
};

// The connection's main database takes part in every transaction, but its
// journal is in memory: a transaction over one table file makes no
// super-journal and syncs only that file and its journal. Over two files the
// engine still keeps one, so that a crash leaves both old or both new.
TEST_F(Connections, OneTableFileCommitsAloneTwoCommitThroughASuperJournal) {
  faultvfs::Install();
  struct Case {
    const char* what;
    bool both;
    long superJournals;
  };
  long syncs[2] = {0, 0}, alone = 0;
  for (const Case& c : {Case{"one table", false, 0}, Case{"two tables", true, 1}}) {
    SCOPED_TRACE(c.what);
    TComponent owner;
    TTable* people = Open(owner, "People.DB");
    TTable* child = c.both ? Open(owner, "Child.DB") : nullptr;
    if (!c.both) {
      // A post of its own: a transaction of the table file alone.
      faultvfs::Arm();
      Add(people, "Solo");
      alone = faultvfs::Syncs();
      EXPECT_EQ(faultvfs::SuperJournals(), 0);
    }
    faultvfs::Arm();
    {
      TDbTransaction transaction(people);
      Add(people, "Anna");
      if (child) Add(child, "Berg");
      transaction.Commit();
    }
    EXPECT_EQ(faultvfs::SuperJournals(), c.superJournals);
    syncs[c.both] = faultvfs::Syncs();
  }
  // The table's journal and the table file, as a post of its own: the main
  // database adds none.
  EXPECT_EQ(syncs[0], alone);
  EXPECT_EQ(syncs[0], 4);
  EXPECT_GT(syncs[1], 2 * syncs[0]) << "two journals, two files and the super-journal";
  faultvfs::Uninstall();
  TComponent owner;
  EXPECT_EQ(Open(owner, "People.DB")->RecordCount(), 3);
  EXPECT_EQ(Open(owner, "Child.DB")->RecordCount(), 1);
}

// A program killed before each of the engine's calls that change the disk,
// from its connection's first write to the end of a transaction over two
// table files: the next connection finds both files old or both new, and
// once it has closed nothing of the killed one is left in the folder.
TEST_F(Connections, AProgramKilledAtAnyWriteLeavesNothingOnceTheNextConnectionHasRun) {
  bool completed = false;
  long step = 1;
  for (; step < 200 && !completed; ++step) {
    SCOPED_TRACE(step);
    completed = faultvfs::RunKilledAtStep(step, [&](const std::function<void()>& arm) {
      arm();
      TComponent owner;
      TTable* people = Open(owner, "People.DB");
      TTable* child = Open(owner, "Child.DB");
      TDbTransaction transaction(people);
      Add(people, "Anna");
      Add(child, "Berg");
      transaction.Commit();
    });
    if (HasFailure()) return;
    {
      TComponent owner;
      TTable* people = Open(owner, "People.DB");
      TTable* child = Open(owner, "Child.DB");
      EXPECT_EQ(people->RecordCount(), child->RecordCount()) << "a mix of old and new";
    }
    EXPECT_EQ(Left(), std::set<String>{});
  }
  EXPECT_TRUE(completed);
  EXPECT_GT(step, 10) << "the kills fell at too few steps";
}

// The files a folder may hold, each judged by its lock: kept while a process
// holds it (whatever its number says, which may be another host's or
// another namespace's), cleared when nobody does. Files of releases without
// a lock file are judged by the process number, as they were.
TEST_F(Connections, WhatDeadConnectionsLeftIsClearedAndWhatLiveOnesHoldIsKept) {
  fs::create_directories(Folder());
  const String dead = IntToStr(DeadProcess());
  auto make = [&](const String& name, const std::string& content = "") {
    testsupport::WriteFile(Folder() / name, content);
  };
  // A journal that may still be rolled back: its header is whole.
  const fs::path journal = dir.path() / "Other.DB-journal";
  testsupport::WriteFile(journal, std::string("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8) + std::string(504, '\0'));

  make("anslutning-" + dead + "-1");  // a dead connection
  make("anslutning-" + dead + "-1.lock");
  make("anslutning-1-2");  // a number that lives, its lock free: another namespace's, dead
  make("anslutning-1-2.lock");
  make("anslutning-999999-3");  // a number that is free here, its lock held: another host's
  make("anslutning-999999-3.lock");
  make("anslutning-" + dead + "-4");  // an older release's, killed in its first write
  make("anslutning-" + dead + "-4-journal", "journal");
  make("anslutning-" + dead + "-5.lock");  // killed between its lock file and its main database
  make("anslutning-" + dead + "-6");        // killed in a commit that the table has not yet rolled back
  make("anslutning-" + dead + "-6.lock");
  make("anslutning-" + dead + "-6-mj1234ABC9", journal.string() + std::string(1, '\0'));
  make("anteckningar.txt", "the operator's");

  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    const int fd = ::open((Folder() / "anslutning-999999-3.lock").c_str(), O_RDWR);
    const char ok = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
    [[maybe_unused]] ssize_t n = write(ready[1], &ok, 1);
    pause();
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 1);
  {
    TComponent owner;
    Open(owner, "Child.DB");  // a connection that does not roll the journal back
  }
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(Left(), (std::set<String>{"anslutning-999999-3", "anslutning-999999-3.lock", "anslutning-" + dead + "-6.lock",
                                      "anslutning-" + dead + "-6-mj1234ABC9", "anteckningar.txt"}));

  // Its holder gone and the journal done with, the rest goes too.
  fs::remove(journal);
  {
    TComponent owner;
    Open(owner, "Child.DB");
  }
  EXPECT_EQ(Left(), std::set<String>{"anteckningar.txt"});
}

// The folder that cannot be used is named, with its real reason, and not
// taken for the table's.
TEST_F(Connections, AnUnusableFolderIsNamedWithItsRealReason) {
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* reason;
  };
  const String folder = Folder().string();
  const Case cases[] = {
      {"a file in its place", [&] { testsupport::WriteFile(Folder(), "not a folder"); }, "en fil med det namnet"},
      {"its disk full",
       [&] {
         faultvfs::Install();
         faultvfs::FailWrites(SQLITE_FULL);
       },
       "disken är full"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    fs::remove_all(Folder(), ec);
    c.make();
    TComponent owner;
    String said;
    try {
      Open(owner, "People.DB");
    } catch (const EDatabaseEngineUnavailable& e) {
      said = e.what();
    }
    faultvfs::Uninstall();
    EXPECT_NE(said.find("mappen " + folder), String::npos) << said;
    EXPECT_NE(said.find(c.reason), String::npos) << said;
    EXPECT_EQ(said.find("People"), String::npos) << said;
  }
  fs::remove(Folder());

  // Read-only: a user other than its owner (root writes everywhere).
  fs::create_directories(Folder());
  fs::permissions(user.data(), fs::perms::all);
  fs::permissions(user.data() / "Vorlan", fs::perms::all);
  fs::permissions(Folder(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(dir.path(), fs::perms::all);
  fs::permissions(dir.path() / "People.DB", fs::perms::all);
  String said;
  ASSERT_NO_FATAL_FAILURE(testsupport::RunAsNobody(
      [this] {
        String error = "no error";
        try {
          TComponent owner;
          Open(owner, "People.DB");
        } catch (const EDatabaseEngineUnavailable& e) {
          error = e.what();
        } catch (const Exception& e) {
          error = String("another error: ") + e.what();
        }
        return error;
      },
      said));
  EXPECT_NE(said.find("mappen " + folder), String::npos) << said;
  EXPECT_NE(said.find("kan inte skrivas (Åtkomst nekas)"), String::npos) << said;
  EXPECT_EQ(said.find("finns inte"), String::npos) << said;
}

// Two programs writing the same two tables in one transaction each, the
// first writing People then Child, the other Child then People, started at
// the same moment, each holding its first table a while before it writes
// the second. Given both tables, each takes their locks in one order before
// writing, so the later one waits and both commit. Given only its first
// table, each takes the second's lock when it writes there: they may hold
// one lock each, but the wait is bounded, and each commits or reports busy;
// never a hang, never half a transaction.
TEST_F(Connections, TwoConnectionsWritingTheSameTablesInTwoOrdersNeverDeadlock) {
  for (const bool bothGiven : {true, false}) {
    SCOPED_TRACE(bothGiven ? "both tables given" : "the second table joining when written");
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> writers;
    for (const bool peopleFirst : {true, false}) {
      std::fflush(nullptr);
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        close(go[1]);
        int result = 3;
        try {
          // Each opens its tables in its own order too.
          TComponent owner;
          TTable* first = Open(owner, peopleFirst ? "People.DB" : "Child.DB", false);
          TTable* second = Open(owner, peopleFirst ? "Child.DB" : "People.DB", false);
          char c;
          if (read(go[0], &c, 1) != 0) _exit(4);  // both start when the pipe closes
          auto transaction = bothGiven ? std::make_unique<TDbTransaction>(std::initializer_list<TTable*>{first, second})
                                       : std::make_unique<TDbTransaction>(first);
          Add(first, "först");
          usleep(40 * 1000);
          Add(second, "sedan");
          transaction->Commit();
          result = 0;
        } catch (const EDatabaseLocked&) {
          result = 1;
        } catch (const EDatabaseError& e) {
          std::fprintf(stderr, "%s\n", e.what());
          result = 2;
        }
        _exit(result);
      }
      writers.push_back(pid);
    }
    close(go[0]);
    const auto start = std::chrono::steady_clock::now();
    close(go[1]);
    std::vector<int> results;
    for (const pid_t pid : writers) {
      int status = 0;
      // Bounded: a writer still there after ten seconds hangs.
      while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10)) {
          kill(pid, SIGKILL);
          waitpid(pid, &status, 0);
          ADD_FAILURE() << "a writer hangs";
          break;
        }
        usleep(1000);
      }
      results.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    for (const int r : results) EXPECT_TRUE(r == 0 || (!bothGiven && r == 1)) << r;
    TComponent owner;
    TTable* people = Open(owner, "People.DB");
    TTable* child = Open(owner, "Child.DB");
    EXPECT_EQ(people->RecordCount(), child->RecordCount()) << "half a transaction";
    if (bothGiven) {
      EXPECT_EQ(people->RecordCount(), 2) << "both commit";
    }
    people->EmptyTable();
    child->EmptyTable();
  }
}

}  // namespace
