#pragma once
// The table grid: a virtual grid that keeps rows, columns, colours and the
// active cell but no contents. Every visible cell is drawn by a cell
// component from data that the owner hands out through OnGetCellData.
#include <memory>
#include <vector>

#include "controls/ec/ectcary.h"
#include "controls/ec/ectdrag.h"
#include "controls/ec/ectblprt.h"
#include "controls/ec/ectcell.h"
#include "controls/ec/ectsell.h"
#include "platform/visual/forms.h"

class TEcCustomTable : public TEcTableAncestor {
public:
  explicit TEcCustomTable(TComponent* AOwner);
  ~TEcCustomTable() override;

  // Structure.
  int GetRowLimit() const { return rows_->Limit(); }
  void SetRowLimit(int Value);
  int GetColCount() const { return columns_->Count(); }
  void SetColCount(int Value);
  int LockedRows() const { return lockedRows_; }
  void SetLockedRows(int Value);
  int LockedCols() const { return lockedCols_; }
  void SetLockedCols(int Value);
  int TopRow() const { return topRow_; }
  void SetTopRow(int Value);
  int LeftCol() const { return leftCol_; }
  void SetLeftCol(int Value);
  int ActiveRow() const { return activeRow_; }
  void SetActiveRow(int Value);
  int ActiveCol() const { return activeCol_; }
  void SetActiveCol(int Value);
  void SetActiveCell(int Row, int Col);
  void SetTopLeftCell(int Row, int Col);
  // The next visible scrolling row or column in a direction (-1, 0, +1);
  // the row itself at either end.
  int IncRow(int Row, int Direction) const;
  int IncCol(int Col, int Direction) const;
  // The largest top row and left column: the last page shown full.
  int MaxTopRow() const;
  int MaxLeftCol() const;
  virtual void MoveActiveCell(WORD Command);
  virtual void ProcessScrollBarClick(TEcScrollBar ScrollBar, int Action);
  void GetDisplayedRowNums(TEcTableNumberArray& NA) const;
  void GetDisplayedColNums(TEcTableNumberArray& NA) const;

  // Selection.
  void IterateSelections(const TSelectionIterator& Iterator, void* ExtraData);
  bool HaveSelection() const { return selection_->HaveSelection(); }
  bool InSelection(int Row, int Col) const { return selection_->IsCellSelected(Row, Col); }

  // In-place editing.
  bool StartEditingState();
  bool StopEditingState(bool SaveValue);
  bool SaveEditedData();
  bool InEditingState() const { return states_.Contains(otsEditing) || states_.Contains(otsHiddenEdit); }
  TEcBaseTableCell* EditingCell() const { return editCell_; }

  // Block operations.
  int BlockRowBegin() const { return blockRowBegin_; }
  int BlockRowEnd() const { return blockRowEnd_; }
  int BlockColBegin() const { return blockColBegin_; }
  int BlockColEnd() const { return blockColEnd_; }
  void SetBlockRowBegin(int Row);
  void SetBlockRowEnd(int Row);
  void SetBlockColBegin(int Col);
  void SetBlockColEnd(int Col);
  void SetBlockAccess(TEcTblAccess Value);
  void SetBlockAdjust(TEcTblAdjust Value);
  void SetBlockCell(TEcBaseTableCell* Value);
  void SetBlockColor(TColor Value);
  void SetBlockFont(const TFont* Value);
  bool OldRowColBehavior = false;

  TEcTblAccess Access() const { return access_; }
  void SetAccess(TEcTblAccess Value);
  TEcTblAdjust Adjust() const { return adjust_; }
  void SetAdjust(TEcTblAdjust Value);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle Value);
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle Value);
  TColor ColorUnused() const { return colorUnused_; }
  void SetColorUnused(TColor Value);
  TEcTableColors* Colors() const { return colors_.get(); }
  void SetColors(const TEcTableColors& Value) { colors_->Assign(Value); }
  TEcTableColumns* Columns() const { return columns_.get(); }
  void SetColumns(TEcTableColumns* Value);
  TEcTableRows* Rows() const { return rows_.get(); }
  void SetRows(TEcTableRows* Value);
  TEcGridPenSet* GridPenSet() const { return pens_.get(); }
  TEcBaseTableCell* LockedRowsCell() const { return lockedRowsCell_; }
  void SetLockedRowsCell(TEcBaseTableCell* Value);
  TEcTblOptionSet Options() const { return options_; }
  void SetOptions(TEcTblOptionSet Value);
  TEcTableCells* CellOverrides() const { return overrides_.get(); }
  TEcSelectionList* Selection() const { return selection_.get(); }
  TEcTblStates TableState() const { return states_; }

  // Redraw lock: false nests, the outermost true draws what was invalidated.
  void SetAllowRedraw(bool Value);
  bool GetAllowRedraw() const { return lockCount_ == 0; }

  void InvalidateCell(int Row, int Col);
  void InvalidateRow(int Row);
  void InvalidateColumn(int Col);
  void InvalidateRowHeading(int Row);
  void InvalidateColumnHeading(int Col);
  void InvalidateTable();
  void InvalidateTableNotLockedCols();
  void InvalidateTableNotLockedRows();
  void InvalidateCellsInRect(const TRect& Rect);

  TEcTblRegion CalcRowColFromXY(int X, int Y, int& RowNum, int& ColNum) const;
  int GetRowOffset(int Row) const;
  int GetColOffset(int Col) const;
  // What is on screen (empty before the window exists).
  const TEcTblDisplayArray& RowArray() const { return *rowArr_; }
  const TEcTblDisplayArray& ColArray() const { return *colArr_; }

  void SetPaintUnusedArea(const TNotifyEvent& Value);

  // Events.
  TCellNotifyEvent OnActiveCellChanged;
  TCellBeginEditNotifyEvent OnBeginEdit;
  TColChangeNotifyEvent OnColumnsChanged;
  TCellAttrNotifyEvent OnGetCellAttributes;
  TCellDataNotifyEvent OnGetCellData;
  TNotifyEvent OnPaintUnusedArea;
  TColResizeEvent OnResizeColumn;
  TRowChangeNotifyEvent OnRowsChanged;
  TCellNotifyEvent OnTopLeftCellChanged;
  TCellChangeNotifyEvent OnTopLeftCellChanging;
  TColNotifyEvent OnEnteringColumn;
  TRowNotifyEvent OnEnteringRow;
  TColNotifyEvent OnLeavingColumn;
  TRowNotifyEvent OnLeavingRow;
  TCellMoveNotifyEvent OnActiveCellMoving;
  TNotifyEvent OnClipboardCopy;
  TNotifyEvent OnClipboardCut;
  TNotifyEvent OnClipboardPaste;
  std::function<void(TObject* Sender, WORD Command)> OnUserCommand;
  TCellNotifyEvent OnLockedCellClick;
  TRowResizeEvent OnResizeRow;
  TCellEndEditNotifyEvent OnEndEdit;
  TCellNotifyEvent OnDoneEdit;
  TSizeCellEditorNotifyEvent OnSizeCellEditor;

  // The contract with the cells.
  void tbCellChanged(TObject* Sender) override;
  TEcTblKeyNeeds FilterKey(TMessage& Msg) override;
  void ResolveCellAttributes(int RowNum, int ColNum, TEcCellAttributes& CellAttr) override;

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void Dispatch(TMessage& Message) override;
  void DefineProperties(TFiler* Filer) override;
  // Its own bounds and font as any control's, then its cells, rows and columns.
  void ChangeScale(int M, int D) override;

protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Loaded() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  // The character of the key that started an edit goes to the editor as
  // typed (any letter, with its case), not as the key that made it.
  void KeyPress(char32_t& Key) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DblClick() override;
  void Paint() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  virtual void DoActiveCellChanged(int RowNum, int ColNum);
  virtual void DoColumnsChanged(int ColNum1, int ColNum2, TEcTblActions Action);
  virtual void DoEnteringColumn(int ColNum);
  virtual void DoEnteringRow(int RowNum);
  virtual void DoGetCellAttributes(int RowNum, int ColNum, TEcCellAttributes& CellAttr);
  virtual void* DoGetCellData(int RowNum, int ColNum, TEcCellDataPurpose Purpose);
  virtual void DoPaintUnusedArea();
  virtual void DoRowsChanged(int RowNum1, int RowNum2, TEcTblActions Action);
  virtual void DoTopLeftCellChanged(int RowNum, int ColNum);

private:
  bool Quiet() const { return ComponentState() & (csLoading | csDestroying); }
  bool Live() const { return HandleAllocated() && !Quiet(); }
  int RowHeight(int Row) const { return rows_->GetRowHeight(Row); }
  bool RowHidden(int Row) const { return rows_->GetRowHidden(Row); }
  void RebuildArrays();
  static int FindInx(const TEcTblDisplayArray& A, int Number);
  int tbFindRowInx(int Row) const { return FindInx(*rowArr_, Row); }
  int tbFindColInx(int Col) const { return FindInx(*colArr_, Col); }
  // Display index ranges a rectangle covers: 0 cells only, 1 also the unused
  // area, 2 only the unused area.
  int tbCalcCellsFromRect(const TRect& R, int& RowFirst, int& ColFirst, int& RowLast, int& ColLast) const;
  TEcBaseTableCell* CellFor(int Row, int Col) const;
  bool IsLockedCell(int Row, int Col) const { return Row < lockedRows_ || Col < lockedCols_; }
  TEcGridPen* PenFor(int Row, int Col) const;
  static TRect ShrinkByPen(TRect Box, TGridEffect Effect);
  void DrawRow(TCanvas* C, int RowInx, int ColFirst, int ColLast);
  void DrawInvalidList();
  void DrawActiveCellFrame(TCanvas* C);
  void PaintUnusedArea(TCanvas* C);
  TCanvas* DrawCanvas();
  void WholeChange();  // rows or columns changed: re-lay out and redraw inside a lock
  void RowsChanged(TObject*, int R1, int R2, TEcTblActions A);
  void ColumnsChanged(TObject*, int C1, int C2, TEcTblActions A);
  void ForgetCell(TComponent* Cell);
  void ClampPositions();
  int RowInRange(int Row) const;  // between the locked rows and the last row
  int ColInRange(int Col) const;
  void RedrawAll();  // the whole grid, inside a lock of its own

  // Navigation and scrolling.
  bool Moving(WORD Command, int& Row, int& Col);  // OnActiveCellMoving and the edit's end
  void MoveTo(WORD Command, int Row, int Col);     // with selection handling
  void tbMoveActiveCell(int Row, int Col);         // the primitive move
  void tbEnsureRowIsVisible(int Row);
  void tbEnsureColIsVisible(int Col);
  void EnsureVisible(bool Rows, int N);
  void FitTopLeft();
  void ScrollTopRow(int Row);
  void ScrollLeftCol(int Col);
  void ScrollPicture(bool Rows, int To);
  int LockedRowsHeight() const;
  int LockedColsWidth() const;
  int ScrollFactor() const;  // rows per vertical bar step in very long grids
  void UpdateScrollRanges();
  void UpdateScrollPositions();
  void ScrollMessage(TMessage& M, bool Vertical);
  void PageDown(bool Rows);
  void PageUp(bool Rows);
  void DrawNow(TEcCellArray& Cells);
  WORD TranslateGridKey(WORD Key, TShiftState Shift);

  // Mouse and selection.
  void SetAnchor(int Row, int Col, bool Additional);
  void ExtendSelection(int Row, int Col, bool KeepOthers, bool Select);
  void CollectSelectedOnScreen(TEcCellArray& Into) const;
  void InvalidateRange(int R1, int C1, int R2, int C2, TEcCellArray& Into) const;
  TEcTblRegion HitLine(int X, int Y, int& Inx, bool& OnRow, bool& OnMove) const;
  bool SetCursorFor(int X, int Y);
  static HCURSOR MoveCursor(bool Row);
  // The cursors over a heading that can be moved, loaded at creation.
  HCURSOR colMoveCursor_ = MoveCursor(false);
  HCURSOR rowMoveCursor_ = MoveCursor(true);
  void DrawSizeLine();
  void DrawMoveLine();
  TRect HeadingCellRect(int Inx, bool Row) const;
  bool EndEditForClick();
  void FocusEditor();

  // Editing, settings, streaming.
  TRect EditorRect() const;
  void HideEditor();
  void ShowEditor();
  void DoStartEdit();
  void ReadRowData(TReader* Reader);
  void WriteRowData(TWriter* Writer);
  void ReadColData(TReader* Reader);
  void WriteColData(TWriter* Writer);
  void LoadDefaultCells();

  int lockedRows_ = 1, topRow_ = 1, activeRow_ = 1;
  int lockedCols_ = 1, leftCol_ = 1, activeCol_ = 1;
  TEcTblAccess access_ = otxNormal;
  TEcTblAdjust adjust_ = otaCenterLeft;
  TBorderStyle borderStyle_ = bsSingle;
  TScrollStyle scrollBars_ = ssBoth;
  TColor colorUnused_ = clWindow;
  TEcTblOptionSet options_;
  std::unique_ptr<TEcTableColors> colors_;
  std::unique_ptr<TEcTableColumns> columns_;
  std::unique_ptr<TEcTableRows> rows_;
  std::unique_ptr<TEcGridPenSet> pens_;
  std::unique_ptr<TEcTableCells> overrides_;
  std::unique_ptr<TEcSelectionList> selection_;
  TEcBaseTableCell* lockedRowsCell_ = nullptr;
  std::unique_ptr<TEcTblDisplayArray> rowArr_, colArr_;
  int lockCount_ = 0;
  TEcCellArray invalid_;
  TEcTblStates states_;
  int lastEnteredRow_ = -1, lastEnteredCol_ = -1;
  std::unique_ptr<TFont> scratchFont_;
  TCanvas* paintCanvas_ = nullptr;  // set while Paint runs

  bool pendingPos_ = false;      // scroll-bar positions wait for the lock's release
  bool inVScroll_ = false;
  bool updatingBars_ = false;
  int anchorRow_ = 1, anchorCol_ = 1;
  bool extendSel_ = false;
  bool startKeyPending_ = false;  // an edit started by a key whose character follows
  bool dragSelects_ = true;      // a drag from an unselected anchor selects
  bool keepOthers_ = false;      // Ctrl held when the drag began
  bool focusingClick_ = false;
  int lineInx_ = -1;             // display index of the line or heading under the mouse
  int sizePos_ = -1;             // size line position (client x or y)
  int moveFrom_ = -1, moveTo_ = -1;  // display indexes of the moved heading and its drop place
  std::unique_ptr<class TEcDragShow> drag_;
  TEcBaseTableCell* editCell_ = nullptr;
  bool cellsUnattached_ = true;
  std::vector<String> colCellNames_;  // default cells named by "ColData" until resolved
  int blockRowBegin_ = 0, blockRowEnd_ = 0, blockColBegin_ = 0, blockColEnd_ = 0;
};

class TEcTable : public TEcCustomTable {
public:
  using TEcCustomTable::TEcCustomTable;
};
