// The battery window without an engine: its empty grid, its column shares
// on resize and what showing and hiding keep.
#include "engine/battstat.h"

#include <gtest/gtest.h>

#include "controls/ec/ectable.h"
#include "platform/runtime/strings.h"
#include "tests/engine/toolwindows_fixture.h"

using namespace toolwindowtest;

namespace {

class BatteryWindow : public ToolWindowTest {
protected:
  // The window goes before the base fixture is torn down. Deleting null does nothing, so a test
  // that never called Make also ends cleanly.
  void TearDown() override {
    delete win;
    ToolWindowTest::TearDown();
  }
  void Make() {
    win = new TBattStatForm(nullptr);
    win->AfterConstruction();
  }
  int ColumnWidth(int c) { return win->DelegateBatteryStatusTable->Columns()->GetWidth(c); }
  TBattStatForm* win = nullptr;
};

TEST_F(BatteryWindow, StartsEmptyWithItsHeadings) {
  Make();
  EXPECT_EQ(splashSteps, 1);
  EXPECT_EQ(win->Caption(), LoadStr(1750));
  TEcTable* grid = win->DelegateBatteryStatusTable;
  EXPECT_EQ(grid->GetRowLimit(), 2);
  // Empty still means a row limit of 2: row 1 exists but is hidden.
  EXPECT_TRUE(grid->Rows()->GetRowHidden(1));
  EXPECT_EQ(grid->GetColCount(), 5);
  EXPECT_FALSE(win->ExitButton->Visible());
  void* data = nullptr;
  win->DelegateBatteryStatusTableGetCellData(grid, 1, 1, data);
  EXPECT_EQ(data, nullptr);
}

TEST_F(BatteryWindow, WideningGivesTheNameColumnAThird) {
  Make();
  winharness::ShowAndWait(win);
  win->SetBounds(win->Left(), win->Top(), 400, 200);
  winharness::Pump();
  // Column 2 stands in for columns 3 and 4 as well, so the loop below passes only if all three
  // were equally wide before the widening.
  const int name = ColumnWidth(1), other = ColumnWidth(2);
  win->SetBounds(win->Left(), win->Top(), 490, 200);
  winharness::Pump();
  // The window grows by 90 pixels, from 400 to 490: 30 go to the name column and 20 to each of
  // columns 2 to 4, while column 0 stays at 30.
  EXPECT_EQ(ColumnWidth(1) - name, 30);
  for (int c = 2; c <= 4; ++c) EXPECT_EQ(ColumnWidth(c) - other, 20) << c;
  EXPECT_EQ(ColumnWidth(0), 30);
}

TEST_F(BatteryWindow, HidingKeepsTheGeometryAndUnchecksTheMenu) {
  Make();
  winharness::ShowAndWait(win);
  EXPECT_TRUE(shown[ToolWindow::Battery]);
  win->SetBounds(50, 60, 420, 230);
  win->Hide();
  // Comparing the whole list also catches a second uncheck from one Hide.
  EXPECT_EQ(unchecked, std::vector<ToolWindow>{ToolWindow::Battery});
  EXPECT_FALSE(shown[ToolWindow::Battery]);
  delete win;
  // Cleared so that TearDown cannot delete the old window again if Make fails.
  win = nullptr;
  Make();
  // This is a new object, so the bounds must have outlived the first window.
  EXPECT_EQ(win->Left(), 50);
  EXPECT_EQ(win->Top(), 60);
  EXPECT_EQ(win->Width(), 420);
  EXPECT_EQ(win->Height(), 230);

  // Never smaller than 250 x 150.
  win->SetBounds(50, 60, 100, 80);
  EXPECT_EQ(win->Width(), 250);
  EXPECT_EQ(win->Height(), 150);
}

}  // namespace
