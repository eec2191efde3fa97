/*
 * Supplies the basic services the rest builds on: clock and ticks, date arithmetic, number and
 * UTF-8 conversion, and fixed-size text fields. A date-time is a count of days from 1899-12-30
 * with the time as a fraction, and the encoding and decoding go through whole days counted from
 * 1970. While a TSystemTestClock lives, Now and GetTickCount answer from its shared atomics
 * instead of the system's clocks.
 */
#include "platform/runtime/system.h"
#include "platform/runtime/systemclock.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <thread>
#include <vector>

namespace {
// The test clock: its date-time as milliseconds from 1899-12-30, and its tick
// count. Engine threads read them while a test moves them.
std::atomic<bool> testClockOn{false};
std::atomic<long long> testClockMs{0};
std::atomic<DWORD> testClockTicks{0};
constexpr double kMsPerDay = 86400000.0;
}  // namespace

DWORD GetTickCount() {
  using namespace std::chrono;
  // The acquire pairs with the release in the constructor: a thread that sees the flag also sees
  // the start values.
  if (testClockOn.load(std::memory_order_acquire)) return testClockTicks.load();
  return static_cast<DWORD>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

TSystemTestClock::TSystemTestClock(TDateTime start) {
  // Continues from the current tick count, so measured intervals do not jump when the test clock
  // takes over. The flag is set last, after both values are in place.
  testClockTicks = GetTickCount();
  testClockMs = std::llround(start * kMsPerDay);
  testClockOn.store(true, std::memory_order_release);
}

TSystemTestClock::~TSystemTestClock() { testClockOn.store(false, std::memory_order_release); }

void TSystemTestClock::Set(TDateTime now) {
  const long long ms = std::llround(now * kMsPerDay);
  // exchange returns the old time, so the ticks move by the same difference: five seconds forward
  // adds 5000, and a step back subtracts.
  testClockTicks += static_cast<DWORD>(ms - testClockMs.exchange(ms));
}

void TSystemTestClock::Advance(DWORD milliseconds) {
  testClockMs += milliseconds;
  testClockTicks += milliseconds;
}

// Waits in real time even under the test clock, and does not move that clock.
void Sleep(DWORD milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

namespace {
// Days from 1899-12-30 to 1970-01-01.
constexpr double kUnixEpochDays = 25569.0;

// Days from 1970-01-01. Years are counted from March, which puts the leap day last, and grouped in
// eras of 400 years, 146097 days each. 1970-01-01 becomes year 1969, era 4, day 135080 of the era:
// 584388 + 135080 - 719468 = 0.
long long DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // (153 * month + 2) / 5 gives the days before a month counted from March: April is month 1 and
  // gives 31.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, int& y, int& m, int& d) {
  z += 719468;
  // Rounds down for negative days too, so the day within the era is never negative.
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}
}  // namespace

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int ms) {
  double days = static_cast<double>(DaysFromCivil(year, month, day)) + kUnixEpochDays;
  return days + (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + ms) / 86400000.0;
}

DateTimeParts DecodeDateTime(TDateTime t) {
  DateTimeParts p{};
  // Rounding to whole milliseconds before the split lets a fraction just below a full second carry
  // into the larger fields.
  long long totalMs = std::llround(t * 86400000.0);
  long long days = totalMs / 86400000;
  long long msOfDay = totalMs % 86400000;
  // Before 1899-12-30 the remainder is negative and borrows a day: -0.25 becomes 18:00 on
  // 1899-12-29.
  if (msOfDay < 0) {
    msOfDay += 86400000;
    --days;
  }
  CivilFromDays(days - static_cast<long long>(kUnixEpochDays), p.year, p.month, p.day);
  p.hour = static_cast<int>(msOfDay / 3600000);
  p.minute = static_cast<int>(msOfDay / 60000 % 60);
  p.second = static_cast<int>(msOfDay / 1000 % 60);
  p.millisecond = static_cast<int>(msOfDay % 1000);
  return p;
}

TDateTime Now() {
  using namespace std::chrono;
  if (testClockOn.load(std::memory_order_acquire)) return static_cast<double>(testClockMs.load()) / kMsPerDay;
  auto now = system_clock::now();
  std::time_t tt = system_clock::to_time_t(now);
  std::tm local{};
  // The reentrant form, since localtime shares one buffer between threads.
  localtime_r(&tt, &local);
  int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, local.tm_sec, ms);
}

// Appends one code point in one to four bytes: U+00E5 gives C3 A5.
void AppendUtf8(String& s, char32_t c) {
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
}

String IntToStr(long long value) { return std::to_string(value); }

int StrToInt(const String& s) {
  size_t pos = 0;
  long v = 0;
  try {
    v = std::stol(s, &pos, 10);
  } catch (...) {
    // stol throws one type for text without a number and another for overflow; both become
    // EConvertError, which StrToIntDef relies on.
    throw EConvertError("'" + s + "' är inte ett giltigt heltal");
  }
  while (pos < s.size() && s[pos] == ' ') ++pos;
  // Trailing spaces are accepted, other trailing characters are not: "12 " gives 12, "12x" throws.
  if (pos != s.size()) throw EConvertError("'" + s + "' är inte ett giltigt heltal");
  return static_cast<int>(v);
}

int StrToIntDef(const String& s, int def) {
  try {
    return StrToInt(s);
  } catch (const EConvertError&) {
    return def;
  }
}

String ExecutableFolder() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return ".";
  return p.parent_path().string();
}

void CopyFixedText(char* field, std::size_t size, const String& text) {
  if (size == 0) return;
  // Leaves a byte for the terminating zero. With size 4, the bytes a, b, C3, A5 are first cut to
  // three; the loop then backs off to "ab" and does not split the character.
  std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
  // Never end inside a UTF-8 sequence: back off over continuation bytes.
  if (n < text.size())
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(field, text.data(), n);
  // Fills the whole rest, so the field is terminated and keeps no old bytes.
  std::memset(field + n, 0, size - n);
}

void CopyFixedText(char* field, std::size_t size, std::size_t characters, const String& text) {
  // The byte just past the last character kept: a character starts at every
  // byte that is not a UTF-8 continuation byte.
  std::size_t end = 0, count = 0;
  while (end < text.size()) {
    // Only first bytes are counted, and the loop stops at the first byte of the character after
    // the last one kept.
    if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 && count++ == characters) break;
    ++end;
  }
  // The byte limit still applies, so the field may hold fewer characters than asked for.
  CopyFixedText(field, size, text.substr(0, end));
}
