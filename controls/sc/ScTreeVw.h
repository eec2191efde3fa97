#pragma once
// Tree views with a frame of their own, an outline round the selected node
// while the tree has no focus, selection on opening and closing, and nodes
// found by a path of their texts; the check tree, whose nodes carry check
// boxes that agree with their children.
#include <memory>

#include "controls/sc/ScEdit.h"
#include "platform/visual/treeview.h"

extern template class TScFramed<TTreeView>;

class TScCustomTreeView : public TScFramed<TTreeView> {
public:
  explicit TScCustomTreeView(TComponent* AOwner);
  ~TScCustomTreeView() override;

  // Only stores and makes the window again.
  void SetFrameVisible(bool v) override;
  virtual bool GetAutoExpand() const { return autoExpand_; }
  virtual void SetAutoExpand(bool v);
  bool AutoSelect() const { return autoSelect_; }
  virtual void SetAutoSelect(bool v);
  TPen* SelectionPen() const { return selectionPen_.get(); }
  virtual void SetSelectionPen(const TPen* v);

  // The texts from the root down, each followed by a backslash.
  String PathFromNode(const TTreeNode* Node) const;
  // Case does not matter; the final backslash may be left out.
  TTreeNode* NodeFromPath(const String& Path) const;
  void SelectByPath(const String& Path);

  void Dispatch(TMessage& Message) override;

protected:
  void Expand(TTreeNode* Node) override;
  void Collapse(TTreeNode* Node) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  virtual bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos);
  virtual bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos);
  void Paint() override;

private:
  bool autoExpand_ = false;
  bool autoSelect_ = false;
  std::unique_ptr<TPen> selectionPen_;
};

class TScTreeView : public TScCustomTreeView {
public:
  using TScCustomTreeView::TScCustomTreeView;
};

enum TScCheckState { csUnknown, csUnchecked, csChecked, csPartiallyChecked };

using TScCheckTreeChangingEvent =
    std::function<void(TObject* Sender, TTreeNode* Node, TScCheckState NewState, bool& AllowChange)>;
using TScCheckTreeChangeEvent = std::function<void(TObject* Sender, TTreeNode* Node, TScCheckState NewState)>;

class TScCheckTree : public TScCustomTreeView {
public:
  explicit TScCheckTree(TComponent* AOwner);
  ~TScCheckTree() override;

  bool CascadeChecks() const { return cascadeChecks_; }
  void SetCascadeChecks(bool v) { cascadeChecks_ = v; }
  bool UpdatingChildren = false;
  bool SuppressStateEvents = false;

  static TScCheckState NodeState(const TTreeNode* Node);
  TScCheckState GetItemState(int Index) const;
  void SetItemState(int Index, TScCheckState State);
  void SetNodeCheckState(TTreeNode* Node, TScCheckState State);
  void ChangeNodeCheckState(TTreeNode* Node, TScCheckState State);
  void ForceCheckState(TTreeNode* Node, TScCheckState State);
  void SetAllChildren(TTreeNode* Node, TScCheckState State);
  void SetAllNodes(TScCheckState State);
  void ToggleCheckState(TTreeNode* Node);
  // Where a press toggles a node: its state and node images left of the text.
  TRect CheckRect(const TTreeNode* Node) const;

  TScCheckTreeChangingEvent OnStateChanging;
  TScCheckTreeChangeEvent OnStateChange;
  TNotifyEvent OnUpdateChildren;

  void Dispatch(TMessage& Message) override;

protected:
  virtual void InitStateImages();
  virtual void UpdateParents(TTreeNode* Node, bool Checked);
  virtual void UpdateChildren(TTreeNode* Node, bool Checked);
  virtual bool CanChangeState(TTreeNode* Node, TScCheckState NewState);
  virtual void StateChange(TTreeNode* Node, TScCheckState NewState);
  void Loaded() override;
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void KeyUp(WORD& Key, TShiftState Shift) override;

private:
  bool togglePending_ = false;
  int toggleIndex_ = -1;
  int stateImageWidth_ = 16;
  int imageWidth_ = 0;
  bool cascadeChecks_ = true;
  std::unique_ptr<TImageList> stateImages_;
};
