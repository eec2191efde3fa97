/*
 * Reads the user's international settings from the system profile, builds date, time and currency
 * pictures from them, and formats and parses text through such pictures. Runs of letters mark
 * fields: d, m, n, y and w in dates, h, m, s and t in times; n and w take names, while f, g and h
 * hold quoted literals. A lower-case letter pads a number with zeros, an upper-case one with
 * blanks. Fields are merged and extracted in UTF-32, so one picture place is one character.
 * ResetInternationalInfo first brings the profile's formats into this form, on which the other
 * methods depend.
 */
#include "controls/ec/ecintl.h"

#include <algorithm>

#include "controls/ec/ecdata.h"
#include "controls/ec/ecexcpt.h"
#include "controls/ec/ecutf.h"
#include "platform/runtime/profile.h"

// Decodes UTF-8 so that later code can index, cut and count by character. The first byte gives the
// length: 0xC3 is below 0xE0, so two bytes are read, and 0xC3 0xA9 yields (3 << 6) | 0x29 = 0xE9.
std::u32string EcWide(const String& s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    // The test against size() ends a sequence that is cut off by the end of the string.
    for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out += cp;
    i += n;
  }
  return out;
}

String EcNarrow(const std::u32string& s) {
  String out;
  for (char32_t c : s) AppendUtf8(out, c);
  return out;
}

// The first call constructs the object, which reads the profile then. Later calls return the same
// object, so a changed locale shows only after ResetInternationalInfo.
TEcIntlSup& TEcIntlSupRef::Get() {
  static TEcIntlSup global;
  return global;
}

namespace {

using IntlU32 = std::u32string;

IntlU32 IntlWide(const String& s) { return EcWide(s); }
String IntlNarrow(const IntlU32& s) { return EcNarrow(s); }

// IntlUpper case of the letters of the western alphabets (ASCII and Latin-1).
char32_t IntlUpper(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 32;
  // 0xF7 is the division sign, not a letter; 0xFF is left alone because its capital lies outside
  // Latin-1.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  return c;
}
char32_t Lower(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  return c;
}

// The lower-case form wins even when an upper-case one stands earlier in the picture.
std::size_t FindLetter(const IntlU32& pic, char32_t letter) {
  std::size_t p = pic.find(Lower(letter));
  return p != IntlU32::npos ? p : pic.find(IntlUpper(letter));
}

// Length of the run of the exact letter at its first place.
std::size_t MaskCharCount(const IntlU32& pic, char32_t letter) {
  std::size_t p = pic.find(letter), n = 0;
  if (p == IntlU32::npos) return 0;
  while (p + n < pic.size() && pic[p + n] == letter) ++n;
  return n;
}

// Every character equal to From in either case becomes To.
void SubstChar(IntlU32& s, char32_t from, char32_t to) {
  for (char32_t& c : s)
    if (IntlUpper(c) == IntlUpper(from)) c = to;
}
void SubstCharSim(IntlU32& s, char32_t from, char32_t to) { std::replace(s.begin(), s.end(), from, to); }

IntlU32 PadOrCut(IntlU32 s, std::size_t width) {
  s.resize(width, U' ');
  return s;
}

// Each place of the first run of the exact letter gets the next character
// of the text, then blanks.
void MergePictureSt(const IntlU32& pic, IntlU32& dest, const IntlU32& text, char32_t letter) {
  // Both strings share indexes, so dest must be at least as long as pic. Callers pass the
  // untouched picture as pic, because dest may already hold names containing the same letters.
  std::size_t p = pic.find(letter);
  if (p == IntlU32::npos) return;
  for (std::size_t i = 0; p + i < pic.size() && pic[p + i] == letter; ++i) dest[p + i] = i < text.size() ? text[i] : U' ';
}

}  // namespace

// The merge of a number or a name into a picture, filled from the field's
// end backwards.
static void MergeIntoPicture(IntlU32& pic, char32_t letter, int value, const String (&days)[7],
                             const String (&months)[12]) {
  std::size_t start = FindLetter(pic, letter);
  if (start == IntlU32::npos) return;
  std::size_t end = start;
  while (end < pic.size() && IntlUpper(pic[end]) == IntlUpper(letter)) ++end;
  bool name = letter == U'w' || letter == U'n';
  IntlU32 text;
  if (name) {
    String n;
    // A value outside the table leaves the name empty and the field blank. Padding to the field's
    // width keeps names left-aligned although the fill runs backwards.
    if (letter == U'w' && value >= 0 && value <= 6) n = days[value];
    if (letter == U'n' && value >= 1 && value <= 12) n = months[value - 1];
    text = PadOrCut(IntlWide(n).substr(0, 40), end - start);
  } else {
    text = IntlWide(std::to_string(value));
    // Leading blanks right-align the number. One wider than its field loses its leading digits:
    // 2024 in yy becomes 24.
    if (text.size() < 40) text = IntlU32(40 - text.size(), U' ') + text;
  }
  std::size_t t = text.size();
  for (std::size_t i = end; i > 0 && t > 0;) {
    --i;
    char32_t at = pic[i];
    if (IntlUpper(at) != IntlUpper(letter)) break;
    char32_t c = text[--t];
    if (name && (at == U'N' || at == U'W')) c = IntlUpper(c);
    // Padding is decided place by place: 7 gives 07 in dd, but a blank and 7 in DD or Dd.
    if (!name && at == Lower(letter) && c == U' ') c = U'0';
    pic[i] = c;
  }
}

// Drops the padding blanks at field places but keeps blanks that belong to the picture itself:
// HH:mm filled with a blank and 9:05 becomes 9:05. The result stops at 80 characters.
static IntlU32 PackResult(const IntlU32& pic, const IntlU32& dest) {
  IntlU32 out;
  for (std::size_t i = 0; i < pic.size() && i < dest.size() && out.size() < 80; ++i) {
    char32_t p = pic[i], c = dest[i];
    if (c == U' ') {
      if (p == U'D' || p == U'H' || p == U'M' || p == U'N' || p == U'S' || p == U'W' || p == U'n' || p == U'w')
        continue;
      if (p == U't') {
        // An empty indicator also takes away the blank in front of it, so the text does not end in
        // one.
        if (i > 0 && pic[i - 1] == U' ' && !out.empty()) out.pop_back();
        continue;
      }
    }
    out += c;
  }
  return out;
}

// A field's value under a picture: Default when the picture has no such
// field, Blank when the field is blank, -1 when it is not a number (or no month).
static int ExtractFromPicture(const TEcIntlSup& intl, const IntlU32& pic, const IntlU32& s, char32_t letter, int blank,
                              int deflt) {
  std::size_t lo = pic.find(Lower(letter)), up = pic.find(IntlUpper(letter));
  // npos is the largest size_t, so min picks whichever form exists, or the earlier of two.
  std::size_t p = std::min(lo, up);
  if (p == IntlU32::npos || s.size() != pic.size()) return deflt;
  IntlU32 text;
  std::size_t run = 0;
  for (std::size_t i = p; i < pic.size() && IntlUpper(pic[i]) == IntlUpper(letter); ++i, ++run)
    if (s[i] != U' ' && text.size() < 20) text += s[i];
  if (text.empty()) return blank;
  if (Lower(letter) == U'n') {
    // The run length goes along so that an abbreviation in a three-place field is compared with
    // only three letters of each month name.
    int m = intl.MonthStringToMonth(IntlNarrow(text), static_cast<int>(run));
    return m == 0 ? -1 : m;
  }
  long long v = 0;
  for (char32_t c : text) {
    // Tested before multiplying: the largest v let through is 100000000, which gives at most
    // 1000000009 and still fits an int.
    if (c < U'0' || c > U'9' || v > 100000000) return -1;
    v = v * 10 + (c - U'0');
  }
  return static_cast<int>(v);
}

namespace {
// Grows the run of a letter to at least (or, exactly) Width, then sets its
// padding case.
void AdjustRun(IntlU32& pic, char32_t letter, std::size_t width, bool exact) {
  std::size_t p = pic.find(Lower(letter));
  char32_t found = Lower(letter);
  if (p == IntlU32::npos) {
    p = pic.find(IntlUpper(letter));
    found = IntlUpper(letter);
  }
  if (p == IntlU32::npos) return;
  std::size_t run = 0;
  while (p + run < pic.size() && pic[p + run] == found) ++run;
  if (run < width) pic.insert(p, width - run, found);
  if (exact && run > width) pic.erase(p, run - width);
  if (Lower(letter) == U'y') return;
  // The run length before growing decides the padding: d has become dd and now turns into DD, so
  // the day 7 shows with a blank, while MM turns into mm and shows 07.
  if (run == 1 && found == Lower(letter)) SubstCharSim(pic, found, IntlUpper(letter));
  if (run == 2 && found == IntlUpper(letter)) SubstCharSim(pic, found, Lower(letter));
}

// A date picture in the letters of the profile: the class library's
// formats write the month with 'm'.
String ProfileDate(const String& fmt) {
  String out;
  bool quoted = false;
  for (char c : fmt) {
    if (c == '\'' || c == '"') quoted = !quoted;
    // Quoted text is copied unchanged. Outside quotes a single case for the month lets the later
    // search for MMM find it.
    out += !quoted && (c == 'm' || c == 'M') ? 'M' : c;
  }
  return out;
}
}  // namespace

TEcIntlSup::TEcIntlSup() { ResetInternationalInfo(); }

void TEcIntlSup::ResetInternationalInfo() {
  // The system profile's "intl" section (the layer answers it from the
  // user's locale); the pictures below come in the class library's form.
  const TFormatSettings& fs = FormatSettings;
  auto text = [](const char* key, const String& deflt, std::size_t max) {
    // Cutting by characters rather than bytes keeps a multi-byte symbol whole.
    const String v = GetProfileString("intl", key, String());
    return v.empty() ? deflt : IntlNarrow(IntlWide(v).substr(0, max));
  };
  auto character = [](const char* key, char32_t deflt) {
    const IntlU32 v = IntlWide(GetProfileString("intl", key, String()));
    return v.empty() ? deflt : v[0];
  };
  DecimalChar = character("sDecimal", U'.');
  CommaChar = character("sThousand", U',');
  CurrencyDigits = GetProfileInt("intl", "iCurrDigits", 2);
  // One character cannot serve as both separators, so both go back to their defaults together.
  if (CommaChar == DecimalChar) {
    DecimalChar = U'.';
    CommaChar = U',';
  }
  NegCurrencyForm = GetProfileInt("intl", "iNegCurr", 0);
  ListChar = character("sList", U',');
  Country = GetProfileString("intl", "sCountry", String());
  CurrencyLtStr = text("sCurrency", "$", 5);
  CurrencyRtStr = CurrencyLtStr;
  CurrencyForm = GetProfileInt("intl", "iCurrency", 0);
  // Even forms use the left string, odd ones the right; 2 and 3 want a blank between symbol and
  // amount. It is added after the cut to 5 characters, so the string may reach 6.
  if (CurrencyForm == 2) CurrencyLtStr += ' ';
  if (CurrencyForm == 3) CurrencyRtStr = ' ' + CurrencyRtStr;
  LeadingZeroHour = GetProfileInt("intl", "iTLZero", 0) != 0;
  TwelveHour = !fs.LongTimeFormat.empty() && (fs.LongTimeFormat.back() == 'M' || fs.LongTimeFormat.back() == 'm');
  // The time separator's own key: the locale's separator, not always ':'.
  TimeSepChar = character("sTime", U':');
  SlashChar = character("sDate", U'/');
  AmString = text("s1159", "AM", 5);
  PmString = text("s2359", "PM", 5);
  const String profileShort = GetProfileString("intl", "sShortDate", String());
  const String profileLong = GetProfileString("intl", "sLongDate", String());
  IntlU32 shortDate = IntlWide(profileShort.empty() ? String("MM/dd/yy") : ProfileDate(profileShort));
  IntlU32 longDate = IntlWide(profileLong.empty() ? String("dddd, MMMM dd, yyyy") : ProfileDate(profileLong));
  shortDate.resize(std::min<std::size_t>(shortDate.size(), 29));
  longDate.resize(std::min<std::size_t>(longDate.size(), 39));

  // The stored picture uses / for any locale, and the formatting methods put SlashChar back:
  // dd.MM.yy with a point as separator is kept as dd/MM/yy.
  SubstCharSim(shortDate, SlashChar, U'/');
  // Up to three quoted literals become runs of f, g or h before the field letters are searched,
  // since their own letters would be taken for fields. With d 'de' MMMM, DateLiterals[0] gets de
  // and the picture becomes d ff MMMM. A literal is cut to 6 characters and its run with it.
  const char32_t slots[3] = {U'f', U'g', U'h'};
  for (int k = 0; k < 3; ++k) {
    DateLiterals[k].clear();
    std::size_t q = longDate.find(U'\'');
    if (q == IntlU32::npos) continue;
    longDate.erase(q, 1);
    std::size_t close = longDate.find(U'\'', q);
    if (close == IntlU32::npos) continue;
    IntlU32 lit = longDate.substr(q, std::min<std::size_t>(close - q, 6));
    DateLiterals[k] = IntlNarrow(lit);
    longDate.replace(q, close - q + 1, IntlU32(lit.size(), slots[k]));
  }
  // Three or more d mean a weekday name and become w, leaving d for the day's number. With the
  // month step below, dddd, MMMM dd, yyyy turns into wwww, nnnn dd, yyyy.
  std::size_t ddd = longDate.find(U"ddd");
  if (ddd != IntlU32::npos)
    for (std::size_t i = ddd; i < longDate.size() && longDate[i] == U'd'; ++i) longDate[i] = U'w';
  for (IntlU32* pic : {&shortDate, &longDate}) {
    std::size_t mmm = pic->find(U"MMM");
    if (mmm != IntlU32::npos)
      for (std::size_t i = mmm; i < pic->size() && (*pic)[i] == U'M'; ++i) (*pic)[i] = U'n';
  }
  // A comma or point gets a blank behind it unless one follows, so d.nnnn becomes d. nnnn. The
  // size is read anew on each pass because the string grows.
  for (std::size_t i = 0; i < longDate.size(); ++i)
    if ((longDate[i] == U',' || longDate[i] == U'.') && (i + 1 == longDate.size() || longDate[i + 1] != U' '))
      longDate.insert(i + 1, 1, U' ');
  ShortDatePicture = IntlNarrow(shortDate);
  LongDatePicture = IntlNarrow(longDate);

  struct {
    int number;
    char32_t* target;
  } chars[] = {{30368, &YesChar}, {30369, &NoChar}, {30370, &TrueChar}, {30371, &FalseChar}};
  // A message that is not exactly one character long leaves the present value, at first the
  // member's initialiser, in place.
  for (auto& c : chars) {
    IntlU32 t = IntlWide(GetEcMessage(c.number));
    if (t.size() == 1 && GetEcMessage(c.number) != "Unknown") *c.target = t[0];
  }
}

void TEcIntlSup::SetCurrencyLtStr(const String& S) { CurrencyLtStr = IntlNarrow(IntlWide(S).substr(0, 5)); }
void TEcIntlSup::SetCurrencyRtStr(const String& S) { CurrencyRtStr = IntlNarrow(IntlWide(S).substr(0, 5)); }

String TEcIntlSup::InternationalCurrency(char FillCh, int MaxDigits, bool Float, bool AddCommas,
                                         bool IsNumeric) const {
  if (MaxDigits <= 0) return String();
  // Seven digits need 7 + 6 / 3 = 9 places, and the loop sets commas at 5 and 1, counting from the
  // right: #,###,### for a FillCh of #.
  int len = std::min(AddCommas ? MaxDigits + (MaxDigits - 1) / 3 : MaxDigits, 247);
  String pic(static_cast<std::size_t>(len), FillCh);
  if (AddCommas)
    for (int i = len - 4; i >= 0; i -= 4) pic[static_cast<std::size_t>(i)] = ',';
  if (CurrencyDigits > 0) pic += '.' + String(static_cast<std::size_t>(CurrencyDigits), FillCh);
  if (NegCurrencyForm == 6) pic += 'g';
  // Counted in characters, so a symbol of several bytes takes one place.
  std::size_t lt = IntlWide(CurrencyLtStr).size(), rt = IntlWide(CurrencyRtStr).size();
  if (CurrencyForm % 2 == 0)
    pic = String(lt, Float ? '$' : 'c') + pic;
  else
    pic += String(rt, 'C');
  if (IsNumeric) {
    if (NegCurrencyForm == 0 || NegCurrencyForm == 4) pic += 'p';
    if ((NegCurrencyForm == 3 || NegCurrencyForm == 7 || NegCurrencyForm == 10) && CurrencyForm % 2 == 1) pic += 'g';
  }
  return pic;
}

String TEcIntlSup::InternationalDate(bool ForceCentury) const {
  IntlU32 pic = IntlWide(ShortDatePicture);
  AdjustRun(pic, U'd', 2, false);
  AdjustRun(pic, U'm', 2, false);
  // The widths are minimums: a profile with yyyy keeps four places even without ForceCentury.
  AdjustRun(pic, U'y', ForceCentury ? 4 : 2, false);
  return IntlNarrow(pic);
}

String TEcIntlSup::InternationalLongDate(bool ShortNames, bool ExcludeDOW) const {
  IntlU32 pic = IntlWide(LongDatePicture);
  auto longest = [](const String* names, int n) {
    std::size_t m = 0;
    for (int i = 0; i < n; ++i) m = std::max(m, IntlWide(names[i]).size());
    return m;
  };
  if (ExcludeDOW) {
    std::size_t w = pic.find(U'w');
    if (w != IntlU32::npos) {
      std::size_t e = w;
      // The separators after the weekday go with it, up to the next day, month or year letter:
      // wwww, nnnn dd, yyyy becomes nnnn dd, yyyy. If none follows, everything to the end is
      // erased.
      while (e < pic.size()) {
        char32_t c = Lower(pic[e]);
        if (c == U'd' || c == U'm' || c == U'n' || c == U'y') break;
        ++e;
      }
      pic.erase(w, e - w);
    }
  } else if (ShortNames) {
    AdjustRun(pic, U'w', 3, true);
  } else if (MaskCharCount(pic, U'w') == 4) {
    // Exactly four places stand for the full name, so the field grows to the longest name in the
    // current language, nine places if that is Wednesday.
    AdjustRun(pic, U'w', longest(FormatSettings.LongDayNames, 7), true);
  }
  if (ShortNames)
    AdjustRun(pic, U'n', 3, true);
  else if (MaskCharCount(pic, U'n') == 4)
    AdjustRun(pic, U'n', longest(FormatSettings.LongMonthNames, 12), true);
  AdjustRun(pic, U'd', 2, true);
  AdjustRun(pic, U'm', 2, true);
  AdjustRun(pic, U'y', 4, true);
  return IntlNarrow(pic);
}

String TEcIntlSup::InternationalTime(bool ShowSeconds) const {
  String pic = "hh:mm:ss";
  // Only the first place changes, giving Hh: 9 is padded with a blank, and 10 still fills both
  // places.
  if (!LeadingZeroHour) pic[0] = 'H';
  if (!ShowSeconds) pic.resize(5);
  std::size_t n = std::max(IntlWide(AmString).size(), IntlWide(PmString).size());
  if (TwelveHour && n > 0) pic += ' ' + String(n, 't');
  return pic;
}

String TEcIntlSup::DMYtoDateString(const String& Picture, int Day, int Month, int Year, bool Pack,
                                   int Epoch) const {
  IntlU32 pic = IntlWide(Picture), src = pic;
  // A short year falls into the hundred years that start at Epoch: with 1950, 75 becomes 1975 and
  // 24 becomes 2024. The Epoch of 0 that DateToDateString passes leaves the year as it is.
  if (Year < 100) {
    int century = (Epoch / 100) * 100;
    Year = Year < Epoch % 100 ? Year + century + 100 : Year + century;
  }
  int dow = DayOfWeekDMY(Day, Month, Year, 0);
  const auto& days = FormatSettings.LongDayNames;
  const auto& months = FormatSettings.LongMonthNames;
  // Numbers go in before names, because each merge searches pic itself and would take the d or y
  // in Monday for a field. The weekday comes after the month, whose letter n it may contain.
  MergeIntoPicture(pic, U'm', Month, days, months);
  MergeIntoPicture(pic, U'd', Day, days, months);
  MergeIntoPicture(pic, U'y', Year, days, months);
  MergeIntoPicture(pic, U'n', Month, days, months);
  MergeIntoPicture(pic, U'w', dow, days, months);
  SubstCharSim(pic, U'/', SlashChar);
  const char32_t slots[3] = {U'f', U'g', U'h'};
  for (int k = 0; k < 3; ++k) MergePictureSt(src, pic, IntlWide(DateLiterals[k]), slots[k]);
  return IntlNarrow(Pack ? PackResult(src, pic) : pic);
}

String TEcIntlSup::DateToDateString(const String& Picture, TUtDate Julian, bool Pack) const {
  if (Julian == BadDate) {
    IntlU32 pic = IntlWide(Picture), src = pic;
    // Blanking must come before the literals, whose own letters it would wipe. The result keeps
    // the picture's full width whatever Pack says.
    for (char32_t l : {U'm', U'n', U'd', U'y', U'w'}) SubstChar(pic, l, U' ');
    const char32_t slots[3] = {U'f', U'g', U'h'};
    for (int k = 0; k < 3; ++k) MergePictureSt(src, pic, IntlWide(DateLiterals[k]), slots[k]);
    SubstCharSim(pic, U'/', SlashChar);
    return IntlNarrow(pic);
  }
  int d, m, y;
  UtDateToDMY(Julian, d, m, y);
  return DMYtoDateString(Picture, d, m, y, Pack, 0);
}

String TEcIntlSup::CurrentDateString(const String& Picture, bool Pack) const {
  return DateToDateString(Picture, CurrentDate(), Pack);
}

bool TEcIntlSup::DateStringToDMY(const String& Picture, const String& S, int& Day, int& Month, int& Year,
                                 int Epoch) const {
  IntlU32 pic = IntlWide(Picture), s = IntlWide(S);
  if (pic.size() != s.size()) return false;
  // 0 means the picture has no name field, and only then is the numeric month tried; an unknown
  // name gives -1. A field missing from the picture takes a default, while a blank one gives -1
  // for ValidDate to judge.
  Month = ExtractFromPicture(*this, pic, s, U'n', -1, 0);
  if (Month == 0) Month = ExtractFromPicture(*this, pic, s, U'm', -1, DefaultMonth);
  Day = ExtractFromPicture(*this, pic, s, U'd', -1, 1);
  Year = ExtractFromPicture(*this, pic, s, U'y', -1, DefaultYear);
  return ValidDate(Day, Month, Year, Epoch);
}

TUtDate TEcIntlSup::DateStringToDate(const String& Picture, const String& S, int Epoch) const {
  int d, m, y;
  return DateStringToDMY(Picture, S, d, m, y, Epoch) ? DMYtoStDate(d, m, y, Epoch) : BadDate;
}

bool TEcIntlSup::DateStringIsBlank(const String& Picture, const String& S) const {
  IntlU32 pic = IntlWide(Picture), s = IntlWide(S);
  // -2 stands both for a blank field and for one the picture lacks, so a picture of month and year
  // alone is blank when those two are. Unreadable text gives -1 and counts as filled.
  int m = ExtractFromPicture(*this, pic, s, U'n', -2, 0);
  if (m == 0) m = ExtractFromPicture(*this, pic, s, U'm', -2, -2);
  int d = ExtractFromPicture(*this, pic, s, U'd', -2, -2);
  int y = ExtractFromPicture(*this, pic, s, U'y', -2, -2);
  return m == -2 && d == -2 && y == -2;
}

String TEcIntlSup::TimeToTimeStringPrim(const String& Picture, TUtTime T, bool Pack, const String& AmText,
                                        const String& PmText) const {
  std::uint8_t h8, m8, s8;
  UtTimeToHMS(T, h8, m8, s8);
  int h = h8;
  IntlU32 pic = IntlWide(Picture), src = pic;
  bool hasT = pic.find(U't') != IntlU32::npos;
  IntlU32 indicator;
  if (hasT) {
    // The indicator is chosen before the hour is folded: 0 becomes 12 with AmText, 13 becomes 1
    // with PmText. Without both texts the hour stays on the 24-hour clock, since nothing would
    // tell the halves of the day apart.
    indicator = IntlWide(h >= 12 ? PmText : AmText);
    if (!AmText.empty() && !PmText.empty()) {
      if (h == 0) h = 12;
      else if (h > 12) h -= 12;
    }
  }
  if (T < 0) {
    for (char32_t l : {U'h', U'm', U's'}) SubstChar(pic, l, U' ');
  } else {
    String none[7], noMonths[12];
    MergeIntoPicture(pic, U'h', h, none, noMonths);
    MergeIntoPicture(pic, U'm', m8, none, noMonths);
    MergeIntoPicture(pic, U's', s8, none, noMonths);
  }
  SubstCharSim(pic, U':', TimeSepChar);
  if (hasT) {
    bool blank = (AmText.empty() && PmText.empty()) || (T < 0 && AmText.empty());
    MergePictureSt(src, pic, blank ? IntlU32() : indicator, U't');
  }
  // A negative time is not packed and so keeps the picture's width.
  return IntlNarrow(Pack && T >= 0 ? PackResult(src, pic) : pic);
}

String TEcIntlSup::TimeToTimeString(const String& Picture, TUtTime T, bool Pack) const {
  return TimeToTimeStringPrim(Picture, T, Pack, AmString, PmString);
}

String TEcIntlSup::TimeToAmPmString(const String& Picture, TUtTime T, bool Pack) const {
  String pic = Picture;
  // A lone t holds one letter, so hh:mm at 13:05 gives 01:05P. The fixed texts force the
  // twelve-hour clock even where the locale's own are empty.
  if (pic.find('t') == String::npos) pic += 't';
  return TimeToTimeStringPrim(pic, T, Pack, "AM", "PM");
}

String TEcIntlSup::CurrentTimeString(const String& Picture, bool Pack) const {
  return TimeToTimeString(Picture, CurrentTime(), Pack);
}

bool TEcIntlSup::TimeStringToHMS(const String& Picture, const String& S, int& H, int& M, int& Sec) const {
  IntlU32 pic = IntlWide(Picture), s = IntlWide(S);
  if (pic.size() != s.size()) return false;
  H = ExtractFromPicture(*this, pic, s, U'h', -1, 0);
  M = ExtractFromPicture(*this, pic, s, U'm', -1, 0);
  Sec = ExtractFromPicture(*this, pic, s, U's', -1, 0);
  // A field the picture lacks has given 0 and passes; a blank or unreadable one has given -1 and
  // ends the attempt.
  if (H == -1 || M == -1 || Sec == -1) return false;
  std::size_t t = pic.find(U't');
  if (t != IntlU32::npos && !AmString.empty() && !PmString.empty()) {
    std::size_t run = MaskCharCount(pic, U't');
    IntlU32 ind = s.substr(t, run);
    while (!ind.empty() && ind.back() == U' ') ind.pop_back();
    auto same = [run, &ind](const String& text) {
      // Cutting the locale's text to the field lets P in a single t match PM. Should both texts
      // look alike when cut, PM wins because it is tested first.
      IntlU32 w = IntlWide(text).substr(0, run);
      if (w.size() != ind.size()) return false;
      for (std::size_t i = 0; i < w.size(); ++i)
        if (IntlUpper(w[i]) != IntlUpper(ind[i])) return false;
      return true;
    };
    if (ind.empty()) {
      H = -1;
    } else if (same(PmString)) {
      // 12 PM stays 12 and 1..11 become 13..23; in the AM branch 12 becomes 0. Other hours, and a
      // blank or unknown indicator, give -1.
      H = H >= 1 && H <= 11 ? H + 12 : H == 12 ? 12 : -1;
    } else if (same(AmString)) {
      H = H == 12 ? 0 : H >= 1 && H <= 11 ? H : -1;
    } else {
      H = -1;
    }
  }
  return ValidTime(H, M, Sec);
}

TUtTime TEcIntlSup::TimeStringToTime(const String& Picture, const String& S) const {
  int h, m, s;
  if (!TimeStringToHMS(Picture, S, h, m, s)) return BadTime;
  return HMStoStTime(static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(s));
}

String TEcIntlSup::DayOfWeekToString(int Day) const {
  return Day >= 0 && Day <= 6 ? FormatSettings.LongDayNames[Day] : String();
}

String TEcIntlSup::MonthToString(int Month) const {
  return Month >= 1 && Month <= 12 ? FormatSettings.LongMonthNames[Month - 1] : String();
}

// Both sides go through the same key, in capitals and cut or padded to Width, so with 3 both Jan
// and January give JAN. The first match wins; 0 means none.
int TEcIntlSup::MonthStringToMonth(const String& S, int Width) const {
  auto key = [Width](const String& s) {
    IntlU32 w = IntlWide(s).substr(0, 40);
    for (char32_t& c : w) c = IntlUpper(c);
    return PadOrCut(w, static_cast<std::size_t>(std::max(Width, 0)));
  };
  IntlU32 wanted = key(S);
  for (int m = 0; m < 12; ++m)
    if (key(FormatSettings.LongMonthNames[m]) == wanted) return m + 1;
  return 0;
}

namespace {
String RangeDateMask() { return EcIntlSup->InternationalDate(true); }
String RangeTimeMask() { return EcIntlSup->InternationalTime(false); }
// Static initialisation only stores the two functions here. EcIntlSup is not touched until a mask
// is asked for, so the settings are not read too early.
struct RangeMasks {
  RangeMasks() {
    EcRangeDateMask = RangeDateMask;
    EcRangeTimeMask = RangeTimeMask;
  }
} installRangeMasks;
}  // namespace
