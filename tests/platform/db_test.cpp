/*
 * Tests the table layer against real SQLite files: walking, searching, filtering, editing,
 * transactions, value checks, and the reading and conversion of damaged or older files. The
 * fixture writes two table files into a temporary folder for each test, and the tests open table
 * objects on them, usually filling them through a helper that appends and posts. Where a test must
 * know what was stored, and not just what an open table shows, it reads the file again through a
 * second table, another process or SQLite directly. Helpers that walk a table move its cursor, so
 * later reads depend on where the walk ended.
 */
#include "platform/data/db.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <functional>

#include "tests/support/testsupport.h"

namespace {

// A field is given as name, kind, size and whether a value is required; LastName alone is required
// here. The second index sorts by Org and then by LastName, its fields parted by a semicolon.
TTableSchema PeopleSchema() {
  return {"People",
          {{"ID", ftAutoInc},
           {"LastName", ftString, 32, true},
           {"Org", ftString, 16},
           {"N", ftInteger},
           {"Fee", ftCurrency},
           {"T", ftTime}},
          {{"byLastName", "LastName"}, {"byOrgLast", "Org;LastName"}}};
}

// ParentID holds the ID of a People row. Its index is the one a detail table is set to when it
// follows its master.
TTableSchema ChildSchema() {
  return {"Child", {{"ChildID", ftAutoInc}, {"ParentID", ftInteger}, {"Name", ftString, 16}}, {{"ParentID", "ParentID"}}};
}

// The owner is declared after the folder and is therefore destroyed before it.
struct Db : ::testing::Test {
  testsupport::TempDir dir;
  TComponent owner;
  void SetUp() override {
    CreateTableFile(dir.str() + "/People.DB", PeopleSchema());
    // The file name is in lower case while tests open it as Child.db, so they also depend on the
    // file being found whatever its letter case.
    CreateTableFile(dir.str() + "/child.db", ChildSchema());
  }
  // The table is returned closed, so a test can still set its index, master, fields or exclusive
  // use before opening it. Another owner may be passed for a second view of the same file.
  TTable* Table(const String& file, TComponent* own = nullptr) {
    auto* t = new TTable(own ? own : &owner);
    t->DatabaseName = dir.str();
    t->TableName = file;
    return t;
  }
  // Leaves the cursor on the new row, which callers rely on when they edit straight afterwards. An
  // empty org is not written, so the field stays null, while n is written even when it is 0.
  static void Add(TTable* t, const String& last, const String& org = "", int n = 0) {
    t->Append();
    t->FieldByName("LastName")->SetAsString(last);
    if (!org.empty()) t->FieldByName("Org")->SetAsString(org);
    // Some tests give the table a field list without N, so the field is looked up without
    // demanding it.
    if (TField* f = t->FindField("N")) f->SetAsInteger(n);
    t->Post();
  }
  // Goes through the rows that the current index, filter and master let through. It leaves the
  // cursor at the end, so a field read after it comes from the last row.
  static std::vector<String> Walk(TDataSet* t, const String& field = "LastName") {
    std::vector<String> out;
    for (t->First(); !t->Eof(); t->Next()) out.push_back(t->FieldByName(field)->AsString());
    return out;
  }
};

TEST_F(Db, IndexOrderIsSwedishCaseInsensitiveWithTiesInInsertionOrder) {
  TTable* t = Table("PEOPLE.db");  // the file is found whatever the case
  t->Open();
  for (auto [last, org] : std::vector<std::pair<String, String>>{
           {"Öberg", "B"}, {"ahlberg", "A"}, {"Åberg", "A"}, {"Zorn", "B"}, {"Ärlig", "A"}, {"Berg", "B"}, {"berg", "A"}})
    Add(t, last, org);
  // The empty name gives insertion order. Berg was added before berg and compares equal to it, so
  // it comes first in byLastName. In byOrgLast they part: berg belongs to A and Berg to B.
  struct Case {
    String index;
    std::vector<String> order;
  } cases[] = {
      {"", {"Öberg", "ahlberg", "Åberg", "Zorn", "Ärlig", "Berg", "berg"}},
      {"byLastName", {"ahlberg", "Berg", "berg", "Zorn", "Åberg", "Ärlig", "Öberg"}},
      {"byOrgLast", {"ahlberg", "berg", "Åberg", "Ärlig", "Berg", "Zorn", "Öberg"}},
  };
  for (const Case& c : cases) {
    t->SetIndexName(c.index);
    EXPECT_EQ(Walk(t), c.order) << "index " << c.index;
  }
  EXPECT_THROW(t->SetIndexName("noSuchIndex"), EDatabaseError);
  // A key search on the current index, and the nearest key.
  t->SetIndexName("byLastName");
  // The key is compared by the index's own order, so the capitals still find Åberg.
  EXPECT_TRUE(t->FindKey({"ÅBERG"}));
  EXPECT_EQ(t->FieldByName("LastName")->AsString(), "Åberg");
  // No name begins with C, so the cursor goes to the first key after it: past both Bergs, to Zorn.
  t->FindNearest({"C"});
  EXPECT_EQ(t->FieldByName("LastName")->AsString(), "Zorn");
  EXPECT_FALSE(t->FindKey({"Nobody"}));
}

TEST_F(Db, FilteredWalkAndAnEditLeavingTheFilterMovesToTheNextRow) {
  TTable* t = Table("People.DB");
  t->Open();
  for (auto [last, org] : std::vector<std::pair<String, String>>{{"A1", "in"}, {"B", "out"}, {"A2", "in"}, {"A3", "in"}})
    Add(t, last, org);
  // The handler judges the row through the dataset's own fields, which hold the row being tested
  // while it runs.
  t->OnFilterRecord = [](TDataSet* ds, bool& accept) { accept = ds->FieldByName("Org")->AsString() == "in"; };
  t->SetFiltered(true);
  EXPECT_EQ(Walk(t), (std::vector<String>{"A1", "A2", "A3"}));
  EXPECT_EQ(t->RecordCount(), 3);

  t->First();
  t->Next();  // A2
  t->Edit();
  t->FieldByName("Org")->SetAsString("out");
  t->Post();
  // The posted row no longer passes the filter, so the cursor cannot stay on A2 and stands on the
  // row that followed it.
  EXPECT_EQ(t->FieldByName("LastName")->AsString(), "A3");
  EXPECT_EQ(Walk(t), (std::vector<String>{"A1", "A3"}));
  t->SetFiltered(false);
  // The row that left the filter was only hidden: all four are still stored.
  EXPECT_EQ(t->RecordCount(), 4);
}

TEST_F(Db, BeforePostAbortKeepsTheEditAndStoresNothing) {
  TTable* t = Table("People.DB");
  t->Open();
  Add(t, "Berg");
  // Set after the first row is added, since it would have stopped that post too.
  t->BeforePost = [](TDataSet*) { Abort(); };
  t->Edit();
  t->FieldByName("LastName")->SetAsString("Changed");
  EXPECT_THROW(t->Post(), EAbort);
  // The refused post leaves the table in edit with the typed value, so the user can correct it or
  // cancel.
  EXPECT_EQ(t->State(), dsEdit);
  EXPECT_EQ(t->FieldByName("LastName")->AsString(), "Changed");
  t->Cancel();
  EXPECT_EQ(t->FieldByName("LastName")->AsString(), "Berg");
  TComponent other;
  // A table of its own shows what the file holds, not what the first table has in its edit buffer.
  TTable* fresh = Table("People.DB", &other);
  fresh->Open();
  EXPECT_EQ(Walk(fresh), std::vector<String>{"Berg"});
}

TEST_F(Db, AfterPostMayEditAndPostAgain) {
  TTable* t = Table("People.DB");
  t->Open();
  int posts = 0;
  // The handler's own Post calls it again. N starts at 1, so the posts store 1, 2 and 3, and at 3
  // no further edit is made: three calls in all.
  t->AfterPost = [&](TDataSet* ds) {
    ++posts;
    if (ds->FieldByName("N")->AsInteger() < 3) {
      ds->Edit();
      ds->FieldByName("N")->SetAsInteger(ds->FieldByName("N")->AsInteger() + 1);
      ds->Post();
    }
  };
  Add(t, "Berg", "", 1);
  EXPECT_EQ(posts, 3);
  EXPECT_EQ(t->State(), dsBrowse);
  EXPECT_EQ(t->RecordCount(), 1);
  // Reading the row again makes sure the value from the innermost post is the one stored.
  t->Refresh();
  EXPECT_EQ(t->FieldByName("N")->AsInteger(), 3);
}

// The hooks a seating list's rules use: a new row gets its defaults after the
// insert, and a handler after the post walks the table, comes back to the
// posted row and deletes it or repairs and posts it again.
TEST_F(Db, AfterPostMayWalkTheTableAndDeleteOrRepairThePostedRow) {
  CreateTableFile(dir.str() + "/Seats.DB",
                  {"Seats", {{"ID", ftAutoInc}, {"Num", ftInteger}, {"Unit", ftInteger}, {"P", ftString, 8}},
                   {{"byNum", "Num"}}});
  TTable* t = Table("Seats.DB");
  t->SetIndexName("byNum");
  t->Exclusive = true;
  t->Open();
  auto add = [t](int num, int unit) {
    t->Append();
    t->FieldByName("Num")->SetAsInteger(num);
    t->FieldByName("Unit")->SetAsInteger(unit);
    t->Post();
  };
  auto walk = [t] {
    std::vector<String> out;
    for (t->First(); !t->Eof(); t->Next())
      out.push_back(t->FieldByName("Num")->AsString() + ":" + t->FieldByName("Unit")->AsString() + ":" +
                    t->FieldByName("P")->AsString());
    return out;
  };
  // Seats 1 and 5 are added before the handlers are set, so their P stays empty and the walk shows
  // nothing after the second colon.
  add(1, 10);
  add(5, 50);
  // The default is written while the new row is still being inserted, so it is stored by the same
  // post as the caller's values.
  t->AfterInsert = [](TDataSet* ds) { ds->FieldByName("P")->SetAsString("Nej"); };
  t->AfterPost = [](TDataSet* ds) {
    // The posted row's values are copied first, because the walk below moves the cursor and the
    // fields then show other rows.
    long long id = ds->FieldByName("ID")->AsInteger();
    long long num = ds->FieldByName("Num")->AsInteger(), unit = ds->FieldByName("Unit")->AsInteger();
    ds->DisableControls();
    int same = 0;
    bool numberClash = false, unitClash = false;
    for (ds->First(); !ds->Eof() && !numberClash && !unitClash; ds->Next()) {
      // The posted row meets itself in the walk, so one match is normal and only the second means
      // a clash. The count goes up only for rows with the same number.
      numberClash = ds->FieldByName("Num")->AsInteger() == num && ++same == 2;
      // Unit 0 stands for no unit and never clashes. The posted row is told from the others by its
      // ID.
      unitClash = unit && ds->FieldByName("Unit")->AsInteger() == unit && ds->FieldByName("ID")->AsInteger() != id;
    }
    // The walk has left the posted row, and Delete and Edit act on the current one. Without this
    // the wrong seat would be removed or changed.
    ds->Locate("ID", {id});
    if (numberClash) {
      ds->Delete();
    } else if (unitClash) {
      ds->Edit();
      ds->FieldByName("Unit")->SetAsInteger(0);
      // This post runs the handler once more, but the unit is now 0 and the number is still
      // unique, so the nested call changes nothing.
      ds->Post();
    }
    ds->EnableControls();
  };
  add(3, 50);  // the unit of seat 5: the new seat loses it
  EXPECT_EQ(walk(), (std::vector<String>{"1:10:", "3:0:Nej", "5:50:"}));
  add(5, 0);  // a second seat 5: it goes, the first stays
  EXPECT_EQ(walk(), (std::vector<String>{"1:10:", "3:0:Nej", "5:50:"}));
  TComponent other;
  // The table is held exclusively and must be closed before another can open the file to count
  // what was stored.
  t->Close();
  TTable* stored = Table("Seats.DB", &other);
  stored->Open();
  EXPECT_EQ(stored->RecordCount(), 3);
}

TEST_F(Db, DetailFollowsItsMasterAndAnInsertFillsTheMasterKey) {
  TTable* master = Table("People.DB");
  master->Open();
  Add(master, "One");
  Add(master, "Two");
  TDataSource src(&owner);
  src.SetDataSet(master);
  TTable* detail = Table("Child.db");
  // The index's field is matched with the master's field named below: detail rows are those whose
  // ParentID equals the master's ID.
  detail->SetIndexName("ParentID");
  detail->SetMasterSource(&src);
  detail->MasterFields = "ID";
  detail->Open();
  // Adding the rows left the master on Two, so it is moved to One before the detail row is added.
  master->First();
  detail->Append();
  detail->FieldByName("Name")->SetAsString("a");
  detail->Post();
  // The test never sets ParentID; the insert took it from the master's current row.
  EXPECT_EQ(detail->FieldByName("ParentID")->AsInteger(), master->FieldByName("ID")->AsInteger());
  master->Next();
  // The only child belongs to One, so moving the master to Two must empty the detail without any
  // call on the detail itself.
  EXPECT_TRUE(detail->IsEmpty());
  detail->Insert();
  detail->FieldByName("Name")->SetAsString("b");
  detail->Post();
  master->First();
  EXPECT_EQ(Walk(detail, "Name"), std::vector<String>{"a"});
  master->Last();
  EXPECT_EQ(Walk(detail, "Name"), std::vector<String>{"b"});
}

TEST_F(Db, AFilterReadingDataFieldsAloneWorksOutNoCalculatedFields) {
  TTable* people = Table("People.DB");
  // Fields created before the table opens replace the full list from the file. N is left out here.
  new TField(people, "ID", ftAutoInc);
  new TField(people, "LastName", ftString, 32);
  new TField(people, "Org", ftString, 16);
  auto* loud = new TField(people, "Loud", ftString, 40, fkCalculated);
  int calculations = 0;
  people->OnCalcFields = [loud, &calculations](TDataSet* ds) {
    ++calculations;
    loud->SetAsString(UpperCase(ds->FieldByName("LastName")->AsString()) + "!");
  };
  people->Open();
  for (const char* n : {"berg", "holm", "lind"}) Add(people, n);
  people->OnFilterRecord = [](TDataSet* ds, bool& accept) { accept = ds->FieldByName("LastName")->AsString() != "holm"; };
  // Adding the rows worked the field out as well, so the count starts again just before the filter
  // is set.
  calculations = 0;
  people->SetFiltered(true);
  ASSERT_EQ(people->RecordCount(), 2);
  EXPECT_LE(calculations, 1);  // the current row's, not one per row tested
  // A filter that reads a calculated field sees it worked out for its row.
  people->OnFilterRecord = [loud](TDataSet*, bool& accept) { accept = loud->AsString() == "LIND!"; };
  // The handler was replaced while the filter was on; the refresh tests the rows again with the
  // new one.
  people->Refresh();
  ASSERT_EQ(people->RecordCount(), 1);
  EXPECT_EQ(people->FieldByName("LastName")->AsString(), "lind");
  // The row shown after the refresh must have its own calculated value, not one left from the last
  // row tested.
  EXPECT_EQ(loud->AsString(), "LIND!");
}

TEST_F(Db, LookupAndCalculatedFieldsIgnoreTheLookupCursorsFilter) {
  TTable* people = Table("People.DB");
  new TField(people, "ID", ftAutoInc);
  new TField(people, "LastName", ftString, 32);
  new TField(people, "Org", ftString, 16);
  auto* loud = new TField(people, "Loud", ftString, 40, fkCalculated);
  people->OnCalcFields = [loud](TDataSet* ds) {
    loud->SetAsString(UpperCase(ds->FieldByName("LastName")->AsString()) + "!");
  };
  people->Open();
  Add(people, "berg");
  Add(people, "holm");
  // The cursor stands on the row added last.
  EXPECT_EQ(loud->AsString(), "HOLM!");
  EXPECT_EQ(people->FindField("N"), nullptr);  // not among the given fields

  people->OnFilterRecord = [](TDataSet* ds, bool& accept) { accept = ds->FieldByName("LastName")->AsString() == "berg"; };
  people->SetFiltered(true);
  ASSERT_EQ(people->RecordCount(), 1);

  TTable* child = Table("Child.db");
  new TField(child, "ChildID", ftAutoInc);
  new TField(child, "ParentID", ftInteger);
  new TField(child, "Name", ftString, 16);
  auto* parent = new TField(child, "ParentLoud", ftString, 40, fkLookup);
  // The value of ParentID is sought in the ID field of people, and the Loud field of the row found
  // is returned. Loud is itself calculated, so it must be worked out for that row even though the
  // cursor of people stands elsewhere.
  parent->LookupDataSet = people;
  parent->KeyFields = "ParentID";
  parent->LookupKeyFields = "ID";
  parent->LookupResultField = "Loud";
  child->Open();
  child->Append();
  child->FieldByName("ParentID")->SetAsInteger(2);  // holm, outside the filter
  // The lookup follows the key as soon as it is set, before the row is posted.
  EXPECT_EQ(parent->AsString(), "HOLM!");
  child->Post();
  EXPECT_EQ(parent->AsString(), "HOLM!");
  // Giving the lookup field a value sets its key.
  child->Edit();
  parent->SetAsString("BERG!");
  // The search runs backwards here: BERG! is the result for the person with ID 1, so ParentID goes
  // from 2 to 1.
  EXPECT_EQ(child->FieldByName("ParentID")->AsInteger(), 1);
  child->Cancel();
}

TEST_F(Db, DeletedIdsAreNeverReused) {
  TTable* t = Table("People.DB");
  t->Open();
  Add(t, "a");
  Add(t, "b");
  Add(t, "c");
  t->Last();
  t->Delete();
  // With the last row deleted, the cursor falls back to the row before it.
  EXPECT_EQ(t->FieldByName("LastName")->AsString(), "b");
  Add(t, "d");
  // The deleted row had ID 3. The counter goes on from the highest number ever given, not from the
  // highest left in the table.
  EXPECT_EQ(t->FieldByName("ID")->AsInteger(), 4);
  // Emptying the table removes the rows but not the counter, so the next row gets 5 and not 1.
  t->EmptyTable();
  EXPECT_TRUE(t->IsEmpty());
  Add(t, "e");
  EXPECT_EQ(t->FieldByName("ID")->AsInteger(), 5);
  // The table is emptied again first, since a row was just added; Delete then has no row to act
  // on.
  EXPECT_THROW((t->EmptyTable(), t->Delete()), EDatabaseError);
}

TEST_F(Db, AnExclusiveTableCannotBeOpenedByAnotherProcess) {
  TTable* t = Table("People.DB");
  t->Exclusive = true;
  t->Open();
  Add(t, "held");
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // A failed expectation in the child would not reach the parent's test result, so the child
  // reports through its exit code.
  if (pid == 0) {
    int code = 0;
    try {
      // The table is a local without an owner, so it is destroyed at the end of the try block,
      // before the child exits.
      TTable other(nullptr);
      other.DatabaseName = dir.str();
      other.TableName = "People.DB";
      other.Open();
      code = 1;
    } catch (const EDatabaseLocked& e) {
      String text = e.what();
      // The text must both name the table and say that another program uses it; an error with only
      // one of these gives 2.
      code = text.find("People.DB") != String::npos && text.find("används av ett annat program") != String::npos ? 0 : 2;
    } catch (const EDatabaseError&) {
      code = 2;
    }
    // Leaves without running the destructors copied from the parent, which would otherwise clean
    // up the temporary folder the parent still uses.
    _exit(code);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // The exit code has a meaning only if the child ended normally, so this is tested first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the second process opened the table; 2: the error did not name the lock";
  t->Close();
  // Once closed, anyone may open it.
  TComponent other;
  TTable* again = Table("People.DB", &other);
  again->Exclusive = true;
  EXPECT_NO_THROW(again->Open());
}

TEST_F(Db, RequiredLengthAndTypeChecksRefuseWithAClearError) {
  TTable* t = Table("People.DB");
  t->Open();
  t->Append();
  try {
    t->Post();
    FAIL() << "posted without a required value";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Fältet 'LastName' måste ha ett värde. Fyll i det och försök igen.");
  }
  // The refused post keeps the new row open; the same row is filled in and posted further down.
  EXPECT_EQ(t->State(), dsInsert);
  TField* last = t->FieldByName("LastName");
  try {
    // One character more than the field's 32.
    last->SetAsString(String(33, 'x'));
    FAIL() << "took 33 characters";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(),
                 "Texten i fältet 'LastName' är för lång: fältet rymmer högst 32 tecken. Korta texten och försök igen.");
  }
  String wide;
  for (int i = 0; i < 32; ++i) wide += "å";  // 64 bytes, 32 characters
  last->SetAsString(wide);
  EXPECT_THROW(t->FieldByName("N")->SetAsString("12a"), EConvertError);
  // Sixty-one minutes is not a time, so this is a conversion error and not a value outside the
  // field's range.
  EXPECT_THROW(t->FieldByName("T")->SetAsString("00:61:00"), EConvertError);
  // The ID is given by the table and cannot be set by hand, not even in a new row.
  EXPECT_THROW(t->FieldByName("ID")->SetAsInteger(7), EDatabaseError);
  t->Post();
  // All 32 characters come back, so the limit counts characters and cuts nothing at 32 bytes.
  EXPECT_EQ(last->AsString(), wide);
  EXPECT_THROW(last->SetAsString("x"), EDatabaseError);  // not in edit
  EXPECT_THROW(t->FieldByName("Missing"), EDatabaseError);
  EXPECT_EQ(t->FindField("Missing"), nullptr);
}

// Each kind of field holds what its kind holds and refuses the rest, by
// every way a value comes in, naming the field and the limit; a refused
// value leaves the field as it was.
TEST_F(Db, AFieldRefusesAValueItsKindCannotHoldNamingTheLimit) {
  CreateTableFile(dir.str() + "/Kinds.DB", {"Kinds",
                                            {{"ID", ftAutoInc},
                                             {"Small", ftSmallint},
                                             {"Whole", ftInteger},
                                             {"Name", ftString, 8},
                                             {"Weight", ftFloat},
                                             {"Amount", ftCurrency},
                                             {"Span", ftTime}},
                                            {}});
  TTable* t = Table("Kinds.DB");
  t->Open();
  t->Append();
  // A case without a held text must be refused with an error containing the message. The values
  // lie close to the limits: 86400000 milliseconds is 24 × 60 × 60 × 1000, the first value past
  // the day. 1,50000 is taken because its extra decimals are zeros, while 0,00001 needs a fifth
  // decimal and is refused.
  const struct Case {
    const char* field;
    std::function<void(TField*)> set;
    const char* held;     // as the field gives it back; empty: refused
    const char* message;  // the refusal's, with the field's name
  } cases[] = {
      {"Small", [](TField* f) { f->SetAsString(" -32768 "); }, "-32768", nullptr},
      {"Small", [](TField* f) { f->SetAsString("40000"); }, nullptr,
       "Värdet 40000 ryms inte i fältet 'Small': fältet rymmer heltal från -32768 till 32767. Rätta värdet och försök igen."},
      {"Small", [](TField* f) { f->SetAsInteger(-32769); }, nullptr, "heltal från -32768 till 32767"},
      {"Whole", [](TField* f) { f->SetAsString("+2147483647"); }, "2147483647", nullptr},
      {"Whole", [](TField* f) { f->SetAsInteger(2147483648LL); }, nullptr, "heltal från -2147483648 till 2147483647"},
      {"Whole", [](TField* f) { f->SetAsFloat(1e12); }, nullptr, "heltal från -2147483648 till 2147483647"},
      {"Whole", [](TField* f) { f->SetAsString("123456789012345678901234"); }, nullptr,
       "Värdet 123456789012345678901234 ryms inte i fältet 'Whole'"},
      {"Name", [](TField* f) { f->SetAsString("ÅÄÖåäöéü"); }, "ÅÄÖåäöéü", nullptr},
      {"Name", [](TField* f) { f->SetAsString("Åsa Bergman"); }, nullptr,
       "Texten i fältet 'Name' är för lång: fältet rymmer högst 8 tecken. Korta texten och försök igen."},
      {"Weight", [](TField* f) { f->SetAsString("1,5e300"); }, "1.5e+300", nullptr},
      {"Weight", [](TField* f) { f->SetAsString("-1e309"); }, nullptr, "decimaltal från -1,7E308 till 1,7E308"},
      {"Weight", [](TField* f) { f->SetAsFloat(HUGE_VAL); }, nullptr, "decimaltal från -1,7E308 till 1,7E308"},
      {"Amount", [](TField* f) { f->SetAsString("-99999999999999,9999"); }, "-99999999999999.9999", nullptr},
      {"Amount", [](TField* f) { f->SetAsString("1,50000"); }, "1.5", nullptr},
      {"Amount", [](TField* f) { f->SetAsString("0,00001"); }, nullptr,
       "Beloppet 0,00001 ryms inte i fältet 'Amount': fältet rymmer belopp med högst 14 siffror före "
       "decimaltecknet och 4 efter. Rätta beloppet och försök igen."},
      {"Amount", [](TField* f) { f->SetAsFloat(1e15); }, nullptr, "högst 14 siffror före decimaltecknet"},
      {"Span", [](TField* f) { f->SetAsString("23:59:59"); }, "23:59:59", nullptr},
      {"Span", [](TField* f) { f->SetAsString("24:00:00"); }, nullptr,
       "Tiden 24:00:00 ryms inte i fältet 'Span': fältet rymmer tider från 00:00:00 till 23:59:59. Rätta tiden och "
       "försök igen."},
      {"Span", [](TField* f) { f->SetAsString("9999999999:00"); }, nullptr, "tider från 00:00:00 till 23:59:59"},
      {"Span", [](TField* f) { f->SetValue(Variant(86400000LL)); }, nullptr, "tider från 00:00:00 till 23:59:59"},
  };
  for (const Case& c : cases) {
    TField* f = t->FieldByName(c.field);
    SCOPED_TRACE(String(c.field) + " " + (c.held ? c.held : c.message));
    // Several cases use the same field, so it is cleared to keep an earlier case's value from
    // passing as this one's.
    f->Clear();
    if (c.held) {
      c.set(f);
      EXPECT_EQ(f->AsString(), c.held);
      continue;
    }
    // A known value is put in first, to show below that the refusal left it alone.
    f->SetAsString("1");
    try {
      c.set(f);
      ADD_FAILURE() << "held " << f->AsString();
    } catch (const EFieldRangeError& e) {
      EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
      // A control names the field by its own title.
      EXPECT_NE(e.Named("Ordning").Message().find("fältet 'Ordning'"), std::string::npos);
    }
    // A time field reads the text 1 as one hour, so its kept value comes back in the time form.
    EXPECT_EQ(f->AsString(), String(c.field) == "Span" ? "01:00:00" : "1");
  }
  // Texts that are no values stay conversion errors.
  EXPECT_THROW(t->FieldByName("Weight")->SetAsString("inf"), EConvertError);
  // 12a is no number at all, so the error is about the text and not about the field's limits.
  EXPECT_THROW(t->FieldByName("Small")->SetAsString("12a"), EConvertError);
  EXPECT_THROW(t->FieldByName("Amount")->SetAsString("1,2,3"), EConvertError);
  t->Cancel();
}

TEST_F(Db, APostIsOnDiskWhenItReturnsWithExactMoneyAndTimes) {
  {
    TTable* t = Table("People.DB");
    t->Open();
    t->Append();
    t->FieldByName("LastName")->SetAsString("Berg");
    t->FieldByName("Fee")->SetAsString("0,70");
    t->FieldByName("T")->SetAsString("00:02:30");
    t->Post();
    // No close: another connection must see the row now.
    TComponent other;
    TTable* reader = Table("people.db", &other);
    reader->Open();
    ASSERT_EQ(reader->RecordCount(), 1);
    // Money is held in whole ten-thousandths: 0,70 is 7000, with no rounding on the way.
    EXPECT_EQ(reader->FieldByName("Fee")->AsCurrency(), 7000);
    EXPECT_EQ(reader->FieldByName("Fee")->AsString(), "0.7");
    // Times are held in milliseconds: 2 × 60000 + 30 × 1000 = 150000.
    EXPECT_EQ(reader->FieldByName("T")->Value().AsInteger(), 150000);
    TField* time = reader->FieldByName("T");
    time->DisplayFormat = "hh:nn:ss";
    EXPECT_EQ(time->DisplayText(), "00:02:30");
    // A field never given a value is stored as null, not as 0.
    EXPECT_TRUE(reader->FieldByName("N")->IsNull());
  }
  // A program that stops right after a Post, closing nothing, leaves the row.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Nothing deletes this owner, so neither the table nor its connection is closed before the
    // process ends. The row must be on disk from the post alone.
    auto* t = Table("People.DB", new TComponent);
    t->Exclusive = true;
    t->Open();
    Add(t, "Holm", "", 7);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  TComponent later;
  TTable* reopened = Table("People.DB", &later);
  reopened->Open();
  EXPECT_EQ(Walk(reopened), (std::vector<String>{"Berg", "Holm"}));
  // The walk ended on the last row, Holm, so this reads the value the other process stored.
  EXPECT_EQ(reopened->FieldByName("N")->AsInteger(), 7);
}

TEST_F(Db, AnEditOfARowDeletedMeanwhileIsRefused) {
  TTable* t = Table("People.DB");
  t->Open();
  Add(t, "gone");
  TComponent other;
  TTable* second = Table("People.DB", &other);
  // The second table opens on the row while it still exists and keeps its own copy for the edit.
  second->Open();
  second->Edit();
  second->FieldByName("N")->SetAsInteger(5);
  t->Delete();
  // The update finds no row to change. It must fail, because a silent success would lose the
  // user's input.
  EXPECT_THROW(second->Post(), EDatabaseError);
  // The edit stays open after the refusal, as with other posts that fail.
  EXPECT_EQ(second->State(), dsEdit);
}

TEST_F(Db, BookmarksAndLocate) {
  TTable* t = Table("People.DB");
  t->Open();
  Add(t, "a", "x", 1);
  Add(t, "b", "y", 2);
  Add(t, "c", "y", 3);
  t->First();
  t->Next();
  TBookmark b = t->GetBookmark();
  t->Last();
  EXPECT_TRUE(t->Eof());
  // Both fields must match: Y fits the rows b and c, and N = 3 leaves only c.
  EXPECT_TRUE(t->Locate("Org;N", {"Y", 3}, loCaseInsensitive));
  EXPECT_EQ(t->FieldByName("LastName")->AsString(), "c");
  EXPECT_FALSE(t->Locate("Org", {"Y"}));  // letter case counts without the option
  EXPECT_EQ(t->Lookup("N", {1}, "LastName").AsString(), "a");
  EXPECT_EQ(t->FieldByName("LastName")->AsString(), "c");  // Lookup does not move
  t->GotoBookmark(b);
  EXPECT_EQ(t->FieldByName("LastName")->AsString(), "b");
  // The bookmark points at this row, so it can no longer be used once the row is gone.
  t->Delete();
  EXPECT_FALSE(t->BookmarkValid(b));
  EXPECT_THROW(t->GotoBookmark(b), EDatabaseError);
  t->First();
  EXPECT_TRUE(t->Bof());
  t->Prior();
  EXPECT_TRUE(t->Bof());
  // Only a and c are left and the cursor is on a. The move stops at the end and returns the one
  // row it really moved, not the five asked for.
  EXPECT_EQ(t->MoveBy(5), 1);
  EXPECT_TRUE(t->Eof());
}

TEST_F(Db, LocateOfExactDataFieldsSearchesStorageNotEveryRow) {
  TTable* t = Table("People.DB");
  new TField(t, "ID", ftAutoInc);
  new TField(t, "LastName", ftString, 32);
  new TField(t, "Org", ftString, 16);
  new TField(t, "N", ftInteger);
  auto* loud = new TField(t, "Loud", ftString, 40, fkCalculated);
  int calculations = 0;
  t->OnCalcFields = [&](TDataSet* ds) {
    ++calculations;
    loud->SetAsString(UpperCase(ds->FieldByName("LastName")->AsString()));
  };
  t->Open();
  {
    // One commit for all 300 rows, instead of one for every post.
    TDbTransaction transaction(t);
    // Even numbers get jämn and odd ones udda, so a search on Org alone has 150 matches and the
    // order decides which is found.
    for (int i = 0; i < 300; ++i) Add(t, "p" + IntToStr(i), i % 2 ? "udda" : "jämn", i);
    transaction.Commit();
  }
  t->SetIndexName("byOrgLast");
  struct Case {
    String fields;
    std::vector<Variant> values;
    TLocateOptions options;
    const char* found;  // LastName, or null for none
  } cases[] = {
      {"N", {250}, 0, "p250"},
      {"N", {"17"}, 0, "p17"},             // a text converted to the field's kind
      {"Org;N", {"udda", 3}, 0, "p3"},
      {"Org", {"UDDA"}, 0, nullptr},       // letter case counts without the option
      {"Org", {"UDDA"}, loCaseInsensitive, "p1"},  // first in the index order: udda, p1
      {"Org", {"jämn"}, 0, "p0"},
      {"N", {1000}, 0, nullptr},
      {"Loud", {"P42"}, 0, "p42"},          // a calculated field is compared row by row
  };
  for (const Case& c : cases) {
    // The cursor is moved before the count is cleared, so the calculation for the first row is not
    // charged to the search.
    t->First();
    calculations = 0;
    const bool found = t->Locate(c.fields, c.values, c.options);
    EXPECT_EQ(found, c.found != nullptr) << c.fields;
    if (c.found) {
      EXPECT_EQ(t->FieldByName("LastName")->AsString(), c.found) << c.fields;
    }
    // Only the row moved to is calculated when storage searches.
    if (c.options == 0 && c.fields != "Loud") {
      // With 300 rows, a search that went through the table would give a far higher count. Loud
      // and the search that ignores letter case are not held to this bound.
      EXPECT_LE(calculations, 1) << c.fields;
    }
  }
  // The first of several matches in the current order.
  t->SetIndexName("byLastName");
  // The cursor may stand on any row before the call; the search still begins from the first in the
  // order.
  ASSERT_TRUE(t->Locate("Org", {"udda"}));
  EXPECT_EQ(t->FieldByName("LastName")->AsString(), "p1");
  // A filter is kept: a row outside it is not found.
  t->OnFilterRecord = [](TDataSet* ds, bool& accept) { accept = ds->FieldByName("N")->AsInteger() < 100; };
  t->SetFiltered(true);
  // The row with 150 exists, but the filter lets through only numbers below 100; 99 is the last
  // one inside.
  EXPECT_FALSE(t->Locate("N", {150}));
  EXPECT_TRUE(t->Locate("N", {99}));
}

TEST_F(Db, WithTheControlsOffCalculatedFieldsWaitUntilRead) {
  TTable* people = Table("People.DB");
  new TField(people, "ID", ftAutoInc);
  new TField(people, "LastName", ftString, 32);
  new TField(people, "N", ftInteger);
  auto* loud = new TField(people, "Loud", ftString, 40, fkCalculated);
  int calculations = 0;
  people->OnCalcFields = [&](TDataSet* ds) {
    ++calculations;
    loud->SetAsString(UpperCase(ds->FieldByName("LastName")->AsString()) + "!");
  };
  people->Open();
  for (const char* n : {"berg", "holm", "lind", "ek"}) Add(people, n);

  // A walk reading data fields and writing one does no calculation.
  people->DisableControls();
  calculations = 0;
  // Gives one list per row, its values in the order of the fields asked for. It is taken before
  // the walk, so it holds the N values as they were first stored.
  std::vector<std::vector<Variant>> stored = people->StoredValues({people->FieldByName("LastName"),
                                                                   people->FieldByName("N")});
  for (people->First(); !people->Eof(); people->Next()) {
    people->Edit();
    // Row numbers start at 1, so the four rows get 1 to 4. The last one is checked further down.
    people->FieldByName("N")->SetAsInteger(people->RecNo());
    people->Post();
  }
  // Four edits and posts and a full walk went by, and none of them needed the calculated field.
  EXPECT_EQ(calculations, 0);
  // Reading a calculated field works it out then, for the row the cursor is on.
  EXPECT_EQ(loud->AsString(), "EK!");
  EXPECT_EQ(calculations, 1);
  // Moving and reading a data field adds no calculation, so the count is still 1 until the
  // controls are enabled again.
  people->SetRecNo(2);
  EXPECT_EQ(people->FieldByName("LastName")->AsString(), "holm");
  people->EnableControls();
  // With the controls back the row is calculated as always.
  EXPECT_EQ(calculations, 2);
  EXPECT_EQ(loud->AsString(), "HOLM!");
  people->Next();
  EXPECT_EQ(loud->AsString(), "LIND!");

  ASSERT_EQ(stored.size(), 4u);
  EXPECT_EQ(stored[1][0].AsString(), "holm");
  // The stored value keeps its field's kind and is not handed out as text.
  EXPECT_TRUE(stored[1][1].IsInteger());
  EXPECT_EQ(people->StoredValues({people->FieldByName("N")})[3][0].AsInteger(), 4);
  EXPECT_EQ(people->FieldByName("LastName")->AsString(), "lind");  // the cursor stayed
  // A calculated field has no value in the file, so asking for its stored values is an error.
  EXPECT_THROW(people->StoredValues({loud}), EDatabaseError);
  // There are four rows, so 5 lies just outside the range.
  EXPECT_THROW(people->SetRecNo(5), EDatabaseError);
}

// Counts the notices a data source passes on, by kind, so that a test can tell a full change from
// a mere move of the cursor or a change of state.
struct CountingLink : TDataLink {
  int changes = 0, scrolls = 0, states = 0;
  void DataSetChanged() override { ++changes; }
  void DataSetScrolled() override { ++scrolls; }
  void EditingChanged() override { ++states; }
};

TEST_F(Db, ControlsHearOfChangesOnceEnabledAgain) {
  TTable* t = Table("People.DB");
  t->Open();
  TDataSource src(&owner);
  src.SetDataSet(t);
  // Declared after the data source it listens to, so it is destroyed first.
  CountingLink link;
  link.SetDataSource(&src);
  t->DisableControls();
  Add(t, "a");
  Add(t, "b");
  t->First();
  // Two posts and a move took place, and none of it may reach the link while the controls are off.
  EXPECT_EQ(link.changes + link.scrolls + link.states, 0);
  t->EnableControls();
  // What happened meanwhile is told as a single change, not replayed one by one.
  EXPECT_EQ(link.changes, 1);
  t->Next();
  EXPECT_EQ(link.scrolls, 1);
  t->Edit();
  EXPECT_EQ(src.State(), dsEdit);
  EXPECT_EQ(link.states, 1);
  t->Cancel();
}

TEST_F(Db, TransactionsCommitTogetherOrNotAtAll) {
  TTable* people = Table("People.DB");
  TTable* child = Table("Child.db");
  people->Open();
  child->Open();
  {
    // The transaction is begun on people but covers the write to child as well.
    TDbTransaction tr(people);
    Add(people, "kept");
    child->Append();
    child->FieldByName("Name")->SetAsString("kept");
    child->Post();
    tr.Commit();
  }
  {
    // Leaves its block without a commit, so its destructor takes back the rows of both tables.
    TDbTransaction tr(people);
    Add(people, "dropped");
    child->Append();
    child->FieldByName("Name")->SetAsString("dropped");
    child->Post();
  }
  // The tables are not refreshed first: the dropped rows must be gone from what the open tables
  // show, too.
  EXPECT_EQ(Walk(people), std::vector<String>{"kept"});
  EXPECT_EQ(Walk(child, "Name"), std::vector<String>{"kept"});
}

// A writer that joins an open transaction is stored with it or not at all;
// one that failed inside it, its failure caught on the way, makes the whole
// commit fail rather than store the rest without it. Alone, it stores
// itself; without joining, a second transaction is still refused.
TEST_F(Db, AJoinedTransactionIsStoredWithTheOpenOneOrNotAtAll) {
  TTable* people = Table("People.DB");
  TTable* child = Table("Child.db");
  people->Open();
  child->Open();
  // Writes one child row in a transaction that joins the open one, or stands alone if there is
  // none. With fail set, it throws after the post and before its commit, so the part ends
  // uncommitted.
  auto writeChild = [&](const String& name, bool fail) {
    TDbTransaction part(child, TDbTransaction::JoinOpen);
    child->Append();
    child->FieldByName("Name")->SetAsString(name);
    child->Post();
    if (fail) throw EDatabaseError("avbruten");
    part.Commit();
  };
  writeChild("alone", false);
  {
    TDbTransaction tr(people);
    Add(people, "kept");
    writeChild("kept", false);
    // Without the option to join, a second transaction is refused, and the open one can still
    // commit.
    EXPECT_THROW(TDbTransaction second(child), EDatabaseError);
    tr.Commit();
  }
  {
    TDbTransaction tr(people);
    Add(people, "dropped");
    // This part commits, but that only counts if the outer transaction does; here it does not, and
    // both rows go.
    writeChild("dropped", false);
  }
  {
    TDbTransaction tr(people);
    Add(people, "half");
    try {
      // The exception is caught here, as a careless caller might do, so only the transaction
      // itself can remember that a part of it failed.
      writeChild("half", true);
    } catch (const EDatabaseError&) {
    }
    // Committing would store the person without the child row, so the commit is refused.
    EXPECT_THROW(tr.Commit(), EDatabaseError);
  }
  for (TTable* t : {people, child}) t->Refresh();
  EXPECT_EQ(Walk(people), std::vector<String>{"kept"});
  EXPECT_EQ(Walk(child, "Name"), (std::vector<String>{"alone", "kept"}));
  // The failed part is forgotten with its transaction.
  {
    // A new transaction on the same table must not inherit the mark left by the failed part.
    TDbTransaction tr(people);
    Add(people, "later");
    tr.Commit();
  }
  EXPECT_EQ(Walk(people), (std::vector<String>{"kept", "later"}));
}

// Runs SQL on a table file directly, as another program (or an older
// version of this one) would.
struct RawFile {
  sqlite3* db = nullptr;
  explicit RawFile(const String& path) {
    // SQLite creates the file if it is missing, and the tests of older tables use this to build
    // theirs from nothing.
    sqlite3_open(path.c_str(), &db);
    // Older files were written with their indexes in this order.
    sqlite3_create_collation(db, "SWEDISH", SQLITE_UTF8, nullptr,
                             [](void*, int na, const void* a, int nb, const void* b) {
                               // SQLite gives the texts with their lengths and without a closing
                               // zero, so both are built from pointer and size.
                               return AnsiCompareText(String(static_cast<const char*>(a), size_t(na)),
                                                      String(static_cast<const char*>(b), size_t(nb)));
                             });
  }
  ~RawFile() { sqlite3_close(db); }
  void Exec(const String& sql) {
    char* err = nullptr;
    // A failed statement ends only this method; the calling test goes on.
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "") << " in " << sql;
  }
  // Gives the first column of the first row as text. A null, or a result without rows, comes back
  // as an empty string.
  String Single(const String& sql) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    String r;
    // The text belongs to the statement and is gone once that is finalized, so it is copied first.
    if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
      r = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    return r;
  }
};

TEST_F(Db, TextThatLooksLikeANumberIsKeptAsTyped) {
  TTable* t = Table("People.DB");
  t->Open();
  // Any of these would change if taken for a number: 007 would become 7, 1e3 would become 1000 and
  // 1.10 would become 1.1.
  const std::vector<String> texts = {"007", "0101011234", "1e3", "9e999", "1.10", " 12 ", "-0"};
  for (const String& text : texts) Add(t, text, text);
  // Run on the table as filled and again after it is reopened, so that both the open table and the
  // stored file are tested.
  auto check = [&](TTable* table) {
    EXPECT_EQ(Walk(table, "LastName"), texts);
    EXPECT_EQ(Walk(table, "Org"), texts);
    EXPECT_TRUE(table->Locate("LastName", {"007"}));
    EXPECT_EQ(table->FieldByName("Org")->AsString(), "007");
    EXPECT_TRUE(table->Locate("Org", {"1.10"}));
    // As numbers 7 and 007 are equal; as texts they are not.
    EXPECT_FALSE(table->Locate("LastName", {"7"}));
  };
  check(t);
  t->Close();
  t->Open();
  check(t);
  t->Close();
  RawFile raw(dir.str() + "/People.DB");
  // Asks SQLite for the kind each value was stored as, which reading the values as text would
  // hide.
  EXPECT_EQ(raw.Single("SELECT count(*) FROM People WHERE typeof(LastName)<>'text' OR typeof(Org)<>'text'"), "0");
}

TEST_F(Db, OldTextColumnsAreConvertedInPlaceKeepingEveryRowAndId) {
  String path = dir.str() + "/Old.db";
  {
    RawFile raw(path);
    // SQLite does not know ALPHA as a text type and gives the column a numeric leaning, so '007'
    // is stored as the number 7. Row 5 is added and deleted to leave the ID counter ahead of the
    // highest row left.
    raw.Exec(
        "CREATE TABLE \"Old\" (\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT, \"LastName\" ALPHA(32) NOT NULL, "
        "\"Org\" ALPHA(16), \"N\" LONGINT);"
        "CREATE INDEX \"byLastName\" ON \"Old\" (\"LastName\" COLLATE SWEDISH);"
        "INSERT INTO Old (LastName, Org, N) VALUES ('007', '1e3', 1), ('0101011234', '9e999', 2),"
        " ('1.10', 'Kommun A', 3), ('Berg', NULL, 4), ('gone', NULL, 5);"
        "DELETE FROM Old WHERE ID=5;");
    // The old type turned the number-like texts into numbers.
    EXPECT_EQ(raw.Single("SELECT typeof(LastName) FROM Old WHERE ID=1"), "integer");
  }
  // A log without a key keeps its rows in the order appended.
  String logPath = dir.str() + "/Log.db";
  {
    RawFile raw(logPath);
    // The values are in no sorted order, so a conversion that copied the rows in another order
    // would show.
    raw.Exec(
        "CREATE TABLE \"Log\" (\"What\" ALPHA(16) NOT NULL);"
        "INSERT INTO Log VALUES ('3'), ('b'), ('1'), ('a');");
  }

  // True means the file was converted. The second call on the same file finds text columns and has
  // nothing to do.
  ASSERT_TRUE(UpgradeTextColumns(path));
  ASSERT_TRUE(UpgradeTextColumns(logPath));
  EXPECT_FALSE(UpgradeTextColumns(path));  // once only

  TTable* t = Table("Old.db");
  t->Open();
  // Leading zeros the old files had already dropped cannot come back.
  EXPECT_EQ(Walk(t, "ID"), (std::vector<String>{"1", "2", "3", "4"}));
  // The conversion keeps what the file held, not what was once typed: 0101011234 had already
  // become 101011234.
  EXPECT_EQ(Walk(t, "LastName"), (std::vector<String>{"7", "101011234", "1.1", "Berg"}));
  // 1e3 had become 1000 and 9e999 infinity. Kommun A never looked like a number and is unchanged,
  // and the null reads as an empty text.
  EXPECT_EQ(Walk(t, "Org"), (std::vector<String>{"1000", "inf", "Kommun A", ""}));
  EXPECT_EQ(Walk(t, "N"), (std::vector<String>{"1", "2", "3", "4"}));
  // The size, the required mark and the index must survive the rebuilding of the column.
  EXPECT_EQ(t->FieldByName("LastName")->Size(), 32);
  EXPECT_TRUE(t->FieldByName("LastName")->Required);
  EXPECT_EQ(t->IndexNames(), std::vector<String>{"byLastName"});
  // From now on texts stay texts, and deleted ids are still not reused.
  t->Append();
  t->FieldByName("LastName")->SetAsString("007");
  t->Post();
  // The highest row left is 4, but 5 was given once, so the next ID is 6.
  EXPECT_EQ(t->FieldByName("ID")->AsInteger(), 6);
  t->Close();
  TTable* log = Table("Log.db");
  log->Open();
  EXPECT_EQ(Walk(log, "What"), (std::vector<String>{"3", "b", "1", "a"}));

  RawFile raw(path);
  EXPECT_EQ(raw.Single("SELECT LastName FROM Old WHERE ID=6"), "007");
  EXPECT_EQ(raw.Single("SELECT count(*) FROM Old WHERE typeof(LastName)<>'text'"), "0");
  EXPECT_EQ(raw.Single("PRAGMA integrity_check"), "ok");
}

TEST_F(Db, ARowThatCannotBeReadIsReportedNotHandedOutBlank) {
  String path = dir.str() + "/child.db";
  {
    RawFile raw(path);
    // The hex text of 10000 zero bytes is 20000 characters, far more than a 4096-byte page holds,
    // so the value runs on through overflow pages. Direct SQL is needed, as the field itself takes
    // only 16 characters.
    raw.Exec("INSERT INTO Child (ParentID, Name) VALUES (1, 'a'), (1, replace(hex(zeroblob(10000)), '0', 'Q')), (1, 'c')");
  }
  // Break the chain of the long text's overflow pages, as a damaged disk would.
  String bytes = testsupport::ReadFile(path);
  size_t page = 4096, at = String::npos;
  // An overflow page begins with the four-byte number of the next page and its content follows. A
  // run of Q starting at offset 4 of a page is therefore such content, and the link lies just
  // before it.
  for (size_t i = bytes.find("QQQQ"); i != String::npos; i = bytes.find("QQQQ", i + 1))
    if (i % page == 4) {
      at = i - 4;
      break;
    }
  ASSERT_NE(at, String::npos);
  // The link now points to a page number far beyond the end of the file, so the rest of the text
  // cannot be fetched.
  bytes.replace(at, 4, "\x7F\xFF\xFF\xFF");
  testsupport::WriteFile(path, bytes);

  TTable* t = Table("child.db");
  t->Open();
  // The table opens and its first row reads well; the damage concerns the second row alone.
  EXPECT_EQ(t->FieldByName("Name")->AsString(), "a");
  try {
    t->Next();
    FAIL() << "the damaged row was handed out as '" << t->FieldByName("Name")->AsString() << "'";
  } catch (const EDatabaseError& e) {
    String text = e.what();
    EXPECT_NE(text.find("child.db"), String::npos) << text;
    // The message must say which row is unreadable, counted from 1, besides naming the file.
    EXPECT_NE(text.find("Rad 2"), String::npos) << text;
    EXPECT_NE(text.find("skadad"), String::npos) << text;
  }
}

TEST_F(Db, AFieldAddedInPlaceKeepsEveryRow) {
  TTable* t = Table("People.DB");
  t->Open();
  Add(t, "a");
  Add(t, "b");
  // The field is added while the table is open and holds rows; those rows get null in it.
  t->AddField({"Extra", ftInteger});
  ASSERT_NE(t->FindField("Extra"), nullptr);
  EXPECT_EQ(Walk(t, "ID"), (std::vector<String>{"1", "2"}));
  EXPECT_TRUE(t->FieldByName("Extra")->IsNull());
  // A table given fields that its file lacks does not open, and says why.
  TComponent other;
  TTable* old = Table("Child.db", &other);
  // Giving one field means the table expects just that one, and the file has no such column.
  new TField(old, "Missing", ftInteger);
  try {
    old->Open();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_NE(String(e.what()).find("Missing"), String::npos);
  }
  // A failed opening leaves the table closed, not half open.
  EXPECT_FALSE(old->Active());
  // Opening a table whose file does not exist is an error; no empty table is shown in its place.
  EXPECT_THROW(Table("Nothing.db")->Open(), EDatabaseError);
}

}  // namespace
