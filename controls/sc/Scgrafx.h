#pragma once
// Bitmaps onto a canvas (transparent with a mask, tiled, stretched, centred),
// bevel rings round rectangles and trapezoids, the trapezoids of the meter,
// and a control's parent painted underneath it.
//
// The unit's names live in namespace Scgrafx: its bevel style shares its
// value names with the panel bevels and form border styles of the layer.
#include "platform/visual/controls.h"
#include "platform/visual/graphics.h"

namespace Scgrafx {

enum TBevelStyle { bsNone, bsLowered, bsRaised };
enum TTrapShape { tsLeft, tsCenter, tsRight };
enum TDirection { dirUp, dirDown, dirLeft, dirRight };
enum TTrapDirect { tdLargeToSmall, tdSmallToLarge };

// Corners in order: top-left, top-right, bottom-right, bottom-left.
struct TTrap {
  TPoint TopLeft, TopRight, BottomRight, BottomLeft;
  friend bool operator==(const TTrap&, const TTrap&) = default;
};

// Pixels of TransparentColor in the source stay unpainted; the canvas keeps
// its copy mode.
void DrawTransparentBitmap(TCanvas* Canvas, TBitmap* Bitmap, const TRect& Dest, const TRect& Source,
                           TColor TransparentColor);
void DrawFullTransparentBitmap(TCanvas* Canvas, TBitmap* Bitmap, const TRect& Dest, const TRect& Source,
                               TColor TransparentColor);
void TileTransparentBitmap(TCanvas* Canvas, TBitmap* Bitmap, const TRect& R, TColor TransparentColor);

// A button's glyph from its action's picture: when the action's list has
// images and the action's ImageIndex lies within them, Glyph becomes one
// image's size, filled with clFuchsia (the transparent colour of its
// bottom-left pixel) and the image drawn at (0, 0). False when there is none.
bool GlyphFromActionImage(TObject* Action, TBitmap* Glyph);
void StretchTransparentBitmap(TCanvas* Canvas, TBitmap* Bitmap, const TRect& R, TColor TransparentColor);
void TileBitmap(TCanvas* Canvas, TBitmap* Bitmap, const TRect& R);
// Tiles lined up with the canvas origin whatever part is painted.
void TileRealizedBitmap(TCanvas* Canvas, TBitmap* Bitmap, const TRect& R);
void CenterBitmap(TCanvas* Canvas, TBitmap* Bitmap, const TRect& R);
void StretchBitmap(TCanvas* Canvas, TBitmap* Bitmap, const TRect& R);

void DrawBorder(TCanvas* Canvas, const TRect& R, TBevelStyle Style, int Width);
void DrawTrapezoidBorder(TCanvas* Canvas, const TTrap& Trap, TBevelStyle Style, int Width);
void SetTrapezoid(TTrap& Trap, const TRect& R, int Size, TTrapShape Shape, TDirection Direction,
                  TTrapDirect TrapDirect);
void AdjustTrapezoid(const TTrap& Trap, const TRect& R, TDirection Direction, TTrap& Result);
void Intersect(const TPoint& P1, const TPoint& P2, const TPoint& P3, TPoint& Result, TDirection Direction);
void InflateTrapezoid(TTrap& Trap, int Amount);

// Paints the control's parent into the canvas under the control.
void DrawParentImage(TControl* Control, TCanvas* Canvas);

}  // namespace Scgrafx
