/*
 * Checks the shared table helpers: a display array is resized through its owning pointer, a table
 * error number becomes an exception with its Swedish text, and a scaled division rounds to an
 * integer.
 */
#include "controls/ec/ectcmmn.h"

#include <gtest/gtest.h>

namespace {

TEST(EcTableCommon, SmallerDisplayArrayKeepsItsSpareEntry) {
  std::unique_ptr<TEcTblDisplayArray> a;
  AssignDisplayArray(a, 11);
  ASSERT_TRUE(a);
  for (int i = 0; i < 11; ++i) a->Entries[static_cast<size_t>(i)] = {i, i * 10};
  a->Count = 11;
  a->Entries[11].Offset = 110;  // a full array still has its end entry

  AssignDisplayArray(a, 5);
  EXPECT_EQ(a->Capacity, 5);
  EXPECT_EQ(a->Count, 5);
  EXPECT_EQ(a->Entries[4].Number, 4);
  // Five usable entries take six places, so the write at index Count stays inside the block even
  // when the array is full.
  ASSERT_EQ(a->Entries.size(), 6u);
  a->Entries[a->Count].Offset = 50;  // written inside the block
  EXPECT_EQ(a->EndOffset(), 50);

  AssignDisplayArray(a, 20);
  EXPECT_EQ(a->Count, 5);
  EXPECT_EQ(a->Entries[3].Offset, 30);
  AssignDisplayArray(a, 0);
  EXPECT_FALSE(a);
}

TEST(EcTableCommon, TableErrorsCarryTheLibraryTexts) {
  struct {
    WORD number;
    const char* text;
  } cases[] = {{30258, "Tabellraden finns inte"},
                 {30259, "Tabellen har för många rader"},
                 {30260, "Tabellen har för många kolumner"}};
  for (auto& c : cases) {
    try {
      TableErrorRes(c.number);
      ADD_FAILURE();
    } catch (const EEcTableError& e) {
      EXPECT_EQ(e.Message(), c.text);
    }
  }
}

TEST(EcTableCommon, MulDivRoundsHalfAwayFromZero) {
  EXPECT_EQ(EcMulDiv(8, 96, 120), 6);
  // 5 * 1 / 2 is 2.5 and goes to 3, -2.5 goes to -3, and a zero divisor yields -1.
  EXPECT_EQ(EcMulDiv(5, 1, 2), 3);
  EXPECT_EQ(EcMulDiv(-5, 1, 2), -3);
  EXPECT_EQ(EcMulDiv(1, 1, 0), -1);
}

}  // namespace
