// The tree view: nodes kept in order under their parents, lines painted for
// the nodes inside expanded parents, from the top item down.
#include "platform/visual/treeview.h"

#include <algorithm>
#include <cstdint>

#include "platform/runtime/formfile.h"
#include "platform/runtime/system.h"
#include "platform/runtime/typinfo.h"

// ---------------------------------------------------------------- TTreeNode

TTreeNode::TTreeNode(TTreeNodes* owner, TTreeNode* parent) : owner_(owner), parent_(parent) {}

// Children go with their parent and are not reported one by one, so deleting a branch tells the
// tree about its top node alone. What Data points to is not freed.
TTreeNode::~TTreeNode() {
  for (TTreeNode* c : children_) delete c;
}

// Null once the tree is being destroyed, which is why the methods below test it.
TTreeView* TTreeNode::TreeView() const { return owner_->Owner(); }

void TTreeNode::SetText(const String& v) {
  text_ = v;
  if (TTreeView* t = TreeView()) t->Invalidate();
}

// Searches the siblings from the front, so the cost grows with the position; roots have their
// siblings in owner_->roots_.
int TTreeNode::Index() const {
  const auto& s = parent_ ? parent_->children_ : owner_->roots_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

// The number of nodes before this one in depth-first order, open or closed; the first root is 0.
int TTreeNode::AbsoluteIndex() const {
  int i = 0;
  for (const TTreeNode* n = GetPrev(); n; n = n->GetPrev()) ++i;
  return i;
}

int TTreeNode::Level() const {
  int l = 0;
  for (TTreeNode* p = parent_; p; p = p->parent_) ++l;
  return l;
}

TTreeNode* TTreeNode::getNextSibling() const {
  const auto& s = parent_ ? parent_->children_ : owner_->roots_;
  size_t i = static_cast<size_t>(Index());
  return i + 1 < s.size() ? s[i + 1] : nullptr;
}

TTreeNode* TTreeNode::getPrevSibling() const {
  const auto& s = parent_ ? parent_->children_ : owner_->roots_;
  int i = Index();
  return i > 0 ? s[static_cast<size_t>(i - 1)] : nullptr;
}

// Depth-first order: the first child, else the next sibling of this node or of the nearest
// ancestor that has one. In A(B(C), D), E the walk is A, B, C, D, E; from C it climbs to B and
// finds D.
TTreeNode* TTreeNode::GetNext() const {
  if (!children_.empty()) return children_.front();
  for (const TTreeNode* n = this; n; n = n->parent_)
    if (TTreeNode* s = n->getNextSibling()) return s;
  return nullptr;
}

// The exact reverse of GetNext: the last and deepest node under the previous sibling, else the
// parent. In A(B(C), D), E it goes from E to D and from D to C.
TTreeNode* TTreeNode::GetPrev() const {
  TTreeNode* s = getPrevSibling();
  if (!s) return parent_;
  while (!s->children_.empty()) s = s->children_.back();
  return s;
}

// Like GetNext, but it does not enter closed nodes. It does not test whether this node is itself
// inside a closed branch, so a walk over the lines has to start at a shown node.
TTreeNode* TTreeNode::GetNextVisible() const {
  if (expanded_ && !children_.empty()) return children_.front();
  for (const TTreeNode* n = this; n; n = n->parent_)
    if (TTreeNode* s = n->getNextSibling()) return s;
  return nullptr;
}

TTreeNode* TTreeNode::GetPrevVisible() const {
  TTreeNode* s = getPrevSibling();
  if (!s) return parent_;
  while (s->expanded_ && !s->children_.empty()) s = s->children_.back();
  return s;
}

// True when all ancestors are open; it says nothing about whether the line is scrolled into view.
bool TTreeNode::IsVisible() const {
  for (TTreeNode* p = parent_; p; p = p->parent_)
    if (!p->expanded_) return false;
  return true;
}

bool TTreeNode::HasAsParent(const TTreeNode* Value) const {
  for (TTreeNode* p = parent_; p; p = p->parent_)
    if (p == Value) return true;
  return false;
}

void TTreeNode::SetExpanded(bool v) {
  if (v)
    Expand(false);
  else
    Collapse(false);
}

void TTreeNode::Expand(bool Recurse) {
  TTreeView* t = TreeView();
  // A node without children is not opened, and OnExpanding is then not asked. The flag is set
  // before OnExpanded runs, so the handler finds the node open.
  if (!expanded_ && !children_.empty() && (!t || t->CanExpand(this))) {
    expanded_ = true;
    if (t) {
      t->Expand(this);
      t->ItemsChanged();
    }
  }
  // Goes on below even when this node was refused or already open, so deeper nodes can end up open
  // inside a closed one.
  if (Recurse)
    for (TTreeNode* c : children_) c->Expand(true);
}

void TTreeNode::Collapse(bool Recurse) {
  TTreeView* t = TreeView();
  // Children are not required here, unlike in Expand: a node whose children were deleted while it
  // was open can still be closed.
  if (expanded_ && (!t || t->CanCollapse(this))) {
    expanded_ = false;
    if (t) {
      // A selection inside the closed branch moves up to this node.
      if (t->selected_ && t->selected_->HasAsParent(this)) t->SetSelected(this);
      t->Collapse(this);
      t->ItemsChanged();
    }
  }
  if (Recurse)
    for (TTreeNode* c : children_) c->Collapse(true);
}

bool TTreeNode::Selected() const {
  TTreeView* t = TreeView();
  return t && t->selected_ == this;
}

void TTreeNode::SetSelected(bool v) {
  TTreeView* t = TreeView();
  if (!t) return;
  if (v)
    t->SetSelected(this);
  else if (t->selected_ == this)
    t->SetSelected(nullptr);
}

TRect TTreeNode::DisplayRect(bool TextOnly) const {
  TTreeView* t = TreeView();
  if (!t) return TRect{};
  int line = t->LineOf(this);
  // LineOf is negative for a node in a closed branch and for one above the top line; both give an
  // empty rectangle. A node below the window still gets its place.
  if (line < 0) return TRect{};
  int h = t->ItemHeight();
  int y = line * h;
  if (!TextOnly) return TRect{0, y, t->ClientWidth(), y + h};
  int x = t->TextLeft(this);
  // The 4 extra pixels match the text rectangle in Paint, which draws the text 2 pixels in.
  return TRect{x, y, x + const_cast<TTreeView*>(t)->Canvas()->TextWidth(text_) + 4, y + h};
}

void TTreeNode::Delete() { owner_->Delete(this); }

// Goes through the owner's Delete, so unlike the destructor it reports each direct child to the
// tree.
void TTreeNode::DeleteChildren() {
  while (!children_.empty()) owner_->Delete(children_.back());
}

void TTreeNode::AlphaSort(bool Recurse) {
  // The stable sort keeps children with equal texts in their present order.
  std::stable_sort(children_.begin(), children_.end(),
                   [](TTreeNode* a, TTreeNode* b) { return AnsiCompareText(a->text_, b->text_) < 0; });
  if (Recurse)
    for (TTreeNode* c : children_) c->AlphaSort(true);
  if (TTreeView* t = TreeView()) t->ItemsChanged();
}

void TTreeNode::EditText() {
  if (TTreeView* t = TreeView()) t->StartEdit(this);
}

// ---------------------------------------------------------------- TTreeNodes

TTreeNodes::TTreeNodes(TTreeView* owner) : owner_(owner) {}

// Without an owner the nodes find no tree, so nothing is reported while they are freed.
TTreeNodes::~TTreeNodes() {
  owner_ = nullptr;
  for (TTreeNode* n : roots_) delete n;
}

int TTreeNodes::Count() const {
  int n = 0;
  for (TTreeNode* p = GetFirstNode(); p; p = p->GetNext()) ++n;
  return n;
}

// Index counts through the whole tree as AbsoluteIndex does, and each call walks from the first
// node; GetNext is the cheaper way to visit many. A negative index matches nothing and throws as
// well.
TTreeNode* TTreeNodes::Item(int Index) const {
  int i = 0;
  for (TTreeNode* p = GetFirstNode(); p; p = p->GetNext())
    if (i++ == Index) return p;
  throw Exception("Tree view index out of range (" + IntToStr(Index) + ")");
}

// The adding and inserting methods all end here. A null parent means a root, and an index out of
// range is pulled to the nearest end. The new node belongs to the sibling list it is put in.
TTreeNode* TTreeNodes::InsertAt(TTreeNode* parent, int index, const String& S) {
  auto* n = new TTreeNode(this, parent);
  n->text_ = S;
  auto& s = Siblings(parent);
  index = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + index, n);
  if (owner_) owner_->ItemsChanged();
  return n;
}

// Appends after the last of Sibling's siblings, not directly behind Sibling; with null it appends
// a root.
TTreeNode* TTreeNodes::Add(TTreeNode* Sibling, const String& S) {
  TTreeNode* parent = Sibling ? Sibling->parent_ : nullptr;
  return InsertAt(parent, static_cast<int>(Siblings(parent).size()), S);
}

TTreeNode* TTreeNodes::AddObject(TTreeNode* Sibling, const String& S, void* Ptr) {
  TTreeNode* n = Add(Sibling, S);
  n->Data = Ptr;
  return n;
}

TTreeNode* TTreeNodes::AddFirst(TTreeNode* Sibling, const String& S) {
  return InsertAt(Sibling ? Sibling->parent_ : nullptr, 0, S);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* Parent, const String& S) {
  return InsertAt(Parent, static_cast<int>(Siblings(Parent).size()), S);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* Parent, const String& S, void* Ptr) {
  TTreeNode* n = AddChild(Parent, S);
  n->Data = Ptr;
  return n;
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* Parent, const String& S) { return InsertAt(Parent, 0, S); }

// Puts the new node where Sibling stands and moves Sibling one place down; with null it appends a
// root.
TTreeNode* TTreeNodes::Insert(TTreeNode* Sibling, const String& S) {
  if (!Sibling) return Add(nullptr, S);
  return InsertAt(Sibling->parent_, Sibling->Index(), S);
}

void TTreeNodes::Delete(TTreeNode* Node) {
  if (!Node) return;
  // Must run while the node is still linked, since NodeGone looks up its siblings and parent to
  // find the next selection.
  if (owner_) owner_->NodeGone(Node);
  auto& s = Siblings(Node->parent_);
  s.erase(std::find(s.begin(), s.end(), Node));
  delete Node;
  if (owner_) owner_->ItemsChanged();
}

void TTreeNodes::Clear() {
  while (!roots_.empty()) Delete(roots_.back());
}

// Calls nest: ItemsChanged does nothing until the last matching EndUpdate brings the count to 0.
// An EndUpdate too many is ignored.
void TTreeNodes::BeginUpdate() { ++updating_; }

void TTreeNodes::EndUpdate() {
  if (updating_ > 0 && --updating_ == 0 && owner_) owner_->ItemsChanged();
}

namespace {

// A node record as the class library writes it: size, image, selected
// image, state image, overlay, data, child count (32 bits each), then the
// text as a length byte and its characters.
void WriteNode(TStream& s, const TTreeNode* n) {
  String text = n->Text().substr(0, 255);
  // The size field counts 6 * 4 bytes, the length byte and the text: 28 for "abc". Data is written
  // as 0, since an address means nothing in a later run, and ReadNodes ignores that field.
  auto len = static_cast<std::uint8_t>(text.size());
  std::int32_t head[7] = {static_cast<std::int32_t>(6 * 4 + 1 + len), n->ImageIndex, n->SelectedIndex,
                          n->StateIndex, n->OverlayIndex, 0, n->Count()};
  s.WriteBuffer(head, sizeof head);
  s.WriteBuffer(&len, 1);
  s.WriteBuffer(text.data(), len);
  // The children follow their parent at once, and the child count in the head tells ReadNodes how
  // many to take.
  for (int i = 0; i < n->Count(); ++i) WriteNode(s, n->Item(i));
}

// Texts written by the class library are Windows-1252; ours are UTF-8.
String NodeText(const std::string& raw) {
  bool utf8 = true;
  for (size_t i = 0; i < raw.size() && utf8;) {
    auto c = static_cast<unsigned char>(raw[i]);
    // The first byte gives the length of a UTF-8 sequence, and each byte after it must have the
    // form 10xxxxxx. C3 A5 passes as two bytes; E5 72 fails, as E5 announces three bytes and 72 is
    // no follower. Plain ASCII passes unchanged.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > raw.size()) utf8 = false;
    for (size_t k = 1; k < n && utf8; ++k)
      if ((static_cast<unsigned char>(raw[i + k]) & 0xC0) != 0x80) utf8 = false;
    i += n ? n : 1;
  }
  if (utf8) return raw;
  String out;
  for (unsigned char c : raw) AppendUtf8(out, c);
  return out;
}

void ReadNodes(TTreeNodes* nodes, TTreeNode* parent, TStream& s, int count) {
  for (int i = 0; i < count; ++i) {
    std::int32_t head[7];
    s.ReadBuffer(head, sizeof head);
    std::uint8_t len = 0;
    s.ReadBuffer(&len, 1);
    // The size is checked against the least possible record but is not used to find the next one;
    // the reader relies on the fields coming in the order WriteNode uses.
    if (head[0] < 6 * 4 + 1 || head[6] < 0) throw EReadError("bad tree node record");
    std::string raw(len, '\0');
    if (len) s.ReadBuffer(raw.data(), len);
    TTreeNode* n = nodes->AddChild(parent, NodeText(raw));
    n->ImageIndex = head[1];
    n->SelectedIndex = head[2];
    n->StateIndex = head[3];
    n->OverlayIndex = head[4];
    // The recursion goes as deep as the stored tree is nested, and leaves the stream at this
    // node's next sibling.
    ReadNodes(nodes, n, s, head[6]);
  }
}

}  // namespace

void TTreeNodes::ReadData(TStream& Stream) {
  // The old nodes go before anything is read, so a bad stream does not leave them in place; nodes
  // read before an error stay in the tree.
  Clear();
  std::int32_t roots = 0;
  Stream.ReadBuffer(&roots, sizeof roots);
  if (roots < 0) throw EReadError("bad tree node count");
  BeginUpdate();
  try {
    ReadNodes(this, nullptr, Stream, roots);
  } catch (...) {
    // Balances BeginUpdate before the error travels on; otherwise the tree would ignore further
    // changes.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TTreeNodes::WriteData(TStream& Stream) const {
  auto roots = static_cast<std::int32_t>(roots_.size());
  Stream.WriteBuffer(&roots, sizeof roots);
  for (TTreeNode* n : roots_) WriteNode(Stream, n);
}

void TTreeNodes::DefineProperties(TFiler* Filer) {
  // The last argument says whether there is something to write: a tree without roots stores no
  // "Data".
  Filer->DefineBinaryProperty(
      "Data", [this](TStream& s) { ReadData(s); }, [this](TStream& s) { WriteData(s); }, !roots_.empty());
}

// ---------------------------------------------------------------- TTreeView

TTreeView::TTreeView(TComponent* AOwner) : TCustomControl(AOwner), items_(std::make_unique<TTreeNodes>(this)) {
  ControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
  SetTabStop(true);
  SetColor(clWindow);
  SetBounds(0, 0, 121, 97);
}

TTreeView::~TTreeView() {
  delete editor_;
  editor_ = nullptr;
  editing_ = nullptr;
  // The nodes go without telling the tree.
  items_->owner_ = nullptr;
  // The nodes themselves are freed later, when items_ is destroyed after this body; the pointers
  // to them are cleared first.
  selected_ = top_ = nullptr;
}

void TTreeView::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style |= WS_VSCROLL;
  // The class's single border: the sunken client edge.
  Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TTreeView::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // The image lists belong to others. The setters ask for this notice, and without it Paint would
  // use a freed list.
  if (AComponent == images_) images_ = nullptr;
  if (AComponent == stateImages_) stateImages_ = nullptr;
}

void TTreeView::SetImages(TImageList* v) {
  if (images_) RemoveFreeNotification(images_);
  images_ = v;
  if (v) FreeNotification(v);
  Invalidate();
}

void TTreeView::SetStateImages(TImageList* v) {
  if (stateImages_) RemoveFreeNotification(stateImages_);
  stateImages_ = v;
  if (v) FreeNotification(v);
  Invalidate();
}

void TTreeView::SetIndent(int v) {
  indent_ = std::max(0, v);
  Invalidate();
}

// The tallest of text, images and state images: a text height of 13 with images 16 high gives
// max(15, 17) = 17. All lines share this height, which is what lets GetNodeAt and DisplayRect
// convert by plain division and multiplication.
int TTreeView::ItemHeight() const {
  int h = const_cast<TTreeView*>(this)->Canvas()->TextHeight("Wg") + 2;
  if (images_) h = std::max(h, images_->Height() + 1);
  if (stateImages_) h = std::max(h, stateImages_->Height() + 1);
  return h;
}

void TTreeView::NodeGone(TTreeNode* Node) {
  // The edit is dropped and not accepted, because the node it would write to is about to be freed.
  // Descendants are tested here and below, since the whole branch goes.
  if (editing_ && (editing_ == Node || editing_->HasAsParent(Node))) EndEdit(false);
  if (OnDeletion) OnDeletion(this, Node);
  if (top_ && (top_ == Node || top_->HasAsParent(Node))) top_ = nullptr;
  if (selected_ && (selected_ == Node || selected_->HasAsParent(Node))) {
    // The selection goes to a neighbour, as the system's tree does it.
    TTreeNode* next = Node->getNextSibling();
    if (!next) next = Node->getPrevSibling();
    if (!next) next = Node->Parent();
    selected_ = nullptr;
    // OnChanging is not asked, as the node goes whatever the answer; OnChange does report the
    // neighbour. When no neighbour is left, the selection becomes null without an event.
    if (next && !(ComponentState() & csDestroying)) {
      selected_ = next;
      Change(next);
    }
  }
}

// Called after each change to the nodes, their order or the size of the window. It keeps top_ on a
// shown node, falling back to the first one, then brings the scroll bar and picture up to date.
void TTreeView::ItemsChanged() {
  if (items_->updating_ > 0) return;
  std::vector<TTreeNode*> shown = Shown();
  if (top_ && std::find(shown.begin(), shown.end(), top_) == shown.end()) top_ = nullptr;
  if (!top_ && !shown.empty()) top_ = shown.front();
  // No empty room below the last line while there are lines above.
  int line = LineOf(top_);
  int maxTop = std::max(0, static_cast<int>(shown.size()) - VisibleLines());
  if (line > maxTop) top_ = shown[static_cast<size_t>(maxTop)];
  UpdateScrollBar();
  Invalidate();
}

std::vector<TTreeNode*> TTreeView::Shown() const {
  std::vector<TTreeNode*> out;
  for (TTreeNode* n = items_->GetFirstNode(); n; n = n->GetNextVisible()) out.push_back(n);
  return out;
}

// The line counted from the top item. With the top at position 3, the node at 5 gives 2 and the
// one at 2 gives -1. A node in a closed branch also gives -1, so negative means no more than "not
// at or below the top".
int TTreeView::LineOf(const TTreeNode* Node) const {
  if (!Node || !Node->IsVisible()) return -1;
  int topIndex = 0, nodeIndex = -1, i = 0;
  for (TTreeNode* n = items_->GetFirstNode(); n; n = n->GetNextVisible(), ++i) {
    if (n == top_) topIndex = i;
    if (n == Node) nodeIndex = i;
  }
  return nodeIndex < 0 ? -1 : nodeIndex - topIndex;
}

// Counts whole lines only, and at least 1, so that paging still moves in a very low window.
int TTreeView::VisibleLines() const { return std::max(1, ClientHeight() / ItemHeight()); }

void TTreeView::SetTopItem(TTreeNode* v) {
  if (!v || !v->IsVisible()) return;
  top_ = v;
  ItemsChanged();
}

void TTreeView::MakeVisible(TTreeNode* Node) {
  for (TTreeNode* p = Node->Parent(); p; p = p->Parent())
    if (!p->expanded_) p->Expand(false);
  int line = LineOf(Node);
  if (line < 0) {
    top_ = Node;
  } else if (line >= VisibleLines()) {
    std::vector<TTreeNode*> shown = Shown();
    auto at = std::find(shown.begin(), shown.end(), Node) - shown.begin();
    // Makes the node the last whole line: at position 20 with 8 visible lines the top becomes 20 -
    // 8 + 1 = 13.
    top_ = shown[static_cast<size_t>(std::max<long>(0, at - VisibleLines() + 1))];
  }
  ItemsChanged();
}

// Must agree with the steps of x in Paint. Level 2 with an indent of 19 and ShowRoot gives 2 + 38
// + 19 = 59; images 16 wide add 18 and make it 77. Their room is kept even for a node without an
// image, so the texts line up.
int TTreeView::TextLeft(const TTreeNode* Node) const {
  int x = 2 + Node->Level() * indent_;
  if (ShowRoot) x += indent_;
  if (stateImages_ && Node->StateIndex >= 0) x += stateImages_->Width();
  if (images_) x += images_->Width() + 2;
  return x;
}

// The whole width of a line belongs to its node, so X is not used. Null above the window and below
// the last node.
TTreeNode* TTreeView::GetNodeAt(int X, int Y) const {
  (void)X;
  if (Y < 0) return nullptr;
  int line = Y / ItemHeight();
  TTreeNode* n = top_;
  for (int i = 0; n && i < line; ++i) n = n->GetNextVisible();
  return n;
}

bool TTreeView::CanChange(TTreeNode* Node) {
  bool allow = true;
  if (OnChanging) OnChanging(this, Node, allow);
  return allow;
}

void TTreeView::Change(TTreeNode* Node) {
  if (OnChange) OnChange(this, Node);
}

bool TTreeView::CanExpand(TTreeNode* Node) {
  bool allow = true;
  if (OnExpanding) OnExpanding(this, Node, allow);
  return allow;
}

void TTreeView::Expand(TTreeNode* Node) {
  if (OnExpanded) OnExpanded(this, Node);
}

void TTreeView::Collapse(TTreeNode* Node) {
  if (OnCollapsed) OnCollapsed(this, Node);
}

bool TTreeView::CanCollapse(TTreeNode* Node) {
  bool allow = true;
  if (OnCollapsing) OnCollapsing(this, Node, allow);
  return allow;
}

void TTreeView::SetSelected(TTreeNode* v) {
  if (v == selected_) return;
  // The question comes before anything is changed, so a refusal leaves the selection and a running
  // edit as they were. OnChange comes last, when the new node is already selected and scrolled to.
  // A null v clears the selection.
  if (!CanChange(v)) return;
  if (editing_) EndEdit(true);
  selected_ = v;
  if (v) MakeVisible(v);
  Invalidate();
  Change(v);
}

void TTreeView::FullExpand() {
  // Holds back ItemsChanged, so the lines are worked out once and not for each node.
  items_->BeginUpdate();
  for (TTreeNode* n = items_->GetFirstNode(); n; n = n->getNextSibling()) n->Expand(true);
  items_->EndUpdate();
}

void TTreeView::FullCollapse() {
  items_->BeginUpdate();
  for (TTreeNode* n = items_->GetFirstNode(); n; n = n->getNextSibling()) n->Collapse(true);
  items_->EndUpdate();
}

void TTreeView::AlphaSort(bool Recurse) {
  std::stable_sort(items_->roots_.begin(), items_->roots_.end(),
                   [](TTreeNode* a, TTreeNode* b) { return AnsiCompareText(a->text_, b->text_) < 0; });
  if (Recurse)
    for (TTreeNode* n : items_->roots_) n->AlphaSort(true);
  ItemsChanged();
}

bool TTreeView::IsEditing() const { return editing_ != nullptr; }

void TTreeView::StartEdit(TTreeNode* Node) {
  if (ReadOnly || !Node) return;
  // DisplayRect below gives an empty rectangle for a node that is not at or below the top line, so
  // the node is brought into view first.
  MakeVisible(Node);
  if (!editor_) {
    // Made at the first edit and used again for later ones. It has no owner component, so the
    // tree's destructor deletes it.
    editor_ = new TEdit(nullptr);
    editor_->SetParent(this);
    editor_->OnKeyDown = [this](TObject*, WORD& Key, TShiftState) {
      if (Key == VK_RETURN || Key == VK_ESCAPE) {
        bool accept = Key == VK_RETURN;
        // Swallows the key, so that it does not go on to act elsewhere.
        Key = 0;
        EndEdit(accept);
      }
    };
    editor_->OnExit = [this](TObject*) { EndEdit(true); };
  }
  editing_ = Node;
  TRect r = Node->DisplayRect(true);
  // At least 60 wide, else 20 more than the text's rectangle, to leave room for typing: 30 gives
  // 60, 100 gives 120.
  editor_->SetBounds(r.Left, r.Top, std::max(60, r.Width() + 20), r.Height());
  editor_->SetText(Node->Text());
  editor_->SetVisible(true);
  editor_->SetFocus();
  editor_->SelectAll();
}

void TTreeView::EndEdit(bool accept) {
  if (!editing_) return;
  TTreeNode* n = editing_;
  // Cleared first: hiding the editor can make it lose the focus and call EndEdit again through
  // OnExit, and that second call must find nothing to do.
  editing_ = nullptr;
  String s = editor_->Text();
  // Has to be read before the editor is hidden, as a hidden editor no longer has the focus.
  bool hadFocus = editor_->Focused();
  editor_->SetVisible(false);
  if (accept) {
    if (OnEdited) OnEdited(this, n, s);
    n->SetText(s);
  }
  if (hadFocus && CanFocus()) SetFocus();
}

void TTreeView::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  // The inherited call may have used up the key by setting it to 0.
  if (Key == 0) return;
  TTreeNode* s = selected_;
  std::vector<TTreeNode*> shown = Shown();
  if (shown.empty()) return;
  auto at = [&](TTreeNode* n) { return static_cast<int>(std::find(shown.begin(), shown.end(), n) - shown.begin()); };
  // Positions are held within the list, so Up on the first line and Down on the last stay where
  // they are.
  auto go = [&](int i) { SetSelected(shown[static_cast<size_t>(std::clamp(i, 0, static_cast<int>(shown.size()) - 1))]); };
  switch (Key) {
    case VK_UP: s ? go(at(s) - 1) : go(0); break;
    case VK_DOWN: s ? go(at(s) + 1) : go(0); break;
    case VK_HOME: go(0); break;
    case VK_END: go(static_cast<int>(shown.size()) - 1); break;
    // A page is one line less than the window shows, so one line stays in sight: 10 visible lines
    // move the selection by 9.
    case VK_PRIOR: s ? go(at(s) - std::max(1, VisibleLines() - 1)) : go(0); break;
    case VK_NEXT: s ? go(at(s) + std::max(1, VisibleLines() - 1)) : go(0); break;
    case VK_LEFT:
      // Closes an open node, else goes to its parent.
      if (s && s->expanded_ && s->HasChildren())
        s->Collapse(false);
      else if (s && s->Parent())
        SetSelected(s->Parent());
      break;
    case VK_RIGHT:
      // Opens a closed node, else goes to its first child.
      if (s && s->HasChildren()) {
        if (!s->expanded_)
          s->Expand(false);
        else
          SetSelected(s->getFirstChild());
      }
      break;
    case VK_ADD:
      if (s) s->Expand(false);
      break;
    case VK_SUBTRACT:
      if (s) s->Collapse(false);
      break;
    case VK_MULTIPLY:
      if (s) s->Expand(true);
      break;
    case VK_F2:
      if (s) StartEdit(s);
      break;
    default: return;
  }
  // Marks the key as used; keys not handled above have returned already and keep their value.
  Key = 0;
}

void TTreeView::KeyPress(char32_t& Key) {
  TCustomControl::KeyPress(Key);
  // KeyDown has already acted on these keys of the number pad; their characters must not start a
  // text search.
  if (Key == '+' || Key == '-' || Key == '*') {
    Key = 0;
    return;
  }
  if (Key < 32) return;
  // A typed letter goes to the next shown node whose text begins with it.
  std::vector<TTreeNode*> shown = Shown();
  if (shown.empty()) return;
  String typed;
  AppendUtf8(typed, Key);
  size_t start = selected_ ? static_cast<size_t>(std::find(shown.begin(), shown.end(), selected_) - shown.begin()) : 0;
  for (size_t k = 1; k <= shown.size(); ++k) {
    TTreeNode* n = shown[(start + k) % shown.size()];
    if (AnsiCompareText(n->Text().substr(0, typed.size()), typed) == 0) {
      SetSelected(n);
      break;
    }
  }
  Key = 0;
}

void TTreeView::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (CanFocus() && !Focused()) SetFocus();
  TCustomControl::MouseDown(Button, Shift, X, Y);
  TTreeNode* n = GetNodeAt(X, Y);
  // The second press of a double click is left to DblClick; handled here as well, it would begin
  // an edit on the node just selected.
  if (!n || Shift.Contains(ssDouble)) return;
  // The button before the node toggles it; anywhere else on the line selects.
  int buttonRight = 2 + n->Level() * indent_ + (ShowRoot ? indent_ : 0);
  // The button takes the last indent before the node: at level 1 with an indent of 19 and
  // ShowRoot, buttonRight is 40 and X from 21 to 39 hits it. Without ShowRoot the roots have no
  // button, as in Paint.
  bool onButton = ShowButtons && n->HasChildren() && X < buttonRight && X >= buttonRight - indent_ &&
                  (ShowRoot || n->Parent());
  if (onButton && Button == mbLeft) {
    n->SetExpanded(!n->Expanded());
    return;
  }
  if (Button == mbLeft || (Button == mbRight && RightClickSelect)) {
    // A click on the text of the node already selected starts editing it; the first click merely
    // selects.
    if (Button == mbLeft && n == selected_ && !ReadOnly && X >= TextLeft(n)) {
      StartEdit(n);
      return;
    }
    SetSelected(n);
  }
}

void TTreeView::DblClick() {
  TCustomControl::DblClick();
  // A double click opens or closes the node under the mouse.
  if (selected_ && selected_->HasChildren()) selected_->SetExpanded(!selected_->Expanded());
}

void TTreeView::DoEnter() {
  TCustomControl::DoEnter();
  // The colours of the selected line depend on the focus, so it must be painted again here and in
  // DoExit.
  Invalidate();
}

void TTreeView::DoExit() {
  TCustomControl::DoExit();
  Invalidate();
}

void TTreeView::BoundsChanged(bool sizeChanged) {
  TCustomControl::BoundsChanged(sizeChanged);
  // Another height changes the number of visible lines and with it the scroll bar's page.
  if (sizeChanged) ItemsChanged();
}

void TTreeView::UpdateScrollBar() {
  if (!HandleAllocated()) return;
  int total = static_cast<int>(Shown().size());
  TScrollInfo si;
  si.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
  si.nMin = 0;
  si.nMax = std::max(0, total - 1);
  // Positions count lines. 30 nodes in 8 lines give a range of 0 to 29 and a page of 8, so the
  // last position is 22, the same limit WM_VSCROLL uses. When all fits, the page is made larger
  // than the range and nothing is left to scroll.
  si.nPage = static_cast<UINT>(total > VisibleLines() ? VisibleLines() : total + 1);
  si.nPos = std::max(0, LineOf(top_) < 0 ? 0 : [&] {
    int i = 0;
    for (TTreeNode* n = items_->GetFirstNode(); n && n != top_; n = n->GetNextVisible()) ++i;
    return i;
  }());
  SetScrollInfo(SB_VERT, si, true);
}

void TTreeView::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETDLGCODE: Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; return;
    case WM_VSCROLL: {
      std::vector<TTreeNode*> shown = Shown();
      if (shown.empty()) return;
      int now = static_cast<int>(std::find(shown.begin(), shown.end(), top_) - shown.begin());
      int to = now;
      switch (LOWORD(Message.WParam)) {
        case SB_LINEUP: to = now - 1; break;
        case SB_LINEDOWN: to = now + 1; break;
        case SB_PAGEUP: to = now - VisibleLines(); break;
        case SB_PAGEDOWN: to = now + VisibleLines(); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: to = HIWORD(Message.WParam); break;
        default: return;
      }
      int maxTop = std::max(0, static_cast<int>(shown.size()) - VisibleLines());
      top_ = shown[static_cast<size_t>(std::clamp(to, 0, maxTop))];
      ItemsChanged();
      return;
    }
    case CM_HINTSHOW: {
      TCustomControl::Dispatch(Message);
      auto* info = reinterpret_cast<THintInfo*>(Message.LParam);
      // The inherited handling ran first, so a hint it refused with a result other than 0 stays
      // refused.
      if (!ToolTips || !info || info->HintControl != this || Message.Result != 0) return;
      TTreeNode* n = GetNodeAt(info->CursorPos.X, info->CursorPos.Y);
      if (!n) return;
      const int right = TextLeft(n) + Canvas()->TextWidth(n->Text()) + 4;
      // The node's text is shown as a hint only when the window cuts it off at the right.
      if (right <= ClientWidth()) return;
      info->HintStr = n->Text();
      info->ItemTip = true;
      return;
    }
    default: break;
  }
  TCustomControl::Dispatch(Message);
}

void TTreeView::Paint() {
  TCanvas* c = Canvas();
  TRect all = ClientRect();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(all);
  c->Font()->Assign(*Font());
  int h = ItemHeight();
  int y = 0;
  bool focused = Focused();
  // Draws from the top item until a line starts below the window, so a last line that fits only in
  // part is drawn too.
  for (TTreeNode* n = top_; n && y < all.Bottom; n = n->GetNextVisible(), y += h) {
    int level = n->Level();
    int x = 2 + level * indent_ + (ShowRoot ? indent_ : 0);
    int mid = y + h / 2;
    // Dotted lines to the parent and the siblings.
    if (ShowLines && (ShowRoot || level > 0)) {
      c->Pen()->SetColor(clGray);
      int lx = x - indent_ / 2 - 1;
      for (int k = lx + 1; k < x - 2; k += 2) c->SetPixels(k, mid, clGray);
      // For the last of its siblings the upright line ends at the middle, where it turns towards
      // the node.
      int bottom = n->getNextSibling() ? y + h : mid;
      for (int k = (n->getPrevSibling() || n->Parent()) ? y : mid; k < bottom; k += 2) c->SetPixels(lx, k, clGray);
      // The lines of the ancestors that have later siblings pass through.
      int ax = lx;
      for (TTreeNode* a = n->Parent(); a; a = a->Parent()) {
        ax -= indent_;
        if (a->getNextSibling() && (ShowRoot || a->Parent()))
          for (int k = y; k < y + h; k += 2) c->SetPixels(ax, k, clGray);
      }
    }
    if (ShowButtons && n->HasChildren() && (ShowRoot || level > 0)) {
      // Centres the 9 pixel box on the dotted line: with x = 40 and an indent of 19, lx is 30 and
      // the box runs from 26 to 34. It is filled after the lines are drawn, so they do not show
      // through.
      int bx = x - indent_ / 2 - 5;
      TRect b{bx, mid - 4, bx + 9, mid + 5};
      c->Brush()->SetColor(Color());
      c->FillRect(b);
      c->Pen()->SetColor(clGray);
      c->Brush()->SetStyle(bsClear);
      c->Rectangle(b);
      c->Brush()->SetStyle(bsSolid);
      c->Pen()->SetColor(clBlack);
      c->MoveTo(bx + 2, mid);
      c->LineTo(bx + 7, mid);
      // The upright stroke turns the minus of an open node into the plus of a closed one.
      if (!n->Expanded()) {
        c->MoveTo(bx + 4, mid - 2);
        c->LineTo(bx + 4, mid + 3);
      }
    }
    if (stateImages_ && n->StateIndex >= 0) {
      stateImages_->Draw(c, x, y + (h - stateImages_->Height()) / 2, n->StateIndex);
      x += stateImages_->Width();
    }
    if (images_) {
      // The selected node shows its SelectedIndex, or its ordinary image when that is negative. A
      // negative result draws nothing but still takes up the width.
      int idx = n == selected_ && n->SelectedIndex >= 0 ? n->SelectedIndex : n->ImageIndex;
      if (idx >= 0) images_->Draw(c, x, y + (h - images_->Height()) / 2, idx);
      x += images_->Width() + 2;
    }
    TRect tr{x, y, x + c->TextWidth(n->Text()) + 4, y + h};
    // Without the focus the selection is grey, or not drawn at all when HideSelection is set.
    bool sel = n == selected_ && (focused || !HideSelection);
    c->Brush()->SetColor(sel ? (focused ? clHighlight : clBtnFace) : Color());
    c->Font()->SetColor(sel && focused ? clHighlightText : Font()->Color());
    c->TextRect(tr, x + 2, y + (h - c->TextHeight("Wg")) / 2, n->Text());
    if (n == selected_ && focused) c->DrawFocusRect(tr);
  }
}

void RegisterTreeViewClasses() {
  // Function-local statics, so the classes are registered once however often this is called.
  // TTreeNodes lists no properties because its content travels as the binary "Data" of
  // DefineProperties.
  static const TRegisterClass<TTreeNodes, void> nodes("TTreeNodes", {});
  static const TRegisterClass<TTreeView, TWinControl> tree("TTreeView", {
      Object("Items", &TTreeView::Items),
      Bool("ReadOnly", &TTreeView::ReadOnly),
      Bool("HideSelection", &TTreeView::HideSelection, true),
      Bool("ShowButtons", &TTreeView::ShowButtons, true),
      Bool("ShowLines", &TTreeView::ShowLines, true),
      Bool("ShowRoot", &TTreeView::ShowRoot, true),
      Bool("RowSelect", &TTreeView::RowSelect),
      Bool("ToolTips", &TTreeView::ToolTips, true),
      Bool("RightClickSelect", &TTreeView::RightClickSelect),
      Int("Indent", &TTreeView::Indent, &TTreeView::SetIndent, 19),
      Ref("Images", &TTreeView::Images, &TTreeView::SetImages),
      Ref("StateImages", &TTreeView::StateImages, &TTreeView::SetStateImages),
      Event("OnChange", &TTreeView::OnChange),
      Event("OnChanging", &TTreeView::OnChanging),
      Event("OnExpanding", &TTreeView::OnExpanding),
      Event("OnExpanded", &TTreeView::OnExpanded),
      Event("OnCollapsing", &TTreeView::OnCollapsing),
      Event("OnCollapsed", &TTreeView::OnCollapsed),
      Event("OnEdited", &TTreeView::OnEdited),
      Event("OnDeletion", &TTreeView::OnDeletion),
  });
}
