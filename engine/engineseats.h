#pragma once
// The seat snapshot as the engine reads it: each lookup takes the snapshot in
// force, so a rebuild on the main thread never changes a seat under it.
#include "database/SeatSnapshot.h"
#include "engine/enginehost.h"

class SnapshotSeats : public EngineSeats {
public:
  explicit SnapshotSeats(const SeatInfoStore& store) : store_(store) {}
  bool FindSeat(DWORD unit, EngineSeat& seat) const override;

private:
  const SeatInfoStore& store_;
};
