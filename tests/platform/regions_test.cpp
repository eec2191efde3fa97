/*
 * Checks regions by asking which pixels they contain and what kind of shape each call reports.
 * Polygons, rectangles and ellipses are tested on both sides of their edges, then combined, moved
 * and compared. The last test uses a region to limit and to fill a bitmap canvas. Every region
 * created is deleted by the test that made it.
 */
#include "platform/visual/regions.h"

#include <gtest/gtest.h>

namespace {

// A pentagram drawn in one stroke: its middle pentagon is crossed twice, so
// it is outside when filled alternately and inside when filled by winding.
const TPoint kStar[] = {{100, 0}, {159, 181}, {5, 69}, {195, 69}, {41, 181}};

// A pixel belongs to the star when its centre does. In row 2 the centre line is y = 2.5, where the
// tip spans about 99.2 to 100.8: pixel 100 (centre 100.5) is in, pixel 101 (101.5) is out.
TEST(Regions, StarPolygonHitTable) {
  HRGN alternate = CreatePolygonRgn(kStar, 5, ALTERNATE);
  HRGN winding = CreatePolygonRgn(kStar, 5, WINDING);
  ASSERT_NE(alternate, nullptr);
  struct Case {
    int x, y;
    bool inAlternate, inWinding;
    const char* what;
  } cases[] = {
      {100, 100, false, true, "centre pentagon"},
      {100, 10, true, true, "upper point"},
      {100, 2, true, true, "near the tip, left of the tip's right edge"},
      {101, 2, false, false, "near the tip, right of its right edge"},
      {10, 69, true, true, "just below the top edge of the left arm"},
      {10, 68, false, false, "just above it"},
      {100, 69, false, true, "centre row under the arms' edge"},
      {100, 68, true, true, "upper point's row above the arms"},
      {190, 70, true, true, "right arm"},
      {194, 69, false, false, "right arm's tip, centre past the edge"},
      {50, 170, true, true, "lower left point"},
      {100, 190, false, false, "between the lower points"},
      {5, 150, false, false, "left of the lower left point"},
      {0, 0, false, false, "corner of the bounds"},
      {300, 100, false, false, "far outside"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PtInRegion(alternate, c.x, c.y), c.inAlternate) << c.what;
    EXPECT_EQ(PtInRegion(winding, c.x, c.y), c.inWinding) << c.what;
  }
  TRect box;
  EXPECT_EQ(GetRgnBox(winding, &box), COMPLEXREGION);
  // The left tip is at x = 5, but in row 69 the lower edge is already at about 5.69 at the centre
  // line. Pixel 5 (centre 5.5) misses it and 6 is the first one inside.
  EXPECT_EQ(box.Left, 6);
  EXPECT_EQ(box.Top, 2);  // the tip is narrower than a pixel centre above row 2
  EXPECT_EQ(box.Bottom, 181);
  DeleteObject(alternate);
  DeleteObject(winding);
  // Two points enclose no area, so no region is made and there is nothing to delete.
  EXPECT_EQ(CreatePolygonRgn(kStar, 2, ALTERNATE), nullptr);
}

TEST(Regions, RectanglesAndEllipsesLeaveOutTheirRightAndBottomEdge) {
  HRGN r = CreateRectRgn(10, 10, 20, 30);
  EXPECT_TRUE(PtInRegion(r, 10, 10));
  EXPECT_TRUE(PtInRegion(r, 19, 29));
  EXPECT_FALSE(PtInRegion(r, 20, 15));
  EXPECT_FALSE(PtInRegion(r, 15, 30));
  HRGN e = CreateEllipticRgn(0, 0, 40, 20);
  EXPECT_TRUE(PtInRegion(e, 20, 10));
  EXPECT_TRUE(PtInRegion(e, 0, 10));
  EXPECT_FALSE(PtInRegion(e, 40, 10));
  EXPECT_FALSE(PtInRegion(e, 1, 1));  // the corner is off the ellipse
  EXPECT_TRUE(PtInRegion(e, 20, 0));
  EXPECT_FALSE(PtInRegion(e, 20, 20));
  DeleteObject(r);
  DeleteObject(e);
}

TEST(Regions, CombineModes) {
  // Two squares that overlap in 10..20: point 5 lies in a alone, 15 in both and 25 in b alone. The
  // empty d only has to exist, since CombineRgn writes into a region already made.
  HRGN a = CreateRectRgn(0, 0, 20, 20), b = CreateRectRgn(10, 10, 30, 30), d = CreateRectRgn(0, 0, 0, 0);
  struct Case {
    int mode, kind;
    bool at5, at15, at25;  // (n, n)
  } cases[] = {{RGN_AND, SIMPLEREGION, false, true, false}, {RGN_OR, COMPLEXREGION, true, true, true},
               {RGN_XOR, COMPLEXREGION, true, false, true}, {RGN_DIFF, COMPLEXREGION, true, false, false},
               {RGN_COPY, SIMPLEREGION, true, true, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(CombineRgn(d, a, b, c.mode), c.kind) << c.mode;
    EXPECT_EQ(PtInRegion(d, 5, 5), c.at5) << c.mode;
    EXPECT_EQ(PtInRegion(d, 15, 15), c.at15) << c.mode;
    EXPECT_EQ(PtInRegion(d, 25, 25), c.at25) << c.mode;
  }
  HRGN far = CreateRectRgn(50, 50, 60, 60);
  // From here on a is empty; below it is only deleted.
  EXPECT_EQ(CombineRgn(a, a, far, RGN_AND), NULLREGION);  // the destination is a source
  DeleteObject(far);
  EXPECT_EQ(CombineRgn(d, nullptr, b, RGN_OR), RGN_ERROR);
  // Moves b from 10..30 to 15..35 across, which brings x = 34 inside and makes it equal to b2.
  EXPECT_EQ(OffsetRgn(b, 5, 0), SIMPLEREGION);
  EXPECT_TRUE(PtInRegion(b, 34, 10));
  HRGN b2 = CreateRectRgn(15, 10, 35, 30);
  EXPECT_TRUE(EqualRgn(b, b2));
  for (HRGN h : {a, b, d, b2}) DeleteObject(h);
}

TEST(Regions, SelectedRegionClipsTheCanvas) {
  TBitmap bmp(60, 60);
  HRGN e = CreateEllipticRgn(10, 10, 50, 50);
  EXPECT_EQ(SelectClipRgn(bmp.Canvas(), e), COMPLEXREGION);
  bmp.Canvas()->Brush()->SetColor(clRed);
  bmp.Canvas()->FillRect(TRect{0, 0, 60, 60});
  EXPECT_EQ(bmp.Canvas()->Pixels(30, 30), clRed);
  // Takes the clip off again, so the fill below is bounded by the region passed to it and not by
  // the canvas.
  SelectClipRgn(bmp.Canvas(), nullptr);
  // (12, 12) is within the ellipse's bounding box but outside its curve, so white here shows that
  // the clip follows the shape and not the box.
  EXPECT_EQ(bmp.Canvas()->Pixels(12, 12), clWhite);
  EXPECT_EQ(bmp.Canvas()->Pixels(55, 30), clWhite);
  TBrush blue;
  blue.SetColor(clBlue);
  EXPECT_TRUE(FillRgn(bmp.Canvas(), e, &blue));
  EXPECT_EQ(bmp.Canvas()->Pixels(30, 30), clBlue);
  EXPECT_EQ(bmp.Canvas()->Pixels(12, 12), clWhite);
  DeleteObject(e);
}

}  // namespace
