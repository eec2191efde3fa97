#pragma once
// Cursor pictures drawn by the layer, registered as cursor resources under
// the names a control library loads them by (LoadCursor).
#include "platform/visual/controls.h"

enum TCursorShape {
  csMoveColumn,   // a column taken by its heading: a bar with arrows left and right
  csMoveRow,      // a row taken by its heading: a bar with arrows up and down
  csHorzThumb,    // over a horizontal thumb: arrows left and right
  csVertThumb,    // over a vertical thumb: arrows up and down
  csPointingHand  // over a link
};

// Registers the shape, 32 by 32 with its hot spot, as the cursor resource Name.
void RegisterCursorShape(const String& Name, TCursorShape Shape);
