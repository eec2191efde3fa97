#pragma once
// Miscellaneous routines of the data-entry and table controls: keyboard and
// colour helpers, word and quote helpers, component names, the epoch.
#include <cstdint>
#include <memory>
#include <set>

#include "platform/visual/graphics.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/system.h"

class TComponent;

// 0 when the Size bytes are equal, else 1 or -1 by the first differing byte.
int CompStruct(const void* S1, const void* S2, std::size_t Size);
// The keyboard's present state: 4 Ctrl, 2 Shift, 8 Alt.
BYTE GetShiftFlags();
// A system colour is resolved first.
void GetRGB(TColor Color, BYTE& R, BYTE& G, BYTE& B);

inline int MinI(int A, int B) { return A < B ? A : B; }
inline int MaxI(int A, int B) { return A > B ? A : B; }
inline std::int32_t MinL(std::int32_t A, std::int32_t B) { return A < B ? A : B; }
inline std::int32_t MaxL(std::int32_t A, std::int32_t B) { return A > B ? A : B; }
inline int WidthOf(const TRect& R) { return R.Right - R.Left; }
inline int HeightOf(const TRect& R) { return R.Bottom - R.Top; }

String TrimLeft(const String& S);   // characters below #33
String TrimRight(const String& S);
String QuotedStr(const String& S);

using TCharSet = std::set<char>;
int WordCount(const String& S, const TCharSet& Delims);
int WordPosition(int N, const String& S, const TCharSet& Delims);  // 1-based; 0 when fewer words
String ExtractWord(int N, const String& S, const TCharSet& Delims);

// S, or S cut from the end with "..." so that it fits MaxWidth pixels.
String GetDisplayString(TCanvas* Canvas, const String& S, int MinChars, int MaxWidth);
// A CR before every LF that has none; at most MaxLen characters.
String FixTextBuffer(const String& Src, int MaxLen);

// The present year rounded down to its century.
int DefaultEpoch();
// Base followed by the first number from 1 whose name Form does not hold.
String GenerateComponentName(TComponent* Form, const String& Base);
// The shorter length's characters equal, case aside; false when either is empty.
bool PartialCompare(const String& S1, const String& S2);

void DebugOutput(const String& S);

enum TButtonStyle { bsAutoDetect, bsWin31, bsNew };
// Draws a button's frame (pressed or not, flat or not, old or new look) and
// answers the rectangle inside it.
TRect DrawButtonFrame(TCanvas* Canvas, const TRect& Client, bool IsDown, bool IsFlat, TButtonStyle Style);

// Draws the part Rect of Bitmap (all of it for an empty Rect) at X, Y,
// stretched to W by H when both are non-zero, leaving out the pixels of
// TransparentColor: clNone draws them all, clDefault takes the bottom-left
// pixel's colour.
void DrawTransparentBitmap(TCanvas* Dest, int X, int Y, int W, int H, const TRect& Rect, TBitmap* Bitmap,
                           TColor TransparentColor);
// A new bitmap of the original's size showing its shape (the pixels that are
// not OutlineColor) engraved on the button face.
std::unique_ptr<TBitmap> CreateDisabledBitmap(TBitmap* Original, TColor OutlineColor);

// The path shortened to fit MaxWidth pixels (0: unchanged): folders give way
// to "...", from the last one up, then the end is cut.
String PathEllipsis(const String& Path, int MaxWidth);
String PathEllipsis(TCanvas* Canvas, const String& Path, int MaxWidth);

// The top offset of an entry field's text for its font, border and height.
int GetTopTextMargin(const TFont* Font, bool HasBorder, int Height, bool Ctl3D);
// The same from the font's character height F and the smaller of F and the
// system font's height I.
int TopTextMarginFor(int F, int I, bool HasBorder, int Height, bool Ctl3D);

// The library's own pictures and cursors by resource name (each prefixed
// "EC"); EResNotFound for a name nobody registered. A cursor lives as long
// as the program; null when there is none.
std::unique_ptr<TBitmap> LoadBaseBitmap(const String& Name);
struct HCURSOR__;
HCURSOR__* LoadBaseCursor(const String& Name);
// The virtual key of the primary mouse button. The window system hands the
// buttons on already swapped, so the primary one is always VK_LBUTTON here.
int GetLeftButton();
// The window before Wnd among its parent's windows, else the last of them,
// else Wnd itself.
HWND GetNextDlgItem(HWND Wnd);
// Whether the active window is one of this program's.
bool IsForegroundTask();
// A font like Font turned Angle degrees counter-clockwise.
std::unique_ptr<TFont> CreateRotatedFont(const TFont* Font, int Angle);
// Stretches the part (SX, SY, SW, SH) of Src onto (X, Y, W, H) of Dst,
// leaving out the pixels the mask marks white (the mask read from MX, MY).
void TransStretchBlt(TCanvas* Dst, int X, int Y, int W, int H, TBitmap* Src, int SX, int SY, int SW, int SH,
                     TBitmap* Mask, int MX, int MY);
// Pointer arithmetic of the old string routines: a difference cut to 16
// bits, and a pointer moved by an unsigned 16-bit step.
std::int16_t PtrDiff(const void* P1, const void* P2);
void PtrInc(const char*& P, std::uint16_t Delta);
void PtrDec(const char*& P, std::uint16_t Delta);

class TControl;
// Paints into Dest what lies behind Control: its parent's painting moved by
// the control's place and cut to the parent's client area, with the
// parent's graphic controls.
void CopyParentImage(TControl* Control, TCanvas* Dest);

// A button face of bevel 1 with its corners rounded off: pressed or raised,
// in the new or the old look. Answers the rectangle inside it.
TRect EcDrawButtonFace(TCanvas* Canvas, const TRect& R, bool Rounded, bool Pressed, TButtonStyle Style);
