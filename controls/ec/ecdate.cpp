/*
 * Calendar and clock arithmetic on plain integers: a date is the number of days since 1 January
 * 1600, a time the number of seconds since midnight. DMYtoStDate and UtDateToDMY convert between
 * day numbers and calendar parts, and the month, week and difference routines are built on this
 * pair. A date that does not exist becomes BadDate, which has to be tested for before doing
 * arithmetic on it. ResolveEpoch places two-digit years in a century; an Epoch of 0 leaves them as
 * they are, and they then fail the check for 1600 to 3999.
 */
#include "controls/ec/ecdate.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace {
struct Defaults {
  Defaults() {
    DateTimeParts p = DecodeDateTime(Now());
    DefaultYear = static_cast<std::uint16_t>(p.year);
    DefaultMonth = static_cast<std::uint8_t>(p.month);
  }
};
}  // namespace

std::uint16_t DefaultYear = 0;
std::uint8_t DefaultMonth = 0;
// Fills the two defaults during static initialisation; code in another source file that runs
// earlier still sees 0.
static Defaults defaultsAtStart;

bool IsLeapYear(int Year) {
  // By this rule 1900 is not a leap year, 2000 is, and 4000 is not.
  return Year % 4 == 0 && Year % 4000 != 0 && (Year % 100 != 0 || Year % 400 == 0);
}

int ResolveEpoch(int Year, int Epoch) {
  std::uint16_t low = static_cast<std::uint16_t>(Year);
  if (low >= 100) return Year;
  int century = (Epoch / 100) * 100;
  // With Epoch 1930, year 30 becomes 1930 and year 29 becomes 2029.
  return Epoch % 100 <= Year ? Year + century : Year + century + 100;
}

int DaysInMonth(int Month, int Year, int Epoch) {
  Year = ResolveEpoch(Year, Epoch);
  if (Year < 1600 || Year > 3999 || Month < 1 || Month > 12) return 0;
  switch (Month) {
    case 2: return IsLeapYear(Year) ? 29 : 28;
    case 4: case 6: case 9: case 11: return 30;
    default: return 31;
  }
}

bool ValidDate(int Day, int Month, int Year, int Epoch) {
  Year = ResolveEpoch(Year, Epoch);
  return Day >= 1 && Year >= 1600 && Year <= 3999 && Month >= 1 && Month <= 12 &&
         Day <= DaysInMonth(Month, Year, Epoch);
}

TUtDate DMYtoStDate(int Day, int Month, int Year, int Epoch) {
  Year = ResolveEpoch(Year, Epoch);
  if (!ValidDate(Day, Month, Year, Epoch)) return BadDate;
  // The formula below counts years from March, which would put these two months in year -1, so
  // they are numbered directly: 1 January is 0 and 29 February is 59.
  if (Year == 1600 && Month < 3) return Month == 1 ? Day - 1 : Day + 30;
  int y = Year - 1600, m = Month;
  if (Month < 3) {
    --y;
    m += 12;
  }
  // Starting the year in March puts the leap day at its very end. The 59 joins the formula to the
  // days handled above: 1 March 1600 has y 0 and m 3, giving 1 + 59 = 60.
  return (y / 100) * 146097 / 4 + (y % 100) * 1461 / 4 + (153 * m - 457) / 5 + Day + 59;
}

void UtDateToDMY(TUtDate Julian, int& Day, int& Month, int& Year) {
  if (Julian == BadDate) {
    Day = Month = Year = 0;
    return;
  }
  if (Julian <= 59) {
    Year = 1600;
    if (Julian > 30) {
      Month = 2;
      Day = Julian - 30;
    } else {
      Month = 1;
      Day = Julian + 1;
    }
    return;
  }
  // Reverses the March-based formula. Day 60 gives i = 3 and comes out as 1 March; month numbers
  // 10 and 11 are January and February of the next calendar year.
  std::int64_t i = 4LL * Julian - 237;
  std::int64_t j = 4 * ((i % 146097) / 4) + 3;
  std::int64_t y = 100 * (i / 146097) + j / 1461;
  i = 5 * (((j % 1461) + 4) / 4) - 3;
  Day = static_cast<int>(((i % 153) + 5) / 5);
  std::int64_t m = i / 153;
  if (m < 10) {
    m += 3;
  } else {
    m -= 9;
    ++y;
  }
  Month = static_cast<int>(m);
  Year = static_cast<int>(y + 1600);
}

TUtDate CurrentDate() {
  DateTimeParts p = DecodeDateTime(Now());
  return DMYtoStDate(p.day, p.month, p.year, 0);
}

int DayOfWeek(TUtDate Julian) {
  if (Julian < 0) return 7;
  // Day 0 was a Saturday, so 0 stands for Sunday; 7 marks a negative date.
  return (Julian + 6) % 7;
}

int DayOfWeekDMY(int Day, int Month, int Year, int Epoch) {
  return DayOfWeek(DMYtoStDate(Day, Month, Year, Epoch));
}

int WeekOfYear(TUtDate Julian) {
  if (Julian < MinDate || Julian > MaxDate) return 0;
  // A week belongs to the year that holds its Thursday. Saturday 1 January 2000 leads to Thursday
  // 30 December 1999, so the result is week 52.
  TUtDate thursday = Julian + 3 - ((DayOfWeek(Julian) + 6) % 7);
  int d, m, y;
  UtDateToDMY(thursday, d, m, y);
  return (thursday - DMYtoStDate(1, 1, y, 0)) / 7 + 1;
}

namespace {
// Moves a date's month and year, keeping any day past the 28th apart.
void ShiftMonths(TUtDate Julian, int Months, int Years, int& Day, int& Month, int& Year, int& excess) {
  UtDateToDMY(Julian, Day, Month, Year);
  excess = 0;
  // Day 28 exists in every month, so the shift cannot produce a missing day; the callers decide
  // what becomes of the excess.
  if (Day > 28) {
    excess = Day - 28;
    Day = 28;
  }
  Year += Years + Months / 12;
  Month += Months % 12;
  if (Month < 1) {
    Month += 12;
    --Year;
  } else if (Month > 12) {
    Month -= 12;
    ++Year;
  }
}
}  // namespace

TUtDate IncDate(TUtDate Julian, int Days, int Months, int Years) {
  int d, m, y, excess;
  ShiftMonths(Julian, Months, Years, d, m, y, excess);
  TUtDate base = DMYtoStDate(d, m, y, 0);
  if (base == BadDate) return BadDate;
  // 31 January 2001 plus one month is 28 February plus 3 days, so it runs on to 3 March.
  TUtDate result = base + Days + excess;
  return result < MinDate || result > MaxDate ? BadDate : result;
}

TUtDate IncDateTrunc(TUtDate Julian, int Months, int Years) {
  int d, m, y, excess;
  ShiftMonths(Julian, Months, Years, d, m, y, excess);
  TUtDate base = DMYtoStDate(d, m, y, 0);
  if (base == BadDate) return BadDate;
  int inMonth = DaysInMonth(m, y, 0);
  // Where IncDate would run into the next month, this stops at the last day: 31 January 2001 plus
  // one month is 28 February.
  if (inMonth < 28 + excess) return DMYtoStDate(inMonth, m, y, 0);
  return base + excess;
}

void DateDiff(TUtDate Date1, TUtDate Date2, int& Days, int& Months, int& Years) {
  if (Date1 > Date2) std::swap(Date1, Date2);
  int d1, m1, y1, d2, m2, y2;
  UtDateToDMY(Date1, d1, m1, y1);
  UtDateToDMY(Date2, d2, m2, y2);
  // A month's last day is treated as day 0 of the next month, so 31 January to 28 February 2001
  // counts as one month and no days.
  auto lastDayIsZero = [](int& d, int& m, int& y) {
    if (d == DaysInMonth(m, y, 0)) {
      d = 0;
      if (++m > 12) {
        m = 1;
        ++y;
      }
    }
  };
  lastDayIsZero(d1, m1, y1);
  lastDayIsZero(d2, m2, y2);
  if (d2 < d1) {
    if (--m2 < 1) {
      m2 = 12;
      --y2;
    }
    d2 += DaysInMonth(m1, y1, 0);
  }
  Days = d2 - d1;
  if (m2 < m1) {
    m2 += 12;
    --y2;
  }
  Months = m2 - m1;
  Years = y2 - y1;
}

int BondDateDiff(TUtDate Date1, TUtDate Date2, TUtBondDateType DayBasis) {
  if (Date1 > Date2) std::swap(Date1, Date2);
  if (DayBasis == bdtActual) return Date2 - Date1;
  int d1, m1, y1, d2, m2, y2;
  UtDateToDMY(Date1, d1, m1, y1);
  UtDateToDMY(Date2, d2, m2, y2);
  // d1 is adjusted first because the test for d2 reads it. From 15 January to 31 March, d2 drops
  // to 30 only under bdt30E360, giving 75 days instead of 76.
  if (d1 == 31 || (DayBasis == bdt30360psa && m1 == 2 && d1 == DaysInMonth(2, y1, 0))) d1 = 30;
  if (d2 == 31 && (DayBasis == bdt30E360 || d1 >= 30)) d2 = 30;
  return (y2 - y1) * 360 + (m2 - m1) * 30 + d2 - d1;
}

double AstJulianDate(TUtDate Julian) { return Julian - 0.5 + 2305448; }

double AstJulianDatePrim(int Year, int Month, int Day, TUtTime Time) {
  if (Month < 1 || Month > 12 || Day <= 0 || Time < 0 || Time > SecondsInDay - 1) return BadAstJulian;
  int length = 31;
  if (Month == 4 || Month == 6 || Month == 9 || Month == 11) length = 30;
  if (Month == 2) length = IsLeapYear(Year) ? 29 : 28;
  if (Day > length) return BadAstJulian;
  // The Gregorian correction b applies from 15 October 1582; for earlier dates it stays 0.
  bool gregorian = Year > 1582 || (Year == 1582 && (Month > 10 || (Month == 10 && Day > 14)));
  if (Month < 3) {
    --Year;
    Month += 12;
  }
  int b = 0;
  if (gregorian) {
    int a = Year / 100;
    b = a / 4 - a + 2;
  }
  return std::trunc(365.25 * (Year + 4716)) + std::trunc(30.6001 * (Month + 1)) + Day + b - 1524.5 +
         Time / 86400.0;
}

TUtDate AstJulianDatetoStDate(double AstJulian, bool Truncate) {
  double b = AstJulian + 0.5 - 2305448;
  if (b < 0 || b > MaxDate) return BadDate;
  return static_cast<TUtDate>(Truncate ? std::trunc(b) : std::trunc(b + 0.5));
}

TUtDate DateTimeToStDate(TDateTime DT) {
  DateTimeParts p = DecodeDateTime(DT);
  return DMYtoStDate(p.day, p.month, p.year, 0);
}

TDateTime UtDateToDateTime(TUtDate Julian) {
  if (Julian == BadDate) return 0.0;
  int d, m, y;
  UtDateToDMY(Julian, d, m, y);
  return EncodeDateTime(y, m, d, 0, 0, 0, 0);
}

TUtDate Convert2ByteDate(std::uint16_t W) { return W + Date1900; }
// Keeps the low 16 bits, so only dates from Date1900 to 65535 days after it survive the round
// trip.
std::uint16_t Convert4ByteDate(TUtDate Julian) { return static_cast<std::uint16_t>(Julian - Date1900); }

void UtTimeToHMS(TUtTime T, std::uint8_t& H, std::uint8_t& M, std::uint8_t& S) {
  if (T < 0) {
    H = M = S = 0;
    return;
  }
  H = static_cast<std::uint8_t>(T / 3600);
  M = static_cast<std::uint8_t>((T % 3600) / 60);
  S = static_cast<std::uint8_t>(T % 60);
}

TUtTime HMStoStTime(std::uint8_t H, std::uint8_t M, std::uint8_t S) {
  // Minutes and seconds above 59 carry over, and the sum wraps at midnight. The rounding functions
  // rely on this: 23:45 rounds to hour 24, which becomes 0.
  return ((H % 24) * 3600 + M * 60 + S) % SecondsInDay;
}

bool ValidTime(int H, int M, int S) { return H >= 0 && H <= 23 && M >= 0 && M <= 59 && S >= 0 && S <= 59; }

TUtTime CurrentTime() {
  TDateTime now = Now();
  return static_cast<TUtTime>(std::trunc((now - std::floor(now)) * SecondsInDay));
}

void TimeDiff(TUtTime T1, TUtTime T2, std::uint8_t& H, std::uint8_t& M, std::uint8_t& S) {
  UtTimeToHMS(std::abs(T1 - T2), H, M, S);
}

TUtTime IncTime(TUtTime T, std::uint8_t H, std::uint8_t M, std::uint8_t S) {
  return (T + HMStoStTime(H, M, S)) % SecondsInDay;
}

TUtTime DecTime(TUtTime T, std::uint8_t H, std::uint8_t M, std::uint8_t S) {
  TUtTime r = T - HMStoStTime(H % 24, M, S);
  return r < 0 ? r + SecondsInDay : r;
}

TUtTime RoundToNearestHour(TUtTime T, bool Truncate) {
  std::uint8_t h, m, s;
  UtTimeToHMS(T, h, m, s);
  if (!Truncate && m >= 30) ++h;
  return HMStoStTime(h, 0, 0);
}

TUtTime RoundToNearestMinute(TUtTime T, bool Truncate) {
  std::uint8_t h, m, s;
  UtTimeToHMS(T, h, m, s);
  if (!Truncate && s >= 30) ++m;
  return HMStoStTime(h, m, 0);
}

TUtTime DateTimeToStTime(TDateTime DT) {
  DateTimeParts p = DecodeDateTime(DT);
  return HMStoStTime(static_cast<std::uint8_t>(p.hour), static_cast<std::uint8_t>(p.minute),
                     static_cast<std::uint8_t>(p.second));
}

TDateTime UtTimeToDateTime(TUtTime T) {
  if (T == BadTime) return 0.0;
  std::uint8_t h, m, s;
  UtTimeToHMS(T, h, m, s);
  return (h * 3600 + m * 60 + s) / 86400.0;
}

void DateTimeDiff(const TUtDateTimeRec& DT1, const TUtDateTimeRec& DT2, int& Days, std::int32_t& Secs) {
  TUtDateTimeRec a = DT1, b = DT2;
  if (a.D > b.D || (a.D == b.D && a.T > b.T)) std::swap(a, b);
  Days = b.D - a.D;
  // Borrows a day when the later date has the smaller time: 23:00 to 01:00 the next day is 0 days
  // and 7200 seconds.
  if (b.T < a.T) {
    --Days;
    b.T += SecondsInDay;
  }
  Secs = b.T - a.T;
}

void IncDateTime(const TUtDateTimeRec& DT1, TUtDateTimeRec& DT2, int Days, std::int32_t Secs) {
  DT2 = DT1;
  DT2.D += Days;
  if (Secs < 0) {
    // Widened first, since negating the smallest 32-bit value would overflow. A time of 3600 with
    // Secs -7200 falls to -3600, which becomes 82800 on the day before.
    std::int64_t neg = -static_cast<std::int64_t>(Secs);
    DT2.D -= static_cast<TUtDate>(neg / SecondsInDay);
    DT2.T -= static_cast<TUtTime>(neg % SecondsInDay);
    if (DT2.T < 0) {
      DT2.T += SecondsInDay;
      --DT2.D;
    }
  } else {
    std::int64_t t = static_cast<std::int64_t>(DT2.T) + Secs;
    DT2.D += static_cast<TUtDate>(t / SecondsInDay);
    DT2.T = static_cast<TUtTime>(t % SecondsInDay);
  }
}
