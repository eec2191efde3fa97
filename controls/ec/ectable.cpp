/*
 * Lays out, paints and keeps up to date a scrolling grid with locked rows and columns, an active
 * cell and an optional cell editor. Changes in the row and column objects arrive through callbacks
 * and lead to WholeChange, which clamps the positions and rebuilds two display arrays of visible
 * row and column numbers with their pixel offsets. Hit tests, invalidation and painting all read
 * those arrays, so they must be rebuilt before anything is invalidated after a change. Changes are
 * bracketed by SetAllowRedraw(false) and SetAllowRedraw(true): cells collect in invalid_ in
 * between, and the outermost release draws them. The last part registers the grid, its colours and
 * its pens for form descriptions.
 */
#include "controls/ec/ectable.h"

#include <algorithm>

#include "platform/runtime/typinfo.h"
#include "platform/visual/typinfo_graphics.h"

// ---------------------------------------------------------------- creation

TEcCustomTable::TEcCustomTable(TComponent* AOwner)
    : TEcTableAncestor(AOwner),
      colors_(std::make_unique<TEcTableColors>()),
      columns_(std::make_unique<TEcTableColumns>(this, 10)),
      rows_(std::make_unique<TEcTableRows>()),
      pens_(std::make_unique<TEcGridPenSet>()),
      overrides_(std::make_unique<TEcTableCells>(this)),
      selection_(std::make_unique<TEcSelectionList>(10, 10)),
      scratchFont_(std::make_unique<TFont>()) {
  // Created before anything else in the body, because layout, hit tests and invalidation use both
  // arrays without a null test.
  AssignDisplayArray(rowArr_, 11);
  AssignDisplayArray(colArr_, 11);
  ControlStyle.Include(csOpaque);
  ControlStyle.Include(csDoubleClicks);
  ControlStyle.Include(csCaptureMouse);
  SetParentColor(false);
  SetColor(clBtnFace);
  SetTabStop(true);
  SetBounds(Left(), Top(), 300, 100);
  // The grid starts as normal plus either designing or unfocused. WM_SETFOCUS and WM_KILLFOCUS
  // later swap otsUnfocused and otsFocused, and the cell colours depend on which of them is set.
  states_ = {otsNormal};
  states_.Include((ComponentState() & csDesigning) ? otsDesigning : otsUnfocused);

  // Shared by the colours, the pens and the cell overrides. It captures this, so the destructor
  // has to detach it from all three.
  auto redrawAll = [this](TObject*) {
    if (!Live()) return;
    SetAllowRedraw(false);
    InvalidateTable();
    SetAllowRedraw(true);
  };
  colors_->OnChange = redrawAll;
  pens_->SetOnCfgChanged(redrawAll);
  overrides_->Table = this;
  overrides_->OnChange = redrawAll;
  rows_->OnRowsChanged = [this](TObject* s, int a, int b, TEcTblActions x) { RowsChanged(s, a, b, x); };
  columns_->SetOnColumnChanged([this](TObject* s, int a, int b, TEcTblActions x) { ColumnsChanged(s, a, b, x); });
}

TEcCustomTable::~TEcCustomTable() {
  // The callbacks go first: they point into this grid, and taking the members apart below must not
  // call back into it.
  colors_->OnChange = nullptr;
  pens_->SetOnCfgChanged(nullptr);
  overrides_->OnChange = nullptr;
  rows_->OnRowsChanged = nullptr;
  columns_->SetOnColumnChanged(nullptr);
  // Overrides and columns are freed here rather than with the other members, while the rest of the
  // grid still exists.
  overrides_.reset();
  columns_.reset();
  // Gives back the reference taken in SetLockedRowsCell.
  if (lockedRowsCell_) lockedRowsCell_->DecRefs();
  lockedRowsCell_ = nullptr;
}

void TEcCustomTable::CreateParams(TCreateParams& Params) {
  TEcTableAncestor::CreateParams(Params);
  // These style bits are read when the window is created, which is why the setters for scroll bars
  // and border recreate it.
  if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) Params.Style |= WS_VSCROLL;
  if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) Params.Style |= WS_HSCROLL;
  if (borderStyle_ == bsSingle) Params.Style |= WS_BORDER;
}

void TEcCustomTable::CreateWnd() {
  TEcTableAncestor::CreateWnd();
  // A new window starts unlocked. Positions set before it existed are clamped now, and FitTopLeft
  // can lay out for the first time because a client size is known.
  lockCount_ = 0;
  ClampPositions();
  FitTopLeft();
  // The cells just marked are dropped, since a new window is painted in full by its first
  // WM_PAINT.
  invalid_.Clear();
  UpdateScrollRanges();
  // The two events are sent once for the new window, when topRow_, leftCol_ and the active cell
  // have their final values.
  DoTopLeftCellChanged(topRow_, leftCol_);
  DoActiveCellChanged(activeRow_, activeCol_);
}

void TEcCustomTable::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  const bool sized = AWidth != Width() || AHeight != Height();
  // A plain move, or a grid without a window, needs no new layout.
  if (!HandleAllocated() || !sized || !rowArr_) {
    TEcTableAncestor::SetBounds(ALeft, ATop, AWidth, AHeight);
    return;
  }
  // The lock spans the resize: a WM_PAINT arriving meanwhile is ignored by Paint, and the release
  // draws what FitTopLeft marked, once and in the new layout.
  SetAllowRedraw(false);
  TEcTableAncestor::SetBounds(ALeft, ATop, AWidth, AHeight);
  FitTopLeft();
  SetAllowRedraw(true);
  UpdateScrollRanges();
}

// ---------------------------------------------------------------- messages

void TEcCustomTable::Dispatch(TMessage& M) {
  // A case that returns has answered the message itself. One that breaks goes on to the inherited
  // Dispatch after the switch.
  switch (M.Msg) {
    case ctimQueryOptions: M.Result = static_cast<LRESULT>(options_.Bits()); return;
    case ctimQueryColor: M.Result = static_cast<LRESULT>(Color()); return;
    case ctimQueryFont: M.Result = reinterpret_cast<LRESULT>(Font()); return;
    case ctimQueryLockedCols: M.Result = lockedCols_; return;
    case ctimQueryLockedRows: M.Result = lockedRows_; return;
    case ctimQueryActiveCol: M.Result = activeCol_; return;
    case ctimQueryActiveRow: M.Result = activeRow_; return;
    case ctimRemoveCell:
      ForgetCell(reinterpret_cast<TComponent*>(M.LParam));
      M.Result = 0;
      return;
    case ctimEditFocusGained:
    case ctimEditFocusLost: return;
    case ctimStartEdit:
      DoStartEdit();
      M.Result = 1;
      return;
    case ctimStartEditMouse: M.Result = 1; return;
    case ctimStartEditKey:
      // Passes on the key that began the edit. It is posted, not sent, so the editor takes it from
      // the message queue after it has been given the focus. The result is 1 whether or not an
      // editor was there.
      if (InEditingState() && editCell_ && editCell_->GetCellEditor()) {
        TWinControl* e = editCell_->GetCellEditor();
        e->SetFocus();
        // lParam 1: the typed character itself.
        if (M.LParam == 1)
          PostMessage(e->Handle(), WM_CHAR, M.WParam, 0);
        else
          PostMessage(e->Handle(), WM_KEYDOWN, M.WParam, M.LParam);
      }
      M.Result = 1;
      return;
    case ctimLoadDefaultCells:
      LoadDefaultCells();
      M.Result = 0;
      return;
    case WM_GETDLGCODE:
      // Asks a dialog to leave arrows and characters to the grid. Tab is claimed only with
      // otoTabToArrow, otherwise it still moves between controls.
      M.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | (options_.Contains(otoTabToArrow) ? LRESULT(DLGC_WANTTAB) : LRESULT(0));
      return;
    case WM_VSCROLL: ScrollMessage(M, true); return;
    case WM_HSCROLL: ScrollMessage(M, false); return;
    case WM_SETCURSOR:
      // The grid chooses the cursor only over its client area, while focused and not in the middle
      // of an edit, a resize, a move or a mouse selection.
      if (LOWORD(M.LParam) == HTCLIENT && Focused() && !InEditingState() && !states_.Contains(otsSizing) &&
          !states_.Contains(otsMoving) && !states_.Contains(otsMouseSelect)) {
        TPoint p;
        if (GetCursorPos(p)) {
          p = ScreenToClient(p);
          M.Result = SetCursorFor(p.X, p.Y);
          return;
        }
      }
      // Outside the client area no row or column can be sized or moved, so the states that
      // announce it are withdrawn and the inherited code sets the cursor.
      if (LOWORD(M.LParam) != HTCLIENT && (states_.Contains(otsShowSize) || states_.Contains(otsShowMove))) {
        states_.Exclude(otsShowSize).Exclude(otsShowMove).Exclude(otsDoingRow).Exclude(otsDoingCol);
        states_.Include(otsNormal);
      }
      break;
    case WM_CANCELMODE:
      extendSel_ = false;
      if (states_.Contains(otsMouseSelect)) states_.Exclude(otsMouseSelect).Include(otsNormal);
      break;
    case WM_SETFOCUS: {
      TEcTableAncestor::Dispatch(M);
      // While a cell is being edited the grid does not keep the focus: it hands it to the editor,
      // unless it came from the editor or one of its children.
      if (InEditingState() && editCell_ && editCell_->EditHandle()) {
        const HWND from = reinterpret_cast<HWND>(M.WParam);
        const HWND ed = editCell_->EditHandle();
        if (from && (from == ed || IsChild(ed, from))) {
          // Shift+Tab out of the editor does not stop at the grid.
          if (TWinControl* top = TopLevel()) top->SelectNext(this, false, true);
        } else {
          FocusEditor();
        }
        return;
      }
      if (states_.Contains(otsUnfocused) || !states_.Contains(otsFocused)) {
        // The active cell is marked before the state changes but drawn at the release, so it
        // appears in the focused colours.
        SetAllowRedraw(false);
        InvalidateCell(activeRow_, activeCol_);
        states_.Exclude(otsUnfocused).Include(otsFocused);
        SetAllowRedraw(true);
      }
      return;
    }
    case WM_KILLFOCUS:
      TEcTableAncestor::Dispatch(M);
      // During an edit the focus normally goes to the cell's own editor, so the grid keeps its
      // state and colours.
      if (InEditingState()) return;
      SetAllowRedraw(false);
      InvalidateCell(activeRow_, activeCol_);
      states_.Exclude(otsFocused).Include(otsUnfocused);
      SetAllowRedraw(true);
      return;
    // A nonzero result tells Windows the background is done. Cells and unused area cover the
    // client area between them, and erasing first would flicker.
    case WM_ERASEBKGND: M.Result = 1; return;
    case CM_COLORCHANGED:
    case CM_FONTCHANGED:
      TEcTableAncestor::Dispatch(M);
      if (HandleAllocated()) {
        SetAllowRedraw(false);
        tbNotifyCellsOfTableChange();
        SetAllowRedraw(true);
      }
      return;
    default: break;
  }
  TEcTableAncestor::Dispatch(M);
}

void TEcCustomTable::Notification(TComponent* AComponent, TOperation Operation) {
  TEcTableAncestor::Notification(AComponent, Operation);
  if (Operation == opRemove) ForgetCell(AComponent);
}

// Compared as a component only: the cell may be half destroyed already.
void TEcCustomTable::ForgetCell(TComponent* Cell) {
  if (!Cell) return;
  // Losing the cell being edited also ends the edit: without clearing the states, later code would
  // look for an editor that is gone.
  if (static_cast<TComponent*>(editCell_) == Cell) {
    editCell_ = nullptr;
    states_.Exclude(otsEditing).Exclude(otsHiddenEdit).Include(otsNormal);
  }
  if (static_cast<TComponent*>(lockedRowsCell_) == Cell) lockedRowsCell_ = nullptr;
  if (columns_) columns_->tcNotifyCellDeletion(Cell);
  if (overrides_) overrides_->tcNotifyCellDeletion(Cell);
  // The matches are collected first, so that no cell is excluded while the list is being walked.
  std::vector<TEcTableCellAncestor*> gone;
  for (auto* c : CellList())
    if (static_cast<TComponent*>(c) == Cell) gone.push_back(c);
  for (auto* c : gone) tbExcludeCell(c);
}

// ---------------------------------------------------------------- events

void TEcCustomTable::DoActiveCellChanged(int RowNum, int ColNum) {
  if (OnActiveCellChanged && !Quiet()) OnActiveCellChanged(this, RowNum, ColNum);
}
void TEcCustomTable::DoColumnsChanged(int ColNum1, int ColNum2, TEcTblActions Action) {
  // The column heading cells are told in every case; Quiet() holds back only the event.
  for (auto* c : CellList())
    if (auto* h = dynamic_cast<TEcTCColHead*>(c)) h->chColumnsChanged(ColNum1, ColNum2, Action);
  if (OnColumnsChanged && !Quiet()) OnColumnsChanged(this, ColNum1, ColNum2, Action);
}
void TEcCustomTable::DoEnteringColumn(int ColNum) {
  // Repeated calls for the same column are dropped. DrawRow calls this for each cell it draws when
  // OldRowColBehavior is set. The column is remembered even if no handler is attached.
  if (ColNum == lastEnteredCol_) return;
  lastEnteredCol_ = ColNum;
  if (OnEnteringColumn && !Quiet()) OnEnteringColumn(this, ColNum);
}
void TEcCustomTable::DoEnteringRow(int RowNum) {
  if (RowNum == lastEnteredRow_) return;
  lastEnteredRow_ = RowNum;
  if (OnEnteringRow && !Quiet()) OnEnteringRow(this, RowNum);
}
void TEcCustomTable::DoGetCellAttributes(int RowNum, int ColNum, TEcCellAttributes& CellAttr) {
  if (OnGetCellAttributes && !Quiet()) OnGetCellAttributes(this, RowNum, ColNum, CellAttr);
}
void* TEcCustomTable::DoGetCellData(int RowNum, int ColNum, TEcCellDataPurpose Purpose) {
  // In every other case the data stays null, and DrawRow hands that null on to the cell's Paint.
  void* data = nullptr;
  // Only a grid with a window asks its owner: before that the owner's rows may not exist.
  if (OnGetCellData && HandleAllocated() && !Quiet()) OnGetCellData(this, RowNum, ColNum, data, Purpose);
  return data;
}
void TEcCustomTable::DoRowsChanged(int RowNum1, int RowNum2, TEcTblActions Action) {
  if (OnRowsChanged && !Quiet()) OnRowsChanged(this, RowNum1, RowNum2, Action);
}
void TEcCustomTable::DoTopLeftCellChanged(int RowNum, int ColNum) {
  if (OnTopLeftCellChanged && !Quiet()) OnTopLeftCellChanged(this, RowNum, ColNum);
}

void TEcCustomTable::tbCellChanged(TObject*) {
  if (Live()) RedrawAll();
}

// Inside an outer lock this just adds the whole table to the invalid list, and the outer release
// draws it.
void TEcCustomTable::RedrawAll() {
  SetAllowRedraw(false);
  InvalidateTable();
  SetAllowRedraw(true);
}


// ---------------------------------------------------------------- structure

int TEcCustomTable::RowInRange(int Row) const {
  // With 2 locked rows and a limit of 10, row 0 becomes 2 and row 15 becomes 9. The max keeps the
  // upper bound from falling below the lower one, which std::clamp requires: if the locked rows
  // take up the whole table, the result is lockedRows_.
  return std::clamp(Row, lockedRows_, std::max(lockedRows_, rows_->Limit() - 1));
}

int TEcCustomTable::ColInRange(int Col) const {
  return std::clamp(Col, lockedCols_, std::max(lockedCols_, columns_->Count() - 1));
}

void TEcCustomTable::ClampPositions() {
  activeRow_ = IncRow(RowInRange(activeRow_), 0);
  topRow_ = IncRow(RowInRange(topRow_), 0);
  activeCol_ = IncCol(ColInRange(activeCol_), 0);
  leftCol_ = IncCol(ColInRange(leftCol_), 0);
}

// The rows or columns changed: lay out again, keep the top-left cell on the
// last page and the active cell on a visible cell (which reports its move).
void TEcCustomTable::WholeChange() {
  // Selection and block are fitted to the new size before anything is drawn, because painting asks
  // the selection about each cell. In an empty table the block ends become -1.
  selection_->SetRowCount(rows_->Limit());
  selection_->SetColCount(columns_->Count());
  blockRowBegin_ = std::min(blockRowBegin_, rows_->Limit() - 1);
  blockRowEnd_ = std::min(blockRowEnd_, rows_->Limit() - 1);
  blockColBegin_ = std::min(blockColBegin_, columns_->Count() - 1);
  blockColEnd_ = std::min(blockColEnd_, columns_->Count() - 1);
  // Without a window there is no client size to lay out for. Clamping is enough, and CreateWnd
  // does the rest.
  if (!HandleAllocated()) {
    ClampPositions();
    return;
  }
  SetAllowRedraw(false);
  topRow_ = IncRow(RowInRange(topRow_), 0);
  leftCol_ = IncCol(ColInRange(leftCol_), 0);
  // The layout comes before the active cell's move, so that the move works with arrays matching
  // the new rows and columns.
  FitTopLeft();
  tbMoveActiveCell(RowInRange(activeRow_), ColInRange(activeCol_));
  SetAllowRedraw(true);
  UpdateScrollPositions();
}

// Lays out for the client size with the top-left cell no further than the
// last page, and redraws everything (inside the caller's lock).
void TEcCustomTable::FitTopLeft() {
  RebuildArrays();
  topRow_ = IncRow(std::min(topRow_, MaxTopRow()), 0);
  leftCol_ = IncCol(std::min(leftCol_, MaxLeftCol()), 0);
  // The arrays still start at the old top-left cell. InvalidateTable takes its cells from them, so
  // they are built again first.
  RebuildArrays();
  InvalidateTable();
}

void TEcCustomTable::RowsChanged(TObject*, int R1, int R2, TEcTblActions A) {
  if (ComponentState() & csDestroying) return;
  // This outer lock holds back the drawing until the overrides have moved along with their rows.
  // The release inside WholeChange merely lowers the count.
  SetAllowRedraw(false);
  WholeChange();
  if (A == taExchange) overrides_->ExchangeRows(R1, R2);
  if (A == taInsert) overrides_->InsertRow(R1);
  if (A == taDelete) overrides_->DeleteRow(R1);
  // General changes name no particular rows, so only specific ones such as insert, delete and
  // exchange are passed on as an event.
  if (A != taGeneral && A != taAll) DoRowsChanged(R1, R2, A);
  SetAllowRedraw(true);
}

void TEcCustomTable::ColumnsChanged(TObject*, int C1, int C2, TEcTblActions A) {
  if (ComponentState() & csDestroying) return;
  // Same order as in RowsChanged: new layout first, then the overrides, then the report, with the
  // drawing held back to the end.
  SetAllowRedraw(false);
  WholeChange();
  if (A == taExchange) overrides_->ExchangeCols(C1, C2);
  if (A == taInsert) overrides_->InsertCol(C1);
  if (A == taDelete) overrides_->DeleteCol(C1);
  if (A != taGeneral && A != taAll) DoColumnsChanged(C1, C2, A);
  SetAllowRedraw(true);
}

void TEcCustomTable::SetAccess(TEcTblAccess Value) {
  // The default is replaced here because access_ is the last fallback in ResolveCellAttributes and
  // has nothing further to defer to.
  if (Value == otxDefault) Value = otxNormal;
  if (Value == access_) return;
  // Only a change to or from otxInvisible alters what is drawn; between normal and read-only no
  // redraw is needed.
  const bool look = Value == otxInvisible || access_ == otxInvisible;
  access_ = Value;
  if (!look) return;
  RedrawAll();
}

void TEcCustomTable::SetAdjust(TEcTblAdjust Value) {
  if (Value == otaDefault) Value = otaCenterLeft;
  if (Value == adjust_) return;
  adjust_ = Value;
  RedrawAll();
}

void TEcCustomTable::SetBorderStyle(TBorderStyle Value) {
  if (Value == borderStyle_) return;
  borderStyle_ = Value;
  // CreateParams sets WS_BORDER from this value, so a window that already exists has to be made
  // again.
  if (HandleAllocated()) RecreateWnd();
}

void TEcCustomTable::SetScrollBars(TScrollStyle Value) {
  if (Value == scrollBars_) return;
  scrollBars_ = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TEcCustomTable::SetColorUnused(TColor Value) {
  if (Value == colorUnused_) return;
  colorUnused_ = Value;
  SetAllowRedraw(false);
  // The colour is used only beyond the last row and column, so marking the unused area is enough
  // and the table as a whole is not invalidated.
  if (HandleAllocated()) invalid_.AddUnusedBit();
  SetAllowRedraw(true);
}

void TEcCustomTable::SetPaintUnusedArea(const TNotifyEvent& Value) {
  OnPaintUnusedArea = Value;
  SetAllowRedraw(false);
  if (HandleAllocated()) invalid_.AddUnusedBit();
  SetAllowRedraw(true);
}

void TEcCustomTable::SetLockedRowsCell(TEcBaseTableCell* Value) {
  if (Value == lockedRowsCell_) return;
  // A cell in use by another grid stays there.
  if (Value && Value->RefCount() > 0 && Value->Table() != this) return;
  // References are counted per use: the old cell gives one back and the new one gains one. A cell
  // nobody refers to yet is first attached to this grid; one already in use got past the test
  // above because it belongs here.
  if (lockedRowsCell_) lockedRowsCell_->DecRefs();
  lockedRowsCell_ = Value;
  if (Value) {
    if (Value->RefCount() == 0) Value->SetTable(this);
    Value->IncRefs();
  }
  RedrawAll();
}

void TEcCustomTable::SetRows(TEcTableRows* Value) {
  if (!Value || Value == rows_.get()) return;
  SetAllowRedraw(false);
  // The grid takes ownership: the previous rows are destroyed and the caller must not delete the
  // new ones. The callback has to be set again, as it belonged to the old object.
  rows_.reset(Value);
  rows_->OnRowsChanged = [this](TObject* s, int a, int b, TEcTblActions x) { RowsChanged(s, a, b, x); };
  WholeChange();
  SetAllowRedraw(true);
}

void TEcCustomTable::SetColumns(TEcTableColumns* Value) {
  if (!Value || Value == columns_.get()) return;
  SetAllowRedraw(false);
  columns_.reset(Value);
  columns_->SetOnColumnChanged([this](TObject* s, int a, int b, TEcTblActions x) { ColumnsChanged(s, a, b, x); });
  WholeChange();
  // Reported with -1 for both columns, because the whole set was replaced; the heading cells learn
  // of it this way too.
  DoColumnsChanged(-1, -1, taGeneral);
  SetAllowRedraw(true);
}

// ---------------------------------------------------------------- layout

namespace {
void Append(std::unique_ptr<TEcTblDisplayArray>& A, int Number, int Offset) {
  if (A->Count == A->Capacity) AssignDisplayArray(A, A->Capacity + 16);
  A->Entries[A->Count] = {Number, Offset};
  ++A->Count;
}
}  // namespace

void TEcCustomTable::RebuildArrays() {
  const int limit = rows_->Limit();
  const int ch = ClientHeight();
  // Locked rows come first, then the rows from topRow_ on, until one would start at or below the
  // client's bottom edge. With rows 30 high, one locked, topRow_ 5 and a client height of 100, the
  // entries are 0 at 0, 5 at 30, 6 at 60 and 7 at 90, and the end mark is at 120. The last row may
  // be partly cut off.
  rowArr_->Count = 0;
  int h = 0;
  auto addRow = [&](int r) {
    // A hidden row takes no entry and no height, but answers true so that the loop goes on.
    if (rows_->GetRowHidden(r)) return true;
    if (h >= ch) return false;
    Append(rowArr_, r, h);
    h += rows_->GetRowHeight(r);
    return true;
  };
  bool room = true;
  for (int r = 0; r < std::min(lockedRows_, limit) && room; ++r) room = addRow(r);
  // Starting no lower than lockedRows_ keeps a locked row from being listed twice. The numbers
  // therefore rise strictly, which the binary search in FindInx relies on.
  for (int r = std::max(topRow_, lockedRows_); r < limit && room; ++r) room = addRow(r);
  // The end mark carries the bottom edge of the last row, so the lower edge of entry i can be read
  // from entry i + 1 even for the last one.
  rowArr_->Entries[rowArr_->Count] = {-1, h};

  const int count = columns_->Count();
  const int cw = ClientWidth();
  colArr_->Count = 0;
  int w = 0;
  auto addCol = [&](int c) {
    if (columns_->GetHidden(c)) return true;
    if (w >= cw) return false;
    Append(colArr_, c, w);
    w += columns_->GetWidth(c);
    return true;
  };
  room = true;
  for (int c = 0; c < std::min(lockedCols_, count) && room; ++c) room = addCol(c);
  for (int c = std::max(leftCol_, lockedCols_); c < count && room; ++c) room = addCol(c);
  colArr_->Entries[colArr_->Count] = {-1, w};
}

int TEcCustomTable::FindInx(const TEcTblDisplayArray& A, int Number) {
  // Returns the place in the display array, not a row or column number. A number that is hidden or
  // scrolled out of view gives -1.
  int lo = 0, hi = A.Count - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int n = A.Entries[static_cast<size_t>(mid)].Number;
    if (n == Number) return mid;
    if (n < Number) lo = mid + 1;
    else hi = mid - 1;
  }
  return -1;
}

int TEcCustomTable::GetRowOffset(int Row) const {
  const int i = tbFindRowInx(Row);
  return i < 0 ? -1 : rowArr_->Entries[static_cast<size_t>(i)].Offset;
}

int TEcCustomTable::GetColOffset(int Col) const {
  const int i = tbFindColInx(Col);
  return i < 0 ? -1 : colArr_->Entries[static_cast<size_t>(i)].Offset;
}

namespace {
// The last display index whose offset is not greater than V (0 when none is).
int LastAtOrBefore(const TEcTblDisplayArray& A, int V) {
  // With offsets 0, 30, 60 and 90, V = 45 tries 30 and keeps index 1, then tries 60 and stops with
  // 1.
  int i = 0;
  int lo = 0, hi = A.Count - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    if (A.Entries[static_cast<size_t>(mid)].Offset <= V) {
      i = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return i;
}
}  // namespace

TEcTblRegion TEcCustomTable::CalcRowColFromXY(int X, int Y, int& RowNum, int& ColNum) const {
  // A row or column that is not hit stays -1, or becomes -2 when the point lies above or to the
  // left of the client area. X = -5, Y = 20 gives row -1 and column -2: outside the client area
  // neither is looked up, even if the other coordinate would fit.
  RowNum = -1;
  ColNum = -1;
  TEcTblRegion region;
  if (X < 0 || Y < 0 || X >= ClientWidth() || Y >= ClientHeight()) {
    region = otrOutside;
  } else {
    if (rowArr_->Count > 0 && Y < rowArr_->EndOffset())
      RowNum = rowArr_->Entries[static_cast<size_t>(LastAtOrBefore(*rowArr_, Y))].Number;
    if (colArr_->Count > 0 && X < colArr_->EndOffset())
      ColNum = colArr_->Entries[static_cast<size_t>(LastAtOrBefore(*colArr_, X))].Number;
    if (RowNum < 0 || ColNum < 0) region = otrInUnused;
    else if (RowNum < lockedRows_ || ColNum < lockedCols_) region = otrInLocked;
    else region = otrInMain;
  }
  if (region == otrOutside || region == otrInUnused) {
    if (RowNum == -1 && Y < 0) RowNum = -2;
    if (ColNum == -1 && X < 0) ColNum = -2;
  }
  return region;
}

int TEcCustomTable::tbCalcCellsFromRect(const TRect& R, int& RowFirst, int& ColFirst, int& RowLast,
                                        int& ColLast) const {
  // The results are positions in the display arrays, not row and column numbers. The return value
  // is 0 when the rectangle lies within the cells, 1 when it also reaches past them, and 2 when it
  // touches no cell.
  RowFirst = ColFirst = RowLast = ColLast = 0;
  if (rowArr_->Count == 0 || colArr_->Count == 0) return 2;
  const int rowEnd = rowArr_->EndOffset(), colEnd = colArr_->EndOffset();
  if (R.Top >= rowEnd || R.Left >= colEnd) return 2;
  RowFirst = LastAtOrBefore(*rowArr_, R.Top);
  ColFirst = LastAtOrBefore(*colArr_, R.Left);
  // Bottom and Right are exclusive, hence the - 1: with rows at 0, 30 and 60, a rectangle from 30
  // to 60 covers just the row at 30. The max keeps an empty rectangle from giving a last index
  // below the first.
  RowLast = std::max(RowFirst, LastAtOrBefore(*rowArr_, R.Bottom - 1));
  ColLast = std::max(ColFirst, LastAtOrBefore(*colArr_, R.Right - 1));
  return (R.Bottom > rowEnd || R.Right > colEnd) ? 1 : 0;
}

// ---------------------------------------------------------------- invalidation

void TEcCustomTable::InvalidateCell(int Row, int Col) {
  // Cells not on display are left out, since there is no place to draw them.
  if (tbFindRowInx(Row) >= 0 && tbFindColInx(Col) >= 0) invalid_.AddCell(Row, Col);
}

void TEcCustomTable::InvalidateRow(int Row) {
  if (tbFindRowInx(Row) < 0) return;
  for (int j = 0; j < colArr_->Count; ++j) invalid_.AddCell(Row, colArr_->Entries[static_cast<size_t>(j)].Number);
}

void TEcCustomTable::InvalidateColumn(int Col) {
  if (tbFindColInx(Col) < 0) return;
  for (int i = 0; i < rowArr_->Count; ++i) invalid_.AddCell(rowArr_->Entries[static_cast<size_t>(i)].Number, Col);
}

void TEcCustomTable::InvalidateRowHeading(int Row) {
  if (tbFindRowInx(Row) < 0) return;
  for (int j = 0; j < colArr_->Count; ++j) {
    const int c = colArr_->Entries[static_cast<size_t>(j)].Number;
    // Narrows the row to its cells in the locked columns, the row's heading.
    if (c < lockedCols_) invalid_.AddCell(Row, c);
  }
}

void TEcCustomTable::InvalidateColumnHeading(int Col) {
  if (tbFindColInx(Col) < 0) return;
  for (int i = 0; i < rowArr_->Count; ++i) {
    const int r = rowArr_->Entries[static_cast<size_t>(i)].Number;
    if (r < lockedRows_) invalid_.AddCell(r, Col);
  }
}

namespace {
// Adds each displayed cell that keep accepts. The unused area is marked whatever keep answers.
template <class Keep>
void AddAll(TEcCellArray& list, const TEcTblDisplayArray& rows, const TEcTblDisplayArray& cols, Keep keep) {
  for (int i = 0; i < rows.Count; ++i)
    for (int j = 0; j < cols.Count; ++j) {
      const int r = rows.Entries[static_cast<size_t>(i)].Number, c = cols.Entries[static_cast<size_t>(j)].Number;
      if (keep(r, c)) list.AddCell(r, c);
    }
  list.AddUnusedBit();
}
}  // namespace

void TEcCustomTable::InvalidateTable() {
  AddAll(invalid_, *rowArr_, *colArr_, [](int, int) { return true; });
}

void TEcCustomTable::InvalidateTableNotLockedCols() {
  AddAll(invalid_, *rowArr_, *colArr_, [this](int, int c) { return c >= lockedCols_; });
}

void TEcCustomTable::InvalidateTableNotLockedRows() {
  AddAll(invalid_, *rowArr_, *colArr_, [this](int r, int) { return r >= lockedRows_; });
}

void TEcCustomTable::InvalidateCellsInRect(const TRect& Rect) {
  int rf, cf, rl, cl;
  const int kind = tbCalcCellsFromRect(Rect, rf, cf, rl, cl);
  if (kind != 2)
    for (int i = rf; i <= rl; ++i)
      for (int j = cf; j <= cl; ++j)
        invalid_.AddCell(rowArr_->Entries[static_cast<size_t>(i)].Number,
                         colArr_->Entries[static_cast<size_t>(j)].Number);
  // Both 1 and 2 mean that the rectangle reaches past the cells.
  if (kind >= 1) invalid_.AddUnusedBit();
}

// ---------------------------------------------------------------- redraw lock

void TEcCustomTable::SetAllowRedraw(bool Value) {
  if (!Value) {
    // Locks nest, and only the first marks the active cell, or its whole row with otoBrowseRow.
    // That way the old place is drawn again without frame and highlight if the active cell moves
    // during the lock.
    if (lockCount_++ == 0 && HandleAllocated()) {
      if (options_.Contains(otoBrowseRow)) InvalidateRow(activeRow_);
      else if (!states_.Contains(otsEditing)) InvalidateCell(activeRow_, activeCol_);
    }
    return;
  }
  // Only the outermost release draws. Setting the count to 0 afterwards keeps a surplus release
  // from leaving it negative, which would make a later lock ineffective.
  if (--lockCount_ > 0) return;
  lockCount_ = 0;
  // The active row may have changed since the lock began, so the new one is marked as well as the
  // old.
  if (options_.Contains(otoBrowseRow)) InvalidateRow(activeRow_);
  // The list is kept here, so cells marked now are drawn by a later release.
  if (!HandleAllocated() || Quiet()) return;
  if (!invalid_.GetEmpty()) DrawInvalidList();
  if (InEditingState() && editCell_) {
    // The editor follows its cell; a new one shows now and takes the focus the grid had.
    const bool fresh = states_.Contains(otsHiddenEdit);
    ShowEditor();
    states_.Exclude(otsHiddenEdit).Include(otsEditing);
    if (fresh && Focused()) FocusEditor();
  } else {
    // Drawn after the cells, which would otherwise paint over the frame.
    DrawActiveCellFrame(DrawCanvas());
  }
  if (pendingPos_) UpdateScrollPositions();
}

// ---------------------------------------------------------------- attributes

void TEcCustomTable::ResolveCellAttributes(int Row, int Col, TEcCellAttributes& Attr) {
  TEcSparseAttr o;
  overrides_->ResolveFullAttr(Row, Col, o);
  // An override wins over what the caller put in Attr, and that wins over the grid's own setting;
  // a default value passes the question on. If the override says otxDefault and Attr says
  // otxReadOnly, the result is otxReadOnly even in a grid set to otxNormal.
  Attr.Access = o.Access != otxDefault ? o.Access : (Attr.Access != otxDefault ? Attr.Access : access_);
  Attr.Adjust = o.Adjust != otaDefault ? o.Adjust : (Attr.Adjust != otaDefault ? Attr.Adjust : adjust_);
  // The font is copied into the caller's font object, so the override's own font is not changed by
  // later adjustments.
  if (o.Font && Attr.Font) Attr.Font->Assign(*o.Font);

  const bool focused = states_.Contains(otsFocused);
  // The first match decides the colours: active cell, active row with otoBrowseRow, selection, and
  // last the override or locked colours. An override's colour therefore does not show on an active
  // or selected cell.
  if (Row == activeRow_ && Col == activeCol_) {
    if (focused) {
      // With otoAlwaysEditing a normal cell shows the editing colours even without an open editor.
      // Attr.Access has to be resolved before this test.
      const bool editing = states_.Contains(otsEditing) || states_.Contains(otsHiddenEdit) ||
                           (options_.Contains(otoAlwaysEditing) && Attr.Access == otxNormal);
      Attr.Color = editing ? colors_->Editing() : colors_->ActiveFocused();
      Attr.FontColor = editing ? colors_->EditingText() : colors_->ActiveFocusedText();
    } else {
      Attr.Color = colors_->ActiveUnfocused();
      Attr.FontColor = colors_->ActiveUnfocusedText();
    }
  } else if (options_.Contains(otoBrowseRow) && Row == activeRow_) {
    Attr.Color = focused ? colors_->ActiveFocused() : colors_->ActiveUnfocused();
    Attr.FontColor = focused ? colors_->ActiveFocusedText() : colors_->ActiveUnfocusedText();
  } else if (selection_->IsCellSelected(Row, Col)) {
    Attr.Color = colors_->Selected();
    Attr.FontColor = colors_->SelectedText();
  } else {
    const bool locked = IsLockedCell(Row, Col);
    if (o.Color != clEcNoColor) Attr.Color = o.Color;
    else if (locked) Attr.Color = colors_->Locked();
    if (o.Font) Attr.FontColor = o.Font->Color();
    else if (locked) Attr.FontColor = colors_->LockedText();
  }
  // The event comes last, so a handler sees the resolved values and can change any of them.
  DoGetCellAttributes(Row, Col, Attr);
}

// ---------------------------------------------------------------- painting

TEcBaseTableCell* TEcCustomTable::CellFor(int Row, int Col) const {
  // A cell set for this very position comes first, then the heading cell for locked rows, then the
  // column's default. The result may be null, in which case DrawRow just fills the background.
  if (auto* c = overrides_->GetCell(Row, Col)) return c;
  if (Row < lockedRows_) return lockedRowsCell_;
  return columns_->GetDefaultCell(Col);
}

TEcGridPen* TEcCustomTable::PenFor(int Row, int Col) const {
  return IsLockedCell(Row, Col) ? pens_->LockedGrid() : pens_->NormalGrid();
}

TRect TEcCustomTable::ShrinkByPen(TRect Box, TGridEffect Effect) {
  // Leaves room for the grid lines. A box of 100 by 20 becomes 99 by 19 with geBoth, the lines
  // taking the right and bottom pixels; ge3D gives up one pixel on every side.
  switch (Effect) {
    case geVertical: --Box.Right; break;
    case geHorizontal: --Box.Bottom; break;
    case geBoth:
      --Box.Right;
      --Box.Bottom;
      break;
    case ge3D: InflateRect(Box, -1, -1); break;
    case geNone: break;
  }
  return Box;
}

// During a paint everything draws on the canvas that paint was given; at other times, as at the
// release of a lock, on the grid's own.
TCanvas* TEcCustomTable::DrawCanvas() { return paintCanvas_ ? paintCanvas_ : Canvas(); }

void TEcCustomTable::DrawRow(TCanvas* C, int RowInx, int ColFirst, int ColLast) {
  const auto& re = rowArr_->Entries;
  const int R = re[static_cast<size_t>(RowInx)].Number;
  // Reading the next entry works for the last row as well, thanks to the end mark written by
  // RebuildArrays. The same holds for the columns below.
  const int top = re[static_cast<size_t>(RowInx)].Offset, bottom = re[static_cast<size_t>(RowInx) + 1].Offset;
  if (OldRowColBehavior) DoEnteringRow(R);
  const bool editing = states_.Contains(otsEditing) || states_.Contains(otsHiddenEdit);
  for (int j = ColLast; j >= ColFirst; --j) {
    const auto& ce = colArr_->Entries;
    const int Col = ce[static_cast<size_t>(j)].Number;
    const TRect box = Rect(ce[static_cast<size_t>(j)].Offset, top, ce[static_cast<size_t>(j) + 1].Offset, bottom);
    if (OldRowColBehavior) DoEnteringColumn(Col);
    TEcGridPen* pen = PenFor(R, Col);
    const TRect cellRect = ShrinkByPen(box, pen->Effect());
    // The cell being edited is not painted by its cell object; it gets its background and grid
    // lines, and the editor shows the content.
    TEcBaseTableCell* cell = (editing && R == activeRow_ && Col == activeCol_) ? nullptr : CellFor(R, Col);
    if (cell) {
      void* data = DoGetCellData(R, Col, cdpForPaint);
      // The scratch font is reset for each cell, or a font assigned for one cell would carry over
      // to the next.
      scratchFont_->Assign(*Font());
      TEcCellAttributes attr;
      attr.Font = scratchFont_.get();
      cell->ResolveAttributes(R, Col, attr);
      cell->Paint(C, cellRect, R, Col, attr, data);
    } else {
      scratchFont_->Assign(*Font());
      TEcCellAttributes attr;
      attr.Color = Color();
      attr.Font = scratchFont_.get();
      attr.FontColor = Font()->Color();
      ResolveCellAttributes(R, Col, attr);
      C->Brush()->SetStyle(bsSolid);
      C->Brush()->SetColor(attr.Color);
      C->FillRect(cellRect);
    }
    const TGridEffect e = pen->Effect();
    // Without lines the cell filled its whole box, so nothing is left to draw.
    if (e == geNone) continue;
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Color());
    C->SetBkColor(Color());
    C->Pen()->SetWidth(1);
    C->Pen()->SetStyle(pen->Style());
    // The second colour goes along the left and top edges. The normal colour below then draws
    // right and bottom, which gives the raised look.
    if (e == ge3D) {
      C->Pen()->SetColor(pen->SecondColor());
      C->MoveTo(box.Left, box.Bottom - 1);
      C->LineTo(box.Left, box.Top);
      C->LineTo(box.Right - 1, box.Top);
    }
    C->Pen()->SetColor(pen->NormalColor());
    // The right line belongs to geVertical, geBoth and ge3D, the bottom line to geHorizontal,
    // geBoth and ge3D. LineTo leaves out its end point, so ending at box.Bottom still paints the
    // last pixel row of the box.
    if (e != geHorizontal) {
      C->MoveTo(box.Right - 1, box.Top);
      C->LineTo(box.Right - 1, box.Bottom);
    }
    if (e != geVertical) {
      C->MoveTo(box.Left, box.Bottom - 1);
      C->LineTo(box.Right, box.Bottom - 1);
    }
  }
}

void TEcCustomTable::DrawInvalidList() {
  TCanvas* c = DrawCanvas();
  const int n = invalid_.Count();
  TEcCellAddress a, b;
  for (int i = 0; i < n;) {
    invalid_.GetCellAddr(i, a);
    const int ri = tbFindRowInx(a.Row);
    // A run of consecutive columns in one row is drawn with one row call.
    int j = i + 1, lastCol = a.Col;
    // The run ends at another row or at a gap in the columns: (3,1), (3,2), (3,4) becomes one call
    // for columns 1 to 2 and one for column 4.
    while (j < n) {
      invalid_.GetCellAddr(j, b);
      if (b.Row != a.Row || b.Col != lastCol + 1) break;
      lastCol = b.Col;
      ++j;
    }
    if (ri >= 0) {
      int first = -1, last = -1;
      // The list holds row and column numbers, while DrawRow wants display indices. Columns no
      // longer shown are skipped, and a run with none left is not drawn.
      for (int col = a.Col; col <= lastCol; ++col) {
        const int ci = tbFindColInx(col);
        if (ci < 0) continue;
        if (first < 0) first = ci;
        last = ci;
      }
      if (first >= 0) DrawRow(c, ri, first, last);
    }
    i = j;
  }
  if (invalid_.MustDoUnusedBit()) PaintUnusedArea(c);
  invalid_.Clear();
}

void TEcCustomTable::PaintUnusedArea(TCanvas* C) {
  // The canvas is put back rather than cleared, because Paint calls this with paintCanvas_ already
  // set and still draws the active cell's frame afterwards.
  TCanvas* keep = paintCanvas_;
  paintCanvas_ = C;
  DoPaintUnusedArea();
  paintCanvas_ = keep;
}

void TEcCustomTable::DoPaintUnusedArea() {
  // A handler replaces the default filling altogether.
  if (OnPaintUnusedArea) {
    OnPaintUnusedArea(this);
    return;
  }
  TCanvas* c = DrawCanvas();
  const int cw = ClientWidth(), ch = ClientHeight();
  const int colEnd = colArr_->EndOffset(), rowEnd = rowArr_->EndOffset();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(colorUnused_);
  // Two rectangles that do not overlap: with a client area of 300 by 100 and cells ending at 250
  // and 80, the right strip is 250..300 over the full height and the lower one is 0..250 from 80
  // down.
  if (colEnd < cw && ch > 0) c->FillRect(Rect(colEnd, 0, cw, ch));
  const int right = std::min(colEnd, cw);
  if (rowEnd < ch && right > 0) c->FillRect(Rect(0, rowEnd, right, ch));
}

void TEcCustomTable::DrawActiveCellFrame(TCanvas* C) {
  const int ri = tbFindRowInx(activeRow_), ci = tbFindColInx(activeCol_);
  if (ri < 0 || ci < 0) return;
  // An open editor marks the active cell by itself, so no frame is drawn.
  if (states_.Contains(otsEditing)) return;
  const bool focused = states_.Contains(otsFocused);
  TEcGridPen* pen = focused ? pens_->CellWhenFocused() : pens_->CellWhenUnfocused();
  const TGridEffect e = pen->Effect();
  if (e == geNone) return;
  const auto& re = rowArr_->Entries;
  const auto& ce = colArr_->Entries;
  // The - 1 turns the exclusive edges into the last pixels of the cell. For a column from 0 to 100
  // with a normal pen of geBoth, Right becomes 99 and then 98, so the frame stays clear of the
  // grid line at 99.
  TRect fr = Rect(ce[static_cast<size_t>(ci)].Offset, re[static_cast<size_t>(ri)].Offset,
                  ce[static_cast<size_t>(ci) + 1].Offset - 1, re[static_cast<size_t>(ri) + 1].Offset - 1);
  fr = ShrinkByPen(fr, pens_->NormalGrid()->Effect());
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(Color());
  // The gaps of a dashed or dotted pen show the background colour, so it is set to match the
  // active cell.
  C->SetBkColor(focused ? colors_->ActiveFocused() : colors_->ActiveUnfocused());
  C->Pen()->SetWidth(1);
  C->Pen()->SetStyle(pen->Style());
  C->Pen()->SetColor(pen->NormalColor());
  const bool vert = e == geVertical || e == geBoth || e == ge3D;
  const bool horz = e == geHorizontal || e == geBoth || e == ge3D;
  if (vert) {
    C->MoveTo(fr.Right, fr.Top);
    // LineTo stops short of its end point; the + 1 makes the line include the corner pixel.
    C->LineTo(fr.Right, fr.Bottom + 1);
  }
  if (horz) {
    C->MoveTo(fr.Left, fr.Bottom);
    C->LineTo(fr.Right + 1, fr.Bottom);
  }
  // With ge3D the left and top sides take the second colour; the other effects use one colour all
  // round.
  C->Pen()->SetColor(e == ge3D ? pen->SecondColor() : pen->NormalColor());
  if (vert) {
    C->MoveTo(fr.Left, fr.Top);
    C->LineTo(fr.Left, fr.Bottom + 1);
  }
  if (horz) {
    C->MoveTo(fr.Left, fr.Top);
    C->LineTo(fr.Right + 1, fr.Top);
  }
  // Text drawn later takes its background from the brush again.
  C->SetBkColor(C->Brush()->Color());
}

void TEcCustomTable::Paint() {
  // A paint during a redraw lock is left for the release.
  if (lockCount_ > 0) return;
  TCanvas* c = Canvas();
  // Set for the length of the paint, so that DrawCanvas returns this canvas to whatever is called
  // from here.
  paintCanvas_ = c;
  int rf, cf, rl, cl;
  // Only the cells touching the clip rectangle are drawn, and the unused area only if the
  // rectangle reaches past them.
  const int kind = tbCalcCellsFromRect(c->ClipRect(), rf, cf, rl, cl);
  if (kind != 2)
    for (int i = rf; i <= rl; ++i) DrawRow(c, i, cf, cl);
  if (kind >= 1) PaintUnusedArea(c);
  DrawActiveCellFrame(c);
  paintCanvas_ = nullptr;
}

// ---------------------------------------------------------------- form descriptions

namespace {
const TNames kAccessNames{"otxDefault", "otxNormal", "otxReadOnly", "otxInvisible"};
const TNames kAdjustNames{"otaDefault",     "otaTopLeft",    "otaTopCenter",    "otaTopRight",
                          "otaCenterLeft",  "otaCenter",     "otaCenterRight",  "otaBottomLeft",
                          "otaBottomCenter", "otaBottomRight"};

// A property written whatever its value.
TPropInfo Always(TPropInfo p) {
  // The getter is copied into the new writer, so it stays usable after p has been returned. It
  // hands back the value without comparing it to the default.
  p.Write = [get = p.Get](TPersistent* o, TWriteContext&) -> std::optional<TFormValue> { return get(o); };
  return p;
}
}  // namespace

// The grid, its colours and pens, for window descriptions; run once through RegisterEcLibrary.
void RegisterEcTable() {
  const TRegisterClass<TEcTableColors, void> regColors("TEcTableColors", {
      Colour("Locked", &TEcTableColors::Locked, &TEcTableColors::SetLocked, clBtnFace),
      Colour("LockedText", &TEcTableColors::LockedText, &TEcTableColors::SetLockedText, clWindowText),
      Colour("ActiveFocused", &TEcTableColors::ActiveFocused, &TEcTableColors::SetActiveFocused, clHighlight),
      Colour("ActiveFocusedText", &TEcTableColors::ActiveFocusedText, &TEcTableColors::SetActiveFocusedText,
             clHighlightText),
      Colour("ActiveUnfocused", &TEcTableColors::ActiveUnfocused, &TEcTableColors::SetActiveUnfocused, clHighlight),
      Colour("ActiveUnfocusedText", &TEcTableColors::ActiveUnfocusedText, &TEcTableColors::SetActiveUnfocusedText,
             clHighlightText),
      Colour("Editing", &TEcTableColors::Editing, &TEcTableColors::SetEditing, clBtnFace),
      Colour("EditingText", &TEcTableColors::EditingText, &TEcTableColors::SetEditingText, clWindowText),
      Colour("Selected", &TEcTableColors::Selected, &TEcTableColors::SetSelected, clHighlight),
      Colour("SelectedText", &TEcTableColors::SelectedText, &TEcTableColors::SetSelectedText, clHighlightText),
  });

  // Each pen of a set has its own starting look: every value is written.
  const TRegisterClass<TEcGridPen, void> regPen("TEcGridPen", {
      Always(Colour("NormalColor", &TEcGridPen::NormalColor, &TEcGridPen::SetNormalColor, clBtnShadow)),
      Always(Colour("SecondColor", &TEcGridPen::SecondColor, &TEcGridPen::SetSecondColor, clBtnHighlight)),
      Always(Enum("Style", &TEcGridPen::Style, &TEcGridPen::SetStyle,
                  {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame"}, psSolid)),
      Always(Enum("Effect", &TEcGridPen::Effect, &TEcGridPen::SetEffect,
                  {"geNone", "geVertical", "geHorizontal", "geBoth", "ge3D"}, geBoth)),
  });

  // The four pens have a getter and no setter: they belong to the set and are filled in place, not
  // replaced.
  const TRegisterClass<TEcGridPenSet, void> regPenSet("TEcGridPenSet", {
      Object("NormalGrid", &TEcGridPenSet::NormalGrid),
      Object("LockedGrid", &TEcGridPenSet::LockedGrid),
      Object("CellWhenFocused", &TEcGridPenSet::CellWhenFocused),
      Object("CellWhenUnfocused", &TEcGridPenSet::CellWhenUnfocused),
  });

  // Most properties go through the grid's setters, so loaded values get the same checks and
  // redraws as values set in code. The default for Color repeats the clBtnFace set in the
  // constructor; the two must change together, or a colour left out of a description as the
  // default would load as another one.
  const TRegisterClass<TEcTable, TCustomControl> regTable("TEcTable", {
      Colour("Color", &TControl::Color, &TControl::SetColor, clBtnFace),
      Int("LockedRows", &TEcCustomTable::LockedRows, &TEcCustomTable::SetLockedRows, 1),
      Int("LockedCols", &TEcCustomTable::LockedCols, &TEcCustomTable::SetLockedCols, 1),
      Int("RowLimit", &TEcCustomTable::GetRowLimit, &TEcCustomTable::SetRowLimit, 10),
      Int("TopRow", &TEcCustomTable::TopRow, &TEcCustomTable::SetTopRow, 1),
      Int("LeftCol", &TEcCustomTable::LeftCol, &TEcCustomTable::SetLeftCol, 1),
      Int("ActiveRow", &TEcCustomTable::ActiveRow, &TEcCustomTable::SetActiveRow, 1),
      Int("ActiveCol", &TEcCustomTable::ActiveCol, &TEcCustomTable::SetActiveCol, 1),
      Bool("OldRowColBehavior", &TEcCustomTable::OldRowColBehavior),
      Enum("Access", &TEcCustomTable::Access, &TEcCustomTable::SetAccess, kAccessNames, otxNormal),
      Enum("Adjust", &TEcCustomTable::Adjust, &TEcCustomTable::SetAdjust, kAdjustNames, otaCenterLeft),
      Enum("BorderStyle", &TEcCustomTable::BorderStyle, &TEcCustomTable::SetBorderStyle,
           {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"}, bsSingle),
      Colour("ColorUnused", &TEcCustomTable::ColorUnused, &TEcCustomTable::SetColorUnused, clWindow),
      Object("Colors", &TEcCustomTable::Colors),
      Object("GridPenSet", &TEcCustomTable::GridPenSet),
      Ref("LockedRowsCell", &TEcCustomTable::LockedRowsCell, &TEcCustomTable::SetLockedRowsCell),
      Set("Options", &TEcCustomTable::Options, &TEcCustomTable::SetOptions,
          {"otoBrowseRow", "otoNoRowResizing", "otoNoColResizing", "otoTabToArrow", "otoEnterToArrow",
           "otoAlwaysEditing", "otoNoSelection", "otoMouseDragSelect", "otoRowSelection", "otoColSelection",
           "otoThumbTrack", "otoAllowColMoves", "otoAllowRowMoves"}),
      Enum("ScrollBars", &TEcCustomTable::ScrollBars, &TEcCustomTable::SetScrollBars,
           {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"}, ssBoth),
      Event("OnActiveCellChanged", &TEcCustomTable::OnActiveCellChanged),
      Event("OnActiveCellMoving", &TEcCustomTable::OnActiveCellMoving),
      Event("OnBeginEdit", &TEcCustomTable::OnBeginEdit),
      Event("OnClipboardCopy", &TEcCustomTable::OnClipboardCopy),
      Event("OnClipboardCut", &TEcCustomTable::OnClipboardCut),
      Event("OnClipboardPaste", &TEcCustomTable::OnClipboardPaste),
      Event("OnColumnsChanged", &TEcCustomTable::OnColumnsChanged),
      Event("OnDoneEdit", &TEcCustomTable::OnDoneEdit),
      Event("OnEndEdit", &TEcCustomTable::OnEndEdit),
      Event("OnEnteringColumn", &TEcCustomTable::OnEnteringColumn),
      Event("OnEnteringRow", &TEcCustomTable::OnEnteringRow),
      Event("OnGetCellAttributes", &TEcCustomTable::OnGetCellAttributes),
      Event("OnGetCellData", &TEcCustomTable::OnGetCellData),
      Event("OnLeavingColumn", &TEcCustomTable::OnLeavingColumn),
      Event("OnLeavingRow", &TEcCustomTable::OnLeavingRow),
      Event("OnLockedCellClick", &TEcCustomTable::OnLockedCellClick),
      Event("OnPaintUnusedArea", &TEcCustomTable::OnPaintUnusedArea),
      Event("OnResizeColumn", &TEcCustomTable::OnResizeColumn),
      Event("OnResizeRow", &TEcCustomTable::OnResizeRow),
      Event("OnRowsChanged", &TEcCustomTable::OnRowsChanged),
      Event("OnSizeCellEditor", &TEcCustomTable::OnSizeCellEditor),
      Event("OnTopLeftCellChanged", &TEcCustomTable::OnTopLeftCellChanged),
      Event("OnTopLeftCellChanging", &TEcCustomTable::OnTopLeftCellChanging),
      Event("OnUserCommand", &TEcCustomTable::OnUserCommand),
  });
}
