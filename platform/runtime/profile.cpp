/*
 * Answers profile queries from the program's current FormatSettings instead of a stored file. Both
 * public functions ask Known, which recognises keys of the "intl" section in any letter case, and
 * return the caller's default for the rest. Settings are read at each call, so a change shows in
 * the next answer.
 */
#include "platform/runtime/profile.h"

#include <algorithm>
#include <cctype>

namespace {

String Lower(String s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

String Char(char32_t c) {
  String s;
  AppendUtf8(s, c);
  return s;
}

// The order of day, month and year in the short date picture: 0 month
// first, 1 day first, 2 year first.
int DateOrder(const String& picture) {
  String p = Lower(picture);
  std::size_t d = p.find('d'), m = p.find('m'), y = p.find('y');
  if (y != String::npos && y < d && y < m) return 2;
  if (d != String::npos && (m == String::npos || d < m)) return 1;
  return 0;
}

// Writes value only when it returns true.
bool Known(const String& Section, const String& Key, String& value) {
  if (Lower(Section) != "intl") return false;
  const TFormatSettings& f = FormatSettings;
  String k = Lower(Key);
  String t = Lower(f.ShortTimeFormat);
  if (k == "sdecimal") value = Char(f.DecimalSeparator);
  else if (k == "sthousand") value = Char(f.ThousandSeparator);
  else if (k == "sdate") value = Char(f.DateSeparator);
  else if (k == "stime") value = Char(f.TimeSeparator);
  else if (k == "sshortdate") value = f.ShortDateFormat;
  else if (k == "slongdate") value = f.LongDateFormat;
  else if (k == "scurrency") value = f.CurrencyString;
  else if (k == "s1159") value = f.TimeAMString;
  else if (k == "s2359") value = f.TimePMString;
  else if (k == "icurrency") value = IntToStr(f.CurrencyFormat);
  else if (k == "inegcurr") value = IntToStr(f.NegCurrFormat);
  else if (k == "icurrdigits") value = IntToStr(f.CurrencyDecimals);
  else if (k == "idate") value = IntToStr(DateOrder(f.ShortDateFormat));
  // 24-hour clock unless the picture has an AM/PM part.
  else if (k == "itime") value = t.find("am") == String::npos && t.find("a/p") == String::npos ? "1" : "0";
  else if (k == "itlzero") value = t.find("hh") != String::npos ? "1" : "0";
  else return false;
  return true;
}

}  // namespace

String GetProfileString(const String& Section, const String& Key, const String& Default) {
  String v;
  return Known(Section, Key, v) ? v : Default;
}

// The default also covers a known key whose text is no number, such as a date picture.
int GetProfileInt(const String& Section, const String& Key, int Default) {
  String v;
  return Known(Section, Key, v) ? StrToIntDef(v, Default) : Default;
}
