#pragma once
// The delegate units' settings window: the lower and upper limits of the
// units' loudspeaker and headphone volume and the loose-talk time. It edits
// CentralUnitInfo in place; the engine sends each changed group at once with
// store byte 0, and hiding sends the changed groups again with store byte 1
// and stores them.
#include "controls/sc/ScTrkBar.h"
#include "platform/visual/forms.h"
#include "platform/visual/stdctrls.h"

class TDelegateSettingForm : public TForm {
public:
  explicit TDelegateSettingForm(TComponent* AOwner);
  // Runs the destroy handler while the window is whole.
  ~TDelegateSettingForm() override;

  // ---- Components of the description.
  TLabel* DelSpeakGroupLabel = nullptr;
  TLabel* DelHeadpGroupLabel = nullptr;
  TScTrackBar* DelSpeakLowLevelSlider = nullptr;
  TScTrackBar* DelSpeakHighLevelSlider = nullptr;
  TScTrackBar* DelHeadpLowLevelSlider = nullptr;
  TScTrackBar* DelHeadpHighLevelSlider = nullptr;
  TLabel* DelSpeakLowLevelNumberEdit = nullptr;
  TLabel* DelSpeakHighLevelNumberEdit = nullptr;
  TLabel* DelHeadpLowLevelNumberEdit = nullptr;
  TLabel* DelHeadpHighLevelNumberEdit = nullptr;
  TLabel* LooseTalkLabel = nullptr;
  TEdit* DelLooseTalkTimeEdit = nullptr;
  TButton* RestoreButton = nullptr;
  TButton* GetCUStateButton = nullptr;

  // A slider position p stands for the level trunc(p x scale).
  double LoudspeakerScale = 1;
  double HeadphonesScale = 1;

  // ---- Handlers.
  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormHide(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormDestroy(TObject* Sender);
  void SliderChange(TObject* Sender);
  void SliderDrawTick(TScTrackBar* TrackBar, TCanvas* Canvas, TPoint Location, int Index);
  void DelLooseTalkTimeEditKeyPress(TObject* Sender, char32_t& Key);
  void DelLooseTalkTimeEditExit(TObject* Sender);
  void RestoreButtonClick(TObject* Sender);
  void GetCUStateButtonClick(TObject* Sender);

  enum Group { gLoudspeaker, gHeadphones, gLooseTalk, GroupCount };
  using TForm::Changed;  // the window's own change notice stays reachable
  bool Changed(Group g) const { return changed_[g]; }
  // The scale of a range the central unit reported: (maximum - minimum + 1)
  // / 32, at least 1.
  static double ScaleOf(BYTE maximum, BYTE minimum);

private:
  struct Pair;  // one group's two sliders
  Pair PairOf(TObject* slider);
  void LoadControls();
  void ShowLooseTalk(int minutes);
  void Mark(Group g);

  bool loading_ = false;
  bool changed_[GroupCount] = {};
  // What was in force when the window was last shown.
  BYTE shownBase_[2] = {}, shownTop_[2] = {}, shownLooseTalk_ = 0;
};

extern TDelegateSettingForm* DelegateSettingForm;
