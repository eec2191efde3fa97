// The notebook and its pages.
#include "platform/visual/notebook.h"

#include <algorithm>

#include "platform/runtime/typinfo.h"
#include "platform/visual/forms.h"
#include "platform/visual/typinfo_controls.h"

// A page starts out hidden; SetPageIndex of its notebook is what shows it.
TPage::TPage(TComponent* AOwner) : TCustomControl(AOwner) {
  ControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption};
  SetParentColor(true);
  SetVisible(false);
  SetAlign(alClient);
}

TPage::~TPage() {
  // Deleting a page directly is allowed: this takes it out of the notebook's list, so no dangling
  // pointer stays in pages_.
  if (notebook_) notebook_->Detach(this);
}

void TPage::SetParent(TWinControl* AParent) {
  auto* nb = dynamic_cast<TNotebook*>(AParent);
  // The old notebook must let go while notebook_ still names it, since Attach overwrites that
  // field. Setting the same notebook again neither detaches nor attaches, so a page is not listed
  // twice.
  if (notebook_ && notebook_ != nb) notebook_->Detach(this);
  TCustomControl::SetParent(AParent);
  if (nb && nb != notebook_) nb->Attach(this);
}

TNotebook::TNotebook(TComponent* AOwner) : TCustomControl(AOwner) {
  ControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents};
  SetBounds(0, 0, 150, 150);
  SetColor(clBtnFace);
  // A new notebook has one page until it is given pages of its own.
  default_ = new TPage(this);
  default_->SetText("Default");
  // This ends in Attach, which keeps the page because it is default_ itself. Outside loading
  // Attach also turns to it, and the SetPageIndex below then finds nothing to do.
  default_->SetParent(this);
  SetPageIndex(0);
}

TNotebook::~TNotebook() {
  // Pages destroyed after this body must not call Detach on a notebook whose members are already
  // gone, so their link is cut first.
  for (TPage* p : pages_) p->notebook_ = nullptr;
  pages_.clear();
}

void TNotebook::Attach(TPage* page) {
  // The first page of a description or of the program replaces the default one.
  if (default_ && page != default_) {
    // default_ is cleared before the page goes, so this replacement happens once. Detach leaves
    // the list empty and pageIndex_ at -1, which lets the new page become page 0 below.
    TPage* d = default_;
    default_ = nullptr;
    Detach(d);
    d->notebook_ = nullptr;
    delete d;
  }
  page->notebook_ = this;
  pages_.push_back(page);
  page->SetVisible(false);
  // With no page shown, the first one attached is turned to. During loading the choice waits for
  // Loaded, when the pages have been read.
  if (pageIndex_ < 0 && !(ComponentState() & csLoading)) SetPageIndex(0);
}

// Removes the page and keeps pageIndex_ on a valid page. With A, B, C and B shown (1), removing A
// lowers the index to 0 and B stays; removing B turns to C, now at 1; had C been shown at 2,
// removing it turns to min(2, 1) = 1, which is B.
void TNotebook::Detach(TPage* page) {
  auto it = std::find(pages_.begin(), pages_.end(), page);
  if (it == pages_.end()) return;
  int i = static_cast<int>(it - pages_.begin());
  pages_.erase(it);
  page->notebook_ = nullptr;
  if (page == default_) default_ = nullptr;
  if (i == pageIndex_) {
    // Without this reset SetPageIndex would take an equal index for the page already shown and
    // return, leaving the successor hidden.
    pageIndex_ = -1;
    if (!pages_.empty() && !(ComponentState() & csDestroying)) SetPageIndex(std::min(i, PageCount() - 1));
  } else if (i < pageIndex_) {
    --pageIndex_;
  }
}

std::vector<String> TNotebook::Pages() const {
  std::vector<String> out;
  for (TPage* p : pages_) out.push_back(p->Caption());
  return out;
}

// When captions repeat, the first page with the name is found.
int TNotebook::IndexOfPage(const String& Name) const {
  for (int i = 0; i < PageCount(); ++i)
    if (SameText(Page(i)->Caption(), Name)) return i;
  return -1;
}

TPage* TNotebook::AddPage(const String& Name) { return InsertPage(PageCount(), Name); }

TPage* TNotebook::InsertPage(int Index, const String& Name) {
  auto* p = new TPage(this);
  p->SetText(Name);
  p->SetParent(this);
  // Attach put it last; move it to its place, keeping the shown page.
  Index = std::clamp(Index, 0, PageCount() - 1);
  // The shown page is remembered by pointer because the move can shift its index. With A, B and B
  // shown at 1, inserting C at 0 gives C, A, B and pageIndex_ becomes 2; B stays in view and
  // OnPageChanged is not raised.
  TPage* shown = pageIndex_ >= 0 ? Page(pageIndex_) : nullptr;
  pages_.pop_back();
  pages_.insert(pages_.begin() + Index, p);
  if (shown) pageIndex_ = static_cast<int>(std::find(pages_.begin(), pages_.end(), shown) - pages_.begin());
  return p;
}

void TNotebook::DeletePage(int Index) {
  if (Index < 0 || Index >= PageCount()) return;
  // The page's destructor calls Detach, which updates the list and picks the next page to show.
  delete Page(Index);
}

void TNotebook::SetPageIndex(int v) {
  if (ComponentState() & csLoading) {
    loadedIndex_ = v;
    return;
  }
  // The -1 that IndexOfPage gives for an unknown name ends here too.
  if (v == pageIndex_ || v < 0 || v >= PageCount()) return;
  // The focus does not stay on a control of the page that goes away.
  TCustomForm* form = GetParentForm(this);
  // Asked before anything is hidden, while the form's active control is still the one the user was
  // in.
  bool hadFocus = form && form->ActiveControl() && ContainsControl(form->ActiveControl());
  TPage* now = Page(v);
  now->BringToFront();
  now->SetVisible(true);
  if (pageIndex_ >= 0 && pageIndex_ < PageCount()) Page(pageIndex_)->SetVisible(false);
  // Set before the focus moves and the event runs, so a handler that reads PageIndex or ActivePage
  // gets the new page.
  pageIndex_ = v;
  if (hadFocus && CanFocus()) SetFocus();
  if (OnPageChanged) OnPageChanged(this);
}

String TNotebook::ActivePage() const { return pageIndex_ >= 0 ? Page(pageIndex_)->Caption() : String(); }

void TNotebook::SetActivePage(const String& Name) {
  if (ComponentState() & csLoading) {
    // The pages are read after the notebook's own properties.
    loadedName_ = Name;
    return;
  }
  SetPageIndex(IndexOfPage(Name));
}

void TNotebook::Loaded() {
  // The inherited call comes first: SetPageIndex below turns the page only when csLoading is no
  // longer set, and otherwise would just store the index again.
  TCustomControl::Loaded();
  // A name that was read wins over an index. If no page has that name the result is -1, and the
  // first page is shown.
  int want = loadedName_.empty() ? loadedIndex_ : IndexOfPage(loadedName_);
  if (want < 0 || want >= PageCount()) want = 0;
  for (TPage* p : pages_) p->SetVisible(false);
  // Puts the notebook in the state of showing nothing, so SetPageIndex does its full work even
  // when the wanted index equals the old one.
  pageIndex_ = -1;
  if (!pages_.empty()) {
    // Reading a description turns to its page without telling anyone.
    TNotifyEvent keep = OnPageChanged;
    OnPageChanged = nullptr;
    SetPageIndex(want);
    OnPageChanged = keep;
  }
}

// The default page is left out because the constructor makes it anew; passed on, it would count as
// a page of the program's own.
void TNotebook::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  for (TPage* p : pages_)
    if (p->Owner() == Root && p != default_) Proc(p);
}

// The registrations are function statics, so calling this again registers nothing twice.
void RegisterNotebookClasses() {
  static const TRegisterClass<TPage, TWinControl> page("TPage", {
      CaptionProp(),
      // Shown by its notebook, never by a description.
      Custom("Visible", [](TPersistent*, const TFormValue&, TReadContext&) {},
             [](TPersistent*, TWriteContext&) -> std::optional<TFormValue> { return std::nullopt; }),
  });
  static const TRegisterClass<TNotebook, TWinControl> notebook("TNotebook", {
      Int("PageIndex", &TNotebook::PageIndex, &TNotebook::SetPageIndex, 0),
      Text("ActivePage", &TNotebook::ActivePage, &TNotebook::SetActivePage),
      Event("OnPageChanged", &TNotebook::OnPageChanged),
  });
}
