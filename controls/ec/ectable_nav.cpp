// The grid's active cell, keyboard commands and scrolling.
#include <algorithm>

#include "controls/ec/eccmd.h"
#include "controls/ec/ecmisc.h"
#include "controls/ec/ectable.h"

// ---------------------------------------------------------------- visible rows and columns

int TEcCustomTable::IncRow(int Row, int Direction) const {
  // Finds a visible unlocked row. Direction 0 keeps Row if it is visible, else takes the next
  // visible one below, else above; +1 and -1 step over hidden rows and return Row itself at the
  // end, which callers use to see that they can go no further. With row 3 hidden, one locked row
  // and a limit of 5: (2,+1) gives 4, (3,0) gives 4, (4,-1) gives 2, (4,+1) gives 4.
  const int limit = rows_->Limit();
  // A number out of range becomes the first unlocked row, also one past the end; callers that want
  // the last row therefore pass Limit() - 1.
  if (Row < lockedRows_ || Row >= limit) Row = lockedRows_;
  if (Direction == 0 && !RowHidden(Row)) return Row;
  if (Direction >= 0) {
    for (int r = Row + 1; r < limit; ++r)
      if (!RowHidden(r)) return r;
    if (Direction > 0) return Row;
  }
  for (int r = Row - 1; r >= lockedRows_; --r)
    if (!RowHidden(r)) return r;
  return Row;
}

int TEcCustomTable::IncCol(int Col, int Direction) const {
  // The column version of IncRow, with the same rules for hidden columns and for the end.
  const int count = columns_->Count();
  if (Col < lockedCols_ || Col >= count) Col = lockedCols_;
  if (Direction == 0 && !columns_->GetHidden(Col)) return Col;
  if (Direction >= 0) {
    for (int c = Col + 1; c < count; ++c)
      if (!columns_->GetHidden(c)) return c;
    if (Direction > 0) return Col;
  }
  for (int c = Col - 1; c >= lockedCols_; --c)
    if (!columns_->GetHidden(c)) return c;
  return Col;
}

int TEcCustomTable::LockedRowsHeight() const {
  int h = 0;
  for (int r = 0; r < std::min(lockedRows_, rows_->Limit()); ++r)
    if (!RowHidden(r)) h += RowHeight(r);
  return h;
}

int TEcCustomTable::LockedColsWidth() const {
  int w = 0;
  for (int c = 0; c < std::min(lockedCols_, columns_->Count()); ++c)
    if (!columns_->GetHidden(c)) w += columns_->GetWidth(c);
  return w;
}

// From the last visible row back, as many rows as fill the client below the
// locked rows; the first of them. Before the window exists: the last row.
int TEcCustomTable::MaxTopRow() const {
  const int last = IncRow(rows_->Limit() - 1, 0);
  if (!HandleAllocated()) return last;
  const int room = ClientHeight() - LockedRowsHeight();
  // The last row counts even if it alone is taller than the room, so there is an answer in that
  // case too. With 30-pixel rows and room for 100, three rows use 90 and a fourth would need 120,
  // so the third from the end is returned.
  int top = last, used = RowHeight(last);
  for (;;) {
    const int prev = IncRow(top, -1);
    if (prev == top || used + RowHeight(prev) > room) break;
    used += RowHeight(prev);
    top = prev;
  }
  return top;
}

int TEcCustomTable::MaxLeftCol() const {
  // The column counterpart of MaxTopRow: the leftmost column from which all up to the last visible
  // one still fit beside the locked columns.
  const int last = IncCol(columns_->Count() - 1, 0);
  if (!HandleAllocated()) return last;
  const int room = ClientWidth() - LockedColsWidth();
  int left = last, used = columns_->GetWidth(last);
  for (;;) {
    const int prev = IncCol(left, -1);
    if (prev == left || used + columns_->GetWidth(prev) > room) break;
    used += columns_->GetWidth(prev);
    left = prev;
  }
  return left;
}

void TEcCustomTable::GetDisplayedRowNums(TEcTableNumberArray& NA) const {
  // At most Capacity numbers are copied, but Count reports all rows in the display array, so a
  // caller can see that its own was too small: capacity 4 with 10 rows gives 4 numbers and a Count
  // of 10.
  const int n = std::min<int>(NA.Capacity, rowArr_->Count);
  NA.Numbers.resize(static_cast<size_t>(std::max(NA.Capacity, 0)));
  for (int i = 0; i < n; ++i) NA.Numbers[static_cast<size_t>(i)] = rowArr_->Entries[static_cast<size_t>(i)].Number;
  NA.Count = rowArr_->Count;
}

void TEcCustomTable::GetDisplayedColNums(TEcTableNumberArray& NA) const {
  const int n = std::min<int>(NA.Capacity, colArr_->Count);
  NA.Numbers.resize(static_cast<size_t>(std::max(NA.Capacity, 0)));
  for (int i = 0; i < n; ++i) NA.Numbers[static_cast<size_t>(i)] = colArr_->Entries[static_cast<size_t>(i)].Number;
  NA.Count = colArr_->Count;
}

// ---------------------------------------------------------------- moving the active cell

void TEcCustomTable::SetActiveRow(int Value) { SetActiveCell(Value, activeCol_); }
void TEcCustomTable::SetActiveCol(int Value) { SetActiveCell(activeRow_, Value); }
void TEcCustomTable::SetActiveCell(int Row, int Col) { MoveTo(ccNone, Row, Col); }

// Row and Col are changed in place: the handler may send the move elsewhere, and an edit that will
// not end puts them back on the active cell. The result is false when the target is the active
// cell.
bool TEcCustomTable::Moving(WORD Command, int& Row, int& Col) {
  if (OnActiveCellMoving && !Quiet()) OnActiveCellMoving(this, Command, Row, Col);
  if (InEditingState() && (Row != activeRow_ || Col != activeCol_) && !StopEditingState(true)) {
    Row = activeRow_;
    Col = activeCol_;
  }
  return Row != activeRow_ || Col != activeCol_;
}

void TEcCustomTable::MoveTo(WORD Command, int Row, int Col) {
  if (!Moving(Command, Row, Col)) return;
  // Selection first, move second: ExtendSelection reads the old active cell.
  if (extendSel_) ExtendSelection(Row, Col, false, true);
  else SetAnchor(Row, Col, false);
  tbMoveActiveCell(Row, Col);
}

void TEcCustomTable::DrawNow(TEcCellArray& Cells) {
  if (Cells.GetEmpty()) return;
  // The lists change places so that DrawInvalidList works on just these cells; the second swap
  // gives the pending ones back.
  std::swap(invalid_, Cells);
  DrawInvalidList();
  std::swap(invalid_, Cells);
}

void TEcCustomTable::tbMoveActiveCell(int Row, int Col) {
  Row = IncRow(Row, 0);
  Col = IncCol(Col, 0);
  if (Row == activeRow_ && Col == activeCol_) return;
  // With no window or nothing laid out there is nothing to draw or scroll: the numbers are set and
  // the change is reported.
  if (!HandleAllocated() || rowArr_->Count == 0 || colArr_->Count == 0) {
    activeRow_ = Row;
    activeCol_ = Col;
    DoActiveCellChanged(activeRow_, activeCol_);
    return;
  }
  SetAllowRedraw(false);
  TEcCellArray now;
  const bool rowChanges = Row != activeRow_, colChanges = Col != activeCol_;
  // A cell on screen goes from the pending list to the one drawn at once, so it is not painted
  // twice.
  auto collect = [&](int r, int c) {
    if (tbFindRowInx(r) >= 0 && tbFindColInx(c) >= 0) {
      invalid_.DeleteCell(r, c);
      now.AddCell(r, c);
    }
  };
  if (rowChanges) {
    for (int j = 0; j < colArr_->Count; ++j) {
      const int c = colArr_->Entries[static_cast<size_t>(j)].Number;
      if (c < lockedCols_) collect(activeRow_, c);
    }
    InvalidateRowHeading(Row);
    if (OnLeavingRow && !Quiet()) OnLeavingRow(this, activeRow_);
  }
  if (colChanges) {
    for (int i = 0; i < rowArr_->Count; ++i) {
      const int r = rowArr_->Entries[static_cast<size_t>(i)].Number;
      if (r < lockedRows_) collect(r, activeCol_);
    }
    InvalidateColumnHeading(Col);
    if (OnLeavingColumn && !Quiet()) OnLeavingColumn(this, activeCol_);
  }
  collect(activeRow_, activeCol_);
  if (options_.Contains(otoBrowseRow) && rowChanges)
    for (int j = 0; j < colArr_->Count; ++j) collect(activeRow_, colArr_->Entries[static_cast<size_t>(j)].Number);
  // The new row is announced while activeRow_ still holds the old one, the new column after
  // activeRow_ has changed but before activeCol_ has.
  if (!OldRowColBehavior && rowChanges) DoEnteringRow(Row);
  activeRow_ = Row;
  if (!OldRowColBehavior && colChanges) DoEnteringColumn(Col);
  activeCol_ = Col;
  // Comes after the active numbers change and before any scrolling: ScrollPicture moves pixels as
  // they are, so an old cell still drawn as active would be carried along.
  DrawNow(now);
  tbEnsureRowIsVisible(Row);
  tbEnsureColIsVisible(Col);
  if (options_.Contains(otoAlwaysEditing) && !(ComponentState() & csDesigning))
    PostMessage(Handle(), ctimStartEdit, 0, 0);
  else InvalidateCell(activeRow_, activeCol_);
  if (options_.Contains(otoBrowseRow)) InvalidateRow(activeRow_);
  SetAllowRedraw(true);
  UpdateScrollPositions();
  DoActiveCellChanged(activeRow_, activeCol_);
}

void TEcCustomTable::tbEnsureRowIsVisible(int Row) { EnsureVisible(true, Row); }
void TEcCustomTable::tbEnsureColIsVisible(int Col) { EnsureVisible(false, Col); }

// A row (column) on screen that ends inside the client needs nothing; one cut
// off at the end drops rows (columns) from the start of the scrolling part
// until it ends inside or is the first; one not on screen becomes the first.
void TEcCustomTable::EnsureVisible(bool Rows, int N) {
  const auto& a = Rows ? *rowArr_ : *colArr_;
  const int i = Rows ? tbFindRowInx(N) : tbFindColInx(N);
  const int extent = Rows ? ClientHeight() : ClientWidth();
  auto inc = [&](int v, int d) { return Rows ? IncRow(v, d) : IncCol(v, d); };
  auto size = [&](int v) { return Rows ? RowHeight(v) : columns_->GetWidth(v); };
  auto hidden = [&](int v) { return Rows ? RowHidden(v) : columns_->GetHidden(v); };
  int first = N;
  if (i >= 0) {
    if (a.Entries[static_cast<size_t>(i) + 1].Offset <= extent) return;
    first = Rows ? topRow_ : leftCol_;
    int used = Rows ? LockedRowsHeight() : LockedColsWidth();
    // Adds up the locked part and the visible rows from the first to N. Rows of 30 in a client of
    // 100, first row 0 and N = 3 give 120; the loop below drops row 0, leaving 90, and row 1
    // becomes the first.
    for (int v = first; v <= N; v = inc(v, +1)) {
      if (!hidden(v)) used += size(v);
      // inc returns its argument at the last row; without this break the loop would not end there.
      if (v == inc(v, +1)) break;
    }
    while (used > extent && first != N) {
      used -= size(first);
      first = inc(first, +1);
    }
  } else if (N < (Rows ? lockedRows_ : lockedCols_)) {
    return;
  }
  if (Rows) SetTopLeftCell(first, leftCol_);
  else SetTopLeftCell(topRow_, first);
}

// ---------------------------------------------------------------- scrolling

void TEcCustomTable::SetTopRow(int Value) { SetTopLeftCell(Value, leftCol_); }
void TEcCustomTable::SetLeftCol(int Value) { SetTopLeftCell(topRow_, Value); }

void TEcCustomTable::SetTopLeftCell(int Row, int Col) {
  // Limited so that the last page stays full, then moved off hidden and locked rows. With 100
  // equal rows of which 10 fit, asking for 95 gives 90.
  Row = IncRow(std::min(Row, MaxTopRow()), 0);
  Col = IncCol(std::min(Col, MaxLeftCol()), 0);
  if (OnTopLeftCellChanging && !Quiet()) OnTopLeftCellChanging(this, Row, Col);
  if (!HandleAllocated()) {
    topRow_ = Row;
    leftCol_ = Col;
    return;
  }
  if (Row == topRow_ && Col == leftCol_) return;
  SetAllowRedraw(false);
  ScrollTopRow(Row);
  ScrollLeftCol(Col);
  SetAllowRedraw(true);
  UpdateScrollPositions();
  DoTopLeftCellChanged(topRow_, leftCol_);
}

void TEcCustomTable::ScrollTopRow(int Row) { ScrollPicture(true, Row); }
void TEcCustomTable::ScrollLeftCol(int Col) { ScrollPicture(false, Col); }

// The picture of the scrolling part moves; only the rows (columns) that come
// into view are drawn. A new first row (column) that is not on screen, or not
// whole, redraws everything outside the locked part.
void TEcCustomTable::ScrollPicture(bool Rows, int To) {
  int& first = Rows ? topRow_ : leftCol_;
  if (To == first) return;
  const int old = first;
  // The arrays are rebuilt (and may move) on the way: always the current one.
  auto arr = [&]() -> const TEcTblDisplayArray& { return Rows ? *rowArr_ : *colArr_; };
  auto find = [&](int n) { return Rows ? tbFindRowInx(n) : tbFindColInx(n); };
  const int extent = Rows ? ClientHeight() : ClientWidth();
  const int oi = find(old);
  auto whole = [&] {
    first = To;
    RebuildArrays();
    if (Rows) InvalidateTableNotLockedRows();
    else InvalidateTableNotLockedCols();
  };
  if (oi < 0 || !HandleAllocated()) return whole();
  const int oldOff = arr().Entries[static_cast<size_t>(oi)].Offset;
  // Where the painted picture ended: at the last row, or at the client's edge if that row is cut
  // off.
  const int oldEnd = std::min(arr().EndOffset(), extent);
  const int ni = find(To);
  if (To > old && (ni < 0 || arr().Entries[static_cast<size_t>(ni) + 1].Offset > extent)) return whole();
  const int locked = Rows ? lockedRows_ : lockedCols_;
  auto redraw = [&](int n) {
    if (Rows) InvalidateRow(n);
    else InvalidateColumn(n);
  };
  const TRect area = Rows ? Rect(0, oldOff, ClientWidth(), extent) : Rect(oldOff, 0, extent, ClientHeight());
  if (To > old) {
    // Take rows of 30 starting at 20 under the headings in a client of 120. Going from row 1 to 2
    // shifts the picture up by 30. Its end moves from 120 to 90, so rows ending past 90 are drawn:
    // row 4, which was cut off, and row 5.
    const int dist = arr().Entries[static_cast<size_t>(ni)].Offset - oldOff;
    ScrollWindowEx(Handle(), Rows ? 0 : -dist, Rows ? -dist : 0, &area, &area, nullptr, nullptr, 0);
    first = To;
    // dist comes from the arrays as they were; after this call they describe the new layout, which
    // the loop needs.
    RebuildArrays();
    const int bandStart = oldEnd - dist;
    const auto& a = arr();
    for (int i = 0; i < a.Count; ++i) {
      const auto& e = a.Entries[static_cast<size_t>(i)];
      if (e.Number >= locked && a.Entries[static_cast<size_t>(i) + 1].Offset > bandStart) redraw(e.Number);
    }
  } else {
    // Going back, the arrays are rebuilt first, because only the new layout tells how far the old
    // first row moves down.
    first = To;
    RebuildArrays();
    const int back = find(old);
    if (back < 0) {
      if (Rows) InvalidateTableNotLockedRows();
      else InvalidateTableNotLockedCols();
      return;
    }
    const auto& a = arr();
    const int dist = a.Entries[static_cast<size_t>(back)].Offset - oldOff;
    ScrollWindowEx(Handle(), Rows ? 0 : dist, Rows ? dist : 0, &area, &area, nullptr, nullptr, 0);
    for (int i = 0; i < a.Count; ++i) {
      const int n = a.Entries[static_cast<size_t>(i)].Number;
      // Those before the old first row are new on screen; those after it came with the picture.
      if (n >= locked && n < old) redraw(n);
    }
  }
  invalid_.AddUnusedBit();
}

// Very long grids step the vertical bar by several rows: the same factor
// scales the range, the position and the thumb, so they always agree.
int TEcCustomTable::ScrollFactor() const {
  // The factor keeps the bar's range small: a highest top row of 100000 gives 100000 / 1024 + 1 =
  // 98, and the range ends at 100000 / 98 = 1020. Up to 16383 the bar counts single rows.
  const int maxTop = MaxTopRow();
  if (maxTop > 16384) return maxTop / 1024 + 1;
  if (maxTop == 16384) return 16384 / 64 + 1;
  return 1;
}

void TEcCustomTable::UpdateScrollRanges() {
  // SetScrollInfo can change the client size and so lead back here; updatingBars_ turns the nested
  // call away.
  if (!HandleAllocated() || updatingBars_) return;
  updatingBars_ = true;
  // A bar that comes or goes changes the client size: lay out again until it settles.
  for (int round = 0; round < 3; ++round) {
    const int cw = ClientWidth(), ch = ClientHeight();
    if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) {
      const int maxTop = MaxTopRow();
      bool needed = maxTop > lockedRows_;
      // If the rows are not all plain, the ones before maxTop may all be hidden, and then there is
      // nothing to scroll; one visible row is enough to need the bar.
      if (needed && !rows_->AllPlain()) {
        needed = false;
        for (int r = lockedRows_; r < maxTop && !needed; ++r) needed = !RowHidden(r);
      }
      TScrollInfo si;
      si.fMask = SIF_RANGE | SIF_POS;
      si.nMin = lockedRows_;
      si.nMax = needed ? std::max(lockedRows_, maxTop / ScrollFactor()) : lockedRows_;
      si.nPos = needed ? std::clamp(topRow_ / ScrollFactor(), si.nMin, si.nMax) : lockedRows_;
      SetScrollInfo(SB_VERT, si, true);
    }
    if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) {
      int steps = 0, pos = 0;
      const int maxLeft = MaxLeftCol();
      // The horizontal bar counts visible columns, not column numbers. With column 3 hidden, one
      // locked column, maxLeft 5 and leftCol_ 4, the steps are 1, 2, 4, 5: nMax is 3 and nPos 2,
      // which ScrollMessage turns back into column 4.
      for (int c = lockedCols_; c <= maxLeft; ++c)
        if (!columns_->GetHidden(c)) {
          ++steps;
          if (c <= leftCol_) ++pos;
        }
      TScrollInfo si;
      si.fMask = SIF_RANGE | SIF_POS;
      si.nMin = 0;
      si.nMax = std::max(0, steps - 1);
      si.nPos = std::clamp(pos - 1, 0, si.nMax);
      SetScrollInfo(SB_HORZ, si, true);
    }
    if (cw == ClientWidth() && ch == ClientHeight()) break;
    SetAllowRedraw(false);
    FitTopLeft();
    SetAllowRedraw(true);
  }
  updatingBars_ = false;
}

void TEcCustomTable::UpdateScrollPositions() {
  // Under a redraw lock the position may still change, so the request is only remembered in
  // pendingPos_.
  if (!HandleAllocated() || lockCount_ > 0) {
    pendingPos_ = true;
    return;
  }
  pendingPos_ = false;
  UpdateScrollRanges();
}

void TEcCustomTable::ProcessScrollBarClick(TEcScrollBar ScrollBar, int Action) {
  if (InEditingState() && editCell_ && !editCell_->CanSaveEditedData(true)) return;
  const bool rows = ScrollBar == otsbVertical;
  // The actions have the values of the Windows scroll codes: 0 and 1 step by one, 2 and 3 by a
  // page, 2 being the page back. ScrollMessage passes its code straight through.
  switch (Action) {
    case 0:
      if (rows) SetTopLeftCell(IncRow(topRow_, -1), leftCol_);
      else SetTopLeftCell(topRow_, IncCol(leftCol_, -1));
      break;
    case 1:
      if (rows) SetTopLeftCell(IncRow(topRow_, +1), leftCol_);
      else SetTopLeftCell(topRow_, IncCol(leftCol_, +1));
      break;
    case 3: {
      const auto& a = rows ? *rowArr_ : *colArr_;
      if (a.Count == 0) break;
      const int last = a.Entries[static_cast<size_t>(a.Count) - 1].Number;
      const int first = rows ? topRow_ : leftCol_;
      // The last row on screen becomes the first. If only one fits, that would be no move at all,
      // so the next one is taken.
      const int next = last == first ? (rows ? IncRow(last, +1) : IncCol(last, +1)) : last;
      if (rows) SetTopLeftCell(next, leftCol_);
      else SetTopLeftCell(topRow_, next);
      break;
    }
    case 2: {
      // Back from the old top row while the old top row stays on the page.
      const int oldTop = rows ? topRow_ : leftCol_;
      const int room = rows ? ClientHeight() - LockedRowsHeight() : ClientWidth() - LockedColsWidth();
      auto inc = [&](int v, int d) { return rows ? IncRow(v, d) : IncCol(v, d); };
      auto size = [&](int v) { return rows ? RowHeight(v) : columns_->GetWidth(v); };
      int top = oldTop, used = 0;
      for (;;) {
        const int prev = inc(top, -1);
        // With room for 100, rows of 30 and an old top of 10, rows 9, 8 and 7 use 90 and row 6
        // would make 120: the new top is 7, and row 10 starts at 90, still in view.
        if (prev == top || used + size(prev) >= room) break;
        used += size(prev);
        top = prev;
      }
      if (top == oldTop) top = inc(oldTop, -1);
      if (rows) SetTopLeftCell(top, leftCol_);
      else SetTopLeftCell(topRow_, top);
      break;
    }
    default: break;
  }
}

void TEcCustomTable::ScrollMessage(TMessage& M, bool Vertical) {
  // The position is only 16 bits wide here, which the reduced range from ScrollFactor fits.
  const int code = LOWORD(M.WParam);
  const int pos = HIWORD(M.WParam);
  // Thumb tracking counts only with otoThumbTrack; without it the grid scrolls when the thumb is
  // let go. Codes above SB_THUMBTRACK are left to the ancestor.
  if (code == SB_ENDSCROLL || (code == SB_THUMBTRACK && !options_.Contains(otoThumbTrack)) ||
      code > SB_THUMBTRACK) {
    TEcTableAncestor::Dispatch(M);
    return;
  }
  if (Vertical && inVScroll_) return;
  struct Guard {
    bool& f;
    bool on;
    // The destructor clears the flag on each way out, but only for the call that set it;
    // horizontal messages leave it alone.
    ~Guard() {
      if (on) f = false;
    }
  } guard{inVScroll_, Vertical};
  if (Vertical) inVScroll_ = true;
  if (!Focused() && CanFocus()) SetFocus();
  if (InEditingState() && editCell_ && !editCell_->CanSaveEditedData(true)) return;
  const TEcScrollBar bar = Vertical ? otsbVertical : otsbHorizontal;
  if (code <= SB_PAGEDOWN) {
    ProcessScrollBarClick(bar, code);
    return;
  }
  if (Vertical) {
    const int f = ScrollFactor();
    int row = pos;
    if (f > 1) {
      // Both ends are met exactly, since multiplying back loses the remainder. For a highest top
      // row of 100000 and factor 98, position 1020 would give 99960; the second test makes it
      // 100000.
      if (pos == lockedRows_) row = lockedRows_;
      else if (MaxTopRow() / f <= pos) row = MaxTopRow();
      else row = pos * f;
    }
    SetTopLeftCell(row, leftCol_);
  } else {
    // Walks to the visible column numbered pos, counting from 0; a pos beyond them ends on the
    // last visible column.
    int col = lockedCols_, seen = 0;
    for (int c = lockedCols_; c < columns_->Count(); ++c) {
      if (columns_->GetHidden(c)) continue;
      col = c;
      if (seen++ == pos) break;
    }
    SetTopLeftCell(topRow_, col);
  }
}

// ---------------------------------------------------------------- pages and commands

void TEcCustomTable::PageDown(bool Rows) {
  const auto& a = Rows ? *rowArr_ : *colArr_;
  if (a.Count == 0) return;
  const int active = Rows ? activeRow_ : activeCol_;
  // The active cell's place on screen is noted before scrolling, so that it can take the same
  // place on the new page.
  const int inx = Rows ? tbFindRowInx(active) : tbFindColInx(active);
  const int last = a.Entries[static_cast<size_t>(a.Count) - 1].Number;
  const int newTop = active == last ? (Rows ? IncRow(last, +1) : IncCol(last, +1)) : last;
  SetAllowRedraw(false);
  if (Rows) SetTopLeftCell(newTop, leftCol_);
  else SetTopLeftCell(topRow_, newTop);
  // Fetched anew, because SetTopLeftCell may have rebuilt the arrays. The new page may hold fewer
  // rows, hence the smaller of inx and the last index.
  const auto& b = Rows ? *rowArr_ : *colArr_;
  int target = Rows ? topRow_ : leftCol_;
  if (inx >= 0 && b.Count > 0) target = b.Entries[static_cast<size_t>(std::min<int>(inx, b.Count - 1))].Number;
  if (Rows) MoveTo(ccNextPage, target, activeCol_);
  else MoveTo(ccPageRight, activeRow_, target);
  SetAllowRedraw(true);
}

void TEcCustomTable::PageUp(bool Rows) {
  const int active = Rows ? activeRow_ : activeCol_;
  const int top = Rows ? topRow_ : leftCol_;
  if (active == top && (Rows ? IncRow(top, -1) : IncCol(top, -1)) == top) return;
  const int inx = Rows ? tbFindRowInx(active) : tbFindColInx(active);
  SetAllowRedraw(false);
  ProcessScrollBarClick(Rows ? otsbVertical : otsbHorizontal, 2);
  const int newTop = Rows ? topRow_ : leftCol_;
  const auto& b = Rows ? *rowArr_ : *colArr_;
  int target = newTop;
  // If the page could not move, the target stays the top row, so a page up on the first page goes
  // to its first row.
  if (inx >= 0 && newTop != top && b.Count > 0)
    target = b.Entries[static_cast<size_t>(std::min<int>(inx, b.Count - 1))].Number;
  if (Rows) MoveTo(ccPrevPage, target, activeCol_);
  else MoveTo(ccPageLeft, activeRow_, target);
  SetAllowRedraw(true);
}

void TEcCustomTable::MoveActiveCell(WORD Command) {
  if (options_.Contains(otoNoSelection)) extendSel_ = false;
  const int lastRow = IncRow(rows_->Limit() - 1, 0), lastCol = IncCol(columns_->Count() - 1, 0);
  switch (Command) {
    case ccUp: MoveTo(Command, IncRow(activeRow_, -1), activeCol_); break;
    case ccLeft: MoveTo(Command, activeRow_, IncCol(activeCol_, -1)); break;
    case ccDown:
    case ccRight: {
      const bool down = Command == ccDown;
      const auto& a = down ? *rowArr_ : *colArr_;
      const int active = down ? activeRow_ : activeCol_;
      const int target = down ? IncRow(activeRow_, +1) : IncCol(activeCol_, +1);
      // The last row on screen ends exactly at the bottom: the screen moves one row first.
      const bool exact = HandleAllocated() && a.Count > 0 &&
                         a.Entries[static_cast<size_t>(a.Count) - 1].Number == active &&
                         a.EndOffset() == (down ? ClientHeight() : ClientWidth()) && target > active;
      SetAllowRedraw(false);
      if (exact) {
        if (down) SetTopLeftCell(IncRow(topRow_, +1), leftCol_);
        else SetTopLeftCell(topRow_, IncCol(leftCol_, +1));
      }
      if (down) MoveTo(Command, target, activeCol_);
      else MoveTo(Command, activeRow_, target);
      SetAllowRedraw(true);
      break;
    }
    case ccHome: MoveTo(Command, activeRow_, IncCol(lockedCols_, 0)); break;
    case ccEnd: MoveTo(Command, activeRow_, lastCol); break;
    case ccFirstPage: MoveTo(Command, IncRow(lockedRows_, 0), activeCol_); break;
    case ccLastPage: MoveTo(Command, lastRow, activeCol_); break;
    case ccTopOfPage: MoveTo(Command, IncRow(topRow_, 0), activeCol_); break;
    case ccBotOfPage: {
      if (rowArr_->Count == 0) break;
      const int li = rowArr_->Count - 1;
      int row = rowArr_->Entries[static_cast<size_t>(li)].Number;
      // A last row that is cut off is passed over for the one before it; if that is a locked row,
      // the first scrolling row is taken.
      if (rowArr_->EndOffset() > ClientHeight() && li > 0) {
        row = rowArr_->Entries[static_cast<size_t>(li) - 1].Number;
        if (row < lockedRows_) row = topRow_;
      }
      MoveTo(Command, row, activeCol_);
      break;
    }
    case ccTopLeftCell: MoveTo(Command, IncRow(lockedRows_, 0), IncCol(lockedCols_, 0)); break;
    case ccBotRightCell: MoveTo(Command, lastRow, lastCol); break;
    case ccNextPage: PageDown(true); break;
    case ccPageRight: PageDown(false); break;
    case ccPrevPage: PageUp(true); break;
    case ccPageLeft: PageUp(false); break;
    default: break;
  }
}

bool TEcCustomTable::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  TEcTableAncestor::DoMouseWheel(Shift, WheelDelta, MousePos);
  // Ctrl turns a wheel message into a page; otherwise each message asks for a move of one row,
  // however large the delta.
  if (Shift.Contains(ssCtrl)) MoveActiveCell(WheelDelta <= 0 ? ccNextPage : ccPrevPage);
  else MoveActiveCell(WheelDelta < 0 ? ccDown : ccUp);
  return true;
}

// ---------------------------------------------------------------- keys

WORD TEcCustomTable::TranslateGridKey(WORD Key, TShiftState Shift) {
  TEcController* c = Controller() ? Controller() : DefaultController();
  return c->EntryCommands()->TranslateKeyUsing({GetEcMessage(SCGridTableName)}, Key, Shift);
}

void TEcCustomTable::KeyPress(char32_t& Key) {
  TEcTableAncestor::KeyPress(Key);
  if (!startKeyPending_ || Key == 0) return;
  startKeyPending_ = false;
  if (Key < 0x20) return;
  // KeyDown posted ctimStartEdit earlier, so that message is handled first and the character
  // follows it. Key is then set to 0 to mark it as used.
  PostMessage(Handle(), ctimStartEditKey, static_cast<WPARAM>(Key), 1);
  Key = 0;
}

void TEcCustomTable::KeyDown(WORD& Key, TShiftState Shift) {
  TEcTableAncestor::KeyDown(Key, Shift);
  if (Key == 0) return;
  const TShiftState mods = Shift * TShiftState{ssShift, ssCtrl, ssAlt};
  startKeyPending_ = false;
  WORD cmd;
  if (Key == VK_TAB && options_.Contains(otoTabToArrow)) {
    cmd = mods.Empty() ? ccRight : (mods == TShiftState{ssShift} ? ccLeft : ccNone);
  } else if (Key == VK_RETURN && options_.Contains(otoEnterToArrow)) {
    cmd = mods.Empty() ? ccRight : ccNone;
  } else {
    cmd = TranslateGridKey(Key, Shift);
  }
  if (InEditingState()) {
    if (!options_.Contains(otoAlwaysEditing) && (cmd == ccTableEdit || Key == VK_ESCAPE)) {
      StopEditingState(Key != VK_ESCAPE);
      return;
    }
  } else {
    // Keys taken as producing a character: Space, 0x30 to 0x6F with the digits, letters and number
    // pad, and the codes from 0xBA up.
    const bool charKey = Key == VK_SPACE || (Key >= 0x30 && Key <= 0x6F) || Key >= 0xBA;
    if (cmd == ccTableEdit || (cmd >= 76 && cmd <= 255 && charKey)) {
      PostMessage(Handle(), ctimStartEdit, 0, 0);
      // The edit command brings no character of its own; any other key is kept for KeyPress, which
      // posts its character on to the edit.
      if (cmd != ccTableEdit) startKeyPending_ = true;
    }
  }
  extendSel_ = false;
  switch (cmd) {
    case ccUp: case ccDown: case ccLeft: case ccRight: case ccHome: case ccEnd: case ccFirstPage:
    case ccLastPage: case ccTopOfPage: case ccBotOfPage: case ccTopLeftCell: case ccBotRightCell:
    case ccNextPage: case ccPrevPage: case ccPageRight: case ccPageLeft: case ccWordLeft: case ccWordRight:
      MoveActiveCell(cmd);
      break;
    case ccCopy:
      if (OnClipboardCopy) OnClipboardCopy(this);
      break;
    case ccCut:
      if (OnClipboardCut) OnClipboardCut(this);
      break;
    case ccPaste:
      if (OnClipboardPaste) OnClipboardPaste(this);
      break;
    default: {
      static const struct {
        WORD sel, nav;
      } kExtend[] = {{ccExtendDown, ccDown},         {ccExtendEnd, ccEnd},          {ccExtendHome, ccHome},
                     {ccExtendLeft, ccLeft},         {ccExtendPgDn, ccNextPage},    {ccExtendPgUp, ccPrevPage},
                     {ccExtendRight, ccRight},       {ccExtendUp, ccUp},            {ccExtBotOfPage, ccBotOfPage},
                     {ccExtFirstPage, ccFirstPage},  {ccExtLastPage, ccLastPage},   {ccExtTopOfPage, ccTopOfPage},
                     {ccExtWordLeft, ccWordLeft},    {ccExtWordRight, ccWordRight}};
      // An extending command is the plain move done with extendSel_ set, so that MoveTo stretches
      // the selection from the anchor. The flag is cleared right after, and the next plain move
      // begins a new selection.
      for (const auto& e : kExtend)
        if (e.sel == cmd) {
          extendSel_ = true;
          MoveActiveCell(e.nav);
          extendSel_ = false;
          return;
        }
      if (cmd >= 256 && OnUserCommand) OnUserCommand(this, cmd);
      break;
    }
  }
}

TEcTblKeyNeeds TEcCustomTable::FilterKey(TMessage& Msg) {
  const WORD key = static_cast<WORD>(Msg.WParam & 0xFFFF);
  TEcController* c = Controller() ? Controller() : DefaultController();
  const WORD cmd = c->EntryCommands()->TranslateUsing({GetEcMessage(SCGridTableName)}, Msg);
  if (cmd == ccTableEdit) return otkMustHave;
  // The order decides: a key mapped to a moving command gets otkWouldLike even if it is Tab or
  // Enter, because the key tests below are reached only when no such command was found.
  switch (cmd) {
    case ccBotOfPage: case ccBotRightCell: case ccDown: case ccEnd: case ccFirstPage: case ccHome:
    case ccLastPage: case ccLeft: case ccNextPage: case ccPageLeft: case ccPageRight: case ccPrevPage:
    case ccRight: case ccTopLeftCell: case ccTopOfPage: case ccUp: case ccWordLeft: case ccWordRight:
      return otkWouldLike;
    default: break;
  }
  if (key == VK_TAB && options_.Contains(otoTabToArrow)) return otkMustHave;
  if (key == VK_RETURN && options_.Contains(otoEnterToArrow)) return otkMustHave;
  if (key == VK_ESCAPE) return otkMustHave;
  return otkDontCare;
}
