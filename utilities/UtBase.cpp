/*
 * Implements the base container's shared behaviour and a set of free routines for raw memory,
 * run-length packing, searching and number parsing. A container operation goes through a Do method
 * that tries the event handler first, then the plain function pointer, and then falls back to a
 * no-op, a zero result or an exception. File loading and storing open the stream here and hand it
 * to the stream methods of the concrete container. The number parsers are layered: the 16-bit ones
 * narrow the result of ValLongInt, which rewrites the hexadecimal spellings into one form for
 * ValConvert.
 */
#include "utilities/UtBase.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "utilities/ShBase.h"  // the shell side's container errors

void RaiseContainerError(int number) { throw EUtContainerError(number); }

// ---- container ----------------------------------------------------------------

namespace {
// The constructor installs this as the default, so comparing before a comparison is set raises
// error 51 instead of quietly calling all items equal.
int CompareNotSet(const void*, const void*) { RaiseContainerError(51); }
}  // namespace

TUtContainer::TUtContainer(TUtNodeClass nodeClass, int) : NodeClass(nodeClass), Compare(CompareNotSet) {}

TUtContainer::~TUtContainer() = default;

// ShellSide picks the exception class, so handlers for one side's container errors do not see the
// other's.
void TUtContainer::RaiseSideError(int number) const {
  if (ShellSide) throw EShContainerError(number);
  throw EUtContainerError(number);
}

// The event overrides the function. The result starts at 0, so a handler that leaves it alone, or
// a Compare set to null, means "equal".
int TUtContainer::DoCompare(const void* data1, const void* data2) {
  int result = 0;
  if (OnCompare)
    OnCompare(this, data1, data2, result);
  else if (Compare)
    result = Compare(data1, data2);
  return result;
}

void TUtContainer::DoDisposeData(void* data) {
  if (OnDisposeData)
    OnDisposeData(this, data);
  else if (DisposeData)
    DisposeData(data);
}

// Unlike disposal, which is skipped when nothing is set, loading without an event or a function
// raises error 60, since there would be no data to return.
void* TUtContainer::DoLoadData(std::istream& reader) {
  void* data = nullptr;
  if (OnLoadData)
    OnLoadData(this, reader, data);
  else if (LoadData)
    data = LoadData(reader);
  else
    RaiseSideError(60);
  return data;
}

void TUtContainer::DoStoreData(std::ostream& writer, void* data) {
  if (OnStoreData)
    OnStoreData(this, writer, data);
  else if (StoreData)
    StoreData(writer, data);
  else
    RaiseSideError(59);
}

void TUtContainer::LoadFromFile(const String& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw Exception("Filen \"" + fileName + "\" kunde inte öppnas.");
  LoadFromStream(in);
}

void TUtContainer::StoreToFile(const String& fileName) {
  std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
  if (!out) throw Exception("Filen \"" + fileName + "\" kunde inte skapas.");
  StoreToStream(out);
}

bool TUtContainer::AssignPointers(TPersistent* source, TIteratePointerFunc assignProc) {
  auto* c = dynamic_cast<TUtContainer*>(source);
  if (!c || !c->StoresPointers()) return false;
  // Cleared only after the source has been accepted, so a refused source leaves this container's
  // contents as they were.
  Clear();
  c->ForEachPointer(assignProc, this);
  return true;
}

bool TUtContainer::AssignUntypedVars(TPersistent* source, TIterateUntypedFunc assignProc) {
  auto* c = dynamic_cast<TUtContainer*>(source);
  if (!c || !c->StoresUntypedVars()) return false;
  Clear();
  int count = 0, elementSize = 0, cols = 0;
  // The dimensions are carried over before the elements, so that this container has its shape when
  // assignProc is called for each element.
  c->GetArraySizes(count, elementSize, cols);
  SetArraySizes(count, elementSize, cols);
  c->ForEachUntypedVar(assignProc, this);
  return true;
}

void TUtContainer::DisposeNodeData(TUtNode* node) {
  EnterCS();
  try {
    if (node) DoDisposeData(node->Data);
  } catch (...) {
    // The lock must be released on this path too; a throwing dispose handler would otherwise leave
    // it held.
    LeaveCS();
    throw;
  }
  LeaveCS();
}

void TUtContainer::IncNodeProtection() {
  // On the general side the counter stops at INT_MAX with error 53 rather than being incremented
  // past it.
  if (!ShellSide && nodeProtection_ == INT_MAX) RaiseSideError(53);
  ++nodeProtection_;
}

bool DestroyNode(TUtContainer* container, TUtNode* node, void*) {
  // The data goes first because it is reached through the node, which is gone after the delete.
  container->DisposeNodeData(node);
  delete node;
  return true;
}

// ---- memory -------------------------------------------------------------------

void HugeFillChar(void* dest, std::size_t count, std::uint8_t value) { std::memset(dest, value, count); }
void HugeMove(const void* source, void* dest, std::size_t count) { std::memmove(dest, source, count); }

void HugeGetMem(void*& P, std::size_t size) {
  // malloc may return null for zero bytes; asking for at least one makes null mean failure alone.
  P = std::malloc(size ? size : 1);
  if (!P) throw std::bad_alloc();
}

void HugeFreeMem(void*& P, std::size_t) {
  if (P) std::free(P);
  // Clearing the caller's pointer makes a second call with it do nothing.
  P = nullptr;
}

void HugeFillStruc(void* dest, std::size_t count, const void* value, std::size_t size) {
  auto* d = static_cast<char*>(dest);
  for (std::size_t i = 0; i < count; ++i) std::memcpy(d + i * size, value, size);
}

// ---- run-length encoding -------------------------------------------------------

long HugeCompressRLE(const void* source, long length, void* dest, long destCapacity) {
  // A packed result must be at most length - 2 bytes. Six bytes AAAAAB become 85 A 01 B in
  // hexadecimal, four bytes, and are accepted; AAAAB also needs four, which is length - 1, so the
  // answer is -1.
  if (length < 2) return -1;
  auto* in = static_cast<const std::uint8_t*>(source);
  auto* out = static_cast<std::uint8_t*>(dest);
  // An encoding that reaches length - 1 bytes is no gain.
  const long limit = std::min(length - 1, destCapacity);
  long o = 0, literal = -1;
  for (long i = 0; i < length;) {
    if (i + 1 < length && in[i] == in[i + 1]) {
      // The count has seven bits, so a run stops at 127 and a longer one continues in a further
      // block.
      long run = 2;
      while (i + run < length && run < 127 && in[i + run] == in[i]) ++run;
      if (o + 2 > limit) return -1;
      out[o++] = static_cast<std::uint8_t>(0x80 | run);
      out[o++] = in[i];
      i += run;
      // Ends the open literal block, so the next single byte starts one with its own control byte.
      literal = -1;
    } else {
      // `literal` is the index of the open block's control byte, which doubles as its counter.
      // Opening a block needs room for two bytes, extending one needs room for one.
      if (literal < 0 || out[literal] == 127) {
        if (o + 2 > limit) return -1;
        literal = o;
        out[o++] = 0;
      } else if (o + 1 > limit) {
        return -1;
      }
      out[o++] = in[i++];
      ++out[literal];
    }
    if (o >= length - 1) return -1;
  }
  return o;
}

long HugeDecompressRLE(const void* source, long length, void* dest, long destLength) {
  if (length <= 0) return -1;
  auto* in = static_cast<const std::uint8_t*>(source);
  auto* out = static_cast<std::uint8_t*>(dest);
  long i = 0, o = 0;
  while (i < length) {
    std::uint8_t control = in[i++];
    long n = control & 0x7f;
    if (control & 0x80) {
      // Both bounds are checked before anything is read or written for the block; a run also needs
      // its value byte to be present.
      if (i >= length || o + n > destLength) return -1;
      std::memset(out + o, in[i++], static_cast<std::size_t>(n));
    } else {
      if (i + n > length || o + n > destLength) return -1;
      std::memcpy(out + o, in + i, static_cast<std::size_t>(n));
      i += n;
    }
    o += n;
  }
  return o;
}

// ---- characters, sets, search ---------------------------------------------------

char Upcase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char LoCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool ProductOverflow(std::int32_t a, std::int32_t b) {
  // The 64-bit product of two 32-bit values cannot overflow: 65536 * 32768 gives 2147483648, one
  // above the maximum, and is reported.
  std::int64_t p = static_cast<std::int64_t>(a) * b;
  return p > INT32_MAX || p < INT32_MIN;
}

int CompareLetterSets(std::uint32_t set1, std::uint32_t set2) {
  static const int weights[26] = {3, 6, 5, 4, 3, 5, 5, 4, 3, 8, 7, 4, 5,
                                  3, 3, 5, 7, 4, 3, 3, 4, 6, 5, 8, 8, 9};
  // Letters in just one set add nothing: with bits 0 and 1 against bits 1 and 2, only bit 1 is
  // shared and the sum is 6.
  std::uint32_t both = set1 & set2;
  int sum = 0;
  for (int k = 0; k < 26; ++k)
    if (both & (1u << k)) sum += weights[k];
  return sum;
}

int CompStruct(const void* s1, const void* s2, std::size_t size) {
  int c = std::memcmp(s1, s2, size);
  // memcmp promises only the sign of its result, so it is reduced to -1, 0 or 1.
  return c == 0 ? 0 : (c > 0 ? 1 : -1);
}

namespace {
template <class Eq>
bool SearchWith(const void* buffer, std::size_t length, const void* match, std::size_t matchLength,
                std::size_t& position, Eq eq) {
  auto* b = static_cast<const char*>(buffer);
  auto* m = static_cast<const char*>(match);
  // An empty match counts as not found. `position` is written on success only.
  if (matchLength == 0 || matchLength > length) return false;
  for (std::size_t i = 0; i + matchLength <= length; ++i) {
    std::size_t k = 0;
    while (k < matchLength && eq(b[i + k], m[k])) ++k;
    if (k == matchLength) {
      position = i;
      return true;
    }
  }
  return false;
}
}  // namespace

bool Search(const void* buffer, std::size_t length, const void* match, std::size_t matchLength,
            std::size_t& position) {
  return SearchWith(buffer, length, match, matchLength, position, [](char a, char b) { return a == b; });
}

bool SearchUC(const void* buffer, std::size_t length, const void* match, std::size_t matchLength,
              std::size_t& position) {
  return SearchWith(buffer, length, match, matchLength, position,
                    [](char a, char b) { return Upcase(a) == Upcase(b); });
}

// ---- number conversion -----------------------------------------------------------

namespace {
// The class library's integer conversion: leading blanks, a sign, "$" for
// hexadecimal (which may use all 32 bits); 0 or the 1-based position of the
// first character that does not fit.
int ValConvert(const String& s, std::int32_t& value) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  bool hex = i < s.size() && s[i] == '$';
  if (hex) ++i;
  // Nothing follows the blanks, sign or "$", so the reported position is one past the end.
  if (i >= s.size()) return static_cast<int>(i) + 1;
  std::uint64_t v = 0;
  // A negative decimal may reach one further, which lets -2147483648 through.
  const std::uint64_t max = hex ? 0xFFFFFFFFull : (negative ? 2147483648ull : 2147483647ull);
  for (; i < s.size(); ++i) {
    char c = s[i];
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return static_cast<int>(i) + 1;
    v = v * (hex ? 16 : 10) + static_cast<std::uint64_t>(d);
    // Checking after each digit keeps v small enough that the next multiplication cannot overflow
    // 64 bits.
    if (v > max) return static_cast<int>(i) + 1;
  }
  // Hexadecimal is taken as a 32-bit pattern, so "$FFFFFFFF" gives -1.
  std::int64_t r = hex ? static_cast<std::int32_t>(static_cast<std::uint32_t>(v)) : static_cast<std::int64_t>(v);
  value = static_cast<std::int32_t>(negative ? -r : r);
  return 0;
}
}  // namespace

void ValLongInt(const String& s, std::int32_t& value, int& code) {
  String t = s;
  while (!t.empty() && t.back() == ' ') t.pop_back();
  // The value stays 0 on every failure, so callers must look at `code` to tell an error from a
  // real zero.
  value = 0;
  if (t.empty()) {
    code = -1;
    return;
  }
  std::size_t start = t.find_first_not_of(' ');
  bool suffixed = false;
  if (t.back() == 'H' || t.back() == 'h') {
    // A lone "H" has no digits, and the suffix itself is reported as the wrong character.
    if (t.size() - start == 1) {
      code = static_cast<int>(t.size());
      return;
    }
    // "1Fh" becomes "$1F". The added "$" moves each digit one place right, which the decrement
    // below undoes: "1Gh" fails at 3 in "$1G" and is reported as 2.
    t = t.substr(0, start) + "$" + t.substr(start, t.size() - start - 1);
    suffixed = true;
  } else if (t.size() - start >= 2 && t[start] == '0' && (t[start + 1] == 'x' || t[start + 1] == 'X')) {
    // Overwriting in place turns "0x1F" into " $1F" with the same length, so error positions need
    // no correction.
    t[start] = ' ';
    t[start + 1] = '$';
  }
  std::int32_t v = 0;
  code = ValConvert(t, v);
  if (code == 0)
    value = v;
  else if (suffixed)
    --code;
}

void ValSmallint(const String& s, std::int16_t& value, int& code) {
  std::int32_t v = 0;
  // A syntax error keeps the position found by ValLongInt; a number that is merely out of range is
  // reported at the length of the text.
  ValLongInt(s, v, code);
  value = 0;
  if (code != 0) return;
  // -32768 is refused too: the range is symmetric.
  if (v < -32767 || v > 32767)
    code = static_cast<int>(s.size());
  else
    value = static_cast<std::int16_t>(v);
}

void ValWord(const String& s, std::uint16_t& value, int& code) {
  std::int32_t v = 0;
  ValLongInt(s, v, code);
  value = 0;
  if (code != 0) return;
  // "70000" parses as a 32-bit number but does not fit, so the value is 0 and the code is 5, its
  // length.
  if (v < 0 || v > 65535)
    code = static_cast<int>(s.size());
  else
    value = static_cast<std::uint16_t>(v);
}
