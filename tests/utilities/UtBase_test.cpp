/*
 * Exercises the utility base and its shell counterpart: message tables, numbered exceptions,
 * containers, run-length packing, number parsing, and memory and string routines. Container tests
 * run through Bag, a template that supplies the storage and the overrides, so the same checks
 * drive the general and the shell container. Error checks catch the exception class and compare
 * its number, because the two sides report the same condition through separate class families.
 */
#include "utilities/UtBase.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <sstream>
#include <vector>

#include "utilities/ShBase.h"
#include "utilities/UtBaseEdit.h"

namespace {

TEST(MessageTables, LookUpTextsByNumberTheLastRowWinning) {
  EXPECT_EQ(UtMessageTable().size(), 175u);
  EXPECT_EQ(ShMessageTable().size(), 87u);
  // One variable goes through the lookups in turn, so a number without a row shows up as the
  // previous text left in place: 999 keeps the text of 415.
  String text = "unchanged";
  GetStMessage(415, text);
  EXPECT_EQ(text, "Triangular exchange rate is using triangular exchange rates");
  GetStMessage(999, text);
  EXPECT_EQ(text, "Triangular exchange rate is using triangular exchange rates");
  GetStMessage(0, text);
  EXPECT_EQ(text, "FALSE");
  GetStMessage(434, text);
  EXPECT_EQ(text, "Cannot perform this operation on an open record set");
  GetSsMessage(306, text);
  EXPECT_EQ(text, "Error creating output file");
  GetSsMessage(0, text);  // not in the shell table
  EXPECT_EQ(text, "Error creating output file");
  GetStMessage(5, text);
  EXPECT_EQ(text, "Failed to create key\nError Code: %d");
}

TEST(UtilityExceptions, CarryTheirNumberAndFormattedText) {
  try {
    RaiseContainerErrorFmt(57, "TUtList");
  } catch (const EUtContainerError& e) {
    EXPECT_EQ(e.ErrorCode, 57);
    EXPECT_STREQ(e.what(), "Container class name TUtList read from stream is unregistered");
  }
  try {
    RaiseStError<EShFileOpError>(131);
  } catch (const EShException& e) {
    EXPECT_EQ(e.ErrorCode, 131);
    EXPECT_STREQ(e.what(), "Cannot use file mappings in a delete operation");
  }
  try {
    // ErrorCode takes the system code, not the raw errno, and the detail argument is added to the
    // system's Swedish text in square brackets.
    RaiseStWin32ErrorEx<EUtMMFileError>(SystemErrorCode(ENOENT), "/x/y");
  } catch (const EUtException& e) {
    EXPECT_EQ(e.ErrorCode, SystemErrorCode(ENOENT));
    EXPECT_STREQ(e.what(), "Filen eller mappen finns inte [/x/y]");
  }
  EUtExprError expr(155, 7);
  EXPECT_EQ(expr.ErrorColumn, 7);
  EXPECT_STREQ(expr.what(), "Invalid expression");
  static_assert(IsOrInheritsFrom<EUtException, EUtExprError>());
  static_assert(!IsOrInheritsFrom<EShException, EUtExprError>());
  EXPECT_EQ(TUtComponent().Version(), "4.02");
  EXPECT_EQ(TShComponent().Version(), "1.02");
  EXPECT_EQ(TUtBaseEdit(nullptr).Version(), "4.02");
}

// A minimal container over a vector, to drive the base's protocol.
template <class Base>
class Bag : public Base {
public:
  Bag() : Base(nullptr, 0) {}
  // Clearing has to happen here: after this destructor, a virtual call from the base no longer
  // reaches Bag::Clear, and items is gone.
  ~Bag() override { Clear(); }
  void Clear() override {
    // items holds bare addresses and frees nothing itself; disposal is left to DoDisposeData. The
    // explicit this-> is needed to find a name in a template-dependent base.
    for (void* p : items) this->DoDisposeData(p);
    items.clear();
  }
  void LoadFromStream(std::istream& s) override { items.push_back(this->DoLoadData(s)); }
  void StoreToStream(std::ostream& s) override {
    for (void* p : items) this->DoStoreData(s, p);
  }
  bool StoresPointers() const override { return true; }
  void ForEachPointer(TIteratePointerFunc action, void* other) override {
    for (void* p : items)
      if (!action(this, p, other)) break;
  }
  std::vector<void*> items;
};

TEST(Container, UnsetProceduresRaiseTheSidesContainerError) {
  struct Case {
    const char* side;
    std::function<void()> compare, load, store;
  };
  Bag<TUtContainer> ut;
  Bag<ShBase::TUtContainer> sh;
  std::stringstream s;
  // Reduces the outcome to a number: the error code when the exception belongs to the side under
  // test, -1 when it belongs to the other side, 0 when nothing was raised.
  auto number = [](const std::function<void()>& f, bool shellSide) {
    try {
      f();
    } catch (const EShContainerError& e) {
      return shellSide ? e.ErrorCode : -1;
    } catch (const EUtContainerError& e) {
      return shellSide ? -1 : e.ErrorCode;
    }
    return 0;
  };
  for (bool shellSide : {false, true}) {
    SCOPED_TRACE(shellSide ? "shell side" : "general side");
    // The cast gives both branches the common base type; without it the two unrelated Bag
    // instances could not share one conditional.
    TUtContainer& c = shellSide ? static_cast<TUtContainer&>(sh) : ut;
    EXPECT_EQ(number([&] { c.DoCompare(nullptr, nullptr); }, shellSide), 51);
    EXPECT_EQ(number([&] { c.DoLoadData(s); }, shellSide), 60);
    EXPECT_EQ(number([&] { c.DoStoreData(s, nullptr); }, shellSide), 59);
    // A handler takes precedence over the unset comparison that has just raised 51; 3 against 1
    // then gives 3 - 1 = 2.
    c.OnCompare = [](TObject*, const void* a, const void* b, int& r) {
      r = *static_cast<const int*>(a) - *static_cast<const int*>(b);
    };
    int one = 1, three = 3;
    EXPECT_EQ(c.DoCompare(&three, &one), 2);
  }
}

TEST(Container, AssignPointersCopiesThroughTheProcedureAndDisposesOnClear) {
  static std::vector<int*> disposed;
  Bag<TUtContainer> from, to;
  int a = 1, b = 2;
  from.items = {&a, &b};
  to.DisposeData = [](void* p) { disposed.push_back(static_cast<int*>(p)); };
  to.items = {&b};
  // The procedure gets a source pointer as data and the receiving container as other; returning
  // true keeps the walk going. The target is cleared first, so &b reaches DisposeData before &a
  // and &b are added.
  EXPECT_TRUE(to.AssignPointers(&from, [](TUtContainer*, void* data, void* other) {
    static_cast<Bag<TUtContainer>*>(other)->items.push_back(data);
    return true;
  }));
  EXPECT_EQ(disposed, std::vector<int*>{&b});  // the old content went through DisposeData
  EXPECT_EQ(to.items, (std::vector<void*>{&a, &b}));
  TStringList notAContainer;
  EXPECT_FALSE(to.AssignPointers(&notAContainer, nullptr));
  // Emptied by hand so that the destructor's Clear has nothing left to pass to DisposeData.
  to.items.clear();
}

TEST(RunLengthEncoding, RoundTripsAndRefusesWhatDoesNotFit) {
  std::vector<std::uint8_t> in;
  for (int i = 0; i < 300; ++i) in.push_back(7);  // runs of 127, 127, 46
  // Neighbours differ throughout, and the first 0 differs from the 7 before it, so no byte here
  // joins a run.
  for (int i = 0; i < 200; ++i) in.push_back(static_cast<std::uint8_t>(i));  // literals of 127 and 73
  std::vector<std::uint8_t> packed(in.size()), out(in.size());
  long n = HugeCompressRLE(in.data(), static_cast<long>(in.size()), packed.data(), static_cast<long>(packed.size()));
  // Three runs take a header and a value byte each, 6 in all; a literal block takes one header
  // plus its bytes. The header's high bit marks a run and its low seven bits hold the count, which
  // caps a block at 127.
  ASSERT_EQ(n, 6 + 1 + 127 + 1 + 73);
  EXPECT_EQ(packed[0], 0x80 | 127);
  EXPECT_EQ(packed[6], 127);
  EXPECT_EQ(HugeDecompressRLE(packed.data(), n, out.data(), static_cast<long>(out.size())), static_cast<long>(in.size()));
  EXPECT_EQ(out, in);

  std::uint8_t distinct[4] = {1, 2, 3, 4}, dest[8] = {};
  EXPECT_EQ(HugeCompressRLE(distinct, 4, dest, 8), -1);  // no shorter than the input
  EXPECT_EQ(HugeCompressRLE(distinct, 1, dest, 8), -1);
  EXPECT_EQ(HugeCompressRLE(in.data(), 300, dest, 4), -1);  // the caller's buffer is too small

  // A header of 5 announces five literal bytes, 0x85 a run of five. The first block supplies only
  // two bytes, the second no value, and the third would put five bytes into a room of 4.
  struct Case {
    const char* name;
    std::vector<std::uint8_t> block;
    long room;
  } bad[] = {
      {"literal longer than the input", {5, 1, 2}, 16},
      {"run without its byte", {0x85}, 16},
      {"more than the output holds", {0x85, 9}, 4},
      {"empty input", {}, 16},
  };
  for (const auto& c : bad) {
    std::vector<std::uint8_t> o(16);
    EXPECT_EQ(HugeDecompressRLE(c.block.data(), static_cast<long>(c.block.size()), o.data(), c.room), -1) << c.name;
  }
}

// The code is 0 on success, otherwise the 1-based position where reading failed, with the value
// set to 0: in 2147483648 the tenth digit overflows, and a lone minus fails at 2, just past its
// end. Empty or blank text gives -1. Eight hex digits are taken as a bit pattern, so FFFFFFFFh
// reads as -1.
TEST(NumberConversion, ValLongIntReadsDecimalAndHexForms) {
  struct Case {
    const char* text;
    std::int32_t value;
    int code;
  } cases[] = {
      {"123", 123, 0},       {"  -42  ", -42, 0},      {"$1F", 31, 0},          {"1Fh", 31, 0},
      {"0x1f", 31, 0},       {"FFFFFFFFh", -1, 0},     {"2147483647", INT_MAX, 0}, {"-2147483648", INT_MIN, 0},
      {"2147483648", 0, 10}, {"12a", 0, 3},            {"1Gh", 0, 2},           {"h", 0, 1},
      {"", 0, -1},           {"   ", 0, -1},           {"-", 0, 2},
  };
  for (const auto& c : cases) {
    std::int32_t v = 99;
    int code = 99;
    ValLongInt(c.text, v, code);
    EXPECT_EQ(v, c.value) << c.text;
    EXPECT_EQ(code, c.code) << c.text;
  }
  std::int16_t si = 1;
  int code = 1;
  ValSmallint("-32768", si, code);
  EXPECT_EQ(si, 0) << "the range is -32767..32767";
  EXPECT_EQ(code, 6);
  ValSmallint("-32767", si, code);
  EXPECT_EQ(si, -32767);
  EXPECT_EQ(code, 0);
  ValSmallint("$7FFF", si, code);
  EXPECT_EQ(si, 32767);
  EXPECT_EQ(code, 0);
  ValSmallint("40000", si, code);
  EXPECT_EQ(si, 0);
  EXPECT_EQ(code, 5);
  std::uint16_t w = 1;
  ValWord("65535", w, code);
  EXPECT_EQ(w, 65535);
  ValWord("-1", w, code);
  EXPECT_EQ(code, 2);
}

TEST(SmallRoutines, SearchSetsAndStructures) {
  const char text[] = "Delegate.DB";
  size_t pos = 0;
  EXPECT_TRUE(Search(text, 11, ".DB", 3, pos));
  EXPECT_EQ(pos, 8u);
  EXPECT_FALSE(Search(text, 11, ".db", 3, pos));
  EXPECT_TRUE(SearchUC(text, 11, ".db", 3, pos));
  EXPECT_FALSE(Search(text, 11, "", 0, pos));
  EXPECT_FALSE(Search(text, 2, "Del", 3, pos));
  // Bit 0 stands for A. Letters present in both sets add their own weights: B gives 6 and C gives
  // 5, while bit 25, Z, gives 9.
  EXPECT_EQ(CompareLetterSets(0b111, 0b110), 6 + 5);  // B and C
  EXPECT_EQ(CompareLetterSets(1u << 25, 1u << 25), 9);
  // 65536 * 32768 is 2147483648, one above the 32-bit maximum; the negative product is exactly the
  // minimum and still fits.
  EXPECT_TRUE(ProductOverflow(65536, 32768));
  EXPECT_FALSE(ProductOverflow(-65536, 32768));
  // 0x90 has to compare as 144, above 0x10; as a signed byte it would be negative and the results
  // would swap.
  std::uint8_t a[3] = {1, 0x90, 3}, b[3] = {1, 0x10, 3};
  EXPECT_EQ(CompStruct(a, b, 3), 1);
  EXPECT_EQ(CompStruct(b, a, 3), -1);
  EXPECT_EQ(CompStruct(a, a, 3), 0);
  std::uint16_t fill[3];
  std::uint16_t v = 0xBEEF;
  HugeFillStruc(fill, 3, &v, sizeof v);
  EXPECT_EQ(fill[2], 0xBEEF);
  void* p = nullptr;
  HugeGetMem(p, 16);
  HugeFreeMem(p, 16);
  EXPECT_EQ(p, nullptr);
}

TEST(ShellStrings, PadTrimCommaizeAndBackslash) {
  EXPECT_EQ(LeftPadS("42", 5), "   42");
  EXPECT_EQ(LeftPadChS("42", '0', 1), "42");
  EXPECT_EQ(LeftPadChS("", '*', 300).size(), 255u);
  EXPECT_EQ(TrimL("\t x \r\n"), "x");
  EXPECT_EQ(CommaizeL(1234567), "1,234,567");
  EXPECT_EQ(CommaizeL(-999), "-999");
  EXPECT_EQ(CommaizeChL(INT_MIN, ' '), "-2 147 483 648");
  EXPECT_EQ(AddBackSlashL(""), "");
  EXPECT_EQ(AddBackSlashL("C:"), "C:\\");
  // Two characters get a backslash only in the drive form, so ab stays as it is while C: changes.
  EXPECT_EQ(AddBackSlashL("ab"), "ab");
  EXPECT_EQ(AddBackSlashL("C:\\x"), "C:\\x\\");
  EXPECT_EQ(AddBackSlashL("C:\\x\\"), "C:\\x\\");
  int at = 0;
  EXPECT_TRUE(StrChPosS("a=b", '=', at));
  EXPECT_EQ(at, 2);
  EXPECT_FALSE(StrChPosS("ab", '=', at));
  EXPECT_EQ(at, 0);
  EXPECT_EQ(Long2StrL(-7), "-7");
}

}  // namespace
