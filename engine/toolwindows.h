#pragma once
// How the engine's tool windows (central-unit audio, delegate-unit settings,
// status, battery) reach the main window, which is built above them: its
// flags that say which tool windows are open, its menu commands, its
// password guards, its time texts and its message box. The program fills
// these links at start; a test fills its own. An empty link does nothing
// (and a missing main window counts as one that is closing).
#include <functional>

#include "platform/runtime/system.h"
#include "platform/visual/controls.h"

enum class ToolWindow { CentralUnit, DelegateUnit, Status, Battery };

struct ToolWindowLinks {
  // The splash window's progress bar, one part on while the program starts.
  std::function<void()> AdvanceStartupProgress;
  // The main window's flag that the window is open (StatusFormShown and
  // the others), as read at start and saved at exit.
  std::function<bool(ToolWindow)> ShownFlag;
  std::function<void(ToolWindow, bool)> SetShownFlag;
  // The main window is closing: hiding leaves the flags as they are.
  std::function<bool()> MainClosing;
  // The window's menu item unchecked.
  std::function<void(ToolWindow)> UncheckMenu;
  // The main window's command for the window (it asks the password where
  // the window is guarded, checks the menu item and shows the window).
  std::function<void(ToolWindow)> RunCommand;
  // An operator password is set and the window's guard is on.
  std::function<bool(ToolWindow)> Guarded;
  // The main window's time texts: "hh:mm:ss" of seconds, and seconds of a
  // typed "ss", "mm:ss" or "hh:mm:ss" (-1 when not a time).
  std::function<String(int seconds)> FormatSeconds;
  std::function<int(const String& text)> ParseTimeText;
  // The program's message box: text, icon (5 stop), buttons (0 OK), default.
  std::function<int(const String& text, int icon, int buttons, int defaultButton)> Message;
};

ToolWindowLinks& ToolWindowMain();

namespace toolwindow {
void AdvanceStartupProgress();
bool ShownFlag(ToolWindow w);
void SetShownFlag(ToolWindow w, bool shown);
bool MainClosing();
void UncheckMenu(ToolWindow w);
// At creation: a window that was open at the last exit opens again through
// the main window's command, unless its guard would ask for the password.
void ReopenIfShown(ToolWindow w);
String FormatSeconds(int seconds);
int ParseTimeText(const String& text);
void StopMessage(const String& text);
// Hiding: the flag is cleared unless the main window is closing.
void ClearShownFlag(ToolWindow w);
// A label centred horizontally on the control it names.
void CentreOn(TControl* label, const TControl* under);
// A level bar's tick at the height y: short lines 4 to 10 pixels in from
// both sides.
void DrawTick(const TControl* bar, TCanvas* canvas, int y);
}  // namespace toolwindow
