/*
 * Keeps a check state and an enabled flag beside each line of an owner-drawn list box and lets the
 * mouse or Space cycle the state. The text stays in the base list box's strings, while
 * TCheckListStrings holds one packet per line at the same index. TPacketStringList carries text
 * and packets together when items must leave the box, for a change of sorting or a new window. A
 * press only arms togglePending_; the release calls ToggleCheckState, which asks CanChange, stores
 * the state and then reports it through Change.
 */
#include "controls/sc/ScChkLst.h"

#include <algorithm>
#include <mutex>

#include "platform/runtime/formfile.h"

namespace {

const char* const ChecksStrip = "SCCHKLST_CHECKS";
constexpr int Glyph = 11;

// A sunken 11 x 11 box: a check for state 1, a gray check for state 2; the
// disabled glyphs have a gray inside and gray ink.
void DrawCheckGlyph(TCanvas* c, int ox, int state, bool enabled) {
  const TColor inside = ColorToRGB(enabled ? clWindow : clBtnFace);
  for (int y = 0; y < Glyph; ++y)
    for (int x = 0; x < Glyph; ++x) {
      TColor p = inside;
      // The tests run from the outside in and the first match wins: the corners (0, 10) and (10,
      // 0) belong to the shadow edges, while (10, 10) gets the highlight. What is left is a 7 x 7
      // inside, columns and rows 2 to 8.
      if (x == 0 || y == 0) p = clBtnShadow;
      else if (x == Glyph - 1 || y == Glyph - 1) p = clBtnHighlight;
      else if (x == 1 || y == 1) p = cl3DDkShadow;
      else if (x == Glyph - 2 || y == Glyph - 2) p = clBtnFace;
      else if (state == 2) p = enabled ? clSilver : clBtnFace;
      c->SetPixels(ox + x, y, ColorToRGB(p));
    }
  if (state == 0) return;
  // Top rows of the check's seven columns, each three pixels high. With i = 2 the column at x = 4
  // covers rows 6 to 8, the lowest point, and i = 6 puts x = 8 on rows 2 to 4, so the mark just
  // fits the inside.
  static const int tops[7] = {4, 5, 6, 5, 4, 3, 2};
  const TColor ink = ColorToRGB(!enabled || state == 2 ? clGray : clBlack);
  for (int i = 0; i < 7; ++i)
    for (int d = 0; d < 3; ++d) c->SetPixels(ox + 2 + i, tops[i] + d, ink);
}

const TBitmap& SharedChecks() {
  static TBitmap strip;
  static std::once_flag once;
  // The resource has to be registered before the strip can load it by name, and call_once does
  // both a single time however many lists are made.
  std::call_once(once, [] {
    RegisterResource(ChecksStrip, rtBitmap, [](TBitmap& b) {
      b.SetSize(6 * Glyph, Glyph);
      // Cells 0 to 2 are the enabled states and 3 to 5 the disabled ones; i = 4 gives state 1,
      // disabled. DrawItem picks its cell as 3 + State from the same layout, so the two must
      // change together.
      for (int i = 0; i < 6; ++i) DrawCheckGlyph(b.Canvas(), i * Glyph, i % 3, i < 3);
    });
    strip.LoadFromResourceName(HInstance, ChecksStrip);
  });
  return strip;
}

}  // namespace

// ---------------------------------------------------------------- strings

TCheckListStrings::TCheckListStrings(TScCheckList* List) : list_(List) {}
TCheckListStrings::~TCheckListStrings() = default;

// The qualified call goes to the base list box's own strings, which hold the text; the packets
// here are matched to them by index.
TStrings& TCheckListStrings::Texts() const { return *list_->TCustomListBox::Items(); }

void TCheckListStrings::CheckIndex(int i) const {
  if (i < 0 || i >= Count()) throw EStringListError(Format("List index out of bounds (%d)", i));
}

TPacket& TCheckListStrings::Packet(int i) const {
  CheckIndex(i);
  return *packets_[static_cast<size_t>(i)];
}

int TCheckListStrings::Count() const { return Texts().Count(); }

String TCheckListStrings::Get(int i) const {
  CheckIndex(i);
  return Texts().Get(i);
}

void TCheckListStrings::Put(int i, const String& s) {
  CheckIndex(i);
  // The packet stays with the item, wherever a sorted list puts its new text.
  std::unique_ptr<TPacket> packet = std::move(packets_[static_cast<size_t>(i)]);
  TObject* object = Texts().GetObject(i);
  packets_.erase(packets_.begin() + i);
  Texts().Delete(i);
  int at = i;
  // Once the new text is in, the text list is one longer than packets_ until the packet follows.
  // This flag keeps DrawItem from looking up a packet meanwhile.
  list_->adding_ = true;
  try {
    if (list_->Sorted())
      at = Texts().Add(s);
    else
      Texts().Insert(i, s);
  } catch (...) {
    list_->adding_ = false;
    throw;
  }
  packets_.insert(packets_.begin() + at, std::move(packet));
  Texts().PutObject(at, object);
  list_->adding_ = false;
  list_->Invalidate();
}

TObject* TCheckListStrings::GetObject(int i) const {
  CheckIndex(i);
  return Texts().GetObject(i);
}

void TCheckListStrings::PutObject(int i, TObject* o) {
  CheckIndex(i);
  Texts().PutObject(i, o);
}

int TCheckListStrings::Add(const String& s) {
  list_->adding_ = true;
  int at = -1;
  try {
    at = Texts().Add(s);
  } catch (...) {
    list_->adding_ = false;
    throw EOutOfResources("Unable to insert a line");
  }
  // A sorted box chooses the place itself, so the packet goes in at the index Add returned, not at
  // the end.
  packets_.insert(packets_.begin() + at, std::make_unique<TPacket>());
  list_->adding_ = false;
  list_->Invalidate();
  return at;
}

void TCheckListStrings::Insert(int i, const String& s) {
  // Sorting decides the place, so i is neither used nor checked here. Further down, i may equal
  // Count(), which appends.
  if (list_->Sorted()) {
    Add(s);
    return;
  }
  if (i < 0 || i > Count()) throw EOutOfResources("Unable to insert a line");
  list_->adding_ = true;
  try {
    Texts().Insert(i, s);
  } catch (...) {
    list_->adding_ = false;
    throw EOutOfResources("Unable to insert a line");
  }
  packets_.insert(packets_.begin() + i, std::make_unique<TPacket>());
  list_->adding_ = false;
  list_->Invalidate();
}

void TCheckListStrings::Delete(int i) {
  CheckIndex(i);
  packets_.erase(packets_.begin() + i);
  Texts().Delete(i);
}

void TCheckListStrings::Clear() {
  packets_.clear();
  Texts().Clear();
}

void TCheckListStrings::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  // Copied by value, because Delete destroys the packet and Insert makes a fresh one with default
  // settings.
  const TPacket kept = Packet(CurIndex);
  const String text = Get(CurIndex);
  TObject* object = GetObject(CurIndex);
  Delete(CurIndex);
  Insert(NewIndex, text);
  const int at = list_->Sorted() ? IndexOf(text) : NewIndex;
  PutObject(at, object);
  Packet(at) = kept;
}

void TCheckListStrings::AddStrings(const TStrings& Strings) {
  // Drawing is not switched off for the update: the list's window repaints
  // only once the event loop turns, so the items added meanwhile show at once.
  BeginUpdate();
  // Only a source that carries packets passes on state and enabled flag; lines from other lists
  // keep the fresh packet that Add made.
  auto* checks = dynamic_cast<const TCheckListStrings*>(&Strings);
  auto* packets = dynamic_cast<const TPacketStringList*>(&Strings);
  try {
    for (int i = 0; i < Strings.Count(); ++i) {
      const int at = Add(Strings.Get(i));
      PutObject(at, Strings.GetObject(i));
      if (checks) Packet(at) = checks->Packet(i);
      if (packets) Packet(at) = packets->Packet(i);
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  list_->Invalidate();
}

void TCheckListStrings::DefineProperties(TFiler* Filer) {
  // The base class defines its strings ahead of the two lists below, so on loading the lines exist
  // by the time their flags are read. Values past Count() are read and dropped.
  TStrings::DefineProperties(Filer);
  const bool has = Count() > 0;
  Filer->DefineProperty(
      "ItemEnabled",
      [this](TReader* r) {
        r->ReadListBegin();
        for (int i = 0; !r->EndOfList(); ++i) {
          const bool v = r->ReadBoolean();
          if (i < Count()) Packet(i).Enabled = v;
        }
        r->ReadListEnd();
      },
      [this](TWriter* w) {
        w->WriteListBegin();
        for (int i = 0; i < Count(); ++i) w->WriteBoolean(Packet(i).Enabled);
        w->WriteListEnd();
      },
      has);
  Filer->DefineProperty(
      "ItemState",
      [this](TReader* r) {
        r->ReadListBegin();
        for (int i = 0; !r->EndOfList(); ++i) {
          const long long v = r->ReadInteger();
          // Tested before the index, so a bad value stops the loading even if it belongs to no
          // line; the cast below relies on 0 to 2.
          if (v < cbUnchecked || v > cbGrayed) r->Error("check state 0, 1 or 2 expected");
          if (i < Count()) Packet(i).State = static_cast<TCheckBoxState>(v);
        }
        r->ReadListEnd();
      },
      [this](TWriter* w) {
        w->WriteListBegin();
        for (int i = 0; i < Count(); ++i) w->WriteInteger(Packet(i).State);
        w->WriteListEnd();
      },
      has);
}

// ---------------------------------------------------------------- packet string list

void TPacketStringList::Insert(int i, const String& s) {
  TStringList::Insert(i, s);
  packets_.insert(packets_.begin() + i, std::make_unique<TPacket>());
}

int TPacketStringList::Add(const String& s) {
  // A list that ignores duplicates can return from Add without adding anything. Count() then still
  // equals before and no packet may be made, or packets and texts would drift apart.
  const int before = Count();
  const int at = TStringList::Add(s);
  // An unsorted list adds through Insert, which made the packet.
  if (static_cast<int>(packets_.size()) < Count() && Count() > before)
    packets_.insert(packets_.begin() + at, std::make_unique<TPacket>());
  return at;
}

void TPacketStringList::Delete(int i) {
  // The base call comes first, so that an index it rejects throws before packets_ is touched.
  TStringList::Delete(i);
  packets_.erase(packets_.begin() + i);
}

void TPacketStringList::Clear() {
  TStringList::Clear();
  packets_.clear();
}

void TPacketStringList::AddStrings(const TStrings& Strings) {
  auto* checks = dynamic_cast<const TCheckListStrings*>(&Strings);
  BeginUpdate();
  for (int i = 0; i < Strings.Count(); ++i) {
    const int at = Add(Strings.Get(i));
    PutObject(at, Strings.GetObject(i));
    if (checks) Packet(at) = checks->Packet(i);
  }
  EndUpdate();
}

// ---------------------------------------------------------------- check list

TScCheckList::TScCheckList(TComponent* AOwner)
    : TScTabbedListBox(AOwner),
      items_(std::make_unique<TCheckListStrings>(this)),
      defaultGlyphs_(std::make_unique<TBitmap>()),
      customGlyphs_(std::make_unique<TBitmap>()) {
  defaultGlyphs_->Assign(SharedChecks());
  customGlyphs_->OnChange = [this](TObject*) {
    SetUseCustomGlyphs(!customGlyphs_->Empty());
    Invalidate();
  };
  SetStyle(lbOwnerDrawFixed);
  UpdateItemHeight();
}

// The handler captures this and calls back into the list, so it is detached before the members it
// uses are destroyed.
TScCheckList::~TScCheckList() { customGlyphs_->OnChange = nullptr; }

void TScCheckList::UpdateItemHeight() {
  // With 11-pixel glyphs a row is at least 13 high, which leaves a pixel above and below; a taller
  // font raises it further.
  SetItemHeight(std::max(glyphHeight_ + 2, GetMinFontHeight(Font())));
}

void TScCheckList::SetItems(const TStrings* v) {
  // Clearing would empty the source if it were this very list. A null v just leaves the list
  // empty.
  if (v == items_.get()) return;
  items_->BeginUpdate();
  items_->Clear();
  if (v) items_->AddStrings(*v);
  items_->EndUpdate();
}

void TScCheckList::SetSorted(bool v) {
  if (v == Sorted()) return;
  // The items leave with their packets and come back in their new order.
  TPacketStringList kept;
  kept.AddStrings(*items_);
  // The box is empty while its sort setting changes, so no text can be moved away from its packet.
  items_->Clear();
  TCustomListBox::SetSorted(v);
  items_->AddStrings(kept);
}

void TScCheckList::SetItemState(int Index, TCheckBoxState State) {
  TPacket& p = items_->Packet(Index);
  if (p.State == State) return;
  p.State = State;
  if (!HandleAllocated()) return;
  const TRect g = GlyphRect(Index);
  InvalidateRect(Handle(), &g, false);
}

TRect TScCheckList::GlyphRect(int Index) const {
  TRect r = ItemRect(Index);
  // For 11-pixel glyphs in a 16-pixel row d is 2 and the rectangle is 15 wide. DrawItem puts the
  // glyph at 4 to 14 from the row's left, so invalidating this much refreshes the check and spares
  // the text.
  const int d = (ItemHeight() - glyphHeight_) / 2;
  return Rect(r.Left, r.Top + d, r.Left + glyphWidth_ + 4, r.Bottom - d);
}

void TScCheckList::SetItemEnabled(int Index, bool Enabled) {
  TPacket& p = items_->Packet(Index);
  if (p.Enabled == Enabled) return;
  p.Enabled = Enabled;
  Invalidate();
}

int TScCheckList::AddEx(const String& S, bool Checked, bool Enabled) {
  const int i = items_->Add(S);
  SetItemChecked(i, Checked);
  SetItemEnabled(i, Enabled);
  return i;
}

void TScCheckList::CheckAll() {
  for (int i = 0; i < items_->Count(); ++i) SetItemChecked(i, true);
}

void TScCheckList::UncheckAll() {
  for (int i = 0; i < items_->Count(); ++i) SetItemChecked(i, false);
}

int TScCheckList::ItemsChecked() const {
  int n = 0;
  for (int i = 0; i < items_->Count(); ++i)
    if (GetItemState(i) == cbChecked) ++n;
  return n;
}

void TScCheckList::SetCustomGlyphs(const TBitmap* v) {
  if (v)
    customGlyphs_->Assign(*v);
  else
    customGlyphs_->SetSize(0, 0);
}

void TScCheckList::SetUseCustomGlyphs(bool v) {
  if (v == useCustomGlyphs_) return;
  useCustomGlyphs_ = v;
  GlyphsChanged();
}

void TScCheckList::GlyphsChanged() {
  glyphWidth_ = Strip()->Width() / glyphCount_;
  glyphHeight_ = Strip()->Height();
  UpdateItemHeight();
  Invalidate();
}

void TScCheckList::SetTransparentColor(TColor v) { StoreAndRepaint(*this, transparentColor_, v); }

bool TScCheckList::CanChange(int Index, TCheckBoxState NewState) {
  bool allow = true;
  if (OnChanging) OnChanging(this, Index, NewState, allow);
  return allow;
}

void TScCheckList::Change(int Index, TCheckBoxState NewState) {
  if (OnChange) OnChange(this, Index, NewState);
}

void TScCheckList::ToggleCheckState() {
  const int i = ItemIndex();
  if (i < 0 || i >= items_->Count() || !GetItemEnabled(i)) return;
  TCheckBoxState next = cbChecked;
  // With allowGrayed_ the cycle is unchecked, grayed, checked, unchecked. Without it, this switch
  // never leads to grayed, but an item already grayed still goes on to checked.
  switch (GetItemState(i)) {
    case cbUnchecked: next = allowGrayed_ ? cbGrayed : cbChecked; break;
    case cbChecked: next = cbUnchecked; break;
    case cbGrayed: next = cbChecked; break;
  }
  if (CanChange(i, next)) {
    SetItemState(i, next);
    togglePending_ = false;
    Change(i, next);
  } else {
    togglePending_ = false;
  }
}

void TScCheckList::Loaded() {
  TScTabbedListBox::Loaded();
  if ((ComponentState() & csDesigning) && items_->Count() > 0) Invalidate();
}

void TScCheckList::DestroyWnd() {
  if (items_->Count() > 0) {
    // Texts, packets, scroll position and selection are kept for CreateWnd to put back in the new
    // window. An empty list saves nothing, and CreateWnd then returns early.
    saved_ = std::make_unique<TPacketStringList>();
    saved_->AddStrings(*items_);
    savedTop_ = TopIndex();
    savedIndex_ = ItemIndex();
  }
  TScTabbedListBox::DestroyWnd();
}

void TScCheckList::CreateWnd() {
  TScTabbedListBox::CreateWnd();
  if (!saved_) return;
  std::unique_ptr<TPacketStringList> saved = std::move(saved_);
  items_->Clear();
  items_->AddStrings(*saved);
  SetTopIndex(savedTop_);
  SetItemIndex(savedIndex_);
}

void TScCheckList::DrawItem(int Index, TRect R, TOwnerDrawState State) {
  if (adding_) return;
  TCanvas* c = Canvas();
  const TColor face = Color();
  // The glyph's band is the list's own; the text part follows it.
  TRect band = R;
  band.Right = std::min(R.Right, R.Left + glyphWidth_ + 8);
  // The brush arrives in the colour meant for the text part, which may mark a selection, so it is
  // put back before that part is filled.
  const TColor brush = c->Brush()->Color();
  c->Brush()->SetColor(face);
  c->FillRect(band);
  c->Brush()->SetColor(brush);
  TRect text = R;
  text.Left = band.Right;
  c->FillRect(text);
  if (Index < 0 || Index >= items_->Count()) return;
  const TPacket& p = items_->Packet(Index);
  const int cell = p.Enabled ? p.State : 3 + p.State;
  TBitmap glyph(glyphWidth_, glyphHeight_);
  TCanvas* g = glyph.Canvas();
  g->Brush()->SetColor(face);
  g->FillRect(Rect(0, 0, glyphWidth_, glyphHeight_));
  g->CopyRect(Rect(0, 0, glyphWidth_, glyphHeight_), Strip()->Canvas(),
              Rect(cell * glyphWidth_, 0, (cell + 1) * glyphWidth_, glyphHeight_));
  // The strip's key colour shows as the list's colour.
  const TColor key = ColorToRGB(transparentColor_), faceRGB = ColorToRGB(face);
  for (int y = 0; y < glyphHeight_; ++y)
    for (int x = 0; x < glyphWidth_; ++x)
      if (g->Pixels(x, y) == key) g->SetPixels(x, y, faceRGB);
  c->Draw(text.Left - glyphWidth_ - 4, R.Top + (ItemHeight() - glyphHeight_) / 2, &glyph);
  if (!p.Enabled) c->Font()->SetColor(face == clGray ? clSilver : clGrayText);
  if (OnDrawItem)
    OnDrawItem(this, Index, text, State);
  else
    TScTabbedListBox::DrawTextItem(Index, text, State);
}

void TScCheckList::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) {
    const int i = ItemAtPos(Point(X, Y), true);
    if (i >= 0) {
      const TRect r = ItemRect(i);
      if (toggleOnItemClick_ || (X >= r.Left && X < r.Left + glyphWidth_ + 4)) {
        togglePending_ = true;
        // The current item is remembered so that MouseUp toggles only if the same one is still
        // current and the pointer is inside the list.
        toggleIndex_ = ItemIndex();
      }
    }
  }
  TScTabbedListBox::MouseDown(Button, Shift, X, Y);
}

void TScCheckList::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft && togglePending_) {
    togglePending_ = false;
    if (ItemIndex() == toggleIndex_ && PtInRect(ClientRect(), Point(X, Y))) ToggleCheckState();
  }
  TScTabbedListBox::MouseUp(Button, Shift, X, Y);
}

void TScCheckList::KeyDown(WORD& Key, TShiftState Shift) {
  // Space only arms the toggle here, so the repeats sent while it is held still cause a single
  // change, on release.
  if (Key == VK_SPACE) togglePending_ = true;
  toggleIndex_ = ItemIndex();
  TScTabbedListBox::KeyDown(Key, Shift);
}

void TScCheckList::KeyUp(WORD& Key, TShiftState Shift) {
  if (Key == VK_SPACE && togglePending_) ToggleCheckState();
  TScTabbedListBox::KeyUp(Key, Shift);
}

void TScCheckList::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_CHAR:
      // Space checks; it does not search.
      if (M.WParam == ' ') return;
      break;
    case CM_ENABLEDCHANGED:
      TScTabbedListBox::Dispatch(M);
      // The setting of the whole list replaces each item's own flag, whatever SetItemEnabled
      // stored before.
      for (int i = 0; i < items_->Count(); ++i) items_->Packet(i).Enabled = Enabled();
      Invalidate();
      return;
    case CM_FONTCHANGED:
      TScTabbedListBox::Dispatch(M);
      UpdateItemHeight();
      return;
    default:
      break;
  }
  TScTabbedListBox::Dispatch(M);
}
