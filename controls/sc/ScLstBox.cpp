/*
 * Implements list boxes over the native list control, with a type-ahead search, columns at tab
 * stops and editing of items in place. Messages enter through Dispatch, where the base class takes
 * typed characters for the search and hands what it does not consume to the framed native control.
 * The search string is dropped by a timer, a mouse press or a navigation key. The horizontal
 * extent and the tab stops are kept in members and sent again whenever the window is created. The
 * editing list gives its popup editor the focus in ShowEditor and takes it back in HideEditor,
 * with popupVisible_ guarding against a second close.
 */
#include "controls/sc/ScLstBox.h"

#include <algorithm>
#include <cmath>

#include "platform/visual/headerctrl.h"
#include "platform/visual/wheellines.h"

// ---------------------------------------------------------------- list box

TScCustomListBox::TScCustomListBox(TComponent* AOwner)
    : TScFramed<TCustomListBox>(AOwner), timer_(std::make_unique<TTimer>()) {
  // The timer rests until a character is typed; SearchChar restarts it, so 1500 ms without typing
  // ends the search.
  timer_->SetEnabled(false);
  timer_->SetInterval(1500);
  timer_->OnTimer = [this](TObject* s) { TimerTick(s); };
}

TScCustomListBox::~TScCustomListBox() = default;

void TScCustomListBox::TimerTick(TObject*) {
  // A character being handled keeps its search string.
  if (busy_) return;
  // Switched off so that it acts once per pause. The busy_ return above leaves it running, and the
  // tick comes again later.
  timer_->SetEnabled(false);
  search_.clear();
}

void TScCustomListBox::SetFrameVisible(bool v) {
  if (v == FrameVisible()) return;
  frameVisible_ = v;
  if (v) SetCtl3D(true);
  if (HandleAllocated()) RecreateWnd();
}

void TScCustomListBox::SetHorzExtent(WORD v) {
  if (v == horzExtent_) return;
  horzExtent_ = v;
  // Without a window the value just waits in horzExtent_ until CreateWnd sends it.
  if (HandleAllocated()) Perform(LB_SETHORIZONTALEXTENT, v);
}

void TScCustomListBox::SetHorzScrollBar(bool v) {
  if (v == horzScrollBar_) return;
  horzScrollBar_ = v;
  // The scroll bar is a window style chosen in CreateParams, so a live window has to be made anew
  // to change it.
  if (HandleAllocated()) RecreateWnd();
}

void TScCustomListBox::CreateParams(TCreateParams& Params) {
  TScFramed<TCustomListBox>::CreateParams(Params);
  if (horzScrollBar_)
    Params.Style |= WS_HSCROLL;
  else
    Params.Style &= ~static_cast<DWORD>(WS_HSCROLL);
}

void TScCustomListBox::CreateWnd() {
  TScFramed<TCustomListBox>::CreateWnd();
  // A new window knows nothing of the stored extent, so it is sent after each creation, including
  // one caused by RecreateWnd.
  Perform(LB_SETHORIZONTALEXTENT, horzExtent_);
}

String TScCustomListBox::SelectedItem() {
  const int i = ItemIndex();
  // With multi-select the selection count decides, since ItemIndex can be valid while nothing is
  // selected.
  if (MultiSelect() ? SelCount() <= 0 : i < 0) return String();
  if (i < 0 || i >= GetItems()->Count()) return String();
  return GetItems()->Get(i);
}

bool TScCustomListBox::FindItem(const String& S) {
  const int i = GetItems()->IndexOf(S);
  if (i < 0) return false;
  SetItemIndex(i);
  return true;
}

void TScCustomListBox::SelectAll() {
  // An index of -1 makes LB_SETSEL apply to all items. The message is meant for multi-select lists
  // only, hence the test.
  if (MultiSelect()) Perform(LB_SETSEL, 1, -1);
}

void TScCustomListBox::UnselectAll() {
  if (MultiSelect()) Perform(LB_SETSEL, 0, -1);
}

void TScCustomListBox::DeleteSelectedItems() {
  const TCursor saved = Screen->Cursor();
  Screen->SetCursor(crHourGlass);
  TStrings* items = GetItems();
  items->BeginUpdate();
  try {
    // Runs from the last item to the first, so a deletion shifts only items already visited: with
    // 1 and 3 selected, 3 goes first and 1 keeps its index.
    for (int i = items->Count() - 1; i >= 0; --i)
      if (Selected(i)) items->Delete(i);
  } catch (...) {
    // The update lock and the hourglass must be undone on both ways out, or the list would stay
    // locked. After an exception OnDeleteItems is not raised.
    items->EndUpdate();
    Screen->SetCursor(saved);
    throw;
  }
  items->EndUpdate();
  Screen->SetCursor(saved);
  // This only notifies: the items are gone by now, and it is called even when none was selected.
  DoDeleteItems();
}

int TScCustomListBox::FindClosest(const String& S) {
  return static_cast<int>(Perform(LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(S.c_str())));
}

void TScCustomListBox::AdjustHorzExtent() {
  // A one-pixel bitmap lends a canvas to measure on, so the font of the list's own canvas is left
  // alone.
  TBitmap screen(1, 1);
  TCanvas* c = screen.Canvas();
  c->SetFont(*Font());
  int widest = 0;
  for (int i = 0; i < GetItems()->Count(); ++i) widest = std::max(widest, c->TextWidth(GetItems()->Get(i) + "x"));
  SetHorzExtent(static_cast<WORD>(widest));
}

void TScCustomListBox::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
  if (OnDrawItem)
    OnDrawItem(this, Index, Rect, State);
  else
    DrawTextItem(Index, Rect, State);
}

void TScCustomListBox::DrawTextItem(int Index, TRect R, TOwnerDrawState) {
  TCanvas* c = Canvas();
  c->FillRect(R);
  // The background is filled before this test, so a call with an index of -1 still paints an empty
  // rectangle.
  if (Index < 0 || Index >= GetItems()->Count()) return;
  c->TextRect(R, R.Left + 2, R.Top, GetItems()->Get(Index));
}

void TScCustomListBox::Match() {
  if (OnMatch) OnMatch(this);
}

void TScCustomListBox::DoDeleteItems() {
  if (OnDeleteItems) OnDeleteItems(this);
}

// The new top is held at the last index: from top 4 with 3 lines and 6 items, min(7, 5) gives 5.
// An empty list gives 0.
bool TScCustomListBox::DoMouseWheelDown(TShiftState, TPoint) {
  // The top line stands for the scroll position.
  SetTopIndex(std::min(TopIndex() + WheelScrollLines(), std::max(0, GetItems()->Count() - 1)));
  return true;
}

bool TScCustomListBox::DoMouseWheelUp(TShiftState, TPoint) {
  const int top = TopIndex() - WheelScrollLines();
  if (top >= 0) SetTopIndex(top);
  return true;
}

bool TScCustomListBox::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  // The general event comes first, then the one for the direction, then the built-in scrolling; a
  // handler that sets handled ends the chain.
  if (OnMouseWheel) {
    bool handled = false;
    OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
    if (handled) return true;
  }
  TMouseWheelEvent& ev = WheelDelta < 0 ? OnMouseWheelDown : OnMouseWheelUp;
  if (ev) {
    bool handled = false;
    ev(this, Shift, WheelDelta, MousePos, handled);
    if (handled) return true;
  }
  return WheelDelta < 0 ? DoMouseWheelDown(Shift, MousePos) : DoMouseWheelUp(Shift, MousePos);
}

void TScCustomListBox::Search(const String& Text, char32_t Key) {
  const int found = FindClosest(Text);
  // A miss leaves the selection and search_ as they were: after "ab", an "x" that fits no item
  // keeps the search at "ab", and the next letter extends that.
  if (found < 0) {
    if (beepOnInvalidKey_) MessageBeep(0);
    return;
  }
  if (MultiSelect()) {
    const int previous = ItemIndex();
    // In a multi-select list, selecting one item does not release another, so the former one is
    // released first; the caret then follows the match.
    if (previous >= 0 && previous < GetItems()->Count()) SetSelected(previous, false);
    SetSelected(found, true);
    Perform(LB_SETCARETINDEX, static_cast<WPARAM>(found));
  } else {
    SetItemIndex(found);
  }
  search_ = Text;
  // KeyPress runs after the selection has moved, so its handler sees the new item. A Key of 0, as
  // passed after a backspace, skips it.
  if (Key) KeyPress(Key);
  Match();
}

// Handles WM_CHAR completely: Dispatch returns afterwards, so the native list's own letter search
// does not run. Control characters without a case of their own are dropped, and the remaining
// characters extend the search.
void TScCustomListBox::SearchChar(TMessage& M) {
  char32_t key = static_cast<char32_t>(M.WParam);
  switch (key) {
    case 8:
      if (search_.empty()) {
        if (beepOnInvalidKey_) MessageBeep(0);
        Search(String(), 0);
      } else {
        // Decoded to code points so that backspace removes a whole character: "é" takes two bytes
        // in UTF-8, and dropping one would leave a broken sequence.
        std::u32string s = DecodeUtf8(search_);
        s.pop_back();
        if (!s.empty()) {
          Search(EncodeUtf8(s), 0);
        } else {
          // The last character is gone, so the selection returns to the first item, or to none in
          // an empty list.
          SetItemIndex(GetItems()->Count() > 0 ? 0 : -1);
          search_.clear();
          KeyPress(key);
        }
      }
      return;
    case 13:
      // The Tab is posted, not sent, so it is handled from the message queue after this character
      // is finished.
      if (tabOnEnter_)
        PostMessage(Handle(), WM_KEYDOWN, VK_TAB, 0);
      else
        KeyPress(key);
      return;
    case 27:
      SetItemIndex(-1);
      return;
    default:
      break;
  }
  if (key < 32) return;
  // Covers handlers that pump messages, such as one that shows a dialog: a timer tick arriving
  // there must not empty search_.
  busy_ = true;
  String text = search_;
  AppendUtf8(text, key);
  Search(text, key);
  // Off and on again restarts the full interval from this character, even if it matched nothing.
  timer_->SetEnabled(false);
  timer_->SetEnabled(true);
  busy_ = false;
}

void TScCustomListBox::Dispatch(TMessage& M) {
  // The frame looks first, and a message it consumes goes no further.
  if (FrameMessage(M)) return;
  switch (M.Msg) {
    case WM_CHAR:
      SearchChar(M);
      return;
    case WM_LBUTTONDOWN:
      search_.clear();
      break;
    case WM_KEYDOWN:
      switch (M.WParam) {
        case VK_ESCAPE: case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME:
        case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN:
          // Moving by key starts a new search, as a mouse press does; the key itself still goes on
          // to the native list.
          search_.clear();
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
  TScFramed<TCustomListBox>::Dispatch(M);
}

// ---------------------------------------------------------------- tab stops

TScTabStopList::TScTabStopList(TScTabbedListBox* Owner) : owner_(Owner) {
  SetMax(2147483647);
  SetMin(-2147483647);
}

void TScTabStopList::SetItem(int Index, int32_t Value) {
  // The list changes first, because the owner reads the stops back in UpdateTabStops. Delete and
  // Insert keep the same order.
  TIntegerList::SetItem(Index, Value);
  if (owner_) owner_->UpdateTabStops();
}

void TScTabStopList::Delete(int Index) {
  TIntegerList::Delete(Index);
  if (owner_) owner_->UpdateTabStops();
}

void TScTabStopList::Insert(int Index, int32_t Value) {
  TIntegerList::Insert(Index, Value);
  if (owner_) owner_->UpdateTabStops();
}

// ---------------------------------------------------------------- tabbed list box

TScTabbedListBox::TScTabbedListBox(TComponent* AOwner)
    : TScCustomListBox(AOwner), tabStops_(std::make_unique<TScTabStopList>(this)) {}

TScTabbedListBox::~TScTabbedListBox() = default;

void TScTabbedListBox::SetTabStops(const TIntegerList* Value) {
  tabStops_->Assign(Value);
  // Refreshes explicitly, so the window is right whichever list calls Assign makes.
  UpdateTabStops();
}

std::vector<int> TScTabbedListBox::GetTabArray() const {
  std::vector<int> out;
  // A stop of 10 characters becomes 40 dialog units; a negative stop keeps its sign.
  const int n = std::min(tabStops_->Count(), 1000);
  for (int i = 0; i < n; ++i) out.push_back((*tabStops_)[i] * 4);
  return out;
}

std::vector<int> TScTabbedListBox::TabPixels() const {
  std::vector<int> out;
  // Takes the factor of 4 out again: 40 units with characters 6 pixels wide give 60 pixels.
  for (int s : GetTabArray()) out.push_back(static_cast<int>(std::lround(s * avgCharWidth_ / 4.0)));
  return out;
}

void TScTabbedListBox::UpdateTabStops() {
  if (!HandleAllocated()) return;
  std::vector<int> stops = GetTabArray();
  // The message is finished when Perform returns, so the local vector may then go. A count of 0
  // brings back the default spacing.
  Perform(LB_SETTABSTOPS, stops.size(), stops.empty() ? 0 : reinterpret_cast<LPARAM>(stops.data()));
  Invalidate();
}

void TScTabbedListBox::Loaded() {
  TScCustomListBox::Loaded();
  avgCharWidth_ = GetAvgCharWidth(Font());
  UpdateTabStops();
}

void TScTabbedListBox::CreateWnd() {
  TScCustomListBox::CreateWnd();
  // The width is measured before the stops are sent, and both are done here because a new window
  // has no stops yet.
  avgCharWidth_ = GetAvgCharWidth(Font());
  UpdateTabStops();
}

void TScTabbedListBox::CreateParams(TCreateParams& Params) {
  TScCustomListBox::CreateParams(Params);
  // Without this style the native list does not expand tabs, and the stops have no effect.
  Params.Style |= LBS_USETABSTOPS;
}

namespace {
// The pieces of a tabbed text.
std::vector<String> Cells(const String& S) {
  // Empty pieces are kept: two tabs in a row enclose an empty cell, and an empty text gives one
  // empty cell, so the result has at least one element.
  std::vector<String> out;
  size_t start = 0;
  for (;;) {
    size_t tab = S.find('\t', start);
    out.push_back(S.substr(start, tab == String::npos ? String::npos : tab - start));
    if (tab == String::npos) return out;
    start = tab + 1;
  }
}
}  // namespace

// Rows and columns count from 0. The column limit is that of the given row, since rows may hold
// different numbers of tabs.
String TScTabbedListBox::GetCellText(int Col, int Row) {
  if (Row < 0 || Row >= GetItems()->Count()) throw EListError("Row parameter out of range");
  if (Col < 0) throw EListError("Column parameter out of range");
  std::vector<String> cells = Cells(GetItems()->Get(Row));
  if (Col >= static_cast<int>(cells.size())) throw EListError("Column parameter out of range");
  return cells[static_cast<size_t>(Col)];
}

void TScTabbedListBox::SetCellText(int Col, int Row, const String& Value) {
  if (Row < 0 || Row >= GetItems()->Count()) throw EListError("Row parameter out of range");
  if (Col < 0) throw EListError("Column parameter out of range");
  std::vector<String> cells = Cells(GetItems()->Get(Row));
  if (Col >= static_cast<int>(cells.size())) throw EListError("Column parameter out of range");
  // Only an existing cell can be replaced. The pieces are joined with single tabs, so a tab inside
  // Value becomes an extra column at the next reading.
  cells[static_cast<size_t>(Col)] = Value;
  String text;
  for (size_t i = 0; i < cells.size(); ++i) text += (i ? "\t" : "") + cells[i];
  GetItems()->Put(Row, text);
}

void TScTabbedListBox::UpdateFromHeader(TControl* Header) {
  auto* header = dynamic_cast<THeaderControl*>(Header);
  if (!header)
    throw EHeaderError("Only THeader and THeaderControl components can be passed to TScTabbedListBox.UpdateFromHeader");
  const int sections = header->Sections()->Count();
  // Existing stops are rewritten and none is added. If either count is zero, n is -1 and the loop
  // does not run.
  const int n = std::min(sections - 1, tabStops_->Count() - 1);
  // Keeps the divisions below from dividing by zero.
  const int a = std::max(1, avgCharWidth_);
  int sum = 0;
  for (int i = 0; i <= n; ++i) {
    sum += header->Sections()->Items(i)->Width();
    int stop;
    // The sign of the old stop picks the alignment. With sections of 60 and 90 pixels and
    // characters 6 wide, a left stop at index 0 becomes 60 / 6 + 1 = 11, while a right-aligned one
    // becomes 1 - 150 / 6 = -24, measured to the end of the next section. The last section has no
    // next one, so the control's width is used.
    if ((*tabStops_)[i] >= 0) {
      stop = sum / a + 1;
    } else if (i == sections - 1) {
      stop = 1 - Width() / a;
    } else {
      stop = 1 - (sum + header->Sections()->Items(i + 1)->Width()) / a;
    }
    tabStops_->SetItem(i, stop);
  }
}

void TScTabbedListBox::AdjustHorzExtent() {
  TBitmap screen(1, 1);
  TCanvas* c = screen.Canvas();
  c->SetFont(*Font());
  std::vector<int> pos;
  // Pixels, the same scale as TabPixels, so the measured width agrees with the drawn text.
  for (int i = 0; i < tabStops_->Count(); ++i) pos.push_back((*tabStops_)[i] * avgCharWidth_);
  int widest = 0;
  for (int i = 0; i < GetItems()->Count(); ++i)
    widest = std::max(widest, GetTabbedTextExtent(c, GetItems()->Get(i) + "x", pos).cx);
  // The extent is a WORD, so a greater width is held at 65535 instead of wrapping round to a small
  // one.
  SetHorzExtent(static_cast<WORD>(std::min(widest, 0xFFFF)));
}

void TScTabbedListBox::DrawTextItem(int Index, TRect R, TOwnerDrawState) {
  TCanvas* c = Canvas();
  c->FillRect(R);
  if (Index < 0 || Index >= GetItems()->Count()) return;
  // The clip is in the picture's pixels, the item in the list's coordinates.
  const TPoint org = c->ViewportOrg();
  HRGN clip = CreateRectRgn(R.Left + org.X, R.Top + org.Y, R.Right + org.X, R.Bottom + org.Y);
  SelectClipRgn(c, clip);
  try {
    // Centres the text vertically: an item 16 high with text 13 high gives an offset of 1.
    const int offset = (ItemHeight() - c->TextHeight("Pp")) / 2;
    TabbedTextOut(c, R.Left + 2, R.Top + offset, GetItems()->Get(Index), TabPixels(), 0);
  } catch (...) {
    // The clip would otherwise stay on the canvas for later drawing, so it is removed, and the
    // region freed, on both ways out.
    SelectClipRgn(c, nullptr);
    DeleteObject(clip);
    throw;
  }
  SelectClipRgn(c, nullptr);
  DeleteObject(clip);
}

void TScTabbedListBox::Dispatch(TMessage& M) {
  TScCustomListBox::Dispatch(M);
  // The stops are stored in characters, so their pixel places change with the font although the
  // list does not.
  if (M.Msg == CM_FONTCHANGED) {
    avgCharWidth_ = GetAvgCharWidth(Font());
    UpdateTabStops();
  }
}

// ---------------------------------------------------------------- edit list box

TScPopupEdit::TScPopupEdit(TScEditListBox* ListBox) : TEdit(ListBox), listBox_(ListBox) {
  SetCtl3D(false);
  SetTabStop(false);
  SetBorderStyle(bsSingle);
  SetVisible(false);
}

void TScPopupEdit::KeyPress(char32_t& Key) {
  switch (Key) {
    // Tab gets here because WM_GETDLGCODE claims it; it is dropped, so it neither moves the focus
    // nor enters the text.
    case 9:
      Key = 0;
      return;
    case 13:
      Key = 0;
      listBox_->HideEditor(true);
      return;
    case 27:
      Key = 0;
      listBox_->HideEditor(false);
      return;
    default:
      TEdit::KeyPress(Key);
  }
}

void TScPopupEdit::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_GETDLGCODE:
      TEdit::Dispatch(M);
      // Claims Tab, Enter and Escape, which dialog handling could otherwise take before KeyPress
      // sees them.
      M.Result |= DLGC_WANTALLKEYS | DLGC_WANTTAB;
      return;
    case WM_KILLFOCUS:
      TEdit::Dispatch(M);
      // HideEditor clears popupVisible_ before it hides the window, so the focus loss that hiding
      // causes does not close the editor twice.
      if (listBox_->PopupVisible()) listBox_->HideEditor(true);
      return;
    case WM_CANCELMODE:
      TEdit::Dispatch(M);
      if (listBox_->PopupVisible()) listBox_->HideEditor(true);
      return;
    default:
      TEdit::Dispatch(M);
  }
}

TScEditListBox::TScEditListBox(TComponent* AOwner) : TScListBox(AOwner), editTimer_(std::make_unique<TTimer>()) {
  editor_ = new TScPopupEdit(this);
  editor_->SetParent(this);
  editTimer_->SetEnabled(false);
  editTimer_->SetInterval(400);
  editTimer_->OnTimer = [this](TObject*) { TimerExpired(); };
}

// The callback holds this, so it is cut before the members are destroyed.
TScEditListBox::~TScEditListBox() { editTimer_->OnTimer = nullptr; }

void TScEditListBox::TimerExpired() {
  editTimer_->SetEnabled(false);
  // Opens only if the press fell on the item already selected, since Dispatch records
  // previousIndex_ before the inherited handling. A click that moves from item 2 to 5 compares 5
  // with 2 and opens nothing; a later click on 5 compares 5 with 5.
  if (allowEdit_ && ItemIndex() == previousIndex_ && armed_ && ItemIndex() >= 0) ShowEditor();
}

void TScEditListBox::SizeEditRect(int Index, TRect& EditRect) {
  if (OnSizeEditRect) OnSizeEditRect(this, Index, EditRect);
}

bool TScEditListBox::DoShowingEditor(int Index) {
  bool allow = true;
  if (OnShowingEditor) OnShowingEditor(this, Index, allow);
  return allow;
}

void TScEditListBox::DoHidingEditor() {
  if (OnHidingEditor) OnHidingEditor(this);
}

void TScEditListBox::ShowEditor() {
  // Remembered because the selection is cleared below; HideEditor needs it to store the text and
  // select the item again.
  editedIndex_ = static_cast<int>(Perform(LB_GETCARETINDEX));
  if (editedIndex_ < 0 || editedIndex_ >= GetItems()->Count()) return;
  Perform(LB_SETCARETINDEX, static_cast<WPARAM>(editedIndex_));
  if (!MultiSelect()) SetItemIndex(-1);
  UnselectAll();
  // The text is set before OnShowingEditor, so a handler can already read it from the editor.
  editor_->SetText(GetItems()->Get(editedIndex_));
  if (!DoShowingEditor(editedIndex_)) return;
  TRect r = ItemRect(editedIndex_);
  r.Left += 2;
  r.Right -= 2;
  SizeEditRect(editedIndex_, r);
  editor_->SetBounds(r.Left, r.Top, r.Width(), r.Height());
  editor_->Show();
  popupVisible_ = true;
  editor_->SetFocus();
  editor_->SelectAll();
}

void TScEditListBox::HideEditor(bool Accept) {
  if (!popupVisible_) return;
  int index = editedIndex_;
  // Checked again, since the items may have changed while the editor was open.
  if (Accept && index >= 0 && index < GetItems()->Count()) {
    const String text = editor_->Text();
    // In a sorted list the new text may belong elsewhere, so the item is added afresh and index
    // follows it to its new place.
    if (Sorted()) {
      GetItems()->Delete(index);
      index = GetItems()->Add(text);
    } else {
      GetItems()->Put(index, text);
    }
  }
  DoHidingEditor();
  popupVisible_ = false;
  editor_->Hide();
  if (CanFocus()) SetFocus();
  if (index >= 0 && index < GetItems()->Count()) {
    if (MultiSelect()) {
      Perform(LB_SETCARETINDEX, static_cast<WPARAM>(index));
      SetSelected(index, true);
    } else {
      SetItemIndex(index);
    }
  }
}

void TScEditListBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TScListBox::MouseUp(Button, Shift, X, Y);
  // The release that ends a double click must not start the edit timer.
  if (doubleClicked_) {
    doubleClicked_ = false;
    return;
  }
  if (ItemAtPos(Point(X, Y), true) >= 0) {
    // Restarts the 400 ms wait, which leaves time for a double click to disarm the edit.
    editTimer_->SetEnabled(false);
    editTimer_->SetEnabled(true);
  }
}

void TScEditListBox::KeyDown(WORD& Key, TShiftState Shift) {
  if (Key == VK_DELETE && allowDeleteByKbd_) {
    DeleteSelectedItems();
    Key = 0;
    return;
  }
  if (Key == VK_F2 && allowEdit_) {
    armed_ = true;
    ShowEditor();
    Key = 0;
    return;
  }
  TScListBox::KeyDown(Key, Shift);
}

void TScEditListBox::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_SETFOCUS:
      TScListBox::Dispatch(M);
      justFocused_ = true;
      return;
    case WM_LBUTTONDOWN:
      // The first press after gaining the focus leaves armed_ alone. Later ones arm it if the
      // selection has changed since the previous press, and toggle it if not.
      if (!justFocused_) armed_ = ItemIndex() == previousIndex_ ? !armed_ : true;
      justFocused_ = false;
      previousIndex_ = ItemIndex();
      TScListBox::Dispatch(M);
      return;
    case WM_LBUTTONDBLCLK:
      TScListBox::Dispatch(M);
      // A timer started by the first click may still be running; disarmed, it opens nothing.
      armed_ = false;
      doubleClicked_ = true;
      return;
    default:
      TScListBox::Dispatch(M);
  }
}
