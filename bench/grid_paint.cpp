// Time of one full repaint of a 1600 x 1000 table grid of text cells with
// 1000 rows (goal: under 8 ms), and how many cells it asked its owner for
// (goal: only the visible ones). Runs headless.
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/benchsupport.h"
#include "controls/ec/ectable.h"
#include "platform/visual/forms.h"

// Builds a four-column table whose text cells are served from a prefilled string array through the
// owner callback, then times two ways of repainting it. Both go through one measuring helper that
// zeroes the callback counter before each of 30 runs, so the printed cell count is the last run's.
// The form must be shown and its messages processed first, because the visible row and column
// counts are read from the laid-out grid.
int main(int argc, char** argv) {
  // The zero keeps a platform already set in the environment; it must come before QApplication,
  // which reads the variable while it is constructed.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  bench::NoteSanitizerBuild();

  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, 1640, 1040);
  auto* grid = new TEcTable(form);
  grid->SetParent(form);
  grid->SetBounds(0, 0, 1600, 1000);
  grid->SetColor(clWindow);
  grid->Rows()->SetDefHeight(20);
  grid->SetColCount(4);
  grid->Columns()->SetWidth(0, 40);
  // 40 + 3 * 520 = 1600, so the columns fill the grid's width exactly.
  for (int c = 1; c < 4; ++c) grid->Columns()->SetWidth(c, 520);
  grid->GridPenSet()->NormalGrid()->SetEffect(geNone);
  auto* head = new TEcTCColHead(form);
  head->SetShowLetters(false);
  TStringList h;
  for (const char* s : {"", "Namn:", "Organisation:", "Egenskap:"}) h.Add(s);
  head->SetHeadings(h);
  auto* rowHead = new TEcTCRowHead(form);
  rowHead->SetShowActiveRow(true);
  auto* text = new TEcTCString(form);
  text->SetUseASCIIZStrings(true);
  grid->SetLockedRowsCell(head);
  grid->Columns()->SetDefaultCell(0, rowHead);
  for (int c = 1; c < 4; ++c) grid->Columns()->SetDefaultCell(c, text);

  const int rows = 1000;
  std::vector<std::string> cells(static_cast<size_t>(rows) * 3);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < 3; ++c)
      cells[static_cast<size_t>(r * 3 + c)] = "Delegat " + std::to_string(r + 1) + " fält " + std::to_string(c + 1);
  long asked = 0;
  // Row 0 and column 0 hold headings, hence the offsets: r = 2, c = 3 gives index 5, "Delegat 2
  // fält 3". The pointer goes straight into the string, so cells must not change while the grid
  // can paint.
  grid->OnGetCellData = [&](TObject*, int r, int c, void*& data, TEcCellDataPurpose) {
    ++asked;
    if (r >= 1 && r <= rows && c >= 1) data = cells[static_cast<size_t>((r - 1) * 3 + c - 1)].data();
  };
  // One extra row for the headings.
  grid->SetRowLimit(rows + 1);
  form->Show();
  Application->ProcessMessages();

  const long visible = static_cast<long>(grid->RowArray().Count) * grid->ColArray().Count;
  auto measure = [&](auto repaint) {
    std::vector<double> ms;
    long perRun = 0;
    for (int run = 0; run < 30; ++run) {
      asked = 0;
      QElapsedTimer t;
      t.start();
      repaint();
      ms.push_back(t.nsecsElapsed() / 1e6);
      perRun = asked;
    }
    std::sort(ms.begin(), ms.end());
    // After sorting, index 15 of 30 is the upper of the two middle times.
    std::printf("  median %.2f ms, best %.2f ms, worst %.2f ms; cells asked %ld of %ld visible (%d rows in all)\n",
                ms[ms.size() / 2], ms.front(), ms.back(), perRun, visible, rows + 1);
  };
  std::printf("grid_paint: 1600 x 1000 grid, 4 columns, %d rows, goal < 8 ms and only visible cells asked\n", rows);
  std::printf("window repaint (WM_PAINT of the whole client area):\n");
  measure([&] {
    grid->Invalidate();
    grid->Update();
  });
  std::printf("redraw-lock release after InvalidateTable:\n");
  measure([&] {
    grid->SetAllowRedraw(false);
    grid->InvalidateTable();
    grid->SetAllowRedraw(true);
  });
  delete form;
  return 0;
}
