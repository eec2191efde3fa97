// The vote window on the main window against the simulated central unit:
// whole votes from the opening to the closing, with the bad-readings dialog,
// the stored vote texts, the automatic exports, the faults of the line, and
// the window's settings and display choices.
#include "console/VoteDash.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <algorithm>
#include <deque>
#include <filesystem>
#include <set>

#include "console/BadReadings.h"
#include "console/ConferenceDash.h"
#include "console/ProgressBar.h"
#include "console/mainwindows.h"
#include "database/DataModule1.h"
#include "database/QRFrame.h"
#include "database/QRVote.h"
#include "engine/confcont.h"
#include "tests/console/main_fixture.h"
#include "tests/platform/winharness.h"
#include "tests/support/grab.h"
#include "tests/support/testsupport.h"

using namespace mainfixture;
namespace fs = std::filesystem;

namespace {

constexpr DWORD FirstUnit = 0x3001;
constexpr int Voters = 5;

// What the vote asked of the primary display.
struct DisplayLog : TVoteDisplay {
  std::vector<int> modes;
  TVoteDisplayTally tally;
  int tallies = 0;
  String timeLeft, matter, yes, no;
  int listRows = 0;
  bool shown = false, speakerQueue = false, seatsLoaded = false, seatsFreed = false;
  int blinks = 0;
  bool viewExists = false;

  void SetVoteDisplay(int mode) override { modes.push_back(mode); }
  bool Visible() override { return shown; }
  void SetShown(bool on) override { shown = on; }
  void ShowSpeakerQueue() override { speakerQueue = true; }
  void SetMatter(const String& t) override { matter = t; }
  void SetYesDescription(const String& t) override { yes = t; }
  void SetNoDescription(const String& t) override { no = t; }
  void SetTimeLeft(const String& t) override { timeLeft = t; }
  void ShowTally(const TVoteDisplayTally& t) override {
    tally = t;
    ++tallies;
  }
  void SetVoteListRows(int rows) override { listRows = rows; }
  bool LoadSeatView(int) override { return seatsLoaded = viewExists; }
  void FreeSeatView() override { seatsFreed = true; }
  void BlinkSeats(bool) override { ++blinks; }
};

// The seat plan's symbols as the tally set them, by voter.
struct SeatPlanLog : VoteSeatPlan {
  std::map<std::pair<std::size_t, int>, bool> on, blink;
  std::size_t SeatCount() const override { return Voters; }
  bool HasSeat(std::size_t) const override { return true; }
  void SetOn(std::size_t voter, int symbol, bool v) override { on[{voter, symbol}] = v; }
  void SetBlink(std::size_t voter, int symbol, bool v) override { blink[{voter, symbol}] = v; }
};

class VoteDash : public MainWindow {
protected:
  void SetUp() override {
    MainWindow::SetUp();
    unit.AddUnits(Voters, FirstUnit);
    unit.SetBufferState(20, 20);
    Create();
    ASSERT_EQ(form->CentralUnitStatus, 0);

    DM1 = new TDM1(nullptr);
    DM1->Folders = &form->Folders();
    DM1->ShowError = [this](const String& t) { messages.texts.push_back(t); };
    DM1->ShowMessageBox = [this](const String& t, int i, int b, int d) { return messages.Show(t, i, b, d); };
    DM1->DataModuleCreate();
    ASSERT_TRUE(DM1->DelegateTable->Active());
    const char* names[Voters][2] = {{"Anna", "Ek"}, {"Bo", "Ask"}, {"Cia", "Lind"}, {"Dan", "Alm"}, {"Åsa", "Öberg"}};
    for (int i = 0; i < Voters; ++i) {
      ids.push_back(AddDelegate(names[i][0], names[i][1], 1));
      AddSeat(i + 1, ids.back());
    }
    other = AddDelegate("Eva", "Berg", 1);  // seated nowhere
    DM1->DelegateTable->SetIndexName("byFirstName");
    SeatInfo().RebuildSeatInfo(*DM1->SeatingTable);
    ASSERT_EQ(SeatInfo().SeatInfo()->PresentVoterCount, static_cast<unsigned>(Voters));

    savedServices = ReportServices();
    savedSource = VoteReportSource();
    savedLinks = OtherWindows();
    ReportServices().ShowError = [this](const String& t) { messages.texts.push_back(t); };
    ReportServices().Wait = [](DWORD) {};
    ReportServices().ReportHeader = [] { return String(); };
    ReportServices().ReadExportDir = [this] { return exportDir; };
    ReportServices().WriteExportDir = [this](const String& f) { exportDir = f; };
    exportDir = exports.str() + "/";

    ConferenceDashForm = new TConferenceDashForm(nullptr);
    form->ConferenceState = 1;
    form->VoteResultDisplayDelayTime = 0;
    ASSERT_TRUE(ConfController->SetVoteTime(2));

    SetVoteDisplay(&display);
    CreateVoteWindow();
    win = VoteDashForm;
    win->Pause = [](DWORD ms) { Pump(ms); };
  }
  void TearDown() override {
    if (win && win->Visible()) win->Hide();
    delete VoteDashForm;
    VoteDashForm = nullptr;
    delete ConferenceDashForm;
    ConferenceDashForm = nullptr;
    SetVoteDisplay(nullptr);
    LoadedVoteSeatPlan = nullptr;
    OtherWindows() = savedLinks;
    ReportServices() = savedServices;
    VoteReportSource() = savedSource;
    if (form) Destroy();
    delete DM1;
    DM1 = nullptr;
    MainWindow::TearDown();
  }

  std::int32_t AddDelegate(const String& first, const String& last, double weight) {
    TTable* t = DM1->DelegateTable;
    t->Append();
    t->FieldByName("FirstName")->SetAsString(first);
    t->FieldByName("LastName")->SetAsString(last);
    t->FieldByName("VoteWeight")->SetAsFloat(weight);
    t->Post();
    return static_cast<std::int32_t>(t->FieldByName("DelegateID")->AsInteger());
  }
  void AddSeat(int number, std::int32_t delegate) {
    TTable* t = DM1->SeatingTable;
    DM1->SeatingChecksEnabled = false;
    t->Append();
    t->FieldByName("SeatNumber")->SetAsInteger(number);
    t->FieldByName("OrdinaryDelegateID")->SetAsInteger(delegate);
    t->FieldByName("DelegateID")->SetAsInteger(delegate);
    t->FieldByName("Present")->SetAsString("Ja");
    t->FieldByName("Voting")->SetAsString("Ja");
    t->FieldByName("DelegateUnitID")->SetAsInteger(static_cast<long long>(Unit(number)));
    t->Post();
    DM1->SeatingChecksEnabled = true;
  }
  static DWORD Unit(int seat) { return FirstUnit + static_cast<DWORD>(seat) - 1; }

  static void Pump(DWORD ms) {
    const DWORD until = GetTickCount() + ms;
    while (static_cast<int>(until - GetTickCount()) > 0) {
      ProcessPendingEvents();
      Sleep(2);
    }
  }
  template <class F>
  static bool Wait(F done, DWORD ms = 15000) {
    const DWORD until = GetTickCount() + ms;
    while (!done()) {
      if (static_cast<int>(until - GetTickCount()) <= 0) return false;
      ProcessPendingEvents();
      Sleep(2);
    }
    return true;
  }

  std::set<DWORD> Addressed(BYTE command) const {
    std::set<DWORD> out;
    for (const sim::LoggedFrame& f : unit.Received(command)) out.insert(f.address);
    return out;
  }
  // Opens the window and waits until every present voter's unit is enabled.
  void Open() {
    win->Show();
    ASSERT_TRUE(Wait([this] { return ProgressBarForm == nullptr; })) << "enabling";
    EXPECT_EQ(win->VoteInfoEdit->Text(), "Väntar på start");
    for (int s = 1; s <= Voters; ++s) EXPECT_TRUE(Addressed(0x10).count(Unit(s))) << s;
  }
  void StartVote() {
    win->StartVoteButtonClick(win->StartVoteButton);
    ASSERT_EQ(win->VoteInfoEdit->Text(), "Omröstning startad");
  }
  int Count(TEdit* e) const { return e->Text().empty() ? -1 : std::atoi(e->Text().c_str()); }
  // The stored vote texts by delegate, every delegate of the table.
  std::map<std::int32_t, String> Stored() const {
    std::map<std::int32_t, String> out;
    TTable& t = *DM1->DelegateTable;
    const bool filtered = t.Filtered();
    t.SetFiltered(false);
    for (t.First(); !t.Eof(); t.Next())
      out[static_cast<std::int32_t>(t.FieldByName("DelegateID")->AsInteger())] =
          t.FieldByName("VoteResult")->IsNull() ? String("<null>") : t.FieldByName("VoteResult")->AsString();
    t.SetFiltered(filtered);
    return out;
  }
  bool Finished() const { return win->VoteInfoEdit->Text() == "Omröstningen är färdig"; }
  // A whole vote: four voters press their keys, the fifth is silent; ended
  // early, and the silent one set by hand to Yes.
  void VoteWithSilentFifth() {
    unit.SetUnitSilent(Unit(5), true);
    Open();
    StartVote();
    for (int s = 1; s <= 3; ++s) unit.PressVote(Unit(s), 3);
    unit.PressVote(Unit(4), 1);
    ASSERT_TRUE(Wait([this] { return Count(win->YesVotesShow) == 3 && Count(win->NoVotesShow) == 1; }));
    win->VoteDoneButtonClick(win->VoteDoneButton);
    ASSERT_TRUE(Wait([this] { return form->BadReadingVoters.size() == 1 && HandleBadReadingsForm &&
                                     HandleBadReadingsForm->YesButton->Enabled(); }));
    THandleBadReadingsForm& d = *HandleBadReadingsForm;
    EXPECT_EQ(form->BadReadingVoters[0], 4u);
    EXPECT_TRUE(win->HandleBadReadingsButton->Enabled());
    EXPECT_EQ(d.RowTexts(1), (std::vector<String>{"5", "Åsa Öberg", "Har ej röstat"}));
    d.YesButtonClick(d.YesButton);
    ASSERT_TRUE(Wait([&] { return d.YesButton->Enabled(); })) << "the engine's refresh";
    EXPECT_EQ(d.RowTexts(1)[2], "JA");
    d.Show();
    EXPECT_TRUE(d.FinishVoteButton->Enabled()) << "the final reading runs";
    testsupport::SaveGrab(winharness::Grab(&d), "bad_readings_dialog");
    d.Hide();
    messages.answers.push_back(6);  // "Avsluta slutavläsningen?" Ja
    d.FinishVoteButtonClick(d.FinishVoteButton);
    ASSERT_TRUE(Wait([this] { return Finished(); }));
  }

  testsupport::TempDir exports;
  String exportDir;
  TVoteDashForm* win = nullptr;
  DisplayLog display;
  std::vector<std::int32_t> ids;
  std::int32_t other = 0;
  TReportServices savedServices;
  TVoteReportSource savedSource;
  OtherWindowLinks savedLinks;
};

TEST_F(VoteDash, AWholeVoteWithASilentUnitResolvedByHand) {
  SeatPlanLog plan;
  LoadedVoteSeatPlan = &plan;
  form->SelectedViewID = 1;
  display.viewExists = true;
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_TRUE(win->SeatViewLoaded);
  EXPECT_EQ(display.listRows, Voters + 1);
  EXPECT_EQ(Count(win->NumberOfVotersShow), Voters);
  EXPECT_FALSE(form->EditDelegateListMenu->Enabled());
  // The delegate table lists the voters only, by last name, with their seats.
  std::vector<String> listed;
  for (DM1->DelegateTable->First(); !DM1->DelegateTable->Eof(); DM1->DelegateTable->Next())
    listed.push_back(DM1->DelegateTable->FieldByName("LastName")->AsString());
  EXPECT_EQ(listed, (std::vector<String>{"Alm", "Ask", "Ek", "Lind", "Öberg"}));

  ASSERT_NO_FATAL_FAILURE(VoteWithSilentFifth());
  // The counts, the display and the seat plan.
  EXPECT_EQ(Count(win->YesVotesShow), 4);
  EXPECT_EQ(Count(win->NoVotesShow), 1);
  EXPECT_EQ(display.tally.Yes, "4");
  EXPECT_EQ(display.tally.YesPercent, 80);
  EXPECT_TRUE((plan.on[{0, 1}])) << "Yes symbol of the first voter";
  EXPECT_TRUE((plan.on[{3, 2}])) << "No symbol of the fourth";
  EXPECT_TRUE((plan.blink[{4, 0}])) << "the bad reading blinks";
  // Stored: each voter's text, the manual Yes emphasised, the non-voter untouched.
  auto stored = Stored();
  EXPECT_EQ(stored[ids[0]], "Ja");
  EXPECT_EQ(stored[ids[3]], "Nej");
  EXPECT_EQ(stored[ids[4]], "JA");
  EXPECT_EQ(stored[other], "<null>");
  EXPECT_EQ(form->VoteCounter, 1);
  EXPECT_TRUE(win->ClearVoteSystemButton->Enabled());
  EXPECT_FALSE(win->StartVoteButton->Enabled());
  testsupport::SaveGrab(winharness::Grab(win), "vote_window_finished");

  // Closing: vote mode ended on the units, the table as it was, no marks.
  unit.ClearLog();
  win->Hide();
  EXPECT_FALSE(form->VoteWindowOpen);
  bool votingOff = false;
  for (const auto& p : Received()) votingOff |= p == Bytes{0x10, 0x00};
  EXPECT_TRUE(votingOff);
  EXPECT_EQ(DM1->DelegateTable->IndexName(), "byFirstName");
  EXPECT_FALSE(DM1->DelegateTable->Filtered());
  EXPECT_FALSE(DM1->FilterMarkedDelegates);
  for (DM1->DelegateTable->First(); !DM1->DelegateTable->Eof(); DM1->DelegateTable->Next()) {
    EXPECT_TRUE(DM1->DelegateTable->FieldByName("VoteResultSeatNumber")->IsNull());
    EXPECT_TRUE(DM1->DelegateTable->FieldByName("VoteResult")->IsNull());
  }
  EXPECT_TRUE(display.speakerQueue);
  EXPECT_TRUE(display.seatsFreed);
  EXPECT_EQ(HandleBadReadingsForm, nullptr);
  EXPECT_TRUE(form->EditDelegateListMenu->Enabled());
  EXPECT_TRUE(ConfController->CameraFollowing);
}

TEST_F(VoteDash, ABadReadingReadAgainCountsTheUnitsVote) {
  unit.SetUnitSilent(Unit(2), true);
  ASSERT_NO_FATAL_FAILURE(Open());
  StartVote();
  for (int s = 1; s <= Voters; ++s) unit.PressVote(Unit(s), s == 2 ? 2 : 3);
  win->VoteDoneButtonClick(win->VoteDoneButton);
  ASSERT_TRUE(Wait([this] { return HandleBadReadingsForm && HandleBadReadingsForm->TryAgainButton->Enabled(); }));
  // The unit answers again; Try again reads it, and the vote ends by itself.
  unit.SetUnitSilent(Unit(2), false);
  HandleBadReadingsForm->TryAgainButtonClick(nullptr);
  EXPECT_TRUE(form->BadReadingVoters.empty());
  EXPECT_TRUE(HandleBadReadingsForm->RowTexts(1).empty()) << "no data rows left";
  ASSERT_TRUE(Wait([this] { return Finished(); }));
  EXPECT_EQ(Stored()[ids[1]], "Avstår");
  EXPECT_EQ(Count(win->YesVotesShow), 4);
  EXPECT_EQ(Count(win->AbstainVotesShow), 1);
}

TEST_F(VoteDash, TheDialogsButtonsDoNothingWithoutAnEntry) {
  ASSERT_NO_FATAL_FAILURE(Open());
  THandleBadReadingsForm& d = *HandleBadReadingsForm;
  // A row count left above the list's size (a reset between), and a row past it.
  d.BadReadingShowStringGrid->Tag = 1;
  d.BadReadingShowStringGrid->SetRowCount(3);
  d.BadReadingShowStringGrid->SetRow(2);
  for (auto click : {&THandleBadReadingsForm::YesButtonClick, &THandleBadReadingsForm::NoButtonClick,
                     &THandleBadReadingsForm::AbstainButtonClick, &THandleBadReadingsForm::NoVoteButtonClick,
                     &THandleBadReadingsForm::TryAgainButtonClick})
    (d.*click)(nullptr);
  EXPECT_TRUE(form->BadReadingVoters.empty());
  testsupport::SaveGrab(winharness::Grab(&d), "bad_readings_dialog_empty");
}

TEST_F(VoteDash, AutomaticExportsNeverOverwriteAnEarlierConferencesResult) {
  win->ExportShortVoteResultAsRTFAutomaticallyPopupMenuClick(nullptr);
  win->ExportLongVoteResultAsRTFAutomaticallyPopupMenuClick(nullptr);
  ASSERT_NO_FATAL_FAILURE(VoteWithSilentFifth());
  const fs::path shortFile = exports.path() / "Vorlan Control - Short_1.rtf";
  const fs::path fullFile = exports.path() / "Vorlan Control - Full_1.rtf";
  ASSERT_TRUE(fs::exists(shortFile));
  ASSERT_TRUE(fs::exists(fullFile));
  EXPECT_TRUE(win->ResultExported);
  const std::string first = testsupport::ReadFile(fullFile);
  EXPECT_NE(first.find("JA"), std::string::npos);
  EXPECT_EQ(first.rfind('}'), first.find_last_not_of("\r\n")) << "a whole file";
  win->Hide();

  // The next conference numbers its votes from 1 again.
  form->VoteCounter = 0;
  unit.SetUnitSilent(Unit(5), false);
  ASSERT_NO_FATAL_FAILURE(VoteWithSilentFifth());
  EXPECT_EQ(testsupport::ReadFile(fullFile), first);
  EXPECT_TRUE(fs::exists(exports.path() / "Vorlan Control - Short_1(2).rtf"));
  EXPECT_TRUE(fs::exists(exports.path() / "Vorlan Control - Full_1(2).rtf"));
}

TEST_F(VoteDash, AFailedAutomaticExportIsToldAndClearAsksItsQuestion) {
  testsupport::WriteFile(exports.path() / "file", "x");
  exportDir = exports.str() + "/file/sub/";
  win->ExportShortVoteResultAsRTFAutomaticallyPopupMenuClick(nullptr);
  ASSERT_NO_FATAL_FAILURE(VoteWithSilentFifth());
  EXPECT_FALSE(win->ResultExported);
  bool told = false;
  for (const String& t : messages.texts) told |= t.find("kunde inte sparas automatiskt") != String::npos;
  EXPECT_TRUE(told);
  messages.answers.push_back(7);  // Nej: the result stays on view
  win->ClearVoteSystemButtonClick(win->ClearVoteSystemButton);
  EXPECT_TRUE(messages.Saw(198));
  EXPECT_FALSE(win->ClearAccepted);
  EXPECT_TRUE(Finished());
}

TEST_F(VoteDash, CancelDuringCollectingStoresNothingAndEnablesAgain) {
  ASSERT_NO_FATAL_FAILURE(Open());
  StartVote();
  unit.PressVote(Unit(1), 3);
  ASSERT_TRUE(Wait([this] { return Count(win->YesVotesShow) == 1; }));
  unit.ClearLog();
  win->CancelVoteButtonClick(win->CancelVoteButton);
  ASSERT_TRUE(Wait([this] { return win->VoteInfoEdit->Text() == "Väntar på start" && ProgressBarForm == nullptr; }));
  EXPECT_EQ(Count(win->YesVotesShow), 0);
  EXPECT_FALSE(win->CancelVoteButton->Enabled());
  EXPECT_TRUE(win->StartVoteButton->Enabled());
  EXPECT_EQ(form->VoteCounter, 0);
  EXPECT_FALSE(Addressed(0x10).empty()) << "the units are enabled again";
  for (const auto& [id, text] : Stored()) EXPECT_EQ(text, "<null>") << id;
}

// Every voter ends read or listed once as a bad reading, whatever the line
// does to the vote reads; the counts are the read votes.
TEST_F(VoteDash, FaultsOfTheLineLoseNoVoteAndCountNoneTwice) {
  const struct {
    const char* name;
    sim::Fault fault;
  } faults[] = {{"late", sim::Fault::LateReply},   {"lost", sim::Fault::DropReply},
                {"corrupt", sim::Fault::BadChecksum}, {"wrong type", sim::Fault::WrongType},
                {"wrong unit", sim::Fault::WrongUnit}, {"silent", sim::Fault::None}};
  for (const auto& f : faults) {
    SCOPED_TRACE(f.name);
    ASSERT_NO_FATAL_FAILURE(Open());
    StartVote();
    for (int s = 1; s <= Voters; ++s) unit.PressVote(Unit(s), 3);
    if (f.fault == sim::Fault::None) unit.SetUnitSilent(Unit(3), true);
    else unit.InjectFault(0x11, f.fault, 2);
    win->VoteDoneButtonClick(win->VoteDoneButton);
    // The final reading runs; what it cannot read stays listed until accepted.
    ASSERT_TRUE(Wait([this] {
      vote_tally t;
      ConfController->GetVoteTally(t);
      return Finished() || t.FinalReading;
    }, 30000));
    Wait([this] { return Finished(); }, 8000);
    if (!Finished()) {
      ASSERT_FALSE(form->BadReadingVoters.empty());
      messages.answers.push_back(6);
      HandleBadReadingsForm->FinishVoteButtonClick(nullptr);
      ASSERT_TRUE(Wait([this] { return Finished(); }));
    }
    const std::vector<DWORD> bad = form->BadReadingVoters;
    EXPECT_EQ(std::set<DWORD>(bad.begin(), bad.end()).size(), bad.size()) << "listed once";
    auto stored = Stored();
    int yes = 0;
    for (int s = 0; s < Voters; ++s) {
      const bool listed = std::find(bad.begin(), bad.end(), static_cast<DWORD>(s)) != bad.end();
      const String& text = stored[ids[static_cast<std::size_t>(s)]];
      EXPECT_TRUE(text == "Ja" || (listed && text == "Har ej röstat")) << s << ": " << text;
      yes += text == "Ja";
    }
    EXPECT_EQ(Count(win->YesVotesShow), yes);
    unit.ClearFaults();
    unit.SetUnitSilent(Unit(3), false);
    win->ExitVoteButtonClick(win->ExitVoteButton);  // the result was not kept: Nej stays
    messages.answers.push_back(6);
    win->ExitVoteButtonClick(win->ExitVoteButton);
    ASSERT_FALSE(win->Visible());
  }
}

// The settings: time texts, the engine's limit, display choices without a seat plan.
TEST_F(VoteDash, SettingsAndDisplayChoices) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const struct {
    const char* typed;
    const char* shown;
    int message;
  } times[] = {{"1:5", "00:01:05", 0}, {"31:00", "31:00", 171}, {"1:", "1:", 67}};
  for (const auto& t : times) {
    messages.texts.clear();
    win->VoteTimeEdit->SetText(t.typed);
    win->VoteTimeEditExit(win->VoteTimeEdit);
    EXPECT_EQ(win->VoteTimeEdit->Text(), t.shown) << t.typed;
    if (t.message) EXPECT_TRUE(messages.Saw(t.message)) << t.typed;
    else EXPECT_TRUE(messages.texts.empty()) << t.typed;
  }
  // A refused time applied shows the engine's own.
  win->VoteTimeEdit->SetText("45:00");
  win->VoteExecuteButtonClick(win->VoteExecuteButton);
  EXPECT_EQ(win->VoteTimeEdit->Text(), "00:00:02");
  EXPECT_EQ(win->VoteTimeLeftShow->Text(), "0 min 2 sek");
  EXPECT_EQ(display.timeLeft, "0 min 2 sek");
  // Descriptions and matter reach the display when applied.
  win->YesVoteDescriptionEdit->SetText("Bifall");
  win->MatterEdit->SetText("Budget");
  win->VoteExecuteButtonClick(win->VoteExecuteButton);
  EXPECT_EQ(display.yes, "Bifall");
  EXPECT_EQ(display.matter, "Budget");
  EXPECT_EQ(ConferenceDashForm->MatterEdit->Text(), "Budget");
  // Seats without a seat plan: refused and put back.
  display.modes.clear();
  win->ShowVoteDuringSelectRadioGroup->SetItemIndex(1);
  win->ShowVoteDuringSelectRadioGroup->SetItemIndex(4);
  EXPECT_TRUE(messages.Saw(1911));
  EXPECT_EQ(win->ShowVoteDuringSelectRadioGroup->ItemIndex(), 1);
  EXPECT_EQ(display.modes, (std::vector<int>{1}));
  // The after-vote choice waits for a result.
  win->ShowVoteAfterSelectRadioGroup->SetItemIndex(3);
  EXPECT_EQ(display.modes, (std::vector<int>{1}));
  // Exit during a vote asks, and No keeps it running.
  StartVote();
  win->ExitVoteButtonClick(win->ExitVoteButton);
  EXPECT_TRUE(messages.Saw(197));
  EXPECT_TRUE(win->Visible());
  EXPECT_TRUE(win->CancelVoteButton->Enabled());
  testsupport::SaveGrab(winharness::Grab(win), "vote_window_collecting");
}

TEST_F(VoteDash, TheMainWindowsCommandOpensTheWindow) {
  EXPECT_EQ(OtherWindows().Form(OtherWindow::VoteWindow), win);
  bool opened = false;
  // The window comes modally; it is closed from inside as the operator would.
  QTimer::singleShot(200, [&] {
    opened = win->Visible();
    win->ExitVoteButtonClick(win->ExitVoteButton);
  });
  form->ControlVoteMenuClick(form->ControlVoteMenu);
  EXPECT_TRUE(opened);
  EXPECT_FALSE(form->VoteWindowOpen);
}

}  // namespace
