#pragma once
// The window menu's move and size commands (WM_SYSCOMMAND), as a size grip
// sends them: SC_SIZE plus a WMSZ_ edge starts resizing from that edge.
#include "platform/visual/forms.h"

constexpr WPARAM SC_SIZE = 0xF000, SC_MOVE = 0xF010;
constexpr WPARAM WMSZ_LEFT = 1, WMSZ_RIGHT = 2, WMSZ_TOP = 3, WMSZ_TOPLEFT = 4, WMSZ_TOPRIGHT = 5, WMSZ_BOTTOM = 6,
                 WMSZ_BOTTOMLEFT = 7, WMSZ_BOTTOMRIGHT = 8;

// Hands the move or resize to the window system; where it cannot take it
// (no window manager), the form follows the mouse until the button is let
// go. False for any other command.
bool StartSystemMoveSize(TCustomForm* Form, WPARAM Command);
