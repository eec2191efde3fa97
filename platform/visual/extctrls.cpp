/*
 * Implements the small visual controls and the timer, and registers their properties for
 * descriptions. Setters store a value and then run one shared follow-up per class, which repaints,
 * realigns, restarts the timer or rebuilds the buttons. The radio group and the scroll box also
 * react to changes they cause themselves, so each holds an updating_ flag that stops its own work
 * from coming back as new input. While a description is read, the radio group only stores its
 * values and settles them in Loaded.
 */
#include "platform/visual/extctrls.h"

#include <QTimer>
#include <algorithm>

#include "platform/visual/forms.h"
#include "platform/visual/frame3d.h"
#include "platform/visual/timerclock.h"
#include "platform/visual/typinfo_controls.h"
#include "platform/visual/typinfo_graphics.h"
#include "platform/visual/wheellines.h"

// ---------------------------------------------------------------- TShape

TShape::TShape(TComponent* AOwner)
    : TGraphicControl(AOwner), pen_(std::make_unique<TPen>()), brush_(std::make_unique<TBrush>()) {
  ControlStyle.Include(csReplicatable);
  SetBounds(0, 0, 65, 65);
  // Callers get the pen and brush objects themselves and can change them without a setter, so the
  // repaint hangs on the objects' own change events.
  pen_->OnChange = [this](TObject*) { Invalidate(); };
  brush_->OnChange = [this](TObject*) { Invalidate(); };
}

TShape::~TShape() = default;

void TShape::SetShape(TShapeType v) {
  if (v == shape_) return;
  shape_ = v;
  Invalidate();
}

// Insets the figure by half the pen so that a thick outline stays within the control. With a width
// of 65 and a pen of 3, x is 1 and w is 63, so the figure runs from 1 to 64.
void TShape::Paint() {
  TCanvas* c = Canvas();
  c->SetPen(*pen_);
  c->SetBrush(*brush_);
  int pw = pen_->Width();
  int x = pw / 2, y = x;
  int w = Width() - pw + 1, h = Height() - pw + 1;
  // With no pen width the sums above give one more than the control's size; this takes it back.
  if (pw == 0) {
    --w;
    --h;
  }
  // The shorter side rules the square kinds and the corner rounding. At 65 by 41 with a pen of 1,
  // s is 41, the square starts at x = 12 and a round corner measures 10.
  int s = std::min(w, h);
  if (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle) {
    x += (w - s) / 2;
    y += (h - s) / 2;
    w = h = s;
  }
  switch (shape_) {
    case stRectangle:
    case stSquare: c->Rectangle(x, y, x + w, y + h); break;
    case stRoundRect:
    case stRoundSquare: c->RoundRect(x, y, x + w, y + h, s / 4, s / 4); break;
    case stEllipse:
    case stCircle: c->Ellipse(x, y, x + w, y + h); break;
  }
}

// ---------------------------------------------------------------- TTimer

struct TTimer::Impl {
  // Stays null until the timer first has to run; UpdateTimer makes it.
  std::unique_ptr<QTimer> timer;
};

// A new timer is enabled at 1000 ms, so it starts here without any setter call unless the test
// clock is active.
TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), d_(std::make_unique<Impl>()) {
  timerclock::Add(this);
  UpdateTimer();
}

// Pairs with the Add in the constructor. The QTimer goes afterwards with d_, and its connection
// goes with it.
TTimer::~TTimer() { timerclock::Remove(this); }

void TTimer::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  UpdateTimer();
}

void TTimer::SetInterval(unsigned v) {
  if (v == interval_) return;
  interval_ = v;
  UpdateTimer();
}

// Brings the QTimer in line with the current state. Starting a running QTimer begins its interval
// again, so a change of Interval also restarts the wait.
void TTimer::UpdateTimer() {
  testElapsed_ = 0;
  // An interval of 0 means off here; a QTimer started with 0 would fire on each pass of the event
  // loop. With the test clock active the real timer stays stopped.
  if (!enabled_ || interval_ == 0 || timerclock::Active()) {
    if (d_->timer) d_->timer->stop();
    return;
  }
  if (!d_->timer) {
    d_->timer = std::make_unique<QTimer>();
    QObject::connect(d_->timer.get(), &QTimer::timeout, d_->timer.get(), [this] {
      // Caught here so that HandleException gets this timer as the sender and nothing unwinds
      // through Qt's signal code.
      try {
        Timer();
      } catch (...) {
        Application->HandleException(this);
      }
    });
  }
  d_->timer->start(static_cast<int>(interval_));
}

void TTimer::Timer() {
  if (OnTimer) OnTimer(this);
}

// Starts the interval afresh once the description is read, so time spent loading does not count
// towards the first tick.
void TTimer::Loaded() {
  TComponent::Loaded();
  UpdateTimer();
}

// ---------------------------------------------------------------- TPanel

namespace {
// True while the component is being read from a description, when related properties may be only
// partly set.
bool Loading(const TComponent* c) { return (c->ComponentState() & csLoading) != 0; }

// Works on the caller's rectangle, so what is drawn next lies inside this bevel. bvSpace draws
// nothing but still takes its width, as FrameWidth counts it.
void BevelFrame(TCanvas* c, TRect& r, TPanelBevel bevel, int width) {
  if (bevel == bvNone) return;
  if (bevel == bvSpace) {
    r.Left += width;
    r.Top += width;
    r.Right -= width;
    r.Bottom -= width;
    return;
  }
  bool raised = bevel == bvRaised;
  // Raised and lowered differ only in which of the two colours comes first.
  Frame3D(c, r, raised ? clBtnHighlight : clBtnShadow, raised ? clBtnShadow : clBtnHighlight, width);
}
}  // namespace

TPanel::TPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  // Replaces the whole set from the base class instead of adding to it. csOpaque holds because
  // Paint fills the entire client area first.
  ControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque,
                               csDoubleClicks, csReplicatable};
  SetBounds(0, 0, 185, 41);
  SetColor(clBtnFace);
  SetUseDockManager(true);
}

// The frame's width decides the area left for aligned children, so they are realigned before the
// repaint.
void TPanel::Changed3D() {
  Realign();
  Invalidate();
}

void TPanel::SetBevelOuter(TPanelBevel v) { bevelOuter_ = v; Changed3D(); }
void TPanel::SetBevelInner(TPanelBevel v) { bevelInner_ = v; Changed3D(); }
// At least 1, so a bevel that is switched on takes room; bvNone is the way to have no bevel.
void TPanel::SetBevelWidth(int v) { bevelWidth_ = std::max(1, v); Changed3D(); }
void TPanel::SetBorderWidth(int v) { borderWidth_ = std::max(0, v); Changed3D(); }
void TPanel::SetBorderStyle(TBorderStyle v) { borderStyle_ = v; Changed3D(); }
// Only the caption moves, so the children need no realigning.
void TPanel::SetAlignment(TAlignment v) { alignment_ = v; Invalidate(); }

// Must add up the same parts that Paint draws, or children would cover the frame. BorderWidth 5,
// both bevels at width 2 and a single border give 5 + 2 + 2 + 1 = 10.
int TPanel::FrameWidth() const {
  int w = borderWidth_;
  if (bevelOuter_ != bvNone) w += bevelWidth_;
  if (bevelInner_ != bvNone) w += bevelWidth_;
  if (borderStyle_ == bsSingle) w += 1;
  return w;
}

// The negative amounts shrink the rectangle on all four sides, which keeps aligned children inside
// the frame.
void TPanel::AdjustClientRect(TRect& R) {
  TCustomControl::AdjustClientRect(R);
  InflateRect(R, -FrameWidth(), -FrameWidth());
}

// Works from the outside in, handing the same rectangle from step to step: single border, outer
// bevel, border width, inner bevel. The caption is then placed in what remains, so the order of
// the steps decides the look.
void TPanel::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(r);
  if (borderStyle_ == bsSingle) Frame3D(c, r, clWindowFrame, clWindowFrame, 1);
  BevelFrame(c, r, bevelOuter_, bevelWidth_);
  Frame3D(c, r, Color(), Color(), borderWidth_);
  BevelFrame(c, r, bevelInner_, bevelWidth_);
  String text = Caption();
  if (text.empty()) return;
  c->SetFont(*Font());
  // A clear brush keeps the text from painting its own background box over the panel.
  c->Brush()->SetStyle(bsClear);
  unsigned f = DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS;
  if (alignment_ == taCenter) f |= DT_CENTER;
  if (alignment_ == taRightJustify) f |= DT_RIGHT;
  // Comes after SetFont, which would put the panel's own font colour back.
  if (!Enabled()) c->Font()->SetColor(clGrayText);
  c->DrawText(text, r, f);
}

void TPanel::Dispatch(TMessage& M) {
  if (M.Msg == CM_TEXTCHANGED || M.Msg == CM_FONTCHANGED) Invalidate();
  TCustomControl::Dispatch(M);
}

// ---------------------------------------------------------------- TImage

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner), picture_(std::make_unique<TPicture>()) {
  ControlStyle.Include(csReplicatable);
  SetBounds(0, 0, 105, 105);
  picture_->OnChange = [this](TObject*) { PictureChanged(); };
}

// Cuts the callback first, so that nothing during the picture's destruction can call into an image
// that is already going away.
TImage::~TImage() { picture_->OnChange = nullptr; }

// The common follow-up for a new picture and for each option: size, transparency, the opaque flag
// and then the repaint. An empty picture leaves the control's size alone, even with AutoSize.
void TImage::PictureChanged() {
  if (autoSize_ && picture_->Width() > 0 && picture_->Height() > 0)
    SetBounds(Left(), Top(), picture_->Width(), picture_->Height());
  TGraphic* g = picture_->Graphic();
  // An icon brings its own transparency; other pictures follow the image's.
  if (g && !dynamic_cast<TIcon*>(g) && g->Transparent() != transparent_) g->SetTransparent(transparent_);
  // A transparent graphic lets the parent show through, so the control must not claim to cover its
  // area.
  if (g && g->Transparent())
    ControlStyle.Exclude(csOpaque);
  else if (g && !stretch_ && !center_ && g->Width() >= Width() && g->Height() >= Height())
    ControlStyle.Include(csOpaque);
  else
    ControlStyle.Exclude(csOpaque);
  Invalidate();
}

// Gives the canvas of the picture's bitmap, not of the screen. Only an empty picture is turned
// into a bitmap; a graphic of another kind raises an exception and is kept.
TCanvas* TImage::Canvas() {
  auto* b = dynamic_cast<TBitmap*>(picture_->Graphic());
  if (!b) {
    if (picture_->Graphic()) throw Exception("Can only modify an image if it contains a bitmap");
    b = picture_->Bitmap();
    b->SetSize(Width(), Height());
  }
  return b->Canvas();
}

void TImage::SetStretch(bool v) { stretch_ = v; PictureChanged(); }
void TImage::SetCenter(bool v) { center_ = v; PictureChanged(); }
void TImage::SetTransparent(bool v) { transparent_ = v; PictureChanged(); }
void TImage::SetProportional(bool v) { proportional_ = v; PictureChanged(); }
void TImage::SetAutoSize(bool v) { autoSize_ = v; PictureChanged(); }

// Works out where the picture lands in the control. Proportional alone only shrinks a picture that
// is too large; together with Stretch it also enlarges. A 210 by 100 picture in a 105 by 105
// control has ratios 0.5 and 1.05; the smaller gives 105 by 50, and centring puts it at y = 27.
TRect TImage::DestRect() const {
  int w = picture_->Width(), h = picture_->Height();
  int cw = Width(), ch = Height();
  if (stretch_ || (proportional_ && (w > cw || h > ch))) {
    // The checks on w and h keep an empty picture out of the divisions.
    if (proportional_ && w > 0 && h > 0) {
      double xr = static_cast<double>(cw) / w, yr = static_cast<double>(ch) / h;
      double r = std::min(xr, yr);
      w = static_cast<int>(w * r);
      h = static_cast<int>(h * r);
    } else {
      w = cw;
      h = ch;
    }
  }
  int x = 0, y = 0;
  if (center_) {
    // A picture larger than the control gets a negative offset, so it is cut about equally on both
    // sides.
    x = (cw - w) / 2;
    y = (ch - h) / 2;
  }
  return Rect(x, y, x + w, y + h);
}

void TImage::Paint() {
  TGraphic* g = picture_->Graphic();
  if (!g || g->Empty()) return;
  // The base class is named because TImage::Canvas hides it and would return the picture's own
  // bitmap.
  TCanvas* c = TGraphicControl::Canvas();
  TRect r = DestRect();
  // At its natural size the graphic is drawn without scaling.
  if (r.Width() == g->Width() && r.Height() == g->Height())
    c->Draw(r.Left, r.Top, g);
  else
    c->StretchDraw(r, g);
}

// ---------------------------------------------------------------- TBevel

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) {
  ControlStyle.Include(csReplicatable);
  SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape v) {
  if (v == shape_) return;
  shape_ = v;
  Invalidate();
}

void TBevel::SetStyle(TBevelStyle v) {
  if (v == style_) return;
  style_ = v;
  Invalidate();
}

// Each shape uses the same two colours, c1 first and c2 second; the style only swaps them, which
// turns sunken into raised.
void TBevel::Paint() {
  TCanvas* c = Canvas();
  TColor c1 = style_ == bsLowered ? clBtnShadow : clBtnHighlight;
  TColor c2 = style_ == bsLowered ? clBtnHighlight : clBtnShadow;
  int w = Width(), h = Height();
  auto line = [c](TColor col, int x1, int y1, int x2, int y2) {
    c->Pen()->SetColor(col);
    c->Pen()->SetWidth(1);
    c->Pen()->SetStyle(psSolid);
    c->MoveTo(x1, y1);
    c->LineTo(x2, y2);
  };
  switch (shape_) {
    case bsBox: {
      TRect r = Rect(0, 0, w, h);
      Frame3D(c, r, c1, c2, 1);
      break;
    }
    // Two one-colour frames set one pixel apart make a groove or ridge. At 50 by 50 the first
    // spans 0 to 49 and the second 1 to 50, and the second wins where they cross.
    case bsFrame: {
      TRect r = Rect(0, 0, w - 1, h - 1);
      Frame3D(c, r, c1, c1, 1);
      r = Rect(1, 1, w, h);
      Frame3D(c, r, c2, c2, 1);
      break;
    }
    case bsTopLine:
      line(c1, 0, 0, w, 0);
      line(c2, 0, 1, w, 1);
      break;
    // Uses the last two rows: 48 and 49 for a height of 50.
    case bsBottomLine:
      line(c1, 0, h - 2, w, h - 2);
      line(c2, 0, h - 1, w, h - 1);
      break;
    case bsLeftLine:
      line(c1, 0, 0, 0, h);
      line(c2, 1, 0, 1, h);
      break;
    case bsRightLine:
      line(c1, w - 2, 0, w - 2, h);
      line(c2, w - 1, 0, w - 1, h);
      break;
    // A spacer takes up room in the layout but draws nothing.
    case bsSpacer: break;
  }
}

// ---------------------------------------------------------------- TPaintBox

TPaintBox::TPaintBox(TComponent* AOwner) : TGraphicControl(AOwner) {
  ControlStyle.Include(csReplicatable);
  SetBounds(0, 0, 105, 105);
  SetParentColor(true);
}

// The handler starts with the control's own font and colour on the canvas. Without a handler
// nothing is drawn.
void TPaintBox::Paint() {
  TCanvas* c = Canvas();
  c->SetFont(*Font());
  c->Brush()->SetColor(Color());
  if (OnPaint) OnPaint(this);
}

// ---------------------------------------------------------------- TRadioGroup

TRadioGroup::TRadioGroup(TComponent* AOwner) : TGroupBox(AOwner), items_(std::make_unique<TStringList>()) {
  // Keeps other controls from being placed in the group; its own buttons are still parented to it
  // in UpdateButtons.
  ControlStyle.Exclude(csAcceptsControls);
  items_->OnChange = [this](TObject*) {
    // The buttons wait for Loaded. Checking the index now could drop one that was read before its
    // items.
    if (Loading(this)) return;
    if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
    UpdateButtons();
  };
}

// The change event is cut first so that UpdateButtons cannot run on deleted buttons. The buttons
// have no owner, so the group must delete them itself.
TRadioGroup::~TRadioGroup() {
  items_->OnChange = nullptr;
  for (TRadioButton* b : buttons_) delete b;
  buttons_.clear();
}

// Keeps the existing buttons and adds or removes only at the end. Taking the first of three items
// away recaptions two buttons and deletes the third. While updating_ is set, checking a button
// does not count as a click.
void TRadioGroup::UpdateButtons() {
  updating_ = true;
  while (static_cast<int>(buttons_.size()) > items_->Count()) {
    delete buttons_.back();
    buttons_.pop_back();
  }
  while (static_cast<int>(buttons_.size()) < items_->Count()) {
    // The buttons are the group's own, not the window's: they have no name
    // and are never written to a description.
    auto* b = new TRadioButton(nullptr);
    // The button is captured rather than its index, which ButtonClicked looks up when the click
    // comes.
    b->OnClick = [this, b](TObject*) { ButtonClicked(b); };
    b->SetParent(this);
    buttons_.push_back(b);
  }
  for (size_t i = 0; i < buttons_.size(); ++i) {
    buttons_[i]->SetCaption(items_->Get(static_cast<int>(i)));
    // Each button follows the group here, so an item disabled on its own through Buttons has to be
    // disabled again after the list changes.
    buttons_[i]->SetEnabled(Enabled());
    buttons_[i]->SetChecked(static_cast<int>(i) == itemIndex_);
  }
  updating_ = false;
  ArrangeButtons();
}

// Fills column by column from the top. With 5 items, 2 columns, a group of 185 by 105 and a text
// height of 13, each column holds 3 rows of 28 pixels; item 4 is row 1 of column 1 and gets left
// 95, top 47, width 83 and height 19.
void TRadioGroup::ArrangeButtons() {
  if (buttons_.empty()) return;
  // A throwaway bitmap gives a canvas for measuring the font, so the group's own window is not
  // needed.
  TBitmap scratch(1, 1);
  scratch.Canvas()->SetFont(*Font());
  int th = scratch.Canvas()->TextHeight("0");
  int cols = std::max(1, columns_);
  // Rounds up so that the last column takes the short count: 5 items in 2 columns give 3 and 2.
  int perCol = (static_cast<int>(buttons_.size()) + cols - 1) / cols;
  int top = th + 2;
  int avail = std::max(0, Height() - top - 4);
  int rowH = perCol > 0 ? avail / perCol : avail;
  int colW = (Width() - 10) / cols;
  for (size_t i = 0; i < buttons_.size(); ++i) {
    int col = static_cast<int>(i) / perCol, row = static_cast<int>(i) % perCol;
    int h = std::min(rowH, th + 6);
    buttons_[i]->SetBounds(8 + col * colW, top + row * rowH + (rowH - h) / 2, std::max(0, colW - 4), h);
  }
}

void TRadioGroup::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // Compared before the base class stores the new size. A mere move needs no new layout, as the
  // buttons' positions are relative to the group.
  bool sized = AWidth != Width() || AHeight != Height();
  TGroupBox::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (sized) ArrangeButtons();
}

// Ignores changes the group makes itself and a button that is not checked. The index is stored
// before Click, so a handler already reads the new ItemIndex.
void TRadioGroup::ButtonClicked(TRadioButton* b) {
  if (updating_ || !b->Checked()) return;
  auto it = std::find(buttons_.begin(), buttons_.end(), b);
  if (it == buttons_.end()) return;
  itemIndex_ = static_cast<int>(it - buttons_.begin());
  Click();
}

// A valid new index is not stored here: checking the button leads to ButtonClicked, which stores
// it and raises the click. Setting -1 clears the choice without a click.
void TRadioGroup::SetItemIndex(int v) {
  if (Loading(this)) {
    // Kept unchecked, because the items may not have been read yet; Loaded checks the range.
    itemIndex_ = v;
    return;
  }
  if (v < -1 || v >= items_->Count()) v = -1;
  if (v == itemIndex_) return;
  if (v < 0) {
    if (itemIndex_ >= 0 && itemIndex_ < static_cast<int>(buttons_.size())) {
      // Guards the uncheck so that it cannot pass for a choice.
      updating_ = true;
      buttons_[static_cast<size_t>(itemIndex_)]->SetChecked(false);
      updating_ = false;
    }
    itemIndex_ = -1;
    return;
  }
  // As the operator's click: the button checks itself and clicks the group.
  buttons_[static_cast<size_t>(v)]->SetChecked(true);
}

void TRadioGroup::SetColumns(int v) {
  // The lower bound keeps the divisions in ArrangeButtons valid.
  columns_ = std::clamp(v, 1, 16);
  ArrangeButtons();
}

// Index and items are both known now, so the range check and the building of buttons put off
// during loading happen here. No click is raised.
void TRadioGroup::Loaded() {
  TGroupBox::Loaded();
  if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
  UpdateButtons();
}

void TRadioGroup::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_ENABLEDCHANGED:
      for (TRadioButton* b : buttons_) b->SetEnabled(Enabled());
      break;
    case CM_FONTCHANGED:
      // Row positions and button heights come from the font's height.
      ArrangeButtons();
      break;
    default:
      break;
  }
  TGroupBox::Dispatch(M);
}

// ---------------------------------------------------------------- TScrollBox

bool TControlScrollBar::IsRangeStored() const { return !box_->AutoScroll(); }

// A range set by hand switches AutoScroll off; otherwise UpdateScrollBars would at once replace it
// with the computed one.
void TControlScrollBar::SetRange(int v) {
  range_ = std::max(0, v);
  box_->autoScroll_ = false;
  box_->UpdateScrollBars();
}

// Keeps the position between 0 and range less page: a range of 300 with a page of 100 allows 0 to
// 200. Going from 0 to 50 gives a delta of -50, which moves the controls up or left.
void TControlScrollBar::SetPosition(int v) {
  int page = kind_ == SB_HORZ ? box_->ClientWidth() : box_->ClientHeight();
  v = std::clamp(v, 0, std::max(0, range_ - page));
  if (v == position_) return;
  int delta = position_ - v;
  // Stored before the controls move, because UpdateScrollBars adds position_ to their coordinates;
  // with the old value, a realign during the move would work out a wrong range.
  position_ = v;
  if (kind_ == SB_HORZ)
    box_->ScrollBy(delta, 0);
  else
    box_->ScrollBy(0, delta);
  box_->UpdateScrollBars();
}

void TControlScrollBar::SetVisible(bool v) {
  visible_ = v;
  box_->UpdateScrollBars();
}

// Compares the range with the page as it stands now and does not ask the window whether the bar is
// shown.
bool TControlScrollBar::IsScrollBarVisible() const {
  int page = kind_ == SB_HORZ ? box_->ClientWidth() : box_->ClientHeight();
  return visible_ && range_ > page;
}

TScrollBox::TScrollBox(TComponent* AOwner)
    : TCustomControl(AOwner),
      horz_(std::make_unique<TControlScrollBar>(this, SB_HORZ)),
      vert_(std::make_unique<TControlScrollBar>(this, SB_VERT)) {
  ControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  SetBounds(0, 0, 185, 41);
  SetTabStop(false);
}

TScrollBox::~TScrollBox() = default;

void TScrollBox::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // The window has both bars from the start; UpdateScrollBars then shows or hides each one.
  Params.Style |= WS_HSCROLL | WS_VSCROLL;
}

// Earlier calls could work out the ranges but skipped the bars, which need a window.
void TScrollBox::CreateWindowHandle() { UpdateScrollBars(); }

void TScrollBox::SetAutoScroll(bool v) {
  autoScroll_ = v;
  UpdateScrollBars();
}

void TScrollBox::SetBorderStyle(TBorderStyle v) {
  borderStyle_ = v;
  if (HandleAllocated()) RecreateWnd();
}

void TScrollBox::ScrollBy(int DeltaX, int DeltaY) {
  if (!DeltaX && !DeltaY) return;
  // Alignment is held back until all the controls have moved, so none is realigned halfway.
  DisableAlign();
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    c->SetBounds(c->Left() + DeltaX, c->Top() + DeltaY, c->Width(), c->Height());
  }
  EnableAlign();
  Invalidate();
}

// Takes direct children only and scrolls no further than needed. With a client height of 100,
// position 50 and a control at top 90 with height 30, the new position is 70 and the control ends
// exactly at the lower edge. A control too large to fit that already starts above or left of the
// view is brought to its start.
void TScrollBox::ScrollInView(TControl* AControl) {
  if (!AControl || AControl->Parent() != this) return;
  if (AControl->Left() < 0)
    horz_->SetPosition(horz_->position_ + AControl->Left());
  else if (AControl->Left() + AControl->Width() > ClientWidth())
    horz_->SetPosition(horz_->position_ + AControl->Left() + AControl->Width() - ClientWidth());
  if (AControl->Top() < 0)
    vert_->SetPosition(vert_->position_ + AControl->Top());
  else if (AControl->Top() + AControl->Height() > ClientHeight())
    vert_->SetPosition(vert_->position_ + AControl->Top() + AControl->Height() - ClientHeight());
}

void TScrollBox::AlignControls(TControl* AControl, TRect& R) {
  TCustomControl::AlignControls(AControl, R);
  // Alignment can change positions and sizes, so the ranges are worked out again afterwards.
  UpdateScrollBars();
}

// Works out the ranges, decides which bars show, passes their state to the window and last pulls
// back a position that lies too far out. Showing a bar changes the client area, which can lead
// back here through WM_SIZE; updating_ stops that.
void TScrollBox::UpdateScrollBars() {
  if (updating_) return;
  updating_ = true;
  if (autoScroll_) {
    int right = 0, bottom = 0;
    for (int i = 0; i < ControlCount(); ++i) {
      TControl* c = Controls(i);
      // Aligned controls take their size from the box, so they do not count towards the content.
      if (!c->Visible() || c->Align() != alNone) continue;
      // Adding the position undoes the scrolling. A control at top -50 with height 200 and
      // position 50 ends at 200, the same as before it was scrolled.
      right = std::max(right, c->Left() + c->Width() + horz_->position_);
      bottom = std::max(bottom, c->Top() + c->Height() + vert_->position_);
    }
    horz_->range_ = right;
    vert_->range_ = bottom;
  }
  if (HandleAllocated()) {
    // Judged on the box without bars, whichever it shows now: content that
    // fits it needs none. One bar takes room from the other's page and may
    // make that one needed too; each is then told the page that stands.
    const int edge = borderStyle_ == bsSingle ? 4 : 0;
    // The 4 is the sunken edge, 2 pixels on each side, and must match what WM_NCCALCSIZE takes
    // off.
    const int fullW = Width() - edge, fullH = Height() - edge;
    bool horz = horz_->visible_ && horz_->range_ > fullW, vert = vert_->visible_ && vert_->range_ > fullH;
    // For example, content 190 wide fits a box of 200, but a vertical bar of 17 leaves 183, so the
    // horizontal bar is needed after all.
    if (vert && !horz) horz = horz_->visible_ && horz_->range_ > fullW - GetSystemMetrics(SM_CXVSCROLL);
    if (horz && !vert) vert = vert_->visible_ && vert_->range_ > fullH - GetSystemMetrics(SM_CYHSCROLL);
    ShowScrollBar(SB_HORZ, horz);
    ShowScrollBar(SB_VERT, vert);
    for (TControlScrollBar* b : {horz_.get(), vert_.get()}) {
      int page = b->kind_ == SB_HORZ ? ClientWidth() : ClientHeight();
      TScrollInfo si;
      si.fMask = SIF_ALL;
      si.nMin = 0;
      // The maximum is the last position inclusive. A range of 300 gives 299, and with a page of
      // 100 the thumb stops at 299 - 100 + 1 = 200, the same limit as in SetPosition.
      si.nMax = std::max(0, b->range_ - 1);
      si.nPage = static_cast<UINT>(std::max(0, page));
      si.nPos = b->position_;
      SetScrollInfo(b->kind_, si, true);
    }
  }
  // Cleared before the loop below, because SetPosition calls UpdateScrollBars again and that call
  // must do its work. It ends there, as the position no longer exceeds its limit.
  updating_ = false;
  // Content that shrank back: scroll back so that nothing stays out of reach.
  for (TControlScrollBar* b : {horz_.get(), vert_.get()}) {
    int page = b->kind_ == SB_HORZ ? ClientWidth() : ClientHeight();
    int maxPos = std::max(0, b->range_ - page);
    if (b->position_ > maxPos) b->SetPosition(maxPos);
  }
}

// Turns a scroll code into a target position. The steps may overshoot either end, and SB_BOTTOM
// asks for the whole range, because SetPosition clamps the result. Codes not listed change
// nothing.
void TScrollBox::Scrolled(int kind, WORD code, int pos) {
  TControlScrollBar* b = kind == SB_HORZ ? horz_.get() : vert_.get();
  int page = kind == SB_HORZ ? ClientWidth() : ClientHeight();
  int p = b->position_;
  switch (code) {
    case SB_LINEUP: p -= b->Increment; break;
    case SB_LINEDOWN: p += b->Increment; break;
    case SB_PAGEUP: p -= page; break;
    case SB_PAGEDOWN: p += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: p = pos; break;
    case SB_TOP: p = 0; break;
    case SB_BOTTOM: p = b->range_; break;
    default: return;
  }
  b->SetPosition(p);
}

// With 3 wheel lines and an increment of 8, a full notch of 120 moves 24 pixels. Multiplying
// before dividing keeps part notches: a delta of 30 still moves 6.
bool TScrollBox::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  TControlScrollBar* b = Shift.Contains(ssShift) ? horz_.get() : vert_.get();
  if (!b->IsScrollBarVisible()) return false;
  // A turn away from the operator goes back up (or left).
  b->SetPosition(b->position_ - WheelScrollLines() * b->Increment * WheelDelta / WHEEL_DELTA);
  // Taken even when the bar already stands at its end, so the parent does not start scrolling
  // there.
  return true;
}

void TScrollBox::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_HSCROLL:
      Scrolled(SB_HORZ, M.WParamLo(), static_cast<short>(M.WParamHi()));
      return;
    case WM_VSCROLL:
      Scrolled(SB_VERT, M.WParamLo(), static_cast<short>(M.WParamHi()));
      return;
    // Reserves 2 pixels on each side for the edge that WM_NCPAINT draws, so the client area never
    // overlaps it.
    case WM_NCCALCSIZE:
      if (borderStyle_ == bsSingle) {
        auto* r = reinterpret_cast<TRect*>(M.LParam);
        r->Left += 2;
        r->Top += 2;
        r->Right -= 2;
        r->Bottom -= 2;
      }
      return;
    case WM_NCPAINT:
      if (borderStyle_ == bsSingle) {
        // The message carries a canvas pointer in WParam here, and the edge is drawn around the
        // full box, not the client area.
        auto* c = reinterpret_cast<TCanvas*>(M.WParam);
        TRect r = Rect(0, 0, Width(), Height());
        c->DrawEdge(r, EDGE_SUNKEN, BF_RECT);
      }
      return;
    case WM_SIZE:
      // The base class handles the new size first, and the bars are then judged by it.
      TCustomControl::Dispatch(M);
      UpdateScrollBars();
      return;
    default:
      break;
  }
  TCustomControl::Dispatch(M);
}

// ---------------------------------------------------------------- descriptions

namespace {
// These lists follow the order of the enumerators in the header; a new enumerator needs its name
// at the same place.
const TNames ShapeNames = {"stRectangle", "stSquare", "stRoundRect", "stRoundSquare", "stEllipse", "stCircle"};
const TNames PanelBevelNames = {"bvNone", "bvLowered", "bvRaised", "bvSpace"};
const TNames BorderNames = {"bsNone", "bsSingle"};
const TNames BevelShapeNames = {"bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine", "bsRightLine", "bsSpacer"};
const TNames BevelStyleNames = {"bsLowered", "bsRaised"};

}  // namespace

// The registrations are function-local statics, so they are made on the first call and later calls
// add nothing. Trailing values such as 1000 for Interval and bvRaised for BevelOuter repeat the
// classes' starting values; change both together.
void RegisterExtCtrlsClasses() {
  static const TRegisterClass<TShape, TGraphicControl> shape("TShape", {
      Object("Brush", &TShape::Brush),
      Object("Pen", &TShape::Pen),
      Enum("Shape", &TShape::Shape, &TShape::SetShape, ShapeNames),
  });
  static const TRegisterClass<TTimer, TComponent> timer("TTimer", {
      Bool("Enabled", &TTimer::Enabled, &TTimer::SetEnabled, true),
      Int("Interval", &TTimer::Interval, &TTimer::SetInterval, 1000u),
      Event("OnTimer", &TTimer::OnTimer),
  });
  static const TRegisterClass<TPanel, TCustomControl> panel("TPanel", {
      Colour("Color", &TControl::Color, &TControl::SetColor, clBtnFace),
      CaptionProp(),
      Enum("Alignment", &TPanel::Alignment, &TPanel::SetAlignment, AlignmentNames(), taCenter),
      Enum("BevelInner", &TPanel::BevelInner, &TPanel::SetBevelInner, PanelBevelNames),
      Enum("BevelOuter", &TPanel::BevelOuter, &TPanel::SetBevelOuter, PanelBevelNames, bvRaised),
      Int("BevelWidth", &TPanel::BevelWidth, &TPanel::SetBevelWidth, 1),
      Int("BorderWidth", &TPanel::BorderWidth, &TPanel::SetBorderWidth),
      Enum("BorderStyle", &TPanel::BorderStyle, &TPanel::SetBorderStyle, BorderNames),
      Bool("UseDockManager", &TWinControl::UseDockManager, &TWinControl::SetUseDockManager, true),
  });
  static const TRegisterClass<TImage, TGraphicControl> image("TImage", {
      Bool("AutoSize", &TImage::AutoSize, &TImage::SetAutoSize),
      Bool("Center", &TImage::Center, &TImage::SetCenter),
      Object("Picture", &TImage::Picture),
      Bool("Proportional", &TImage::Proportional, &TImage::SetProportional),
      Bool("Stretch", &TImage::Stretch, &TImage::SetStretch),
      Bool("Transparent", &TImage::Transparent, &TImage::SetTransparent),
  });
  static const TRegisterClass<TBevel, TGraphicControl> bevel("TBevel", {
      Enum("Shape", &TBevel::Shape, &TBevel::SetShape, BevelShapeNames),
      Enum("Style", &TBevel::Style, &TBevel::SetStyle, BevelStyleNames),
  });
  static const TRegisterClass<TPaintBox, TGraphicControl> paintBox("TPaintBox", {
      ParentColorOn(),
      Event("OnPaint", &TPaintBox::OnPaint),
  });
  // Items and ItemIndex may be read in either order, since the group settles them in Loaded.
  static const TRegisterClass<TRadioGroup, TGroupBox> radioGroup("TRadioGroup", {
      Int("Columns", &TRadioGroup::Columns, &TRadioGroup::SetColumns, 1),
      Object("Items", &TRadioGroup::Items),
      Int("ItemIndex", &TRadioGroup::ItemIndex, &TRadioGroup::SetItemIndex, -1),
  });
  // Position is not registered, so a box read from a description starts unscrolled.
  static const TRegisterClass<TControlScrollBar, void> scrollBar("TControlScrollBar", {
      Int("Increment", &TControlScrollBar::Increment, 8),
      Int("Range", &TControlScrollBar::Range, &TControlScrollBar::SetRange).StoredWhen(&TControlScrollBar::IsRangeStored),
      Bool("Visible", &TControlScrollBar::Visible, &TControlScrollBar::SetVisible, true),
  });
  static const TRegisterClass<TScrollBox, TCustomControl> scrollBox("TScrollBox", {
      Bool("AutoScroll", &TScrollBox::AutoScroll, &TScrollBox::SetAutoScroll, true),
      Enum("BorderStyle", &TScrollBox::BorderStyle, &TScrollBox::SetBorderStyle, BorderNames, bsSingle),
      Object("HorzScrollBar", &TScrollBox::HorzScrollBar),
      Object("VertScrollBar", &TScrollBox::VertScrollBar),
  });
}
