// The check list: the toggles by glyph, text and Space, the veto, the
// enabled flags, and states that stay with their items.
#include "controls/sc/ScChkLst.h"

#include <QAbstractScrollArea>

#include "platform/runtime/formfile.h"
#include "tests/controls/sc/schost.h"

namespace {

// Fixture for a list of three names, clicked where the operator would click.
class ScCheckListTest : public schost::HostTest {
protected:
  // Anna, Bertil and Cesar get the indexes 0, 1 and 2, on which the tests below count.
  TScCheckList* List() {
    auto* l = winharness::Place<TScCheckList>(form, form, 10, 10, 200, 120);
    for (const char* s : {"Anna", "Bertil", "Cesar"}) l->Items()->Add(s);
    return l;
  }
  // The operator's click x pixels into an item, on the list's rows.
  void ClickAt(TScCheckList* l, int item, int x) {
    const TRect r = l->ItemRect(item);
    // The rows are drawn in the scroll area's viewport, a child widget with its own origin. The
    // item's rectangle is in the list's coordinates, so the point is mapped before the click is
    // sent there.
    QWidget* rows = static_cast<QAbstractScrollArea*>(WidgetOf(l))->viewport();
    const QPoint at = rows->mapFrom(WidgetOf(l), QPoint(r.Left + x, (r.Top + r.Bottom) / 2));
    QTest::mouseClick(rows, Qt::LeftButton, Qt::NoModifier, at);
    winharness::Pump();
  }
  // Reads the states in item order, so one comparison checks both the values and their places.
  std::vector<TCheckBoxState> States(TScCheckList* l) {
    std::vector<TCheckBoxState> out;
    for (int i = 0; i < l->Items()->Count(); ++i) out.push_back(l->GetItemState(i));
    return out;
  }
};

TEST_F(ScCheckListTest, GlyphClicksCycleThroughGrayedWhenAllowed) {
  auto* l = List();
  l->SetAllowGrayed(true);
  winharness::ShowAndWait(form);
  std::vector<TCheckBoxState> seen;
  for (int i = 0; i < 3; ++i) {
    // 5 pixels in is on the glyph, which starts at 4.
    ClickAt(l, 0, 5);
    seen.push_back(l->GetItemState(0));
  }
  EXPECT_EQ(seen, (std::vector<TCheckBoxState>{cbGrayed, cbChecked, cbUnchecked}));
  // Starting from unchecked again, the next click now goes straight to checked and skips grayed.
  l->SetAllowGrayed(false);
  ClickAt(l, 0, 5);
  EXPECT_EQ(l->GetItemState(0), cbChecked);
}

TEST_F(ScCheckListTest, TheTextTogglesOnlyWithToggleOnItemClickAndSpaceToggles) {
  auto* l = List();
  winharness::ShowAndWait(form);
  // 60 pixels in is past the glyph, on the text.
  ClickAt(l, 1, 60);
  EXPECT_EQ(l->GetItemState(1), cbUnchecked);
  l->SetToggleOnItemClick(true);
  ClickAt(l, 1, 60);
  EXPECT_EQ(l->GetItemState(1), cbChecked);
  l->SetFocus();
  l->SetItemIndex(2);
  winharness::Pump();
  winharness::Key(l, Qt::Key_Space);
  EXPECT_EQ(l->GetItemState(2), cbChecked);
  EXPECT_EQ(l->SearchString(), "");  // a space is no search character here
  EXPECT_EQ(l->ItemsChecked(), 2);
}

TEST_F(ScCheckListTest, ARefusedChangeLeavesTheStateAndFiresNothing) {
  auto* l = List();
  int changes = 0;
  l->OnChange = [&](TObject*, int, TCheckBoxState) { ++changes; };
  bool allow = false;
  // The handler is given the state the item would get, not the one it has, and answers through the
  // last argument. It reads the outer flag by reference, so setting that flag later changes its
  // answer.
  l->OnChanging = [&](TObject*, int i, TCheckBoxState s, bool& a) {
    EXPECT_EQ(i, 0);
    EXPECT_EQ(s, cbChecked);
    a = allow;
  };
  winharness::ShowAndWait(form);
  ClickAt(l, 0, 5);
  EXPECT_EQ(l->GetItemState(0), cbUnchecked);
  EXPECT_EQ(changes, 0);
  allow = true;
  ClickAt(l, 0, 5);
  EXPECT_EQ(l->GetItemState(0), cbChecked);
  // Still one change in all: the refused click did not report any.
  EXPECT_EQ(changes, 1);
  // A disabled item does not toggle.
  l->SetItemEnabled(0, false);
  ClickAt(l, 0, 5);
  EXPECT_EQ(l->GetItemState(0), cbChecked);
}

TEST_F(ScCheckListTest, TheControlsEnabledFlagReachesEveryItem) {
  auto* l = List();
  l->SetItemEnabled(1, false);
  l->SetEnabled(false);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(l->GetItemEnabled(i)) << i;
  l->SetEnabled(true);
  // Item 1 was disabled on its own at the start, yet it comes back enabled: the control's flag
  // overwrites the items' flags and does not remember them.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(l->GetItemEnabled(i)) << i;
}

TEST_F(ScCheckListTest, StatesStayAcrossANewWindowAndSorting) {
  auto* l = List();
  // The order is now Doris, Anna, Bertil, Cesar, and the indexes below follow it.
  l->Items()->Insert(0, "Doris");
  l->SetItemState(0, cbGrayed);
  l->SetItemChecked(2, true);  // Bertil
  l->SetItemEnabled(3, false);  // Cesar
  winharness::ShowAndWait(form);
  l->SetItemIndex(2);
  l->SetHorzScrollBar(true);  // makes the window again
  winharness::Pump();
  EXPECT_EQ(States(l), (std::vector<TCheckBoxState>{cbGrayed, cbUnchecked, cbChecked, cbUnchecked}));
  EXPECT_FALSE(l->GetItemEnabled(3));
  EXPECT_EQ(l->ItemIndex(), 2);
  l->SetSorted(true);
  EXPECT_EQ(l->Items()->Get(0), "Anna");
  EXPECT_EQ(l->Items()->Get(3), "Doris");
  // Sorting puts Doris last, and her grayed state goes with her from 0 to 3; Bertil's check moves
  // from 2 to 1. Cesar's disabled flag moves from 3 to 2.
  EXPECT_EQ(States(l), (std::vector<TCheckBoxState>{cbUnchecked, cbChecked, cbUnchecked, cbGrayed}));
  EXPECT_FALSE(l->GetItemEnabled(2));
  // A replaced text keeps its state; a move takes it along.
  l->SetSorted(false);
  // The list is unsorted first, so that the new text and the move keep the positions given.
  l->Items()->Put(1, "Berit");
  EXPECT_EQ(l->GetItemState(1), cbChecked);
  l->Items()->Move(1, 3);
  EXPECT_EQ(l->Items()->Get(3), "Berit");
  EXPECT_EQ(l->GetItemState(3), cbChecked);
  // The list has four items; an index past the end raises an error and does not return a default
  // state.
  EXPECT_THROW(l->GetItemState(9), EStringListError);
}

TEST_F(ScCheckListTest, GlyphsShowTheStatesAndDescriptionsCarryThem) {
  const char* text = R"(object Choices: TForm
  object Checks: TScCheckList
    Left = 10
    Top = 10
    Width = 200
    Height = 100
    AllowGrayed = True
    Items.Strings = (
      'Ja'
      'Nej'
      'Avstår')
    Items.ItemEnabled = (True True False)
    Items.ItemState = (1 0 2)
  end
end
)";
  // Read into the fixture's own form, because that is the one the picture is taken of.
  ReadComponentText(text, "choices.form", form);
  auto* l = dynamic_cast<TScCheckList*>(form->FindComponent("Checks"));
  ASSERT_NE(l, nullptr);
  // The numbers in the description read as 0 unchecked, 1 checked and 2 grayed.
  EXPECT_EQ(States(l), (std::vector<TCheckBoxState>{cbChecked, cbUnchecked, cbGrayed}));
  EXPECT_FALSE(l->GetItemEnabled(2));
  EXPECT_TRUE(l->AllowGrayed());
  QImage img = Shot("ScCheckList");
  // The glyph sits 4 pixels in; its check ink runs from (2, 4) down to (5, 6).
  auto glyph = [&](int item, int x, int y) {
    // The glyph is centred in the row's height, so half of the spare height is added to the row's
    // top.
    const TRect r = l->ItemRect(item);
    return At(img, l, r.Left + 4 + x, r.Top + (l->ItemHeight() - l->GlyphHeight()) / 2 + y);
  };
  EXPECT_EQ(glyph(0, 5, 6), clBlack);
  EXPECT_EQ(glyph(1, 5, 6), ColorToRGB(clWindow));
  // The third item is both grayed and disabled, so this gray does not tell the two apart.
  EXPECT_EQ(glyph(2, 5, 6), clGray);
  const String back = WriteComponentText(form);
  EXPECT_NE(back.find("Items.ItemState"), String::npos) << back;
  EXPECT_EQ(back.find("Style ="), String::npos) << back;
  TForm again(nullptr);
  ReadComponentText(back, "again.form", &again);
  auto* copy = dynamic_cast<TScCheckList*>(again.FindComponent("Checks"));
  ASSERT_NE(copy, nullptr);
  // Reading the written text into a second form closes the circle: states and flags survive a full
  // save and load.
  EXPECT_EQ(States(copy), States(l));
  EXPECT_FALSE(copy->GetItemEnabled(2));
}

}  // namespace
