/*
 * Completes typed text from the items of a combo box, and builds on that boxes for fonts, colours,
 * an underlined field and a stored history. Characters reach the search through WndProc when there
 * is no edit part and through ComboWndProc when there is one; both look up a prefix with
 * FindClosest and choose the item with SelectItem. search_ holds the prefix without its completed
 * tail, and a few flags keep CM_TEXTCHANGED from taking the box's own changes for new text. The
 * font and colour boxes fill their lists in CreateWnd and save the choice in DestroyWnd, so it
 * outlives a new window.
 */
#include "controls/sc/ScCmboBx.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "platform/os/reginifile.h"
#include "platform/visual/combodraw.h"
#include "platform/visual/dialogs.h"
#include "platform/visual/fontfamilies.h"
#include "platform/visual/menus.h"

namespace {

// Counts characters, not bytes, because the result is compared with caret positions: "é" takes two
// bytes in UTF-8 but counts as 1.
int Length(const String& s) { return static_cast<int>(DecodeUtf8(s).size()); }

// Leaves out control characters. Backspace (8) and Escape (27) are therefore tested separately
// wherever they matter.
bool Printable(char32_t c) { return c >= 32 && c != 127; }

// The first Count characters of S.
String Head(const String& s, int count) {
  // Cutting decoded characters cannot split a UTF-8 sequence. A negative count gives an empty
  // string, and one past the end gives the whole text.
  std::u32string u = DecodeUtf8(s);
  return EncodeUtf8(u.substr(0, static_cast<size_t>(std::clamp(count, 0, static_cast<int>(u.size())))));
}

}  // namespace

// ---------------------------------------------------------------- custom combo box

TScCustomComboBox::TScCustomComboBox(TComponent* AOwner)
    : TScFramed<TCustomComboBox>(AOwner), timer_(std::make_unique<TTimer>()) {
  ControlStyle.Exclude(csSetCaption);
  // The timer stays off until ListSearchChar starts it; 1500 ms without a typed character then
  // ends the search.
  timer_->SetEnabled(false);
  timer_->SetInterval(1500);
  timer_->OnTimer = [this](TObject* s) { SearchTimerTick(s); };
}

TScCustomComboBox::~TScCustomComboBox() = default;

// Works as a single shot: it drops the prefix and turns itself off. A tick that comes while
// ListSearchChar is still running event handlers is ignored, or it would clear the prefix in use.
void TScCustomComboBox::SearchTimerTick(TObject*) {
  if (typing_) return;
  search_.clear();
  timer_->SetEnabled(false);
}

void TScCustomComboBox::SetDropDownWidth(int v) {
  if (v == dropDownWidth_) return;
  dropDownWidth_ = v;
  // The width belongs to the window, so CreateWnd has to send it again each time a window is made.
  Perform(CB_SETDROPPEDWIDTH, static_cast<WPARAM>(v), 0);
}

void TScCustomComboBox::CreateWnd() {
  TScFramed<TCustomComboBox>::CreateWnd();
  // After a re-creation the width saved by DestroyWnd is used and then reset to 0; a first window
  // takes dropDownWidth_. A width of 0 sends nothing and leaves the system's own width.
  if (savedDropDownWidth_ > 0) {
    Perform(CB_SETDROPPEDWIDTH, static_cast<WPARAM>(savedDropDownWidth_), 0);
    savedDropDownWidth_ = 0;
  } else if (dropDownWidth_ > 0) {
    Perform(CB_SETDROPPEDWIDTH, static_cast<WPARAM>(dropDownWidth_), 0);
  }
}

void TScCustomComboBox::DestroyWnd() {
  savedDropDownWidth_ = dropDownWidth_;
  TScFramed<TCustomComboBox>::DestroyWnd();
}

void TScCustomComboBox::SetFlatButtons(bool v) {
  if (v == flatButtons_) return;
  flatButtons_ = v;
  Invalidate();
}

void TScCustomComboBox::SetSelStart(int p) {
  // The message takes the start in the low word and the end in the high word. Equal values select
  // nothing and just place the caret.
  Perform(CB_SETEDITSEL, 0, MAKELONG(static_cast<WORD>(p), static_cast<WORD>(p)));
}

// Keeps the start and moves the end: with the start at 3 and n = 4, positions 3 to 7 are selected.
void TScCustomComboBox::SetSelLength(int n) {
  int start = GetSelStart();
  Perform(CB_SETEDITSEL, 0, MAKELONG(static_cast<WORD>(start), static_cast<WORD>(start + n)));
}

// Finds the first item that begins with S, ignoring case; -1 as the start makes the search begin
// at the top. Gives -1 (CB_ERR) when no item matches.
int TScCustomComboBox::FindClosest(const String& S) {
  return static_cast<int>(Perform(CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(S.c_str())));
}

// Looks for an item by its whole text, where FindClosest is content with a prefix. A hit also
// selects the item, so this is more than a test.
bool TScCustomComboBox::FindItem(const String& S) {
  int i = Items()->IndexOf(S);
  if (i < 0) return false;
  SelectItem(i);
  return true;
}

void TScCustomComboBox::InvalidKeyPressed() {
  if (beepOnInvalidKey_) MessageBeep(0);
}

void TScCustomComboBox::SelectItem(int Index) {
  // The text follows the selection here; that is no text for the search to
  // take up again.
  selecting_ = true;
  try {
    SetItemIndex(Index);
  } catch (...) {
    // The flag must come down on an exception too, or CM_TEXTCHANGED would ignore text set by the
    // program from then on.
    selecting_ = false;
    throw;
  }
  selecting_ = false;
}

// Raises both events by hand, Click first, for selections that the code makes itself.
void TScCustomComboBox::ClickAndChange() {
  Click();
  Change();
}

// Calls the inherited KeyPress by name, so the Tab-on-Enter and MaxLength rules of this class's
// own KeyPress are passed over. A character changed by the handler goes back into the message.
void TScCustomComboBox::DoKeyPress(TMessage& Key) {
  char32_t c = static_cast<char32_t>(Key.WParam);
  TScFramed<TCustomComboBox>::KeyPress(c);
  Key.WParam = c;
}

// Selects the completed tail so that the next character replaces it. With "Ar" typed and "Arial"
// chosen, From is 2 and the end 5, which marks "ial". Without a chosen item the end is that of the
// text.
void TScCustomComboBox::SelectCompletion(int From) {
  int end = ItemIndex() >= 0 ? Length(Items()->Get(ItemIndex())) : Length(Text());
  Perform(CB_SETEDITSEL, 0, MAKELONG(static_cast<WORD>(From), static_cast<WORD>(end)));
}

// Search step for boxes without an edit part. When nothing matches it beeps and leaves search_ as
// it was, so a wrong character is dropped and the next one still extends the last good prefix.
void TScCustomComboBox::UpdateIndex(const String& S, TMessage& Key) {
  int i = FindClosest(S);
  if (i < 0) {
    InvalidKeyPressed();
    return;
  }
  SelectItem(i);
  // Set before the events run, so that handlers already find the new prefix in place.
  search_ = S;
  ClickAndChange();
  DoKeyPress(Key);
}

// Search step for boxes with an edit part. When nothing matches it returns false and changes
// nothing; the caller decides what to do with the character. It does not store S, so callers set
// search_ themselves.
bool TScCustomComboBox::FindListItem(const String& S, TMessage&) {
  int i = FindClosest(S);
  if (i < 0) return false;
  SelectItem(i);
  // The key events of the typed character have run already.
  ClickAndChange();
  SelectCompletion(Length(S));
  Match();
  return true;
}

void TScCustomComboBox::CloseUp() {
  if (OnCloseUp) OnCloseUp(this);
}

void TScCustomComboBox::Match() {
  if (OnMatch) OnMatch(this);
}

void TScCustomComboBox::NotInList() {
  if (OnNotInList) OnNotInList(this);
}

// List styles: the typed characters search the items until a pause.
void TScCustomComboBox::ListSearchChar(TMessage& M) {
  const char32_t c = static_cast<char32_t>(M.WParam);
  if (c == 8) {
    if (search_.empty()) {
      InvalidKeyPressed();
      UpdateIndex(String(), M);
      return;
    }
    std::u32string u = DecodeUtf8(search_);
    // Removes one whole character, since the string is decoded: "Ar" becomes "A", which is then
    // searched again. Taking away the last one selects the first item instead.
    u.pop_back();
    if (u.empty()) {
      SetItemIndex(0);
      ClickAndChange();
      search_.clear();
      DoKeyPress(M);
    } else {
      UpdateIndex(EncodeUtf8(u), M);
    }
    return;
  }
  if (c == 27) {
    // The prefix needs no clearing here: Dispatch drops it on the WM_KEYDOWN of Escape, which
    // comes before this character.
    SetItemIndex(0);
    ClickAndChange();
    return;
  }
  // Holds off SearchTimerTick while handlers run; it is taken down again on both the normal and
  // the exception path.
  typing_ = true;
  String s = search_;
  AppendUtf8(s, c);
  try {
    UpdateIndex(s, M);
    // Turning the timer off and on starts the full 1500 ms again. This happens after a character
    // without a match too.
    timer_->SetEnabled(false);
    timer_->SetEnabled(true);
  } catch (...) {
    typing_ = false;
    throw;
  }
  typing_ = false;
}

void TScCustomComboBox::WndProc(TMessage& M) {
  // Without an edit handle the characters come to the box itself. Those taken by the search do not
  // reach the base, so the control's own lookup by letter does not run as well; Enter and Tab go
  // on as usual.
  if (M.Msg == WM_CHAR && HandleAllocated() && !EditHandle()) {
    char32_t c = static_cast<char32_t>(M.WParam);
    if (Printable(c) || c == 8 || c == 27) {
      ListSearchChar(M);
      return;
    }
  }
  TScFramed<TCustomComboBox>::WndProc(M);
}

void TScCustomComboBox::KeyPress(char32_t& Key) {
  // With the list open, Enter is left to the inherited code. Otherwise the key is swallowed and a
  // Tab key-down is posted, which is handled after this key press has finished.
  if (tabOnEnter_ && Key == 13 && !DroppedDown()) {
    Key = 0;
    PostMessage(Handle(), WM_KEYDOWN, VK_TAB, 0);
    return;
  }
  // A character that replaces a selection is let through even at the limit. With MaxLength 5 and
  // "Arial" in the field, a sixth character beeps and is dropped unless some text is selected.
  if (Style() == csDropDown && MaxLength > 0 && Key >= 32 && Length(Text()) >= MaxLength && GetSelLength() == 0) {
    MessageBeep(0);
    Key = 0;
    return;
  }
  TScFramed<TCustomComboBox>::KeyPress(Key);
}

// Keys of the edit part: Clear tells the caller to drop the key.
void TScCustomComboBox::EditKeyDown(TMessage& M, HWND, bool& Clear) {
  switch (M.WParam) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    case VK_DOWN:
      // These keys change the text by choosing an item. The flag makes the following
      // CM_TEXTCHANGED leave that text alone, and the old prefix no longer applies.
      internalChange_ = true;
      search_.clear();
      break;
    case VK_HOME:
    case VK_END:
    case VK_LEFT:
    case VK_RIGHT:
      // Moving the caret accepts the completion: the whole text, tail included, becomes the prefix
      // for further typing.
      search_ = Text();
      break;
    case VK_INSERT:
      if (!allowEdit_) Clear = true;
      break;
    case VK_DELETE: {
      std::u32string u = DecodeUtf8(Text());
      // The caret can stand past the end of the decoded text, and erase throws for a start beyond
      // it.
      int start = std::min(GetSelStart(), static_cast<int>(u.size()));
      int len = GetSelLength();
      if (len > 0)
        u.erase(static_cast<size_t>(start), static_cast<size_t>(len));
      else if (start < static_cast<int>(u.size()))
        u.erase(static_cast<size_t>(start), 1);
      // Works out what the field will hold after the key. From "Arial" with the caret at 2, Delete
      // leaves "Aral"; with 2 to 5 selected it leaves "Ar".
      search_ = EncodeUtf8(u);
      // Without editing, Delete is let through just when the entire text is selected, which
      // empties the field rather than altering an item's text.
      if (!allowEdit_ && !(len > 0 && len == Length(Text()))) Clear = true;
      break;
    }
    default:
      break;
  }
}

// A character typed in the edit part; true when it was handled here.
bool TScCustomComboBox::EditChar(TMessage& M, HWND) {
  const char32_t c = static_cast<char32_t>(M.WParam);
  if (Printable(c)) {
    const String old = search_;
    std::u32string u = DecodeUtf8(search_);
    int start = GetSelStart(), len = GetSelLength();
    // search_ can be shorter than the field, as it lacks the completed tail. With search_ "Ar",
    // the field "Arial" and 2 to 5 selected, typing "i" erases nothing, inserts at 2 and searches
    // for "Ari".
    if (start < static_cast<int>(u.size()))
      u.erase(static_cast<size_t>(start), static_cast<size_t>(std::min<int>(len, static_cast<int>(u.size()) - start)));
    u.insert(std::min(static_cast<size_t>(start), u.size()), 1, c);
    if (FindListItem(EncodeUtf8(u), M)) {
      search_ = EncodeUtf8(u);
      return true;
    }
    if (allowEdit_) {
      // The character goes in as typed, over the selection it was typed on.
      internalChange_ = true;
      // Puts back the text without its completion, so the tail is not left in the field. For "Ar"
      // shown as "Arial", typing "x" restores "Ar" with the caret at 2, and the edit part then
      // makes it "Arx".
      SetText(old);
      internalChange_ = false;
      const int n = Length(old), from = std::min(start, n);
      // Both ends are cut to the restored text, which may be shorter than the one the selection
      // was made in.
      Perform(CB_SETEDITSEL, 0, MAKELONG(static_cast<WORD>(from), static_cast<WORD>(std::min(start + len, n))));
      search_ = old;
      // False lets the edit part insert the character; ComboWndProc takes the new text into
      // search_ afterwards.
      return false;
    }
    InvalidKeyPressed();
    search_ = old;
    // Reports the character as handled, which keeps it out of a field that takes no free text.
    return true;
  }
  switch (c) {
    case 8: {
      if (search_.empty()) {
        InvalidKeyPressed();
        return false;
      }
      std::u32string u = DecodeUtf8(search_);
      int caret = GetSelStart(), len = GetSelLength();
      // With the caret at the end of the prefix, Backspace takes a typed character, not just the
      // selected tail. "Ari" shown as "Arial" becomes "Ar", which completes to "Arial" again, now
      // with "ial" selected. Otherwise the edit part would remove the tail and the prefix would
      // never get shorter.
      if (caret >= static_cast<int>(u.size())) {
        u.pop_back();
      } else if (allowEdit_) {
        if (len > 0)
          u.erase(static_cast<size_t>(caret), static_cast<size_t>(len));
        else if (caret > 0)
          u.erase(static_cast<size_t>(caret - 1), 1);
      }
      Change();
      if (u.empty()) {
        SelectItem(-1);
        search_.clear();
        ClickAndChange();
        DoKeyPress(M);
      }
      search_ = EncodeUtf8(u);
      // If the shorter prefix matches an item, the field is already up to date and the key is used
      // up; if not, the edit part does the deletion.
      return FindListItem(search_, M);
    }
    case 13:
      // Tells the next CM_TEXTCHANGED to keep the present prefix instead of reading the whole text
      // into it.
      enterTyped_ = true;
      return false;
    case 0x16:  // Ctrl+V
    case 0x18:  // Ctrl+X
      // Lets the edit part do the paste or cut when editing is allowed, and swallows the key when
      // it is not.
      return !allowEdit_;
    case 27:
      SelectItem(-1);
      search_.clear();
      ClickAndChange();
      DoKeyPress(M);
      return true;
    default:
      return false;
  }
}

// Handles messages for the edit part in two stages: the search sees a key first and may use it up,
// then the inherited code changes the text. What depends on the new text, such as completion after
// a paste, therefore has to come after the inherited call.
void TScCustomComboBox::ComboWndProc(TMessage& M, HWND ComboWnd) {
  bool pasteOrCut = false, typed = false;
  switch (M.Msg) {
    case WM_KEYDOWN: {
      bool clear = false;
      EditKeyDown(M, ComboWnd, clear);
      if (clear) return;
      // Shift+Insert is a paste; a negative key state means that Shift is held down.
      pasteOrCut = M.WParam == VK_INSERT && GetKeyState(VK_SHIFT) < 0;
      break;
    }
    case WM_LBUTTONDOWN:
      // A click moves the caret, so the whole text is taken as the prefix, as with the arrow keys.
      search_ = Text();
      break;
    case WM_CHAR:
      if (EditChar(M, ComboWnd)) return;
      pasteOrCut = M.WParam == 0x16 || M.WParam == 0x18;
      typed = Printable(static_cast<char32_t>(M.WParam));
      break;
    default:
      break;
  }
  TScFramed<TCustomComboBox>::ComboWndProc(M, ComboWnd);
  // Free text typed: the search goes on from what the field now holds.
  if (typed) search_ = Text();
  // Text pasted or cut by key is completed too, if an item begins with what is now in the field.
  if (pasteOrCut && allowEdit_) {
    search_ = Text();
    FindListItem(search_, M);
  }
}

// SetOver picks the flag that Value goes to: true for the mouse, false for the focus. Either flag
// is enough for the highlighted frame, so losing one of them does not take it away while the other
// still holds.
void TScCustomComboBox::UpdateFrame(bool SetOver, bool Value) {
  if (SetOver)
    mouseOver_ = Value;
  else
    focused_ = Value;
  if (frameFlat_) {
    frameStyle_ = focused_ || mouseOver_ ? frameFocusStyle_ : frameFlatStyle_;
    Invalidate();
  } else if (flatButtons_ && HandleAllocated()) {
    const int w = GetSystemMetrics(SM_CXVSCROLL);
    // Repaints the drop-down button's strip and no more. With a width of 100 and a 17-pixel scroll
    // bar it runs from 81 to 100.
    TRect strip = Rect(Width() - w - 2, 0, Width(), Height());
    RedrawWindow(Handle(), &strip, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_UPDATENOW);
  }
}

// Draws over what the system has just painted, so it has to run after the inherited WM_PAINT. The
// control's own colour goes on first to cover the standard border, then the flat button, then the
// chosen frame.
void TScCustomComboBox::PaintFlatFrame() {
  if (!canvas_) {
    // Made at the first paint and kept for later ones.
    canvas_ = std::make_unique<TControlCanvas>();
    canvas_->SetControl(this);
  }
  TCanvas* c = canvas_.get();
  DrawBevel(c, ClientRect(), GetColor(), GetColor(), 2, AllSides);
  if (flatButtons_ && !focused_ && !mouseOver_) {
    const int w = GetSystemMetrics(SM_CXVSCROLL);
    TRect strip = Rect(Width() - w - 2, 2, Width() - 2, Height() - 2);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(GetColor());
    c->FillRect(strip);
    // Gives the tip of a triangle that points down. For a width of 100, a height of 21 and a
    // 17-pixel bar, strip.Left is 81, the tip (88, 12) and the upper corners (83, 7) and (93, 7).
    const int x = w / 2 + strip.Left - 1, y = Height() / 2 + 2;
    const std::vector<TPoint> arrow = {Point(x, y), Point(x - 5, y - 5), Point(x + 5, y - 5)};
    c->Pen()->SetColor(clBlack);
    c->Brush()->SetColor(clBlack);
    c->Polygon(arrow);
  }
  // A flat frame uses frameColor_. The other styles use the system's bevel on a window-coloured
  // box, and one based on the box's colour otherwise.
  if (frameStyle_ == fsFlat)
    DrawSides(c, ClientRect(), frameColor_, frameColor_, frameSides_);
  else if (GetColor() == clWindow)
    DrawBorderSides(c, ClientRect(), frameStyle_, frameSides_);
  else
    DrawColorBorderSides(c, ClientRect(), GetColor(), frameStyle_, frameSides_);
}

// With the list open the wheel scrolls it and leaves the selection alone; with it closed the wheel
// moves the selection and raises the events. It reports the wheel as handled even at the last
// item.
bool TScCustomComboBox::DoMouseWheelDown(TShiftState, TPoint) {
  if (DroppedDown()) {
    int top = static_cast<int>(Perform(CB_GETTOPINDEX));
    Perform(CB_SETTOPINDEX, static_cast<WPARAM>(std::min(top + WheelScrollLines(), Count() - 1)));
    return true;
  }
  if (ItemIndex() < Count() - 1) {
    SetItemIndex(ItemIndex() + 1);
    ClickAndChange();
  }
  return true;
}

bool TScCustomComboBox::DoMouseWheelUp(TShiftState, TPoint) {
  if (DroppedDown()) {
    int top = static_cast<int>(Perform(CB_GETTOPINDEX));
    Perform(CB_SETTOPINDEX, static_cast<WPARAM>(std::max(top - WheelScrollLines(), 0)));
    return true;
  }
  if (ItemIndex() > 0) {
    SetItemIndex(ItemIndex() - 1);
    ClickAndChange();
  } else if (Count() > 0) {
    // Reached at the first item or with none selected; in the second case it chooses the first
    // item, without raising Click or Change.
    SetItemIndex(0);
  }
  return true;
}

bool TScCustomComboBox::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  // The inherited handling goes first; the box acts on its own just when that reports the wheel as
  // unhandled.
  if (TScFramed<TCustomComboBox>::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  return WheelDelta < 0 ? DoMouseWheelDown(Shift, MousePos) : DoMouseWheelUp(Shift, MousePos);
}

// Many cases depend on whether the inherited call comes before or after the box's own work:
// painting and pasting need it first, because what follows builds on its result. Frame messages
// are offered to FrameMessage after the focus cases and end there if it takes them.
void TScCustomComboBox::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_ENTER:
      TScFramed<TCustomComboBox>::Dispatch(M);
      UpdateFrame(false, true);
      return;
    case CM_EXIT:
      TScFramed<TCustomComboBox>::Dispatch(M);
      UpdateFrame(false, false);
      // FindItem selects the item when the text equals one, so leaving the field also settles the
      // selection. Text that matches no item raises NotInList; an empty field does not.
      if (Style() == csDropDown && !Text().empty() && !FindItem(Text())) NotInList();
      return;
    default:
      break;
  }
  if (FrameMessage(M)) return;
  switch (M.Msg) {
    case WM_PAINT:
      TScFramed<TCustomComboBox>::Dispatch(M);
      if (frameVisible_) PaintFlatFrame();
      return;
    case WM_KEYDOWN:
      // The codes 33 to 40 are Page Up, Page Down, End, Home and the four arrows. After these and
      // Escape the next character starts a new prefix.
      if (M.WParam == VK_ESCAPE || (M.WParam >= 33 && M.WParam <= 40)) search_.clear();
      break;
    case WM_KILLFOCUS:
      TScFramed<TCustomComboBox>::Dispatch(M);
      search_.clear();
      return;
    case WM_CUT:
      if (!allowEdit_) return;
      search_ = Text();
      {
        TMessage key{};
        FindListItem(search_, key);
      }
      break;
    case WM_PASTE:
      if (!allowEdit_) return;
      // The paste has to be done before Text() is read, or the search would run on the old text.
      TScFramed<TCustomComboBox>::Dispatch(M);
      search_ = Text();
      {
        // FindListItem needs a message argument but does not read it, so an empty one will do.
        TMessage key{};
        FindListItem(search_, key);
      }
      return;
    case CN_COMMAND: {
      const WORD code = HIWORD(M.WParam);
      if (code == CBN_EDITCHANGE) {
        // Marks a change that the user made in the field. EditChar has dealt with the typed
        // character already, and completing it again in CM_TEXTCHANGED would work against it.
        editChange_ = true;
        try {
          TScFramed<TCustomComboBox>::Dispatch(M);
        } catch (...) {
          editChange_ = false;
          throw;
        }
        editChange_ = false;
        return;
      }
      TScFramed<TCustomComboBox>::Dispatch(M);
      if (code == CBN_CLOSEUP) CloseUp();
      // The item picked from the list is about to become the text; the flag keeps that from
      // starting a search.
      if (code == CBN_SELENDOK) internalChange_ = true;
      return;
    }
    case CM_TEXTCHANGED:
      TScFramed<TCustomComboBox>::Dispatch(M);
      // Text set by the program: the search takes it up and completes it.
      if (!selecting_ && !editChange_ && !internalChange_ && !DroppedDown() && Style() == csDropDown &&
          !(ComponentState() & csDesigning)) {
        if (enterTyped_) {
          enterTyped_ = false;
        } else {
          search_ = Text();
        }
        // Text set to "Ar" thus selects "Arial" and marks "ial". Empty text is left empty.
        int i = FindClosest(search_);
        if (i >= 0 && !search_.empty()) {
          SelectItem(i);
          SelectCompletion(Length(search_));
        }
      }
      // The flag lasts for one text change, whichever of the key, list or typing paths raised it.
      internalChange_ = false;
      return;
    default:
      break;
  }
  TScFramed<TCustomComboBox>::Dispatch(M);
}

// ---------------------------------------------------------------- font combo box

namespace {
// The pitch-and-family byte kept as each item's object.
TObject* PitchObject(unsigned char b) { return reinterpret_cast<TObject*>(static_cast<std::uintptr_t>(b)); }
// The item objects are numbers in the shape of pointers. They must not be dereferenced or freed.
unsigned char ObjectPitch(TObject* o) { return static_cast<unsigned char>(reinterpret_cast<std::uintptr_t>(o)); }

// The font kinds' icons, 12 x 12 on olive (their transparent colour), in
// the order TrueType, fixed pitch, TrueType fixed pitch, printer, device.
const char* const kFontIconNames[5] = {"SCCMBOBX_TRUETYPE", "SCCMBOBX_FIXEDPITCH", "SCCMBOBX_TRUETYPEFIXED",
                                       "SCCMBOBX_PRINTER", "SCCMBOBX_DEVICE"};
// One letter stands for one pixel, 12 rows of 12 for each icon; DrawFontIcon turns the letters
// into colours. The order must stay in step with kFontIconNames and with the indexes used in
// IconFor.
const char* const kFontIcons[5][12] = {
    {"............", "GGGGGGG.....", "G..G..G.....", "...G........", "...G.KKKKKKK", "...G.K..K..K",
     "..GGG...K...", "........K...", "........K...", "........K...", ".......KKK..", "............"},
    {"............", ".BBBBBB.....", ".B..........", ".B..........", ".BBBB.......", ".B..........",
     ".B..........", ".B..........", "............", "K.K.K.K.K.K.", "KKKKKKKKKKK.", "............"},
    {"GGGGG.......", "G.G.G.......", "..G.KKKKK...", "..G.K.K.K...", ".GGG..K.....", "......K.....",
     ".....KKK....", "............", "............", "K.K.K.K.K.K.", "KKKKKKKKKKK.", "............"},
    {"............", "...KKKKKK...", "...KWWWWK...", "...KWKKWK...", ".KKKKKKKKKK.", ".KSSSSSSSSK.",
     ".KSSSSSSGSK.", ".KGGGGGGGGK.", ".KKKKKKKKKK.", "...KWWWWK...", "...KKKKKK...", "............"},
    {"............", ".KKKKKKKKKK.", ".KBBBBBBBBK.", ".KBBBBBBBBK.", ".KBBBBBBBBK.", ".KBBBBBBBBK.",
     ".KBBBBBBBBK.", ".KKKKKKKKKK.", ".....KK.....", "...KKKKKK...", "............", "............"},
};

void DrawFontIcon(TBitmap& b, int kind) {
  b.SetSize(12, 12);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      // Dots have no case of their own and stay olive, which DrawItem leaves out as transparent.
      TColor c = clOlive;
      switch (kFontIcons[kind][y][x]) {
        case 'K': c = clBlack; break;
        case 'G': c = clGray; break;
        case 'S': c = clSilver; break;
        case 'W': c = clWhite; break;
        case 'B': c = clNavy; break;
        default: break;
      }
      b.Canvas()->SetPixels(x, y, c);
    }
}

void RegisterFontIcons() {
  static std::once_flag once;
  // The registration is shared by all font boxes, so it runs once however many are made, and from
  // whichever thread comes first.
  std::call_once(once, [] {
    for (int i = 0; i < 5; ++i)
      RegisterResource(kFontIconNames[i], rtBitmap, [i](TBitmap& b) { DrawFontIcon(b, i); });
  });
}
}  // namespace

TScFontComboBox::TScFontComboBox(TComponent* AOwner)
    : TScCustomComboBox(AOwner), selectedFont_(std::make_unique<TFont>()) {
  SetStyle(csOwnerDrawVariable);
  SetSorted(true);
  selectedFont_->SetSize(8);
  LoadBitmaps();
}

TScFontComboBox::~TScFontComboBox() = default;

void TScFontComboBox::SetFontDevice(TFontDevice v) {
  if (v == fontDevice_) return;
  fontDevice_ = v;
  // The list is filled in CreateWnd, so a new window is what reloads it. DestroyWnd saves the
  // chosen name and CreateWnd looks it up again; if the new list lacks it, nothing is selected.
  RecreateWnd();
}

void TScFontComboBox::SetFontType(TFontType v) {
  if (v == fontType_) return;
  fontType_ = v;
  RecreateWnd();
}

void TScFontComboBox::SetShowStyle(TShowStyle v) {
  if (v == showStyle_) return;
  showStyle_ = v;
  // The style changes how items are drawn, not which are listed, so a repaint is enough.
  Invalidate();
}

// The list is filled with the window, so both make it first.
String TScFontComboBox::GetFontName() {
  HandleNeeded();
  return ItemIndex() >= 0 ? Items()->Get(ItemIndex()) : String();
}

void TScFontComboBox::SetFontName(const String& Name) {
  HandleNeeded();
  // A name that is not in the list gives -1 and so clears the selection.
  SetItemIndex(Items()->IndexOf(Name));
}

// Returns a font owned by the box and filled anew at each call, or null when none is chosen.
// Callers must not free it, and one kept from earlier changes with the next call.
TFont* TScFontComboBox::GetSelectedFont() {
  if (GetFontName().empty()) return nullptr;
  selectedFont_->SetName(GetFontName());
  selectedFont_->SetSize(fontSize_);
  selectedFont_->SetStyle(fontStyle_);
  return selectedFont_.get();
}

void TScFontComboBox::SetSelectedFont(const TFont* Font) {
  // Takes over the name alone; the size and style of the given font are not used.
  if (Font) SetFontName(Font->Name());
}

void TScFontComboBox::LoadFonts() {
  Items()->BeginUpdate();
  // ftPrinter lists what the printer prints, whichever device is chosen.
  for (const TFontFamily& f : EnumFontFamilies(fontDevice_ == fdPrinter || fontType_ == ftPrinter)) {
    // TMPF_FIXED_PITCH means the reverse of its name: the bit is set for fonts of variable pitch.
    // That is why fixed-pitch fonts are those without it, here and in IconFor.
    bool take = fontType_ == ftAll || fontType_ == ftPrinter ||
                (fontType_ == ftTrueType && (f.PitchAndFamily & TMPF_TRUETYPE)) ||
                (fontType_ == ftFixedPitch && !(f.PitchAndFamily & TMPF_FIXED_PITCH));
    if (take) AddObject(Head(f.Name, 32), PitchObject(f.PitchAndFamily));
  }
  Items()->EndUpdate();
}

void TScFontComboBox::LoadBitmaps() {
  // The icons have to be registered before they can be loaded by name.
  RegisterFontIcons();
  for (int i = 0; i < 5; ++i) {
    icons_[i] = std::make_unique<TBitmap>();
    icons_[i]->LoadFromResourceName(HInstance, kFontIconNames[i]);
  }
}

// The case with both properties must be tested first, or a fixed-pitch TrueType font would get the
// plain TrueType icon. With the TrueType bit 4 and the pitch bit 1, a byte of 4 gives icon 2, 5
// gives icon 0, 0 gives icon 1, and 1 gives the printer or device icon.
TBitmap* TScFontComboBox::IconFor(unsigned char Pitch) const {
  const bool trueType = Pitch & TMPF_TRUETYPE, fixed = !(Pitch & TMPF_FIXED_PITCH);
  if (trueType && fixed) return icons_[2].get();
  if (trueType) return icons_[0].get();
  if (fixed) return icons_[1].get();
  return icons_[fontDevice_ == fdPrinter ? 3 : 4].get();
}

int TScFontComboBox::MeasureItem(int Index) {
  const int h = GetMinFontHeight(Font());
  // A negative index asks for the height of the field itself; list items get 2 pixels more.
  return Index < 0 ? h : h + 2;
}

void TScFontComboBox::DrawItem(TCanvas* C, int Index, TRect R, TOwnerDrawState State) {
  if (Index < 0 || Index >= Items()->Count()) return;
  C->FillRect(R);
  // The icon on the control's colour, its olive left out.
  TBitmap icon;
  icon.SetSize(12, 12);
  icon.Canvas()->Brush()->SetColor(Color());
  icon.Canvas()->FillRect(Rect(0, 0, 12, 12));
  icon.Canvas()->BrushCopy(Rect(0, 0, 12, 12), IconFor(ObjectPitch(Items()->GetObject(Index))),
                           Rect(0, 0, 12, 12), clOlive);
  // CreateWnd has moved R.Left 24 pixels to the right, so this places the icon 4 pixels from the
  // item's real edge.
  C->Draw(R.Left - 20, R.Top + (R.Height() - 12) / 2, &icon);

  if (!Enabled()) C->Font()->SetColor(clGrayText);
  const String name = Items()->Get(Index);
  // A left edge of 27 is the 24-pixel icon margin plus 3, which also counts as the field rather
  // than a list item.
  const bool edit = State.Contains(odComboBoxEdit) || R.Left == 27;
  // Written in the family itself, the rest of the font as the control's.
  auto sample = [&](const TRect& area) {
    const String face = C->Font()->Name();
    C->Font()->SetName(name);
    C->TextRect(area, area.Left + 2, R.Top + (R.Height() - C->TextHeight("Yy")) / 2, name);
    C->Font()->SetName(face);
  };
  const int top = R.Top + (R.Height() - C->TextHeight("Yy")) / 2;
  // Text is written without a background of its own, and the solid brush is put back at the end
  // for whoever draws next.
  C->Brush()->SetStyle(bsClear);
  if (showStyle_ == ssFontName || (showStyle_ == ssFontNameAndSample && edit)) {
    C->TextRect(R, R.Left + 2, top, name);
  } else if (showStyle_ == ssFontSample) {
    sample(R);
  } else {
    // Splits the item into name and sample. With R.Left 24 and a width of 200, the name ends at
    // 120, the line stands at 122 and the sample begins at 124.
    const int half = R.Left + R.Width() / 2 - 4;
    C->TextRect(Rect(R.Left, R.Top, half, R.Bottom), R.Left + 2, top, name);
    C->Pen()->SetColor(Enabled() ? clWindowText : clGrayText);
    C->MoveTo(half + 2, R.Top);
    C->LineTo(half + 2, R.Bottom);
    sample(Rect(half + 4, R.Top, R.Right, R.Bottom));
  }
  C->Brush()->SetStyle(bsSolid);
}

void TScFontComboBox::CreateWnd() {
  TScCustomComboBox::CreateWnd();
  // The list is built anew with each window, so the old items go first. The choice is restored by
  // name and not by index, since other fonts may be listed now.
  Items()->Clear();
  SetText(String());
  LoadFonts();
  if (!savedFontName_.empty()) SetFontName(savedFontName_);
  // Each item's rectangle leaves room for its icon.
  SetComboItemDrawing(
      this,
      [this](TCanvas* C, int Index, const TRect& R, TOwnerDrawState S) {
        DrawItem(C, Index, Rect(R.Left + 24, R.Top, R.Right, R.Bottom), S);
      },
      [this](int Index) { return MeasureItem(Index); });
}

void TScFontComboBox::DestroyWnd() {
  // The name has to be read while the window and its items still exist.
  savedFontName_ = GetFontName();
  TScCustomComboBox::DestroyWnd();
}

void TScFontComboBox::Dispatch(TMessage& M) {
  if (M.Msg == CM_FONTCHANGED) {
    TScCustomComboBox::Dispatch(M);
    // A new window has its items measured again, so their heights fit the new font.
    RecreateWnd();
    return;
  }
  TScCustomComboBox::Dispatch(M);
}

// ---------------------------------------------------------------- colour combo box

namespace {

const char* const kStandardNames[16] = {"Black", "Maroon", "Green", "Olive", "Navy", "Purple", "Teal", "Gray",
                                        "Silver", "Red", "Lime", "Yellow", "Blue", "Fuchsia", "Aqua", "White"};
// Runs parallel to kStandardNames: FillItems pairs the two by index, so they must keep the same
// order and length.
const TColor kStandardColors[16] = {clBlack, clMaroon, clGreen, clOlive, clNavy, clPurple, clTeal, clGray,
                                    clSilver, clRed, clLime, clYellow, clBlue, clFuchsia, clAqua, clWhite};
// Follows the numbering of the Windows system colours from 0 to 24, because FillItems passes the
// same index to SysColor.
const char* const kSystemNames[25] = {
    "ScrollBar",     "Background",  "ActiveCaption", "InactiveCaption", "Menu",           "Window",
    "WindowFrame",   "MenuText",    "WindowText",    "CaptionText",     "ActiveBorder",   "InactiveBorder",
    "AppWorkSpace",  "Highlight",   "HighlightText", "BtnFace",         "BtnShadow",      "GrayText",
    "BtnText",       "InactiveCaptionText", "BtnHighlight", "3DDkShadow", "3DLight",      "InfoText",
    "InfoBk"};

// Passing through 32 unsigned bits keeps a negative colour value, as system colours have, from
// being sign-extended in a 64-bit pointer. ObjectColor reverses the steps. The objects are not
// real pointers.
TObject* ColorObject(TColor c) { return reinterpret_cast<TObject*>(static_cast<uintptr_t>(static_cast<uint32_t>(c))); }
TColor ObjectColor(TObject* o) { return static_cast<TColor>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(o))); }

}  // namespace

// One hook for all colour boxes: when set, it is called instead of showing the colour dialog, and
// its result counts as the dialog's.
std::function<bool(TColorDialog&)> TScColorComboBox::ExecuteHook;

// Without a combo box this is a plain table of names, used for resetting and for saving them; the
// setters then change no list.
TScColorNames::TScColorNames(TScColorComboBox* Combo)
    : combo_(Combo), default_("Default"), standard_(std::begin(kStandardNames), std::end(kStandardNames)),
      system_(std::begin(kSystemNames), std::end(kSystemNames)), custom_("Custom") {}

void TScColorNames::Rename(int Index, const String& v) {
  if (!combo_ || Index < 0 || Index >= combo_->Items()->Count()) return;
  // The selection is noted before the text is replaced and set again afterwards, so renaming an
  // item does not lose it.
  const int selected = combo_->ItemIndex();
  combo_->Items()->Put(Index, v);
  combo_->SetItemIndex(selected);
  combo_->namesChanged_ = true;
}

void TScColorNames::SetDefault(const String& v) {
  default_ = v;
  if (combo_ && combo_->ShowDefaultColor()) Rename(0, v);
}

void TScColorNames::SetStandard(int Index, const String& v) {
  standard_.at(static_cast<size_t>(Index)) = v;
  // The default colour, when shown, takes item 0 and moves the rest down by one: standard name 2
  // is then item 3, otherwise item 2. A bad index has thrown in at() before this point.
  if (combo_) Rename((combo_->ShowDefaultColor() ? 1 : 0) + Index, v);
}

void TScColorNames::SetSystem(int Index, const String& v) {
  system_.at(static_cast<size_t>(Index)) = v;
  // System colours come after the 16 standard ones, and after the default one when that is shown,
  // so they start at 16 or 17.
  if (combo_ && combo_->ShowSysColors()) Rename((combo_->ShowDefaultColor() ? 17 : 16) + Index, v);
}

void TScColorNames::SetCustom(const String& v) {
  custom_ = v;
  if (combo_ && combo_->ShowCustomColor()) Rename(combo_->Items()->Count() - 1, v);
}

// Copies through the setters, so an attached box's items change along with the table. The optional
// groups are copied when this table's own flags are on, whatever the source's flags say; the
// standard names are copied regardless.
void TScColorNames::Assign(const TScColorNames& Source) {
  if (&Source == this) return;
  if (ShowDefaultColor) SetDefault(Source.default_);
  for (int i = 0; i < 16; ++i) SetStandard(i, Source.standard_[static_cast<size_t>(i)]);
  if (ShowSysColors)
    for (int i = 0; i < 25; ++i) SetSystem(i, Source.system_[static_cast<size_t>(i)]);
  if (ShowCustomColor) SetCustom(Source.custom_);
}

TScColorComboBox::TScColorComboBox(TComponent* AOwner)
    : TScCustomComboBox(AOwner),
      colorNames_(std::make_unique<TScColorNames>(this)),
      customColors_(std::make_unique<TStringList>()) {
  SetStyle(csOwnerDrawVariable);
  // Needs colorNames_, which the initialiser list has made by now.
  FillItems();
}

TScColorComboBox::~TScColorComboBox() = default;

void TScColorComboBox::InitColorNames() { colorNames_->Assign(TScColorNames()); }

// The order is default, standard, system, custom, and the setters of TScColorNames find items by
// counting on it. With every group shown there are 43 items: 0 is the default, 1 to 16 are
// standard, 17 to 41 system and 42 custom.
void TScColorComboBox::FillItems() {
  TStrings* items = Items();
  items->BeginUpdate();
  items->Clear();
  if (showDefaultColor_) items->AddObject(colorNames_->Default(), ColorObject(defaultColor_));
  for (int i = 0; i < 16; ++i) items->AddObject(colorNames_->Standard(i), ColorObject(kStandardColors[i]));
  if (showSysColors_)
    for (int i = 0; i < 25; ++i) items->AddObject(colorNames_->System(i), ColorObject(SysColor(i)));
  if (showCustomColor_) items->AddObject(colorNames_->Custom(), ColorObject(customColor_));
  items->EndUpdate();
}

void TScColorComboBox::CreateWnd() {
  // The list lives without a window here: a colour chosen before the first
  // window stays chosen.
  const int index = windowSaved_ ? savedIndex_ : ItemIndex();
  // The saved index is good for one re-creation; after that the live selection counts again.
  windowSaved_ = false;
  TScCustomComboBox::CreateWnd();
  // The names kept over the new window are in ColorNames already.
  FillItems();
  savedNames_.reset();
  // A list that has become shorter can leave the index past its end; nothing is selected then.
  SetItemIndex(index < Items()->Count() ? index : -1);
  SetComboItemDrawing(
      this, [this](TCanvas* C, int Index, const TRect& R, TOwnerDrawState S) { DrawItem(C, Index, R, S); },
      [this](int Index) { return MeasureItem(Index); });
}

void TScColorComboBox::DestroyWnd() {
  // Read before the inherited call, while the window still holds the selection.
  savedIndex_ = ItemIndex();
  windowSaved_ = true;
  if (Items()->Count() > 0 && namesChanged_) {
    savedNames_ = std::make_unique<TScColorNames>();
    savedNames_->Assign(*colorNames_);
  }
  TScCustomComboBox::DestroyWnd();
}

void TScColorComboBox::Loaded() {
  TScCustomComboBox::Loaded();
  if (ItemIndex() < 0 && Items()->Count() > 0) SetItemIndex(0);
}

// Hiding or showing a group moves the items after it, so the selection is carried over by colour
// and not by index. The flags are copied to the name table first, because Assign goes by them.
void TScColorComboBox::ShowGroupsChanged() {
  colorNames_->ShowDefaultColor = showDefaultColor_;
  colorNames_->ShowCustomColor = showCustomColor_;
  colorNames_->ShowSysColors = showSysColors_;
  const TColor selected = GetSelectedColor();
  if (HandleAllocated()) {
    // CreateWnd refills the list; without a window it has to be done directly.
    RecreateWnd();
  } else {
    FillItems();
  }
  // The colour chosen stays chosen where it is still listed.
  for (int i = 0; i < Items()->Count(); ++i)
    if (GetColorFromItem(i) == selected) {
      SetItemIndex(i);
      return;
    }
}

void TScColorComboBox::SetShowDefaultColor(bool v) {
  if (v == showDefaultColor_) return;
  showDefaultColor_ = v;
  ShowGroupsChanged();
}

void TScColorComboBox::SetShowCustomColor(bool v) {
  if (v == showCustomColor_) return;
  showCustomColor_ = v;
  ShowGroupsChanged();
}

void TScColorComboBox::SetShowSysColors(bool v) {
  if (v == showSysColors_) return;
  showSysColors_ = v;
  ShowGroupsChanged();
}

void TScColorComboBox::SetFrameVisible(bool v) {
  const TColor selected = GetSelectedColor();
  const bool chosen = ItemIndex() >= 0;
  TScCustomComboBox::SetFrameVisible(v);
  // The colour is compared after the inherited change and chosen again if it was lost. With
  // nothing selected beforehand there is nothing to restore.
  if (chosen && GetSelectedColor() != selected) SetSelectedColor(selected);
}

void TScColorComboBox::SetShowColorNames(bool v) { StoreAndRepaint(*this, showColorNames_, v); }

void TScColorComboBox::SetColorNames(const TScColorNames* v) {
  if (v) colorNames_->Assign(*v);
}

void TScColorComboBox::SetDefaultColor(TColor v) {
  if (v == defaultColor_) return;
  defaultColor_ = v;
  if (showDefaultColor_ && Items()->Count() > 0) {
    // Replaces the colour kept with item 0 and leaves its name alone. The custom colour is handled
    // likewise in the last item.
    Items()->PutObject(0, ColorObject(v));
    Invalidate();
  }
}

void TScColorComboBox::SetCustomColor(TColor v) {
  if (v == customColor_) return;
  customColor_ = v;
  if (showCustomColor_ && Items()->Count() > 0) {
    Items()->PutObject(Items()->Count() - 1, ColorObject(v));
    Invalidate();
  }
}

void TScColorComboBox::SetCustomColors(const TStrings* v) {
  if (v) customColors_->Assign(*v);
  FixupCustomColors();
}

TColor TScColorComboBox::GetColorFromItem(int Index) const { return ObjectColor(Items()->GetObject(Index)); }

TColor TScColorComboBox::GetSelectedColor() const {
  const int i = ItemIndex();
  // With nothing selected the default colour is given, so this alone does not tell whether a
  // colour was chosen.
  return i < 0 ? defaultColor_ : GetColorFromItem(i);
}

void TScColorComboBox::SetSelectedColor(TColor c) {
  // Compares the stored values, not the colours on screen: a system colour and the plain RGB value
  // it shows do not match. Of several items with the same colour the first is taken.
  for (int i = 0; i < Items()->Count(); ++i)
    if (GetColorFromItem(i) == c) {
      SetItemIndex(i);
      Change();
      return;
    }
  SetCustomColor(c);
  SetItemIndex(Items()->Count() - 1);
  Change();
}

// Brings the "name=value" entries to six hexadecimal digits: "A=ff" becomes "A=0000ff", and
// "A=1ff8000" loses its upper digits and becomes "A=ff8000". A value that cannot be read as a
// number becomes 000000.
void TScColorComboBox::FixupCustomColors() {
  for (int i = 0; i < customColors_->Count(); ++i) {
    const String name = customColors_->Names(i);
    const String value = customColors_->Get(i).substr(name.size() + 1);
    unsigned long v = 0;
    try {
      v = std::stoul(value, nullptr, 16);
    } catch (...) {
      v = 0;
    }
    customColors_->Put(i, name + "=" + Format("%.6lx", v & 0xFFFFFFul));
  }
}

void TScColorComboBox::LoadCustomColors(const String& Path, const String& Section) {
  TRegIniFile ini(Path);
  ini.ReadSectionValues(Section, customColors_.get());
  FixupCustomColors();
}

void TScColorComboBox::SaveCustomColors(const String& Path, const String& Section) {
  TRegIniFile ini(Path);
  for (int i = 0; i < customColors_->Count(); ++i) {
    const String name = customColors_->Names(i);
    ini.WriteString(Section, name, customColors_->Get(i).substr(name.size() + 1));
  }
}

int TScColorComboBox::MeasureItem(int Index) {
  const int h = GetMinFontHeight(Font());
  return Index < 0 ? h : h + 4;
}

void TScColorComboBox::DrawItem(TCanvas* C, int Index, TRect R, TOwnerDrawState State) {
  if (Index < 0 || Index >= Items()->Count()) return;
  // The list's items: the swatch in a margin of 24 pixels before the name.
  if (showColorNames_) R.Left += 24;
  // The field's rectangle starts at 3, which is 27 with the margin. Both ways of drawing are
  // brought to that one comparison.
  const bool edit = R.Left + (showColorNames_ ? 0 : 24) == 27;
  C->FillRect(R);
  TRect s = R;
  InflateRect(s, edit ? -2 : -4, edit ? -2 : -4);
  const bool custom = showCustomColor_ && Index == Items()->Count() - 1;
  if (showColorNames_) {
    // Places the swatch in the margin. For a list item that began at 0, s.Left is 28 here, so the
    // swatch runs from 4 to 18.
    s.Right = s.Left - 10;
    s.Left -= 24;
  } else if (custom) {
    // Leaves room at the right for the three dots that mark the custom item.
    s.Right -= 20;
  }
  const TColor colour = GetColorFromItem(Index);
  const TColor brush = C->Brush()->Color(), text = C->Font()->Color();
  C->Brush()->SetColor(colour);
  C->Pen()->SetColor(clBtnShadow);
  C->Rectangle(s);
  const TColor rgb = ColorToRGB(colour);
  // One channel above 128 is enough for the gray outline; darker colours get a black one.
  const bool light = GetRValue(rgb) > 128 || GetGValue(rgb) > 128 || GetBValue(rgb) > 128;
  DrawSides(C, s, light ? clGray : clBlack, light ? clGray : clBlack, AllSides);
  C->Brush()->SetColor(brush);
  C->Pen()->SetColor(State.Contains(odSelected) ? clHighlightText : clBlack);
  if (custom) {
    C->Brush()->SetColor(State.Contains(odSelected) ? clHighlightText : clBlack);
    // Three dots, 2 pixels wide and 3 high, that begin 16, 12 and 8 pixels from the right edge.
    for (int x : {16, 12, 8}) C->FillRect(Rect(R.Right - x, R.Bottom - 7, R.Right - x + 2, R.Bottom - 4));
    C->Brush()->SetColor(brush);
  }
  if (showColorNames_) {
    if (!Enabled()) C->Font()->SetColor(clGrayText);
    C->Brush()->SetStyle(bsClear);
    C->TextOut(R.Left + 2, R.Top + (R.Height() - C->TextHeight("Yy")) / 2, Items()->Get(Index));
    C->Brush()->SetStyle(bsSolid);
    C->Font()->SetColor(text);
  }
}

// Opens the colour dialog after the list closes on the custom item. A list closed by cancelling
// opens nothing, and cancelling the dialog leaves the colours as they were.
void TScColorComboBox::CloseUp() {
  TScCustomComboBox::CloseUp();
  const bool cancelled = cancelled_;
  // Reset before the early return, so that one cancelled list does not affect the next.
  cancelled_ = false;
  if (cancelled || !showCustomColor_ || ItemIndex() != Items()->Count() - 1 || ItemIndex() < 0) return;
  TColorDialog dialog(this);
  dialog.Color = GetSelectedColor();
  dialog.CustomColors()->Assign(*customColors_);
  dialog.Options = colorDlgOptions_;
  const bool ok = ExecuteHook ? ExecuteHook(dialog) : dialog.Execute();
  if (!ok) return;
  customColors_->Assign(*dialog.CustomColors());
  FixupCustomColors();
  SetCustomColor(dialog.Color);
}

void TScColorComboBox::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CN_COMMAND:
      // Noted before the inherited code runs, since CloseUp, which reads the flag, is called from
      // there.
      if (HIWORD(M.WParam) == CBN_SELENDCANCEL) cancelled_ = true;
      if (HIWORD(M.WParam) == CBN_SELENDOK) cancelled_ = false;
      break;
    case CM_FONTCHANGED:
      TScCustomComboBox::Dispatch(M);
      if (HandleAllocated()) RecreateWnd();
      return;
    default:
      break;
  }
  TScCustomComboBox::Dispatch(M);
}

// ---------------------------------------------------------------- line combo box

TScLineComboBox::TScLineComboBox(TComponent* AOwner) : TScCustomComboBox(AOwner) { SetParentColor(true); }

TScLineComboBox::~TScLineComboBox() = default;

// Lets the system paint the box first, then paints over its frame in the control's own colour and
// draws a line along the bottom.
void TScLineComboBox::Dispatch(TMessage& M) {
  TScCustomComboBox::Dispatch(M);
  if (M.Msg != WM_PAINT) return;
  if (!lineCanvas_) {
    lineCanvas_ = std::make_unique<TControlCanvas>();
    lineCanvas_->SetControl(this);
  }
  TCanvas* c = lineCanvas_.get();
  const int w = Width(), h = Height();
  const int sb = GetSystemMetrics(SM_CXVSCROLL);
  c->Brush()->SetStyle(bsClear);
  c->Pen()->SetColor(Color());
  c->Pen()->SetStyle(psSolid);
  c->Pen()->SetWidth(1);
  // Covers the outer border and the outline of the drop-down button; the clear brush leaves what
  // is inside them untouched.
  for (const TRect& r : {Rect(0, 0, w, h), Rect(1, 1, w - 1, h), Rect(1, 1, w - 2, h), Rect(w - sb - 2, 2, w - 2, h - 2)})
    c->Rectangle(r);
  // Both rows start out in the control's colour, so a style that does not set one of them makes it
  // vanish.
  TColor bottom = Color(), above = Color();
  switch (lineStyle_) {
    case lsNone: break;
    case lsFlat: bottom = lineColor_; break;
    case lsGroove: bottom = clBtnHighlight; above = clBtnShadow; break;
    case lsBump: bottom = clBtnShadow; above = clBtnHighlight; break;
  }
  // For a height of 21 the lower line is row 20 and the other row 19. LineTo does not draw its end
  // point, so both stop at w - 3.
  c->Pen()->SetColor(bottom);
  c->MoveTo(0, h - 1);
  c->LineTo(w - 2, h - 1);
  c->Pen()->SetColor(above);
  c->MoveTo(0, h - 2);
  c->LineTo(w - 2, h - 2);
  c->Brush()->SetStyle(bsSolid);
}

// ---------------------------------------------------------------- history combo box

TScMRUComboBox::TScMRUComboBox(TComponent* AOwner) : TScCustomComboBox(AOwner) {
  // The order of the items is the history itself, newest first, and sorting would destroy it.
  SetSorted(false);
  menu_ = new TPopupMenu(this);
  menu_->OnPopup = [this](TObject* s) { MenuPopup(s); };
  SetPopupMenu(menu_);
  // The three steps depend on this order: the items must exist before they get captions, and they
  // are then added in the order of their indexes.
  CreatePopupMenuItems();
  InitializePopupMenuItems();
  AddMenuItemsToPopupMenu();
}

TScMRUComboBox::~TScMRUComboBox() = default;

// The menu owns the ten items. Their positions are fixed: captions, commands and the enabling in
// MenuPopup all refer to them by index.
void TScMRUComboBox::CreatePopupMenuItems() {
  for (int i = 0; i < 10; ++i) menuItems_.push_back(new TMenuItem(menu_));
}

void TScMRUComboBox::SetupMenuItem(TMenuItem* Item, const String& Caption, TNotifyEvent OnClick) {
  Item->SetCaption(Caption);
  Item->SetChecked(false);
  Item->SetRadioItem(false);
  Item->SetGroupIndex(0);
  Item->SetShortCut(0);
  Item->OnClick = std::move(OnClick);
  // Stores the item's own index in its Tag.
  for (size_t i = 0; i < menuItems_.size(); ++i)
    if (menuItems_[i] == Item) Item->Tag = static_cast<long long>(i);
}

void TScMRUComboBox::InitializePopupMenuItems() {
  auto send = [this](UINT msg) {
    return [this, msg](TObject*) {
      // The edit handle is asked for at the click and not when the menu is built, so the commands
      // still work after the window has been made again.
      if (HWND h = EditHandle()) SendMessage(h, msg, 0, 0);
    };
  };
  // The edit commands in the system's words.
  SetupMenuItem(menuItems_[0], "&Ångra", send(WM_UNDO));
  SetupMenuItem(menuItems_[1], "-", nullptr);
  SetupMenuItem(menuItems_[2], "Klipp &ut", send(WM_CUT));
  SetupMenuItem(menuItems_[3], "&Kopiera", send(WM_COPY));
  SetupMenuItem(menuItems_[4], "Klistra &in", send(WM_PASTE));
  SetupMenuItem(menuItems_[5], "&Ta bort", send(WM_CLEAR));
  SetupMenuItem(menuItems_[6], "-", nullptr);
  // An end of 0xFFFF reads as -1, which selects through to the end of the text.
  SetupMenuItem(menuItems_[7], "&Markera allt", [this](TObject*) { Perform(CB_SETEDITSEL, 0, MAKELONG(0, 0xFFFF)); });
  SetupMenuItem(menuItems_[8], "-", nullptr);
  SetupMenuItem(menuItems_[9], removeItemCaption_, [this](TObject*) { RemoveItem(); });
}

void TScMRUComboBox::AddMenuItemsToPopupMenu() {
  for (TMenuItem* item : menuItems_) menu_->Items()->Add(item);
}

void TScMRUComboBox::SetRemoveItemCaption(const String& v) {
  if (v == removeItemCaption_) return;
  removeItemCaption_ = v;
  menuItems_[9]->SetCaption(v);
}

void TScMRUComboBox::MenuPopup(TObject*) {
  // The focus is taken first, so that the selection and undo state are read from a field that is
  // active.
  if (CanFocus()) SetFocus();
  const bool selection = GetSelLength() > 0;
  const bool text = !Text().empty();
  HWND edit = EditHandle();
  menuItems_[0]->SetEnabled(edit && SendMessage(edit, EM_CANUNDO, 0, 0) != 0);
  menuItems_[2]->SetEnabled(selection);
  menuItems_[3]->SetEnabled(selection);
  menuItems_[4]->SetEnabled(!Clipboard()->AsText().empty());
  menuItems_[5]->SetEnabled(selection);
  menuItems_[7]->SetEnabled(text);
  menuItems_[9]->SetEnabled(text);
}

// Merges the stored entries into the list without doubling those already there. With Placing,
// stored entry i is also moved to position i: in a list "A", "B" with "B" stored first, the result
// is "B", "A". Does nothing at design time or when the storage names are not set.
void TScMRUComboBox::LoadMRUData(bool Placing) {
  if ((ComponentState() & csDesigning) || !NamesSet()) return;
  TRegIniFile ini(mruPath_);
  const int count = ini.ReadInteger(mruSection_, mruID_ + "_Count", 0);
  for (int i = 0; i < count; ++i) {
    const String entry = ini.ReadString(mruSection_, mruID_ + "_Item" + IntToStr(i), "");
    if (entry.empty()) continue;
    int at = Items()->IndexOf(entry);
    if (at < 0) at = Items()->Add(entry);
    if (Placing && at != i && i < Items()->Count()) {
      const String text = Items()->Get(at);
      Items()->Delete(at);
      // The list is one shorter after Delete, so the position is held to its new end.
      Items()->Insert(std::min(i, Items()->Count()), text);
    }
  }
  if (selectFirstItemOnLoad_ && Items()->Count() > 0) SetItemIndex(0);
  // Keeps CreateWnd from loading the history a second time.
  loaded_ = true;
}

void TScMRUComboBox::SaveMRUData() {
  if (!NamesSet()) return;
  TRegIniFile ini(mruPath_);
  // At most maxHistory_ items are stored; any further ones stay in the list but are not written.
  const int n = std::max(0, std::min(Items()->Count(), maxHistory_));
  ini.WriteInteger(mruSection_, mruID_ + "_Count", n);
  for (int i = 0; i < n; ++i) ini.WriteString(mruSection_, mruID_ + "_Item" + IntToStr(i), Items()->Get(i));
  // Removes entries left from a longer history. With 3 items and a limit of 10, _Item3 to _Item9
  // are deleted if they exist.
  for (int i = n; i < maxHistory_; ++i) {
    const String name = mruID_ + "_Item" + IntToStr(i);
    if (ini.ValueExists(mruSection_, name)) ini.DeleteKey(mruSection_, name);
  }
}

// Moves the field's text to the top: "C" in the list "A", "B", "C" gives "C", "A", "B". Text that
// is new is inserted there, and empty text changes and saves nothing.
void TScMRUComboBox::UpdateMRUList() {
  const String text = Text();
  if (text.empty()) return;
  const int at = Items()->IndexOf(text);
  if (at != 0) {
    if (at > 0) Items()->Delete(at);
    Items()->Insert(0, text);
    SetItemIndex(0);
    // Changing the list and the selection can disturb the field, so the text is put back last.
    SetText(text);
  }
  SaveMRUData();
}

// Removes the item that equals the whole text and saves the list. Text that is not in the list is
// just cleared from the field.
void TScMRUComboBox::RemoveItem() {
  const int at = Items()->IndexOf(Text());
  if (at >= 0) {
    Items()->Delete(at);
    SaveMRUData();
  }
  SetItemIndex(-1);
  SetText("");
  Change();
}

void TScMRUComboBox::Loaded() {
  TScCustomComboBox::Loaded();
  // By now the stored properties, names included, have been read. The saved order takes precedence
  // over that of items set at design time.
  LoadMRUData(true);
}

void TScMRUComboBox::CreateWnd() {
  TScCustomComboBox::CreateWnd();
  // Serves boxes made in code, for which Loaded is not called. While the component is still
  // loading this waits, as Loaded will do the work. Items already there keep their order.
  if (!(ComponentState() & csLoading) && !loaded_ && NamesSet()) LoadMRUData(false);
}

void TScMRUComboBox::EnterKeyPressed() {
  if (OnEnterKeyPressed) OnEnterKeyPressed(this);
}

void TScMRUComboBox::EscapeKeyPressed() {
  if (OnEscapeKeyPressed) OnEscapeKeyPressed(this);
}

// Enter and Escape raise their events and are used up here. The Tab for Enter is posted after the
// event has run, and unlike in the inherited KeyPress an open list does not prevent it.
void TScMRUComboBox::KeyPress(char32_t& Key) {
  if (Key == 13) {
    Key = 0;
    EnterKeyPressed();
    if (TabOnEnter()) PostMessage(Handle(), WM_KEYDOWN, VK_TAB, 0);
    return;
  }
  if (Key == 27) {
    Key = 0;
    EscapeKeyPressed();
    return;
  }
  TScCustomComboBox::KeyPress(Key);
}

void TScMRUComboBox::Dispatch(TMessage& M) {
  // Leaving the field enters its text in the history, before the inherited handling of the lost
  // focus.
  if (M.Msg == WM_KILLFOCUS) UpdateMRUList();
  TScCustomComboBox::Dispatch(M);
}
