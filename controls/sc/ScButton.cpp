/*
 * Tracks a press from mouse or keyboard to a click and paints the button to match. MouseDown sets
 * pressed_ and tracking_, MouseMove lets pressed_ follow the pointer, and MouseUp ends the
 * tracking before it calls ChangeState, which in TScButton toggles a grouped button and then runs
 * Click; releasing Space also ends in ChangeState. Grouped buttons share no object:
 * UpdateExclusive broadcasts through the parent, and each sibling adjusts itself in Dispatch.
 * Paint reads pressed_, down_, mouseOver_ and clicking_ afresh, so a change to one of them shows
 * only after a repaint.
 */
#include "controls/sc/ScButton.h"

// ------------------------------------------------------------ custom button

TScCustomButton::TScCustomButton(TComponent* AOwner) : TCustomControl(AOwner) {
  // Mouse capture keeps move and release messages coming after the pointer leaves the button,
  // which the press tracking below depends on.
  ControlStyle = TControlStyle{csCaptureMouse, csSetCaption, csDoubleClicks, csReplicatable, csReflector};
  SetBounds(Left(), Top(), 115, 17);
  SetTabStop(true);
  SetParentColor(true);  // the face takes the window's colour unless one is set
}

void TScCustomButton::SetAlignmentVertical(TAlignmentVertical v) { Store(alignmentVertical_, v); }
void TScCustomButton::SetLightTextStyle(bool v) { Store(lightTextStyle_, v); }
void TScCustomButton::SetTextStyle(TTextStyle v) { Store(textStyle_, v); }
void TScCustomButton::SetHighlightColor(TColor v) { Store(highlightColor_, v); }
void TScCustomButton::SetShadowColor(TColor v) { Store(shadowColor_, v); }
void TScCustomButton::SetShadowDepth(int v) { Store(shadowDepth_, v); }

// The whole caption is drawn, however long (no fixed text buffer).
void TScCustomButton::Draw3DText(TCanvas* C, TRect R, unsigned F) {
  // The copies overlap, so an opaque text background would paint over the one drawn before.
  C->SetBkMode(TRANSPARENT);
  const String text = Caption();
  C->SetFont(*Font());
  TRect m = R;
  // This call only measures. DT_VCENTER has no effect on wrapped text, so the rectangle is moved
  // by hand: with R from 5 to 45 and a height of 16, centring gives Top 17 and Bottom 33.
  C->DrawText(text, m, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_VCENTER | DT_CENTER);
  const int h = m.Bottom - m.Top;
  if (alignmentVertical_ == avCenter) {
    R.Top = (R.Top + R.Bottom - h) / 2;
    R.Bottom = R.Top + h;
  } else if (alignmentVertical_ == avBottom) {
    R.Top = R.Bottom - h - 1;
  }
  auto copyAt = [&](TColor colour, int dx, int dy) {
    TRect t = R;
    OffsetRect(t, dx, dy);
    C->Font()->SetColor(colour);
    C->DrawText(text, t, F);
  };
  if (!Enabled()) {
    copyAt(clBtnHighlight, 1, 1);
    copyAt(clGrayText, 0, 0);
    return;
  }
  const TColor textColour = Font()->Color();
  // Raised text has its highlight up and to the left and its shadow down and to the right;
  // recessed text swaps them. The light style drops the shadow copy in both.
  switch (textStyle_) {
    case tsRaised:
      if (!lightTextStyle_) copyAt(shadowColor_, 1, 1);
      copyAt(highlightColor_, -1, -1);
      break;
    case tsRecessed:
      copyAt(highlightColor_, 1, 1);
      if (!lightTextStyle_) copyAt(shadowColor_, -1, -1);
      break;
    case tsShadow:
      // With a depth of 2, a right-aligned shadow lands at (0, 2) and the text, shifted further
      // down, at (-2, 0). The shadow is still 2 right and 2 below the text but does not run past
      // the right edge.
      if (F & DT_RIGHT) copyAt(shadowColor_, 0, shadowDepth_);
      else copyAt(shadowColor_, shadowDepth_, shadowDepth_);
      break;
    case tsNormal:
      break;
  }
  if (F & DT_RIGHT) OffsetRect(R, -shadowDepth_, 0);
  copyAt(textColour, 0, 0);
}

void TScCustomButton::MouseEnter() {
  mouseOver_ = true;
  if (OnMouseEnter) OnMouseEnter(this);
}

void TScCustomButton::MouseLeave() {
  mouseOver_ = false;
  if (OnMouseLeave) OnMouseLeave(this);
}

void TScCustomButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button == mbLeft && Enabled()) {
    if (FocusOnPress() && CanFocus()) SetFocus();
    pressed_ = true;
    UpdateDisplay();
    tracking_ = true;
  }
}

void TScCustomButton::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  if (!tracking_) return;
  const bool inside = X >= 0 && X < ClientWidth() && Y >= 0 && Y <= ClientHeight();
  if (inside != pressed_) {
    pressed_ = inside;
    UpdateDisplay();
  }
}

void TScCustomButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (!tracking_) return;
  // Both flags are cleared before ChangeState, so a click handler that opens a dialog or repaints
  // finds the press already over.
  tracking_ = false;
  pressed_ = false;
  if (X >= 0 && X < ClientWidth() && Y >= 0 && Y < ClientHeight()) ChangeState();
  UpdateDisplay();
}

void TScCustomButton::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      TCustomControl::Dispatch(M);
      RepaintDisplay();
      return;
    case CM_ENABLEDCHANGED:
      TCustomControl::Dispatch(M);
      Invalidate();
      return;
    case CM_TEXTCHANGED:
      TCustomControl::Dispatch(M);
      Repaint();
      return;
    case CM_MOUSEENTER:
      TCustomControl::Dispatch(M);
      MouseEnter();
      return;
    case CM_MOUSELEAVE:
      TCustomControl::Dispatch(M);
      MouseLeave();
      return;
    default:
      TCustomControl::Dispatch(M);
  }
}

// ------------------------------------------------------------------ button

TScButton::TScButton(TComponent* AOwner) : TScCustomButton(AOwner) { SetBounds(Left(), Top(), 75, 25); }

void TScButton::SetAlignment(TAlignment v) { Store(alignment_, v); }
void TScButton::SetFrameFlat(bool v) { Store(frameFlat_, v); }
void TScButton::SetShowDownPattern(bool v) { Store(showDownPattern_, v); }
void TScButton::SetShowFocusRect(bool v) { Store(showFocusRect_, v); }

void TScButton::SetDefault(bool v) {
  if (v == default_) return;
  default_ = v;
  // The form is told of its current focus again so that its buttons can settle anew which one
  // Enter clicks. Before the window exists this is skipped, and CreateWindowHandle starts active_
  // from default_ instead.
  if (HandleAllocated()) {
    if (TCustomForm* f = GetParentForm(this)) f->Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(f->ActiveControl()));
  }
}

void TScButton::SetGroupIndex(int v) {
  if (v == groupIndex_) return;
  groupIndex_ = v;
  UpdateExclusive();
}

void TScButton::SetAllowAllUp(bool v) {
  if (v == allowAllUp_) return;
  allowAllUp_ = v;
  UpdateExclusive();
}

void TScButton::SetDown(bool v) {
  // Only a grouped button can stay down; with group 0 a request for true counts as false.
  const bool want = groupIndex_ != 0 && v;
  if (want == down_) return;
  if (down_ && !allowAllUp_) return;  // a down button is released only by another one
  // down_ must be set before the broadcast, because the siblings ask this button's Down() and
  // release themselves only if it is true.
  down_ = want;
  state_ = down_ ? bsExclusive : bsUp;
  Invalidate();
  if (down_) UpdateExclusive();
}

void TScButton::UpdateExclusive() {
  if (groupIndex_ == 0 || !Parent()) return;
  TMessage m;
  m.Msg = CM_SCBUTTONPRESSED;
  m.WParam = static_cast<WPARAM>(groupIndex_);
  m.LParam = reinterpret_cast<LPARAM>(this);
  Parent()->Broadcast(m);
}

void TScButton::CreateWindowHandle() {
  TScCustomButton::CreateWindowHandle();
  active_ = default_;
}

void TScButton::ChangeState() {
  // The group state changes first, so the click handler already sees the new Down().
  if (groupIndex_ != 0) SetDown(!down_);
  else UpdateDisplay();
  // Paint draws the flat outer frame of an ungrouped button while this is set, so it has to be
  // cleared even when the handler throws.
  clicking_ = true;
  try {
    Click();
  } catch (...) {
    clicking_ = false;
    throw;
  }
  clicking_ = false;
}

void TScButton::Click() {
  // Set ahead of the click event so that the handler can still change the result, for example back
  // to mrNone to keep a dialog open.
  if (TCustomForm* f = GetParentForm(this)) f->SetModalResult(modalResult_);
  TScCustomButton::Click();
}

void TScButton::KeyDown(WORD& Key, TShiftState Shift) {
  if (Key == VK_SPACE && !Shift.Contains(ssAlt)) {
    spaceDown_ = true;
    pressed_ = true;
    UpdateDisplay();
  }
  TScCustomButton::KeyDown(Key, Shift);
}

void TScButton::KeyUp(WORD& Key, TShiftState Shift) {
  if (Key == VK_SPACE) {
    pressed_ = false;
    // A Space pressed while another control had the focus and released here is no click; only a
    // press that KeyDown saw counts.
    if (spaceDown_) {
      spaceDown_ = false;
      ChangeState();
    }
    UpdateDisplay();
  }
  TScCustomButton::KeyUp(Key, Shift);
}

void TScButton::MouseEnter() {
  TScCustomButton::MouseEnter();
  if (frameFlat_) Refresh();
}

void TScButton::MouseLeave() {
  TScCustomButton::MouseLeave();
  if (frameFlat_) Refresh();
}

TRect TScButton::GetCaptionRect() {
  TRect r = ClientRect();
  InflateRect(r, -5, -5);
  if (pressed_ || (groupIndex_ != 0 && state_ == bsExclusive)) OffsetRect(r, 1, 1);
  return r;
}

void TScButton::DrawButtonFace() {
  unsigned f = alignment_ == taLeftJustify ? DT_LEFT : alignment_ == taRightJustify ? DT_RIGHT : DT_CENTER;
  Draw3DText(Canvas(), GetCaptionRect(), f | DT_WORDBREAK | DT_EXPANDTABS);
}

void TScButton::CreateBrushPattern(TBitmap& B) {
  B.SetSize(8, 8);
  TCanvas* c = B.Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(Rect(0, 0, 8, 8));
  // Silver dots would vanish on a silver face, so gray is used there.
  const TColor dot = ColorToRGB(Color()) == ColorToRGB(clSilver) ? clGray : clSilver;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if ((x % 2) == (y % 2)) c->SetPixels(x, y, dot);
}

void TScButton::Paint() {
  TCanvas* c = Canvas();
  TRect focus = ClientRect();
  InflateRect(focus, -4, -4);
  if (groupIndex_ != 0 && (down_ || pressed_)) OffsetRect(focus, 1, 1);
  TRect r = ClientRect();
  if (groupIndex_ == 0 && (((active_ || Focused()) && !pressed_) || clicking_)) r = DrawBorder(c, r, fsFlat);
  const bool plain = ColorToRGB(Color()) == ColorToRGB(clBtnFace);
  const TColor face = Color();
  if (frameFlat_ && mouseOver_) {
    r = plain ? DrawButtonBorder(c, r, pressed_) : DrawColorButtonBorder(c, r, face, pressed_);
  } else if (frameFlat_) {
    r = plain ? DrawBorder(c, r, fsPopup) : DrawColorBorder(c, r, face, fsPopup);
  } else if (groupIndex_ == 0) {
    r = plain ? DrawButtonBorder(c, r, pressed_) : DrawColorButtonBorder(c, r, face, pressed_);
  } else if (down_ || pressed_) {
    r = plain ? DrawBorder(c, r, fsLowered) : DrawColorBorder(c, r, face, fsLowered);
  } else {
    r = plain ? DrawBorder(c, r, fsButtonUp) : DrawColorButtonBorder(c, r, face, false);
  }
  if (groupIndex_ != 0 && down_ && showDownPattern_) {
    TBitmap pattern;
    CreateBrushPattern(pattern);
    c->Brush()->SetBitmap(&pattern);
    c->FillRect(r);
    // pattern is destroyed at the end of this block, so the brush must let go of it first.
    c->Brush()->SetBitmap(nullptr);
  }
  c->SetFont(*Font());
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  DrawButtonFace();
  if (Focused() && showFocusRect_) {
    c->Font()->SetColor(clBlack);
    c->DrawFocusRect(focus);
  }
}

void TScButton::Dispatch(TMessage& M) {
  if (PushButtonDialogMessage(this, M, default_, cancel_, active_, [this] { Click(); }, [this] { Repaint(); })) return;
  switch (M.Msg) {
    case CM_SCBUTTONPRESSED:
      HearGroupButton(this, M, groupIndex_, down_, state_, allowAllUp_);
      return;
    default:
      break;
  }
  TScCustomButton::Dispatch(M);
}
