// The data text, data edit and navigator over a table, driven as the
// operator would.
#include "platform/dataaware/dbctrls.h"

#include <QApplication>

#include "tests/platform/dbfixture.h"

using namespace winharness;

namespace {

class DbCtrls : public dbfixture::DataFormTest {};


TEST_F(DbCtrls, TextAndEditFollowTheRowAndTheTypedTextReachesEveryPost) {
  auto* text = Place<TDBText>(form, form, 10, 10, 150, 20);
  text->SetDataSource(source);
  text->SetDataField("Matter");
  auto* edit = Place<TDBEdit>(form, form, 10, 40, 150, 24);
  edit->SetDataSource(source);
  edit->SetDataField("Matter");
  auto* other = Place<TEdit>(form, form, 10, 80, 150, 24);
  ShowAndWait(form);

  EXPECT_EQ(text->Caption(), "Opening");
  EXPECT_EQ(edit->Text(), "Opening");
  EXPECT_EQ(edit->MaxLength(), 40);
  table->Next();
  EXPECT_EQ(text->Caption(), "Minutes");
  EXPECT_EQ(edit->Text(), "Minutes");
  table->Edit();
  table->FieldByName("Matter")->SetAsString("Minutes of May");
  EXPECT_EQ(text->Caption(), "Minutes of May");
  EXPECT_EQ(edit->Text(), "Minutes of May");
  table->Cancel();
  EXPECT_EQ(edit->Text(), "Minutes");

  // Typing starts the edit; the program posts without the edit losing focus.
  edit->SetFocus();
  Key(edit, Qt::Key_End);
  QTest::keyClicks(WidgetOf(edit), " 2025");
  EXPECT_EQ(table->State(), dsEdit);
  EXPECT_EQ(text->Caption(), "Minutes 2025");
  table->Post();
  EXPECT_EQ(Stored()[1], "Minutes 2025");

  // Esc gives back the field's value; Cancel the row's.
  Key(edit, Qt::Key_End);
  QTest::keyClicks(WidgetOf(edit), "!");
  Key(edit, Qt::Key_Escape);
  EXPECT_EQ(edit->Text(), "Minutes 2025");
  table->Cancel();
  other->SetFocus();
  EXPECT_EQ(Stored()[1], "Minutes 2025");
  Save(Grab(form), "dbedit.png");
  EXPECT_TRUE(exceptions.empty());
}

TEST_F(DbCtrls, ANumberHalfTypedWaitsAndAWrongOneIsRefusedOnLeaving) {
  auto* edit = Place<TDBEdit>(form, form, 10, 40, 150, 24);
  edit->SetDataSource(source);
  edit->SetDataField("MatterOrderNumber");
  auto* other = Place<TEdit>(form, form, 10, 80, 150, 24);
  ShowAndWait(form);
  edit->SetFocus();
  edit->SelectAll();
  QTest::keyClicks(WidgetOf(edit), "-");  // not a number yet
  QTest::keyClicks(WidgetOf(edit), "7");
  EXPECT_EQ(table->FieldByName("MatterOrderNumber")->AsInteger(), -7);
  QTest::keyClicks(WidgetOf(edit), "x");
  // The field never holds a value the edit does not show.
  EXPECT_EQ(table->FieldByName("MatterOrderNumber")->AsInteger(), 1);
  other->SetFocus();
  Pump();
  ASSERT_EQ(exceptions.size(), 1u);  // the conversion error reached the operator
  EXPECT_EQ(exceptions[0], "'-7x' är inte ett giltigt heltal");
  EXPECT_TRUE(edit->Focused());
  EXPECT_EQ(edit->Text(), "1");  // what the row holds
  table->Post();
  EXPECT_EQ(Stored("MatterOrderNumber")[0], "1");
}

class DbEditKinds : public dbfixture::KindsFormTest {};

// Each kind through its own edit: a value in range is stored as typed; one
// the field cannot hold is refused on leaving the edit and on a post, with
// a message naming the field and the limit, and the edit then shows what the
// table holds.
TEST_F(DbEditKinds, AValueTheFieldCannotHoldIsRefusedAndTheEditShowsWhatIsStored) {
  const struct Case {
    const char* field;
    const char* good;
    const char* stored;
    const char* bad;
    const char* limit;
  } cases[] = {
      {"Small", "-32768", "-32768", "40000", "heltal från -32768 till 32767"},
      {"Whole", "2147483647", "2147483647", "2147483648", "heltal från -2147483648 till 2147483647"},
      {"Weight", "0,25", "0.25", "2e308", "decimaltal från -1,7E308 till 1,7E308"},
      {"Amount", "0,0001", "0.0001", "0,00015", "högst 14 siffror före decimaltecknet och 4 efter"},
      {"Span", "00:00:00", "00:00:00", "25:00", "tider från 00:00:00 till 23:59:59"},
  };
  auto* other = Place<TEdit>(form, form, 10, 10, 150, 24);
  std::vector<TDBEdit*> edits;
  for (const Case& c : cases) {
    auto* e = Place<TDBEdit>(form, form, 10, 40 + 30 * static_cast<int>(edits.size()), 150, 24);
    e->SetDataSource(source);
    e->SetDataField(c.field);
    edits.push_back(e);
  }
  ShowAndWait(form);
  auto typeInto = [&](TDBEdit* e, const char* text) {
    e->SetFocus();
    e->SelectAll();
    QTest::keyClicks(WidgetOf(e), QString::fromUtf8(text));
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    TDBEdit* e = edits[i];
    SCOPED_TRACE(c.field);
    typeInto(e, c.good);
    other->SetFocus();
    Pump();
    table->Post();
    EXPECT_EQ(Stored(c.field), c.stored);
    ASSERT_TRUE(exceptions.empty()) << exceptions[0];

    typeInto(e, c.bad);
    other->SetFocus();
    Pump();
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_NE(exceptions[0].find("fältet '" + String(c.field) + "'"), std::string::npos) << exceptions[0];
    EXPECT_NE(exceptions[0].find(c.limit), std::string::npos) << exceptions[0];
    exceptions.clear();
    EXPECT_TRUE(e->Focused());
    EXPECT_EQ(e->Text(), c.stored);
    table->Post();
    EXPECT_EQ(Stored(c.field), c.stored);

    // A post while the edit holds such a text refuses it the same way.
    typeInto(e, c.bad);
    EXPECT_THROW(table->Post(), EFieldRangeError);
    EXPECT_EQ(e->Text(), c.stored);
    EXPECT_EQ(table->FieldByName(c.field)->AsString(), c.stored);
    table->Cancel();
    EXPECT_EQ(Stored(c.field), c.stored);
  }
  // A text field's edit takes no more characters than the field holds.
  auto* name = Place<TDBEdit>(form, form, 200, 10, 150, 24);
  name->SetDataSource(source);
  name->SetDataField("Name");
  typeInto(name, "Åsa Bergman");
  EXPECT_EQ(name->Text(), "Åsa Berg");
  table->Post();
  EXPECT_EQ(Stored("Name"), "Åsa Berg");
  EXPECT_TRUE(exceptions.empty());
}

TEST_F(DbCtrls, TypingIsRefusedWhereTheFieldCannotChange) {
  table->FieldByName("MatterID")->ReadOnly = true;
  auto* edit = Place<TDBEdit>(form, form, 10, 40, 150, 24);
  edit->SetDataSource(source);
  edit->SetDataField("MatterID");
  auto* off = Place<TDBEdit>(form, form, 10, 80, 150, 24);
  off->SetDataSource(source);
  off->SetDataField("Matter");
  // Read-only as a description makes it, over a field that can change.
  auto* shown = Place<TDBEdit>(form, form, 10, 120, 150, 24);
  shown->SetDataSource(source);
  shown->SetDataField("Matter");
  shown->SetReadOnly(true);
  ShowAndWait(form);
  // The row goes into edit and back, as the program's own writes take it.
  table->Edit();
  table->Cancel();
  EXPECT_TRUE(shown->ReadOnly());
  struct Case {
    TDBEdit* e;
    bool autoEdit;
  } cases[] = {{edit, true}, {off, false}, {shown, true}};
  for (auto& c : cases) {
    source->AutoEdit = c.autoEdit;
    String before = c.e->Text();
    c.e->SetFocus();
    QTest::keyClicks(WidgetOf(c.e), "9");
    EXPECT_EQ(c.e->Text(), before);
    EXPECT_EQ(table->State(), dsBrowse);
  }
  // A closed data set leaves the edits empty.
  table->Close();
  EXPECT_EQ(off->Text(), "");
  EXPECT_EQ(off->Field(), nullptr);
  table->Open();
  EXPECT_EQ(off->Text(), "Opening");
}

TEST_F(DbCtrls, NavigatorButtonsFollowTheStateAndMoveTheRow) {
  auto* nav = Place<TDBNavigator>(form, form, 10, 10, 250, 25);
  nav->SetDataSource(source);
  std::vector<TNavigateBtn> clicked;
  nav->OnNavClick = [&](TObject*, TNavigateBtn b) { clicked.push_back(b); };
  ShowAndWait(form);

  auto enabled = [&] {
    String s;
    for (int b = nbFirst; b <= nbRefresh; ++b) s += nav->ButtonEnabled(static_cast<TNavigateBtn>(b)) ? "1" : "0";
    return s;
  };
  //                        F P N L I D E P C R
  EXPECT_EQ(enabled(), "0011111001");
  table->Last();
  EXPECT_EQ(enabled(), "1100111001");
  table->Edit();
  EXPECT_EQ(enabled(), "0000110110");
  table->Cancel();

  // A click on a button moves the data set and reports the button.
  table->First();
  TRect r = nav->ButtonRect(nbNext);
  auto [w, p] = Target(nav, Point((r.Left + r.Right) / 2, r.Top + 10));
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, p);
  EXPECT_EQ(table->RecNo(), 2);
  ASSERT_EQ(clicked.size(), 1u);
  EXPECT_EQ(clicked[0], nbNext);
  // A disabled button does nothing.
  table->First();
  nav->BtnClick(nbPrior);
  EXPECT_EQ(clicked.size(), 1u);

  // Delete asks first; no keeps the row.
  bool answer = false;
  nav->OnConfirmDelete = [&] { return answer; };
  nav->BtnClick(nbDelete);
  EXPECT_EQ(table->RecordCount(), 4);
  answer = true;
  nav->BtnClick(nbDelete);
  EXPECT_EQ(Stored(), (std::vector<String>{"Minutes", "Budget", "Closing"}));

  table->First();
  nav->SetVisibleButtons(TNavButtonSet{nbFirst, nbPrior, nbNext, nbLast});
  EXPECT_EQ(nav->ButtonRect(nbPost).Right, 0);
  EXPECT_EQ(nav->ButtonRect(nbLast).Right, 250);
  QImage img = Grab(nav);
  Save(img, "dbnavigator.png");
  // At the first row the first button's glyph is grey, the next button's black.
  TRect first = nav->ButtonRect(nbFirst), next = nav->ButtonRect(nbNext);
  int cy = 12;
  EXPECT_EQ(PixelAt(img, (first.Left + first.Right) / 2 - 3, cy), clGray);
  EXPECT_EQ(PixelAt(img, (next.Left + next.Right) / 2, cy), clBlack);
}

// The hint follows the button under the mouse: the program's own where it
// gave one, else the default; the application's hint takes its long part.
TEST_F(DbCtrls, NavigatorHintsFollowTheButtonUnderTheMouse) {
  auto* nav = Place<TDBNavigator>(form, form, 10, 10, 250, 25);
  nav->SetDataSource(source);
  nav->SetShowHint(true);
  nav->SetHints({"", "", "Nästa post|Går till nästa post"});
  ShowAndWait(form);
  auto over = [&](TNavigateBtn b) {
    TRect r = nav->ButtonRect(b);
    MoveTo(nav, Point((r.Left + r.Right) / 2, r.Top + 8));
    Pump();
  };
  over(nbNext);
  EXPECT_EQ(nav->Hint(), "Nästa post|Går till nästa post");
  EXPECT_EQ(Application->Hint(), "Går till nästa post");
  over(nbLast);
  EXPECT_EQ(nav->Hint(), "Last record");
  EXPECT_EQ(nav->HintStrings()->Count(), 3);
}

}  // namespace
