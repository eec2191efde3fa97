#pragma once
// A 3D frame of one or more pixels: top and left in one colour, right and
// bottom (with the top-right and bottom-left corners) in the other. R moves
// in by Width on every side.
#include "platform/visual/graphics.h"

void Frame3D(TCanvas* Canvas, TRect& R, TColor TopColor, TColor BottomColor, int Width);
