// The data grid over a table: columns, the current row both ways, editing
// in place, insert and delete, driven with synthetic keys and mouse.
#include "platform/dataaware/dbgrids.h"

#include <QApplication>
#include <QWindow>

#include "tests/platform/dbfixture.h"

using namespace winharness;

namespace {

class DbGrid : public dbfixture::GridFormTest {
protected:
  void SetUp() override {
    GridFormTest::SetUp();
    ShowAndWait(form);
    grid->SetFocus();
    Pump();
  }
  // Clicks the middle of a cell (row 1 is the first line shown).
  void ClickCell(int column, int row, Qt::KeyboardModifiers m = Qt::NoModifier) {
    TRect r = grid->CellRect(column, row);
    auto [w, p] = Target(grid, Point((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    QTest::mouseClick(w, Qt::LeftButton, m, p);
  }
  // Keys go where the focus is: the grid, or its cell editor.
  static void Press(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), k, m);
  }
  // One character at a time, as the first one may open the cell's editor.
  static void Type(const char* s) {
    for (; *s; ++s) QTest::keyClicks(QApplication::focusWidget(), QString(QChar(*s)));
  }
};

TEST_F(DbGrid, ColumnsComeFromTheVisibleFieldsAndKeepTheirTitlesAndWidths) {
  ASSERT_EQ(grid->ColumnCount(), 2);
  EXPECT_EQ(grid->Columns(0)->FieldName(), "MatterOrderNumber");
  EXPECT_EQ(grid->Columns(1)->Title(), "Matter");
  grid->Columns(0)->SetTitle("Ordning");
  grid->Columns(0)->SetWidth(60);
  grid->Columns(1)->SetWidth(200);
  EXPECT_EQ(grid->CellRect(1, 0).Left, grid->CellRect(0, 0).Right + 1);
  table->Close();
  EXPECT_EQ(grid->ColumnCount(), 0);
  table->Open();
  ASSERT_EQ(grid->ColumnCount(), 3);  // the fields are made again, all visible
  EXPECT_EQ(grid->Columns(1)->Title(), "Ordning");
  EXPECT_EQ(grid->Columns(1)->Width(), 60);
  EXPECT_EQ(grid->Columns(2)->Width(), 200);
}

TEST_F(DbGrid, TheCurrentRowFollowsTheDataSetAndTheMouse) {
  int colEnters = 0, dbl = 0, scrolls = 0;
  grid->OnColEnter = [&](TObject*) { ++colEnters; };
  grid->OnDblClick = [&](TObject*) { ++dbl; };
  table->AfterScroll = [&](TDataSet*) { ++scrolls; };
  table->Next();
  table->Next();
  QImage img = Grab(grid);
  Save(img, "dbgrid.png");
  // The selected cell of the current (third) row is highlighted, the first row's is not.
  TRect cur = grid->CellRect(0, 3), first = grid->CellRect(0, 1);
  EXPECT_EQ(PixelAt(img, cur.Right - 3, cur.Top + 2), ColorToRGB(clHighlight));
  EXPECT_EQ(PixelAt(img, first.Right - 3, first.Top + 2), ColorToRGB(clWindow));
  // The indicator marks the third line.
  int cy = (cur.Top + cur.Bottom) / 2;
  EXPECT_EQ(PixelAt(img, 4, cy), clBlack);
  EXPECT_NE(PixelAt(img, 4, (first.Top + first.Bottom) / 2), clBlack);

  scrolls = 0;
  ClickCell(1, 4);
  EXPECT_EQ(table->RecNo(), 4);
  EXPECT_EQ(table->FieldByName("Matter")->AsString(), "Closing");
  EXPECT_EQ(grid->SelectedIndex(), 1);
  EXPECT_EQ(grid->SelectedField()->FieldName(), "Matter");
  EXPECT_EQ(colEnters, 1);
  EXPECT_EQ(scrolls, 1);
  Press(Qt::Key_Up);
  EXPECT_EQ(table->RecNo(), 3);
  Press(Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(table->RecNo(), 1);
  Press(Qt::Key_Left);
  EXPECT_EQ(colEnters, 2);
  EXPECT_EQ(grid->SelectedIndex(), 0);

  TRect r = grid->CellRect(1, 2);
  auto [w, p] = Target(grid, Point(r.Left + 5, r.Top + 5));
  QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, p);
  EXPECT_EQ(dbl, 1);
  EXPECT_EQ(table->RecNo(), 2);
  EXPECT_TRUE(exceptions.empty());
}

// A double click given to the window, as the window system gives it: the
// first press on the current cell opens its editor there, so the second one
// lands on the editor, not on the grid.
TEST_F(DbGrid, ADoubleClickOnTheCurrentCellReachesTheGridThroughItsEditor) {
  int dbl = 0;
  grid->OnDblClick = [&](TObject*) { ++dbl; };
  ClickCell(1, 2);
  ASSERT_EQ(table->RecNo(), 2);
  ASSERT_FALSE(grid->EditorMode());
  TRect r = grid->CellRect(1, 2);
  TPoint s = grid->ClientToScreen(Point(r.Left + 5, r.Top + 5));
  QWindow* window = WidgetOf(form)->windowHandle();
  ASSERT_NE(window, nullptr);
  QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, window->mapFromGlobal(QPoint(s.X, s.Y)));
  Pump();
  EXPECT_TRUE(grid->EditorMode());  // the first press opened it
  EXPECT_EQ(dbl, 1);
  EXPECT_EQ(table->RecNo(), 2);
  EXPECT_TRUE(exceptions.empty());
}

TEST_F(DbGrid, EnterPostsAfterTheKeyHandlerSawTheTypedText) {
  String seen;
  TDataSetState stateSeen = dsInactive;
  grid->OnKeyDown = [&](TObject*, WORD& Key, TShiftState) {
    if (Key == VK_RETURN) {
      seen = table->FieldByName("Matter")->AsString();
      stateSeen = table->State();
    }
  };
  ClickCell(1, 2);
  Type("Protocol");  // the first character opens the editor in place of the text
  EXPECT_TRUE(grid->EditorMode());
  EXPECT_EQ(grid->EditorText(), "Protocol");
  EXPECT_EQ(table->State(), dsEdit);
  Press(Qt::Key_Return);
  EXPECT_EQ(seen, "Protocol");
  EXPECT_EQ(stateSeen, dsEdit);
  EXPECT_EQ(table->State(), dsBrowse);
  EXPECT_FALSE(grid->EditorMode());
  EXPECT_EQ(Stored(), (std::vector<String>{"Opening", "Protocol", "Budget", "Closing"}));
  EXPECT_TRUE(grid->Focused());
}

TEST_F(DbGrid, LeavingTheRowPostsAndEscGivesItBack) {
  ClickCell(1, 1);
  Press(Qt::Key_F2);
  Press(Qt::Key_End);
  Type(" day");
  Press(Qt::Key_Down);
  EXPECT_EQ(table->State(), dsBrowse);
  EXPECT_EQ(table->RecNo(), 2);
  EXPECT_EQ(Stored()[0], "Opening day");

  Type("Gone");
  Press(Qt::Key_Escape);
  EXPECT_EQ(table->State(), dsBrowse);
  EXPECT_EQ(table->FieldByName("Matter")->AsString(), "Minutes");
  EXPECT_EQ(Stored()[1], "Minutes");

  // A row edited from elsewhere is posted by a click on another row.
  table->Edit();
  table->FieldByName("Matter")->SetAsString("Minutes 2");
  ClickCell(1, 3);
  EXPECT_EQ(Stored()[1], "Minutes 2");
  EXPECT_EQ(table->RecNo(), 3);
}

TEST_F(DbGrid, InsertAppendAndDeleteRows) {
  ClickCell(1, 2);
  Press(Qt::Key_Insert);
  ASSERT_EQ(table->State(), dsInsert);
  Type("New");
  Press(Qt::Key_Return);
  EXPECT_EQ(Stored(), (std::vector<String>{"Opening", "Minutes", "Budget", "Closing", "New"}));

  // A new row left untouched is dropped.
  Press(Qt::Key_Insert);
  Press(Qt::Key_Up);
  EXPECT_EQ(table->State(), dsBrowse);
  EXPECT_EQ(table->RecordCount(), 5);

  // Down on the last line appends; the new line is drawn below the rows.
  Press(Qt::Key_End, Qt::ControlModifier);
  Press(Qt::Key_Down);
  ASSERT_EQ(table->State(), dsInsert);
  Type("Last");
  EXPECT_EQ(grid->CellRect(1, 6).Top, grid->CellRect(1, 5).Bottom + 1);
  Save(Grab(grid), "dbgrid_insert.png");
  Press(Qt::Key_Up);
  EXPECT_EQ(table->RecordCount(), 6);
  EXPECT_EQ(Stored().back(), "Last");

  // Ctrl+Delete deletes the current row (without asking when not told to).
  grid->SetOptions(grid->Options() - TDBGridOptions{dgConfirmDelete});
  Press(Qt::Key_Home, Qt::ControlModifier);
  Press(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(table->RecordCount(), 5);
  EXPECT_EQ(Stored().front(), "Minutes");
  EXPECT_TRUE(exceptions.empty());
}

// A table with a field of each kind the program's tables use, in a grid
// whose columns carry titles of their own, as the program's grids do.
class DbGridKinds : public dbfixture::KindsFormTest {
protected:
  void SetUp() override {
    KindsFormTest::SetUp();
    form->SetBounds(10, 10, 700, 200);
    grid = winharness::Place<TDBGrid>(form, form, 8, 8, 680, 150);
    grid->SetDataSource(source);
    for (int i = 0; i < grid->ColumnCount(); ++i) grid->Columns(i)->SetTitle("Kolumn " + grid->Columns(i)->FieldName());
    TStringList picks;
    picks.Add("Nord");
    picks.Add("Syd");
    grid->Columns(3)->SetPickList(&picks);  // Org: typed into a drop-down
    ShowAndWait(form);
    grid->SetFocus();
  }
  void Select(const String& field) {
    for (int i = 0; i < grid->ColumnCount(); ++i)
      if (grid->Columns(i)->FieldName() == field) grid->SetSelectedIndex(i);
    ASSERT_EQ(grid->SelectedField()->FieldName(), field);
  }
  static void Press(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }
  static void Type(const char* utf8) {
    for (QChar ch : QString::fromUtf8(utf8)) QTest::keyClicks(QApplication::focusWidget(), QString(ch));
  }
  TDBGrid* grid = nullptr;
};

// Every kind: a value in range is stored as typed; one the field cannot hold
// is refused on Enter, on leaving the row and on a post from elsewhere, with
// a message naming the column and the limit, and the cell then shows what
// the table holds.
TEST_F(DbGridKinds, AValueTheFieldCannotHoldIsRefusedAndTheCellShowsWhatIsStored) {
  const struct Case {
    const char* field;
    const char* good;    // typed
    const char* stored;  // as the field gives it back
    const char* bad;
    const char* limit;
  } cases[] = {
      {"Small", "-32768", "-32768", "40000", "heltal från -32768 till 32767"},
      {"Small", "32767", "32767", "0701234567", "heltal från -32768 till 32767"},
      {"Whole", "2147483647", "2147483647", "2147483648", "heltal från -2147483648 till 2147483647"},
      {"Whole", "-2147483648", "-2147483648", "99999999999999999999", "heltal från -2147483648 till 2147483647"},
      {"Org", "Åsa Berg", "Åsa Berg", "Åsa Bergman", "högst 8 tecken"},
      {"Weight", "2,5", "2.5", "1e400", "decimaltal från -1,7E308 till 1,7E308"},
      {"Amount", "12345678901234,5678", "12345678901234.5678", "0,12345", "högst 14 siffror före decimaltecknet och 4 efter"},
      {"Amount", "12,75", "12.75", "123456789012345", "högst 14 siffror före decimaltecknet och 4 efter"},
      {"Span", "23:59:59", "23:59:59", "24:00:00", "tider från 00:00:00 till 23:59:59"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.field) + " " + c.bad);
    Select(c.field);
    Type(c.good);
    Press(Qt::Key_Return);
    EXPECT_EQ(table->State(), dsBrowse);
    EXPECT_EQ(Stored(c.field), c.stored);
    ASSERT_TRUE(exceptions.empty()) << exceptions[0];

    const String title = "'Kolumn " + String(c.field) + "'";
    auto refused = [&](const char* how) {
      SCOPED_TRACE(how);
      ASSERT_EQ(exceptions.size(), 1u);
      EXPECT_NE(exceptions[0].find(title), std::string::npos) << exceptions[0];
      EXPECT_NE(exceptions[0].find(c.limit), std::string::npos) << exceptions[0];
      exceptions.clear();
      EXPECT_EQ(Stored(c.field), c.stored);
      EXPECT_EQ(table->FieldByName(c.field)->AsString(), c.stored);
      EXPECT_EQ(grid->EditorText(), c.stored);  // the cell shows what is stored
      EXPECT_EQ(table->RecNo(), 1);
    };
    // Enter: refused, the cell open with the stored value; Enter again posts it.
    Type(c.bad);
    Press(Qt::Key_Return);
    refused("Enter");
    EXPECT_TRUE(grid->EditorMode());
    Press(Qt::Key_Return);
    EXPECT_EQ(table->State(), dsBrowse);
    // Leaving the row: it stays, and no new row is made.
    Type(c.bad);
    Press(Qt::Key_Down);
    refused("Down");
    Press(Qt::Key_Escape);
    EXPECT_EQ(table->RecordCount(), 1);
    // A post from elsewhere (a window that is left) takes the cell's text first.
    Type(c.bad);
    try {
      table->Post();
      ADD_FAILURE() << "posted";
    } catch (const EFieldRangeError& e) {
      exceptions.push_back(e.Message());
    }
    refused("post");
    Press(Qt::Key_Escape);
    EXPECT_EQ(table->State(), dsBrowse);
  }
  // A plain cell takes no more characters than its field holds.
  Select("Name");
  Type("Åsa Bergman");
  EXPECT_EQ(grid->EditorText(), "Åsa Berg");
  Press(Qt::Key_Return);
  EXPECT_EQ(Stored("Name"), "Åsa Berg");
}

// A text half typed is not a value: it is refused when the cell is left,
// and the field never holds a value the cell did not show.
TEST_F(DbGridKinds, AHalfTypedNumberIsRefusedWhenTheCellIsLeft) {
  Select("Weight");
  Type("2,5x");
  EXPECT_EQ(table->FieldByName("Weight")->AsString(), "1");  // not 2.5 from the key before
  Press(Qt::Key_Tab);
  ASSERT_EQ(exceptions.size(), 1u);
  EXPECT_EQ(exceptions[0], "'2,5x' är inte ett giltigt decimaltal");
  EXPECT_EQ(grid->SelectedField()->FieldName(), "Weight");
  EXPECT_EQ(grid->EditorText(), "1");
  exceptions.clear();
  // Leaving the grid refuses it too, and keeps the focus in the cell.
  auto* other = winharness::Place<TEdit>(form, form, 8, 165, 100, 24);
  Type("-");
  other->SetFocus();
  Pump();
  ASSERT_EQ(exceptions.size(), 1u);
  EXPECT_EQ(grid->EditorText(), "1");
  EXPECT_TRUE(grid->InplaceEditor()->Focused());
  exceptions.clear();
  Press(Qt::Key_Escape);
  EXPECT_EQ(Stored("Weight"), "1");
}

}  // namespace
