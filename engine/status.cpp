/*
 * Shows the central unit's state in a window that polls only while it is visible. FormCreate
 * restores the position and loads the texts, FormShow fills in the values that stay fixed while
 * the window is open and starts the timer, and each tick refreshes the channels and the link error
 * until FormHide stops it. The error latch is shared by the tick and the double-click handler: a
 * tick sets it, the double-click releases it. The shown flag and the menu item are kept through
 * the toolwindow functions.
 */
#include "engine/status.h"

#include <algorithm>

#include "engine/commthrd.h"
#include "engine/confcont.h"
#include "engine/cuinfo.h"
#include "engine/regstri.h"
#include "engine/toolwindows.h"
#include "platform/runtime/formfile.h"
#include "platform/runtime/typinfo.h"
#include "platform/runtime/strings.h"

TStatusBox* StatusBox = nullptr;

namespace {

constexpr int StrCaption = 9500, StrBusy = 9600, StrFree = 9601, StrFirstLinkError = 9650;
// Codes 0 to 6 have their own texts, 9650 to 9656; higher codes share the last one.
constexpr int LastLinkError = 6;

// The strings are the names by which the form description refers to components and handlers, so
// renaming a member must leave its string alone.
const TRegisterClass<TStatusBox, TForm> reg("TStatusBox", {
    Field("Label1", &TStatusBox::Label1),
    Field("Label2", &TStatusBox::Label2),
    Field("Label3", &TStatusBox::Label3),
    Field("Label6", &TStatusBox::Label6),
    Field("Label7", &TStatusBox::Label7),
    Field("Label8", &TStatusBox::Label8),
    Field("Label9", &TStatusBox::Label9),
    Field("DataChannelCaption", &TStatusBox::DataChannelCaption),
    Field("ShowCentSerNum", &TStatusBox::ShowCentSerNum),
    Field("ShowCentProgVer", &TStatusBox::ShowCentProgVer),
    Field("ShowCentDelProgVer", &TStatusBox::ShowCentDelProgVer),
    Field("ChannelOneStatusLabel", &TStatusBox::ChannelOneStatusLabel),
    Field("ChannelTwoStatusLabel", &TStatusBox::ChannelTwoStatusLabel),
    Field("ChannelThreeStatusLabel", &TStatusBox::ChannelThreeStatusLabel),
    Field("ChannelOneLevelLabel", &TStatusBox::ChannelOneLevelLabel),
    Field("ChannelTwoLevelLabel", &TStatusBox::ChannelTwoLevelLabel),
    Field("ChannelThreeLevelLabel", &TStatusBox::ChannelThreeLevelLabel),
    Field("ChannelOneMuteLevelLabel", &TStatusBox::ChannelOneMuteLevelLabel),
    Field("ChannelTwoMuteLevelLabel", &TStatusBox::ChannelTwoMuteLevelLabel),
    Field("ChannelThreeMuteLevelLabel", &TStatusBox::ChannelThreeMuteLevelLabel),
    Field("DataChannelLevelLabel", &TStatusBox::DataChannelLevelLabel),
    Field("DataChannelMuteLevelLabel", &TStatusBox::DataChannelMuteLevelLabel),
    Field("ShowSerComErr", &TStatusBox::ShowSerComErr),
    Field("UpdateTimer", &TStatusBox::UpdateTimer),
    Handler("FormCreate", &TStatusBox::FormCreate),
    Handler("FormShow", &TStatusBox::FormShow),
    Handler("FormHide", &TStatusBox::FormHide),
    Handler("FormClose", &TStatusBox::FormClose),
    Handler("FormDestroy", &TStatusBox::FormDestroy),
    Handler("UpdateTimerTimer", &TStatusBox::UpdateTimerTimer),
    Handler("ShowSerComErrDblClick", &TStatusBox::ShowSerComErrDblClick),
});

}  // namespace

// Sets the component pointers, which the handlers use without testing them for null.
TStatusBox::TStatusBox(TComponent* AOwner) : TForm(AOwner) { ReadComponentRes(this); }

// The factor 5.0 makes this a floating-point division: level 128 gives 640 / 255, shown as 2.51.
String TStatusBox::VoltText(BYTE level) { return FloatToStrF(level * 5.0 / 255, ffFixed, 15, 2) + " Volt"; }

String TStatusBox::VersionText(WORD hundredths) {
  // Padding to three digits keeps a digit in front of the point: 45 becomes "045" and then "0.45".
  String text = Format("%03d", static_cast<int>(hundredths));
  return text.insert(1, ".");
}

TStatusBox::~TStatusBox() { BeforeDestruction(); }

void TStatusBox::FormCreate(TObject*) {
  // The designed position serves as the default until one has been stored.
  SetLeft(ReadRegistryInteger(regstri::StatusFormLeft, Left()));
  SetTop(ReadRegistryInteger(regstri::StatusFormTop, Top()));
  SetCaption(LoadStr(StrCaption));
  // One row per caption: its text number, then up to three value labels whose hints are numbered
  // consecutively. Label6 takes text 9525 and its three labels take hints 9526 to 9528.
  const struct {
    TLabel* caption;
    int text;
    TLabel* hinted[3];
    int firstHint;
  } rows[] = {
      {Label1, 9501, {ShowCentSerNum}, 9502},
      {Label2, 9505, {ShowCentProgVer}, 9506},
      {Label3, 9510, {ShowCentDelProgVer}, 9511},
      {DataChannelCaption, 9520, {DataChannelLevelLabel, DataChannelMuteLevelLabel}, 9521},
      {Label6, 9525, {ChannelOneStatusLabel, ChannelOneLevelLabel, ChannelOneMuteLevelLabel}, 9526},
      {Label7, 9530, {ChannelTwoStatusLabel, ChannelTwoLevelLabel, ChannelTwoMuteLevelLabel}, 9531},
      {Label8, 9535, {ChannelThreeStatusLabel, ChannelThreeLevelLabel, ChannelThreeMuteLevelLabel}, 9536},
      {Label9, 9540, {ShowSerComErr}, 9541},
  };
  // Captions are set before the centring below, which works from the labels' current width.
  for (const auto& r : rows) {
    r.caption->SetCaption(LoadStr(r.text));
    // Slots left out of a row are null, which ends the inner loop early.
    for (int i = 0; i < 3 && r.hinted[i]; ++i) r.hinted[i]->SetHint(LoadStr(r.firstHint + i));
  }
  // The channel captions stand over their columns of values.
  toolwindow::CentreOn(DataChannelCaption, DataChannelLevelLabel);
  toolwindow::CentreOn(Label6, ChannelOneLevelLabel);
  toolwindow::CentreOn(Label7, ChannelTwoLevelLabel);
  toolwindow::CentreOn(Label8, ChannelThreeLevelLabel);
  toolwindow::AdvanceStartupProgress();
  // Comes last because it can show the window at once, and FormShow expects a finished form.
  toolwindow::ReopenIfShown(ToolWindow::Status);
}

void TStatusBox::FormShow(TObject*) {
  const central_unit_information& info = CentralUnitInfo;
  ShowCentSerNum->SetCaption(Format("%08d", static_cast<int>(info.SerialNumber)));
  ShowCentProgVer->SetCaption(VersionText(info.CUFirmware));
  ShowCentDelProgVer->SetCaption(VersionText(info.DUFirmware));
  BYTE levels[4] = {};
  // Without an answer there is nothing to show: no made-up levels.
  const bool read = ConfController && ConfController->ReadChannelLevels(levels);
  // In the order of the level bytes: channels one to three, then the data channel.
  TLabel* mute[4] = {ChannelOneMuteLevelLabel, ChannelTwoMuteLevelLabel, ChannelThreeMuteLevelLabel,
                     DataChannelMuteLevelLabel};
  for (int i = 0; i < 4; ++i) mute[i]->SetCaption(read ? VoltText(levels[i]) : String());
  UpdateTimer->SetEnabled(true);
  toolwindow::SetShownFlag(ToolWindow::Status, true);
}

void TStatusBox::FormHide(TObject*) {
  UpdateTimer->SetEnabled(false);
  StorePosition();
  // When the main window is closing the flag stays set, so the window opens again at the next
  // start.
  toolwindow::ClearShownFlag(ToolWindow::Status);
}

// Also covers a window that is destroyed without having been hidden.
void TStatusBox::FormDestroy(TObject*) { StorePosition(); }

void TStatusBox::StorePosition() {
  if (!SettingsRegistry) return;
  SettingsRegistry->WriteInteger(regstri::StatusFormLeft, Left());
  SettingsRegistry->WriteInteger(regstri::StatusFormTop, Top());
}

// Only the menu item is dealt with here; the position and the shown flag are left to FormHide.
void TStatusBox::FormClose(TObject*, TCloseAction&) { toolwindow::UncheckMenu(ToolWindow::Status); }

void TStatusBox::UpdateTimerTimer(TObject*) {
  if (ConfController) {
    BYTE s[10] = {};
    ConfController->GetChannelStatus(s);
    const struct {
      TLabel* status;
      TLabel* level;
      BYTE busy, value, blocked;
    } channels[] = {
        {ChannelOneStatusLabel, ChannelOneLevelLabel, s[0], s[1], s[2]},
        {ChannelTwoStatusLabel, ChannelTwoLevelLabel, s[3], s[4], s[5]},
        {ChannelThreeStatusLabel, ChannelThreeLevelLabel, s[6], s[7], s[9]},
    };
    for (const auto& c : channels) {
      // Blocked outranks busy: a channel with both bytes set shows the dashes.
      c.status->SetCaption(c.blocked ? String("- - - -") : LoadStr(c.busy ? StrBusy : StrFree));
      c.level->SetCaption(VoltText(c.value));
    }
    DataChannelLevelLabel->SetCaption(VoltText(s[8]));
  }
  // While an error is latched the link thread is not asked for its code, so a later code cannot
  // replace the one on screen.
  if (errorLatched_ || !SerialLinkThread) return;
  const BYTE code = SerialLinkThread->TakeErrorCode();
  // Code 3 gives text 9653; code 9 is held to 6 and gives 9656.
  ShowSerComErr->SetCaption(LoadStr(StrFirstLinkError + std::min<int>(code, LastLinkError)));
  ShowSerComErr->Font()->SetColor(code != 0 ? clRed : clWindowText);
  errorLatched_ = code != 0;
}

// Text and colour stay until the next tick reads a new code.
void TStatusBox::ShowSerComErrDblClick(TObject*) { errorLatched_ = false; }
