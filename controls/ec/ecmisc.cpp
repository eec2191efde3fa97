/*
 * Supplies free helper functions for the controls: key state, colours, word and quote handling,
 * text cut to a pixel width, button frames, bitmaps and cursors. They keep no state of their own
 * between calls, though some of the painting ones leave the canvas with another pen or brush
 * colour. Two chains matter most: EcDrawButtonFace fills the face and leaves the edges to
 * DrawButtonFrame, and PathEllipsis gives up folders first and then falls back on
 * GetDisplayString. ExtractWord likewise rests on WordPosition, so both agree on where a word
 * starts.
 */
#include "controls/ec/ecmisc.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/runtime/classes.h"
#include "platform/visual/controls.h"
#include "platform/visual/forms.h"
#include "platform/visual/frame3d.h"
#include "platform/visual/parentimage.h"
#include "platform/runtime/identifiers.h"

// CompStruct is the utility base's (utilities/UtBase.cpp): one routine, one
// definition, declared alike in both headers.

BYTE GetShiftFlags() {
  BYTE flags = 0;
  // GetKeyState sets the high bit of its signed result while a key is down, so a negative value
  // means pressed; the low bit is only the toggle state.
  if (GetKeyState(VK_CONTROL) < 0) flags |= 4;
  if (GetKeyState(VK_SHIFT) < 0) flags |= 2;
  if (GetKeyState(VK_MENU) < 0) flags |= 8;
  return flags;
}

void GetRGB(TColor Color, BYTE& R, BYTE& G, BYTE& B) {
  // System colours are negative and carry their index in the low byte. The rest of the routine
  // expects blue, green, red from high to low: 0xFF8000 gives R 0, G 128, B 255.
  if (Color < 0) Color = GetSysColor(static_cast<int>(Color & 0xFF));
  R = static_cast<BYTE>(Color & 0xFF);
  G = static_cast<BYTE>((Color >> 8) & 0xFF);
  B = static_cast<BYTE>((Color >> 16) & 0xFF);
}

// Control characters go as well as blanks. The cast to unsigned char keeps bytes above 127 from
// counting as negative and being trimmed too.
String TrimLeft(const String& S) {
  size_t i = 0;
  while (i < S.size() && static_cast<unsigned char>(S[i]) < 33) ++i;
  return S.substr(i);
}

String TrimRight(const String& S) {
  size_t n = S.size();
  while (n > 0 && static_cast<unsigned char>(S[n - 1]) < 33) --n;
  return S.substr(0, n);
}

// Quotes inside the text are doubled: O'Neil becomes 'O''Neil'. An empty text gives two quotes.
String QuotedStr(const String& S) {
  String r = "'";
  for (char c : S) {
    if (c == '\'') r += '\'';
    r += c;
  }
  return r + "'";
}

// Counts the changes from delimiter to word, so a run of delimiters separates only once and those
// at either end add nothing: "a,,b," with ',' has 2 words.
int WordCount(const String& S, const TCharSet& Delims) {
  int n = 0;
  bool inWord = false;
  for (char c : S) {
    const bool delim = Delims.count(c) != 0;
    if (!delim && !inWord) ++n;
    inWord = !delim;
  }
  return n;
}

// With ',' as delimiter, word 2 of ",,ab,c" starts at index 5, so the answer is 6. An N of 0 or
// less finds nothing and gives 0, because the first word already counts as 1.
int WordPosition(int N, const String& S, const TCharSet& Delims) {
  int n = 0;
  bool inWord = false;
  for (size_t i = 0; i < S.size(); ++i) {
    const bool delim = Delims.count(S[i]) != 0;
    if (!delim && !inWord && ++n == N) return static_cast<int>(i) + 1;
    inWord = !delim;
  }
  return 0;
}

String ExtractWord(int N, const String& S, const TCharSet& Delims) {
  const int pos = WordPosition(N, S, Delims);
  if (pos == 0) return {};
  // The position is 1-based and the string index 0-based, hence the minus one. For word 1 of
  // ",,ab,c" the position is 3, the end stops at index 4 and two characters are taken.
  size_t end = static_cast<size_t>(pos) - 1;
  while (end < S.size() && !Delims.count(S[end])) ++end;
  return S.substr(static_cast<size_t>(pos) - 1, end - (static_cast<size_t>(pos) - 1));
}

String GetDisplayString(TCanvas* Canvas, const String& S, int MinChars, int MaxWidth) {
  if (Canvas->TextWidth(S) <= MaxWidth) return S;
  const int dots = Canvas->TextWidth("...");
  String r = S;
  // A negative MinChars counts as 0.
  const size_t minChars = static_cast<size_t>(std::max(MinChars, 0));
  while (r.size() > minChars && Canvas->TextWidth(r) > MaxWidth - dots) r.pop_back();
  r += "...";
  // When MinChars stopped the loop above too early, up to three more characters go from just
  // before the dots. MinChars is therefore a wish, not a firm lower limit, and the result can
  // still be wider than MaxWidth.
  for (int extra = 0; extra < 3 && r.size() > 3 && Canvas->TextWidth(r) > MaxWidth; ++extra)
    r.erase(r.size() - 4, 1);
  return r;
}

String FixTextBuffer(const String& Src, int MaxLen) {
  String r;
  const size_t cap = static_cast<size_t>(std::max(MaxLen, 0));
  for (size_t i = 0; i < Src.size() && r.size() < cap; ++i) {
    // Only a bare LF gets a CR, so an existing CR LF pair is not doubled. "a\nb" with MaxLen 3
    // gives "a\r\n"; with MaxLen 2 it gives just "a".
    if (Src[i] == '\n' && (i == 0 || Src[i - 1] != '\r')) {
      if (r.size() + 2 > cap) break;  // the pair does not fit: stop before it
      r += '\r';
    }
    r += Src[i];
  }
  return r;
}

// Integer division drops the last two digits: 1987 / 100 * 100 is 1900.
int DefaultEpoch() { return DecodeDateTime(Now()).year / 100 * 100; }

String GenerateComponentName(TComponent* Form, const String& Base) {
  // Only Base is checked, since digits added to a valid identifier keep it valid.
  if (!IsValidIdent(Base)) throw EComponentError(Format("''%s'' is not a valid component name", Base.c_str()));
  for (int n = 1;; ++n) {
    const String name = Base + IntToStr(n);
    // Gaps are filled: with Edit1 and Edit3 on the form, Base "Edit" gives Edit2. Without a form
    // the first name is taken at once.
    if (!Form || !Form->FindComponent(name)) return name;
  }
}

// "ed" matches "Edit1" because only the first two characters are compared. The empty test is
// needed, as a common length of 0 would match everything.
bool PartialCompare(const String& S1, const String& S2) {
  if (S1.empty() || S2.empty()) return false;
  const size_t n = std::min(S1.size(), S2.size());
  return SameText(S1.substr(0, n), S2.substr(0, n));
}

void DebugOutput(const String& S) { std::fprintf(stderr, "%s\n", S.c_str()); }

namespace {
void FrameOnce(TCanvas* c, TRect& R, TColor topLeft, TColor bottomRight) { Frame3D(c, R, topLeft, bottomRight, 1); }

// The platform draws the new-style controls.
constexpr bool kNewStyleControls = true;
}  // namespace

// FrameOnce shrinks R by the ring it draws, so the order of the calls runs from the outside in. A
// raised, non-flat new-look button of (0, 0, 75, 25) gets two rings and the last inset, leaving
// (3, 3, 72, 22).
TRect DrawButtonFrame(TCanvas* Canvas, const TRect& Client, bool IsDown, bool IsFlat, TButtonStyle Style) {
  TRect R = Client;
  const bool newLook = Style == bsNew || (Style == bsAutoDetect && kNewStyleControls);
  if (IsDown) {
    if (newLook) {
      FrameOnce(Canvas, R, clWindowFrame, clBtnHighlight);
      if (!IsFlat) FrameOnce(Canvas, R, clBtnShadow, clBtnFace);
    } else if (!IsFlat) {
      FrameOnce(Canvas, R, clWindowFrame, clWindowFrame);
      // Shadow on the left and top edges alone makes the face look sunken. These lines do not
      // shrink R.
      Canvas->Pen()->SetColor(clBtnShadow);
      Canvas->MoveTo(R.Left, R.Bottom - 1);
      Canvas->LineTo(R.Left, R.Top);
      Canvas->LineTo(R.Right, R.Top);
    } else {
      FrameOnce(Canvas, R, clWindowFrame, clBtnHighlight);
    }
  } else if (newLook) {
    if (!IsFlat) {
      FrameOnce(Canvas, R, clBtnHighlight, clWindowFrame);
      FrameOnce(Canvas, R, clBtnFace, clBtnShadow);
    } else {
      FrameOnce(Canvas, R, clBtnHighlight, clBtnShadow);
    }
  } else if (!IsFlat) {
    FrameOnce(Canvas, R, clWindowFrame, clWindowFrame);
    FrameOnce(Canvas, R, clBtnHighlight, clBtnShadow);
  } else {
    FrameOnce(Canvas, R, clBtnHighlight, clWindowFrame);
  }
  InflateRect(R, -1, -1);
  return R;
}

// The result may be negative, which moves the text up. With a height of 16 and no border, I = 15
// gives d = 1, and (1 - 2) / 2 truncates to 0, so the margin is -1. F counts only for the older
// look.
int TopTextMarginFor(int F, int I, bool HasBorder, int Height, bool Ctl3D) {
  if (!kNewStyleControls) {
    int r = (Height - F - 1) / 2;
    if (I > Height - 2) r -= HasBorder ? 2 : 1;
    return r;
  }
  if (!HasBorder) {
    if (I < Height - 2) return 0;
    const int d = Height - I;
    return (d - 2) / 2 - d % 2;
  }
  if (I < Height - 4) return 1;
  if (Ctl3D) return (Height - I - 4) / 2 - 1;
  const int d = Height - I;
  return (d - 4) / 2 - d % 2;
}

int GetTopTextMargin(const TFont* Font, bool HasBorder, int Height, bool Ctl3D) {
  // A one-pixel bitmap offers a canvas to measure on without needing a window.
  TBitmap scratch(1, 1);
  TCanvas* c = scratch.Canvas();
  c->SetFont(*Font);
  const int f = c->TextMetrics().tmHeight;
  c->SetFont(TFont());  // the system font
  const int i = std::min(f, c->TextMetrics().tmHeight);
  return TopTextMarginFor(f, i, HasBorder, Height, Ctl3D);
}

void DrawTransparentBitmap(TCanvas* Dest, int X, int Y, int W, int H, const TRect& Rect, TBitmap* Bitmap,
                           TColor TransparentColor) {
  TRect src = Rect;
  if (src.Right <= src.Left || src.Bottom <= src.Top) src = TRect{0, 0, Bitmap->Width(), Bitmap->Height()};
  // A single non-zero size is ignored: W 20 with H 0 draws at the size of the source part.
  const bool stretch = W != 0 && H != 0;
  const TRect dest{X, Y, X + (stretch ? W : src.Width()), Y + (stretch ? H : src.Height())};
  if (TransparentColor == clNone) {
    Dest->CopyRect(dest, Bitmap->Canvas(), src);
    return;
  }
  // The pixel comes from the corner of the whole bitmap, not of the part being drawn.
  if (TransparentColor == clDefault) TransparentColor = Bitmap->Canvas()->Pixels(0, Bitmap->Height() - 1);
  Dest->TransparentCopy(dest, Bitmap->Canvas(), src, TransparentColor);
}

std::unique_ptr<TBitmap> CreateDisabledBitmap(TBitmap* Original, TColor OutlineColor) {
  const int w = Original->Width(), h = Original->Height();
  auto result = std::make_unique<TBitmap>(w, h);
  TCanvas* c = result->Canvas();
  c->Brush()->SetColor(clBtnFace);
  c->FillRect(TRect{0, 0, w, h});
  // Symbolic colours must be resolved before they can be compared with pixel values.
  const TColor outline = ColorToRGB(OutlineColor);
  std::vector<bool> shape(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      shape[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
          Original->Canvas()->Pixels(x, y) != outline;
  const TColor highlight = ColorToRGB(clBtnHighlight), shadow = ColorToRGB(clBtnShadow);
  // Highlights go down first and shadows last, so a shape pixel lit by its neighbour still ends
  // dark. With shape pixels at (1, 1) and (2, 2), only (3, 3) stays light.
  for (int pass = 0; pass < 2; ++pass)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (shape[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]) {
          if (pass == 0 && x + 1 < w && y + 1 < h) c->SetPixels(x + 1, y + 1, highlight);
          if (pass == 1) c->SetPixels(x, y, shadow);
        }
  return result;
}

String PathEllipsis(TCanvas* Canvas, const String& Path, int MaxWidth) {
  if (MaxWidth == 0 || Canvas->TextWidth(Path) <= MaxWidth) return Path;
  // A path written with backslashes keeps them; others use "/".
  const char sep = Path.find('\\') != String::npos ? '\\' : '/';
  const auto last = Path.rfind(sep);
  if (last == String::npos) return GetDisplayString(Canvas, Path, 0, MaxWidth);
  const String file = Path.substr(last + 1);
  String folder = Path.substr(0, last);
  String candidate = Path;
  for (;;) {
    // The file name is kept whole while folders go from the right: C:\x\y\f.txt is tried as
    // C:\x\y\...\f.txt, C:\x\...\f.txt and C:\...\f.txt.
    candidate = folder + sep + "..." + sep + file;
    if (Canvas->TextWidth(candidate) <= MaxWidth) return candidate;
    const auto cut = folder.rfind(sep);
    if (folder.size() <= 2 || cut == String::npos || cut == 0) break;  // a drive (or the root) is left
    folder.erase(cut);
  }
  return GetDisplayString(Canvas, candidate, 0, MaxWidth);
}

String PathEllipsis(const String& Path, int MaxWidth) {
  TBitmap scratch(1, 1);
  scratch.Canvas()->SetFont(TFont());  // the system's caption font
  return PathEllipsis(scratch.Canvas(), Path, MaxWidth);
}

// ---------------------------------------------------------------- resources and windows

std::unique_ptr<TBitmap> LoadBaseBitmap(const String& Name) {
  auto b = std::make_unique<TBitmap>();
  b->LoadFromResourceName(HInstance, Name);
  return b;
}

HCURSOR LoadBaseCursor(const String& Name) { return LoadCursor(HInstance, Name); }

int GetLeftButton() { return VK_LBUTTON; }

// Controls without a window handle are passed over. For the first window no earlier one is found,
// so the search wraps to the last; a window without windowed siblings gets itself back.
HWND GetNextDlgItem(HWND Wnd) {
  TWinControl* self = FindControl(Wnd);
  TWinControl* parent = self ? self->Parent() : nullptr;
  if (!parent) return Wnd;
  TWinControl* before = nullptr;
  TWinControl* last = nullptr;
  bool seen = false;
  for (int i = 0; i < parent->ControlCount(); ++i) {
    auto* w = dynamic_cast<TWinControl*>(parent->Controls(i));
    if (!w || !w->HandleAllocated()) continue;
    if (w == self) seen = true;
    else if (!seen) before = w;
    last = w;
  }
  if (before) return before->Handle();
  if (last && last != self) return last->Handle();
  return Wnd;
}

bool IsForegroundTask() { return Screen->ActiveForm() != nullptr; }

std::unique_ptr<TFont> CreateRotatedFont(const TFont* Font, int Angle) {
  auto f = std::make_unique<TFont>();
  f->Assign(*Font);
  // Orientation is measured in tenths of a degree: 90 becomes 900.
  f->SetOrientation(Angle * 10);
  return f;
}

void TransStretchBlt(TCanvas* Dst, int X, int Y, int W, int H, TBitmap* Src, int SX, int SY, int SW, int SH,
                     TBitmap* Mask, int MX, int MY) {
  if (W <= 0 || H <= 0 || SW <= 0 || SH <= 0) return;
  TCanvas* s = Src->Canvas();
  TCanvas* m = Mask->Canvas();
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // Each target pixel takes its nearest lower source pixel: with SW 2 and W 4 the columns are
      // 0, 0, 1, 1. Mask and source share these offsets, so both need SW by SH pixels from their
      // own origins.
      const int sx = x * SW / W, sy = y * SH / H;
      if (ColorToRGB(m->Pixels(MX + sx, MY + sy)) == 0) Dst->SetPixels(X + x, Y + y, s->Pixels(SX + sx, SY + sy));
    }
}

std::int16_t PtrDiff(const void* P1, const void* P2) {
  // Distances beyond the signed 16-bit range wrap: 40000 comes back as -25536.
  return static_cast<std::int16_t>(static_cast<const char*>(P1) - static_cast<const char*>(P2));
}
void PtrInc(const char*& P, std::uint16_t Delta) { P += Delta; }
void PtrDec(const char*& P, std::uint16_t Delta) { P -= Delta; }

TRect EcDrawButtonFace(TCanvas* Canvas, const TRect& R, bool Rounded, bool Pressed, TButtonStyle Style) {
  // The pixel has to be read before the fill covers it. It is -1 when it cannot be read, and the
  // corners then stay square.
  const TColor under = Canvas->Pixels(R.Left, R.Top);
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Brush()->SetColor(clBtnFace);
  Canvas->FillRect(R);
  TRect inner = DrawButtonFrame(Canvas, R, Pressed, false, Style);
  if (Rounded && under != -1 && R.Right - R.Left > 2 && R.Bottom - R.Top > 2) {
    // The four corner pixels take what lay under the face.
    Canvas->SetPixels(R.Left, R.Top, under);
    Canvas->SetPixels(R.Right - 1, R.Top, under);
    Canvas->SetPixels(R.Left, R.Bottom - 1, under);
    Canvas->SetPixels(R.Right - 1, R.Bottom - 1, under);
  }
  // The content moves one pixel right and down with a pressed button.
  if (Pressed) OffsetRect(inner, 1, 1);
  return inner;
}

void CopyParentImage(TControl* Control, TCanvas* Dest) { PaintParentImage(Control, Dest); }
