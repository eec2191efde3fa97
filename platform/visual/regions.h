#pragma once
// Region handles as the system's graphics interface has them: made by the
// Create*Rgn calls, combined, hit-tested, selected as a canvas's clip and
// freed with DeleteObject. A region is a set of whole pixels: a pixel
// belongs to a shape when its centre lies inside, so a rectangle leaves out
// its right and bottom edge.
#include "platform/visual/controls.h"
#include "platform/visual/graphics.h"

using HRGN = TRegion*;

// Polygon filling.
enum : int { ALTERNATE = 1, WINDING = 2 };
// CombineRgn modes.
enum : int { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };
// What a region is, as CombineRgn, OffsetRgn, GetRgnBox and SelectClipRgn
// answer: RGN_ERROR or NULLREGION, SIMPLEREGION, COMPLEXREGION.
enum : int { RGN_ERROR = 0 };

HRGN CreateRectRgn(int Left, int Top, int Right, int Bottom);
HRGN CreateRectRgnIndirect(const TRect& R);
// The ellipse that fits in the rectangle.
HRGN CreateEllipticRgn(int Left, int Top, int Right, int Bottom);
HRGN CreateEllipticRgnIndirect(const TRect& R);
// Null for fewer than three points.
HRGN CreatePolygonRgn(const TPoint* Points, int Count, int FillMode);
// Dest gets Src1 combined with Src2 (Src2 unused for RGN_COPY); Dest may be
// one of the sources.
int CombineRgn(HRGN Dest, HRGN Src1, HRGN Src2, int Mode);
bool PtInRegion(HRGN Rgn, int X, int Y);
bool RectInRegion(HRGN Rgn, const TRect& R);
bool EqualRgn(HRGN A, HRGN B);
int GetRgnBox(HRGN Rgn, TRect* R);
int OffsetRgn(HRGN Rgn, int dx, int dy);
bool DeleteObject(HRGN Rgn);
// A copy of the region (in the canvas's image pixels) becomes the clip;
// null removes the clip.
int SelectClipRgn(TCanvas* Canvas, HRGN Rgn);
// Paints the region in the brush.
bool FillRgn(TCanvas* Canvas, HRGN Rgn, TBrush* Brush);
