#pragma once
// The central unit's audio settings window: equaliser, delegate volume, the
// line and telephone inputs and outputs, and the room type or the
// microphone compensation. It edits CentralUnitInfo in place and marks each
// changed group to be sent; the engine sends it. Hiding stores the changed
// groups, which the next session start sends in place of the unit's own.
#include "controls/sc/ScLabel.h"
#include "controls/sc/ScRadChk.h"
#include "controls/sc/ScTrkBar.h"
#include "platform/visual/comctrls.h"
#include "platform/visual/extctrls.h"
#include "platform/visual/forms.h"
#include "platform/visual/stdctrls.h"

class TSoundControlForm : public TForm {
public:
  explicit TSoundControlForm(TComponent* AOwner);
  // Runs the destroy handler while the window is whole.
  ~TSoundControlForm() override;

  // ---- Components of the description.
  TScLabel* EqualizerSectionScLabel = nullptr;
  TScLabel* EqLowScLabel = nullptr;
  TScLabel* EqHighScLabel = nullptr;
  TScLabel* DelegateVolumeScLabel = nullptr;
  TScLabel* LineInScLabel = nullptr;
  TScLabel* LineToLineScLabel = nullptr;
  TScLabel* TeleInScLabel = nullptr;
  TScLabel* LineToTeleScLabel = nullptr;
  TScTrackBar* EQLowTrackBar = nullptr;
  TScTrackBar* EQHighTrackBar = nullptr;
  TScTrackBar* GlobalVolumeTrackBar = nullptr;
  TScTrackBar* LineInLevelTrackBar = nullptr;
  TScTrackBar* LineToLineLevelTrackBar = nullptr;
  TScTrackBar* TeleInLevelTrackBar = nullptr;
  TScTrackBar* LineToTeleLevelTrackBar = nullptr;
  TLabel* EQLowTrackBarEdit = nullptr;
  TLabel* EQHighTrackBarEdit = nullptr;
  TLabel* GlobalVolumeLevelEdit = nullptr;
  TLabel* LineInLevelEdit = nullptr;
  TLabel* LineToLineLevelEdit = nullptr;
  TLabel* TeleInLevelEdit = nullptr;
  TLabel* LineToTeleLevelEdit = nullptr;
  TScCheckBox* LineInEnabledCheckBox = nullptr;
  TScCheckBox* LineToLineEnabledCheckBox = nullptr;
  TScCheckBox* TeleInEnabledCheckBox = nullptr;
  TScCheckBox* LineToTeleEnabledCheckBox = nullptr;
  TRadioGroup* RoomTypeRadioGroup = nullptr;
  TGroupBox* MicCompGroupBox = nullptr;
  TLabel* MicComp2Label = nullptr;
  TLabel* MicComp3Label = nullptr;
  TEdit* MicComp2Edit = nullptr;
  TEdit* MicComp3Edit = nullptr;
  TUpDown* MicComp2UpDown = nullptr;
  TUpDown* MicComp3UpDown = nullptr;
  TButton* ResetAudioChangesButton = nullptr;
  TButton* ReadCULevelsButton = nullptr;

  // ---- Handlers.
  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormHide(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormDestroy(TObject* Sender);
  void EQTrackBarChanging(TObject* Sender, int NewPosition, bool& AllowChange);
  void EQTrackBarChange(TObject* Sender);
  void LevelTrackBarChange(TObject* Sender);
  void LevelTrackBarDrawTick(TScTrackBar* TrackBar, TCanvas* Canvas, TPoint Location, int Index);
  void EnabledCheckBoxClick(TObject* Sender);
  void RoomTypeRadioGroupClick(TObject* Sender);
  void MicCompEditChange(TObject* Sender);
  void ResetAudioChangesButtonClick(TObject* Sender);
  void ReadCULevelsButtonClick(TObject* Sender);

  // The groups, in the order of their change marks.
  enum Group { gEqualiser, gVolume, gLineIn, gLineToLine, gTeleIn, gLineToTele, gRoomType, gMicComp, GroupCount };
  using TForm::Changed;  // the window's own change notice stays reachable
  bool Changed(Group g) const { return changed_[g]; }
  // Where a level bar ticks: every this many steps.
  int TickSpacing(const TScTrackBar* bar) const;

private:
  // One level bar with its value label, switch and record group.
  struct LevelColumn {
    TScTrackBar* bar;
    TLabel* value;
    TScCheckBox* enabled;  // null for the volume
    Group group;
  };
  LevelColumn* ColumnOf(TObject* control);
  void LoadControls();
  void Mark(Group g);
  void Send(Group g);
  void StoreChangedGroups();
  void PlaceTexts();

  LevelColumn columns_[5] = {};
  bool loading_ = false;
  bool changed_[GroupCount] = {};
  int tickSpacing_[5] = {};
  // What was in force when the window was last shown.
  BYTE shownEQLow_ = 0, shownEQHigh_ = 0, shownLevel_[5] = {}, shownRoomType_ = 0, shownMicComp2_ = 0,
       shownMicComp3_ = 0;
  bool shownEnabled_[5] = {};
};

extern TSoundControlForm* SoundControlForm;
