/*
 * Formats and edits grid values with a pair of entry fields that the descendant class supplies.
 * Getters answer with a fixed fallback while the fields do not exist, and setters create them.
 * Painting loads the cell's data into one field and draws the string it displays. An edit begins
 * in StartEditing, which fills a buffer and sets up the other field, and ends in StopEditing,
 * which can copy the value back. StopEditing does not validate, so the caller has to ask
 * CanSaveEditedData first.
 */
#include "controls/ec/ectcbef.h"

#include <algorithm>
#include <cstring>

#include "controls/ec/ecmisc.h"

TEcTCBaseEntryField::TEcTCBaseEntryField(TComponent* AOwner) : TEcTCBaseString(AOwner) {}

TEcTCBaseEntryField::~TEcTCBaseEntryField() = default;  // the fields are owned components

void TEcTCBaseEntryField::MakeFields() const {
  // Testing edit_ is enough, since both fields are created together here.
  if (edit_) return;
  // Const members such as EFColors may be the first to need the fields, while CreateEntryField is
  // not const and takes a non-const owner.
  auto* self = const_cast<TEcTCBaseEntryField*>(this);
  edit_ = self->CreateEntryField(self);
  paint_ = self->CreateEntryField(self);
  edit_->Hide();
  paint_->Hide();
}

// ---------------------------------------------------------------- passed-on properties

TEcEntryFieldOptions TEcTCBaseEntryField::Options() const { return edit_ ? edit_->Options() : TEcEntryFieldOptions{}; }
void TEcTCBaseEntryField::SetOptions(TEcEntryFieldOptions V) {
  MakeFields();
  edit_->SetOptions(V);
  paint_->SetOptions(V);
}
BYTE TEcTCBaseEntryField::DecimalPlaces() const { return edit_ ? edit_->DecimalPlaces() : 0; }
void TEcTCBaseEntryField::SetDecimalPlaces(BYTE V) {
  MakeFields();
  edit_->SetDecimalPlaces(V);
  paint_->SetDecimalPlaces(V);
}
WORD TEcTCBaseEntryField::MaxLength() const { return edit_ ? edit_->MaxLength() : 0; }
void TEcTCBaseEntryField::SetMaxLength(WORD V) {
  MakeFields();
  edit_->SetMaxLength(V);
  paint_->SetMaxLength(V);
}
char32_t TEcTCBaseEntryField::PadChar() const { return edit_ ? edit_->PadChar() : U' '; }
void TEcTCBaseEntryField::SetPadChar(char32_t V) {
  MakeFields();
  edit_->SetPadChar(V);
  paint_->SetPadChar(V);
}
char32_t TEcTCBaseEntryField::PasswordChar() const { return edit_ ? edit_->PasswordChar() : U'*'; }
void TEcTCBaseEntryField::SetPasswordChar(char32_t V) {
  MakeFields();
  edit_->SetPasswordChar(V);
  paint_->SetPasswordChar(V);
}
TEcCaret* TEcTCBaseEntryField::CaretIns() const { return edit_ ? edit_->CaretIns() : nullptr; }
void TEcTCBaseEntryField::SetCaretIns(TEcCaret* V) {
  MakeFields();
  edit_->SetInsCaretType(V);
}
TEcCaret* TEcTCBaseEntryField::CaretOvr() const { return edit_ ? edit_->CaretOvr() : nullptr; }
void TEcTCBaseEntryField::SetCaretOvr(TEcCaret* V) {
  MakeFields();
  edit_->SetOvrCaretType(V);
}
TColor TEcTCBaseEntryField::ControlCharColor() const {
  return edit_ ? edit_->ControlCharColor() : static_cast<TColor>(255);
}
void TEcTCBaseEntryField::SetControlCharColor(TColor V) {
  MakeFields();
  edit_->SetControlCharColor(V);
}
// Creates the fields even though it is a getter: the colours are an object inside the editing
// field, so there is no fallback value to return.
TEcEfColors* TEcTCBaseEntryField::EFColors() const {
  MakeFields();
  return edit_->EFColors();
}
int TEcTCBaseEntryField::TextMargin() const { return edit_ ? edit_->TextMargin() : 0; }
void TEcTCBaseEntryField::SetTextMargin(int V) {
  MakeFields();
  edit_->SetTextMargin(V);
}
String TEcTCBaseEntryField::RangeHi() const { return edit_ ? edit_->GetRangeHiStr() : String(); }
void TEcTCBaseEntryField::SetRangeHi(const String& V) {
  MakeFields();
  edit_->SetRangeHiStr(V);
}
String TEcTCBaseEntryField::RangeLo() const { return edit_ ? edit_->GetRangeLoStr() : String(); }
void TEcTCBaseEntryField::SetRangeLo(const String& V) {
  MakeFields();
  edit_->SetRangeLoStr(V);
}
WORD TEcTCBaseEntryField::DataSize() const { return edit_ ? edit_->GetDataSize() : 0; }
bool TEcTCBaseEntryField::Modified() const { return edit_ && edit_->GetModified(); }

void TEcTCBaseEntryField::DefineProperties(TFiler* Filer) {
  TEcTCBaseString::DefineProperties(Filer);
  // The streaming handlers below use edit_ without testing it, so the fields must exist before the
  // handlers are registered.
  MakeFields();
  // The editing field's own range streaming, always written.
  Filer->DefineBinaryProperty(
      "RangeHigh", [this](TStream& S) {
        TRangeType r;
        // Reader and writer must agree on the 10 bytes, or whatever follows in the stream is
        // misread.
        S.ReadBuffer(r.Bytes, 10);
        edit_->SetRangeHi(r);
      },
      [this](TStream& S) { S.WriteBuffer(edit_->RangeHi().Bytes, 10); }, true);
  Filer->DefineBinaryProperty(
      "RangeLow", [this](TStream& S) {
        TRangeType r;
        S.ReadBuffer(r.Bytes, 10);
        edit_->SetRangeLo(r);
      },
      [this](TStream& S) { S.WriteBuffer(edit_->RangeLo().Bytes, 10); }, true);
}

// ---------------------------------------------------------------- painting

void TEcTCBaseEntryField::tcPaint(TCanvas* TableCanvas, const TRect& CellRect, int RowNum, int ColNum,
                                  const TEcCellAttributes& CellAttr, void* Data) {
  // Without data there is no value to format, so the base class paints and the fields are not even
  // created.
  if (!Data) {
    TEcTCBaseString::tcPaint(TableCanvas, CellRect, RowNum, ColNum, CellAttr, nullptr);
    return;
  }
  MakeFields();
  auto* grid = dynamic_cast<TWinControl*>(Table());
  // The paint field is attached at the first paint and again only if the grid has changed, not for
  // every cell.
  if (grid && paint_->Parent() != grid) {
    paint_->SetController(Table()->Controller());
    paint_->SetParent(grid);
  }
  paint_->Hide();
  paint_->SetValue(Data);
  // Blanks at either end are trimmed so that the cell's adjustment, not the field's padding,
  // decides where the text sits.
  PaintText(TableCanvas, CellRect, CellAttr, TrimRight(TrimLeft(paint_->GetDisplayString())));
}

// ---------------------------------------------------------------- editing

HWND TEcTCBaseEntryField::EditHandle() {
  // The handle is read only when a window already exists; otherwise the result is null.
  return edit_ && edit_->HandleAllocated() ? edit_->Handle() : nullptr;
}

void TEcTCBaseEntryField::EditHide() {
  if (edit_) edit_->Hide();
}

void TEcTCBaseEntryField::EditMove(const TRect& CellRect) {
  if (!edit_) return;
  edit_->SetBoundsRect(CellRect);
  edit_->Show();
  edit_->Invalidate();
}

void TEcTCBaseEntryField::StartEditing(int, int, const TRect& CellRect, const TEcCellAttributes& CellAttr,
                                       TEcTblEditorStyle CellStyle, void* Data) {
  MakeFields();
  // The buffer has at least 16 bytes, so a 10-byte value still gets 16. It starts zeroed, and with
  // null Data the edit begins from those zero bytes.
  buffer_.assign(std::max<std::size_t>(edit_->GetDataSize(), 16), 0);
  if (Data) std::memcpy(buffer_.data(), Data, edit_->GetDataSize());
  auto* grid = dynamic_cast<TWinControl*>(Table());
  if (!grid) return;
  edit_->SetParent(grid);
  if (CellAttr.Font) edit_->SetFont(CellAttr.Font);
  // Comes after SetFont, because a font brings its own colour along.
  edit_->Font()->SetColor(CellAttr.FontColor);
  edit_->SetColor(CellAttr.Color);
  edit_->SetBorderStyle(CellStyle == tesBorder ? bsSingle : bsNone);
  edit_->SetBoundsRect(CellRect);
  edit_->SetHint(Hint());
  edit_->SetShowHint(ShowHint);
  edit_->SetTabStop(false);
  edit_->SetController(Table()->Controller());
  edit_->SetValue(buffer_.data());
  // Handlers are copied at the start of each edit, so one replaced on the cell during an edit
  // takes effect at the next.
  edit_->OnChange = OnChange;
  edit_->OnClick = OnClick;
  edit_->OnDblClick = OnDblClick;
  edit_->OnEnter = OnEnter;
  edit_->OnExit = OnExit;
  edit_->OnError = OnError;
  edit_->OnUserCommand = OnUserCommand;
  edit_->OnUserValidation = OnUserValidation;
  edit_->Show();
}

bool TEcTCBaseEntryField::CanSaveEditedData(bool SaveValue) {
  if (!edit_) return true;
  // Abandoning an edit restores the field and is never refused. Only saving can be held back, by
  // an error still pending or by failed validation.
  if (!SaveValue) {
    edit_->Restore();
    return true;
  }
  if (edit_->GetController()->ErrorPending) return false;
  return edit_->ValidateSelf();
}

void TEcTCBaseEntryField::SaveEditedData(void* Data) {
  // An empty buffer means that no edit is in progress, as StopEditing clears it.
  if (!edit_ || !Data || buffer_.empty()) return;
  edit_->GetValue(buffer_.data());
  std::memcpy(Data, buffer_.data(), edit_->GetDataSize());
}

void TEcTCBaseEntryField::StopEditing(bool SaveValue, void* Data) {
  // Saving must come before the buffer is cleared, because SaveEditedData does nothing with an
  // empty one.
  if (SaveValue && Data) SaveEditedData(Data);
  buffer_.clear();
  if (edit_) edit_->Hide();
}
