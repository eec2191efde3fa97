/*
 * Forwards the tool windows' requests to the main window through one shared set of function links.
 * Each wrapper tests its link before calling it, so a tool window also works with links left
 * empty. The last two functions are plain drawing and layout helpers that use no links.
 */
#include "engine/toolwindows.h"

#include "platform/visual/graphics.h"

ToolWindowLinks& ToolWindowMain() {
  static ToolWindowLinks links;
  return links;
}

namespace toolwindow {

void AdvanceStartupProgress() {
  if (ToolWindowMain().AdvanceStartupProgress) ToolWindowMain().AdvanceStartupProgress();
}

bool ShownFlag(ToolWindow w) { return ToolWindowMain().ShownFlag && ToolWindowMain().ShownFlag(w); }

void SetShownFlag(ToolWindow w, bool shown) {
  if (ToolWindowMain().SetShownFlag) ToolWindowMain().SetShownFlag(w, shown);
}

// With no link the answer is true, so ClearShownFlag then leaves the flag alone.
bool MainClosing() { return !ToolWindowMain().MainClosing || ToolWindowMain().MainClosing(); }

void UncheckMenu(ToolWindow w) {
  if (ToolWindowMain().UncheckMenu) ToolWindowMain().UncheckMenu(w);
}

void ReopenIfShown(ToolWindow w) {
  if (!ShownFlag(w)) return;
  if (ToolWindowMain().Guarded && ToolWindowMain().Guarded(w)) return;
  if (ToolWindowMain().RunCommand) ToolWindowMain().RunCommand(w);
}

String FormatSeconds(int seconds) {
  return ToolWindowMain().FormatSeconds ? ToolWindowMain().FormatSeconds(seconds) : String();
}

int ParseTimeText(const String& text) {
  // A missing parser gives the same -1 as text that is not a time.
  return ToolWindowMain().ParseTimeText ? ToolWindowMain().ParseTimeText(text) : -1;
}

void StopMessage(const String& text) {
  constexpr int IconStop = 5, ButtonsOK = 0;
  if (ToolWindowMain().Message) ToolWindowMain().Message(text, IconStop, ButtonsOK, 0);
}

void ClearShownFlag(ToolWindow w) {
  if (!MainClosing()) SetShownFlag(w, false);
}

void CentreOn(TControl* label, const TControl* under) {
  // A label wider than its control sticks out on both sides: left 100, widths 60 and 80 give 90.
  label->SetLeft(under->Left() + (under->Width() - label->Width()) / 2);
}

void DrawTick(const TControl* bar, TCanvas* canvas, int y) {
  canvas->MoveTo(4, y);
  canvas->LineTo(10, y);
  canvas->MoveTo(bar->Width() - 10, y);
  canvas->LineTo(bar->Width() - 4, y);
}

}  // namespace toolwindow
