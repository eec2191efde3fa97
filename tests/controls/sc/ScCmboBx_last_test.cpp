// The colour, line and history combo boxes: the colour list and its custom
// colour, the line under a borderless field, and the history kept in the
// settings.
#include "controls/sc/ScCmboBx.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <cstdlib>

#include "platform/os/reginifile.h"
#include "platform/visual/dialogs.h"
#include "platform/visual/menus.h"
#include "tests/controls/sc/schost.h"
#include "tests/support/testsupport.h"

namespace {

// Fixture for the colour boxes; the line combo's test uses it too.
class ScColorComboTest : public schost::HostTest {
protected:
  void TearDown() override {
    // The hook is static and the tests set lambdas that refer to their own locals. It must be
    // cleared after each test, or a later one could call into variables that are gone.
    TScColorComboBox::ExecuteHook = nullptr;
    HostTest::TearDown();
  }
};

TEST_F(ScColorComboTest, FortyThreeColoursAndTheCustomOne) {
  auto* c = winharness::Place<TScColorComboBox>(form, form, 10, 10, 160, 24);
  // Default comes first at 0 and Custom last at 42. Between them stand 16 standard colours from 1
  // and 25 system colours from 17.
  EXPECT_EQ(c->Items()->Count(), 43);
  EXPECT_EQ(c->Items()->Get(0), "Default");
  EXPECT_EQ(c->Items()->Get(42), "Custom");
  EXPECT_EQ(c->Items()->Get(22), "Window");
  c->SetSelectedColor(clRed);
  EXPECT_EQ(c->Items()->Get(c->ItemIndex()), "Red");
  EXPECT_EQ(c->GetSelectedColor(), clRed);
  // A colour that is in none of the groups is stored as the custom colour, and the Custom item
  // becomes the chosen one.
  c->SetSelectedColor(TColor(0x123456));
  EXPECT_EQ(c->CustomColor(), TColor(0x123456));
  EXPECT_EQ(c->Items()->Get(c->ItemIndex()), "Custom");
  EXPECT_EQ(c->GetSelectedColor(), TColor(0x123456));
  c->SetItemIndex(-1);
  // With no item chosen, the selected colour falls back to the default colour.
  c->SetDefaultColor(clNavy);
  EXPECT_EQ(c->GetSelectedColor(), clNavy);
  c->SetShowSysColors(false);
  c->SetShowDefaultColor(false);
  // Hiding 25 system colours and Default takes 26 of the 43 items away. Hiding the system colours
  // alone leaves 18, as the next test shows.
  EXPECT_EQ(c->Items()->Count(), 17);
}

TEST_F(ScColorComboTest, ARenamedColourKeepsItsNameWhenTheGroupsChange) {
  auto* c = winharness::Place<TScColorComboBox>(form, form, 10, 10, 160, 24);
  winharness::ShowAndWait(form);
  // Standard colour 9 is item 10, because Default stands before the group.
  c->ColorNames()->SetStandard(9, "Röd");
  EXPECT_EQ(c->Items()->Get(10), "Röd");
  EXPECT_TRUE(c->NamesChanged());
  // Changing the groups fills the list again; the new name must come from the stored names, not
  // from the built-in ones.
  c->SetShowSysColors(false);
  EXPECT_EQ(c->Items()->Count(), 18);
  EXPECT_EQ(c->Items()->Get(10), "Röd");
  // The lookup goes by colour, so it finds red under its new name.
  c->SetSelectedColor(clRed);
  EXPECT_EQ(c->ItemIndex(), 10);
  Shot("ScColorComboBox");
}

// The closed box shows the chosen colour's swatch in the field as the list
// does: 24 pixels of margin before the name, the swatch 2 pixels in.
TEST_F(ScColorComboTest, TheClosedBoxShowsTheSwatchOfTheChosenColour) {
  auto* named = winharness::Place<TScColorComboBox>(form, form, 10, 10, 160, 24);
  auto* bare = winharness::Place<TScColorComboBox>(form, form, 10, 50, 160, 24);
  bare->SetShowColorNames(false);
  named->SetSelectedColor(clRed);
  bare->SetSelectedColor(clNavy);
  QImage img = Shot("ScColorComboBox_closed");
  // Half of the 24-pixel height, so the samples run along the middle of the box.
  const int mid = 12;
  // The field starts at 3; with names the swatch runs from 3 + 2 to 3 + 24 + 2 - 10.
  EXPECT_EQ(At(img, named, 10, mid), clRed);
  EXPECT_EQ(At(img, named, 5, mid), clGray);  // its outline: red is light
  // The swatch ends at 3 + 24 + 2 - 10 = 19, so x = 24 is already beyond it.
  EXPECT_NE(At(img, named, 24, mid), clRed);
  // Without names the swatch fills the field, 2 pixels in.
  EXPECT_EQ(At(img, bare, 60, mid), clNavy);
  EXPECT_EQ(At(img, bare, 5, mid), clBlack);  // navy is not light: a black outline
  // The outline lies at x = 5, so navy must not show outside it at 4.
  EXPECT_NE(At(img, bare, 4, mid), clNavy);
  // The drawn frame goes round the same field.
  named->SetFrameVisible(true);
  // Switching the frame on must not lose the chosen colour, and the swatch is then sampled at the
  // same place as before.
  EXPECT_EQ(named->GetSelectedColor(), clRed);
  img = Shot("ScColorComboBox_framed");
  EXPECT_EQ(At(img, named, 10, mid), clRed);
}

TEST_F(ScColorComboTest, TheOpenListShowsSwatchesAndTheCustomMarks) {
  auto* c = winharness::Place<TScColorComboBox>(form, form, 10, 10, 160, 24);
  c->SetCustomColor(TColor(0x3366CC));
  c->SetSelectedColor(clLime);
  winharness::ShowAndWait(form);
  c->SetDroppedDown(true);
  winharness::Pump();
  auto* box = static_cast<QComboBox*>(WidgetOf(c));
  QAbstractItemView* view = box->view();
  // Custom is the last row and may be below the visible part of the open list. The assertion
  // further down stops the test if its centre is still outside the image.
  view->scrollToBottom();
  winharness::Pump();
  QImage img = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // The picture is saved just when this environment variable names a folder; the checks do not
  // depend on it.
  if (const char* out = std::getenv("VR_GRAB_DIR")) img.save(QString(out) + "/ScColorComboBox_open.png");
  const QRect custom = view->visualRect(box->model()->index(42, 0));
  ASSERT_TRUE(img.rect().contains(custom.center()));
  // The swatch 4 pixels in, in the margin; the three marks at the lower right.
  EXPECT_EQ(winharness::PixelAt(img, custom.left() + 12, custom.center().y()), TColor(0x3366CC));
  // A QRect's bottom and right are the last pixels inside it, so 1 is added to get the edge before
  // counting back.
  const int markY = custom.bottom() + 1 - 5;
  EXPECT_EQ(winharness::PixelAt(img, custom.right() + 1 - 15, markY), clBlack);
  // Two pixels to the right of the first mark is not black, so the marks are separate and not one
  // bar.
  EXPECT_NE(winharness::PixelAt(img, custom.right() + 1 - 13, markY), clBlack);
  c->SetDroppedDown(false);
}

// The operator's own roads: Custom chosen with the mouse opens the dialog;
// the list closed with Esc over it opens none, though Custom is chosen.
TEST_F(ScColorComboTest, ChoosingCustomInTheListOpensTheDialogAndEscDoesNot) {
  auto* c = winharness::Place<TScColorComboBox>(form, form, 10, 10, 160, 24);
  c->SetSelectedColor(clRed);
  winharness::ShowAndWait(form);
  int shown = 0;
  // Stands in for the dialog: it counts the calls, picks a colour and returns true, as if the
  // operator had accepted.
  TScColorComboBox::ExecuteHook = [&](TColorDialog& d) {
    ++shown;
    d.Color = TColor(0x204060);
    return true;
  };
  auto* box = static_cast<QComboBox*>(WidgetOf(c));
  QAbstractItemView* view = box->view();
  c->SetDroppedDown(true);
  winharness::Pump();
  view->scrollToBottom();
  winharness::Pump();
  // Taken after the scroll, since scrolling moves the row's rectangle.
  const QPoint at = view->visualRect(box->model()->index(42, 0)).center();
  QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  winharness::Pump();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(c->GetSelectedColor(), TColor(0x204060));
  // The list opens with Custom already chosen from the first round, so Esc closes it over the very
  // item that would open the dialog.
  c->SetDroppedDown(true);
  winharness::Pump();
  QTest::keyClick(view, Qt::Key_Escape);
  winharness::Pump();
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(exceptions.empty());
}

TEST_F(ScColorComboTest, TheCustomItemOpensTheDialogUnlessTheListWasCancelled) {
  auto* c = winharness::Place<TScColorComboBox>(form, form, 10, 10, 160, 24);
  winharness::ShowAndWait(form);
  int shown = 0;
  TScColorComboBox::ExecuteHook = [&](TColorDialog& d) {
    ++shown;
    d.Color = TColor(0x00AA11);
    d.CustomColors()->Clear();
    d.CustomColors()->Add("ColorA=abc");
    return true;
  };
  c->SetItemIndex(42);
  // The notification code travels in the high word of the first parameter, hence the 0 in the low
  // one. The cancel comes before the close-up, and the box has to remember it until then.
  c->Perform(CN_COMMAND, MAKELONG(0, CBN_SELENDCANCEL), 0);
  c->Perform(CN_COMMAND, MAKELONG(0, CBN_CLOSEUP), 0);
  EXPECT_EQ(shown, 0);
  // The cancel counts for one close-up. This second one has none before it, so the dialog opens.
  c->Perform(CN_COMMAND, MAKELONG(0, CBN_CLOSEUP), 0);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(c->CustomColor(), TColor(0x00AA11));
  // The lines that the dialog leaves are brought to six digits: abc becomes 000abc.
  EXPECT_EQ(c->CustomColors()->Get(0), "ColorA=000abc");
  // An ordinary colour is chosen now, so closing the list leaves the count at 1.
  c->SetItemIndex(3);
  c->Perform(CN_COMMAND, MAKELONG(0, CBN_CLOSEUP), 0);
  EXPECT_EQ(shown, 1);
}

TEST_F(ScColorComboTest, CustomColoursAreSixHexDigitsInTheSettings) {
  // Declared before the boxes, so it is in place before the settings are written and outlasts both
  // of them.
  testsupport::ScopedUserFolders folders;
  TScColorComboBox c(nullptr);
  TStringList lines;
  lines.Add("Color0=1234");
  lines.Add("Color1=1FF00FF00");
  // Nine hex digits, more than a colour holds. The low six are kept, in lower case: 1FF00FF00
  // becomes 00ff00.
  c.SetCustomColors(&lines);
  EXPECT_EQ(c.CustomColors()->Get(0), "Color0=001234");
  EXPECT_EQ(c.CustomColors()->Get(1), "Color1=00ff00");  // 24 bits kept
  EXPECT_EQ(c.GetCustomColorName(1), "Color1");
  c.SaveCustomColors("Software\\Vorlan\\Test", "Colors");
  // A second box does the reading, so the values must have come through the settings and not from
  // the first box's memory.
  TScColorComboBox d(nullptr);
  d.LoadCustomColors("Software\\Vorlan\\Test", "Colors");
  ASSERT_EQ(d.CustomColors()->Count(), 2);
  EXPECT_EQ(d.CustomColors()->Values("Color0"), "001234");
}

// Fixture for the history box, with a second field for the focus to go to and a direct view of the
// settings.
class ScHistoryTest : public schost::HostTest {
protected:
  // Also makes the second field, so it must run before Enter, which moves the focus there.
  TScMRUComboBox* Combo() {
    auto* c = winharness::Place<TScMRUComboBox>(form, form, 10, 10, 160, 24);
    c->SetMruPath("Software\\Vorlan\\Test");
    c->SetMruSection("History");
    c->SetMruID("Names");
    other = winharness::Place<TEdit>(form, form, 10, 60, 100, 24);
    return c;
  }
  // Leaving the box is what puts its text in the history, so typing is followed by a move of the
  // focus.
  void Enter(TScMRUComboBox* c, const char* text) {
    winharness::TypeInto(c, text);
    other->SetFocus();
    winharness::Pump();
  }
  TRegIniFile ini{"Software\\Vorlan\\Test"};
  TEdit* other = nullptr;
  testsupport::ScopedUserFolders folders;
};

TEST_F(ScHistoryTest, LeavingPutsTheTextOnTopAndARepeatInOtherCaseMovesUp) {
  auto* c = Combo();
  winharness::ShowAndWait(form);
  Enter(c, "Åsa");
  Enter(c, "Bertil");
  EXPECT_EQ(c->Items()->Get(0), "Bertil");
  EXPECT_EQ(ini.ReadInteger("History", "Names_Count", 0), 2);
  // Bertil came later and stands at 0, which pushed the first name down to 1.
  EXPECT_EQ(ini.ReadString("History", "Names_Item1", ""), "Åsa");
  c->SetText("");
  Enter(c, "åSA");
  EXPECT_EQ(c->Items()->Count(), 2);
  // The match ignores case, also for letters outside ASCII. The old entry moves to the top with
  // its old spelling, and no second one is added.
  EXPECT_EQ(c->Items()->Get(0), "Åsa");
  EXPECT_EQ(ini.ReadString("History", "Names_Item0", ""), "Åsa");
  // A new combo reads the history back.
  auto* again = winharness::Place<TScMRUComboBox>(form, form, 10, 100, 160, 24);
  again->SetMruPath("Software\\Vorlan\\Test");
  again->SetMruSection("History");
  again->SetMruID("Names");
  again->SetSelectFirstItemOnLoad(true);
  // Path, section and ID say where the history is kept, so they are set before the load.
  again->LoadMRUData(true);
  EXPECT_EQ(again->Items()->Count(), 2);
  EXPECT_EQ(again->Items()->Get(0), "Åsa");
  EXPECT_EQ(again->ItemIndex(), 0);
}

TEST_F(ScHistoryTest, MaxHistoryLimitsTheValuesAndASmallerListDeletesTheRest) {
  auto* c = Combo();
  c->SetMaxHistory(3);
  // The list itself holds all five values; the limit applies to what is saved.
  for (const char* s : {"A", "B", "C", "D", "E"}) c->Items()->Add(s);
  c->SaveMRUData();
  EXPECT_EQ(ini.ReadInteger("History", "Names_Count", 0), 3);
  EXPECT_EQ(ini.ReadString("History", "Names_Item2", ""), "C");
  EXPECT_FALSE(ini.ValueExists("History", "Names_Item3"));
  for (const char* s : {"A", "B"}) {
    c->SetText(s);
    c->RemoveItem();
  }
  // Removing A and B leaves C, D and E, so the saved count is 3 again. D and E were beyond the
  // limit before and move up into it.
  EXPECT_EQ(ini.ReadInteger("History", "Names_Count", 0), 3);
  EXPECT_EQ(ini.ReadString("History", "Names_Item0", ""), "C");
  for (const char* s : {"C", "D"}) {
    // The item to remove is the one that the box's text names.
    c->SetText(s);
    c->RemoveItem();
  }
  EXPECT_EQ(ini.ReadInteger("History", "Names_Count", 0), 1);
  EXPECT_EQ(ini.ReadString("History", "Names_Item0", ""), "E");
  // Down from three values to one: the two left over must be deleted from the settings, not just
  // left outside the count.
  EXPECT_FALSE(ini.ValueExists("History", "Names_Item1"));
  EXPECT_FALSE(ini.ValueExists("History", "Names_Item2"));
  EXPECT_EQ(c->Text(), "");
}

TEST_F(ScHistoryTest, WithoutAnIdNothingIsReadOrWrittenAndKeysFireTheirEvents) {
  auto* c = Combo();
  c->SetMruID("");
  int enter = 0, escape = 0;
  c->OnEnterKeyPressed = [&](TObject*) { ++enter; };
  c->OnEscapeKeyPressed = [&](TObject*) { ++escape; };
  winharness::ShowAndWait(form);
  Enter(c, "Cesar");
  // The text still enters the list in memory; what must stay untouched is the settings, checked
  // next.
  EXPECT_EQ(c->Items()->Count(), 1);
  EXPECT_FALSE(ini.ValueExists("History", "_Count"));
  EXPECT_FALSE(ini.ValueExists("History", "Names_Count"));
  // Typing the name ended with the focus in the other field, so it is brought back before the keys
  // are sent.
  c->SetFocus();
  winharness::Pump();
  winharness::Key(c, Qt::Key_Return);
  winharness::Key(c, Qt::Key_Escape);
  EXPECT_EQ(enter, 1);
  EXPECT_EQ(escape, 1);
  EXPECT_EQ(c->MenuItem(9)->Caption(), "&Remove item from history list");
  c->SetRemoveItemCaption("Ta bort ur &listan");
  // A new caption reaches the menu item that already exists.
  EXPECT_EQ(c->MenuItem(9)->Caption(), "Ta bort ur &listan");
  EXPECT_EQ(c->MenuItem(9)->Tag, 9);
}

TEST_F(ScColorComboTest, ALineComboShowsOnlyItsLine) {
  auto* flat = winharness::Place<TScLineComboBox>(form, form, 10, 10, 160, 24);
  flat->SetLineColor(clRed);
  auto* none = winharness::Place<TScLineComboBox>(form, form, 10, 50, 160, 24);
  none->SetLineStyle(lsNone);
  QImage img = Shot("ScLineComboBox");
  EXPECT_EQ(At(img, flat, 40, 23), clRed);
  // The line takes up the last of the 24 rows alone; the row above it has the field's colour
  // again.
  EXPECT_EQ(At(img, flat, 40, 22), ColorToRGB(flat->Color()));
  EXPECT_EQ(At(img, none, 40, 23), ColorToRGB(none->Color()));
  // With no line style, neither the bottom row nor the left edge shows anything but the field.
  EXPECT_EQ(At(img, none, 0, 10), ColorToRGB(none->Color()));
}

}  // namespace
