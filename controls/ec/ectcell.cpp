/*
 * Implements the grid's cells and the sparse store of settings for single addresses. A cell's
 * colour and font are either its own or borrowed from the grid, fetched by window message once the
 * grid has a window. ResolveAttributes merges cell and grid settings; Paint offers the drawing to
 * an owner-draw handler and otherwise calls tcPaint, which descendants override for text, column
 * heads and row heads. A reference count binds a cell to one grid: the store raises it for each
 * address that names the cell, and the last release detaches it.
 */
#include "controls/ec/ectcell.h"

#include "platform/runtime/typinfo.h"
#include "platform/visual/typinfo_graphics.h"

#include <algorithm>

// ---------------------------------------------------------------- cell base

TEcBaseTableCell::TEcBaseTableCell(TComponent* AOwner)
    : TEcTableCellAncestor(AOwner), font_(std::make_unique<TFont>()) {
  // GetFont hands out the font object itself, so callers can change it directly. This handler is
  // how the cell hears of that.
  font_->OnChange = [this](TObject* s) { tcFontHasChanged(s); };
}

TEcBaseTableCell::~TEcBaseTableCell() {
  // The grid forgets the cell: at once when it has a window, else through the
  // free notification that the component's destruction sends (kept for that).
  if (TableHasWindow()) table_->Perform(ctimRemoveCell, 0, reinterpret_cast<LPARAM>(this));
  if (table_) table_->tbExcludeCell(this);
  // The handler captures this, so it is cut off before the members are destroyed.
  font_->OnChange = nullptr;
}

bool TEcBaseTableCell::TableHasWindow() const { return table_ && table_->HandleAllocated(); }

// Returns 0 when the grid has no window. As 0 is also a valid row or column, the heads test
// TableHasWindow before they ask for a position.
LRESULT TEcBaseTableCell::Query(UINT Msg) { return TableHasWindow() ? table_->Perform(Msg, 0, 0) : 0; }

// Without a window the pending flag stays set, and GetColor tries again at its next call.
void TEcBaseTableCell::FetchColor() {
  if (!TableHasWindow()) return;
  color_ = static_cast<TColor>(table_->Perform(ctimQueryColor, 0, 0));
  colorPending_ = false;
}

// The fetching flag silences tcFontHasChanged during Assign, which would otherwise mark the
// borrowed font as the cell's own. The font stays pending until the grid really returns one.
void TEcBaseTableCell::FetchFont() {
  fetchingFont_ = true;
  if (TableHasWindow()) {
    if (auto* f = reinterpret_cast<TFont*>(table_->Perform(ctimQueryFont, 0, 0))) {
      font_->Assign(*f);
      fontPending_ = false;
      tableFont_ = true;
    }
  }
  fetchingFont_ = false;
}

TColor TEcBaseTableCell::GetColor() {
  if (tableColor_ && colorPending_) FetchColor();
  return color_;
}

TFont* TEcBaseTableCell::GetFont() {
  if (tableFont_ && fontPending_) FetchFont();
  return font_.get();
}

void TEcBaseTableCell::tcFontHasChanged(TObject*) {
  if (fetchingFont_) return;
  // A direct change makes the font the cell's own.
  tableFont_ = false;
  tcDoCfgChanged();
}

void TEcBaseTableCell::SetColor(TColor Value) {
  if (Value == color_) return;
  color_ = Value;
  // With both flags cleared, GetColor returns the new value and no longer asks the grid.
  tableColor_ = false;
  colorPending_ = false;
  tcDoCfgChanged();
}

// A null Value keeps the present font settings but still makes them the cell's own. The flag
// around Assign holds back the font's own event, so the change is reported once, at the end.
void TEcBaseTableCell::SetFont(const TFont* Value) {
  if (Value) {
    fetchingFont_ = true;
    font_->Assign(*Value);
    fetchingFont_ = false;
  }
  fontPending_ = false;
  tableFont_ = false;
  tcDoCfgChanged();
}

void TEcBaseTableCell::SetMargin(int Value) {
  if (Value < 0 || Value == margin_) return;
  margin_ = Value;
  tcDoCfgChanged();
}

void TEcBaseTableCell::SetTextHiColor(TColor Value) {
  if (Value == textHiColor_) return;
  textHiColor_ = Value;
  tcDoCfgChanged();
}

void TEcBaseTableCell::SetAccess(TEcTblAccess Value) {
  if (Value == access_) return;
  access_ = Value;
  tcDoCfgChanged();
}

void TEcBaseTableCell::SetAdjust(TEcTblAdjust Value) {
  if (Value == adjust_) return;
  adjust_ = Value;
  tcDoCfgChanged();
}

void TEcBaseTableCell::SetTextStyle(TEcTextStyle Value) {
  if (Value == textStyle_) return;
  textStyle_ = Value;
  tcDoCfgChanged();
}

// Switching on asks the grid for its colour at once. If there is no window yet, the request stays
// pending for GetColor.
void TEcBaseTableCell::SetTableColor(bool Value) {
  if (Value == tableColor_) return;
  colorPending_ = false;
  tableColor_ = Value;
  if (Value) {
    colorPending_ = true;
    FetchColor();
  }
  tcDoCfgChanged();
}

void TEcBaseTableCell::SetTableFont(bool Value) {
  if (Value == tableFont_) return;
  fontPending_ = false;
  if (Value) {
    fontPending_ = true;
    FetchFont();
  }
  // Set regardless of how the fetch went, so a cell whose grid has no window still counts as
  // borrowing and GetFont can fetch later.
  tableFont_ = Value;
  tcDoCfgChanged();
}

// Moves the cell to another grid or to none. The old grid is told while table_ still points to it,
// and only then is the pointer replaced. The reference count restarts at 0, so a caller that wants
// the cell registered must call IncRefs afterwards, never before.
void TEcBaseTableCell::SetTable(TEcTableAncestor* Value) {
  if (Value == table_) return;
  if (table_) {
    if (table_->HandleAllocated()) table_->Perform(ctimRemoveCell, 0, reinterpret_cast<LPARAM>(this));
    table_->tbExcludeCell(this);
    RemoveFreeNotification(table_);
  }
  table_ = Value;
  if (table_) FreeNotification(table_);
  OnCfgChanged = nullptr;
  refs_ = 0;
  // Borrowed values came from the previous grid, so they are marked pending and fetched anew.
  tcResetTableValues();
}

// The first reference registers the cell with its grid, which is why the table has to be set
// beforehand.
void TEcBaseTableCell::IncRefs() {
  if (refs_ == 0 && table_) table_->tbIncludeCell(this);
  ++refs_;
}

// A surplus release is ignored. The last one unregisters the cell and forgets the grid, after
// which TEcTableCells::SetCell will accept the cell for a different grid.
void TEcBaseTableCell::DecRefs() {
  if (refs_ <= 0) return;
  if (--refs_ == 0) {
    if (table_) {
      table_->tbExcludeCell(this);
      RemoveFreeNotification(table_);
    }
    table_ = nullptr;
    OnCfgChanged = nullptr;
  }
}

void TEcBaseTableCell::tcResetTableValues() {
  if (!table_) return;
  if (tableFont_) {
    fontPending_ = true;
    FetchFont();
  }
  if (tableColor_) {
    colorPending_ = true;
    FetchColor();
  }
}

// Scales only a font of the cell's own; a borrowed one is left as it is. The flag keeps
// tcFontHasChanged quiet, so no change is reported.
void TEcBaseTableCell::tcChangeScale(int M, int D) {
  if (M == D || tableFont_) return;
  fetchingFont_ = true;
  font_->SetSize(EcMulDiv(font_->Size(), M, D));
  fetchingFont_ = false;
}

void TEcBaseTableCell::Notification(TComponent* AComponent, TOperation Operation) {
  TEcTableCellAncestor::Notification(AComponent, Operation);
  // The grid is being destroyed, so it is only forgotten and not called. SetTable asked for this
  // notice with FreeNotification; without it the destructor would use a dangling pointer.
  if (Operation == opRemove && AComponent == table_) {
    table_ = nullptr;
    refs_ = 0;
    OnCfgChanged = nullptr;
  }
}

void TEcBaseTableCell::Paint(TCanvas* TableCanvas, const TRect& CellRect, int RowNum, int ColNum,
                             const TEcCellAttributes& CellAttr, void* Data) {
  if (!DoOwnerDraw(TableCanvas, CellRect, RowNum, ColNum, CellAttr, Data))
    tcPaint(TableCanvas, CellRect, RowNum, ColNum, CellAttr, Data);
}

bool TEcBaseTableCell::DoOwnerDraw(TCanvas* TableCanvas, const TRect& CellRect, int RowNum, int ColNum,
                                   const TEcCellAttributes& CellAttr, void* Data) {
  // Starting from false means that without a handler, or with one that leaves the flag alone,
  // Paint goes on to tcPaint.
  bool done = false;
  if (OnOwnerDraw) OnOwnerDraw(this, TableCanvas, CellRect, RowNum, ColNum, CellAttr, Data, done);
  return done;
}

// Fills the background and ignores the data. Descendants call it by its qualified name to clear
// the cell before they draw.
void TEcBaseTableCell::tcPaint(TCanvas* TableCanvas, const TRect& CellRect, int, int,
                               const TEcCellAttributes& CellAttr, void*) {
  TableCanvas->Brush()->SetStyle(bsSolid);
  TableCanvas->Brush()->SetColor(CellAttr.Color);
  TableCanvas->FillRect(CellRect);
}

// Builds the attributes in three layers: the cell's own settings, then whatever the grid changes
// in ResolveCellAttributes, then fixed values for what is still undecided. The caller's Font
// object, if there is one, receives a copy of the cell's font settings.
void TEcBaseTableCell::ResolveAttributes(int RowNum, int ColNum, TEcCellAttributes& CellAttr) {
  CellAttr.Access = access_;
  CellAttr.Adjust = adjust_;
  CellAttr.Color = GetColor();
  TFont* f = GetFont();
  if (CellAttr.Font) CellAttr.Font->Assign(*f);
  CellAttr.FontColor = f->Color();
  CellAttr.FontHiColor = textHiColor_;
  CellAttr.TextStyle = textStyle_;
  if (table_) table_->ResolveCellAttributes(RowNum, ColNum, CellAttr);
  // These fallbacks must come last, since the grid needs to see the default markers and may
  // replace them. If access is still otxDefault after both layers, it becomes otxNormal.
  if (CellAttr.Access == otxDefault) CellAttr.Access = otxNormal;
  if (CellAttr.Adjust == otaDefault) CellAttr.Adjust = otaCenterLeft;
  if (CellAttr.Color == clEcNoColor) CellAttr.Color = clBtnFace;
}

TEcTblKeyNeeds TEcBaseTableCell::FilterTableKey(TMessage& Msg) {
  return table_ ? table_->FilterKey(Msg) : otkDontCare;
}

int TEcBaseTableCell::tcRetrieveTableActiveCol() { return static_cast<int>(Query(ctimQueryActiveCol)); }
int TEcBaseTableCell::tcRetrieveTableActiveRow() { return static_cast<int>(Query(ctimQueryActiveRow)); }
int TEcBaseTableCell::tcRetrieveTableLockedCols() { return static_cast<int>(Query(ctimQueryLockedCols)); }
int TEcBaseTableCell::tcRetrieveTableLockedRows() { return static_cast<int>(Query(ctimQueryLockedRows)); }
// With no window the query gives 0, which is an empty option set, so the answer is false.
bool TEcBaseTableCell::TableWantsTab() {
  return TEcTblOptionSet::FromBits(static_cast<unsigned>(Query(ctimQueryOptions))).Contains(otoTabToArrow);
}
bool TEcBaseTableCell::TableWantsEnter() {
  return TEcTblOptionSet::FromBits(static_cast<unsigned>(Query(ctimQueryOptions))).Contains(otoEnterToArrow);
}

// ---------------------------------------------------------------- override store

namespace {
// Null means either an index out of range or a row without a stored array; callers treat both as
// no overrides.
TEcSparseArray* RowOf(const TEcSparseArray& rows, int R) {
  if (R < 0 || R > TEcSparseArray::MaxIndex) return nullptr;
  return static_cast<TEcSparseArray*>(rows.GetItem(R));
}
bool InRange(int i) { return i >= 0 && i <= TEcSparseArray::MaxIndex; }
}  // namespace

TEcTableCells::TEcTableCells(TEcTableAncestor*) {}

TEcTableCells::~TEcTableCells() {
  // Rows and attributes are held as untyped pointers and have to be freed by hand: first the
  // attributes of a row, while its array can still be walked, then the array.
  rows_.ForAll(
      [this](int, void* p, void*) {
        auto* row = static_cast<TEcSparseArray*>(p);
        row->ForAll([this](int, void* a, void*) { Free(static_cast<TEcSparseAttr*>(a)); return true; }, false,
                    nullptr);
        delete row;
        return true;
      },
      false, nullptr);
}

// Deletes the font, which the record owns, but only releases the cell. The slot in the row array
// and count_ are left to the caller.
void TEcTableCells::Free(TEcSparseAttr* A) {
  delete A->Font;
  if (A->Cell) static_cast<TEcBaseTableCell*>(A->Cell)->DecRefs();
  delete A;
}

// The count lets a grid without overrides skip the lookup. The column is checked here and the row
// in RowOf.
TEcSparseAttr* TEcTableCells::Find(int R, int C) const {
  if (count_ == 0 || !InRange(C)) return nullptr;
  TEcSparseArray* row = RowOf(rows_, R);
  return row ? static_cast<TEcSparseAttr*>(row->GetItem(C)) : nullptr;
}

// Returns the record at an address, creating the row array and a blank record as needed, or null
// when an index is out of range. A blank record is already counted and stored, so callers must
// finish with Settle, which removes it again if nothing was set.
TEcSparseAttr* TEcTableCells::Make(int R, int C) {
  if (!InRange(R) || !InRange(C)) return nullptr;
  if (TEcSparseAttr* a = Find(R, C)) return a;
  auto* row = static_cast<TEcSparseArray*>(rows_.GetItem(R));
  if (!row) {
    row = new TEcSparseArray;
    rows_.PutItem(R, row);
  }
  auto* a = new TEcSparseAttr;
  row->PutItem(C, a);
  ++count_;
  return a;
}

// Ends every setter. A record left without any override is removed, and so is its row array once
// nothing active remains in it. Plain delete is used instead of Free, which relies on Empty being
// false while a font or a cell is still held.
void TEcTableCells::Settle(int R, int C, TEcSparseAttr* A) {
  if (A->Empty()) {
    auto* row = static_cast<TEcSparseArray*>(rows_.GetItem(R));
    row->PutItem(C, nullptr);
    delete A;
    --count_;
    if (row->GetActiveCount() == 0) {
      rows_.PutItem(R, nullptr);
      delete row;
    }
  }
  Changed();
}

// In these getters the default value means that the address has no override, so the caller should
// look elsewhere for the setting.
TEcTblAccess TEcTableCells::GetAccess(int R, int C) const {
  auto* a = Find(R, C);
  return a ? a->Access : otxDefault;
}
TEcTblAdjust TEcTableCells::GetAdjust(int R, int C) const {
  auto* a = Find(R, C);
  return a ? a->Adjust : otaDefault;
}
TColor TEcTableCells::GetColor(int R, int C) const {
  auto* a = Find(R, C);
  return a ? a->Color : clEcNoColor;
}
// The store keeps ownership of the font. A later SetFont with null, or a reset of the address,
// deletes it.
TFont* TEcTableCells::GetFont(int R, int C) const {
  auto* a = Find(R, C);
  return a ? a->Font : nullptr;
}
TEcBaseTableCell* TEcTableCells::GetCell(int R, int C) const {
  auto* a = Find(R, C);
  return a ? static_cast<TEcBaseTableCell*>(a->Cell) : nullptr;
}

void TEcTableCells::ResolveFullAttr(int R, int C, TEcSparseAttr& SCA) const {
  if (auto* a = Find(R, C)) {
    SCA = *a;
  } else {
    // An address without a record yields a default one, so nothing the caller left in SCA
    // survives.
    SCA = TEcSparseAttr{};
  }
}

void TEcTableCells::SetAccess(int R, int C, TEcTblAccess Value) {
  if (auto* a = Make(R, C)) {
    a->Access = Value;
    Settle(R, C, a);
  }
}
void TEcTableCells::SetAdjust(int R, int C, TEcTblAdjust Value) {
  if (auto* a = Make(R, C)) {
    a->Adjust = Value;
    Settle(R, C, a);
  }
}
void TEcTableCells::SetColor(int R, int C, TColor Value) {
  if (auto* a = Make(R, C)) {
    a->Color = Value;
    Settle(R, C, a);
  }
}
// The font is copied, so the caller keeps its own object. Null removes the override.
void TEcTableCells::SetFont(int R, int C, const TFont* Font) {
  if (auto* a = Make(R, C)) {
    if (Font) {
      if (!a->Font) a->Font = new TFont;
      a->Font->Assign(*Font);
    } else {
      delete a->Font;
      a->Font = nullptr;
    }
    Settle(R, C, a);
  }
}

void TEcTableCells::SetCell(int R, int C, TEcBaseTableCell* Cell) {
  // A cell in use belongs to one grid only. The refusal comes before Make, so no blank record is
  // left behind.
  if (Cell && Cell->RefCount() > 0 && Cell->Table() != Table) return;
  auto* a = Make(R, C);
  if (!a) return;
  if (a->Cell != Cell) {
    if (a->Cell) static_cast<TEcBaseTableCell*>(a->Cell)->DecRefs();
    if (Cell) {
      // SetTable resets the count and so must precede IncRefs. A free cell placed at two addresses
      // goes from 0 to 1 and then to 2; resetting both addresses brings it back to 0, and DecRefs
      // detaches it from the grid.
      if (Cell->RefCount() == 0) Cell->SetTable(Table);
      Cell->IncRefs();
    }
    a->Cell = Cell;
  }
  Settle(R, C, a);
}

// Drops all overrides of an address at once. Unlike Settle it uses Free, because the record may
// still hold a font and a cell reference.
void TEcTableCells::ResetCell(int R, int C) {
  auto* a = Find(R, C);
  if (!a) return;
  auto* row = static_cast<TEcSparseArray*>(rows_.GetItem(R));
  row->PutItem(C, nullptr);
  Free(a);
  --count_;
  if (row->GetActiveCount() == 0) {
    rows_.PutItem(R, nullptr);
    delete row;
  }
  Changed();
}

void TEcTableCells::InsertRow(int R) {
  if (count_ == 0 || !InRange(R)) return;
  // The null entry gives the new row no overrides. Existing records only move, so count_ is
  // unchanged.
  rows_.Insert(R, nullptr);
  Changed();
}

// The row's records must be freed before the index is deleted, as the array holds the last pointer
// to them. Rows above R then move down by one.
void TEcTableCells::DeleteRow(int R) {
  if (count_ == 0 || !InRange(R)) return;
  if (auto* row = static_cast<TEcSparseArray*>(rows_.GetItem(R))) {
    row->ForAll([this](int, void* a, void*) { Free(static_cast<TEcSparseAttr*>(a)); --count_; return true; },
                false, nullptr);
    delete row;
    rows_.PutItem(R, nullptr);
  }
  rows_.Delete(R);
  Changed();
}

void TEcTableCells::InsertCol(int C) {
  if (count_ == 0 || !InRange(C)) return;
  // Only rows that have an array need shifting; the others hold no overrides to move.
  rows_.ForAll([C](int, void* p, void*) { static_cast<TEcSparseArray*>(p)->Insert(C, nullptr); return true; },
               false, nullptr);
  Changed();
}

// In each stored row the record at C is freed and the later columns close up. A row that ends up
// with no records keeps its array, so rows_ itself is not altered while it is being walked.
void TEcTableCells::DeleteCol(int C) {
  if (count_ == 0 || !InRange(C)) return;
  rows_.ForAll(
      [this, C](int, void* p, void*) {
        auto* row = static_cast<TEcSparseArray*>(p);
        if (auto* a = static_cast<TEcSparseAttr*>(row->GetItem(C))) {
          row->PutItem(C, nullptr);
          Free(a);
          --count_;
        }
        row->Delete(C);
        return true;
      },
      false, nullptr);
  Changed();
}

void TEcTableCells::ExchangeRows(int R1, int R2) {
  if (count_ == 0 || !InRange(R1) || !InRange(R2)) return;
  // Swaps whole rows by their array pointers, so no record is copied and count_ stays the same.
  rows_.Exchange(R1, R2);
  Changed();
}

void TEcTableCells::ExchangeCols(int C1, int C2) {
  if (count_ == 0 || !InRange(C1) || !InRange(C2)) return;
  rows_.ForAll([C1, C2](int, void* p, void*) { static_cast<TEcSparseArray*>(p)->Exchange(C1, C2); return true; },
               false, nullptr);
  Changed();
}

// Clears every pointer to a cell that is being deleted. DecRefs is not called, since the cell is
// on its way out, and the records stay with their other settings. The whole store is walked
// because nothing leads from a cell back to its addresses.
void TEcTableCells::tcNotifyCellDeletion(const TComponent* Cell) {
  if (count_ == 0 || !Cell) return;
  rows_.ForAll(
      [Cell](int, void* p, void*) {
        static_cast<TEcSparseArray*>(p)->ForAll(
            [Cell](int, void* q, void*) {
              auto* a = static_cast<TEcSparseAttr*>(q);
              if (static_cast<TComponent*>(a->Cell) == Cell) a->Cell = nullptr;
              return true;
            },
            false, nullptr);
        return true;
      },
      false, nullptr);
}

// ---------------------------------------------------------------- string cells

void TEcTCBaseString::SetUseASCIIZStrings(bool Value) {
  if (Value == asciiz_) return;
  asciiz_ = Value;
  tcDoCfgChanged();
}

void TEcTCBaseString::SetUseWordWrap(bool Value) {
  if (Value == wordWrap_) return;
  wordWrap_ = Value;
  tcDoCfgChanged();
}

// Takes the text from the data in one of two layouts: ending in a zero byte, or led by a length
// byte, where 3, 'a', 'b', 'c' reads as abc and 255 characters is the limit. Without data a
// running grid shows just the background, while the designer shows the address, such as 2:5.
void TEcTCBaseString::tcPaint(TCanvas* TableCanvas, const TRect& CellRect, int RowNum, int ColNum,
                              const TEcCellAttributes& CellAttr, void* Data) {
  const bool designing = ComponentState() & csDesigning;
  if (!Data && !designing) {
    TEcBaseTableCell::tcPaint(TableCanvas, CellRect, RowNum, ColNum, CellAttr, Data);
    return;
  }
  String text;
  if (!Data) {
    text = Format("%d:%d", RowNum, ColNum);
  } else if (asciiz_) {
    text = static_cast<const char*>(Data);
  } else {
    const auto* p = static_cast<const unsigned char*>(Data);
    text.assign(reinterpret_cast<const char*>(p + 1), p[0]);
  }
  PaintText(TableCanvas, CellRect, CellAttr, text);
}

void TEcTCBaseString::PaintText(TCanvas* TableCanvas, const TRect& CellRect, const TEcCellAttributes& CellAttr,
                                const String& S) {
  // The qualified call is needed: a virtual one would reach the descendant's tcPaint, which calls
  // PaintText again without end. The base ignores the row and column, so zeros will do.
  TEcBaseTableCell::tcPaint(TableCanvas, CellRect, 0, 0, CellAttr, nullptr);
  if (CellAttr.Access == otxInvisible || S.empty()) return;
  tcPaintStrZ(TableCanvas, CellRect, CellAttr, S);
}

void TEcTCBaseString::tcPaintStrZ(TCanvas* TableCanvas, const TRect& CellRect, const TEcCellAttributes& CellAttr,
                                  const String& S) {
  if (CellAttr.Font) TableCanvas->SetFont(*CellAttr.Font);
  TableCanvas->Font()->SetColor(CellAttr.FontColor);
  TRect r = CellRect;
  // Half the margin is taken from each side, so a margin of 4 moves the text in by 2.
  const int m = Margin() / 2;
  InflateRect(r, -m, -m);

  TEcTblAdjust adj = CellAttr.Adjust;
  unsigned flags;
  auto horz = [](TEcTblAdjust a) -> unsigned {
    switch (a) {
      case otaTopLeft:
      case otaCenterLeft:
      case otaBottomLeft: return DT_LEFT;
      case otaTopRight:
      case otaCenterRight:
      case otaBottomRight: return DT_RIGHT;
      // Covers the three centred positions and any value not listed above.
      default: return DT_CENTER;
    }
  };
  if (wordWrap_) {
    // No vertical flag is given because DT_VCENTER and DT_BOTTOM work only with DT_SINGLELINE.
    // Wrapped text therefore starts at the top whatever the adjustment.
    flags = DT_WORDBREAK | DT_NOPREFIX | horz(adj);
  } else {
    if (TableCanvas->TextWidth(S) > r.Width()) {
      // Text that does not fit starts at the left of its band.
      if (adj == otaTopCenter || adj == otaTopRight) adj = otaTopLeft;
      else if (adj == otaCenter || adj == otaCenterRight) adj = otaCenterLeft;
      else if (adj == otaBottomCenter || adj == otaBottomRight) adj = otaBottomLeft;
    }
    // Built after the overflow test, so that an adjustment changed there decides the horizontal
    // flag.
    flags = DT_SINGLELINE | DT_NOPREFIX | horz(adj);
    if (adj == otaBottomLeft || adj == otaBottomCenter || adj == otaBottomRight) flags |= DT_BOTTOM;
    else if (adj != otaTopLeft && adj != otaTopCenter && adj != otaTopRight) flags |= DT_VCENTER;
  }
  if (CellAttr.TextStyle == TEcTextStyle::tsFlat) {
    TRect t = r;
    TableCanvas->DrawText(S, t, flags);
  } else {
    // The highlight copy lies one pixel up and left for raised text and one pixel down and right
    // for lowered text. It is drawn first so that the real text covers it.
    const int d = CellAttr.TextStyle == TEcTextStyle::tsRaised ? -1 : 1;
    TRect hi = r;
    OffsetRect(hi, d, d);
    // With a solid brush the second drawing would paint its background over the highlight. The
    // solid style is put back at the end for later drawing.
    TableCanvas->Brush()->SetStyle(bsClear);
    TableCanvas->Font()->SetColor(CellAttr.FontHiColor);
    TableCanvas->DrawText(S, hi, flags);
    TableCanvas->Font()->SetColor(CellAttr.FontColor);
    TRect t = r;
    TableCanvas->DrawText(S, t, flags);
  }
  TableCanvas->Brush()->SetStyle(bsSolid);
}

// Finds the top left corner of a marker of size S, first relative to the cell and then shifted to
// the cell's place. In a cell 100 wide with margin 4 and S at 10, right adjustment gives 100 - 4 -
// 10 = 86 and centring gives 45. The full margin applies here, not half of it as for text.
void TEcTCBaseString::MarkerPlace(const TRect& CellRect, const TEcCellAttributes& CellAttr, int S, int& X,
                                  int& Y) const {
  const int W = CellRect.Width(), H = CellRect.Height(), M = Margin();
  switch (CellAttr.Adjust) {
    case otaTopLeft:
    case otaCenterLeft:
    case otaBottomLeft: X = M; break;
    case otaTopRight:
    case otaCenterRight:
    case otaBottomRight: X = W - M - S; break;
    default: X = (W - S) / 2;
  }
  switch (CellAttr.Adjust) {
    case otaTopLeft:
    case otaTopCenter:
    case otaTopRight: Y = M; break;
    case otaBottomLeft:
    case otaBottomCenter:
    case otaBottomRight: Y = H - M - S; break;
    default: Y = (H - S) / 2;
  }
  X += CellRect.Left;
  Y += CellRect.Top;
}

namespace {
// Pen and brush share the colour so that the outline does not stand out. Both are left changed on
// the canvas.
void FillTriangle(TCanvas* c, TColor color, const std::vector<TPoint>& pts) {
  c->Pen()->SetStyle(psSolid);
  c->Pen()->SetWidth(1);
  c->Pen()->SetColor(color);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(color);
  c->Polygon(pts);
}
}  // namespace

// Counts in letters from 1, with no zero digit: 1 is A, 26 is Z, 27 is AA. The decrement before
// each step makes that work: 28 becomes 27, which gives B and leaves 1, which becomes 0 and gives
// A, so the result is AB. Zero or less gives an empty string.
String ColumnLetters(int N) {
  String s;
  while (N > 0) {
    --N;
    s.insert(s.begin(), static_cast<char>('A' + N % 26));
    N /= 26;
  }
  return s;
}

TEcTCColHead::TEcTCColHead(TComponent* AOwner) : TEcTCBaseString(AOwner), headings_(std::make_unique<TStringList>()) {
  SetAccess(otxReadOnly);
}

void TEcTCColHead::SetHeadings(const TStrings& Value) {
  headings_->Assign(Value);
  tcDoCfgChanged();
}

void TEcTCColHead::SetShowActiveCol(bool Value) {
  if (Value == showActiveCol_) return;
  showActiveCol_ = Value;
  tcDoCfgChanged();
}

void TEcTCColHead::SetShowLetters(bool Value) {
  if (Value == showLetters_) return;
  showLetters_ = Value;
  tcDoCfgChanged();
}

void TEcTCColHead::tcPaint(TCanvas* TableCanvas, const TRect& CellRect, int, int ColNum,
                           const TEcCellAttributes& CellAttr, void* Data) {
  // With A at -1 no real column matches, so without a window no marker is drawn.
  int L = 0, A = -1;
  if (TableHasWindow()) {
    L = tcRetrieveTableLockedCols();
    A = tcRetrieveTableActiveCol();
  }
  // The copy shares its Font pointer with CellAttr, so assigning the head's own font below also
  // changes the caller's font object.
  TEcCellAttributes attr = CellAttr;
  if (!TableColor()) attr.Color = OwnColor();
  if (!TableFont()) {
    if (attr.Font) attr.Font->Assign(*OwnFont());
    attr.FontColor = OwnFont()->Color();
  }
  if (showActiveCol_ && ColNum == A) {
    PaintText(TableCanvas, CellRect, attr, String());
    // The marker is a third of the shorter side, so a head of 90 by 30 gets 10. It points down and
    // replaces the heading text.
    const int S = std::min(CellRect.Width(), CellRect.Height()) / 3;
    int X, Y;
    MarkerPlace(CellRect, attr, S, X, Y);
    FillTriangle(TableCanvas, attr.Font ? attr.Font->Color() : attr.FontColor,
                 {Point(X, Y), Point(X + S, Y), Point(X + S / 2, Y + S)});
    return;
  }
  String text;
  // Letters win over supplied data, and data over the heading list. Letters start at the first
  // column that is not locked: with one locked column, column 1 gives 1 - 1 + 1 = 1, an A, while
  // column 0 gives 0 and stays blank.
  if (showLetters_) {
    text = ColumnLetters(ColNum - L + 1);
  } else if (Data) {
    const auto* p = static_cast<const unsigned char*>(Data);
    text.assign(reinterpret_cast<const char*>(p + 1), p[0]);
  } else if (ColNum >= 0 && ColNum < headings_->Count()) {
    text = headings_->Strings(ColNum);
    // Holds headings to the same 255 characters that a length byte allows for supplied data.
    if (text.size() > 255) text.resize(255);
  }
  PaintText(TableCanvas, CellRect, attr, text);
}

// Keeps the headings lined up with their columns when columns are inserted, deleted or exchanged;
// other actions leave the list alone.
void TEcTCColHead::chColumnsChanged(int ColNum1, int ColNum2, TEcTblActions Action) {
  const int count = headings_->Count();
  switch (Action) {
    case taInsert:
      if (ColNum1 < 0 || ColNum1 >= count) {
        // An insertion just past the last heading appends a blank one. Further out there is no
        // heading to move, so nothing is done.
        if (ColNum1 == count) headings_->Add(String());
      } else {
        headings_->Insert(ColNum1, String());
      }
      break;
    case taDelete:
      if (ColNum1 >= 0 && ColNum1 < count) headings_->Delete(ColNum1);
      break;
    case taExchange: {
      const int M = std::max(ColNum1, ColNum2);
      // The list may be shorter than the column count, so it is padded until both positions exist:
      // with 3 headings, exchanging 1 and 5 extends it to 6. An empty list stays empty.
      if (M >= count && count > 0)
        while (headings_->Count() < M + 1) headings_->Add(String());
      if (ColNum1 >= 0 && ColNum2 >= 0 && headings_->Count() > 0) {
        const String a = headings_->Strings(ColNum1);
        const String b = headings_->Strings(ColNum2);
        // Each deletion is followed at once by an insertion at the same place, so the other index
        // still points to the right heading.
        headings_->Delete(ColNum1);
        headings_->Insert(ColNum1, b);
        headings_->Delete(ColNum2);
        headings_->Insert(ColNum2, a);
      }
      break;
    }
    default: break;
  }
}

TEcTCRowHead::TEcTCRowHead(TComponent* AOwner) : TEcTCBaseString(AOwner) { SetAccess(otxReadOnly); }

void TEcTCRowHead::SetShowActiveRow(bool Value) {
  if (Value == showActiveRow_) return;
  showActiveRow_ = Value;
  tcDoCfgChanged();
}

void TEcTCRowHead::SetShowNumbers(bool Value) {
  if (Value == showNumbers_) return;
  showNumbers_ = Value;
  tcDoCfgChanged();
}

void TEcTCRowHead::tcPaint(TCanvas* TableCanvas, const TRect& CellRect, int RowNum, int,
                           const TEcCellAttributes& CellAttr, void*) {
  int L = 0, A = -1;
  if (TableHasWindow()) {
    L = tcRetrieveTableLockedRows();
    A = tcRetrieveTableActiveRow();
  }
  if (showActiveRow_ && RowNum == A) {
    PaintText(TableCanvas, CellRect, CellAttr, String());
    // Eight pixels of width are held back, so a cell of 40 by 30 gets min(32, 10) = 10. A cell no
    // wider than 8 shows only its background.
    const int S = std::min(CellRect.Width() - 8, CellRect.Height() / 3);
    if (S <= 0) return;
    int X, Y;
    MarkerPlace(CellRect, CellAttr, S, X, Y);
    FillTriangle(TableCanvas, CellAttr.Font ? CellAttr.Font->Color() : CellAttr.FontColor,
                 {Point(X + S, Y + S / 2), Point(X, Y), Point(X, Y + S)});
    return;
  }
  // Numbering starts at 1 on the first row that is not locked: with two locked rows, row 2 shows 2
  // - 2 + 1 = 1.
  PaintText(TableCanvas, CellRect, CellAttr, showNumbers_ ? IntToStr(RowNum - L + 1) : String());
}

// ---------------------------------------------------------------- form descriptions

// The grid's cells, for window descriptions; run once through RegisterEcLibrary.
void RegisterEcTableCells() {
  // Each class names its parent as the second argument and lists only the properties it adds, and
  // parents are registered before their descendants. Colour and font carry a condition so that
  // values borrowed from the grid are not stored as the cell's own.
  const TRegisterClass<TEcBaseTableCell, TComponent> regCell("TEcBaseTableCell", {
      Enum("Access", &TEcBaseTableCell::Access, &TEcBaseTableCell::SetAccess,
           {"otxDefault", "otxNormal", "otxReadOnly", "otxInvisible"}, otxDefault),
      Enum("Adjust", &TEcBaseTableCell::Adjust, &TEcBaseTableCell::SetAdjust,
           {"otaDefault", "otaTopLeft", "otaTopCenter", "otaTopRight", "otaCenterLeft", "otaCenter",
            "otaCenterRight", "otaBottomLeft", "otaBottomCenter", "otaBottomRight"},
           otaDefault),
      Colour("Color", &TEcBaseTableCell::GetColor, &TEcBaseTableCell::SetColor, clEcNoColor)
          .StoredWhen(&TEcBaseTableCell::HasOwnColor),
      Object("Font", &TEcBaseTableCell::GetFont).StoredWhen(&TEcBaseTableCell::HasOwnFont),
      Text("Hint", &TEcBaseTableCell::Hint, &TEcBaseTableCell::SetHint),
      Int("Margin", &TEcBaseTableCell::Margin, &TEcBaseTableCell::SetMargin, 4),
      Bool("ShowHint", &TEcBaseTableCell::ShowHint),
      Bool("TableColor", &TEcBaseTableCell::TableColor, &TEcBaseTableCell::SetTableColor, true),
      Bool("TableFont", &TEcBaseTableCell::TableFont, &TEcBaseTableCell::SetTableFont, true),
      Colour("TextHiColor", &TEcBaseTableCell::TextHiColor, &TEcBaseTableCell::SetTextHiColor, clBtnHighlight),
      Enum("TextStyle", &TEcBaseTableCell::TextStyle, &TEcBaseTableCell::SetTextStyle,
           {"tsFlat", "tsRaised", "tsLowered"}, TEcTextStyle::tsFlat),
      Event("OnClick", &TEcBaseTableCell::OnClick),
      Event("OnDblClick", &TEcBaseTableCell::OnDblClick),
      Event("OnEnter", &TEcBaseTableCell::OnEnter),
      Event("OnExit", &TEcBaseTableCell::OnExit),
      Event("OnOwnerDraw", &TEcBaseTableCell::OnOwnerDraw),
  });

  const TRegisterClass<TEcTCBaseString, TEcBaseTableCell> regBaseString("TEcTCBaseString", {
      Bool("UseASCIIZStrings", &TEcTCBaseString::UseASCIIZStrings, &TEcTCBaseString::SetUseASCIIZStrings),
      Bool("UseWordWrap", &TEcTCBaseString::UseWordWrap, &TEcTCBaseString::SetUseWordWrap),
  });

  const TRegisterClass<TEcTCString, TEcTCBaseString> regString("TEcTCString", {
      Int("MaxLength", &TEcTCString::MaxLength),
      Bool("AutoAdvanceChar", &TEcTCCustomString::AutoAdvanceChar),
      Bool("AutoAdvanceLeftRight", &TEcTCCustomString::AutoAdvanceLeftRight),
      Event("OnChange", &TEcTCString::OnChange),
  });

  const TRegisterClass<TEcTCMemo, TEcTCBaseString> regMemo("TEcTCMemo", {
      Int("MaxLength", &TEcTCMemo::MaxLength),
      Bool("WantReturns", &TEcTCCustomMemo::WantReturns),
      Bool("WantTabs", &TEcTCCustomMemo::WantTabs),
      Event("OnChange", &TEcTCMemo::OnChange),
  });

  const TRegisterClass<TEcTCColHead, TEcTCBaseString> regColHead("TEcTCColHead", {
      Object("Headings", &TEcTCColHead::Headings),
      Bool("ShowActiveCol", &TEcTCColHead::ShowActiveCol, &TEcTCColHead::SetShowActiveCol),
      Bool("ShowLetters", &TEcTCColHead::ShowLetters, &TEcTCColHead::SetShowLetters, true),
  });

  const TRegisterClass<TEcTCRowHead, TEcTCBaseString> regRowHead("TEcTCRowHead", {
      Bool("ShowActiveRow", &TEcTCRowHead::ShowActiveRow, &TEcTCRowHead::SetShowActiveRow),
      Bool("ShowNumbers", &TEcTCRowHead::ShowNumbers, &TEcTCRowHead::SetShowNumbers, true),
  });
}
