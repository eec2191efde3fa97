// The border, the LED display and the meter: cell sizes, the segments a
// character lights, the meter's bands and bars, by pixels.
#include "controls/sc/ScBorder.h"
#include "platform/runtime/formfile.h"
#include "tests/controls/sc/schost.h"

namespace {

class ScBorderTest : public schost::HostTest {
protected:
  // A control point's colour on the window's image.
  TColor AtControl(const QImage& img, TControl* c, int x, int y) {
    TPoint s = c->ClientToScreen(Point(x, y));
    QPoint o = WidgetOf(form)->mapToGlobal(QPoint(0, 0));
    return winharness::PixelAt(img, s.X - o.x(), s.Y - o.y());
  }
};

// The cell width follows the algorithm: the client rectangle, then the
// spacing round it. Without a border that is the example's 8 pixels; the
// default lowered border takes 2 more on each side.
TEST(ScLEDDisplay, CellWidthFromTheClientRectangleLessTheSpacing) {
  TScLEDDisplay led(nullptr);
  EXPECT_EQ(led.Width(), 100);
  EXPECT_EQ(led.DisplayCells(), 10);
  EXPECT_EQ(led.SegSpacing(), 2);
  EXPECT_EQ(led.CellWidth(), (92 - 16) / 10);  // 7
  led.SetBorderOuter(fsNone);
  EXPECT_EQ(led.CellWidth(), (96 - 16) / 10);  // 8
  EXPECT_EQ(led.CellRect(1).Left, 2 + 8 + 2);
}

TEST(ScLEDDisplay, CharacterMasks) {
  EXPECT_EQ(LEDCharMask(':'), 0x30000u);  // both dots
  EXPECT_EQ(LEDCharMask('.'), 0x20000u);  // the lower dot
  EXPECT_EQ(LEDCharMask('A'), 0x44CFu);
  EXPECT_EQ(LEDCharMask(' '), 0u);
  EXPECT_EQ(LEDCharMask(7), 0x30u);  // control codes: the bottom bar
  EXPECT_EQ(LEDCharMask(U'Å'), 0u);  // beyond the map: blank
}

TEST_F(ScBorderTest, ColonAndStopLightTheirDotsAndABlankCellShowsOnlyBarGhosts) {
  auto* led = winharness::Place<TScLEDDisplay>(form, form, 10, 10, 100, 60);
  led->SetBorderOuter(fsNone);
  led->SetDisplayCells(2);
  led->SetCaption(":.");
  led->SetBackColor(clBlack);
  led->SetSegOnColor(clRed);
  auto* ghost = winharness::Place<TScLEDDisplay>(form, form, 120, 10, 100, 60);
  ghost->SetBorderOuter(fsNone);
  ghost->SetDisplayCells(2);
  ghost->SetSegOffColor(clMaroon);
  QImage img = Shot("ScLEDDisplay_dots");
  // Large outlines (cells 48 wide): upper dot near (23, 12), lower near (23, 41).
  ASSERT_EQ(led->CellWidth(), 48);
  const TRect c0 = led->CellRect(0), c1 = led->CellRect(1);
  EXPECT_EQ(AtControl(img, led, c0.Left + 23, c0.Top + 12), clRed);
  EXPECT_EQ(AtControl(img, led, c0.Left + 23, c0.Top + 41), clRed);
  EXPECT_EQ(AtControl(img, led, c1.Left + 23, c1.Top + 12), clBlack);
  EXPECT_EQ(AtControl(img, led, c1.Left + 23, c1.Top + 41), clRed);
  // The top bar shows as a ghost; the centre stroke and the dots never do.
  const TRect g = ghost->CellRect(0);
  EXPECT_EQ(AtControl(img, ghost, g.Left + 10, g.Top + 1), clMaroon);
  EXPECT_EQ(AtControl(img, ghost, g.Left + 23, g.Top + 20), clBlack);
  EXPECT_EQ(AtControl(img, ghost, g.Left + 23, g.Top + 12), clBlack);
}

TEST(ScMeter, ValueStaysInItsRange) {
  TScMeter m(nullptr);
  m.SetValue(150);
  EXPECT_EQ(m.Value(), 100);
  m.AddValue(-500);
  EXPECT_EQ(m.Value(), 0);
  m.SetMin(20);
  m.SetValue(70);
  EXPECT_EQ(m.GetPercent(), 62);
  // An empty range paints and computes without dividing by zero.
  m.SetMax(20);
  EXPECT_EQ(m.GetPercent(), 0);
}

TEST_F(ScBorderTest, BandsAtSeventyLightFiveGreenAndTwoYellow) {
  auto* m = winharness::Place<TScMeter>(form, form, 10, 10, 150, 30);
  m->SetSegOffColor(clGray);
  m->SetValue(70);
  QImage img = Shot("ScMeter_bands");
  const std::vector<TRect> segs = m->SegmentRects();
  ASSERT_EQ(segs.size(), 10u);
  const TRect c = m->ClientRect();
  std::vector<TColor> seen;
  for (const TRect& s : segs) seen.push_back(AtControl(img, m, c.Left + (s.Left + s.Right) / 2, c.Top + (s.Top + s.Bottom) / 2));
  const std::vector<TColor> want{clGreen, clGreen,  clGreen, clGreen, clGreen,
                                 clYellow, clYellow, clGray,  clGray,  clGray};
  EXPECT_EQ(seen, want);
}

TEST_F(ScBorderTest, UpwardBarAtHalfFillsTheLowerHalf) {
  auto* m = winharness::Place<TScMeter>(form, form, 10, 10, 30, 100);
  m->SetMeterType(mtNormal);
  m->SetShowPercent(false);
  m->SetDirection(Scgrafx::dirUp);
  m->SetBarColor(clRed);
  m->SetBackColor(clBlack);
  m->SetValue(50);
  auto* bar3d = winharness::Place<TScMeter>(form, form, 60, 10, 200, 30);
  bar3d->SetMeterType(mtBar3D);
  bar3d->SetValue(40);
  bar3d->SetBarColor(clBlue);
  auto* trap = winharness::Place<TScMeter>(form, form, 60, 60, 200, 40);
  trap->SetMeterShape(msTrapezoidal);
  trap->SetValue(80);
  QImage img = Shot("ScMeter_bars");
  // The client rectangle starts 2 in; the bar's rectangle 1 further, less the
  // one it grows by: rows 48..94 of 0..95 are filled.
  const TRect c = m->ClientRect();
  EXPECT_EQ(AtControl(img, m, c.Left + 12, c.Top + 70), clRed);
  EXPECT_EQ(AtControl(img, m, c.Left + 12, c.Top + 49), clRed);
  EXPECT_EQ(AtControl(img, m, c.Left + 12, c.Top + 46), clBlack);
  EXPECT_EQ(AtControl(img, m, c.Left + 12, c.Top + 20), clBlack);
}

TEST_F(ScBorderTest, DescriptionsGiveTheSettings) {
  const char* text = R"(object Panel: TForm
  object Clock: TScLEDDisplay
    Caption = '12:30'
    SegOnColor = clLime
    DisplayCells = 5
  end
  object Level: TScMeter
    Value = 40
    Seg1Count = 4
    Direction = dirUp
    MeterShape = msTrapezoidal
  end
  object Frame: TScBorder
    BorderOuter = fsBump
  end
end
)";
  TForm root(nullptr);
  ReadComponentText(text, "meters.form", &root);
  auto* led = dynamic_cast<TScLEDDisplay*>(root.FindComponent("Clock"));
  auto* meter = dynamic_cast<TScMeter*>(root.FindComponent("Level"));
  auto* frame = dynamic_cast<TScBorder*>(root.FindComponent("Frame"));
  ASSERT_TRUE(led && meter && frame);
  EXPECT_EQ(led->Caption(), "12:30");
  EXPECT_EQ(led->DisplayCells(), 5);
  EXPECT_EQ(led->BorderOuter(), fsLowered);
  EXPECT_EQ(meter->Value(), 40);
  EXPECT_EQ(meter->Seg1Count(), 4);
  EXPECT_EQ(meter->Direction(), Scgrafx::dirUp);
  EXPECT_EQ(frame->BorderOuter(), fsBump);
  const String back = WriteComponentText(&root);
  for (const char* s : {"Caption = '12:30'", "Seg1Count = 4", "Direction = dirUp", "MeterShape = msTrapezoidal"})
    EXPECT_NE(back.find(s), String::npos) << s << "\n" << back;
  EXPECT_EQ(back.find("Seg2Count"), String::npos);
}

}  // namespace
