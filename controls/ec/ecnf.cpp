/*
 * Edits, converts, shows and range-checks numbers in a field driven by a picture mask. Typed input
 * is gathered in tmp_, digits with '.' as the point, and in negative_ for the sign. Keys pass from
 * efEdit through TypeChar and Accept into that buffer, and Rebuild merges it into text_. Values
 * from outside go the other way: WriteValue makes text_, and nfReloadTmp must then refill the
 * buffer if the field has the focus, or the next key would work on the old number. width_, places_
 * and intDigits_ come from the picture and are computed anew whenever it changes.
 */
#include "controls/ec/ecnf.h"

#include <cmath>
#include <cstring>

#include "controls/ec/ecexcpt.h"

namespace {

// For the five types up to 32 bits the picture is as long as the longest value: 11 for
// -2147483648, 5 for 65535, 6 for -32768, 3 for 255 and 4 for -128.
const char32_t* DefaultPicture(TNumericDataType T) {
  switch (T) {
    case nftLongInt: return U"iiiiiiiiiii";
    case nftWord: return U"99999";
    case nftInteger: return U"iiiiii";
    case nftByte: return U"999";
    case nftShortInt: return U"iiii";
    case nftComp: return U"iiiiiiiiii";
    default: return U"##########";
  }
}

bool Has(const U32String& S, char32_t C) { return S.find(C) != U32String::npos; }

template <class T>
T Get(const void* d) {
  // Copying bytes lets the caller's buffer have any alignment. It must hold at least the size of
  // T.
  T v;
  std::memcpy(&v, d, sizeof v);
  return v;
}
template <class T>
void Put(void* d, T v) {
  std::memcpy(d, &v, sizeof v);
}

}  // namespace

BYTE TEcCustomNumericField::nfGetDataType(TNumericDataType Value) {
  if (Value < nftLongInt || Value > nftComp) throw EEcException(GetEcMessage(30188));
  // The subtype code is the type's ordinal added to the first code, so both enumerations have to
  // keep the same order.
  return static_cast<BYTE>(fsubLongInt + static_cast<int>(Value));
}

TEcCustomNumericField::TEcCustomNumericField(TComponent* AOwner) : TEcPictureBase(AOwner) {
  fieldClass_ = fcNumeric;
  // The field class sits above the low six bits, which hold the subtype.
  dataType_ = static_cast<BYTE>((fcNumeric << 6) | nfGetDataType(nftLongInt));
  picture_ = pictureMask_;
  pictureLen_ = static_cast<WORD>(picture_.size());
  nfSetMaxLength(pictureMask_);
  efSetDefaultRange(SubType());
  options_ = {};
}

void TEcCustomNumericField::nfSetMaxLength(const U32String& Mask) {
  int n = static_cast<int>(Mask.size());
  // A 'p' or 'g' in the mask concerns the sign and takes no character of the number, so "iiiiip"
  // allows 5. The result is kept between 1 and 255.
  if (Has(Mask, U'p')) --n;
  if (Has(Mask, U'g')) --n;
  maxLength_ = static_cast<WORD>(std::max(1, std::min(n, 255)));
}

void TEcCustomNumericField::nfSetDefaultRanges() { efSetDefaultRange(SubType()); }

void TEcCustomNumericField::nfResetFieldProperties(TNumericDataType Type) {
  // The type code must be stored before the default ranges are set, as those go by SubType().
  dataType_ = static_cast<BYTE>((fcNumeric << 6) | nfGetDataType(Type));
  nfSetDefaultRanges();
  pictureMask_ = DefaultPicture(Type);
  decimalPlaces_ = 0;
}

void TEcCustomNumericField::nfSetDataType(TNumericDataType Value) {
  // Setting the same type again is no reset: the present mask and ranges stay.
  if (Value == numericType_) return;
  // Called only for its exception, before any member has changed.
  nfGetDataType(Value);  // refuses a type outside the ten
  numericType_ = Value;
  nfResetFieldProperties(Value);
  picture_ = pictureMask_;
  pictureLen_ = static_cast<WORD>(picture_.size());
  nfSetMaxLength(pictureMask_);
  dataSize_ = efCalcDataSize();
  if (HandleAllocated()) {
    // The text belongs to the old type, so CreateWnd must not carry it over into the new window.
    hadValue_ = false;
    RecreateWnd();
  }
}

void TEcCustomNumericField::nfSetPictureMask(const String& Value) {
  U32String mask = ToU32(Value);
  if (mask.size() > 255) mask.resize(255);
  // An empty or unchanged mask is ignored, so this cannot be used to clear the picture.
  if (mask.empty() || mask == pictureMask_) return;
  const bool floating = numericType_ >= nftReal && numericType_ <= nftSingle;
  // At design time a floating type refuses a decimal point together with '9' or 'i'. The exception
  // comes before the stored mask is touched.
  if (Designing() && floating && Has(mask, U'.') && (Has(mask, U'9') || Has(mask, U'i')))
    throw EInvalidPictureMask(Value);
  pictureMask_ = mask;
  // Without a live window the derived values are set directly; otherwise efChangeMask does it and
  // the window is made again.
  if (Designing() || Loading() || !HandleAllocated()) {
    picture_ = mask;
    pictureLen_ = static_cast<WORD>(picture_.size());
    nfSetMaxLength(mask);
    pbOptimizeInitPictureFlags();
    semiLitCount_ = 0;
    dataSize_ = efCalcDataSize();
    Invalidate();
    return;
  }
  efChangeMask(mask);
  RecreateWnd();
}

void TEcCustomNumericField::efChangeMask(const U32String& NewMask) {
  TEcPictureBase::efChangeMask(NewMask);
  semiLitCount_ = 0;
  nfSetMaxLength(picture_);
  pbCalcWidthAndPlaces(width_, places_);
  // The decimal point takes one place: a width of 10 with 2 decimals leaves 7 for the integer
  // part. A sign uses one of those too.
  intDigits_ = places_ > 0 ? width_ - places_ - 1 : width_;
}

void TEcCustomNumericField::Assign(const TEcCustomNumericField& S) {
  // The type has to come first, because changing it resets the mask and both range limits, which
  // are copied further down.
  SetDataType(S.DataType());
  SetAutoSize(S.AutoSize());
  SetBorderStyle(S.BorderStyle());
  SetColor(S.Color());
  // EFColors() has no const form, hence the cast; the source is only read from.
  EFColors()->Error()->Assign(*const_cast<TEcCustomNumericField&>(S).EFColors()->Error());
  EFColors()->Highlight()->Assign(*const_cast<TEcCustomNumericField&>(S).EFColors()->Highlight());
  SetOptions(S.Options());
  SetPadChar(S.PadChar());
  SetPictureMask(S.PictureMask());
  SetRangeHiStr(S.GetRangeHiStr());
  SetRangeLoStr(S.GetRangeLoStr());
  SetTextMargin(S.TextMargin());
  SetUninitialized(S.Uninitialized());
  SetZeroDisplay(S.ZeroDisplay());
  SetZeroDisplayValue(S.ZeroDisplayValue());
}

// ---------------------------------------------------------------- window

void TEcCustomNumericField::CreateParams(TCreateParams& Params) {
  picture_ = pictureMask_.substr(0, 255);
  pictureLen_ = static_cast<WORD>(picture_.size());
  nfSetMaxLength(picture_);
  // The typing buffer starts empty with each new window and is filled again when the field gets
  // the focus or a value.
  tmp_.clear();
  negative_ = false;
  semiLitCount_ = 0;
  TEcPictureBase::CreateParams(Params);
  pbInitPictureFlags();
  pbCalcWidthAndPlaces(width_, places_);
  intDigits_ = places_ > 0 ? width_ - places_ - 1 : width_;
}

void TEcCustomNumericField::CreateWnd() {
  // A window made again keeps the value it showed.
  const bool keep = hadValue_;
  if (keep) {
    std::memset(keptValue_, 0, sizeof keptValue_);
    // Read before the base class makes the window, since the text is set afresh below.
    efTransfer(keptValue_, false);
  }
  TEcPictureBase::CreateWnd();
  pbOptimizeInitPictureFlags();
  semiLitCount_ = 0;
  pbCalcWidthAndPlaces(width_, places_);
  intDigits_ = places_ > 0 ? width_ - places_ - 1 : width_;
  // Equal limits count as not set and are replaced by the full range of the type.
  if (rangeLo_ == rangeHi_) nfSetDefaultRanges();
  SetInitialValue();
  // Has to follow SetInitialValue, which would otherwise replace the kept value.
  if (keep) efTransfer(keptValue_, true);
  hadValue_ = true;
}

// ---------------------------------------------------------------- caret and focus

void TEcCustomNumericField::efCaretToEnd() {
  caretPos_ = efEditEnd() + 1;
  efPositionCaret(true);
}

// Numbers grow and shrink at their right end only, so Home and End share one caret place.
void TEcCustomNumericField::efCaretToStart() { efCaretToEnd(); }

void TEcCustomNumericField::pbRemoveSemiLits() {
  if (Flag(sfHexadecimal) || Flag(sfOctal) || Flag(sfBinary)) SetFlag(sfSemiLitsRemoved, true);
}

void TEcCustomNumericField::nfReloadTmp() {
  std::string s;
  for (char32_t c : ToU32(GetStrippedEditString()))
    if (c != U' ' && c < 128) s += static_cast<char>(c);
  // The sign is recognised only in front: "  -120" becomes "120" with negative_ set.
  negative_ = !s.empty() && s[0] == '-';
  if (negative_) s.erase(0, 1);
  // A lone zero is stored as an empty buffer, so the next digit replaces it instead of following
  // it.
  if (s == "0") s.clear();
  tmp_ = s;
}

void TEcCustomNumericField::WMSetFocus(TMessage& Message) {
  TEcPictureBase::WMSetFocus(Message);
  // Takes up the shown value, so that typing continues from it.
  nfReloadTmp();
  efResetCaret();
}

void TEcCustomNumericField::WMKillFocus(TMessage& Message) {
  TEcPictureBase::WMKillFocus(Message);
  // With sfLeftForm set, the typed digits are kept.
  if (!Flag(sfLeftForm)) {
    tmp_.clear();
    negative_ = false;
  }
}

// ---------------------------------------------------------------- editing

bool TEcCustomNumericField::Accept(char32_t C) {
  // The length counts digits, point and sign alike. True means the key was taken, even if the
  // buffer stays the same; a refusal leaves everything unchanged.
  const int len = static_cast<int>(tmp_.size()) + (negative_ ? 1 : 0);
  const bool pictureDot = PictureDot() >= 0;
  const auto dot = tmp_.find('.');
  if (C == U' ') return false;
  if (C == U'.') {
    if (!pictureDot || dot != std::string::npos) return false;
    tmp_ += '.';
    return true;
  }
  if (C == U'-') {
    // A second minus takes the first one away.
    if (negative_) {
      negative_ = false;
      return true;
    }
    const int typedInt = static_cast<int>(dot == std::string::npos ? tmp_.size() : dot);
    // The sign needs a free integer place. With 7 integer digits, "123456" can still become
    // negative but "1234567" cannot.
    if (typedInt < intDigits_ && len < width_) {
      negative_ = true;
      return true;
    }
    return false;
  }
  if (C < U'0' || C > U'9') {
    // Hexadecimal, octal and binary pictures take their own digits (the
    // mask test has already refused what they cannot hold).
    if (!(Flag(sfHexadecimal) && C >= U'A' && C <= U'F')) return false;
  }
  if (len < width_) {
    // Storing the zero would give "05" after the next digit.
    if (C == U'0' && tmp_.empty()) return true;  // a leading zero shows, but is not kept
    // Once the integer part is full, only the decimal point leads on. With 7 integer digits and 2
    // decimals, an eighth digit is refused although the width of 10 is not used up.
    if (pictureDot && dot == std::string::npos && static_cast<int>(tmp_.size()) >= intDigits_) return false;
    if (pictureDot && dot != std::string::npos && static_cast<int>(tmp_.size() - dot - 1) >= places_) return false;
    tmp_ += static_cast<char>(C);
    return true;
  }
  // In a field one character wide a new digit replaces the old: 5 followed by 7 gives 7.
  if (width_ == 1 && C != U'.') {
    tmp_ = std::string(1, static_cast<char>(C));
    return true;
  }
  return false;
}

void TEcCustomNumericField::ClearAll(bool& Changed) {
  tmp_.clear();
  negative_ = false;
  selStart_ = selEnd_ = 0;
  Changed = true;
}

// Puts one character through the mask and Accept. The text itself is not touched; Changed tells
// efEdit to call Rebuild, so a paste of many characters rebuilds just once.
bool TEcCustomNumericField::TypeChar(char32_t C, bool Beep, bool& Changed) {
  const TEcIntlSup& intl = *IntlSupport();
  const int len = static_cast<int>(tmp_.size()) + (negative_ ? 1 : 0);
  auto refuse = [&] {
    if (Beep) efConditionalBeep();
    return false;
  };
  // A full field is let through as well, because a minus can still be taken back and a
  // one-character field can still replace its digit.
  if (len <= width_) {
    // The buffer uses '.' whatever the local decimal character is. A typed '.' that is not that
    // character is refused, so it cannot pass for the point.
    if (C == intl.DecimalChar) C = U'.';
    else if (C == U'.') return refuse();
    const int pos = std::max(0, efEditEnd());
    char32_t c = C;
    // The mask is tested at the end of the edit area, where digits enter. The point is exempt and
    // is judged by Accept.
    if (c != U'.' && !EcMaskAccepts(efNthMaskChar(pos), c, 0, *UserData(), intl)) return refuse();
    if (!Accept(c)) {
      // With automatic advance, a digit too many moves the focus on and is dropped without a beep.
      if (len >= width_ && c != U'-' && GetController()->EntryOptions.Contains(efoAutoAdvanceChar)) {
        efMoveFocusToNextField();
        return false;
      }
      return refuse();
    }
    Changed = true;
    // The digit that fills the field moves the focus on at once. A minus never does, since digits
    // may follow it.
    if (c != U'-' && static_cast<int>(tmp_.size()) + (negative_ ? 1 : 0) >= width_ &&
        GetController()->EntryOptions.Contains(efoAutoAdvanceChar))
      efMoveFocusToNextField();
    return true;
  }
  if (GetController()->EntryOptions.Contains(efoAutoAdvanceChar)) efMoveFocusToNextField();
  else return refuse();
  return false;
}

void TEcCustomNumericField::Rebuild() {
  // An empty buffer shows as 0 and ".5" as "0.5"; the sign is added last so that it stands before
  // that zero.
  std::string s = tmp_.empty() ? "0" : tmp_;
  if (s[0] == '.') s.insert(s.begin(), '0');
  if (negative_) s.insert(s.begin(), '-');
  text_ = pbMergePicture(ToU32(s));
  const int dot = PictureDot();
  if (dot < 0 || places_ == 0) return;
  const auto tdot = tmp_.find('.');
  const int typed = tdot == std::string::npos ? 0 : static_cast<int>(tmp_.size() - tdot - 1);
  // With picture "######.##" and "12" typed, drop is 3, so the point and both decimals go. With
  // "12." it is 2 and the point stays; with "12.5" it is 1.
  if (typed < places_) {
    // Fraction places not typed yet are not shown.
    const int drop = (places_ - typed) + (tdot == std::string::npos ? 1 : 0);
    const int end = dot + 1 + places_;
    const int from = end - drop;
    if (from >= 0 && end <= static_cast<int>(text_.size())) {
      text_.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(drop));
      // As many blanks go in front as were cut, which keeps the length of text_ and the number at
      // the right.
      text_.insert(0, static_cast<std::size_t>(drop), U' ');
    }
  }
}

void TEcCustomNumericField::efEdit(TMessage& Msg, WORD Cmd) {
  if (Cmd != ccChar && !Flag(sfSemiLitsRemoved)) pbRemoveSemiLits();
  // Read before it is cleared: ccChar sets this flag and the following ccChr needs it. Any other
  // command in between withdraws the permission.
  const bool charWasOk = Flag(sfCharOk);
  SetFlag(sfCharOk, false);
  const bool hadSelection = selEnd_ > selStart_;
  bool changed = hadSelection && false;
  bool keepSelection = false;
  const bool readOnly = efIsReadOnly();
  const TEcBaseEFOptions ctlOpts = GetController()->EntryOptions;
  const bool wrap = true;
  switch (Cmd) {
    case ccBack:
    case ccDel:
      // A selection stands for the whole number, so deleting it empties the buffer.
      if (hadSelection) {
        ClearAll(changed);
      } else if (!tmp_.empty()) {
        tmp_.pop_back();
        // Deleting the point of "0." leaves a zero, which is stored as empty.
        if (tmp_ == "0") tmp_.clear();
        changed = true;
      } else if (negative_) {
        negative_ = false;
        changed = true;
      }
      break;
    case ccCopy:
      efCopyPrim();
      keepSelection = true;
      break;
    case ccCtrlChar:
    case ccEnd:
    case ccHome:
      break;
    case ccCut:
    case ccDelWord:
      if (hadSelection) ClearAll(changed);
      keepSelection = Cmd == ccCut;
      break;
    case ccDelLine:
      ClearAll(changed);
      break;
    case ccDown:
      // Moving between fields with up and down has priority over stepping the value. If stepping
      // is off or the field is read-only, the setting for left and right decides instead.
      if (ctlOpts.Contains(efoAutoAdvanceUpDown)) efMoveFocusToNextField();
      else if (!options_.Contains(efoArrowIncDec) || readOnly) {
        if (ctlOpts.Contains(efoAutoAdvanceLeftRight)) efMoveFocusToNextField();
      } else {
        DecreaseValue(wrap, 1);
      }
      break;
    case ccDec:
      DecreaseValue(wrap, 1);
      break;
    case ccInc:
      IncreaseValue(wrap, 1);
      break;
    case ccUp:
      if (ctlOpts.Contains(efoAutoAdvanceUpDown)) efMoveFocusToPrevField();
      else if (options_.Contains(efoArrowIncDec) && !readOnly) IncreaseValue(wrap, 1);
      else if (ctlOpts.Contains(efoAutoAdvanceLeftRight)) efMoveFocusToPrevField();
      break;
    case ccLeft:
    case ccWordLeft:
      if (ctlOpts.Contains(efoAutoAdvanceLeftRight)) efMoveFocusToPrevField();
      break;
    case ccRight:
    case ccWordRight:
      if (ctlOpts.Contains(efoAutoAdvanceLeftRight)) efMoveFocusToNextField();
      break;
    // There is no partial selection: any extending key selects the whole field.
    case ccExtendEnd: case ccExtendHome: case ccExtendLeft: case ccExtendRight: case ccExtWordLeft:
    case ccExtWordRight:
      SetSelection(0, 255);
      keepSelection = true;
      break;
    case ccIns:
      SetFlag(sfInsertMode, !Flag(sfInsertMode));
      CaretPair()->SetInsMode(Flag(sfInsertMode));
      break;
    case ccPaste: {
      if (Designing()) break;
      if (hadSelection) ClearAll(changed);
      // LParam carries a pointer to the text; null pastes nothing.
      const auto* text = reinterpret_cast<const String*>(Msg.LParam);
      const U32String t = text ? ToU32(*text) : U32String();
      const bool parens = Has(picture_, U'p');
      for (std::size_t i = 0; i < t.size(); ++i) {
        char32_t c = t[i];
        // In a picture with 'p', "(123)" is pasted as -123. The bracket counts as a minus only if
        // a closing one follows; that one is then refused silently like any other unsuitable
        // character.
        if (c == U'(' && parens && t.find(U')', i) != U32String::npos) c = U'-';
        // Without this test a further minus would turn the sign off again.
        if (c == U'-' && negative_) continue;
        TypeChar(c, false, changed);
      }
      keepSelection = true;
      break;
    }
    case ccRestore:
      Restore();
      // Restore changes the text without the buffer, which must follow before the next key.
      nfReloadTmp();
      keepSelection = true;
      break;
    case ccChr: {
      if (!charWasOk) break;
      const auto c = static_cast<char32_t>(Msg.WParam);
      // A printable character typed over a selection starts a new number. Control characters leave
      // the old one.
      if (hadSelection && c >= U' ') ClearAll(changed);
      TypeChar(c, true, changed);
      break;
    }
    case ccMouse:
      // A click only ends the selection, since the caret has no other place to go.
      selStart_ = selEnd_ = 0;
      keepSelection = true;
      break;
    case ccChar:
      // Returns at once, so that neither selection nor caret changes before the character itself
      // arrives.
      SetFlag(sfCharOk, true);
      return;
    case ccDblClk:
      SetSelection(0, 255);
      keepSelection = true;
      break;
    case ccUser:
    case ccPartial:
      break;
    default:
      SetFlag(sfCharOk, true);
      break;
  }
  // Unless a case asked to keep it, the selection shrinks to the caret.
  if (!keepSelection) selStart_ = selEnd_ = caretPos_;
  if (changed) {
    // The text has to be rebuilt before efFieldModified reports the change.
    Rebuild();
    efFieldModified();
  }
  const bool scrolled = efPositionCaret(true);
  if (scrolled || changed) Invalidate();
}

// ---------------------------------------------------------------- display

U32String TEcCustomNumericField::efGetDisplayString() const {
  U32String s = TEcPictureBase::efGetDisplayString();
  // An uninitialized field without focus shows the base class's text as it is.
  if (Uninitialized() && !HasFocusFlag()) return s;
  const bool neg = s.find(U'-') != U32String::npos;
  if (Has(picture_, U'p')) {
    if (neg) {
      // With 'p' in the picture -123 shows as (123). Only the display changes; the stored text
      // keeps its minus.
      s[s.find(U'-')] = U'(';
      s += U')';
    }
  } else if (Has(picture_, U'g')) {
    if (neg) {
      s[s.find(U'-')] = U' ';
      // With picture "iiiig" the text -123 first becomes " 123", then " 123-", and the loop below
      // drops the blank.
      const std::size_t at = std::min(s.size(), picture_.find(U'g'));
      s.insert(at, 1, U'-');
    }
  }
  U32String out;
  for (char32_t c : s)
    if (c != U' ') out += c;
  return out;
}

// ---------------------------------------------------------------- values

bool TEcCustomNumericField::ReadText(long double& Value) {
  const String stripped = GetStrippedEditString();
  // Integer types go through efStr2Long and its 32-bit result; the rest is parsed as a floating
  // number.
  if (IsInteger()) {
    std::int32_t v;
    if (!efStr2Long(stripped, v)) return false;
    Value = v;
    return true;
  }
  U32String t;
  for (char32_t c : ToU32(stripped))
    if (c != U' ') t += c == IntlSupport()->DecimalChar ? U'.' : c;
  // Blank text reads as 0 here and is not an error.
  if (t.empty()) {
    Value = 0;
    return true;
  }
  const String s = FromU32(t);
  char* end = nullptr;
  Value = std::strtold(s.c_str(), &end);
  // The whole text must be consumed: "12x" fails even though 12 was read.
  return end && *end == 0;
}

void TEcCustomNumericField::WriteValue(long double V) {
  String s;
  if (IsInteger()) {
    TRangeType r;
    r.SetLong(static_cast<std::int32_t>(V));
    s = efRangeToStRange(r);
    const auto p = s.find(',');
    (void)p;
  } else {
    s = EcPlainFormat("%.*Lf", places_, V);
    // The search for a point protects whole numbers: 12.50 becomes 12.5 and 12.00 becomes 12, but
    // 100 keeps its zeros.
    if (decimalPlaces_ != 0 && s.find('.') != String::npos) {
      while (!s.empty() && s.back() == '0') s.pop_back();
      if (!s.empty() && s.back() == '.') s.pop_back();
    }
    while (!s.empty() && s[0] == ' ') s.erase(0, 1);
  }
  text_ = pbMergePicture(ToU32(s));
}

// Copies raw bytes between Data and the field: with PutValue true into the field, else out of it.
// The buffer must fit the present data type, 10 bytes for the extended one.
void TEcCustomNumericField::efTransfer(void* Data, bool PutValue) {
  const BYTE t = SubType();
  if (!PutValue) {
    long double v = 0;
    // A failed read may already have left the digits before the bad character in v, so it is set
    // back to 0.
    if (!ReadText(v)) v = 0;
    switch (t) {
      case fsubLongInt: Put<std::int32_t>(Data, static_cast<std::int32_t>(v)); break;
      case fsubWord: Put<std::uint16_t>(Data, static_cast<std::uint16_t>(v)); break;
      case fsubInteger: Put<std::int16_t>(Data, static_cast<std::int16_t>(v)); break;
      case fsubByte: Put<std::uint8_t>(Data, static_cast<std::uint8_t>(v)); break;
      case fsubShortInt: Put<std::int8_t>(Data, static_cast<std::int8_t>(v)); break;
      case fsubReal: case fsubDouble: Put<double>(Data, static_cast<double>(v)); break;
      case fsubSingle: Put<float>(Data, static_cast<float>(v)); break;
      // Rounded to the nearest whole number with halves away from zero: 2.5 gives 3.
      case fsubComp: Put<std::int64_t>(Data, std::llround(static_cast<double>(v))); break;
      case fsubExtended: {
        TRangeType r;
        r.SetExt(v);
        std::memcpy(Data, r.Bytes, 10);
        break;
      }
      default: break;
    }
    return;
  }
  long double v = 0;
  switch (t) {
    case fsubLongInt: v = Get<std::int32_t>(Data); break;
    case fsubWord: v = Get<std::uint16_t>(Data); break;
    case fsubInteger: v = Get<std::int16_t>(Data); break;
    case fsubByte: v = Get<std::uint8_t>(Data); break;
    case fsubShortInt: v = Get<std::int8_t>(Data); break;
    case fsubReal: case fsubDouble: v = Get<double>(Data); break;
    case fsubSingle: v = Get<float>(Data); break;
    case fsubComp: v = static_cast<long double>(Get<std::int64_t>(Data)); break;
    case fsubExtended: {
      TRangeType r;
      std::memcpy(r.Bytes, Data, 10);
      v = r.Ext();
      break;
    }
    default: break;
  }
  WriteValue(v);
  // Typing must go on from the new value and not from the old digits.
  if (HasFocusFlag()) nfReloadTmp();
  TEcPictureBase::efTransfer(Data, true);
}

// Answers 0 or an error code, reading and checking the text before the user's validation event
// runs. The event is raised for faulty input as well as for good.
WORD TEcCustomNumericField::efValidateField() {
  WORD code = 0;
  long double v = 0;
  if (!ReadText(v)) {
    code = oeInvalidNumber;
  } else {
    const BYTE t = SubType();
    bool inRange;
    if (IsInteger()) {
      inRange = v >= rangeLo_.Long() && v <= rangeHi_.Long();
    } else if (t == fsubSingle) {
      // Both sides are narrowed to the field's own precision. Otherwise a typed 0.1 could fall
      // outside a limit of 0.1 that was rounded differently in the wider type.
      inRange = static_cast<float>(v) >= static_cast<float>(rangeLo_.Ext()) &&
                static_cast<float>(v) <= static_cast<float>(rangeHi_.Ext());
    } else if (t == fsubReal || t == fsubDouble) {
      inRange = static_cast<double>(v) >= static_cast<double>(rangeLo_.Ext()) &&
                static_cast<double>(v) <= static_cast<double>(rangeHi_.Ext());
    } else {
      inRange = v >= rangeLo_.Ext() && v <= rangeHi_.Ext();
    }
    if (!inRange) code = oeRangeError;
    else if (HasFocusFlag() && !Flag(sfGettingValue)) {
      // The display shows the value as the picture writes it.
      WriteValue(v);
      nfReloadTmp();
      Invalidate();
    }
  }
  // The flag keeps a handler that sets off another validation from being called inside itself.
  if (!Flag(sfUserValidation)) {
    SetFlag(sfUserValidation, true);
    try {
      DoOnUserValidation(code);
    } catch (...) {
      // Cleared on an exception too, or the event would stay silent from then on.
      SetFlag(sfUserValidation, false);
      throw;
    }
    SetFlag(sfUserValidation, false);
  }
  return code;
}

// Works only while the field has the focus and its text can be read. In an integer field Delta is
// rounded first, so 0.4 does nothing and 1.5 steps by 2.
void TEcCustomNumericField::efIncDecValue(bool Wrap, double Delta) {
  if (!HasFocusFlag()) return;
  long double v;
  if (!ReadText(v)) return;
  // Limits and value are held as long double, so a large step near the end of the 32-bit range
  // cannot overflow before it is clamped.
  const long double lo = IsInteger() ? rangeLo_.Long() : rangeLo_.Ext();
  const long double hi = IsInteger() ? rangeHi_.Long() : rangeHi_.Ext();
  if (Delta < 0 && v <= lo) {
    if (!Wrap) return;
    // A wrap happens only from the limit itself. In a range of 0 to 10, 9.5 plus 1 is clamped to
    // 10, and the next step up gives 0.
    v = hi;
  } else if (Delta > 0 && v >= hi) {
    if (!Wrap) return;
    v = lo;
  } else {
    v += IsInteger() ? std::round(Delta) : Delta;
  }
  if (v < lo) v = lo;
  if (v > hi) v = hi;
  WriteValue(v);
  // The new text must reach the buffer, or the next typed digit would continue the number from
  // before the step.
  nfReloadTmp();
  efPerformRepaint(true);
  efPositionCaret(true);
}

// ---------------------------------------------------------------- descriptions

#include "controls/ec/ecregister.h"
#include "platform/runtime/typinfo.h"
#include "platform/visual/typinfo_graphics.h"

// Describes the entry-field classes by property name, accessors and default value. Enumerations
// and sets are given as bare name lists, so a name is tied to its value by position alone, and a
// list must follow the order of its enumeration.
void RegisterEcEntryFields() {
  const TRegisterClass<TEcColors, void> regColors("TEcColors", {});
  const TRegisterClass<TEcEfColors, void> regEfColors("TEcEfColors", {
      Object("Disabled", &TEcEfColors::Disabled),
      Object("Error", &TEcEfColors::Error),
      Object("Highlight", &TEcEfColors::Highlight),
  });
  const TRegisterClass<TEcCaret, void> regCaret("TEcCaret", {
      Object("Bitmap", &TEcCaret::Bitmap),
      Int("BitmapHotSpotX", &TEcCaret::BitmapHotSpotX, &TEcCaret::SetBitmapX, 0),
      Int("BitmapHotSpotY", &TEcCaret::BitmapHotSpotY, &TEcCaret::SetBitmapY, 0),
      Enum("Shape", &TEcCaret::Shape, &TEcCaret::SetShape,
           TNames{"csBlock", "csHalfBlock", "csVertLine", "csHorzLine", "csCustom", "csBitmap"}, csVertLine),
      Enum("Align", &TEcCaret::Align, &TEcCaret::SetAlign, TNames{"caLeft", "caTop", "caRight", "caBottom", "caCenter"},
           caLeft),
      Int("BlinkTime", &TEcCaret::BlinkTime, &TEcCaret::SetBlinkTime, 0),
      Int("CaretHeight", &TEcCaret::CaretHeight, &TEcCaret::SetCaretHeight, 10),
      Int("CaretWidth", &TEcCaret::CaretWidth, &TEcCaret::SetCaretWidth, 2),
      Bool("IsGray", &TEcCaret::IsGray, &TEcCaret::SetIsGray, false),
  });
  const TNames optionNames{"efoArrowIncDec", "efoCaretToEnd", "efoForceInsert", "efoForceOvertype",
                           "efoInputRequired", "efoPasswordMode", "efoReadOnly", "efoRightAlign",
                           "efoRightJustify", "efoSoftValidation", "efoStripLiterals", "efoTrimBlanks"};
  const TRegisterClass<TEcBaseEntryField, TCustomControl> regBase("TEcBaseEntryField", {
      Text("About", &TEcBaseEntryField::About, &TEcBaseEntryField::SetAbout, EcVersionStr),
      Ref("Controller", &TEcBaseEntryField::AssignedController, &TEcBaseEntryField::SetController),
      Bool("AutoSize", &TEcBaseEntryField::AutoSize, &TEcBaseEntryField::SetAutoSize, true),
      Object("Borders", &TEcBaseEntryField::Borders),
      Enum("BorderStyle", &TEcBaseEntryField::BorderStyle, &TEcBaseEntryField::SetBorderStyle,
           TNames{"bsNone", "bsSingle"}, bsSingle),
      Object("CaretIns", &TEcBaseEntryField::CaretIns),
      Object("CaretOvr", &TEcBaseEntryField::CaretOvr),
      Colour("ControlCharColor", &TEcBaseEntryField::ControlCharColor, &TEcBaseEntryField::SetControlCharColor, clRed),
      Int("DecimalPlaces", &TEcBaseEntryField::DecimalPlaces, &TEcBaseEntryField::SetDecimalPlaces, 0),
      Object("EFColors", &TEcBaseEntryField::EFColors),
      Int("Epoch", &TEcBaseEntryField::Epoch, &TEcBaseEntryField::SetEpoch, 0),
      Int("MaxLength", &TEcBaseEntryField::MaxLength, &TEcBaseEntryField::SetMaxLength, 15),
      Set("Options", &TEcBaseEntryField::Options, &TEcBaseEntryField::SetOptions, optionNames,
          TEcEntryFieldOptions{efoCaretToEnd, efoTrimBlanks}),
      EcCharProp("PadChar", &TEcBaseEntryField::PadChar, &TEcBaseEntryField::SetPadChar, U' '),
      EcCharProp("PasswordChar", &TEcBaseEntryField::PasswordChar, &TEcBaseEntryField::SetPasswordChar, U'*'),
      Int("TextMargin", &TEcBaseEntryField::TextMargin, &TEcBaseEntryField::SetTextMargin, 2),
      Bool("Uninitialized", &TEcBaseEntryField::Uninitialized, &TEcBaseEntryField::SetUninitialized, false),
      Enum("ZeroDisplay", &TEcBaseEntryField::ZeroDisplay, &TEcBaseEntryField::SetZeroDisplay,
           TNames{"zdShow", "zdHide", "zdHideUntilModified"}, zdShow),
      Float("ZeroDisplayValue", &TEcBaseEntryField::ZeroDisplayValue, &TEcBaseEntryField::SetZeroDisplayValue, 0),
      Event("OnChange", &TEcBaseEntryField::OnChange),
      Event("OnError", &TEcBaseEntryField::OnError),
      Event("OnGetEpoch", &TEcBaseEntryField::OnGetEpoch),
      Event("OnUserCommand", &TEcBaseEntryField::OnUserCommand),
      Event("OnUserValidation", &TEcBaseEntryField::OnUserValidation),
  });
  const TRegisterClass<TEcPictureBase, TEcBaseEntryField> regPicture("TEcPictureBase", {});
  // The default mask equals what DefaultPicture gives for nftLongInt, the default type, and the
  // two have to be changed together.
  const TRegisterClass<TEcCustomNumericField, TEcPictureBase> regCustomNumeric("TEcCustomNumericField", {
      Enum("DataType", &TEcCustomNumericField::DataType, &TEcCustomNumericField::SetDataType,
           TNames{"nftLongInt", "nftWord", "nftInteger", "nftByte", "nftShortInt", "nftReal", "nftExtended",
                  "nftDouble", "nftSingle", "nftComp"},
           nftLongInt),
      Text("PictureMask", &TEcCustomNumericField::PictureMask, &TEcCustomNumericField::SetPictureMask,
           "iiiiiiiiiii"),
  });
  const TRegisterClass<TEcNumericField, TEcCustomNumericField> regNumeric("TEcNumericField", {});
}
