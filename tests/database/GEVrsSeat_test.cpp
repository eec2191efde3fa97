// The seat of the vote-result seat plan: its corners at every quadrant, the
// setters' bounds, the exclusive lighting of a display seat, the as-Yes
// drawing and blinking (by the pixels drawn on a bitmap), ranges, moving
// and scaling.
#include "database/GEVrsSeat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The low byte is red and the high byte is blue, so 0x0000FF is Red and 0xFF0000 is Blue.
constexpr TColor White = 0xFFFFFF, Silver = 0xC0C0C0, Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000,
                 Navy = 0x800000, Black = 0x000000;

// Gathers the four corners in stored order, so a comparison also fails when the right points come
// in the wrong order.
std::vector<TPoint> Corners(const GEVrsSeat& s, int i) {
  return {s.Objects[i].Corners[0], s.Objects[i].Corners[1], s.Objects[i].Corners[2], s.Objects[i].Corners[3]};
}

// A canvas to draw seats on, black before anything is drawn.
struct Sheet {
  // Black works as the "nothing drawn here" value: no seat object in these tests has it as its on
  // or off colour, so a black pixel proves that no object painted there.
  Sheet() {
    bitmap.SetSize(200, 200);
    bitmap.Canvas()->Brush()->SetColor(Black);
    bitmap.Canvas()->FillRect(TRect{0, 0, 200, 200});
  }
  TColor At(int x, int y) { return bitmap.Canvas()->Pixels(x, y); }
  void Clear() {
    bitmap.Canvas()->Brush()->SetColor(Black);
    bitmap.Canvas()->FillRect(TRect{0, 0, 200, 200});
  }
  TBitmap bitmap;
};

// The seat is given a shape before the first DrawAll, so the black pixel can only come from
// Drawable still being unset. Once it is set, the same call paints the off colour.
TEST(GEVrsSeat, ANewSeatHasTenPixelSquaresAtTheOriginAndDrawsNothing) {
  Sheet sheet;
  GEVrsSeat seat(sheet.bitmap.Canvas(), false);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Corners(seat, i), (std::vector<TPoint>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    EXPECT_EQ(seat.Objects[i].OnColor, White);
    EXPECT_EQ(seat.Objects[i].OffColor, Silver);
  }
  seat.SetShape(0, 2);
  seat.DrawAll();
  EXPECT_EQ(sheet.At(5, 5), Black) << "not drawable yet";
  seat.Drawable = 1;
  seat.DrawAll();
  EXPECT_EQ(sheet.At(5, 5), Silver);
}

// Corner 0 stays at the set position and the others turn about it. Y grows downwards, so a
// positive angle turns clockwise on the screen: at 90 the 20 pixel side runs from (100, 100) down
// to (100, 120). At 30 its end lies 20 * cos 30 = 17.3 across and 20 * sin 30 = 10 down, giving
// (117, 110).
TEST(GEVrsSeat, CornersFollowTheAngleAboutTheReferenceCorner) {
  struct Case {
    std::uint32_t angle;
    std::vector<TPoint> corners;
  } cases[] = {
      {0, {{100, 100}, {120, 100}, {120, 110}, {100, 110}}},
      {90, {{100, 100}, {100, 120}, {90, 120}, {90, 100}}},
      {30, {{100, 100}, {117, 110}, {112, 119}, {96, 109}}},
      {180, {{100, 100}, {80, 100}, {80, 90}, {100, 90}}},
      {270, {{100, 100}, {100, 80}, {110, 80}, {110, 100}}},
  };
  for (const Case& c : cases) {
    GEVrsSeat seat(nullptr, true);
    seat.SetShape(1, 2);
    seat.SetXSize(1, 20);
    seat.SetYSize(1, 10);
    seat.SetXPos(1, 100);
    seat.SetYPos(1, 100);
    ASSERT_TRUE(seat.SetAngle(1, c.angle));
    EXPECT_EQ(Corners(seat, 1), c.corners) << "angle " << c.angle;
  }
}

TEST(GEVrsSeat, SettersRefuseIndexesAndValuesOutOfBounds) {
  GEVrsSeat seat(nullptr, true);
  // Shape 1 links the two sides, so setting X to 40 also moves Y from its initial 10 to 40. Shape
  // 2 and the negative shapes leave the other side alone.
  seat.SetShape(1, 1);
  EXPECT_TRUE(seat.SetXSize(1, 40));
  EXPECT_EQ(seat.Objects[1].YSize, 40u) << "a square keeps its sides equal";
  seat.SetShape(2, 2);
  EXPECT_TRUE(seat.SetXSize(2, 40));
  EXPECT_EQ(seat.Objects[2].YSize, 10u);
  seat.SetShape(3, -2);  // as-Yes over a square: its sizes are not linked
  EXPECT_TRUE(seat.SetXSize(3, 30));
  EXPECT_EQ(seat.Objects[3].YSize, 10u);
  EXPECT_FALSE(seat.SetXSize(2, 0));
  EXPECT_FALSE(seat.SetXSize(2, 257));
  EXPECT_FALSE(seat.SetYSize(2, 257));
  // A refused value leaves the field as it was: X is still the 40 set above, after both 0 and 257
  // were turned down.
  EXPECT_EQ(seat.Objects[2].XSize, 40u);
  EXPECT_TRUE(seat.SetAngle(2, 359));
  EXPECT_FALSE(seat.SetAngle(2, 360));
  EXPECT_EQ(seat.Objects[2].Angle, 359u);
  EXPECT_TRUE(seat.SetOnOutlineWidth(2, 100));
  EXPECT_FALSE(seat.SetOnOutlineWidth(2, 101));
  EXPECT_FALSE(seat.SetOffOutlineWidth(2, 101));
  EXPECT_FALSE(seat.SetShape(2, 4));
  EXPECT_TRUE(seat.SetShape(2, -4));
  for (int bad : {-1, 4, 255}) {
    EXPECT_FALSE(seat.SetXPos(bad, 1));
    EXPECT_FALSE(seat.SetBlink(bad, true));
    EXPECT_FALSE(seat.DrawObject(bad, true));
  }
  // 255 is no object index but stands for the three vote objects together. Only SetOn takes it
  // here; the setters in the loop above refuse it like any other bad index.
  EXPECT_FALSE(seat.SetOn(4, true));
  EXPECT_TRUE(seat.SetOn(255, true));
}

// A display seat: presence, Yes, No and Abstain side by side, 10 x 10 each.
struct DisplaySeat {
  // The objects start at x = 10, 30, 50 and 70 and are 10 wide, so the tests sample their middles
  // at x = 15, 35, 55 and 75, with y = 15. Object 0 keeps the initial white as its on colour.
  explicit DisplaySeat(TCanvas* canvas, bool independent = false) : seat(canvas, independent) {
    for (int i = 0; i < 4; ++i) {
      seat.SetShape(i, 2);
      seat.SetXPos(i, 10 + 20 * i);
      seat.SetYPos(i, 10);
    }
    seat.Objects[1].OnColor = Green;
    seat.Objects[2].OnColor = Red;
    seat.Objects[3].OnColor = Blue;
    seat.Drawable = 1;
  }
  bool On(int i) const { return seat.Objects[i].On != 0; }
  GEVrsSeat seat;
};

// Lighting one vote object clears the others and also redraws them, so both the On flags and the
// pixels are checked. Presence, index 0, stands outside this group in both directions.
TEST(GEVrsSeat, TheVoteObjectsOfADisplaySeatExcludeEachOther) {
  Sheet sheet;
  DisplaySeat d(sheet.bitmap.Canvas());
  d.seat.SetOn(1, true);
  d.seat.SetOn(3, true);
  EXPECT_FALSE(d.On(1));
  EXPECT_FALSE(d.On(2));
  EXPECT_TRUE(d.On(3));
  EXPECT_EQ(sheet.At(35, 15), Silver) << "Yes drawn off again";
  EXPECT_EQ(sheet.At(75, 15), Blue);
  d.seat.SetOn(0, true);
  EXPECT_TRUE(d.On(3)) << "presence leaves the vote objects";
  EXPECT_EQ(sheet.At(15, 15), White);

  // Index 255 lights all three at once, the one case here where a display seat has several vote
  // objects on together.
  d.seat.SetOn(255, true);
  EXPECT_TRUE(d.On(1) && d.On(2) && d.On(3));
  EXPECT_EQ(sheet.At(55, 15), Red);
  d.seat.SetOn(0, false);
  d.seat.SetOn(255, false);
  EXPECT_TRUE(!d.On(1) && !d.On(2) && !d.On(3));
  d.seat.SetOn(0, true);
  d.seat.SetOn(2, false);
  EXPECT_TRUE(d.On(0)) << "index 2 off darkens the three vote objects only";

  Sheet editor;
  DisplaySeat e(editor.bitmap.Canvas(), true);
  e.seat.SetOn(1, true);
  e.seat.SetOn(3, true);
  EXPECT_TRUE(e.On(1) && e.On(3)) << "the editor's objects are independent";
}

// A negative shape makes an object draw with its own on colour but in the place and shape of
// object 1. The pixel (30, 10) is the corner of the box round Yes's circle: a rectangle would
// paint it, the circle does not.
TEST(GEVrsSeat, AnAsYesObjectShowsItsColourInTheYesPlace) {
  Sheet sheet;
  DisplaySeat d(sheet.bitmap.Canvas());
  d.seat.SetShape(1, 3);  // the Yes object a circle at (30, 10)
  d.seat.SetShape(2, -3);  // No as-Yes, its own shape a rectangle
  d.seat.Objects[1].OffColor = Navy;
  d.seat.SetOn(2, true);
  EXPECT_EQ(sheet.At(35, 15), Red) << "No's colour in Yes's circle";
  EXPECT_EQ(sheet.At(30, 10), Black) << "a circle, not the rectangle";
  EXPECT_EQ(sheet.At(55, 15), Black) << "nothing at No's own place";

  // Both objects share one place, so drawing No off while another vote is lit must paint nothing
  // there. With no vote lit, the same call paints Yes's off colour, Navy, and not No's own Silver.
  d.seat.SetOn(3, true);  // Abstain lit: No goes off but draws nothing
  sheet.Clear();
  d.seat.DrawObject(2, false);
  EXPECT_EQ(sheet.At(35, 15), Black);
  d.seat.SetOn(3, false);
  sheet.Clear();
  d.seat.DrawObject(2, false);
  EXPECT_EQ(sheet.At(35, 15), Navy) << "Yes's off look when no vote object is lit";

  Sheet editor;
  DisplaySeat e(editor.bitmap.Canvas(), true);
  e.seat.SetShape(2, -3);
  e.seat.SetOn(2, true);
  e.seat.DrawAll();
  EXPECT_EQ(editor.At(35, 15), Silver) << "the editor draws Yes itself, off";
  EXPECT_EQ(editor.At(55, 15), Black) << "and never the as-Yes object";
}

TEST(GEVrsSeat, BlinkingSwitchesTheOthersOffAndLeavesItsOwnDrawing) {
  Sheet sheet;
  DisplaySeat d(sheet.bitmap.Canvas());
  // The order matters: lighting Yes a second time makes the exclusion draw No off. That is where
  // the silver at (55, 15) comes from, since SetBlink does not draw the object it is given.
  d.seat.SetOn(1, true);
  d.seat.SetOn(2, true);
  d.seat.SetOn(1, true);
  EXPECT_EQ(sheet.At(35, 15), Green);
  d.seat.SetBlink(2, true);
  EXPECT_FALSE(d.On(1));
  EXPECT_FALSE(d.On(2));
  EXPECT_TRUE(d.seat.Objects[2].Blink);
  EXPECT_EQ(sheet.At(35, 15), Silver) << "Yes drawn off";
  EXPECT_EQ(sheet.At(55, 15), Silver) << "No left to the blink step (drawn off earlier)";
  d.seat.SetOn(2, true);
  EXPECT_FALSE(d.seat.Objects[2].Blink) << "switching ends the blinking";
}

TEST(GEVrsSeat, RangesAreSignedAndMovesAndScalesTakeShapedObjectsOnly) {
  GEVrsSeat seat(nullptr, false);
  std::int32_t lo = 0, hi = 0;
  // With no shaped object there is no range: the call returns false and leaves lo above hi.
  EXPECT_FALSE(seat.GetXRange(lo, hi));
  EXPECT_GT(lo, hi);
  seat.SetShape(0, 2);
  seat.SetXPos(0, -30);
  seat.SetShape(2, -2);
  seat.SetXPos(2, 50);
  seat.SetXPos(3, -100);  // no shape: not part of the plan
  // The range covers reference positions, not outlines: object 2 is 10 wide at x = 50, yet hi is
  // 50 and not 60.
  ASSERT_TRUE(seat.GetXRange(lo, hi));
  EXPECT_EQ(lo, -30);
  EXPECT_EQ(hi, 50);
  seat.MoveX(10);
  seat.MoveY(-5);
  EXPECT_EQ(seat.Objects[0].XPos, -20);
  EXPECT_EQ(seat.Objects[0].YPos, -5);
  EXPECT_EQ(seat.Objects[0].Corners[1], (TPoint{-10, -5}));
  EXPECT_EQ(seat.Objects[3].XPos, -100);

  seat.SetXSize(0, 200);
  seat.SetYSize(0, 200);
  seat.Scale(2.0f);
  EXPECT_EQ(seat.Objects[0].XSize, 200u) << "no scaling before the seat is drawable";
  seat.Drawable = 1;
  // Position and size are both multiplied: x goes from -20 to -40, y from -5 to -10 and the sides
  // from 200 to 400, past the 256 that SetXSize allows. Corner 2 is then (-40 + 400, -10 + 400) =
  // (360, 390).
  seat.Scale(2.0f);
  EXPECT_EQ(seat.Objects[0].XSize, 400u) << "the size bound is not applied";
  EXPECT_EQ(seat.Objects[0].XPos, -40);
  EXPECT_EQ(seat.Objects[0].Corners[2], (TPoint{360, 390}));
  seat.Scale(0.5f);
  EXPECT_EQ(seat.Objects[0].XPos, -20);
  EXPECT_EQ(seat.Objects[3].XSize, 10u);
}

// The setters clamp a far position to the plane and still return true, unlike sizes and angles,
// which are refused when out of bounds.
TEST(GEVrsSeat, PlacesNearTheLimitsStayOnThePlaneAndTheirCornersAndMovesKeepThemWhole) {
  // Places a damaged table, a long move or many stretches can bring.
  const struct {
    std::int32_t x, y;
    std::uint32_t angle;
  } cases[] = {{INT32_MAX, INT32_MAX, 0},        {INT32_MIN, INT32_MIN, 180}, {INT32_MAX - 5, INT32_MIN + 5, 90},
               {INT32_MIN, INT32_MAX, 270},      {2147480000, -2147480000, 45}, {32767, -32768, 315}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y) + " at " + std::to_string(c.angle));
    GEVrsSeat seat(nullptr, true);
    seat.SetShape(0, 2);
    seat.SetXSize(0, 256);
    seat.SetYSize(0, 256);
    seat.SetAngle(0, c.angle);
    EXPECT_TRUE(seat.SetXPos(0, c.x));
    EXPECT_TRUE(seat.SetYPos(0, c.y));
    // A reference, not a copy, so the checks after each move and scale below read the seat's
    // current values.
    const vrsobject& o = seat.Objects[0];
    EXPECT_EQ(o.XPos, std::clamp(c.x, GEVrsSeat::PlaneMin, GEVrsSeat::PlaneMax));
    EXPECT_EQ(o.YPos, std::clamp(c.y, GEVrsSeat::PlaneMin, GEVrsSeat::PlaneMax));
    // The outline stays one object's size about its reference corner.
    for (const TPoint& p : o.Corners) {
      // The farthest corner is the diagonal of a 256 by 256 object, 256 * 1.414 = 362.04, so 363
      // leaves room for rounding at slanted angles.
      EXPECT_LE(std::abs(p.X - o.XPos), 363);
      EXPECT_LE(std::abs(p.Y - o.YPos), 363);
    }
    // A step as large as the type itself must stop at the edge of the plane; a plain 32-bit sum
    // could overflow, for instance when the position is already positive.
    seat.MoveX(INT32_MAX);
    seat.MoveY(INT32_MIN);
    EXPECT_EQ(o.XPos, GEVrsSeat::PlaneMax);
    EXPECT_EQ(o.YPos, GEVrsSeat::PlaneMin);
    seat.MoveX(INT32_MIN);
    EXPECT_EQ(o.XPos, GEVrsSeat::PlaneMin);
    seat.Drawable = 1;
    // Forty doublings of 256 would reach 2^48, far beyond 32 bits, so the size has to be held at
    // the plane's limit along the way.
    for (int i = 0; i < 40; ++i) seat.Scale(2.0f);
    EXPECT_EQ(o.XPos, GEVrsSeat::PlaneMin);
    EXPECT_LE(o.XSize, static_cast<std::uint32_t>(GEVrsSeat::PlaneMax));
    // Corner 2 lies at most a diagonal away, about 1.414 times the largest side, so twice PlaneMax
    // bounds it at every angle.
    EXPECT_LE(std::abs(o.Corners[2].X - o.XPos), 2 * GEVrsSeat::PlaneMax);
  }
}

}  // namespace
