/*
 * Lets a grid cell edit numbers in a numeric field that shares the keyboard with its grid. While
 * it has an owning cell, the field shows each key press to the grid's filter first, and posts the
 * keys the grid takes and its own focus changes to the grid's window. The cell works with two
 * fields, one for editing and one for painting, and gives both the same settings so that a number
 * looks alike in either. A registration routine publishes the properties of these cells by name.
 */
#include "controls/ec/ectcnum.h"

#include "controls/ec/ecregister.h"
#include "platform/runtime/typinfo.h"

namespace {
// Gives null for no cell, for a cell without a grid, and for a grid that is not a windowed
// control.
TWinControl* CellNumGridOf(TEcBaseTableCell* Cell) { return Cell ? dynamic_cast<TWinControl*>(Cell->Table()) : nullptr; }
void PostToGrid(TEcBaseTableCell* Cell, UINT Msg, WPARAM W, LPARAM L) {
  // Posting rather than sending lets the field finish its current message before the grid reacts.
  // With no window yet, the message is dropped.
  if (TWinControl* g = CellNumGridOf(Cell); g && g->HandleAllocated()) PostMessage(g->Handle(), Msg, W, L);
}
}  // namespace

void TEcTCNumericFieldEdit::Dispatch(TMessage& M) {
  if (!CellOwner) {
    TEcNumericField::Dispatch(M);
    return;
  }
  switch (M.Msg) {
    case WM_GETDLGCODE:
      // The field answers first, as the flags below are added to its result.
      TEcNumericField::Dispatch(M);
      if (CellOwner->TableWantsTab()) M.Result |= DLGC_WANTTAB;
      if (CellOwner->TableWantsEnter()) M.Result |= DLGC_WANTALLKEYS;
      return;
    case WM_CHAR:
      // Tab is dealt with as a key press; its character must not reach the field as input.
      if (M.WParam == U'\t') return;
      break;
    case WM_KEYDOWN: {
      const WORD key = static_cast<WORD>(M.WParam);
      switch (CellOwner->FilterTableKey(M)) {
        case otkWouldLike:
          // These keys leave the cell only if its content is valid. On a failed check the field
          // handles the key itself and the grid hears nothing. Other keys the grid would merely
          // like stay with the field and are not validated here.
          if ((key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN) && ValidateSelf()) {
            PostToGrid(CellOwner, WM_KEYDOWN, M.WParam, M.LParam);
            return;
          }
          break;
        case otkMustHave:
          // The field is restored before the key is posted, so the grid finds the old content when
          // it handles Escape.
          if (key == VK_ESCAPE) Restore();
          PostToGrid(CellOwner, WM_KEYDOWN, M.WParam, M.LParam);
          return;
        case otkDontCare:
          break;
      }
      break;
    }
    case WM_SETFOCUS:
      TEcNumericField::Dispatch(M);
      PostToGrid(CellOwner, ctimEditFocusGained, M.WParam, 0);
      return;
    case WM_KILLFOCUS:
      TEcNumericField::Dispatch(M);
      // LastError() is read after the field has handled the loss of focus, so an error set by that
      // handling reaches the grid in LParam.
      PostToGrid(CellOwner, ctimEditFocusLost, M.WParam, LastError());
      return;
    default:
      break;
  }
  TEcNumericField::Dispatch(M);
}

// The grid receives a Right arrow press as if typed, posted directly and so without going through
// FilterTableKey again.
void TEcTCNumericFieldEdit::efMoveFocusToNextField() { PostToGrid(CellOwner, WM_KEYDOWN, VK_RIGHT, 0); }
void TEcTCNumericFieldEdit::efMoveFocusToPrevField() { PostToGrid(CellOwner, WM_KEYDOWN, VK_LEFT, 0); }

TEcBaseEntryField* TEcTCCustomNumericField::CreateEntryField(TComponent* AOwner) {
  auto* f = new TEcTCNumericFieldEdit(AOwner);
  // Until this is set, Dispatch treats the field as a plain numeric field.
  f->CellOwner = this;
  return f;
}

TNumericDataType TEcTCCustomNumericField::DataType() const {
  // Reading does not create the fields. The answer without them equals the default registered
  // below.
  return edit_ ? static_cast<TEcCustomNumericField*>(edit_)->DataType() : nftLongInt;
}
void TEcTCCustomNumericField::SetDataType(TNumericDataType V) {
  // Both fields must exist before the casts below use them.
  MakeFields();
  static_cast<TEcCustomNumericField*>(edit_)->SetDataType(V);
  static_cast<TEcCustomNumericField*>(paint_)->SetDataType(V);
}
String TEcTCCustomNumericField::PictureMask() const {
  return edit_ ? static_cast<TEcCustomNumericField*>(edit_)->PictureMask() : String();
}
void TEcTCCustomNumericField::SetPictureMask(const String& V) {
  MakeFields();
  static_cast<TEcCustomNumericField*>(edit_)->SetPictureMask(V);
  static_cast<TEcCustomNumericField*>(paint_)->SetPictureMask(V);
}

#include "platform/visual/typinfo_graphics.h"

void RegisterEcEntryFieldCells() {
  const TNames optionNames{"efoArrowIncDec", "efoCaretToEnd", "efoForceInsert", "efoForceOvertype",
                           "efoInputRequired", "efoPasswordMode", "efoReadOnly", "efoRightAlign",
                           "efoRightJustify", "efoSoftValidation", "efoStripLiterals", "efoTrimBlanks"};
  // The classes are registered from base to derived, each naming its parent; the last one adds no
  // properties of its own.
  const TRegisterClass<TEcTCBaseEntryField, TEcTCBaseString> regBase("TEcTCBaseEntryField", {
      Set("Options", &TEcTCBaseEntryField::Options, &TEcTCBaseEntryField::SetOptions, optionNames),
      Int("DecimalPlaces", &TEcTCBaseEntryField::DecimalPlaces, &TEcTCBaseEntryField::SetDecimalPlaces, 0),
      Int("MaxLength", &TEcTCBaseEntryField::MaxLength, &TEcTCBaseEntryField::SetMaxLength, 0),
      Int("TextMargin", &TEcTCBaseEntryField::TextMargin, &TEcTCBaseEntryField::SetTextMargin, 2),
      EcCharProp("PadChar", &TEcTCBaseEntryField::PadChar, &TEcTCBaseEntryField::SetPadChar, U' '),
      EcCharProp("PasswordChar", &TEcTCBaseEntryField::PasswordChar, &TEcTCBaseEntryField::SetPasswordChar, U'*'),
      Colour("ControlCharColor", &TEcTCBaseEntryField::ControlCharColor, &TEcTCBaseEntryField::SetControlCharColor,
             static_cast<TColor>(255)),
      Event("OnChange", &TEcTCBaseEntryField::OnChange),
      Event("OnError", &TEcTCBaseEntryField::OnError),
      Event("OnUserCommand", &TEcTCBaseEntryField::OnUserCommand),
      Event("OnUserValidation", &TEcTCBaseEntryField::OnUserValidation),
  });
  const TRegisterClass<TEcTCCustomNumericField, TEcTCBaseEntryField> regCustom("TEcTCCustomNumericField", {
      Enum("DataType", &TEcTCCustomNumericField::DataType, &TEcTCCustomNumericField::SetDataType,
           TNames{"nftLongInt", "nftWord", "nftInteger", "nftByte", "nftShortInt", "nftReal", "nftExtended",
                  "nftDouble", "nftSingle", "nftComp"},
           nftLongInt),
      Text("PictureMask", &TEcTCCustomNumericField::PictureMask, &TEcTCCustomNumericField::SetPictureMask),
  });
  const TRegisterClass<TEcTCNumericField, TEcTCCustomNumericField> regNumeric("TEcTCNumericField", {});
}
