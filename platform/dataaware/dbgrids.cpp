// The data grid: lines painted from the data set's rows, an edit over the
// current cell while it is edited.
#include "platform/dataaware/dbgrids.h"

#include <algorithm>
#include <map>

#include "platform/runtime/system.h"
#include "platform/runtime/typinfo.h"

class TDBGrid::Link : public TDataLink {
public:
  explicit Link(TDBGrid* g) : grid_(g) {}

protected:
  void ActiveChanged() override {
    grid_->BuildColumns();
    grid_->LinkChanged(true);
  }
  void DataSetChanged() override { grid_->LinkChanged(true); }
  void DataSetScrolled() override { grid_->LinkChanged(true); }
  void RecordChanged(TField*) override { grid_->LinkChanged(false); }
  void EditingChanged() override { grid_->LinkChanged(false); }

private:
  TDBGrid* grid_;
};

void TDBGridColumn::SetTitle(const String& v) {
  title_ = v;
  if (grid_) grid_->Invalidate();
}

void TDBGridColumn::SetWidth(int v) {
  width_ = std::max(0, v);
  if (grid_) {
    grid_->PlaceEditor();
    grid_->Invalidate();
  }
}

TDBGrid::TDBGrid(TComponent* AOwner) : TCustomControl(AOwner), link_(std::make_unique<Link>(this)) {
  ControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
  SetTabStop(true);
  SetColor(clWindow);
  SetBounds(0, 0, 320, 120);
}

TDBGrid::~TDBGrid() {
  link_->SetDataSource(nullptr);
  delete editor_;
  editor_ = nullptr;
}

TDataSource* TDBGrid::DataSource() const { return link_->DataSource(); }

void TDBGrid::SetDataSource(TDataSource* s) {
  if (link_->DataSource()) RemoveFreeNotification(link_->DataSource());
  link_->SetDataSource(s);
  if (s) FreeNotification(s);
}

void TDBGrid::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == link_->DataSource()) link_->SetDataSource(nullptr);
}

void TDBGrid::BuildColumns() {
  HideEditor();
  // Titles and widths the program set stay with their fields when the data
  // set opens again.
  for (auto& c : columns_) kept_[c->fieldName_] = {c->title_, c->width_};
  columns_.clear();
  if (link_->Active()) {
    TDataSet* ds = link_->DataSet();
    int digit = std::max(1, const_cast<TDBGrid*>(this)->Canvas()->TextWidth("0"));
    for (int i = 0; i < ds->FieldCount(); ++i) {
      TField* f = ds->Fields(i);
      if (!f->Visible) continue;
      auto c = std::make_unique<TDBGridColumn>();
      c->grid_ = this;
      c->field_ = f;
      c->fieldName_ = f->FieldName();
      auto k = kept_.find(c->fieldName_);
      if (k != kept_.end()) {
        c->title_ = k->second.first;
        c->width_ = k->second.second;
      } else {
        c->title_ = f->DisplayLabel();
        c->width_ = std::max(f->DisplayWidth() * digit, Canvas()->TextWidth(c->title_)) + 4;
      }
      columns_.push_back(std::move(c));
    }
  }
  selected_ = std::clamp(selected_, 0, std::max(0, ColumnCount() - 1));
  topRow_ = 0;
}

int TDBGrid::RowHeight() const { return const_cast<TDBGrid*>(this)->Canvas()->TextHeight("Wg") + 4; }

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

int TDBGrid::VisibleLines() const { return std::max(1, (Height() - 2) / RowHeight() - 1); }

void TDBGrid::MakeCurrentVisible() {
  int cur = CurrentLine();
  if (cur < topRow_) topRow_ = cur;
  if (cur >= topRow_ + VisibleLines()) topRow_ = cur - VisibleLines() + 1;
  topRow_ = std::clamp(topRow_, 0, std::max(0, Lines() - 1));
}

void TDBGrid::LinkChanged(bool scrolled) {
  if (!link_->Active()) {
    HideEditor();
    Invalidate();
    return;
  }
  TDataSet* ds = link_->DataSet();
  bool editing = ds->State() == dsEdit || ds->State() == dsInsert;
  // A post, a cancel or another row closes the cell's editor.
  if (editor_ && editor_->Visible() && !writing_ && (scrolled || !editing)) HideEditor();
  MakeCurrentVisible();
  PlaceEditor();
  Invalidate();
}

TRect TDBGrid::CellRect(int column, int row) const {
  int h = RowHeight();
  int x = IndicatorWidth() + 1;
  for (int i = 0; i < column && i < ColumnCount(); ++i) x += Columns(i)->Width() + 1;
  int w = column < ColumnCount() ? Columns(column)->Width() : 0;
  int y = 1 + row * (h + 1);
  return TRect{x, y, x + w, y + h};
}

TField* TDBGrid::SelectedField() const {
  return selected_ < ColumnCount() ? Columns(selected_)->Field() : nullptr;
}

void TDBGrid::SetSelectedIndex(int i) {
  if (i < 0 || i >= ColumnCount() || i == selected_) return;
  HideEditor();
  if (OnColExit) OnColExit(this);
  selected_ = i;
  Invalidate();
  if (OnColEnter) OnColEnter(this);
}

bool TDBGrid::CanEditCell() const {
  TField* f = SelectedField();
  return !ReadOnly && link_->Active() && f && !f->ReadOnly && f->FieldKind() == fkData &&
         f->DataType() != ftAutoInc && DataSource()->Enabled;
}

bool TDBGrid::EditorMode() const { return editor_ && editor_->Visible(); }

void TDBGrid::SetEditorMode(bool on) {
  if (on)
    ShowEditor(nullptr);
  else
    HideEditor();
}

String TDBGrid::EditorText() const { return EditorMode() ? editor_->Text() : String(); }

void TDBGrid::PlaceEditor() {
  if (!EditorMode()) return;
  int line = CurrentLine() - topRow_;
  TRect r = CellRect(selected_, line + 1);
  editor_->SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

void TDBGrid::ShowEditor(const String* typed) {
  if (!CanEditCell()) return;
  TDataSet* ds = link_->DataSet();
  if (ds->State() == dsBrowse) {
    if (!DataSource()->AutoEdit) return;
    if (ds->IsEmpty())
      ds->Insert();
    else
      ds->Edit();
  }
  if (ds->State() != dsEdit && ds->State() != dsInsert) return;
  if (!editor_) {
    editor_ = new TEdit(nullptr);
    editor_->SetBorderStyle(bsNone);
    editor_->SetParent(this);
    editor_->OnChange = [this](TObject*) { EditorTyped(); };
    editor_->OnKeyDown = [this](TObject*, WORD& Key, TShiftState Shift) {
      switch (Key) {
        case VK_RETURN:
        case VK_ESCAPE:
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_TAB:
          KeyDown(Key, Shift);
          Key = 0;
          break;
        default: break;
      }
    };
  }
  TField* f = SelectedField();
  loadingEditor_ = true;
  editor_->SetMaxLength(f->DataType() == ftString ? f->Size() : 0);
  editor_->SetText(typed ? *typed : f->AsString());
  loadingEditor_ = false;
  editor_->SetVisible(true);
  PlaceEditor();
  editor_->SetFocus();
  editor_->SetSelStart(static_cast<int>(editor_->Text().size()));
  if (typed) EditorTyped();
}

void TDBGrid::EditorTyped() {
  if (loadingEditor_ || !EditorMode()) return;
  TField* f = SelectedField();
  if (!f) return;
  writing_ = true;
  try {
    f->SetAsString(editor_->Text());
  } catch (const EConvertError&) {
    // a number half typed: the field takes it when it is whole
  }
  writing_ = false;
}

void TDBGrid::HideEditor() {
  if (!EditorMode()) return;
  bool hadFocus = editor_->Focused();
  editor_->SetVisible(false);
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

void TDBGrid::MoveToLine(int line) {
  if (!link_->Active()) return;
  TDataSet* ds = link_->DataSet();
  int ins = InsertLine();
  int cur = CurrentLine();
  if (line == cur) return;
  HideEditor();
  if (ins >= 0 && line > ins) --line;  // the new row is not stored yet
  LeaveNewRow();
  line = std::clamp(line, 0, std::max(0, ds->RecordCount() - 1));
  int now = std::max(0, ds->RecNo() - 1);
  if (line != now) ds->MoveBy(line - now);
}

void TDBGrid::MoveBy(int delta) { MoveToLine(std::max(0, CurrentLine() + delta)); }

void TDBGrid::KeyDown(WORD& Key, TShiftState Shift) {
  // The OnKeyDown handler sees the typed text in the field already.
  if (Key == VK_RETURN) EditorTyped();
  TCustomControl::KeyDown(Key, Shift);
  if (Key == 0 || !link_->Active()) return;
  TDataSet* ds = link_->DataSet();
  bool ctrl = Shift.Contains(ssCtrl);
  switch (Key) {
    case VK_UP: MoveBy(-1); break;
    case VK_DOWN:
      if (CurrentLine() >= Lines() - 1 && ds->State() == dsBrowse && !ReadOnly && DataSource()->Enabled &&
          !ds->IsEmpty()) {
        HideEditor();
        ds->Append();
      } else if (ds->State() == dsInsert && InsertLine() >= ds->RecordCount()) {
        // nothing below a new last row
      } else {
        MoveBy(1);
      }
      break;
    case VK_PRIOR: MoveBy(-VisibleLines()); break;
    case VK_NEXT: MoveBy(VisibleLines()); break;
    case VK_HOME:
      if (ctrl)
        MoveToLine(0);
      else if (!EditorMode())
        SetSelectedIndex(0);
      break;
    case VK_END:
      if (ctrl)
        MoveToLine(std::max(0, Lines() - 1));
      else if (!EditorMode())
        SetSelectedIndex(ColumnCount() - 1);
      break;
    case VK_LEFT:
      if (!EditorMode()) SetSelectedIndex(selected_ - 1);
      break;
    case VK_RIGHT:
    case VK_TAB:
      if (Key == VK_TAB && Shift.Contains(ssShift))
        SetSelectedIndex(selected_ - 1);
      else if (!EditorMode() || Key == VK_TAB)
        SetSelectedIndex(selected_ + 1);
      break;
    case VK_F2: ShowEditor(nullptr); break;
    case VK_RETURN:
      HideEditor();
      if (ds->State() == dsEdit || ds->State() == dsInsert) ds->Post();
      break;
    case VK_ESCAPE:
      HideEditor();
      if (ds->State() == dsEdit || ds->State() == dsInsert) ds->Cancel();
      break;
    case VK_INSERT:
      if (!ReadOnly && DataSource()->Enabled) {
        HideEditor();
        ds->Insert();
      }
      break;
    case VK_DELETE:
      if (ctrl && !ReadOnly && DataSource()->Enabled && !ds->IsEmpty()) {
        HideEditor();
        if (ds->State() == dsInsert)
          ds->Cancel();
        else
          ds->Delete();
      }
      break;
    default: return;
  }
  Key = 0;
}

void TDBGrid::KeyPress(char32_t& Key) {
  TCustomControl::KeyPress(Key);
  if (Key < 32 || Key == 127 || EditorMode()) return;
  String typed;
  AppendUtf8(typed, Key);
  ShowEditor(&typed);
  Key = 0;
}

void TDBGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (CanFocus() && !Focused() && !EditorMode()) SetFocus();
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !link_->Active()) return;
  int h = RowHeight() + 1;
  int row = (Y - 1) / h;
  if (row < 1) return;
  int line = topRow_ + row - 1;
  if (line >= Lines()) return;
  int column = -1;
  for (int i = 0; i < ColumnCount(); ++i) {
    TRect r = CellRect(i, row);
    if (X >= r.Left && X < r.Right + 1) column = i;
  }
  bool sameCell = line == CurrentLine() && column == selected_;
  MoveToLine(line);
  if (column >= 0) SetSelectedIndex(column);
  if (sameCell && !Shift.Contains(ssDouble)) ShowEditor(nullptr);
}

void TDBGrid::BoundsChanged(bool sizeChanged) {
  TCustomControl::BoundsChanged(sizeChanged);
  if (sizeChanged && link_->Active()) {
    MakeCurrentVisible();
    PlaceEditor();
  }
}

void TDBGrid::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_GETDLGCODE) {
    Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
    return;
  }
  if (Message.Msg == CM_WANTSPECIALKEY) {
    // Enter always posts here, and Esc cancels an edit before it closes a dialog.
    bool editing = link_->Active() && (link_->DataSet()->State() == dsEdit || link_->DataSet()->State() == dsInsert);
    Message.Result = Message.WParam == VK_RETURN || (Message.WParam == VK_ESCAPE && editing) ? 1 : 0;
    return;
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
  TColor line = clSilver;
  // Title line and indicator column.
  c->Brush()->SetColor(clBtnFace);
  c->FillRect(TRect{0, 0, all.Right, h + 1});
  c->FillRect(TRect{0, 0, IndicatorWidth() + 1, all.Bottom});
  c->Font()->Assign(*Font());
  c->Font()->SetColor(clWindowText);
  std::vector<TField*> fields;
  for (int i = 0; i < ColumnCount(); ++i) {
    TRect r = CellRect(i, 0);
    c->TextRect(r, r.Left + 2, r.Top + 2, Columns(i)->Title());
    fields.push_back(Columns(i)->Field());
  }
  int shown = std::min(Lines() - topRow_, VisibleLines() + 1);
  int ins = InsertLine(), cur = CurrentLine();
  TDataSet* ds = link_->Active() ? link_->DataSet() : nullptr;
  for (int k = 0; k < shown; ++k) {
    int lineNo = topRow_ + k;
    std::vector<String> texts;
    if (lineNo == ins) {
      for (TField* f : fields) texts.push_back(f->DisplayText());
    } else {
      texts = ds->RowTexts(ins >= 0 && lineNo > ins ? lineNo - 1 : lineNo, fields);
    }
    for (int i = 0; i < ColumnCount() && i < static_cast<int>(texts.size()); ++i) {
      TRect r = CellRect(i, k + 1);
      bool selectedCell = lineNo == cur && i == selected_ && Focused();
      c->Brush()->SetColor(selectedCell ? clHighlight : Color());
      c->Font()->SetColor(selectedCell ? clHighlightText : clWindowText);
      int x = r.Left + 2;
      TAlignment a = Columns(i)->Field()->Alignment;
      if (a == taRightJustify) x = r.Right - 2 - c->TextWidth(texts[static_cast<size_t>(i)]);
      c->TextRect(r, x, r.Top + 2, texts[static_cast<size_t>(i)]);
    }
    if (lineNo == cur) {
      // The indicator: a triangle on a row, a star on a new one, a bar on an edited one.
      int cy = 1 + (k + 1) * (h + 1) + h / 2;
      c->Brush()->SetColor(clBlack);
      c->Pen()->SetColor(clBlack);
      if (ds->State() == dsInsert) {
        c->Brush()->SetStyle(bsClear);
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
  int right = CellRect(ColumnCount(), 0).Left - 1;
  int bottom = 1 + (shown + 1) * (h + 1) - 1;
  for (int i = 0; i <= ColumnCount(); ++i) {
    int x = CellRect(i, 0).Left - 1;
    c->MoveTo(x, 0);
    c->LineTo(x, bottom);
  }
  for (int k = 0; k <= shown + 1; ++k) {
    int y = k * (h + 1);
    c->MoveTo(0, y);
    c->LineTo(right + 1, y);
  }
  c->Pen()->SetColor(clBlack);
  c->MoveTo(0, h + 1);
  c->LineTo(all.Right, h + 1);
}

void RegisterDbGridsClasses() {
  static const TRegisterClass<TDBGrid, TWinControl> dbGrid("TDBGrid", {
      Ref("DataSource", &TDBGrid::DataSource, &TDBGrid::SetDataSource),
      Bool("ReadOnly", &TDBGrid::ReadOnly),
      Event("OnColEnter", &TDBGrid::OnColEnter),
      Event("OnColExit", &TDBGrid::OnColExit),
  });
}

void RegisterDbCtrlsClasses();

namespace {
// A program may place a grid and no other data-aware control.
const bool standardClasses = (AddStandardClasses(RegisterDbCtrlsClasses), true);
}  // namespace
