/*
 * Checks date and time arithmetic on plain day numbers and on seconds since midnight. Day 0 is 1
 * January 1600 and the last accepted day is 31 December 3999; a day, month and year outside that,
 * or not in the calendar, become BadDate. Fixed points anchor the numbering, and a loop over the
 * whole range then proves that the conversions in both directions agree.
 */
#include "controls/ec/ecdate.h"

#include <gtest/gtest.h>

namespace {

// 1 January 1900 is 300 * 365 + 73 = 109573, the 73 leap days leaving out 1700 and 1800. A short
// year such as 5 needs an epoch: 1950 makes it 2005, and with 0 it is refused.
TEST(EcDate, DayNumberFixedPoints) {
  struct Case {
    int d, m, y, epoch;
    TUtDate expected;
  } cases[] = {
      {1, 1, 1600, 0, 0},       {31, 1, 1600, 0, 30},     {29, 2, 1600, 0, 59},
      {1, 3, 1600, 0, 60},      {1, 1, 1900, 0, 109573},  {31, 12, 3999, 0, 876581},
      {29, 2, 1900, 0, BadDate}, {29, 2, 2000, 0, DMYtoStDate(28, 2, 2000, 0) + 1},
      {1, 1, 5, 1950, DMYtoStDate(1, 1, 2005, 0)}, {1, 1, 5, 0, BadDate},
      {31, 12, 1599, 0, BadDate}, {1, 1, 4000, 0, BadDate}, {0, 1, 2000, 0, BadDate},
      {1, 13, 2000, 0, BadDate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.d << "." << c.m << "." << c.y << " epoch " << c.epoch);
    EXPECT_EQ(DMYtoStDate(c.d, c.m, c.y, c.epoch), c.expected);
  }
  EXPECT_FALSE(IsLeapYear(4000));
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_EQ(ResolveEpoch(49, 1950), 2049);
  EXPECT_EQ(ResolveEpoch(50, 1950), 1950);
  EXPECT_EQ(DaysInMonth(0, 2000, 0), 0);
}

TEST(EcDate, DayNumbersRoundTripOverTheWholeRange) {
  // The day before the range starts, so the first pass must give 1 January 1600.
  int prevD = 31, prevM = 12, prevY = 1599;
  for (TUtDate j = MinDate; j <= MaxDate; ++j) {
    int d, m, y;
    UtDateToDMY(j, d, m, y);
    ASSERT_EQ(DMYtoStDate(d, m, y, 0), j);
    // consecutive: the next day, or the first of the next month
    bool next = (y == prevY && m == prevM && d == prevD + 1) ||
                (d == 1 && ((y == prevY && m == prevM + 1) || (y == prevY + 1 && m == 1 && prevM == 12)));
    ASSERT_TRUE(next) << j;
    prevD = d;
    prevM = m;
    prevY = y;
  }
  int d, m, y;
  UtDateToDMY(BadDate, d, m, y);
  EXPECT_EQ(d + m + y, 0);
}

TEST(EcDate, WeekdaysWeeksAndAstronomicalDates) {
  EXPECT_EQ(DayOfWeek(0), Saturday);
  EXPECT_EQ(DayOfWeek(BadDate), 7);
  EXPECT_EQ(DayOfWeekDMY(12, 12, 2026, 0), Saturday);
  // Weeks start on Monday and belong to the year holding their Thursday, so 31 December 2024, a
  // Tuesday, is already in week 1.
  EXPECT_EQ(WeekOfYear(DMYtoStDate(1, 1, 2021, 0)), 53);  // a Friday: week 53 of 2020
  EXPECT_EQ(WeekOfYear(DMYtoStDate(4, 1, 2021, 0)), 1);
  EXPECT_EQ(WeekOfYear(DMYtoStDate(31, 12, 2024, 0)), 1);
  EXPECT_EQ(WeekOfYear(-1), 0);
  // Astronomical days begin at noon: 43200 seconds give a whole number, midnight one half less.
  EXPECT_DOUBLE_EQ(AstJulianDatePrim(2000, 1, 1, 43200), 2451545.0);
  EXPECT_DOUBLE_EQ(AstJulianDate(DMYtoStDate(1, 1, 2000, 0)), 2451544.5);
  EXPECT_EQ(AstJulianDatetoStDate(2451544.5, true), DMYtoStDate(1, 1, 2000, 0));
  EXPECT_EQ(AstJulianDatePrim(2001, 2, 29, 0), BadAstJulian);
  EXPECT_EQ(AstJulianDatetoStDate(0, true), BadDate);
  EXPECT_EQ(Convert2ByteDate(0), 109573);
  EXPECT_EQ(Convert4ByteDate(109574), 1);
  EXPECT_EQ(DateTimeToStDate(UtDateToDateTime(DMYtoStDate(24, 12, 2026, 0))), DMYtoStDate(24, 12, 2026, 0));
  EXPECT_EQ(UtDateToDateTime(BadDate), 0.0);
}

TEST(EcDate, IncrementsAndDifferences) {
  TUtDate jan31 = DMYtoStDate(31, 1, 2001, 0);
  // February 2001 has 28 days, so the 31st runs three days over into March; IncDateTrunc stops at
  // the 28th.
  EXPECT_EQ(IncDate(jan31, 0, 1, 0), DMYtoStDate(3, 3, 2001, 0));
  EXPECT_EQ(IncDateTrunc(jan31, 1, 0), DMYtoStDate(28, 2, 2001, 0));
  EXPECT_EQ(IncDate(DMYtoStDate(15, 1, 2001, 0), 0, -1, 0), DMYtoStDate(15, 12, 2000, 0));
  EXPECT_EQ(IncDate(DMYtoStDate(15, 3, 2001, 0), 2, 0, 1), DMYtoStDate(17, 3, 2002, 0));
  EXPECT_EQ(IncDate(MaxDate, 1, 0, 0), BadDate);
  int days, months, years;
  DateDiff(DMYtoStDate(1, 3, 2001, 0), jan31, days, months, years);
  EXPECT_EQ(days, 1);
  EXPECT_EQ(months, 1);
  EXPECT_EQ(years, 0);
  // 5 - 10 days borrow 31 and give 26, the months fall from -2 to -3 and borrow a year to give 9,
  // and the years drop from 11 to 10.
  DateDiff(DMYtoStDate(10, 5, 1990, 0), DMYtoStDate(5, 3, 2001, 0), days, months, years);
  EXPECT_EQ(years, 10);
  EXPECT_EQ(months, 9);
  EXPECT_EQ(days, 26);  // the borrowed month is the first date's (May, 31 days)
  // Bases with 30-day months count January to March as 60; bdt30360psa treats 28 February as the
  // 30th, giving 30, where the actual count is 31.
  EXPECT_EQ(BondDateDiff(DMYtoStDate(31, 1, 2001, 0), DMYtoStDate(31, 3, 2001, 0), bdt30360), 60);
  EXPECT_EQ(BondDateDiff(DMYtoStDate(30, 1, 2001, 0), DMYtoStDate(31, 3, 2001, 0), bdt30E360), 60);
  EXPECT_EQ(BondDateDiff(DMYtoStDate(28, 2, 2001, 0), DMYtoStDate(31, 3, 2001, 0), bdt30360psa), 30);
  EXPECT_EQ(BondDateDiff(DMYtoStDate(28, 2, 2001, 0), DMYtoStDate(31, 3, 2001, 0), bdtActual), 31);
}

TEST(EcDate, Times) {
  std::uint8_t h, m, s;
  UtTimeToHMS(HMStoStTime(13, 5, 9), h, m, s);
  EXPECT_EQ(h * 10000 + m * 100 + s, 130509);
  UtTimeToHMS(BadTime, h, m, s);
  EXPECT_EQ(h + m + s, 0);
  // 23:30 rounds up to 24:00, which wraps to 0; with true it is cut down to 23:00.
  EXPECT_EQ(RoundToNearestHour(HMStoStTime(23, 30, 0), false), 0);
  EXPECT_EQ(RoundToNearestHour(HMStoStTime(23, 30, 0), true), 23 * 3600);
  EXPECT_EQ(RoundToNearestMinute(HMStoStTime(10, 59, 30), false), 11 * 3600);
  EXPECT_EQ(IncTime(HMStoStTime(23, 0, 0), 2, 0, 0), 3600);
  EXPECT_EQ(DecTime(HMStoStTime(1, 0, 0), 2, 0, 0), 23 * 3600);
  EXPECT_FALSE(ValidTime(24, 0, 0));
  EXPECT_TRUE(ValidTime(23, 59, 59));
  TimeDiff(100, 3700, h, m, s);
  EXPECT_EQ(h, 1);
  EXPECT_EQ(DateTimeToStTime(UtTimeToDateTime(HMStoStTime(7, 8, 9))), HMStoStTime(7, 8, 9));

  TUtDateTimeRec a{10, 80000}, b{12, 100}, c{};
  int days;
  std::int32_t secs;
  DateTimeDiff(b, a, days, secs);
  EXPECT_EQ(days, 1);
  EXPECT_EQ(secs, 86400 - 80000 + 100);
  // 80000 + 6500 is 86500, one day of 86400 and 100 seconds over; below, 100 - 200 borrows a day
  // and gives 86300.
  IncDateTime(a, c, 0, 6500);
  EXPECT_EQ(c.D, 11);
  EXPECT_EQ(c.T, 100);
  IncDateTime(b, c, 0, -200);
  EXPECT_EQ(c.D, 11);
  EXPECT_EQ(c.T, 86300);
}

}  // namespace
