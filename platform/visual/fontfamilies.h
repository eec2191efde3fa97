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

// In the system's order. The printer has no fonts of its own here: its
// families are the screen's.
std::vector<TFontFamily> EnumFontFamilies(bool Printer = false);

namespace fontfamilies::testing {
// Replaces the system's list (tests); an empty function restores it.
void SetSource(std::function<std::vector<TFontFamily>()> source);
}  // namespace fontfamilies::testing
