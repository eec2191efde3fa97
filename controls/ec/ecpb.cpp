/*
 * Lays text over a picture mask and takes it off again for an entry field. Both directions work
 * from flags_, which marks a position 0 for a literal, 1 for data and 2 for a semi-literal ('$' or
 * ','), so the flags must match the mask and maxLength_ before text is merged, stripped or
 * searched for a caret position. Stripped text has '.' as its decimal point, while merged text
 * uses the local characters. For editing, a number can have its semi-literals taken out;
 * pbRestoreSemiLits puts them back by stripping and merging again.
 */
#include "controls/ec/ecpb.h"

#include <algorithm>

namespace {

bool Contains(const U32String& S, char32_t C) { return S.find(C) != U32String::npos; }

}  // namespace

TEcPictureBase::TEcPictureBase(TComponent* AOwner) : TEcBaseEntryField(AOwner) { fieldClass_ = fcPicture; }

// Codes 241 to 248 are looked up in the user data; a zero entry leaves the code as it is. The cast
// through unsigned char keeps a substitute above 127 from sign-extending into a huge char32_t.
char32_t TEcPictureBase::SubstChar(char32_t C) const {
  if (C >= 241 && C <= 248) {
    const char s = UserData()->GetSubstChar(static_cast<char>(C));
    if (s) return static_cast<unsigned char>(s);
  }
  return C;
}

int TEcPictureBase::PictureDot() const {
  const auto p = picture_.find(U'.');
  return p == U32String::npos ? -1 : static_cast<int>(p);
}

// ---------------------------------------------------------------- position classes

void TEcPictureBase::pbGetPictureFlags(TPictureFlags& Flags) const {
  Flags.fill(0);
  for (int i = 0; i < static_cast<int>(maxLength_) && i < static_cast<int>(Flags.size()); ++i) {
    const char32_t m = efNthMaskChar(i);
    Flags[static_cast<std::size_t>(i)] = IsPictureChar(m) ? 1 : (m == U'$' || m == U',') ? 2 : 0;
  }
}

// With sfNoLiterals set, the mask is not read and all positions up to maxLength_ count as data.
// The flag must therefore be cleared before a changed mask is examined.
void TEcPictureBase::pbInitPictureFlags() {
  if (!Flag(sfNoLiterals)) {
    pbGetPictureFlags(flags_);
    return;
  }
  flags_.fill(0);
  std::fill_n(flags_.begin(), std::min<std::size_t>(maxLength_, flags_.size()), BYTE{1});
}

void TEcPictureBase::pbOptimizeInitPictureFlags() {
  // Cleared first so that pbInitPictureFlags reads the real mask instead of taking its shortcut;
  // the flag is then set again from what the loop finds.
  SetFlag(sfNoLiterals, false);
  pbInitPictureFlags();
  semiLitCount_ = 0;
  bool allData = true;
  for (int i = 0; i < static_cast<int>(maxLength_); ++i) {
    const BYTE f = flags_[static_cast<std::size_t>(i)];
    if (f == 2) ++semiLitCount_;
    if (f != 1) allData = false;
  }
  SetFlag(sfNoLiterals, allData);
  // One literal or semi-literal is enough to rule out trimming and right justification.
  if (!allData) options_ = options_ - TEcEntryFieldOptions{efoTrimBlanks, efoRightJustify};
}

void TEcPictureBase::efRemoveBadOptions() {
  if (Loading()) return;
  if (SubType() == fsubString) {
    bool literals = false;
    for (int i = 0; i < static_cast<int>(maxLength_); ++i)
      if (!IsPictureChar(efNthMaskChar(i))) literals = true;
    if (literals) options_ = options_ - TEcEntryFieldOptions{efoRightJustify, efoTrimBlanks};
    return;
  }
  TEcBaseEntryField::efRemoveBadOptions();
}

// Decides which half of pbMergePicture runs. A single ',' or '$' in the mask is enough, through
// semiLitCount_, so that count must be current.
bool TEcPictureBase::pbIsNumber() const {
  return semiLitCount_ > 0 || fieldClass_ == fcNumeric || Flag(sfHexadecimal) || Flag(sfOctal) ||
         Flag(sfBinary) || Contains(picture_, U'.') || Contains(picture_, U'c') || Contains(picture_, U'C');
}

// ---------------------------------------------------------------- caret limits

int TEcPictureBase::efEditBegin() const {
  int i = 0;
  while (i < static_cast<int>(maxLength_) - 1 && flags_[static_cast<std::size_t>(i)] == 0) ++i;
  // Taking semi-literals out pads the front with as many blanks, so the editable part starts that
  // much later. With three data positions, a comma and three more, the seven places hold six
  // digits at 1 to 6, and the result is 0 + 1 = 1.
  return i + semiLitCount_;
}

int TEcPictureBase::efEditEnd() const {
  for (int i = static_cast<int>(maxLength_) - 1; i >= 0; --i)
    if (flags_[static_cast<std::size_t>(i)] != 0) return i;
  return 0;
}

// Returns the index just past the last non-blank character outside the literals, or 0 for an empty
// field. Blanks between characters count towards the length.
int TEcPictureBase::pbCalcLength() const {
  int last = -1;
  for (int i = 0; i < static_cast<int>(text_.size()); ++i)
    if (text_[static_cast<std::size_t>(i)] != U' ' && flags_[static_cast<std::size_t>(i)] != 0) last = i;
  return last + 1;
}

void TEcPictureBase::efCaretToStart() {
  caretPos_ = efEditBegin();
  scrollOffset_ = 0;
  efPositionCaret(true);
}

void TEcPictureBase::efCaretToEnd() {
  // Starts just past the text, then steps over literals so that the caret lands where a character
  // can be typed.
  caretPos_ = pbCalcLength();
  while (caretPos_ < efEditEnd() && flags_[static_cast<std::size_t>(caretPos_)] == 0) ++caretPos_;
  efPositionCaret(true);
}

void TEcPictureBase::efSetCaretPos(int Value) {
  if (!HasFocusFlag()) return;
  // Positions past the last editable one all become the place just after it. In between, a literal
  // sends the caret left to the nearest position that is not one.
  if (Value < efEditBegin()) Value = efEditBegin();
  else if (Value > efEditEnd()) Value = efEditEnd() + 1;
  else
    while (Value > 0 && flags_[static_cast<std::size_t>(Value)] == 0) --Value;
  caretPos_ = Value;
  efPositionCaret(true);
}

// ---------------------------------------------------------------- emptiness and display

bool TEcPictureBase::efFieldIsEmpty() const {
  for (int i = 0; i < static_cast<int>(text_.size()); ++i)
    if (flags_[static_cast<std::size_t>(i)] != 0 && text_[static_cast<std::size_t>(i)] != U' ') return false;
  return true;
}

U32String TEcPictureBase::efGetDisplayString() const {
  U32String out = TEcBaseEntryField::efGetDisplayString();
  // An uninitialized field shows blanks, literals included, until it has the focus.
  if (Uninitialized() && !HasFocusFlag()) return U32String(maxLength_, U' ');
  const bool password = options_.Contains(efoPasswordMode);
  if (password || padChar_ != U' ')
    for (int i = static_cast<int>(out.size()) - 1; i >= 0; --i) {
      // Literals are skipped, so they stay readable in password mode and are not replaced by the
      // pad character.
      if (flags_[static_cast<std::size_t>(i)] == 0) continue;
      char32_t& c = out[static_cast<std::size_t>(i)];
      if (c == U' ') c = padChar_;
      else if (password) c = passwordChar_;
    }
  return out;
}

// ---------------------------------------------------------------- merging and stripping

U32String TEcPictureBase::pbMergePicture(const U32String& SrcIn) {
  const TEcIntlSup& intl = *IntlSupport();
  const int len = maxLength_;
  U32String dest(static_cast<std::size_t>(len), U' ');
  for (int i = 0; i < len; ++i) dest[static_cast<std::size_t>(i)] = efNthMaskChar(i);
  auto flag = [&](int i) { return flags_[static_cast<std::size_t>(i)]; };
  // Fixed currency runs.
  const U32String lt = ToU32(intl.CurrencyLtStr), rt = ToU32(intl.CurrencyRtStr);
  // The left currency text is right-aligned in its 'c' run and the right text left-aligned in its
  // 'C' run, so both sit against the number. A one-character text in a run of three gets two
  // blanks on the outer side.
  for (int i = 0; i < len;) {
    const char32_t m = dest[static_cast<std::size_t>(i)];
    if (m != U'c' && m != U'C') {
      ++i;
      continue;
    }
    int j = i;
    while (j < len && efNthMaskChar(j) == m) ++j;
    if (m == U'c') {
      int k = static_cast<int>(lt.size()) - 1;
      for (int p = j - 1; p >= i; --p, --k) dest[static_cast<std::size_t>(p)] = k >= 0 ? lt[static_cast<std::size_t>(k)] : U' ';
    } else {
      for (int p = i, k = 0; p < j; ++p, ++k)
        dest[static_cast<std::size_t>(p)] = k < static_cast<int>(rt.size()) ? rt[static_cast<std::size_t>(k)] : U' ';
    }
    i = j;
  }
  std::vector<bool> removed(static_cast<std::size_t>(len), false);
  if (pbIsNumber()) {
    U32String src;
    for (char32_t c : SrcIn)
      if (c != U' ') src += c;
    bool negative = false;
    if (!src.empty() && src[0] == U'-') {
      negative = true;
      src.erase(0, 1);
    }
    const auto srcDot = src.find(U'.');
    const U32String intPart = srcDot == U32String::npos ? src : src.substr(0, srcDot);
    const U32String fracPart = srcDot == U32String::npos ? U32String() : src.substr(srcDot + 1);
    // Floating currency: how much of the left currency text, and how far left digits may go.
    int currency = 0, limit = -1;
    const auto dollar = picture_.find(U'$');
    if (dollar != U32String::npos) {
      int run = 0;
      for (int i = static_cast<int>(dollar); i < len && efNthMaskChar(i) == U'$'; ++i) ++run;
      currency = std::min(static_cast<int>(lt.size()), run);
      // Last position of the '$' run. Integer digits may go only to the right of it, which
      // reserves the run for the currency text, the sign or blanks.
      limit = static_cast<int>(dollar) + run - 1;
    }
    const int dot = PictureDot();
    if (dot >= 0) {
      std::size_t k = 0;
      for (int i = dot + 1; i < len; ++i) {
        // Decimals fill from the point to the right, with zeros for missing ones: "5" in two
        // places gives "50". Surplus decimals are dropped without rounding.
        if (flag(i) == 1) dest[static_cast<std::size_t>(i)] = k < fracPart.size() ? fracPart[k++] : U'0';
        else dest[static_cast<std::size_t>(i)] = SubstChar(dest[static_cast<std::size_t>(i)]);
      }
    }
    int digit = static_cast<int>(intPart.size()) - 1;
    int curLeft = currency;  // characters of the currency text still to place
    bool minusPlaced = !negative;
    const bool baseMask = Flag(sfHexadecimal) || Flag(sfOctal) || Flag(sfBinary);
    // Integer digits go in from right to left, then the currency text, then the minus, then fill.
    // With ',' and '.' as local characters, "-1234.5" in three data positions, a comma, three
    // more, a point and two decimals becomes " -1,234.50".
    for (int i = (dot >= 0 ? dot - 1 : len - 1); i >= 0; --i) {
      char32_t& d = dest[static_cast<std::size_t>(i)];
      const char32_t m = efNthMaskChar(i);
      if (flag(i) == 0) {
        // The currency loop above has already written this run.
        if (m == U'c' || m == U'C') continue;
        d = m == U'.' ? intl.DecimalChar : SubstChar(m);
        continue;
      }
      const bool room = limit < 0 || i > limit;
      // A separator appears only while digits remain for its left side. Otherwise the position
      // falls through and can take currency text, the minus or a blank, so 12 gets no leading
      // comma.
      if (m == U',' && digit >= 0) {
        // With no local separator the position is left out of the result, which then is shorter
        // than maxLength_.
        if (intl.CommaChar == 0) removed[static_cast<std::size_t>(i)] = true;
        else d = intl.CommaChar;
        continue;
      }
      if (digit >= 0 && room) {
        d = intPart[static_cast<std::size_t>(digit--)];
        continue;
      }
      if (curLeft > 0) {
        d = lt[static_cast<std::size_t>(curLeft - 1)];
        --curLeft;
      } else if (!minusPlaced) {
        d = U'-';
        minusPlaced = true;
      } else {
        // Hexadecimal, octal and binary numbers are zero-filled: "1F" in four positions gives
        // "001F".
        d = baseMask ? U'0' : U' ';
      }
    }
    if (dot >= 0) dest[static_cast<std::size_t>(dot)] = intl.DecimalChar;
    // A value without an integer part gets a zero before the point, so ".5" with two places shows
    // as "0.50".
    if (dot > 0 && dest[static_cast<std::size_t>(dot - 1)] == U' ') dest[static_cast<std::size_t>(dot - 1)] = U'0';
  } else {
    U32String src = SrcIn;
    // Trailing zeros go only when the text is too long and has a point. The point also stops the
    // loop, so "100.00" shrinks no further than "100.".
    if (Flag(sfFloating) && static_cast<int>(src.size()) > len && Contains(src, U'.'))
      while (!src.empty() && src.back() == U'0') src.pop_back();
    const TEcUserData& user = *UserData();
    if (options_.Contains(efoRightJustify)) {
      int k = static_cast<int>(src.size()) - 1;
      for (int i = len - 1; i >= 0; --i) {
        if (flag(i) == 0) {
          dest[static_cast<std::size_t>(i)] = SubstChar(dest[static_cast<std::size_t>(i)]);
          continue;
        }
        char32_t c = k >= 0 ? src[static_cast<std::size_t>(k--)] : U' ';
        EcMaskAccepts(efNthMaskChar(i), c, i > 0 ? dest[static_cast<std::size_t>(i - 1)] : 0, user, intl);
        dest[static_cast<std::size_t>(i)] = c;
      }
    } else {
      std::size_t k = 0;
      for (int i = 0; i < len; ++i) {
        if (flag(i) == 0) {
          dest[static_cast<std::size_t>(i)] = SubstChar(dest[static_cast<std::size_t>(i)]);
          continue;
        }
        char32_t c = k < src.size() ? src[k++] : U' ';
        EcMaskAccepts(efNthMaskChar(i), c, i > 0 ? dest[static_cast<std::size_t>(i - 1)] : 0, user, intl);
        dest[static_cast<std::size_t>(i)] = c;
      }
    }
    if (Flag(sfFloating)) {
      const auto p = dest.find(U'.');
      if (p != U32String::npos) dest[p] = intl.DecimalChar;
    }
  }
  U32String out;
  for (int i = 0; i < len; ++i)
    if (!removed[static_cast<std::size_t>(i)]) out += dest[static_cast<std::size_t>(i)];
  if (static_cast<int>(out.size()) > len) out.resize(static_cast<std::size_t>(len));
  return out;
}

U32String TEcPictureBase::pbStripPicture(const U32String& Src) {
  // Text of another length cannot be matched to the flags by position, so it comes back unchanged.
  if (static_cast<int>(Src.size()) != maxLength_) return Src;
  const TEcIntlSup& intl = *IntlSupport();
  const int dot = PictureDot();
  U32String out;
  for (int i = 0; i < static_cast<int>(Src.size()); ++i)
    if (flags_[static_cast<std::size_t>(i)] != 0 || i == dot) out += Src[static_cast<std::size_t>(i)];
  const auto dollar = picture_.find(U'$');
  if (dollar != U32String::npos) {
    int run = 0;
    for (int i = static_cast<int>(dollar); i < maxLength_ && efNthMaskChar(i) == U'$'; ++i) ++run;
    U32String lt = ToU32(intl.CurrencyLtStr);
    // Cut to the length of the '$' run, as merging does, so that the search looks for the part
    // that was really placed.
    if (static_cast<int>(lt.size()) > run) lt.resize(static_cast<std::size_t>(run));
    if (!lt.empty()) {
      const auto p = out.find(lt);
      if (p != U32String::npos) out.erase(p, lt.size());
    }
  }
  // Separators must go before the decimal character is turned into '.'. Where '.' is the
  // separator, "1.234,50" becomes "1234,50" and then "1234.50"; in the other order the new point
  // would be erased too.
  if (Contains(picture_, U',') && intl.CommaChar != 0) out.erase(std::remove(out.begin(), out.end(), intl.CommaChar), out.end());
  if (dot >= 0) {
    const auto p = out.find(intl.DecimalChar);
    if (p != U32String::npos) out[p] = U'.';
  }
  return out;
}

U32String TEcPictureBase::pbStripLiterals(const U32String& Src) {
  U32String out;
  for (int i = 0; i < static_cast<int>(Src.size()) && i < 257; ++i)
    if (flags_[static_cast<std::size_t>(i)] != 0) out += Src[static_cast<std::size_t>(i)];
  return out;
}

U32String TEcPictureBase::pbFixDecimalPoint(const U32String& S) const {
  U32String out = S;
  const auto p = out.find(U'.');
  if (p != U32String::npos) out[p] = IntlSupport()->DecimalChar;
  return out;
}

String TEcPictureBase::GetStrippedEditString() { return FromU32(pbStripPicture(text_)); }

void TEcPictureBase::MergeWithPicture(const String& S) {
  // Creating the window runs CreateWnd, which sets up the flags that the merge reads.
  if (!HandleAllocated()) HandleNeeded();
  text_ = pbMergePicture(ToU32(S));
}

// ---------------------------------------------------------------- editing form of numbers

void TEcPictureBase::pbRemoveSemiLits() {
  // Without semi-literals, or with them already out, only the state flag is set. A second call
  // therefore does not shift the text again.
  if (semiLitCount_ == 0 || Flag(sfSemiLitsRemoved)) {
    SetFlag(sfSemiLitsRemoved, true);
    return;
  }
  SetFlag(sfSemiLitsRemoved, true);
  const TEcIntlSup& intl = *IntlSupport();
  int first = 0;
  while (first < static_cast<int>(text_.size()) && flags_[static_cast<std::size_t>(first)] == 0) ++first;
  const U32String lt = ToU32(intl.CurrencyLtStr);
  if (!lt.empty()) {
    const auto p = text_.find(lt, static_cast<std::size_t>(first));
    if (p != U32String::npos) {
      text_.erase(p, lt.size());
      text_.insert(static_cast<std::size_t>(first), lt.size(), U' ');
    }
  }
  if (intl.CommaChar != 0)
    for (int i = first; i <= efEditEnd() && i < static_cast<int>(text_.size()); ++i)
      if (text_[static_cast<std::size_t>(i)] == intl.CommaChar) {
        // Erasing here and inserting a blank at the front keeps the length and leaves the
        // characters to the right in place, so the loop can go on at the next index. " 1,234"
        // becomes "  1234".
        text_.erase(static_cast<std::size_t>(i), 1);
        text_.insert(static_cast<std::size_t>(first), 1, U' ');
      }
}

void TEcPictureBase::pbRestoreSemiLits() {
  if (!Flag(sfSemiLitsRemoved)) return;
  SetFlag(sfSemiLitsRemoved, false);
  U32String s = pbStripPicture(text_);
  // pbStripPicture leaves the local decimal character alone when the picture has no point or the
  // length differs, but pbMergePicture looks for '.'.
  const auto p = s.find(IntlSupport()->DecimalChar);
  if (p != U32String::npos) s[p] = U'.';
  text_ = pbMergePicture(s);
  Invalidate();
}

// Closes gaps around the point, working outward over the unbroken run of data positions on either
// side. On the left, "1 2" becomes " 12" and three blanks become "  0"; on the right, " 5" becomes
// "50". A DotPos outside the text does nothing.
void TEcPictureBase::pbFixNumber(int DotPos, int StartPos, int EndPos, bool FixLeft, bool FixRight) {
  if (DotPos < 0 || DotPos >= static_cast<int>(text_.size())) return;
  const int keep = caretPos_;
  if (FixLeft) {
    int a = DotPos - 1;
    while (a >= StartPos && flags_[static_cast<std::size_t>(a)] == 1) --a;
    ++a;
    U32String digits;
    for (int i = a; i < DotPos; ++i)
      if (text_[static_cast<std::size_t>(i)] != U' ') digits += text_[static_cast<std::size_t>(i)];
    const int run = DotPos - a;
    U32String part(static_cast<std::size_t>(run) - std::min<std::size_t>(digits.size(), static_cast<std::size_t>(run)), U' ');
    part += digits.substr(0, static_cast<std::size_t>(run));
    if (!part.empty() && part.back() == U' ') part.back() = U'0';
    text_.replace(static_cast<std::size_t>(a), static_cast<std::size_t>(run), part);
  }
  if (FixRight) {
    int b = DotPos + 1;
    while (b <= EndPos && b < static_cast<int>(text_.size()) && flags_[static_cast<std::size_t>(b)] == 1) ++b;
    U32String digits;
    for (int i = DotPos + 1; i < b; ++i)
      if (text_[static_cast<std::size_t>(i)] != U' ') digits += text_[static_cast<std::size_t>(i)];
    const int run = b - DotPos - 1;
    U32String part = digits;
    part.resize(static_cast<std::size_t>(run), U'0');
    text_.replace(static_cast<std::size_t>(DotPos + 1), static_cast<std::size_t>(run), part);
  }
  caretPos_ = keep;
}

// Width counts the data positions before the point, plus the decimals and the point itself. Six
// integer positions split by a comma and two decimals give Places 2 and Width 6 + 2 + 1 = 9.
// Without a point in the picture, decimalPlaces_ supplies Places and is not added to Width.
void TEcPictureBase::pbCalcWidthAndPlaces(int& Width, int& Places) const {
  const int dot = PictureDot();
  Places = 0;
  if (dot >= 0) {
    for (int i = dot + 1; i < static_cast<int>(maxLength_) && flags_[static_cast<std::size_t>(i)] == 1; ++i) ++Places;
  } else {
    Places = decimalPlaces_;
  }
  Width = 0;
  const int end = dot >= 0 ? dot : static_cast<int>(maxLength_);
  int i = 0;
  while (i < end && flags_[static_cast<std::size_t>(i)] != 1) ++i;
  for (; i < end; ++i)
    if (flags_[static_cast<std::size_t>(i)] == 1) ++Width;
  if (dot >= 0 && Places > 0) Width += Places + 1;
}

// ---------------------------------------------------------------- validation and mask

bool TEcPictureBase::efCanClose(bool DoValidation) {
  const int dot = PictureDot();
  // Gaps are closed before the base class checks the field, so validation sees the completed
  // number. Only a modified field is touched.
  if (fieldClass_ == fcPicture && GetModified() && dot >= 0) pbFixNumber(dot, efEditBegin(), efEditEnd(), true, true);
  return TEcBaseEntryField::efCanClose(DoValidation);
}

void TEcPictureBase::efChangeMask(const U32String& NewMask) {
  // The data must be taken out while picture_ and the flags still describe the old mask.
  const U32String data = pbStripPicture(text_);
  TEcBaseEntryField::efChangeMask(NewMask);
  if (fieldClass_ != fcNumeric) {
    auto drop = [&](char32_t c) {
      const auto p = picture_.find(c);
      if (p != U32String::npos) picture_.erase(p, 1);
    };
    drop(U'p');
    drop(U'g');
  }
  pictureLen_ = static_cast<WORD>(picture_.size());
  // The field grows to hold the picture but does not shrink to it, except a numeric field, whose
  // length must equal its picture. This comes before the flags are rebuilt, since they are
  // computed up to maxLength_.
  if (!Loading() && (maxLength_ < pictureLen_ || (fieldClass_ == fcNumeric && maxLength_ != pictureLen_)))
    maxLength_ = pictureLen_;
  text_.clear();
  pbOptimizeInitPictureFlags();
  text_ = pbMergePicture(data);
}

void TEcPictureBase::CreateWnd() {
  pbInitPictureFlags();
  TEcBaseEntryField::CreateWnd();
  const BYTE t = SubType();
  // Relies on the floating subtypes being contiguous from fsubReal to fsubComp. A point in the
  // picture fixes the number of decimals, so decimalPlaces_ is reset.
  if (t >= fsubReal && t <= fsubComp) {
    SetFlag(sfFloating, true);
    if (PictureDot() >= 0) decimalPlaces_ = 0;
  }
}

void TEcPictureBase::WMSetFocus(TMessage& Message) {
  pbInitPictureFlags();
  TEcBaseEntryField::WMSetFocus(Message);
}

void TEcPictureBase::WMKillFocus(TMessage& Message) {
  const int dot = PictureDot();
  if (fieldClass_ == fcPicture && GetModified() && dot >= 0) pbFixNumber(dot, efEditBegin(), efEditEnd(), true, true);
  TEcBaseEntryField::WMKillFocus(Message);
  // Semi-literals return after the base class has handled the loss of focus. With sfLeftForm set,
  // the text keeps its editing form.
  if (!Flag(sfLeftForm)) pbRestoreSemiLits();
}
