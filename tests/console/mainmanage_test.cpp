// The database command with the manager plugged in: the operator picks
// another database and closes, and the main window opens its tables and
// shows its name; the manager names new databases through the program's
// text-input dialog.
#include "console/mainmanage.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <string>

#include "console/main.h"
#include "console/mainwindows.h"
#include "database/DataModule1.h"
#include "database/ManageDatabase.h"
#include "platform/runtime/strings.h"
#include "tests/console/console_harness.h"
#include "tests/console/main_fixture.h"
#include "tests/platform/winharness.h"
#include "tests/support/grab.h"
#include "tests/support/windowmanager.h"

namespace fs = std::filesystem;
using namespace mainfixture;
using namespace winharness;

namespace {

class DatabaseCommand : public MainWindow {
protected:
  void SetUp() override {
    MainWindow::SetUp();
    Create();
    TDatabaseFolders& f = form->Folders();
    // A second database beside the first, with a delegate of its own.
    fs::copy(f.Folder(0), f.DatabaseRoot + "/DB_1");
    f.DatabaseList.Add("Möte");
    f.DatabaseList.Add("\\DB_1");
    String error;
    ASSERT_TRUE(f.SaveList(&error)) << error;

    DM1 = new TDM1(nullptr);
    DM1->Folders = &f;
    DM1->ShowError = [this](const String& t) { messages.texts.push_back(t); };
    DM1->DataModuleCreate();
    ASSERT_TRUE(DM1->DelegateTable->Active());

    PlugDatabaseManager(*form);
    ManageDatabaseForm = new TManageDatabaseForm(nullptr);
  }
  void TearDown() override {
    delete ManageDatabaseForm;
    ManageDatabaseLinks() = TManageDatabaseLinks{};
    OtherWindows() = OtherWindowLinks{};
    if (form) Destroy();
    delete DM1;
    DM1 = nullptr;
    MainWindow::TearDown();
  }
  // Runs the database command; `during` acts in the manager's window.
  void RunCommand(const std::function<void()>& during) {
    QTimer::singleShot(0, [&] {
      ASSERT_TRUE(testsupport::PumpUntil([] { return ManageDatabaseForm->Modal(); }));
      (void)QTest::qWaitForWindowExposed(WidgetOf(ManageDatabaseForm), 2000);
      during();
    });
    form->ManageDatabaseMenu->Click();
  }
  String StatusName() const { return form->ConferenceStatusBar->Panels()->Items(3)->Text(); }
};

TEST_F(DatabaseCommand, ClosingOnAnotherEntryOpensItsTables) {
  ASSERT_EQ(StatusName(), "Standard");
  RunCommand([] {
    TListBox* list = ManageDatabaseForm->AvailableDatabasesListBox;
    EXPECT_EQ(list->Items()->Strings(0), "Standard (*)");
    list->SetItemIndex(1);
    ManageDatabaseForm->AvailableDatabasesListBoxClick(list);
    Click(ManageDatabaseForm->CloseButton);
  });
  EXPECT_FALSE(ManageDatabaseForm->Visible());
  const String db1 = form->Folders().DatabaseRoot + "/DB_1";
  EXPECT_EQ(form->SelectedDatabaseIndex, 1);
  EXPECT_EQ(form->DatabasePath, db1);
  EXPECT_TRUE(DM1->DelegateTable->Active());
  EXPECT_EQ(DM1->DelegateTable->DatabaseName, db1);
  EXPECT_EQ(StatusName(), "Möte");

  // Escape closes on the selection: back to the first.
  RunCommand([] {
    EXPECT_EQ(ManageDatabaseForm->AvailableDatabasesListBox->Items()->Strings(1), "Möte (*)");
    ManageDatabaseForm->AvailableDatabasesListBox->SetItemIndex(0);
    ManageDatabaseForm->AvailableDatabasesListBoxClick(ManageDatabaseForm->AvailableDatabasesListBox);
    QTest::keyClick(WidgetOf(ManageDatabaseForm), Qt::Key_Escape);
  });
  EXPECT_EQ(StatusName(), "Standard");
  EXPECT_EQ(form->DatabasePath, form->Folders().Folder(0));
}

TEST_F(DatabaseCommand, NamesAreTypedIntoTheProgramsTextInputDialog) {
  std::unique_ptr<TNamePrompt> prompt = NewInputStringPrompt(LoadStr(14040), LoadStr(62), LoadStr(63));
  prompt->SetText("");
  QTimer::singleShot(0, [] {
    ASSERT_TRUE(testsupport::PumpUntil([] { return QApplication::activeModalWidget() != nullptr; }));
    QWidget* dialog = QApplication::activeModalWidget();
    (void)QTest::qWaitForWindowActive(dialog, 2000);
    for (QChar ch : QString::fromUtf8("Möte")) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(QApplication::focusWidget(), &press);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  });
  // Should the dialog stay, the test fails instead of waiting.
  QTimer::singleShot(8000, [] {
    if (QWidget* w = QApplication::activeModalWidget()) w->close();
  });
  EXPECT_EQ(prompt->ShowModal(), mrOk);
  EXPECT_EQ(prompt->GetText(), "Möte");
}

class DatabaseCommandOnScreen : public DatabaseCommand {};

// Under a window manager: the manager the operator opens from the menu is
// named by its own caption, which its title bar shows whole; the program's
// title added after it left the caption cut short in so narrow a window.
TEST_F(DatabaseCommandOnScreen, TheManagersTitleBarShowsItsNameWhole) {
  if (const std::string why = windowmanager::Missing(); !why.empty()) GTEST_SKIP() << why;
  windowmanager::Scoped wm;
  ASSERT_TRUE(wm.Ok()) << "no window manager on the display";
  const String caption = LoadStr(14000);
  const QImage title = windowmanager::WholeTitleText(QString::fromUtf8(caption.c_str()));
  ASSERT_FALSE(title.isNull()) << "no title text to compare with";
  QImage bar;
  QByteArray name;
  RunCommand([&] {
    QWidget* w = WidgetOf(ManageDatabaseForm);
    bar = windowmanager::TitleBarShowing(w, title);
    windowmanager::Run({"getwindowname", QString::number(w->window()->winId())}, &name);
    Click(ManageDatabaseForm->CloseButton);
  });
  testsupport::SaveGrab(bar, "console_managedatabase_title");
  EXPECT_EQ(QString::fromUtf8(name).trimmed().toStdString(), caption);
  EXPECT_TRUE(windowmanager::ShowsText(bar, title));
}

}  // namespace
