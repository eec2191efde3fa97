#pragma once
// What lies behind a control: its parent's picture painted into a canvas.
#include "platform/visual/controls.h"

// Paints into Canvas, at Canvas's origin as the control's top-left corner,
// the parent's background and painting, and the parent's graphic children,
// clipped to the parent's client area. A control that paints its parent
// from within that paint (a graphic child) gets nothing the second time.
void PaintParentImage(TControl* Control, TCanvas* Canvas);
