/*
 * Runs a desk calculator in one window, with buttons it draws itself, a display panel and a paper
 * tape. Button clicks, calculator keys and pasted text all end in PressButton, which first offers
 * the operand and operation to the engine and then lets EntryStep edit the number being typed.
 * entry_ holds that number as text and operand_ the value to hand on. Evaluate brings the engine's
 * result back to the display, the tape and entry_. Layout must follow a change of size, font or
 * options, because painting and hit testing use the rectangles it stores.
 */
#include "controls/ec/eccalctl.h"

#include <algorithm>
#include <cmath>

#include "platform/visual/frame3d.h"
#include "platform/runtime/matherror.h"
#include "controls/ec/ecutf.h"
#include "platform/runtime/typinfo.h"
#include "platform/visual/typinfo_graphics.h"

namespace {
// Indexed by TEcCalculatorButton, so a label must stand at its button's place: cbEqual is 20 and
// finds "=". The assert below checks only the count, not the order.
const char* const kTapeLabel[] = {
    "  ", "  ", "  ", "CE", "C",  "+",  "-",  "*",  "/",  "  ", "  ", "  ", "  ", "  ", "  ", "  ",
    "  ", "  ", "  ", "  ", "=",  "1/", "-+", "%",  "SQ", "MC", "MR", "MS", "M+", "M-", "*"};
static_assert(sizeof(kTapeLabel) / sizeof(kTapeLabel[0]) == cbSubTotal + 1);

// Buttons that only edit the entry or the tape, and C, have no operation and give coNone.
TEcCalculatorOperation OperationOf(TEcCalculatorButton b) {
  switch (b) {
    case cbAdd: return coAdd;
    case cbSub: return coSub;
    case cbMul: return coMul;
    case cbDiv: return coDiv;
    case cbEqual: return coEqual;
    case cbInvert: return coInvert;
    case cbPercent: return coPercent;
    case cbSqrt: return coSqrt;
    case cbMemClear: return coMemClear;
    case cbMemRecall: return coMemRecall;
    case cbMemStore: return coMemStore;
    case cbMemAdd: return coMemAdd;
    case cbMemSub: return coMemSub;
    case cbSubTotal: return coSubTotal;
    default: return coNone;
  }
}

bool IsArithmetic(TEcCalculatorButton b) { return b >= cbAdd && b <= cbDiv; }

String Separator() {
  String s;
  AppendUtf8(s, FormatSettings.DecimalSeparator);
  return s;
}

// Counts characters, not bytes: UTF-8 continuation bytes (10xxxxxx) are passed over, so a
// separator of three bytes takes one column.
int CalcCtlChars(const String& s) {
  return static_cast<int>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}
}  // namespace

void TEcCalcPanel::Click() {
  TPanel::Click();
  if (Parent() && Parent()->CanFocus()) Parent()->SetFocus();
}

TEcCustomCalculator::TEcCustomCalculator(TComponent* AOwner, bool AsPopup)
    : TEcCustomControl(AOwner), popup_(AsPopup) {
  ControlStyle.Include(csFramed);
  // A drop-down holds the capture its edit gave it; a button release must
  // not take it away.
  if (popup_) ControlStyle.Exclude(csCaptureMouse);
  SetColor(clBtnFace);
  SetTabStop(true);
  Font()->SetName("MS Sans Serif");
  Font()->SetSize(8);
  panel_ = new TEcCalcPanel(this);
  panel_->SetParent(this);
  panel_->SetParentFont(false);
  panel_->Font()->SetName("Courier New");
  panel_->Font()->SetSize(10);
  panel_->SetAlignment(taLeftJustify);
  panel_->SetBevelOuter(bvLowered);
  panel_->SetBorderStyle(bsNone);
  panel_->SetBevelWidth(2);
  panel_->SetColor(clWindow);
  panel_->SetCaption("0 ");
  Colors.SetColorScheme(cscalcCustom);  // the Windows colours, not marked as that scheme
  // Connected only after the scheme is set, because ColorsChanged uses tape_, which is created on
  // the next line.
  Colors.OnChange = [this](TObject*) { ColorsChanged(); };
  tape_ = std::make_unique<TEcCalcTape>(this);
  tape_->OnFontChange = [this](TObject*) {
    panel_->Font()->Assign(*tape_->Font());
    Layout();
    Invalidate();
  };
  engine_.Decimals = 2;
  // The inherited version is called by name, since tapeHeight_ has no value yet for Layout to use;
  // Layout follows by hand below.
  TEcCustomControl::SetBounds(Left(), Top(), 200, 140);
  // 140 / 3 gives 46, the default that RegisterEcCalcCtl states for TapeHeight.
  tapeHeight_ = Height() / 3;
  Layout();
  ClearAll();
}

TEcCustomCalculator::~TEcCustomCalculator() {
  // Both handlers capture this and reach into other members, so they are cut off before the
  // members are destroyed.
  Colors.OnChange = nullptr;
  tape_->OnFontChange = nullptr;
}

// A bordered calculator gets the sunken client edge; a drop-down keeps a
// plain border as well.
void TEcCustomCalculator::CreateParams(TCreateParams& Params) {
  TEcCustomControl::CreateParams(Params);
  if (borderStyle_ == bsSingle) Params.Style |= WS_BORDER;
  // Assigned, not or-ed: a drop-down drops the styles the inherited call has set.
  if (popup_) Params.Style = WS_POPUP | WS_BORDER;
  if (borderStyle_ == bsSingle && (ctl3D_ || popup_)) {
    if (!popup_) Params.Style &= ~WS_BORDER;
    Params.ExStyle |= WS_EX_CLIENTEDGE;
  }
}

void TEcCustomCalculator::CreateWnd() {
  TEcCustomControl::CreateWnd();
  Layout();
  // A new window starts a new calculation. This also holds when the window is recreated for
  // another border, so the number being typed does not outlive that change.
  ClearAll();
  panel_->SetColor(Colors.GetColor(TEcCalcColors::Display));
}

void TEcCustomCalculator::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // Sized from the top edge with the tape shown: the tape takes the change.
  if (panel_ && tape_->ShowTape && AHeight != Height() && ATop != Top())
    tapeHeight_ = std::max(30, tapeHeight_ + AHeight - Height());
  // Comes after the test above, which needs the old Top and Height. With a tape of 46, growing
  // from 140 to 160 by the top edge makes the tape 46 + 160 - 140 = 66; it does not shrink below
  // 30 this way.
  TEcCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (panel_) Layout();
}

void TEcCustomCalculator::SetBorderStyle(TBorderStyle Value) {
  if (Value == borderStyle_) return;
  borderStyle_ = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TEcCustomCalculator::SetCtl3D(bool Value) {
  if (Value == ctl3D_) return;
  ctl3D_ = Value;
  // A value set here ends the following of the parent. The message below reaches Dispatch, which
  // renews the border and the layout.
  parentCtl3D_ = false;
  Perform(CM_CTL3DCHANGED);
}

void TEcCustomCalculator::ColorsChanged() {
  panel_->SetColor(Colors.GetColor(TEcCalcColors::Display));
  panel_->Font()->SetColor(Colors.GetColor(TEcCalcColors::DisplayTextColor));
  // Font and colours are tied both ways: here the text colour goes to the control's font, and
  // CM_FONTCHANGED in Dispatch takes the font's colour back into Colors.
  if (!(ComponentState() & csLoading)) Font()->SetColor(Colors.GetColor(TEcCalcColors::DisplayTextColor));
  tape_->SetTapeColor(Colors.GetColor(TEcCalcColors::Display));
  Invalidate();
}

void TEcCustomCalculator::SetColors(const TEcCalcColors* Value) {
  // The handler is kept over Assign, and ColorsChanged is then called directly, so the new colours
  // show without depending on a notification.
  const TNotifyEvent keep = Colors.OnChange;
  Colors.Assign(*Value);
  Colors.OnChange = keep;
  ColorsChanged();
}

void TEcCustomCalculator::SetMemory(long double Value) {
  if (Value == engine_.Memory) return;
  engine_.Memory = Value;
  Layout();
  // MC and MR change colour when the memory becomes 0 or stops being 0.
  Invalidate();
}

void TEcCustomCalculator::SetOperand(long double Value) {
  // A value already on top of the stack is not pushed a second time, and the display then stays as
  // it is.
  if (Value != engine_.TopOperand()) PushOperand(Value);
}

// Changes the entry text only; the panel, operand_ and the engine keep what they have. A text of
// blanks gives an empty entry.
void TEcCustomCalculator::SetDisplayStr(const String& Value) {
  const std::size_t p = Value.find_first_not_of(' ');
  entry_ = p == String::npos ? String() : Value.substr(p);
}

void TEcCustomCalculator::SetMaxPaperCount(int Value) {
  if (Value == tape_->MaxPaperCount) return;
  tape_->MaxPaperCount = Value;
  if (tape_->ListBox()) tape_->ListBox()->Invalidate();
  Invalidate();
}

void TEcCustomCalculator::SetTapeHeight(int Value) {
  if (Value == tapeHeight_) return;
  tapeHeight_ = Value;
  Layout();
  Invalidate();
}

void TEcCustomCalculator::TapeLineChosen(const String& Line) {
  // Drops item counts such as "003", while "0.50" passes as a number.
  if (Line.empty() || (Line[0] == '0' && Line.compare(0, 2, "0.") != 0)) return;
  // The operator column at the end of the line is cut off, counted in characters: 20 characters
  // with an OperatorWidth of 3 leave 17.
  const int keep = std::max(0, CalcCtlChars(Line) - tape_->OperatorWidth);
  String number;
  int n = 0;
  // n counts characters while i steps over bytes, so a separator of several bytes is neither split
  // nor counted more than once.
  for (std::size_t i = 0; i < Line.size() && n < keep; ++n) {
    std::size_t k = 1;
    while (i + k < Line.size() && (static_cast<unsigned char>(Line[i + k]) & 0xC0) == 0x80) ++k;
    number += Line.substr(i, k);
    i += k;
  }
  double v = 0;
  if (!TryStrToFloat(Trim(number), v)) return;  // a separator or count line
  SetDisplay(v);
  operand_ = v;
  // Goes straight to the engine, because the display and operand_ are already set; a number that
  // is on top already is not pushed twice.
  if (static_cast<long double>(v) != engine_.TopOperand()) engine_.PushOperand(v);
  // The entry takes the number as the tape prints it, so that the next operator can print the same
  // text again.
  SetDisplayStr(Trim(number));
  if (CanFocus()) SetFocus();
}

void TEcCustomCalculator::SetDecimals(int Value) {
  engine_.Decimals = Value;
  Layout();
  Invalidate();
}

void TEcCustomCalculator::SetOptions(TEcCalculatorOptions Value) {
  options_ = Value;
  // The tape and the engine keep their own copies of these two options, so options_ must be
  // changed through this method.
  tape_->ShowTape = Value.Contains(coShowTape);
  tape_->SetVisible(tape_->ShowTape);
  engine_.SeparatePercent = Value.Contains(coShowSeparatePercent);
  Layout();
  Invalidate();
}

// The display panel's place and the tape's line width; the button grid
// takes the rest of the client area.
void TEcCustomCalculator::Layout() {
  const int cw = ClientWidth();
  const int G = Width() > 200 ? 4 : 2, M = Width() > 200 ? 6 : 4;
  int D, L = M, W, S = 0;
  if (options_.Contains(coShowMemoryButtons)) {
    W = (cw - 3 * M - 4 * G) / 6;
    S = cw - 2 * M - 6 * W - 4 * G;
    D = 4 * G + 5 * W + S + W;
  } else {
    int R = cw - 2 * M - 4 * G;
    W = R / 5;
    L = R / 6 >= 4 ? M + 2 : R / 6 >= 2 ? M + 1 : M;
    D = 4 * G + 5 * W;
  }
  TCanvas* c = Canvas();
  c->SetFont(*Font());
  const int panelHeight = c->TextHeight("0") + GetSystemMetrics(SM_CYBORDER) * (ctl3D_ ? 8 : 6);
  // The panel's height came from the control's own font, but columns are measured in the panel's
  // font, which follows the tape's.
  c->SetFont(*panel_->Font());
  // Average width of 11 characters, at least 1 because the line width is divided by it.
  const int F = std::max(1, static_cast<int>(std::lround(c->TextWidth(" 0123456789") / 11.0)));
  const int oldWidth = tape_->LineWidth;
  if (tape_->ShowTape) {
    // The panel is 18 narrower than the tape above it. The line width is counted from the panel's
    // width, since ShowText aligns with the same number.
    D -= 18;
    tape_->SetBounds(L, L, D + 18, tapeHeight_);
    panel_->SetBounds(L + 2, tapeHeight_ + 2 * L, D, panelHeight);
    tape_->LineWidth = (D + 18 - 18 - F / 2) / F;
    LayoutButtons(L, M, G, W, S, 2 * L + panelHeight + tapeHeight_ + L);
  } else {
    panel_->SetBounds(L, L, D, panelHeight);
    // Whole columns after half a character is set aside: D = 192 and F = 8 give (192 - 4) / 8 =
    // 23.
    tape_->LineWidth = (D - F / 2) / F;
    LayoutButtons(L, M, G, W, S, 2 * L + panelHeight);
  }
  // The lines are padded for a certain width, so the tape is redone only when that number has
  // changed.
  if (tape_->LineWidth != oldWidth) tape_->RefreshDisplays();
}

void TEcCustomCalculator::LayoutButtons(int L, int, int G, int W, int S, int top) {
  static const TEcCalculatorButton keypad[4][5] = {{cb7, cb8, cb9, cbDiv, cbSqrt},
                                                   {cb4, cb5, cb6, cbMul, cbPercent},
                                                   {cb1, cb2, cb3, cbSub, cbInvert},
                                                   {cb0, cbChangeSign, cbDecimal, cbAdd, cbEqual}};
  static const char* const keypadCaption[4][5] = {{"7", "8", "9", "/", "Sqrt"},
                                                   {"4", "5", "6", "*", "%"},
                                                   {"1", "2", "3", "-", "1/x"},
                                                   {"0", "+/-", "", "+", "="}};
  // Everything is hidden first, so a button whose option has been switched off keeps no rectangle
  // that could still be clicked.
  for (TEcButtonInfo& b : buttons_) b = TEcButtonInfo{};
  const int H = std::max(1, (ClientHeight() - top - L - 4 * G) / 5);
  // The five rows are set from the bottom up, and rounding leaves its rest above them. With a
  // client height of 140, top = 30, L = 4 and G = 2, H is 98 / 5 = 19 and Y0 is 140 - 4 - 95 - 8 =
  // 33, 3 below top.
  const int Y0 = ClientHeight() - L - 5 * H - 4 * G;
  const bool memory = options_.Contains(coShowMemoryButtons);
  const int X0 = memory ? L + W + S : L;
  auto place = [&](TEcCalculatorButton b, int x, int y, int w, const String& caption) {
    buttons_[b] = TEcButtonInfo{TRect{x, y, x + w, y + H}, caption, true};
  };
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 5; ++c)
      place(keypad[r][c], X0 + c * (W + G), Y0 + (r + 1) * (H + G), W,
            keypad[r][c] == cbDecimal ? Separator() : String(keypadCaption[r][c]));
  if (memory) {
    const TEcCalculatorButton mem[] = {cbMemClear, cbMemRecall, cbMemStore, cbMemAdd, cbMemSub};
    const char* const caption[] = {"MC", "MR", "MS", "M+", "M-"};
    for (int r = 0; r < 5; ++r) place(mem[r], L, Y0 + r * (H + G), W, caption[r]);
  }
  const bool clearTape = options_.Contains(coShowClearTapeButton);
  const int n = clearTape ? 4 : 3, span = clearTape ? G + 5 * W : G + 4 * W;
  // The top row shares the width of the columns below among fewer, wider buttons. With four
  // buttons, W = 31 and G = 2, span is 157 and E is 39; the 1 left over goes in before the last
  // button.
  const int E = span / n, rest = span - n * E;
  const TEcCalculatorButton top3[] = {cbTape, cbBack, cbClearEntry, cbClear};
  const char* const topCaption[] = {"CT", "Back", "CE", "C"};
  // Without the tape button the row begins one column further in, above the second keypad column.
  int x = clearTape ? X0 : X0 + W + G;
  for (int i = clearTape ? 0 : 1, k = 0; i < 4; ++i, ++k) {
    if (k > 0 && rest > 3 - k) ++x;  // spread the rounding remainder
    place(top3[i], x, Y0, E, topCaption[i]);
    x += E + G;
  }
}

// The range tests depend on the order of TEcCalculatorButton, so a new button must be put into its
// own group there. What matches no range, such as 1/x or Sqrt, gets the function colour.
TColor TEcCustomCalculator::ButtonColor(TEcCalculatorButton b) const {
  if (b >= cbMemClear && b <= cbMemSub)
    return (b == cbMemClear || b == cbMemRecall) && engine_.Memory == 0
               ? Colors.GetColor(TEcCalcColors::DisabledMemoryButtons)
               : Colors.GetColor(TEcCalcColors::MemoryButtons);
  if (b >= cbTape && b <= cbClear) return Colors.GetColor(TEcCalcColors::EditButtons);
  if (IsArithmetic(b) || b == cbEqual) return Colors.GetColor(TEcCalcColors::OperatorButtons);
  if ((b >= cb0 && b <= cb9) || b == cbDecimal) return Colors.GetColor(TEcCalcColors::NumberButtons);
  return Colors.GetColor(TEcCalcColors::FunctionButtons);
}

void TEcCustomCalculator::Paint() {
  // The display sits sunken in a 3-D calculator, framed in a flat one.
  panel_->SetBevelOuter(ctl3D_ ? bvLowered : bvNone);
  panel_->SetBorderStyle(ctl3D_ ? bsNone : bsSingle);
  TCanvas* c = Canvas();
  c->Brush()->SetColor(clBtnFace);
  c->FillRect(ClientRect());
  c->SetFont(*Font());
  for (int i = cbTape; i <= cbMemSub; ++i) {
    const TEcButtonInfo& b = buttons_[i];
    if (!b.Visible) continue;
    TRect r = b.Rect;
    const bool down = pressed_ == i;
    // Swapping light and shadow makes the held button look sunken.
    Frame3D(c, r, down ? clBtnShadow : clBtnHighlight, down ? clBtnHighlight : clBtnShadow, 1);
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(r);
    c->Font()->SetColor(ButtonColor(static_cast<TEcCalculatorButton>(i)));
    TRect t = b.Rect;
    c->DrawText(b.Caption, t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  if (Focused()) {
    // The focus has no button of its own; "=" carries the mark for the whole calculator.
    TRect f = buttons_[cbEqual].Rect;
    c->DrawFocusRect(TRect{f.Left + 3, f.Top + 3, f.Right - 3, f.Bottom - 3});
  }
}

TEcCalculatorButton TEcCustomCalculator::ButtonAt(int X, int Y) const {
  for (int i = cbTape; i <= cbMemSub; ++i)
    if (buttons_[i].Visible && PtInRect(buttons_[i].Rect, Point(X, Y))) return static_cast<TEcCalculatorButton>(i);
  // The gaps between buttons belong to none.
  return cbNone;
}

void TEcCustomCalculator::RepaintButton(TEcCalculatorButton Button) {
  if (!HandleAllocated() || Button == cbNone) return;
  const TRect r = buttons_[Button].Rect;
  InvalidateRect(Handle(), &r, false);
  // Paints at once instead of waiting for the message loop; otherwise a key press could be over
  // before its button was ever seen pressed.
  Update();
}

void TEcCustomCalculator::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) {
    SetFocus();
    TEcCalculatorButton b = ButtonAt(X, Y);
    // With an empty memory MC and MR are greyed and do not react to the mouse.
    if ((b == cbMemClear || b == cbMemRecall) && engine_.Memory == 0) return;
    pressed_ = b;
    // Tells PressButton that the mouse has already set pressed_ and drawn the button.
    mousePressed_ = b != cbNone;
    RepaintButton(b);
  }
  TEcCustomControl::MouseDown(Button, Shift, X, Y);
}

void TEcCustomCalculator::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (pressed_ == cbNone) return;
  const TEcCalculatorButton b = pressed_;
  RepaintButton(b);
  // The button works on release, and only if the pointer is still over it, so dragging away
  // cancels the click.
  if (PtInRect(buttons_[b].Rect, Point(X, Y))) PressButton(b);
  pressed_ = cbNone;
  mousePressed_ = false;
  RepaintButton(b);
  TEcCustomControl::MouseUp(Button, Shift, X, Y);
}

// Uses the absolute value of Decimals, so 2 and -2 both show 1234.5 as 1234.50. Fixed format has
// no thousands separators, which lets ReadEntry read the text back.
String TEcCustomCalculator::FormatValue(long double Value) const {
  if (engine_.Decimals != 0)
    return FloatToStrF(static_cast<double>(Value), ffFixed, 18, std::abs(engine_.Decimals));
  return FloatToStr(static_cast<double>(Value));
}

// Raises an exception when the entry is no number, for example when it is empty; within
// PressButton this ends in ShowError.
long double TEcCustomCalculator::ReadEntry() const { return StrToFloat(entry_); }

void TEcCustomCalculator::ShowText(const String& S) {
  // Pads on the left so the text ends two columns before the line's end: with a LineWidth of 23,
  // "12.50" gets 16 blanks before it and 2 after. A longer text gets no padding in front.
  panel_->SetCaption(String(std::max(0, tape_->LineWidth - CalcCtlChars(S) - 2), ' ') + S + "  ");
}

void TEcCustomCalculator::SetDisplay(long double Value) {
  // Set before formatting, so display_ has the value even if it cannot be shown.
  display_ = Value;
  try {
    ShowText(FormatValue(Value));
  } catch (const Exception&) {
    ShowError();
  }
}

void TEcCustomCalculator::ShowError() {
  ShowText("******");
  // csLocked replaces the other states. Without csValid Evaluate does nothing, and PressButton
  // offers no operand to the engine while the lock is on.
  engine_.State = {csLocked};
  MessageBeep(0);
}

// Leaves lastButton_ alone; PressButton sets it when the key is done.
void TEcCustomCalculator::ClearAll() {
  engine_.ClearAll();
  operand_ = 0;
  display_ = 0;
  entry_ = "0";
  pendingMinus_ = false;
  decimalTyped_ = false;
  tape_->InitializeTape();
  ShowText("0");
}

void TEcCustomCalculator::PushOperand(long double Value) {
  engine_.PushOperand(Value);
  operand_ = Value;
  SetDisplay(Value);
}

// Works in two steps: the first chain deals with the engine, the second with the entry, the tape
// or the memory buttons' look. Exceptions from either are shown as an error on the display.
void TEcCustomCalculator::PressButton(TEcCalculatorButton Button) {
  // A key shows its button pressed for the time it works.
  const TEcCalculatorButton shown = Button;
  if (!mousePressed_) {
    pressed_ = Button;
    RepaintButton(Button);
  }
  try {
    const TEcCalculatorButton last = lastButton_;
    if (Button == cbClear && last != cbClear) {
      ClearAll();
      tape_->SpaceTape(TapeSeparatorChar);
    } else if (engine_.State.Has(csLocked)) {
      MessageBeep(0);
    } else if (Button == cbEqual && (last == cbNone || last == cbClear || last == cbEqual)) {
      // Also reached by "=" as the first key or after C. Changing Button makes lastButton_ and
      // OnButtonPressed see a clear, while shown still names the button to repaint.
      Button = cbClear;  // a repeated "=" clears
      ClearAll();
    } else if (last == cbPercent && (IsArithmetic(Button) || Button == cbEqual)) {
      // After a percent the operator goes to the engine without AddOperand, so operand_ is not
      // offered again.
      Evaluate(Button);
    } else if ((last == cbEqual || last == cbMemRecall) && IsArithmetic(Button)) {
      // The calculation goes on from the entry text, that is from the number as shown: with 2
      // decimals, 10 / 3 = leaves "3.33", and a following + starts from 3.33.
      if (engine_.AddOperand(ReadEntry(), OperationOf(Button))) Evaluate(Button);
    } else if (Button == cbMemStore) {
      if (last != cbEqual)
        Evaluate(Button);
      else
        engine_.Memory = display_;
    } else if (engine_.AddOperand(operand_, OperationOf(Button))) {
      // Digits and other keys without an operation also come through the condition above, as
      // coNone.
      Evaluate(Button);
      // The result leaves the stack and becomes the operand that the next key hands over.
      if (Button == cbEqual || Button == cbInvert || Button == cbSqrt) operand_ = engine_.PopOperand();
    }
    if (Button == cbTape) {
      TStrings* lines = tape_->Tape();
      lines->BeginUpdate();
      // The lines are blanked one by one, not deleted, so their number stays the same.
      for (int i = 0; i < lines->Count(); ++i) lines->Put(i, String());
      lines->EndUpdate();
      tape_->RefreshDisplays();
    } else if (Button == cbBack || Button == cbClearEntry || (Button >= cb0 && Button <= cbDecimal) ||
               Button == cbChangeSign) {
      EntryStep(Button);
    } else if (Button == cbMemClear || Button == cbMemStore || Button == cbMemAdd || Button == cbMemSub) {
      RepaintButton(cbMemClear);  // MC and MR are greyed while the memory is 0
      RepaintButton(cbMemRecall);
    }
  } catch (const Exception&) {
    ShowError();
  }
  // A held mouse button releases it on its own.
  if (!(Focused() && GetKeyState(VK_LBUTTON) < 0)) {
    pressed_ = cbNone;
    mousePressed_ = false;
    RepaintButton(shown);
  }
  // Must wait until here: Evaluate compares its button with the previous one to notice a repeated
  // operator.
  lastButton_ = Button;
  // Called last, so a handler finds the calculator with this key fully done.
  if (OnButtonPressed) OnButtonPressed(this, Button);
}

// Carries out the operation in the engine, then shows the result and prints the tape. Only the
// arithmetic keys, "=", % and cbNone print a line.
void TEcCustomCalculator::Evaluate(TEcCalculatorButton Button) {
  if (!engine_.State.Has(csValid)) return;
  try {
    if (!engine_.AddOperation(OperationOf(Button))) return;
    SetDisplay(engine_.TopOperand());
    const String label = kTapeLabel[Button];
    if (IsArithmetic(Button) && lastButton_ == Button)
      tape_->AddToTape(FormatValue(operand_), label);
    else if (IsArithmetic(Button) || Button == cbNone || Button == cbEqual || Button == cbPercent)
      tape_->AddToTape(entry_, label);
    if (Button == cbEqual && engine_.LastOperation == coEqual) {
      // At least three digits, zeros in front: an OperationCount of 1 prints as 002.
      if (options_.Contains(coShowItemCount)) tape_->AddToTapeLeft(Format("%3.3d", engine_.OperationCount + 1));
      tape_->AddToTape(FormatValue(display_), "*");
      tape_->SpaceTape(TapeSeparatorChar);
    }
    // Only now, because the tape lines above still need the entry as it was typed.
    entry_ = FormatValue(display_);
  } catch (const Exception&) {
    ShowError();
  }
}

// Edits entry_ for one key and keeps operand_ and the engine's state in step. csClear means that
// the next digit or separator begins a new number.
void TEcCustomCalculator::EntryStep(TEcCalculatorButton Button) {
  const String sep = Separator();
  const bool adding = engine_.Decimals < 0;
  // With Decimals at -2 the entry starts as "0.00", and each digit is added at the end before the
  // separator moves one place right: 1, 2, 5 give 0.01, 0.12, 1.25. An entry without a separator
  // is left alone.
  auto shiftPoint = [&](int by) {  // adding-machine entry: move the separator
    size_t p = entry_.find(sep);
    if (p == String::npos) return;
    String digits = entry_.substr(0, p) + entry_.substr(p + sep.size());
    long long at = static_cast<long long>(p) + by;
    at = std::clamp<long long>(at, 0, static_cast<long long>(digits.size()));
    entry_ = digits.substr(0, at) + sep + digits.substr(at);
    while (entry_.size() > 1 && entry_[0] == '0' && entry_.compare(1, sep.size(), sep) != 0) entry_.erase(0, 1);
    if (entry_.compare(0, sep.size(), sep) == 0) entry_.insert(0, "0");
  };
  switch (Button) {
    case cbDecimal:
      if (engine_.State.Has(csClear)) {
        entry_ = "0" + sep;
        ShowText(entry_);
        // Stops shiftPoint, so digits typed after the separator stay where they are put.
        decimalTyped_ = true;
        engine_.State = {csValid};
      } else if (entry_.find(sep) == String::npos) {
        // Reached only when the entry has no separator yet; a second one is ignored.
        if (entry_.empty()) entry_ = "0";
        entry_ += sep;
        operand_ = ReadEntry();
        ShowText(entry_);
        engine_.State = {csValid};
        decimalTyped_ = true;
      }
      return;
    case cbBack:
      // There is nothing to take back from an empty or zero entry.
      if (entry_.empty() || ReadEntry() == 0) return;
      // Removing the only character leaves no number to read, so the display goes to 0 and the
      // next digit starts afresh.
      if (CalcCtlChars(entry_) < 2) {
        operand_ = 0;
        pendingMinus_ = false;
        SetDisplay(0);
        engine_.State = {csValid, csClear};
        return;
      }
      // The separator moves left before the last digit goes: "1.25" becomes "0.125" and then
      // "0.12", the reverse of typing.
      if (adding && !decimalTyped_) shiftPoint(-1);
      entry_.pop_back();
      operand_ = ReadEntry();
      ShowText(entry_);
      return;
    case cbClearEntry:
      // Only the number in hand is dropped; this step calls nothing on the engine.
      entry_.clear();
      operand_ = 0;
      pendingMinus_ = false;
      SetDisplay(0);
      return;
    case cbChangeSign:
      if (!entry_.empty() && entry_ != "-") {
        if (entry_[0] == '-')
          entry_.erase(0, 1);
        else
          entry_.insert(0, "-");
        operand_ = ReadEntry();
        ShowText(entry_);
        display_ = operand_;
      } else {
        operand_ = 0;
        // With no number yet the sign is remembered for the next digit: CE, +/- and 5 give -5. A
        // second +/- takes it back.
        pendingMinus_ = !pendingMinus_;
        SetDisplay(0);
        // SetDisplay does not touch the entry, so the lone sign is stored here; it brings the next
        // +/- back to this branch.
        entry_ = pendingMinus_ ? "-" : "";
        engine_.State = {csValid, csClear};
      }
      return;
    default: break;
  }
  // A digit.
  if (engine_.LastOperation == coEqual) ClearAll();
  if (engine_.State.Has(csClear)) {
    entry_ = adding ? "0" + sep + String(static_cast<size_t>(-engine_.Decimals), '0') : String();
    if (!adding) decimalTyped_ = false;
  }
  // Relies on cb0 to cb9 following one another in the enum.
  entry_ += static_cast<char>('0' + (Button - cb0));
  if (pendingMinus_) {
    entry_.insert(0, "-");
    pendingMinus_ = false;
  }
  if (adding && !decimalTyped_) shiftPoint(1);
  operand_ = ReadEntry();
  // A plain zero stays a single "0" and keeps csClear, so 0 followed by 7 gives "7" and not "07".
  // With a separator the zeros count, as in "0.0", and the entry is kept.
  if (operand_ == 0 && entry_.find(sep) == String::npos) {
    entry_ = "0";
    SetDisplay(0);
    engine_.State = {csValid, csClear};
  } else {
    display_ = operand_;
    ShowText(entry_);
    engine_.State = {csValid};
  }
}

void TEcCustomCalculator::CopyToClipboard() { Clipboard()->SetAsText(DisplayText()); }

void TEcCustomCalculator::PasteFromClipboard() {
  const String text = Clipboard()->AsText();
  // An empty clipboard leaves the running calculation alone, which TypeText would have cleared.
  if (text.empty()) return;
  TypeText(text, true);
}

// Clears everything and types the characters of Text that belong to a
// number or an operation (all of them when not Filtered).
void TEcCustomCalculator::TypeText(const String& Text, bool Filtered) {
  ClearAll();
  String separator;
  AppendUtf8(separator, FormatSettings.DecimalSeparator);
  for (std::size_t i = 0; i < Text.size();) {
    // Characters beyond ASCII do nothing here, unless one is the separator.
    char32_t c = static_cast<unsigned char>(Text[i]);
    // Length in bytes of the UTF-8 character at i, found by counting its continuation bytes.
    std::size_t n = 1;
    while (i + n < Text.size() && (static_cast<unsigned char>(Text[i + n]) & 0xC0) == 0x80) ++n;
    if (c >= 0x80) c = Text.compare(i, n, separator) == 0 ? FormatSettings.DecimalSeparator : 0;
    i += n;
    if (c == 0) continue;
    // Filtering keeps out characters that KeyPress would take as commands, such as @ for the
    // square root or r for 1/x.
    const bool wanted = c == U'%' || c == U'*' || c == U'+' || c == U'-' || c == U'.' || c == U'/' ||
                        (c >= U'0' && c <= U'9') || c == U'=' || c == FormatSettings.DecimalSeparator;
    if (Filtered && !wanted) continue;
    char32_t key = c;
    KeyPress(key);
  }
}

void TEcCustomCalculator::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_ERASEBKGND:
      M.Result = 1;  // Paint covers everything
      return;
    case CM_ENTER:
    case CM_EXIT:
      TEcCustomControl::Dispatch(M);
      RepaintButton(cbEqual);  // its focus mark
      return;
    case WM_KILLFOCUS:
      TEcCustomControl::Dispatch(M);
      Invalidate();
      return;
    case CM_FONTCHANGED:
      TEcCustomControl::Dispatch(M);
      panel_->SetColor(Colors.GetColor(TEcCalcColors::Display));
      // The colour of a newly set font becomes the display's text colour.
      Colors.SetDisplayTextColor(Font()->Color());
      Layout();
      Invalidate();
      return;
    case CM_CTL3DCHANGED:
      TEcCustomControl::Dispatch(M);
      // Only a single border looks different with Ctl3D, so only then is a new window needed. The
      // layout is renewed in any case, because the panel's height depends on ctl3D_.
      if (HandleAllocated() && borderStyle_ == bsSingle) RecreateWnd();
      Layout();
      Invalidate();
      return;
    case CM_VISIBLECHANGED:
      TEcCustomControl::Dispatch(M);
      // Showing the calculator must not bring up a tape that the options hide.
      tape_->SetVisible(tape_->ShowTape);
      return;
    case WM_GETDLGCODE:
      TEcCustomControl::Dispatch(M);
      // A drop-down is a window of its own: its owner closes it on Tab.
      if (popup_) M.Result |= DLGC_WANTTAB;
      return;
    case WM_SETTEXT:
      // The text is typed key by key, so "12+3=" is calculated. A null pointer counts as an empty
      // text and just clears.
      TypeText(M.LParam ? String(reinterpret_cast<const char*>(M.LParam)) : String(), false);
      M.Result = 1;
      return;
    case WM_GETTEXTLENGTH:
      M.Result = static_cast<LRESULT>(DisplayText().size());
      return;
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<char*>(M.LParam);
      const auto size = static_cast<size_t>(M.WParam);
      M.Result = 0;
      if (!buffer || size == 0) return;
      const String text = DisplayText();
      // One byte is kept for the closing zero: a buffer of 8 takes at most 7 bytes of text. The
      // result does not count the zero.
      const size_t n = std::min(text.size(), size - 1);
      std::copy_n(text.data(), n, buffer);
      buffer[n] = '\0';
      M.Result = static_cast<LRESULT>(n);
      return;
    }
    default:
      TEcCustomControl::Dispatch(M);
  }
}

void TEcCustomCalculator::KeyPress(char32_t& Key) {
  // Key is passed by reference, so the inherited call may change it; a key set to 0 presses
  // nothing.
  TEcCustomControl::KeyPress(Key);
  TEcCalculatorButton b = cbNone;
  switch (Key) {
    case 3:
      CopyToClipboard();
      return;
    case 22:
      PasteFromClipboard();
      return;
    // Most codes below 32 are Ctrl with the letter at that place in the alphabet, so 12 is Ctrl+L
    // for MC; 8 is also Backspace and 27 is Esc.
    case 8: b = cbBack; break;
    case 12: b = cbMemClear; break;
    case 16: b = cbMemAdd; break;
    case 18: b = cbMemRecall; break;
    case 19: b = cbMemSub; break;
    case 20: b = cbTape; break;
    case 27: b = cbClear; break;
    case U'%': b = cbPercent; break;
    case U'*': b = cbMul; break;
    case U'+': b = cbAdd; break;
    case U'-': b = cbSub; break;
    // The point works as the separator key even where the regional separator is another character.
    case U'.': b = cbDecimal; break;
    case U'/': b = cbDiv; break;
    case U'=': b = cbEqual; break;
    case U'@': b = cbSqrt; break;
    case U'r': b = cbInvert; break;
    default:
      if (Key >= U'0' && Key <= U'9')
        b = static_cast<TEcCalculatorButton>(cb0 + (Key - U'0'));
      else if (Key != 0 && Key == FormatSettings.DecimalSeparator)
        b = cbDecimal;
  }
  if (b != cbNone) PressButton(b);
}

void TEcCustomCalculator::KeyDown(WORD& Key, TShiftState Shift) {
  TEcCustomControl::KeyDown(Key, Shift);
  // Compares the whole shift state, so these keys work only with no modifier held.
  if (Shift == TShiftState{}) {
    if (Key == VK_DELETE) PressButton(cbClearEntry);
    else if (Key == VK_F9) PressButton(cbChangeSign);
    else if (Key == VK_RETURN) PressButton(cbEqual);
  } else if (Shift == TShiftState{ssCtrl} && Key == 'M') {
    // Ctrl+M and Enter both arrive in KeyPress as character 13, so the two are told apart here by
    // key code, and KeyPress does not handle 13.
    PressButton(cbMemStore);
  }
}

String TEcCustomCalculator::TapeSeparatorText() const {
  String s;
  AppendUtf8(s, TapeSeparatorChar);
  return s;
}

void TEcCustomCalculator::SetTapeSeparatorText(const String& Value) {
  const std::u32string p = EcWide(Value);
  // Only the first character counts, and an empty text keeps the old separator.
  if (!p.empty()) TapeSeparatorChar = p[0];
}

// The unit's classes, for window descriptions; run once through RegisterEcLibrary.
void RegisterEcCalcCtl() {
  const TRegisterClass<TEcCustomCalculator, TCustomControl> regCustom("TEcCustomCalculator", {});
  const TRegisterClass<TEcCalculator, TEcCustomCalculator> regCalc("TEcCalculator", {
      Text("About", &TEcCalculator::About, &TEcCalculator::SetAbout, EcVersionStr),
      Enum("BorderStyle", &TEcCalculator::BorderStyle, &TEcCalculator::SetBorderStyle, TNames{"bsNone", "bsSingle"},
           bsNone),
      Object("Colors", &TEcCalculator::GetColors),
      Bool("Ctl3D", &TEcCalculator::Ctl3D, &TEcCalculator::SetCtl3D, true),
      Bool("ParentCtl3D", &TEcCalculator::ParentCtl3D, &TEcCalculator::SetParentCtl3D, true),
      Int("Decimals", &TEcCalculator::Decimals, &TEcCalculator::SetDecimals, 2),
      Object("LabelInfo", &TEcCalculator::LabelInfo),
      Int("MaxPaperCount", &TEcCalculator::MaxPaperCount, &TEcCalculator::SetMaxPaperCount, 9999),
      Set("Options", &TEcCalculator::Options, &TEcCalculator::SetOptions,
          TNames{"coShowItemCount", "coShowMemoryButtons", "coShowClearTapeButton", "coShowTape",
                 "coShowSeparatePercent"},
          TEcCalculatorOptions{coShowItemCount, coShowMemoryButtons}),
      Object("TapeFont", &TEcCalculator::TapeFont),
      Int("TapeHeight", &TEcCalculator::TapeHeight, &TEcCalculator::SetTapeHeight, 46),
      Text("TapeSeparatorChar", &TEcCalculator::TapeSeparatorText, &TEcCalculator::SetTapeSeparatorText, "_"),
      Event("OnButtonPressed", &TEcCalculator::OnButtonPressed),
      Event("AfterEnter", &TEcCalculator::AfterEnter),
      Event("AfterExit", &TEcCalculator::AfterExit),
  });
}
