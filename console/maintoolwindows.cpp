/*
 * Fills in the function links through which the main window, the conference window and the tool
 * windows call each other, and makes and frees the windows behind them. The links look up the
 * global form and main window pointers on each call, so they may be installed before a window
 * exists and stay installed after it is freed. Links for showing and finding windows are stacked:
 * each layer answers for its own windows and hands other requests to the function that was there
 * before. Freeing therefore has to null the global pointer, since that is what the links test.
 */
#include "console/maintoolwindows.h"

#include "cameras/camerasetng.h"
#include "console/ConferenceDash.h"
#include "console/main.h"
#include "console/mainwindows.h"
#include "console/splash.h"
#include "database/EditSeating.h"
#include "engine/battstat.h"
#include "engine/delsetng.h"
#include "engine/soundcnt.h"
#include "engine/status.h"
#include "engine/toolwindows.h"

namespace {

// Null until the window has been made and again once it is freed, so callers test the result.
TCustomForm* ToolWindowsFormOf(ToolWindow w) {
  switch (w) {
    case ToolWindow::CentralUnit: return SoundControlForm;
    case ToolWindow::DelegateUnit: return DelegateSettingForm;
    case ToolWindow::Status: return StatusBox;
    case ToolWindow::Battery: return BattStatForm;
  }
  return nullptr;
}

// False means the window belongs to another layer, and `out` is then left unset. For example,
// OtherWindow::StatusBox gives ToolWindow::Status and true, while OtherWindow::SeatingEditor gives
// false.
bool ToolWindowOf(OtherWindow w, ToolWindow& out) {
  switch (w) {
    case OtherWindow::CentralUnitSettings: out = ToolWindow::CentralUnit; return true;
    case OtherWindow::DelegateUnitSettings: out = ToolWindow::DelegateUnit; return true;
    case OtherWindow::StatusBox: out = ToolWindow::Status; return true;
    case OtherWindow::BatteryStatus: out = ToolWindow::Battery; return true;
    default: return false;
  }
}

// The address points into the main window object, so use it at once and don't keep it: it dangles
// when that window is freed.
BYTE* ShownFlagOf(ToolWindow w) {
  if (!MainForm) return nullptr;
  switch (w) {
    case ToolWindow::CentralUnit: return &MainForm->CentralUnitFormShown;
    case ToolWindow::DelegateUnit: return &MainForm->DelegateUnitFormShown;
    case ToolWindow::Status: return &MainForm->StatusFormShown;
    case ToolWindow::Battery: return &MainForm->BattStatFormShown;
  }
  return nullptr;
}

TMenuItem* MenuOf(ToolWindow w) {
  if (!MainForm) return nullptr;
  switch (w) {
    case ToolWindow::CentralUnit: return MainForm->CentralUnitSettingsMenu;
    case ToolWindow::DelegateUnit: return MainForm->DelegateUnitSettingsMenu;
    case ToolWindow::Status: return MainForm->SoftwareStatusMenu;
    case ToolWindow::Battery: return MainForm->DelegateBattStatusMenu;
  }
  return nullptr;
}

}  // namespace

void PlugToolWindows() {
  ToolWindowLinks& l = ToolWindowMain();
  l.AdvanceStartupProgress = [] { AdvanceStartupProgress(); };
  l.ShownFlag = [](ToolWindow w) {
    const BYTE* f = ShownFlagOf(w);
    return f && *f != 0;
  };
  l.SetShownFlag = [](ToolWindow w, bool shown) {
    if (BYTE* f = ShownFlagOf(w)) *f = shown ? 1 : 0;
  };
  // A missing main window counts as closing, so callers get the same answer before it is made and
  // after it is gone.
  l.MainClosing = [] { return !MainForm || MainForm->Closing; };
  l.UncheckMenu = [](ToolWindow w) {
    if (TMenuItem* m = MenuOf(w)) m->SetChecked(false);
  };
  // Runs the menu item's own click handler with a null sender, so these handlers must not depend
  // on Sender.
  l.RunCommand = [](ToolWindow w) {
    if (!MainForm) return;
    switch (w) {
      case ToolWindow::CentralUnit: MainForm->CentralUnitSettingsMenuClick(nullptr); break;
      case ToolWindow::DelegateUnit: MainForm->DelegateUnitSettingsMenuClick(nullptr); break;
      case ToolWindow::Status: MainForm->SoftwareStatusMenuClick(nullptr); break;
      case ToolWindow::Battery: MainForm->DelegateBattStatusMenuClick(nullptr); break;
    }
  };
  // A window is guarded only when a password is set and its own protect option is on. The status
  // and battery windows are never guarded.
  l.Guarded = [](ToolWindow w) {
    if (!MainForm || !MainForm->PasswordSet) return false;
    if (w == ToolWindow::CentralUnit) return MainForm->ProtectCentralSettings;
    if (w == ToolWindow::DelegateUnit) return MainForm->ProtectDelegateSettings;
    return false;
  };
  l.FormatSeconds = [](int seconds) { return TMainForm::FormatSeconds(seconds); };
  l.ParseTimeText = [](const String& text) { return TMainForm::ParseTimeText(text); };
  l.Message = [](const String& text, int icon, int buttons, int def) {
    return ShowMainMessage(text, icon, buttons, def);
  };

  // The main window's commands reach the four windows; other windows stay
  // with the links that were there.
  OtherWindowLinks& o = OtherWindows();
  // The capture copies the old link before the assignment replaces it. Each further call of this
  // function would add another layer on top.
  o.SetShown = [previous = o.SetShown](OtherWindow w, bool show) {
    ToolWindow t;
    if (!ToolWindowOf(w, t)) {
      if (previous) previous(w, show);
      return;
    }
    // A window not yet made is skipped silently; the request is not passed on, because it belongs
    // to this layer.
    if (TCustomForm* f = ToolWindowsFormOf(t)) show ? f->Show() : f->Hide();
  };
  o.Form = [previous = o.Form](OtherWindow w) -> TCustomForm* {
    ToolWindow t;
    if (ToolWindowOf(w, t)) return ToolWindowsFormOf(t);
    return previous ? previous(w) : nullptr;
  };
  ConferencePeers().ResetBatteryTable = [] {
    if (BattStatForm) BattStatForm->ResetBatteryTable();
  };
}

void CreateBatteryWindow() { Application->CreateForm(BattStatForm); }

void CreateSettingsToolWindows() {
  Application->CreateForm(SoundControlForm);
  Application->CreateForm(DelegateSettingForm);
  Application->CreateForm(StatusBox);
}

void PlugSeatingEditor() {
  TEditSeatingLinks& s = EditSeatingLinks();
  s.Snapshot = &SeatInfo();
  s.CheckMenu = [](bool checked) {
    if (MainForm) MainForm->EditSeatingListMenu->SetChecked(checked);
  };
  OtherWindowLinks& o = OtherWindows();
  o.SetShown = [previous = o.SetShown](OtherWindow w, bool show) {
    if (w != OtherWindow::SeatingEditor) {
      if (previous) previous(w, show);
      return;
    }
    if (EditSeatingForm) show ? EditSeatingForm->Show() : EditSeatingForm->Hide();
  };
  o.Form = [previous = o.Form](OtherWindow w) -> TCustomForm* {
    if (w == OtherWindow::SeatingEditor) return EditSeatingForm;
    return previous ? previous(w) : nullptr;
  };
  // The editor takes the place of the earlier link here, which runs only while there is no editor.
  // The column link below differs: it runs the earlier link first and then the editor, so both do
  // their part.
  o.RebuildSeatInfo = [previous = o.RebuildSeatInfo] {
    if (EditSeatingForm) EditSeatingForm->RebuildSeatInfo();
    else if (previous) previous();
  };
  o.ReloadEditorColumns = [previous = o.ReloadEditorColumns] {
    if (previous) previous();
    if (EditSeatingForm) EditSeatingForm->LoadColumnWidths();
  };
  ConferencePeers().EnableSeatingMenus = [](bool enabled) {
    if (EditSeatingForm) EditSeatingForm->EnableSeatingMenus(enabled);
  };
}

void CreateSeatingEditor() { Application->CreateForm(EditSeatingForm); }

void FreeSeatingEditor() {
  delete EditSeatingForm;
  EditSeatingForm = nullptr;
}

void FreeToolWindows() {
  delete StatusBox;
  StatusBox = nullptr;
  delete DelegateSettingForm;
  DelegateSettingForm = nullptr;
  delete SoundControlForm;
  SoundControlForm = nullptr;
  delete BattStatForm;
  BattStatForm = nullptr;
}

void CreateCameraSettingsWindow() {
  // Built by hand rather than with CreateForm, so that its links and the global pointer are set
  // before AfterConstruction runs.
  auto* w = new TCameraSettingForm(Application);
  w->ShowMessage = [](const String& text, int icon, int buttons, int def) {
    return ShowMainMessage(text, icon, buttons, def);
  };
  w->ConferenceState = [] { return MainForm ? static_cast<int>(MainForm->ConferenceState.load()) : 0; };
  w->UncheckMenu = [] {
    if (MainForm) MainForm->CameraSettingsMenu->SetChecked(false);
  };
  w->SplashStep = [] { AdvanceStartupProgress(); };
  CameraSettingForm = w;
  w->AfterConstruction();
  if (MainForm) MainForm->CameraSettingsMenu->SetEnabled(true);

  OtherWindowLinks& o = OtherWindows();
  // At start this layer goes in before those of the seating editor and the tool windows, so a
  // CameraSettings request passes through both of them before it is answered here.
  o.SetShown = [previous = o.SetShown](OtherWindow which, bool show) {
    if (which != OtherWindow::CameraSettings) {
      if (previous) previous(which, show);
      return;
    }
    // Hidden, not closed: the window keeps its bus.
    if (CameraSettingForm) show ? CameraSettingForm->Show() : CameraSettingForm->Hide();
  };
  o.Form = [previous = o.Form](OtherWindow which) -> TCustomForm* {
    if (which == OtherWindow::CameraSettings) return CameraSettingForm;
    return previous ? previous(which) : nullptr;
  };
}

void FreeCameraSettingsWindow() {
  delete CameraSettingForm;
  CameraSettingForm = nullptr;
}
