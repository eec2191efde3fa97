/*
 * Declares the layout and look that a grid works from. Rows are sparse: a limit and a default
 * height describe them, and a record exists only for a row that departs from the default. Columns
 * are full objects, owned by a list that also knows their table. Rows and columns report changes
 * with the same callback type, which carries two indexes and an action, while colours and pens
 * send a plain notification with only the sender.
 */
#pragma once
// The grid's rows, columns, state colours and grid-line pens. Each reports
// every change through one notification that the grid connects to itself.
#include <functional>
#include <memory>
#include <vector>

#include "controls/ec/ecspary.h"
#include "controls/ec/ectcmmn.h"

// Only pointers to the cell are used in this header, so a forward declaration is enough.
class TEcBaseTableCell;

using TEcRowsChangedEvent = std::function<void(TObject* Sender, int RowNum1, int RowNum2, TEcTblActions Action)>;

class TEcTableRows : public TPersistent {
public:
  static constexpr int MaxRecordRow = 319999;
  TEcTableRows();
  ~TEcTableRows() override;

  int Limit() const { return limit_; }
  void SetLimit(int Count);
  int DefHeight() const { return defHeight_; }
  void SetDefHeight(int Height);

  void GetRow(int Row, TRowStyle& RowStyle) const;
  int GetRowHeight(int Row) const;
  bool GetRowHidden(int Row) const;
  bool GetRowIsSpecial(int Row) const;
  void SetRow(int Row, const TRowStyle& RowStyle);
  void SetRowHeight(int Row, int Height);
  void SetRowHidden(int Row, bool Hidden);
  void Reset(int Row);
  void Insert(int Row, const TRowStyle& RowStyle);
  // The new row takes index limit_, so with the initial limit of 10 it becomes row 10. Insert
  // therefore has to accept a position equal to the limit.
  void Append(const TRowStyle& RowStyle) { Insert(limit_, RowStyle); }
  void Delete(int Row);
  void Exchange(int Row1, int Row2);
  void Clear();
  void rwScaleHeights(int M, int D);
  int RecordCount() const { return records_; }
  // True when no row has a record (every row visible at the default height).
  bool AllPlain() const { return records_ == 0; }

  TEcRowsChangedEvent OnRowsChanged;

private:
  struct Rec {
    int Height;
    bool Hidden;
  };
  void Check(int Row, bool ForInsert = false) const;
  // Folds a height that is not positive, or that equals the default, into -1. With the default at
  // 30, both 0 and 30 become -1, while 45 stays 45.
  int Normal(int Height) const { return (Height <= 0 || Height == defHeight_) ? -1 : Height; }
  Rec* RecOf(int Row) const;
  void Drop(int Row);
  // The handler is optional. The test matters because calling an empty std::function throws.
  void Notify(int R1, int R2, TEcTblActions A) {
    if (OnRowsChanged) OnRowsChanged(this, R1, R2, A);
  }
  int limit_ = 10;
  int defHeight_ = 30;
  TEcSparseArray rows_;
  // AllPlain relies on this count alone, so code that adds or drops a row record must keep it in
  // step.
  int records_ = 0;
};

class TEcTableColumns;

class TEcTableColumn : public TPersistent {
public:
  explicit TEcTableColumn(TEcTableAncestor* Table) : table_(Table) {}
  ~TEcTableColumn() override;
  int Width() const { return width_; }
  void SetWidth(int Value);
  bool Hidden() const { return hidden_; }
  void SetHidden(bool Value);
  TEcBaseTableCell* DefaultCell() const { return defCell_; }
  void SetDefCell(TEcBaseTableCell* Cell);
  void Assign(const TEcTableColumn& Source);
  void tcNotifyCellDeletion(const TComponent* Cell);
  int Number() const { return number_; }
  TEcTableAncestor* Table() const { return table_; }

  TEcRowsChangedEvent OnColumnChanged;

private:
  friend class TEcTableColumns;
  // The sender is the column itself, not the list, and its own number goes out as the first index.
  // The second index is a fixed 0, as only one column is concerned.
  void Notify() {
    if (OnColumnChanged) OnColumnChanged(this, number_, 0, taSingle);
  }
  int width_ = 150;
  bool hidden_ = false;
  TEcBaseTableCell* defCell_ = nullptr;
  // Position reported by Notify. There is no public setter; the friend TEcTableColumns is the
  // class that can write it from outside.
  int number_ = 0;
  TEcTableAncestor* table_;
};

class TEcTableColumns : public TPersistent {
public:
  static constexpr int MaxColumns = 134217727;
  TEcTableColumns(TEcTableAncestor* Table, int Count);
  ~TEcTableColumns() override;

  int Count() const { return static_cast<int>(cols_.size()); }
  TEcTableColumn* GetCol(int Index) const;
  int GetWidth(int Index) const;
  bool GetHidden(int Index) const;
  TEcBaseTableCell* GetDefaultCell(int Index) const;
  void SetWidth(int Index, int Width);
  void SetHidden(int Index, bool Hidden);
  void SetDefaultCell(int Index, TEcBaseTableCell* Cell);
  void SetCol(int Index, const TEcTableColumn& Column);
  // Takes ownership of Column when it is accepted; frees it otherwise.
  void Append(TEcTableColumn* Column);
  void Insert(int Index, TEcTableColumn* Column);
  void Delete(int Index);
  void Exchange(int Index1, int Index2);
  void Clear();
  void SetCount(int Count);
  void SetOnColumnChanged(const TEcRowsChangedEvent& Handler);
  void tcNotifyCellDeletion(const TComponent* Cell);

private:
  void Renumber();
  // Sends the list as the sender, unlike a column's own notification, so a handler shared by both
  // must not assume one sender type.
  void Notify(int C1, int C2, TEcTblActions A) {
    if (onChanged_) onChanged_(this, C1, C2, A);
  }
  bool Accept(TEcTableColumn* Column);
  TEcTableAncestor* table_;
  // The list owns its columns. A raw column pointer stays good when the vector reallocates, but
  // not after its element is erased or replaced.
  std::vector<std::unique_ptr<TEcTableColumn>> cols_;
  TEcRowsChangedEvent onChanged_;
};

class TEcTableColors : public TPersistent {
public:
  TColor Locked() const { return c_[0]; }
  TColor LockedText() const { return c_[1]; }
  TColor ActiveFocused() const { return c_[2]; }
  TColor ActiveFocusedText() const { return c_[3]; }
  TColor ActiveUnfocused() const { return c_[4]; }
  TColor ActiveUnfocusedText() const { return c_[5]; }
  TColor Editing() const { return c_[6]; }
  TColor EditingText() const { return c_[7]; }
  TColor Selected() const { return c_[8]; }
  TColor SelectedText() const { return c_[9]; }
  void SetLocked(TColor v) { Set(0, v); }
  void SetLockedText(TColor v) { Set(1, v); }
  void SetActiveFocused(TColor v) { Set(2, v); }
  void SetActiveFocusedText(TColor v) { Set(3, v); }
  void SetActiveUnfocused(TColor v) { Set(4, v); }
  void SetActiveUnfocusedText(TColor v) { Set(5, v); }
  void SetEditing(TColor v) { Set(6, v); }
  void SetEditingText(TColor v) { Set(7, v); }
  void SetSelected(TColor v) { Set(8, v); }
  void SetSelectedText(TColor v) { Set(9, v); }
  void Assign(const TEcTableColors& Source);

  TNotifyEvent OnChange;

private:
  void Set(int i, TColor v);
  // Backgrounds and text colours alternate: a state's background sits at an even index and its
  // text colour at the next one, as with Editing at 6 and EditingText at 7. The accessors use
  // literal indexes, so changing the order here would give states the wrong defaults.
  TColor c_[10] = {clBtnFace,   clWindowText,    clHighlight, clHighlightText, clHighlight,
                   clHighlightText, clBtnFace, clWindowText, clHighlight, clHighlightText};
};

enum TGridEffect : std::uint8_t { geNone, geVertical, geHorizontal, geBoth, ge3D };

class TEcGridPen : public TPersistent {
public:
  TColor NormalColor() const { return normal_; }
  TColor SecondColor() const { return second_; }
  TPenStyle Style() const { return style_; }
  TGridEffect Effect() const { return effect_; }
  void SetNormalColor(TColor v);
  void SetSecondColor(TColor v);
  void SetStyle(TPenStyle v);
  void SetEffect(TGridEffect v);
  void Assign(const TEcGridPen& Source);

  TNotifyEvent OnChange;

private:
  // Passes the pen itself as the sender, so a handler shared by several pens can tell which one
  // changed.
  void Notify() {
    if (OnChange) OnChange(this);
  }
  TColor normal_ = clBtnShadow;
  TColor second_ = clBtnHighlight;
  TPenStyle style_ = psSolid;
  TGridEffect effect_ = geBoth;
};

class TEcGridPenSet : public TPersistent {
public:
  TEcGridPenSet();
  // The accessors return pointers to member pens. Callers must not delete them or keep them longer
  // than the set.
  TEcGridPen* NormalGrid() { return &normal_; }
  TEcGridPen* LockedGrid() { return &locked_; }
  TEcGridPen* CellWhenFocused() { return &focused_; }
  TEcGridPen* CellWhenUnfocused() { return &unfocused_; }
  // Source is not const because the pen accessors are not const members and could not be called on
  // a const set.
  void Assign(TEcGridPenSet& Source);
  void SetOnCfgChanged(const TNotifyEvent& Handler);

private:
  TEcGridPen normal_, locked_, focused_, unfocused_;
};
