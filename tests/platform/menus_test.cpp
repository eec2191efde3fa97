/*
 * Builds menus from a text description and checks them both as components and as the Qt actions
 * behind them. Reading the text creates the items, fills the window's registered fields by name
 * and binds OnClick to its logging handler. The tests then trigger actions, shortcuts and popups
 * and compare the log, or change and free items and see that the Qt side follows. Each test that
 * needs the menus reads its own window, so no menu state carries over between them.
 */
#include "platform/visual/menus.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include "platform/runtime/formfile.h"
#include "platform/visual/qt_access.h"

namespace {

class TMenuWindow : public TComponent {
public:
  using TComponent::TComponent;
  TMainMenu* MainMenu1 = nullptr;
  TPopupMenu* ListPopup = nullptr;
  TMenuItem* ViewMenu = nullptr;
  TMenuItem* ByName = nullptr;
  TMenuItem* BySeat = nullptr;
  TMenuItem* StatusMenu = nullptr;
  std::vector<String> log;
  // The sender must be a component, as its name is what gets logged.
  void Log(TObject* Sender) { log.push_back(dynamic_cast<TComponent*>(Sender)->Name()); }
};

// Registered during static initialization, before a test reads the description. The names must
// match those in kMenus: the fields receive the objects of the same name, and Log is what OnClick
// refers to.
const TRegisterClass<TMenuWindow, TComponent> regWindow("TMenuWindow", {
    Field("MainMenu1", &TMenuWindow::MainMenu1),
    Field("ListPopup", &TMenuWindow::ListPopup),
    Field("ViewMenu", &TMenuWindow::ViewMenu),
    Field("ByName", &TMenuWindow::ByName),
    Field("BySeat", &TMenuWindow::BySeat),
    Field("StatusMenu", &TMenuWindow::StatusMenu),
    Handler("Log", &TMenuWindow::Log),
});

// Serves as input and as the expected output of writing, so the property order and indentation
// must be exactly the writer's. A shortcut is the key code plus the modifier bits: 16464 is 16384
// (Ctrl) + 80 ('P'), and 16430 is 16384 + 46 (Del).
const char* const kMenus =
    "object MenuWindow: TMenuWindow\n"
    "  object MainMenu1: TMainMenu\n"
    "    object ViewMenu: TMenuItem\n"
    "      Caption = '&Visa'\n"
    "      object ByName: TMenuItem\n"
    "        Caption = 'Efter &namn'\n"
    "        Checked = True\n"
    "        GroupIndex = 1\n"
    "        RadioItem = True\n"
    "        OnClick = Log\n"
    "      end\n"
    "      object BySeat: TMenuItem\n"
    "        Caption = 'Efter &plats'\n"
    "        GroupIndex = 1\n"
    "        RadioItem = True\n"
    "        ShortCut = 16464\n"
    "        OnClick = Log\n"
    "      end\n"
    "      object N1: TMenuItem\n"
    "        Caption = '-'\n"
    "      end\n"
    "      object StatusMenu: TMenuItem\n"
    "        Tag = 3\n"
    "        Caption = 'Systemstatus'\n"
    "        OnClick = Log\n"
    "      end\n"
    "    end\n"
    "  end\n"
    "  object ListPopup: TPopupMenu\n"
    "    object Erase: TMenuItem\n"
    "      Caption = 'Radera'\n"
    "      ShortCut = 16430\n"
    "      OnClick = Log\n"
    "    end\n"
    "  end\n"
    "end\n";

}  // namespace

TEST(Menus, DescriptionBuildsTheTreeAndWritesItBack) {
  TMenuWindow w(nullptr);
  ReadComponentText(kMenus, "menus.form", &w);
  ASSERT_EQ(w.MainMenu1->Items()->Count(), 1);
  EXPECT_EQ(w.MainMenu1->Items()->Items(0), w.ViewMenu);
  ASSERT_EQ(w.ViewMenu->Count(), 4);
  EXPECT_EQ(w.ViewMenu->Items(3), w.StatusMenu);
  EXPECT_EQ(w.StatusMenu->Tag, 3);
  // A caption of a single dash makes the item a separator.
  EXPECT_TRUE(MenuAction(w.ViewMenu->Items(2))->isSeparator());
  EXPECT_EQ(w.BySeat->GetParentMenu(), w.MainMenu1);
  // The component parent of a top-level item is the menu itself, not the root item that Items()
  // returns.
  EXPECT_EQ(w.ViewMenu->GetParentComponent(), w.MainMenu1);
  // The Qt side shows the same tree.
  QMenu* sub = MenuAction(w.ViewMenu)->menu<QMenu*>();
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->actions().size(), 4);
  EXPECT_EQ(sub->actions()[1]->shortcut().toString(), "Ctrl+P");
  // Erase and N1 have no field in the window, yet they must be written back too.
  EXPECT_EQ(WriteComponentText(&w), kMenus);
}

TEST(Menus, ClicksRunTheHandlersBoundByName) {
  TMenuWindow w(nullptr);
  ReadComponentText(kMenus, "menus.form", &w);
  MenuAction(w.StatusMenu)->trigger();
  // IsShortCut does more than answer: a match also clicks the item, which is where BySeat in the
  // log below comes from.
  EXPECT_TRUE(w.MainMenu1->IsShortCut(scCtrl | 'P'));
  EXPECT_FALSE(w.MainMenu1->IsShortCut(scCtrl | 'Q'));
  w.BySeat->SetEnabled(false);
  // A disabled item neither matches nor runs, so BySeat is logged only once.
  EXPECT_FALSE(w.MainMenu1->IsShortCut(scCtrl | 'P'));

  // A popup shows and the operator chooses its only item.
  TPopupMenu* shown = nullptr;
  // Stands in for the operator, so Popup does not wait for input; the item returned is the one
  // that gets clicked.
  TPopupMenu::ExecHook = [&](TPopupMenu* m, int, int) {
    shown = m;
    return m->Items()->Items(0);
  };
  w.ListPopup->Popup(10, 10);
  TPopupMenu::ExecHook = nullptr;
  EXPECT_EQ(shown, w.ListPopup);
  EXPECT_EQ(w.log, (std::vector<String>{"StatusMenu", "BySeat", "Erase"}));
}

TEST(Menus, AnItemHearsItsClickAsItsSubmenuDropsDown) {
  TMenuWindow w(nullptr);
  ReadComponentText(kMenus, "menus.form", &w);
  // The handler decides an item's state just before the operator sees it.
  w.ViewMenu->OnClick = [&w](TObject* Sender) {
    w.Log(Sender);
    w.StatusMenu->SetEnabled(false);
  };
  QMenu* sub = MenuAction(w.ViewMenu)->menu<QMenu*>();
  ASSERT_NE(sub, nullptr);
  // Unlike exec, popup returns at once. Showing the submenu is enough to run the handler of the
  // item that owns it, and the log must hold that one click.
  sub->popup(QPoint(0, 0));
  sub->hide();
  EXPECT_EQ(w.log, std::vector<String>{"ViewMenu"});
  EXPECT_FALSE(MenuAction(w.StatusMenu)->isEnabled());
}

TEST(Menus, CheckingARadioItemUnchecksOnlyItsGroup) {
  TMenuWindow w(nullptr);
  ReadComponentText(kMenus, "menus.form", &w);
  // Checked in group 2 before it joins the menu, so it shows that checking BySeat in group 1
  // reaches only items with the same GroupIndex.
  auto* other = new TMenuItem(&w);
  other->SetRadioItem(true);
  other->SetGroupIndex(2);
  other->SetChecked(true);
  w.ViewMenu->Add(other);

  w.BySeat->SetChecked(true);
  EXPECT_FALSE(w.ByName->Checked());
  EXPECT_TRUE(w.BySeat->Checked());
  EXPECT_TRUE(other->Checked());
  // ByName loses its mark on the Qt action as well as in the component.
  EXPECT_FALSE(MenuAction(w.ByName)->isChecked());

  // A plain check mark is the handler's to set: a click leaves it alone, an
  // auto-check item toggles.
  MenuAction(w.StatusMenu)->trigger();
  EXPECT_FALSE(w.StatusMenu->Checked());
  EXPECT_FALSE(MenuAction(w.StatusMenu)->isChecked());
  w.StatusMenu->SetAutoCheck(true);
  MenuAction(w.StatusMenu)->trigger();
  EXPECT_TRUE(w.StatusMenu->Checked());
}

TEST(Menus, FreeingAnItemTakesItOutOfItsMenu) {
  TMenuWindow w(nullptr);
  ReadComponentText(kMenus, "menus.form", &w);
  delete w.BySeat;
  // The destructor takes the item out of its parent, and the Qt submenu must shrink with it from 4
  // actions to 3.
  EXPECT_EQ(w.ViewMenu->Count(), 3);
  EXPECT_EQ(MenuAction(w.ViewMenu)->menu<QMenu*>()->actions().size(), 3);
  delete w.ViewMenu;  // frees its items with it
  EXPECT_EQ(w.MainMenu1->Items()->Count(), 0);
  // Looked up by name through the owner, which must have forgotten the freed child as well.
  EXPECT_EQ(w.FindComponent("StatusMenu"), nullptr);
}

TEST(Menus, ShortCutTexts) {
  struct Case {
    TShortCut sc;
    const char* text;
  };
  // Modifiers are written in the order Shift, Ctrl, Alt, and each text must read back to the same
  // value.
  const Case cases[] = {{scCtrl | 'F', "Ctrl+F"}, {scShift | 0x2E, "Shift+Del"}, {0x74, "F5"},
                        {scShift | scCtrl | scAlt | '1', "Shift+Ctrl+Alt+1"}, {0x2D, "Ins"}};
  for (const Case& c : cases) {
    EXPECT_EQ(ShortCutToText(c.sc), c.text);
    EXPECT_EQ(TextToShortCut(c.text), c.sc) << c.text;
  }
  // An unknown key voids the whole shortcut; the Ctrl bit is not kept on its own.
  EXPECT_EQ(TextToShortCut("Ctrl+Nothing"), 0);
}
