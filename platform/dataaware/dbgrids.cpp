// The data grid: lines painted from the data set's rows (only the lines in
// view are read), an edit or a drop-down over the current cell while it is
// edited.
#include "platform/dataaware/dbgrids.h"

#include <algorithm>
#include <map>

#include "platform/runtime/system.h"
#include "platform/runtime/typinfo.h"
#include "platform/visual/forms.h"
#include "platform/visual/typinfo_controls.h"

namespace {

// Counts characters in UTF-8 text by skipping continuation bytes, whose top two bits are 10. The
// two bytes C3 A5 give one: C3 masks to C0 and counts, A5 masks to 80 and does not. Caret
// positions and selection lengths in the cell editors are set from this.
int CharCount(const String& s) {
  int n = 0;
  for (unsigned char ch : s)
    if ((ch & 0xC0) != 0x80) ++n;
  return n;
}

// Keys the grid takes from its cell editor: moving, posting, cancelling, and
// Tab when the grid moves between columns with it.
bool GridKey(WORD key, bool tabs) {
  switch (key) {
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: return true;
    case VK_TAB: return tabs;
    default: return false;
  }
}

}  // namespace

// Turns the data set's notices into work for the grid. The flag given to LinkChanged tells whether
// the row under the cell editor may be another one: true closes the editor, false lets it stay
// open while the row is still being edited.
class TDBGrid::Link : public TDataLink {
public:
  explicit Link(TDBGrid* g) : grid_(g) {}

protected:
  void ActiveChanged() override {
    // The columns come first, because LinkChanged places the editor and sizes the scroll bars from
    // them.
    grid_->BuildColumns();
    grid_->LinkChanged(true);
  }
  void DataSetChanged() override { grid_->LinkChanged(true); }
  void DataSetScrolled() override { grid_->LinkChanged(true); }
  void RecordChanged(TField* f) override {
    grid_->LinkChanged(false);
    // Another field's change needs the repaint alone; a change to the selected field may also have
    // to replace the text in an open editor.
    if (f && f == grid_->SelectedField()) grid_->FieldChangedElsewhere();
  }
  void EditingChanged() override { grid_->LinkChanged(false); }
  void UpdateData() override { grid_->UpdateData(); }

private:
  TDBGrid* grid_;
};

// The cell's edit: it asks for the keys the grid handles, so that a dialog
// or the focus chain does not take them first.
class TDBGrid::InplaceEdit : public TEdit {
public:
  // Made without an owner: the grid deletes it in its own destructor.
  InplaceEdit(TDBGrid* g) : TEdit(nullptr), grid_(g) {}
  void Dispatch(TMessage& M) override {
    if (M.Msg == CM_WANTSPECIALKEY && GridKey(static_cast<WORD>(M.WParam), grid_->options_.Contains(dgTabs))) {
      M.Result = 1;
      return;
    }
    TEdit::Dispatch(M);
    // The editor lies over the current cell, opened by the first click of a
    // double click there: the grid's double click is the cell's, wherever
    // its second press lands.
    if (M.Msg == WM_LBUTTONDBLCLK) grid_->DblClick();
  }

private:
  TDBGrid* grid_;
};

// The cell's drop-down: a pick list to type into or choose from, or a lookup
// table's values to choose from.
class TDBGrid::InplaceList : public TComboBox {
public:
  InplaceList(TDBGrid* g) : TComboBox(nullptr), grid_(g) {}
  void Dispatch(TMessage& M) override {
    if (M.Msg == CM_WANTSPECIALKEY) {
      auto key = static_cast<WORD>(M.WParam);
      // An open list takes Enter, Esc and the arrows itself.
      bool listKey = DroppedDown() && key != VK_TAB;
      if (!listKey && GridKey(key, grid_->options_.Contains(dgTabs))) {
        M.Result = 1;
        return;
      }
    }
    TComboBox::Dispatch(M);
  }

private:
  TDBGrid* grid_;
};

// ---------------------------------------------------------------- columns

String TColumnTitle::Caption() const {
  // The flag, not the text, decides, so a caption set to the empty string stays empty and does not
  // fall back to the field's label.
  if (captionSet_) return caption_;
  if (column_->Field()) return column_->Field()->DisplayLabel();
  return column_->FieldName();
}

void TColumnTitle::SetCaption(const String& v) {
  caption_ = v;
  captionSet_ = true;
  // A width the program never set grows to show the whole title.
  TDBGrid* g = column_->Grid();
  // The width only grows here, and widthSet_ stays false, so a later BindFields may still measure
  // the column afresh. The 4 leaves room for the two-pixel inset at which the text is drawn.
  if (g && !column_->widthSet_) column_->width_ = std::max(column_->width_, g->Canvas()->TextWidth(v) + 4);
  column_->Changed();
}

void TColumnTitle::SetAlignment(TAlignment v) {
  alignment_ = v;
  column_->Changed();
}

TColumn::TColumn(TCollection* Collection)
    : TCollectionItem(Collection), title_(std::make_unique<TColumnTitle>(this)),
      pickList_(std::make_unique<TStringList>()) {
  // A column added by the program or a description makes the columns its own.
  if (TDBGrid* g = Grid(); g && !g->building_) g->defaultColumns_ = false;
}

TColumn::~TColumn() = default;

TDBGrid* TColumn::Grid() const {
  // A column in another kind of collection has no grid; the callers test for null.
  auto* c = dynamic_cast<TDBGridColumns*>(Collection());
  return c ? c->Grid() : nullptr;
}

void TColumn::Changed() {
  if (TDBGrid* g = Grid()) g->ColumnsChanged();
}

void TColumn::SetFieldName(const String& v) {
  fieldName_ = v;
  // Bound before Changed, so that the layout works with the new field and the width measured for
  // it.
  if (TDBGrid* g = Grid()) g->BindFields();
  Changed();
}

void TColumn::SetWidth(int v) {
  width_ = std::max(0, v);
  // From here on neither a new title nor BindFields alters the width.
  widthSet_ = true;
  Changed();
}

void TColumn::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  Changed();
}

void TColumn::SetReadOnly(bool v) {
  readOnly_ = v;
  Changed();
}

TAlignment TColumn::Alignment() const {
  // A set alignment wins, then the field's own; the stored default serves a column without a
  // field.
  if (alignmentSet_ || !field_) return alignment_;
  return field_->Alignment;
}

void TColumn::SetAlignment(TAlignment v) {
  alignment_ = v;
  alignmentSet_ = true;
  Changed();
}

void TColumn::SetButtonStyle(TColumnButtonStyle v) {
  buttonStyle_ = v;
  Changed();
}

bool TColumn::HasDropDown() const {
  // The ellipsis and none styles suppress the list even where a pick list has been filled.
  if (buttonStyle_ != cbsAuto) return false;
  return pickList_->Count() > 0 || (field_ && field_->FieldKind() == fkLookup && field_->LookupDataSet);
}

TDBGridColumns::TDBGridColumns(TDBGrid* grid)
    : TCollection([this](TCollection* c) -> TCollectionItem* {
        // The count is above zero while the column is under construction, and the grid's handler
        // ignores notices during that time, since the column is not whole yet. OnUpdate is called
        // afterwards with the finished column. A failed construction must lower the count as well,
        // or the grid would stay deaf to later changes.
        ++making_;
        TColumn* col = nullptr;
        try {
          col = new TColumn(c);
        } catch (...) {
          --making_;
          throw;
        }
        --making_;
        if (OnUpdate) OnUpdate(col);
        return col;
      }),
      grid_(grid) {}

// ---------------------------------------------------------------- the grid

TDBGrid::TDBGrid(TComponent* AOwner)
    : TCustomControl(AOwner), link_(std::make_unique<Link>(this)), columns_(std::make_unique<TDBGridColumns>(this)) {
  ControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
  SetTabStop(true);
  SetColor(clWindow);
  SetBounds(0, 0, 320, 120);
  columns_->OnUpdate = [this](TCollectionItem*) {
    if (!columns_->Making()) ColumnsChanged();
  };
}

TDBGrid::~TDBGrid() {
  // Detached first, while the editors and columns still exist: a notice from the link can run
  // BuildColumns and HideEditor, which use them.
  link_->SetDataSource(nullptr);
  delete editor_;
  editor_ = nullptr;
  delete list_;
  list_ = nullptr;
  columns_->OnUpdate = nullptr;
}

TDataSource* TDBGrid::DataSource() const { return link_->DataSource(); }

void TDBGrid::SetDataSource(TDataSource* s) {
  if (link_->DataSource()) RemoveFreeNotification(link_->DataSource());
  link_->SetDataSource(s);
  if (s) FreeNotification(s);
}

void TDBGrid::SetReadOnly(bool v) {
  readOnly_ = v;
  if (v) HideEditor();
  Invalidate();
}

void TDBGrid::SetOptions(TDBGridOptions v) {
  options_ = v;
  // Editing is judged under the new options. The current row is then brought into view before the
  // editor is placed, because the title and indicator options move every cell.
  if (!CanEditCell()) HideEditor();
  MakeCurrentVisible();
  PlaceEditor();
  Invalidate();
}

void TDBGrid::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == link_->DataSource()) link_->SetDataSource(nullptr);
}

void TDBGrid::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style |= WS_HSCROLL | WS_VSCROLL;
}

// Brings the columns in line with the data set after it opens or closes. Columns of the program's
// own are merely bound to their fields again; default ones are noted in kept_ by field name,
// thrown away and made anew from the visible fields.
void TDBGrid::BuildColumns() {
  HideEditor();
  if (!defaultColumns_) {
    BindFields();
    return;
  }
  // Settings the program gave default columns stay with their fields when
  // the data set opens again.
  for (int i = 0; i < columns_->Count(); ++i) {
    TColumn* c = columns_->Items(i);
    Kept& k = kept_[c->fieldName_];
    // The raw caption is kept with its flag, not the text shown, so a title that followed the
    // field's label goes on following it.
    k.title = c->title_->caption_;
    k.titleSet = c->title_->captionSet_;
    k.width = c->width_;
    k.visible = c->visible_;
    k.readOnly = c->readOnly_;
    k.pickList.clear();
    for (int p = 0; p < c->pickList_->Count(); ++p) k.pickList.push_back(c->pickList_->Get(p));
  }
  // While this is set, a new column does not turn defaultColumns_ off, and ColumnsChanged does not
  // lay out a half-filled list.
  building_ = true;
  columns_->BeginUpdate();
  columns_->Clear();
  if (link_->Active()) {
    TDataSet* ds = link_->DataSet();
    int digit = std::max(1, Canvas()->TextWidth("0"));
    for (int i = 0; i < ds->FieldCount(); ++i) {
      TField* f = ds->Fields(i);
      if (!f->Visible) continue;
      TColumn* c = columns_->Add();
      c->field_ = f;
      c->fieldName_ = f->FieldName();
      auto k = kept_.find(c->fieldName_);
      if (k != kept_.end()) {
        c->title_->caption_ = k->second.title;
        c->title_->captionSet_ = k->second.titleSet;
        c->width_ = k->second.width;
        c->visible_ = k->second.visible;
        c->readOnly_ = k->second.readOnly;
        for (const String& p : k->second.pickList) c->pickList_->Add(p);
      } else {
        // As wide as the field's display width in digits or its title, whichever is more. Ten
        // digits of 7 pixels against a title of 40 give 70 + 4 = 74.
        c->width_ = std::max(f->DisplayWidth() * digit, Canvas()->TextWidth(c->Title())) + 4;
      }
    }
  }
  columns_->EndUpdate();
  building_ = false;
  // The new set may have fewer columns, so the old selection is brought into range, then moved
  // right to a shown column where its own is hidden.
  selected_ = std::clamp(selected_, 0, std::max(0, ColumnCount() - 1));
  if (ColumnCount() > 0 && !Columns(selected_)->Visible()) selected_ = std::max(0, NextShown(selected_, 1));
  topRow_ = 0;
  leftCol_ = std::max(0, NextShown(0, 1));
}

void TDBGrid::BindFields() {
  TDataSet* ds = link_->Active() ? link_->DataSet() : nullptr;
  int digit = std::max(1, Canvas()->TextWidth("0"));
  for (int i = 0; i < columns_->Count(); ++i) {
    TColumn* c = columns_->Items(i);
    // With the data set closed the pointers become null, so no column keeps a field from the
    // earlier opening.
    c->field_ = ds && !c->fieldName_.empty() ? ds->FindField(c->fieldName_) : nullptr;
    if (c->field_ && !c->widthSet_)
      c->width_ = std::max(c->field_->DisplayWidth() * digit, Canvas()->TextWidth(c->Title())) + 4;
  }
}

// Puts the grid right after a change to its columns. The selected and leftmost indexes are
// repaired first, since editor, scrolling and painting rely on them; the editor is closed if its
// cell can no longer be edited, and otherwise moved with it.
void TDBGrid::ColumnsChanged() {
  if (building_) return;
  if (ColumnCount() == 0) {
    selected_ = 0;
    leftCol_ = 0;
  } else {
    selected_ = std::clamp(selected_, 0, ColumnCount() - 1);
    if (!Columns(selected_)->Visible()) {
      // Looks to the right first, then left. If the last of three columns is hidden while
      // selected, the search from 2 upwards gives -1 and the one downwards finds 1. With no column
      // shown the index stays.
      int n = NextShown(selected_, 1);
      if (n < 0) n = NextShown(selected_, -1);
      if (n >= 0) selected_ = n;
    }
    leftCol_ = std::clamp(leftCol_, 0, ColumnCount() - 1);
    if (!Columns(leftCol_)->Visible()) leftCol_ = std::max(0, NextShown(leftCol_, 1));
  }
  if (EditorMode() && !CanEditCell()) HideEditor();
  MakeSelectedVisible();
  PlaceEditor();
  UpdateScrollBars();
  Invalidate();
}

// The next shown column from `from` (itself included) going by `step`, or -1.
int TDBGrid::NextShown(int from, int step) const {
  // A start outside the columns gives -1 at once, so callers may pass selected_ - 1 or leftCol_ +
  // 1 without a test.
  for (int i = from; i >= 0 && i < ColumnCount(); i += step)
    if (Columns(i)->Visible()) return i;
  return -1;
}

// Two pixels above the text and two below it; painting writes at Top + 2. The cast is needed
// because Canvas is not const.
int TDBGrid::RowHeight() const { return const_cast<TDBGrid*>(this)->Canvas()->TextHeight("Wg") + 4; }

int TDBGrid::TitleHeight() const { return options_.Contains(dgTitles) ? RowHeight() + 1 : 0; }

int TDBGrid::DataLeft() const { return options_.Contains(dgIndicator) ? IndicatorWidth() + 1 : 0; }

int TDBGrid::InsertLine() const {
  if (!link_->Active()) return -1;
  TDataSet* ds = link_->DataSet();
  if (ds->State() != dsInsert) return -1;
  // An appended row comes after the last; an inserted one before the current.
  return ds->Eof() && !ds->IsEmpty() ? ds->RecordCount() : std::max(0, ds->RecNo() - 1);
}

int TDBGrid::Lines() const {
  if (!link_->Active()) return 0;
  return link_->DataSet()->RecordCount() + (InsertLine() >= 0 ? 1 : 0);
}

int TDBGrid::CurrentLine() const {
  int ins = InsertLine();
  if (ins >= 0) return ins;
  return link_->Active() ? std::max(0, link_->DataSet()->RecNo() - 1) : 0;
}

int TDBGrid::VisibleLines() const {
  // With a height of 120, rows of 17 and a title line of 18, (120 - 1 - 18) / 18 gives 5 whole
  // lines. At least 1 is returned, so that paging still moves in a very low grid.
  return std::max(1, (ClientHeight() - 1 - TitleHeight()) / (RowHeight() + 1));
}

void TDBGrid::MakeCurrentVisible() {
  int cur = CurrentLine();
  if (cur < topRow_) topRow_ = cur;
  if (cur >= topRow_ + VisibleLines()) topRow_ = cur - VisibleLines() + 1;
  // A grid grown taller shows the rows scrolled away above, not empty lines below.
  topRow_ = std::clamp(topRow_, 0, std::max(0, Lines() - VisibleLines()));
}

void TDBGrid::MakeSelectedVisible() {
  if (ColumnCount() == 0 || selected_ >= ColumnCount() || !Columns(selected_)->Visible()) return;
  if (selected_ < leftCol_) {
    leftCol_ = selected_;
    return;
  }
  // Scroll right until the selected column ends inside the window, or is the first shown.
  while (leftCol_ < selected_) {
    // Measured anew each round, since CellRect counts from leftCol_. A column wider than the
    // window ends the loop by becoming the leftmost itself.
    TRect r = CellRect(selected_, 1);
    if (r.Right <= ClientWidth()) break;
    int n = NextShown(leftCol_ + 1, 1);
    if (n < 0) break;
    leftCol_ = n;
  }
}

void TDBGrid::SetLeftCol(int column) {
  // Refuses -1 along with hidden columns, so the result of NextShown can be passed straight in.
  if (column < 0 || column >= ColumnCount() || !Columns(column)->Visible() || column == leftCol_) return;
  leftCol_ = column;
  PlaceEditor();
  UpdateScrollBars();
  Invalidate();
}

void TDBGrid::LinkChanged(bool scrolled) {
  // A closed set has no rows to place an editor on. Below, writing_ keeps the editor open while
  // its own write to the field comes back as a notice.
  if (!link_->Active()) {
    HideEditor();
    UpdateScrollBars();
    Invalidate();
    return;
  }
  TDataSet* ds = link_->DataSet();
  bool editing = ds->State() == dsEdit || ds->State() == dsInsert;
  // A post, a cancel or another row closes the cell's editor.
  if (EditorMode() && !writing_ && (scrolled || !editing)) HideEditor();
  // The top row must be settled before PlaceEditor, which measures the editor's line from it.
  MakeCurrentVisible();
  PlaceEditor();
  UpdateScrollBars();
  Invalidate();
}

// Row 0 is the title line and row 1 the line at topRow_, so a data line is passed as line -
// topRow_ + 1. A hidden column gives an empty rectangle.
TRect TDBGrid::CellRect(int column, int row) const {
  int h = RowHeight();
  // Steps over the shown columns between leftCol_ and the one asked for. With the data area at 13,
  // widths 50, 60, 70 and leftCol_ 1, column 2 starts at 13 + 61 = 74 and column 0 at 13 - 51 =
  // -38, left of the data.
  int x = DataLeft();
  if (column < ColumnCount() && column >= 0 && !Columns(column)->Visible()) return TRect{0, 0, 0, 0};
  // Columns scrolled away to the left lie before the data area.
  for (int i = std::min(column, leftCol_); i < std::max(column, leftCol_) && i < ColumnCount(); ++i)
    if (Columns(i)->Visible()) x += (column < leftCol_ ? -1 : 1) * (Columns(i)->Width() + 1);
  int w = column >= 0 && column < ColumnCount() ? Columns(column)->Width() : 0;
  int y = row == 0 ? 0 : TitleHeight() + (row - 1) * (h + 1);
  // Steps past the grid line above the cell. With a title height of 18 and rows of 17, row 2
  // covers 18 + 18 + 1 = 37 to 54.
  if (row > 0 || TitleHeight() > 0) y += 1;
  return TRect{x, y, x + w, y + h};
}

TField* TDBGrid::SelectedField() const {
  return selected_ < ColumnCount() ? Columns(selected_)->Field() : nullptr;
}

void TDBGrid::SetSelectedField(TField* f) {
  for (int i = 0; i < ColumnCount(); ++i)
    if (Columns(i)->Field() == f && Columns(i)->Visible()) {
      SetSelectedIndex(i);
      return;
    }
}

void TDBGrid::SetSelectedIndex(int i) {
  if (i < 0 || i >= ColumnCount() || i == selected_ || !Columns(i)->Visible()) return;
  // Comes first because it throws on a text the field refuses; the selection and the open editor
  // then stay where they are. OnColExit still sees the old column and OnColEnter the new one.
  UpdateData();
  HideEditor();
  if (OnColExit) OnColExit(this);
  selected_ = i;
  MakeSelectedVisible();
  UpdateScrollBars();
  Invalidate();
  if (OnColEnter) OnColEnter(this);
}

bool TDBGrid::CanEditCell() const {
  if (readOnly_ || !options_.Contains(dgEditing) || options_.Contains(dgRowSelect) || !link_->Active()) return false;
  if (selected_ >= ColumnCount()) return false;
  TColumn* c = Columns(selected_);
  TField* f = c->Field();
  if (!f || c->ReadOnly() || f->ReadOnly || !c->Visible() || !DataSource()->Enabled) return false;
  if (f->FieldKind() == fkLookup) {
    // A lookup column edits the key fields behind it.
    if (!f->LookupDataSet || !f->LookupDataSet->Active()) return false;
    // A choice in the list writes all the key fields, so one that cannot be written rules the cell
    // out.
    for (TField* k : link_->DataSet()->FieldList(f->KeyFields))
      if (k->ReadOnly || k->FieldKind() != fkData || k->DataType() == ftAutoInc) return false;
    return true;
  }
  return f->FieldKind() == fkData && f->DataType() != ftAutoInc;
}

// The state is read from the editor's visibility; active_ goes on pointing to the last editor used
// after it has been hidden.
bool TDBGrid::EditorMode() const { return active_ && active_->Visible(); }

void TDBGrid::SetEditorMode(bool on) {
  if (on)
    ShowEditor(nullptr);
  else
    HideEditor();
}

String TDBGrid::EditorText() const { return EditorMode() ? active_->Text() : String(); }

TWinControl* TDBGrid::InplaceEditor() const { return EditorMode() ? active_ : nullptr; }

void TDBGrid::PlaceEditor() {
  if (!EditorMode()) return;
  int line = CurrentLine() - topRow_;
  TRect r = CellRect(selected_, line + 1);
  int w = r.Right - r.Left;
  // A drop-down keeps at least 40 pixels in a narrow column, and then reaches over the next one.
  if (active_ == list_) w = std::max(w, 40);
  active_->SetBounds(r.Left, r.Top, w, r.Bottom - r.Top);
}

// Opens the editor over the current cell. A null argument opens it with the field's value, as F2
// and a click do; otherwise the typed character takes the place of the value and is written to the
// field at the end.
void TDBGrid::ShowEditor(const String* typed) {
  if (!CanEditCell()) return;
  TDataSet* ds = link_->DataSet();
  if (ds->State() == dsBrowse) {
    if (!DataSource()->AutoEdit) return;
    // With no row to edit, opening a cell starts a new one.
    if (ds->IsEmpty())
      ds->Insert();
    else
      ds->Edit();
  }
  // Read again because the calls above may have left the row out of edit, and the editor would
  // then have nothing to write to.
  if (ds->State() != dsEdit && ds->State() != dsInsert) return;
  TColumn* col = Columns(selected_);
  TField* f = col->Field();
  // Taken after the row entered edit, so that values filled in at that moment count as the cell's
  // start. A lookup cell keeps none, since its text is never written to the field itself.
  cellStart_ = f->FieldKind() == fkData ? f->Value() : Variant();
  cellRefused_ = false;
  auto forward = [this](TObject*, WORD& Key, TShiftState Shift) {
    // An open drop-down keeps its own keys.
    if (active_ == list_ && list_->DroppedDown()) return;
    // Tab is passed on whatever the options say; KeyDown decides about it. Zeroing the key keeps
    // the editor from acting on it too.
    if (GridKey(Key, true)) {
      KeyDown(Key, Shift);
      Key = 0;
    }
  };
  // Filling the editor changes its text, and OnChange must not take that for typing.
  loadingEditor_ = true;
  if (col->HasDropDown()) {
    if (!list_) {
      list_ = new InplaceList(this);
      list_->SetParent(this);
      list_->OnChange = [this](TObject*) {
        if (loadingEditor_ || !EditorMode()) return;
        if (list_->Style() == csDropDownList)
          DropDownChosen(list_->ItemIndex());
        else
          EditorTyped();
      };
      list_->OnKeyDown = forward;
    }
    if (editor_) editor_->SetVisible(false);
    active_ = list_;
    lookupKeys_.clear();
    std::vector<String> items;
    if (f->FieldKind() == fkLookup) {
      TDataSet* lds = f->LookupDataSet;
      // The shown field comes first and the keys after it, so the row texts "Sweden", "SE", "1"
      // give the item "Sweden" and the keys "SE" and "1". Items and lookupKeys_ grow together, so
      // a list index finds its keys directly.
      std::vector<TField*> fields{lds->FieldByName(f->LookupResultField)};
      for (TField* k : lds->FieldList(f->LookupKeyFields)) fields.push_back(k);
      for (int i = 0; i < lds->RecordCount(); ++i) {
        std::vector<String> t = lds->RowTexts(i, fields);
        if (t.empty()) break;
        items.push_back(t[0]);
        lookupKeys_.emplace_back(t.begin() + 1, t.end());
      }
      list_->SetStyle(csDropDownList);
    } else {
      for (int i = 0; i < col->PickList()->Count(); ++i) items.push_back(col->PickList()->Get(i));
      list_->SetStyle(csDropDown);
    }
    list_->Items()->BeginUpdate();
    list_->Items()->Clear();
    for (const String& s : items) list_->Items()->Add(s);
    list_->Items()->EndUpdate();
    // From one to eight lines: three items give 3, twenty give 8, and an empty list 1.
    list_->DropDownCount = std::min<int>(8, std::max<int>(1, static_cast<int>(items.size())));
    String text = f->DisplayText();
    if (list_->Style() == csDropDownList) {
      int at = -1;
      String want = typed ? *typed : text;
      for (size_t i = 0; i < items.size() && at < 0; ++i) {
        // A typed character picks the first item that begins with it in either case, so s finds
        // "Sweden"; without one the item must equal the shown text exactly. With no match nothing
        // is selected, and DropDownChosen ignores that -1.
        bool match = typed ? UpperCase(items[i]).rfind(UpperCase(want), 0) == 0 : items[i] == want;
        if (match) at = static_cast<int>(i);
      }
      list_->SetItemIndex(at);
    } else {
      list_->SetText(typed ? *typed : f->AsString());
    }
  } else {
    if (!editor_) {
      editor_ = new InplaceEdit(this);
      editor_->SetBorderStyle(bsNone);
      editor_->AutoSelect = false;
      editor_->SetParent(this);
      editor_->OnChange = [this](TObject*) { EditorTyped(); };
      editor_->OnKeyDown = forward;
    }
    if (list_) list_->SetVisible(false);
    active_ = editor_;
    editor_->SetMaxLength(f->DataType() == ftString ? f->Size() : 0);
    editor_->SetText(typed ? *typed : f->AsString());
  }
  loadingEditor_ = false;
  // Made visible before it is placed, because PlaceEditor does nothing while EditorMode is false.
  active_->SetVisible(true);
  PlaceEditor();
  active_->SetFocus();
  if (active_ == editor_) {
    // The caret goes after the text: a position in characters, not bytes.
    int end = CharCount(editor_->Text());
    if (typed) {
      editor_->SetSelStart(end);
      editor_->SetSelLength(0);
    } else {
      editor_->SelectAll();
    }
  } else if (list_->Style() == csDropDown && typed) {
    list_->SetSelStart(CharCount(list_->Text()));
    list_->SetSelLength(0);
  }
  // OnChange was held off while the text was loaded, so the typed character is handed to the field
  // here.
  if (typed) {
    if (active_ == list_ && list_->Style() == csDropDownList)
      DropDownChosen(list_->ItemIndex());
    else
      EditorTyped();
  }
}

// Writes the text at each change, so a post by any path finds it in the field. If 57 replaces 5 it
// is stored; if 57x is then refused, HoldBackCell returns the field to 5 and the text stays in the
// editor with cellRefused_ set.
void TDBGrid::EditorTyped() {
  if (loadingEditor_ || !EditorMode()) return;
  TField* f = SelectedField();
  if (!f || f->FieldKind() != fkData) return;
  writing_ = true;
  try {
    f->SetAsString(active_->Text());
    cellRefused_ = false;
  } catch (const EConvertError&) {
    HoldBackCell(f);
  } catch (const EDatabaseError&) {
    HoldBackCell(f);
  }
  writing_ = false;
}

// A text the field cannot hold (a number half typed, or one out of its
// range): the field keeps the value the cell had before it was typed into,
// so that no post stores a value the operator never saw; the text waits for
// the cell to be left, where it is refused.
void TDBGrid::HoldBackCell(TField* f) {
  cellRefused_ = true;
  try {
    // Compared first, so that a field already holding the start value gets no further write.
    if (!(f->Value() == cellStart_)) f->SetValue(cellStart_);
  } catch (const Exception&) {
    // the row left editing meanwhile: nothing of this cell is in it
  }
}

void TDBGrid::UpdateData() {
  // Accepted text is already in the field, so just a refused one is tried again, this time letting
  // the error out. That stops whatever the caller was about to do: a post, a move or an exit.
  if (!EditorMode() || !cellRefused_) return;
  TField* f = SelectedField();
  if (!f || f->FieldKind() != fkData) return;
  const String title = Columns(selected_)->Title();
  writing_ = true;
  try {
    f->SetAsString(active_->Text());
    writing_ = false;
    cellRefused_ = false;
    return;
  } catch (const EFieldRangeError& e) {
    writing_ = false;
    // Reset before the error goes on, so the cell shows the value the field holds by the time a
    // message appears. The range error is given the column's title to name.
    ResetCell(f);
    throw e.Named(title);
  } catch (...) {
    writing_ = false;
    ResetCell(f);
    throw;
  }
}

// The cell shows again what its field holds, selected for typing over.
void TDBGrid::ResetCell(TField* f) {
  writing_ = true;
  HoldBackCell(f);
  writing_ = false;
  // HoldBackCell has just set this. It is cleared because the refused text is being replaced, and
  // the next UpdateData must not refuse the cell once more.
  cellRefused_ = false;
  loadingEditor_ = true;
  active_->SetText(f->AsString());
  loadingEditor_ = false;
  if (active_ == editor_) {
    editor_->SelectAll();
  } else {
    list_->SetSelStart(0);
    list_->SetSelLength(CharCount(list_->Text()));
  }
}

void TDBGrid::FieldChangedElsewhere() {
  // The grid's own writes and loads also end up here and are skipped; reloading on them would
  // disturb the typing.
  if (!EditorMode() || writing_ || loadingEditor_) return;
  TField* f = SelectedField();
  if (!f || f->FieldKind() != fkData || (active_ == list_ && list_->Style() == csDropDownList)) return;
  // Written by the program (a paste): the cell shows the new value.
  cellRefused_ = false;
  loadingEditor_ = true;
  active_->SetText(f->AsString());
  loadingEditor_ = false;
}

void TDBGrid::DropDownChosen(int index) {
  TField* f = SelectedField();
  if (!f || index < 0) return;
  if (f->FieldKind() != fkLookup) {
    EditorTyped();
    return;
  }
  if (index >= static_cast<int>(lookupKeys_.size())) return;
  // The choice sets the key fields; the lookup text follows from them.
  std::vector<TField*> keys = link_->DataSet()->FieldList(f->KeyFields);
  const std::vector<String>& values = lookupKeys_[static_cast<size_t>(index)];
  writing_ = true;
  // Key texts and key fields pair up by position, and a lookup over several fields sets them one
  // after another. With writing_ up, the notices in between do not close the list.
  for (size_t k = 0; k < keys.size() && k < values.size(); ++k) keys[k]->SetAsString(values[k]);
  writing_ = false;
  Invalidate();
}

void TDBGrid::HideEditor() {
  // A text the field refused is given up here without a word, so callers that want it reported
  // call UpdateData first.
  cellRefused_ = false;
  if (!EditorMode()) return;
  // Asked before hiding, which takes the focus away. The editor is hidden rather than deleted
  // because this can run inside its own key handler.
  bool hadFocus = active_->Focused();
  if (active_ == list_ && list_->DroppedDown()) list_->SetDroppedDown(false);
  active_->SetVisible(false);
  if (hadFocus && CanFocus()) SetFocus();
}

void TDBGrid::LeaveNewRow() {
  TDataSet* ds = link_->DataSet();
  // A new row nothing was typed into is dropped; any other edit is posted.
  if (ds->State() == dsInsert && !ds->Modified())
    ds->Cancel();
  else
    ds->CheckBrowseMode();
}

// Makes another line the current one, leaving any edit on the way. UpdateData comes before the
// rest, so a refused text stops the move with the row and its editor untouched.
void TDBGrid::MoveToLine(int line) {
  if (!link_->Active()) return;
  TDataSet* ds = link_->DataSet();
  int ins = InsertLine();
  int cur = CurrentLine();
  if (line == cur) return;
  UpdateData();
  HideEditor();
  if (ins >= 0 && line > ins) --line;  // the new row is not stored yet
  LeaveNewRow();
  line = std::clamp(line, 0, std::max(0, ds->RecordCount() - 1));
  // Read after the row was left, since posting or cancelling may have changed the position; the
  // step is counted from where the data set stands now.
  int now = std::max(0, ds->RecNo() - 1);
  if (line != now) ds->MoveBy(line - now);
}

void TDBGrid::MoveBy(int delta) { MoveToLine(std::max(0, CurrentLine() + delta)); }

void TDBGrid::DeleteCurrent() {
  TDataSet* ds = link_->DataSet();
  HideEditor();
  // A row not stored yet has nothing to delete, so it is cancelled without a question.
  if (ds->State() == dsInsert) {
    ds->Cancel();
    return;
  }
  if (options_.Contains(dgConfirmDelete) &&
      MessageDlg("Radera posten?", mtConfirmation, TMsgDlgButtons{mbYes, mbNo}) != mrYes)
    return;
  ds->Delete();
}

void TDBGrid::KeyDown(WORD& Key, TShiftState Shift) {
  // The OnKeyDown handler sees the typed text in the field already; a text
  // the field cannot hold stops the key here.
  if (Key == VK_RETURN) EditorTyped();
  if (Key != VK_ESCAPE) UpdateData();
  TCustomControl::KeyDown(Key, Shift);
  // The base call takes Key by reference, and a handler that clears it keeps the grid from acting.
  if (Key == 0 || !link_->Active()) return;
  TDataSet* ds = link_->DataSet();
  bool ctrl = Shift.Contains(ssCtrl);
  bool rowSelect = options_.Contains(dgRowSelect);
  // Browse state is required, so Down on a last row being edited first leaves that edit through
  // MoveBy, and a further Down adds the new row. An empty set gets no row this way.
  auto canAppend = [&] {
    return ds->State() == dsBrowse && !readOnly_ && options_.Contains(dgEditing) && DataSource()->Enabled &&
           !ds->IsEmpty();
  };
  auto down = [&] {
    if (CurrentLine() >= Lines() - 1 && canAppend()) {
      HideEditor();
      ds->Append();
    } else if (ds->State() == dsInsert && InsertLine() >= ds->RecordCount()) {
      // nothing below a new last row
    } else {
      MoveBy(1);
    }
  };
  switch (Key) {
    case VK_UP: MoveBy(-1); break;
    case VK_DOWN: down(); break;
    case VK_PRIOR: MoveBy(-VisibleLines()); break;
    case VK_NEXT: MoveBy(VisibleLines()); break;
    case VK_HOME:
      if (ctrl)
        MoveToLine(0);
      else if (!EditorMode())
        SetSelectedIndex(NextShown(0, 1));
      break;
    case VK_END:
      if (ctrl)
        MoveToLine(std::max(0, Lines() - 1));
      else if (!EditorMode())
        SetSelectedIndex(NextShown(ColumnCount() - 1, -1));
      break;
    case VK_LEFT:
      // With whole rows selected there is no cell to move, so the arrows scroll the columns
      // sideways.
      if (rowSelect)
        SetLeftCol(NextShown(leftCol_ - 1, -1));
      else if (!EditorMode())
        SetSelectedIndex(NextShown(selected_ - 1, -1));
      break;
    case VK_RIGHT:
      if (rowSelect)
        SetLeftCol(NextShown(leftCol_ + 1, 1));
      else if (!EditorMode())
        SetSelectedIndex(NextShown(selected_ + 1, 1));
      break;
    case VK_TAB: {
      // Returning with Key untouched lets others use Tab.
      if (!options_.Contains(dgTabs)) return;
      // Past the last column Tab goes on to the next row's first; Shift+Tab
      // back from the first to the previous row's last.
      if (Shift.Contains(ssShift)) {
        int prev = NextShown(selected_ - 1, -1);
        if (prev >= 0) {
          SetSelectedIndex(prev);
        } else if (CurrentLine() > 0) {
          // The row changes before the column, so a row that cannot be left keeps its cell
          // selected.
          MoveBy(-1);
          SetSelectedIndex(NextShown(ColumnCount() - 1, -1));
        }
      } else {
        int next = NextShown(selected_ + 1, 1);
        if (next >= 0) {
          SetSelectedIndex(next);
        } else {
          // On the last row this may start a new one, and its first shown column is then selected.
          down();
          SetSelectedIndex(NextShown(0, 1));
        }
      }
      break;
    }
    case VK_F2: ShowEditor(nullptr); break;
    case VK_RETURN:
      // The text was written and checked at the top of this method, so hiding the editor loses
      // nothing.
      HideEditor();
      if (ds->State() == dsEdit || ds->State() == dsInsert) ds->Post();
      break;
    case VK_ESCAPE:
      HideEditor();
      if (ds->State() == dsEdit || ds->State() == dsInsert) ds->Cancel();
      break;
    case VK_INSERT:
      if (!readOnly_ && options_.Contains(dgEditing) && DataSource()->Enabled) {
        HideEditor();
        ds->Insert();
      }
      break;
    case VK_DELETE:
      // Deleting takes Ctrl; Delete alone does nothing to the row, though the key counts as
      // handled.
      if (ctrl && !readOnly_ && DataSource()->Enabled && !ds->IsEmpty()) DeleteCurrent();
      break;
    default: return;
  }
  Key = 0;
}

void TDBGrid::KeyPress(char32_t& Key) {
  TCustomControl::KeyPress(Key);
  // Control characters, and keys while an editor is open, are not the start of a cell's text.
  // Otherwise the character opens the editor and is consumed even if the cell cannot be edited.
  if (Key < 32 || Key == 127 || EditorMode()) return;
  String typed;
  AppendUtf8(typed, Key);
  ShowEditor(&typed);
  Key = 0;
}

int TDBGrid::ColumnAtX(int X) const {
  for (int i = 0; i < ColumnCount(); ++i) {
    if (!Columns(i)->Visible()) continue;
    TRect r = CellRect(i, 1);
    // The grid line on a column's right counts as part of it, so no gap lies between columns.
    // Those scrolled away start left of the data area and are left out.
    if (r.Left >= DataLeft() - 1 && X >= r.Left && X < r.Right + 1) return i;
  }
  return -1;
}

int TDBGrid::EdgeAtX(int X) const {
  for (int i = 0; i < ColumnCount(); ++i) {
    if (!Columns(i)->Visible()) continue;
    TRect r = CellRect(i, 0);
    // The column just left of the first one in view ends one pixel before the data area and is
    // skipped, so it cannot be sized by mistake.
    if (r.Right < DataLeft()) continue;
    if (std::abs(X - r.Right) <= 2) return i;
  }
  return -1;
}

void TDBGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // An open editor holds the focus for the grid, so it is not taken from it here.
  if (CanFocus() && !Focused() && !EditorMode()) SetFocus();
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !link_->Active()) return;
  int h = RowHeight() + 1;
  if (Y < TitleHeight()) {
    // The title line: an edge sizes its column, elsewhere a column is dragged.
    if (!options_.Contains(dgColumnResize)) {
      int c = ColumnAtX(X);
      if (c >= 0 && OnTitleClick) OnTitleClick(Columns(c));
      return;
    }
    int edge = EdgeAtX(X);
    if (edge >= 0) {
      HideEditor();
      sizing_ = edge;
      sizeStartX_ = X;
      sizeStartW_ = Columns(edge)->Width();
      return;
    }
    moving_ = ColumnAtX(X);
    moveStartX_ = X;
    moved_ = false;
    return;
  }
  int line = topRow_ + (Y - TitleHeight() - 1) / h;
  if (line >= Lines()) return;
  int column = ColumnAtX(X);
  // The ellipsis button of the current cell.
  if (column == selected_ && line == CurrentLine() && Columns(column)->ButtonStyle() == cbsEllipsis) {
    TRect r = CellRect(column, line - topRow_ + 1);
    // The button is a square at the cell's right end, as wide as the row is high, matching the one
    // Paint draws.
    if (X >= r.Right - r.Height() && OnEditButtonClick) {
      OnEditButtonClick(this);
      return;
    }
  }
  // Compared before the moves below change both values. A first click thus selects a cell, and a
  // later one on it opens the editor.
  bool sameCell = line == CurrentLine() && column == selected_;
  MoveToLine(line);
  if (column >= 0) SetSelectedIndex(column);
  if (sameCell && !Shift.Contains(ssDouble)) ShowEditor(nullptr);
}

void TDBGrid::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  if (sizing_ >= 0) {
    // Worked out from the width and position at the press, not from the last move, so nothing
    // drifts: a column of 64 pressed at 200 is 94 wide at 230. At least 2 pixels remain, so its
    // edge can be grabbed again.
    Columns(sizing_)->SetWidth(std::max(2, sizeStartW_ + X - sizeStartX_));
    return;
  }
  if (moving_ >= 0) {
    // Up to 4 pixels of movement still count as a click on the title.
    if (std::abs(X - moveStartX_) > 4) moved_ = true;
    return;
  }
  bool edge = Y < TitleHeight() && options_.Contains(dgColumnResize) && EdgeAtX(X) >= 0;
  TCursor want = edge ? crHSplit : crDefault;
  if (Cursor() != want) SetCursor(want);
}

void TDBGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (sizing_ >= 0) {
    sizing_ = -1;
    return;
  }
  if (moving_ < 0) return;
  int from = moving_;
  moving_ = -1;
  if (!moved_) {
    if (OnTitleClick) OnTitleClick(Columns(from));
    return;
  }
  // Dropped over another column's title: the column takes its place.
  int to = ColumnAtX(X);
  // A drop left of the data goes to the first column in view, one past the columns to the last
  // shown.
  if (to < 0) to = X < DataLeft() ? NextShown(leftCol_, 1) : NextShown(ColumnCount() - 1, -1);
  if (to < 0 || to == from) return;
  HideEditor();
  // The selected column is remembered by pointer, because moving one column can change the index
  // of others; its new index is read after the move.
  TColumn* sel = selected_ < ColumnCount() ? Columns(selected_) : nullptr;
  defaultColumns_ = false;  // the program's order now
  Columns(from)->SetIndex(to);
  if (sel) selected_ = sel->Index();
  ColumnsChanged();
  if (OnColumnMoved) OnColumnMoved(this, from, to);
}

void TDBGrid::DoExit() {
  try {
    UpdateData();
  } catch (...) {
    // The refused cell gets the focus back, and the base exit does not run.
    if (EditorMode()) active_->SetFocus();
    throw;
  }
  if (link_->Active() && options_.Contains(dgCancelOnExit)) {
    TDataSet* ds = link_->DataSet();
    // A new row left without anything typed into it is not kept.
    if (ds->State() == dsInsert && !ds->Modified()) {
      HideEditor();
      ds->Cancel();
    }
  }
  TCustomControl::DoExit();
}

void TDBGrid::BoundsChanged(bool sizeChanged) {
  TCustomControl::BoundsChanged(sizeChanged);
  if (sizeChanged && link_->Active()) {
    MakeCurrentVisible();
    PlaceEditor();
    UpdateScrollBars();
  }
}

void TDBGrid::UpdateScrollBars() {
  if (!HandleAllocated()) return;
  TScrollInfo v;
  v.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
  int rows = link_->Active() ? Lines() : 0;
  v.nMin = 0;
  v.nMax = std::max(0, rows - 1);
  // A page larger than the range makes Windows hide the bar: three rows that all fit give the
  // maximum 2 and the page 4. With ten rows and five in view it is 9 and 5.
  v.nPage = static_cast<UINT>(rows > VisibleLines() ? VisibleLines() : rows + 1);
  v.nPos = link_->Active() ? CurrentLine() : 0;
  SetScrollInfo(SB_VERT, v, true);
  // The horizontal bar steps through the shown columns while they do not fit.
  int total = DataLeft(), shown = 0, pos = 0;
  for (int i = 0; i < ColumnCount(); ++i)
    if (Columns(i)->Visible()) {
      total += Columns(i)->Width() + 1;
      if (i < leftCol_) ++pos;
      ++shown;
    }
  TScrollInfo h;
  h.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
  h.nMin = 0;
  // A grid scrolled right keeps its bar even when the columns fit, so that the way back stays
  // open. Each shown column is one position: six shown with two scrolled away give the maximum 5
  // and the position 2.
  bool need = total > ClientWidth() || pos > 0;
  h.nMax = need ? std::max(0, shown - 1) : 0;
  h.nPage = need ? 1 : 2;
  h.nPos = need ? pos : 0;
  SetScrollInfo(SB_HORZ, h, true);
}

void TDBGrid::ScrollMessage(TMessage& M, bool vertical) {
  int code = LOWORD(M.WParam);
  int pos = HIWORD(M.WParam);
  if (!link_->Active()) return;
  if (vertical) {
    // Vertical scrolling moves the current row rather than just the view, so it leaves an edit by
    // the same rules as the arrow keys.
    switch (code) {
      case SB_LINEUP: MoveBy(-1); break;
      case SB_LINEDOWN: MoveBy(1); break;
      case SB_PAGEUP: MoveBy(-VisibleLines()); break;
      case SB_PAGEDOWN: MoveBy(VisibleLines()); break;
      case SB_THUMBPOSITION:
      case SB_THUMBTRACK: MoveToLine(pos); break;
      case SB_TOP: MoveToLine(0); break;
      case SB_BOTTOM: MoveToLine(Lines() - 1); break;
      default: break;
    }
    return;
  }
  switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP: SetLeftCol(NextShown(leftCol_ - 1, -1)); break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN: SetLeftCol(NextShown(leftCol_ + 1, 1)); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
      // The position counts shown columns alone. With the second of three hidden, position 1 is
      // the third, as k is not raised for a hidden one.
      int k = 0;
      for (int i = 0; i < ColumnCount(); ++i)
        if (Columns(i)->Visible() && k++ == pos) {
          SetLeftCol(i);
          break;
        }
      break;
    }
    default: break;
  }
}

void TDBGrid::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETDLGCODE:
      Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
      if (options_.Contains(dgTabs)) Message.Result |= DLGC_WANTTAB;
      return;
    case CM_WANTSPECIALKEY: {
      // Enter always posts here, Esc cancels an edit before it closes a
      // dialog, and Tab moves between the columns when the grid says so.
      bool editing =
          link_->Active() && (link_->DataSet()->State() == dsEdit || link_->DataSet()->State() == dsInsert);
      WPARAM k = Message.WParam;
      Message.Result =
          k == VK_RETURN || (k == VK_ESCAPE && editing) || (k == VK_TAB && options_.Contains(dgTabs)) ? 1 : 0;
      return;
    }
    case WM_VSCROLL: ScrollMessage(Message, true); return;
    case WM_HSCROLL: ScrollMessage(Message, false); return;
    default: break;
  }
  TCustomControl::Dispatch(Message);
}

void TDBGrid::Paint() {
  TCanvas* c = Canvas();
  TRect all = ClientRect();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(all);
  int h = RowHeight();
  int th = TitleHeight();
  int left = DataLeft();
  TColor line = clSilver;
  c->Font()->Assign(*Font());
  c->Font()->SetColor(clWindowText);
  c->Brush()->SetColor(clBtnFace);
  if (th > 0) c->FillRect(TRect{0, 0, all.Right, th});
  if (left > 0) c->FillRect(TRect{0, 0, left, all.Bottom});
  // The columns in view, left to right.
  std::vector<int> view;
  for (int i = leftCol_; i < ColumnCount(); ++i) {
    if (!Columns(i)->Visible()) continue;
    if (CellRect(i, 1).Left >= all.Right) break;
    view.push_back(i);
  }
  auto textAt = [&](const TRect& r, TAlignment a, const String& s) {
    int x = r.Left + 2;
    if (a == taRightJustify)
      x = r.Right - 2 - c->TextWidth(s);
    else if (a == taCenter)
      x = r.Left + (r.Width() - c->TextWidth(s)) / 2;
    c->TextRect(r, x, r.Top + 2, s);
  };
  if (th > 0) {
    for (int i : view) {
      TRect r = CellRect(i, 0);
      textAt(r, Columns(i)->TitleProps()->Alignment(), Columns(i)->Title());
    }
  }
  // A column without a field stays in fields as null, but is left out of present, the list the row
  // texts are read for.
  std::vector<TField*> fields;
  for (int i : view) fields.push_back(Columns(i)->Field());
  std::vector<TField*> present;
  for (TField* f : fields)
    if (f) present.push_back(f);
  // One line more than fits whole, so a partly visible last row is drawn too. For a closed set the
  // count is not above zero, so the loop never uses the null ds.
  int shown = std::min(Lines() - topRow_, VisibleLines() + 1);
  int ins = InsertLine(), cur = CurrentLine();
  TDataSet* ds = link_->Active() ? link_->DataSet() : nullptr;
  bool showSelection = Focused() || options_.Contains(dgAlwaysShowSelection) || EditorMode();
  bool rowSelect = options_.Contains(dgRowSelect);
  for (int k = 0; k < shown; ++k) {
    int lineNo = topRow_ + k;
    std::vector<String> got;
    if (lineNo == ins) {
      for (TField* f : present) got.push_back(f->DisplayText());
    } else {
      got = ds->RowTexts(ins >= 0 && lineNo > ins ? lineNo - 1 : lineNo, present);
    }
    size_t next = 0;
    for (size_t v = 0; v < view.size(); ++v) {
      int i = view[v];
      // The index next advances just for columns with a field, which keeps the texts in step: for
      // fields A, null, B the third column gets got[1] and the second stays blank.
      String text = fields[v] && next < got.size() ? got[next++] : String();
      TRect r = CellRect(i, k + 1);
      bool selectedCell = showSelection && lineNo == cur && (rowSelect || i == selected_);
      c->Brush()->SetColor(selectedCell ? clHighlight : Color());
      c->Font()->SetColor(selectedCell ? clHighlightText : clWindowText);
      textAt(r, Columns(i)->Alignment(), text);
      if (lineNo == cur && i == selected_ && Columns(i)->ButtonStyle() == cbsEllipsis && Focused()) {
        TRect b{r.Right - r.Height(), r.Top, r.Right, r.Bottom};
        c->Brush()->SetColor(clBtnFace);
        c->FillRect(b);
        c->Font()->SetColor(clBtnText);
        c->TextRect(b, b.Left + (b.Width() - c->TextWidth("...")) / 2, b.Top + 2, "...");
      }
    }
    if (lineNo == cur && left > 0) {
      // The indicator: a triangle on a row, a star on a new one, a bar on an edited one.
      int cy = CellRect(0, k + 1).Top + h / 2;
      c->Brush()->SetColor(clBlack);
      c->Pen()->SetColor(clBlack);
      if (ds->State() == dsInsert) {
        // A clear brush draws the star without a filled background; solid is restored for the
        // fills that follow.
        c->Brush()->SetStyle(bsClear);
        c->Font()->SetColor(clWindowText);
        c->TextOut(3, cy - h / 2 + 2, "*");
        c->Brush()->SetStyle(bsSolid);
      } else if (ds->State() == dsEdit)
        c->FillRect(TRect{4, cy - 4, 6, cy + 5});
      else
        c->Polygon({Point(3, cy - 4), Point(7, cy), Point(3, cy + 4)});
    }
  }
  // Grid lines.
  c->Pen()->SetColor(line);
  // Without columns in view the row lines stop at the indicator's edge.
  int right = view.empty() ? left - 1 : CellRect(view.back(), 0).Right;
  int bottom = th + shown * (h + 1);
  if (options_.Contains(dgColLines)) {
    if (left > 0) {
      c->MoveTo(left - 1, 0);
      c->LineTo(left - 1, bottom + 1);
    }
    for (int i : view) {
      int x = CellRect(i, 0).Right;
      c->MoveTo(x, 0);
      c->LineTo(x, bottom + 1);
    }
  }
  if (options_.Contains(dgRowLines)) {
    c->MoveTo(0, 0);
    c->LineTo(right + 1, 0);
    // One line more than there are rows, to close the last one.
    for (int k = 0; k <= shown; ++k) {
      int y = th + k * (h + 1);
      c->MoveTo(0, y);
      c->LineTo(right + 1, y);
    }
  }
  // Drawn last, so the black line under the titles covers the silver row line at the same height.
  if (th > 0) {
    c->Pen()->SetColor(clBlack);
    c->MoveTo(0, th);
    c->LineTo(all.Right, th);
  }
}

namespace {
const TNames DBGridOptionNames = {"dgEditing",   "dgAlwaysShowEditor", "dgTitles",      "dgIndicator",
                                  "dgColumnResize", "dgColLines",     "dgRowLines",    "dgTabs",
                                  "dgRowSelect", "dgAlwaysShowSelection", "dgConfirmDelete", "dgCancelOnExit",
                                  "dgMultiSelect"};
const TNames ButtonStyleNames = {"cbsAuto", "cbsEllipsis", "cbsNone"};
}  // namespace

void RegisterDbGridsClasses() {
  static const TRegisterClass<TColumnTitle, void> title("TColumnTitle", {
      Text("Caption", &TColumnTitle::Caption, &TColumnTitle::SetCaption),
      Enum("Alignment", &TColumnTitle::Alignment, &TColumnTitle::SetAlignment, AlignmentNames()),
  });
  static const TRegisterClass<TColumn, void> column("TColumn", {
      Text("FieldName", &TColumn::FieldName, &TColumn::SetFieldName),
      Object("Title", &TColumn::TitleProps),
      Int("Width", &TColumn::Width, &TColumn::SetWidth, 64),
      Bool("Visible", &TColumn::Visible, &TColumn::SetVisible, true),
      Bool("ReadOnly", &TColumn::ReadOnly, &TColumn::SetReadOnly),
      Enum("Alignment", &TColumn::Alignment, &TColumn::SetAlignment, AlignmentNames()),
      Object("PickList", &TColumn::PickList),
      Enum("ButtonStyle", &TColumn::ButtonStyle, &TColumn::SetButtonStyle, ButtonStyleNames),
  });
  static const TRegisterClass<TDBGrid, TWinControl> dbGrid("TDBGrid", {
      Ref("DataSource", &TDBGrid::DataSource, &TDBGrid::SetDataSource),
      Bool("ReadOnly", &TDBGrid::ReadOnly, &TDBGrid::SetReadOnly),
      Set("Options", &TDBGrid::Options, &TDBGrid::SetOptions, DBGridOptionNames, DefaultDBGridOptions),
      Collection("Columns", static_cast<TDBGridColumns* (TDBGrid::*)() const>(&TDBGrid::Columns))
          .StoredWhen(&TDBGrid::ColumnsStored),
      Event("OnColEnter", &TDBGrid::OnColEnter),
      Event("OnColExit", &TDBGrid::OnColExit),
      Event("OnColumnMoved", &TDBGrid::OnColumnMoved),
      Event("OnTitleClick", &TDBGrid::OnTitleClick),
      Event("OnEditButtonClick", &TDBGrid::OnEditButtonClick),
  });
}

// Registers the other data-aware classes and, through its last call, the grid's. Both files hand
// it over for registration; the static locals make a repeated run add nothing.
void RegisterDbCtrlsClasses();

namespace {
// A program may place a grid and no other data-aware control.
const bool standardClasses = (AddStandardClasses(RegisterDbCtrlsClasses), true);
}  // namespace
