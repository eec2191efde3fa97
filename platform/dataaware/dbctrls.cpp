// Data-aware controls over a data source's current row.
#include "platform/dataaware/dbctrls.h"

#include <algorithm>

#include "platform/runtime/system.h"
#include "platform/runtime/typinfo.h"
#include "platform/visual/forms.h"

namespace {

// Raised while the edit itself loads or writes its field, so that the
// changes this causes are not taken for changes from elsewhere; lowered on
// every way out.
struct EditFlag {
  // The guard ends by writing false, not the flag's earlier value, so two guards on one flag must
  // not overlap. UpdateRecord keeps to this: its guard has ended by unwinding before the handler
  // calls HoldBack, which raises the same flag.
  bool& flag;
  explicit EditFlag(bool& f) : flag(f) { flag = true; }
  ~EditFlag() { flag = false; }
  EditFlag(const EditFlag&) = delete;
  EditFlag& operator=(const EditFlag&) = delete;
};

}  // namespace

// ---------------------------------------------------------------- field link

void TFieldDataLink::SetFieldName(const String& name) {
  if (name == fieldName_) return;
  fieldName_ = name;
  UpdateField();
}

// Field and editing state are both renewed before a callback runs, so handlers read the new pair.
// A change of editing_ made here raises no OnEditingChange; OnActiveChange stands for it, which is
// why TDBEdit ties both to EditingChange.
void TFieldDataLink::UpdateField() {
  TDataSet* ds = DataSet();
  field_ = (ds && ds->Active() && !fieldName_.empty()) ? ds->FindField(fieldName_) : nullptr;
  editing_ = Active() && (DataSet()->State() == dsEdit || DataSet()->State() == dsInsert);
  if (OnActiveChange) OnActiveChange();
  if (OnDataChange) OnDataChange();
}

void TFieldDataLink::ActiveChanged() { UpdateField(); }

void TFieldDataLink::DataSetChanged() {
  // Fields are made again when a data set opens: look the field up again.
  if (Active() && DataSet()->FindField(fieldName_) != field_) {
    // UpdateField ends in OnDataChange itself, so returning here spares the control a second load
    // of the same row.
    UpdateField();
    return;
  }
  if (OnDataChange) OnDataChange();
}

// A null field means the change may concern the whole row; a change to another field than the
// linked one is passed over.
void TFieldDataLink::RecordChanged(TField* f) {
  if ((f == nullptr || f == field_) && OnDataChange) OnDataChange();
}

void TFieldDataLink::EditingChanged() {
  // Edit and insert count as one state here, so a step from one to the other tells the control
  // nothing.
  bool now = Active() && (DataSet()->State() == dsEdit || DataSet()->State() == dsInsert);
  if (now == editing_) return;
  editing_ = now;
  if (OnEditingChange) OnEditingChange();
}

bool TFieldDataLink::CanModify() const {
  // Lookup and calculated fields fail the fkData test. The data set's state plays no part: a field
  // of a row still in browse can count as modifiable, and Edit then opens the row.
  return field_ && !field_->ReadOnly && field_->FieldKind() == fkData && DataSource() && DataSource()->Enabled;
}

bool TFieldDataLink::Edit() {
  if (!CanModify()) return false;
  TDataSet* ds = DataSet();
  if (ds->State() == dsBrowse && DataSource()->AutoEdit) ds->Edit();
  // The state is read again after the call, so the answer tells whether the row really is in edit.
  // A row already in edit gives true even with AutoEdit off; one in browse then gives false.
  return ds->State() == dsEdit || ds->State() == dsInsert;
}

// ---------------------------------------------------------------- TDBText

TDBText::TDBText(TComponent* AOwner) : TLabel(AOwner) {
  SetAutoSize(false);
  SetShowAccelChar(false);
  link_.OnDataChange = [this] { DataChange(); };
}

// The handler captures this, and link_ is destroyed after this body, so it is cleared first and
// nothing calls into a half-destroyed label.
TDBText::~TDBText() { link_.OnDataChange = nullptr; }

void TDBText::SetDataSource(TDataSource* s) {
  if (link_.DataSource()) RemoveFreeNotification(link_.DataSource());
  link_.SetDataSource(s);
  if (s) FreeNotification(s);
}

void TDBText::Notification(TComponent* AComponent, TOperation Operation) {
  TLabel::Notification(AComponent, Operation);
  // A source freed before the label must be dropped here, or link_ would keep a pointer to a dead
  // object.
  if (Operation == opRemove && AComponent == link_.DataSource()) link_.SetDataSource(nullptr);
}

void TDBText::DataChange() {
  TField* f = link_.Field();
  SetCaption(f ? f->DisplayText() : String());
}

// ---------------------------------------------------------------- TDBEdit

TDBEdit::TDBEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {
  link_.OnDataChange = [this] { DataChange(); };
  link_.OnEditingChange = [this] { EditingChange(); };
  link_.OnActiveChange = [this] { EditingChange(); };
  link_.OnUpdateData = [this] { UpdateRecord(); };
  // No source is set yet, so CanModify is false and the edit starts out refusing keys until a link
  // brings a field that can change.
  EditingChange();
}

TDBEdit::~TDBEdit() {
  link_.OnDataChange = nullptr;
  link_.OnEditingChange = nullptr;
  link_.OnActiveChange = nullptr;
  link_.OnUpdateData = nullptr;
}

void TDBEdit::SetDataSource(TDataSource* s) {
  if (link_.DataSource()) RemoveFreeNotification(link_.DataSource());
  link_.SetDataSource(s);
  if (s) FreeNotification(s);
}

void TDBEdit::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomMaskEdit::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == link_.DataSource()) link_.SetDataSource(nullptr);
}

void TDBEdit::DataChange() {
  // While the edit writes its own text, or starts the row's edit, the field's notices lead back
  // here; loading then would replace what was typed and move the caret.
  if (writing_) return;
  TField* f = link_.Field();
  const EditFlag done(loading_);
  if (f) {
    if (f->DataType() == ftString && f->Size() > 0) SetMaxLength(f->Size());
    // In edit the plain value is shown for typing over; otherwise the field's display form.
    SetText(link_.Editing() ? f->AsString() : f->DisplayText());
  } else {
    SetText(String());
  }
  // What is shown is now the field's own value, so the next keystroke counts as the first and
  // takes a new original_.
  dirty_ = false;
  typed_ = false;
  SetModified(false);
}

void TDBEdit::SetReadOnly(bool v) {
  readOnly_ = v;
  EditingChange();
}

void TDBEdit::EditingChange() {
  // Without a field that can change, typing is refused by the window itself.
  // A read-only edit stays so: taken for writable at the row's next edit, a
  // key would put the row into edit with the typed text, shown as the row's
  // while the table holds another.
  TCustomEdit::SetReadOnly(readOnly_ || !link_.CanModify());
  // Entering edit reloads the text, to turn the display form into the plain value. Typed text not
  // yet in the field is left alone, and during StartEdit the writing_ flag stops the reload inside
  // DataChange.
  if (link_.Editing() && !dirty_) DataChange();
}

void TDBEdit::UpdateRecord() {
  TField* f = link_.Field();
  if (!dirty_ || !f || !link_.Editing()) return;
  try {
    const EditFlag done(writing_);
    f->SetAsString(Text());
    dirty_ = false;
  } catch (...) {
    // The order matters: HoldBack needs typed_, which DataChange clears, and DataChange must show
    // the value HoldBack has put back.
    HoldBack();
    DataChange();
    SelectAll();
    throw;
  }
}

// The field keeps the value it had before the typing, so that no post
// stores a value the edit never showed.
void TDBEdit::HoldBack() {
  TField* f = link_.Field();
  if (!f || !typed_ || !link_.Editing() || f->Value() == original_) return;
  const EditFlag done(writing_);
  try {
    // A failure here is swallowed, since the callers are already dealing with a refused text and
    // that error is the one to be told.
    f->SetValue(original_);
  } catch (const Exception&) {
  }
}

bool TDBEdit::StartEdit() {
  // The data set's events while it starts editing leave the typed text alone.
  const EditFlag done(writing_);
  return link_.Edit();
}

void TDBEdit::Change() {
  if (!loading_) {
    // Typing that may not change the row is undone at once by loading the field's value over it.
    if (readOnly_ || !StartEdit()) {
      DataChange();
      return;
    }
    // Taken at the first keystroke only, before the write below. With 5 in a number field, typing
    // 57 stores 57; if the field then refuses 57x, HoldBack puts 5 back, not 57, while the edit
    // still shows 57x.
    if (!typed_ && link_.Field()) original_ = link_.Field()->Value();
    typed_ = true;
    // Set before the write, so that an error of a kind not caught below also leaves the text
    // marked as unwritten.
    dirty_ = true;
    // Written as typed, so that a post by any path takes the text; a text
    // the field cannot hold (a number half typed, or out of range) waits
    // for the exit or the post, which refuse it.
    if (TField* f = link_.Field(); f && link_.Editing()) {
      const EditFlag done(writing_);
      try {
        f->SetAsString(Text());
        dirty_ = false;
      } catch (const EConvertError&) {
        dirty_ = true;
      } catch (const EDatabaseError&) {
        dirty_ = true;
      }
    }
    if (dirty_) HoldBack();
  }
  TCustomMaskEdit::Change();
}

void TDBEdit::Dispatch(TMessage& Message) {
  // Claiming Esc makes it arrive in KeyDown, which restores the value. With nothing typed the key
  // goes to the base, and a dialog can use it.
  if (Message.Msg == CM_WANTSPECIALKEY && Message.WParam == VK_ESCAPE && typed_) {
    Message.Result = 1;  // Esc gives back the field's value before it closes a dialog
    return;
  }
  TCustomMaskEdit::Dispatch(Message);
}

void TDBEdit::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomMaskEdit::KeyDown(Key, Shift);
  // Tested after the base call, which takes Key by reference and may have used it up.
  if (Key == VK_ESCAPE && typed_) {
    if (TField* f = link_.Field(); f && link_.Editing()) {
      const EditFlag done(writing_);
      // Just this field goes back to its value; the row stays in edit, with what other controls
      // wrote to it. Raising writing_ leaves the reload to the DataChange below.
      f->SetValue(original_);
    }
    DataChange();
    Key = 0;
  }
}

void TDBEdit::KeyPress(char32_t& Key) {
  TCustomMaskEdit::KeyPress(Key);
  // The row is put into edit before the character reaches the text, and a refusal swallows it.
  // Control characters such as Backspace (8) pass here; what they change is judged in Change.
  if (Key >= 32 && (readOnly_ || !StartEdit())) Key = 0;
}

void TDBEdit::DoExit() {
  try {
    UpdateRecord();
  } catch (...) {
    SelectAll();
    // A refused text brings the focus back, and the base DoExit is not reached, so exit handling
    // does not run for an edit that was not really left.
    SetFocus();
    throw;
  }
  TCustomMaskEdit::DoExit();
}

// ---------------------------------------------------------------- TDBNavigator

namespace {
// Indexed by the value of TNavigateBtn, so the order must follow that enum, and kButtons must
// equal its length.
const char* const DefaultHints[] = {"First record", "Prior record", "Next record", "Last record", "Insert record",
                                    "Delete record", "Edit record", "Post edit", "Cancel edit", "Refresh data"};
constexpr int kButtons = 10;
}  // namespace

TDBNavigator::TDBNavigator(TComponent* AOwner) : TCustomControl(AOwner) {
  // The link's handlers use Owner without a null test, so it is set before a source can be
  // attached.
  link_.Owner = this;
  ControlStyle = TControlStyle{csCaptureMouse, csOpaque};
  SetBounds(0, 0, 241, 25);
}

TDBNavigator::~TDBNavigator() { link_.SetDataSource(nullptr); }

void TDBNavigator::SetDataSource(TDataSource* s) {
  if (link_.DataSource()) RemoveFreeNotification(link_.DataSource());
  link_.SetDataSource(s);
  if (s) FreeNotification(s);
  Invalidate();
}

void TDBNavigator::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == link_.DataSource()) link_.SetDataSource(nullptr);
}

void TDBNavigator::SetVisibleButtons(TNavButtonSet v) {
  visible_ = v;
  Invalidate();
}

void TDBNavigator::SetEnabled(bool v) {
  TCustomControl::SetEnabled(v);
  Invalidate();
}

String TDBNavigator::ButtonHint(TNavigateBtn b) const {
  size_t i = static_cast<size_t>(b);
  // The list may be shorter than the bar. With the hints "" and "Back", the first button keeps
  // "First record", the second says "Back" and the third falls through to "Next record".
  if (static_cast<int>(i) < hints_->Count() && !hints_->Get(static_cast<int>(i)).empty())
    return hints_->Get(static_cast<int>(i));
  return DefaultHints[i];
}

std::vector<String> TDBNavigator::Hints() const {
  std::vector<String> out;
  for (int i = 0; i < hints_->Count(); ++i) out.push_back(hints_->Get(i));
  return out;
}

void TDBNavigator::SetHints(const std::vector<String>& v) {
  hints_->Clear();
  for (const String& s : v) hints_->Add(s);
}

void TDBNavigator::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  for (TNavigateBtn b : Shown())
    if (PtInRect(ButtonRect(b), Point(X, Y))) {
      String h = ButtonHint(b);
      // Moves within one button find the hint unchanged and leave the application's hint alone.
      if (h != Hint()) {
        SetHint(h);
        Application->SetHint(GetLongHint(h));
      }
      return;
    }
}

std::vector<TNavigateBtn> TDBNavigator::Shown() const {
  std::vector<TNavigateBtn> out;
  for (int i = 0; i < kButtons; ++i)
    if (visible_.Contains(static_cast<TNavigateBtn>(i))) out.push_back(static_cast<TNavigateBtn>(i));
  return out;
}

TRect TDBNavigator::ButtonRect(TNavigateBtn b) const {
  std::vector<TNavigateBtn> shown = Shown();
  auto it = std::find(shown.begin(), shown.end(), b);
  if (it == shown.end()) return TRect{0, 0, 0, 0};
  int n = static_cast<int>(shown.size());
  int i = static_cast<int>(it - shown.begin());
  // The width is shared out evenly; the rest goes to the first buttons.
  int w = Width() / n, extra = Width() % n;
  // With the width 241 and ten buttons, w is 24 and extra 1: the first button spans 0 to 25, the
  // second 25 to 49 and the last 217 to 241, so no gap is left. The division is sound because b
  // was found, so n is at least 1.
  int left = i * w + std::min(i, extra);
  return TRect{left, 0, left + w + (i < extra ? 1 : 0), Height()};
}

bool TDBNavigator::ButtonEnabled(TNavigateBtn b) const {
  if (!Enabled() || !link_.Active()) return false;
  TDataSet* ds = link_.DataSet();
  bool editing = ds->State() == dsEdit || ds->State() == dsInsert;
  bool canModify = link_.DataSource()->Enabled;
  switch (b) {
    case nbFirst:
    case nbPrior: return !editing && !ds->Bof();
    case nbNext:
    case nbLast: return !editing && !ds->Eof();
    // Insert and delete stay enabled while a row is being edited, unlike nbEdit and the moves.
    case nbInsert: return canModify;
    case nbDelete: return canModify && !ds->IsEmpty();
    case nbEdit: return canModify && !editing && !ds->IsEmpty();
    case nbPost:
    case nbCancel: return editing;
    case nbRefresh: return !editing;
  }
  return false;
}

void TDBNavigator::BtnClick(TNavigateBtn b) {
  // Tested here too, because a program can call this directly, without the test a mouse press
  // makes.
  if (!ButtonEnabled(b)) return;
  TDataSet* ds = link_.DataSet();
  switch (b) {
    case nbFirst: ds->First(); break;
    case nbPrior: ds->Prior(); break;
    case nbNext: ds->Next(); break;
    case nbLast: ds->Last(); break;
    case nbInsert: ds->Insert(); break;
    case nbDelete:
      // A refusal leaves before the repaint and OnNavClick, so handlers of OnNavClick hear only of
      // actions that ran.
      if (ConfirmDelete && OnConfirmDelete && !OnConfirmDelete()) return;
      ds->Delete();
      break;
    case nbEdit: ds->Edit(); break;
    case nbPost: ds->Post(); break;
    case nbCancel: ds->Cancel(); break;
    case nbRefresh: ds->Refresh(); break;
  }
  Invalidate();
  if (OnNavClick) OnNavClick(this, b);
}

void TDBNavigator::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  pressed_ = -1;
  if (Button != mbLeft) return;
  for (TNavigateBtn b : Shown()) {
    TRect r = ButtonRect(b);
    // A disabled button never becomes pressed_, so it is not drawn sunken and its release does
    // nothing.
    if (X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom && ButtonEnabled(b)) pressed_ = b;
  }
  Invalidate();
}

void TDBNavigator::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft || pressed_ < 0) return;
  auto b = static_cast<TNavigateBtn>(pressed_);
  // Cleared before the click runs, so a dialog or an error raised by the action does not leave the
  // button sunken. Releasing outside the button cancels the press.
  pressed_ = -1;
  TRect r = ButtonRect(b);
  Invalidate();
  if (X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom) BtnClick(b);
}

void TDBNavigator::DrawGlyph(TCanvas* c, TNavigateBtn b, const TRect& r, bool enabled) {
  // The glyphs are built around the centre. Right and bottom edges are exclusive, so cx - 4 to cx
  // + 5 covers nine pixels with cx in the middle.
  int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
  TColor ink = enabled ? clBlack : clGray;
  c->Pen()->SetColor(ink);
  c->Brush()->SetColor(ink);
  c->Brush()->SetStyle(bsSolid);
  auto left = [&](int x) { c->Polygon({Point(x + 4, cy - 4), Point(x, cy), Point(x + 4, cy + 4)}); };
  auto right = [&](int x) { c->Polygon({Point(x - 4, cy - 4), Point(x, cy), Point(x - 4, cy + 4)}); };
  switch (b) {
    case nbFirst:
      c->FillRect(TRect{cx - 4, cy - 4, cx - 2, cy + 5});
      left(cx - 1);
      break;
    case nbPrior: left(cx - 2); break;
    case nbNext: right(cx + 2); break;
    case nbLast:
      right(cx + 1);
      c->FillRect(TRect{cx + 2, cy - 4, cx + 4, cy + 5});
      break;
    case nbInsert:
      c->FillRect(TRect{cx - 4, cy - 1, cx + 5, cy + 1});
      c->FillRect(TRect{cx - 1, cy - 4, cx + 1, cy + 5});
      break;
    case nbDelete: c->FillRect(TRect{cx - 4, cy - 1, cx + 5, cy + 1}); break;
    case nbEdit: c->Polygon({Point(cx - 4, cy + 4), Point(cx - 3, cy + 1), Point(cx + 2, cy - 4),
                             Point(cx + 4, cy - 2), Point(cx - 1, cy + 3)}); break;
    case nbPost:
      c->Polyline({Point(cx - 4, cy), Point(cx - 1, cy + 3), Point(cx + 5, cy - 4)});
      break;
    case nbCancel:
      c->Polyline({Point(cx - 4, cy - 4), Point(cx + 5, cy + 5)});
      c->Polyline({Point(cx + 4, cy - 4), Point(cx - 5, cy + 5)});
      break;
    case nbRefresh:
      // The clear brush leaves the circle an outline; solid is set again so that the arrow head on
      // it is filled.
      c->Brush()->SetStyle(bsClear);
      c->Ellipse(cx - 4, cy - 4, cx + 5, cy + 5);
      c->Brush()->SetStyle(bsSolid);
      c->Polygon({Point(cx + 2, cy - 6), Point(cx + 5, cy - 3), Point(cx + 1, cy - 2)});
      break;
  }
}

void TDBNavigator::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetColor(clBtnFace);
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(ClientRect());
  for (TNavigateBtn b : Shown()) {
    TRect r = ButtonRect(b);
    // The edge is drawn on a copy, so r is still the whole button for the glyph whatever DrawEdge
    // does to its argument.
    TRect e = r;
    c->DrawEdge(e, pressed_ == b ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    DrawGlyph(c, b, r, ButtonEnabled(b));
  }
}

// ---------------------------------------------------------------- registration

void RegisterDbGridsClasses();

namespace {
const TNames NavigateBtnNames = {"nbFirst", "nbPrior", "nbNext", "nbLast",   "nbInsert",
                                 "nbDelete", "nbEdit", "nbPost", "nbCancel", "nbRefresh"};
}  // namespace

void RegisterDbCtrlsClasses() {
  // Static locals register each class once, however often this function is called; the grid's file
  // hands it to AddStandardClasses as well.
  static const TRegisterClass<TDBText, TLabel> dbText("TDBText", {
      Ref("DataSource", &TDBText::DataSource, &TDBText::SetDataSource),
      Text("DataField", &TDBText::DataField, &TDBText::SetDataField),
      Bool("AutoSize", &TLabel::AutoSize, &TLabel::SetAutoSize, false),
  });
  static const TRegisterClass<TDBEdit, TCustomEdit> dbEdit("TDBEdit", {
      Ref("DataSource", &TDBEdit::DataSource, &TDBEdit::SetDataSource),
      Text("DataField", &TDBEdit::DataField, &TDBEdit::SetDataField),
      Bool("ReadOnly", &TDBEdit::ReadOnly, &TDBEdit::SetReadOnly),
  });
  static const TRegisterClass<TDBNavigator, TWinControl> dbNavigator("TDBNavigator", {
      Ref("DataSource", &TDBNavigator::DataSource, &TDBNavigator::SetDataSource),
      Set("VisibleButtons", &TDBNavigator::VisibleButtons, &TDBNavigator::SetVisibleButtons, NavigateBtnNames,
          TNavButtonSet{nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh}),
      Bool("ConfirmDelete", &TDBNavigator::ConfirmDelete, true),
      Object("Hints", &TDBNavigator::HintStrings),
  });
  RegisterDbGridsClasses();
}

namespace {
// Linked with the data-aware controls, so their descriptions find their classes.
const bool standardClasses = (AddStandardClasses(RegisterDbCtrlsClasses), true);
}  // namespace
