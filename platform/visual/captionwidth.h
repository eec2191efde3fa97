#pragma once
// How wide a window must be for a window system's title bar to show its
// caption whole.
#include "platform/visual/forms.h"

// The outer width at which a title bar shows the form's caption whole: its
// text in a bold title font beside the bar's icon and buttons (0 for a window
// without a title bar). A window system shortens a longer caption to fit; a
// small dialog may keep this as its least width.
int CaptionWidth(const TCustomForm& Form);
