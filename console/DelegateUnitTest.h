#pragma once
// The delegate-unit test: asks the units of the seating list one at a time,
// through the engine, whether they answer, and reads their battery level.
// A contact test runs for a time computed from the units and retries, a
// running-time test for a day or until stopped; each unit gets a verdict,
// the results go into the test table for printing and export.
//
// The main window's test command creates it, shows it modally and frees it;
// meanwhile the main window hands it the unit reports (UnitReport) and its
// once-a-second tick (TickStep).
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/visual/comctrls.h"
#include "platform/visual/extctrls.h"
#include "platform/visual/forms.h"
#include "platform/visual/grids.h"
#include "platform/visual/menus.h"
#include "platform/visual/stdctrls.h"

class TScEdit;
class TScMenuButton;
class TSaveDialog;

class TDelegateUnitTestForm : public TForm {
public:
  explicit TDelegateUnitTestForm(TComponent* AOwner);
  ~TDelegateUnitTestForm() override;

  struct testunit {
    String Seat;
    std::uint32_t UnitID = 0;
    String UnitText;
    String Status;
    std::int32_t RunningTime = 0;
    String RunningTimeText;
    std::int32_t BatteryRaw = 0;
    String BatteryText;
    std::int32_t GoodContacts = 0;
    String GoodText;
    std::int32_t FailedContacts = 0;
    String FailedText;
    std::int32_t FailuresInRow = 0;
  };

  // ---- Components of the description.
  TPageControl* PageControl = nullptr;
  TTabSheet* ControlTabSheet = nullptr;
  TTabSheet* SettingsTabSheet = nullptr;
  TLabel* ShowTestCountScEditLabel = nullptr;
  TScEdit* ShowTestCountScEdit = nullptr;
  TLabel* ShowFailCountScEditLabel = nullptr;
  TScEdit* ShowFailCountScEdit = nullptr;
  TLabel* ShowStateScEditLabel = nullptr;
  TScEdit* ShowStateScEdit = nullptr;
  TLabel* ShowRunningTimeScEditLabel = nullptr;
  TScEdit* ShowRunningTimeScEdit = nullptr;
  TButton* StartButton = nullptr;
  TButton* DoneButton = nullptr;
  TButton* PrintButton = nullptr;
  TScMenuButton* ExportScMenuButton = nullptr;
  TPopupMenu* ExportPopupMenu = nullptr;
  TMenuItem* AsRTFMenu = nullptr;
  TMenuItem* AsExcelMenu = nullptr;
  TStringGrid* TestShowStringGrid = nullptr;
  TRadioGroup* TestWhatRadioGroup = nullptr;
  TRadioGroup* TestHowRadioGroup = nullptr;
  TLabel* ShowRetryCountLabel = nullptr;
  TScEdit* ShowRetryCountScEdit = nullptr;
  TUpDown* RetryCountUpDown = nullptr;
  TLabel* TestTimeScEditLabel = nullptr;
  TEdit* TestTimeEdit = nullptr;
  TLabel* ShowTryTimeoutScEditLabel = nullptr;
  TScEdit* ShowTryTimeoutScEdit = nullptr;
  TUpDown* ShowTryTimeoutScEditUpDown = nullptr;
  TSaveDialog* SaveDialog = nullptr;

  // ---- State.
  std::vector<testunit> TestUnits;
  int UnitCount = 0;
  int CurrentUnit = 0;
  std::uint32_t UnitUnderTest = 0;
  BYTE TestState = 0;
  std::uint32_t TestTime = 0;
  std::uint32_t ElapsedTime = 0;
  DWORD StartTick = 0;
  int TryCountdown = 0;
  int TimeoutCount = 0;
  int FailedUnits = 0;
  int LostUnits = 0;
  int UnitsWithProblems = 0;
  String ResultText;
  String StateTexts[4];
  String ColumnTitles[7];
  String ActiveText;
  String NoContactText;
  // The test table did not open: its writes are skipped, print and export stay off.
  bool TableMissing = false;

  // The millisecond tick count; tests set their own.
  std::function<DWORD()> Clock;

  // ---- Called from the main window.
  void UnitReport(std::uint32_t unit, int level);
  void TickStep();
  std::uint32_t TestNextUnit(bool restart);

  // ---- Display.
  void ShowTestCount(int n);
  void ShowFailedCount(int n);
  void ShowState(int state);
  void ShowRemainingTime(std::uint32_t elapsed);
  static String BatteryVoltageText(int raw);
  void ComputeTestTime();
  bool ConfirmReset();
  void EndEvaluation();
  int Retries() const;
  int TryTimeout() const;

  // ---- Handlers.
  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormHide(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormResize(TObject* Sender);
  void TestWhatRadioGroupClick(TObject* Sender);
  void TestHowRadioGroupClick(TObject* Sender);
  void ShowRetryCountScEditChange(TObject* Sender);
  void TestTimeEditKeyPress(TObject* Sender, char32_t& Key);
  void TestTimeEditExit(TObject* Sender);
  void StartButtonClick(TObject* Sender);
  void DoneButtonClick(TObject* Sender);
  void PageControlChanging(TObject* Sender, bool& AllowChange);
  void TestShowStringGridDrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);
  void PrintButtonClick(TObject* Sender);
  void AsRTFMenuClick(TObject* Sender);
  void AsExcelMenuClick(TObject* Sender);

private:
  void EnableSettings(bool on);
  void EnableResults(bool on);
  void Export(bool excel);
  void Repaint();
};

// The window while it exists; null otherwise.
extern TDelegateUnitTestForm* DelegateUnitTestForm;

// Lets the main window's test command create, show and free the window.
void PlugDelegateUnitTest();
