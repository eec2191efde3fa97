#include "platform/visual/frame3d.h"

#include <gtest/gtest.h>

TEST(Frame3D, TwoColoursAndTheRectangleMovesIn) {
  TBitmap bmp(10, 8);
  TCanvas* c = bmp.Canvas();
  c->Brush()->SetColor(clWhite);
  c->FillRect(TRect{0, 0, 10, 8});
  TRect r{0, 0, 10, 8};
  Frame3D(c, r, clRed, clBlue, 2);
  EXPECT_EQ(r, (TRect{2, 2, 8, 6}));
  EXPECT_EQ(c->Pixels(0, 0), clRed);
  EXPECT_EQ(c->Pixels(0, 6), clRed);  // the left edge
  EXPECT_EQ(c->Pixels(9, 0), clBlue);  // top-right corner goes with the bottom colour
  EXPECT_EQ(c->Pixels(0, 7), clBlue);  // bottom-left corner too
  EXPECT_EQ(c->Pixels(1, 1), clRed);   // the second pixel
  EXPECT_EQ(c->Pixels(8, 3), clBlue);
  EXPECT_EQ(c->Pixels(2, 2), clWhite);  // the inside untouched
}
