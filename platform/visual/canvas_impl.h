#pragma once
// Shared by the canvas sources: the canvas's private state and the pixel
// work every drawing call goes through.
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "platform/visual/canvas_rop.h"
#include "platform/visual/graphics.h"
#include "platform/visual/graphics_qt.h"

namespace canvasimpl {

constexpr std::uint32_t kOpaque = 0xFF000000u;
constexpr std::uint32_t kRgbMask = 0x00FFFFFFu;

inline int Rop2Code(TPenMode m) {
  // Truth tables over (pen, destination) bits of the R2_ codes.
  static constexpr int codes[] = {
      0,   // pmBlack
      15,  // pmWhite
      10,  // pmNop
      5,   // pmNot
      12,  // pmCopy
      3,   // pmNotCopy
      13,  // pmMergePenNot
      4,   // pmMaskPenNot
      11,  // pmMergeNotPen
      2,   // pmMaskNotPen
      14,  // pmMerge
      1,   // pmNotMerge
      8,   // pmMask
      7,   // pmNotMask
      6,   // pmXor
      9,   // pmNotXor
  };
  return codes[m];
}

constexpr int kCopy2 = 12;

// Dash patterns of the cosmetic pens, in pixels on and off.
inline const std::vector<int>& DashPattern(TPenStyle s) {
  static const std::vector<int> none, dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6},
      dashDotDot{9, 3, 3, 3, 3, 3};
  switch (s) {
    case psDash: return dash;
    case psDot: return dot;
    case psDashDot: return dashDot;
    case psDashDotDot: return dashDotDot;
    default: return none;
  }
}

inline bool HatchAt(TBrushStyle s, int x, int y) {
  switch (s) {
    case bsHorizontal: return (y & 7) == 0;
    case bsVertical: return (x & 7) == 0;
    case bsFDiagonal: return ((x - y) & 7) == 0;
    case bsBDiagonal: return ((x + y) & 7) == 0;
    case bsCross: return (y & 7) == 0 || (x & 7) == 0;
    case bsDiagCross: return ((x - y) & 7) == 0 || ((x + y) & 7) == 0;
    default: return true;
  }
}

inline QRect Normalized(int x1, int y1, int x2, int y2) {
  int l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
  return QRect(l, t, r - l, b - t);
}

// Applies `fn(x, y, dst)` -> new pixel or keeps it, over `area` within the clip.
template <typename Fn>
inline void ForPixels(QImage& img, const QRegion& clip, const QRect& area, Fn&& fn) {
  for (const QRect& cr : clip) {
    QRect r = cr.intersected(area);
    if (r.isEmpty()) continue;
    for (int y = r.top(); y <= r.bottom(); ++y) {
      auto* line = reinterpret_cast<std::uint32_t*>(img.scanLine(y));
      for (int x = r.left(); x <= r.right(); ++x) line[x] = fn(x, y, line[x]);
    }
  }
}

}  // namespace canvasimpl

struct TCanvas::Impl {
  QImage* image = nullptr;
  const bool* mono = nullptr;
  bool hasClip = false;
  QRegion clip;  // image pixels
  std::function<void(const TRect&)> damage;
  int dashPos = 0;  // where a styled line continues after LineTo

  struct Saved {
    TPoint origin;
    bool hasClip;
    QRegion clip;
    unsigned textAlign;
    TColor bkColor;
    int bkMode;
    TColor textColor;
  };
  std::vector<Saved> saved;

  bool fontValid = false;
  QFont qfont;

  bool Mono() const { return mono && *mono; }
  QRect ImageRect() const { return image ? image->rect() : QRect(); }
  QRegion Effective() const {
    QRegion r(ImageRect());
    if (hasClip) r = r.intersected(clip);
    return r;
  }
  // Quantised to black and white on a monochrome surface.
  std::uint32_t Rgb(TColor c) const {
    std::uint32_t v = ColorToQRgb(c) & canvasimpl::kRgbMask;
    if (Mono()) {
      int lum = (qRed(v) * 30 + qGreen(v) * 59 + qBlue(v) * 11) / 100;
      return lum >= 128 ? canvasimpl::kRgbMask : 0;
    }
    return v;
  }
};

// One drawing call: reports the damage and OnChange when it ends.
namespace canvasimpl {

// The brush's pattern bitmap when it has a usable one.
inline const QImage* PatternOf(const TBrush& b) {
  if (!b.Bitmap() || b.Bitmap()->Empty()) return nullptr;
  return &BitmapAccess::Image(*b.Bitmap());
}

// Whether fills with the brush paint anything: a pattern always does.
inline bool BrushPaints(const TBrush& b) { return PatternOf(b) || b.Style() != bsClear; }

// What the brush paints at each device pixel, resolved once per fill.
struct BrushSource {
  TBrushStyle style;
  std::uint32_t color, bk, text;
  bool gapsOpaque;
  const QImage* pattern;
  bool patternMono;

  BrushSource(const TCanvas& c, const TCanvas::Impl& d)
      : style(c.Brush()->Style()),
        color(d.Rgb(c.Brush()->Color())),
        bk(d.Rgb(c.BkColor())),
        text(d.Rgb(c.TextColor())),
        gapsOpaque(c.BkMode() == OPAQUE),
        pattern(PatternOf(*c.Brush())),
        patternMono(pattern && c.Brush()->Bitmap()->Monochrome()) {}

  bool PlainSolid() const { return !pattern && style == bsSolid; }

  // False where a hatch leaves its gap transparent.
  bool At(int x, int y, std::uint32_t& out) const {
    if (pattern) {
      int w = pattern->width(), h = pattern->height();
      int px = ((x % w) + w) % w, py = ((y % h) + h) % h;
      std::uint32_t v = reinterpret_cast<const std::uint32_t*>(pattern->constScanLine(py))[px] & kRgbMask;
      out = patternMono ? (v ? bk : text) : v;
      return true;
    }
    if (style == bsSolid || HatchAt(style, x, y)) {
      out = color;
      return true;
    }
    if (!gapsOpaque) return false;
    out = bk;
    return true;
  }
};

inline int CoverAt(const QImage& cover, int x, int y) {
  return qAlpha(reinterpret_cast<const QRgb*>(cover.constScanLine(y))[x]);
}

struct Painter {
  TCanvas& c;
  TCanvas::Impl& d;
  QRect touched;
  std::optional<QRegion> limit;  // further clipping of this one call (text boxes)

  QRegion Clip() const {
    QRegion r = d.Effective();
    return limit ? r.intersected(*limit) : r;
  }

  Painter(TCanvas& canvas, TCanvas::Impl& impl) : c(canvas), d(impl) {
    if (d.image && c.OnChanging) c.OnChanging(&c);
  }
  bool Ok() const { return d.image && !d.image->isNull(); }
  QPoint Dev(int x, int y) const { return {x + c.ViewportOrg().X, y + c.ViewportOrg().Y}; }
  QRect DevRect(const QRect& r) const { return r.translated(c.ViewportOrg().X, c.ViewportOrg().Y); }

  void Plot(int x, int y, std::uint32_t color, int rop2, const QRegion& clip) {
    if (!clip.contains(QPoint(x, y))) return;
    auto* line = reinterpret_cast<std::uint32_t*>(d.image->scanLine(y));
    line[x] = kOpaque | Rop2(rop2, color, line[x] & kRgbMask);
    touched |= QRect(x, y, 1, 1);
  }

  void Touch(const QRect& r, const QRegion& clip) { touched |= r & clip.boundingRect(); }

  // Painting straight onto the image with QPainter gives the same pixels as
  // the coverage layers when the operation is a plain copy in colour.
  bool Direct(int rop2) const { return rop2 == kCopy2 && !d.Mono(); }

  void BeginDirect(QPainter& qp) {
    qp.begin(d.image);
    qp.setRenderHint(QPainter::Antialiasing, false);
    qp.setClipRegion(Clip());
  }

  // Solid, hatched or pattern fill of a device rectangle with the brush's rules.
  void FillBrushRect(const QRect& area, int rop2) {
    if (!BrushPaints(*c.Brush()) || area.isEmpty()) return;
    FillCoverage(nullptr, area, rop2);
  }

  // Fill by the brush over the pixels of `cover` (null: all of `area`),
  // cover's origin at area's top-left.
  void FillCoverage(const QImage* cover, const QRect& area, int rop2) {
    if (!BrushPaints(*c.Brush())) return;
    BrushSource brush(c, d);
    if (brush.PlainSolid() && rop2 == kCopy2) {
      // A plain copy of one colour: whole runs, no per-pixel brush lookup.
      std::uint32_t color = kOpaque | brush.color;
      QRegion clip = Clip();
      for (const QRect& cr : clip) {
        QRect r = cr.intersected(area);
        for (int y = r.top(); y <= r.bottom() && !r.isEmpty(); ++y) {
          auto* line = reinterpret_cast<std::uint32_t*>(d.image->scanLine(y));
          if (!cover) {
            std::fill_n(line + r.left(), r.width(), color);
            continue;
          }
          const auto* cv = reinterpret_cast<const QRgb*>(cover->constScanLine(y - area.top()));
          for (int x = r.left(); x <= r.right(); ++x)
            if (qAlpha(cv[x - area.left()]) >= 128) line[x] = color;
        }
      }
      Touch(area, clip);
      return;
    }
    QRegion clip = Clip();
    ForPixels(*d.image, clip, area, [&](int x, int y, std::uint32_t px) -> std::uint32_t {
      if (cover && CoverAt(*cover, x - area.left(), y - area.top()) < 128) return px;
      std::uint32_t p;
      if (!brush.At(x, y, p)) return px;
      return kOpaque | Rop2(rop2, p, px & kRgbMask);
    });
    touched |= area & clip.boundingRect();
  }

  // Pixels of `cover` painted in one colour.
  void PaintCoverage(const QImage& cover, const QRect& area, std::uint32_t color, int rop2) {
    QRegion clip = Clip();
    ForPixels(*d.image, clip, area, [&](int x, int y, std::uint32_t px) -> std::uint32_t {
      if (CoverAt(cover, x - area.left(), y - area.top()) < 128) return px;
      return kOpaque | Rop2(rop2, color, px & kRgbMask);
    });
    touched |= area & clip.boundingRect();
  }

  // A cosmetic line in device space, end point left out, dashes continuing
  // from dashPos.
  void CosmeticLine(QPoint a, QPoint b, const QRegion& clip) {
    TPenStyle style = c.Pen()->Style();
    if (style == psClear) return;
    QRect span = QRect(a, b).normalized();
    if (!clip.intersects(span)) return;
    const QRect* const rectsBegin = clip.begin();
    const QRect* const rectsEnd = clip.end();
    auto plot = [&](int x, int y, std::uint32_t color, int rop2) {
      for (const QRect* r = rectsBegin; r != rectsEnd; ++r)
        if (x >= r->left() && x <= r->right() && y >= r->top() && y <= r->bottom()) {
          auto* line = reinterpret_cast<std::uint32_t*>(d.image->scanLine(y));
          line[x] = kOpaque | Rop2(rop2, color, line[x] & kRgbMask);
          return;
        }
    };
    Touch(span, clip);
    int rop2 = Rop2Code(c.Pen()->Mode());
    std::uint32_t color = d.Rgb(c.Pen()->Color());
    const std::vector<int>& dash = DashPattern(style);
    int period = 0;
    for (int v : dash) period += v;
    bool gapsOpaque = c.BkMode() == OPAQUE;
    std::uint32_t bk = d.Rgb(c.BkColor());

    int x = a.x(), y = a.y();
    int dx = std::abs(b.x() - x), dy = -std::abs(b.y() - y);
    int sx = x < b.x() ? 1 : -1, sy = y < b.y() ? 1 : -1;
    int err = dx + dy;
    while (!(x == b.x() && y == b.y())) {
      bool on = true;
      if (period) {
        int pos = d.dashPos % period, i = 0;
        while (pos >= dash[i]) pos -= dash[i++];
        on = (i % 2) == 0;
        ++d.dashPos;
      }
      if (on)
        plot(x, y, color, rop2);
      else if (gapsOpaque)
        plot(x, y, bk, rop2);
      int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y += sy;
      }
    }
  }

  bool Cosmetic() const { return c.Pen()->Width() <= 1; }

  // Where a wide pen's ideal line runs inside the pixel grid. An odd width
  // is centred on the pixel; an even width on the pixel's upper left corner,
  // so its extra pixel falls above and left (width w covers w/2 pixels before
  // the line's own and w/2 - 1 after it): a 2-pixel line on a control's last
  // row covers the last two rows, as the class library draws it.
  QPointF PenCentre() const {
    const qreal o = c.Pen()->Width() % 2 == 0 ? 0.0 : 0.5;
    return {o, o};
  }

  QPen QtPen() const {
    QPen p(QColor::fromRgb(d.Rgb(c.Pen()->Color())));
    int w = std::max(1, c.Pen()->Width());
    p.setWidth(w == 1 ? 0 : w);
    p.setCapStyle(Qt::RoundCap);
    p.setJoinStyle(Qt::RoundJoin);
    const std::vector<int>& dash = DashPattern(c.Pen()->Style());
    if (!dash.empty()) {
      QList<qreal> pattern;
      for (int v : dash) pattern << qreal(v) / (w == 1 ? 1 : w);
      p.setDashPattern(pattern);
    }
    return p;
  }

  // Renders `draw` (painting in device coordinates) into a coverage layer
  // over `bounds`: the layer's pixel (x, y) is the device's (bounds.left() +
  // x, bounds.top() + y). The layer is one scratch image per thread, kept
  // between calls, so its paint engine is made once and not for every
  // shape; it holds until the next Layer call on the thread. Painting is
  // clipped to bounds' size, so the pixels are those of a layer of exactly
  // that size.
  template <typename Fn>
  const QImage& Layer(const QRect& bounds, Fn&& draw) {
    thread_local QImage scratch;
    const int w = bounds.width(), h = bounds.height();
    if (scratch.width() < w || scratch.height() < h)
      scratch = QImage(std::max({w, scratch.width(), 64}), std::max({h, scratch.height(), 64}),
                       QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) std::fill_n(reinterpret_cast<std::uint32_t*>(scratch.scanLine(y)), w, 0u);
    QPainter p(&scratch);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setClipRect(QRect(0, 0, w, h));
    p.translate(-bounds.left(), -bounds.top());
    draw(p);
    return scratch;
  }

  // Fills and outlines a shape given as a path in device coordinates.
  void Shape(const QPainterPath& fillPath, const QPainterPath& outline, bool filled) {
    QRect bounds = outline.boundingRect().toAlignedRect().adjusted(-2, -2, 2, 2);
    int w = c.Pen()->Width();
    if (w > 1) bounds.adjust(-w, -w, w, w);
    bounds &= Clip().boundingRect();
    if (bounds.isEmpty()) return;
    int rop2 = Rop2Code(c.Pen()->Mode());
    TBrushStyle brush = c.Brush()->Style();
    bool pattern = PatternOf(*c.Brush()) != nullptr;
    if (Direct(rop2) && !pattern && (brush == bsSolid || brush == bsClear)) {
      QPainter qp;
      BeginDirect(qp);
      if (filled && brush == bsSolid) {
        qp.setPen(Qt::NoPen);
        qp.setBrush(QColor::fromRgb(d.Rgb(c.Brush()->Color())));
        qp.drawPath(fillPath);
      }
      if (c.Pen()->Style() != psClear) {
        qp.setPen(QtPen());
        qp.setBrush(Qt::NoBrush);
        qp.drawPath(outline);
      }
      Touch(bounds, Clip());
      return;
    }
    if (filled && BrushPaints(*c.Brush())) {
      const QImage& cover = Layer(bounds, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPath(fillPath);
      });
      FillCoverage(&cover, bounds, rop2);
    }
    if (c.Pen()->Style() != psClear) {
      QPen pen = QtPen();
      const QImage& cover = Layer(bounds, [&](QPainter& p) {
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(outline);
      });
      PaintCoverage(cover, bounds, d.Rgb(c.Pen()->Color()), rop2);
    }
  }

  ~Painter() {
    if (!d.image || touched.isEmpty()) return;
    if (d.damage)
      d.damage({touched.left(), touched.top(), touched.left() + touched.width(),
                touched.top() + touched.height()});
    if (c.OnChange) c.OnChange(&c);
  }
};

}  // namespace canvasimpl
