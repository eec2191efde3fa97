/*
 * A combo box whose list starts with a block of recently used entries, followed by the regular
 * items. mru_ holds the recent entries and the first MRUCount() rows of Items() mirror them, so
 * code that changes one side has to bring the other into line; MRUListUpdate does this. Typed keys
 * arm a one-shot timer that feeds CompletionKey back into KeyDown, where the text is matched
 * against the regular items first. Picking from the list or completing text leads to
 * SelectionChanged, which raises OnSelectionChange. DestroyWnd and CreateWnd carry the selection
 * across a recreated window.
 */
#include "controls/ec/eccombo.h"

#include "controls/ec/ecstr.h"

#include <algorithm>

#include "platform/visual/combodraw.h"
#include "platform/runtime/formfile.h"
#include "platform/visual/forms.h"
#include "platform/visual/frame3d.h"
#include "platform/visual/graphics.h"
#include "platform/runtime/typinfo.h"
#include "platform/visual/typinfo_graphics.h"

namespace {
bool ComboIsLoading(const TComponent* c) { return (c->ComponentState() & csLoading) != 0; }
bool ComboIsDesigning(const TComponent* c) { return (c->ComponentState() & csDesigning) != 0; }


// Keys that type nothing: they never start a completion.
bool IsNonCharacterKey(WORD Key) {
  switch (Key) {
    case VK_BACK:
    case VK_TAB:
    case VK_CLEAR:
    case VK_RETURN:
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_PAUSE:
    case VK_CAPITAL:
    case VK_ESCAPE:
    case VK_NUMLOCK:
    case VK_SCROLL:
      return true;
    default:
      // 33 to 47 runs from Page Up to Help, taking in the arrows, Insert and Delete. The space
      // bar, 32, stays outside and does start a completion.
      return (Key >= 1 && Key <= 4) || (Key >= 33 && Key <= 47) || (Key >= VK_F1 && Key <= VK_F1 + 23);
  }
}
}  // namespace

TEcBaseComboBox::TEcBaseComboBox(TComponent* AOwner) : TEcAbout(AOwner) {
  borders_.SetOnChange([this](TObject*) { BorderChanged(); });
  RecalcHeight();
}

// A completion still pending would call back into a dead object, so its timer is removed here.
TEcBaseComboBox::~TEcBaseComboBox() {
  SetComponentState(csDestroying, true);
  link_.Destroying();
  RemoveCompletionTimer();
}

void TEcBaseComboBox::RemoveCompletionTimer() {
  if (timer_ == -1) return;
  DefaultController()->TimerPool()->Remove(timer_);
  timer_ = -1;
}

// ---- the lists

void TEcBaseComboBox::SetListIndex(int Value) {
  // Value counts regular items only: with 3 recent rows, Value 2 becomes row 5. A negative Value
  // or one past the end clears the selection.
  const int i = MRUCount() + Value;
  SetItemIndex(Value < 0 || i >= Items()->Count() ? -1 : i);
}

// Refills one list owned by the box, so the result is valid only until the next call, and
// SelectionChanged can make such a call too. Changing it does not change Items().
TStringList* TEcBaseComboBox::List() {
  list_->Clear();
  for (int i = MRUCount(); i < Items()->Count(); ++i) list_->AddObject(Items()->Get(i), Items()->GetObject(i));
  return list_.get();
}

// CB_FINDSTRINGEXACT starts with the row after Start and wraps round to the top. Passing
// MRUCount() - 1 therefore tries the regular items before the recent rows, and -1 searches from
// row 0.
void TEcBaseComboBox::SelectText(const String& Text, int Start) {
  const int found = static_cast<int>(Perform(CB_FINDSTRINGEXACT, static_cast<WPARAM>(Start),
                                             reinterpret_cast<LPARAM>(Text.c_str())));
  if (found >= 0) {
    SetItemIndex(found);
  } else {
    SetItemIndex(-1);
    if (style_ == ocsDropDown) SetText(Text);
  }
}

// K is the number of recent rows now standing in Items(), which differs from MRUCount() when mru_
// has just lost an entry. After RemoveItem drops one of 3 entries, MRUCount() is 2 but 3 rows must
// go, hence the + 1 in UpdateMRUListModified. Too small a K leaves stale rows behind; too large a
// K deletes regular items. The text is saved first and looked up again at the end, because
// deleting rows can disturb the selection.
void TEcBaseComboBox::MRUListUpdate(int K) {
  const String text = Text();
  TStrings* items = Items();
  items->BeginUpdate();
  for (int i = 0; i < K && items->Count() > 0; ++i) items->Delete(0);
  mru_.Shrink();
  TStringList& mru = mru_.Items();
  for (int i = 0; i < mru.Count(); ++i) {
    items->Insert(i, mru.Get(i));
    items->PutObject(i, mru.GetObject(i));
  }
  items->EndUpdate();
  SelectText(text, MRUCount() - 1);
}

int TEcBaseComboBox::ItemHeightOf(int Index) const {
  return MRUCount() > 0 && Index == MRUCount() - 1 ? GetItemHeight() + 3 : GetItemHeight();
}

int TEcBaseComboBox::AddItem(const String& S, TObject* Obj) {
  if (Items()->IndexOf(S) >= 0) return -1;
  Items()->AddObject(S, Obj);
  UpdateMRUList();
  RecalcHeight();
  // Where it stands among the regular items (a sorted list puts it in place).
  const int i = Items()->Count() - 1;
  // Searching from the end and stopping at MRUCount() finds the regular row and cannot return a
  // recent one.
  for (int k = Items()->Count() - 1; k >= MRUCount(); --k)
    if (Items()->Get(k) == S) return k - MRUCount();
  return i - MRUCount();
}

// Index counts regular items and must name an existing one: with 4 of them, 0 to 3 are accepted
// and 4 is ignored.
void TEcBaseComboBox::InsertItem(int Index, const String& S, TObject* Obj) {
  if (Index < 0 || Index >= Items()->Count() - MRUCount()) return;
  const int at = Index + MRUCount();
  Items()->Insert(at, S);
  Items()->PutObject(at, Obj);
  UpdateMRUList();
  RecalcHeight();
}

void TEcBaseComboBox::RemoveItem(const String& S) {
  // The recent copy goes first, since IndexOf would otherwise find that row instead of the regular
  // one.
  if (mru_.RemoveItem(S)) UpdateMRUListModified();
  const int i = Items()->IndexOf(S);
  if (i >= 0) {
    const bool selected = i == ItemIndex();
    Items()->Delete(i);
    UpdateMRUList();
    if (selected) {
      SetItemIndex(-1);
      SetText(String());
      SelectionChanged();
    }
  }
  RecalcHeight();
}

// Source is read after the box has been emptied, so it must not be this box's own Items().
void TEcBaseComboBox::AssignItems(const TStrings* Source) {
  ClearItems();
  Items()->Assign(*Source);
  RecalcHeight();
}

void TEcBaseComboBox::ClearItems() {
  ClearMRUList();
  Clear();
}

void TEcBaseComboBox::ClearMRUList() {
  TStrings* items = Items();
  items->BeginUpdate();
  for (int i = MRUCount(); i > 0 && items->Count() > 0; --i) items->Delete(0);
  items->EndUpdate();
  mru_.Clear();
}

// Index is a row of Items(), recent rows included; -1 for no selection is ignored. A row is
// inserted only if mru_ grew, which keeps the number of recent rows equal to MRUCount().
void TEcBaseComboBox::AddItemToMRUList(int Index) {
  if (Index < 0 || Index >= Items()->Count()) return;
  const String s = Items()->Get(Index);
  TObject* obj = Items()->GetObject(Index);
  const int before = MRUCount();
  mru_.NewItem(s, obj);
  if (MRUCount() > before) {
    Items()->Insert(0, s);
    Items()->PutObject(0, obj);
  }
}

// Turns leading rows that have a second copy further down, compared without regard to case, into
// recent entries. Other rows stay where they are.
void TEcBaseComboBox::ForceItemsToMRUList(int N) {
  for (int i = 0; i < N && i < Items()->Count(); ++i) {
    const String s = Items()->Get(i);
    int later = -1;
    for (int k = i + 1; k < Items()->Count(); ++k)
      if (SameText(Items()->Get(k), s)) {
        later = k;
        break;
      }
    if (later < 0) continue;
    Items()->Delete(i);
    // Deleting row i moved the later copy up by one: found at row 4, it is now at row 3.
    AddItemToMRUList(later - 1);
  }
  UpdateMRUList();
}

// With recent entries switched off, only the item equal to the text is looked up; otherwise
// UpdateMRUList does that as its last step. The event follows once list and selection are settled.
void TEcBaseComboBox::SelectionChanged() {
  if (mruListCount_ <= 0) {
    if (List()->Count() > 0 && AutoSearch) SelectText(Text(), -1);
  } else {
    UpdateMRUList();
  }
  if (OnSelectionChange) OnSelectionChange(this);
}

// ---- settings

void TEcBaseComboBox::SetDroppedWidth(int Value) {
  droppedWidth_ = Value;
  // -1 is sent as 0, which removes the minimum width. CreateWnd calls this again, so a width set
  // before the window exists still takes effect.
  if (HandleAllocated()) Perform(CB_SETDROPPEDWIDTH, Value == -1 ? 0 : static_cast<WPARAM>(Value));
}

void TEcBaseComboBox::SetItemHeight(int Value) {
  if (Value == GetItemHeight()) return;
  TCustomComboBox::ItemHeight = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TEcBaseComboBox::SetStyle(TEcComboStyle Value) {
  if (Value == style_) return;
  style_ = Value;
  TCustomComboBox::SetStyle(Value == ocsDropDown ? csDropDown : csDropDownList);
  if (HandleAllocated()) RecreateWnd();
}

void TEcBaseComboBox::SetMRUListCount(int Value) {
  if (!ComboIsLoading(this) && !ComboIsDesigning(this)) ClearMRUList();
  mru_.SetMaxItems(Value);
  mruListCount_ = Value;
}

void TEcBaseComboBox::SetKeyDelay(int Value) {
  if (Value >= 0) keyDelay_ = Value;
}

void TEcBaseComboBox::SetHotTrack(bool Value) {
  hotTrack_ = Value;
  Invalidate();
}

void TEcBaseComboBox::SetHotTrackBorder(bool Value) {
  if (Value) {
    borders_.LeftBorder()->SetEnabled(false);
    borders_.RightBorder()->SetEnabled(false);
    borders_.TopBorder()->SetEnabled(false);
    borders_.BottomBorder()->SetEnabled(false);
  }
  // Stored last, because BorderChanged, the handler for border changes, clears this flag.
  hotTrackBorder_ = Value;
}

void TEcBaseComboBox::SetCtl3D(bool Value) {
  if (Value == ctl3D_) return;
  ctl3D_ = Value;
  if (HandleAllocated()) RecreateWnd();
}

// Border lines and the 3-D edge exclude each other here: one enabled line turns on the flat
// hot-track look, and none brings the 3-D edge back. The hot-track frame is off in both cases.
void TEcBaseComboBox::BorderChanged() {
  if (borders_.AnyEnabled()) {
    hotTrackBorder_ = false;
    hotTrack_ = true;
    ctl3D_ = false;
  } else {
    ctl3D_ = true;
    hotTrack_ = false;
    hotTrackBorder_ = false;
  }
  if (HandleAllocated()) RecreateWnd();
}

// Measures on a bitmap of its own, so it needs no window, and replaces whatever height
// SetItemHeight stored.
void TEcBaseComboBox::RecalcHeight() {
  TBitmap scratch(1, 1);
  scratch.Canvas()->SetFont(*Font());
  // The whole text height: it holds no spare leading row here, and one row
  // less cuts the tails of g, j, p, q and y (an item is drawn from its top).
  TCustomComboBox::ItemHeight = scratch.Canvas()->TextHeight("0");
}

// ---- keys

void TEcBaseComboBox::KeyDown(WORD& Key, TShiftState Shift) {
  backspace_ = false;
  const bool shifted = Shift.Contains(ssShift) || Shift.Contains(ssCtrl) || Shift.Contains(ssAlt);
  switch (Key) {
    case VK_BACK:
      backspace_ = true;
      break;
    case VK_RETURN:
    // Enter and the timer share this prefix search, which starts after the recent rows and wraps
    // round. Only Enter clicks, or beeps when nothing matches; a timed completion without a match
    // stays silent.
    case CompletionKey: {
      const String text = Text();
      const int found = static_cast<int>(Perform(CB_FINDSTRING, static_cast<WPARAM>(MRUCount() - 1),
                                                 reinterpret_cast<LPARAM>(text.c_str())));
      if (found >= 0) {
        SetText(Items()->Get(found));
        if (Key == VK_RETURN) Click();
        SetSelStart(0);
        SetSelLength(CharCount(Text()));
        SelectionChanged();
      } else if (Key == VK_RETURN) {
        MessageBeep(0);
      }
      break;
    }
    case VK_ESCAPE:
      SetItemIndex(0);
      Change();
      break;
    case VK_END:
    case VK_HOME:
      if (!StandardHomeEnd && !shifted) {
        SetItemIndex(Key == VK_END ? Items()->Count() - 1 : 0);
        Change();
      }
      break;
    default:
      if (AutoSearch && !IsNonCharacterKey(Key)) {
        // Each typed key restarts the wait, so the search runs once keyDelay_ has passed since the
        // last one.
        RemoveCompletionTimer();
        timer_ = DefaultController()->TimerPool()->AddOneShot(
            TTriggerEvent::Method(this, &TEcBaseComboBox::CompletionTimer), static_cast<DWORD>(keyDelay_));
      }
      break;
  }
  TCustomComboBox::KeyDown(Key, Shift);
}

void TEcBaseComboBox::CompletionTimer(TObject*, int, DWORD, std::int32_t) {
  // The one-shot timer has fired, so its handle is dropped first. Backspace does not cancel an
  // armed timer; the flag test below is what stops it from completing text that is being deleted.
  timer_ = -1;
  if (backspace_) return;
  // Read first, because KeyDown selects the whole text. Typing "Ne" with an item "New York" gives
  // start 2 and end 8, so "w York" stays selected and the next key typed replaces it.
  const int start = SelStart();
  WORD key = CompletionKey;
  KeyDown(key, TShiftState{});
  Perform(CB_SETEDITSEL, 0, MAKELONG(static_cast<WORD>(start), static_cast<WORD>(CharCount(Text()))));
}

void TEcBaseComboBox::DoExit() {
  AddItemToMRUList(ItemIndex());
  TCustomComboBox::DoExit();
}

// ---- window

void TEcBaseComboBox::CreateParams(TCreateParams& Params) {
  TCustomComboBox::CreateParams(Params);
  // CBS_OWNERDRAWVARIABLE lets the last recent row be taller than the others. CBS_HASSTRINGS makes
  // an owner-drawn box keep its texts, which the CB_FINDSTRING searches depend on.
  Params.Style |= WS_VSCROLL | CBS_HASSTRINGS | CBS_AUTOHSCROLL | CBS_OWNERDRAWVARIABLE;
  if (ctl3D_) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TEcBaseComboBox::DrawItem(TCanvas* Canvas, int Index, TRect Rect, TOwnerDrawState State) {
  if (Index < 0 || Index >= Items()->Count()) return;
  TColor back = MRUCount() > 0 && Index < MRUCount() ? MRUListColor : Color();
  if (State.Contains(odSelected)) back = clHighlight;
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Brush()->SetColor(back);
  Canvas->FillRect(Rect);
  Canvas->Brush()->SetStyle(bsClear);
  Canvas->TextOut(Rect.Left + 2, Rect.Top, Items()->Get(Index));
  if (DroppedDown() && Index == MRUCount() - 1 && !State.Contains(odComboBoxEdit)) {
    // The line between the recent and the regular items.
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(clGrayText);
    // The frame is 3 pixels high, the extra height given by ItemHeightOf, and its sides lie one
    // pixel outside the row.
    Canvas->FrameRect(::Rect(Rect.Left - 1, Rect.Bottom - 3, Rect.Right + 1, Rect.Bottom));
  }
}

// Runs for each new window, so what belongs to the window is set up again here: the drawing
// callbacks, the selection saved by DestroyWnd and the dropped width.
void TEcBaseComboBox::CreateWnd() {
  TCustomComboBox::CreateWnd();
  SetComboItemDrawing(
      this, [this](TCanvas* c, int i, const TRect& r, TOwnerDrawState s) { DrawItem(c, i, r, s); },
      [this](int i) { return ItemHeightOf(i); });
  // A box without an edit part shows its selected item as the list does.
  if (style_ == ocsDropDownList)
    SetComboFaceDrawing(this, [this](TCanvas* c, int i, const TRect& r, TOwnerDrawState s) { DrawItem(c, i, r, s); });
  if (savedIndex_ != -1) {
    SetItemIndex(savedIndex_);
    savedIndex_ = -1;
  }
  SetDroppedWidth(droppedWidth_);
}

void TEcBaseComboBox::DestroyWnd() {
  savedIndex_ = ItemIndex();
  TCustomComboBox::DestroyWnd();
}

void TEcBaseComboBox::Loaded() {
  TCustomComboBox::Loaded();
  RecalcHeight();
}

void TEcBaseComboBox::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomComboBox::Notification(AComponent, Operation);
  link_.Notification(AComponent, Operation);
}

void TEcBaseComboBox::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TCustomComboBox::SetBounds(ALeft, ATop, AWidth, AHeight);
  link_.ControlMoved();
}

void TEcBaseComboBox::DoOnMouseWheel(TShiftState Shift, WORD Delta, WORD XPos, WORD YPos) {
  if (OnMouseWheel) OnMouseWheel(this, Shift, Delta, XPos, YPos);
}

void TEcBaseComboBox::Dispatch(TMessage& M) {
  if (link_.Dispatch(M)) return;
  auto inherited = [this](TMessage& m) { TCustomComboBox::Dispatch(m); };
  auto wheel = [this](TShiftState s, WORD d, WORD x, WORD y) { DoOnMouseWheel(s, d, x, y); };
  if (EcFocusAndWheelMessage(this, M, AfterEnter, AfterExit, inherited, wheel, false)) return;
  switch (M.Msg) {
    case WM_PAINT: {
      // The normal painting comes first, then the flat face over it. The border lines come last
      // because PaintFlat fills the whole client area.
      TCustomComboBox::Dispatch(M);
      if (!faceCanvas_) {
        faceCanvas_ = std::make_unique<TControlCanvas>();
        faceCanvas_->SetControl(this);
      }
      if (hotTrack_ && !ComboIsDesigning(this)) PaintFlat(faceCanvas_.get());
      PaintBorders(faceCanvas_.get());
      return;
    }
    case CM_FONTCHANGED:
      TCustomComboBox::Dispatch(M);
      if (!ComboIsLoading(this)) RecalcHeight();
      return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      if (hotTrack_ && !ComboIsDesigning(this)) {
        hot_ = M.Msg == CM_MOUSEENTER;
        Invalidate();
      }
      break;
    case CN_COMMAND:
      switch (HIWORD(M.WParam)) {
        case CBN_DROPDOWN:
          // Moving through the open list changes ItemIndex(), so PaintFlat uses this copy to keep
          // showing the item selected at opening.
          dropIndex_ = ItemIndex();
          if (hotTrack_) Invalidate();
          break;
        case CBN_CLOSEUP:
          if (const int i = ItemIndex(); i >= 0) {
            // Copied before AddItemToMRUList, which can insert a row at the top and leave i
            // pointing at another item.
            const String s = Items()->Get(i);
            AddItemToMRUList(i);
            SetText(s);
            Click();
            SelectionChanged();
          }
          if (hotTrack_) Invalidate();
          break;
        case CBN_SETFOCUS:
        case CBN_KILLFOCUS:
          if (hotTrack_) {
            focused_ = HIWORD(M.WParam) == CBN_SETFOCUS;
            Invalidate();
          }
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
  TCustomComboBox::Dispatch(M);
}

// ---- the flat look

namespace {
// The drop-down arrow: three rows narrowing from X+3..X+7 round mid-height.
void DrawArrow(TCanvas* c, int X, int Mid) {
  c->Pen()->SetColor(clBlack);
  c->Brush()->SetColor(clBlack);
  c->Brush()->SetStyle(bsSolid);
  c->Polygon({Point(X + 3, Mid - 1), Point(X + 7, Mid - 1), Point(X + 5, Mid + 1)});
}
}  // namespace

void TEcBaseComboBox::PaintFlat(TCanvas* c) {
  // X is the left edge of the drop-down button. A client width of 100 puts it at 85, with the
  // button from 85 to 97 and the text area from 4 to 84.
  const int W = ClientWidth(), H = ClientHeight(), X = W - 15;
  const bool dropped = DroppedDown();
  c->Pen()->SetStyle(psSolid);
  c->Pen()->SetWidth(1);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(Rect(0, 0, W, H));
  const int index = dropped ? dropIndex_ : ItemIndex();
  auto drawSelected = [&](const TRect& r, bool selected) {
    if (style_ != ocsDropDownList || index < 0 || index >= Items()->Count()) return;
    c->SetFont(*Font());
    TOwnerDrawState state{odComboBoxEdit};
    if (selected) {
      state.Include(odSelected);
      state.Include(odFocused);
      c->Font()->SetColor(clHighlightText);
    }
    const int saved = c->SaveDC();
    c->IntersectClipRect(r);
    DrawItem(c, index, r, state);
    c->RestoreDC(saved);
  };
  if (dropped || hot_ || focused_) {
    TRect r = Rect(0, 0, W, H);
    if (hotTrackBorder_) {
      Frame3D(c, r, htColors_.Shadow, htColors_.Highlight, 1);
      Frame3D(c, r, Color(), Color(), 1);
    }
    TRect button = Rect(X, 3, W - 3, H - 3);
    const int shift = dropped ? 1 : 0;
    if (dropped) {
      TRect edge = Rect(X - 1, 2, W - 2, H - 2);
      Frame3D(c, edge, clBtnShadow, clBtnHighlight, 1);
    }
    TRect face = button;
    Frame3D(c, face, clBtnHighlight, clBtnShadow, 1);
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(face);
    DrawArrow(c, X + shift, H / 2 + shift);
    drawSelected(Rect(4, 4, X - 1, H - 3), focused_);
    c->Pen()->SetColor(Color());
    c->MoveTo(X - 2, 2);
    c->LineTo(X - 2, H - 2);
  } else {
    c->Brush()->SetColor(Color());
    c->FillRect(Rect(X, 4, W - 4, H - 4));
    DrawArrow(c, X, H / 2);
    drawSelected(Rect(4, 4, X - 1, H - 3), false);
  }
}

void TEcBaseComboBox::PaintBorders(TCanvas* c) {
  const int W = hotTrack_ ? Width() - 17 : Width() - 19;
  auto line = [&](const TEcBorder& b, int x1, int y1, int x2, int y2) { b.DrawLine(c, x1, y1, x2, y2); };
  // A wide pen is centred on its path, so each line is moved in by half its width: at width 3 the
  // left line runs at x = 1 and covers 0 to 2.
  line(borders_.Left(), borders_.Left().PenWidth() / 2, 0, borders_.Left().PenWidth() / 2, Height());
  line(borders_.Right(), W - borders_.Right().PenWidth() / 2, 0, W - borders_.Right().PenWidth() / 2, Height());
  line(borders_.Top(), 0, borders_.Top().PenWidth() / 2, W, borders_.Top().PenWidth() / 2);
  line(borders_.Bottom(), 0, Height() - borders_.Bottom().PenWidth() / 2, W - 1,
       Height() - borders_.Bottom().PenWidth() / 2);
  // faceCanvas_ is kept between paints, so the pen goes back to a plain one-pixel line.
  c->Pen()->SetWidth(1);
  c->Pen()->SetStyle(psSolid);
}

// ---- descriptions

namespace {
const TNames& EcComboStyleNames() {
  static const TNames names{"ocsDropDown", "ocsDropDownList"};
  return names;
}
}  // namespace

// The unit's classes, for window descriptions; run once through RegisterEcLibrary.
void RegisterEcCombo() {
  const TRegisterClass<TEcHTColors, void> regHTColors("TEcHTColors", {
      Colour("Highlight", &TEcHTColors::Highlight, clBtnHighlight),
      Colour("Shadow", &TEcHTColors::Shadow, clBtnShadow),
  });

  // The defaults given here repeat initial values in the class, such as 500 for KeyDelay and 3 for
  // MRUListCount, and have to be changed together with them.
  const TRegisterClass<TEcBaseComboBox, TCustomComboBox> regBaseCombo("TEcBaseComboBox", {
      Enum("Style", &TEcBaseComboBox::Style, &TEcBaseComboBox::SetStyle, EcComboStyleNames()),
      Int("ItemHeight", &TEcBaseComboBox::GetItemHeight, &TEcBaseComboBox::SetItemHeight, 16),
      Bool("AutoSearch", &TEcBaseComboBox::AutoSearch, true),
      Object("Borders", &TEcBaseComboBox::Borders),
      Bool("Ctl3D", &TEcBaseComboBox::Ctl3D, &TEcBaseComboBox::SetCtl3D, true),
      Int("DroppedWidth", &TEcBaseComboBox::DroppedWidth, &TEcBaseComboBox::SetDroppedWidth, -1),
      Bool("HotTrack", &TEcBaseComboBox::HotTrack, &TEcBaseComboBox::SetHotTrack, false),
      Bool("HotTrackBorder", &TEcBaseComboBox::HotTrackBorder, &TEcBaseComboBox::SetHotTrackBorder, true),
      Object("HotTrackColors", &TEcBaseComboBox::HotTrackColors),
      Int("KeyDelay", &TEcBaseComboBox::KeyDelay, &TEcBaseComboBox::SetKeyDelay, 500),
      Object("LabelInfo", &TEcBaseComboBox::LabelInfo),
      Colour("MRUListColor", &TEcBaseComboBox::MRUListColor, clWindow),
      Int("MRUListCount", &TEcBaseComboBox::MRUListCount, &TEcBaseComboBox::SetMRUListCount, 3),
      Text("About", &TEcBaseComboBox::About, &TEcBaseComboBox::SetAbout, EcVersionStr),
      Event("AfterEnter", &TEcBaseComboBox::AfterEnter),
      Event("AfterExit", &TEcBaseComboBox::AfterExit),
      Event("OnSelectionChange", &TEcBaseComboBox::OnSelectionChange),
      Event("OnMouseWheel", &TEcBaseComboBox::OnMouseWheel),
  });

  const TRegisterClass<TEcComboBox, TEcBaseComboBox> regCombo("TEcComboBox", {});
}

