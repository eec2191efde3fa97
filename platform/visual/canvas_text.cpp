// Text on the canvas: TextOut, TextRect, measuring and DrawText.
#include <QFontInfo>
#include <QFontMetrics>
#include <QTransform>
#include <cmath>

#include "platform/visual/canvas_impl.h"

using namespace canvasimpl;

namespace {

// Measures text and paints it with Qt's fonts. TextOut, TextRect and DrawText measure a run first
// and then give it to TextPainter, which places it by the canvas's alignment and draws straight
// onto a colour image or through coverage layers on a monochrome one. DrawText first builds its
// lines, by stripping prefixes, wrapping and shortening, and then either reports their size or
// paints them. The font comes from a cache in the canvas's state that is rebuilt when fontValid is
// false, so a font change takes effect only once that flag is cleared.
const QFont& CanvasFont(TCanvas& c, TCanvas::Impl& d) {
  if (!d.fontValid) {
    d.qfont = FontToQFont(*c.Font());
    d.fontValid = true;
  }
  return d.qfont;
}

// Leaves the leading out; DrawText adds it for DT_EXTERNALLEADING.
int LineHeight(const QFontMetrics& fm) { return fm.ascent() + fm.descent(); }

// A line of DrawText with the characters to underline (the prefixed ones).
struct TextLine {
  QString text;
  // Indices into `text` as it stands after the prefixes are gone, so code that cuts `text` must
  // shift or drop them.
  std::vector<int> underline;
};

struct Layout {
  // A reference: the metrics must outlive the Layout.
  const QFontMetrics& fm;
  bool expandTabs;
  int tabWidth;

  int Width(const QString& s) const {
    if (!s.contains(QLatin1Char('\t'))) return fm.horizontalAdvance(s);
    int x = 0;
    int start = 0;
    // Runs one step past the end so that the segment after the last tab is counted too.
    for (int i = 0; i <= s.size(); ++i) {
      if (i == s.size() || s[i] == QLatin1Char('\t')) {
        x += fm.horizontalAdvance(s.mid(start, i - start));
        // Moves to the next tab stop, even from exactly on one: with a tabWidth of 16, x = 20 and
        // x = 16 both become 32. Without expandTabs a tab adds no width. TextPainter::Paint steps
        // its segments by the same formula, so the two must change together.
        if (i < s.size() && expandTabs && tabWidth > 0) x = (x / tabWidth + 1) * tabWidth;
        start = i + 1;
      }
    }
    return x;
  }
  // x offset of character i within s.
  int Offset(const QString& s, int i) const { return Width(s.left(i)); }
};

// Takes out the '&' prefixes: "&&" stands for '&', "&x" underlines x.
TextLine StripPrefixes(const QString& s, bool underline) {
  TextLine out;
  for (int i = 0; i < s.size(); ++i) {
    // The character after '&' is taken as it is, so "&&&x" becomes "&x" with index 1 underlined.
    // The index is noted before the character is appended, and the prefix goes even when
    // underlines are off.
    if (s[i] == QLatin1Char('&') && i + 1 < s.size()) {
      ++i;
      if (s[i] != QLatin1Char('&') && underline) out.underline.push_back(int(out.text.size()));
    } else if (s[i] == QLatin1Char('&')) {
      // A lone '&' at the very end has nothing to mark and is dropped.
      continue;
    }
    out.text += s[i];
  }
  return out;
}

// Splits a paragraph into lines no wider than `width` at spaces. A word
// wider than a whole line (a long path) breaks after its last folder
// separator that still fits, as the system's message box breaks a path; a
// word without one keeps a line of its own.
std::vector<TextLine> WordWrap(const TextLine& para, const Layout& lay, int width) {
  std::vector<TextLine> lines;
  const QString& s = para.text;
  int lineStart = 0;
  // Start of the word being tried. After a cut inside a word it stays put and lies behind
  // lineStart.
  int i = 0;
  auto push = [&](int from, int to) {
    TextLine l;
    int end = to;
    while (end > from && s[end - 1] == QLatin1Char(' ')) --end;
    l.text = s.mid(from, end - from);
    for (int u : para.underline)
      if (u >= from && u < end) l.underline.push_back(u - from);
    lines.push_back(l);
  };
  auto separator = [&](int k) { return s[k] == QLatin1Char('/') || s[k] == QLatin1Char('\\'); };
  int lastBreak = -1;  // index after the spaces that end the last word that fitted
  // Runs for an empty paragraph as well, which then gives one empty line and keeps its height in
  // DrawText.
  while (i <= s.size()) {
    // Next word end.
    int wordEnd = i;
    while (wordEnd < s.size() && s[wordEnd] != QLatin1Char(' ')) ++wordEnd;
    int afterSpaces = wordEnd;
    while (afterSpaces < s.size() && s[afterSpaces] == QLatin1Char(' ')) ++afterSpaces;
    // Measured without the trailing spaces, so spaces past the edge don't force a break. With room
    // for 6 equal characters, "ab cd ef" measures 2, 5, then 8, and breaks into "ab cd" and "ef".
    int w = lay.Width(s.mid(lineStart, wordEnd - lineStart));
    if (w > width) {
      // After a cut only the rest of the word counts. With room for 6, "abc/defg/h" is cut to
      // "abc/", and the remaining "defg/h" then fits.
      const int wordStart = std::max(i, lineStart);
      if (lay.Width(s.mid(wordStart, wordEnd - wordStart)) > width) {
        // No line holds the word: the line takes as much of it as fits, up
        // to a separator; failing that the word starts a line of its own.
        int cut = -1;
        // Never after a separator that starts the word: a line of "/" alone.
        for (int k = wordEnd - 2; k > wordStart && cut < 0; --k)
          if (separator(k) && lay.Width(s.mid(lineStart, k + 1 - lineStart)) <= width) cut = k + 1;
        // Overflowing is accepted only when the line has no earlier break; otherwise the word
        // first moves to a new line below and is tried again there.
        if (cut < 0 && lastBreak <= lineStart)
          for (int k = wordStart + 1; k < wordEnd - 1 && cut < 0; ++k)
            if (separator(k)) cut = k + 1;  // the least overflow there is
        if (cut > lineStart) {
          push(lineStart, cut);
          lineStart = cut;
          lastBreak = -1;
          // The same word again, from its cut. The loop still ends, because cut is greater than
          // the old lineStart.
          continue;
        }
      }
      if (lastBreak > lineStart) {
        push(lineStart, lastBreak);
        lineStart = lastBreak;
        lastBreak = -1;
        continue;  // the same word again, at the start of a new line
      }
    }
    // Also reached by a word that is too wide and has no place to break; it stays whole, and the
    // next word starts a new line.
    lastBreak = afterSpaces;
    if (afterSpaces >= s.size()) break;
    i = afterSpaces;
  }
  push(lineStart, int(s.size()));
  return lines;
}

QString Elide(const QString& s, const Layout& lay, int width) {
  if (lay.Width(s) <= width) return s;
  const QString dots = QStringLiteral("...");
  QString t = s;
  while (!t.isEmpty() && lay.Width(t + dots) > width) t.chop(1);
  // Can still be wider than `width`, when the dots alone don't fit.
  return t + dots;
}

}  // namespace

namespace canvasimpl {

// Writes one run of text with its reference point at `ref` (device), placed
// by the canvas's text alignment and turned by the font's orientation.
// `opaqueCell` paints the text cell in the background colour first.
struct TextPainter {
  TCanvas& c;
  TCanvas::Impl& d;
  Painter& p;
  const QFont& font;
  QFontMetrics fm;

  TextPainter(TCanvas& canvas, TCanvas::Impl& impl, Painter& painter, const QFont& f)
      : c(canvas), d(impl), p(painter), font(f), fm(f) {}

  // `width` is the run's advance as measured by the caller; it sets both the alignment shift and
  // the size of the background cell. Without `lay` the run is drawn in one piece, with no tab
  // stops.
  void Paint(QPoint ref, const QString& s, int width, bool opaqueCell,
             const std::vector<int>& underline = {}, const Layout* lay = nullptr) {
    int h = LineHeight(fm);
    unsigned align = c.TextAlign();
    int left = 0, top = 0;
    // TA_CENTER contains the bit of TA_RIGHT, and TA_BASELINE that of TA_BOTTOM, so the wider
    // values are compared whole and tested first.
    if ((align & TA_CENTER) == TA_CENTER)
      left = -width / 2;
    else if (align & TA_RIGHT)
      left = -width;
    if ((align & TA_BASELINE) == TA_BASELINE)
      top = -fm.ascent();
    else if (align & TA_BOTTOM)
      top = -h;
    QTransform t;
    t.translate(ref.x(), ref.y());
    qreal angle = c.Font()->Orientation() / 10.0;
    // Orientation is in tenths of a degree counterclockwise, while Qt turns clockwise on a
    // downward y axis, hence the minus. The translation comes first, so the text turns about
    // `ref`.
    if (angle != 0) t.rotate(-angle);
    QRect cell(left, top, width, h);
    int slack = h;  // italic overhang and glyphs reaching past their advance
    QRect bounds = t.mapRect(cell.adjusted(-slack, -slack, slack, slack)) & p.Clip().boundingRect();
    if (bounds.isEmpty()) return;
    auto draw = [&](QPainter& qp, QColor ink) {
      // Combined with the painter's transform and not set in its place: a layer's painter is
      // already shifted by its bounds.
      qp.setTransform(t, true);
      qp.setFont(font);
      qp.setPen(ink);
      int baseline = top + fm.ascent();
      if (lay && s.contains(QLatin1Char('\t'))) {
        int x = left, start = 0;
        for (int i = 0; i <= s.size(); ++i) {
          if (i == s.size() || s[i] == QLatin1Char('\t')) {
            QString seg = s.mid(start, i - start);
            qp.drawText(QPoint(x, baseline), seg);
            x += fm.horizontalAdvance(seg);
            if (i < s.size() && lay->expandTabs && lay->tabWidth > 0)
              x = left + ((x - left) / lay->tabWidth + 1) * lay->tabWidth;
            start = i + 1;
          }
        }
      } else {
        qp.drawText(QPoint(left, baseline), s);
      }
      for (int u : underline) {
        if (u >= s.size()) continue;
        // Has to come from the same measuring as the drawing, or the underline would slip off its
        // character after a tab.
        int x0 = left + (lay ? lay->Offset(s, u) : fm.horizontalAdvance(s.left(u)));
        int x1 = x0 + fm.horizontalAdvance(s[u]);
        qp.fillRect(QRect(x0, baseline + 1, x1 - x0, 1), ink);
      }
    };
    if (p.Direct(kCopy2)) {
      QPainter qp;
      p.BeginDirect(qp);
      if (opaqueCell) {
        qp.setTransform(t);
        qp.fillRect(cell, QColor::fromRgb(d.Rgb(c.BkColor())));
        // Otherwise draw, which combines transforms, would apply `t` twice.
        qp.resetTransform();
      }
      draw(qp, QColor::fromRgb(d.Rgb(c.TextColor())));
      p.Touch(bounds, p.Clip());
      return;
    }
    if (opaqueCell) {
      const QImage& cover = p.Layer(bounds, [&](QPainter& qp) {
        qp.setTransform(t, true);
        qp.fillRect(cell, Qt::black);
      });
      // Must finish before the next Layer call, which clears and reuses the same scratch image.
      p.PaintCoverage(cover, bounds, d.Rgb(c.BkColor()), kCopy2);
    }
    const QImage& cover = p.Layer(bounds, [&](QPainter& qp) { draw(qp, Qt::black); });
    p.PaintCoverage(cover, bounds, d.Rgb(c.TextColor()), kCopy2);
  }
};

}  // namespace canvasimpl

void TCanvas::TextOut(int X, int Y, const String& Text) {
  const QFont& f = CanvasFont(*this, *d_);
  QFontMetrics fm(f);
  QString s = QString::fromStdString(Text);
  int w = fm.horizontalAdvance(s);
  if (textAlign_ & TA_UPDATECP) {
    X = penPos_.X;
    Y = penPos_.Y;
  }
  {
    // Scoped so that the damage and OnChange are reported before the pen position moves.
    Painter p(*this, *d_);
    if (p.Ok() && !s.isEmpty()) {
      TextPainter tp(*this, *d_, p, f);
      tp.Paint(p.Dev(X, Y), s, w, bkMode_ == OPAQUE);
    }
  }
  // Moves the pen with or without TA_UPDATECP, and also when nothing was painted.
  penPos_ = {X + w, Y};
}

void TCanvas::TextRect(const TRect& R, int X, int Y, const String& Text) {
  const QFont& f = CanvasFont(*this, *d_);
  Painter p(*this, *d_);
  if (!p.Ok()) return;
  QRect box = p.DevRect(QRect(R.Left, R.Top, R.Width(), R.Height()));
  if (box.isEmpty()) return;
  // Set before the first Clip() call, so both the background and the glyphs stay inside the box.
  p.limit = QRegion(box);
  // The brush style decides whether the box is filled, but the colour is the text background's.
  // The fill comes before the test for empty text, so an empty string still clears the box.
  if (brush_->Style() != bsClear) {
    QRegion clip = p.Clip();
    std::uint32_t bk = d_->Rgb(bkColor_);
    ForPixels(*d_->image, clip, box, [&](int, int, std::uint32_t) { return kOpaque | bk; });
    p.touched |= box & clip.boundingRect();
  }
  QString s = QString::fromStdString(Text);
  if (s.isEmpty()) return;
  TextPainter tp(*this, *d_, p, f);
  // No opaque cell: the background was settled above for the whole box.
  tp.Paint(p.Dev(X, Y), s, tp.fm.horizontalAdvance(s), false);
}

int TCanvas::TextWidth(const String& Text) { return TextExtent(Text).cx; }

int TCanvas::TextHeight(const String& Text) { return TextExtent(Text).cy; }

TSize TCanvas::TextExtent(const String& Text) {
  QFontMetrics fm(CanvasFont(*this, *d_));
  // Tabs, line breaks and '&' get no special treatment, so the width matches TextOut's advance and
  // can differ from DrawText's.
  return {fm.horizontalAdvance(QString::fromStdString(Text)), LineHeight(fm)};
}

TCanvas::TTextMetric TCanvas::TextMetrics() {
  const QFont& f = CanvasFont(*this, *d_);
  QFontMetrics fm(f);
  TTextMetric m{};
  m.tmAscent = fm.ascent();
  m.tmDescent = fm.descent();
  m.tmHeight = m.tmAscent + m.tmDescent;
  // The part of the height beyond the font's pixel size: a height of 16 at 13 pixels gives 3.
  m.tmInternalLeading = std::max(0, m.tmHeight - f.pixelSize());
  m.tmExternalLeading = std::max(0, fm.leading());
  m.tmAveCharWidth = fm.averageCharWidth();
  m.tmMaxCharWidth = fm.maxWidth();
  // Every installed face is a scalable outline face.
  m.tmPitchAndFamily = TMPF_VECTOR | TMPF_TRUETYPE | (QFontInfo(f).fixedPitch() ? 0 : TMPF_FIXED_PITCH);
  return m;
}

int TCanvas::DrawText(const String& Text, TRect& R, unsigned Format) {
  const QFont& f = CanvasFont(*this, *d_);
  QFontMetrics fm(f);
  Layout lay{fm, (Format & DT_EXPANDTABS) != 0, 8 * fm.averageCharWidth()};
  int lh = LineHeight(fm) + ((Format & DT_EXTERNALLEADING) ? std::max(0, fm.leading()) : 0);
  QString all = QString::fromStdString(Text);
  bool single = Format & DT_SINGLELINE;
  int boxWidth = R.Width();

  std::vector<TextLine> lines;
  // Empty text leaves no lines, so the height is 0 and DT_CALCRECT shrinks R to a point.
  if (!all.isEmpty()) {
    std::vector<QString> paras;
    if (single) {
      QString s = all;
      // Breaks are removed, not turned into spaces: "a\r\nb" becomes "ab".
      s.remove(QLatin1Char('\r'));
      s.remove(QLatin1Char('\n'));
      paras.push_back(s);
    } else {
      QString s = all;
      // Pairs go first; otherwise "\r\n" would count as two line breaks.
      s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
      s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
      for (const QString& part : s.split(QLatin1Char('\n'))) paras.push_back(part);
    }
    bool prefixes = !(Format & DT_NOPREFIX);
    bool showUnderline = !(Format & DT_HIDEPREFIX);
    for (const QString& para : paras) {
      TextLine tl = prefixes ? StripPrefixes(para, showUnderline) : TextLine{para, {}};
      if ((Format & DT_WORDBREAK) && !single) {
        for (TextLine& l : WordWrap(tl, lay, boxWidth)) lines.push_back(std::move(l));
      } else {
        lines.push_back(std::move(tl));
      }
    }
    if (Format & DT_END_ELLIPSIS)
      for (TextLine& l : lines) {
        QString e = Elide(l.text, lay, boxWidth);
        if (e != l.text) {
          l.text = e;
          // The last three characters are the dots, so underlines on them or on the cut part go:
          // "File..." has size 7 and keeps indices below 4.
          std::erase_if(l.underline, [&](int u) { return u >= e.size() - 3; });
        }
      }
  }

  int total = int(lines.size()) * lh;
  // Returns before a Painter exists, so measuring triggers neither OnChanging nor damage. Only
  // Right and Bottom of R change.
  if (Format & DT_CALCRECT) {
    int widest = 0;
    for (const TextLine& l : lines) widest = std::max(widest, lay.Width(l.text));
    R.Right = R.Left + widest;
    R.Bottom = R.Top + total;
    return total;
  }

  int y = R.Top;
  if (single) {
    if (Format & DT_VCENTER)
      y = R.Top + (R.Height() - lh) / 2;
    else if (Format & DT_BOTTOM)
      y = R.Bottom - lh;
  }
  // For these two formats the result runs from R.Top to the bottom of the line. With Top 10,
  // height 30 and lh 16, a centred line starts at y = 17 and the result is 23.
  int result = single && (Format & (DT_VCENTER | DT_BOTTOM)) ? y - R.Top + lh : total;

  Painter p(*this, *d_);
  if (!p.Ok() || lines.empty()) return result;
  if (!(Format & DT_NOCLIP)) p.limit = QRegion(p.DevRect(QRect(R.Left, R.Top, R.Width(), R.Height())));
  unsigned oldAlign = textAlign_;
  // x and y below are already top-left corners, and Paint would shift them again by the canvas's
  // alignment. The old value is put back by hand after the loop, so nothing may return in between.
  textAlign_ = TA_LEFT | TA_TOP;
  TextPainter tp(*this, *d_, p, f);
  for (const TextLine& l : lines) {
    int w = lay.Width(l.text);
    int x = R.Left;
    if (Format & DT_CENTER)
      x = R.Left + (R.Width() - w) / 2;
    else if (Format & DT_RIGHT)
      x = R.Right - w;
    // An empty line paints nothing but still takes its height.
    if (!l.text.isEmpty()) tp.Paint(p.Dev(x, y), l.text, w, bkMode_ == OPAQUE, l.underline, &lay);
    y += lh;
  }
  textAlign_ = oldAlign;
  return result;
}
