/*
 * Keeps the controls and menu items bound to an action in step with it, and runs the action for
 * them. A setter that really changes an action calls Change, which goes through the action's links
 * to each client's ActionChange, where the values are copied over. A click or shortcut travels the
 * other way, into Execute, where the list's handler is asked before the action's own. Living
 * action lists sit in one shared registry, walked for updates just before the event loop waits.
 * Links, actions and lists hold plain pointers to each other, so the destructors unhook both
 * sides.
 */
#include "platform/visual/actnlist.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <algorithm>

#include "platform/runtime/typinfo.h"
#include "platform/visual/buttons.h"
#include "platform/visual/controls_internal.h"
#include "platform/visual/stdctrls.h"

namespace {

// Holds plain pointers without owning them: a list adds itself in its constructor and leaves in
// its destructor. Being a local static, the registry is built on first use.
std::vector<TActionList*>& Lists() {
  static std::vector<TActionList*> lists;
  return lists;
}

// Idle time is when the event loop is about to wait for more.
void HookIdle() {
  static bool hooked = false;
  // With no application or dispatcher yet, hooked stays false and the next list constructed tries
  // again. Once connected it must not connect twice, or each idle moment would run the updates
  // several times.
  if (hooked || !QCoreApplication::instance()) return;
  QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance();
  if (!d) return;
  hooked = true;
  QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, [] { UpdateAllActions(); });
}

}  // namespace

void UpdateAllActions() {
  static bool running = false;
  // A handler that runs its own event loop, such as one showing a dialog, makes the dispatcher go
  // idle again inside this call; the flag stops that nested round.
  if (running) return;
  running = true;
  // A handler may free a list: walk a copy and check each is still there.
  std::vector<TActionList*> lists = Lists();
  try {
    for (TActionList* l : lists)
      if (std::find(Lists().begin(), Lists().end(), l) != Lists().end()) l->UpdateActions();
  } catch (...) {
    // Without this reset one throwing handler would stop idle updates for the rest of the run.
    running = false;
    throw;
  }
  running = false;
}

// ---------------------------------------------------------------- TBasicAction

TBasicAction::TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}

// Each SetAction(nullptr) erases that link from clients_, which is what ends the loop. The link
// objects stay with their clients, now without an action.
TBasicAction::~TBasicAction() {
  while (!clients_.empty()) clients_.back()->SetAction(nullptr);
}

bool TBasicAction::Execute() {
  if (!OnExecute) return false;
  OnExecute(this);
  return true;
}

bool TBasicAction::Update() {
  if (!OnUpdate) return false;
  OnUpdate(this);
  return true;
}

void TBasicAction::Change() {
  // Walks a copy, because a client's reaction may bind or unbind a link and so change clients_
  // during the loop.
  std::vector<TActionLink*> clients = clients_;
  for (TActionLink* l : clients) l->Changed(false);
}

// ---------------------------------------------------------------- TContainedAction

TContainedAction::TContainedAction(TComponent* AOwner) : TBasicAction(AOwner) {}

TContainedAction::~TContainedAction() { SetActionList(nullptr); }

// Both sides are changed here together: the old list's vector, the back pointer and the new list's
// vector. A new member goes last, so Index follows the order of joining; null only leaves.
void TContainedAction::SetActionList(TActionList* v) {
  if (v == actionList_) return;
  if (actionList_) std::erase(actionList_->actions_, this);
  actionList_ = v;
  if (v) v->actions_.push_back(this);
}

int TContainedAction::Index() const { return actionList_ ? actionList_->IndexOf(this) : -1; }

TComponent* TContainedAction::GetParentComponent() const { return actionList_; }

// A parent that is no TActionList becomes null in the cast, which takes the action out of its
// list.
void TContainedAction::SetParentComponent(TComponent* Value) { SetActionList(dynamic_cast<TActionList*>(Value)); }

bool TContainedAction::Execute() {
  bool handled = false;
  if (actionList_ && actionList_->OnExecute) actionList_->OnExecute(this, handled);
  return handled || TBasicAction::Execute();
}

bool TContainedAction::Update() {
  bool handled = false;
  if (actionList_ && actionList_->OnUpdate) actionList_->OnUpdate(this, handled);
  return handled || TBasicAction::Update();
}

// ---------------------------------------------------------------- TAction

TAction::TAction(TComponent* AOwner) : TContainedAction(AOwner) {}

void TAction::SetCaption(const String& v) {
  if (v == caption_) return;
  caption_ = v;
  Change();
}

void TAction::SetChecked(bool v) {
  if (v == checked_) return;
  // Set before the others are cleared, so their clients already see this one checked. The
  // recursion ends at once, as SetChecked(false) skips the group loop. Group 0 means no group.
  checked_ = v;
  if (v && groupIndex_ > 0 && ActionList())
    for (int i = 0; i < ActionList()->ActionCount(); ++i)
      if (auto* a = dynamic_cast<TAction*>(ActionList()->Actions(i)); a && a != this && a->groupIndex_ == groupIndex_)
        a->SetChecked(false);
  Change();
}

void TAction::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  Change();
}

void TAction::SetHint(const String& v) {
  if (v == hint_) return;
  hint_ = v;
  Change();
}

void TAction::SetImageIndex(int v) {
  if (v == imageIndex_) return;
  imageIndex_ = v;
  Change();
}

void TAction::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  Change();
}

void TAction::SetShortCut(TShortCut v) {
  if (v == shortCut_) return;
  shortCut_ = v;
  Change();
}

void TAction::SetGroupIndex(int v) {
  if (v == groupIndex_) return;
  groupIndex_ = v;
  // A checked action joining a group must win over the one checked there. SetChecked(true) would
  // return early on an unchanged value, so the field is cleared first. Moving a checked action
  // from group 1 to 2 thus unchecks the action checked in 2.
  if (checked_ && v > 0) {
    checked_ = false;
    SetChecked(true);
  }
}

bool TAction::Execute() {
  if (!enabled_) return false;
  if (AutoCheck) SetChecked(!checked_);
  return TContainedAction::Execute();
}

bool TAction::Update() {
  if (TContainedAction::Update()) return true;
  // Reached only when no update handler took the matter. A handler on the list counts as much as
  // one on the action itself.
  bool handler = OnExecute || (ActionList() && ActionList()->OnExecute);
  if (DisableIfNoHandler) SetEnabled(handler);
  return false;
}

// ---------------------------------------------------------------- TActionList

TActionList::TActionList(TComponent* AOwner) : TComponent(AOwner) {
  Lists().push_back(this);
  HookIdle();
}

TActionList::~TActionList() {
  // Leaves the registry first, so an idle round started from here on no longer finds this list.
  // The actions are let go, not deleted.
  std::erase(Lists(), this);
  while (!actions_.empty()) actions_.back()->SetActionList(nullptr);
}

TContainedAction* TActionList::Actions(int Index) const {
  if (Index < 0 || Index >= ActionCount()) throw Exception(Format("List index out of bounds (%d)", Index));
  return actions_[static_cast<std::size_t>(Index)];
}

int TActionList::IndexOf(const TContainedAction* Action) const {
  auto it = std::find(actions_.begin(), actions_.end(), Action);
  return it == actions_.end() ? -1 : static_cast<int>(it - actions_.begin());
}

void TActionList::UpdateActions() {
  // Skips a list whose properties are still being read or that is being torn down.
  if (ComponentState() & (csLoading | csDestroying)) return;
  // The copy survives handlers that add or remove actions. IndexOf compares addresses only, so an
  // action freed by an earlier handler is skipped without being touched.
  std::vector<TContainedAction*> actions = actions_;
  for (TContainedAction* a : actions)
    if (IndexOf(a) >= 0) a->Update();
}

bool TActionList::IsShortCut(TShortCut ShortCut) {
  // 0 is the value of an action without a shortcut, so letting it through would match the first of
  // those.
  if (!ShortCut) return false;
  for (TContainedAction* a : actions_)
    if (auto* act = dynamic_cast<TAction*>(a); act && act->ShortCut() == ShortCut && act->Enabled() && act->Visible())
      return act->Execute();
  return false;
}

namespace controls_detail {
// Searches only the lists that are direct components of top, in component order, and stops at the
// first that handles the key. The modifiers are or-ed onto the key code: Ctrl+S becomes 0x53 |
// scCtrl, the form in which actions store it.
bool FormActionShortCut(TWinControl* top, WORD vk, bool shift, bool ctrl, bool alt) {
  if (!top) return false;
  std::vector<TActionList*> lists;
  for (int i = 0; i < top->ComponentCount(); ++i)
    if (auto* l = dynamic_cast<TActionList*>(top->Components(i))) lists.push_back(l);
  if (lists.empty()) return false;
  const TShortCut sc = static_cast<TShortCut>(vk | (shift ? scShift : 0) | (ctrl ? scCtrl : 0) | (alt ? scAlt : 0));
  for (TActionList* l : lists)
    if (l->IsShortCut(sc)) return true;
  return false;
}
}  // namespace controls_detail

void TActionList::SetImages(TImageList* v) {
  if (v == images_) return;
  if (images_) RemoveFreeNotification(images_);
  images_ = v;
  if (v) FreeNotification(v);
  ImagesChanged();
}

void TActionList::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == images_) {
    // Cleared before the clients are told, so one that asks for Images() gets null and not the
    // list being freed.
    images_ = nullptr;
    ImagesChanged();
  }
}

void TActionList::ImagesChanged() {
  if (ComponentState() & (csLoading | csDestroying)) return;
  std::vector<TContainedAction*> actions = actions_;
  for (TContainedAction* a : actions)
    if (IndexOf(a) >= 0) a->Change();
}

// Passes on only the actions owned by Root; an action in this list with another owner is left out.
void TActionList::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  for (TContainedAction* a : actions_)
    if (a->Owner() == Root) Proc(a);
}

// ---------------------------------------------------------------- links

TActionLink::~TActionLink() { SetAction(nullptr); }

void TActionLink::SetAction(TBasicAction* v) {
  if (v == action_) return;
  if (action_) std::erase(action_->clients_, this);
  action_ = v;
  // Changed is called only for a new action. The destructor comes here with null, when the derived
  // class's Changed can no longer be reached.
  if (v) {
    v->clients_.push_back(this);
    Changed(true);
  }
}

bool TActionLink::Execute(TComponent* AComponent) {
  if (!action_) return false;
  // Set only while the action runs, so a handler can ask which client was clicked; afterwards it
  // is null again.
  action_->SetActionComponent(AComponent);
  bool r = action_->Execute();
  // The click may have freed the action.
  if (action_) action_->SetActionComponent(nullptr);
  return r;
}

void TControlActionLink::Changed(bool CheckDefaults) { client_->ActionChange(Action(), CheckDefaults); }

void TMenuActionLink::Changed(bool CheckDefaults) { client_->ActionChange(Action(), CheckDefaults); }

// ---------------------------------------------------------------- clients

namespace {

// A client's link is made when it first takes an action and freed with none.
template <class Link, class Client>
void BindAction(TActionLink*& link, Client* client, TBasicAction* v) {
  // Deleting the link also takes it off the action's client list, through its destructor.
  if (!v) {
    delete link;
    link = nullptr;
    return;
  }
  if (!link) link = new Link(client);
  link->SetAction(v);
}

}  // namespace

TBasicAction* TControl::Action() const { return actionLink_ ? actionLink_->Action() : nullptr; }

void TControl::SetAction(TBasicAction* v) { BindAction<TControlActionLink>(actionLink_, this, v); }

// On binding (CheckDefaults true) a property takes the action's value only if it still has its
// default; on later changes it is overwritten. A button captioned "Print" bound to an action
// captioned "Save" keeps "Print" until that action next changes, then shows "Save".
void TControl::ActionChange(TObject* Sender, bool CheckDefaults) {
  auto* a = dynamic_cast<TAction*>(Sender);
  if (!a) return;
  if (!CheckDefaults || Caption().empty()) SetCaption(a->Caption());
  if (!CheckDefaults || Enabled()) SetEnabled(a->Enabled());
  if (!CheckDefaults || Hint().empty()) SetHint(a->Hint());
  if (!CheckDefaults || Visible()) SetVisible(a->Visible());
  // The controls that show a checked state take the action's.
  if (auto* b = dynamic_cast<TSpeedButton*>(this)) {
    // A speed button stays down only in a group: it takes the action's.
    if (!CheckDefaults || b->GroupIndex() == 0) b->SetGroupIndex(a->GroupIndex());
    if (!CheckDefaults || !b->Down()) b->SetDown(a->Checked());
  } else if (auto* c = dynamic_cast<TCheckBox*>(this)) {
    if (!CheckDefaults || !c->Checked()) c->SetChecked(a->Checked());
  } else if (auto* r = dynamic_cast<TRadioButton*>(this)) {
    if (!CheckDefaults || !r->Checked()) r->SetChecked(a->Checked());
  }
}

TBasicAction* TMenuItem::Action() const { return actionLink_ ? actionLink_->Action() : nullptr; }

void TMenuItem::SetAction(TBasicAction* v) { BindAction<TMenuActionLink>(actionLink_, this, v); }

// Same rule as for controls. Unchecked, image index -1 and shortcut 0 count as not set, so on
// binding they give way to the action's values.
void TMenuItem::ActionChange(TObject* Sender, bool CheckDefaults) {
  auto* a = dynamic_cast<TAction*>(Sender);
  if (!a) return;
  if (!CheckDefaults || Caption().empty()) SetCaption(a->Caption());
  if (!CheckDefaults || !Checked()) SetChecked(a->Checked());
  if (!CheckDefaults || Enabled()) SetEnabled(a->Enabled());
  if (!CheckDefaults || Hint().empty()) SetHint(a->Hint());
  if (!CheckDefaults || ImageIndex == -1) ImageIndex = a->ImageIndex();
  if (!CheckDefaults || Visible()) SetVisible(a->Visible());
  if (!CheckDefaults || ShortCut() == 0) SetShortCut(a->ShortCut());
}

// ---------------------------------------------------------------- streaming

void RegisterActionClasses() {
  static const TRegisterClass<TActionList, TComponent> list("TActionList", {
      Ref("Images", &TActionList::Images, &TActionList::SetImages),
  });
  // The trailing true and -1 repeat the initial values of the members in the class; change both
  // together. The static objects make a second call register nothing more.
  static const TRegisterClass<TAction, TComponent> action("TAction", {
      Text("Caption", &TAction::Caption, &TAction::SetCaption),
      Text("Category", &TAction::Category),
      Bool("AutoCheck", &TAction::AutoCheck),
      Bool("Checked", &TAction::Checked, &TAction::SetChecked),
      Bool("DisableIfNoHandler", &TAction::DisableIfNoHandler, true),
      Bool("Enabled", &TAction::Enabled, &TAction::SetEnabled, true),
      Int("GroupIndex", &TAction::GroupIndex, &TAction::SetGroupIndex),
      Text("Hint", &TAction::Hint, &TAction::SetHint),
      Int("ImageIndex", &TAction::ImageIndex, &TAction::SetImageIndex, -1),
      Int("ShortCut", &TAction::ShortCut, &TAction::SetShortCut),
      Bool("Visible", &TAction::Visible, &TAction::SetVisible, true),
      Event("OnExecute", &TAction::OnExecute),
      Event("OnUpdate", &TAction::OnUpdate),
  });
}
