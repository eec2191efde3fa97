#pragma once
// The battery reports of every unit that has made a request: written by the
// engine thread, read and reset by the battery window in the main thread.
#include "engine/enginehost.h"

struct battery_status {
  DWORD unit;
  BYTE rawlevel;
  static constexpr std::size_t NameChars = 95;  // characters; UTF-8 takes more bytes for some
  char name[FixedTextSize(NameChars)];
  char leveltext[16];
  char time[16];      // "hh:mm:ss" of the last report
  char seatnumber[19];
};

class BatteryTable {
public:
  static constexpr int Rows = 512;  // row 0 is a dummy, so 511 units fit
  static constexpr DWORD DummyUnit = 0xFFFFFFFE;
  static constexpr BYTE GoodLevel = 187;  // from this raw level on the battery is "Bra"

  BatteryTable() { Clear(); }

  void Clear();
  // Stores a report and gives the row it went to (from 1) and the new row
  // count; false when the unit is new and the table is full, which ignores it.
  bool Update(DWORD unit, BYTE rawlevel, const String& timeText, const EngineSeats& seats,
              DWORD chairman, DWORD priority, int& row, int& count);
  bool GetRow(int row, battery_status& out) const;
  int Count() const;

private:
  mutable TCriticalSection lock_;
  battery_status rows_[Rows] = {};
  WORD count_ = 1;
};
