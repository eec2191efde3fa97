/*
 * Builds the grid the tests share and turns short calls into the events a user would cause. A test
 * calls Make first, then sets what it needs, then Show, and after that sends input; the mouse
 * helpers all go through Mouse, which delivers the event at once and pumps. The grid asks for cell
 * data through a callback that hands out pointers into the fixture's buffers, and reports active
 * cell moves into a list that tests compare.
 */
#pragma once
// A shown grid with a heading row, a row-number column and three text
// columns whose texts live in the fixture, driven with synthetic input.
#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include <array>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "controls/ec/ectable.h"
#include "tests/platform/winharness.h"
#include "tests/support/grab.h"

namespace gridtest {

using namespace winharness;

constexpr int kRowH = 20;
constexpr int kHeadW = 30;
constexpr int kColW = 100;

class GridTest : public WindowTest {
protected:
  // rows: RowLimit (heading included); visibleRows: data rows that fit exactly.
  void Make(int rows, int visibleRows, TScrollStyle bars = ssNone) {
    form = new TForm(nullptr);
    form->SetBounds(100, 100, 560, 420);
    grid = new TEcTable(form);
    // Without a border the client area has the full size set below, so rows fit exactly.
    grid->SetBorderStyle(bsNone);
    grid->SetScrollBars(bars);
    grid->SetParent(form);
    // Leaves 20 unused pixels to the right of the last column; six visible rows give a height of 7
    // * 20 = 140.
    grid->SetBounds(10, 10, kHeadW + 3 * kColW + 20, (visibleRows + 1) * kRowH);
    grid->SetColor(clWindow);
    grid->Rows()->SetDefHeight(kRowH);
    // Must match the inner array size of data, which has four columns.
    grid->SetColCount(4);
    grid->Columns()->SetWidth(0, kHeadW);
    for (int c = 1; c <= 3; ++c) grid->Columns()->SetWidth(c, kColW);
    auto* pens = grid->GridPenSet();
    pens->NormalGrid()->SetEffect(geNone);
    pens->LockedGrid()->SetEffect(ge3D);
    pens->CellWhenFocused()->SetEffect(geBoth);
    pens->CellWhenUnfocused()->SetEffect(geBoth);
    pens->CellWhenUnfocused()->SetStyle(psDash);
    head = new TEcTCColHead(form);
    head->SetName("Head");
    rowHead = new TEcTCRowHead(form);
    rowHead->SetName("RowHead");
    text = new TEcTCString(form);
    text->SetName("Text");
    text->SetUseASCIIZStrings(true);
    grid->SetLockedRowsCell(head);
    grid->Columns()->SetDefaultCell(0, rowHead);
    for (int c = 1; c <= 3; ++c) grid->Columns()->SetDefaultCell(c, text);
    grid->SetRowLimit(rows);
    // Sized once here: the callback gives out addresses inside it, so it must not be resized while
    // the grid is in use.
    data.assign(static_cast<size_t>(rows), {});
    for (int r = 1; r < rows; ++r)
      for (int c = 1; c <= 3; ++c) std::snprintf(data[r][c].data(), data[r][c].size(), "r%dc%d", r, c);
    grid->OnGetCellData = [this](TObject*, int r, int c, void*& d, TEcCellDataPurpose) {
      ++asks;
      // Outside the data rows and text columns d is left as it came.
      if (r >= 1 && c >= 1 && r < static_cast<int>(data.size())) d = data[static_cast<size_t>(r)][static_cast<size_t>(c)].data();
    };
    grid->OnActiveCellChanged = [this](TObject*, int r, int c) { changed.emplace_back(r, c); };
  }
  void Show() {
    ShowAndWait(form);
    grid->SetFocus();
    Pump();
    // Last, so that moves reported while showing and focusing don't count.
    changed.clear();
  }
  void TearDown() override {
    // Deletes just the form, which was named as owner when the grid and cells were made. Without
    // Make it is null, and delete does nothing.
    delete form;
    WindowTest::TearDown();
  }

  std::pair<int, int> Active() const { return {grid->ActiveRow(), grid->ActiveCol()}; }
  // The middle of a cell on screen, in client coordinates.
  TPoint CellMid(int r, int c) const {
    // Uses kRowH rather than the row's own height. Cell (2, 1) gives x = 30 + 50 and y = 40 + 10.
    return Point(grid->GetColOffset(c) + grid->Columns()->GetWidth(c) / 2, grid->GetRowOffset(r) + kRowH / 2);
  }
  void Press(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    Key(grid, k, m);
    Pump();
  }
  // One mouse event at a client point, with buttons held and modifiers.
  void Mouse(QEvent::Type type, TPoint p, Qt::MouseButton b, Qt::MouseButtons held, Qt::KeyboardModifiers m) {
    auto [w, q] = Target(grid, p);
    QMouseEvent e(type, QPointF(q), QPointF(w->mapToGlobal(q)), b, held, m);
    QApplication::sendEvent(w, &e);
    Pump(1);
  }
  void Down(TPoint p, Qt::KeyboardModifiers m = Qt::NoModifier) {
    // Hovering comes first, as with a real mouse, so the grid can note what lies under the pointer
    // before the press.
    Mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton, m);
    Mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, m);
  }
  void Drag(TPoint p, Qt::KeyboardModifiers m = Qt::NoModifier) {
    Mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, m);
  }
  void Up(TPoint p, Qt::KeyboardModifiers m = Qt::NoModifier) {
    Mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, m);
  }
  void Click(TPoint p, Qt::KeyboardModifiers m = Qt::NoModifier) {
    Down(p, m);
    Up(p, m);
  }
  void Wheel(int notches, Qt::KeyboardModifiers m = Qt::NoModifier) {
    auto [w, q] = Target(grid, CellMid(grid->ActiveRow(), 1));
    // One notch is 120 units; negative turns move down.
    QWheelEvent e(QPointF(q), QPointF(w->mapToGlobal(q)), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, m,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
    Pump(1);
  }
  // The selection as (first row, column, last row) per reported range.
  std::vector<std::array<int, 3>> Selected() {
    std::vector<std::array<int, 3>> out;
    grid->IterateSelections(
        [&](int r1, int c1, int r2, int c2, void*) {
          // Ranges must be one column wide, or the triple would lose the last column.
          EXPECT_EQ(c1, c2);
          out.push_back({r1, c1, r2});
          return true;
        },
        nullptr);
    return out;
  }

  TForm* form = nullptr;
  TEcTable* grid = nullptr;
  TEcTCColHead* head = nullptr;
  TEcTCRowHead* rowHead = nullptr;
  TEcTCString* text = nullptr;
  // Indexed by row, column and byte; a text can have 63 bytes and its closing zero.
  std::vector<std::array<std::array<char, 64>, 4>> data;
  std::vector<std::pair<int, int>> changed;
  int asks = 0;
};

}  // namespace gridtest
