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
#include "controls/sc/ScToolbar.h"
#include "database/DataModule1.h"
#include "database/ManageDatabase.h"
#include "platform/os/durable.h"
#include "platform/runtime/strings.h"
#include "tests/console/console_harness.h"
#include "tests/console/main_fixture.h"
#include "tests/platform/winharness.h"
#include "tests/support/grab.h"
#include "tests/support/says.h"
#include "tests/support/testsupport.h"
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
  // The open database's Region.db made a link to a copy outside the root:
  // a state only the operator can mend, which keeps the database shut.
  fs::path LinkATableOfTheOpenDatabase() {
    const fs::path table = fs::path(form->Folders().Folder(0)) / "Region.db";
    const fs::path elsewhere = fs::path(form->Folders().DatabaseRoot).parent_path() / "elsewhere";
    fs::create_directories(elsewhere);
    fs::copy_file(table, elsewhere / "Region.db");
    fs::remove(table);
    fs::create_symlink(elsewhere / "Region.db", table);
    return elsewhere;
  }
  // After the manager ended on the open database kept shut: no table is
  // open, the status bar says none is, the table the link leads to is as
  // it was, and the operator was told why at the showing and at the end.
  void ExpectNothingOpened(const fs::path& elsewhere, const testsupport::FolderDigest& before) {
    EXPECT_FALSE(ManageDatabaseForm->Visible());
    for (TTable* t : {DM1->DelegateTable, DM1->RegionTable, DM1->SeatingTable, DM1->DelegateLogTable})
      EXPECT_FALSE(t->Active()) << t->TableName;
    EXPECT_TRUE(form->DatabasePath.empty());
    EXPECT_TRUE(form->Folders().DatabasePath.empty());
    EXPECT_EQ(StatusName(), LoadStr(15211));
    EXPECT_EQ(testsupport::DigestOfTree(elsewhere), before);
    int told = 0;
    for (const String& t : messages.texts)
      told += testsupport::Says(t, 15235, {"Standard"}, testsupport::Where::Start) && t.find("Region.db") != String::npos;
    EXPECT_EQ(told, 2) << "at the showing and at the end";
  }
};

// The manager ended by the window's own close request (what the window
// manager's close box or Alt+F4 sends) with the open database kept shut:
// the main window opens no table of it.
TEST_F(DatabaseCommand, ClosedByItsCloseRequestTheManagerLeavesAShutDatabaseShut) {
  const fs::path elsewhere = LinkATableOfTheOpenDatabase();
  const auto before = testsupport::DigestOfTree(elsewhere);
  messages.texts.clear();
  RunCommand([] {
    EXPECT_EQ(ManageDatabaseForm->AvailableDatabasesListBox->ItemIndex(), 0);
    WidgetOf(ManageDatabaseForm)->close();
  });
  ExpectNothingOpened(elsewhere, before);
  // Asked again, the data module refuses it as well.
  form->Folders().DatabasePath = form->Folders().Folder(0);
  messages.texts.clear();
  EXPECT_FALSE(DM1->OpenTables());
  EXPECT_FALSE(DM1->DelegateTable->Active());
  ASSERT_EQ(messages.texts.size(), 1u);
  EXPECT_NE(messages.texts[0].find("Region.db"), String::npos) << messages.texts[0];
  form->Folders().DatabasePath.clear();
}

// The open database shut by the operator's own restore in the manager,
// which could not finish: a command that needs the tables says it was shut
// there, by that restore, not that it did not open at the start.
TEST_F(DatabaseCommand, AnOpenDatabaseShutByTheOperatorsRestoreIsToldAsShutThen) {
  const String folder = form->Folders().Folder(0);
  RunCommand([&] {
    ManageDatabaseForm->BackupButton->Click();
    testsupport::WriteFile(fs::path(folder) / "Notes.txt", "written since the backup");
    durable::testing::SetRenameFault([](const String& from, const String& to) {
      return from.find("/Restore.ready/") != String::npos || to.find("Restore.undo") != String::npos ? EIO : 0;
    });
    messages.answers = {mrYes};
    ManageDatabaseForm->RestoreButton->Click();
    Click(ManageDatabaseForm->CloseButton);
  });
  durable::testing::SetRenameFault(nullptr);
  ASSERT_TRUE(fs::is_directory(fs::path(folder) / "Restore.ready"));
  EXPECT_FALSE(DM1->DelegateTable->Active());
  EXPECT_TRUE(std::any_of(messages.texts.begin(), messages.texts.end(), [](const String& t) {
    return testsupport::Says(t, 14080, {"Standard"}, testsupport::Where::Start);
  })) << "the restore told unfinished";
  messages.texts.clear();
  form->EditDelegateListMenuClick(nullptr);
  ASSERT_EQ(messages.texts.size(), 1u);
  const String why = messages.texts[0];
  EXPECT_TRUE(testsupport::Says(why, 15325, {"Standard", folder}, testsupport::Where::Whole)) << why;
  EXPECT_EQ(why.find("startade"), String::npos) << why;
  EXPECT_EQ(why.find("avbruten"), String::npos) << why;
  EXPECT_FALSE(form->EditDelegateListMenu->Checked());
}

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

// The window manager's own close request (Alt+F4 as openbox binds it) ends
// the manager on the open database kept shut: nothing of it is opened.
TEST_F(DatabaseCommandOnScreen, TheWindowManagersCloseLeavesAShutDatabaseShut) {
  if (const std::string why = windowmanager::Missing(); !why.empty()) GTEST_SKIP() << why;
  windowmanager::Scoped wm;
  ASSERT_TRUE(wm.Ok()) << "no window manager on the display";
  const fs::path elsewhere = LinkATableOfTheOpenDatabase();
  const auto before = testsupport::DigestOfTree(elsewhere);
  messages.texts.clear();
  bool asked = false, closedByTheTest = false;
  RunCommand([&] {
    QWidget* w = WidgetOf(ManageDatabaseForm);
    // Should the window manager not close it, the test fails instead of waiting.
    QTimer::singleShot(120000, w, [&closedByTheTest] {
      if (!ManageDatabaseForm->Visible()) return;
      closedByTheTest = true;
      Click(ManageDatabaseForm->CloseButton);
    });
    ASSERT_TRUE(windowmanager::Framed(w));
    ASSERT_TRUE(testsupport::PumpUntil([w] { return w->isActiveWindow(); }));
    asked = windowmanager::Key("alt+F4");
  });
  ASSERT_TRUE(asked) << "xdotool";
  ASSERT_FALSE(closedByTheTest) << "the window manager did not close the manager";
  ExpectNothingOpened(elsewhere, before);
}

}  // namespace
