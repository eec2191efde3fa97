// The text cells' in-place editors.
#include <algorithm>
#include <cstring>

#include "controls/ec/ectcell.h"
#include "controls/ec/ecstr.h"

// ---------------------------------------------------------------- storing the text

namespace {
// Bytes of the first Chars characters of a UTF-8 text (the whole text for fewer).
size_t PrefixBytes(const String& Text, size_t Chars) {
  // Each pass takes one lead byte and then its continuation bytes (10xxxxxx), so the count never
  // stops inside a character. For the bytes 61 C3 A9 ("aé"), Chars = 1 gives 1 and Chars = 2 gives
  // 3.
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
  // Returning here keeps Text[Limit] in range below. That byte is the first one left out: while it
  // is a continuation byte the cut would split a character, so the limit moves back. With a
  // two-byte character at 254 and 255, a limit of 255 becomes 254.
  if (Limit >= Text.size()) return Text.size();
  while (Limit > 0 && (static_cast<unsigned char>(Text[Limit]) & 0xC0) == 0x80) --Limit;
  return Limit;
}

// The grid whose editor this is, as a window.
TWinControl* CellEditGridOf(TEcBaseTableCell* Cell) { return dynamic_cast<TWinControl*>(Cell->Table()); }

// Posted, not sent, so the grid handles the key only after the editor's own message handler has
// returned. A cell without a grid, or a grid without a handle, drops the key.
void SendKeyToTable(TEcBaseTableCell* Cell, const TMessage& M) {
  if (TWinControl* g = CellEditGridOf(Cell); g && g->HandleAllocated()) PostMessage(g->Handle(), WM_KEYDOWN, M.WParam, M.LParam);
}

void PostFocusToTable(TEcBaseTableCell* Cell, UINT Msg, WPARAM Other) {
  if (TWinControl* g = CellEditGridOf(Cell); g && g->HandleAllocated()) PostMessage(g->Handle(), Msg, Other, 0);
}

// Frame, colours, font, place, length and the cell's handlers, common to both editors.
void SetUpEditor(TCustomEdit* E, TEcBaseTableCell* Cell, const TRect& CellRect, const TEcCellAttributes& Attr,
                 TEcTblEditorStyle Style, int MaxLength) {
  E->SetColor(Attr.Color);
  if (Attr.Font) E->SetFont(Attr.Font);
  // Set after the font, so that the cell's resolved colour wins over the colour the font brings.
  E->Font()->SetColor(Attr.FontColor);
  E->SetBoundsRect(CellRect);
  E->SetTabStop(false);
  E->SetMaxLength(MaxLength);
  E->SetHint(Cell->Hint());
  E->SetShowHint(Cell->ShowHint);
  // Starts plain and flat; tesBorder then adds only the single border and tes3D only the 3D look.
  // Any other style leaves the editor bare.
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
// A fully selected text also counts as being at the end. With 5 characters, a caret at 5 (5 + 0)
// and a selection of all (0 + 5) pass, while a selection from 2 to 5 fails because it starts past
// 0.
bool CaretAtEnd(TCustomEdit* E) {
  const int chars = CharCount(E->Text());
  return (E->SelLength() == 0 || E->SelStart() == 0) && E->SelStart() + E->SelLength() == chars;
}
// What both editors do alike: a key the grid must have, or would like here,
// goes to the grid instead of the editor; a focus change is reported to the
// grid after the editor's own handling. False for other messages.
template <class WouldLike, class Inherited>
bool KeyOrFocusMessage(TEcBaseTableCell* Cell, TMessage& M, WouldLike wouldLike, Inherited inherited) {
  switch (M.Msg) {
    case WM_KEYDOWN: {
      // The cell's filter decides first: otkMustHave goes to the grid unconditionally, and
      // wouldLike is asked only for otkWouldLike. A key sent to the grid skips the inherited
      // handling, so the editor does not act on it as well.
      const TEcTblKeyNeeds needs = Cell->FilterTableKey(M);
      const bool toGrid =
          needs == otkMustHave || (needs == otkWouldLike && wouldLike(static_cast<WORD>(M.WParam)));
      if (toGrid) SendKeyToTable(Cell, M);
      else inherited();
      return true;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      inherited();
      PostFocusToTable(Cell, M.Msg == WM_SETFOCUS ? ctimEditFocusGained : ctimEditFocusLost, M.WParam);
      return true;
    default: return false;
  }
}
}  // namespace

// MaxLength counts characters but Data must have room for bytes: in UTF-8, 10 characters can take
// 40 bytes, plus one for the NUL or the length byte. A null Data stores nothing.
void StoreCellText(const String& Text, int MaxLength, bool ASCIIZ, void* Data) {
  if (!Data) return;
  size_t n = MaxLength > 0 ? PrefixBytes(Text, static_cast<size_t>(MaxLength)) : Text.size();
  auto* out = static_cast<unsigned char*>(Data);
  if (ASCIIZ) {
    std::memcpy(out, Text.data(), n);
    out[n] = 0;
    return;
  }
  // The length has to fit in one byte, so a 300-byte ASCII text without MaxLength is stored as 255
  // bytes. This second cut is in bytes and may need to move back to a character boundary.
  n = BoundaryAtOrBelow(Text, std::min<size_t>(n, 255));
  out[0] = static_cast<unsigned char>(n);
  std::memcpy(out + 1, Text.data(), n);
}

// ---------------------------------------------------------------- one-line editor

void TEcTCStringEdit::Dispatch(TMessage& M) {
  // Cell is null until StartEditing sets it and again once StopEditing clears it; in between those
  // the editor behaves as a plain edit.
  if (!Cell) {
    TEdit::Dispatch(M);
    return;
  }
  switch (M.Msg) {
    case WM_GETDLGCODE:
      TEdit::Dispatch(M);
      // Added after the inherited call, which sets Result. Without these flags, dialog keyboard
      // handling would take Tab and Enter before the editor could pass them to the grid.
      if (Cell->TableWantsTab()) M.Result |= DLGC_WANTTAB;
      if (Cell->TableWantsEnter()) M.Result |= DLGC_WANTALLKEYS;
      return;
    case WM_CHAR: {
      const auto ch = static_cast<char32_t>(M.WParam);
      // Only the characters of Tab, Enter, line feed and Escape are dropped here; the keys
      // themselves arrive separately as WM_KEYDOWN.
      if (ch == U'\t' || ch == U'\r' || ch == U'\n' || ch == 27) return;
      TEdit::Dispatch(M);
      // A full field moves on by posting a Right key straight to the grid, without asking
      // wouldLike. With MaxLength 3, the third character triggers it; with 0 it never happens.
      if (Cell && Cell->AutoAdvanceChar && MaxLength() > 0 && CharCount(Text()) >= MaxLength()) {
        TMessage k{WM_KEYDOWN, VK_RIGHT, 0, 0};
        SendKeyToTable(Cell, k);
      }
      return;
    }
    default: {
      auto wouldLike = [this](WORD key) {
        // Paging and vertical keys have no use in a single line, so the grid gets them. Left and
        // Right leave only with AutoAdvanceLeftRight set and the caret at that edge.
        if (key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN) return true;
        if (key == VK_LEFT) return Cell->AutoAdvanceLeftRight && CaretAtStart(this);
        if (key == VK_RIGHT) return Cell->AutoAdvanceLeftRight && CaretAtEnd(this);
        return false;
      };
      if (!KeyOrFocusMessage(Cell, M, wouldLike, [&] { TEdit::Dispatch(M); })) TEdit::Dispatch(M);
    }
  }
}

void TEcTCCustomString::StartEditing(int, int, const TRect& CellRect, const TEcCellAttributes& CellAttr,
                                     TEcTblEditorStyle CellStyle, void* Data) {
  String text;
  if (Data && UseASCIIZStrings()) {
    text = static_cast<const char*>(Data);
  } else if (Data) {
    // The first byte holds the length in bytes, and the text follows without needing a NUL. Null
    // Data starts the editor empty.
    const auto* p = static_cast<const unsigned char*>(Data);
    text.assign(reinterpret_cast<const char*>(p + 1), p[0]);
  }
  if (!OpenEditor(CellRect, CellAttr, CellStyle, text)) return;
  // Set before PlaceEditor creates the window, so messages from then on already go through the
  // cell.
  editor_->Cell = this;
  PlaceEditor();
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
    default: {
      auto wouldLike = [this](WORD key) {
        // Enter goes to the grid unless the memo keeps returns for itself. Left and Right leave at
        // the text's edges without any option, while Up and Down stay with the memo to move
        // between lines.
        if (key == VK_RETURN) return !WantReturns;
        if (key == VK_LEFT) return CaretAtStart(this);
        if (key == VK_RIGHT) return CaretAtEnd(this);
        return false;
      };
      if (!KeyOrFocusMessage(Cell, M, wouldLike, [&] { TMemo::Dispatch(M); })) TMemo::Dispatch(M);
    }
  }
}

TEcTCCustomMemo::TEcTCCustomMemo(TComponent* AOwner) : TEcTCEditorCell(AOwner) {
  // Saving does not depend on this flag, since DataIsASCIIZ is always true for memos, and
  // StartEditing also reads Data as NUL-terminated.
  SetUseASCIIZStrings(true);
  SetUseWordWrap(true);
}

void TEcTCCustomMemo::StartEditing(int, int, const TRect& CellRect, const TEcCellAttributes& CellAttr,
                                   TEcTblEditorStyle CellStyle, void* Data) {
  if (!OpenEditor(CellRect, CellAttr, CellStyle, Data ? String(static_cast<const char*>(Data)) : String()))
    return;
  editor_->Cell = this;
  editor_->WantReturns = WantReturns;
  editor_->WantTabs = WantTabs;
  editor_->SetVisible(true);
  PlaceEditor();
}

// ---------------------------------------------------------------- both cells

template <class TEditor>
void TEcTCEditorCell<TEditor>::EditHide() {
  if (editor_) editor_->Hide();
}

template <class TEditor>
void TEcTCEditorCell<TEditor>::EditMove(const TRect& CellRect) {
  if (editor_) MoveEditor(editor_, CellRect);
}

template <class TEditor>
void TEcTCEditorCell<TEditor>::Notification(TComponent* AComponent, TOperation Operation) {
  TEcTCBaseString::Notification(AComponent, Operation);
  // The grid owns the editor and may free it first; forgetting the pointer keeps the destructor
  // from deleting it twice. OpenEditor's FreeNotification call asks for this notice.
  if (Operation == opRemove && AComponent == editor_) editor_ = nullptr;
}

template <class TEditor>
TEditor* TEcTCEditorCell<TEditor>::OpenEditor(const TRect& CellRect, const TEcCellAttributes& CellAttr,
                                              TEcTblEditorStyle CellStyle, const String& Text) {
  TWinControl* grid = CellEditGridOf(this);
  if (!grid) return nullptr;
  // An editor still open is discarded here without saving its text.
  delete editor_;
  editor_ = CreateEditControl(grid);
  editor_->FreeNotification(this);
  editor_->SetText(Text);
  SetUpEditor(editor_, this, CellRect, CellAttr, CellStyle, MaxLength);
  editor_->OnChange = OnChange;
  return editor_;
}

template <class TEditor>
void TEcTCEditorCell<TEditor>::PlaceEditor() {
  // The parent comes first because a child window's handle cannot be created without it.
  editor_->SetParent(CellEditGridOf(this));
  editor_->HandleNeeded();
}

// Both editors and both paths store by the same rule; the editor goes in every case.
template <class TEditor>
void TEcTCEditorCell<TEditor>::StopEditing(bool SaveValue, void* Data) {
  // Detached first, so the cell already reports no editor while the text is stored and the control
  // destroyed, and a repeated call does nothing.
  TEditor* e = editor_;
  editor_ = nullptr;
  if (!e) return;
  // Deletes the editor on every way out, including an exception while storing.
  struct Free {
    TEditor* e;
    ~Free() { delete e; }
  } free{e};
  // With Cell cleared, the focus loss caused by destroying the window is not reported to the grid.
  e->Cell = nullptr;
  if (SaveValue && Data) StoreCellText(e->Text(), MaxLength, DataIsASCIIZ(), Data);
}

template <class TEditor>
void TEcTCEditorCell<TEditor>::SaveEditedData(void* Data) {
  // Stores the text but leaves the editor open, unlike StopEditing.
  if (editor_ && Data) StoreCellText(editor_->Text(), MaxLength, DataIsASCIIZ(), Data);
}

// The member bodies are visible only here, and the header declares these two instantiations
// extern. A further editor type needs its own line in both places.
template class TEcTCEditorCell<TEcTCStringEdit>;
template class TEcTCEditorCell<TEcTCMemoEdit>;
