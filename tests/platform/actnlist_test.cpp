// Actions: a toolbar button and a menu item bound to one action, read from
// a description, follow it and run it; OnUpdate runs when the program idles.
#include "platform/visual/actnlist.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>

#include "platform/runtime/formfile.h"
#include "platform/visual/buttons.h"
#include "platform/visual/menus.h"
#include "platform/visual/stdctrls.h"
#include "tests/platform/winharness.h"

using namespace winharness;

namespace {

// A toolbar button that can keep its own caption whatever the action says.
class TTestToolButton : public TSpeedButton {
public:
  using TSpeedButton::TSpeedButton;
  bool IgnoreActionCaption = false;

protected:
  void ActionChange(TObject* Sender, bool CheckDefaults) override {
    String own = Caption();
    TSpeedButton::ActionChange(Sender, CheckDefaults);
    if (IgnoreActionCaption) SetCaption(own);
  }
};

class TActionForm : public TForm {
public:
  explicit TActionForm(TComponent* AOwner) : TForm(AOwner) {}
  TActionList* Actions = nullptr;
  TAction* MuteAction = nullptr;
  TAction* IdleAction = nullptr;
  TTestToolButton* MuteButton = nullptr;
  TMainMenu* MainMenu = nullptr;
  TMenuItem* MuteItem = nullptr;
  int executed = 0, updates = 0;
  TObject* from = nullptr;
  void MuteActionExecute(TObject* Sender) {
    ++executed;
    from = MuteAction->ActionComponent();
  }
  void MuteActionUpdate(TObject*) { ++updates; }
};

const TRegisterClass<TTestToolButton, TSpeedButton> regButton("TTestToolButton", {
    Bool("IgnoreActionCaption", &TTestToolButton::IgnoreActionCaption),
});
const TRegisterClass<TActionForm, TForm> regForm("TActionForm", {
    Field("Actions", &TActionForm::Actions),
    Field("MuteAction", &TActionForm::MuteAction),
    Field("IdleAction", &TActionForm::IdleAction),
    Field("MuteButton", &TActionForm::MuteButton),
    Field("MainMenu", &TActionForm::MainMenu),
    Field("MuteItem", &TActionForm::MuteItem),
    Handler("MuteActionExecute", &TActionForm::MuteActionExecute),
    Handler("MuteActionUpdate", &TActionForm::MuteActionUpdate),
});

const char* const kForm =
    "object ActionForm: TActionForm\n"
    "  Left = 10\n  Top = 10\n  Width = 300\n  Height = 200\n"
    "  Menu = MainMenu\n"
    "  object MuteButton: TTestToolButton\n"
    "    Left = 8\n    Top = 8\n    Width = 80\n    Height = 24\n"
    "    Action = MuteAction\n"
    "  end\n"
    "  object Actions: TActionList\n"
    "    object MuteAction: TAction\n"
    "      Caption = 'Tysta'\n"
    "      GroupIndex = 1\n"
    "      Hint = 'Tystar alla mikrofoner'\n"
    "      ShortCut = 16461\n"
    "      OnExecute = MuteActionExecute\n"
    "      OnUpdate = MuteActionUpdate\n"
    "    end\n"
    "    object IdleAction: TAction\n"
    "      Caption = 'Ingen'\n"
    "    end\n"
    "  end\n"
    "  object MainMenu: TMainMenu\n"
    "    object MuteItem: TMenuItem\n"
    "      Action = MuteAction\n"
    "    end\n"
    "  end\n"
    "end\n";

class ActionTest : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    form = new TActionForm(nullptr);
    ReadComponentText(kForm, "actions.form", form);
  }
  void TearDown() override {
    delete form;
    WindowTest::TearDown();
  }
  TActionForm* form = nullptr;
};

}  // namespace

TEST_F(ActionTest, ButtonAndMenuItemFollowOneActionAndRunIt) {
  TActionForm& f = *form;
  ASSERT_EQ(f.Actions->ActionCount(), 2);
  EXPECT_EQ(f.MuteAction->ActionList(), f.Actions);
  EXPECT_EQ(f.MuteButton->Action(), f.MuteAction);
  EXPECT_EQ(f.MuteItem->Action(), f.MuteAction);
  EXPECT_EQ(f.MuteButton->Caption(), "Tysta");
  EXPECT_EQ(f.MuteButton->Hint(), "Tystar alla mikrofoner");
  EXPECT_EQ(f.MuteItem->Caption(), "Tysta");
  EXPECT_EQ(f.MuteItem->ShortCut(), TShortCut(scCtrl | 'M'));

  f.MuteAction->SetCaption("Tysta alla");
  f.MuteAction->SetChecked(true);
  EXPECT_EQ(f.MuteButton->Caption(), "Tysta alla");
  EXPECT_EQ(f.MuteItem->Caption(), "Tysta alla");
  EXPECT_TRUE(f.MuteItem->Checked());
  EXPECT_TRUE(f.MuteButton->Down());
  f.MuteAction->SetEnabled(false);
  EXPECT_FALSE(f.MuteButton->Enabled());
  EXPECT_FALSE(f.MuteItem->Enabled());
  f.MuteItem->Click();  // a disabled item does nothing
  EXPECT_EQ(f.executed, 0);
  f.MuteAction->SetEnabled(true);
  EXPECT_TRUE(f.MuteButton->Enabled());

  // A click on either runs the action, which knows where it came from.
  ShowAndWait(&f);
  Click(f.MuteButton);
  EXPECT_EQ(f.executed, 1);
  EXPECT_EQ(f.from, f.MuteButton);
  f.MuteItem->Click();
  EXPECT_EQ(f.executed, 2);
  EXPECT_EQ(f.from, f.MuteItem);
  EXPECT_TRUE(f.Actions->IsShortCut(scCtrl | 'M'));
  EXPECT_EQ(f.executed, 3);

  // The button keeps its own caption when told to ignore the action's.
  f.MuteButton->IgnoreActionCaption = true;
  f.MuteButton->SetCaption("M");
  f.MuteAction->SetCaption("Tysta nu");
  EXPECT_EQ(f.MuteButton->Caption(), "M");
  EXPECT_EQ(f.MuteItem->Caption(), "Tysta nu");

  // An action freed leaves its clients unbound, not dangling.
  delete f.MuteAction;
  f.MuteAction = nullptr;
  EXPECT_EQ(f.MuteButton->Action(), nullptr);
  EXPECT_EQ(f.MuteItem->Action(), nullptr);
  f.MuteItem->Click();
}

TEST_F(ActionTest, IdleTimeRunsOnUpdateAndDisablesActionsNobodyHandles) {
  TActionForm& f = *form;
  EXPECT_TRUE(f.IdleAction->Enabled());
  // A loop that waits for its timer goes idle first.
  QEventLoop loop;
  QTimer::singleShot(30, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_GT(f.updates, 0);
  EXPECT_FALSE(f.IdleAction->Enabled());  // no OnExecute anywhere
  EXPECT_TRUE(f.MuteAction->Enabled());

  // The list's handlers come first and may settle the matter.
  int listRuns = 0;
  f.Actions->OnExecute = [&](TBasicAction*, bool& Handled) {
    ++listRuns;
    Handled = true;
  };
  f.MuteAction->Execute();
  EXPECT_EQ(listRuns, 1);
  EXPECT_EQ(f.executed, 0);
  UpdateAllActions();
  EXPECT_TRUE(f.IdleAction->Enabled());  // the list handles it now

  // Checking one action of a group unchecks the others.
  f.IdleAction->SetGroupIndex(1);
  f.IdleAction->SetChecked(true);
  f.MuteAction->SetChecked(true);
  EXPECT_FALSE(f.IdleAction->Checked());
}

TEST_F(FormTest, AFormRunsTheActionWhoseShortCutIsTyped) {
  auto* list = new TActionList(form);
  auto* action = new TAction(form);
  action->SetActionList(list);
  action->SetShortCut(TShortCut(scCtrl | 'K'));
  int runs = 0;
  action->OnExecute = [&](TObject*) { ++runs; };
  auto* edit = Place<TEdit>(form, form, 8, 8, 120, 23);
  ShowAndWait(form);
  edit->SetFocus();
  Pump();
  std::vector<WORD> keysSeen;
  edit->OnKeyDown = [&](TObject*, WORD& Key, TShiftState) { keysSeen.push_back(Key); };
  QTest::keyClick(WidgetOf(edit), Qt::Key_K, Qt::ControlModifier);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(std::find(keysSeen.begin(), keysSeen.end(), WORD('K')) == keysSeen.end());
  // A disabled action leaves the key to the control.
  action->SetEnabled(false);
  QTest::keyClick(WidgetOf(edit), Qt::Key_K, Qt::ControlModifier);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(std::find(keysSeen.begin(), keysSeen.end(), WORD('K')) != keysSeen.end());
  QTest::keyClicks(WidgetOf(edit), "k");
  EXPECT_EQ(edit->Text(), "k");
}

namespace {

// A control that notes which images its action's list offers each time the
// action tells it of a change.
class TImageClient : public TSpeedButton {
public:
  using TSpeedButton::TSpeedButton;
  std::vector<TImageList*> seen;

protected:
  void ActionChange(TObject* Sender, bool CheckDefaults) override {
    TSpeedButton::ActionChange(Sender, CheckDefaults);
    auto* a = dynamic_cast<TAction*>(Sender);
    seen.push_back(a && a->ActionList() ? a->ActionList()->Images() : nullptr);
  }
};

}  // namespace

// Images given to a list reach the clients of its actions; a freed image
// list is let go and the clients hear of it.
TEST_F(ActionTest, TheListsImagesReachItsActionsClientsAndAreLetGoWhenFreed) {
  auto* client = new TImageClient(form);
  client->SetParent(form);
  client->SetAction(form->IdleAction);
  auto* images = new TImageList(form);
  images->SetName("Pictures");
  client->seen.clear();
  form->Actions->SetImages(images);
  EXPECT_EQ(form->Actions->Images(), images);
  EXPECT_EQ(client->seen, std::vector<TImageList*>{images});
  form->Actions->SetImages(images);  // the same again: nobody is told
  EXPECT_EQ(client->seen.size(), 1u);

  delete images;
  EXPECT_EQ(form->Actions->Images(), nullptr);
  EXPECT_EQ(client->seen.back(), nullptr);
}

