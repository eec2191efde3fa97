/*
 * Keeps cell addresses sorted and free of duplicates in a vector, where binary search finds the
 * place for each insertion or deletion; searching and merging must share the one order defined by
 * Before.
 */
#include "controls/ec/ectcary.h"

#include <algorithm>
#include <iterator>

namespace {
bool Before(const TEcCellAddress& a, const TEcCellAddress& b) {
  return a.Row != b.Row ? a.Row < b.Row : a.Col < b.Col;
}
}  // namespace

void TEcCellArray::AddCell(int Row, int Col) {
  const TEcCellAddress addr{Row, Col};
  auto it = std::lower_bound(cells_.begin(), cells_.end(), addr, Before);
  if (it != cells_.end() && *it == addr) return;
  if (Count() == capacity_) {
    capacity_ += Delta;
    // Reserving can move the storage and invalidate the iterator, so its offset is kept and the
    // iterator rebuilt from it.
    const auto at = it - cells_.begin();
    cells_.reserve(static_cast<size_t>(capacity_));
    it = cells_.begin() + at;
  }
  cells_.insert(it, addr);
}

bool TEcCellArray::DeleteCell(int Row, int Col) {
  const TEcCellAddress addr{Row, Col};
  auto it = std::lower_bound(cells_.begin(), cells_.end(), addr, Before);
  if (it == cells_.end() || !(*it == addr)) return false;
  cells_.erase(it);
  return true;
}

void TEcCellArray::GetCellAddr(int Index, TEcCellAddress& Addr) const {
  Addr = Index >= 0 && Index < Count() ? cells_[static_cast<size_t>(Index)] : TEcCellAddress{};
}

void TEcCellArray::Clear() {
  cells_.clear();
  unusedBit_ = false;
}

void TEcCellArray::Merge(const TEcCellArray& Other) {
  std::vector<TEcCellAddress> merged;
  merged.reserve(cells_.size() + Other.cells_.size());
  std::set_union(cells_.begin(), cells_.end(), Other.cells_.begin(), Other.cells_.end(),
                 std::back_inserter(merged), Before);
  const int sum = Count() + Other.Count();
  // Rounds up to a whole step: 130 gives (130 + 127) / 128 * 128 = 256. Cells present in both
  // arrays count twice here.
  capacity_ = (sum + Delta - 1) / Delta * Delta;
  cells_ = std::move(merged);
}
