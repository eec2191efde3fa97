#include <gtest/gtest.h>

#include "tests/controls/ec/ectable_fixture.h"

namespace {

using namespace gridtest;
using Cell = std::pair<int, int>;

class GridNav : public GridTest {};

TEST_F(GridNav, DownAndUpSkipHiddenRowsAndReportEachMoveOnce) {
  Make(5, 6);
  grid->Rows()->SetRowHidden(2, true);
  grid->Rows()->SetRowHidden(3, true);
  Show();
  ASSERT_EQ(Active(), Cell(1, 1));

  Press(Qt::Key_Down);
  EXPECT_EQ(Active(), Cell(4, 1));
  EXPECT_EQ(changed, (std::vector<Cell>{{4, 1}}));
  // Row 4 is drawn right below row 1, in the focused active colour.
  QImage img = Grab(grid);
  testsupport::SaveGrab(img, "ectable_nav_hiddenrows");
  EXPECT_EQ(grid->GetRowOffset(4), 2 * kRowH);
  EXPECT_EQ(PixelAt(img, grid->GetColOffset(1) + 50, 2 * kRowH + 10), ColorToRGB(clHighlight));
  EXPECT_EQ(PixelAt(img, grid->GetColOffset(1) + 50, kRowH + 10), ColorToRGB(clWindow));

  // The last visible row: no move, no event.
  Press(Qt::Key_Down);
  EXPECT_EQ(Active(), Cell(4, 1));
  EXPECT_EQ(changed.size(), 1u);

  Press(Qt::Key_Up);
  EXPECT_EQ(Active(), Cell(1, 1));
  Press(Qt::Key_Up);  // the heading row is never a target
  EXPECT_EQ(Active(), Cell(1, 1));
  EXPECT_EQ(changed, (std::vector<Cell>{{4, 1}, {1, 1}}));

  // Program moves land on visible rows too.
  grid->SetActiveRow(2);
  EXPECT_EQ(grid->ActiveRow(), 4);
  grid->SetActiveRow(0);
  EXPECT_EQ(grid->ActiveRow(), 1);
}

TEST_F(GridNav, AllScrollingRowsHiddenLeavesTheFirstAndNoBar) {
  Make(4, 6, ssVertical);
  for (int r = 1; r < 4; ++r) grid->Rows()->SetRowHidden(r, true);
  Show();
  EXPECT_EQ(grid->IncRow(2, +1), 2);
  EXPECT_EQ(grid->IncRow(0, 0), 1);
  TScrollInfo si;
  si.fMask = SIF_RANGE;
  grid->GetScrollInfo(SB_VERT, si);
  EXPECT_EQ(si.nMax, si.nMin);
}

TEST_F(GridNav, PagesLandOnTheRowAtTheSamePlaceOfTheScreen) {
  Make(21, 5);  // rows 1..20, five data rows on screen, exactly
  Show();
  struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int top, active;
  };
  const Step steps[] = {
      {Qt::Key_PageDown, Qt::NoModifier, 5, 5},   // the last row on screen becomes the top
      {Qt::Key_PageDown, Qt::NoModifier, 9, 9},   // the active row was the last one: the next row
      {Qt::Key_Down, Qt::NoModifier, 9, 10},
      {Qt::Key_PageUp, Qt::NoModifier, 5, 6},     // one page back, same place on the screen
      {Qt::Key_PageUp, Qt::NoModifier, 1, 2},
      {Qt::Key_PageUp, Qt::NoModifier, 1, 1},     // nothing above: the top row
      {Qt::Key_End, Qt::ControlModifier, 16, 20},
      {Qt::Key_Home, Qt::ControlModifier, 1, 1},
  };
  for (const Step& s : steps) {
    Press(s.key, s.mods);
    EXPECT_EQ(grid->TopRow(), s.top) << s.key;
    EXPECT_EQ(grid->ActiveRow(), s.active) << s.key;
  }
  EXPECT_EQ(changed.size(), std::size(steps));
  QImage img = Grab(grid);
  testsupport::SaveGrab(img, "ectable_nav_pages");
  // Row 1 is on screen again, with the active colour.
  EXPECT_EQ(PixelAt(img, grid->GetColOffset(1) + 50, grid->GetRowOffset(1) + 10), ColorToRGB(clHighlight));
}

TEST_F(GridNav, DownFromTheLastRowOfAnExactPageScrollsOneRow) {
  Make(21, 5);
  Show();
  grid->SetActiveRow(5);
  changed.clear();
  Press(Qt::Key_Down);
  EXPECT_EQ(grid->TopRow(), 2);
  EXPECT_EQ(Active(), Cell(6, 1));
  EXPECT_EQ(changed.size(), 1u);
  EXPECT_EQ(grid->GetRowOffset(6), 5 * kRowH);
}

// Scrolling moves the picture and draws only what comes into view; the result
// is what a full repaint shows.
TEST_F(GridNav, ScrolledPictureIsTheSameAsAFullRepaint) {
  Make(21, 5);
  grid->SetWidth(kHeadW + 2 * kColW + 40);  // column 3 is cut off at the right
  Show();
  auto same = [&](const char* name) {
    const QImage scrolled = Grab(grid);
    testsupport::SaveGrab(scrolled, name);
    grid->Invalidate();
    const QImage full = Grab(grid);
    EXPECT_TRUE(scrolled == full) << name;
  };
  grid->SetActiveRow(5);
  asks = 0;
  Press(Qt::Key_Down);  // one row up the screen
  ASSERT_EQ(grid->TopRow(), 2);
  EXPECT_LE(asks, 6);   // the new row, the old active cell and its heading
  same("ectable_nav_scroll_down");
  Press(Qt::Key_Up);
  Press(Qt::Key_Up);
  Press(Qt::Key_Up);
  Press(Qt::Key_Up);
  Press(Qt::Key_Up);  // row 1, one row back down the screen
  ASSERT_EQ(grid->TopRow(), 1);
  same("ectable_nav_scroll_up");
  Press(Qt::Key_Right);
  Press(Qt::Key_Right);  // column 3 comes whole into view
  ASSERT_EQ(grid->LeftCol(), 2);
  same("ectable_nav_scroll_right");
  Press(Qt::Key_Left);
  Press(Qt::Key_Left);
  ASSERT_EQ(grid->LeftCol(), 1);
  same("ectable_nav_scroll_left");
}

TEST_F(GridNav, ARowCutOffAtTheBottomScrollsJustEnough) {
  Make(21, 5);
  grid->SetHeight(6 * kRowH + 10);  // row 6 half shown
  Show();
  ASSERT_EQ(grid->GetRowOffset(6), 6 * kRowH);
  grid->SetActiveRow(6);
  EXPECT_EQ(grid->TopRow(), 2);
  // Beyond the last page the top row stops at the last page; a hidden row gives the next.
  grid->SetTopRow(100);
  EXPECT_EQ(grid->TopRow(), grid->MaxTopRow());
  EXPECT_EQ(grid->MaxTopRow(), 16);
  grid->Rows()->SetRowHidden(3, true);
  grid->SetTopRow(3);
  EXPECT_EQ(grid->TopRow(), 4);
}

TEST_F(GridNav, WheelMovesOneRowPerNotchAndPagesWithControl) {
  Make(21, 5);
  Show();
  Wheel(-1);
  EXPECT_EQ(grid->ActiveRow(), 2);
  Wheel(-1);
  Wheel(-1);
  EXPECT_EQ(grid->ActiveRow(), 4);
  Wheel(1);
  EXPECT_EQ(grid->ActiveRow(), 3);
  Wheel(-1, Qt::ControlModifier);
  EXPECT_EQ(grid->TopRow(), 5);
  EXPECT_EQ(grid->ActiveRow(), 7);
  Wheel(1, Qt::ControlModifier);
  EXPECT_EQ(grid->TopRow(), 1);
  EXPECT_EQ(changed.size(), 6u);
}

TEST_F(GridNav, TabMovesOnlyWithTabToArrowAndOnlyWithoutOrWithShift) {
  Make(6, 5);
  grid->SetOptions({otoTabToArrow});
  Show();
  Press(Qt::Key_Tab);
  EXPECT_EQ(grid->ActiveCol(), 2);
  Press(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(grid->ActiveCol(), 1);
  Press(Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(grid->ActiveCol(), 1);
  Press(Qt::Key_End);
  EXPECT_EQ(grid->ActiveCol(), 3);
}

// Very long grids: the range, the position and the thumb use one factor, so
// the position never lies beyond the range and the thumb lands where it shows.
TEST_F(GridNav, LongGridScrollBarRangePositionAndThumbAgree) {
  Make(20000, 10, ssVertical);  // ten data rows on screen: the last page starts at 19990
  Show();
  ASSERT_EQ(grid->MaxTopRow(), 19990);
  TScrollInfo si;
  si.fMask = SIF_RANGE | SIF_POS;
  grid->GetScrollInfo(SB_VERT, si);
  EXPECT_EQ(si.nMin, 1);
  EXPECT_EQ(si.nMax, 999);

  grid->Perform(WM_VSCROLL, MAKELONG(SB_THUMBPOSITION, 500), 0);
  EXPECT_EQ(grid->TopRow(), 10000);
  for (int top : {10000, 19000, 19989, 19990}) {
    grid->SetTopRow(top);
    grid->GetScrollInfo(SB_VERT, si);
    EXPECT_LE(si.nPos, si.nMax) << top;
    EXPECT_EQ(si.nPos, grid->TopRow() / 20) << top;
  }
  grid->Perform(WM_VSCROLL, MAKELONG(SB_THUMBPOSITION, 999), 0);
  EXPECT_EQ(grid->TopRow(), 19990);
  grid->Perform(WM_VSCROLL, MAKELONG(SB_LINEUP, 0), 0);
  EXPECT_EQ(grid->TopRow(), 19989);
}

TEST_F(GridNav, ShorterRowLimitMovesTheActiveRowAndReportsIt) {
  Make(21, 5);
  Show();
  grid->SetActiveRow(15);
  changed.clear();
  grid->SetRowLimit(1);  // not above the locked rows: ignored
  EXPECT_EQ(grid->GetRowLimit(), 21);
  grid->SetRowLimit(8);
  EXPECT_EQ(Active(), Cell(7, 1));
  EXPECT_EQ(changed, (std::vector<Cell>{{7, 1}}));
  EXPECT_LE(grid->TopRow(), 7);
  grid->SetLockedRows(8);  // as many as the rows: ignored
  EXPECT_EQ(grid->LockedRows(), 1);
}

}  // namespace
