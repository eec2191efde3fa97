#include "controls/sc/ScToolbar.h"

#include <algorithm>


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
  if (!(ComponentState() & csLoading)) SetBounds(Left(), Top(), Height(), Width());
}

void TScSpacer::Paint() {
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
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
  if (useHotGlyph_) hotShown_ = true;
}

void TScToolbarButton::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_MOUSEENTER:
      mouseOver_ = true;
      TSpeedButton::Dispatch(M);
      MouseEnter();
      if (useHotGlyph_) {
        if (hotShown_) {
          hotShown_ = false;
        } else {
          hotShown_ = true;
          savedGlyph_->Assign(*Glyph());
          savedNumGlyphs_ = static_cast<BYTE>(NumGlyphs());
          SetGlyph(*hotGlyph_);
          SetNumGlyphs(hotNumGlyphs_ > 0 ? hotNumGlyphs_ : 1);
        }
      }
      Repaint();
      return;
    case CM_MOUSELEAVE:
      TSpeedButton::Dispatch(M);
      MouseLeave();
      mouseOver_ = false;
      if (useHotGlyph_) {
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
  TScCustomPanel::SetAlign(alTop);
  AdjustStyle(alTop);
}

TScToolbar::~TScToolbar() = default;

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
    TSides sides{A == alBottom ? sdBottom : A == alLeft ? sdLeft : A == alRight ? sdRight : sdTop};
    SetBorderByStyle(fsNone, showDivider_ ? fsGroove : fsNone, sides, TSides{});
  } else {
    TSides frame{A == alBottom ? sdTop : A == alLeft ? sdRight : A == alRight ? sdLeft : sdBottom};
    SetBorderByStyle(fsNone, fsPopup, AllSides, frame);
  }
}

void TScToolbar::SetBorderInner(TFrameStyle v) {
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
    TScCustomPanel::SetBorderOuter(v ? fsGroove : fsNone);
    styling_ = false;
  }
  Invalidate();
}

void TScToolbar::SetAlign(TAlign v) {
  if (autoStyle_) AdjustStyle(v);
  TScCustomPanel::SetAlign(v);
  if (autoResize_) {
    if (v == alLeft || v == alRight) SetWidth(32);
    else SetHeight(32);
    PositionControls();
  }
}

void TScToolbar::SetAutoResize(bool v) { StoreAndPlace(autoResize_, v); }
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
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* s = dynamic_cast<TScSpacer*>(Controls(i))) s->SetOrientation(v);
  PositionControls();
}

int TScToolbar::AddControl(TControl* c) {
  int i = IndexOf(c);
  if (i >= 0) return i;
  list_.push_back(c);
  return static_cast<int>(list_.size()) - 1;
}

int TScToolbar::IndexOf(TControl* c) const {
  auto it = std::find(list_.begin(), list_.end(), c);
  return it == list_.end() ? -1 : static_cast<int>(it - list_.begin());
}

int TScToolbar::RemoveControl(TControl* c) {
  int i = IndexOf(c);
  if (i >= 0) list_.erase(list_.begin() + i);
  return i;
}

void TScToolbar::SetToolbarControlNames(const std::vector<String>& names) {
  storedNames_ = std::make_unique<std::vector<String>>();
  for (const String& n : names) {
    bool seen = std::any_of(storedNames_->begin(), storedNames_->end(),
                            [&](const String& s) { return SameText(s, n); });
    if (!seen) storedNames_->push_back(n);
  }
}

std::vector<String> TScToolbar::ToolbarControlNames() const {
  std::vector<String> names;
  for (TControl* c : list_) names.push_back(c->Name());
  return names;
}

void TScToolbar::Loaded() {
  TScCustomPanel::Loaded();
  if (!storedNames_) {
    for (int i = 0; i < ControlCount(); ++i) AddControl(Controls(i));
  } else {
    bool changed = false;
    for (const String& n : *storedNames_) {
      TComponent* found = Owner() ? Owner()->FindComponent(n) : nullptr;
      auto* c = dynamic_cast<TControl*>(found);
      if (!c) continue;
      if (c->Parent() == this) AddControl(c);
      else {
        RemoveControl(c);
        changed = true;
      }
    }
    if (changed)
      for (int i = 0; i < ControlCount(); ++i) AddControl(Controls(i));
    storedNames_.reset();
  }
  PositionControls();
  if (autoStyle_) AdjustStyle(Align());
}

void TScToolbar::AlignControls(TControl* AControl, TRect&) {
  if (ComponentState() & csLoading) return;
  if (AControl && AControl->Parent() == this) AddControl(AControl);
  PositionControls();
}

void TScToolbar::Notification(TComponent* AComponent, TOperation Operation) {
  TScCustomPanel::Notification(AComponent, Operation);
  if (Operation != opRemove || AComponent == this || (ComponentState() & csDestroying)) return;
  if (auto* c = dynamic_cast<TControl*>(AComponent); c && RemoveControl(c) >= 0) PositionControls();
}

void TScToolbar::PositionControl(int Index, int Row, int& Offset) {
  TControl* c = list_[static_cast<size_t>(Index)];
  const int size = CalculateRowHeight(Row);
  if (orientation_ == orHorizontal) {
    const int top = (Row - 1) * size + topMargin_ + rowHeight_ / 2 - c->Height() / 2;
    c->SetBounds(Offset, top, c->Width(), c->Height());
    Offset += c->Width();
  } else {
    const int left = (Row - 1) * size + margin_ + rowHeight_ / 2 - c->Width() / 2;
    c->SetBounds(left, Offset, c->Width(), c->Height());
    Offset += c->Height();
  }
}

void TScToolbar::PositionControls() {
  if (positioning_ || (ComponentState() & csLoading)) return;
  positioning_ = true;
  const bool horizontal = orientation_ == orHorizontal;
  const bool designing = (ComponentState() & csDesigning) != 0;
  int offset = margin_, row = 1, widest = 0;
  bool first = true;
  for (int i = 0; i < static_cast<int>(list_.size()); ++i) {
    TControl* c = list_[static_cast<size_t>(i)];
    if (c->Parent() != this) continue;  // on its way out
    if (!designing && !c->Visible()) continue;
    const int extent = horizontal ? c->Width() : c->Height();
    const int room = horizontal ? Width() : Height();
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
      if ((a == alLeft || a == alRight) && widest > 0) w = margin_ + widest;
      else if (a == alTop || a == alBottom) h = rowHeight_ * row + 2 * topMargin_;
    } else {
      if ((a == alTop || a == alBottom) && widest > 0) h = margin_ + widest;
      else if (a == alLeft || a == alRight) w = rowHeight_ * row + topMargin_ + 2;
    }
    if (w != Width() || h != Height()) {
      SetBounds(Left(), Top(), w, h);
      Invalidate();
    }
  }
  positioning_ = false;
}

void TScToolbar::UpdateButtonSize(int W, int H, bool ShowCaptions) {
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* b = dynamic_cast<TScToolbarButton*>(Controls(i))) {
      b->SetBounds(b->Left(), b->Top(), W, H);
      b->SetShowCaption(ShowCaptions);
      b->SetLayout(ShowCaptions && H > 30 ? blGlyphTop : blGlyphLeft);
    }
  SetRowHeight(orientation_ == orHorizontal ? H : W);
  PositionControls();
}

void TScToolbar::Paint() {
  TScCustomPanel::Paint();
  const int bw = background_->Width(), bh = background_->Height();
  if (bw <= 0 || bh <= 0) return;
  TRect r = GetControlRect();
  FixClientRect(r, true);
  TCanvas* c = Canvas();
  const TRect saved = c->ClipRect();
  c->IntersectClipRect(r);
  const int cols = (ClientWidth() + bw - 1) / bw, rows = (ClientHeight() + bh - 1) / bh;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) c->Draw(r.Left + x * bw, r.Top + y * bh, background_.get());
  c->SetClipRect(saved);
}

void TScToolbar::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_VISIBLECHANGED:
      TScCustomPanel::Dispatch(M);
      if (OnVisibleChanged) OnVisibleChanged(this);
      return;
    case CM_CONTROLLISTCHANGE:
      TScCustomPanel::Dispatch(M);
      if (M.LParam == 0 && RemoveControl(reinterpret_cast<TControl*>(M.WParam)) >= 0) PositionControls();
      return;
    default:
      TScCustomPanel::Dispatch(M);
  }
}

void TScToolbarButton::ActionChange(TObject* Sender, bool CheckDefaults) {
  const String noted = TControl::Caption();
  TSpeedButton::ActionChange(Sender, CheckDefaults);
  if (ignoreActionCaption_) {
    TControl::SetCaption(noted);
  } else if (!showCaption_) {
    // A hidden caption stays hidden: the action's text is kept aside.
    hiddenCaption_ = TControl::Caption();
    TControl::SetCaption(String());
  }
}
