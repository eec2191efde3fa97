/*
 * Gives a button a picture beside its caption and ready-made kinds such as OK or Cancel. SetKind
 * copies a row of the Kinds table into the button's properties and takes its picture from
 * StockGlyph, which draws the stock images in code and loads them by resource name. Any change of
 * the glyph reaches GlyphChanged, which works out how many images the strip holds. When painting,
 * GetCaptionRect and GetGlyphRect divide the face using the same margin, spacing and layout, so a
 * change to one usually needs its match in the other.
 */
#include "controls/sc/ScBitBtn.h"

#include "controls/sc/Scgrafx.h"

#include <array>
#include <mutex>

namespace {

struct KindRow {
  const char* Caption;
  const char* Resource;
  TModalResult Result;
  bool Default;
  bool Cancel;
};

// Row indexes this table by the enum's value, so the rows must keep the order of TBitBtnKind. A
// value past the end makes at() throw.
const std::array<KindRow, 11> Kinds = {{
    {"", "", mrNone, false, false},
    {"OK", "SCBTNBMP_OK", mrOk, true, false},
    {"Cancel", "SCBTNBMP_CANCEL", mrCancel, false, true},
    {"&Help", "SCBTNBMP_HELP", mrNone, false, false},
    {"&Yes", "SCBTNBMP_YES", mrYes, true, false},
    {"&No", "SCBTNBMP_NO", mrNo, false, true},
    {"&Close", "SCBTNBMP_CLOSE", mrNone, false, false},
    {"Abort", "SCBTNBMP_ABORT", mrAbort, false, false},
    {"&Retry", "SCBTNBMP_RETRY", mrRetry, false, false},
    {"&Ignore", "SCBTNBMP_IGNORE", mrIgnore, false, false},
    {"&All", "SCBTNBMP_ALL", mrAll, false, false},
}};

const KindRow& Row(TBitBtnKind k) { return Kinds.at(static_cast<size_t>(k)); }

// The pictures' background: the bottom-left pixel, drawn transparent.
constexpr TColor StockBackground = clOlive;

void Stroke(TCanvas* c, std::initializer_list<TPoint> pts, int ox) {
  bool first = true;
  for (TPoint p : pts) {
    if (first) c->MoveTo(ox + p.X, p.Y);
    else c->LineTo(ox + p.X, p.Y);
    first = false;
  }
}

// One 16 x 16 image of a kind at x = ox; the disabled one is all in gray.
void DrawKind(TCanvas* c, TBitBtnKind k, int ox, bool enabled) {
  auto ink = [enabled](TColor colour) { return enabled ? colour : clGray; };
  c->Pen()->SetWidth(2);
  // A clear brush lets the background show through outlined shapes; bkIgnore switches to a solid
  // one for its filled disc.
  c->Brush()->SetStyle(bsClear);
  switch (k) {
    case bkOK:
    case bkYes:
      c->Pen()->SetColor(ink(clGreen));
      Stroke(c, {Point(3, 8), Point(6, 11), Point(12, 4)}, ox);
      break;
    case bkAll:
      c->Pen()->SetColor(ink(clGreen));
      Stroke(c, {Point(1, 8), Point(4, 11), Point(9, 4)}, ox);
      Stroke(c, {Point(6, 8), Point(9, 11), Point(14, 4)}, ox);
      break;
    case bkCancel:
    case bkAbort:
      c->Pen()->SetColor(ink(clRed));
      Stroke(c, {Point(4, 4), Point(12, 12)}, ox);
      Stroke(c, {Point(12, 4), Point(4, 12)}, ox);
      break;
    case bkHelp:
      c->Pen()->SetColor(ink(clNavy));
      Stroke(c, {Point(5, 5), Point(6, 3), Point(10, 3), Point(11, 5), Point(8, 8), Point(8, 10)}, ox);
      Stroke(c, {Point(8, 12), Point(8, 14)}, ox);
      break;
    case bkNo:
      c->Pen()->SetColor(ink(clRed));
      c->Ellipse(ox + 2, 2, ox + 14, 14);
      Stroke(c, {Point(4, 4), Point(12, 12)}, ox);
      break;
    case bkClose:
      c->Pen()->SetColor(ink(clMaroon));
      c->Rectangle(ox + 4, 2, ox + 12, 15);
      c->Pen()->SetWidth(1);
      Stroke(c, {Point(9, 8), Point(10, 8)}, ox);
      break;
    case bkRetry:
      c->Pen()->SetColor(ink(clGreen));
      // The two arcs have their end points swapped, so each draws one half of the circle; the
      // strokes after them add the arrow heads.
      c->Arc(ox + 2, 2, ox + 14, 14, ox + 14, 8, ox + 2, 8);
      c->Arc(ox + 2, 2, ox + 14, 14, ox + 2, 8, ox + 14, 8);
      Stroke(c, {Point(11, 2), Point(13, 5), Point(10, 6)}, ox);
      Stroke(c, {Point(5, 14), Point(3, 11), Point(6, 10)}, ox);
      break;
    case bkIgnore:
      c->Pen()->SetColor(ink(clRed));
      c->Brush()->SetStyle(bsSolid);
      c->Brush()->SetColor(ink(clRed));
      c->Ellipse(ox + 2, 2, ox + 14, 14);
      c->Pen()->SetColor(clWhite);
      Stroke(c, {Point(5, 8), Point(11, 8)}, ox);
      break;
    case bkCustom:
      break;
  }
  // Pen width and brush style are put back, so the next drawing on this canvas does not inherit
  // them.
  c->Pen()->SetWidth(1);
  c->Brush()->SetStyle(bsSolid);
}

void RegisterStockPictures() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int k = bkOK; k <= bkAll; ++k) {
      const auto kind = static_cast<TBitBtnKind>(k);
      // The kind is captured by value, so the painter does not depend on the loop. It makes a 32 x
      // 16 strip, enabled image left and disabled image right, the order DrawButtonFace expects.
      RegisterResource(Row(kind).Resource, rtBitmap, [kind](TBitmap& b) {
        b.SetSize(32, 16);
        TCanvas* c = b.Canvas();
        c->Brush()->SetColor(StockBackground);
        c->FillRect(Rect(0, 0, 32, 16));
        DrawKind(c, kind, 0, true);
        DrawKind(c, kind, 16, false);
      });
    }
  });
}

// Shared by every bit button; made on first use.
const TBitmap& StockGlyph(TBitBtnKind k) {
  static std::array<std::unique_ptr<TBitmap>, 11> glyphs;
  auto& g = glyphs.at(static_cast<size_t>(k));
  if (!g) {
    // The pictures must be registered before the load below can find them by name.
    RegisterStockPictures();
    g = std::make_unique<TBitmap>();
    g->LoadFromResourceName(HInstance, Row(k).Resource);
  }
  return *g;
}

}  // namespace

TScBitBtn::TScBitBtn(TComponent* AOwner) : TScButton(AOwner), glyph_(std::make_unique<TBitmap>()) {
  // Edits made directly to the bitmap also arrive here, not just those made through SetGlyph.
  glyph_->OnChange = [this](TObject* s) { GlyphChanged(s); };
}

// The bitmap outlives this body, so the hook is cut to keep it from calling into a button being
// destroyed.
TScBitBtn::~TScBitBtn() { glyph_->OnChange = nullptr; }

String TScBitBtn::KindCaption(TBitBtnKind Kind) { return Row(Kind).Caption; }

void TScBitBtn::SetGlyph(const TBitmap& v) { glyph_->Assign(v); }

void TScBitBtn::ActionChange(TObject* Sender, bool CheckDefaults) {
  TScButton::ActionChange(Sender, CheckDefaults);
  Scgrafx::GlyphFromActionImage(Sender, glyph_.get());
}

// A strip of square images counts its images, up to four.
void TScBitBtn::GlyphChanged(TObject*) {
  const int w = glyph_->Width(), h = glyph_->Height();
  // 32 x 16 counts as 2 images, while 80 x 16 would be 5 and is taken as a single one. A width
  // that is no multiple of the height leaves the count alone. As this runs on each glyph change, a
  // count of one's own has to be set after the glyph.
  if (h != 0 && w % h == 0) {
    const int n = w / h;
    numGlyphs_ = n < 5 ? n : 1;
  }
  Invalidate();
}

void TScBitBtn::SetNumGlyphs(TNumGlyphs v) { Store(numGlyphs_, v); }
void TScBitBtn::SetLayout(TButtonLayout v) { Store(layout_, v); }
void TScBitBtn::SetSpacing(int v) { Store(spacing_, v); }

// -1 asks for automatic placement; anything lower is ignored.
void TScBitBtn::SetMargin(int v) {
  if (v < -1) return;
  Store(margin_, v);
}

// The kind is checked when read: once Default, Cancel or ModalResult differs from the table row,
// it drops to bkCustom and stays there. A changed caption does not matter.
TBitBtnKind TScBitBtn::GetKind() const {
  if (kind_ != bkCustom) {
    const KindRow& r = Row(kind_);
    if (Default() != r.Default || Cancel() != r.Cancel || ModalResult() != r.Result) kind_ = bkCustom;
  }
  return kind_;
}

void TScBitBtn::SetKind(TBitBtnKind v) {
  if (v == kind_) return;
  if (v != bkCustom) {
    const KindRow& r = Row(v);
    SetDefault(r.Default);
    SetCancel(r.Cancel);
    // While loading, a caption that is already set wins over the stock one.
    const bool keepCaption = (ComponentState() & csLoading) && !Caption().empty();
    if (!keepCaption) SetCaption(r.Caption);
    SetModalResult(r.Result);
    SetGlyph(StockGlyph(v));
    numGlyphs_ = 2;
  }
  // Stored after the setters, so a GetKind called during them, which could drop the old kind to
  // bkCustom, can't spoil the result.
  kind_ = v;
  Invalidate();
}

// For bkCustom the table caption is empty, so any non-empty caption counts as stored.
bool TScBitBtn::IsCaptionStored() const { return Caption() != Row(GetKind()).Caption; }

TPoint TScBitBtn::GetGlyphSize() {
  // GlyphChanged can set the count to 0 for a bitmap of zero width, hence the guard against
  // dividing by it.
  const int n = numGlyphs_ > 0 ? numGlyphs_ : 1;
  return Point(glyph_->Width() / n, glyph_->Height());
}

int TScBitBtn::CaptionHeight(const TRect& R) {
  TCanvas* c = Canvas();
  // The canvas measures with its current font, so the button's font must be set first. DT_CALCRECT
  // then only fits the rectangle to the wrapped text and draws nothing.
  c->SetFont(*Font());
  TRect m = R;
  c->DrawText(Caption(), m, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_VCENTER | DT_CENTER);
  return m.Bottom - m.Top;
}

TRect TScBitBtn::GetCaptionRect() {
  TRect r = TScButton::GetCaptionRect();
  if (glyph_->Empty()) return r;
  const TPoint g = GetGlyphSize();
  // With a fixed margin the caption loses a strip on the glyph's side: margin 4, a 16 pixel glyph
  // and spacing 4 take 24 pixels.
  if (margin_ >= 0) {
    switch (layout_) {
      case blGlyphLeft: r.Left += margin_ + g.X + spacing_; break;
      case blGlyphRight: r.Right -= margin_ + g.X + spacing_; break;
      case blGlyphTop: r.Top += margin_ + g.Y + spacing_; break;
      case blGlyphBottom: r.Bottom -= margin_ + g.Y + spacing_; break;
    }
    return r;
  }
  const int h = CaptionHeight(r);
  // Half the height left over by glyph, caption and spacing: (60 - 16 - 13 - 4) / 2 = 13 for a
  // button 60 high.
  const int k = (Height() - g.Y - h - spacing_) / 2;
  switch (layout_) {
    case blGlyphLeft: r.Left += -1 + g.X + spacing_; break;
    case blGlyphRight: r.Right -= -1 + g.X + spacing_; break;
    case blGlyphTop:
      r.Top += k + g.Y;
      r.Bottom = r.Top + h;
      break;
    case blGlyphBottom:
      r.Top += k;
      r.Bottom = r.Top + h;
      break;
  }
  return r;
}

TRect TScBitBtn::GetGlyphRect() {
  TRect r = TScButton::GetCaptionRect();
  const bool shifted = FaceShifted();
  // The shift of the face is taken out before measuring and put back at the end. The blGlyphTop
  // case below sets an absolute top, which would otherwise miss the shift.
  if (shifted) OffsetRect(r, -1, -1);
  const TPoint g = GetGlyphSize();
  if (margin_ >= 0) {
    switch (layout_) {
      case blGlyphLeft: r.Left += margin_; break;
      case blGlyphRight: r.Left = r.Right - margin_ - g.X; break;
      case blGlyphTop: r.Top += margin_; break;
      case blGlyphBottom: r.Top = r.Bottom - margin_ - g.Y; break;
    }
  } else {
    const int h = CaptionHeight(r);
    const int k = (Height() - g.Y - h - spacing_) / 2;
    switch (layout_) {
      case blGlyphLeft: break;
      case blGlyphRight: r.Left = r.Right - g.X; break;
      case blGlyphTop: r.Top = k; break;
      case blGlyphBottom: r.Top += h + k; break;
    }
  }
  // Centres the glyph across the other direction, rounding up: 25 pixels of height and a glyph of
  // 16 give an offset of 5. Right and bottom are then cut to the size of one image.
  if (layout_ == blGlyphLeft || layout_ == blGlyphRight) r.Top += (r.Bottom - r.Top - g.Y + 1) / 2;
  else r.Left += (r.Right - r.Left - g.X + 1) / 2;
  r.Right = r.Left + g.X;
  r.Bottom = r.Top + g.Y;
  if (shifted) OffsetRect(r, 1, 1);
  return r;
}

void TScBitBtn::DrawButtonFace() {
  TScButton::DrawButtonFace();
  if (glyph_->Empty()) return;
  const TPoint g = GetGlyphSize();
  // The second image is for the disabled state; with a single image a disabled button shows the
  // first.
  const int index = !Enabled() && numGlyphs_ >= 2 ? 1 : 0;
  TBitmap image(g.X, g.Y);
  TCanvas* ic = image.Canvas();
  ic->Brush()->SetStyle(bsSolid);
  ic->Brush()->SetColor(Color());
  // The strip's bottom-left pixel names the transparent colour, and BrushCopy puts the brush's
  // colour in its place. This is done on a bitmap of its own, which is then drawn onto the button.
  ic->BrushCopy(Rect(0, 0, g.X, g.Y), glyph_.get(), Rect(index * g.X, 0, (index + 1) * g.X, g.Y),
                glyph_->Canvas()->Pixels(0, glyph_->Height() - 1));
  const TRect r = GetGlyphRect();
  Canvas()->Draw(r.Left, r.Top, &image);
}

void TScBitBtn::ChangeScale(int M, int D) {
  TScButton::ChangeScale(M, D);
  if (M == D || D == 0) return;
  // Only positive values are scaled, so a margin of -1 keeps its special meaning. At 144 / 96 a
  // margin of 4 becomes 6.
  if (margin_ > 0) margin_ = MulDiv(margin_, M, D);
  if (spacing_ > 0) spacing_ = MulDiv(spacing_, M, D);
  Invalidate();
}
