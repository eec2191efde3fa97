/*
 * Draws what lies behind a control by sending its parent the erase and paint messages with the
 * caller's canvas, shifted and clipped to match.
 */
#include "platform/visual/parentimage.h"

void PaintParentImage(TControl* Control, TCanvas* Canvas) {
  TWinControl* parent = Control ? Control->Parent() : nullptr;
  if (!parent || !Canvas || !parent->HandleAllocated()) return;
  // The parent's paint runs its graphic children again, the control among
  // them when it is one.
  static TControl* painting = nullptr;
  if (painting == Control) return;
  TControl* const outer = painting;
  painting = Control;
  const int level = Canvas->SaveDC();
  // Undoes the canvas state and the guard on leaving, also when a paint handler throws.
  struct Restore {
    TCanvas* c;
    int level;
    TControl* outer;
    ~Restore() {
      c->RestoreDC(level);
      painting = outer;
    }
  } restore{Canvas, level, outer};
  // For a control at (30, 20) the origin moves by (-30, -20), so the parent's point (30, 20) lands
  // on the canvas's origin.
  Canvas->OffsetViewportOrg(-Control->Left(), -Control->Top());
  Canvas->IntersectClipRect(Rect(0, 0, parent->ClientWidth(), parent->ClientHeight()));
  parent->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(Canvas), 0);
  parent->Perform(WM_PAINT, reinterpret_cast<WPARAM>(Canvas), 0);
}
