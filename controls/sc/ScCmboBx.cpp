#include "controls/sc/ScCmboBx.h"

#include <algorithm>
#include <cstdint>

#include "platform/visual/fontfamilies.h"

namespace {

int Length(const String& s) { return static_cast<int>(DecodeUtf8(s).size()); }

bool Printable(char32_t c) { return c >= 32 && c != 127; }

// The first Count characters of S.
String Head(const String& s, int count) {
  std::u32string u = DecodeUtf8(s);
  return EncodeUtf8(u.substr(0, static_cast<size_t>(std::clamp(count, 0, static_cast<int>(u.size())))));
}

}  // namespace

// ---------------------------------------------------------------- custom combo box

TScCustomComboBox::TScCustomComboBox(TComponent* AOwner)
    : TScFramed<TCustomComboBox>(AOwner), timer_(std::make_unique<TTimer>()) {
  ControlStyle.Exclude(csSetCaption);
  timer_->SetEnabled(false);
  timer_->SetInterval(1500);
  timer_->OnTimer = [this](TObject* s) { SearchTimerTick(s); };
}

TScCustomComboBox::~TScCustomComboBox() = default;

void TScCustomComboBox::SearchTimerTick(TObject*) {
  if (typing_) return;
  search_.clear();
  timer_->SetEnabled(false);
}

void TScCustomComboBox::SetDropDownWidth(int v) {
  if (v == dropDownWidth_) return;
  dropDownWidth_ = v;
  Perform(CB_SETDROPPEDWIDTH, static_cast<WPARAM>(v), 0);
}

void TScCustomComboBox::CreateWnd() {
  TScFramed<TCustomComboBox>::CreateWnd();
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
  Perform(CB_SETEDITSEL, 0, MAKELONG(static_cast<WORD>(p), static_cast<WORD>(p)));
}

void TScCustomComboBox::SetSelLength(int n) {
  int start = GetSelStart();
  Perform(CB_SETEDITSEL, 0, MAKELONG(static_cast<WORD>(start), static_cast<WORD>(start + n)));
}

int TScCustomComboBox::FindClosest(const String& S) {
  return static_cast<int>(Perform(CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(S.c_str())));
}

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
    selecting_ = false;
    throw;
  }
  selecting_ = false;
}

void TScCustomComboBox::ClickAndChange() {
  Click();
  Change();
}

void TScCustomComboBox::DoKeyPress(TMessage& Key) {
  char32_t c = static_cast<char32_t>(Key.WParam);
  TScFramed<TCustomComboBox>::KeyPress(c);
  Key.WParam = c;
}

void TScCustomComboBox::SelectCompletion(int From) {
  int end = ItemIndex() >= 0 ? Length(Items()->Get(ItemIndex())) : Length(Text());
  Perform(CB_SETEDITSEL, 0, MAKELONG(static_cast<WORD>(From), static_cast<WORD>(end)));
}

void TScCustomComboBox::UpdateIndex(const String& S, TMessage& Key) {
  int i = FindClosest(S);
  if (i < 0) {
    InvalidKeyPressed();
    return;
  }
  SelectItem(i);
  search_ = S;
  ClickAndChange();
  DoKeyPress(Key);
}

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
    SetItemIndex(0);
    ClickAndChange();
    return;
  }
  typing_ = true;
  String s = search_;
  AppendUtf8(s, c);
  try {
    UpdateIndex(s, M);
    timer_->SetEnabled(false);
    timer_->SetEnabled(true);
  } catch (...) {
    typing_ = false;
    throw;
  }
  typing_ = false;
}

void TScCustomComboBox::WndProc(TMessage& M) {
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
  if (tabOnEnter_ && Key == 13 && !DroppedDown()) {
    Key = 0;
    PostMessage(Handle(), WM_KEYDOWN, VK_TAB, 0);
    return;
  }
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
      internalChange_ = true;
      search_.clear();
      break;
    case VK_HOME:
    case VK_END:
    case VK_LEFT:
    case VK_RIGHT:
      search_ = Text();
      break;
    case VK_INSERT:
      if (!allowEdit_) Clear = true;
      break;
    case VK_DELETE: {
      std::u32string u = DecodeUtf8(Text());
      int start = std::min(GetSelStart(), static_cast<int>(u.size()));
      int len = GetSelLength();
      if (len > 0)
        u.erase(static_cast<size_t>(start), static_cast<size_t>(len));
      else if (start < static_cast<int>(u.size()))
        u.erase(static_cast<size_t>(start), 1);
      search_ = EncodeUtf8(u);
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
      SetText(old);
      internalChange_ = false;
      const int n = Length(old), from = std::min(start, n);
      Perform(CB_SETEDITSEL, 0, MAKELONG(static_cast<WORD>(from), static_cast<WORD>(std::min(start + len, n))));
      search_ = old;
      return false;
    }
    InvalidKeyPressed();
    search_ = old;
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
      return FindListItem(search_, M);
    }
    case 13:
      enterTyped_ = true;
      return false;
    case 0x16:  // Ctrl+V
    case 0x18:  // Ctrl+X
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

void TScCustomComboBox::ComboWndProc(TMessage& M, HWND ComboWnd) {
  bool pasteOrCut = false, typed = false;
  switch (M.Msg) {
    case WM_KEYDOWN: {
      bool clear = false;
      EditKeyDown(M, ComboWnd, clear);
      if (clear) return;
      pasteOrCut = M.WParam == VK_INSERT && GetKeyState(VK_SHIFT) < 0;
      break;
    }
    case WM_LBUTTONDOWN:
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
  if (pasteOrCut && allowEdit_) {
    search_ = Text();
    FindListItem(search_, M);
  }
}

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
    TRect strip = Rect(Width() - w - 2, 0, Width(), Height());
    RedrawWindow(Handle(), &strip, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_UPDATENOW);
  }
}

void TScCustomComboBox::PaintFlatFrame() {
  if (!canvas_) {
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
    const int x = w / 2 + strip.Left - 1, y = Height() / 2 + 2;
    const std::vector<TPoint> arrow = {Point(x, y), Point(x - 5, y - 5), Point(x + 5, y - 5)};
    c->Pen()->SetColor(clBlack);
    c->Brush()->SetColor(clBlack);
    c->Polygon(arrow);
  }
  if (frameStyle_ == fsFlat)
    DrawSides(c, ClientRect(), frameColor_, frameColor_, frameSides_);
  else if (GetColor() == clWindow)
    DrawBorderSides(c, ClientRect(), frameStyle_, frameSides_);
  else
    DrawColorBorderSides(c, ClientRect(), GetColor(), frameStyle_, frameSides_);
}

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
    SetItemIndex(0);
  }
  return true;
}

bool TScCustomComboBox::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  if (TScFramed<TCustomComboBox>::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  return WheelDelta < 0 ? DoMouseWheelDown(Shift, MousePos) : DoMouseWheelUp(Shift, MousePos);
}

void TScCustomComboBox::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_ENTER:
      TScFramed<TCustomComboBox>::Dispatch(M);
      UpdateFrame(false, true);
      return;
    case CM_EXIT:
      TScFramed<TCustomComboBox>::Dispatch(M);
      UpdateFrame(false, false);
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
      TScFramed<TCustomComboBox>::Dispatch(M);
      search_ = Text();
      {
        TMessage key{};
        FindListItem(search_, key);
      }
      return;
    case CN_COMMAND: {
      const WORD code = HIWORD(M.WParam);
      if (code == CBN_EDITCHANGE) {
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
        int i = FindClosest(search_);
        if (i >= 0 && !search_.empty()) {
          SelectItem(i);
          SelectCompletion(Length(search_));
        }
      }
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
}  // namespace

TScFontComboBox::TScFontComboBox(TComponent* AOwner)
    : TScCustomComboBox(AOwner), selectedFont_(std::make_unique<TFont>()) {
  SetStyle(csOwnerDrawVariable);
  SetSorted(true);
  selectedFont_->SetSize(8);
}

TScFontComboBox::~TScFontComboBox() = default;

void TScFontComboBox::SetFontDevice(TFontDevice v) {
  if (v == fontDevice_) return;
  fontDevice_ = v;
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
  Invalidate();
}

// The list is filled with the window, so both make it first.
String TScFontComboBox::GetFontName() {
  HandleNeeded();
  return ItemIndex() >= 0 ? Items()->Get(ItemIndex()) : String();
}

void TScFontComboBox::SetFontName(const String& Name) {
  HandleNeeded();
  SetItemIndex(Items()->IndexOf(Name));
}

TFont* TScFontComboBox::GetSelectedFont() {
  if (GetFontName().empty()) return nullptr;
  selectedFont_->SetName(GetFontName());
  selectedFont_->SetSize(fontSize_);
  selectedFont_->SetStyle(fontStyle_);
  return selectedFont_.get();
}

void TScFontComboBox::SetSelectedFont(const TFont* Font) {
  if (Font) SetFontName(Font->Name());
}

void TScFontComboBox::LoadFonts() {
  Items()->BeginUpdate();
  for (const TFontFamily& f : EnumFontFamilies(fontDevice_ == fdPrinter)) {
    bool take = fontType_ == ftAll || (fontType_ == ftTrueType && (f.PitchAndFamily & TMPF_TRUETYPE)) ||
                (fontType_ == ftFixedPitch && !(f.PitchAndFamily & TMPF_FIXED_PITCH));
    if (take) AddObject(Head(f.Name, 32), PitchObject(f.PitchAndFamily));
  }
  Items()->EndUpdate();
}

void TScFontComboBox::CreateWnd() {
  TScCustomComboBox::CreateWnd();
  Items()->Clear();
  SetText(String());
  LoadFonts();
  if (!savedFontName_.empty()) SetFontName(savedFontName_);
}

void TScFontComboBox::DestroyWnd() {
  savedFontName_ = GetFontName();
  TScCustomComboBox::DestroyWnd();
}

void TScFontComboBox::Dispatch(TMessage& M) {
  if (M.Msg == CM_FONTCHANGED) {
    TScCustomComboBox::Dispatch(M);
    RecreateWnd();
    return;
  }
  TScCustomComboBox::Dispatch(M);
}
