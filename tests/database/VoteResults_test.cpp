// The vote's scratch columns in the delegate table: the seat numbers at the
// opening, the vote texts at the end, both emptied at the closing; each walk
// all or nothing, also when the program is killed in the middle of it, and a
// result file that is either whole or not there.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "database/QRVote.h"
#include "tests/database/reports_fixture.h"
#include "tests/support/killedchild.h"

namespace {

struct VoteResults : ReportsFixture {
  static constexpr int Delegates = 400;
  std::map<std::int32_t, std::int32_t> seats;
  std::map<std::int32_t, String> texts;

  void SetUp() override {
    ReportsFixture::SetUp();
    TDbTransaction tx(dm->DelegateTable);
    for (int i = 0; i < Delegates; ++i) {
      const std::int32_t id = AddDelegate("Förnamn" + IntToStr(i), "Efternamn" + IntToStr(i));
      if (i % 4 != 3) {  // every fourth is no voter
        seats[id] = i + 1;
        texts[id] = i % 2 ? "Ja" : "Nej";
      }
    }
    tx.Commit();
  }
  // Column values by delegate: "seat/vote", "-" for null.
  std::map<std::int32_t, String> Columns(TDM1& d) {
    std::map<std::int32_t, String> out;
    TTable* t = d.DelegateTable;
    const bool filtered = t->Filtered();
    t->SetFiltered(false);
    for (t->First(); !t->Eof(); t->Next()) {
      TField* s = t->FieldByName("VoteResultSeatNumber");
      TField* v = t->FieldByName("VoteResult");
      out[static_cast<std::int32_t>(t->FieldByName("DelegateID")->AsInteger())] =
          (s->IsNull() ? String("-") : s->AsString()) + "/" + (v->IsNull() ? String("-") : v->AsString());
    }
    t->SetFiltered(filtered);
    return out;
  }
  std::unique_ptr<TDM1> Reopen() {
    auto d = std::make_unique<TDM1>();
    d->ShowError = [this](const String& t) { errors.push_back(t); };
    // Opened as the child did (a program start would also clear the marks).
    EXPECT_TRUE(d->OpenTablesIn(folders.DatabasePath));
    DM1 = d.get();
    return d;
  }
};

TEST_F(VoteResults, SeatNumbersThenTextsThenBothEmptied) {
  int steps = 0;
  ASSERT_TRUE(dm->WriteVoteSeatNumbers(seats, [&] { ++steps; }));
  EXPECT_EQ(steps, Delegates);
  dm->FilterMarkedDelegates = true;
  dm->DelegateTable->SetFiltered(true);
  EXPECT_EQ(dm->DelegateTable->RecordCount(), static_cast<int>(seats.size()));
  ASSERT_TRUE(dm->WriteVoteResults(texts));
  auto cols = Columns(*dm);
  for (const auto& [id, seat] : seats) EXPECT_EQ(cols[id], IntToStr(seat) + "/" + texts[id]) << id;
  for (const auto& [id, value] : cols) {
    if (!seats.count(id)) {
      EXPECT_EQ(value, "-/-") << id;
    }
  }
  // The filter and the place in the table are as they were.
  EXPECT_TRUE(dm->DelegateTable->Filtered());
  ASSERT_TRUE(dm->ClearVoteScratch(nullptr));
  dm->FilterMarkedDelegates = false;
  dm->DelegateTable->SetFiltered(false);
  for (const auto& [id, value] : Columns(*dm)) EXPECT_EQ(value, "-/-") << id;
}

// Another run of the program stores a vote's texts and is killed after `after`
// of them (0: not killed).
void StoreInChild(const String& folder, const std::map<std::int32_t, String>& texts, int after) {
  testsupport::RunKilledChild(after != 0, [&](const std::function<void()>& stopHere) {
    TDM1 child;
    if (!child.OpenTablesIn(folder)) return 2;
    int written = 0;
    child.VoteResultWritten = [&] {
      if (++written == after) stopHere();
    };
    return child.WriteVoteResults(texts) ? 0 : 3;
  });
}

TEST_F(VoteResults, AProgramKilledWhileStoringLeavesEveryVoteOrNone) {
  ASSERT_TRUE(dm->WriteVoteSeatNumbers(seats, nullptr));
  const auto before = Columns(*dm);
  dm.reset();
  for (int after : {1, 2, 50, static_cast<int>(texts.size()) / 2, static_cast<int>(texts.size()) - 1,
                    static_cast<int>(texts.size())}) {
    SCOPED_TRACE(after);
    StoreInChild(folders.DatabasePath, texts, after);
    auto d = Reopen();
    EXPECT_EQ(Columns(*d), before) << "none of the vote";
  }
  StoreInChild(folders.DatabasePath, texts, 0);
  dm = Reopen();
  const auto cols = Columns(*dm);
  for (const auto& [id, seat] : seats) EXPECT_EQ(cols.at(id), IntToStr(seat) + "/" + texts[id]);
}

// A result file being written when the program is killed is whole or absent.
TEST_F(VoteResults, AProgramKilledWhileExportingLeavesNoHalfFile) {
  ASSERT_TRUE(dm->WriteVoteSeatNumbers(seats, nullptr));
  ASSERT_TRUE(dm->WriteVoteResults(texts));
  dm->FilterMarkedDelegates = true;
  dm->DelegateTable->SetFiltered(true);
  for (int delayUs : {0, 500, 2000, 5000, 10000, 20000, 50000, 100000, 200000}) {
    SCOPED_TRACE(delayUs);
    const String file = File("Vorlan Control - Full_" + IntToStr(delayUs) + ".rtf");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      TFullVoteQuickReport report(nullptr);
      _exit(report.ExportToRTF(file) ? 0 : 3);
    }
    usleep(static_cast<useconds_t>(delayUs));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!std::filesystem::exists(file.c_str())) continue;
    const std::string rtf = testsupport::ReadFile(file.c_str());
    int depth = 0;
    for (char c : rtf) depth += c == '{' ? 1 : c == '}' ? -1 : 0;
    EXPECT_EQ(depth, 0) << "braces balance";
    EXPECT_NE(rtf.find("Efternamn" + IntToStr(Delegates - 2)), std::string::npos) << "the last voter is in it";
  }
}

}  // namespace
