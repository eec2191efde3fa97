/*
 * Implements a spin control whose area is cut into up to five buttons, kept as window regions that
 * serve both hit testing and drawing. A new size or style recomputes the named points and then
 * builds the regions from them. A press runs a loop inside the mouse-down handler: scDoMouseDown
 * follows the pointer, DoOnClick steps the focused control and raises OnClick, and scDoMouseUp
 * ends it through released_. Since the loop pumps messages, the button-up message can arrive while
 * it is still running. The shared current_ and pressed_ tell DrawButton which button looks pushed
 * in.
 */
#include "controls/ec/ecsc.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "controls/ec/ecdata.h"
#include "controls/ec/ecedcal.h"
#include "controls/ec/ecef.h"
#include "controls/ec/ecmisc.h"
#include "controls/ec/ectmedit.h"
#include "platform/runtime/typinfo.h"
#include "platform/visual/forms.h"

namespace {

using S = TEcSpinState;
// Gives a button's index in regions_, or -1 for a state that is no button. kSlots is the inverse
// table, so the two must keep the same order.
int Slot(TEcSpinState State) {
  switch (State) {
    case S::ssUpBtn: return 0;
    case S::ssDownBtn: return 1;
    case S::ssLeftBtn: return 2;
    case S::ssRightBtn: return 3;
    case S::ssCenterBtn: return 4;
    default: return -1;
  }
}
constexpr TEcSpinState kSlots[5] = {S::ssUpBtn, S::ssDownBtn, S::ssLeftBtn, S::ssRightBtn, S::ssCenterBtn};

// Pens of the line types (colour indexes; -1 none) and the type a steep line takes.
struct LineRow {
  int pen1, pen2;
  TEcSpinnerLineType steep;
};
// BevelLine indexes this table with the line type itself, so the rows must stand in the order of
// the enumerators. The two numbers index kPressed and kRaised.
const LineRow kLines[] = {
    {7, -1, ltSingle},           {4, 1, ltTopBevel},           {3, 2, ltBottomBevel},
    {4, 7, ltBottomSlice},       {3, 7, ltTopSlice},           {4, 7, ltBottomSliceSquare},
    {3, 7, ltTopSliceSquare},    {4, 1, ltDiagBottomBevel},    {3, 2, ltDiagTopBevel},
    {0, -1, ltStarLine1},        {3, -1, ltStarLine0},         {4, 1, ltStarLine3},
    {3, 2, ltStarLine2},         {4, 7, ltStarLine5},          {2, 7, ltStarLine4},
};
// The same pen index picks opposite shades in the two palettes: 3 is the highlight when pressed
// and the window frame when raised, 4 the reverse. Swapping the palette is therefore enough to
// turn a bevel inside out.
const TColor kPressed[8] = {clBtnShadow, clBtnShadow, clBtnFace, clBtnHighlight,
                            clWindowFrame, clBtnHighlight, clRed, clWindowFrame};
const TColor kRaised[8] = {clBtnHighlight, clBtnFace, clBtnShadow, clWindowFrame,
                           clBtnHighlight, clBtnFace, clGreen, clWindowFrame};

// The lines that face the light: their second pen lies inward below or right.
bool LightSide(TEcSpinnerLineType T) {
  return T == ltTopBevel || T == ltTopSlice || T == ltTopSliceSquare || T == ltDiagTopBevel || T == ltStarLine0 ||
         T == ltStarLine2 || T == ltStarLine4;
}

struct Edge {
  TPoint from, to;
  TEcSpinnerLineType type;
};

}  // namespace

TEcSpinner::TEcSpinner(TComponent* AOwner) : TEcCustomControl(AOwner) {
  ControlStyle.Include(csOpaque);
  // At run time a quick second press should count as another press and step again, not turn into a
  // double click.
  if (!(ComponentState() & csDesigning)) ControlStyle.Exclude(csDoubleClicks);
  SetTabStop(false);
  SetBounds(Left(), Top(), 16, 25);
}

TEcSpinner::~TEcSpinner() { DeleteRegions(); }

void TEcSpinner::SetAcceleration(int Value) {
  // A value above 10 is dropped, not clamped, so the former setting stays.
  if (Value > 10) return;
  acceleration_ = Value;
}

void TEcSpinner::SetFocusedCtl(TWinControl* Value) {
  // Each registration is undone before the pointer changes. Notification relies on it to clear
  // focusedControl_ when that control is destroyed; without it the pointer would dangle.
  if (focusedControl_) focusedControl_->RemoveFreeNotification(this);
  focusedControl_ = Value;
  if (Value) Value->FreeNotification(this);
}

void TEcSpinner::Notification(TComponent* AComponent, TOperation Operation) {
  TEcCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == focusedControl_) focusedControl_ = nullptr;
}

void TEcSpinner::SetShowArrows(bool Value) {
  if (Value == showArrows_) return;
  showArrows_ = Value;
  Invalidate();
}

void TEcSpinner::SetStyle(TEcSpinnerStyle Value) {
  if (Value == style_) return;
  style_ = Value;
  // While a description is being read the style is just stored; Loaded builds the points and
  // regions afterwards.
  if (ComponentState() & csLoading) return;
  if (HandleAllocated()) RecreateWnd();
  // Called with unchanged bounds for its side effect, the rebuilding of the regions for the new
  // style.
  SetBounds(Left(), Top(), Width(), Height());
}

// Corners and edge points are the last pixels inside the control, the others integer fractions of
// its size. At 16 by 25, BR is (15, 24), C is (8, 12), T1 is (5, 8), T4 is (10, 16) and Q3 is (12,
// 0).
void TEcSpinner::ComputePoints() {
  const int W = Width(), H = Height();
  TL = Point(0, 0);
  TR = Point(W - 1, 0);
  BL = Point(0, H - 1);
  BR = Point(W - 1, H - 1);
  C = Point(W / 2, H / 2);
  T1 = Point(W / 3, H / 3);
  T2 = Point(W / 3, 2 * H / 3);
  T3 = Point(2 * W / 3, H / 3);
  T4 = Point(2 * W / 3, 2 * H / 3);
  MT = Point(W / 2, 0);
  MB = Point(W / 2, H - 1);
  ML = Point(0, H / 2);
  MR = Point(W - 1, H / 2);
  Q1 = Point(W / 4, 0);
  Q2 = Point(W / 4, H - 1);
  Q3 = Point(3 * W / 4, 0);
  Q4 = Point(3 * W / 4, H - 1);
}

void TEcSpinner::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if ((ComponentState() & csDesigning) && !(ComponentState() & csLoading)) {
    AWidth = std::max(AWidth, 13);
    AHeight = std::max(AHeight, 13);
  }
  TEcCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  // The points come first, because scUpdateSizes builds its polygons from them.
  ComputePoints();
  scUpdateSizes();
  if (HandleAllocated()) Invalidate();
}

void TEcSpinner::Loaded() {
  TEcCustomControl::Loaded();
  ComputePoints();
  scUpdateSizes();
}

void TEcSpinner::DeleteRegions() {
  for (HRGN& r : regions_) {
    if (r) DeleteObject(r);
    // Clearing the handle allows repeated calls and marks the slot as unused, which ButtonAt and
    // DrawButton read as a button the style does not have.
    r = nullptr;
  }
}

void TEcSpinner::scUpdateSizes() {
  DeleteRegions();
  const int W = Width(), H = Height();
  auto poly = [](std::initializer_list<TPoint> p) {
    std::vector<TPoint> v(p);
    return CreatePolygonRgn(v.data(), static_cast<int>(v.size()), ALTERNATE);
  };
  HRGN* r = regions_;
  switch (style_) {
    case stNormalVertical:
      // A rectangle region leaves out its right and bottom edge. At 16 by 25 the upper half covers
      // rows 0 to 11 and the lower one rows 12 to 23, so the last row and column belong to no
      // button; DrawButton widens its boxes to cover them.
      r[0] = CreateRectRgn(0, 0, W - 1, (H - 1) / 2);
      r[1] = CreateRectRgn(0, (H - 1) / 2, W - 1, H - 1);
      break;
    case stNormalHorizontal:
      // The left half is the left button: reported swapped, the arrows would step the wrong way.
      r[2] = CreateRectRgn(0, 0, (W - 1) / 2, H - 1);
      r[3] = CreateRectRgn((W - 1) / 2, 0, W - 1, H - 1);
      break;
    case stFourWay:
      r[0] = poly({TL, TR, C});
      r[1] = poly({BL, C, BR});
      r[2] = poly({TL, C, BL});
      r[3] = poly({TR, BR, C});
      break;
    case stStar:
      r[0] = poly({MT, T3, T1});
      r[1] = poly({MB, T2, T4});
      r[2] = poly({ML, T1, T2});
      r[3] = poly({MR, T4, T3});
      r[4] = poly({T1, T3, T4, T2});
      break;
    // Both two-way diagonal styles cut along the line from bottom left to top right and differ
    // just in the slots they fill, up and down or left and right.
    case stDiagonalVertical:
      r[0] = poly({TL, TR, BL});
      r[1] = poly({BL, TR, BR});
      break;
    case stDiagonalHorizontal:
      r[2] = poly({TL, TR, BL});
      r[3] = poly({BL, TR, BR});
      break;
    case stDiagonalFourWay:
      r[0] = poly({Q1, Q3, Q2});
      r[1] = poly({Q3, Q4, Q2});
      r[2] = poly({TL, Q1, Q2, BL});
      r[3] = poly({Q3, TR, BR, Q4});
      break;
    case stPlainStar:
      r[0] = poly({MT, T3, C, T1});
      r[1] = poly({T2, C, T4, MB});
      r[2] = poly({ML, T1, C, T2});
      r[3] = poly({T3, MR, T4, C});
      break;
  }
}

HRGN TEcSpinner::Region(TEcSpinState Button) const {
  const int s = Slot(Button);
  return s < 0 ? nullptr : regions_[s];
}

// Regions are tried in slot order and the first hit wins. A point between buttons, such as a
// corner in the star styles, gives ssNormal.
TEcSpinState TEcSpinner::ButtonAt(int X, int Y) const {
  for (int i = 0; i < 5; ++i)
    if (regions_[i] && PtInRegion(regions_[i], X, Y)) return kSlots[i];
  return ssNormal;
}

// Reads the cursor's present position instead of a message's coordinates, so the press loop can
// call it again and again. Outside the client area the answer is ssNone; after the release, or
// inside but on no button, it is ssNormal.
TEcSpinState TEcSpinner::scCheckMousePos() {
  TPoint p;
  GetCursorPos(p);
  p = ScreenToClient(p);
  if (!PtInRect(ClientRect(), p)) return ssNone;
  if (released_) return ssNormal;
  return ButtonAt(p.X, p.Y);
}

void TEcSpinner::InvalidateButton(TEcSpinState Button) {
  HRGN r = Region(Button);
  // ssNormal and ssNone have no region, so callers may pass whatever state they hold. The repaint
  // itself comes later, with the next paint message the loop pumps.
  if (r && HandleAllocated()) RedrawWindow(Handle(), nullptr, r, RDW_INVALIDATE);
}

void TEcSpinner::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETDLGCODE: Message.Result = 0x100; return;
    case 0x7F05: RecreateWnd(); return;
    case WM_LBUTTONUP:
      TEcCustomControl::Dispatch(Message);
      scDoMouseUp();
      return;
    case WM_LBUTTONDOWN: {
      TEcCustomControl::Dispatch(Message);
      const int X = static_cast<short>(Message.LParam & 0xFFFF), Y = static_cast<short>((Message.LParam >> 16) & 0xFFFF);
      if (focusedControl_ && !focusedControl_->Focused()) {
        // The spinner takes the focus itself first, so the control that had it is left properly
        // before another value is stepped. If that control keeps the focus, the press is dropped.
        if (CanFocus()) SetFocus();
        Application->ProcessMessages();
        if (!Focused()) return;  // another control kept the focus
        // Tested again because the messages just processed may have destroyed the control, in
        // which case Notification has cleared the pointer.
        if (focusedControl_ && focusedControl_->CanFocus()) focusedControl_->SetFocus();
      }
      try {
        scDoMouseDown(X, Y);
      } catch (...) {
        // A handler may throw in the middle of the press. The button must be raised and the state
        // reset before the exception goes on, or it would stay drawn as pressed.
        scDoMouseUp();
        throw;
      }
      return;
    }
    default: TEcCustomControl::Dispatch(Message);
  }
}

void TEcSpinner::scDoMouseDown(int, int) {
  previous_ = current_;
  // Must precede scCheckMousePos, which answers ssNormal as long as released_ is set.
  released_ = false;
  current_ = scCheckMousePos();
  pressed_ = true;
  InvalidateButton(previous_);
  InvalidateButton(current_);
  repeatCount_ = 0;
  heldButton_ = GetLeftButton();
  // One tick in the past, so that the first DoOnClick passes its time test at once: now minus
  // nextTime_ is at least 1.
  nextTime_ = GetTickCount() - 1;
  // The key state is polled besides released_, so the loop also ends when the button-up message
  // never reaches this window.
  auto held = [this] { return !released_ && (GetAsyncKeyState(heldButton_) & 0x8000) != 0; };
  DoOnClick(current_);
  if (current_ != ssCenterBtn && AutoRepeat) {
    do {
      // Called on every pass, but DoOnClick returns early until nextTime_ is over; the delay lives
      // there and not in this loop.
      DoOnClick(current_);
      Application->ProcessMessages();
      if (released_) break;
      TEcSpinState s = scCheckMousePos();
      if (s != current_) {
        previous_ = current_;
        // Sliding onto the centre button counts as being on no button, since the centre does not
        // repeat. The next line then clears pressed_, which pauses the stepping until the pointer
        // is back on an arrow. That comparison needs the button states to come after ssNone and
        // ssNormal in the enumeration.
        current_ = s == ssCenterBtn ? ssNormal : s;
        pressed_ = current_ >= ssUpBtn;
        InvalidateButton(previous_);
        InvalidateButton(current_);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (held());
  } else {
    // The centre button, or any button without AutoRepeat, has had its one click above; what
    // remains is to wait for the release while messages keep flowing.
    while (held()) {
      Application->ProcessMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  scDoMouseUp();
}

void TEcSpinner::scDoMouseUp() {
  released_ = true;
  // A press can end here twice, once through the button-up message and once at the end of the
  // loop. The first call leaves this very state behind, so the second does nothing.
  if (!pressed_ && current_ == ssNormal) return;
  previous_ = current_;
  current_ = ssNormal;
  pressed_ = false;
  InvalidateButton(previous_);
  InvalidateButton(current_);
}

void TEcSpinner::DoOnClick(TEcSpinState State) {
  if (!pressed_) return;
  auto* field = dynamic_cast<TEcBaseEntryField*>(focusedControl_);
  auto* edit = dynamic_cast<TCustomEdit*>(focusedControl_);
  if (!OnClick && !field && !edit) return;
  const DWORD now = GetTickCount();
  // The signed difference stays right when the tick counter wraps: with now at 5 and nextTime_ at
  // 0xFFFFFFF0 it is 21, so the click is due.
  if (static_cast<std::int32_t>(now - nextTime_) <= 0) return;
  if (field) {
    if (State == ssUpBtn) field->IncreaseValue(WrapMode, Delta);
    else if (State == ssDownBtn) field->DecreaseValue(WrapMode, Delta);
    else if (State == ssLeftBtn) field->MoveCaret(-1);
    else if (State == ssRightBtn) field->MoveCaret(1);
  } else if (edit) {
    // A plain edit has no caret step, so left, right and centre give 0. The step means days for a
    // date edit, whole minutes for a time edit, and is added to the number in the text otherwise.
    const double step = State == ssUpBtn ? Delta : State == ssDownBtn ? -Delta : 0;
    try {
      if (auto* date = dynamic_cast<TEcCustomDateEdit*>(edit)) {
        const TDateTime d = date->GetDate();
        date->SetDate(d + step);
      } else if (auto* time = dynamic_cast<TEcCustomTimeEdit*>(edit)) {
        time->SetAsMinutes(static_cast<int>(time->AsMinutes() + step));
      } else {
        const double v = StrToFloat(edit->Text());
        edit->SetText(FloatToStr(v + step));
      }
    } catch (...) {
      // A value that cannot be read is left as it is.
    }
  }
  if (OnClick) OnClick(this, State, Delta, WrapMode);
  // Each repeat shortens the wait. With a DelayTime of 500 and an Acceleration of 5 the waits are
  // 500, 450, 400 and so on, reaching 0 after ten repeats. A negative wait puts nextTime_ in the
  // past, which the signed test above accepts as due.
  nextTime_ = now + static_cast<DWORD>(DelayTime - acceleration_ * 10 * repeatCount_);
  ++repeatCount_;
}

void TEcSpinner::CreateParams(TCreateParams& Params) { TEcCustomControl::CreateParams(Params); }

// ---------------------------------------------------------------- drawing

void TEcSpinner::DrawArrow(TCanvas* Cv, const TRect& Box, bool Pressed, TEcDirection Direction) {
  if (!showArrows_) return;
  const int w = Box.Right - Box.Left, h = Box.Bottom - Box.Top;
  // The base s is made odd so that the tip lies exactly in its middle, and t is the height that
  // goes with it. A box of 14 by 11 gives s = 5 and t = 3.
  const int s = (std::min(w, h) / 2) | 1, t = (s + 1) / 2;
  std::vector<TPoint> p;
  if (Direction == dUp || Direction == dDown) {
    const int l = Box.Left + (w - s) / 2, top = Box.Top + (h - t) / 2;
    if (Direction == dUp)
      p = {{l, top + t - 1}, {l + s - 1, top + t - 1}, {l + s / 2, top}};
    else
      p = {{l, top}, {l + s - 1, top}, {l + s / 2, top + t - 1}};
  } else {
    const int l = Box.Left + (w - t) / 2, top = Box.Top + (h - s) / 2;
    if (Direction == dRight)
      p = {{l, top}, {l, top + s - 1}, {l + t - 1, top + s / 2}};
    else
      p = {{l + t - 1, top}, {l + t - 1, top + s - 1}, {l, top + s / 2}};
  }
  std::vector<TPoint> shifted = p;
  for (TPoint& q : shifted) q = Point(q.X + 1, q.Y + 1);
  auto fill = [Cv](const std::vector<TPoint>& pts, TColor c) {
    Cv->Pen()->SetColor(c);
    Cv->Brush()->SetStyle(bsSolid);
    Cv->Brush()->SetColor(c);
    Cv->Polygon(pts);
  };
  // The two copies overlap, so the one in text colour must be painted last. Pressed, it is the
  // copy one pixel right and down, which makes the arrow seem to move with the button.
  if (Pressed) {
    fill(p, clBtnFace);
    fill(shifted, clBtnText);
  } else {
    fill(shifted, clBtnFace);
    fill(p, clBtnText);
  }
}

void TEcSpinner::BevelLine(TCanvas* Cv, TPoint From, TPoint To, TEcSpinnerLineType Type, bool Pressed) {
  const bool steep = std::abs(To.Y - From.Y) > std::abs(To.X - From.X);
  // The type is replaced before pens and side are looked up, so a steep line takes both from its
  // substitute.
  if (steep) Type = kLines[Type].steep;
  const TColor* palette = Pressed ? kPressed : kRaised;
  const int dx = steep ? 1 : 0, dy = steep ? 0 : 1;
  const int sign = LightSide(Type) ? 1 : -1;
  int pens[2] = {kLines[Type].pen1, kLines[Type].pen2};
  for (int k = 0; k < 2; ++k) {
    if (pens[k] < 0) continue;
    // The first pen draws on the line itself, the second one pixel beside it: sideways for a steep
    // line, up or down for a flat one.
    const int off = k * sign;
    Cv->Pen()->SetColor(palette[pens[k]]);
    Cv->MoveTo(From.X + off * dx, From.Y + off * dy);
    Cv->LineTo(To.X + off * dx, To.Y + off * dy);
    Cv->SetPixels(To.X + off * dx, To.Y + off * dy, palette[pens[k]]);  // the last pixel too
  }
}

void TEcSpinner::DrawButton(TCanvas* Cv, TEcSpinState Button) {
  const bool down = pressed_ && current_ == Button;
  const int W = Width(), H = Height();
  HRGN rgn = Region(Button);
  if (!rgn) return;
  if (style_ == stNormalVertical || style_ == stNormalHorizontal) {
    TRect box;
    GetRgnBox(rgn, &box);
    // Makes good the edge that the region leaves out. At 16 by 25 the upper box ends at row 13 and
    // the lower one runs from 13 to 25, so the two frames meet without a gap.
    box.Bottom += 1;
    if (style_ == stNormalVertical) {
      box.Right += 1;
      if (Button == ssDownBtn) box.Top += 1;
    } else if (Button == ssRightBtn) {
      box.Right += 1;
    }
    TRect inner = DrawButtonFrame(Cv, box, down, false, bsNew);
    Cv->Brush()->SetColor(clBtnFace);
    Cv->FillRect(inner);
    const TEcDirection dir = Button == ssUpBtn     ? dUp
                             : Button == ssDownBtn ? dDown
                             : Button == ssLeftBtn ? dLeft
                                                   : dRight;
    DrawArrow(Cv, inner, down, dir);
    return;
  }
  // This box just places the arrow; it is smaller than the button, whose outline comes from edges.
  // Neighbouring buttons both draw the line they share, each with its own type.
  TRect box{};
  std::vector<Edge> edges;
  TEcDirection dir = dUp;
  bool arrow = true;
  const bool diagonalV = style_ == stDiagonalVertical, diagonalH = style_ == stDiagonalHorizontal;
  switch (style_) {
    case stFourWay:
      if (Button == ssUpBtn) {
        box = Rect(0, 0, W, H / 3);
        edges = {{TL, TR, ltTopBevel}, {TR, C, ltBottomSliceSquare}, {TL, C, ltBottomSliceSquare}};
      } else if (Button == ssDownBtn) {
        box = Rect(0, H - H / 3, W, H);
        dir = dDown;
        edges = {{BL, BR, ltBottomBevel}, {BL, C, ltTopSliceSquare}, {BR, C, ltTopSliceSquare}};
      } else if (Button == ssLeftBtn) {
        box = Rect(0, 0, W / 3, H);
        dir = dLeft;
        edges = {{TL, BL, ltTopBevel}, {BL, C, ltBottomSliceSquare}, {TL, C, ltTopSliceSquare}};
      } else {
        box = Rect(W - W / 3, 0, W, H);
        dir = dRight;
        edges = {{TR, BR, ltBottomBevel}, {TR, C, ltTopSliceSquare}, {BR, C, ltBottomSliceSquare}};
      }
      break;
    case stDiagonalVertical:
    case stDiagonalHorizontal:
      if (Button == ssUpBtn || Button == ssLeftBtn) {
        box = Rect(0, 0, W / 2, H / 2);
        dir = diagonalV ? dUp : dLeft;
        edges = {{TL, TR, ltTopBevel}, {TL, BL, ltTopBevel}, {BL, TR, ltBottomSlice}};
      } else {
        box = Rect((W + 1) / 2, (H + 1) / 2, W, H);
        dir = diagonalH ? dRight : dDown;
        edges = {{BL, BR, ltBottomBevel}, {TR, BR, ltBottomBevel}, {BL, TR, ltTopSlice}};
      }
      break;
    case stDiagonalFourWay:
      if (Button == ssUpBtn) {
        box = Rect(W / 4, 0, W / 2, H / 2);
        edges = {{Q1, Q3, ltTopBevel}, {Q1, Q2, ltDiagTopBevel}, {Q2, Q3, ltBottomSlice}};
      } else if (Button == ssDownBtn) {
        box = Rect(W / 2, (H + 1) / 2, 3 * W / 4, H);
        dir = dDown;
        edges = {{Q4, Q2, ltBottomBevel}, {Q3, Q4, ltDiagBottomBevel}, {Q2, Q3, ltTopSlice}};
      } else if (Button == ssLeftBtn) {
        box = Rect(0, 0, W / 4, H);
        dir = dLeft;
        edges = {{TL, Q1, ltTopBevel}, {TL, BL, ltTopBevel}, {Q1, Q2, ltBottomBevel}, {BL, Q2, ltBottomBevel}};
      } else {
        box = Rect(3 * W / 4, 0, W, H);
        dir = dRight;
        edges = {{Q3, TR, ltTopBevel}, {Q3, Q4, ltTopBevel}, {TR, BR, ltBottomBevel}, {Q4, BR, ltBottomBevel}};
      }
      break;
    case stStar:
      if (Button == ssUpBtn) {
        box = Rect(T1.X, 0, T3.X, T1.Y);
        edges = {{MT, T3, ltStarLine0}, {MT, T1, ltStarLine0}, {T3, T1, ltStarLine1}};
      } else if (Button == ssDownBtn) {
        box = Rect(T2.X, T2.Y, T4.X, H - 1);
        dir = dDown;
        edges = {{T2, T4, ltStarLine0}, {MB, T2, ltStarLine1}, {T4, MB, ltStarLine1}};
      } else if (Button == ssLeftBtn) {
        box = Rect(0, T1.Y, T1.X, T2.Y);
        dir = dLeft;
        edges = {{ML, T1, ltStarLine0}, {T1, T2, ltStarLine1}, {T2, ML, ltStarLine1}};
      } else if (Button == ssRightBtn) {
        box = Rect(T3.X, T3.Y, W - 1, T4.Y);
        dir = dRight;
        edges = {{T3, T4, ltStarLine0}, {MR, T3, ltStarLine0}, {T4, MR, ltStarLine1}};
      } else {
        arrow = false;
        edges = {{T1, T3, ltStarLine2}, {T1, T2, ltStarLine2}, {T3, T4, ltStarLine3}, {T2, T4, ltStarLine3}};
      }
      break;
    case stPlainStar:
      if (Button == ssUpBtn) {
        box = Rect(T1.X, 0, T3.X, C.Y);
        edges = {{MT, T3, ltStarLine0}, {MT, T1, ltStarLine0}, {T3, C, ltStarLine5}, {C, T1, ltStarLine5}};
      } else if (Button == ssDownBtn) {
        box = Rect(T2.X, C.Y, T4.X, H - 1);
        dir = dDown;
        edges = {{MB, T2, ltStarLine1}, {MB, T4, ltStarLine1}, {C, T2, ltStarLine4}, {T4, C, ltStarLine4}};
      } else if (Button == ssLeftBtn) {
        box = Rect(0, T1.Y, C.X, T2.Y);
        dir = dLeft;
        edges = {{ML, T1, ltStarLine0}, {T1, C, ltStarLine4}, {C, T2, ltStarLine5}, {T2, ML, ltStarLine1}};
      } else {
        box = Rect(C.X, T3.Y, W - 1, T4.Y);
        dir = dRight;
        edges = {{C, T3, ltStarLine4}, {T3, MR, ltStarLine0}, {MR, T4, ltStarLine1}, {T4, C, ltStarLine5}};
      }
      break;
    default: break;
  }
  // The button's own area first, so a redraw of one button leaves no trace
  // of its other look.
  Cv->SelectClipRegion(rgn);
  Cv->Brush()->SetStyle(bsSolid);
  // In the star styles a pressed button also gets a darker ground; in the others the bevels and
  // the arrow alone show it.
  Cv->Brush()->SetColor(style_ == stStar || style_ == stPlainStar ? (down ? clBtnShadow : clBtnFace) : clBtnFace);
  Cv->FillRect(ClientRect());
  // The clipping must go before the edges are drawn, because they run along the region's border
  // and partly outside it.
  Cv->SelectClipRegion(nullptr);
  if (arrow) DrawArrow(Cv, box, down, dir);
  for (const Edge& e : edges) BevelLine(Cv, e.from, e.to, e.type, down);
}

void TEcSpinner::Paint() {
  TCanvas* Cv = Canvas();
  const bool polygons = style_ != stNormalVertical && style_ != stNormalHorizontal;
  if (polygons) {
    TColor ground = clBtnFace;
    // The star shapes leave the corners free, so these take the colour of the form behind, or the
    // control's own if the parent is no form.
    if (style_ == stStar || style_ == stPlainStar)
      ground = dynamic_cast<TCustomForm*>(Parent()) ? Parent()->Color() : Color();
    Cv->Brush()->SetStyle(bsSolid);
    Cv->Brush()->SetColor(ground);
    Cv->FillRect(ClientRect());
    if (style_ != stStar && style_ != stPlainStar) {
      BevelLine(Cv, BL, TL, ltTopBevel, false);
      BevelLine(Cv, TL, TR, ltTopBevel, false);
      BevelLine(Cv, BL, BR, ltBottomBevel, false);
      BevelLine(Cv, BR, TR, ltBottomBevel, false);
      if (style_ == stFourWay) {
        BevelLine(Cv, TL, BR, ltSingle, false);
        BevelLine(Cv, BL, TR, ltSingle, false);
      } else if (style_ == stDiagonalFourWay) {
        BevelLine(Cv, Q2, Q3, ltSingle, false);
      } else {
        BevelLine(Cv, BL, TR, ltSingle, false);
      }
    }
  }
  // Every slot is tried in every style; DrawButton returns at once for those without a region.
  for (TEcSpinState b : kSlots) DrawButton(Cv, b);
}

// The unit's classes, for window descriptions; run once through RegisterEcLibrary.
void RegisterEcSc() {
  // Style, Acceleration, ShowArrows and FocusedControl go through their setters, so a value read
  // from a description gets the same checks and updates as one set in code. AutoRepeat, DelayTime,
  // Delta and WrapMode are bound directly, as they are read afresh during a press and nothing is
  // derived from them.
  const TRegisterClass<TEcSpinner, TCustomControl> regSpinner("TEcSpinner", {
      Text("About", &TEcSpinner::About, &TEcSpinner::SetAbout, EcVersionStr),
      Int("Acceleration", &TEcSpinner::Acceleration, &TEcSpinner::SetAcceleration, 5),
      Bool("AutoRepeat", &TEcSpinner::AutoRepeat, true),
      Int("DelayTime", &TEcSpinner::DelayTime, 500),
      Float("Delta", &TEcSpinner::Delta, 1.0),
      Ref("FocusedControl", &TEcSpinner::FocusedControl, &TEcSpinner::SetFocusedCtl),
      Bool("ShowArrows", &TEcSpinner::ShowArrows, &TEcSpinner::SetShowArrows, true),
      Enum("Style", &TEcSpinner::Style, &TEcSpinner::SetStyle,
           TNames{"stNormalVertical", "stNormalHorizontal", "stFourWay", "stStar", "stDiagonalVertical",
                  "stDiagonalHorizontal", "stDiagonalFourWay", "stPlainStar"},
           stNormalVertical),
      Bool("WrapMode", &TEcSpinner::WrapMode, true),
      Event("OnClick", &TEcSpinner::OnClick),
  });
}
