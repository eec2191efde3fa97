/*
 * Covers the cell components and what ties them to a grid: heading texts, per-cell overrides,
 * reference counts, inherited looks and painting. A cell becomes bound to a grid when it is set as
 * a column default, as the locked rows' cell or as an override, and each such use counts as one
 * reference. The binding and counting tests need no window, whereas looks taken from the grid are
 * read only after the form is shown. The paint tests draw into a bitmap and probe single pixels.
 */
#include "controls/ec/ectcell.h"

#include <gtest/gtest.h>

#include "controls/ec/ectable.h"
#include "tests/platform/winharness.h"

namespace {

using namespace winharness;

// The letters have no zero digit: 28 is 1 * 26 + 2, giving AB, and 702 is 26 * 26 + 26, giving ZZ,
// so 703 needs a third letter. Zero and negative numbers give an empty text.
TEST(EcTableCells, ColumnLetters) {
  struct {
    int n;
    const char* s;
  } cases[] = {{0, ""}, {-3, ""}, {1, "A"}, {26, "Z"}, {27, "AA"}, {28, "AB"}, {52, "AZ"}, {53, "BA"}, {702, "ZZ"},
               {703, "AAA"}};
  for (auto& c : cases) EXPECT_EQ(ColumnLetters(c.n), c.s) << c.n;
}

TEST(EcTableCells, HeadingsFollowColumnChanges) {
  TEcTCColHead h(nullptr);
  h.chColumnsChanged(1, 5, taExchange);  // no headings: nothing
  EXPECT_EQ(h.Headings()->Count(), 0);
  for (const char* s : {"a", "b", "c"}) h.Headings()->Add(s);
  // Column 5 has no heading yet, so the list is first padded with empty texts to 6 entries. The
  // exchange then moves "b" to 5 and leaves the empty text at 1.
  h.chColumnsChanged(1, 5, taExchange);
  ASSERT_EQ(h.Headings()->Count(), 6);
  EXPECT_EQ(h.Headings()->Strings(1), "");
  EXPECT_EQ(h.Headings()->Strings(5), "b");
  h.chColumnsChanged(8, 0, taInsert);  // beyond Count + 1: nothing
  EXPECT_EQ(h.Headings()->Count(), 6);
  h.chColumnsChanged(6, 0, taInsert);
  EXPECT_EQ(h.Headings()->Count(), 7);
  // Deleting "a" moves the empty text from 1 to 0.
  h.chColumnsChanged(0, 0, taDelete);
  EXPECT_EQ(h.Headings()->Strings(0), "");
  EXPECT_EQ(h.Headings()->Count(), 6);
}

TEST(EcTableCells, OverridesCountReferencesAndVanishWhenEmpty) {
  TEcTable grid(nullptr);
  TEcTCString cell(nullptr);
  TEcTableCells* o = grid.CellOverrides();
  o->SetCell(2, 2, &cell);
  o->SetCell(3, 1, &cell);
  EXPECT_EQ(cell.RefCount(), 2);
  EXPECT_EQ(cell.Table(), &grid);
  o->ResetCell(2, 2);
  EXPECT_EQ(cell.RefCount(), 1);
  EXPECT_EQ(grid.CellList().size(), 1u);
  // A null cell removes the override. It was the last reference, so the grid drops the cell from
  // its list and the record goes too.
  o->SetCell(3, 1, nullptr);
  EXPECT_EQ(cell.RefCount(), 0);
  EXPECT_TRUE(grid.CellList().empty());
  EXPECT_EQ(o->Count(), 0);

  o->SetColor(4, 4, clRed);
  EXPECT_EQ(o->Count(), 1);
  // clEcNoColor means no colour of its own, so the record has nothing left to hold and is removed.
  o->SetColor(4, 4, clEcNoColor);
  EXPECT_EQ(o->Count(), 0);

  o->InsertRow(0);  // an empty store ignores the structure changes
  o->SetAccess(5, 1, otxReadOnly);
  // The record follows its cell: row 5 becomes 6 here, then the exchange takes it from column 1 to
  // 3.
  o->InsertRow(0);
  EXPECT_EQ(o->GetAccess(6, 1), otxReadOnly);
  o->ExchangeCols(1, 3);
  EXPECT_EQ(o->GetAccess(6, 3), otxReadOnly);
  o->DeleteRow(6);
  EXPECT_EQ(o->Count(), 0);

  // A cell bound to another grid is refused.
  TEcTable other(nullptr);
  // The overrides above released the cell, so its count was 0 and another grid can take it.
  other.SetLockedRowsCell(&cell);
  o->SetCell(1, 1, &cell);
  EXPECT_EQ(o->GetCell(1, 1), nullptr);
  EXPECT_EQ(cell.Table(), &other);
}

TEST(EcTableCells, DestroyedCellIsForgottenByItsGrid) {
  TEcTable grid(nullptr);
  auto* cell = new TEcTCString(nullptr);
  grid.Columns()->SetDefaultCell(1, cell);
  grid.SetLockedRowsCell(cell);
  grid.CellOverrides()->SetCell(2, 2, cell);
  EXPECT_EQ(cell->RefCount(), 3);
  // One reference each comes from the column, the locked rows and the override. All three must be
  // cleared, or the grid would keep pointers to a deleted cell.
  delete cell;
  EXPECT_EQ(grid.Columns()->GetDefaultCell(1), nullptr);
  EXPECT_EQ(grid.LockedRowsCell(), nullptr);
  EXPECT_EQ(grid.CellOverrides()->GetCell(2, 2), nullptr);
  EXPECT_TRUE(grid.CellList().empty());
}

class CellLook : public WindowTest {};

TEST_F(CellLook, TableColourIsFetchedOnceTheGridHasAWindow) {
  TForm form(nullptr);
  auto* grid = Place<TEcTable>(&form, &form, 0, 0, 200, 100);
  grid->SetColor(clYellow);
  // Declared after the form, so it is destroyed before the grid that refers to it.
  TEcTCString cell(nullptr);
  grid->Columns()->SetDefaultCell(1, &cell);
  EXPECT_EQ(cell.GetColor(), clBtnFace);  // no window yet: the initial colour
  ShowAndWait(&form);
  EXPECT_EQ(cell.GetColor(), clYellow);
  grid->SetColor(clRed);
  EXPECT_EQ(cell.GetColor(), clRed);

  // A direct change of the cell's font makes it the cell's own.
  EXPECT_TRUE(cell.TableFont());
  // The change is made on the font object itself, not through a setter of the cell, and must still
  // end the link to the grid's font. The grid's size of 20 then no longer reaches the cell.
  cell.GetFont()->SetStyle({fsBold});
  EXPECT_FALSE(cell.TableFont());
  TFont big;
  big.SetSize(20);
  grid->SetFont(&big);
  EXPECT_NE(cell.GetFont()->Size(), 20);

  cell.GetFont()->SetSize(8);
  // 8 * 96 / 120 is 6.4, which ends up as 6.
  cell.tcChangeScale(96, 120);
  EXPECT_EQ(cell.GetFont()->Size(), 6);

  // A negative margin gives 4, while 0 is a valid margin and is kept.
  cell.SetMargin(-1);
  EXPECT_EQ(cell.Margin(), 4);
  cell.SetMargin(0);
  EXPECT_EQ(cell.Margin(), 0);
}

TEST_F(CellLook, UnsetColourPaintsAsButtonFaceAndEmptyTextOnlyTheBackground) {
  TEcTCString cell(nullptr);
  cell.SetUseASCIIZStrings(true);
  cell.SetColor(clEcNoColor);
  TFont f;
  TEcCellAttributes a;
  a.Font = &f;
  cell.ResolveAttributes(1, 1, a);
  EXPECT_EQ(a.Color, clBtnFace);
  EXPECT_EQ(a.Access, otxNormal);
  EXPECT_EQ(a.Adjust, otaCenterLeft);

  TBitmap bmp(40, 20);
  // Paint fills with the colour in the attributes, not the cell's own, which is still unset.
  a.Color = clLime;
  char empty[] = "";
  cell.Paint(bmp.Canvas(), Rect(0, 0, 40, 20), 1, 1, a, empty);
  QImage img = BitmapAccess::Image(bmp).convertToFormat(QImage::Format_RGB32);
  for (int x = 0; x < 40; x += 7)
    for (int y = 0; y < 20; y += 3) EXPECT_EQ(PixelAt(img, x, y), ColorToRGB(clLime));
}

TEST_F(CellLook, RowHeadingMarkSitsWhereItsAlignmentPutsIt) {
  // A 30 x 20 cell, margin 4, centred: size min(22, 6) = 6, corner at (12, 7).
  struct Case {
    TEcTblAdjust adjust;
    int x, y;
  } cases[] = {{otaCenter, 12, 7}, {otaTopLeft, 4, 4}, {otaBottomRight, 20, 10}};
  // Bottom right places the corner at 30 - 4 - 6 = 20 and 20 - 4 - 6 = 10.
  TForm form(nullptr);
  auto* grid = Place<TEcTable>(&form, &form, 0, 0, 200, 100);
  TEcTCRowHead cell(nullptr);
  cell.SetShowActiveRow(true);
  grid->Columns()->SetDefaultCell(0, &cell);
  ShowAndWait(&form);
  for (const Case& k : cases) {
    TBitmap bmp(30, 20);
    TFont f;
    f.SetColor(clBlack);
    TEcCellAttributes a;
    a.Font = &f;
    a.Color = clWhite;
    a.Adjust = k.adjust;
    cell.Paint(bmp.Canvas(), Rect(0, 0, 30, 20), grid->ActiveRow(), 0, a, nullptr);
    QImage img = BitmapAccess::Image(bmp).convertToFormat(QImage::Format_RGB32);
    // Three pixels down is halfway through the mark. The probes lie just inside its left edge,
    // just left of it and beyond its width of 6.
    EXPECT_EQ(PixelAt(img, k.x + 1, k.y + 3), ColorToRGB(clBlack)) << int(k.adjust);
    EXPECT_EQ(PixelAt(img, k.x - 1, k.y + 3), ColorToRGB(clWhite)) << int(k.adjust);
    EXPECT_EQ(PixelAt(img, k.x + 7, k.y + 3), ColorToRGB(clWhite)) << int(k.adjust);
  }
  // Another row shows its number, not the mark.
  TBitmap bmp(30, 20);
  TFont f;
  TEcCellAttributes a;
  a.Font = &f;
  a.Color = clWhite;
  a.Adjust = otaCenterLeft;
  cell.Paint(bmp.Canvas(), Rect(0, 0, 30, 20), grid->ActiveRow() + 1, 0, a, nullptr);
  QImage img = BitmapAccess::Image(bmp).convertToFormat(QImage::Format_RGB32);
  // Any pixel that is not white counts, since smoothed glyph edges need not be the pure text
  // colour.
  int ink = 0;
  for (int x = 0; x < 14; ++x)
    for (int y = 0; y < 20; ++y) ink += PixelAt(img, x, y) != ColorToRGB(clWhite);
  EXPECT_GT(ink, 0);  // the number "2" at the left
  for (int y = 0; y < 20; ++y) EXPECT_EQ(PixelAt(img, 20, y), ColorToRGB(clWhite));
}

}  // namespace
