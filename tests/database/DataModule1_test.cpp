#include "database/DataModule1.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <cstdlib>
#include <unistd.h>
#include <sys/wait.h>

#include <filesystem>
#include <map>

#include "database/DatabaseSchema.h"
#include "database/SeatSnapshot.h"
#include "database/dbfolders.h"
#include "platform/runtime/strings.h"
#include "tests/support/faultvfs.h"
#include "tests/support/testsupport.h"

namespace fs = std::filesystem;

namespace {

struct Editor : DelegateEditorLists {
  std::map<String, TStringList> picks, filters;
  std::map<String, String> selected;
  TStrings* ColumnPickList(const String& f) override { return picks.count(f) ? &picks[f] : nullptr; }
  TStrings* FilterItems(const String& f) override { return filters.count(f) ? &filters[f] : nullptr; }
  String SelectedFilter(const String& f) override { return selected.count(f) ? selected[f] : ""; }
};

// The template folder, written once for all the tests here.
void CopyTemplates(const String& folder) {
  static testsupport::TempDir templates;
  static bool written = false;
  if (!written) WriteTemplateFolder(templates.str(), DelegateDatabaseTables());
  written = true;
  fs::create_directories(folder);
  for (auto& e : fs::directory_iterator(templates.path()))
    fs::copy_file(e.path(), fs::path(folder) / e.path().filename(), fs::copy_options::overwrite_existing);
}

struct DataModule : ::testing::Test {
  testsupport::TempDir root;
  TDatabaseFolders folders;
  std::vector<String> shown;

  String Folder(const String& rel) { return root.str() + "/" + rel; }
  void AddDatabase(const String& name, const String& rel, bool fresh = true) {
    folders.DatabaseList.Add(name);
    folders.DatabaseList.Add("\\" + rel);
    if (fresh) CopyTemplates(Folder(rel));
    fs::create_directories(Folder(rel));
  }
  void SetUp() override {
    folders.DatabaseRoot = root.str();
    AddDatabase("Standard", "DB_Standard");
    folders.DatabasePath = Folder("DB_Standard");
  }
  std::unique_ptr<TDM1> Create() {
    auto dm = std::make_unique<TDM1>();
    dm->Folders = &folders;
    dm->ShowError = [this](const String& t) { shown.push_back(t); };
    dm->DataModuleCreate();
    return dm;
  }
  static void AddDelegate(TDM1& dm, const String& first, const String& last, const String& org = "",
                          double weight = 1, const String& speaking = "", const String& reply = "") {
    TTable* t = dm.DelegateTable;
    t->Append();
    t->FieldByName("FirstName")->SetAsString(first);
    t->FieldByName("LastName")->SetAsString(last);
    t->FieldByName("Organisation")->SetAsString(org);
    t->FieldByName("VoteWeight")->SetAsFloat(weight);
    t->FieldByName("SpeakingTime")->SetAsString(speaking);
    t->FieldByName("ReplyTime")->SetAsString(reply);
    t->Post();
  }
  // A whole seat at once, as the bulk writers store seats: past the rules.
  static void AddSeat(TDM1& dm, int number, Variant delegate, int unit, const String& present = "Ja") {
    TTable* t = dm.SeatingTable;
    dm.SeatingChecksEnabled = false;
    t->Append();
    t->FieldByName("SeatNumber")->SetAsInteger(number);
    t->FieldByName("DelegateID")->SetValue(delegate);
    t->FieldByName("OrdinaryDelegateID")->SetValue(delegate);
    t->FieldByName("Present")->SetAsString(present);
    t->FieldByName("Voting")->SetAsString("Ja");
    t->FieldByName("DelegateUnitID")->SetAsInteger(unit);
    t->FieldByName("CameraPreset")->SetAsInteger(number);
    t->Post();
    dm.SeatingChecksEnabled = true;
  }
  bool Contains(const String& needle) {
    for (const String& s : shown)
      if (s.find(needle) != String::npos) return true;
    return false;
  }
};

TEST_F(DataModule, ElevenTablesOpenInOrderOrNoneAtAll) {
  struct Case {
    const char* what;
    std::function<void(DataModule&)> spoil;
    bool opens;
    const char* named;  // the table the report names
  } cases[] = {
      {"fresh database", [](DataModule&) {}, true, ""},
      {"Seating.DB missing", [](DataModule& f) { fs::remove(f.Folder("DB_Standard/Seating.DB")); }, false, "Seating.DB"},
      {"Region.db damaged", [](DataModule& f) { testsupport::WriteFile(f.Folder("DB_Standard/Region.db"), "not a table"); },
       false, "Region.db"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Folder("DB_Standard"));
    CopyTemplates(Folder("DB_Standard"));
    c.spoil(*this);
    shown.clear();
    auto dm = std::make_unique<TDM1>();
    dm->Folders = &folders;
    dm->ShowError = [this](const String& t) { shown.push_back(t); };
    std::vector<String> opened;
    for (int i = 0; i < dm->ComponentCount(); ++i)
      if (auto* t = dynamic_cast<TTable*>(dm->Components(i)))
        t->AfterOpen = [&opened](TDataSet* ds) { opened.push_back(ds->Name()); };
    int steps = 0;
    dm->SplashStep = [&steps] { ++steps; };
    dm->DataModuleCreate();
    EXPECT_EQ(steps, 1);  // the splash moves on whether the tables opened or not
    int active = 0;
    for (int i = 0; i < dm->ComponentCount(); ++i)
      if (auto* t = dynamic_cast<TTable*>(dm->Components(i))) active += t->Active();
    if (c.opens) {
      EXPECT_EQ(active, 11);
      EXPECT_EQ(opened, (std::vector<String>{"DelegateTable", "DelegateLookupTable", "OrganisationTable",
                                             "FunctionTable", "SpeakingTimeTable", "FeeTable", "FeeTypeTable",
                                             "SeatingTable", "AgendaTable", "RegionTable", "DelegateLogTable"}));
      EXPECT_TRUE(shown.empty());
    } else {
      EXPECT_EQ(active, 0);
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_TRUE(Contains(c.named)) << shown[0];
    }
  }
}

// A database folder the program may not write: the tables stay closed and
// one Swedish message names the folder and says what happens, before any
// write is tried; the folder is left as it was. Mode bits stop no write for
// root, whom the tests run as, so the start runs in a child process that has
// given up root's rights (an unprivileged effective user), as an operator
// without rights to the folder would start it.
TEST_F(DataModule, AFolderThatCannotBeWrittenKeepsItsTablesClosedAndSaysSo) {
  {
    // A conference that never ended left its log: the start would keep it
    // and empty the table.
    auto dm = Create();
    TTable* log = dm->DelegateLogTable;
    log->Append();
    log->FieldByName("DelegateID")->SetAsInteger(7);
    log->FieldByName("SeatNumber")->SetAsInteger(3);
    log->FieldByName("EventType")->SetAsString("Arrived");
    log->FieldByName("EventTime")->SetAsDateTime(Now());
    log->Post();
    dm->CloseTables();
  }
  ASSERT_TRUE(shown.empty());
  const fs::path folder = Folder("DB_Standard");
  const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(root.path(), readOnly | fs::perms::owner_write);
  const testsupport::FolderDigest before = testsupport::DigestOfFiles(folder);
  for (auto& e : fs::directory_iterator(folder))
    fs::permissions(e.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(folder, readOnly);

  // The user's own data folder, where the connection keeps its file, stays
  // writable for the user the child runs as.
  char dataHome[] = "/tmp/vrdata-XXXXXX";
  ASSERT_NE(mkdtemp(dataHome), nullptr);
  fs::permissions(dataHome, fs::perms::all);

  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(pipeFds[0]);
    setenv("XDG_DATA_HOME", dataHome, 1);
    if (geteuid() == 0 && (setegid(65534) != 0 || seteuid(65534) != 0)) _exit(3);
    auto dm = std::make_unique<TDM1>();
    dm->Folders = &folders;
    std::string said;
    dm->ShowError = [&said](const String& t) { said += t + "\n--\n"; };
    dm->DataModuleCreate();
    int active = 0;
    for (int i = 0; i < dm->ComponentCount(); ++i)
      if (auto* t = dynamic_cast<TTable*>(dm->Components(i))) active += t->Active();
    said = std::to_string(active) + "\n" + said;
    [[maybe_unused]] ssize_t n = write(pipeFds[1], said.data(), said.size());
    _exit(0);
  }
  close(pipeFds[1]);
  std::string said;
  char buffer[512];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  fs::permissions(folder, fs::perms::owner_all);
  fs::permissions(root.path(), fs::perms::owner_all);
  fs::remove_all(dataHome);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  const String expected = Format(LoadStr(13940).c_str(), folder.string().c_str());
  EXPECT_EQ(said, "0\n" + expected + "\n--\n");
  EXPECT_NE(expected.find("kan inte skrivas"), String::npos);
  EXPECT_EQ(testsupport::DigestOfFiles(folder), before);
}

// The folder of the database engine's connection files unusable (here a
// file in its place): the operator reads that folder and its reason, and no
// database is said to have failed an upgrade that nothing needed.
TEST_F(DataModule, AnUnusableConnectionsFolderIsNamedAndNoUpgradeIsSaidToFail) {
  testsupport::ScopedUserFolders user;
  const fs::path connections = user.data() / "Vorlan/VERuriviz-anslutningar";
  testsupport::WriteFile(connections, "a file where the folder should be");
  auto dm = Create();
  EXPECT_FALSE(dm->DelegateTable->Active());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].find("uppgraderas"), String::npos) << shown[0];
  EXPECT_NE(shown[0].find("mappen " + connections.string()), String::npos) << shown[0];
  EXPECT_NE(shown[0].find("en fil med det namnet"), String::npos) << shown[0];
}

// A database the folders keep shut is not opened by the data module,
// whoever asks and however the folder is spelt: at its creation (the
// start), when the main window opens the tables again (after the manager),
// and when a folder is given to it directly. Nothing in the folder changes.
TEST_F(DataModule, ADatabaseKeptShutIsNeverOpened) {
  const struct {
    const char* what;
    std::function<void(DataModule&)> shut;
    String said;  // a piece of the reason told
  } cases[] = {
      {"until the next start settles its deletion",
       [](DataModule& f) { f.folders.KeepShutUntilStart(0, "hålls stängd till nästa start"); },
       "hålls stängd till nästa start"},
      {"a restore left unfinished",
       [](DataModule& f) { f.folders.KeepShut(0, "arbetsmappen kunde inte tas bort"); },
       "arbetsmappen kunde inte tas bort"},
      {"a table that is a link",
       [](DataModule& f) {
         const fs::path table = f.Folder("DB_Standard/Region.db");
         fs::rename(table, f.Folder("Region-elsewhere.db"));
         fs::create_symlink(f.Folder("Region-elsewhere.db"), table);
         EXPECT_EQ(f.folders.RecoverDatabase(0).state, TRecoveryState::Left);
       },
       "Region.db"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root.path());
    CopyTemplates(Folder("DB_Standard"));
    folders = TDatabaseFolders{};
    folders.DatabaseRoot = root.str();
    folders.DatabaseList.Add("Standard");
    folders.DatabaseList.Add("\\DB_Standard");
    c.shut(*this);
    ASSERT_FALSE(folders.IsUsable(0));
    // The path as the manager closed without its own end left it.
    folders.DatabasePath = Folder("DB_Standard");
    const auto before = testsupport::DigestOfTree(root.path());
    shown.clear();
    auto dm = Create();
    EXPECT_FALSE(dm->DelegateTable->Active()) << "the start";
    ASSERT_EQ(shown.size(), 1u) << "the start";
    EXPECT_NE(shown[0].find(c.said), String::npos) << shown[0];
    testsupport::ExpectSwedish(shown[0], c.what);
    EXPECT_FALSE(dm->OpenTables()) << "the main window's reopen";
    EXPECT_FALSE(dm->OpenTablesIn(root.str() + "/./DB_Standard/")) << "another spelling";
    for (TTable* t : {dm->DelegateTable, dm->SeatingTable, dm->AgendaTable, dm->DelegateLogTable})
      EXPECT_FALSE(t->Active()) << t->TableName;
    EXPECT_EQ(testsupport::DigestOfTree(root.path()), before) << "a table of the shut database was touched";
  }
}

// Kept shut with no reason known (a restore whose outcome on disk is not
// known): the refusal says so in words of its own, with no empty line where
// a reason would stand.
TEST_F(DataModule, ADatabaseKeptShutWithoutAReasonIsToldWithoutAnEmptyLine) {
  folders.KeepShut(0);
  const auto before = testsupport::DigestOfTree(root.path());
  auto dm = Create();
  EXPECT_FALSE(dm->DelegateTable->Active());
  ASSERT_EQ(shown.size(), 1u);
  const String folder = fs::weakly_canonical(Folder("DB_Standard")).string();
  EXPECT_EQ(shown[0], Format(LoadStr(15290).c_str(), "Standard", folder.c_str()));
  EXPECT_EQ(shown[0].find("\r\n\r\n"), String::npos) << shown[0];
  testsupport::ExpectSwedish(shown[0], "kept shut without a reason");
  EXPECT_EQ(testsupport::DigestOfTree(root.path()), before);
}

TEST_F(DataModule, TablesAreHeldExclusively) {
  auto dm = Create();
  ASSERT_TRUE(dm->DelegateTable->Active());
  auto second = std::make_unique<TDM1>();
  second->ShowError = [this](const String& t) { shown.push_back(t); };
  EXPECT_FALSE(second->OpenTablesIn(folders.DatabasePath));
  EXPECT_TRUE(Contains("Delegate.DB"));
  dm->CloseTables();
  EXPECT_TRUE(second->OpenTablesIn(folders.DatabasePath));
}

TEST_F(DataModule, TextsAreReadBackExactlyAsTyped) {
  auto dm = Create();
  TTable* d = dm->DelegateTable;
  d->Append();
  d->FieldByName("FirstName")->SetAsString("James");
  d->FieldByName("LastName")->SetAsString("007");
  d->FieldByName("SocSecNumber")->SetAsString("0101011234");
  d->FieldByName("Organisation")->SetAsString("1e3");
  d->Post();
  AddDelegate(*dm, "Anna", "Berg");
  TTable* a = dm->AgendaTable;
  for (const char* order : {"1.10", "007"}) {
    a->Append();
    a->FieldByName("MatterOrderNumber")->SetAsString(order);
    a->FieldByName("Matter")->SetAsString(String("Punkt ") + order);
    a->Post();
  }
  auto check = [&] {
    ASSERT_TRUE(d->Locate("LastName", {"007"}));
    EXPECT_EQ(d->FieldByName("LastName")->AsString(), "007");
    EXPECT_EQ(d->FieldByName("SocSecNumber")->AsString(), "0101011234");
    EXPECT_EQ(d->FieldByName("Organisation")->AsString(), "1e3");
    EXPECT_EQ(d->FieldByName("FirstLastNameCalculated")->AsString(), "James 007");
    std::vector<String> orders;
    for (a->First(); !a->Eof(); a->Next()) orders.push_back(a->FieldByName("MatterOrderNumber")->AsString());
    std::sort(orders.begin(), orders.end());
    EXPECT_EQ(orders, (std::vector<String>{"007", "1.10"}));
  };
  check();
  dm->CloseTables();
  ASSERT_TRUE(dm->OpenTables());
  check();
}

TEST_F(DataModule, CalculatedFullName) {
  auto dm = Create();
  struct Case {
    String first, last, full;
  } cases[] = {{"Anna", "Berg", "Anna Berg"}, {"", "Berg", "Berg"}, {"Anna", "", "Anna"}, {"", "", ""}};
  TTable* t = dm->DelegateTable;
  for (const Case& c : cases) {
    t->Insert();
    t->FieldByName("FirstName")->SetAsString(c.first);
    t->FieldByName("LastName")->SetAsString(c.last);
    TField* full = t->FieldByName("FirstLastNameCalculated");
    EXPECT_EQ(full->AsString(), c.full);
    EXPECT_EQ(full->IsNull(), c.full.empty());
    t->Cancel();
  }
}

TEST_F(DataModule, FeeMethodCheck) {
  auto dm = Create();
  struct Case {
    String typed, stored;
    bool refused;
  } cases[] = {{"", "Timme", false}, {"Period", "Period", false}, {"timme", "", true}, {"Månad", "", true}};
  TTable* t = dm->FeeTypeTable;
  for (const Case& c : cases) {
    shown.clear();
    t->Append();
    t->FieldByName("FeeName")->SetAsString("Typ " + c.typed);
    t->FieldByName("FeeMethod")->SetAsString(c.typed);
    if (c.refused) {
      EXPECT_THROW(t->Post(), EAbort) << c.typed;
      EXPECT_EQ(shown, std::vector<String>{LoadStr(10265)});
      EXPECT_EQ(t->State(), dsInsert);
      t->Cancel();
      EXPECT_FALSE(t->Locate("FeeName", {"Typ " + c.typed}));
    } else {
      t->Post();
      EXPECT_EQ(t->FieldByName("FeeMethod")->AsString(), c.stored);
      EXPECT_TRUE(shown.empty());
    }
  }
}

TEST_F(DataModule, DelegateFilter) {
  auto dm = Create();
  Editor editor;
  dm->DelegateEditor = &editor;
  AddDelegate(*dm, "A", "One", "Kommun A");
  AddDelegate(*dm, "B", "Two", "Kommun B");
  AddDelegate(*dm, "C", "Three", "kommun a");
  TTable* t = dm->DelegateTable;
  t->First();
  t->Edit();
  t->FieldByName("VoteResultSeatNumber")->SetAsInteger(1);
  t->Post();
  auto names = [t] {
    std::vector<String> out;
    t->Refresh();
    for (t->First(); !t->Eof(); t->Next()) out.push_back(t->FieldByName("LastName")->AsString());
    return out;
  };
  t->SetFiltered(true);
  EXPECT_EQ(names(), (std::vector<String>{"One", "Two", "Three"}));
  editor.selected["Organisation"] = "Kommun A";  // exact: letter case counts
  EXPECT_EQ(names(), std::vector<String>{"One"});
  editor.selected["Organisation"] = "Kommun B";
  dm->FilterMarkedDelegates = true;  // the marks win over the lists
  EXPECT_EQ(names(), std::vector<String>{"One"});
}

TEST_F(DataModule, ValidationListsRefillThePickAndFilterLists) {
  auto dm = Create();
  Editor editor;
  editor.picks["Organisation"].Add("stale");
  editor.filters["Organisation"];
  editor.picks["SpeakingTime"];
  dm->DelegateEditor = &editor;
  for (const char* org : {"Ödeshög", "Alingsås"}) {
    dm->OrganisationTable->Append();
    dm->OrganisationTable->FieldByName("OrganisationName")->SetAsString(org);
    dm->OrganisationTable->Post();
  }
  EXPECT_EQ(editor.picks["Organisation"].CommaText(), "Alingsås,Ödeshög");
  EXPECT_EQ(editor.filters["Organisation"].Count(), 3);
  EXPECT_EQ(editor.filters["Organisation"][0], "");
  dm->SpeakingTimeTable->Append();
  dm->SpeakingTimeTable->FieldByName("SpeakingTimeData")->SetAsString("00:02:30");
  dm->SpeakingTimeTable->Post();
  EXPECT_EQ(editor.picks["SpeakingTime"].CommaText(), "00:02:30");
  EXPECT_EQ(editor.picks.count("ReplyTime"), 0u);  // no such column: nothing made up
  dm->OrganisationTable->First();
  dm->OrganisationTable->Delete();
  EXPECT_EQ(editor.picks["Organisation"].CommaText(), "Ödeshög");
}

TEST_F(DataModule, SeatSnapshotFromTheSeatingTable) {
  auto dm = Create();
  String longOrg(64, 'o');
  String wideFirst, wideLast;
  for (int i = 0; i < 32; ++i) wideFirst += "å", wideLast += "ö";
  AddDelegate(*dm, "Anna", "Berg", longOrg, 2, "00:02:30", "00:00:45");  // id 1
  AddDelegate(*dm, wideFirst, wideLast, "Org", 0);                       // id 2
  AddDelegate(*dm, "Per", "Holm", "Org", 1);                            // id 3
  AddSeat(*dm, 5, 3, 77);
  AddSeat(*dm, 1, 1, 77);  // same unit, lower seat number
  AddSeat(*dm, 2, 2, 0);
  AddSeat(*dm, 3, Variant(), 0, "Nej");
  // A filtered delegate cursor does not hide anyone's times from the seats.
  Editor editor;
  editor.selected["Organisation"] = "Org";
  dm->DelegateEditor = &editor;
  dm->DelegateTable->SetFiltered(true);
  dm->SeatingTable->Last();

  SeatInfoStore store;
  store.RebuildSeatInfo(*dm->SeatingTable);
  SeatSnapshotPtr s = store.SeatInfo();
  ASSERT_EQ(s->SeatCount, 4);
  const seatinfo& anna = s->Seats[0];
  EXPECT_EQ(anna.SeatNumber, 1);
  EXPECT_STREQ(anna.Name, "Anna Berg");
  EXPECT_EQ(String(anna.Organisation), String(31, 'o'));
  EXPECT_EQ(anna.VoteWeight, 2.0f);
  EXPECT_EQ(anna.SpeakingTime, 1500);
  EXPECT_EQ(anna.ReplyTime, 450);
  EXPECT_TRUE(anna.PresentAndVoting);
  // 32 å, a blank and 32 ö: 65 characters (129 bytes), kept whole.
  EXPECT_EQ(String(s->Seats[1].Name), wideFirst + " " + wideLast);
  EXPECT_EQ(s->Seats[2].DelegateID, 0);
  EXPECT_EQ(s->Seats[2].VoteWeight, 0.0f);
  unsigned index = 9;
  EXPECT_TRUE(s->FindSeatByUnitID(index, 77));
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(s->VoterCount, 2u);  // Anna and Per; seat 2's delegate weighs 0
  EXPECT_EQ(s->PresentVoterCount, 2u);
  EXPECT_TRUE(s->PresentVoterWithoutUnit);  // seat 2
  // The table is back where it was.
  EXPECT_EQ(dm->SeatingTable->FieldByName("SeatNumber")->AsInteger(), 5);
}

// ---- upgrades of old layouts

TTableSchema Without(const String& file, const String& field) {
  TTableSchema s = DelegateDatabaseSchema(file);
  std::erase_if(s.Fields, [&](const TFieldDef& f) { return f.Name == field; });
  return s;
}

// FeeType and Seating of the old layout, with rows: fee types Styrelse (1) and
// Arvode (2) each with a fee, a delegate paid as Styrelse, seats 1, 2 and 5
// (seat 2 without delegates).
void MakeOldDatabase(const String& folder) {
  CopyTemplates(folder);
  CreateTableFile(folder + "/FeeType.db", Without("FeeType.db", "FeeMethod"));
  CreateTableFile(folder + "/Seating.DB", Without("Seating.DB", "CameraPreset"));
  TComponent owner;
  auto open = [&](const String& file) {
    auto* t = new TTable(&owner);
    t->DatabaseName = folder;
    t->TableName = file;
    t->Open();
    return t;
  };
  TTable* types = open("FeeType.db");
  TTable* fees = open("Fee.DB");
  for (const char* name : {"Styrelse", "Arvode"}) {
    types->Append();
    types->FieldByName("FeeName")->SetAsString(name);
    types->Post();
    fees->Append();
    fees->FieldByName("FeeTypeID")->SetValue(types->FieldByName("FeeTypeID")->Value());
    fees->FieldByName("FeeAmount")->SetAsString(name == String("Styrelse") ? "100" : "0,70");
    fees->Post();
  }
  TTable* delegates = open("Delegate.DB");
  delegates->Append();
  delegates->FieldByName("FirstName")->SetAsString("Anna");
  delegates->FieldByName("LastName")->SetAsString("Berg");
  delegates->FieldByName("FeeID")->SetAsInteger(1);
  delegates->Post();
  TTable* seats = open("Seating.DB");
  for (int n : {1, 2, 5}) {
    seats->Append();
    seats->FieldByName("SeatNumber")->SetAsInteger(n);
    if (n != 2) seats->FieldByName("DelegateID")->SetAsInteger(1);
    seats->FieldByName("Present")->SetAsString(n == 5 ? "Ja" : "Nej");
    seats->FieldByName("DelegateUnitID")->SetAsInteger(n * 10);
    seats->Post();
  }
}

struct Upgrade : DataModule {
  void SetUp() override {
    folders.DatabaseRoot = root.str();
    AddDatabase("Gammal", "DB_Old", false);
    MakeOldDatabase(Folder("DB_Old"));
    MakeOldDatabase(Folder("DB_Old/Backup"));
    folders.DatabasePath = Folder("DB_Old");
  }
  // A table file opened exclusively on a connection of its own, as another program holds it.
  static TTable* Hold(TComponent& holder, const String& folder, const String& file) {
    auto* held = new TTable(&holder);
    held->DatabaseName = folder;
    held->TableName = file;
    held->Exclusive = true;
    held->Open();
    return held;
  }
  // The rows of a table file as "field=value" texts.
  std::vector<String> Rows(const String& folder, const String& file, const std::vector<String>& fields) {
    TComponent owner;
    auto* t = new TTable(&owner);
    t->DatabaseName = folder;
    t->TableName = file;
    t->Open();
    std::vector<String> out;
    for (t->First(); !t->Eof(); t->Next()) {
      String row;
      for (const String& f : fields) {
        TField* field = t->FindField(f);
        row += (row.empty() ? "" : " ") + f + "=" + (!field ? "(none)" : field->IsNull() ? "null" : field->AsString());
      }
      out.push_back(row);
    }
    return out;
  }
};

TEST_F(Upgrade, NewColumnsInPlaceKeepEveryIdAndLinkInTheDatabaseAndItsBackup) {
  auto dm = Create();
  ASSERT_TRUE(shown.empty()) << shown[0];
  ASSERT_TRUE(dm->DelegateTable->Active());
  // The delegate's fee type is still the one he had.
  EXPECT_EQ(dm->DelegateTable->FieldByName("FeeTypeLookup")->AsString(), "Styrelse");
  dm->CloseTables();
  for (const String& folder : {Folder("DB_Old"), Folder("DB_Old/Backup")}) {
    SCOPED_TRACE(folder);
    EXPECT_EQ(Rows(folder, "FeeType.db", {"FeeTypeID", "FeeName", "FeeMethod"}),
              (std::vector<String>{"FeeTypeID=1 FeeName=Styrelse FeeMethod=Timme",
                                   "FeeTypeID=2 FeeName=Arvode FeeMethod=Timme"}));
    EXPECT_EQ(Rows(folder, "Fee.DB", {"FeeTypeID", "FeeAmount"}),
              (std::vector<String>{"FeeTypeID=1 FeeAmount=100", "FeeTypeID=2 FeeAmount=0.7"}));
    EXPECT_EQ(Rows(folder, "Seating.DB", {"SeatNumberID", "SeatNumber", "DelegateID", "OrdinaryDelegateID",
                                          "Present", "DelegateUnitID", "CameraPreset"}),
              (std::vector<String>{
                  "SeatNumberID=1 SeatNumber=1 DelegateID=1 OrdinaryDelegateID=null Present=Nej DelegateUnitID=10 CameraPreset=1",
                  "SeatNumberID=2 SeatNumber=2 DelegateID=null OrdinaryDelegateID=null Present=Nej DelegateUnitID=20 CameraPreset=2",
                  "SeatNumberID=3 SeatNumber=5 DelegateID=1 OrdinaryDelegateID=null Present=Ja DelegateUnitID=50 CameraPreset=5"}));
  }
  // The old files are kept as they were.
  EXPECT_EQ(Rows(Folder("DB_Old/DBUD1"), "FeeType.db", {"FeeName", "FeeMethod"}).at(0),
            "FeeName=Styrelse FeeMethod=(none)");
  EXPECT_TRUE(fs::exists(Folder("DB_Old/DBUD1/Fee.DB")));
  EXPECT_EQ(Rows(Folder("DB_Old/DBUD2"), "Seating.DB", {"CameraPreset"}).size(), 3u);
  // A second start finds nothing to do and keeps no further copies.
  dm.reset();
  dm = Create();
  EXPECT_EQ(std::distance(fs::directory_iterator(Folder("DB_Old/DBUD1")), fs::directory_iterator()), 2);
}

// Gives the table file the text columns of older versions, whose type let
// SQLite store number-like texts as numbers, and adds rows as they did.
void MakeOldTextFile(const String& path, const std::vector<String>& inserts) {
  sqlite3* db = nullptr;
  auto open = [&] {
    sqlite3_open(path.c_str(), &db);
    sqlite3_create_collation(db, "SWEDISH", SQLITE_UTF8, nullptr,
                             [](void*, int na, const void* a, int nb, const void* b) {
                               return AnsiCompareText(String(static_cast<const char*>(a), size_t(na)),
                                                      String(static_cast<const char*>(b), size_t(nb)));
                             });
  };
  open();
  char* err = nullptr;
  const char* old =
      "PRAGMA writable_schema=ON;"
      "UPDATE sqlite_master SET sql=replace(sql, 'VARCHAR(', 'ALPHA(') WHERE type='table';"
      "PRAGMA writable_schema=OFF;";
  ASSERT_EQ(sqlite3_exec(db, old, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  sqlite3_close(db);
  open();  // the changed schema is read afresh
  for (const String& sql : inserts)
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "") << sql;
  sqlite3_close(db);
}

TEST_F(Upgrade, OldTextColumnsBecomeTextKeepingEveryRowInTheDatabaseAndItsBackup) {
  for (const String& folder : {Folder("DB_Old"), Folder("DB_Old/Backup")}) {
    MakeOldTextFile(folder + "/Delegate.DB",
                    {"INSERT INTO Delegate (LastName, FirstName, Organisation, SocSecNumber) VALUES "
                     "('007', 'James', '1e3', '0101011234'), ('Berg', 'Anna', 'Kommun A', NULL)"});
    MakeOldTextFile(folder + "/Agenda.db",
                    {"INSERT INTO Agenda (MatterOrderNumber, Matter) VALUES ('1.10', 'Budget'), ('007', '9e999')"});
  }
  auto dm = Create();
  ASSERT_TRUE(shown.empty()) << shown[0];
  dm->CloseTables();
  for (const String& folder : {Folder("DB_Old"), Folder("DB_Old/Backup")}) {
    SCOPED_TRACE(folder);
    // The leading zeros the old files had dropped cannot come back; the rest reads as it was shown.
    EXPECT_EQ(Rows(folder, "Delegate.DB", {"DelegateID", "LastName", "Organisation", "SocSecNumber"}),
              (std::vector<String>{"DelegateID=1 LastName=Berg Organisation=null SocSecNumber=null",
                                   "DelegateID=2 LastName=7 Organisation=1000 SocSecNumber=101011234",
                                   "DelegateID=3 LastName=Berg Organisation=Kommun A SocSecNumber=null"}));
    EXPECT_EQ(Rows(folder, "Agenda.db", {"MatterID", "MatterOrderNumber", "Matter"}),
              (std::vector<String>{"MatterID=1 MatterOrderNumber=1.1 Matter=Budget",
                                   "MatterID=2 MatterOrderNumber=7 Matter=inf"}));
  }
  // Texts typed from now on stay as typed.
  ASSERT_TRUE(dm->OpenTables());
  dm->AgendaTable->Append();
  dm->AgendaTable->FieldByName("MatterOrderNumber")->SetAsString("007");
  dm->AgendaTable->Post();
  dm->CloseTables();
  EXPECT_EQ(Rows(Folder("DB_Old"), "Agenda.db", {"MatterOrderNumber"}).back(), "MatterOrderNumber=007");
}

TEST_F(Upgrade, ALockedTableOfTheCurrentDatabaseGivesOneMessageNamingTheLock) {
  TComponent holder;  // another program holds the seating table
  TTable* held = Hold(holder, Folder("DB_Old"), "Seating.DB");
  auto dm = Create();
  EXPECT_FALSE(dm->SeatingTable->Active());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("Seating.DB"), String::npos) << shown[0];
  EXPECT_NE(shown[0].find("används av ett annat program"), String::npos) << shown[0];
  // Once the other program lets go, the table is upgraded and opens.
  delete held;
  shown.clear();
  ASSERT_TRUE(dm->OpenTables());
  EXPECT_TRUE(shown.empty());
  dm->SeatingTable->Last();
  EXPECT_EQ(dm->SeatingTable->FieldByName("CameraPreset")->AsInteger(), 5);
}

TEST_F(Upgrade, ARestoredOldBackupIsUpgradedWhenItIsOpened) {
  auto dm = Create();
  dm->CloseTables();
  MakeOldDatabase(Folder("DB_Old"));  // as a restore of an old backup leaves it
  ASSERT_TRUE(dm->OpenTables());
  EXPECT_TRUE(shown.empty());
  dm->SeatingTable->Last();
  EXPECT_EQ(dm->SeatingTable->FieldByName("CameraPreset")->AsInteger(), 5);
}

TEST_F(Upgrade, AFailingDatabaseIsReportedAndTheOthersGoOn) {
  AddDatabase("Låst", "DB_Locked", false);
  MakeOldDatabase(Folder("DB_Locked"));
  AddDatabase("Trasig", "DB_Broken", false);
  MakeOldDatabase(Folder("DB_Broken"));
  testsupport::WriteFile(Folder("DB_Broken/DBUD2"), "a file where the keeping folder goes");
  TComponent holder;  // another program holds the locked database's fee types
  Hold(holder, Folder("DB_Locked"), "FeeType.db");

  auto dm = Create();
  EXPECT_TRUE(dm->SeatingTable->Active());  // the current database opened, upgraded
  EXPECT_TRUE(Contains("Låst"));
  EXPECT_TRUE(Contains("Trasig"));
  EXPECT_FALSE(Contains("Gammal"));
  // Without a verified copy nothing is changed.
  EXPECT_EQ(Rows(Folder("DB_Broken"), "Seating.DB", {"CameraPreset"}).at(0), "CameraPreset=(none)");
  // The fee tables of the broken one were fine and are done.
  EXPECT_EQ(Rows(Folder("DB_Broken"), "FeeType.db", {"FeeMethod"}).at(0), "FeeMethod=Timme");
  // The locked one's seating table was still upgraded.
  EXPECT_EQ(Rows(Folder("DB_Locked"), "Seating.DB", {"CameraPreset"}).at(2), "CameraPreset=5");
}

// ---------------------------------------------------------------- commits

// The data module's writes as the program makes them, with its eleven table
// files attached, counted under the engine.
struct Commits : DataModule {
  testsupport::ScopedUserFolders user;  // the connections' files are this test's own
  void TearDown() override { faultvfs::Uninstall(); }
  // Anna Berg (1) in seat 1, Bo Ek (2) in seat 2.
  void Fill() {
    auto dm = Create();
    AddDelegate(*dm, "Anna", "Berg");
    AddDelegate(*dm, "Bo", "Ek");
    AddSeat(*dm, 1, Variant(1), 11);
    AddSeat(*dm, 2, Variant(2), 12);
  }
  // A new delegate put into seat 1, in one transaction: over both tables,
  // or over the delegates with the seating table joining when written.
  static void SeatNewDelegate(TDM1& dm, bool bothGiven) {
    auto transaction = bothGiven ? std::make_unique<TDbTransaction>(
                                       std::initializer_list<TTable*>{dm.DelegateTable, dm.SeatingTable})
                                 : std::make_unique<TDbTransaction>(dm.DelegateTable);
    TTable* d = dm.DelegateTable;
    d->Append();
    d->FieldByName("FirstName")->SetAsString("Cilla");
    d->FieldByName("LastName")->SetAsString("Dahl");
    d->Post();
    TTable* s = dm.SeatingTable;
    dm.SeatingChecksEnabled = false;
    s->First();
    s->Edit();
    s->FieldByName("DelegateID")->SetValue(d->FieldByName("DelegateID")->Value());
    s->Post();
    dm.SeatingChecksEnabled = true;
    transaction->Commit();
  }
};

// A transaction that changes one table file syncs that file and its journal
// and writes no super-journal, though every table of the database is
// attached; one over two table files keeps its super-journal, also when the
// second joins only when written.
TEST_F(Commits, OneTableCommitsAloneTwoTablesThroughASuperJournal) {
  Fill();
  faultvfs::Install();
  auto dm = Create();
  ASSERT_TRUE(dm->SeatingTable->Active());
  TTable* seats = dm->SeatingTable;
  struct Case {
    const char* what;
    std::function<void(TDM1&)> write;
    bool twoTables;
    std::function<void(TDM1&)> prepare = nullptr;  // not counted
  };
  const Case cases[] = {
      {"a roll-call mark",
       [&](TDM1& m) {
         m.SeatingChecksEnabled = false;
         seats->First();
         seats->Edit();
         seats->FieldByName("Present")->SetAsString("Nej");
         seats->Post();
         m.SeatingChecksEnabled = true;
       },
       false},
      {"a seat posted under the rules",
       [&](TDM1&) {
         seats->Last();
         seats->Edit();
         seats->FieldByName("DelegateUnitID")->SetAsInteger(22);
         seats->Post();
       },
       false},
      {"the attendance marks", [](TDM1& m) { m.MarkAttendingDelegates({2}); }, false},
      {"the seat numbers of a vote", [](TDM1& m) { EXPECT_TRUE(m.WriteVoteSeatNumbers({{1, 1}, {2, 2}}, nullptr)); },
       false},
      {"a vote stored", [](TDM1& m) { EXPECT_TRUE(m.WriteVoteResults({{1, "Ja"}, {2, "Nej"}})); }, false},
      {"the ordinary delegates seated", [](TDM1& m) { m.SeatOrdinaryDelegates(); }, false,
       [&](TDM1& m) {
         // Something to change: a substitute in seat 2.
         m.SeatingChecksEnabled = false;
         seats->Last();
         seats->Edit();
         seats->FieldByName("DelegateID")->SetAsInteger(1);
         seats->Post();
         m.SeatingChecksEnabled = true;
       }},
      {"a delegate and his seat, both tables given", [](TDM1& m) { SeatNewDelegate(m, true); }, true},
      {"a delegate and his seat, the seats joining when written", [](TDM1& m) { SeatNewDelegate(m, false); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.prepare) c.prepare(*dm);
    faultvfs::Arm();
    c.write(*dm);
    if (c.twoTables) {
      EXPECT_EQ(faultvfs::SuperJournals(), 1);
      EXPECT_GT(faultvfs::Syncs(), 2 * 4) << "two journals, two files and the super-journal";
    } else {
      EXPECT_EQ(faultvfs::SuperJournals(), 0);
      EXPECT_EQ(faultvfs::Syncs(), 4) << "the table's journal and the table file";
    }
  }
  EXPECT_TRUE(shown.empty()) << shown.front();
}

// A delegate and his seat written in one transaction, the program killed
// before each of the engine's calls that change the disk: the tables are
// found both old or both new, whether the seating table was given to
// the transaction or joined it when written; and once the program has
// started again nothing of the killed runs is left beside the connections.
TEST_F(Commits, ATwoTableTransactionKilledAtAnyWriteLeavesBothTablesOfOneMoment) {
  Fill();
  for (const bool bothGiven : {true, false}) {
    SCOPED_TRACE(bothGiven ? "both tables given" : "the seats joining when written");
    bool completed = false;
    int oldStates = 0, newStates = 0;
    // Given both tables, every point; the other commits the same way (two
    // files through a super-journal) and only its locks come later: every
    // tenth point.
    for (long step = 1; step < 400 && !completed; step += bothGiven ? 1 : 10) {
      SCOPED_TRACE(step);
      completed = faultvfs::RunKilledAtStep(step, [&](const std::function<void()>& arm) {
        auto dm = Create();
        arm();
        SeatNewDelegate(*dm, bothGiven);
      });
      if (HasFailure()) return;
      // The engine plays a killed commit back when the file is next opened:
      // the two tables alone, on a connection of their own, show what the
      // next start finds.
      TComponent owner;
      auto open = [&](const char* file) {
        auto* t = new TTable(&owner);
        t->DatabaseName = folders.DatabasePath;
        t->TableName = file;
        t->Exclusive = true;
        t->Open();
        return t;
      };
      TTable* delegates = open("Delegate.DB");
      TTable* seats = open("Seating.DB");
      seats->First();
      const long long seated = seats->FieldByName("DelegateID")->AsInteger();
      delegates->Last();  // the newest
      const long long newest = delegates->FieldByName("DelegateID")->AsInteger();
      if (delegates->RecordCount() == 2 && seated == 1) {
        ++oldStates;
      } else if (delegates->RecordCount() == 3 && seated == newest) {
        ++newStates;
        // Back to the old state for the next run.
        delegates->Delete();
        seats->Edit();
        seats->FieldByName("DelegateID")->SetAsInteger(1);
        seats->Post();
      } else {
        ADD_FAILURE() << "a mix: " << delegates->RecordCount() << " delegates, seat 1 holds " << seated;
      }
      EXPECT_TRUE(!completed || newStates > 0) << "a transaction that ended is on disk";
    }
    EXPECT_TRUE(completed);
    EXPECT_GT(oldStates, bothGiven ? 5 : 2) << "the kills fell before the transaction was on disk";
    EXPECT_GT(newStates, bothGiven ? 1 : 0) << "and after it";
  }
  { auto dm = Create(); }
  std::vector<String> left;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(user.data() / "Vorlan/VERuriviz-anslutningar", ec))
    left.push_back(e.path().filename().string());
  EXPECT_TRUE(left.empty()) << left.size() << " files, the first " << left.front();
}

}  // namespace
