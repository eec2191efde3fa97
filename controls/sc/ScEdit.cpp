/*
 * Draws a coloured frame over the edge of several standard controls and builds framed edits, a
 * numeric edit, a widening edit and framed memos on top of it. In the edits and memos, Dispatch
 * offers a message to FrameMessage, which handles hover, focus, size and non-client painting, and
 * passes the rest to the base class. In flat mode the current frame style is derived state,
 * recomputed from focus and the hover flag, so hover and focus changes overwrite it. A control may
 * be tied to a frame controller, which writes the same settings through their setters; both sides
 * must drop the link when either one goes away.
 */
#include "controls/sc/ScEdit.h"

#include "platform/visual/treeview.h"

#include <climits>
#include <cmath>
#include <type_traits>

namespace {

// While a form description is being read, settings arrive one by one, so setters must not
// overwrite values that the description supplies itself.
bool IsLoading(const TComponent* c) { return (c->ComponentState() & csLoading) != 0; }

// The decimal separator is a code point while the text is bytes, so it is encoded before
// searching; it may take more than one byte.
String Utf8(char32_t c) {
  String s;
  AppendUtf8(s, c);
  return s;
}

}  // namespace

// ---------------------------------------------------------------- frame settings

template <class Base>
TScFramed<Base>::TScFramed(TComponent* AOwner) : Base(AOwner) {}

// Leaves the controller's list first, so the controller never writes settings to a destroyed
// control.
template <class Base>
TScFramed<Base>::~TScFramed() {
  if (frameController_) {
    frameController_->RemoveControl(this);
    this->RemoveFreeNotification(frameController_);
  }
}

// PaintFrame also uses the control's colour, so a visible frame has to be redrawn when it changes.
template <class Base>
void TScFramed<Base>::SetColor(TColor v) {
  if (v == GetColor()) return;
  TControl::SetColor(v);
  if (frameVisible_) RepaintFrame();
}

template <class Base>
void TScFramed<Base>::SetFrameColor(TColor v) { StoreFrame(frameColor_, v); }
// Stores the style without applying it: the frame on screen follows frameStyle_, which picks this
// up at the next UpdateFrame in flat mode.
template <class Base>
void TScFramed<Base>::SetFrameFlatStyle(TFrameStyle v) { StoreFrame(frameFlatStyle_, v); }
template <class Base>
void TScFramed<Base>::SetFrameFocusStyle(TFrameStyle v) { StoreFrame(frameFocusStyle_, v); }
template <class Base>
void TScFramed<Base>::SetFrameSides(TSides v) { StoreFrame(frameSides_, v); }
template <class Base>
void TScFramed<Base>::SetFrameStyle(TFrameStyle v) { StoreFrame(frameStyle_, v); }

template <class Base>
void TScFramed<Base>::SetFrameVisible(bool v) {
  if (v == frameVisible_) return;
  frameVisible_ = v;
  // For edits the window is made again, which also drops and recreates the handle; for other bases
  // a repaint is enough. Callers must not keep the handle across this call.
  if constexpr (std::is_base_of_v<TCustomEdit, Base>) {
    if (v) this->SetCtl3D(true);
    this->RecreateWnd();
  } else {
    this->Invalidate();
  }
}

template <class Base>
void TScFramed<Base>::SetFrameFlat(bool v) {
  if (v == frameFlat_) return;
  frameFlat_ = v;
  if (v) {
    SetFrameVisible(true);
    // Outside loading, flat mode starts from a full frame in the flat style. The fields are set
    // directly because the one RepaintFrame below serves them all.
    if (!IsLoading(this)) {
      frameSides_ = AllSides;
      frameStyle_ = frameFlatStyle_;
    }
  }
  RepaintFrame();
  this->Invalidate();
}

// Moves the control from one controller to another. The old link is undone before the pointer
// changes, and the new pointer is stored before AddControl, which may at once call back into this
// control's setters. Null just detaches.
template <class Base>
void TScFramed<Base>::SetFrameController(TScFrameController* v) {
  if (v == frameController_) return;
  if (frameController_) {
    frameController_->RemoveControl(this);
    this->RemoveFreeNotification(frameController_);
  }
  frameController_ = v;
  if (v) {
    v->AddControl(this);
    this->FreeNotification(v);
  }
}

template <class Base>
void TScFramed<Base>::Notification(TComponent* AComponent, TOperation Operation) {
  Base::Notification(AComponent, Operation);
  // A dying controller is forgotten here without calling RemoveControl on it; the destructor then
  // finds null and leaves it alone.
  if (Operation == opRemove && AComponent == frameController_) frameController_ = nullptr;
}

template <class Base>
void TScFramed<Base>::UpdateFrame(bool SetOver, bool Value) {
  if (SetOver) mouseOver_ = Value;
  if (!frameFlat_) return;
  // Focus wins over hover: a focused control keeps the focus style when the pointer leaves. Focus
  // is asked for afresh, so with SetOver false the Value argument has no effect.
  frameStyle_ = this->Focused() || mouseOver_ ? frameFocusStyle_ : frameFlatStyle_;
  RepaintFrame();
}

template <class Base>
void TScFramed<Base>::RepaintFrame() {
  // Returns quietly without a window, so setters can run before the handle exists. RDW_FRAME is
  // needed because the frame lies in the non-client area, which a plain Invalidate does not
  // repaint.
  if (this->HandleAllocated()) RedrawWindow(this->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
}

template <class Base>
void TScFramed<Base>::MouseEnter() {
  if (OnMouseEnter) OnMouseEnter(this);
}

template <class Base>
void TScFramed<Base>::MouseLeave() {
  if (OnMouseLeave) OnMouseLeave(this);
}

template <class Base>
void TScFramed<Base>::PaintFrame(TCanvas* Canvas) {
  if (!frameVisible_ || !Canvas) return;
  DrawFrame(Canvas, this->Width(), this->Height(), frameStyle_, GetColor(), frameColor_, frameSides_);
}

template <class Base>
bool TScFramed<Base>::FrameMessage(TMessage& M) {
  switch (M.Msg) {
    case CM_MOUSEENTER:
      Base::Dispatch(M);
      // The flag and frame are updated before the event, so a handler that reads MouseOver sees
      // the new state.
      UpdateFrame(true, true);
      MouseEnter();
      return true;
    case CM_MOUSELEAVE:
      Base::Dispatch(M);
      UpdateFrame(true, false);
      MouseLeave();
      return true;
    case WM_SIZE:
    case CM_PARENTCOLORCHANGED:
      Base::Dispatch(M);
      if (frameVisible_) RepaintFrame();
      return true;
    case WM_NCPAINT:
      Base::Dispatch(M);
      // The base paints its own edge first and the frame goes over it. A non-zero WParam is taken
      // as a canvas pointer, not as the update region that Windows itself defines for this
      // message.
      PaintFrame(M.WParam ? reinterpret_cast<TCanvas*>(M.WParam) : this->WindowCanvas());
      M.Result = 0;
      return true;
    case CM_ENTER:
      UpdateFrame(false, true);
      Base::Dispatch(M);
      return true;
    case CM_EXIT:
      Base::Dispatch(M);
      UpdateFrame(false, false);
      return true;
    default:
      return false;
  }
}

// The member bodies live in this source file, so a base class used elsewhere needs its
// instantiation here or the program will not link.
template class TScFramed<TCustomMaskEdit>;
template class TScFramed<TMemo>;
template class TScFramed<TCustomComboBox>;
template class TScFramed<TCustomListBox>;
template class TScFramed<TTreeView>;

// ---------------------------------------------------------------- framed edit

TScCustomEdit::TScCustomEdit(TComponent* AOwner) : TScFramed<TCustomMaskEdit>(AOwner) {
  ControlStyle.Exclude(csSetCaption);
}

// CreateParams turns the alignment into a window style, so a change needs a new window.
void TScCustomEdit::SetAlignment(TAlignment v) {
  if (v == alignment_) return;
  alignment_ = v;
  RecreateWnd();
}

TRect TScCustomEdit::GetEditRect() { return ClientRect(); }

String TScCustomEdit::GetRightJustifiedText() { return Text(); }

void TScCustomEdit::CreateParams(TCreateParams& Params) {
  TScFramed<TCustomMaskEdit>::CreateParams(Params);
  // Right alignment works on a single-line edit here; no version needs the
  // multi-line style for it.
  Params.Style &= ~ES_MULTILINE;
  if (alignment_ == taRightJustify) Params.Style |= ES_RIGHT;
}

void TScCustomEdit::KeyPress(char32_t& Key) {
  // Enter is swallowed and a Tab key press is posted to the control's own queue, to be handled
  // after this key. Zeroing Key tells overriding classes that nothing is left to check.
  if (tabOnEnter_ && Key == 13) {
    Key = 0;
    PostMessage(Handle(), WM_KEYDOWN, VK_TAB, 0);
    return;
  }
  TScFramed<TCustomMaskEdit>::KeyPress(Key);
}

void TScCustomEdit::Dispatch(TMessage& M) {
  if (!FrameMessage(M)) TScFramed<TCustomMaskEdit>::Dispatch(M);
}

// ---------------------------------------------------------------- numeric edit

TScNumericEdit::TScNumericEdit(TComponent* AOwner) : TScEdit(AOwner) {
  SetBounds(Left(), Top(), 65, 21);
  SetAlignment(taRightJustify);
  // The empty text already reads as 0, so SetValue writes nothing here and the formatted zero has
  // to be set explicitly below.
  SetValue(0);
  SetText(FormatText(lastValue_));
}

bool TScNumericEdit::IsValidChar(char32_t Key) {
  const char32_t sep = FormatSettings.DecimalSeparator;
  const String text = Text();
  bool ok = Key == U'+' || Key == U'-' || (Key >= U'0' && Key <= U'9') || (!integersOnly_ && Key == sep);
  // Control characters such as backspace (8) pass, so editing keys work; Enter (13) is refused.
  if (!ok) return Key < 32 && Key != 13;
  if (Key == sep) {
    const String s = Utf8(sep);
    // A second separator is allowed when the selection holds the existing one, since typing
    // replaces it: with "1.5" fully selected, "." is accepted.
    return text.find(s) == String::npos || (SelLength() > 0 && SelText().find(s) != String::npos);
  }
  if (Key == U'+' || Key == U'-') {
    bool signed_ = text.find_first_of("+-") != String::npos;
    if (SelStart() == 0 && !signed_) return true;
    // Only a selection of the whole text, which the sign replaces.
    return !text.empty() && SelText() == text;
  }
  return true;
}

String TScNumericEdit::FormatText(double Value) { return FormatFloat(displayFormat_, Value); }

// Reads the number back from formatted text: digits and decimal separators are kept, everything
// else is dropped, and a "-" or "(" anywhere makes it negative. With "." as separator, "(1,234.5)"
// is reduced to "1234.5" and gives -1234.5. Empty text gives 0 without a beep.
double TScNumericEdit::EvaluateText() {
  const String text = Text();
  if (text.empty()) return 0;
  const bool negative = text.find_first_of("-(") != String::npos;
  const String sep = Utf8(FormatSettings.DecimalSeparator);
  String kept;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= '0' && c <= '9') {
      kept += static_cast<char>(c);
      ++i;
    } else if (text.compare(i, sep.size(), sep) == 0) {
      kept += sep;
      i += sep.size();
    } else {
      ++i;
      while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
  }
  if (negative) kept.insert(0, "-");
  double v = 0;
  if (!TryStrToFloat(kept, v)) {
    MessageBeep(0);
    return 0;
  }
  return v;
}

// Reading has a side effect: an empty text is replaced by the formatted minimum before it is
// evaluated.
double TScNumericEdit::GetValue() {
  try {
    if (Text().empty()) SetText(FormatText(min_));
    return EvaluateText();
  } catch (...) {
    return min_;
  }
}

// The text is the store for the value, so decimals that the display format drops are lost; the
// default format shows none. An equal number leaves the text as typed.
void TScNumericEdit::SetValue(double v) {
  if (v != EvaluateText()) SetText(FormatText(v));
}

int TScNumericEdit::GetIntValue() {
  double v = GetValue();
  if (RangeActive()) v = std::fmin(std::fmax(v, min_), max_);
  return RoundSaturated(v);
}

void TScNumericEdit::SetIntValue(int v) { SetValue(v); }

// Clamps and remembers the result as the last value. With a range of 0 to 100, 150 becomes 100.
// The range is ignored when both ends are equal and CheckRange is off.
double TScNumericEdit::CheckValue(double v) {
  if (RangeActive()) {
    if (v < min_) v = min_;
    if (v > max_) v = max_;
  }
  lastValue_ = v;
  return v;
}

void TScNumericEdit::SetMin(double v) {
  if (v == min_) return;
  min_ = v;
  // Keeps min no greater than max by moving the other end along; SetMax does the same in reverse.
  // The text is not clamped here but when focus leaves.
  if (min_ > max_) max_ = min_;
  Invalidate();
}

void TScNumericEdit::SetMax(double v) {
  if (v == max_) return;
  max_ = v;
  if (max_ < min_) min_ = max_;
  Invalidate();
}

void TScNumericEdit::SetIntegersOnly(bool v) {
  if (v == integersOnly_) return;
  integersOnly_ = v;
  if (v) SetValue(RoundSaturated(GetValue()));
}

void TScNumericEdit::SetDisplayFormat(const String& v) {
  if (v == displayFormat_) return;
  displayFormat_ = v;
  SetValue(GetValue());
  // SetValue skips a number equal to the one in the text, so the new format is applied by writing
  // the text directly.
  SetText(FormatText(GetValue()));
}

void TScNumericEdit::KeyPress(char32_t& Key) {
  TScEdit::KeyPress(Key);
  // The base may have turned Enter into Tab and zeroed Key; that must not beep.
  if (Key != 0 && !IsValidChar(Key)) {
    Key = 0;
    MessageBeep(0);
  }
}

void TScNumericEdit::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_ENTER:
      lastValue_ = EvaluateText();
      SetText(FormatText(lastValue_));
      break;
    case CM_EXIT: {
      double value;
      try {
        // The range is applied and the text rewritten before the base sees the exit, so whatever
        // runs there finds the final value.
        value = CheckValue(EvaluateText());
      } catch (...) {
        value = min_;
        SetValue(min_);
      }
      SetText(FormatText(value));
      break;
    }
    case WM_PASTE:
    case WM_CUT:
      if (ReadOnly()) return;
      break;
    default:
      break;
  }
  TScEdit::Dispatch(M);
}

// ---------------------------------------------------------------- expanding edit

TScExpandEdit::TScExpandEdit(TComponent* AOwner) : TScEdit(AOwner), savedWidth_(Width()) {}

void TScExpandEdit::SetExpandedWidth(int v) {
  if (v == expandedWidth_) return;
  expandedWidth_ = v;
  Invalidate();
}

void TScExpandEdit::SetExpandOn(TExpandOnType v) {
  if (v == expandOn_) return;
  expandOn_ = v;
  Invalidate();
}

void TScExpandEdit::Expand() {
  BringToFront();
  expanded_ = true;
  // Must be read before SetWidth, or the narrow width to return to would be lost.
  savedWidth_ = Width();
  SetWidth(expandedWidth_);
  if (AutoSelect) {
    SetSelLength(0);
    SelectAll();
  }
}

void TScExpandEdit::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_SETFOCUS:
      if (expandOn_ == etFocus && !expanded_ && expandedWidth_ > 0) Expand();
      break;
    case WM_RBUTTONUP:
      if (expandOn_ != etMouseButton2Click || expandedWidth_ <= 0) break;
      // The right click toggles the width and opens no context menu.
      if (expanded_) {
        SetWidth(savedWidth_);
        expanded_ = false;
      } else {
        Expand();
        SetFocus();
      }
      return;
    case WM_KILLFOCUS:
      // Going back to the saved width depends on the flag: after a right click has already
      // narrowed the edit, losing focus leaves the width alone.
      if (expandOn_ != etNone && expandedWidth_ > 0 && expanded_) SetWidth(savedWidth_);
      expanded_ = false;
      break;
    default:
      break;
  }
  TScEdit::Dispatch(M);
}

// ---------------------------------------------------------------- framed memo

template <class Base>
int TScMemoBody<Base>::GetLine() { return static_cast<int>(this->Perform(EM_LINEFROMCHAR, static_cast<WPARAM>(this->SelStart()))) + 1; }

// Caret offset minus the offset of its line's first character, made 1-based: a caret at 14 in a
// line starting at 10 is in column 5.
template <class Base>
int TScMemoBody<Base>::GetColumn() {
  return this->SelStart() - static_cast<int>(this->Perform(EM_LINEINDEX, static_cast<WPARAM>(this->GetLine() - 1))) + 1;
}

template <class Base>
void TScMemoBody<Base>::SetLine(int v) {
  const LRESULT start = this->Perform(EM_LINEINDEX, static_cast<WPARAM>(v - 1));
  this->Perform(EM_SETSEL, static_cast<WPARAM>(start), start);
  // A line past the end cannot be reached, so the caret is then not on line v and neither the
  // scroll nor the event happens.
  if (this->GetLine() != v) return;
  const int first = static_cast<int>(this->Perform(EM_GETFIRSTVISIBLELINE));
  this->Perform(EM_LINESCROLL, 0, v - first - 1);
  this->LineColChange();
}

template <class Base>
void TScMemoBody<Base>::SetColumn(int v) {
  const LRESULT start = this->Perform(EM_LINEINDEX, static_cast<WPARAM>(this->GetLine() - 1));
  const int length = static_cast<int>(this->Perform(EM_LINELENGTH, static_cast<WPARAM>(start)));
  // Column length + 1 is the place after the last character; anything outside that range is
  // ignored.
  if (v < 1 || v > length + 1) return;
  this->Perform(EM_SETSEL, static_cast<WPARAM>(start + v - 1), start + v - 1);
  this->LineColChange();
}

template <class Base>
void TScMemoBody<Base>::JumpTo(int Line, int Column) {
  this->SetLine(Line);
  // The column is applied just when the line was reached, so it never lands on another line.
  if (this->GetLine() == Line) this->SetColumn(Column);
}

template <class Base>
void TScMemoBody<Base>::LineColChange() {
  if (OnLineColChange) OnLineColChange(this, this->GetLine(), this->GetColumn());
  this->ClipboardChange();
}

template <class Base>
void TScMemoBody<Base>::ClipboardChange() {
  if (OnClipboardChange) OnClipboardChange(this, this->SelLength() != 0, Clipboard()->HasText());
}

template <class Base>
void TScMemoBody<Base>::Change() {
  TScFramed<Base>::Change();
  this->LineColChange();
}

template <class Base>
void TScMemoBody<Base>::Click() {
  TScFramed<Base>::Click();
  this->LineColChange();
}

template <class Base>
void TScMemoBody<Base>::KeyDown(WORD& Key, TShiftState Shift) {
  TScFramed<Base>::KeyDown(Key, Shift);
  this->LineColChange();
}

template <class Base>
void TScMemoBody<Base>::KeyUp(WORD& Key, TShiftState Shift) {
  TScFramed<Base>::KeyUp(Key, Shift);
  this->LineColChange();
}

template <class Base>
void TScMemoBody<Base>::KeyPress(char32_t& Key) {
  if (tabOnEnter_ && Key == 13) {
    Key = 0;
    PostMessage(this->Handle(), WM_KEYDOWN, VK_TAB, 0);
    return;
  }
  TScFramed<Base>::KeyPress(Key);
}

template <class Base>
void TScMemoBody<Base>::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TScFramed<Base>::MouseUp(Button, Shift, X, Y);
  this->ClipboardChange();
}

template <class Base>
bool TScMemoBody<Base>::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  bool handled = TScFramed<Base>::DoMouseWheel(Shift, WheelDelta, MousePos);
  if (const TMouseWheelEvent& e = WheelDelta < 0 ? OnMouseWheelDown : OnMouseWheelUp; e && !handled)
    e(this, Shift, WheelDelta, MousePos, handled);
  // Scrolls one line per wheel event, or WheelScrollLines() with Ctrl held; a negative delta moves
  // down the text.
  const int lines = Shift.Contains(ssCtrl) ? WheelScrollLines() : 1;
  this->Perform(EM_LINESCROLL, 0, WheelDelta < 0 ? lines : -lines);
  return true;
}

template <class Base>
void TScMemoBody<Base>::CreateWindowHandle() {
  TScFramed<Base>::CreateWindowHandle();
  // Listeners start from the state the new window shows.
  this->LineColChange();
}

template <class Base>
void TScMemoBody<Base>::Dispatch(TMessage& M) {
  if (!this->FrameMessage(M)) TScFramed<Base>::Dispatch(M);
}

template class TScFramed<TRichEdit>;
template class TScMemoBody<TMemo>;
template class TScMemoBody<TRichEdit>;

void TScRichEdit::SelectionChange() {
  TScMemoBody<TRichEdit>::SelectionChange();
  ClipboardChange();
}
