#pragma once
// Raster operations on 0x00RRGGBB pixel bits, as the device contexts apply them.
#include <cstdint>

// `code` is the truth table over (pen, destination): bit (pen*2 + dst).
inline std::uint32_t Rop2(int code, std::uint32_t P, std::uint32_t D) {
  if (code == 12) return P & 0xFFFFFFu;
  std::uint32_t r = 0;
  if (code & 1) r |= ~P & ~D;
  if (code & 2) r |= ~P & D;
  if (code & 4) r |= P & ~D;
  if (code & 8) r |= P & D;
  return r & 0xFFFFFFu;
}

// `code` is the middle byte of a ternary raster operation: bit (pattern*4 +
// source*2 + destination).
inline std::uint32_t Rop3(unsigned code, std::uint32_t P, std::uint32_t S, std::uint32_t D) {
  switch (code) {
    case 0xCC: return S & 0xFFFFFFu;
    case 0x88: return S & D & 0xFFFFFFu;
    case 0xEE: return (S | D) & 0xFFFFFFu;
    case 0x66: return (S ^ D) & 0xFFFFFFu;
    default: break;
  }
  std::uint32_t r = 0;
  for (unsigned i = 0; i < 8; ++i) {
    if (!((code >> i) & 1)) continue;
    r |= ((i & 4) ? P : ~P) & ((i & 2) ? S : ~S) & ((i & 1) ? D : ~D);
  }
  return r & 0xFFFFFFu;
}
