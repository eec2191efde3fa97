/*
 * Implements two buttons that open a popup menu beneath themselves and share their press logic in
 * TScDropDownMenu. A plain left press goes from MouseDown to Press, which runs the button's
 * DoDropDown: first the OnDropDown event, then the menu. Press leaves a flag that the next Click
 * consumes through SwallowClick, so opening the menu does not count as a click too. The time of
 * closing is kept to tell the press that dismissed the menu from a new one.
 */
#include "controls/sc/ScMenuBtn.h"

std::function<DWORD()> ScMenuTickCountHook;

DWORD ScMenuTickCount() { return ScMenuTickCountHook ? ScMenuTickCountHook() : GetTickCount(); }

void TScDropDownMenu::SetMenu(TPopupMenu* v) {
  if (v == menu_) return;
  // The button asks to be told when the menu is destroyed, so that its Notification can drop the
  // pointer; the request to the former menu is withdrawn first.
  if (menu_) menu_->RemoveFreeNotification(button_);
  menu_ = v;
  if (v) v->FreeNotification(button_);
}

void TScDropDownMenu::Popup() {
  if (!menu_) return;  // an OnDropDown handler may have let it go
  const TPoint p = button_->ClientToScreen(Point(0, button_->Height()));
  menu_->PopupComponent = button_;
  menu_->Popup(p.X, p.Y);
}

void TScDropDownMenu::Press(const std::function<void()>& DoDropDown) {
  if (open_) {
    // The press that closes the menu, handed on to the button while the
    // menu is still running: it closes, it does not open.
    button_->SetMouseCapture(false);
  } else if (lastClose_ == 0 || ScMenuTickCount() - lastClose_ >= 100) {
    open_ = true;
    try {
      DoDropDown();
    } catch (...) {
      // Without this reset an exception would leave open_ set, and later presses would be taken as
      // closing the menu.
      open_ = false;
      throw;
    }
    open_ = false;
    lastClose_ = ScMenuTickCount();
  } else {
    // A menu closed at 5000 and a press at 5040 differ by 40, under 100, so this is the press that
    // dismissed it and nothing opens. The 0 lets the next press open at once. The subtraction is
    // unsigned and stays right when the tick count wraps.
    lastClose_ = 0;
    button_->SetMouseCapture(false);
  }
  menuHandled_ = true;
}

bool TScDropDownMenu::SwallowClick() {
  if (!menuHandled_) return false;
  menuHandled_ = false;
  return true;
}

namespace {

const TShiftState PlainLeftPress{ssLeft};

// The filled arrow pointing down, seven pixels wide, its tip at (x, y).
void DrawArrow(TCanvas* c, int x, int y, TColor colour) {
  c->Pen()->SetColor(colour);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(colour);
  c->Polygon({Point(x, y), Point(x - 3, y - 3), Point(x + 3, y - 3)});
}

}  // namespace

// ------------------------------------------------------------- menu button

TScMenuButton::TScMenuButton(TComponent* AOwner) : TScBitBtn(AOwner) {
  // A quick second press then arrives as an ordinary one and still equals PlainLeftPress.
  ControlStyle.Exclude(csDoubleClicks);
  SetWidth(110);
}

void TScMenuButton::SetShowArrow(bool v) { Store(showArrow_, v); }

void TScMenuButton::Notification(TComponent* AComponent, TOperation Operation) {
  TScBitBtn::Notification(AComponent, Operation);
  if (Operation == opRemove) menu_.Forget(AComponent);
}

void TScMenuButton::DropDown() {
  if (OnDropDown) OnDropDown(menu_.Menu());
}

void TScMenuButton::DoDropDown() {
  if (!menu_.Menu()) return;
  DropDown();
  menu_.Popup();
}

void TScMenuButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TScBitBtn::MouseDown(Button, Shift, X, Y);
  // The match is exact: with Ctrl or Shift held, the press stays an ordinary one.
  if (!menu_.Menu() || !(Shift == PlainLeftPress)) return;
  menu_.Press([this] { DoDropDown(); });
  // The menu took the real release.
  MouseUp(mbLeft, Shift, X, Y);
}

void TScMenuButton::Click() {
  // Must come first: MouseDown below ends in MouseUp, and the click from that would open the menu
  // again.
  if (menu_.SwallowClick()) return;
  if (menu_.Menu()) {
    // Space and Enter open the menu as a press does.
    MouseDown(mbLeft, PlainLeftPress, 0, 0);
    return;
  }
  TScBitBtn::Click();
}

void TScMenuButton::Dispatch(TMessage& M) {
  // No click follows F4, so none is to be swallowed: a flag left set here
  // would eat the next Space or Enter.
  if (M.Msg == WM_KEYDOWN && M.WParam == VK_F4) {
    DoDropDown();
    return;
  }
  TScBitBtn::Dispatch(M);
}

TRect TScMenuButton::GetCaptionRect() {
  TRect r = TScBitBtn::GetCaptionRect();
  // Keeps the caption clear of the arrow at the right edge.
  if (showArrow_) r.Right -= 14;
  return r;
}

TRect TScMenuButton::GetGlyphRect() {
  TRect r = TScBitBtn::GetGlyphRect();
  if (!showArrow_) return r;
  // A glyph on the right moves by the full 14 pixels; one centred above or below moves by half, as
  // the middle of the narrowed space does.
  if (Layout() == blGlyphRight) OffsetRect(r, -14, 0);
  else if (Layout() == blGlyphTop || Layout() == blGlyphBottom) OffsetRect(r, -7, 0);
  return r;
}

void TScMenuButton::Paint() {
  TScBitBtn::Paint();
  if (!showArrow_) return;
  const TRect c = ClientRect();
  const int shift = pressed_ ? 1 : 0;
  // In a button 25 high the tip lies at 12 + 2 = 14, one pixel further right and down while
  // pressed.
  DrawArrow(Canvas(), c.Right - 12 + shift, c.Top + (c.Bottom - c.Top) / 2 + 2 + shift, clBlack);
}

// ----------------------------------------------------- menu toolbar button

TScMenuToolbarButton::TScMenuToolbarButton(TComponent* AOwner) : TScToolbarButton(AOwner) {
  ControlStyle.Exclude(csDoubleClicks);
  SetWidth(40);
  SetMargin(2);
}

void TScMenuToolbarButton::SetShowArrow(bool v) {
  if (v == showArrow_) return;
  showArrow_ = v;
  Invalidate();
}

void TScMenuToolbarButton::Notification(TComponent* AComponent, TOperation Operation) {
  TScToolbarButton::Notification(AComponent, Operation);
  if (Operation == opRemove) menu_.Forget(AComponent);
}

void TScMenuToolbarButton::DropDown() {
  if (OnDropDown) OnDropDown(menu_.Menu());
}

void TScMenuToolbarButton::DoDropDown() {
  if (!menu_.Menu()) return;
  DropDown();
  menu_.Popup();
  // A grouped button that is still up is clicked once the menu has closed. Press sets its flag
  // only after this returns, so that flag does not swallow this click.
  if (GroupIndex() > 0 && !Down()) Click();
}

void TScMenuToolbarButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TScToolbarButton::MouseDown(Button, Shift, X, Y);
  if (!menu_.Menu() || !(Shift == PlainLeftPress)) return;
  // With the arrow shown only the right strip opens the menu: at width 40, X from 0 to 24 is an
  // ordinary press and 25 onwards opens it.
  if (showArrow_ && X < Width() - 15) return;
  menu_.Press([this] { DoDropDown(); });
  // Names the TSpeedButton method directly, passing by overrides of later classes.
  TSpeedButton::MouseUp(mbLeft, Shift, X, Y);
}

void TScMenuToolbarButton::Click() {
  if (menu_.SwallowClick()) return;
  TScToolbarButton::Click();
}

void TScMenuToolbarButton::Paint() {
  TScToolbarButton::Paint();
  if (!showArrow_) return;
  TCanvas* c = Canvas();
  const bool down = State() == bsDown || State() == bsExclusive;
  const int shift = down ? 1 : 0;
  if (MouseOver() && Enabled()) {
    // The divider stands at the same 15 pixels from the right that MouseDown tests, so the two
    // numbers must change together.
    const int x = Width() - 15 + shift;
    if (!down) {
      c->Pen()->SetColor(clBtnHighlight);
      c->MoveTo(x, 0);
      c->LineTo(x, Height());
    }
    c->Pen()->SetColor(clBtnShadow);
    c->MoveTo(x - 1, 0);
    c->LineTo(x - 1, Height());
  }
  const TRect r = ClientRect();
  DrawArrow(c, r.Right - 8 + shift, r.Top + (r.Bottom - r.Top) / 2 + 2 + shift, Enabled() ? clBlack : clBtnShadow);
}
