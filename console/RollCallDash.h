#pragma once
// The roll call: who is present, seat by seat, answered with the delegates'
// own units. Three methods: connect unit ids (the unit that answers at a seat
// becomes its unit), traditional (only the seat's own unit may answer) and
// free arrival (any known unit marks its seat, in any order). Before a roll
// call every seat is absent (and in the first method without a unit); a
// cancelled roll call puts every seat back as it was.
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "platform/dataaware/dbctrls.h"
#include "platform/visual/extctrls.h"
#include "platform/visual/forms.h"
#include "platform/visual/stdctrls.h"

// The primary display's welcome line, where the roll call shows the seat
// called or the delegate arrived; empty ("") clears it. Does nothing while
// the display does not exist.
struct TRollCallPeers {
  std::function<void(const String& text)> SetWelcomeText;
};
TRollCallPeers& RollCallPeers();

class TRollCallDashForm : public TForm {
public:
  explicit TRollCallDashForm(TComponent* AOwner);
  ~TRollCallDashForm() override;

  // One seat as it was before the roll call.
  struct seatinfohold {
    std::int32_t DelegateUnitID = 0;
    String Present;
    // The row it belongs to, so that the copy kept on disk finds its seat
    // again after a crash.
    std::int32_t SeatNumberID = 0;
  };

  // ---- Components of the description.
  TButton* StartButton = nullptr;
  TButton* CancelButton = nullptr;
  TButton* PresentButton = nullptr;
  TButton* AbsentButton = nullptr;
  TButton* CloseButton = nullptr;
  TRadioGroup* RollCallTypeRadioGroup = nullptr;
  TDBEdit* SeatNumberDBEdit = nullptr;
  TDBEdit* NameDBEdit = nullptr;
  TDBEdit* OrganisationDBEdit = nullptr;
  TDBEdit* FunctionDBEdit = nullptr;
  TDBEdit* DelegateUnitIDDBEdit = nullptr;
  TDBEdit* PresentDBEdit = nullptr;
  TDBNavigator* DBNavigator = nullptr;
  TEdit* NumberOfPresentEdit = nullptr;
  TLabel* NumberOfPresentCaption = nullptr;
  TLabel* SeatCaption = nullptr;
  TLabel* NameCaption = nullptr;
  TLabel* OrganisationCaption = nullptr;
  TLabel* FunctionCaption = nullptr;
  TLabel* PresentCaption = nullptr;
  TLabel* DelegateUnitIDCaption = nullptr;
  // Under the buttons, in red, while the line to the central unit is gone.
  TLabel* LineNote = nullptr;

  // ---- State.
  std::vector<seatinfohold> SeatBackup;  // one per seat, in table order
  String RollCallPrefix;                  // "Upprop\r\nPlats "
  std::uint8_t Mode = 0;  // 0 none, 1 connect unit ids, 2 traditional, 3 free arrival
  std::vector<std::uint32_t> RegisteredUnits;  // given a seat in this roll call (method 1)
  std::deque<std::uint32_t> IncomingUnits;     // reported, not yet handled, oldest first
  std::uint16_t DisplayHoldTicks = 0;          // ticks a free-arrival name stays shown
  String SeatPrefix;                           // "Plats "
  String ArrivedSuffix;                        // " närvarande"
  std::int32_t PresentCount = 0;

  // While the seats are being prepared or restored: nothing else may write
  // a seat then, so reports wait and the buttons and closing are held back.
  bool Busy() const { return busy_; }

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormHide(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void StartButtonClick(TObject* Sender);
  void CancelButtonClick(TObject* Sender);
  void PresentButtonClick(TObject* Sender);
  void AbsentButtonClick(TObject* Sender);
  void CloseButtonClick(TObject* Sender);
  void DBNavigatorClick(TObject* Sender, TNavigateBtn Button);

  void ResetRollCall();
  void StartRollCall();
  void CancelRollCall();
  // A unit's report while a roll call runs (the main window's report call).
  void UnitReported(std::uint32_t unit);
  // The roll call's share of the 500 ms tick.
  void TickStep();
  // The line to the central unit went, or control over it came back: no
  // key can reach the roll call in between, and the window says so.
  void LineGone();
  void LineBack();
  bool LineNoteShown() const { return lineGone_; }

private:
  // What the operator asked for while the seats were being prepared, done
  // once they are: 1 close by the title bar, 2 the close button.
  int heldClose_ = 0;
  bool busy_ = false;
  bool inTick_ = false;
  bool lineGone_ = false;
  // The window's height without the note.
  int designedClientHeight_ = 0;
  void ShowLineNote();
  void ShowPresentCount();
  void SetWelcome(const String& text);
  // The seat's description on the display: prefix, number, name and, when
  // there is one, the organisation.
  String SeatText(const String& prefix);
  // The current seat written and posted with the seating rules off; false,
  // the row as the table holds it and the operator told, when the table did
  // not take it.
  bool WriteCurrentSeat(const std::function<void(TTable&)>& write);
  bool SetCurrentPresent(const String& text);
  void RunHeldClose();
  void Message(int stringId);
};

// A roll call that ended with neither "Klar" nor "Avbryt" (the program was
// killed) left the seats as they were before it beside the tables: they are
// put back, and the operator told. Run at start once the tables are open.
void RestoreInterruptedRollCall();

// Made at start; null before that and after the program's end.
extern TRollCallDashForm* RollCallDashForm;

// The main window's roll-call command shows the window modally.
void PlugRollCall();
