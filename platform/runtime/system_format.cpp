// Numbers, money, dates and times as text, by the international settings.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/runtime/system.h"

// Turns numbers, money, dates and times into text and reads decimal numbers back, by a
// TFormatSettings the caller passes or, in the shorter overloads, by this global. Number output
// starts in SignificantOf, which reduces a double to 15 decimal digits and an exponent;
// RoundDigits rounds that digit string, and the layout functions then put separators, sign,
// exponent or currency text around it. Date output is one scanner, FormatInto, which calls itself
// for picture letters that stand for another configured format. The global is read here without a
// lock, so it has to be filled in before other threads format anything.
TFormatSettings FormatSettings;

namespace {

String Utf8Of(char32_t c) {
  String s;
  AppendUtf8(s, c);
  return s;
}

// ---- decimal digits

// The value's 15 significant digits and the power of ten of the first one;
// doubles carry no more, and rounding from these gives 0.15 -> 0.2 as people
// expect rather than the binary 0.1499999...
struct Significant {
  String digits;  // 15 digits, or empty for zero
  int exp10 = 0;  // value = 0.d1d2... * 10^(exp10 + 1)
};

// Lets snprintf do the binary-to-decimal step: 1234.5 prints as 1.23450000000000e+03, giving
// digits 123450000000000 and exp10 3. The sign is dropped here, so callers add it back themselves.
Significant SignificantOf(double v) {
  Significant s;
  v = std::fabs(v);
  // Infinities and NaN would look like zero to a caller, which is why FormatFloat and FloatToStrF
  // send them to GeneralOf before any digits are taken.
  if (v == 0 || !std::isfinite(v)) return s;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", v);
  String t = buf;
  size_t e = t.find('e');
  // Index 1 holds the decimal point of the C library's locale. It is skipped by position, so it
  // does not matter whether it is a dot or a comma.
  s.digits = t.substr(0, 1) + t.substr(2, e - 2);
  s.exp10 = std::stoi(t.substr(e + 1));
  return s;
}

// Keeps the first `keep` digits, rounding half away from zero; a carry out of
// the first digit raises the exponent.
void RoundDigits(String& digits, int& exp10, int keep) {
  // A negative count means the value is less than a tenth of the last place shown, so it rounds to
  // nothing: 0.0004 at two decimals arrives with keep -1.
  if (keep < 0) {
    digits.clear();
    return;
  }
  if (keep >= static_cast<int>(digits.size())) {
    digits.append(static_cast<size_t>(keep) - digits.size(), '0');
    return;
  }
  // A keep of 0 is valid and still looks at the first digit. 0.006 at two decimals has keep 0 and
  // digit 6, so the string becomes empty and the carry below turns it into 1, that is 0.01.
  bool up = digits[static_cast<size_t>(keep)] >= '5';
  digits.resize(static_cast<size_t>(keep));
  if (!up) return;
  int i = keep - 1;
  for (; i >= 0; --i) {
    if (digits[static_cast<size_t>(i)] == '9') {
      digits[static_cast<size_t>(i)] = '0';
    } else {
      ++digits[static_cast<size_t>(i)];
      break;
    }
  }
  // The carry ran off the front: 99 becomes 00 and then 100. The string is now one digit longer
  // than `keep`, so callers must place digits by the updated exponent and not by the old one.
  if (i < 0) {
    digits.insert(digits.begin(), '1');
    ++exp10;
  }
}

// |v| rounded to `decimals` places: the integer digits (no leading zeros,
// empty for zero) and exactly `decimals` fraction digits.
struct Fixed {
  String intPart, frac;
  bool Zero() const {
    return intPart.empty() && frac.find_first_not_of('0') == String::npos;
  }
};

// Works on decimal digits throughout. For 0.15 at one decimal the digits are 15000..., exp10 is -1
// and keep is 1; the second digit, 5, rounds up and the result is an empty intPart and frac "2".
Fixed FixedOf(double v, int decimals) {
  Significant s = SignificantOf(v);
  Fixed f;
  int point = s.exp10 + 1;  // digits before the decimal point
  if (!s.digits.empty()) RoundDigits(s.digits, s.exp10, point + decimals);
  // Computed again because a carry may have raised the exponent: 9.99 at one decimal becomes 100
  // with point 2, hence "10" and "0".
  point = s.exp10 + 1;
  const String& d = s.digits;
  for (int i = 0; i < point; ++i) f.intPart += i < static_cast<int>(d.size()) ? d[static_cast<size_t>(i)] : '0';
  for (int i = 0; i < decimals; ++i) {
    // A negative index stands for a zero between the decimal point and the first significant
    // digit: 0.05 at two decimals has point -1, so frac is a filler 0 and then 5.
    int idx = point + i;
    f.frac += idx >= 0 && idx < static_cast<int>(d.size()) ? d[static_cast<size_t>(idx)] : '0';
  }
  // Zero has no digits but exponent 0, so the loop above wrote a single 0 for it. Stripping
  // leading zeros gives the empty intPart that Zero() and ApplyPicture test for.
  size_t nz = f.intPart.find_first_not_of('0');
  f.intPart = nz == String::npos ? String() : f.intPart.substr(nz);
  return f;
}

// |v| to `sig` significant digits: the digits and the power of ten of the first.
Significant ScientificOf(double v, int sig) {
  Significant s = SignificantOf(v);
  // Zero gets a full row of 0 digits so that callers can cut the string at fixed positions as for
  // other values.
  if (s.digits.empty()) {
    s.digits.assign(static_cast<size_t>(std::max(sig, 1)), '0');
    s.exp10 = 0;
    return s;
  }
  RoundDigits(s.digits, s.exp10, sig);
  return s;
}

// Counts from the right end: in 1234567 a separator goes before the digits with 6 and 3 digits
// left, giving 1 234 567. The test on i keeps one from leading a number such as 123.
String Grouped(const String& intDigits, char32_t sep) {
  String out;
  size_t n = intDigits.size();
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) AppendUtf8(out, sep);
    out += intDigits[i];
  }
  return out;
}

// `minDigits` only pads and does not cut: 5 with two digits is +05 or 05 depending on `plusSign`,
// and 123 keeps all its digits. A minus is written whatever `plusSign` says.
String Exponent(int e, int minDigits, bool plusSign) {
  String digits = std::to_string(std::abs(e));
  if (static_cast<int>(digits.size()) < minDigits) digits.insert(0, static_cast<size_t>(minDigits) - digits.size(), '0');
  return (e < 0 ? "-" : plusSign ? "+" : "") + digits;
}

// ---- FormatFloat

std::vector<String> Sections(const String& format) {
  std::vector<String> out(1);
  char quote = 0;
  for (char ch : format) {
    if (quote) {
      if (ch == quote) quote = 0;
    } else if (ch == '\'' || ch == '"') {
      quote = ch;
    } else if (ch == ';' && out.size() < 3) {
      out.emplace_back();
      continue;
    }
    out.back() += ch;
  }
  return out;
}

// One element of a parsed picture, in the order it is written out. Digit and Point carry no text
// because their output depends on the value.
struct Token {
  enum Kind { Literal, Digit, Point, Exp } kind = Literal;
  String text;     // literal text; "E+"/"e-" and kin for Exp
  char ph = 0;     // '0' or '#'
  int expDigits = 0;
  static Token Of(Kind k, String t = {}, char placeholder = 0) {
    Token tok;
    tok.kind = k;
    tok.text = std::move(t);
    tok.ph = placeholder;
    return tok;
  }
};

// A section reduced to tokens plus the counts needed to fit digits to them. For "#,##0.0#"
// intPlaces is 4, minInt 1, fracPlaces 2 and minFrac 1, so 0.5 shows as 0,5 and 1234.56 as 1
// 234,56 under the Swedish defaults.
struct Picture {
  std::vector<Token> tokens;
  int intPlaces = 0, fracPlaces = 0, minInt = 0, minFrac = 0;
  bool thousands = false, scientific = false, hasPoint = false;
};

Picture ParsePicture(const String& section) {
  Picture p;
  int firstZero = -1;
  for (size_t i = 0; i < section.size(); ++i) {
    char ch = section[i];
    if (ch == '\'' || ch == '"') {
      size_t end = section.find(ch, i + 1);
      // An unclosed quote makes the rest of the section literal.
      if (end == String::npos) end = section.size();
      p.tokens.push_back(Token::Of(Token::Literal, section.substr(i + 1, end - i - 1)));
      i = end;
    } else if (ch == '0' || ch == '#') {
      Token t = Token::Of(Token::Digit, {}, ch);
      p.tokens.push_back(t);
      if (!p.hasPoint) {
        // The first 0 before the point forces all places to its right, # included, so "0###" pads
        // to four digits. After the point it is the last 0 that counts.
        if (ch == '0' && firstZero < 0) firstZero = p.intPlaces;
        ++p.intPlaces;
      } else {
        ++p.fracPlaces;
        if (ch == '0') p.minFrac = p.fracPlaces;
      }
    } else if (ch == '.' && !p.hasPoint && !p.scientific) {
      // Just the first point is the decimal point. Later ones, and one after the exponent, fall
      // through to the literal branch.
      p.hasPoint = true;
      p.tokens.push_back(Token::Of(Token::Point));
    } else if (ch == ',') {
      p.thousands = true;
    } else if ((ch == 'E' || ch == 'e') && i + 1 < section.size() && (section[i + 1] == '+' || section[i + 1] == '-') &&
               !p.scientific) {
      // An E is an exponent only when a sign follows; otherwise it is ordinary text. The zeros
      // after the sign give the minimum number of exponent digits, capped at four.
      Token t = Token::Of(Token::Exp, section.substr(i, 2));
      i += 2;
      while (i < section.size() && section[i] == '0') {
        ++t.expDigits;
        ++i;
      }
      // Steps back onto the last character used, since the loop's own increment moves on from
      // there.
      --i;
      t.expDigits = std::min(t.expDigits, 4);
      p.scientific = true;
      p.tokens.push_back(t);
    } else {
      // Bytes are joined to the preceding literal one at a time, so a multi-byte UTF-8 character
      // comes out in its original order.
      if (!p.tokens.empty() && p.tokens.back().kind == Token::Literal)
        p.tokens.back().text += ch;
      else
        p.tokens.push_back(Token::Of(Token::Literal, String(1, ch)));
    }
  }
  p.minInt = firstZero < 0 ? 0 : p.intPlaces - firstZero;
  return p;
}

// The section applied to |v|; `zero` tells whether every shown digit is 0.
String ApplyPicture(const Picture& p, double v, const TFormatSettings& fs, bool& zero) {
  String intDigits, frac;
  int exponent = 0;
  if (p.scientific) {
    // The integer places decide how many digits stand before the point, and the exponent is
    // lowered to match. 1234.5 with "00.0E+00" has lead 2 and digits 123, so it becomes 12,3 with
    // exponent 3 - 1 = 2: 12,3E+02.
    int lead = std::max(1, p.intPlaces);
    Significant s = ScientificOf(v, lead + p.fracPlaces);
    intDigits = s.digits.substr(0, static_cast<size_t>(lead));
    frac = s.digits.substr(static_cast<size_t>(lead));
    exponent = std::all_of(s.digits.begin(), s.digits.end(), [](char c) { return c == '0'; })
                   ? 0
                   : s.exp10 - (lead - 1);
    // Brings zero to the same form as FixedOf gives, an empty integer part, so the test below
    // works for both branches.
    size_t nz = intDigits.find_first_not_of('0');
    intDigits = nz == String::npos ? String() : intDigits.substr(nz);
  } else {
    Fixed f = FixedOf(v, p.fracPlaces);
    intDigits = f.intPart;
    frac = f.frac;
  }
  // Must be taken before padding, which would fill the empty integer part with zeros. It describes
  // the rounded value, so 0.001 shown with two decimals counts as zero.
  zero = intDigits.empty() && frac.find_first_not_of('0') == String::npos;
  if (static_cast<int>(intDigits.size()) < p.minInt)
    intDigits.insert(0, static_cast<size_t>(p.minInt) - intDigits.size(), '0');
  while (static_cast<int>(frac.size()) > p.minFrac && frac.back() == '0') frac.pop_back();

  bool group = p.thousands && !p.scientific;
  size_t n = intDigits.size();
  // Takes positions within the whole integer string, so separators land correctly even though the
  // digits are written in several pieces between literals.
  auto emitInt = [&](String& out, size_t from, size_t to) {
    for (size_t j = from; j < to; ++j) {
      if (group && j > 0 && (n - j) % 3 == 0) AppendUtf8(out, fs.ThousandSeparator);
      out += intDigits[j];
    }
  };
  String out;
  int intIndex = 0, fracIndex = 0;
  // Number of integer digits beyond the places in the picture. 1234 with "0" has excess 3, and the
  // first place writes 123 ahead of its own 4. If negative, the leftmost places write nothing: 5
  // with "###0" fills just the last.
  int excess = static_cast<int>(n) - p.intPlaces;
  for (const Token& t : p.tokens) {
    if (t.kind == Token::Literal) out += t.text;
    if (t.kind == Token::Digit) {
      bool inInt = intIndex < p.intPlaces;
      if (inInt) {
        int k = intIndex++;
        if (k == 0 && excess > 0) emitInt(out, 0, static_cast<size_t>(excess));
        int j = excess + k;
        if (j >= 0) emitInt(out, static_cast<size_t>(j), static_cast<size_t>(j) + 1);
      } else {
        int k = fracIndex++;
        if (k < static_cast<int>(frac.size())) out += frac[static_cast<size_t>(k)];
      }
    } else if (t.kind == Token::Point) {
      // With no places before the point, as in ".00", no digit token would write the integer part,
      // so it goes here: 12.5 becomes 12,50.
      if (p.intPlaces == 0) emitInt(out, 0, n);
      // The separator vanishes along with the last fraction digit, so "0.##" shows 3 as 3 without
      // a trailing comma.
      if (!frac.empty()) AppendUtf8(out, fs.DecimalSeparator);
    } else if (t.kind == Token::Exp) {
      out += t.text[0];
      out += Exponent(exponent, t.expDigits, t.text[1] == '+');
    }
  }
  return out;
}

// Declared ahead because FormatFloat falls back on it, while its definition stands with the
// FloatToStrF helpers.
String GeneralOf(double v, int precision, int digits, const TFormatSettings& fs);

}  // namespace

// ---- printf-style formatting

namespace {

// One conversion's text by snprintf; the floating ones get the settings'
// decimal separator in place of whatever the C library's locale gives.
template <class T>
void AppendConversion(String& out, const String& conv, bool floating, T value) {
  // The first pass measures and the second writes, so there is no length limit. T must be the type
  // the conversion string names. An error or an empty result adds nothing.
  const int n = std::snprintf(nullptr, 0, conv.c_str(), value);
  if (n <= 0) return;
  std::vector<char> buf(static_cast<size_t>(n) + 1);
  std::snprintf(buf.data(), buf.size(), conv.c_str(), value);
  String text(buf.data(), static_cast<size_t>(n));
  if (floating) {
    // Asks the C library which point it has just written, since that follows the process locale
    // and not FormatSettings. Text without a point, such as inf, is left alone.
    const char* point = std::localeconv()->decimal_point;
    const size_t at = text.find(point && *point ? point : ".");
    if (at != String::npos) text.replace(at, std::strlen(point && *point ? point : "."), Utf8Of(FormatSettings.DecimalSeparator));
  }
  out += text;
}

}  // namespace

String Format(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  String out;
  const char* p = fmt;
  while (*p) {
    if (*p != '%') {
      out += *p++;
      continue;
    }
    if (p[1] == '%') {
      out += '%';
      p += 2;
      continue;
    }
    // One conversion: flags, width, precision, length, type. A '*' width or
    // precision is taken from the arguments and written into the conversion.
    String conv = "%";
    ++p;
    while (*p && std::strchr("-+ #0'", *p)) conv += *p++;
    // The first round reads the width, the second the precision if a dot follows. Star arguments
    // are fetched here, before the value, in the order the caller passed them: "%*d" with 6 and 42
    // becomes "%6d" applied to 42.
    for (int part = 0; part < 2; ++part) {
      if (part == 1) {
        if (*p != '.') break;
        conv += *p++;
      }
      if (*p == '*') {
        conv += std::to_string(va_arg(ap, int));
        ++p;
      } else {
        while (std::isdigit(static_cast<unsigned char>(*p))) conv += *p++;
      }
    }
    String length;
    while (*p && std::strchr("hlLqjzt", *p)) length += *p++;
    const char type = *p;
    // The text ended inside a conversion, so the partial one is dropped. Leaving the loop rather
    // than the function keeps va_end on the path.
    if (!type) break;
    ++p;
    conv += length;
    conv += type;
    switch (type) {
      case 'd': case 'i': case 'o': case 'u': case 'x': case 'X':
        // Each va_arg must name the type actually passed, or the arguments after it are misread.
        // Lengths h and hh belong in the int branch because smaller integers are promoted to int
        // in a variable argument list.
        if (length == "ll" || length == "q") AppendConversion(out, conv, false, va_arg(ap, long long));
        else if (length == "l") AppendConversion(out, conv, false, va_arg(ap, long));
        else if (length == "z") AppendConversion(out, conv, false, va_arg(ap, size_t));
        else if (length == "j") AppendConversion(out, conv, false, va_arg(ap, intmax_t));
        else if (length == "t") AppendConversion(out, conv, false, va_arg(ap, ptrdiff_t));
        else AppendConversion(out, conv, false, va_arg(ap, int));
        break;
      case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
        if (length == "L") AppendConversion(out, conv, true, va_arg(ap, long double));
        else AppendConversion(out, conv, true, va_arg(ap, double));
        break;
      case 'c': AppendConversion(out, conv, false, va_arg(ap, int)); break;
      case 's': AppendConversion(out, conv, false, va_arg(ap, const char*)); break;
      case 'p': AppendConversion(out, conv, false, va_arg(ap, void*)); break;
      default: out += conv; break;  // not a conversion: as written
    }
  }
  va_end(ap);
  return out;
}

String FormatFloat(const String& Format, double Value) { return FormatFloat(Format, Value, FormatSettings); }

String FormatFloat(const String& Format, double Value, const TFormatSettings& fs) {
  // The digit routines cannot represent these values, so the picture is ignored and the text is
  // INF, -INF or NAN.
  if (!std::isfinite(Value)) return GeneralOf(Value, 15, 0, fs);
  std::vector<String> sections = Sections(Format);
  if (Format.empty()) return GeneralOf(Value, 15, 0, fs);
  bool negative = Value < 0;
  // A negative section supplies its own sign: -5 with "0;(0)" is (5). When that section is empty,
  // as in "0;;nil", the first one is used and a minus is added below.
  bool ownNegative = negative && sections.size() >= 2 && !sections[1].empty();
  const String& chosen = ownNegative ? sections[1] : sections[0];
  bool zero = false;
  String text = ApplyPicture(ParsePicture(chosen), Value, fs, zero);
  // Decided after rounding, so 0.001 with "0.00;;nil" also gives nil.
  if (zero && sections.size() >= 3 && !sections[2].empty()) return ApplyPicture(ParsePicture(sections[2]), 0, fs, zero);
  // The minus goes before everything, literals included, and is left out when the digits shown are
  // all zero: -0.001 with "0.00" is 0,00.
  if (negative && !ownNegative && !zero) text.insert(0, "-");
  return text;
}

// ---- FloatToStrF

namespace {

// Shortest plain form: trailing zeros are dropped, and scientific notation is used when the
// integer part needs more than `precision` digits or |v| is below 0.00001. `digits` is the minimum
// length of the exponent and has no effect on plain output.
String GeneralOf(double v, int precision, int digits, const TFormatSettings& fs) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
  precision = std::clamp(precision, 1, 15);
  if (v == 0) return "0";
  Significant s = ScientificOf(v, precision);
  String sign = v < 0 ? "-" : "";
  String d = s.digits;
  while (d.size() > 1 && d.back() == '0') d.pop_back();
  String dec = Utf8Of(fs.DecimalSeparator);
  // Uses the exponent after rounding: 99.9 at precision 2 rounds to 100, which needs three digits,
  // so it is written 1E+2.
  if (s.exp10 + 1 <= precision && std::fabs(v) >= 0.00001) {
    int point = s.exp10 + 1;
    String out;
    if (point <= 0) {
      // Leading zeros fill the gap to the first digit: 0.00123 has digits 123 and point -2, giving
      // 0,00123.
      out = "0" + dec + String(static_cast<size_t>(-point), '0') + d;
    } else if (point >= static_cast<int>(d.size())) {
      out = d + String(static_cast<size_t>(point) - d.size(), '0');
    } else {
      out = d.substr(0, static_cast<size_t>(point)) + dec + d.substr(static_cast<size_t>(point));
    }
    return sign + out;
  }
  String out = d.substr(0, 1);
  if (d.size() > 1) out += dec + d.substr(1);
  return sign + out + "E" + Exponent(s.exp10, std::clamp(digits, 0, 4), true);
}

// Keeps trailing zeros, unlike GeneralOf: 1234.5 with precision 6 and two exponent digits is
// 1,23450E+03.
String ExponentOf(double v, int precision, int digits, const TFormatSettings& fs) {
  precision = std::clamp(precision, 1, 15);
  Significant s = ScientificOf(v, precision);
  int e = v == 0 ? 0 : s.exp10;
  String out = v < 0 ? "-" : "";
  out += s.digits.substr(0, 1);
  if (s.digits.size() > 1) out += Utf8Of(fs.DecimalSeparator) + s.digits.substr(1);
  return out + "E" + Exponent(e, std::clamp(digits, 0, 4), true);
}

// |v| with `digits` decimals, grouped when asked; empty when the integer
// part needs more than `precision` digits (scientific then).
String FixedText(double v, int precision, int digits, bool group, const TFormatSettings& fs, bool& zero) {
  digits = std::clamp(digits, 0, 18);
  Fixed f = FixedOf(v, digits);
  zero = f.Zero();
  // The empty string is a signal to FloatToStrF and cannot be mistaken for a number, since other
  // results hold at least "0". 1e15 has 16 integer digits, so it always takes this exit.
  if (static_cast<int>(f.intPart.size()) > std::clamp(precision, 1, 15)) return {};
  String intPart = f.intPart.empty() ? "0" : f.intPart;
  String out = group ? Grouped(intPart, fs.ThousandSeparator) : intPart;
  if (digits > 0) out += Utf8Of(fs.DecimalSeparator) + f.frac;
  return out;
}

String CurrencyLayout(const String& n, bool negative, const TFormatSettings& fs) {
  const String& c = fs.CurrencyString;
  if (!negative) {
    switch (fs.CurrencyFormat) {
      case 0: return c + n;
      case 1: return n + c;
      case 2: return c + " " + n;
      default: return n + " " + c;
    }
  }
  switch (fs.NegCurrFormat) {
    case 0: return "(" + c + n + ")";
    case 1: return "-" + c + n;
    case 2: return c + "-" + n;
    case 3: return c + n + "-";
    case 4: return "(" + n + c + ")";
    case 5: return "-" + n + c;
    case 6: return n + "-" + c;
    case 7: return n + c + "-";
    case 8: return "-" + n + " " + c;
    case 9: return "-" + c + " " + n;
    case 10: return n + " " + c + "-";
    case 11: return c + " " + n + "-";
    case 12: return c + " -" + n;
    case 13: return n + "- " + c;
    case 14: return "(" + c + " " + n + ")";
    default: return "(" + n + " " + c + ")";
  }
}

}  // namespace

String FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits) {
  return FloatToStrF(Value, Format, Precision, Digits, FormatSettings);
}

String FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits, const TFormatSettings& fs) {
  if (!std::isfinite(Value) || Format == ffGeneral) return GeneralOf(Value, Precision, Digits, fs);
  if (Format == ffExponent) return ExponentOf(Value, Precision, Digits, fs);
  bool zero = false;
  bool group = Format != ffFixed;
  // For currency a negative Digits asks for the decimals in the settings. For the other formats
  // FixedText raises it to 0.
  String n = FixedText(Value, Precision, Format == ffCurrency && Digits < 0 ? fs.CurrencyDecimals : Digits, group,
                       fs, zero);
  if (n.empty()) return GeneralOf(Value, Precision, 0, fs);
  // FixedText works on |v|, so the sign is settled here, and a value that rounds to zero has none:
  // -0.001 with two digits is 0,00.
  bool negative = Value < 0 && !zero;
  if (Format == ffCurrency) return CurrencyLayout(n, negative, fs);
  return negative ? "-" + n : n;
}

String FloatToStr(double Value) { return FloatToStrF(Value, ffGeneral, 15, 0); }

// ---- StrToFloat

bool TryStrToFloat(const String& S, double& Value) { return TryStrToFloat(S, Value, FormatSettings); }

// Checks the grammar by hand while building a plain copy, then converts that copy. `Value` is
// written only on success, so a caller's earlier value survives a failure.
bool TryStrToFloat(const String& S, double& Value, const TFormatSettings& fs) {
  size_t b = S.find_first_not_of(" \t");
  size_t e = S.find_last_not_of(" \t");
  if (b == String::npos) return false;
  String t = S.substr(b, e - b + 1);
  String dec = Utf8Of(fs.DecimalSeparator);
  // Rewritten with '.' for the conversion, which knows no locale.
  String plain;
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    // A leading plus is accepted but not copied, because std::from_chars rejects one. The
    // exponent's plus further down is allowed there and is copied.
    if (t[i] == '-') plain += '-';
    ++i;
  }
  // Counts digits on both sides of the separator, so ",5" and "5," are accepted while a lone ","
  // is not.
  int digits = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
    plain += t[i++];
    ++digits;
  }
  if (t.compare(i, dec.size(), dec) == 0) {
    plain += '.';
    i += dec.size();
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
      plain += t[i++];
      ++digits;
    }
  }
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    plain += 'e';
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) plain += t[i++];
    int expDigits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
      plain += t[i++];
      ++expDigits;
    }
    if (expDigits == 0) return false;
  }
  // Anything left over refuses the whole text. With a comma as decimal separator this stops "1.5",
  // and it stops "1 234" as well.
  if (i != t.size()) return false;
  double v = 0;
  auto r = std::from_chars(plain.data(), plain.data() + plain.size(), v);
  // Also refuses numbers outside the range of a double, such as 1e999, instead of returning
  // infinity.
  if (r.ec != std::errc() || r.ptr != plain.data() + plain.size()) return false;
  Value = v;
  return true;
}

double StrToFloat(const String& S) { return StrToFloat(S, FormatSettings); }

double StrToFloat(const String& S, const TFormatSettings& fs) {
  double v = 0;
  if (!TryStrToFloat(S, v, fs)) throw EConvertError("'" + S + "' är inte ett giltigt decimaltal");
  return v;
}

double StrToFloatDef(const String& S, double Default) {
  double v = 0;
  return TryStrToFloat(S, v) ? v : Default;
}

// ---- dates and times

int DayOfWeek(TDateTime Date) {
  // Floor rather than truncation puts a negative date in the right day: -0.5 belongs to day -1.
  // Adding 7 below is needed because % keeps the sign of its left side; day 0 gives 6, plus 1 is
  // 7, Saturday.
  long long d = static_cast<long long>(std::floor(Date));
  // Day 0, 1899-12-30, was a Saturday.
  return static_cast<int>(((d - 1) % 7 + 7) % 7) + 1;
}

namespace {

// Only `s` is folded to lower case, and only for ASCII letters, so `word` must be given in lower
// case.
bool StartsNoCase(const String& s, size_t i, const char* word) {
  for (size_t k = 0; word[k]; ++k) {
    if (i + k >= s.size()) return false;
    char a = s[i + k];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (a != word[k]) return false;
  }
  return true;
}

// Whether the picture shows a 12-hour clock.
bool HasAmPm(const String& f) {
  char quote = 0;
  for (size_t i = 0; i < f.size(); ++i) {
    char ch = f[i];
    if (quote) {
      if (ch == quote) quote = 0;
    } else if (ch == '\'' || ch == '"') {
      quote = ch;
    } else if (StartsNoCase(f, i, "am/pm") || StartsNoCase(f, i, "a/p") || StartsNoCase(f, i, "ampm")) {
      return true;
    }
  }
  return false;
}

String Pad(int v, int width) {
  String s = std::to_string(v);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), '0');
  return s;
}

// Scans the picture left to right and appends to `out`; each branch must advance `i` or the loop
// would not end. Nested formats append to the same string but have their own am/pm and after-hour
// state.
void FormatInto(String& out, const String& f, TDateTime dt, const TFormatSettings& fs, int depth) {
  // Ends the recursion when a configured format refers to itself, such as a ShortDateFormat
  // containing "ddddd". The caller's picture is depth 0, and a third level of nesting writes
  // nothing.
  if (depth > 2) return;
  DateTimeParts p = DecodeDateTime(dt);
  bool twelve = HasAmPm(f);
  // Tells minutes from months for the letter m. An hour sets it and the other date and time fields
  // clear it, but separators, literals and am/pm markers leave it alone, so "hh:mm" shows minutes
  // and "yyyy-mm" a month.
  bool afterHour = false;
  size_t i = 0;
  // Consumes a run of one letter in either case, moves `i` past it and returns its length, which
  // selects the form of the field.
  auto run = [&](char lower) {
    size_t n = 0;
    while (i + n < f.size() && (f[i + n] | 0x20) == lower) ++n;
    i += n;
    return static_cast<int>(n);
  };
  while (i < f.size()) {
    char ch = f[i];
    char lower = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    switch (lower) {
      case '\'':
      case '"': {
        size_t end = f.find(ch, i + 1);
        if (end == String::npos) end = f.size();
        out += f.substr(i + 1, end - i - 1);
        i = end + 1;
        continue;
      }
      case 'c':
        ++i;
        FormatInto(out, fs.ShortDateFormat, dt, fs, depth + 1);
        // At exactly midnight the time is left out, so a pure date shows as a date alone.
        if (p.hour || p.minute || p.second || p.millisecond) {
          out += ' ';
          FormatInto(out, fs.LongTimeFormat, dt, fs, depth + 1);
        }
        afterHour = false;
        continue;
      case 'd': {
        int n = run('d');
        int dow = DayOfWeek(dt) - 1;
        if (n == 1) out += std::to_string(p.day);
        else if (n == 2) out += Pad(p.day, 2);
        else if (n == 3) out += fs.ShortDayNames[dow];
        else if (n == 4) out += fs.LongDayNames[dow];
        else if (n == 5) FormatInto(out, fs.ShortDateFormat, dt, fs, depth + 1);
        else FormatInto(out, fs.LongDateFormat, dt, fs, depth + 1);
        afterHour = false;
        continue;
      }
      case 'm': {
        int n = run('m');
        // Three or more letters still mean a month name, even right after an hour.
        if (afterHour && n <= 2) {
          out += n == 1 ? std::to_string(p.minute) : Pad(p.minute, 2);
        } else if (n == 1) {
          out += std::to_string(p.month);
        } else if (n == 2) {
          out += Pad(p.month, 2);
        } else if (n == 3) {
          out += fs.ShortMonthNames[p.month - 1];
        } else {
          out += fs.LongMonthNames[p.month - 1];
        }
        afterHour = false;
        continue;
      }
      case 'y': {
        int n = run('y');
        // One or two letters give the year within the century, so 2005 is 05; three or more give
        // at least four digits.
        out += n <= 2 ? Pad(p.year % 100, 2) : Pad(p.year, 4);
        afterHour = false;
        continue;
      }
      case 'h': {
        int n = run('h');
        int h = p.hour;
        if (twelve) {
          // Hours 0 and 12 both leave remainder 0 and are shown as 12, while 13 becomes 1.
          h %= 12;
          if (h == 0) h = 12;
        }
        out += n == 1 ? std::to_string(h) : Pad(h, 2);
        afterHour = true;
        continue;
      }
      case 'n': {
        int n = run('n');
        out += n == 1 ? std::to_string(p.minute) : Pad(p.minute, 2);
        afterHour = false;
        continue;
      }
      case 's': {
        int n = run('s');
        out += n == 1 ? std::to_string(p.second) : Pad(p.second, 2);
        afterHour = false;
        continue;
      }
      case 'z': {
        int n = run('z');
        // One or two letters write the number unpadded, so 7 ms is 7, and "zzz" gives 007.
        out += n < 3 ? std::to_string(p.millisecond) : Pad(p.millisecond, 3);
        afterHour = false;
        continue;
      }
      case 't': {
        int n = run('t');
        FormatInto(out, n == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, dt, fs, depth + 1);
        afterHour = false;
        continue;
      }
      case 'a': {
        bool pm = p.hour >= 12;
        if (StartsNoCase(f, i, "am/pm")) {
          // The case of the marker's first letter decides the case of the output. The "ampm" form
          // takes its text from the settings unchanged.
          bool upper = f[i] == 'A';
          out += pm ? (upper ? "PM" : "pm") : (upper ? "AM" : "am");
          i += 5;
        } else if (StartsNoCase(f, i, "a/p")) {
          bool upper = f[i] == 'A';
          out += pm ? (upper ? "P" : "p") : (upper ? "A" : "a");
          i += 3;
        } else if (StartsNoCase(f, i, "ampm")) {
          out += pm ? fs.TimePMString : fs.TimeAMString;
          i += 4;
        } else {
          out += ch;
          ++i;
        }
        continue;
      }
      case '/':
        AppendUtf8(out, fs.DateSeparator);
        ++i;
        continue;
      case ':':
        AppendUtf8(out, fs.TimeSeparator);
        ++i;
        continue;
      default:
        // Other characters are copied byte by byte, which passes UTF-8 text through unchanged.
        out += ch;
        ++i;
        continue;
    }
  }
}

}  // namespace

String FormatDateTime(const String& Format, TDateTime DateTime) {
  return FormatDateTime(Format, DateTime, FormatSettings);
}

String FormatDateTime(const String& Format, TDateTime DateTime, const TFormatSettings& fs) {
  String out;
  // An empty picture means "c", the short date followed by the long time unless it is midnight.
  FormatInto(out, Format.empty() ? String("c") : Format, DateTime, fs, 0);
  return out;
}

String DateToStr(TDateTime Date) { return FormatDateTime(FormatSettings.ShortDateFormat, Date); }
String TimeToStr(TDateTime Time) { return FormatDateTime(FormatSettings.LongTimeFormat, Time); }
String DateTimeToStr(TDateTime DateTime) { return FormatDateTime("c", DateTime); }
