#pragma once
// Colours, fonts, pens, brushes, the canvas and the pictures drawn on it.
// The canvas follows the device-context rules the controls are written
// against: right and bottom edges exclusive, a line's end point unpainted,
// raster operations on the pixel bits, background mode taken from the brush.
#include <functional>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/runtime/classes.h"
#include "platform/runtime/system.h"

// ---------------------------------------------------------------- geometry

struct TPoint {
  int X = 0, Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
  int cx = 0, cy = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

// Right and bottom are outside the rectangle.
struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  TPoint TopLeft() const { return {Left, Top}; }
  TPoint BottomRight() const { return {Right, Bottom}; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

inline TPoint Point(int X, int Y) { return {X, Y}; }
inline TRect Rect(int Left, int Top, int Right, int Bottom) { return {Left, Top, Right, Bottom}; }
inline TRect Bounds(int Left, int Top, int Width, int Height) {
  return {Left, Top, Left + Width, Top + Height};
}
bool IsRectEmpty(const TRect& R);  // no area: Right <= Left or Bottom <= Top
void InflateRect(TRect& R, int dx, int dy);
void OffsetRect(TRect& R, int dx, int dy);
bool PtInRect(const TRect& R, const TPoint& P);
// False and an all-zero Dest when the two do not overlap.
bool IntersectRect(TRect& Dest, const TRect& A, const TRect& B);
// The smallest rectangle holding both; an empty one does not count.
bool UnionRect(TRect& Dest, const TRect& A, const TRect& B);
bool EqualRect(const TRect& A, const TRect& B);
TPoint CenterPoint(const TRect& R);

// A set of pixels made of rectangles; the canvas clips to one.
class TRegion {
public:
  TRegion();
  explicit TRegion(const TRect& R);
  ~TRegion();
  TRegion(const TRegion& other);
  TRegion& operator=(const TRegion& other);

  bool Empty() const;
  TRect Bounds() const;
  bool Contains(const TPoint& P) const;
  bool Intersects(const TRect& R) const;
  void Union(const TRegion& other);
  void Intersect(const TRegion& other);
  void Subtract(const TRegion& other);
  void Xor(const TRegion& other);
  void Offset(int dx, int dy);
  std::vector<TRect> Rects() const;

private:
  friend struct RegionAccess;
  struct Impl;
  std::unique_ptr<Impl> d_;
};

// ---------------------------------------------------------------- colours

// 0x00BBGGRR for plain colours; negative values (high byte 0xFF) name a
// system colour by its index.
using TColor = std::int32_t;

constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);

enum TSysColorIndex {
  COLOR_SCROLLBAR = 0, COLOR_BACKGROUND = 1, COLOR_ACTIVECAPTION = 2, COLOR_INACTIVECAPTION = 3,
  COLOR_MENU = 4, COLOR_WINDOW = 5, COLOR_WINDOWFRAME = 6, COLOR_MENUTEXT = 7,
  COLOR_WINDOWTEXT = 8, COLOR_CAPTIONTEXT = 9, COLOR_ACTIVEBORDER = 10, COLOR_INACTIVEBORDER = 11,
  COLOR_APPWORKSPACE = 12, COLOR_HIGHLIGHT = 13, COLOR_HIGHLIGHTTEXT = 14, COLOR_BTNFACE = 15,
  COLOR_BTNSHADOW = 16, COLOR_GRAYTEXT = 17, COLOR_BTNTEXT = 18, COLOR_INACTIVECAPTIONTEXT = 19,
  COLOR_BTNHIGHLIGHT = 20, COLOR_3DDKSHADOW = 21, COLOR_3DLIGHT = 22, COLOR_INFOTEXT = 23,
  COLOR_INFOBK = 24, COLOR_HOTLIGHT = 26, COLOR_GRADIENTACTIVECAPTION = 27,
  COLOR_GRADIENTINACTIVECAPTION = 28, COLOR_MENUHILIGHT = 29, COLOR_MENUBAR = 30,
  COLOR_ENDCOLORS = 30
};

constexpr TColor SysColor(int index) { return clSystemColor | index; }

constexpr TColor clScrollBar = SysColor(COLOR_SCROLLBAR);
constexpr TColor clBackground = SysColor(COLOR_BACKGROUND);
constexpr TColor clActiveCaption = SysColor(COLOR_ACTIVECAPTION);
constexpr TColor clInactiveCaption = SysColor(COLOR_INACTIVECAPTION);
constexpr TColor clMenu = SysColor(COLOR_MENU);
constexpr TColor clWindow = SysColor(COLOR_WINDOW);
constexpr TColor clWindowFrame = SysColor(COLOR_WINDOWFRAME);
constexpr TColor clMenuText = SysColor(COLOR_MENUTEXT);
constexpr TColor clWindowText = SysColor(COLOR_WINDOWTEXT);
constexpr TColor clCaptionText = SysColor(COLOR_CAPTIONTEXT);
constexpr TColor clActiveBorder = SysColor(COLOR_ACTIVEBORDER);
constexpr TColor clInactiveBorder = SysColor(COLOR_INACTIVEBORDER);
constexpr TColor clAppWorkSpace = SysColor(COLOR_APPWORKSPACE);
constexpr TColor clHighlight = SysColor(COLOR_HIGHLIGHT);
constexpr TColor clHighlightText = SysColor(COLOR_HIGHLIGHTTEXT);
constexpr TColor clBtnFace = SysColor(COLOR_BTNFACE);
constexpr TColor clBtnShadow = SysColor(COLOR_BTNSHADOW);
constexpr TColor clGrayText = SysColor(COLOR_GRAYTEXT);
constexpr TColor clBtnText = SysColor(COLOR_BTNTEXT);
constexpr TColor clInactiveCaptionText = SysColor(COLOR_INACTIVECAPTIONTEXT);
constexpr TColor clBtnHighlight = SysColor(COLOR_BTNHIGHLIGHT);
constexpr TColor cl3DDkShadow = SysColor(COLOR_3DDKSHADOW);
constexpr TColor cl3DLight = SysColor(COLOR_3DLIGHT);
constexpr TColor clInfoText = SysColor(COLOR_INFOTEXT);
constexpr TColor clInfoBk = SysColor(COLOR_INFOBK);
constexpr TColor clHotLight = SysColor(COLOR_HOTLIGHT);
constexpr TColor clGradientActiveCaption = SysColor(COLOR_GRADIENTACTIVECAPTION);
constexpr TColor clGradientInactiveCaption = SysColor(COLOR_GRADIENTINACTIVECAPTION);
constexpr TColor clMenuHighlight = SysColor(COLOR_MENUHILIGHT);
constexpr TColor clMenuBar = SysColor(COLOR_MENUBAR);

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr TColor RGB(int r, int g, int b) {
  return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(TColor c) { return c & 0xFF; }
constexpr int GetGValue(TColor c) { return (c >> 8) & 0xFF; }
constexpr int GetBValue(TColor c) { return (c >> 16) & 0xFF; }

// The fixed classic table; plain colours come back unchanged.
TColor GetSysColor(int index);
TColor ColorToRGB(TColor c);
// "clBtnFace" and kin, or "$00BBGGRR" / a decimal number.
String ColorToString(TColor c);
TColor StringToColor(const String& s);  // throws EConvertError
bool IdentToColor(const String& ident, TColor& c);

// ---------------------------------------------------------------- small sets

template <typename E>
class TSet {
public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> items) {
    for (E e : items) bits_ |= Bit(e);
  }
  constexpr bool Contains(E e) const { return (bits_ & Bit(e)) != 0; }
  constexpr TSet& Include(E e) { bits_ |= Bit(e); return *this; }
  constexpr TSet& Exclude(E e) { bits_ &= ~Bit(e); return *this; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr unsigned Bits() const { return bits_; }
  static constexpr TSet FromBits(unsigned b) { TSet s; s.bits_ = b; return s; }
  constexpr TSet operator+(TSet o) const { return FromBits(bits_ | o.bits_); }
  constexpr TSet operator-(TSet o) const { return FromBits(bits_ & ~o.bits_); }
  constexpr TSet operator*(TSet o) const { return FromBits(bits_ & o.bits_); }
  friend constexpr bool operator==(TSet a, TSet b) { return a.bits_ == b.bits_; }

private:
  static constexpr unsigned Bit(E e) { return 1u << static_cast<unsigned>(e); }
  unsigned bits_ = 0;
};

// ---------------------------------------------------------------- font, pen, brush

class TGraphicsObject : public TPersistent {
public:
  TNotifyEvent OnChange;

protected:
  void Changed();
  // Stores a property and notifies, unless it is unchanged.
  template <typename T>
  void Update(T& field, const T& value) {
    if (field == value) return;
    field = value;
    Changed();
  }
};

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
enum TFontPitch { fpDefault, fpVariable, fpFixed };

constexpr int ScreenPixelsPerInch = 96;

// Face names are the Windows ones; they are mapped to an installed face only
// when drawn. Size is in points at 96 pixels per inch; a negative Height is
// the character height in pixels, a positive one the cell height.
class TFont : public TGraphicsObject {
public:
  TFont();
  void Assign(const TFont& other);

  const String& Name() const { return name_; }
  void SetName(const String& v);
  int Size() const;
  void SetSize(int points);
  int Height() const { return height_; }
  void SetHeight(int v);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles v);
  TColor Color() const { return color_; }
  void SetColor(TColor v);
  TFontPitch Pitch() const { return pitch_; }
  void SetPitch(TFontPitch v);
  int Charset() const { return charset_; }
  void SetCharset(int v);
  // Text angle in tenths of a degree, counter-clockwise.
  int Orientation() const { return orientation_; }
  void SetOrientation(int v);
  int PixelsPerInch = ScreenPixelsPerInch;

  bool SameAs(const TFont& other) const;

private:
  String name_ = "MS Sans Serif";
  int height_ = -11;  // 8 points
  TFontStyles style_;
  TColor color_ = clWindowText;
  TFontPitch pitch_ = fpDefault;
  int charset_ = 1;
  int orientation_ = 0;
};

// The installed face drawn for a Windows face name.
String MapFontFace(const String& windowsName);
// The faces the system offers, sorted.
std::vector<String> InstalledFontFaces();

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode {
  pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
  pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};

class TPen : public TGraphicsObject {
public:
  void Assign(const TPen& other);
  TColor Color() const { return color_; }
  void SetColor(TColor v);
  int Width() const { return width_; }
  void SetWidth(int v);
  TPenStyle Style() const { return style_; }
  void SetStyle(TPenStyle v);
  TPenMode Mode() const { return mode_; }
  void SetMode(TPenMode v);

private:
  TColor color_ = clBlack;
  int width_ = 1;
  TPenStyle style_ = psSolid;
  TPenMode mode_ = pmCopy;
};

enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

class TBitmap;

class TBrush : public TGraphicsObject {
public:
  void Assign(const TBrush& other);
  TColor Color() const { return color_; }
  void SetColor(TColor v);
  TBrushStyle Style() const { return style_; }
  void SetStyle(TBrushStyle v);
  // A pattern brush: fills repeat the bitmap from the image's top-left corner
  // (a monochrome one in the text colour for black and the background colour
  // for white), whatever Style says. Not owned: the caller keeps the bitmap
  // alive while the brush holds it, and sets null before freeing it.
  TBitmap* Bitmap() const { return bitmap_; }
  void SetBitmap(TBitmap* v);

private:
  TColor color_ = clWhite;
  TBrushStyle style_ = bsSolid;
  TBitmap* bitmap_ = nullptr;
};

// ---------------------------------------------------------------- canvas

// Copy modes: the ternary raster operations of the bit-block transfers.
constexpr DWORD cmBlackness = 0x00000042;
constexpr DWORD cmDstInvert = 0x00550009;
constexpr DWORD cmMergeCopy = 0x00C000CA;
constexpr DWORD cmMergePaint = 0x00BB0226;
constexpr DWORD cmNotSrcCopy = 0x00330008;
constexpr DWORD cmNotSrcErase = 0x001100A6;
constexpr DWORD cmPatCopy = 0x00F00021;
constexpr DWORD cmPatInvert = 0x005A0049;
constexpr DWORD cmPatPaint = 0x00FB0A09;
constexpr DWORD cmSrcAnd = 0x008800C6;
constexpr DWORD cmSrcCopy = 0x00CC0020;
constexpr DWORD cmSrcErase = 0x00440328;
constexpr DWORD cmSrcInvert = 0x00660046;
constexpr DWORD cmSrcPaint = 0x00EE0086;
constexpr DWORD cmWhiteness = 0x00FF0062;
constexpr DWORD SRCCOPY = cmSrcCopy, SRCAND = cmSrcAnd, SRCPAINT = cmSrcPaint,
                SRCINVERT = cmSrcInvert, SRCERASE = cmSrcErase, NOTSRCCOPY = cmNotSrcCopy,
                NOTSRCERASE = cmNotSrcErase, MERGECOPY = cmMergeCopy, MERGEPAINT = cmMergePaint,
                PATCOPY = cmPatCopy, PATPAINT = cmPatPaint, PATINVERT = cmPatInvert,
                DSTINVERT = cmDstInvert, BLACKNESS = cmBlackness, WHITENESS = cmWhiteness;

// DrawText formats.
constexpr unsigned DT_TOP = 0x0, DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4,
                   DT_BOTTOM = 0x8, DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20,
                   DT_EXPANDTABS = 0x40, DT_TABSTOP = 0x80, DT_NOCLIP = 0x100,
                   DT_EXTERNALLEADING = 0x200, DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800,
                   DT_INTERNAL = 0x1000, DT_EDITCONTROL = 0x2000, DT_PATH_ELLIPSIS = 0x4000,
                   DT_END_ELLIPSIS = 0x8000, DT_MODIFYSTRING = 0x10000,
                   DT_RTLREADING = 0x20000, DT_WORD_ELLIPSIS = 0x40000,
                   DT_HIDEPREFIX = 0x100000, DT_PREFIXONLY = 0x200000;

// Text alignment of TextOut and TextRect.
constexpr unsigned TA_NOUPDATECP = 0, TA_UPDATECP = 1, TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6,
                   TA_TOP = 0, TA_BOTTOM = 8, TA_BASELINE = 24;

// Text metric pitch bits; TMPF_FIXED_PITCH set means a variable pitch.
constexpr unsigned TMPF_FIXED_PITCH = 0x1, TMPF_VECTOR = 0x2, TMPF_TRUETYPE = 0x4;

// Background modes: how text cells and the gaps of styled lines are painted.
constexpr int TRANSPARENT = 1, OPAQUE = 2;

// DrawEdge edges and borders.
constexpr unsigned BDR_RAISEDOUTER = 0x1, BDR_SUNKENOUTER = 0x2, BDR_RAISEDINNER = 0x4,
                   BDR_SUNKENINNER = 0x8, EDGE_RAISED = 0x5, EDGE_SUNKEN = 0xA,
                   EDGE_ETCHED = 0x6, EDGE_BUMP = 0x9;
constexpr unsigned BF_LEFT = 0x1, BF_TOP = 0x2, BF_RIGHT = 0x4, BF_BOTTOM = 0x8,
                   BF_TOPLEFT = 0x3, BF_BOTTOMRIGHT = 0xC, BF_RECT = 0xF, BF_MIDDLE = 0x800,
                   BF_SOFT = 0x1000, BF_FLAT = 0x4000, BF_MONO = 0x8000, BF_ADJUST = 0x2000;

class TGraphic;

// ---------------------------------------------------------------- resources

// The program's own pictures, found by name as the program file's resources
// were: names compare without regard to case. Each library registers its
// own once (its bitmaps and cursors named with its prefix); files under
// resources/images are compiled in and registered under their base name
// (".bmp"/".png" as bitmaps, ".cur" as cursors).
using HINSTANCE = void*;
extern HINSTANCE HInstance;  // the program's module: the one the names live in

class EResNotFound : public Exception {
  using Exception::Exception;
};

enum TResourceType { rtBitmap, rtCursor };
// The bytes of a picture file (BMP or PNG; a cursor also CUR, whose own hot
// spot wins). The bytes are copied.
void RegisterResource(const String& Name, TResourceType Type, std::string_view Data, TPoint HotSpot = {});
// A picture drawn in code when first loaded; for a cursor, pixels of the
// bitmap's transparent colour are transparent when Transparent is set.
void RegisterResource(const String& Name, TResourceType Type, std::function<void(TBitmap&)> Make,
                      TPoint HotSpot = {});
bool ResourceExists(const String& Name, TResourceType Type);

// Draws on an image. A canvas without an image (none attached yet) measures
// text but draws nothing. Coordinates are logical: the viewport origin says
// where logical (0, 0) lies on the image; clipping is kept in image pixels.
class TCanvas : public TPersistent {
public:
  TCanvas();
  ~TCanvas() override;
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TFont* Font() const { return font_.get(); }
  TPen* Pen() const { return pen_.get(); }
  TBrush* Brush() const { return brush_.get(); }
  void SetFont(const TFont& f) { font_->Assign(f); }
  void SetPen(const TPen& p) { pen_->Assign(p); }
  void SetBrush(const TBrush& b) { brush_->Assign(b); }

  TPoint PenPos() const { return penPos_; }
  void SetPenPos(const TPoint& p) { penPos_ = p; }
  DWORD CopyMode() const { return copyMode_; }
  void SetCopyMode(DWORD rop) { copyMode_ = rop; }

  // Lines leave their end point unpainted; a polygon is closed and filled.
  void MoveTo(int X, int Y);
  void LineTo(int X, int Y);
  void Polyline(const std::vector<TPoint>& points);
  void Polygon(const std::vector<TPoint>& points);
  // Outlined with the pen and filled with the brush; right and bottom
  // exclusive. Without a pen the fill loses the right and bottom pixel too.
  void Rectangle(int X1, int Y1, int X2, int Y2);
  void Rectangle(const TRect& R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
  void RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3);
  void Ellipse(int X1, int Y1, int X2, int Y2);
  void Ellipse(const TRect& R) { Ellipse(R.Left, R.Top, R.Right, R.Bottom); }
  // Counter-clockwise from the radial through (X3, Y3) to that through (X4, Y4).
  void Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
  void Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
  void Chord(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
  // The brush over R, whatever the pen mode.
  void FillRect(const TRect& R);
  // A one-pixel frame in the brush colour.
  void FrameRect(const TRect& R);
  // A dotted frame XORed on; drawing it again removes it.
  void DrawFocusRect(const TRect& R);
  void InvertRect(const TRect& R);
  // A two-line 3D edge in system colours; BF_ADJUST shrinks R to the inside.
  void DrawEdge(TRect& R, unsigned edge, unsigned flags);

  // Text at (X, Y) placed by the text alignment; opaque cells take the
  // background colour. TextOut moves the pen position to the text's end.
  void TextOut(int X, int Y, const String& Text);
  // As TextOut, clipped to R; an opaque brush fills the whole of R first.
  void TextRect(const TRect& R, int X, int Y, const String& Text);
  int TextWidth(const String& Text);
  int TextHeight(const String& Text);
  TSize TextExtent(const String& Text);
  // Windows DrawText: returns the height of the text; with DT_CALCRECT it
  // draws nothing and sets R's right and bottom to what the text needs.
  // DT_VCENTER and DT_BOTTOM act on single lines only, as on Windows; lines
  // are the font's height apart; a word wider than R keeps a line of its own.
  int DrawText(const String& Text, TRect& R, unsigned Format);
  struct TTextMetric {
    int tmHeight, tmAscent, tmDescent, tmInternalLeading, tmExternalLeading, tmAveCharWidth,
        tmMaxCharWidth;
    unsigned tmPitchAndFamily;  // TMPF_ bits
  };
  TTextMetric TextMetrics();

  // Pictures. Draw honours the graphic's Transparent; a plain bitmap is
  // copied with CopyMode.
  void Draw(int X, int Y, TGraphic* Graphic);
  void StretchDraw(const TRect& R, TGraphic* Graphic);
  // A stretching bit-block transfer from Source of another (or this) canvas
  // with CopyMode; the brush is the pattern. Monochrome sources become the
  // text colour (0) and the background colour (1); a colour source copied to a
  // monochrome canvas gives 1 where it has its own background colour.
  void CopyRect(const TRect& Dest, TCanvas* Src, const TRect& Source);
  // Copies Source of the bitmap with every pixel of Color painted in the brush.
  void BrushCopy(const TRect& Dest, TBitmap* Bitmap, const TRect& Source, TColor Color);
  // As CopyRect, leaving the pixels of the transparent colour unpainted.
  void TransparentCopy(const TRect& Dest, TCanvas* Src, const TRect& Source, TColor Transparent);
  // A plain copy of Source, leaving out the pixels where the mask (a picture
  // of the source part, its corner at MaskOrigin) is white.
  void MaskedCopy(const TRect& Dest, TCanvas* Src, const TRect& Source, TCanvas* Mask, const TPoint& MaskOrigin);

  // The colour of a pixel; -1 outside the image or the clip.
  TColor Pixels(int X, int Y) const;
  void SetPixels(int X, int Y, TColor c);

  // Clipping in logical coordinates at the time of the call.
  TRect ClipRect() const;   // the clip's bounding box, or the whole image
  bool HasClip() const;
  void SetClipRect(const TRect& R);
  void IntersectClipRect(const TRect& R);
  void ExcludeClipRect(const TRect& R);
  void SelectClipRegion(const TRegion* Rgn);  // null: no clip; the region is in image pixels
  TRegion ClipRegion() const;                 // in image pixels; the image when unclipped
  bool RectVisible(const TRect& R) const;

  TPoint ViewportOrg() const { return origin_; }
  void SetViewportOrg(const TPoint& p) { origin_ = p; }
  void OffsetViewportOrg(int dx, int dy) { origin_.X += dx; origin_.Y += dy; }
  // Keeps origin, clip, text alignment and background state; returns the level.
  int SaveDC();
  void RestoreDC(int level);  // -1: the last one saved

  unsigned TextAlign() const { return textAlign_; }
  void SetTextAlign(unsigned flags) { textAlign_ = flags; }
  // Device-context colours. The brush sets them when it changes (solid:
  // opaque in its colour; other styles: transparent); the font sets the text
  // colour when it changes. These calls override that until the next change.
  TColor BkColor() const { return bkColor_; }
  void SetBkColor(TColor c) { bkColor_ = c; }
  int BkMode() const { return bkMode_; }
  void SetBkMode(int mode) { bkMode_ = mode; }
  TColor TextColor() const { return textColor_; }
  void SetTextColor(TColor c) { textColor_ = c; }

  // The size of the image drawn on, 0 x 0 without one.
  int ImageWidth() const;
  int ImageHeight() const;
  bool Monochrome() const;

  // OnChange fires after each drawing operation that touched the image.
  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

  struct Impl;  // opaque: the image drawn on and the clip

private:
  friend struct CanvasAccess;
  std::unique_ptr<Impl> d_;
  std::unique_ptr<TFont> font_;
  std::unique_ptr<TPen> pen_;
  std::unique_ptr<TBrush> brush_;
  TPoint penPos_;
  DWORD copyMode_ = cmSrcCopy;
  TPoint origin_;
  unsigned textAlign_ = TA_LEFT | TA_TOP;
  TColor bkColor_ = clWhite;
  int bkMode_ = OPAQUE;
  TColor textColor_ = clWindowText;
};

// MaskedCopy in the class library's argument order.
bool TransparentStretchBlt(TCanvas* Dst, int DstX, int DstY, int DstW, int DstH, TCanvas* Src, int SrcX,
                           int SrcY, int SrcW, int SrcH, TCanvas* Mask, int MaskX, int MaskY);

// ---------------------------------------------------------------- pictures

class EInvalidGraphic : public Exception {
  using Exception::Exception;
};

class TGraphic : public TPersistent {
public:
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual void SetWidth(int w) = 0;
  virtual void SetHeight(int h) = 0;
  virtual bool Empty() const { return Width() == 0 || Height() == 0; }
  bool Transparent() const { return transparent_; }
  virtual void SetTransparent(bool v);
  // Throws EInvalidGraphic with the file name when the file cannot be read
  // or written.
  virtual void LoadFromFile(const String& FileName) = 0;
  virtual void SaveToFile(const String& FileName) const = 0;
  TNotifyEvent OnChange;

protected:
  friend class TCanvas;
  virtual void DrawOn(TCanvas& ACanvas, const TRect& R) = 0;
  void Changed();
  bool transparent_ = false;
};

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TTransparentMode { tmAuto, tmFixed };

// A new or grown bitmap is white. The saved file format follows the
// extension (".png", else BMP); loading reads either.
class TBitmap : public TGraphic {
public:
  TBitmap();
  TBitmap(int w, int h);
  ~TBitmap() override;
  void Assign(const TBitmap& other);

  int Width() const override;
  int Height() const override;
  void SetWidth(int w) override;
  void SetHeight(int h) override;
  void SetSize(int w, int h);
  TCanvas* Canvas() { return canvas_.get(); }

  TPixelFormat PixelFormat() const { return pixelFormat_; }
  void SetPixelFormat(TPixelFormat f);
  bool Monochrome() const { return pixelFormat_ == pf1bit; }
  void SetMonochrome(bool v);
  // tmAuto: the bottom-left pixel's colour; tmFixed: the colour set.
  TColor TransparentColor() const;
  void SetTransparentColor(TColor c);
  TTransparentMode TransparentMode() const { return transparentMode_; }
  void SetTransparentMode(TTransparentMode m);

  void LoadFromFile(const String& FileName) override;
  void SaveToFile(const String& FileName) const override;
  // A bitmap of the program's own resources; throws EResNotFound.
  void LoadFromResourceName(HINSTANCE Instance, const String& ResName);

protected:
  void DrawOn(TCanvas& ACanvas, const TRect& R) override;

private:
  friend struct BitmapAccess;
  struct Impl;
  std::unique_ptr<Impl> d_;
  std::unique_ptr<TCanvas> canvas_;
  TPixelFormat pixelFormat_ = pfDevice;
  TColor transparentColor_ = clDefault;
  TTransparentMode transparentMode_ = tmAuto;
};

// An image with per-pixel transparency (icons, cursors).
class TIcon : public TGraphic {
public:
  TIcon();
  ~TIcon() override;
  void Assign(const TIcon& other);
  int Width() const override;
  int Height() const override;
  void SetWidth(int w) override;
  void SetHeight(int h) override;
  void LoadFromFile(const String& FileName) override;
  void SaveToFile(const String& FileName) const override;

protected:
  void DrawOn(TCanvas& ACanvas, const TRect& R) override;

private:
  friend struct IconAccess;
  struct Impl;
  std::unique_ptr<Impl> d_;
};

class TMetafile;

// Holds one graphic of whichever kind its file was.
class TPicture : public TPersistent {
public:
  TPicture();
  ~TPicture() override;
  void Assign(const TPicture& other);
  TGraphic* Graphic() const { return graphic_.get(); }
  void SetGraphic(const TGraphic* g);  // a copy
  // The bitmap, made (empty, replacing any other graphic) when there is none.
  TBitmap* Bitmap();
  TIcon* Icon();
  TMetafile* Metafile();
  int Width() const { return graphic_ ? graphic_->Width() : 0; }
  int Height() const { return graphic_ ? graphic_->Height() : 0; }
  // By extension, whatever its letter case: .bmp, .png, .jpg/.jpeg and .gif
  // load as a bitmap, .ico as an icon, .emf and .wmf as a metafile; other
  // kinds throw EInvalidGraphic.
  void LoadFromFile(const String& FileName);
  void SaveToFile(const String& FileName) const;
  TNotifyEvent OnChange;

private:
  void Changed();
  std::unique_ptr<TGraphic> graphic_;
};

// Images of one size, each with a mask, drawn by index.
class TImageList : public TComponent {
public:
  explicit TImageList(TComponent* AOwner = nullptr);
  ~TImageList() override;
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetWidth(int w);   // clears the list
  void SetHeight(int h);  // clears the list
  int Count() const;
  TColor BkColor = clNone;  // clNone: masked pixels stay unpainted
  // A bitmap wider than the list holds as many images as fit side by side;
  // the mask's white pixels are transparent. Returns the first new index.
  int Add(TBitmap* Image, TBitmap* Mask);
  // The pixels of MaskColor are transparent.
  int AddMasked(TBitmap* Image, TColor MaskColor);
  void Replace(int Index, TBitmap* Image, TBitmap* Mask);
  void Delete(int Index);
  void Clear();
  // Disabled images are drawn embossed in the button highlight and shadow.
  void Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled = true) const;
  // Index stretched into R.
  void StretchDraw(TCanvas* Canvas, const TRect& R, int Index) const;
  void GetBitmap(int Index, TBitmap* Image) const;
  TNotifyEvent OnChange;

private:
  struct Impl;
  std::unique_ptr<Impl> d_;
  int width_ = 16, height_ = 16;
};
