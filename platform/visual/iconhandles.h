#pragma once
// File icons as icon handles, for lists that show a file with its icon.
#include "platform/visual/graphics.h"

using HICON = TIcon*;
constexpr unsigned DI_MASK = 1, DI_IMAGE = 2, DI_NORMAL = 3;

// The large (32 pixel) icon the desktop shows for the file or folder; null
// when there is no such path. Free it with DestroyIcon.
HICON ExtractAssociatedIcon(HINSTANCE Instance, const String& Path, WORD* IconIndex);
// Small (16) or large (32) icon of the file or folder; null when none.
HICON ShellFileIcon(const String& Path, bool Small);
// Draws the icon stretched to W x H (0: its own size) with its transparency.
bool DrawIconEx(TCanvas* Canvas, int X, int Y, HICON Icon, int W, int H, unsigned StepIfAniCur, void* FlickerFreeBrush,
                unsigned Flags);
bool DestroyIcon(HICON Icon);
