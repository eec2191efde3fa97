#pragma once
// Grids of cells: fixed rows and columns at the top and left that do not
// scroll, the rest scrolled by the bars, the keys and the mouse. TDrawGrid
// leaves the cells' contents to OnDrawCell; TStringGrid keeps a text and an
// object per cell and draws the text itself.
#include <map>
#include <memory>
#include <vector>

#include "platform/visual/controls.h"
#include "platform/visual/stdctrls.h"

enum TGridOption {
  goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goDrawFocusSelected, goRowSizing,
  goColSizing, goRowMoving, goColMoving, goEditing, goTabs, goRowSelect, goAlwaysShowEditor, goThumbTracking
};
using TGridOptions = TSet<TGridOption>;
constexpr TGridOptions DefaultGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine,
                                          goRangeSelect};

enum TGridDrawStateItem { gdSelected, gdFocused, gdFixed };
using TGridDrawState = TSet<TGridDrawStateItem>;

struct TGridCoord {
  int X = 0, Y = 0;
  bool operator==(const TGridCoord&) const = default;
};
// Columns Left..Right, rows Top..Bottom.
struct TGridRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TGridRect&) const = default;
};

class TCustomGrid;
using TDrawCellEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State)>;
using TSelectCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool& CanSelect)>;

// The grid itself: layout, painting, selection, scrolling, sizing.
class TCustomGrid : public TCustomControl {
public:
  explicit TCustomGrid(TComponent* AOwner);
  ~TCustomGrid() override;

  int ColCount() const { return colCount_; }
  void SetColCount(int v);
  int RowCount() const { return rowCount_; }
  void SetRowCount(int v);
  int FixedCols() const { return fixedCols_; }
  void SetFixedCols(int v);
  int FixedRows() const { return fixedRows_; }
  void SetFixedRows(int v);
  int DefaultColWidth() const { return defaultColWidth_; }
  void SetDefaultColWidth(int v);
  int DefaultRowHeight() const { return defaultRowHeight_; }
  void SetDefaultRowHeight(int v);
  int ColWidths(int i) const;
  void SetColWidths(int i, int v);
  int RowHeights(int i) const;
  void SetRowHeights(int i, int v);
  int GridLineWidth() const { return gridLineWidth_; }
  void SetGridLineWidth(int v);
  TGridOptions Options() const { return options_; }
  void SetOptions(TGridOptions v);
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle v);
  TColor FixedColor() const { return fixedColor_; }
  void SetFixedColor(TColor v);
  bool DefaultDrawing = true;

  // The current cell; setting it asks OnSelectCell and scrolls it into view.
  int Col() const { return cur_.X; }
  void SetCol(int v) { FocusCell(v, cur_.Y); }
  int Row() const { return cur_.Y; }
  void SetRow(int v) { FocusCell(cur_.X, v); }
  TGridRect Selection() const;
  void SetSelection(const TGridRect& r);
  int TopRow() const { return topLeft_.Y; }
  void SetTopRow(int v);
  int LeftCol() const { return topLeft_.X; }
  void SetLeftCol(int v);
  int VisibleColCount() const;
  int VisibleRowCount() const;

  // A cell's rectangle in client coordinates (empty when it is out of view),
  // and the cell under a client point (-1, -1 outside the cells).
  TRect CellRect(int ACol, int ARow) const;
  TGridCoord MouseCoord(int X, int Y) const;
  void MouseToCell(int X, int Y, int& ACol, int& ARow) const;
  void InvalidateCell(int ACol, int ARow);
  void InvalidateRow(int ARow);
  void InvalidateCol(int ACol);
  TCanvas* Canvas() { return TCustomControl::Canvas(); }

  TDrawCellEvent OnDrawCell;
  TSelectCellEvent OnSelectCell;
  TNotifyEvent OnTopLeftChanged;

  void Dispatch(TMessage& Message) override;

protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void BoundsChanged(bool sizeChanged) override;
  void DoEnter() override;
  void DoExit() override;
  // Draws one cell's contents (the background is filled already).
  virtual void DrawCell(int ACol, int ARow, TRect ARect, TGridDrawState AState);
  virtual bool SelectCell(int ACol, int ARow);
  virtual void TopLeftChanged();
  virtual void SizeChanged(int OldColCount, int OldRowCount) {}

private:
  void FocusCell(int ACol, int ARow, bool extend = false);
  void ScrollIntoView(int ACol, int ARow);
  void ClampTopLeft();
  int MaxTopRow() const;
  int MaxLeftCol() const;
  int FixedWidth() const;
  int FixedHeight() const;
  void UpdateScrollBars();
  void ScrollMessage(TMessage& M, bool vertical);
  int ColEdgeAt(int X) const;
  int RowEdgeAt(int Y) const;

  int colCount_ = 5, rowCount_ = 5, fixedCols_ = 1, fixedRows_ = 1;
  int defaultColWidth_ = 64, defaultRowHeight_ = 24;
  std::vector<int> colWidths_, rowHeights_;
  int gridLineWidth_ = 1;
  TGridOptions options_ = DefaultGridOptions;
  TScrollStyle scrollBars_ = ssBoth;
  TColor fixedColor_ = clBtnFace;
  TGridCoord cur_{1, 1}, anchor_{1, 1}, topLeft_{1, 1};
  int sizingCol_ = -1, sizingRow_ = -1, sizeStart_ = 0, sizeStartExtent_ = 0;
  bool selecting_ = false;
};

// A grid whose cells the program draws in OnDrawCell.
class TDrawGrid : public TCustomGrid {
public:
  using TCustomGrid::TCustomGrid;
};

// A grid of texts, each cell with an object of the program's too.
class TStringGrid : public TDrawGrid {
public:
  explicit TStringGrid(TComponent* AOwner);
  String Cells(int ACol, int ARow) const;
  void SetCells(int ACol, int ARow, const String& v);
  TObject* Objects(int ACol, int ARow) const;
  void SetObjects(int ACol, int ARow, TObject* v);
  // A whole row or column as a list, read and written through the cells.
  std::vector<String> Rows(int ARow) const;
  void SetRows(int ARow, const std::vector<String>& v);
  std::vector<String> Cols(int ACol) const;
  void SetCols(int ACol, const std::vector<String>& v);

protected:
  void DrawCell(int ACol, int ARow, TRect ARect, TGridDrawState AState) override;

private:
  struct Cell {
    String text;
    TObject* object = nullptr;
  };
  std::map<std::pair<int, int>, Cell> cells_;  // by (row, column)
};

// Registers the classes of this unit for the descriptions.
void RegisterGridsClasses();
