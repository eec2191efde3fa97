#pragma once
// The font families installed for the screen, one entry a family, as the
// system's font enumeration reports them.
#include <functional>
#include <vector>

#include "platform/visual/graphics.h"

struct TFontFamily {
  String Name;
  // The text metrics' TMPF_ bits: TMPF_FIXED_PITCH set for a variable
  // pitch, TMPF_TRUETYPE for a scalable outline font.
  unsigned char PitchAndFamily = 0;
};

// In the system's order. The printer's families are those of the screen
// that printing carries as outlines (scalable ones, TMPF_TRUETYPE): the print
// file embeds them, whatever queue takes it, while a bitmap font would come
// out as blocks.
std::vector<TFontFamily> EnumFontFamilies(bool Printer = false);

namespace fontfamilies::testing {
// Replaces the system's list of the screen's families (tests); the printer's
// are taken from it. An empty function restores it.
void SetSource(std::function<std::vector<TFontFamily>()> source);
}  // namespace fontfamilies::testing
