/*
 * Keeps a tree of menu items and shows it through Qt, and converts shortcut codes to text, to Qt
 * key sequences and back from text. An item's own fields hold the state that counts; UpdateAction
 * copies them to the item's QAction, and a change to a child list goes through Rebuild, which
 * refills the submenu and then notifies the menu when the item is a menu's root. Submenus and the
 * menu bar are made when first needed and hold actions that the items own. A choice travels the
 * other way, from the action's triggered signal into Click, which runs the handler or the action
 * link.
 */
#include "platform/visual/menus.h"
#include "platform/visual/actnlist.h"
#include "platform/visual/forms.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <algorithm>

#include "platform/visual/qt_access.h"
#include "platform/runtime/typinfo.h"

// ---- shortcuts

namespace {

// One row serves both KeyText and QtKey, so a key added here gets its name and its Qt code
// together.
struct KeyName {
  int vk;
  const char* text;
  int qt;
};

const KeyName kKeys[] = {
    {0x08, "BkSp", Qt::Key_Backspace}, {0x09, "Tab", Qt::Key_Tab},     {0x0D, "Enter", Qt::Key_Return},
    {0x1B, "Esc", Qt::Key_Escape},     {0x20, "Space", Qt::Key_Space}, {0x21, "PgUp", Qt::Key_PageUp},
    {0x22, "PgDn", Qt::Key_PageDown},  {0x23, "End", Qt::Key_End},     {0x24, "Home", Qt::Key_Home},
    {0x25, "Left", Qt::Key_Left},      {0x26, "Up", Qt::Key_Up},       {0x27, "Right", Qt::Key_Right},
    {0x28, "Down", Qt::Key_Down},      {0x2D, "Ins", Qt::Key_Insert},  {0x2E, "Del", Qt::Key_Delete},
};

// An empty result marks a code without a name. ShortCutToText and TextToShortCut both test for it.
String KeyText(int vk) {
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return String(1, static_cast<char>(vk));
  // 0x70 to 0x87 are F1 to F24: 0x74 gives 0x74 - 0x70 + 1 = 5, so "F5".
  if (vk >= 0x70 && vk <= 0x87) return "F" + std::to_string(vk - 0x70 + 1);
  for (const KeyName& k : kKeys)
    if (k.vk == vk) return k.text;
  return String();
}

// Digits and letters pass through unchanged because Qt uses the same codes for them. 0 means no
// key.
int QtKey(int vk) {
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return vk;
  // Qt numbers its function keys in sequence, so 0x74 becomes Key_F1 + 4, which is Key_F5.
  if (vk >= 0x70 && vk <= 0x87) return Qt::Key_F1 + (vk - 0x70);
  for (const KeyName& k : kKeys)
    if (k.vk == vk) return k.qt;
  return 0;
}

// The low byte is the key and the high bits are the modifiers: 0x4046 is scCtrl with 0x46 ('F'),
// so Ctrl+F. A code without a known key gives an empty sequence, which removes the shortcut from
// an action.
QKeySequence KeySequence(TShortCut sc) {
  int key = QtKey(sc & 0xFF);
  if (!key) return QKeySequence();
  Qt::KeyboardModifiers mods;
  if (sc & scShift) mods |= Qt::ShiftModifier;
  if (sc & scCtrl) mods |= Qt::ControlModifier;
  if (sc & scAlt) mods |= Qt::AltModifier;
  return QKeySequence(QKeyCombination(mods, static_cast<Qt::Key>(key)));
}

QString MenuText(const String& s) { return QString::fromStdString(s); }

}  // namespace

// The modifiers come in a fixed order, so a combination has one spelling: 0x6053 gives
// "Shift+Ctrl+S". Modifier bits without a nameable key give an empty text.
String ShortCutToText(TShortCut ShortCut) {
  String key = KeyText(ShortCut & 0xFF);
  if (key.empty()) return String();
  String r;
  if (ShortCut & scShift) r += "Shift+";
  if (ShortCut & scCtrl) r += "Ctrl+";
  if (ShortCut & scAlt) r += "Alt+";
  return r + key;
}

// Strips modifier prefixes in whatever order they come, then looks for the key whose name is left.
// "Ctrl+Shift+S" collects 0x4000 and 0x2000, finds 0x53 for "S" and returns 0x6053.
TShortCut TextToShortCut(const String& Text) {
  String rest = Text;
  TShortCut mods = 0;
  for (;;) {
    if (UpperCase(rest.substr(0, 6)) == "SHIFT+") {
      mods |= scShift;
      rest.erase(0, 6);
    } else if (UpperCase(rest.substr(0, 5)) == "CTRL+") {
      mods |= scCtrl;
      rest.erase(0, 5);
    } else if (UpperCase(rest.substr(0, 4)) == "ALT+") {
      mods |= scAlt;
      rest.erase(0, 4);
    } else {
      break;
    }
  }
  // Searching through KeyText keeps this the inverse of ShortCutToText. Codes without a name are
  // skipped, as otherwise the empty rest of "Ctrl+" would match the first of them.
  for (int vk = 1; vk < 0xFF; ++vk)
    if (!KeyText(vk).empty() && SameText(KeyText(vk), rest)) return static_cast<TShortCut>(mods | vk);
  return 0;
}

// ---- items

struct TMenuItem::Impl {
  std::unique_ptr<QAction> action = std::make_unique<QAction>();
  std::unique_ptr<QMenu> sub;
  ~Impl() {
    // The submenu goes first: it holds the children's actions.
    sub.reset();
  }
};

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), d_(std::make_unique<Impl>()) {
  // Both the operator's choice and the trigger() call in Popup arrive here.
  QObject::connect(d_->action.get(), &QAction::triggered, [this] {
    Click();
    UpdateAction();  // Qt flipped the check mark; ours is the one that counts
  });
  UpdateAction();
}

// The destroying flag comes first: it makes Rebuild return at once while the children leave. The
// item then leaves its parent while its action still exists. Each deleted child takes itself out
// of items_ in its own destructor, which is what ends the loop.
TMenuItem::~TMenuItem() {
  SetComponentState(csDestroying, true);
  SetAction(nullptr);
  if (parent_) parent_->Remove(this);
  while (!items_.empty()) delete items_.back();
}

TMenuItem* TMenuItem::Items(int Index) const {
  if (Index < 0 || Index >= Count()) throw Exception(Format("List index out of bounds (%d)", Index));
  return items_[static_cast<size_t>(Index)];
}

void TMenuItem::Add(TMenuItem* Item) { Insert(Count(), Item); }

// Null and the item itself are ignored, but an item that already has a parent must be taken out
// first. An index equal to Count() appends, which is how Add works.
void TMenuItem::Insert(int Index, TMenuItem* Item) {
  if (!Item || Item == this) return;
  if (Item->parent_) throw Exception("Menu inserted twice");
  if (Index < 0 || Index > Count()) throw Exception(Format("List index out of bounds (%d)", Index));
  items_.insert(items_.begin() + Index, Item);
  Item->parent_ = this;
  Rebuild();
}

void TMenuItem::Delete(int Index) {
  // Items does the range check, so a bad index throws before the list is touched.
  TMenuItem* item = Items(Index);
  items_.erase(items_.begin() + Index);
  // Without a parent the item can be inserted again, here or elsewhere.
  item->parent_ = nullptr;
  Rebuild();
}

void TMenuItem::Remove(TMenuItem* Item) {
  int i = IndexOf(Item);
  if (i >= 0) Delete(i);
}

void TMenuItem::Clear() {
  while (!items_.empty()) delete items_.back();
}

int TMenuItem::IndexOf(const TMenuItem* Item) const {
  auto it = std::find(items_.begin(), items_.end(), Item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

// Moves the item inside the parent's list directly, so the parent link stays and one Rebuild is
// enough. The index is clamped: among three siblings, 7 becomes 2. The range cannot be empty,
// since this item is in the list.
void TMenuItem::SetMenuIndex(int v) {
  if (!parent_) return;
  TMenuItem* p = parent_;
  int cur = MenuIndex();
  v = std::clamp(v, 0, p->Count() - 1);
  if (v == cur) return;
  p->items_.erase(p->items_.begin() + cur);
  p->items_.insert(p->items_.begin() + v, this);
  p->Rebuild();
}

// Only a root item carries menu_, so the walk goes to the top; the result is null for an item
// outside a menu.
TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* i = this;
  while (i->parent_) i = i->parent_;
  return i->menu_;
}

// Looks at the direct children only and returns the first match; "&Open" and "Open" are the same
// caption here.
TMenuItem* TMenuItem::Find(const String& ACaption) const {
  auto plain = [](String s) {
    s.erase(std::remove(s.begin(), s.end(), '&'), s.end());
    return s;
  };
  for (TMenuItem* i : items_)
    if (SameText(plain(i->caption_), plain(ACaption))) return i;
  return nullptr;
}

// The hidden root item is never reported as a parent: a top-level item names the menu itself, and
// SetParentComponent translates back.
TComponent* TMenuItem::GetParentComponent() const {
  if (parent_ && parent_->menu_) return parent_->menu_;
  return parent_;
}

// The item leaves its old parent first, because Insert refuses one that still has a parent. A
// value that is neither menu nor item leaves it without a parent.
void TMenuItem::SetParentComponent(TComponent* Value) {
  if (parent_) parent_->Remove(this);
  if (auto* m = dynamic_cast<TMenu*>(Value))
    m->Items()->Add(this);
  else if (auto* i = dynamic_cast<TMenuItem*>(Value))
    i->Add(this);
}

void TMenuItem::GetChildren(const TGetChildProc& Proc, TComponent*) {
  for (TMenuItem* i : items_) Proc(i);
}

void TMenuItem::Click() {
  // Nothing chosen after the application's end runs: a click or a key that
  // was on its way when the end came finds the program going.
  if (!enabled_ || Application->Terminated()) return;
  // The toggle comes before the handler, so OnClick sees the new state. The action link runs only
  // when no OnClick is set.
  if (autoCheck_) SetChecked(!checked_);
  if (OnClick)
    OnClick(this);
  else if (actionLink_)
    actionLink_->Execute(this);
}

// The friend through which the free functions below reach the Qt objects, so the header need not
// show them.
struct MenusAccess {
  static QAction* Action(const TMenuItem* item) { return item->d_->action.get(); }
  static QMenu* SubMenu(TMenuItem* item) {
    auto& d = *item->d_;
    // Made on first use with the children present at that time; later changes arrive through
    // Rebuild.
    if (!d.sub) {
      d.sub = std::make_unique<QMenu>();
      for (TMenuItem* i : item->items_) d.sub->addAction(Action(i));
      // An item with a submenu hears its click as the submenu drops down, so
      // that it can set its items' states then.
      QObject::connect(d.sub.get(), &QMenu::aboutToShow, [item] {
        // OnClick is called directly, not Click, so opening a submenu neither toggles a check mark
        // nor runs the action link.
        if (item->OnClick) item->OnClick(item);
      });
    }
    return d.sub.get();
  }
  static QWidget* MenuBar(TMainMenu* menu);
};

QAction* MenuAction(const TMenuItem* item) { return MenusAccess::Action(item); }
QMenu* SubMenuOf(TMenuItem* item) { return MenusAccess::SubMenu(item); }

void TMenuItem::Rebuild() {
  if (ComponentState() & csDestroying) return;
  if (d_->sub || !items_.empty()) {
    QMenu* m = SubMenuOf(this);
    // removeAction only detaches; the actions belong to their items and are added again in the
    // current order.
    for (QAction* a : m->actions()) m->removeAction(a);
    for (TMenuItem* i : items_) m->addAction(MenuAction(i));
  }
  UpdateAction();
  if (menu_) menu_->MenuChanged();
}

void TMenuItem::UpdateAction() {
  QAction* a = d_->action.get();
  a->setSeparator(IsLine());
  a->setText(MenuText(caption_));
  a->setEnabled(enabled_);
  a->setVisible(visible_);
  // Checkable goes first, as Qt shows a mark only on a checkable action.
  a->setCheckable(checked_ || radioItem_ || autoCheck_);
  a->setChecked(checked_);
  a->setShortcut(KeySequence(shortCut_));
  a->setStatusTip(MenuText(hint_));
  QFont f = a->font();
  f.setBold(default_);
  a->setFont(f);
  // A Qt action with a menu opens it, so the menu is attached only while there are children. After
  // the last one leaves, the QMenu stays in d_->sub for reuse.
  if (!items_.empty())
    a->setMenu(SubMenuOf(this));
  else if (a->menu<QMenu*>())
    a->setMenu(static_cast<QMenu*>(nullptr));
}

void TMenuItem::SetCaption(const String& v) {
  if (caption_ == v) return;
  caption_ = v;
  UpdateAction();
}

// The siblings' fields are cleared directly, each with its own UpdateAction. Unchecking a radio
// item does not check another one.
void TMenuItem::SetChecked(bool v) {
  if (checked_ == v) return;
  checked_ = v;
  UpdateAction();
  if (v && radioItem_ && parent_)
    for (TMenuItem* s : parent_->items_)
      if (s != this && s->radioItem_ && s->groupIndex_ == groupIndex_ && s->checked_) {
        s->checked_ = false;
        s->UpdateAction();
      }
}

void TMenuItem::SetEnabled(bool v) {
  if (enabled_ == v) return;
  enabled_ = v;
  UpdateAction();
}

void TMenuItem::SetVisible(bool v) {
  if (visible_ == v) return;
  visible_ = v;
  UpdateAction();
}

void TMenuItem::SetRadioItem(bool v) {
  if (radioItem_ == v) return;
  radioItem_ = v;
  UpdateAction();
}

// The action does not show the group, so nothing is pushed; the new value counts the next time a
// radio item is checked.
void TMenuItem::SetGroupIndex(BYTE v) { groupIndex_ = v; }

void TMenuItem::SetShortCut(TShortCut v) {
  if (shortCut_ == v) return;
  shortCut_ = v;
  UpdateAction();
}

void TMenuItem::SetDefault(bool v) {
  if (default_ == v) return;
  default_ = v;
  UpdateAction();
}

void TMenuItem::SetHint(const String& v) {
  hint_ = v;
  UpdateAction();
}

// ---- menus

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), items_(new TMenuItem(nullptr)) { items_->menu_ = this; }

TMenu::~TMenu() {
  // The root forgets the menu first, so its teardown cannot reach a menu that is already partly
  // destroyed. The root has no owner, so the menu frees it.
  items_->menu_ = nullptr;
  delete items_;
}

void TMenu::GetChildren(const TGetChildProc& Proc, TComponent* Root) { items_->GetChildren(Proc, Root); }

TMenuItem* TMenu::FindItemByShortCut(TShortCut ShortCut) const {
  // Items without a shortcut hold 0, so a search for 0 would match the first of them.
  if (!ShortCut) return nullptr;
  std::function<TMenuItem*(TMenuItem*)> walk = [&](TMenuItem* p) -> TMenuItem* {
    for (int i = 0; i < p->Count(); ++i) {
      TMenuItem* it = p->Items(i);
      // Skipping here leaves out the whole branch below the item as well.
      if (!it->Enabled() || !it->Visible()) continue;
      if (it->ShortCut() == ShortCut) return it;
      if (TMenuItem* r = walk(it)) return r;
    }
    return nullptr;
  };
  return walk(items_);
}

bool TMenu::IsShortCut(TShortCut ShortCut) {
  TMenuItem* it = FindItemByShortCut(ShortCut);
  if (!it) return false;
  it->Click();
  return true;
}

struct TMainMenu::Impl {
  // The window shows the bar as its child and may go first, taking it along.
  QPointer<QMenuBar> bar;
};

TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner), d_(std::make_unique<Impl>()) {}

QWidget* MenusAccess::MenuBar(TMainMenu* menu) {
  // The pointer turns null when the window destroys the bar, so the next request builds a new one.
  // It must be set before MenuChanged, which does nothing without a bar.
  if (!menu->d_->bar) {
    menu->d_->bar = new QMenuBar();
    menu->MenuChanged();
  }
  return menu->d_->bar.data();
}

QWidget* MenuBarOf(TMainMenu* menu) { return MenusAccess::MenuBar(menu); }

TMainMenu::~TMainMenu() {
  // Runs before the base class frees the items, so the bar goes while its actions still exist. The
  // pointer is null when the window took the bar along.
  delete d_->bar.data();
}

void TMainMenu::MenuChanged() {
  if (!d_ || !d_->bar) return;
  QMenuBar* bar = d_->bar.data();
  for (QAction* a : bar->actions()) bar->removeAction(a);
  for (int i = 0; i < Items()->Count(); ++i) bar->addAction(MenuAction(Items()->Items(i)));
}

std::function<TMenuItem*(TPopupMenu*, int, int)> TPopupMenu::ExecHook;

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}
TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::Popup(int X, int Y) {
  // After the application's end no menu drops down (the end closes one that
  // is down, and so ends its loop).
  if (Application->Terminated()) return;
  // The handler runs before the menu is fetched and shown, so it can still change the items.
  if (OnPopup) OnPopup(this);
  QMenu* m = SubMenuOf(Items());
  if (ExecHook) {
    // The chosen item runs as the shown menu's choice does.
    if (TMenuItem* chosen = ExecHook(this, X, Y)) MenuAction(chosen)->trigger();
    return;
  }
  m->exec(QPoint(X, Y));
}

// ---- descriptions

void RegisterMenusClasses() {
  // Static locals register each class on the first call; later calls do nothing.
  static const TRegisterClass<TMenuItem, TComponent> item("TMenuItem", {
      Ref("Action", &TMenuItem::Action, &TMenuItem::SetAction),
      Text("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption),
      Bool("AutoCheck", &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck),
      Bool("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked),
      Bool("Default", &TMenuItem::Default, &TMenuItem::SetDefault),
      Bool("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled, true),
      Int("GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex),
      Int("HelpContext", &TMenuItem::HelpContext),
      Text("Hint", &TMenuItem::Hint, &TMenuItem::SetHint),
      Int("ImageIndex", &TMenuItem::ImageIndex, -1),
      Bool("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem),
      Int("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut),
      Bool("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible, true),
      Event("OnClick", &TMenuItem::OnClick),
  });
  static const TRegisterClass<TMenu, TComponent> menu("TMenu", {});
  static const TRegisterClass<TMainMenu, TMenu> mainMenu("TMainMenu", {
      Bool("AutoMerge", &TMainMenu::AutoMerge),
  });
  // The alignment names must keep the order of the TPopupAlignment values.
  static const TRegisterClass<TPopupMenu, TMenu> popup("TPopupMenu", {
      Bool("AutoPopup", &TPopupMenu::AutoPopup, true),
      Enum("Alignment", &TPopupMenu::Alignment, {"paLeft", "paRight", "paCenter"}),
      Event("OnPopup", &TPopupMenu::OnPopup),
  });
}
