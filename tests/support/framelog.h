#pragma once
// The frames the simulated central unit received, as the tests compare them.
// Only sound frames sent to the unit count, except in Lines.
#include <cstddef>
#include <vector>

#include "sim/centralunit.h"

namespace framelog {

using Bytes = std::vector<BYTE>;

// Each command with its type byte first and its data after, in order.
inline std::vector<Bytes> Commands(const sim::SimulatedCentralUnit& unit) {
  std::vector<Bytes> out;
  for (const sim::LoggedFrame& f : unit.Log())
    if (f.direction == sim::LoggedFrame::ToUnit && f.valid) {
      Bytes p{f.type};
      p.insert(p.end(), f.data.begin(), f.data.end());
      out.push_back(p);
    }
  return out;
}

// Their type bytes only.
inline std::vector<BYTE> Codes(const sim::SimulatedCentralUnit& unit) {
  std::vector<BYTE> out;
  for (const sim::LoggedFrame& f : unit.Log())
    if (f.direction == sim::LoggedFrame::ToUnit && f.valid) out.push_back(f.type);
  return out;
}

// The addresses one command went to, in order.
inline std::vector<DWORD> Addresses(const sim::SimulatedCentralUnit& unit, BYTE command) {
  std::vector<DWORD> out;
  for (const sim::LoggedFrame& f : unit.Received(command)) out.push_back(f.address);
  return out;
}

// How many times one command went to one address.
inline std::size_t Count(const sim::SimulatedCentralUnit& unit, BYTE command, DWORD address) {
  std::size_t n = 0;
  for (const sim::LoggedFrame& f : unit.Received(command)) n += f.address == address;
  return n;
}

// Every frame sent to the unit as it was on the line, faulty ones too.
inline std::vector<Bytes> Lines(const sim::SimulatedCentralUnit& unit) {
  std::vector<Bytes> out;
  for (const sim::LoggedFrame& f : unit.Log())
    if (f.direction == sim::LoggedFrame::ToUnit) out.push_back(f.bytes);
  return out;
}

}  // namespace framelog
