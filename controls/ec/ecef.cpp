/*
 * Carries what the entry fields have in common: the edit text as whole characters, the caret,
 * selection, painting, typed values, ranges and validation, and the controller's checks over a
 * form. Window messages enter at Dispatch, which turns keys and mouse actions into commands for
 * efPerformEdit and on to efEdit. Values travel as raw bytes in the field type's own size through
 * GetValue and SetValue, with efTransfer between bytes and text. Flags such as sfValidating,
 * sfGettingValue and sfSetByCode tell nested calls why they run. Errors met while the focus moves
 * are posted as messages, so they are reported after the move has settled.
 */
#include "controls/ec/ecef.h"

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "controls/ec/ecexcpt.h"
#include "controls/ec/ecmisc.h"
#include "platform/runtime/streams.h"
#include "platform/visual/forms.h"
#include "platform/visual/menus.h"

// ---------------------------------------------------------------- text

U32String ToU32(const String& S) {
  U32String out;
  for (std::size_t i = 0; i < S.size();) {
    const auto c = static_cast<unsigned char>(S[i]);
    // The first byte tells the length of the sequence. For C3 A5, n is 2 and cp starts at 3; the
    // next byte adds 0x25, giving 3 * 64 + 37 = 0xE5.
    const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    // The test against S.size() ends a sequence that is cut off at the end of the string, so
    // nothing is read past it.
    for (int k = 1; k < n && i + k < S.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(S[i + k]) & 0x3F);
    out += cp;
    i += static_cast<std::size_t>(n);
  }
  return out;
}

String FromU32(const U32String& S) {
  String out;
  for (char32_t c : S) AppendUtf8(out, c);
  return out;
}

namespace {

// The longest edit text. It also serves as "to the end" in calls to SetSelection, which cuts it
// down to the real length.
constexpr std::size_t MaxChars = 255;

// Covers ASCII and Latin-1. 0xF7 is a sign without case, and 0xDF and 0xFF have no capital 32
// places below them.
char32_t UpCase(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  return c;
}
// The reverse of UpCase, leaving out 0xD7, the multiplication sign.
char32_t LoCase(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  return c;
}
bool EfIsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
// Latin-1 characters are looked up in the library's letter set, which has places for 8-bit codes
// only. Everything from 0x100 up passes as a letter.
bool IsLetter(char32_t c) {
  if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z')) return true;
  if (c < 128) return false;
  if (c < 256) return EcAlphaCharSet().test(c);
  // Beyond the 8-bit set: the letters of the western alphabets and beyond.
  return c >= 0x100;
}
// The set ends at its zero, so character 0 is not found in any set.
bool In(char32_t c, const char32_t* set) {
  for (; *set; ++set)
    if (*set == c) return true;
  return false;
}

U32String Blanks(std::size_t n) { return U32String(n, U' '); }

U32String RemoveBlanks(const U32String& s) {
  U32String out;
  for (char32_t c : s)
    if (c != U' ') out += c;
  return out;
}

}  // namespace

// The characters that stand for an input position in a picture. Others are literal text, apart
// from '$' and ',', which efCalcDataSize treats separately.
bool IsPictureChar(char32_t C) { return In(C, U"!#123456789ABDEHKLMNOSXYabdhilmnstxy"); }
bool IsSimplePictureChar(char32_t C) { return In(C, U"!#123456789ABEKLOXYabilx"); }

// Tests one typed character against one mask character and may change its case on the way. C can
// be changed even when the answer is false, so the caller should use it only after true. Prev is
// the character before it, 0 at the start of the text.
bool EcMaskAccepts(char32_t Mask, char32_t& C, char32_t Prev, const TEcUserData& User, const TEcIntlSup& Intl) {
  switch (Mask) {
    case U'X': return true;
    case U'!': C = UpCase(C); return true;
    case U'L': C = LoCase(C); return true;
    // Raises the first letter of a word and leaves the rest as typed: "anna-karin" becomes
    // "Anna-Karin".
    case U'x':
      if (Prev == U' ' || Prev == U'-' || Prev == 0) C = UpCase(C);
      return true;
    case U'a': return IsLetter(C) || In(C, U" ,-.");
    case U'A': C = UpCase(C); return IsLetter(C) || In(C, U" ,-.");
    case U'l': C = LoCase(C); return IsLetter(C) || In(C, U" ,-.");
    // Numeric masks also take a blank, so a position can be left unfilled.
    case U'9': return EfIsDigit(C) || C == U' ';
    case U'i': return EfIsDigit(C) || In(C, U" -");
    case U'#': return EfIsDigit(C) || In(C, U" -.");
    case U'E': C = UpCase(C); return EfIsDigit(C) || In(C, U" -.+E");
    case U'K': C = UpCase(C); return EfIsDigit(C) || C == U' ' || (C >= U'A' && C <= U'F');
    case U'O': return (C >= U'0' && C <= U'7') || C == U' ';
    case U'b': return C == U'0' || C == U'1' || C == U' ';
    // Both sides are upper-cased, so the language's true and false letters match in either case.
    case U'B': C = UpCase(C); return C == UpCase(Intl.TrueChar) || C == UpCase(Intl.FalseChar);
    case U'Y': C = UpCase(C); return C == UpCase(Intl.YesChar) || C == UpCase(Intl.NoChar);
    case U'1': case U'2': case U'3': case U'4': case U'5': case U'6': case U'7': case U'8': {
      const char n = static_cast<char>(Mask);
      // Case is forced before the user's set is asked, so the set must contain the forced form of
      // the letter.
      switch (User.GetForceCase(n)) {
        case mcUpperCase: C = UpCase(C); break;
        case mcLowerCase: C = LoCase(C); break;
        case mcMixedCase:
          if (Prev == U' ' || Prev == U'-' || Prev == 0) C = UpCase(C);
          break;
        case mcNoChange: break;
      }
      // The user's set is indexed by 8-bit codes, so a character beyond them has no place in it
      // and is refused before the lookup.
      if (C > 255) return false;
      TEcCharSet set;
      User.GetUserCharSet(n, set);
      return set.test(C);
    }
    case U'd': case U'D': case U'm': case U'M': case U'y': case U'h': case U'H': case U's': case U'S':
      return EfIsDigit(C) || C == U' ';
    case U'n': return IsLetter(C) || In(C, U" ,-.");
    case U'N': C = UpCase(C); return IsLetter(C) || In(C, U" ,-.");
    default: return true;
  }
}

String TEcVariant::AsString() const {
  switch (kind_) {
    case vkString: return string_;
    case vkBoolean: return int_ ? "True" : "False";
    case vkInteger: return IntToStr(int_);
    // A date comes out as its TDateTime number, not as a formatted date.
    case vkFloat: case vkDate: return Format("%.15g", float_);
    default: return String();
  }
}

// ---------------------------------------------------------------- TRangeType

std::int32_t TRangeType::Long() const {
  // Copied byte by byte, since Bytes is plain storage that may not be aligned for the number read
  // from it.
  std::int32_t v;
  std::memcpy(&v, Bytes, sizeof v);
  return v;
}
void TRangeType::SetLong(std::int32_t V) {
  // Clears the tail as well. Equality compares ten bytes, so leftovers from an earlier, longer
  // value would make equal bounds differ.
  std::memset(Bytes, 0, sizeof Bytes);
  std::memcpy(Bytes, &V, sizeof V);
}
double TRangeType::Dbl() const {
  double v;
  std::memcpy(&v, Bytes, sizeof v);
  return v;
}
void TRangeType::SetDbl(double V) {
  std::memset(Bytes, 0, sizeof Bytes);
  std::memcpy(Bytes, &V, sizeof V);
}
// An 80-bit extended where the machine has one; elsewhere a double in the
// first eight bytes.
long double TRangeType::Ext() const {
#if LDBL_MANT_DIG == 64
  // An 80-bit number has ten bytes of content but takes up more in memory, so the variable starts
  // at 0 and ten bytes are copied in.
  long double v = 0;
  std::memcpy(&v, Bytes, 10);
  return v;
#else
  return Dbl();
#endif
}
void TRangeType::SetExt(long double V) {
#if LDBL_MANT_DIG == 64
  std::memset(Bytes, 0, sizeof Bytes);
  std::memcpy(Bytes, &V, 10);
#else
  SetDbl(static_cast<double>(V));
#endif
}
bool operator==(const TRangeType& A, const TRangeType& B) { return std::memcmp(A.Bytes, B.Bytes, 10) == 0; }

// ---------------------------------------------------------------- TEcEfColors

TEcEfColors::TEcEfColors() = default;

void TEcEfColors::Assign(const TEcEfColors& Source) {
  disabled_.Assign(Source.disabled_);
  error_.Assign(Source.error_);
  highlight_.Assign(Source.highlight_);
}

void TEcEfColors::SetOnColorChange(const TNotifyEvent& Handler) {
  disabled_.OnColorChange = Handler;
  error_.OnColorChange = Handler;
  highlight_.OnColorChange = Handler;
}

// ---------------------------------------------------------------- construction

TEcBaseEntryField::TEcBaseEntryField(TComponent* AOwner) : TEcCustomControlEx(AOwner) {
  ControlStyle = ControlStyle + TControlStyle{csCaptureMouse, csClickEvents, csOpaque};
  borders_.SetOnChange([this](TObject*) { efBorderChanged(); });
  SetCursor(crIBeam);
  // The inherited version is called by name, because this class's SetBounds treats a new height as
  // a wish to end automatic sizing.
  TEcCustomControlEx::SetBounds(Left(), Top(), 130, 25);
  SetParentColor(false);
  SetColor(clWindow);
  SetTabStop(true);
  // A string has no bounds, so this leaves both ends zeroed.
  efSetDefaultRange(fsubString);
  caret_ = std::make_unique<TEcCaretPair>(this);
  efColors_.SetOnColorChange([this](TObject*) { Invalidate(); });
  // There is no window yet, so the margin starts from 0 and is worked out again in CreateWnd.
  efComputeTopMargin();
}

TEcBaseEntryField::~TEcBaseEntryField() {
  // The caret pair was given a pointer to this control, so it is released while the control is
  // still whole.
  caret_.reset();
}

// ---------------------------------------------------------------- properties

void TEcBaseEntryField::SetAutoSize(bool Value) {
  autoSize_ = Value;
  // While loading, the font and borders may still change. CreateWnd makes the adjustment later.
  if (!Loading()) efAdjustSize();
}

void TEcBaseEntryField::SetBorderStyle(TBorderStyle Value) {
  borderStyle_ = Value;
  // The border is a window style set in CreateParams, so the window has to be made again.
  RecreateWnd();
}

void TEcBaseEntryField::SetControlCharColor(TColor Value) {
  if (Value == controlCharColor_) return;
  controlCharColor_ = Value;
  Invalidate();
}

void TEcBaseEntryField::SetDecimalPlaces(BYTE Value) {
  decimalPlaces_ = Value;
  RecreateWnd();
}

// An epoch of 0 means "follow the controller". A value equal to the controller's is stored as 0
// too, so the field follows a later change there. Values outside 1600 to 3999 are ignored.
void TEcBaseEntryField::SetEpoch(int Value) {
  if (Value == epoch_) return;
  if (Value != 0 && (Value < 1600 || Value > 3999)) return;
  epoch_ = Value;
  if (ControllerAssigned() && epoch_ == GetController()->Epoch()) epoch_ = 0;
}

void TEcBaseEntryField::SetMaxLength(WORD Value) {
  if (Loading()) {
    // A description may hold any number; the edit text holds 255 characters.
    maxLength_ = static_cast<WORD>(Value < 1 ? 1 : Value > MaxChars ? MaxChars : Value);
    return;
  }
  // After loading, a bad length is refused rather than adjusted, and the length may not fall below
  // that of the picture.
  if (Value == maxLength_ || Value < 1 || Value > MaxChars || Value < pictureLen_) return;
  maxLength_ = Value;
  // The text is cut at once, because caret and painting index into it.
  if (text_.size() > Value) text_.resize(Value);
  RecreateWnd();
}

void TEcBaseEntryField::SetOptions(TEcEntryFieldOptions Value) {
  // Forced insert and forced overtype exclude each other. If both are given, insert wins because
  // it is tested first.
  if (Value.Contains(efoForceInsert)) Value.Exclude(efoForceOvertype);
  if (Value.Contains(efoForceOvertype)) Value.Exclude(efoForceInsert);
  // Right-justifying a string needs its blanks trimmed, so the one option brings in the other.
  if (Value.Contains(efoRightJustify) && SubType() == fsubString) Value.Include(efoTrimBlanks);
  if (fieldClass_ == fcPicture && SubType() == fsubString && !Value.Contains(efoTrimBlanks))
    Value.Exclude(efoRightJustify);
  const bool rightAlignChanged = Value.Contains(efoRightAlign) != options_.Contains(efoRightAlign);
  options_ = Value;
  // Skipped while loading, when picture and type may not have been read yet. CreateWnd does it
  // then.
  if (!Loading()) efRemoveBadOptions();
  if (rightAlignChanged) {
    // rightAligned_ is the layout in use, not the option: efPositionCaret switches it off for a
    // text too wide to fit.
    rightAligned_ = options_.Contains(efoRightAlign);
    if (HasFocusFlag()) efPositionCaret(true);
  }
  Invalidate();
}

void TEcBaseEntryField::SetPadChar(char32_t Value) {
  if (Value == padChar_) return;
  padChar_ = Value;
  Invalidate();
}

void TEcBaseEntryField::SetPasswordChar(char32_t Value) {
  // Comes before the equality test, so that 0 ends password mode even if the character was 0
  // already.
  if (Value == 0) options_.Exclude(efoPasswordMode);
  if (Value == passwordChar_) return;
  passwordChar_ = Value;
  Invalidate();
}

void TEcBaseEntryField::SetTextMargin(int Value) {
  // Margins below 2 are ignored, since the painting and caret positions take a pixel or two off
  // again.
  if (Value <= 1 || Value == textMargin_) return;
  textMargin_ = Value;
  Invalidate();
}

void TEcBaseEntryField::SetUninitialized(bool Value) {
  if (Value == uninitialized_) return;
  uninitialized_ = Value;
  efRemoveBadOptions();
  Invalidate();
}

void TEcBaseEntryField::SetZeroDisplay(TZeroDisplay Value) {
  if (Value == zeroDisplay_) return;
  zeroDisplay_ = Value;
  Invalidate();
}

void TEcBaseEntryField::SetZeroDisplayValue(double Value) {
  if (Value == zeroDisplayValue_) return;
  zeroDisplayValue_ = Value;
  Invalidate();
}

void TEcBaseEntryField::SetInsCaretType(TEcCaret* Value) {
  if (Value && Value != caret_->InsCaretType()) caret_->SetInsCaretType(Value);
}

void TEcBaseEntryField::SetOvrCaretType(TEcCaret* Value) {
  if (Value && Value != caret_->OvrCaretType()) caret_->SetOvrCaretType(Value);
}

// Modified implies ever modified, and the two setters keep it that way: setting the first sets the
// second, and clearing the second clears the first. Entering a field clears just the first.
void TEcBaseEntryField::SetModified(bool Value) {
  SetFlag(sfModified, Value);
  if (Value) SetFlag(sfEverModified, true);
}

void TEcBaseEntryField::SetEverModified(bool Value) {
  SetFlag(sfEverModified, Value);
  if (!Value) SetFlag(sfModified, false);
}

// With a controller, insert mode is shared among its fields, and the field's own flag is the
// fallback.
bool TEcBaseEntryField::GetInsertMode() const {
  if (ControllerAssigned()) return GetController()->InsertMode;
  return Flag(sfInsertMode);
}

void TEcBaseEntryField::SetInsertMode(bool Value) {
  // The controller and the caret shape are changed together with the flag, so what the user sees
  // matches what typing does.
  if (Value == Flag(sfInsertMode)) return;
  SetFlag(sfInsertMode, Value);
  GetController()->InsertMode = Value;
  caret_->SetInsMode(Value);
}

void TEcBaseEntryField::SetName(const String& Value) {
  TEcCustomControlEx::SetName(Value);
  Invalidate();
}

// Drops the options that have no meaning for the field's class and data type. SetOptions,
// SetUninitialized and CreateWnd call it, since each of them can leave such an option behind.
void TEcBaseEntryField::efRemoveBadOptions() {
  if (Loading()) return;
  const BYTE t = SubType();
  TEcEntryFieldOptions bad;
  const TEcEntryFieldOptions charTypes{efoCaretToEnd, efoForceInsert, efoTrimBlanks, efoRightJustify,
                                       efoStripLiterals};
  switch (fieldClass_) {
    case fcSimple:
      if (t == fsubString) bad = {efoRightJustify, efoStripLiterals};
      else if (t == fsubChar || t == fsubBoolean || t == fsubYesNo) bad = charTypes;
      else if (DataTypeIsNumeric(t)) bad = {efoTrimBlanks, efoRightJustify, efoStripLiterals};
      break;
    case fcPicture:
      if (t == fsubChar || t == fsubBoolean || t == fsubYesNo) bad = charTypes;
      else if (DataTypeIsNumeric(t)) bad = {efoTrimBlanks, efoStripLiterals};
      else if (t == fsubDate || t == fsubTime) bad = {efoTrimBlanks, efoRightJustify, efoStripLiterals};
      break;
    default:
      // Numeric fields end up here. They are laid out from the right anyway, so the right-align
      // option goes as well.
      bad = charTypes + TEcEntryFieldOptions{efoRightAlign};
      break;
  }
  options_ = options_ - bad;
}

// ---------------------------------------------------------------- window

void TEcBaseEntryField::CreateParams(TCreateParams& Params) {
  TEcCustomControlEx::CreateParams(Params);
  if (borderStyle_ == bsSingle) {
    if (ctl3D_) Params.ExStyle |= WS_EX_CLIENTEDGE;
    else Params.Style |= WS_BORDER;
  }
  pictureLen_ = static_cast<WORD>(picture_.size());
  // A length of 0 means it was not set, and the picture then decides it.
  if (maxLength_ == 0) maxLength_ = pictureLen_;
  // Property changes recreate the window. The flags named here outlive that, and the rest, such as
  // focus and an invalid mark, start again from the defaults.
  state_ = (state_ & (sfEverModified | sfHasValue | sfSemiLitsRemoved | sfFloating)) | sfDefOptions;
}

void TEcBaseEntryField::CreateWnd() {
  TEcCustomControlEx::CreateWnd();
  scrollOffset_ = caretPos_ = selStart_ = selEnd_ = 0;
  dataSize_ = efCalcDataSize();
  // A number or character field can show a value nobody entered, so an empty text does not reveal
  // a missing entry. This mark does, and efCheckContents treats the field as unfilled until it is
  // modified.
  if (options_.Contains(efoInputRequired) && SubType() >= fsubChar && SubType() <= fsubComp) uninitialized_ = true;
  // The number base comes from the picture: K means hexadecimal, O octal and b binary. efStr2Long
  // and efRangeToStRange read numbers and write bounds according to these flags.
  SetFlag(sfHexadecimal, picture_.find(U'K') != U32String::npos);
  SetFlag(sfOctal, picture_.find(U'O') != U32String::npos);
  SetFlag(sfBinary, picture_.find(U'b') != U32String::npos);
  efRemoveBadOptions();
  efAdjustSize();
  efComputeTopMargin();
  rightAligned_ = options_.Contains(efoRightAlign);
}

void TEcBaseEntryField::efBorderChanged() {
  // Border lines drawn by the field replace the window's own frame. When the last one is switched
  // off, the sunken single frame returns.
  if (!borders_.AnyEnabled()) {
    borderStyle_ = bsSingle;
    ctl3D_ = true;
  } else {
    borderStyle_ = bsNone;
    ctl3D_ = false;
  }
  RecreateWnd();
}

void TEcBaseEntryField::efComputeTopMargin() {
  // Measuring the font needs a window. Without one the margin is 0 until CreateWnd calls again.
  topMargin_ = HandleAllocated() ? GetTopTextMargin(Font(), borderStyle_ == bsSingle, Height(), ctl3D_) : 0;
  if (borders_.Top().Enabled()) topMargin_ += borders_.Top().PenWidth();
}

void TEcBaseEntryField::efAdjustSize() {
  if (!autoSize_ || !HandleAllocated()) return;
  TCanvas* c = Canvas();
  c->Font()->Assign(*Font());
  const int h = c->TextMetrics().tmHeight;
  const int border = GetSystemMetrics(SM_CYBORDER);
  // Text height plus eight border widths with the 3D frame, six without: a 16 pixel font with 1
  // pixel borders gives 24 or 22.
  const int height = h + border * (ctl3D_ ? 8 : 6);
  // Tells SetBounds that a new height comes from here, so that automatic sizing is not switched
  // off by its own result.
  adjusting_ = true;
  TEcCustomControlEx::SetBounds(Left(), Top(), Width(), height);
  adjusting_ = false;
  efComputeTopMargin();
}

void TEcBaseEntryField::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // A height set from outside ends automatic sizing, since otherwise the next font change would
  // undo it.
  if (!Loading() && AHeight != Height() && autoSize_ && !adjusting_) autoSize_ = false;
  TEcCustomControlEx::SetBounds(ALeft, ATop, AWidth, AHeight);
  // Margin and caret depend on the size, so they are brought up to date before the repaint.
  efComputeTopMargin();
  if (HasFocusFlag()) efPositionCaret(false);
  Invalidate();
}

// ---------------------------------------------------------------- ranges in descriptions

bool TEcBaseEntryField::RangesStreamed() const {
  // Of the types ordered before fsubLongInt, only characters have bounds worth saving.
  const BYTE t = SubType();
  return t == fsubChar || t >= fsubLongInt;
}

// A bound is stored raw, ten bytes whatever the type, so reading and writing must agree on that
// length.
void TEcBaseEntryField::ReadRangeHi(TStream& S) { S.ReadBuffer(rangeHi_.Bytes, 10); }
void TEcBaseEntryField::ReadRangeLo(TStream& S) { S.ReadBuffer(rangeLo_.Bytes, 10); }
void TEcBaseEntryField::WriteRangeHi(TStream& S) { S.WriteBuffer(rangeHi_.Bytes, 10); }
void TEcBaseEntryField::WriteRangeLo(TStream& S) { S.WriteBuffer(rangeLo_.Bytes, 10); }

void TEcBaseEntryField::DefineProperties(TFiler* Filer) {
  TEcCustomControlEx::DefineProperties(Filer);
  const bool streamed = RangesStreamed();
  Filer->DefineBinaryProperty(
      "RangeHigh", [this](TStream& S) { ReadRangeHi(S); }, [this](TStream& S) { WriteRangeHi(S); }, streamed);
  Filer->DefineBinaryProperty(
      "RangeLow", [this](TStream& S) { ReadRangeLo(S); }, [this](TStream& S) { WriteRangeLo(S); }, streamed);
}

// ---------------------------------------------------------------- messages

void TEcBaseEntryField::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      // Runs the key events first. A handler that sets the key to 0 stops the command, because
      // WParam is read again afterwards.
      TEcCustomControlEx::Dispatch(M);
      const WORD key = static_cast<WORD>(M.WParam);
      if (key == 0 || key == VK_SHIFT) return;
      if (M.Msg == WM_SYSKEYDOWN) {
        if (key == VK_TAB || key == VK_MENU) return;
        // Codes 96 to 105 are the number pad. With Alt held they spell a character code, and
        // sfCharOk lets the resulting WM_CHAR through.
        if (key >= 96 && key <= 105) SetFlag(sfCharOk, true);
      }
      WORD cmd = GetController()->EntryCommands()->Translate(M);
      // There is no stepwise undo here: the undo key brings back the text from when the field was
      // entered.
      if (cmd == ccUndo) cmd = ccRestore;
      if (cmd == ccNone) return;
      // With a forced mode the Insert key has nothing to switch.
      if (cmd == ccIns && (options_.Contains(efoForceInsert) || options_.Contains(efoForceOvertype))) return;
      // Copy, cut and paste go out as messages, so the keyboard and other senders such as
      // CutToClipboard share one path.
      if (cmd == ccCopy) {
        Perform(WM_COPY);
        return;
      }
      if (cmd == ccCut) {
        Perform(WM_CUT);
        return;
      }
      if (cmd == ccPaste) {
        Perform(WM_PASTE);
        return;
      }
      efPerformEdit(M, cmd);
      return;
    }
    case WM_CHAR:
      TEcCustomControlEx::Dispatch(M);
      // Characters that belong to a key already used as a command come without sfCharOk and are
      // dropped.
      if (Flag(sfCharOk)) efPerformEdit(M, ccChr);
      return;
    case CM_DIALOGCHAR:
      // Bit 29 of LParam tells that Alt is down. Claiming Alt+Backspace keeps the form from
      // treating it as a shortcut letter.
      if (M.WParam == VK_BACK && (M.LParam & 0x20000000) != 0) {
        M.Result = 1;
        return;
      }
      break;
    case WM_GETDLGCODE:
      if (Designing()) {
        // In the designer the field answers like a plain label and asks for no keys.
        M.Result = DLGC_STATIC;
        return;
      }
      TEcCustomControlEx::Dispatch(M);
      // Without these flags the form would use the arrow keys to move the focus.
      M.Result |= DLGC_WANTCHARS | DLGC_WANTARROWS;
      return;
    case WM_SETFOCUS:
      if (Loading() || Designing()) break;
      WMSetFocus(M);
      return;
    case WM_KILLFOCUS:
      WMKillFocus(M);
      return;
    case WM_LBUTTONDOWN:
      if (!HasFocusFlag()) {
        // Tells WMSetFocus to leave the caret alone, since the click itself decides where it goes.
        // The flag has to be set before SetFocus, which runs that handler.
        SetFlag(sfFocusByMouse, true);
        selStart_ = selEnd_ = 0;
        if (CanFocus()) SetFocus();
      }
      TEcCustomControlEx::Dispatch(M);
      // The focus may have been refused, for instance when another field holds it because of an
      // error. Then the click does nothing.
      if (HasFocusFlag()) efPerformEdit(M, ccMouse);
      return;
    case WM_MOUSEMOVE:
      TEcCustomControlEx::Dispatch(M);
      if (MouseCapture() && (M.WParam & MK_LBUTTON)) efPerformEdit(M, ccMouseMove);
      return;
    case WM_LBUTTONDBLCLK:
      if (HasFocusFlag()) efPerformEdit(M, ccDblClk);
      TEcCustomControlEx::Dispatch(M);
      return;
    case WM_RBUTTONUP: {
      if (!HasFocusFlag() && CanFocus()) SetFocus();
      TEcCustomControlEx::Dispatch(M);
      // The built-in menu steps aside when the program has given the field its own.
      if (!PopupMenu()) {
        const auto l = static_cast<std::uint32_t>(M.LParam);
        // The two halves are signed 16-bit numbers. Without the cast to short a position left of
        // or above the field would turn into a large positive one.
        ContextMenu(static_cast<short>(l & 0xFFFF), static_cast<short>(l >> 16));
      }
      return;
    }
    case WM_COPY: {
      TMessage m{WM_COPY, 0, 0, 0};
      efPerformEdit(m, ccCopy);
      return;
    }
    case WM_CUT: {
      TMessage m{WM_CUT, 0, 0, 0};
      // Copies first and deletes afterwards. On a read-only field the copy still works and the
      // deletion is refused in efPerformEdit.
      efPerformEdit(m, ccCopy);
      efPerformEdit(m, ccCut);
      return;
    }
    case WM_CLEAR: {
      TMessage m{WM_CLEAR, 0, 0, 0};
      efPerformEdit(m, ccCut);
      return;
    }
    case WM_PASTE: {
      if (!Clipboard()->HasText()) return;
      const String text = Clipboard()->AsText();
      // For ccPaste, LParam is the address of a String object and not of a character array.
      // SetSelText and WM_SETTEXT keep to the same rule.
      TMessage m{WM_PASTE, 0, reinterpret_cast<LPARAM>(&text), 0};
      efPerformEdit(m, ccPaste);
      return;
    }
    case WM_SETTEXT: {
      // The new text replaces all, as a paste would.
      const String text = M.LParam ? String(reinterpret_cast<const char*>(M.LParam)) : String();
      // Selects the whole text, so that the paste replaces it.
      SetSelection(0, static_cast<int>(MaxChars));
      TMessage m{WM_SETTEXT, 0, reinterpret_cast<LPARAM>(&text), 0};
      efPerformEdit(m, ccPaste);
      M.Result = 1;
      return;
    }
    case WM_SIZE:
      TEcCustomControlEx::Dispatch(M);
      Invalidate();
      return;
    case WM_ERASEBKGND:
      // Claims that the background is erased. efPaintPrim fills the area itself, and erasing it
      // before that would make the field flicker.
      M.Result = 1;
      return;
    case EM_GETSEL: {
      if (M.WParam) *reinterpret_cast<DWORD*>(M.WParam) = static_cast<DWORD>(selStart_);
      if (M.LParam) *reinterpret_cast<DWORD*>(M.LParam) = static_cast<DWORD>(selEnd_);
      // Packs both ends into one result: a selection from 2 to 5 gives 0x00050002.
      M.Result = static_cast<LRESULT>((static_cast<DWORD>(selEnd_) << 16) | static_cast<DWORD>(selStart_ & 0xFFFF));
      return;
    }
    case EM_SETSEL: {
      const auto start = static_cast<long long>(M.WParam), end = static_cast<long long>(M.LParam);
      // A start of -1 (or 0xFFFF) removes the selection, 0 with an end of -1 selects everything,
      // and an end before the start is ignored.
      if (start == 0xFFFF || start == -1) Deselect();
      else if (start == 0 && (end == 0xFFFF || end == -1)) SetSelection(0, static_cast<int>(MaxChars));
      else if (end >= start) SetSelection(static_cast<int>(start), static_cast<int>(end));
      Invalidate();
      return;
    }
    case EM_GETMODIFY:
      M.Result = GetModified() ? 1 : 0;
      return;
    case EM_SETMODIFY:
      SetModified(M.WParam > 0);
      return;
    case CM_FONTCHANGED:
      TEcCustomControlEx::Dispatch(M);
      if (!Loading() && HandleAllocated()) {
        efAdjustSize();
        efComputeTopMargin();
        if (HasFocusFlag()) efPositionCaret(false);
      }
      Invalidate();
      return;
    case CM_ENABLEDCHANGED:
      TEcCustomControlEx::Dispatch(M);
      Invalidate();
      return;
    // Posted by the validation code and handled here once the focus change that caused it is over.
    case om_ReportError:
      ReportError(static_cast<WORD>(M.WParam));
      return;
    case 0x7F03:
      M.Result = GetDataSize();
      return;
    default:
      break;
  }
  TEcCustomControlEx::Dispatch(M);
}

// ---------------------------------------------------------------- commands

void TEcBaseEntryField::efPerformEdit(TMessage& Msg, WORD Cmd) {
  if (!HandleAllocated()) HandleNeeded();
  if (!HandleAllocated()) return;
  // A zero character carries no input.
  if (Cmd == ccChr && Msg.WParam == 0) return;
  if (efIsReadOnly()) {
    switch (Cmd) {
      // The commands that change text are refused on a read-only field. Moving, selecting and
      // copying pass.
      case ccBack: case ccCtrlChar: case ccCut: case ccDec: case ccDel: case ccDelBol: case ccDelEol:
      case ccDelLine: case ccDelWord: case ccInc: case ccPaste: case ccRestore: case ccChr:
        efConditionalBeep();
        return;
      default: break;
    }
  }
  // Codes above 255 belong to the program. It is told the real number, and efEdit then sees the
  // single code ccUser.
  if (Cmd > 255) {
    DoOnUserCommand(Cmd);
    Cmd = ccUser;
  }
  efEdit(Msg, Cmd);
}

void TEcBaseEntryField::ProcessCommand(WORD Cmd, char32_t CharCode) {
  // Wraps the call in a made-up WM_CHAR, so commands from code take the same path as typed ones,
  // read-only test included.
  TMessage m{WM_CHAR, static_cast<WPARAM>(CharCode), 0, 0};
  efPerformEdit(m, Cmd);
}

void TEcBaseEntryField::MoveCaret(int Delta) {
  if (!HasFocusFlag()) return;
  // Moves one command at a time, so each step follows the rules efEdit has for ccLeft and ccRight.
  for (int i = 0; i < std::abs(Delta); ++i) ProcessCommand(Delta > 0 ? ccRight : ccLeft, 0);
}

void TEcBaseEntryField::efConditionalBeep() {
  if (GetController()->EntryOptions.Contains(efoBeepOnError)) MessageBeep(0);
}

void TEcBaseEntryField::DoOnUserCommand(WORD Command) {
  if (OnUserCommand) OnUserCommand(this, Command);
}

void TEcBaseEntryField::DoOnUserValidation(WORD& Code) {
  if (OnUserValidation) OnUserValidation(this, Code);
}

void TEcBaseEntryField::efMoveFocusToNextField() {
  // Posted rather than sent, so the key being handled is finished before the focus leaves. A first
  // parameter of 0 means the next control and 1 the previous one.
  if (TCustomForm* f = GetParentForm(this))
    if (f->HandleAllocated()) PostMessage(f->Handle(), WM_NEXTDLGCTL, 0, 0);
}

void TEcBaseEntryField::efMoveFocusToPrevField() {
  if (TCustomForm* f = GetParentForm(this))
    if (f->HandleAllocated()) PostMessage(f->Handle(), WM_NEXTDLGCTL, 1, 0);
}

void TEcBaseEntryField::efMoveFocus(TWinControl* Control) {
  // Goes through the controller's window and its queue, because this is called in the middle of a
  // focus change that must finish first.
  PostMessage(GetController()->Handle(), om_SetFocus, 0, reinterpret_cast<LPARAM>(Control));
}

void TEcBaseEntryField::efPerformPreEditNotify(TWinControl* C) { GetController()->DoOnPreEdit(this, C); }
void TEcBaseEntryField::efPerformPostEditNotify(TWinControl* C) { GetController()->DoOnPostEdit(this, C); }

// ---------------------------------------------------------------- focus

void TEcBaseEntryField::WMSetFocus(TMessage& M) {
  SetFlag(sfHasFocus, true);
  TEcController* ctl = GetController();
  ctl->EntryCommands()->ResetCommandProcessor();
  auto* losing = FindControl(reinterpret_cast<HWND>(M.WParam));
  if (Flag(sfRefocused)) {
    // Back after an error report: the window that had the focus lets go.
    if (losing) {
      losing->Perform(WM_CANCELMODE);
      losing->Perform(WM_LBUTTONUP);
    }
  }
  // Insert mode comes from the controller here and is handed back in WMKillFocus, so it follows
  // the user from field to field. A forced mode takes no part in this.
  if (!options_.Contains(efoForceInsert) && !options_.Contains(efoForceOvertype))
    SetFlag(sfInsertMode, ctl->InsertMode);
  bool mayReset = false;
  // Coming back from another form or program continues the edit. The saved text, the modified flag
  // and the caret then stay as they were.
  const bool fromOutside = !losing || GetParentForm(losing) != GetParentForm(this);
  if (!fromOutside) {
    // Another field's error is waiting and the focus is just passing through. sfNoEdit keeps this
    // field from starting an edit, and WMKillFocus from checking it.
    if (ctl->ErrorPending && IsValid()) {
      SetFlag(sfNoEdit, true);
    } else {
      // After an error the focus returns to the same entry, so it still counts as modified.
      if (!Flag(sfRefocused)) SetFlag(sfModified, false);
      efPerformPreEditNotify(losing);
      // This copy is what Restore brings back.
      efSaveEditString();
      mayReset = true;
      if (!Flag(sfFocusByMouse)) efResetCaret();
    }
  }
  const bool noEdit = Flag(sfNoEdit);
  // These flags describe how the focus got here and hold for one entry only.
  SetFlag(sfFocusByMouse | sfRefocused | sfReportingError | sfLeftForm, false);
  // A field that was only passed through leaves the error pending for the one that caused it.
  if (!noEdit) ctl->ErrorPending = false;
  EcFocusAndWheelMessage(this, M, TNotifyEvent(), TNotifyEvent(),
                         [this](TMessage& m) { TEcCustomControlEx::Dispatch(m); }, nullptr, false);
  if (options_.Contains(efoForceInsert)) SetFlag(sfInsertMode, true);
  if (options_.Contains(efoForceOvertype)) SetFlag(sfInsertMode, false);
  caret_->SetLinked(true);
  caret_->SetVisible(true);
  caret_->SetInsMode(Flag(sfInsertMode));
  // Positions the caret after the shape and the insert mode are set, since both have a say in its
  // place.
  efPositionCaret(mayReset);
  // Selects the text on a real entry only, so returning to the window does not throw away the
  // user's place.
  if (mayReset && ctl->EntryOptions.Contains(efoAutoSelect) && !noEdit) SetSelection(0, static_cast<int>(MaxChars));
  Invalidate();
}

void TEcBaseEntryField::WMKillFocus(TMessage& M) {
  auto* gaining = FindControl(reinterpret_cast<HWND>(M.WParam));
  // Counts the move as leaving the field only when another control on the same form takes the
  // focus. Going to another program or dialog triggers no check.
  const bool sameForm = gaining && gaining != this && GetParentForm(gaining) == GetParentForm(this);
  SetFlag(sfLeftForm, !sameForm);
  caret_->SetVisible(false);
  caret_->SetLinked(false);
  // Without this a drag begun here would keep the mouse after the focus has gone.
  if (MouseCapture()) SetMouseCapture(false);
  EcFocusAndWheelMessage(this, M, TNotifyEvent(), TNotifyEvent(),
                         [this](TMessage& m) { TEcCustomControlEx::Dispatch(m); }, nullptr, false);
  TEcController* ctl = GetController();
  if (!options_.Contains(efoForceInsert) && !options_.Contains(efoForceOvertype))
    ctl->InsertMode = Flag(sfInsertMode);
  if (!Flag(sfReportingError) && !Flag(sfNoEdit) && sameForm) {
    if (GetModified()) uninitialized_ = false;
    // For a button the controller lists as special, the field is checked so that lastError_ is up
    // to date, but nothing is reported, the focus is not pulled back and the modified flag is put
    // back.
    if (ctl->IsSpecialButton(gaining->Handle())) {
      const bool modified = GetModified();
      SetFlag(sfValidating, true);
      lastError_ = efValidateField();
      SetFlag(sfValidating, false);
      SetFlag(sfModified, modified);
    } else {
      efCanClose(true);
    }
  }
  // Cleared after the check, so the validation still runs with the field counted as focused.
  SetFlag(sfHasFocus, false);
  if (sameForm && !Flag(sfReportingError) && !Flag(sfRefocused)) efPerformPostEditNotify(gaining);
  // sfHasFocus is already off, so this resets the stored positions and does not touch the visible
  // caret.
  if (sameForm && !Flag(sfReportingError)) efCaretToStart();
  SetFlag(sfNoEdit, false);
  Invalidate();
}

// ---------------------------------------------------------------- caret

int TEcBaseEntryField::efCaretMargin() const {
  // Numeric and right-aligned fields measure from the right edge, so the right border's width
  // counts there and the left one's otherwise.
  const bool right = fieldClass_ == fcNumeric || rightAligned_;
  const TEcBorder& b = right ? borders_.Right() : borders_.Left();
  return textMargin_ + (b.Enabled() ? b.PenWidth() : 0);
}

int TEcBaseEntryField::efTextWidth(const U32String& S) const {
  if (S.empty()) return 0;
  TCanvas* c = const_cast<TEcBaseEntryField*>(this)->Canvas();
  c->Font()->Assign(*Font());
  return c->TextWidth(FromU32(S));
}

// Works out scroll offset, cell size and pixel position of the caret from caretPos_. The result
// tells whether the text scrolled. Without the focus nothing happens.
bool TEcBaseEntryField::efPositionCaret(bool ResetScroll) {
  if (!HasFocusFlag()) return false;
  const int before = scrollOffset_;
  const int len = static_cast<int>(text_.size());
  caretPos_ = caretPos_ < 0 ? 0 : caretPos_ > len ? len : caretPos_;
  if (ResetScroll) {
    // Near the start the text is shown from its beginning. Otherwise a caret left of the visible
    // part pulls the view back to it.
    if (caretPos_ <= efEditBegin() + 1) scrollOffset_ = 0;
    else if (caretPos_ < scrollOffset_) scrollOffset_ = caretPos_;
  }
  const int room = ClientWidth() - textMargin_ - 1;
  const U32String disp = efGetDisplayString();
  if (options_.Contains(efoRightAlign)) {
    // Right alignment holds while the text fits. A wider text is laid out from the left so it can
    // scroll.
    rightAligned_ = efTextWidth(disp) < room;
    if (rightAligned_) scrollOffset_ = 0;
  }
  // Width between caret and anchor: from the first visible character when laid out from the left,
  // to the end of the text when laid out from the right.
  auto span = [&]() {
    const int from = rightAligned_ ? caretPos_ : scrollOffset_;
    const int to = rightAligned_ ? len : caretPos_;
    return from < to ? efTextWidth(disp.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)))
                     : 0;
  };
  int w = span();
  // Scrolls one character at a time until the caret fits, measuring again because characters
  // differ in width. It stops at the caret position at the latest.
  if (ResetScroll && fieldClass_ != fcNumeric)
    while (w >= room && scrollOffset_ < caretPos_) {
      ++scrollOffset_;
      w = span();
    }
  TCanvas* c = Canvas();
  c->Font()->Assign(*Font());
  const int cellH = c->TextMetrics().tmHeight;
  // The caret cell is as wide as the character it stands on, or as a blank behind the last one.
  const U32String at = caretPos_ < len ? U32String(1, disp[static_cast<std::size_t>(caretPos_)]) : U32String(U" ");
  const int cellW = std::max(1, efTextWidth(at));
  caret_->SetCellHeight(cellH);
  caret_->SetCellWidth(cellW);
  const TEcCaret* type = caret_->CaretType();
  // Block and wide carets cover the character instead of standing before it, so they are moved by
  // one pixel.
  if (type && (type->Shape() == csBlock || type->Shape() == csHalfBlock || type->Shape() == csHorzLine ||
               type->CaretWidth() > 4))
    w += rightAligned_ ? -1 : 1;
  const int margin = efCaretMargin();
  int x;
  // In a numeric field the caret stays at the right edge. Elsewhere it follows the text: with a
  // margin of 4 and 20 pixels before the caret, x is 22.
  if (fieldClass_ == fcNumeric) x = ClientWidth() - margin - 1;
  else if (rightAligned_) x = ClientWidth() - w - margin - 2;
  else x = margin + w - 2;
  caret_->SetPos({x, std::max(0, topMargin_)});
  return scrollOffset_ != before;
}

void TEcBaseEntryField::efSetCaretPos(int Value) {
  // Without the focus the position is not even stored. efCaretToStart and efCaretToEnd do store
  // it.
  if (!HasFocusFlag()) return;
  const int len = static_cast<int>(text_.size());
  caretPos_ = Value < 0 ? 0 : Value > len ? len : Value;
  efPositionCaret(true);
}

void TEcBaseEntryField::efCaretToEnd() {
  caretPos_ = static_cast<int>(text_.size());
  efPositionCaret(true);
}

void TEcBaseEntryField::efCaretToStart() {
  caretPos_ = 0;
  scrollOffset_ = 0;
  efPositionCaret(true);
}

void TEcBaseEntryField::efResetCaret() {
  if (options_.Contains(efoCaretToEnd)) efCaretToEnd();
  else efCaretToStart();
}

int TEcBaseEntryField::efGetMousePos(int X) {
  TCanvas* c = Canvas();
  c->Font()->Assign(*Font());
  const int avg = std::max(1, c->TextMetrics().tmAveCharWidth);
  // Dragging left of the field scrolls back by a number of characters that grows with the
  // distance: at X = -20 with an average width of 8 it is 28 / 8 = 3.
  if (X < 0 && scrollOffset_ > 0) scrollOffset_ = std::max(0, scrollOffset_ - (std::abs(X) + avg) / avg);
  const U32String disp = efGetDisplayString();
  const int len = static_cast<int>(disp.size());
  const int margin = efCaretMargin();
  // Walks in from the right end, since that is where the text is anchored.
  if (rightAligned_) {
    int right = ClientWidth() - margin - 1;
    for (int i = len; i > 0; --i) {
      const int cw = efTextWidth(disp.substr(static_cast<std::size_t>(i - 1), 1));
      if (X > right - cw / 2) return i;
      right -= cw;
    }
    return 0;
  }
  int x = margin - 1;
  for (int i = scrollOffset_; i < len; ++i) {
    const int cw = efTextWidth(disp.substr(static_cast<std::size_t>(i), 1));
    // The middle of a character decides. One that starts at x = 3 and is 10 wide gives its own
    // position for a click at 7 and the next one for a click at 9.
    if (X < x + cw / 2) return i;
    x += cw;
  }
  return len;
}

// ---------------------------------------------------------------- selection

void TEcBaseEntryField::SetSelection(int Start, int End) {
  // An end before the start is ignored and both are cut to the text length, so callers may pass
  // MaxChars for "to the end".
  if (End < Start) return;
  const int len = static_cast<int>(text_.size());
  Start = std::min(Start, len);
  End = std::min(End, len);
  // A numeric field has no partial selection: as soon as something is selected, everything is.
  if (fieldClass_ == fcNumeric && End > Start) {
    Start = 0;
    End = len;
  }
  selStart_ = Start;
  selEnd_ = End;
  Invalidate();
}

void TEcBaseEntryField::SelectAll() { Perform(EM_SETSEL, 0, 0xFFFF); }

void TEcBaseEntryField::Deselect() {
  // The empty selection is put at the caret, so a later selection grows from there.
  selStart_ = selEnd_ = caretPos_;
  Invalidate();
}

// Setting the start also collapses the selection, so the start has to be set before the length.
void TEcBaseEntryField::SetSelStart(int Value) { SetSelection(Value, Value); }
void TEcBaseEntryField::SetSelLength(int Value) { SetSelection(selStart_, selStart_ + Value); }

String TEcBaseEntryField::GetSelText() const {
  if (selEnd_ <= selStart_) return String();
  return FromU32(text_.substr(static_cast<std::size_t>(selStart_),
                              std::min<std::size_t>(MaxChars, static_cast<std::size_t>(selEnd_ - selStart_))));
}

void TEcBaseEntryField::SetSelText(const String& Value) {
  // Passes the address of the String itself, as ccPaste expects. A read-only field refuses it like
  // a paste by the user.
  TMessage m{WM_PASTE, 0, reinterpret_cast<LPARAM>(&Value), 0};
  efPerformEdit(m, ccPaste);
}

void TEcBaseEntryField::CopyToClipboard() {
  if (HandleAllocated()) Perform(WM_COPY);
}
void TEcBaseEntryField::CutToClipboard() {
  if (HandleAllocated()) Perform(WM_CUT);
}
void TEcBaseEntryField::PasteFromClipboard() {
  if (HandleAllocated()) Perform(WM_PASTE);
}
void TEcBaseEntryField::ClearSelection() {
  if (HandleAllocated()) Perform(WM_CLEAR);
}

// Empties the field even if it is read-only: the option is lifted for the moment, since
// efPerformEdit would refuse the paste behind WM_SETTEXT. sfSetByCode keeps OnChange quiet. Both
// are put back also when an exception passes.
void TEcBaseEntryField::ClearContents() {
  const bool readOnly = options_.Contains(efoReadOnly);
  options_.Exclude(efoReadOnly);
  SetFlag(sfSetByCode, true);
  try {
    const String empty;
    Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(empty.c_str()));
  } catch (...) {
    SetFlag(sfSetByCode, false);
    if (readOnly) options_.Include(efoReadOnly);
    throw;
  }
  SetFlag(sfSetByCode, false);
  if (readOnly) options_.Include(efoReadOnly);
}

String EcPlainFormat(const char* Fmt, ...) {
  va_list ap;
  va_start(ap, Fmt);
  va_list copy;
  // The measuring run uses up an argument list, so it gets a copy and the original stays fresh for
  // the real output.
  va_copy(copy, ap);
  const int n = std::vsnprintf(nullptr, 0, Fmt, copy);
  va_end(copy);
  String out;
  if (n > 0) {
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), Fmt, ap);
    out.assign(buf.data(), static_cast<size_t>(n));
  }
  va_end(ap);
  const char* point = std::localeconv()->decimal_point;
  // printf writes the decimal point of the current locale. Turning it into "." lets callers look
  // for one fixed character.
  if (point && *point && std::strcmp(point, ".") != 0) {
    const auto at = out.find(point);
    if (at != String::npos) out.replace(at, std::strlen(point), ".");
  }
  return out;
}

void TEcBaseEntryField::efCopyPrim() {
  if (selEnd_ <= selStart_) return;
  const U32String disp = efGetDisplayString();
  if (disp.size() != text_.size()) {
    // A shown text without the padding blanks (the numeric field's) no longer
    // lines up with the edit text; there a selection is always the whole text.
    Clipboard()->SetAsText(FromU32(disp));
    return;
  }
  U32String out;
  for (int i = selStart_; i < selEnd_ && i < static_cast<int>(text_.size()); ++i) {
    const char32_t t = text_[static_cast<std::size_t>(i)];
    // Embedded control characters travel as themselves, not as shown.
    out += (t >= 1 && t <= 31) ? t : (i < static_cast<int>(disp.size()) ? disp[static_cast<std::size_t>(i)] : t);
  }
  Clipboard()->SetAsText(FromU32(out));
}

void TEcBaseEntryField::ContextMenu(int X, int Y) {
  auto menu = std::make_unique<TPopupMenu>(this);
  // Number 0 makes a separator line.
  auto add = [&](WORD Number, bool Enabled, void (TEcBaseEntryField::*Handler)(TObject*)) {
    // Created with the menu as its owner, so it goes away together with the menu at the end of
    // this function.
    auto* item = new TMenuItem(menu.get());
    item->SetCaption(Number ? GetEcMessage(Number) : String("-"));
    item->SetEnabled(Enabled);
    if (Handler) item->OnClick = [this, Handler](TObject* s) { (this->*Handler)(s); };
    menu->Items()->Add(item);
  };
  const bool sel = selEnd_ > selStart_;
  const bool ro = efIsReadOnly();
  add(30287, GetModified(), &TEcBaseEntryField::DoRestoreClick);
  add(0, true, nullptr);
  add(30288, sel && !ro, &TEcBaseEntryField::DoCutClick);
  add(30289, sel, &TEcBaseEntryField::DoCopyClick);
  add(30290, !ro && Clipboard()->HasText(), &TEcBaseEntryField::DoPasteClick);
  add(30291, sel && !ro, &TEcBaseEntryField::DoDeleteClick);
  add(0, true, nullptr);
  // Offered as long as part of the text is not selected, so it is grey for an empty text too.
  add(30292, selEnd_ - selStart_ < static_cast<int>(text_.size()), &TEcBaseEntryField::DoSelectAllClick);
  const TPoint p = ClientToScreen({X, Y});
  menu->Popup(p.X, p.Y);
}

void TEcBaseEntryField::DoRestoreClick(TObject*) {
  Restore();
  efPositionCaret(true);
}

// ---------------------------------------------------------------- painting

U32String TEcBaseEntryField::efGetDisplayString() const {
  U32String out = text_;
  // Control characters are shown as the character 64 places up: code 1 as A and code 13 as M.
  // efPaintPrim gives them their own colour.
  for (char32_t& c : out)
    if (c >= 1 && c <= 31) c += 64;
  // A value can be hidden only in a numeric field without the focus, so the user sees what is
  // there when editing.
  if (DataTypeIsNumeric(SubType()) && !HasFocusFlag() &&
      (zeroDisplay_ == zdHide || (zeroDisplay_ == zdHideUntilModified && !GetEverModified()))) {
    const String stripped = FromU32(RemoveBlanks(
        ToU32(const_cast<TEcBaseEntryField*>(this)->GetStrippedEditString())));
    char* end = nullptr;
    const double v = std::strtod(stripped.c_str(), &end);
    // The whole text has to be a number equal to the chosen value. Blanks of the same length keep
    // the positions lined up with text_.
    if (!stripped.empty() && end && *end == 0 && v == zeroDisplayValue_) out = Blanks(out.size());
  }
  return out;
}

void TEcBaseEntryField::Paint() {
  TCanvas* c = Canvas();
  efPaintPrim(c, ClientRect());
  efPaintBorders();
}

void TEcBaseEntryField::efPaintPrim(TCanvas* C, const TRect& R) {
  C->Font()->Assign(*Font());
  TColor back = Color(), fore = Font()->Color();
  // The error colours take precedence over the disabled ones.
  if (!IsValid()) {
    back = efColors_.Error()->BackColor();
    fore = efColors_.Error()->TextColor();
  } else if (!Enabled()) {
    back = efColors_.Disabled()->BackColor();
    fore = efColors_.Disabled()->TextColor();
  }
  C->Brush()->SetColor(back);
  C->FillRect(R);
  U32String disp;
  // In the designer the picture is shown instead of a value. A simple field repeats its one mask
  // character to the full length.
  if (Designing())
    disp = fieldClass_ == fcSimple ? U32String(maxLength_, picture_.empty() ? U'X' : picture_[0]) : picture_;
  else
    disp = efGetDisplayString();
  const int margin = efCaretMargin();
  const bool showSel = HasFocusFlag() && !Designing() && Enabled() && selEnd_ > selStart_;
  C->Font()->SetColor(fore);
  if (fieldClass_ == fcNumeric) {
    // The number is drawn in one piece against the right edge. The selection is the whole text or
    // nothing, so one pair of colours is enough.
    const U32String t = RemoveBlanks(disp);
    const int w = efTextWidth(t);
    if (showSel) {
      C->Brush()->SetColor(efColors_.Highlight()->BackColor());
      C->Font()->SetColor(efColors_.Highlight()->TextColor());
    }
    C->TextRect(R, R.Right - margin - 1 - w, topMargin_, FromU32(t));
    return;
  }
  int x;
  const int room = ClientWidth() - textMargin_ - 1;
  // The same width test as in efPositionCaret. The two must agree, or the caret would stand apart
  // from the text.
  if (options_.Contains(efoRightAlign) && efTextWidth(disp) < room) x = R.Right - margin - 1 - efTextWidth(disp);
  else x = margin - 1;
  // Drawn character by character, because neighbours can differ in colour: selected, control or
  // plain.
  for (int i = scrollOffset_; i < static_cast<int>(disp.size()); ++i) {
    const auto idx = static_cast<std::size_t>(i);
    const bool selected = showSel && i >= selStart_ && i < selEnd_;
    const bool control = idx < text_.size() && text_[idx] >= 1 && text_[idx] <= 31;
    C->Brush()->SetColor(selected ? efColors_.Highlight()->BackColor() : back);
    C->Font()->SetColor(control ? controlCharColor_ : selected ? efColors_.Highlight()->TextColor() : fore);
    const String ch = FromU32(disp.substr(idx, 1));
    const int cw = C->TextWidth(ch);
    // Cut off at the right edge, so a character that only partly fits does not run over the
    // border.
    C->TextRect(TRect{x, R.Top, std::min(x + cw, R.Right), R.Bottom}, x, topMargin_, ch);
    x += cw;
    if (x >= R.Right) break;
  }
}

void TEcBaseEntryField::efPaintBorders() {
  TCanvas* c = Canvas();
  auto line = [&](const TEcBorder& b, int x1, int y1, int x2, int y2) { b.DrawLine(c, x1, y1, x2, y2); };
  const int w = Width(), h = Height();
  // A line is centred on its coordinate, so it is moved in by half the pen, rounded up: for a
  // width of 100, pen 2 gives 99 and pen 3 gives 98.
  auto far = [](int size, int pen) { return size - pen / 2 - (pen % 2); };
  line(borders_.Left(), borders_.Left().PenWidth() / 2, 0, borders_.Left().PenWidth() / 2, h);
  line(borders_.Top(), 0, borders_.Top().PenWidth() / 2, w, borders_.Top().PenWidth() / 2);
  line(borders_.Right(), far(w, borders_.Right().PenWidth()), 0, far(w, borders_.Right().PenWidth()), h);
  line(borders_.Bottom(), 0, far(h, borders_.Bottom().PenWidth()), w, far(h, borders_.Bottom().PenWidth()));
}

// ---------------------------------------------------------------- change and restore

void TEcBaseEntryField::DoOnChange() {
  // Values stored by the program do not count as changes by the user.
  if (!Flag(sfSetByCode) && OnChange) OnChange(this);
}

void TEcBaseEntryField::efFieldModified() {
  SetFlag(sfModified | sfEverModified, true);
  DoOnChange();
}

void TEcBaseEntryField::efPerformRepaint(bool Modified) {
  if (Modified) efFieldModified();
  Invalidate();
}

void TEcBaseEntryField::efSaveEditString() {
  if (savedText_) *savedText_ = text_;
  else savedText_ = std::make_unique<U32String>(text_);
}

void TEcBaseEntryField::Restore() {
  // Brings back the text as it was on entering the field. OnChange fires, since what the user sees
  // has changed, but the field no longer counts as modified.
  if (!savedText_) return;
  text_ = *savedText_;
  efResetCaret();
  SetSelection(0, static_cast<int>(MaxChars));
  SetFlag(sfModified, false);
  Invalidate();
  DoOnChange();
}

String TEcBaseEntryField::GetStrippedEditString() { return FromU32(text_); }

void TEcBaseEntryField::MergeWithPicture(const String& S) {
  U32String t = ToU32(S);
  if (t.size() > maxLength_) t.resize(maxLength_);
  text_ = t;
}

// Changes the picture while keeping the value: it is taken out in raw form under the old picture
// and put back under the new one. Without a window or while loading there is no value to carry
// over.
void TEcBaseEntryField::efChangeMask(const U32String& NewMask) {
  if (NewMask.empty()) return;
  std::unique_ptr<unsigned char[]> value;
  const bool keep = !Loading() && HandleAllocated();
  if (keep) {
    // At least 16 zeroed bytes, enough for the widest number type.
    value.reset(new unsigned char[std::max<int>(GetDataSize(), 16)]());
    efTransfer(value.get(), false);
  }
  picture_ = NewMask.substr(0, MaxChars);
  pictureLen_ = static_cast<WORD>(picture_.size());
  if (keep) {
    // The number of literals can differ in the new picture, and with it the size of a string
    // value.
    dataSize_ = efCalcDataSize();
    efTransfer(value.get(), true);
  }
}

char32_t TEcBaseEntryField::efNthMaskChar(int N) const {
  // Past its end a picture goes on with its last character, so "!x" applies x from the second
  // position onwards. Without a picture any character is taken.
  if (picture_.empty()) return U'X';
  if (N < static_cast<int>(picture_.size())) return picture_[static_cast<std::size_t>(N)];
  return picture_.back();
}

// ---------------------------------------------------------------- data size and ranges

WORD TEcBaseEntryField::efCalcDataSize() const {
  switch (SubType()) {
    case fsubString: {
      // Text travels as UTF-8 with its terminating zero: room for four
      // bytes a character.
      int chars = maxLength_;
      // Stripped literals take no room in the value. "(999) 999-9999" has 14 positions with 4
      // literals, so 10 characters remain and the size is 4 * 10 + 1 = 41.
      if (fieldClass_ == fcPicture && options_.Contains(efoStripLiterals))
        for (int i = 0; i < static_cast<int>(maxLength_); ++i) {
          const char32_t m = efNthMaskChar(i);
          if (!IsPictureChar(m) && m != U'$' && m != U',') --chars;
        }
      return static_cast<WORD>(4 * std::max(chars, 0) + 1);
    }
    // A character is stored as a 32-bit code.
    case fsubChar: return 4;
    case fsubBoolean: case fsubYesNo: case fsubByte: case fsubShortInt: return 1;
    case fsubWord: case fsubInteger: return 2;
    case fsubLongInt: case fsubSingle: case fsubDate: case fsubTime: return 4;
    case fsubReal: case fsubDouble: case fsubComp: return 8;
    case fsubExtended: return 10;
    default: return 0;
  }
}

WORD TEcBaseEntryField::GetDataSize() {
  // Worked out on first use, for callers that ask before the window exists.
  if (dataSize_ == 0) dataSize_ = efCalcDataSize();
  return dataSize_;
}

// Sets the widest range for a type. Integers, dates and times are held as 32 bits and floating
// types as extended, whatever size the field's value has, so bounds are read with Long or Ext to
// match.
void TEcBaseEntryField::efSetDefaultRange(BYTE T) {
  TRangeType lo, hi;
  switch (T) {
    case fsubChar: lo.SetChr(U' '); hi.SetChr(U' '); break;
    case fsubLongInt: lo.SetLong(INT32_MIN); hi.SetLong(INT32_MAX); break;
    case fsubWord: lo.SetLong(0); hi.SetLong(65535); break;
    case fsubInteger: lo.SetLong(-32768); hi.SetLong(32767); break;
    case fsubByte: lo.SetLong(0); hi.SetLong(255); break;
    case fsubShortInt: lo.SetLong(-128); hi.SetLong(127); break;
    case fsubReal: lo.SetExt(-1.7e38L); hi.SetExt(1.7e38L); break;
#if LDBL_MANT_DIG == 64
    case fsubExtended: lo.SetExt(-1.1e4932L); hi.SetExt(1.1e4932L); break;
#else
    case fsubExtended: lo.SetExt(-1.7e308L); hi.SetExt(1.7e308L); break;
#endif
    case fsubDouble: lo.SetExt(-1.7e308L); hi.SetExt(1.7e308L); break;
    case fsubSingle: lo.SetExt(-3.4e38L); hi.SetExt(3.4e38L); break;
    case fsubComp: lo.SetExt(-9.2e18L); hi.SetExt(9.2e18L); break;
    // The last day number is 31 December 3999, and the last second of a day is 86399.
    case fsubDate: lo.SetLong(0); hi.SetLong(876581); break;
    case fsubTime: lo.SetLong(0); hi.SetLong(86399); break;
    default: break;
  }
  rangeLo_ = lo;
  rangeHi_ = hi;
}

// Reads a whole number in the base of the field's picture. Blanks are ignored wherever they stand,
// and an empty text is 0 and counts as valid.
bool TEcBaseEntryField::efStr2Long(const String& S, std::int32_t& Value) const {
  const U32String t = RemoveBlanks(ToU32(S));
  Value = 0;
  if (t.empty()) return true;
  const String s = FromU32(t);
  auto digits = [&](int base, int maxBits) {
    unsigned long long v = 0;
    int bits = 0;
    for (char32_t c : t) {
      int d;
      if (c >= U'0' && c <= U'9') d = static_cast<int>(c - U'0');
      else if (c >= U'A' && c <= U'F') d = static_cast<int>(c - U'A' + 10);
      else if (c >= U'a' && c <= U'f') d = static_cast<int>(c - U'a' + 10);
      else if (c == U'$' && base == 16) continue;
      else return false;
      // A digit too large for the base, such as 8 in an octal field, makes the whole text invalid.
      if (d >= base) return false;
      v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
      bits += base == 2 ? 1 : 0;
      // Tested after each digit, so v stays far below the 64-bit limit. Binary is also limited to
      // 32 digits.
      if (v > 0xFFFFFFFFull || bits > maxBits) return false;
    }
    // The 32 bits are taken over as a signed number, so FFFFFFFF becomes -1.
    Value = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    return true;
  };
  if (Flag(sfBinary)) return digits(2, 32);
  if (Flag(sfOctal)) return digits(8, 64);
  if (Flag(sfHexadecimal)) return digits(16, 64);
  // Handled apart, because 2147483648 without its sign does not fit in 32 signed bits.
  if (s == "-2147483648") {
    Value = INT32_MIN;
    return true;
  }
  const char* p = s.c_str();
  bool neg = false;
  if (*p == '-' || *p == '+') neg = *p++ == '-';
  int base = 10;
  // A dollar sign after the optional sign marks a hexadecimal number: "$FF" is 255 and "-$10" is
  // -16.
  if (*p == '$') {
    base = 16;
    ++p;
  }
  if (!*p) return false;
  char* end = nullptr;
  // strtoull sets errno on overflow but does not clear it on success, so an old error must not be
  // left standing.
  errno = 0;
  const unsigned long long v = std::strtoull(p, &end, base);
  // A decimal number has to fit the signed range, while a hexadecimal one may use all 32 bits.
  if (*end || errno || (base == 10 && v > (neg ? 2147483648ull : 2147483647ull)) ||
      (base == 16 && v > 0xFFFFFFFFull))
    return false;
  const auto u = static_cast<std::uint32_t>(v);
  Value = neg ? -static_cast<std::int32_t>(u) : static_cast<std::int32_t>(u);
  return true;
}

namespace {
// Blank text reads as 0. Otherwise the number must take up the whole text, so trailing letters
// make it fail.
bool ReadExtended(const String& S, long double& V) {
  const U32String t = RemoveBlanks(ToU32(S));
  if (t.empty()) {
    V = 0;
    return true;
  }
  const String s = FromU32(t);
  char* end = nullptr;
  V = std::strtold(s.c_str(), &end);
  return end && *end == 0;
}
}  // namespace

// Turns a text into a bound in the stored form, and serves SetAsString for values too. It checks
// against the limits of the type and not against the field's own range.
bool TEcBaseEntryField::efStRangeToRange(const String& S, TRangeType& Range) const {
  Range = TRangeType{};
  const BYTE t = SubType();
  switch (t) {
    case fsubChar: {
      const U32String u = ToU32(S);
      if (u.empty()) {
        Range.SetChr(U' ');
        return true;
      }
      // "#65" means the character with code 65, A. A "#" alone is just that character.
      if (u[0] == U'#' && u.size() > 1) {
        char* end = nullptr;
        const String n = FromU32(u.substr(1));
        const long v = std::strtol(n.c_str(), &end, 10);
        // Refuses numbers that are not characters: beyond 0x10FFFF, or in the surrogate range.
        if (*end || v < 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) {
          Range.SetChr(U' ');
          return false;
        }
        Range.SetChr(static_cast<char32_t>(v));
        return true;
      }
      Range.SetChr(u[0]);
      return true;
    }
    case fsubLongInt: case fsubWord: case fsubInteger: case fsubByte: case fsubShortInt: {
      std::int32_t v;
      if (!efStr2Long(S, v)) return false;
      const long long lo = t == fsubWord || t == fsubByte ? 0 : t == fsubInteger ? -32768 : t == fsubShortInt ? -128
                                                                                                             : INT32_MIN;
      const long long hi = t == fsubWord ? 65535 : t == fsubByte ? 255 : t == fsubInteger ? 32767
                                                                   : t == fsubShortInt ? 127 : INT32_MAX;
      // The limits of the field's type apply: 300 is a valid number but does not go into a byte
      // field.
      if (v < lo || v > hi) return false;
      Range.SetLong(v);
      return true;
    }
    case fsubReal: {
      long double v;
      if (!ReadExtended(S, v)) return false;
      // Passing through double gives the bound the same precision as the field's value.
      Range.SetExt(static_cast<double>(v));
      return true;
    }
    case fsubExtended: case fsubDouble: case fsubSingle: case fsubComp: {
      long double v;
      if (!ReadExtended(S, v)) return false;
      // 0 means no limit is tested, which is the case for extended.
      const long double lim = t == fsubDouble ? 1.7e308L : t == fsubSingle ? 3.4e38L : t == fsubComp ? 9.2e18L : 0;
      if (lim != 0 && std::fabs(v) > lim) return false;
      Range.SetExt(v);
      return true;
    }
    case fsubDate: {
      const String pic = IntlSupport()->InternationalDate(true);
      // The text must have the length of the full mask with the century, counted in characters, so
      // a shortened date is refused.
      if (ToU32(S).size() != ToU32(pic).size()) return false;
      const TUtDate d = IntlSupport()->DateStringToDate(pic, S, const_cast<TEcBaseEntryField*>(this)->GetEpoch());
      if (d == -1) return false;
      Range.SetLong(static_cast<std::int32_t>(d));
      return true;
    }
    case fsubTime: {
      const String pic = IntlSupport()->InternationalTime(false);
      if (ToU32(S).size() != ToU32(pic).size()) return false;
      const TUtTime tm = IntlSupport()->TimeStringToTime(pic, S);
      if (tm == -1) return false;
      Range.SetLong(static_cast<std::int32_t>(tm));
      return true;
    }
    default:
      return true;
  }
}

// The reverse of efStRangeToRange: writes a bound so that it can be shown and edited as text.
String TEcBaseEntryField::efRangeToStRange(const TRangeType& Range) const {
  const BYTE t = SubType();
  switch (t) {
    case fsubChar: {
      const char32_t c = Range.Chr();
      // Blanks and control characters would not be visible, so they are written by number: a blank
      // becomes "#32".
      if (c > 32) return FromU32(U32String(1, c));
      return "#" + IntToStr(static_cast<long long>(c));
    }
    case fsubLongInt: case fsubWord: case fsubInteger: case fsubByte: case fsubShortInt: {
      const std::int32_t v = Range.Long();
      const int bytes = t == fsubLongInt ? 4 : (t == fsubWord || t == fsubInteger) ? 2 : 1;
      // Cuts a negative number to the width of its type before it is written in another base: -1
      // in a one-byte field gives FF and not FFFFFFFF.
      const std::uint32_t u = static_cast<std::uint32_t>(v) & (bytes == 4 ? 0xFFFFFFFFu : bytes == 2 ? 0xFFFFu : 0xFFu);
      auto inBase = [&](unsigned base, int maxDigits) {
        String s;
        std::uint32_t x = u;
        do {
          s.insert(s.begin(), "0123456789ABCDEF"[x % base]);
          x /= base;
        } while (x);
        if (static_cast<int>(s.size()) > maxDigits) s = s.substr(s.size() - static_cast<std::size_t>(maxDigits));
        return s;
      };
      if (Flag(sfHexadecimal)) return inBase(16, bytes * 2);
      // One octal digit holds three bits, so the count is rounded up: 3 digits for 8 bits, 6 for
      // 16 and 11 for 32.
      if (Flag(sfOctal)) return inBase(8, (bytes * 8 + 2) / 3);
      if (Flag(sfBinary)) return inBase(2, bytes * 8);
      return IntToStr(v);
    }
    case fsubReal: case fsubExtended: case fsubDouble: case fsubSingle: case fsubComp: {
      const long double v = Range.Ext();
      int d = decimalPlaces_;
      const auto dot = picture_.find(U'.');
      // A decimal point in the picture overrules DecimalPlaces: "999.99" gives two.
      if (dot != U32String::npos) {
        d = 0;
        for (std::size_t i = dot + 1; i < picture_.size() && IsPictureChar(picture_[i]); ++i) ++d;
      }
      const bool sci = picture_.find(U'E') != U32String::npos;
      String s;
      if (!sci) {
        s = EcPlainFormat("%.*Lf", d, v);
        // Trailing zeros go, and the point with them if nothing remains behind it: "12.50" becomes
        // "12.5" and "3.00" becomes "3".
        if (s.find('.') != String::npos) {
          while (!s.empty() && s.back() == '0') s.pop_back();
          if (!s.empty() && s.back() == '.') s.pop_back();
        }
      }
      if (sci || static_cast<int>(ToU32(s).size()) > maxLength_) {
        // Seven places are set aside for the sign, leading digit, point and exponent. With 2
        // decimals and length 15 the width is 11, leaving 4: 1234567 gives 1.2346e+06, which ends
        // as 1.2346E+6.
        const int width = (d == 0 || d + 9 >= maxLength_) ? maxLength_ : d + 9;
        s = EcPlainFormat("%.*Le", std::max(0, width - 7), v);
        // No blanks and no leading zeros in the exponent.
        const auto e = s.find('e');
        if (e != String::npos) {
          String mant = s.substr(0, e), ex = s.substr(e + 1);
          String sign;
          if (!ex.empty() && (ex[0] == '+' || ex[0] == '-')) {
            sign = ex[0] == '-' ? "-" : "+";
            ex = ex.substr(1);
          }
          while (ex.size() > 1 && ex[0] == '0') ex = ex.substr(1);
          s = mant + "E" + sign + ex;
        }
      }
      const auto p = s.find('.');
      if (p != String::npos) {
        String dc;
        AppendUtf8(dc, IntlSupport()->DecimalChar);
        // Done last, because the steps before look for a plain ".".
        s.replace(p, 1, dc);
      }
      return s;
    }
    case fsubDate: {
      const std::int32_t v = Range.Long();
      // -1 stands for no date and is written as empty text.
      if (v == -1) return String();
      return IntlSupport()->DateToDateString(IntlSupport()->InternationalDate(true), v, false);
    }
    case fsubTime: {
      const std::int32_t v = Range.Long();
      if (v == -1) return String();
      return IntlSupport()->TimeToTimeString(IntlSupport()->InternationalTime(false), v, false);
    }
    default:
      return String();
  }
}

String TEcBaseEntryField::GetRangeHiStr() const { return efRangeToStRange(rangeHi_); }
String TEcBaseEntryField::GetRangeLoStr() const { return efRangeToStRange(rangeLo_); }

namespace {
// A bound in the type's representation: integers as 32 bits, the wide
// floating types as extended.
TRangeType Widened(BYTE T, const TRangeType& R) {
  TRangeType out = R;
  if (T == fsubDouble || T == fsubSingle || T == fsubComp) {
    // Stored as given by the caller in extended form already.
  }
  return out;
}
}  // namespace

// A new bound can make the present value invalid, so the text is checked at once. If it fails, the
// error is posted and the focus goes to the field, provided its parent is shown and enabled.
void TEcBaseEntryField::SetRangeHi(const TRangeType& Value) {
  rangeHi_ = Widened(SubType(), Value);
  if (ValidateContents(true) != 0 && Parent() && Parent()->Visible() && Parent()->Enabled() && CanFocus())
    SetFocus();
}

void TEcBaseEntryField::SetRangeLo(const TRangeType& Value) {
  rangeLo_ = Widened(SubType(), Value);
  if (ValidateContents(true) != 0 && Parent() && Parent()->Visible() && Parent()->Enabled() && CanFocus())
    SetFocus();
}

void TEcBaseEntryField::SetRangeHiStr(const String& Value) {
  TRangeType r;
  if (!efStRangeToRange(Value, r)) {
    // While loading, a bad bound is passed over so that the rest of the description can still be
    // read.
    if (!Loading()) throw EInvalidRangeValue(SubType());
    return;
  }
  SetRangeHi(r);
}

void TEcBaseEntryField::SetRangeLoStr(const String& Value) {
  TRangeType r;
  if (!efStRangeToRange(Value, r)) {
    if (!Loading()) throw EInvalidRangeValue(SubType());
    return;
  }
  SetRangeLo(r);
}

// ---------------------------------------------------------------- values

namespace {
void CheckType(BYTE T) {
  if (T > fsubTime) throw EEcException(GetEcMessage(30188));
}
}  // namespace

// The part of a transfer that follows storing a value; the data pointer is not used here. During
// validation nothing is done, so a check leaves caret, selection and flags alone.
void TEcBaseEntryField::efTransfer(void*, bool Put) {
  if (!Put || Flag(sfValidating)) return;
  // A transfer made while a value is being fetched must not move the user's caret or selection.
  if (!Flag(sfGettingValue)) {
    efResetCaret();
    if (HasFocusFlag()) efPositionCaret(true);
    SetSelection(0, static_cast<int>(MaxChars));
  }
  if (!HasFocusFlag()) SetFlag(sfInvalid, false);
  // A value that was just stored is a new starting point and not a change by the user.
  SetFlag(sfModified | sfEverModified, false);
  Invalidate();
}

// Checks the entry first and fills Data only if the result is 0. Callers therefore start with a
// zeroed buffer and test the code. Data must have room for GetDataSize bytes.
WORD TEcBaseEntryField::GetValue(void* Data) {
  CheckType(SubType());
  SetFlag(sfGettingValue, true);
  try {
    lastError_ = efValidateField();
    if (lastError_ == 0) efTransfer(Data, false);
  } catch (...) {
    SetFlag(sfGettingValue, false);
    throw;
  }
  SetFlag(sfGettingValue, false);
  return lastError_;
}

void TEcBaseEntryField::SetValue(const void* Data) {
  // Ignored while a user validation is running, so a handler cannot replace the value that is
  // being checked.
  if (Flag(sfUserValidation)) return;
  CheckType(SubType());
  // The window has to exist first, since creating it sets the data size and resets the positions.
  if (!HandleAllocated()) HandleNeeded();
  SetFlag(sfSetByCode, true);
  try {
    efTransfer(const_cast<void*>(Data), true);
  } catch (...) {
    SetFlag(sfSetByCode, false);
    throw;
  }
  SetFlag(sfSetByCode, false);
}

namespace {
template <class T>
T Read(const unsigned char* b) {
  T v;
  std::memcpy(&v, b, sizeof v);
  return v;
}
template <class T>
void Write(unsigned char* b, T v) {
  std::memcpy(b, &v, sizeof v);
}
}  // namespace

std::int32_t TEcBaseEntryField::GetAsInteger() {
  const BYTE t = SubType();
  // Relies on the order of the type codes, with the whole-number types running from fsubLongInt to
  // fsubShortInt.
  if (t < fsubLongInt || t > fsubShortInt) throw EInvalidDataType();
  unsigned char b[16] = {};
  // A failed check gives 0 here, which looks like a real value. lastError_ tells the two apart.
  if (GetValue(b) != 0) return 0;
  switch (t) {
    case fsubLongInt: return Read<std::int32_t>(b);
    case fsubWord: return Read<std::uint16_t>(b);
    case fsubInteger: return Read<std::int16_t>(b);
    case fsubByte: return Read<std::uint8_t>(b);
    default: return Read<std::int8_t>(b);
  }
}

void TEcBaseEntryField::SetAsInteger(std::int32_t V) {
  const BYTE t = SubType();
  if (t < fsubLongInt || t > fsubShortInt) throw EInvalidDataType();
  unsigned char b[16] = {};
  switch (t) {
    case fsubLongInt: Write<std::int32_t>(b, V); break;
    case fsubWord: Write<std::uint16_t>(b, static_cast<std::uint16_t>(V)); break;
    case fsubInteger: Write<std::int16_t>(b, static_cast<std::int16_t>(V)); break;
    case fsubByte: Write<std::uint8_t>(b, static_cast<std::uint8_t>(V)); break;
    default: Write<std::int8_t>(b, static_cast<std::int8_t>(V)); break;
  }
  SetValue(b);
}

bool TEcBaseEntryField::GetAsBoolean() {
  const BYTE t = SubType();
  if (t != fsubBoolean && t != fsubYesNo) throw EInvalidDataType();
  unsigned char b[4] = {};
  if (GetValue(b) != 0) return false;
  return b[0] != 0;
}

void TEcBaseEntryField::SetAsBoolean(bool V) {
  const BYTE t = SubType();
  if (t != fsubBoolean && t != fsubYesNo) throw EInvalidDataType();
  unsigned char b[4] = {static_cast<unsigned char>(V ? 1 : 0)};
  SetValue(b);
}

long double TEcBaseEntryField::GetAsExtended() {
  const BYTE t = SubType();
  if (t < fsubLongInt || t > fsubComp) throw EInvalidDataType();
  // Whole numbers fit exactly in an extended, so they can share this way out.
  if (t <= fsubShortInt) return GetAsInteger();
  unsigned char b[16] = {};
  if (GetValue(b) != 0) return 0;
  switch (t) {
    case fsubReal: case fsubDouble: return Read<double>(b);
    case fsubSingle: return Read<float>(b);
    // fsubComp holds a 64-bit whole number, although it counts among the floating types.
    case fsubComp: return static_cast<long double>(Read<std::int64_t>(b));
    default: {
      TRangeType r;
      std::memcpy(r.Bytes, b, 10);
      return r.Ext();
    }
  }
}

double TEcBaseEntryField::GetAsFloat() { return static_cast<double>(GetAsExtended()); }

void TEcBaseEntryField::SetAsExtended(long double V) {
  const BYTE t = SubType();
  if (t != fsubExtended && t != fsubComp) throw EInvalidDataType();
  StoreFloat(V);
}

// Writes the number in the layout the field's type expects. For fsubComp it is rounded to the
// nearest whole number, halves away from zero, so 2.5 is stored as 3.
void TEcBaseEntryField::StoreFloat(long double V) {
  const BYTE t = SubType();
  unsigned char b[16] = {};
  switch (t) {
    case fsubReal: case fsubDouble: Write<double>(b, static_cast<double>(V)); break;
    case fsubSingle: Write<float>(b, static_cast<float>(V)); break;
    case fsubComp: Write<std::int64_t>(b, static_cast<std::int64_t>(std::llround(static_cast<double>(V)))); break;
    default: {
      TRangeType r;
      r.SetExt(V);
      std::memcpy(b, r.Bytes, 10);
      break;
    }
  }
  SetValue(b);
}

void TEcBaseEntryField::SetAsFloat(double V) {
  const BYTE t = SubType();
  if (t < fsubReal || t > fsubComp) throw EInvalidDataType();
  StoreFloat(V);
}

std::int32_t TEcBaseEntryField::GetAsCents() {
  const BYTE t = SubType();
  if (t != fsubReal && t != fsubExtended && t != fsubDouble && t != fsubSingle) throw EInvalidDataType();
  // Rounded and not cut off, because 12.34 has no exact binary form and 12.34 * 100 may come out
  // just below 1234.
  return static_cast<std::int32_t>(std::llround(static_cast<double>(GetAsExtended() * 100)));
}

void TEcBaseEntryField::SetAsCents(std::int32_t V) {
  const BYTE t = SubType();
  if (t != fsubReal && t != fsubExtended && t != fsubDouble && t != fsubSingle) throw EInvalidDataType();
  StoreFloat(static_cast<long double>(V) / 100);
}

std::int32_t TEcBaseEntryField::GetAsStDate() {
  if (SubType() != fsubDate) throw EInvalidDataType();
  unsigned char b[4] = {};
  // -1 is the invalid date, so a failed check and an empty date look alike to the caller.
  if (GetValue(b) != 0) return -1;
  return Read<std::int32_t>(b);
}

void TEcBaseEntryField::SetAsStDate(std::int32_t V) {
  if (SubType() != fsubDate) throw EInvalidDataType();
  unsigned char b[4];
  Write(b, V);
  SetValue(b);
}

std::int32_t TEcBaseEntryField::GetAsStTime() {
  if (SubType() != fsubTime) throw EInvalidDataType();
  unsigned char b[4] = {};
  if (GetValue(b) != 0) return -1;
  return Read<std::int32_t>(b);
}

void TEcBaseEntryField::SetAsStTime(std::int32_t V) {
  if (SubType() != fsubTime) throw EInvalidDataType();
  unsigned char b[4];
  Write(b, V);
  SetValue(b);
}

TDateTime TEcBaseEntryField::GetAsDateTime() {
  const BYTE t = SubType();
  if (t != fsubDate && t != fsubTime) throw EInvalidDataType();
  if (t == fsubDate) {
    const std::int32_t d = GetAsStDate();
    // TDateTime has no invalid value of its own here, so a missing date comes back as 0.
    if (d < 0) return 0;
    return UtDateToDateTime(d);
  }
  const std::int32_t s = GetAsStTime();
  if (s < 0) return 0;
  return UtTimeToDateTime(s);
}

void TEcBaseEntryField::SetAsDateTime(TDateTime V) {
  const BYTE t = SubType();
  if (t != fsubDate && t != fsubTime) throw EInvalidDataType();
  if (t == fsubDate) {
    std::int32_t d = DateTimeToStDate(V);
    // The day that TDateTime -1.0 stands for is taken to mean "no date" and stored as -1.
    if (d == DateTimeToStDate(-1.0)) d = -1;
    SetAsStDate(d);
  } else {
    SetAsStTime(DateTimeToStTime(V));
  }
}

TEcVariant TEcBaseEntryField::GetAsVariant() {
  const BYTE t = SubType();
  if (t == fsubBoolean || t == fsubYesNo) return TEcVariant(GetAsBoolean());
  if (t >= fsubLongInt && t <= fsubShortInt) return TEcVariant(GetAsInteger());
  if (t >= fsubReal && t <= fsubComp) return TEcVariant(static_cast<double>(GetAsExtended()));
  // Dates, times, characters and strings travel as text.
  return TEcVariant(GetAsString());
}

// A kind that matches the field's type is stored directly and the others go through their text, so
// the integer 12 reaches a floating field as "12". An empty variant leaves the field as it is.
void TEcBaseEntryField::SetAsVariant(const TEcVariant& V) {
  const BYTE t = SubType();
  const bool isInt = t >= fsubLongInt && t <= fsubShortInt, isFloat = t >= fsubReal && t <= fsubComp;
  switch (V.Kind()) {
    case TEcVariant::vkInteger:
      if (isInt) return SetAsInteger(V.AsInteger());
      return SetAsString(V.AsString());
    case TEcVariant::vkFloat:
      if (isFloat) return SetAsFloat(V.AsFloat());
      return SetAsString(V.AsString());
    case TEcVariant::vkDate:
      if (t == fsubDate) return SetAsDateTime(V.AsFloat());
      return SetAsString(V.AsString());
    case TEcVariant::vkBoolean:
      if (t == fsubBoolean || t == fsubYesNo) return SetAsBoolean(V.AsBoolean());
      return SetAsString(V.AsString());
    case TEcVariant::vkString:
      return SetAsString(V.AsString());
    default:
      return;
  }
}

String TEcBaseEntryField::GetAsString() {
  if (SubType() == fsubString) {
    // One zero byte more than the data size, so the text ends even if the value fills its room. If
    // the check fails, the buffer stays zeroed and the result is empty.
    std::vector<char> b(GetDataSize() + 1u, 0);
    GetValue(b.data());
    return String(b.data());
  }
  // For the other types this is the text as it stands in the field, without a check.
  U32String t = text_;
  if (options_.Contains(efoTrimBlanks)) t = RemoveBlanks(t);
  return FromU32(t);
}

void TEcBaseEntryField::SetAsString(const String& Value) {
  if (Flag(sfUserValidation)) return;
  const BYTE t = SubType();
  if (t == fsubString) {
    U32String u = ToU32(Value);
    // Cut while the text is in whole characters, so no UTF-8 sequence is split.
    if (u.size() > MaxChars) u.resize(MaxChars);
    const String s = FromU32(u);
    // At least the full data size, because efTransfer may read that much, and always room for the
    // closing zero.
    std::vector<char> b(std::max<std::size_t>(GetDataSize(), s.size() + 1), 0);
    std::memcpy(b.data(), s.data(), s.size());
    SetValue(b.data());
    return;
  }
  if (t == fsubBoolean || t == fsubYesNo) {
    const U32String u = ToU32(Value);
    // Only the first letter counts. Anything but the true or yes letter stores false.
    const bool v = !u.empty() && (UpCase(u[0]) == UpCase(IntlSupport()->TrueChar) ||
                                  UpCase(u[0]) == UpCase(IntlSupport()->YesChar));
    SetAsBoolean(v);
    return;
  }
  TRangeType r;
  // Values use the same syntax as bounds. The limits of the type were tested there, so the
  // narrowing below loses nothing for whole numbers.
  if (!efStRangeToRange(Value, r)) throw EEntryFieldError(GetEcMessage(30180));
  unsigned char b[16] = {};
  switch (t) {
    case fsubChar: Write<std::uint32_t>(b, static_cast<std::uint32_t>(r.Chr())); break;
    case fsubLongInt: case fsubDate: case fsubTime: Write<std::int32_t>(b, r.Long()); break;
    case fsubWord: Write<std::uint16_t>(b, static_cast<std::uint16_t>(r.Long())); break;
    case fsubInteger: Write<std::int16_t>(b, static_cast<std::int16_t>(r.Long())); break;
    case fsubByte: Write<std::uint8_t>(b, static_cast<std::uint8_t>(r.Long())); break;
    case fsubShortInt: Write<std::int8_t>(b, static_cast<std::int8_t>(r.Long())); break;
    case fsubReal: case fsubDouble: Write<double>(b, static_cast<double>(r.Ext())); break;
    case fsubSingle: Write<float>(b, static_cast<float>(r.Ext())); break;
    case fsubComp: Write<std::int64_t>(b, static_cast<std::int64_t>(std::llround(static_cast<double>(r.Ext())))); break;
    case fsubExtended: std::memcpy(b, r.Bytes, 10); break;
    default: break;
  }
  SetValue(b);
}

// Gives the field a starting value that lies within its range: no date or time, a blank, or zero,
// and the low bound where the blank or zero is not allowed.
void TEcBaseEntryField::SetInitialValue() {
  if (Designing()) return;
  const BYTE t = SubType();
  unsigned char b[16] = {};
  if (t == fsubDate || t == fsubTime) {
    Write<std::int32_t>(b, -1);
  } else if (t == fsubChar) {
    char32_t c = U' ';
    if (rangeLo_.Chr() > U' ' || rangeHi_.Chr() < U' ') c = rangeLo_.Chr();
    Write<std::uint32_t>(b, static_cast<std::uint32_t>(c));
  } else if (t >= fsubLongInt && t <= fsubShortInt) {
    std::int32_t v = 0;
    // With a range of 5 to 10, zero is not allowed and the field starts at 5.
    if (v < rangeLo_.Long() || v > rangeHi_.Long()) v = rangeLo_.Long();
    switch (t) {
      case fsubLongInt: Write<std::int32_t>(b, v); break;
      case fsubWord: Write<std::uint16_t>(b, static_cast<std::uint16_t>(v)); break;
      case fsubInteger: Write<std::int16_t>(b, static_cast<std::int16_t>(v)); break;
      case fsubByte: Write<std::uint8_t>(b, static_cast<std::uint8_t>(v)); break;
      default: Write<std::int8_t>(b, static_cast<std::int8_t>(v)); break;
    }
  } else if (t >= fsubReal && t <= fsubComp) {
    long double v = 0;
    if (v < rangeLo_.Ext() || v > rangeHi_.Ext()) v = rangeLo_.Ext();
    switch (t) {
      case fsubReal: case fsubDouble: Write<double>(b, static_cast<double>(v)); break;
      case fsubSingle: Write<float>(b, static_cast<float>(v)); break;
      case fsubComp: Write<std::int64_t>(b, static_cast<std::int64_t>(v)); break;
      default: {
        TRangeType r;
        r.SetExt(v);
        std::memcpy(b, r.Bytes, 10);
      }
    }
  }
  efTransfer(b, true);
}

int TEcBaseEntryField::GetEpoch() {
  int e = epoch_;
  // A description should hold the field's own epoch, so neither the event nor the controller is
  // asked while writing.
  if (ComponentState() & csWriting) return e;
  if (OnGetEpoch) OnGetEpoch(this, e);
  // Asked last: the field's epoch comes first, then what the event makes of it, then the
  // controller's.
  if (e == 0 && ControllerAssigned()) e = GetController()->GetEpoch();
  return e;
}

// ---------------------------------------------------------------- validation

bool TEcBaseEntryField::efFieldIsEmpty() const {
  for (char32_t c : text_)
    if (c != U' ') return false;
  return true;
}

bool TEcBaseEntryField::FieldIsEmpty() {
  if (!HandleAllocated()) HandleNeeded();
  return efFieldIsEmpty();
}

WORD TEcBaseEntryField::efCheckContents() {
  // A required field fails if it is blank, or if it still shows a starting value nobody has
  // changed. A read-only field is excused, since the user could not fill it in.
  if (options_.Contains(efoInputRequired) && !efIsReadOnly() &&
      (efFieldIsEmpty() || (uninitialized_ && !GetModified())))
    return oeRequiredField;
  // While this flag is set, efTransfer leaves caret, selection and flags alone, so a check does
  // not disturb the edit.
  SetFlag(sfValidating, true);
  WORD code = 0;
  try {
    code = efValidateField();
  } catch (...) {
    SetFlag(sfValidating, false);
    throw;
  }
  SetFlag(sfValidating, false);
  return code;
}

// Decides what happens when the focus leaves. A valid entry passes, a failed one under soft
// validation passes with the error colours, and otherwise the field asks for the focus back and
// the error is posted.
bool TEcBaseEntryField::efCanClose(bool DoValidation) {
  if (!Visible() || !Enabled()) return true;
  lastError_ = efCheckContents();
  // Validation may have shortened the text, so the caret is brought back inside it.
  if (caretPos_ > static_cast<int>(text_.size())) caretPos_ = static_cast<int>(text_.size());
  if (lastError_ != 0) {
    if (DoValidation && options_.Contains(efoSoftValidation)) {
      SetFlag(sfInvalid, true);
      Invalidate();
      return true;
    }
    if (options_.Contains(efoSoftValidation)) SetFlag(sfInvalid, true);
    // The first flag tells WMKillFocus to skip the notice that editing has ended, and the second
    // tells WMSetFocus that the same entry is being continued.
    SetFlag(sfReportingError | sfRefocused, true);
    const bool soft = options_.Contains(efoSoftValidation);
    options_.Include(efoSoftValidation);
    efMoveFocus(this);
    if (!soft) options_.Exclude(efoSoftValidation);
    TEcController* ctl = GetController();
    // Only the first error is reported. ErrorPending is set after this test and holds until a
    // field takes the focus for editing again.
    if (!ctl->ErrorPending) PostMessage(Handle(), om_ReportError, lastError_, 0);
    ctl->ErrorPending = true;
    return false;
  }
  SetFlag(sfInvalid, false);
  return true;
}

// Checks the field without moving the focus, for use from code. A field that is hidden or
// disabled, itself or through its parent, counts as valid.
WORD TEcBaseEntryField::ValidateContents(bool ReportError) {
  if (!Enabled() || !Visible() || !Parent() || !Parent()->Enabled() || !Parent()->Visible()) return 0;
  const bool wasValid = IsValid();
  lastError_ = efCheckContents();
  if (ReportError && lastError_ != 0 && HandleAllocated()) PostMessage(Handle(), om_ReportError, lastError_, 0);
  if (lastError_ == 0) SetFlag(sfInvalid, false);
  else if (options_.Contains(efoSoftValidation)) SetFlag(sfInvalid, true);
  // Repaints only when the state has changed, since that is when the colours differ.
  if (wasValid != IsValid()) Invalidate();
  return lastError_;
}

// A field with soft validation shows its colours instead of raising a report.
bool TEcBaseEntryField::ValidateSelf() { return ValidateContents(!options_.Contains(efoSoftValidation)) == 0; }

String TEcBaseEntryField::ErrorText(WORD Code) {
  // A program's own codes have no message in the table, so the text the controller holds is used.
  if (Code >= oeCustomError) return GetController()->ErrorText;
  // The message numbers run in step with the codes: oeRangeError is 30179, the next code 30180 and
  // so on, so new codes cannot be put in between without moving the messages.
  if (Code >= oeRangeError && Code <= oePartialEntry) return GetEcMessage(static_cast<WORD>(30179 + (Code - oeRangeError)));
  return GetEcMessage(30278);
}

void TEcBaseEntryField::ReportError(WORD Code) {
  if (Code == 0) return;
  const String text = ErrorText(Code);
  TEcController* ctl = GetController();
  if (text != ctl->ErrorText) ctl->ErrorText = text;
  DoOnError(Code, text);
}

void TEcBaseEntryField::DoOnError(WORD Code, const String& Text) {
  // The field's own handler takes the error alone. The controller hears of it only if there is
  // none.
  if (OnError) OnError(this, Code, Text);
  else GetController()->DoOnError(this, Code, Text);
}

// ---------------------------------------------------------------- stepping

void TEcBaseEntryField::IncreaseValue(bool Wrap, double Delta) {
  // Redrawing is off during the step, so the user sees just the final value. The selection is
  // dropped because it belonged to the old text.
  Perform(WM_SETREDRAW, 0);
  efIncDecValue(Wrap, Delta);
  selStart_ = selEnd_ = 0;
  Perform(WM_SETREDRAW, 1);
  Invalidate();
}

void TEcBaseEntryField::DecreaseValue(bool Wrap, double Delta) {
  Perform(WM_SETREDRAW, 0);
  // Shares the step above with the sign turned round.
  efIncDecValue(Wrap, -Delta);
  selStart_ = selEnd_ = 0;
  Perform(WM_SETREDRAW, 1);
  Invalidate();
}

// ---------------------------------------------------------------- the controller's runs

namespace {
// The owner of a controller counts only when it is a form (or a frame).
TComponent* FormOwner(const TEcController* C) {
  TComponent* o = C->Owner();
  return dynamic_cast<TCustomForm*>(o) ? o : nullptr;
}

// Goes down through the components each one owns, so fields inside frames are reached as well.
void MarkAll(TComponent* Parent, bool Value) {
  for (int i = 0; i < Parent->ComponentCount(); ++i) {
    TComponent* c = Parent->Components(i);
    if (auto* f = dynamic_cast<TEcBaseEntryField*>(c)) f->SetUninitialized(Value);
    MarkAll(c, Value);
  }
}
}  // namespace

void TEcController::MarkAsUninitialized(bool Uninitialized) {
  if (TComponent* form = FormOwner(this)) MarkAll(form, Uninitialized);
}

// Checks the entry fields of the form and returns the first that fails, or null. When it reports
// or moves the focus it stops there; otherwise it goes through the rest too, so that their error
// state is brought up to date.
TComponent* TEcController::ValidateEntryFieldsEx(bool ReportError, bool ChangeFocus) {
  TComponent* form = FormOwner(this);
  if (!form) return nullptr;
  TComponent* first = nullptr;
  bool stop = false;
  // A named std::function, because a lambda cannot otherwise call itself.
  std::function<void(TComponent*)> visit = [&](TComponent* Parent) {
    for (int i = 0; i < Parent->ComponentCount() && !stop; ++i) {
      TComponent* c = Parent->Components(i);
      auto* f = dynamic_cast<TEcBaseEntryField*>(c);
      if (!f) {
        visit(c);
        continue;
      }
      if (!f->Visible() || !f->Enabled()) continue;
      if (f->ValidateContents(false) != 0) {
        if (!first) first = f;
        // Posted before ErrorPending is set below, which would hold the report back.
        if (ReportError && !ErrorPending && f->HandleAllocated())
          PostMessage(f->Handle(), om_ReportError, f->LastError(), 0);
        if (ChangeFocus && !ErrorPending) {
          // The receiver reads the parameter as a TWinControl pointer, as sent by efMoveFocus, so
          // the field is converted to that type before it becomes a number.
          PostMessage(Handle(), om_SetFocus, 0, reinterpret_cast<LPARAM>(static_cast<TWinControl*>(f)));
          ErrorPending = true;
        }
        // Without a report or a focus change there is no reason to stop, and the search goes on
        // past this field.
        if (ReportError || ChangeFocus) stop = true;
        continue;
      }
      visit(c);
    }
  };
  visit(form);
  return first;
}

// Checks the given fields in the order of the list and stops at the first failure, which is
// reported and given the focus. Entries that are null or not entry fields are passed over.
TComponent* TEcController::ValidateTheseEntryFields(std::initializer_list<TComponent*> Fields) {
  for (TComponent* c : Fields) {
    auto* f = dynamic_cast<TEcBaseEntryField*>(c);
    if (!f || f->ValidateContents(false) == 0) continue;
    // Has to come before the block below, which sets ErrorPending. If an earlier error is still
    // waiting, neither message is sent but the field is still returned.
    if (!ErrorPending && f->HandleAllocated()) PostMessage(f->Handle(), om_ReportError, f->LastError(), 0);
    if (!ErrorPending) {
      PostMessage(Handle(), om_SetFocus, 0, reinterpret_cast<LPARAM>(static_cast<TWinControl*>(f)));
      ErrorPending = true;
    }
    return f;
  }
  return nullptr;
}
