#pragma once
// Owner drawing of a combo box: the control paints each item of its
// drop-down list itself and says how high each one is, and paints the
// selected item in the closed box's field.
#include <functional>

#include "platform/visual/stdctrls.h"

// Draw paints item Index in Rect (list coordinates) on Canvas, whose brush
// and font colour are set for the state (the selection colours for a
// selected item); Height gives an item's height. Installed on the combo
// box's window, so a control made again installs it again.
//
// An owner-drawn style (csOwnerDrawFixed, csOwnerDrawVariable) also shows
// its closed box's field through Draw: the selected item, State holding
// odComboBoxEdit (with odSelected and odFocused while the box has the focus,
// odDisabled while it is disabled), Rect the field left of the button in the
// box's own coordinates (Left and Top 3). Nothing selected leaves the field
// in the box's colour; a focus rectangle follows the drawing.
using TComboItemDraw = std::function<void(TCanvas* Canvas, int Index, const TRect& Rect, TOwnerDrawState State)>;
using TComboItemHeight = std::function<int(int Index)>;
void SetComboItemDrawing(TCustomComboBox* Combo, TComboItemDraw Draw, TComboItemHeight Height);

// The closed box's field drawn by Draw as above whatever the style, for a
// box without an edit part (csDropDownList); it goes before the drawing of
// SetComboItemDrawing. An empty Draw hands the field back.
void SetComboFaceDrawing(TCustomComboBox* Combo, TComboItemDraw Draw);
