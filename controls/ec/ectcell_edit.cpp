// The text cells' in-place editors.
#include <algorithm>
#include <cstring>

#include "controls/ec/ectcell.h"

// ---------------------------------------------------------------- storing the text

namespace {
// Bytes of the first Chars characters of a UTF-8 text (the whole text for fewer).
size_t PrefixBytes(const String& Text, size_t Chars) {
  size_t i = 0, n = 0;
  while (i < Text.size() && n < Chars) {
    ++i;
    while (i < Text.size() && (static_cast<unsigned char>(Text[i]) & 0xC0) == 0x80) ++i;
    ++n;
  }
  return i;
}

// The largest character boundary at or below Limit.
size_t BoundaryAtOrBelow(const String& Text, size_t Limit) {
  if (Limit >= Text.size()) return Text.size();
  while (Limit > 0 && (static_cast<unsigned char>(Text[Limit]) & 0xC0) == 0x80) --Limit;
  return Limit;
}

// The grid whose editor this is, as a window.
TWinControl* GridOf(TEcBaseTableCell* Cell) { return dynamic_cast<TWinControl*>(Cell->Table()); }

void SendKeyToTable(TEcBaseTableCell* Cell, const TMessage& M) {
  if (TWinControl* g = GridOf(Cell); g && g->HandleAllocated()) PostMessage(g->Handle(), WM_KEYDOWN, M.WParam, M.LParam);
}

void PostFocusToTable(TEcBaseTableCell* Cell, UINT Msg, WPARAM Other) {
  if (TWinControl* g = GridOf(Cell); g && g->HandleAllocated()) PostMessage(g->Handle(), Msg, Other, 0);
}

// Frame, colours, font, place, length and the cell's handlers, common to both editors.
void SetUpEditor(TCustomEdit* E, TEcBaseTableCell* Cell, const TRect& CellRect, const TEcCellAttributes& Attr,
                 TEcTblEditorStyle Style, int MaxLength) {
  E->SetColor(Attr.Color);
  if (Attr.Font) E->SetFont(Attr.Font);
  E->Font()->SetColor(Attr.FontColor);
  E->SetBoundsRect(CellRect);
  E->SetTabStop(false);
  E->SetMaxLength(MaxLength);
  E->SetHint(Cell->Hint());
  E->SetShowHint(Cell->ShowHint);
  E->SetBorderStyle(bsNone);
  E->SetCtl3D(false);
  if (Style == tesBorder) E->SetBorderStyle(bsSingle);
  if (Style == tes3D) E->SetCtl3D(true);
  E->OnClick = Cell->OnClick;
  E->OnDblClick = Cell->OnDblClick;
  E->OnEnter = Cell->OnEnter;
  E->OnExit = Cell->OnExit;
}

void MoveEditor(TCustomEdit* E, const TRect& CellRect) {
  E->SetBoundsRect(CellRect);
  E->Show();
  E->Invalidate();
  E->Update();
}

// The caret at the start with nothing selected / at the end of the text.
bool CaretAtStart(TCustomEdit* E) { return E->SelStart() == 0 && E->SelLength() == 0; }
int CharCount(const String& Text) {
  int n = 0;
  for (unsigned char ch : Text) n += (ch & 0xC0) != 0x80;
  return n;
}
bool CaretAtEnd(TCustomEdit* E) {
  const int chars = CharCount(E->Text());
  return (E->SelLength() == 0 || E->SelStart() == 0) && E->SelStart() + E->SelLength() == chars;
}
}  // namespace

void StoreCellText(const String& Text, int MaxLength, bool ASCIIZ, void* Data) {
  if (!Data) return;
  size_t n = MaxLength > 0 ? PrefixBytes(Text, static_cast<size_t>(MaxLength)) : Text.size();
  auto* out = static_cast<unsigned char*>(Data);
  if (ASCIIZ) {
    std::memcpy(out, Text.data(), n);
    out[n] = 0;
    return;
  }
  n = BoundaryAtOrBelow(Text, std::min<size_t>(n, 255));
  out[0] = static_cast<unsigned char>(n);
  std::memcpy(out + 1, Text.data(), n);
}

// ---------------------------------------------------------------- one-line editor

void TEcTCStringEdit::Dispatch(TMessage& M) {
  if (!Cell) {
    TEdit::Dispatch(M);
    return;
  }
  switch (M.Msg) {
    case WM_GETDLGCODE:
      TEdit::Dispatch(M);
      if (Cell->TableWantsTab()) M.Result |= DLGC_WANTTAB;
      if (Cell->TableWantsEnter()) M.Result |= DLGC_WANTALLKEYS;
      return;
    case WM_CHAR: {
      const auto ch = static_cast<char32_t>(M.WParam);
      if (ch == U'\t' || ch == U'\r' || ch == U'\n' || ch == 27) return;
      TEdit::Dispatch(M);
      if (Cell && Cell->AutoAdvanceChar && MaxLength() > 0 && CharCount(Text()) >= MaxLength()) {
        TMessage k{WM_KEYDOWN, VK_RIGHT, 0, 0};
        SendKeyToTable(Cell, k);
      }
      return;
    }
    case WM_KEYDOWN: {
      const WORD key = static_cast<WORD>(M.WParam);
      bool toGrid = false;
      switch (Cell->FilterTableKey(M)) {
        case otkMustHave: toGrid = true; break;
        case otkDontCare: break;
        case otkWouldLike:
          if (key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN) toGrid = true;
          else if (key == VK_LEFT) toGrid = Cell->AutoAdvanceLeftRight && CaretAtStart(this);
          else if (key == VK_RIGHT) toGrid = Cell->AutoAdvanceLeftRight && CaretAtEnd(this);
          break;
      }
      if (toGrid) {
        SendKeyToTable(Cell, M);
        return;
      }
      TEdit::Dispatch(M);
      return;
    }
    case WM_SETFOCUS:
      TEdit::Dispatch(M);
      if (Cell) PostFocusToTable(Cell, ctimEditFocusGained, M.WParam);
      return;
    case WM_KILLFOCUS:
      TEdit::Dispatch(M);
      if (Cell) PostFocusToTable(Cell, ctimEditFocusLost, M.WParam);
      return;
    default: TEdit::Dispatch(M);
  }
}

TEcTCCustomString::~TEcTCCustomString() { delete editor_; }

bool TEcTCCustomString::GetModified() const { return editor_ && editor_->Modified(); }
TWinControl* TEcTCCustomString::GetCellEditor() { return editor_; }
HWND TEcTCCustomString::EditHandle() { return editor_ && editor_->HandleAllocated() ? editor_->Handle() : nullptr; }

void TEcTCCustomString::EditHide() {
  if (editor_) editor_->Hide();
}

void TEcTCCustomString::EditMove(const TRect& CellRect) {
  if (editor_) MoveEditor(editor_, CellRect);
}

TEcTCStringEdit* TEcTCCustomString::CreateEditControl(TComponent* AOwner) { return new TEcTCStringEdit(AOwner); }

void TEcTCCustomString::Notification(TComponent* AComponent, TOperation Operation) {
  TEcTCBaseString::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == editor_) editor_ = nullptr;
}

void TEcTCCustomString::StartEditing(int, int, const TRect& CellRect, const TEcCellAttributes& CellAttr,
                                     TEcTblEditorStyle CellStyle, void* Data) {
  TWinControl* grid = GridOf(this);
  if (!grid) return;
  delete editor_;
  editor_ = CreateEditControl(grid);
  editor_->FreeNotification(this);
  String text;
  if (Data && UseASCIIZStrings()) {
    text = static_cast<const char*>(Data);
  } else if (Data) {
    const auto* p = static_cast<const unsigned char*>(Data);
    text.assign(reinterpret_cast<const char*>(p + 1), p[0]);
  }
  editor_->SetText(text);
  SetUpEditor(editor_, this, CellRect, CellAttr, CellStyle, MaxLength);
  editor_->Cell = this;
  editor_->OnChange = OnChange;
  editor_->SetParent(grid);
  editor_->HandleNeeded();
}

void TEcTCCustomString::StopEditing(bool SaveValue, void* Data) {
  TEcTCStringEdit* e = editor_;
  editor_ = nullptr;
  if (!e) return;
  struct Free {
    TEcTCStringEdit* e;
    ~Free() { delete e; }
  } free{e};
  e->Cell = nullptr;
  if (SaveValue && Data) StoreCellText(e->Text(), MaxLength, UseASCIIZStrings(), Data);
}

void TEcTCCustomString::SaveEditedData(void* Data) {
  if (editor_ && Data) StoreCellText(editor_->Text(), MaxLength, UseASCIIZStrings(), Data);
}

// ---------------------------------------------------------------- many-line editor

void TEcTCMemoEdit::Dispatch(TMessage& M) {
  if (!Cell) {
    TMemo::Dispatch(M);
    return;
  }
  switch (M.Msg) {
    case WM_GETDLGCODE:
      TMemo::Dispatch(M);
      if (Cell->TableWantsTab()) M.Result |= DLGC_WANTTAB;
      return;
    case WM_CHAR:
      if (static_cast<char32_t>(M.WParam) == U'\t' && Cell->TableWantsTab()) return;
      TMemo::Dispatch(M);
      return;
    case WM_KEYDOWN: {
      const WORD key = static_cast<WORD>(M.WParam);
      bool toGrid = false;
      switch (Cell->FilterTableKey(M)) {
        case otkMustHave: toGrid = true; break;
        case otkDontCare: break;
        case otkWouldLike:
          if (key == VK_RETURN) toGrid = !WantReturns;
          else if (key == VK_LEFT) toGrid = CaretAtStart(this);
          else if (key == VK_RIGHT) toGrid = CaretAtEnd(this);
          break;
      }
      if (toGrid) {
        SendKeyToTable(Cell, M);
        return;
      }
      TMemo::Dispatch(M);
      return;
    }
    case WM_SETFOCUS:
      TMemo::Dispatch(M);
      if (Cell) PostFocusToTable(Cell, ctimEditFocusGained, M.WParam);
      return;
    case WM_KILLFOCUS:
      TMemo::Dispatch(M);
      if (Cell) PostFocusToTable(Cell, ctimEditFocusLost, M.WParam);
      return;
    default: TMemo::Dispatch(M);
  }
}

TEcTCCustomMemo::TEcTCCustomMemo(TComponent* AOwner) : TEcTCBaseString(AOwner) {
  SetUseASCIIZStrings(true);
  SetUseWordWrap(true);
}

TEcTCCustomMemo::~TEcTCCustomMemo() { delete editor_; }

bool TEcTCCustomMemo::GetModified() const { return editor_ && editor_->Modified(); }
TWinControl* TEcTCCustomMemo::GetCellEditor() { return editor_; }
HWND TEcTCCustomMemo::EditHandle() { return editor_ && editor_->HandleAllocated() ? editor_->Handle() : nullptr; }

void TEcTCCustomMemo::EditHide() {
  if (editor_) editor_->Hide();
}

void TEcTCCustomMemo::EditMove(const TRect& CellRect) {
  if (editor_) MoveEditor(editor_, CellRect);
}

TEcTCMemoEdit* TEcTCCustomMemo::CreateEditControl(TComponent* AOwner) { return new TEcTCMemoEdit(AOwner); }

void TEcTCCustomMemo::Notification(TComponent* AComponent, TOperation Operation) {
  TEcTCBaseString::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == editor_) editor_ = nullptr;
}

void TEcTCCustomMemo::StartEditing(int, int, const TRect& CellRect, const TEcCellAttributes& CellAttr,
                                   TEcTblEditorStyle CellStyle, void* Data) {
  TWinControl* grid = GridOf(this);
  if (!grid) return;
  delete editor_;
  editor_ = CreateEditControl(grid);
  editor_->FreeNotification(this);
  editor_->SetText(Data ? String(static_cast<const char*>(Data)) : String());
  SetUpEditor(editor_, this, CellRect, CellAttr, CellStyle, MaxLength);
  editor_->Cell = this;
  editor_->OnChange = OnChange;
  editor_->WantReturns = WantReturns;
  editor_->WantTabs = WantTabs;
  editor_->SetVisible(true);
  editor_->SetParent(grid);
  editor_->HandleNeeded();
}

// Saves as the one-line editor does: the same copy of the text.
void TEcTCCustomMemo::StopEditing(bool SaveValue, void* Data) {
  TEcTCMemoEdit* e = editor_;
  editor_ = nullptr;
  if (!e) return;
  struct Free {
    TEcTCMemoEdit* e;
    ~Free() { delete e; }
  } free{e};
  e->Cell = nullptr;
  if (SaveValue && Data) StoreCellText(e->Text(), MaxLength, true, Data);
}

void TEcTCCustomMemo::SaveEditedData(void* Data) {
  if (editor_ && Data) StoreCellText(editor_->Text(), MaxLength, true, Data);
}
