// The header control and its sections.
#include "platform/visual/headerctrl.h"

#include <algorithm>

#include "platform/runtime/typinfo.h"
#include "platform/visual/typinfo_controls.h"

THeaderSection::THeaderSection(TCollection* Collection) : TCollectionItem(Collection) {}

void THeaderSection::SetText(const String& v) {
  text_ = v;
  Changed(false);
}

// The width is held between the two limits. SetMinWidth leaves maxWidth_ alone, so the minimum can
// exceed the maximum; std::clamp is undefined for such bounds, hence the inner max. With a minimum
// of 200 and a maximum of 100 the width becomes 200.
void THeaderSection::SetWidth(int v) {
  width_ = std::clamp(v, minWidth_, std::max(minWidth_, maxWidth_));
  Changed(true);
}

// A negative minimum counts as 0. A section narrower than the new minimum grows to it: at the
// starting width of 50, a minimum of 80 makes it 80.
void THeaderSection::SetMinWidth(int v) {
  minWidth_ = std::max(0, v);
  if (width_ < minWidth_) SetWidth(minWidth_);
}

// A maximum below the minimum is raised to it: with a minimum of 20, asking for 10 stores 20.
void THeaderSection::SetMaxWidth(int v) {
  maxWidth_ = std::max(minWidth_, v);
  if (width_ > maxWidth_) SetWidth(maxWidth_);
}

void THeaderSection::SetAlignment(TAlignment v) {
  alignment_ = v;
  Changed(false);
}

void THeaderSection::SetStyle(THeaderSectionStyle v) {
  style_ = v;
  Changed(false);
}

// The position is not stored but summed from the widths of the sections before, so sizing one
// moves the later ones. Widths 50, 80 and 30 put the third at 130.
int THeaderSection::Left() const {
  int x = 0;
  for (int i = 0; i < Index(); ++i) x += static_cast<THeaderSection*>(Collection()->Items(i))->Width();
  return x;
}

THeaderControl::THeaderControl(TComponent* AOwner)
    : TCustomControl(AOwner), sections_(std::make_unique<THeaderSections>(this)) {
  ControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
  SetColor(clBtnFace);
  SetBounds(0, 0, 200, 17);
  SetAlign(alTop);
  sections_->OnUpdate = [this](TCollectionItem*) { Invalidate(); };
}

// The handler captures this control, so it is cleared first: no update raised while the sections
// are destroyed may reach Invalidate on a control being torn down.
THeaderControl::~THeaderControl() { sections_->OnUpdate = nullptr; }

// The right edge belongs to the next section, so a section of width 0 is never found here.
int THeaderControl::SectionAt(int X) const {
  for (int i = 0; i < sections_->Count(); ++i) {
    THeaderSection* s = sections_->Items(i);
    if (X >= s->Left() && X < s->Right()) return i;
  }
  return -1;
}

int THeaderControl::EdgeAt(int X) const {
  // The last edge under the point wins, so that a section sized to nothing
  // can be pulled out again.
  int found = -1;
  // With widths 50 and 0 both edges lie at 50, and a point at 48 gives section 1.
  for (int i = 0; i < sections_->Count(); ++i)
    if (std::abs(X - sections_->Items(i)->Right()) <= 3) found = i;
  return found;
}

void THeaderControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  // Edges are tried before sections, so a press within 3 pixels of an edge starts sizing, never a
  // click.
  int edge = EdgeAt(X);
  if (edge >= 0) {
    tracking_ = edge;
    trackStartX_ = X;
    trackStartW_ = sections_->Items(edge)->Width();
    if (OnSectionTrack) OnSectionTrack(this, sections_->Items(edge), trackStartW_, tsTrackBegin);
    return;
  }
  int s = SectionAt(X);
  if (s >= 0 && sections_->Items(s)->AllowClick()) {
    pressed_ = s;
    Invalidate();
  }
}

void THeaderControl::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  if (tracking_ >= 0) {
    THeaderSection* s = sections_->Items(tracking_);
    // The width comes from the whole distance since the press, not from step to step, so the edge
    // meets the pointer again after it went past a limit. Width 50 grabbed at 50 and moved to 80
    // gives 80.
    int w = std::clamp(trackStartW_ + X - trackStartX_, s->MinWidth(), std::max(s->MinWidth(), s->MaxWidth()));
    if (OnSectionTrack) OnSectionTrack(this, s, w, tsTrackMove);
    s->SetWidth(w);
    return;
  }
  TCursor want = EdgeAt(X) >= 0 ? crHSplit : crDefault;
  if (pressed_ < 0 && Cursor() != want) SetCursor(want);
}

void THeaderControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (tracking_ >= 0) {
    THeaderSection* s = sections_->Items(tracking_);
    // The drag ends before the handlers run, so they find the control idle.
    tracking_ = -1;
    if (OnSectionTrack) OnSectionTrack(this, s, s->Width(), tsTrackEnd);
    if (OnSectionResize) OnSectionResize(this, s);
    return;
  }
  if (pressed_ < 0) return;
  int p = pressed_;
  pressed_ = -1;
  Invalidate();
  // Let go over the section pressed: a click.
  if (SectionAt(X) == p && Y >= 0 && Y < Height() && OnSectionClick) OnSectionClick(this, sections_->Items(p));
}

void THeaderControl::Paint() {
  TCanvas* c = Canvas();
  TRect all = ClientRect();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(all);
  c->Font()->Assign(*Font());
  int x = 0;
  for (int i = 0; i < sections_->Count(); ++i) {
    THeaderSection* s = sections_->Items(i);
    TRect r{x, 0, x + s->Width(), all.Bottom};
    x = r.Right;
    bool pressed = i == pressed_;
    // An owner-drawn section without a handler falls back to its text.
    if (s->Style() == hsOwnerDraw && OnDrawSection) {
      OnDrawSection(this, s, r, pressed);
    } else {
      TRect inner{r.Left + 4, r.Top, r.Right - 4, r.Bottom};
      int tw = c->TextWidth(s->Text());
      int tx = inner.Left;
      if (s->Alignment() == taRightJustify)
        tx = inner.Right - tw;
      else if (s->Alignment() == taCenter)
        tx = inner.Left + (inner.Width() - tw) / 2;
      int off = pressed ? 1 : 0;
      c->Brush()->SetStyle(bsClear);
      // The height of a fixed sample, not of the section's own text, keeps all titles on one line.
      // Pressed text moves one pixel right and down.
      c->TextRect(inner, tx + off, (r.Height() - c->TextHeight("Wg")) / 2 + off, s->Text());
      c->Brush()->SetStyle(bsSolid);
    }
    TRect e = r;
    c->DrawEdge(e, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  }
  if (x < all.Right) {
    TRect rest{x, 0, all.Right, all.Bottom};
    c->DrawEdge(rest, EDGE_RAISED, BF_RECT);
  }
}

namespace {
const TNames SectionStyleNames = {"hsText", "hsOwnerDraw"};
}

// The static locals register each class once, however often this is called. The defaults repeat
// the starting values of the fields and the constructor's alTop, so change both together.
void RegisterHeaderCtrlClasses() {
  static const TRegisterClass<THeaderSection, void> section("THeaderSection", {
      Enum("Alignment", &THeaderSection::Alignment, &THeaderSection::SetAlignment, AlignmentNames()),
      Bool("AllowClick", &THeaderSection::AllowClick, &THeaderSection::SetAllowClick, true),
      Int("MaxWidth", &THeaderSection::MaxWidth, &THeaderSection::SetMaxWidth, 10000),
      Int("MinWidth", &THeaderSection::MinWidth, &THeaderSection::SetMinWidth, 0),
      Enum("Style", &THeaderSection::Style, &THeaderSection::SetStyle, SectionStyleNames),
      Text("Text", &THeaderSection::Text, &THeaderSection::SetText),
      Int("Width", &THeaderSection::Width, &THeaderSection::SetWidth, 50),
  });
  static const TRegisterClass<THeaderControl, TWinControl> header("THeaderControl", {
      Enum("Align", &TControl::Align, &TControl::SetAlign, AlignNames(), alTop),
      Collection("Sections", &THeaderControl::Sections),
      Bool("HotTrack", &THeaderControl::HotTrack),
      Event("OnSectionClick", &THeaderControl::OnSectionClick),
      Event("OnSectionResize", &THeaderControl::OnSectionResize),
      Event("OnSectionTrack", &THeaderControl::OnSectionTrack),
      Event("OnDrawSection", &THeaderControl::OnDrawSection),
  });
}
