/*
 * Selects, deselects and walks cells in a list that keeps, for each column, sorted row ranges with
 * both ends included. Selections go straight into the ranges, while a drag from an anchor is held
 * as a pending rectangle that queries already respect. Setting the next anchor or iterating writes
 * that rectangle into the ranges. The helpers copy ranges and calls into plain vectors, so a whole
 * state can be compared at once.
 */
#include "controls/ec/ectsell.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

using Call = std::tuple<int, int, int, int>;

// The callback's result decides whether the walk goes on. With -1 the count never matches, so
// every range is collected; otherwise the walk ends at call number stopAfter.
std::vector<Call> Walk(TEcSelectionList& s, int stopAfter = -1) {
  std::vector<Call> calls;
  s.Iterate(
      [&](int r1, int c1, int r2, int c2, void*) {
        calls.push_back({r1, c1, r2, c2});
        return static_cast<int>(calls.size()) != stopAfter;
      },
      nullptr);
  return calls;
}

std::vector<std::pair<int, int>> RangesOf(const TEcSelectionList& s, int col) {
  std::vector<std::pair<int, int>> v;
  for (auto r : s.Ranges(col)) v.push_back({r.First, r.Last});
  return v;
}

using Ranges = std::vector<std::pair<int, int>>;

TEST(EcSelectionList, RangesMergeAndSplit) {
  struct Step {
    bool select;
    int r1, r2;
    Ranges after;
  } steps[] = {
      {true, 1, 3, {{1, 3}}},
      {true, 4, 6, {{1, 6}}},                         // touching: one range
      {false, 4, 4, {{1, 3}, {5, 6}}},                // split
      {true, 9, 9, {{1, 3}, {5, 6}, {9, 9}}},         // appended after the last
      {true, 12, 14, {{1, 3}, {5, 6}, {9, 9}, {12, 14}}},
      {true, 0, 0, {{0, 3}, {5, 6}, {9, 9}, {12, 14}}},  // before the first, touching
      {true, 4, 10, {{0, 10}, {12, 14}}},             // bridges several
      {false, 0, 2, {{3, 10}, {12, 14}}},             // cut at the start
      {false, 9, 12, {{3, 8}, {13, 14}}},             // cuts two ends
      {false, 5, 5, {{3, 4}, {6, 8}, {13, 14}}},
      {false, 2, 20, {}},                             // everything: the column goes back to none
      {true, 7, 7, {{7, 7}}},
      {true, 5, 5, {{5, 5}, {7, 7}}},                 // not touching: separate
      {true, 6, 6, {{5, 7}}},
  };
  // All steps work on this one list, so each expected state builds on the step before and the
  // order of the rows matters. Selecting 4..10 joins 0..3, 5..6 and 9..9 into 0..10, but 12..14
  // stays apart because row 11 is free.
  TEcSelectionList s(30, 3);
  for (const auto& st : steps) {
    if (st.select)
      s.SelectCellRange(st.r1, 1, st.r2, 1);
    else
      s.DeselectCellRange(st.r1, 1, st.r2, 1);
    EXPECT_EQ(RangesOf(s, 1), st.after) << (st.select ? "select " : "deselect ") << st.r1 << ".." << st.r2;
    // A column whose last range is removed no longer counts.
    EXPECT_EQ(s.ColumnsWithRanges(), st.after.empty() ? 0 : 1);
  }
}

TEST(EcSelectionList, CornersAreOrderedAndOutsideRangesIgnored) {
  TEcSelectionList s(6, 3);
  s.SelectCellRange(5, 2, 1, 0);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(RangesOf(s, c), (Ranges{{1, 5}})) << c;

  TEcSelectionList t(5, 3);
  // The rectangle is dropped whole, not clipped: rows 1 to 4 would fit but stay unselected.
  t.SelectCellRange(5, 2, 1, 0);  // row 5 is outside five rows
  EXPECT_FALSE(t.HaveSelection());
  t.SelectCell(-1, 0);
  t.SelectCell(0, 3);
  EXPECT_FALSE(t.HaveSelection());
  EXPECT_FALSE(t.IsCellSelected(7, 0));
}

TEST(EcSelectionList, PendingRectangleBeforeAnyRangeList) {
  TEcSelectionList s(10, 5);
  s.SelectCell(0, 0);
  s.SetRangeAnchor(2, 2, tstDeselectAll);
  EXPECT_FALSE(s.IsCellSelected(0, 0));
  EXPECT_FALSE(s.HaveSelection());
  // The pending rectangle spans rows 2..4 and columns 2..3. Queries see it, yet no column has
  // ranges until it is committed.
  s.ExtendRange(4, 3, true);
  EXPECT_TRUE(s.IsCellSelected(3, 3));
  EXPECT_FALSE(s.IsCellSelected(3, 4));
  EXPECT_TRUE(s.HaveSelection());
  EXPECT_EQ(s.ColumnsWithRanges(), 0);
  s.ExtendRange(2, 2, true);  // back at the anchor: nothing pending
  EXPECT_FALSE(s.HaveSelection());

  // A deselecting drag over selected cells, committed by the next anchor.
  s.SelectCellRange(0, 0, 9, 0);
  s.SetRangeAnchor(3, 0, tstAdditional);
  // The pending deselection hides rows 3..5 from queries while the stored range is still 0..9. The
  // next anchor commits it and leaves 0..2 and 6..9; tstAdditional keeps the rest of the
  // selection.
  s.ExtendRange(5, 0, false);
  EXPECT_FALSE(s.IsCellSelected(4, 0));
  EXPECT_EQ(RangesOf(s, 0), (Ranges{{0, 9}}));
  s.SetRangeAnchor(9, 4, tstAdditional);
  EXPECT_EQ(RangesOf(s, 0), (Ranges{{0, 2}, {6, 9}}));
}

TEST(EcSelectionList, IterationOrderAndStop) {
  TEcSelectionList s(8, 3);
  s.SelectAll();
  EXPECT_EQ(Walk(s), (std::vector<Call>{{0, 0, 7, 0}, {0, 1, 7, 1}, {0, 2, 7, 2}}));

  TEcSelectionList t(20, 4);
  t.SelectCellRange(3, 1, 5, 3);
  t.SelectCell(0, 3);
  t.SetRangeAnchor(10, 0, tstAdditional);
  t.ExtendRange(11, 0, true);  // pending: committed by Iterate
  // Calls go column by column and by row within a column, each covering a single column. The block
  // over columns 1..3 therefore comes in three parts, and in column 3 the single row 0 precedes
  // 3..5.
  EXPECT_EQ(Walk(t), (std::vector<Call>{{10, 0, 11, 0}, {3, 1, 5, 1}, {3, 2, 5, 2}, {0, 3, 0, 3}, {3, 3, 5, 3}}));
  EXPECT_EQ(Walk(t, 2).size(), 2u);

  // The iterator may change the selection it walks.
  int calls = 0;
  // Five ranges were stored, but clearing them in the first call means the other four are not
  // reported.
  t.Iterate([&](int, int, int, int, void*) { ++calls; t.DeselectAll(); return true; }, nullptr);
  EXPECT_EQ(calls, 1);
}

TEST(EcSelectionList, ShrinkingColumnsDropsTheirRanges) {
  TEcSelectionList s(5, 4);
  s.SelectAll();
  s.SetColCount(2);
  EXPECT_EQ(s.ColumnsWithRanges(), 2);
  // A negative count is ignored. Growing back to four afterwards adds empty columns; the ranges
  // dropped by the shrink do not return.
  s.SetColCount(-1);
  EXPECT_EQ(s.ColCount(), 2);
  s.SetColCount(4);
  EXPECT_FALSE(s.IsCellSelected(0, 3));
  s.DeselectAll();
  EXPECT_FALSE(s.HaveSelection());
}

}  // namespace
