#pragma once
// The general side of the utility base: the EUt exceptions with their
// numbered messages, the component base, the abstract container, and the
// memory, compression, search and number-conversion routines.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <type_traits>

#include "platform/runtime/classes.h"
#include "platform/desktop/shell.h"
#include "utilities/Utconst.h"

// ---- exceptions ---------------------------------------------------------------

// An exception with a numbered message from one side's table (`Lookup`).
template <void (*Lookup)(int, String&)>
class TNumberedException : public Exception {
public:
  // The table text of a message number, formatted with the arguments when
  // there are any.
  explicit TNumberedException(int number) : Exception(MessageText(number)), ErrorCode(number) {}
  template <class... Args>
  TNumberedException(int number, Args... args)
      : Exception(Format(MessageText(number).c_str(), args...)), ErrorCode(number) {}
  // A message of its own with a Windows-style error code.
  TNumberedException(const String& message, int errorCode) : Exception(message), ErrorCode(errorCode) {}

  std::int32_t ErrorCode;

  static String MessageText(int number) {
    String text;
    Lookup(number, text);
    return text;
  }
};

class EUtException : public TNumberedException<GetStMessage> {
public:
  using TNumberedException::TNumberedException;
};

#define UT_EXCEPTION(name, base) \
  class name : public base {     \
  public:                        \
    using base::base;            \
  };
UT_EXCEPTION(EUtContainerError, EUtException)
UT_EXCEPTION(EUtSortError, EUtException)
UT_EXCEPTION(EUtRegIniError, EUtException)
UT_EXCEPTION(EUtBCDError, EUtException)
UT_EXCEPTION(EUtStringError, EUtException)
UT_EXCEPTION(EUtVersionInfoError, EUtException)
UT_EXCEPTION(EUtNetException, EUtException)
UT_EXCEPTION(EUtBarCodeError, EUtException)
UT_EXCEPTION(EUtPNBarCodeError, EUtException)
UT_EXCEPTION(EUtStatError, EUtException)
UT_EXCEPTION(EUtFinError, EUtException)
UT_EXCEPTION(EUtMimeError, EUtException)
UT_EXCEPTION(EUtToHTMLError, EUtException)
UT_EXCEPTION(EUtSpawnError, EUtException)
UT_EXCEPTION(EUtMMFileError, EUtException)
UT_EXCEPTION(EUtBufStreamError, EUtException)
UT_EXCEPTION(EUtRegExError, EUtException)
UT_EXCEPTION(EUtDecMathError, EUtException)
UT_EXCEPTION(EUtPRNGError, EUtException)

class EUtExprError : public EUtException {
public:
  EUtExprError(int number, int column) : EUtException(number), ErrorColumn(column) {}
  std::int32_t ErrorColumn;
};

// Raise an exception class with the text of a message number (from the
// table of the class's side).
template <class E>
[[noreturn]] void RaiseStError(int number) {
  throw E(number);
}
// Raise with the system's text of an error code (and some context).
template <class E>
[[noreturn]] void RaiseStWin32Error(int code) {
  throw E(SysErrorMessage(code), code);
}
template <class E>
[[noreturn]] void RaiseStWin32ErrorEx(int code, const String& info) {
  throw E(SysErrorMessage(code) + " [" + info + "]", code);
}

[[noreturn]] void RaiseContainerError(int number);
template <class... Args>
[[noreturn]] void RaiseContainerErrorFmt(int number, Args... args) {
  throw EUtContainerError(number, args...);
}

// True when B is A or inherits from A.
template <class A, class B>
constexpr bool IsOrInheritsFrom() {
  return std::is_base_of_v<A, B>;
}

// ---- components ---------------------------------------------------------------

class TUtComponent : public TComponent {
public:
  using TComponent::TComponent;
  String Version() const { return "4.02"; }
  void SetVersion(const String&) {}
};

// ---- container ----------------------------------------------------------------

class TUtContainer;

class TUtNode : public TPersistent {
public:
  explicit TUtNode(void* AData) : Data(AData) {}
  void* Data;
};

using TUtNodeClass = TUtNode* (*)(void* data);
using TCompareFunc = int (*)(const void* data1, const void* data2);
using TDisposeDataProc = void (*)(void* data);
using TLoadDataFunc = void* (*)(std::istream& reader);
using TStoreDataProc = void (*)(std::ostream& writer, void* data);
using TIteratePointerFunc = bool (*)(TUtContainer* container, void* data, void* otherData);
using TIterateUntypedFunc = bool (*)(TUtContainer* container, void* data, void* otherData);

using TUtCompareEvent = std::function<void(TObject* Sender, const void* data1, const void* data2, int& compare)>;
using TUtDisposeDataEvent = std::function<void(TObject* Sender, void* data)>;
using TUtLoadDataEvent = std::function<void(TObject* Sender, std::istream& reader, void*& data)>;
using TUtStoreDataEvent = std::function<void(TObject* Sender, std::ostream& writer, void* data)>;

// The abstract container. The shell side has its own, which raises its own
// container errors; `ShellSide` makes this one behave as that copy.
class TUtContainer : public TPersistent {
public:
  TUtContainer(TUtNodeClass nodeClass, int reserved);
  ~TUtContainer() override;
  TUtContainer(const TUtContainer&) = delete;
  TUtContainer& operator=(const TUtContainer&) = delete;

  virtual void ForEachPointer(TIteratePointerFunc action, void* otherData) {}
  virtual void ForEachUntypedVar(TIterateUntypedFunc action, void* otherData) {}
  virtual void GetArraySizes(int& count, int& elementSize, int& cols) {
    count = elementSize = cols = 0;
  }
  virtual void SetArraySizes(int count, int elementSize, int cols) {}
  virtual bool StoresPointers() const { return false; }
  virtual bool StoresUntypedVars() const { return false; }
  virtual void Clear() = 0;
  virtual int DoCompare(const void* data1, const void* data2);
  virtual void DoDisposeData(void* data);
  virtual void* DoLoadData(std::istream& reader);
  virtual void DoStoreData(std::ostream& writer, void* data);
  virtual void LoadFromFile(const String& fileName);
  virtual void LoadFromStream(std::istream& s) = 0;
  virtual void StoreToFile(const String& fileName);
  virtual void StoreToStream(std::ostream& s) = 0;

  bool AssignPointers(TPersistent* source, TIteratePointerFunc assignProc);
  bool AssignUntypedVars(TPersistent* source, TIterateUntypedFunc assignProc);
  void DisposeNodeData(TUtNode* node);
  void EnterCS() { cs_.Enter(); }
  void LeaveCS() { cs_.Leave(); }
  void IncNodeProtection();
  void DecNodeProtection() { --nodeProtection_; }

  void SetCompare(TCompareFunc f) { Compare = f; }
  void SetDisposeData(TDisposeDataProc p) { DisposeData = p; }
  void SetLoadData(TLoadDataFunc f) { LoadData = f; }
  void SetStoreData(TStoreDataProc p) { StoreData = p; }

  TUtNodeClass NodeClass;
  TCompareFunc Compare;
  TDisposeDataProc DisposeData = nullptr;
  TLoadDataFunc LoadData = nullptr;
  TStoreDataProc StoreData = nullptr;
  TUtCompareEvent OnCompare;
  TUtDisposeDataEvent OnDisposeData;
  TUtLoadDataEvent OnLoadData;
  TUtStoreDataEvent OnStoreData;

protected:
  bool ShellSide = false;
  [[noreturn]] void RaiseSideError(int number) const;

private:
  int nodeProtection_ = 0;
  TCriticalSection cs_;
};

// An iterator callback: disposes the node's data, frees the node, goes on.
bool DestroyNode(TUtContainer* container, TUtNode* node, void* otherData);

// ---- memory, compression, search, conversion -------------------------------

void HugeFillChar(void* dest, std::size_t count, std::uint8_t value);
void HugeMove(const void* source, void* dest, std::size_t count);
void HugeGetMem(void*& P, std::size_t size);
void HugeFreeMem(void*& P, std::size_t size);
void HugeFillStruc(void* dest, std::size_t count, const void* value, std::size_t size);

// Run-length encoding: blocks of a control byte (bit 7 set: a run of 2..127
// copies of the next byte; clear: 1..127 literal bytes follow). Both return
// the output length, or -1 (input too short, output no shorter than the
// input, a malformed block, or no room in `dest`).
long HugeCompressRLE(const void* source, long length, void* dest, long destCapacity);
long HugeDecompressRLE(const void* source, long length, void* dest, long destLength);

char Upcase(char c);
char LoCase(char c);
bool ProductOverflow(std::int32_t a, std::int32_t b);
// Sum of the weights of the letters (bits 0..25) present in both sets.
int CompareLetterSets(std::uint32_t set1, std::uint32_t set2);
int CompStruct(const void* s1, const void* s2, std::size_t size);
bool Search(const void* buffer, std::size_t length, const void* match, std::size_t matchLength,
            std::size_t& position);
bool SearchUC(const void* buffer, std::size_t length, const void* match, std::size_t matchLength,
              std::size_t& position);

// Number conversion of decimal, "$1F", "0x1F" or "1Fh" texts; `code` is 0, the
// 1-based position of the first wrong character, or -1 for an empty text.
void ValLongInt(const String& s, std::int32_t& value, int& code);
void ValSmallint(const String& s, std::int16_t& value, int& code);
void ValWord(const String& s, std::uint16_t& value, int& code);
