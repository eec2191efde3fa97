/*
 * Runs a radio test of the delegate units: it asks them one at a time, counts answers and misses,
 * and lists, prints or exports a verdict for each. The seat snapshot fills TestUnits,
 * StartButtonClick resets it, and from then on TestNextUnit picks the unit to ask, with UnitReport
 * (an answer) or TickStep (a timeout) leading to the next one. CurrentUnit, UnitUnderTest and
 * TryCountdown describe the single request in flight, and TestState decides whether answers and
 * ticks count at all. When no unit is left to ask, EndEvaluation turns the counts into verdicts,
 * writes the results table and frees the buttons again.
 */
#include "console/DelegateUnitTest.h"

#include <algorithm>
#include <cstdio>

#include "console/main.h"
#include "console/mainwindows.h"
#include "console/splash.h"
#include "controls/sc/ScCommon.h"
#include "controls/sc/ScEdit.h"
#include "controls/sc/ScMenuBtn.h"
#include "database/DataModule3.h"
#include "database/QRDelegateUnitTest.h"
#include "database/QRFrame.h"
#include "engine/confcont.h"
#include "engine/regstri.h"
#include "platform/runtime/formfile.h"
#include "platform/runtime/strings.h"
#include "platform/visual/dialogs.h"

TDelegateUnitTestForm* DelegateUnitTestForm = nullptr;

namespace {

// The numbers are string resource ids. Some ids start a run read by adding an index, so the texts
// behind them must stay consecutive.
constexpr int StrUnitTestCaption = 17000, StrResetQuestion = 17001, StrUnitTestStopQuestion = 17003;
constexpr int StrControlPage = 17005, StrSettingsPage = 17006;
constexpr int StrWhat = 17010, StrAll = 17015, StrUnitTestPresent = 17016;
constexpr int StrHow = 17020, StrContact = 17025, StrRunningTime = 17026;
constexpr int StrUnitTestStart = 17030, StrUnitTestDone = 17031, StrUnitTestPrint = 17032, StrUnitTestExport = 17033;
constexpr int StrAsRTF = 17034, StrAsExcel = 17035, StrFirstColumnTitle = 17040;
constexpr int StrRetries = 17050, StrUnits = 17051, StrUnitTestFailed = 17052, StrState = 17053, StrUnitTestTime = 17054;
// StrFirstState heads four texts, 17060 to 17063, in the order of the state constants below;
// FormCreate loads them into StateTexts.
constexpr int StrTestTime = 17055, StrTimeout = 17056, StrFirstState = 17060;
constexpr int StrActive = 17070, StrNoContact = 17071;
constexpr int StrFailedVerdict = 17075, StrPassed = 17076, StrPassedWithWarning = 17077;
constexpr int StrPartOfRunningTime = 17080, StrWholeRunningTime = 17081;
constexpr int StrContactPassed = 17090, StrContactPassedWithMisses = 17091, StrContactFailed = 17092;
constexpr int StrRunningPassed = 17093, StrStoppedEarly = 17094, StrRunningFailed = 17095;
constexpr int StrBatteryWarning = 17096, StrTableMissing = 17111;
constexpr int StrUnitTestInvalidTime = 67;
constexpr int StrExportRTFTitle = 10308, StrExportExcelTitle = 10312;

// The values index StateTexts. Answers and ticks count only while running or finishing; finishing
// still completes the pass under way.
constexpr BYTE UnitTestStateStopped = 0, UnitTestStateRunning = 1, StateFinishing = 2, StateDone = 3;
// These equal the positions at which FormCreate adds the items to TestHowRadioGroup, so reordering
// the items there changes the test that runs.
constexpr int KindContact = 0, KindRunningTime = 1;
// In seconds: 24 * 60 * 60 = 86400, the preset length of a running-time test.
constexpr int AskAgainDay = 86400;
// As a status this stands for a unit that has not answered yet. It must differ from ActiveText and
// NoContactText, because the test compares the status texts to decide what to do with a unit.
const char* const NotYet = "- - - -";
constexpr char32_t KeyBackspace = 8, KeyEscape = 27;

constexpr int DefaultNo = 1;

// Ties the names used in the form's description to the members and handlers here; renaming a
// component or handler means changing both sides.
const TRegisterClass<TDelegateUnitTestForm, TForm> regUnitTest("TDelegateUnitTestForm", {
    Field("PageControl", &TDelegateUnitTestForm::PageControl),
    Field("ControlTabSheet", &TDelegateUnitTestForm::ControlTabSheet),
    Field("SettingsTabSheet", &TDelegateUnitTestForm::SettingsTabSheet),
    Field("ShowTestCountScEditLabel", &TDelegateUnitTestForm::ShowTestCountScEditLabel),
    Field("ShowTestCountScEdit", &TDelegateUnitTestForm::ShowTestCountScEdit),
    Field("ShowFailCountScEditLabel", &TDelegateUnitTestForm::ShowFailCountScEditLabel),
    Field("ShowFailCountScEdit", &TDelegateUnitTestForm::ShowFailCountScEdit),
    Field("ShowStateScEditLabel", &TDelegateUnitTestForm::ShowStateScEditLabel),
    Field("ShowStateScEdit", &TDelegateUnitTestForm::ShowStateScEdit),
    Field("ShowRunningTimeScEditLabel", &TDelegateUnitTestForm::ShowRunningTimeScEditLabel),
    Field("ShowRunningTimeScEdit", &TDelegateUnitTestForm::ShowRunningTimeScEdit),
    Field("StartButton", &TDelegateUnitTestForm::StartButton),
    Field("DoneButton", &TDelegateUnitTestForm::DoneButton),
    Field("PrintButton", &TDelegateUnitTestForm::PrintButton),
    Field("ExportScMenuButton", &TDelegateUnitTestForm::ExportScMenuButton),
    Field("ExportPopupMenu", &TDelegateUnitTestForm::ExportPopupMenu),
    Field("AsRTFMenu", &TDelegateUnitTestForm::AsRTFMenu),
    Field("AsExcelMenu", &TDelegateUnitTestForm::AsExcelMenu),
    Field("TestShowStringGrid", &TDelegateUnitTestForm::TestShowStringGrid),
    Field("TestWhatRadioGroup", &TDelegateUnitTestForm::TestWhatRadioGroup),
    Field("TestHowRadioGroup", &TDelegateUnitTestForm::TestHowRadioGroup),
    Field("ShowRetryCountLabel", &TDelegateUnitTestForm::ShowRetryCountLabel),
    Field("ShowRetryCountScEdit", &TDelegateUnitTestForm::ShowRetryCountScEdit),
    Field("RetryCountUpDown", &TDelegateUnitTestForm::RetryCountUpDown),
    Field("TestTimeScEditLabel", &TDelegateUnitTestForm::TestTimeScEditLabel),
    Field("TestTimeEdit", &TDelegateUnitTestForm::TestTimeEdit),
    Field("ShowTryTimeoutScEditLabel", &TDelegateUnitTestForm::ShowTryTimeoutScEditLabel),
    Field("ShowTryTimeoutScEdit", &TDelegateUnitTestForm::ShowTryTimeoutScEdit),
    Field("ShowTryTimeoutScEditUpDown", &TDelegateUnitTestForm::ShowTryTimeoutScEditUpDown),
    Field("SaveDialog", &TDelegateUnitTestForm::SaveDialog),
    Handler("FormCreate", &TDelegateUnitTestForm::FormCreate),
    Handler("FormShow", &TDelegateUnitTestForm::FormShow),
    Handler("FormHide", &TDelegateUnitTestForm::FormHide),
    Handler("FormCloseQuery", &TDelegateUnitTestForm::FormCloseQuery),
    Handler("FormClose", &TDelegateUnitTestForm::FormClose),
    Handler("FormResize", &TDelegateUnitTestForm::FormResize),
    Handler("TestWhatRadioGroupClick", &TDelegateUnitTestForm::TestWhatRadioGroupClick),
    Handler("TestHowRadioGroupClick", &TDelegateUnitTestForm::TestHowRadioGroupClick),
    Handler("ShowRetryCountScEditChange", &TDelegateUnitTestForm::ShowRetryCountScEditChange),
    Handler("TestTimeEditKeyPress", &TDelegateUnitTestForm::TestTimeEditKeyPress),
    Handler("TestTimeEditExit", &TDelegateUnitTestForm::TestTimeEditExit),
    Handler("StartButtonClick", &TDelegateUnitTestForm::StartButtonClick),
    Handler("DoneButtonClick", &TDelegateUnitTestForm::DoneButtonClick),
    Handler("PageControlChanging", &TDelegateUnitTestForm::PageControlChanging),
    Handler("TestShowStringGridDrawCell", &TDelegateUnitTestForm::TestShowStringGridDrawCell),
    Handler("PrintButtonClick", &TDelegateUnitTestForm::PrintButtonClick),
    Handler("AsRTFMenuClick", &TDelegateUnitTestForm::AsRTFMenuClick),
    Handler("AsExcelMenuClick", &TDelegateUnitTestForm::AsExcelMenuClick),
});

String Decimal(long long v) { return Format("%lld", v); }
String Hms(std::uint32_t seconds) { return TMainForm::FormatSeconds(static_cast<int>(seconds)); }

// Printing and both exports start from this one job. Walked is null without the data module, and
// Create makes the report type that Export later casts to.
TReportJob UnitTestReportJob(TDelegateUnitTestForm* window) {
  TReportJob job;
  job.Window = window;
  job.Owner = window->Owner();
  job.Walked = DM3 ? DM3->DelegateUnitTestTable : nullptr;
  job.Create = [](TComponent* owner) -> TQuickRep* { return new TDelegateUnitTestQuickReport(owner); };
  job.WaitAfter = false;
  job.FileName = LoadStr(17100);  // the report's title
  return job;
}

}  // namespace

// The control classes are registered before the description that uses them is read. Clock is a
// member function object giving milliseconds, and all times of the test are differences of its
// values.
TDelegateUnitTestForm::TDelegateUnitTestForm(TComponent* AOwner) : TForm(AOwner) {
  RegisterScClasses();
  RegisterGridsClasses();
  Clock = [] { return GetTickCount(); };
  ReadComponentRes(this);
  DelegateUnitTestForm = this;
  AfterConstruction();
}

TDelegateUnitTestForm::~TDelegateUnitTestForm() {
  if (DelegateUnitTestForm == this) DelegateUnitTestForm = nullptr;
  // The report source captured this window's pointer in FormCreate, so it has to go before the
  // window does.
  UnitTestReportSource() = nullptr;
}

// ---------------------------------------------------------------- creation

void TDelegateUnitTestForm::FormCreate(TObject*) {
  SetCaption(LoadStr(StrUnitTestCaption));
  ControlTabSheet->SetCaption(LoadStr(StrControlPage));
  SettingsTabSheet->SetCaption(LoadStr(StrSettingsPage));
  ShowTestCountScEditLabel->SetCaption(LoadStr(StrUnits));
  ShowFailCountScEditLabel->SetCaption(LoadStr(StrUnitTestFailed));
  ShowStateScEditLabel->SetCaption(LoadStr(StrState));
  ShowRunningTimeScEditLabel->SetCaption(LoadStr(StrUnitTestTime));
  StartButton->SetCaption(LoadStr(StrUnitTestStart));
  DoneButton->SetCaption(LoadStr(StrUnitTestDone));
  PrintButton->SetCaption(LoadStr(StrUnitTestPrint));
  ExportScMenuButton->SetCaption(LoadStr(StrUnitTestExport));
  AsRTFMenu->SetCaption(LoadStr(StrAsRTF));
  AsExcelMenu->SetCaption(LoadStr(StrAsExcel));
  TestWhatRadioGroup->SetCaption(LoadStr(StrWhat));
  TestWhatRadioGroup->Items()->Clear();
  TestWhatRadioGroup->Items()->Add(LoadStr(StrAll));
  TestWhatRadioGroup->Items()->Add(LoadStr(StrUnitTestPresent));
  TestHowRadioGroup->SetCaption(LoadStr(StrHow));
  TestHowRadioGroup->Items()->Clear();
  TestHowRadioGroup->Items()->Add(LoadStr(StrContact));
  TestHowRadioGroup->Items()->Add(LoadStr(StrRunningTime));
  ShowRetryCountLabel->SetCaption(LoadStr(StrRetries));
  TestTimeScEditLabel->SetCaption(LoadStr(StrTestTime));
  ShowTryTimeoutScEditLabel->SetCaption(LoadStr(StrTimeout));
  // StateTexts[i] belongs to state i, which is why ShowState can index it directly.
  for (int i = 0; i < 4; ++i) StateTexts[i] = LoadStr(StrFirstState + i);
  ActiveText = LoadStr(StrActive);
  NoContactText = LoadStr(StrNoContact);

  // The current bounds serve as defaults, so a first start without stored values keeps the size
  // and place of the description. FormHide writes the same four values back.
  SetWidth(ReadRegistryInteger(regstri::DelegateUnitTestFormWidth, Width()));
  SetHeight(ReadRegistryInteger(regstri::DelegateUnitTestFormHeight, Height()));
  SetLeft(ReadRegistryInteger(regstri::DelegateUnitTestFormLeft, Left()));
  SetTop(ReadRegistryInteger(regstri::DelegateUnitTestFormTop, Top()));
  UnitUnderTest = 0;
  TryCountdown = 0;

  // The report gets its values through this function when it asks for them, not when the test
  // ends. It reads the setting controls as they stand then, so settings changed after a test would
  // no longer fit its results; ConfirmReset on a page change guards against that.
  UnitTestReportSource() = [this] {
    TUnitTestReportValues v;
    const int what = TestWhatRadioGroup->ItemIndex(), how = TestHowRadioGroup->ItemIndex();
    // A radio group without a selection has index -1, which must not be used to fetch an item; the
    // field then keeps its default.
    if (what >= 0) v.TestWhat = TestWhatRadioGroup->Items()->Strings(what);
    if (how >= 0) v.TestHow = TestHowRadioGroup->Items()->Strings(how);
    v.TestTime = TestTimeEdit->Text();
    v.RunningTime = Hms(ElapsedTime);
    v.RetryCount = ShowRetryCountScEdit->Text();
    v.Timeout = ShowTryTimeoutScEdit->Text();
    v.TestCount = Decimal(UnitCount);
    v.FailCount = Decimal(FailedUnits);
    v.Comments = ResultText;
    return v;
  };
  AdvanceStartupProgress();
}

void TDelegateUnitTestForm::FormShow(TObject*) {
  // Without its table the test still runs and shows its verdicts; only the
  // results cannot be printed or exported.
  TableMissing = !DM3 || !DM3->OpenTable();
  if (TableMissing) ShowMainMessage(LoadStr(StrTableMissing), mainmessage::IconWarning, mainmessage::ButtonsOK, 0);
  // Seven titles, one for each grid column, each cut to at most 64 characters.
  for (int i = 0; i < 7; ++i) ColumnTitles[i] = LoadStr(StrFirstColumnTitle + i).substr(0, 64);
  DoneButton->SetEnabled(false);
  EnableResults(false);
  PageControl->SetActivePageIndex(0);
  RetryCountUpDown->SetPosition(3);
  ShowTryTimeoutScEditUpDown->SetPosition(4);
  ShowState(UnitTestStateStopped);
  // Set anew so that both clicks run, which build the list and its time.
  TestWhatRadioGroup->SetItemIndex(-1);
  TestWhatRadioGroup->SetItemIndex(0);
  TestHowRadioGroup->SetItemIndex(-1);
  TestHowRadioGroup->SetItemIndex(0);
  FormResize(this);
}

void TDelegateUnitTestForm::FormHide(TObject*) {
  if (!SettingsRegistry) return;
  SettingsRegistry->WriteInteger(regstri::DelegateUnitTestFormWidth, Width());
  SettingsRegistry->WriteInteger(regstri::DelegateUnitTestFormHeight, Height());
  SettingsRegistry->WriteInteger(regstri::DelegateUnitTestFormLeft, Left());
  SettingsRegistry->WriteInteger(regstri::DelegateUnitTestFormTop, Top());
}

// ---------------------------------------------------------------- settings

int TDelegateUnitTestForm::Retries() const { return RetryCountUpDown->Position(); }
int TDelegateUnitTestForm::TryTimeout() const { return ShowTryTimeoutScEditUpDown->Position(); }

// Rebuilds the test list from the seats as they are now; later seat changes do not reach it until
// the next rebuild. Seats without a unit are left out, so every listed UnitID is nonzero, which
// TestNextUnit and UnitReport rely on. With the second choice, seats not present and voting are
// left out too.
void TDelegateUnitTestForm::TestWhatRadioGroupClick(TObject*) {
  const bool presentOnly = TestWhatRadioGroup->ItemIndex() == 1;
  TestUnits.clear();
  SeatSnapshotPtr snapshot = SeatInfo().SeatInfo();
  for (const seatinfo& s : snapshot->Seats) {
    if (s.DelegateUnitID == 0 || (presentOnly && !s.PresentAndVoting)) continue;
    testunit u;
    u.Seat = Decimal(s.SeatNumber);
    u.UnitID = static_cast<std::uint32_t>(s.DelegateUnitID);
    u.UnitText = Decimal(u.UnitID);
    u.Status = NotYet;
    u.RunningTimeText = NotYet;
    u.BatteryText = NotYet;
    u.GoodText = "0";
    u.FailedText = "0";
    TestUnits.push_back(u);
  }
  UnitCount = static_cast<int>(TestUnits.size());
  // One row for the titles plus one per unit, and at least two rows in all. With an empty list the
  // second row stays blank, as the draw handler returns early for it.
  TestShowStringGrid->SetRowCount(std::max(UnitCount + 1, 2));
  FailedUnits = 0;
  ElapsedTime = 0;
  ShowFailedCount(FailedUnits);
  // Must come before the remaining time is shown, which is worked out from TestTime. A test time
  // typed in earlier is replaced by the preset here.
  ComputeTestTime();
  ShowRemainingTime(ElapsedTime);
  StartButton->SetEnabled(UnitCount > 0);
  ShowTestCount(UnitCount);
  Repaint();
}

void TDelegateUnitTestForm::TestHowRadioGroupClick(TObject*) { ComputeTestTime(); }

void TDelegateUnitTestForm::ShowRetryCountScEditChange(TObject*) { ComputeTestTime(); }

// Presets the length for the chosen kind of test. A contact test gets two seconds for each unit
// and try, counting one try more than the retries: 3 retries and 10 units give (3 + 1) * 10 * 2 =
// 80 seconds. Without a choice the time is zero.
void TDelegateUnitTestForm::ComputeTestTime() {
  switch (TestHowRadioGroup->ItemIndex()) {
    case KindContact: TestTime = static_cast<std::uint32_t>((Retries() + 1) * UnitCount * 2); break;
    case KindRunningTime: TestTime = AskAgainDay; break;
    default: TestTime = 0; break;
  }
  TestTimeEdit->SetText(Hms(TestTime));
}

// Lets through digits, colons and backspace; setting Key to 0 swallows anything else. Escape puts
// back the last accepted time.
void TDelegateUnitTestForm::TestTimeEditKeyPress(TObject*, char32_t& Key) {
  if (Key == KeyEscape) {
    TestTimeEdit->SetText(Hms(TestTime));
    Key = 0;
    return;
  }
  if (Key == KeyBackspace || (Key >= U'0' && Key <= U'9') || Key == U':') return;
  Key = 0;
}

// A negative result marks text that is no time: the message appears, the focus returns to the
// field and TestTime keeps its old value. A good entry is written back in the normal format, and
// the remaining time follows at once, even during a run.
void TDelegateUnitTestForm::TestTimeEditExit(TObject*) {
  const int seconds = TMainForm::ParseTimeText(TestTimeEdit->Text());
  if (seconds < 0) {
    ShowMainMessage(LoadStr(StrUnitTestInvalidTime), mainmessage::IconStop, mainmessage::ButtonsOK, 0);
    if (TestTimeEdit->CanFocus()) TestTimeEdit->SetFocus();
    return;
  }
  TestTime = static_cast<std::uint32_t>(seconds);
  TestTimeEdit->SetText(Hms(TestTime));
  ShowRemainingTime(ElapsedTime);
}

// ---------------------------------------------------------------- display

void TDelegateUnitTestForm::ShowTestCount(int n) { ShowTestCountScEdit->SetText(Decimal(n)); }
void TDelegateUnitTestForm::ShowFailedCount(int n) { ShowFailCountScEdit->SetText(Decimal(n)); }

// Sets the state that steers the test together with its text, so the two cannot drift apart.
// Numbers outside 0 to 3 change nothing, which also keeps the index within StateTexts.
void TDelegateUnitTestForm::ShowState(int state) {
  if (state < 0 || state > 3) return;
  TestState = static_cast<BYTE>(state);
  ShowStateScEdit->SetText(StateTexts[state]);
}

// The values are unsigned, so a plain subtraction would wrap to a huge number once the time is
// exceeded. With TestTime 80, an elapsed 30 shows 50 seconds and an elapsed 81 shows zero.
void TDelegateUnitTestForm::ShowRemainingTime(std::uint32_t elapsed) {
  ShowRunningTimeScEdit->SetText(TestTime < elapsed ? Hms(0) : Hms(TestTime - elapsed));
}

// Each step of the raw level adds about 0.0293 volts, and one decimal is shown: a level of 200
// gives 200 * 0.01953125 * 1.5 = 5.86, shown as "5.9 Volt".
String TDelegateUnitTestForm::BatteryVoltageText(int raw) {
  return Format("%03.1f", raw * 0.01953125 * 1.5) + " Volt";
}

void TDelegateUnitTestForm::Repaint() { TestShowStringGrid->Invalidate(); }

// Retries and timeout are read afresh for each request, so they are locked during a run. The test
// time is not locked: a new value counts from the next unit on.
void TDelegateUnitTestForm::EnableSettings(bool on) {
  TestWhatRadioGroup->SetEnabled(on);
  TestHowRadioGroup->SetEnabled(on);
  RetryCountUpDown->SetEnabled(on);
  ShowTryTimeoutScEditUpDown->SetEnabled(on);
}

// The enabled state of these two buttons also tells ConfirmReset that results exist. Without the
// table they stay disabled, and so no question is asked about losing results.
void TDelegateUnitTestForm::EnableResults(bool on) {
  on = on && !TableMissing;
  PrintButton->SetEnabled(on);
  ExportScMenuButton->SetEnabled(on);
}

// ---------------------------------------------------------------- the test

bool TDelegateUnitTestForm::ConfirmReset() {
  if (PrintButton->Enabled() || ExportScMenuButton->Enabled()) {
    if (ShowMainMessage(LoadStr(StrResetQuestion), mainmessage::IconQuestion, mainmessage::ButtonsYesNo, DefaultNo) != mainmessage::AnswerYes)
      return false;
    TestWhatRadioGroupClick(this);
  }
  EnableResults(false);
  ShowState(UnitTestStateStopped);
  return true;
}

void TDelegateUnitTestForm::StartButtonClick(TObject*) {
  if (!ConfirmReset()) return;
  StartButton->SetEnabled(false);
  DoneButton->SetEnabled(true);
  EnableResults(false);
  EnableSettings(false);
  // Taken after the question in ConfirmReset, so the time spent answering does not count towards
  // the test.
  StartTick = Clock();
  // A list not rebuilt since the last run (no results table) keeps that
  // run's time and losses: each start counts from nothing.
  ElapsedTime = 0;
  FailedUnits = 0;
  ShowFailedCount(FailedUnits);
  ShowRemainingTime(ElapsedTime);
  // Besides clearing the counts, this replaces the verdicts EndEvaluation left in Status.
  // TestNextUnit skips units by that text, so each unit must start as not yet answered.
  for (testunit& u : TestUnits) {
    u.Status = NotYet;
    u.RunningTime = 0;
    u.RunningTimeText = Hms(0);
    u.BatteryRaw = 0;
    u.BatteryText = NotYet;
    u.GoodContacts = 0;
    u.GoodText = "0";
    u.FailedContacts = 0;
    u.FailedText = "0";
    u.FailuresInRow = 0;
  }
  // Set before the first request, because TestNextUnit moves the state on to finishing at once
  // when the test time is zero. Even then one full pass is made.
  ShowState(UnitTestStateRunning);
  TestNextUnit(true);
}

// Chooses the next unit and sends its request; returns the unit's number, or 0 when the test has
// ended. It goes through the list in order, leaving out units given up as lost, and starts again
// at the top while time remains. The old request is cancelled first, so that a late answer to it
// finds no match.
std::uint32_t TDelegateUnitTestForm::TestNextUnit(bool restart) {
  UnitUnderTest = 0;
  TryCountdown = 0;
  // Reaching the time only shows the finishing state here; the remaining units of this pass are
  // still asked, so the test can run somewhat past its time.
  if (ElapsedTime >= TestTime) ShowState(StateFinishing);
  auto askable = [this](int i) { return TestUnits[static_cast<size_t>(i)].Status != NoContactText; };
  int next = restart ? 0 : CurrentUnit + 1;
  if (restart) TimeoutCount = 0;
  while (next < UnitCount && !askable(next)) ++next;
  if (next >= UnitCount) {
    // A further pass needs time left, at least one unit not lost, and a Done button still enabled.
    // DoneButtonClick disables that button, which is how the operator's stop takes effect at the
    // end of the pass.
    const bool anotherPass =
        !restart && ElapsedTime < TestTime && FailedUnits < UnitCount && DoneButton->Enabled();
    next = UnitCount;
    if (anotherPass) {
      // TimeoutCount covers one pass, so it starts anew with each.
      TimeoutCount = 0;
      next = 0;
      while (next < UnitCount && !askable(next)) ++next;
    }
    if (next >= UnitCount) {
      EndEvaluation();
      return 0;
    }
  }
  CurrentUnit = next;
  UnitUnderTest = TestUnits[static_cast<size_t>(CurrentUnit)].UnitID;
  if (UnitUnderTest != 0) {
    // Without a controller nothing is sent, but the countdown still runs, so the unit collects
    // misses like one that does not answer.
    if (ConfController) ConfController->SendUnitTestRequest(UnitUnderTest, 0);
    TryCountdown = TryTimeout();
  }
  return UnitUnderTest;
}

// Takes an answer. Only the unit being asked counts; an answer that arrives after its timeout,
// when another unit is being asked, is dropped. An answer ends the row of misses and moves on to
// the next unit without waiting for a tick.
void TDelegateUnitTestForm::UnitReport(std::uint32_t unit, int level) {
  if (TestState != UnitTestStateRunning && TestState != StateFinishing) return;
  if (unit == 0 || unit != UnitUnderTest) return;
  testunit& u = TestUnits[static_cast<size_t>(CurrentUnit)];
  // Milliseconds to whole seconds, cut down: 4999 gives 4. This is read from the clock, as
  // ElapsedTime is only as fresh as the last tick.
  u.RunningTime = static_cast<std::int32_t>((Clock() - StartTick) / 1000);
  u.RunningTimeText = Hms(static_cast<std::uint32_t>(u.RunningTime));
  u.Status = ActiveText;
  u.BatteryRaw = level;
  u.BatteryText = BatteryVoltageText(level);
  u.GoodText = Decimal(++u.GoodContacts);
  u.FailuresInRow = 0;
  Repaint();
  TestNextUnit(false);
}

// One step of time: refreshes the remaining time, then counts down the request in flight. A
// countdown of zero or less means that no request is waiting for its timeout.
void TDelegateUnitTestForm::TickStep() {
  if (TestState != UnitTestStateRunning && TestState != StateFinishing) return;
  ElapsedTime = (Clock() - StartTick) / 1000;
  ShowRemainingTime(ElapsedTime);
  // With a timeout of 4 the first three ticks leave 3, 2 and 1 and return here; the fourth reaches
  // 0 and goes on to record a miss.
  if (TryCountdown <= 0 || --TryCountdown > 0) return;
  ++TimeoutCount;
  testunit& u = TestUnits[static_cast<size_t>(CurrentUnit)];
  u.FailedText = Decimal(++u.FailedContacts);
  u.RunningTime = static_cast<std::int32_t>(ElapsedTime);
  u.RunningTimeText = Hms(ElapsedTime);
  // A miss is not repeated at once; the unit's turn comes again in the next pass. With 3 retries
  // the third miss in a row marks the unit lost, while an answer in between sets the row back to
  // 0. A lost unit is no longer asked, so it enters FailedUnits just once.
  if (++u.FailuresInRow == Retries()) {
    u.Status = NoContactText;
    ShowFailedCount(++FailedUnits);
  }
  Repaint();
  TestNextUnit(false);
}

// After a Yes the test does not stop on the spot: the pass under way is finished, and TestNextUnit
// then calls EndEvaluation instead of beginning another.
void TDelegateUnitTestForm::DoneButtonClick(TObject*) {
  if (ShowMainMessage(LoadStr(StrUnitTestStopQuestion), mainmessage::IconQuestion, mainmessage::ButtonsYesNo, DefaultNo) != mainmessage::AnswerYes) return;
  DoneButton->SetEnabled(false);
  ShowState(StateFinishing);
}

// Ends the run and gives the verdicts. The state changes first, so that ticks and answers arriving
// from here on, also while the closing message is open, are ignored.
void TDelegateUnitTestForm::EndEvaluation() {
  DoneButton->SetEnabled(false);
  ShowState(StateDone);
  UnitUnderTest = 0;
  TryCountdown = 0;
  // Worked out anew because an answer can end the run between two ticks, when ElapsedTime lags
  // behind.
  const std::uint32_t e = (Clock() - StartTick) / 1000;
  ShowRemainingTime(0);
  if (TestTime < e) ShowRunningTimeScEdit->SetText(Hms(0));
  LostUnits = 0;
  UnitsWithProblems = 0;
  const bool runningTime = TestHowRadioGroup->ItemIndex() == KindRunningTime;
  // The table holds one run only, so the earlier rows go before the new ones are added.
  if (!TableMissing) DM3->EmptyResults();
  for (testunit& u : TestUnits) {
    int verdict;
    // Active means answered at least once and not given up later. Such a unit may have misses: one
    // with 5 answers and 1 miss passes a contact test with a warning. A unit that never answered
    // counts as lost here even if its misses did not reach the retry limit, so LostUnits can
    // exceed FailedUnits.
    if (u.Status == ActiveText) {
      if (u.FailedContacts > 0) ++UnitsWithProblems;
      // A unit still active lasted the whole run and gets its full length; a lost one keeps the
      // time of its last miss.
      u.RunningTimeText = Hms(e);
      verdict = runningTime ? StrWholeRunningTime : u.FailedContacts > 0 ? StrPassedWithWarning : StrPassed;
    } else {
      ++LostUnits;
      ++UnitsWithProblems;
      verdict = runningTime ? StrPartOfRunningTime : StrFailedVerdict;
    }
    // The verdict overwrites the status text compared above, so this loop can judge a run only
    // once; StartButtonClick restores the texts for the next.
    u.Status = LoadStr(verdict);
    if (!TableMissing)
      DM3->AppendResult({u.Seat, u.UnitText, u.Status, u.RunningTimeText, u.BatteryText, u.GoodText, u.FailedText});
  }
  Repaint();
  StartButton->SetEnabled(true);
  EnableResults(true);
  EnableSettings(true);
  if (runningTime)
    ResultText = LoadStr(LostUnits > 0 ? StrRunningFailed : StrRunningPassed);
  else
    ResultText = LoadStr(LostUnits > 0 ? StrContactFailed : UnitsWithProblems > 0 ? StrContactPassedWithMisses : StrContactPassed);
  // If every unit was lost, the test ended early for want of units and not because it was stopped,
  // so the remark is left out. ResultText also becomes the report's comment, whereas the battery
  // warning below appears only in the message.
  if (e < TestTime && FailedUnits != UnitCount) ResultText += "\r\n\r\n" + LoadStr(StrStoppedEarly);
  ShowMainMessage(ResultText + "\r\n\r\n" + LoadStr(StrBatteryWarning), mainmessage::IconInformation, mainmessage::ButtonsOK, 0);
}

// ---------------------------------------------------------------- pages and closing

void TDelegateUnitTestForm::PageControlChanging(TObject*, bool& AllowChange) {
  // A running test has no results to clear, and looking at the settings
  // must not stop it.
  if (DoneButton->Enabled()) return;
  // Outside a run, leaving a page with results on show asks first, and a No keeps the operator on
  // it.
  AllowChange = ConfirmReset();
}

// During a run, closing first acts as the Done button. After a Yes the state is finishing, so the
// window stays open until the pass is over and the verdicts are shown; closing again then asks
// about the results.
void TDelegateUnitTestForm::FormCloseQuery(TObject*, bool& CanClose) {
  if (DoneButton->Enabled()) {
    DoneButtonClick(this);
    CanClose = TestState == StateDone;
    return;
  }
  CanClose = ConfirmReset();
}

// Counterpart of OpenTable in FormShow: the results last no longer than the window.
void TDelegateUnitTestForm::FormClose(TObject*, TCloseAction&) {
  if (DM3) DM3->ClearAndClose();
}

// ---------------------------------------------------------------- the grid

void TDelegateUnitTestForm::FormResize(TObject*) {
  TStringGrid* g = TestShowStringGrid;
  // The other six columns take 400 pixels, and the status column gets what is left less 32 more,
  // but at least 100. A grid 800 wide gives it 368.
  const int widths[7] = {40, 80, std::max(g->Width() - 432, 100), 60, 60, 80, 80};
  for (int c = 0; c < 7; ++c) g->SetColWidths(c, widths[c]);
}

// Draws from TestUnits on each paint, so changing a unit and calling Repaint is enough to update
// its row. Row 0 holds the titles, and row n shows TestUnits[n - 1].
void TDelegateUnitTestForm::TestShowStringGridDrawCell(TObject*, int ACol, int ARow, TRect Rect, TGridDrawState) {
  if (ACol < 0 || ACol > 6) return;
  TCanvas* c = TestShowStringGrid->Canvas();
  String text;
  bool centred = true;
  if (ARow == 0) {
    text = ColumnTitles[ACol];
  } else {
    if (TestUnits.empty() || ARow > UnitCount) return;
    const testunit& u = TestUnits[static_cast<size_t>(ARow - 1)];
    switch (ACol) {
      case 0: text = u.Seat; break;
      case 1: text = "  " + u.UnitText; centred = false; break;
      case 2: text = "  " + u.Status; centred = false; break;
      case 3: text = u.RunningTimeText; break;
      case 4: text = u.BatteryText; break;
      case 5: text = u.GoodText; break;
      default: text = u.FailedText; break;
    }
  }
  const int x = centred ? Rect.Left + (Rect.Right - Rect.Left - c->TextWidth(text)) / 2 : Rect.Left;
  const int y = Rect.Top + (Rect.Bottom - Rect.Top - c->TextHeight(text)) / 2;
  // Text wider than its cell would get a start left of the cell when centred; the limit makes it
  // begin at the left edge, so that only its end is cut off.
  c->TextRect(Rect, std::max(x, Rect.Left), y, text);
}

// ---------------------------------------------------------------- print and export

void TDelegateUnitTestForm::PrintButtonClick(TObject*) { PrintReportJob(UnitTestReportJob(this)); }

void TDelegateUnitTestForm::Export(bool excel) {
  ExportReportJob(UnitTestReportJob(this), *SaveDialog, LoadStr(excel ? StrExportExcelTitle : StrExportRTFTitle),
                  excel ? rfXLS : rfRTF, [excel](TQuickRep* report, const String& file) {
                    // The cast relies on UnitTestReportJob creating exactly this report type.
                    auto* r = static_cast<TDelegateUnitTestQuickReport*>(report);
                    return excel ? r->ExportToXLS(file) : r->ExportToRTF(file);
                  });
}

void TDelegateUnitTestForm::AsRTFMenuClick(TObject*) { Export(false); }
void TDelegateUnitTestForm::AsExcelMenuClick(TObject*) { Export(true); }

// ---------------------------------------------------------------- the main window's command

void PlugDelegateUnitTest() {
  OtherWindowLinks& links = OtherWindows();
  // The former handler is captured before it is replaced, so requests for other windows still
  // reach it. The new handler must call that copy: calling links.ShowModal would come back to
  // itself.
  links.ShowModal = [previous = links.ShowModal](OtherWindow w) {
    if (w != OtherWindow::DelegateUnitTest) {
      if (previous) previous(w);
      return;
    }
    TDelegateUnitTestForm* form = new TDelegateUnitTestForm(Application);
    form->ShowModal();
    // ShowModal returns once the window has closed, so each showing has its own form and starts
    // with an empty list. Deleting it also clears the report source.
    delete form;
  };
}
