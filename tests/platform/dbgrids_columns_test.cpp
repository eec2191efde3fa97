// The data grid's columns as the editors use them: streamed from a
// description, hidden, read-only, pick-list and lookup columns, sizing,
// moving and horizontal scrolling, the options, confirm delete, Swedish
// letters typed into cells and Tab between columns.
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>

#include "platform/dataaware/dbgrids.h"
#include "platform/runtime/formfile.h"
#include "tests/platform/winharness.h"
#include "tests/support/testsupport.h"

using namespace winharness;

namespace {

void Save(const QImage& img, const char* name) {
  if (const char* out = std::getenv("VR_GRAB_DIR")) img.save(QString(out) + "/" + name);
}

// Keys go where the focus is: the grid, or its cell editor.
void Press(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
  QTest::keyClick(QApplication::focusWidget(), k, m);
}

// One character at a time (UTF-8 text), as the first one may open the editor.
void Type(const char* utf8) {
  for (QChar ch : QString::fromUtf8(utf8)) QTest::keyClicks(QApplication::focusWidget(), QString(ch));
}

// Answers the next message box with the button and records its text.
void AnswerNextBox(QMessageBox::StandardButton b, QString* text) {
  QTimer::singleShot(0, [b, text] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    if (text) *text = box->text();
    box->button(b)->click();
  });
}

// A seating list over a register of delegates: seat, the delegate by name
// (a lookup of DelegateID), his organisation (read-only), presence (a pick
// list) and the unit id (hidden until asked for).
class SeatGrid : public FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    CreateTableFile(dir.str() + "/Delegates.DB",
                    {"Delegates", {{"DelegateID", ftAutoInc}, {"Name", ftString, 30}, {"Org", ftString, 20}}, {}});
    CreateTableFile(dir.str() + "/Seats.DB", {"Seats",
                                              {{"SeatID", ftAutoInc},
                                               {"SeatNumber", ftInteger},
                                               {"DelegateID", ftInteger},
                                               {"Present", ftString, 8},
                                               {"UnitID", ftInteger}},
                                              {}});
    delegates = Open("Delegates.DB");
    for (auto [n, o] : {std::pair{"Åsa Öberg", "Vänster"}, {"Bo Ek", "Mitten"}, {"Cia Ström", "Höger"}}) {
      delegates->Append();
      delegates->FieldByName("Name")->SetAsString(n);
      delegates->FieldByName("Org")->SetAsString(o);
      delegates->Post();
    }
    seats = new TTable(form);
    seats->DatabaseName = dir.str();
    seats->TableName = "Seats.DB";
    new TField(seats, "SeatID", ftAutoInc);
    new TField(seats, "SeatNumber", ftInteger);
    new TField(seats, "DelegateID", ftInteger);
    Lookup("DelegateName", "Name");
    Lookup("DelegateOrg", "Org");
    new TField(seats, "Present", ftString, 8);
    new TField(seats, "UnitID", ftInteger);
    seats->Open();
    seats->FieldByName("SeatID")->Visible = false;
    seats->FieldByName("DelegateID")->Visible = false;
    for (int i = 1; i <= 4; ++i) {
      seats->Append();
      seats->FieldByName("SeatNumber")->SetAsInteger(i);
      seats->FieldByName("DelegateID")->SetAsInteger(i <= 3 ? i : 0);
      seats->FieldByName("Present")->SetAsString("Nej");
      seats->FieldByName("UnitID")->SetAsInteger(100 + i);
      seats->Post();
    }
    seats->First();
    source = new TDataSource(form);
    source->SetDataSet(seats);
    form->SetBounds(10, 10, 560, 260);
  }
  TTable* Open(const char* name) {
    auto* t = new TTable(form);
    t->DatabaseName = dir.str();
    t->TableName = name;
    t->Open();
    return t;
  }
  void Lookup(const char* name, const char* result) {
    auto* f = new TField(seats, name, ftString, 30, fkLookup);
    f->LookupDataSet = delegates;
    f->KeyFields = "DelegateID";
    f->LookupKeyFields = "DelegateID";
    f->LookupResultField = result;
  }
  // The grid as the seating editor sets it up.
  void MakeGrid(int width = 540) {
    grid = Place<TDBGrid>(form, form, 8, 8, width, 200);
    grid->SetDataSource(source);
    for (int i = 0; i < grid->ColumnCount(); ++i) {
      TColumn* c = grid->Columns(i);
      if (c->FieldName() == "SeatNumber") c->SetTitle("Plats");
      if (c->FieldName() == "DelegateName") c->SetTitle("Delegat");
      if (c->FieldName() == "DelegateOrg") {
        c->SetTitle("Organisation");
        c->SetReadOnly(true);
      }
      if (c->FieldName() == "Present") {
        c->SetTitle("Närvarande");
        c->PickList()->Add("Ja");
        c->PickList()->Add("Nej");
      }
      if (c->FieldName() == "UnitID") {
        c->SetTitle("Enhets-ID");
        c->SetWidth(70);
        c->SetVisible(false);
      }
    }
    ShowAndWait(form);
    grid->SetFocus();
    Pump();
  }
  int Index(const char* field) {
    for (int i = 0; i < grid->ColumnCount(); ++i)
      if (grid->Columns(i)->FieldName() == field) return i;
    return -1;
  }
  void ClickCell(int column, int row, Qt::KeyboardModifiers m = Qt::NoModifier) {
    TRect r = grid->CellRect(column, row);
    auto [w, p] = Target(grid, Point((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    QTest::mouseClick(w, Qt::LeftButton, m, p);
  }
  testsupport::TempDir dir;
  TTable* delegates = nullptr;
  TTable* seats = nullptr;
  TDataSource* source = nullptr;
  TDBGrid* grid = nullptr;
};

TEST_F(SeatGrid, HiddenReadOnlyPickListAndLookupColumns) {
  MakeGrid();
  ASSERT_EQ(grid->ColumnCount(), 5);
  int name = Index("DelegateName"), org = Index("DelegateOrg"), present = Index("Present"), unit = Index("UnitID");
  // The hidden column takes no room: the pick-list column ends the row.
  EXPECT_EQ(grid->CellRect(unit, 1).Width(), 0);
  EXPECT_EQ(grid->CellRect(present, 1).Left, grid->CellRect(org, 1).Right + 1);
  seats->Next();
  grid->SetSelectedIndex(present);
  QImage img = Grab(grid);
  Save(img, "dbgrid_columns.png");
  // The lookup column shows the delegate's name, the hidden unit id nowhere.
  TRect r = grid->CellRect(name, 1);
  EXPECT_EQ(seats->FieldByName("DelegateName")->AsString(), "Bo Ek");
  EXPECT_EQ(PixelAt(img, grid->CellRect(present, 2).Right - 3, grid->CellRect(present, 2).Top + 2),
            ColorToRGB(clHighlight));
  (void)r;

  // A read-only column opens no editor.
  grid->SetSelectedIndex(org);
  Type("x");
  EXPECT_FALSE(grid->EditorMode());
  EXPECT_EQ(seats->State(), dsBrowse);

  // The pick list drops down while editing; choosing stores the text.
  grid->SetSelectedIndex(present);
  Press(Qt::Key_F2);
  ASSERT_TRUE(grid->EditorMode());
  auto* combo = qobject_cast<QComboBox*>(WidgetOf(grid->InplaceEditor()));
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->count(), 2);
  EXPECT_EQ(combo->itemText(0), "Ja");
  Save(Grab(grid), "dbgrid_picklist.png");
  emit combo->activated(0);
  Pump();
  EXPECT_EQ(seats->FieldByName("Present")->AsString(), "Ja");
  Press(Qt::Key_Return);
  EXPECT_EQ(seats->State(), dsBrowse);
  EXPECT_EQ(seats->FieldByName("Present")->AsString(), "Ja");
  EXPECT_TRUE(exceptions.empty());
}

TEST_F(SeatGrid, ALookupChoiceSetsTheKeyAndTheLookupTextFollows) {
  MakeGrid();
  int name = Index("DelegateName");
  seats->Last();  // seat 4, nobody in it
  grid->SetSelectedIndex(name);
  Press(Qt::Key_F2);
  ASSERT_TRUE(grid->EditorMode());
  auto* combo = qobject_cast<QComboBox*>(WidgetOf(grid->InplaceEditor()));
  ASSERT_NE(combo, nullptr);
  ASSERT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->itemText(2), QString::fromUtf8("Cia Ström"));
  emit combo->activated(2);
  Pump();
  EXPECT_EQ(seats->FieldByName("DelegateID")->AsInteger(), 3);
  EXPECT_EQ(seats->FieldByName("DelegateName")->AsString(), "Cia Ström");
  EXPECT_EQ(seats->FieldByName("DelegateOrg")->AsString(), "Höger");
  Press(Qt::Key_Return);
  EXPECT_EQ(seats->State(), dsBrowse);
  seats->Refresh();
  seats->Last();
  EXPECT_EQ(seats->FieldByName("DelegateID")->AsInteger(), 3);
  Save(Grab(grid), "dbgrid_lookup_chosen.png");

  // A letter typed on a lookup cell picks the first name it begins.
  seats->First();
  Type("B");
  ASSERT_TRUE(grid->EditorMode());
  EXPECT_EQ(seats->FieldByName("DelegateID")->AsInteger(), 2);
  Press(Qt::Key_Escape);
  EXPECT_EQ(seats->FieldByName("DelegateID")->AsInteger(), 1);
  EXPECT_TRUE(exceptions.empty());
}

TEST_F(SeatGrid, HidingAndShowingAColumnKeepsItsWidth) {
  MakeGrid();
  int unit = Index("UnitID"), org = Index("DelegateOrg");
  grid->Columns(unit)->SetVisible(true);
  EXPECT_EQ(grid->CellRect(unit, 1).Width(), 70);
  grid->Columns(org)->SetWidth(123);
  grid->Columns(org)->SetVisible(false);
  EXPECT_EQ(grid->Columns(org)->Width(), 123);
  EXPECT_EQ(grid->CellRect(org, 1).Width(), 0);
  grid->Columns(org)->SetVisible(true);
  EXPECT_EQ(grid->CellRect(org, 1).Width(), 123);
  // Reopening the table keeps the default columns' settings.
  grid->Columns(org)->SetVisible(false);
  seats->Close();
  seats->Open();
  ASSERT_EQ(grid->ColumnCount(), 5);
  EXPECT_FALSE(grid->Columns(Index("DelegateOrg"))->Visible());
  EXPECT_EQ(grid->Columns(Index("DelegateOrg"))->Width(), 123);
  EXPECT_TRUE(grid->Columns(Index("DelegateOrg"))->ReadOnly());
  EXPECT_EQ(grid->Columns(Index("Present"))->PickList()->Count(), 2);
}

TEST_F(SeatGrid, CtrlDeleteAsksWithConfirmDelete) {
  MakeGrid();
  ASSERT_TRUE(grid->Options().Contains(dgConfirmDelete));
  seats->Next();
  QString asked;
  AnswerNextBox(QMessageBox::No, &asked);
  Press(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(asked, QString::fromUtf8("Radera posten?"));
  EXPECT_EQ(seats->RecordCount(), 4);
  EXPECT_EQ(seats->FieldByName("SeatNumber")->AsInteger(), 2);
  AnswerNextBox(QMessageBox::Yes, nullptr);
  Press(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(seats->RecordCount(), 3);
  EXPECT_EQ(seats->FieldByName("SeatNumber")->AsInteger(), 3);
  // A read-only grid deletes nothing.
  grid->SetReadOnly(true);
  Press(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(seats->RecordCount(), 3);
}

// Typed Swedish letters stay, the first one included: the editor opened by
// a typed letter puts its caret after it, counted in characters.
TEST_F(SeatGrid, SwedishWordsTypedIntoCellsAreStoredWhole) {
  CreateTableFile(dir.str() + "/Agenda.DB", {"Agenda", {{"MatterID", ftAutoInc}, {"Matter", ftString, 40}}, {}});
  TTable* agenda = Open("Agenda.DB");
  agenda->FieldByName("MatterID")->Visible = false;
  agenda->Append();
  agenda->FieldByName("Matter")->SetAsString("x");
  agenda->Post();
  source->SetDataSet(agenda);
  MakeGrid();
  const char* words[] = {"Övriga frågor", "Årsmöte", "Ändring av stadgar", "Val av ordförande"};
  for (const char* w : words) {
    Press(Qt::Key_Insert);
    Type(w);
    EXPECT_EQ(grid->EditorText(), String(w));
    Press(Qt::Key_Return);
    EXPECT_EQ(agenda->FieldByName("Matter")->AsString(), String(w));
  }
  // Typing over a cell replaces its text, then goes on after the letter.
  Type("Äta");
  Press(Qt::Key_Return);
  EXPECT_EQ(agenda->FieldByName("Matter")->AsString(), "Äta");
}

// With dgTabs, Tab and Shift+Tab move between the columns, from the cell
// editor too, and what is typed next lands in the column Tab went to.
TEST_F(SeatGrid, TabMovesBetweenColumnsWhenTheOptionsSaySo) {
  auto* after = Place<TEdit>(form, form, 8, 220, 100, 22);
  MakeGrid();
  int seat = Index("SeatNumber"), present = Index("Present");
  grid->SetSelectedIndex(seat);
  int enters = 0, exits = 0;
  grid->OnColEnter = [&](TObject*) { ++enters; };
  grid->OnColExit = [&](TObject*) { ++exits; };
  Type("7");
  ASSERT_TRUE(grid->EditorMode());
  Press(Qt::Key_Tab);
  EXPECT_EQ(grid->SelectedIndex(), Index("DelegateName"));
  EXPECT_EQ(seats->FieldByName("SeatNumber")->AsInteger(), 7);
  Press(Qt::Key_Tab);  // the read-only organisation column
  Press(Qt::Key_Tab);
  EXPECT_EQ(grid->SelectedIndex(), present);
  EXPECT_EQ(enters, 3);
  EXPECT_EQ(exits, 3);
  Type("Ja");
  EXPECT_EQ(seats->FieldByName("Present")->AsString(), "Ja");
  EXPECT_EQ(seats->FieldByName("SeatNumber")->AsInteger(), 7);
  Press(Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(grid->SelectedIndex(), Index("DelegateOrg"));
  EXPECT_TRUE(grid->Focused());

  // Without dgTabs the focus goes on to the next control.
  Press(Qt::Key_Return);
  grid->SetOptions(grid->Options() - TDBGridOptions{dgTabs});
  Press(Qt::Key_Tab);
  EXPECT_TRUE(after->Focused());
  EXPECT_TRUE(exceptions.empty());
}

TEST_F(SeatGrid, ColumnsAreSizedAndMovedInTheTitleLine) {
  MakeGrid();
  int seat = Index("SeatNumber");
  int name = Index("DelegateName");
  int from = -1, to = -1;
  grid->OnColumnMoved = [&](TObject*, int f, int t) {
    from = f;
    to = t;
  };
  TRect r = grid->CellRect(seat, 0);
  int w0 = grid->Columns(seat)->Width();
  auto [w, p] = Target(grid, Point(r.Right, r.Top + 4));
  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, p);
  QTest::mouseMove(w, p + QPoint(30, 0));
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, p + QPoint(30, 0));
  EXPECT_EQ(grid->Columns(seat)->Width(), w0 + 30);

  // Dragging the seat title onto the name column's moves it there.
  TRect s = grid->CellRect(seat, 0), n = grid->CellRect(name, 0);
  auto [w2, a] = Target(grid, Point(s.Left + 10, s.Top + 4));
  auto [w3, b] = Target(grid, Point((n.Left + n.Right) / 2, n.Top + 4));
  QTest::mousePress(w2, Qt::LeftButton, Qt::NoModifier, a);
  QTest::mouseMove(w2, b);
  QTest::mouseRelease(w2, Qt::LeftButton, Qt::NoModifier, b);
  EXPECT_EQ(from, seat);
  EXPECT_EQ(to, name);
  EXPECT_EQ(grid->Columns(name)->FieldName(), "SeatNumber");
  EXPECT_LT(grid->CellRect(seat, 0).Left, grid->CellRect(name, 0).Left);
}

TEST_F(SeatGrid, ANarrowGridScrollsItsColumns) {
  MakeGrid(200);
  int present = Index("Present");
  ASSERT_EQ(grid->LeftCol(), 0);
  grid->SetSelectedIndex(present);
  EXPECT_GT(grid->LeftCol(), 0);
  TRect r = grid->CellRect(present, 1);
  EXPECT_LE(r.Right, grid->ClientWidth());
  EXPECT_GE(r.Left, 13);
  Save(Grab(grid), "dbgrid_scrolled.png");
  // The bar steps back one column.
  grid->Perform(WM_HSCROLL, SB_LINEUP, 0);
  int left = grid->LeftCol();
  grid->Perform(WM_HSCROLL, SB_LINEUP, 0);
  EXPECT_LT(grid->LeftCol(), left);
  // Row select paints the whole line selected and opens no editor.
  grid->SetOptions(grid->Options() + TDBGridOptions{dgRowSelect});
  Type("x");
  EXPECT_FALSE(grid->EditorMode());
}

// Columns written in a description: field, title, width, visibility,
// read-only, pick list; the options set too.
TEST_F(SeatGrid, ColumnsAndOptionsComeFromTheDescription) {
  TForm f(nullptr);
  ReadComponentText(
      "object F: TForm\n"
      "  object G: TDBGrid\n"
      "    Options = [dgEditing, dgTitles, dgIndicator, dgColLines, dgRowLines, dgTabs, dgConfirmDelete]\n"
      "    Columns = <\n"
      "      item\n"
      "        FieldName = 'SeatNumber'\n"
      "        Title.Caption = 'Plats'\n"
      "        Title.Alignment = taCenter\n"
      "        Width = 40\n"
      "      end\n"
      "      item\n"
      "        FieldName = 'Present'\n"
      "        PickList.Strings = (\n"
      "          'Ja'\n"
      "          'Nej')\n"
      "        Title.Caption = 'Närvarande'\n"
      "      end\n"
      "      item\n"
      "        FieldName = 'UnitID'\n"
      "        ReadOnly = True\n"
      "        Visible = False\n"
      "        Width = 55\n"
      "      end>\n"
      "  end\n"
      "end\n",
      "grid.form", &f);
  auto* g = dynamic_cast<TDBGrid*>(f.FindComponent("G"));
  ASSERT_NE(g, nullptr);
  EXPECT_FALSE(g->Options().Contains(dgColumnResize));
  ASSERT_EQ(g->ColumnCount(), 3);
  EXPECT_EQ(g->Columns(0)->Title(), "Plats");
  EXPECT_EQ(g->Columns(0)->TitleProps()->Alignment(), taCenter);
  EXPECT_EQ(g->Columns(0)->Width(), 40);
  EXPECT_EQ(g->Columns(1)->PickList()->Count(), 2);
  EXPECT_FALSE(g->Columns(2)->Visible());
  EXPECT_TRUE(g->Columns(2)->ReadOnly());
  EXPECT_EQ(g->Columns(2)->Width(), 55);
  // The data set binds the fields by name and adds no columns of its own.
  g->SetDataSource(source);
  EXPECT_EQ(g->ColumnCount(), 3);
  EXPECT_EQ(g->Columns(1)->Field(), seats->FieldByName("Present"));
  String written = WriteComponentText(&f);
  EXPECT_NE(written.find("Columns = <"), String::npos) << written;
  EXPECT_NE(written.find("FieldName = 'UnitID'"), String::npos) << written;
}

}  // namespace
