#include "controls/ec/ectcnum.h"

#include "platform/runtime/typinfo.h"

namespace {
TWinControl* GridOf(TEcBaseTableCell* Cell) { return Cell ? dynamic_cast<TWinControl*>(Cell->Table()) : nullptr; }
void PostToGrid(TEcBaseTableCell* Cell, UINT Msg, WPARAM W, LPARAM L) {
  if (TWinControl* g = GridOf(Cell); g && g->HandleAllocated()) PostMessage(g->Handle(), Msg, W, L);
}
}  // namespace

void TEcTCNumericFieldEdit::Dispatch(TMessage& M) {
  if (!CellOwner) {
    TEcNumericField::Dispatch(M);
    return;
  }
  switch (M.Msg) {
    case WM_GETDLGCODE:
      TEcNumericField::Dispatch(M);
      if (CellOwner->TableWantsTab()) M.Result |= DLGC_WANTTAB;
      if (CellOwner->TableWantsEnter()) M.Result |= DLGC_WANTALLKEYS;
      return;
    case WM_CHAR:
      if (M.WParam == U'\t') return;
      break;
    case WM_KEYDOWN: {
      const WORD key = static_cast<WORD>(M.WParam);
      switch (CellOwner->FilterTableKey(M)) {
        case otkWouldLike:
          if ((key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN) && ValidateSelf()) {
            PostToGrid(CellOwner, WM_KEYDOWN, M.WParam, M.LParam);
            return;
          }
          break;
        case otkMustHave:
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
      PostToGrid(CellOwner, ctimEditFocusLost, M.WParam, LastError());
      return;
    default:
      break;
  }
  TEcNumericField::Dispatch(M);
}

void TEcTCNumericFieldEdit::efMoveFocusToNextField() { PostToGrid(CellOwner, WM_KEYDOWN, VK_RIGHT, 0); }
void TEcTCNumericFieldEdit::efMoveFocusToPrevField() { PostToGrid(CellOwner, WM_KEYDOWN, VK_LEFT, 0); }

TEcBaseEntryField* TEcTCCustomNumericField::CreateEntryField(TComponent* AOwner) {
  auto* f = new TEcTCNumericFieldEdit(AOwner);
  f->CellOwner = this;
  return f;
}

TNumericDataType TEcTCCustomNumericField::DataType() const {
  return edit_ ? static_cast<TEcCustomNumericField*>(edit_)->DataType() : nftLongInt;
}
void TEcTCCustomNumericField::SetDataType(TNumericDataType V) {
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
