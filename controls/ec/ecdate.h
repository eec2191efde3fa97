/*
 * Sets out the calendar arithmetic that the date and time fields share: plain 32-bit day numbers
 * and seconds of the day, with conversions to day, month and year, to hours, minutes and seconds,
 * and to the platform's TDateTime. Dates and times stay separate numbers and meet in
 * TUtDateTimeRec. Since day 0 is a real date, a result has to be compared with BadDate or BadTime,
 * not with zero.
 */
#pragma once
// Day-number dates (1 January 1600 = 0 .. 31 December 3999 = 876581) and
// seconds-of-day times; -1 is the invalid date and the invalid time.
#include <cstdint>

#include "platform/runtime/system.h"

using TUtDate = std::int32_t;
using TUtTime = std::int32_t;

// D is a day number and T the seconds within that day, as in the two types above.
struct TUtDateTimeRec {
  TUtDate D;
  TUtTime T;
};

enum TUtDayType { Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };
enum TUtBondDateType { bdtActual, bdt30E360, bdt30360, bdt30360psa };

constexpr TUtDate BadDate = -1;
constexpr TUtTime BadTime = -1;
// Day 0 is 1 January 1600, so a test such as "if (date)" would take a valid day for a missing one.
constexpr TUtDate MinDate = 0;
// The 2400 years 1600 to 3999 are six Gregorian cycles of 146097 days, 876582 days in all, and
// counting from 0 makes the last one 876581.
constexpr TUtDate MaxDate = 876581;
constexpr std::int32_t SecondsInDay = 86400;
// 1 January 1900: 300 years of 365 days give 109500, and the 73 leap days from 1600 to 1896 (1700
// and 1800 had none) bring it to 109573.
constexpr std::int32_t Date1900 = 109573;
constexpr double BadAstJulian = -2147483647.0;

// The present year and month, set when the program starts.
extern std::uint16_t DefaultYear;
extern std::uint8_t DefaultMonth;

bool IsLeapYear(int Year);
int ResolveEpoch(int Year, int Epoch);
int DaysInMonth(int Month, int Year, int Epoch);
bool ValidDate(int Day, int Month, int Year, int Epoch);
TUtDate DMYtoStDate(int Day, int Month, int Year, int Epoch);
void UtDateToDMY(TUtDate Julian, int& Day, int& Month, int& Year);
TUtDate CurrentDate();
// 0 = Sunday .. 6 = Saturday; the invalid date gives 7.
int DayOfWeek(TUtDate Julian);
int DayOfWeekDMY(int Day, int Month, int Year, int Epoch);
int WeekOfYear(TUtDate Julian);
TUtDate IncDate(TUtDate Julian, int Days, int Months, int Years);
TUtDate IncDateTrunc(TUtDate Julian, int Months, int Years);
void DateDiff(TUtDate Date1, TUtDate Date2, int& Days, int& Months, int& Years);
int BondDateDiff(TUtDate Date1, TUtDate Date2, TUtBondDateType DayBasis);
double AstJulianDate(TUtDate Julian);
double AstJulianDatePrim(int Year, int Month, int Day, TUtTime Time);
TUtDate AstJulianDatetoStDate(double AstJulian, bool Truncate);
TUtDate DateTimeToStDate(TDateTime DT);
TDateTime UtDateToDateTime(TUtDate Julian);
TUtDate Convert2ByteDate(std::uint16_t W);
std::uint16_t Convert4ByteDate(TUtDate Julian);

void UtTimeToHMS(TUtTime T, std::uint8_t& H, std::uint8_t& M, std::uint8_t& S);
TUtTime HMStoStTime(std::uint8_t H, std::uint8_t M, std::uint8_t S);
bool ValidTime(int H, int M, int S);
TUtTime CurrentTime();
void TimeDiff(TUtTime T1, TUtTime T2, std::uint8_t& H, std::uint8_t& M, std::uint8_t& S);
TUtTime IncTime(TUtTime T, std::uint8_t H, std::uint8_t M, std::uint8_t S);
TUtTime DecTime(TUtTime T, std::uint8_t H, std::uint8_t M, std::uint8_t S);
TUtTime RoundToNearestHour(TUtTime T, bool Truncate);
TUtTime RoundToNearestMinute(TUtTime T, bool Truncate);
TUtTime DateTimeToStTime(TDateTime DT);
TDateTime UtTimeToDateTime(TUtTime T);
void DateTimeDiff(const TUtDateTimeRec& DT1, const TUtDateTimeRec& DT2, int& Days, std::int32_t& Secs);
void IncDateTime(const TUtDateTimeRec& DT1, TUtDateTimeRec& DT2, int Days, std::int32_t Secs);
