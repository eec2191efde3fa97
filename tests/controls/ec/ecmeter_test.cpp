#include "controls/ec/ecmeter.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/platform/winharness.h"

using namespace winharness;

namespace {

class EcMeter : public FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    meter = Place<TEcMeter>(form, form, 10, 10, 200, 24);
  }
  // The colour at a point of the meter, grabbed from the shown form.
  TColor At(const QImage& img, int x, int y) {
    TPoint p = form->ScreenToClient(meter->ClientToScreen(Point(x, y)));
    return PixelAt(img, p.X, p.Y);
  }
  TEcMeter* meter = nullptr;
};

TEST_F(EcMeter, VerticalVoteBarFillsFromTheBottom) {
  meter->SetOrientation(moVertical);
  EXPECT_EQ(meter->Width(), 24);
  EXPECT_EQ(meter->Height(), 200);
  meter->SetBounds(10, 10, 54, 159);
  meter->SetUsedColor(clRed);
  meter->SetUnusedColor(clAqua);
  ShowAndWait(form);
  // Inside the two rings the bar runs over rows 2..156 (156 rows counted
  // with the one more the bar lengths use); -1: no used part.
  struct Case {
    int percent;
    int firstUsedRow;
    const char* text;
  } cases[] = {{0, -1, "0%"},     {1, -1, "1%"},     {2, 153, "2%"},    {50, 78, "50%"},
               {99, 3, "99%"},    {100, 2, "100%"},  {150, 2, "100%"},  {-5, -1, "0%"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percent);
    meter->SetPercent(c.percent);
    Pump();
    EXPECT_EQ(meter->PercentText(), c.text);
    QImage img = Grab(form);
    if (const char* out = getenv("VR_GRAB_DIR"))
      img.save(QString(out) + QString("/meter_%1.png").arg(c.percent));
    if (c.firstUsedRow < 0) {
      EXPECT_EQ(At(img, 27, 2), clAqua);
      EXPECT_EQ(At(img, 27, 156), clAqua);
    } else {
      EXPECT_EQ(At(img, 27, c.firstUsedRow), clRed);
      EXPECT_EQ(At(img, 27, 156), clRed);
      if (c.firstUsedRow > 2) {
        EXPECT_EQ(At(img, 27, c.firstUsedRow - 1), clAqua);
      }
    }
    EXPECT_EQ(At(img, 27, 1), clBlack);  // the inner ring stays
    EXPECT_EQ(At(img, 52, 80), At(img, 27, 157));  // the bright bottom and right
  }
}

TEST_F(EcMeter, HorizontalBarAndPercentText) {
  meter->SetUsedColor(clBlue);
  meter->SetUnusedColor(clWhite);
  meter->SetPercent(50);
  meter->SetShowPercent(true);
  ShowAndWait(form);
  QImage img = Grab(form);
  if (const char* out = getenv("VR_GRAB_DIR")) img.save(QString(out) + "/meter_horizontal.png");
  // 196 interior columns + 1: used 98, unused from 2 + 98.
  EXPECT_EQ(At(img, 5, 3), clBlue);
  EXPECT_EQ(At(img, 99, 3), clBlue);  // no stale column between the parts
  EXPECT_EQ(At(img, 190, 3), clWhite);
  // The text shows inverted somewhere about the middle: yellow over blue or black over white.
  bool inverted = false;
  for (int x = 80; x < 120; ++x)
    for (int y = 4; y < 20; ++y) {
      TColor p = At(img, x, y);
      if (p == clYellow || p == clBlack) inverted = true;
    }
  EXPECT_TRUE(inverted);
}

}  // namespace
