/*
 * Checks the string routines with tables of input and expected text: repairing and reading
 * numbers, trimming zeros, editing, fixed-width number texts and a table-driven search. Positions
 * count from 0 throughout. Many of the routines write their result into a string passed by
 * reference, and the tests reuse one such string to show that the old content is replaced. A
 * position or length past the end is cut to fit.
 */
#include "controls/ec/ecstr.h"

#include <gtest/gtest.h>

namespace {

// The second argument is the decimal mark of the input; the result has a point whatever the mark
// was. Blanks go, even inside the number, a missing leading zero is added, and an empty text
// becomes 0.
TEST(EcStr, FixRealPrimMakesReadableNumbers) {
  const struct {
    const char* in;
    char decimal;
    const char* out;
  } cases[] = {
      {" 12,5 ", ',', "12.5"},   {"-,5", ',', "-0.5"},     {"12,", ',', "12"},
      {"", ',', "0"},            {"   ", '.', "0"},         {"1E5", ',', "1.00000E5"},
      {",5", ',', "0.5"},        {"5.", '.', "5"},       {".25", '.', "0.25"},
      {"12 , 5", ',', "12.5"},   {"1.5E3", '.', "1.500000E3"},
      {"1.23456789012E3", '.', "1.23456789012E3"},  // 12 characters from the point: kept
      {"-7", '.', "-7"},
  };
  for (const auto& c : cases) {
    String s = c.in;
    FixRealPrim(s, c.decimal);
    EXPECT_EQ(s, c.out) << "'" << c.in << "'";
  }
}

TEST(EcStr, StrToLongPChar) {
  const struct {
    const char* in;
    bool ok;
    int value;
  } cases[] = {
      {"0x1F ", true, 31},      {"12a4", false, 2},       {"$FF", true, 255},
      {"-2147483648", true, -2147483647 - 1},             {"2147483647", true, 2147483647},
      {"2147483648", false, 9}, {"-12\t\r", true, -12},   {"", false, 0},
      {"$FFFFFFFF", true, -1},  {"  42", true, 42},       {"4 2", false, 1},
  };
  for (const auto& c : cases) {
    // Starts at a value no case expects, so a call that leaves v untouched is noticed.
    std::int32_t v = 1234;
    EXPECT_EQ(StrToLongPChar(c.in, v), c.ok) << c.in;
    // On failure v holds the position of the character that stopped the reading: 2 for the a in
    // 12a4, and 9 for the last digit of 2147483648, where the value no longer fits. $FFFFFFFF is
    // taken as 32 bits and so reads as -1.
    EXPECT_EQ(v, c.value) << c.in;
  }
  std::int32_t v = 0;
  // A text of 256 characters is refused for its length, and -1 stands for that instead of a
  // position.
  EXPECT_FALSE(StrToLongPChar(String(256, '1'), v));
  EXPECT_EQ(v, -1);
}

TEST(EcStr, ZeroTrimming) {
  const struct {
    const char* in;
    const char* embedded;  // TrimEmbeddedZeros
    const char* trailing;  // TrimTrailingZeros
  } cases[] = {
      {"1.2300E+005", "1.23E+5", "1.2300E+005"},
      {"1.0E+000", "1", "1.0E+000"},
      {"1.50E-010", "1.5E-10", "1.50E-010"},
      {"100E+002", "100E+2", "100E+002"},  // no point: the mantissa's zeros are digits
      {"12.500", "12.500", "12.5"},
      {"3.000 ", "3.000 ", "3.000"},  // the blank stands after the zeros
      {"100", "100", "100"},
      {"0.0", "0.0", "0"},
  };
  for (const auto& c : cases) {
    String p = c.in;
    // The two routines share the work. The embedded one handles numbers with an exponent and
    // leaves others alone, the trailing one does the reverse. If no decimals remain the point goes
    // too, so 1.0E+000 ends as 1 and 0.0 as 0.
    TrimEmbeddedZerosPChar(p);
    EXPECT_EQ(p, c.embedded) << c.in;
    EXPECT_EQ(TrimEmbeddedZeros(c.in), c.embedded) << c.in;
    EXPECT_EQ(TrimTrailingZeros(c.in), c.trailing) << c.in;
    // Loaded afresh, since the call above may have changed p.
    p = c.in;
    TrimTrailingZerosPChar(p);
    EXPECT_EQ(p, c.trailing) << c.in;
  }
}

TEST(EcStr, EditingRoutinesStayWithinTheirString) {
  String s = "abc";
  StrChInsertPrim(s, 'X', 10);  // beyond the end: appended
  EXPECT_EQ(s, "abcX");
  StrChInsertPrim(s, 'Y', 0);
  EXPECT_EQ(s, "YabcX");
  // Position 5 is the length of YabcX, one past its last character, so nothing is deleted.
  StrChDeletePrim(s, 5);
  EXPECT_EQ(s, "YabcX");
  StrChDeletePrim(s, 4);
  EXPECT_EQ(s, "Yabc");
  StrStInsertPrim(s, "--", 2);
  EXPECT_EQ(s, "Ya--bc");
  StrStDeletePrim(s, 3, 100);  // reaching past the end cuts at Pos
  EXPECT_EQ(s, "Ya-");
  StrInsertChars(s, '0', 1, 3);
  EXPECT_EQ(s, "Y000a-");
  String d;
  StrStCopy(d, "abcdef", 2, 3);
  EXPECT_EQ(d, "cde");
  StrStCopy(d, "abc", 3, 1);
  EXPECT_EQ(d, "");
  StrStInsert(d, "hello", "XY", 2);
  EXPECT_EQ(d, "heXYllo");
  CharStrPChar(d, '*', 4);
  EXPECT_EQ(d, "****");
  // Tab stops lie at every fourth column: the first tab fills up to 4, and the second, after bc
  // ends at 6, up to 8.
  DetabPChar(d, "a\tbc\td", 4);
  EXPECT_EQ(d, "a   bc  d");
  DetabPChar(d, "a\tb", 0);
  EXPECT_EQ(d, "");
  int pos = -1;
  EXPECT_TRUE(StrChPos("a,b", ',', pos));
  EXPECT_EQ(pos, 1);
  EXPECT_FALSE(StrStPos("ab", "abc", pos));
  // An empty search text counts as not found.
  EXPECT_FALSE(StrStPos("ab", "", pos));
  EXPECT_TRUE(StrStPos("xxabc", "ab", pos));
  EXPECT_EQ(pos, 2);
  s = "  a b  ";
  TrimAllSpacesPChar(s);
  EXPECT_EQ(s, "a b");
  TrimTrailPChar(d, "ab \t\r\n");
  EXPECT_EQ(d, "ab");
}

TEST(EcStr, NumberTexts) {
  String d;
  HexBPChar(d, 0xAB);
  EXPECT_EQ(d, "AB");
  HexWPChar(d, 0x1F);
  EXPECT_EQ(d, "001F");
  HexLPChar(d, 0xDEADBEEF);
  EXPECT_EQ(d, "DEADBEEF");
  // The upper and lower 16 bits are written as two groups of four digits with a colon between.
  HexPtrPChar(d, reinterpret_cast<const void*>(std::uintptr_t{0x12345678}));
  EXPECT_EQ(d, "1234:5678");
  BinaryBPChar(d, 5);
  EXPECT_EQ(d, "00000101");
  BinaryWPChar(d, 0x8001);
  EXPECT_EQ(d, "1000000000000001");
  BinaryLPChar(d, 1);
  EXPECT_EQ(d, String(31, '0') + "1");
  OctalLPChar(d, 8);
  EXPECT_EQ(d, "000000000010");
  // 32 bits need 11 octal digits, a 3 and ten 7s here; the text is always 12 long, hence the
  // leading 0.
  OctalLPChar(d, 0xFFFFFFFF);
  EXPECT_EQ(d, "037777777777");
}

TEST(EcStr, BoyerMooreSearch) {
  TBTable t;
  // The table tells how far the search may move on for each character: its distance from the end
  // of the pattern, or the full length if it does not occur. In abcab the final b is not counted,
  // so b takes its place at 1 and gives 4 - 1 = 3.
  BMMakeTable("abcab", t);
  EXPECT_EQ(t['z'], 5);
  EXPECT_EQ(t['a'], 1);  // its last place before the final character
  EXPECT_EQ(t['b'], 3);
  EXPECT_EQ(t['c'], 2);
  int pos = -1;
  EXPECT_TRUE(BMSearch("xxabcabcab", t, "abcab", pos));
  EXPECT_EQ(pos, 2);
  EXPECT_FALSE(BMSearch("abca", t, "abcab", pos));
  // A table belongs to one pattern and must be made again before searching for another.
  BMMakeTable("Q", t);
  EXPECT_TRUE(BMSearch("abQ", t, "Q", pos));
  EXPECT_EQ(pos, 2);
  BMMakeTable("CAB", t);
  // The pattern and its table are in capitals, and only the text is compared without regard to
  // case. With the same table the plain search below finds nothing.
  EXPECT_TRUE(BMSearchUC("xcAb", t, "CAB", pos));
  EXPECT_EQ(pos, 1);
  EXPECT_FALSE(BMSearch("xcAb", t, "CAB", pos));
}

}  // namespace
