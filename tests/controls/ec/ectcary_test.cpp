/*
 * Checks the cell list as an ordered set of row and column pairs with a separate flag for the
 * unused area. Cells go in out of order and come back by index through one helper, so each list
 * comparison also fixes the order: row first, then column.
 */
#include "controls/ec/ectcary.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<std::pair<int, int>> Cells(const TEcCellArray& a) {
  std::vector<std::pair<int, int>> v;
  for (int i = 0; i < a.Count(); ++i) {
    TEcCellAddress c;
    a.GetCellAddr(i, c);
    v.push_back({c.Row, c.Col});
  }
  return v;
}

TEST(EcCellArray, KeepsCellsSortedWithoutDuplicates) {
  TEcCellArray a;
  EXPECT_TRUE(a.GetEmpty());
  a.AddCell(2, 5);
  a.AddCell(1, 9);
  a.AddCell(2, 1);
  a.AddCell(2, 5);
  EXPECT_EQ(Cells(a), (std::vector<std::pair<int, int>>{{1, 9}, {2, 1}, {2, 5}}));
  EXPECT_FALSE(a.DeleteCell(3, 3));
  EXPECT_TRUE(a.DeleteCell(2, 1));
  EXPECT_EQ(Cells(a), (std::vector<std::pair<int, int>>{{1, 9}, {2, 5}}));
  TEcCellAddress c{7, 7};
  // Index 2 is one past the two cells left. The address is overwritten with 0, 0, not left at 7,
  // 7.
  a.GetCellAddr(2, c);
  EXPECT_EQ(c, (TEcCellAddress{0, 0}));
  a.GetCellAddr(-1, c);
  EXPECT_EQ(c, (TEcCellAddress{0, 0}));
}

TEST(EcCellArray, UnusedAreaFlagAndClear) {
  TEcCellArray a;
  a.AddUnusedBit();
  EXPECT_TRUE(a.MustDoUnusedBit());
  EXPECT_FALSE(a.GetEmpty());
  for (int i = 0; i < 130; ++i) a.AddCell(i, 0);
  EXPECT_EQ(a.Capacity(), 256);
  a.Clear();
  EXPECT_TRUE(a.GetEmpty());
  EXPECT_EQ(a.Capacity(), 256);  // kept for the next round
}

TEST(EcCellArray, MergeIsTheUnion) {
  TEcCellArray a, b;
  a.AddCell(1, 1);
  a.AddCell(3, 3);
  b.AddCell(1, 1);
  b.AddCell(2, 2);
  b.AddUnusedBit();
  // Only cells are merged: the flag set in b does not reach a.
  a.Merge(b);
  EXPECT_EQ(Cells(a), (std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {3, 3}}));
  EXPECT_EQ(a.Capacity(), 128);
  EXPECT_FALSE(a.MustDoUnusedBit());
  EXPECT_EQ(b.Count(), 2);
}

}  // namespace
