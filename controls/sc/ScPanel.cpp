/*
 * Draws panels whose border is put together from several settings, and lays out their children
 * inside it. Frame() gathers those settings into one TComposedFrame; FixClientRect shrinks
 * rectangles with it and Paint draws with it, so layout and picture agree. The group box and the
 * status bar reuse this and override the border setters, so a border set from outside changes
 * their style state. Both constructors therefore call the base setters by qualified name. A dock
 * site gets its own dock manager, which puts a title band and a close button on each docked
 * client.
 */
#include "controls/sc/ScPanel.h"

#include <cmath>

// ---------------------------------------------------------------- custom panel

TScCustomPanel::TScCustomPanel(TComponent* AOwner) : TPanel(AOwner) {
  // The border comes from Frame(), so the base panel's own bevel is switched off.
  SetBevelOuter(bvNone);
  // Without csSetCaption the caption does not follow the control's Name, so a new panel stays
  // blank; the group box puts the flag back.
  ControlStyle.Exclude(csSetCaption);
}

// The last argument of Store asks for a realign. It is true where the frame's thickness or sides
// may change and the children must move, and false for colours and caption placement, which need
// only a repaint.
void TScCustomPanel::SetAlignmentVertical(TAlignmentVertical v) { Store(alignmentVertical_, v, false); }
void TScCustomPanel::SetBorderColor(TColor v) { Store(borderColor_, v, false); }
void TScCustomPanel::SetBorderInner(TFrameStyle v) { Store(borderInner_, v, true); }
void TScCustomPanel::SetBorderOuter(TFrameStyle v) { Store(borderOuter_, v, true); }
void TScCustomPanel::SetBorderSides(TSides v) { Store(borderSides_, v, true); }
void TScCustomPanel::SetBorderHighlight(TColor v) { Store(borderHighlight_, v, false); }
void TScCustomPanel::SetBorderShadow(TColor v) { Store(borderShadow_, v, false); }
void TScCustomPanel::SetFlatColor(TColor v) { Store(flatColor_, v, false); }
void TScCustomPanel::SetFrameSides(TSides v) { Store(frameSides_, v, true); }

TPoint TScCustomPanel::CursorPosition() const {
  TPoint p;
  GetCursorPos(p);
  return ScreenToClient(p);
}

// Built afresh on every call, so a changed field counts at the next layout or paint without any
// cache to refresh. The border and bevel widths come from the base panel.
TComposedFrame TScCustomPanel::Frame() const {
  TComposedFrame f;
  f.FrameSides = frameSides_;
  f.Outer = borderOuter_;
  f.Inner = borderInner_;
  f.BorderSides = borderSides_;
  f.BorderWidth = BorderWidth();
  f.BevelWidth = BevelWidth();
  f.BorderColor = borderColor_;
  f.FlatColor = flatColor_;
  f.Highlight = borderHighlight_;
  f.Shadow = borderShadow_;
  return f;
}

void TScCustomPanel::FixClientRect(TRect& R, bool ShrinkBorderWidth) const {
  Frame().Shrink(R, ShrinkBorderWidth);
}

void TScCustomPanel::AdjustClientRect(TRect& R) {
  TPanel::AdjustClientRect(R);
  // AlignControls skips the frame when DockSite() is true, so just one of the two takes it off;
  // doing it in both would inset the clients twice.
  if (DockSite()) FixClientRect(R, false);
}

void TScCustomPanel::SetShowDockClientCaptions(bool v) {
  if (v == showDockClientCaptions_) return;
  showDockClientCaptions_ = v;
  Invalidate();
}

TDockManager* TScCustomPanel::CreateDockManager() {
  // A manager already in place is handed back, so a second one is never built for the same panel.
  if (DockManager()) return DockManager();
  if (!DockSite() || !UseDockManager()) return nullptr;
  return new TScPanelDockManager(this);
}

// ---------------------------------------------------------------- dock manager

namespace {
// Thickness of the title band in pixels. The space reserved, the painting and the grabber size all
// use it, and the fixed offsets in CloseButtonRect fit inside it, so they have to change together.
constexpr int kTitleBand = 13;
}

TScPanelDockManager::TScPanelDockManager(TScCustomPanel* Panel)
    : TDockTree(Panel), panel_(Panel), titleFont_(std::make_unique<TFont>()) {
  titleFont_->SetName("Arial");
  titleFont_->SetSize(8);
  SetGrabberSize(kTitleBand);
}

TScPanelDockManager::~TScPanelDockManager() = default;

bool TScPanelDockManager::VerticalBand() const { return panel_->Align() == alTop || panel_->Align() == alBottom; }

void TScPanelDockManager::AdjustDockRect(TControl*, TRect& ARect) {
  if (VerticalBand())
    ARect.Left += kTitleBand;
  else
    ARect.Top += kTitleBand;
}

// For a zone of (0, 0, 100, 200) the button is (1, 1, 12, 13) at the top of a left band, or (86,
// 1, 99, 12) at the right end of a top band.
TRect TScPanelDockManager::CloseButtonRect(const TRect& Zone) const {
  if (VerticalBand()) return Rect(Zone.Left + 1, Zone.Top + 1, Zone.Left + 12, Zone.Top + 13);
  return Rect(Zone.Right - 14, Zone.Top + 1, Zone.Right - 1, Zone.Top + 12);
}

void TScPanelDockManager::PaintDockFrame(TCanvas* Canvas, TControl* Control, const TRect& ARect) {
  // Without captions the base class paints the frame, but AdjustDockRect still reserves the band.
  if (!panel_->ShowDockClientCaptions()) {
    TDockTree::PaintDockFrame(Canvas, Control, ARect);
    return;
  }
  Canvas->SetFont(*titleFont_);
  Canvas->Font()->SetColor(clCaptionText);
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Brush()->SetColor(clActiveCaption);
  if (VerticalBand()) {
    const TRect band = Rect(ARect.Left, ARect.Top, ARect.Left + kTitleBand, ARect.Bottom);
    Canvas->FillRect(band);
    DrawVertTitle(Canvas, Control->Caption(), band);
  } else {
    const TRect band = Rect(ARect.Left, ARect.Top, ARect.Right, ARect.Top + kTitleBand);
    Canvas->TextRect(band, band.Left + 2, band.Top, Control->Caption());
  }
  // Drawn last, because the band would otherwise cover the button.
  DrawFrameControl(Canvas, CloseButtonRect(ARect), DFC_CAPTION, DFCS_CAPTIONCLOSE);
}

// The text is turned by 90 degrees, so it starts near the bottom of the band and runs up. In a
// band of (0, 0, 13, 200) it starts at (11, 197), with its baseline two pixels in from the right
// edge.
void TScPanelDockManager::DrawVertTitle(TCanvas* Canvas, const String& Text, const TRect& R) {
  const unsigned oldAlign = Canvas->TextAlign();
  Canvas->SetTextAlign(TA_BASELINE);
  Canvas->SetFont(*RotateFont(titleFont_.get(), 90));
  // The rotated font has just replaced the one PaintDockFrame coloured, so the colour is set
  // again.
  Canvas->Font()->SetColor(clCaptionText);
  Canvas->TextRect(R, R.Right - 2, R.Bottom - 3, Text);
  // The alignment belongs to the caller's canvas; left at TA_BASELINE, later text on it would sit
  // too high.
  Canvas->SetTextAlign(oldAlign);
}

void TScCustomPanel::AlignControls(TControl* AControl, TRect& R) {
  // A dock site's adjusted client area is already inside the frame.
  if (!DockSite()) FixClientRect(R, false);
  TPanel::AlignControls(AControl, R);
}

void TScCustomPanel::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // A change of size overrides the position passed in, to keep the far edge still. With Top 100
  // and Height 19, a new height of 30 gives ATop = 100 + 19 - 30 = 89, and the bottom stays at
  // 119.
  if (Align() == alBottom && AHeight != Height()) ATop = Top() + Height() - AHeight;
  if (Align() == alRight && AWidth != Width()) ALeft = Left() + Width() - AWidth;
  TPanel::SetBounds(ALeft, ATop, AWidth, AHeight);
}

// Told before the new bounds are stored: with no caption and no full
// repaint only the strips the frame covered are repainted.
void TScCustomPanel::WindowPosChanged(const TWindowPos& wp) {
  // A pure move leaves the frame where it was inside the window, and without a handle there is
  // nothing to invalidate.
  if (!HandleAllocated() || (wp.flags & SWP_NOSIZE)) return;
  const int oldW = Width(), oldH = Height();
  // A caption may shift or wrap differently at the new size, so strips are enough only when there
  // is none.
  if (fullRepaint_ || !Caption().empty()) {
    Invalidate();
    return;
  }
  // f becomes the old area inside the frame and its band. If an old width of 100 leaves f.Right at
  // 98, the strip runs from 97 to 100 and wipes the former right edge.
  TRect f = Rect(0, 0, oldW, oldH);
  FixClientRect(f, true);
  if (wp.cx != oldW) {
    TRect strip = Rect(f.Right - 1, 0, oldW, oldH);
    InvalidateRect(Handle(), &strip, true);
  }
  if (wp.cy != oldH) {
    TRect strip = Rect(0, f.Bottom - 1, oldW, oldH);
    InvalidateRect(Handle(), &strip, true);
  }
}

void TScCustomPanel::Paint() {
  TCanvas* c = Canvas();
  TRect r = GetControlRect();
  // Draw returns what is left inside the frame, and only that part is filled and given to the
  // caption.
  r = Frame().Draw(c, r);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(r);
  c->Brush()->SetStyle(bsClear);
  DrawCaption(r);
}

void TScCustomPanel::DrawCaption(TRect R) {
  const String text = Caption();
  if (text.empty()) return;
  TCanvas* c = Canvas();
  c->SetFont(*Font());
  ++R.Left;
  // DT_VCENTER works only together with DT_SINGLELINE, and this text may wrap, so the vertical
  // place is worked out below from the measured height.
  const unsigned flags = DrawTextAlignment(Alignment()) | DT_EXPANDTABS | DT_WORDBREAK | DT_VCENTER;
  // DT_CALCRECT overwrites the rectangle it is given, so a copy is measured and R keeps its full
  // width for the alignment.
  TRect calc = R;
  c->DrawText(text, calc, flags | DT_CALCRECT);
  const int h = calc.Bottom - calc.Top;
  // With R from 0 to 41 and text 13 high, centring gives a top of 14 and bottom alignment 27.
  // avTop leaves R as it is.
  if (alignmentVertical_ == avCenter)
    R.Top = (R.Top + R.Bottom - h) / 2;
  else if (alignmentVertical_ == avBottom)
    R.Top = R.Bottom - h - 1;
  c->Brush()->SetStyle(bsClear);
  // The light copy goes down first, one pixel lower and to the right, and the grey text over it;
  // the other order would spoil the engraved look.
  if (!Enabled()) {
    TRect engraved = R;
    OffsetRect(engraved, 1, 1);
    c->Font()->SetColor(clBtnHighlight);
    c->DrawText(text, engraved, flags);
    c->Font()->SetColor(clGrayText);
  } else {
    c->Font()->SetColor(Font()->Color());
  }
  c->DrawText(text, R, flags);
}

void TScCustomPanel::MouseEnter() {
  if (OnMouseEnter) OnMouseEnter(this);
}

void TScCustomPanel::MouseLeave() {
  if (OnMouseLeave) OnMouseLeave(this);
}

void TScCustomPanel::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_MOUSEENTER:
      TPanel::Dispatch(M);
      MouseEnter();
      return;
    case CM_MOUSELEAVE:
      TPanel::Dispatch(M);
      MouseLeave();
      return;
    case WM_WINDOWPOSCHANGED:
      // Has to come before the base handles the message: WindowPosChanged compares the new size
      // with Width() and Height(), which still hold the old one.
      if (M.LParam) WindowPosChanged(*reinterpret_cast<const TWindowPos*>(M.LParam));
      TPanel::Dispatch(M);
      return;
    case CM_ENABLEDCHANGED:
      TPanel::Dispatch(M);
      Invalidate();
      // The children take over the panel's state, so a child that was disabled by itself is
      // enabled again along with the panel.
      for (int i = 0; i < ControlCount(); ++i) Controls(i)->SetEnabled(Enabled());
      return;
    default:
      TPanel::Dispatch(M);
  }
}

// ---------------------------------------------------------------- group box

TScCustomGroupBox::TScCustomGroupBox(TComponent* AOwner) : TScCustomPanel(AOwner) {
  // Undoes the panel's exclusion, so a new group box takes its caption from its Name.
  ControlStyle.Include(csSetCaption);
  ControlStyle.Include(csDoubleClicks);
  // The qualified calls go past this class's overrides, which would turn the style into gsCustom.
  TScCustomPanel::SetBorderOuter(fsNone);
  TScCustomPanel::SetBorderInner(fsNone);
  SetAlignment(taLeftJustify);
  SetAlignmentVertical(avTop);
  SetHeight(105);
}

void TScCustomGroupBox::SetGroupStyle(TGroupStyle v) {
  if (v == groupStyle_) return;
  groupStyle_ = v;
  Invalidate();
}

// Paint uses the border settings only in gsCustom, so this override and the seven after it switch
// the style before storing the value.
void TScCustomGroupBox::SetBorderColor(TColor v) {
  groupStyle_ = gsCustom;
  TScCustomPanel::SetBorderColor(v);
}
void TScCustomGroupBox::SetBorderHighlight(TColor v) {
  groupStyle_ = gsCustom;
  TScCustomPanel::SetBorderHighlight(v);
}
void TScCustomGroupBox::SetBorderShadow(TColor v) {
  groupStyle_ = gsCustom;
  TScCustomPanel::SetBorderShadow(v);
}
void TScCustomGroupBox::SetBorderInner(TFrameStyle v) {
  groupStyle_ = gsCustom;
  TScCustomPanel::SetBorderInner(v);
}
void TScCustomGroupBox::SetBorderOuter(TFrameStyle v) {
  groupStyle_ = gsCustom;
  TScCustomPanel::SetBorderOuter(v);
}
void TScCustomGroupBox::SetBorderSides(TSides v) {
  groupStyle_ = gsCustom;
  TScCustomPanel::SetBorderSides(v);
}
void TScCustomGroupBox::SetFlatColor(TColor v) {
  groupStyle_ = gsCustom;
  TScCustomPanel::SetFlatColor(v);
}
void TScCustomGroupBox::SetFrameSides(TSides v) {
  groupStyle_ = gsCustom;
  TScCustomPanel::SetFrameSides(v);
}

// Leaves one text line at the top for the caption and two pixels on every side. With a line height
// of 13, (0, 0, 100, 105) becomes (2, 15, 98, 103). A local canvas does the measuring, since
// layout also runs outside painting.
void TScCustomGroupBox::AdjustClientRect(TRect& R) {
  TScCustomPanel::AdjustClientRect(R);
  TCanvas c;
  c.SetFont(*Font());
  R.Top += c.TextHeight("Yy");
  InflateRect(R, -2, -2);
}

void TScCustomGroupBox::Paint() {
  if (groupStyle_ == gsCustom) {
    TScCustomPanel::Paint();
    return;
  }
  TCanvas* c = Canvas();
  c->SetFont(*Font());
  const int h = c->TextHeight("Pp");
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(Rect(0, 0, Width(), Height()));
  // The top line passes through the middle of the caption: a text height of 13 puts it at y = 5.
  const TRect frame = Rect(0, h / 2 - 1, Width(), Height());
  DrawBorderSides(c, frame, fsGroove, groupStyle_ == gsTopLine ? TSides{sdTop} : AllSides);
  const String text = Caption();
  if (text.empty()) return;
  // Only the corner matters here, as DT_CALCRECT works out the right and bottom edges from the
  // text.
  TRect r = groupStyle_ == gsStandard ? Rect(8, 0, 8, 0) : Rect(0, 0, 0, 0);
  c->DrawText(text, r, DT_CALCRECT | DT_SINGLELINE);
  r.Right += groupStyle_ == gsStandard ? 2 : 4;
  r.Bottom += 1;
  // Filling the caption's box breaks the groove behind the text. The pixels added on the right
  // leave a small gap before the line goes on.
  c->Brush()->SetColor(Color());
  c->FillRect(r);
  c->Brush()->SetStyle(bsClear);
  const unsigned flags = DT_SINGLELINE | DrawTextAlignment(taLeftJustify);
  if (!Enabled()) {
    TRect engraved = r;
    OffsetRect(engraved, 1, 1);
    c->Font()->SetColor(clBtnHighlight);
    c->DrawText(text, engraved, flags);
    c->Font()->SetColor(clGrayText);
  }
  c->DrawText(text, r, flags);
}

void TScCustomGroupBox::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_DIALOGCHAR:
      // The caption's accelerator moves the focus to the first tab stop inside the box. Setting
      // Result to 1 marks the key as used; a key that does not match goes on to the base.
      if (IsAccel(static_cast<char32_t>(M.WParam), Caption()) && CanFocus()) {
        SelectNext(nullptr, true, true);
        M.Result = 1;
        return;
      }
      TScCustomPanel::Dispatch(M);
      return;
    case CM_FONTCHANGED:
      TScCustomPanel::Dispatch(M);
      // AdjustClientRect takes the caption's height from the font, so the children move with it.
      Realign();
      Invalidate();
      return;
    default:
      TScCustomPanel::Dispatch(M);
  }
}

// ---------------------------------------------------------------- status bar

TScStatusBar::TScStatusBar(TComponent* AOwner) : TScCustomPanel(AOwner) {
  SetAlign(alBottom);
  // During construction this virtual call runs this class's version, even for a derived bar.
  AdjustStyle();
}

void TScStatusBar::SetAutoStyle(bool v) {
  if (v == autoStyle_) return;
  autoStyle_ = v;
  // Switching the style on applies it at once; switching it off leaves the present settings alone.
  if (v) AdjustStyle();
}

// The layer draws the flat, new-style look, so the new-style settings apply.
void TScStatusBar::AdjustStyle() {
  // The qualified setters go past the overrides that clear autoStyle_, and while this flag is set
  // those overrides leave it alone too.
  adjusting_ = true;
  TScCustomPanel::SetBorderOuter(fsNone);
  TScCustomPanel::SetBorderInner(fsNone);
  TScCustomPanel::SetBorderSides(AllSides);
  TScCustomPanel::SetFrameSides(TSides{});
  SetBorderWidth(0);
  SetHeight(19);
  adjusting_ = false;
}

void TScStatusBar::Loaded() {
  TScCustomPanel::Loaded();
  // Puts the height and border width back after loading, unless a changed border has already ended
  // the automatic style.
  if (autoStyle_) AdjustStyle();
}

void TScStatusBar::SetBorderInner(TFrameStyle v) {
  // Setting the value already held does not end the automatic style; only a real change does.
  if (v == BorderInner()) return;
  TScCustomPanel::SetBorderInner(v);
  if (!adjusting_) autoStyle_ = false;
}
void TScStatusBar::SetBorderOuter(TFrameStyle v) {
  if (v == BorderOuter()) return;
  TScCustomPanel::SetBorderOuter(v);
  if (!adjusting_) autoStyle_ = false;
}
void TScStatusBar::SetBorderSides(TSides v) {
  if (v == BorderSides()) return;
  TScCustomPanel::SetBorderSides(v);
  if (!adjusting_) autoStyle_ = false;
}
void TScStatusBar::SetFrameSides(TSides v) {
  if (v == FrameSides()) return;
  TScCustomPanel::SetFrameSides(v);
  if (!adjusting_) autoStyle_ = false;
}

void TScStatusBar::SetShowSizeGrip(bool v) {
  if (v == showSizeGrip_) return;
  showSizeGrip_ = v;
  Invalidate();
}

void TScStatusBar::SetSimpleCaption(const String& v) {
  if (v == simpleCaption_) return;
  simpleCaption_ = v;
  Invalidate();
}

void TScStatusBar::SetSimpleStatus(bool v) {
  if (v == simpleStatus_) return;
  simpleStatus_ = v;
  // Alignment is held back so the panes are laid out once, not after each change. Leaving simple
  // status shows every pane, including one hidden before.
  DisableAlign();
  for (int i = 0; i < ControlCount(); ++i) Controls(i)->SetVisible(!v);
  EnableAlign();
  Invalidate();
}

void TScStatusBar::AdjustClientRect(TRect& R) {
  TScCustomPanel::AdjustClientRect(R);
  // Top is set outright, whatever the base made of it, while the other edges are moved. (0, 0,
  // 200, 19) becomes (-1, 1, 201, 20), or (0, 2, 200, 20) in simple status.
  R.Bottom += 1;
  if (simpleStatus_) {
    R.Top = 2;
  } else {
    R.Top = 1;
    R.Left -= 1;
    R.Right += 1;
  }
}

void TScStatusBar::Resize() {
  TScCustomPanel::Resize();
  // The first call only records a width to compare with, so the panes keep their initial sizes.
  if (firstResize_) {
    firstResize_ = false;
    previousWidth_ = Width();
    return;
  }
  widthChange_ = Width() - previousWidth_;
  // A first width of 0 gives no ratio to scale by.
  if (autoScalePanes_ && ControlCount() > 0 && widthChange_ != 0 && previousWidth_ != 0) {
    DisableAlign();
    for (int i = 0; i < ControlCount(); ++i) {
      TControl* c = Controls(i);
      // Each pane takes its share of the change: when the bar grows from 400 to 500, a pane of 100
      // has a ratio of 0.25 and becomes 125. Panes are rounded one by one, so their sum can differ
      // from the bar's width by a few pixels.
      const float ratio = static_cast<float>(c->Width()) / static_cast<float>(previousWidth_);
      c->SetWidth(c->Width() + static_cast<int>(std::nearbyint(widthChange_ * ratio)));
    }
    EnableAlign();
  }
  // Recorded even when nothing was scaled, so turning scaling on later starts from the current
  // width.
  previousWidth_ = Width();
}

TRect TScStatusBar::PaintRect() const {
  TRect r = Rect(0, 0, Width(), Height());
  const_cast<TScStatusBar*>(this)->AdjustClientRect(r);
  // Takes back the extra pixel AdjustClientRect adds at the bottom, which lies outside the window.
  r.Bottom -= 1;
  return r;
}

// Painting, cursor and mouse press all ask here, so the grip reacts only while it is visible. A
// maximized form hides it; a bar without a form still shows it.
bool TScStatusBar::GripShown() const {
  if (!showSizeGrip_) return false;
  TCustomForm* f = GetParentForm(const_cast<TScStatusBar*>(this));
  return !f || f->WindowState() != wsMaximized;
}

void TScStatusBar::Paint() {
  TScCustomPanel::Paint();
  TCanvas* c = Canvas();
  TRect r = PaintRect();
  if (simpleStatus_) {
    r = DrawBorder(c, r, fsStatus);
    InflateRect(r, -1, -1);
    if (!simpleCaption_.empty()) {
      c->SetFont(*Font());
      c->Brush()->SetStyle(bsSolid);
      c->Brush()->SetColor(Color());
      c->SetTextAlign(TA_LEFT | TA_TOP);
      c->TextRect(r, r.Left + 2, r.Top + (r.Bottom - r.Top - c->TextHeight("Pp")) / 2, simpleCaption_);
    }
    // The status border and the inset have narrowed r, and the grip needs the full corner again.
    r = PaintRect();
  }
  if (!GripShown()) return;
  // The grip goes over whatever the panes drew: three ridges of one light
  // and two dark diagonals.
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(Rect(r.Right - 13, r.Bottom - 13, r.Right, r.Bottom));
  const int W = Width() - BorderWidth(), H = Height() - BorderWidth();
  c->Pen()->SetWidth(1);
  c->Pen()->SetStyle(psSolid);
  // The ridges step four pixels towards the corner: the light lines start at W - 13, W - 9 and W -
  // 5 on the row H - 2 and climb at 45 degrees to x = W - 1.
  for (int i = 0; i < 3; ++i) {
    c->Pen()->SetColor(clBtnHighlight);
    c->MoveTo(W + 4 * i - 13, H - 2);
    c->LineTo(W - 1, H + 4 * i - 14);
    c->Pen()->SetColor(clBtnShadow);
    c->MoveTo(W + 4 * i - 12, H - 2);
    c->LineTo(W - 1, H + 4 * i - 13);
    c->MoveTo(W + 4 * i - 11, H - 2);
    c->LineTo(W - 1, H + 4 * i - 12);
  }
}

void TScStatusBar::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_SETCURSOR: {
      TPoint p;
      GetCursorPos(p);
      if (GripShown() && PtInRect(SizeGripRect(), ScreenToClient(p))) {
        ::SetCursor(CursorHandle(crSizeNWSE));
        // Marks the message as handled; passing it on would let the base set its own cursor again.
        M.Result = 1;
        return;
      }
      break;
    }
    case WM_LBUTTONDOWN: {
      const TPoint p = Point(GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam));
      TCustomForm* f = GetParentForm(this);
      if (GripShown() && f && PtInRect(SizeGripRect(), p)) {
        // The press may have captured the mouse, and the form's sizing loop needs it free. The
        // base never sees this press.
        ReleaseCapture();
        f->Perform(WM_SYSCOMMAND, 0xF008, 0);  // SC_SIZE + WMSZ_BOTTOMRIGHT
        return;
      }
      break;
    }
    default: break;
  }
  TScCustomPanel::Dispatch(M);
}
