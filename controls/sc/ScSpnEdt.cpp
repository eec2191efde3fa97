/*
 * Builds three controls around one auto-repeating speed button: a pair of arrow buttons, an
 * integer spinner with minus and plus at its ends, and a numeric edit that hosts the arrow pair as
 * a child window. A press, or each timer tick while the mouse stays held, raises the button's
 * click, which its owner turns into a step up or down. In the spinner and the edit, keys and mouse
 * wheel lead to the same IncValue and DecValue, where an OnChanging handler can refuse the step.
 * The spinner keeps its number in a field, while the edit has only its text and parses it on each
 * read. Layout is recomputed on resizing and once more after loading, because it is skipped while
 * properties are being streamed in.
 */
#include "controls/sc/ScSpnEdt.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

// ------------------------------------------------------------ default glyphs

namespace {

// Two images side by side (enabled in black, disabled in dark grey) on
// purple, the colour the speed button leaves out (its bottom-left pixel).
using Shape = bool (*)(int x, int y);

// The lambda takes w, h and the shape test by copy, so it does not depend on this call's locals.
// The shape test sees coordinates from 0 inside one image; part * w shifts the second image to the
// right half, so a 9 x 6 glyph becomes an 18 x 6 bitmap.
void RegisterGlyph(const char* name, int w, int h, Shape in) {
  RegisterResource(name, rtBitmap, [=](TBitmap& b) {
    b.SetSize(2 * w, h);
    for (int part = 0; part < 2; ++part)
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          b.Canvas()->SetPixels(part * w + x, y, in(x, y) ? (part ? clGray : clBlack) : clPurple);
  });
}

void RegisterGlyphs() {
  static std::once_flag once;
  // SpinGlyph calls this on each lookup; the once flag keeps the six names from being registered
  // again.
  std::call_once(once, [] {
    // 9 x 6: a triangle seven pixels at its base and four rows high.
    RegisterGlyph("SCSPNEDT_UPARROW", 9, 6, [](int x, int y) { return y >= 1 && y <= 4 && x >= 5 - y && x <= 3 + y; });
    // Row 1 spans x 1 to 7 and row 4 only x = 4, so the tip points down. The up arrow is the same
    // shape with its rows reversed.
    RegisterGlyph("SCSPNEDT_DOWNARROW", 9, 6, [](int x, int y) { return y >= 1 && y <= 4 && x >= y && x <= 8 - y; });
    // 9 x 9: four columns deep and seven rows high.
    RegisterGlyph("SCSPNEDT_LEFTARROW", 9, 9, [](int x, int y) { return x >= 2 && x <= 5 && y >= 6 - x && y <= x + 2; });
    // Column 3 spans y 1 to 7 and column 6 only y = 4, which puts the tip on the right.
    RegisterGlyph("SCSPNEDT_RIGHTARROW", 9, 9, [](int x, int y) { return x >= 3 && x <= 6 && y >= x - 2 && y <= 10 - x; });
    // 10 x 10: a bar eight long and two thick; the plus crosses it with a second.
    RegisterGlyph("SCSPNEDT_MINUS", 10, 10, [](int x, int y) { return x >= 1 && x <= 8 && (y == 4 || y == 5); });
    RegisterGlyph("SCSPNEDT_PLUS", 10, 10, [](int x, int y) {
      return (x >= 1 && x <= 8 && (y == 4 || y == 5)) || (y >= 1 && y <= 8 && (x == 4 || x == 5));
    });
  });
}

}  // namespace

// Loads a glyph on its first request and keeps it in a static map, so the returned reference
// outlives the caller and later requests for that name share the bitmap. The names must be
// registered before the load, hence the call at the top.
const TBitmap& SpinGlyph(const char* Name) {
  RegisterGlyphs();
  static std::map<String, std::unique_ptr<TBitmap>> loaded;
  auto& b = loaded[Name];
  if (!b) {
    b = std::make_unique<TBitmap>();
    b->LoadFromResourceName(HInstance, Name);
  }
  return *b;
}

const TNames& SpinDirectionNames() {
  static const TNames n = {"sdUpDown", "sdLeftRight"};
  return n;
}

// ------------------------------------------------------------ rapid-fire button

TScRapidFireButton::TScRapidFireButton(TComponent* AOwner) : TSpeedButton(AOwner) {}

void TScRapidFireButton::SetShowFocus(bool v) { StoreAndRepaint(*this, showFocus_, v); }

void TScRapidFireButton::Paint() {
  TSpeedButton::Paint();
  if (!showFocus_) return;
  TRect r = ClientRect();
  InflateRect(r, -3, -3);
  // Moves the focus rectangle one pixel right and down while the button is pressed or latched
  // down.
  if (held_ || Down()) OffsetRect(r, 1, 1);
  Canvas()->Brush()->SetColor(Color());
  Canvas()->DrawFocusRect(r);
}

void TScRapidFireButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TSpeedButton::MouseDown(Button, Shift, X, Y);
  if (Button == mbLeft && Enabled()) held_ = true;
  // Below this point only a repeating button gets a timer. It is created on the first press and
  // owned by the button. It starts whichever mouse button went down, but TimerExpired clicks only
  // while held_ is set.
  if (!repeating_) return;
  if (!timer_) {
    timer_ = new TTimer(this);
    timer_->SetEnabled(false);
    timer_->OnTimer = [this](TObject* s) { TimerExpired(s); };
  }
  // Set on every press, because the previous hold left the interval at delay_.
  timer_->SetInterval(initialDelay_);
  timer_->SetEnabled(true);
}

void TScRapidFireButton::MouseMove(TShiftState Shift, int X, int Y) {
  TSpeedButton::MouseMove(Shift, X, Y);
  // Dragging off the button clears held_ without stopping the timer, so the repeat pauses and goes
  // on when the pointer returns.
  if (MouseCapture()) held_ = X >= 0 && X < Width() && Y >= 0 && Y < Height();
}

void TScRapidFireButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TSpeedButton::MouseUp(Button, Shift, X, Y);
  held_ = false;
  // A button that does not repeat has no timer.
  if (timer_) timer_->SetEnabled(false);
}

void TScRapidFireButton::TimerExpired(TObject*) {
  // The first tick comes after initialDelay_; from then on ticks follow at delay_, even if this
  // one does not click.
  timer_->SetInterval(delay_);
  if (!held_ || !MouseCapture()) return;
  // A click that fails must not keep firing: the timer stops and the
  // application reports the error.
  try {
    Click();
  } catch (...) {
    timer_->SetEnabled(false);
    Application->HandleException(this);
  }
}

// ------------------------------------------------------------ spin buttons

TScSpinButtons::TScSpinButtons(TComponent* AOwner) : TWinControl(AOwner) {
  ControlStyle.Exclude(csAcceptsControls);
  ControlStyle.Exclude(csSetCaption);
  SetParentColor(true);
  upRight_ = CreateButton();
  downLeft_ = CreateButton();
  // focused_ must point to a button from here on: SetFocusBtn, KeyDown and the focus messages use
  // it without a null test.
  focused_ = upRight_;
  DefaultGlyph(upRight_, true);
  DefaultGlyph(downLeft_, false);
  // Comes last so that AdjustDimensions finds both buttons and places them.
  SetBounds(Left(), Top(), 17, 25);
}

TScRapidFireButton* TScSpinButtons::CreateButton() {
  auto* b = new TScRapidFireButton(this);
  b->SetParent(this);
  b->OnClick = [this](TObject* s) { BtnClickHandler(s); };
  b->OnMouseDown = [this](TObject* s, TMouseButton mb, TShiftState sh, int x, int y) {
    BtnMouseDownHandler(s, mb, sh, x, y);
  };
  b->SetLayout(blGlyphBottom);
  b->SetVisible(true);
  b->SetEnabled(true);
  b->SetRepeating(true);
  return b;
}

// Picks the arrow from the button's role and direction_, then sets two glyphs because the bitmap
// holds an enabled and a disabled image.
void TScSpinButtons::DefaultGlyph(TScRapidFireButton* b, bool upRight) {
  const char* name = upRight ? (direction_ == sdUpDown ? "SCSPNEDT_UPARROW" : "SCSPNEDT_RIGHTARROW")
                             : (direction_ == sdUpDown ? "SCSPNEDT_DOWNARROW" : "SCSPNEDT_LEFTARROW");
  b->SetGlyph(SpinGlyph(name));
  b->SetNumGlyphs(2);
  b->Invalidate();
}

void TScSpinButtons::SetUpRightGlyph(const TBitmap* v) {
  // Records whether the glyph came from the caller; null brings the built-in arrow back.
  customUp_ = v != nullptr;
  if (v) upRight_->SetGlyph(*v);
  else DefaultGlyph(upRight_, true);
}

void TScSpinButtons::SetDownLeftGlyph(const TBitmap* v) {
  customDown_ = v != nullptr;
  if (v) downLeft_->SetGlyph(*v);
  else DefaultGlyph(downLeft_, false);
}

void TScSpinButtons::SetDirection(TSpinDirection v) {
  if (v == direction_) return;
  // Stored before the glyphs are reset, since DefaultGlyph reads it. A real change of direction
  // also drops custom glyphs, while setting the same direction again keeps them.
  direction_ = v;
  SetUpRightGlyph(nullptr);
  SetDownLeftGlyph(nullptr);
  Invalidate();
}

void TScSpinButtons::SetFlat(bool v) {
  if (v == flat_) return;
  flat_ = v;
  upRight_->SetFlat(v);
  downLeft_->SetFlat(v);
}

void TScSpinButtons::SetOrientation(TOrientation v) {
  if (v == orientation_) return;
  orientation_ = v;
  // Keeps the width of a single button: 17 wide when vertical becomes 34 when horizontal, and 17
  // again on the way back. While loading, the streamed width is left alone.
  if (!Loading()) SetWidth(v == orVertical ? Width() / 2 : Width() * 2);
  Invalidate();
}

void TScSpinButtons::SetAllEnabled(bool v) {
  if (v == Enabled()) return;
  SetEnabled(v);
  upRight_->SetEnabled(v);
  downLeft_->SetEnabled(v);
}

void TScSpinButtons::SetFocusControl(TWinControl* v) {
  if (v == focusControl_) return;
  focusControl_ = v;
  // Asks v to announce its destruction, so that Notification can clear focusControl_ before a
  // mouse press uses a dead pointer.
  if (v) v->FreeNotification(this);
}

void TScSpinButtons::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == focusControl_) focusControl_ = nullptr;
}

// Splits the given size between the buttons and leaves the bottom row free. Vertical at 17 x 25,
// half is 12: the upper button takes rows 0 to 11 and the lower one rows 12 to 23. When
// horizontal, the down/left button is on the left, and an odd spare column goes to the right one.
void TScSpinButtons::AdjustDimensions(int W, int H) {
  if (!upRight_ || !downLeft_ || Loading()) return;
  if (orientation_ == orVertical) {
    const int half = H / 2;
    upRight_->SetBounds(0, 0, W, half);
    downLeft_->SetBounds(0, half, W, H - half - 1);
  } else {
    const int half = W / 2;
    downLeft_->SetBounds(0, 0, half, H - 1);
    upRight_->SetBounds(half, 0, W - half, H - 1);
  }
}

void TScSpinButtons::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // Takes the new size as arguments, because Width() and Height() still give the old one until the
  // base call.
  AdjustDimensions(AWidth, AHeight);
  TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TScSpinButtons::Loaded() {
  TWinControl::Loaded();
  // Makes up for the layouts that AdjustDimensions skipped while loading.
  AdjustDimensions(Width(), Height());
}

void TScSpinButtons::BtnClickHandler(TObject* Sender) {
  if (Sender == upRight_) UpRightClick();
  else if (Sender == downLeft_) DownLeftClick();
}

void TScSpinButtons::BtnMouseDownHandler(TObject* Sender, TMouseButton Button, TShiftState, int, int) {
  if (Button != mbLeft) return;
  // Remembers the pressed button first, so the focus rectangle lands on it if this control takes
  // the focus below. A focusControl_ that is a tab stop and can take the focus goes first.
  SetFocusBtn(static_cast<TScRapidFireButton*>(Sender));
  if (focusControl_ && focusControl_->TabStop() && focusControl_->CanFocus() && !focusControl_->Focused()) {
    focusControl_->SetFocus();
    return;
  }
  if (TabStop() && !Focused() && CanFocus()) SetFocus();
}

// Does nothing unless this control is a tab stop that can take focus. Without focus the choice is
// only remembered, and WM_SETFOCUS shows the rectangle later.
void TScSpinButtons::SetFocusBtn(TScRapidFireButton* Btn) {
  if (!TabStop() || !CanFocus() || Btn == focused_) return;
  focused_->SetShowFocus(false);
  focused_ = Btn;
  if (Focused()) focused_->SetShowFocus(true);
  Invalidate();
}

void TScSpinButtons::UpRightClick() {
  if (OnUpRightClick) OnUpRightClick(this);
}

void TScSpinButtons::DownLeftClick() {
  if (OnDownLeftClick) OnDownLeftClick(this);
}

// Space clicks the focused button, Up and Down their own; no other key
// reaches OnKeyDown.
void TScSpinButtons::KeyDown(WORD& Key, TShiftState) {
  // Click goes through the button's OnClick to BtnClickHandler, so keys raise the same events as
  // the mouse.
  switch (Key) {
    case VK_SPACE: focused_->Click(); break;
    case VK_UP:
      SetFocusBtn(upRight_);
      upRight_->Click();
      break;
    case VK_DOWN:
      SetFocusBtn(downLeft_);
      downLeft_->Click();
      break;
    default: break;
  }
}

void TScSpinButtons::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_SIZE:
      TWinControl::Dispatch(M);
      AdjustDimensions(Width(), Height());
      M.Result = 0;
      return;
    case WM_SETFOCUS:
      TWinControl::Dispatch(M);
      focused_->SetShowFocus(true);
      return;
    case WM_KILLFOCUS:
      TWinControl::Dispatch(M);
      focused_->SetShowFocus(false);
      return;
    case WM_GETDLGCODE:
      // Makes the dialog manager hand the arrow keys to this control instead of moving the focus
      // with them.
      M.Result = DLGC_WANTARROWS;
      return;
    default:
      break;
  }
  TWinControl::Dispatch(M);
}

// ------------------------------------------------------------ spinner

TScSpinner::TScSpinner(TComponent* AOwner) : TCustomControl(AOwner) {
  // Runs before the buttons exist, so AdjustDimensions returns early here; the call at the end of
  // the constructor does the first real layout.
  SetBounds(Left(), Top(), 80, 18);
  SetTabStop(true);
  SetParentColor(false);
  minus_ = CreateButton();
  plus_ = CreateButton();
  SetGlyph(1, nullptr);
  SetGlyph(2, nullptr);
  AdjustDimensions(Width(), Height());
}

TScRapidFireButton* TScSpinner::CreateButton() {
  auto* b = new TScRapidFireButton(this);
  b->SetParent(this);
  b->OnClick = [this](TObject* s) { BtnClickHandler(s); };
  b->OnMouseDown = [this](TObject* s, TMouseButton mb, TShiftState sh, int x, int y) {
    BtnMouseDownHandler(s, mb, sh, x, y);
  };
  b->SetVisible(true);
  b->SetEnabled(true);
  b->SetFlat(flat_);
  b->SetRepeating(true);
  return b;
}

// Index 1 means the minus button and any other value the plus button, here and in the other
// indexed accessors.
TBitmap* TScSpinner::GetGlyph(int Index) const { return (Index == 1 ? minus_ : plus_)->Glyph(); }

void TScSpinner::SetGlyph(int Index, const TBitmap* v) {
  TScRapidFireButton* b = Index == 1 ? minus_ : plus_;
  if (v) {
    b->SetGlyph(*v);
    return;
  }
  // Null restores the built-in sign, whose bitmap holds two images.
  b->SetGlyph(SpinGlyph(Index == 1 ? "SCSPNEDT_MINUS" : "SCSPNEDT_PLUS"));
  b->SetNumGlyphs(2);
  b->Invalidate();
}

int TScSpinner::GetNumGlyphs(int Index) const { return (Index == 1 ? minus_ : plus_)->NumGlyphs(); }
void TScSpinner::SetNumGlyphs(int Index, int v) { (Index == 1 ? minus_ : plus_)->SetNumGlyphs(v); }

// Equal bounds mean no limit unless checkRange_ is set. With both at 0, a value of 500 passes
// unchanged, but checkRange_ turns it into 0; with bounds 0 and 10, 12 becomes 10. The inner max
// keeps the upper bound from falling below the lower one, which std::clamp does not permit.
int TScSpinner::CheckValue(int v) const {
  if (min_ != max_ || checkRange_) return std::clamp(v, min_, std::max(min_, max_));
  return v;
}

void TScSpinner::SetValue(int v) {
  // Clamping comes first, so a step past the limit equals the current value and raises no event:
  // at 10 with a maximum of 10, 11 is cut to 10 and nothing happens. OnChanging sees the clamped
  // number, and OnChange runs after it is stored.
  v = CheckValue(v);
  if (v == value_ || !CanChange(v)) return;
  value_ = v;
  Invalidate();
  Change();
}

void TScSpinner::SetMin(int v) {
  if (v == min_) return;
  min_ = v;
  // Pulls the maximum along so the bounds stay in order. value_ itself is not touched here; the
  // next SetValue clamps what it is given.
  if (max_ < v) max_ = v;
  Invalidate();
}

void TScSpinner::SetMax(int v) {
  if (v == max_) return;
  max_ = v;
  // Mirrors SetMin: with bounds 5 and 10, a new maximum of 3 makes both 3.
  if (min_ > v) min_ = v;
  Invalidate();
}

void TScSpinner::SetButtonWidth(int v) {
  if (v == buttonWidth_) return;
  buttonWidth_ = v;
  AdjustDimensions(Width(), Height());
  Invalidate();
}

void TScSpinner::SetFlat(bool v) {
  if (v == flat_) return;
  flat_ = v;
  minus_->SetFlat(v);
  plus_->SetFlat(v);
}

void TScSpinner::SetFrameColor(TColor v) { StoreAndRepaint(*this, frameColor_, v); }

void TScSpinner::SetAllEnabled(bool v) {
  if (v == Enabled()) return;
  SetEnabled(v);
  minus_->SetEnabled(v);
  plus_->SetEnabled(v);
}

void TScSpinner::Change() {
  if (OnChange) OnChange(this);
}

bool TScSpinner::CanChange(int NewValue) {
  // Without a handler the change is allowed.
  bool allow = true;
  if (OnChanging) OnChanging(this, NewValue, allow);
  return allow;
}

// Leaves a one-pixel border for the frames that Paint draws. At 80 wide with buttonWidth_ 18,
// minus covers x 1 to 16 and plus x 63 to 78, inside frames that span 0 to 17 and 62 to 79.
void TScSpinner::AdjustDimensions(int W, int H) {
  if (!minus_ || !plus_ || Loading()) return;
  minus_->SetBounds(1, 1, buttonWidth_ - 2, H - 2);
  plus_->SetBounds(W - buttonWidth_ + 1, 1, buttonWidth_ - 2, H - 2);
}

void TScSpinner::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  AdjustDimensions(AWidth, AHeight);
  TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TScSpinner::Loaded() {
  TCustomControl::Loaded();
  AdjustDimensions(Width(), Height());
}

void TScSpinner::BtnClickHandler(TObject* Sender) {
  if (Sender == minus_) DecValue(increment_);
  else if (Sender == plus_) IncValue(increment_);
}

void TScSpinner::BtnMouseDownHandler(TObject*, TMouseButton Button, TShiftState, int, int) {
  if (Button == mbLeft && TabStop() && !Focused() && CanFocus()) SetFocus();
}

TPoint TScSpinner::CursorPosition() {
  TPoint p;
  GetCursorPos(p);
  return ScreenToClient(p);
}

// Asks for the pointer's position at the time of the call, and counts the button's frame as part
// of it.
bool TScSpinner::MouseOverButton(bool Right) {
  const TPoint p = CursorPosition();
  const TRect area = Right ? Rect(Width() - buttonWidth_, 0, Width(), Height()) : Rect(0, 0, buttonWidth_, Height());
  return PtInRect(area, p);
}

void TScSpinner::Paint() {
  TCanvas* C = Canvas();
  C->SetFont(*Font());
  C->Pen()->SetColor(frameColor_);
  C->Pen()->SetStyle(psSolid);
  C->Brush()->SetStyle(bsSolid);
  if (Enabled()) {
    C->Brush()->SetColor(Color());
  } else {
    C->Brush()->SetColor(clBtnFace);
    C->Font()->SetColor(clBtnShadow);
  }
  // Overlaps each button frame by one column, so neighbours share a single line. At 80 wide with
  // buttonWidth_ 18 the box covers x 17 to 62, and those two columns are also the inner edges of
  // the button frames.
  const TRect box = Rect(buttonWidth_ - 1, 0, Width() - buttonWidth_ + 1, Height());
  C->Rectangle(box);
  TRect inner = box;
  InflateRect(inner, -1, -1);
  // With centred alignment the x given to TextRect is the middle of the text; left alignment is
  // put back right after.
  C->SetTextAlign(TA_CENTER);
  // Centres one line vertically: at height 18 the inner box is 16 high from row 1, so text 13 high
  // starts at 1 + 3 / 2 = 2.
  const int y = inner.Top + (inner.Height() - C->TextHeight("0")) / 2;
  C->TextRect(inner, Width() / 2, y, std::to_string(value_));
  C->SetTextAlign(TA_LEFT);
  C->Brush()->SetColor(clBtnFace);
  C->Rectangle(0, 0, buttonWidth_, Height());
  C->Rectangle(Width() - buttonWidth_, 0, Width(), Height());
  if (Focused()) {
    C->Brush()->SetColor(Color());
    C->DrawFocusRect(inner);
  }
}

void TScSpinner::KeyDown(WORD& Key, TShiftState Shift) {
  // The base goes first, so a key it sets to 0 causes no step.
  TCustomControl::KeyDown(Key, Shift);
  switch (Key) {
    case VK_PRIOR: IncValue(pageSize_); break;
    case VK_NEXT: DecValue(pageSize_); break;
    case VK_UP:
    case VK_RIGHT:
    case VK_ADD: IncValue(increment_); break;
    case VK_LEFT:
    case VK_DOWN:
    case VK_SUBTRACT: DecValue(increment_); break;
    default: break;
  }
}

void TScSpinner::KeyPress(char32_t& Key) {
  if (tabOnEnter_ && Key == U'\r') {
    Key = 0;
    // Posted rather than sent, so the Tab passes through the message loop, where dialog navigation
    // can act on it. Clearing Key swallows the Enter.
    PostMessage(Handle(), WM_KEYDOWN, VK_TAB, 0);
    return;
  }
  TCustomControl::KeyPress(Key);
}

void TScSpinner::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (CanFocus() && !Focused()) SetFocus();
}

bool TScSpinner::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos);
  // Only the sign of the delta is used to choose the direction, not its size; zero counts as up.
  if (WheelDelta < 0) return DoMouseWheelDown(Shift, MousePos);
  return DoMouseWheelUp(Shift, MousePos);
}

bool TScSpinner::DoMouseWheelDown(TShiftState Shift, TPoint) {
  // Ctrl steps by a page instead of by increment_.
  DecValue(Shift.Contains(ssCtrl) ? pageSize_ : increment_);
  return true;
}

bool TScSpinner::DoMouseWheelUp(TShiftState Shift, TPoint) {
  IncValue(Shift.Contains(ssCtrl) ? pageSize_ : increment_);
  return true;
}

void TScSpinner::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_GETDLGCODE:
      M.Result = DLGC_WANTARROWS;
      return;
    case WM_SIZE:
      TCustomControl::Dispatch(M);
      AdjustDimensions(Width(), Height());
      return;
    // Paint depends on both the focus and the enabled state, so a change of either needs a
    // repaint.
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case CM_ENABLEDCHANGED:
      TCustomControl::Dispatch(M);
      Invalidate();
      return;
    default:
      break;
  }
  TCustomControl::Dispatch(M);
}

// ------------------------------------------------------------ spin edit

namespace {

// EM_SETMARGINS's sides (WParam).
constexpr WPARAM kLeftMargin = 0x0001, kRightMargin = 0x0002;

}  // namespace

TScSpinEdit::TScSpinEdit(TComponent* AOwner) : TScCustomEdit(AOwner) {
  buttons_ = new TScSpinButtons(this);
  buttons_->SetBounds(0, 0, 17, 17);
  buttons_->SetVisible(true);
  // A press on an arrow gives the focus to the edit, so typing can go on after it.
  buttons_->SetFocusControl(this);
  buttons_->OnUpRightClick = [this](TObject* s) { UpRightClickHandler(s); };
  buttons_->OnDownLeftClick = [this](TObject* s) { DownLeftClickHandler(s); };
  buttons_->SetParent(this);
  SetWidth(47);
  SetAlignment(taRightJustify);
  SetValue(0);
}

void TScSpinEdit::CreateParams(TCreateParams& Params) {
  TScCustomEdit::CreateParams(Params);
  // Keeps the edit from painting over the buttons, which are its child windows.
  Params.Style |= WS_CLIPCHILDREN;
}

void TScSpinEdit::CreateWindowHandle() {
  TScCustomEdit::CreateWindowHandle();
  // Margins belong to the window, so they are set again each time a handle is created.
  SetEditRect();
}

void TScSpinEdit::Loaded() {
  TScCustomEdit::Loaded();
  ResizeButtons();
}

TScRapidFireButton* TScSpinEdit::GetButton(TSpinButtonType Button) const {
  return Button == sbUp ? buttons_->UpRightButton() : buttons_->DownLeftButton();
}

void TScSpinEdit::SetAllEnabled(bool v) {
  if (v == Enabled()) return;
  SetEnabled(v);
  buttons_->SetAllEnabled(v);
}

void TScSpinEdit::SetButtonWidth(int v) {
  if (v < 0) v = 0;
  if (v == buttonWidth_) return;
  buttonWidth_ = v;
  // v is the width of one arrow. Side by side the pair needs twice that, so 17 gives 34.
  buttons_->SetWidth(buttons_->Orientation() == orVertical ? v : 2 * v);
  ResizeButtons();
  Invalidate();
}

void TScSpinEdit::SetFlatButtons(bool v) {
  buttons_->SetFlat(v);
  ResizeButtons();
}

void TScSpinEdit::SetOrientation(TOrientation v) {
  buttons_->SetOrientation(v);
  // The pair changes its own width when turned, so it has to be moved back to the right edge and
  // the text margin renewed.
  ResizeButtons();
  Invalidate();
}

void TScSpinEdit::SetFrameStyle(TFrameStyle v) {
  TScCustomEdit::SetFrameStyle(v);
  // The buttons' offset depends on whether a frame is visible.
  ResizeButtons();
}

// Keeps the pair at the right edge. At width 47 with buttons 17 wide, they start at x = 26 with a
// frame or 3D border and at x = 29 without. Raising the height returns at once, because the resize
// repeats the layout.
void TScSpinEdit::ResizeButtons() {
  if (Loading() || !buttons_) return;
  const int minHeight = GetMinFontHeight(Font());
  if (Height() < minHeight) {
    SetHeight(minHeight);  // comes back here through WM_SIZE
    return;
  }
  const int bw = buttons_->Width();
  if (FrameVisible() || Ctl3D())
    buttons_->SetBounds(Width() - bw - 4, 0, bw, Height() - 3);
  else
    buttons_->SetBounds(Width() - bw - 1, 1, bw, Height() - 3);
  SetEditRect();
}

// Reserves room on the right so the text does not run under the buttons. The right margin travels
// in the high word: buttons 17 wide give 19. Without a window there is nothing to set, and
// CreateWindowHandle calls again.
void TScSpinEdit::SetEditRect() {
  if (!HandleAllocated() || !buttons_) return;
  Perform(EM_SETMARGINS, kLeftMargin, 0);
  Perform(EM_SETMARGINS, kRightMargin, static_cast<LPARAM>(MAKELONG(0, static_cast<WORD>(buttons_->Width() + 2))));
}

TRect TScSpinEdit::GetEditRect() {
  TRect r = ClientRect();
  // Uses the same two-pixel gap as SetEditRect; the two must be changed together.
  r.Right -= buttons_->Width() + 2;
  return r;
}

// ---- value

void TScSpinEdit::SetMin(double v) {
  if (v == min_) return;
  min_ = v;
  // Keeps the bounds in order by moving the other one. The text is not rewritten here.
  if (min_ > max_) max_ = min_;
  Invalidate();
}

void TScSpinEdit::SetMax(double v) {
  if (v == max_) return;
  max_ = v;
  if (max_ < min_) min_ = max_;
  Invalidate();
}

void TScSpinEdit::SetDecimals(int v) {
  v = std::clamp(v, 0, 255);
  if (v == decimals_) return;
  decimals_ = v;
  // Reads the text and writes it back in the new format: with two decimals, 3.14159 becomes 3.14.
  SetValue(GetValue());
}

void TScSpinEdit::SetIntegersOnly(bool v) {
  if (v == integersOnly_) return;
  integersOnly_ = v;
  if (!v) return;
  // A fraction is rounded to a whole number before the text is rewritten, so 2.7 becomes 3.
  // Switching the option off again leaves decimals_ at 0.
  const int rounded = RoundSaturated(GetValue());
  decimals_ = 0;
  SetValue(rounded);
}

double TScSpinEdit::CheckValue(double v) const {
  if (!RangeActive()) return v;
  if (v < min_) return min_;
  if (v > max_) return max_;
  return v;
}

double TScSpinEdit::TextValue() const {
  try {
    // Empty or unreadable text makes the conversion throw and so counts as min_. Unlike GetValue,
    // this never changes the text and ignores blankValue_.
    return StrToFloat(Text());
  } catch (const Exception&) {
    return min_;
  }
}

// Reading can write: empty text is replaced by min_ unless blanks are allowed, in which case
// blankValue_ is returned and the field stays empty. Unreadable text, such as a lone minus sign,
// yields min_ but stays as typed.
double TScSpinEdit::GetValue() {
  try {
    if (!Text().empty()) return StrToFloat(Text());
    if (allowBlank_) return blankValue_;
    SetText(FloatToStr(min_));
    return StrToFloat(Text());
  } catch (const Exception&) {
    return min_;
  }
}

// The formatted text is the only store of the value, so digits beyond decimals_ are lost to the
// next GetValue.
void TScSpinEdit::SetValue(double v) { SetText(FloatToStrF(CheckValue(v), ffFixed, 18, decimals_)); }

int TScSpinEdit::GetIntValue() {
  double v = GetValue();
  // Typed text may still be out of range, since it is clamped only on leaving the field or on a
  // step. Unlike the comparisons in CheckValue, fmax also turns a NaN into min_.
  if (RangeActive()) v = std::fmin(std::fmax(v, min_), max_);
  return RoundSaturated(v);
}

bool TScSpinEdit::CanChange() {
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  return allow;
}

void TScSpinEdit::DoButtonClick(TSpinButtonType Button) {
  if (OnButtonClick) OnButtonClick(this, Button);
}

// Arrow keys, page keys and wheel come through here, so they too raise OnButtonClick. It fires
// after the text is updated, even when the limit cut the step: 9.5 plus 1 with a maximum of 10
// gives 10 and still reports a click.
void TScSpinEdit::IncValue(double Step) {
  if (ReadOnly()) {
    MessageBeep(0);
    return;
  }
  if (!CanChange()) return;
  SetValue(GetValue() + Step);
  DoButtonClick(sbUp);
}

void TScSpinEdit::DecValue(double Step) {
  if (ReadOnly()) {
    MessageBeep(0);
    return;
  }
  if (!CanChange()) return;
  SetValue(GetValue() - Step);
  DoButtonClick(sbDown);
}

// ---- keys and wheel

void TScSpinEdit::KeyDown(WORD& Key, TShiftState Shift) {
  TScCustomEdit::KeyDown(Key, Shift);
  // Delete produces no character, so KeyPress cannot stop it. Setting Key to 0 also makes the
  // switch below skip it.
  if (!allowKeyEdit_ && Key == VK_DELETE) {
    Key = 0;
    MessageBeep(0);
  }
  switch (Key) {
    case VK_PRIOR: IncValue(pageSize_); break;
    case VK_NEXT: DecValue(pageSize_); break;
    case VK_UP: IncValue(increment_); break;
    case VK_DOWN: DecValue(increment_); break;
    default: break;
  }
}

bool TScSpinEdit::IsValidChar(char32_t Key) {
  const char32_t sep = FormatSettings.DecimalSeparator;
  const String text = Text();
  String sepText;
  // The text is searched as UTF-8, so the separator is encoded first; it may take more than one
  // byte.
  AppendUtf8(sepText, sep);
  bool ok;
  // A sign is accepted only at the very start and only once, a separator only once and not in
  // integer mode. Otherwise digits and control characters other than Enter pass.
  if (Key == U'+' || Key == U'-')
    ok = SelStart() == 0 && text.find_first_of("+-") == String::npos;
  else if (!integersOnly_ && Key == sep)
    ok = text.find(sepText) == String::npos;
  else
    ok = (Key >= U'0' && Key <= U'9') || (Key < 32 && Key != 13);
  // Without key editing only control characters (the clipboard keys) pass.
  if (!allowKeyEdit_ && (Key == 8 || Key >= 32)) ok = false;
  return ok;
}

void TScSpinEdit::KeyPress(char32_t& Key) {
  TScCustomEdit::KeyPress(Key);
  // A key the base already cleared is skipped without a beep.
  if (Key != 0 && !IsValidChar(Key)) {
    Key = 0;
    MessageBeep(0);
  }
}

bool TScSpinEdit::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  TScCustomEdit::DoMouseWheel(Shift, WheelDelta, MousePos);
  if (WheelDelta < 0) return DoMouseWheelDown(Shift, MousePos);
  return DoMouseWheelUp(Shift, MousePos);
}

bool TScSpinEdit::DoMouseWheelDown(TShiftState Shift, TPoint) {
  // Goes through DecValue, so on a read-only field the wheel beeps and changes nothing.
  DecValue(Shift.Contains(ssCtrl) ? pageSize_ : increment_);
  return true;
}

bool TScSpinEdit::DoMouseWheelUp(TShiftState Shift, TPoint) {
  IncValue(Shift.Contains(ssCtrl) ? pageSize_ : increment_);
  return true;
}

// ---- messages

void TScSpinEdit::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_SIZE:
      TScCustomEdit::Dispatch(M);
      ResizeButtons();
      return;
    // Paste and cut can arrive without a key press, so they are blocked here as well. Pasted text
    // does not pass IsValidChar; CM_EXIT brings it into a valid form.
    case WM_PASTE:
    case WM_CUT:
      if (allowKeyEdit_ && !ReadOnly()) TScCustomEdit::Dispatch(M);
      return;
    case CM_ENTER:
      SetEditRect();
      // With the left button down the focus came from a click, and selecting the whole text would
      // override the caret position the user chose.
      if (AutoSelect && !(GetKeyState(VK_LBUTTON) & 0x8000)) SelectAll();
      TScCustomEdit::Dispatch(M);
      return;
    case CM_EXIT:
      TScCustomEdit::Dispatch(M);
      SetEditRect();
      if (allowBlank_ && Text().empty()) return;
      // Leaving the field parses, clamps and reformats what was typed; unreadable text becomes
      // min_. An empty field stays empty only if blanks are allowed.
      SetValue(TextValue());
      return;
    case CM_ENABLEDCHANGED:
      TScCustomEdit::Dispatch(M);
      SetEditRect();
      return;
    default:
      break;
  }
  TScCustomEdit::Dispatch(M);
}
