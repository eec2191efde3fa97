#pragma once
// How the main window's commands reach the windows that other units build.
// Each window that exists is called directly; the others are reached through
// these links, which their units fill in when they are made (and a test
// fills in to see what a command asked for). An empty link does nothing.
#include <functional>

#include "platform/visual/dialogs.h"
#include "platform/visual/forms.h"

class TInputStringForm;

enum class OtherWindow {
  Settings,              // the settings dialog (modal)
  DisplayConfiguration,  // the primary display's configuration (modal)
  DelegateUnitTest,      // the delegate-unit test (modal)
  DatabaseManager,       // the database manager (modal)
  RollCall,              // the roll-call window (modal)
  VoteWindow,            // the vote window (modal)
  CameraSettings,        // the camera settings window
  DelegateEditor,        // the delegate editor
  SeatingEditor,         // the seating editor
  PrimaryDisplay,        // the primary display
  StatusBox,             // the status window
  CentralUnitSettings,   // the central unit's settings window
  DelegateUnitSettings,  // the delegate units' settings window
  BatteryStatus,         // the battery window
};

struct OtherWindowLinks {
  // Runs a modal window to its end.
  std::function<void(OtherWindow)> ShowModal;
  // Shows (true) or hides a window that is not modal.
  std::function<void(OtherWindow, bool)> SetShown;
  // The window itself (for moving it into view); null when there is none.
  std::function<TCustomForm*(OtherWindow)> Form;
  // The delegate editor's columns set up and the column widths of the
  // delegate and seating editors read again, after a database switch.
  std::function<void()> ReloadEditorColumns;
  // The seat snapshot read again from the seating table.
  std::function<void()> RebuildSeatInfo;
  // Runs the password prompt; answers its modal result.
  std::function<int(TInputStringForm&)> RunPasswordPrompt;
  // Runs the printer setup; whether it was accepted.
  std::function<bool(TCommonDialog&)> RunPrinterSetup;
  // The primary display's layout done again (its show and resize handlers)
  // after the reply list was switched on or off.
  std::function<void()> RelayoutPrimaryDisplay;
  // One step of the vote command's wait for the channels: sleeps 10 ms and
  // lets the main thread handle its messages.
  std::function<void()> VoteWaitStep;
};

// The one set of links of the program.
OtherWindowLinks& OtherWindows();
