/*
 * Keeps the geometry of a seat's four objects and paints them. The geometry setters check and
 * store a value, then call ComputeCorners, so the corners follow size, place and angle unless
 * SuspendGeometry holds that back. SetOn and SetBlink change the On and Blink flags and hand over
 * to DrawObject, which paints from the stored geometry and may read the flags of the other vote
 * objects. Drawable starts at 0, and until it is set nothing is painted or scaled.
 */
#include "database/GEVrsSeat.h"

#include <climits>
#include <algorithm>
#include <cmath>

namespace {
std::int32_t OnPlane(long long v) {
  return static_cast<std::int32_t>(std::clamp<long long>(v, GEVrsSeat::PlaneMin, GEVrsSeat::PlaneMax));
}
// Rounds a coordinate half up: a place left of the origin rounds the same
// way as one right of it.
std::int32_t RoundCoordinate(double v) {
  // The inner clamp comes before the cast because converting a double outside the 64-bit range is
  // undefined. With floor, 2.5 gives 3 and -2.5 gives -2.
  return OnPlane(static_cast<long long>(std::clamp(std::floor(v + 0.5), -1e12, 1e12)));
}
std::int32_t Saturated(long long v) { return static_cast<std::int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX)); }
}  // namespace

GEVrsSeat::GEVrsSeat(TCanvas* canvas, bool independent) : Canvas(canvas), Independent(independent ? 1 : 0) {
  for (int i = 0; i < 4; ++i) {
    // While this is set the setters store without computing corners. It is cleared before
    // SetAngle, which then computes them once from the complete values.
    SuspendGeometry = 1;
    SetShape(i, 0);
    SetXSize(i, 10);
    SetYSize(i, 10);
    SetXPos(i, 0);
    SetYPos(i, 0);
    SuspendGeometry = 0;
    SetAngle(i, 0);
  }
}

bool GEVrsSeat::SetShape(int index, std::int8_t shape) {
  // Only the upper bound is tested, so the negative as-Yes shapes pass.
  if (!ValidIndex(index) || shape > 3) return false;
  Objects[index].Shape = shape;
  ComputeCorners(index);
  return true;
}

bool GEVrsSeat::SetXSize(int index, std::uint32_t width) {
  if (!ValidIndex(index) || width < 1 || width > MaxSize) return false;
  vrsobject& o = Objects[index];
  o.XSize = width;
  // A square keeps equal sides whichever size is set. An as-Yes square has Shape -2 and is not
  // linked this way.
  if (o.Shape == 1) o.YSize = width;
  ComputeCorners(index);
  return true;
}

bool GEVrsSeat::SetYSize(int index, std::uint32_t height) {
  if (!ValidIndex(index) || height < 1 || height > MaxSize) return false;
  vrsobject& o = Objects[index];
  o.YSize = height;
  if (o.Shape == 1) o.XSize = height;
  ComputeCorners(index);
  return true;
}

// Places are kept on the plane: a place a damaged table or a long move
// brings stays where its corners and moves cannot overflow.
bool GEVrsSeat::SetXPos(int index, std::int32_t x) {
  if (!ValidIndex(index)) return false;
  Objects[index].XPos = OnPlane(x);
  ComputeCorners(index);
  return true;
}

bool GEVrsSeat::SetYPos(int index, std::int32_t y) {
  if (!ValidIndex(index)) return false;
  Objects[index].YPos = OnPlane(y);
  ComputeCorners(index);
  return true;
}

bool GEVrsSeat::SetAngle(int index, std::uint32_t degrees) {
  if (!ValidIndex(index) || degrees > MaxAngle) return false;
  Objects[index].Angle = degrees;
  ComputeCorners(index);
  return true;
}

bool GEVrsSeat::SetOnOutlineWidth(int index, std::uint32_t width) {
  if (!ValidIndex(index) || width > MaxOutlineWidth) return false;
  Objects[index].OnOutlineWidth = static_cast<std::int32_t>(width);
  return true;
}

bool GEVrsSeat::SetOffOutlineWidth(int index, std::uint32_t width) {
  if (!ValidIndex(index) || width > MaxOutlineWidth) return false;
  Objects[index].OffOutlineWidth = static_cast<std::int32_t>(width);
  return true;
}

bool GEVrsSeat::ComputeCorners(int index) {
  if (!ValidIndex(index)) return false;
  // True here means only that the index is valid: the corners stay as they were, so whoever clears
  // the flag must have them computed again.
  if (SuspendGeometry) return true;
  vrsobject& o = Objects[index];
  // Only the remainder below 90 degrees goes through sine and cosine; the whole quarter turns are
  // done below on rounded integers, so they add no rounding of their own.
  const std::uint32_t q = (o.Angle / 90) % 4, r = o.Angle % 90;
  // Single precision throughout, so the corners land on the same pixels
  // wherever the plan is drawn.
  const float a = static_cast<float>(r) * 0.017453292f;
  const float s = std::sin(a), c = std::cos(a);
  const float w = static_cast<float>(o.XSize), h = static_cast<float>(o.YSize);
  const float p1x = w * c, p1y = w * s;
  const float p2x = p1x - h * s, p2y = p1y + h * c;
  const float p3x = p2x - w * c, p3y = p2y - w * s;
  // In 64 bits: a place at the edge of 32 bits plus a size stays whole.
  auto R = [](float v) { return static_cast<long long>(v + 0.5f); };
  const float px[3] = {p1x, p2x, p3x}, py[3] = {p1y, p2y, p3y};
  const long long x = o.XPos, y = o.YPos;
  o.Corners[0] = TPoint{o.XPos, o.YPos};
  for (int k = 0; k < 3; ++k) {
    const long long rx = R(px[k]), ry = R(py[k]);
    long long cx = 0, cy = 0;
    // Each quarter turn swaps and negates the offsets, clockwise because y grows downwards. A 20
    // by 10 rectangle at (100, 100) with Angle 90 has offsets (20, 0), (20, 10), (0, 10) and gets
    // the corners (100, 120), (90, 120), (90, 100).
    switch (q) {
      case 0: cx = x + rx, cy = y + ry; break;
      case 1: cx = x - ry, cy = y + rx; break;
      case 2: cx = x - rx, cy = y - ry; break;
      default: cx = x + ry, cy = y - rx; break;
    }
    o.Corners[k + 1] = TPoint{Saturated(cx), Saturated(cy)};
  }
  return true;
}

bool GEVrsSeat::AnyVoteObjectOn() const {
  return Objects[1].On || Objects[2].On || Objects[3].On;
}

bool GEVrsSeat::DrawObject(int index, bool on) {
  if (!ValidIndex(index)) return false;
  const vrsobject& o = Objects[index];
  // Having nothing to draw still counts as success; an independent seat does not paint as-Yes
  // objects at all.
  if (!Drawable || !Canvas || o.Shape == 0 || (Independent && o.Shape < 0)) return true;
  // g supplies the place and shape, o the on colours. If the Yes object has no positive shape
  // itself, the switch below paints nothing.
  const vrsobject& g = o.Shape > 0 ? o : Objects[YesObject];
  // An as-Yes object switched off leaves the lit vote shape in its place.
  if (o.Shape < 0 && !on && AnyVoteObjectOn()) return true;
  // Switched off, an as-Yes object paints the Yes object's off look, which clears its own colours
  // from the shared place.
  const vrsobject& look = on ? o : g;
  const TColor outline = on ? look.OnOutlineColor : look.OffOutlineColor;
  const std::int32_t width = on ? look.OnOutlineWidth : look.OffOutlineWidth;
  TPen* pen = Canvas->Pen();
  pen->SetColor(outline);
  pen->SetStyle(width == 0 ? psClear : psSolid);
  pen->SetWidth(width == 0 ? 1 : width);
  TBrush* brush = Canvas->Brush();
  brush->SetStyle(bsSolid);
  brush->SetColor(on ? look.OnColor : look.OffColor);
  switch (g.Shape) {
    case 1:
    case 2:
      Canvas->Polygon({g.Corners[0], g.Corners[1], g.Corners[2], g.Corners[3]});
      break;
    case 3:
      // The circle is drawn in the box of place and size, so Angle and the corners have no effect
      // on it.
      Canvas->Ellipse(g.XPos, g.YPos, Saturated(static_cast<long long>(g.XPos) + g.XSize),
                      Saturated(static_cast<long long>(g.YPos) + g.YSize));
      break;
    default: break;
  }
  return true;
}

void GEVrsSeat::DrawAll() {
  for (int i = 0; i < 4; ++i) DrawObject(i, Objects[i].On != 0);
}

bool GEVrsSeat::SetOn(int index, bool on) {
  // Tested before ValidIndex, which would refuse 255. Exclusion is not applied: all three objects
  // get the same state.
  if (index == AllVoteObjects) {
    for (int i = 1; i <= 3; ++i) {
      Objects[i].On = on ? 1 : 0;
      Objects[i].Blink = 0;
      DrawObject(i, on);
    }
    return true;
  }
  if (!ValidIndex(index)) return false;
  Objects[index].On = on ? 1 : 0;
  Objects[index].Blink = 0;
  if (index == PresentObject || Independent) {
    DrawObject(index, on);
    return true;
  }
  // On an exclusive seat the other two go off even when on is false. All flags are settled before
  // the drawing loop, because DrawObject asks whether a vote object is lit: with Yes on, an as-Yes
  // No is then skipped instead of painting the off look over it.
  for (int i = 1; i <= 3; ++i) {
    if (i == index) continue;
    Objects[i].On = 0;
    Objects[i].Blink = 0;
  }
  for (int i = 1; i <= 3; ++i) DrawObject(i, Objects[i].On != 0);
  return true;
}

bool GEVrsSeat::SetBlink(int index, bool blink) {
  if (!ValidIndex(index)) return false;
  Objects[index].Blink = blink ? 1 : 0;
  if (blink) Objects[index].On = 0;
  if (index != PresentObject && !Independent) {
    for (int i = 1; i <= 3; ++i) {
      if (i == index) continue;
      Objects[i].On = 0;
      Objects[i].Blink = 0;
      DrawObject(i, false);
    }
  }
  return true;
}

namespace {
bool Range(const vrsobject (&objects)[4], bool x, std::int32_t& smallest, std::int32_t& largest) {
  // These starting values leave smallest above largest when no object has a shape. An as-Yes
  // object counts with its own stored place, not the Yes object's.
  smallest = INT32_MAX;
  largest = INT32_MIN;
  bool any = false;
  for (const vrsobject& o : objects) {
    if (o.Shape == 0) continue;
    const std::int32_t v = x ? o.XPos : o.YPos;
    if (v < smallest) smallest = v;
    if (v > largest) largest = v;
    any = true;
  }
  return any;
}
}  // namespace

bool GEVrsSeat::GetXRange(std::int32_t& smallest, std::int32_t& largest) const {
  return Range(Objects, true, smallest, largest);
}

bool GEVrsSeat::GetYRange(std::int32_t& smallest, std::int32_t& largest) const {
  return Range(Objects, false, smallest, largest);
}

void GEVrsSeat::MoveX(std::int32_t delta) {
  // Each object is held to the plane separately, so at the edge the distances between them can
  // shrink: moved by 20, places 32000 and 32760 become 32020 and 32767.
  for (int i = 0; i < 4; ++i)
    if (Objects[i].Shape != 0) SetXPos(i, OnPlane(static_cast<long long>(Objects[i].XPos) + delta));
}

void GEVrsSeat::MoveY(std::int32_t delta) {
  for (int i = 0; i < 4; ++i)
    if (Objects[i].Shape != 0) SetYPos(i, OnPlane(static_cast<long long>(Objects[i].YPos) + delta));
}

void GEVrsSeat::Scale(float factor) {
  if (!Drawable) return;
  for (int i = 0; i < 4; ++i) {
    vrsobject& o = Objects[i];
    if (o.Shape == 0) continue;
    // Sizes grow no further than the plane, however often stretched.
    auto size = [factor](std::uint32_t v) {
      // Rounding happens at every call and adds up: 15 at factor 0.5 becomes 8, and doubling that
      // gives 16.
      return static_cast<std::uint32_t>(
          std::clamp(std::floor(v * static_cast<double>(factor) + 0.5), 0.0, double(PlaneMax)));
    };
    auto place = [factor](std::int32_t v) { return RoundCoordinate(v * static_cast<double>(factor)); };
    o.XSize = size(o.XSize);
    o.YSize = size(o.YSize);
    o.XPos = place(o.XPos);
    o.YPos = place(o.YPos);
    // A thin outline can round to 0, which DrawObject treats as no outline: width 1 at factor 0.25
    // gives 0.
    o.OnOutlineWidth = place(o.OnOutlineWidth);
    o.OffOutlineWidth = place(o.OffOutlineWidth);
    // The fields were written without the setters, so the corners have to be brought up to date
    // here.
    ComputeCorners(i);
  }
}
