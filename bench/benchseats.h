#pragma once
// The seat the display benchmarks put on the seat plan: seat n of rows of 25,
// a round presence mark and three vote squares turned a little.
#include <cstdint>

#include "database/GEVrsSeat.h"

namespace bench {

inline GEVrsSeat* GridSeat(TCanvas* canvas, std::uint32_t n) {
  auto* s = new GEVrsSeat(canvas, false);
  const int x = static_cast<int>(n % 25) * 44, y = static_cast<int>(n / 25) * 30;
  for (int i = 0; i < 4; ++i) {
    s->SetShape(i, static_cast<std::int8_t>(i == 0 ? 3 : 2));
    s->SetXSize(i, 10);
    s->SetYSize(i, 8);
    s->SetXPos(i, x + i * 10);
    s->SetYPos(i, y);
    s->SetAngle(i, i == 0 ? 0 : 15);
    s->SetOnOutlineWidth(i, 1);
  }
  s->Drawable = 1;
  return s;
}

}  // namespace bench
