#pragma once
// The mouse press that moves the focus: a control that refuses to let the
// focus go (and takes it back) can drop the click that tried to move it.
#include "platform/visual/controls.h"

// True while the focus moves because of a mouse press (during the
// kill-focus, set-focus and exit handling of that move).
bool FocusMovedByMouse();

// Drops the mouse press under way in Window's top-level window, and its
// release, so the control pressed does not act on it. Nothing when the focus
// is not moving because of a mouse press.
void SwallowMouseClick(TWinControl* Window);

namespace controls_detail {
// Set by the focus events around their handling.
class FocusByMouseScope {
public:
  explicit FocusByMouseScope(bool ByMouse);
  ~FocusByMouseScope();
  FocusByMouseScope(const FocusByMouseScope&) = delete;
  FocusByMouseScope& operator=(const FocusByMouseScope&) = delete;

private:
  bool saved_;
};
}  // namespace controls_detail
