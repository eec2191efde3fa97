/*
 * Lets the user change the delegate units' volume limits and loose-talk time while the engine
 * runs. The controls write into the shared CentralUnitInfo, and Mark raises the group's atomic
 * ToSend flag and wakes the engine. LoadControls runs at each showing: it remembers the values in
 * force, fills the controls and clears changed_, which from then on tells FormHide what to store
 * and RestoreButtonClick what to take back. FormCreate must have computed the scales before that,
 * since levels and slider positions are converted through them.
 */
#include "engine/delsetng.h"

#include <algorithm>
#include <cmath>

#include "engine/confcont.h"
#include "engine/cuinfo.h"
#include "engine/regstri.h"
#include "engine/toolwindows.h"
#include "platform/runtime/formfile.h"
#include "platform/runtime/typinfo.h"
#include "platform/runtime/strings.h"

TDelegateSettingForm* DelegateSettingForm = nullptr;

namespace {

constexpr int StrCaption = 5000, StrLoudspeaker = 5010, StrHeadphones = 5040;
constexpr int StrLooseTalk = 5100, StrLooseTalkHint = 5101;
constexpr int StrRestore = 5150, StrRestoreHint = 5151, StrGetCU = 5152, StrGetCUHint = 5153;
constexpr int StrBadTime = 67, StrTimeOutOfRange = 5200;
// Positions 0 to 31 make 32 steps, the divisor in ScaleOf; the two must change together.
constexpr int SliderMax = 31;
constexpr int TickEvery = 3;

const TRegisterClass<TDelegateSettingForm, TForm> reg("TDelegateSettingForm", {
    Field("DelSpeakGroupLabel", &TDelegateSettingForm::DelSpeakGroupLabel),
    Field("DelHeadpGroupLabel", &TDelegateSettingForm::DelHeadpGroupLabel),
    Field("DelSpeakLowLevelSlider", &TDelegateSettingForm::DelSpeakLowLevelSlider),
    Field("DelSpeakHighLevelSlider", &TDelegateSettingForm::DelSpeakHighLevelSlider),
    Field("DelHeadpLowLevelSlider", &TDelegateSettingForm::DelHeadpLowLevelSlider),
    Field("DelHeadpHighLevelSlider", &TDelegateSettingForm::DelHeadpHighLevelSlider),
    Field("DelSpeakLowLevelNumberEdit", &TDelegateSettingForm::DelSpeakLowLevelNumberEdit),
    Field("DelSpeakHighLevelNumberEdit", &TDelegateSettingForm::DelSpeakHighLevelNumberEdit),
    Field("DelHeadpLowLevelNumberEdit", &TDelegateSettingForm::DelHeadpLowLevelNumberEdit),
    Field("DelHeadpHighLevelNumberEdit", &TDelegateSettingForm::DelHeadpHighLevelNumberEdit),
    Field("LooseTalkLabel", &TDelegateSettingForm::LooseTalkLabel),
    Field("DelLooseTalkTimeEdit", &TDelegateSettingForm::DelLooseTalkTimeEdit),
    Field("RestoreButton", &TDelegateSettingForm::RestoreButton),
    Field("GetCUStateButton", &TDelegateSettingForm::GetCUStateButton),
    Handler("FormCreate", &TDelegateSettingForm::FormCreate),
    Handler("FormShow", &TDelegateSettingForm::FormShow),
    Handler("FormHide", &TDelegateSettingForm::FormHide),
    Handler("FormClose", &TDelegateSettingForm::FormClose),
    Handler("FormDestroy", &TDelegateSettingForm::FormDestroy),
    Handler("SliderChange", &TDelegateSettingForm::SliderChange),
    Handler("SliderDrawTick", &TDelegateSettingForm::SliderDrawTick),
    Handler("DelLooseTalkTimeEditKeyPress", &TDelegateSettingForm::DelLooseTalkTimeEditKeyPress),
    Handler("DelLooseTalkTimeEditExit", &TDelegateSettingForm::DelLooseTalkTimeEditExit),
    Handler("RestoreButtonClick", &TDelegateSettingForm::RestoreButtonClick),
    Handler("GetCUStateButtonClick", &TDelegateSettingForm::GetCUStateButtonClick),
});

// Per slider, left to right: its title, its Max and Min labels (named
// after the slider) and their texts; the hint is the slider's.
struct SliderTexts {
  // Joined with a suffix to form a component name: DelSpeakLow and LevelSlider give
  // DelSpeakLowLevelSlider, so renaming a component breaks the lookup in FormCreate.
  const char* prefix;
  int title, max, min, hint;
};
constexpr SliderTexts Texts[] = {
    {"DelSpeakLow", 5020, 5021, 5022, 5023},
    {"DelSpeakHigh", 5030, 5031, 5032, 5033},
    {"DelHeadpLow", 5050, 5051, 5052, 5053},
    {"DelHeadpHigh", 5060, 5061, 5062, 5063},
};

// Both conversions cut toward zero, so a level may not survive the way to a slider and back: at
// scale 8, level 177 gives position 22, and 22 gives 176.
BYTE SliderLevel(int position, double scale) { return static_cast<BYTE>(std::trunc(position * scale)); }
int SliderPosition(int level, double scale) { return static_cast<int>(std::trunc(level / scale)); }

}  // namespace

// Gathers one group's controls for code shared by both groups. The levels pointer leads into
// CentralUnitInfo, so writing through it changes the shared values, while scale is a copy taken
// when the pair is made.
struct TDelegateSettingForm::Pair {
  TScTrackBar* low;
  TScTrackBar* high;
  TLabel* lowValue;
  TLabel* highValue;
  double scale;
  central_unit_information::DelegateLevels* levels;
  Group group;
};

TDelegateSettingForm::TDelegateSettingForm(TComponent* AOwner) : TForm(AOwner) {
  // The slider class has to be registered before the form description that uses it is read.
  RegisterScClasses();
  ReadComponentRes(this);
}

TDelegateSettingForm::~TDelegateSettingForm() { BeforeDestruction(); }

double TDelegateSettingForm::ScaleOf(BYTE maximum, BYTE minimum) {
  // A reply whose maximum lies below its minimum would give no scale at all;
  // a unit with fewer than 32 levels gets a scale below 1, never its levels' overflow.
  if (maximum < minimum) return 1.0;
  // Both ends count, hence the added 1: limits 255 and 0 give 256 / 32 = 8, limits 15 and 0 give
  // 0.5.
  return (static_cast<double>(maximum) - minimum + 1) / 32;
}

TDelegateSettingForm::Pair TDelegateSettingForm::PairOf(TObject* slider) {
  // Whatever is not a headphone slider gets the loudspeaker pair, so callers must pass one of the
  // four sliders.
  if (slider == DelHeadpLowLevelSlider || slider == DelHeadpHighLevelSlider)
    return {DelHeadpLowLevelSlider, DelHeadpHighLevelSlider, DelHeadpLowLevelNumberEdit, DelHeadpHighLevelNumberEdit,
            HeadphonesScale, &CentralUnitInfo.Headphones, gHeadphones};
  return {DelSpeakLowLevelSlider, DelSpeakHighLevelSlider, DelSpeakLowLevelNumberEdit, DelSpeakHighLevelNumberEdit,
          LoudspeakerScale, &CentralUnitInfo.Loudspeaker, gLoudspeaker};
}

// ---------------------------------------------------------------- creation

void TDelegateSettingForm::FormCreate(TObject*) {
  SetLeft(ReadRegistryInteger(regstri::DelegateSettingsFormLeft, Left()));
  SetTop(ReadRegistryInteger(regstri::DelegateSettingsFormTop, Top()));
  SetCaption(LoadStr(StrCaption));
  DelSpeakGroupLabel->SetCaption(LoadStr(StrLoudspeaker));
  DelHeadpGroupLabel->SetCaption(LoadStr(StrHeadphones));
  for (const SliderTexts& t : Texts) {
    auto* slider = dynamic_cast<TScTrackBar*>(FindComponent(String(t.prefix) + "LevelSlider"));
    if (!slider) continue;
    slider->SetMin(0);
    slider->SetMax(SliderMax);
    slider->SetHint(LoadStr(t.hint));
    const struct {
      const char* suffix;
      int text;
    } labels[] = {{"TitleLabel", t.title}, {"MaxLabel", t.max}, {"MinLabel", t.min}};
    for (const auto& l : labels)
      if (auto* label = dynamic_cast<TLabel*>(FindComponent(String(t.prefix) + l.suffix))) {
        label->SetCaption(LoadStr(l.text));
        toolwindow::CentreOn(label, slider);
      }
    if (auto* number = dynamic_cast<TLabel*>(FindComponent(String(t.prefix) + "LevelNumberEdit")))
      toolwindow::CentreOn(number, slider);
  }
  const auto centreOver = [](TLabel* title, TControl* a, TControl* b) {
    // Centres the title between the left edge of a and the right edge of b: with edges 20 and 140
    // and a title 60 wide, its left becomes 20 + (120 - 60) / 2 = 50.
    const int left = a->Left(), right = b->Left() + b->Width();
    title->SetLeft(left + (right - left - title->Width()) / 2);
  };
  centreOver(DelSpeakGroupLabel, DelSpeakLowLevelSlider, DelSpeakHighLevelSlider);
  centreOver(DelHeadpGroupLabel, DelHeadpLowLevelSlider, DelHeadpHighLevelSlider);
  LooseTalkLabel->SetCaption(LoadStr(StrLooseTalk));
  DelLooseTalkTimeEdit->SetHint(LoadStr(StrLooseTalkHint));
  RestoreButton->SetCaption(LoadStr(StrRestore));
  RestoreButton->SetHint(LoadStr(StrRestoreHint));
  GetCUStateButton->SetCaption(LoadStr(StrGetCU));
  GetCUStateButton->SetHint(LoadStr(StrGetCUHint));
  const central_unit_information& info = CentralUnitInfo;
  // The limits come from the central unit's replies, so the session must have read them before
  // this form is created; showing the window does not work the scales out again.
  LoudspeakerScale = ScaleOf(info.Loudspeaker.UpperLimit, info.Loudspeaker.LowerLimit);
  HeadphonesScale = ScaleOf(info.Headphones.UpperLimit, info.Headphones.LowerLimit);
  toolwindow::AdvanceStartupProgress();
  // Left to the end because showing the window runs LoadControls, which relies on the scales and
  // slider ranges set above.
  toolwindow::ReopenIfShown(ToolWindow::DelegateUnit);
}

// ---------------------------------------------------------------- showing

void TDelegateSettingForm::FormShow(TObject*) {
  LoadControls();
  toolwindow::SetShownFlag(ToolWindow::DelegateUnit, true);
}

void TDelegateSettingForm::ShowLooseTalk(int minutes) {
  // The group counts in minutes while the text helpers work in seconds: 5 becomes 300.
  DelLooseTalkTimeEdit->SetText(toolwindow::FormatSeconds(minutes * 60));
}

// Every showing sends all three groups again, to be used, not kept.
void TDelegateSettingForm::LoadControls() {
  central_unit_information& info = CentralUnitInfo;
  // Without this, the SetPosition calls below would run through SliderChange, which would replace
  // exact levels with rounded ones and mark the groups as changed.
  loading_ = true;
  shownLooseTalk_ = info.LooseTalk.InUse;
  ShowLooseTalk(shownLooseTalk_);
  info.LooseTalk.Store = 0;
  changed_[gLooseTalk] = false;
  // Store and the values are written before the release store of ToSend, so a thread that reads
  // the flag with acquire sees them too. Keep this order wherever the flag is raised.
  info.LooseTalk.ToSend.store(true, std::memory_order_release);
  for (TScTrackBar* slider : {DelSpeakLowLevelSlider, DelHeadpLowLevelSlider}) {
    const Pair p = PairOf(slider);
    const int i = p.group;
    shownBase_[i] = p.levels->BaseInUse;
    shownTop_[i] = p.levels->TopInUse;
    // The high slider first, so that the low one is never pushed.
    p.high->SetPosition(SliderPosition(shownTop_[i], p.scale));
    p.low->SetPosition(SliderPosition(shownBase_[i], p.scale));
    p.lowValue->SetCaption(IntToStr(p.low->Position()));
    p.highValue->SetCaption(IntToStr(p.high->Position()));
    p.levels->Store = 0;
    changed_[i] = false;
    p.levels->ToSend.store(true, std::memory_order_release);
  }
  RestoreButton->SetEnabled(false);
  loading_ = false;
}

// An unchanged group is neither stored nor sent. Without a registry the changed values still go
// out with Store 1.
void TDelegateSettingForm::FormHide(TObject*) {
  central_unit_information& info = CentralUnitInfo;
  using namespace regstri;
  TRegistry* r = SettingsRegistry;
  if (changed_[gLooseTalk]) {
    if (r) r->WriteInteger(DelegateLooseTalkTime, info.LooseTalk.InUse);
    info.LooseTalk.Store = 1;
    info.LooseTalk.ToSend.store(true, std::memory_order_release);
  }
  const struct {
    Group group;
    const String& base;
    const String& top;
    central_unit_information::DelegateLevels& levels;
  } pairs[] = {
      {gLoudspeaker, DelegateSpeakerBaseLevel, DelegateSpeakerTopLevel, info.Loudspeaker},
      {gHeadphones, DelegateHeadphonesBaseLevel, DelegateHeadphonesTopLevel, info.Headphones},
  };
  for (const auto& p : pairs) {
    if (!changed_[p.group]) continue;
    if (r) {
      r->WriteInteger(p.base, p.levels.BaseInUse);
      r->WriteInteger(p.top, p.levels.TopInUse);
    }
    p.levels.Store = 1;
    p.levels.ToSend.store(true, std::memory_order_release);
  }
  toolwindow::ClearShownFlag(ToolWindow::DelegateUnit);
}

void TDelegateSettingForm::FormClose(TObject*, TCloseAction&) { toolwindow::UncheckMenu(ToolWindow::DelegateUnit); }

void TDelegateSettingForm::FormDestroy(TObject*) {
  // Changes made in a window still open at exit are stored as on hiding.
  if (Visible()) FormHide(this);
  if (!SettingsRegistry) return;
  SettingsRegistry->WriteInteger(regstri::DelegateSettingsFormLeft, Left());
  SettingsRegistry->WriteInteger(regstri::DelegateSettingsFormTop, Top());
}

// ---------------------------------------------------------------- sliders

void TDelegateSettingForm::Mark(Group g) {
  // InUse must be set before the call, because the engine may pick the group up as soon as the
  // flag is raised. Store is still 0 from LoadControls, so these sends are not kept.
  changed_[g] = true;
  central_unit_information& info = CentralUnitInfo;
  std::atomic<bool>& flag = g == gLoudspeaker ? info.Loudspeaker.ToSend
                            : g == gHeadphones ? info.Headphones.ToSend
                                               : info.LooseTalk.ToSend;
  flag.store(true, std::memory_order_release);
  // The engine sleeps until its next poll when nothing counts; the change
  // goes out on the pass this starts.
  if (ConfController) ConfController->Wake();
  RestoreButton->SetEnabled(true);
}

void TDelegateSettingForm::SliderChange(TObject* Sender) {
  const Pair p = PairOf(Sender);
  const bool low = Sender == p.low;
  (low ? p.lowValue : p.highValue)->SetCaption(IntToStr(static_cast<TScTrackBar*>(Sender)->Position()));
  if (loading_) return;
  // The other slider of the group never passes this one.
  if (p.high->Position() < p.low->Position()) {
    // Stops the pushed slider's change event from being handled as a second move. With high at 15
    // and low moved to 20, high goes to 20 as well, and the equal case below sets the levels.
    loading_ = true;
    if (low)
      p.high->SetPosition(p.low->Position());
    else
      p.low->SetPosition(p.high->Position());
    loading_ = false;
  }
  if (p.low->Position() == p.high->Position()) {
    // Equal positions still need base below top: at scale 8, both at 20 give 160 and 159. Top is
    // held at 1 or more, otherwise both at 0 would make base wrap round to 255.
    const BYTE top = std::max<BYTE>(1, SliderLevel(p.high->Position(), p.scale));
    p.levels->TopInUse = top;
    p.levels->BaseInUse = static_cast<BYTE>(top - 1);
  } else if (low) {
    // The other level is left alone and so keeps its exact value, such as 177 where its position
    // would give 176.
    p.levels->BaseInUse = SliderLevel(p.low->Position(), p.scale);
  } else {
    p.levels->TopInUse = SliderLevel(p.high->Position(), p.scale);
  }
  Mark(p.group);
}

void TDelegateSettingForm::SliderDrawTick(TScTrackBar* TrackBar, TCanvas* Canvas, TPoint Location, int Index) {
  if (Index % TickEvery != 0) return;
  toolwindow::DrawTick(TrackBar, Canvas, Location.Y);
}

// ---------------------------------------------------------------- loose talk

void TDelegateSettingForm::DelLooseTalkTimeEditKeyPress(TObject*, char32_t& Key) {
  // Escape (27) puts back the last accepted time; setting Key to 0 swallows the key.
  if (Key == 27) {
    ShowLooseTalk(CentralUnitInfo.LooseTalk.InUse);
    Key = 0;
    return;
  }
  // Backspace (8), the colon and digits pass; the time as a whole is checked on leaving the field.
  if (Key == 8 || Key == ':' || (Key >= '0' && Key <= '9')) return;
  Key = 0;
}

void TDelegateSettingForm::DelLooseTalkTimeEditExit(TObject*) {
  const int seconds = toolwindow::ParseTimeText(DelLooseTalkTimeEdit->Text());
  if (seconds < 0) {
    toolwindow::StopMessage(LoadStr(StrBadTime));
    DelLooseTalkTimeEdit->SetFocus();
    return;
  }
  // Rounds to the nearest minute, halves up: 329 seconds give 5, 330 give 6.
  const int minutes = seconds / 60 + (seconds % 60 >= 30 ? 1 : 0);
  const central_unit_information::LooseTalkTime& lt = CentralUnitInfo.LooseTalk;
  // Limit1 is the upper bound and Limit2 the lower; both are allowed values.
  if (minutes < lt.Limit2 || minutes > lt.Limit1) {
    toolwindow::StopMessage(LoadStr(StrTimeOutOfRange));
    RestoreButton->SetEnabled(false);
    DelLooseTalkTimeEdit->SetFocus();
    return;
  }
  ShowLooseTalk(minutes);
  CentralUnitInfo.LooseTalk.InUse = static_cast<BYTE>(minutes);
  Mark(gLooseTalk);
  // Mark has just enabled the button; a disabled one could not take the focus.
  RestoreButton->SetFocus();
}

// ---------------------------------------------------------------- buttons

void TDelegateSettingForm::RestoreButtonClick(TObject*) {
  central_unit_information& info = CentralUnitInfo;
  if (changed_[gLooseTalk]) info.LooseTalk.InUse = shownLooseTalk_;
  for (Group g : {gLoudspeaker, gHeadphones}) {
    if (!changed_[g]) continue;
    central_unit_information::DelegateLevels& levels = g == gLoudspeaker ? info.Loudspeaker : info.Headphones;
    // The values themselves: positions would round them down.
    levels.BaseInUse = shownBase_[g];
    levels.TopInUse = shownTop_[g];
  }
  // With the marks cleared, hiding the window does not store the restored groups unless they are
  // changed again. LoadControls then sends the old values with Store 0.
  std::fill(std::begin(changed_), std::end(changed_), false);
  RestoreButton->SetEnabled(false);
  LoadControls();
  toolwindow::SetShownFlag(ToolWindow::DelegateUnit, true);
}

// Takes over the Own values already in CentralUnitInfo; nothing is requested from the central unit
// here. Restore still leads back to the values of the last showing, which stay untouched.
void TDelegateSettingForm::GetCUStateButtonClick(TObject*) {
  central_unit_information& info = CentralUnitInfo;
  ShowLooseTalk(info.LooseTalk.Own);
  info.LooseTalk.InUse = info.LooseTalk.Own;
  Mark(gLooseTalk);
  for (TScTrackBar* slider : {DelSpeakLowLevelSlider, DelHeadpLowLevelSlider}) {
    const Pair p = PairOf(slider);
    p.low->SetPosition(SliderPosition(p.levels->BaseOwn, p.scale));
    p.high->SetPosition(SliderPosition(p.levels->TopOwn, p.scale));
    // Must follow the SetPosition calls, whose change events write rounded levels: 176 for an own
    // value of 177 at scale 8. Mark is called as well, since a slider that did not move may raise
    // no event.
    p.levels->BaseInUse = p.levels->BaseOwn;
    p.levels->TopInUse = p.levels->TopOwn;
    Mark(p.group);
  }
}
