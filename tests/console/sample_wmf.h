/*
 * Builds a metafile in memory as a string of little-endian bytes: the drawing records first, then
 * the placeable header with its checksum, then the metafile header, whose size field needs the
 * records' finished length.
 */
#pragma once
// A small picture for the seat plans' backgrounds.
#include <cstdint>
#include <initializer_list>

#include "platform/runtime/system.h"

// A placeable metafile 200 x 100 pixels: a green left half, a red right half.
inline String MakeWmf() {
  String b;
  auto u16 = [&](unsigned v) {
    b += char(v & 255);
    b += char((v >> 8) & 255);
  };
  auto u32 = [&](std::uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  String records;
  auto rec = [&](unsigned fn, std::initializer_list<unsigned> p) {
    String saved = b;
    b.clear();
    // Size in 16-bit words: two for this field, one for fn, then the parameters. Four parameters
    // give 7, the largest record here, which the last header states too.
    u32(3 + static_cast<std::uint32_t>(p.size()));
    u16(fn);
    for (unsigned v : p) u16(v);
    records += b;
    b = saved;
  };
  rec(0x020B, {0, 0});
  rec(0x020C, {100, 200});
  rec(0x02FC, {0, 0xFF00, 0x0000, 0});
  rec(0x012D, {0});
  rec(0x041B, {100, 100, 0, 0});
  rec(0x01F0, {0});
  rec(0x02FC, {0, 0x00FF, 0x0000, 0});
  rec(0x012D, {0});
  rec(0x041B, {100, 200, 0, 100});
  rec(0x0000, {});
  b.clear();
  u32(0x9AC6CDD7);
  for (unsigned v : {0u, 0u, 0u, 200u, 100u, 96u}) u16(v);
  u32(0);
  // XOR of the ten words written so far, 4 + 12 + 4 = 20 bytes.
  unsigned check = 0;
  for (std::size_t i = 0; i < 20; i += 2)
    check ^= static_cast<unsigned char>(b[i]) | (static_cast<unsigned char>(b[i + 1]) << 8);
  u16(check);
  String placeable = b;
  b.clear();
  u16(1);
  u16(9);
  u16(0x300);
  u32(static_cast<std::uint32_t>((18 + records.size()) / 2));
  u16(1);
  u32(7);
  u16(0);
  return placeable + b + records;
}
