/*
 * Drives a shown grid with keys and mouse events to check when an edit starts, what it stores and
 * where the focus goes, then checks block bounds, option rules, scaling and streaming to text. The
 * edit tests share a fixture whose handler counts the grid's questions and answers them from a
 * flag that a test can clear. An editor goes away when its edit ends, so tests fetch it anew from
 * the text cell after pumping events. The streaming tests write or compose a form's text, read it
 * into a fresh form and compare, which needs the library's classes registered first.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "controls/ec/ecregister.h"
#include "platform/runtime/formfile.h"
#include "tests/controls/ec/ectable_fixture.h"

namespace {

using namespace gridtest;

class GridEdit : public GridTest {
protected:
  void SetUp() override {
    GridTest::SetUp();
    // The limit of 8 includes the heading, so the data rows are 1 to 7 and six of them fit; row 7
    // starts below the visible part.
    Make(8, 6);
    grid->OnBeginEdit = [this](TObject*, int r, int c, bool& allow) {
      ++asked;
      allow = allowEdit;
    };
  }
  // Null when the cell has no editor or one of another type. Don't keep the pointer across the end
  // of an edit.
  TEcTCStringEdit* Editor() const { return dynamic_cast<TEcTCStringEdit*>(text->GetCellEditor()); }
  // Counts each question from the grid, refused ones included.
  int asked = 0;
  bool allowEdit = true;
};

TEST_F(GridEdit, RefusedByTheOwnerNoKeyOrDoubleClickMakesAnEditor) {
  allowEdit = false;
  Show();
  Press(Qt::Key_F2);
  Pump();
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(grid->InEditingState());
  EXPECT_EQ(Editor(), nullptr);

  const TPoint p = CellMid(2, 2);
  Click(p);
  EXPECT_EQ(asked, 1);  // moving there is no edit
  auto [w, q] = Target(grid, p);
  QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, q);
  Pump();
  // A double click arrives together with plain presses on a cell that is already active, and such
  // a press may ask too, so just a lower bound is checked.
  EXPECT_GE(asked, 2);
  const int before = asked;
  Press(Qt::Key_A);  // typing asks too
  Pump();
  EXPECT_EQ(asked, before + 1);
  EXPECT_FALSE(grid->InEditingState());
  // No editor control was left behind as a child of the grid.
  EXPECT_EQ(grid->ControlCount(), 0);

  // The active cell keeps its look and its solid frame.
  QImage img = Grab(grid);
  testsupport::SaveGrab(img, "ectable_edit_refused");
  EXPECT_EQ(PixelAt(img, p.X, p.Y), ColorToRGB(clHighlight));
  // Column 3 starts at 30 + 2 * 100 = 230, so x = 229 is the last pixel column of the active cell,
  // where the frame's right side runs.
  EXPECT_EQ(PixelAt(img, grid->GetColOffset(3) - 1, p.Y), ColorToRGB(clBlack));
}

TEST_F(GridEdit, TypedTextIsStoredWholeAndEscapeStoresNothing) {
  Show();
  grid->SetActiveCell(2, 2);
  Press(Qt::Key_F2);
  Pump();
  ASSERT_TRUE(grid->InEditingState());
  ASSERT_NE(Editor(), nullptr);
  EXPECT_EQ(Editor()->Text(), "r2c2");
  EXPECT_TRUE(Editor()->Focused());
  // Clears the old "r2c2", so that what is stored below can come from the typed keys alone.
  Editor()->SetText("");
  QTest::keyClicks(WidgetOf(Editor()), "Anders Svensson");
  Pump();
  QImage img = Grab(grid);
  testsupport::SaveGrab(img, "ectable_edit_typing");

  Key(Editor(), Qt::Key_F2);  // the grid's edit key ends the edit, saving
  Pump();
  EXPECT_FALSE(grid->InEditingState());
  EXPECT_STREQ(data[2][2].data(), "Anders Svensson");
  EXPECT_TRUE(grid->Focused());

  Press(Qt::Key_F2);
  Pump();
  ASSERT_NE(Editor(), nullptr);
  // These letters must be thrown away: the buffer is compared with the earlier text again after
  // Escape.
  QTest::keyClicks(WidgetOf(Editor()), "xyz");
  Key(Editor(), Qt::Key_Escape);
  Pump();
  EXPECT_FALSE(grid->InEditingState());
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_STREQ(data[2][2].data(), "Anders Svensson");
}

TEST_F(GridEdit, MovingAwaySavesAndACharacterStartsTheEditWithIt) {
  Show();
  grid->SetActiveCell(3, 1);
  Press(Qt::Key_K);
  Pump();
  ASSERT_NE(Editor(), nullptr);
  QTest::keyClicks(WidgetOf(Editor()), "al");
  Pump();
  Key(Editor(), Qt::Key_Down);  // the grid moves on and the text is kept
  Pump();
  EXPECT_EQ(grid->ActiveRow(), 4);
  EXPECT_FALSE(grid->InEditingState());
  // Looks for the letters anywhere in the buffer: "k" came through the grid and "al" through the
  // editor, so finding them joined shows that none was lost or reordered.
  EXPECT_NE(std::string(data[3][1].data()).find("kal"), std::string::npos) << data[3][1].data();
}

// An edit started by typing a letter that is not ASCII keeps it as typed and
// goes on after it: the caret stands after that character.
TEST_F(GridEdit, AnEditStartedBySwedishLettersKeepsEveryLetter) {
  Show();
  int row = 1;
  for (const char* word : kSwedishWords) {
    SCOPED_TRACE(word);
    grid->SetActiveCell(row, 1);
    const QString typed = QString::fromUtf8(word);
    const QChar first = typed.at(0);
    // Qt numbers Latin-1 letter keys by their upper-case code, so U+00E5 is sent as key 0xC5,
    // while the event's text keeps the letter as typed.
    const auto key = static_cast<Qt::Key>(first.toUpper().unicode());
    QTest::sendKeyEvent(QTest::Press, WidgetOf(grid), key, QString(first), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, WidgetOf(grid), key, QString(first), Qt::NoModifier);
    Pump();
    ASSERT_NE(Editor(), nullptr);
    // The first letter has already gone in through the grid; just the rest is typed into the
    // editor.
    TypeInto(Editor(), typed.mid(1).toUtf8().constData());
    Key(Editor(), Qt::Key_F2);
    Pump();
    EXPECT_FALSE(grid->InEditingState());
    EXPECT_STREQ(data[row][1].data(), word);
    // A new row for each word keeps the results apart. Data rows end at 7, so the list can hold at
    // most seven words before data[row] runs out of range.
    ++row;
  }
}

TEST_F(GridEdit, TheFirstClickOnAnUnfocusedGridOnlyFocusesTheSecondEdits) {
  auto* other = Place<TEdit>(form, form, 10, 300, 80, 22);
  // Not Show(), which would give the grid the focus and spoil the first click.
  ShowAndWait(form);
  other->SetFocus();
  Pump();
  Click(CellMid(1, 1));
  Pump();
  EXPECT_TRUE(grid->Focused());
  EXPECT_EQ(asked, 0);
  Click(CellMid(1, 1));
  Pump();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(grid->InEditingState());
  ASSERT_NE(Editor(), nullptr);
  EXPECT_TRUE(Editor()->Focused());
}

TEST_F(GridEdit, AnEditEndedWhileTheFocusIsElsewhereLeavesTheGridUnfocused) {
  auto* other = Place<TEdit>(form, form, 10, 300, 80, 22);
  Show();
  ASSERT_TRUE(grid->StartEditingState());
  Pump();
  ASSERT_TRUE(Editor()->Focused());
  other->SetFocus();  // the editor stays while the focus is away
  Pump();
  EXPECT_TRUE(grid->InEditingState());
  EXPECT_TRUE(grid->StopEditingState(true));
  Pump();
  // Ending the edit must not pull the focus back from a control that the user has gone to.
  EXPECT_TRUE(other->Focused());
  EXPECT_TRUE(grid->TableState().Contains(otsUnfocused));
  EXPECT_FALSE(grid->TableState().Contains(otsFocused));
  // With the focus in the editor, ending the edit gives the grid the focus.
  grid->SetFocus();
  Pump();
  ASSERT_TRUE(grid->StartEditingState());
  Pump();
  EXPECT_TRUE(grid->StopEditingState(false));
  Pump();
  EXPECT_TRUE(grid->Focused());
  EXPECT_TRUE(grid->TableState().Contains(otsFocused));
}

TEST_F(GridEdit, OneLineEditorPassesRightAndLeftOnOnlyAtItsEnds) {
  text->AutoAdvanceLeftRight = true;
  Show();
  grid->SetActiveCell(2, 2);
  ASSERT_TRUE(grid->StartEditingState());
  Pump();
  ASSERT_NE(Editor(), nullptr);
  Editor()->SetSelStart(2);
  Editor()->SetSelLength(2);  // "c2" of "r2c2" selected: stays in the editor
  Key(Editor(), Qt::Key_Right);
  Pump();
  EXPECT_EQ(grid->ActiveCol(), 2);
  ASSERT_NE(Editor(), nullptr);
  // Position 4 is after the last character of "r2c2"; with nothing selected, Right has nowhere to
  // go inside the editor.
  Editor()->SetSelStart(4);
  Editor()->SetSelLength(0);  // the caret at the end: the grid moves on
  Key(Editor(), Qt::Key_Right);
  Pump();
  EXPECT_EQ(grid->ActiveCol(), 3);
  EXPECT_FALSE(grid->InEditingState());
}

TEST_F(GridEdit, BlockBoundsStayOrderedAndItsOverridesReachEveryCell) {
  grid->SetBlockRowBegin(2);
  grid->SetBlockRowEnd(3);
  grid->SetBlockColBegin(1);
  grid->SetBlockColEnd(2);
  grid->SetBlockRowBegin(99);  // beyond the rows: ignored
  EXPECT_EQ(grid->BlockRowBegin(), 2);
  grid->SetBlockColor(clRed);
  // Of the twelve cells checked, just (2,1), (2,2), (3,1) and (3,2) may be red; the ring around
  // them catches an override that spills over.
  for (int r = 1; r <= 4; ++r)
    for (int c = 1; c <= 3; ++c)
      EXPECT_EQ(grid->CellOverrides()->GetColor(r, c) == clRed, r >= 2 && r <= 3 && c <= 2) << r << "," << c;
  // End 1 would lie above begin 2, so the begin is pulled down to 1 rather than the new end being
  // refused.
  grid->SetBlockRowEnd(1);  // the begin follows down
  EXPECT_EQ(grid->BlockRowBegin(), 1);
  grid->SetBlockColBegin(3);  // the end follows up
  EXPECT_EQ(grid->BlockColEnd(), 3);
}

TEST_F(GridEdit, ReadOnlyCellsAndAnEndRefusedByTheOwnerKeepTheirState) {
  Show();
  grid->SetAccess(otxReadOnly);
  EXPECT_FALSE(grid->StartEditingState());
  grid->SetAccess(otxNormal);
  bool allowEnd = false;
  // The lambda refers to the local allowEnd, which is gone when TearDown deletes the grid, so the
  // edit has to be ended before the test returns.
  grid->OnEndEdit = [&](TObject*, TEcTableCellAncestor*, int, int, bool& allow) { allow = allowEnd; };
  ASSERT_TRUE(grid->StartEditingState());
  Pump();
  EXPECT_FALSE(grid->StopEditingState(true));
  Press(Qt::Key_Down);
  EXPECT_EQ(grid->ActiveRow(), 1);  // the edit goes on, the active cell stays
  allowEnd = true;
  EXPECT_TRUE(grid->StopEditingState(false));
}

TEST_F(GridEdit, FocusFrameIsSolidWithTheFocusAndDashedWithout) {
  auto* other = Place<TEdit>(form, form, 10, 300, 80, 22);
  Show();
  // Row y is the top pixel line of cell (1, 1), and x0 to x1 spans its 100 pixels, from 30 up to
  // but not including 130.
  const int y = grid->GetRowOffset(1), x0 = grid->GetColOffset(1), x1 = grid->GetColOffset(2);
  auto blackOnTop = [&](const QImage& img) {
    int n = 0;
    for (int x = x0; x < x1; ++x) n += PixelAt(img, x, y) == ColorToRGB(clBlack);
    return n;
  };
  QImage focused = Grab(grid);
  EXPECT_EQ(blackOnTop(focused), x1 - x0);
  other->SetFocus();
  Pump();
  EXPECT_TRUE(grid->TableState().Contains(otsUnfocused));
  QImage unfocused = Grab(grid);
  testsupport::SaveGrab(unfocused, "ectable_edit_unfocused");
  const int n = blackOnTop(unfocused);
  // A dashed line must leave gaps but still be clearly there: more than 25 and fewer than 100
  // black pixels.
  EXPECT_GT(n, (x1 - x0) / 4);
  EXPECT_LT(n, x1 - x0);
  grid->SetFocus();
  Pump();
  EXPECT_EQ(blackOnTop(Grab(grid)), x1 - x0);
}

struct OptionCase {
  TEcTblOptionSet in, out;
};

TEST(GridOptions, ForcedCombinations) {
  // Each pair gives the options asked for and those the grid keeps. In the first, row browsing
  // adds the bans on row resizing and selection, and drag selection falls away; the last has no
  // conflict and comes back unchanged.
  const OptionCase cases[] = {
      {{otoBrowseRow, otoMouseDragSelect}, {otoBrowseRow, otoNoRowResizing, otoNoSelection}},
      {{otoRowSelection, otoAllowRowMoves}, {otoRowSelection}},
      {{otoColSelection, otoAllowColMoves, otoAllowRowMoves}, {otoColSelection, otoAllowRowMoves}},
      {{otoNoSelection, otoRowSelection, otoMouseDragSelect}, {otoNoSelection}},
      {{otoAlwaysEditing, otoColSelection},
       {otoAlwaysEditing, otoNoRowResizing, otoNoColResizing, otoNoSelection}},
      {{otoNoRowResizing, otoMouseDragSelect, otoThumbTrack}, {otoNoRowResizing, otoMouseDragSelect, otoThumbTrack}},
  };
  for (const auto& c : cases) {
    // A new grid for each case, so that no option carries over from the case before.
    TEcTable g(nullptr);
    g.SetOptions(c.in);
    // Comparing the whole bit set also catches an option that was added without being expected.
    EXPECT_EQ(g.Options().Bits(), c.out.Bits()) << c.in.Bits();
  }
}

// Scaled through its form, the grid moves and grows with the form's other
// controls and its rows and columns follow.
TEST_F(GridEdit, ScaledThroughItsFormTheGridScalesItsBoundsAndItsLines) {
  // With factor 3/2, left 10 becomes 15, width 350 becomes 525, height 140 becomes 210, columns go
  // from 100 to 150 and rows from 20 to 30. The starting sizes are even, so no rounding blurs the
  // check.
  const TRect before = grid->BoundsRect();
  form->ChangeScale(3, 2);
  EXPECT_EQ(grid->Left(), before.Left * 3 / 2);
  EXPECT_EQ(grid->Width(), (before.Right - before.Left) * 3 / 2);
  EXPECT_EQ(grid->Height(), (before.Bottom - before.Top) * 3 / 2);
  EXPECT_EQ(grid->Columns()->GetWidth(1), kColW * 3 / 2);
  EXPECT_EQ(grid->Rows()->GetRowHeight(1), kRowH * 3 / 2);
}

class GridStream : public GridTest {
protected:
  void SetUp() override {
    GridTest::SetUp();
    // Text names its components by class, such as TEcTCString, so the classes are registered
    // before a test reads any.
    RegisterEcLibrary();
  }
};

TEST_F(GridStream, WrittenToItsDescriptionAndReadBackIsTheSameGrid) {
  Make(9, 5);
  form->SetName("ListForm");
  grid->SetName("Grid");
  // The values from here on differ from what Make sets, so a property lost on the way shows up as
  // a mismatch.
  grid->Rows()->SetRowHidden(3, true);
  grid->Rows()->SetRowHeight(5, 33);
  grid->Columns()->SetWidth(2, 77);
  grid->Columns()->SetHidden(3, true);
  grid->SetOptions({otoNoRowResizing, otoMouseDragSelect, otoThumbTrack});
  grid->SetColorUnused(clTeal);
  grid->Colors()->SetSelected(clLime);
  grid->GridPenSet()->NormalGrid()->SetStyle(psDot);
  grid->GridPenSet()->CellWhenUnfocused()->SetStyle(psDash);
  grid->SetAccess(otxReadOnly);
  grid->SetScrollBars(ssVertical);
  TStringList h;
  for (const char* s : {"", "Namn:", "Organisation:", "Egenskap:"}) h.Add(s);
  head->SetHeadings(h);
  rowHead->SetShowActiveRow(true);
  text->MaxLength = 40;
  // Both handlers are lambdas bound to this fixture; the grid is written without them, as the one
  // read back has none either.
  grid->OnGetCellData = nullptr;
  grid->OnActiveCellChanged = nullptr;

  const String once = WriteComponentText(form);
  TForm back(nullptr);
  ReadComponentText(once, "grid.form", &back);
  auto* g = dynamic_cast<TEcTable*>(back.FindComponent("Grid"));
  ASSERT_NE(g, nullptr) << once;
  EXPECT_EQ(g->GetRowLimit(), 9);
  EXPECT_EQ(g->GetColCount(), 4);
  EXPECT_EQ(g->Rows()->DefHeight(), kRowH);
  EXPECT_TRUE(g->Rows()->GetRowHidden(3));
  EXPECT_EQ(g->Rows()->GetRowHeight(5), 33);
  EXPECT_EQ(g->Columns()->GetWidth(2), 77);
  EXPECT_TRUE(g->Columns()->GetHidden(3));
  EXPECT_EQ(g->Options().Bits(), grid->Options().Bits());
  EXPECT_EQ(g->ColorUnused(), clTeal);
  EXPECT_EQ(g->Colors()->Selected(), clLime);
  EXPECT_EQ(g->GridPenSet()->CellWhenUnfocused()->Style(), psDash);
  EXPECT_EQ(g->Access(), otxReadOnly);
  EXPECT_EQ(g->ScrollBars(), ssVertical);
  auto* h2 = dynamic_cast<TEcTCColHead*>(back.FindComponent("Head"));
  ASSERT_NE(h2, nullptr);
  // The link must lead to the heading cell inside the second form, not to the original's.
  EXPECT_EQ(g->LockedRowsCell(), h2);
  EXPECT_EQ(h2->Headings()->Count(), 4);
  EXPECT_EQ(g->Columns()->GetDefaultCell(0), back.FindComponent("RowHead"));
  auto* t2 = dynamic_cast<TEcTCString*>(back.FindComponent("Text"));
  ASSERT_NE(t2, nullptr);
  EXPECT_EQ(g->Columns()->GetDefaultCell(1), t2);
  EXPECT_EQ(g->Columns()->GetDefaultCell(3), t2);
  EXPECT_EQ(t2->MaxLength, 40);
  EXPECT_TRUE(t2->UseASCIIZStrings());
  // And it writes the same description again.
  EXPECT_EQ(WriteComponentText(&back), once);
}

// A cell the grid serves without a column or heading naming it comes back
// by its name; a name that finds nothing is dropped.
TEST_F(GridStream, CellsNamedInCellDataAreAttachedAgain) {
  Make(4, 3);
  form->SetName("ListForm");
  grid->SetName("Grid");
  auto* extra = new TEcTCString(form);
  extra->SetName("Extra");
  // Attaches the cell without giving it to a column or to the heading row, so the grid's own cell
  // list is what has to carry it.
  grid->tbIncludeCell(extra);
  grid->OnGetCellData = nullptr;
  grid->OnActiveCellChanged = nullptr;
  String text = WriteComponentText(form);
  ASSERT_NE(text.find("ListForm.Extra"), String::npos) << text;
  const std::size_t at = text.find("'ListForm.Extra'");
  ASSERT_NE(at, String::npos) << text;
  // Put in front of the real name, so reading has to get past the unknown one to reach
  // 'ListForm.Extra'.
  text.insert(at, "'Nowhere.Cell' ");
  TForm back(nullptr);
  ReadComponentText(text, "grid.form", &back);
  auto* g = dynamic_cast<TEcTable*>(back.FindComponent("Grid"));
  ASSERT_NE(g, nullptr);
  const auto& cells = g->CellList();
  EXPECT_NE(std::find(cells.begin(), cells.end(), back.FindComponent("Extra")), cells.end());
  // Equal counts show that the dropped name left no empty entry behind.
  EXPECT_EQ(cells.size(), grid->CellList().size());
}

TEST_F(GridStream, AColumnCellThatCannotBeFoundLeavesTheColumnWithout) {
  // Each column is a width and two flags, with a cell name after them when the second flag is
  // True: 10 without a cell, 50 with 'F.T', 60 with 'F.Missing'. The last names nothing on the
  // form.
  const String text =
      "object F: TForm\n"
      "  object T: TEcTCString\n"
      "  end\n"
      "  object G: TEcTable\n"
      "    ColData = (10 False False 50 False True 'F.T' 60 False True 'F.Missing')\n"
      "  end\n"
      "end\n";
  TForm f(nullptr);
  ReadComponentText(text, "grid.form", &f);
  auto* g = dynamic_cast<TEcTable*>(f.FindComponent("G"));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->GetColCount(), 3);
  // The column itself survives with its width; just its cell is missing.
  EXPECT_EQ(g->Columns()->GetWidth(2), 60);
  EXPECT_EQ(g->Columns()->GetDefaultCell(1), f.FindComponent("T"));
  EXPECT_EQ(g->Columns()->GetDefaultCell(2), nullptr);
}

}  // namespace
