#include "controls/sc/ScMenuBtn.h"

std::function<DWORD()> ScMenuTickCountHook;

DWORD ScMenuTickCount() { return ScMenuTickCountHook ? ScMenuTickCountHook() : GetTickCount(); }

bool TScDropDownTiming::PressDrops() {
  if (lastClose_ == 0 || ScMenuTickCount() - lastClose_ >= 100) return true;
  MenuHandled = true;
  lastClose_ = 0;
  return false;
}

void TScDropDownTiming::Closed() {
  MenuHandled = true;
  lastClose_ = ScMenuTickCount();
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
  ControlStyle.Exclude(csDoubleClicks);
  SetWidth(110);
}

void TScMenuButton::SetDropDownMenu(TPopupMenu* v) {
  if (v == dropDownMenu_) return;
  if (dropDownMenu_) dropDownMenu_->RemoveFreeNotification(this);
  dropDownMenu_ = v;
  if (v) v->FreeNotification(this);
}

void TScMenuButton::SetShowArrow(bool v) { Store(showArrow_, v); }

void TScMenuButton::Notification(TComponent* AComponent, TOperation Operation) {
  TScBitBtn::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == dropDownMenu_) dropDownMenu_ = nullptr;
}

void TScMenuButton::DropDown() {
  if (OnDropDown) OnDropDown(dropDownMenu_);
}

void TScMenuButton::DoDropDown() {
  if (!dropDownMenu_) return;
  DropDown();
  if (!dropDownMenu_) return;  // the handler may have let it go
  const TPoint p = ClientToScreen(Point(0, Height()));
  dropDownMenu_->PopupComponent = this;
  dropDownMenu_->Popup(p.X, p.Y);
}

void TScMenuButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TScBitBtn::MouseDown(Button, Shift, X, Y);
  if (!dropDownMenu_ || !(Shift == PlainLeftPress)) return;
  if (timing_.PressDrops()) {
    DoDropDown();
    timing_.Closed();
  } else {
    SetMouseCapture(false);
  }
  // The menu took the real release.
  MouseUp(mbLeft, Shift, X, Y);
}

void TScMenuButton::Click() {
  if (timing_.MenuHandled) {
    timing_.MenuHandled = false;
    return;
  }
  if (dropDownMenu_) {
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
  if (showArrow_) r.Right -= 14;
  return r;
}

TRect TScMenuButton::GetGlyphRect() {
  TRect r = TScBitBtn::GetGlyphRect();
  if (!showArrow_) return r;
  if (Layout() == blGlyphRight) OffsetRect(r, -14, 0);
  else if (Layout() == blGlyphTop || Layout() == blGlyphBottom) OffsetRect(r, -7, 0);
  return r;
}

void TScMenuButton::Paint() {
  TScBitBtn::Paint();
  if (!showArrow_) return;
  const TRect c = ClientRect();
  const int shift = pressed_ ? 1 : 0;
  DrawArrow(Canvas(), c.Right - 12 + shift, c.Top + (c.Bottom - c.Top) / 2 + 2 + shift, clBlack);
}

// ----------------------------------------------------- menu toolbar button

TScMenuToolbarButton::TScMenuToolbarButton(TComponent* AOwner) : TScToolbarButton(AOwner) {
  ControlStyle.Exclude(csDoubleClicks);
  SetWidth(40);
  SetMargin(2);
}

void TScMenuToolbarButton::SetDropDownMenu(TPopupMenu* v) {
  if (v == dropDownMenu_) return;
  if (dropDownMenu_) dropDownMenu_->RemoveFreeNotification(this);
  dropDownMenu_ = v;
  if (v) v->FreeNotification(this);
}

void TScMenuToolbarButton::SetShowArrow(bool v) {
  if (v == showArrow_) return;
  showArrow_ = v;
  Invalidate();
}

void TScMenuToolbarButton::Notification(TComponent* AComponent, TOperation Operation) {
  TScToolbarButton::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == dropDownMenu_) dropDownMenu_ = nullptr;
}

void TScMenuToolbarButton::DropDown() {
  if (OnDropDown) OnDropDown(dropDownMenu_);
}

void TScMenuToolbarButton::DoDropDown() {
  if (!dropDownMenu_) return;
  DropDown();
  if (!dropDownMenu_) return;
  const TPoint p = ClientToScreen(Point(0, Height()));
  dropDownMenu_->PopupComponent = this;
  dropDownMenu_->Popup(p.X, p.Y);
  if (GroupIndex() > 0 && !Down()) Click();
}

void TScMenuToolbarButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TScToolbarButton::MouseDown(Button, Shift, X, Y);
  if (!dropDownMenu_ || !(Shift == PlainLeftPress)) return;
  if (showArrow_ && X < Width() - 15) return;
  if (timing_.PressDrops()) {
    DoDropDown();
    timing_.Closed();
  } else {
    SetMouseCapture(false);
  }
  TSpeedButton::MouseUp(mbLeft, Shift, X, Y);
}

void TScMenuToolbarButton::Click() {
  if (timing_.MenuHandled) {
    timing_.MenuHandled = false;
    return;
  }
  TScToolbarButton::Click();
}

void TScMenuToolbarButton::Paint() {
  TScToolbarButton::Paint();
  if (!showArrow_) return;
  TCanvas* c = Canvas();
  const bool down = State() == bsDown || State() == bsExclusive;
  const int shift = down ? 1 : 0;
  if (MouseOver() && Enabled()) {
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
