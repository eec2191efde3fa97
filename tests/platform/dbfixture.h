/*
 * Each SetUp runs its base's SetUp first, then creates a table file in a temporary directory,
 * opens and fills it through one TTable, and only then attaches a TDataSource. A test places its
 * controls on the form, points them at that source and moves or edits the shared table. Stored
 * opens a second TTable on the same file, so a check sees what was posted and not the row being
 * edited.
 */
#pragma once
// A form over an agenda-like table, for the data-aware control tests.
#include <cstdlib>

#include "platform/data/db.h"
#include "platform/dataaware/dbgrids.h"
#include "tests/platform/winharness.h"
#include "tests/support/testsupport.h"

namespace dbfixture {

class DataFormTest : public winharness::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    CreateTableFile(dir.str() + "/Agenda.DB", {"Agenda",
                                               {{"MatterID", ftAutoInc},
                                                {"MatterOrderNumber", ftInteger},
                                                {"Matter", ftString, 40}},
                                               {}});
    table = new TTable(form);
    table->DatabaseName = dir.str();
    table->TableName = "Agenda.DB";
    table->Open();
    // The order numbers follow the order of appending, so row index 1 in Stored is "Minutes" with
    // MatterOrderNumber 2. MatterID is left unset, being an ftAutoInc field.
    for (auto [n, m] : {std::pair{1, "Opening"}, {2, "Minutes"}, {3, "Budget"}, {4, "Closing"}}) {
      table->Append();
      table->FieldByName("MatterOrderNumber")->SetAsInteger(n);
      table->FieldByName("Matter")->SetAsString(m);
      table->Post();
    }
    // Appending leaves the table on "Closing"; tests count on starting at "Opening".
    table->First();
    source = new TDataSource(form);
    source->SetDataSet(table);
  }

  // What is stored, read through a table of its own.
  std::vector<String> Stored(const String& field = "Matter") {
    // Owns the second table, which goes when this leaves scope at the return, so the file is not
    // held open between calls.
    TComponent other;
    auto* t = new TTable(&other);
    t->DatabaseName = dir.str();
    t->TableName = "Agenda.DB";
    t->Open();
    std::vector<String> out;
    // Values come back as text in table order: MatterOrderNumber gives "1" for the first row, not
    // the integer 1.
    for (t->First(); !t->Eof(); t->Next()) out.push_back(t->FieldByName(field)->AsString());
    return out;
  }

  static void Save(const QImage& img, const char* name) {
    // Without VR_GRAB_DIR nothing is written, and a failed save does not fail the test.
    if (const char* out = std::getenv("VR_GRAB_DIR")) img.save(QString(out) + "/" + name);
  }

  testsupport::TempDir dir;
  TTable* table = nullptr;
  TDataSource* source = nullptr;
};

// The form holding a data grid over the table, its key column hidden.
class GridFormTest : public DataFormTest {
protected:
  void SetUp() override {
    DataFormTest::SetUp();
    // Leaves room for the grid, which from 8, 8 reaches 408 across and 208 down.
    form->SetBounds(10, 10, 420, 260);
    table->FieldByName("MatterID")->Visible = false;
    grid = winharness::Place<TDBGrid>(form, form, 8, 8, 400, 200);
    grid->SetDataSource(source);
  }
  TDBGrid* grid = nullptr;
};

// A form over a one-row table with a field of each kind the program's
// tables use.
class KindsFormTest : public winharness::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    CreateTableFile(dir.str() + "/Kinds.DB", {"Kinds",
                                              {{"ID", ftAutoInc},
                                               {"Small", ftSmallint},
                                               {"Whole", ftInteger},
                                               {"Name", ftString, 8},
                                               {"Org", ftString, 8},
                                               {"Weight", ftFloat},
                                               {"Amount", ftCurrency},
                                               {"Span", ftTime}},
                                              {}});
    table = new TTable(form);
    table->DatabaseName = dir.str();
    table->TableName = "Kinds.DB";
    table->Open();
    table->FieldByName("ID")->Visible = false;
    table->Append();
    // Setting everything as text lets one loop fill every kind of field. The values differ from
    // those the tests type, such as 7 against -32768 in Small, so a post that stored nothing would
    // show.
    for (auto [f, v] : {std::pair{"Small", "7"}, {"Whole", "7"}, {"Name", "Ada"}, {"Org", "Nord"}, {"Weight", "1"},
                        {"Amount", "1"}, {"Span", "00:01:00"}})
      table->FieldByName(f)->SetAsString(v);
    table->Post();
    source = new TDataSource(form);
    source->SetDataSet(table);
  }
  // What the table holds, read through a table of its own.
  String Stored(const String& field) {
    TComponent other;
    auto* t = new TTable(&other);
    t->DatabaseName = dir.str();
    t->TableName = "Kinds.DB";
    t->Open();
    // Reads the row the table stands on after Open, which is enough while there is only one.
    return t->FieldByName(field)->AsString();
  }

  testsupport::TempDir dir;
  TTable* table = nullptr;
  TDataSource* source = nullptr;
};

}  // namespace dbfixture
