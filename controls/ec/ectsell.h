#pragma once
// The grid's selected cells: per column a list of row ranges (ascending, not
// touching), plus one pending rectangle while a selection is being dragged.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/runtime/classes.h"

enum TEcTblSelectionType { tstDeselectAll = 0, tstAdditional = 1 };

// Called once per selected range; answering false stops the walk.
using TSelectionIterator =
    std::function<bool(int RowNum1, int ColNum1, int RowNum2, int ColNum2, void* ExtraData)>;

class TEcSelectionList : public TObject {
public:
  struct TRange {
    std::int32_t First;
    std::int32_t Last;
  };

  TEcSelectionList(int RowCount, int ColCount);

  int RowCount() const { return rowCount_; }
  int ColCount() const { return colCount_; }
  void SetRowCount(int N);
  void SetColCount(int N);

  void SelectCell(int Row, int Col);
  void DeselectCell(int Row, int Col);
  void SelectCellRange(int Row1, int Col1, int Row2, int Col2);
  void DeselectCellRange(int Row1, int Col1, int Row2, int Col2);
  void SelectAll();
  void DeselectAll();

  void SetRangeAnchor(int Row, int Col, TEcTblSelectionType Action);
  void ExtendRange(int Row, int Col, bool Select);

  bool HaveSelection() const;
  bool IsCellSelected(int Row, int Col) const;
  void Iterate(const TSelectionIterator& Iterator, void* ExtraData);

  // The ranges of one column (empty when it has none).
  std::vector<TRange> Ranges(int Col) const;
  int ColumnsWithRanges() const { return activeCols_; }

private:
  using RangeList = std::vector<TRange>;

  bool Inside(int Row, int Col) const {
    return Row >= 0 && Row < rowCount_ && Col >= 0 && Col < colCount_;
  }
  void AddRows(int Col, int R1, int R2);
  void RemoveRows(int Col, int R1, int R2);
  void CommitPending();

  int rowCount_ = 0;
  int colCount_ = 0;
  std::vector<std::unique_ptr<RangeList>> cols_;  // null: no range in the column
  int activeCols_ = 0;
  int anchorRow_ = 0, anchorCol_ = 0, endRow_ = 0, endCol_ = 0;
  int minRow_ = 0, maxRow_ = 0, minCol_ = 0, maxCol_ = 0;
  bool pendingSelects_ = true;
  bool noPending_ = true;
};
