// The grid's mouse: clicks, selections, resizing and moving rows and columns.
#include <algorithm>
#include <cstdlib>

#include "controls/ec/ectable.h"

#include <mutex>

#include "controls/ec/ecmisc.h"
#include "platform/visual/cursorshapes.h"

namespace {
constexpr WORD kMouseMoveCommand = 250;
constexpr int kMinSize = 6;
}  // namespace

// ---------------------------------------------------------------- selection

void TEcCustomTable::IterateSelections(const TSelectionIterator& Iterator, void* ExtraData) {
  selection_->Iterate(Iterator, ExtraData);
}

void TEcCustomTable::CollectSelectedOnScreen(TEcCellArray& Into) const {
  // Only displayed cells are gathered below; selected cells off screen have no pixels that could
  // need redrawing.
  if (!selection_->HaveSelection()) return;
  for (int i = 0; i < rowArr_->Count; ++i)
    for (int j = 0; j < colArr_->Count; ++j) {
      const int r = rowArr_->Entries[static_cast<size_t>(i)].Number;
      const int c = colArr_->Entries[static_cast<size_t>(j)].Number;
      if (selection_->IsCellSelected(r, c)) Into.AddCell(r, c);
    }
}

void TEcCustomTable::InvalidateRange(int R1, int C1, int R2, int C2, TEcCellArray& Into) const {
  // The anchor may lie below or to the right of the other corner: rows 5 and 2 are taken as 2 to
  // 5.
  if (R1 > R2) std::swap(R1, R2);
  if (C1 > C2) std::swap(C1, C2);
  for (int i = 0; i < rowArr_->Count; ++i) {
    const int r = rowArr_->Entries[static_cast<size_t>(i)].Number;
    if (r < R1 || r > R2) continue;
    for (int j = 0; j < colArr_->Count; ++j) {
      const int c = colArr_->Entries[static_cast<size_t>(j)].Number;
      if (c >= C1 && c <= C2) Into.AddCell(r, c);
    }
  }
}

void TEcCustomTable::SetAnchor(int Row, int Col, bool Additional) {
  // The anchor stays off the locked cells. std::clamp needs its upper bound at or above the lower,
  // which the inner max ensures when the grid has no unlocked row or column.
  Row = std::clamp(Row, lockedRows_, std::max(lockedRows_, rows_->Limit() - 1));
  Col = std::clamp(Col, lockedCols_, std::max(lockedCols_, columns_->Count() - 1));
  // Gathered before SetRangeAnchor drops the selection; afterwards nothing would tell which cells
  // have to lose their highlight.
  if (!Additional && HandleAllocated()) CollectSelectedOnScreen(invalid_);
  selection_->SetRangeAnchor(Row, Col, Additional ? tstAdditional : tstDeselectAll);
  anchorRow_ = Row;
  anchorCol_ = Col;
}

// Stretches the selection from the anchor to Row, Col. It must run before tbMoveActiveCell,
// because activeRow_ and activeCol_ still have to name the end of the previous range.
void TEcCustomTable::ExtendSelection(int Row, int Col, bool KeepOthers, bool Select) {
  TEcCellArray redraw;
  if (!KeepOthers) {
    CollectSelectedOnScreen(redraw);
    selection_->SetRangeAnchor(anchorRow_, anchorCol_, tstDeselectAll);
  }
  const int lastCol = columns_->Count() - 1;
  const bool browse = options_.Contains(otoBrowseRow);
  // The range to the old end and the one to the new end are both redrawn. With anchor 2, old end 6
  // and new end 4, rows 5 and 6 lose their highlight, and the second range alone would miss them.
  // In browse mode full rows are taken.
  InvalidateRange(anchorRow_, browse ? lockedCols_ : anchorCol_, activeRow_, browse ? lastCol : activeCol_, redraw);
  InvalidateRange(anchorRow_, browse ? lockedCols_ : anchorCol_, Row, browse ? lastCol : Col, redraw);
  selection_->ExtendRange(Row, browse ? lastCol : Col, Select);
  if (browse) selection_->ExtendRange(Row, lastCol, Select);
  redraw.AddCell(activeRow_, activeCol_);
  invalid_.Merge(redraw);
}

// ---------------------------------------------------------------- where the mouse is

// Lines between headings and movable headings; otrInMain (no line) elsewhere.
TEcTblRegion TEcCustomTable::HitLine(int X, int Y, int& Inx, bool& OnRow, bool& OnMove) const {
  Inx = -1;
  OnRow = false;
  OnMove = false;
  // The right and bottom edges of the locked part. Each stays at -1 when nothing of its kind is
  // locked, so any point in the client then lies beyond it.
  int L = -1, T = -1;
  for (int j = 0; j < colArr_->Count; ++j)
    if (colArr_->Entries[static_cast<size_t>(j)].Number < lockedCols_) L = colArr_->Entries[static_cast<size_t>(j) + 1].Offset;
  for (int i = 0; i < rowArr_->Count; ++i)
    if (rowArr_->Entries[static_cast<size_t>(i)].Number < lockedRows_) T = rowArr_->Entries[static_cast<size_t>(i) + 1].Offset;
  if (X > L && Y > T) return otrInMain;
  // Row lines can be taken only over the locked columns, within 2 pixels: a line at 40 answers
  // from 38 to 42. They are tried before the column lines, so they win in the corner.
  if (X < L)
    for (int i = 0; i < rowArr_->Count; ++i)
      if (std::abs(Y - rowArr_->Entries[static_cast<size_t>(i) + 1].Offset) <= 2) {
        Inx = i;
        OnRow = true;
        return otrInLocked;
      }
  if (Y < T)
    for (int j = 0; j < colArr_->Count; ++j)
      if (std::abs(X - colArr_->Entries[static_cast<size_t>(j) + 1].Offset) <= 2) {
        Inx = j;
        return otrInLocked;
      }
  // The headings come after the lines, so a point that has hit a line does not count as a move.
  // Only headings of unlocked columns or rows qualify.
  if (options_.Contains(otoAllowColMoves) && Y < T && X > L && X < colArr_->EndOffset()) {
    int r, c;
    CalcRowColFromXY(X, Y, r, c);
    Inx = tbFindColInx(c);
    OnMove = Inx >= 0;
  } else if (options_.Contains(otoAllowRowMoves) && X < L && Y > T && Y < rowArr_->EndOffset()) {
    int r, c;
    CalcRowColFromXY(X, Y, r, c);
    Inx = tbFindRowInx(r);
    OnRow = true;
    OnMove = Inx >= 0;
  }
  return OnMove ? otrInLocked : otrInMain;
}

// The library's move cursors, drawn by the layer under the library's names.
HCURSOR TEcCustomTable::MoveCursor(bool Row) {
  // Registered once per process at the first call, however many grids ask for the cursors.
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterCursorShape("ECCOLMOVE", csMoveColumn);
    RegisterCursorShape("ECROWMOVE", csMoveRow);
  });
  return LoadBaseCursor(Row ? "ECROWMOVE" : "ECCOLMOVE");
}

bool TEcCustomTable::SetCursorFor(int X, int Y) {
  // Turns HitLine's answer into the state that MouseDown acts on: sizing or moving, a row or a
  // column, and lineInx_. The old answer is cleared first, otherwise flags for a row could stay
  // beside those for a column.
  states_.Exclude(otsNormal).Exclude(otsShowSize).Exclude(otsShowMove).Exclude(otsDoingRow).Exclude(otsDoingCol);
  int inx;
  bool onRow, onMove;
  const bool hit = HitLine(X, Y, inx, onRow, onMove) == otrInLocked;
  TCursor cursor = Cursor();
  if (hit && !onMove && !onRow && !options_.Contains(otoNoColResizing)) {
    cursor = crHSplit;
    states_.Include(otsShowSize).Include(otsDoingCol);
  } else if (hit && !onMove && onRow && !options_.Contains(otoNoRowResizing)) {
    cursor = crVSplit;
    states_.Include(otsShowSize).Include(otsDoingRow);
  } else if (hit && onMove) {
    states_.Include(otsShowMove).Include(onRow ? otsDoingRow : otsDoingCol);
    lineInx_ = inx;
    ::SetCursor(onRow ? rowMoveCursor_ : colMoveCursor_);
    return true;
  } else {
    // A line whose resizing is switched off by the options also ends here, as an ordinary spot.
    states_.Include(otsNormal);
  }
  if (!states_.Contains(otsNormal)) lineInx_ = inx;
  ::SetCursor(CursorHandle(cursor == crDefault ? TCursor(crArrow) : cursor));
  return true;
}

// ---------------------------------------------------------------- size and move lines

void TEcCustomTable::DrawSizeLine() {
  if (!HandleAllocated()) return;
  TCanvas* c = Canvas();
  // Drawn twice it is gone: the inverse of what lies under it.
  c->Pen()->SetMode(pmNotXor);
  c->Pen()->SetColor(clBlack);
  c->Pen()->SetStyle(psDot);
  c->Pen()->SetWidth(1);
  c->Brush()->SetStyle(bsClear);
  // Each call toggles the line at sizePos_, so a caller that moves it calls once before changing
  // sizePos_ and once after.
  if (states_.Contains(otsDoingRow)) {
    c->MoveTo(0, sizePos_);
    c->LineTo(ClientWidth(), sizePos_);
  } else {
    c->MoveTo(sizePos_, 0);
    c->LineTo(sizePos_, ClientHeight());
  }
  c->Pen()->SetMode(pmCopy);
  c->Pen()->SetStyle(psSolid);
  c->Brush()->SetStyle(bsSolid);
}

void TEcCustomTable::DrawMoveLine() {
  if (!HandleAllocated() || moveTo_ < 0) return;
  // The drag image goes before the canvas changes under it and returns afterwards, so that neither
  // the line nor the image leaves traces.
  if (drag_) drag_->HideDragImage();
  TCanvas* c = Canvas();
  c->Pen()->SetMode(pmXor);
  c->Pen()->SetColor(clWhite);
  c->Pen()->SetStyle(psSolid);
  c->Pen()->SetWidth(3);
  const bool rows = states_.Contains(otsDoingRow);
  const auto& a = rows ? *rowArr_ : *colArr_;
  const size_t i = static_cast<size_t>(moveTo_);
  // The line marks where the heading will land: past the target when moving forward, before it
  // when moving back. With offsets 0, 20, 40, 60, moving 0 to 1 draws at 39 and moving 2 to 1 at
  // 20.
  const int at = moveTo_ > moveFrom_ ? a.Entries[i + 1].Offset - 1 : a.Entries[i].Offset;
  if (rows) {
    c->MoveTo(0, at);
    c->LineTo(ClientWidth(), at);
  } else {
    c->MoveTo(at, 0);
    c->LineTo(at, ClientHeight());
  }
  c->Pen()->SetMode(pmCopy);
  c->Pen()->SetWidth(1);
  if (drag_) drag_->ShowDragImage();
}

TRect TEcCustomTable::HeadingCellRect(int Inx, bool Row) const {
  const size_t i = static_cast<size_t>(Inx);
  if (Row) {
    const auto& c0 = colArr_->Entries[0];
    return Rect(c0.Offset, rowArr_->Entries[i].Offset, std::min(colArr_->Entries[1].Offset, ClientWidth()) - 1,
                std::min(rowArr_->Entries[i + 1].Offset, ClientHeight()) - 1);
  }
  const auto& r0 = rowArr_->Entries[0];
  return Rect(colArr_->Entries[i].Offset, r0.Offset, std::min(colArr_->Entries[i + 1].Offset, ClientWidth()) - 1,
              std::min(rowArr_->Entries[1].Offset, ClientHeight()) - 1);
}

// ---------------------------------------------------------------- buttons

bool TEcCustomTable::EndEditForClick() { return !InEditingState() || StopEditingState(true); }

void TEcCustomTable::FocusEditor() {
  if (editCell_ && editCell_->GetCellEditor()) editCell_->GetCellEditor()->SetFocus();
}

void TEcCustomTable::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TEcTableAncestor::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  focusingClick_ = false;
  if (!Focused() && !InEditingState()) {
    SetAllowRedraw(false);
    if (CanFocus()) SetFocus();
    SetAllowRedraw(true);
    // A click that brings the focus is marked, so that the tests below do not also start editing
    // with it.
    focusingClick_ = true;
  }
  const bool rows = states_.Contains(otsDoingRow);
  if (states_.Contains(otsShowSize) && lineInx_ >= 0) {
    states_.Exclude(otsShowSize).Include(otsSizing);
    const auto& a = rows ? *rowArr_ : *colArr_;
    const int start = a.Entries[static_cast<size_t>(lineInx_)].Offset;
    const int at = rows ? Y : X;
    // The line keeps at least kMinSize from the start of its row or column: with a start of 100 a
    // click at 103 puts it at 106.
    sizePos_ = at >= start + kMinSize ? at : start + kMinSize;
    DrawSizeLine();
    return;
  }
  if (states_.Contains(otsShowMove) && lineInx_ >= 0) {
    states_.Exclude(otsShowMove).Include(otsMoving);
    moveFrom_ = moveTo_ = lineInx_;
    drag_ = std::make_unique<TEcDragShow>(Canvas(), X, Y, HeadingCellRect(lineInx_, rows), clBtnFace);
    DrawMoveLine();
    return;
  }
  int r, c;
  const TEcTblRegion region = CalcRowColFromXY(X, Y, r, c);
  const bool ctrl = Shift.Contains(ssCtrl), shift = Shift.Contains(ssShift);
  if (!Focused() || options_.Contains(otoNoSelection)) {
    // If the grid could not take the focus and no edit is open, the click is ignored.
    if (!Focused() && !InEditingState()) return;
    if (region == otrInMain) {
      FocusEditor();
      SetAllowRedraw(false);
      Moving(kMouseMoveCommand, r, c);
      // This test comes before tbMoveActiveCell, so equality means that the cell was active
      // already. The editor is opened through posted messages, after this mouse message is done;
      // the second one carries the click's position.
      if (!options_.Contains(otoAlwaysEditing) && r == activeRow_ && c == activeCol_ && !focusingClick_) {
        PostMessage(Handle(), ctimStartEdit, 0, 0);
        PostMessage(Handle(), ctimStartEditMouse, 0, MAKELONG(X, Y));
      }
      tbMoveActiveCell(r, c);
      SetAllowRedraw(true);
    } else if (region == otrInLocked && states_.Contains(otsNormal) && OnLockedCellClick) {
      OnLockedCellClick(this, r, c);
    }
    return;
  }
  FocusEditor();
  switch (region) {
    case otrInMain: {
      bool editing = false;
      SetAllowRedraw(false);
      Moving(kMouseMoveCommand, r, c);
      if (shift) {
        if (!ctrl) dragSelects_ = true;
        ExtendSelection(r, c, ctrl, dragSelects_);
      } else {
        if (!ctrl && r == activeRow_ && c == activeCol_ && !focusingClick_) {
          PostMessage(Handle(), ctimStartEdit, 0, 0);
          PostMessage(Handle(), ctimStartEditMouse, 0, MAKELONG(X, Y));
          editing = true;
        }
        // With Ctrl the first cell decides for the whole drag: starting on a selected cell clears,
        // starting on another selects.
        if (ctrl) dragSelects_ = !selection_->IsCellSelected(r, c);
        else dragSelects_ = true;
        SetAnchor(r, c, ctrl);
      }
      tbMoveActiveCell(r, c);
      SetAllowRedraw(true);
      // MouseMove reads this to keep earlier ranges during a Ctrl drag.
      keepOthers_ = ctrl;
      if (options_.Contains(otoMouseDragSelect) && !editing && states_.Contains(otsNormal))
        states_.Exclude(otsNormal).Include(otsMouseSelect);
      break;
    }
    case otrInLocked: {
      if (!EndEditForClick()) return;
      SetAllowRedraw(false);
      const bool rowSel = options_.Contains(otoRowSelection), colSel = options_.Contains(otoColSelection);
      // The corner selects everything only when both row and column selection are allowed. The
      // ranges for a single row or column begin after the locked cells.
      if (rowSel && colSel && r < lockedRows_ && c < lockedCols_) {
        selection_->SelectAll();
        InvalidateTable();
      } else if (rowSel && r >= lockedRows_ && c < lockedCols_) {
        selection_->SelectCellRange(r, lockedCols_, r, columns_->Count() - 1);
        InvalidateRow(r);
      } else if (colSel && c >= lockedCols_ && r < lockedRows_) {
        selection_->SelectCellRange(lockedRows_, c, rows_->Limit() - 1, c);
        InvalidateColumn(c);
      }
      SetAllowRedraw(true);
      if (states_.Contains(otsNormal) && OnLockedCellClick) OnLockedCellClick(this, r, c);
      break;
    }
    case otrInUnused: {
      if (!EndEditForClick()) return;
      // A negative number means the click fell past the last row or column; the last visible one
      // is taken, so a click below the rows still keeps its column.
      if (r < 0) r = IncRow(rows_->Limit() - 1, 0);
      if (c < 0) c = IncCol(columns_->Count() - 1, 0);
      if (r == activeRow_ && c == activeCol_) return;
      SetAllowRedraw(false);
      if (Moving(ccNone, r, c)) {
        SetAnchor(r, c, false);
        tbMoveActiveCell(r, c);
      }
      SetAllowRedraw(true);
      break;
    }
    case otrOutside: break;
  }
}

void TEcCustomTable::MouseMove(TShiftState Shift, int X, int Y) {
  TEcTableAncestor::MouseMove(Shift, X, Y);
  if (drag_) drag_->DragMove(X, Y);
  if (states_.Contains(otsMouseSelect)) {
    int r, c;
    CalcRowColFromXY(X, Y, r, c);
    // Needed for drags past the end: the target is then the row after the last one on screen,
    // which tbMoveActiveCell scrolls into view.
    const int lastRow = rowArr_->Count ? rowArr_->Entries[static_cast<size_t>(rowArr_->Count) - 1].Number : activeRow_;
    const int lastCol = colArr_->Count ? colArr_->Entries[static_cast<size_t>(colArr_->Count) - 1].Number : activeCol_;
    // Over the headings or above the client the target is one row before the active one, so each
    // mouse message goes a step back.
    if (Y < 0 || (r >= 0 && r < lockedRows_)) r = IncRow(activeRow_, -1);
    else if (r < 0) r = std::min(IncRow(lastRow, +1), rows_->Limit() - 1);
    if (X < 0 || (c >= 0 && c < lockedCols_)) c = IncCol(activeCol_, -1);
    else if (c < 0) c = std::min(IncCol(lastCol, +1), columns_->Count() - 1);
    if (!Moving(kMouseMoveCommand, r, c)) return;
    SetAllowRedraw(false);
    ExtendSelection(r, c, keepOthers_ && Shift.Contains(ssCtrl), dragSelects_);
    tbMoveActiveCell(r, c);
    SetAllowRedraw(true);
    return;
  }
  if (states_.Contains(otsSizing)) {
    const bool rows = states_.Contains(otsDoingRow);
    const auto& a = rows ? *rowArr_ : *colArr_;
    const int start = a.Entries[static_cast<size_t>(lineInx_)].Offset;
    const int at = rows ? Y : X;
    // Toggled at the old position first, since the same inverse drawing that shows the line
    // removes it.
    DrawSizeLine();
    sizePos_ = std::max(at, start + kMinSize);
    DrawSizeLine();
    return;
  }
  if (states_.Contains(otsMoving)) {
    const bool rows = states_.Contains(otsDoingRow);
    int r, c;
    CalcRowColFromXY(X, Y, r, c);
    const int n = rows ? r : c;
    // Locked headings and places outside the cells are no targets; the line stays at the last
    // valid one.
    if (n < 0 || n < (rows ? lockedRows_ : lockedCols_)) return;
    const int inx = rows ? tbFindRowInx(n) : tbFindColInx(n);
    if (inx < 0 || inx == moveTo_) return;
    DrawMoveLine();
    moveTo_ = inx;
    DrawMoveLine();
  }
}

void TEcCustomTable::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TEcTableAncestor::MouseUp(Button, Shift, X, Y);
  drag_.reset();
  if (states_.Contains(otsMouseSelect)) {
    states_.Exclude(otsMouseSelect).Include(otsNormal);
    return;
  }
  const bool rows = states_.Contains(otsDoingRow);
  if (states_.Contains(otsSizing)) {
    DrawSizeLine();
    const auto& a = rows ? *rowArr_ : *colArr_;
    const size_t i = static_cast<size_t>(lineInx_);
    // Number and offset are copied before the size changes, as the arrays may be laid out anew
    // then.
    const int number = a.Entries[i].Number, start = a.Entries[i].Offset;
    const int size = std::max(sizePos_, start + kMinSize) - start;
    SetAllowRedraw(false);
    states_.Exclude(otsSizing).Exclude(otsDoingRow).Exclude(otsDoingCol).Include(otsNormal);
    if (rows) {
      rows_->SetRowHeight(number, size);
      if (OnResizeRow) OnResizeRow(this, number, rows_->GetRowHeight(number));
    } else {
      columns_->SetWidth(number, size);
      if (OnResizeColumn) OnResizeColumn(this, number, columns_->GetWidth(number));
    }
    InvalidateTable();
    SetAllowRedraw(true);
    return;
  }
  if (states_.Contains(otsMoving)) {
    DrawMoveLine();
    states_.Exclude(otsMoving).Exclude(otsDoingRow).Exclude(otsDoingCol).Include(otsNormal);
    if (moveTo_ == moveFrom_ || moveFrom_ < 0) return;
    const auto& arr = rows ? *rowArr_ : *colArr_;
    const int A = arr.Entries[static_cast<size_t>(moveFrom_)].Number;
    const int B = arr.Entries[static_cast<size_t>(moveTo_)].Number;
    const int active = rows ? activeRow_ : activeCol_;
    SetAllowRedraw(false);
    const int step = A < B ? 1 : -1;
    // Neighbours are exchanged step by step, which carries A to B and shifts those between by one.
    // For A = 2 and B = 5 the exchanges are 2-3, 3-4 and 4-5, and the old 3, 4, 5 become 2, 3, 4.
    for (int n = A; n != B; n += step) {
      if (rows) rows_->Exchange(n, n + step);
      else columns_->Exchange(n, n + step);
    }
    int next = active;
    // The active cell follows its contents: at A it goes to B, and between them it moves one back
    // or forward. In the example above active row 4 becomes 3.
    if (active == A) next = B;
    else if (A < B && active > A && active <= B) next = rows ? IncRow(active, -1) : IncCol(active, -1);
    else if (B < A && active >= B && active < A) next = rows ? IncRow(active, +1) : IncCol(active, +1);
    if (rows) tbMoveActiveCell(next, activeCol_);
    else tbMoveActiveCell(activeRow_, next);
    SetAllowRedraw(true);
    moveFrom_ = moveTo_ = -1;
  }
}

void TEcCustomTable::DblClick() {
  TEcTableAncestor::DblClick();
  TPoint p;
  // The event brings no position, so the cursor's present place is used; if that cannot be read,
  // nothing starts.
  if (!GetCursorPos(p)) return;
  p = ScreenToClient(p);
  int r, c;
  if (CalcRowColFromXY(p.X, p.Y, r, c) != otrInMain) return;
  PostMessage(Handle(), ctimStartEdit, 0, 0);
  PostMessage(Handle(), ctimStartEditMouse, 0, MAKELONG(p.X, p.Y));
}
