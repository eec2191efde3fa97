/*
 * Draws a percentage bar into an off-screen bitmap and copies the finished picture to the control
 * in one step. The setters ignore an unchanged value, store a new one and ask for a redraw; Paint
 * works out the used and unused lengths from the current state each time. Each part is drawn from
 * its image if it has one, otherwise in its colour. The percentage text or the owner's drawing
 * goes on top, before the copy to the screen.
 */
#include "controls/ec/ecmeter.h"

#include <algorithm>
#include <cmath>

#include "platform/visual/frame3d.h"
#include "platform/runtime/typinfo.h"
#include "platform/visual/typinfo_graphics.h"

namespace {
// Both a missing bitmap and one without area count as empty, which makes Paint fall back to the
// plain colour.
bool MeterEmpty(const std::unique_ptr<TBitmap>& b) { return !b || b->Width() == 0 || b->Height() == 0; }
}  // namespace

TEcCustomMeter::TEcCustomMeter(TComponent* AOwner)
    : TEcGraphicControl(AOwner), unusedImage_(std::make_unique<TBitmap>()), usedImage_(std::make_unique<TBitmap>()) {
  // Paint covers the whole control, so the background behind it need not be drawn.
  ControlStyle.Include(csOpaque);
  SetBounds(Left(), Top(), 200, 24);
}

TEcCustomMeter::~TEcCustomMeter() = default;

int TEcCustomMeter::PercentValue() const { return std::clamp(percent_, 0, 100); }

void TEcCustomMeter::SetPercent(int Value) {
  if (percent_ == Value) return;
  // The value is kept as given, and only its use is limited: 150 is still returned by Percent(),
  // while the text reads 100%.
  percent_ = Value;
  percentText_ = Format("%d%%", PercentValue());
  Repaint();
}

void TEcCustomMeter::SetOrientation(TMeterOrientation Value) {
  if (orientation_ == Value) return;
  orientation_ = Value;
  // Turning the bar swaps width and height, so 200 by 24 becomes 24 by 200. While loading, the
  // sizes come from the stored description and must not be swapped; with a used image the size is
  // left alone too.
  if (!(ComponentState() & csLoading) && MeterEmpty(usedImage_)) SetBounds(Left(), Top(), Height(), Width());
  Invalidate();
}

void TEcCustomMeter::SetImage(std::unique_ptr<TBitmap>& image, TBitmap* Value) {
  // The control keeps its own bitmap and never stores the caller's pointer. Null gives a fresh
  // empty bitmap, so the member stays non-null.
  if (Value)
    image->Assign(*Value);
  else
    image = std::make_unique<TBitmap>();
  if ((ComponentState() & csDesigning) && Value && !MeterEmpty(image)) {
    // At design time the control fits the image plus its frame, two pixels a side in 3D and one
    // when flat: 100 by 20 becomes 104 by 24 in 3D. The orientation is set directly, because
    // SetOrientation could swap the new bounds.
    int extra = borderStyle_ == bsSingle ? (ctl3D_ ? 2 : 1) : 0;
    SetBounds(Left(), Top(), image->Width() + 2 * extra, image->Height() + 2 * extra);
    orientation_ = image->Width() < image->Height() ? moVertical : moHorizontal;
  }
  Invalidate();
}
void TEcCustomMeter::SetUsedImage(TBitmap* Value) { SetImage(usedImage_, Value); }
void TEcCustomMeter::SetUnusedImage(TBitmap* Value) { SetImage(unusedImage_, Value); }

void TEcCustomMeter::SetBorderStyle(TBorderStyle Value) {
  if (borderStyle_ == Value) return;
  borderStyle_ = Value;
  Invalidate();
}
void TEcCustomMeter::SetCtl3D(bool Value) {
  if (ctl3D_ == Value) return;
  ctl3D_ = Value;
  Invalidate();
}
void TEcCustomMeter::SetShowPercent(bool Value) {
  if (showPercent_ == Value) return;
  showPercent_ = Value;
  Invalidate();
}
void TEcCustomMeter::SetInvertPercent(bool Value) {
  if (invertPercent_ == Value) return;
  invertPercent_ = Value;
  if (showPercent_) Invalidate();
}
void TEcCustomMeter::SetUsedColor(TColor Value) {
  if (usedColor_ == Value) return;
  usedColor_ = Value;
  Invalidate();
}
void TEcCustomMeter::SetUnusedColor(TColor Value) {
  if (unusedColor_ == Value) return;
  unusedColor_ = Value;
  Invalidate();
}

void TEcCustomMeter::Paint() {
  const int cw = Width(), ch = Height();
  if (cw <= 0 || ch <= 0) return;
  // The bitmap is kept between paints and remade only when the size changes, so canvas settings
  // carry over to the next call.
  if (!bar_ || bar_->Width() != cw || bar_->Height() != ch) bar_ = std::make_unique<TBitmap>(cw, ch);
  TCanvas* c = bar_->Canvas();
  TRect r = Rect(0, 0, cw, ch);
  if (borderStyle_ == bsSingle) {
    if (ctl3D_) {
      Frame3D(c, r, clBtnShadow, clBtnHighlight, 1);
      Frame3D(c, r, clBlack, clBtnHighlight, 1);
    } else {
      Frame3D(c, r, clBlack, clBlack, 1);
    }
  }
  const int w = r.Right - r.Left + 1, h = r.Bottom - r.Top + 1;
  const int a = orientation_ == moVertical ? h : w;
  int u = a * PercentValue() / 100, l;
  // Tiny parts are avoided: up to 2 pixels show as nothing, and a bar that is not full leaves at
  // least 3 for the rest. With a = 197, 1% gives 1 and so 0, while 99% gives 195, cut to 194, with
  // l = 2.
  if (u <= 2) {
    u = 0;
    l = a;
  } else if (u == a) {
    l = 0;
  } else {
    u = std::min(u, a - 3);
    l = a - u - 1;
  }
  if (orientation_ == moVertical) {
    if (u > 0) {
      // A full bar stops at the frame.
      TRect used = Rect(r.Left, std::max(r.Top, r.Top + l - 1), r.Right, r.Top + h - 1);
      if (!MeterEmpty(usedImage_)) {
        // Stretched over the whole inside; the unused part drawn next covers its top. The order of
        // the two parts therefore matters, and the horizontal branch reverses it.
        c->StretchDraw(r, usedImage_.get());
      } else {
        c->Brush()->SetColor(usedColor_);
        c->FillRect(used);
      }
    }
    if (l > 0) {
      TRect unused = Rect(r.Left, r.Top, r.Right, r.Top + l - 1);
      if (!MeterEmpty(unusedImage_)) {
        int sh = static_cast<int>(std::lround(unusedImage_->Height() * static_cast<double>(l) / a - 1));
        c->CopyRect(unused, unusedImage_->Canvas(), Rect(0, 0, unusedImage_->Width(), sh));
      } else {
        c->Brush()->SetColor(unusedColor_);
        c->FillRect(unused);
      }
    }
  } else {
    if (l > 0) {
      if (!MeterEmpty(unusedImage_)) {
        c->StretchDraw(r, unusedImage_.get());
      } else {
        c->Brush()->SetColor(unusedColor_);
        c->FillRect(Rect(r.Left + u, r.Top, r.Left + w - 1, r.Bottom));
      }
    }
    if (u > 0) {
      // The used colour reaches the unused part (no stale column between).
      TRect used = Rect(r.Left, r.Top, std::min(r.Left + u, r.Right), r.Bottom);
      if (!MeterEmpty(usedImage_)) {
        // Copies the same share of the image as the bar has of its length, so the image is
        // uncovered as the value grows rather than squeezed.
        int sw = static_cast<int>(std::lround(u * static_cast<double>(usedImage_->Width()) / a)) - 1;
        c->CopyRect(used, usedImage_->Canvas(), Rect(0, 0, sw, usedImage_->Height()));
      } else {
        c->Brush()->SetColor(usedColor_);
        c->FillRect(used);
      }
    }
  }
  if (showPercent_) {
    TFont* font = Font();
    if (invertPercent_) {
      if (!text_ || text_->Width() != cw || text_->Height() != ch) text_ = std::make_unique<TBitmap>(cw, ch);
      TCanvas* t = text_->Canvas();
      t->Brush()->SetColor(clBlack);
      t->FillRect(Rect(0, 0, cw, ch));
      t->SetFont(*font);
      t->Font()->SetColor(clWhite);
      t->Brush()->SetStyle(bsClear);
      t->TextOut(r.Left + (w - t->TextWidth(percentText_)) / 2, r.Top + (h - t->TextHeight(percentText_)) / 2,
                 percentText_);
      // Inverting with white text on black flips the pixels under the letters and leaves the
      // others, so the text shows over both colours. Lime turns to magenta. The normal copy mode
      // must return before the bitmap is used again.
      c->SetCopyMode(SRCINVERT);
      c->CopyRect(Rect(0, 0, cw, ch), t, Rect(0, 0, cw, ch));
      c->SetCopyMode(SRCCOPY);
    } else {
      c->SetFont(*font);
      c->Brush()->SetStyle(bsClear);
      c->TextOut(r.Left + (w - c->TextWidth(percentText_)) / 2, r.Top + (h - c->TextHeight(percentText_)) / 2,
                 percentText_);
    }
    c->Brush()->SetStyle(bsSolid);
  } else if (OnOwnerDraw) {
    // Runs only when the percentage is hidden. The handler draws on the off-screen canvas over the
    // finished bar, and its rectangle includes the frame.
    OnOwnerDraw(c, Rect(0, 0, cw, ch));
  }
  Canvas()->CopyRect(Rect(0, 0, cw, ch), c, Rect(0, 0, cw, ch));
}

// The unit's classes, for window descriptions; run once through RegisterEcLibrary.
void RegisterEcMeter() {
  // The last argument of each property repeats the field's initialiser in TEcCustomMeter, such as
  // 33 for Percent; change the two together.
  const TRegisterClass<TEcMeter, TGraphicControl> regMeter("TEcMeter", {
      Text("About", &TEcMeter::About, &TEcMeter::SetAbout, EcVersionStr),
      Enum("BorderStyle", &TEcMeter::BorderStyle, &TEcMeter::SetBorderStyle, TNames{"bsNone", "bsSingle"}, bsSingle),
      Bool("Ctl3D", &TEcMeter::Ctl3D, &TEcMeter::SetCtl3D, true),
      Bool("InvertPercent", &TEcMeter::InvertPercent, &TEcMeter::SetInvertPercent, true),
      Enum("Orientation", &TEcMeter::Orientation, &TEcMeter::SetOrientation, TNames{"moHorizontal", "moVertical"},
           moHorizontal),
      Int("Percent", &TEcMeter::Percent, &TEcMeter::SetPercent, 33),
      Bool("ShowPercent", &TEcMeter::ShowPercent, &TEcMeter::SetShowPercent, false),
      Colour("UsedColor", &TEcMeter::UsedColor, &TEcMeter::SetUsedColor, clLime),
      Colour("UnusedColor", &TEcMeter::UnusedColor, &TEcMeter::SetUnusedColor, clWindow),
      Event("OnOwnerDraw", &TEcMeter::OnOwnerDraw),
  });
}
