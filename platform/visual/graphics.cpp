/*
 * Carries Windows drawing values over to Qt: half-open rectangles, regions kept in a QRegion,
 * colours that may point into a fixed system table, and fonts whose height has a meaning in its
 * sign. TFont, TPen and TBrush hold plain values and report changes through OnChange; turning them
 * into Qt types is a separate step. A colour passes through ColorToRGB before Qt sees it. A font
 * name passes through MapFontFace, and FontToQFont then works out the pixel size and style. Face
 * lookups need a QGuiApplication to exist, and their answers are cached for the life of the
 * process.
 */
#include "platform/visual/graphics.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "platform/visual/graphics_qt.h"

// ---------------------------------------------------------------- geometry

bool IsRectEmpty(const TRect& R) { return R.Right <= R.Left || R.Bottom <= R.Top; }

// Negative amounts shrink the rectangle. Shrinking by more than half its size leaves the edges
// crossed, which IsRectEmpty counts as empty.
void InflateRect(TRect& R, int dx, int dy) {
  R.Left -= dx;
  R.Top -= dy;
  R.Right += dx;
  R.Bottom += dy;
}

void OffsetRect(TRect& R, int dx, int dy) {
  R.Left += dx;
  R.Right += dx;
  R.Top += dy;
  R.Bottom += dy;
}

// The right and bottom edges lie outside, so a point on the border of two adjoining rectangles
// belongs to just one of them.
bool PtInRect(const TRect& R, const TPoint& P) {
  return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}

bool IntersectRect(TRect& Dest, const TRect& A, const TRect& B) {
  // Worked out in a local first, so Dest may be the same object as A or B.
  TRect r{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
          std::min(A.Bottom, B.Bottom)};
  // Rectangles that merely touch do not intersect: {0,0,10,10} and {10,0,20,10} give Left 10 and
  // Right 10. Dest is then cleared rather than left with crossed edges.
  if (IsRectEmpty(r)) {
    Dest = TRect{};
    return false;
  }
  Dest = r;
  return true;
}

bool UnionRect(TRect& Dest, const TRect& A, const TRect& B) {
  // An empty rectangle adds nothing, wherever it lies; otherwise a zero-sized one at the origin
  // would stretch the union to reach it.
  if (IsRectEmpty(A)) {
    Dest = IsRectEmpty(B) ? TRect{} : B;
  } else if (IsRectEmpty(B)) {
    Dest = A;
  } else {
    Dest = {std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
            std::max(A.Bottom, B.Bottom)};
  }
  return !IsRectEmpty(Dest);
}

bool EqualRect(const TRect& A, const TRect& B) { return A == B; }

TPoint CenterPoint(const TRect& R) { return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}; }

// ---------------------------------------------------------------- region

struct TRegion::Impl {
  // Each TRegion has an Impl of its own from construction on, so the methods use d_ without
  // testing it.
  QRegion r;
};

namespace {
QRect ToQRect(const TRect& R) {
  if (IsRectEmpty(R)) return {};
  return QRect(R.Left, R.Top, R.Width(), R.Height());
}
TRect FromQRect(const QRect& q) {
  if (q.isEmpty()) return {};
  // Adds the width and height because QRect's right() and bottom() name the last pixel inside, one
  // less than the exclusive edge needed here: QRect(2,3,4,5) becomes {2,3,6,8}.
  return {q.left(), q.top(), q.left() + q.width(), q.top() + q.height()};
}
}  // namespace

TRegion::TRegion() : d_(std::make_unique<Impl>()) {}
TRegion::TRegion(const TRect& R) : d_(std::make_unique<Impl>()) { d_->r = QRegion(ToQRect(R)); }
// Defined here, where Impl is a complete type and can be deleted.
TRegion::~TRegion() = default;
TRegion::TRegion(const TRegion& other) : d_(std::make_unique<Impl>(*other.d_)) {}
TRegion& TRegion::operator=(const TRegion& other) {
  *d_ = *other.d_;
  return *this;
}
bool TRegion::Empty() const { return d_->r.isEmpty(); }
TRect TRegion::Bounds() const { return FromQRect(d_->r.boundingRect()); }
bool TRegion::Contains(const TPoint& P) const { return d_->r.contains(QPoint(P.X, P.Y)); }
bool TRegion::Intersects(const TRect& R) const { return d_->r.intersects(ToQRect(R)); }
void TRegion::Union(const TRegion& o) { d_->r = d_->r.united(o.d_->r); }
void TRegion::Intersect(const TRegion& o) { d_->r = d_->r.intersected(o.d_->r); }
void TRegion::Subtract(const TRegion& o) { d_->r = d_->r.subtracted(o.d_->r); }
// Keeps the area that lies in exactly one of the two regions.
void TRegion::Xor(const TRegion& o) { d_->r = d_->r.xored(o.d_->r); }
void TRegion::Offset(int dx, int dy) { d_->r.translate(dx, dy); }
// The rectangles do not overlap, so a caller can fill or add them up without counting a pixel
// twice.
std::vector<TRect> TRegion::Rects() const {
  std::vector<TRect> out;
  for (const QRect& q : d_->r) out.push_back(FromQRect(q));
  return out;
}

// The reference points into r and is good only as long as r lives.
const QRegion& RegionAccess::Get(const TRegion& r) { return r.d_->r; }
TRegion RegionAccess::Make(const QRegion& q) {
  TRegion r;
  r.d_->r = q;
  return r;
}

// ---------------------------------------------------------------- colours

namespace {
// The classic scheme, one fixed table, so that every border and face looks
// the same on every desktop and in every test.
constexpr TColor kSysColors[COLOR_ENDCOLORS + 1] = {
    RGB(212, 208, 200),  // scroll bar
    RGB(58, 110, 165),   // desktop
    RGB(10, 36, 106),    // active caption
    RGB(128, 128, 128),  // inactive caption
    RGB(212, 208, 200),  // menu
    RGB(255, 255, 255),  // window
    RGB(0, 0, 0),        // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(255, 255, 255),  // caption text
    RGB(212, 208, 200),  // active border
    RGB(212, 208, 200),  // inactive border
    RGB(128, 128, 128),  // application work space
    RGB(10, 36, 106),    // highlight
    RGB(255, 255, 255),  // highlight text
    RGB(212, 208, 200),  // button face
    RGB(128, 128, 128),  // button shadow
    RGB(128, 128, 128),  // grey text
    RGB(0, 0, 0),        // button text
    RGB(212, 208, 200),  // inactive caption text
    RGB(255, 255, 255),  // button highlight
    RGB(64, 64, 64),     // 3D dark shadow
    RGB(212, 208, 200),  // 3D light
    RGB(0, 0, 0),        // info text
    RGB(255, 255, 225),  // info background
    RGB(181, 181, 181),  // (unused index 25)
    RGB(0, 0, 128),      // hot light
    RGB(166, 202, 240),  // gradient active caption
    RGB(192, 192, 192),  // gradient inactive caption
    RGB(10, 36, 106),    // menu highlight
    RGB(212, 208, 200),  // menu bar
};

struct ColorName {
  TColor color;
  const char* name;
};
// Read in both directions, by ColorToString and IdentToColor. Where two entries share a value, the
// earlier name is the one written out.
constexpr ColorName kColorNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
};
}  // namespace

TColor GetSysColor(int index) {
  // COLOR_ENDCOLORS is itself a valid index, as the table has one slot more than its value.
  if (index < 0 || index > COLOR_ENDCOLORS) return clBlack;
  return kSysColors[index];
}

TColor ColorToRGB(TColor c) {
  // A negative colour has the top bit set and carries a table index in its low byte: 0x8000000F
  // gives entry 15, the button face, RGB(212, 208, 200). Other colours pass through unchanged.
  if (c < 0) return GetSysColor(c & 0xFF);
  return c;
}

String ColorToString(TColor c) {
  for (const auto& n : kColorNames)
    if (n.color == c) return n.name;
  // StringToColor reads this form back. The cast lets a negative system colour print as its plain
  // 32-bit pattern.
  return Format("$%.8X", static_cast<unsigned>(c));
}

bool IdentToColor(const String& ident, TColor& c) {
  for (const auto& n : kColorNames)
    if (SameText(ident, n.name)) {
      c = n.color;
      return true;
    }
  return false;
}

// Tries the colour names first, then a number: hexadecimal after $, else by C's prefixes, so 0x10
// is 16 and 010 is 8. Blank text and anything else that fails to parse throws EConvertError.
TColor StringToColor(const String& s) {
  TColor c;
  if (IdentToColor(s, c)) return c;
  String t = Trim(s);
  if (!t.empty()) {
    char* end = nullptr;
    long long v;
    if (t[0] == '$')
      v = std::strtoll(t.c_str() + 1, &end, 16);
    else
      v = std::strtoll(t.c_str(), &end, 0);
    // The whole text must be used up and hold at least one digit: "12x" and a lone "$" fail. Going
    // through 32 bits unsigned lets $8000000F come out as the negative system colour.
    if (end && *end == '\0' && end != t.c_str() + (t[0] == '$' ? 1 : 0))
      return static_cast<TColor>(static_cast<std::uint32_t>(v));
  }
  throw EConvertError("'" + s + "' är inte en giltig färg");
}

QRgb ColorToQRgb(TColor c) {
  TColor v = ColorToRGB(c);
  return qRgb(GetRValue(v), GetGValue(v), GetBValue(v));
}

QColor ColorToQColor(TColor c) { return QColor(ColorToQRgb(c)); }

// Drops the alpha. A system colour that went to Qt comes back as its plain RGB value, no longer
// tied to the table.
TColor QRgbToColor(QRgb c) { return RGB(qRed(c), qGreen(c), qBlue(c)); }

// ---------------------------------------------------------------- font, pen, brush

void TGraphicsObject::Changed() {
  // Assign calls this after the last field is stored, so a handler sees the complete new state,
  // and sees it once.
  if (OnChange) OnChange(this);
}

TFont::TFont() = default;

void TFont::Assign(const TFont& o) {
  // Equal fonts, and a font assigned to itself, cause no notification. A field added to TFont has
  // to go into both SameAs and Assign, or a difference in it alone would be missed.
  if (SameAs(o)) return;
  name_ = o.name_;
  height_ = o.height_;
  style_ = o.style_;
  color_ = o.color_;
  pitch_ = o.pitch_;
  charset_ = o.charset_;
  orientation_ = o.orientation_;
  Changed();
}

bool TFont::SameAs(const TFont& o) const {
  return name_ == o.name_ && height_ == o.height_ && style_ == o.style_ && color_ == o.color_ &&
         pitch_ == o.pitch_ && charset_ == o.charset_ && orientation_ == o.orientation_;
}

void TFont::SetName(const String& v) {
  // An empty name is ignored and the old face stays.
  if (v.empty() || v == name_) return;
  name_ = v;
  Changed();
}

int TFont::Size() const {
  // As MulDiv: rounded half away from zero.
  long long n = -static_cast<long long>(height_) * 72;
  // Adding half the divisor before dividing rounds to nearest. At 96 pixels per inch, height -11
  // gives 792 / 72 units of 96, that is 8.25, so size 8; a positive (cell) height gives a negative
  // size.
  long long q = (std::llabs(n) * 2 + PixelsPerInch) / (2 * PixelsPerInch);
  return static_cast<int>(n < 0 ? -q : q);
}

void TFont::SetSize(int points) {
  long long n = static_cast<long long>(points) * PixelsPerInch;
  long long q = (std::llabs(n) * 2 + 72) / (2 * 72);
  // The sign turns over: 8 points at 96 pixels per inch is 10.67, stored as -11, which Size reads
  // back as 8. Negative points store a positive cell height.
  SetHeight(static_cast<int>(n < 0 ? q : -q));
}

void TFont::SetHeight(int v) { Update(height_, v); }

void TFont::SetStyle(TFontStyles v) { Update(style_, v); }

void TFont::SetColor(TColor v) { Update(color_, v); }

void TFont::SetPitch(TFontPitch v) { Update(pitch_, v); }

void TFont::SetCharset(int v) { Update(charset_, v); }

void TFont::SetOrientation(int v) { Update(orientation_, v); }

void TPen::Assign(const TPen& o) {
  if (color_ == o.color_ && width_ == o.width_ && style_ == o.style_ && mode_ == o.mode_) return;
  color_ = o.color_;
  width_ = o.width_;
  style_ = o.style_;
  mode_ = o.mode_;
  Changed();
}

void TPen::SetColor(TColor v) { Update(color_, v); }

// Negative widths are stored as 0.
void TPen::SetWidth(int v) { Update(width_, std::max(0, v)); }

void TPen::SetStyle(TPenStyle v) { Update(style_, v); }

void TPen::SetMode(TPenMode v) { Update(mode_, v); }

void TBrush::Assign(const TBrush& o) {
  if (color_ == o.color_ && style_ == o.style_ && bitmap_ == o.bitmap_) return;
  color_ = o.color_;
  style_ = o.style_;
  bitmap_ = o.bitmap_;
  Changed();
}

void TBrush::SetBitmap(TBitmap* v) { Update(bitmap_, v); }

void TBrush::SetColor(TColor v) {
  // A clear brush goes on even when the colour is the same, since it must still turn solid. To end
  // up with a clear brush, set bsClear after the colour.
  if (v == color_ && style_ != bsClear) return;
  color_ = v;
  // Giving a clear brush a colour makes it solid again.
  if (style_ == bsClear) style_ = bsSolid;
  Changed();
}

void TBrush::SetStyle(TBrushStyle v) { Update(style_, v); }

// ---------------------------------------------------------------- face mapping

namespace {
enum class Family { Sans, Serif, Fixed };

// The Windows faces the program and its controls name, and what they look
// like; the Liberation faces keep their metrics.
bool WindowsFace(const String& lower, Family& family) {
  // The keys are lower case, so the caller has to lower and trim the name first.
  static const std::map<String, Family> known = {
      {"arial", Family::Sans},           {"ms sans serif", Family::Sans},
      {"microsoft sans serif", Family::Sans}, {"tahoma", Family::Sans},
      {"verdana", Family::Sans},         {"segoe ui", Family::Sans},
      {"system", Family::Sans},          {"ms shell dlg", Family::Sans},
      {"ms shell dlg 2", Family::Sans},  {"small fonts", Family::Sans},
      {"helvetica", Family::Sans},       {"arial narrow", Family::Sans},
      {"times new roman", Family::Serif}, {"ms serif", Family::Serif},
      {"times", Family::Serif},          {"georgia", Family::Serif},
      {"roman", Family::Serif},          {"courier new", Family::Fixed},
      {"courier", Family::Fixed},        {"fixedsys", Family::Fixed},
      {"terminal", Family::Fixed},       {"lucida console", Family::Fixed},
      {"consolas", Family::Fixed},
  };
  auto it = known.find(lower);
  // Leaves family untouched for an unknown face; MapFontFace relies on this to keep its Sans
  // default.
  if (it == known.end()) return false;
  family = it->second;
  return true;
}

bool Installed(const String& face) {
  // Answers before the cache is touched, so asking too early does not store a false that would
  // last.
  if (!QGuiApplication::instance()) return false;
  // Entries are never renewed: a font installed while the program runs keeps its earlier answer.
  static std::map<String, bool> cache;
  auto it = cache.find(face);
  if (it != cache.end()) return it->second;
  bool has = QFontDatabase::families().contains(QString::fromStdString(face), Qt::CaseInsensitive);
  cache[face] = has;
  return has;
}
}  // namespace

String MapFontFace(const String& windowsName) {
  Family family = Family::Sans;
  // A listed Windows face is replaced even when it is installed; other faces are used as named if
  // present. An unlisted, missing face falls through to the sans list.
  if (!WindowsFace(LowerCase(Trim(windowsName)), family) && Installed(windowsName))
    return windowsName;
  static const char* const sans[] = {"Liberation Sans", "DejaVu Sans"};
  static const char* const serif[] = {"Liberation Serif", "DejaVu Serif"};
  static const char* const fixed[] = {"Liberation Mono", "DejaVu Sans Mono"};
  const char* const* list = family == Family::Serif ? serif : family == Family::Fixed ? fixed : sans;
  for (int i = 0; i < 2; ++i)
    if (Installed(list[i])) return list[i];
  // With neither candidate installed, the first name is handed on and Qt's own font matching picks
  // a substitute.
  return list[0];
}

std::vector<String> InstalledFontFaces() {
  std::vector<String> out;
  if (!QGuiApplication::instance()) return out;
  for (const QString& f : QFontDatabase::families()) out.push_back(f.toStdString());
  // Compares as text rather than by bytes, so capitals do not sort ahead of small letters.
  std::sort(out.begin(), out.end(), [](const String& a, const String& b) {
    return AnsiCompareText(a, b) < 0;
  });
  return out;
}

QFont FontToQFont(const TFont& f) {
  QFont q(QString::fromStdString(MapFontFace(f.Name())));
  int h = f.Height();
  // A negative height is the em height itself and becomes the pixel size directly.
  if (h < 0) {
    q.setPixelSize(-h);
  } else if (h > 0) {
    // A cell height: scale the em so that ascent + descent come to h.
    q.setPixelSize(h);
    // Measured at a trial size of h, then scaled in proportion: h 20 with a measured cell of 23
    // gives 400 / 23, so 17 pixels. The lower limits of 1 prevent a division by zero and a size of
    // 0.
    QFontMetrics m(q);
    int cell = std::max(1, m.ascent() + m.descent());
    q.setPixelSize(std::max(1, static_cast<int>(std::lround(double(h) * h / cell))));
  } else {
    // Height 0 asks for a default size, here 11 pixels.
    q.setPixelSize(11);
  }
  q.setBold(f.Style().Contains(fsBold));
  q.setItalic(f.Style().Contains(fsItalic));
  q.setUnderline(f.Style().Contains(fsUnderline));
  q.setStrikeOut(f.Style().Contains(fsStrikeOut));
  if (f.Pitch() == fpFixed) q.setFixedPitch(true);
  // Sharp glyphs in the font colour only, as the classic screens drew them,
  // so raster operations and colour keys see exact colours.
  q.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
  // Without kerning, a letter's advance does not depend on its neighbour.
  q.setKerning(false);
  return q;
}
