// A data grid of 1600 x 1000 over a table of 10,000 rows: the time to open
// the table under the grid and show it (goal: under 100 ms), one full
// repaint (goal: under 8 ms) and a page scrolled and repainted. Runs headless.
#include <QApplication>
#include <QElapsedTimer>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/benchsupport.h"
#include "platform/dataaware/dbgrids.h"
#include "platform/visual/forms.h"

namespace {

// The rows go in through SQLite in one transaction: the data set's own
// posts would time the disk, not the grid.
void FillTable(const std::string& path, int rows) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  // DelegateID is left out, since it is the table's auto-increment field.
  sqlite3_prepare_v2(db,
                     "INSERT INTO \"Delegates\" (\"LastName\", \"FirstName\", \"Organisation\", \"VoteWeight\") "
                     "VALUES (?, ?, ?, ?)",
                     -1, &st, nullptr);
  for (int i = 0; i < rows; ++i) {
    // Every last name is different, while the organisations repeat as numbers 0 to 39.
    std::string last = "Öberg " + std::to_string(i + 1), first = "Åsa", org = "Organisation " + std::to_string(i % 40);
    // SQLITE_TRANSIENT makes SQLite copy the text, as the strings end with each turn of the loop.
    sqlite3_bind_text(st, 1, last.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, first.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, org.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 4, 1.0 + i % 3);
    sqlite3_step(st);
    // A statement that has been stepped must be reset before new values can be bound to it.
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

}  // namespace

int main(int argc, char** argv) {
  // Set before QApplication, which reads it when made. The 0 leaves a platform already chosen in
  // the environment in force.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  bench::NoteSanitizerBuild();
  const int rows = 10000;
  std::filesystem::path dir = bench::TempFolder("dbgrid_paint");
  std::filesystem::create_directories(dir);
  std::string file = (dir / "Delegates.DB").string();
  CreateTableFile(file, {"Delegates",
                         {{"DelegateID", ftAutoInc},
                          {"LastName", ftString, 30},
                          {"FirstName", ftString, 30},
                          {"Organisation", ftString, 40},
                          {"VoteWeight", ftFloat}},
                         {}});
  FillTable(file, rows);

  // Owner of the table, the data source and the grid, so deleting it at the end takes them along.
  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, 1640, 1040);
  auto* table = new TTable(form);
  table->DatabaseName = dir.string();
  table->TableName = "Delegates.DB";
  auto* source = new TDataSource(form);
  source->SetDataSet(table);
  auto* grid = new TDBGrid(form);
  grid->SetParent(form);
  grid->SetBounds(0, 0, 1600, 1000);
  grid->SetDataSource(source);
  form->Show();
  Application->ProcessMessages();

  std::printf("dbgrid_paint: 1600 x 1000 data grid over %d rows; goals: open < 100 ms, repaint < 8 ms\n", rows);
  std::vector<double> open, paint, scroll;
  for (int run = 0; run < 10; ++run) {
    // Closing the table and handling the messages that follow stay outside the timed part.
    table->Close();
    Application->ProcessMessages();
    QElapsedTimer t;
    t.start();
    table->Open();
    // Update paints at once instead of waiting for the event loop; otherwise the painting would
    // fall outside the measured time.
    grid->Update();
    open.push_back(t.nsecsElapsed() / 1e6);
  }
  bench::Report("open the table under the grid and paint it", open);
  for (int run = 0; run < 30; ++run) {
    QElapsedTimer t;
    t.start();
    grid->Invalidate();
    grid->Update();
    paint.push_back(t.nsecsElapsed() / 1e6);
  }
  bench::Report("full repaint", paint);
  for (int run = 0; run < 30; ++run) {
    QElapsedTimer t;
    t.start();
    // Each run goes on from where the last one stopped, so the 30 runs move down through the
    // table.
    grid->Perform(WM_VSCROLL, SB_PAGEDOWN, 0);
    grid->Update();
    scroll.push_back(t.nsecsElapsed() / 1e6);
  }
  bench::Report("page down and repaint", scroll);
  // One row height is taken off for the title line, and each row has a one-pixel line below it.
  // With 1000 pixels and rows of 19, (1000 - 19) / 20 gives 49 whole lines.
  std::printf("  lines shown: %d of %d rows\n", (grid->ClientHeight() - grid->RowHeight()) / (grid->RowHeight() + 1),
              table->RecordCount());
  // Before the folder is removed, because the table still has its file open there.
  delete form;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
