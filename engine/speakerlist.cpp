/*
 * Holds the queue in a linked list and moves removed nodes to a pool instead of freeing them.
 * Counting, searching and building rows go through SkipInactive, so even these lookups change the
 * list: they unlink inactive entries as they pass. Row numbers therefore count active entries, and
 * the range operations rely on Find to turn a table row into a node.
 */
#include "engine/speakerlist.h"

#include <cstring>

#include "platform/runtime/strings.h"

SpeakerList::Node SpeakerList::SkipInactive(Node from) {
  while (from != entries_.end() && !from->active) {
    // The successor is taken before Erase, because the splice carries the node into the pool and
    // std::next would then walk the pool.
    Node next = std::next(from);
    Erase(from);
    from = next;
  }
  return from;
}

int SpeakerList::Count() {
  int n = 0;
  for (Node it = SkipInactive(entries_.begin()); it != entries_.end();
       it = SkipInactive(std::next(it)))
    ++n;
  return n;
}

DWORD SpeakerList::At(int index) {
  if (index < 0) return 0;
  Node it = Find(index + 1);
  return it == entries_.end() ? 0 : it->unit;
}

bool SpeakerList::Add(DWORD unit, int size, const EngineSeats& seats) {
  // The size test comes before the search, so with size 2 and two active entries a unit that is
  // already listed also gets false.
  if (Count() >= size) return false;
  for (speaker& s : entries_)
    if (s.unit == unit) {
      s.active = true;
      return true;
    }
  EngineSeat seat;
  speaker entry{unit, true, 0, 0};
  if (seats.FindSeat(unit, seat)) {
    entry.speakingtime = seat.SpeakingTime;
    entry.replytime = seat.ReplyTime;
  }
  if (pool_.empty()) {
    entries_.push_back(entry);
  } else {
    // A pooled node is overwritten in full and relinked at the tail, which needs no allocation.
    pool_.front() = entry;
    entries_.splice(entries_.end(), pool_, pool_.begin());
  }
  return true;
}

SpeakerList::Node SpeakerList::Find(int row) {
  if (row < 0) return entries_.end();
  // Rows 0 and 1 both give index 0; row 3 gives index 2, the third active entry.
  int index = row == 0 ? 0 : row - 1;
  Node it = SkipInactive(entries_.begin());
  while (it != entries_.end() && index > 0) {
    it = SkipInactive(std::next(it));
    --index;
  }
  return it;
}

SpeakerList::Node SpeakerList::FindPrivileged(DWORD chairman, DWORD priority) {
  for (Node it = SkipInactive(entries_.begin()); it != entries_.end();
       it = SkipInactive(std::next(it)))
    if (it->unit != 0 && (it->unit == chairman || it->unit == priority)) return it;
  return entries_.end();
}

void SpeakerList::Erase(Node node) { pool_.splice(pool_.end(), entries_, node); }

void SpeakerList::Clear() { pool_.splice(pool_.end(), entries_); }

void SpeakerList::RangeAction(BYTE op, const std::vector<int>& rows,
                              const std::function<void(DWORD)>& cancel) {
  std::list<speaker> moved;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Operations that take entries out find the later rows i places higher.
    const int shift = (op == roUp || op == roDown) ? 0 : static_cast<int>(i);
    // Deleting rows 2 and 3: the second pass looks up 3 - 1 = 2, where the old third entry now
    // stands.
    Node node = Find(rows[i] - shift);
    if (node == entries_.end()) break;
    if (op == roTop) {
      // Collected apart so that the chosen rows keep their order at the front: rows 2 and 4 of A B
      // C D end as B D A C.
      moved.splice(moved.end(), entries_, node);
    } else if (op == roUp) {
      if (node != entries_.begin()) entries_.splice(std::prev(node), entries_, node);
    } else if (op == roDown) {
      Node next = std::next(node);
      if (next == entries_.end()) break;
      entries_.splice(std::next(next), entries_, node);
    } else if (op == roBottom) {
      entries_.splice(entries_.end(), entries_, node);
    } else if (op == roDelete) {
      if (cancel) cancel(node->unit);
      Erase(node);
    } else {
      break;
    }
  }
  if (!moved.empty()) entries_.splice(entries_.begin(), moved);
}

DisplayRows SpeakerList::BuildRows(const EngineSeats& seats, DWORD chairman, DWORD priority) {
  auto rows = std::make_shared<std::vector<showdelegateintable>>();
  for (Node it = SkipInactive(entries_.begin()); it != entries_.end();
       it = SkipInactive(std::next(it))) {
    showdelegateintable row{};
    EngineSeat seat;
    if (seats.FindSeat(it->unit, seat)) {
      CopyFixedText(row.Name, sizeof row.Name, row.NameChars, seat.Name);
      CopyFixedText(row.Organisation, sizeof row.Organisation, row.TextChars, seat.Organisation);
      CopyFixedText(row.Function, sizeof row.Function, row.TextChars, seat.Function);
    } else if (it->unit == chairman) {
      CopyFixedText(row.Name, sizeof row.Name, row.NameChars, LoadStr(140));
    } else if (it->unit == priority) {
      CopyFixedText(row.Name, sizeof row.Name, row.NameChars, LoadStr(141));
    } else {
      // Unit 42 with neither a seat nor one of the two roles shows as 00000042.
      CopyFixedText(row.Name, sizeof row.Name, row.NameChars, Format("%08u", static_cast<unsigned>(it->unit)));
    }
    rows->push_back(row);
  }
  return rows;
}
