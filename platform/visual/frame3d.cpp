/*
 * Draws classic bevels on a canvas: nested rings of one-pixel lines, and push button or close
 * button faces made of a filled rectangle, an edge and, for captions, a cross.
 */
#include "platform/visual/frame3d.h"

#include <algorithm>

void Frame3D(TCanvas* Canvas, TRect& R, TColor TopColor, TColor BottomColor, int Width) {
  for (int i = 0; i < Width; ++i) {
    Canvas->Pen()->SetStyle(psSolid);
    Canvas->Pen()->SetWidth(1);
    Canvas->Pen()->SetColor(TopColor);
    Canvas->MoveTo(R.Left, R.Bottom - 1);
    Canvas->LineTo(R.Left, R.Top);
    Canvas->LineTo(R.Right - 1, R.Top);
    Canvas->Pen()->SetColor(BottomColor);
    Canvas->LineTo(R.Right - 1, R.Bottom - 1);
    // Runs one pixel past the left edge so that the bottom-left corner takes BottomColor too.
    Canvas->LineTo(R.Left - 1, R.Bottom - 1);
    // The next ring lies one pixel further in: {0,0,10,10} with Width 2 ends as {2,2,8,8}.
    InflateRect(R, -1, -1);
  }
}

bool DrawFrameControl(TCanvas* Canvas, const TRect& R, unsigned Type, unsigned State) {
  if (Type != DFC_CAPTION && Type != DFC_BUTTON) return false;
  if (Type == DFC_BUTTON && !(State & DFCS_BUTTONPUSH)) return false;
  const bool pushed = State & DFCS_PUSHED;
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Brush()->SetColor(clBtnFace);
  Canvas->FillRect(R);
  TRect r = R;
  if (State & DFCS_FLAT)
    Canvas->DrawEdge(r, pushed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
  else
    Canvas->DrawEdge(r, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
  if (Type != DFC_CAPTION) return true;
  // The cross: two pixels thick, in a square centred in the face.
  int side = std::min(r.Right - r.Left, r.Bottom - r.Top) - 1;
  // An inside of 12 by 10 gives side 9; below 3 the bare face still counts as drawn.
  if (side < 3) return true;
  int x = r.Left + (r.Right - r.Left - side) / 2 + (pushed ? 1 : 0);
  int y = r.Top + (r.Bottom - r.Top - side) / 2 + (pushed ? 1 : 0);
  auto cross = [&](int dx, int dy, TColor c) {
    for (int i = 0; i < side; ++i) {
      // The second test keeps the last row's extra pixel inside the square.
      for (int t = 0; t < 2 && i + t < side; ++t) {
        Canvas->SetPixels(x + dx + i + t, y + dy + i, c);
        Canvas->SetPixels(x + dx + side - 1 - i - t, y + dy + i, c);
      }
    }
  };
  if (State & DFCS_INACTIVE) {
    // Highlight first, so that the shadow cross covers it where they overlap.
    cross(1, 1, clBtnHighlight);
    cross(0, 0, clBtnShadow);
  } else {
    cross(0, 0, clBtnText);
  }
  return true;
}
