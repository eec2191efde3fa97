#pragma once
// A tree of items: each node a text with an image, a selected image and a
// state image from the tree's image lists, children shown when the node is
// expanded. Keys and mouse as the system's tree: arrows move and open,
// + and - expand and collapse, a click on the button toggles.
#include <memory>
#include <vector>

#include "platform/runtime/streams.h"
#include "platform/visual/controls.h"
#include "platform/visual/stdctrls.h"

class TTreeNodes;
class TTreeView;

class TTreeNode {
public:
  TTreeNode(TTreeNodes* owner, TTreeNode* parent);
  ~TTreeNode();
  TTreeNode(const TTreeNode&) = delete;
  TTreeNode& operator=(const TTreeNode&) = delete;

  TTreeNodes* Owner() const { return owner_; }
  TTreeView* TreeView() const;
  String Text() const { return text_; }
  void SetText(const String& v);
  int ImageIndex = -1;
  int SelectedIndex = -1;
  int StateIndex = -1;
  int OverlayIndex = -1;
  void* Data = nullptr;

  TTreeNode* Parent() const { return parent_; }
  int Count() const { return static_cast<int>(children_.size()); }
  TTreeNode* Item(int Index) const { return children_.at(static_cast<size_t>(Index)); }
  bool HasChildren() const { return !children_.empty(); }
  int Index() const;          // among its siblings
  int AbsoluteIndex() const;  // in the whole tree, top to bottom
  int Level() const;
  TTreeNode* getFirstChild() const { return children_.empty() ? nullptr : children_.front(); }
  TTreeNode* GetLastChild() const { return children_.empty() ? nullptr : children_.back(); }
  TTreeNode* getNextSibling() const;
  TTreeNode* getPrevSibling() const;
  // The next node top to bottom (children first), or null.
  TTreeNode* GetNext() const;
  TTreeNode* GetPrev() const;
  // The same among the nodes shown (inside expanded parents).
  TTreeNode* GetNextVisible() const;
  TTreeNode* GetPrevVisible() const;
  bool IsVisible() const;
  bool HasAsParent(const TTreeNode* Value) const;

  bool Expanded() const { return expanded_; }
  void SetExpanded(bool v);
  void Expand(bool Recurse);
  void Collapse(bool Recurse);
  bool Selected() const;
  void SetSelected(bool v);
  // The node's line (TextOnly: its text) in the tree's client coordinates;
  // empty when not shown.
  TRect DisplayRect(bool TextOnly) const;

  void Delete();
  void DeleteChildren();
  // Sorts the children by text (and theirs, when Recurse).
  void AlphaSort(bool Recurse = false);
  void EditText();

private:
  friend class TTreeNodes;
  friend class TTreeView;
  TTreeNodes* owner_;
  TTreeNode* parent_;
  std::vector<TTreeNode*> children_;
  String text_;
  bool expanded_ = false;
};

// The nodes of a tree: roots and their children, added, inserted and deleted
// by sibling or parent.
class TTreeNodes : public TPersistent {
public:
  explicit TTreeNodes(TTreeView* owner);
  ~TTreeNodes() override;
  TTreeView* Owner() const { return owner_; }
  int Count() const;  // every node
  TTreeNode* Item(int Index) const;  // by absolute index
  TTreeNode* GetFirstNode() const { return roots_.empty() ? nullptr : roots_.front(); }
  // Add: a last sibling of Sibling (a root with no sibling); AddFirst: the
  // first; Insert: just before Sibling; AddChild, AddChildFirst: a last or
  // first child of Parent (a root with no parent).
  TTreeNode* Add(TTreeNode* Sibling, const String& S);
  TTreeNode* AddObject(TTreeNode* Sibling, const String& S, void* Ptr);
  TTreeNode* AddFirst(TTreeNode* Sibling, const String& S);
  TTreeNode* AddChild(TTreeNode* Parent, const String& S);
  TTreeNode* AddChildObject(TTreeNode* Parent, const String& S, void* Ptr);
  TTreeNode* AddChildFirst(TTreeNode* Parent, const String& S);
  TTreeNode* Insert(TTreeNode* Sibling, const String& S);
  void Delete(TTreeNode* Node);
  void Clear();
  void BeginUpdate();
  void EndUpdate();

  // The nodes as the class library streams them (Items.Data).
  void DefineProperties(TFiler* Filer) override;
  void ReadData(TStream& Stream);
  void WriteData(TStream& Stream) const;

private:
  friend class TTreeNode;
  friend class TTreeView;
  TTreeNode* InsertAt(TTreeNode* parent, int index, const String& S);
  std::vector<TTreeNode*>& Siblings(TTreeNode* parent) { return parent ? parent->children_ : roots_; }
  TTreeView* owner_;
  std::vector<TTreeNode*> roots_;
  int updating_ = 0;
};

using TTVChangedEvent = std::function<void(TObject* Sender, TTreeNode* Node)>;
using TTVChangingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowChange)>;
using TTVExpandingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowExpansion)>;
using TTVCollapsingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowCollapse)>;
using TTVExpandedEvent = std::function<void(TObject* Sender, TTreeNode* Node)>;
using TTVEditedEvent = std::function<void(TObject* Sender, TTreeNode* Node, String& S)>;

class TTreeView : public TCustomControl {
public:
  explicit TTreeView(TComponent* AOwner);
  ~TTreeView() override;
  TTreeNodes* Items() const { return items_.get(); }
  // Choosing a node asks OnChanging first (a refusal keeps the selection),
  // then raises OnChange; from the program too.
  TTreeNode* Selected() const { return selected_; }
  void SetSelected(TTreeNode* v);
  TTreeNode* TopItem() const { return top_; }
  void SetTopItem(TTreeNode* v);
  bool ReadOnly = false;
  bool HideSelection = true;
  bool ShowButtons = true;
  bool ShowLines = true;
  bool ShowRoot = true;
  bool RowSelect = false;
  // A node's whole text as a tip when the window cuts it off.
  bool ToolTips = true;
  // A right click selects the node under the mouse.
  bool RightClickSelect = false;
  int Indent() const { return indent_; }
  void SetIndent(int v);
  TImageList* Images() const { return images_; }
  void SetImages(TImageList* v);
  TImageList* StateImages() const { return stateImages_; }
  void SetStateImages(TImageList* v);
  bool IsEditing() const;
  void FullExpand();
  void FullCollapse();
  // Sorts the roots by text, and every level below when Recurse.
  void AlphaSort(bool Recurse = true);
  TTreeNode* GetNodeAt(int X, int Y) const;
  int ItemHeight() const;

  TTVChangedEvent OnChange;
  TTVChangingEvent OnChanging;
  TTVExpandingEvent OnExpanding;
  TTVExpandedEvent OnExpanded;
  TTVCollapsingEvent OnCollapsing;
  TTVExpandedEvent OnCollapsed;
  TTVEditedEvent OnEdited;
  TTVChangedEvent OnDeletion;

  void Dispatch(TMessage& Message) override;

protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char32_t& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DblClick() override;
  void DoEnter() override;
  void DoExit() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void BoundsChanged(bool sizeChanged) override;
  virtual bool CanChange(TTreeNode* Node);
  virtual void Change(TTreeNode* Node);
  virtual bool CanExpand(TTreeNode* Node);
  virtual bool CanCollapse(TTreeNode* Node);
  // After a node opened or closed: fire OnExpanded and OnCollapsed.
  virtual void Expand(TTreeNode* Node);
  virtual void Collapse(TTreeNode* Node);

private:
  friend class TTreeNode;
  friend class TTreeNodes;
  void NodeGone(TTreeNode* Node);
  void ItemsChanged();  // nodes added, removed, folded or resized: lay out again
  std::vector<TTreeNode*> Shown() const;  // the nodes in view order, all of them
  int LineOf(const TTreeNode* Node) const;  // -1 when not shown
  int VisibleLines() const;
  void MakeVisible(TTreeNode* Node);
  void UpdateScrollBar();
  int TextLeft(const TTreeNode* Node) const;
  void StartEdit(TTreeNode* Node);
  void EndEdit(bool accept);

  std::unique_ptr<TTreeNodes> items_;
  TTreeNode* selected_ = nullptr;
  TTreeNode* top_ = nullptr;
  int indent_ = 19;
  TImageList* images_ = nullptr;
  TImageList* stateImages_ = nullptr;
  TEdit* editor_ = nullptr;
  TTreeNode* editing_ = nullptr;
};

void RegisterTreeViewClasses();
