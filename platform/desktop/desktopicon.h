#pragma once
// The icon the desktop shows for a file or folder.
#include <cstdint>
#include <vector>

#include "platform/runtime/system.h"

struct TShellIconImage {
  int Width = 0, Height = 0;
  std::vector<std::uint32_t> Pixels;  // 0xAARRGGBB, row by row
};

// The desktop's icon of the file or folder at Path, 16 or 32 pixels square;
// false when the path does not exist.
bool ShellFileIcon(const String& Path, bool Large, TShellIconImage& Image);
