/*
 * Checks the conversion of dates, times and currency between values, picture strings and text,
 * under US-style settings and then Swedish ones. The settings live in the global FormatSettings,
 * and a TEcIntlSup object takes them over when ResetInternationalInfo is called, so each change to
 * them is followed by that call before results are read. The fixture tests use their own object,
 * while the Swedish test works on the shared EcIntlSup, which the library's error texts also draw
 * on. Both put the global settings back and reset the shared object, so later tests do not inherit
 * them.
 */
#include "controls/ec/ecintl.h"

#include <gtest/gtest.h>

#include "controls/ec/ecexcpt.h"

namespace {

// Settings of a US-style system, the "no profile" defaults; given back after.
class EcIntl : public testing::Test {
protected:
  // The copy is taken in the initialiser list, before the body overwrites the global settings.
  EcIntl() : saved_(FormatSettings) {
    TFormatSettings& fs = FormatSettings;
    fs.DecimalSeparator = U'.';
    fs.ThousandSeparator = U',';
    fs.CurrencyString = "$";
    fs.CurrencyFormat = 0;
    fs.NegCurrFormat = 0;
    fs.CurrencyDecimals = 2;
    fs.DateSeparator = U'/';
    fs.TimeSeparator = U':';
    fs.ShortDateFormat = "M/d/yy";
    fs.LongDateFormat = "dddd, mmmm dd, yyyy";
    fs.LongTimeFormat = "h:nn:ss AM/PM";
    fs.ShortTimeFormat = "h:nn AM/PM";  // the profile's leading-zero hour follows it
    fs.TimeAMString = "AM";
    fs.TimePMString = "PM";
    const char* months[12] = {"January", "February", "March",     "April",   "May",      "June",
                              "July",    "August",   "September", "October", "November", "December"};
    const char* days[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    for (int i = 0; i < 12; ++i) fs.LongMonthNames[i] = months[i];
    for (int i = 0; i < 7; ++i) fs.LongDayNames[i] = days[i];
    // The member intl is constructed before this body runs, so it has to be reset to see the
    // values set above.
    intl.ResetInternationalInfo();
  }
  ~EcIntl() override {
    FormatSettings = saved_;
    // The shared object is reset after the settings are restored; the other way round it would
    // take over the test's values.
    EcIntlSup->ResetInternationalInfo();
  }
  TFormatSettings saved_;
  TEcIntlSup intl;
};

TEST_F(EcIntl, DefaultSettingsAndPictures) {
  EXPECT_EQ(intl.DecimalChar, U'.');
  EXPECT_EQ(intl.CommaChar, U',');
  EXPECT_EQ(intl.CurrencyDigits, 2);
  EXPECT_EQ(intl.GetCurrencyLtStr(), "$");
  EXPECT_EQ(intl.ShortDatePicture, "M/d/yy");
  // The picture has its own letters: w for the weekday and n for the month name, where the format
  // has d and m.
  EXPECT_EQ(intl.LongDatePicture, "wwww, nnnn dd, yyyy");
  EXPECT_TRUE(intl.TwelveHour);
  EXPECT_FALSE(intl.LeadingZeroHour);
  // The format M/d has no leading zeros, which gives capital MM/DD. Capitals pad with a blank, as
  // " 5" for DD in the next test shows.
  EXPECT_EQ(intl.InternationalDate(true), "MM/DD/yyyy");
  EXPECT_EQ(intl.InternationalDate(false), "MM/DD/yy");
  EXPECT_EQ(intl.InternationalTime(false), "Hh:mm tt");
  EXPECT_EQ(intl.InternationalTime(true), "Hh:mm:ss tt");
  // The first argument asks for short names, the second leaves the weekday out. The nine n's of
  // the long form have room for September.
  EXPECT_EQ(intl.InternationalLongDate(true, false), "www, nnn dd, yyyy");
  EXPECT_EQ(intl.InternationalLongDate(false, true), "nnnnnnnnn dd, yyyy");
  // Six digits are grouped by the comma, and the two decimals come from CurrencyDecimals. With no
  // digits asked for, the picture is empty.
  EXPECT_EQ(intl.InternationalCurrency('9', 6, false, true, true), "c999,999.99p");
  EXPECT_EQ(intl.InternationalCurrency('9', 0, false, true, true), "");

  // Now both separators are a point. The comma character must stay different from the decimal one,
  // so it remains a comma.
  FormatSettings.ThousandSeparator = U'.';
  FormatSettings.LongDateFormat = "dddd, d 'de' mmmm 'de' yyyy";
  intl.ResetInternationalInfo();
  EXPECT_EQ(intl.DecimalChar, U'.');
  EXPECT_EQ(intl.CommaChar, U',');
  // Quoted words become runs of f, then g, as long as the word: each "de" takes two places, and
  // its text is kept in DateLiterals.
  EXPECT_EQ(intl.LongDatePicture, "wwww, d ff nnnn gg yyyy");
  EXPECT_EQ(intl.DateLiterals[0], "de");
  FormatSettings.LongDateFormat = "'abcdefgh' d";
  intl.ResetInternationalInfo();
  // A literal is cut at six characters, so "abcdefgh" leaves six f's and prints as "abcdef".
  EXPECT_EQ(intl.LongDatePicture, "ffffff d");
  EXPECT_EQ(intl.DateToDateString(intl.LongDatePicture, DMYtoStDate(3, 4, 2020, 0), false), "abcdef 3");
}

TEST_F(EcIntl, DatesToTextAndBack) {
  // The arguments run day, month, year. The last one is the epoch that places a two-digit year: 96
  // becomes 1996 from 1950, but 2096 from 2000.
  EXPECT_EQ(intl.DMYtoDateString("mm/dd/yy", 5, 1, 96, false, 1950), "01/05/96");
  EXPECT_EQ(intl.DMYtoDateString("w mm/dd/yy", 5, 1, 96, false, 1950), "F 01/05/96");  // 1996: a Friday
  EXPECT_EQ(intl.DMYtoDateString("www", 5, 1, 96, false, 2000), "Thu");                // 2096
  // A bad date keeps the separators and blanks the digits, the same form that DateStringIsBlank
  // accepts below.
  EXPECT_EQ(intl.DateToDateString("mm/dd/yy", BadDate, true), "  /  /  ");
  // Packing drops the blank before the 5 and the unused places after May. Unpacked, the blank
  // stays, and capital N gives the name in capitals.
  EXPECT_EQ(intl.DMYtoDateString("DD nnnnnnnnn yyyy", 5, 5, 1996, true, 0), "5 May 1996");
  EXPECT_EQ(intl.DMYtoDateString("DD NNN yyyy", 5, 5, 1996, false, 0), " 5 MAY 1996");

  EXPECT_EQ(intl.MonthStringToMonth("jan", 3), 1);
  EXPECT_EQ(intl.MonthStringToMonth("xyz", 3), 0);
  int d, m, y;
  EXPECT_FALSE(intl.DateStringToDMY("nnn dd yyyy", "xyz 05 1996", d, m, y, 0));
  EXPECT_TRUE(intl.DateStringToDMY("nnn dd yyyy", "mar 05 1996", d, m, y, 0));
  // Packs both results into one number: month 3 and day 5 make 305.
  EXPECT_EQ(m * 100 + d, 305);
  EXPECT_EQ(intl.DateStringToDate("mm/dd/yyyy", "02/29/2000", 0), DMYtoStDate(29, 2, 2000, 0));
  EXPECT_EQ(intl.DateStringToDate("mm/dd/yyyy", "02/30/2000", 0), BadDate);
  EXPECT_EQ(intl.DateStringToDate("mm/dd/yyyy", "02/3x/2000", 0), BadDate);
  // Year 05 lies before 50, so with epoch 1950 it falls in the next century, 2005.
  EXPECT_EQ(intl.DateStringToDate("mm/dd/yy", "02/03/05", 1950), DMYtoStDate(3, 2, 2005, 0));
  EXPECT_TRUE(intl.DateStringIsBlank("mm/dd/yy", "  /  /  "));
  EXPECT_FALSE(intl.DateStringIsBlank("mm/dd/yy", "  /04/  "));
  EXPECT_EQ(intl.DayOfWeekToString(DayOfWeek(BadDate)), "");
  EXPECT_EQ(intl.DayOfWeekToString(-1), "");
  EXPECT_EQ(intl.DayOfWeekToString(Saturday), "Saturday");
  EXPECT_EQ(intl.MonthToString(0), "");
}

TEST_F(EcIntl, TimesToTextAndBack) {
  struct Case {
    // With tt in the picture the hour must be 1 to 12 and the suffix must be AM or PM in either
    // case; 12 AM is hour 0.
    const char* text;
    int hour;  // -1: invalid
  } cases[] = {{"12:30 AM", 0}, {"12:30 PM", 12}, {"00:30 PM", -1}, {"13:30 AM", -1},
               {"01:30 pm", 13}, {"01:30   ", -1}, {"01:30 XM", -1}};
  for (const Case& c : cases) {
    int h, m, s;
    bool ok = intl.TimeStringToHMS("hh:mm tt", c.text, h, m, s);
    EXPECT_EQ(ok ? h : -1, c.hour) << c.text;
  }
  EXPECT_EQ(intl.TimeStringToTime("hh:mm:ss", "09:05:07"), HMStoStTime(9, 5, 7));
  EXPECT_EQ(intl.TimeStringToTime("hh:mm", "9:05"), BadTime);  // lengths differ
  // A blank hour fails, while a capital H accepts a blank in the tens place, as in " 9:05 PM".
  EXPECT_EQ(intl.TimeStringToTime("hh:mm", "  :05"), BadTime);
  EXPECT_EQ(intl.TimeStringToTime("Hh:mm tt", " 9:05 PM"), HMStoStTime(21, 5, 0));
  EXPECT_EQ(intl.TimeToTimeString("Hh:mm tt", HMStoStTime(0, 5, 0), false), "12:05 AM");
  EXPECT_EQ(intl.TimeToTimeString("Hh:mm tt", HMStoStTime(17, 5, 0), false), " 5:05 PM");
  EXPECT_EQ(intl.TimeToTimeString("Hh:mm tt", HMStoStTime(17, 5, 0), true), "5:05 PM");
  EXPECT_EQ(intl.TimeToTimeString("hh:mm:ss", BadTime, true), "  :  :  ");
  // The picture has no tt, yet the hour is turned to twelve-hour form and the suffix's first
  // letter is added: 13:00 gives 01:00P.
  EXPECT_EQ(intl.TimeToAmPmString("hh:mm", HMStoStTime(13, 0, 0), false), "01:00P");
}

TEST(EcIntlSwedish, PinnedLocaleTimeAndDateFormats) {
  // No fixture restores the settings here. The checks are EXPECT, which carries on after a
  // failure, so the restore at the end is still reached; a failing ASSERT would skip it.
  TFormatSettings saved = FormatSettings;
  LoadFormatSettings("sv_SE");
  EcIntlSup->ResetInternationalInfo();
  EXPECT_EQ(EcIntlSup->DecimalChar, U',');
  EXPECT_FALSE(EcIntlSup->TwelveHour);
  EXPECT_TRUE(EcIntlSup->LeadingZeroHour);
  EXPECT_EQ(EcIntlSup->InternationalTime(false), "hh:mm");
  EXPECT_EQ(EcIntlSup->InternationalTime(true), "hh:mm:ss");
  EXPECT_EQ(EcIntlSup->InternationalDate(true), "yyyy/mm/dd");
  EXPECT_EQ(EcIntlSup->TimeToTimeString("hh:mm", HMStoStTime(9, 30, 0), false), "09:30");
  // The slash in a picture stands for the date separator in force, so yyyy/mm/dd prints with
  // hyphens.
  EXPECT_EQ(EcIntlSup->DateToDateString(EcIntlSup->InternationalDate(true), DMYtoStDate(24, 12, 2026, 0), false),
            "2026-12-24");
  EXPECT_EQ(EcIntlSup->MonthToString(5), "maj");
  EXPECT_EQ(EcIntlSup->MonthStringToMonth("MAR", 3), 3);
  EXPECT_EQ(EcIntlSup->DayOfWeekToString(Saturday), "lördag");
  // The message quotes the picture rather than a formatted date, hence slashes here. It is built
  // from the shared object, which must be reset first.
  EXPECT_STREQ(EInvalidRangeValue(14).what(), "Datumet kan inte tolkas. Ange ett datum i formatet 'yyyy/mm/dd'");
  EXPECT_STREQ(EInvalidRangeValue(15).what(), "Klockslaget kan inte tolkas. Ange ett klockslag i formatet 'hh:mm'");
  FormatSettings = saved;
  EcIntlSup->ResetInternationalInfo();
}

}  // namespace
