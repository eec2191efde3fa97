/*
 * Reads and writes numbers in an edit and links it to a popup calculator. Every read goes through
 * NumberPart, which strips the text before it is converted. KeyPress and KeyDown filter the keys
 * and call PopupOpen, which makes the calculator once and wires its events back to this edit; "="
 * then runs through PopupButtonPressed, which writes the text and closes. PopupClose is the common
 * way out for Escape, Tab, loss of focus and outside presses, and closing_ keeps it from running
 * inside itself.
 */
#include "controls/ec/ecnedit.h"

#include <cmath>
#include <limits>
#include <mutex>

#include "controls/ec/ecexcpt.h"
#include "controls/ec/ecmisc.h"
#include "controls/ec/ecstr.h"
#include "platform/visual/forms.h"
#include "platform/runtime/typinfo.h"

namespace {
String SeparatorText() {
  String s;
  AppendUtf8(s, FormatSettings.DecimalSeparator);
  return s;
}

// Signs, digits and the decimal separator of Text, nothing else.
String NumberPart(const String& Text) {
  // With ',' as the decimal separator, "1.234,50 kr" becomes "1234,50". Signs are kept wherever
  // they stand, so "1-2" stays as it is and fails the later conversion.
  const String sep = SeparatorText();
  String out;
  for (size_t i = 0; i < Text.size();) {
    if (Text.compare(i, sep.size(), sep) == 0) {
      out += sep;
      i += sep.size();
      continue;
    }
    char c = Text[i++];
    if (c == '+' || c == '-' || (c >= '0' && c <= '9')) out += c;
  }
  return out;
}

// Value is written only on success, so a caller's default survives empty or unreadable text.
bool ReadNumber(const String& Text, double& Value) {
  String s = NumberPart(Text);
  double v = 0;
  if (s.empty() || !TryStrToFloat(s, v) || !std::isfinite(v)) return false;
  Value = v;
  return true;
}

bool ToInteger(double v, int& Value) {
  double r = std::nearbyint(v);  // half to even in the default rounding mode
  // The range is tested before the cast, which is undefined for values that do not fit. Written as
  // a negation, the test refuses NaN too. 2.5 gives 2 and 3.5 gives 4.
  if (!(r >= std::numeric_limits<int>::min() && r <= std::numeric_limits<int>::max())) return false;
  Value = static_cast<int>(r);
  return true;
}
}  // namespace

namespace {
// The calculator glyph: keys under a display.
void RegisterCalculatorGlyph() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterResource("ECBTNCLC", rtBitmap, [](TBitmap& b) {
      b.SetSize(11, 13);
      TCanvas* c = b.Canvas();
      c->Brush()->SetColor(clOlive);
      c->FillRect(Rect(0, 0, 11, 13));
      // The lower-left pixel stays the ground: it is the transparent colour.
      c->Pen()->SetColor(clBlack);
      c->Brush()->SetColor(clSilver);
      c->Rectangle(1, 0, 11, 12);
      c->Brush()->SetColor(clAqua);
      c->FillRect(Rect(3, 2, 9, 5));
      c->Brush()->SetColor(clBlack);
      for (int y = 6; y < 11; y += 2)
        for (int x = 3; x < 10; x += 3) c->FillRect(Rect(x, y, x + 2, y + 1));
    });
  });
}
}  // namespace

TEcCustomNumberEdit::TEcCustomNumberEdit(TComponent* AOwner) : TEcEdPopup(AOwner) {
  // The glyph has to be registered before GlyphChanged loads it by name.
  RegisterCalculatorGlyph();
  GlyphChanged();
}

void TEcCustomNumberEdit::GlyphChanged() {
  TBitmap* g = ButtonGlyph();
  if (g->Width() == 0 || g->Height() == 0) SetButtonGlyph(LoadBaseBitmap("ECBTNCLC").get());
}

TEcCustomNumberEdit::~TEcCustomNumberEdit() {
  // The edit owns the calculator, which is destroyed after this body has run. Without its handler
  // it can no longer call PopupClose on an edit that is half gone.
  if (calc_) calc_->OnExit = nullptr;
}

void TEcCustomNumberEdit::PopupOpen() {
  TWinControl* form = GetImmediateParentForm(this);
  if ((calc_ && calc_->Visible()) || !form || ReadOnly()) return;
  TEcEdPopup::PopupOpen();
  // One calculator serves all openings, so its handlers are set here once; what may have changed
  // since is set again below.
  if (!calc_) {
    calc_ = new TEcCalculator(this, true);
    calc_->SetVisible(false);
    calc_->SetParent(form);
    calc_->SetOptions({coShowItemCount});
    calc_->SetBorderStyle(bsSingle);
    calc_->SetParentFont(false);
    calc_->SetTabStop(false);  // a window of its own, outside the form's Tab order
    calc_->SetFont(&popupFont_);
    calc_->SetColors(&popupColors_);
    calc_->OnButtonPressed = [this](TObject*, TEcCalculatorButton b) { PopupButtonPressed(b); };
    calc_->OnExit = [this](TObject* Sender) { PopupClose(Sender); };
    calc_->OnKeyPress = [this](TObject*, char32_t& Key) {
      if (Key != 27) return;
      Key = 0;
      PopupClose(calc_);
    };
    calc_->OnKeyDown = [this](TObject*, WORD& Key, TShiftState Shift) {
      if (Key == VK_TAB && (Shift == TShiftState{} || Shift == TShiftState{ssShift})) {
        Key = 0;
        PopupClose(calc_);
        PostTabOn(Shift.Contains(ssShift));
      } else if (Key == VK_UP && Shift == TShiftState{ssAlt}) {
        Key = 0;
        PopupClose(calc_);
      }
    };
    // It holds the capture: a press outside it closes it (one in the edit
    // leaves the caret where it was).
    calc_->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int X, int Y) {
      if (!PtInRect(calc_->ClientRect(), Point(X, Y))) PopupClose(calc_);
    };
  }
  calc_->SetParent(form);
  calc_->SetCtl3D(false);
  calc_->SetDecimals(PopupDecimals);
  // Under the edit by its anchor, in screen coordinates, then kept inside
  // the work area.
  TPoint p = ClientToScreen(PopupAnchor == paRight ? Point(Width() - PopupWidth - 1, Height() - 2)
                                                   : Point(-3, Height() - 4));
  if (!Ctl3D()) p = Point(p.X + 3, p.Y + 3);
  const TRect work = Screen->WorkAreaRect();
  // No room below puts the popup above the edit. With p.Y 700, popup height 140, edit height 21
  // and a work area ending at 800, 840 is too low and p.Y becomes 539.
  if (p.Y + PopupHeight >= work.Bottom) p.Y = p.Y - PopupHeight - Height();
  if (p.X + PopupWidth >= work.Right) p.X = work.Right - PopupWidth - 1;
  // The left edge is tested last and so wins when the popup is wider than the work area.
  if (p.X <= work.Left) p.X = work.Left + 1;
  PlacePopup(calc_, p, PopupWidth, PopupHeight);
  // Clears what an earlier session left before the edit's value is pushed as the new operand.
  calc_->PressButton(cbClear);
  savedCursor_ = Cursor();
  TEcEdPopup::SetCursor(crArrow);
  calc_->SetVisible(true);
  double v = 0;
  calc_->PushOperand(TryGetAsFloat(v) ? v : 0);  // unreadable text starts from 0
  calc_->SetFocus();
  SetCapture(calc_->Handle());
}

void TEcCustomNumberEdit::SetPopupColors(const TEcCalcColors* Value) {
  // The edit's own change handler is put back after the copy, so taking over colours does not
  // alter who is notified.
  const TNotifyEvent keep = popupColors_.OnChange;
  popupColors_.Assign(*Value);
  popupColors_.OnChange = keep;
  if (!calc_) return;
  calc_->SetColors(Value);
}

void TEcCustomNumberEdit::PopupClose(TObject* Sender) {
  if (!calc_ || !calc_->Visible() || closing_) return;
  // Moving the focus back to the edit makes the calculator lose it, and its OnExit calls this
  // method again; the flag stops that second run.
  closing_ = true;
  TEcEdPopup::PopupClose(Sender);
  if (GetCapture() == calc_->Handle()) ReleaseCapture();
  // The caret is noted before SetFocus, which may change the selection, and put back afterwards.
  const int start = SelStart();
  SetFocus();
  calc_->SetVisible(false);
  TEcEdPopup::SetCursor(savedCursor_);
  SetSelStart(start);
  SetSelLength(0);
  closing_ = false;
}

void TEcCustomNumberEdit::PopupButtonPressed(TEcCalculatorButton Button) {
  if (Button != cbEqual) return;
  SetText(FloatToStr(static_cast<double>(calc_->DisplayValue())));
  SetModified(true);
  // Closing restores the old caret place, so the caret can go behind the result only after this
  // call. Its position counts characters, not bytes.
  PopupClose(calc_);
  SetFocus();
  SetSelStart(static_cast<int>(CharCount(Text())));
  SetSelLength(0);
}

void TEcCustomNumberEdit::DoExit() {
  // Focus that passes to the open calculator does not count as leaving the edit.
  if (!PopupActive()) TEcEdPopup::DoExit();
}

bool TEcCustomNumberEdit::TryGetAsFloat(double& Value) const { return ReadNumber(Text(), Value); }

bool TEcCustomNumberEdit::TryGetAsInteger(int& Value) const {
  double v = 0;
  return TryGetAsFloat(v) && ToInteger(v, Value);
}

double TEcCustomNumberEdit::GetAsFloat() const {
  double v = 0;
  if (!TryGetAsFloat(v)) throw EConvertError("'" + Text() + "' är inte ett giltigt decimaltal");
  return v;
}

int TEcCustomNumberEdit::GetAsInteger() const {
  int n = 0;
  // Text that is no number has already raised the decimal error in GetAsFloat; this one is for
  // numbers that do not fit, such as 3000000000.
  if (!ToInteger(GetAsFloat(), n)) throw EConvertError("'" + Text() + "' är inte ett giltigt heltal");
  return n;
}

void TEcCustomNumberEdit::SetAsFloat(double Value) { SetText(FloatToStr(Value)); }

void TEcCustomNumberEdit::SetAsInteger(long long Value) {
  // The parameter is wider than int so that the check sees the value before it is narrowed.
  if (Value < std::numeric_limits<int>::min() || Value > std::numeric_limits<int>::max())
    throw EInvalidRangeValue(4);  // the LongInt range
  SetText(IntToStr(Value));
}

void TEcCustomNumberEdit::KeyPress(char32_t& Key) {
  // The inherited handler goes first and may set Key to 0, which ends the processing here.
  TEcEdPopup::KeyPress(Key);
  if (Key == 0 || Key == 22 || Key == 3 || Key == 24) return;  // Ctrl+V, Ctrl+C, Ctrl+X
  const char32_t sep = FormatSettings.DecimalSeparator;
  const bool allowed = Key == 8 || Key == 27 || Key == U'*' || Key == U'+' || Key == U'-' || Key == U'.' ||
                       Key == U'/' || (Key >= U'0' && Key <= U'9') || Key == sep;
  // A second decimal separator is refused like a forbidden key.
  if (!allowed || (Key == sep && Text().find(SeparatorText()) != String::npos)) {
    MessageBeep(0);
    Key = 0;
    return;
  }
  if (AllowIncDec && (Key == U'+' || Key == U'-')) {
    if (!ReadOnly()) {
      // An empty edit counts as 0, so '+' gives 1 and '-' gives -1.
      if (Text().empty()) SetText("0");
      double v = 0;
      if (TryStrToFloat(Text(), v)) {
        int start = SelStart(), length = SelLength();
        SetText(FloatToStr(Key == U'+' ? v + 1 : v - 1));
        SetSelStart(start);
        SetSelLength(length);
      } else {
        MessageBeep(0);
      }
    }
    Key = 0;
    return;
  }
  // '-' is left out because it must remain typable as a sign. After "12", '*' opens the calculator
  // with 12 as operand and is then handed on as the operation.
  if (Key == U'*' || Key == U'+' || Key == U'/') {
    if (!ReadOnly()) {
      PopupOpen();
      if (calc_ && calc_->Visible()) calc_->KeyPress(Key);
    }
    Key = 0;
  }
}

void TEcCustomNumberEdit::KeyDown(WORD& Key, TShiftState Shift) {
  TEcEdPopup::KeyDown(Key, Shift);
  if (Key == VK_DOWN && Shift == TShiftState{ssAlt} && !ReadOnly()) {
    PopupOpen();
    Key = 0;
  }
}

// The unit's classes, for window descriptions; run once through RegisterEcLibrary.
void RegisterEcNEdit() {
  const TRegisterClass<TEcCustomNumberEdit, TEcEdPopup> regCustom("TEcCustomNumberEdit", {
      Bool("AllowIncDec", &TEcCustomNumberEdit::AllowIncDec, false),
      Int("PopupDecimals", &TEcCustomNumberEdit::PopupDecimals, 2),
      Int("PopupWidth", &TEcCustomNumberEdit::PopupWidth, 200),
      Int("PopupHeight", &TEcCustomNumberEdit::PopupHeight, 140),
      Object("PopupFont", &TEcCustomNumberEdit::PopupFont),
      Object("PopupColors", &TEcCustomNumberEdit::PopupColors),
  });
  const TRegisterClass<TEcNumberEdit, TEcCustomNumberEdit> regEdit("TEcNumberEdit", {});
}
