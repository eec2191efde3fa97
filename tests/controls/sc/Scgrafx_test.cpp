// Bitmap drawing: transparent, tiled, centred and stretched copies, bevel
// rings and trapezoids, checked by pixels.
#include <gtest/gtest.h>

#include <memory>

#include "controls/sc/Scgrafx.h"

using namespace Scgrafx;

namespace {

// A bitmap whose every pixel tells where it came from.
std::unique_ptr<TBitmap> Pattern(int w, int h) {
  auto b = std::make_unique<TBitmap>(w, h);
  // Red holds the column and green the row: pixel (4, 3) is RGB(33, 25, 0x40). A side may have at
  // most 32 pixels, since index 31 gives 249 and index 32 would no longer fit in a byte.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b->Canvas()->SetPixels(x, y, RGB(x * 8 + 1, y * 8 + 1, 0x40));
  return b;
}

void Fill(TCanvas* c, const TRect& r, TColor col) {
  // The brush keeps this colour after the fill.
  c->Brush()->SetColor(col);
  c->FillRect(r);
}

TEST(ScBitmaps, TransparentDrawLeavesTheKeyColourUnpaintedAndRestoresTheCopyMode) {
  // Black and white are the two extremes for masks combined with AND and OR, so a drawing that
  // works for one key can still fail for the other.
  for (TColor key : {clBlack, clWhite}) {
    SCOPED_TRACE(key);
    TBitmap src(4, 4);
    Fill(src.Canvas(), Rect(0, 0, 4, 4), key);
    src.Canvas()->SetPixels(1, 1, clRed);
    src.Canvas()->SetPixels(2, 3, clLime);
    TBitmap dst(10, 10);
    Fill(dst.Canvas(), Rect(0, 0, 10, 10), clBlue);
    // Sets a known copy mode, so the check after the draw can tell that it was put back.
    dst.Canvas()->SetCopyMode(SRCCOPY);
    // The target starts at (2, 2), so the red source pixel (1, 1) lands on (3, 3) and the lime one
    // at (2, 3) on (4, 5).
    DrawTransparentBitmap(dst.Canvas(), &src, Rect(2, 2, 6, 6), Rect(0, 0, 4, 4), key);
    TCanvas* c = dst.Canvas();
    EXPECT_EQ(c->Pixels(3, 3), clRed);
    EXPECT_EQ(c->Pixels(4, 5), clLime);
    // Two key pixels inside the target, then a pixel outside it: all keep the blue background.
    EXPECT_EQ(c->Pixels(2, 2), clBlue);
    EXPECT_EQ(c->Pixels(5, 5), clBlue);
    EXPECT_EQ(c->Pixels(0, 0), clBlue);
    EXPECT_EQ(c->CopyMode(), SRCCOPY);
    // A later plain copy still copies (a left-over OR mode would mix it in).
    TBitmap red(2, 2);
    Fill(red.Canvas(), Rect(0, 0, 2, 2), clRed);
    c->CopyRect(Rect(0, 0, 2, 2), red.Canvas(), Rect(0, 0, 2, 2));
    EXPECT_EQ(c->Pixels(0, 0), clRed);
  }
}

TEST(ScBitmaps, StretchedTransparentDrawScalesTheSource) {
  TBitmap src(2, 2);
  Fill(src.Canvas(), Rect(0, 0, 2, 2), clWhite);
  src.Canvas()->SetPixels(1, 1, clRed);
  TBitmap dst(8, 8);
  Fill(dst.Canvas(), Rect(0, 0, 8, 8), clBlue);
  // Each source pixel covers 4 by 4: the red one fills 4 to 7 both ways, while (6, 1) falls on a
  // key pixel.
  StretchTransparentBitmap(dst.Canvas(), &src, Rect(0, 0, 8, 8), clWhite);
  EXPECT_EQ(dst.Canvas()->Pixels(1, 1), clBlue);
  EXPECT_EQ(dst.Canvas()->Pixels(6, 6), clRed);
  EXPECT_EQ(dst.Canvas()->Pixels(6, 1), clBlue);
}

TEST(ScBitmaps, TilingSixteenSquareIntoFortyByTwenty) {
  auto tile = Pattern(16, 16);
  TBitmap dst(50, 30);
  Fill(dst.Canvas(), Rect(0, 0, 50, 30), clBlue);
  // The area holds two and a half tiles across and one and a quarter down, so the last column and
  // row of tiles must be cropped.
  TileBitmap(dst.Canvas(), tile.get(), Rect(0, 0, 40, 20));
  // Goes over the whole bitmap, not just the tiled area, so that any spill past its edges is
  // found.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 50; ++x) {
      const TColor want = x < 40 && y < 20 ? tile->Canvas()->Pixels(x % 16, y % 16) : clBlue;
      ASSERT_EQ(dst.Canvas()->Pixels(x, y), want) << x << "," << y;
    }
}

TEST(ScBitmaps, TransparentTilingKeepsTheKeyColourOut) {
  TBitmap tile(4, 4);
  Fill(tile.Canvas(), Rect(0, 0, 4, 4), clWhite);
  tile.Canvas()->SetPixels(0, 0, clRed);
  TBitmap dst(10, 6);
  Fill(dst.Canvas(), Rect(0, 0, 10, 6), clBlue);
  // The tile repeats every 4 pixels, so red belongs at x = 0, 4 and 8 and y = 0 and 4, cropped
  // tiles included.
  TileTransparentBitmap(dst.Canvas(), &tile, Rect(0, 0, 10, 6), clWhite);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 10; ++x)
      ASSERT_EQ(dst.Canvas()->Pixels(x, y), x % 4 == 0 && y % 4 == 0 ? clRed : clBlue) << x << "," << y;
}

TEST(ScBitmaps, RealizedTilingLinesUpWithTheCanvasOrigin) {
  auto tile = Pattern(16, 16);
  TBitmap dst(40, 20);
  // The tiles are counted from the canvas origin, not from the rectangle: x = 20 takes tile column
  // 20 % 16 = 4. Areas painted separately therefore join without a seam.
  TileRealizedBitmap(dst.Canvas(), tile.get(), Rect(20, 3, 40, 16));
  EXPECT_EQ(dst.Canvas()->Pixels(20, 3), tile->Canvas()->Pixels(4, 3));
  for (int y = 3; y < 16; ++y)
    for (int x = 20; x < 40; ++x)
      ASSERT_EQ(dst.Canvas()->Pixels(x, y), tile->Canvas()->Pixels(x % 16, y % 16)) << x << "," << y;
}

TEST(ScBitmaps, CentredAndStretchedCopies) {
  auto small = Pattern(4, 4);
  TBitmap dst(20, 10);
  Fill(dst.Canvas(), Rect(0, 0, 20, 10), clBlue);
  // The margins are (20 - 4) / 2 = 8 and (10 - 4) / 2 = 3, so the copy covers 8 to 11 across and 3
  // to 6 down.
  CenterBitmap(dst.Canvas(), small.get(), Rect(0, 0, 20, 10));
  EXPECT_EQ(dst.Canvas()->Pixels(8, 3), small->Canvas()->Pixels(0, 0));
  EXPECT_EQ(dst.Canvas()->Pixels(11, 6), small->Canvas()->Pixels(3, 3));
  EXPECT_EQ(dst.Canvas()->Pixels(7, 3), clBlue);

  // Larger than the rectangle: the middle part, cropped.
  auto big = Pattern(20, 20);
  TBitmap dst2(10, 10);
  // Five pixels are cut off on each side, (20 - 10) / 2, so the first visible one is (5, 5).
  CenterBitmap(dst2.Canvas(), big.get(), Rect(0, 0, 10, 10));
  EXPECT_EQ(dst2.Canvas()->Pixels(0, 0), big->Canvas()->Pixels(5, 5));

  TBitmap dst3(8, 8);
  auto two = Pattern(2, 2);
  // The corners keep the exact source colours, with no blending between neighbours.
  StretchBitmap(dst3.Canvas(), two.get(), Rect(0, 0, 8, 8));
  EXPECT_EQ(dst3.Canvas()->Pixels(7, 7), two->Canvas()->Pixels(1, 1));
  EXPECT_EQ(dst3.Canvas()->Pixels(0, 7), two->Canvas()->Pixels(0, 1));
}

TEST(ScBitmaps, BevelRingsInsideTheRectangle) {
  TBitmap dst(10, 10);
  Fill(dst.Canvas(), Rect(0, 0, 10, 10), clBlue);
  // A width of 2 means two rings, at pixels 0 and 1 and at 8 and 9. Lowered puts the shadow at the
  // left and top.
  DrawBorder(dst.Canvas(), Rect(0, 0, 10, 10), bsLowered, 2);
  TCanvas* c = dst.Canvas();
  EXPECT_EQ(c->Pixels(9, 5), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(c->Pixels(5, 9), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(c->Pixels(0, 5), ColorToRGB(clBtnShadow));
  EXPECT_EQ(c->Pixels(5, 0), ColorToRGB(clBtnShadow));
  EXPECT_EQ(c->Pixels(1, 5), ColorToRGB(clBtnShadow));
  EXPECT_EQ(c->Pixels(8, 5), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(c->Pixels(5, 5), clBlue);
  // Drawn over the first border: raised swaps the two colours, and a width of 1 repaints only the
  // outer ring.
  DrawBorder(c, Rect(0, 0, 10, 10), bsRaised, 1);
  EXPECT_EQ(c->Pixels(9, 5), ColorToRGB(clBtnShadow));
  EXPECT_EQ(c->Pixels(0, 5), ColorToRGB(clBtnHighlight));
}

TEST(ScBitmaps, Trapezoids) {
  TTrap t;
  // A small side of 40 does not fit an end only 20 high, so it is limited to 20 and the shape
  // becomes the full rectangle.
  SetTrapezoid(t, Rect(0, 0, 100, 20), 40, tsCenter, dirRight, tdLargeToSmall);
  EXPECT_EQ(t.TopLeft, Point(0, 0));
  EXPECT_EQ(t.BottomLeft, Point(0, 20));
  EXPECT_EQ(t.TopRight, Point(100, 0));
  EXPECT_EQ(t.BottomRight, Point(100, 20));

  // Pointing up, the narrow side is the top, centred by (100 - 20) / 2 = 40.
  SetTrapezoid(t, Rect(0, 0, 100, 100), 20, tsCenter, dirUp, tdLargeToSmall);
  EXPECT_EQ(t.TopLeft, Point(40, 0));
  EXPECT_EQ(t.TopRight, Point(60, 0));
  EXPECT_EQ(t.BottomLeft, Point(0, 100));
  EXPECT_EQ(t.BottomRight, Point(100, 100));

  // Pointing left, the narrow side is the left one, and tsRight sets it against the bottom: 40 -
  // 10 = 30.
  SetTrapezoid(t, Rect(0, 0, 100, 40), 10, tsRight, dirLeft, tdLargeToSmall);
  EXPECT_EQ(t.TopLeft, Point(0, 30));
  EXPECT_EQ(t.BottomLeft, Point(0, 40));
  EXPECT_EQ(t.TopRight, Point(100, 0));

  // The filled half of a widening bar: its edges cut at x = 50.
  TTrap filled;
  // Works on the shape from the call above. Its top edge falls from y = 30 to 0 over 100 pixels,
  // so at x = 50 it is at 15; the bottom edge is level and stays at 40.
  AdjustTrapezoid(t, Rect(0, 0, 50, 40), dirLeft, filled);
  EXPECT_EQ(filled.TopLeft, Point(0, 30));
  EXPECT_EQ(filled.TopRight, Point(50, 15));
  EXPECT_EQ(filled.BottomRight, Point(50, 40));

  // Changes the shape in place and moves its corners outwards by 2 in both directions.
  InflateTrapezoid(filled, 2);
  EXPECT_EQ(filled.TopLeft, Point(-2, 28));
  EXPECT_EQ(filled.BottomRight, Point(52, 42));
}

TEST(ScBitmaps, ParentImageOfAControlWithoutParentDoesNothing) {
  TBitmap dst(4, 4);
  Fill(dst.Canvas(), Rect(0, 0, 4, 4), clBlue);
  // No parent is ever set, so there is no image to fetch, and the blue must survive the call.
  TControl lone(nullptr);
  DrawParentImage(&lone, dst.Canvas());
  EXPECT_EQ(dst.Canvas()->Pixels(1, 1), clBlue);
}

}  // namespace
