/*
 * Draws lines, shapes, edges and single pixels for TCanvas on an attached QImage, and keeps the
 * clip and saved states. A drawing method typically makes a Painter, gives up if Ok() is false,
 * and turns its coordinates into device ones with Dev or DevRect. It then either works in whole
 * pixels, through calls such as CosmeticLine and FillBrushRect, or builds a QPainterPath for
 * Shape. Origin, pen position and colours are members of TCanvas, while the image, clip and dash
 * position sit in Impl behind d_. The clip is held in device coordinates, whereas rectangles
 * passed in are relative to origin_.
 */
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "platform/visual/graphics.h"
#include "platform/visual/graphics_qt.h"
#include "platform/visual/canvas_impl.h"

// ---------------------------------------------------------------- access

void CanvasAccess::Attach(TCanvas& c, QImage* image, const bool* monochrome) {
  // Only the pointers are stored, so image and flag have to outlive their use by the canvas. With
  // a null image the size reads as 0 and Pixels returns -1.
  c.d_->image = image;
  c.d_->mono = monochrome;
}
QImage* CanvasAccess::Image(const TCanvas& c) { return c.d_->image; }
void CanvasAccess::SetDamageHook(TCanvas& c, std::function<void(const TRect&)> hook) {
  c.d_->damage = std::move(hook);
}

TCanvas::TCanvas()
    : d_(std::make_unique<Impl>()),
      font_(std::make_unique<TFont>()),
      pen_(std::make_unique<TPen>()),
      brush_(std::make_unique<TBrush>()) {
  // Changing the font marks the cached one as stale and resets the text colour to the font's,
  // replacing any value textColor_ held.
  font_->OnChange = [this](TObject*) {
    d_->fontValid = false;
    textColor_ = font_->Color();
  };
  // A solid brush gives the background its own colour and makes it opaque. Any other style gives
  // the inverse colour and a transparent mode: a brush of 0x0000FF leaves 0xFFFF00 in bkColor_.
  brush_->OnChange = [this](TObject*) {
    if (brush_->Style() == bsSolid) {
      bkColor_ = brush_->Color();
      bkMode_ = OPAQUE;
    } else {
      bkColor_ = static_cast<TColor>(~ColorToRGB(brush_->Color()) & 0xFFFFFF);
      bkMode_ = TRANSPARENT;
    }
  };
  // The hooks run only on later changes, so the starting colours are copied here.
  textColor_ = font_->Color();
  bkColor_ = brush_->Color();
}

TCanvas::~TCanvas() = default;

int TCanvas::ImageWidth() const { return d_->image ? d_->image->width() : 0; }
int TCanvas::ImageHeight() const { return d_->image ? d_->image->height() : 0; }
bool TCanvas::Monochrome() const { return d_->Mono(); }


using namespace canvasimpl;


// ---------------------------------------------------------------- lines and shapes

void TCanvas::MoveTo(int X, int Y) {
  penPos_ = {X, Y};
  // Only a new start resets the dashes. LineTo does not, so a chain of LineTo calls carries the
  // pattern on round the corners.
  d_->dashPos = 0;
}

void TCanvas::LineTo(int X, int Y) {
  Painter p(*this, *d_);
  if (p.Ok()) {
    if (p.Cosmetic()) {
      p.CosmeticLine(p.Dev(penPos_.X, penPos_.Y), p.Dev(X, Y), d_->Effective());
    } else {
      QPainterPath path;
      // PenCentre shifts the path, so that a wide pen is centred on the pixel rather than on its
      // corner.
      path.moveTo(p.Dev(penPos_.X, penPos_.Y) + p.PenCentre());
      path.lineTo(p.Dev(X, Y) + p.PenCentre());
      p.Shape(path, path, false);
    }
  }
  // The pen moves even when nothing could be drawn, so the next line starts where the caller
  // expects.
  penPos_ = {X, Y};
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
  if (points.size() < 2) return;
  Painter p(*this, *d_);
  if (!p.Ok()) return;
  if (p.Cosmetic()) {
    // The clip is worked out once for all segments, and the dash position is reset once, so the
    // pattern runs through the corners. The pen position is neither used nor moved.
    QRegion clip = d_->Effective();
    d_->dashPos = 0;
    for (size_t i = 1; i < points.size(); ++i)
      p.CosmeticLine(p.Dev(points[i - 1].X, points[i - 1].Y), p.Dev(points[i].X, points[i].Y), clip);
    return;
  }
  QPainterPath path;
  path.moveTo(p.Dev(points[0].X, points[0].Y) + p.PenCentre());
  for (size_t i = 1; i < points.size(); ++i) path.lineTo(p.Dev(points[i].X, points[i].Y) + p.PenCentre());
  p.Shape(path, path, false);
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
  if (points.size() < 2) return;
  Painter p(*this, *d_);
  if (!p.Ok()) return;
  QPolygon poly;
  for (const TPoint& pt : points) poly << p.Dev(pt.X, pt.Y);
  QPainterPath fill;
  fill.addPolygon(poly);
  fill.closeSubpath();
  fill.setFillRule(Qt::OddEvenFill);
  if (p.Cosmetic()) {
    // The layer is kept to the polygon's box, one pixel larger on each side, within the clip's
    // box.
    QRect bounds = poly.boundingRect().adjusted(-1, -1, 1, 1) & d_->Effective().boundingRect();
    if (!bounds.isEmpty() && BrushPaints(*brush_)) {
      // The inside is first drawn as a black mask without a pen; FillCoverage then paints the
      // brush through that mask in the pen's mode.
      const QImage& cover = p.Layer(bounds, [&](QPainter& qp) {
        qp.setPen(Qt::NoPen);
        qp.setBrush(Qt::black);
        qp.drawPath(fill);
      });
      p.FillCoverage(&cover, bounds, Rop2Code(pen_->Mode()));
    }
    QRegion clip = d_->Effective();
    d_->dashPos = 0;
    for (size_t i = 0; i < points.size(); ++i) {
      const TPoint& a = points[i];
      // The remainder closes the figure: with three points, i = 2 joins point 2 to point 0.
      const TPoint& b = points[(i + 1) % points.size()];
      p.CosmeticLine(p.Dev(a.X, a.Y), p.Dev(b.X, b.Y), clip);
    }
    return;
  }
  // Only the outline moves to the pixel centres; the fill stays on the original corners.
  QPainterPath outline = fill.translated(p.PenCentre());
  p.Shape(fill, outline, true);
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  Painter p(*this, *d_);
  if (!p.Ok()) return;
  QRect r = p.DevRect(Normalized(X1, Y1, X2, Y2));
  if (r.isEmpty()) return;
  int rop2 = Rop2Code(pen_->Mode());
  bool pen = pen_->Style() != psClear;
  if (!pen) {
    // Without a pen the fill stops one short of the right and bottom edges.
    p.FillBrushRect(r.adjusted(0, 0, -1, -1), rop2);
    return;
  }
  int w = pen_->Width();
  if (w <= 1) {
    // The fill leaves out the one-pixel border, so border pixels are combined with the pen alone.
    // In a mode such as xor, painting them twice would show.
    p.FillBrushRect(r.adjusted(1, 1, -1, -1), rop2);
    int l = r.left(), t = r.top(), rr = r.right(), b = r.bottom();
    QRegion clip = d_->Effective();
    // Going round a rectangle one pixel thick would pass over the same pixels twice, and an xor
    // pen would wipe itself out. Each pixel is plotted once instead.
    if (r.width() == 1 || r.height() == 1) {
      std::uint32_t color = d_->Rgb(pen_->Color());
      for (int y = t; y <= b; ++y)
        for (int x = l; x <= rr; ++x) p.Plot(x, y, color, rop2, clip);
      return;
    }
    d_->dashPos = 0;
    p.CosmeticLine({l, t}, {rr, t}, clip);
    p.CosmeticLine({rr, t}, {rr, b}, clip);
    p.CosmeticLine({rr, b}, {l, b}, clip);
    p.CosmeticLine({l, b}, {l, t}, clip);
    return;
  }
  QRectF path(r.left() + 0.5, r.top() + 0.5, r.width() - 1, r.height() - 1);
  // The path is pulled in so that a wide pen stays inside the rectangle. For a width of 3 it moves
  // by 1, from 0.5 to 1.5, and the pen then covers 0 to 3.
  if (pen_->Style() == psInsideFrame) path.adjust(w / 2.0 - 0.5, w / 2.0 - 0.5, -(w / 2.0 - 0.5), -(w / 2.0 - 0.5));
  QPainterPath outline;
  outline.addRect(path);
  QPainterPath fill;
  fill.addRect(QRectF(r));
  p.Shape(fill, outline, true);
}

namespace {
// The bounding rectangle of an ellipse drawn through pixel centres.
QRectF EllipseRect(const QRect& r) {
  // A rectangle 10 pixels wide at 0 gives a box from 0.5 to 9.5.
  return QRectF(r.left() + 0.5, r.top() + 0.5, r.width() - 1, r.height() - 1);
}

// Angle, in degrees counter-clockwise, of the ellipse's own parameter where
// the radial through `pt` meets it.
qreal ParamAngle(const QRectF& box, QPointF pt) {
  QPointF c = box.center();
  // The lower limit of 0.5 avoids a division by zero when the box has no width or height, as for a
  // single pixel.
  qreal rx = std::max<qreal>(box.width() / 2, 0.5), ry = std::max<qreal>(box.height() / 2, 0.5);
  // Dividing by the radii turns the ellipse into a circle, which gives the angle QPainterPath's
  // arcs use, and y is negated because it grows downwards. With radii 10 and 5, a point 10 right
  // of and 5 above the centre gives 45 degrees, not the 26.6 seen on screen.
  return std::atan2(-(pt.y() - c.y()) / ry, (pt.x() - c.x()) / rx) * 180.0 / M_PI;
}

// The span runs counter-clockwise from start to end and ends up above 0 and at most 360. From 90
// to 0 the difference of -90 becomes 270, and equal angles give the full ellipse.
void ArcAngles(const QRectF& box, QPointF start, QPointF end, qreal& a0, qreal& span) {
  a0 = ParamAngle(box, start);
  qreal a1 = ParamAngle(box, end);
  span = a1 - a0;
  while (span <= 0) span += 360;
  while (span > 360) span -= 360;
}
}  // namespace

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
  Painter p(*this, *d_);
  if (!p.Ok()) return;
  QRect r = p.DevRect(Normalized(X1, Y1, X2, Y2));
  if (r.isEmpty()) return;
  QRectF box = EllipseRect(r);
  if (pen_->Style() == psInsideFrame && pen_->Width() > 1) {
    qreal in = pen_->Width() / 2.0 - 0.5;
    box.adjust(in, in, -in, -in);
  }
  QPainterPath path;
  path.addEllipse(box);
  p.Shape(path, path, true);
}

void TCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3) {
  Painter p(*this, *d_);
  if (!p.Ok()) return;
  QRect r = p.DevRect(Normalized(X1, Y1, X2, Y2));
  if (r.isEmpty()) return;
  QPainterPath path;
  // X3 and Y3 are the full width and height of the corner ellipse, so the radii are half of them,
  // and their sign does not matter.
  path.addRoundedRect(EllipseRect(r), std::abs(X3) / 2.0, std::abs(Y3) / 2.0);
  p.Shape(path, path, true);
}

namespace {
enum class ArcKind { Open, Pie, Chord };

void ArcShape(Painter& p, ArcKind kind, int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
  if (!p.Ok()) return;
  QRect r = p.DevRect(Normalized(X1, Y1, X2, Y2));
  if (r.isEmpty()) return;
  QRectF box = EllipseRect(r);
  qreal a0, span;
  // The two points only give directions from the centre, so they need not lie on the ellipse.
  ArcAngles(box, p.Dev(X3, Y3), p.Dev(X4, Y4), a0, span);
  QPainterPath path;
  // A pie starts at the centre, so arcTo adds the first radius and closing the path adds the
  // second. A chord starts on the arc, and closing joins its two ends directly. An open arc is
  // neither closed nor filled.
  if (kind == ArcKind::Pie)
    path.moveTo(box.center());
  else
    path.arcMoveTo(box, a0);
  path.arcTo(box, a0, span);
  if (kind != ArcKind::Open) path.closeSubpath();
  p.Shape(path, path, kind != ArcKind::Open);
}
}  // namespace

void TCanvas::Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
  Painter p(*this, *d_);
  ArcShape(p, ArcKind::Open, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}

void TCanvas::Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
  Painter p(*this, *d_);
  ArcShape(p, ArcKind::Pie, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}

void TCanvas::Chord(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
  Painter p(*this, *d_);
  ArcShape(p, ArcKind::Chord, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}

void TCanvas::FillRect(const TRect& R) {
  Painter p(*this, *d_);
  if (!p.Ok()) return;
  // The brush is always copied here, so unlike in Rectangle the pen and its mode play no part.
  p.FillBrushRect(p.DevRect(Normalized(R.Left, R.Top, R.Right, R.Bottom)), kCopy2);
}

void TCanvas::FrameRect(const TRect& R) {
  Painter p(*this, *d_);
  if (!p.Ok() || !BrushPaints(*brush_)) return;
  QRect r = p.DevRect(Normalized(R.Left, R.Top, R.Right, R.Bottom));
  if (r.isEmpty()) return;
  QRegion frame(r);
  // The frame is one pixel wide and painted with the brush, not the pen. If the rectangle is at
  // most two pixels thick, nothing is left to subtract and all of it is painted.
  frame = frame.subtracted(QRegion(r.adjusted(1, 1, -1, -1)));
  for (const QRect& part : frame) p.FillBrushRect(part, kCopy2);
}

namespace {
// Inverting undoes itself: a second call with the same area and clip restores the pixels, so
// drawing a focus rectangle again removes it. With checker, pixels whose x + y is odd are left
// alone; the test uses device coordinates, so the dots do not depend on where the rectangle
// starts.
void XorPixels(Painter& p, TCanvas::Impl& d, const QRegion& area, bool checker) {
  QRegion clip = d.Effective();
  for (const QRect& part : area)
    ForPixels(*d.image, clip, part, [&](int x, int y, std::uint32_t px) -> std::uint32_t {
      if (checker && ((x + y) & 1)) return px;
      return px ^ kRgbMask;
    });
  // ForPixels is not given the Painter, so the touched area is widened by hand.
  p.touched |= area.boundingRect() & clip.boundingRect();
}
}  // namespace

void TCanvas::DrawFocusRect(const TRect& R) {
  Painter p(*this, *d_);
  if (!p.Ok()) return;
  QRect r = p.DevRect(Normalized(R.Left, R.Top, R.Right, R.Bottom));
  if (r.isEmpty()) return;
  QRegion frame(r);
  frame = frame.subtracted(QRegion(r.adjusted(1, 1, -1, -1)));
  XorPixels(p, *d_, frame, true);
}

void TCanvas::InvertRect(const TRect& R) {
  Painter p(*this, *d_);
  if (!p.Ok()) return;
  QRect r = p.DevRect(Normalized(R.Left, R.Top, R.Right, R.Bottom));
  if (!r.isEmpty()) XorPixels(p, *d_, QRegion(r), false);
}

void TCanvas::DrawEdge(TRect& R, unsigned edge, unsigned flags) {
  struct Line {
    TColor tl, br;
  };
  // Picks the top-left and bottom-right colours of one ring. Without a matching bit it returns
  // clNone, and sides then draws nothing and leaves r as it was.
  auto ring = [&](unsigned bits, bool outer) -> Line {
    bool soft = flags & BF_SOFT;
    if (outer) {
      if (bits & BDR_RAISEDOUTER) return {soft ? clBtnHighlight : cl3DLight, cl3DDkShadow};
      if (bits & BDR_SUNKENOUTER) return {clBtnShadow, clBtnHighlight};
    } else {
      if (bits & BDR_RAISEDINNER) return {soft ? cl3DLight : clBtnHighlight, clBtnShadow};
      if (bits & BDR_SUNKENINNER) return {soft ? clBtnShadow : cl3DDkShadow, cl3DLight};
    }
    return {clNone, clNone};
  };
  TRect r = R;
  auto sides = [&](const Line& ln) {
    if (ln.tl == clNone) return;
    TColor tl = ln.tl, br = ln.br;
    if (flags & BF_MONO) tl = br = clWindowFrame;
    else if (flags & BF_FLAT) tl = br = clBtnShadow;
    // The lines are drawn with the canvas's own pen, so its settings are put back afterwards.
    TColor oldColor = pen_->Color();
    TPenStyle oldStyle = pen_->Style();
    TPenMode oldMode = pen_->Mode();
    int oldWidth = pen_->Width();
    pen_->SetStyle(psSolid);
    pen_->SetMode(pmCopy);
    pen_->SetWidth(1);
    pen_->SetColor(tl);
    // Each line ends one step past its last pixel, because the end point itself is not drawn. For
    // a rectangle 0, 0, 10, 10 the left side runs from y = 9 to -1 and covers 9 down to 0. Right
    // and bottom come later, so the two corners they share with left and top take the br colour.
    if (flags & BF_LEFT) { MoveTo(r.Left, r.Bottom - 1); LineTo(r.Left, r.Top - 1); }
    if (flags & BF_TOP) { MoveTo(r.Left, r.Top); LineTo(r.Right, r.Top); }
    pen_->SetColor(br);
    if (flags & BF_RIGHT) { MoveTo(r.Right - 1, r.Top); LineTo(r.Right - 1, r.Bottom); }
    if (flags & BF_BOTTOM) { MoveTo(r.Left, r.Bottom - 1); LineTo(r.Right, r.Bottom - 1); }
    pen_->SetColor(oldColor);
    pen_->SetStyle(oldStyle);
    pen_->SetMode(oldMode);
    pen_->SetWidth(oldWidth);
    // Only sides that were drawn move in, so the second ring lies just inside the first.
    if (flags & BF_LEFT) ++r.Left;
    if (flags & BF_TOP) ++r.Top;
    if (flags & BF_RIGHT) --r.Right;
    if (flags & BF_BOTTOM) --r.Bottom;
  };
  // LineTo moves the pen position, and brush changes reset the background colour and mode through
  // the OnChange hook, so all three are saved here and put back below.
  TPoint pos = penPos_;
  TColor bk = bkColor_;
  int bkMode = bkMode_;
  sides(ring(edge, true));
  sides(ring(edge, false));
  penPos_ = pos;
  if (flags & BF_MIDDLE) {
    TColor old = brush_->Color();
    TBrushStyle oldStyle = brush_->Style();
    brush_->SetColor(clBtnFace);
    // The fill covers only what the rings have left of r.
    FillRect(r);
    brush_->SetColor(old);
    brush_->SetStyle(oldStyle);
  }
  bkColor_ = bk;
  bkMode_ = bkMode;
  // The caller's rectangle changes only with BF_ADJUST, and then becomes the area inside the edge.
  if (flags & BF_ADJUST) R = r;
}

// ---------------------------------------------------------------- pixels

TColor TCanvas::Pixels(int X, int Y) const {
  // A result of -1 means there is no pixel to read, either for lack of an image or because the
  // point is outside the clip. With an origin of 10, 5 the point 2, 3 reads device pixel 12, 8.
  if (!d_->image) return -1;
  QPoint pt(X + origin_.X, Y + origin_.Y);
  if (!d_->Effective().contains(pt)) return -1;
  return QRgbToColor(d_->image->pixel(pt));
}

void TCanvas::SetPixels(int X, int Y, TColor c) {
  Painter p(*this, *d_);
  if (!p.Ok()) return;
  QPoint pt = p.Dev(X, Y);
  p.Plot(pt.x(), pt.y(), d_->Rgb(c), kCopy2, d_->Effective());
}

// ---------------------------------------------------------------- clipping and state

TRect TCanvas::ClipRect() const {
  QRect b = d_->hasClip ? d_->Effective().boundingRect() : d_->ImageRect();
  if (b.isEmpty()) return {};
  // Taking the origin off turns device coordinates back into the caller's. Left plus width is used
  // because QRect's right() is the last pixel, while TRect's is one past it: a clip at 10, 5 wide,
  // with an origin of 4 gives 6 to 11.
  return {b.left() - origin_.X, b.top() - origin_.Y, b.left() + b.width() - origin_.X,
          b.top() + b.height() - origin_.Y};
}

bool TCanvas::HasClip() const { return d_->hasClip; }

void TCanvas::SetClipRect(const TRect& R) {
  d_->hasClip = true;
  // The origin is added at the time of the call, so moving it later does not move the clip.
  d_->clip = QRegion(Normalized(R.Left, R.Top, R.Right, R.Bottom).translated(origin_.X, origin_.Y));
}

void TCanvas::IntersectClipRect(const TRect& R) {
  QRegion r(Normalized(R.Left, R.Top, R.Right, R.Bottom).translated(origin_.X, origin_.Y));
  // Without a clip the whole image is the starting area. This must be decided before hasClip is
  // set.
  d_->clip = d_->hasClip ? d_->clip.intersected(r) : QRegion(d_->ImageRect()).intersected(r);
  d_->hasClip = true;
}

void TCanvas::ExcludeClipRect(const TRect& R) {
  QRegion r(Normalized(R.Left, R.Top, R.Right, R.Bottom).translated(origin_.X, origin_.Y));
  d_->clip = (d_->hasClip ? d_->clip : QRegion(d_->ImageRect())).subtracted(r);
  d_->hasClip = true;
}

void TCanvas::SelectClipRegion(const TRegion* Rgn) {
  d_->hasClip = Rgn != nullptr;
  // The region is taken as device coordinates, so origin_ is not added. A null pointer removes the
  // clip altogether, whereas an empty region would leave nothing to draw on.
  d_->clip = Rgn ? RegionAccess::Get(*Rgn) : QRegion();
}

TRegion TCanvas::ClipRegion() const { return RegionAccess::Make(d_->Effective()); }

bool TCanvas::RectVisible(const TRect& R) const {
  return d_->Effective().intersects(
      Normalized(R.Left, R.Top, R.Right, R.Bottom).translated(origin_.X, origin_.Y));
}

int TCanvas::SaveDC() {
  // The result is the number of states now saved, so the first call returns 1. Pen, brush, font
  // and pen position are not among them.
  d_->saved.push_back({origin_, d_->hasClip, d_->clip, textAlign_, bkColor_, bkMode_, textColor_});
  return static_cast<int>(d_->saved.size());
}

void TCanvas::RestoreDC(int level) {
  if (d_->saved.empty()) return;
  // A negative level counts back from the newest: with three states saved, -1 means 3 and -2 means
  // 2. Level 0 and levels out of range are ignored.
  if (level < 0) level = static_cast<int>(d_->saved.size()) + 1 + level;
  if (level < 1 || level > static_cast<int>(d_->saved.size())) return;
  // The state is copied out before the resize, which drops it together with all later ones.
  // Restoring level 1 of 3 therefore leaves none saved.
  Impl::Saved s = d_->saved[static_cast<size_t>(level - 1)];
  d_->saved.resize(static_cast<size_t>(level - 1));
  origin_ = s.origin;
  d_->hasClip = s.hasClip;
  d_->clip = s.clip;
  textAlign_ = s.textAlign;
  bkColor_ = s.bkColor;
  bkMode_ = s.bkMode;
  textColor_ = s.textColor;
}
