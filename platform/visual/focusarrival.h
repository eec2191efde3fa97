#pragma once
// How the focus came to the window being given it, for the controls whose
// focus acts on a choice (a radio button that checks itself).

enum class TFocusArrival {
  Program,     // the program's SetFocus, a window's first focus as it shows
  Mouse,       // a mouse press on the window
  Tab,         // Tab or Shift+Tab
  Arrow,       // an arrow key moving the focus within its parent
  Returned,    // back where it was, as its window is active again or a popup
               // (a drop-down, a menu) closes: after a box, say
};

// Valid while the set-focus of that move is handled (and what it runs: a
// click, a box and its loop see the move that began them until their own
// focus moves).
TFocusArrival FocusArrival();

namespace controls_detail {
// Set by the dialog keys around the focus move they make: the first focus
// given while it lasts came by them.
class KeyFocusScope {
public:
  explicit KeyFocusScope(TFocusArrival By);
  ~KeyFocusScope();
  KeyFocusScope(const KeyFocusScope&) = delete;
  KeyFocusScope& operator=(const KeyFocusScope&) = delete;

private:
  TFocusArrival saved_;
};

// What a key scope left for the first focus given under it (Program when
// none), taken once.
TFocusArrival TakeKeyFocus();

// Set by the set-focus event around its handling.
class FocusArrivalScope {
public:
  explicit FocusArrivalScope(TFocusArrival By);
  ~FocusArrivalScope();
  FocusArrivalScope(const FocusArrivalScope&) = delete;
  FocusArrivalScope& operator=(const FocusArrivalScope&) = delete;

private:
  TFocusArrival saved_;
};
}  // namespace controls_detail
