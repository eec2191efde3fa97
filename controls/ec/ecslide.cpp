/*
 * Turns keys, wheel turns and mouse input into a floating-point position held on steps, and paints
 * it as a thumb on a track. The input handlers all end in SetPosition, which snaps, clamps, asks
 * for a repaint and then fires OnChange. Thumb size, travel and mark places are worked out afresh
 * from the client size whenever they are needed. Paint stores the thumb rectangle it drew, and
 * MouseDown tests against that stored copy, so hit testing follows the last painting and not the
 * newest position.
 */
#include "controls/ec/ecslide.h"

#include <algorithm>
#include <cmath>

#include "controls/ec/ecdata.h"
#include "controls/ec/ecexcpt.h"
#include "controls/ec/ecmisc.h"
#include "platform/runtime/typinfo.h"
#include "platform/visual/typinfo_graphics.h"

namespace {
int SlideRound(double V) { return static_cast<int>(std::nearbyint(V)); }
}  // namespace

TEcCustomSlider::TEcCustomSlider(TComponent* AOwner, bool AsPopup)
    : TEcCustomControl(AOwner), picture_(std::make_unique<TBitmap>()), asPopup_(AsPopup) {
  SetColor(clWindow);
  ControlStyle.Include(csOpaque);
  if (asPopup_) ControlStyle.Exclude(csCaptureMouse).Exclude(csDoubleClicks);
  SetBounds(Left(), Top(), 150, 20);
}

TEcCustomSlider::~TEcCustomSlider() = default;

bool TEcCustomSlider::Loading() const { return ComponentState() & csLoading; }

int TEcCustomSlider::Extent() const {
  const TRect c = ClientRect();
  return orientation_ == soHorizontal ? c.Right - c.Left : c.Bottom - c.Top;
}

// Eight percent of the track, cut to a whole number, made odd so that the thumb has a middle
// pixel, and at least 7. An extent of 150 gives 12, then 13.
int TEcCustomSlider::ThumbSize() const {
  int t = static_cast<int>(Extent() * 0.08);
  if (t % 2 == 0) ++t;
  return std::max(t, 7);
}

// Maps the position linearly onto the travel. With an extent of 150 the travel is 150 - 13 - 1 =
// 136, so position 5 in 0..10 gives offset 68. An empty range returns 0 before it could divide by
// zero.
int TEcCustomSlider::ThumbOffset() const {
  if (max_ <= min_) return 0;
  return SlideRound((position_ - min_) / (max_ - min_) * Travel());
}

// Compares the marks that fit at the minimum spacing (N) with the whole steps in the range (K).
// With extent 150, spacing 5 and range 0..10, N is 28. Step 1 gives K = 10, so each step gets a
// mark, 11 in all, from 6 to 142. Step 0.25 gives K = 40, so 28 marks are set 5 pixels apart and
// no longer stand for single steps. T / 2 lines a mark up with the middle of the thumb.
std::vector<int> TEcCustomSlider::MarkPlaces() const {
  std::vector<int> places;
  const int T = ThumbSize(), S = Travel();
  const int N = (Extent() - T / 2) / minMarkSpacing_;
  const double K = std::trunc((max_ - min_) / step_);
  if (N < K) {
    for (int i = 0; i < N; ++i) places.push_back(T / 2 + i * minMarkSpacing_);
  } else if (max_ > min_) {
    for (int i = 0; i <= static_cast<int>(K); ++i) {
      const double v = min_ + i * step_;
      places.push_back(SlideRound((v - min_) / (max_ - min_) * S) + T / 2);
    }
  }
  return places;
}

void TEcCustomSlider::SetBorderStyle(TBorderStyle Value) {
  if (Value == borderStyle_) return;
  borderStyle_ = Value;
  // The border is a window style chosen in CreateParams, so a window that already exists has to be
  // made again.
  if (HandleAllocated()) RecreateWnd();
}

void TEcCustomSlider::SetCtl3D(bool Value) {
  if (Value == ctl3D_) return;
  ctl3D_ = Value;
  if (Loading() || !HandleAllocated()) return;
  if (borderStyle_ == bsSingle) RecreateWnd();
  Invalidate();
}

void TEcCustomSlider::SetDrawMarks(bool Value) {
  if (Value == drawMarks_) return;
  drawMarks_ = Value;
  Invalidate();
}

void TEcCustomSlider::SetMarkColor(TColor Value) {
  if (Value == markColor_) return;
  markColor_ = Value;
  Invalidate();
}

void TEcCustomSlider::SetRangeHi(double Value) {
  if (Value == max_) return;
  // The check is off while loading because Min and Max arrive one after the other: a stored Max of
  // -5 would otherwise fail against the initial Min of 0.
  if (!Loading() && !(Value > min_)) throw EEcException(GetEcMessage(30336));
  max_ = Value;
  Invalidate();
}

void TEcCustomSlider::SetRangeLo(double Value) {
  if (Value == min_) return;
  if (!Loading() && !(Value < max_)) throw EEcException(GetEcMessage(30336));
  min_ = Value;
  Invalidate();
}

void TEcCustomSlider::SetMinMarkSpacing(int Value) {
  if (Value < 1 || Value == minMarkSpacing_) return;
  minMarkSpacing_ = Value;
  Invalidate();
}

void TEcCustomSlider::SetOrientation(TEcSliderOrientation Value) {
  if (Value == orientation_) return;
  orientation_ = Value;
  // Swaps width and height, so 150 by 20 becomes 20 by 150. While loading the bounds are left as
  // they are.
  if (!Loading()) SetBounds(Left(), Top(), Height(), Width());
  Invalidate();
}

void TEcCustomSlider::SetPosition(double Value) {
  if (Value == position_) return;
  // Steps are counted from zero, not from Min. Clamping comes after snapping, so a bound that is
  // no multiple of the step can still be reached: with step 3 and Max 10, the value 11 snaps to 12
  // and is then cut to 10.
  position_ = step_ * std::nearbyint(Value / step_);
  if (position_ > max_) position_ = max_;
  if (position_ < min_) position_ = min_;
  Invalidate();
  DoOnChange();
}

void TEcCustomSlider::SetStep(double Value) {
  // The step is a divisor in SetPosition, MarkPlaces and MouseMove, so zero must not get into
  // step_.
  if (Value == 0) Value = 1.0;
  if (Value == step_) return;
  step_ = Value;
  Invalidate();
}

void TEcCustomSlider::DoOnChange() {
  if (OnChange) OnChange(this);
}

void TEcCustomSlider::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TEcCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (HandleAllocated()) Invalidate();
}

void TEcCustomSlider::CreateParams(TCreateParams& Params) {
  TEcCustomControl::CreateParams(Params);
  if (borderStyle_ == bsSingle) Params.Style |= WS_BORDER;
  // Assigns the whole style instead of adding to it, which drops the inherited child-window bits
  // for the drop-down form.
  if (asPopup_) Params.Style = WS_POPUP | WS_BORDER;
  if (ctl3D_ && borderStyle_ == bsSingle) {
    // The sunken client edge takes the place of the thin border in a child window; a popup keeps
    // both.
    if (!asPopup_) Params.Style &= ~WS_BORDER;
    Params.ExStyle |= WS_EX_CLIENTEDGE;
  }
  if (!(ComponentState() & csDesigning)) ControlStyle.Exclude(csDoubleClicks);
}

// Draws everything into a bitmap of the client's size and copies it over in one go, so no
// half-drawn state is seen. The bitmap is made anew only when the size has changed.
void TEcCustomSlider::Paint() {
  const TRect client = ClientRect();
  const int cw = client.Right, ch = client.Bottom;
  if (picture_->Width() != cw || picture_->Height() != ch) {
    picture_ = std::make_unique<TBitmap>();
    picture_->SetSize(cw, ch);
  }
  TCanvas* c = picture_->Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(client);
  const int T = ThumbSize(), d = ThumbOffset();
  const bool horizontal = orientation_ == soHorizontal;
  // The thumb takes the lower or right half, and the marks the first quarter of the other half's
  // side. A vertical track is measured from the bottom, so larger values stand higher.
  const TRect thumb = horizontal ? Rect(d, ch / 2, d + T, ch) : Rect(cw / 2, ch - d - T, cw, ch - d);
  thumbRect_ = EcDrawButtonFace(c, thumb, true, dragging_, bsNew);
  c->Pen()->SetColor(markColor_);
  if (horizontal) {
    const int x = (thumbRect_.Left + thumbRect_.Right) / 2;
    c->MoveTo(x, thumbRect_.Top);
    c->LineTo(x, (thumbRect_.Top + thumbRect_.Bottom) / 2);
  } else {
    const int y = (thumbRect_.Top + thumbRect_.Bottom) / 2;
    c->MoveTo(thumbRect_.Left, y);
    c->LineTo((thumbRect_.Left + thumbRect_.Right) / 2, y);
  }
  if (drawMarks_) {
    for (int p : MarkPlaces()) {
      if (horizontal) {
        c->MoveTo(p, 0);
        c->LineTo(p, ch / 4);
      } else {
        // Mirrored like the thumb, so that marks and thumb both count from the bottom edge.
        c->MoveTo(0, ch - 1 - p);
        c->LineTo(cw / 4, ch - 1 - p);
      }
    }
  }
  if (Focused()) {
    TRect f = thumbRect_;
    InflateRect(f, 3, 3);
    c->DrawFocusRect(f);
  }
  Canvas()->CopyRect(client, c, client);
}

void TEcCustomSlider::KeyDown(WORD& Key, TShiftState Shift) {
  TEcCustomControl::KeyDown(Key, Shift);
  // Keys held with Shift, Ctrl or Alt do not move the thumb.
  if (Shift.Contains(ssShift) || Shift.Contains(ssCtrl) || Shift.Contains(ssAlt)) return;
  const bool horizontal = orientation_ == soHorizontal;
  switch (Key) {
    case VK_END: SetPosition(max_); break;
    case VK_HOME: SetPosition(min_); break;
    case VK_RIGHT:
      if (horizontal) SetPosition(position_ + step_);
      break;
    case VK_LEFT:
      if (horizontal) SetPosition(position_ - step_);
      break;
    case VK_UP:
      if (!horizontal) SetPosition(position_ + step_);
      break;
    case VK_DOWN:
      if (!horizontal) SetPosition(position_ - step_);
      break;
    default: break;
  }
}

void TEcCustomSlider::KeyPress(char32_t& Key) {
  TEcCustomControl::KeyPress(Key);
  if (Key == U'+') SetPosition(position_ + step_);
  if (Key == U'-') SetPosition(position_ - step_);
}

void TEcCustomSlider::DoOnMouseWheel(TShiftState Shift, WORD Delta, WORD XPos, WORD YPos) {
  TEcCustomControl::DoOnMouseWheel(Shift, Delta, XPos, YPos);
  // The delta comes in an unsigned word, and the cast brings the sign back: 65416 becomes -120.
  // Only the sign counts, so each message moves one step whatever its size.
  const int d = static_cast<short>(Delta);
  if (d == 0) return;
  const bool horizontal = orientation_ == soHorizontal;
  WORD key = d < 0 ? (horizontal ? VK_LEFT : VK_DOWN) : (horizontal ? VK_RIGHT : VK_UP);
  // Passes an empty shift state, so a modifier held during the wheel turn does not make KeyDown
  // return early. The key was picked to suit the orientation, since KeyDown ignores arrows across
  // the track.
  KeyDown(key, {});
}

void TEcCustomSlider::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (!asPopup_) {
    if (CanFocus() && !Focused()) SetFocus();
    TEcCustomControl::MouseDown(Button, Shift, X, Y);
  }
  const bool horizontal = orientation_ == soHorizontal;
  if (PtInRect(thumbRect_, Point(X, Y))) {
    dragging_ = true;
    // Keeps the distance from the thumb's low-value edge, left or bottom, so the thumb does not
    // jump under the pointer when the drag starts.
    grab_ = horizontal ? X - thumbRect_.Left : thumbRect_.Bottom - Y;
  } else if (PtInRect(ClientRect(), Point(X, Y))) {
    // A press on the bare track moves one step towards the pointer, not all the way to it.
    if (horizontal)
      SetPosition(position_ + (X >= thumbRect_.Right ? step_ : -step_));
    else
      SetPosition(position_ + (Y < thumbRect_.Top ? step_ : -step_));
  }
  Invalidate();
}

// The reverse of ThumbOffset: the pointer less the grab distance is the thumb's offset, and the
// divisor E - 1 - T equals Travel(). With extent 150 and range 0..10, offset 75 gives about 5.51,
// which snaps to 6 at step 1.
void TEcCustomSlider::MouseMove(TShiftState Shift, int X, int Y) {
  TEcCustomControl::MouseMove(Shift, X, Y);
  if (!dragging_) return;
  const int E = Extent(), T = ThumbSize();
  const int ch = ClientRect().Bottom;
  int x = orientation_ == soHorizontal ? X - grab_ : ch - Y - grab_;
  x = std::clamp(x, 0, std::max(E - T, 0));
  // A track no longer than its thumb has no travel to divide by.
  if (E - 1 - T <= 0) return;
  const double v = min_ + (max_ - min_) / (E - 1 - T) * x;
  // Snapping before the call lets SetPosition's equality test drop moves that stay on the same
  // step, so OnChange does not fire for every pixel.
  SetPosition(step_ * std::nearbyint(v / step_));
  Invalidate();
}

void TEcCustomSlider::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TEcCustomControl::MouseUp(Button, Shift, X, Y);
  dragging_ = false;
  Invalidate();
}

void TEcCustomSlider::DoEnter() {
  TEcCustomControl::DoEnter();
  Invalidate();
}

void TEcCustomSlider::DoExit() {
  // Ends the drag when focus leaves, without waiting for a mouse release.
  dragging_ = false;
  TEcCustomControl::DoExit();
  Invalidate();
}

void TEcCustomSlider::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    // Reports the background as erased, since Paint fills the whole client area; erasing first
    // would flicker.
    case WM_ERASEBKGND: Message.Result = 1; return;
    case WM_GETDLGCODE:
      TEcCustomControl::Dispatch(Message);
      // Added to the inherited answer, so the base class must handle the message first.
      Message.Result |= asPopup_ ? 0x85 : 0x81;
      return;
    case WM_KILLFOCUS:
      TEcCustomControl::Dispatch(Message);
      // Paint draws the focus frame only while focused, so the loss needs a repaint to remove it.
      Invalidate();
      return;
    default: TEcCustomControl::Dispatch(Message);
  }
}

// The unit's classes, for window descriptions; run once through RegisterEcLibrary.
void RegisterEcSlide() {
  const TRegisterClass<TEcCustomSlider, TCustomControl> regCustom("TEcCustomSlider", {});
  // The closing values repeat the member initialisers in ecslide.h, so change both together.
  const TRegisterClass<TEcSlider, TEcCustomSlider> regSlider("TEcSlider", {
      Text("About", &TEcSlider::About, &TEcSlider::SetAbout, EcVersionStr),
      Enum("BorderStyle", &TEcSlider::BorderStyle, &TEcSlider::SetBorderStyle, TNames{"bsNone", "bsSingle"},
           bsSingle),
      Bool("Ctl3D", &TEcSlider::Ctl3D, &TEcSlider::SetCtl3D, true),
      Bool("DrawMarks", &TEcSlider::DrawMarks, &TEcSlider::SetDrawMarks, true),
      Object("LabelInfo", &TEcSlider::LabelInfo),
      Colour("MarkColor", &TEcSlider::MarkColor, &TEcSlider::SetMarkColor, clBtnText),
      Float("Max", &TEcSlider::Max, &TEcSlider::SetRangeHi, 10.0),
      Float("Min", &TEcSlider::Min, &TEcSlider::SetRangeLo, 0.0),
      Enum("Orientation", &TEcSlider::Orientation, &TEcSlider::SetOrientation,
           TNames{"soHorizontal", "soVertical"}, soHorizontal),
      Float("Position", &TEcSlider::Position, &TEcSlider::SetPosition, 0.0),
      Float("Step", &TEcSlider::Step, &TEcSlider::SetStep, 1.0),
      Event("AfterEnter", &TEcSlider::AfterEnter),
      Event("AfterExit", &TEcSlider::AfterExit),
      Event("OnChange", &TEcSlider::OnChange),
  });
}
