// The grid's in-place editing, focus, the setters that keep it consistent,
// block operations and its streamed rows and columns.
#include <algorithm>

#include "controls/ec/ectable.h"
#include "platform/runtime/formfile.h"

// ---------------------------------------------------------------- editing

TRect TEcCustomTable::EditorRect() const {
  // An index of -1 means the display arrays do not hold the active row or column; the empty
  // rectangle then makes ShowEditor hide the editor while the edit goes on.
  const int ri = tbFindRowInx(activeRow_), ci = tbFindColInx(activeCol_);
  if (ri < 0 || ci < 0) return Rect(0, 0, 0, 0);
  const auto& re = rowArr_->Entries;
  const auto& ce = colArr_->Entries;
  // Entry i + 1 holds the end of entry i, so the arrays have one entry beyond the last row and
  // column. With offsets 0, 20, 45 the row at index 1 spans 20 to 45.
  const TRect box = Rect(ce[static_cast<size_t>(ci)].Offset, re[static_cast<size_t>(ri)].Offset,
                         ce[static_cast<size_t>(ci) + 1].Offset, re[static_cast<size_t>(ri) + 1].Offset);
  return ShrinkByPen(box, pens_->NormalGrid()->Effect());
}

void TEcCustomTable::ShowEditor() {
  if (!editCell_) return;
  const TRect r = EditorRect();
  if (r.Right <= r.Left || r.Bottom <= r.Top) {
    editCell_->EditHide();
    return;
  }
  editCell_->EditMove(r);
}

// Opens the editor on the active cell and tells whether one is open at the end. A quiet grid, a
// refusing handler, a missing window, a cell without normal access or an editor that gets no
// window all give false.
bool TEcCustomTable::StartEditingState() {
  if (InEditingState()) return true;
  bool allow = !Quiet();
  if (OnBeginEdit && allow) OnBeginEdit(this, activeRow_, activeCol_, allow);
  if (!allow || !HandleAllocated()) return false;
  SetAllowRedraw(false);
  // Scrolling comes before EditorRect, which returns an empty rectangle for a cell outside the
  // display arrays.
  tbEnsureRowIsVisible(activeRow_);
  tbEnsureColIsVisible(activeCol_);
  editCell_ = CellFor(activeRow_, activeCol_);
  bool started = false;
  if (editCell_) {
    scratchFont_->Assign(*Font());
    TEcCellAttributes attr;
    attr.Font = scratchFont_.get();
    editCell_->ResolveAttributes(activeRow_, activeCol_, attr);
    if (attr.Access != otxNormal) {
      editCell_ = nullptr;
    } else {
      TRect rect = EditorRect();
      TEcTblEditorStyle style = tesNormal;
      if (OnSizeCellEditor) OnSizeCellEditor(this, activeRow_, activeCol_, rect, style);
      DoEnteringRow(activeRow_);
      DoEnteringColumn(activeCol_);
      void* data = DoGetCellData(activeRow_, activeCol_, cdpForEdit);
      states_.Exclude(otsNormal).Include(otsHiddenEdit);
      attr.Color = colors_->Editing();
      attr.FontColor = colors_->EditingText();
      editCell_->StartEditing(activeRow_, activeCol_, rect, attr, style, data);
      started = editCell_->EditHandle() != nullptr;
      if (!started) {
        states_.Exclude(otsEditing).Exclude(otsHiddenEdit).Include(otsNormal);
        editCell_ = nullptr;
      }
    }
  }
  SetAllowRedraw(true);
  return started;
}

// True means that no edit stands in the way any more, also when none was open. The cell and then
// OnEndEdit may refuse; both are asked before the grid changes anything, so after a false the edit
// runs on.
bool TEcCustomTable::StopEditingState(bool SaveValue) {
  if (!InEditingState() || !editCell_) return true;
  if (!editCell_->CanSaveEditedData(SaveValue)) return false;
  bool allow = true;
  if (OnEndEdit) OnEndEdit(this, editCell_, activeRow_, activeCol_, allow);
  if (!allow) return false;
  TWinControl* editor = editCell_->GetCellEditor();
  // Taken while the editor still exists: OnSizeCellEditor may have given it other bounds than the
  // cell's, and the cells beneath it must be redrawn.
  const TRect under = editor ? editor->BoundsRect() : EditorRect();
  SetAllowRedraw(false);
  const bool hadFocus = Focused() || (editor && editor->Focused());
  try {
    DoEnteringRow(activeRow_);
    DoEnteringColumn(activeCol_);
    void* data = DoGetCellData(activeRow_, activeCol_, cdpForSave);
    InvalidateCellsInRect(under);
    TEcBaseTableCell* cell = editCell_;
    // Cleared before the cell closes its editor, so a call that comes back in meanwhile finds no
    // edit cell: StopEditingState answers true and ShowEditor does nothing.
    editCell_ = nullptr;
    cell->StopEditing(SaveValue, data);
    if (OnDoneEdit) OnDoneEdit(this, activeRow_, activeCol_);
  } catch (...) {
    // If saving throws, the grid still returns to otsNormal and gives up its redraw lock before it
    // passes the exception on.
    states_.Exclude(otsEditing).Exclude(otsHiddenEdit).Include(otsNormal);
    if (!options_.Contains(otoAlwaysEditing)) InvalidateCell(activeRow_, activeCol_);
    SetAllowRedraw(true);
    throw;
  }
  if (!options_.Contains(otoAlwaysEditing)) InvalidateCell(activeRow_, activeCol_);
  states_.Exclude(otsEditing).Exclude(otsHiddenEdit).Include(otsNormal);
  // The grid takes the focus back only if it or the editor had it; focus that went elsewhere stays
  // there and the state becomes otsUnfocused.
  if (hadFocus && CanFocus()) {
    SetFocus();
  } else if (!Focused()) {
    states_.Exclude(otsFocused).Include(otsUnfocused);
  }
  SetAllowRedraw(true);
  return true;
}

// Stores the value without closing the editor; false means the cell rejected what was entered and
// nothing was stored.
bool TEcCustomTable::SaveEditedData() {
  if (!InEditingState() || !editCell_) return true;
  if (!editCell_->CanSaveEditedData(true)) return false;
  DoEnteringRow(activeRow_);
  DoEnteringColumn(activeCol_);
  editCell_->SaveEditedData(DoGetCellData(activeRow_, activeCol_, cdpForSave));
  return true;
}

void TEcCustomTable::DoStartEdit() {
  if (StartEditingState()) return;
  // The active cell's frame comes back.
  SetAllowRedraw(false);
  InvalidateCell(activeRow_, activeCol_);
  SetAllowRedraw(true);
}

// ---------------------------------------------------------------- settings

void TEcCustomTable::SetRowLimit(int Value) {
  // A grid always keeps a row below its heading rows.
  if (Value <= lockedRows_ || Value == rows_->Limit()) return;
  SetAllowRedraw(false);
  // The new limit goes in first, since IncRow and MaxTopRow, used by the moves below, read it.
  // Going from 100 rows to 10 with row 50 active makes row 9 active, or the nearest visible row
  // above it if 9 is hidden.
  rows_->SetLimit(Value);
  selection_->SetRowCount(Value);
  if (anchorRow_ >= Value) anchorRow_ = Value - 1;
  if (blockRowEnd_ >= Value) blockRowEnd_ = Value - 1;
  if (blockRowBegin_ >= Value) blockRowBegin_ = Value - 1;
  if (topRow_ >= Value) SetTopRow(Value - 1);
  if (activeRow_ >= Value) tbMoveActiveCell(Value - 1, activeCol_);
  SetAllowRedraw(true);
  // Called after the lock is released; with the lock held it would only note the request in
  // pendingPos_.
  UpdateScrollPositions();
}

void TEcCustomTable::SetColCount(int Value) {
  if (Value <= lockedCols_ || Value == columns_->Count()) return;
  SetAllowRedraw(false);
  columns_->SetCount(Value);
  selection_->SetColCount(Value);
  if (anchorCol_ >= Value) anchorCol_ = Value - 1;
  if (blockColEnd_ >= Value) blockColEnd_ = Value - 1;
  if (blockColBegin_ >= Value) blockColBegin_ = Value - 1;
  if (leftCol_ >= Value) SetLeftCol(Value - 1);
  if (activeCol_ >= Value) tbMoveActiveCell(activeRow_, Value - 1);
  SetAllowRedraw(true);
  UpdateScrollPositions();
}

void TEcCustomTable::SetLockedRows(int Value) {
  // Without a window the number is stored without the range test; Loaded later fits the active
  // cell and the first row to it.
  if (!HandleAllocated()) {
    lockedRows_ = Value;
    return;
  }
  if (Value < 0 || Value >= rows_->Limit() || Value == lockedRows_) return;
  SetAllowRedraw(false);
  lockedRows_ = Value;
  // Passing the same number still has an effect: SetTopLeftCell sends it through IncRow, which
  // turns a locked row into the first visible unlocked one. With top row 1 and 3 locked rows it
  // becomes 3.
  if (topRow_ < Value) SetTopRow(topRow_);
  if (activeRow_ < Value) tbMoveActiveCell(activeRow_, activeCol_);
  RebuildArrays();
  InvalidateTable();
  SetAllowRedraw(true);
  UpdateScrollPositions();
}

void TEcCustomTable::SetLockedCols(int Value) {
  if (!HandleAllocated()) {
    lockedCols_ = Value;
    return;
  }
  if (Value < 0 || Value >= columns_->Count() || Value == lockedCols_) return;
  SetAllowRedraw(false);
  lockedCols_ = Value;
  if (leftCol_ < Value) SetLeftCol(leftCol_);
  if (activeCol_ < Value) tbMoveActiveCell(activeRow_, leftCol_);
  RebuildArrays();
  InvalidateTable();
  SetAllowRedraw(true);
  UpdateScrollPositions();
}

void TEcCustomTable::SetOptions(TEcTblOptionSet Value) {
  SetAllowRedraw(false);
  if (selection_->HaveSelection()) SetAnchor(activeRow_, activeCol_, false);
  const TEcTblOptionSet noSel{otoMouseDragSelect, otoRowSelection, otoColSelection};
  // Browsing by row and constant editing both rule out selecting, so the three selecting options
  // go and otoNoSelection comes in, whatever the caller asked for.
  if (Value.Contains(otoBrowseRow)) Value = Value + TEcTblOptionSet{otoNoRowResizing, otoNoSelection} - noSel;
  if (Value.Contains(otoAlwaysEditing))
    Value = Value + TEcTblOptionSet{otoNoRowResizing, otoNoColResizing, otoNoSelection} - noSel;
  else if (Value.Contains(otoNoSelection))
    Value = Value - noSel;
  // Where a heading could both select and be moved, selecting wins. The options are trimmed first,
  // so a set with otoNoSelection, otoRowSelection and otoAllowRowMoves loses otoRowSelection above
  // and keeps the moves.
  if (Value.Contains(otoRowSelection)) Value.Exclude(otoAllowRowMoves);
  if (Value.Contains(otoColSelection)) Value.Exclude(otoAllowColMoves);
  options_ = Value;
  if (HandleAllocated()) InvalidateTable();
  SetAllowRedraw(true);
}

// ---------------------------------------------------------------- blocks

void TEcCustomTable::SetBlockRowBegin(int Row) {
  // The four block setters ignore numbers outside the grid and keep begin at or before end by
  // dragging the other bound along. With rows 2 to 4, a begin of 7 gives 7 to 7.
  if (Row == blockRowBegin_ || Row < 0 || Row >= rows_->Limit()) return;
  blockRowBegin_ = Row;
  if (blockRowEnd_ < Row) blockRowEnd_ = Row;
}
void TEcCustomTable::SetBlockRowEnd(int Row) {
  if (Row == blockRowEnd_ || Row < 0 || Row >= rows_->Limit()) return;
  blockRowEnd_ = Row;
  if (blockRowBegin_ > Row) blockRowBegin_ = Row;
}
void TEcCustomTable::SetBlockColBegin(int Col) {
  if (Col == blockColBegin_ || Col < 0 || Col >= columns_->Count()) return;
  blockColBegin_ = Col;
  if (blockColEnd_ < Col) blockColEnd_ = Col;
}
void TEcCustomTable::SetBlockColEnd(int Col) {
  if (Col == blockColEnd_ || Col < 0 || Col >= columns_->Count()) return;
  blockColEnd_ = Col;
  if (blockColBegin_ > Col) blockColBegin_ = Col;
}

namespace {
// Both ends belong to the block, so equal bounds visit one cell. Rows 1 to 2 and columns 3 to 4
// give (1,3), (1,4), (2,3), (2,4).
template <class F>
void EachBlockCell(int R1, int R2, int C1, int C2, F f) {
  for (int r = R1; r <= R2; ++r)
    for (int c = C1; c <= C2; ++c) f(r, c);
}
}  // namespace

void TEcCustomTable::SetBlockAccess(TEcTblAccess Value) {
  EachBlockCell(blockRowBegin_, blockRowEnd_, blockColBegin_, blockColEnd_,
                [&](int r, int c) { overrides_->SetAccess(r, c, Value); });
}
void TEcCustomTable::SetBlockAdjust(TEcTblAdjust Value) {
  EachBlockCell(blockRowBegin_, blockRowEnd_, blockColBegin_, blockColEnd_,
                [&](int r, int c) { overrides_->SetAdjust(r, c, Value); });
}
void TEcCustomTable::SetBlockCell(TEcBaseTableCell* Value) {
  EachBlockCell(blockRowBegin_, blockRowEnd_, blockColBegin_, blockColEnd_,
                [&](int r, int c) { overrides_->SetCell(r, c, Value); });
}
void TEcCustomTable::SetBlockColor(TColor Value) {
  EachBlockCell(blockRowBegin_, blockRowEnd_, blockColBegin_, blockColEnd_,
                [&](int r, int c) { overrides_->SetColor(r, c, Value); });
}
void TEcCustomTable::SetBlockFont(const TFont* Value) {
  EachBlockCell(blockRowBegin_, blockRowEnd_, blockColBegin_, blockColEnd_,
                [&](int r, int c) { overrides_->SetFont(r, c, Value); });
}

// ---------------------------------------------------------------- scale

void TEcCustomTable::ChangeScale(int M, int D) {
  if (M == D || D == 0) return;
  TEcTableAncestor::ChangeScale(M, D);
  for (auto* c : CellList()) c->tcChangeScale(M, D);
  SetAllowRedraw(false);
  rows_->rwScaleHeights(M, D);
  for (int c = 0; c < columns_->Count(); ++c) columns_->SetWidth(c, EcMulDiv(columns_->GetWidth(c), M, D));
  SetAllowRedraw(true);
}

// ---------------------------------------------------------------- streaming

void TEcCustomTable::DefineProperties(TFiler* Filer) {
  TEcTableAncestor::DefineProperties(Filer);
  Filer->DefineProperty(
      "RowData", [this](TReader* r) { ReadRowData(r); }, [this](TWriter* w) { WriteRowData(w); }, true);
  Filer->DefineProperty(
      "ColData", [this](TReader* r) { ReadColData(r); }, [this](TWriter* w) { WriteColData(w); }, true);
}

// The list is the default height, then row, hidden and height for each special row. A default of
// 20 with row 3 hidden at height 30 gives 20, 3, true, 30; ReadRowData depends on this order.
void TEcCustomTable::WriteRowData(TWriter* Writer) {
  Writer->WriteListBegin();
  Writer->WriteInteger(rows_->DefHeight());
  for (int r = 0; r < rows_->Limit(); ++r) {
    if (!rows_->GetRowIsSpecial(r)) continue;
    TRowStyle s;
    rows_->GetRow(r, s);
    Writer->WriteInteger(r);
    Writer->WriteBoolean(s.Hidden);
    Writer->WriteInteger(s.Height);
  }
  Writer->WriteListEnd();
}

void TEcCustomTable::ReadRowData(TReader* Reader) {
  Reader->ReadListBegin();
  rows_->Clear();
  if (!Reader->EndOfList()) rows_->SetDefHeight(static_cast<int>(Reader->ReadInteger()));
  while (!Reader->EndOfList()) {
    const int row = static_cast<int>(Reader->ReadInteger());
    const bool hidden = Reader->ReadBoolean();
    const int height = static_cast<int>(Reader->ReadInteger());
    if (row >= rows_->Limit()) rows_->SetLimit(row + 1);
    rows_->SetRow(row, MakeRowStyle(height, hidden));
  }
  Reader->ReadListEnd();
}

void TEcCustomTable::WriteColData(TWriter* Writer) {
  // Cells still known only by name are looked up first; otherwise each such column would be
  // written as having no cell and its name lost.
  if (cellsUnattached_) LoadDefaultCells();
  Writer->WriteListBegin();
  for (int c = 0; c < columns_->Count(); ++c) {
    Writer->WriteInteger(columns_->GetWidth(c));
    Writer->WriteBoolean(columns_->GetHidden(c));
    TEcBaseTableCell* cell = columns_->GetDefaultCell(c);
    Writer->WriteBoolean(cell != nullptr);
    if (!cell) continue;
    TComponent* owner = cell->Owner();
    Writer->WriteString(owner && !owner->Name().empty() ? owner->Name() + "." + cell->Name() : cell->Name());
  }
  Writer->WriteListEnd();
}

void TEcCustomTable::ReadColData(TReader* Reader) {
  SetAllowRedraw(false);
  Reader->ReadListBegin();
  std::vector<int> widths;
  std::vector<bool> hidden;
  colCellNames_.clear();
  while (!Reader->EndOfList()) {
    widths.push_back(static_cast<int>(Reader->ReadInteger()));
    hidden.push_back(Reader->ReadBoolean());
    // A column without a cell gets an empty name, so the index in colCellNames_ stays the column
    // number.
    colCellNames_.push_back(Reader->ReadBoolean() ? Reader->ReadString() : String());
  }
  Reader->ReadListEnd();
  // An empty list keeps the columns the grid already has. Otherwise the default cells stay null
  // until LoadDefaultCells resolves the names.
  if (!widths.empty()) {
    columns_->SetCount(static_cast<int>(widths.size()));
    for (size_t i = 0; i < widths.size(); ++i) {
      columns_->SetWidth(static_cast<int>(i), widths[i]);
      columns_->SetHidden(static_cast<int>(i), hidden[i]);
      columns_->SetDefaultCell(static_cast<int>(i), nullptr);
    }
    selection_->SetColCount(static_cast<int>(widths.size()));
  }
  cellsUnattached_ = true;
  SetAllowRedraw(true);
}

namespace {
// "Owner.Cell" or "Cell", looked up among the grid owner's components.
TEcBaseTableCell* FindCell(TComponent* Root, const String& Name) {
  if (!Root || Name.empty()) return nullptr;
  // Only the part after the last dot is searched for, so "Form1.Cell1" finds Cell1; a component of
  // another class gives null.
  const size_t dot = Name.rfind('.');
  const String own = dot == String::npos ? Name : Name.substr(dot + 1);
  return dynamic_cast<TEcBaseTableCell*>(Root->FindComponent(own));
}
}  // namespace

void TEcCustomTable::LoadDefaultCells() {
  SetAllowRedraw(false);
  // A name that finds nothing leaves its column's cell unchanged. The names are cleared
  // afterwards, so a second call has nothing to do.
  for (size_t i = 0; i < colCellNames_.size() && static_cast<int>(i) < columns_->Count(); ++i)
    if (TEcBaseTableCell* cell = FindCell(Owner(), colCellNames_[i]))
      columns_->SetDefaultCell(static_cast<int>(i), cell);
  colCellNames_.clear();
  cellsUnattached_ = false;
  SetAllowRedraw(true);
}

void TEcCustomTable::Loaded() {
  TEcTableAncestor::Loaded();
  // The cells named by the description exist now that the whole form is read.
  LoadDefaultCells();
  // IncRow and IncCol with direction 0 keep a valid visible number and move others: an active row
  // 0 with one locked row becomes 1.
  activeRow_ = IncRow(activeRow_, 0);
  activeCol_ = IncCol(activeCol_, 0);
  topRow_ = IncRow(topRow_, 0);
  leftCol_ = IncCol(leftCol_, 0);
}
