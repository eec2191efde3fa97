/*
 * Edits, trims, formats and parses strings, and searches text with a skip table. The insert
 * routines share one clamp for the position, while the delete and copy routines treat a position
 * outside the text as nothing to do. The number formatters all go through one digit routine, and
 * the zero trimmers and FixRealPrim rework a number's text in place. A search takes two steps:
 * BMMakeTable builds the table from a pattern, then BMSearch or BMSearchUC is called with that
 * table and the same pattern. Both searches run the same loop and differ in how a buffer character
 * is folded before it is compared.
 */
#include "controls/ec/ecstr.h"

// Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx), so each character
// counts once, at its lead byte: C3 A9 gives 1.
int CharCount(const String& S) {
  int n = 0;
  for (unsigned char ch : S) n += (ch & 0xC0) != 0x80;
  return n;
}

#include <algorithm>
#include <cctype>
#include <limits>

namespace {
// Clamps an insert position to 0..size, because String::insert throws when the position lies past
// the end.
size_t At(const String& P, int Pos) { return Pos < 0 ? 0 : std::min(static_cast<size_t>(Pos), P.size()); }

// Fills from the right, taking the low bits first: value 0x2F with count 2 and bits 4 writes F,
// then 2. Bits above count digits are dropped, and bits may be at most 4 or the mask would index
// past the hex table.
String Digits(std::uint64_t value, int count, int bits) {
  static const char hex[] = "0123456789ABCDEF";
  String s(static_cast<size_t>(count), '0');
  for (int i = count - 1; i >= 0; --i, value >>= bits) s[static_cast<size_t>(i)] = hex[value & ((1u << bits) - 1)];
  return s;
}

bool IsBlank(char c) { return c == ' '; }
}  // namespace

bool StrChPos(const String& P, char C, int& Pos) {
  const auto i = P.find(C);
  if (i == String::npos) return false;
  Pos = static_cast<int>(i);
  return true;
}

bool StrStPos(const String& P, const String& S, int& Pos) {
  // An empty S has to be refused here, since find would report it as a match at 0. Pos is left as
  // it was whenever the result is false.
  if (S.empty() || P.empty() || S.size() > P.size()) return false;
  const auto i = P.find(S);
  if (i == String::npos) return false;
  Pos = static_cast<int>(i);
  return true;
}

void StrChInsertPrim(String& P, char C, int Pos) { P.insert(At(P, Pos), 1, C); }

void StrChDeletePrim(String& P, int Pos) {
  if (Pos >= 0 && static_cast<size_t>(Pos) < P.size()) P.erase(static_cast<size_t>(Pos), 1);
}

void StrStInsertPrim(String& P, const String& S, int Pos) {
  if (!S.empty()) P.insert(At(P, Pos), S);
}

void StrStDeletePrim(String& P, int Pos, int Count) {
  if (Pos < 0 || static_cast<size_t>(Pos) >= P.size() || Count <= 0) return;
  P.erase(static_cast<size_t>(Pos), static_cast<size_t>(Count));  // erase clamps at the end
}

void StrInsertChars(String& P, char C, int Pos, int Count) {
  if (Count > 0) P.insert(At(P, Pos), static_cast<size_t>(Count), C);
}

void StrStCopy(String& Dest, const String& S, int Pos, int Count) {
  if (Pos < 0 || static_cast<size_t>(Pos) >= S.size() || Count <= 0)
    Dest.clear();
  else
    Dest = S.substr(static_cast<size_t>(Pos), static_cast<size_t>(Count));
}

void StrStInsert(String& Dest, const String& S1, const String& S2, int Pos) {
  // The result is built in a local string, so Dest may be the same object as S1 or S2.
  String r = S1;
  StrStInsertPrim(r, S2, Pos);
  Dest = std::move(r);
}

void CharStrPChar(String& Dest, char C, int Len) { Dest.assign(static_cast<size_t>(std::max(Len, 0)), C); }

void DetabPChar(String& Dest, const String& Src, int TabSize) {
  String r;
  if (TabSize > 0)
    for (char c : Src) {
      // A tab fills up to the next multiple of TabSize, measured on the result so far: with
      // TabSize 8 and "abc" written, 8 - 3 = 5 blanks are added. On an exact multiple a full
      // TabSize is added.
      if (c == '\t')
        r.append(static_cast<size_t>(TabSize) - r.size() % static_cast<size_t>(TabSize), ' ');
      else
        r += c;
    }
  Dest = std::move(r);
}

void HexBPChar(String& Dest, BYTE Value) { Dest = Digits(Value, 2, 4); }
void HexWPChar(String& Dest, WORD Value) { Dest = Digits(Value, 4, 4); }
void HexLPChar(String& Dest, std::uint32_t Value) { Dest = Digits(Value, 8, 4); }
void HexPtrPChar(String& Dest, const void* P) {
  // The low 32 bits are shown as two groups of four digits: 0x0012ABCD becomes "0012:ABCD".
  const auto v = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(P));
  Dest = Digits(v >> 16, 4, 4) + ":" + Digits(v & 0xFFFF, 4, 4);
}
void BinaryBPChar(String& Dest, BYTE Value) { Dest = Digits(Value, 8, 1); }
void BinaryWPChar(String& Dest, WORD Value) { Dest = Digits(Value, 16, 1); }
void BinaryLPChar(String& Dest, std::uint32_t Value) { Dest = Digits(Value, 32, 1); }
// Eleven octal digits already hold 33 bits, so the first of the twelve is 0 for every value.
void OctalLPChar(String& Dest, std::uint32_t Value) { Dest = Digits(Value, 12, 3); }

// The cast to unsigned char matters: tolower and toupper are undefined for a negative char other
// than EOF.
char LoCaseChar(char C) { return static_cast<char>(std::tolower(static_cast<unsigned char>(C))); }
char UpCaseChar(char C) { return static_cast<char>(std::toupper(static_cast<unsigned char>(C))); }

void TrimAllSpacesPChar(String& P) {
  while (!P.empty() && IsBlank(P.back())) P.pop_back();
  size_t i = 0;
  while (i < P.size() && IsBlank(P[i])) ++i;
  P.erase(0, i);
}

// Compared as unsigned, or bytes from 0x80 up would count as negative where char is signed, and
// the tail of a UTF-8 character would be cut off.
void TrimTrailPrimPChar(String& P) {
  while (!P.empty() && static_cast<unsigned char>(P.back()) <= ' ') P.pop_back();
}

void TrimTrailPChar(String& Dest, const String& Src) {
  String r = Src;
  TrimTrailPrimPChar(r);
  Dest = std::move(r);
}

// Zeros after a decimal point only: "100" and an exponent keep theirs.
namespace {
bool HasFraction(const String& S) { return S.find('.') != String::npos && S.find('E') == String::npos; }
}  // namespace

// "1.500" becomes "1.5", and "2.000" loses its zeros and then the bare point, giving "2".
void TrimTrailingZerosPChar(String& P) {
  if (HasFraction(P)) {
    while (!P.empty() && P.back() == '0') P.pop_back();
    if (!P.empty() && P.back() == '.') P.pop_back();
  }
  TrimAllSpacesPChar(P);
}

String TrimTrailingZeros(const String& S) {
  String r = S;
  if (HasFraction(r)) {
    while (r.size() > 1 && r.back() == '0') r.pop_back();
    if (!r.empty() && r.back() == '.') r.pop_back();
  }
  TrimAllSpacesPChar(r);
  return r;
}

// Shortens mantissa and exponent separately: "1.500E+005" splits into "1.5" and "+005", and is
// joined again as "1.5E+5".
void TrimEmbeddedZerosPChar(String& P) {
  const auto e = P.find('E');
  if (e == String::npos) return;
  String mantissa = P.substr(0, e);
  String exponent = P.substr(e + 1);
  // Zeros before the "E" only after a decimal point: "100E+5" keeps them.
  if (mantissa.find('.') != String::npos) {
    while (!mantissa.empty() && mantissa.back() == '0') mantissa.pop_back();
    if (!mantissa.empty() && mantissa.back() == '.') mantissa.pop_back();
  }
  String sign;
  if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
    sign = exponent.substr(0, 1);
    exponent.erase(0, 1);
  }
  // The sign is already off, so an exponent that is empty, a bare sign or all zeros ends up here
  // alike and leaves the mantissa alone: "2.000E+00" gives "2".
  const auto firstNonZero = exponent.find_first_not_of('0');
  if (firstNonZero == String::npos) {
    P = mantissa;  // an exponent of zeros says nothing
    return;
  }
  P = mantissa + "E" + sign + exponent.substr(firstNonZero);
}

String TrimEmbeddedZeros(const String& S) {
  String r = S;
  TrimEmbeddedZerosPChar(r);
  return r;
}

bool StrToLongPChar(const String& S, std::int32_t& Value) {
  if (S.size() + 1 > 256) {
    Value = -1;
    return false;
  }
  String t = S;
  TrimTrailPrimPChar(t);
  if (const auto x = t.find("0x"); x != String::npos) t.replace(x, 2, "$");
  size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  const bool hex = i < t.size() && t[i] == '$';
  if (hex) ++i;
  const size_t firstDigit = i;
  std::uint64_t v = 0;
  // A negative decimal may reach 2147483648, so that the lowest 32-bit value can be read.
  // Hexadecimal may use all 32 bits, so "$FFFFFFFF" is accepted and gives -1.
  const std::uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 2147483648ull : 2147483647ull);
  for (; i < t.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(t[i]);
    int d;
    if (std::isdigit(c))
      d = c - '0';
    else if (hex && std::isxdigit(c))
      d = std::toupper(c) - 'A' + 10;
    else
      break;
    v = v * (hex ? 16 : 10) + static_cast<unsigned>(d);
    // Checked after each digit, so v stays far below the 64-bit range. "2147483648" stops at index
    // 9, its last digit.
    if (v > limit) break;  // overflow: this digit is the offending one
  }
  // The second test catches a text without digits, such as an empty one or a lone sign, where the
  // loop ends without meeting a bad character.
  if (i < t.size() || i == firstDigit) {
    Value = static_cast<std::int32_t>(i);
    return false;
  }
  const auto u = static_cast<std::uint32_t>(v);
  // Negated as unsigned, because negating the lowest 32-bit value as signed would overflow.
  Value = static_cast<std::int32_t>(negative ? 0u - u : u);
  return true;
}

void FixRealPrim(String& P, char DecimalChar) {
  TrimAllSpacesPChar(P);
  if (P.empty()) {
    P = "0";
    return;
  }
  // A trailing decimal character is dropped, and the blanks are trimmed again because "5 ," leaves
  // "5 ". A text of nothing but that character becomes "0".
  if (P.back() == DecimalChar) {
    P.pop_back();
    TrimAllSpacesPChar(P);
    if (P.empty()) {
      P = "0";
      return;
    }
  }
  bool point = false;
  if (const auto d = P.find(DecimalChar); d != String::npos) {
    P[d] = '.';  // also in first place: ",5" is a half
    point = true;
  }
  if (P.find('.') != String::npos) point = true;
  if (point) {
    if (P.back() == '.') P += '0';
    if (P.front() == '.') P.insert(0, "0");
    if (const auto m = P.find("-."); m != String::npos) P.insert(m + 1, "0");
  }
  // An exponent gets a point and some decimals in front of it: "1E5" becomes "1.E5" and then
  // "1.00000E5". The positions are looked up again after the first insertion because it shifts the
  // "E".
  if (const auto e = P.find('E'); e != String::npos && e > 0) {
    if (!point) {
      P.insert(e, ".");
      point = true;
    }
    const auto dot = P.find('.');
    const auto e2 = P.find('E');
    if (dot < e2 && e2 - dot < 12) P.insert(e2, "00000");
  }
  // Blanks next to the point are closed up, so "12 . 5" becomes "12.5".
  if (point) {
    auto dot = P.find('.');
    while (dot > 0 && P[dot - 1] == ' ') P.erase(--dot, 1);
    while (dot + 1 < P.size() && P[dot + 1] == ' ') P.erase(dot + 1, 1);
  }
}

// Each entry is the distance from a character's last place in the pattern to the pattern's end:
// for "ABC", A gives 2, B gives 1 and everything else 3. The final character is left out of the
// loop, since its distance of 0 would keep the search from advancing. The cap of 255 keeps the
// entries within a BYTE.
void BMMakeTable(const String& Pattern, TBTable& Table) {
  const size_t len = std::min<size_t>(Pattern.size(), 255);
  Table.fill(static_cast<BYTE>(len));
  for (size_t i = 0; i + 1 < len; ++i)
    Table[static_cast<unsigned char>(Pattern[i])] = static_cast<BYTE>(len - 1 - i);
}

namespace {
// Compares each window from its right end. On a mismatch it advances by the table entry of the
// window's last buffer character: "ABC" in "XXABC" first sees "XXA", moves on by 2 for the A and
// matches at 2. Pos is set only on success.
template <class Fold>
bool Search(std::string_view Buffer, const TBTable& Table, const String& Pattern, int& Pos, Fold fold) {
  const size_t len = Pattern.size();
  if (len == 0 || len > 255 || len > Buffer.size()) return false;
  if (len == 1) {
    for (size_t i = 0; i < Buffer.size(); ++i)
      if (fold(Buffer[i]) == Pattern[0]) {
        Pos = static_cast<int>(i);
        return true;
      }
    return false;
  }
  size_t at = 0;
  while (at + len <= Buffer.size()) {
    size_t k = len;
    while (k > 0 && fold(Buffer[at + k - 1]) == Pattern[k - 1]) --k;
    if (k == 0) {
      Pos = static_cast<int>(at);
      return true;
    }
    at += Table[static_cast<unsigned char>(fold(Buffer[at + len - 1]))];
  }
  return false;
}
}  // namespace

bool BMSearch(std::string_view Buffer, const TBTable& Table, const String& Pattern, int& Pos) {
  return Search(Buffer, Table, Pattern, Pos, [](char c) { return c; });
}

// Only the buffer is folded, one byte at a time, so a lower-case letter in the pattern cannot
// match.
bool BMSearchUC(std::string_view Buffer, const TBTable& Table, const String& Pattern, int& Pos) {
  return Search(Buffer, Table, Pattern, Pos, UpCaseChar);
}
