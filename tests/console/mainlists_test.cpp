// The main window's list panels and channel area, headless against the
// simulated central unit: requests from the hall in the speaker list, the
// range buttons on selections of several rectangles, the floor given and
// taken away, the question before freeing a privileged speaker, the lock,
// the button states, the owners' names and the layout arithmetic.
#include "console/main.h"

#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "controls/ec/ectable.h"
#include "engine/confcont.h"
#include "engine/regstri.h"
#include "platform/visual/controls.h"
#include "platform/runtime/strings.h"
#include "sim/centralunit.h"
#include "tests/console/main_fixture.h"
#include "tests/platform/winharness.h"
#include "tests/support/framelog.h"
#include "tests/support/grab.h"
#include "tests/support/testsupport.h"

using namespace mainfixture;

namespace {

// Addresses of the simulated units. The window keeps the same values in the Tag of a channel's
// edit, where 0 means a free line, so no unit here may have address 0.
constexpr DWORD Anna = 0x001001, Bo = 0x001002, Cia = 0x001003, Dan = 0x001004, Eva = 0x001005;
// These two have no entry in Hall and therefore no seat. The window must name them by role
// instead, "Ordførande" or "Prioriterad enhet", and the tests of freeing and naming rely on that.
constexpr DWORD Chairman = 0x000777, Priority = 0x000888;

// A seated participant. SetUp turns it into a seatinfo, and Request uses it to find the name a
// unit should show in the list.
struct Delegate {
  DWORD unit;
  const char* name;
  const char* organisation;
  const char* function;
};
// The order decides the seat numbers SetUp hands out, from 1 for Anna to 5 for Eva. Unit addresses
// must be unique, since Request adds a name for every entry that matches.
const Delegate Hall[] = {{Anna, "Anna Berg", "Kommunen", "Ledamot"},
                         {Bo, "Bo Ek", "Regionen", "Ersättare"},
                         {Cia, "Cia Lind", "Kommunen", "Ordförande i nämnd"},
                         {Dan, "Dan Ås", "Länet", "Ledamot"},
                         {Eva, "Eva Ström", "Regionen", "Sekreterare"}};

// Rows of the lists made here, without the engine.
DisplayRows Rows(std::initializer_list<const char*> names) {
  // Rows are value-initialised, so the fields other than Name stay zero. An empty list of names
  // gives an empty vector, not a null pointer, which is how the tests describe a list that has run
  // out.
  auto rows = std::make_shared<std::vector<showdelegateintable>>();
  for (const char* n : names) {
    showdelegateintable row{};
    CopyFixedText(row.Name, sizeof row.Name, row.NameChars, n);
    rows->push_back(row);
  }
  return rows;
}
// For tests where the number of rows matters and their texts do not: n default rows without names.
DisplayRows RowCount(int n) {
  auto rows = std::make_shared<std::vector<showdelegateintable>>(static_cast<std::size_t>(n));
  return rows;
}

// Fixture with a seated hall and two unseated special units. It leaves the window uncreated, so a
// test can first write the registry settings it wants and then call Create, or CreateRunning when
// the engine has to answer the hall.
class MainLists : public MainWindow {
protected:
  void SetUp() override {
    MainWindow::SetUp();
    // A fatal assertion in the base SetUp leaves only that function. Without this check the lines
    // below would go on with a half-built fixture.
    if (HasFatalFailure()) return;
    for (const Delegate& d : Hall) unit.AddUnit({d.unit, 200, true, false, 0, 0});
    for (DWORD u : {Chairman, Priority}) unit.AddUnit({u, 200, true, false, 0, 0});
    std::vector<seatinfo> seats;
    // Serves as both DelegateID and SeatNumber. It is incremented after the second use, so the two
    // agree within a seat: Bo gets 2 and 2.
    int number = 1;
    for (const Delegate& d : Hall) {
      seatinfo s;
      s.DelegateID = number;
      s.DelegateUnitID = static_cast<std::int32_t>(d.unit);
      s.SeatNumber = number++;
      CopyFixedText(s.Name, sizeof s.Name, seatinfo::NameChars, d.name);
      CopyFixedText(s.Organisation, sizeof s.Organisation, seatinfo::OrganisationChars, d.organisation);
      CopyFixedText(s.Function, sizeof s.Function, seatinfo::FunctionChars, d.function);
      seats.push_back(s);
    }
    // Published before any test creates the window, so the names are there when the first request
    // or channel owner has to be shown.
    SeatInfo().Publish(seats);
    SettingsRegistry->WriteInteger(regstri::ChairmanUnit, static_cast<int>(Chairman));
    SettingsRegistry->WriteInteger(regstri::PriorityUnit, static_cast<int>(Priority));
  }
  void TearDown() override {
    MainWindow::TearDown();
    // SeatInfo() is reached without the fixture and outlives it. Publishing an empty list keeps
    // this hall's names out of the tests that follow.
    SeatInfo().Publish({});
  }

  // A running conference, as the conference window would start it. The
  // engine's first pass after the start cancels every request the hall made
  // before it (its settings were set at the start); its first request poll
  // comes after that cancel, so the hall asks only once the unit has it.
  void CreateRunning() {
    Create();
    form->ConferenceState = 1;
    // 0x29 is the engine's request poll. The assertion returns from this helper alone, and that
    // form of assertion requires the helper to return void.
    ASSERT_TRUE(unit.WaitForCommand(0x29, 1, std::chrono::seconds(20))) << "the engine never polled";
  }

  String Cell(TEcTable* table, int row, int col) {
    // Asks the table's own handler for a cell, so the tests read what the grid would draw. A
    // missing handler and a handler that leaves the pointer null both give an empty string, which
    // is what the heading row and the row header are expected to return.
    void* data = nullptr;
    if (table->OnGetCellData) table->OnGetCellData(table, row, col, data, TEcCellDataPurpose{});
    return data ? String(static_cast<const char*>(data)) : String();
  }
  // The names the speaker list shows, top to bottom.
  std::vector<String> SpeakerNames() {
    std::vector<String> names;
    TEcTable* t = form->SpeakerListTable;
    // Row 0 is the heading, so three names mean a row limit of 4. An empty list keeps a limit of 2
    // with row 1 hidden, while a single name also has limit 2 but a visible row 1. Both conditions
    // are needed to tell them apart.
    if (t->GetRowLimit() <= 2 && t->Rows()->GetRowHidden(1)) return names;
    for (int r = 1; r < t->GetRowLimit(); ++r) names.push_back(Cell(t, r, 1));
    return names;
  }
  bool ListShows(const std::vector<String>& names) {
    // The list changes when engine calls reach the window, so the comparison is repeated while
    // events are pumped. The result is false if the names never match.
    return testsupport::PumpUntil([&] { return SpeakerNames() == names; });
  }
  // Requests from the hall, one unit after the other, until all are listed.
  bool Request(std::initializer_list<DWORD> units) {
    // Starts from the names already on show, so it can extend a list: with Cia listed, a request
    // from Anna waits for Cia, Anna. Waiting after every push is what makes the order certain. It
    // needs manual control, because under automatic control the first request gets the floor and
    // leaves the list, and units from Hall, because others add no name to wait for.
    std::vector<String> names = SpeakerNames();
    for (DWORD u : units) {
      unit.PushRequest(u, 0, 200);
      for (const Delegate& d : Hall)
        if (d.unit == u) names.push_back(d.name);
      if (!ListShows(names)) return false;
    }
    return true;
  }
  // Addresses of the logged frames with this command. The tests look for 0x08 when the floor is
  // given, 0x09 when a request is cancelled and 0x01 when a channel is closed.
  std::vector<DWORD> AddressesOf(BYTE command) const { return framelog::Addresses(unit, command); }
  // The channel line (0..3) that shows the unit, or -1.
  int LineOf(DWORD u) const {
    TEdit* shows[4] = {form->AudioChannelOneUserShow, form->AudioChannelTwoUserShow,
                       form->AudioChannelThreeUserShow, form->PlatformUserShow};
    // Compares the Tag, which holds the owner's address, and not the text, which may be a name, a
    // role or a number. Asking for unit 0 would find the first free line.
    for (int i = 0; i < 4; ++i)
      if (shows[i]->Tag == static_cast<long long>(u)) return i;
    return -1;
  }
  TEdit* Show(int line) const {
    // Same order as in LineOf, so its result can be used as the index. There is no range check:
    // callers first make sure that LineOf did not return -1.
    TEdit* shows[4] = {form->AudioChannelOneUserShow, form->AudioChannelTwoUserShow,
                       form->AudioChannelThreeUserShow, form->PlatformUserShow};
    return shows[line];
  }
  void ClickRow(TEcTable* t, int row, Qt::KeyboardModifiers modifiers) {
    // Aims 10 pixels into column 1 and 5 pixels below the top of the row, clear of the cell's
    // borders. Target turns that point into the widget and position the mouse event needs, so the
    // window must be shown.
    auto [w, p] = winharness::Target(t, TPoint{t->GetColOffset(1) + 10, t->GetRowOffset(row) + 5});
    QTest::mouseClick(w, Qt::LeftButton, modifiers, p);
    winharness::Pump(1);
  }
  TButton* Free(int line) const {
    // Must keep the order of Show, because the tests use one line number for both the edit and its
    // button.
    TButton* frees[4] = {form->FreeAudioChannel1Button, form->FreeAudioChannel2Button,
                         form->FreeAudioChannel3Button, form->FreePlatformButton};
    return frees[line];
  }
};

TEST_F(MainLists, RequestsFromTheHallAreListedInOrderWithTheirSeatTexts) {
  SettingsRegistry->WriteInteger(regstri::SpeakerListControl, 1);  // nobody gets the floor by himself
  CreateRunning();
  ASSERT_TRUE(Request({Cia, Anna, Eva}));
  TEcTable* t = form->SpeakerListTable;
  // The heading plus three requests.
  EXPECT_EQ(t->GetRowLimit(), 4);
  EXPECT_FALSE(t->Rows()->GetRowHidden(1));
  EXPECT_EQ(Cell(t, 1, 1), "Cia Lind");
  EXPECT_EQ(Cell(t, 1, 2), "Kommunen");
  EXPECT_EQ(Cell(t, 1, 3), "Ordförande i nämnd");
  EXPECT_EQ(Cell(t, 3, 1), "Eva Ström");
  EXPECT_EQ(Cell(t, 3, 3), "Sekreterare");
  EXPECT_EQ(Cell(t, 0, 1), "") << "the heading row's texts are the heading cell's";
  EXPECT_EQ(Cell(t, 2, 0), "") << "the row header gives nothing";
  EXPECT_EQ(form->ConferenceStatusBar->Panels()->Items(2)->Text(), "3 delegat(er) på talarlistan");
  // No floor command went out, so manual control really left the three waiting.
  EXPECT_TRUE(AddressesOf(0x08).empty());
}

// Several rectangles over several columns, the grid reporting the lower
// rows last (column by column), move the entries the operator selected.
TEST_F(MainLists, RangeButtonsActOnEverySelectedRectangleInAscendingRows) {
  // Manual control keeps the five requests in the list; otherwise the first would go straight to a
  // channel and the row numbers below would not hold.
  SettingsRegistry->WriteInteger(regstri::SpeakerListControl, 1);
  CreateRunning();
  // Corners are inclusive, rows count from 1 below the heading, and columns 1 to 3 are name,
  // organisation and function.
  struct Rectangle {
    int r1, c1, r2, c2;
  };
  struct Case {
    const char* what;
    // A pointer to member, so the table names a button and the loop applies it to the form with
    // form->*.
    TSpeedButton* TMainForm::*button;
    std::vector<Rectangle> rectangles;  // in the order they are made
    std::vector<String> expected;
  };
  // The starting order is Anna 1, Bo 2, Cia 3, Dan 4, Eva 5. "First" on rows 4 and 2 puts Bo
  // before Dan, since list order counts and not the order of selection. In "up", Anna is already
  // at the top and stays, while Cia and Dan pass Bo by one step. Selecting them over three columns
  // must not move them three steps.
  const Case cases[] = {
      {"first: rows 4 and 2", &TMainForm::SpeakerListRangeFirstButton,
       {{4, 1, 4, 1}, {2, 2, 2, 2}},
       {"Bo Ek", "Dan Ås", "Anna Berg", "Cia Lind", "Eva Ström"}},
      {"last: rows 3-4 and 1", &TMainForm::SpeakerListRangeLastButton,
       {{3, 1, 4, 1}, {1, 3, 1, 3}},
       {"Bo Ek", "Eva Ström", "Anna Berg", "Cia Lind", "Dan Ås"}},
      {"delete: row 5 and rows 1-2", &TMainForm::SpeakerListDeleteRangeButton,
       {{5, 1, 5, 1}, {1, 2, 2, 2}},
       {"Cia Lind", "Dan Ås"}},
      {"up: rows 3-4 over all columns and row 1", &TMainForm::SpeakerListRangeUpOneLevelButton,
       {{3, 1, 4, 3}, {1, 2, 1, 2}},
       {"Anna Berg", "Cia Lind", "Dan Ås", "Bo Ek", "Eva Ström"}},
      {"down: row 1 over all columns and row 4 in one", &TMainForm::SpeakerListRangeDownOneLevelButton,
       {{1, 1, 1, 3}, {4, 3, 4, 3}},
       {"Bo Ek", "Anna Berg", "Cia Lind", "Eva Ström", "Dan Ås"}},
  };
  TEcTable* t = form->SpeakerListTable;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty list, then the five in order.
    if (!SpeakerNames().empty()) {
      // Row limit minus one is the last entry, because the limit includes the heading. This
      // empties what the previous case left, whatever its order.
      t->Selection()->SelectCellRange(1, 1, t->GetRowLimit() - 1, 1);
      form->SpeakerListDeleteRangeButton->Click();
      ASSERT_TRUE(ListShows({}));
      EXPECT_FALSE(form->SpeakerListDeleteRangeButton->Enabled()) << "an empty list has no range buttons";
    }
    ASSERT_TRUE(Request({Anna, Bo, Cia, Dan, Eva}));
    // Selections add up, so a leftover rectangle would bring extra rows into this case.
    t->Selection()->DeselectAll();
    for (const Rectangle& r : c.rectangles) t->Selection()->SelectCellRange(r.r1, r.c1, r.r2, r.c2);
    // The selection is made from code, so the update is called directly. It hands the selected
    // rows over to the engine's side and sets the button states.
    form->UpdateSpeakerListButtons();
    ASSERT_TRUE((form->*c.button)->Enabled());
    EXPECT_FALSE(form->SpeakerListTalkButton->Enabled()) << "several rows get no floor";
    (form->*c.button)->Click();
    // An expectation and not an assertion, so that a wrong order in one case still lets the next
    // ones run.
    EXPECT_TRUE(ListShows(c.expected));
    t->Selection()->DeselectAll();
  }
  // The deleted ones heard their requests cancelled.
  const std::vector<DWORD> cancelled = AddressesOf(0x09);
  for (DWORD u : {Anna, Bo, Eva}) EXPECT_NE(std::find(cancelled.begin(), cancelled.end(), u), cancelled.end());
}

TEST_F(MainLists, TheSelectionHandedToTheEngineIsAscendingWithoutRepeatsAndCapped) {
  Create();
  TEcTable* t = form->SpeakerListTable;
  // Sends the call the engine would make, so a list of 1100 rows needs no hall and no running
  // conference.
  form->RunEngineCall(Call(EngineCallCode::SpeakerListAdded, 1100, 0, RowCount(1100)));
  // The rectangles are made from the bottom up, and the last two share row 3. The result must
  // still be ascending with 3 in it once.
  t->Selection()->SelectCellRange(900, 1, 905, 1);
  t->Selection()->SelectCellRange(3, 2, 4, 3);
  t->Selection()->SelectCellRange(1, 3, 3, 3);
  form->UpdateSpeakerListButtons();
  const std::vector<int> expected{1, 2, 3, 4, 900, 901, 902, 903, 904, 905};
  EXPECT_EQ(form->EngineSide().SpeakerListSelection(), expected);
  // The form's own record holds a fixed Rows array and a Count, and just the first Count entries
  // are valid. It is compared too, so that the accessor cannot hide a difference.
  const TListSelection& record = form->SpeakerListSelection;
  EXPECT_EQ(std::vector<int>(record.Rows, record.Rows + record.Count), expected) << "the record itself";

  // All 1100 rows in three columns make 3300 cells. Repeats have to go before the cap counts,
  // leaving rows 1 to 1024, with 1025 to 1100 dropped.
  t->Selection()->SelectCellRange(1, 1, 1100, 3);
  form->UpdateSpeakerListButtons();
  const std::vector<int> all = form->EngineSide().SpeakerListSelection();
  // Must stop the test on failure, because front and back on an empty vector are undefined.
  ASSERT_EQ(all.size(), 1024u);
  EXPECT_EQ(all.front(), 1);
  EXPECT_EQ(all.back(), 1024);

  // Nothing selected: the active row alone.
  t->Selection()->DeselectAll();
  t->SetActiveCell(7, 1);
  EXPECT_EQ(form->ActiveSpeakerRow, 7);
  EXPECT_EQ(form->EngineSide().SpeakerListSelection(), std::vector<int>{7});
}

TEST_F(MainLists, TalkGivesTheFloorAndTheFreeButtonTakesItAway) {
  SettingsRegistry->WriteInteger(regstri::SpeakerListControl, 1);
  // 0 turns the reply function on and 1 turns it off, as the layout test below also uses it.
  SettingsRegistry->WriteInteger(regstri::ReplyFunction, 0);
  CreateRunning();
  winharness::ShowAndWait(form);
  ASSERT_TRUE(Request({Anna, Bo, Cia, Dan}));
  // Row 2 is Bo. With a single active row and manual control, both talk buttons become available.
  form->SpeakerListTable->SetActiveCell(2, 1);
  ASSERT_TRUE(form->SpeakerListTalkButton->Enabled());
  ASSERT_TRUE(form->SpeakerListPlatformTalkButton->Enabled());
  form->SpeakerListTalkButton->Click();
  EXPECT_FALSE(form->SpeakerListTalkButton->Enabled()) << "until the list changes or the engine refuses";

  ASSERT_TRUE(unit.WaitForCommand(0x08, 1, std::chrono::milliseconds(10000)));
  EXPECT_EQ(AddressesOf(0x08), std::vector<DWORD>{Bo});
  ASSERT_TRUE(ListShows({"Anna Berg", "Cia Lind", "Dan Ås"}));
  // The list losing Bo and the channel showing him are separate updates, so the second is waited
  // for as well.
  ASSERT_TRUE(testsupport::PumpUntil([&] { return LineOf(Bo) >= 0; }));
  // Which channel the engine picks is not fixed by the test, so it is looked up. Below 3 means an
  // audio channel and not the platform.
  const int line = LineOf(Bo);
  ASSERT_LT(line, 3);
  EXPECT_EQ(Show(line)->Text(), "Bo Ek");
  EXPECT_TRUE(Free(line)->Enabled());
  EXPECT_EQ(form->CurrentSpeakersText(), "Bo Ek");

  winharness::Pump();
  testsupport::SaveGrab(winharness::Grab(form), "main_window_lists");

  Free(line)->Click();
  // The button goes off at the click, before the unit has confirmed anything, so a second click
  // cannot repeat the request.
  EXPECT_FALSE(Free(line)->Enabled());
  ASSERT_TRUE(unit.WaitForCommand(0x01, 1, std::chrono::milliseconds(10000)));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return Show(line)->Text() == "Ledig"; }));
  EXPECT_EQ(Show(line)->Tag, 0);
  std::vector<sim::LoggedFrame> closes = unit.Received(0x01);
  // Other closes may be in the log too; it is enough that one went to Bo.
  EXPECT_TRUE(std::any_of(closes.begin(), closes.end(), [](const sim::LoggedFrame& f) { return f.address == Bo; }));
  EXPECT_EQ(form->CurrentSpeakersText(), "");
}

// Runs the same click twice, first with the answer No and then with Yes, and checks both the
// window and the frames sent to the hall.
TEST_F(MainLists, FreeingAChairmansChannelAsksAndNejKeepsHim) {
  CreateRunning();
  unit.PushRequest(Chairman, 0, 200);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return LineOf(Chairman) >= 0; }));
  const int line = LineOf(Chairman);
  ASSERT_LT(line, 3);
  EXPECT_EQ(Show(line)->Text(), "Ordförande");

  // Closes logged before the click must not count against the check that No sends none.
  unit.ClearLog();
  Free(line)->Click();  // the queue answers Nej
  EXPECT_TRUE(messages.Saw(143));
  EXPECT_TRUE(Free(line)->Enabled());
  // Gives a wrongly sent close time to appear before the log is read.
  winharness::Pump();
  const std::vector<DWORD> kept = AddressesOf(0x01);
  EXPECT_EQ(std::find(kept.begin(), kept.end(), Chairman), kept.end()) << "Nej sends no close";
  EXPECT_EQ(LineOf(Chairman), line);

  // Forgets the first question, so that the check for message 143 below proves it was asked again.
  messages.texts.clear();
  // The answer that lets the freeing go ahead. It is queued before the click because the question
  // is answered while the click is being handled.
  messages.answers.push_back(6);
  Free(line)->Click();
  EXPECT_TRUE(messages.Saw(143));
  EXPECT_FALSE(Free(line)->Enabled());
  ASSERT_TRUE(testsupport::PumpUntil([&] { return Show(line)->Text() == "Ledig"; }));
  const std::vector<DWORD> closed = AddressesOf(0x01);
  EXPECT_NE(std::find(closed.begin(), closed.end(), Chairman), closed.end());
}

TEST_F(MainLists, AnOrdinarySpeakerIsFreedWithoutAQuestion) {
  CreateRunning();  // automatic list: the first request gets the floor
  unit.PushRequest(Anna, 0, 200);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return LineOf(Anna) >= 0; }));
  const int line = LineOf(Anna);
  Free(line)->Click();
  // Checked right after the click, since a question would have come up during it.
  EXPECT_TRUE(messages.texts.empty());
  ASSERT_TRUE(testsupport::PumpUntil([&] { return Show(line)->Text() == "Ledig"; }));
}

TEST_F(MainLists, TheLockRefusesNewRequestsUntilOpened) {
  SettingsRegistry->WriteInteger(regstri::SpeakerListControl, 1);
  CreateRunning();
  winharness::ShowAndWait(form);
  // A real mouse click and not a call to Click, so the button's own toggling between up and down
  // is part of the test. That is why the window is shown first.
  winharness::Click(form->SpeakerListLockButton);
  ASSERT_TRUE(form->SpeakerListLockButton->Down());
  unit.PushRequest(Anna, 0, 200);
  // Refused: its request light goes out.
  ASSERT_TRUE(testsupport::PumpUntil([&] {
    const std::vector<DWORD> cancelled = AddressesOf(0x09);
    return std::find(cancelled.begin(), cancelled.end(), Anna) != cancelled.end();
  }));
  // The cancel alone does not prove that Anna stayed off the list, so pending updates are let
  // through before it is read.
  winharness::Pump();
  EXPECT_TRUE(SpeakerNames().empty());

  winharness::Click(form->SpeakerListLockButton);
  ASSERT_FALSE(form->SpeakerListLockButton->Down());
  EXPECT_TRUE(Request({Bo}));
}

// Drives the window with engine calls alone. Channels count from 1, so 2 means the controls named
// Two and 4 would be the platform.
TEST_F(MainLists, ATimeOutShowsItsImageUntilTheLineIsFree) {
  Create();
  form->RunEngineCall(Call(EngineCallCode::ChannelSpeakerChanged, 2, static_cast<int>(Anna)));
  form->RunEngineCall(Call(EngineCallCode::ShowSpeakerTimedOut, 2));
  EXPECT_TRUE(form->ChannelTwoSpeakerTimedOutImage->Visible());
  EXPECT_FALSE(form->ChannelOneSpeakerTimedOutImage->Visible());
  EXPECT_FALSE(form->ChannelTwoSpeakerTimedOutImage->Picture()->Bitmap()->Empty()) << "it has a picture";
  // Both lie outside 1 to 4 and must be ignored without lighting another line's image.
  for (int other : {0, 5}) form->RunEngineCall(Call(EngineCallCode::ShowSpeakerTimedOut, other));
  EXPECT_FALSE(form->ChannelThreeSpeakerTimedOutImage->Visible());
  EXPECT_FALSE(form->PlatformSpeakerTimedOutImage->Visible());
  form->RunEngineCall(Call(EngineCallCode::ChannelSpeakerChanged, 2, static_cast<int>(Bo)));
  EXPECT_TRUE(form->ChannelTwoSpeakerTimedOutImage->Visible()) << "a new owner alone does not clear it";
  form->RunEngineCall(Call(EngineCallCode::ChannelSpeakerChanged, 2, 0));
  EXPECT_FALSE(form->ChannelTwoSpeakerTimedOutImage->Visible());
}

TEST_F(MainLists, OwnersAreNamedSeatFirstThenChairmanPriorityAndNumber) {
  Create();
  struct Case {
    int index;
    DWORD unit;
    const char* shown;
  };
  const Case cases[] = {{0, Anna, "Anna Berg"},   {1, Chairman, "Ordförande"},
                        {2, Priority, "Prioriterad enhet"}, {3, 123, "00000123"},
                        {1, 0, "Ledig"}};
  for (const Case& c : cases) {
    form->ShowChannelSpeaker(c.index, c.unit);
    EXPECT_EQ(Show(c.index)->Text(), c.shown) << c.unit;
    EXPECT_EQ(Show(c.index)->Tag, static_cast<long long>(c.unit));
    EXPECT_EQ(Free(c.index)->Enabled(), c.unit != 0);
  }
  // Lines 1, 3 and the platform busy, line 2 free.
  EXPECT_EQ(form->CurrentSpeakersText(), "Anna Berg, Prioriterad enhet, 00000123");
  form->ShowChannelSpeaker(3, 0);
  EXPECT_EQ(form->CurrentSpeakersText(), "Anna Berg, Prioriterad enhet");

  // A seated chairman is named by his seat.
  ConfController->SetChairmanUnit(Bo);
  form->ShowChannelSpeaker(0, Bo);
  EXPECT_EQ(Show(0)->Text(), "Bo Ek");
  form->ShowChannelSpeaker(7, Bo);  // no such line
}

// Manual or automatic control, one active row or several selected, and
// the empty list.
TEST_F(MainLists, ButtonStatesFollowControlSelectionAndEmptyList) {
  SettingsRegistry->WriteInteger(regstri::ReplyFunction, 0);
  Create();
  winharness::ShowAndWait(form);
  // None stands for an emptied list, One for an active row without a selection, and Several for
  // two selected rows.
  enum Selection { None, One, Several };
  struct Case {
    const char* what;
    bool reply;
    BYTE control;
    Selection selection;
    bool talk;    // talk and platform talk
    bool ranges;  // the five range buttons
  };
  // Talk needs exactly one row, and in the speaker list manual control as well; the reply list
  // allows it under automatic control too. The range buttons ask just for a list that is not
  // empty.
  const Case cases[] = {
      {"speaker, manual, one row", false, 1, One, true, true},
      {"speaker, manual, several rows", false, 1, Several, false, true},
      {"speaker, manual, empty", false, 1, None, false, false},
      {"speaker, automatic, one row", false, 0, One, false, true},
      {"speaker, automatic, several rows", false, 0, Several, false, true},
      {"speaker, automatic, empty", false, 0, None, false, false},
      {"reply, manual, one row", true, 1, One, true, true},
      {"reply, automatic, one row", true, 0, One, true, true},
      {"reply, automatic, several rows", true, 0, Several, false, true},
      {"reply, manual, empty", true, 1, None, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConfController->SetSpeakerListControl(c.control, false);
    TEcTable* t = c.reply ? form->ReplyListTable : form->SpeakerListTable;
    TSpeedButton* talk = c.reply ? form->ReplyListTalkButton : form->SpeakerListTalkButton;
    TSpeedButton* platform = c.reply ? form->ReplyListPlatformTalkButton : form->SpeakerListPlatformTalkButton;
    TSpeedButton* ranges[5] = {
        c.reply ? form->ReplyListRangeFirstButton : form->SpeakerListRangeFirstButton,
        c.reply ? form->ReplyListRangeUpOneLevelButton : form->SpeakerListRangeUpOneLevelButton,
        c.reply ? form->ReplyListRangeDownOneLevelButton : form->SpeakerListRangeDownOneLevelButton,
        c.reply ? form->ReplyListRangeLastButton : form->SpeakerListRangeLastButton,
        c.reply ? form->ReplyListDeleteRangeButton : form->SpeakerListDeleteRangeButton};
    // Automatic control leaves the talk buttons as they were: off here.
    talk->SetEnabled(false);
    platform->SetEnabled(false);
    t->Selection()->DeselectAll();
    const EngineCallCode added = c.reply ? EngineCallCode::ReplyListAdded : EngineCallCode::SpeakerListAdded;
    const EngineCallCode reduced = c.reply ? EngineCallCode::ReplyListReduced : EngineCallCode::SpeakerListReduced;
    if (c.selection == None) {
      // Switched on first, so that the off state expected below must come from the list running
      // empty.
      talk->SetEnabled(true);
      form->RunEngineCall(Call(reduced, 0, 0, Rows({})));
      EXPECT_TRUE(t->Rows()->GetRowHidden(1));
      EXPECT_EQ(t->GetRowLimit(), 2);
    } else {
      form->RunEngineCall(Call(added, 3, 0, Rows({"A", "B", "C"})));
      // The new rows may have switched the buttons on. Off again, they show what the selection
      // step by itself does.
      talk->SetEnabled(false);
      platform->SetEnabled(false);
      if (c.selection == Several) {
        // A click on row 1, a shift-click on row 2: the operator's own gesture.
        ClickRow(t, 1, Qt::NoModifier);
        ClickRow(t, 2, Qt::ShiftModifier);
        EXPECT_EQ(c.reply ? form->EngineSide().ReplyListSelection() : form->EngineSide().SpeakerListSelection(),
                  (std::vector<int>{1, 2}));
      } else {
        // Going by way of row 3 makes the move to row 2 a change of active row, even if an earlier
        // case left row 2 active.
        t->SetActiveCell(3, 1);
        t->SetActiveCell(2, 1);
      }
    }
    EXPECT_EQ(talk->Enabled(), c.talk);
    EXPECT_EQ(platform->Enabled(), c.talk);
    for (TSpeedButton* b : ranges) EXPECT_EQ(b->Enabled(), c.ranges);
    // An edit is refused and updates the same way.
    bool allow = true;
    if (t->OnBeginEdit) t->OnBeginEdit(t, 1, 1, allow);
    EXPECT_FALSE(allow);
    EXPECT_EQ(talk->Enabled(), c.talk);
  }
}

TEST_F(MainLists, TheEngineRefusingTheFloorGivesTheTalkButtonsBack) {
  Create();
  // Clicking a talk button switches it off until the list changes. These calls are the other way
  // back, and each list has its own.
  form->SpeakerListTalkButton->SetEnabled(false);
  form->ReplyListPlatformTalkButton->SetEnabled(false);
  form->RunEngineCall(Call(EngineCallCode::EnableSpeakerTalkButtons));
  form->RunEngineCall(Call(EngineCallCode::EnableReplyTalkButtons));
  EXPECT_TRUE(form->SpeakerListTalkButton->Enabled());
  EXPECT_TRUE(form->SpeakerListPlatformTalkButton->Enabled());
  EXPECT_TRUE(form->ReplyListPlatformTalkButton->Enabled());
}

TEST_F(MainLists, TextsOfTheListsAndLinesComeFromTheStringTable) {
  Create();
  EXPECT_EQ(form->SpeakerListTableCaption->Caption(), "Talarlista:");
  EXPECT_EQ(form->ReplyListTableCaption->Caption(), "Repliklista:");
  EXPECT_EQ(form->AudioChannelTwoUserShow->Hint(), "Talare på kanal två");
  EXPECT_EQ(form->PlatformUserShow->Hint(), "Talare i talarstol");
  EXPECT_EQ(form->PlatformUserShow->Text(), "Ledig");
  EXPECT_EQ(form->FreePlatformButton->Hint(), "Avbryt talare");
  EXPECT_EQ(form->ChannelOneSpeakerTimedOutImage->Hint(), "Talarens tid har gått ut");
  EXPECT_EQ(form->ReplyListLockButton->Hint(), "Lås/lås upp lista");
  EXPECT_EQ(form->SpeakerListPlatformTalkButton->Hint(), "Ge delegat ordet i talarstol");
  EXPECT_EQ(form->ReplyListRangeLastButton->Hint(), "Flytta markering till botten");
  EXPECT_EQ(form->SpeakerListDeleteRangeButton->Hint(), "Ta bort markering");
  EXPECT_EQ(form->SpeakerListRangeFirstButton->NumGlyphs(), 2) << "a picture and its disabled gray";
  // Two pictures side by side, 16 pixels wide each.
  EXPECT_EQ(form->SpeakerListRangeFirstButton->Glyph()->Width(), 32);
}

// ---------------------------------------------------------------- layout

TEST_F(MainLists, ListAreaLayoutForWindowSizes) {
  Create();
  // The expected table heights, the panel height less 43, are worked out for a status bar this
  // high, so another height stops the test here.
  ASSERT_EQ(form->ConferenceStatusBar->Height(), 19);
  struct Case {
    int width, height;
    bool replies;
    int speakerWidth, tableHeight, speakerPanelLeft, speakerColumn;
    int replyPanelLeft, replyLeft, replyWidth, replyColumn;
  };
  // With replies at width 1001, the reply table starts at 1001 / 2 = 500 and the speaker table is
  // 500 - 40 = 460 wide; without replies it takes 1001 - 40 = 961. The action panel follows 2
  // pixels after the table: 6 + 460 + 2 = 468. A text column is a third of the width less 49,
  // rounded: (600 - 49) / 3 gives 184.
  const Case cases[] = {
      {700, 385, true, 310, 342, 318, 87, 667, 350, 315, 89},
      {1001, 500, true, 460, 457, 468, 137, 968, 500, 466, 139},
      {1001, 500, false, 961, 457, 969, 304, 0, 0, 0, 0},
      {640, 200, false, 600, 157, 608, 184, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << (c.replies ? " with replies" : ""));
    ConfController->SetReplyFunction(c.replies ? 0 : 1);
    form->ConfSystManagPanel->SetAlign(alNone);  // the panel's size alone decides
    form->ConfSystManagPanel->SetBounds(0, 95, c.width, c.height);
    form->ConfSystManagPanelResize(form);
    TEcTable* st = form->SpeakerListTable;
    EXPECT_EQ(st->Left(), 6);
    EXPECT_EQ(st->Width(), c.speakerWidth);
    EXPECT_EQ(st->Height(), c.tableHeight);
    EXPECT_EQ(form->SpeakerListActionPanel->Left(), c.speakerPanelLeft);
    EXPECT_EQ(form->SpeakerListActionPanel->Height(), c.tableHeight);
    EXPECT_EQ(st->Columns()->GetWidth(1), c.speakerColumn);
    EXPECT_EQ(st->Columns()->GetWidth(3), c.speakerColumn);
    EXPECT_EQ(st->Columns()->GetWidth(0), 30);
    EXPECT_EQ(form->ReplyListTable->Visible(), c.replies);
    EXPECT_EQ(form->ReplyListActionPanel->Visible(), c.replies);
    // Hidden reply controls have no position to check; the zeros in those cases are fillers.
    if (!c.replies) continue;
    TEcTable* rt = form->ReplyListTable;
    EXPECT_EQ(form->ReplyListActionPanel->Left(), c.replyPanelLeft);
    EXPECT_EQ(form->ReplyListActionPanel->Height(), c.tableHeight);
    EXPECT_EQ(rt->Left(), c.replyLeft);
    EXPECT_EQ(rt->Width(), c.replyWidth);
    EXPECT_EQ(rt->Height(), c.tableHeight);
    EXPECT_EQ(form->ReplyListTableCaption->Left(), c.replyLeft + 6);
    EXPECT_EQ(rt->Columns()->GetWidth(2), c.replyColumn);
  }
}

TEST_F(MainLists, ChannelAreaLayoutForWindowSizes) {
  Create();
  struct Case {
    int width;
    int label, edit, editWidth, free, image;  // left column
    int rightLabel, rightEdit;
  };
  // Half the panel belongs to each column. The edit gets that half less 80, kept within 0 and 240:
  // 400 gives 200 - 80 = 120. The controls take 72 more and are centred, but never start left of
  // 4: 700 gives (350 - 240 - 72) / 2 = 19. The right column is the left one moved by half the
  // width, 19 + 350 = 369.
  const Case cases[] = {
      {700, 19, 37, 240, 281, 308, 369, 387},  // edits at their widest, centred
      {400, 4, 22, 120, 146, 173, 204, 222},
      {100, 4, 22, 0, 26, 53, 54, 72},  // too narrow: the edits vanish
      {1200, 144, 162, 240, 406, 433, 744, 762},
  };
  TPanel* p = form->AudioChannelStatusAreaPanel;
  p->SetAlign(alNone);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    p->SetBounds(0, 31, c.width, 64);
    for (int twice = 0; twice < 2; ++twice) {  // the same size lays out the same
      form->AudioChannelStatusAreaPanelResize(p);
      EXPECT_EQ(form->ChannelOneLabel->Left(), c.label);
      EXPECT_EQ(form->ChannelThreeLabel->Left(), c.label);
      EXPECT_EQ(form->AudioChannelOneUserShow->Left(), c.edit);
      EXPECT_EQ(form->AudioChannelThreeUserShow->Left(), c.edit);
      for (TEdit* e : {form->AudioChannelOneUserShow, form->AudioChannelTwoUserShow,
                       form->AudioChannelThreeUserShow, form->PlatformUserShow})
        EXPECT_EQ(e->Width(), c.editWidth);
      EXPECT_EQ(form->FreeAudioChannel1Button->Left(), c.free);
      EXPECT_EQ(form->ChannelOneSpeakerTimedOutImage->Left(), c.image);
      EXPECT_EQ(form->ChannelTwoLabel->Left(), c.rightLabel);
      EXPECT_EQ(form->ChannelPlatformImage->Left(), c.rightLabel);
      EXPECT_EQ(form->AudioChannelTwoUserShow->Left(), c.rightEdit);
      EXPECT_EQ(form->PlatformUserShow->Left(), c.rightEdit);
      EXPECT_EQ(form->FreePlatformButton->Left(), form->FreeAudioChannel2Button->Left());
      EXPECT_EQ(form->PlatformSpeakerTimedOutImage->Left(), form->ChannelTwoSpeakerTimedOutImage->Left());
    }
    // Upper half and lower half, each centred: 64 high gives halves of 32.
    EXPECT_EQ(form->ChannelOneLabel->Top(), 8);
    EXPECT_EQ(form->AudioChannelOneUserShow->Top(), 4);
    EXPECT_EQ(form->FreeAudioChannel2Button->Top(), 4);
    // The lower half repeats the upper one 32 further down: 8 + 32 = 40 for labels, 4 + 32 = 36
    // for edits and images.
    EXPECT_EQ(form->ChannelThreeLabel->Top(), 40);
    EXPECT_EQ(form->PlatformUserShow->Top(), 36);
    EXPECT_EQ(form->PlatformSpeakerTimedOutImage->Top(), 36);
  }
}

TEST_F(MainLists, StatusBarPanelsShareTheWidth) {
  Create();
  struct Case {
    int width, narrow, wide;
  };
  // The first two panels get 15 percent and the next two 25 percent, rounded down: 333 gives 49.95
  // and 83.25, so 49 and 83. The last panel is set to 50 at any of these widths.
  const Case cases[] = {{1000, 150, 250}, {333, 49, 83}, {700, 105, 175}};
  TStatusBar* bar = form->ConferenceStatusBar;
  bar->SetAlign(alNone);  // its own width alone decides
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    bar->SetBounds(bar->Left(), bar->Top(), c.width, bar->Height());
    form->ConferenceStatusBarResize(bar);
    EXPECT_EQ(bar->Panels()->Items(0)->Width(), c.narrow);
    EXPECT_EQ(bar->Panels()->Items(1)->Width(), c.narrow);
    EXPECT_EQ(bar->Panels()->Items(2)->Width(), c.wide);
    EXPECT_EQ(bar->Panels()->Items(3)->Width(), c.wide);
    EXPECT_EQ(bar->Panels()->Items(4)->Width(), 50);
  }
}

}  // namespace
