#pragma once
// Basic types and services the program's units are written against.
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>

using String = std::string;  // UTF-8 text
using TDateTime = double;    // days since 1899-12-30, fraction is the time of day
using DWORD = std::uint32_t;
using WORD = std::uint16_t;
using BYTE = std::uint8_t;

// The class library's base exception: a message and nothing else.
class Exception : public std::runtime_error {
public:
  explicit Exception(const String& message) : std::runtime_error(message) {}
  String Message() const { return what(); }
};

class EConvertError : public Exception {
  using Exception::Exception;
};

// A silent exception: it ends an operation without a message.
class EAbort : public Exception {
public:
  EAbort() : Exception("Operation aborted") {}
};
[[noreturn]] inline void Abort() { throw EAbort(); }

// Milliseconds since an arbitrary start, on a monotonic clock; wraps as on Windows.
DWORD GetTickCount();
void Sleep(DWORD milliseconds);

TDateTime Now();
// Local calendar fields of a date-time.
struct DateTimeParts {
  int year, month, day, hour, minute, second, millisecond;
};
DateTimeParts DecodeDateTime(TDateTime t);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int ms);

// Copies text into a fixed zero-terminated field of `size` bytes, cut at a
// character boundary of UTF-8.
void CopyFixedText(char* field, std::size_t size, const String& text);
// Fixed text fields whose limit is a number of characters: the bytes such a
// field needs for that many characters of UTF-8 and its terminating zero,
// and the copy that keeps at most that many characters.
constexpr std::size_t FixedTextSize(std::size_t characters) { return 4 * characters + 1; }
void CopyFixedText(char* field, std::size_t size, std::size_t characters, const String& text);

// Appends a code point as UTF-8.
void AppendUtf8(String& s, char32_t c);

// printf-style formatting into a String.
String Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
String IntToStr(long long value);
int StrToInt(const String& s);  // throws EConvertError
int StrToIntDef(const String& s, int def);

// ---- International settings

// How numbers, money, dates and times are written. Separators are single
// characters (code points); names and formats are UTF-8. Day names start
// with Sunday.
struct TFormatSettings {
  char32_t DecimalSeparator = U',';
  char32_t ThousandSeparator = U'\u00A0';
  String CurrencyString = "kr";
  int CurrencyFormat = 3;   // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
  int NegCurrFormat = 8;    // the 16 negative money layouts, 8 is "-1 $"
  int CurrencyDecimals = 2;
  char32_t DateSeparator = U'-';
  char32_t TimeSeparator = U':';
  String ShortDateFormat = "yyyy-mm-dd";
  String LongDateFormat = "'den 'd mmmm yyyy";
  String ShortTimeFormat = "hh:nn";
  String LongTimeFormat = "hh:nn:ss";
  String TimeAMString;
  String TimePMString;
  String ShortMonthNames[12] = {"jan", "feb", "mar", "apr", "maj", "jun",
                                "jul", "aug", "sep", "okt", "nov", "dec"};
  String LongMonthNames[12] = {"januari", "februari", "mars",      "april",   "maj",      "juni",
                               "juli",    "augusti",  "september", "oktober", "november", "december"};
  String ShortDayNames[7] = {"sö", "må", "ti", "on", "to", "fr", "lö"};
  String LongDayNames[7] = {"söndag", "måndag", "tisdag", "onsdag", "torsdag", "fredag", "lördag"};
};

// The settings in force: the user's locale (read at start-up), with the
// Swedish defaults above for whatever the locale does not say. Set on the
// main thread before other threads start; read-only afterwards.
extern TFormatSettings FormatSettings;
// The settings of a named locale ("sv_SE", "en_US"; "" is the user's, from
// the environment); a locale that says nothing (the plain "C" one) gives the
// Swedish defaults.
TFormatSettings LocaleFormatSettings(const String& LocaleName);
// Replaces FormatSettings with those of the locale (tests pin one).
void LoadFormatSettings(const String& LocaleName = "");

// A picture of "0" and "#" digit places, "." for the decimal separator, ","
// anywhere for thousand separators, "E+00"/"E-00" for an exponent, quoted
// literals, and up to three sections "positive;negative;zero".
String FormatFloat(const String& Format, double Value);
String FormatFloat(const String& Format, double Value, const TFormatSettings& Settings);

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };
String FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits);
String FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits, const TFormatSettings& Settings);
String FloatToStr(double Value);  // ffGeneral, 15 digits

// Leading and trailing blanks, a sign, digits with the decimal separator and
// an exponent; no thousand separators. Throws EConvertError naming the text.
double StrToFloat(const String& S);
double StrToFloat(const String& S, const TFormatSettings& Settings);
bool TryStrToFloat(const String& S, double& Value);
bool TryStrToFloat(const String& S, double& Value, const TFormatSettings& Settings);
double StrToFloatDef(const String& S, double Default);

// The date-time picture letters: d dd ddd dddd ddddd dddddd, m mm mmm mmmm
// (minutes right after an hour), yy yyyy, h hh, n nn, s ss, z zzz, t tt, c,
// am/pm a/p ampm, "/" and ":" for the separators, quoted literals.
String FormatDateTime(const String& Format, TDateTime DateTime);
String FormatDateTime(const String& Format, TDateTime DateTime, const TFormatSettings& Settings);
String DateToStr(TDateTime Date);
String TimeToStr(TDateTime Time);
String DateTimeToStr(TDateTime DateTime);
// Day of the week, 1 = Sunday.
int DayOfWeek(TDateTime Date);

// A lock that the owning thread may enter more than once.
class TCriticalSection {
public:
  void Enter() { m_.lock(); }
  void Leave() { m_.unlock(); }
  void Acquire() { Enter(); }
  void Release() { Leave(); }
  void lock() { Enter(); }
  void unlock() { Leave(); }

private:
  std::recursive_mutex m_;
};

// ---- Events bound to methods

// An event handler made from a method of an object. Two such handlers made
// from the same method of the same object compare equal with SameEvent, as
// method pointers do in the class library (a timer pool finds a handler
// again by it); handlers made from anything else never equal another.
template <class Sig>
struct TMethodClosure;

template <class R, class... A>
struct TMethodClosure<R(A...)> {
  const void* object = nullptr;
  unsigned char method[2 * sizeof(void*)] = {};
  std::function<R(A...)> call;
  R operator()(A... args) const { return call(std::forward<A>(args)...); }
};

template <class T, class R, class... A>
std::function<R(A...)> Method(T* Object, R (T::*Handler)(A...)) {
  TMethodClosure<R(A...)> c;
  c.object = Object;
  static_assert(sizeof Handler <= sizeof c.method);
  std::memcpy(c.method, &Handler, sizeof Handler);
  c.call = [Object, Handler](A... args) -> R { return (Object->*Handler)(std::forward<A>(args)...); };
  return c;
}

// Both unassigned, or both made by Method from the same method of the same object.
template <class R, class... A>
bool SameEvent(const std::function<R(A...)>& a, const std::function<R(A...)>& b) {
  if (!a || !b) return !a && !b;
  auto* x = a.template target<TMethodClosure<R(A...)>>();
  auto* y = b.template target<TMethodClosure<R(A...)>>();
  return x && y && x->object == y->object && std::memcmp(x->method, y->method, sizeof x->method) == 0;
}

// Folder of the running executable.
String ExecutableFolder();
