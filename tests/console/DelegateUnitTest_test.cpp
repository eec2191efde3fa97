// The delegate-unit test window on the main window against the simulated
// central unit: a contact test where every unit answers, a unit lost and a
// unit that missed once, a running-time test stopped in its first pass, the
// closing questions, the report's RTF export, and a test table that does not
// open.
#include "console/DelegateUnitTest.h"

#include <gtest/gtest.h>

#include <QColor>

#include <algorithm>
#include <chrono>
#include <deque>

#include "controls/sc/ScEdit.h"
#include "controls/sc/ScMenuBtn.h"
#include "database/DataModule3.h"
#include "database/QRFrame.h"
#include "platform/visual/printers.h"
#include "tests/console/main_fixture.h"
#include "tests/platform/report_readers.h"
#include "tests/platform/winharness.h"
#include "tests/support/framelog.h"
#include "tests/support/grab.h"
#include "tests/support/printanswer.h"
#include "tests/support/testsupport.h"

using namespace mainfixture;

namespace {

// Unit IDs run on from here without gaps, so row i of a full test is unit FirstUnit + i on seat
// 101 + i. The tests go from a row to its ID and back by this sum.
constexpr DWORD FirstUnit = 0x2001;
constexpr int Units = 10;
// The values of the Yes and No buttons in a Windows message box, queued in messages.answers before
// the call that asks the question.
constexpr int Yes = 6, No = 7;

// Pumps until done or the time is up.
template <class F>
bool PumpFor(F done, int ms) {
  // The difference of two unsigned tick counts stays right even when the counter wraps to zero in
  // between.
  const DWORD start = GetTickCount();
  // The condition is tried before the time limit, so one that already holds returns true without
  // pumping. It runs again after every round of events, which lets a caller change the simulated
  // unit from inside it.
  while (!done()) {
    if (GetTickCount() - start > static_cast<DWORD>(ms)) return false;
    ProcessPendingEvents();
    Sleep(5);
  }
  return true;
}

// Holds what the window tests share: ten simulated units with seats, the database module in the
// global DM3, and report services that answer without dialogs. The window itself waits for Open(),
// so a test can first swap DM3.
class UnitTestWindow : public MainWindow {
protected:
  void SetUp() override {
    MainWindow::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so it has to be checked here
    // before the units are used.
    if (HasFatalFailure()) return;
    // The raw battery level 200 is what the window later shows as 5.9 Volt.
    unit.AddUnits(Units, FirstUnit, 200);
    unit.SetUnitTestDelay(std::chrono::milliseconds(20));
    Create();
    ASSERT_EQ(form->CentralUnitStatus, 0);
    std::vector<seatinfo> seats;
    for (int i = 0; i < Units; ++i) {
      seatinfo s;
      s.DelegateID = i + 1;
      s.SeatNumber = 101 + i;
      s.DelegateUnitID = static_cast<std::int32_t>(FirstUnit + i);
      // Seats with an even index are present: 101, 103, 105, 107 and 109. A test of present units
      // only therefore covers five of the ten.
      s.PresentAndVoting = i % 2 == 0;
      seats.push_back(s);
    }
    SeatInfo().Publish(seats);

    DM3 = new TDM3(nullptr);
    // The root comes from the main form, so the form must have been created before this.
    DM3->DatabaseRoot = form->DatabaseRoot;
    DM3->AppDir = VR_PROGRAM_DIR;
    DM3->DataModuleCreate();

    // The services are global and the replacements below capture this fixture, so the old set is
    // kept and put back in TearDown.
    savedServices = ReportServices();
    // Report errors land in the same list as the message boxes, so one search covers both.
    ReportServices().ShowError = [this](const String& t) { messages.texts.push_back(t); };
    ReportServices().Wait = [](DWORD) {};
    ReportServices().ReportHeader = [] { return String(); };
    ReportServices().RunSaveDialog = [this](TSaveDialog& d) {
      saveTitles.push_back(d.Title);
      // An empty queue acts as the operator cancelling the dialog; each queued name serves one
      // save.
      if (saveFiles.empty()) return false;
      d.FileName = saveFiles.front();
      saveFiles.pop_front();
      return true;
    };
    ReportServices().ReadExportDir = [this] { return files.str(); };
    ReportServices().WriteExportDir = [](const String&) {};
  }
  void TearDown() override {
    // The window goes before the data module whose table it uses. Deleting a null pointer does
    // nothing, so a test that never opened the window is fine too.
    delete win;
    win = nullptr;
    delete DM3;
    DM3 = nullptr;
    ReportServices() = savedServices;
    SeatInfo().Publish({});
    MainWindow::TearDown();
  }

  void Open() {
    win = new TDelegateUnitTestForm(nullptr);
    // The window reads real time plus an offset, so a test can jump past hours of planned time
    // without waiting.
    win->Clock = [this] { return GetTickCount() + clockAhead; };
    win->Show();
    winharness::Pump();
  }
  TDelegateUnitTestForm::testunit& Row(int i) { return win->TestUnits[static_cast<size_t>(i)]; }
  bool CloseQuery() {
    // Starts as true, so a false result can only come from the handler refusing to close.
    bool can = true;
    win->FormCloseQuery(win, can);
    return can;
  }
  // Time-outs of 2 s, the least the window offers.
  void ShortTimeout() { win->ShowTryTimeoutScEditUpDown->SetPosition(2); }
  // The test's clock past its planned time: the pass under way ends it.
  bool RunToEnd(int ms = 15000) {
    // 200,000 s in milliseconds, beyond both the 80 s of the contact test and the 86,400 s of a
    // 24-hour run. PumpFor keeps to the real clock, so ms is still real waiting time.
    clockAhead = 200000u * 1000u;
    return PumpFor([this] { return win->TestState == 3; }, ms);
  }
  std::vector<String> Verdicts() {
    std::vector<String> out;
    for (const auto& u : win->TestUnits) out.push_back(u.Status);
    return out;
  }
  // Counts over the whole log since the fixture began. After an earlier run in the same test,
  // compare with a count taken before the new start.
  size_t Asked(DWORD id) const { return framelog::Count(unit, 0x49, id); }

  TDelegateUnitTestForm* win = nullptr;
  DWORD clockAhead = 0;
  testsupport::TempDir files;
  std::deque<String> saveFiles;
  std::vector<String> saveTitles;
  TReportServices savedServices;
};

TEST_F(UnitTestWindow, ContactTestWhereEveryUnitAnswersPassesAndExportsOneLinePerUnit) {
  Open();
  EXPECT_EQ(win->Caption(), "Testa delegatenhet");
  EXPECT_EQ(win->TestTimeEdit->Text(), "00:01:20");  // (3 + 1) x 10 x 2 s
  EXPECT_EQ(win->ShowTestCountScEdit->Text(), "10");
  EXPECT_EQ(win->ShowStateScEdit->Text(), "Stopp");
  EXPECT_TRUE(win->StartButton->Enabled());
  EXPECT_FALSE(win->DoneButton->Enabled());
  EXPECT_FALSE(win->PrintButton->Enabled());
  EXPECT_FALSE(win->ExportScMenuButton->Enabled());
  // The second kind of test proposes a fixed 24 hours; going back to the first works the time out
  // again from retries, units and time-out.
  win->TestHowRadioGroup->SetItemIndex(1);
  EXPECT_EQ(win->TestTimeEdit->Text(), "24:00:00");
  win->TestHowRadioGroup->SetItemIndex(0);
  // One retry gives (1 + 1) x 10 x 2 s = 40 s.
  win->RetryCountUpDown->SetPosition(1);
  EXPECT_EQ(win->TestTimeEdit->Text(), "00:00:40");
  win->RetryCountUpDown->SetPosition(3);
  EXPECT_EQ(win->TestTimeEdit->Text(), "00:01:20");

  win->StartButtonClick(win->StartButton);
  EXPECT_EQ(win->ShowStateScEdit->Text(), "Kör");
  EXPECT_FALSE(win->StartButton->Enabled());
  EXPECT_TRUE(win->DoneButton->Enabled());
  EXPECT_FALSE(win->TestWhatRadioGroup->Enabled());
  // A whole pass answered, live in the grid.
  ASSERT_TRUE(PumpFor([this] { return Row(Units - 1).GoodContacts >= 1; }, 10000));
  // While the test runs an answering unit is only active; the verdict comes when the test has
  // finished.
  EXPECT_EQ(Row(0).Status, "Aktiv");
  // The decimal separator follows the machine's settings, so either form may be right.
  EXPECT_EQ(Row(0).BatteryText, FormatSettings.DecimalSeparator == U',' ? "5,9 Volt" : "5.9 Volt");
  const QImage image = winharness::Grab(win);
  testsupport::SaveGrab(image, "delegate_unit_test_running");
  // The grid draws the rows itself: the first row's status cell has text.
  const TRect cell = win->TestShowStringGrid->CellRect(2, 1);
  const TPoint origin = win->TestShowStringGrid->ClientToScreen(Point(0, 0));
  const TPoint formOrigin = win->ClientToScreen(Point(0, 0));
  int dark = 0;
  for (int x = cell.Left; x < cell.Right; ++x)
    for (int y = cell.Top; y < cell.Bottom; ++y) {
      // Cell coordinates count from the grid's corner and the image from the form's, so the pixel
      // is shifted by the distance between the two origins.
      const QRgb p = image.pixel(origin.X - formOrigin.X + x, origin.Y - formOrigin.Y + y);
      dark += qGray(p) < 100;
    }
  EXPECT_GT(dark, 10);

  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(win->ShowStateScEdit->Text(), "Klar");
  EXPECT_EQ(Verdicts(), std::vector<String>(Units, "Godkänd"));
  EXPECT_EQ(win->ResultText, "Testen av delegatenheter lyckades.");
  ASSERT_FALSE(messages.texts.empty());
  EXPECT_EQ(messages.texts.back(), win->ResultText + "\r\n\r\n" + LoadStr(17096));
  EXPECT_TRUE(win->PrintButton->Enabled());
  EXPECT_TRUE(win->ExportScMenuButton->Enabled());
  EXPECT_TRUE(win->StartButton->Enabled());
  EXPECT_EQ(DM3->DelegateUnitTestTable->RecordCount(), Units);

  const String rtf = files.str() + "/units.rtf";
  // Queued before the click, because the save dialog takes its name during the click.
  saveFiles.push_back(rtf);
  win->AsRTFMenuClick(win->AsRTFMenu);
  ASSERT_FALSE(saveTitles.empty());
  EXPECT_EQ(saveTitles.back(), "Delegatlista som RTF...");
  std::vector<std::string> seatsInOrder;
  for (const auto& line : reportreaders::ParseRtf(testsupport::ReadFile(rtf))) {
    if (line.size() < 3) continue;
    const std::string joined = [&] {
      std::string s;
      for (const auto& c : line) s += c + "|";
      return s;
    }();
    // Headings and other lines without a verdict drop out here, leaving the unit lines.
    if (joined.find("Godkänd") == std::string::npos) continue;
    // The line's first cell with text is its seat.
    for (const auto& c : line)
      if (!c.empty()) {
        seatsInOrder.push_back(c);
        break;
      }
  }
  std::vector<std::string> expected;
  for (int i = 0; i < Units; ++i) expected.push_back(std::to_string(101 + i));
  // Comparing whole lists also checks the order and that no seat is missing or repeated.
  EXPECT_EQ(seatsInOrder, expected);

  // Printed through the main window's print dialog on a machine without a
  // print queue: a PDF file holding the verdicts.
  ReportServices().RunPrintDialog = [this] { return ExecuteReportPrintDialog(*form->PrintDialog); };
  // The printer object is shared, so its file name is cleared before and after to keep one print
  // job from steering the next.
  Printer()->SetFileName("");
  const String pdf = files.str() + "/units.pdf";
  {
    printanswer::PrintIntoPdf operatorAnswers(pdf);
    win->PrintButtonClick(win->PrintButton);
    EXPECT_EQ(operatorAnswers.PrintDialogs(), 1);
    ASSERT_FALSE(operatorAnswers.Printers().isEmpty());
    EXPECT_EQ(operatorAnswers.Printers().back().toStdString(), TPrinter::PdfTargetName());
  }
  Printer()->SetFileName("");
  // Searching backwards from position 0 can only match at the very start, so this tests the file's
  // first four characters.
  EXPECT_EQ(testsupport::ReadFile(pdf).rfind("%PDF", 0), 0u);
  bool haveText = false;
  const std::string pdfText = reportreaders::PdfText(pdf, &haveText);
  EXPECT_TRUE(haveText) << "pdftotext";
  for (const std::string& want : {LoadStr(17100), std::string("101"), std::string("Godkänd")})
    EXPECT_NE(pdfText.find(want), std::string::npos) << want << " in\n" << pdfText;

  // Closing with results asks first; Nej keeps the window, Ja empties the table.
  messages.answers.push_back(No);
  EXPECT_FALSE(CloseQuery());
  EXPECT_TRUE(messages.Saw(17001));
  messages.answers.push_back(Yes);
  // Close asks the question itself and uses up the queued Yes. The table is closed afterwards and
  // must be opened again to count its records.
  win->Close();
  EXPECT_FALSE(DM3->DelegateUnitTestTable->Active());
  ASSERT_TRUE(DM3->OpenTable());
  EXPECT_EQ(DM3->DelegateUnitTestTable->RecordCount(), 0);
}

TEST_F(UnitTestWindow, LostUnitIsSkippedAndFailsAndAUnitThatMissedOnceWarns) {
  Open();
  ShortTimeout();
  const DWORD lost = FirstUnit + 2, missedOnce = FirstUnit + 4;
  unit.SetUnitSilent(lost, true);
  // Silent only until its first miss; the wait further down switches it on again.
  unit.SetUnitSilent(missedOnce, true);
  win->StartButtonClick(win->StartButton);

  // A report from another unit than the one under test changes nothing.
  ASSERT_TRUE(PumpFor([&] { return win->UnitUnderTest == lost; }, 5000));
  // A copy, since Row() refers to the live rows and would compare them with themselves.
  const auto before = win->TestUnits;
  form->UnitReportReceived(static_cast<int>(FirstUnit + 3), 100);
  EXPECT_EQ(win->UnitUnderTest, lost);
  for (int i = 0; i < Units; ++i) {
    EXPECT_EQ(Row(i).Status, before[static_cast<size_t>(i)].Status) << i;
    EXPECT_EQ(Row(i).GoodContacts, before[static_cast<size_t>(i)].GoodContacts) << i;
  }

  // The unit that misses once answers from then on.
  ASSERT_TRUE(PumpFor(
      [&] {
        if (Row(4).FailedContacts == 1) unit.SetUnitSilent(missedOnce, false);
        return Row(2).Status == "Ingen kontakt";
      },
      20000));
  EXPECT_EQ(Row(2).FailedContacts, 3);
  EXPECT_EQ(win->FailedUnits, 1);
  EXPECT_EQ(win->ShowFailCountScEdit->Text(), "1");
  EXPECT_EQ(Asked(lost), 3u);
  // Skipped from then on: another whole pass goes by without asking it.
  const int goodBefore = Row(0).GoodContacts;
  // With row 0 at 3 good contacts, the wait lasts until the last row has 5, so at least one whole
  // pass lies between the two counts of questions.
  ASSERT_TRUE(PumpFor([&] { return Row(Units - 1).GoodContacts > goodBefore + 1; }, 10000));
  EXPECT_EQ(Asked(lost), 3u);

  ASSERT_TRUE(RunToEnd());
  std::vector<String> expected(Units, "Godkänd");
  expected[2] = "Ej godkänd";
  expected[4] = "Godkänd med varning";
  EXPECT_EQ(Verdicts(), expected);
  EXPECT_EQ(win->ResultText, LoadStr(17092));
  EXPECT_EQ(win->LostUnits, 1);
  // The lost unit and the one with a warning both count as problems, while only the first counts
  // as lost.
  EXPECT_EQ(win->UnitsWithProblems, 2);
}

TEST_F(UnitTestWindow, RunningTimeTestStoppedInItsFirstPassAndTheClosingQuestions) {
  Open();
  ShortTimeout();
  win->TestHowRadioGroup->SetItemIndex(1);
  // The last two units are silent, so the other eight have answered by the time the pass halts at
  // unit 8, and its time-out leaves room for the closing questions.
  for (int i : {8, 9}) unit.SetUnitSilent(FirstUnit + i, true);
  win->StartButtonClick(win->StartButton);
  ASSERT_TRUE(PumpFor([&] { return win->UnitUnderTest == FirstUnit + 8; }, 5000));

  // Closing during the test asks the stop question; Nej goes on.
  messages.answers.push_back(No);
  EXPECT_FALSE(CloseQuery());
  EXPECT_TRUE(messages.Saw(17003));
  EXPECT_EQ(win->TestState, 1);
  EXPECT_TRUE(win->DoneButton->Enabled());
  // Ja stops it, but the window stays until the pass is finished.
  messages.answers.push_back(Yes);
  EXPECT_FALSE(CloseQuery());
  EXPECT_EQ(win->ShowStateScEdit->Text(), "Avslutar");
  EXPECT_FALSE(win->DoneButton->Enabled());

  // The clock is not moved here: the end comes from the stop alone, once the pass is through.
  ASSERT_TRUE(PumpFor([&] { return win->TestState == 3; }, 15000));
  std::vector<String> expected(Units, "Hela körtiden");
  expected[8] = expected[9] = "Del av körtiden";
  EXPECT_EQ(Verdicts(), expected);
  EXPECT_EQ(win->ResultText, LoadStr(17095) + "\r\n\r\n" + LoadStr(17094));
  EXPECT_EQ(win->ShowRunningTimeScEdit->Text(), "24:00:00");

  // A new start clears the results only when the operator agrees.
  messages.answers.push_back(No);
  win->StartButtonClick(win->StartButton);
  EXPECT_EQ(win->TestState, 3);
  EXPECT_EQ(Row(0).Status, "Hela körtiden");
}

TEST_F(UnitTestWindow, PresentUnitsWithNoTestTimeMakeOnePass) {
  Open();
  win->TestWhatRadioGroup->SetItemIndex(1);
  EXPECT_EQ(win->ShowTestCountScEdit->Text(), "5");
  // Five present units give (3 + 1) x 5 x 2 s = 40 s.
  EXPECT_EQ(win->TestTimeEdit->Text(), "00:00:40");

  // The test-time edit: keys other than digits, ':' and backspace are
  // dropped; Escape puts the time back; an invalid time is refused.
  struct KeyCase {
    char32_t key;
    bool kept;
  };
  for (KeyCase k : {KeyCase{U'a', false}, {U'7', true}, {U':', true}, {8, true}, {U' ', false}, {U'ö', false}}) {
    char32_t key = k.key;
    win->TestTimeEditKeyPress(win->TestTimeEdit, key);
    // The handler drops a key by setting it to 0.
    EXPECT_EQ(key != 0, k.kept) << static_cast<int>(k.key);
  }
  win->TestTimeEdit->SetText("1:60");
  win->TestTimeEditExit(win->TestTimeEdit);
  EXPECT_TRUE(messages.Saw(67));
  // The refused entry leaves the earlier 40 s in force, and Escape then writes that time back into
  // the edit.
  EXPECT_EQ(win->TestTime, 40u);
  char32_t escape = 27;
  win->TestTimeEditKeyPress(win->TestTimeEdit, escape);
  EXPECT_EQ(win->TestTimeEdit->Text(), "00:00:40");
  win->TestTimeEdit->SetText("0");
  win->TestTimeEditExit(win->TestTimeEdit);
  EXPECT_EQ(win->TestTime, 0u);
  EXPECT_EQ(win->TestTimeEdit->Text(), "00:00:00");

  win->StartButtonClick(win->StartButton);
  // With no time planned the test is ending from its start, so the pass under way is the only one
  // and each unit is asked once.
  EXPECT_EQ(win->ShowStateScEdit->Text(), "Avslutar");
  ASSERT_TRUE(PumpFor([&] { return win->TestState == 3; }, 5000));
  EXPECT_EQ(Verdicts(), std::vector<String>(5, "Godkänd"));
  for (int i = 0; i < 5; ++i) {
    // Absent units take no row: row 1 is unit 0x2003, not 0x2002.
    EXPECT_EQ(Row(i).UnitID, FirstUnit + 2 * i);
    EXPECT_EQ(Asked(FirstUnit + 2 * i), 1u);
  }
  EXPECT_EQ(win->ResultText, LoadStr(17090));
}

TEST_F(UnitTestWindow, WithoutItsTableTheTestRunsAndPrintAndExportStayOff) {
  delete DM3;
  DM3 = new TDM3(nullptr);
  // The folder does not exist, so the table cannot open. The swap must come before Open(), and
  // TearDown deletes this module as it would the first.
  DM3->DatabaseRoot = files.str() + "/gone";
  Open();
  EXPECT_EQ(std::count(messages.texts.begin(), messages.texts.end(), LoadStr(17111)), 1);
  win->TestTimeEdit->SetText("0");
  win->TestTimeEditExit(win->TestTimeEdit);
  win->StartButtonClick(win->StartButton);
  ASSERT_TRUE(PumpFor([&] { return win->TestState == 3; }, 5000));
  EXPECT_EQ(Verdicts(), std::vector<String>(Units, "Godkänd"));
  EXPECT_FALSE(win->PrintButton->Enabled());
  EXPECT_FALSE(win->ExportScMenuButton->Enabled());
  // Still one message: neither the start nor the end of the test reports the table again.
  EXPECT_EQ(std::count(messages.texts.begin(), messages.texts.end(), LoadStr(17111)), 1);
  win->Close();
}

TEST_F(UnitTestWindow, ASecondStartWithoutItsTableRunsItsWholeTimeAgain) {
  delete DM3;
  DM3 = new TDM3(nullptr);
  DM3->DatabaseRoot = files.str() + "/gone";
  Open();
  const String wholeTime = win->TestTimeEdit->Text();
  win->StartButtonClick(win->StartButton);
  ASSERT_TRUE(RunToEnd());
  ASSERT_EQ(win->ShowStateScEdit->Text(), "Klar");

  // RunToEnd sets a fixed offset. Were it still in place at the second start, setting it again
  // would move nothing and the run would need its real 80 s, more than the 15 s allowed.
  clockAhead = 0;
  const size_t askedBefore = Asked(FirstUnit);
  win->StartButtonClick(win->StartButton);
  EXPECT_EQ(win->ShowStateScEdit->Text(), "Kör");
  EXPECT_EQ(win->ShowRunningTimeScEdit->Text(), wholeTime);
  // The first pass ends and a second begins: the test time is far from used up.
  ASSERT_TRUE(PumpFor([&] { return Asked(FirstUnit) >= askedBefore + 2; }, 10000));
  EXPECT_EQ(win->ShowStateScEdit->Text(), "Kör");
  ASSERT_TRUE(RunToEnd());
  win->Close();
}

TEST(UnitTestBattery, VoltsFromTheRawLevelWithTheSettingsDecimalSeparator) {
  // The settings are global and other tests read the separator from them. The checks below are
  // EXPECTs, which carry on after a failure, so the restore at the end is still reached.
  const TFormatSettings saved = FormatSettings;
  FormatSettings.DecimalSeparator = U'.';
  // The texts fit raw x 7.5 / 255 rounded to one decimal: 200 gives 5.88, shown as 5.9, and 34
  // gives exactly 1.0.
  const std::pair<int, const char*> cases[] = {{0, "0.0 Volt"}, {200, "5.9 Volt"}, {255, "7.5 Volt"}, {34, "1.0 Volt"}};
  for (const auto& [raw, text] : cases) EXPECT_EQ(TDelegateUnitTestForm::BatteryVoltageText(raw), text) << raw;
  FormatSettings.DecimalSeparator = U',';
  EXPECT_EQ(TDelegateUnitTestForm::BatteryVoltageText(164), "4,8 Volt");  // as the status window writes its volts
  FormatSettings = saved;
}

}  // namespace
