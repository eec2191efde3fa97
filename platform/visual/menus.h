#pragma once
// Menus: the main menu of a window, popup menus and their items. Items are
// components of the window, nested in their menu in its description; each is
// shown by a Qt action, with a submenu when it has items of its own.
#include <functional>
#include <memory>
#include <vector>

#include "platform/runtime/classes.h"

class TMenu;
class TBasicAction;
class TActionLink;

// A key with its shift keys: the virtual-key code in the low byte.
using TShortCut = WORD;
constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000, scNone = 0;
// "Ctrl+F", "Shift+Del", "F5"; the other way round 0 for an unknown text.
String ShortCutToText(TShortCut ShortCut);
TShortCut TextToShortCut(const String& Text);

class TMenuItem : public TComponent {
public:
  explicit TMenuItem(TComponent* AOwner);
  ~TMenuItem() override;

  String Caption() const { return caption_; }
  void SetCaption(const String& v);
  bool Checked() const { return checked_; }
  // Checking a radio item unchecks the radio items of its group among its siblings.
  void SetChecked(bool v);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  bool RadioItem() const { return radioItem_; }
  void SetRadioItem(bool v);
  BYTE GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(BYTE v);
  TShortCut ShortCut() const { return shortCut_; }
  void SetShortCut(TShortCut v);
  bool AutoCheck() const { return autoCheck_; }
  void SetAutoCheck(bool v) { autoCheck_ = v; }
  bool Default() const { return default_; }
  void SetDefault(bool v);
  String Hint() const { return hint_; }
  void SetHint(const String& v);
  int ImageIndex = -1;
  int HelpContext = 0;
  bool IsLine() const { return caption_ == "-"; }

  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int Index) const;
  TMenuItem* operator[](int Index) const { return Items(Index); }
  void Add(TMenuItem* Item);
  void Insert(int Index, TMenuItem* Item);
  void Delete(int Index);  // takes the item out; it is not freed
  void Remove(TMenuItem* Item);
  void Clear();            // frees the items
  int IndexOf(const TMenuItem* Item) const;
  TMenuItem* Parent() const { return parent_; }
  int MenuIndex() const { return parent_ ? parent_->IndexOf(this) : -1; }
  void SetMenuIndex(int v);
  // The menu this item belongs to, through its parents.
  TMenu* GetParentMenu() const;
  TMenuItem* Find(const String& ACaption) const;  // by caption, '&' ignored

  // As the operator's choice: toggles an auto-check item, then OnClick. An
  // item with a submenu gets OnClick each time its submenu drops down.
  virtual void Click();
  TNotifyEvent OnClick;
  // The action the item follows (caption, enabled, checked, hint, image
  // index, visible, shortcut) and that a click runs (visual/actnlist.h).
  TBasicAction* Action() const;
  void SetAction(TBasicAction* v);

  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

protected:
  virtual void ActionChange(TObject* Sender, bool CheckDefaults);

private:
  friend class TMenu;
  friend class TMenuActionLink;
  friend struct MenusAccess;  // the layer's way to the shown menu (platform/qt_access.h)
  TActionLink* actionLink_ = nullptr;
  void UpdateAction();
  void Rebuild();
  TMenuItem* parent_ = nullptr;
  TMenu* menu_ = nullptr;  // set on a menu's root item
  std::vector<TMenuItem*> items_;
  String caption_;
  bool checked_ = false;
  bool enabled_ = true;
  bool visible_ = true;
  bool radioItem_ = false;
  BYTE groupIndex_ = 0;
  TShortCut shortCut_ = 0;
  bool autoCheck_ = false;
  bool default_ = false;
  String hint_;
  struct Impl;
  std::unique_ptr<Impl> d_;
};

class TMenu : public TComponent {
public:
  explicit TMenu(TComponent* AOwner);
  ~TMenu() override;
  TMenuItem* Items() const { return items_; }
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  // The item whose shortcut this is (enabled and visible, its parents too), or none.
  TMenuItem* FindItemByShortCut(TShortCut ShortCut) const;
  // Runs the item of that shortcut; true when there was one.
  bool IsShortCut(TShortCut ShortCut);

protected:
  friend class TMenuItem;
  // An item below changed its look or its list (the menu shows it again).
  virtual void MenuChanged() {}

private:
  TMenuItem* items_;
};

// The menu bar of a window.
class TMainMenu : public TMenu {
public:
  explicit TMainMenu(TComponent* AOwner);
  ~TMainMenu() override;
  bool AutoMerge = false;
protected:
  void MenuChanged() override;

private:
  friend struct MenusAccess;  // the layer's way to the shown menu (platform/qt_access.h)
  struct Impl;
  std::unique_ptr<Impl> d_;
};

enum TPopupAlignment { paLeft, paRight, paCenter };

class TPopupMenu : public TMenu {
public:
  explicit TPopupMenu(TComponent* AOwner);
  ~TPopupMenu() override;
  // Shows the menu at a screen point and returns when it closes; the chosen
  // item's click runs before that.
  virtual void Popup(int X, int Y);
  bool AutoPopup = true;
  TPopupAlignment Alignment = paLeft;
  // The control the menu was last shown for.
  TComponent* PopupComponent = nullptr;
  TNotifyEvent OnPopup;
  // Replaces the showing in tests: gets the menu and the screen point and
  // answers the item the operator chose, or none.
  static std::function<TMenuItem*(TPopupMenu* Menu, int X, int Y)> ExecHook;
};
