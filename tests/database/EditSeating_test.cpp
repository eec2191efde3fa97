// The seating editor over a delegate database: the seat commands and the
// attendance log they write during a conference, the double click on
// presence and voting, the name search with its wrap, the list by name, the
// kept column widths, the menu states, the snapshot it rebuilds, and the
// window as a person sees it.
#include "database/EditSeating.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <cerrno>
#include <filesystem>
#include <functional>

#include "database/QRAttending.h"
#include "database/QRSeatingByName.h"
#include "database/SeatSnapshot.h"
#include "engine/regstri.h"
#include "platform/dataaware/dbgrids.h"
#include "platform/visual/dialogs.h"
#include "platform/visual/menus.h"
#include "platform/runtime/strings.h"
#include "tests/database/reports_fixture.h"
#include "tests/platform/winharness.h"
#include "tests/support/fsfault.h"
#include "tests/support/grab.h"
#include "tests/support/printanswer.h"

using namespace winharness;

namespace {

using LogRow = std::tuple<std::int32_t, int, std::string>;

struct SeatingEditor : ReportsFixture {
  std::vector<String> messages;
  int answer = mrYes;
  int conferenceState = 0;
  std::vector<std::string> exceptions;
  SeatInfoStore store;
  TEditSeatingLinks savedLinks;
  std::vector<bool> menuChecks;
  std::unique_ptr<TEditSeatingForm> form;
  std::int32_t anna = 0, bo = 0, cia = 0, dan = 0, eva = 0;

  void SetUp() override {
    ReportsFixture::SetUp();
    ASSERT_TRUE(OpenSettingsRegistry());
    Application->OnException = [this](TObject*, const Exception& e) { exceptions.push_back(e.Message()); };
    dm->ShowMessageBox = [this](const String& text, int, int, int) {
      messages.push_back(text);
      return answer;
    };
    dm->ConferenceState = [this] { return conferenceState; };
    dm->CurrentTimeText = [] { return String("10:15:00"); };
    dm->PrinterCount = [] { return 1; };
    savedLinks = EditSeatingLinks();
    EditSeatingLinks().Snapshot = &store;
    EditSeatingLinks().CheckMenu = [this](bool on) { menuChecks.push_back(on); };
    anna = AddDelegate("Anna", "Ek");
    bo = AddDelegate("Bo", "Ask");
    cia = AddDelegate("Cia", "Lind");
    dan = AddDelegate("Dan", "Alm");
    eva = AddDelegate("Eva", "Björk");
    SetWeight(anna, 1);
    SetWeight(bo, 1);
    SetWeight(cia, 2);
  }
  void TearDown() override {
    form.reset();
    Application->ProcessMessages();
    Application->OnException = nullptr;
    EXPECT_TRUE(exceptions.empty()) << exceptions[0];
    EditSeatingLinks() = savedLinks;
    CloseSettingsRegistry();
    ReportsFixture::TearDown();
  }

  void SetWeight(std::int32_t id, double weight) {
    TTable* t = dm->DelegateTable;
    ASSERT_TRUE(t->Locate("DelegateID", {Variant(id)}));
    t->Edit();
    t->FieldByName("VoteWeight")->SetAsFloat(weight);
    t->Post();
  }
  // A seat as the rules would store it: number, delegates, unit, presence.
  void Seat(int number, Variant ordinary, Variant current, int unit, bool present) {
    TTable* t = dm->SeatingTable;
    const bool checks = dm->SeatingChecksEnabled;
    dm->SeatingChecksEnabled = false;
    t->Append();
    t->FieldByName("SeatNumber")->SetAsInteger(number);
    t->FieldByName("OrdinaryDelegateID")->SetValue(ordinary);
    t->FieldByName("DelegateID")->SetValue(current);
    t->FieldByName("DelegateUnitID")->SetAsInteger(unit);
    t->FieldByName("Present")->SetAsString(present ? "Ja" : "Nej");
    t->FieldByName("Voting")->SetAsString("Ja");
    t->FieldByName("CameraPreset")->SetAsInteger(1);
    t->Post();
    dm->SeatingChecksEnabled = checks;
  }
  void Make() {
    form = std::make_unique<TEditSeatingForm>(nullptr);
    EditSeatingForm = form.get();
  }
  void Show() {
    form->Show();
    ShowAndWait(form.get());
  }
  bool GotoSeat(int number) { return dm->SeatingTable->Locate("SeatNumber", {Variant(number)}); }
  bool GotoDelegate(std::int32_t id) { return dm->DelegateTable->Locate("DelegateID", {Variant(id)}); }
  // The ordinary columns are chosen as the operator would: shown first.
  void SelectColumn(const String& field) {
    if (field.rfind("Ordinary", 0) == 0 && !form->ShowOrdinaryMenu->Checked())
      form->ShowOrdinaryMenuClick(form->ShowOrdinaryMenu);
    for (int i = 0; i < form->SeatingDBGrid->ColumnCount(); ++i)
      if (form->SeatingDBGrid->Columns(i)->FieldName() == field) form->SeatingDBGrid->SetSelectedIndex(i);
    ASSERT_EQ(form->SeatingDBGrid->SelectedField()->FieldName(), field);
  }
  String SeatText(int number, const String& field) {
    TCursorGuard keep(*dm->SeatingTable);
    EXPECT_TRUE(GotoSeat(number));
    return dm->SeatingTable->FieldByName(field)->AsString();
  }
  std::vector<LogRow> Log() const {
    std::vector<LogRow> rows;
    TTable& t = *dm->DelegateLogTable;
    const bool filtered = t.Filtered();
    t.SetFiltered(false);
    for (t.First(); !t.Eof(); t.Next())
      rows.emplace_back(static_cast<std::int32_t>(t.FieldByName("DelegateID")->AsInteger()),
                        static_cast<int>(t.FieldByName("SeatNumber")->AsInteger()), t.FieldByName("EventType")->AsString());
    t.SetFiltered(filtered);
    return rows;
  }
  // A real double click on the seat's cell of the field's column, given to
  // the window as the window system gives it: the second press goes to
  // whatever the first one opened over the cell. The cell is the current one,
  // or the seat's line clicked from another seat.
  void DoubleClickCell(int seat, const String& field, bool current = true) {
    TDBGrid* g = form->SeatingDBGrid;
    int column = -1;
    for (int i = 0; i < g->ColumnCount(); ++i)
      if (g->Columns(i)->FieldName() == field) column = i;
    ASSERT_GE(column, 0);
    ASSERT_TRUE(GotoSeat(seat));
    const int line = dm->SeatingTable->RecNo() - g->TopRow();
    if (!current) {
      dm->SeatingTable->First();
      if (dm->SeatingTable->RecNo() == line + g->TopRow()) dm->SeatingTable->Next();
    }
    g->SetSelectedIndex(column);
    Pump();
    TRect r = g->CellRect(column, line);
    ASSERT_GT(r.Right, r.Left) << field;
    TPoint s = g->ClientToScreen(Point(r.Left + 5, r.Top + 5));
    QWindow* window = WidgetOf(form.get())->windowHandle();
    ASSERT_NE(window, nullptr);
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, window->mapFromGlobal(QPoint(s.X, s.Y)));
    Pump();
  }
  int Setting(const String& name) { return SettingsRegistry->ReadInteger(name); }
  bool Said(int id) const { return std::find(messages.begin(), messages.end(), LoadStr(id)) != messages.end(); }
};

TEST_F(SeatingEditor, ASubstituteDuringAConferenceIsLoggedAndReported) {
  Seat(1, anna, anna, 101, true);
  Seat(2, bo, bo, 102, false);
  Make();
  conferenceState = 1;
  Show();

  // Seat 1 is present: Anna departs, Dan arrives, at the same time.
  ASSERT_TRUE(GotoSeat(1));
  SelectColumn("DelegateNameLookup");
  ASSERT_TRUE(GotoDelegate(dan));
  form->UpdateMenus();
  EXPECT_TRUE(form->SelectDelegateMenu->Enabled());
  EXPECT_TRUE(form->ReplaceDelegateMenu->Enabled());
  EXPECT_FALSE(form->NewSeatMenu->Enabled()) << "no seat is made or erased during a conference";
  form->SelectDelegateMenuClick(form->SelectDelegateMenu);
  EXPECT_EQ(SeatText(1, "DelegateNameLookup"), "Dan Alm");
  EXPECT_EQ(Log(), (std::vector<LogRow>{{anna, 1, "Departed"}, {dan, 1, "Arrived"}}));
  EXPECT_FALSE(form->SelectAction.Pending);

  // The ordinary-delegate command: the substitute departs, Anna is back.
  ASSERT_TRUE(GotoSeat(1));
  form->OrdinaryDelegateMenuClick(form->OrdinaryDelegateMenu);
  EXPECT_EQ(SeatText(1, "DelegateNameLookup"), "Anna Ek");
  EXPECT_EQ(Log(), (std::vector<LogRow>{{anna, 1, "Departed"},
                                        {dan, 1, "Arrived"},
                                        {dan, 1, "Departed"},
                                        {anna, 1, "Arrived"}}));

  // An absent seat logs nothing; the ordinary column cannot change now.
  ASSERT_TRUE(GotoSeat(2));
  ASSERT_TRUE(GotoDelegate(eva));
  form->SelectDelegateMenuClick(form->SelectDelegateMenu);
  EXPECT_EQ(SeatText(2, "DelegateNameLookup"), "Eva Björk");
  EXPECT_EQ(Log().size(), 4u);
  SelectColumn("OrdinaryDelegateNameLookup");
  form->SelectDelegateMenuClick(form->SelectDelegateMenu);
  EXPECT_TRUE(Said(11211));
  EXPECT_EQ(SeatText(2, "OrdinaryDelegateNameLookup"), "Bo Ask");

  // The attendance report lists both delegates of seat 1 with their stays.
  std::vector<std::int32_t> logged;
  dm->CollectLoggedDelegates(logged);
  dm->MarkAttendingDelegates(logged);
  dm->DelegateTable->SetIndexName("byLastName");
  dm->FilterMarkedDelegates = true;
  dm->DelegateTable->SetFiltered(true);
  TAttendingQuickReport rep(nullptr);
  std::vector<TQRPageOutput> pages;
  ASSERT_TRUE(rep.Prepare(pages, true)) << rep.LastError();
  std::vector<String> names;
  for (const TQRPageOutput& p : pages)
    for (const TQRBandOutput& b : p.Bands)
      if (b.BandType == rbDetail)
        for (const auto& line : TextLines(b))
          for (const String& text : Texts(line))
            if (text == "Anna Ek" || text == "Dan Alm") names.push_back(text);
  EXPECT_EQ(names, (std::vector<String>{"Dan Alm", "Anna Ek"}));
  dm->FilterMarkedDelegates = false;
  dm->DelegateTable->SetFiltered(false);
}

TEST_F(SeatingEditor, DoubleClickOnPresenceAndVoting) {
  Seat(1, anna, anna, 0, false);
  Seat(2, bo, bo, 102, false);
  Seat(3, cia, cia, 103, true);
  Make();
  conferenceState = 1;
  Show();
  // Each on the current seat's cell (the first click of it opens nothing
  // there), and from another seat.
  struct Case {
    int seat;
    const char* field;
    bool current;         // the seat's cell is the current one
    const char* present;  // Present afterwards
    const char* voting;   // Voting afterwards
    int message;          // 0 none
    size_t logRows;       // rows in the log afterwards
  } cases[] = {
      {1, "Present", true, "Nej", "Ja", 11212, 0},   // no unit: refused, stays absent
      {1, "Present", false, "Nej", "Ja", 11212, 0},
      {2, "Present", true, "Ja", "Ja", 0, 1},        // arrives
      {3, "Present", true, "Nej", "Ja", 0, 2},       // departs
      {3, "Present", false, "Ja", "Ja", 0, 3},       // arrives again
      {3, "Voting", true, "Ja", "Nej", 0, 3},
      {3, "Voting", true, "Ja", "Ja", 0, 3},
      {2, "Voting", false, "Ja", "Nej", 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.seat) + c.field + (c.current ? " current" : " from another seat"));
    messages.clear();
    DoubleClickCell(c.seat, c.field, c.current);
    EXPECT_FALSE(form->SeatingDBGrid->EditorMode());
    EXPECT_EQ(SeatText(c.seat, "Present"), c.present);
    EXPECT_EQ(SeatText(c.seat, "Voting"), c.voting);
    EXPECT_EQ(messages.size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_TRUE(Said(c.message));
    }
    EXPECT_EQ(Log().size(), c.logRows);
  }
  EXPECT_EQ(Log(), (std::vector<LogRow>{{bo, 2, "Arrived"}, {cia, 3, "Departed"}, {cia, 3, "Arrived"}}));
  EXPECT_TRUE(dm->SeatingChecksEnabled);
  // Leaving the window rebuilds the snapshot: seat 3 is the present voter.
  form->FormDeactivate(form.get());
  SeatSnapshotPtr s = store.SeatInfo();
  ASSERT_EQ(s->SeatCount, 3);
  ASSERT_EQ(s->PresentVoters.size(), 1u);
  EXPECT_EQ(s->Seats[static_cast<size_t>(s->PresentVoters[0].SeatIndex)].SeatNumber, 3);
}

// A seat change the tables do not take (a full disk under one table file)
// leaves the seat and the log as they were, on disk too: an arrival logged
// for a seat never stored would count and pay the delegate to the
// conference's end, a seat changed without its log rows would lose the old
// delegate's departure. The operator is told why; the snapshot the engine
// reads agrees with the tables.
TEST_F(SeatingEditor, ASeatChangeTheTablesRefuseLeavesSeatAndLogAsTheyWere) {
  Seat(2, bo, bo, 102, false);
  Seat(3, cia, cia, 103, true);
  Seat(4, anna, eva, 104, true);  // Eva sits in for Anna
  SetWeight(eva, 1);
  const std::int32_t fia = AddDelegate("Fia", "Gran");
  // Logged when they arrived: rows the log commands rewrite or delete.
  dm->LogArrived(cia, 3, "09:00:00");
  dm->LogArrived(eva, 4, "09:00:00");
  const std::vector<LogRow> logged{{cia, 3, "Arrived"}, {eva, 4, "Arrived"}};
  Make();
  conferenceState = 1;
  Show();
  auto arrive = [this] { DoubleClickCell(2, "Present"); };
  auto depart = [this] { DoubleClickCell(3, "Present"); };
  auto select = [this] {  // Dan takes Cia's place
    ASSERT_TRUE(GotoSeat(3));
    SelectColumn("DelegateNameLookup");
    ASSERT_TRUE(GotoDelegate(dan));
    form->SelectDelegateMenu->Click();
  };
  auto ordinary = [this] {  // Anna back in her own seat
    ASSERT_TRUE(GotoSeat(4));
    SelectColumn("DelegateNameLookup");
    form->OrdinaryDelegateMenu->Click();
  };
  auto replace = [this, fia] {  // Fia was in Cia's seat all along
    ASSERT_TRUE(GotoSeat(3));
    SelectColumn("DelegateNameLookup");
    ASSERT_TRUE(GotoDelegate(fia));
    form->ReplaceDelegateMenu->Click();
  };
  auto notPresent = [this] {  // Eva never came
    ASSERT_TRUE(GotoSeat(4));
    SelectColumn("DelegateNameLookup");
    form->DelegateNotPresentMenu->Click();
  };
  const String folder = folders.DatabasePath;
  struct Case {
    const char* command;
    std::function<void()> run;
    const char* held;  // the file the disk refuses to write
  } cases[] = {
      {"Närvarande, anländer", arrive, "Seating.DB"},     {"Närvarande, anländer", arrive, "DelegateLog.DB"},
      {"Närvarande, avgår", depart, "Seating.DB"},        {"Närvarande, avgår", depart, "DelegateLog.DB"},
      {"Välj delegat", select, "Seating.DB"},             {"Välj delegat", select, "DelegateLog.DB"},
      {"Ordinarie delegat", ordinary, "Seating.DB"},      {"Ordinarie delegat", ordinary, "DelegateLog.DB"},
      {"Ersätt delegat", replace, "Seating.DB"},          {"Ersätt delegat", replace, "DelegateLog.DB"},
      {"Delegat ej närvarande", notPresent, "Seating.DB"}, {"Delegat ej närvarande", notPresent, "DelegateLog.DB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + ", " + c.held + " not written");
    errors.clear();
    {
      fsfault::Scope faults(folder);
      fsfault::FailWhen(
          [file = (std::filesystem::canonical(folder) / c.held).string()](const fsfault::Call& call) {
            return call.path.rfind(file, 0) == 0;  // the table or its journal
          },
          ENOSPC);
      c.run();
    }
    ASSERT_EQ(errors.size(), 1u);
    testsupport::ExpectSwedish(errors[0]);
    EXPECT_EQ(dm->SeatingTable->State(), dsBrowse);
    EXPECT_FALSE(form->SelectAction.Pending) << "the next seat posted would log it";
    EXPECT_FALSE(form->ReplaceAction.Pending) << "the next seat posted would rewrite the log";
    // As shown, then as read again from the files.
    for (bool reread : {false, true}) {
      SCOPED_TRACE(reread ? "stored" : "shown");
      if (reread) {
        dm->SeatingTable->Refresh();
        dm->DelegateLogTable->Refresh();
      }
      EXPECT_EQ(SeatText(2, "Present"), "Nej");
      EXPECT_EQ(SeatText(3, "Present"), "Ja");
      EXPECT_EQ(SeatText(3, "DelegateID"), std::to_string(cia));
      EXPECT_EQ(SeatText(4, "DelegateID"), std::to_string(eva));
      EXPECT_EQ(SeatText(4, "Present"), "Ja");
      EXPECT_EQ(Log(), logged);
    }
  }
  form->FormDeactivate(form.get());
  SeatSnapshotPtr s = store.SeatInfo();
  ASSERT_EQ(s->SeatCount, 3);
  std::vector<std::pair<std::int32_t, std::int32_t>> present;  // seat, delegate
  for (const presentvoters& v : s->PresentVoters) {
    const seatinfo& seat = s->Seats[static_cast<size_t>(v.SeatIndex)];
    present.emplace_back(seat.SeatNumber, seat.DelegateID);
  }
  EXPECT_EQ(present, (std::vector<std::pair<std::int32_t, std::int32_t>>{{3, cia}, {4, eva}}));

  // Once the files are free the same commands store both.
  errors.clear();
  arrive();
  replace();
  notPresent();
  select();
  ordinary();  // Eva's seat is absent now: nothing logged
  EXPECT_TRUE(errors.empty()) << errors[0];
  dm->SeatingTable->Refresh();
  dm->DelegateLogTable->Refresh();
  EXPECT_EQ(SeatText(2, "Present"), "Ja");
  EXPECT_EQ(SeatText(3, "DelegateID"), std::to_string(dan));
  EXPECT_EQ(SeatText(4, "DelegateID"), std::to_string(anna));
  EXPECT_EQ(SeatText(4, "Present"), "Nej");
  EXPECT_EQ(Log(), (std::vector<LogRow>{{fia, 3, "Arrived"},
                                        {bo, 2, "Arrived"},
                                        {fia, 3, "Departed"},
                                        {dan, 3, "Arrived"}}));
}

// A message box as the program's: modal, its own event loop running until
// a button is pressed. Once it is up, `whileUp` runs from that loop, as a
// writer the program's timers run would; then OK is pressed.
int ModalBox(const String& text, const std::function<void()>& whileUp) {
  QMessageBox box(QMessageBox::Critical, "Vorlan Control", QString::fromStdString(text), QMessageBox::Ok);
  QTimer tick;
  tick.setInterval(10);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    if (QApplication::activeModalWidget() != &box) return;
    tick.stop();
    whileUp();
    box.button(QMessageBox::Ok)->click();
  });
  tick.start();
  box.exec();
  return mrOk;
}

// A seat command that meets a clash during a conference shows the rules'
// box before the seat's store begins: what the program writes while the box
// is up (a vote ending by its time, a row of the log) finds no transaction
// of the seat's open, is stored, and stays whatever becomes of the seat.
TEST_F(SeatingEditor, WhatIsWrittenWhileAClashIsShownIsStoredAndStays) {
  Seat(4, anna, anna, 104, true);
  Seat(8, dan, eva, 108, true);  // Dan is seat 8's ordinary delegate; Eva sits there
  Make();
  conferenceState = 1;
  Show();
  bool voteStored = false, logged = false;
  String writeError;
  int boxes = 0;
  dm->ShowMessageBox = [&](const String& text, int, int, int) {
    messages.push_back(text);
    return ModalBox(text, [&] {
      ++boxes;
      voteStored = dm->WriteVoteSeatNumbers({{bo, 2}}, nullptr, &writeError);
      try {
        dm->LogArrived(cia, 3, "10:16:00");
        logged = true;
      } catch (const Exception& e) {
        writeError = e.Message();
      }
    });
  };
  const struct {
    const char* command;
    TMenuItem* item;
  } cases[] = {{"Välj delegat", form->SelectDelegateMenu}, {"Ersätt delegat", form->ReplaceDelegateMenu}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    messages.clear();
    errors.clear();
    boxes = 0;
    voteStored = logged = false;
    dm->ClearDelegateLog();
    ASSERT_TRUE(GotoSeat(4));
    SelectColumn("DelegateNameLookup");
    ASSERT_TRUE(GotoDelegate(dan));
    c.item->Click();
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(messages, (std::vector<String>{Format(LoadStr(12012).c_str(), 8)}));
    EXPECT_TRUE(voteStored) << writeError;
    EXPECT_TRUE(logged) << writeError;
    EXPECT_TRUE(errors.empty()) << errors[0];
    EXPECT_FALSE(form->SelectAction.Pending);
    EXPECT_FALSE(form->ReplaceAction.Pending);
    // As read again from the files: Anna keeps her seat, nothing of it is
    // logged, and both writes are there.
    dm->SeatingTable->Refresh();
    dm->DelegateLogTable->Refresh();
    dm->DelegateTable->Refresh();
    EXPECT_EQ(SeatText(4, "DelegateID"), std::to_string(anna));
    EXPECT_EQ(SeatText(8, "DelegateID"), std::to_string(eva));
    EXPECT_EQ(Log(), (std::vector<LogRow>{{cia, 3, "Arrived"}}));
    ASSERT_TRUE(GotoDelegate(bo));
    EXPECT_EQ(dm->DelegateTable->FieldByName("VoteResultSeatNumber")->AsInteger(), 2);
    dm->ClearScratchMarks();
  }
}

// Presence and voting right change only through the double click and the
// commands, which check the unit and write the log: nothing typed reaches them.
TEST_F(SeatingEditor, PresenceAndVotingTakeNoTypedText) {
  Seat(1, anna, anna, 0, false);
  Seat(2, bo, bo, 102, false);
  Make();
  conferenceState = 1;
  Show();
  TDBGrid* g = form->SeatingDBGrid;
  for (int seat : {1, 2})
    for (const char* field : {"Present", "Voting"}) {
      SCOPED_TRACE(std::to_string(seat) + field);
      ASSERT_TRUE(GotoSeat(seat));
      SelectColumn(field);
      TypeInto(g, "Ja");
      Key(g, Qt::Key_F2);
      TypeInto(g, "Nej");
      Key(g, Qt::Key_Return);
      EXPECT_FALSE(g->EditorMode());
      EXPECT_EQ(dm->SeatingTable->State(), dsBrowse);
      EXPECT_EQ(SeatText(seat, "Present"), "Nej");
      EXPECT_EQ(SeatText(seat, "Voting"), "Ja");
    }
  EXPECT_TRUE(Log().empty());
  EXPECT_TRUE(messages.empty());
}

TEST_F(SeatingEditor, ANameSearchWrapsAroundAndEndsAtItsStart) {
  Seat(1, anna, anna, 101, false);
  Seat(2, bo, cia, 102, false);
  Seat(3, dan, dan, 103, false);
  Seat(4, eva, Variant(), 104, false);
  Make();
  Show();
  std::vector<long long> visited;
  dm->SeatingTable->AfterScroll = [&visited](TDataSet* t) {
    visited.push_back(t->FieldByName("SeatNumber")->AsInteger());
  };
  ASSERT_TRUE(GotoSeat(2));
  visited.clear();
  form->FindDialog->SetFindText("zz");
  form->FindDialogFind(form->FindDialog);
  // Every other seat once, from the next one round to the start.
  EXPECT_EQ(visited, (std::vector<long long>{3, 4, 1, 2}));
  EXPECT_EQ(messages, std::vector<String>{"Sökningen är klar"});
  EXPECT_EQ(dm->SeatingTable->FieldByName("SeatNumber")->AsInteger(), 2);
  dm->SeatingTable->AfterScroll = nullptr;

  struct Case {
    const char* text;
    bool ordinaryShown;
    bool matchCase;
    int seat;           // found at, 0 for none
    const char* column;
  } cases[] = {
      {"alm", false, false, 3, "DelegateNameLookup"},
      {"alm", false, true, 0, ""},                   // case counts
      {"BJÖRK", false, false, 0, ""},                // seat 4 has no current delegate
      {"björk", true, false, 4, "OrdinaryDelegateNameLookup"},
      {"CIA", false, false, 2, "DelegateNameLookup"},  // the starting seat itself comes last
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    messages.clear();
    ASSERT_TRUE(GotoSeat(2));
    if (form->ShowOrdinaryMenu->Checked() != c.ordinaryShown) form->ShowOrdinaryMenuClick(form->ShowOrdinaryMenu);
    form->FindDialog->SetFindText(c.text);
    form->FindDialog->Options = FindOption(frDown) | (c.matchCase ? FindOption(frMatchCase) : 0);
    form->FindDialogFind(form->FindDialog);
    if (c.seat == 0) {
      EXPECT_EQ(messages, std::vector<String>{"Sökningen är klar"});
      continue;
    }
    if (String(c.text) == "CIA") {
      // Seat 2 holds Cia, but the start is not searched.
      EXPECT_EQ(messages, std::vector<String>{"Sökningen är klar"});
      continue;
    }
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(dm->SeatingTable->FieldByName("SeatNumber")->AsInteger(), c.seat);
    EXPECT_EQ(form->SeatingDBGrid->SelectedField()->FieldName(), c.column);
  }
}

TEST_F(SeatingEditor, TheListByNameMarksOnlyWhileItRuns) {
  Seat(1, anna, anna, 101, true);
  Seat(2, bo, cia, 102, true);
  Seat(3, Variant(), dan, 103, true);  // no ordinary delegate: not listed
  Seat(4, eva, Variant(), 104, false); // nobody in the seat: no substitute
  Make();
  dm->DelegateTable->SetIndexName("byFirstName");
  const String index = dm->DelegateTable->IndexName();
  TSeatingByNameQuickReport rep(nullptr);
  form->PrepareParticipantsByName(rep);
  EXPECT_EQ(rep.QRLoopBand->PrintCount, 3);
  ASSERT_EQ(rep.ReplacementList.size(), 1u);
  EXPECT_EQ(rep.ReplacementList[0].DelegateID, bo);
  EXPECT_EQ(rep.ReplacementList[0].Name, "Cia Lind");
  std::vector<String> listed;
  for (dm->DelegateTable->First(); !dm->DelegateTable->Eof(); dm->DelegateTable->Next())
    listed.push_back(dm->DelegateTable->FieldByName("LastName")->AsString() + " " +
                     dm->DelegateTable->FieldByName("VoteResultSeatNumber")->AsString());
  EXPECT_EQ(listed, (std::vector<String>{"Ask 2", "Björk 4", "Ek 1"}));
  form->EndParticipantsByName();
  EXPECT_EQ(dm->DelegateTable->IndexName(), index);
  EXPECT_FALSE(dm->DelegateTable->Filtered());
  EXPECT_FALSE(dm->FilterMarkedDelegates);
  EXPECT_FALSE(dm->DelegateTable->ControlsDisabled());
  for (dm->DelegateTable->First(); !dm->DelegateTable->Eof(); dm->DelegateTable->Next())
    EXPECT_TRUE(dm->DelegateTable->FieldByName("VoteResultSeatNumber")->IsNull());

  // Exported through the menu: the file holds the list, nothing stays marked.
  ReportServices().RunSaveDialog = [this](TSaveDialog& d) {
    d.FileName = File("namn.rtf");
    return true;
  };
  ReportServices().ReadExportDir = [this] { return root.str(); };
  ReportServices().WriteExportDir = [](const String&) {};
  form->ExportParticipantsByNameMenuClick(form->ExportParticipantsByNameMenu);
  ASSERT_TRUE(std::filesystem::exists(File("namn.rtf")));
  const std::string rtf = testsupport::ReadFile(File("namn.rtf"));
  for (const char* name : {"Anna Ek", "Bo Ask", "Cia Lind"}) EXPECT_NE(rtf.find(name), std::string::npos) << name;
  for (dm->DelegateTable->First(); !dm->DelegateTable->Eof(); dm->DelegateTable->Next())
    EXPECT_TRUE(dm->DelegateTable->FieldByName("VoteResultSeatNumber")->IsNull());
  EXPECT_TRUE(errors.empty());
}

// Both lists printed through the print dialog on a machine without a print
// queue: each ends in a PDF file holding its list.
TEST_F(SeatingEditor, BothListsArePrintedIntoPdfFiles) {
  Seat(1, anna, anna, 101, true);
  Seat(2, bo, cia, 102, true);
  Seat(4, eva, Variant(), 104, false);
  Make();
  ReportServices().RunPrintDialog = [] {
    TPrintDialog dialog;
    return ExecuteReportPrintDialog(dialog);
  };
  ReportServices().ReadExportDir = [this] { return root.str(); };
  ReportServices().WriteExportDir = [](const String&) {};
  ReportServices().Wait = [](DWORD) {};
  struct Case {
    bool byName;
    const char* file;
  };
  for (const Case& c : {Case{false, "platser.pdf"}, Case{true, "namn.pdf"}}) {
    SCOPED_TRACE(c.file);
    Printer()->SetFileName("");
    {
      printanswer::PrintIntoPdf operatorAnswers(File(c.file));
      if (c.byName)
        form->PrintParticipantsByNameMenuClick(form->PrintParticipantsByNameMenu);
      else
        form->PrintParticipantsBySeatMenuClick(form->PrintParticipantsBySeatMenu);
      EXPECT_EQ(operatorAnswers.PrintDialogs(), 1);
      ASSERT_FALSE(operatorAnswers.Printers().isEmpty());
      EXPECT_EQ(operatorAnswers.Printers().back().toStdString(), TPrinter::PdfTargetName());
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(testsupport::ReadFile(File(c.file)).rfind("%PDF", 0), 0u);
    bool haveText = false;
    const std::string text = reportreaders::PdfText(File(c.file), &haveText);
    EXPECT_TRUE(haveText) << "pdftotext";
    for (const char* want : {"Platslista", "Ordinarie", "Ersättare", "Anna Ek", "Bo Ask", "Cia Lind", "Eva Björk"})
      EXPECT_NE(text.find(want), std::string::npos) << want << " in\n" << text;
  }
  Printer()->SetFileName("");
  EXPECT_FALSE(dm->DelegateTable->Filtered());
}

TEST_F(SeatingEditor, ColumnWidthsAreKeptAlsoForHiddenColumns) {
  Seat(1, anna, anna, 101, true);
  Make();
  Show();
  EXPECT_EQ(menuChecks, std::vector<bool>{true});
  auto column = [this](const String& field) -> TColumn* {
    for (int i = 0; i < form->SeatingDBGrid->ColumnCount(); ++i)
      if (form->SeatingDBGrid->Columns(i)->FieldName() == field) return form->SeatingDBGrid->Columns(i);
    return nullptr;
  };
  ASSERT_NE(column("OrdinaryDelegateNameLookup"), nullptr);
  EXPECT_FALSE(column("OrdinaryDelegateNameLookup")->Visible());
  EXPECT_FALSE(column("DelegateUnitID")->Visible());
  EXPECT_EQ(column("SeatNumber")->Title(), "Plats");
  EXPECT_EQ(column("OrdinaryDelegateNameLookup")->Title(), "Ordinarie");
  EXPECT_TRUE(column("DelegateFunctionLookup")->ReadOnly());
  EXPECT_EQ(column("CameraPreset")->Title(), "Position");

  // Widths given while shown, then hidden again, are stored on hiding.
  form->ShowOrdinaryMenuClick(form->ShowOrdinaryMenu);
  form->ShowUnitIDMenuClick(form->ShowUnitIDMenu);
  column("OrdinaryDelegateNameLookup")->SetWidth(151);
  column("OrdinaryDelegateOrganisationLookup")->SetWidth(152);
  column("DelegateUnitID")->SetWidth(77);
  form->ShowOrdinaryMenuClick(form->ShowOrdinaryMenu);
  form->ShowUnitIDMenuClick(form->ShowUnitIDMenu);
  form->Hide();
  EXPECT_EQ(menuChecks, (std::vector<bool>{true, false}));
  EXPECT_EQ(Setting("EditSeatingFieldWidthOrdinaryDelegateNameLookup"), 151);
  EXPECT_EQ(Setting("EditSeatingFieldWidthOrdinaryDelegateOrganisationLookup"), 152);
  EXPECT_EQ(Setting("EditSeatingFieldWidthDelegateUnitID"), 77);

  // A new window reads them back and shows them when the columns come.
  form.reset();
  Make();
  form->ShowUnitIDMenuClick(form->ShowUnitIDMenu);
  form->ShowOrdinaryMenuClick(form->ShowOrdinaryMenu);
  EXPECT_EQ(column("OrdinaryDelegateNameLookup")->Width(), 151);
  EXPECT_EQ(column("DelegateUnitID")->Width(), 77);
}

TEST_F(SeatingEditor, MenuStatesFollowColumnSeatAndConference) {
  Seat(1, anna, anna, 101, true);
  Seat(2, Variant(), Variant(), 0, false);
  Make();
  Show();
  struct Case {
    int state;
    int seat;
    const char* column;
    bool select, replace, notPresent, ordinary, none, newSeat, erase;
  } cases[] = {
      {0, 1, "DelegateNameLookup", true, false, false, true, true, true, true},
      {0, 2, "DelegateNameLookup", true, false, false, false, false, true, true},
      {0, 1, "OrdinaryDelegateNameLookup", true, false, false, false, true, true, true},
      {0, 1, "Present", false, false, false, false, false, true, true},
      {1, 1, "DelegateNameLookup", true, true, true, true, false, false, false},
      {1, 1, "OrdinaryDelegateNameLookup", false, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.state) + " " + std::to_string(c.seat) + " " + c.column);
    conferenceState = c.state;
    form->EnableSeatingMenus(c.state == 0);
    ASSERT_TRUE(GotoSeat(c.seat));
    SelectColumn(c.column);
    form->UpdateMenus();
    EXPECT_EQ(form->SelectDelegateMenu->Enabled(), c.select);
    EXPECT_EQ(form->ReplaceDelegateMenu->Enabled(), c.replace);
    EXPECT_EQ(form->DelegateNotPresentMenu->Enabled(), c.notPresent);
    EXPECT_EQ(form->OrdinaryDelegateMenu->Enabled(), c.ordinary);
    EXPECT_EQ(form->NoDelegateMenu->Enabled(), c.none);
    EXPECT_EQ(form->NewSeatMenu->Enabled(), c.newSeat);
    EXPECT_EQ(form->EraseSeatMenu->Enabled(), c.erase);
    EXPECT_EQ(form->SelectDelegatePopupMenu->Enabled(), c.select);
  }
  EXPECT_EQ(form->AllDelegatesOrdinaryMenu->Enabled(), false);
}

TEST_F(SeatingEditor, TheWindowAsAPersonSeesIt) {
  Seat(1, anna, anna, 101, true);
  Seat(2, bo, cia, 102, true);
  Seat(3, dan, dan, 103, false);
  Seat(4, eva, eva, 0, false);
  Make();
  form->SetBounds(40, 40, 900, 300);
  Show();
  form->ShowUnitIDMenuClick(form->ShowUnitIDMenu);
  form->ShowOrdinaryMenuClick(form->ShowOrdinaryMenu);
  Pump();
  QImage img = Grab(form.get());
  testsupport::SaveGrab(img, "edit_seating");
  // Every title is shown whole: each column is wider than its title's text.
  TDBGrid* g = form->SeatingDBGrid;
  for (int i = 0; i < g->ColumnCount(); ++i) {
    TColumn* c = g->Columns(i);
    if (!c->Visible()) continue;
    EXPECT_GE(c->Width(), g->Canvas()->TextWidth(c->Title()) + 4) << c->FieldName();
  }
  // The current seat's line is marked: its cells differ from the next line's.
  ASSERT_TRUE(GotoSeat(1));
  Pump();
  img = Grab(g);
  TRect a = g->CellRect(0, 1), b = g->CellRect(0, 2);
  EXPECT_NE(PixelAt(img, a.Left + 2, a.Top + 2), PixelAt(img, b.Left + 2, b.Top + 2));
}

}  // namespace
