// The delegate editor over 10,000 delegates: opening it (show, first
// paint), switching the sort order, setting a filter and scrolling a page,
// each with the grid repainted (goal: under 100 ms each), and one full
// repaint of the delegate grid (goal: under 8 ms). Runs headless.
#include <QApplication>
#include <QElapsedTimer>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/benchdelegates.h"
#include "bench/benchsupport.h"
#include "database/DataModule1.h"
#include "database/DatabaseSchema.h"
#include "database/EditDatabase.h"
#include "database/dbfolders.h"
#include "engine/regstri.h"
#include "platform/runtime/classes.h"
#include "platform/dataaware/dbgrids.h"
#include "platform/visual/menus.h"
#include "platform/visual/stdctrls.h"

namespace {

// Used for the delegates, the list tables and the filter choices alike, so that each name a
// delegate carries, "Organisation 1" to "Organisation 40" for instance, has its row in the list.
// As 8 divides 40, the delegates of one organisation all share one function.
const int Organisations = 40, Functions = 8, Regions = 12, FeeTypes = 3;

using bench::Exec;
using bench::OpenFile;

void FillDelegates(const std::string& file, int rows) {
  bench::FillDelegates(file, rows, Organisations, Functions, Regions, FeeTypes);
}

// A list table's rows, straight into its file.
void FillList(const std::string& file, const char* table, const char* field, const char* prefix, int n) {
  // Opened with the Swedish collation, without which SQLite refuses to write to an index that uses
  // it.
  sqlite3* db = OpenFile(file);
  Exec(db, "BEGIN");
  // Rows are numbered from 1, like the names FillDelegates writes. The texts go into the SQL as
  // they are, so a prefix must not contain a single quote.
  for (int i = 0; i < n; ++i)
    Exec(db, std::string("INSERT INTO \"") + table + "\" (\"" + field + "\") VALUES ('" + prefix + " " +
                 std::to_string(i + 1) + "')");
  Exec(db, "COMMIT");
  sqlite3_close(db);
}

// Times everything inside `step`, so preparation that should not count must be done before the
// call. Runs are numbered from 0, and the steps use the number to choose something new each time.
std::vector<double> Times(int runs, const std::function<void(int run)>& step) {
  std::vector<double> ms;
  for (int run = 0; run < runs; ++run) {
    QElapsedTimer t;
    t.start();
    step(run);
    ms.push_back(t.nsecsElapsed() / 1e6);
  }
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const std::filesystem::path dir = bench::TempFolder("delegate_editor");
  std::filesystem::create_directories(dir / "config");
  // Points the settings at this run's folder, and must happen before they are opened below. The 1
  // replaces any value already set, so the user's own settings are not touched.
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  QApplication app(argc, argv);
  bench::NoteSanitizerBuild();
  const int rows = 10000;
  const std::string folder = (dir / "DB_Standard").string();
  std::filesystem::create_directories(folder);
  WriteTemplateFolder(folder, DelegateDatabaseTables());
  // The table files must exist by now; these calls only add rows to them.
  FillDelegates(folder + "/Delegate.DB", rows);
  FillList(folder + "/Organisation.db", "Organisation", "OrganisationName", "Organisation", Organisations);
  FillList(folder + "/Function.db", "Function", "FunctionName", "Funktion", Functions);
  FillList(folder + "/Region.db", "Region", "RegionName", "Valkrets", Regions);
  FillList(folder + "/FeeType.db", "FeeType", "FeeName", "Arvode", FeeTypes);
  OpenSettingsRegistry();

  TDatabaseFolders folders;
  folders.DatabaseRoot = dir.string();
  folders.DatabaseList.Add("Standard");
  folders.DatabaseList.Add("\\DB_Standard");
  folders.DatabasePath = folder;
  // Made and opened before the editor, and deleted after it.
  DM1 = new TDM1(nullptr);
  DM1->Folders = &folders;
  DM1->PrinterCount = [] { return 0; };
  DM1->DataModuleCreate();

  std::printf("delegate_editor: the editor over %d delegates; goals: open, sort, filter, page < 100 ms; "
              "repaint < 8 ms\n",
              DM1->DelegateCount());
  QElapsedTimer made;
  // Building the form is timed apart, since the opening below shows a form that already exists.
  made.start();
  EditDelegateForm = new TEditDelegateForm(nullptr);
  std::printf("  made at start (not counted in the opening): %.2f ms\n", made.nsecsElapsed() / 1e6);
  TEditDelegateForm* f = EditDelegateForm;
  f->SetBounds(0, 0, 1280, 900);
  TDBGrid* grid = f->DelegateDBGrid;
  // Repaints the whole grid before returning, so that the painting falls inside the time of the
  // step that calls it.
  auto paint = [grid] {
    grid->Invalidate();
    grid->Update();
  };

  // As the operator opens it: hidden, then shown with its page, its refresh
  // and fee cache, and painted.
  std::vector<double> open;
  for (int run = 0; run < 10; ++run) {
    // Hidden, and the messages handled, before the clock starts, so each run measures a full
    // showing.
    f->Hide();
    Application->ProcessMessages();
    QElapsedTimer t;
    t.start();
    f->Show();
    paint();
    open.push_back(t.nsecsElapsed() / 1e6);
  }
  bench::Report("open (show, refresh, fee cache, first paint)", open);

  f->UseSortingMenu->Click();
  TMenuItem* sorts[] = {f->Sorting1, f->Sorting2, f->Sorting3, f->Sorting4, f->Sorting5, f->Sorting6, f->Sorting7};
  bench::Report("switch the sort order and repaint", Times(21, [&](int run) {
           // The 21 runs go through the seven orders three times, and no run picks the order of
           // the one before.
           sorts[run % 7]->Click();
           paint();
         }));

  f->UseFilterCheckBox->SetChecked(true);
  paint();
  bench::Report("set an organisation filter and repaint", Times(20, [&](int run) {
           // Item 0 is passed over; the 20 runs choose items 1 to 20, a different one each time.
           f->FilterOrganisationComboBox->SetItemIndex(1 + run % Organisations);
           // The handler is called directly, after the index is set, because it is to work with
           // the new choice.
           f->FilterOrganisationComboBoxChange(f->FilterOrganisationComboBox);
           paint();
         }));
  // Every organisation has 10,000 / 40 = 250 delegates, a figure to hold the count against.
  std::printf("  rows under the filter: %d\n", DM1->DelegateTable->RecordCount());
  bench::Report("switch the filter on (all three lists chosen) and repaint", Times(10, [&](int run) {
           // Switched off while the function and region are changed, so that switching it on
           // applies all the choices at once. The organisation stays as the last run above left
           // it. Switching off is part of the measured time.
           f->UseFilterCheckBox->SetChecked(false);
           f->FilterFunctionComboBox->SetItemIndex(1 + run % Functions);
           f->FilterRegionComboBox->SetItemIndex(1 + run % Regions);
           f->UseFilterCheckBox->SetChecked(true);
           paint();
         }));
  // The scrolling below is to run over all the delegates, not a filtered few.
  f->UseFilterCheckBox->SetChecked(false);
  paint();

  // Starts from the top, since the steps above may have left the cursor anywhere; 30 pages down
  // then have rows ahead of them.
  DM1->DelegateTable->First();
  bench::Report("page down and repaint", Times(30, [&](int) {
           grid->Perform(WM_VSCROLL, SB_PAGEDOWN, 0);
           paint();
         }));
  bench::Report("full repaint of the delegate grid", Times(30, [&](int) { paint(); }));
  std::printf("  grid %d x %d, lines shown: %d\n", grid->Width(), grid->Height(),
              (grid->ClientHeight() - grid->RowHeight()) / (grid->RowHeight() + 1));

  // The editor goes first because it works on the data module's tables. The settings are closed
  // after both, and the folder that holds all their files is removed last.
  delete EditDelegateForm;
  delete DM1;
  DM1 = nullptr;
  CloseSettingsRegistry();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
