#pragma once
// One queue of delegate units waiting for the floor (the speaker list or the
// reply list) with the operator's range operations and the display rows.
// Engine thread only.
#include <functional>
#include <list>
#include <vector>

#include "engine/enginehost.h"

class SpeakerList {
public:
  struct speaker {
    DWORD unit = 0;
    bool active = false;
    int speakingtime = 0;  // tenths of a second
    int replytime = 0;     // tenths of a second
  };
  using Node = std::list<speaker>::iterator;

  // Range operation codes, as the main window passes them.
  enum RangeOp : BYTE { roTop = 0, roUp = 1, roDown = 2, roBottom = 3, roDelete = 4 };

  int Count();
  // Unit of the index-th active entry from 0; 0 when there is none.
  DWORD At(int index);
  // False when `size` entries are active already; a unit that is listed is
  // made active again in its place; a new unit is appended with the times of
  // its seat (0 and 0 without one).
  bool Add(DWORD unit, int size, const EngineSeats& seats);
  // The active entry shown at table row `row` (1 is the first; 0 is taken as
  // 1), or End().
  Node Find(int row);
  // The first active entry of either unit (0 never matches), or End().
  Node FindPrivileged(DWORD chairman, DWORD priority);
  Node End() { return entries_.end(); }
  void Erase(Node node);
  void Clear();

  // Applies a range operation to the selected rows (ascending); `cancel` is
  // called for every entry that operation 4 removes, before it goes.
  void RangeAction(BYTE op, const std::vector<int>& rows, const std::function<void(DWORD)>& cancel);

  // One row per active entry in queue order: the seat's delegate, else the
  // chairman's or priority unit's text, else the unit id as "%08d".
  DisplayRows BuildRows(const EngineSeats& seats, DWORD chairman, DWORD priority);

private:
  // Unlinks inactive entries from `from` on until an active one or the end.
  Node SkipInactive(Node from);

  std::list<speaker> entries_;
  std::list<speaker> pool_;  // erased nodes, reused by Add
};
