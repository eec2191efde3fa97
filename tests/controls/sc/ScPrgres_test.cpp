// The progress bar: counting in parts as the splash does, its direction by
// shape, and what it paints.
#include "controls/sc/ScPrgres.h"
#include "tests/controls/sc/schost.h"

namespace {

TEST(ScProgressBar, NineteenPartsOneByOne) {
  TScProgressBar bar(nullptr);
  std::vector<int> fired;
  bar.OnChange = [&](TObject* s, int p) {
    EXPECT_EQ(s, &bar);
    fired.push_back(p);
  };
  bar.SetTotalParts(19);
  bar.SetPartsComplete(0);
  std::vector<int> seen;
  for (int i = 0; i < 19; ++i) {
    bar.IncPartsByOne();
    seen.push_back(bar.Percent());
  }
  const std::vector<int> want{5, 11, 16, 21, 26, 32, 37, 42, 47, 53, 58, 63, 68, 74, 79, 84, 89, 95, 100};
  EXPECT_EQ(seen, want);
  EXPECT_EQ(fired, want);
  bar.IncPartsByOne();  // a twentieth call changes nothing
  EXPECT_EQ(bar.PartsComplete(), 19);
  EXPECT_EQ(bar.Percent(), 100);
  EXPECT_EQ(fired.size(), 19u);

  // The about box starts again from nothing.
  bar.SetPartsComplete(0);
  EXPECT_EQ(bar.Percent(), 0);
}

TEST(ScProgressBar, TotalResetsThePartsAndAZeroTotalLeavesThePercent) {
  TScProgressBar bar(nullptr);
  bar.SetPercent(33);  // as a description may stream it
  bar.SetPartsComplete(5);
  EXPECT_EQ(bar.PartsComplete(), 0);  // clipped to a total of 0
  EXPECT_EQ(bar.Percent(), 33);
  bar.SetTotalParts(4);
  EXPECT_EQ(bar.Percent(), 0);
  bar.IncParts(3);
  EXPECT_EQ(bar.Percent(), 75);
  bar.SetTotalParts(10);
  EXPECT_EQ(bar.PartsComplete(), 0);
  EXPECT_EQ(bar.Percent(), 0);
  bar.IncParts(50);
  EXPECT_EQ(bar.PartsComplete(), 10);
  // Percent itself is not limited.
  bar.SetPercent(150);
  EXPECT_EQ(bar.Percent(), 150);
}

TEST(ScProgressBar, StyleSwitchesFiguresAndGap) {
  TScProgressBar bar(nullptr);
  EXPECT_TRUE(bar.ShowPercent());
  bar.SetBarStyle(bsLED);
  EXPECT_FALSE(bar.ShowPercent());
  EXPECT_EQ(bar.InteriorOffset(), 1);
  bar.SetBarStyle(bsTraditional);
  EXPECT_TRUE(bar.ShowPercent());
  EXPECT_EQ(bar.InteriorOffset(), 0);
  bar.SetBarColor(clRed);
  EXPECT_EQ(bar.Font()->Color(), clRed);
}

class ScProgressBarPaint : public schost::HostTest {};

TEST_F(ScProgressBarPaint, ShapeDecidesTheDirectionAndTheFill) {
  auto* across = winharness::Place<TScProgressBar>(form, form, 10, 10, 200, 24);
  auto* upright = winharness::Place<TScProgressBar>(form, form, 230, 10, 24, 120);
  auto* led = winharness::Place<TScProgressBar>(form, form, 10, 150, 200, 24);
  EXPECT_EQ(across->Orientation(), orHorizontal);
  EXPECT_EQ(upright->Orientation(), orVertical);
  for (TScProgressBar* b : {across, upright, led}) {
    b->SetBarColor(clRed);
    b->SetBackColor(clWhite);
    b->SetPercent(50);
  }
  upright->SetShowPercent(false);
  led->SetBarStyle(bsLED);
  QImage img = Shot("sc_progressbar");

  // Lowered border: two lines, then the bar.
  EXPECT_EQ(At(img, across, 0, 12), ColorToRGB(clBtnShadow));
  EXPECT_EQ(At(img, across, 4, 3), clRed);
  EXPECT_EQ(At(img, across, 190, 3), clWhite);
  // Upright: fills from the bottom.
  EXPECT_EQ(At(img, upright, 12, 110), clRed);
  EXPECT_EQ(At(img, upright, 12, 10), clWhite);
  // LED: a back-coloured gap round the segments.
  EXPECT_EQ(At(img, led, 2, 12), clWhite);
  EXPECT_EQ(At(img, led, 12, 12), clRed);
  EXPECT_EQ(At(img, led, 180, 12), clWhite);

  // Made taller than wide, the bar turns upright.
  across->SetBounds(10, 10, 30, 100);
  EXPECT_EQ(across->Orientation(), orVertical);
  EXPECT_TRUE(exceptions.empty());
}

}  // namespace
