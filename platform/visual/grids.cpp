// Draw and string grids: cells laid out from the column widths and row
// heights, only the cells in view painted.
#include "platform/visual/grids.h"

#include <algorithm>

#include "platform/runtime/typinfo.h"
#include "platform/visual/typinfo_controls.h"
#include "platform/visual/typinfo_graphics.h"

// Lays out rows and columns from per-index extents and paints the cells in view: the fixed ones
// first, then those from topLeft_ on. The selection runs between anchor_ and cur_, which key and
// mouse input move through FocusCell; that asks SelectCell, scrolls the cell into view and fires
// Click. Setters that change the layout bring the scroll bars up to date and repaint. Scrolling by
// index goes through ClampTopLeft, which relies on the fixed counts staying below the total
// counts. The string grid adds a sparse map of texts and objects, and the last part describes the
// properties for form streaming.
TCustomGrid::TCustomGrid(TComponent* AOwner) : TCustomControl(AOwner) {
  ControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
  SetTabStop(true);
  SetColor(clWindow);
  SetBounds(0, 0, 320, 120);
  colWidths_.assign(static_cast<size_t>(colCount_), defaultColWidth_);
  rowHeights_.assign(static_cast<size_t>(rowCount_), defaultRowHeight_);
}

TCustomGrid::~TCustomGrid() = default;

void TCustomGrid::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // The bars are window styles, read when the window is created; that is why SetScrollBars
  // recreates an existing window.
  if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) Params.Style |= WS_VSCROLL;
  if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) Params.Style |= WS_HSCROLL;
}

// At least one column always remains. The fixed count is lowered before the clamps because it is
// their lower bound, and std::clamp needs its bounds in order. Going from 5 columns with 2 fixed
// and the current column 4 down to 2 columns leaves 1 fixed and makes column 1 current.
void TCustomGrid::SetColCount(int v) {
  v = std::max(v, 1);
  if (v == colCount_) return;
  int old = colCount_;
  colCount_ = v;
  colWidths_.resize(static_cast<size_t>(v), defaultColWidth_);
  if (fixedCols_ >= v) fixedCols_ = v - 1;
  cur_.X = std::clamp(cur_.X, fixedCols_, v - 1);
  anchor_.X = std::clamp(anchor_.X, fixedCols_, v - 1);
  ClampTopLeft();
  // Called once the counts, widths and selection agree again; it gets the previous counts.
  SizeChanged(old, rowCount_);
  UpdateScrollBars();
  Invalidate();
}

// Works as SetColCount does, with the same need to lower the fixed count before clamping.
void TCustomGrid::SetRowCount(int v) {
  v = std::max(v, 1);
  if (v == rowCount_) return;
  int old = rowCount_;
  rowCount_ = v;
  rowHeights_.resize(static_cast<size_t>(v), defaultRowHeight_);
  if (fixedRows_ >= v) fixedRows_ = v - 1;
  cur_.Y = std::clamp(cur_.Y, fixedRows_, v - 1);
  anchor_.Y = std::clamp(anchor_.Y, fixedRows_, v - 1);
  ClampTopLeft();
  SizeChanged(colCount_, old);
  UpdateScrollBars();
  Invalidate();
}

// At least one column must stay scrollable, so a count equal to ColCount throws before anything is
// changed. The selection collapses to a single column at or right of the fixed ones, and the view
// goes back to the first scrollable column.
void TCustomGrid::SetFixedCols(int v) {
  if (v < 0 || v >= colCount_) throw EInvalidOperation("Fixed column count must be less than column count");
  fixedCols_ = v;
  cur_.X = anchor_.X = std::max(cur_.X, v);
  topLeft_.X = v;
  ClampTopLeft();
  UpdateScrollBars();
  Invalidate();
}

void TCustomGrid::SetFixedRows(int v) {
  if (v < 0 || v >= rowCount_) throw EInvalidOperation("Fixed row count must be less than row count");
  fixedRows_ = v;
  cur_.Y = anchor_.Y = std::max(cur_.Y, v);
  // The old top row may now be a fixed one, so scrolling starts again at the first row below them.
  topLeft_.Y = v;
  ClampTopLeft();
  UpdateScrollBars();
  Invalidate();
}

// Overwrites every column's width, including those set one by one, so individual widths have to be
// set after this.
void TCustomGrid::SetDefaultColWidth(int v) {
  defaultColWidth_ = v;
  colWidths_.assign(static_cast<size_t>(colCount_), v);
  UpdateScrollBars();
  Invalidate();
}

void TCustomGrid::SetDefaultRowHeight(int v) {
  defaultRowHeight_ = v;
  rowHeights_.assign(static_cast<size_t>(rowCount_), v);
  UpdateScrollBars();
  Invalidate();
}

// An index outside the grid gives the default width instead of failing.
int TCustomGrid::ColWidths(int i) const {
  return i >= 0 && i < colCount_ ? colWidths_[static_cast<size_t>(i)] : defaultColWidth_;
}

// An index outside the grid is ignored, and a negative width becomes 0.
void TCustomGrid::SetColWidths(int i, int v) {
  if (i < 0 || i >= colCount_) return;
  colWidths_[static_cast<size_t>(i)] = std::max(0, v);
  UpdateScrollBars();
  Invalidate();
}

int TCustomGrid::RowHeights(int i) const {
  return i >= 0 && i < rowCount_ ? rowHeights_[static_cast<size_t>(i)] : defaultRowHeight_;
}

void TCustomGrid::SetRowHeights(int i, int v) {
  if (i < 0 || i >= rowCount_) return;
  rowHeights_[static_cast<size_t>(i)] = std::max(0, v);
  UpdateScrollBars();
  Invalidate();
}

void TCustomGrid::SetGridLineWidth(int v) {
  gridLineWidth_ = std::max(0, v);
  Invalidate();
}

void TCustomGrid::SetOptions(TGridOptions v) {
  options_ = v;
  if (v.Contains(goRowSelect)) {
    anchor_.X = fixedCols_;
  }
  Invalidate();
}

void TCustomGrid::SetScrollBars(TScrollStyle v) {
  if (v == scrollBars_) return;
  scrollBars_ = v;
  // Without a window there is nothing to recreate; CreateParams picks up the new style later.
  if (HandleAllocated()) RecreateWnd();
  UpdateScrollBars();
}

void TCustomGrid::SetFixedColor(TColor v) {
  fixedColor_ = v;
  Invalidate();
}

// Includes the line gap after each fixed column, so the result is the x at which the scrollable
// columns begin.
int TCustomGrid::FixedWidth() const {
  int w = 0;
  for (int i = 0; i < fixedCols_; ++i) w += ColWidths(i) + gridLineWidth_;
  return w;
}

int TCustomGrid::FixedHeight() const {
  int h = 0;
  for (int i = 0; i < fixedRows_; ++i) h += RowHeights(i) + gridLineWidth_;
  return h;
}

// The last top row that still fills the window, and the like for columns.
int TCustomGrid::MaxTopRow() const {
  // Adds up heights from the last row upwards until one no longer fits. With 5 rows, 1 of them
  // fixed, 25 pixels per row with its line and a client height of 120, the room is 95: rows 4, 3
  // and 2 take 75, row 1 would make it 100, so the result is 2.
  int room = ClientHeight() - FixedHeight();
  int r = rowCount_ - 1, used = 0;
  while (r >= fixedRows_) {
    used += RowHeights(r) + gridLineWidth_;
    if (used > room) break;
    --r;
  }
  // If not even the last row fits, r + 1 equals the row count and the clamp brings it back to the
  // last row; if all fit, the result is the first scrollable row.
  return std::clamp(r + 1, fixedRows_, rowCount_ - 1);
}

// The column counterpart of MaxTopRow, counted back from the last column.
int TCustomGrid::MaxLeftCol() const {
  int room = ClientWidth() - FixedWidth();
  int c = colCount_ - 1, used = 0;
  while (c >= fixedCols_) {
    used += ColWidths(c) + gridLineWidth_;
    if (used > room) break;
    --c;
  }
  return std::clamp(c + 1, fixedCols_, colCount_ - 1);
}

// Keeps the view off the fixed cells and stops it where the last row and column come fully into
// sight. It fires no event itself; SetTopRow and SetLeftCol compare before and after to decide on
// TopLeftChanged.
void TCustomGrid::ClampTopLeft() {
  topLeft_.X = std::clamp(topLeft_.X, fixedCols_, std::max(fixedCols_, MaxLeftCol()));
  topLeft_.Y = std::clamp(topLeft_.Y, fixedRows_, std::max(fixedRows_, MaxTopRow()));
}

// Counts only scrollable columns that fit whole, with their line gap. The result is 0 when the
// first one is already too wide, so callers that need a step or page size raise it to 1.
int TCustomGrid::VisibleColCount() const {
  int room = ClientWidth() - FixedWidth(), n = 0;
  for (int c = topLeft_.X; c < colCount_; ++c) {
    room -= ColWidths(c) + gridLineWidth_;
    if (room < 0) break;
    ++n;
  }
  return n;
}

int TCustomGrid::VisibleRowCount() const {
  int room = ClientHeight() - FixedHeight(), n = 0;
  for (int r = topLeft_.Y; r < rowCount_; ++r) {
    room -= RowHeights(r) + gridLineWidth_;
    if (room < 0) break;
    ++n;
  }
  return n;
}

// Any value may be passed, as it is clamped first; nothing is repainted or reported when the
// clamped row is the old one.
void TCustomGrid::SetTopRow(int v) {
  int old = topLeft_.Y;
  topLeft_.Y = v;
  ClampTopLeft();
  if (topLeft_.Y != old) TopLeftChanged();
}

void TCustomGrid::SetLeftCol(int v) {
  int old = topLeft_.X;
  topLeft_.X = v;
  ClampTopLeft();
  if (topLeft_.X != old) TopLeftChanged();
}

void TCustomGrid::TopLeftChanged() {
  UpdateScrollBars();
  Invalidate();
  if (OnTopLeftChanged) OnTopLeftChanged(this);
}

// Gives an empty rectangle for a cell outside the grid, scrolled away behind the fixed ones or
// starting beyond the client area. A cell partly in view gets its full rectangle, unclipped and
// without its line gap.
TRect TCustomGrid::CellRect(int ACol, int ARow) const {
  if (ACol < 0 || ACol >= colCount_ || ARow < 0 || ARow >= rowCount_) return TRect{};
  if ((ACol >= fixedCols_ && ACol < topLeft_.X) || (ARow >= fixedRows_ && ARow < topLeft_.Y)) return TRect{};
  // Fixed columns first, then from the left column on; rows the same.
  int x = 0;
  // After the last fixed column the walk jumps to the left column: with 1 fixed column and left
  // column 4 it visits 0, 4, 5 and so on.
  for (int c = fixedCols_ > 0 ? 0 : topLeft_.X; c < ACol; c = c + 1 == fixedCols_ ? topLeft_.X : c + 1)
    x += ColWidths(c) + gridLineWidth_;
  int y = 0;
  for (int r = fixedRows_ > 0 ? 0 : topLeft_.Y; r < ARow; r = r + 1 == fixedRows_ ? topLeft_.Y : r + 1)
    y += RowHeights(r) + gridLineWidth_;
  if (x >= ClientWidth() || y >= ClientHeight()) return TRect{};
  return TRect{x, y, x + ColWidths(ACol), y + RowHeights(ARow)};
}

// The line gap after a cell counts as part of it: with a width of 64 and a line of 1, X from 0 to
// 64 hits the first column and 65 the next. Fixed cells are reported too. If either direction
// misses, both results are -1.
TGridCoord TCustomGrid::MouseCoord(int X, int Y) const {
  TGridCoord out{-1, -1};
  if (X < 0 || Y < 0) return out;
  int x = 0;
  for (int c = fixedCols_ > 0 ? 0 : topLeft_.X; c < colCount_ && x < ClientWidth();
       c = c + 1 == fixedCols_ ? topLeft_.X : c + 1) {
    x += ColWidths(c) + gridLineWidth_;
    if (X < x) {
      out.X = c;
      break;
    }
  }
  int y = 0;
  for (int r = fixedRows_ > 0 ? 0 : topLeft_.Y; r < rowCount_ && y < ClientHeight();
       r = r + 1 == fixedRows_ ? topLeft_.Y : r + 1) {
    y += RowHeights(r) + gridLineWidth_;
    if (Y < y) {
      out.Y = r;
      break;
    }
  }
  if (out.X < 0 || out.Y < 0) return TGridCoord{-1, -1};
  return out;
}

void TCustomGrid::MouseToCell(int X, int Y, int& ACol, int& ARow) const {
  TGridCoord c = MouseCoord(X, Y);
  ACol = c.X;
  ARow = c.Y;
}

// Repaints the whole grid whichever cell is named, which is why InvalidateRow and InvalidateCol
// can pass 0 for the other index.
void TCustomGrid::InvalidateCell(int ACol, int ARow) {
  (void)ACol;
  (void)ARow;
  Invalidate();
}

void TCustomGrid::InvalidateRow(int ARow) { InvalidateCell(0, ARow); }
void TCustomGrid::InvalidateCol(int ACol) { InvalidateCell(ACol, 0); }

TGridRect TCustomGrid::Selection() const {
  // The anchor may lie on either side of the current cell, so the corners are put in order here.
  TGridRect r{std::min(cur_.X, anchor_.X), std::min(cur_.Y, anchor_.Y), std::max(cur_.X, anchor_.X),
              std::max(cur_.Y, anchor_.Y)};
  // With row selection the range spans all scrollable columns, wherever the current column is.
  if (options_.Contains(goRowSelect)) {
    r.Left = fixedCols_;
    r.Right = colCount_ - 1;
  }
  return r;
}

// Right and Bottom become the current cell, Left and Top the anchor. OnSelectCell is not asked and
// nothing is clamped, so the caller must pass cells within the grid.
void TCustomGrid::SetSelection(const TGridRect& r) {
  anchor_ = {r.Left, r.Top};
  cur_ = {r.Right, r.Bottom};
  ScrollIntoView(cur_.X, cur_.Y);
  Invalidate();
}

// The cell is allowed unless an OnSelectCell handler clears the flag.
bool TCustomGrid::SelectCell(int ACol, int ARow) {
  bool can = true;
  if (OnSelectCell) OnSelectCell(this, ACol, ARow, can);
  return can;
}

// Callers may pass a target beyond the edges, such as a page step past the last row; it stops at
// the nearest scrollable cell.
void TCustomGrid::FocusCell(int ACol, int ARow, bool extend) {
  ACol = std::clamp(ACol, fixedCols_, colCount_ - 1);
  ARow = std::clamp(ARow, fixedRows_, rowCount_ - 1);
  // Nothing to do if the cell is already current, unless a plain move has to collapse a range back
  // to that one cell.
  if (ACol == cur_.X && ARow == cur_.Y && (extend || anchor_ == cur_)) return;
  // A refusal keeps the current cell.
  if (!SelectCell(ACol, ARow)) return;
  cur_ = {ACol, ARow};
  // The anchor stays behind only when a range is being extended; otherwise the selection is the
  // new cell alone.
  if (!extend || !options_.Contains(goRangeSelect)) anchor_ = cur_;
  ScrollIntoView(ACol, ARow);
  Invalidate();
  // Comes last, so that a click handler already sees the new cell and scroll position.
  Click();
}

// Scrolls no further than needed to show the cell whole. With a fixed height of 25, rows of 25 and
// a client height of 120, moving from top row 1 to row 5 tries bottoms of 150 and 125, then 100
// fits with top row 3.
void TCustomGrid::ScrollIntoView(int ACol, int ARow) {
  TGridCoord old = topLeft_;
  if (ARow >= fixedRows_) {
    if (ARow < topLeft_.Y) topLeft_.Y = ARow;
    // Ends at the latest when the target is the top row itself, so a row taller than the window is
    // shown from its top.
    while (topLeft_.Y < ARow) {
      int bottom = FixedHeight();
      for (int r = topLeft_.Y; r <= ARow; ++r) bottom += RowHeights(r) + gridLineWidth_;
      if (bottom <= ClientHeight()) break;
      ++topLeft_.Y;
    }
  }
  // With row selection the current column has no bearing on the view, so the horizontal position
  // is left alone.
  if (ACol >= fixedCols_ && !options_.Contains(goRowSelect)) {
    if (ACol < topLeft_.X) topLeft_.X = ACol;
    while (topLeft_.X < ACol) {
      int right = FixedWidth();
      for (int c = topLeft_.X; c <= ACol; ++c) right += ColWidths(c) + gridLineWidth_;
      if (right <= ClientWidth()) break;
      ++topLeft_.X;
    }
  }
  if (!(old == topLeft_)) TopLeftChanged();
}

void TCustomGrid::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  // The inherited handling can use up the key by setting it to 0.
  if (Key == 0) return;
  bool ctrl = Shift.Contains(ssCtrl);
  // A row selection is never extended with Shift, even if goRangeSelect is set.
  bool extend = Shift.Contains(ssShift) && options_.Contains(goRangeSelect) && !options_.Contains(goRowSelect);
  // One row less than a full page, so that a row of the old page stays in sight.
  int page = std::max(1, VisibleRowCount() - 1);
  int col = cur_.X, row = cur_.Y;
  switch (Key) {
    case VK_UP: --row; break;
    case VK_DOWN: ++row; break;
    case VK_LEFT:
      // With whole rows selected there is no column to move to, so the arrow keys scroll sideways
      // instead.
      if (options_.Contains(goRowSelect)) {
        SetLeftCol(topLeft_.X - 1);
        Key = 0;
        return;
      }
      --col;
      break;
    case VK_RIGHT:
      if (options_.Contains(goRowSelect)) {
        SetLeftCol(topLeft_.X + 1);
        Key = 0;
        return;
      }
      ++col;
      break;
    case VK_PRIOR: row -= page; break;
    case VK_NEXT: row += page; break;
    case VK_HOME:
      // Without Ctrl, Home and End stay in the row; with Ctrl they go to the first or last
      // scrollable cell of the grid.
      if (ctrl) row = fixedRows_;
      col = fixedCols_;
      break;
    case VK_END:
      if (ctrl) row = rowCount_ - 1;
      col = colCount_ - 1;
      break;
    case VK_TAB:
      if (!options_.Contains(goTabs)) return;
      // Tab wraps at the row ends, and from the last cell to the first; Shift+Tab goes the other
      // way.
      if (Shift.Contains(ssShift)) {
        if (--col < fixedCols_) {
          col = colCount_ - 1;
          if (--row < fixedRows_) row = rowCount_ - 1;
        }
      } else if (++col >= colCount_) {
        col = fixedCols_;
        if (++row >= rowCount_) row = fixedRows_;
      }
      // Shift meant backwards here, so it must not stretch the selection as well.
      extend = false;
      break;
    default: return;
  }
  FocusCell(col, row, extend);
  // The key counts as used even if the cell stayed where it was or the move was refused.
  Key = 0;
}

// Finds the column whose right edge is within 2 pixels of X: a first column 64 wide is hit from 62
// to 66. The lowest matching index wins, and -1 means no edge or sizing not enabled.
int TCustomGrid::ColEdgeAt(int X) const {
  if (!options_.Contains(goColSizing)) return -1;
  for (int c = 0; c < colCount_; ++c) {
    TRect r = CellRect(c, 0);
    // CellRect gives zeros for a column out of view, which would otherwise look like an edge at 0.
    if (r.Right == 0 && r.Left == 0) continue;
    if (std::abs(X - r.Right) <= 2) return c;
  }
  return -1;
}

int TCustomGrid::RowEdgeAt(int Y) const {
  if (!options_.Contains(goRowSizing)) return -1;
  for (int r = 0; r < rowCount_; ++r) {
    TRect cr = CellRect(0, r);
    if (cr.Bottom == 0 && cr.Top == 0) continue;
    if (std::abs(Y - cr.Bottom) <= 2) return r;
  }
  return -1;
}

void TCustomGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (CanFocus() && !Focused()) SetFocus();
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  // Sizing at a fixed cell's edge.
  if (Y < FixedHeight()) {
    // Reached only over the fixed rows, so without any the columns can't be sized by mouse.
    int c = ColEdgeAt(X);
    if (c >= 0) {
      sizingCol_ = c;
      sizeStart_ = X;
      // The starting width is kept so that each move is measured from the start of the drag rather
      // than from the previous move.
      sizeStartExtent_ = ColWidths(c);
      return;
    }
  }
  if (X < FixedWidth()) {
    int r = RowEdgeAt(Y);
    if (r >= 0) {
      sizingRow_ = r;
      sizeStart_ = Y;
      sizeStartExtent_ = RowHeights(r);
      return;
    }
  }
  TGridCoord c = MouseCoord(X, Y);
  // A miss comes back as -1, which is below any fixed count, so this one test turns away both
  // misses and fixed cells.
  if (c.X < fixedCols_ || c.Y < fixedRows_) return;
  FocusCell(c.X, c.Y, Shift.Contains(ssShift));
  // Set after FocusCell, so dragging extends from the cell just clicked or, with Shift, from the
  // older anchor.
  selecting_ = options_.Contains(goRangeSelect) && !options_.Contains(goRowSelect);
}

void TCustomGrid::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  if (sizingCol_ >= 0) {
    // A width of 64 grabbed at X 130 and dragged to 150 becomes 84. The lower limit of 1 keeps a
    // drag from hiding the column.
    SetColWidths(sizingCol_, std::max(1, sizeStartExtent_ + X - sizeStart_));
    return;
  }
  if (sizingRow_ >= 0) {
    SetRowHeights(sizingRow_, std::max(1, sizeStartExtent_ + Y - sizeStart_));
    return;
  }
  if (selecting_) {
    TGridCoord c = MouseCoord(X, Y);
    // Outside the scrollable cells the selection stays as it last was; dragging there does not
    // scroll.
    if (c.X >= fixedCols_ && c.Y >= fixedRows_) FocusCell(c.X, c.Y, true);
    return;
  }
  TCursor want = crDefault;
  if (Y < FixedHeight() && ColEdgeAt(X) >= 0) want = crHSplit;
  if (X < FixedWidth() && RowEdgeAt(Y) >= 0) want = crVSplit;
  if (Cursor() != want) SetCursor(want);
}

void TCustomGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  // Releasing any button ends sizing and range selection.
  sizingCol_ = sizingRow_ = -1;
  selecting_ = false;
}

void TCustomGrid::BoundsChanged(bool sizeChanged) {
  TCustomControl::BoundsChanged(sizeChanged);
  if (!sizeChanged) return;
  // In a larger window the last possible top row and left column are smaller, so the old position
  // may leave empty space at the end.
  ClampTopLeft();
  UpdateScrollBars();
}

void TCustomGrid::DoEnter() {
  TCustomControl::DoEnter();
  // The focused cell and its rectangle are painted differently with and without focus, so both
  // entering and leaving need a repaint.
  Invalidate();
}

void TCustomGrid::DoExit() {
  TCustomControl::DoExit();
  Invalidate();
}

// The bars count rows and columns, not pixels. By the usual rule the largest reachable position is
// nMax - nPage + 1: with 20 rows, 1 fixed and 3 fitting, the range is 1 to 19 and the page 3,
// giving 17, the same as MaxTopRow.
void TCustomGrid::UpdateScrollBars() {
  if (!HandleAllocated()) return;
  if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) {
    TScrollInfo si;
    si.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
    int maxTop = MaxTopRow();
    si.nMin = fixedRows_;
    si.nMax = maxTop > fixedRows_ ? rowCount_ - 1 : fixedRows_;
    // When everything fits, the range is a single position and a page of 2 exceeds it, which
    // leaves nothing to scroll.
    si.nPage = maxTop > fixedRows_ ? static_cast<UINT>(std::max(1, VisibleRowCount())) : 2;
    si.nPos = topLeft_.Y;
    SetScrollInfo(SB_VERT, si, true);
  }
  if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) {
    TScrollInfo si;
    si.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
    int maxLeft = MaxLeftCol();
    si.nMin = fixedCols_;
    si.nMax = maxLeft > fixedCols_ ? colCount_ - 1 : fixedCols_;
    si.nPage = maxLeft > fixedCols_ ? static_cast<UINT>(std::max(1, VisibleColCount())) : 2;
    si.nPos = topLeft_.X;
    SetScrollInfo(SB_HORZ, si, true);
  }
}

// The low word of WParam is the scroll code and the high word the thumb position, already a row or
// column index because UpdateScrollBars set the range that way.
void TCustomGrid::ScrollMessage(TMessage& M, bool vertical) {
  int code = LOWORD(M.WParam);
  int pos = HIWORD(M.WParam);
  int now = vertical ? topLeft_.Y : topLeft_.X;
  int page = std::max(1, vertical ? VisibleRowCount() : VisibleColCount());
  int to = now;
  switch (code) {
    case SB_LINEUP: to = now - 1; break;
    case SB_LINEDOWN: to = now + 1; break;
    case SB_PAGEUP: to = now - page; break;
    case SB_PAGEDOWN: to = now + page; break;
    case SB_THUMBTRACK:
      // Without goThumbTracking the view waits for SB_THUMBPOSITION.
      if (!options_.Contains(goThumbTracking)) return;
      to = pos;
      break;
    case SB_THUMBPOSITION: to = pos; break;
    // Deliberately coarse targets: SetTopRow and SetLeftCol clamp 0 to the first scrollable index
    // and the full count to the last useful one.
    case SB_TOP: to = 0; break;
    case SB_BOTTOM: to = vertical ? rowCount_ : colCount_; break;
    default: return;
  }
  if (vertical)
    SetTopRow(to);
  else
    SetLeftCol(to);
}

void TCustomGrid::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETDLGCODE:
      // Asks for the arrow keys, which dialog-style navigation would otherwise use to move between
      // controls; Tab is claimed only with goTabs.
      Message.Result = DLGC_WANTARROWS;
      if (options_.Contains(goTabs)) Message.Result |= DLGC_WANTTAB;
      return;
    case CM_WANTSPECIALKEY:
      Message.Result = Message.WParam == VK_TAB && options_.Contains(goTabs) ? 1 : 0;
      return;
    case WM_VSCROLL: ScrollMessage(Message, true); return;
    case WM_HSCROLL: ScrollMessage(Message, false); return;
    default: break;
  }
  TCustomControl::Dispatch(Message);
}

void TCustomGrid::DrawCell(int ACol, int ARow, TRect ARect, TGridDrawState AState) {
  if (OnDrawCell) OnDrawCell(this, ACol, ARow, ARect, AState);
}

void TCustomGrid::Paint() {
  TCanvas* c = Canvas();
  TRect all = ClientRect();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  // Fills everything first, since the cells cover neither the line gaps nor the space after the
  // last row and column.
  c->FillRect(all);
  TGridRect sel = Selection();
  bool focused = Focused();
  // Rows and columns in view: the fixed ones, then from the top-left cell on.
  auto next = [](int i, int fixed, int first) { return i + 1 == fixed ? first : i + 1; };
  int lineW = gridLineWidth_;
  int right = 0, bottom = 0;
  int y = 0;
  // Goes on while a row starts inside the client area, so the last row painted may be cut off.
  for (int r = fixedRows_ > 0 ? 0 : topLeft_.Y; r < rowCount_ && y < all.Bottom; r = next(r, fixedRows_, topLeft_.Y)) {
    int h = RowHeights(r);
    int x = 0;
    for (int col = fixedCols_ > 0 ? 0 : topLeft_.X; col < colCount_ && x < all.Right;
         col = next(col, fixedCols_, topLeft_.X)) {
      int w = ColWidths(col);
      TRect cell{x, y, x + w, y + h};
      TGridDrawState st;
      bool fixed = col < fixedCols_ || r < fixedRows_;
      if (fixed) st.Include(gdFixed);
      bool inSel = !fixed && col >= sel.Left && col <= sel.Right && r >= sel.Top && r <= sel.Bottom;
      bool isFocus = !fixed && col == cur_.X && r == cur_.Y;
      if (isFocus && focused) st.Include(gdFocused);
      // The focused cell is drawn as selected only with goDrawFocusSelected or a row selection.
      if (inSel && (!isFocus || options_.Contains(goDrawFocusSelected) || options_.Contains(goRowSelect)))
        st.Include(gdSelected);
      // Reset for each cell, because the highlight colour or a drawing handler may have changed
      // the font for the one before.
      c->Font()->Assign(*Font());
      // Without DefaultDrawing the grid paints no background, edge or focus rectangle and leaves
      // the cell to DrawCell.
      if (DefaultDrawing) {
        if (fixed)
          c->Brush()->SetColor(fixedColor_);
        else if (st.Contains(gdSelected))
          c->Brush()->SetColor(clHighlight);
        else
          c->Brush()->SetColor(Color());
        if (st.Contains(gdSelected)) c->Font()->SetColor(clHighlightText);
        c->Brush()->SetStyle(bsSolid);
        c->FillRect(cell);
      }
      DrawCell(col, r, cell, st);
      if (DefaultDrawing && fixed) {
        TRect e = cell;
        c->DrawEdge(e, BDR_RAISEDINNER, BF_RECT);
      }
      if (DefaultDrawing && st.Contains(gdFocused) && !options_.Contains(goRowSelect)) c->DrawFocusRect(cell);
      x += w + lineW;
      right = std::max(right, x);
    }
    if (DefaultDrawing && focused && options_.Contains(goRowSelect) && r == cur_.Y) {
      // One rectangle round the scrollable part of the row, without the last line gap and cut at
      // the client edge.
      TRect rowRect{FixedWidth(), y, std::min(x - lineW, all.Right), y + h};
      c->DrawFocusRect(rowRect);
    }
    y += h + lineW;
    bottom = y;
  }
  // Grid lines: in the line gaps after each cell.
  if (lineW > 0) {
    c->Pen()->SetColor(clSilver);
    c->Pen()->SetWidth(1);
    int x = 0;
    for (int col = fixedCols_ > 0 ? 0 : topLeft_.X; col < colCount_ && x < all.Right;
         col = next(col, fixedCols_, topLeft_.X)) {
      // Now at the cell's right edge, where its gap begins: widths of 64 with a line of 1 put the
      // lines at 64 and 129.
      x += ColWidths(col);
      bool fixed = col < fixedCols_;
      // Fixed columns follow goFixedVertLine and the others goVertLine. If only the fixed lines
      // are on, a scrollable column still gets its line across the fixed rows, down to
      // FixedHeight.
      bool draw = fixed ? options_.Contains(goFixedVertLine) : options_.Contains(goVertLine);
      c->Pen()->SetColor(fixed ? clBlack : clSilver);
      if (draw || (fixed && options_.Contains(goFixedVertLine)))
        for (int k = 0; k < lineW; ++k) {
          c->MoveTo(x + k, options_.Contains(goVertLine) || fixed ? 0 : FixedHeight());
          c->LineTo(x + k, bottom);
        }
      else if (options_.Contains(goFixedVertLine) && fixedRows_ > 0)
        for (int k = 0; k < lineW; ++k) {
          c->MoveTo(x + k, 0);
          c->LineTo(x + k, FixedHeight());
        }
      x += lineW;
    }
    int yy = 0;
    for (int r = fixedRows_ > 0 ? 0 : topLeft_.Y; r < rowCount_ && yy < all.Bottom;
         r = next(r, fixedRows_, topLeft_.Y)) {
      yy += RowHeights(r);
      bool fixed = r < fixedRows_;
      c->Pen()->SetColor(fixed ? clBlack : clSilver);
      // The same choice for rows: with only the fixed lines on, a scrollable row gets its line
      // just across the fixed columns.
      if (fixed ? options_.Contains(goFixedHorzLine) : options_.Contains(goHorzLine))
        for (int k = 0; k < lineW; ++k) {
          c->MoveTo(0, yy + k);
          c->LineTo(right, yy + k);
        }
      else if (options_.Contains(goFixedHorzLine) && fixedCols_ > 0)
        for (int k = 0; k < lineW; ++k) {
          c->MoveTo(0, yy + k);
          c->LineTo(FixedWidth(), yy + k);
        }
      yy += lineW;
    }
  }
}

// ---------------------------------------------------------------- TStringGrid

TStringGrid::TStringGrid(TComponent* AOwner) : TDrawGrid(AOwner) {}

String TStringGrid::Cells(int ACol, int ARow) const {
  // Keys are row first, then column. find is used so that reading an unset cell gives an empty
  // string without adding an entry.
  auto it = cells_.find({ARow, ACol});
  return it == cells_.end() ? String() : it->second.text;
}

void TStringGrid::SetCells(int ACol, int ARow, const String& v) {
  // Adds the entry if it is new. The indices are not checked against the counts, so text may be
  // stored for cells the grid does not have at the moment.
  Cell& c = cells_[{ARow, ACol}];
  if (c.text == v) return;
  c.text = v;
  InvalidateCell(ACol, ARow);
}

TObject* TStringGrid::Objects(int ACol, int ARow) const {
  auto it = cells_.find({ARow, ACol});
  return it == cells_.end() ? nullptr : it->second.object;
}

// Stores just the pointer and repaints nothing, as the object has no part in the cell's drawing
// here.
void TStringGrid::SetObjects(int ACol, int ARow, TObject* v) { cells_[{ARow, ACol}].object = v; }

std::vector<String> TStringGrid::Rows(int ARow) const {
  std::vector<String> out;
  for (int c = 0; c < ColCount(); ++c) out.push_back(Cells(c, ARow));
  return out;
}

void TStringGrid::SetRows(int ARow, const std::vector<String>& v) {
  // A shorter list leaves the remaining cells as they were, and surplus strings are dropped.
  for (int c = 0; c < ColCount() && c < static_cast<int>(v.size()); ++c) SetCells(c, ARow, v[static_cast<size_t>(c)]);
}

std::vector<String> TStringGrid::Cols(int ACol) const {
  std::vector<String> out;
  for (int r = 0; r < RowCount(); ++r) out.push_back(Cells(ACol, r));
  return out;
}

void TStringGrid::SetCols(int ACol, const std::vector<String>& v) {
  for (int r = 0; r < RowCount() && r < static_cast<int>(v.size()); ++r) SetCells(ACol, r, v[static_cast<size_t>(r)]);
}

// Draws with the font and brush that Paint has just set for this cell. The text comes first, so
// anything the inherited DrawCell paints lies on top of it.
void TStringGrid::DrawCell(int ACol, int ARow, TRect ARect, TGridDrawState AState) {
  if (DefaultDrawing) {
    TCanvas* c = Canvas();
    c->TextRect(ARect, ARect.Left + 2, ARect.Top + 2, Cells(ACol, ARow));
  }
  TDrawGrid::DrawCell(ACol, ARow, ARect, AState);
}

// ---------------------------------------------------------------- streaming

namespace {
const TNames GridOptionNames = {"goFixedVertLine", "goFixedHorzLine", "goVertLine",      "goHorzLine",
                                "goRangeSelect",   "goDrawFocusSelected", "goRowSizing", "goColSizing",
                                "goRowMoving",     "goColMoving",     "goEditing",       "goTabs",
                                "goRowSelect",     "goAlwaysShowEditor", "goThumbTracking"};
const TNames ScrollStyleNames = {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"};

// ColWidths and RowHeights as the class library writes them: a list of numbers.
TPropInfo ExtentList(const char* name, bool cols) {
  return Custom(
      name,
      [cols, n = String(name)](TPersistent* o, const TFormValue& v, TReadContext& r) {
        auto* g = dynamic_cast<TCustomGrid*>(o);
        if (!g || v.Kind != TFormValue::vaList) r.Fail(v.Line, "list of numbers expected for " + n);
        // Entries are matched by position, and the setters ignore indices beyond the count, so the
        // column or row count has to be in place before the list is read.
        int i = 0;
        for (const TFormValue& e : v.List) {
          if (e.Kind != TFormValue::vaInteger) r.Fail(e.Line, "number expected in " + n);
          if (cols)
            g->SetColWidths(i++, static_cast<int>(e.Int));
          else
            g->SetRowHeights(i++, static_cast<int>(e.Int));
        }
      },
      [cols](TPersistent* o, TWriteContext&) -> std::optional<TFormValue> {
        auto* g = dynamic_cast<TCustomGrid*>(o);
        if (!g) return std::nullopt;
        int n = cols ? g->ColCount() : g->RowCount();
        int def = cols ? g->DefaultColWidth() : g->DefaultRowHeight();
        // All or nothing: widths of 64, 64 and 100 with a default of 64 are written as three
        // numbers, because reading goes by position. If all equal the default, the property is
        // left out.
        bool any = false;
        TFormValue list;
        list.Kind = TFormValue::vaList;
        for (int i = 0; i < n; ++i) {
          int e = cols ? g->ColWidths(i) : g->RowHeights(i);
          any = any || e != def;
          list.List.push_back(TFormValue::Integer(e));
        }
        if (!any) return std::nullopt;
        return list;
      });
}
}  // namespace

void RegisterGridsClasses() {
  // A local static is constructed once, so calling this function again registers nothing new.
  static const TRegisterClass<TCustomGrid, TWinControl> grid("TCustomGrid", {
      Int("ColCount", &TCustomGrid::ColCount, &TCustomGrid::SetColCount, 5),
      Int("RowCount", &TCustomGrid::RowCount, &TCustomGrid::SetRowCount, 5),
      Int("FixedCols", &TCustomGrid::FixedCols, &TCustomGrid::SetFixedCols, 1),
      Int("FixedRows", &TCustomGrid::FixedRows, &TCustomGrid::SetFixedRows, 1),
      Int("DefaultColWidth", &TCustomGrid::DefaultColWidth, &TCustomGrid::SetDefaultColWidth, 64),
      Int("DefaultRowHeight", &TCustomGrid::DefaultRowHeight, &TCustomGrid::SetDefaultRowHeight, 24),
      Int("GridLineWidth", &TCustomGrid::GridLineWidth, &TCustomGrid::SetGridLineWidth, 1),
      Set("Options", &TCustomGrid::Options, &TCustomGrid::SetOptions, GridOptionNames, DefaultGridOptions),
      Enum("ScrollBars", &TCustomGrid::ScrollBars, &TCustomGrid::SetScrollBars, ScrollStyleNames, ssBoth),
      Colour("FixedColor", &TCustomGrid::FixedColor, &TCustomGrid::SetFixedColor, clBtnFace),
      Bool("DefaultDrawing", &TCustomGrid::DefaultDrawing, true),
      ExtentList("ColWidths", true),
      ExtentList("RowHeights", false),
      Event("OnDrawCell", &TCustomGrid::OnDrawCell),
      Event("OnSelectCell", &TCustomGrid::OnSelectCell),
      Event("OnTopLeftChanged", &TCustomGrid::OnTopLeftChanged),
  });
  static const TRegisterClass<TDrawGrid, TCustomGrid> drawGrid("TDrawGrid", {});
  static const TRegisterClass<TStringGrid, TDrawGrid> stringGrid("TStringGrid", {});
}
