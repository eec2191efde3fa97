#pragma once
// Owner drawing of a combo box's drop-down list: the control paints each
// item itself and says how high each one is.
#include <functional>

#include "platform/visual/stdctrls.h"

// Draw paints item Index in Rect (list coordinates) on Canvas, whose brush
// and font colour are set for the state (the selection colours for a
// selected item); Height gives an item's height. Installed on the combo
// box's window, so a control made again installs it again.
using TComboItemDraw = std::function<void(TCanvas* Canvas, int Index, const TRect& Rect, TOwnerDrawState State)>;
using TComboItemHeight = std::function<int(int Index)>;
void SetComboItemDrawing(TCustomComboBox* Combo, TComboItemDraw Draw, TComboItemHeight Height);
