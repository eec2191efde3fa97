#pragma once
// The table grid: a virtual grid that keeps rows, columns, colours and the
// active cell but no contents. Every visible cell is drawn by a cell
// component from data that the owner hands out through OnGetCellData.
#include <memory>

#include "controls/ec/ectcary.h"
#include "controls/ec/ectblprt.h"
#include "controls/ec/ectcell.h"
#include "controls/ec/ectsell.h"
#include "platform/forms.h"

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
  TColNotifyEvent OnEnteringColumn;
  TRowNotifyEvent OnEnteringRow;

  // The contract with the cells.
  void tbCellChanged(TObject* Sender) override;
  TEcTblKeyNeeds FilterKey(TMessage& Msg) override;
  void ResolveCellAttributes(int RowNum, int ColNum, TEcCellAttributes& CellAttr) override;

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void Dispatch(TMessage& Message) override;

protected:
  void CreateWnd() override;
  void Paint() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void DoEnter() override;
  void DoExit() override;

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
  void TopLeftMoved();
  void RedrawAll();  // the whole grid, inside a lock of its own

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
};

class TEcTable : public TEcCustomTable {
public:
  using TEcCustomTable::TEcCustomTable;
};
