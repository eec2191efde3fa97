// The seat-plan editor and its tool window on the shared view tables in a
// fresh folder: views made, saved, reopened, copied, renamed and deleted,
// the save question on every road, seats added, stepped, removed and
// checked against a seating list, objects shaped, moved and sized, the
// stretch, the background picture under the seats, and the blink step.
#include "console/EditVRSeating.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QWindow>
#include <deque>
#include <fstream>
#include <memory>

#include "console/EditVRSAllDialog.h"
#include "console/EditVRSeatingToolbar.h"
#include "console/main.h"
#include "database/DataModule1.h"
#include "database/DataModule2.h"
#include "database/DatabaseSchema.h"
#include "engine/regstri.h"
#include "platform/runtime/strings.h"
#include "tests/console/console_harness.h"
#include "tests/console/main_fixture.h"
#include "tests/console/sample_wmf.h"
#include "tests/platform/winharness.h"
#include "tests/support/fsfault.h"
#include "tests/support/grab.h"
#include "tests/support/testsupport.h"
#include "tests/support/windowmanager.h"

namespace {

using mainfixture::Messages;

class EditVRSeating : public winharness::WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(OpenSettingsRegistry());
    MainMessageBox = [this](const String& t, int i, int b, int d) { return messages.Show(t, i, b, d); };
    WriteTemplateFolder(app.str() + "/DBTemplates2", SharedTables());
    MakeDataModule();
    ASSERT_TRUE(DM2->VRSViewTable->Active());
    standard = views.at(0).ViewID;
    selected = standard;
    Open();
  }
  // The seat-plan data module on the test's folders, as the start makes it.
  void MakeDataModule() {
    DM2 = new TDM2(nullptr);
    DM2->AppDir = app.str();
    DM2->DatabaseRoot = root.str();
    DM2->ViewList = &views;
    DM2->SelectedViewID = &selected;
    DM2->DefaultViewName = "Standard";
    DM2->DataModuleCreate();
  }
  void TearDown() override {
    Close();
    delete DM1;
    DM1 = nullptr;
    delete DM2;
    DM2 = nullptr;
    MainMessageBox = nullptr;
    CloseSettingsRegistry();
    WindowTest::TearDown();
  }

  // The editor as the display configuration opens it, shown.
  void Open() {
    editor = new TEditVRSeatingForm(nullptr);
    ASSERT_EQ(EditVRSeatingForm, editor);
    editor->SetBounds(40, 40, 520, 380);
    editor->Show();
    winharness::Pump();
    tools = EditVRSeatingToolbarForm;
    ASSERT_NE(tools, nullptr);
    tools->AskText = [this](const String& prompt, String& text, int maxLength) {
      prompts.push_back(prompt);
      lengths.push_back(maxLength);
      if (typed.empty()) return false;
      text = typed.front();
      typed.pop_front();
      return true;
    };
  }
  void Close() {
    delete editor;
    editor = nullptr;
    EXPECT_EQ(EditVRSeatingForm, nullptr);
    EXPECT_EQ(EditVRSeatingToolbarForm, nullptr);
    tools = nullptr;
  }
  TSeatMap& seats() { return editor->SeatMap; }
  GEVrsSeat& seat(std::uint32_t n) { return *editor->SeatMap.at(n); }
  int Index(const String& name) {
    TStrings* items = tools->SelectViewComboBox->Items();
    for (int i = 0; i < items->Count(); ++i)
      if (items->Strings(i) == name) return i;
    return -1;
  }
  void ChooseView(const String& name) {
    tools->SelectViewComboBox->SetItemIndex(Index(name));
    tools->SelectViewComboBoxChange(tools->SelectViewComboBox);
  }
  void NewView(const String& name, bool copy = false) {
    typed.push_back(name);
    tools->NewViewBitBtnClick(copy ? tools->CopyViewBitBtn : tools->NewViewBitBtn);
  }
  void AddSeat(int number, bool copy = false) {
    typed.push_back(IntToStr(number));
    tools->AddSeatBitBtnClick(copy ? tools->CopySeatBitBtn : tools->AddSeatBitBtn);
  }
  // The current seat's selected object gets a shape, and is moved right
  // and down by the buttons.
  void Shape(int item, int right, int down) {
    tools->ShapeComboBox->SetItemIndex(item);
    tools->ShapeComboBoxChange(tools->ShapeComboBox);
    for (int i = 0; i < right; ++i) tools->PositionRightSpeedButton->Click();
    for (int i = 0; i < down; ++i) tools->PositionDownSpeedButton->Click();
  }
  // The stored seats of a view, read straight from the tables.
  TSeatMap Stored(std::int32_t viewId) {
    TSeatMap out;
    DM2->SelectView(viewId);
    DM2->LoadSeatView(out, nullptr, true);
    return out;
  }
  static void Free(TSeatMap& m) {
    for (auto& [n, s] : m) delete s;
    m.clear();
  }
  std::int32_t IdOf(const String& name) {
    for (const vrsviews& v : views)
      if (v.ViewName == name) return v.ViewID;
    return -1;
  }
  // A view "Sal A" with seats 1 to 3: rectangles 20 apart, saved.
  void SalA() {
    NewView("Sal A");
    for (int n = 1; n <= 3; ++n) {
      AddSeat(n);
      Shape(2, 20 * n, n);
    }
    tools->SaveButtonClick(tools->SaveButton);
    ASSERT_FALSE(tools->SaveButton->Enabled());
  }

  testsupport::ScopedUserFolders folders;
  testsupport::TempDir app, root;
  std::vector<vrsviews> views;
  std::int32_t selected = 0, standard = 0;
  Messages messages;
  std::deque<String> typed;
  std::vector<String> prompts;
  std::vector<int> lengths;
  TEditVRSeatingForm* editor = nullptr;
  TEditVRSeatingToolbarForm* tools = nullptr;
};

void ExpectSameSeats(const TSeatMap& a, const TSeatMap& b) {
  ASSERT_EQ(a.size(), b.size());
  for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
    ASSERT_EQ(ia->first, ib->first);
    for (int i = 0; i < 4; ++i) {
      const vrsobject &x = ia->second->Objects[i], &y = ib->second->Objects[i];
      SCOPED_TRACE("seat " + std::to_string(ia->first) + " object " + std::to_string(i));
      EXPECT_EQ(x.Shape, y.Shape);
      EXPECT_EQ(x.XSize, y.XSize);
      EXPECT_EQ(x.YSize, y.YSize);
      EXPECT_EQ(x.XPos, y.XPos);
      EXPECT_EQ(x.YPos, y.YPos);
      EXPECT_EQ(x.Angle, y.Angle);
      EXPECT_EQ(x.OnColor, y.OnColor);
      EXPECT_EQ(x.OffColor, y.OffColor);
    }
  }
}

TEST_F(EditVRSeating, ANewViewWithThreeSeatsIsSavedAndComesBackTheSame) {
  EXPECT_EQ(editor->Caption(), "Redigera röstresultat, platsvy");
  EXPECT_EQ(tools->Caption(), "Verktyg");
  EXPECT_EQ(tools->SelectViewComboBox->Text(), "Standard");
  SalA();
  tools->CenterViewBitBtnClick(tools->CenterViewBitBtn);
  tools->SaveButtonClick(tools->SaveButton);
  EXPECT_EQ(lengths.front(), 32) << "the name is held to the column's size";
  EXPECT_EQ(tools->SelectViewComboBox->Text(), "Sal A");
  ASSERT_EQ(seats().size(), 3u);
  EXPECT_EQ(seat(2).Objects[0].Shape, 2);
  EXPECT_EQ(seat(2).Objects[0].XPos - seat(1).Objects[0].XPos, 20);
  TSeatMap before;
  for (auto& [n, s] : seats()) before[n] = new GEVrsSeat(*s);
  const int w = editor->ThePaintBox->Width(), h = editor->ThePaintBox->Height();

  Close();
  selected = IdOf("Sal A");
  Open();
  EXPECT_EQ(tools->SelectViewComboBox->Text(), "Sal A");
  EXPECT_EQ(editor->ThePaintBox->Width(), w);
  EXPECT_EQ(editor->ThePaintBox->Height(), h);
  ExpectSameSeats(before, seats());
  EXPECT_FALSE(tools->SaveButton->Enabled());
  Free(before);
}

TEST_F(EditVRSeating, TheCheckAgainstTheSeatingListAddsMissingSeatsFromTheDefaultSeat) {
  SalA();
  testsupport::TempDir db;
  WriteTemplateFolder(db.str(), DelegateDatabaseTables());
  DM1 = new TDM1(nullptr);
  std::deque<int> answers{mrYes, mrYes};
  std::vector<String> asked;
  DM1->ShowMessageBox = [&](const String& text, int, int, int) {
    asked.push_back(text);
    if (answers.empty()) return int(mrOk);
    const int a = answers.front();
    answers.pop_front();
    return a;
  };
  DM1->SetDatabaseFolder(db.str());
  DM1->DataModuleCreate();
  DM1->SeatingChecksEnabled = false;
  for (int n = 1; n <= 5; ++n) {
    DM1->SeatingTable->Append();
    DM1->SeatingTable->FieldByName("SeatNumber")->SetAsInteger(n);
    DM1->SeatingTable->FieldByName("Present")->SetAsString("Nej");
    DM1->SeatingTable->FieldByName("Voting")->SetAsString("Ja");
    DM1->SeatingTable->Post();
  }
  // Seat 1 is the default seat.
  tools->SelectSeatScSpinEdit->SetValue(1);
  ASSERT_EQ(editor->CurrentSeat->first, 1u);
  tools->DefaultObjectCheckBox->SetChecked(true);
  EXPECT_EQ(tools->DefaultObjectCheckBox->Caption(), "Standard (1)");
  tools->VerifySeatsBitBtnClick(tools->VerifySeatsBitBtn);
  EXPECT_EQ(asked, (std::vector<String>{Format(LoadStr(6232).c_str(), 4), Format(LoadStr(6232).c_str(), 5),
                                         Format(LoadStr(6234).c_str(), 2, 0)}));
  ASSERT_EQ(seats().size(), 5u);
  for (std::uint32_t n : {4u, 5u}) {
    EXPECT_EQ(seat(n).Objects[0].Shape, 2);
    EXPECT_EQ(seat(n).Objects[0].XPos, seat(1).Objects[0].XPos) << "a new seat lies on its pattern";
  }
  EXPECT_TRUE(tools->SaveButton->Enabled());
}

TEST_F(EditVRSeating, StretchHalvesSizesAndPlacesThenCentresAndRefusesBadPercentages) {
  SalA();
  for (auto& [n, s] : seats()) s->SetOnOutlineWidth(0, 4);
  const std::int32_t span = seat(3).Objects[0].XPos - seat(1).Objects[0].XPos;
  typed = {"250", "10", "50"};
  tools->StretchViewBitBtnClick(tools->StretchViewBitBtn);
  EXPECT_EQ(messages.texts, (std::vector<String>{"Ogiltigt procenttal", "Ogiltigt procenttal"}));
  EXPECT_EQ(lengths.back(), 3);
  EXPECT_EQ(seat(1).Objects[0].XSize, 5u);
  EXPECT_EQ(seat(1).Objects[0].OnOutlineWidth, 2);
  EXPECT_EQ(seat(3).Objects[0].XPos - seat(1).Objects[0].XPos, span / 2);
  std::int32_t x0, x1, y0, y1;
  ASSERT_TRUE(editor->GetSeatExtents(x0, x1, y0, y1));
  EXPECT_EQ(x0, (editor->ThePaintBox->Width() - (x1 - x0)) / 2) << "centred";
  EXPECT_TRUE(tools->SaveButton->Enabled());
  // Cancel stretches nothing.
  tools->StretchViewBitBtnClick(tools->StretchViewBitBtn);
  EXPECT_EQ(seat(1).Objects[0].XSize, 5u);
}

TEST_F(EditVRSeating, TheStandardViewIsNeitherDeletedNorRenamed) {
  tools->DeleteViewBitBtnClick(tools->DeleteViewBitBtn);
  tools->RenameViewBitBtnClick(tools->RenameViewBitBtn);
  EXPECT_EQ(messages.texts, (std::vector<String>{LoadStr(6228), LoadStr(6230)}));
  EXPECT_EQ(views.size(), 1u);
}

TEST_F(EditVRSeating, EditsBeforeANewViewAreSavedIntoTheEditedView) {
  AddSeat(1);
  Shape(1, 30, 0);
  ASSERT_TRUE(tools->SaveButton->Enabled());
  messages.answers = {mrYes};
  NewView("Sal B");
  EXPECT_EQ(messages.texts, (std::vector<String>{"Spara vy?"}));
  EXPECT_EQ(tools->SelectViewComboBox->Text(), "Sal B");
  EXPECT_TRUE(seats().empty()) << "the new view starts empty";
  TSeatMap inB = Stored(IdOf("Sal B"));
  EXPECT_TRUE(inB.empty());
  TSeatMap inStandard = Stored(standard);
  ASSERT_EQ(inStandard.size(), 1u);
  EXPECT_EQ(inStandard.at(1)->Objects[0].Shape, 1);
  Free(inStandard);

  // Cancel to the question makes no view and keeps the edits.
  AddSeat(7);
  messages.answers = {mrCancel};
  NewView("Sal C");
  EXPECT_EQ(IdOf("Sal C"), -1);
  EXPECT_EQ(seats().size(), 1u);
  EXPECT_TRUE(tools->SaveButton->Enabled());

  // A copy holds the stored seats of the view it copies.
  messages.answers = {mrNo};
  ChooseView("Standard");
  NewView("Kopia", true);
  ASSERT_EQ(seats().size(), 1u);
  EXPECT_EQ(seats().begin()->first, 1u);
}

TEST_F(EditVRSeating, AViewChangeAsksAndCancelStaysOnTheEditedView) {
  SalA();
  AddSeat(9);
  messages.answers = {mrCancel};
  ChooseView("Standard");
  EXPECT_EQ(tools->SelectViewComboBox->Text(), "Sal A");
  EXPECT_EQ(seats().size(), 4u);
  EXPECT_TRUE(tools->SaveButton->Enabled());
  // Yes: the edited view keeps its own name and gets its seats.
  messages.answers = {mrYes};
  ChooseView("Standard");
  EXPECT_TRUE(seats().empty());
  TSeatMap inA = Stored(IdOf("Sal A"));
  EXPECT_EQ(inA.size(), 4u);
  Free(inA);
  EXPECT_NE(IdOf("Sal A"), -1);
}

TEST_F(EditVRSeating, DeletingAViewDropsItsEditsAndShowsTheOneBefore) {
  SalA();
  NewView("Sal B");
  AddSeat(4);
  messages.answers = {mrYes};
  tools->DeleteViewBitBtnClick(tools->DeleteViewBitBtn);
  EXPECT_EQ(messages.texts, (std::vector<String>{"Radera vy 'Sal B'?\r\nKan inte ångras!"}));
  EXPECT_EQ(IdOf("Sal B"), -1);
  EXPECT_EQ(tools->SelectViewComboBox->Text(), "Sal A") << "the entry before it";
  EXPECT_EQ(seats().size(), 3u) << "no seat of the deleted view landed here";
  TSeatMap inA = Stored(IdOf("Sal A"));
  EXPECT_EQ(inA.size(), 3u);
  Free(inA);
  // The first entry deleted: the second shows.
  messages.answers = {mrYes};
  tools->DeleteViewBitBtnClick(tools->DeleteViewBitBtn);
  EXPECT_EQ(tools->SelectViewComboBox->Text(), "Standard");
}

// The toolbar's new view and deleted view whose commit is made but whose
// folder's sync fails after it: saved, not known on disk. The operator is
// told so, once, as a failure; the list shows what the tables hold, and so
// does the next start, which reads them from the files.
class ViewNotKnownOnDisk : public EditVRSeating {
protected:
  // Every sync of the folder that holds the commits' journals fails.
  static void FailTheCommitsSync() {
    fsfault::Start();
    fsfault::FailWhen([](const fsfault::Call& c) {
      const std::string folder = "/VERuriviz-anslutningar";
      return c.kind == fsfault::Kind::Sync && c.path.size() > folder.size() &&
             c.path.compare(c.path.size() - folder.size(), folder.size(), folder) == 0;
    });
  }
  // The one message after the toolbar's action: a failure that says the
  // change is in the tables but not known on disk.
  void ExpectToldNotKnownOnDisk(std::size_t before) {
    ASSERT_EQ(messages.texts.size(), before + 1) << "told once";
    const String& told = messages.texts.back();
    testsupport::ExpectSwedish(told, "the toolbar");
    EXPECT_NE(told.find("inte säkert att de har nått disken"), String::npos) << told;
    EXPECT_EQ(messages.icons.back(), mainmessage::IconStop) << told;
  }
  // The rows of every view's seats' objects.
  int AllObjectRows() {
    TTable& o = *DM2->VRSObjectTable;
    o.SetFiltered(false);
    const int n = o.RecordCount();
    o.SetFiltered(true);
    return n;
  }
  std::vector<String> Listed() const {
    std::vector<String> names;
    for (const vrsviews& v : views) names.push_back(v.ViewName);
    return names;
  }
  std::vector<String> Shown() {
    std::vector<String> names;
    for (int i = 0; i < tools->SelectViewComboBox->Items()->Count(); ++i)
      names.push_back(tools->SelectViewComboBox->Items()->Strings(i));
    return names;
  }
  // The next start: the editor closed, the data module made anew on the
  // same folder, and the editor opened again.
  void Restart() {
    Close();
    delete DM2;
    views.clear();
    MakeDataModule();
    ASSERT_TRUE(DM2->VRSViewTable->Active());
    selected = IdOf("Standard");
    Open();
  }
};

TEST_F(ViewNotKnownOnDisk, ANewViewIsListedShownAndFoundAgainAtTheNextStart) {
  ASSERT_TRUE(fsfault::Active());
  struct Case {
    const char* name;
    bool copy;
    std::size_t seats;  // of the view shown after it
  } const cases[] = {{"Sal B", false, 0}, {"Kopia av Sal A", true, 3}};
  SalA();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChooseView("Sal A");
    const std::size_t before = messages.texts.size();
    FailTheCommitsSync();
    NewView(c.name, c.copy);
    fsfault::Stop();
    ExpectToldNotKnownOnDisk(before);
    EXPECT_EQ(tools->SelectViewComboBox->Text(), c.name) << "the view the tables hold is the one shown";
    EXPECT_EQ(seats().size(), c.seats);
    EXPECT_FALSE(tools->SaveButton->Enabled());
    const std::int32_t id = IdOf(c.name);
    EXPECT_NE(id, -1);
    EXPECT_EQ(Shown(), Listed());
    TSeatMap stored = Stored(id);
    EXPECT_EQ(stored.size(), c.seats);
    Free(stored);
  }
  // The files hold both views: the next start lists them, with their seats.
  Restart();
  EXPECT_EQ(Listed(), (std::vector<String>{"Kopia av Sal A", "Sal A", "Sal B", "Standard"}));
  EXPECT_EQ(Shown(), Listed());
  TSeatMap copied = Stored(IdOf("Kopia av Sal A")), salA = Stored(IdOf("Sal A"));
  ExpectSameSeats(copied, salA);
  Free(copied);
  Free(salA);
}

TEST_F(ViewNotKnownOnDisk, ADeletedViewLeavesTheListAndStaysGoneAtTheNextStart) {
  ASSERT_TRUE(fsfault::Active());
  SalA();
  NewView("Sal B");
  AddSeat(4);
  tools->SaveButtonClick(tools->SaveButton);
  const std::int32_t salB = IdOf("Sal B");
  ASSERT_EQ(AllObjectRows(), 16);
  messages.texts.clear();
  messages.icons.clear();
  messages.answers = {mrYes};
  FailTheCommitsSync();
  tools->DeleteViewBitBtnClick(tools->DeleteViewBitBtn);
  fsfault::Stop();
  ASSERT_FALSE(messages.texts.empty());
  EXPECT_EQ(messages.texts[0], "Radera vy 'Sal B'?\r\nKan inte ångras!");
  ExpectToldNotKnownOnDisk(1);
  EXPECT_EQ(IdOf("Sal B"), -1);
  EXPECT_EQ(Listed(), (std::vector<String>{"Sal A", "Standard"}));
  EXPECT_EQ(Shown(), Listed());
  EXPECT_EQ(tools->SelectViewComboBox->Text(), "Sal A") << "the entry before it";
  EXPECT_EQ(seats().size(), 3u) << "no seat of the deleted view landed here";
  EXPECT_FALSE(tools->SaveButton->Enabled());
  EXPECT_EQ(DM2->SelectView(salB), 0);
  EXPECT_EQ(AllObjectRows(), 12) << "only Sal A's rows: its seats went with it";
  // The files no longer hold it: the next start does not list it, and the
  // view before it keeps its seats.
  Restart();
  EXPECT_EQ(Listed(), (std::vector<String>{"Sal A", "Standard"}));
  EXPECT_EQ(Shown(), Listed());
  TSeatMap salA = Stored(IdOf("Sal A"));
  EXPECT_EQ(salA.size(), 3u);
  Free(salA);
  EXPECT_EQ(DM2->SelectView(salB), 0);
  EXPECT_EQ(AllObjectRows(), 12);
}

TEST_F(EditVRSeating, ARenamedViewKeepsItsSeatsAndNamesMustDiffer) {
  SalA();
  typed = {"Standard", "Sal A", "Sal Ö"};
  messages.texts.clear();
  tools->RenameViewBitBtnClick(tools->RenameViewBitBtn);
  EXPECT_EQ(messages.texts, (std::vector<String>{LoadStr(6227)})) << "its own name is allowed";
  typed = {"Sal Ö"};
  tools->RenameViewBitBtnClick(tools->RenameViewBitBtn);
  EXPECT_EQ(tools->SelectViewComboBox->Text(), "Sal Ö");
  DM2->LoadViewList(views, -1);
  EXPECT_NE(IdOf("Sal Ö"), -1);
  EXPECT_EQ(IdOf("Sal A"), -1);
}

TEST_F(EditVRSeating, SeatsAreAddedSteppedAndRemoved) {
  typed = {"0", "501", "x", "3"};
  tools->AddSeatBitBtnClick(tools->AddSeatBitBtn);
  EXPECT_EQ(messages.texts, (std::vector<String>(3, "Ogiltigt platsnummer!")));
  messages.texts.clear();
  AddSeat(12);
  AddSeat(7);
  typed = {"7", "8"};
  tools->AddSeatBitBtnClick(tools->AddSeatBitBtn);
  EXPECT_EQ(messages.texts, (std::vector<String>{"Platsen finns redan!"}));
  tools->RemoveSeat(8);
  ASSERT_EQ(editor->CurrentSeat->first, 7u);
  // The spin edit steps through the view, stopping at its ends.
  tools->SelectSeatScSpinEdit->SetValue(8);
  EXPECT_EQ(editor->CurrentSeat->first, 12u);
  EXPECT_EQ(tools->SelectSeatScSpinEdit->GetIntValue(), 12);
  tools->SelectSeatScSpinEdit->SetValue(13);
  EXPECT_EQ(editor->CurrentSeat->first, 12u);
  tools->SelectSeatScSpinEdit->SetValue(-40);
  EXPECT_EQ(editor->CurrentSeat->first, 3u);
  // Removing the first makes the next current; the last, the one before.
  EXPECT_TRUE(tools->RemoveSeat(0));
  EXPECT_EQ(editor->CurrentSeat->first, 7u);
  tools->SelectSeatScSpinEdit->SetValue(8);
  EXPECT_TRUE(tools->RemoveSeat(0));
  EXPECT_EQ(editor->CurrentSeat->first, 7u);
  EXPECT_FALSE(tools->RemoveSeat(99));
  // The default seat removed leaves no default.
  tools->DefaultObjectCheckBox->SetChecked(true);
  messages.answers = {mrYes};
  tools->RemoveSeatBitBtnClick(tools->RemoveSeatBitBtn);
  EXPECT_TRUE(seats().empty());
  EXPECT_EQ(tools->DefaultSeat, nullptr);
  EXPECT_FALSE(tools->DefaultObjectCheckBox->Checked());
  EXPECT_FALSE(tools->RemoveSeatBitBtn->Enabled());
  EXPECT_FALSE(tools->ShapeComboBox->Enabled());
}

TEST_F(EditVRSeating, TheDefaultSeatOutlivesItsViewAsItsOwnCopy) {
  AddSeat(30);
  tools->SaveButtonClick(tools->SaveButton);
  SalA();
  tools->SelectSeatScSpinEdit->SetValue(2);
  tools->DefaultObjectCheckBox->SetChecked(true);
  const std::int32_t x = seat(2).Objects[0].XPos;
  ChooseView("Standard");  // Sal A's seats are freed here
  AddSeat(40);
  EXPECT_FALSE(tools->DefaultObjectCheckBox->Checked()) << "not a seat of this view";
  EXPECT_EQ(seat(40).Objects[0].Shape, 2);
  EXPECT_EQ(seat(40).Objects[0].XPos, x) << "as the seat was when its view was left";
}

TEST_F(EditVRSeating, ObjectEditsFollowTheirBounds) {
  AddSeat(1);
  Shape(2, 0, 0);
  struct Angle {
    int typed, stored;
  } angles[] = {{370, 10}, {-30, 330}, {-360, 0}, {45, 45}};
  for (const Angle& a : angles) {
    tools->AngleScSpinEdit->SetValue(a.typed);
    EXPECT_EQ(seat(1).Objects[0].Angle, static_cast<std::uint32_t>(a.stored)) << a.typed;
  }
  // A circle has no angle.
  tools->ShapeComboBox->SetItemIndex(3);
  tools->ShapeComboBoxChange(tools->ShapeComboBox);
  EXPECT_EQ(seat(1).Objects[0].Angle, 0u);
  EXPECT_FALSE(tools->AngleScSpinEdit->Enabled());

  // Outline widths stay within 0 .. 100.
  bool allow = true;
  tools->OnOutlineSizeUpDownChangingEx(nullptr, allow, 0, updDown);
  EXPECT_EQ(seat(1).Objects[0].OnOutlineWidth, 0);
  seat(1).SetOnOutlineWidth(0, 100);
  tools->OnOutlineSizeUpDownChangingEx(nullptr, allow, 0, updUp);
  EXPECT_EQ(seat(1).Objects[0].OnOutlineWidth, 100);
  EXPECT_FALSE(allow) << "the arrows' own position never moves";

  // The group moves ten with Shift, never left of 0.
  for (int i = 0; i < 4; ++i) seat(1).SetXPos(i, 5 + 20 * i);
  tools->MoveGroupRadioButton->SetChecked(true);
  tools->ShiftHeld = 1;
  tools->PositionLeftSpeedButton->Click();
  EXPECT_EQ(seat(1).Objects[0].XPos, 0);
  EXPECT_EQ(seat(1).Objects[3].XPos, 55);
  tools->ShiftHeld = 0;
  tools->MoveObjectRadioButton->SetChecked(true);

  // A height of 1 goes no lower; a square keeps its sides equal.
  tools->ShapeComboBox->SetItemIndex(2);
  tools->ShapeComboBoxChange(tools->ShapeComboBox);
  seat(1).SetYSize(0, 1);
  tools->SizeDownSpeedButton->Click();
  EXPECT_EQ(seat(1).Objects[0].YSize, 1u);
  tools->ShapeComboBox->SetItemIndex(1);
  tools->ShapeComboBoxChange(tools->ShapeComboBox);
  tools->SizeRightSpeedButton->Click();
  EXPECT_EQ(seat(1).Objects[0].XSize, seat(1).Objects[0].YSize);
  EXPECT_EQ(tools->ShowObjectSizeLabel->Caption(),
            "X=" + IntToStr(seat(1).Objects[0].XSize) + ", Y=" + IntToStr(seat(1).Objects[0].YSize));

  // The no object as Yes over a rectangle stores -3 and shows the Yes shape.
  tools->YesObjectRadioButton->SetChecked(true);
  Shape(3, 0, 0);
  tools->NoObjectRadioButton->SetChecked(true);
  Shape(2, 0, 0);
  tools->AsYesCheckBox->SetChecked(true);
  EXPECT_EQ(seat(1).Objects[2].Shape, -3);
  EXPECT_EQ(tools->ShapeComboBox->ItemIndex(), 3);
  EXPECT_FALSE(tools->ShapeComboBox->Enabled());
  tools->AsYesCheckBox->SetChecked(false);
  EXPECT_EQ(seat(1).Objects[2].Shape, 2);

  // Colours from the dialog; Cancel changes nothing.
  TColor offered = 0x00AA00;
  bool accept = true;
  tools->PickColour = [&](TColor& c) {
    c = offered;
    return accept;
  };
  tools->SelectOnColorButtonClick(tools->SelectOnColorButton);
  tools->OffOutlineColorButtonClick(tools->OffOutlineColorButton);
  EXPECT_EQ(seat(1).Objects[2].OnColor, 0x00AA00);
  EXPECT_EQ(seat(1).Objects[2].OffOutlineColor, 0x00AA00);
  EXPECT_EQ(tools->SelectOnColorButton->Color(), 0x00AA00);
  accept = false;
  offered = 0x0000AA;
  tools->SelectOffColorButtonClick(tools->SelectOffColorButton);
  EXPECT_NE(seat(1).Objects[2].OffColor, 0x0000AA);
}

// The operator types the angle into "Vinkel" as into any number field; it is
// brought into a turn as the arrows' steps are.
TEST_F(EditVRSeating, ATypedAngleTurnsTheObject) {
  AddSeat(1);
  Shape(2, 0, 0);
  struct Typed {
    const char* text;
    std::uint32_t stored;
  } typed[] = {{"45", 45}, {"370", 10}, {"-30", 330}, {"-360", 0}, {"359", 359}, {"720", 0}};
  TScSpinEdit* box = tools->AngleScSpinEdit;
  for (const Typed& t : typed) {
    SCOPED_TRACE(t.text);
    // Emptied first: a sign goes only into a text that holds none.
    box->SetFocus();
    winharness::Pump();
    box->SelectAll();
    winharness::Key(box, Qt::Key_Backspace);
    winharness::TypeInto(box, t.text);
    EXPECT_EQ(box->Text(), t.text);
    EXPECT_EQ(seat(1).Objects[0].Angle, t.stored);
    EXPECT_TRUE(tools->SaveButton->Enabled());
  }
  // Emptied, it stands for no turn; letters do not go in.
  box->SetFocus();
  winharness::Pump();
  box->SelectAll();
  winharness::Key(box, Qt::Key_Backspace);
  EXPECT_EQ(box->Text(), "");
  EXPECT_EQ(seat(1).Objects[0].Angle, 0u);
  winharness::TypeInto(box, "1x2");
  EXPECT_EQ(box->Text(), "12");
  EXPECT_EQ(seat(1).Objects[0].Angle, 12u);
  // The arrows still step it.
  winharness::Key(box, Qt::Key_Up);
  EXPECT_EQ(seat(1).Objects[0].Angle, 13u);
}

// A view whose stored size is beyond any window (another program, a damaged
// file) opens at the size the seats' plane allows, not as a point, in a
// window on the screen: the seats are drawn and can be reached.
TEST_F(EditVRSeating, AHugeStoredViewSizeOpensAtThePlanesEdge) {
  SalA();
  const std::int32_t salA = IdOf("Sal A");
  struct Size {
    long long width, height;
  } sizes[] = {{2147483647LL, 2147483647LL}, {2147483647LL, 300}, {300, -2147483647LL}};
  for (const Size& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    ASSERT_EQ(DM2->SelectView(salA), salA);
    TTable* t = DM2->VRSViewTable;
    t->Edit();
    t->FieldByName("Width")->SetAsInteger(size.width);
    t->FieldByName("Height")->SetAsInteger(size.height);
    t->Post();
    ChooseView("Standard");
    ChooseView("Sal A");
    winharness::Pump();
    const int w = editor->ThePaintBox->Width(), h = editor->ThePaintBox->Height();
    EXPECT_GT(w, 40);
    EXPECT_GT(h, 3);
    if (size.height > 0) {
      EXPECT_EQ(w, std::min<long long>(size.width, GEVrsSeat::PlaneMax));
      EXPECT_EQ(h, std::min<long long>(size.height, GEVrsSeat::PlaneMax));
    }
    EXPECT_LE(editor->Width(), Screen->DesktopRect().Width());
    EXPECT_LE(editor->Height(), Screen->DesktopRect().Height());
    ASSERT_EQ(seats().size(), 3u);
    for (auto& [n, s] : seats()) {
      EXPECT_GE(s->Objects[0].XPos, 0) << n;
      EXPECT_LT(s->Objects[0].XPos, w) << n;
      EXPECT_GE(s->Objects[0].YPos, 0) << n;
      EXPECT_LT(s->Objects[0].YPos, h) << n;
    }
  }
}

// A view drawn on a bigger screen keeps its size on a smaller one: the
// window shows what the screen holds and ends on it, "Vystorlek" and a saved
// seat change keep the stored size; a size the operator gives by resizing
// the window is the one saved then.
TEST_F(EditVRSeating, AStoredSizeBiggerThanTheScreenIsKeptUnlessTheOperatorResizes) {
  SalA();
  const std::int32_t salA = IdOf("Sal A");
  const TRect area = Screen->WorkAreaRect();
  const int wide = area.Width() + 300, high = area.Height() + 200;
  ASSERT_LT(wide, GEVrsSeat::PlaneMax);
  ASSERT_EQ(DM2->SelectView(salA), salA);
  TTable* t = DM2->VRSViewTable;
  auto storedSize = [&] {
    DM2->SelectView(salA);
    return std::pair(t->FieldByName("Width")->AsInteger(), t->FieldByName("Height")->AsInteger());
  };
  t->Edit();
  t->FieldByName("Width")->SetAsInteger(wide);
  t->FieldByName("Height")->SetAsInteger(high);
  t->Post();
  editor->SetBounds(area.Right - 200, area.Bottom - 150, 300, 200);
  ChooseView("Standard");
  ChooseView("Sal A");
  winharness::Pump();
  EXPECT_GE(editor->Left(), area.Left);
  EXPECT_GE(editor->Top(), area.Top);
  EXPECT_LE(editor->Left() + editor->Width(), area.Right);
  EXPECT_LE(editor->Top() + editor->Height(), area.Bottom);
  EXPECT_GT(editor->ThePaintBox->Width(), area.Width() / 2) << "as much as the screen holds";
  EXPECT_EQ(tools->ShowPaintBoxSize->Caption(), "Vystorlek: X=" + IntToStr(wide) + " Y=" + IntToStr(high));

  // One seat moved and saved: the size stays the stored one.
  tools->PositionRightSpeedButton->Click();
  ASSERT_TRUE(tools->SaveButton->Enabled());
  tools->SaveButtonClick(tools->SaveButton);
  EXPECT_EQ(storedSize(), std::pair(static_cast<long long>(wide), static_cast<long long>(high)));

  // The operator makes the window smaller: that is the view's size now.
  editor->SetBounds(editor->Left(), editor->Top(), 400, 300);
  winharness::Pump();
  const int w = editor->ThePaintBox->Width(), h = editor->ThePaintBox->Height();
  tools->PositionRightSpeedButton->Click();
  tools->SaveButtonClick(tools->SaveButton);
  EXPECT_EQ(storedSize(), std::pair(static_cast<long long>(w), static_cast<long long>(h)));
}

// A view bigger than the screen, with a seat near each of its corners: the
// paint box keeps the view's size inside a scroll box, the bars bring the
// far corner into view, and there the last seat is drawn, blinks and takes
// the double click that shows the tool window. A view that fits shows no
// bars.
TEST_F(EditVRSeating, AViewBiggerThanTheScreenScrollsToItsFarCorner) {
  const TRect area = Screen->WorkAreaRect();
  const int wide = area.Width() + 300, high = area.Height() + 200;
  ASSERT_LT(wide, GEVrsSeat::PlaneMax);
  TTable* t = DM2->VRSViewTable;
  NewView("Liten");
  tools->ViewChanged();
  tools->SaveButtonClick(tools->SaveButton);
  const std::int32_t small = IdOf("Liten");
  ASSERT_EQ(DM2->SelectView(small), small);
  t->Edit();
  t->FieldByName("Width")->SetAsInteger(300);
  t->FieldByName("Height")->SetAsInteger(200);
  t->Post();
  NewView("Stor");
  for (std::uint32_t n : {1u, 2u}) {
    AddSeat(static_cast<int>(n));
    GEVrsSeat& s = seat(n);
    s.SetShape(0, 1);
    s.SetXSize(0, 20);
    s.SetYSize(0, 20);
    s.SetXPos(0, n == 1 ? 20 : wide - 60);
    s.SetYPos(0, n == 1 ? 20 : high - 60);
    s.Objects[0].OffColor = clRed;
    s.Objects[0].OnColor = clBlue;
  }
  tools->SaveButtonClick(tools->SaveButton);
  const std::int32_t big = IdOf("Stor");
  ASSERT_EQ(DM2->SelectView(big), big);
  t->Edit();
  t->FieldByName("Width")->SetAsInteger(wide);
  t->FieldByName("Height")->SetAsInteger(high);
  t->Post();
  ChooseView("Standard");
  ChooseView("Stor");
  winharness::Pump();

  auto* box = dynamic_cast<TScrollBox*>(editor->ThePaintBox->Parent());
  ASSERT_NE(box, nullptr) << "the paint box scrolls in a box";
  EXPECT_LE(editor->Left() + editor->Width(), area.Right);
  EXPECT_LE(editor->Top() + editor->Height(), area.Bottom);
  EXPECT_EQ(editor->ThePaintBox->Width(), wide);
  EXPECT_EQ(editor->ThePaintBox->Height(), high);
  ASSERT_TRUE(box->HorzScrollBar()->IsScrollBarVisible());
  ASSERT_TRUE(box->VertScrollBar()->IsScrollBarVisible());
  // Centred as ever: the seats' span sits in the middle of the whole box.
  EXPECT_EQ(seat(1).Objects[0].XPos, 40);
  EXPECT_EQ(seat(2).Objects[0].YPos, high - 40);

  // Where a point of the paint box shows in the window's picture, and
  // whether the box shows it at all.
  const GEVrsSeat& far = seat(2);
  const TPoint inFar{far.Objects[0].XPos + 10, far.Objects[0].YPos + 10};
  auto shown = [&](TPoint p) {
    const TPoint c = box->ScreenToClient(editor->ThePaintBox->ClientToScreen(p));
    return c.X >= 0 && c.Y >= 0 && c.X < box->ClientWidth() && c.Y < box->ClientHeight();
  };
  auto pixel = [&](TPoint p) {
    winharness::Pump();
    const QImage img = winharness::Grab(editor);
    const TPoint o = editor->ThePaintBox->ClientToScreen(p), f = editor->ClientToScreen(TPoint{0, 0});
    return winharness::PixelAt(img, o.X - f.X, o.Y - f.Y);
  };
  EXPECT_FALSE(shown(inFar));
  // The operator drags both thumbs to their ends.
  for (QScrollBar* bar : WidgetOf(box)->findChildren<QScrollBar*>()) {
    ASSERT_TRUE(bar->isVisible());
    bar->setSliderPosition(bar->maximum());
    winharness::Pump();
  }
  EXPECT_EQ(editor->ThePaintBox->Left() + editor->ThePaintBox->Width(), box->ClientWidth());
  EXPECT_EQ(editor->ThePaintBox->Top() + editor->ThePaintBox->Height(), box->ClientHeight());
  ASSERT_TRUE(shown(inFar));
  EXPECT_EQ(pixel(inFar), clRed);

  // Blinking there, also after a paint of another part of the window only.
  ASSERT_TRUE(seat(2).SetBlink(0, true));
  const TColor before = pixel(inFar);
  TRect corner{0, 0, 10, 10};
  InvalidateRect(box->Handle(), &corner, false);
  winharness::Pump();
  editor->BlinkSeatSymbols();
  editor->BlinkSeatSymbols();
  const TColor after = pixel(inFar);
  EXPECT_NE(after, before) << "the blink step draws the far seat";
  EXPECT_TRUE(after == clRed || after == clBlue) << std::hex << after;

  // A double click on the far seat shows the tool window.
  tools->Hide();
  winharness::Pump();
  auto [widget, point] = winharness::Target(editor->ThePaintBox, inFar);
  QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, point);
  winharness::Pump();
  EXPECT_TRUE(tools->Visible());

  // A view that fits, shown next, opens at its own size, not held to the
  // span of the seats shown before: it fills the box and shows no bars.
  ChooseView("Liten");
  winharness::Pump();
  EXPECT_FALSE(box->HorzScrollBar()->IsScrollBarVisible());
  EXPECT_FALSE(box->VertScrollBar()->IsScrollBarVisible());
  EXPECT_EQ(editor->ThePaintBox->Left(), 0);
  EXPECT_EQ(editor->ThePaintBox->Top(), 0);
  EXPECT_EQ(editor->ThePaintBox->Width(), 300);
  EXPECT_EQ(editor->ThePaintBox->Height(), 200);
  EXPECT_EQ(editor->ThePaintBox->Width(), box->ClientWidth());
  EXPECT_EQ(editor->ThePaintBox->Height(), box->ClientHeight());
  EXPECT_EQ(tools->ShowPaintBoxSize->Caption(), "Vystorlek: X=300 Y=200");
}

// Seats spread wider and higher than the screen: a window the operator
// makes smaller stays on the screen, the paint box keeps the seats' span
// and the box scrolls over it.
TEST_F(EditVRSeating, SeatsWiderThanTheScreenKeepThePaintBoxNotTheWindow) {
  const TRect area = Screen->WorkAreaRect();
  AddSeat(1);
  Shape(2, 0, 0);
  AddSeat(2);
  Shape(2, 0, 0);
  seat(1).SetXPos(0, 10);
  seat(1).SetYPos(0, 10);
  seat(2).SetXPos(0, area.Width() + 110);
  seat(2).SetYPos(0, area.Height() + 60);
  editor->SetBounds(area.Left + 20, area.Top + 20, 400, 300);
  winharness::Pump();
  EXPECT_LE(editor->Left() + editor->Width(), area.Right);
  EXPECT_LE(editor->Top() + editor->Height(), area.Bottom);
  EXPECT_GE(editor->ThePaintBox->Width(), area.Width() + 100);
  EXPECT_GE(editor->ThePaintBox->Height(), area.Height() + 50);
  EXPECT_EQ(tools->ShowPaintBoxSize->Caption(), "Vystorlek: X=" + IntToStr(editor->ThePaintBox->Width()) +
                                                     " Y=" + IntToStr(editor->ThePaintBox->Height()));
  auto* box = dynamic_cast<TScrollBox*>(editor->ThePaintBox->Parent());
  ASSERT_NE(box, nullptr);
  box->Perform(WM_HSCROLL, SB_BOTTOM, 0);
  box->Perform(WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(editor->ThePaintBox->Left() + editor->ThePaintBox->Width(), box->ClientWidth());
  EXPECT_EQ(editor->ThePaintBox->Top() + editor->ThePaintBox->Height(), box->ClientHeight());
  // The span counts the seats' places, so the far seat's place is the box's
  // far edge, now in view.
  const TPoint far = box->ScreenToClient(
      editor->ThePaintBox->ClientToScreen(TPoint{seat(2).Objects[0].XPos, seat(2).Objects[0].YPos}));
  EXPECT_GT(far.X, 0);
  EXPECT_GT(far.Y, 0);
  EXPECT_LE(far.X, box->ClientWidth());
  EXPECT_LE(far.Y, box->ClientHeight());
}

// A new view, and a view never saved, start on white; the colour the
// operator picks is the one kept.
TEST_F(EditVRSeating, ANewViewStartsOnWhite) {
  NewView("Sal B");
  const std::int32_t salB = IdOf("Sal B");
  ASSERT_GT(salB, 0);
  DM2->SelectView(salB);
  EXPECT_TRUE(DM2->VRSViewTable->FieldByName("BackgroundColor")->IsNull()) << "nothing stored for it yet";
  EXPECT_EQ(tools->BackgroundColor, 0xFFFFFF);
  EXPECT_EQ(tools->SelectBackgroundColorButton->Color(), 0xFFFFFF);
  editor->ThePaintBox->Invalidate();
  winharness::Pump();
  const QImage img = winharness::Grab(editor);
  const TPoint box = editor->ThePaintBox->ClientToScreen(TPoint{0, 0});
  const TPoint origin = editor->ClientToScreen(TPoint{0, 0});
  EXPECT_EQ(winharness::PixelAt(img, box.X - origin.X + 5, box.Y - origin.Y + 5), 0xFFFFFF);
  // A black chosen and saved stays black.
  tools->PickColour = [](TColor& c) {
    c = static_cast<TColor>(0);
    return true;
  };
  tools->SelectBackgroundColorButtonClick(tools->SelectBackgroundColorButton);
  tools->SaveButtonClick(tools->SaveButton);
  ChooseView("Standard");
  ChooseView("Sal B");
  EXPECT_EQ(tools->BackgroundColor, 0);
}

TEST_F(EditVRSeating, ASaveThatFailsSaysSoAndKeepsTheEdits) {
  AddSeat(1);
  DM2->VRSViewTable->Close();
  messages.answers = {mrYes};
  EXPECT_EQ(tools->SaveViewIfChanged(true), mrCancel);
  ASSERT_EQ(messages.texts.size(), 2u);
  EXPECT_EQ(messages.texts[0], "Spara vy?");
  EXPECT_TRUE(tools->SaveButton->Enabled()) << "still unsaved";
  EXPECT_EQ(seats().size(), 1u);
  // The window stays open on the failure.
  messages.answers = {mrYes};
  editor->Close();
  winharness::Pump();
  EXPECT_TRUE(editor->Visible());
  DM2->VRSViewTable->Open();
  messages.answers = {mrNo};
}

TEST_F(EditVRSeating, AFullDiskDuringTheSaveChangesNothingOnDiskAndKeepsTheEdits) {
  SalA();
  const std::int32_t salA = IdOf("Sal A");
  TTable& v = *DM2->VRSViewTable;
  const long long width = v.FieldByName("Width")->AsInteger(), height = v.FieldByName("Height")->AsInteger();
  // A larger view with a fourth seat; the disk fills at the second seat.
  editor->SetPaintBoxSize(static_cast<int>(width) + 40, static_cast<int>(height) + 30);
  AddSeat(4);
  int posts = 0;
  DM2->VRSObjectTable->BeforePost = [&](TDataSet*) {
    if (++posts == 6) throw EDatabaseError("Disken är full");
  };
  EXPECT_EQ(tools->SaveViewIfChanged(false), mrCancel);
  DM2->VRSObjectTable->BeforePost = nullptr;
  EXPECT_EQ(messages.texts, (std::vector<String>{"Disken är full"}));
  EXPECT_TRUE(tools->SaveButton->Enabled()) << "still unsaved";
  EXPECT_EQ(seats().size(), 4u);
  // On disk, read afresh: the view as it was saved before.
  DM2->CloseTables();
  ASSERT_TRUE(DM2->OpenTables());
  ASSERT_EQ(DM2->SelectView(salA), salA);
  EXPECT_EQ(v.FieldByName("Width")->AsInteger(), width);
  EXPECT_EQ(v.FieldByName("Height")->AsInteger(), height);
  TSeatMap stored = Stored(salA);
  EXPECT_EQ(stored.size(), 3u);
  Free(stored);
  // The disk has room again: the same edits are saved whole.
  EXPECT_EQ(tools->SaveViewIfChanged(false), mrYes);
  EXPECT_EQ(v.FieldByName("Width")->AsInteger(), editor->ThePaintBox->Width());
  EXPECT_NE(editor->ThePaintBox->Width(), width);
  stored = Stored(salA);
  ExpectSameSeats(stored, seats());
  Free(stored);
}

TEST_F(EditVRSeating, TheKeyboardBoxMovesSizesTurnsAndSteps) {
  AddSeat(3);
  Shape(2, 0, 0);
  AddSeat(5);
  Shape(2, 50, 50);
  const std::int32_t x = seat(5).Objects[0].XPos, y = seat(5).Objects[0].YPos;
  const std::uint32_t w = seat(5).Objects[0].XSize;
  auto press = [&](WORD key, TShiftState shift) { tools->SpeedEditListBoxKeyDown(nullptr, key, shift); };
  press(0x27, {});
  EXPECT_EQ(seat(5).Objects[0].XPos, x + 1);
  press(0x28, {ssShift});
  EXPECT_EQ(seat(5).Objects[0].YPos, y + 10);
  press(0x27, {ssCtrl});
  EXPECT_EQ(seat(5).Objects[0].XSize, w + 1);
  press(0x25, {ssAlt});
  EXPECT_EQ(seat(5).Objects[0].Angle, 1u);
  press(0x28, {ssCtrl, ssAlt});
  EXPECT_EQ(editor->CurrentSeat->first, 3u);
  press(0x26, {ssCtrl, ssAlt, ssShift});
  EXPECT_EQ(editor->CurrentSeat->first, 5u) << "ten on stops at the last";
  press('A', {});
  EXPECT_EQ(editor->SelectedObject, 3);
}

TEST_F(EditVRSeating, CopyToAllCopiesTheChosenPropertiesOnly) {
  AddSeat(1);
  Shape(1, 10, 10);
  AddSeat(2);
  Shape(2, 60, 10);
  seat(2).Objects[0].OnColor = 0x112233;
  const std::int32_t x1 = seat(1).Objects[0].XPos;
  int shown = 0;
  tools->ShowCopyToAll = [&](TEditVRSAllForm& d) {
    ++shown;
    for (TCheckBox* c : {d.OnColorCheckBox, d.OffColorCheckBox, d.OnOutlineWidthCheckBox, d.OnOutlineColorCheckBox,
                         d.OffOutlineWidthCheckBox, d.OffOutlineColorCheckBox})
      c->SetChecked(false);
    return int(mrOk);
  };
  seat(2).SetXSize(0, 33);
  seat(2).SetYSize(0, 44);
  tools->SetAllSeatsBitBtnClick(tools->SetAllSeatsBitBtn);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(seat(1).Objects[0].Shape, 2);
  EXPECT_EQ(seat(1).Objects[0].XSize, 33u);
  EXPECT_EQ(seat(1).Objects[0].YSize, 44u);
  EXPECT_EQ(seat(1).Objects[0].XPos, x1) << "places are never copied";
  EXPECT_NE(seat(1).Objects[0].OnColor, 0x112233);
}

TEST_F(EditVRSeating, TheBackgroundMetafileIsDrawnUnderTheSeats) {
  const std::string file = app.str() + "/Sal.WMF";
  {
    std::ofstream out(file, std::ios::binary);
    out << MakeWmf();
  }
  AddSeat(1);
  Shape(3, 0, 0);
  seat(1).Objects[0].OffColor = 0xFF0000;
  seat(1).SetXSize(0, 20);
  seat(1).SetYSize(0, 20);
  tools->LoadBackground(file);
  ASSERT_NE(tools->BackgroundMetafile, nullptr);
  EXPECT_EQ(tools->BackgroundImagePath, file);
  EXPECT_EQ(tools->SelectBackgroundImageEdit->Text(), "Sal.WMF");
  tools->BackgroundColor = 0x303030;
  editor->SetPaintBoxSize(400, 260);
  winharness::Pump();
  ASSERT_EQ(editor->ThePaintBox->Width(), 400);
  // The seat over the picture's green half.
  editor->CentreView();
  seat(1).SetXPos(0, 200 - 60);
  seat(1).SetYPos(0, 130 - 10);
  editor->ThePaintBox->Invalidate();
  winharness::Pump();
  const QImage img = winharness::Grab(editor);
  const TPoint o = editor->ThePaintBox->ClientToScreen(TPoint{0, 0});
  const TPoint f = editor->ClientToScreen(TPoint{0, 0});
  const int ox = o.X - f.X, oy = o.Y - f.Y;
  EXPECT_EQ(winharness::PixelAt(img, ox + 3, oy + 3), 0x303030);
  EXPECT_EQ(winharness::PixelAt(img, ox + 100 + 20, oy + 80 + 5), 0x00FF00);
  EXPECT_EQ(winharness::PixelAt(img, ox + 100 + 150, oy + 80 + 50), 0x0000FF);
  EXPECT_EQ(winharness::PixelAt(img, ox + 140 + 10, oy + 120 + 10), 0xFF0000) << "the seat over the picture";
  testsupport::SaveGrab(img, "editvrseating-editor");
  testsupport::SaveGrab(winharness::Grab(tools), "editvrseating-toolbar");
  tools->Show();
  winharness::Pump();

  // A file of another kind, or one that cannot be read: no picture.
  tools->LoadBackground(app.str() + "/Sal.png");
  EXPECT_EQ(tools->BackgroundMetafile, nullptr);
  EXPECT_TRUE(tools->BackgroundImagePath.empty());
  tools->LoadBackground(app.str() + "/Saknas.bmp");
  EXPECT_EQ(tools->BackgroundBitmap, nullptr);

  // Saved and loaded again with the view.
  tools->LoadBackground(file);
  tools->ViewChanged();
  tools->SaveButtonClick(tools->SaveButton);
  Close();
  Open();
  ASSERT_NE(tools->BackgroundMetafile, nullptr);
  EXPECT_EQ(tools->BackgroundColor, 0x303030);
  EXPECT_TRUE(tools->NoBackgroundImageButton->Enabled());
  tools->NoBackgroundImageButtonClick(tools->NoBackgroundImageButton);
  tools->SaveButtonClick(tools->SaveButton);
  DM2->SelectView(standard);
  EXPECT_TRUE(DM2->VRSViewTable->FieldByName("BackgroundImage")->AsString().empty());
}

TEST_F(EditVRSeating, OnlyTheShownSeatIsDrawnAndBlinkingChangesOnceASecond) {
  AddSeat(1);
  Shape(2, 0, 0);
  AddSeat(12);
  Shape(2, 100, 0);
  tools->BackgroundColor = 0xFFFFFF;
  auto pixel = [&](std::uint32_t n) {
    editor->ThePaintBox->Invalidate();
    winharness::Pump();
    const QImage img = winharness::Grab(editor);
    const TPoint o = editor->ThePaintBox->ClientToScreen(TPoint{0, 0});
    const TPoint f = editor->ClientToScreen(TPoint{0, 0});
    return winharness::PixelAt(img, o.X - f.X + seat(n).Objects[0].XPos + 3, o.Y - f.Y + seat(n).Objects[0].YPos + 3);
  };
  EXPECT_EQ(pixel(1), 0xC0C0C0);
  tools->ShowSeatRadioGroup->SetItemIndex(0);  // "Vald": seat 12 is current
  EXPECT_EQ(editor->ShownSeat, 12u);
  EXPECT_EQ(pixel(1), 0xFFFFFF);
  EXPECT_EQ(pixel(12), 0xC0C0C0);
  tools->ShowSeatRadioGroup->SetItemIndex(1);
  EXPECT_EQ(editor->ShownSeat, 0u);

  tools->SeatStateRadioGroup->SetItemIndex(2);
  EXPECT_TRUE(seat(12).Objects[0].Blink);
  editor->BlinkSeatSymbols();
  EXPECT_EQ(editor->BlinkPhase, 0) << "the first tick of a second changes nothing";
  editor->BlinkSeatSymbols();
  EXPECT_EQ(editor->BlinkPhase, 1);
  editor->BlinkSeatSymbols();
  editor->BlinkSeatSymbols();
  EXPECT_EQ(editor->BlinkPhase, 0);
}

TEST_F(EditVRSeating, TheWindowKeepsThePaintBoxAroundTheSeatsAndCancelKeepsItOpen) {
  AddSeat(1);
  Shape(2, 0, 0);
  AddSeat(2);
  Shape(2, 0, 0);
  seat(1).SetXPos(0, 40);
  seat(2).SetXPos(0, 140);
  editor->SetPaintBoxSize(500, 300);
  winharness::Pump();
  editor->CentreView();
  EXPECT_EQ(seat(1).Objects[0].XPos, 200);
  EXPECT_EQ(seat(2).Objects[0].XPos, 300);
  // No narrower than the seats' span.
  editor->SetPaintBoxSize(50, 300);
  winharness::Pump();
  EXPECT_GE(editor->ThePaintBox->Width(), 100);
  EXPECT_EQ(tools->ShowPaintBoxSize->Caption(), "Vystorlek: X=" + IntToStr(editor->ThePaintBox->Width()) +
                                                     " Y=" + IntToStr(editor->ThePaintBox->Height()));
  messages.answers = {mrCancel};
  editor->Close();
  winharness::Pump();
  EXPECT_TRUE(editor->Visible());
  EXPECT_EQ(messages.texts.back(), "Spara vy?");
  EXPECT_TRUE(tools->SaveButton->Enabled());
  messages.answers = {mrNo};
  editor->Close();
  winharness::Pump();
  EXPECT_FALSE(editor->Visible());
}

TEST_F(EditVRSeating, ShownModallyItsToolWindowStillTakesClicks) {
  Close();
  editor = new TEditVRSeatingForm(nullptr);
  const int result = consoletest::RunModal(editor, [&] { return editor->ShowModal(); }, [&] {
    tools = EditVRSeatingToolbarForm;
    ASSERT_NE(tools, nullptr);
    (void)QTest::qWaitForWindowExposed(WidgetOf(tools), 2000);
    QWidget* close = WidgetOf(tools->CloseButton);
    QTest::mouseClick(WidgetOf(tools)->windowHandle(), Qt::LeftButton, {},
                      close->mapTo(WidgetOf(tools), QPoint(10, 10)));
  });
  EXPECT_EQ(result, mrCancel) << "closed from its tool window (a click shut out leaves 99)";
}

// Under a window manager, with the operator's mouse: the editor runs
// modally, and everything is done from its tool window.
class EditVRSeatingOnScreen : public EditVRSeating {
protected:
  // The middle of a control on the screen, as the window system places it.
  static QPoint OnScreen(TControl* c) {
    const QPoint middle(c->Width() / 2, c->Height() / 2);
    if (c->IsWindowed()) return WidgetOf(static_cast<TWinControl*>(c))->mapToGlobal(middle);
    return WidgetOf(c->Parent())->mapToGlobal(QPoint(c->Left(), c->Top()) + middle);
  }
  template <class F>
  static bool Until(F done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
      if (t.elapsed() > ms) return false;
      winharness::Pump();
      QThread::msleep(10);
    }
    return true;
  }
  void Press(TControl* c) {
    ASSERT_TRUE(Until([&] { return c->Enabled() && c->Visible(); })) << c->Name();
    ASSERT_TRUE(windowmanager::ClickAt(OnScreen(c))) << "xdotool";
    winharness::Pump();
  }
};

TEST_F(EditVRSeatingOnScreen, ASeatIsAddedShapedMovedAndSavedByMouseFromTheToolWindow) {
  if (const std::string why = windowmanager::Missing(); !why.empty()) GTEST_SKIP() << why;
  windowmanager::Scoped wm;
  ASSERT_TRUE(wm.Ok()) << "no window manager on the display";
  Close();
  // Opened as the display configuration opens it: from a modal dialog.
  TForm configuration(nullptr);
  configuration.SetBounds(20, 20, 300, 200);
  std::int32_t x = -1;
  int result = -1;
  consoletest::RunModal(&configuration, [&] { return configuration.ShowModal(); }, [&] {
    editor = new TEditVRSeatingForm(&configuration);
    editor->SetBounds(40, 40, 520, 380);
    result = consoletest::RunModal(editor, [&] { return editor->ShowModal(); }, [&] {
      tools = EditVRSeatingToolbarForm;
      ASSERT_NE(tools, nullptr);
      ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(tools), 5000));
      tools->SetLeft(editor->Left() + editor->Width() + 20);
      ASSERT_TRUE(windowmanager::Framed(WidgetOf(tools)));
      tools->AskText = [](const String&, String& text, int) {
        text = "4";
        return true;
      };
      ASSERT_NO_FATAL_FAILURE(Press(tools->AddSeatBitBtn));
      ASSERT_TRUE(Until([&] { return seats().count(4) == 1; })) << "\"+\" added no seat";
      // A rectangle chosen from the shape box by mouse and keys.
      ASSERT_NO_FATAL_FAILURE(Press(tools->ShapeComboBox));
      for (const char* key : {"Down", "Down", "Return"}) ASSERT_TRUE(windowmanager::Key(key));
      ASSERT_TRUE(Until([&] { return seat(4).Objects[0].Shape == 2; })) << int(seat(4).Objects[0].Shape);
      x = seat(4).Objects[0].XPos;
      for (int i = 0; i < 3; ++i) ASSERT_NO_FATAL_FAILURE(Press(tools->PositionRightSpeedButton));
      ASSERT_TRUE(Until([&] { return seat(4).Objects[0].XPos == x + 3; })) << seat(4).Objects[0].XPos - x;
      x = seat(4).Objects[0].XPos;
      ASSERT_NO_FATAL_FAILURE(Press(tools->SaveButton));
      ASSERT_TRUE(Until([&] { return !tools->SaveButton->Enabled(); })) << "not saved";
      ASSERT_NO_FATAL_FAILURE(Press(tools->CloseButton));
      Until([&] { return !editor->Modal(); }, 2000);
    });
    delete editor;
    editor = nullptr;
    configuration.SetModalResult(mrOk);
  });
  EXPECT_EQ(result, mrCancel) << "closed from its tool window (a click shut out leaves 99)";
  TSeatMap stored = Stored(standard);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored.begin()->first, 4u);
  EXPECT_EQ(stored.begin()->second->Objects[0].Shape, 2);
  EXPECT_EQ(stored.begin()->second->Objects[0].XPos, x);
  Free(stored);
}

// Opened by the operator under a window manager, as the display
// configuration opens it: a hall of two rows of ten seats shows whole at the
// view's size, and a view bigger than the screen keeps the whole window,
// its frame as the screen shows it included, within the screen's work area,
// keeps its size, and scrolls by the operator's mouse to its far corner.
TEST_F(EditVRSeatingOnScreen, AViewOpensAtItsSizeWithinTheScreen) {
  if (const std::string why = windowmanager::Missing(); !why.empty()) GTEST_SKIP() << why;
  windowmanager::Scoped wm;
  ASSERT_TRUE(wm.Ok()) << "no window manager on the display";
  // The demo hall: squares of 44 every 56 pixels with a disc of 28 inside,
  // 20 pixels from the edges.
  NewView("Hall");
  for (int n = 1; n <= 20; ++n) {
    AddSeat(n);
    const int x = 20 + (n - 1) % 10 * 56, y = 20 + (n - 1) / 10 * 56;
    GEVrsSeat& s = seat(static_cast<std::uint32_t>(n));
    for (int i = 0; i < 2; ++i) {
      const int size = i == 0 ? 44 : 28, inset = (44 - size) / 2;
      s.SetShape(i, i == 0 ? 1 : 3);
      s.SetXSize(i, static_cast<std::uint32_t>(size));
      s.SetYSize(i, static_cast<std::uint32_t>(size));
      s.SetXPos(i, x + inset);
      s.SetYPos(i, y + inset);
    }
  }
  tools->SaveButtonClick(tools->SaveButton);
  const std::int32_t hall = IdOf("Hall");
  TTable* t = DM2->VRSViewTable;
  auto storeSize = [&](int w, int h) {
    ASSERT_EQ(DM2->SelectView(hall), hall);
    t->Edit();
    t->FieldByName("Width")->SetAsInteger(w);
    t->FieldByName("Height")->SetAsInteger(h);
    t->Post();
  };
  ASSERT_NO_FATAL_FAILURE(storeSize(588, 140));
  selected = hall;
  Close();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  struct Case {
    int width, height;
  };
  for (const Case& c : {Case{588, 140}, Case{screen.width() + 400, screen.height() + 300}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    ASSERT_NO_FATAL_FAILURE(storeSize(c.width, c.height));
    TForm configuration(nullptr);
    configuration.SetBounds(20, 20, 300, 200);
    consoletest::RunModal(&configuration, [&] { return configuration.ShowModal(); }, [&] {
      editor = new TEditVRSeatingForm(&configuration);
      consoletest::RunModal(editor, [&] { return editor->ShowModal(); }, [&] {
        tools = EditVRSeatingToolbarForm;
        ASSERT_NE(tools, nullptr);
        QWidget* w = WidgetOf(editor);
        ASSERT_TRUE(windowmanager::Framed(w));
        winharness::Pump();
        const QRect frame = windowmanager::SettledFrame(w);
        EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                            << frame.height() << " on " << screen.width() << "x" << screen.height();
        // As much of the view as the screen holds.
        if (c.width > screen.width()) {
          EXPECT_EQ(frame, screen);
        }
        const int pw = editor->ThePaintBox->Width(), ph = editor->ThePaintBox->Height();
        EXPECT_EQ(pw, c.width);
        EXPECT_EQ(ph, c.height);
        EXPECT_EQ(tools->ShowPaintBoxSize->Caption(), "Vystorlek: X=" + IntToStr(c.width) + " Y=" + IntToStr(c.height))
            << "the window manager's placing is not the operator's resize";
        TScrollBox* scroll = editor->ViewScrollBox;
        QWidget* sw = WidgetOf(scroll);
        auto shownBars = [&] {
          int n = 0;
          for (QScrollBar* b : sw->findChildren<QScrollBar*>()) n += b->isVisible();
          return n;
        };
        if (c.width == 588) {
          // Every seat is drawn whole on the paint box the operator sees.
          const QRect box(sw->mapTo(w, QPoint(editor->ThePaintBox->Left(), editor->ThePaintBox->Top())), QSize(pw, ph));
          EXPECT_TRUE(w->rect().contains(box)) << "the paint box inside the window";
          EXPECT_EQ(shownBars(), 0);
        } else {
          // The rest of the view is reached by the bars: the operator drags
          // each thumb past its end, and the paint box's far corner shows.
          tools->Hide();
          ASSERT_TRUE(Until([&] { return !WidgetOf(tools)->isVisible(); }));
          EXPECT_EQ(shownBars(), 2);
          for (QScrollBar* b : sw->findChildren<QScrollBar*>()) {
            const bool across = b->orientation() == Qt::Horizontal;
            const int arrow = GetSystemMetrics(SM_CXVSCROLL);
            const QPoint from = b->mapToGlobal(across ? QPoint(arrow + 6, b->height() / 2) : QPoint(b->width() / 2, arrow + 6));
            const QPoint to = from + (across ? QPoint(b->width(), 0) : QPoint(0, b->height()));
            const QPoint half = (from + to) / 2;
            auto n = [](int v) { return QString::number(v); };
            ASSERT_TRUE(windowmanager::Run({"mousemove", n(from.x()), n(from.y()), "sleep", "0.1", "mousedown", "1",
                                            "sleep", "0.1", "mousemove", n(half.x()), n(half.y()), "sleep", "0.1",
                                            "mousemove", n(to.x()), n(to.y()), "sleep", "0.1", "mouseup", "1"}));
          }
          ASSERT_TRUE(Until([&] {
            return editor->ThePaintBox->Left() + pw == scroll->ClientWidth() &&
                   editor->ThePaintBox->Top() + ph == scroll->ClientHeight();
          })) << editor->ThePaintBox->Left() << "," << editor->ThePaintBox->Top();
          // A double click there shows the tool window again.
          const QPoint corner = sw->mapToGlobal(QPoint(scroll->ClientWidth() - 5, scroll->ClientHeight() - 5));
          ASSERT_TRUE(windowmanager::Run({"mousemove", QString::number(corner.x()), QString::number(corner.y()), "sleep",
                                          "0.1", "click", "--repeat", "2", "--delay", "80", "1"}));
          EXPECT_TRUE(Until([&] { return tools->Visible() && WidgetOf(tools)->isVisible(); }))
              << "a double click in the far corner";
        }
        ASSERT_EQ(seats().size(), 20u);
        for (auto& [n, s] : seats())
          for (int i = 0; i < 2; ++i) {
            const vrsobject& o = s->Objects[i];
            EXPECT_GE(o.XPos, 0) << n;
            EXPECT_GE(o.YPos, 0) << n;
            EXPECT_LE(o.XPos + static_cast<int>(o.XSize), pw) << n;
            EXPECT_LE(o.YPos + static_cast<int>(o.YSize), ph) << n;
          }
        editor->Close();
      });
      delete editor;
      editor = nullptr;
      configuration.SetModalResult(mrOk);
    });
  }
  Open();
}

}  // namespace
