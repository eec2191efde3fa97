// Draw and string grids: layout from the widths and heights, cells drawn by
// OnDrawCell or as texts, selection by keys and mouse (a refusal keeps the
// cell), row select, scrolling and the streamed options.
#include "platform/visual/grids.h"

#include <cstdlib>

#include "platform/runtime/formfile.h"
#include "tests/platform/winharness.h"

using namespace winharness;

namespace {

// Writes nothing unless VR_GRAB_DIR is set, so an ordinary run leaves no images behind.
void Save(const QImage& img, const char* name) {
  if (const char* out = std::getenv("VR_GRAB_DIR")) img.save(QString(out) + "/" + name);
}

class Grids : public FormTest {
protected:
  void SetUp() override {
    // The base setup has to come first, because the next line already uses form. The widest grid
    // placed below, 400 at left 8, ends at 408 and so fits the width of 420.
    FormTest::SetUp();
    form->SetBounds(10, 10, 420, 300);
  }
  // Clicks the middle of a cell, away from the edges where a press could start sizing. A cell of
  // {41, 0, 105, 24} is hit at (73, 12). The cell must be scrolled into view, since the point
  // comes from its current CellRect.
  void ClickCell(TCustomGrid* g, int col, int row, Qt::KeyboardModifiers m = Qt::NoModifier) {
    TRect r = g->CellRect(col, row);
    auto [w, p] = Target(g, Point((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    QTest::mouseClick(w, Qt::LeftButton, m, p);
  }
};

TEST_F(Grids, CellsAreLaidOutFromTheWidthsAndHeights) {
  auto* g = Place<TStringGrid>(form, form, 8, 8, 400, 260);
  g->SetColCount(4);
  g->SetRowCount(6);
  g->SetColWidths(0, 40);
  g->SetColWidths(2, 100);
  g->SetRowHeights(1, 30);
  EXPECT_EQ(g->CellRect(0, 0), (TRect{0, 0, 40, 24}));
  // One pixel of grid line separates neighbours: column 0 ends at 40, so column 1 starts at 41
  // and, with the default width of 64, ends at 105. Rows follow the same rule, so row 1 spans 25
  // to 55 and row 2 starts at 56.
  EXPECT_EQ(g->CellRect(1, 0), (TRect{41, 0, 105, 24}));
  EXPECT_EQ(g->CellRect(2, 1), (TRect{106, 25, 206, 55}));
  EXPECT_EQ(g->CellRect(3, 2).Top, 56);
  // 110 lies within column 2 (106 to 206) and 30 within row 1 (25 to 55).
  TGridCoord c = g->MouseCoord(110, 30);
  EXPECT_EQ(c.X, 2);
  EXPECT_EQ(c.Y, 1);
  // Below the last row nothing.
  EXPECT_EQ(g->MouseCoord(10, 250).X, -1);
  g->SetCells(2, 1, "Åsa");
  g->SetObjects(2, 1, g);
  EXPECT_EQ(g->Cells(2, 1), "Åsa");
  EXPECT_EQ(g->Objects(2, 1), g);
  EXPECT_EQ(g->Cells(3, 3), "");
  EXPECT_EQ(g->Rows(1), (std::vector<String>{"", "", "Åsa", ""}));
}

// The unit test's grid: a heading row of centred titles and rows drawn by
// the program.
TEST_F(Grids, AStringGridDrawnByOnDrawCell) {
  auto* g = Place<TStringGrid>(form, form, 8, 8, 400, 200);
  g->SetColCount(3);
  g->SetRowCount(4);
  g->SetFixedCols(0);
  g->SetDefaultRowHeight(20);
  g->SetOptions(g->Options() + TGridOptions{goRowSelect});
  g->SetColWidths(0, 40);
  g->SetColWidths(1, 200);
  g->SetColWidths(2, 100);
  const char* titles[] = {"Plats", "Namn", "Status"};
  std::vector<std::pair<int, int>> drawn;
  // The handler captures locals by reference, so they must live as long as the grid can still
  // paint. titles is indexed by column and needs an entry for each of the three columns.
  g->OnDrawCell = [&](TObject*, int col, int row, TRect r, TGridDrawState st) {
    drawn.push_back({col, row});
    TCanvas* c = g->Canvas();
    String text = row == 0 ? String(titles[col]) : col == 0 ? IntToStr(row) : col == 1 ? "Öberg" : "Har ej röstat";
    if (row > 0 && col == 2) {
      c->Brush()->SetColor(st.Contains(gdSelected) ? clNavy : clYellow);
      c->FillRect(r);
    }
    int w = c->TextWidth(text);
    // Headings and the number column are centred: a text 40 wide in a cell of 200 starts 80 from
    // its left. Other texts start 2 pixels in.
    int x = row == 0 || col == 0 ? r.Left + (r.Width() - w) / 2 : r.Left + 2;
    c->TextRect(r, x, r.Top + (r.Height() - c->TextHeight(text)) / 2, text);
  };
  ShowAndWait(form);
  g->SetFocus();
  // The row is chosen before the pump and the grab, so the picture already shows row 2 as
  // selected.
  g->SetRow(2);
  Pump();
  QImage img = Grab(g);
  Save(img, "stringgrid_drawcell.png");
  // Every cell in view was handed to the handler, the heading as fixed.
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), std::pair{2, 3}), drawn.end());
  TRect r1 = g->CellRect(2, 1), r2 = g->CellRect(2, 2);
  // The samples sit near the bottom right corner, clear of the left-aligned text, so they read the
  // handler's fill: yellow for row 1, navy for the selected row 2.
  EXPECT_EQ(PixelAt(img, r1.Right - 2, r1.Bottom - 2), clYellow);
  EXPECT_EQ(PixelAt(img, r2.Right - 2, r2.Bottom - 2), clNavy);
  // The heading is the fixed colour, with text in its middle.
  TRect h = g->CellRect(1, 0);
  EXPECT_EQ(PixelAt(img, h.Left + 3, h.Top + 3), ColorToRGB(clBtnFace));
  bool ink = false;
  for (int x = h.Left; x < h.Right && !ink; ++x) ink = PixelAt(img, x, (h.Top + h.Bottom) / 2) == clBlack;
  EXPECT_TRUE(ink);
  // Row select: the whole current row is selected.
  TRect sel = g->CellRect(1, 2);
  // The handler sets no colour for column 1, so this highlight comes from the grid itself.
  EXPECT_EQ(PixelAt(img, sel.Right - 2, sel.Top + 2), ColorToRGB(clHighlight));
  EXPECT_TRUE(exceptions.empty());
}

TEST_F(Grids, KeysAndMouseSelectAndARefusalKeepsTheCell) {
  auto* g = Place<TDrawGrid>(form, form, 8, 8, 300, 150);
  g->SetColCount(6);
  g->SetRowCount(30);
  ShowAndWait(form);
  g->SetFocus();
  Pump();
  // With one fixed column and one fixed row, the first selectable cell is (1, 1).
  EXPECT_EQ(g->Col(), 1);
  EXPECT_EQ(g->Row(), 1);
  int clicks = 0;
  g->OnClick = [&](TObject*) { ++clicks; };
  Key(g, Qt::Key_Down);
  Key(g, Qt::Key_Right);
  EXPECT_EQ(g->Row(), 2);
  EXPECT_EQ(g->Col(), 2);
  Key(g, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(g->Row(), 29);
  EXPECT_EQ(g->Col(), 5);
  // The last row is in view: the top row moved.
  EXPECT_GT(g->TopRow(), 1);
  EXPECT_FALSE(g->CellRect(5, 29).Bottom == 0);
  Key(g, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(g->Row(), 1);
  EXPECT_EQ(g->TopRow(), 1);
  // One click event for each of the four key moves: Down, Right, Ctrl+End and Ctrl+Home.
  EXPECT_EQ(clicks, 4);

  std::vector<std::pair<int, int>> asked;
  // can is passed by reference and carries the answer back. Requests are recorded before the
  // answer, so the refused one is listed too.
  g->OnSelectCell = [&](TObject*, int c, int r, bool& can) {
    asked.push_back({c, r});
    can = r != 3;
  };
  ClickCell(g, 2, 3);
  EXPECT_EQ(g->Row(), 1);  // refused
  ClickCell(g, 3, 2);
  EXPECT_EQ(g->Row(), 2);
  EXPECT_EQ(g->Col(), 3);
  // Each click asks exactly once, with column before row.
  EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{2, 3}, {3, 2}}));
  // Shift extends the selection from the anchor.
  g->OnSelectCell = nullptr;
  ClickCell(g, 4, 4, Qt::ShiftModifier);
  // The anchor is (3, 2) from the last accepted click. The rectangle is in cells and includes both
  // corners, and the current cell becomes (4, 4), which the checks below rely on.
  EXPECT_EQ(g->Selection(), (TGridRect{3, 2, 4, 4}));
  // The fixed cells are not selected by a click.
  ClickCell(g, 0, 2);
  EXPECT_EQ(g->Col(), 4);
  // The vertical bar scrolls without moving the current cell.
  g->Perform(WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_GT(g->TopRow(), 1);
  EXPECT_EQ(g->Row(), 4);
}

TEST_F(Grids, TabMovesWithGoTabsOnly) {
  auto* g = Place<TStringGrid>(form, form, 8, 8, 300, 150);
  auto* e = Place<TEdit>(form, form, 8, 170, 100, 22);
  ShowAndWait(form);
  g->SetFocus();
  Key(g, Qt::Key_Tab);
  EXPECT_TRUE(e->Focused());
  g->SetOptions(g->Options() + TGridOptions{goTabs});
  g->SetFocus();
  Key(g, Qt::Key_Tab);
  EXPECT_TRUE(g->Focused());
  // Column 2 is one step from the starting column 1, which also shows that the first Tab, without
  // goTabs, left the cell alone.
  EXPECT_EQ(g->Col(), 2);
}

TEST_F(Grids, ColumnsAreSizedAtTheirEdgesInTheFixedRow) {
  auto* g = Place<TStringGrid>(form, form, 8, 8, 300, 150);
  g->SetOptions(g->Options() + TGridOptions{goColSizing});
  ShowAndWait(form);
  TRect r = g->CellRect(1, 0);
  // The press lands on the line at column 1's right edge, and y = 5 keeps it inside the fixed row.
  auto [w, p] = Target(g, Point(r.Right, 5));
  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, p);
  QTest::mouseMove(w, p + QPoint(20, 0));
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, p + QPoint(20, 0));
  // The default width of 64 plus the drag of 20.
  EXPECT_EQ(g->ColWidths(1), 84);
}

TEST_F(Grids, OptionsAndExtentsComeFromTheDescription) {
  TForm f(nullptr);
  ReadComponentText(
      "object F: TForm\n"
      "  object G: TDrawGrid\n"
      "    ColCount = 3\n"
      "    DefaultRowHeight = 20\n"
      "    FixedCols = 0\n"
      "    RowCount = 2\n"
      "    Options = [goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRowSelect]\n"
      "    ScrollBars = ssVertical\n"
      "    ColWidths = (\n"
      "      40\n"
      "      150\n"
      "      100)\n"
      "  end\n"
      "end\n",
      "grid.form", &f);
  auto* g = dynamic_cast<TDrawGrid*>(f.FindComponent("G"));
  // This must be an ASSERT: a failed cast gives null, and the lines below dereference g.
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->ColCount(), 3);
  EXPECT_EQ(g->RowCount(), 2);
  EXPECT_EQ(g->FixedCols(), 0);
  // FixedRows is not in the text, so this is the default value.
  EXPECT_EQ(g->FixedRows(), 1);
  EXPECT_EQ(g->ColWidths(1), 150);
  EXPECT_EQ(g->RowHeights(1), 20);
  EXPECT_TRUE(g->Options().Contains(goRowSelect));
  EXPECT_EQ(g->ScrollBars(), ssVertical);
  String written = WriteComponentText(&f);
  // Only the names are searched for in the written text, which is printed if a check fails.
  EXPECT_NE(written.find("goRowSelect"), String::npos) << written;
  EXPECT_NE(written.find("ColWidths"), String::npos) << written;
}

}  // namespace
