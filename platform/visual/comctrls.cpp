/*
 * Builds a tabbed page control with its sheets, an up-down pair of arrow buttons tied to another
 * control, and a status bar of panels, then registers them with their published properties. A
 * sheet and its page control hold pointers to each other: the control's page list gives the tab
 * order, and switches of the shown page end in ChangeActivePage. The up-down hooks its associate's
 * window procedure for the arrow keys and writes its position there as text. While a component is
 * loading, setters put off work that depends on other properties, and Loaded finishes it. Tab and
 * panel rectangles are worked out afresh on each call, so painting and hit testing agree without a
 * stored layout.
 */
#include "platform/visual/comctrls.h"

#include <algorithm>

#include "platform/visual/forms.h"
#include "platform/visual/typinfo_controls.h"
#include "platform/visual/typinfo_graphics.h"

namespace {
// True while a component's properties are still being read in, when values such as Min, Max and
// Position may stand half set.
bool Loading(const TComponent* c) { return (c->ComponentState() & csLoading) != 0; }
}  // namespace

// ---------------------------------------------------------------- TTabSheet

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) {
  ControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  SetParentColor(true);
  // A new sheet starts hidden and only ChangeActivePage shows it; being alClient, it then fills
  // the area AdjustClientRect leaves below the tabs.
  SetVisible(false);
  SetAlign(alClient);
}

// Leaves the page list first, so the control keeps no pointer to a dead sheet and can move on to
// another page.
TTabSheet::~TTabSheet() { SetPageControl(nullptr); }

// Parent and page control follow each other. Giving the sheet a page control as parent lists it
// there; any other parent, or none, takes it off its old control's list.
void TTabSheet::SetParent(TWinControl* AParent) {
  TWinControl::SetParent(AParent);
  auto* pc = dynamic_cast<TPageControl*>(AParent);
  if (pc != pageControl_) SetPageControl(pc);
}

// Moves the sheet from one control's list to another's. Passing nullptr only unlists it: Parent
// stays as it was.
void TTabSheet::SetPageControl(TPageControl* v) {
  if (v == pageControl_) return;
  // Must come before pageControl_ changes: RemovePage looks for the neighbour through this sheet's
  // PageIndex, which gives -1 once the pointer is null, and the search would then start from the
  // wrong place.
  if (pageControl_) pageControl_->RemovePage(this);
  pageControl_ = v;
  if (v) {
    v->InsertPage(this);
    // Calls the base version, since the override would only compare the page control again.
    if (Parent() != v) TWinControl::SetParent(v);
  }
}

// Position among all the pages, hidden tabs included; -1 without a page control.
int TTabSheet::PageIndex() const {
  if (!pageControl_) return -1;
  auto& p = pageControl_->pages_;
  return static_cast<int>(std::find(p.begin(), p.end(), this) - p.begin());
}

// Moves the sheet within the tab order. The bound is taken after the erase: with pages A B C D,
// moving A to 9 clamps to 3 and gives B C D A, and moving it to 2 gives B C A D. The active page
// is held by pointer, so it stays the same.
void TTabSheet::SetPageIndex(int v) {
  if (!pageControl_) return;
  auto& p = pageControl_->pages_;
  p.erase(std::find(p.begin(), p.end(), this));
  v = std::clamp(v, 0, static_cast<int>(p.size()));
  p.insert(p.begin() + v, this);
  pageControl_->Invalidate();
}

// Shows or hides the tab only; a page whose tab is hidden can still be made active through
// SetActivePage.
void TTabSheet::SetTabVisible(bool v) {
  if (v == tabVisible_) return;
  tabVisible_ = v;
  if (!pageControl_) return;
  // tabVisible_ is already false here, so the search cannot return this page. With no other
  // visible tab it gives nullptr, and no page stays active.
  if (!v && pageControl_->activePage_ == this)
    pageControl_->ChangeActivePage(pageControl_->FindNextPage(this, true, true));
  // The tab row comes or goes with the first or last visible tab.
  pageControl_->Realign();
  pageControl_->Invalidate();
}

// Position among the visible tabs, the index TabRect takes. With pages A, B and C and B's tab
// hidden, C has PageIndex 2 but TabIndex 1.
int TTabSheet::TabIndex() const {
  if (!pageControl_ || !tabVisible_) return -1;
  auto tabs = pageControl_->VisibleTabs();
  return static_cast<int>(std::find(tabs.begin(), tabs.end(), this) - tabs.begin());
}

void TTabSheet::Dispatch(TMessage& M) {
  // The caption is drawn by the page control and sets the tab's width, so the control has to
  // repaint, not the sheet.
  if (M.Msg == CM_TEXTCHANGED && pageControl_) pageControl_->Invalidate();
  TWinControl::Dispatch(M);
}

// ---------------------------------------------------------------- TPageControl

TPageControl::TPageControl(TComponent* AOwner) : TCustomControl(AOwner) {
  ControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csDoubleClicks};
  SetBounds(0, 0, 289, 193);
  SetTabStop(true);
  SetColor(clBtnFace);
}

// Cuts the sheets' pointers back to this control, so a sheet destroyed later finds pageControl_
// null and does not call RemovePage on a control that is gone.
TPageControl::~TPageControl() {
  for (TTabSheet* p : pages_) p->pageControl_ = nullptr;
  pages_.clear();
  activePage_ = nullptr;
}

// Adds the page at the end; one already listed is left where it is.
void TPageControl::InsertPage(TTabSheet* page) {
  if (std::find(pages_.begin(), pages_.end(), page) != pages_.end()) return;
  pages_.push_back(page);
  // The first page becomes active by itself, except while loading: Loaded then picks the page,
  // once the stored ActivePage is known.
  if (!activePage_ && !Loading(this)) ChangeActivePage(page);
  Invalidate();
}

// Takes a page off the list. The successor is looked up before the erase, while the page still has
// a place to search from.
void TPageControl::RemovePage(TTabSheet* page) {
  TTabSheet* next = activePage_ == page ? FindNextPage(page, true, true) : activePage_;
  // The search goes full circle, so a page with the only visible tab finds itself; that means
  // there is no successor.
  if (next == page) next = nullptr;
  pages_.erase(std::remove(pages_.begin(), pages_.end(), page), pages_.end());
  if (activePage_ == page) {
    // Cleared first so that ChangeActivePage sees no old page: the removed sheet is neither hidden
    // nor sent OnHide. A control being destroyed activates nothing more.
    activePage_ = nullptr;
    if (!(ComponentState() & csDestroying)) ChangeActivePage(next);
  }
  Invalidate();
}

std::vector<TTabSheet*> TPageControl::VisibleTabs() const {
  std::vector<TTabSheet*> out;
  for (TTabSheet* p : pages_)
    if (p->tabVisible_) out.push_back(p);
  return out;
}

// Searches round the list from CurrentPage and wraps at the ends: with three pages, going forward
// from index 2 gives (2 + 1) % 3 = 0. The starting page is tried last, so the result may be
// CurrentPage itself; callers check for that. nullptr means that no page qualifies.
TTabSheet* TPageControl::FindNextPage(TTabSheet* CurrentPage, bool GoForward, bool CheckTabVisible) const {
  if (pages_.empty()) return nullptr;
  int n = static_cast<int>(pages_.size());
  // Without a current page the start is one step outside the wanted end: forward from n - 1 tries
  // page 0 first, backward from 0 tries n - 1.
  int start = CurrentPage ? CurrentPage->PageIndex() : (GoForward ? n - 1 : 0);
  int i = start;
  for (int k = 0; k < n; ++k) {
    // Adding n before taking the remainder keeps the backward step from going negative: from 0 of
    // 3, (0 + 3 - 1) % 3 = 2.
    i = GoForward ? (i + 1) % n : (i + n - 1) % n;
    TTabSheet* p = pages_[static_cast<size_t>(i)];
    if (!CheckTabVisible || p->tabVisible_) return p;
  }
  return nullptr;
}

// The one place that swaps the shown page. activePage_ is set before anything else, so OnShow and
// OnHide handlers already see the new page. The new page comes up before the old one is hidden, so
// the area is not left empty in between. It asks no OnChanging and fires no OnChange: code that
// answers the user does that around it.
void TPageControl::ChangeActivePage(TTabSheet* page) {
  if (page == activePage_) return;
  TTabSheet* old = activePage_;
  activePage_ = page;
  if (page) {
    page->BringToFront();
    page->SetVisible(true);
    Realign();
    if (page->OnShow) page->OnShow(page);
  }
  if (old) {
    old->SetVisible(false);
    if (old->OnHide) old->OnHide(old);
  }
  Invalidate();
}

// Ignores a sheet that belongs to another control; nullptr is accepted and leaves no page shown.
void TPageControl::SetActivePage(TTabSheet* v) {
  if (v && v->pageControl_ != this) return;
  ChangeActivePage(v);
}

// An index out of range, such as -1, becomes nullptr and so hides the active page.
void TPageControl::SetActivePageIndex(int v) {
  SetActivePage(v >= 0 && v < PageCount() ? pages_[static_cast<size_t>(v)] : nullptr);
}

// Lets OnChanging veto a switch; without a handler the answer is yes.
bool TPageControl::CanChange() {
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  return allow;
}

void TPageControl::Change() {
  if (OnChange) OnChange(this);
}

// The user's way to the next or previous visible tab. If the search comes back to the active page
// there is nothing to change, and the events stay silent.
void TPageControl::SelectNextPage(bool GoForward) {
  TTabSheet* p = FindNextPage(activePage_, GoForward, true);
  if (p && p != activePage_ && CanChange()) {
    ChangeActivePage(p);
    Change();
  }
}

// Height of a text line plus 8, which is also the y of the tabs' lower edge. Measuring on a
// scratch bitmap works without the control's own canvas, so it can be done during layout.
int TPageControl::TabHeight() const {
  TBitmap scratch(1, 1);
  scratch.Canvas()->SetFont(*Font());
  return scratch.Canvas()->TextHeight("0") + 8;
}

// Rectangle of a visible tab, found by adding up the widths of those before it. The row starts at
// x = 2 and each tab is its text plus 12: texts 30 and 40 wide give tabs from 2 to 44 and from 44
// to 96. An index out of range gives an empty rectangle.
TRect TPageControl::TabRect(int TabIndex) const {
  auto tabs = VisibleTabs();
  if (TabIndex < 0 || TabIndex >= static_cast<int>(tabs.size())) return Rect(0, 0, 0, 0);
  TBitmap scratch(1, 1);
  scratch.Canvas()->SetFont(*Font());
  int x = 2, h = TabHeight();
  for (int i = 0; i < TabIndex; ++i) {
    TRect r = Rect(0, 0, 0, 0);
    scratch.Canvas()->DrawText(tabs[static_cast<size_t>(i)]->Caption(), r, DT_CALCRECT | DT_SINGLELINE);
    x += r.Right + 12;
  }
  TRect r = Rect(0, 0, 0, 0);
  scratch.Canvas()->DrawText(tabs[static_cast<size_t>(TabIndex)]->Caption(), r, DT_CALCRECT | DT_SINGLELINE);
  return Rect(x, 2, x + r.Right + 12, h);
}

// Index among the visible tabs, or -1. PtInRect leaves out the right and bottom edges, so a point
// on the border of two tabs belongs to the right one.
int TPageControl::IndexOfTabAt(int X, int Y) const {
  int n = static_cast<int>(VisibleTabs().size());
  for (int i = 0; i < n; ++i)
    if (PtInRect(TabRect(i), Point(X, Y))) return i;
  return -1;
}

void TPageControl::SetStyle(TTabStyle v) {
  if (v == style_) return;
  style_ = v;
  // DisplayRect's inset depends on the style, so the pages have to be laid out again.
  Realign();
  Invalidate();
}

// The area left for the pages. At 289 by 193 with a TabHeight of 21, tsTabs gives 4, 23, 285, 189;
// the other styles give 0, 23, 289, 193. Without visible tabs the top is just the inset. The
// std::max calls keep a very small control from yielding a rectangle turned inside out.
TRect TPageControl::DisplayRect() const {
  const bool tabs = !VisibleTabs().empty();
  // Tabs frame the pages; buttons leave them the whole width.
  const int inset = style_ == tsTabs ? 4 : 0;
  const int top = tabs ? TabHeight() + 2 : inset;
  return Rect(inset, top, std::max(inset, Width() - inset), std::max(top, Height() - inset));
}

// Replaces the rectangle whole; this is how aligned children end up below the tab row.
void TPageControl::AdjustClientRect(TRect& R) { R = DisplayRect(); }

void TPageControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) {
    int i = IndexOfTabAt(X, Y);
    if (i >= 0) {
      TTabSheet* p = VisibleTabs()[static_cast<size_t>(i)];
      // A veto keeps the old page, yet the click still moves the focus to the control.
      if (p != activePage_ && CanChange()) {
        ChangeActivePage(p);
        Change();
      }
      if (CanFocus()) SetFocus();
    }
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

// Ctrl+Tab and Ctrl+Shift+Tab work whenever the key arrives here, plain arrows only while the
// control itself has the focus. Clearing Key marks it as used for the base handler, which is still
// called.
void TPageControl::KeyDown(WORD& Key, TShiftState Shift) {
  if (Key == VK_TAB && Shift.Contains(ssCtrl)) {
    SelectNextPage(!Shift.Contains(ssShift));
    Key = 0;
  } else if (Focused() && (Key == VK_LEFT || Key == VK_RIGHT)) {
    SelectNextPage(Key == VK_RIGHT);
    Key = 0;
  }
  TCustomControl::KeyDown(Key, Shift);
}

// Settles the active page after loading. activePage_ is emptied first, or ChangeActivePage would
// take the wanted page for the current one and return without showing it. With no stored page, the
// first one with a visible tab is taken.
void TPageControl::Loaded() {
  TCustomControl::Loaded();
  TTabSheet* want = activePage_;
  activePage_ = nullptr;
  for (TTabSheet* p : pages_)
    if (p != want) p->SetVisible(false);
  if (!want) want = FindNextPage(nullptr, true, true);
  ChangeActivePage(want);
}

// Gives the pages in pages_ order, so the tab order does not depend on the order of Controls. The
// second loop passes over sheets, which would otherwise be given twice.
void TPageControl::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  for (TTabSheet* p : pages_)
    if (p->Owner() == Root) Proc(p);
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (!dynamic_cast<TTabSheet*>(c) && c->Owner() == Root) Proc(c);
  }
}

void TPageControl::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(ClientRect());
  auto tabs = VisibleTabs();
  if (style_ == tsTabs) {
    TRect body = Rect(0, tabs.empty() ? 0 : TabHeight(), Width(), Height());
    c->DrawEdge(body, EDGE_RAISED, BF_RECT);
  }
  c->SetFont(*Font());
  for (size_t i = 0; i < tabs.size(); ++i) {
    TRect r = TabRect(static_cast<int>(i));
    bool active = tabs[i] == activePage_;
    // The active tab stands out by 2 pixels at the left, right and top. Its frame below is also
    // one pixel deeper, covering the body's upper edge so that tab and page look joined.
    if (active) {
      r.Left -= 2;
      r.Right += 2;
      r.Top -= 2;
    }
    TRect frame = Rect(r.Left, r.Top, r.Right, r.Bottom + (active ? 1 : 0));
    c->Brush()->SetColor(Color());
    c->FillRect(frame);
    c->DrawEdge(frame, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
    // The text is drawn with a clear brush over the filled tab; the solid brush comes back for the
    // next one.
    c->Brush()->SetStyle(bsClear);
    TRect tr = r;
    // Grey for a disabled page or control; the font's own colour is put back after the text, or
    // the following tabs would be grey too.
    if (!tabs[i]->Enabled() || !Enabled()) c->Font()->SetColor(clGrayText);
    c->DrawText(tabs[i]->Caption(), tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    c->Font()->SetColor(Font()->Color());
    c->Brush()->SetStyle(bsSolid);
    if (active && Focused()) {
      TRect fr = Rect(r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 2);
      c->DrawFocusRect(fr);
    }
  }
}

void TPageControl::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_GETDLGCODE:
      // Asks for the arrow keys, which dialog handling would otherwise use to move the focus, so
      // that they reach KeyDown.
      M.Result = DLGC_WANTARROWS;
      return;
    case CM_DIALOGCHAR:
      // Alt with a caption's marked letter selects that tab. The key counts as handled even when
      // the page is already active or the switch is vetoed; a control that cannot take the focus
      // lets it pass on.
      for (TTabSheet* p : VisibleTabs())
        if (IsAccel(static_cast<char32_t>(M.WParam), p->Caption()) && CanFocus()) {
          if (p != activePage_ && CanChange()) {
            ChangeActivePage(p);
            Change();
          }
          M.Result = 1;
          return;
        }
      break;
    case CM_FONTCHANGED:
      // The tab height comes from the font, so the pages' area moves with it.
      Realign();
      Invalidate();
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // The focus rectangle on the active tab appears or goes.
      Invalidate();
      break;
    default:
      break;
  }
  TCustomControl::Dispatch(M);
}

// ---------------------------------------------------------------- TUpDown

TUpDown::TUpDown(TComponent* AOwner) : TCustomControl(AOwner) {
  ControlStyle = TControlStyle{csCaptureMouse, csDoubleClicks};
  SetBounds(0, 0, 17, 25);
  SetColor(clBtnFace);
}

// Puts the associate's window procedure back before the object that the hook points to is gone.
TUpDown::~TUpDown() { SetAssociate(nullptr); }

void TUpDown::SetMin(short v) {
  min_ = v;
  // Brings the position into the new range, and through SetPosition rewrites the associate's text;
  // put off to Loaded while loading.
  if (!Loading(this)) SetPosition(position_);
  Invalidate();
}

void TUpDown::SetMax(short v) {
  max_ = v;
  if (!Loading(this)) SetPosition(position_);
  Invalidate();
}

// Clamps to the range, which may run backwards (Min above Max). While loading the value is kept as
// it is, since the limits may not be read yet. No events fire here; those belong to Step.
void TUpDown::SetPosition(short v) {
  if (!Loading(this)) v = std::clamp<short>(v, std::min(min_, max_), std::max(min_, max_));
  position_ = v;
  UpdateAssociate();
}

void TUpDown::SetThousands(bool v) {
  thousands_ = v;
  UpdateAssociate();
}

void TUpDown::SetOrientation(TUDOrientation v) {
  orientation_ = v;
  Invalidate();
}

void TUpDown::SetAlignButton(TUDAlignButton v) {
  alignButton_ = v;
  PlaceBesideAssociate();
}

// Ties the up-down to another control: asks to be told of its end, hooks its window procedure,
// then places itself beside it and writes the position. The former associate gets its saved
// procedure back first.
void TUpDown::SetAssociate(TWinControl* v) {
  if (v == associate_) return;
  if (associate_) {
    associate_->RemoveFreeNotification(this);
    associate_->WindowProc = associateProc_;
    associateProc_ = nullptr;
  }
  associate_ = v;
  if (!v) return;
  v->FreeNotification(this);
  // The arrow keys in the associate step the position.
  associateProc_ = v->WindowProc;
  v->WindowProc = [this](TMessage& M) {
    // Up and Down are swallowed here, so the associate does not also act on them; everything else
    // goes on to the saved procedure. With ArrowKeys off or the up-down disabled, the arrows pass
    // through as well.
    if (M.Msg == WM_KEYDOWN && ArrowKeys && Enabled() && (M.WParam == VK_UP || M.WParam == VK_DOWN)) {
      Step(M.WParam == VK_UP ? btNext : btPrev);
      return;
    }
    associateProc_(M);
  };
  PlaceBesideAssociate();
  UpdateAssociate();
}

// Takes the associate's parent, top and height, keeping its own width. For an associate at 100, 60
// wide, udRight puts a 17 wide up-down at 160 and udLeft at 83. Loaded passes true to get past the
// loading check.
void TUpDown::PlaceBesideAssociate(bool loaded) {
  if (!associate_ || (Loading(this) && !loaded)) return;
  if (associate_->Parent() && Parent() != associate_->Parent()) SetParent(associate_->Parent());
  int x = alignButton_ == udRight ? associate_->Left() + associate_->Width() : associate_->Left() - Width();
  SetBounds(x, associate_->Top(), Width(), associate_->Height());
}

// Writes the position as the associate's text, under the same loading rule as
// PlaceBesideAssociate.
void TUpDown::UpdateAssociate(bool loaded) {
  if (!associate_ || (Loading(this) && !loaded)) return;
  String text = IntToStr(position_);
  if (thousands_ && (position_ >= 1000 || position_ <= -1000)) {
    // The sign is taken off before grouping and put back after, so it is not counted as a digit.
    String digits = IntToStr(position_ < 0 ? -position_ : position_);
    String grouped;
    int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
      // A space goes in where the digits left are a multiple of three: for 12345, at i = 2 three
      // are left, giving "12 345".
      if (i > 0 && (n - i) % 3 == 0) grouped += ' ';
      grouped += digits[static_cast<size_t>(i)];
    }
    text = (position_ < 0 ? "-" : "") + grouped;
  }
  associate_->SetText(text);
}

// The associate is being destroyed, so it is only forgotten; its window procedure is not touched
// any more.
void TUpDown::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == associate_) {
    associate_ = nullptr;
    associateProc_ = nullptr;
  }
}

void TUpDown::Loaded() {
  TCustomControl::Loaded();
  // Does the clamping that SetPosition skipped while the limits were still being read.
  position_ = std::clamp<short>(position_, std::min(min_, max_), std::max(min_, max_));
  PlaceBesideAssociate(true);
  UpdateAssociate(true);
}

bool TUpDown::CanChange() {
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  return allow;
}

// One step by button or arrow key. OnChanging and then OnChangingEx may refuse it, and a refusal
// also leaves out OnClick. At the end of the range without Wrap the position stays, but OnClick
// still fires.
void TUpDown::Step(TUDBtnType Button) {
  int lo = std::min(min_, max_), hi = std::max(min_, max_);
  // Next moves toward Max, whichever way round the range is.
  int dir = (max_ >= min_ ? 1 : -1) * (Button == btNext ? 1 : -1);
  // Reckoned in int, so a step past the limits of short is caught below before it is narrowed.
  // With a range of 0 to 100 and steps of 5, Next from 98 gives 103, which becomes 100, or 0 with
  // Wrap.
  int p = position_ + dir * increment_;
  if (p > hi) p = Wrap ? lo : hi;
  if (p < lo) p = Wrap ? hi : lo;
  if (p != position_) {
    if (!CanChange()) return;
    if (OnChangingEx) {
      bool allow = true;
      OnChangingEx(this, allow, static_cast<short>(p), Button == btNext ? updUp : updDown);
      if (!allow) return;
    }
    position_ = static_cast<short>(p);
    UpdateAssociate();
  }
  if (OnClick) OnClick(this, Button);
}

void TUpDown::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft && Enabled()) {
    bool first = orientation_ == udVertical ? Y < Height() / 2 : X < Width() / 2;
    // Vertical: the upper arrow is Next; horizontal: the right arrow is.
    pressed_ = orientation_ == udVertical ? (first ? btNext : btPrev) : (first ? btPrev : btNext);
    // The pressed look is requested before Step runs the handlers; MouseUp sets pressed_ back to
    // -1, which means no button is down.
    Invalidate();
    Step(static_cast<TUDBtnType>(pressed_));
    // The focus goes to the associate, where the arrow keys then step the position too.
    if (associate_ && associate_->CanFocus()) associate_->SetFocus();
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TUpDown::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft && pressed_ >= 0) {
    pressed_ = -1;
    Invalidate();
  }
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TUpDown::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(ClientRect());
  int w = Width(), h = Height();
  TRect a, b;  // a: up or left, b: down or right
  if (orientation_ == udVertical) {
    a = Rect(0, 0, w, h / 2);
    b = Rect(0, h / 2, w, h);
  } else {
    a = Rect(0, 0, w / 2, h);
    b = Rect(w / 2, 0, w, h);
  }
  // The first half is Next when vertical but Prev when horizontal, matching MouseDown.
  bool aPressed = pressed_ == (orientation_ == udVertical ? btNext : btPrev);
  bool bPressed = pressed_ >= 0 && !aPressed;
  TColor arrow = Enabled() ? clBtnText : clGrayText;
  // Draws one button with its arrow; dir is 0 for up, 1 down, 2 left and 3 right. A pressed one is
  // sunken with its arrow a pixel right and down.
  auto button = [&](TRect r, bool pressed, int dir) {
    TRect e = r;
    c->DrawEdge(e, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    int cx = (r.Left + r.Right) / 2 + (pressed ? 1 : 0), cy = (r.Top + r.Bottom) / 2 + (pressed ? 1 : 0);
    // A quarter of the shorter side, at least 1. A half of 17 by 12 gives s = 3: a base from cx -
    // 3 to cx + 3, with the up arrow's tip at cy - 2.
    int s = std::max(1, std::min(r.Width(), r.Height()) / 4);
    std::vector<TPoint> pts;
    switch (dir) {
      case 0: pts = {Point(cx - s, cy + s / 2), Point(cx + s, cy + s / 2), Point(cx, cy - s / 2 - 1)}; break;
      case 1: pts = {Point(cx - s, cy - s / 2), Point(cx + s, cy - s / 2), Point(cx, cy + s / 2 + 1)}; break;
      case 2: pts = {Point(cx + s / 2, cy - s), Point(cx + s / 2, cy + s), Point(cx - s / 2 - 1, cy)}; break;
      default: pts = {Point(cx - s / 2, cy - s), Point(cx - s / 2, cy + s), Point(cx + s / 2 + 1, cy)}; break;
    }
    c->Pen()->SetColor(arrow);
    c->Brush()->SetColor(arrow);
    c->Polygon(pts);
    c->Brush()->SetColor(Color());
  };
  button(a, aPressed, orientation_ == udVertical ? 0 : 2);
  button(b, bPressed, orientation_ == udVertical ? 1 : 3);
}

void TUpDown::Dispatch(TMessage& M) {
  TCustomControl::Dispatch(M);
}

// ---------------------------------------------------------------- TStatusBar

TStatusPanel::TStatusPanel(TCollection* Collection) : TCollectionItem(Collection) {}

void TStatusPanel::SetText(const String& v) {
  if (v == text_) return;
  text_ = v;
  Changed(false);
}

void TStatusPanel::SetWidth(int v) {
  if (v == width_) return;
  width_ = v;
  // A new width moves the panels after this one, hence true; the other setters affect this panel
  // alone.
  Changed(true);
}

void TStatusPanel::SetAlignment(TAlignment v) {
  alignment_ = v;
  Changed(false);
}

void TStatusPanel::SetBevel(TStatusPanelBevel v) {
  bevel_ = v;
  Changed(false);
}

void TStatusPanel::SetStyle(TStatusPanelStyle v) {
  style_ = v;
  Changed(false);
}

TStatusBar::TStatusBar(TComponent* AOwner)
    : TCustomControl(AOwner), panels_(std::make_unique<TOwnedCollection<TStatusPanel>>()) {
  ControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
  SetColor(clBtnFace);
  SetBounds(0, 0, 200, 19);
  SetAlign(alBottom);
  // Any change to a panel repaints the whole bar, whichever item is reported.
  panels_->OnUpdate = [this](TCollectionItem*) { Invalidate(); };
}

// panels_ is destroyed after this body; without its callback it cannot call Invalidate on a bar
// already half gone.
TStatusBar::~TStatusBar() { panels_->OnUpdate = nullptr; }

void TStatusBar::SetSimplePanel(bool v) {
  simplePanel_ = v;
  Invalidate();
}

void TStatusBar::SetSimpleText(const String& v) {
  simpleText_ = v;
  if (simplePanel_) Invalidate();
}

void TStatusBar::SetSizeGrip(bool v) {
  sizeGrip_ = v;
  Invalidate();
}

// Panels follow each other from the left with a gap of 2, and the last one reaches to the bar's
// end whatever its Width. In a bar 200 wide, panels of 50 and 80 cover 0 to 48 and 50 to 198.
// Where earlier panels overrun the bar, std::max leaves the last with no width rather than a
// negative one.
TRect TStatusBar::PanelRect(int Index) const {
  int x = 0;
  int n = panels_->Count();
  if (Index < 0 || Index >= n) return Rect(0, 0, 0, 0);
  for (int i = 0; i < Index; ++i) x += panels_->Items(i)->Width();
  int right = Index == n - 1 ? Width() : x + panels_->Items(Index)->Width();
  return Rect(x, 2, std::max(x, right - 2), Height());
}

void TStatusBar::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(ClientRect());
  c->SetFont(*Font());
  // Text inset by 3 at each side, on a copy of the rectangle. DT_NOPREFIX shows an ampersand as it
  // is instead of underlining the next letter.
  auto text = [c](const String& s, TRect r, TAlignment a) {
    unsigned f = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    if (a == taCenter) f |= DT_CENTER;
    if (a == taRightJustify) f |= DT_RIGHT;
    r.Left += 3;
    r.Right -= 3;
    c->Brush()->SetStyle(bsClear);
    c->DrawText(s, r, f);
    c->Brush()->SetStyle(bsSolid);
  };
  // Simple mode shows its one text and hides the panels without changing them. With no panels and
  // simple mode off, only the background and the grip are drawn.
  if (simplePanel_ || panels_->Count() == 0) {
    if (simplePanel_) text(simpleText_, Rect(0, 2, Width(), Height()), taLeftJustify);
  } else {
    for (int i = 0; i < panels_->Count(); ++i) {
      TStatusPanel* p = panels_->Items(i);
      TRect r = PanelRect(i);
      if (p->Bevel() != pbNone) {
        TRect e = r;
        c->DrawEdge(e, p->Bevel() == pbLowered ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
      }
      if (p->Style() == psOwnerDraw) {
        // The handler gets the area one pixel inside the panel, clear of the bevel; without a
        // handler the panel stays blank.
        if (OnDrawPanel) OnDrawPanel(this, p, Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1));
      } else {
        text(p->Text(), r, p->Alignment());
      }
    }
  }
  // The grip is drawn last, over the last panel: three diagonals 4, 8 and 12 pixels from the lower
  // right corner, each a light line with a dark one beside it.
  if (sizeGrip_) {
    int w = Width(), h = Height();
    for (int i = 0; i < 3; ++i) {
      int d = 4 + i * 4;
      c->Pen()->SetColor(clBtnHighlight);
      c->MoveTo(w - d, h - 1);
      c->LineTo(w, h - d - 1);
      c->Pen()->SetColor(clBtnShadow);
      c->MoveTo(w - d + 1, h - 1);
      c->LineTo(w, h - d);
    }
  }
}

void TStatusBar::Dispatch(TMessage& M) {
  if (M.Msg == CM_FONTCHANGED) Invalidate();
  TCustomControl::Dispatch(M);
}

// ---------------------------------------------------------------- descriptions

namespace {
const TNames OrientationNames = {"udHorizontal", "udVertical"};
const TNames AlignButtonNames = {"udLeft", "udRight"};
const TNames TabStyleNames = {"tsTabs", "tsButtons", "tsFlatButtons"};
const TNames PanelBevelNames = {"pbNone", "pbLowered", "pbRaised"};
const TNames PanelStyleNames = {"psText", "psOwnerDraw"};

// Shared by the classes here whose constructors set clBtnFace, so the described default and the
// real one agree.
TPropInfo BtnFace() { return Colour("Color", &TControl::Color, &TControl::SetColor, clBtnFace); }
}  // namespace

// The registrations are function statics: the first call makes them and later calls do nothing.
// The defaults given here, such as alClient, alBottom and TabStop true, repeat what the
// constructors set, so a change to one needs the other changed as well.
void RegisterComCtrlsClasses() {
  static const TRegisterClass<TTabSheet, TWinControl> tabSheet("TTabSheet", {
      Enum("Align", &TControl::Align, &TControl::SetAlign, AlignNames(), alClient),
      Bool("ParentColor", &TControl::ParentColor, &TControl::SetParentColor, true),
      // Shown by its page control, never by a description.
      Custom("Visible", [](TPersistent*, const TFormValue&, TReadContext&) {},
             [](TPersistent*, TWriteContext&) -> std::optional<TFormValue> { return std::nullopt; }),
      CaptionProp(),
      Bool("TabVisible", &TTabSheet::TabVisible, &TTabSheet::SetTabVisible, true),
      Event("OnShow", &TTabSheet::OnShow),
      Event("OnHide", &TTabSheet::OnHide),
  });
  static const TRegisterClass<TPageControl, TCustomControl> pageControl("TPageControl", {
      BtnFace(),
      Bool("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop, true),
      Ref("ActivePage", &TPageControl::ActivePage, &TPageControl::SetActivePage),
      Enum("Style", &TPageControl::Style, &TPageControl::SetStyle, TabStyleNames, tsTabs),
      Event("OnChange", &TPageControl::OnChange),
      Event("OnChanging", &TPageControl::OnChanging),
  });
  static const TRegisterClass<TUpDown, TCustomControl> upDown("TUpDown", {
      BtnFace(),
      Enum("AlignButton", &TUpDown::AlignButton, &TUpDown::SetAlignButton, AlignButtonNames, udRight),
      Bool("ArrowKeys", &TUpDown::ArrowKeys, true),
      Int("Increment", &TUpDown::Increment, &TUpDown::SetIncrement, 1),
      Int("Min", &TUpDown::Min, &TUpDown::SetMin),
      Int("Max", &TUpDown::Max, &TUpDown::SetMax, 100),
      Enum("Orientation", &TUpDown::Orientation, &TUpDown::SetOrientation, OrientationNames, udVertical),
      Int("Position", &TUpDown::Position, &TUpDown::SetPosition),
      Bool("Thousands", &TUpDown::Thousands, &TUpDown::SetThousands, true),
      Bool("Wrap", &TUpDown::Wrap),
      Ref("Associate", &TUpDown::Associate, &TUpDown::SetAssociate),
      Event("OnChanging", &TUpDown::OnChanging),
      Event("OnChangingEx", &TUpDown::OnChangingEx),
      Event("OnClick", &TUpDown::OnClick),
  });
  static const TRegisterClass<TStatusPanel, void> statusPanel("TStatusPanel", {
      Enum("Alignment", &TStatusPanel::Alignment, &TStatusPanel::SetAlignment, AlignmentNames()),
      Enum("Bevel", &TStatusPanel::Bevel, &TStatusPanel::SetBevel, PanelBevelNames, pbLowered),
      Enum("Style", &TStatusPanel::Style, &TStatusPanel::SetStyle, PanelStyleNames),
      Text("Text", &TStatusPanel::Text, &TStatusPanel::SetText),
      Int("Width", &TStatusPanel::Width, &TStatusPanel::SetWidth, 50),
  });
  static const TRegisterClass<TStatusBar, TCustomControl> statusBar("TStatusBar", {
      Enum("Align", &TControl::Align, &TControl::SetAlign, AlignNames(), alBottom),
      BtnFace(),
      Collection("Panels", &TStatusBar::Panels),
      Bool("SimplePanel", &TStatusBar::SimplePanel, &TStatusBar::SetSimplePanel),
      Text("SimpleText", &TStatusBar::SimpleText, &TStatusBar::SetSimpleText),
      Bool("SizeGrip", &TStatusBar::SizeGrip, &TStatusBar::SetSizeGrip, true),
      Event("OnDrawPanel", &TStatusBar::OnDrawPanel),
  });
}
