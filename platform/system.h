#pragma once
// Basic types and services the program's units are written against.
#include <cstdint>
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

// printf-style formatting into a String.
String Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
String IntToStr(long long value);
int StrToInt(const String& s);  // throws EConvertError
int StrToIntDef(const String& s, int def);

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

// Folder of the running executable.
String ExecutableFolder();
