/*
 * Implements a tree view whose selection can follow opening and closing and whose nodes can be
 * found by path, and on top of it a tree with check boxes. A check state lives in the node's
 * StateIndex, which also picks the picture from a strip drawn in code. A press on the box only
 * notes the node and the release toggles it; Space toggles on key up. A toggle asks
 * OnStateChanging, stores and reports the state, then, with cascading on, passes it down to the
 * descendants and works out the ancestors from their children.
 */
#include "controls/sc/ScTreeVw.h"

#include <mutex>

#include "platform/visual/wheellines.h"

// ---------------------------------------------------------------- tree view

TScCustomTreeView::TScCustomTreeView(TComponent* AOwner)
    : TScFramed<TTreeView>(AOwner), selectionPen_(std::make_unique<TPen>()) {
  selectionPen_->SetColor(clBtnShadow);
  selectionPen_->SetStyle(psSolid);
  selectionPen_->OnChange = [this](TObject*) { Invalidate(); };
  SetTabStop(true);
  SetParentColor(false);
}

// The pen's handler captures this, so it is unhooked before the pen and the rest of the object go.
TScCustomTreeView::~TScCustomTreeView() { selectionPen_->OnChange = nullptr; }

void TScCustomTreeView::SetFrameVisible(bool v) {
  if (v == FrameVisible()) return;
  frameVisible_ = v;
  if (HandleAllocated()) RecreateWnd();
}

void TScCustomTreeView::SetAutoExpand(bool v) {
  autoExpand_ = v;
  // AutoExpand and AutoSelect exclude each other. The field is cleared directly, not through
  // SetAutoSelect, so the two setters don't call each other in a circle.
  if (v) autoSelect_ = false;
}

void TScCustomTreeView::SetAutoSelect(bool v) {
  if (v == autoSelect_) return;
  autoSelect_ = v;
  if (v) SetAutoExpand(false);
}

void TScCustomTreeView::SetSelectionPen(const TPen* v) {
  if (v) selectionPen_->Assign(*v);
  Invalidate();
}

void TScCustomTreeView::Expand(TTreeNode* Node) {
  TScFramed<TTreeView>::Expand(Node);
  // The order differs from Collapse: here the branch is open before its node is selected, there
  // the selection reaches the node before its children are hidden.
  if (autoSelect_) SetSelected(Node);
}

void TScCustomTreeView::Collapse(TTreeNode* Node) {
  if (autoSelect_) SetSelected(Node);
  TScFramed<TTreeView>::Collapse(Node);
}

String TScCustomTreeView::PathFromNode(const TTreeNode* Node) const {
  String path;
  for (const TTreeNode* n = Node; n; n = n->Parent()) path = n->Text() + "\\" + path;
  return path;
}

namespace {
// The screen's cursor for a while, put back on every road out.
class HourGlass {
public:
  HourGlass() : saved_(Screen->Cursor()) { Screen->SetCursor(crHourGlass); }
  ~HourGlass() { Screen->SetCursor(saved_); }
  HourGlass(const HourGlass&) = delete;
  HourGlass& operator=(const HourGlass&) = delete;

private:
  TCursor saved_;
};
}  // namespace

// Matches one level at a time by comparing whole paths from the root. For "A\B" the path becomes
// "A\B\"; "A\" is sought among the top nodes, then "A\B\" among the children of the match. One
// missing level gives null, and of equal siblings the first wins. Since the path is cut at each
// backslash, node texts must not contain one.
TTreeNode* TScCustomTreeView::NodeFromPath(const String& Path) const {
  HourGlass wait;
  String path = Path;
  if (path.empty() || path.back() != '\\') path += '\\';
  TTreeNode* matched = nullptr;
  for (size_t end = path.find('\\'); end != String::npos; end = path.find('\\', end + 1)) {
    const String prefix = path.substr(0, end + 1);
    TTreeNode* found = nullptr;
    TTreeNode* candidate = matched ? matched->getFirstChild() : Items()->GetFirstNode();
    for (; candidate; candidate = candidate->getNextSibling())
      if (AnsiCompareText(PathFromNode(candidate), prefix) == 0) {
        found = candidate;
        break;
      }
    if (!found) return nullptr;
    matched = found;
  }
  return matched;
}

void TScCustomTreeView::SelectByPath(const String& Path) {
  if (TTreeNode* n = NodeFromPath(Path)) SetSelected(n);
}

void TScCustomTreeView::Paint() {
  TScFramed<TTreeView>::Paint();
  // The outline stands in for the focused highlight, so it is left out when HideSelection asks for
  // no mark at all.
  if (HideSelection || Focused() || !Selected()) return;
  const TRect r = Selected()->DisplayRect(true);
  if (r.Width() <= 0) return;
  TCanvas* c = Canvas();
  c->Pen()->Assign(*selectionPen_);
  c->Brush()->SetStyle(bsClear);
  c->Rectangle(r);
  // The canvas is shared with later drawing, so the width, style and brush fill set for the
  // outline are put back to plain values.
  c->Pen()->SetWidth(1);
  c->Pen()->SetStyle(psSolid);
  c->Brush()->SetStyle(bsSolid);
}

bool TScCustomTreeView::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  if (OnMouseWheel) {
    bool handled = false;
    OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
    if (handled) return true;
  }
  // A delta of zero counts as up. The handler above comes first and can stop the scrolling by
  // setting handled.
  return WheelDelta < 0 ? DoMouseWheelDown(Shift, MousePos) : DoMouseWheelUp(Shift, MousePos);
}

bool TScCustomTreeView::DoMouseWheelDown(TShiftState, TPoint) {
  // Moves the top line down one visible node per wheel line and stays on the last one when there
  // is no next. Without a top item it starts from the first node.
  TTreeNode* top = TopItem() ? TopItem() : Items()->GetFirstNode();
  for (int i = 0; top && i < WheelScrollLines(); ++i)
    if (TTreeNode* next = top->GetNextVisible()) top = next;
  if (top) SetTopItem(top);
  return true;
}

bool TScCustomTreeView::DoMouseWheelUp(TShiftState, TPoint) {
  TTreeNode* top = TopItem();
  // Only while the position stays at or below the first line.
  for (int i = 0; top && i < WheelScrollLines(); ++i) top = top->GetPrevVisible();
  if (top) SetTopItem(top);
  return true;
}

void TScCustomTreeView::Dispatch(TMessage& M) {
  if (FrameMessage(M)) return;
  TScFramed<TTreeView>::Dispatch(M);
}

// ---------------------------------------------------------------- check tree

namespace {

const char* const ChecksStrip = "SCTREEVW_CHECKS";

// Four 16 x 16 images: none, an empty box, a checked box, a partly checked box.
void DrawStateImage(TCanvas* c, int ox, int state) {
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      TColor p = clOlive;
      // The box covers pixels 2 to 14 both ways. The rest, and the whole of image 0, stays
      // clOlive, the colour InitStateImages masks out as transparent.
      const bool box = state != 0 && x >= 2 && x <= 14 && y >= 2 && y <= 14;
      if (box) {
        if (x == 2 || y == 2) p = clBtnShadow;
        else if (x == 14 || y == 14) p = clBtnHighlight;
        else if (x == 3 || y == 3) p = cl3DDkShadow;
        else if (x == 13 || y == 13) p = clBtnFace;
        else p = state == 3 ? clSilver : clWindow;
      }
      c->SetPixels(ox + x, y, ColorToRGB(p));
    }
  if (state < 2) return;
  // The topmost ink row in columns 5 to 11 of the tick, each column three pixels high. The third
  // column starts at 9 and so fills rows 9 to 11, the lowest point of the tick.
  static const int tops[7] = {7, 8, 9, 8, 7, 6, 5};
  const TColor ink = ColorToRGB(state == 3 ? clGray : clBlack);
  for (int i = 0; i < 7; ++i)
    for (int d = 0; d < 3; ++d) c->SetPixels(ox + 5 + i, tops[i] + d, ink);
}

void RegisterStateImages() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterResource(ChecksStrip, rtBitmap, [](TBitmap& b) {
      b.SetSize(64, 16);
      // The picture's place in the strip equals the TScCheckState value, so a new state needs its
      // picture at the same index.
      for (int i = 0; i < 4; ++i) DrawStateImage(b.Canvas(), i * 16, i);
    });
  });
}

}  // namespace

TScCheckTree::TScCheckTree(TComponent* AOwner) : TScCustomTreeView(AOwner) {
  SetAutoSelect(false);
  ReadOnly = true;
  InitStateImages();
}

// The tree lets go of the list while the list still exists; stateImages_ is destroyed only after
// this body.
TScCheckTree::~TScCheckTree() { SetStateImages(nullptr); }

void TScCheckTree::InitStateImages() {
  // The strip must be registered before LoadFromResourceName asks for it by name.
  RegisterStateImages();
  stateImages_ = std::make_unique<TImageList>();
  stateImages_->SetWidth(16);
  stateImages_->SetHeight(16);
  TBitmap strip;
  strip.LoadFromResourceName(HInstance, ChecksStrip);
  stateImages_->AddMasked(&strip, clOlive);
  stateImageWidth_ = stateImages_->Width();
  SetStateImages(stateImages_.get());
}

void TScCheckTree::Loaded() {
  TScCustomTreeView::Loaded();
  imageWidth_ = Images() ? Images()->Width() : 0;
}

TScCheckState TScCheckTree::NodeState(const TTreeNode* Node) {
  // A node not yet given a state shows an empty box.
  if (!Node || Node->StateIndex < 0) return csUnchecked;
  // Index 0 is csUnknown itself, and anything above 3 is reported as csUnknown too, so the cast
  // stays within the enum.
  return Node->StateIndex > csPartiallyChecked ? csUnknown : static_cast<TScCheckState>(Node->StateIndex);
}

TScCheckState TScCheckTree::GetItemState(int Index) const { return NodeState(Items()->Item(Index)); }

void TScCheckTree::SetItemState(int Index, TScCheckState State) {
  TTreeNode* n = Items()->Item(Index);
  if (n && NodeState(n) != State) ChangeNodeCheckState(n, State);
}

bool TScCheckTree::CanChangeState(TTreeNode* Node, TScCheckState NewState) {
  bool allow = true;
  // With SuppressStateEvents set the handler isn't asked and the change is allowed.
  if (!SuppressStateEvents && OnStateChanging) OnStateChanging(this, Node, NewState, allow);
  return allow;
}

void TScCheckTree::StateChange(TTreeNode* Node, TScCheckState NewState) {
  if (OnStateChange) OnStateChange(this, Node, NewState);
}

// The one-node step behind toggling and cascading: ask, store, repaint, report. A refusal leaves
// StateIndex as it was and sends no OnStateChange. It doesn't compare with the current state, so
// setting the same state again still raises both events.
void TScCheckTree::SetNodeCheckState(TTreeNode* Node, TScCheckState State) {
  if (!Node || !CanChangeState(Node, State)) return;
  Node->StateIndex = State;
  Invalidate();
  if (!SuppressStateEvents) StateChange(Node, State);
}

void TScCheckTree::ChangeNodeCheckState(TTreeNode* Node, TScCheckState State) {
  togglePending_ = false;
  if (!Node) return;
  if (NodeState(Node) != State) SetNodeCheckState(Node, State);
  if (cascadeChecks_) {
    // The state is read back from the node rather than taken from State, because the handler may
    // have refused the change; the children then follow what the node really shows.
    UpdateChildren(Node, NodeState(Node) == csChecked);
    UpdateParents(Node, NodeState(Node) == csChecked);
  }
}

// Sets one node without asking OnStateChanging and without cascading, though OnStateChange still
// reports it.
void TScCheckTree::ForceCheckState(TTreeNode* Node, TScCheckState State) {
  if (!Node || NodeState(Node) == State) return;
  Node->StateIndex = State;
  Invalidate();
  if (!SuppressStateEvents) StateChange(Node, State);
}

// Covers Node itself, the siblings after it and everything below them, not just Node's children.
// It writes StateIndex directly, so no events are raised and parents aren't recomputed.
void TScCheckTree::SetAllChildren(TTreeNode* Node, TScCheckState State) {
  for (TTreeNode* n = Node; n; n = n->getNextSibling()) {
    n->StateIndex = State;
    if (n->HasChildren()) SetAllChildren(n->getFirstChild(), State);
  }
  Invalidate();
}

void TScCheckTree::SetAllNodes(TScCheckState State) {
  // An empty tree has nothing to set.
  if (TTreeNode* first = Items()->GetFirstNode()) SetAllChildren(first, State);
}

void TScCheckTree::ToggleCheckState(TTreeNode* Node) {
  togglePending_ = false;
  // An unknown state is left alone. A partly checked node becomes checked, since only csChecked
  // turns into csUnchecked.
  if (!Node || NodeState(Node) == csUnknown) return;
  SetNodeCheckState(Node, NodeState(Node) == csChecked ? csUnchecked : csChecked);
  if (cascadeChecks_) {
    UpdateChildren(Node, NodeState(Node) == csChecked);
    UpdateParents(Node, NodeState(Node) == csChecked);
  }
}

void TScCheckTree::UpdateChildren(TTreeNode* Node, bool Checked) {
  // The earlier value is restored, also when a handler throws, so a nested call from a handler
  // doesn't clear the flag of the outer walk.
  const bool saved = UpdatingChildren;
  UpdatingChildren = true;
  // Depth first: each child, then its children, then the next child.
  struct Walk {
    TScCheckTree* tree;
    TScCheckState state;
    void operator()(TTreeNode* parent) const {
      for (TTreeNode* c = parent->getFirstChild(); c; c = c->getNextSibling()) {
        // A child that refuses the change doesn't stop the walk; its own children are still
        // visited.
        tree->SetNodeCheckState(c, state);
        (*this)(c);
      }
    }
  };
  try {
    Walk{this, Checked ? csChecked : csUnchecked}(Node);
  } catch (...) {
    UpdatingChildren = saved;
    throw;
  }
  UpdatingChildren = saved;
  // Sent once after the whole walk, with the flag already restored, and not at all if the walk
  // throws.
  if (OnUpdateChildren) OnUpdateChildren(this);
}

// Climbs to the root, deriving each parent from its direct children, which the step below has
// already settled. One checked and one unchecked child make it partly checked, as does a single
// partly checked one. Unknown children don't count: checked plus unknown gives checked, and only
// unknown ones give unchecked.
void TScCheckTree::UpdateParents(TTreeNode* Node, bool) {
  for (TTreeNode* n = Node; n && n->Parent(); n = n->Parent()) {
    TTreeNode* parent = n->Parent();
    bool checked = false, unchecked = false, partial = false;
    for (TTreeNode* c = parent->getFirstChild(); c; c = c->getNextSibling()) {
      const TScCheckState s = NodeState(c);
      if (s == csPartiallyChecked) partial = true;
      if (s == csChecked) checked = true;
      if (s == csUnchecked) unchecked = true;
      if (partial || (checked && unchecked)) {
        partial = true;
        break;
      }
    }
    SetNodeCheckState(parent, partial ? csPartiallyChecked : checked ? csChecked : csUnchecked);
  }
}

TRect TScCheckTree::CheckRect(const TTreeNode* Node) const {
  const TRect t = Node->DisplayRect(true);
  int imageWidth = imageWidth_;
  // The tree draws 2 pixels between a node's image and its text: the zone
  // takes them in, so it ends where the state image really is.
  if (Images()) imageWidth = Images()->Width() + 2;
  // With the text at 60, a state image 16 wide and node images 16 wide, the zone runs from 60 - 16
  // - 18 = 26 to 60.
  return Rect(t.Left - stateImageWidth_ - imageWidth, t.Top, t.Left, t.Bottom);
}

void TScCheckTree::Paint() {
  for (TTreeNode* n = Items()->GetFirstNode(); n; n = n->GetNext())
    if (n->StateIndex < 0) n->StateIndex = csUnchecked;
  TScCustomTreeView::Paint();
}

void TScCheckTree::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) {
    if (TTreeNode* n = GetNodeAt(X, Y)) {
      const TRect r = CheckRect(n);
      if (Y >= r.Top && Y < r.Bottom && X > r.Left && X <= r.Right) {
        togglePending_ = true;
        // The index is kept instead of the pointer, so a node freed before the release is never
        // touched. The toggle waits for MouseUp, and a state change through ChangeNodeCheckState
        // or ToggleCheckState in between cancels it.
        toggleIndex_ = n->AbsoluteIndex();
      }
    }
  }
  TScCustomTreeView::MouseDown(Button, Shift, X, Y);
}

void TScCheckTree::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft && togglePending_) {
    togglePending_ = false;
    TTreeNode* s = Selected();
    // The pressed node must by now be the selected one. The release may fall anywhere in the
    // client area, not just on the box.
    if (s && s->AbsoluteIndex() == toggleIndex_ && PtInRect(ClientRect(), Point(X, Y))) ToggleCheckState(s);
  }
  TScCustomTreeView::MouseUp(Button, Shift, X, Y);
}

void TScCheckTree::KeyUp(WORD& Key, TShiftState Shift) {
  // Without a selected node Space does nothing.
  if (Key == VK_SPACE && !IsEditing() && Selected()) ToggleCheckState(Selected());
  TScCustomTreeView::KeyUp(Key, Shift);
}

void TScCheckTree::Dispatch(TMessage& M) {
  // Space already toggles in KeyUp, so its character is kept from the tree's own handling of typed
  // text.
  if (M.Msg == WM_CHAR && M.WParam == ' ') return;
  TScCustomTreeView::Dispatch(M);
}
