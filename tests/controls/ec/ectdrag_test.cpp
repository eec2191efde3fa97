#include "controls/ec/ectdrag.h"

#include <gtest/gtest.h>

namespace {

// A white board with a red bar whose middle is in the left-out colour.
class DragShowTest : public ::testing::Test {
protected:
  void SetUp() override {
    board.SetSize(80, 50);
    TCanvas* c = board.Canvas();
    c->Brush()->SetColor(clWhite);
    c->FillRect(Rect(0, 0, 80, 50));
    c->Brush()->SetColor(clRed);
    c->FillRect(Rect(10, 10, 30, 20));
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(Rect(18, 12, 22, 18));
  }
  TColor At(int x, int y) { return ColorToRGB(board.Canvas()->Pixels(x, y)); }
  TBitmap board;
};

TEST_F(DragShowTest, FollowsTheMouseLeavesItsColourOutAndPutsTheBoardBack) {
  {
    TEcDragShow d(board.Canvas(), 15, 12, Rect(10, 10, 29, 19), clBtnFace);
    EXPECT_EQ(d.ImageRect(), Rect(10, 10, 30, 20));
    EXPECT_EQ(At(12, 12), ColorToRGB(clRed));

    d.DragMove(45, 32);  // 30 right, 20 down
    EXPECT_EQ(d.ImageRect(), Rect(40, 30, 60, 40));
    EXPECT_EQ(At(42, 32), ColorToRGB(clRed));
    EXPECT_EQ(At(50, 35), ColorToRGB(clWhite));  // left out: the board shows through
    EXPECT_EQ(At(12, 12), ColorToRGB(clRed));    // the bar itself is back in place
    EXPECT_EQ(At(20, 15), ColorToRGB(clBtnFace));

    d.HideDragImage();
    EXPECT_EQ(At(42, 32), ColorToRGB(clWhite));
    d.DragMove(55, 32);  // hidden: only the place changes
    EXPECT_EQ(At(52, 32), ColorToRGB(clWhite));
    d.ShowDragImage();
    EXPECT_EQ(At(52, 32), ColorToRGB(clRed));
  }
  // Gone: the board as it was.
  EXPECT_EQ(At(52, 32), ColorToRGB(clWhite));
  EXPECT_EQ(At(12, 12), ColorToRGB(clRed));
  EXPECT_EQ(At(20, 15), ColorToRGB(clBtnFace));
}

}  // namespace
