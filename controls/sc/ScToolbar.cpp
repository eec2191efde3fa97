/*
 * Lays out a toolbar's child controls in rows, following an ordered list the toolbar keeps itself,
 * and implements the spacer and hot-tracking button used on it. Controls join that list in
 * AlignControls or Loaded and leave it through Notification or CM_CONTROLLISTCHANGE.
 * PositionControls then walks the list, places the controls and, with AutoResize, fits the toolbar
 * to its rows. It does nothing while a description is loading, so Loaded first turns the stored
 * names into controls and lays out afterwards. The flags positioning_ and styling_ mark changes
 * the toolbar makes itself, so that they neither start another layout nor end the automatic border
 * style.
 */
#include "controls/sc/ScToolbar.h"

#include "controls/sc/Scgrafx.h"
#include "platform/runtime/typinfo.h"

#include <algorithm>
#include <typeindex>


// The look of today's controls (flat groove divider) is always on here.
namespace {
constexpr bool kNewStyleControls = true;
}

// ------------------------------------------------------------------- spacer

TScSpacer::TScSpacer(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(Left(), Top(), 8, 25); }

void TScSpacer::SetGrooved(bool v) {
  if (v == grooved_) return;
  grooved_ = v;
  Invalidate();
}

void TScSpacer::SetOrientation(TOrientation v) {
  if (v == orientation_) return;
  orientation_ = v;
  // A spacer of the default 8 by 25 becomes 25 by 8. While loading, the size being read already
  // belongs to the orientation being read, so it must not be swapped.
  if (!(ComponentState() & csLoading)) SetBounds(Left(), Top(), Height(), Width());
}

void TScSpacer::Paint() {
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  // Without the groove a spacer is a plain gap; only the designer outlines it, so that it can be
  // found there.
  if (!grooved_) {
    if (ComponentState() & csDesigning) {
      c->Pen()->SetStyle(psDot);
      c->Pen()->SetColor(clBlack);
      c->Brush()->SetStyle(bsClear);
      c->Rectangle(r);
    }
    return;
  }
  const int w = r.Right - r.Left, h = r.Bottom - r.Top;
  c->Pen()->SetStyle(psSolid);
  // The longer side picks the direction of the line, not orientation_, and a square gets a
  // vertical one. At 8 by 25 the shadow falls at x = 8 / 2 - 1 = 3 and the highlight beside it at
  // 4.
  if (w > h) {
    const int y = r.Top + h / 2 - 1;
    c->Pen()->SetColor(clBtnShadow);
    c->MoveTo(r.Left + 1, y);
    c->LineTo(r.Right, y);
    c->Pen()->SetColor(clBtnHighlight);
    c->MoveTo(r.Left + 1, y + 1);
    c->LineTo(r.Right, y + 1);
  } else {
    const int x = r.Left + w / 2 - 1;
    c->Pen()->SetColor(clBtnShadow);
    c->MoveTo(x, r.Top + 1);
    c->LineTo(x, r.Bottom);
    c->Pen()->SetColor(clBtnHighlight);
    c->MoveTo(x + 1, r.Top + 1);
    c->LineTo(x + 1, r.Bottom);
  }
}

// ----------------------------------------------------------- toolbar button

TScToolbarButton::TScToolbarButton(TComponent* AOwner)
    : TSpeedButton(AOwner), hotGlyph_(std::make_unique<TBitmap>()), savedGlyph_(std::make_unique<TBitmap>()) {
  SetFlat(true);
}

void TScToolbarButton::SetHotGlyph(const TBitmap& v) {
  hotGlyph_->Assign(v);
  useHotGlyph_ = true;
  // A strip of square images counts its images (up to four).
  const int h = hotGlyph_->Height(), w = hotGlyph_->Width();
  // A 48 by 16 strip gives 3 images; 80 by 16 would give 5, more than a button can use, and counts
  // as 1. If the width is no multiple of the height, the earlier count stays.
  if (h != 0 && w % h == 0) hotNumGlyphs_ = static_cast<TNumGlyphs>(w / h < 5 ? w / h : 1);
  Invalidate();
}

void TScToolbarButton::SetHotNumGlyphs(TNumGlyphs v) {
  if (v == hotNumGlyphs_) return;
  hotNumGlyphs_ = v;
  Invalidate();
}

void TScToolbarButton::SetCaption(const String& v) {
  if (showCaption_) {
    SetText(v);
  } else {
    hiddenCaption_ = v;
    SetText("");
  }
}

void TScToolbarButton::SetShowCaption(bool v) {
  // Needed for more than speed: hiding twice would overwrite hiddenCaption_ with the caption that
  // is already empty.
  if (v == showCaption_) return;
  showCaption_ = v;
  if (v) {
    SetText(hiddenCaption_);
  } else {
    hiddenCaption_ = Caption();
    SetText("");
  }
  Invalidate();
}

void TScToolbarButton::MouseEnter() {
  if (OnMouseEnter) OnMouseEnter(this);
}

void TScToolbarButton::MouseLeave() {
  if (OnMouseLeave) OnMouseLeave(this);
}

void TScToolbarButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TSpeedButton::MouseDown(Button, Shift, X, Y);
  // Makes the next CM_MOUSEENTER, should it come without a leave in between, keep the glyph as it
  // is.
  if (useHotGlyph_) hotShown_ = true;
}

void TScToolbarButton::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_MOUSEENTER:
      mouseOver_ = true;
      TSpeedButton::Dispatch(M);
      MouseEnter();
      if (useHotGlyph_) {
        // With the hot picture already showing, another swap would save that picture as the
        // button's own, so this enter only clears the flag.
        if (hotShown_) {
          hotShown_ = false;
        } else {
          hotShown_ = true;
          savedGlyph_->Assign(*Glyph());
          savedNumGlyphs_ = static_cast<BYTE>(NumGlyphs());
          SetGlyph(*hotGlyph_);
          // A count of 0 means none was worked out or set, and the picture is then taken as a
          // single image.
          SetNumGlyphs(hotNumGlyphs_ > 0 ? hotNumGlyphs_ : 1);
        }
      }
      Repaint();
      return;
    case CM_MOUSELEAVE:
      TSpeedButton::Dispatch(M);
      MouseLeave();
      // Cleared after MouseLeave, so a handler of OnMouseLeave still reads MouseOver as true.
      mouseOver_ = false;
      if (useHotGlyph_) {
        // A nonzero count also marks that a glyph was saved. When UseHotGlyph is turned on with
        // the pointer already over the button, nothing was saved, and the button keeps its glyph.
        if (savedNumGlyphs_ != 0) {
          SetGlyph(*savedGlyph_);
          SetNumGlyphs(savedNumGlyphs_);
          savedNumGlyphs_ = 0;
        }
        hotShown_ = false;
      }
      Repaint();
      return;
    case CM_DIALOGCHAR:
      // An accelerator acts as a click. A grouped button flips its Down state first, since Click
      // is called directly without the mouse handling that would do so. A hidden caption leaves
      // Caption() empty, so its accelerator does not respond.
      if (IsAccel(static_cast<char32_t>(M.WParam), Caption()) && Enabled() && Visible() && Parent() &&
          Parent()->Showing()) {
        if (GroupIndex() > 0) {
          SetDown(!Down());
          if (Down()) Repaint();
        }
        Click();
        M.Result = 1;
        return;
      }
      break;
    default:
      break;
  }
  TSpeedButton::Dispatch(M);
}

// ------------------------------------------------------------------ toolbar

TScToolbar::TScToolbar(TComponent* AOwner) : TScCustomPanel(AOwner), background_(std::make_unique<TBitmap>()) {
  SetBorderWidth(0);
  SetShowDockClientCaptions(false);
  SetFullRepaint(false);
  SetBounds(Left(), Top(), 32, 32);
  // The base setter is named on purpose: the toolbar's own SetAlign goes on to PositionControls,
  // which makes the control list, and during construction a descendant's CreateToolbarControlList
  // would not be reached.
  TScCustomPanel::SetAlign(alTop);
  AdjustStyle(alTop);
}

TScToolbar::~TScToolbar() = default;

// Applies a whole border as part of the automatic style. The toolbar's own setters take a change
// as explicit and clear autoStyle_ unless styling_ is set, hence the base calls and the flag
// around them.
void TScToolbar::SetBorderByStyle(TFrameStyle inner, TFrameStyle outer, TSides sides, TSides frame) {
  styling_ = true;
  TScCustomPanel::SetBorderInner(inner);
  TScCustomPanel::SetBorderOuter(outer);
  TScCustomPanel::SetBorderSides(sides);
  TScCustomPanel::SetFrameSides(frame);
  styling_ = false;
}

void TScToolbar::AdjustStyle(TAlign A) {
  if (kNewStyleControls) {
    // The divider lies on the side the toolbar is aligned to: alLeft gives sdLeft. Alignments
    // without a side of their own, such as alNone and alClient, are treated like alTop.
    TSides sides{A == alBottom ? sdBottom : A == alLeft ? sdLeft : A == alRight ? sdRight : sdTop};
    SetBorderByStyle(fsNone, showDivider_ ? fsGroove : fsNone, sides, TSides{});
  } else {
    TSides frame{A == alBottom ? sdTop : A == alLeft ? sdRight : A == alRight ? sdLeft : sdBottom};
    SetBorderByStyle(fsNone, fsPopup, AllSides, frame);
  }
}

void TScToolbar::SetBorderInner(TFrameStyle v) {
  // Assigning the value already in force leaves autoStyle_ on; the other three border setters
  // behave the same way.
  if (v == BorderInner()) return;
  TScCustomPanel::SetBorderInner(v);
  if (!styling_) autoStyle_ = false;
}

void TScToolbar::SetBorderOuter(TFrameStyle v) {
  if (v == BorderOuter()) return;
  TScCustomPanel::SetBorderOuter(v);
  if (!styling_) autoStyle_ = false;
}

void TScToolbar::SetBorderSides(TSides v) {
  if (v == BorderSides()) return;
  TScCustomPanel::SetBorderSides(v);
  if (!styling_) autoStyle_ = false;
}

void TScToolbar::SetFrameSides(TSides v) {
  if (v == FrameSides()) return;
  TScCustomPanel::SetFrameSides(v);
  if (!styling_) autoStyle_ = false;
}

void TScToolbar::SetShowDivider(bool v) {
  showDivider_ = v;
  if (kNewStyleControls) {
    styling_ = true;
    // Only the outer frame changes, the sides stay. This applies whether or not autoStyle_ is on,
    // and does not count as an explicit border.
    TScCustomPanel::SetBorderOuter(v ? fsGroove : fsNone);
    styling_ = false;
  }
  Invalidate();
}

void TScToolbar::SetAlign(TAlign v) {
  // The new side is passed along because Align() still returns the old one until the base setter
  // has run.
  if (autoStyle_) AdjustStyle(v);
  TScCustomPanel::SetAlign(v);
  if (autoResize_) {
    if (v == alLeft || v == alRight) SetWidth(32);
    else SetHeight(32);
    PositionControls();
  }
}

void TScToolbar::SetAutoResize(bool v) { StoreAndPlace(autoResize_, v); }

void TScToolbar::SetParent(TWinControl* AParent) {
  TScCustomPanel::SetParent(AParent);
  // Passes the field itself, so a host that sizes its toolbars switches AutoResize off in place.
  // Moving to another parent later does not switch it on again.
  CheckAutoResize(autoResize_);
}

void TScToolbar::CheckAutoResize(bool& Value) {
  if (!Parent()) return;
  // By the registered name of the parent's own class: the hosts that size
  // their toolbars themselves.
  const TClassInfo* info = FindClassInfo(std::type_index(typeid(*Parent())));
  if (info && (info->ClassName == "TPageScroller" || info->ClassName == "TToolbar")) Value = false;
}
void TScToolbar::SetMargin(int v) { StoreAndPlace(margin_, v); }
void TScToolbar::SetTopMargin(int v) { StoreAndPlace(topMargin_, v); }
void TScToolbar::SetRowHeight(int v) { StoreAndPlace(rowHeight_, v); }
void TScToolbar::SetWrapControls(bool v) { StoreAndPlace(wrapControls_, v); }

void TScToolbar::SetBackground(const TBitmap& v) {
  background_->Assign(v);
  Invalidate();
}

void TScToolbar::SetOrientation(TOrientation v) {
  if (v == orientation_) return;
  orientation_ = v;
  // Spacers turn before the layout, because turning swaps their width and height and
  // PositionControls measures with those.
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* s = dynamic_cast<TScSpacer*>(Controls(i))) s->SetOrientation(v);
  PositionControls();
}

// ------------------------------------------------------------ control list

TScToolbarControlList::~TScToolbarControlList() = default;

// The one place where list entries are made, so a descendant can return its own entry type and
// carry its extra data over in AssignElements.
std::unique_ptr<TScToolbarControl> TScToolbarControlList::CreateToolBarControl() {
  return std::make_unique<TScToolbarControl>();
}

int TScToolbarControlList::Find(const Items_& items, const String& Name) {
  for (size_t i = 0; i < items.size(); ++i)
    if (SameText(items[i]->Name, Name)) return static_cast<int>(i);
  return -1;
}

int TScToolbarControlList::AddControl(TControl* c) {
  // Matches by pointer only; an entry added by name alone is not recognised as this control.
  int i = IndexOf(c);
  if (i >= 0) return i;
  auto item = CreateToolBarControl();
  item->Control = c;
  item->Name = c->Name();
  items_.push_back(std::move(item));
  return Count() - 1;
}

int TScToolbarControlList::AddControlName(const String& Name) {
  int i = IndexOfName(Name);
  if (i >= 0) return i;
  auto item = CreateToolBarControl();
  item->Name = Name;
  items_.push_back(std::move(item));
  return Count() - 1;
}

int TScToolbarControlList::IndexOf(const TControl* c) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->Control == c) return static_cast<int>(i);
  return -1;
}

int TScToolbarControlList::IndexOfName(const String& Name) const { return Find(items_, Name); }

int TScToolbarControlList::RemoveControl(const TControl* c) {
  int i = IndexOf(c);
  if (i >= 0) items_.erase(items_.begin() + i);
  return i;
}

int TScToolbarControlList::RemoveControlName(const String& Name) {
  int i = IndexOfName(Name);
  if (i >= 0) items_.erase(items_.begin() + i);
  return i;
}

// Replaces names stored earlier. A repeated name keeps its first place, so Save, Open, SAVE leaves
// Save, Open. Even an empty set of names makes HasStored true.
void TScToolbarControlList::ReadControl(const std::vector<String>& Names) {
  stored_ = std::make_unique<Items_>();
  for (const String& n : Names) {
    if (Find(*stored_, n) >= 0) continue;
    auto item = CreateToolBarControl();
    item->Name = n;
    stored_->push_back(std::move(item));
  }
}

std::vector<String> TScToolbarControlList::WriteControl() const {
  std::vector<String> names;
  // The control's present name goes before the copy taken in AddControl, so a control renamed
  // since then is written under its new name.
  for (const auto& item : items_) names.push_back(item->Control ? item->Control->Name() : item->Name);
  return names;
}

std::unique_ptr<TScToolbarControlList> TScToolbar::CreateToolbarControlList() {
  return std::make_unique<TScToolbarControlList>(this);
}

TScToolbarControlList* TScToolbar::ControlList() {
  // Made on demand rather than in the constructor, so that a descendant's override of the factory
  // is the one called.
  if (!list_) list_ = CreateToolbarControlList();
  return list_.get();
}

void TScToolbar::SetBiDiMode(TBiDiMode v) {
  if (v == BiDiMode()) return;
  TScCustomPanel::SetBiDiMode(v);
  PositionControls();
}

void TScToolbar::Loaded() {
  TScCustomPanel::Loaded();
  TScToolbarControlList* list = ControlList();
  if (!list->HasStored()) {
    for (int i = 0; i < ControlCount(); ++i) list->AddControl(Controls(i));
  } else {
    bool changed = false;
    for (int s = 0; s < list->StoredCount(); ++s) {
      TScToolbarControl* stored = list->Stored(s);
      // Names are looked up among the components of the toolbar's owner; one that is not found
      // there, or is no control, is passed over.
      TComponent* found = Owner() ? Owner()->FindComponent(stored->Name) : nullptr;
      auto* c = dynamic_cast<TControl*>(found);
      if (!c) continue;
      if (c->Parent() == this) {
        list->Items(list->AddControl(c))->AssignElements(stored);
      } else {
        list->RemoveControlName(stored->Name);
        changed = true;
      }
    }
    // A stored control that sits on another parent makes this pass append the children not yet
    // listed. With A, X, B stored, X living elsewhere and C an unstored child, an empty list
    // becomes A, B, C.
    if (changed)
      for (int i = 0; i < ControlCount(); ++i) list->AddControl(Controls(i));
    list->DropStored();
  }
  // Has to follow the base Loaded, which ends the loading state; before that the layout returns at
  // once.
  PositionControls();
  if (autoStyle_) AdjustStyle(Align());
}

void TScToolbar::AlignControls(TControl* AControl, TRect&) {
  // While loading, children arrive in creation order; listing them now would spoil the stored
  // order that Loaded applies.
  if (ComponentState() & csLoading) return;
  // A new child takes the last place in the order, while one already listed keeps its own. The
  // base alignment is not called, so the list alone decides positions.
  if (AControl && AControl->Parent() == this) AddControl(AControl);
  PositionControls();
}

void TScToolbar::Notification(TComponent* AComponent, TOperation Operation) {
  TScCustomPanel::Notification(AComponent, Operation);
  // When the toolbar itself is being destroyed, its children go with it and a new layout would be
  // pointless.
  if (Operation != opRemove || AComponent == this || (ComponentState() & csDestroying)) return;
  if (auto* c = dynamic_cast<TControl*>(AComponent); c && RemoveControl(c) >= 0) PositionControls();
}

// Centres one control across its row and moves Offset past it. With row height 25 and top margin
// 2, a control 21 high in row 2 gets top = 25 + 2 + 12 - 10 = 29. In a reading direction other
// than left to right, Offset counts from the right edge: width 200, control 23, offset 4 gives
// left 173.
void TScToolbar::PositionControl(int Index, int Row, int& Offset) {
  TControl* c = ControlList()->Items(Index)->Control;
  const int size = CalculateRowHeight(Row);
  if (orientation_ == orHorizontal) {
    const int top = (Row - 1) * size + topMargin_ + rowHeight_ / 2 - c->Height() / 2;
    const int left = c->BiDiMode() == bdLeftToRight ? Offset : Width() - c->Width() - Offset;
    c->SetBounds(left, top, c->Width(), c->Height());
    Offset += c->Width();
  } else {
    const int left = (Row - 1) * size + margin_ + rowHeight_ / 2 - c->Width() / 2;
    c->SetBounds(left, Offset, c->Width(), c->Height());
    Offset += c->Height();
  }
}

void TScToolbar::PositionControls() {
  // Moving children or resizing the toolbar can come back here through AlignControls; positioning_
  // stops that. Any new exit further down must clear the flag, or the toolbar would never lay out
  // again.
  if (positioning_ || (ComponentState() & csLoading)) return;
  positioning_ = true;
  const bool horizontal = orientation_ == orHorizontal;
  const bool designing = (ComponentState() & csDesigning) != 0;
  int offset = margin_, row = 1, widest = 0;
  bool first = true;
  TScToolbarControlList* list = ControlList();
  for (int i = 0; i < list->Count(); ++i) {
    TControl* c = list->Items(i)->Control;
    if (!c || c->Parent() != this) continue;  // named only, or on its way out
    // Hidden controls take no room at run time, but keep their place in the designer, where they
    // are still shown.
    if (!designing && !c->Visible()) continue;
    const int extent = horizontal ? c->Width() : c->Height();
    const int room = horizontal ? Width() : Height();
    // In a toolbar 100 wide with margin 4, controls 30 wide start at 4, 34 and 64; a fourth would
    // end at 124, beyond 96, and wraps. The first control never wraps, so one too wide for the
    // toolbar does not leave an empty row above it.
    if (wrapControls_ && !first && room - margin_ < offset + extent) {
      widest = std::max(widest, offset);
      offset = margin_;
      ++row;
    }
    first = false;
    PositionControl(i, row, offset);
  }
  if (autoResize_) {
    const TAlign a = Align();
    int w = Width(), h = Height();
    if (horizontal) {
      // Along the rows the size is fitted only after a wrap, as widest stays 0 until then. Across
      // them it follows the row count: with height 25 and top margin 2, one row gives 29 and two
      // give 54.
      if ((a == alLeft || a == alRight) && widest > 0) w = margin_ + widest;
      else if (a == alTop || a == alBottom) h = rowHeight_ * row + 2 * topMargin_;
    } else {
      if ((a == alTop || a == alBottom) && widest > 0) h = margin_ + widest;
      else if (a == alLeft || a == alRight) w = rowHeight_ * row + topMargin_ + 2;
    }
    if (w != Width() || h != Height()) {
      SetBounds(Left(), Top(), w, h);
      Invalidate();
      TellParentOfSize();
    }
  }
  positioning_ = false;
}

void TScToolbar::VisibleChanged() {
  if (OnVisibleChanged) OnVisibleChanged(this);
}

void TScToolbar::TellParentOfSize() {
  TWinControl* p = Parent();
  if (!p || !p->HandleAllocated()) return;
  const TClassInfo* info = FindClassInfo(std::type_index(typeid(*p)));
  if (info && info->ClassName == "TControlBar") return;
  // The parent gets its own current size and window state again, so it realigns without taking the
  // message for a change of state. Posting defers this until the present layout is done.
  const WPARAM kind = IsZoomed(p->Handle()) ? SIZE_MAXIMIZED : IsIconic(p->Handle()) ? SIZE_MINIMIZED : SIZE_RESTORED;
  PostMessage(p->Handle(), WM_SIZE, kind, MakeLParam(p->Width(), p->Height()));
}

void TScToolbar::UpdateButtonSize(int W, int H, bool ShowCaptions) {
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* b = dynamic_cast<TScToolbarButton*>(Controls(i))) {
      b->SetBounds(b->Left(), b->Top(), W, H);
      b->SetShowCaption(ShowCaptions);
      // The glyph goes above the caption only from a height of 31; at 30 or less they stand side
      // by side.
      b->SetLayout(ShowCaptions && H > 30 ? blGlyphTop : blGlyphLeft);
    }
  SetRowHeight(orientation_ == orHorizontal ? H : W);
  // SetRowHeight does nothing when the row height is unchanged, yet the buttons may have a new
  // width, so the layout is run here as well.
  PositionControls();
}

void TScToolbar::Paint() {
  TScCustomPanel::Paint();
  const int bw = background_->Width(), bh = background_->Height();
  // Also keeps the divisions below from dividing by zero when no background is set.
  if (bw <= 0 || bh <= 0) return;
  TRect r = GetControlRect();
  FixClientRect(r, true);
  TCanvas* c = Canvas();
  const TRect saved = c->ClipRect();
  c->IntersectClipRect(r);
  // Rounds up so that a partial tile covers the rest: a client width of 100 with tiles 32 wide
  // takes 131 / 32 = 4 columns. The clip keeps the surplus off the border.
  const int cols = (ClientWidth() + bw - 1) / bw, rows = (ClientHeight() + bh - 1) / bh;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) c->Draw(r.Left + x * bw, r.Top + y * bh, background_.get());
  c->SetClipRect(saved);
}

void TScToolbar::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_VISIBLECHANGED:
      TScCustomPanel::Dispatch(M);
      VisibleChanged();
      return;
    case CM_CONTROLLISTCHANGE:
      TScCustomPanel::Dispatch(M);
      // LParam 0 announces a child leaving, which includes a move to another parent, where the
      // control lives on and Notification gets no opRemove.
      if (M.LParam == 0 && RemoveControl(reinterpret_cast<TControl*>(M.WParam)) >= 0) PositionControls();
      return;
    default:
      TScCustomPanel::Dispatch(M);
  }
}

void TScToolbarButton::ActionChange(TObject* Sender, bool CheckDefaults) {
  // Read before the base call, which may replace the caption with the action's.
  const String noted = TControl::Caption();
  TSpeedButton::ActionChange(Sender, CheckDefaults);
  Scgrafx::GlyphFromActionImage(Sender, Glyph());
  if (ignoreActionCaption_) {
    // Goes past the button's own SetCaption: with the caption hidden, that would put the empty
    // text noted above into hiddenCaption_ and lose the one kept there.
    TControl::SetCaption(noted);
  } else if (!showCaption_) {
    // A hidden caption stays hidden: the action's text is kept aside.
    hiddenCaption_ = TControl::Caption();
    TControl::SetCaption(String());
  }
}
