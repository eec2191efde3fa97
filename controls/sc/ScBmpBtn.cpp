/*
 * Drives a button that shows one of five bitmaps according to its state. Mouse and key handlers
 * move state_ and set tracking_ during a press; the release goes to ClickButton, which toggles a
 * grouped button and then calls Click. Paint settles the state against Enabled, gets a picture
 * from FaceBitmap and places picture and caption through CalcLayout. A change in the bitmap set
 * reaches BitmapChanged through OnChange and may resize the button before the repaint.
 */
#include "controls/sc/ScBmpBtn.h"

#include "controls/sc/Scgrafx.h"

// ---------------------------------------------------------------- bitmaps

TScButtonBitmaps::TScButtonBitmaps()
    : up_(std::make_unique<TBitmap>()),
      upAndFocused_(std::make_unique<TBitmap>()),
      disabled_(std::make_unique<TBitmap>()),
      down_(std::make_unique<TBitmap>()),
      stayDown_(std::make_unique<TBitmap>()) {
  for (TBitmap* b : {up_.get(), upAndFocused_.get(), disabled_.get(), down_.get(), stayDown_.get()})
    b->OnChange = [this](TObject*) { Changed(); };
}

TScButtonBitmaps::~TScButtonBitmaps() {
  for (TBitmap* b : {up_.get(), upAndFocused_.get(), disabled_.get(), down_.get(), stayDown_.get()}) b->OnChange = nullptr;
}

// Null empties the field, and giving a field its own bitmap does nothing, not even a notice.
void TScButtonBitmaps::Copy(TBitmap& Field, const TBitmap* Value) {
  if (Value == &Field) return;
  if (Value)
    Field.Assign(*Value);
  else
    Field.SetSize(0, 0);
  Changed();
}

void TScButtonBitmaps::SetTransparentColor(TColor v) {
  if (v == transparentColor_) return;
  transparentColor_ = v;
  Changed();
}

// ---------------------------------------------------------------- button

TScBmpButton::TScBmpButton(TComponent* AOwner)
    : TCustomControl(AOwner), bitmaps_(std::make_unique<TScButtonBitmaps>()) {
  // The set is replaced whole and leaves csClickEvents out, because ClickButton calls Click
  // itself; with it in, the base class would raise a second click on the same mouse release.
  ControlStyle = TControlStyle{csCaptureMouse, csOpaque, csDoubleClicks};
  SetBounds(Left(), Top(), 80, 30);
  SetTabStop(true);
  SetParentFont(true);
  SetColor(clBtnFace);
  bitmaps_->OnChange = [this](TObject*) { BitmapChanged(); };
}

TScBmpButton::~TScBmpButton() { bitmaps_->OnChange = nullptr; }

void TScBmpButton::BitmapChanged() {
  if (buttonSize_ == bszButtonToBitmap) AutoSize();
  Invalidate();
}

// Waits for loading to end and needs a picture in Up. Only bszButtonToBitmap changes the bounds: a
// 20 by 16 bitmap in a new style bbButton border gives a = 2 and a button of 24 by 20, in the old
// style 26 by 22.
void TScBmpButton::AutoSize() {
  if ((ComponentState() & csLoading) || buttonSize_ == bszNeither || bitmaps_->Up()->Empty()) return;
  if (buttonSize_ == bszButtonToBitmap) {
    int a = 0;
    if (buttonBorder_ == bbSingle) a = 1;
    if (buttonBorder_ == bbButton) a = NewStyle() ? 2 : 3;
    SetBounds(Left(), Top(), bitmaps_->Up()->Width() + 2 * a, bitmaps_->Up()->Height() + 2 * a);
  }
  Invalidate();
}

void TScBmpButton::SetButtonSize(TBtnSize v) {
  if (v == buttonSize_) return;
  buttonSize_ = v;
  AutoSize();
  Invalidate();
}

void TScBmpButton::SetButtonBorder(TButtonBorder v) {
  if (v == buttonBorder_) return;
  buttonBorder_ = v;
  AutoSize();
  Invalidate();
}

void TScBmpButton::SetButtonStyle(TButtonStyle v) {
  if (v == buttonStyle_) return;
  buttonStyle_ = v;
  AutoSize();
  Invalidate();
}

void TScBmpButton::SetMargin(int v) {
  if (v < -1) return;
  StoreAndRepaint(*this, margin_, v);
}

void TScBmpButton::SetGroupIndex(int v) {
  if (v == groupIndex_) return;
  groupIndex_ = v;
  UpdateExclusive();
}

void TScBmpButton::SetAllowAllUp(bool v) {
  if (v == allowAllUp_) return;
  allowAllUp_ = v;
  UpdateExclusive();
}

// A request to go down without a group counts as one to go up, and a button that is down refuses
// to go up unless allowAllUp_ is set.
void TScBmpButton::SetDown(bool v) {
  const bool want = groupIndex_ != 0 && v;
  if (want == down_) return;
  if (down_ && !allowAllUp_) return;
  down_ = want;
  state_ = want ? bsExclusive : bsUp;
  Invalidate();
  if (want) UpdateExclusive();
}

// Members of a group are children of one parent: the same index under another parent is a group of
// its own. The message goes to every child, this button included, with the sender in LParam to
// tell them apart.
void TScBmpButton::UpdateExclusive() {
  if (groupIndex_ == 0 || !Parent()) return;
  TMessage m;
  m.Msg = CM_SCBMPBUTTONPRESSED;
  m.WParam = static_cast<WPARAM>(groupIndex_);
  m.LParam = reinterpret_cast<LPARAM>(this);
  TWinControl* parent = Parent();
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    m.Result = 0;
    c->Perform(m.Msg, m.WParam, m.LParam);
  }
}

void TScBmpButton::Loaded() {
  // AutoSize does nothing while csLoading is set, and the inherited Loaded is what clears it.
  TCustomControl::Loaded();
  AutoSize();
}

void TScBmpButton::Click() {
  // Set before the click event, so a handler can still change the form's result, for example to
  // mrNone to keep it open.
  if (TCustomForm* f = GetParentForm(this)) f->SetModalResult(modalResult_);
  TCustomControl::Click();
}

// DoClick is false when the mouse was released outside: the button then only gets its resting look
// back. Otherwise the toggle comes before Click, so a handler reads the new Down().
void TScBmpButton::ClickButton(bool DoClick) {
  if (groupIndex_ == 0) {
    Invalidate();
  } else if (DoClick) {
    SetDown(!down_);
  } else {
    if (down_) state_ = bsExclusive;
    Invalidate();
  }
  if (DoClick) Click();
}

void TScBmpButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  // Any mouse button may move the focus here, but a button with mrCancel leaves it where it was.
  if (Enabled() && !down_ && !Focused() && modalResult_ != mrCancel && CanFocus()) SetFocus();
  if (Button == mbLeft && Enabled()) {
    if (!down_) {
      state_ = bsDown;
      Invalidate();
    }
    tracking_ = true;
  }
}

void TScBmpButton::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  if (!tracking_) return;
  TButtonState s = bsUp;
  if (down_)
    s = bsExclusive;
  else if (X >= 0 && X < ClientWidth() && Y >= 0 && Y <= ClientHeight())
    s = bsDown;
  if (s != state_) {
    state_ = s;
    Invalidate();
  }
}

void TScBmpButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (!tracking_) return;
  tracking_ = false;
  state_ = bsUp;
  const bool inside = X >= 0 && X < ClientWidth() && Y >= 0 && Y <= ClientHeight();
  ClickButton(inside);
}

void TScBmpButton::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  // Key is read after the inherited call, so an event handler that set it to 0 stops the press
  // here. Return clicks at once, space only on its release.
  if (Key == VK_RETURN) {
    ClickButton(true);
  } else if (Key == VK_SPACE && Enabled()) {
    if (!down_) {
      state_ = bsDown;
      Invalidate();
    }
    tracking_ = true;
  }
}

void TScBmpButton::KeyUp(WORD& Key, TShiftState Shift) {
  TCustomControl::KeyUp(Key, Shift);
  if (!tracking_) return;
  tracking_ = false;
  state_ = bsUp;
  ClickButton(true);
}

// GlyphRect comes in as the whole area and goes out as the picture's place; with no picture to
// place it keeps the area. Example for blGlyphLeft, width 100, picture 20, text 40, spacing 4 and
// margin -1: the margin becomes 50 - 64 / 2 = 18, the picture takes 18 to 38 and the text 42 to
// 82.
void TScBmpButton::CalcLayout(TRect& TextRect, TRect& GlyphRect, const TBitmap* Bitmap) {
  const TRect C = GlyphRect;
  TSize glyph;
  // Only in bszNeither does the picture share the room with the text; in the other modes the text
  // is placed alone.
  if (Bitmap && !Bitmap->Empty() && buttonSize_ == bszNeither) glyph = TSize{Bitmap->Width(), Bitmap->Height()};
  TSize text;
  if (!Caption().empty()) {
    TRect r = Rect(0, 0, C.Width(), 0);
    Canvas()->SetFont(*Font());
    Canvas()->DrawText(Caption(), r, DT_CALCRECT | DT_SINGLELINE);
    text = TSize{r.Width(), r.Height()};
  }
  const bool vertical = layout_ == blGlyphTop || layout_ == blGlyphBottom;
  TPoint gp, tp;
  if (vertical) {
    gp.X = C.Width() / 2 - glyph.cx / 2;
    tp.X = C.Width() / 2 - text.cx / 2;
  } else {
    gp.Y = C.Height() / 2 - glyph.cy / 2;
    tp.Y = C.Height() / 2 - text.cy / 2;
  }
  const int length = vertical ? C.Height() : C.Width();
  const int g = vertical ? glyph.cy : glyph.cx, t = vertical ? text.cy : text.cx;
  int spacing = (g == 0 || t == 0) ? 0 : spacing_;
  int margin = margin_;
  if (margin == -1) {
    if (spacing == -1) {
      // Three equal gaps: (100 - 20 - 40) / 3 = 13 before, between and, with the remainder, after.
      margin = spacing = (length - g - t) / 3;
    } else {
      margin = length / 2 - (g + spacing + t) / 2;
    }
  } else if (spacing == -1) {
    // The text is centred in what the picture leaves: with margin 10, (100 - 10 - 20) / 2 - 40 / 2
    // = 15 on both sides of it.
    spacing = (length - margin - g) / 2 - t / 2;
  }
  int gAt = 0, tAt = 0;
  switch (layout_) {
    case blGlyphLeft: case blGlyphTop:
      gAt = margin;
      tAt = margin + g + spacing;
      break;
    case blGlyphRight: case blGlyphBottom:
      gAt = length - margin - g;
      tAt = gAt - spacing - t;
      break;
  }
  if (vertical) {
    gp.Y = gAt;
    tp.Y = tAt;
  } else {
    gp.X = gAt;
    tp.X = tAt;
  }
  TextRect = Rect(C.Left + tp.X, C.Top + tp.Y, C.Left + tp.X + text.cx, C.Top + tp.Y + text.cy);
  if (glyph.cx != 0 || glyph.cy != 0)
    GlyphRect = Rect(C.Left + gp.X, C.Top + gp.Y, C.Left + gp.X + glyph.cx, C.Top + gp.Y + glyph.cy);
}

// The result belongs to the bitmap set, or is Scratch itself, which the caller must keep alive
// while it draws. An empty bitmap gives way to the next: StayDown to Down, Down to Up.
TBitmap* TScBmpButton::FaceBitmap(TBitmap& Scratch) {
  TScButtonBitmaps& b = *bitmaps_;
  switch (state_) {
    case bsUp:
      return focused_ && showFocus_ && !b.UpAndFocused()->Empty() ? b.UpAndFocused() : b.Up();
    case bsDisabled: {
      if (!b.Disabled()->Empty()) return b.Disabled();
      // Engraved from Up: its shape in white one pixel down and right, then in shadow.
      TBitmap* up = b.Up();
      Scratch.SetSize(up->Width(), up->Height());
      TCanvas* c = Scratch.Canvas();
      c->Brush()->SetColor(clBtnFace);
      c->FillRect(Rect(0, 0, up->Width(), up->Height()));
      const TColor key = ColorToRGB(b.TransparentColor());
      // The white pass must be complete before the shadow pass, which covers it wherever the shape
      // overlaps itself; white is left only along the lower right edges.
      for (int pass = 0; pass < 2; ++pass)
        for (int y = 0; y < up->Height(); ++y)
          for (int x = 0; x < up->Width(); ++x) {
            if (up->Canvas()->Pixels(x, y) == key) continue;
            if (pass == 0 && x + 1 < up->Width() && y + 1 < up->Height())
              c->SetPixels(x + 1, y + 1, ColorToRGB(clWhite));
            if (pass == 1) c->SetPixels(x, y, ColorToRGB(clBtnShadow));
          }
      Scratch.SetTransparentColor(clBtnFace);
      return &Scratch;
    }
    case bsDown:
      return b.Down()->Empty() ? b.Up() : b.Down();
    case bsExclusive:
      if (!b.StayDown()->Empty()) return b.StayDown();
      return b.Down()->Empty() ? b.Up() : b.Down();
  }
  return b.Up();
}

void TScBmpButton::Paint() {
  if (!Enabled()) {
    state_ = bsDisabled;
    tracking_ = false;
  } else if (state_ == bsDisabled) {
    state_ = down_ ? bsExclusive : bsUp;
  }
  TCanvas* c = Canvas();
  TRect R = ClientRect();
  const bool pressed = state_ == bsDown || state_ == bsExclusive;
  switch (buttonBorder_) {
    case bbNone:
      c->Brush()->SetColor(Color());
      c->FillRect(R);
      Scgrafx::DrawParentImage(this, c);
      break;
    case bbSingle:
      c->Brush()->SetColor(Color());
      c->FillRect(R);
      c->Brush()->SetColor(clBlack);
      c->FrameRect(R);
      InflateRect(R, -1, -1);
      break;
    case bbButton:
      c->Brush()->SetColor(Color());
      c->FillRect(R);
      DrawButtonBorder(c, R, pressed);
      if (!NewStyle()) DrawButtonBorder(c, Rect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1), pressed);
      InflateRect(R, -1, -1);
      break;
  }
  const TRect frame = R;
  if (state_ == bsExclusive && showDownPattern_) {
    TBitmap pattern(8, 8);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        pattern.Canvas()->SetPixels(x, y, ColorToRGB((x % 2) == (y % 2) ? clWhite : clBtnFace));
    // The smaller R also goes to the layout and the bitmap drawing below, so the pattern option
    // can shift the face.
    R.Right -= NewStyle() ? 2 : 1;
    R.Bottom -= NewStyle() ? 2 : 1;
    if (buttonBorder_ != bbNone) {
      const int bevel = NewStyle() ? 1 : 2;
      TRect fill = R;
      InflateRect(fill, bevel, bevel);
      c->Brush()->SetBitmap(&pattern);
      c->FillRect(fill);
      // The brush must let go of the pattern before that bitmap is destroyed at the end of this
      // block.
      c->Brush()->SetBitmap(nullptr);
    }
  }
  TBitmap scratch;
  TRect text = R, glyph = R;
  const TColor key = bitmaps_->TransparentColor();
  if (!bitmaps_->Up()->Empty() || (!bitmaps_->Disabled()->Empty() && state_ == bsDisabled)) {
    TBitmap* face = FaceBitmap(scratch);
    // The engraved picture has clBtnFace as its background, not the set's key colour.
    const TColor faceKey = face == &scratch ? clBtnFace : key;
    CalcLayout(text, glyph, face);
    const TRect whole = Rect(0, 0, face->Width(), face->Height());
    switch (buttonSize_) {
      case bszNeither: Scgrafx::DrawTransparentBitmap(c, face, glyph, whole, faceKey); break;
      case bszButtonToBitmap: Scgrafx::DrawFullTransparentBitmap(c, face, R, whole, faceKey); break;
      case bszStretchToButton: Scgrafx::StretchTransparentBitmap(c, face, R, faceKey); break;
      case bszTileToButton: Scgrafx::TileTransparentBitmap(c, face, R, faceKey); break;
    }
  } else {
    CalcLayout(text, glyph, nullptr);
  }
  if (!Caption().empty()) {
    c->SetFont(*Font());
    c->Brush()->SetStyle(bsClear);
    const unsigned fmt = DT_SINGLELINE | DT_CENTER | DT_VCENTER;
    if (state_ == bsDisabled) {
      TRect shifted = text;
      OffsetRect(shifted, 1, 1);
      c->Font()->SetColor(clWhite);
      c->DrawText(Caption(), shifted, fmt);
      c->Font()->SetColor(TColor(0x808080));
    }
    c->DrawText(Caption(), text, fmt);
    c->Brush()->SetStyle(bsSolid);
  }
  if (focused_ && showFocus_) {
    TRect f;
    if (NewStyle()) {
      f = frame;
      InflateRect(f, -2, -2);
      if (state_ == bsDown) OffsetRect(f, -1, -1);
    } else {
      f = text;
      InflateRect(f, 1, 1);
    }
    c->DrawFocusRect(f);
  }
}

void TScBmpButton::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_SIZE:
      TCustomControl::Dispatch(M);
      // Runs after the base class has taken the new size in: in bszButtonToBitmap the bitmap's
      // size wins over one set from outside.
      AutoSize();
      return;
    case WM_SETFOCUS:
      TCustomControl::Dispatch(M);
      focused_ = true;
      Invalidate();
      return;
    case WM_KILLFOCUS:
      TCustomControl::Dispatch(M);
      focused_ = false;
      Invalidate();
      return;
    case WM_LBUTTONDBLCLK:
      // Without click events in its style the layer leaves the double click to the button.
      TCustomControl::Dispatch(M);
      if (down_) DblClick();
      return;
    case CM_ENABLEDCHANGED: case CM_FONTCHANGED: case CM_TEXTCHANGED: case CM_SYSCOLORCHANGE:
      TCustomControl::Dispatch(M);
      Invalidate();
      return;
    case CM_DIALOGCHAR:
      if (Enabled() && IsAccel(static_cast<char32_t>(M.WParam), Caption())) {
        ClickButton(true);
        M.Result = 1;
        return;
      }
      break;
    case CM_SCBMPBUTTONPRESSED:
      HearGroupButton(this, M, groupIndex_, down_, state_, allowAllUp_);
      return;
    default:
      break;
  }
  TCustomControl::Dispatch(M);
}
