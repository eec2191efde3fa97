// The radio group: buttons in columns, the choice kept within the items, and
// the group's click.
#include "controls/sc/ScRadGrp.h"
#include "platform/runtime/formfile.h"
#include "tests/controls/sc/schost.h"

namespace {

using winharness::Place;

class ScRadGrpTest : public schost::HostTest {
protected:
  TScRadioGroup* Group(int items, int columns = 1) {
    auto* g = Place<TScRadioGroup>(form, form, 10, 10, 380, 140);
    g->SetCaption("Omröstning");
    for (int i = 0; i < items; ++i) g->Items()->Add("Val " + IntToStr(i + 1));
    g->SetColumns(columns);
    return g;
  }
  static int Checked(TScCustomRadioGroup* g) {
    int found = -1;
    for (int i = 0; i < g->ButtonCount(); ++i)
      if (g->GetButtons(i)->GetChecked()) {
        EXPECT_EQ(found, -1) << "two buttons checked";
        found = i;
      }
    return found;
  }
};

TEST_F(ScRadGrpTest, SevenItemsInThreeColumnsFillThreeRowsColumnByColumn) {
  auto* g = Group(7, 3);
  ASSERT_EQ(g->ButtonCount(), 7);
  const int f = GetMinFontHeight(g->Font());
  const int top = f + 2;  // captioned standard group: font height + StartYPos
  std::vector<int> lefts;
  for (int i = 0; i < 7; ++i) {
    TScGroupButton* b = g->GetButtons(i);
    EXPECT_TRUE(b->Visible());
    EXPECT_EQ(b->Caption(), "Val " + IntToStr(i + 1));
    EXPECT_EQ(b->Top(), top + (i % 3) * (17 + 3)) << i;
    EXPECT_EQ(b->Height(), 17);
    if (i % 3 == 0) lefts.push_back(b->Left());
    else EXPECT_EQ(b->Left(), lefts.back()) << i;
  }
  ASSERT_EQ(lefts.size(), 3u);
  EXPECT_EQ(lefts[0], 8);
  // A column is its widest caption plus the glyph and 12; the button 4 less.
  TCanvas measure;
  measure.SetFont(*g->ItemFont());
  const int column = measure.TextWidth("Val 1") + 13 + 12;
  EXPECT_EQ(lefts[1], 8 + column);
  EXPECT_EQ(lefts[2], 8 + 2 * column);
  EXPECT_EQ(g->GetButtons(0)->Width(), column - 4);
  QImage img = Shot("sc_radiogroup");
  (void)img;

  struct Row {
    int set, want;
  };
  for (Row r : {Row{0, 1}, Row{40, 16}, Row{-3, 1}, Row{16, 16}, Row{2, 2}}) {
    g->SetColumns(r.set);
    EXPECT_EQ(g->Columns(), r.want) << r.set;
  }
}

TEST_F(ScRadGrpTest, ItemIndexStaysWithinTheItems) {
  auto* g = Group(4);
  struct Row {
    int set, want;
  };
  for (Row r : {Row{10, 3}, Row{1, 1}, Row{-5, -1}, Row{3, 3}}) {
    g->SetItemIndex(r.set);
    EXPECT_EQ(g->ItemIndex(), r.want) << r.set;
    EXPECT_EQ(Checked(g), r.want) << r.set;
  }
  // Deleting the checked last item moves the choice to the new last one.
  g->Items()->Delete(3);
  EXPECT_EQ(g->ButtonCount(), 3);
  EXPECT_EQ(g->ItemIndex(), 2);
  EXPECT_EQ(Checked(g), 2);
  g->Items()->Clear();
  EXPECT_EQ(g->ButtonCount(), 0);
  EXPECT_EQ(g->ItemIndex(), -1);
}

TEST_F(ScRadGrpTest, ClickingAButtonReportsOnceWithTheNewIndexAndRebuildingReportsNothing) {
  auto* g = Group(3);
  int clicks = 0, seen = -2;
  g->OnClick = [&](TObject*) {
    ++clicks;
    seen = g->ItemIndex();
  };
  winharness::ShowAndWait(form);
  winharness::Click(g->GetButtons(1));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(Checked(g), 1);
  g->Items()->Add("Val 4");
  g->Items()->Put(0, "Första");
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(Checked(g), 1);
  EXPECT_EQ(g->GetButtons(0)->Caption(), "Första");
  g->SetItemIndex(2);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(seen, 2);
  // Disabling the group disables its buttons.
  g->SetEnabled(false);
  EXPECT_FALSE(g->GetButtons(0)->Enabled());
  g->SetEnabled(true);
  g->SetItemEnabled(3, false);
  EXPECT_FALSE(g->GetItemEnabled(3));
  EXPECT_TRUE(g->GetItemEnabled(2));
}

TEST_F(ScRadGrpTest, FirstRowTopFollowsCaptionAndGroupStyle) {
  auto* g = Group(2);
  const int f = GetMinFontHeight(g->Font());
  g->SetCaption("");
  EXPECT_EQ(g->GetButtons(0)->Top(), f / 2 + 2 + 2);
  g->SetStartYPos(6);
  EXPECT_EQ(g->GetButtons(0)->Top(), f / 2 + 6 + 2);
  g->SetStartYPos(2);
  // A custom group counts its border: width + 1, and 2 for each 3-D layer.
  g->SetBorderOuter(fsGroove);
  g->SetBorderInner(fsLowered);
  g->SetBorderWidth(1);
  g->SetGroupStyle(gsCustom);
  EXPECT_EQ(g->GetButtons(0)->Top(), (1 + 1 + 2 + 2) + 2);
  g->SetBorderInner(fsFlat);  // a flat layer adds nothing
  g->SetCaption("Val");
  EXPECT_EQ(g->GetButtons(0)->Top(), f + (1 + 1 + 2) + 2);
}

TEST_F(ScRadGrpTest, DescriptionGivesItemsAndTheChoice) {
  const char* text = R"(object VoteForm: TForm
  Left = 0
  Top = 0
  Width = 300
  Height = 200
  object Choice: TScRadioGroup
    Left = 10
    Top = 10
    Width = 200
    Caption = 'Metod'
    Items.Strings = (
      'Ja/Nej'
      'Flerval'
      'Betyg')
    ItemIndex = 2
    Columns = 2
  end
end
)";
  TForm root(nullptr);
  ReadComponentText(text, "vote.form", &root);
  auto* g = dynamic_cast<TScRadioGroup*>(root.FindComponent("Choice"));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Height(), 105);
  EXPECT_EQ(g->ButtonCount(), 3);
  EXPECT_EQ(g->ItemIndex(), 2);
  EXPECT_EQ(Checked(g), 2);
  // Two rows: the third item starts the second column.
  EXPECT_EQ(g->GetButtons(1)->Left(), g->GetButtons(0)->Left());
  EXPECT_GT(g->GetButtons(2)->Left(), g->GetButtons(1)->Left());
  EXPECT_EQ(g->GetButtons(2)->Top(), g->GetButtons(0)->Top());
  const String back = WriteComponentText(&root);
  EXPECT_NE(back.find("ItemIndex = 2"), String::npos) << back;
  EXPECT_NE(back.find("'Betyg'"), String::npos);
  EXPECT_EQ(back.find("TScGroupButton"), String::npos);  // the group makes its own buttons
}

// A failing click handler reaches the application's handler, not the
// window system's event loop; the choice is made all the same.
TEST_F(ScRadGrpTest, AnExceptionFromTheGroupsClickGoesToTheApplication) {
  auto* g = Group(3);
  g->OnClick = [](TObject*) { throw Exception("Valet kunde inte sparas"); };
  winharness::ShowAndWait(form);
  winharness::Click(g->GetButtons(2));
  ASSERT_EQ(exceptions.size(), 1u);
  EXPECT_EQ(exceptions[0], "Valet kunde inte sparas");
  EXPECT_EQ(g->ItemIndex(), 2);
  // The button is usable afterwards.
  g->OnClick = nullptr;
  winharness::Click(g->GetButtons(0));
  EXPECT_EQ(g->ItemIndex(), 0);
}

TEST_F(ScRadGrpTest, AcceleratorFocusesTheFirstButtonAndEnterCanTab) {
  auto* g = Group(2);
  g->SetCaption("&Metod");
  g->SetTabOnEnter(true);
  auto* after = Place<TScCheckBox>(form, form, 10, 200, 100, 17);
  winharness::ShowAndWait(form);
  after->SetFocus();
  winharness::Pump();
  EXPECT_EQ(form->Perform(CM_DIALOGCHAR, 'm'), 1);
  winharness::Pump();
  EXPECT_TRUE(g->GetButtons(0)->Focused());
  EXPECT_EQ(g->ItemIndex(), 0);  // taking the focus checks it
  winharness::Key(g->GetButtons(0), Qt::Key_Return);
  winharness::Pump();
  EXPECT_TRUE(after->Focused());
}

// Scaling takes the item font, the spacing, the item height and the first
// row along, but not the left start.
TEST_F(ScRadGrpTest, ScalingScalesTheItemsButNotTheirLeftStart) {
  auto* g = Group(3);
  g->ItemFont()->SetSize(8);
  g->ChangeScale(3, 2);
  EXPECT_EQ(g->ItemHeight(), 26);  // 25.5 rounds up
  EXPECT_EQ(g->VerticalSpacing(), 5);
  EXPECT_EQ(g->StartYPos(), 3);
  EXPECT_EQ(g->StartXPos(), 8);
  EXPECT_EQ(g->ItemFont()->Size(), 12);
  EXPECT_EQ(g->Width(), 570);
}

}  // namespace
