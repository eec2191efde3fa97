#pragma once
// Actions: one command's caption, enabled and checked state, hint, image,
// visibility and shortcut, followed by every control and menu item bound
// to it through an action link, and run by a click on any of them. Action
// lists hold actions in a window's description; OnUpdate runs when the
// program goes idle.
#include <functional>
#include <vector>

#include "platform/runtime/classes.h"
#include "platform/visual/controls.h"
#include "platform/visual/menus.h"

class TActionList;

class TBasicAction : public TComponent {
public:
  explicit TBasicAction(TComponent* AOwner);
  ~TBasicAction() override;
  // Runs OnExecute; false when nothing handled it.
  virtual bool Execute();
  // Runs OnUpdate; false when nothing handled it.
  virtual bool Update();
  TNotifyEvent OnExecute;
  TNotifyEvent OnUpdate;
  // The control or menu item whose click ran the action last.
  TComponent* ActionComponent() const { return actionComponent_; }
  void SetActionComponent(TComponent* v) { actionComponent_ = v; }

protected:
  friend class TActionLink;
  friend class TActionList;
  // Tells every bound client that the action changed.
  void Change();

private:
  std::vector<TActionLink*> clients_;
  TComponent* actionComponent_ = nullptr;
};

// An action that belongs to a list: the list's OnExecute and OnUpdate are
// asked first, and a handler there that sets Handled ends the matter.
class TContainedAction : public TBasicAction {
public:
  explicit TContainedAction(TComponent* AOwner);
  ~TContainedAction() override;
  TActionList* ActionList() const { return actionList_; }
  void SetActionList(TActionList* v);
  String Category;
  int Index() const;
  bool Execute() override;
  bool Update() override;

  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;

private:
  TActionList* actionList_ = nullptr;
};

class TAction : public TContainedAction {
public:
  explicit TAction(TComponent* AOwner);
  String Caption() const { return caption_; }
  void SetCaption(const String& v);
  bool Checked() const { return checked_; }
  // Checking an action of a group unchecks the others of its list's group.
  void SetChecked(bool v);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  String Hint() const { return hint_; }
  void SetHint(const String& v);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int v);
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  TShortCut ShortCut() const { return shortCut_; }
  void SetShortCut(TShortCut v);
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int v);
  bool AutoCheck = false;
  // An action nobody handles is disabled when actions are updated.
  bool DisableIfNoHandler = true;
  // A disabled action does nothing; AutoCheck toggles Checked first.
  bool Execute() override;
  bool Update() override;

private:
  String caption_, hint_;
  bool checked_ = false, enabled_ = true, visible_ = true;
  int imageIndex_ = -1, groupIndex_ = 0;
  TShortCut shortCut_ = 0;
};

using TActionEvent = std::function<void(TBasicAction* Action, bool& Handled)>;

class TActionList : public TComponent {
public:
  explicit TActionList(TComponent* AOwner);
  ~TActionList() override;
  int ActionCount() const { return static_cast<int>(actions_.size()); }
  TContainedAction* Actions(int Index) const;
  int IndexOf(const TContainedAction* Action) const;
  // Runs every action's update (what idle time does).
  void UpdateActions();
  // The enabled action with this shortcut runs; false when none has it.
  bool IsShortCut(TShortCut ShortCut);
  TActionEvent OnExecute;
  TActionEvent OnUpdate;
  // The pictures the actions' ImageIndex points into (not owned); a change
  // reaches every bound client, and a freed list is let go.
  TImageList* Images() const { return images_; }
  void SetImages(TImageList* v);

  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  friend class TContainedAction;
  void ImagesChanged();
  std::vector<TContainedAction*> actions_;
  TImageList* images_ = nullptr;
};

// Updates the actions of every list; runs each time the program goes idle.
void UpdateAllActions();

// The bond between an action and one client. The client's ActionChange
// takes the action's state when it is bound and at each change.
class TActionLink {
public:
  virtual ~TActionLink();
  TBasicAction* Action() const { return action_; }
  void SetAction(TBasicAction* v);
  // Runs the action for a click on the client.
  bool Execute(TComponent* AComponent);
  virtual void Changed(bool CheckDefaults) = 0;

private:
  TBasicAction* action_ = nullptr;
};

class TControlActionLink : public TActionLink {
public:
  explicit TControlActionLink(TControl* Client) : client_(Client) {}
  void Changed(bool CheckDefaults) override;

private:
  TControl* client_;
};

class TMenuActionLink : public TActionLink {
public:
  explicit TMenuActionLink(TMenuItem* Client) : client_(Client) {}
  void Changed(bool CheckDefaults) override;

private:
  TMenuItem* client_;
};
