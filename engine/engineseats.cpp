/*
 * Copies a unit's seat into the caller's EngineSeat while holding the snapshot it came from; an
 * unknown unit returns false and leaves seat untouched.
 */
#include "engine/engineseats.h"

bool SnapshotSeats::FindSeat(DWORD unit, EngineSeat& seat) const {
  SeatSnapshotPtr snapshot = store_.SeatInfo();
  unsigned index = 0;
  if (!snapshot->FindSeatByUnitID(index, static_cast<std::int32_t>(unit))) return false;
  const seatinfo& s = snapshot->Seats.at(index);
  seat.Name = s.Name;
  seat.Organisation = s.Organisation;
  seat.Function = s.Function;
  seat.SeatNumber = s.SeatNumber;
  seat.SpeakingTime = s.SpeakingTime;
  seat.ReplyTime = s.ReplyTime;
  return true;
}
