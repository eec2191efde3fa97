// The conference window on the main window against the simulated central
// unit: a whole meeting from the start to the closing of the stopped
// conference, with its attendance log, the attendees' filter and the two
// reports; the time arithmetic; and the failures that must not stop it.
#include "console/ConferenceDash.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <cmath>
#include <deque>
#include <functional>
#include <filesystem>
#include <stdexcept>
#include <tuple>

#include "console/DialogPromptTime.h"
#include "console/OurMessageBox.h"
#include "controls/ec/ecdata.h"
#include "controls/ec/ectmedit.h"
#include "controls/sc/ScMenuBtn.h"
#include "database/DataModule1.h"
#include "database/QRAttending.h"
#include "database/QRFrame.h"
#include "engine/regstri.h"
#include "platform/visual/printers.h"
#include "platform/runtime/system.h"
#include "tests/console/console_harness.h"
#include "tests/console/main_fixture.h"
#include "tests/platform/report_readers.h"
#include "tests/platform/winharness.h"
#include "tests/support/printanswer.h"
#include "tests/support/windowmanager.h"
#include "tests/console/console_harness.h"
#include "tests/support/framelog.h"
#include "tests/support/grab.h"
#include "tests/support/testsupport.h"
#include "tests/support/windowmanager.h"

using namespace mainfixture;

namespace {

// A TDateTime here counts days, so the clock time becomes a fraction of one: At(23, 50) is 1430
// minutes of 1440, about 0.993. The parts are summed without a range check.
TDateTime At(int h, int m, int s = 0, int ms = 0) { return (h * 3600.0 + m * 60.0 + s + ms / 1000.0) / 86400.0; }

// The seats get consecutive unit addresses from here, so seat 3 sits at 0x1003. SetUp gives the
// simulated central unit four such units, one for each seat.
constexpr DWORD FirstUnit = 0x1001;

using LogRow = std::tuple<std::int32_t, int, std::string, std::string>;

// The operator's answer to one time prompt.
struct PromptAnswer {
  // True closes the prompt with OK, false with Cancel.
  bool ok = true;
  // False leaves the prompt on the current time, and `time` is then ignored. The window takes the
  // time from its Clock instead.
  bool ownTime = true;
  TDateTime time = 0;
};

// Holds a main window, a data module and a conference window, with the global hooks between them
// replaced by recorders and queues. A test queues the operator's answers first, then calls the
// click handlers directly and reads what was recorded.
class ConferenceWindow : public MainWindow {
protected:
  // The order matters. The units exist before the main window is created, the data module borrows
  // that window's folders, and the peers are replaced before the conference window is built,
  // because building it already loads the welcome picture.
  void SetUp() override {
    MainWindow::SetUp();
    unit.AddUnits(4, FirstUnit);
    Create();
    ASSERT_EQ(form->CentralUnitStatus, 0);

    DM1 = new TDM1(nullptr);
    DM1->Folders = &form->Folders();
    DM1->ShowError = [this](const String& t) { messages.texts.push_back(t); };
    DM1->ShowMessageBox = [this](const String& t, int i, int b, int d) { return messages.Show(t, i, b, d); };
    // Looks up the main window at each call, so a state query made while there is none answers 0,
    // the idle state.
    DM1->ConferenceState = [] { return MainForm ? static_cast<int>(MainForm->ConferenceState.load()) : 0; };
    DM1->DataModuleCreate();
    ASSERT_TRUE(DM1->DelegateTable->Active());

    // The report hooks are global and are about to receive lambdas that capture this fixture.
    // TearDown puts the saved copies back so that none of them outlives it.
    savedServices = ReportServices();
    savedSource = AttendanceReportSource();
    ReportServices().ShowError = [this](const String& t) { reportErrors.push_back(t); };
    ReportServices().Wait = [](DWORD) {};
    ReportServices().ReportHeader = [] { return String(); };
    ReportServices().RunPrintDialog = [] { return true; };
    // An empty queue plays the operator cancelling the save dialog. Otherwise the oldest queued
    // file name is used up, one per dialog. The title is recorded in both cases.
    ReportServices().RunSaveDialog = [this](TSaveDialog& d) {
      saveTitles.push_back(d.Title);
      if (saveFiles.empty()) return false;
      d.FileName = saveFiles.front();
      saveFiles.pop_front();
      return true;
    };
    // The export folder is kept in the fixture, where a test can read what the last export stored.
    ReportServices().ReadExportDir = [this] { return exportDir; };
    ReportServices().WriteExportDir = [this](const String& f) { exportDir = f; };

    // The amount carries four decimals, so 600000 stands for 60,00. At that rate the fee in kronor
    // equals the minutes attended, which makes the expected report figures easy to read.
    const std::int32_t hourly = AddFeeType("Timtaxa", "Timme", 600000);  // 60,00 an hour
    ek = AddDelegate("Anna", "Ek", hourly);
    ask = AddDelegate("Bo", "Ask", hourly);
    lind = AddDelegate("Cia", "Lind", hourly);
    alm = AddDelegate("Dan", "Alm", hourly);
    AddSeat(1, ek, true);
    AddSeat(2, ask, true);
    AddSeat(3, lind, true);
    // Dan's seat is marked absent, so he is the counterexample: he must be missing from the log,
    // from the filtered delegate list and from the reports.
    AddSeat(4, alm, false);
    AddMatter("1", "Upprop");
    AddMatter("2", "Budget");
    // The appends leave the cursor on the last matter. The tests expect the meeting to open on
    // matter 1.
    DM1->AgendaTable->First();
    // Must follow the AddSeat calls, since the seat information is built from the rows the seating
    // table holds at this moment.
    SeatInfo().RebuildSeatInfo(*DM1->SeatingTable);

    TConferencePeers& peers = ConferencePeers();
    savedPeers = peers;
    peers.LoadGreetingImage = [this](bool welcome) {
      // Recorded before the possible throw, so a goodbye picture that fails to load still counts
      // as an attempt.
      greetings.push_back(welcome);
      if (!welcome && goodbyeFails) throw Exception("Bilden kunde inte läsas");
    };
    peers.ShowDisplayPage = [this](int page) { pages.push_back(page); };
    peers.ShowMatter = [this](const String& m) { displayMatter = m; };
    peers.ResetBatteryTable = [this] { ++batteryResets; };

    ConferenceDashForm = new TConferenceDashForm(nullptr);
    win = ConferenceDashForm;
    PlugConferenceWindow(*DM1);
    // Reads the member at each call, so a test moves the time on by assigning `clock`.
    win->Clock = [this] { return clock; };
    // Stands in for the modal dialog: it fills in the prompt as the operator would and returns the
    // result without showing it. The window then reads the chosen time from the prompt's own
    // controls.
    win->RunTimePrompt = [this](TDialogPromptTimeForm& p) {
      promptTexts.push_back(p.MessageLabel->Caption());
      // With nothing queued the prompt is cancelled: `PromptAnswer{false}` sets just `ok`, and the
      // other members keep their defaults.
      PromptAnswer a = prompts.empty() ? PromptAnswer{false} : prompts.front();
      if (!prompts.empty()) prompts.pop_front();
      if (a.ownTime) {
        p.SelectCustomRadioButton->SetChecked(true);
        // No real click happens here, so the handler is called by hand with the custom button as
        // its sender.
        p.SelectCurrentRadioButtonClick(p.SelectCustomRadioButton);
        p.TimeEdit->SetTime(a.time);
      }
      return a.ok ? static_cast<int>(mrOk) : static_cast<int>(mrCancel);
    };
  }
  // The conference window goes first, while the main window and the data module it works with
  // still exist. The hooks are restored next, and the base class, which was set up first, is torn
  // down last.
  void TearDown() override {
    delete ConferenceDashForm;
    ConferenceDashForm = nullptr;
    ConferencePeers() = savedPeers;
    ReportServices() = savedServices;
    AttendanceReportSource() = savedSource;
    if (form) Destroy();
    delete DM1;
    DM1 = nullptr;
    MainWindow::TearDown();
  }

  std::int32_t AddFeeType(const String& name, const String& method, Currency amount) {
    TTable* types = DM1->FeeTypeTable;
    types->Append();
    types->FieldByName("FeeName")->SetAsString(name);
    types->FieldByName("FeeMethod")->SetAsString(method);
    types->Post();
    // The id is read back after the post, once the row has been stored. The caller passes it on to
    // AddDelegate.
    auto id = static_cast<std::int32_t>(types->FieldByName("FeeTypeID")->AsInteger());
    // The fee row names no fee type itself. It is appended while the fee type table still stands
    // on the row just posted, so nothing may move that cursor in between.
    DM1->FeeTable->Append();
    DM1->FeeTable->FieldByName("FeeAmount")->SetAsCurrency(amount);
    DM1->FeeTable->FieldByName("FeeTime")->SetAsDateTime(At(0, 0, 40));
    DM1->FeeTable->Post();
    return id;
  }
  // Returns the id of the stored row, which the tests later compare with the ids in the attendance
  // log.
  std::int32_t AddDelegate(const String& first, const String& last, std::int32_t feeType) {
    TTable* t = DM1->DelegateTable;
    t->Append();
    t->FieldByName("FirstName")->SetAsString(first);
    t->FieldByName("LastName")->SetAsString(last);
    t->FieldByName("FeeID")->SetAsInteger(feeType);
    t->Post();
    return static_cast<std::int32_t>(t->FieldByName("DelegateID")->AsInteger());
  }
  void AddSeat(int number, std::int32_t delegate, bool present) {
    TTable* t = DM1->SeatingTable;
    // The seating table's own checks are switched off while the row is written and switched on
    // again after the post, so the tests run with them active.
    DM1->SeatingChecksEnabled = false;
    t->Append();
    t->FieldByName("SeatNumber")->SetAsInteger(number);
    t->FieldByName("OrdinaryDelegateID")->SetAsInteger(delegate);
    t->FieldByName("DelegateID")->SetAsInteger(delegate);
    t->FieldByName("Present")->SetAsString(present ? "Ja" : "Nej");
    t->FieldByName("Voting")->SetAsString("Ja");
    // Ties the seat to its unit: seat 1 gets FirstUnit and seat 4 gets FirstUnit + 3. The cast
    // widens the address before the seat number is added.
    t->FieldByName("DelegateUnitID")->SetAsInteger(static_cast<long long>(FirstUnit) + number - 1);
    t->Post();
    DM1->SeatingChecksEnabled = true;
  }
  // Changes the mark in the table and writes no log row, so a test that plays a departure has to
  // call LogDeparted as well. If the seat is not found, the assertion leaves this helper but not
  // the calling test.
  void SetSeatPresent(int number, bool present) {
    TTable* t = DM1->SeatingTable;
    ASSERT_TRUE(t->Locate("SeatNumber", {Variant(number)}));
    DM1->SeatingChecksEnabled = false;
    t->Edit();
    t->FieldByName("Present")->SetAsString(present ? "Ja" : "Nej");
    t->Post();
    DM1->SeatingChecksEnabled = true;
  }
  void AddMatter(const String& order, const String& matter) {
    TTable* t = DM1->AgendaTable;
    t->Append();
    t->FieldByName("MatterOrderNumber")->SetAsString(order);
    t->FieldByName("Matter")->SetAsString(matter);
    t->Post();
  }

  // Reads the whole log whatever filter is set, then restores the filter flag. The event time is
  // taken as text, so the comparisons cover the milliseconds too.
  std::vector<LogRow> Log() const {
    std::vector<LogRow> rows;
    TTable& t = *DM1->DelegateLogTable;
    const bool filtered = t.Filtered();
    t.SetFiltered(false);
    for (t.First(); !t.Eof(); t.Next())
      rows.emplace_back(static_cast<std::int32_t>(t.FieldByName("DelegateID")->AsInteger()),
                        static_cast<int>(t.FieldByName("SeatNumber")->AsInteger()),
                        t.FieldByName("EventType")->AsString(), t.FieldByName("EventTime")->AsString());
    t.SetFiltered(filtered);
    return rows;
  }
  // The delegate table's rows as they are listed now, by last name.
  std::vector<String> ListedDelegates() const {
    std::vector<String> names;
    TTable& t = *DM1->DelegateTable;
    for (t.First(); !t.Eof(); t.Next()) names.push_back(t.FieldByName("LastName")->AsString());
    return names;
  }
  // The unit was sent the command, addressed to it.
  bool UnitGot(BYTE command, DWORD address) const { return framelog::Count(unit, command, address) > 0; }
  // The fifth panel of the main window's status bar carries the conference mode. It is empty while
  // no conference is on.
  String ModeText() const { return form->ConferenceStatusBar->Panels()->Items(4)->Text(); }
  // True when both the menu item and the button are enabled. An expectation of false is therefore
  // met as soon as one of them is disabled.
  bool VoteCommandEnabled() const {
    return form->ControlVoteMenu->Enabled() && Control(*form, "ShowVoteControllerButton")->Enabled();
  }

  // Queues the answer before the click, because the handler runs the prompt at once and takes the
  // oldest queued answer. Answers left over from earlier would be used first.
  void Start(TDateTime at) {
    prompts.push_back({true, true, at});
    win->StartConferenceButtonClick(win->StartConferenceButton);
  }
  void Stop(TDateTime at) {
    prompts.push_back({true, true, at});
    win->StopConferenceButtonClick(win->StopConferenceButton);
  }
  // Starts from false, so a true result is the handler's own decision. If the handler is going to
  // ask a question, the answer must already be in `messages.answers`.
  bool CloseQuery() {
    bool can = false;
    win->FormCloseQuery(win, can);
    return can;
  }

  TConferenceDashForm* win = nullptr;
  TConferencePeers savedPeers;
  TReportServices savedServices;
  TAttendanceReportSource savedSource;
  testsupport::TempDir files;
  std::int32_t ek = 0, ask = 0, lind = 0, alm = 0;
  // The time the window sees until a test sets another one. The keyboard test relies on it for its
  // stop at 23:40.
  TDateTime clock = At(23, 40);
  std::deque<PromptAnswer> prompts;
  std::vector<String> promptTexts;
  std::deque<String> saveFiles;
  std::vector<String> saveTitles;
  std::vector<String> reportErrors;
  String exportDir;
  // True for the welcome picture and false for the goodbye picture, in the order they were asked
  // for.
  std::vector<bool> greetings;
  bool goodbyeFails = false;
  std::vector<int> pages;
  String displayMatter;
  int batteryResets = 0;
};

// One conference runs through the whole test and each step starts from the state the step before
// left, so the steps cannot be reordered or run alone.
TEST_F(ConferenceWindow, AMeetingFromStartToTheClosingOfTheStoppedConference) {
  // Idle after creation: the welcome picture loaded, the log empty.
  EXPECT_EQ(form->ConferenceState, 0);
  EXPECT_EQ(greetings, std::vector<bool>{true});
  EXPECT_TRUE(win->StartConferenceButton->Enabled());
  EXPECT_FALSE(win->StopConferenceButton->Enabled());
  EXPECT_FALSE(VoteCommandEnabled());
  EXPECT_TRUE(Log().empty());

  // A request before the start is refused.
  unit.PushRequest(FirstUnit, 0, 200);
  // 0x09 is the answer to a refused request. The accepted one further down gets 0x08. The answer
  // travels over the simulated line, so the event loop has to be pumped until it arrives.
  ASSERT_TRUE(testsupport::PumpUntil([&] { return UnitGot(0x09, FirstUnit); }));

  // A cancelled prompt changes nothing.
  prompts.push_back({false, false, 0});
  win->StartConferenceButtonClick(win->StartConferenceButton);
  EXPECT_EQ(form->ConferenceState, 0);
  EXPECT_EQ(promptTexts, std::vector<String>{"Starta konferens?"});

  // The start at a chosen time: the present seats arrive at it.
  Start(At(23, 50));
  // The state goes from 0 when idle to 1 while the conference runs and 3 once it is stopped.
  // Closing the stopped conference brings it back to 0.
  EXPECT_EQ(form->ConferenceState, 1);
  EXPECT_EQ(win->StartTimeEdit->Text(), "23:50");
  // Three rows for four seats: Dan's seat is marked absent and logs no arrival.
  EXPECT_EQ(Log(), (std::vector<LogRow>{{ek, 1, "Arrived", "23:50:00.000"},
                                        {ask, 2, "Arrived", "23:50:00.000"},
                                        {lind, 3, "Arrived", "23:50:00.000"}}));
  EXPECT_FALSE(win->StartConferenceButton->Enabled());
  EXPECT_TRUE(win->StopConferenceButton->Enabled());
  EXPECT_TRUE(VoteCommandEnabled());
  // The roll call, the database management and the display set-up are locked while the meeting
  // runs. The first two are checked again after the closing.
  EXPECT_FALSE(form->ControlRollCallMenu->Enabled());
  EXPECT_FALSE(form->ManageDatabaseMenu->Enabled());
  EXPECT_FALSE(form->ConfigureMainDisplayMenu->Enabled());
  EXPECT_EQ(win->MatterOrderEdit->Text(), "1");
  EXPECT_EQ(win->MatterEdit->Text(), "Upprop");
  EXPECT_EQ(pages, std::vector<int>{0});
  EXPECT_EQ(ModeText(), "Konferensen startad");
  // Exactly one reset: the cancelled prompt above did not cause one.
  EXPECT_EQ(batteryResets, 1);

  // Now the hall's request is taken and given the floor.
  unit.PushRequest(FirstUnit + 1, 0, 200);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return UnitGot(0x08, FirstUnit + 1); }));
  // A tag other than 0 means that someone holds the audio channel. The stop must bring it back to
  // 0.
  ASSERT_TRUE(testsupport::PumpUntil([&] { return form->AudioChannelOneUserShow->Tag != 0; }));

  // The window as the operator sees it while the conference runs.
  winharness::ShowAndWait(win);
  winharness::Pump();
  const QImage image = winharness::Grab(win);
  testsupport::SaveGrab(image, "conference_window");
  // Guards against an empty grab. The picture itself is saved for a person to look at.
  EXPECT_GT(image.width(), 300);

  // The agenda steps to its end and stays on the last matter.
  win->NextMatterButtonClick(win->NextMatterButton);
  EXPECT_EQ(win->MatterOrderEdit->Text(), "2");
  EXPECT_EQ(win->MatterEdit->Text(), "Budget");
  win->NextMatterButtonClick(win->NextMatterButton);
  // The second press finds no further matter: it disables the button and leaves the text alone.
  EXPECT_FALSE(win->NextMatterButton->Enabled());
  EXPECT_EQ(win->MatterEdit->Text(), "Budget");

  // Cia leaves after midnight, as the seating editor logs it.
  clock = At(0, 5);
  // The text comes from the window's Clock, which is why `clock` is set first. With Cia logged out
  // here and her seat marked absent below, the stop must not log a second departure for her.
  DM1->LogDeparted(lind, 3, win->CurrentTimeText());
  SetSeatPresent(3, false);

  // The stop past midnight at the current time: 1440 + 21 - 1430 minutes.
  form->SetPrinterCount(1);
  clock = At(0, 20, 40);
  prompts.push_back({true, false, 0});
  win->StopConferenceButtonClick(win->StopConferenceButton);
  EXPECT_EQ(promptTexts.back(), "Avsluta konferens?");
  EXPECT_EQ(form->ConferenceState, 3);
  // The seconds are rounded, so 00:20:40 counts as minute 21. That lies before the start at minute
  // 1430, so a day is added: 1461 - 1430 = 31. Cutting the seconds off would give 30.
  EXPECT_EQ(win->ConferenceMinutes, 31u);
  EXPECT_EQ(form->AudioChannelOneUserShow->Tag, 0) << "the speaker's channel was freed";
  std::vector<LogRow> log = Log();
  ASSERT_EQ(log.size(), 6u);
  // Skips the three arrivals. What remains is Cia's own departure and one for each delegate still
  // present at the stop, stamped with the stop time.
  EXPECT_EQ(std::vector<LogRow>(log.begin() + 3, log.end()),
            (std::vector<LogRow>{{lind, 3, "Departed", "00:05:00.000"},
                                 {ek, 1, "Departed", "00:20:40.000"},
                                 {ask, 2, "Departed", "00:20:40.000"}}));
  // Everyone who came at some time is listed, so Lind stays although she left early. Alm, who
  // never arrived, is filtered out.
  EXPECT_EQ(ListedDelegates(), (std::vector<String>{"Ask", "Ek", "Lind"}));
  EXPECT_EQ(DM1->DelegateTable->IndexName(), "byLastName");
  // The stopped conference keeps the delegate table filtered, sorted and detached from its
  // controls until it is closed. The end of the test checks that this is undone.
  EXPECT_TRUE(DM1->DelegateTable->ControlsDisabled());
  EXPECT_FALSE(VoteCommandEnabled()) << "a vote now would overwrite the attendance marks";
  // Depends on the printer count set to 1 before the stop. With no printer this button stays
  // disabled and the export alone remains.
  EXPECT_TRUE(win->PrintScMenuButton->Enabled());
  EXPECT_TRUE(win->ExportScMenuButton->Enabled());
  EXPECT_FALSE(win->StopConferenceButton->Enabled());
  EXPECT_FALSE(win->EditAgendaButton->Enabled());
  EXPECT_EQ(win->MatterEdit->Text(), "");
  EXPECT_EQ(greetings, (std::vector<bool>{true, false}));
  // Page 0 was shown at the start and page 3 at the stop.
  EXPECT_EQ(pages, (std::vector<int>{0, 3}));
  EXPECT_EQ(ModeText(), "Konferensen avslutad");

  // The attendance report, printed through the main window's print dialog
  // into a PDF file on a machine without a print queue: everyone who came,
  // with the stays.
  ReportServices().RunPrintDialog = [this] { return ExecuteReportPrintDialog(*form->PrintDialog); };
  Printer()->SetFileName("");
  const String attendancePdf = files.str() + "/attendance.pdf";
  std::string text;
  bool haveText = false;
  {
    // The braces end this answering object before the fee report creates its own, so two of them
    // never wait for the same dialog.
    printanswer::PrintIntoPdf operatorAnswers(attendancePdf);
    win->PrintPresencePopupMenuClick(win->PrintPresencePopupMenu);
    EXPECT_EQ(operatorAnswers.PrintDialogs(), 1);
    ASSERT_EQ(operatorAnswers.Proposed().size(), 1);
    EXPECT_TRUE(operatorAnswers.Proposed()[0].endsWith("/Närvaro.pdf")) << operatorAnswers.Proposed()[0].toStdString();
    ASSERT_FALSE(operatorAnswers.Printers().isEmpty());
    EXPECT_EQ(operatorAnswers.Printers().back().toStdString(), TPrinter::PdfTargetName());
  }
  EXPECT_TRUE(reportErrors.empty()) << reportErrors.front();
  ASSERT_TRUE(std::filesystem::exists(attendancePdf));
  // `rfind` with position 0 can match at the very beginning alone, so this tests that the file
  // starts with the PDF signature.
  EXPECT_EQ(testsupport::ReadFile(attendancePdf).rfind("%PDF", 0), 0u);
  // The flag tells whether the text could be extracted at all. Without it the searches below are
  // skipped, and the expectation after this line reports the reason.
  text = reportreaders::PdfText(attendancePdf, &haveText);
  EXPECT_TRUE(haveText) << "pdftotext";
  if (haveText) {
    EXPECT_NE(text.find("Närvaro"), std::string::npos) << text;
    size_t at = 0;
    // The meeting's start, stop and length come first, then the delegates by last name. Every
    // search begins at the previous hit, so a text that stands only further up counts as missing.
    for (const char* want : {"23:50:00", "00:20:40", "00:31", "Bo Ask", "23:50:00", "00:20:40", "Anna Ek",
                             "Cia Lind", "00:05:00"}) {
      size_t found = text.find(want, at);
      ASSERT_NE(found, std::string::npos) << want << " missing or out of order in\n" << text;
      at = found;
    }
    EXPECT_EQ(text.find("Dan Alm"), std::string::npos);
  }
  // The fee report: 31 minutes at 60 an hour, Cia's 15 minutes.
  const String feePdf = files.str() + "/fee.pdf";
  {
    printanswer::PrintIntoPdf operatorAnswers(feePdf);
    win->PrintFeePopupMenuClick(win->PrintFeePopupMenu);
    EXPECT_EQ(operatorAnswers.PrintDialogs(), 1);
    // Its own name beside the attendance file, which it does not replace.
    ASSERT_EQ(operatorAnswers.Proposed().size(), 1);
    EXPECT_EQ(operatorAnswers.Proposed()[0].toStdString(), files.str() + "/Arvode.pdf");
  }
  EXPECT_EQ(testsupport::ReadFile(feePdf).rfind("%PDF", 0), 0u);
  text = reportreaders::PdfText(feePdf, &haveText);
  if (haveText) {
    EXPECT_NE(text.find("Arvodering"), std::string::npos) << text;
    size_t at = 0;
    // Cia stayed from 23:50 to 00:05, which is 1440 + 5 - 1430 = 15 minutes, and at 60 an hour
    // that costs 15. The other two stayed the full 31 minutes.
    for (const char* want : {"Bo Ask", "00:31", "31", "Anna Ek", "00:31", "31", "Cia Lind", "00:15", "15"}) {
      size_t found = text.find(want, at);
      ASSERT_NE(found, std::string::npos) << want << " missing or out of order in\n" << text;
      at = found;
    }
  }
  EXPECT_FALSE(win->AttendanceExported || win->FeeExported) << "printing is no export";
  // The printer object is shared by the whole process, so the chosen file name is cleared again
  // for whatever prints next.
  Printer()->SetFileName("");

  // The fee report exported as rich text: the same delegates and fees.
  const String feeRtf = files.str() + "/fee.rtf";
  saveFiles.push_back(feeRtf);
  win->ExportFeeAsRTFPopupMenuClick(win->ExportFeeAsRTFPopupMenu);
  EXPECT_EQ(saveTitles.back(), "Exportera arvode");
  EXPECT_TRUE(win->FeeExported);
  // The folder is remembered, with its closing slash and without the file name.
  EXPECT_EQ(exportDir, files.str() + "/");
  const std::string feeText = testsupport::ReadFile(feeRtf);
  // The file is searched as raw bytes, not as rendered text, so this shows that the words are
  // there but says nothing about the layout.
  for (const char* want : {"Bo Ask", "Anna Ek", "Cia Lind", "00:15"})
    EXPECT_NE(feeText.find(want), std::string::npos) << want;

  // Only the fee report saved: closing still asks, and Nej keeps the window
  // and the stopped conference.
  messages.answers.push_back(7);
  // The queued 7 is the standard message box value for No. Elsewhere 6 is Yes.
  EXPECT_FALSE(CloseQuery());
  EXPECT_TRUE(messages.Saw(1037));
  EXPECT_EQ(form->ConferenceState, 3);
  EXPECT_EQ(Log().size(), 6u);

  // The attendance report exported: closing asks nothing, empties the log,
  // clears the marks and gives the delegate table back.
  const String attendanceRtf = files.str() + "/attendance.rtf";
  saveFiles.push_back(attendanceRtf);
  win->ExportPresenceAsRTFPopupMenuClick(win->ExportPresenceAsRTFPopupMenu);
  EXPECT_EQ(saveTitles.back(), "Exportera närvaro");
  EXPECT_TRUE(win->AttendanceExported);
  const std::string attendanceText = testsupport::ReadFile(attendanceRtf);
  for (const char* want : {"Bo Ask", "Anna Ek", "Cia Lind", "00:05:00"})
    EXPECT_NE(attendanceText.find(want), std::string::npos) << want;
  EXPECT_EQ(attendanceText.find("Dan Alm"), std::string::npos);

  // Forgets the question from the refused closing, so that the empty list below speaks for this
  // closing alone.
  messages.texts.clear();
  EXPECT_TRUE(CloseQuery());
  EXPECT_TRUE(messages.texts.empty());
  EXPECT_EQ(form->ConferenceState, 0);
  EXPECT_TRUE(Log().empty());
  EXPECT_FALSE(DM1->DelegateTable->Filtered());
  EXPECT_FALSE(DM1->DelegateTable->ControlsDisabled());
  // All four delegates are listed again, Alm included, now that the attendance filter is gone.
  EXPECT_EQ(ListedDelegates().size(), 4u);
  for (TTable& t = *DM1->DelegateTable; !t.Eof(); t.Next())
    EXPECT_NE(t.FieldByName("VoteResultSeatNumber")->AsInteger(), 1);
  EXPECT_TRUE(form->ControlRollCallMenu->Enabled());
  EXPECT_TRUE(form->ManageDatabaseMenu->Enabled());
  EXPECT_TRUE(win->StartConferenceButton->Enabled());
  EXPECT_FALSE(win->ExportScMenuButton->Enabled());
  EXPECT_EQ(win->StartTimeEdit->Text(), "");
  EXPECT_EQ(ModeText(), "");

  // Idle again: requests are refused once more.
  unit.ClearLog();
  // This unit has made no request before and the log was just emptied, so the refusal found here
  // can only be the answer to this request.
  unit.PushRequest(FirstUnit + 2, 0, 200);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return UnitGot(0x09, FirstUnit + 2); }));
}

// A running conference does not hold its window open: the closing is allowed without a question,
// and the meeting goes on behind it.
TEST_F(ConferenceWindow, ClosingWhileRunningKeepsTheConferenceAndTheVoteCommand) {
  Start(At(9, 0));
  EXPECT_TRUE(CloseQuery());
  EXPECT_EQ(form->ConferenceState, 1);
  EXPECT_TRUE(VoteCommandEnabled());
  EXPECT_TRUE(messages.texts.empty());
}

TEST_F(ConferenceWindow, TheCurrentTimeIsTakenWhenNoOwnTimeIsChosen) {
  clock = At(14, 7, 31, 250);
  prompts.push_back({true, false, 0});
  win->StartConferenceButtonClick(win->StartConferenceButton);
  // An exact comparison of floating values works here because the start time is expected to be the
  // clock's value itself, with no rounding or conversion through text.
  EXPECT_EQ(win->StartTime, clock);
  EXPECT_EQ(std::get<3>(Log().at(0)), "14:07:31.250");
  clock = At(15, 7, 30);
  prompts.push_back({true, false, 0});
  win->StopConferenceButtonClick(win->StopConferenceButton);
  // Both ends are rounded before they are subtracted: 14:07:31.250 becomes minute 848 and 15:07:30
  // becomes 908. The true span is just short of an hour, so cutting off the seconds of the
  // difference would give 59.
  EXPECT_EQ(win->ConferenceMinutes, 60u) << "14:08 to 15:08";
}

// "Starta konferens?" and "Stoppa konferens?" from the keyboard alone: the
// arrow keys move the choice between "Aktuell" and "Egen" (Tab would pass
// "Egen": only the checked button is a tab stop), Tab then reaches the time,
// and Enter takes the time typed, or the clock's with "Aktuell".
TEST_F(ConferenceWindow, TheStartAndStopTimesAreGivenFromTheKeyboard) {
  struct Row {
    const char* prompt;
    // Pressed in this order, and each press moves the choice to the other button. Three presses
    // therefore end on "Egen" and two end back on "Aktuell".
    std::vector<Qt::Key> arrows;
    const char* typed;  // null: "Aktuell" at the end
  };
  const Row rows[] = {{"Starta konferens?", {Qt::Key_Right, Qt::Key_Left, Qt::Key_Down}, "14:30"},
                      {"Avsluta konferens?", {Qt::Key_Down, Qt::Key_Up}, nullptr}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.prompt);
    bool openedOnAktuell = false, egenChosen = false, timeFocused = false;
    String asked;
    auto press = [](Qt::Key key, Qt::KeyboardModifiers mods = {}) {
      QTest::keyClick(QApplication::focusWidget(), key, mods);
    };
    win->RunTimePrompt = [&](TDialogPromptTimeForm& p) {
      asked = p.MessageLabel->Caption();
      // Queued before ShowModal blocks, so it runs inside the dialog's own event loop. A failed
      // assertion in here ends this lambda, not the test.
      QTimer::singleShot(0, [&] {
        ASSERT_TRUE(testsupport::PumpUntil([&] { return p.SelectCurrentRadioButton->Focused(); }));
        openedOnAktuell = p.SelectCurrentRadioButton->Checked() && !p.TimeEdit->Enabled();
        for (Qt::Key k : row.arrows) press(k);
        egenChosen = p.SelectCustomRadioButton->Checked() && !p.SelectCurrentRadioButton->Checked() &&
                     p.SelectCustomRadioButton->Focused() && p.TimeEdit->Enabled();
        if (row.typed) {
          press(Qt::Key_Tab);
          timeFocused = p.TimeEdit->Focused();
          // Selects what the field already holds, so that the typed time replaces it and is not
          // added to it.
          press(Qt::Key_A, Qt::ControlModifier);
          QTest::keyClicks(QApplication::focusWidget(), row.typed);
        }
        press(Qt::Key_Return);
      });
      return p.ShowModal();
    };
    // Compares addresses: `row` refers into the array, so the first row starts the conference and
    // the second one stops it.
    if (&row == &rows[0])
      win->StartConferenceButtonClick(win->StartConferenceButton);
    else
      win->StopConferenceButtonClick(win->StopConferenceButton);
    EXPECT_EQ(asked, row.prompt);
    EXPECT_TRUE(openedOnAktuell);
    EXPECT_EQ(egenChosen, row.typed != nullptr);
    EXPECT_EQ(timeFocused, row.typed != nullptr);
  }
  EXPECT_EQ(win->StartTimeEdit->Text(), "14:30");
  EXPECT_EQ(win->StopTimeEdit->Text(), "23:40");
  // The stop took the fixture's clock, 23:40 or minute 1420. The typed start 14:30 is minute 870,
  // and the difference is 550.
  EXPECT_EQ(win->ConferenceMinutes, 9u * 60 + 10);
  EXPECT_EQ(form->ConferenceState, 3);
}

// Under a window manager, with the operator's mouse: the window runs
// modally, as the main window opens it, and "Skriv ut > Närvaro..." after the
// stop ends in the printed PDF file.
class ConferenceWindowOnScreen : public ConferenceWindow {};

TEST_F(ConferenceWindowOnScreen, TheAttendanceIsPrintedFromTheMenuButtonIntoAPdfFile) {
  // Skips the test, with the reason, on a machine that lacks what these mouse and keyboard tests
  // need.
  if (const std::string why = windowmanager::Missing(); !why.empty()) GTEST_SKIP() << why;
  windowmanager::Scoped wm;
  ASSERT_TRUE(wm.Ok()) << "no window manager on the display";
  form->SetPrinterCount(1);
  Start(At(9, 0));
  clock = At(10, 30);
  Stop(At(10, 30));
  ASSERT_EQ(form->ConferenceState, 3);
  ReportServices().RunPrintDialog = [this] { return ExecuteReportPrintDialog(*form->PrintDialog); };
  Printer()->SetFileName("");
  const String file = files.str() + "/narvaro.pdf";
  printanswer::PrintIntoPdf operatorAnswers(file);
  // Closing without an export asks; Ja closes.
  for (int i = 0; i < 5; ++i) messages.answers.push_back(mrYes);
  // The second lambda acts as the operator while the first one blocks in ShowModal.
  consoletest::RunModal(win, [&] { return win->ShowModal(); }, [&] {
    ASSERT_TRUE(windowmanager::Framed(WidgetOf(win)));
    // Created before the click that opens the menu, so that it is already waiting when the menu
    // appears.
    windowmanager::ChooseFromMenu choose("Närvaro...");
    ASSERT_TRUE(windowmanager::ClickAt(consoletest::ScreenMiddle(win->PrintScMenuButton))) << "xdotool";
    const DWORD until = GetTickCount() + 20000;
    // The printing needs the event loop, so the wait keeps pumping it. Taking the difference as a
    // signed number makes the 20 second limit work even when the tick counter wraps around to 0 in
    // the meantime.
    while (!std::filesystem::exists(file) && static_cast<int>(until - GetTickCount()) > 0) {
      ProcessPendingEvents();
      Sleep(2);
    }
    EXPECT_TRUE(std::filesystem::exists(file))
        << "no PDF written; menu chosen: " << choose.Chosen() << ", print dialogs: " << operatorAnswers.PrintDialogs();
  });
  EXPECT_EQ(operatorAnswers.PrintDialogs(), 1);
  EXPECT_EQ(operatorAnswers.FileDialogs(), 0) << "the file is named in the print dialog";
  ASSERT_FALSE(operatorAnswers.Printers().isEmpty()) << "an empty printer list";
  EXPECT_EQ(operatorAnswers.Printers().back().toStdString(), TPrinter::PdfTargetName());
  EXPECT_TRUE(reportErrors.empty()) << reportErrors.front();
  EXPECT_EQ(testsupport::ReadFile(file).rfind("%PDF", 0), 0u);
  bool haveText = false;
  const std::string text = reportreaders::PdfText(file, &haveText);
  // Looks for the words in no particular order. The order of the report is checked in the long
  // meeting test.
  for (const char* want : {"Närvaro", "Anna Ek", "Bo Ask", "Cia Lind", "09:00", "10:30"})
    EXPECT_NE(text.find(want), std::string::npos) << want << " in\n" << text;
  Printer()->SetFileName("");
}

// The operator starts the conference at an own time and types one that is
// no clock time. However the field is left (Tab, Return, a click on OK), the
// program's own box says why once; after its OK the field still has the
// focus, and the mouse on "Avbryt" cancels the start.
TEST_F(ConferenceWindowOnScreen, ABadOwnTimeIsToldOnceAndAvbrytThenCancels) {
  if (const std::string why = windowmanager::Missing(); !why.empty()) GTEST_SKIP() << why;
  windowmanager::Scoped wm;
  ASSERT_TRUE(wm.Ok()) << "no window manager on the display";
  ASSERT_NE(MessageBoxForm, nullptr);
  // The layer's errors reach the program's own box, as the program sets it up.
  MainMessageBox = nullptr;
  std::vector<String> boxes;
  // The message is recorded before the box opens, because the answering timer below clicks only
  // while `boxes` is longer than `answered`.
  Application->OnException = [&](TObject*, const Exception& e) {
    boxes.push_back(e.Message());
    ShowMainMessage(e.Message(), 5, 0, 0);
  };
  // The operator answers each box with the mouse once it is framed.
  std::size_t answered = 0;
  QTimer answer;
  answer.setInterval(50);
  QObject::connect(&answer, &QTimer::timeout, [&] {
    if (answered >= boxes.size() || !MessageBoxForm->Visible()) return;
    if (!windowmanager::Framed(WidgetOf(MessageBoxForm))) return;
    // Counted before the click, so that a tick arriving while the click is under way does not
    // answer the same box again.
    ++answered;
    windowmanager::ClickAt(consoletest::ScreenMiddle(MessageBoxForm->Button1));
  });
  answer.start();

  // One way of leaving the time field, with its name for the failure trace.
  struct Row {
    const char* how;
    std::function<void(TDialogPromptTimeForm&)> leave;
  };
  const Row rows[] = {
      {"Tab", [](TDialogPromptTimeForm&) { windowmanager::Key("Tab"); }},
      {"Return", [](TDialogPromptTimeForm&) { windowmanager::Key("Return"); }},
      {"a click on OK",
       [](TDialogPromptTimeForm& p) { windowmanager::ClickAt(consoletest::ScreenMiddle(p.OKButton)); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.how);
    // The answering timer is shared by the three rows, so its two counters are reset together
    // before a new prompt opens.
    boxes.clear();
    answered = 0;
    // Stays at -1 if the driver never gets as far as clicking "Avbryt", which then fails the
    // expectation of exactly one box.
    int prompted = mrNone, boxesBeforeAvbryt = -1;
    bool editKeptTheFocus = false;
    win->RunTimePrompt = [&](TDialogPromptTimeForm& p) {
      // After the field is left the prompt's own loop runs (Return closes
      // only there): the rest is driven from a timer, whichever loop runs it.
      int step = 0;
      DWORD since = 0;
      const DWORD limit = GetTickCount() + 30000;
      QTimer driver;
      driver.setInterval(50);
      QObject::connect(&driver, &QTimer::timeout, [&] {
        // A way out after 30 seconds: the prompt is closed with 99, a result no button gives, so a
        // lost click shows up as a failed comparison and not as a hanging test.
        if (static_cast<int>(limit - GetTickCount()) < 0 && p.Modal()) p.SetModalResult(99);
        // At least one box has come, every recorded one has been answered, and none is on the
        // screen now.
        const bool boxGone = answered >= 1 && answered >= boxes.size() && !MessageBoxForm->Visible();
        // Step 0 waits for the first box to be dealt with. Step 1 then demands two quiet seconds,
        // counted anew whenever another box shows up, so that a repeated message is caught. Step 2
        // means that "Avbryt" has been clicked.
        if (step == 0 && boxGone) {
          step = 1;
          since = GetTickCount();
        } else if (step == 1 && !boxGone) {
          since = GetTickCount();  // another box came
        } else if (step == 1 && GetTickCount() - since > 2000) {
          // Set before the click, so that a later tick cannot click a second time.
          step = 2;
          boxesBeforeAvbryt = static_cast<int>(boxes.size());
          // Read before the click on "Avbryt", which could itself move the focus.
          editKeptTheFocus = p.TimeEdit->Focused();
          windowmanager::ClickAt(consoletest::ScreenMiddle(p.CancelButton));
        }
      });
      QTimer::singleShot(0, [&] {
        QWidget* w = WidgetOf(&p);
        (void)QTest::qWaitForWindowExposed(w, 2000);
        w->activateWindow();
        (void)QTest::qWaitForWindowActive(w, 2000);
        ASSERT_TRUE(windowmanager::Framed(w));
        ASSERT_TRUE(windowmanager::ClickAt(consoletest::ScreenMiddle(p.SelectCustomRadioButton))) << "xdotool";
        ASSERT_TRUE(testsupport::PumpUntil([&] { return p.TimeEdit->Enabled(); }));
        ASSERT_TRUE(windowmanager::ClickAt(consoletest::ScreenMiddle(p.TimeEdit)));
        ASSERT_TRUE(testsupport::PumpUntil([&] { return p.TimeEdit->Focused(); }));
        windowmanager::Key("ctrl+a");
        windowmanager::Type("25:00");
        ASSERT_TRUE(testsupport::PumpUntil([&] { return p.TimeEdit->Text() == "25:00"; }));
        // Started just before the field is left, so the driver is already ticking if leaving the
        // field opens the box in a loop of its own.
        driver.start();
        row.leave(p);
      });
      // Blocks until the prompt is closed. The driver and its counters are locals of this lambda
      // and live exactly that long. The outer lambda waits for `prompted` to change.
      prompted = p.ShowModal();
      return prompted;
    };
    consoletest::RunModal(win, [&] { return win->ShowModal(); }, [&] {
      ASSERT_TRUE(windowmanager::Framed(WidgetOf(win)));
      ASSERT_TRUE(windowmanager::ClickAt(consoletest::ScreenMiddle(win->StartConferenceButton))) << "xdotool";
      testsupport::PumpUntil([&] { return prompted != mrNone; });
      // The conference window is itself modal. It is closed once the prompt has returned, which
      // ends the outer RunModal and lets the next row open it again.
      win->SetModalResult(mrCancel);
    });
    EXPECT_EQ(boxesBeforeAvbryt, 1);
    ASSERT_FALSE(boxes.empty());
    // The message repeats the text that was refused, in quotation marks.
    EXPECT_EQ(boxes[0], GetEcMessage(30331) + " \"25:00\"");
    EXPECT_TRUE(editKeptTheFocus);
    EXPECT_EQ(prompted, mrCancel) << "99: the click on Avbryt was lost";
    // Counted again after the cancel: closing the prompt with the bad time still in the field
    // brought no second message.
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(form->ConferenceState, 0);
  }
  answer.stop();
  // The handler refers to locals of this test, so it must be gone before they are.
  Application->OnException = nullptr;
}

// The same under a window manager, with the keys the operator types: the
// window runs modally, as the main window opens it.
TEST_F(ConferenceWindowOnScreen, TheStartTimeIsGivenFromTheKeyboard) {
  if (const std::string why = windowmanager::Missing(); !why.empty()) GTEST_SKIP() << why;
  windowmanager::Scoped wm;
  ASSERT_TRUE(wm.Ok()) << "no window manager on the display";
  int prompted = mrNone;
  bool egenChosen = false, timeFocused = false;
  win->RunTimePrompt = [&](TDialogPromptTimeForm& p) {
    QTimer::singleShot(0, [&] {
      QWidget* w = WidgetOf(&p);
      (void)QTest::qWaitForWindowExposed(w, 2000);
      ASSERT_TRUE(windowmanager::Framed(w));
      ASSERT_TRUE(testsupport::PumpUntil([&] { return p.SelectCurrentRadioButton->Focused(); }));
      windowmanager::Key("Down");
      ASSERT_TRUE(testsupport::PumpUntil([&] { return p.TimeEdit->Enabled(); })) << "Egen not reached";
      egenChosen = p.SelectCustomRadioButton->Checked() && p.SelectCustomRadioButton->Focused();
      testsupport::SaveGrab(winharness::Grab(&p), "console_prompttime_keyboard");
      windowmanager::Key("Tab");
      ASSERT_TRUE(testsupport::PumpUntil([&] { return p.TimeEdit->Focused(); }));
      // Reached only if the wait above succeeded, so the flag stays false when Tab leads somewhere
      // else.
      timeFocused = true;
      windowmanager::Key("ctrl+a");
      windowmanager::Type("14:30");
      ASSERT_TRUE(testsupport::PumpUntil([&] { return p.TimeEdit->Text() == "14:30"; }));
      windowmanager::Key("Return");
    });
    prompted = p.ShowModal();
    return prompted;
  };
  consoletest::RunModal(win, [&] { return win->ShowModal(); }, [&] {
    ASSERT_TRUE(windowmanager::Framed(WidgetOf(win)));
    ASSERT_TRUE(windowmanager::ClickAt(consoletest::ScreenMiddle(win->StartConferenceButton))) << "xdotool";
    testsupport::PumpUntil([&] { return prompted != mrNone; });
    win->SetModalResult(mrCancel);
  });
  EXPECT_TRUE(egenChosen);
  EXPECT_TRUE(timeFocused);
  EXPECT_EQ(prompted, mrOk);
  // The window was closed with a cancel result, yet the conference keeps running, as closing does
  // not stop it.
  EXPECT_EQ(form->ConferenceState, 1);
  EXPECT_EQ(win->StartTimeEdit->Text(), "14:30");
}

// The printer count is set before the stop, where the two buttons get their state.
TEST_F(ConferenceWindow, NoPrinterLeavesOnlyTheExport) {
  form->SetPrinterCount(0);
  Start(At(9, 0));
  Stop(At(10, 0));
  EXPECT_FALSE(win->PrintScMenuButton->Enabled());
  EXPECT_TRUE(win->ExportScMenuButton->Enabled());
}

TEST_F(ConferenceWindow, AFailingGoodbyePictureStillStopsTheConference) {
  // The welcome picture was loaded during SetUp and is not affected. The failure strikes at the
  // stop, when the goodbye picture is due.
  goodbyeFails = true;
  Start(At(9, 0));
  Stop(At(10, 0));
  EXPECT_EQ(form->ConferenceState, 3);
  EXPECT_EQ(win->ConferenceMinutes, 60u);
  // Three arrivals and three departures.
  EXPECT_EQ(Log().size(), 6u) << "the departures are logged";
  EXPECT_EQ(ListedDelegates(), (std::vector<String>{"Ask", "Ek", "Lind"}));
  ASSERT_FALSE(messages.texts.empty());
  EXPECT_NE(messages.texts.back().find("Bilden kunde inte läsas"), String::npos) << "the operator is told";
  EXPECT_EQ(ModeText(), "Konferensen avslutad");
  // And the stopped conference can still be closed.
  messages.answers.push_back(6);
  // No report was exported, so the closing asks, and the queued 6 answers Yes.
  EXPECT_TRUE(CloseQuery());
  EXPECT_EQ(form->ConferenceState, 0);
}

TEST_F(ConferenceWindow, AFailedOrCancelledExportLeavesTheMarkUnset) {
  Start(At(9, 0));
  Stop(At(10, 0));
  struct Case {
    const char* what;
    bool dialogAccepted;
    String file;
    // Whether the report layer must show an error. A cancelled dialog is no error.
    bool reported;
  };
  const Case cases[] = {
      {"save dialog cancelled", false, "", false},
      {"folder that does not exist", true, files.str() + "/gone/a.rtf", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reportErrors.clear();
    // One file name is queued for two exports, so in the second case the attendance export meets
    // the missing folder and the fee export a cancelled dialog.
    if (c.dialogAccepted) saveFiles.push_back(c.file);
    win->ExportPresenceAsRTFPopupMenuClick(win->ExportPresenceAsRTFPopupMenu);
    win->ExportFeeAsExcelPopupMenuClick(win->ExportFeeAsExcelPopupMenu);
    EXPECT_FALSE(win->AttendanceExported);
    EXPECT_FALSE(win->FeeExported);
    EXPECT_EQ(reportErrors.empty(), !c.reported);
  }
  // Nothing saved: closing asks.
  messages.answers.push_back(7);
  EXPECT_FALSE(CloseQuery());
  EXPECT_TRUE(messages.Saw(1037));
}

TEST_F(ConferenceWindow, TypedMatterReachesTheDisplayOnEnterOrHideWithoutOrder) {
  // Set before the start, so that the first matter already goes to the display with its number:
  // "1. Upprop".
  form->ShowMatterOrder = true;
  Start(At(9, 0));
  EXPECT_EQ(displayMatter, "1. Upprop") << "stepping shows the order number";
  winharness::ShowAndWait(win);
  win->MatterEdit->SetFocus();
  winharness::Pump();
  ASSERT_EQ(win->ActiveControl(), win->MatterEdit);
  WORD key = 'X';
  // An ordinary key takes the order number away, since the text is no longer the agenda's matter.
  // The handler is called directly and enters no character, so the text is set separately below.
  win->MatterEditKeyDown(win->MatterEdit, key, {});
  win->MatterEdit->SetText("Motion om parkering");
  EXPECT_EQ(win->MatterOrderEdit->Text(), "");
  EXPECT_EQ(displayMatter, "1. Upprop") << "typing alone does not reach the display";
  key = VK_RETURN;
  win->MatterEditKeyDown(win->MatterEdit, key, {});
  EXPECT_EQ(displayMatter, "Motion om parkering");
  // Emptied so that the next check can only be met by the hide sending the text once more.
  displayMatter.clear();
  win->Hide();
  winharness::Pump();
  EXPECT_EQ(displayMatter, "Motion om parkering");
}

TEST_F(ConferenceWindow, TheAgendaEditorsDecisionShowsTheCurrentMatter) {
  struct Case {
    const char* what;
    bool running;
    // The modal result that the replaced agenda editor returns.
    int result;
    const char* shown;
  } const cases[] = {
      {"running, matter accepted", true, mrYes, "Budget"},
      {"running, matter refused", true, mrNo, "Upprop"},
      {"idle, whatever the result", false, mrCancel, "Budget"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.running) Start(At(9, 0));
    // A known text that differs from the second matter, so that a refused choice can be told from
    // an accepted one.
    win->MatterEdit->SetText("Upprop");
    // Disabled beforehand, so that the handler must have enabled it in each of the three cases.
    win->NextMatterButton->SetEnabled(false);
    // Set anew for each case, as it refers to the current row. TearDown puts the original peer
    // back.
    ConferencePeers().ShowAgendaEditor = [&c] {
      DM1->AgendaTable->Last();  // the operator moved to the second matter
      return c.result;
    };
    win->EditAgendaButtonClick(win->EditAgendaButton);
    EXPECT_TRUE(win->NextMatterButton->Enabled());
    EXPECT_EQ(win->MatterEdit->Text(), c.shown);
    if (c.running) {
      // Brings the conference back to idle, because the next case may start one of its own and the
      // last case needs none running.
      Stop(At(10, 0));
      messages.answers.push_back(6);
      ASSERT_TRUE(CloseQuery());
    }
  }
}

// Needs no window, since both functions are static. The expected values fit a rounding first to
// whole seconds and then to minutes: 10:15:29.499 gives 615, but 29.500 becomes 30 seconds and so
// 616. The last half minute of the day gives 1440 and does not wrap to 0.
TEST(ConferenceTime, MinutesOfTheDayAndTheirText) {
  struct Case {
    TDateTime time;
    std::uint32_t minutes;
  } const cases[] = {
      {At(10, 15, 29, 499), 615}, {At(10, 15, 29, 500), 616}, {At(10, 15, 30), 616},
      {At(23, 59, 30), 1440},     {At(0, 0, 0), 0},           {At(23, 50), 1430},
  };
  for (const Case& c : cases) EXPECT_EQ(TConferenceDashForm::MinutesOfDay(c.time), c.minutes) << c.time;
  String text;
  // Hours are not wrapped at 24: 1505 minutes are 25 hours and 5 minutes.
  for (auto [minutes, want] : {std::pair{1505u, "25:05"}, {31u, "00:31"}, {0u, "00:00"}}) {
    TConferenceDashForm::FormatMinutes(minutes, text);
    EXPECT_EQ(text, want);
  }
}

// Under a window manager: the window, shown modally as the main window shows
// it, comes back where the operator left it, start after start, from the
// place it stores when it hides.
TEST(ConferenceWindowPlace, ComesBackWhereItWasLeftOnScreen) {
  if (const std::string why = windowmanager::Missing(); !why.empty()) GTEST_SKIP() << why;
  windowmanager::Scoped wm;
  ASSERT_TRUE(wm.Ok()) << "no window manager on the display";
  // The window's place is kept in the settings registry, which therefore has to stay open across
  // the four starts.
  ASSERT_TRUE(OpenSettingsRegistry());
  QPoint left;  // the frame's top-left where the operator left it
  // The first start moves the window and the three that follow must find it there. Comparing with
  // the same point each time also catches a small shift that adds up from start to start.
  for (int start = 0; start < 4; ++start) {
    SCOPED_TRACE(start);
    // A new window each time, so it can know the place only from what the previous one stored.
    auto win = std::make_unique<TConferenceDashForm>(nullptr);
    QPoint seen;
    consoletest::RunModal(win.get(), [&] { return win->ShowModal(); }, [&] {
      QWidget* w = WidgetOf(win.get());
      ASSERT_TRUE(windowmanager::Framed(w));
      if (start == 0) {
        ASSERT_TRUE(windowmanager::DragTitle(w, QPoint(-41, 57))) << "xdotool";
        // Waits for the frame again after the drag, before its corner is taken as the reference.
        ASSERT_TRUE(windowmanager::Framed(w));
        left = windowmanager::ScreenFrame(w).topLeft();
      }
      seen = windowmanager::ScreenFrame(w).topLeft();
      win->SetModalResult(mrCancel);
    });
    EXPECT_EQ(std::pair(seen.x(), seen.y()), std::pair(left.x(), left.y()));
  }
  CloseSettingsRegistry();
}

}  // namespace
