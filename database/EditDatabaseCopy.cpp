// The delegate editor's private copy and paste of single cells, and the
// search in the delegate list's current column.
#include "database/EditDatabase.h"

#include "platform/data/db.h"
#include "platform/dataaware/dbgrids.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/textcase.h"
#include "platform/visual/dialogs.h"
#include "platform/visual/menus.h"

namespace {

// Names which member of a repository slot carries the value. Copy and paste both switch on it, so
// a value leaves by the member it came in by.
enum class Kind { Text, Integer, Number };
enum class List { Delegates, Organisations, Functions, SpeakingTimes, Regions, FeeTypes, Fees };

// The grid column and the copied field differ for the fee type: slot 8 is recognised by the column
// FeeTypeLookup, but copy and paste move the key in FeeID.
struct SlotDef {
  List list;
  const char* column;  // the grid column's field
  const char* field;   // the field copied and pasted
  Kind kind;
};

// One slot per copyable column, in slot order.
const SlotDef Slots[TEditDelegateForm::SlotCount] = {
    {List::Delegates, "LastName", "LastName", Kind::Text},
    {List::Delegates, "FirstName", "FirstName", Kind::Text},
    {List::Delegates, "Organisation", "Organisation", Kind::Text},
    {List::Delegates, "Function", "Function", Kind::Text},
    {List::Delegates, "OrderNumber", "OrderNumber", Kind::Integer},
    {List::Delegates, "Region", "Region", Kind::Text},
    {List::Delegates, "SocSecNumber", "SocSecNumber", Kind::Text},
    {List::Delegates, "VoteWeight", "VoteWeight", Kind::Number},
    {List::Delegates, "FeeTypeLookup", "FeeID", Kind::Integer},
    {List::Delegates, "SpeakingTime", "SpeakingTime", Kind::Number},
    {List::Delegates, "ReplyTime", "ReplyTime", Kind::Number},
    {List::Organisations, "OrganisationName", "OrganisationName", Kind::Text},
    {List::Functions, "FunctionName", "FunctionName", Kind::Text},
    {List::SpeakingTimes, "SpeakingTimeData", "SpeakingTimeData", Kind::Number},
    {List::Regions, "RegionName", "RegionName", Kind::Text},
    {List::FeeTypes, "FeeName", "FeeName", Kind::Text},
    {List::Fees, "FeeAmount", "FeeAmount", Kind::Number},
    {List::Fees, "FeeTime", "FeeTime", Kind::Number},
};

// Null without a data module, so callers pass the result through DatabaseCopyOpen before they use
// it.
TTable* TableOf(List list) {
  if (!DM1) return nullptr;
  switch (list) {
    case List::Delegates: return DM1->DelegateTable;
    case List::Organisations: return DM1->OrganisationTable;
    case List::Functions: return DM1->FunctionTable;
    case List::SpeakingTimes: return DM1->SpeakingTimeTable;
    case List::Regions: return DM1->RegionTable;
    case List::FeeTypes: return DM1->FeeTypeTable;
    case List::Fees: return DM1->FeeTable;
  }
  return nullptr;
}

bool DatabaseCopyOpen(const TTable* t) { return t && t->Active(); }

}  // namespace

// NoSlot is 18, one past the last slot, so the range test gives null for it.
TTable* TEditDelegateForm::SlotTable(int slot) const {
  return slot >= 0 && slot < SlotCount ? TableOf(Slots[slot].list) : nullptr;
}

TDBGrid* TEditDelegateForm::SlotGrid(int slot) const {
  if (slot < 0 || slot >= SlotCount) return nullptr;
  switch (Slots[slot].list) {
    case List::Delegates: return DelegateDBGrid;
    case List::Organisations: return OrgDBGrid;
    case List::Functions: return FuncDBGrid;
    case List::SpeakingTimes: return SpeakTimeDBGrid;
    case List::Regions: return RegionDBGrid;
    case List::FeeTypes: return FeeTypeDBGrid;
    case List::Fees: return FeeDBGrid;
  }
  return nullptr;
}

// Finds the slot of the grid's selected column and sets the copy and paste commands to match. Both
// the grid and the field name have to agree: FeeTime in the fee grid gives slot 17, the last. A
// column without a slot turns the commands off.
void TEditDelegateForm::ColumnEntered(TDBGrid* grid) {
  currentSlot_ = NoSlot;
  if (TField* f = grid->SelectedField())
    for (int s = 0; s < SlotCount; ++s)
      if (SlotGrid(s) == grid && f->FieldName() == Slots[s].column) {
        currentSlot_ = s;
        break;
      }
  const bool copy = currentSlot_ != NoSlot;
  // Paste depends on this column's own slot, so a copied last name can be pasted into the last
  // name column but not into the first name column.
  const bool paste = copy && repository_[currentSlot_].Filled;
  EditCopyMenu->SetEnabled(copy);
  CopyPopupMenu->SetEnabled(copy);
  EditPasteMenu->SetEnabled(paste);
  PastePopupMenu->SetEnabled(paste);
}

void TEditDelegateForm::DelegateDBGridColEnter(TObject*) { ColumnEntered(DelegateDBGrid); }
void TEditDelegateForm::OrgDBGridColEnter(TObject*) { ColumnEntered(OrgDBGrid); }
void TEditDelegateForm::FuncDBGridColEnter(TObject*) { ColumnEntered(FuncDBGrid); }
void TEditDelegateForm::SpeakTimeDBGridColEnter(TObject*) { ColumnEntered(SpeakTimeDBGrid); }
void TEditDelegateForm::RegionDBGridColEnter(TObject*) { ColumnEntered(RegionDBGrid); }
void TEditDelegateForm::FeeTypeDBGridColEnter(TObject*) { ColumnEntered(FeeTypeDBGrid); }
void TEditDelegateForm::FeeDBGridColEnter(TObject*) { ColumnEntered(FeeDBGrid); }

// Only ColumnEntered sets the slot, to 0..17 or NoSlot; the range test also
// tells the compiler that the repository is never indexed past its end.
bool TEditDelegateForm::OnSlot() const { return currentSlot_ >= 0 && currentSlot_ < SlotCount; }

void TEditDelegateForm::EditCopyMenuClick(TObject*) {
  if (!OnSlot()) {
    EditCopyMenu->SetEnabled(false);
    CopyPopupMenu->SetEnabled(false);
    return;
  }
  TTable* t = SlotTable(currentSlot_);
  // An empty table has no row to copy from, unless a first row is just being typed.
  if (!DatabaseCopyOpen(t) || (t->IsEmpty() && t->State() != dsInsert)) return;
  const SlotDef& def = Slots[currentSlot_];
  TField* f = t->FieldByName(def.field);
  GEpasterepository& slot = repository_[currentSlot_];
  // The whole slot is reset first, so that nothing of an earlier copy stays beside the new value.
  slot = GEpasterepository{};
  slot.Null = f->IsNull();
  switch (def.kind) {
    case Kind::Text: slot.Text = f->AsString(); break;
    case Kind::Integer: slot.Integer = slot.Null ? 0 : static_cast<std::int32_t>(f->AsInteger()); break;
    case Kind::Number: slot.Number = slot.Null ? 0 : f->AsFloat(); break;
  }
  slot.Filled = true;
  // Run again for the same grid so that the paste commands come on right after the first copy into
  // this slot.
  ColumnEntered(SlotGrid(currentSlot_));
}

void TEditDelegateForm::EditPasteMenuClick(TObject*) {
  if (!OnSlot()) {
    EditPasteMenu->SetEnabled(false);
    PastePopupMenu->SetEnabled(false);
    return;
  }
  const GEpasterepository& slot = repository_[currentSlot_];
  TTable* t = SlotTable(currentSlot_);
  if (!slot.Filled || !DatabaseCopyOpen(t)) return;
  const SlotDef& def = Slots[currentSlot_];
  // Stays in edit: the row is stored when the operator leaves it, presses
  // Enter, or the window loses the focus.
  t->Edit();
  TField* f = t->FieldByName(def.field);
  // A copied empty cell empties the target. Without this branch the paste would write an empty
  // text or a 0 instead.
  if (slot.Null) {
    f->Clear();
    return;
  }
  switch (def.kind) {
    case Kind::Text: f->SetAsString(slot.Text); break;
    case Kind::Integer: f->SetAsInteger(slot.Integer); break;
    case Kind::Number: f->SetAsFloat(slot.Number); break;
  }
}

// ---------------------------------------------------------------- search

void TEditDelegateForm::SearchInColumnMenuClick(TObject*) { FindDialog->Execute(); }

// Steps from the current row towards one end of the delegate table until the searched column
// contains the wanted text. A hit leaves the table on that row; otherwise the bookmark brings back
// the starting row and a message is shown.
void TEditDelegateForm::FindDialogFind(TObject*) {
  TTable* t = DM1 ? DM1->DelegateTable : nullptr;
  if (!DatabaseCopyOpen(t)) return;
  // Slots 0 to 10 are the delegate grid's; the fee type is searched by the
  // name shown, not by its key.
  const String field = currentSlot_ >= 0 && currentSlot_ <= 10 ? String(Slots[currentSlot_].column) : String();
  // With no delegate column selected there is nothing to compare, so the walk reaches the end and
  // reports no hit.
  TField* searched = field.empty() ? nullptr : t->FieldByName(field);
  const bool down = (FindDialog->Options & FindOption(frDown)) != 0;
  const bool matchCase = (FindDialog->Options & FindOption(frMatchCase)) != 0;
  // Without case matching both sides are put in upper case; the wanted text is converted once,
  // before the loop.
  const String wanted = matchCase ? FindDialog->FindText() : AnsiUpperCase(FindDialog->FindText());
  t->DisableControls();
  // The destructor turns the controls on again on every way out, an exception included.
  struct Enable {
    TTable* t;
    ~Enable() { t->EnableControls(); }
  } enable{t};
  TBookmark mark = t->GetBookmark();
  bool found = false;
  // The row the search starts on is not tested, and it does not wrap round.
  for (;;) {
    if (down) {
      if (t->Eof()) break;
      t->Next();
      // Next on the last row sets Eof and stays there. Without this second test that row would be
      // compared again, or the starting row compared although it should be left out.
      if (t->Eof()) break;
    } else {
      if (t->Bof()) break;
      t->Prior();
      if (t->Bof()) break;
    }
    if (!searched) continue;
    // Compares the text as displayed, so the operator finds what the grid shows. Any part of it
    // may match: "son" finds "Anderson".
    const String text = matchCase ? searched->DisplayText() : AnsiUpperCase(searched->DisplayText());
    if (text.find(wanted) != String::npos) {
      found = true;
      break;
    }
  }
  if (!found) {
    t->GotoBookmark(mark);
    t->FreeBookmark(mark);
    if (DM1) DM1->Ask(LoadStr(11452), mbIconInformation, mbButtonsOK);
    return;
  }
  t->FreeBookmark(mark);
  if (DelegateDBGrid->CanFocus()) DelegateDBGrid->SetFocus();
}
