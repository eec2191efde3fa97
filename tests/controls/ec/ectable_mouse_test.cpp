/*
 * Sends presses, drags and releases to the grid and checks the resulting selection, line sizes,
 * column order and active cell, partly by reading pixels. Most cases follow the same path: options
 * are set, the grid is shown, a hover or press puts it into a state, and the drag and release act
 * on that state. Drags have to be sent between Down and Up, and pictures of a drag in progress are
 * taken before Up.
 */
#include "controls/ec/ecmisc.h"
#include <gtest/gtest.h>

#include "tests/controls/ec/ectable_fixture.h"

namespace {

using namespace gridtest;
using Range = std::array<int, 3>;
using Ranges = std::vector<Range>;

// Set apart from the window and highlight colours, so a pixel tells which of the three a cell was
// painted in.
constexpr TColor kSelected = RGB(0xC8, 0xE6, 0xC8);

class GridMouse : public GridTest {
protected:
  void SetUp() override {
    GridTest::SetUp();
    // Rows 1 to 20, with 1 to 8 on screen, so the cells clicked below are in view without
    // scrolling.
    Make(21, 8);
    grid->Colors()->SetSelected(kSelected);
  }
};

TEST_F(GridMouse, ClickShiftClickAndControlDragSelectAsTheListsReadThem) {
  grid->SetOptions({otoMouseDragSelect});
  Show();
  Click(CellMid(2, 1));
  EXPECT_EQ(Active(), std::make_pair(2, 1));
  EXPECT_TRUE(Selected().empty());

  Click(CellMid(4, 3), Qt::ShiftModifier);
  EXPECT_EQ(Active(), std::make_pair(4, 3));
  // The block from (2, 1) to (4, 3) is reported as one range per column, each covering rows 2 to
  // 4.
  EXPECT_EQ(Selected(), (Ranges{{2, 1, 4}, {2, 2, 4}, {2, 3, 4}}));

  // Ctrl on an unselected cell adds a dragged range and keeps the others.
  Down(CellMid(6, 1), Qt::ControlModifier);
  Drag(CellMid(7, 2), Qt::ControlModifier);
  Up(CellMid(7, 2), Qt::ControlModifier);
  // Ranges come ordered by column, then by row. Column 3 gets no second range because the drag
  // ended in column 2.
  EXPECT_EQ(Selected(), (Ranges{{2, 1, 4}, {6, 1, 7}, {2, 2, 4}, {6, 2, 7}, {2, 3, 4}}));

  QImage img = Grab(grid);
  testsupport::SaveGrab(img, "ectable_mouse_selection");
  EXPECT_EQ(PixelAt(img, CellMid(3, 3).X, CellMid(3, 3).Y), ColorToRGB(kSelected));
  EXPECT_EQ(PixelAt(img, CellMid(6, 1).X, CellMid(6, 1).Y), ColorToRGB(kSelected));
  EXPECT_EQ(PixelAt(img, CellMid(5, 1).X, CellMid(5, 1).Y), ColorToRGB(clWindow));
  // The cell first clicked keeps no trace of the active colour, under its text neither.
  int traces = 0;
  // Scans cell (1, 1), which was active when the grid came up, leaving out its last pixel column.
  for (int y = grid->GetRowOffset(1); y < grid->GetRowOffset(2); ++y)
    for (int x = grid->GetColOffset(1); x < grid->GetColOffset(2) - 1; ++x)
      traces += PixelAt(img, x, y) == ColorToRGB(clHighlight);
  EXPECT_EQ(traces, 0);

  // Ctrl on a selected cell: the drag deselects.
  Down(CellMid(3, 2), Qt::ControlModifier);
  Drag(CellMid(4, 2), Qt::ControlModifier);
  Up(CellMid(4, 2), Qt::ControlModifier);
  // Taking rows 3 and 4 out of column 2 cuts its range from 2-4 to 2-2; the other ranges stay as
  // they were.
  EXPECT_EQ(Selected(), (Ranges{{2, 1, 4}, {6, 1, 7}, {2, 2, 2}, {6, 2, 7}, {2, 3, 4}}));

  // A plain click starts over.
  Click(CellMid(5, 1));
  EXPECT_FALSE(grid->HaveSelection());
}

TEST_F(GridMouse, DraggingDownwardExtendsTheSelectionCellByCell) {
  grid->SetOptions({otoMouseDragSelect});
  Show();
  Down(CellMid(2, 2));
  Drag(CellMid(3, 2));
  Drag(CellMid(5, 3));
  Up(CellMid(5, 3));
  EXPECT_EQ(Active(), std::make_pair(5, 3));
  // The pointer jumps from row 3 to row 5, yet row 4 is included: the selection spans from the
  // pressed cell to the current one.
  EXPECT_EQ(Selected(), (Ranges{{2, 2, 5}, {2, 3, 5}}));
  // One report for the press and one for each of the two drags.
  EXPECT_EQ(changed.size(), 3u);
}

TEST_F(GridMouse, NoSelectionMovesTheActiveCellButNeverSelects) {
  grid->SetOptions({otoNoSelection, otoMouseDragSelect});
  EXPECT_FALSE(grid->Options().Contains(otoMouseDragSelect));
  Show();
  Click(CellMid(2, 1));
  Click(CellMid(4, 3), Qt::ShiftModifier);
  EXPECT_EQ(Active(), std::make_pair(4, 3));
  Down(CellMid(5, 1), Qt::ControlModifier);
  Drag(CellMid(6, 2), Qt::ControlModifier);
  Up(CellMid(6, 2), Qt::ControlModifier);
  // The press still moves the active cell, but the drag to (6, 2) does not.
  EXPECT_EQ(Active(), std::make_pair(5, 1));
  EXPECT_FALSE(grid->HaveSelection());
  EXPECT_TRUE(Selected().empty());
}

TEST_F(GridMouse, ColumnLineDraggedToTwoPixelsGivesSixAndShowsTheSizeLine) {
  std::vector<std::pair<int, int>> resized;
  grid->OnResizeColumn = [&](TObject*, int c, int w) { resized.emplace_back(c, w); };
  Show();
  // The line is at 130 and its column starts at 30; y = 10 keeps the pointer in the heading row.
  const int line = grid->GetColOffset(2), left = grid->GetColOffset(1);
  Mouse(QEvent::MouseMove, Point(line, 10), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  EXPECT_TRUE(grid->TableState().Contains(otsShowSize));
  Down(Point(line, 10));
  ASSERT_TRUE(grid->TableState().Contains(otsSizing));
  Drag(Point(left + 2, 60));

  // The dotted line stands at the smallest width, over the whole height.
  QImage img = BackingImage(grid)->copy().convertToFormat(QImage::Format_RGB32);
  testsupport::SaveGrab(img, "ectable_mouse_sizeline");
  int dark = 0;
  // Looks at x = 36 over 138 pixel rows. A dotted line darkens just part of them, so more than 60
  // is enough.
  for (int y = kRowH + 2; y < 8 * kRowH; ++y) dark += PixelAt(img, left + 6, y) == ColorToRGB(clBlack);
  EXPECT_GT(dark, 3 * kRowH);
  EXPECT_EQ(PixelAt(img, left + 12, 3 * kRowH + 5), ColorToRGB(clWindow));

  Up(Point(left + 2, 60));
  EXPECT_EQ(grid->Columns()->GetWidth(1), 6);
  // One report, with the width finally set rather than the 2 pixels dragged to.
  EXPECT_EQ(resized, (std::vector<std::pair<int, int>>{{1, 6}}));
  EXPECT_EQ(grid->GetColOffset(2), left + 6);
  // The line is gone with the redraw.
  img = Grab(grid);
  EXPECT_EQ(PixelAt(img, left + 50, 3 * kRowH + 5), ColorToRGB(clWindow));
}

TEST_F(GridMouse, RowLinesStayStillWithoutRowResizing) {
  grid->SetOptions({otoNoRowResizing});
  Show();
  // In the row-number column, on the line between rows 2 and 3; dragging it would size row 2.
  const TPoint line = Point(kHeadW / 2, grid->GetRowOffset(3));
  Mouse(QEvent::MouseMove, line, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  EXPECT_FALSE(grid->TableState().Contains(otsShowSize));
  Down(line);
  Drag(Point(line.X, line.Y + 30));
  Up(Point(line.X, line.Y + 30));
  EXPECT_EQ(grid->Rows()->GetRowHeight(2), kRowH);
  EXPECT_FALSE(grid->TableState().Contains(otsSizing));
}

TEST_F(GridMouse, ColumnDraggedPastTwoOthersMovesAndTheActiveColumnFollows) {
  grid->SetOptions({otoAllowColMoves});
  // Three different widths let the checks below tell which column ended up where.
  grid->Columns()->SetWidth(1, 110);
  grid->Columns()->SetWidth(2, 90);
  grid->Columns()->SetWidth(3, 70);
  Show();
  grid->SetActiveCol(2);
  const TPoint from = Point(grid->GetColOffset(1) + 40, 10);
  // x = 30 + 110 + 90 + 30 = 260, well inside column 3.
  const TPoint to = Point(grid->GetColOffset(3) + 30, 10);
  Mouse(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  ASSERT_TRUE(grid->TableState().Contains(otsShowMove));
  // Over a heading that can move, the library's own column-move cursor.
  HCURSOR shown = ::SetCursor(LoadBaseCursor("ECCOLMOVE"));
  // SetCursor returned the cursor shown before the call. Without this check, two null handles
  // would compare equal.
  ASSERT_NE(LoadBaseCursor("ECCOLMOVE"), nullptr);
  EXPECT_EQ(shown, LoadBaseCursor("ECCOLMOVE"));
  EXPECT_NE(LoadBaseCursor("ECROWMOVE"), nullptr);
  Down(from);
  ASSERT_TRUE(grid->TableState().Contains(otsMoving));
  Drag(to);
  QImage img = BackingImage(grid)->copy().convertToFormat(QImage::Format_RGB32);
  testsupport::SaveGrab(img, "ectable_mouse_colmove");
  Up(to);
  EXPECT_EQ(grid->Columns()->GetWidth(1), 90);
  EXPECT_EQ(grid->Columns()->GetWidth(2), 70);
  EXPECT_EQ(grid->Columns()->GetWidth(3), 110);
  // The active column was 2, the one 90 wide, and it has moved to place 1.
  EXPECT_EQ(grid->ActiveCol(), 1);
}

// Separate from GridMouse, whose SetUp already makes a longer grid.
class GridShortList : public GridTest {};

TEST_F(GridShortList, ClickOnTheUnusedAreaGoesToTheLastCell) {
  Make(4, 8);
  Show();
  // Rows 1 to 3 end at y = 80 and the click is at 140, so the row comes from the last one and the
  // column from x.
  Click(Point(grid->GetColOffset(2) + 10, 7 * kRowH));
  EXPECT_EQ(Active(), std::make_pair(3, 2));
}

}  // namespace
