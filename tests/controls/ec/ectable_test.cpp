#include "controls/ec/ectable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "tests/platform/winharness.h"
#include "tests/support/grab.h"

namespace {

using namespace winharness;

// One display row of the main window's lists.
struct ShowRow {
  char Name[97] = {};
  char Org[33] = {};
  char Func[33] = {};
};

ShowRow MakeRow(const char* name, const char* org, const char* func) {
  ShowRow r;
  snprintf(r.Name, sizeof r.Name, "%s", name);
  snprintf(r.Org, sizeof r.Org, "%s", org);
  snprintf(r.Func, sizeof r.Func, "%s", func);
  return r;
}

TColor Rgb(TColor c) { return ColorToRGB(c); }

constexpr TColor kUnused = RGB(0x40, 0x80, 0xC0);
constexpr int kRowHeight = 20;

// A grid configured as the main window configures its speaker and reply
// lists, with the owner's rows behind OnGetCellData.
class ListGrid : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    form = new TForm(nullptr);
    form->SetBounds(100, 100, 520, 260);
    grid = Place<TEcTable>(form, form, 10, 10, 400, 150);
    Configure(grid);
  }
  void TearDown() override {
    delete form;
    WindowTest::TearDown();
  }

  void Configure(TEcTable* g) {
    // Cells are checked in client coordinates on the grabbed window: no frame.
    g->SetBorderStyle(bsNone);
    g->SetColor(clWindow);
    g->SetColorUnused(kUnused);
    g->Rows()->SetDefHeight(kRowHeight);
    g->SetColCount(4);
    g->Columns()->SetWidth(0, 30);
    for (int c = 1; c <= 3; ++c) g->Columns()->SetWidth(c, (g->Width() - 48) / 3);
    g->SetOptions({otoNoRowResizing, otoMouseDragSelect, otoThumbTrack});
    auto* pens = g->GridPenSet();
    pens->NormalGrid()->SetNormalColor(clBtnShadow);
    pens->NormalGrid()->SetStyle(psDot);
    pens->NormalGrid()->SetEffect(geNone);
    pens->LockedGrid()->SetNormalColor(clBtnShadow);
    pens->LockedGrid()->SetStyle(psSolid);
    pens->LockedGrid()->SetEffect(ge3D);
    pens->CellWhenFocused()->SetEffect(geBoth);
    pens->CellWhenUnfocused()->SetEffect(geBoth);
    pens->CellWhenUnfocused()->SetStyle(psDash);

    head = new TEcTCColHead(form);
    head->SetShowLetters(false);
    head->SetAdjust(otaCenter);
    TStringList h;
    for (const char* s : {"", "Namn:", "Organisation:", "Egenskap:"}) h.Add(s);
    head->SetHeadings(h);
    rowHead = new TEcTCRowHead(form);
    rowHead->SetShowActiveRow(true);
    text = new TEcTCString(form);
    text->SetUseASCIIZStrings(true);
    g->SetLockedRowsCell(head);
    g->Columns()->SetDefaultCell(0, rowHead);
    for (int c = 1; c <= 3; ++c) g->Columns()->SetDefaultCell(c, text);

    g->OnGetCellData = [this](TObject*, int r, int c, void*& data, TEcCellDataPurpose) {
      ++asked[{r, c}];
      if (r < 1 || r - 1 >= static_cast<int>(rows.size())) return;
      ShowRow& row = rows[static_cast<size_t>(r - 1)];
      if (c == 1) data = row.Name;
      if (c == 2) data = row.Org;
      if (c == 3) data = row.Func;
    };
  }

  // The owner's refill, bracketed by the redraw lock as the main window does it.
  void Fill(std::vector<ShowRow> v) {
    grid->SetAllowRedraw(false);
    rows = std::move(v);
    if (rows.empty()) {
      grid->SetRowLimit(2);
      grid->Rows()->SetRowHidden(1, true);
    } else {
      grid->SetRowLimit(static_cast<int>(rows.size()) + 1);
      grid->Rows()->SetRowHidden(1, false);
    }
    grid->InvalidateTable();
    grid->SetAllowRedraw(true);
  }

  int AskedTotal() const {
    int n = 0;
    for (auto& [k, v] : asked) n += v;
    return n;
  }

  // Where column c starts (x) and row r starts (y) in the grid.
  int ColLeft(int c) const { return grid->GetColOffset(c); }
  int RowTop(int r) const { return grid->GetRowOffset(r); }

  TForm* form = nullptr;
  TEcTable* grid = nullptr;
  TEcTCColHead* head = nullptr;
  TEcTCRowHead* rowHead = nullptr;
  TEcTCString* text = nullptr;
  std::vector<ShowRow> rows;
  std::map<std::pair<int, int>, int> asked;
};

TEST_F(ListGrid, MainWindowListPaintsHeadingsCellsMarkLinesAndUnusedArea) {
  auto* edit = Place<TEdit>(form, form, 10, 200, 80, 22);
  ShowAndWait(form);
  edit->SetFocus();
  Pump();
  Fill({MakeRow("Anna", "Org", "Ordf"), MakeRow("Bo", "Org", "Led"), MakeRow("Cia", "Org", "Led")});
  asked.clear();
  grid->Invalidate();
  QImage img = Grab(grid);
  testsupport::SaveGrab(img, "ectable_mainlist");

  const int w = (400 - 48) / 3;
  ASSERT_EQ(ColLeft(1), 30);
  ASSERT_EQ(ColLeft(2), 30 + w);
  ASSERT_EQ(RowTop(3), 3 * kRowHeight);
  const int colEnd = 30 + 3 * w, rowEnd = 4 * kRowHeight;

  // Heading row: locked colour inside, 3-D lines around (light left and top, shadow right and bottom).
  EXPECT_EQ(PixelAt(img, ColLeft(1) + 3, 4), Rgb(clBtnFace));
  EXPECT_EQ(PixelAt(img, ColLeft(1), 10), Rgb(clBtnHighlight));
  EXPECT_EQ(PixelAt(img, ColLeft(1) + 10, 0), Rgb(clBtnHighlight));
  EXPECT_EQ(PixelAt(img, ColLeft(2) - 1, 10), Rgb(clBtnShadow));
  EXPECT_EQ(PixelAt(img, ColLeft(1) + 10, kRowHeight - 1), Rgb(clBtnShadow));

  // A data cell: the grid's colour to its edges (the normal grid draws no lines).
  const int y2 = RowTop(2);
  EXPECT_EQ(PixelAt(img, ColLeft(3) - 4, y2 + 3), Rgb(clWindow));
  EXPECT_EQ(PixelAt(img, ColLeft(3) - 1, y2 + 10), Rgb(clWindow));
  EXPECT_EQ(PixelAt(img, ColLeft(2) + 10, y2 + kRowHeight - 1), Rgb(clWindow));

  // The active cell (row 1, column 1) without focus, with a dashed black frame on its edge.
  const int y1 = RowTop(1);
  EXPECT_EQ(PixelAt(img, ColLeft(2) - 6, y1 + 5), Rgb(clHighlight));
  int black = 0, other = 0;
  for (int x = ColLeft(1); x < ColLeft(2); ++x) (PixelAt(img, x, y1) == Rgb(clBlack) ? black : other)++;
  EXPECT_GT(black, w / 4);
  EXPECT_GT(other, 0);  // dashed while the grid has no focus

  // The row header: the mark in the active row, the locked colour in the others.
  // Cell rectangle inside the 3-D lines is 28 x 18; mark size 6 at margin 4, centred vertically.
  const int mx = 1 + 4, my = y1 + 1 + (18 - 6) / 2;
  EXPECT_EQ(PixelAt(img, mx + 1, my + 3), Rgb(clWindowText));
  EXPECT_EQ(PixelAt(img, mx + 5, my + 1), Rgb(clBtnFace));  // beside the tip
  EXPECT_EQ(PixelAt(img, 25, y2 + 4), Rgb(clBtnFace));

  // The unused colour right of the last column and below the last row.
  EXPECT_EQ(PixelAt(img, colEnd + 5, 30), Rgb(kUnused));
  EXPECT_EQ(PixelAt(img, 100, rowEnd + 5), Rgb(kUnused));
  EXPECT_EQ(PixelAt(img, 100, grid->ClientHeight() - 1), Rgb(kUnused));

  // Every cell on screen asked once, nothing else.
  EXPECT_EQ(asked.size(), 16u);
  for (auto& [cell, n] : asked) EXPECT_EQ(n, 1) << cell.first << "," << cell.second;

  // With the focus the frame is solid.
  grid->SetFocus();
  Pump();
  ASSERT_TRUE(grid->TableState().Contains(otsFocused));
  grid->Invalidate();
  img = Grab(grid);
  testsupport::SaveGrab(img, "ectable_mainlist_focused");
  for (int x = ColLeft(1); x < ColLeft(2); ++x) EXPECT_EQ(PixelAt(img, x, y1), Rgb(clBlack)) << x;
  for (int y = y1; y < y1 + kRowHeight; ++y) EXPECT_EQ(PixelAt(img, ColLeft(2) - 1, y), Rgb(clBlack)) << y;
}

TEST_F(ListGrid, EmptyListShowsTheHeadingRowAndTheUnusedColourBelowIt) {
  ShowAndWait(form);
  Fill({MakeRow("a", "b", "c"), MakeRow("d", "e", "f")});
  // The list empties: the release draws it, without a paint of the window.
  Fill({});
  QImage drawn = Grab(grid);
  EXPECT_EQ(PixelAt(drawn, 100, kRowHeight + 5), Rgb(kUnused));
  EXPECT_EQ(PixelAt(drawn, 100, 2 * kRowHeight + 5), Rgb(kUnused));
  EXPECT_EQ(PixelAt(drawn, 40, 4), Rgb(clBtnFace));

  asked.clear();
  grid->Invalidate();
  QImage img = Grab(grid);
  testsupport::SaveGrab(img, "ectable_emptylist");
  EXPECT_EQ(grid->RowArray().Count, 1);
  EXPECT_EQ(grid->RowArray().EndOffset(), kRowHeight);
  EXPECT_EQ(PixelAt(img, 40, 4), Rgb(clBtnFace));
  EXPECT_EQ(PixelAt(img, 40, kRowHeight + 2), Rgb(kUnused));
  EXPECT_EQ(PixelAt(img, 5, grid->ClientHeight() - 1), Rgb(kUnused));
  for (auto& [cell, n] : asked) EXPECT_EQ(cell.first, 0) << "hidden row asked";
  EXPECT_EQ(asked.size(), 4u);
}

TEST_F(ListGrid, AttributePrecedence) {
  auto* c = grid->Colors();
  c->SetLocked(RGB(1, 0, 0));
  c->SetLockedText(RGB(2, 0, 0));
  c->SetActiveFocused(RGB(3, 0, 0));
  c->SetActiveUnfocused(RGB(4, 0, 0));
  c->SetEditing(RGB(5, 0, 0));
  c->SetSelected(RGB(6, 0, 0));
  const TColor own = RGB(7, 0, 0), ovr = RGB(8, 0, 0), owner = RGB(9, 0, 0);
  auto* other = Place<TEdit>(form, form, 10, 200, 80, 22);
  ShowAndWait(form);
  Fill({MakeRow("a", "b", "c"), MakeRow("d", "e", "f")});

  struct Case {
    const char* what;
    int row, col;
    bool focused;
    TEcTblOptionSet options;
    bool selected, override_, ownerSets;
    TColor want;
  } cases[] = {
      {"plain cell keeps the cell's colour", 2, 2, false, {}, false, false, false, own},
      {"locked row takes the locked colour", 0, 2, false, {}, false, false, false, RGB(1, 0, 0)},
      {"locked column takes the locked colour", 2, 0, false, {}, false, false, false, RGB(1, 0, 0)},
      {"override beats locked", 0, 2, false, {}, false, true, false, ovr},
      {"override beats the cell", 2, 2, false, {}, false, true, false, ovr},
      {"selected beats override", 2, 2, false, {}, true, true, false, RGB(6, 0, 0)},
      {"active beats selected, unfocused", 1, 1, false, {}, true, false, false, RGB(4, 0, 0)},
      {"active focused", 1, 1, true, {}, false, true, false, RGB(3, 0, 0)},
      {"active focused, always editing", 1, 1, true, {otoAlwaysEditing}, false, false, false, RGB(5, 0, 0)},
      {"browse row: other cell of the active row", 1, 3, false, {otoBrowseRow}, true, false, false, RGB(4, 0, 0)},
      {"browse row: the row heading too", 1, 0, true, {otoBrowseRow}, false, false, false, RGB(3, 0, 0)},
      {"without browse row the row heading is locked", 1, 0, false, {}, false, false, false, RGB(1, 0, 0)},
      {"the owner has the last word", 1, 1, true, {}, true, true, true, owner},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    grid->SetOptions(k.options);
    if (k.focused) grid->SetFocus();
    else other->SetFocus();
    Pump();
    ASSERT_EQ(grid->TableState().Contains(otsFocused), k.focused);
    grid->Selection()->DeselectAll();
    if (k.selected) grid->Selection()->SelectCell(k.row, k.col);
    if (k.override_) grid->CellOverrides()->SetColor(k.row, k.col, ovr);
    grid->OnGetCellAttributes = [&](TObject*, int, int, TEcCellAttributes& a) {
      if (k.ownerSets) a.Color = owner;
    };
    TEcCellAttributes a;
    a.Color = own;
    grid->ResolveCellAttributes(k.row, k.col, a);
    EXPECT_EQ(a.Color, k.want);
    grid->CellOverrides()->ResetCell(k.row, k.col);
    grid->OnGetCellAttributes = nullptr;
  }
}

TEST_F(ListGrid, RedrawLockNestsAndReleasesInOnePass) {
  ShowAndWait(form);
  Fill({MakeRow("a", "b", "c"), MakeRow("d", "e", "f"), MakeRow("g", "h", "i")});
  asked.clear();

  grid->SetAllowRedraw(false);
  grid->SetAllowRedraw(false);
  grid->InvalidateTable();
  grid->Invalidate();
  (void)Grab(grid);  // a paint while locked draws nothing
  grid->SetAllowRedraw(true);
  EXPECT_FALSE(grid->GetAllowRedraw());
  EXPECT_EQ(AskedTotal(), 0);
  grid->SetAllowRedraw(true);
  EXPECT_TRUE(grid->GetAllowRedraw());
  EXPECT_EQ(asked.size(), 16u);
  for (auto& [cell, n] : asked) EXPECT_EQ(n, 1);

  // An unmatched release leaves the count at 0 and has nothing to draw.
  asked.clear();
  grid->SetAllowRedraw(true);
  EXPECT_TRUE(grid->GetAllowRedraw());
  EXPECT_EQ(AskedTotal(), 0);

  // Invalidating without a lock waits for the next release.
  grid->InvalidateRow(2);
  EXPECT_EQ(AskedTotal(), 0);
  grid->SetAllowRedraw(false);
  grid->SetAllowRedraw(true);
  EXPECT_EQ(asked.size(), 5u);  // and the active cell, for its frame
  for (int c = 0; c < 4; ++c) EXPECT_EQ((asked[{2, c}]), 1);
  EXPECT_EQ((asked[{1, 1}]), 1);

  // A refill with a new row count repaints once, at the end.
  asked.clear();
  Fill({MakeRow("a", "b", "c")});
  EXPECT_EQ(asked.size(), 8u);
  for (auto& [cell, n] : asked) EXPECT_EQ(n, 1);
}

TEST_F(ListGrid, NoCellDataIsAskedBeforeTheWindowExists) {
  TEcTable* g = new TEcTable(form);  // no parent yet: no window
  Configure(g);
  rows = {MakeRow("a", "b", "c")};
  g->SetAllowRedraw(false);
  g->SetRowLimit(2);
  g->InvalidateTable();
  g->SetAllowRedraw(true);
  g->Rows()->SetRowHidden(1, true);
  g->Rows()->SetRowHidden(1, false);
  EXPECT_FALSE(g->HandleAllocated());
  EXPECT_EQ(AskedTotal(), 0);
  EXPECT_EQ(g->RowArray().Count, 0);

  g->SetParent(form);
  g->SetBounds(10, 170, 400, 60);
  ShowAndWait(form);
  (void)Grab(g);
  EXPECT_GT(AskedTotal(), 0);
}

TEST_F(ListGrid, SetRowLimitIgnoresValuesNotAboveTheLockedRows) {
  std::vector<TEcTblActions> changes;
  grid->OnRowsChanged = [&](TObject*, int, int, TEcTblActions a) { changes.push_back(a); };
  grid->SetRowLimit(5);
  ASSERT_EQ(grid->GetRowLimit(), 5);
  for (int v : {1, 0, -3, 5}) {
    grid->SetRowLimit(v);
    EXPECT_EQ(grid->GetRowLimit(), 5) << v;
  }
  grid->SetLockedRows(3);
  grid->SetRowLimit(3);
  EXPECT_EQ(grid->GetRowLimit(), 5);
  grid->SetRowLimit(4);
  EXPECT_EQ(grid->GetRowLimit(), 4);
  EXPECT_TRUE(changes.empty());  // a new limit is a general change, not reported per row
  // The active and top rows follow a shrinking grid.
  grid->SetLockedRows(1);
  grid->SetRowLimit(10);
  grid->SetActiveRow(9);
  grid->SetRowLimit(3);
  EXPECT_EQ(grid->ActiveRow(), 2);
}

TEST_F(ListGrid, RowOutOfBoundsIsReported) {
  grid->SetRowLimit(3);
  struct Probe {
    const char* what;
    std::function<void()> call;
  } probes[] = {
      {"hidden flag of RowLimit", [&] { (void)grid->Rows()->GetRowHidden(3); }},
      {"height of -1", [&] { (void)grid->Rows()->GetRowHeight(-1); }},
      {"hiding RowLimit", [&] { grid->Rows()->SetRowHidden(3, true); }},
      {"deleting RowLimit", [&] { grid->Rows()->Delete(3); }},
      {"inserting beyond RowLimit", [&] { grid->Rows()->Insert(4, TRowStyle{}); }},
  };
  for (auto& p : probes) {
    SCOPED_TRACE(p.what);
    try {
      p.call();
      ADD_FAILURE() << "no error";
    } catch (const EEcTableError& e) {
      EXPECT_EQ(e.Message(), "Tabellraden finns inte");
    }
  }
  grid->Rows()->Insert(3, TRowStyle{});  // inserting at RowLimit appends
  EXPECT_EQ(grid->GetRowLimit(), 4);
}

TEST_F(ListGrid, DisplayArraysGrowAndKeepTheEndOffset) {
  grid->Rows()->SetDefHeight(5);  // 30 rows on a 150-pixel grid, beyond the first capacity of 11
  grid->SetRowLimit(100);
  ShowAndWait(form);
  const auto& a = grid->RowArray();
  EXPECT_EQ(a.Count, 30);
  EXPECT_GE(a.Capacity, a.Count);
  EXPECT_EQ(a.EndOffset(), 150);
  EXPECT_EQ(a.Entries[29].Number, 29);
  int r = -1, c = -1;
  EXPECT_EQ(grid->CalcRowColFromXY(40, 12, r, c), otrInMain);
  EXPECT_EQ(r, 2);
  EXPECT_EQ(c, 1);
  // Right of the last column, left of the vertical bar these rows need.
  EXPECT_EQ(grid->CalcRowColFromXY(grid->ClientWidth() - 3, 12, r, c), otrInUnused);
  EXPECT_EQ(c, -1);
  EXPECT_EQ(grid->CalcRowColFromXY(-1, 12, r, c), otrOutside);
  EXPECT_EQ(c, -2);
}

TEST_F(ListGrid, CellsWithoutComponentsFillWithTheGridColourAndDrawLines) {
  TEcTable* g = Place<TEcTable>(form, form, 10, 170, 200, 60);
  g->SetBorderStyle(bsNone);
  g->SetScrollBars(ssNone);  // rows 1 and 2 fill the grid exactly
  g->Rows()->SetDefHeight(kRowHeight);
  g->Columns()->SetWidth(0, 30);
  g->Columns()->SetWidth(1, 100);
  g->SetColor(clYellow);
  g->GridPenSet()->NormalGrid()->SetStyle(psSolid);
  g->GridPenSet()->NormalGrid()->SetNormalColor(clRed);
  ShowAndWait(form);
  g->SetActiveRow(2);
  QImage img = Grab(g);
  testsupport::SaveGrab(img, "ectable_nocells");
  // Row 1, column 1: the grid's colour, the normal grid's lines on the last pixel column and row.
  EXPECT_EQ(PixelAt(img, 60, kRowHeight + 5), Rgb(clYellow));
  EXPECT_EQ(PixelAt(img, 129, kRowHeight + 5), Rgb(clRed));
  EXPECT_EQ(PixelAt(img, 60, 2 * kRowHeight - 1), Rgb(clRed));
  EXPECT_EQ(PixelAt(img, 5, kRowHeight + 5), Rgb(clBtnFace));  // locked column
}

}  // namespace
