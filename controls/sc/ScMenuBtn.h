#pragma once
// Buttons that drop a popup menu below themselves: the menu button (a bit
// button with an arrow at its right edge) and the menu toolbar button (a
// toolbar button whose arrow area drops the menu).
#include <functional>

#include "controls/sc/ScBitBtn.h"
#include "controls/sc/ScToolbar.h"
#include "platform/menus.h"

// The tick count the menu buttons time the closing click with; tests put a
// clock of their own here (empty: the system's).
extern std::function<DWORD()> ScMenuTickCountHook;
DWORD ScMenuTickCount();

// The press that closes an open menu lands on the button again; a press
// within 100 ms of the menu closing is taken as that one and opens nothing.
class TScDropDownTiming {
public:
  // A press: true when the menu is to drop (then Closed follows). Either way
  // the click that follows the press is swallowed.
  bool PressDrops();
  // The menu dropped by a press closed now.
  void Closed();
  // Set by a press or F4; the next click only clears it.
  bool MenuHandled = false;

private:
  DWORD lastClose_ = 0;  // 0: none pending
};

class TScMenuButton : public TScBitBtn {
public:
  explicit TScMenuButton(TComponent* AOwner);

  TPopupMenu* DropDownMenu() const { return dropDownMenu_; }
  void SetDropDownMenu(TPopupMenu* v);
  bool ShowArrow() const { return showArrow_; }
  virtual void SetShowArrow(bool v);
  // Fired before the menu opens, with the menu as Sender.
  TNotifyEvent OnDropDown;

  void Click() override;
  void Dispatch(TMessage& Message) override;

protected:
  // Fires OnDropDown and shows the menu below the button until it closes.
  virtual void DoDropDown();
  virtual void DropDown();
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Paint() override;
  TRect GetCaptionRect() override;
  TRect GetGlyphRect() override;

private:
  TPopupMenu* dropDownMenu_ = nullptr;
  bool showArrow_ = true;
  TScDropDownTiming timing_;
};

class TScMenuToolbarButton : public TScToolbarButton {
public:
  explicit TScMenuToolbarButton(TComponent* AOwner);

  TPopupMenu* DropDownMenu() const { return dropDownMenu_; }
  void SetDropDownMenu(TPopupMenu* v);
  bool ShowArrow() const { return showArrow_; }
  virtual void SetShowArrow(bool v);
  TNotifyEvent OnDropDown;

  void Click() override;

protected:
  // Shows the menu; a grouped button that is up clicks once it closed.
  virtual void DoDropDown();
  virtual void DropDown();
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Paint() override;

private:
  TPopupMenu* dropDownMenu_ = nullptr;
  bool showArrow_ = true;
  TScDropDownTiming timing_;
};
