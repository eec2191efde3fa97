/*
 * Checks how the runtime turns numbers and dates into text and back, compares event handlers and
 * runs on a test clock. The picture tables pass a TFormatSettings of their own, so their results
 * do not hang on the process-wide FormatSettings. Tests that change the global settings put them
 * back before they end, through PinnedLocale or a saved copy, because later tests in the same
 * process read the same object. The clock test likewise keeps its clock in an inner block, so the
 * real time is back when the block closes.
 */
#include "platform/runtime/system.h"
#include "platform/runtime/systemclock.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Pins the settings of one locale for a test and gives the old ones back.
class PinnedLocale {
public:
  // The copy is made in the initialiser list, before the body loads the new locale over the global
  // settings.
  explicit PinnedLocale(const String& name) : saved_(FormatSettings) { LoadFormatSettings(name); }
  // Runs also when a failed ASSERT returns from the test early, so the locale does not stay pinned
  // for the next one.
  ~PinnedLocale() { FormatSettings = saved_; }

private:
  TFormatSettings saved_;
};

const String nbsp = "\u00A0";

}  // namespace

TEST(FormatFloat, SwedishLocaleGroupsWithABlankAndUsesTheComma) {
  PinnedLocale sv("sv_SE");
  EXPECT_EQ(FormatSettings.DecimalSeparator, U',');
  String group;
  {
    char32_t g = FormatSettings.ThousandSeparator;
    // The locale's group mark: a no-break space of some width.
    ASSERT_TRUE(g == U'\u00A0' || g == U'\u202F' || g == U' ') << static_cast<unsigned>(g);
    // 1000 comes out as "1", the mark and "000". Dropping the first character and taking the size
    // less 4 leaves just the mark, however many units it fills in the string.
    group = FormatFloat("#,##0", 1000).substr(1, FormatFloat("#,##0", 1000).size() - 4);
  }
  EXPECT_EQ(FormatFloat("#,##0.00", 1234.5), "1" + group + "234,50");
  // A negative value takes the second section, whose brackets stand in place of the minus sign.
  EXPECT_EQ(FormatFloat(",0;(,0)", -1234567), "(1" + group + "234" + group + "567)");
  // 2.25 is exact in binary, so this is a true tie, and it goes away from zero.
  EXPECT_EQ(FormatFloat("0.0", 2.25), "2,3");
}

// The table of pictures, under the settings the program starts with when the
// locale says nothing.
TEST(FormatFloat, PicturesSectionsAndRounding) {
  TFormatSettings fs;  // Swedish defaults
  // A plain blank, so that the expected texts below can be typed with ordinary spaces.
  fs.ThousandSeparator = U' ';
  // The value is rounded before its section is chosen: 0.2 under "0 kr;0 kr-;noll" shows as zero
  // and so gives "noll". An empty negative section falls back on the first one with a minus, as -3
  // under "0;;noll" does. 0.15 is stored slightly below 0.15, so rounding the binary value would
  // give 0,1 and not 0,2.
  struct Row {
    const char* picture;
    double value;
    const char* text;
  } rows[] = {
      {"#,##0.00", 1234.5, "1 234,50"},
      {"#,##0.00", -1234.5, "-1 234,50"},
      {",0;(,0)", 1234, "1 234"},
      {",0;(,0)", -1234, "(1 234)"},
      {",0;(,0)", 0, "0"},
      {"0", 2.5, "3"},          // half away from zero
      {"0", -2.5, "-3"},
      {"0.0", 0.15, "0,2"},     // decimal, not binary, rounding
      {"0", -0.4, "0"},         // no minus for a value shown as zero
      {"#.##", 0.5, ",5"},
      {"#", 0, ""},
      {"000", 7, "007"},
      {"0.###", 1.5, "1,5"},
      {"0.0#", 3, "3,0"},
      {"#,##0", 999, "999"},
      {"#,##0", 1000000, "1 000 000"},
      {"0.00E+00", 12345, "1,23E+04"},
      {"0.0E-0", 0.00125, "1,3E-3"},
      {"'Nr' 0", 5, "Nr 5"},
      {"0 kr;0 kr-;noll", -4, "4 kr-"},
      {"0 kr;0 kr-;noll", 0.2, "noll"},
      {"0;;noll", -3, "-3"},
      {"", 1.5, "1,5"},
      {"00", 123, "123"},
  };
  for (const Row& r : rows) EXPECT_EQ(FormatFloat(r.picture, r.value, fs), r.text) << r.picture << " " << r.value;
}

TEST(FloatToStrF, FormatsAndPrecision) {
  TFormatSettings fs;
  fs.ThousandSeparator = U' ';
  // Precision counts significant digits. The last number is the decimals for fixed, number and
  // currency, but the least number of exponent digits for general and exponent, so 0.000001 gives
  // 1E-6 with 0 and 1E-06 with 2. A value with more whole digits than the precision turns to an
  // exponent even in ffFixed: 12345 with precision 3 becomes 1,23E+4.
  struct Row {
    double value;
    TFloatFormat format;
    int precision, digits;
    const char* text;
  } rows[] = {
      {1234.5, ffGeneral, 15, 0, "1234,5"},
      {0.1, ffGeneral, 15, 0, "0,1"},
      {1e20, ffGeneral, 15, 0, "1E+20"},
      {0.000001, ffGeneral, 15, 0, "1E-6"},
      {0.000001, ffGeneral, 15, 2, "1E-06"},
      {123456, ffGeneral, 3, 0, "1,23E+5"},
      {-2, ffGeneral, 15, 0, "-2"},
      {0, ffGeneral, 15, 0, "0"},
      {1234.5, ffExponent, 4, 2, "1,235E+03"},
      {1234.5, ffFixed, 15, 2, "1234,50"},
      {-0.001, ffFixed, 15, 2, "0,00"},
      {1234567.891, ffNumber, 15, 2, "1 234 567,89"},
      {1234.5, ffCurrency, 15, 2, "1 234,50 kr"},
      {-1234.5, ffCurrency, 15, 2, "-1 234,50 kr"},
      {12345, ffFixed, 3, 0, "1,23E+4"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(FloatToStrF(r.value, r.format, r.precision, r.digits, fs), r.text) << r.value << " " << r.format;
}

TEST(Format, FloatingConversionsUseTheSettingsDecimalSeparator) {
  // Put back by the last line of the test. The checks in between are EXPECTs, which do not return;
  // a failing ASSERT would skip that line.
  const TFormatSettings saved = FormatSettings;
  const long double third = 1.0L / 3;
  FormatSettings.DecimalSeparator = U',';
  EXPECT_EQ(Format("%03.1f Volt", 4.8), "4,8 Volt");
  // Ties here go to the even digit, as in printf: -2.25 gives -2,2, where FormatFloat turns 2.25
  // into 2,3. The point inside "a.b" stays, since only floating conversions take the separator.
  EXPECT_EQ(Format("%.2f|%d|%s|%5.1f|%%", 0.0, 1234, "a.b", -2.25), "0,00|1234|a.b| -2,2|%");
  // Each star takes an argument of its own ahead of the value: 3 decimals for 1.5, then a width of
  // 4 for 7.
  EXPECT_EQ(Format("%.*f and %*d", 3, 1.5, 4, 7), "1,500 and    7");
  EXPECT_EQ(Format("%.3e %g %.4Lf", 1234.5, 0.5, third), "1,234e+03 0,5 0,3333");
  EXPECT_EQ(Format("%lld %zu %x %c", 1234567890123LL, size_t{42}, 255u, 'x'), "1234567890123 42 ff x");
  FormatSettings.DecimalSeparator = U'.';
  EXPECT_EQ(Format("%03.1f Volt", 4.8), "4.8 Volt");
  FormatSettings = saved;
}

TEST(StrToFloat, AcceptsTheDecimalSeparatorOnlyAndNamesBadText) {
  TFormatSettings fs;
  double v = 0;
  EXPECT_TRUE(TryStrToFloat(" 12,5 ", v, fs));
  EXPECT_DOUBLE_EQ(v, 12.5);
  EXPECT_TRUE(TryStrToFloat("-1,5E3", v, fs));
  EXPECT_DOUBLE_EQ(v, -1500);
  EXPECT_TRUE(TryStrToFloat(",5", v, fs));
  EXPECT_DOUBLE_EQ(v, 0.5);
  // A marker value: a refused text must leave the variable untouched, so it has to be 7 after each
  // round.
  v = 7;
  for (const char* bad : {"", " ", "12.5", "1 234", "abc", "1,2,3", "1E", "-", ","}) {
    EXPECT_FALSE(TryStrToFloat(bad, v, fs)) << bad;
    EXPECT_EQ(v, 7) << bad;
  }
  try {
    StrToFloat("12x", fs);
    FAIL();
  } catch (const EConvertError& e) {
    // The operator reads it: in Swedish.
    EXPECT_EQ(e.Message(), "'12x' är inte ett giltigt decimaltal");
  }
  try {
    StrToInt("7 st");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'7 st' är inte ett giltigt heltal");
  }
  fs.DecimalSeparator = U'.';
  EXPECT_DOUBLE_EQ(StrToFloat("3.25", fs), 3.25);
  // The user's locale of the moment never leaks into the conversion.
  EXPECT_DOUBLE_EQ(StrToFloatDef("x", 1.5), 1.5);
}

TEST(FormatDateTime, PicturesNamesAndSeparators) {
  TFormatSettings fs;
  // Each part has its own value, and day, month, hour, minute and second are below ten or differ
  // in 12-hour form, so a swapped part or a lost leading zero shows in the text.
  TDateTime t = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);  // a Tuesday
  struct Row {
    const char* picture;
    const char* text;
  } rows[] = {
      {"yyyy-mm-dd", "2024-03-05"},
      {"d/m/yy", "5-3-24"},
      {"hh:nn:ss", "14:07:09"},
      {"h:mm", "14:07"},          // minutes right after an hour
      {"mmm mmmm", "mar mars"},
      {"ddd dddd", "ti tisdag"},
      {"ddddd", "2024-03-05"},
      {"dddddd", "den 5 mars 2024"},
      {"t", "14:07"},
      {"tt", "14:07:09"},
      {"c", "2024-03-05 14:07:09"},
      {"h:nn am/pm", "2:07 pm"},
      {"hh:nn AM/PM", "02:07 PM"},
      {"zzz", "045"},
      {"'kl' hh", "kl 14"},
      {"\"dag\" d", "dag 5"},
  };
  for (const Row& r : rows) EXPECT_EQ(FormatDateTime(r.picture, t, fs), r.text) << r.picture;
  // At exactly midnight "c" writes the date alone.
  EXPECT_EQ(FormatDateTime("c", EncodeDateTime(2024, 3, 5, 0, 0, 0, 0), fs), "2024-03-05");
  EXPECT_EQ(DayOfWeek(EncodeDateTime(2024, 3, 3, 12, 0, 0, 0)), 1);  // Sunday
}

TEST(FormatDateTime, LocaleNamesAndTheSwedishDefaultsForTheCLocale) {
  TFormatSettings sv = LocaleFormatSettings("sv_SE");
  EXPECT_EQ(sv.LongMonthNames[0], "januari");
  // The name arrays start at 0, and the week starts with Sunday.
  EXPECT_EQ(sv.LongDayNames[0], "söndag");
  EXPECT_EQ(sv.DateSeparator, U'-');
  EXPECT_EQ(FormatDateTime("ddddd", EncodeDateTime(2024, 3, 5, 0, 0, 0, 0), sv), "2024-03-05");
  EXPECT_EQ(sv.CurrencyString, "kr");

  TFormatSettings us = LocaleFormatSettings("en_US");
  EXPECT_EQ(us.DecimalSeparator, U'.');
  EXPECT_EQ(us.ThousandSeparator, U',');
  EXPECT_EQ(us.LongMonthNames[2], "March");
  EXPECT_EQ(FormatFloat("#,##0.00", 1234.5, us), "1,234.50");
  // "ampm" takes the marks of the locale, here PM, while "am/pm" in the test above is written in
  // the case of the picture.
  EXPECT_EQ(FormatDateTime("h:nn ampm", EncodeDateTime(2024, 3, 5, 14, 7, 0, 0), us), "2:07 PM");

  TFormatSettings c = LocaleFormatSettings("C");
  EXPECT_EQ(c.DecimalSeparator, U',');
  EXPECT_EQ(c.LongMonthNames[4], "maj");
  EXPECT_EQ(c.ShortDateFormat, "yyyy-mm-dd");
}

namespace {
// Both methods have the same signature, so handlers made from them differ only in which method
// they hold.
struct Clock {
  int ticks = 0;
  void Tick(int n) { ticks += n; }
  void Other(int n) { ticks -= n; }
};
}  // namespace

TEST(Events, HandlersFromTheSameMethodOfTheSameObjectCompareEqual) {
  Clock a, b;
  std::function<void(int)> e1 = Method(&a, &Clock::Tick), e2 = Method(&a, &Clock::Tick);
  EXPECT_TRUE(SameEvent(e1, e2));
  EXPECT_FALSE(SameEvent(e1, Method(&b, &Clock::Tick)));   // another object
  EXPECT_FALSE(SameEvent(e1, Method(&a, &Clock::Other)));  // another method
  std::function<void(int)> lambda = [&a](int n) { a.Tick(n); }, none;
  EXPECT_FALSE(SameEvent(e1, lambda));
  EXPECT_FALSE(SameEvent(lambda, lambda));  // only methods have an identity
  // Two empty handlers count as the same.
  EXPECT_TRUE(SameEvent(none, std::function<void(int)>()));
  e2(3);
  EXPECT_EQ(a.ticks, 3);  // and they call the method
}

TEST(SystemTestClock, NowAndTheTickCountReadItOnEveryThreadUntilItGoes) {
  // Half a second before the end of a leap day, so that 600 ms crosses a second, a day and a month
  // at once and lands on 1 March at 00:00:00.100.
  const TDateTime start = EncodeDateTime(2024, 2, 29, 23, 59, 59, 500);
  DWORD ticks = 0;
  {
    TSystemTestClock clock(start);
    // Read after the test clock has started, so the later counts can be checked as differences
    // from it.
    ticks = GetTickCount();
    Sleep(20);  // the system's clocks move; the test clock does not
    EXPECT_DOUBLE_EQ(Now(), start);
    EXPECT_EQ(GetTickCount(), ticks);

    clock.Advance(600);  // over midnight into March
    TDateTime seen = 0;
    DWORD seenTicks = 0;
    // The values are read only after join, so the two threads do not touch them at the same time.
    std::thread([&] {
      seen = Now();
      seenTicks = GetTickCount();
    }).join();
    const DateTimeParts p = DecodeDateTime(seen);
    EXPECT_EQ((std::vector<int>{p.year, p.month, p.day, p.hour, p.minute, p.second, p.millisecond}),
              (std::vector<int>{2024, 3, 1, 0, 0, 0, 100}));
    EXPECT_EQ(seenTicks, ticks + 600);

    clock.Set(EncodeDateTime(2024, 3, 1, 0, 1, 0, 100));  // a minute on
    // Setting the clock forward moves the tick count by the same distance: 600 from Advance plus
    // 60000 for the minute.
    EXPECT_EQ(GetTickCount(), ticks + 60600);
  }
  // The test clock has gone out of scope, so Now is the system's again and no longer in 2024.
  const DateTimeParts real = DecodeDateTime(Now());
  EXPECT_GE(real.year, 2025);
}
