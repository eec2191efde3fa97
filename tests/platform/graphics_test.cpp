/*
 * Pins down, mostly pixel by pixel, what canvases, bitmaps, fonts, image lists and bitmap
 * resources produce. A drawing test usually builds a Surface, sets pen, brush, clip or copy mode
 * through `->`, draws, and then inspects the result with At, Count, Ink or Snapshot. Expected
 * values are rectangles and counts worked out by hand, or a second rendering made another way,
 * such as a Qt layer or a per-pixel loop. Canvas settings persist between calls, and reads obey
 * the clip and origin too, so a test that clips has to remove the clip before it inspects the
 * whole surface.
 */
#include "platform/visual/graphics.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "platform/visual/graphics_qt.h"
#include "tests/support/testsupport.h"

namespace {

// A white bitmap to draw on.
struct Surface {
  // No fill is needed here because a new bitmap starts out white. Tests that count the untouched
  // pixels rely on the default size, for example 120 * 80 less the black ones.
  explicit Surface(int w = 120, int h = 80) : bmp(w, h) {}
  // Forwards to the canvas, so in the tests `s->` draws or changes settings while `s.` inspects
  // the result.
  TCanvas* operator->() { return bmp.Canvas(); }
  // Reads through the canvas, so coordinates are relative to the viewport origin and a pixel
  // outside the clip or the bitmap gives -1. Ink, Count and Snapshot inherit this.
  TColor At(int x, int y) { return bmp.Canvas()->Pixels(x, y); }
  // Bounding box of the pixels that differ from `bg` (empty when none).
  TRect Ink(TColor bg = clWhite) {
    // Starts inside out, with left and top at the far edges and right and bottom at 0, so the
    // first differing pixel sets all four sides.
    TRect box{bmp.Width(), bmp.Height(), 0, 0};
    for (int y = 0; y < bmp.Height(); ++y)
      for (int x = 0; x < bmp.Width(); ++x)
        if (At(x, y) != bg) {
          box.Left = std::min(box.Left, x);
          box.Top = std::min(box.Top, y);
          // Right and bottom are exclusive, hence the + 1: a single pixel at (4, 4) gives the box
          // (4, 4, 5, 5).
          box.Right = std::max(box.Right, x + 1);
          box.Bottom = std::max(box.Bottom, y + 1);
        }
    // With no ink the box is still inside out; returning TRect{} instead lets tests compare
    // against one fixed empty value.
    return IsRectEmpty(box) ? TRect{} : box;
  }
  // Compares with the stored RGB value, so a system colour must go through ColorToRGB before it is
  // counted.
  int Count(TColor c) {
    int n = 0;
    for (int y = 0; y < bmp.Height(); ++y)
      for (int x = 0; x < bmp.Width(); ++x) n += At(x, y) == c;
    return n;
  }
  // Fills with a pattern of distinct colours, so raster operations show.
  void Pattern() {
    // Red follows the column, green the row and blue a mix of both, so displaced pixels show up.
    // Pixel (2, 3), for instance, becomes RGB(14, 33, 5), as 2 ^ 3 is 1.
    for (int y = 0; y < bmp.Height(); ++y)
      for (int x = 0; x < bmp.Width(); ++x) bmp.Canvas()->SetPixels(x, y, RGB(x * 7, y * 11, (x ^ y) * 5));
  }
  // Row by row from the top, so pixel (x, y) sits at index y * width + x. Tests index the result
  // that way: on an 8 x 8 surface, element 63 is (7, 7).
  std::vector<TColor> Snapshot() {
    std::vector<TColor> v;
    for (int y = 0; y < bmp.Height(); ++y)
      for (int x = 0; x < bmp.Width(); ++x) v.push_back(At(x, y));
    return v;
  }
  TBitmap bmp;
};

::testing::AssertionResult Inside(const TRect& inner, const TRect& outer) {
  // Shared edges count as inside. An empty Ink is (0, 0, 0, 0), which fails against any outer
  // rectangle starting right of or below the origin, so a drawing that left nothing does not pass
  // there.
  if (inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
      inner.Bottom <= outer.Bottom)
    return ::testing::AssertionSuccess();
  // Prints both rectangles, which a plain bool inside EXPECT_TRUE could not do.
  return ::testing::AssertionFailure()
         << "(" << inner.Left << "," << inner.Top << "," << inner.Right << "," << inner.Bottom
         << ") not inside (" << outer.Left << "," << outer.Top << "," << outer.Right << ","
         << outer.Bottom << ")";
}

}  // namespace

// ---------------------------------------------------------------- geometry

TEST(Geometry, RectHelpersKeepRightAndBottomExclusive) {
  TRect r = Rect(10, 10, 20, 20);
  EXPECT_TRUE(PtInRect(r, Point(10, 10)));
  EXPECT_FALSE(PtInRect(r, Point(20, 15)));
  EXPECT_FALSE(PtInRect(r, Point(15, 20)));

  TRect out;
  // The overlap takes the larger left and top and the smaller right and bottom: 15 and 10, then 20
  // and 12.
  EXPECT_TRUE(IntersectRect(out, r, Rect(15, 5, 30, 12)));
  EXPECT_EQ(out, Rect(15, 10, 20, 12));
  // Loaded with a non-empty value first, so the next check shows that a failed intersection clears
  // the output rather than leaving it as it was.
  out = Rect(1, 2, 3, 4);
  EXPECT_FALSE(IntersectRect(out, r, Rect(20, 10, 30, 20)));  // touching is not overlapping
  EXPECT_EQ(out, TRect{});

  // An empty rectangle adds nothing to a union. Were its corner counted, the result would stretch
  // to (0, 0, 20, 20).
  EXPECT_TRUE(UnionRect(out, r, Rect(0, 0, 0, 0)));
  EXPECT_EQ(out, r);
  // Each amount applies to both sides, and a negative one shrinks: 10 - 2 and 20 + 2 across, 10 +
  // 3 and 20 - 3 down.
  InflateRect(r, 2, -3);
  EXPECT_EQ(r, Rect(8, 13, 22, 17));
  OffsetRect(r, -8, 1);
  // Bounds takes a width and a height, so (0, 14, 14, 18) is written here as 14 wide and 4 high.
  EXPECT_EQ(r, Bounds(0, 14, 14, 4));
}

// ---------------------------------------------------------------- colours

TEST(Colors, SystemColoursResolveThroughTheClassicTable) {
  // System colours are negative numbers and so differ from every plain RGB value; ColorToRGB has
  // to resolve them before they can be compared with pixels.
  EXPECT_LT(clBtnFace, 0);
  EXPECT_EQ(ColorToRGB(clBtnFace), RGB(212, 208, 200));
  EXPECT_EQ(ColorToRGB(clBtnShadow), RGB(128, 128, 128));
  EXPECT_EQ(ColorToRGB(clWindow), clWhite);
  EXPECT_EQ(ColorToRGB(clRed), clRed);

  Surface s(4, 4);
  s->Brush()->SetColor(clHighlight);
  s->FillRect(Rect(0, 0, 4, 4));
  // The brush accepts the system colour as it is, but the image holds the resolved RGB value.
  EXPECT_EQ(s.At(1, 1), ColorToRGB(clHighlight));
}

TEST(Colors, NamesAndNumbersRoundTrip) {
  // Covers system colours, plain colours and the special values clNone and clDefault, each of
  // which must survive the trip through text.
  for (TColor c : {clBtnFace, clBlack, clNone, clDefault, clWindowText, clMoneyGreen})
    EXPECT_EQ(StringToColor(ColorToString(c)), c) << ColorToString(c);
  // The digits run blue, green, red: RGB(1, 2, 3) is stored as 0x030201, with red in the lowest
  // byte.
  EXPECT_EQ(ColorToString(RGB(1, 2, 3)), "$00030201");
  EXPECT_EQ(StringToColor("$00030201"), RGB(1, 2, 3));
  EXPECT_EQ(StringToColor("clbtnface"), clBtnFace);
  EXPECT_THROW(StringToColor("clNoSuchColour"), EConvertError);
  // The bad digit comes last, so a parser that stopped at the first non-hex character and kept $12
  // would fail here.
  EXPECT_THROW(StringToColor("$12G"), EConvertError);
}

// ---------------------------------------------------------------- fonts

TEST(Font, PointsAndPixelHeightsAt96Dpi) {
  TFont f;
  // A negative height is the size in points times 96 / 72, rounded: 8 points is 10.67 and gives
  // -11, 12 points gives -16, and -13 converts back as 9.75, which is 10 points.
  EXPECT_EQ(f.Name(), "MS Sans Serif");
  EXPECT_EQ(f.Size(), 8);
  EXPECT_EQ(f.Height(), -11);
  f.SetSize(12);
  EXPECT_EQ(f.Height(), -16);
  f.SetHeight(-13);
  EXPECT_EQ(f.Size(), 10);
}

TEST(Font, ChangeNotificationFiresOnRealChangesOnly) {
  TFont f;
  int changes = 0;
  f.OnChange = [&](TObject*) { ++changes; };
  f.SetColor(clRed);
  f.SetColor(clRed);
  f.SetStyle({fsBold, fsItalic});
  // The style is a set, so the same members in another order are no change. Together with the
  // repeated red this leaves two notifications from four calls.
  f.SetStyle({fsItalic, fsBold});
  EXPECT_EQ(changes, 2);
  TFont g;
  g.Assign(f);
  EXPECT_TRUE(g.SameAs(f));
  EXPECT_TRUE(g.Style().Contains(fsBold));
  // Assign compares before it notifies, so assigning an equal font stays silent. This keeps
  // listeners from repainting for nothing.
  f.Assign(g);  // equal already
  EXPECT_EQ(changes, 2);
}

TEST(Font, WindowsFacesMapToInstalledFaces) {
  struct Row {
    const char* windows;
    const char* installed;
  } rows[] = {
      {"Arial", "Liberation Sans"},         {"MS Sans Serif", "Liberation Sans"},
      {"Tahoma", "Liberation Sans"},        {"Times New Roman", "Liberation Serif"},
      {"Courier New", "Liberation Mono"},   {"No Such Face", "Liberation Sans"},
      {"DejaVu Sans", "DejaVu Sans"},
  };
  // The Windows names map to Liberation faces, an unknown name falls back to the sans face, and a
  // name that is itself an installed face passes through unchanged.
  for (const Row& r : rows) EXPECT_EQ(MapFontFace(r.windows), r.installed) << r.windows;
}

TEST(Font, BiggerAndBoldTextMeasuresWider) {
  Surface s;
  s->Font()->SetName("Arial");
  s->Font()->SetSize(8);
  int w8 = s->TextWidth("Conference");
  int h8 = s->TextHeight("Conference");
  s->Font()->SetSize(16);
  // The size doubles, but only half as much again is demanded, because glyph widths and heights
  // are rounded to whole pixels and need not double exactly.
  EXPECT_GT(s->TextWidth("Conference"), w8 * 3 / 2);
  EXPECT_GT(s->TextHeight("Conference"), h8 * 3 / 2);
  int plain = s->TextWidth("Conference");
  s->Font()->SetStyle({fsBold});
  EXPECT_GT(s->TextWidth("Conference"), plain);
  EXPECT_EQ(s->TextExtent("Conference").cx, s->TextWidth("Conference"));

  // A positive height is the whole cell, a negative one the characters alone.
  s->Font()->SetHeight(20);
  EXPECT_NEAR(s->TextHeight("Conference"), 20, 1);
  s->Font()->SetHeight(-20);
  EXPECT_GT(s->TextHeight("Conference"), 21);

  EXPECT_TRUE(s->TextMetrics().tmPitchAndFamily & TMPF_TRUETYPE);
  // This flag reads backwards, as in Windows: set means variable pitch, so the fixed-width Courier
  // New below must have it clear.
  EXPECT_TRUE(s->TextMetrics().tmPitchAndFamily & TMPF_FIXED_PITCH);  // variable pitch
  s->Font()->SetName("Courier New");
  EXPECT_FALSE(s->TextMetrics().tmPitchAndFamily & TMPF_FIXED_PITCH);
}

// ---------------------------------------------------------------- lines and shapes

TEST(Canvas, LineLeavesItsEndPointUnpainted) {
  // The rows cover both directions along each axis, an exact diagonal, a steep line and a shallow
  // one, as each can go wrong at its end in its own way.
  struct Row {
    TPoint a, b;
  } rows[] = {
      {{5, 5}, {25, 5}},   {{25, 8}, {5, 8}},   {{10, 2}, {10, 30}}, {{12, 30}, {12, 2}},
      {{5, 5}, {25, 25}},  {{40, 30}, {30, 2}}, {{3, 40}, {60, 33}},
  };
  for (const Row& r : rows) {
    Surface s;
    s->Pen()->SetColor(clBlack);
    s->MoveTo(r.a.X, r.a.Y);
    s->LineTo(r.b.X, r.b.Y);
    SCOPED_TRACE(testing::Message() << "(" << r.a.X << "," << r.a.Y << ")-(" << r.b.X << "," << r.b.Y << ")");
    EXPECT_EQ(s.At(r.a.X, r.a.Y), clBlack);
    EXPECT_EQ(s.At(r.b.X, r.b.Y), clWhite);
    // A line has one pixel for each step along its longer axis, with the end left out. From (40,
    // 30) to (30, 2) that is max(10, 28), so 28 pixels.
    EXPECT_EQ(s.Count(clBlack), std::max(std::abs(r.b.X - r.a.X), std::abs(r.b.Y - r.a.Y)));
    // The pen still moves to the unpainted end, so a following LineTo starts there and paints it.
    EXPECT_EQ(s->PenPos(), r.b);
  }
}

TEST(Canvas, AWidePensExtraPixelsGoAboveAndLeftOfTheLine) {
  // Width w covers w/2 pixels before the line's own row or column and
  // (w - 1)/2 after it, so an even width at the last row shows whole.
  struct Row {
    // For width 4 the line at row 20 covers rows 18 to 21: two before it and one after.
    int width, before, after;
  } rows[] = {{2, 1, 0}, {3, 1, 1}, {4, 2, 1}, {5, 2, 2}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "width " << r.width);
    Surface s(60, 40);
    s->Pen()->SetColor(clBlack);
    s->Pen()->SetWidth(r.width);
    s->MoveTo(10, 20);
    s->LineTo(50, 20);
    // Reads one column in the middle of the line, well away from its ends, so only the thickness
    // is measured.
    for (int y = 10; y < 30; ++y)
      EXPECT_EQ(s.At(30, y), y >= 20 - r.before && y <= 20 + r.after ? clBlack : clWhite) << "row " << y;
    Surface v(60, 40);
    v->Pen()->SetColor(clBlack);
    v->Pen()->SetWidth(r.width);
    v->MoveTo(30, 5);
    v->LineTo(30, 35);
    for (int x = 20; x < 40; ++x)
      EXPECT_EQ(v.At(x, 20), x >= 30 - r.before && x <= 30 + r.after ? clBlack : clWhite) << "column " << x;
  }
  Surface last(60, 20);
  last->Pen()->SetColor(clBlack);
  last->Pen()->SetWidth(2);
  last->MoveTo(0, 19);
  last->LineTo(60, 19);
  // Width 2 at row 19 covers rows 18 and 19. If the extra row went below the line instead, it
  // would fall off the 20-row bitmap and only 60 pixels would be black.
  EXPECT_EQ(last.Count(clBlack), 2 * 60);
}

TEST(Canvas, PolylineJoinsWithoutGapsAndLeavesTheLastPoint) {
  Surface s;
  s->Polyline({{2, 2}, {10, 2}, {10, 10}, {2, 10}});
  // Three segments of 8 pixels each. Each leaves out its own end and the next one starts there, so
  // corners are painted once and only the final point stays white.
  EXPECT_EQ(s.Count(clBlack), 24);
  EXPECT_EQ(s.At(10, 2), clBlack);
  EXPECT_EQ(s.At(2, 10), clWhite);
}

TEST(Canvas, XorAndNotPenModesUndoThemselves) {
  // Each of these modes is its own inverse for a given pixel, so a second identical pass restores
  // the image, provided both passes touch each pixel equally often.
  for (TPenMode mode : {pmXor, pmNot, pmNotXor}) {
    Surface s;
    s.Pattern();
    auto before = s.Snapshot();
    s->Pen()->SetMode(mode);
    s->Pen()->SetColor(clYellow);
    // The clear brush keeps the rectangle's interior out of it, so only pen pixels are tested.
    s->Brush()->SetStyle(bsClear);
    for (int pass = 0; pass < 2; ++pass) {
      s->MoveTo(3, 70);
      s->LineTo(110, 4);
      s->Rectangle(20, 20, 60, 50);
      // Checked after the first pass, because a mode that drew nothing at all would also leave the
      // picture unchanged at the end.
      if (pass == 0) {
        EXPECT_NE(s.Snapshot(), before) << mode;
      }
    }
    EXPECT_EQ(s.Snapshot(), before) << mode;
  }
}

TEST(Canvas, XorPenGivesTheBitwiseXorOfPenAndPixel) {
  Surface s;
  s->Brush()->SetColor(RGB(0x30, 0x0F, 0xF0));
  s->FillRect(Rect(0, 0, 20, 20));
  s->Pen()->SetMode(pmXor);
  s->Pen()->SetColor(RGB(0xFF, 0x0F, 0x0F));
  s->MoveTo(0, 5);
  s->LineTo(20, 5);
  // Channel by channel: 0x30 ^ 0xFF is 0xCF, 0x0F ^ 0x0F is 0, and 0xF0 ^ 0x0F is 0xFF.
  EXPECT_EQ(s.At(4, 5), RGB(0xCF, 0x00, 0xFF));
}

TEST(Canvas, RectangleOutlinesInsideItsRightAndBottomEdges) {
  Surface s;
  s->Pen()->SetColor(clRed);
  s->Brush()->SetColor(clBlue);
  s->Rectangle(2, 3, 12, 9);
  EXPECT_EQ(s.Ink(), Rect(2, 3, 12, 9));
  for (TPoint corner : {Point(2, 3), Point(11, 3), Point(2, 8), Point(11, 8)})
    EXPECT_EQ(s.At(corner.X, corner.Y), clRed);
  EXPECT_EQ(s.At(3, 4), clBlue);
  EXPECT_EQ(s.At(10, 7), clBlue);
  // The rectangle is 10 x 6; its one-pixel outline takes a column and a row on every side, leaving
  // 8 x 4 for the brush.
  EXPECT_EQ(s.Count(clBlue), 8 * 4);
}

TEST(Canvas, RectangleWithoutPenFillsOneShortOfRightAndBottom) {
  Surface s;
  s->Pen()->SetStyle(psClear);
  s->Brush()->SetColor(clBlue);
  s->Rectangle(2, 3, 12, 9);
  // The fill stops after column 10 and row 7, while the same rectangle with a pen reaches column
  // 11 and row 8. Code that needs the full area without an outline should use FillRect.
  EXPECT_EQ(s.Ink(), Rect(2, 3, 11, 8));
}

TEST(Canvas, FillRectCoversExactlyTheRectangleWhateverThePenMode) {
  Surface s;
  // If FillRect obeyed the pen mode, the green would be XORed with the white surface and the count
  // of green below would be 0.
  s->Pen()->SetMode(pmXor);
  s->Brush()->SetColor(clGreen);
  s->FillRect(Rect(4, 5, 14, 9));
  EXPECT_EQ(s.Ink(), Rect(4, 5, 14, 9));
  EXPECT_EQ(s.Count(clGreen), 40);

  Surface f;
  f->Brush()->SetColor(clBlack);
  f->FrameRect(Rect(4, 5, 14, 9));
  EXPECT_EQ(f.Ink(), Rect(4, 5, 14, 9));
  // FrameRect draws with the brush, not the pen: two full rows of 10, plus two side columns of 2
  // between them.
  EXPECT_EQ(f.Count(clBlack), 2 * 10 + 2 * 2);

  Surface c;
  // A clear brush turns FillRect into a no-op; it does not erase to white.
  c->Brush()->SetStyle(bsClear);
  c->FillRect(Rect(0, 0, 20, 20));
  EXPECT_EQ(c.Ink(), TRect{});
}

TEST(Canvas, EllipseStaysInsideItsBoundingBoxAndTouchesAllFourSides) {
  Surface s;
  s->Brush()->SetColor(clYellow);
  s->Ellipse(10, 10, 50, 30);
  EXPECT_EQ(s.Ink(), Rect(10, 10, 50, 30));
  EXPECT_EQ(s.At(30, 20), clYellow);
  EXPECT_EQ(s.At(10, 10), clWhite);  // corners are outside the curve
}

TEST(Canvas, ArcAndPieRunCounterClockwiseBetweenTheirRadials) {
  // From the radial through the right (3 o'clock) to the one through the top:
  // the upper-right quarter only.
  Surface a;
  // The last four numbers are two points that only give directions from the centre (40, 40): (80,
  // 40) lies to the right and (40, 0) straight up. Neither needs to be on the curve.
  a->Arc(10, 10, 70, 70, 80, 40, 40, 0);
  TRect ink = a.Ink();
  EXPECT_TRUE(Inside(ink, Rect(38, 10, 70, 42)));
  // A quarter of this circle is about 30 pixels wide, so 25 rules out an arc cut short, which the
  // bounds check alone would let through.
  EXPECT_GE(ink.Width(), 25);

  Surface p;
  p->Brush()->SetColor(clRed);
  // The same two radials in the opposite order give the complementary part, since the direction of
  // travel stays counterclockwise.
  p->Pie(10, 10, 70, 70, 40, 0, 80, 40);  // top to right: three quarters
  EXPECT_EQ(p.At(55, 25), clWhite);       // the upper-right quarter stays empty
  EXPECT_EQ(p.At(25, 25), clRed);
  EXPECT_EQ(p.At(25, 55), clRed);
  EXPECT_EQ(p.At(55, 55), clRed);
}

TEST(Canvas, PolygonFillsWithTheBrushAndOutlinesWithThePen) {
  Surface s;
  s->Brush()->SetColor(clLime);
  s->Polygon({{10, 10}, {40, 10}, {40, 30}, {10, 30}});
  // Polygon corners are themselves painted, so the ink runs through column 40 and row 30 and its
  // exclusive edges are 41 and 31. Rectangle, by contrast, stops one short of the right and bottom
  // it is given.
  EXPECT_EQ(s.Ink(), Rect(10, 10, 41, 31));
  EXPECT_EQ(s.At(40, 30), clBlack);
  EXPECT_EQ(s.At(20, 20), clLime);
}

// Fills through the coverage layer: a pixel is filled when a layer of the
// shape's own bounds, painted without antialiasing, covers it; many shapes,
// clipped and not, over a patterned surface so XOR shows every pixel.
TEST(Canvas, FilledShapesCoverExactlyTheLayersPixels) {
  // A fixed seed gives the same shapes on each run, so the shape number in a failure message is
  // enough to find the case again.
  std::uint32_t seed = 12345;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    // Takes the upper half of the seed, since the low bits of such a generator repeat quickly. The
    // result runs from 0 to n - 1, so n must be positive.
    return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(n));
  };
  // The pixels a layer over `bounds` (cut to the clip's bounding rectangle)
  // gives the path, in surface coordinates.
  auto reference = [](const QPainterPath& path, QRect bounds, const QRect& clip) {
    bounds &= clip;
    std::vector<QPoint> out;
    // Returns before the layer is made: a QImage of empty size is null and cannot be painted on.
    if (bounds.isEmpty()) return out;
    QImage layer(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing, false);
    // The path is in surface coordinates while the layer starts at (0, 0), so everything shifts by
    // the top left of the bounds; the push_back below adds it back.
    p.translate(-bounds.left(), -bounds.top());
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPath(path);
    // Painting must be finished before the layer's pixels are read.
    p.end();
    for (int y = 0; y < bounds.height(); ++y)
      for (int x = 0; x < bounds.width(); ++x)
        if (qAlpha(layer.pixel(x, y)) >= 128) out.push_back(bounds.topLeft() + QPoint(x, y));
    return out;
  };
  // Every third shape is clipped and every fourth is an ellipse. As 3 and 4 share no factor, each
  // run of 12 shapes holds all four combinations.
  for (int shape = 0; shape < 300; ++shape) {
    SCOPED_TRACE(shape);
    Surface s(90, 70);
    s.Pattern();
    const std::vector<TColor> before = s.Snapshot();
    const bool clipped = shape % 3 == 0;
    const QRect clip = clipped ? QRect(10 + next(20), 8 + next(20), 30 + next(30), 20 + next(30)) : QRect(0, 0, 90, 70);
    // QRect's right() and bottom() are the last column and row inside, while TRect's are
    // exclusive. A clip starting at 10 and 30 wide has right() 39, so 40 is passed.
    if (clipped) s->SetClipRect(Rect(clip.left(), clip.top(), clip.right() + 1, clip.bottom() + 1));
    s->Pen()->SetStyle(psClear);
    s->Pen()->SetMode(pmXor);
    // XOR with white flips all 24 colour bits, so each covered pixel is sure to change, and one
    // painted twice would flip back and be counted as wrong.
    s->Brush()->SetColor(static_cast<TColor>(0x00FFFFFF));
    std::vector<QPoint> expected;
    if (shape % 4 != 3) {
      // A polygon of 3 to 7 corners, some outside the surface.
      std::vector<TPoint> pts;
      QPolygon poly;
      const int n = 3 + next(5);
      for (int i = 0; i < n; ++i) {
        // Gives x from -10 to 99 and y from -10 to 79, so corners can fall beyond all four sides
        // of the 90 x 70 surface.
        pts.push_back({next(110) - 10, next(90) - 10});
        poly << QPoint(pts.back().X, pts.back().Y);
      }
      s->Polygon(pts);
      QPainterPath path;
      path.addPolygon(poly);
      path.closeSubpath();
      // Random corners often make the outline cross itself. Under this rule areas enclosed twice
      // stay empty, and the reference has to follow the same rule as Polygon.
      path.setFillRule(Qt::OddEvenFill);
      // The margin of one pixel keeps the layer from cutting off pixels on the very edge of the
      // shape.
      expected = reference(path, poly.boundingRect().adjusted(-1, -1, 1, 1), clip);
    } else {
      // Right and bottom lie at least 2 beyond left and top, so the reference ellipse below is
      // never narrower or lower than 1.
      const int l = next(80) - 5, t = next(60) - 5, r = l + 2 + next(40), b = t + 2 + next(30);
      s->Ellipse(l, t, r, b);
      QPainterPath path;
      // The curve runs from the centre of the first pixel to the centre of the last: with l = 10
      // and r = 50 it spans 10.5 to 49.5, which is 39 wide.
      path.addEllipse(QRectF(l + 0.5, t + 0.5, r - l - 1, b - t - 1));
      expected = reference(path, path.boundingRect().toAlignedRect().adjusted(-2, -2, 2, 2), clip);
    }
    std::vector<TColor> want = before;
    for (const QPoint& q : expected) {
      TColor& c = want[static_cast<std::size_t>(q.y() * 90 + q.x())];
      c = static_cast<TColor>(c ^ 0xFFFFFF);
    }
    // The clip has to go before the snapshot, since pixels outside it would read as -1 instead of
    // their colour.
    s->SelectClipRegion(nullptr);
    const std::vector<TColor> got = s.Snapshot();
    int wrong = 0;
    // Counts the differences and reports once per shape, rather than failing separately for up to
    // 6300 pixels.
    for (std::size_t i = 0; i < got.size(); ++i) wrong += got[i] != want[i];
    EXPECT_EQ(wrong, 0);
  }
}

TEST(Canvas, StyledPenFillsItsGapsOnlyWithAnOpaqueBrush) {
  Surface opaque;
  opaque->Pen()->SetStyle(psDot);
  opaque->Brush()->SetColor(clRed);
  opaque->MoveTo(0, 5);
  opaque->LineTo(60, 5);
  // Black and red together fill all 60 pixels, so no gap of the dotted line let the white surface
  // through.
  EXPECT_EQ(opaque.Count(clBlack) + opaque.Count(clRed), 60);
  EXPECT_GT(opaque.Count(clRed), 20);

  Surface clear;
  clear->Pen()->SetStyle(psDot);
  clear->Brush()->SetStyle(bsClear);
  clear->MoveTo(0, 5);
  clear->LineTo(60, 5);
  // The brush decides only what happens in the gaps; the dots themselves fall on equally many
  // pixels either way.
  EXPECT_EQ(clear.Count(clBlack), opaque.Count(clBlack));
  EXPECT_EQ(clear.Count(clWhite), 120 * 80 - clear.Count(clBlack));
}

TEST(Canvas, FocusRectangleDrawnTwiceVanishes) {
  Surface s;
  s.Pattern();
  auto before = s.Snapshot();
  // Over a patterned surface the second call can bring the picture back only by undoing the first,
  // not by painting a background colour. Callers erase a focus rectangle by drawing the same
  // rectangle again.
  s->DrawFocusRect(Rect(5, 5, 40, 30));
  EXPECT_NE(s.Snapshot(), before);
  s->DrawFocusRect(Rect(5, 5, 40, 30));
  EXPECT_EQ(s.Snapshot(), before);
}

TEST(Canvas, PixelsReadBackAndOutsideIsInvalid) {
  Surface s(10, 10);
  s->SetPixels(3, 4, clTeal);
  EXPECT_EQ(s.At(3, 4), clTeal);
  // On a 10-pixel-wide surface column 9 is the last one, so 10 is already outside.
  EXPECT_EQ(s.At(10, 4), -1);
  EXPECT_EQ(s.At(-1, 0), -1);
  TCanvas loose;  // nothing attached: draws nothing, still measures
  loose.FillRect(Rect(0, 0, 5, 5));
  EXPECT_EQ(loose.Pixels(0, 0), -1);
  EXPECT_GT(loose.TextWidth("abc"), 0);
}

TEST(Canvas, HatchedBrushLeavesItsGapsAlone) {
  Surface s(32, 32);
  s->Brush()->SetColor(clBlue);
  s->Brush()->SetStyle(bsCross);
  s->FillRect(Rect(0, 0, 32, 32));
  // The hatch repeats every 8 pixels, giving 4 rows and 4 columns of 32 pixels each, 256 in all.
  // Their 16 crossings are counted twice, so 240 pixels are blue.
  EXPECT_EQ(s.Count(clBlue), 32 * 4 * 2 - 16);  // four rows and four columns
  EXPECT_GT(s.Count(clWhite), 0);
}

// The down pattern of a grouped button and the dithered track of a disabled
// slider: an 8 x 8 checkerboard bitmap as the brush.
TEST(Canvas, PatternBrushFillsWithItsBitmapFromTheImageCorner) {
  TBitmap pattern(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) pattern.Canvas()->SetPixels(x, y, (x + y) % 2 ? clGray : clSilver);
  Surface s(40, 30);
  // Set before the bitmap to show that the bitmap takes precedence, and that this colour is still
  // there when the bitmap is removed at the end.
  s->Brush()->SetColor(clRed);
  s->Brush()->SetBitmap(&pattern);
  s->FillRect(Rect(3, 5, 37, 25));
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      bool inside = x >= 3 && x < 37 && y >= 5 && y < 25;
      // The pattern's side is even, so the checkerboard carries on unbroken from one tile to the
      // next and the parity of x + y holds over the whole fill: (3, 5) sums to 8 and is silver.
      TColor want = !inside ? clWhite : (x + y) % 2 ? clGray : clSilver;
      ASSERT_EQ(s.At(x, y), want) << x << "," << y;
    }

  // Shapes fill through the pattern too; the pen still outlines in its colour.
  Surface e(20, 20);
  e->Brush()->SetBitmap(&pattern);
  e->Pen()->SetColor(clBlack);
  e->Rectangle(0, 0, 20, 20);
  EXPECT_EQ(e.At(0, 0), clBlack);
  EXPECT_EQ(e.At(5, 5), clSilver);
  EXPECT_EQ(e.At(5, 6), clGray);

  // A monochrome pattern takes the text colour for black and the background for white.
  TBitmap mono(2, 1);
  mono.SetMonochrome(true);
  mono.Canvas()->SetPixels(0, 0, clBlack);
  mono.Canvas()->SetPixels(1, 0, clWhite);
  Surface m(4, 1);
  m->Brush()->SetBitmap(&mono);
  m->SetTextColor(clBlue);
  m->SetBkColor(clLime);
  m->FillRect(Rect(0, 0, 4, 1));
  EXPECT_EQ(m.At(0, 0), clBlue);
  EXPECT_EQ(m.At(1, 0), clLime);
  // The pattern is two pixels wide, so it starts again here: columns 0 and 2 take the text colour
  // and column 1 the background.
  EXPECT_EQ(m.At(2, 0), clBlue);

  // Taking the bitmap away gives the plain colour back.
  s->Brush()->SetBitmap(nullptr);
  s->FillRect(Rect(0, 0, 2, 2));
  EXPECT_EQ(s.At(1, 1), clRed);
}

TEST(Canvas, DrawingReportsTheChangedAreaInImagePixels) {
  QImage backing(50, 40, QImage::Format_RGB32);
  backing.fill(Qt::white);
  TCanvas c;
  // The canvas now draws straight into this image, which is why the test can read the result from
  // `backing` below.
  CanvasAccess::Attach(c, &backing);
  std::vector<TRect> damage;
  int changes = 0;
  CanvasAccess::SetDamageHook(c, [&](const TRect& r) { damage.push_back(r); });
  c.OnChange = [&](TObject*) { ++changes; };
  c.SetViewportOrg(Point(10, 5));
  // Given relative to the origin just set, so on the image the clip is (10, 5) to (30, 25).
  c.IntersectClipRect(Rect(0, 0, 20, 20));
  c.Brush()->SetColor(clRed);
  c.FillRect(Rect(-3, 2, 8, 30));
  ASSERT_EQ(damage.size(), 1u);
  // The clip first cuts the fill to (0, 2, 8, 20), then the origin moves it by (10, 5). The hook
  // reports what was actually touched, in image pixels, not the rectangle that was asked for.
  EXPECT_EQ(damage[0], Rect(10, 7, 18, 25));
  c.FillRect(Rect(30, 30, 40, 40));  // wholly clipped away
  // A drawing that is clipped away entirely raises neither the damage hook nor OnChange, so it
  // causes no repaint.
  EXPECT_EQ(damage.size(), 1u);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(QRgbToColor(backing.pixel(17, 24)), clRed);
  EXPECT_EQ(QRgbToColor(backing.pixel(18, 24)), clWhite);
}

// ---------------------------------------------------------------- clipping and origin

TEST(Canvas, ClippingLimitsEveryKindOfDrawing) {
  Surface s;
  s->SetClipRect(Rect(10, 10, 30, 20));
  // Cuts a hole out of the clip, leaving columns 10 to 14 and 20 to 29: 15 columns of 10 rows, the
  // 150 pixels counted below.
  s->ExcludeClipRect(Rect(15, 10, 20, 20));
  s->Brush()->SetColor(clBlack);
  s->FillRect(Rect(0, 0, 120, 80));
  // The line at row 40 and the text at row 50 both lie below the clip, so any trace of them would
  // raise the black count or stretch the ink.
  s->MoveTo(0, 40);
  s->LineTo(100, 40);
  s->TextOut(0, 50, "Outside");
  EXPECT_EQ(s->Pixels(5, 5), -1);  // reading is clipped too
  EXPECT_EQ(s->Pixels(12, 12), clBlack);
  s->SelectClipRegion(nullptr);
  EXPECT_FALSE(s->HasClip());
  EXPECT_EQ(s->ClipRect(), Rect(0, 0, 120, 80));
  EXPECT_EQ(s.Count(clBlack), 15 * 10);
  EXPECT_EQ(s.Ink(), Rect(10, 10, 30, 20));
}

TEST(Canvas, ViewportOriginShiftsDrawingAndClipFollowsAtCallTime) {
  Surface s;
  // The returned number identifies the saved state. Restoring it brings back both the origin and
  // the clip, as the checks after RestoreDC show.
  int saved = s->SaveDC();
  s->SetViewportOrg(Point(30, 20));
  s->IntersectClipRect(Rect(0, 0, 10, 10));  // image (30,20)-(40,30)
  EXPECT_EQ(s->ClipRect(), Rect(0, 0, 10, 10));
  s->Brush()->SetColor(clBlack);
  s->FillRect(Rect(-5, -5, 50, 50));
  // Reading uses the shifted origin as well: (0, 0) here is image pixel (30, 20).
  EXPECT_EQ(s->Pixels(0, 0), clBlack);
  s->RestoreDC(saved);
  EXPECT_EQ(s->ViewportOrg(), Point(0, 0));
  EXPECT_FALSE(s->HasClip());
  // Ink scans from (0, 0) over the full bitmap size, so it gives image coordinates only once the
  // origin and clip have been restored.
  EXPECT_EQ(s.Ink(), Rect(30, 20, 40, 30));
}

TEST(Canvas, ClipRegionOfTwoRectangles) {
  Surface s;
  TRegion rgn(Rect(0, 0, 10, 10));
  rgn.Union(TRegion(Rect(50, 50, 60, 55)));
  s->SelectClipRegion(&rgn);
  s->Brush()->SetColor(clBlack);
  s->FillRect(Rect(0, 0, 120, 80));
  EXPECT_EQ(s.Count(clBlack), 100 + 50);
  EXPECT_TRUE(s->RectVisible(Rect(55, 52, 56, 53)));
  // This rectangle lies within the bounding box of the two parts but touches neither, so the test
  // is made against the region itself.
  EXPECT_FALSE(s->RectVisible(Rect(20, 20, 40, 40)));
}

// ---------------------------------------------------------------- text

TEST(Text, OpaqueBrushPaintsTheTextCellAndClearBrushDoesNot) {
  Surface opaque;
  opaque->Brush()->SetColor(clYellow);
  opaque->TextOut(5, 5, "Ab");
  TSize ext = opaque->TextExtent("Ab");
  // The brush fills the cell that TextExtent reports, neither more nor less, so measuring and
  // drawing must agree to the pixel.
  EXPECT_EQ(opaque.Ink(), Bounds(5, 5, ext.cx, ext.cy));
  EXPECT_GT(opaque.Count(clBlack), 0);
  // TextOut leaves the pen at the right end of the text on the same top line, so a following piece
  // of text can continue from there.
  EXPECT_EQ(opaque->PenPos(), Point(5 + ext.cx, 5));

  Surface clear;
  clear->Brush()->SetStyle(bsClear);
  clear->TextOut(5, 5, "Ab");
  EXPECT_EQ(clear.Count(clYellow), 0);
  // One extra column is allowed on the right, where the last glyph may overhang its measured
  // width.
  EXPECT_TRUE(Inside(clear.Ink(), Bounds(5, 5, ext.cx + 1, ext.cy)));
}

TEST(Text, TextAlignMovesTheReferencePoint) {
  Surface s;
  s->Brush()->SetStyle(bsClear);
  TSize ext = s->TextExtent("Delegat");
  // The given point becomes the bottom right corner of the text, which then covers 100 - cx to 100
  // across and 60 - cy to 60 down.
  s->SetTextAlign(TA_RIGHT | TA_BOTTOM);
  s->TextOut(100, 60, "Delegat");
  EXPECT_TRUE(Inside(s.Ink(), Rect(100 - ext.cx, 60 - ext.cy, 101, 60)));
  EXPECT_GT(s.Ink().Right, 100 - 4);
}

TEST(Text, TurnedFontWritesUpwardFromTheReferencePoint) {
  Surface s(120, 120);
  s->Brush()->SetStyle(bsClear);
  // Orientation counts tenths of a degree counterclockwise, so 900 makes the text run straight up.
  s->Font()->SetOrientation(900);
  TSize ext = s->TextExtent("Talarlista");
  s->TextOut(40, 100, "Talarlista");
  TRect ink = s.Ink();
  EXPECT_GT(ink.Height(), ink.Width());
  // TextExtent measures the text as if it lay flat, so cx becomes the extent upward from row 100
  // and cy the extent to the right of column 40.
  EXPECT_TRUE(Inside(ink, Rect(40, 100 - ext.cx - 1, 40 + ext.cy + 1, 101)));
}

TEST(Text, TextRectClipsAndFillsTheWholeRectangle) {
  Surface s;
  s->Brush()->SetColor(clAqua);
  s->TextRect(Rect(10, 10, 30, 40), 12, 12, "A long text that overflows");
  EXPECT_EQ(s.Ink(), Rect(10, 10, 30, 40));
  EXPECT_GT(s.Count(clBlack), 0);
  // The two colours account for all 600 pixels, which holds only because the glyph edges are not
  // blended with the background.
  EXPECT_EQ(s.Count(clAqua) + s.Count(clBlack), 20 * 30);
}

TEST(Text, DrawTextPlacesTheTextBoxByItsAlignmentFlags) {
  const TRect cell = Rect(10, 10, 110, 70);
  struct Row {
    unsigned flags;
    int hx, vy;  // 0 left/top, 1 centre, 2 right/bottom
  } rows[] = {
      {DT_LEFT | DT_TOP, 0, 0},      {DT_CENTER | DT_TOP, 1, 0},    {DT_RIGHT | DT_TOP, 2, 0},
      {DT_LEFT | DT_VCENTER, 0, 1},  {DT_CENTER | DT_VCENTER, 1, 1}, {DT_RIGHT | DT_VCENTER, 2, 1},
      {DT_LEFT | DT_BOTTOM, 0, 2},   {DT_CENTER | DT_BOTTOM, 1, 2}, {DT_RIGHT | DT_BOTTOM, 2, 2},
  };
  for (const Row& r : rows) {
    Surface s;
    s->Font()->SetName("Arial");
    s->Font()->SetSize(10);
    s->Brush()->SetStyle(bsClear);
    TSize ext = s->TextExtent("Ja Nej");
    // DrawText takes the rectangle by reference and may change it, so each row works on a copy and
    // `cell` stays intact for the arithmetic below.
    TRect rc = cell;
    // Vertical centring and bottom alignment apply only together with DT_SINGLELINE, so the flag
    // is added for every row.
    int height = s->DrawText("Ja Nej", rc, r.flags | DT_SINGLELINE);
    int x = r.hx == 0 ? cell.Left : r.hx == 1 ? cell.Left + (cell.Width() - ext.cx) / 2 : cell.Right - ext.cx;
    int y = r.vy == 0 ? cell.Top : r.vy == 1 ? cell.Top + (cell.Height() - ext.cy) / 2 : cell.Bottom - ext.cy;
    TRect box = Bounds(x, y, ext.cx, ext.cy);
    SCOPED_TRACE(testing::Message() << "flags " << r.flags);
    TRect ink = s.Ink();
    ASSERT_FALSE(IsRectEmpty(ink));
    // Glyphs sit inside their box and reach near both of its ends.
    EXPECT_TRUE(Inside(ink, Rect(box.Left, box.Top, box.Right + 1, box.Bottom)));
    // Two pixels leave room for the blank margin a glyph may have at its side, while still
    // catching text placed at the wrong end.
    EXPECT_LE(ink.Left - box.Left, 2);
    EXPECT_LE(box.Right - ink.Right, 2);
    // The result is the distance from the top of the cell to the bottom of the text, not the
    // text's own height: with DT_BOTTOM it is the full 60.
    EXPECT_EQ(height, box.Bottom - cell.Top);
  }
}

TEST(Text, CalcRectWithWordBreakAgreesWithWhatIsDrawn) {
  const String text = "Avsluta Vorlan Control? Konferensen måste avslutas först!";
  Surface s(200, 200);
  s->Font()->SetName("Tahoma");
  s->Brush()->SetStyle(bsClear);
  // The width of 80 is the limit for wrapping. The height starts at zero because DT_CALCRECT works
  // out the bottom itself.
  TRect calc = Rect(10, 10, 90, 10);
  int h = s->DrawText(text, calc, DT_CALCRECT | DT_WORDBREAK);
  int lh = s->TextHeight("Wg");
  EXPECT_EQ(calc.Left, 10);
  EXPECT_EQ(calc.Top, 10);
  EXPECT_EQ(h, calc.Height());
  EXPECT_GE(h, 3 * lh);
  EXPECT_EQ(h % lh, 0);
  EXPECT_LE(calc.Right, 90);
  EXPECT_EQ(s.Ink(), TRect{});  // measuring draws nothing

  TRect draw = Rect(10, 10, 90, 190);
  // The same text and width without DT_CALCRECT must wrap identically, so callers can size a box
  // first and draw into it afterwards.
  EXPECT_EQ(s->DrawText(text, draw, DT_WORDBREAK), h);
  TRect ink = s.Ink();
  EXPECT_TRUE(Inside(ink, Rect(calc.Left, calc.Top, calc.Right + 1, calc.Bottom)));
  EXPECT_GT(ink.Bottom, calc.Bottom - lh);  // the last line is where it was measured
}

TEST(Text, DrawTextLinesPrefixesTabsAndEllipsis) {
  Surface s(300, 100);
  TRect r = Rect(0, 0, 300, 0);
  int lh = s->TextHeight("X");
  // A carriage return followed by a line feed counts as one break, so this makes three lines.
  // DT_CALCRECT overwrites `r`, which is why it is reset before each measurement.
  EXPECT_EQ(s->DrawText("one\r\ntwo\nthree", r, DT_CALCRECT), 3 * lh);
  r = Rect(0, 0, 300, 0);
  EXPECT_EQ(s->DrawText("one\r\ntwo", r, DT_CALCRECT | DT_SINGLELINE), lh);

  r = Rect(0, 0, 300, 0);
  // A single & marks the next character and takes no room. With DT_NOPREFIX it is ordinary text,
  // and a doubled && stands for one visible &.
  s->DrawText("&Avsluta", r, DT_CALCRECT);
  EXPECT_EQ(r.Width(), s->TextWidth("Avsluta"));
  r = Rect(0, 0, 300, 0);
  s->DrawText("&Avsluta", r, DT_CALCRECT | DT_NOPREFIX);
  EXPECT_EQ(r.Width(), s->TextWidth("&Avsluta"));
  r = Rect(0, 0, 300, 0);
  s->DrawText("A&&B", r, DT_CALCRECT);
  EXPECT_EQ(r.Width(), s->TextWidth("A&B"));

  r = Rect(0, 0, 300, 0);
  s->DrawText("a\tb", r, DT_CALCRECT | DT_EXPANDTABS);
  // The tab carries `b` to the next stop, at least eight average characters in, though the text
  // itself is far shorter.
  EXPECT_GE(r.Width(), 8 * s->TextMetrics().tmAveCharWidth);

  r = Rect(0, 0, 40, 0);
  s->DrawText("Mötesordförande", r, DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS);
  // The text is shortened until it fits the 40 pixels together with its ellipsis, so the measured
  // width never exceeds the box.
  EXPECT_LE(r.Width(), 40);
  EXPECT_GT(r.Width(), 0);

  r = Rect(0, 0, 40, 0);
  EXPECT_EQ(s->DrawText("", r, DT_CALCRECT), 0);

  // A word wider than the box keeps its line and widens the measured box.
  r = Rect(0, 0, 20, 0);
  // Each word gets a line of its own: the long one cannot share, and nothing is split inside a
  // word. The box then widens from 20 to that word's width.
  EXPECT_EQ(s->DrawText("a Delegatenhetstest b", r, DT_CALCRECT | DT_WORDBREAK), 3 * lh);
  EXPECT_EQ(r.Width(), s->TextWidth("Delegatenhetstest"));
}

// A path too long for a line breaks after a folder separator, as the
// system's message box breaks it; what fits on a line with the words before
// it stays there. Each case: the text, the lines wanted, and the text whose
// width is the box's (by default the widest line).
TEST(Text, WordBreakBreaksAPathTooLongForALineAtItsSeparators) {
  struct Case {
    const char* text;
    std::vector<const char*> lines;
    const char* boxWidthOf = nullptr;
  } cases[] = {
      {"/hem/operatör/Mötesdata/Vorlan/VNDB/DB_Standard", {"/hem/operatör/Mötesdata/", "Vorlan/VNDB/DB_Standard"}},
      {"Mappen /hem/operatör/Mötesdata/Vorlan/VNDB/DB_3 finns inte",
       {"Mappen /hem/operatör/", "Mötesdata/Vorlan/VNDB/", "DB_3 finns inte"}},
      {"Mappen C:\\Data\\Kommunfullmäktige\\VNDB\\DB_3", {"Mappen C:\\Data\\", "Kommunfullmäktige\\", "VNDB\\DB_3"}},
      // A path that fits on a line of its own moves there whole.
      {"Mappen /VNDB/DB_3/Backup", {"Mappen", "/VNDB/DB_3/Backup"}},
      // A folder name wider than the line overflows up to its separator,
      // and a path never leaves its first "/" alone on a line.
      {"/Kommunfullmäktigemötesdatabaser/DB_3", {"/Kommunfullmäktigemötesdatabaser/", "DB_3"}, "DB_3DB_3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Surface whole(400, 120), byLine(400, 120);
    for (Surface* t : {&whole, &byLine}) {
      (*t)->Font()->SetName("Tahoma");
      (*t)->Brush()->SetStyle(bsClear);
    }
    int widest = 0;
    for (const char* l : c.lines) widest = std::max(widest, whole->TextWidth(l));
    // Two pixels more than the widest wanted line let it fit without making room for another word.
    // In the overflow case the width comes from a shorter text instead, so the folder name is too
    // wide while DB_3 still fits.
    const int width = (c.boxWidthOf ? whole->TextWidth(c.boxWidthOf) : widest) + 2;
    const int lh = whole->TextHeight("Wg");
    TRect r = Rect(0, 0, width, 0);
    EXPECT_EQ(whole->DrawText(c.text, r, DT_CALCRECT | DT_WORDBREAK), int(c.lines.size()) * lh);
    // The measured box shrinks or grows to the widest line, whatever width was passed in.
    EXPECT_EQ(r.Width(), widest);
    // Drawn at once, the same pixels as the wanted lines drawn one by one.
    TRect box = Rect(0, 0, width, 120);
    whole->DrawText(c.text, box, DT_WORDBREAK);
    for (size_t i = 0; i < c.lines.size(); ++i) {
      // Line i occupies the rows from i * lh up to (i + 1) * lh, which is where the wrapped
      // drawing must have put it.
      TRect line = Rect(0, int(i) * lh, width, int(i + 1) * lh);
      byLine->DrawText(c.lines[i], line, DT_SINGLELINE);
    }
    // A plain comparison inside EXPECT_TRUE keeps a failure from printing two lists of 48000
    // colours.
    EXPECT_TRUE(whole.Snapshot() == byLine.Snapshot());
  }
}

TEST(Text, PrefixedCharacterIsUnderlined) {
  Surface plain, prefixed;
  // `s` is a pointer here, so the first arrow only reaches the Surface; its own arrow operator
  // must be called by name to get to the canvas.
  for (Surface* s : {&plain, &prefixed}) s->operator->()->Brush()->SetStyle(bsClear);
  TRect r = Rect(5, 5, 100, 30);
  plain->DrawText("Avsluta", r, DT_NOPREFIX);
  prefixed->DrawText("&Avsluta", r, 0);
  EXPECT_GT(prefixed.Count(clBlack), plain.Count(clBlack));
}

// ---------------------------------------------------------------- bitmaps

namespace {
// Fuchsia background with a black 4 x 4 square at (2, 2).
void KeyedGlyph(TBitmap& g) {
  // Of the 64 pixels 48 carry the key colour and 16 are black, the numbers later tests count on.
  // The bottom left pixel has to be fuchsia, since the transparent colour is taken from there. The
  // canvas brush is left black afterwards.
  g.SetSize(8, 8);
  g.Canvas()->Brush()->SetColor(clFuchsia);
  g.Canvas()->FillRect(Rect(0, 0, 8, 8));
  g.Canvas()->Brush()->SetColor(clBlack);
  g.Canvas()->FillRect(Rect(2, 2, 6, 6));
}
}  // namespace

TEST(Bitmap, NewAndGrownAreasAreWhiteAndOldPixelsStay) {
  TBitmap b(4, 4);
  EXPECT_EQ(b.Canvas()->Pixels(3, 3), clWhite);
  b.Canvas()->SetPixels(1, 1, clRed);
  b.SetSize(10, 6);
  EXPECT_EQ(b.Canvas()->Pixels(1, 1), clRed);
  EXPECT_EQ(b.Canvas()->Pixels(9, 5), clWhite);
  b.SetWidth(0);
  EXPECT_TRUE(b.Empty());
  // Sides set one at a time on an empty bitmap both hold.
  TBitmap c;
  c.SetWidth(7);
  // The width is remembered although the bitmap still has no area; setting the height then brings
  // both into effect.
  EXPECT_TRUE(c.Empty());
  c.SetHeight(5);
  ASSERT_EQ(c.Width(), 7);
  ASSERT_EQ(c.Height(), 5);
  EXPECT_EQ(c.Canvas()->Pixels(6, 4), clWhite);
}

TEST(Bitmap, TransparentDrawLeavesTheKeyColourOut) {
  TBitmap glyph;
  KeyedGlyph(glyph);
  EXPECT_EQ(glyph.TransparentColor(), clFuchsia);  // bottom-left pixel
  glyph.SetTransparent(true);
  Surface s(20, 20);
  s->Brush()->SetColor(clGreen);
  s->FillRect(Rect(0, 0, 20, 20));
  s->Draw(5, 5, &glyph);
  EXPECT_EQ(s.Count(clFuchsia), 0);
  // The square at (2, 2) in the glyph lands at (7, 7) when drawn at (5, 5). Measuring against
  // green ignores the key pixels that were left out.
  EXPECT_EQ(s.Ink(clGreen), Rect(7, 7, 11, 11));

  glyph.SetTransparent(false);
  s->Draw(5, 5, &glyph);
  EXPECT_EQ(s.Count(clFuchsia), 64 - 16);
}

TEST(Bitmap, StretchDrawScalesAndMirrors) {
  TBitmap two(2, 1);
  two.Canvas()->SetPixels(0, 0, clRed);
  two.Canvas()->SetPixels(1, 0, clBlue);
  Surface s(20, 10);
  s->StretchDraw(Rect(0, 0, 10, 4), &two);
  // Each source pixel becomes five columns, red in 0 to 4 and blue in 5 to 9, with no blending
  // where they meet.
  EXPECT_EQ(s.At(4, 3), clRed);
  EXPECT_EQ(s.At(5, 0), clBlue);
  // A source rectangle whose left is greater than its right mirrors the copy, so blue comes first.
  s->CopyRect(Rect(10, 0, 20, 4), two.Canvas(), Rect(2, 0, 0, 1));  // source turned round
  EXPECT_EQ(s.At(10, 0), clBlue);
  EXPECT_EQ(s.At(19, 3), clRed);
}

TEST(Bitmap, BrushCopyPaintsTheKeyColourInTheBrush) {
  TBitmap glyph;
  KeyedGlyph(glyph);
  Surface s(8, 8);
  s->Brush()->SetColor(clBtnFace);
  s->BrushCopy(Rect(0, 0, 8, 8), &glyph, Rect(0, 0, 8, 8), clFuchsia);
  // The 48 key pixels take the brush colour and the 16 others keep theirs. The count uses the
  // resolved colour because that is what is stored.
  EXPECT_EQ(s.Count(ColorToRGB(clBtnFace)), 64 - 16);
  EXPECT_EQ(s.Count(clBlack), 16);
}

TEST(Bitmap, MaskAndImageRasterOperationsMakeATransparentCopy) {
  // The classic way: a monochrome mask from the key colour, the key blacked
  // out of the image, then the mask ANDed and the image ORed onto the target.
  TBitmap image;
  KeyedGlyph(image);
  // A pixel that is neither black nor the key, so the checks can tell the image's own colours from
  // the black of the mask.
  image.Canvas()->SetPixels(3, 3, clRed);

  TBitmap mask(8, 8);
  mask.SetMonochrome(true);
  image.Canvas()->Brush()->SetColor(clFuchsia);  // background colour of the source
  // Copying colour to monochrome turns pixels of the source's background colour white and all
  // others black. The mask must be made before the key is blacked out below, or the key and the
  // black square could no longer be told apart.
  mask.Canvas()->CopyRect(Rect(0, 0, 8, 8), image.Canvas(), Rect(0, 0, 8, 8));
  EXPECT_EQ(mask.Canvas()->Pixels(0, 0), clWhite);
  EXPECT_EQ(mask.Canvas()->Pixels(3, 3), clBlack);

  // Copying monochrome to colour gives black the text colour and white the background colour. With
  // these two swapped from the usual, the key area arrives as black and the AND wipes it, while
  // the picture arrives as white and is kept.
  image.Canvas()->SetBkColor(clBlack);
  image.Canvas()->SetTextColor(clWhite);
  image.Canvas()->SetCopyMode(cmSrcAnd);
  image.Canvas()->CopyRect(Rect(0, 0, 8, 8), mask.Canvas(), Rect(0, 0, 8, 8));
  EXPECT_EQ(image.Canvas()->Pixels(0, 0), clBlack);
  EXPECT_EQ(image.Canvas()->Pixels(3, 3), clRed);

  Surface s(8, 8);
  s.Pattern();
  auto before = s.Snapshot();
  // Now the other way round: the key area arrives as white, so the AND keeps the target there, and
  // the picture area is cut to black. The OR that follows fills that hole and adds nothing
  // elsewhere, as the image's key area is already black.
  s->SetBkColor(clWhite);
  s->SetTextColor(clBlack);
  s->SetCopyMode(cmSrcAnd);
  s->CopyRect(Rect(0, 0, 8, 8), mask.Canvas(), Rect(0, 0, 8, 8));
  s->SetCopyMode(cmSrcPaint);
  s->CopyRect(Rect(0, 0, 8, 8), image.Canvas(), Rect(0, 0, 8, 8));
  EXPECT_EQ(s.At(0, 0), before[0]);
  EXPECT_EQ(s.At(7, 7), before[63]);
  EXPECT_EQ(s.At(2, 2), clBlack);
  EXPECT_EQ(s.At(3, 3), clRed);

  // The same picture in one step through the mask.
  Surface t(8, 8);
  t.Pattern();
  EXPECT_TRUE(TransparentStretchBlt(t.bmp.Canvas(), 0, 0, 8, 8, image.Canvas(), 0, 0, 8, 8, mask.Canvas(), 0, 0));
  EXPECT_EQ(t.Snapshot(), s.Snapshot());
}

// One-to-one copies: each destination pixel takes the source pixel at the
// same offset when it exists and is inside the clip, and stays otherwise;
// sources partly outside their bitmap, clipped targets, a canvas onto itself.
TEST(Bitmap, OneToOneCopiesTakeExactlyTheSourcesPixels) {
  std::uint32_t seed = 777;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(n));
  };
  for (int copy = 0; copy < 60; ++copy) {
    SCOPED_TRACE(copy);
    Surface dst(60, 40), other(50, 30);
    dst.Pattern();
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 50; ++x) other->SetPixels(x, y, RGB(255 - x * 3, y * 5, 77));
    const bool self = copy % 4 == 0;
    Surface& src = self ? dst : other;
    // Taken before the copy, so when a canvas is copied onto itself the expected pixels are the
    // old ones, not those already overwritten.
    const std::vector<TColor> before = dst.Snapshot(), source = src.Snapshot();
    const int srcW = self ? 60 : 50, srcH = self ? 40 : 30;
    const int w = 1 + next(40), h = 1 + next(30);
    // Source corners run from -10 to the last column or row, and targets from -5, so parts of
    // either rectangle often lie outside their bitmaps.
    const int sx = next(srcW + 10) - 10, sy = next(srcH + 10) - 10, dx = next(60) - 5, dy = next(40) - 5;
    const TRect clip = copy % 3 == 0 ? Rect(5 + next(10), 5 + next(10), 30 + next(30), 20 + next(20)) : Rect(0, 0, 60, 40);
    // The clip limits the target only. In a copy onto itself, source pixels outside the clip are
    // still read, which is why the condition below does not test them against it.
    dst->SetClipRect(clip);
    dst->CopyRect(Rect(dx, dy, dx + w, dy + h), src.bmp.Canvas(), Rect(sx, sy, sx + w, sy + h));
    dst->SelectClipRegion(nullptr);
    int wrong = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 60; ++x) {
        TColor want = before[static_cast<std::size_t>(y * 60 + x)];
        // Maps a target pixel back to its source. With dx = 5 and sx = -3, column 5 maps to -3,
        // which does not exist, so that pixel keeps its old colour.
        const int u = x - dx + sx, v = y - dy + sy;
        if (x >= dx && x < dx + w && y >= dy && y < dy + h && x >= clip.Left && x < clip.Right && y >= clip.Top &&
            y < clip.Bottom && u >= 0 && u < srcW && v >= 0 && v < srcH)
          want = source[static_cast<std::size_t>(v * srcW + u)];
        wrong += dst.At(x, y) != want;
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(Bitmap, CopyRectWithinOneCanvasHandlesOverlap) {
  Surface s(10, 1);
  for (int x = 0; x < 10; ++x) s->SetPixels(x, 0, RGB(x, 0, 0));
  // Source and target share columns 2 to 7. Copying in place from left to right would carry the
  // first two pixels along the whole row; column 4 must get the old column 2 instead.
  s->CopyRect(Rect(2, 0, 10, 1), s.bmp.Canvas(), Rect(0, 0, 8, 1));
  for (int x = 2; x < 10; ++x) EXPECT_EQ(s.At(x, 0), RGB(x - 2, 0, 0));
}

TEST(Bitmap, FilesRoundTripAsBmpAndPng) {
  testsupport::TempDir dir;
  TBitmap b(7, 5);
  b.Canvas()->Brush()->SetColor(RGB(12, 34, 56));
  b.Canvas()->FillRect(Rect(0, 0, 7, 5));
  b.Canvas()->SetPixels(6, 4, clYellow);
  b.Canvas()->SetPixels(0, 0, clBtnFace);
  // The extension selects the format and must be recognised in upper case too.
  for (const char* name : {"pic.bmp", "pic.png", "PIC.PNG"}) {
    String path = (dir.path() / name).string();
    b.SaveToFile(path);
    TBitmap back;
    back.LoadFromFile(path);
    // The sizes are asserted first, so the pixel loop is not run on a bitmap that came back with
    // other dimensions.
    ASSERT_EQ(back.Width(), 7) << name;
    ASSERT_EQ(back.Height(), 5) << name;
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x)
        EXPECT_EQ(back.Canvas()->Pixels(x, y), b.Canvas()->Pixels(x, y)) << name << " " << x << "," << y;
  }
  TPicture pic;
  pic.LoadFromFile((dir.path() / "pic.png").string());
  EXPECT_EQ(pic.Width(), 7);
  EXPECT_EQ(pic.Bitmap()->Canvas()->Pixels(6, 4), clYellow);
}

TEST(Bitmap, MonochromeBitmapSavesAsOneBitAndLoadsBack) {
  testsupport::TempDir dir;
  // Nine pixels at one bit each spill into a second byte, and the black area ends in the middle of
  // the first, so the order of the bits matters as well.
  TBitmap m(9, 3);
  m.SetMonochrome(true);
  m.Canvas()->Brush()->SetColor(clBlack);
  m.Canvas()->FillRect(Rect(0, 0, 4, 3));
  String path = (dir.path() / "mask.bmp").string();
  m.SaveToFile(path);
  TBitmap back;
  back.LoadFromFile(path);
  // The file itself must say that it holds one bit per pixel, as the loading bitmap was never told
  // to be monochrome.
  EXPECT_TRUE(back.Monochrome());
  EXPECT_EQ(back.Canvas()->Pixels(3, 2), clBlack);
  EXPECT_EQ(back.Canvas()->Pixels(4, 2), clWhite);
}

TEST(Bitmap, UnreadableFilesThrowWithTheirName) {
  testsupport::TempDir dir;
  String missing = (dir.path() / "missing.bmp").string();
  TBitmap b;
  try {
    b.LoadFromFile(missing);
    FAIL() << "no exception";
  } catch (const EInvalidGraphic& e) {
    // The file name has to be in the message, so a user can tell which picture failed.
    EXPECT_NE(e.Message().find("missing.bmp"), String::npos);
  }
  testsupport::WriteFile(dir.path() / "junk.png", "not a picture");
  EXPECT_THROW(b.LoadFromFile((dir.path() / "junk.png").string()), EInvalidGraphic);
  TPicture pic;
  EXPECT_THROW(pic.LoadFromFile((dir.path() / "plan.emf").string()), EInvalidGraphic);
  // A bitmap without any area cannot be saved; it throws instead of leaving an empty file to be
  // found later.
  EXPECT_THROW(TBitmap().SaveToFile((dir.path() / "empty.bmp").string()), EInvalidGraphic);
}

TEST(Bitmap, DrawingOnAPicturesBitmapNotifiesThePicture) {
  TPicture pic;
  int changes = 0;
  pic.OnChange = [&](TObject*) { ++changes; };
  pic.Bitmap()->SetSize(10, 10);
  int afterSize = changes;
  EXPECT_GT(afterSize, 0);
  pic.Bitmap()->Canvas()->FillRect(Rect(0, 0, 5, 5));
  // Drawing passes the change on from the canvas through the bitmap to the picture. Only an
  // increase is checked, not a fixed number of notifications.
  EXPECT_GT(changes, afterSize);
}

TEST(Bitmap, IconKeepsItsTransparentPixelsOut) {
  testsupport::TempDir dir;
  QImage img(4, 4, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  img.setPixel(1, 1, qRgba(255, 0, 0, 255));
  String path = (dir.path() / "seat.png").string();
  ASSERT_TRUE(img.save(QString::fromStdString(path)));
  TIcon icon;
  icon.LoadFromFile(path);
  EXPECT_EQ(icon.Width(), 4);
  Surface s(10, 10);
  s->Draw(3, 3, &icon);
  // Only pixel (1, 1) of the icon is opaque, so drawing it at (3, 3) marks just (4, 4).
  EXPECT_EQ(s.Ink(), Rect(4, 4, 5, 5));
  EXPECT_EQ(s.At(4, 4), clRed);
}

// ---------------------------------------------------------------- image list

TEST(ImageList, AddMaskedSplitsAStripAndDrawsByIndex) {
  TBitmap strip(48, 16);
  strip.Canvas()->Brush()->SetColor(clOlive);
  strip.Canvas()->FillRect(Rect(0, 0, 48, 16));
  TColor inks[] = {clRed, clGreen, clBlue};
  for (int i = 0; i < 3; ++i) {
    strip.Canvas()->Brush()->SetColor(inks[i]);
    strip.Canvas()->FillRect(Rect(i * 16 + 4, 4, i * 16 + 12, 12));
  }
  TImageList list;
  // Returns the index of the first image added. The strip is 48 wide and the list's images are 16,
  // so it is split into three.
  EXPECT_EQ(list.AddMasked(&strip, clOlive), 0);
  EXPECT_EQ(list.Count(), 3);

  Surface s(40, 40);
  list.Draw(s.bmp.Canvas(), 10, 10, 1);
  // In its own cell the square runs from 4 to 12; drawn at 10 it covers 14 to 22.
  EXPECT_EQ(s.Ink(), Rect(14, 14, 22, 22));
  EXPECT_EQ(s.At(15, 15), clGreen);
  EXPECT_EQ(s.Count(clOlive), 0);

  list.Draw(s.bmp.Canvas(), 0, 0, 3);  // no such image
  // An index past the end draws nothing and does not throw, so the earlier ink is unchanged.
  EXPECT_EQ(s.Ink(), Rect(14, 14, 22, 22));

  TBitmap out;
  list.GetBitmap(2, &out);
  EXPECT_EQ(out.Width(), 16);
  EXPECT_EQ(out.Canvas()->Pixels(8, 8), clBlue);
}

TEST(ImageList, MaskBitmapWhiteIsTransparentAndDisabledIsEmbossed) {
  TBitmap image(16, 16), mask(16, 16);
  image.Canvas()->Brush()->SetColor(clBlack);
  image.Canvas()->FillRect(Rect(0, 0, 16, 16));
  mask.Canvas()->Brush()->SetColor(clBlack);
  // The rest of the mask is still white from its creation and so transparent; only these 16 pixels
  // of the black image can show.
  mask.Canvas()->FillRect(Rect(4, 4, 8, 8));  // only this part is opaque
  TImageList list;
  list.Add(&image, &mask);
  Surface s(30, 30);
  list.Draw(s.bmp.Canvas(), 0, 0, 0);
  EXPECT_EQ(s.Ink(), Rect(4, 4, 8, 8));

  Surface d(30, 30);
  d->Brush()->SetColor(clBtnFace);
  d->FillRect(Rect(0, 0, 30, 30));
  // The last argument asks for the disabled look.
  list.Draw(d.bmp.Canvas(), 0, 0, 0, false);
  EXPECT_EQ(d.Count(clBlack), 0);
  EXPECT_EQ(d.At(4, 4), ColorToRGB(clBtnShadow));
  // The shape covers 4 to 7 and the highlight is a copy moved one pixel down and right, so (8, 8)
  // belongs to that copy alone, while (4, 4) shows only the shadow.
  EXPECT_EQ(d.At(8, 8), ColorToRGB(clBtnHighlight));
}

// ---------------------------------------------------------------- resources

TEST(Resources, BitmapsByNameFromFileBytesOrDrawnInCode) {
  QImage strip(26, 13, QImage::Format_RGB32);
  strip.fill(qRgb(0, 128, 128));
  strip.setPixel(14, 2, qRgb(255, 0, 0));
  QByteArray png;
  QBuffer buf(&png);
  buf.open(QIODevice::WriteOnly);
  ASSERT_TRUE(strip.save(&buf, "PNG"));
  // The length is passed explicitly because PNG data contains zero bytes, at which a plain C
  // string would end.
  RegisterResource("TESTRES_STRIP", rtBitmap, std::string_view(png.constData(), static_cast<size_t>(png.size())));
  // The other kind of registration: a function that sizes and paints the bitmap it is handed, in
  // place of stored bytes.
  RegisterResource("TESTRES_DRAWN", rtBitmap, [](TBitmap& b) {
    b.SetSize(8, 8);
    b.Canvas()->Brush()->SetColor(clNavy);
    b.Canvas()->FillRect(Rect(0, 0, 8, 8));
  });

  TBitmap b;
  b.LoadFromResourceName(HInstance, "TestRes_Strip");  // names compare without case
  EXPECT_EQ(b.Width(), 26);
  EXPECT_EQ(b.Height(), 13);
  EXPECT_EQ(b.Canvas()->Pixels(0, 0), clTeal);
  EXPECT_EQ(b.Canvas()->Pixels(14, 2), clRed);
  b.LoadFromResourceName(HInstance, "TESTRES_DRAWN");
  // The second load replaces the size as well as the pixels of the 26 x 13 strip.
  EXPECT_EQ(b.Width(), 8);
  EXPECT_EQ(b.Canvas()->Pixels(7, 7), clNavy);

  EXPECT_TRUE(ResourceExists("testres_strip", rtBitmap));
  // A resource is found by name and type together, so the same name does not exist as a cursor.
  EXPECT_FALSE(ResourceExists("TESTRES_STRIP", rtCursor));
  try {
    b.LoadFromResourceName(HInstance, "TESTRES_NONE");
    FAIL();
  } catch (const EResNotFound& e) {
    EXPECT_NE(e.Message().find("TESTRES_NONE"), String::npos);
  }
  EXPECT_EQ(b.Width(), 8);  // a failed load leaves the picture alone
}
