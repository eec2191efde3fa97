// The roll call on the main window against the simulated central unit: the
// three methods with the delegates' own keys, the restore on cancel and on
// closing, the closing and the keys during the preparation, the password,
// the snapshot the vote command reads afterwards; and the main window's
// links to the roll call and the seating editor.
#include "console/RollCallDash.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTimer>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <tuple>

#include "console/ConferenceDash.h"
#include "console/InputString.h"
#include "console/ProgressBar.h"
#include "console/config.h"
#include "console/display.h"
#include "console/maintoolwindows.h"
#include "console/mainwindows.h"
#include "database/DataModule1.h"
#include "database/EditSeating.h"
#include "engine/confcont.h"
#include "engine/regstri.h"
#include "engine/vclsynch.h"
#include "platform/dataaware/dbgrids.h"
#include "platform/desktop/shell.h"
#include "tests/console/console_harness.h"
#include "tests/console/main_fixture.h"
#include "tests/console/program_fixture.h"
#include "tests/platform/winharness.h"
#include "tests/support/framelog.h"
#include "tests/support/grab.h"
#include "tests/support/testsupport.h"

using namespace mainfixture;

namespace {

// A seat as the test reads it back: unit id and Present.
using SeatState = std::tuple<int, std::string>;

class RollCall : public MainWindow {
protected:
  void SetUp() override {
    MainWindow::SetUp();
    unit.AddUnits(12, 1);
    // A manual speaker list: requests stay in the list for the grab.
    SettingsRegistry->WriteInteger(regstri::SpeakerListControl, 1);
    Create();
    ASSERT_EQ(form->CentralUnitStatus, 0);

    DM1 = new TDM1(nullptr);
    DM1->Folders = &form->Folders();
    DM1->ShowError = [this](const String& t) { messages.texts.push_back(t); };
    DM1->ShowMessageBox = [this](const String& t, int i, int b, int d) { return messages.Show(t, i, b, d); };
    DM1->ConferenceState = [] { return MainForm ? static_cast<int>(MainForm->ConferenceState.load()) : 0; };
    DM1->DataModuleCreate();
    ASSERT_TRUE(DM1->DelegateTable->Active());
    savedPeers = RollCallPeers();
    RollCallPeers().SetWelcomeText = [this](const String& t) { welcome.push_back(t); };
  }
  void TearDown() override {
    delete RollCallDashForm;
    RollCallDashForm = nullptr;
    RollCallPeers() = savedPeers;
    OtherWindows() = OtherWindowLinks{};
    if (form) Destroy();
    delete DM1;
    DM1 = nullptr;
    MainWindow::TearDown();
  }

  std::int32_t AddDelegate(const String& first, const String& last, const String& organisation) {
    TTable* t = DM1->DelegateTable;
    t->Append();
    t->FieldByName("FirstName")->SetAsString(first);
    t->FieldByName("LastName")->SetAsString(last);
    t->FieldByName("Organisation")->SetAsString(organisation);
    t->FieldByName("VoteWeight")->SetAsFloat(1);
    t->Post();
    return static_cast<std::int32_t>(t->FieldByName("DelegateID")->AsInteger());
  }
  // Seats 1..n, seat i with unit i and the given presence.
  void AddSeats(int n, const std::vector<bool>& present = {}) {
    TTable* t = DM1->SeatingTable;
    DM1->SeatingChecksEnabled = false;
    for (int i = 1; i <= n; ++i) {
      const std::int32_t d = AddDelegate(Format("Delegat%d", i), Format("Efternamn%02d", i), i % 2 ? "Östra" : "");
      t->Append();
      t->FieldByName("SeatNumber")->SetAsInteger(i);
      t->FieldByName("OrdinaryDelegateID")->SetAsInteger(d);
      t->FieldByName("DelegateID")->SetAsInteger(d);
      t->FieldByName("Present")->SetAsString(i - 1 < static_cast<int>(present.size()) && present[i - 1] ? "Ja" : "Nej");
      t->FieldByName("Voting")->SetAsString("Ja");
      t->FieldByName("DelegateUnitID")->SetAsInteger(i);
      t->FieldByName("CameraPreset")->SetAsInteger(1);
      t->Post();
    }
    DM1->SeatingChecksEnabled = true;
    t->First();
  }
  void Make() {
    RollCallDashForm = new TRollCallDashForm(nullptr);
    win = RollCallDashForm;
    win->FormShow(win);
  }
  std::vector<SeatState> Seats() const {
    std::vector<SeatState> out;
    TTable* t = DM1->SeatingTable;
    TCursorGuard keep(*t);
    for (t->First(); !t->Eof(); t->Next())
      out.emplace_back(static_cast<int>(t->FieldByName("DelegateUnitID")->AsInteger()),
                       t->FieldByName("Present")->AsString());
    return out;
  }
  SeatState SeatAt(int number) const {
    const auto all = Seats();
    return all.at(static_cast<size_t>(number - 1));
  }
  int CurrentSeat() const { return static_cast<int>(DM1->SeatingTable->FieldByName("SeatNumber")->AsInteger()); }
  void Start(int method) {
    win->RollCallTypeRadioGroup->SetItemIndex(method - 1);
    win->StartButtonClick(win->StartButton);
  }
  // A delegate presses the request key of unit u.
  void Press(DWORD u) { unit.PushRequest(u, 0, 200); }
  // Waits for the engine to have passed the unit's report on (the unit got
  // its cancel) and for the roll call to have taken it from the queue.
  bool Answered(DWORD u) {
    const size_t before = cancels[u];
    return testsupport::PumpUntil([&] {
      const size_t n = framelog::Count(unit, 0x09, u);
      if (n <= before) return false;
      cancels[u] = n;
      return true;
    }) && Consumed();
  }
  // The report posted with the cancel has reached the queue (the call queue
  // runs every 10 ms) and a tick has taken it.
  bool Consumed() {
    const DWORD start = GetTickCount();
    (void)testsupport::PumpUntil([start] { return GetTickCount() - start > 100; });
    return testsupport::PumpUntil([this] { return win->IncomingUnits.empty(); });
  }

  TRollCallDashForm* win = nullptr;
  TRollCallPeers savedPeers;
  std::vector<String> welcome;
  std::map<DWORD, size_t> cancels;
};

TEST_F(RollCall, ConnectUnitIdsWithTheDelegatesKeysAndCancel) {
  AddSeats(3, {true, false, true});
  const auto before = Seats();
  Make();
  EXPECT_EQ(win->StartButton->Caption(), "&Starta");
  EXPECT_FALSE(win->CancelButton->Enabled());
  Start(1);
  EXPECT_EQ(win->Mode, 1);
  EXPECT_EQ(win->StartButton->Caption(), "&Klar");
  EXPECT_FALSE(win->PresentButton->Enabled()) << "method 1 marks by the keys only";
  EXPECT_TRUE(win->CancelButton->Enabled());
  EXPECT_FALSE(win->RollCallTypeRadioGroup->Enabled());
  EXPECT_EQ(Seats(), (std::vector<SeatState>{{0, "Nej"}, {0, "Nej"}, {0, "Nej"}}));
  ASSERT_FALSE(welcome.empty());
  EXPECT_EQ(welcome.back(), "Upprop\r\nPlats 1, Delegat1 Efternamn01, Östra");

  // Seat 1 is current: unit 7 becomes its unit, the seat present.
  ASSERT_EQ(CurrentSeat(), 1);
  Press(7);
  ASSERT_TRUE(Answered(7));
  EXPECT_EQ(SeatAt(1), SeatState(7, "Ja"));
  EXPECT_EQ(win->NumberOfPresentEdit->Text(), "1");
  // Again at the same seat: nothing changes.
  Press(7);
  ASSERT_TRUE(Answered(7));
  EXPECT_EQ(win->PresentCount, 1);
  EXPECT_TRUE(messages.texts.empty());

  // Seat 2: unit 7 again is refused; unit 8 takes it; unit 9 finds it taken.
  win->DBNavigator->BtnClick(nbNext);
  ASSERT_EQ(CurrentSeat(), 2);
  EXPECT_EQ(welcome.back(), "Upprop\r\nPlats 2, Delegat2 Efternamn02");
  Press(7);
  ASSERT_TRUE(Answered(7));
  EXPECT_EQ(messages.texts, std::vector<String>{LoadStr(12636)});
  EXPECT_EQ(SeatAt(2), SeatState(0, "Nej"));
  Press(8);
  ASSERT_TRUE(Answered(8));
  EXPECT_EQ(SeatAt(2), SeatState(8, "Ja"));
  Press(9);
  ASSERT_TRUE(Answered(9));
  EXPECT_EQ(messages.texts.back(), LoadStr(12637));
  EXPECT_EQ(win->RegisteredUnits, (std::vector<std::uint32_t>{7, 8}));
  EXPECT_EQ(win->PresentCount, 2);

  // Avbryt: every unit id and presence as they were.
  win->CancelButtonClick(win->CancelButton);
  EXPECT_EQ(Seats(), before);
  EXPECT_EQ(win->Mode, 0);
  EXPECT_EQ(win->StartButton->Caption(), "&Starta");
  EXPECT_TRUE(win->RollCallTypeRadioGroup->Enabled());
  EXPECT_EQ(welcome.back(), "");
  EXPECT_TRUE(DM1->SeatingChecksEnabled);
}

TEST_F(RollCall, TraditionalAcceptsOnlyTheSeatsOwnUnitOnce) {
  AddSeats(3);
  Make();
  Start(2);
  EXPECT_TRUE(win->PresentButton->Enabled());
  Press(2);  // seat 1's unit is 1
  ASSERT_TRUE(Answered(2));
  EXPECT_EQ(messages.texts, std::vector<String>{LoadStr(12639)});
  Press(1);
  ASSERT_TRUE(Answered(1));
  Press(1);
  ASSERT_TRUE(Answered(1));
  EXPECT_EQ(SeatAt(1), SeatState(1, "Ja"));
  EXPECT_EQ(win->PresentCount, 1) << "a second answer does not count twice";
  // The operator's buttons: present and absent, each once per seat.
  win->DBNavigator->BtnClick(nbLast);
  win->PresentButtonClick(win->PresentButton);
  win->PresentButtonClick(win->PresentButton);
  EXPECT_EQ(win->PresentCount, 2);
  win->AbsentButtonClick(win->AbsentButton);
  win->AbsentButtonClick(win->AbsentButton);
  EXPECT_EQ(win->PresentCount, 1);
  EXPECT_EQ(Seats(), (std::vector<SeatState>{{1, "Ja"}, {2, "Nej"}, {3, "Nej"}}));

  // Klar keeps the marks; closing rebuilds the snapshot, and the vote
  // command finds its voters.
  win->StartButtonClick(win->StartButton);
  EXPECT_EQ(win->Mode, 0);
  EXPECT_EQ(SeatAt(1), SeatState(1, "Ja"));
  win->FormHide(win);
  SeatSnapshotPtr s = SeatInfo().SeatInfo();
  ASSERT_EQ(s->PresentVoters.size(), 1u);
  EXPECT_EQ(s->Seats[static_cast<size_t>(s->PresentVoters[0].SeatIndex)].SeatNumber, 1);
  EXPECT_EQ(s->VoterCount, 3u);
  bool voteShown = false;
  OtherWindows().ShowModal = [&voteShown](OtherWindow w) { voteShown = voteShown || w == OtherWindow::VoteWindow; };
  form->ConferenceState = 1;
  messages.texts.clear();
  form->ControlVoteMenuClick(form->ControlVoteMenu);
  form->ConferenceState = 0;
  EXPECT_TRUE(messages.texts.empty()) << messages.texts[0];
  EXPECT_TRUE(voteShown);
}

TEST_F(RollCall, FreeArrivalWithNamesHoldsEachNameOnTheDisplay) {
  AddSeats(4);
  Make();
  // The ticks are given by hand here, so that the hold can be counted.
  CallQueueThread->TickTimer()->SetEnabled(false);
  form->ShowNamesAtFreeArrival = true;
  Start(3);
  EXPECT_EQ(Seats(), (std::vector<SeatState>{{1, "Nej"}, {2, "Nej"}, {3, "Nej"}, {4, "Nej"}}));
  welcome.clear();
  for (DWORD u : {3u, 1u, 4u}) Press(u);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return win->IncomingUnits.size() == 3; }));
  // One name per tick, each held three ticks (1.5 seconds).
  std::vector<String> shown;
  for (int tick = 0; tick < 10; ++tick) {
    welcome.clear();
    win->TickStep();
    shown.push_back(welcome.empty() ? "-" : welcome.back());
  }
  EXPECT_EQ(shown, (std::vector<String>{"Plats 3, Delegat3 Efternamn03, Östra,  närvarande", "-", "-",
                                        "Plats 1, Delegat1 Efternamn01, Östra,  närvarande", "-", "-",
                                        "Plats 4, Delegat4 Efternamn04,  närvarande", "-", "-", ""}));
  EXPECT_EQ(Seats(), (std::vector<SeatState>{{1, "Ja"}, {2, "Nej"}, {3, "Ja"}, {4, "Ja"}}));
  EXPECT_EQ(win->PresentCount, 3);
  // A unit that no seat has.
  Press(11);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return win->IncomingUnits.size() == 1; }));
  win->TickStep();
  EXPECT_EQ(messages.texts, std::vector<String>{LoadStr(12642)});

  // Without the names every waiting unit is marked in one tick, the display
  // stays empty.
  form->ShowNamesAtFreeArrival = false;
  welcome.clear();
  Press(2);
  Press(4);  // already marked: not counted again
  ASSERT_TRUE(testsupport::PumpUntil([&] { return win->IncomingUnits.size() == 2; }));
  win->TickStep();
  EXPECT_TRUE(win->IncomingUnits.empty());
  EXPECT_EQ(SeatAt(2), SeatState(2, "Ja"));
  EXPECT_EQ(win->PresentCount, 4);
  EXPECT_TRUE(welcome.empty());
}

TEST_F(RollCall, ClosingAndKeysDuringThePreparationCorruptNothing) {
  AddSeats(40, std::vector<bool>(40, true));
  const auto before = Seats();
  Make();
  // Meanwhile the operator presses Klar, Avbryt, Närvarande and the close
  // button, and delegates press their keys.
  int rounds = 0;
  bool sawBusy = false;
  QTimer meanwhile;
  meanwhile.setInterval(0);
  QObject::connect(&meanwhile, &QTimer::timeout, [&] {
    if (!win->Busy()) return;
    sawBusy = true;
    switch (rounds++) {
      case 0: Press(5); break;
      case 1: win->StartButtonClick(win->StartButton); break;
      case 2: win->CancelButtonClick(win->CancelButton); break;
      case 3: win->PresentButtonClick(win->PresentButton); break;
      case 4: win->TickStep(); break;
      case 5: win->CloseButtonClick(win->CloseButton); break;
      default: break;
    }
  });
  meanwhile.start();
  Start(1);
  meanwhile.stop();
  ASSERT_TRUE(sawBusy);
  ASSERT_GE(rounds, 6);
  // The held close button cancelled the roll call once it was ready: every
  // seat as before, nothing half done.
  EXPECT_EQ(win->Mode, 0);
  EXPECT_EQ(Seats(), before);
  EXPECT_TRUE(DM1->SeatingChecksEnabled);
  EXPECT_EQ(ProgressBarForm, nullptr);
  // Unit 5's key has gone through the engine (late on a busy machine) and
  // was dropped with that roll call, not left for the next one.
  ASSERT_TRUE(Answered(5));

  // Closing by the title bar during the preparation asks once it is ready;
  // a key pressed meanwhile waits and is handled at the first seat.
  rounds = 0;
  messages.answers.push_back(7);  // "Avbryt upprop?" Nej
  QTimer titleBar;
  titleBar.setInterval(0);
  QObject::connect(&titleBar, &QTimer::timeout, [&] {
    if (!win->Busy() || rounds > 0) return;
    ++rounds;
    Press(9);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !win->IncomingUnits.empty(); }));
    bool can = true;
    win->FormCloseQuery(win, can);
    EXPECT_FALSE(can);
  });
  titleBar.start();
  Start(1);
  titleBar.stop();
  EXPECT_EQ(messages.texts, std::vector<String>{LoadStr(12635)});
  EXPECT_EQ(win->Mode, 1);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return win->IncomingUnits.empty(); }));
  EXPECT_EQ(SeatAt(1), SeatState(9, "Ja"));
  win->CancelButtonClick(win->CancelButton);
  EXPECT_EQ(Seats(), before);
}

TEST_F(RollCall, ThePasswordGuardsOnlyConnectingUnitIds) {
  AddSeats(2);
  Make();
  form->OperatorPassword = "hemlig";
  form->PasswordSet = true;
  form->OnePasswordIsEnough = false;
  form->ProtectConnectIDRollCall = true;
  int prompts = 0;
  OtherWindows().RunPasswordPrompt = [&prompts](TInputStringForm&) {
    ++prompts;
    return static_cast<int>(mrCancel);
  };
  Start(1);
  EXPECT_EQ(prompts, 1);
  EXPECT_EQ(win->Mode, 0) << "refused: the window stays idle";
  EXPECT_EQ(Seats(), (std::vector<SeatState>{{1, "Nej"}, {2, "Nej"}}));
  for (int method : {2, 3}) {
    Start(method);
    EXPECT_EQ(win->Mode, method);
    win->CancelButtonClick(win->CancelButton);
  }
  EXPECT_EQ(prompts, 1);
}

TEST_F(RollCall, TheCloseButtonRestoresWithoutAskingTheTitleBarAsks) {
  AddSeats(2, {true, false});
  const auto before = Seats();
  Make();
  PlugRollCall();
  // The window as the main window's command shows it.
  int shown = consoletest::RunModal(win, [this] { return win->ShowModal(); }, [this] {
    Start(1);
    win->CloseButtonClick(win->CloseButton);
  });
  EXPECT_NE(shown, 99);
  EXPECT_TRUE(messages.texts.empty());
  EXPECT_EQ(Seats(), before);

  messages.answers = {7, 6};  // Nej, then Ja
  consoletest::RunModal(win, [this] {
    form->ControlRollCallMenuClick(form->ControlRollCallMenu);
    return 0;
  }, [this] {
    Start(3);
    win->Close();
    EXPECT_TRUE(win->Visible()) << "Nej keeps the roll call";
    EXPECT_EQ(win->Mode, 3);
    win->Close();
  });
  EXPECT_EQ(messages.texts, (std::vector<String>{LoadStr(12635), LoadStr(12635)}));
  EXPECT_FALSE(win->Visible());
  EXPECT_EQ(Seats(), before);
}

TEST_F(RollCall, TheWindowAsAPersonSeesIt) {
  AddSeats(3);
  Make();
  win->Show();
  winharness::ShowAndWait(win);
  Start(2);
  winharness::Pump();
  QImage img = winharness::Grab(win);
  testsupport::SaveGrab(img, "roll_call");
  // The running roll call's buttons read in full and the seat's data shows.
  EXPECT_EQ(win->NameDBEdit->Text(), "Delegat1 Efternamn01");
  EXPECT_EQ(win->OrganisationDBEdit->Text(), "Östra");
  for (TButton* b : {win->StartButton, win->PresentButton, win->AbsentButton, win->CancelButton, win->CloseButton})
    EXPECT_LE(win->Canvas()->TextWidth(b->Caption()), b->Width() - 8) << b->Caption();
  win->CancelButtonClick(win->CancelButton);
  win->Hide();
}

// The line to the central unit goes while a roll call runs: the window says,
// in red under its buttons, that no key can reach it until the line is back
// and how to bring it back. The roll call runs on with the marks made so
// far; "Avbryt" still restores without a question, and the note follows the
// window to idle. The settings' OK brings the line back: the next roll call
// shows no note and takes the keys again.
TEST_F(RollCall, ALostLineIsToldInTheWindowUntilTheLineIsBack) {
  AddSeats(3);
  const auto before = Seats();
  Make();
  win->Show();
  winharness::ShowAndWait(win);
  const int designedHeight = win->ClientHeight();
  EXPECT_FALSE(win->LineNote->Visible());
  Start(2);
  Press(1);
  ASSERT_TRUE(Answered(1));
  ASSERT_EQ(SeatAt(1), SeatState(1, "Ja"));

  unit.DropLine();
  ASSERT_TRUE(testsupport::PumpUntil([] { return CentralUnitPortFailed.load(); }));
  winharness::Pump();
  ASSERT_EQ(messages.texts.size(), 1u) << "the lost line is told once, by the main window";
  EXPECT_TRUE(win->LineNote->Visible());
  EXPECT_EQ(win->LineNote->Caption(), LoadStr(12652));
  EXPECT_EQ(win->LineNote->Font()->Color(), static_cast<TColor>(0x0000FF));
  // The note fits in the window, under the buttons.
  EXPECT_GE(win->LineNote->Top(), win->StartButton->Top() + win->StartButton->Height());
  EXPECT_LE(win->LineNote->Top() + win->LineNote->Height(), win->ClientHeight());
  EXPECT_LE(win->LineNote->Left() + win->LineNote->Width(), win->ClientWidth());
  EXPECT_GE(win->LineNote->Height(), 2 * win->Canvas()->TextHeight("Åg")) << "wrapped, not cut to one line";
  winharness::Pump();
  testsupport::SaveGrab(winharness::Grab(win), "roll_call_line_lost");
  EXPECT_EQ(win->Mode, 2);
  EXPECT_EQ(win->StartButton->Caption(), "&Klar");
  EXPECT_TRUE(win->PresentButton->Enabled()) << "a seat can still be marked by hand";

  win->CancelButtonClick(win->CancelButton);
  EXPECT_EQ(Seats(), before);
  EXPECT_EQ(messages.texts.size(), 1u) << "Avbryt asks nothing";
  EXPECT_TRUE(win->LineNote->Visible()) << "the line is still gone";
  EXPECT_EQ(win->LineNote->Caption(), LoadStr(12653));
  win->CloseButtonClick(win->CloseButton);
  EXPECT_FALSE(win->Visible());

  // The cable is back (a new device for the port): "Inställningar" and OK.
  ASSERT_NO_FATAL_FAILURE(BringTheLineBackThroughTheSettings());
  ASSERT_TRUE(ConfController->LineUp());
  ASSERT_TRUE(form->ShowRollCallButton->Enabled());

  win->Show();
  winharness::ShowAndWait(win);
  EXPECT_FALSE(win->LineNote->Visible());
  EXPECT_EQ(win->ClientHeight(), designedHeight);
  Start(2);
  win->DBNavigator->BtnClick(nbNext);
  Press(2);
  ASSERT_TRUE(Answered(2));
  EXPECT_EQ(SeatAt(2), SeatState(2, "Ja"));
  win->CancelButtonClick(win->CancelButton);
  win->Hide();
}

TEST_F(RollCall, TheSpeakerListShowsTheNamesOfTheSeatingList) {
  // From the seating table through the editor's snapshot to the engine's rows.
  AddSeats(4);
  PlugSeatingEditor();
  CreateSeatingEditor();
  form->ConferenceState = 1;
  winharness::ShowAndWait(form);
  for (DWORD u : {3u, 1u, 4u}) Press(u);
  ASSERT_TRUE(testsupport::PumpUntil([&] {
    const DisplayRows& rows = form->SpeakerRows[form->SpeakerRowsShown];
    return rows && rows->size() == 3;
  }));
  const DisplayRows rows = form->SpeakerRows[form->SpeakerRowsShown];
  EXPECT_STREQ((*rows)[0].Name, "Delegat3 Efternamn03");
  EXPECT_STREQ((*rows)[0].Organisation, "Östra");
  EXPECT_STREQ((*rows)[1].Name, "Delegat1 Efternamn01");
  winharness::Pump();
  testsupport::SaveGrab(winharness::Grab(form), "main_window_seated_names");
  form->ConferenceState = 0;
  FreeSeatingEditor();
  OtherWindows() = OtherWindowLinks{};
  ConferencePeers().EnableSeatingMenus = nullptr;
  EditSeatingLinks() = TEditSeatingLinks{};
}

// ---------------------------------------------------------------- a crash during a roll call

// The other run's roll call window over the database in `folder`; its
// messages go to its standard error.
void OpenRollCallOf(const char* folder) {
  MainMessageBox = [](const String& t, int, int, int) {
    std::fprintf(stderr, "%s\n", t.c_str());
    return 1;
  };
  ASSERT_TRUE(OpenSettingsRegistry());
  DM1 = new TDM1(nullptr);
  ASSERT_TRUE(DM1->OpenTablesIn(folder));
  RollCallDashForm = new TRollCallDashForm(nullptr);
  RollCallDashForm->FormShow(RollCallDashForm);
}

// Another run of the program connecting unit ids, killed once it has cleared
// `VR_ROLLCALL_KILL_AFTER` seats of the database in `VR_ROLLCALL_CHILD`.
TEST(RollCallChild, ConnectsUnitIdsUntilKilled) {
  const char* folder = std::getenv("VR_ROLLCALL_CHILD");
  if (!folder) GTEST_SKIP() << "the other run of KilledRollCall";
  const int killAfter = std::atoi(std::getenv("VR_ROLLCALL_KILL_AFTER"));
  ASSERT_NO_FATAL_FAILURE(OpenRollCallOf(folder));
  int posts = 0;
  auto rules = DM1->SeatingTable->AfterPost;
  DM1->SeatingTable->AfterPost = [&](TDataSet* ds) {
    if (rules) rules(ds);
    if (++posts == killAfter) ::kill(::getpid(), SIGKILL);
  };
  RollCallDashForm->RollCallTypeRadioGroup->SetItemIndex(0);
  RollCallDashForm->StartButtonClick(RollCallDashForm->StartButton);
  ADD_FAILURE() << "the roll call ended without its kill";
  std::_Exit(3);
}

// Another run of the program in a free-arrival roll call over the database
// in `VR_ROLLCALL_CHILD`, killed once the operator has marked the seats
// `VR_ROLLCALL_MARKS` (numbers separated by commas) present.
TEST(RollCallChild, MarksSeatsUntilKilled) {
  const char* folder = std::getenv("VR_ROLLCALL_CHILD");
  const char* marks = std::getenv("VR_ROLLCALL_MARKS");
  if (!folder || !marks) GTEST_SKIP() << "the other run of SeatsInEveryWindow";
  ASSERT_NO_FATAL_FAILURE(OpenRollCallOf(folder));
  RollCallDashForm->RollCallTypeRadioGroup->SetItemIndex(2);
  RollCallDashForm->StartButtonClick(RollCallDashForm->StartButton);
  ASSERT_EQ(RollCallDashForm->Mode, 3);
  for (const char* at = marks; *at;) {
    char* end = nullptr;
    const long seat = std::strtol(at, &end, 10);
    ASSERT_TRUE(DM1->SeatingTable->Locate("SeatNumber", {Variant(static_cast<int>(seat))})) << seat;
    RollCallDashForm->PresentButtonClick(RollCallDashForm->PresentButton);
    at = *end == ',' ? end + 1 : end;
  }
  ::kill(::getpid(), SIGKILL);
  ADD_FAILURE() << "not killed";
  std::_Exit(3);
}

// Runs another run of the program (one of the RollCallChild tests, with the
// given environment) to its kill; false when it ended otherwise.
bool RunKilledRollCall(const char* child, const std::map<std::string, std::string>& environment) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string filter = std::string("--gtest_filter=RollCallChild.") + child;
  const pid_t pid = ::fork();
  if (pid == 0) {
    for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
    ::execl(self.c_str(), self.c_str(), filter.c_str(), static_cast<char*>(nullptr));
    ::_exit(5);
  }
  int status = 0;
  for (int waited = 0; ::waitpid(pid, &status, WNOHANG) == 0; waited += 10) {
    if (waited > 60000) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return false;
    }
    ::usleep(10000);
  }
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

class KilledRollCall : public RollCall {
protected:
  static bool RunKilled(const String& folder, int killAfter) {
    return RunKilledRollCall("ConnectsUnitIdsUntilKilled",
                             {{"VR_ROLLCALL_CHILD", folder}, {"VR_ROLLCALL_KILL_AFTER", std::to_string(killAfter)}});
  }
};

TEST_F(KilledRollCall, EveryUnitIdComesBackAtTheNextStartWithAMessage) {
  AddSeats(20, {true, false, true, true});
  const auto before = Seats();
  const String folder = DM1->SeatingTable->DatabaseName;
  // This run ends; another connects unit ids and dies with seven seats cleared.
  Destroy();
  delete DM1;
  DM1 = nullptr;
  ASSERT_TRUE(RunKilled(folder, 7));

  // The next start, in the program's own order.
  messages.texts.clear();
  {
    programfixture::StartedProgram program;
    ASSERT_NE(DM1, nullptr);
    EXPECT_EQ(Seats(), before);
    EXPECT_EQ(messages.texts, std::vector<String>{LoadStr(12646)});
    // What the engine reads holds every seat's unit too, not only the table:
    // the speaker list names them and a vote reaches them.
    SeatSnapshotPtr snapshot = SeatInfo().SeatInfo();
    ASSERT_EQ(snapshot->SeatCount, 20);
    for (int i = 0; i < 20; ++i) {
      EXPECT_EQ(snapshot->Seats[static_cast<size_t>(i)].SeatNumber, i + 1);
      EXPECT_EQ(snapshot->Seats[static_cast<size_t>(i)].DelegateUnitID, i + 1) << "seat " << i + 1;
    }
    EXPECT_FALSE(snapshot->PresentVoterWithoutUnit);
    // Told once: the start after that finds nothing to put back.
  }
  messages.texts.clear();
  {
    programfixture::StartedProgram program;
    EXPECT_EQ(Seats(), before);
    EXPECT_TRUE(messages.texts.empty()) << messages.texts[0];
  }
}

TEST_F(KilledRollCall, KlarAndAvbrytLeaveNothingToPutBack) {
  AddSeats(3, {true, false, true});
  Make();
  const std::filesystem::path kept = std::filesystem::path(DM1->SeatingTable->DatabaseName) / "RollCall.kept";
  Start(1);
  EXPECT_TRUE(std::filesystem::exists(kept));
  win->CancelButtonClick(win->CancelButton);
  EXPECT_FALSE(std::filesystem::exists(kept));
  Start(1);
  Press(7);
  ASSERT_TRUE(Answered(7));
  win->StartButtonClick(win->StartButton);  // Klar: the marks stay
  EXPECT_FALSE(std::filesystem::exists(kept));
  const auto marked = Seats();
  EXPECT_EQ(marked[0], SeatState(7, "Ja"));
  RestoreInterruptedRollCall();
  EXPECT_EQ(Seats(), marked);
  EXPECT_TRUE(messages.texts.empty());
}

// "Klar" ends the roll call only once the copy of the seats before it is
// gone: left on disk, the next start would take back the marks just kept.
TEST_F(KilledRollCall, KlarWhoseCopyCannotBeRemovedKeepsTheRollCallGoing) {
  AddSeats(3, {true, false, true});
  Make();
  const std::filesystem::path kept = std::filesystem::path(DM1->SeatingTable->DatabaseName) / "RollCall.kept";
  Start(1);
  Press(7);
  ASSERT_TRUE(Answered(7));
  const auto marked = Seats();
  ASSERT_EQ(marked[0], SeatState(7, "Ja"));
  // The copy cannot be removed: a folder of the same name stands in for a
  // file held open by another program.
  const String copy = testsupport::ReadFile(kept.string());
  std::filesystem::remove(kept);
  std::filesystem::create_directories(kept / "held");
  win->StartButtonClick(win->StartButton);
  ASSERT_EQ(messages.texts.size(), 1u);
  EXPECT_EQ(messages.texts[0], Format(LoadStr(12651).c_str(), kept.string().c_str()));
  EXPECT_EQ(win->Mode, 1) << "the roll call goes on";
  EXPECT_EQ(win->StartButton->Caption(), "&Klar");
  EXPECT_TRUE(win->CancelButton->Enabled());
  EXPECT_EQ(Seats(), marked);

  // (Killed now, the roll call never ended, and the next start would put
  // the seats back as for any roll call cut short.) The fault goes away:
  // "Klar" ends it, and no later start undoes a mark.
  std::filesystem::remove_all(kept);
  testsupport::WriteFile(kept, copy);
  messages.texts.clear();
  win->StartButtonClick(win->StartButton);
  EXPECT_TRUE(messages.texts.empty());
  EXPECT_EQ(win->Mode, 0);
  EXPECT_FALSE(std::filesystem::exists(kept));
  RestoreInterruptedRollCall();
  EXPECT_EQ(Seats(), marked);
  EXPECT_TRUE(messages.texts.empty());
}

// A copy whose seats are not this database's (brought along from another
// one) puts nothing back, says so, and is laid aside, not offered again.
TEST_F(KilledRollCall, ACopyFromAnotherDatabaseChangesNoSeatAndIsLaidAside) {
  AddSeats(3, {true, false, true});
  const auto before = Seats();
  std::vector<std::int64_t> ids;
  {
    TTable* t = DM1->SeatingTable;
    TCursorGuard keep(*t);
    for (t->First(); !t->Eof(); t->Next()) ids.push_back(t->FieldByName("SeatNumberID")->AsInteger());
  }
  ASSERT_EQ(ids.size(), 3u);
  const std::filesystem::path kept = std::filesystem::path(DM1->SeatingTable->DatabaseName) / "RollCall.kept";
  auto copyOf = [](const std::vector<std::int64_t>& seatIds) {
    std::string text = "vr-rollcall-seats 1\n";
    for (std::int64_t id : seatIds) text += std::to_string(id) + "\t40\tJa\n";
    return text + "end " + std::to_string(seatIds.size()) + "\n";
  };
  const std::string aside = kept.string() + ".passar-inte";
  struct Case {
    const char* what;
    std::vector<std::int64_t> seats;
    std::string asideName;
  } cases[] = {
      {"no seat of this database", {ids[2] + 100, ids[2] + 101}, aside},
      // Seat ids start at 1 everywhere: one that shares some of them but
      // not the list is no more this database's.
      {"some seats shared, others not", {ids[0], ids[1], ids[2] + 100}, aside + "-2"},
      {"fewer seats than the list", {ids[0], ids[1]}, aside + "-3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string content = copyOf(c.seats);
    testsupport::WriteFile(kept, content);
    messages.texts.clear();
    RestoreInterruptedRollCall();
    EXPECT_EQ(Seats(), before);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], Format(LoadStr(12649).c_str(), kept.string().c_str(), c.asideName.c_str()));
    EXPECT_FALSE(std::filesystem::exists(kept));
    EXPECT_EQ(testsupport::ReadFile(c.asideName), content);
    // Not offered again.
    messages.texts.clear();
    RestoreInterruptedRollCall();
    EXPECT_TRUE(messages.texts.empty());
  }
}

TEST_F(KilledRollCall, ACopyThatCannotBeKeptOrReadChangesNoSeat) {
  AddSeats(3, {true, false, true});
  const auto before = Seats();
  Make();
  const std::filesystem::path kept = std::filesystem::path(DM1->SeatingTable->DatabaseName) / "RollCall.kept";
  // A full disk: the roll call does not start, no seat is changed.
  shell::testing::SetWriteFault([](const String& target, std::uint64_t) {
    return target.find("RollCall.kept") != String::npos ? ENOSPC : 0;
  });
  Start(1);
  shell::testing::SetWriteFault(nullptr);
  EXPECT_EQ(win->Mode, 0);
  EXPECT_EQ(Seats(), before);
  EXPECT_FALSE(std::filesystem::exists(kept));
  ASSERT_EQ(messages.texts.size(), 1u);
  EXPECT_EQ(messages.texts[0].rfind(LoadStr(12645).substr(0, 20), 0), 0u) << messages.texts[0];

  // A copy cut short, or not this program's: told, kept, no seat changed.
  for (const std::string& content : {std::string("vr-rollcall-seats 1\n1\t0\tNej\n"), std::string("garbage"),
                                     std::string("vr-rollcall-seats 1\n1\tx\tNej\nend 1\n")}) {
    testsupport::WriteFile(kept, content);
    messages.texts.clear();
    RestoreInterruptedRollCall();
    EXPECT_EQ(Seats(), before) << content;
    ASSERT_EQ(messages.texts.size(), 1u) << content;
    EXPECT_NE(messages.texts[0].find(kept.string()), String::npos) << messages.texts[0] << " / " << kept.string();
    EXPECT_TRUE(std::filesystem::exists(kept));
  }
  std::filesystem::remove(kept);
}

// ---------------------------------------------------------------- the roll call on the hall display

// The program as it starts, with the display shown: its welcome line follows
// the roll call.
class RollCallOnTheDisplay : public RollCall {
protected:
  void SetUp() override {
    RollCall::SetUp();
    Destroy();
    delete DM1;
    DM1 = nullptr;
    program = std::make_unique<programfixture::StartedProgram>();
    win = RollCallDashForm;
    ASSERT_NE(DisplayForm, nullptr);
    DisplayForm->Show();
    winharness::ShowAndWait(DisplayForm);
    DisplayForm->DisplayNotebook->SetPageIndex(3);
  }
  void TearDown() override {
    program.reset();
    RollCall::TearDown();
  }
  String Line() const { return DisplayForm->WelcomeLabel->Caption(); }
  // Dark pixels of the welcome line as the hall sees it.
  int Ink() {
    winharness::Pump();
    const QImage image = winharness::Grab(DisplayForm);
    TLabel* l = DisplayForm->WelcomeLabel;
    const TPoint at = l->ClientToScreen(TPoint{0, 0});
    const TPoint origin = DisplayForm->ClientToScreen(TPoint{0, 0});
    int ink = 0;
    for (int y = std::max(0, at.Y - origin.Y); y < std::min(image.height(), at.Y - origin.Y + l->Height()); ++y)
      for (int x = std::max(0, at.X - origin.X); x < std::min(image.width(), at.X - origin.X + l->Width()); ++x)
        if (qGray(image.pixel(x, y)) < 128) ++ink;
    return ink;
  }
  std::unique_ptr<programfixture::StartedProgram> program;
};

TEST_F(RollCallOnTheDisplay, TheWelcomeLineShowsTheSeatCalledAndTheArrivals) {
  AddSeats(3);
  winharness::ShowAndWait(win);
  for (int method : {1, 2}) {
    Start(method);
    EXPECT_EQ(Line(), "Upprop\r\nPlats 1, Delegat1 Efternamn01, Östra") << method;
    win->DBNavigator->BtnClick(nbNext);
    EXPECT_EQ(Line(), "Upprop\r\nPlats 2, Delegat2 Efternamn02") << method;
    EXPECT_GT(Ink(), 50) << method;
    if (method == 1) {
      win->CancelButtonClick(win->CancelButton);  // the unit ids come back
    } else {
      win->StartButtonClick(win->StartButton);  // Klar
    }
    EXPECT_EQ(Line(), "") << method;
    EXPECT_EQ(Ink(), 0) << method;
  }
  testsupport::SaveGrab(winharness::Grab(DisplayForm), "display_roll_call_ended");

  MainForm->ShowNamesAtFreeArrival = true;
  CallQueueThread->TickTimer()->SetEnabled(false);
  Start(3);
  Press(2);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return win->IncomingUnits.size() == 1; }));
  win->TickStep();
  EXPECT_EQ(Line(), "Plats 2, Delegat2 Efternamn02,  närvarande") << ::testing::PrintToString(messages.texts);
  EXPECT_GT(Ink(), 50);
  testsupport::SaveGrab(winharness::Grab(DisplayForm), "display_roll_call_arrival");
  win->StartButtonClick(win->StartButton);
  EXPECT_EQ(Line(), "");
  CallQueueThread->TickTimer()->SetEnabled(true);
  win->Hide();
}

// ---------------------------------------------------------------- the main window's links

TEST_F(RollCall, TheMainWindowOpensTheSeatingEditor) {
  AddSeats(2);
  EditSeatingLinks().Snapshot = &SeatInfo();
  PlugSeatingEditor();
  CreateSeatingEditor();
  ASSERT_NE(EditSeatingForm, nullptr);
  EXPECT_EQ(DM1->SeatingEditor, EditSeatingForm);
  form->ProtectSeatingTable = true;  // no password set: no prompt
  form->EditSeatingListMenuClick(form->EditSeatingListMenu);
  EXPECT_TRUE(EditSeatingForm->Visible());
  EXPECT_TRUE(form->EditSeatingListMenu->Checked());
  form->EditSeatingListMenuClick(form->EditSeatingListMenu);
  EXPECT_FALSE(EditSeatingForm->Visible());
  EXPECT_FALSE(form->EditSeatingListMenu->Checked());
  // The conference window switches the items that seat nobody or everyone.
  ConferencePeers().EnableSeatingMenus(false);
  EXPECT_FALSE(EditSeatingForm->AllDelegatesOrdinaryMenu->Enabled());
  ConferencePeers().EnableSeatingMenus(true);
  EXPECT_TRUE(EditSeatingForm->AllDelegatesOrdinaryMenu->Enabled());
  // A guarded command with a password asks first; refused, nothing shows.
  form->OperatorPassword = "x";
  form->PasswordSet = true;
  OtherWindows().RunPasswordPrompt = [](TInputStringForm&) { return static_cast<int>(mrCancel); };
  form->EditSeatingListMenuClick(form->EditSeatingListMenu);
  EXPECT_FALSE(EditSeatingForm->Visible());
  delete EditSeatingForm;
  EXPECT_EQ(DM1->SeatingEditor, nullptr);
  ConferencePeers().EnableSeatingMenus = nullptr;
  EditSeatingLinks() = TEditSeatingLinks{};
}

}  // namespace

// ---------------------------------------------------------------- every window shows the table

namespace {

// Seat number and Present of every seat.
using SeatMarks = std::map<int, std::string>;

// The program as it starts, with the seating editor on screen beside the
// roll call and the conference window: after each of them the editor shows,
// seat by seat, what Seating.DB holds, read through a connection of its own,
// and the seat snapshot agrees.
class SeatsInEveryWindow : public RollCallOnTheDisplay {
protected:
  // Seating.DB as a connection of its own reads it (from a copy: the
  // program keeps its tables locked against every other one).
  SeatMarks InTheFile() {
    DM1->SeatingTable->FlushBuffers();
    return InTheFileIn(DM1->SeatingTable->DatabaseName);
  }
  SeatMarks InTheFileIn(const String& folder) {
    const std::filesystem::path copy = std::filesystem::path(copies.str()) / "Seating.DB";
    std::filesystem::copy_file(FindTableFile(folder, "Seating.DB"), copy,
                               std::filesystem::copy_options::overwrite_existing);
    SeatMarks out;
    TComponent owner;
    auto* t = new TTable(&owner);
    t->DatabaseName = copies.str();
    t->TableName = "Seating.DB";
    t->Open();
    for (t->First(); !t->Eof(); t->Next())
      out[static_cast<int>(t->FieldByName("SeatNumber")->AsInteger())] = t->FieldByName("Present")->AsString();
    t->Close();
    return out;
  }
  // The editor's lines as its grid paints them.
  SeatMarks InTheEditor() {
    winharness::Pump();
    SeatMarks out;
    TTable* t = DM1->SeatingTable;
    const std::vector<TField*> fields{t->FieldByName("SeatNumber"), t->FieldByName("Present")};
    EXPECT_EQ(t->State(), dsBrowse) << "a seat left half edited";
    for (int line = 0; line < t->RecordCount(); ++line) {
      const std::vector<String> texts = t->RowTexts(line, fields);
      if (texts.size() == 2) out[std::atoi(texts[0].c_str())] = texts[1];
    }
    return out;
  }
  // Present and voting in the snapshot the engine and the vote read.
  SeatMarks InTheSnapshot() {
    SeatMarks out;
    for (const seatinfo& s : SeatInfo().SeatInfo()->Seats) out[s.SeatNumber] = s.PresentAndVoting ? "Ja" : "Nej";
    return out;
  }
  void ExpectTheTable(const char* after) {
    SCOPED_TRACE(after);
    EXPECT_FALSE(DM1->SeatingTable->ControlsDisabled()) << "the editor's grid no longer follows the table";
    const SeatMarks file = InTheFile();
    EXPECT_EQ(InTheEditor(), file);
    EXPECT_EQ(InTheSnapshot(), file);
  }
  // The operator's double click on a seat's presence in the editor.
  void DoubleClickPresent(int seat) {
    TDBGrid* g = EditSeatingForm->SeatingDBGrid;
    ASSERT_TRUE(DM1->SeatingTable->Locate("SeatNumber", {Variant(seat)}));
    for (int i = 0; i < g->ColumnCount(); ++i)
      if (g->Columns(i)->FieldName() == "Present") g->SetSelectedIndex(i);
    EditSeatingForm->SeatingDBGridDblClick(g);
  }
  testsupport::TempDir copies;
};

}  // namespace

TEST_F(SeatsInEveryWindow, TheSeatingEditorShowsWhatTheTableHolds) {
  AddSeats(10, {true, true, true});
  EditSeatingForm->RebuildSeatInfo();
  EditSeatingForm->Show();
  winharness::ShowAndWait(EditSeatingForm);
  // The operator looks at seat 2 in the editor.
  ASSERT_TRUE(DM1->SeatingTable->Locate("SeatNumber", {Variant(2)}));
  ExpectTheTable("the start");

  // A free-arrival roll call in which seat 2 does not answer, then Klar.
  MainForm->ShowNamesAtFreeArrival = false;
  winharness::ShowAndWait(win);
  Start(3);
  for (DWORD u : {1u, 3u, 5u}) Press(u);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return win->PresentCount == 3; }));
  win->StartButtonClick(win->StartButton);
  win->Hide();
  EXPECT_EQ(InTheFile().at(2), "Nej");
  ExpectTheTable("the roll call's Klar");

  // A conference: seat 2 marked present in the editor, seat 3 absent; then
  // stopped and its window closed.
  EditSeatingForm->FormActivate(EditSeatingForm);
  ConferenceDashForm->StartTime = 9.0 / 24;
  ConferenceDashForm->BeginConference();
  DoubleClickPresent(2);
  DoubleClickPresent(3);
  EditSeatingForm->FormDeactivate(EditSeatingForm);
  ConferenceDashForm->StopTime = 10.0 / 24;
  ConferenceDashForm->EndConference();
  messages.answers.push_back(6);  // closed without the reports
  bool canClose = false;
  ConferenceDashForm->FormCloseQuery(ConferenceDashForm, canClose);
  ASSERT_TRUE(canClose);
  ConferenceDashForm->Hide();
  ExpectTheTable("the conference window closed");

  // A start that puts back an interrupted roll call: the seats before it come
  // back in the table, the editor and the snapshot.
  const std::filesystem::path kept = std::filesystem::path(DM1->SeatingTable->DatabaseName) / "RollCall.kept";
  const SeatMarks before = InTheFile();
  Start(3);
  std::filesystem::copy_file(kept, std::filesystem::path(copies.str()) / "RollCall.kept");
  Press(4);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return win->PresentCount == 1; }));
  win->StartButtonClick(win->StartButton);
  win->Hide();
  std::filesystem::copy_file(std::filesystem::path(copies.str()) / "RollCall.kept", kept);
  messages.texts.clear();
  RestoreInterruptedRollCall();
  EXPECT_EQ(messages.texts, std::vector<String>{LoadStr(12646)});
  EXPECT_EQ(InTheFile(), before);
  ExpectTheTable("the roll call put back");
}

// A mark the table does not take (a full disk, say) is shown nowhere: the
// roll call's seat and the editor's double-clicked seat show what the table
// holds, the operator is told, and the same mark taken later counts.
TEST_F(SeatsInEveryWindow, AMarkTheTableRefusesIsShownAsTheTableHoldsIt) {
  AddSeats(4);
  EditSeatingForm->RebuildSeatInfo();
  EditSeatingForm->Show();
  winharness::ShowAndWait(EditSeatingForm);
  TTable* seats = DM1->SeatingTable;
  const auto rules = seats->BeforePost;
  int refuse = 0;  // the seat whose next post fails
  seats->BeforePost = [&](TDataSet* ds) {
    if (refuse != 0 && ds->FieldByName("SeatNumber")->AsInteger() == refuse) {
      refuse = 0;
      throw EDatabaseError("Disken är full");
    }
    rules(ds);
  };
  CallQueueThread->TickTimer()->SetEnabled(false);
  MainForm->ShowNamesAtFreeArrival = false;
  winharness::ShowAndWait(win);
  Start(3);
  messages.texts.clear();
  refuse = 2;
  Press(2);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return win->IncomingUnits.size() == 1; }));
  try {
    win->TickStep();
  } catch (const Exception&) {
  }
  EXPECT_EQ(InTheEditor(), InTheFile());
  EXPECT_EQ(InTheFile().at(2), "Nej");
  EXPECT_EQ(win->PresentCount, 0);
  EXPECT_EQ(messages.texts, std::vector<String>{"Disken är full"});
  // Pressed again, the seat is marked.
  Press(2);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return win->IncomingUnits.size() == 1; }));
  win->TickStep();
  EXPECT_EQ(InTheFile().at(2), "Ja");
  EXPECT_EQ(win->PresentCount, 1);
  win->StartButtonClick(win->StartButton);
  win->Hide();
  CallQueueThread->TickTimer()->SetEnabled(true);
  ExpectTheTable("the roll call's Klar");

  // The editor's double click on presence.
  refuse = 3;
  try {
    DoubleClickPresent(3);
  } catch (const Exception&) {
  }
  EditSeatingForm->FormDeactivate(EditSeatingForm);
  EXPECT_EQ(InTheFile().at(3), "Nej");
  ExpectTheTable("a refused double click");
  DoubleClickPresent(3);
  EditSeatingForm->FormDeactivate(EditSeatingForm);
  EXPECT_EQ(InTheFile().at(3), "Ja");
  ExpectTheTable("the double click taken");
  seats->BeforePost = rules;

  // A log row the conference's start cannot write stops the start there;
  // the editor still follows the table afterwards.
  TTable* log = DM1->DelegateLogTable;
  const auto logRules = log->BeforePost;
  log->BeforePost = [](TDataSet*) { throw EDatabaseError("Disken är full"); };
  ConferenceDashForm->StartTime = 9.0 / 24;
  EXPECT_THROW(ConferenceDashForm->BeginConference(), EDatabaseError);
  log->BeforePost = logRules;
  DoubleClickPresent(4);
  EditSeatingForm->FormDeactivate(EditSeatingForm);
  EXPECT_EQ(InTheFile().at(4), "Ja");
  ExpectTheTable("a conference start that failed");
  ConferenceDashForm->ResetConference();
}

// A start that puts back a roll call the program was killed in: the editor
// opened then shows, seat by seat, what the table holds, also on the seat
// the operator looks at and after a double click, and so does the roll
// call's window.
TEST_F(SeatsInEveryWindow, AStartThatPutsBackAKilledRollCallIsShownAsTheTableHoldsIt) {
  AddSeats(6, {true, false, true});
  const SeatMarks before = InTheFile();
  const String folder = DM1->SeatingTable->DatabaseName;
  // This run ends; another marks seats 2 and 4 in a free-arrival roll call
  // and is killed there.
  program.reset();
  ASSERT_TRUE(RunKilledRollCall("MarksSeatsUntilKilled", {{"VR_ROLLCALL_CHILD", folder}, {"VR_ROLLCALL_MARKS", "2,4"}}));
  const SeatMarks killed = InTheFileIn(folder);
  ASSERT_EQ(killed.at(1), "Nej");
  ASSERT_EQ(killed.at(2), "Ja");

  // The next start puts the seats back; then the operator opens the editor.
  messages.texts.clear();
  program = std::make_unique<programfixture::StartedProgram>();
  win = RollCallDashForm;
  EXPECT_EQ(messages.texts, std::vector<String>{LoadStr(12646)});
  EXPECT_EQ(InTheFile(), before);
  EditSeatingForm->Show();
  winharness::ShowAndWait(EditSeatingForm);
  ExpectTheTable("the editor opened after the start");
  ASSERT_TRUE(DM1->SeatingTable->Locate("SeatNumber", {Variant(2)}));
  ExpectTheTable("seat 2 looked at");
  winharness::ShowAndWait(win);
  EXPECT_EQ(win->SeatNumberDBEdit->Text(), "2");
  EXPECT_EQ(win->PresentDBEdit->Text(), "Nej");
  win->Hide();

  DoubleClickPresent(5);
  EditSeatingForm->FormDeactivate(EditSeatingForm);
  EXPECT_EQ(InTheFile().at(5), "Ja");
  ExpectTheTable("a double click on another seat");
  EditSeatingForm->Hide();
  EditSeatingForm->Show();
  winharness::ShowAndWait(EditSeatingForm);
  ExpectTheTable("the editor closed and opened again");
}

// The roll call's seat fields only show the seat: a key typed there is no
// mark, leaves the seat out of edit and the table as it was.
TEST_F(SeatsInEveryWindow, TheRollCallsSeatFieldsTakeNoTypedText) {
  AddSeats(4, {true});
  EditSeatingForm->RebuildSeatInfo();
  EditSeatingForm->Show();
  winharness::ShowAndWait(EditSeatingForm);
  MainForm->ShowNamesAtFreeArrival = false;
  winharness::ShowAndWait(win);
  Start(3);  // the seats are written: the row went into edit and back
  ASSERT_TRUE(DM1->SeatingTable->Locate("SeatNumber", {Variant(2)}));
  for (TDBEdit* e : {win->PresentDBEdit, win->DelegateUnitIDDBEdit, win->SeatNumberDBEdit}) {
    SCOPED_TRACE(e->DataField());
    EXPECT_TRUE(e->ReadOnly());
    const String shown = e->Text();
    e->SetFocus();
    QTest::keyClicks(WidgetOf(e), "Ja");
    EXPECT_EQ(e->Text(), shown);
    EXPECT_EQ(DM1->SeatingTable->State(), dsBrowse);
  }
  EXPECT_EQ(win->PresentDBEdit->Text(), "Nej");
  win->StartButtonClick(win->StartButton);  // Klar
  win->Hide();
  EXPECT_EQ(InTheFile().at(2), "Nej");
  ExpectTheTable("the roll call's Klar");
}
