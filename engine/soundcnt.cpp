/*
 * Lets the operator set the central unit's equaliser, volume, four switched levels and, depending
 * on the firmware, room type or MicComp values. The values live in the shared record
 * CentralUnitInfo: FormShow copies them to the controls, and a control's handler writes the new
 * InUse value back before Mark notes the group as changed and raises its ToSend flag. Hiding the
 * window stores the changed groups in the settings, while the reset button puts back the values
 * noted at the last load. During that load loading_ keeps the handlers from taking the moving
 * controls for the operator's changes.
 */
#include "engine/soundcnt.h"

#include <algorithm>

#include "engine/cuinfo.h"
#include "engine/regstri.h"
#include "engine/toolwindows.h"
#include "platform/runtime/formfile.h"
#include "platform/runtime/typinfo.h"
#include "platform/runtime/strings.h"

TSoundControlForm* SoundControlForm = nullptr;

namespace {

// Numbers of resource strings, read with LoadStr when the form is created or shown.
constexpr int StrCaption = 8000, StrMax = 8005, StrMin = 8006;
constexpr int StrEqualizer = 8064, StrEQLow = 8060, StrEQLowHint = 8061, StrEQHigh = 8062, StrEQHighHint = 8063;
constexpr int StrVolume = 8070, StrVolumeHint = 8071;
// StrRoomTypeFirstItem starts a run: FormCreate adds an index from 0 to 3, so the strings 8205 to
// 8208 must stay consecutive and in the order of the RoomType values.
constexpr int StrRoomType = 8200, StrLevelCompHint = 8201, StrMicComp = 8202, StrRoomTypeFirstItem = 8205;
constexpr int StrReset = 8250, StrResetHint = 8251, StrReadCU = 8260, StrReadCUHint = 8261;

// A column's title, its switch's hint and its bar's hint.
struct ColumnTexts {
  int title, switchHint, barHint;
};
constexpr ColumnTexts LineInTexts{8020, 8025, 8026};
constexpr ColumnTexts TeleInTexts{8030, 8035, 8036};
constexpr ColumnTexts LineToTeleTexts{8050, 8055, 8056};
// This column has two sets of texts; LoadControls picks one by firmware each time it runs, which
// is why FormCreate leaves the column out.
constexpr ColumnTexts LineToLineOldTexts{8040, 8045, 8046};
constexpr ColumnTexts LineToLineNewTexts{8041, 8047, 8048};

// The seven bars, left to right; their Max and Min labels are MaxLabel1 ..
// MaxLabel7 and MinLabel1 .. MinLabel7 in the same order.
constexpr int Columns = 7;

// Ties names to the members and handlers of the form. The constructor uses the control pointers
// right after ReadComponentRes, so a control renamed in the form resource needs its string changed
// here too.
const TRegisterClass<TSoundControlForm, TForm> reg("TSoundControlForm", {
    Field("EqualizerSectionScLabel", &TSoundControlForm::EqualizerSectionScLabel),
    Field("EqLowScLabel", &TSoundControlForm::EqLowScLabel),
    Field("EqHighScLabel", &TSoundControlForm::EqHighScLabel),
    Field("DelegateVolumeScLabel", &TSoundControlForm::DelegateVolumeScLabel),
    Field("LineInScLabel", &TSoundControlForm::LineInScLabel),
    Field("LineToLineScLabel", &TSoundControlForm::LineToLineScLabel),
    Field("TeleInScLabel", &TSoundControlForm::TeleInScLabel),
    Field("LineToTeleScLabel", &TSoundControlForm::LineToTeleScLabel),
    Field("EQLowTrackBar", &TSoundControlForm::EQLowTrackBar),
    Field("EQHighTrackBar", &TSoundControlForm::EQHighTrackBar),
    Field("GlobalVolumeTrackBar", &TSoundControlForm::GlobalVolumeTrackBar),
    Field("LineInLevelTrackBar", &TSoundControlForm::LineInLevelTrackBar),
    Field("LineToLineLevelTrackBar", &TSoundControlForm::LineToLineLevelTrackBar),
    Field("TeleInLevelTrackBar", &TSoundControlForm::TeleInLevelTrackBar),
    Field("LineToTeleLevelTrackBar", &TSoundControlForm::LineToTeleLevelTrackBar),
    Field("EQLowTrackBarEdit", &TSoundControlForm::EQLowTrackBarEdit),
    Field("EQHighTrackBarEdit", &TSoundControlForm::EQHighTrackBarEdit),
    Field("GlobalVolumeLevelEdit", &TSoundControlForm::GlobalVolumeLevelEdit),
    Field("LineInLevelEdit", &TSoundControlForm::LineInLevelEdit),
    Field("LineToLineLevelEdit", &TSoundControlForm::LineToLineLevelEdit),
    Field("TeleInLevelEdit", &TSoundControlForm::TeleInLevelEdit),
    Field("LineToTeleLevelEdit", &TSoundControlForm::LineToTeleLevelEdit),
    Field("LineInEnabledCheckBox", &TSoundControlForm::LineInEnabledCheckBox),
    Field("LineToLineEnabledCheckBox", &TSoundControlForm::LineToLineEnabledCheckBox),
    Field("TeleInEnabledCheckBox", &TSoundControlForm::TeleInEnabledCheckBox),
    Field("LineToTeleEnabledCheckBox", &TSoundControlForm::LineToTeleEnabledCheckBox),
    Field("RoomTypeRadioGroup", &TSoundControlForm::RoomTypeRadioGroup),
    Field("MicCompGroupBox", &TSoundControlForm::MicCompGroupBox),
    Field("MicComp2Label", &TSoundControlForm::MicComp2Label),
    Field("MicComp3Label", &TSoundControlForm::MicComp3Label),
    Field("MicComp2Edit", &TSoundControlForm::MicComp2Edit),
    Field("MicComp3Edit", &TSoundControlForm::MicComp3Edit),
    Field("MicComp2UpDown", &TSoundControlForm::MicComp2UpDown),
    Field("MicComp3UpDown", &TSoundControlForm::MicComp3UpDown),
    Field("ResetAudioChangesButton", &TSoundControlForm::ResetAudioChangesButton),
    Field("ReadCULevelsButton", &TSoundControlForm::ReadCULevelsButton),
    Handler("FormCreate", &TSoundControlForm::FormCreate),
    Handler("FormShow", &TSoundControlForm::FormShow),
    Handler("FormHide", &TSoundControlForm::FormHide),
    Handler("FormClose", &TSoundControlForm::FormClose),
    Handler("FormDestroy", &TSoundControlForm::FormDestroy),
    Handler("EQTrackBarChanging", &TSoundControlForm::EQTrackBarChanging),
    Handler("EQTrackBarChange", &TSoundControlForm::EQTrackBarChange),
    Handler("LevelTrackBarChange", &TSoundControlForm::LevelTrackBarChange),
    Handler("LevelTrackBarDrawTick", &TSoundControlForm::LevelTrackBarDrawTick),
    Handler("EnabledCheckBoxClick", &TSoundControlForm::EnabledCheckBoxClick),
    Handler("RoomTypeRadioGroupClick", &TSoundControlForm::RoomTypeRadioGroupClick),
    Handler("MicCompEditChange", &TSoundControlForm::MicCompEditChange),
    Handler("ResetAudioChangesButtonClick", &TSoundControlForm::ResetAudioChangesButtonClick),
    Handler("ReadCULevelsButtonClick", &TSoundControlForm::ReadCULevelsButtonClick),
});

// The record's fields of one level group (the volume has no switch).
struct LevelFields {
  // inUse, enabled and toSend refer to the record itself, so a write through them changes it; own,
  // min and max are copies made when FieldsOf ran.
  std::atomic<BYTE>& inUse;
  BYTE own, min, max;
  std::atomic<bool>* enabled;
  std::atomic<bool>& toSend;
};

// The column numbers are the indexes of columns_, and group gVolume + n belongs to column n. A new
// or moved column has to change in the constructor, here and in the Group order together. Any
// number outside 0..3 gives the fields of column 4.
LevelFields FieldsOf(int column) {
  central_unit_information& i = CentralUnitInfo;
  switch (column) {
    case 0: return {i.Volume.InUse, i.Volume.Own, i.Volume.Limit1, i.Volume.Limit2, nullptr, i.Volume.ToSend};
    case 1: return {i.LineIn.InUse, i.LineIn.Own, i.LineIn.Limit1, i.LineIn.Limit2, &i.LineIn.Enabled, i.LineIn.ToSend};
    case 2:
      return {i.LineInToLineOut.InUse, i.LineInToLineOut.Own,     i.LineInToLineOut.Limit1,
              i.LineInToLineOut.Limit2, &i.LineInToLineOut.Enabled, i.LineInToLineOut.ToSend};
    case 3: return {i.TeleIn.InUse, i.TeleIn.Own, i.TeleIn.Limit1, i.TeleIn.Limit2, &i.TeleIn.Enabled, i.TeleIn.ToSend};
    default:
      return {i.LineInToTeleOut.InUse, i.LineInToTeleOut.Own,     i.LineInToTeleOut.Limit1,
              i.LineInToTeleOut.Limit2, &i.LineInToTeleOut.Enabled, i.LineInToTeleOut.ToSend};
  }
}

// A bar's bounds, whichever way they move from the ones it has.
void SetRange(TScTrackBar* bar, int min, int max) {
  // The order keeps Min from passing Max on the way. From 0..10 to 20..30 the new Min, 20, is
  // beyond the old Max, so Max goes to 30 first; from 20..30 to 0..10 Min goes down to 0 first and
  // Max follows.
  if (min >= bar->Max()) {
    bar->SetMax(max);
    bar->SetMin(min);
  } else {
    bar->SetMin(min);
    bar->SetMax(max);
  }
}

// Decides between the two sets of controls: MicComp values from NewCommandsFirmware on, the room
// type below it.
bool NewFirmware() { return CentralUnitInfo.CUFirmware >= NewCommandsFirmware; }

// Each step of an equaliser bar counts two, with the middle at position 6: position 0 reads -12, 6
// reads 0 and 12 reads 12.
String EQText(int position) { return IntToStr(position * 2 - 12); }

}  // namespace

// The classes are registered before the form resource is read, and columns_ is filled only
// afterwards, since it copies control pointers that are not set until then.
TSoundControlForm::TSoundControlForm(TComponent* AOwner) : TForm(AOwner) {
  RegisterScClasses();
  ReadComponentRes(this);
  // The volume has no switch, so its enabled pointer is null and code walking the columns must
  // test it.
  columns_[0] = {GlobalVolumeTrackBar, GlobalVolumeLevelEdit, nullptr, gVolume};
  columns_[1] = {LineInLevelTrackBar, LineInLevelEdit, LineInEnabledCheckBox, gLineIn};
  columns_[2] = {LineToLineLevelTrackBar, LineToLineLevelEdit, LineToLineEnabledCheckBox, gLineToLine};
  columns_[3] = {TeleInLevelTrackBar, TeleInLevelEdit, TeleInEnabledCheckBox, gTeleIn};
  columns_[4] = {LineToTeleLevelTrackBar, LineToTeleLevelEdit, LineToTeleEnabledCheckBox, gLineToTele};
}

// Called while this class's own members still exist; by the time the base destructor runs they are
// gone.
TSoundControlForm::~TSoundControlForm() { BeforeDestruction(); }

// Finds the column by its bar or its switch, or gives null for another control. The test of
// c.enabled keeps a null control from matching the volume column. Callers subtract columns_ from
// the result to get the index for FieldsOf.
TSoundControlForm::LevelColumn* TSoundControlForm::ColumnOf(TObject* control) {
  for (LevelColumn& c : columns_)
    if (c.bar == control || (c.enabled && c.enabled == control)) return &c;
  return nullptr;
}

// ---------------------------------------------------------------- creation

void TSoundControlForm::FormCreate(TObject*) {
  // The place from the form resource serves as the default, and ReadRegistryInteger also writes it
  // when no value is stored. The settings store must be open by now.
  SetLeft(ReadRegistryInteger(regstri::CUSettingsFormLeft, Left()));
  SetTop(ReadRegistryInteger(regstri::CUSettingsFormTop, Top()));
  SetCaption(LoadStr(StrCaption));
  for (int i = 1; i <= Columns; ++i) {
    if (auto* l = dynamic_cast<TLabel*>(FindComponent(Format("MaxLabel%d", i)))) l->SetCaption(LoadStr(StrMax));
    if (auto* l = dynamic_cast<TLabel*>(FindComponent(Format("MinLabel%d", i)))) l->SetCaption(LoadStr(StrMin));
  }
  EqualizerSectionScLabel->SetCaption(LoadStr(StrEqualizer));
  EqLowScLabel->SetCaption(LoadStr(StrEQLow));
  EQLowTrackBar->SetHint(LoadStr(StrEQLowHint));
  EqHighScLabel->SetCaption(LoadStr(StrEQHigh));
  EQHighTrackBar->SetHint(LoadStr(StrEQHighHint));
  DelegateVolumeScLabel->SetCaption(LoadStr(StrVolume));
  GlobalVolumeTrackBar->SetHint(LoadStr(StrVolumeHint));
  const struct {
    TScLabel* title;
    TScCheckBox* box;
    TScTrackBar* bar;
    ColumnTexts texts;
  } fixed[] = {
      {LineInScLabel, LineInEnabledCheckBox, LineInLevelTrackBar, LineInTexts},
      {TeleInScLabel, TeleInEnabledCheckBox, TeleInLevelTrackBar, TeleInTexts},
      {LineToTeleScLabel, LineToTeleEnabledCheckBox, LineToTeleLevelTrackBar, LineToTeleTexts},
  };
  for (const auto& f : fixed) {
    f.title->SetCaption(LoadStr(f.texts.title));
    f.box->SetHint(LoadStr(f.texts.switchHint));
    f.bar->SetHint(LoadStr(f.texts.barHint));
  }
  RoomTypeRadioGroup->SetCaption(LoadStr(StrRoomType));
  RoomTypeRadioGroup->SetHint(LoadStr(StrLevelCompHint));
  MicCompGroupBox->SetCaption(LoadStr(StrMicComp));
  MicCompGroupBox->SetHint(LoadStr(StrLevelCompHint));
  ResetAudioChangesButton->SetCaption(LoadStr(StrReset));
  ResetAudioChangesButton->SetHint(LoadStr(StrResetHint));
  ReadCULevelsButton->SetCaption(LoadStr(StrReadCU));
  ReadCULevelsButton->SetHint(LoadStr(StrReadCUHint));
  // Old firmware gets its four room types listed. New firmware never shows that group, so the
  // MicComp box moves into its place.
  if (!NewFirmware()) {
    RoomTypeRadioGroup->Items()->Clear();
    for (int i = 0; i < 4; ++i) RoomTypeRadioGroup->Items()->Add(LoadStr(StrRoomTypeFirstItem + i));
  } else {
    MicCompGroupBox->SetLeft(RoomTypeRadioGroup->Left());
    MicCompGroupBox->SetTop(RoomTypeRadioGroup->Top());
  }
  // Comes after the captions, because the centring works with the width of the labels.
  PlaceTexts();
  toolwindow::AdvanceStartupProgress();
  toolwindow::ReopenIfShown(ToolWindow::CentralUnit);
}

// Centres each title and its Max and Min labels on their bar. The three arrays share one
// left-to-right order, which is also the numbering of the labels: index 0 goes with MaxLabel1 and
// MinLabel1. A label that is not found is passed over.
void TSoundControlForm::PlaceTexts() {
  TScTrackBar* bars[Columns] = {EQLowTrackBar,       EQHighTrackBar,          GlobalVolumeTrackBar,
                                LineInLevelTrackBar, LineToLineLevelTrackBar, TeleInLevelTrackBar,
                                LineToTeleLevelTrackBar};
  TScLabel* titles[Columns] = {EqLowScLabel, EqHighScLabel, DelegateVolumeScLabel, LineInScLabel,
                               LineToLineScLabel, TeleInScLabel, LineToTeleScLabel};
  for (int i = 0; i < Columns; ++i) {
    toolwindow::CentreOn(titles[i], bars[i]);
    if (auto* l = dynamic_cast<TLabel*>(FindComponent(Format("MaxLabel%d", i + 1)))) toolwindow::CentreOn(l, bars[i]);
    if (auto* l = dynamic_cast<TLabel*>(FindComponent(Format("MinLabel%d", i + 1)))) toolwindow::CentreOn(l, bars[i]);
  }
  // The section title is centred over both equaliser bars together: for a span from 10 to 110 and
  // a title 40 wide, Left becomes 10 + (100 - 40) / 2 = 40.
  const int left = EQLowTrackBar->Left(), right = EQHighTrackBar->Left() + EQHighTrackBar->Width();
  EqualizerSectionScLabel->SetLeft(left + (right - left - EqualizerSectionScLabel->Width()) / 2);
}

// ---------------------------------------------------------------- showing

void TSoundControlForm::FormShow(TObject*) {
  LoadControls();
  toolwindow::SetShownFlag(ToolWindow::CentralUnit, true);
}

// Brings the controls in line with the record and notes the values as the point the reset button
// returns to. It runs at each showing and again at the end of a reset. loading_ must stay true
// until the last control is set, or a handler could write to the record and mark a group as
// changed.
void TSoundControlForm::LoadControls() {
  central_unit_information& info = CentralUnitInfo;
  loading_ = true;
  ResetAudioChangesButton->SetEnabled(false);
  // Here Limit1 is the upper bound and Limit2 the lower, the other way round from the level groups
  // in FieldsOf. The shown member is a reference, so the loop fills shownEQLow_ and shownEQHigh_
  // through a const entry.
  const struct {
    TScTrackBar* bar;
    TLabel* value;
    BYTE max, min;
    std::atomic<BYTE>& inUse;
    BYTE& shown;
  } bands[] = {
      {EQLowTrackBar, EQLowTrackBarEdit, info.EQ.LowLimit1, info.EQ.LowLimit2, info.EQ.LowInUse, shownEQLow_},
      {EQHighTrackBar, EQHighTrackBarEdit, info.EQ.HighLimit1, info.EQ.HighLimit2, info.EQ.HighInUse, shownEQHigh_},
  };
  for (const auto& b : bands) {
    SetRange(b.bar, b.min, b.max);
    // The atomic is read once into the noted value and the bar is set from that, so both agree
    // even if the record changes in between.
    b.shown = b.inUse;
    b.bar->SetPosition(b.shown);
    b.value->SetCaption(EQText(b.bar->Position()));
  }
  for (int i = 0; i < 5; ++i) {
    LevelColumn& c = columns_[i];
    const LevelFields f = FieldsOf(i);
    SetRange(c.bar, f.min, f.max);
    // Min minus Max makes this negative or zero: a range of 0..40 gives -4, a range of 0..9 gives
    // 0. The sign does no harm, as only the remainder of a division by it is used.
    tickSpacing_[i] = (c.bar->Min() - c.bar->Max()) / 10;
    shownLevel_[i] = f.inUse;
    // Level bars run against their values: with Max 40, level 10 puts the bar at 30. The label
    // beside it shows the position, 30, and not the level.
    c.bar->SetPosition(c.bar->Max() - shownLevel_[i]);
    c.value->SetCaption(IntToStr(c.bar->Position()));
    c.bar->Invalidate();  // the ticks follow the range
    if (c.enabled) {
      shownEnabled_[i] = *f.enabled;
      c.enabled->SetChecked(shownEnabled_[i]);
      c.bar->SetEnabled(shownEnabled_[i]);
    }
  }
  // Clears the marks of the previous showing, which StoreChangedGroups leaves set.
  std::fill(std::begin(changed_), std::end(changed_), false);

  const bool newFirmware = NewFirmware();
  const ColumnTexts& t = newFirmware ? LineToLineNewTexts : LineToLineOldTexts;
  LineToLineScLabel->SetCaption(LoadStr(t.title));
  LineToLineEnabledCheckBox->SetHint(LoadStr(t.switchHint));
  LineToLineLevelTrackBar->SetHint(LoadStr(t.barHint));
  toolwindow::CentreOn(LineToLineScLabel, LineToLineLevelTrackBar);
  MicCompGroupBox->SetVisible(newFirmware);
  RoomTypeRadioGroup->SetVisible(!newFirmware);
  if (!newFirmware) {
    shownRoomType_ = info.RoomType.InUse;
    RoomTypeRadioGroup->SetItemIndex(shownRoomType_);
  } else {
    shownMicComp2_ = info.MicComp.TwoInUse;
    shownMicComp3_ = info.MicComp.ThreeInUse;
    // The up-down counts in steps of -2 per level, so level 3 stands at -6; MicCompEditChange
    // turns it back.
    MicComp2UpDown->SetPosition(static_cast<short>(-2 * shownMicComp2_));
    MicComp3UpDown->SetPosition(static_cast<short>(-2 * shownMicComp3_));
  }
  loading_ = false;
}

void TSoundControlForm::FormHide(TObject*) {
  StoreChangedGroups();
  toolwindow::ClearShownFlag(ToolWindow::CentralUnit);
}

// Writes only the groups marked since the last load, so settings of untouched groups stay as they
// are. The values come from the record, not the controls, so a level is stored as such and not as
// a bar position. Without an open store nothing is written.
void TSoundControlForm::StoreChangedGroups() {
  if (!SettingsRegistry) return;
  using namespace regstri;
  TRegistry& r = *SettingsRegistry;
  central_unit_information& info = CentralUnitInfo;
  if (changed_[gEqualiser]) {
    r.WriteInteger(GlobalEQLowLevel, info.EQ.LowInUse);
    r.WriteInteger(GlobalEQHighLevel, info.EQ.HighInUse);
  }
  if (changed_[gVolume]) r.WriteInteger(GlobalVolumeLevel, info.Volume.InUse);
  const struct {
    Group group;
    const String& level;
    const String& enabled;
    central_unit_information::Input& input;
  } inputs[] = {
      {gLineIn, GlobalLineInLevel, GlobalLineInEnabled, info.LineIn},
      {gLineToLine, GlobalLineInToLineOutLevel, GlobalLineInToLineOutEnabled, info.LineInToLineOut},
      {gTeleIn, GlobalTeleInLevel, GlobalTeleInEnabled, info.TeleIn},
      {gLineToTele, GlobalLineInToTeleOutLevel, GlobalLineInToTeleOutEnabled, info.LineInToTeleOut},
  };
  // Level and switch form one group: changing either stores both.
  for (const auto& in : inputs) {
    if (!changed_[in.group]) continue;
    r.WriteInteger(in.level, in.input.InUse);
    r.WriteBool(in.enabled, in.input.Enabled);
  }
  if (changed_[gRoomType]) r.WriteInteger(regstri::RoomType, info.RoomType.InUse);
  if (changed_[gMicComp]) {
    r.WriteInteger(MicCompLevel_2Mics, info.MicComp.TwoInUse);
    r.WriteInteger(MicCompLevel_3Mics, info.MicComp.ThreeInUse);
  }
}

void TSoundControlForm::FormClose(TObject*, TCloseAction&) { toolwindow::UncheckMenu(ToolWindow::CentralUnit); }

void TSoundControlForm::FormDestroy(TObject*) {
  // Changes made in a window still open at exit are kept like those of a
  // window hidden before.
  if (Visible()) StoreChangedGroups();
  if (!SettingsRegistry) return;
  // FormCreate reads this place back at the next start.
  SettingsRegistry->WriteInteger(regstri::CUSettingsFormLeft, Left());
  SettingsRegistry->WriteInteger(regstri::CUSettingsFormTop, Top());
}

// ---------------------------------------------------------------- changes

void TSoundControlForm::Mark(Group g) {
  // The caller must have written the new value to the record before this, because Send raises the
  // flag at once.
  changed_[g] = true;
  ResetAudioChangesButton->SetEnabled(true);
  Send(g);
}

void TSoundControlForm::Send(Group g) {
  central_unit_information& info = CentralUnitInfo;
  // Indexed by Group, so the entries must stand in the order of that enumeration; a new group
  // needs its flag at the matching place.
  std::atomic<bool>* flags[GroupCount] = {&info.EQ.ToSend,     &info.Volume.ToSend,          &info.LineIn.ToSend,
                                          &info.LineInToLineOut.ToSend, &info.TeleIn.ToSend,
                                          &info.LineInToTeleOut.ToSend, &info.RoomType.ToSend, &info.MicComp.ToSend};
  // The value is in the record before the flag goes up.
  flags[g]->store(true, std::memory_order_release);
}

// Runs before the bar moves, so the value is taken from NewPosition and not from Position(). The
// equaliser stores the position itself, without the reversal of the level bars. Any sender but the
// low bar counts as the high one.
void TSoundControlForm::EQTrackBarChanging(TObject* Sender, int NewPosition, bool& AllowChange) {
  AllowChange = true;
  if (loading_) return;
  std::atomic<BYTE>& inUse = Sender == EQLowTrackBar ? CentralUnitInfo.EQ.LowInUse : CentralUnitInfo.EQ.HighInUse;
  inUse = static_cast<BYTE>(NewPosition);
  Mark(gEqualiser);
}

// Only the label is updated here, during a load as well; the record was already written by
// EQTrackBarChanging.
void TSoundControlForm::EQTrackBarChange(TObject* Sender) {
  TLabel* value = Sender == EQLowTrackBar ? EQLowTrackBarEdit : EQHighTrackBarEdit;
  value->SetCaption(EQText(static_cast<TScTrackBar*>(Sender)->Position()));
}

// The label follows the bar during a load too, but only a move outside a load reaches the record.
// The reversal of LoadControls is undone here: with Max 40, position 30 stores level 10.
void TSoundControlForm::LevelTrackBarChange(TObject* Sender) {
  LevelColumn* c = ColumnOf(Sender);
  if (!c) return;
  c->value->SetCaption(IntToStr(c->bar->Position()));
  if (loading_) return;
  FieldsOf(static_cast<int>(c - columns_)).inUse = static_cast<BYTE>(c->bar->Max() - c->bar->Position());
  Mark(c->group);
}

// A bar outside columns_, such as an equaliser bar, gives 0, which LevelTrackBarDrawTick treats as
// a tick at every step.
int TSoundControlForm::TickSpacing(const TScTrackBar* bar) const {
  for (int i = 0; i < 5; ++i)
    if (columns_[i].bar == bar) return tickSpacing_[i];
  return 0;
}

void TSoundControlForm::LevelTrackBarDrawTick(TScTrackBar* TrackBar, TCanvas* Canvas, TPoint Location, int Index) {
  // A range under ten steps gives no spacing: every step ticks.
  const int spacing = TickSpacing(TrackBar);
  // Zero is tested first because a remainder by zero is undefined. With a spacing of -4, index 8
  // leaves 0 and is drawn, while index 6 leaves 2 and is skipped.
  if (spacing != 0 && Index % spacing != 0) return;
  toolwindow::DrawTick(TrackBar, Canvas, Location.Y);
}

// The bar is enabled or disabled along with its switch even during a load; the record and the mark
// change only outside one.
void TSoundControlForm::EnabledCheckBoxClick(TObject* Sender) {
  LevelColumn* c = ColumnOf(Sender);
  if (!c || !c->enabled) return;
  const bool on = c->enabled->GetChecked();
  c->bar->SetEnabled(on);
  if (loading_) return;
  *FieldsOf(static_cast<int>(c - columns_)).enabled = on;
  Mark(c->group);
}

void TSoundControlForm::RoomTypeRadioGroupClick(TObject*) {
  // An index of -1 means nothing is selected; cast to BYTE it would go into the record as 255.
  if (loading_ || RoomTypeRadioGroup->ItemIndex() < 0) return;
  CentralUnitInfo.RoomType.InUse = static_cast<BYTE>(RoomTypeRadioGroup->ItemIndex());
  Mark(gRoomType);
}

// Reads the up-down belonging to the edit and turns its position back into a level: -6 becomes 6,
// then 3. An edit that is neither of the two marks nothing.
void TSoundControlForm::MicCompEditChange(TObject* Sender) {
  if (loading_) return;
  if (Sender == MicComp2Edit)
    CentralUnitInfo.MicComp.TwoInUse = static_cast<BYTE>(-MicComp2UpDown->Position() / 2);
  else if (Sender == MicComp3Edit)
    CentralUnitInfo.MicComp.ThreeInUse = static_cast<BYTE>(-MicComp3UpDown->Position() / 2);
  else
    return;
  Mark(gMicComp);
}

// ---------------------------------------------------------------- buttons

void TSoundControlForm::ResetAudioChangesButtonClick(TObject*) {
  // Goes through the changed groups, puts back the values noted by the last LoadControls and flags
  // each group for sending, since the changed values may already have gone out. Groups without a
  // change are neither written nor sent.
  central_unit_information& info = CentralUnitInfo;
  for (int g = 0; g < GroupCount; ++g) {
    if (!changed_[g]) continue;
    changed_[g] = false;
    switch (g) {
      case gEqualiser:
        info.EQ.LowInUse = shownEQLow_;
        info.EQ.HighInUse = shownEQHigh_;
        break;
      case gRoomType: info.RoomType.InUse = shownRoomType_; break;
      case gMicComp:
        info.MicComp.TwoInUse = shownMicComp2_;
        info.MicComp.ThreeInUse = shownMicComp3_;
        break;
      default: {
        // The level groups follow one another from gVolume, so the difference is the column:
        // gVolume gives 0 and gTeleIn gives 3.
        const int i = g - gVolume;
        const LevelFields f = FieldsOf(i);
        f.inUse = shownLevel_[i];
        if (f.enabled) *f.enabled = shownEnabled_[i];
      }
    }
    // Send and not Mark, which would set changed_ again and have the restored group stored when
    // the window is hidden.
    Send(static_cast<Group>(g));
  }
  // Moves the controls back to the restored values and disables the reset button.
  LoadControls();
  toolwindow::SetShownFlag(ToolWindow::CentralUnit, true);
}

// Takes the Own values of the record as the ones in use. The four switches keep their state, as
// only levels are copied. The noted values are not touched, so the reset button can still undo all
// of this.
void TSoundControlForm::ReadCULevelsButtonClick(TObject*) {
  central_unit_information& info = CentralUnitInfo;
  EQLowTrackBar->SetPosition(info.EQ.LowOwn);
  EQHighTrackBar->SetPosition(info.EQ.HighOwn);
  for (int i = 0; i < 5; ++i) columns_[i].bar->SetPosition(columns_[i].bar->Max() - FieldsOf(i).own);
  // A bar already where it goes raised no change: the values follow the bars.
  info.EQ.LowInUse = static_cast<BYTE>(EQLowTrackBar->Position());
  info.EQ.HighInUse = static_cast<BYTE>(EQHighTrackBar->Position());
  // Reads each level back from its bar with the same reversal, so the record holds what the bar
  // shows.
  for (int i = 0; i < 5; ++i)
    FieldsOf(i).inUse = static_cast<BYTE>(columns_[i].bar->Max() - columns_[i].bar->Position());
  // Marks these groups whether or not a value differed, so all of them are sent now and stored
  // when the window is hidden.
  for (Group g : {gEqualiser, gVolume, gLineIn, gLineToLine, gTeleIn, gLineToTele}) Mark(g);
  if (!NewFirmware()) {
    RoomTypeRadioGroup->SetItemIndex(info.RoomType.Own);
    // Written directly as well, so the record is right even if setting the index raises no click;
    // the MicComp values below are handled the same way.
    info.RoomType.InUse = info.RoomType.Own;
    Mark(gRoomType);
  } else {
    MicComp2UpDown->SetPosition(static_cast<short>(-2 * info.MicComp.TwoOwn));
    MicComp3UpDown->SetPosition(static_cast<short>(-2 * info.MicComp.ThreeOwn));
    info.MicComp.TwoInUse = info.MicComp.TwoOwn;
    info.MicComp.ThreeInUse = info.MicComp.ThreeOwn;
    Mark(gMicComp);
  }
}
