/*
 * Draws and runs two kinds of button: TSpeedButton, which paints itself on a canvas, and TBitBtn,
 * which hands its picture to a Qt push button as an icon. For speed buttons, mouse handlers and
 * property setters change down_ and state_ and call Invalidate, and Paint reads them back. Both
 * kinds get their picture from GlyphImage, which cuts one image out of a strip. Speed buttons of
 * one group find each other by walking the parent's controls, so grouping has no effect until a
 * parent is set. RegisterButtonsClasses ties property names to the accessors of both classes.
 */
#include "platform/visual/buttons.h"

#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <algorithm>

#include "platform/visual/forms.h"
#include "platform/visual/graphics_qt.h"
#include "platform/visual/native/buttons.h"
#include "platform/visual/qt_access.h"
#include "platform/runtime/typinfo.h"

namespace {

// The first of a glyph's NumGlyphs images side by side (up, disabled,
// down, exclusive), with its lower-left pixel's colour transparent.
// A glyph without a disabled image of its own is shown disabled as the
// class library draws it: its shape in the shadow colour over the shape in
// the highlight colour one pixel down and right, on the transparent colour.
QImage DisabledGlyph(const QImage& up) {
  // In an indexed image setPixel takes a palette index, so the copy is turned into plain RGB
  // pixels before colours are written.
  QImage out = up.convertToFormat(QImage::Format_RGB32);
  const QRgb key = up.pixel(0, up.height() - 1);
  const QRgb shadow = ColorToQColor(clBtnShadow).rgb(), highlight = ColorToQColor(clBtnHighlight).rgb();
  // The alpha byte is masked off, so only red, green and blue decide whether a pixel belongs to
  // the shape.
  auto opaque = [&](int x, int y) { return (up.pixel(x, y) & 0xFFFFFF) != (key & 0xFFFFFF); };
  out.fill(key);
  // The highlight goes down first, so that the shadow pass covers it where the two overlap. The
  // loops stop one short because each pixel is written one further on: in an image 16 wide the
  // last column read is 14 and it lands in 15.
  for (int y = 0; y + 1 < up.height(); ++y)
    for (int x = 0; x + 1 < up.width(); ++x)
      if (opaque(x, y)) out.setPixel(x + 1, y + 1, highlight);
  for (int y = 0; y < up.height(); ++y)
    for (int x = 0; x < up.width(); ++x)
      if (opaque(x, y)) out.setPixel(x, y, shadow);
  // The transparent colour stays the lower-left pixel's.
  out.setPixel(0, up.height() - 1, key);
  return out;
}

// A missing or empty glyph gives a null image, which callers test with isNull. With alpha the
// background pixels become fully transparent, as an icon needs; without it they keep their colour
// and the caller has to leave them out when drawing. In a strip 32 wide with numGlyphs 2, each
// image is 16 wide and index 1 is copied from x = 16.
QImage GlyphImage(TBitmap* glyph, int numGlyphs, int index, bool alpha = true) {
  if (!glyph || glyph->Empty()) return QImage();
  QImage all = BitmapAccess::Image(*glyph);
  if (!alpha) {
    int w = all.width() / std::max(1, numGlyphs);
    if (index == 1 && numGlyphs < 2) return DisabledGlyph(all.copy(0, 0, w, all.height()));
    // An index beyond the strip falls back to image 0, except for index 1 of a single image, which
    // DisabledGlyph has already handled above.
    return all.copy((index >= std::max(1, numGlyphs) ? 0 : index) * w, 0, w, all.height());
  }
  // The format needs an alpha channel, or writing 0 below would give black instead of a
  // transparent pixel.
  all = all.convertToFormat(QImage::Format_ARGB32);
  int n = std::max(1, numGlyphs);
  int w = all.width() / n;
  if (index >= n) index = 0;
  QImage one = all.copy(index * w, 0, w, all.height());
  // The key is read before the loop, since the loop clears that very pixel.
  QRgb key = one.pixel(0, one.height() - 1);
  for (int y = 0; y < one.height(); ++y)
    for (int x = 0; x < one.width(); ++x)
      if ((one.pixel(x, y) & 0xFFFFFF) == (key & 0xFFFFFF)) one.setPixel(x, y, 0);
  return one;
}

}  // namespace

// ---------------------------------------------------------------- TSpeedButton

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner), glyph_(std::make_unique<TBitmap>()) {
  ControlStyle = TControlStyle{csCaptureMouse, csDoubleClicks};
  SetBounds(0, 0, 23, 22);
  SetParentColor(true);
  // Editing the bitmap in place repaints the button too, not only assigning a new one.
  glyph_->OnChange = [this](TObject*) { Invalidate(); };
}

// The hook holds `this`, so it is removed before the members go and cannot call into a button that
// is being destroyed.
TSpeedButton::~TSpeedButton() { glyph_->OnChange = nullptr; }

void TSpeedButton::SetNumGlyphs(TNumGlyphs v) {
  // Keeping the count between 1 and 4 also keeps it usable as a divisor of the strip's width.
  numGlyphs_ = std::clamp(v, 1, 4);
  Invalidate();
}

void TSpeedButton::SetGroupIndex(int v) {
  groupIndex_ = v;
  // A button that is already down raises the one that was down in the group it joins.
  UpdateExclusive();
}

void TSpeedButton::SetDown(bool v) {
  // Outside a group a button cannot stay down, so a request to go down becomes a request to come
  // up.
  if (groupIndex_ == 0) v = false;
  if (v == down_) return;
  // The down button of a group that keeps one down comes up only when another goes down.
  if (down_ && !allowAllUp_) return;
  down_ = v;
  state_ = v ? bsExclusive : bsUp;
  Invalidate();
  // This comes after down_ is set, because UpdateExclusive does nothing for a button that is up.
  if (v) UpdateExclusive();
}

void TSpeedButton::SetAllowAllUp(bool v) {
  // The setting belongs to the whole group, so it is copied to each button with the same nonzero
  // GroupIndex on this parent. The field is written directly, as going through the setter would
  // start the same walk again from every peer.
  allowAllUp_ = v;
  if (Parent())
    for (int i = 0; i < Parent()->ControlCount(); ++i)
      if (auto* b = dynamic_cast<TSpeedButton*>(Parent()->Controls(i)); b && b->groupIndex_ == groupIndex_ && groupIndex_)
        b->allowAllUp_ = v;
}

// Raises the other down buttons of the group by writing their fields. SetDown would refuse to
// raise them while allowAllUp_ is false.
void TSpeedButton::UpdateExclusive() {
  if (groupIndex_ == 0 || !down_ || !Parent()) return;
  for (int i = 0; i < Parent()->ControlCount(); ++i)
    if (auto* b = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
        b && b != this && b->groupIndex_ == groupIndex_ && b->down_) {
      b->down_ = false;
      b->state_ = bsUp;
      b->Invalidate();
    }
}

void TSpeedButton::SetFlat(bool v) { flat_ = v; Invalidate(); }
void TSpeedButton::SetLayout(TButtonLayout v) { layout_ = v; Invalidate(); }
void TSpeedButton::SetMargin(int v) { margin_ = v; Invalidate(); }
void TSpeedButton::SetSpacing(int v) { spacing_ = v; Invalidate(); }

void TSpeedButton::Click() { TGraphicControl::Click(); }

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button == mbLeft && Enabled()) {
    // A button that is already down keeps its look while pressed, but dragging_ is still set so
    // that MouseUp handles the release.
    if (!down_) {
      state_ = bsDown;
      Invalidate();
    }
    dragging_ = true;
  }
}

void TSpeedButton::MouseMove(TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  if (!dragging_) return;
  // The right and bottom limits are exclusive: in a button 23 wide, X = 22 is inside and X = 23 is
  // not. Sliding off shows the button up and coming back shows it pressed, with a repaint only
  // when the state changes.
  bool inside = X >= 0 && X < Width() && Y >= 0 && Y < Height();
  TButtonState s = inside ? bsDown : (down_ ? bsExclusive : bsUp);
  if (!down_ && s != state_) {
    state_ = s;
    Invalidate();
  }
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (!dragging_ || Button != mbLeft) return;
  // Cleared before Click, so that a click handler finds the press already over.
  dragging_ = false;
  bool inside = X >= 0 && X < Width() && Y >= 0 && Y < Height();
  if (groupIndex_ == 0) {
    state_ = bsUp;
    Invalidate();
    if (inside) Click();
    return;
  }
  // Down changes before Click, so the handler sees the new value. Clicking the down button of a
  // group without AllowAllUp leaves it down but still calls Click.
  if (inside) {
    if (!down_)
      SetDown(true);
    else if (allowAllUp_)
      SetDown(false);
    Click();
  }
  // The look is worked out again from down_ after Click, which keeps a change to Down made by the
  // handler and drops bsDown after a release outside.
  state_ = down_ ? bsExclusive : bsUp;
  Invalidate();
}

void TSpeedButton::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  bool pressed = state_ == bsDown || state_ == bsExclusive || down_;
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(pressed && state_ == bsExclusive ? clBtnHighlight : Color());
  c->FillRect(r);
  // A flat button shows an edge only while it is pressed or the pointer is over it.
  if (!flat_ || pressed || mouseInside_) {
    TRect e = r;
    c->DrawEdge(e, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  }
  int off = pressed ? 1 : 0;
  // Image 1 is for a disabled button and image 2 for a pressed one, if the strip has at least
  // three; otherwise image 0 is used.
  QImage g = GlyphImage(glyph_.get(), numGlyphs_, Enabled() ? (pressed && numGlyphs_ > 2 ? 2 : 0) : 1, false);
  String text = Caption();
  c->SetFont(*Font());
  if (!Enabled()) c->Font()->SetColor(clGrayText);
  TRect tr = Rect(0, 0, 0, 0);
  // DT_CALCRECT measures without drawing. As the rectangle starts at 0, 0, its Right and Bottom
  // are then the width and height of the text.
  if (!text.empty()) c->DrawText(text, tr, DT_CALCRECT | DT_SINGLELINE);
  int gw = g.isNull() ? 0 : g.width(), gh = g.isNull() ? 0 : g.height();
  int tw = tr.Right, th = tr.Bottom;
  bool horizontal = layout_ == blGlyphLeft || layout_ == blGlyphRight;
  int gap = (gw && tw) ? spacing_ : 0;
  int total = horizontal ? gw + gap + tw : gh + gap + th;
  // A negative margin centres picture and text as one block along the layout's direction. With a
  // width of 60, a glyph of 16, spacing 4 and text of 30, total is 50 and start is 5, so for
  // blGlyphLeft the glyph goes to 5 and the text to 25. A margin of 3 would put them at 3 and 23.
  int start = margin_ >= 0 ? margin_ : ((horizontal ? r.Width() : r.Height()) - total) / 2;
  int gx, gy, tx, ty;
  if (horizontal) {
    gy = (r.Height() - gh) / 2;
    ty = (r.Height() - th) / 2;
    if (layout_ == blGlyphLeft) {
      gx = start;
      tx = start + gw + gap;
    } else {
      tx = start;
      gx = start + tw + gap;
    }
  } else {
    gx = (r.Width() - gw) / 2;
    tx = (r.Width() - tw) / 2;
    if (layout_ == blGlyphTop) {
      gy = start;
      ty = start + gh + gap;
    } else {
      ty = start;
      gy = start + th + gap;
    }
  }
  if (!g.isNull()) {
    // The pixels still carry their background colour, so they go through a temporary bitmap marked
    // transparent.
    TBitmap b;
    BitmapAccess::SetImage(b, g);
    b.SetTransparent(true);
    c->Draw(gx + off, gy + off, &b);
  }
  if (!text.empty()) {
    // Clearing the brush also switches the canvas to a transparent background mode, so the text
    // gets no filled box behind it.
    c->Brush()->SetStyle(bsClear);
    TRect t = Rect(tx + off, ty + off, tx + off + tw, ty + off + th);
    c->DrawText(text, t, DT_SINGLELINE);
  }
}

void TSpeedButton::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_MOUSEENTER:
      mouseInside_ = true;
      // The pointer only affects the edge of a flat button, so others need no repaint.
      if (flat_) Invalidate();
      break;
    case CM_MOUSELEAVE:
      mouseInside_ = false;
      if (flat_) Invalidate();
      break;
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
    case CM_ENABLEDCHANGED:
      Invalidate();
      break;
    case CM_DIALOGCHAR:
      // A matching accelerator is answered with Result 1 and goes no further; the other messages
      // go on to the base class.
      if (IsAccel(static_cast<char32_t>(M.WParam), Caption()) && Enabled() && Visible()) {
        Click();
        M.Result = 1;
        return;
      }
      break;
    default:
      break;
  }
  TGraphicControl::Dispatch(M);
}

// ---------------------------------------------------------------- TBitBtn

namespace {
struct KindInfo {
  const char* caption;
  TModalResult result;
};
// Indexed directly by TBitBtnKind, so the rows must keep the order of that enum: bkRetry is 8 and
// finds "&Retry" with mrRetry.
const KindInfo kKinds[] = {
    {"", mrNone},        {"OK", mrOk},        {"Cancel", mrCancel}, {"&Help", mrNone},
    {"&Yes", mrYes},     {"&No", mrNo},       {"&Close", mrNone},   {"Abort", mrAbort},
    {"&Retry", mrRetry}, {"&Ignore", mrIgnore}, {"&All", mrAll},
};
}  // namespace

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner), glyph_(std::make_unique<TBitmap>()) {
  glyph_->OnChange = [this](TObject*) { UpdateGlyph(); };
}

TBitBtn::~TBitBtn() { glyph_->OnChange = nullptr; }

void TBitBtn::SetKind(TBitBtnKind v) {
  if (v == kind_) return;
  kind_ = v;
  if (v == bkCustom) return;
  const KindInfo& k = kKinds[v];
  // While a form is loading, a caption that was already read is kept, and only an empty one takes
  // the kind's text.
  if (!(ComponentState() & csLoading) || Caption().empty()) SetCaption(k.caption);
  SetModalResult(k.result);
  if (v == bkOK || v == bkYes) SetDefault(true);
  if (v == bkCancel || v == bkNo) SetCancel(true);
}

void TBitBtn::SetNumGlyphs(TNumGlyphs v) {
  numGlyphs_ = std::clamp(v, 1, 4);
  UpdateGlyph();
}

void TBitBtn::Click() {
  // A Close button closes its form.
  if (kind_ == bkClose) {
    if (TCustomForm* f = GetParentForm(this)) {
      f->Close();
      // This goes straight to TWinControl, past TButton's own Click. Without a parent form the
      // normal path below is taken.
      TWinControl::Click();
      return;
    }
  }
  TButton::Click();
}

void TBitBtn::CreateWindowHandle() {
  TButton::CreateWindowHandle();
  // UpdateGlyph does nothing before the handle exists, so a picture set earlier reaches the Qt
  // button here.
  UpdateGlyph();
}

void TBitBtn::UpdateCaption() { TButton::UpdateCaption(); }

void TBitBtn::UpdateGlyph() {
  if (!HandleAllocated()) return;
  QPushButton* b = PushButtonOf(this);
  QImage g = GlyphImage(glyph_.get(), numGlyphs_, 0);
  if (g.isNull()) {
    b->setIcon(QIcon());
    return;
  }
  QIcon icon(QPixmap::fromImage(g));
  b->setIcon(icon);
  // Without this Qt would fit the picture to the style's default icon size.
  b->setIconSize(g.size());
}

// ---------------------------------------------------------------- descriptions

namespace {
// Both name lists follow the order of their enums and have to change with them.
const TNames LayoutNames = {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"};
const TNames KindNames = {"bkCustom", "bkOK",    "bkCancel", "bkHelp",   "bkYes", "bkNo",
                          "bkClose",  "bkAbort", "bkRetry",  "bkIgnore", "bkAll"};
}  // namespace

void RegisterButtonsClasses() {
  // A static local is built once, so further calls of this function do not register the class
  // again. The closing numbers repeat the initial values of the members, such as -1 for Margin and
  // 4 for Spacing.
  static const TRegisterClass<TSpeedButton, TGraphicControl> speed("TSpeedButton", {
      Bool("ParentColor", &TControl::ParentColor, &TControl::SetParentColor, true),
      Int("GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex),
      Bool("AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp),
      Bool("Down", &TSpeedButton::Down, &TSpeedButton::SetDown),
      Text("Caption", &TControl::Caption, &TControl::SetCaption),
      Bool("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat),
      Object("Glyph", &TSpeedButton::Glyph),
      Enum("Layout", &TSpeedButton::Layout, &TSpeedButton::SetLayout, LayoutNames),
      Int("Margin", &TSpeedButton::Margin, &TSpeedButton::SetMargin, -1),
      Int("NumGlyphs", &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs, 1),
      Int("Spacing", &TSpeedButton::Spacing, &TSpeedButton::SetSpacing, 4),
  });
  static const TRegisterClass<TBitBtn, TButton> bitBtn("TBitBtn", {
      Enum("Kind", &TBitBtn::Kind, &TBitBtn::SetKind, KindNames),
      Object("Glyph", &TBitBtn::Glyph),
      Enum("Layout", &TBitBtn::Layout, LayoutNames),
      Int("Margin", &TBitBtn::Margin, -1),
      Int("NumGlyphs", &TBitBtn::NumGlyphs, &TBitBtn::SetNumGlyphs, 1),
      Int("Spacing", &TBitBtn::Spacing, 4),
  });
}
