// The standard controls, built from the test window's description in
// resources/forms and driven as the operator would.
#include <QApplication>
#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QWheelEvent>

#include <functional>

#include "platform/visual/buttons.h"
#include "platform/visual/comctrls.h"
#include "platform/visual/dialogs.h"
#include "platform/visual/extctrls.h"
#include "platform/visual/wheellines.h"
#include "platform/runtime/formfile.h"
#include "platform/visual/mask.h"
#include "platform/visual/menus.h"
#include "platform/visual/richedit.h"
#include "platform/visual/stdctrls.h"
#include "platform/runtime/strings.h"
#include "tests/platform/winharness.h"

using namespace winharness;

namespace {

// The window under test. The pointers start null and the form reader fills them by name; the
// handlers it binds each append one line to log, apart from FormCreate and DrawingPaint, so a test
// can compare the exact events and their order. Names in the description meet the members only
// through the regForm table below, so a member added or renamed here needs its entry there too.
class TControlsTestForm : public TForm {
public:
  // Passing false skips the resource and leaves every control pointer null, so the caller can fill
  // the form from other text, as the round-trip test does.
  explicit TControlsTestForm(TComponent* AOwner, bool fromDescription = true) : TForm(AOwner) {
    if (fromDescription) ReadComponentRes(this);
  }

  TPanel* TopPanel = nullptr;
  TSpeedButton* OnSpeedButton = nullptr;
  TSpeedButton* OffSpeedButton = nullptr;
  TLabel* NameLabel = nullptr;
  TEdit* NameEdit = nullptr;
  TMemo* NotesMemo = nullptr;
  TButton* ApplyButton = nullptr;
  TBitBtn* CloseBitBtn = nullptr;
  TCheckBox* ActiveCheckBox = nullptr;
  TRadioGroup* ModeRadioGroup = nullptr;
  TComboBox* ChannelComboBox = nullptr;
  TListBox* UnitListBox = nullptr;
  TGroupBox* OptionsGroupBox = nullptr;
  TRadioButton* FirstRadioButton = nullptr;
  TRadioButton* SecondRadioButton = nullptr;
  TPageControl* Pages = nullptr;
  TTabSheet* LevelSheet = nullptr;
  TTabSheet* PictureSheet = nullptr;
  TEdit* LevelEdit = nullptr;
  TUpDown* LevelUpDown = nullptr;
  TShape* Marker = nullptr;
  TImage* Photo = nullptr;
  TBevel* Frame = nullptr;
  TScrollBox* Box = nullptr;
  TLabel* FarLabel = nullptr;
  TPaintBox* Drawing = nullptr;
  TStatusBar* StatusBar = nullptr;
  TMainMenu* MainMenu = nullptr;
  TMenuItem* SaveMenu = nullptr;
  TPopupMenu* ListPopup = nullptr;
  TSaveDialog* SaveDialog = nullptr;
  TPrintDialog* PrintDialog = nullptr;
  TTimer* Ticker = nullptr;

  // Filled in the order the events arrive. Tests compare the whole vector, so an extra, missing or
  // reordered event fails; they clear it between stages.
  std::vector<String> log;
  // While true the radio group's handler returns before it logs; the group's index still moves.
  bool suppressMode = false;

  void FormCreate(TObject*) {
    // The description's texts are placeholders; the string table has the real ones.
    StatusBar->Panels()->Items(1)->SetText(LoadStr(9650));
  }
  // Takes the name from the sender, so one handler can serve several buttons and the log still
  // tells which was pressed. The sender has to be a TComponent for the cast to give a usable
  // pointer.
  void SpeedButtonClick(TObject* Sender) { log.push_back("speed " + dynamic_cast<TComponent*>(Sender)->Name()); }
  // Logs the text as it stands when the event arrives, so an entry shows the text after the
  // change: typing x after NAMN gives "name NAMNX".
  void NameEditChange(TObject*) { log.push_back("name " + NameEdit->Text()); }
  void ApplyButtonClick(TObject*) { log.push_back("apply"); }
  // Reads the state back from the box rather than toggling one of its own, so the entry also
  // proves that the state had changed before the event came.
  void ActiveCheckBoxClick(TObject*) { log.push_back(ActiveCheckBox->Checked() ? "active on" : "active off"); }
  void ModeRadioGroupClick(TObject*) {
    if (suppressMode) return;
    log.push_back("mode " + IntToStr(ModeRadioGroup->ItemIndex()));
  }
  void ChannelComboBoxChange(TObject*) { log.push_back("channel " + IntToStr(ChannelComboBox->ItemIndex())); }
  void UnitListBoxClick(TObject*) { log.push_back("unit " + IntToStr(UnitListBox->ItemIndex())); }
  void PagesChange(TObject*) { log.push_back("page " + Pages->ActivePage()->Name()); }
  // Covers the whole paint box with one plain colour, so the grab test can probe any inner point
  // and know from clLime that this handler ran.
  void DrawingPaint(TObject*) {
    TCanvas* c = Drawing->Canvas();
    c->Brush()->SetColor(clLime);
    c->FillRect(Rect(0, 0, Drawing->Width(), Drawing->Height()));
  }
  void SaveMenuClick(TObject*) { log.push_back("save"); }
};

// A namespace-scope object, so the class is registered during static initialisation, before a test
// builds the form. The strings are matched at run time against the description: the compiler
// checks the member pointers but not whether a name is spelled as the description spells it.
const TRegisterClass<TControlsTestForm, TForm> regForm("TControlsTestForm", {
    Field("TopPanel", &TControlsTestForm::TopPanel),
    Field("OnSpeedButton", &TControlsTestForm::OnSpeedButton),
    Field("OffSpeedButton", &TControlsTestForm::OffSpeedButton),
    Field("NameLabel", &TControlsTestForm::NameLabel),
    Field("NameEdit", &TControlsTestForm::NameEdit),
    Field("NotesMemo", &TControlsTestForm::NotesMemo),
    Field("ApplyButton", &TControlsTestForm::ApplyButton),
    Field("CloseBitBtn", &TControlsTestForm::CloseBitBtn),
    Field("ActiveCheckBox", &TControlsTestForm::ActiveCheckBox),
    Field("ModeRadioGroup", &TControlsTestForm::ModeRadioGroup),
    Field("ChannelComboBox", &TControlsTestForm::ChannelComboBox),
    Field("UnitListBox", &TControlsTestForm::UnitListBox),
    Field("OptionsGroupBox", &TControlsTestForm::OptionsGroupBox),
    Field("FirstRadioButton", &TControlsTestForm::FirstRadioButton),
    Field("SecondRadioButton", &TControlsTestForm::SecondRadioButton),
    Field("Pages", &TControlsTestForm::Pages),
    Field("LevelSheet", &TControlsTestForm::LevelSheet),
    Field("PictureSheet", &TControlsTestForm::PictureSheet),
    Field("LevelEdit", &TControlsTestForm::LevelEdit),
    Field("LevelUpDown", &TControlsTestForm::LevelUpDown),
    Field("Marker", &TControlsTestForm::Marker),
    Field("Photo", &TControlsTestForm::Photo),
    Field("Frame", &TControlsTestForm::Frame),
    Field("Box", &TControlsTestForm::Box),
    Field("FarLabel", &TControlsTestForm::FarLabel),
    Field("Drawing", &TControlsTestForm::Drawing),
    Field("StatusBar", &TControlsTestForm::StatusBar),
    Field("MainMenu", &TControlsTestForm::MainMenu),
    Field("SaveMenu", &TControlsTestForm::SaveMenu),
    Field("ListPopup", &TControlsTestForm::ListPopup),
    Field("SaveDialog", &TControlsTestForm::SaveDialog),
    Field("PrintDialog", &TControlsTestForm::PrintDialog),
    Field("Ticker", &TControlsTestForm::Ticker),
    Handler("FormCreate", &TControlsTestForm::FormCreate),
    Handler("SpeedButtonClick", &TControlsTestForm::SpeedButtonClick),
    Handler("NameEditChange", &TControlsTestForm::NameEditChange),
    Handler("ApplyButtonClick", &TControlsTestForm::ApplyButtonClick),
    Handler("ActiveCheckBoxClick", &TControlsTestForm::ActiveCheckBoxClick),
    Handler("ModeRadioGroupClick", &TControlsTestForm::ModeRadioGroupClick),
    Handler("ChannelComboBoxChange", &TControlsTestForm::ChannelComboBoxChange),
    Handler("UnitListBoxClick", &TControlsTestForm::UnitListBoxClick),
    Handler("PagesChange", &TControlsTestForm::PagesChange),
    Handler("DrawingPaint", &TControlsTestForm::DrawingPaint),
    Handler("SaveMenuClick", &TControlsTestForm::SaveMenuClick),
});

// Gives each test a freshly read form, so a test may change controls freely and none depends on
// what another left behind. The form is not shown here; tests that need a visible window call
// ShowAndWait themselves.
class StdCtrlsTest : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    form = new TControlsTestForm(nullptr);
    // Plain new runs just the constructor, so this step follows explicitly, when the description
    // has been read and the control pointers are set. FormCreate needs that, since it goes through
    // StatusBar.
    form->AfterConstruction();
  }
  void TearDown() override {
    // The form goes before the base fixture is torn down, the reverse of the order in SetUp.
    delete form;
    WindowTest::TearDown();
  }
  // Where a control's client point lies on the image of the whole window.
  TPoint OnForm(TControl* c, TPoint p) {
    // Goes by way of screen coordinates: the point's screen position less that of the form
    // widget's top left corner. With the widget at (100, 50) and the point on screen at (130, 90),
    // the result is (30, 40).
    TPoint s = c->ClientToScreen(p);
    QPoint o = WidgetOf(form)->mapToGlobal(QPoint(0, 0));
    return Point(s.X - o.x(), s.Y - o.y());
  }
  TControlsTestForm* form = nullptr;
};

// Checks the state right after reading, with the window never shown, so every value has to come
// from the description or from FormCreate and not from anything a visible window does.
TEST_F(StdCtrlsTest, DescriptionBuildsTheWindowWithItsPropertiesAndTexts) {
  TControlsTestForm& f = *form;
  EXPECT_EQ(f.Caption(), "Kontroller");
  EXPECT_EQ(f.Menu(), f.MainMenu);
  EXPECT_EQ(f.NameLabel->FocusControl(), f.NameEdit);
  EXPECT_EQ(f.NameEdit->Text(), "NAMN");  // upper case, as the edit is told
  EXPECT_EQ(f.NotesMemo->Lines()->Count(), 2);
  EXPECT_EQ(f.NotesMemo->Lines()->Get(1), "rad två");
  EXPECT_TRUE(f.ApplyButton->Default());
  EXPECT_EQ(f.CloseBitBtn->ModalResult(), mrCancel);
  EXPECT_TRUE(f.CloseBitBtn->Cancel());
  EXPECT_TRUE(f.ActiveCheckBox->Checked());
  EXPECT_EQ(f.ModeRadioGroup->ItemIndex(), 0);
  // The group's index and its buttons are two views of one choice, so both are checked.
  EXPECT_TRUE(f.ModeRadioGroup->Buttons(0)->Checked());
  EXPECT_EQ(f.ChannelComboBox->ItemIndex(), 1);
  EXPECT_EQ(f.UnitListBox->PopupMenu(), f.ListPopup);
  EXPECT_TRUE(f.FirstRadioButton->Checked());
  EXPECT_FALSE(f.SecondRadioButton->Checked());
  EXPECT_EQ(f.Pages->ActivePage(), f.PictureSheet);
  // A sheet that is not the active page reports itself as not visible; PictureSheet is active
  // here.
  EXPECT_FALSE(f.LevelSheet->Visible());
  EXPECT_EQ(f.LevelUpDown->Position(), -4);
  EXPECT_EQ(f.LevelEdit->Text(), "-4");  // the associate shows the position once loaded
  EXPECT_EQ(f.Photo->Picture()->Width(), 8);
  EXPECT_TRUE(f.OnSpeedButton->Down());
  EXPECT_EQ(f.StatusBar->Panels()->Count(), 2);
  EXPECT_EQ(f.StatusBar->Panels()->Items(1)->Text(), "Inga fel");  // from the string table at creation
  // A shortcut is a key code with modifier flags or-ed into it, so the whole value is compared at
  // once.
  EXPECT_EQ(f.SaveMenu->ShortCut(), scCtrl | 'S');
  EXPECT_TRUE(f.SaveDialog->Options & OpenOption(ofOverwritePrompt));
  // Stricter than the check above it: the save dialog may have other options set as well, while
  // the print dialog must have this one and no other.
  EXPECT_EQ(f.PrintDialog->Options, PrintOption(poPageNums));
  EXPECT_FALSE(f.Ticker->Enabled());
  EXPECT_EQ(f.Ticker->Interval(), 500u);
  // Reading sets a checked box, a radio index and edit texts, and the same changes made by a
  // program do raise events, as later tests show. While loading they must stay silent, or handlers
  // would run against a half-built form.
  EXPECT_TRUE(f.log.empty()) << "nothing clicks while the description is read";
}

// Writes the form, reads that text into an empty form and writes again. Comparing the two texts
// covers every property that is written without listing them, but a property the writer leaves out
// would be missing from both sides, hence the separate searches at the end.
TEST_F(StdCtrlsTest, WrittenWindowReadsBackTheSame) {
  String written = WriteComponentText(form);
  TControlsTestForm again(nullptr, false);
  ReadComponentText(written, "again.form", &again);
  EXPECT_EQ(WriteComponentText(&again), written);
  // Three kinds of value that are easy to lose: an enumeration name, a reference to another
  // component and binary data.
  EXPECT_NE(written.find("Kind = bkCancel"), String::npos);
  EXPECT_NE(written.find("Associate = LevelEdit"), String::npos);
  EXPECT_NE(written.find("Picture.Data = {"), String::npos);
}

// One long session on one window: each stage starts from what the earlier ones left, such as the
// focus, the up-down's position and the memo's lines. Steps cannot be moved or dropped without
// recalculating the values expected further down.
TEST_F(StdCtrlsTest, TheOperatorDrivesTheWindowAndHandlersBoundByNameFire) {
  TControlsTestForm& f = *form;
  ShowAndWait(&f);

  Click(f.ApplyButton);
  Click(f.ActiveCheckBox);
  Click(f.ModeRadioGroup->Buttons(1));
  Click(f.OffSpeedButton);
  Pump();
  EXPECT_EQ(f.log, (std::vector<String>{"apply", "active off", "mode 1", "speed OffSpeedButton"}));
  EXPECT_EQ(f.ModeRadioGroup->ItemIndex(), 1);
  EXPECT_FALSE(f.ModeRadioGroup->Buttons(0)->Checked());
  // The click went to the other button; this one comes up because the two belong to one group.
  EXPECT_FALSE(f.OnSpeedButton->Down());
  EXPECT_TRUE(f.OffSpeedButton->Down());
  f.log.clear();

  // Typing: the edit is a real line edit and makes the text upper case.
  f.NameEdit->SetFocus();
  Pump();
  // End moves the caret behind NAMN first, so the typed letter is appended and the expected text
  // does not depend on where focusing left the caret.
  QTest::keyClick(WidgetOf(f.NameEdit), Qt::Key_End);
  QTest::keyClicks(WidgetOf(f.NameEdit), "x");
  EXPECT_EQ(f.NameEdit->Text(), "NAMNX");
  // The widget's own text is checked too, as the control could report upper case while the screen
  // still showed a small x.
  EXPECT_EQ(static_cast<QLineEdit*>(WidgetOf(f.NameEdit))->text(), "NAMNX");

  // A list choice, a tab, a combo choice.
  auto* list = static_cast<QListWidget*>(WidgetOf(f.UnitListBox));
  // visualItemRect answers in viewport coordinates, so the click below must go to the viewport and
  // not to the list widget, whose origin may differ by its frame.
  QRect item = list->visualItemRect(list->item(2));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
  // Tab 0 belongs to LevelSheet, hidden until now; the click at the tab's middle should swap the
  // two sheets.
  TRect tab = f.Pages->TabRect(0);
  QTest::mouseClick(WidgetOf(f.Pages), Qt::LeftButton, Qt::NoModifier,
                    QPoint((tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2));
  auto* combo = static_cast<QComboBox*>(WidgetOf(f.ChannelComboBox));
  // Sends the signal Qt gives for an operator's choice without opening the list. Emitting it does
  // not move the combo box's own current index, so the 2 expected below has to be taken from the
  // signal's argument.
  emit combo->activated(2);
  Pump();
  EXPECT_EQ(f.log, (std::vector<String>{"name NAMNX", "unit 2", "page LevelSheet", "channel 2"}));
  EXPECT_EQ(f.ChannelComboBox->Text(), "Kanal 3");
  EXPECT_TRUE(f.LevelSheet->Visible());
  EXPECT_FALSE(f.PictureSheet->Visible());

  // The up-down steps by its increment within its range and shows it in its edit.
  TPoint upper = Point(f.LevelUpDown->Width() / 2, 3);
  // Starting from -4 in steps of 2, the clicks give -2, 0 and 0 again: the third would reach 2 but
  // is stopped at the top of the range.
  for (int i = 0; i < 3; ++i) {
    auto [w, p] = Target(f.LevelUpDown, upper);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, p);
  }
  EXPECT_EQ(f.LevelUpDown->Position(), 0);
  EXPECT_EQ(f.LevelEdit->Text(), "0");
  // The arrow keys in its edit step it too.
  f.LevelEdit->SetFocus();
  Pump();
  // One step down from the 0 reached above gives -2.
  QTest::keyClick(WidgetOf(f.LevelEdit), Qt::Key_Down);
  EXPECT_EQ(f.LevelUpDown->Position(), -2);
  EXPECT_EQ(f.LevelEdit->Text(), "-2");

  // Enter in the memo makes a new line; in the edit it clicks the default button.
  f.log.clear();
  f.NotesMemo->SetFocus();
  Pump();
  // The memo had two lines, so a third proves that it kept the key; the empty log proves that the
  // default button did not get it as well.
  QTest::keyClick(WidgetOf(f.NotesMemo), Qt::Key_Return);
  EXPECT_EQ(f.NotesMemo->Lines()->Count(), 3);
  EXPECT_TRUE(f.log.empty());
  f.NameEdit->SetFocus();
  Pump();
  QTest::keyClick(WidgetOf(f.NameEdit), Qt::Key_Return);
  Pump();
  EXPECT_EQ(f.log, (std::vector<String>{"apply"}));

  // The label's accelerator focuses the edit it names.
  QTest::keyClick(WidgetOf(f.LevelEdit), Qt::Key_N, Qt::AltModifier);
  Pump();
  EXPECT_TRUE(f.NameEdit->Focused());

  // The menu's shortcut runs its item.
  QTest::keyClick(WidgetOf(&f), Qt::Key_S, Qt::ControlModifier);
  Pump();
  // Looks at the last entry alone, because "apply" from the Enter key is still in the log.
  EXPECT_EQ(f.log.back(), "save");
  EXPECT_TRUE(exceptions.empty());
}

// Grabs the shown window as an image and probes single pixels, one per control, at points that lie
// well inside a plain area or right on an edge that has a known colour.
TEST_F(StdCtrlsTest, WindowIsGrabbedWithEveryControlDrawn) {
  TControlsTestForm& f = *form;
  ShowAndWait(&f);
  QImage img = Grab(&f);
  ASSERT_FALSE(img.isNull());
  // Optional: with the variable set, the picture is also saved for a person to look at. The checks
  // do not depend on it.
  if (const char* out = getenv("VR_GRAB_DIR")) img.save(QString(out) + "/controls.png");
  // Takes a point in the control's own coordinates and reads that pixel of the window image, so
  // the expectations hold wherever the description places the control.
  auto at = [&](TControl* c, int x, int y) {
    TPoint p = OnForm(c, Point(x, y));
    return PixelAt(img, p.X, p.Y);
  };
  // The menu bar takes the top: the client area starts below it.
  auto* bar = static_cast<QMenuBar*>(MenuBarOf(f.MainMenu));
  EXPECT_TRUE(bar->isVisible());
  // Compares screen positions, because the panel's Top counts from the client area and would be
  // the same with or without a menu bar above it.
  EXPECT_GE(f.TopPanel->ClientToScreen(Point(0, 0)).Y - bar->mapToGlobal(QPoint(0, 0)).y(), bar->height());

  // The bottom edge must meet the client height exactly; were the menu's height not taken off that
  // height, the bar would end at the wrong place.
  EXPECT_EQ(f.StatusBar->Top() + f.StatusBar->Height(), f.ClientHeight());
  // System colours such as clBtnFace are symbolic and must be turned into real colour values
  // before they can equal a pixel. clRed, clBlue and clLime already are such values.
  EXPECT_EQ(at(f.StatusBar, 60, 10), ColorToRGB(clBtnFace));
  EXPECT_EQ(at(f.Marker, 20, 20), clRed);            // the shape's fill
  EXPECT_EQ(at(f.Photo, 8, 8), clBlue);              // the picture, stretched
  EXPECT_EQ(at(f.Drawing, 25, 25), clLime);          // painted by the handler bound by name
  EXPECT_EQ(at(f.TopPanel, 100, 16), ColorToRGB(clBtnFace));
  EXPECT_EQ(at(f.TopPanel, 0, 0), ColorToRGB(clBtnHighlight));  // raised bevel
  EXPECT_EQ(at(f.Frame, 0, 0), ColorToRGB(clBtnShadow));
  EXPECT_NE(at(f.OnSpeedButton, 1, 1), at(f.OffSpeedButton, 1, 1));  // one down, one up
  // The scroll box's label lies beyond its bottom and is not drawn, but a bar reaches it.
  EXPECT_TRUE(f.Box->VertScrollBar()->IsScrollBarVisible());
  f.Box->ScrollInView(f.FarLabel);
  // Scrolling moves the label itself, so its Top is relative to what the box shows now. Top at or
  // above zero and bottom within the client height together mean that it shows in full height.
  EXPECT_GE(f.FarLabel->Top(), 0);
  EXPECT_LE(f.FarLabel->Top() + f.FarLabel->Height(), f.Box->ClientHeight());
}

TEST_F(StdCtrlsTest, RadioGroupIndexSetByTheProgramClicksLikeTheOperator) {
  TControlsTestForm& f = *form;
  f.ModeRadioGroup->SetItemIndex(1);
  f.ModeRadioGroup->SetItemIndex(1);  // no change: no click
  // Two calls, one entry: setting the index from code raises the click, but only when the index
  // changes. List and combo boxes differ; setting theirs from code raises nothing, as the table in
  // the next test shows.
  EXPECT_EQ(f.log, (std::vector<String>{"mode 1"}));
  EXPECT_TRUE(f.ModeRadioGroup->Buttons(1)->Checked());
  EXPECT_FALSE(f.ModeRadioGroup->Buttons(0)->Checked());

  // A handler that must not react guards itself with a flag.
  f.suppressMode = true;
  f.ModeRadioGroup->SetItemIndex(0);
  f.suppressMode = false;
  // Still the single entry from before, although the index did move to 0; the flag silences the
  // handler and not the change.
  EXPECT_EQ(f.log.size(), 1u);
  EXPECT_EQ(f.ModeRadioGroup->ItemIndex(), 0);

  // -1 means no choice, so the button that was checked must be released.
  f.ModeRadioGroup->SetItemIndex(-1);
  EXPECT_EQ(f.ModeRadioGroup->ItemIndex(), -1);
  EXPECT_FALSE(f.ModeRadioGroup->Buttons(0)->Checked());
  // New items keep the index while it still points at one.
  f.ModeRadioGroup->SetItemIndex(1);
  // Adding an item changes the set of buttons while the second is chosen; index 1 still names a
  // valid item and so has to survive, and the new button comes last, at index 2.
  f.ModeRadioGroup->Items()->Add("Tredje");
  EXPECT_EQ(f.ModeRadioGroup->ItemIndex(), 1);
  EXPECT_EQ(f.ModeRadioGroup->Buttons(2)->Caption(), "Tredje");
}

// Runs a table of changes made by code and compares the log after each. An empty list in a row is
// a real expectation: that change must raise no event.
TEST_F(StdCtrlsTest, ProgramChangesRaiseTheEventsTheClassLibraryRaises) {
  TControlsTestForm& f = *form;
  // Creates the edit's window without showing the form, so the edit row in the table covers a
  // control with a window. The loose edit further down covers one without.
  f.NameEdit->HandleNeeded();
  f.NotesMemo->OnChange = [&](TObject*) { f.log.push_back("memo " + f.NotesMemo->Text()); };
  struct Case {
    const char* what;
    std::function<void()> act;
    std::vector<String> log;
  };
  // The rows run in order on one form and build on each other: "same check box state" is silent
  // only because the row above it has already cleared the box.
  const Case cases[] = {
      {"check box state", [&] { f.ActiveCheckBox->SetChecked(false); }, {"active off"}},
      {"same check box state", [&] { f.ActiveCheckBox->SetChecked(false); }, {}},
      {"edit text", [&] { f.NameEdit->SetText("ny"); }, {"name NY"}},
      {"memo lines", [&] { f.NotesMemo->Lines()->Add("tre"); }, {"memo rad ett\r\nrad två\r\ntre"}},
      {"list index", [&] { f.UnitListBox->SetItemIndex(1); }, {}},
      {"combo index", [&] { f.ChannelComboBox->SetItemIndex(0); }, {}},
      {"active page", [&] { f.Pages->SetActivePage(f.LevelSheet); }, {}},
      {"speed button down", [&] { f.OffSpeedButton->SetDown(true); }, {}},
  };
  for (const Case& c : cases) {
    f.log.clear();
    c.act();
    EXPECT_EQ(f.log, c.log) << c.what;
  }
  EXPECT_EQ(f.ChannelComboBox->Text(), "Kanal 1");
  EXPECT_FALSE(f.OnSpeedButton->Down()) << "one button of a group is down";
  // An edit without a window yet reports the program's change as well.
  TEdit loose(nullptr);
  int changes = 0;
  loose.OnChange = [&](TObject*) { ++changes; };
  loose.SetText("x");
  EXPECT_FALSE(loose.HandleAllocated());
  EXPECT_EQ(changes, 1);
  // Checking the second radio button unchecks the first beside it.
  f.SecondRadioButton->SetChecked(true);
  EXPECT_FALSE(f.FirstRadioButton->Checked());
}

// Counts characters in UTF-8 by skipping continuation bytes, those whose top two bits are 10.
// "Åsa" is four bytes, C3 85 73 61; 85 is skipped and the result is 3. The caret is counted in
// characters, so the byte length of a Swedish word would be too large to compare with it.
int Characters(const String& s) {
  int n = 0;
  for (unsigned char ch : s) n += (ch & 0xC0) != 0x80;
  return n;
}

// Swedish words typed key by key into each kind of editor are stored whole,
// with the caret after their last character.
TEST_F(StdCtrlsTest, SwedishWordsTypedIntoEveryEditorAreStoredWhole) {
  auto* edit = Place<TEdit>(form, form, 8, 300, 160, 23);
  auto* combo = Place<TComboBox>(form, form, 8, 330, 160, 23);
  ShowAndWait(form);
  // Text, caret and clearing go through functions so that one loop can drive controls of different
  // classes; TypeInto itself needs only the TWinControl.
  struct Kind {
    const char* name;
    TWinControl* control;
    std::function<String()> text;
    std::function<int()> caret;
    std::function<void()> clear;
  };
  const Kind kinds[] = {
      {"edit", edit, [edit] { return edit->Text(); }, [edit] { return edit->SelStart(); }, [edit] { edit->SetText(""); }},
      {"memo", form->NotesMemo, [this] { return form->NotesMemo->Text(); },
       [this] { return form->NotesMemo->SelStart(); }, [this] { form->NotesMemo->SetText(""); }},
      {"combo box", combo, [combo] { return combo->Text(); }, [combo] { return combo->SelStart(); },
       [combo] { combo->SetText(""); }},
  };
  for (const Kind& k : kinds)
    for (const char* word : kSwedishWords) {
      SCOPED_TRACE(String(k.name) + ": " + word);
      // Without this the previous word would still be there, and both the text and the caret
      // position would be off.
      k.clear();
      TypeInto(k.control, word);
      EXPECT_EQ(k.text(), word);
      EXPECT_EQ(k.caret(), Characters(word));
    }
}

// An edit that takes digits only: it swallows the other characters and
// leaves the digits to the line edit's own behaviour.
class TDigitsEdit : public TEdit {
public:
  using TEdit::TEdit;
  // Returning without calling the base is what swallows a character. Codes below 0x20 are let
  // through, so Backspace still works, and every message other than WM_CHAR goes on untouched.
  void Dispatch(TMessage& M) override {
    if (M.Msg == WM_CHAR && (M.WParam < '0' || M.WParam > '9') && M.WParam >= 0x20) return;
    TEdit::Dispatch(M);
  }
};

TEST_F(StdCtrlsTest, SubclassedNativeControlHandlesItsMessagesAndCallsInherited) {
  auto* e = Place<TDigitsEdit>(form, form, 8, 300, 100, 23);
  e->SetText("7");
  ShowAndWait(form);
  e->SetFocus();
  Pump();
  QTest::keyClick(WidgetOf(e), Qt::Key_End);
  // From "7" with the caret at the end: a is dropped, 1 gives "71", b is dropped, 2 gives "712",
  // and Backspace then leaves "71".
  QTest::keyClicks(WidgetOf(e), "a1b2");
  QTest::keyClick(WidgetOf(e), Qt::Key_Backspace);
  EXPECT_EQ(e->Text(), "71");
  EXPECT_TRUE(e->Modified());
}

TEST_F(StdCtrlsTest, AutoSizeLabelFitsItsTextOnceRead) {
  // The description gives 40 pixels; the read label fits its caption.
  TBitmap scratch(1, 1);
  // The bitmap is never drawn on; its canvas serves only to measure text. It needs the label's own
  // font, or the widths would not be comparable.
  scratch.Canvas()->SetFont(*form->FarLabel->Font());
  EXPECT_EQ(form->FarLabel->Width(), scratch.Canvas()->TextWidth("Långt ned"));
  form->FarLabel->SetCaption("Kort");
  // A new caption must resize the label at once, without the form being shown or read again.
  EXPECT_EQ(form->FarLabel->Width(), scratch.Canvas()->TextWidth("Kort"));
}

TEST_F(StdCtrlsTest, OwnerDrawnListPaintsEachItemThroughItsHandler) {
  auto* list = Place<TListBox>(form, form, 8, 290, 120, 60);
  list->SetStyle(lbOwnerDrawFixed);
  list->SetItemHeight(18);
  list->Items()->SetText("a\nb\nc\n");
  std::vector<TRect> rects;
  // Fills each item with a colour that depends on its index and keeps the rectangle it was given,
  // so the test can check both that the handler was called and that its drawing landed on the
  // right item.
  list->OnDrawItem = [&](TWinControl* c, int index, TRect r, TOwnerDrawState) {
    auto* lb = static_cast<TListBox*>(c);
    lb->Canvas()->Brush()->SetColor(index == 1 ? clRed : clYellow);
    lb->Canvas()->FillRect(r);
    rects.push_back(r);
  };
  ShowAndWait(form);
  QImage img = Grab(list);
  // At least three and not exactly three: showing and grabbing may each paint the list, so an item
  // can be drawn more than once.
  ASSERT_GE(rects.size(), 3u);
  TRect second = list->ItemRect(1);
  EXPECT_EQ(second.Height(), 18);
  // Probes the middle of the item, away from its edges, where a neighbour's fill would show if the
  // rectangles were wrong.
  EXPECT_EQ(PixelAt(img, (second.Left + second.Right) / 2, (second.Top + second.Bottom) / 2), clRed);
  TRect first = list->ItemRect(0);
  EXPECT_EQ(PixelAt(img, (first.Left + first.Right) / 2, (first.Top + first.Bottom) / 2), clYellow);
}

TEST_F(StdCtrlsTest, IndexesReadBeforeTheirItemsStillChooseAndMistakesNameTheLine) {
  TForm f(nullptr);
  // ItemIndex stands before Items.Strings, so when the index is read the list is still empty. The
  // control has to hold on to the 2 until its items arrive; checking it at once against zero items
  // would lose the choice.
  ReadComponentText(
      "object F: TForm\n"
      "  object Combo: TComboBox\n"
      "    ItemIndex = 2\n"
      "    Items.Strings = (\n"
      "      'a'\n"
      "      'b'\n"
      "      'c')\n"
      "  end\n"
      "  object Group: TRadioGroup\n"
      "    ItemIndex = 1\n"
      "    Items.Strings = (\n"
      "      'x'\n"
      "      'y')\n"
      "  end\n"
      "end\n",
      "order.form", &f);
  auto* combo = dynamic_cast<TComboBox*>(f.FindComponent("Combo"));
  auto* group = dynamic_cast<TRadioGroup*>(f.FindComponent("Group"));
  ASSERT_TRUE(combo && group);
  EXPECT_EQ(combo->ItemIndex(), 2);
  EXPECT_EQ(combo->Text(), "c");
  EXPECT_EQ(group->ItemIndex(), 1);
  EXPECT_TRUE(group->Buttons(1)->Checked());
  EXPECT_EQ(combo->Parent(), &f);

  TForm g(nullptr);
  try {
    ReadComponentText("object G: TForm\n  object B: TButton\n    Colour = clRed\n  end\nend\n", "bad.form", &g);
    // Reached only if the reader did not throw, so an unknown property that is silently accepted
    // fails the test.
    ADD_FAILURE() << "an unknown property was taken";
  } catch (const EReadError& e) {
    EXPECT_EQ(String(e.what()), "bad.form:3: unknown property Colour of TButton");
  }
  // The button had been begun when the error came; a failed read must not leave it behind in the
  // form.
  EXPECT_EQ(g.ComponentCount(), 0);
}

TEST_F(StdCtrlsTest, PageChangeCanBeRefusedAndComboReportsItsDropDown) {
  TControlsTestForm& f = *form;
  // Captured by reference, so one handler first refuses and then permits the change when the
  // variable is switched.
  bool allow = false;
  f.Pages->OnChanging = [&](TObject*, bool& a) { a = allow; };
  ShowAndWait(&f);
  auto clickTab = [&](int i) {
    TRect tab = f.Pages->TabRect(i);
    QTest::mouseClick(WidgetOf(f.Pages), Qt::LeftButton, Qt::NoModifier,
                      QPoint((tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2));
  };
  clickTab(0);
  // A refused change leaves the page as it was and must not raise the change event either, hence
  // the empty log below.
  EXPECT_EQ(f.Pages->ActivePage(), f.PictureSheet);
  EXPECT_TRUE(f.log.empty());
  allow = true;
  clickTab(0);
  EXPECT_EQ(f.Pages->ActivePage(), f.LevelSheet);
  EXPECT_EQ(f.log, (std::vector<String>{"page LevelSheet"}));

  int drops = 0;
  f.ChannelComboBox->OnDropDown = [&](TObject*) { ++drops; };
  Click(f.ChannelComboBox);
  Pump();
  EXPECT_EQ(drops, 1);
  EXPECT_TRUE(f.ChannelComboBox->DroppedDown());
  // Closes the list again so that it is not left open when the form is deleted.
  f.ChannelComboBox->SetDroppedDown(false);
}

TEST_F(StdCtrlsTest, GlyphsShowTheirFirstImageWithTheCornerColourLeftOut) {
  // Two glyphs side by side (up, disabled): fuchsia ground, a red or blue square.
  TBitmap glyph(32, 16);
  TCanvas* g = glyph.Canvas();
  g->Brush()->SetColor(clFuchsia);
  g->FillRect(Rect(0, 0, 32, 16));
  g->Brush()->SetColor(clRed);
  // The right and bottom edges are exclusive, so the square covers pixels 4 to 11. The blue one
  // starts at 20, which is 4 inside the second 16-pixel image, so the two squares coincide when
  // one image replaces the other.
  g->FillRect(Rect(4, 4, 12, 12));
  g->Brush()->SetColor(clBlue);
  g->FillRect(Rect(20, 4, 28, 12));
  // A 16-pixel image centred in a 28-pixel button starts at (28 - 16) / 2 = 6. Button point (14,
  // 14) is therefore image point (8, 8), inside the square, and (7, 7) is image point (1, 1), on
  // the ground.
  auto* b = Place<TSpeedButton>(form, form->TopPanel, 100, 2, 28, 28);
  b->SetGlyph(glyph);
  b->SetNumGlyphs(2);
  ShowAndWait(form);
  QImage img = Grab(form);
  // Reads img by reference, so after each change of state the window must be grabbed into img
  // again before this gives the new look.
  auto at = [&](int x, int y) {
    TPoint p = OnForm(b, Point(x, y));
    return PixelAt(img, p.X, p.Y);
  };
  EXPECT_EQ(at(14, 14), clRed);
  EXPECT_EQ(at(7, 7), ColorToRGB(clBtnFace));  // the fuchsia ground is left out
  b->SetEnabled(false);
  img = Grab(form);
  EXPECT_EQ(at(14, 14), clBlue);  // the second image is the disabled one

  // With one image the disabled look is made from it: the shape in the
  // shadow colour, lit one pixel down and right; never the enabled colours.
  TBitmap one(16, 16);
  one.Canvas()->Brush()->SetColor(clFuchsia);
  one.Canvas()->FillRect(Rect(0, 0, 16, 16));
  one.Canvas()->Brush()->SetColor(clRed);
  one.Canvas()->FillRect(Rect(4, 4, 12, 12));
  b->SetGlyph(one);
  // The count was 2 for the previous glyph. Left so, this 16-pixel bitmap would be taken as two
  // images 8 pixels wide.
  b->SetNumGlyphs(1);
  img = Grab(form);
  EXPECT_EQ(at(14, 14), ColorToRGB(clBtnShadow));
  // With the image at offset 6, 18 is image point 12, one past the square's last pixel at 11,
  // where only the shifted highlight reaches. The next check, at 20, is image point 14 and lies
  // beyond that too.
  EXPECT_EQ(at(18, 18), ColorToRGB(clBtnHighlight));  // right below the square's last pixel
  EXPECT_EQ(at(20, 20), ColorToRGB(clBtnFace));
  b->SetEnabled(true);
  img = Grab(form);
  EXPECT_EQ(at(14, 14), clRed);
}

TEST_F(StdCtrlsTest, ScrollBoxScrollsItsControlsByTheBarsMessages) {
  TScrollBox* box = form->Box;
  ShowAndWait(form);
  // The unscrolled position, which the later checks need as their reference since scrolling
  // changes Top.
  int top = form->FarLabel->Top();
  box->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
  // Scrolling one line down moves the content up, so the label's Top falls by the bar's increment.
  EXPECT_EQ(form->FarLabel->Top(), top - box->VertScrollBar()->Increment);
  box->Perform(WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(form->FarLabel->Top() + form->FarLabel->Height(), box->ClientHeight());
  // At the bottom the position is the content's height less the visible height, and the label's
  // lower edge is where the content ends. With a top of 200, a height of 13 and 100 pixels visible
  // it would be 113.
  EXPECT_EQ(box->VertScrollBar()->Position(), top + form->FarLabel->Height() - box->ClientHeight());
  box->Perform(WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(form->FarLabel->Top(), top);
  EXPECT_FALSE(box->HorzScrollBar()->IsScrollBarVisible());
}

// Content bigger than the box both ways: each bar's page is what the box
// shows with the other bar in place, so dragging either thumb to its end
// brings the far edge into view. Made as big as the content, the box drops
// both bars, although with them in place the content would not fit.
TEST_F(FormTest, AScrollBoxShowsBarsOnlyWhileItsContentDoesNotFit) {
  auto* box = Place<TScrollBox>(form, form, 10, 10, 200, 150);
  // Without a border the client area is the bounds less the scroll bars, so the sizes below can be
  // worked out exactly.
  box->SetBorderStyle(bsNone);
  auto* content = Place<TPaintBox>(form, box, 0, 0, 400, 300);
  ShowAndWait(form);
  ASSERT_TRUE(box->HorzScrollBar()->IsScrollBarVisible());
  ASSERT_TRUE(box->VertScrollBar()->IsScrollBarVisible());
  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  // The vertical bar takes from the width and the horizontal one from the height. If a bar is 16
  // pixels wide, 184 of the 200 remain.
  EXPECT_EQ(box->ClientWidth(), 200 - bar);
  EXPECT_EQ(box->ClientHeight(), 150 - GetSystemMetrics(SM_CYHSCROLL));
  for (int kind : {SB_HORZ, SB_VERT}) {
    SCOPED_TRACE(kind == SB_HORZ ? "horizontal" : "vertical");
    TScrollInfo si;
    si.fMask = SIF_ALL;
    ASSERT_TRUE(box->GetScrollInfo(kind, si));
    EXPECT_EQ(si.nPage, static_cast<UINT>(kind == SB_HORZ ? box->ClientWidth() : box->ClientHeight()));
    QScrollBar* thumb = nullptr;
    // Finds the real scroll bar among the box's child widgets by its direction, so the drag goes
    // through Qt and not through the control's own methods.
    for (QScrollBar* b : WidgetOf(box)->findChildren<QScrollBar*>())
      if (b->orientation() == (kind == SB_HORZ ? Qt::Horizontal : Qt::Vertical)) thumb = b;
    ASSERT_NE(thumb, nullptr);
    // Moves the slider as a drag would, to the end of its range. If the page were worked out
    // without the other bar, this end would fall short by a bar's width and the edge checks after
    // the loop would fail.
    thumb->setSliderPosition(thumb->maximum());
    Pump();
  }
  EXPECT_EQ(content->Left() + content->Width(), box->ClientWidth());
  EXPECT_EQ(content->Top() + content->Height(), box->ClientHeight());

  // Exactly the content's size. The offsets left by the dragging must go as well, so the content
  // returns to (0, 0).
  box->SetBounds(10, 10, 400, 300);
  Pump();
  EXPECT_FALSE(box->HorzScrollBar()->IsScrollBarVisible());
  EXPECT_FALSE(box->VertScrollBar()->IsScrollBarVisible());
  EXPECT_EQ(box->ClientWidth(), 400);
  EXPECT_EQ(box->ClientHeight(), 300);
  EXPECT_EQ(content->Left(), 0);
  EXPECT_EQ(content->Top(), 0);
}

// The wheel as the window system gives it: the box scrolls down and up,
// sideways with Shift, and leaves it to its parent once all shows.
TEST_F(FormTest, TheWheelScrollsAScrollBoxWhileItsContentDoesNotFit) {
  auto* box = Place<TScrollBox>(form, form, 10, 10, 200, 150);
  box->SetBorderStyle(bsNone);
  Place<TPaintBox>(form, box, 0, 0, 400, 300);
  int passedOn = 0;
  // Counts the turns the box leaves to its parent. Marking them as handled ends their journey
  // here.
  form->OnMouseWheel = [&](TObject*, TShiftState, int, TPoint, bool& handled) {
    ++passedOn;
    handled = true;
  };
  ShowAndWait(form);
  auto turn = [&](int notches, Qt::KeyboardModifiers keys) {
    const QPointF at(20, 20);
    // Qt measures a turn in eighths of a degree and an ordinary wheel notch is 15 degrees, hence
    // 120 per notch. Negative values turn the wheel towards the operator and scroll down.
    QWheelEvent e(at, WidgetOf(box)->mapToGlobal(at), QPoint(), QPoint(0, notches * 120), Qt::NoButton, keys,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(WidgetOf(box), &e);
    Pump();
  };
  // One notch moves the system's number of wheel lines, each as long as the bar's increment. The
  // test goes as far as three steps, which must fit in the scroll range or the position would be
  // clamped short of the expected value.
  const int step = WheelScrollLines() * box->VertScrollBar()->Increment;
  turn(-1, Qt::NoModifier);
  EXPECT_EQ(box->VertScrollBar()->Position(), step);
  turn(-2, Qt::NoModifier);
  EXPECT_EQ(box->VertScrollBar()->Position(), 3 * step);
  turn(1, Qt::NoModifier);
  EXPECT_EQ(box->VertScrollBar()->Position(), 2 * step);
  turn(-1, Qt::ShiftModifier);
  EXPECT_EQ(box->HorzScrollBar()->Position(), step);
  // The turn with Shift must move the horizontal bar alone; the vertical position is still the one
  // from the turn before.
  EXPECT_EQ(box->VertScrollBar()->Position(), 2 * step);
  EXPECT_EQ(passedOn, 0);

  box->SetBounds(10, 10, 400, 300);
  Pump();
  turn(-1, Qt::NoModifier);
  EXPECT_EQ(box->VertScrollBar()->Position(), 0);
  EXPECT_EQ(passedOn, 1);
}

TEST_F(StdCtrlsTest, MenuTakenAwayGivesTheClientAreaBackToTheControls) {
  TControlsTestForm& f = *form;
  ShowAndWait(&f);
  int withMenu = f.ClientHeight();
  // Only detaches the menu: the component lives on, which is why the same MainMenu can be set
  // again below.
  f.SetMenu(nullptr);
  Pump();
  EXPECT_TRUE(WidgetOf(&f)->isVisible());
  EXPECT_EQ(f.ClientHeight(), WidgetOf(&f)->height());
  EXPECT_GT(f.ClientHeight(), withMenu);
  EXPECT_EQ(f.StatusBar->Top() + f.StatusBar->Height(), f.ClientHeight());
  EXPECT_FALSE(MenuBarOf(f.MainMenu)->isVisible());
  f.SetMenu(f.MainMenu);
  Pump();
  // Has to be the very height measured at the start, so taking the menu away and putting it back
  // leaves no pixels behind.
  EXPECT_EQ(f.ClientHeight(), withMenu);
  EXPECT_TRUE(MenuBarOf(f.MainMenu)->isVisible());
  EXPECT_TRUE(exceptions.empty());
}

TEST(UpDown, StepsStayInTheRangeWrapAndCanBeRefused) {
  TUpDown ud(nullptr);
  ud.SetMin(-16);
  ud.SetMax(0);
  ud.SetIncrement(2);
  // An odd start with an increment of 2, so that the first step down would land on -17, outside
  // the range, and has to be cut to -16.
  ud.SetPosition(-15);
  std::vector<String> clicks;
  ud.OnClick = [&](TObject*, TUDBtnType b) { clicks.push_back(b == btNext ? "next" : "prev"); };
  ud.Step(btPrev);
  EXPECT_EQ(ud.Position(), -16);  // not past the minimum
  ud.Step(btPrev);
  EXPECT_EQ(ud.Position(), -16);
  ud.Wrap = true;
  // With wrapping on, a step below the minimum goes to the other end of the range, 0, instead of
  // stopping.
  ud.Step(btPrev);
  EXPECT_EQ(ud.Position(), 0);
  bool allow = false;
  ud.OnChanging = [&](TObject*, bool& a) { a = allow; };
  ud.Step(btPrev);
  EXPECT_EQ(ud.Position(), 0);
  // Four steps but three clicks. The second step reports a click although the position could not
  // move; the last one, refused by OnChanging, reports none.
  EXPECT_EQ(clicks, (std::vector<String>{"prev", "prev", "prev"}));
  ud.SetPosition(50);
  EXPECT_EQ(ud.Position(), 0);  // clamped
}

// ---- the native controls' message protocol

// An edit that logs its notifications and may refuse the clipboard messages.
class TLoggingEdit : public TEdit {
public:
  using TEdit::TEdit;
  std::vector<WORD> notifications;
  bool refusePaste = false;
  bool swallowChange = false;
  // The notification code is in the high word of WParam. It is recorded before the message may be
  // kept back, so the list shows what arrived even when the base class never sees it.
  void Dispatch(TMessage& M) override {
    if (M.Msg == CN_COMMAND) {
      notifications.push_back(HIWORD(M.WParam));
      if (swallowChange) return;
    }
    if (M.Msg == WM_PASTE && refusePaste) return;
    TEdit::Dispatch(M);
  }
};

// Adds nothing to the base fixture; it gives the protocol tests a suite name of their own.
class ProtocolTest : public FormTest {};

TEST_F(ProtocolTest, EditMessagesSelectCutAndAnswerTheText) {
  auto* e = Place<TLoggingEdit>(form, form, 10, 10, 150, 24);
  int changes = 0;
  e->OnChange = [&](TObject*) { ++changes; };
  e->SetText("abcdef");
  ShowAndWait(form);
  // The SetText above has already raised the event, so counting starts afresh here.
  changes = 0;

  // The end is exclusive: from 1 to 3 selects the characters at 1 and 2, "bc".
  e->Perform(EM_SETSEL, 1, 3);
  EXPECT_EQ(e->SelStart(), 1);
  EXPECT_EQ(e->SelLength(), 2);
  EXPECT_EQ(e->SelText(), "bc");
  DWORD a = 0, b = 0;
  LRESULT r = e->Perform(EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b, 3u);
  // The same selection comes back in two ways, through the two pointers and packed in the result
  // with the start in the low word.
  EXPECT_EQ(r, static_cast<LRESULT>(MAKELONG(1, 3)));

  Clipboard()->SetAsText("x");
  e->Perform(WM_CUT);
  EXPECT_EQ(e->Text(), "adef");
  EXPECT_EQ(Clipboard()->AsText(), "bc");
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(e->Modified());
  EXPECT_EQ(e->Perform(EM_GETMODIFY), 1);
  e->Perform(EM_SETMODIFY, 0);
  EXPECT_FALSE(e->Modified());

  EXPECT_EQ(e->Perform(WM_UNDO), 1);
  EXPECT_EQ(e->Text(), "abcdef");

  // Text messages: lengths and buffers count bytes of UTF-8, cut at a character.
  e->Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Åsa"));
  EXPECT_EQ(e->Text(), "Åsa");
  EXPECT_EQ(e->Perform(WM_GETTEXTLENGTH), 4);
  char buf[8];
  // The result leaves out the terminating zero, while the size passed in includes it. That is why
  // a size of 2 below has room for one byte of text only, and yields an empty string rather than
  // half a character.
  EXPECT_EQ(e->Perform(WM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(buf)), 4);
  EXPECT_STREQ(buf, "Åsa");
  EXPECT_EQ(e->Perform(WM_GETTEXT, 2, reinterpret_cast<LPARAM>(buf)), 0);  // "Å" needs two bytes
  EXPECT_STREQ(buf, "");

  // An end of -1 reaches to the end of the text, so the replacement takes the place of everything.
  e->Perform(EM_SETSEL, 0, -1);
  e->Perform(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("xyz"));
  EXPECT_EQ(e->Text(), "xyz");
  e->Perform(EM_SETSEL, 1, 2);
  e->Perform(WM_CLEAR);
  EXPECT_EQ(e->Text(), "xz");
}

TEST_F(ProtocolTest, OperatorsClipboardKeysArriveAsMessagesASubclassMayRefuse) {
  auto* refusing = Place<TLoggingEdit>(form, form, 10, 10, 150, 24);
  auto* plain = Place<TLoggingEdit>(form, form, 10, 50, 150, 24);
  refusing->refusePaste = true;
  refusing->SetText("ab");
  plain->SetText("ab");
  ShowAndWait(form);
  Clipboard()->SetAsText("PASTED");

  // Both edits get the same keys and the same clipboard; the flag alone makes the difference, so
  // the unchanged text can only come from the kept-back WM_PASTE.
  for (TLoggingEdit* e : {refusing, plain}) {
    e->SetFocus();
    Pump();
    QTest::keyClick(WidgetOf(e), Qt::Key_End);
    QTest::keyClick(WidgetOf(e), Qt::Key_V, Qt::ControlModifier);
  }
  EXPECT_EQ(refusing->Text(), "ab");
  EXPECT_EQ(plain->Text(), "abPASTED");

  // Ctrl+X cuts through WM_CUT as well.
  plain->Perform(EM_SETSEL, 0, 2);
  QTest::keyClick(WidgetOf(plain), Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(plain->Text(), "PASTED");
  EXPECT_EQ(Clipboard()->AsText(), "ab");
}

// Ctrl+A selects the whole text of every edit and memo, whatever a handler
// of characters does with the control character that follows, so what is
// typed next replaces the text. A key-down handler that takes the key keeps
// the text as it was.
TEST_F(ProtocolTest, CtrlASelectsTheWholeTextSoTypingReplacesIt) {
  auto* plain = Place<TEdit>(form, form, 10, 10, 150, 24);
  auto* timeField = Place<TEdit>(form, form, 10, 40, 150, 24);
  // Digits and ':' only, as a time field keeps them: Ctrl+A's character is dropped.
  timeField->OnKeyPress = [](TObject*, char32_t& k) {
    // Setting the key to zero discards the character. 8 is Backspace and must pass. Ctrl+A also
    // produces a character, code 1, which is dropped here, so the selection cannot depend on it.
    if (k != 8 && k != U':' && (k < U'0' || k > U'9')) k = 0;
  };
  auto* masked = Place<TCustomMaskEdit>(form, form, 10, 70, 150, 24);
  masked->SetEditMask("00:00:00;1;_");
  auto* memo = Place<TMemo>(form, form, 170, 10, 150, 60);
  auto* rich = Place<TRichEdit>(form, form, 170, 80, 150, 60);
  auto* taken = Place<TEdit>(form, form, 10, 100, 150, 24);
  taken->OnKeyDown = [](TObject*, WORD& k, TShiftState s) {
    if (k == 'A' && s.Contains(ssCtrl)) k = 0;
  };
  // All five are reached through their common base TCustomEdit, so one loop covers them. The edit
  // called taken stays out, since it is expected to behave the other way.
  const std::pair<TCustomEdit*, const char*> edits[] = {
      {plain, "plain"}, {timeField, "time field"}, {masked, "masked"}, {memo, "memo"}, {rich, "rich"}};
  for (auto [e, name] : edits) e->SetText("00:01:00");
  taken->SetText("00:01:00");
  ShowAndWait(form);

  for (auto [e, name] : edits) {
    SCOPED_TRACE(name);
    e->SetFocus();
    Pump();
    e->SetSelStart(3);  // the caret in the text, as a click leaves it
    ASSERT_EQ(e->SelLength(), 0);
    QTest::keyClick(WidgetOf(e), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(e->SelStart(), 0);
    // The whole of "00:01:00", which is eight characters with the colons, in the masked edit too.
    EXPECT_EQ(e->SelLength(), 8);
    EXPECT_EQ(e->Text(), "00:01:00");
    TypeInto(e, "00:00:40");
    EXPECT_EQ(e->Text(), "00:00:40");
  }

  taken->SetFocus();
  Pump();
  taken->SetSelStart(3);
  QTest::keyClick(WidgetOf(taken), Qt::Key_A, Qt::ControlModifier);
  // The handler set the key to zero on key-down, so no selection may be made; the text must not
  // change either.
  EXPECT_EQ(taken->SelLength(), 0);
  EXPECT_EQ(taken->Text(), "00:01:00");
}

TEST_F(ProtocolTest, EveryChangeOfAnEditArrivesAsEnChange) {
  auto* e = Place<TLoggingEdit>(form, form, 10, 10, 150, 24);
  int changes = 0;
  e->OnChange = [&](TObject*) { ++changes; };
  ShowAndWait(form);
  e->SetFocus();
  Pump();
  QTest::keyClick(WidgetOf(e), Qt::Key_Q);
  EXPECT_EQ(e->notifications, std::vector<WORD>{EN_CHANGE});
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(e->Modified());

  // Typing has set the flag; it is cleared so that the check below can tell whether SetText sets
  // it again.
  e->SetModified(false);
  e->SetText("set");
  EXPECT_EQ(e->notifications.size(), 2u);
  EXPECT_EQ(changes, 2);
  EXPECT_FALSE(e->Modified());  // the program's change is not the operator's

  // A subclass that keeps the notification keeps OnChange from firing.
  e->swallowChange = true;
  QTest::keyClick(WidgetOf(e), Qt::Key_W);
  // The third notification did arrive and was recorded before the subclass kept it; the counter
  // stays at 2 because the base class raises OnChange from that message.
  EXPECT_EQ(e->notifications.size(), 3u);
  EXPECT_EQ(changes, 2);
}

TEST_F(ProtocolTest, EditStylesOfCreateParamsAreHonoured) {
  class RightEdit : public TEdit {
  public:
    using TEdit::TEdit;

  protected:
    void CreateParams(TCreateParams& p) override {
      // The base fills in the style first and the extra bits are or-ed in afterwards; in the other
      // order the base could overwrite them. All this has to be in place when the window is
      // created, since the styles are read then.
      TEdit::CreateParams(p);
      p.Style |= ES_RIGHT | ES_PASSWORD;
    }
  };
  auto* e = Place<RightEdit>(form, form, 10, 10, 150, 24);
  ShowAndWait(form);
  auto* line = static_cast<QLineEdit*>(WidgetOf(e));
  EXPECT_TRUE(line->alignment() & Qt::AlignRight);
  EXPECT_EQ(line->echoMode(), QLineEdit::Password);
  EXPECT_EQ(GetWindowLong(e->Handle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE, WS_EX_CLIENTEDGE);
  // The sunken edge takes 2 pixels on each side: 150 - 4 = 146.
  EXPECT_EQ(e->ClientWidth(), 146);
}

// A combo box that logs its notifications and the edit part's messages.
class TLoggingCombo : public TComboBox {
public:
  using TComboBox::TComboBox;
  std::vector<WORD> notifications;
  std::vector<UINT> editMessages;
  // Starts at -2, a value that ItemIndex does not give, since -1 already means no choice; a close
  // that never came is thus told apart from one without a choice.
  int indexAtClose = -2;
  void Dispatch(TMessage& M) override {
    if (M.Msg == CN_COMMAND) notifications.push_back(HIWORD(M.WParam));
    // Read before the message goes on to the base class, so it holds what a handler of the close
    // would find at that moment.
    if (M.Msg == CN_COMMAND && HIWORD(M.WParam) == CBN_CLOSEUP) indexAtClose = ItemIndex();
    TComboBox::Dispatch(M);
  }

protected:
  void ComboWndProc(TMessage& M, HWND ComboWnd) override {
    // Recorded before the filter below, so a dropped character still appears in the list.
    editMessages.push_back(M.Msg);
    // Drop the character 'x' before the edit part sees it.
    if (M.Msg == WM_CHAR && M.WParam == 'x') return;
    TComboBox::ComboWndProc(M, ComboWnd);
  }
};

// The list's close is told once the operator's choice is the box's: an item
// chosen with the mouse is the selection at CBN_CLOSEUP, and a list closed
// with Esc is cancelled first.
TEST_F(ProtocolTest, TheCloseComesAfterTheChoiceAndACancelBeforeIt) {
  auto* c = Place<TLoggingCombo>(form, form, 10, 10, 150, 24);
  c->SetStyle(csDropDownList);
  for (const char* s : {"Anna", "Bertil", "Cesar"}) c->Items()->Add(s);
  c->SetItemIndex(0);
  ShowAndWait(form);
  auto* box = static_cast<QComboBox*>(WidgetOf(c));
  // The list's notifications, without the focus's.
  auto list = [&] {
    std::vector<WORD> out;
    for (WORD n : c->notifications)
      if (n != CBN_SETFOCUS && n != CBN_KILLFOCUS) out.push_back(n);
    return out;
  };
  // Chosen with the mouse.
  c->SetDroppedDown(true);
  Pump();
  QAbstractItemView* view = box->view();
  // Row 2 is "Cesar". The rectangle is in viewport coordinates, which is why the mouse events go
  // to the viewport.
  const QPoint at = view->visualRect(box->model()->index(2, 0)).center();
  QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  Pump();
  // The choice is confirmed and the change told before the list closes, so code that runs on the
  // close can rely on the new index.
  EXPECT_EQ(list(), (std::vector<WORD>{CBN_DROPDOWN, CBN_SELENDOK, CBN_SELCHANGE, CBN_CLOSEUP}));
  EXPECT_EQ(c->indexAtClose, 2);
  // Closed with Esc: a cancel, then the close; the choice stays.
  c->notifications.clear();
  c->SetDroppedDown(true);
  Pump();
  QTest::keyClick(view, Qt::Key_Escape);
  Pump();
  EXPECT_EQ(list(), (std::vector<WORD>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}));
  EXPECT_EQ(c->indexAtClose, 2);
  EXPECT_FALSE(c->DroppedDown());
}

TEST_F(ProtocolTest, ComboFindsItemsAndSelectsInItsEditPart) {
  auto* c = Place<TLoggingCombo>(form, form, 10, 10, 150, 24);
  for (const char* s : {"Arial", "Arial Black", "Courier"}) c->Perform(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  ShowAndWait(form);
  EXPECT_EQ(c->Perform(CB_GETCOUNT), 3);

  struct Find {
    UINT msg;
    int start;
    const char* text;
    LRESULT found;
  };
  // The search ignores case and begins after the given index, wrapping to the top. "ar" from 0
  // finds 1; "AR" from 1 passes Courier and wraps to 0; -1 begins with the first item.
  // CB_FINDSTRING needs only the beginning of an item and CB_FINDSTRINGEXACT all of it, so "Arial
  // B" finds nothing there.
  const Find finds[] = {
      {CB_FINDSTRING, -1, "ar", 0},         {CB_FINDSTRING, 0, "ar", 1},
      {CB_FINDSTRING, 1, "AR", 0},          {CB_FINDSTRING, -1, "x", CB_ERR},
      {CB_FINDSTRING, -1, "", 0},           {CB_FINDSTRINGEXACT, -1, "arial black", 1},
      {CB_FINDSTRINGEXACT, -1, "Arial B", CB_ERR},
  };
  for (const Find& f : finds)
    EXPECT_EQ(c->Perform(f.msg, static_cast<WPARAM>(f.start), reinterpret_cast<LPARAM>(f.text)), f.found)
        << f.text << " from " << f.start;

  EXPECT_EQ(c->Perform(CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("cou")), 2);
  EXPECT_EQ(c->ItemIndex(), 2);
  EXPECT_EQ(c->Text(), "Courier");
  char buf[16];
  EXPECT_EQ(c->Perform(CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(buf)), 11);
  EXPECT_STREQ(buf, "Arial Black");

  // Start and end travel packed in one LPARAM, unlike EM_SETSEL, which has a parameter for each.
  // From 2 to 5 gives a length of 3.
  c->Perform(CB_SETEDITSEL, 0, MAKELONG(2, 5));
  EXPECT_EQ(c->SelStart(), 2);
  EXPECT_EQ(c->SelLength(), 3);
  DWORD a = 0, b = 0;
  c->Perform(CB_GETEDITSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  EXPECT_EQ(a, 2u);
  EXPECT_EQ(b, 5u);
  c->SetSelLength(0);
  EXPECT_EQ(c->SelLength(), 0);
}

TEST_F(ProtocolTest, ComboEditPartKeysPassComboWndProcAndChangesNotify) {
  auto* c = Place<TLoggingCombo>(form, form, 10, 10, 150, 24);
  c->Items()->Add("one");
  c->Items()->Add("two");
  int changes = 0;
  c->OnChange = [&](TObject*) { ++changes; };
  ShowAndWait(form);
  c->SetFocus();
  Pump();
  // The keys must reach the part that really has the focus, and that is known only after the pump
  // above.
  QWidget* edit = QApplication::focusWidget();

  ASSERT_NE(edit, nullptr);
  // ComboWndProc drops the x, so the text is "ab" and there are two changes, not three.
  QTest::keyClicks(edit, "axb");
  EXPECT_EQ(c->Text(), "ab");
  EXPECT_EQ(changes, 2);
  EXPECT_NE(std::find(c->editMessages.begin(), c->editMessages.end(), WM_CHAR), c->editMessages.end());
  EXPECT_EQ(std::count(c->notifications.begin(), c->notifications.end(), CBN_EDITCHANGE), 2);
  EXPECT_NE(std::find(c->notifications.begin(), c->notifications.end(), CBN_SETFOCUS), c->notifications.end());
}

}  // namespace

// A list box that logs its notifications and may swallow the selection's.
class TLoggingList : public TListBox {
public:
  using TListBox::TListBox;
  std::vector<WORD> notifications;
  bool swallowSelChange = false;
  void Dispatch(TMessage& M) override {
    if (M.Msg == CN_COMMAND) {
      notifications.push_back(HIWORD(M.WParam));
      // Only the selection's notification is kept back, and only after it has been recorded; a
      // double click, for one, still reaches the base class.
      if (swallowSelChange && HIWORD(M.WParam) == LBN_SELCHANGE) return;
    }
    TListBox::Dispatch(M);
  }
};

namespace {
// Hands over the bare pointer and copies nothing, so the text must live until the message is
// handled. That matters for the posted message below, where a string literal lives long enough.
LPARAM Txt(const char* s) { return reinterpret_cast<LPARAM>(s); }
// Reads the items from the Qt widget itself, so the tests can check that the screen follows what
// the messages changed.
QStringList Shown(TListBox* l) {
  auto* w = static_cast<QListWidget*>(WidgetOf(l));
  QStringList out;
  for (int i = 0; i < w->count(); ++i) out << w->item(i)->text();
  return out;
}
}  // namespace

TEST_F(ProtocolTest, ListBoxMessagesChangeAndAnswerItsItems) {
  auto* l = Place<TLoggingList>(form, form, 10, 10, 150, 80);
  EXPECT_EQ(l->Perform(LB_ADDSTRING, 0, Txt("Arial")), 0);
  EXPECT_EQ(l->Perform(LB_ADDSTRING, 0, Txt("Courier")), 1);
  EXPECT_EQ(l->Perform(LB_INSERTSTRING, 1, Txt("Arial Black")), 1);
  // An index of -1 appends, here at 3; the 9 on the next line is neither that nor a valid
  // position, so it is refused and the count stays at 4.
  EXPECT_EQ(l->Perform(LB_INSERTSTRING, static_cast<WPARAM>(-1), Txt("Times")), 3);
  EXPECT_EQ(l->Perform(LB_INSERTSTRING, 9, Txt("Nowhere")), LB_ERR);
  // Posted, it is added when the queue runs.
  PostMessage(l->Handle(), LB_ADDSTRING, 0, Txt("Verdana"));
  // The posted item is not there yet; only the pump below delivers it.
  EXPECT_EQ(l->Perform(LB_GETCOUNT), 4);
  Pump();
  EXPECT_EQ(l->Perform(LB_GETCOUNT), 5);
  EXPECT_EQ(Shown(l), (QStringList{"Arial", "Arial Black", "Courier", "Times", "Verdana"}));

  char buf[16];
  EXPECT_EQ(l->Perform(LB_GETTEXTLEN, 1), 11);
  EXPECT_EQ(l->Perform(LB_GETTEXT, 1, reinterpret_cast<LPARAM>(buf)), 11);
  EXPECT_STREQ(buf, "Arial Black");
  // With five items the last index is 4, so 5 is just past the end.
  EXPECT_EQ(l->Perform(LB_GETTEXTLEN, 5), LB_ERR);
  EXPECT_EQ(l->Perform(LB_GETTEXT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(buf)), LB_ERR);

  struct Find {
    UINT msg;
    int start;
    const char* text;
    LRESULT found;
  };
  const Find finds[] = {
      {LB_FINDSTRING, -1, "ar", 0},           {LB_FINDSTRING, 0, "ar", 1},
      {LB_FINDSTRING, 1, "AR", 0},            {LB_FINDSTRING, -1, "x", LB_ERR},
      {LB_FINDSTRINGEXACT, -1, "COURIER", 2}, {LB_FINDSTRINGEXACT, -1, "Cour", LB_ERR},
  };
  for (const Find& f : finds)
    EXPECT_EQ(l->Perform(f.msg, static_cast<WPARAM>(f.start), Txt(f.text)), f.found) << f.text << " from " << f.start;

  // The selection by message: none of it is the operator's, so no notification.
  EXPECT_EQ(l->Perform(LB_GETCURSEL), LB_ERR);
  EXPECT_EQ(l->Perform(LB_SETCURSEL, 2), 2);
  EXPECT_EQ(l->ItemIndex(), 2);
  EXPECT_EQ(static_cast<QListWidget*>(WidgetOf(l))->currentRow(), 2);
  EXPECT_EQ(l->Perform(LB_SELECTSTRING, static_cast<WPARAM>(-1), Txt("tim")), 3);
  EXPECT_EQ(l->Perform(LB_GETCURSEL), 3);
  EXPECT_EQ(l->Perform(LB_SELECTSTRING, static_cast<WPARAM>(-1), Txt("zz")), LB_ERR);
  // A search that fails leaves the earlier choice alone.
  EXPECT_EQ(l->ItemIndex(), 3);
  EXPECT_EQ(l->Perform(LB_SETCURSEL, static_cast<WPARAM>(-1)), LB_ERR);  // cleared, yet LB_ERR
  EXPECT_EQ(l->ItemIndex(), -1);
  EXPECT_TRUE(l->notifications.empty());

  // Item data travels with its item.
  int tag = 0;
  EXPECT_EQ(l->Perform(LB_SETITEMDATA, 2, reinterpret_cast<LPARAM>(&tag)), 0);
  // The result is the number of items left. The item that carries the data was at 2 and moves up
  // to 1, where the next line looks for it.
  EXPECT_EQ(l->Perform(LB_DELETESTRING, 0), 4);
  EXPECT_EQ(l->Perform(LB_GETITEMDATA, 1), reinterpret_cast<LRESULT>(&tag));
  EXPECT_EQ(l->Perform(LB_SETITEMDATA, 7, 1), LB_ERR);
  EXPECT_EQ(l->Perform(LB_DELETESTRING, 4), LB_ERR);

  EXPECT_EQ(l->Perform(LB_SETITEMHEIGHT, 0, 20), 0);
  EXPECT_EQ(l->Perform(LB_GETITEMHEIGHT), 20);
  // 300 is more than the 255 pixels this message accepts.
  EXPECT_EQ(l->Perform(LB_SETITEMHEIGHT, 0, 300), LB_ERR);

  // Enough items to scroll: the top index moves the list.
  for (int i = 0; i < 20; ++i) l->Perform(LB_ADDSTRING, 0, Txt("more"));
  ShowAndWait(form);
  EXPECT_EQ(l->Perform(LB_GETTOPINDEX), 0);
  EXPECT_EQ(l->Perform(LB_SETTOPINDEX, 6), 0);
  Pump();
  EXPECT_EQ(l->Perform(LB_GETTOPINDEX), 6);
  EXPECT_EQ(l->Perform(LB_SETTOPINDEX, 99), LB_ERR);

  l->Perform(LB_RESETCONTENT);
  EXPECT_EQ(l->Perform(LB_GETCOUNT), 0);
  EXPECT_EQ(Shown(l).size(), 0);
}

TEST_F(ProtocolTest, MultiSelectListAnswersTheSelectionMessages) {
  auto* l = Place<TLoggingList>(form, form, 10, 10, 150, 80);
  for (const char* s : {"a", "b", "c", "d"}) l->Perform(LB_ADDSTRING, 0, Txt(s));
  EXPECT_EQ(l->Perform(LB_GETSELCOUNT), LB_ERR);  // a single-selection list has no count
  // LB_SETSEL takes the new state first and the index second, the other way round from what one
  // might expect. It belongs to multiple selection and fails until SetMultiSelect, after which
  // LB_SETCURSEL is the one that fails.
  EXPECT_EQ(l->Perform(LB_SETSEL, 1, 2), LB_ERR);
  l->SetMultiSelect(true);
  EXPECT_EQ(l->Perform(LB_SETCURSEL, 1), LB_ERR);

  EXPECT_EQ(l->Perform(LB_SETSEL, 1, 1), 0);
  EXPECT_EQ(l->Perform(LB_SETSEL, 1, 3), 0);
  EXPECT_EQ(l->Perform(LB_GETSEL, 1), 1);
  EXPECT_EQ(l->Perform(LB_GETSEL, 2), 0);
  EXPECT_EQ(l->Perform(LB_GETSEL, 9), LB_ERR);
  EXPECT_EQ(l->Perform(LB_GETSELCOUNT), 2);
  // Filled with -1 so that a slot the message did not write cannot pass for an index.
  int items[4] = {-1, -1, -1, -1};
  EXPECT_EQ(l->Perform(LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(items)), 2);
  EXPECT_EQ(items[0], 1);
  EXPECT_EQ(items[1], 3);
  EXPECT_EQ(l->Perform(LB_GETSELITEMS, 1, reinterpret_cast<LPARAM>(items)), 1);  // no more than asked
  EXPECT_TRUE(static_cast<QListWidget*>(WidgetOf(l))->item(3)->isSelected());

  EXPECT_EQ(l->Perform(LB_SETSEL, 1, static_cast<LPARAM>(-1)), 0);  // every item
  EXPECT_EQ(l->SelCount(), 4);
  EXPECT_EQ(l->Perform(LB_SETSEL, 0, static_cast<LPARAM>(-1)), 0);
  EXPECT_EQ(l->SelCount(), 0);
  EXPECT_EQ(l->Perform(LB_SETCARETINDEX, 2), 0);
  EXPECT_EQ(l->Perform(LB_GETCARETINDEX), 2);
  EXPECT_EQ(l->SelCount(), 0);  // the caret moves, the selection stays
  EXPECT_TRUE(l->notifications.empty());
}

TEST_F(ProtocolTest, TheOperatorsChoicesArriveAsLbnNotifications) {
  auto* l = Place<TLoggingList>(form, form, 10, 10, 150, 80);
  for (const char* s : {"one", "two", "three"}) l->Items()->Add(s);
  std::vector<String> events;
  l->OnClick = [&](TObject*) { events.push_back("click " + IntToStr(l->ItemIndex())); };
  l->OnDblClick = [&](TObject*) { events.push_back("dblclick"); };
  ShowAndWait(form);
  auto* w = static_cast<QListWidget*>(WidgetOf(l));
  // Works out the middle of an item at each call, so the point follows the list's current
  // scrolling and layout.
  auto at = [&](int i) { return w->visualItemRect(w->item(i)).center(); };

  QTest::mouseClick(w->viewport(), Qt::LeftButton, Qt::NoModifier, at(1));
  EXPECT_EQ(l->notifications, std::vector<WORD>{LBN_SELCHANGE});
  EXPECT_EQ(events, std::vector<String>{"click 1"});

  l->notifications.clear();
  events.clear();
  // One row down from the item clicked above, so the keyboard leads to the same notification and
  // event as the mouse.
  QTest::keyClick(w, Qt::Key_Down);
  EXPECT_EQ(l->notifications, std::vector<WORD>{LBN_SELCHANGE});
  EXPECT_EQ(events, std::vector<String>{"click 2"});

  l->notifications.clear();
  events.clear();
  QTest::mouseClick(w->viewport(), Qt::LeftButton, Qt::NoModifier, at(0));  // a double click's first click
  QTest::mouseDClick(w->viewport(), Qt::LeftButton, Qt::NoModifier, at(0));
  // Searched for rather than compared as a list, since the click that precedes the double click
  // brings notifications of its own.
  EXPECT_NE(std::find(l->notifications.begin(), l->notifications.end(), LBN_DBLCLK), l->notifications.end());
  EXPECT_EQ(events.back(), "dblclick");
  EXPECT_EQ(l->ItemIndex(), 0);

  // A subclass that takes the notification keeps the click from coming.
  l->swallowSelChange = true;
  events.clear();
  QTest::mouseClick(w->viewport(), Qt::LeftButton, Qt::NoModifier, at(2));
  EXPECT_TRUE(events.empty());
  // The list has already changed its selection when it sends the notification; swallowing that
  // stops OnClick but does not undo the choice.
  EXPECT_EQ(l->ItemIndex(), 2);  // the choice itself stands
}
