/*
 * Keeps a cell selection that can be changed by cell, by rectangle or by dragging. A drag starts
 * with SetRangeAnchor, and each ExtendRange replaces one pending rectangle without touching the
 * stored ranges. CommitPending later writes that rectangle into the ranges through AddRows or
 * RemoveRows; the next additional anchor or a walk with Iterate triggers it. Until then
 * IsCellSelected lets the rectangle decide for the cells it covers.
 */
#include "controls/ec/ectsell.h"

#include <algorithm>
#include <utility>

TEcSelectionList::TEcSelectionList(int RowCount, int ColCount) {
  SetRowCount(RowCount);
  SetColCount(ColCount);
}

void TEcSelectionList::SetRowCount(int N) {
  if (N >= 0) rowCount_ = N;
}

void TEcSelectionList::SetColCount(int N) {
  if (N < 0) return;
  // Columns about to be cut off leave the count first, as resize destroys their lists.
  for (int c = N; c < static_cast<int>(cols_.size()); ++c)
    if (cols_[static_cast<size_t>(c)]) --activeCols_;
  cols_.resize(static_cast<size_t>(N));
  colCount_ = N;
}

// Needs a valid column and R1 <= R2. Adding 4-6 to {1-3, 7-9} absorbs both neighbours and leaves
// {1-9}, which keeps the ranges apart and sorted for the binary searches.
void TEcSelectionList::AddRows(int Col, int R1, int R2) {
  auto& list = cols_[static_cast<size_t>(Col)];
  if (!list) {
    list = std::make_unique<RangeList>(RangeList{{R1, R2}});
    ++activeCols_;
    return;
  }
  RangeList& r = *list;
  // The first range that ends at or after the row before R1 is the first one
  // the new rows can touch; from there every touching range is absorbed.
  auto it = std::lower_bound(r.begin(), r.end(), R1,
                             [](const TRange& x, int row) { return x.Last < row - 1; });
  TRange merged{R1, R2};
  auto end = it;
  while (end != r.end() && end->First <= merged.Last + 1) {
    merged.First = std::min(merged.First, end->First);
    merged.Last = std::max(merged.Last, end->Last);
    ++end;
  }
  it = r.erase(it, end);
  r.insert(it, merged);
}

// Removing 4-6 from {2-9} leaves {2-3, 7-9}; ranges wholly inside the removed rows are erased. A
// list that becomes empty is freed, since a null list is what marks a column without ranges and
// activeCols_ counts the others.
void TEcSelectionList::RemoveRows(int Col, int R1, int R2) {
  auto& list = cols_[static_cast<size_t>(Col)];
  if (!list) return;
  RangeList& r = *list;
  auto it = std::lower_bound(r.begin(), r.end(), R1,
                             [](const TRange& x, int row) { return x.Last < row; });
  while (it != r.end() && it->First <= R2) {
    if (it->First < R1 && it->Last > R2) {  // split around the removed rows
      const TRange upper{R2 + 1, it->Last};
      it->Last = R1 - 1;
      r.insert(it + 1, upper);
      break;
    }
    if (it->First < R1) {
      it->Last = R1 - 1;
      ++it;
    } else if (it->Last > R2) {
      it->First = R2 + 1;
      break;
    } else {
      it = r.erase(it);
    }
  }
  if (r.empty()) {
    list.reset();
    --activeCols_;
  }
}

void TEcSelectionList::SelectCell(int Row, int Col) {
  if (Inside(Row, Col)) AddRows(Col, Row, Row);
}

void TEcSelectionList::DeselectCell(int Row, int Col) {
  if (Inside(Row, Col)) RemoveRows(Col, Row, Row);
}

// The corners may come in any order. If either lies outside the grid the whole call is ignored;
// nothing is clipped.
void TEcSelectionList::SelectCellRange(int Row1, int Col1, int Row2, int Col2) {
  if (Row1 > Row2) std::swap(Row1, Row2);
  if (Col1 > Col2) std::swap(Col1, Col2);
  if (!Inside(Row1, Col1) || !Inside(Row2, Col2)) return;
  for (int c = Col1; c <= Col2; ++c) AddRows(c, Row1, Row2);
}

void TEcSelectionList::DeselectCellRange(int Row1, int Col1, int Row2, int Col2) {
  if (Row1 > Row2) std::swap(Row1, Row2);
  if (Col1 > Col2) std::swap(Col1, Col2);
  if (!Inside(Row1, Col1) || !Inside(Row2, Col2)) return;
  for (int c = Col1; c <= Col2; ++c) RemoveRows(c, Row1, Row2);
}

void TEcSelectionList::SelectAll() {
  if (rowCount_ == 0) return;
  for (int c = 0; c < colCount_; ++c) {
    auto& list = cols_[static_cast<size_t>(c)];
    // Only columns that had no list raise the count; the others just get theirs replaced.
    if (!list) ++activeCols_;
    list = std::make_unique<RangeList>(RangeList{{0, rowCount_ - 1}});
  }
}

// A pending rectangle is dropped here, not applied.
void TEcSelectionList::DeselectAll() {
  for (auto& list : cols_) list.reset();
  activeCols_ = 0;
  noPending_ = true;
}

void TEcSelectionList::CommitPending() {
  if (noPending_) return;
  noPending_ = true;
  if (pendingSelects_)
    SelectCellRange(minRow_, minCol_, maxRow_, maxCol_);
  else
    DeselectCellRange(minRow_, minCol_, maxRow_, maxCol_);
}

// Settles the previous drag: tstDeselectAll discards it with everything else, any other action
// commits it. The anchor cell itself is not selected by this call.
void TEcSelectionList::SetRangeAnchor(int Row, int Col, TEcTblSelectionType Action) {
  if (!Inside(Row, Col)) return;
  if (Action == tstDeselectAll)
    DeselectAll();
  else
    CommitPending();
  anchorRow_ = endRow_ = Row;
  anchorCol_ = endCol_ = Col;
  noPending_ = true;
}

// The rectangle is worked out afresh from the anchor, so dragging back shrinks it. Anchor (5, 2)
// and end (3, 4) give rows 3-5, columns 2-4; an end on the anchor leaves nothing pending.
void TEcSelectionList::ExtendRange(int Row, int Col, bool Select) {
  if (!Inside(Row, Col)) return;
  endRow_ = Row;
  endCol_ = Col;
  minRow_ = std::min(anchorRow_, endRow_);
  maxRow_ = std::max(anchorRow_, endRow_);
  minCol_ = std::min(anchorCol_, endCol_);
  maxCol_ = std::max(anchorCol_, endCol_);
  pendingSelects_ = Select;
  noPending_ = endRow_ == anchorRow_ && endCol_ == anchorCol_;
}

// A pending rectangle counts even when it deselects.
bool TEcSelectionList::HaveSelection() const { return !noPending_ || activeCols_ > 0; }

bool TEcSelectionList::IsCellSelected(int Row, int Col) const {
  if (!Inside(Row, Col)) return false;
  if (!noPending_ && Row >= minRow_ && Row <= maxRow_ && Col >= minCol_ && Col <= maxCol_)
    return pendingSelects_;
  const auto& list = cols_[static_cast<size_t>(Col)];
  if (!list) return false;
  auto it = std::lower_bound(list->begin(), list->end(), Row,
                             [](const TRange& x, int row) { return x.Last < row; });
  return it != list->end() && it->First <= Row;
}

// Goes by column, then by ascending rows; each call covers one column, so both column arguments
// are equal.
void TEcSelectionList::Iterate(const TSelectionIterator& Iterator, void* ExtraData) {
  CommitPending();
  for (int c = 0; c < colCount_; ++c) {
    const auto& list = cols_[static_cast<size_t>(c)];
    if (!list) continue;
    const RangeList ranges = *list;  // the iterator may change the selection
    for (const TRange& r : ranges)
      if (!Iterator(r.First, c, r.Last, c, ExtraData)) return;
  }
}

// Returns a copy of the stored ranges; a pending rectangle is not in it.
std::vector<TEcSelectionList::TRange> TEcSelectionList::Ranges(int Col) const {
  if (Col < 0 || Col >= colCount_ || !cols_[static_cast<size_t>(Col)]) return {};
  return *cols_[static_cast<size_t>(Col)];
}
