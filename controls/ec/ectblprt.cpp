/*
 * Keeps the row and column layout of a table plus its colour and grid pen settings, and reports
 * changes to listeners. Rows are sparse: only a row that differs from the default owns a heap
 * record, and the rest are answered from defaults. Columns are real objects owned in order, each
 * numbered by its position and sharing the collection's change handler. Default cells are held by
 * reference count and tied to one table. Colour and pen setters notify only when a value really
 * changes, while their Assign methods always notify.
 */
#include "controls/ec/ectblprt.h"

#include <algorithm>

#include "controls/ec/ecdata.h"
#include "controls/ec/ectcell.h"

namespace {
// Message ids passed to TableErrorRes, not the limits themselves; the code tests against
// MaxRecordRow and MaxColumns.
constexpr WORD SCTableMaxRows = 30259;
constexpr WORD SCTableMaxColumns = 30260;
}  // namespace

// ---------------------------------------------------------------- rows

TEcTableRows::TEcTableRows() = default;

TEcTableRows::~TEcTableRows() {
  // The array stores untyped pointers, so the records must be cast and deleted here.
  rows_.ForAll([](int, void* p, void*) { delete static_cast<Rec*>(p); return true; }, false, nullptr);
}

// Valid rows run from 0 to limit_ - 1, and an insertion may also name limit_ to add at the end.
// With limit_ 5, row 5 passes for an insert but raises the error for any other use.
void TEcTableRows::Check(int Row, bool ForInsert) const {
  if (Row < 0 || Row > limit_ || (!ForInsert && Row == limit_)) TableErrorRes(SCTableRowOutOfBounds);
}

// Null means the row uses the defaults, either because it has no record or because it lies past
// MaxRecordRow. Callers run Check first, as negative rows are not filtered here.
TEcTableRows::Rec* TEcTableRows::RecOf(int Row) const {
  if (Row > MaxRecordRow || records_ == 0) return nullptr;
  return static_cast<Rec*>(rows_.GetItem(Row));
}

// Keeps records_ equal to the number of live records, which RecOf, Insert and Delete rely on to
// skip the array when it is zero.
void TEcTableRows::Drop(int Row) {
  if (Rec* r = RecOf(Row)) {
    delete r;
    rows_.PutItem(Row, nullptr);
    --records_;
  }
}

void TEcTableRows::SetLimit(int Count) {
  // A table has at least one row, so a count of 0 or less becomes 1.
  Count = std::max(Count, 1);
  if (Count == limit_) return;
  limit_ = Count;
  Notify(-2, 0, taGeneral);
}

void TEcTableRows::SetDefHeight(int Height) {
  if (Height <= 0 || Height == defHeight_) return;
  defHeight_ = Height;
  Notify(0, 0, taAll);
}

void TEcTableRows::GetRow(int Row, TRowStyle& RowStyle) const {
  Check(Row);
  const Rec* r = RecOf(Row);
  // A stored height of -1 means "use the default", which lets a hidden row have a record and still
  // follow later changes of defHeight_.
  RowStyle.Height = (r && r->Height != -1) ? r->Height : defHeight_;
  RowStyle.Hidden = r && r->Hidden;
}

int TEcTableRows::GetRowHeight(int Row) const {
  TRowStyle s;
  GetRow(Row, s);
  return s.Height;
}

bool TEcTableRows::GetRowHidden(int Row) const {
  TRowStyle s;
  GetRow(Row, s);
  return s.Hidden;
}

bool TEcTableRows::GetRowIsSpecial(int Row) const {
  Check(Row);
  return RecOf(Row) != nullptr;
}

void TEcTableRows::SetRow(int Row, const TRowStyle& RowStyle) {
  Check(Row);
  if (Row > MaxRecordRow) return;
  const int h = Normal(RowStyle.Height);
  // A visible row of default height needs no record, so it is reset instead of stored. The other
  // setters keep the same rule, which is what makes GetRowIsSpecial a plain test for a record.
  if (!RowStyle.Hidden && h == -1) {
    Reset(Row);
    return;
  }
  Rec* r = RecOf(Row);
  if (!r) {
    r = new Rec{};
    rows_.PutItem(Row, r);
    ++records_;
  }
  r->Height = h;
  r->Hidden = RowStyle.Hidden;
  Notify(Row, 0, taSingle);
}

void TEcTableRows::SetRowHeight(int Row, int Height) {
  Check(Row);
  if (Row > MaxRecordRow) return;
  const int h = Normal(Height);
  if (Rec* r = RecOf(Row)) {
    if (r->Height == h) return;
    // Returning to the default height frees the record only if the row is visible; a hidden row
    // must keep its record to stay hidden.
    if (h == -1 && !r->Hidden) {
      Drop(Row);
    } else {
      r->Height = h;
    }
  } else {
    if (h == -1) return;
    rows_.PutItem(Row, new Rec{h, false});
    ++records_;
  }
  Notify(Row, 0, taSingle);
}

void TEcTableRows::SetRowHidden(int Row, bool Hidden) {
  Check(Row);
  if (Row > MaxRecordRow) return;
  if (Rec* r = RecOf(Row)) {
    if (r->Hidden == Hidden) return;
    // Showing a row whose height is -1 leaves nothing to remember, so the record goes. With a
    // height of 40 it stays and only the flag changes.
    if (!Hidden && r->Height == -1) {
      Drop(Row);
    } else {
      r->Hidden = Hidden;
    }
  } else {
    if (!Hidden) return;
    rows_.PutItem(Row, new Rec{-1, true});
    ++records_;
  }
  Notify(Row, 0, taSingle);
}

void TEcTableRows::Reset(int Row) {
  Check(Row);
  if (Row > MaxRecordRow) return;
  Drop(Row);
  Notify(Row, 0, taSingle);
}

void TEcTableRows::Insert(int Row, const TRowStyle& RowStyle) {
  if (Row > MaxRecordRow) TableErrorRes(SCTableMaxRows);
  Check(Row, true);
  const int h = Normal(RowStyle.Height);
  Rec* r = (RowStyle.Hidden || h != -1) ? new Rec{h, RowStyle.Hidden} : nullptr;
  // Even a default row must shift the records after it, so a null is inserted whenever records
  // exist. With no records there is nothing to shift.
  if (r || records_ > 0) rows_.Insert(Row, r);
  if (r) ++records_;
  ++limit_;
  // Both notifications follow the update of limit_, so listeners already see the new row count,
  // and the general one precedes the insert.
  Notify(-2, 0, taGeneral);
  Notify(Row, 0, taInsert);
}

void TEcTableRows::Delete(int Row) {
  Check(Row);
  if (Row > MaxRecordRow) return;
  // The record must be freed before its slot is removed, otherwise the pointer would be lost and
  // records_ would be too high.
  Drop(Row);
  if (records_ > 0) rows_.Delete(Row);
  limit_ = std::max(limit_ - 1, 1);
  Notify(-2, 0, taGeneral);
  Notify(Row, 0, taDelete);
}

void TEcTableRows::Exchange(int Row1, int Row2) {
  Check(Row1);
  Check(Row2);
  if (Row1 == Row2 || Row1 > MaxRecordRow || Row2 > MaxRecordRow) return;
  // Swapping pointers, null ones included, moves the styles without changing records_.
  rows_.Exchange(Row1, Row2);
  Notify(Row1, Row2, taExchange);
}

// Returns all rows to the default style; the row count and default height stay as they are.
void TEcTableRows::Clear() {
  rows_.ForAll([](int, void* p, void*) { delete static_cast<Rec*>(p); return true; }, false, nullptr);
  rows_.Clear();
  records_ = 0;
  Notify(0, 0, taAll);
}

void TEcTableRows::rwScaleHeights(int M, int D) {
  if (D == 0) return;
  defHeight_ = EcMulDiv(defHeight_, M, D);
  rows_.ForAll(
      [M, D](int, void* p, void*) {
        auto* r = static_cast<Rec*>(p);
        // Rows marked -1 are skipped because they pick up the scaled default. With M 3 and D 2, a
        // height of 20 becomes 30 while -1 stays -1.
        if (r->Height != -1) r->Height = EcMulDiv(r->Height, M, D);
        return true;
      },
      false, nullptr);
}

// ---------------------------------------------------------------- columns

TEcTableColumn::~TEcTableColumn() {
  if (defCell_) defCell_->DecRefs();
}

void TEcTableColumn::SetWidth(int Value) {
  if (Value == width_) return;
  width_ = Value;
  Notify();
}

void TEcTableColumn::SetHidden(bool Value) {
  if (Value == hidden_) return;
  hidden_ = Value;
  Notify();
}

void TEcTableColumn::SetDefCell(TEcBaseTableCell* Cell) {
  if (Cell == defCell_) return;
  // A cell already referenced under another table is refused silently. An unreferenced one is
  // adopted by this table below before its first reference is taken.
  if (Cell && Cell->RefCount() > 0 && Cell->Table() != table_) return;
  if (defCell_) defCell_->DecRefs();
  defCell_ = Cell;
  if (Cell) {
    if (Cell->RefCount() == 0) Cell->SetTable(table_);
    Cell->IncRefs();
  }
  Notify();
}

void TEcTableColumn::Assign(const TEcTableColumn& Source) {
  width_ = Source.width_;
  hidden_ = Source.hidden_;
  SetDefCell(Source.defCell_);
}

void TEcTableColumn::tcNotifyCellDeletion(const TComponent* Cell) {
  // The cell is already being deleted, so the pointer is just cleared, with no DecRefs.
  if (Cell && Cell == static_cast<TComponent*>(defCell_)) defCell_ = nullptr;
}

TEcTableColumns::TEcTableColumns(TEcTableAncestor* Table, int Count) : table_(Table) {
  for (int i = 0; i < Count; ++i) {
    cols_.push_back(std::make_unique<TEcTableColumn>(Table));
    cols_.back()->number_ = i;
  }
}

TEcTableColumns::~TEcTableColumns() {
  // Detaches the handler first so that no column can call it during teardown.
  SetOnColumnChanged(nullptr);
  cols_.clear();
}

TEcTableColumn* TEcTableColumns::GetCol(int Index) const {
  return (Index >= 0 && Index < Count()) ? cols_[static_cast<size_t>(Index)].get() : nullptr;
}
int TEcTableColumns::GetWidth(int Index) const {
  auto* c = GetCol(Index);
  return c ? c->Width() : 0;
}
// A column that doesn't exist counts as hidden and has width 0, so callers need no range check.
bool TEcTableColumns::GetHidden(int Index) const {
  auto* c = GetCol(Index);
  return c ? c->Hidden() : true;
}
TEcBaseTableCell* TEcTableColumns::GetDefaultCell(int Index) const {
  auto* c = GetCol(Index);
  return c ? c->DefaultCell() : nullptr;
}
void TEcTableColumns::SetWidth(int Index, int Width) {
  if (auto* c = GetCol(Index)) c->SetWidth(Width);
}
void TEcTableColumns::SetHidden(int Index, bool Hidden) {
  if (auto* c = GetCol(Index)) c->SetHidden(Hidden);
}
void TEcTableColumns::SetDefaultCell(int Index, TEcBaseTableCell* Cell) {
  if (auto* c = GetCol(Index)) c->SetDefCell(Cell);
}
void TEcTableColumns::SetCol(int Index, const TEcTableColumn& Column) {
  if (auto* c = GetCol(Index)) c->Assign(Column);
}

// Takes charge of the column on failure: a rejected one is deleted here, so callers must not touch
// it after false. An accepted column gets the shared handler but is not yet stored.
bool TEcTableColumns::Accept(TEcTableColumn* Column) {
  if (Count() >= MaxColumns) {
    delete Column;
    TableErrorRes(SCTableMaxColumns);
  }
  if (!Column || Column->table_ != table_ || typeid(*Column) != typeid(TEcTableColumn)) {
    delete Column;
    return false;
  }
  Column->OnColumnChanged = onChanged_;
  return true;
}

void TEcTableColumns::Append(TEcTableColumn* Column) {
  if (!Accept(Column)) return;
  Column->number_ = Count();
  cols_.emplace_back(Column);
  Notify(Column->number_, 0, taInsert);
}

// Index must name an existing column; adding at the end is the job of Append. The column passed in
// is owned from the call on, so a bad index deletes it.
void TEcTableColumns::Insert(int Index, TEcTableColumn* Column) {
  if (Index < 0 || Index >= Count()) {
    delete Column;
    return;
  }
  if (!Accept(Column)) return;
  cols_.insert(cols_.begin() + Index, std::unique_ptr<TEcTableColumn>(Column));
  Renumber();
  Notify(Index, 0, taInsert);
}

void TEcTableColumns::Delete(int Index) {
  if (Index < 0 || Index >= Count()) return;
  cols_.erase(cols_.begin() + Index);
  Renumber();
  Notify(Index, 0, taDelete);
}

void TEcTableColumns::Exchange(int Index1, int Index2) {
  if (Index1 == Index2 || !GetCol(Index1) || !GetCol(Index2)) return;
  std::swap(cols_[static_cast<size_t>(Index1)], cols_[static_cast<size_t>(Index2)]);
  // Positions have changed, so number_ must be brought back in line before listeners are told.
  Renumber();
  Notify(Index1, Index2, taExchange);
}

void TEcTableColumns::Clear() {
  cols_.clear();
  Notify(0, 0, taAll);
}

void TEcTableColumns::SetCount(int NewCount) {
  // Resizing works one column at a time from the end, so each step sends its own notification.
  // Going from 3 to 5 sends taInsert for 3 and then 4.
  if (NewCount < 1 || NewCount == Count()) return;
  while (Count() > NewCount) Delete(Count() - 1);
  while (Count() < NewCount) Append(new TEcTableColumn(table_));
}

// Stores the handler for columns accepted later as well as giving it to the present ones.
void TEcTableColumns::SetOnColumnChanged(const TEcRowsChangedEvent& Handler) {
  onChanged_ = Handler;
  for (auto& c : cols_) c->OnColumnChanged = Handler;
}

void TEcTableColumns::tcNotifyCellDeletion(const TComponent* Cell) {
  for (auto& c : cols_) c->tcNotifyCellDeletion(Cell);
}

void TEcTableColumns::Renumber() {
  for (size_t i = 0; i < cols_.size(); ++i) cols_[i]->number_ = static_cast<int>(i);
}

// ---------------------------------------------------------------- colours and pens

void TEcTableColors::Set(int i, TColor v) {
  if (c_[i] == v) return;
  c_[i] = v;
  if (OnChange) OnChange(this);
}

void TEcTableColors::Assign(const TEcTableColors& Source) {
  std::copy(std::begin(Source.c_), std::end(Source.c_), std::begin(c_));
  if (OnChange) OnChange(this);
}

void TEcGridPen::SetNormalColor(TColor v) {
  if (v != normal_) { normal_ = v; Notify(); }
}
void TEcGridPen::SetSecondColor(TColor v) {
  if (v != second_) { second_ = v; Notify(); }
}
void TEcGridPen::SetStyle(TPenStyle v) {
  if (v != style_) { style_ = v; Notify(); }
}
void TEcGridPen::SetEffect(TGridEffect v) {
  if (v != effect_) { effect_ = v; Notify(); }
}
// Copies the fields directly rather than through the setters, giving one notification instead of
// up to four.
void TEcGridPen::Assign(const TEcGridPen& Source) {
  normal_ = Source.normal_;
  second_ = Source.second_;
  style_ = Source.style_;
  effect_ = Source.effect_;
  Notify();
}

// These defaults are set before SetOnCfgChanged can attach a handler, so no owner hears of them.
TEcGridPenSet::TEcGridPenSet() {
  normal_.SetStyle(psDot);
  locked_.SetEffect(ge3D);
  focused_.SetNormalColor(clBlack);
  unfocused_.SetNormalColor(clBlack);
  unfocused_.SetStyle(psDash);
}

void TEcGridPenSet::Assign(TEcGridPenSet& Source) {
  normal_.Assign(Source.normal_);
  locked_.Assign(Source.locked_);
  focused_.Assign(Source.focused_);
  unfocused_.Assign(Source.unfocused_);
}

// All four pens share one handler, so assigning a whole set calls it once per pen.
void TEcGridPenSet::SetOnCfgChanged(const TNotifyEvent& Handler) {
  normal_.OnChange = locked_.OnChange = focused_.OnChange = unfocused_.OnChange = Handler;
}
