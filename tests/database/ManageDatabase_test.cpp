// The database manager over database folders on disk: the list with its
// mark and backup line, creating, copying, renaming and deleting databases
// with the folder numbers and the mark's bookkeeping, backing up and
// restoring real tables, closing on another database, and every failure
// leaving nothing half-done.
#include "database/ManageDatabase.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <deque>
#include <filesystem>
#include <map>

#include "controls/sc/ScToolbar.h"
#include "console/InputString.h"
#include "database/DataModule1.h"
#include "database/DatabaseSchema.h"
#include "database/dbfolders.h"
#include "database/dblistops.h"
#include "database/dbworkfolders.h"
#include "database/dbbackup.h"
#include "platform/desktop/shell.h"
#include "platform/os/durable.h"
#include "platform/runtime/strings.h"
#include "tests/console/console_harness.h"
#include "tests/platform/winharness.h"
#include "tests/database/markedrestore.h"
#include "tests/database/namedtables.h"
#include "tests/support/fsfault.h"
#include "tests/support/grab.h"
#include "tests/support/says.h"
#include "tests/support/testsupport.h"
#include "tests/support/windowmanager.h"
#include "utilities/UtFileOp.h"

namespace fs = std::filesystem;
using testsupport::DigestOfFiles;
using testsupport::DigestOfTree;
using testsupport::ReadFile;
using testsupport::WriteFile;
using namespace winharness;

namespace {

const String BackupLine = "Senast säkerhetskopierad ";

// Types text key by key, letters outside ASCII included.
void Type(QWidget* w, const String& text) {
  for (QChar ch : QString::fromStdString(text)) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
  }
}

// The program's text-input dialog, answered by typing as the operator would.
class TypedPrompt : public TNamePrompt {
public:
  TypedPrompt(std::deque<String>& names, int& shown, const String& prompt, const String& ok,
              const String& cancel)
      : names_(names), shown_(shown), dialog_(std::make_unique<TInputStringForm>(nullptr)) {
    dialog_->SetPrompt(prompt);
    dialog_->SetOKCaption(ok);
    dialog_->SetCancelCaption(cancel);
  }
  void SetText(const String& text) override { dialog_->SetText(text); }
  int ShowModal() override {
    ++shown_;
    return consoletest::RunModal(dialog_.get(), [&] { return dialog_->ShowModal(); }, [&] {
      EXPECT_EQ(dialog_->GetText(), "") << "the input starts empty";
      if (names_.empty()) {
        QTest::keyClick(WidgetOf(dialog_->TextInput), Qt::Key_Escape);
        return;
      }
      Type(WidgetOf(dialog_->TextInput), names_.front());
      names_.pop_front();
      QTest::keyClick(WidgetOf(dialog_->TextInput), Qt::Key_Return);
    });
  }
  String GetText() const override { return dialog_->GetText(); }

private:
  std::deque<String>& names_;
  int& shown_;
  std::unique_ptr<TInputStringForm> dialog_;
};

struct ShownBox {
  String text;
  int icon, buttons, defaultButton;
};

class ManageDatabase : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    Application->SetTitle("Vorlan Control");
    WriteTemplateFolder((app.path() / "DBTemplates").string(), DelegateDatabaseTables());
    root = user.data() / "Vorlan/VNDB";
    AddDatabaseOnDisk("DB_Standard");
    AddDatabaseOnDisk("DB_1");
    ListTwoDatabases();
    op.Options = {foFilesOnly, foNoConfirmation, foSimpleProgress, foSilent};

    TManageDatabaseLinks& l = ManageDatabaseLinks();
    l = TManageDatabaseLinks{};
    l.Folders = &folders;
    l.FileOperation = &op;
    l.SetSelectedDatabaseIndex = [this](int i) { mainIndex = i; };
    l.SetDatabasePath = [this](const String& p) { mainPath = p; };
    l.MessageBox = [this](const String& text, int icon, int buttons, int def) {
      shown.push_back({text, icon, buttons, def});
      if (answers.empty()) return buttons == 2 ? int(mrNo) : int(mrOk);
      const int a = answers.front();
      answers.pop_front();
      return a;
    };
    l.NewNamePrompt = [this](const String& prompt, const String& ok, const String& cancel) {
      prompts.push_back(prompt + "|" + ok + "|" + cancel);
      return std::unique_ptr<TNamePrompt>(new TypedPrompt(names, promptShown, prompt, ok, cancel));
    };
    l.SplashStep = [this] { ++splashSteps; };
    form = std::make_unique<TManageDatabaseForm>(nullptr);
    ManageDatabaseForm = form.get();
  }
  // The folders as the start leaves them: the standard database selected
  // and open, a second one listed.
  void ListTwoDatabases() {
    folders.AppDir = app.str() + "/";
    folders.DatabaseRoot = root.string();
    List({"Standard", "\\DB_Standard", "Årsmöte 2025", "\\DB_1"});
    folders.SelectedDatabaseIndex = 0;
    folders.DatabasePath = folders.Folder(0);
  }
  void TearDown() override {
    shell::testing::SetWriteFault(nullptr);
    durable::testing::SetRenameFault(nullptr);
    form.reset();
    ManageDatabaseLinks() = TManageDatabaseLinks{};
    WindowTest::TearDown();
    EXPECT_TRUE(exceptions.empty()) << exceptions[0];
  }

  void AddDatabaseOnDisk(const char* folder) {
    fs::create_directories(root / folder);
    WriteTemplateFolder((root / folder).string(), DelegateDatabaseTables());
  }
  void List(std::initializer_list<const char*> lines) {
    folders.DatabaseList.Clear();
    for (const char* l : lines) folders.DatabaseList.Add(l);
    String error;
    ASSERT_TRUE(folders.SaveList(&error)) << error;
  }
  void Show() {
    form->Show();
    Pump();
  }
  std::vector<String> Items() const {
    std::vector<String> out;
    TStrings* items = form->AvailableDatabasesListBox->Items();
    for (int i = 0; i < items->Count(); ++i) out.push_back(items->Strings(i));
    return out;
  }
  void Select(int index) {
    form->AvailableDatabasesListBox->SetItemIndex(index);
    form->AvailableDatabasesListBoxClick(form->AvailableDatabasesListBox);
  }
  String ListFile() const { return ReadFile(root / "vndbconf2"); }
  bool SawText(int id) const {
    for (const ShownBox& s : shown)
      if (s.text == LoadStr(id)) return true;
    return false;
  }
  // The one message shown, which must begin with string `id`, every piece
  // of it.
  void ExpectOne(int id, int icon, const char* what) {
    ASSERT_EQ(shown.size(), 1u) << what;
    EXPECT_TRUE(testsupport::Says(shown[0].text, id, {}, testsupport::Where::Start)) << what << ": " << shown[0].text;
    EXPECT_EQ(shown[0].icon, icon) << what;
    EXPECT_EQ(shown[0].buttons, mbButtonsOK) << what;
  }
  void ExpectOneFailure(int id, const char* what) { ExpectOne(id, mbIconStop, what); }
  // Makes a file's last-write time an hour old.
  static void Age(const fs::path& file) {
    fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(1));
  }
  // The delegate database of a folder opened by a data module of its own.
  std::unique_ptr<TDM1> OpenTables(int index) {
    dataFolders.DatabaseRoot = folders.DatabaseRoot;
    dataFolders.DatabasePath = folders.Folder(index);
    auto dm = std::make_unique<TDM1>();
    dm->Folders = &dataFolders;
    dm->ShowError = [this](const String& t) { dataErrors.push_back(t); };
    dm->DataModuleCreate();
    return dm;
  }

  testsupport::ScopedUserFolders user;
  testsupport::TempDir app;
  fs::path root;
  TDatabaseFolders folders, dataFolders;
  TUtFileOperation op;
  std::unique_ptr<TManageDatabaseForm> form;
  std::vector<ShownBox> shown;
  std::deque<int> answers;
  std::deque<String> names;
  std::vector<String> prompts, dataErrors;
  int promptShown = 0;
  int splashSteps = 0;
  int mainIndex = -99;
  String mainPath;
};

TEST_F(ManageDatabase, CreationSetsTheTextsAndAdvancesTheSplash) {
  EXPECT_EQ(form->Caption(), "Hantera databaser");
  EXPECT_EQ(form->AvailableDatabasesCaption->Caption(), "Databaser:");
  EXPECT_EQ(form->CloseButton->Caption(), "&Stäng");
  EXPECT_TRUE(form->CloseButton->Cancel()) << "Escape closes";
  const std::pair<TScToolbarButton*, const char*> hints[] = {
      {form->AddButton, "Skapa ny"},         {form->DeleteButton, "Radera"},   {form->CopyButton, "Kopiera"},
      {form->BackupButton, "Säkerhetskopiera"}, {form->RenameButton, "Byt namn"}, {form->RestoreButton, "Återställ"},
  };
  for (auto [button, hint] : hints) {
    EXPECT_EQ(button->Hint(), hint);
    EXPECT_FALSE(button->Glyph()->Empty()) << hint;
  }
  EXPECT_EQ(splashSteps, 1);
}

TEST_F(ManageDatabase, ShowingMarksTheOpenDatabaseAndTellsOfItsBackup) {
  folders.SelectedDatabaseIndex = 1;
  Show();
  EXPECT_EQ(form->OpenDatabaseIndex, 1);
  EXPECT_EQ(Items(), (std::vector<String>{"Standard", "Årsmöte 2025 (*)"}));
  EXPECT_EQ(form->AvailableDatabasesListBox->ItemIndex(), 1);
  EXPECT_EQ(form->DatabaseDirectoryEdit->Text(), "Ingen säkerhetskopia tillgänglig");
  EXPECT_FALSE(form->RestoreButton->Enabled());
  // A backup folder without its marker is no whole backup.
  fs::create_directories(root / "DB_Standard/Backup");
  Select(0);
  EXPECT_EQ(mainIndex, 0);
  EXPECT_EQ(form->DatabaseDirectoryEdit->Text(), "Ingen säkerhetskopia tillgänglig");
  EXPECT_FALSE(form->RestoreButton->Enabled());
  WriteFile(root / "DB_Standard/Backup/BT", "");
  Select(0);
  EXPECT_EQ(form->DatabaseDirectoryEdit->Text().substr(0, BackupLine.size()), BackupLine);
  EXPECT_TRUE(form->RestoreButton->Enabled());
}

TEST_F(ManageDatabase, CreatingMoteTakesTheNextFolderAndTheTemplates) {
  Show();
  names = {"Möte"};
  form->AddButton->Click();
  EXPECT_EQ(prompts, std::vector<String>{"Ange ett namn på den nya databasen:|OK|Avbryt"});
  EXPECT_TRUE(shown.empty()) << shown[0].text;
  EXPECT_EQ(ListFile(), "Standard\r\n\\DB_Standard\r\nÅrsmöte 2025\r\n\\DB_1\r\nMöte\r\n\\DB_2\r\n");
  EXPECT_EQ(DigestOfFiles(root / "DB_2"), DigestOfFiles(app.path() / "DBTemplates"));
  EXPECT_FALSE(DigestOfFiles(root / "DB_2").empty());
  EXPECT_EQ(Items(), (std::vector<String>{"Standard (*)", "Årsmöte 2025", "Möte"}));
  EXPECT_EQ(form->AvailableDatabasesListBox->ItemIndex(), 0) << "the selection stays";

  // A listed name is refused and asked again; another letter case is a new name.
  names = {"Möte", "MÖTE"};
  promptShown = 0;
  form->AddButton->Click();
  EXPECT_EQ(promptShown, 2);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Databasnamnet används redan!");
  EXPECT_EQ(shown[0].icon, mbIconStop);
  EXPECT_EQ(folders.DisplayName(3), "MÖTE");
  EXPECT_EQ(folders.RelativeFolder(3), "\\DB_3");

  // Cancel changes nothing.
  const String before = ListFile();
  names.clear();
  form->AddButton->Click();
  EXPECT_EQ(ListFile(), before);
  EXPECT_FALSE(fs::exists(root / "DB_4"));
}

TEST_F(ManageDatabase, CopyTakesTheSelectedTablesAndNotItsSubfolders) {
  WriteFile(root / "DB_1/DelegateLog_20250301.DB", "attendance of the first of March");
  WriteFile(root / "DB_1/Backup/BT", "");
  Show();
  Select(1);
  names = {"Kopia"};
  form->CopyButton->Click();
  EXPECT_EQ(folders.RelativeFolder(2), "\\DB_2");
  EXPECT_EQ(DigestOfFiles(root / "DB_2"), DigestOfFiles(root / "DB_1"));
  EXPECT_FALSE(fs::exists(root / "DB_2/Backup"));
}

TEST_F(ManageDatabase, FolderNumbersStayTakenWhileTheirFoldersExist) {
  // DB_1 left the list, its folder stayed for the backup it holds.
  WriteFile(root / "DB_1/Backup/BT", "");
  List({"Standard", "\\DB_Standard"});
  EXPECT_EQ(form->NextFreeFolderName(), "\\DB_2");
  fs::create_directory(root / "DB_2");
  fs::create_symlink(root / "nowhere", root / "DB_3");
  EXPECT_EQ(form->NextFreeFolderName(), "\\DB_4") << "a link left behind is taken too";
  fs::remove_all(root / "DB_1");
  EXPECT_EQ(form->NextFreeFolderName(), "\\DB_1");
  List({"Standard", "\\DB_Standard", "Saknas", "\\DB_1"});
  EXPECT_EQ(form->NextFreeFolderName(), "\\DB_4") << "a listed folder that is missing is taken";
  // A creation or deletion left for the next start keeps its number.
  fs::create_directory(root / "DB_4.new");
  fs::create_directory(root / "DB_5.deleted");
  EXPECT_EQ(form->NextFreeFolderName(), "\\DB_6");
}

TEST_F(ManageDatabase, RenameAndDeleteKeepTheMarkOnTheOpenDatabase) {
  AddDatabaseOnDisk("DB_2");
  List({"Standard", "\\DB_Standard", "Årsmöte 2025", "\\DB_1", "Styrelse", "\\DB_2"});
  folders.SelectedDatabaseIndex = 1;
  Show();

  names = {"Årsmöte 2026"};
  form->RenameButton->Click();
  EXPECT_EQ(Items(), (std::vector<String>{"Standard", "Årsmöte 2026 (*)", "Styrelse"}));
  EXPECT_TRUE(fs::is_directory(root / "DB_1")) << "the folder keeps its name";
  EXPECT_EQ(folders.RelativeFolder(1), "\\DB_1");

  // A database listed before the open one: the mark stays where it was.
  Select(0);
  answers = {mrYes};
  form->DeleteButton->Click();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Radera markerad databas?\r\nGår inte att ångra!");
  EXPECT_EQ(shown[0].icon, mbIconWarning);
  EXPECT_EQ(shown[0].buttons, mbButtonsYesNo);
  EXPECT_EQ(shown[0].defaultButton, 0);
  EXPECT_EQ(Items(), (std::vector<String>{"Årsmöte 2026 (*)", "Styrelse"}));
  EXPECT_EQ(form->OpenDatabaseIndex, 0);
  EXPECT_FALSE(fs::exists(root / "DB_Standard"));
  EXPECT_EQ(ListFile(), "Årsmöte 2026\r\n\\DB_1\r\nStyrelse\r\n\\DB_2\r\n");

  // Nej keeps it.
  shown.clear();
  form->DeleteButton->Click();
  EXPECT_EQ(Items().size(), 2u);

  // The open database itself: no entry is marked any more, and its folder
  // stays for the backup in it.
  WriteFile(root / "DB_1/Backup/BT", "");
  Select(0);
  answers = {mrYes};
  form->DeleteButton->Click();
  EXPECT_EQ(form->OpenDatabaseIndex, -1);
  EXPECT_EQ(Items(), std::vector<String>{"Styrelse"});
  EXPECT_TRUE(DigestOfFiles(root / "DB_1").empty());
  EXPECT_TRUE(fs::exists(root / "DB_1/Backup/BT"));

  // The last one stays.
  shown.clear();
  form->DeleteButton->Click();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Minst en databas måste existera!");
  EXPECT_EQ(shown[0].icon, mbIconInformation);
  EXPECT_EQ(Items(), std::vector<String>{"Styrelse"});
}

TEST_F(ManageDatabase, DeletingTheLastOfThreeSelectsTheFirst) {
  AddDatabaseOnDisk("DB_2");
  List({"Standard", "\\DB_Standard", "Årsmöte 2025", "\\DB_1", "Styrelse", "\\DB_2"});
  Show();
  Select(2);
  answers = {mrYes};
  form->DeleteButton->Click();
  EXPECT_EQ(form->AvailableDatabasesListBox->ItemIndex(), 0);
  EXPECT_EQ(folders.SelectedDatabaseIndex, 0);
  EXPECT_EQ(mainIndex, 0);
}

TEST_F(ManageDatabase, BackupAndRestoreBringTheOldTableBack) {
  auto setName = [this](const String& name) {
    std::unique_ptr<TDM1> dm = OpenTables(1);
    TTable* t = dm->DelegateTable;
    ASSERT_TRUE(t->Active());
    if (t->IsEmpty()) t->Append(); else t->Edit();
    t->FieldByName("FirstName")->SetAsString(name);
    t->FieldByName("LastName")->SetAsString("Ek");
    t->Post();
    dm->CloseTables();
  };
  auto name = [this] {
    std::unique_ptr<TDM1> dm = OpenTables(1);
    String n = dm->DelegateTable->Active() && !dm->DelegateTable->IsEmpty()
                   ? dm->DelegateTable->FieldByName("FirstName")->AsString()
                   : String("?");
    dm->CloseTables();
    return n;
  };
  setName("Anna");
  WriteFile(root / "DB_1/DBUD1/kept.DB", "kept by an upgrade");
  Show();
  Select(1);
  const TDateTime before = Now();
  form->BackupButton->Click();
  EXPECT_TRUE(shown.empty()) << shown[0].text;
  const String line = form->DatabaseDirectoryEdit->Text();
  EXPECT_EQ(line.substr(0, BackupLine.size()), BackupLine);
  const TDateTime after = Now();
  EXPECT_TRUE(line.substr(BackupLine.size()) == DateTimeToStr(before) || line.substr(BackupLine.size()) == DateTimeToStr(after)) << line;
  EXPECT_TRUE(form->RestoreButton->Enabled());
  EXPECT_TRUE(fs::exists(root / "DB_1/Backup/BT"));
  EXPECT_FALSE(fs::exists(root / "DB_1/BT"));
  EXPECT_FALSE(fs::exists(root / "DB_1/Backup/DBUD1")) << "the backup holds the folder's own files";

  setName("Bo");
  ASSERT_EQ(name(), "Bo");
  answers = {mrYes};
  form->RestoreButton->Click();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text,
            "Återställ databas från säkerhetskopia?\r\nTabellerna i databasen \"Årsmöte 2025\" ersätts med dem i dess "
            "säkerhetskopia.");
  EXPECT_EQ(shown[0].icon, mbIconWarning);
  EXPECT_EQ(shown[0].buttons, mbButtonsYesNo);
  EXPECT_EQ(name(), "Anna");
  EXPECT_FALSE(fs::exists(root / "DB_1/BT"));
  EXPECT_TRUE(fs::exists(root / "DB_1/Backup/BT")) << "the backup stays";
  EXPECT_EQ(ReadFile(root / "DB_1/DBUD1/kept.DB"), "kept by an upgrade");
  EXPECT_FALSE(fs::exists(root / "DB_1.restore"));
  EXPECT_FALSE(fs::exists(root / "DB_1.old"));
  EXPECT_TRUE(dataErrors.empty()) << dataErrors[0];

  // Nej restores nothing.
  setName("Cia");
  shown.clear();
  form->RestoreButton->Click();
  EXPECT_EQ(name(), "Cia");
}

// The first delegate's first name in a database folder, or what went wrong.
String FirstNameOrError(const fs::path& folder) {
  TComponent owner;
  auto* t = new TTable(&owner);
  t->DatabaseName = folder.string();
  t->TableName = "Delegate.DB";
  try {
    t->Open();
    return t->IsEmpty() ? String("<empty>") : t->FieldByName("FirstName")->AsString();
  } catch (const Exception& e) {
    return "<" + e.Message() + ">";
  }
}

// Delegates enough to fill the table's pages, named after `first`.
void FillDelegates(const fs::path& folder, const String& first) {
  TComponent owner;
  auto* t = new TTable(&owner);
  t->DatabaseName = folder.string();
  t->TableName = "Delegate.DB";
  t->Open();
  TDbTransaction rows(t);
  t->EmptyTable();
  for (int i = 0; i < 300; ++i) {
    t->Append();
    t->FieldByName("FirstName")->SetAsString(i ? first + IntToStr(i) : first);
    t->FieldByName("LastName")->SetAsString("Efternamn " + IntToStr(i));
    t->FieldByName("Organisation")->SetAsString("Kommun " + IntToStr(i % 17));
    t->Post();
  }
  rows.Commit();
}

TEST_F(ManageDatabase, ADamagedBackupIsRefusedAndTheDatabaseStaysByteForByte) {
  const fs::path db = root / "DB_1", backup = db / "Backup";
  const struct {
    const char* what;
    std::function<void()> damage;
  } cases[] = {
      {"Delegate.DB replaced by random bytes",
       [&] {
         String bytes(fs::file_size(backup / "Delegate.DB"), '\0');
         unsigned x = 12345;
         for (char& c : bytes) c = char((x = x * 1103515245 + 12345) >> 16);
         WriteFile(backup / "Delegate.DB", bytes);
       }},
      {"Delegate.DB cut short",
       [&] {
         const String bytes = ReadFile(backup / "Delegate.DB");
         WriteFile(backup / "Delegate.DB", bytes.substr(0, bytes.size() / 2));
       }},
      {"Delegate.DB replaced by a table of another layout",
       [&] { fs::copy_file(backup / "Seating.DB", backup / "Delegate.DB", fs::copy_options::overwrite_existing); }},
      {"a backup holding nothing but its marker",
       [&] {
         for (auto& e : fs::directory_iterator(backup))
           if (e.path().filename() != "BT") fs::remove(e.path());
       }},
  };
  FillDelegates(db, "Anna");
  Show();
  Select(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    shown.clear();
    form->BackupButton->Click();
    ASSERT_TRUE(shown.empty()) << shown[0].text;
    FillDelegates(db, "Bo");
    c.damage();
    const auto before = DigestOfTree(db);
    answers = {mrYes};
    form->RestoreButton->Click();
    ASSERT_EQ(shown.size(), 2u);
    shown.erase(shown.begin());
    ExpectOneFailure(14064, c.what);
    EXPECT_NE(shown[0].text.find("Delegate.DB"), String::npos) << shown[0].text;
    EXPECT_EQ(DigestOfTree(db), before);
    EXPECT_EQ(FirstNameOrError(db), "Bo");
    EXPECT_TRUE(form->RestoreButton->Enabled());
  }
}

TEST_F(ManageDatabase, ARestoreKeepsFilesTheBackupLacksAndTheTablesItReplaced) {
  const fs::path db = root / "DB_1";
  FillDelegates(db, "Anna");
  Show();
  Select(1);
  form->BackupButton->Click();
  FillDelegates(db, "Bo");
  // Attendance-log copies kept after the backup was made.
  WriteFile(db / "DelegateLog_20250301.DB", "attendance of the first of March");
  WriteFile(db / "DelegateLog_20250302.DB", "attendance of the second of March");
  const auto replaced = DigestOfFiles(db);
  answers = {mrYes};
  form->RestoreButton->Click();
  ASSERT_EQ(shown.size(), 1u) << shown.back().text;
  EXPECT_EQ(FirstNameOrError(db), "Anna");
  EXPECT_EQ(ReadFile(db / "DelegateLog_20250301.DB"), "attendance of the first of March");
  EXPECT_EQ(ReadFile(db / "DelegateLog_20250302.DB"), "attendance of the second of March");
  EXPECT_FALSE(fs::exists(db / "BT"));
  EXPECT_FALSE(fs::exists(db / "Restore.tmp"));
  EXPECT_FALSE(fs::exists(db / "Restore.ready"));
  // The tables from before the restore are kept whole until the next backup,
  // with the marker that proves the copy whole.
  auto kept = DigestOfFiles(db / "BeforeRestore");
  EXPECT_EQ(kept.erase("BR"), 1u);
  EXPECT_EQ(kept, replaced);
  EXPECT_EQ(FirstNameOrError(db / "BeforeRestore"), "Bo");
  shown.clear();
  form->BackupButton->Click();
  EXPECT_TRUE(shown.empty()) << shown[0].text;
  EXPECT_FALSE(fs::exists(db / "BeforeRestore"));
  EXPECT_EQ(FirstNameOrError(db / "Backup"), "Anna");
}

TEST_F(ManageDatabase, OpeningPutsRightWhatAStoppedRestoreOrBackupLeft) {
  // An older release's restore killed between its renames: the database's
  // folder had gone aside; a backup killed the same way hid the backup.
  const fs::path db = root / "DB_1";
  FillDelegates(db, "Anna");
  WriteFile(db / "Backup.old/BT", "");
  fs::copy_file(db / "Delegate.DB", db / "Backup.old/Delegate.DB");
  WriteFile(db / "Backup.new/Delegate.DB", "a copy cut short");
  fs::rename(db, root / "DB_1.old");
  WriteFile(root / "DB_1.restore/Delegate.DB", "gathered");
  Show();
  // The backup aside is whole: it is put back, and the operator told.
  ExpectOne(15282, mbIconInformation, "the backup aside put back");
  EXPECT_TRUE(testsupport::Says(shown[0].text, 15282, {"Årsmöte 2025", "Backup.old"}, testsupport::Where::Whole))
      << shown[0].text;
  shown.clear();
  EXPECT_EQ(FirstNameOrError(db), "Anna");
  EXPECT_EQ(FirstNameOrError(db / "Backup"), "Anna");
  for (const fs::path& gone : {root / "DB_1.old", db / "Backup.old", db / "Backup.new"})
    EXPECT_FALSE(fs::exists(gone)) << gone;
  // Nothing proves the gathered folder a leftover (it may be the operator's
  // own): it stays, and the start names it.
  EXPECT_EQ(ReadFile(root / "DB_1.restore/Delegate.DB"), "gathered");
  Select(1);
  EXPECT_TRUE(form->RestoreButton->Enabled());

  // Killed while undoing a failed swap: the backup had gone over to the
  // gathered folder. The database takes its name back; the backup stays
  // where it is, for the operator to move.
  form->Close();
  fs::remove_all(root / "DB_1.restore");
  fs::rename(db, root / "DB_1.old");
  fs::create_directories(root / "DB_1.restore");
  fs::rename(root / "DB_1.old/Backup", root / "DB_1.restore/Backup");
  Show();
  EXPECT_TRUE(shown.empty()) << shown[0].text;
  EXPECT_EQ(FirstNameOrError(db), "Anna");
  EXPECT_FALSE(fs::exists(db / "Backup"));
  EXPECT_TRUE(fs::exists(root / "DB_1.restore/Backup/BT"));
}

TEST_F(ManageDatabase, ClosingOnAnotherEntrySwitchesTheDatabase) {
  Show();
  Select(1);
  form->CloseButtonClick(form->CloseButton);
  EXPECT_FALSE(form->Visible());
  EXPECT_EQ(mainIndex, 1);
  EXPECT_EQ(mainPath, (root / "DB_1").string());
  EXPECT_EQ(folders.DatabasePath, (root / "DB_1").string());

  // A double click chooses and closes at once.
  Show();
  form->AvailableDatabasesListBox->SetItemIndex(0);
  form->AvailableDatabasesListBoxDblClick(form->AvailableDatabasesListBox);
  EXPECT_FALSE(form->Visible());
  EXPECT_EQ(mainPath, (root / "DB_Standard").string());
  EXPECT_EQ(mainIndex, 0);
}

// ---------------------------------------------------------------- failures

TEST_F(ManageDatabase, FailedCreateLeavesTheListAndNoFolder) {
  struct Case {
    const char* what;
    std::function<void()> breakIt;
    std::function<void()> mend;
    bool copy;
  };
  const Case cases[] = {
      {"a root that cannot be written to",
       [this] {
         fs::permissions(root, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                         fs::perm_options::remove);
         // Permissions do not hold the superuser back; the disk refuses instead.
         const String under = root.string() + "/";
         shell::testing::SetWriteFault(
             [under](const String& target, std::uint64_t) { return target.rfind(under, 0) == 0 ? EROFS : 0; });
       },
       [this] {
         shell::testing::SetWriteFault(nullptr);
         fs::permissions(root, fs::perms::owner_write, fs::perm_options::add);
       },
       false},
      {"a template file that cannot be read",
       [this] { fs::create_symlink(app.path() / "gone.db", app.path() / "DBTemplates/Region2.db"); },
       [this] { fs::remove(app.path() / "DBTemplates/Region2.db"); }, false},
      {"a copy that fails halfway",
       [] {
         shell::testing::SetWriteFault(
             [](const String& target, std::uint64_t) { return target.find("Seating.DB") != String::npos ? ENOSPC : 0; });
       },
       [] { shell::testing::SetWriteFault(nullptr); }, true},
      {"a list that cannot be saved",
       [] {
         shell::testing::SetWriteFault(
             [](const String& target, std::uint64_t) { return target.find("vndbconf2") != String::npos ? ENOSPC : 0; });
       },
       [] { shell::testing::SetWriteFault(nullptr); }, false},
  };
  Show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = DigestOfTree(root);
    const String list = ListFile();
    shown.clear();
    c.breakIt();
    names = {"Möte"};
    if (c.copy) {
      Select(1);
      form->CopyButton->Click();
    } else {
      form->AddButton->Click();
    }
    c.mend();
    ExpectOneFailure(14060, c.what);
    EXPECT_EQ(DigestOfTree(root), before);
    EXPECT_EQ(ListFile(), list);
    EXPECT_EQ(folders.Count(), 2);
    EXPECT_EQ(Items(), (std::vector<String>{"Standard (*)", "Årsmöte 2025"}));
  }
  // Whole again, the same name makes the database.
  names = {"Möte"};
  form->AddButton->Click();
  EXPECT_EQ(folders.RelativeFolder(2), "\\DB_2");
}

// A copy is checked before the list names it.
TEST_F(ManageDatabase, ACopyOfADamagedDatabaseIsRefusedNamingTheTable) {
  WriteFile(root / "DB_1/Seating.DB", "no table any more");
  Show();
  Select(1);
  const auto before = DigestOfTree(root);
  const String list = ListFile();
  names = {"Kopia"};
  form->CopyButton->Click();
  ExpectOneFailure(14060, "copy");
  EXPECT_NE(shown[0].text.find("Seating.DB"), String::npos) << shown[0].text;
  EXPECT_EQ(DigestOfTree(root), before);
  EXPECT_EQ(ListFile(), list);
  EXPECT_EQ(Items(), (std::vector<String>{"Standard (*)", "Årsmöte 2025"}));
}

// The folder of a deleted database that cannot be moved aside: the list no
// longer names it, the operator is told, and the next start finishes it,
// keeping the backup.
TEST_F(ManageDatabase, ADeletionLeftHalfWayIsFinishedByTheNextStart) {
  WriteFile(root / "DB_1/Backup/BT", "");
  Show();
  Select(1);
  const String aside = (root / "DB_1").string();
  durable::testing::SetRenameFault([aside](const String& from, const String&) { return from == aside ? EBUSY : 0; });
  answers = {mrYes};
  form->DeleteButton->Click();
  durable::testing::SetRenameFault(nullptr);
  ASSERT_EQ(shown.size(), 2u);
  shown.erase(shown.begin());
  ExpectOneFailure(14070, "delete");
  EXPECT_EQ(ListFile(), "Standard\r\n\\DB_Standard\r\n");
  EXPECT_EQ(Items(), std::vector<String>{"Standard (*)"});

  TDatabaseFolders start;
  TDatabaseFolders::SelectionStore store{[] { return 0; }, [](int) {}};
  EXPECT_TRUE(start.PrepareDatabaseFolders(op, store, app.str())) << start.Problems[0];
  EXPECT_EQ(start.Count(), 1);
  EXPECT_TRUE(DigestOfFiles(root / "DB_1").empty());
  EXPECT_TRUE(fs::exists(root / "DB_1/Backup/BT"));
  EXPECT_FALSE(fs::exists(root / "DB_1.deleted"));
}

// A list whose write could not be put on disk may be the old or the new one
// after a power cut. The manager says the change is undecided, shows the
// list the file holds now, and leaves the folders so that the next start
// settles it whichever list it finds: a database a list names is whole and
// never dropped, and nothing the operator was told undone stays half-done.
TEST_F(ManageDatabase, AListNotKnownOnDiskIsLeftForTheNextStartToSettle) {
  using O = TDiskOutcome;
  enum class Op { Add, Copy, Rename, Delete };
  struct Case {
    const char* what;
    Op op;
    O outcome;
  } const cases[] = {
      {"add, old list back", Op::Add, O::Unchanged},    {"add, old list not on disk", Op::Add, O::OldNotOnDisk},
      {"add, new list not on disk", Op::Add, O::NewNotOnDisk},
      {"copy, old list not on disk", Op::Copy, O::OldNotOnDisk},
      {"copy, new list not on disk", Op::Copy, O::NewNotOnDisk},
      {"rename, old list back", Op::Rename, O::Unchanged},
      {"rename, old list not on disk", Op::Rename, O::OldNotOnDisk},
      {"rename, new list not on disk", Op::Rename, O::NewNotOnDisk},
      {"delete, old list back", Op::Delete, O::Unchanged},
      {"delete, old list not on disk", Op::Delete, O::OldNotOnDisk},
      {"delete, new list not on disk", Op::Delete, O::NewNotOnDisk},
  };
  ASSERT_TRUE(fsfault::Active());
  const String before = ListFile();
  const auto db1 = DigestOfFiles(root / "DB_1");
  testsupport::TempDir pristine, left;
  fs::copy(root, pristine.path() / "VNDB", fs::copy_options::recursive);
  auto put = [](const fs::path& from, const fs::path& to) {
    fs::remove_all(to);
    fs::copy(from, to, fs::copy_options::recursive);
  };
  // The names the manager shows, without the open database's mark.
  auto shownNames = [this] {
    std::vector<String> out;
    for (String item : Items()) out.push_back(item.substr(0, item.find(" (*)")));
    return out;
  };
  auto namesIn = [](const String& list) {
    std::vector<String> out;
    for (size_t at = 0, n = 0; at < list.size(); ++n) {
      const size_t end = list.find("\r\n", at);
      if (n % 2 == 0) out.push_back(list.substr(at, end - at));
      at = end + 2;
    }
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put(pristine.path() / "VNDB", root);
    String error;
    ASSERT_TRUE(LoadDatabaseList(folders.ListFileName(), folders.DatabaseList, &error)) << error;
    folders.SelectedDatabaseIndex = 0;
    form = std::make_unique<TManageDatabaseForm>(nullptr);
    ManageDatabaseForm = form.get();
    Show();
    shown.clear();
    const String after = c.op == Op::Add      ? before + "Möte\r\n\\DB_2\r\n"
                         : c.op == Op::Copy   ? before + "Kopia\r\n\\DB_2\r\n"
                         : c.op == Op::Rename ? String("Standard\r\n\\DB_Standard\r\nHöstmöte\r\n\\DB_1\r\n")
                                              : String("Standard\r\n\\DB_Standard\r\n");

    // The list's own folder sync fails from its write on, once or for good,
    // and with it, where asked, the swap back of the old list.
    const bool takeBackFails = c.outcome == O::NewNotOnDisk;
    const int failingSyncs = c.outcome == O::Unchanged ? 1 : -1;
    int listRenames = 0, syncs = 0;
    fsfault::Start(fs::canonical(root).string());
    fsfault::FailWhen(
        [&, r = fs::canonical(root).string()](const fsfault::Call& call) {
          if (call.kind == fsfault::Kind::Rename && call.path.find("vndbconf2") != std::string::npos) {
            ++listRenames;
            return takeBackFails && listRenames == 2;
          }
          return call.kind == fsfault::Kind::Sync && call.path == r && listRenames > 0 &&
                 (failingSyncs < 0 || ++syncs <= failingSyncs);
        });
    switch (c.op) {
      case Op::Add:
        names = {"Möte"};
        form->AddButton->Click();
        break;
      case Op::Copy:
        Select(1);
        names = {"Kopia"};
        form->CopyButton->Click();
        break;
      case Op::Rename:
        Select(1);
        names = {"Höstmöte"};
        form->RenameButton->Click();
        break;
      case Op::Delete:
        Select(1);
        answers = {mrYes};
        form->DeleteButton->Click();
        if (!shown.empty()) shown.erase(shown.begin());
        break;
    }
    fsfault::Stop();

    // Told as failed, and undecided where it is.
    const bool undecided = (c.outcome == O::NewNotOnDisk || c.outcome == O::OldNotOnDisk);
    const int told = undecided ? (c.op == Op::Rename ? 14075 : c.op == Op::Delete ? 14076 : 14074)
                               : (c.op == Op::Add || c.op == Op::Copy ? 14060 : 15022);
    ExpectOneFailure(told, c.what);
    if (!shown.empty()) testsupport::ExpectSwedish(shown[0].text, c.what);
    // The list on disk now, and the manager showing it.
    const String now = c.outcome == O::NewNotOnDisk ? after : before;
    EXPECT_EQ(ListFile(), now);
    EXPECT_EQ(shownNames(), namesIn(now));
    EXPECT_EQ(form->OpenDatabaseIndex, 0);
    // The folders, left for either list.
    const bool made = c.op == Op::Add || c.op == Op::Copy;
    EXPECT_EQ(fs::exists(root / "DB_2"), made && undecided) << "a folder a list on disk may name stays";
    EXPECT_EQ(fs::exists(root / "DB_2/.creating"), made && c.outcome == O::OldNotOnDisk)
        << "committed only while the list names it";
    EXPECT_EQ(DigestOfFiles(root / "DB_1", false), db1);
    EXPECT_EQ(fs::exists(root / "DB_1/.deleting"), c.op == Op::Delete && undecided);
    EXPECT_FALSE(fs::exists(root / "DB_2.new"));
    // A deletion whose list on disk may yet lose the database keeps it shut
    // until the next start: work done in it now would be deleted by a start
    // that finds the new list. Neither a new showing nor choosing it opens it.
    if (c.op == Op::Delete && c.outcome != O::NewNotOnDisk) {
      const bool shut = c.outcome == O::OldNotOnDisk;
      const String said = Format(LoadStr(14079).c_str(), "Årsmöte 2025", folders.Folder(1).c_str());
      EXPECT_EQ(folders.IsUsable(1), !shut);
      ASSERT_FALSE(shown.empty());
      EXPECT_EQ(shown[0].text.find(said) != String::npos, shut) << shown[0].text;
      if (shut) {
        shown.clear();
        folders.SelectedDatabaseIndex = 0;
        form = std::make_unique<TManageDatabaseForm>(nullptr);
        ManageDatabaseForm = form.get();
        Show();
        EXPECT_FALSE(folders.IsUsable(1));
        EXPECT_TRUE(shown.empty()) << "told once, not at every showing: " << shown[0].text;
        shown.clear();
        Select(1);
        form->CloseButton->Click();
        EXPECT_FALSE(folders.IsUsable(1));
        EXPECT_EQ(mainPath, folders.Folder(0));
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, said);
        shown.clear();
        folders.DatabasePath = folders.Folder(0);
      }
    }

    // The next start, on the list as it stands and on the other one a power
    // cut may bring back: it settles the change as that list says.
    fs::remove_all(left.path() / "VNDB");
    fs::copy(root, left.path() / "VNDB", fs::copy_options::recursive);
    std::vector<String> lists{now};
    if (undecided) lists.push_back(now == after ? before : after);
    for (const String& list : lists) {
      SCOPED_TRACE(list == after ? "the start finds the list from after" : "the start finds the list from before");
      put(left.path() / "VNDB", root);
      WriteFile(root / "vndbconf2", list);
      TDatabaseFolders start;
      TDatabaseFolders::SelectionStore store{[] { return 0; }, [](int) {}};
      start.PrepareDatabaseFolders(op, store, app.str());
      EXPECT_EQ(ListFile(), list) << "the start never rewrites the list";
      for (int i = 0; i < start.Count(); ++i) {
        EXPECT_TRUE(start.IsUsable(i)) << start.Folder(i);
        EXPECT_TRUE(CheckDatabaseTables(start.Folder(i), error)) << error;
      }
      for (const auto& e : fs::directory_iterator(root)) {
        const String name = e.path().filename().string();
        EXPECT_TRUE(name.find(".new") == String::npos && name.find(".deleted") == String::npos) << name;
        for (const char* marker : {".creating", ".deleting", ".adding-undecided", ".renaming-undecided"})
          EXPECT_FALSE(fs::exists(e.path() / marker)) << name << marker;
      }
      const bool listed = list == after;
      // What the start decided of a change told not known is said, naming
      // the database as the operator knows it; a change told failed needs
      // no word.
      const String db1 = (root / "DB_1").string(), db2 = (root / "DB_2").string();
      const String named = c.op == Op::Add ? "Möte" : "Kopia";
      struct Said {
        int id;
        std::vector<std::string> fields;
        const std::vector<String>* in;
      } said{0, {}, &start.News};
      if (undecided) switch (c.op) {
          case Op::Add:
          case Op::Copy:
            said = listed                            ? Said{15310, {named, db2}, &start.News}
                   : c.outcome == O::OldNotOnDisk ? Said{15311, {named, db2}, &start.News}
                                                     : Said{15312, {named, db2}, &start.Problems};
            break;
          case Op::Rename:
            said = listed ? Said{15313, {"Höstmöte", db1}, &start.News}
                          : Said{15314, {"Höstmöte", "Årsmöte 2025", db1}, &start.News};
            break;
          case Op::Delete:
            said = Said{listed ? 15285 : 15284, {Format(LoadStr(15315).c_str(), "Årsmöte 2025", db1.c_str())},
                        &start.News};
            break;
        }
      if (said.id == 0) {
        EXPECT_TRUE(start.News.empty()) << start.News[0];
      } else {
        ASSERT_EQ(said.in->size(), 1u) << "told once";
        EXPECT_TRUE(testsupport::Says(said.in->front(), said.id, said.fields, testsupport::Where::Whole))
            << said.in->front();
        testsupport::ExpectSwedish(said.in->front(), c.what);
      }
      if (made) {
        if (listed) {
          EXPECT_EQ(DigestOfFiles(root / "DB_2"), DigestOfFiles(c.op == Op::Copy ? pristine.path() / "VNDB/DB_1"
                                                                                 : app.path() / "DBTemplates"));
        } else if (c.outcome == O::NewNotOnDisk) {
          // Used as listed in the run before, it is kept, and named (above).
          EXPECT_TRUE(fs::exists(root / "DB_2"));
        } else {
          EXPECT_FALSE(fs::exists(root / "DB_2"));
        }
      }
      if (c.op == Op::Delete) {
        EXPECT_EQ(DigestOfFiles(root / "DB_1").empty(), listed);
      }
    }
  }
}

// The syncs of a copy and of a deletion's mark, counted in the fault layer
// under the root: each one a proof needs and no more. A copy: its marker
// (the data, the folder), each table's data, the folder once checked (the
// copied names on disk before the rename), the rename into place, the list
// (its data, the root): 16 for the ten tables of a database. A deletion's
// mark: the marker's data and its folder, before the list is saved.
TEST_F(ManageDatabase, ACopyAndADeletionsMarkSyncOnlyWhatTheirProofsNeed) {
  ASSERT_TRUE(fsfault::Active());
  std::vector<String> files;
  String error, message;
  ASSERT_TRUE(DatabaseFiles(folders.Folder(1), files, error)) << error;
  auto syncs = [this](const std::function<void()>& work) {
    fsfault::Start(fs::canonical(root).string(), true);
    work();
    const std::vector<fsfault::Call> calls = fsfault::Recorded();
    fsfault::Stop();
    return std::count_if(calls.begin(), calls.end(),
                         [](const fsfault::Call& c) { return c.kind == fsfault::Kind::Sync; });
  };
  ASSERT_EQ(files.size(), 10u) << "the tables of a database";
  EXPECT_EQ(syncs([&] {
              EXPECT_TRUE(AddDatabase(folders, op, "Kopia", "\\DB_2", folders.Folder(1), message)) << message;
            }),
            16);
  EXPECT_EQ(CheckDatabaseTables((root / "DB_2").string(), error), true) << error;
  EXPECT_EQ(syncs([&] {
              EXPECT_TRUE(MarkDatabaseForDeletion(folders.Folder(1), "Årsmöte 2025", error)) << error;
            }),
            2);
  EXPECT_EQ(ReadFile(root / "DB_1/.deleting"), "Årsmöte 2025") << "the marker names the database";
}

TEST_F(ManageDatabase, FailedBackupKeepsTheBackupInForce) {
  Show();
  Select(1);
  auto failOn = [](const char* name) {
    shell::testing::SetWriteFault(
        [name](const String& target, std::uint64_t) { return target.find(name) != String::npos ? ENOSPC : 0; });
  };
  // No backup yet: none appears.
  failOn("Seating.DB");
  form->BackupButton->Click();
  shell::testing::SetWriteFault(nullptr);
  ExpectOneFailure(14061, "first backup");
  EXPECT_FALSE(fs::exists(root / "DB_1/Backup"));
  EXPECT_FALSE(fs::exists(root / "DB_1/Backup.new"));
  EXPECT_FALSE(form->RestoreButton->Enabled());

  // A backup in force stays whole and keeps its time, also when only the
  // marker cannot be written.
  form->BackupButton->Click();
  Age(root / "DB_1/Backup/BT");
  WriteFile(root / "DB_1/Delegate.DB", "changed since");
  Select(1);
  const auto backup = DigestOfTree(root / "DB_1/Backup");
  const String line = form->DatabaseDirectoryEdit->Text();
  ASSERT_EQ(line.substr(0, BackupLine.size()), BackupLine);
  for (const char* name : {"Seating.DB", "/BT"}) {
    SCOPED_TRACE(name);
    shown.clear();
    failOn(name);
    form->BackupButton->Click();
    shell::testing::SetWriteFault(nullptr);
    ExpectOneFailure(14061, name);
    EXPECT_EQ(DigestOfTree(root / "DB_1/Backup"), backup);
    EXPECT_FALSE(fs::exists(root / "DB_1/Backup.new"));
    EXPECT_EQ(form->DatabaseDirectoryEdit->Text(), line);
    EXPECT_TRUE(form->RestoreButton->Enabled());
  }
}

// A backup whose copy could not take the backup's place leaves it for the
// recovery: the operator is told that it is there, not that nothing
// changed, and the next showing puts it in place.
TEST_F(ManageDatabase, ABackupWhoseCopyIsLeftSaysSo) {
  Show();
  Select(1);
  durable::testing::SetRenameFault([](const String& from, const String& to) {
    return from.find("/Backup.new") != String::npos && to.size() >= 7 && to.substr(to.size() - 7) == "/Backup"
               ? EIO
               : 0;
  });
  form->BackupButton->Click();
  durable::testing::SetRenameFault(nullptr);
  ASSERT_TRUE(fs::is_directory(root / "DB_1/Backup.new"));
  ExpectOneFailure(14082, "the copy left");
  EXPECT_NE(shown[0].text.find((root / "DB_1/Backup.new").string()), String::npos) << shown[0].text;
  EXPECT_EQ(shown[0].text.find("Ingenting har ändrats"), String::npos) << shown[0].text;
  testsupport::ExpectSwedish(shown[0].text, "the copy left");
  shown.clear();
  form->Close();
  Show();
  // The next showing puts it in place, and says so, of the operator's own
  // backup.
  ExpectOne(15320, mbIconInformation, "the copy put in place");
  EXPECT_TRUE(testsupport::Says(shown[0].text, 15320, {"Årsmöte 2025", "Backup.new"}, testsupport::Where::Whole))
      << shown[0].text;
  Select(1);
  EXPECT_FALSE(fs::exists(root / "DB_1/Backup.new"));
  EXPECT_TRUE(form->RestoreButton->Enabled()) << "the copy took the backup's place";
}

TEST_F(ManageDatabase, FailedRestoreLeavesTheOldTablesWhole) {
  Show();
  Select(1);
  form->BackupButton->Click();
  WriteFile(root / "DB_1/Delegate.DB", "changed since the backup");
  WriteFile(root / "DB_1/Seating.DB", "changed too");
  const auto tables = DigestOfTree(root / "DB_1");
  // The second table of the copy fails, the first has arrived.
  shell::testing::SetWriteFault([](const String& target, std::uint64_t) {
    return target.find("Restore.tmp/Seating.DB") != String::npos ? EIO : 0;
  });
  answers = {mrYes};
  form->RestoreButton->Click();
  shell::testing::SetWriteFault(nullptr);
  ASSERT_EQ(shown.size(), 2u);
  shown.erase(shown.begin());
  ExpectOneFailure(14062, "restore");
  EXPECT_EQ(DigestOfTree(root / "DB_1"), tables);
  EXPECT_FALSE(fs::exists(root / "DB_1.restore"));
  EXPECT_FALSE(fs::exists(root / "DB_1.old"));
}

// Tables still in a transaction, here the data module's own (its one
// connection holds every table it has open): backup and restore refuse
// with a table's name, and the rows written stay.
TEST_F(ManageDatabase, ATableInUseStopsBackupAndRestoreWithItsName) {
  Show();
  Select(1);
  form->BackupButton->Click();
  ASSERT_TRUE(shown.empty()) << shown[0].text;
  const auto backup = DigestOfTree(root / "DB_1/Backup");
  std::unique_ptr<TDM1> dm = OpenTables(1);
  TTable* t = dm->DelegateTable;
  ASSERT_TRUE(t->Active());
  {
    TDbTransaction writing(t);
    t->Append();
    t->FieldByName("FirstName")->SetAsString("Under arbete");
    t->FieldByName("LastName")->SetAsString("Ek");
    t->Post();
    const String inUse = LoadStr(15037), expected = inUse.substr(inUse.find("%s") + 2);
    form->BackupButton->Click();
    ExpectOneFailure(14061, "backup");
    EXPECT_NE(shown[0].text.find(expected), String::npos) << shown[0].text;
    shown.clear();
    answers = {mrYes};
    form->RestoreButton->Click();
    ASSERT_EQ(shown.size(), 2u);
    shown.erase(shown.begin());
    ExpectOneFailure(14062, "restore");
    EXPECT_NE(shown[0].text.find(expected), String::npos) << shown[0].text;
    writing.Commit();
  }
  dm->CloseTables();
  EXPECT_EQ(FirstNameOrError(root / "DB_1"), "Under arbete");
  EXPECT_EQ(DigestOfTree(root / "DB_1/Backup"), backup);
}

TEST_F(ManageDatabase, FailedDeleteChangesNothing) {
  Show();
  Select(1);
  const auto before = DigestOfTree(root);
  shell::testing::SetWriteFault([](const String& target, std::uint64_t) {
    return target.find("vndbconf2") != String::npos ? ENOSPC : 0;
  });
  answers = {mrYes};
  form->DeleteButton->Click();
  shell::testing::SetWriteFault(nullptr);
  ASSERT_EQ(shown.size(), 2u);
  shown.erase(shown.begin());
  ExpectOneFailure(15022, "delete");
  EXPECT_EQ(DigestOfTree(root), before);
  EXPECT_EQ(Items(), (std::vector<String>{"Standard (*)", "Årsmöte 2025"}));
  EXPECT_EQ(form->OpenDatabaseIndex, 0);
}

// A list may name one folder twice (converted by an older release, written
// by hand), or name the root itself: deleting such an entry removes the
// entry alone, and the tables another entry uses stay whole.
TEST_F(ManageDatabase, DeletingAnEntryNeverTakesAFolderAnotherEntryUses) {
  const struct {
    const char* what;
    std::initializer_list<const char*> list;
    int deleted;
    String left;
  } cases[] = {
      {"the later of two", {"Standard", "\\DB_Standard", "Årsmöte 2025", "\\DB_1", "Kopia", "\\DB_1"}, 2,
       "Standard\r\n\\DB_Standard\r\nÅrsmöte 2025\r\n\\DB_1\r\n"},
      {"the earlier of two", {"Standard", "\\DB_Standard", "Årsmöte 2025", "\\DB_1", "Kopia", "\\DB_1"}, 1,
       "Standard\r\n\\DB_Standard\r\nKopia\r\n\\DB_1\r\n"},
      {"the root itself", {"Standard", "\\DB_Standard", "Årsmöte 2025", "\\DB_1", "Roten", "\\"}, 2,
       "Standard\r\n\\DB_Standard\r\nÅrsmöte 2025\r\n\\DB_1\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    List(c.list);
    const auto before = DigestOfTree(root);
    shown.clear();
    Show();
    // The root is no database folder of its own: named, never recovered.
    const bool rootItself = String(c.list.begin()[2 * c.deleted + 1]) == "\\";
    ASSERT_EQ(shown.size(), rootItself ? 1u : 0u);
    if (rootItself) {
      EXPECT_NE(shown[0].text.find(Format(LoadStr(15241).c_str(), "Roten", "\\", root.string().c_str())),
                String::npos)
          << shown[0].text;
    }
    shown.clear();
    Select(c.deleted);
    answers = {mrYes};
    form->DeleteButton->Click();
    ASSERT_EQ(shown.size(), 1u) << shown.back().text;  // the question alone
    EXPECT_EQ(ListFile(), c.left);
    auto after = DigestOfTree(root);
    after.erase("vndbconf2");
    auto expected = before;
    expected.erase("vndbconf2");
    EXPECT_EQ(after, expected);
    String error;
    EXPECT_TRUE(CheckDatabaseTables((root / "DB_1").string(), error)) << error;
    form->Close();
  }
}

// A restore taken back and stopped in its take-back, which cannot be
// finished now (the disk is full): the manager neither switches to that
// database nor copies it; the database that was open stays open. Once the
// recovery can finish, it is opened.
TEST_F(ManageDatabase, ADatabaseWhoseRecoveryCannotFinishIsNeitherOpenedNorCopied) {
  const fs::path db = root / "DB_1";
  testsupport::LeaveMarkedRestore(db, "Restore.undo", true);
  const auto laid = DigestOfTree(db);
  shell::testing::SetWriteFault([](const String& target, std::uint64_t) {
    return target.find("/DB_1/") != String::npos && target.find("Restore.undo") == String::npos ? ENOSPC : 0;
  });
  Show();
  ExpectOneFailure(15026, "showing");
  shown.clear();
  Select(1);
  form->CopyButton->Click();
  ExpectOneFailure(14073, "copy");
  EXPECT_EQ(promptShown, 0);
  EXPECT_EQ(folders.Count(), 2);
  shown.clear();
  form->CloseButtonClick(form->CloseButton);
  ExpectOneFailure(14072, "close");
  EXPECT_NE(shown[0].text.find("kunde inte skrivas tillbaka"), String::npos) << shown[0].text;
  EXPECT_EQ(folders.DatabasePath, (root / "DB_Standard").string());
  EXPECT_EQ(folders.SelectedDatabaseIndex, 0);
  EXPECT_EQ(mainIndex, 0);
  EXPECT_EQ(mainPath, (root / "DB_Standard").string());
  EXPECT_EQ(DigestOfTree(db), laid);

  // With no database open, none is; the showing does not tell again what
  // the last one told.
  folders.DatabasePath.clear();
  shown.clear();
  Show();
  EXPECT_TRUE(shown.empty()) << shown[0].text;
  EXPECT_EQ(Items(), (std::vector<String>{"Standard", "Årsmöte 2025"})) << "nothing is marked open";
  Select(1);
  shown.clear();
  form->CloseButtonClick(form->CloseButton);
  ExpectOneFailure(14072, "close");
  EXPECT_TRUE(folders.DatabasePath.empty());
  EXPECT_TRUE(mainPath.empty());

  shell::testing::SetWriteFault(nullptr);
  shown.clear();
  Show();
  ExpectOne(15108, mbIconInformation, "the take-back finished");
  Select(1);
  form->CloseButtonClick(form->CloseButton);
  EXPECT_EQ(mainPath, db.string());
  EXPECT_FALSE(fs::exists(db / "Restore.undo"));
}

// A list line that leads out of the root names no database of the
// program's: the manager neither recovers it nor backs it up or restores
// it, and each refusal names the line.
TEST_F(ManageDatabase, AListLineLeadingOutOfTheRootIsNeverTouched) {
  const fs::path outside = root.parent_path().parent_path() / "outside";
  WriteTemplateFolder(outside.string(), DelegateDatabaseTables());
  WriteFile(outside / "Restore.tmp/Delegate.DB", "a gathering");
  WriteFile(outside / "Backup.new/Delegate.DB", "a copy");
  List({"Standard", "\\DB_Standard", "Årsmöte 2025", "\\DB_1", "Ute", "\\..\\..\\outside"});
  const auto there = DigestOfTree(outside);
  const String named = Format(LoadStr(15241).c_str(), "Ute", "\\..\\..\\outside", root.string().c_str());
  Show();
  Select(2);
  form->BackupButton->Click();
  answers = {mrYes};
  form->RestoreButton->Click();
  form->CloseButtonClick(form->CloseButton);
  EXPECT_EQ(DigestOfTree(outside), there);
  EXPECT_EQ(mainPath, (root / "DB_Standard").string());
  int refusals = 0;
  for (const ShownBox& m : shown)
    if (m.icon == mbIconStop) {
      ++refusals;
      // Its own text, whole: no stopped backup or restore is spoken of.
      EXPECT_EQ(m.text, named);
    }
  EXPECT_EQ(refusals, 4) << "the showing, the backup, the restore and the close";
  fs::remove_all(outside);
}

// A line out of the root through a link ("\DB_X\..\DB_1", DB_X leading
// elsewhere) beside the line of the folder its spelling seems to name, in
// both orders: the manager's backup and copy refuse it with its own text and
// change nothing there or in the list, and the good line is chosen as usual.
TEST_F(ManageDatabase, ALineOutOfTheRootThroughALinkIsRefusedBesideTheFolderItSeemsToName) {
  const fs::path elsewhere = root.parent_path().parent_path() / "elsewhere";
  const fs::path outside = elsewhere / "DB_1";
  const char* const bad = "\\DB_X\\..\\DB_1";
  const String named = Format(LoadStr(15241).c_str(), "Andra", bad, root.string().c_str());
  const struct {
    int andra, mote;
  } orders[] = {{1, 2}, {2, 1}};
  for (const auto& order : orders) {
    SCOPED_TRACE(order.andra);
    fs::remove_all(elsewhere);
    fs::remove(root / "DB_X");
    WriteTemplateFolder(outside.string(), DelegateDatabaseTables());
    testsupport::LeaveMarkedRestore(outside, "Restore.ready", true);
    fs::create_directories(elsewhere / "T");
    fs::create_directory_symlink(elsewhere / "T", root / "DB_X");
    folders = TDatabaseFolders{};
    folders.AppDir = app.str() + "/";
    folders.DatabaseRoot = root.string();
    if (order.andra == 1)
      List({"Standard", "\\DB_Standard", "Andra", bad, "Årsmöte 2025", "\\DB_1"});
    else
      List({"Standard", "\\DB_Standard", "Årsmöte 2025", "\\DB_1", "Andra", bad});
    folders.SelectedDatabaseIndex = 0;
    folders.DatabasePath = folders.Folder(0);
    const auto there = DigestOfTree(elsewhere);
    const auto inRoot = DigestOfTree(root);
    const String list = ListFile();
    shown.clear();
    Show();
    Select(order.andra);
    shown.clear();
    form->BackupButton->Click();
    names = {"Kopia"};
    form->CopyButton->Click();
    ASSERT_EQ(shown.size(), 2u) << "the backup's refusal and the copy's";
    for (const ShownBox& m : shown) {
      EXPECT_EQ(m.text, named);
      EXPECT_EQ(m.icon, mbIconStop);
    }
    EXPECT_EQ(promptShown, 0) << "no name is asked for a copy that is refused";
    EXPECT_EQ(folders.Count(), 3);
    EXPECT_EQ(ListFile(), list);
    EXPECT_EQ(DigestOfTree(elsewhere), there) << "the folder out of the root was changed";
    EXPECT_EQ(DigestOfTree(root), inRoot);
    EXPECT_FALSE(folders.IsUsable(order.andra));
    EXPECT_TRUE(folders.IsUsable(order.mote));
    // Closed on the good line, that database opens.
    Select(order.mote);
    form->CloseButtonClick(form->CloseButton);
    EXPECT_EQ(mainPath, (root / "DB_1").string());
  }
  fs::remove_all(elsewhere);
}

// A restore the manager left with its working folder (nothing could be
// moved in, nor taken back) keeps its database shut: opened, it would take
// work that the recovery finishing it then writes over.
TEST_F(ManageDatabase, ARestoreLeftUnfinishedKeepsItsDatabaseShut) {
  Show();
  Select(1);
  form->BackupButton->Click();
  WriteFile(root / "DB_1/Notes.txt", "written since the backup");
  durable::testing::SetRenameFault([](const String& from, const String& to) {
    return from.find("/Restore.ready/") != String::npos || to.find("Restore.undo") != String::npos ? EIO : 0;
  });
  shown.clear();
  answers = {mrYes};
  form->RestoreButton->Click();
  ASSERT_TRUE(fs::is_directory(root / "DB_1/Restore.ready"));
  EXPECT_FALSE(folders.IsUsable(1));
  // The operator's own restore, just made, is told as such: nothing was
  // interrupted, and no restart is what it waits for.
  ASSERT_EQ(shown.size(), 2u);
  shown.erase(shown.begin());
  ExpectOneFailure(14080, "the restore that could not end");
  EXPECT_NE(shown[0].text.find("Årsmöte 2025"), String::npos) << shown[0].text;
  EXPECT_EQ(shown[0].text.find("avbruten"), String::npos) << shown[0].text;
  testsupport::ExpectSwedish(shown[0].text, "the restore that could not end");
  // Chosen, it is refused in words that speak of that restore, not of an
  // interrupted one; a showing while it still cannot finish says nothing
  // the operator has not been told.
  shown.clear();
  form->CloseButtonClick(form->CloseButton);
  ExpectOneFailure(15322, "close while the restore cannot finish");
  EXPECT_TRUE(testsupport::Says(shown[0].text, 15322, {"Årsmöte 2025", (root / "DB_1").string()},
                                testsupport::Where::Start))
      << shown[0].text;
  EXPECT_EQ(shown[0].text.find("avbruten"), String::npos) << shown[0].text;
  EXPECT_EQ(mainPath, (root / "DB_Standard").string());
  shown.clear();
  Show();
  EXPECT_TRUE(shown.empty()) << shown[0].text;
  form->Close();
  // Finished by the next showing, and told as the operator's own restore.
  durable::testing::SetRenameFault(nullptr);
  shown.clear();
  Show();
  ExpectOne(15317, mbIconInformation, "the restore finished");
  EXPECT_TRUE(testsupport::Says(shown[0].text, 15317, {"Årsmöte 2025"}, testsupport::Where::Whole)) << shown[0].text;
  EXPECT_EQ(folders.OwnWork(1), TOwnWork::None);
  Select(1);
  form->CloseButtonClick(form->CloseButton);
  EXPECT_EQ(mainPath, (root / "DB_1").string());
  EXPECT_FALSE(fs::exists(root / "DB_1/Restore.ready"));
}

// A restore left for the next start (nothing could be moved in, nor taken
// back) is finished or taken back when the manager shows, and the operator
// is told which tables are in force, as the start tells it.
TEST_F(ManageDatabase, ARestoreFinishedOrTakenBackOnShowIsSaid) {
  const struct {
    const char* left;
    int said;
    const char* inForce;  // the first delegate's name
  } cases[] = {{"Restore.ready", 15107, "Anna"}, {"Restore.undo", 15108, "Bo"}};
  const fs::path db = root / "DB_1";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.left);
    fs::remove_all(db);
    WriteTemplateFolder(db.string(), DelegateDatabaseTables());
    testsupport::NameFirstRows(db, "Anna", "Norr");
    TUtFileOperation op;
    op.Options = {foFilesOnly, foNoConfirmation, foSimpleProgress, foSilent};
    String error;
    ASSERT_TRUE(BackupDatabaseFolder(op, db.string(), error)) << error;
    testsupport::NameFirstRows(db, "Bo", "Syd");
    testsupport::LeaveMarkedRestore(db, c.left);
    shown.clear();
    Show();
    ExpectOne(c.said, mbIconInformation, c.left);
    EXPECT_NE(shown[0].text.find("Årsmöte 2025"), String::npos) << shown[0].text;
    EXPECT_FALSE(fs::exists(db / c.left));
    EXPECT_TRUE(CheckDatabaseTables(db.string(), error)) << error;
    TComponent owner;
    auto* delegates = new TTable(&owner);
    delegates->DatabaseName = db.string();
    delegates->TableName = "Delegate.DB";
    delegates->Open();
    EXPECT_EQ(delegates->FieldByName("FirstName")->AsString(), c.inForce);
    form->Close();
  }
}

// However the window ends (its button, Escape, a double click, the
// window's close request that the title bar's close box and the window
// manager send), its end decides alike: the open database, kept shut
// since a deletion whose list is not known on disk, is not opened again;
// another entry chosen is.
TEST_F(ManageDatabase, EveryWayOfClosingEndsAlike) {
  using F = TManageDatabaseForm;
  const struct {
    const char* what;
    std::function<void(F&)> close;
  } ways[] = {
      {"Stäng", [](F& f) { Click(f.CloseButton); }},
      {"Escape", [](F& f) { QTest::keyClick(WidgetOf(&f), Qt::Key_Escape); }},
      {"a double click", [](F& f) { f.AvailableDatabasesListBoxDblClick(f.AvailableDatabasesListBox); }},
      {"the window's close request", [](F& f) { WidgetOf(&f)->close(); }},
  };
  const String said = Format(LoadStr(14079).c_str(), "Standard", folders.Folder(0).c_str());
  for (const auto& way : ways) {
    SCOPED_TRACE(way.what);
    folders = TDatabaseFolders{};
    ListTwoDatabases();
    mainPath = "not set";
    form = std::make_unique<TManageDatabaseForm>(nullptr);
    ManageDatabaseForm = form.get();
    Show();
    folders.KeepShutUntilStart(0, said);
    shown.clear();
    way.close(*form);
    Pump();
    EXPECT_FALSE(form->Visible());
    EXPECT_TRUE(folders.DatabasePath.empty());
    EXPECT_TRUE(mainPath.empty()) << mainPath;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, said);

    Show();
    Select(1);
    shown.clear();
    way.close(*form);
    Pump();
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(mainPath, folders.Folder(1));
    EXPECT_EQ(mainIndex, 1);
    EXPECT_TRUE(shown.empty()) << shown[0].text;
  }
}

// What only the operator can mend in a database's folder is told by the
// manager in the start's own words: no interrupted restore is spoken of,
// and no restart is promised to help.
TEST_F(ManageDatabase, AStateOnlyTheOperatorMendsIsToldAsTheStartTellsIt) {
  const fs::path db = root / "DB_1";
  const struct {
    const char* what;
    std::function<void()> lay;
  } cases[] = {
      {"a table that is a link",
       [&] {
         fs::rename(db / "Region.db", root.parent_path() / "Region-elsewhere.db");
         fs::create_symlink(root.parent_path() / "Region-elsewhere.db", db / "Region.db");
       }},
      {"a marker that is a folder", [&] { fs::create_directories(db / "Backup/BT"); }},
      {"a working folder without its proof", [&] { WriteFile(db / "Restore.ready/Delegate.DB", "no proof"); }},
      {"a file under a working folder's name", [&] { WriteFile(db / "Restore.tmp", "the operator's"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(db);
    fs::remove(root.parent_path() / "Region-elsewhere.db");
    AddDatabaseOnDisk("DB_1");
    c.lay();
    TDatabaseFolders start;
    TDatabaseFolders::SelectionStore store{[] { return 0; }, [](int) {}};
    start.PrepareDatabaseFolders(op, store, app.str());
    ASSERT_FALSE(start.IsUsable(1));
    String told;
    for (const String& p : start.Problems)
      if (p.find(db.string()) != String::npos) told = p;
    ASSERT_TRUE(testsupport::Says(told, 15235, {}, testsupport::Where::Start)) << told;

    folders = TDatabaseFolders{};
    ListTwoDatabases();
    form = std::make_unique<TManageDatabaseForm>(nullptr);
    ManageDatabaseForm = form.get();
    shown.clear();
    Show();
    ASSERT_EQ(shown.size(), 1u) << "the showing";
    EXPECT_EQ(shown[0].text, told) << "the showing";
    Select(1);
    shown.clear();
    form->Close();
    ASSERT_EQ(shown.size(), 1u) << "the end on it";
    EXPECT_EQ(shown[0].text, told) << "the end on it";
    EXPECT_EQ(mainPath, folders.Folder(0));

    // On the start's own folders the showing does not tell again what the
    // start told, however often the manager is opened; the end on it
    // refuses the operator's choice, and says why.
    folders = TDatabaseFolders{};
    folders.PrepareDatabaseFolders(op, store, app.str());
    ASSERT_FALSE(folders.IsUsable(1));
    for (int showing = 0; showing < 2; ++showing) {
      form = std::make_unique<TManageDatabaseForm>(nullptr);
      ManageDatabaseForm = form.get();
      shown.clear();
      Show();
      EXPECT_TRUE(shown.empty()) << "told by the start: " << shown[0].text;
      form->Close();
    }
    Show();
    Select(1);
    shown.clear();
    form->Close();
    ASSERT_EQ(shown.size(), 1u) << "the end on it, after the start";
    EXPECT_EQ(shown[0].text, told) << "the end on it, after the start";
  }
  fs::remove(root.parent_path() / "Region-elsewhere.db");
}

TEST_F(ManageDatabase, WindowAsTheOperatorSeesIt) {
  WriteFile(root / "DB_1/Backup/BT", "");
  List({"Standard", "\\DB_Standard", "Årsmöte 2025", "\\DB_1", "Styrelsemöte med ett långt namn för året", "\\DB_2"});
  Show();
  Select(1);
  ShowAndWait(form.get());
  const QImage image = Grab(form.get());
  testsupport::SaveGrab(image, "ManageDatabase");
  // The toolbar's pictures are drawn: the add button shows its green plus.
  bool green = false;
  const TPoint at = form->AddButton->ClientToScreen(Point(0, 0));
  const TPoint origin = form->ClientToScreen(Point(0, 0));
  for (int y = 0; y < form->AddButton->Height(); ++y)
    for (int x = 0; x < form->AddButton->Width(); ++x)
      if (PixelAt(image, at.X - origin.X + x, at.Y - origin.Y + y) == clGreen) green = true;
  EXPECT_TRUE(green);
  // The backup line and the longest name fit their boxes.
  EXPECT_LT(form->Canvas()->TextWidth(form->DatabaseDirectoryEdit->Text()), form->DatabaseDirectoryEdit->Width() - 8);
  EXPECT_LT(form->Canvas()->TextWidth(Items()[2]), form->AvailableDatabasesListBox->Width() - 8);
}

// A keyboard-only operator under a window manager reaches every command of
// the toolbar through the menu bar: Alt+D opens "Databas", a letter runs
// the command. Restoring is offered only where a backup exists.
class ManageDatabaseOnScreen : public ManageDatabase {};

TEST_F(ManageDatabaseOnScreen, EveryCommandIsReachedFromTheKeyboard) {
  if (const std::string why = windowmanager::Missing(); !why.empty()) GTEST_SKIP() << why;
  windowmanager::Scoped wm;
  ASSERT_TRUE(wm.Ok()) << "no window manager on the display";
  const auto asked = [this](int id) {
    return std::any_of(shown.begin(), shown.end(),
                       [&](const ShownBox& b) { return testsupport::Says(b.text, id, {}, testsupport::Where::Start); });
  };
  struct Row {
    const char* command;
    const char* key;
    std::function<bool()> done;
  };
  const std::vector<Row> rows = {
      // No backup yet: the menu's restore does nothing.
      {"Återställ, no backup", "e", [&] { return !form->RestoreMenu->Enabled() && shown.empty(); }},
      {"Skapa ny", "n", [&] { return Items().size() == 3 && Items()[2] == "Möte"; }},
      {"Säkerhetskopiera", "s", [&] { return fs::exists(root / "DB_Standard/Backup/BT"); }},
      {"Återställ", "e", [&] { return asked(14049); }},
      {"Byt namn", "b", [&] { return Items()[0] == "Ordinarie (*)"; }},
      {"Kopiera", "k", [&] { return promptShown == 3; }},
      {"Radera", "r", [&] { return asked(14042); }},
  };
  names = {"Möte", "Ordinarie"};  // the copy's prompt is then cancelled
  consoletest::RunModal(form.get(), [&] { return form->ShowModal(); }, [&] {
    ASSERT_TRUE(windowmanager::Framed(WidgetOf(form.get())));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return form->AvailableDatabasesListBox->Focused(); }));
    for (const Row& row : rows) {
      SCOPED_TRACE(row.command);
      ASSERT_TRUE(windowmanager::Key("alt+d")) << "xdotool";
      QWidget* menu = nullptr;
      ASSERT_TRUE(testsupport::PumpUntil([&] { return (menu = QApplication::activePopupWidget()) != nullptr; }))
          << "no menu opened";
      if (&row == &rows[0]) testsupport::SaveGrab(menu->grab().toImage(), "ManageDatabase_menu");
      ASSERT_TRUE(windowmanager::Key(row.key));
      EXPECT_TRUE(testsupport::PumpUntil(row.done));
      // A disabled command leaves its menu open: Escape closes it, and a
      // second one leaves the menu bar.
      if (QApplication::activePopupWidget()) {
        windowmanager::Key("Escape");
        ASSERT_TRUE(testsupport::PumpUntil([] { return QApplication::activePopupWidget() == nullptr; }));
        windowmanager::Key("Escape");
      }
      // The focus is back in the list for the next command.
      ASSERT_TRUE(testsupport::PumpUntil([&] { return form->AvailableDatabasesListBox->Focused(); }));
    }
    form->CloseButtonClick(form->CloseButton);
  });
  EXPECT_EQ(promptShown, 3);
  EXPECT_EQ(Items().size(), 3u);
}

// The commit point of a restore (the rename to Restore.ready) or of a
// backup (the swap with Backup) is made, but its folder's sync fails and so
// does the taking back: which state a power cut leaves is not known. The
// operator is told so, naming the database; nothing that may be the backup
// in force is discarded, a restore's database stays shut, and the next
// start settles it with nothing lost.
TEST_F(ManageDatabase, ACommitPointNotKnownOnDiskIsToldSoAndSettledByTheNextStart) {
  ASSERT_TRUE(fsfault::Active());
  struct Case {
    const char* what;
    bool restore;
    const char* committed;  // the path the commit point's rename names
    int told;
    int settled;  // told by the manager's next showing; 0: by the next start
  } const cases[] = {
      {"restore", true, "/DB_1/Restore.tmp", 14077, 0},
      {"backup", false, "/DB_1/Backup.new", 14078, 0},
      {"restore, settled in the same run", true, "/DB_1/Restore.tmp", 14077, 15317},
      {"backup, settled in the same run", false, "/DB_1/Backup.new", 14078, 15321},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path db = root / "DB_1";
    testsupport::NameFirstRows(db, "Anna", "Norr");
    Show();
    Select(1);
    form->BackupButton->Click();
    ASSERT_TRUE(shown.empty()) << shown[0].text;
    testsupport::NameFirstRows(db, "Bo", "Syd");
    const auto backup = DigestOfFiles(db / "Backup");
    // From the commit point's rename on, the sync after it and the taking
    // back fail.
    fsfault::Start(fs::canonical(root).string());
    fsfault::FailWhen([committed = std::string(c.committed), seen = false, failed = 0](const fsfault::Call& call) mutable {
      if (!seen) {
        seen = call.kind == fsfault::Kind::Rename && call.path.size() >= committed.size() &&
               call.path.compare(call.path.size() - committed.size(), committed.size(), committed) == 0;
        return false;
      }
      if (failed < 2 && (call.kind == fsfault::Kind::Sync || call.kind == fsfault::Kind::Rename)) {
        ++failed;
        return true;
      }
      return false;
    });
    answers = {mrYes};
    if (c.restore)
      form->RestoreButton->Click();
    else
      form->BackupButton->Click();
    fsfault::Stop();
    if (c.restore) {
      ASSERT_EQ(shown.size(), 2u);
      shown.erase(shown.begin());
    }
    ExpectOneFailure(c.told, c.what);
    testsupport::ExpectSwedish(shown[0].text, c.what);
    if (c.restore) {
      EXPECT_NE(shown[0].text.find("\"Årsmöte 2025\""), String::npos) << shown[0].text;
      EXPECT_FALSE(folders.IsUsable(1)) << "shut as an unfinished restore";
      EXPECT_TRUE(fs::exists(db / "Restore.ready/RR"));
    } else {
      // Both copies kept: either may be the backup in force.
      EXPECT_TRUE(fs::exists(db / "Backup/BT"));
      EXPECT_TRUE(fs::exists(db / "Backup.new/BT"));
      EXPECT_EQ(DigestOfFiles(db / "Backup.new"), backup) << "the backup from before is kept";
    }
    shown.clear();

    // Settled in the same run, the operator's own restore or backup is
    // spoken of as theirs, not as an interrupted one.
    if (c.settled) {
      Select(0);
      form->Close();
      ASSERT_TRUE(shown.empty()) << shown[0].text;
      Show();
      ExpectOne(c.settled, mbIconInformation, c.what);
      EXPECT_TRUE(testsupport::Says(shown[0].text, c.settled,
                                    c.restore ? std::vector<std::string>{"Årsmöte 2025"}
                                              : std::vector<std::string>{"Årsmöte 2025", "Backup.new"},
                                    testsupport::Where::Whole))
          << shown[0].text;
      EXPECT_TRUE(folders.IsUsable(1));
      EXPECT_EQ(FirstNameOrError(db), c.restore ? "Anna" : "Bo");
      shown.clear();
      form->Close();
      continue;
    }

    // The next start settles it: the restore finished (its point of no
    // return is in place), the backup whole.
    TDatabaseFolders start;
    TDatabaseFolders::SelectionStore store{[] { return 1; }, [](int) {}};
    start.PrepareDatabaseFolders(op, store, app.str());
    EXPECT_TRUE(start.Problems.empty()) << start.Problems[0];
    EXPECT_TRUE(start.IsUsable(1));
    EXPECT_EQ(FirstNameOrError(db), c.restore ? "Anna" : "Bo");
    if (c.restore) {
      ASSERT_EQ(start.News.size(), 1u);
      EXPECT_NE(start.News[0].find("Årsmöte 2025"), String::npos) << start.News[0];
    }
    EXPECT_TRUE(fs::exists(db / "Backup/BT"));
    for (const char* left : {"Backup.new", "Backup.old", "Restore.tmp", "Restore.ready", "Restore.undo"})
      EXPECT_FALSE(fs::exists(db / left)) << left;
  }
}

}  // namespace
