/*
 * Sets up the shell side's container and implements its string routines. The container constructor
 * marks the object as shell-side and installs a comparison that raises, so comparing before a
 * procedure is set gives a shell error. The string routines return new texts and leave their
 * arguments unchanged.
 */
#include "utilities/ShBase.h"

#include <cstdlib>

namespace ShBase {
namespace {
int CompareNotSet(const void*, const void*) { throw EShContainerError(51); }
}  // namespace

TUtContainer::TUtContainer(TUtNodeClass nodeClass, int reserved) : ::TUtContainer(nodeClass, reserved) {
  // Runs after the base constructor, so these values replace the ones set there.
  ShellSide = true;
  Compare = CompareNotSet;
}
}  // namespace ShBase

String LeftPadChS(const String& S, char C, int Len) {
  if (Len > 255) Len = 255;
  // Also catches a zero or negative Len, so the unsigned subtraction below cannot wrap.
  if (static_cast<int>(S.size()) >= Len || S.size() >= 255) return S;
  return String(static_cast<size_t>(Len) - S.size(), C) + S;
}

String LeftPadS(const String& S, int Len) { return LeftPadChS(S, ' ', Len); }

bool CharExistsS(const String& S, char C) { return S.find(C) != String::npos; }

bool StrChPosS(const String& P, char C, int& Pos) {
  size_t at = P.find(C);
  Pos = at == String::npos ? 0 : static_cast<int>(at) + 1;
  return at != String::npos;
}

String Long2StrL(long long L) { return std::to_string(L); }

String TrimL(const String& S) {
  // The unsigned casts keep characters above 127 from turning negative and being trimmed as
  // blanks.
  size_t b = 0, e = S.size();
  while (b < e && static_cast<unsigned char>(S[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(S[e - 1]) <= ' ') --e;
  return S.substr(b, e - b);
}

String AddBackSlashL(const String& DirName) {
  if (DirName.empty()) return DirName;
  if (DirName.size() == 2 && DirName[1] == ':') return DirName + "\\";
  if (DirName.size() < 3 || DirName.back() == '\\') return DirName;
  return DirName + "\\";
}

String CommaizeChL(std::int32_t L, char Ch) {
  // The magnitude in 64 bits: the lowest value has no positive 32-bit twin.
  String digits = std::to_string(std::llabs(static_cast<long long>(L)));
  String out;
  int n = 0;
  for (size_t i = digits.size(); i-- > 0;) {
    // Digits are added from the right, with a separator before the 4th, 7th and 10th: 1234567
    // becomes 1,234,567.
    if (n > 0 && n % 3 == 0) out.insert(out.begin(), Ch);
    out.insert(out.begin(), digits[i]);
    ++n;
  }
  return L < 0 ? "-" + out : out;
}

String CommaizeL(std::int32_t L) { return CommaizeChL(L, ','); }
