// The combo box over the toolkit's combo box, with its edit part.
#include "platform/visual/stdctrls.h"

#include <QComboBox>
#include <QLineEdit>
#include <algorithm>

#include "platform/visual/qt_access.h"
#include "platform/visual/qtstring.h"
#include "platform/visual/stdctrls_internal.h"
#include "platform/visual/native/combobox.h"

using stdctrls_detail::CopyOut;
using stdctrls_detail::FindItem;
using stdctrls_detail::Loading;

// Keeps the item list, selected index and text of a combo box in step with the toolkit widget,
// which FillWidget rebuilds from the control's own members. Messages enter through Dispatch:
// CN_COMMAND notifications carry the user's changes back into itemIndex_ and the text, CB_
// messages go to ComboMessage, and keys reach the edit part through DefaultHandler and
// ComboWndProc. filling_ marks changes the control makes itself, so that the CM_TEXTCHANGED case
// does not act on them. Before a window exists the members alone hold the state, and
// CreateWindowHandle writes them out.
TCustomComboBox::TCustomComboBox(TComponent* AOwner) : TWinControl(AOwner), items_(std::make_unique<TStringList>()) {
  ControlStyle = TControlStyle{csSetCaption, csDoubleClicks};
  SetBounds(0, 0, 145, 25);
  SetTabStop(true);
  // During loading nothing is checked, because the index may have been read before its items;
  // Loaded does both steps afterwards.
  items_->OnChange = [this](TObject*) {
    if (Loading(this)) return;
    if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
    FillWidget();
  };
}

TCustomComboBox::~TCustomComboBox() = default;

void TCustomComboBox::CreateWindowHandle() { FillWidget(); }

// Rebuilds the whole widget and does nothing without a window, so setters may call it at any time.
// It ends by setting filling_ to false, so a caller cannot rely on its own true value surviving
// the call.
void TCustomComboBox::FillWidget() {
  if (!HandleAllocated()) return;
  auto* c = ComboBoxOf(this);
  filling_ = true;
  // Must come before the edit part is touched: lineEdit() is null unless the box is editable.
  c->setEditable(style_ == csDropDown || style_ == csSimple);
  // The edit part completes nothing by itself: the controls that want
  // completion do it their own way.
  if (c->isEditable() && c->completer()) c->setCompleter(nullptr);
  // The mark sits on the edit itself, so repeated fills install one filter per edit, while an edit
  // newly made by a style change has no mark and gets its own.
  if (QLineEdit* edit = c->lineEdit(); edit && !edit->property("vrComboFilter").toBool()) {
    edit->installEventFilter(new ComboEditFilter(this, edit));
    edit->setProperty("vrComboFilter", true);
  }
  c->clear();
  for (int i = 0; i < items_->Count(); ++i) c->addItem(ToQString(items_->Get(i)));
  c->setMaxVisibleItems(std::max(1, DropDownCount));
  // Selecting an index also puts that item's text into the edit, so the control's text is written
  // last. Typed text that matches no item, with index -1, would otherwise be lost on a refill.
  c->setCurrentIndex(itemIndex_);
  if (c->isEditable()) c->setEditText(ToQString(Text()));
  filling_ = false;
}

// An index outside the list becomes -1, which also empties the text: with 3 items, 3 gives -1 and
// "". It calls neither Click nor Change.
void TCustomComboBox::SetItemIndex(int v) {
  if (Loading(this)) {
    // The items may follow in the description: Loaded checks the index.
    itemIndex_ = v;
    return;
  }
  if (v < -1 || v >= items_->Count()) v = -1;
  itemIndex_ = v;
  // Without the flag the CM_TEXTCHANGED case would look the text up again and could settle on
  // another item with the same text.
  filling_ = true;
  SetText(v >= 0 ? items_->Get(v) : String());
  filling_ = false;
  FillWidget();
}

void TCustomComboBox::Loaded() {
  TWinControl::Loaded();
  // The text read from the description survives only when no item is selected; a valid index
  // replaces it with the item's text.
  String text = Text();
  if (itemIndex_ < -1 || itemIndex_ >= items_->Count()) itemIndex_ = -1;
  if (itemIndex_ >= 0) text = items_->Get(itemIndex_);
  filling_ = true;
  SetText(text);
  filling_ = false;
  FillWidget();
}

void TCustomComboBox::SetStyle(TComboBoxStyle v) {
  style_ = v;
  FillWidget();
}

void TCustomComboBox::Clear() {
  items_->Clear();
  // Emptying the list resets the index but leaves the text, so this call is what clears the text
  // as well.
  SetItemIndex(-1);
}

// The popup's list view is visible only while the box is open, so no separate flag is kept;
// without a window the answer is false.
bool TCustomComboBox::DroppedDown() const {
  if (!HandleAllocated()) return false;
  auto* c = ComboBoxOf(this);
  return c->view() && c->view()->isVisible();
}

void TCustomComboBox::SetDroppedDown(bool v) {
  // Makes the window first, since both branches need the widget, even the one that only hides the
  // popup.
  HandleNeeded();
  auto* c = ComboBoxOf(this);
  if (v) {
    c->showPopup();
  } else {
    c->hidePopup();
  }
}

void TCustomComboBox::Change() {
  if (!Loading(this) && OnChange) OnChange(this);
}

void TCustomComboBox::DropDown() {
  if (OnDropDown) OnDropDown(this);
}

void TCustomComboBox::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.Style |= WS_VSCROLL | CBS_HASSTRINGS | CBS_AUTOHSCROLL;
  // Both owner-drawn styles are list-only variants, which agrees with FillWidget making just
  // csDropDown and csSimple editable.
  switch (style_) {
    case csDropDown: Params.Style |= CBS_DROPDOWN; break;
    case csSimple: Params.Style |= CBS_SIMPLE; break;
    case csDropDownList: Params.Style |= CBS_DROPDOWNLIST; break;
    case csOwnerDrawFixed: Params.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED; break;
    case csOwnerDrawVariable: Params.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE; break;
  }
}

// Cases that return keep the message from the base class; those that break fall through to
// TWinControl::Dispatch at the end.
void TCustomComboBox::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_TEXTCHANGED:
      if (!filling_) {
        // Text set by the program: a list-only box shows it only when it is an item.
        int found = items_->IndexOf(Text());
        // A text that is no item gives -1; an editable box still shows it, because FillWidget
        // writes the text after the index.
        itemIndex_ = found;
        FillWidget();
      }
      break;
    case WM_GETDLGCODE:
      M.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      TWinControl::Dispatch(M);
      // The base class handles the focus change first, then the control notifies itself. The code
      // goes in the high word, where the CN_COMMAND case reads it.
      Perform(CN_COMMAND, MAKELONG(0, M.Msg == WM_SETFOCUS ? CBN_SETFOCUS : CBN_KILLFOCUS),
              reinterpret_cast<LPARAM>(Handle()));
      return;
    }
    // Without a window or an edit part the message still ends here, with M.Result left alone.
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO:
      // The combo window hands them to its edit part.
      if (QLineEdit* edit = HandleAllocated() ? ComboBoxOf(this)->lineEdit() : nullptr) {
        if (M.Msg == WM_CUT) edit->cut();
        if (M.Msg == WM_COPY) edit->copy();
        QString pending;
        // Text supplied by PendingPaste is inserted in place of any selection; otherwise the edit
        // pastes from the clipboard.
        if (M.Msg == WM_PASTE) native_roads::PendingPaste(pending) ? edit->insert(pending) : edit->paste();
        // With nothing selected, del() would remove the character after the cursor, hence the
        // test.
        if (M.Msg == WM_CLEAR && edit->hasSelectedText()) edit->del();
        if (M.Msg == WM_UNDO) edit->undo();
        M.Result = 1;
      }
      return;
    case CN_COMMAND: {
      if (!HandleAllocated()) return;
      auto* c = ComboBoxOf(this);
      switch (HIWORD(M.WParam)) {
        case CBN_SELCHANGE: {
          int index = c->currentIndex();
          itemIndex_ = index;
          String t = index >= 0 && index < items_->Count() ? items_->Get(index) : String();
          // Index and text are both updated before Click and Change, so handlers see the new
          // choice. The widget already shows it and needs no refill.
          filling_ = true;
          SetText(t);
          filling_ = false;
          Click();
          Change();
          return;
        }
        case CBN_EDITCHANGE: {
          String t = FromQString(c->currentText());
          // A notification that brings no new text ends here, so Change runs only for a real
          // difference.
          if (t == Text()) return;
          filling_ = true;
          SetText(t);
          filling_ = false;
          // Typing an item's full text selects that item, anything else gives -1. The widget is
          // not refilled, as that would rewrite the edit while the user types.
          itemIndex_ = items_->IndexOf(t);
          Change();
          return;
        }
        case CBN_DROPDOWN:
          DropDown();
          return;
        default:
          return;
      }
    }
    default:
      if (M.Msg >= CB_GETEDITSEL && M.Msg <= CB_SETDROPPEDWIDTH && ComboMessage(M)) return;
      break;
  }
  TWinControl::Dispatch(M);
}

// Answers true when the message was dealt with, even if the result is CB_ERR, and false only for
// messages it does not know. Item messages work on items_ and so need no window. WParam and LParam
// are decoded up front, but each case uses only what its message carries.
bool TCustomComboBox::ComboMessage(TMessage& M) {
  auto* c = HandleAllocated() ? ComboBoxOf(this) : nullptr;
  QLineEdit* edit = c ? c->lineEdit() : nullptr;
  auto* text = reinterpret_cast<const char*>(M.LParam);
  int index = static_cast<int>(M.WParam);
  auto valid = [&](int i) { return i >= 0 && i < items_->Count(); };
  switch (M.Msg) {
    // Without a selection both ends are the cursor position. With "ell" selected in "hello" the
    // ends are 1 and 4, returned in the low and high word; the two pointers are optional.
    case CB_GETEDITSEL: {
      int a = 0, b = 0;
      if (edit) {
        a = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
        b = a + (edit->hasSelectedText() ? static_cast<int>(edit->selectedText().size()) : 0);
      }
      if (M.WParam) *reinterpret_cast<DWORD*>(M.WParam) = static_cast<DWORD>(a);
      if (M.LParam) *reinterpret_cast<DWORD*>(M.LParam) = static_cast<DWORD>(b);
      M.Result = static_cast<LRESULT>(MAKELONG(static_cast<WORD>(a), static_cast<WORD>(b)));
      return true;
    }
    case CB_SETEDITSEL: {
      if (!edit) {
        M.Result = CB_ERR;
        return true;
      }
      // The words are read as signed, so 0xFFFF is -1: as the start it removes the selection, as
      // the end it means the end of the text. With 5 characters, 2 and -1 select 3 characters from
      // position 2.
      int a = static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(M.LParam)));
      int b = static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(M.LParam)));
      int len = static_cast<int>(edit->text().size());
      if (a < 0) {
        edit->deselect();
      } else {
        if (b < 0 || b > len) b = len;
        a = std::min(a, len);
        edit->setSelection(a, b - a);
      }
      M.Result = 1;
      return true;
    }
    case CB_LIMITTEXT:
      MaxLength = index;
      // Zero or less lifts the limit back to 32767, the line edit's default.
      if (edit) edit->setMaxLength(index > 0 ? index : 32767);
      M.Result = 1;
      return true;
    case CB_ADDSTRING:
      M.Result = items_->Add(text ? text : "");
      return true;
    case CB_INSERTSTRING:
      // A negative index appends. An index equal to the count is also valid and appends; only a
      // larger one is an error.
      if (index < 0) index = items_->Count();
      if (index > items_->Count()) {
        M.Result = CB_ERR;
        return true;
      }
      items_->Insert(index, text ? text : "");
      M.Result = index;
      return true;
    case CB_DELETESTRING:
      if (!valid(index)) {
        M.Result = CB_ERR;
        return true;
      }
      items_->Delete(index);
      M.Result = items_->Count();
      return true;
    case CB_GETCOUNT:
      M.Result = items_->Count();
      return true;
    case CB_GETCURSEL:
      M.Result = itemIndex_;
      return true;
    case CB_SETCURSEL:
      SetItemIndex(valid(index) ? index : -1);
      // Passing -1 clears the selection and still answers CB_ERR.
      M.Result = valid(index) ? index : CB_ERR;
      return true;
    case CB_RESETCONTENT:
      Clear();
      return true;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
    case CB_SELECTSTRING: {
      // Only CB_FINDSTRINGEXACT compares whole texts; CB_SELECTSTRING matches by beginning, and a
      // miss leaves the selection as it was.
      int found = FindItem(*items_, M.WParam, text, M.Msg == CB_FINDSTRINGEXACT);
      if (M.Msg == CB_SELECTSTRING && found >= 0) SetItemIndex(found);
      M.Result = found;
      return true;
    }
    case CB_GETLBTEXT:
      // The message carries no buffer size, so the caller's buffer must hold the CB_GETLBTEXTLEN
      // answer plus one for the NUL.
      M.Result = valid(index) ? CopyOut(items_->Get(index), reinterpret_cast<char*>(M.LParam),
                                        items_->Get(index).size() + 1)
                              : CB_ERR;
      return true;
    case CB_GETLBTEXTLEN:
      M.Result = valid(index) ? static_cast<LRESULT>(items_->Get(index).size()) : CB_ERR;
      return true;
    case CB_GETITEMDATA:
      M.Result = valid(index) ? reinterpret_cast<LRESULT>(items_->GetObject(index)) : CB_ERR;
      return true;
    case CB_SETITEMDATA:
      if (!valid(index)) {
        M.Result = CB_ERR;
        return true;
      }
      items_->PutObject(index, reinterpret_cast<TObject*>(M.LParam));
      return true;
    case CB_SHOWDROPDOWN:
      SetDroppedDown(M.WParam != 0);
      M.Result = 1;
      return true;
    case CB_GETDROPPEDSTATE:
      M.Result = DroppedDown();
      return true;
    case CB_SETDROPPEDWIDTH:
      droppedWidth_ = index;
      if (c) c->view()->setMinimumWidth(std::max(0, index));
      // The answer is never below the control's own width: at width 145, asking for 100 answers
      // 145 and asking for 200 answers 200.
      M.Result = std::max(index, Width());
      return true;
    case CB_GETDROPPEDWIDTH:
      M.Result = std::max(droppedWidth_, Width());
      return true;
    case CB_SETITEMHEIGHT:
      // One height serves all items, so any non-negative WParam sets the same value and a negative
      // one changes nothing.
      if (index >= 0 && static_cast<int>(M.LParam) > 0) ItemHeight = static_cast<int>(M.LParam);
      return true;
    case CB_GETITEMHEIGHT:
      M.Result = ItemHeight;
      return true;
    case CB_GETTOPINDEX:
      // An empty list has no row at the corner and yields -1, which is raised to 0.
      M.Result = c ? std::max(0, c->view()->indexAt(QPoint(0, 0)).row()) : 0;
      return true;
    case CB_SETTOPINDEX:
      if (!valid(index)) {
        M.Result = CB_ERR;
        return true;
      }
      if (c) c->view()->scrollTo(c->model()->index(index, 0), QAbstractItemView::PositionAtTop);
      return true;
    default:
      return false;
  }
}

// Asks through the message, so a box without an edit part answers 0.
int TCustomComboBox::SelStart() {
  DWORD a = 0;
  Perform(CB_GETEDITSEL, reinterpret_cast<WPARAM>(&a), 0);
  return static_cast<int>(a);
}

int TCustomComboBox::SelLength() {
  DWORD a = 0, b = 0;
  Perform(CB_GETEDITSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  return static_cast<int>(b - a);
}

void TCustomComboBox::SetSelStart(int v) {
  // Equal ends collapse the selection, leaving just the cursor at v.
  Perform(CB_SETEDITSEL, 0, MAKELONG(static_cast<WORD>(v), static_cast<WORD>(v)));
}

void TCustomComboBox::SetSelLength(int v) {
  int a = SelStart();
  // Keeps the start and moves the end: start 2 with length 3 selects positions 2 to 5.
  Perform(CB_SETEDITSEL, 0, MAKELONG(static_cast<WORD>(a), static_cast<WORD>(a + v)));
}

// The handle is the line edit's own pointer, null for list-only styles; ComboWndProc compares
// against the same value.
HWND TCustomComboBox::EditHandle() {
  if (!HandleAllocated()) return nullptr;
  return reinterpret_cast<HWND>(ComboBoxOf(this)->lineEdit());
}

void TCustomComboBox::DefaultHandler(TMessage& M) {
  switch (M.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
      // Keys of an editable combo are the edit part's.
      if (!inComboWndProc_ && EditHandle()) {
        inComboWndProc_ = true;
        ComboWndProc(M, EditHandle());
        inComboWndProc_ = false;
        return;
      }
      break;
    default:
      break;
  }
  TWinControl::DefaultHandler(M);
}

void TCustomComboBox::ComboWndProc(TMessage& M, HWND ComboWnd) {
  // A mouse press the edit part received itself is handed back to it.
  if (TNativeEvent* native = editEvent_) {
    QEvent* e = native->Event;
    // Cleared before the event is delivered, so it is handed over once and a nested call does not
    // find it again.
    editEvent_ = nullptr;
    // Delivered only if the handle still names the current edit. Calling event() directly bypasses
    // event filters, so the edit's filter does not catch the event a second time.
    if (HandleAllocated() && reinterpret_cast<HWND>(ComboBoxOf(this)->lineEdit()) == ComboWnd)
      static_cast<QObject*>(ComboBoxOf(this)->lineEdit())->event(e);
    return;
  }
  // Keys: the control's key events have run; the edit part handles the key
  // (through the combo widget, which hands it on).
  TWinControl::DefaultHandler(M);
}
