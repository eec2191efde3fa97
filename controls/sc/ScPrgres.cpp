/*
 * Turns a percentage, or a count of finished parts, into a painted bar. Part counts are converted
 * and passed to SetPercent, which reports the change and asks for a repaint. Paint works inwards
 * through the borders and the interior margin, then hands the remaining rectangle to the solid or
 * the LED drawing routine.
 */
#include "controls/sc/ScPrgres.h"

#include <algorithm>
#include <cmath>

TScCustomProgressBar::TScCustomProgressBar(TComponent* AOwner) : TGraphicControl(AOwner) {
  ControlStyle.Include(csOpaque);
  // The font's colour follows barColor_, here and in SetBarColor.
  Font()->SetColor(barColor_);
  SetBounds(Left(), Top(), 200, 24);
}

void TScCustomProgressBar::SetBackColor(TColor v) { Store(backColor_, v); }

void TScCustomProgressBar::SetBarColor(TColor v) {
  if (barColor_ == v) return;
  barColor_ = v;
  Font()->SetColor(v);
  Invalidate();
}

void TScCustomProgressBar::SetBarStyle(TBarStyle v) {
  if (barStyle_ == v) return;
  barStyle_ = v;
  // A new style brings its own percent display and margin, so settings that should differ have to
  // be made after it.
  SetShowPercent(v == bsTraditional);
  SetInteriorOffset(v == bsLED ? 1 : 0);
  Invalidate();
}

void TScCustomProgressBar::SetBevelWidth(int v) { bevelWidth_ = std::max(1, v); }
void TScCustomProgressBar::SetBorderColor(TColor v) { Store(borderColor_, v); }
void TScCustomProgressBar::SetBorderInner(TFrameStyle v) { Store(borderInner_, v); }
void TScCustomProgressBar::SetBorderOuter(TFrameStyle v) { Store(borderOuter_, v); }
void TScCustomProgressBar::SetBorderWidth(int v) { Store(borderWidth_, std::max(0, v)); }
void TScCustomProgressBar::SetInteriorOffset(BYTE v) { Store(interiorOffset_, v); }
void TScCustomProgressBar::SetNumSegments(int v) { Store(numSegments_, std::clamp(v, 1, 100)); }
void TScCustomProgressBar::SetOrientation(TOrientation v) { Store(orientation_, v); }
void TScCustomProgressBar::SetShowPercent(bool v) { Store(showPercent_, v); }

void TScCustomProgressBar::SetPercent(WORD v) {
  if (percent_ == v) return;
  percent_ = v;
  PercentChanged();
  Invalidate();
}

void TScCustomProgressBar::PercentChanged() {
  if (OnChange) OnChange(this, percent_);
}

void TScCustomProgressBar::SetTotalParts(int v) {
  v = std::max(0, v);
  if (totalParts_ == v) return;
  totalParts_ = v;
  // While loading, the stored parts and percentage are kept; otherwise a new total starts the
  // count again from zero.
  if (ComponentState() & csReading) return;
  partsComplete_ = 0;
  SetPercent(0);
}

void TScCustomProgressBar::SetPartsComplete(int v) {
  v = std::clamp(v, 0, totalParts_);
  if (partsComplete_ == v) return;
  partsComplete_ = v;
  if ((ComponentState() & csReading) || totalParts_ == 0) return;
  // Halves go to the even number in the default rounding mode: 1 of 8 is 12.5 and gives 12, 3 of 8
  // is 37.5 and gives 38.
  SetPercent(static_cast<WORD>(std::nearbyint(static_cast<double>(partsComplete_) / totalParts_ * 100)));
}

void TScCustomProgressBar::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TGraphicControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  // Runs on every call, so an orientation set by hand lasts until the next one. A square bar is
  // horizontal.
  SetOrientation(Width() < Height() ? orVertical : orHorizontal);
}

void TScCustomProgressBar::Paint() {
  TCanvas* c = Canvas();
  TRect r = Rect(0, 0, Width(), Height());
  r = DrawBorder(c, r, borderOuter_);
  if (borderWidth_ != 0) r = DrawBevel(c, r, borderColor_, borderColor_, borderWidth_, AllSides);
  r = DrawBorder(c, r, borderInner_);
  if (interiorOffset_ > 0) {
    // psInsideFrame keeps the thick pen within r, so the margin is exactly the strip that
    // InflateRect then removes.
    c->Pen()->SetStyle(psInsideFrame);
    c->Pen()->SetWidth(interiorOffset_);
    c->Pen()->SetColor(backColor_);
    c->Brush()->SetStyle(bsClear);
    c->Rectangle(r);
    InflateRect(r, -interiorOffset_, -interiorOffset_);
    c->Pen()->SetWidth(1);
    c->Pen()->SetStyle(psSolid);
  }
  c->SetFont(*Font());
  if (barStyle_ == bsTraditional)
    DrawPercentBar(c, r, orientation_, barColor_, backColor_, percent_, showPercent_);
  else
    DrawLEDBar(c, r, orientation_, barColor_, backColor_, numSegments_, percent_);
}

void TScCustomProgressBar::Dispatch(TMessage& M) {
  if (M.Msg == CM_HITTEST && Parent()) {
    TGraphicControl::Dispatch(M);
    const int x = GET_X_LPARAM(M.LParam), y = GET_Y_LPARAM(M.LParam);
    // Over the rightmost strip the parent answers, so a sizing grip under
    // the bar stays usable.
    if (x >= Width() - 12) {
      // WM_NCHITTEST expects screen coordinates, while the hit test arrives in the bar's own.
      TPoint s = ClientToScreen(Point(x, y));
      M.Result = Parent()->Perform(WM_NCHITTEST, 0, MakeLParam(s.X, s.Y));
    }
    return;
  }
  TGraphicControl::Dispatch(M);
}
