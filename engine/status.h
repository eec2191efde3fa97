#pragma once
// The status window: the central unit's serial number and firmware, the
// state and levels of the three microphone channels and of the data
// channel, and the serial link's last error, kept in red until the operator
// double-clicks it.
#include "platform/visual/extctrls.h"
#include "platform/visual/forms.h"
#include "platform/visual/stdctrls.h"

class TStatusBox : public TForm {
public:
  explicit TStatusBox(TComponent* AOwner);
  // Runs the destroy handler while the window is whole.
  ~TStatusBox() override;

  // ---- Components of the description.
  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TLabel* Label6 = nullptr;
  TLabel* Label7 = nullptr;
  TLabel* Label8 = nullptr;
  TLabel* Label9 = nullptr;
  TLabel* DataChannelCaption = nullptr;
  TLabel* ShowCentSerNum = nullptr;
  TLabel* ShowCentProgVer = nullptr;
  TLabel* ShowCentDelProgVer = nullptr;
  TLabel* ChannelOneStatusLabel = nullptr;
  TLabel* ChannelTwoStatusLabel = nullptr;
  TLabel* ChannelThreeStatusLabel = nullptr;
  TLabel* ChannelOneLevelLabel = nullptr;
  TLabel* ChannelTwoLevelLabel = nullptr;
  TLabel* ChannelThreeLevelLabel = nullptr;
  TLabel* ChannelOneMuteLevelLabel = nullptr;
  TLabel* ChannelTwoMuteLevelLabel = nullptr;
  TLabel* ChannelThreeMuteLevelLabel = nullptr;
  TLabel* DataChannelLevelLabel = nullptr;
  TLabel* DataChannelMuteLevelLabel = nullptr;
  TLabel* ShowSerComErr = nullptr;
  TTimer* UpdateTimer = nullptr;

  // ---- Handlers.
  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormHide(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormDestroy(TObject* Sender);
  void UpdateTimerTimer(TObject* Sender);
  void ShowSerComErrDblClick(TObject* Sender);

  // A level byte as volts: v x 5 / 255 with two decimals and " Volt".
  static String VoltText(BYTE level);
  // A firmware version in hundredths with its decimal point: 206 "2.06".
  static String VersionText(WORD hundredths);
  // A link error stays on screen until the operator double-clicks it.
  bool ErrorLatched() const { return errorLatched_; }

private:
  void StorePosition();
  bool errorLatched_ = false;
};

extern TStatusBox* StatusBox;
