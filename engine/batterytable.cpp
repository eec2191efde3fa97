/*
 * Keeps one row per unit that has reported its battery, so a later report from the same unit
 * overwrites its row instead of adding one. Update finds or creates the row, while GetRow hands
 * out a copy and Count the row total. These methods share the rows and the count under one lock,
 * and rows keep the order of first report until Clear.
 */
#include "engine/batterytable.h"

#include <mutex>

#include "engine/speakerlist.h"
#include "platform/runtime/strings.h"

void BatteryTable::Clear() {
  std::lock_guard<TCriticalSection> hold(lock_);
  rows_[0] = battery_status{};
  rows_[0].unit = DummyUnit;
  count_ = 1;
}

bool BatteryTable::Update(DWORD unit, BYTE rawlevel, const String& timeText,
                          const EngineSeats& seats, DWORD chairman, DWORD priority, int& row,
                          int& count) {
  // Looked up before taking the lock: the seat lookup may take its own.
  EngineSeat seat;
  const bool seated = seats.FindSeat(unit, seat);
  std::lock_guard<TCriticalSection> hold(lock_);
  // The search starts past the dummy in row 0, so ending at count_ means the unit is new.
  int r = 1;
  while (r < count_ && rows_[r].unit != unit) ++r;
  if (r == count_) {
    if (count_ >= Rows) return false;
    battery_status& fresh = rows_[r];
    // Clear resets only row 0 and the count, so a reused row may still hold an old report.
    fresh = battery_status{};
    fresh.unit = unit;
    // Name and seat are filled in only here; later reports leave them as they are.
    if (seated) {
      CopyFixedText(fresh.name, sizeof fresh.name, fresh.NameChars, seat.Name);
      CopyFixedText(fresh.seatnumber, sizeof fresh.seatnumber, Format("%d", seat.SeatNumber));
    } else {
      String name = unit == chairman   ? LoadStr(140)
                    : unit == priority ? LoadStr(141)
                                       : Format("%08u", static_cast<unsigned>(unit));
      CopyFixedText(fresh.name, sizeof fresh.name, fresh.NameChars, name);
      CopyFixedText(fresh.seatnumber, sizeof fresh.seatnumber, "-");
    }
    ++count_;
  }
  battery_status& entry = rows_[r];
  entry.rawlevel = rawlevel;
  CopyFixedText(entry.leveltext, sizeof entry.leveltext,
                LoadStr(rawlevel >= GoodLevel ? 1765 : 1766));
  CopyFixedText(entry.time, sizeof entry.time, timeText);
  row = r;
  count = count_;
  return true;
}

bool BatteryTable::GetRow(int row, battery_status& out) const {
  std::lock_guard<TCriticalSection> hold(lock_);
  if (row < 0 || row >= count_) return false;
  out = rows_[row];
  return true;
}

int BatteryTable::Count() const {
  std::lock_guard<TCriticalSection> hold(lock_);
  return count_;
}
