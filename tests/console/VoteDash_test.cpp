// The vote window on the main window against the simulated central unit:
// whole votes from the opening to the closing, with the bad-readings dialog,
// the stored vote texts, the automatic exports, the faults of the line, and
// the window's settings and display choices.
#include "console/VoteDash.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <deque>
#include <filesystem>
#include <memory>
#include <set>

#include "cameras/camerasetng.h"
#include "console/BadReadings.h"
#include "console/ConferenceDash.h"
#include "console/config.h"
#include "console/ProgressBar.h"
#include "console/display.h"
#include "console/maindisplay.h"
#include "console/mainwindows.h"
#include "controls/ec/ecmeter.h"
#include "controls/sc/ScMenuBtn.h"
#include "controls/ec/ectable.h"
#include "database/DataModule1.h"
#include "database/DataModule2.h"
#include "database/DatabaseSchema.h"
#include "database/GEVrsSeat.h"
#include "database/QRFrame.h"
#include "database/QRVote.h"
#include "engine/commthrd.h"
#include "engine/confcont.h"
#include "engine/vclsynch.h"
#include "platform/visual/printers.h"
#include "sim/viscachain.h"
#include "tests/cameras/camera_fixture.h"
#include "tests/console/main_fixture.h"
#include "tests/platform/report_readers.h"
#include "tests/platform/winharness.h"
#include "tests/support/printanswer.h"
#include "tests/support/windowmanager.h"
#include "tests/console/console_harness.h"
#include "tests/support/framelog.h"
#include "tests/support/grab.h"
#include "tests/support/rawsql.h"
#include "tests/support/testsupport.h"

using namespace mainfixture;
namespace fs = std::filesystem;

namespace {

constexpr DWORD FirstVoteUnit = 0x3001;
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
    unit.AddUnits(Voters, FirstVoteUnit);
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
  static DWORD Unit(int seat) { return FirstVoteUnit + static_cast<DWORD>(seat) - 1; }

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
    const std::vector<DWORD> sent = framelog::Addresses(unit, command);
    return std::set<DWORD>(sent.begin(), sent.end());
  }
  // Opens the window and waits until every present voter's unit is enabled.
  void Open() {
    win->Show();
    ASSERT_TRUE(Wait([] { return ProgressBarForm == nullptr; })) << "enabling";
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
  // The final reading runs; what it cannot read stays listed as a bad
  // reading until accepted in the dialog.
  void EndAfterTheFinalReading() {
    ASSERT_TRUE(Wait([this] {
      vote_tally t;
      ConfController->GetVoteTally(t);
      return Finished() || t.FinalReading;
    }, 30000)) << "vote state " << int(ConfController->GetVoteState()) << ", " << win->VoteInfoEdit->Text();
    Wait([this] { return Finished(); }, 8000);
    if (!Finished()) {
      ASSERT_FALSE(form->BadReadingVoters.empty());
      ASSERT_NE(HandleBadReadingsForm, nullptr);
      messages.answers.push_back(6);
      HandleBadReadingsForm->FinishVoteButtonClick(nullptr);
      ASSERT_TRUE(Wait([this] { return Finished(); }));
    }
  }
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

// Both results printed through the main window's print dialog on a machine
// without a print queue: each ends in a PDF file holding the result.
TEST_F(VoteDash, TheShortAndTheFullResultArePrintedIntoPdfFiles) {
  ReportServices().RunPrintDialog = [this] { return ExecuteReportPrintDialog(*form->PrintDialog); };
  ASSERT_NO_FATAL_FAILURE(VoteWithSilentFifth());
  struct Case {
    bool full;
    const char* file;
    std::vector<const char*> holds;
  };
  for (const Case& c : {Case{false, "short.pdf", {"Voteringsresultat", "Röstat Ja:", "Öberg", "Röstat Nej:", "Alm"}},
                        Case{true, "full.pdf", {"Voteringsresultat", "Plats", "Röstat", "Alm", "Nej", "Öberg", "JA"}}}) {
    SCOPED_TRACE(c.file);
    Printer()->SetFileName("");
    win->ResultPrinted = false;
    messages.texts.clear();
    const String file = exports.str() + "/" + c.file;
    {
      printanswer::PrintIntoPdf operatorAnswers(file);
      if (c.full)
        win->LongVoteResultPopupMenuClick(win->LongVoteResultPopupMenu);
      else
        win->ShortVoteResultPopupMenuClick(win->ShortVoteResultPopupMenu);
      EXPECT_EQ(operatorAnswers.PrintDialogs(), 1);
      ASSERT_FALSE(operatorAnswers.Printers().isEmpty());
      EXPECT_EQ(operatorAnswers.Printers().back().toStdString(), TPrinter::PdfTargetName());
      // The file proposed is the result's own, named by the vote's number.
      ASSERT_EQ(operatorAnswers.Proposed().size(), 1);
      const std::string proposed = operatorAnswers.Proposed()[0].toStdString();
      EXPECT_TRUE(proposed.ends_with((c.full ? " - Full_" : " - Short_") + IntToStr(form->VoteCounter) + ".pdf"))
          << proposed;
    }
    EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();
    messages.texts.clear();
    EXPECT_TRUE(win->ResultPrinted);
    EXPECT_EQ(testsupport::ReadFile(file).rfind("%PDF", 0), 0u);
    bool haveText = false;
    const std::string text = reportreaders::PdfText(file, &haveText);
    EXPECT_TRUE(haveText) << "pdftotext";
    for (const char* want : c.holds) EXPECT_NE(text.find(want), std::string::npos) << want << " in\n" << text;
  }
  Printer()->SetFileName("");
}

// The result exported through the save dialog the operator meets: a name
// typed without an extension takes that of the type chosen in the type list
// (by the keyboard, from the first type), and the file holds that type. The
// list names its types in Swedish.
TEST_F(VoteDash, AnExportedResultIsNamedByTheTypeChosen) {
  ASSERT_NO_FATAL_FAILURE(VoteWithSilentFifth());
  struct Case {
    int downs;
    const char* typed;
    const char* saved;
    const char* starts;
  };
  for (const Case& c : {Case{2, "kort", "kort.XLSX", "PK"}, Case{1, "lista", "lista.CSV", nullptr},
                        Case{0, "text", "text.RTF", "{\\rtf"}}) {
    SCOPED_TRACE(c.saved);
    win->ResultExported = false;
    messages.texts.clear();
    QStringList types;
    bool answered = false;
    QTimer operatorAnswers;
    operatorAnswers.setInterval(10);
    QObject::connect(&operatorAnswers, &QTimer::timeout, [&] {
      auto* fd = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      auto* list = fd ? fd->findChild<QComboBox*>("fileTypeCombo") : nullptr;
      auto* edit = fd ? fd->findChild<QLineEdit*>("fileNameEdit") : nullptr;
      if (answered || !list || !edit || !fd->isVisible()) return;
      answered = true;
      for (int i = 0; i < list->count(); ++i) types << list->itemText(i);
      edit->setText(QString::fromUtf8(c.typed));
      for (int i = 0; i < c.downs; ++i) QTest::keyClick(list, Qt::Key_Down);
      QMetaObject::invokeMethod(fd, "accept", Qt::QueuedConnection);
    });
    operatorAnswers.start();
    win->ExportShortVoteResultPopupMenuClick(win->ExportShortVoteResultPopupMenu);
    operatorAnswers.stop();
    ASSERT_TRUE(answered);
    EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();
    EXPECT_TRUE(win->ResultExported);
    const std::string body = testsupport::ReadFile(exports.str() + "/" + c.saved);
    if (c.starts) {
      EXPECT_EQ(body.rfind(c.starts, 0), 0u);
    } else {  // comma-separated text: neither a workbook nor a document
      EXPECT_FALSE(body.empty());
      EXPECT_NE(body.rfind("PK", 0), 0u);
      EXPECT_NE(body.rfind("{\\rtf", 0), 0u);
    }
    ASSERT_EQ(types.size(), 3);
    for (const QString& t : types)
      for (const char* english : {"Rich Text", "Comma Separated", "Variables"})
        EXPECT_FALSE(t.contains(english)) << t.toStdString();
    std::error_code ec;
    fs::remove(exports.str() + "/" + c.saved, ec);
  }
  EXPECT_FALSE(fs::exists(exports.str() + "/kort.RTF"));
}

// Under a window manager, with the operator's mouse: the window runs
// modally, as the main window opens it, and "Skriv ut > Fullständigt
// resultat..." ends in the printed PDF file.
class VoteDashOnScreen : public VoteDash {};

TEST_F(VoteDashOnScreen, TheFullResultIsPrintedFromTheMenuButtonIntoAPdfFile) {
  if (const std::string why = windowmanager::Missing(); !why.empty()) GTEST_SKIP() << why;
  windowmanager::Scoped wm;
  ASSERT_TRUE(wm.Ok()) << "no window manager on the display";
  ReportServices().RunPrintDialog = [this] { return ExecuteReportPrintDialog(*form->PrintDialog); };
  Printer()->SetFileName("");
  const String file = exports.str() + "/full.pdf";
  printanswer::PrintIntoPdf operatorAnswers(file);
  consoletest::RunModal(win, [&] { return win->ShowModal(); }, [&] {
    ASSERT_TRUE(Wait([] { return ProgressBarForm == nullptr; })) << "enabling";
    StartVote();
    for (int s = 1; s <= Voters; ++s) unit.PressVote(Unit(s), s == 4 ? 1 : 3);
    ASSERT_TRUE(Wait([this] { return Count(win->YesVotesShow) == Voters - 1 && Count(win->NoVotesShow) == 1; }));
    win->VoteDoneButtonClick(win->VoteDoneButton);
    ASSERT_NO_FATAL_FAILURE(EndAfterTheFinalReading());
    ASSERT_TRUE(windowmanager::Framed(WidgetOf(win)));
    windowmanager::ChooseFromMenu choose("Fullständigt resultat...");
    ASSERT_TRUE(windowmanager::ClickAt(consoletest::ScreenMiddle(win->PrintVoteResultButton))) << "xdotool";
    EXPECT_TRUE(Wait([&] { return std::filesystem::exists(file) && win->ResultPrinted; }, 20000))
        << "no PDF written; menu chosen: " << choose.Chosen() << ", print dialogs: " << operatorAnswers.PrintDialogs();
  });
  EXPECT_EQ(operatorAnswers.PrintDialogs(), 1);
  EXPECT_EQ(operatorAnswers.FileDialogs(), 0) << "the file is named in the print dialog";
  ASSERT_FALSE(operatorAnswers.Printers().isEmpty()) << "an empty printer list";
  EXPECT_EQ(operatorAnswers.Printers().back().toStdString(), TPrinter::PdfTargetName());
  EXPECT_TRUE(win->ResultPrinted);
  EXPECT_EQ(testsupport::ReadFile(file).rfind("%PDF", 0), 0u);
  bool haveText = false;
  const std::string text = reportreaders::PdfText(file, &haveText);
  for (const char* want : {"Voteringsresultat", "Röstat", "Alm", "Nej", "Öberg", "Ja"})
    EXPECT_NE(text.find(want), std::string::npos) << want << " in\n" << text;
  Printer()->SetFileName("");
}

TEST_F(VoteDash, ABadReadingReadAgainCountsTheUnitsVote) {
  unit.SetUnitSilent(Unit(2), true);
  ASSERT_NO_FATAL_FAILURE(Open());
  StartVote();
  for (int s = 1; s <= Voters; ++s) unit.PressVote(Unit(s), s == 2 ? 2 : 3);
  win->VoteDoneButtonClick(win->VoteDoneButton);
  ASSERT_TRUE(Wait([] { return HandleBadReadingsForm && HandleBadReadingsForm->TryAgainButton->Enabled(); }));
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

// The program's end takes a question down unanswered (Cancel); in the vote
// window that is never a Ja: the vote runs on, the result stays on view.
TEST_F(VoteDash, AQuestionTakenDownUnansweredIsNoJa) {
  constexpr int Unanswered = 2;  // Cancel
  ASSERT_NO_FATAL_FAILURE(Open());
  StartVote();
  messages.answers.push_back(Unanswered);
  win->ExitVoteButtonClick(win->ExitVoteButton);
  EXPECT_EQ(messages.texts.back(), "Röstning pågår, avsluta ändå?");
  EXPECT_TRUE(win->Visible());
  EXPECT_TRUE(win->CancelVoteButton->Enabled()) << "the vote runs on";
  EXPECT_EQ(ConfController->GetVoteState(), vsCollecting);
  win->CancelVoteButtonClick(win->CancelVoteButton);
  ASSERT_TRUE(Wait([this] { return win->VoteInfoEdit->Text() == "Väntar på start" && ProgressBarForm == nullptr; }));

  ASSERT_NO_FATAL_FAILURE(VoteWithSilentFifth());
  const auto stored = Stored();
  const struct {
    const char* what;
    std::function<void()> ask;
  } cases[] = {
      {"clearing", [this] { win->ClearVoteSystemButtonClick(win->ClearVoteSystemButton); }},
      {"leaving", [this] { win->ExitVoteButtonClick(win->ExitVoteButton); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    messages.answers.push_back(Unanswered);
    c.ask();
    EXPECT_EQ(messages.texts.back(), "Röstresultatet har inte lagrats, nollställ?");
    EXPECT_FALSE(win->ClearAccepted);
    EXPECT_TRUE(win->Visible());
    EXPECT_TRUE(Finished()) << "the result stays on view";
    EXPECT_TRUE(win->ClearVoteSystemButton->Enabled());
    EXPECT_EQ(Stored(), stored);
  }
}

// The engine posts an aborted vote's end after it is idle, so the end may
// come after the operator has started the next vote; it is not that vote's
// end, and the next vote's keys count.
TEST_F(VoteDash, AnAbortedVotesLateEndLeavesTheNextVoteRunning) {
  ASSERT_NO_FATAL_FAILURE(Open());
  StartVote();
  const int aborted = ConfController->VoteRound();
  win->CancelVoteButtonClick(win->CancelVoteButton);
  ASSERT_TRUE(Wait([this] { return win->StartVoteButton->Enabled() && ProgressBarForm == nullptr; }));
  StartVote();
  ASSERT_NE(ConfController->VoteRound(), aborted);
  form->RunEngineCall(EngineCall{EngineCallCode::VoteRoundEnded, aborted, vrAborted, {}});
  EXPECT_EQ(win->VoteInfoEdit->Text(), "Omröstning startad");
  EXPECT_EQ(ConfController->GetVoteState(), vsCollecting);
  for (int s = 1; s <= 4; ++s) unit.PressVote(Unit(s), 3);
  EXPECT_TRUE(Wait([this] { return Count(win->YesVotesShow) == 4; })) << win->YesVotesShow->Text();
}

// The fourth unit's enabling is never acknowledged: the enabling ends there,
// the operator is told how many voters are enabled (the fourth among them: it
// took the command, only its acknowledgement was lost), and "Rösta" starts a
// vote that runs to its stored result with them.
TEST_F(VoteDash, ALostEnablingAcknowledgementLeavesAVoteThatStarts) {
  unit.InjectFault(0x10, sim::Fault::DropReply, 1, 3);
  win->Show();
  ASSERT_TRUE(Wait([] { return ProgressBarForm == nullptr; })) << "the progress window stays";
  const String told = "Röstenheterna kunde inte aktiveras på grund av ett länkfel.\r\n"
                      "4 av 5 röstande är aktiverade; Rösta startar omröstningen med dem.";
  EXPECT_EQ(std::count(messages.texts.begin(), messages.texts.end(), told), 1) << testing::PrintToString(messages.texts);
  EXPECT_EQ(win->VoteInfoEdit->Text(), "Väntar på start");
  EXPECT_FALSE(Addressed(0x10).count(Unit(5))) << "the enabling ended at the lost acknowledgement";

  ASSERT_NO_FATAL_FAILURE(StartVote());
  // Every enabled unit counted in the message votes and is read.
  for (int s = 1; s <= 4; ++s) unit.PressVote(Unit(s), 3);
  unit.PressVote(Unit(5), 1);  // not enabled: the key counts nothing
  ASSERT_NO_FATAL_FAILURE(EndAfterTheFinalReading());
  EXPECT_TRUE(form->BadReadingVoters.empty());
  auto stored = Stored();
  for (int s = 0; s < 4; ++s) EXPECT_EQ(stored[ids[static_cast<std::size_t>(s)]], "Ja") << s;
  EXPECT_EQ(stored[ids[4]], "Har ej röstat");
  EXPECT_EQ(Count(win->YesVotesShow), 4);
  EXPECT_EQ(form->VoteCounter, 1);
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
    ASSERT_NO_FATAL_FAILURE(EndAfterTheFinalReading());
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

// The central unit's line is hung up while a vote runs (collecting the
// keys, or at the end of the vote time): the vote ends at once as failed and
// the window says so, and why, in words that stay until the next start;
// nothing is stored, no unit's read on the dead line is a bad reading, no
// progress window waits for an engine that no longer controls, "Rösta" is
// refused with the reason, and leaving the window waits for nothing.
struct LostLineCase {
  const char* name;
  BYTE command;  // the unit hangs up instead of answering this
  int after;     // answers to it that pass first
};
void PrintTo(const LostLineCase& c, std::ostream* os) { *os << c.name; }
class VoteDashLineLost : public VoteDash, public ::testing::WithParamInterface<LostLineCase> {
protected:
  using Note = TVoteDashForm::LineNoteKind;
  // The lost-line box was told, and the engine stopped on it.
  void WaitForTheLostLine() {
    ASSERT_TRUE(Wait([] { return !ConfController->Running() && CentralUnitPortFailed; })) << "the line is not seen lost";
    EXPECT_EQ(std::count_if(messages.texts.begin(), messages.texts.end(),
                            [this](const String& t) { return t.find(unit.SlavePath()) != String::npos; }),
              1)
        << testing::PrintToString(messages.texts);
  }
  void ExpectStartRefused() {
    messages.texts.clear();
    win->StartVoteButtonClick(win->StartVoteButton);
    EXPECT_EQ(messages.texts, std::vector<String>{LoadStr(1916)});
    EXPECT_EQ(ConfController->GetVoteState(), vsIdle);
    EXPECT_EQ(ProgressBarForm, nullptr);
    EXPECT_TRUE(win->StartVoteButton->Enabled()) << "it says why when pressed";
  }
  // Leaving takes no wait step for the engine.
  void ExpectLeavingWaitsForNothing() {
    int waits = 0;
    ConfController->SetWaitStep([&] { ++waits; });
    win->ExitVoteButtonClick(win->ExitVoteButton);
    EXPECT_FALSE(win->Visible());
    EXPECT_EQ(waits, 0);
    ConfController->SetWaitStep(nullptr);
  }
};

TEST_P(VoteDashLineLost, TheVoteFailsInWordsThatStayAndNothingWaitsOnTheEngine) {
  const LostLineCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Open());
  unit.InjectFault(c.command, sim::Fault::LineDrop, 1, c.after);
  ASSERT_NO_FATAL_FAILURE(StartVote());
  for (int s = 1; s <= 3; ++s) unit.PressVote(Unit(s), 3);
  ASSERT_NO_FATAL_FAILURE(WaitForTheLostLine());
  ASSERT_TRUE(Wait([this] { return win->LineNoteShown() == Note::VoteFailed; }))
      << "vote state " << int(ConfController->GetVoteState()) << ", " << win->VoteInfoEdit->Text();
  EXPECT_EQ(ConfController->GetVoteState(), vsIdle);
  EXPECT_EQ(win->VoteInfoEdit->Text(), "Omröstningen misslyckades");
  EXPECT_EQ(win->LineNote->Caption(), LoadStr(1914));
  EXPECT_TRUE(win->LineNote->Visible());
  testsupport::SaveGrab(winharness::Grab(win), std::string("vote_line_lost_") + c.name);
  EXPECT_EQ(ProgressBarForm, nullptr) << "nothing is enabled on a line that is gone";
  EXPECT_TRUE(form->BadReadingVoters.empty());
  EXPECT_EQ(win->BadVoteReadingsShow->Text(), "");
  for (TControl* off : std::initializer_list<TControl*>{win->VoteDoneButton, win->CancelVoteButton,
                                                        win->HandleBadReadingsButton, win->ClearVoteSystemButton})
    EXPECT_FALSE(off->Enabled()) << off->Name();
  EXPECT_EQ(form->VoteCounter, 0);
  for (const auto& [id, text] : Stored()) EXPECT_EQ(text, "<null>") << id;

  ASSERT_NO_FATAL_FAILURE(ExpectStartRefused());
  EXPECT_EQ(win->VoteInfoEdit->Text(), "Omröstningen misslyckades") << "the words stay";
  EXPECT_EQ(win->LineNoteShown(), Note::VoteFailed);
  ExpectLeavingWaitsForNothing();
}

INSTANTIATE_TEST_SUITE_P(WhileTheVoteRuns, VoteDashLineLost,
                         ::testing::Values(LostLineCase{"CollectingTheKeys", 0x11, 3},
                                           LostLineCase{"AtTheEndOfTheVoteTime", 0x31, 0}),
                         [](const ::testing::TestParamInfo<LostLineCase>& info) { return info.param.name; });

// The line is hung up while the window enables the units: the progress window
// goes, the window says why nothing more is enabled (no word of a link fault
// of the units), "Rösta" is refused with the reason, and once OK in the
// settings has the line back the enabling starts again by itself.
class VoteDashEnablingLineLost : public VoteDashLineLost {};

TEST_P(VoteDashEnablingLineLost, NothingWaitsAndTheLineBackEnablesAgain) {
  const LostLineCase& c = GetParam();
  unit.InjectFault(c.command, sim::Fault::LineDrop, 1, c.after);
  win->Show();
  ASSERT_NO_FATAL_FAILURE(WaitForTheLostLine());
  ASSERT_TRUE(Wait([] { return ProgressBarForm == nullptr; })) << "the progress window stays";
  EXPECT_EQ(ConfController->GetVoteState(), vsIdle);
  EXPECT_EQ(win->LineNoteShown(), Note::NoLine);
  EXPECT_EQ(win->LineNote->Caption(), LoadStr(1915));
  EXPECT_EQ(messages.texts.size(), 1u) << "only the lost line is told: " << testing::PrintToString(messages.texts);
  ASSERT_NO_FATAL_FAILURE(ExpectStartRefused());

  // The cable is back (a new device for the port) and the operator runs the
  // settings and presses OK.
  messages.answers.push_back(6);  // settings during a meeting: Ja
  ASSERT_NO_FATAL_FAILURE(BringTheLineBackThroughTheSettings());
  ASSERT_TRUE(ConfController->LineUp());
  EXPECT_EQ(win->LineNoteShown(), Note::None);
  ASSERT_TRUE(Wait([] { return ProgressBarForm == nullptr; })) << "the enabling does not end";
  for (int s = 1; s <= Voters; ++s) EXPECT_TRUE(Addressed(0x10).count(Unit(s))) << s;
  ASSERT_NO_FATAL_FAILURE(StartVote());
  for (int s = 1; s <= Voters; ++s) unit.PressVote(Unit(s), 3);
  ASSERT_NO_FATAL_FAILURE(EndAfterTheFinalReading());
  EXPECT_EQ(Count(win->YesVotesShow), Voters);
}

INSTANTIATE_TEST_SUITE_P(WhileTheUnitsAreEnabled, VoteDashEnablingLineLost,
                         ::testing::Values(LostLineCase{"TheBufferRead", 0x2A, 1},
                                           LostLineCase{"AUnitsEnabling", 0x10, 1}),
                         [](const ::testing::TestParamInfo<LostLineCase>& info) { return info.param.name; });

// The engine's vote side, held at the tally's mark of a collecting pass: the
// engine stands still there, after its reads, until let go.
class HeldVoteSide : public VoteWindow {
public:
  explicit HeldVoteSide(TMainForm& form) : inner_(form) {}
  bool EmphasizeManualVoteResult() const override { return inner_.EmphasizeManualVoteResult(); }
  bool TakeTallyRefreshDue() override {
    if (hold.load()) {
      held = true;
      while (hold.load()) Sleep(1);
    }
    return inner_.TakeTallyRefreshDue();
  }
  void SetVoteRowText(int row, const String& text) override { inner_.SetVoteRowText(row, text); }
  VoterRollPtr PinVoters() override { return inner_.PinVoters(); }
  void SetWholeVoteWeights(bool whole) override { inner_.SetWholeVoteWeights(whole); }
  std::atomic<bool> hold{false}, held{false};

private:
  MainWindowVoteSide inner_;
};

// The line goes while the keys are collected, and the operator presses
// "Avbryt" just then. Whether the engine sees the line go first (the vote's
// end is queued when the click runs) or the main thread does (the engine
// stands still in its pass), the window ends in the same words: the vote
// failed on the lost line, nothing stored, "Rösta" refused with the reason.
class VoteDashLineLostOrder : public VoteDashLineLost {
protected:
  void TearDown() override {
    if (side) side->hold = false;
    VoteDashLineLost::TearDown();
  }
  // Outlives the engine, which the fixture's end frees.
  std::unique_ptr<HeldVoteSide> side;
};

TEST_P(VoteDashLineLostOrder, TheWindowsWordsDoNotDependOnWhichSideSawTheLineGoFirst) {
  const bool engineFirst = std::string(GetParam().name) == "TheEngineFirst";
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(StartVote());
  for (int s = 1; s <= 3; ++s) unit.PressVote(Unit(s), 3);
  ASSERT_TRUE(Wait([this] { return Count(win->YesVotesShow) == 3; }));
  side = std::make_unique<HeldVoteSide>(*form);
  if (engineFirst) {
    unit.DropLine();
    // No event runs meanwhile: the end the engine posts waits in the queue.
    const DWORD until = GetTickCount() + 15000;
    vote_tally t;
    do {
      Sleep(2);
      ConfController->GetVoteTally(t);
    } while (!(ConfController->GetVoteState() == vsIdle && t.EndedByLostLine) &&
             static_cast<int>(until - GetTickCount()) > 0);
    ASSERT_EQ(ConfController->GetVoteState(), vsIdle) << "the engine did not end the vote";
    EXPECT_TRUE(win->CancelVoteButton->Enabled()) << "the end is not yet taken";
  } else {
    side->hold = true;
    ConfController->SetVoteWindow(side.get());
    ASSERT_TRUE(Wait([&] { return side->held.load(); })) << "the engine is not held";
    unit.DropLine();
    ASSERT_TRUE(Wait([] { return SerialLinkThread->LineDropped(); })) << "the link does not see the line go";
    EXPECT_EQ(ConfController->GetVoteState(), vsCollecting);
  }
  win->CancelVoteButtonClick(win->CancelVoteButton);
  side->hold = false;
  ASSERT_NO_FATAL_FAILURE(WaitForTheLostLine());
  ASSERT_TRUE(Wait([] { return ConfController->GetVoteState() == vsIdle; }));
  // Whatever the engine posted is taken.
  Pump(50);
  CallQueueThread->RunQueued();
  EXPECT_EQ(win->VoteInfoEdit->Text(), "Omröstningen misslyckades");
  EXPECT_EQ(win->LineNoteShown(), Note::VoteFailed);
  EXPECT_EQ(win->LineNote->Caption(), LoadStr(1914));
  EXPECT_EQ(ProgressBarForm, nullptr);
  EXPECT_FALSE(win->CancelVoteButton->Enabled());
  EXPECT_EQ(form->VoteCounter, 0);
  for (const auto& [id, text] : Stored()) EXPECT_EQ(text, "<null>") << id;
  ASSERT_NO_FATAL_FAILURE(ExpectStartRefused());
  EXPECT_EQ(win->VoteInfoEdit->Text(), "Omröstningen misslyckades") << "the words stay";
  ExpectLeavingWaitsForNothing();
}

INSTANTIATE_TEST_SUITE_P(BothOrders, VoteDashLineLostOrder,
                         ::testing::Values(LostLineCase{"TheEngineFirst", 0, 0},
                                           LostLineCase{"TheMainThreadFirst", 0, 0}),
                         [](const ::testing::TestParamInfo<LostLineCase>& info) { return info.param.name; });

// The line goes just after the last key is read, while the hall display
// waits to turn to the result: the lost-line box comes up within that wait,
// and the vote, every key of it read, is stored already when it does; the
// window ends finished with the result on view.
TEST_F(VoteDash, AVoteWithEveryKeyReadIsStoredBeforeTheLostLineIsTold) {
  struct Seen {
    bool dropped = false, told = false;
    std::map<std::int32_t, String> storedAtTheBox;
    int counterAtTheBox = -1;
  };
  auto seen = std::make_shared<Seen>();
  MainMessageBox = [this, seen](const String& t, int i, int b, int def) {
    if (!seen->told && t.find(unit.SlavePath()) != String::npos) {
      seen->told = true;
      seen->storedAtTheBox = Stored();
      seen->counterAtTheBox = form->VoteCounter;
    }
    return messages.Show(t, i, b, def);
  };
  form->VoteResultDisplayDelayTime = 1;
  win->Pause = [this, seen](DWORD ms) {
    // The display's delay: the line goes, and its box comes up, within it.
    if (!seen->dropped) {
      seen->dropped = true;
      unit.DropLine();
      Wait([seen] { return seen->told; });
    }
    Pump(ms);
  };
  ASSERT_NO_FATAL_FAILURE(Open());
  StartVote();
  for (int s = 1; s <= Voters; ++s) unit.PressVote(Unit(s), s == 4 ? 1 : 3);
  ASSERT_TRUE(Wait([this] { return Count(win->YesVotesShow) == Voters - 1 && Count(win->NoVotesShow) == 1; }));
  win->VoteDoneButtonClick(win->VoteDoneButton);
  ASSERT_TRUE(Wait([this] { return Finished(); }, 30000)) << win->VoteInfoEdit->Text();
  ASSERT_TRUE(seen->told) << "the lost line was not told while the display waited";
  EXPECT_EQ(seen->counterAtTheBox, 1);
  for (int s = 0; s < Voters; ++s)
    EXPECT_EQ(seen->storedAtTheBox[ids[static_cast<std::size_t>(s)]], s == 3 ? "Nej" : "Ja") << s;
  EXPECT_EQ(Stored(), seen->storedAtTheBox) << "stored once";
  EXPECT_EQ(form->VoteCounter, 1);
  EXPECT_TRUE(win->ClearVoteSystemButton->Enabled());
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

// Ctrl+A in the time field selects the old time, so a new one typed
// replaces it instead of running on after it.
TEST_F(VoteDash, CtrlAInTheTimeFieldLetsANewTimeBeTypedOverTheOld) {
  ASSERT_NO_FATAL_FAILURE(Open());
  TEdit* time = win->VoteTimeEdit;
  time->SetText("00:01:00");
  time->SetFocus();
  winharness::Pump();
  time->SetSelStart(8);  // the caret after the text, as a click there leaves it
  QTest::keyClick(WidgetOf(time), Qt::Key_A, Qt::ControlModifier);
  winharness::TypeInto(time, "00:00:40");
  EXPECT_EQ(time->Text(), "00:00:40");
  messages.texts.clear();
  win->VoteTimeEditExit(time);
  EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();
  EXPECT_EQ(time->Text(), "00:00:40");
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

// ---- The vote on the real primary display, its seat plan loaded from a
// stored seat view of the five voters' seats.

namespace {

constexpr TColor SeatOff = 0xC0C0C0, SeatPresent = 0xFFFFFF, SeatYes = 0x00C000, SeatNo = 0x0000E0,
                 SeatAbstain = 0x00E0E0;

class VoteOnDisplay : public VoteDash {
protected:
  void SetUp() override {
    VoteDash::SetUp();
    if (HasFatalFailure()) return;
    WriteTemplateFolder(app.str() + "/DBTemplates2", SharedTables());
    DM2 = new TDM2(nullptr);
    DM2->AppDir = app.str();
    DM2->DatabaseRoot = root.str();
    DM2->ViewList = &form->ViewList;
    DM2->SelectedViewID = &form->SelectedViewID;
    DM2->DefaultViewName = "Standard";
    DM2->DataModuleCreate();
    ASSERT_TRUE(DM2->VRSViewTable->Active());
    // The voters' seats 1-5 in a row: a round presence mark over three
    // vote squares (Yes, No, Abstain side by side).
    TSeatMap seats;
    for (std::uint32_t n = 1; n <= Voters; ++n) {
      auto* s = new GEVrsSeat(nullptr, true);
      const std::int32_t x = static_cast<std::int32_t>(n) * 60;
      for (int i = 0; i < 4; ++i) {
        s->SetShape(i, static_cast<std::int8_t>(i == 0 ? 3 : 2));
        s->SetXSize(i, i == 0 ? 30u : 14u);
        s->SetYSize(i, 14u);
        s->SetXPos(i, i == 0 ? x + 4 : x + (i - 1) * 14);
        s->SetYPos(i, i == 0 ? 20 : 40);
        s->Objects[i].OffColor = SeatOff;
        s->Objects[i].OffOutlineColor = 0x404040;
        s->SetOffOutlineWidth(i, 1);
        s->Objects[i].OnOutlineColor = 0x000000;
        s->SetOnOutlineWidth(i, 1);
      }
      s->Objects[0].OnColor = SeatPresent;
      s->Objects[1].OnColor = SeatYes;
      s->Objects[2].OnColor = SeatNo;
      s->Objects[3].OnColor = SeatAbstain;
      s->Drawable = 1;
      seats[n] = s;
    }
    DM2->SaveSeatView(seats);
    for (auto& [n, s] : seats) delete s;
    form->SelectedViewID = DM2->CurrentViewID;
    ASSERT_NE(form->SelectedViewID, 0);

    PlugPrimaryDisplay();
    CreatePrimaryDisplay();
    ASSERT_NE(DisplayForm, nullptr);
    PlugPrimaryVoteDisplay();
    d = DisplayForm;
    d->Show();
    d->SetBounds(d->Left(), d->Top(), 800, 560);
    winharness::Pump();
  }
  void TearDown() override {
    if (win && win->Visible()) win->Hide();
    if (DisplayForm) DisplayForm->ClearSeatPlan();
    FreePrimaryDisplay();
    delete DM2;
    DM2 = nullptr;
    VoteDash::TearDown();
  }
  // A vote's own pixel of the seat's object on the display (its middle).
  TColor SeatPixel(const QImage& img, std::uint32_t seat, int object) {
    const TPoint box = d->VoteResultSeatingPaintBox->ClientToScreen(TPoint{0, 0});
    const TPoint origin = d->ClientToScreen(TPoint{0, 0});
    const vrsobject& o = d->SeatMap.at(seat)->Objects[object];
    return winharness::PixelAt(img, box.X - origin.X + o.XPos + static_cast<int>(o.XSize) / 2,
                               box.Y - origin.Y + o.YPos + static_cast<int>(o.YSize) / 2);
  }
  String VoteCell(int row, int col) {
    void* data = nullptr;
    d->VoteListTable->OnGetCellData(d->VoteListTable, row, col, data, TEcCellDataPurpose{});
    return data ? String(static_cast<const char*>(data)) : String();
  }
  // Every display mode chosen from the window, its page checked and grabbed.
  void EveryMode(TRadioGroup* choice, const std::string& when) {
    const struct {
      const char* name;
      int page, votePage;
    } modes[] = {{"table", TDisplayForm::VoteResultPage, TDisplayForm::VoteResultTablePage},
                 {"bars", TDisplayForm::VoteResultPage, TDisplayForm::VoteResultBarGraphPage},
                 {"time", TDisplayForm::VoteResultTimePage, -1},
                 {"summary", TDisplayForm::VoteResultSummaryPage, -1},
                 {"seats", TDisplayForm::VoteResultPage, TDisplayForm::VoteResultGraphicPage}};
    for (int m = 0; m < 5; ++m) {
      SCOPED_TRACE(modes[m].name);
      choice->SetItemIndex(m);
      winharness::Pump();
      EXPECT_EQ(d->DisplayNotebook->PageIndex(), modes[m].page);
      if (modes[m].votePage >= 0) {
        EXPECT_EQ(d->VoteNotebook->PageIndex(), modes[m].votePage);
      }
      testsupport::SaveGrab(winharness::Grab(d), "display-" + when + "-" + modes[m].name);
    }
  }

  testsupport::TempDir app, root;
  TDisplayForm* d = nullptr;
};

TEST_F(VoteOnDisplay, EveryModeDuringAndAfterAVoteWithTheSeatPlanLitByTheVotes) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_TRUE(win->SeatViewLoaded);
  ASSERT_EQ(d->SeatMap.size(), static_cast<std::size_t>(Voters));
  ASSERT_EQ(d->VoterSeats.size(), static_cast<std::size_t>(Voters));
  EXPECT_TRUE(d->Visible());
  win->MatterEdit->SetText("Budget för år 2027");
  win->YesVoteDescriptionEdit->SetText("Bifall");
  win->NoVoteDescriptionEdit->SetText("Avslag");
  win->VoteExecuteButtonClick(win->VoteExecuteButton);
  EXPECT_EQ(d->VoteHeaderVoteMatterLabel->Caption(), "Budget för år 2027");

  StartVote();
  unit.SetUnitSilent(Unit(5), true);
  for (int s = 1; s <= 2; ++s) unit.PressVote(Unit(s), 3);
  unit.PressVote(Unit(3), 2);
  unit.PressVote(Unit(4), 1);
  ASSERT_TRUE(Wait([this] { return Count(win->YesVotesShow) == 2 && Count(win->NoVotesShow) == 1 &&
                                   Count(win->AbstainVotesShow) == 1; }));
  winharness::Pump();
  // The display's tally, table rows and seat plan follow the votes.
  EXPECT_EQ(d->VoteHeaderYesVoteWeightLabel->Caption(), "2");
  EXPECT_EQ(d->SummaryNoVoteResult->Caption(), "1");
  EXPECT_EQ(d->YesVoteEcMeter->Percent(), 40);
  EXPECT_FALSE(d->VoteShowTimeTimeLabel->Caption().empty());
  ASSERT_NO_FATAL_FAILURE(EveryMode(win->ShowVoteDuringSelectRadioGroup, "during"));
  std::map<String, String> texts;
  for (int r = 1; r <= Voters; ++r) texts[VoteCell(r, 2)] = VoteCell(r, 1);
  EXPECT_EQ(texts["Anna Ek"], "Ja");
  EXPECT_EQ(texts["Cia Lind"], "Avstår");
  EXPECT_EQ(texts["Dan Alm"], "Nej");
  // On the seats page: each voter's own symbol lit in its colour.
  d->VoteResultSeatingPaintBox->Invalidate();
  winharness::Pump();
  QImage img = winharness::Grab(d);
  EXPECT_EQ(SeatPixel(img, 1, 1), SeatYes);
  EXPECT_EQ(SeatPixel(img, 2, 1), SeatYes);
  EXPECT_EQ(SeatPixel(img, 3, 3), SeatAbstain);
  EXPECT_EQ(SeatPixel(img, 3, 1), SeatOff);
  EXPECT_EQ(SeatPixel(img, 4, 2), SeatNo);
  EXPECT_EQ(SeatPixel(img, 5, 1), SeatOff) << "not voted yet";

  // Done: the silent voter is set to Yes by hand; the after-vote choices.
  win->VoteDoneButtonClick(win->VoteDoneButton);
  ASSERT_TRUE(Wait([] { return HandleBadReadingsForm && HandleBadReadingsForm->YesButton->Enabled(); }));
  HandleBadReadingsForm->YesButtonClick(HandleBadReadingsForm->YesButton);
  ASSERT_TRUE(Wait([] { return HandleBadReadingsForm->YesButton->Enabled(); }));
  messages.answers.push_back(6);
  HandleBadReadingsForm->FinishVoteButtonClick(HandleBadReadingsForm->FinishVoteButton);
  ASSERT_TRUE(Wait([this] { return Finished(); }));
  winharness::Pump();
  EXPECT_EQ(d->SummaryYesVoteResult->Caption(), "3");
  EXPECT_EQ(d->YesVoteEcMeter->Percent(), 60);
  ASSERT_NO_FATAL_FAILURE(EveryMode(win->ShowVoteAfterSelectRadioGroup, "after"));
  d->VoteResultSeatingPaintBox->Invalidate();
  winharness::Pump();
  img = winharness::Grab(d);
  EXPECT_EQ(SeatPixel(img, 5, 1), SeatYes) << "the manual Yes";
  EXPECT_EQ(SeatPixel(img, 4, 2), SeatNo);

  // Closing frees the plan and turns the display back to the speakers.
  win->Hide();
  EXPECT_TRUE(d->SeatMap.empty());
  EXPECT_TRUE(d->VoterSeats.empty());
  EXPECT_EQ(d->DisplayNotebook->PageIndex(), TDisplayForm::SpeakerQueuePage);
}

// A clear, the operator's "Nollställ" after a finished vote or the window's
// own after a vote failed on a lost line: the hall's table shows every
// present voter unvoted at once, as drawn afresh from its rows, not the
// keys of the vote cleared, under the cleared totals.
TEST_F(VoteOnDisplay, AClearShowsEveryVoterUnvotedOnTheHallsTableAtOnce) {
  const auto expectUnvoted = [this](const char* when) {
    SCOPED_TRACE(when);
    winharness::Pump();
    EXPECT_EQ(d->DisplayNotebook->PageIndex(), TDisplayForm::VoteResultPage);
    EXPECT_EQ(d->VoteNotebook->PageIndex(), TDisplayForm::VoteResultTablePage);
    for (int r = 1; r <= Voters; ++r) EXPECT_EQ(VoteCell(r, 1), "- - -") << r;
    EXPECT_EQ(d->VoteHeaderYesVoteWeightLabel->Caption(), "0");
    EXPECT_EQ(d->VoteHeaderVoteMatterLabel->Caption(), "");
    const QImage shown = winharness::Grab(d->VoteListTable);
    testsupport::SaveGrab(winharness::Grab(d), std::string("display-cleared-") + when);
    d->VoteListTable->Invalidate();
    winharness::Pump();
    EXPECT_TRUE(shown == winharness::Grab(d->VoteListTable)) << "the table still shows the keys of the vote cleared";
  };
  const auto keysShown = [this] {
    std::set<String> texts;
    for (int r = 1; r <= Voters; ++r) texts.insert(VoteCell(r, 1));
    return texts;
  };
  ASSERT_NO_FATAL_FAILURE(Open());
  StartVote();
  for (int s = 1; s <= Voters; ++s) unit.PressVote(Unit(s), s == 3 ? 2 : s == 4 ? 1 : 3);
  ASSERT_TRUE(Wait([this] { return Count(win->YesVotesShow) == 3 && Count(win->NoVotesShow) == 1 &&
                                   Count(win->AbstainVotesShow) == 1; }));
  win->VoteDoneButtonClick(win->VoteDoneButton);
  ASSERT_NO_FATAL_FAILURE(EndAfterTheFinalReading());
  winharness::Pump();
  EXPECT_EQ(keysShown(), (std::set<String>{"Ja", "Nej", "Avstår"}));
  messages.answers.push_back(6);  // "Röstresultatet har inte lagrats, nollställ?" Ja
  win->ClearVoteSystemButtonClick(win->ClearVoteSystemButton);
  ASSERT_TRUE(Wait([] { return ProgressBarForm == nullptr; })) << "enabling";
  expectUnvoted("by-the-operator");

  // The next vote: its keys are read and shown, then the line goes while the
  // vote time runs.
  ASSERT_TRUE(ConfController->SetVoteTime(600));
  StartVote();
  for (int s = 1; s <= Voters; ++s) unit.PressVote(Unit(s), s == 3 ? 2 : s == 4 ? 1 : 3);
  ASSERT_TRUE(Wait([this] { return Count(win->YesVotesShow) == 3 && Count(win->NoVotesShow) == 1 &&
                                   Count(win->AbstainVotesShow) == 1; }));
  winharness::Pump();
  EXPECT_EQ(keysShown(), (std::set<String>{"Ja", "Nej", "Avstår"}));
  unit.DropLine();
  ASSERT_TRUE(Wait([this] { return win->LineNoteShown() == TVoteDashForm::LineNoteKind::VoteFailed; }));
  expectUnvoted("after-the-lost-line");
}

TEST_F(VoteOnDisplay, ADamagedSeatViewLeavesTheWindowWholeAndTheVoteRunsToItsResult) {
  DM2->ShowMessageBox = [this](const String& t, int i, int b, int def) { return messages.Show(t, i, b, def); };
  // A word for a seat's place, then a word for the view's colour: both read
  // as empty (the colour as white), the plan is shown and the damage told.
  const struct {
    const char* file;
    const char* sql;
    bool planShown;
  } damages[] = {{"VRSObjects.DB", "UPDATE VRSObjects SET XPos = 'abc' WHERE Seat = 2 AND Object = 1", true},
                 {"VRSViews.DB", "UPDATE VRSViews SET BackgroundColor = 'röd'", true}};
  for (const auto& damage : damages) {
    SCOPED_TRACE(damage.sql);
    DM2->CloseTables();
    ASSERT_EQ(rawsql::Exec(root.path() / damage.file, damage.sql), "");
    ASSERT_TRUE(DM2->OpenTables());
    messages.texts.clear();
    unit.ClearLog();
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(win->SeatViewLoaded, damage.planShown);
    ASSERT_EQ(messages.texts.size(), 1u) << "the damage is told once";
    EXPECT_NE(messages.texts[0].find("skadad"), String::npos) << messages.texts[0];
    // The whole window: time, type, voters, and the voters' seats written.
    EXPECT_FALSE(win->VoteTimeEdit->Text().empty());
    EXPECT_EQ(win->VoteType->ItemIndex(), ConfController->GetVoteType());
    EXPECT_EQ(Count(win->NumberOfVotersShow), Voters);
    int seated = 0;
    for (DM1->DelegateTable->First(); !DM1->DelegateTable->Eof(); DM1->DelegateTable->Next())
      seated += DM1->DelegateTable->FieldByName("VoteResultSeatNumber")->IsNull() ? 0 : 1;
    EXPECT_EQ(seated, Voters);
    StartVote();
    for (int s = 1; s <= Voters; ++s) unit.PressVote(Unit(s), s == 2 ? 1 : 3);
    ASSERT_TRUE(Wait([this] { return Count(win->YesVotesShow) == Voters - 1 && Count(win->NoVotesShow) == 1; }));
    win->VoteDoneButtonClick(win->VoteDoneButton);
    ASSERT_NO_FATAL_FAILURE(EndAfterTheFinalReading());
    auto stored = Stored();
    for (int v = 0; v < Voters; ++v) EXPECT_EQ(stored[ids[static_cast<std::size_t>(v)]], v == 1 ? "Nej" : "Ja") << v;
    win->Hide();
  }
}

}  // namespace

// ---- The cameras during a vote: VISCA cameras on the simulated chain
// over a pseudo-terminal.

namespace {

constexpr int CameraPort = 2, Cameras = 2;

// Neutral pan is 1000 + camera, the vote position 2000 + camera.
sim::CameraPosition CameraAt(int pan, int camera) { return {std::int16_t(pan + camera), std::int16_t(-camera), 0}; }

class VoteWithCameras : public VoteDash {
protected:
  void SetUp() override {
    VoteDash::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(chain.Start()) << chain.Error();
    SettingsRegistry->WriteString(regstri::ComPortDevicePrefix + std::to_string(CameraPort) + "Device",
                                  chain.SlavePath());
    tables.AddVISCA(0, {1, 2}, 1000);
    tables.AddVISCA(-1, {1, 2}, 2000);
    cameras.DataModule = &tables.dm;
    cameras.UseFollowTimer = false;
    cameras.Pause = nullptr;
    cameras.ShowFailure = [](const String& text) { ADD_FAILURE() << text; };
    TCameraSettingForm::Settings s;
    s.Brand = "VISCA";
    s.Type = GenericVISCATypeName;
    s.ComPort = CameraPort;
    cameras.SetSettings(s);
    CameraSettingForm = &cameras;
    cameras.StartCameraSystem();
    ASSERT_TRUE(cameras.SystemRunning());
    for (int k = 1; k <= Cameras; ++k) ASSERT_TRUE(Reaches(k, CameraAt(1000, k))) << k;
    ASSERT_FALSE(cameras.FollowSuspended());
  }
  void TearDown() override {
    if (win && win->Visible()) win->Hide();
    cameras.StopCameraSystem();
    CameraSettingForm = nullptr;
    VoteDash::TearDown();
  }
  bool Reaches(int camera, sim::CameraPosition p) {
    return testsupport::PumpUntil([&] { return chain.Position(camera) == p; });
  }

  sim::SimulatedVISCAChain chain{Cameras};
  cameratest::PresetTables tables;
  TCameraSettingForm cameras;
};

TEST_F(VoteWithCameras, TheCamerasTakeTheVotePositionAndGoToNeutralAndFollowAgainAfter) {
  bool atVote[Cameras + 1] = {}, suspended = false, engineFollowing = true;
  QTimer::singleShot(200, [&] {
    for (int k = 1; k <= Cameras; ++k) atVote[k] = Reaches(k, CameraAt(2000, k));
    suspended = cameras.FollowSuspended();
    engineFollowing = ConfController->CameraFollowing;
    win->ExitVoteButtonClick(win->ExitVoteButton);
  });
  form->ControlVoteMenuClick(form->ControlVoteMenu);
  for (int k = 1; k <= Cameras; ++k) EXPECT_TRUE(atVote[k]) << "vote position, camera " << k;
  EXPECT_TRUE(suspended);
  EXPECT_FALSE(engineFollowing);
  // Closed: every camera to neutral, the speakers followed again.
  for (int k = 1; k <= Cameras; ++k) EXPECT_TRUE(Reaches(k, CameraAt(1000, k))) << "neutral, camera " << k;
  EXPECT_FALSE(cameras.FollowSuspended());
  EXPECT_TRUE(ConfController->CameraFollowing);
}

}  // namespace

namespace {

// The demo hall votes by itself: its units press their keys once enabled and
// now and then a reading fails once; the vote ends with every voter's vote
// read and stored, or listed as a bad reading and accepted.
TEST_F(VoteDash, TheDemoHallVotesByItself) {
  using namespace std::chrono_literals;
  unit.SetDemoPace({20ms, 0, 5000ms, 5000ms});
  unit.SetDemo(true, 3);
  ASSERT_NO_FATAL_FAILURE(Open());
  StartVote();
  ASSERT_NO_FATAL_FAILURE(EndAfterTheFinalReading());
  unit.SetDemo(false);
  const std::vector<DWORD> bad = form->BadReadingVoters;
  auto stored = Stored();
  int votes = 0;
  for (int s = 0; s < Voters; ++s) {
    const String& text = stored[ids[static_cast<std::size_t>(s)]];
    const bool listed = std::find(bad.begin(), bad.end(), static_cast<DWORD>(s)) != bad.end();
    const bool voted = text == "Ja" || text == "Nej" || text == "Avstår";
    EXPECT_TRUE(voted || (listed && text == "Har ej röstat")) << s << ": " << text;
    votes += voted;
  }
  // A unit the machine's load kept from its key, or whose reads failed to
  // the end, is a bad reading accepted as not voted.
  EXPECT_GE(votes, 1) << "the hall pressed its keys";
  EXPECT_EQ(Count(win->YesVotesShow) + Count(win->NoVotesShow) + Count(win->AbstainVotesShow), votes);
}


// Every unit of the demo hall answers: while the operator waits, the enabling
// rounds enable the units again and again and their keys are pressed again,
// and still no read is lost; the vote ends by itself after its time.
TEST_F(VoteDash, ADemoVoteWhereEveryUnitAnswersEndsByItself) {
  using namespace std::chrono_literals;
  sim::DemoPace pace{20ms, 0, 5000ms, 5000ms};
  pace.badReadingPercent = 0;
  unit.SetDemoPace(pace);
  unit.SetDemo(true, 5);
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_TRUE(unit.WaitForCommand(0x10, 4 * Voters, 10s)) << "rounds while the hall waits";
  StartVote();
  ASSERT_TRUE(Wait([this] { return Finished(); }, 20000)) << win->VoteInfoEdit->Text();
  unit.SetDemo(false);
  EXPECT_TRUE(form->BadReadingVoters.empty());
  auto stored = Stored();
  for (int s = 0; s < Voters; ++s) {
    const String& text = stored[ids[static_cast<std::size_t>(s)]];
    EXPECT_TRUE(text == "Ja" || text == "Nej" || text == "Avstår") << s << ": " << text;
  }
}

}  // namespace
