#pragma once
// Buttons that drop a popup menu below themselves: the menu button (a bit
// button with an arrow at its right edge) and the menu toolbar button (a
// toolbar button whose arrow area drops the menu).
#include <functional>

#include "controls/sc/ScBitBtn.h"
#include "controls/sc/ScToolbar.h"
#include "platform/visual/menus.h"

// The tick count the menu buttons time the closing click with; tests put a
// clock of their own here (empty: the system's).
extern std::function<DWORD()> ScMenuTickCountHook;
DWORD ScMenuTickCount();

// What both menu buttons share: the menu they drop (forgotten when it goes)
// and the closing click. The press that closes an open menu lands on the
// button again; a press within 100 ms of the menu closing is taken as that
// one and opens nothing.
class TScDropDownMenu {
public:
  explicit TScDropDownMenu(TControl* Button) : button_(Button) {}
  TPopupMenu* Menu() const { return menu_; }
  // Asks for the menu's free notification.
  void SetMenu(TPopupMenu* v);
  // From the button's Notification.
  void Forget(TComponent* Gone) {
    if (Gone == menu_) menu_ = nullptr;
  }
  // Shows the menu at the button's bottom-left corner until it closes.
  void Popup();
  // A plain left press: drops the menu through DoDropDown unless the press
  // closed it; either way the click that follows is swallowed.
  void Press(const std::function<void()>& DoDropDown);
  // True (once) when a click is to be swallowed.
  bool SwallowClick();

private:
  TControl* button_;
  TPopupMenu* menu_ = nullptr;
  bool menuHandled_ = false;
  DWORD lastClose_ = 0;  // 0: none pending
  bool open_ = false;    // the menu is running
};

class TScMenuButton : public TScBitBtn {
public:
  explicit TScMenuButton(TComponent* AOwner);

  TPopupMenu* DropDownMenu() const { return menu_.Menu(); }
  void SetDropDownMenu(TPopupMenu* v) { menu_.SetMenu(v); }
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
  TScDropDownMenu menu_{this};
  bool showArrow_ = true;
};

class TScMenuToolbarButton : public TScToolbarButton {
public:
  explicit TScMenuToolbarButton(TComponent* AOwner);

  TPopupMenu* DropDownMenu() const { return menu_.Menu(); }
  void SetDropDownMenu(TPopupMenu* v) { menu_.SetMenu(v); }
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
  TScDropDownMenu menu_{this};
  bool showArrow_ = true;
};
