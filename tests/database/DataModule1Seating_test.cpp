#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <deque>
#include <filesystem>
#include <set>

#include "database/DataModule1.h"
#include "database/DatabaseSchema.h"
#include "platform/data/tablelock.h"
#include "tests/support/killedchild.h"
#include "platform/visual/controls.h"
#include "platform/runtime/strings.h"
#include "tests/support/testsupport.h"

namespace fs = std::filesystem;

namespace {

struct Shown {
  String text;
  int icon, buttons;
  bool operator==(const Shown&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Shown& s) {
  return o << "{\"" << s.text << "\", icon " << s.icon << ", buttons " << s.buttons << "}";
}

struct ProgressSeen {
  int max = -1, steps = 0;
  String caption;
  bool shown = false, freed = false;
};

struct Progress : TDataProgress, ProgressSeen {
  ProgressSeen* seen = nullptr;  // gets the window's state when it is freed
  ~Progress() override {
    if (!seen) return;
    *seen = *this;
    seen->freed = true;
  }
  void SetMax(int m) override { max = m; }
  void SetCaption(const String& c) override { caption = c; }
  void Show() override { shown = true; }
  void StepIt() override { ++steps; }
};

struct ViewEditor : SeatPlanEditorSeats {
  std::vector<String> calls;
  void AddSeat(std::uint32_t n) override { calls.push_back("add " + IntToStr(n)); }
  void RemoveSeat(std::uint32_t n) override { calls.push_back("remove " + IntToStr(n)); }
  void ViewChanged() override { calls.push_back("changed"); }
};

// A delegate database in a fresh folder with the data module's hooks set as
// the windows set them: the message box, the seating editor, the conference
// state and clock.
struct Seating : ::testing::Test {
  testsupport::TempDir root;
  std::vector<Shown> shown;
  std::deque<int> answers;  // to questions, in order; the default answer after them
  SeatingEditorState editor;
  int conference = 0;
  String clock = "10:15:30";
  TDateTime date = EncodeDateTime(2026, 12, 12, 16, 30, 5, 0);
  std::function<bool()> endAsked;  // the program's end, as the start asks it
  std::unique_ptr<TDM1> dm;

  void SetUp() override {
    WriteTemplateFolder(root.str(), DelegateDatabaseTables());
    editor.PresentText = "Ja";
    dm = Create();
  }
  std::unique_ptr<TDM1> Create() {
    auto d = std::make_unique<TDM1>();
    d->ShowMessageBox = [this](const String& text, int icon, int buttons, int) {
      shown.push_back({text, icon, buttons});
      if (answers.empty()) return buttons >= mbButtonsYesNo ? int(mrYes) : int(mrOk);
      int a = answers.front();
      answers.pop_front();
      return a;
    };
    d->SeatingEditor = &editor;
    d->ConferenceState = [this] { return conference; };
    d->CurrentTimeText = [this] { return clock; };
    d->Clock = [this] { return date; };
    d->EndAsked = [this] { return endAsked && endAsked(); };
    d->SetDatabaseFolder(root.str());
    d->DataModuleCreate();
    return d;
  }
  void AddDelegates(int count) {
    TTable* t = dm->DelegateTable;
    for (int i = 1; i <= count; ++i) {
      t->Append();
      t->FieldByName("FirstName")->SetAsString("F" + IntToStr(i));
      t->FieldByName("LastName")->SetAsString("L" + IntToStr(i));
      t->Post();
    }
  }
  // A whole seat at once, past the rules, as the bulk writers store seats.
  void PutSeat(int number, Variant ordinary, Variant delegate, int unit, const String& present = "Nej") {
    TTable* t = dm->SeatingTable;
    dm->SeatingChecksEnabled = false;
    t->Append();
    t->FieldByName("SeatNumber")->SetAsInteger(number);
    t->FieldByName("OrdinaryDelegateID")->SetValue(ordinary);
    t->FieldByName("DelegateID")->SetValue(delegate);
    t->FieldByName("DelegateUnitID")->SetAsInteger(unit);
    t->FieldByName("Present")->SetAsString(present);
    t->FieldByName("Voting")->SetAsString("Ja");
    t->FieldByName("CameraPreset")->SetAsInteger(number);
    t->Post();
    dm->SeatingChecksEnabled = true;
  }
  bool GoToSeat(int number) { return dm->SeatingTable->Locate("SeatNumber", {number}); }
  // The seats numbered so, each as "o=ordinary d=delegate u=unit p=preset".
  String Row(int number) {
    TTable* t = dm->SeatingTable;
    TCursorGuard keep(*t);
    String out;
    for (t->First(); !t->Eof(); t->Next()) {
      if (t->FieldByName("SeatNumber")->AsInteger() != number) continue;
      if (!out.empty()) out += " | ";
      out += "o=" + t->FieldByName("OrdinaryDelegateID")->AsString() + " d=" +
             t->FieldByName("DelegateID")->AsString() + " u=" + t->FieldByName("DelegateUnitID")->AsString() +
             " p=" + t->FieldByName("CameraPreset")->AsString();
    }
    return out;
  }
  std::vector<String> Log() {
    TTable* t = dm->DelegateLogTable;
    std::vector<String> out;
    for (t->First(); !t->Eof(); t->Next())
      out.push_back(t->FieldByName("DelegateID")->AsString() + " " + t->FieldByName("SeatNumber")->AsString() + " " +
                    t->FieldByName("EventType")->AsString() + " " + t->FieldByName("EventTime")->AsString());
    return out;
  }
  std::vector<String> Marks() {
    TTable* t = dm->DelegateTable;
    std::vector<String> out;
    for (t->First(); !t->Eof(); t->Next())
      out.push_back(t->FieldByName("DelegateID")->AsString() + "=" + t->FieldByName("VoteResultSeatNumber")->AsString());
    return out;
  }
};

// ---- the rules on every post

TEST_F(Seating, RulesOnEveryPostAndNoneWithTheChecksOff) {
  const Shown none{};
  auto info = [](int id, int arg = 0) {
    return Shown{arg ? Format(LoadStr(id).c_str(), arg) : LoadStr(id), mbIconInformation, mbButtonsOK};
  };
  auto stop = [](int id, int arg = 0) {
    return Shown{arg ? Format(LoadStr(id).c_str(), arg) : LoadStr(id), mbIconStop, mbButtonsOK};
  };
  auto set = [](std::vector<std::pair<const char*, Variant>> values) {
    return [values](TTable* t) {
      for (auto& [field, value] : values) t->FieldByName(field)->SetValue(value);
    };
  };
  struct Case {
    const char* what;
    int edit;  // the seat edited; 0 inserts a seat
    std::function<void(TTable*)> write;
    Shown message;
    int look;  // the seat number whose rows are compared
    const char* on;
    const char* off;
  } cases[] = {
      {"seat 0", 0, set({{"SeatNumber", 0}, {"CameraPreset", 1}}), info(11214, 500), 0, "", "o= d= u= p=1"},
      {"seat 501", 0, set({{"SeatNumber", 501}, {"CameraPreset", 1}}), info(11214, 500), 501, "", "o= d= u= p=1"},
      {"no seat number", 0, set({{"CameraPreset", 2}}), info(11214, 500), 0, "", "o= d= u= p=2"},
      {"seat 1", 0, set({{"SeatNumber", 1}, {"CameraPreset", 1}}), none, 1, "o= d= u= p=1", "o= d= u= p=1"},
      {"seat 500", 0, set({{"SeatNumber", 500}, {"CameraPreset", 1}}), none, 500, "o= d= u= p=1", "o= d= u= p=1"},
      {"no preset", 0, set({{"SeatNumber", 10}}), info(11216), 10, "", "o= d= u= p="},
      {"preset 0", 0, set({{"SeatNumber", 10}, {"CameraPreset", 0}}), info(11216), 10, "", "o= d= u= p=0"},
      {"new seat with a unit", 0, set({{"SeatNumber", 10}, {"CameraPreset", 1}, {"DelegateUnitID", 5}}),
       info(11210), 10, "", "o= d= u=5 p=1"},
      {"new seat with a delegate", 0, set({{"SeatNumber", 10}, {"CameraPreset", 1}, {"DelegateID", 5}}),
       info(11210), 10, "", "o= d=5 u= p=1"},
      {"a second seat 7", 0, set({{"SeatNumber", 7}, {"CameraPreset", 1}}), stop(12013), 7, "o= d= u=70 p=7",
       "o= d= u=70 p=7 | o= d= u= p=1"},
      {"seat 3 takes seat 9's unit", 3, set({{"DelegateUnitID", 90}}), stop(12010, 9), 3, "o= d= u=0 p=3",
       "o= d= u=90 p=3"},
      {"seat 3 takes seat 4's ordinary delegate", 3, set({{"OrdinaryDelegateID", 1}}), stop(12011, 4), 3,
       "o=5 d= u=0 p=3", "o=1 d= u=0 p=3"},
      {"seat 3 takes the ordinary delegate of seat 8, which holds a delegate", 3, set({{"DelegateID", 2}}),
       stop(12012, 8), 3, "o= d=5 u=0 p=3", "o= d=2 u=0 p=3"},
      {"seat 3 takes the delegate in seat 8", 3, set({{"DelegateID", 3}}), stop(12012, 8), 3, "o= d=5 u=0 p=3",
       "o= d=3 u=0 p=3"},
      {"seat 3 takes the ordinary delegate of seat 6, which is empty", 3, set({{"DelegateID", 4}}), none, 3,
       "o= d=4 u=0 p=3", "o= d=4 u=0 p=3"},
      {"seat 3 preset 0", 3, set({{"CameraPreset", 0}}), info(11216), 3, "o= d= u=0 p=3", "o= d= u=0 p=0"},
      {"seat 9 renumbered 7", 9, set({{"SeatNumber", 7}}), stop(12013), 9, "o= d= u=90 p=9", ""},
  };
  for (bool checks : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(String(c.what) + (checks ? ", checks on" : ", checks off"));
      dm->SeatingTable->EmptyTable();
      PutSeat(3, Variant(), Variant(), 0);
      PutSeat(4, 1, 1, 40);
      PutSeat(6, 4, Variant(), 60);
      PutSeat(7, Variant(), Variant(), 70);
      PutSeat(8, 2, 3, 80);
      PutSeat(9, Variant(), Variant(), 90);
      editor.PreviousDelegateID = 5;
      editor.PreviousOrdinaryDelegateID = 5;
      editor.SelectAction = {true, 1, 2};
      shown.clear();
      dm->SeatingChecksEnabled = checks;
      TTable* t = dm->SeatingTable;
      if (c.edit) {
        ASSERT_TRUE(GoToSeat(c.edit));
        t->Edit();
      } else {
        t->Append();
      }
      c.write(t);
      try {
        t->Post();
      } catch (const EAbort&) {
        EXPECT_NE(t->State(), dsBrowse);  // the seat stays in edit for the operator
        t->Cancel();
      }
      if (checks) {
        if (c.message == none) EXPECT_TRUE(shown.empty()) << shown[0];
        else EXPECT_EQ(shown, std::vector<Shown>{c.message});
        EXPECT_EQ(Row(c.look), c.on);
      } else {
        EXPECT_TRUE(shown.empty()) << shown[0];
        EXPECT_EQ(Row(c.look), c.off);
      }
      // The other seats are as they were.
      if (c.look != 4) {
        EXPECT_EQ(Row(4), "o=1 d=1 u=40 p=4");
      }
      if (c.look != 8) {
        EXPECT_EQ(Row(8), "o=2 d=3 u=80 p=8");
      }
      if (c.message == stop(12012, 8) && checks) {
        EXPECT_FALSE(editor.SelectAction.Pending);
      }
    }
  }
  dm->SeatingChecksEnabled = true;
}

TEST_F(Seating, ANewSeatStartsAbsentAndVoting) {
  TTable* t = dm->SeatingTable;
  t->Append();
  EXPECT_EQ(t->FieldByName("Present")->AsString(), "Nej");
  EXPECT_EQ(t->FieldByName("Voting")->AsString(), "Ja");
  t->FieldByName("SeatNumber")->SetAsInteger(1);
  t->FieldByName("CameraPreset")->SetAsInteger(1);
  t->Post();
  EXPECT_EQ(t->FieldByName("Present")->AsString(), "Nej");
  EXPECT_EQ(t->FieldByName("Voting")->AsString(), "Ja");
}

TEST_F(Seating, ARepairThatClashesAsWellEndsWithNobody) {
  // The editor's previous delegate is seated elsewhere too: putting him back
  // would clash again, without end.
  PutSeat(3, Variant(), Variant(), 0);
  PutSeat(8, 2, 3, 80);
  PutSeat(9, 6, 6, 90);
  editor.PreviousDelegateID = 6;
  ASSERT_TRUE(GoToSeat(3));
  dm->SeatingTable->Edit();
  dm->SeatingTable->FieldByName("DelegateID")->SetAsInteger(3);
  dm->SeatingTable->Post();
  EXPECT_EQ(Row(3), "o= d= u=0 p=3");
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, Format(LoadStr(12012).c_str(), 8));
  EXPECT_EQ(shown[1].text, Format(LoadStr(12012).c_str(), 9));
}

// ---- the attendance log during a conference

TEST_F(Seating, ConferenceDelegateChangesWriteTheLog) {
  AddDelegates(5);
  PutSeat(4, 1, 1, 40, "Ja");
  PutSeat(5, 3, 3, 50, "Nej");
  TTable* t = dm->SeatingTable;
  // The seating editor's commands: select a delegate, the ordinary one back,
  // replace, each as a pending action and a post.
  auto command = [&](int seat, delegateaction SeatingEditorState::*action, int to) {
    ASSERT_TRUE(GoToSeat(seat));
    editor.PreviousDelegateID = t->FieldByName("DelegateID")->Value();
    editor.*action = {true, t->FieldByName("DelegateID")->Value(), to};
    t->Edit();
    t->FieldByName("DelegateID")->SetAsInteger(to);
    t->Post();
    EXPECT_FALSE(editor.SelectAction.Pending);
    EXPECT_FALSE(editor.ReplaceAction.Pending);
  };
  command(4, &SeatingEditorState::SelectAction, 2);  // no conference: nothing logged
  EXPECT_TRUE(Log().empty());
  conference = 1;
  command(4, &SeatingEditorState::SelectAction, 1);
  clock = "10:20:00";
  command(4, &SeatingEditorState::SelectAction, 2);
  command(5, &SeatingEditorState::SelectAction, 4);  // an absent seat
  EXPECT_EQ(Log(), (std::vector<String>{"2 4 Departed 10:15:30.000", "1 4 Arrived 10:15:30.000",
                                        "1 4 Departed 10:20:00.000", "2 4 Arrived 10:20:00.000"}));
  // Delegate 5 takes over delegate 2's stay from its start.
  command(4, &SeatingEditorState::ReplaceAction, 5);
  EXPECT_EQ(Log(), (std::vector<String>{"5 4 Departed 10:15:30.000", "1 4 Arrived 10:15:30.000",
                                        "1 4 Departed 10:20:00.000", "5 4 Arrived 10:20:00.000"}));
  EXPECT_TRUE(shown.empty());
}

TEST_F(Seating, APresentSeatWithoutDelegateLogsOnlyTheNewcomer) {
  AddDelegates(2);
  PutSeat(4, Variant(), Variant(), 40, "Ja");
  conference = 1;
  ASSERT_TRUE(GoToSeat(4));
  editor.SelectAction = {true, Variant(), 2};
  dm->SeatingTable->Edit();
  dm->SeatingTable->FieldByName("DelegateID")->SetAsInteger(2);
  dm->SeatingTable->Post();
  EXPECT_EQ(Log(), std::vector<String>{"2 4 Arrived 10:15:30.000"});
}

TEST_F(Seating, LogWalksKeepTheFilter) {
  for (int id : {5, 2, 2, 2, 5, 9}) dm->LogArrived(id, id, "09:00:00");
  dm->LogFilterDelegateID = 5;
  dm->DelegateLogTable->SetFiltered(true);
  std::vector<std::int32_t> ids{77};
  dm->CollectLoggedDelegates(ids);
  EXPECT_EQ(ids, (std::vector<std::int32_t>{5, 2, 9}));
  dm->DeleteLoggedDelegate(2);
  EXPECT_TRUE(dm->DelegateLogTable->Filtered());
  EXPECT_EQ(Log(), (std::vector<String>{"5 5 Arrived 09:00:00.000", "5 5 Arrived 09:00:00.000"}));
  dm->ReplaceLoggedDelegate(9, 5);
  EXPECT_EQ(Log().size(), 3u);
  dm->LogFilterDelegateID = -1;
  dm->DelegateLogTable->Refresh();
  EXPECT_EQ(Log(), (std::vector<String>{"5 5 Arrived 09:00:00.000", "5 5 Arrived 09:00:00.000",
                                        "5 9 Arrived 09:00:00.000"}));
  dm->ClearDelegateLog();
  EXPECT_TRUE(Log().empty());
}

// ---- the log's times

TEST_F(Seating, LogTimesAreWrittenInOneFormatAndOlderOnesStillRead) {
  // Whatever clock text arrives, the row holds the fixed format; a text that
  // is no time is kept as it came.
  dm->LogArrived(1, 3, "9:05");
  dm->LogDeparted(1, 3, " 23:59:59.5 ");
  dm->LogArrived(2, 4, "kl tio");
  EXPECT_EQ(Log(), (std::vector<String>{"1 3 Arrived 09:05:00.000", "1 3 Departed 23:59:59.500", "2 4 Arrived kl tio"}));

  struct Case {
    const char* text;
    int ms;  // of the day; -1: no time
  } cases[] = {
      {"10:15:29.499", ((10 * 60 + 15) * 60 + 29) * 1000 + 499},
      {"10:15:29", ((10 * 60 + 15) * 60 + 29) * 1000},  // as older logs hold it
      {"7:05", (7 * 60 + 5) * 60 * 1000},
      {"00:00:00.000", 0},
      {"23:59:59.999", 86399999},
      {"", -1},
      {"kl tio", -1},
      {"24:00:00", -1},
      {"10:60:00", -1},
      {"10:15:60", -1},
      {"10:5", -1},
      {"10:15:29.", -1},
      {"10:15:29.1234", -1},
      {"10:15:29 x", -1},
  };
  for (const Case& c : cases) {
    TDateTime t = -1;
    bool ok = TryParseLogTime(c.text, t);
    EXPECT_EQ(ok, c.ms >= 0) << c.text;
    if (!ok || c.ms < 0) continue;
    EXPECT_EQ(std::llround(t * 86400000.0), c.ms) << c.text;
    // Written and read again it is the same time.
    TDateTime again = -1;
    ASSERT_TRUE(TryParseLogTime(LogTimeText(t), again)) << LogTimeText(t);
    EXPECT_EQ(std::llround(again * 86400000.0), c.ms) << c.text;
  }
  // A date part does not reach the text.
  EXPECT_EQ(LogTimeText(EncodeDateTime(2026, 12, 13, 0, 20, 0, 0)), "00:20:00.000");
}

TEST(ConferenceMinutes, MinuteOfTheDayRoundsToTheNearestMinute) {
  struct Case {
    int h, m, s, ms;
    std::uint32_t minutes;
  } cases[] = {
      {10, 15, 29, 499, 615}, {10, 15, 29, 500, 616}, {10, 15, 30, 0, 616},
      {10, 15, 0, 0, 615},    {0, 0, 0, 0, 0},        {23, 59, 30, 0, 1440},
      {23, 59, 29, 0, 1439},
  };
  for (const Case& c : cases) {
    TDateTime t = EncodeDateTime(2026, 12, 12, c.h, c.m, c.s, c.ms);
    EXPECT_EQ(MinutesOfDay(t), c.minutes) << c.h << ":" << c.m << ":" << c.s << "." << c.ms;
  }
  EXPECT_EQ(FormatMinutes(1505), "25:05");
  EXPECT_EQ(FormatMinutes(0), "00:00");
  EXPECT_EQ(FormatMinutes(600), "10:00");
}

// ---- attendance marks

TEST_F(Seating, MarksOfAttendanceAndTheFilterForTheReports) {
  AddDelegates(5);
  // A stale mark from a walk that never cleared its own.
  dm->DelegateTable->Locate("DelegateID", {4});
  dm->DelegateTable->Edit();
  dm->DelegateTable->FieldByName("VoteResultSeatNumber")->SetAsInteger(7);
  dm->DelegateTable->Post();

  Progress bar;
  dm->CurrentProgress = [&bar] { return &bar; };
  dm->MarkAttendingDelegates({3, 1});
  EXPECT_EQ(Marks(), (std::vector<String>{"1=1", "2=", "3=1", "4=", "5="}));
  EXPECT_EQ(bar.max, 5);
  EXPECT_EQ(bar.steps, 5);

  dm->FilterMarkedDelegates = true;
  dm->DelegateTable->SetFiltered(true);
  EXPECT_EQ(dm->DelegateTable->RecordCount(), 2);

  // Clearing makes its own progress window and frees it at the end.
  ProgressSeen seen;
  dm->NewProgress = [&seen]() -> std::unique_ptr<TDataProgress> {
    auto p = std::make_unique<Progress>();
    p->seen = &seen;
    return p;
  };
  dm->ClearAttendanceMarks();
  EXPECT_TRUE(seen.freed);
  EXPECT_TRUE(seen.shown);
  EXPECT_EQ(seen.caption, "Uppdaterar databas...");
  EXPECT_EQ(seen.max, 5);
  EXPECT_EQ(seen.steps, 5);
  EXPECT_TRUE(dm->DelegateTable->Filtered());
  dm->DelegateTable->SetFiltered(false);
  EXPECT_EQ(Marks(), (std::vector<String>{"1=", "2=", "3=", "4=", "5="}));
}

// ---- bulk writers

TEST_F(Seating, BulkWritersRewriteEverySeatOrNone) {
  PutSeat(1, 1, 2, 10);
  PutSeat(2, Variant(), 3, 20);
  PutSeat(3, 4, 4, 30);
  TTable* t = dm->SeatingTable;
  ASSERT_TRUE(GoToSeat(2));
  t->Edit();
  t->FieldByName("Voting")->SetAsString("Nej");
  t->Post();

  // The second seat's write fails: nothing of the first stays.
  int posts = 0;
  auto rules = t->AfterPost;
  t->AfterPost = [&](TDataSet* ds) {
    rules(ds);
    if (++posts == 2) throw EDatabaseError("disk full");
  };
  EXPECT_THROW(dm->SeatOrdinaryDelegates(), EDatabaseError);
  t->AfterPost = rules;
  EXPECT_TRUE(dm->SeatingChecksEnabled);
  EXPECT_EQ(Row(1), "o=1 d=2 u=10 p=1");
  EXPECT_EQ(Row(2), "o= d=3 u=20 p=2");
  EXPECT_EQ(t->FieldByName("SeatNumber")->AsInteger(), 2);  // back where it was

  dm->SeatOrdinaryDelegates();
  EXPECT_EQ(Row(1), "o=1 d=1 u=10 p=1");
  EXPECT_EQ(Row(2), "o= d= u=20 p=2");
  EXPECT_EQ(Row(3), "o=4 d=4 u=30 p=3");
  dm->SeatingChecksEnabled = false;  // a caller's own setting survives
  dm->SetVotingOnAllSeats("Ja");
  EXPECT_FALSE(dm->SeatingChecksEnabled);
  dm->SeatingChecksEnabled = true;
  for (t->First(); !t->Eof(); t->Next()) EXPECT_EQ(t->FieldByName("Voting")->AsString(), "Ja");
  EXPECT_TRUE(shown.empty());
}

// The seating table of 300 seats, each with its ordinary delegate n and a
// substitute n + 1000, as the seats look after the operator's bulk command
// ("new") or before it ("old").
struct KilledWriter : Seating {
  static constexpr int Seats = 300;
  void SetUp() override {
    Seating::SetUp();
    TDbTransaction transaction(dm->SeatingTable);
    for (int n = 1; n <= Seats; ++n) PutSeat(n, n, n + 1000, n);
    transaction.Commit();
    dm.reset();
  }
  // Seats whose delegate is the ordinary one, of all.
  int Seated() {
    int ordinary = 0;
    TTable* t = dm->SeatingTable;
    EXPECT_EQ(t->RecordCount(), Seats);
    for (t->First(); !t->Eof(); t->Next())
      ordinary += t->FieldByName("DelegateID")->AsInteger() == t->FieldByName("OrdinaryDelegateID")->AsInteger();
    return ordinary;
  }
  // Another program run seats the ordinary delegates; with `killAfter` it is
  // killed once that many seats have been written.
  void RunChild(int killAfter) {
    testsupport::RunKilledChild(killAfter != 0, [&](const std::function<void()>& stopHere) {
      TDM1 child;
      if (!child.OpenTablesIn(root.str())) return 2;
      int posts = 0;
      auto rules = child.SeatingTable->AfterPost;
      child.SeatingTable->AfterPost = [&](TDataSet* ds) {
        rules(ds);
        if (++posts == killAfter) stopHere();
      };
      try {
        child.SeatOrdinaryDelegates();
      } catch (...) {
        return 3;
      }
      return 0;
    });
  }
};

TEST_F(KilledWriter, AProcessKilledInABulkWriteLeavesTheSeatsWhole) {
  RunChild(Seats / 2);
  dm = Create();
  ASSERT_TRUE(dm->SeatingTable->Active());
  EXPECT_EQ(Seated(), 0);  // old, every seat
  dm.reset();
  RunChild(0);
  dm = Create();
  EXPECT_EQ(Seated(), Seats);  // new, every seat
}

// ---- what a crash leaves behind

TEST_F(Seating, AtStartALeftLogIsKeptAsADatedCopyAndStaleMarksGo) {
  AddDelegates(2);
  dm->LogArrived(1, 4, "09:00:00");
  dm->LogArrived(2, 5, "09:01:00");
  dm->LogDeparted(1, 4, "09:30:00");
  dm->DelegateTable->Edit();
  dm->DelegateTable->FieldByName("VoteResultSeatNumber")->SetAsInteger(1);
  dm->DelegateTable->Post();
  const std::vector<String> rows = Log();
  dm.reset();  // the power goes

  shown.clear();
  dm = Create();
  String copy = (root.path() / "DelegateLog_20261212_163005.DB").string();
  EXPECT_EQ(shown, (std::vector<Shown>{{Format(LoadStr(13920).c_str(), copy.c_str()), mbIconInformation, mbButtonsOK}}));
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(Marks(), (std::vector<String>{"1=", "2="}));
  {
    TComponent owner;
    auto* kept = new TTable(&owner);
    kept->DatabaseName = root.str();
    kept->TableName = "DelegateLog_20261212_163005.DB";
    kept->Open();
    std::vector<String> keptRows;
    for (kept->First(); !kept->Eof(); kept->Next())
      keptRows.push_back(kept->FieldByName("DelegateID")->AsString() + " " + kept->FieldByName("SeatNumber")->AsString() +
                         " " + kept->FieldByName("EventType")->AsString() + " " +
                         kept->FieldByName("EventTime")->AsString());
    EXPECT_EQ(keptRows, rows);
  }
  // An empty log is nothing to keep.
  dm.reset();
  shown.clear();
  dm = Create();
  EXPECT_TRUE(shown.empty());
  // A second crash within the same second does not overwrite the first copy.
  dm->LogArrived(2, 5, "11:00:00");
  dm.reset();
  dm = Create();
  EXPECT_TRUE(fs::exists(root.path() / "DelegateLog_20261212_163005_2.DB"));
  EXPECT_TRUE(fs::exists(copy));
}

// A start killed after keeping the log but before emptying it finds the log
// equal to its newest copy: it empties the log and keeps no second copy. A
// copy a killed start was still writing is removed, so no empty or partial
// copy stays.
TEST_F(Seating, AKilledKeepOfTheLogIsOneStepAtTheNextStart) {
  AddDelegates(2);
  auto logRows = [this] {
    dm->LogArrived(1, 4, "09:00:00");
    dm->LogArrived(2, 5, "09:01:00");
  };
  logRows();
  dm.reset();
  dm = Create();  // keeps the log as the first copy
  auto dated = [this] {
    std::set<String> names;
    for (auto& e : fs::directory_iterator(root.path()))
      if (e.path().filename().string().find("DelegateLog_") != String::npos) names.insert(e.path().filename().string());
    return names;
  };
  ASSERT_EQ(dated(), (std::set<String>{"DelegateLog_20261212_163005.DB"}));
  logRows();  // as the log was when that start was killed
  testsupport::WriteFile((root.path() / "~DelegateLog_20261212_170000.DB").string(), "");
  dm.reset();
  shown.clear();
  date = EncodeDateTime(2026, 12, 12, 17, 0, 0, 0);
  dm = Create();
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(dated(), (std::set<String>{"DelegateLog_20261212_163005.DB"}));
  // A log that differs from the last copy is kept again.
  dm->LogArrived(1, 4, "13:00:00");
  dm.reset();
  dm = Create();
  EXPECT_EQ(dated(), (std::set<String>{"DelegateLog_20261212_163005.DB", "DelegateLog_20261212_170000.DB"}));
}

// The end of the program while the start keeps a long leftover log: the
// keep stops between two of its steps, also where it compares the log with
// its newest copy first, writes nothing (the log as it was, no copy,
// none begun) and opens no table. The next start keeps the log.
TEST_F(Seating, TheEndDuringTheKeepOfALeftoverLogWritesNothing) {
  struct Step {
    ~Step() { tablelock::testing::SetStepBytes(0); }
  } step;
  tablelock::testing::SetStepBytes(4096);
  AddDelegates(2);
  const struct {
    const char* what;
    bool olderCopy;  // a copy of another log is there: the keep compares first
    int asks;        // answered no before the end comes
  } cases[] = {
      {"at the first step", false, 0},
      {"while copying", false, 3},
      {"with a copy of another log beside it", true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(root.path()))
      if (e.path().filename().string().find("DelegateLog_") != String::npos) fs::remove(e.path());
    dm->ClearDelegateLog();
    // An earlier copy the size of this log, but not of it.
    if (c.olderCopy) {
      for (int i = 0; i < 1500; ++i) dm->LogArrived(2, 5, "08:00:00");
      dm.reset();
      dm = Create();
      ASSERT_TRUE(dm->DelegateLogTable->IsEmpty()) << "no copy was kept";
    }
    for (int i = 0; i < 1500; ++i) dm->LogArrived(1, 4, "09:00:00");
    dm.reset();
    const fs::path log = root.path() / "DelegateLog.DB";
    const std::size_t before = testsupport::HashOfFile(log);
    std::set<String> names;
    for (const auto& e : fs::directory_iterator(root.path())) names.insert(e.path().filename().string());

    int asked = 0;
    endAsked = [&] { return ++asked > c.asks; };
    shown.clear();
    dm = Create();
    endAsked = nullptr;
    EXPECT_EQ(asked, c.asks + 1);
    EXPECT_FALSE(dm->DelegateLogTable->Active());
    EXPECT_FALSE(dm->DelegateTable->Active());
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(testsupport::HashOfFile(log), before);
    std::set<String> after;
    for (const auto& e : fs::directory_iterator(root.path())) after.insert(e.path().filename().string());
    EXPECT_EQ(after, names);

    dm.reset();
    date += 1.0 / 86400;
    dm = Create();
    ASSERT_TRUE(dm->DelegateLogTable->Active());
    EXPECT_TRUE(dm->DelegateLogTable->IsEmpty());
    ASSERT_EQ(shown.size(), 1u);
  }
}

// ---- the view check

TEST_F(Seating, SeatPlanViewAgainstTheSeatingList) {
  struct Case {
    const char* what;
    std::vector<int> seats, view;
    std::vector<int> answers;
    std::vector<String> asked;  // texts of the questions and the closing notice
    std::vector<String> calls;
  } cases[] = {
      {"both empty", {}, {}, {}, {LoadStr(6233)}, {}},
      {"equal", {1, 2}, {1, 2}, {}, {LoadStr(6233)}, {}},
      {"1, 2, 4 against 2, 3, 4, Ja to both",
       {1, 2, 4},
       {2, 3, 4},
       {mrYes, mrYes},
       {Format(LoadStr(6232).c_str(), 1), Format(LoadStr(6231).c_str(), 3), Format(LoadStr(6234).c_str(), 1, 1)},
       {"add 1", "remove 3", "changed"}},
      {"Nej to both", {1, 2, 4}, {2, 3, 4}, {mrNo, mrNo},
       {Format(LoadStr(6232).c_str(), 1), Format(LoadStr(6231).c_str(), 3), Format(LoadStr(6234).c_str(), 0, 0)},
       {"changed"}},
      {"Avbryt at the first", {1, 2, 4}, {2, 3, 4}, {mrCancel}, {Format(LoadStr(6232).c_str(), 1)}, {}},
      {"tails on both sides", {5, 6}, {1}, {mrYes, mrYes, mrYes},
       {Format(LoadStr(6231).c_str(), 1), Format(LoadStr(6232).c_str(), 5), Format(LoadStr(6232).c_str(), 6),
        Format(LoadStr(6234).c_str(), 2, 1)},
       {"add 5", "add 6", "remove 1", "changed"}},
  };
  ViewEditor view;
  dm->SeatPlanEditor = &view;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dm->SeatingTable->EmptyTable();
    for (int n : c.seats) PutSeat(n, Variant(), Variant(), 0);
    std::map<std::uint32_t, int> seats;
    for (int n : c.view) seats[static_cast<std::uint32_t>(n)] = n;
    answers.assign(c.answers.begin(), c.answers.end());
    shown.clear();
    view.calls.clear();
    if (!c.seats.empty()) GoToSeat(c.seats.back());
    dm->VerifySeatViewList(seats);
    std::vector<String> texts;
    for (const Shown& s : shown) texts.push_back(s.text);
    EXPECT_EQ(texts, c.asked);
    EXPECT_EQ(view.calls, c.calls);
    for (size_t i = 0; i < c.answers.size() && i < shown.size(); ++i) {
      EXPECT_EQ(shown[i].icon, mbIconQuestion);
      EXPECT_EQ(shown[i].buttons, mbButtonsYesNoCancel);
    }
    if (!c.seats.empty()) {  // back on the seat it was on
      EXPECT_EQ(dm->SeatingTable->FieldByName("SeatNumber")->AsInteger(), c.seats.back());
    }
  }
}

}  // namespace
