#include "controls/ec/ecmisc.h"

#include <cstdio>
#include <cstring>

#include "platform/classes.h"
#include "platform/controls.h"
#include "platform/identifiers.h"

int CompStruct(const void* S1, const void* S2, std::size_t Size) {
  const int r = std::memcmp(S1, S2, Size);  // compares unsigned bytes
  return r == 0 ? 0 : (r > 0 ? 1 : -1);
}

BYTE GetShiftFlags() {
  BYTE flags = 0;
  if (GetKeyState(VK_CONTROL) < 0) flags |= 4;
  if (GetKeyState(VK_SHIFT) < 0) flags |= 2;
  if (GetKeyState(VK_MENU) < 0) flags |= 8;
  return flags;
}

void GetRGB(TColor Color, BYTE& R, BYTE& G, BYTE& B) {
  if (Color < 0) Color = GetSysColor(static_cast<int>(Color & 0xFF));
  R = static_cast<BYTE>(Color & 0xFF);
  G = static_cast<BYTE>((Color >> 8) & 0xFF);
  B = static_cast<BYTE>((Color >> 16) & 0xFF);
}

String TrimLeft(const String& S) {
  size_t i = 0;
  while (i < S.size() && static_cast<unsigned char>(S[i]) < 33) ++i;
  return S.substr(i);
}

String TrimRight(const String& S) {
  size_t n = S.size();
  while (n > 0 && static_cast<unsigned char>(S[n - 1]) < 33) --n;
  return S.substr(0, n);
}

String QuotedStr(const String& S) {
  String r = "'";
  for (char c : S) {
    if (c == '\'') r += '\'';
    r += c;
  }
  return r + "'";
}

int WordCount(const String& S, const TCharSet& Delims) {
  int n = 0;
  bool inWord = false;
  for (char c : S) {
    const bool delim = Delims.count(c) != 0;
    if (!delim && !inWord) ++n;
    inWord = !delim;
  }
  return n;
}

int WordPosition(int N, const String& S, const TCharSet& Delims) {
  int n = 0;
  bool inWord = false;
  for (size_t i = 0; i < S.size(); ++i) {
    const bool delim = Delims.count(S[i]) != 0;
    if (!delim && !inWord && ++n == N) return static_cast<int>(i) + 1;
    inWord = !delim;
  }
  return 0;
}

String ExtractWord(int N, const String& S, const TCharSet& Delims) {
  const int pos = WordPosition(N, S, Delims);
  if (pos == 0) return {};
  size_t end = static_cast<size_t>(pos) - 1;
  while (end < S.size() && !Delims.count(S[end])) ++end;
  return S.substr(static_cast<size_t>(pos) - 1, end - (static_cast<size_t>(pos) - 1));
}

String GetDisplayString(TCanvas* Canvas, const String& S, int MinChars, int MaxWidth) {
  if (Canvas->TextWidth(S) <= MaxWidth) return S;
  const int dots = Canvas->TextWidth("...");
  String r = S;
  const size_t minChars = static_cast<size_t>(std::max(MinChars, 0));
  while (r.size() > minChars && Canvas->TextWidth(r) > MaxWidth - dots) r.pop_back();
  r += "...";
  for (int extra = 0; extra < 3 && r.size() > 3 && Canvas->TextWidth(r) > MaxWidth; ++extra)
    r.erase(r.size() - 4, 1);
  return r;
}

String FixTextBuffer(const String& Src, int MaxLen) {
  String r;
  const size_t cap = static_cast<size_t>(std::max(MaxLen, 0));
  for (size_t i = 0; i < Src.size() && r.size() < cap; ++i) {
    if (Src[i] == '\n' && (i == 0 || Src[i - 1] != '\r')) {
      if (r.size() + 2 > cap) break;  // the pair does not fit: stop before it
      r += '\r';
    }
    r += Src[i];
  }
  return r;
}

int DefaultEpoch() { return DecodeDateTime(Now()).year / 100 * 100; }

String GenerateComponentName(TComponent* Form, const String& Base) {
  if (!IsValidIdent(Base)) throw EComponentError(Format("''%s'' is not a valid component name", Base.c_str()));
  for (int n = 1;; ++n) {
    const String name = Base + IntToStr(n);
    if (!Form || !Form->FindComponent(name)) return name;
  }
}

bool PartialCompare(const String& S1, const String& S2) {
  if (S1.empty() || S2.empty()) return false;
  const size_t n = std::min(S1.size(), S2.size());
  return SameText(S1.substr(0, n), S2.substr(0, n));
}

void DebugOutput(const String& S) { std::fprintf(stderr, "%s\n", S.c_str()); }
