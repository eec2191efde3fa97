#pragma once
// A 3D frame of one or more pixels: top and left in one colour, right and
// bottom (with the top-right and bottom-left corners) in the other. R moves
// in by Width on every side.
#include "platform/visual/graphics.h"

void Frame3D(TCanvas* Canvas, TRect& R, TColor TopColor, TColor BottomColor, int Width);

// Draws a window part as the system does; DFC_CAPTION with
// DFCS_CAPTIONCLOSE (a title bar's close button) and DFC_BUTTON with
// DFCS_BUTTONPUSH are known. DFCS_PUSHED draws it pressed, DFCS_INACTIVE greyed.
enum : unsigned { DFC_CAPTION = 1, DFC_BUTTON = 4 };
enum : unsigned {
  DFCS_CAPTIONCLOSE = 0x0000,
  DFCS_BUTTONPUSH = 0x0010,
  DFCS_INACTIVE = 0x0100,
  DFCS_PUSHED = 0x0200,
  DFCS_FLAT = 0x4000,
};
bool DrawFrameControl(TCanvas* Canvas, const TRect& R, unsigned Type, unsigned State);
