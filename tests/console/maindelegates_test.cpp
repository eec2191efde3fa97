// The delegate editor joined to the main window: the menu item and the
// toolbar button show and hide it, its check mark follows the window, and
// the database command reloads its columns and opens it again.
#include "console/maindelegates.h"

#include "console/main.h"
#include "console/mainwindows.h"
#include "controls/sc/ScToolbar.h"
#include "database/DataModule1.h"
#include "database/EditDatabase.h"
#include "platform/dataaware/dbgrids.h"
#include "platform/visual/menus.h"
#include "tests/console/main_fixture.h"
#include "tests/platform/winharness.h"

using namespace mainfixture;
using namespace winharness;

namespace {

class DelegateEditorCommand : public MainWindow {
protected:
  void SetUp() override {
    MainWindow::SetUp();
    Create();
    DM1 = new TDM1(nullptr);
    DM1->Folders = &form->Folders();
    DM1->ShowError = [this](const String& t) { messages.texts.push_back(t); };
    DM1->DataModuleCreate();
    ASSERT_TRUE(DM1->DelegateTable->Active());
    PlugDelegateEditor();
    CreateDelegateEditor();
    ASSERT_NE(EditDelegateForm, nullptr);
  }
  void TearDown() override {
    FreeDelegateEditor();
    EditDelegateLinks() = TEditDelegateLinks{};
    OtherWindows() = OtherWindowLinks{};
    if (form) Destroy();
    delete DM1;
    DM1 = nullptr;
    MainWindow::TearDown();
  }
};

TEST_F(DelegateEditorCommand, MenuAndButtonShowAndHideTheEditor) {
  EXPECT_FALSE(EditDelegateForm->Visible());
  form->EditDelegateListMenu->Click();
  EXPECT_TRUE(EditDelegateForm->Visible());
  EXPECT_TRUE(form->EditDelegateListMenu->Checked());
  form->EditDelegateListMenu->Click();
  EXPECT_FALSE(EditDelegateForm->Visible());
  EXPECT_FALSE(form->EditDelegateListMenu->Checked());
  Click(form->EditDelegateListButton);
  EXPECT_TRUE(EditDelegateForm->Visible());
  // Closed from its own menu: the main window's check mark follows.
  EditDelegateForm->CloseMenu->Click();
  EXPECT_FALSE(form->EditDelegateListMenu->Checked());
  // "Kom i vy" moves the editor.
  EXPECT_EQ(OtherWindows().Form(OtherWindow::DelegateEditor), EditDelegateForm);
}

TEST_F(DelegateEditorCommand, TheDatabaseSwitchReloadsTheColumnsAndShowsItAgain) {
  SettingsRegistry->WriteInteger("EditDatabaseFieldWidthBaseLastName", 150);
  form->EditDelegateListMenu->Click();
  bool managerShown = false;
  OtherWindows().ShowModal = [&](OtherWindow w) {
    managerShown = w == OtherWindow::DatabaseManager;
    EXPECT_FALSE(EditDelegateForm->Visible());
    EXPECT_FALSE(DM1->DelegateTable->Active());
  };
  form->ManageDatabaseMenu->Click();
  EXPECT_TRUE(managerShown);
  EXPECT_TRUE(EditDelegateForm->Visible());
  EXPECT_TRUE(form->EditDelegateListMenu->Checked());
  EXPECT_EQ(EditDelegateForm->ColumnByFieldName("LastName")->Width(), 150);
  EXPECT_EQ(EditDelegateForm->ColumnByFieldName("LastName")->Title(), "Efternamn");
  EditDelegateForm->Hide();
}

}  // namespace
