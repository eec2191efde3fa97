// The display configuration dialog on the main window and the primary
// display: its texts and sample rows, what an untouched opening writes,
// the looks edited on several tabs and saved together, the closing
// question's three answers, the tabs and the display's pages, the picture
// choice, the seat view, and each tab's image with the display's preview.
#include "console/ConfigureMainDisplay.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>
#include <set>
#include <string>

#include "console/EditVRSeating.h"
#include "console/VoteDash.h"
#include "console/display.h"
#include "console/maindisplay.h"
#include "console/mainwindows.h"
#include "controls/ec/eccombo.h"
#include "controls/ec/ecmeter.h"
#include "controls/ec/ectable.h"
#include "controls/sc/ScCmboBx.h"
#include "database/DataModule2.h"
#include "engine/regstri.h"
#include "platform/runtime/classes.h"
#include "platform/runtime/strings.h"
#include "tests/console/console_harness.h"
#include "tests/console/main_fixture.h"
#include "tests/platform/winharness.h"
#include "tests/support/grab.h"
#include "tests/support/rawsql.h"
#include "tests/support/testsupport.h"

using namespace mainfixture;

namespace {

using Dialog = TConfigureMainDisplayForm;

// Runs `step` on the next modal window of kind W once it is on top.
template <class W>
class AnswerNextModal {
public:
  // Polls every 10 ms instead of waiting for a signal, because the press that opens the window
  // blocks inside that window's own event loop, where the timer still ticks. The object must exist
  // before that press, and the timer callback captures `this`, so it has to outlive the window.
  explicit AnswerNextModal(std::function<void(W*)> step) : step_(std::move(step)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      // With no modal window open, or one of another kind on top, the cast gives null and the tick
      // is skipped; polling goes on until the right kind shows up.
      auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
      if (!w || done_) return;
      // Marked done and stopped before the step runs, because a step may process events itself and
      // must not be entered a second time by a later tick.
      done_ = true;
      timer_.stop();
      step_(w);
    });
    timer_.start();
  }
  // False means that the expected window never came up; the callers check it after the press
  // returns.
  bool Done() const { return done_; }

private:
  std::function<void(W*)> step_;
  // Destroyed with the object, so a window that never came cannot trigger the step after the scope
  // has ended.
  QTimer timer_;
  bool done_ = false;
};

// Fixture that builds the main window, the data module and the primary display afresh for each
// test. Dialog work goes through Run, and the answers to message boxes are queued in
// `messages.answers` before the action that asks: 6 is Yes, 7 is No and 2 is Cancel.
class ConfigureDisplay : public MainWindow {
protected:
  void SetUp() override {
    MainWindow::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so the rest has to be
    // skipped here before it uses a main window that may not exist.
    if (HasFatalFailure()) return;
    // The seat views of a databases root of the test's own.
    DM2 = new TDM2(nullptr);
    // The program and database folders are set before DataModuleCreate runs further down. The root
    // is a temporary folder, so views made by one test do not reach another.
    DM2->AppDir = VR_PROGRAM_DIR;
    DM2->DatabaseRoot = root.str();
    Create();
    // The data module is handed pointers into the main form. Whoever destroys and creates the form
    // again has to set both again, as the restart test does.
    DM2->ViewList = &form->ViewList;
    DM2->SelectedViewID = &form->SelectedViewID;
    DM2->DataModuleCreate();
    PlugPrimaryDisplay();
    CreatePrimaryDisplay();
    // When this fails, the test body is not run, but TearDown still is, with `d` left null.
    ASSERT_NE(DisplayForm, nullptr);
    d = DisplayForm;
    PlugDisplayConfiguration();
    // Errors that reach the application are collected, so a test can check that there were none.
    // The handler captures this fixture and is therefore removed first in TearDown.
    Application->OnException = [this](TObject*, const Exception& e) { exceptions.push_back(e.Message()); };
  }
  void TearDown() override {
    Application->OnException = nullptr;
    // The display goes before the main window, and the links to the other windows are reset in
    // between. The data module follows last, and its global pointer is cleared so that nothing
    // later sees the deleted object.
    FreePrimaryDisplay();
    OtherWindows() = OtherWindowLinks{};
    MainWindow::TearDown();
    delete DM2;
    DM2 = nullptr;
  }

  // Runs the menu command; each step runs in turn inside the dialog's modal
  // loop (a step that closes the dialog is answered by the close question
  // once it has returned). A dialog left open after its steps is closed,
  // answering No, so a fault fails instead of hanging.
  using Step = std::function<void(Dialog&)>;
  // The menu click blocks until the dialog has closed, so the steps are driven by a timer that
  // ticks inside the modal loop. The callback refers to locals of this function, which is sound
  // because the click returns and the timer is stopped before they go.
  void Run(std::vector<Step> steps) {
    std::size_t next = 0;
    bool inside = false, exposed = false;
    int idle = 0;
    QTimer t;
    t.setInterval(0);
    QObject::connect(&t, &QTimer::timeout, [&] {
      Dialog* c = ConfigureMainDisplayForm;
      // Ticks before the dialog is modal do nothing. The `inside` flag keeps a tick that arrives
      // while a step is processing events from starting the next step within it.
      if (!c || !c->Modal() || inside) return;
      if (!exposed) {
        // Set before the waits, so the preparation happens once per run. The window has to be
        // exposed and active before the first step, since the steps use real mouse clicks, focus
        // and keys.
        exposed = true;
        (void)QTest::qWaitForWindowExposed(WidgetOf(c), 2000);
        WidgetOf(c)->activateWindow();
        (void)QTest::qWaitForWindowActive(WidgetOf(c), 2000);
        winharness::Pump();
      }
      if (next < steps.size()) {
        inside = true;
        // The index moves on before the step runs. A failed ASSERT inside a step leaves only that
        // step, so the following ones still run and the idle count below ends the dialog if nobody
        // closes it.
        steps[next++](*c);
        inside = false;
        idle = 0;
        return;
      }
      // Counts ticks since the last step. After 50 of them the next one reports the failure and
      // closes the dialog; a normal close takes fewer, because the dialog is gone by then.
      if (++idle > 50) {
        ADD_FAILURE() << "the dialog stayed open";
        // The No is queued before the dialog is told to end, so that a closing question about
        // unsaved edits finds its answer.
        messages.answers.push_back(7);
        c->SetModalResult(mrCancel);
      }
    });
    t.start();
    // Returns only after the dialog has closed; all steps have their turn during this call.
    form->ConfigureMainDisplayMenu->Click();
    t.stop();
    // Fails if a step closed the dialog while later steps were still waiting.
    EXPECT_EQ(next, steps.size());
    EXPECT_EQ(ConfigureMainDisplayForm, nullptr) << "freed after the showing";
  }
  void Run(const Step& step) { Run(std::vector<Step>{step}); }

  // The tab (or sub-tab) chosen with the mouse, as the operator would.
  static void ChooseTab(TPageControl* pc, int index) {
    // Clicks the middle of the tab's rectangle: a tab from 10 to 70 across and 0 to 20 down is hit
    // at (40, 10). Target turns that into the widget to click and the point within it.
    const TRect r = pc->TabRect(index);
    auto [w, p] = winharness::Target(pc, Point((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, p);
    winharness::Pump();
  }
  // The tabs that hold the control come to the front.
  static void ShowPageOf(Dialog& c, TControl* control) {
    std::vector<TTabSheet*> sheets;
    // Walks from the control up to the form and puts each sheet at the front of the list, so the
    // outermost comes first. For the seat-view box that gives the vote header tab, then its
    // seating sub-tab. The order matters, since a sub-tab can be clicked only once the tab around
    // it is in front.
    for (TControl* p = control; p; p = p->Parent())
      if (auto* s = dynamic_cast<TTabSheet*>(p)) sheets.insert(sheets.begin(), s);
    for (TTabSheet* s : sheets)
      if (s->PageControl()->ActivePage() != s) ChooseTab(s->PageControl(), s->PageIndex());
    (void)c;
  }
  // Clicks as the operator would, so the control must be reachable with the mouse; its tabs are
  // brought forward first. If the click opens a modal window, the call comes back only after that
  // window has closed, which is why answers are set up beforehand.
  static void Press(Dialog& c, TControl* control) {
    ShowPageOf(c, control);
    winharness::Click(control);
    winharness::Pump();
  }
  // A colour button pressed and the colour dialog answered with the colour.
  static void PickColour(Dialog& c, TButton* button, TColor colour) {
    // Has to be armed before the press, because Press does not return while the colour dialog is
    // open.
    AnswerNextModal<QColorDialog> answer([colour](QColorDialog* cd) {
      cd->setCurrentColor(ColorToQColor(colour));
      // Queued, so the callback returns to the timer before the dialog accepts and its loop ends.
      QMetaObject::invokeMethod(cd, "accept", Qt::QueuedConnection);
    });
    Press(c, button);
    EXPECT_TRUE(answer.Done());
  }
  // A picture button pressed and the file dialog answered with the file.
  static void PickFile(Dialog& c, TButton* button, const String& path) {
    AnswerNextModal<QFileDialog> answer([path](QFileDialog* fd) {
      // This is the object name of the name field in Qt's own file dialog. It is null when the
      // dialog has no such field, hence the check before use.
      auto* edit = fd->findChild<QLineEdit*>("fileNameEdit");
      fd->selectFile(QString::fromStdString(path));
      // Accepting takes the name from this field, so the full path is written there as well as
      // selected.
      if (edit) edit->setText(QString::fromStdString(path));
      QMetaObject::invokeMethod(fd, "accept", Qt::QueuedConnection);
    });
    Press(c, button);
    EXPECT_TRUE(answer.Done());
  }
  // Writes a plain 64 by 32 bitmap into the pictures folder and returns its full path. The width
  // of 64 is what the tests look for to tell a chosen picture from the default one.
  String MakePicture(const char* name, TColor colour) {
    TBitmap b;
    b.SetSize(64, 32);
    b.Canvas()->Brush()->SetColor(colour);
    b.Canvas()->FillRect(TRect{0, 0, 64, 32});
    const String path = pictures.str() + "/" + name;
    b.SaveToFile(path);
    return path;
  }
  // A set, so that two states of the registry compare equal whatever order the names are listed
  // in.
  std::set<String> ValueNames() const {
    TStringList names;
    SettingsRegistry->GetValueNames(&names);
    std::set<String> out;
    for (int i = 0; i < names.Count(); ++i) out.insert(names.Strings(i));
    return out;
  }
  // Asks the table's data event directly, so no painting is needed. The handler fills in a pointer
  // to text; if it leaves the pointer null, the cell counts as empty.
  String Cell(TEcTable* t, int row, int col) {
    void* data = nullptr;
    t->OnGetCellData(t, row, col, data, TEcCellDataPurpose{});
    return data ? String(static_cast<const char*>(data)) : String();
  }
  int Stored(const String& name) const { return SettingsRegistry->ReadInteger(name); }
  void GrabDialog(Dialog& c, const std::string& name) {
    winharness::Pump();
    testsupport::SaveGrab(winharness::Grab(&c), "configure-display-" + name);
  }
  // Every visible caption on the shown tab fits its control.
  void ExpectNothingClipped(Dialog& c) {
    // Goes through the components the form owns. Those that are not controls, such as dialogs,
    // drop out at the cast.
    for (int i = 0; i < c.ComponentCount(); ++i) {
      auto* control = dynamic_cast<TControl*>(c.Components(i));
      if (!control || !control->Visible() || control->Caption().empty()) continue;
      // A control can be visible in itself while a sheet above it is behind another one, so every
      // sheet on the way up to the form has to be the active one.
      bool shown = true;
      for (TControl* p = control; p; p = p->Parent())
        if (auto* s = dynamic_cast<TTabSheet*>(p); s && s->PageControl()->ActivePage() != s) shown = false;
      if (!shown) continue;
      // Inside its parent.
      if (TWinControl* parent = control->Parent()) {
        // Left and top are relative to the parent, so the far edges are compared with the parent's
        // client size and not with the form's.
        EXPECT_LE(control->Left() + control->Width(), parent->ClientWidth()) << control->Name();
        EXPECT_LE(control->Top() + control->Height(), parent->ClientHeight()) << control->Name();
      }
      // Sheets and group boxes are checked for their place only, not for the width of their
      // caption.
      if (dynamic_cast<TTabSheet*>(control) || dynamic_cast<TGroupBox*>(control)) continue;
      auto* label = dynamic_cast<TLabel*>(control);
      // A wrapping label may spread its text over several lines, so the width of the text on one
      // line says nothing about it.
      if (label && label->WordWrap()) continue;
      TCanvas* canvas = c.Canvas();
      canvas->SetFont(*c.Font());
      String text = control->Caption();
      // The ampersand marks the access key and is not drawn, so "S&para" is measured as "Spara".
      text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
      // Buttons and boxes need room beside the text for their frame or mark.
      const int room = label ? 0 : 12;
      // A text 40 pixels wide needs a label of at least 40 pixels, but a button or check box of at
      // least 52.
      EXPECT_GE(control->Width(), canvas->TextWidth(text) + room) << control->Name() << " \"" << text << "\"";
    }
  }

  // Two temporary folders: one for the view databases, the other for the bitmaps the picture tests
  // make. As members they outlive TearDown, which still closes what uses them.
  testsupport::TempDir root, pictures;
  // Not owned. It points at the current DisplayForm and has to be set again whenever a test frees
  // and creates the display.
  TDisplayForm* d = nullptr;
  std::vector<std::string> exceptions;
};

// ---------------------------------------------------------------- opening untouched

TEST_F(ConfigureDisplay, TextsSampleRowsAndPreviewAndAnUntouchedShowingWritesOnlyTheCustomColours) {
  // The page and the caption set here differ from a fresh display, so the checks after the run can
  // tell whether the dialog put them back or left its samples behind.
  form->UserInformationMenu->SetChecked(true);
  d->Show();
  d->DisplayNotebook->SetPageIndex(TDisplayForm::SpeakerQueuePage);
  d->WelcomeLabel->SetCaption("Upprop: plats 12");
  winharness::Pump();
  // Everything the start wrote goes; what the showing writes is what comes back.
  for (const String& name : ValueNames()) SettingsRegistry->DeleteValue(name);

  // The registry is empty at this point, so the names found after the run are exactly those
  // written by opening and closing the dialog.
  Run([&](Dialog& c) {
    EXPECT_EQ(c.Caption(), "Konfigurera primärbild");
    const std::vector<std::pair<TControl*, const char*>> captions = {
        {c.CloseButton, "&Stäng"}, {c.SaveButton, "S&para"},
        {c.SpeakerListHeaderBackgroundColorButton, "Färg"}, {c.VoteSummaryFontColorButton, "Typsn. färg"},
        {c.VoteHeaderTableFixedBoldCheckBox, "Fet"}, {c.GoodByeImageTransparentCheckBox, "Genomskinlig"},
        {c.SpeakerListTabSheet, "&Talarlistor"}, {c.SpeakerListFixedGroupBox, " Lista, &fasta "},
        {c.ColumnWidthAutomaticCheckBox, "Automatisk kolumnbredd"}, {c.VoteHeaderTabSheet, "&Rösta, huvud"},
        {c.VoteHeaderOverGroupBox, " Övre "}, {c.VoteHeaderUnderAbstainColorButton, "Avst.-färg"},
        {c.VoteHeaderTableTabSheet, "Ta&bell"}, {c.VoteHeaderBarGraphGroupBox, " Stapelbakgrund "},
        {c.VoteHeaderBarGraphAbstainBackgroundColorButton, "Avstår"},
        {c.VoteHeaderBarGraphColorsAreSetHint, "Förgrundsfärg väljs på 'Huvud'-\r\nsidan"},
        {c.VoteHeaderBarGraphVoteWeightGroupBox, " Röstvikt "}, {c.VoteHeaderSeatingTabSheet, "Sitt&ning"},
        {c.SelectVoteResultSeatingLabel, "&Platsbild:"}, {c.EditVoteResultSeatingButton, "Re&digera"},
        {c.VoteTimeTabSheet, "R&östa, tid"}, {c.WelcomeTabSheet, "&Välkommen"},
        {c.WelcomeBMPFileLabel, "Väl&kommen-bild:"}, {c.GoodByeBMPFileLabel, "A&djö-bild:"},
        {c.WelcomeShowImageRadioGroup, " &Bild "}, {c.ShowGoodbyeImageRadioButton, "Adjö"},
        {c.WelcomeRollCallGroupBox, " &Upprop "}, {c.VoteSummaryTabSheet, "Röst&a, summering"}};
    // The texts are compared with their ampersands and spaces, so a changed access key fails here
    // too.
    for (auto [control, text] : captions) EXPECT_EQ(control->Caption(), text) << control->Name();
    EXPECT_EQ(c.EditVoteResultSeatingButton->Hint(), "Redigera platsbild");
    EXPECT_EQ(c.BMPFileOpenDialog->Title, "Välj BMP-fil");
    EXPECT_FALSE(c.SaveButton->Enabled());
    EXPECT_EQ(c.ThePageControl->ActivePageIndex(), 0);
    EXPECT_EQ(c.VoteHeaderPageControl->ActivePageIndex(), 0);
    // The custom colours as nothing stored them.
    ASSERT_EQ(c.TheColorDialog->CustomColors()->Count(), 16);
    EXPECT_EQ(c.TheColorDialog->CustomColors()->Strings(0), "ColorA=FFFFFFFF");
    EXPECT_EQ(c.TheColorDialog->CustomColors()->Strings(15), "ColorP=FFFFFFFF");

    // The display previews the first tab's page with ten sample rows.
    ASSERT_EQ(c.SampleRows.size(), 10u);
    EXPECT_TRUE(d->Visible());
    EXPECT_TRUE(d->Preview);
    EXPECT_EQ(d->DisplayNotebook->PageIndex(), TDisplayForm::SpeakerQueuePage);
    for (TEcTable* t : {d->SpeakerListTable, d->ReplyListTable, d->VoteListTable}) {
      // Ten sample rows plus row 0 above them. The samples count from 0 and the rows from 1, so
      // row 1 shows "Namn_0" and row 10 shows "Funktion_9".
      EXPECT_EQ(t->GetRowLimit(), 11);
      EXPECT_FALSE(t->Rows()->GetRowHidden(1));
    }
    EXPECT_EQ(Cell(d->SpeakerListTable, 1, 1), "Namn_0");
    EXPECT_EQ(Cell(d->ReplyListTable, 10, 3), "Funktion_9");
    EXPECT_EQ(Cell(d->VoteListTable, 3, 1), "----");
    EXPECT_EQ(Cell(d->VoteListTable, 3, 3), "Organisation_2");
    EXPECT_EQ(d->MatterLabel->Caption(), "Abcdefgh...");
    EXPECT_EQ(d->WelcomeLabel->Caption(), "Abcdefgh...");
    EXPECT_EQ(d->NumberOfSpeakersInQueueLabel->Caption(), "10");
    EXPECT_EQ(d->SummaryAbsentVoteResult->Caption(), "10");
    EXPECT_EQ(d->VoteShowTimeTimeLabel->Caption(), "00:00");
    // The seat-view box: "off" first, then the views; none chosen.
    ASSERT_GE(c.SelectVoteResultSeatingEcComboBox->Items()->Count(), 2);
    EXPECT_EQ(c.SelectVoteResultSeatingEcComboBox->Items()->Strings(0), "-- Avstängd --");
    EXPECT_EQ(c.SelectVoteResultSeatingEcComboBox->Items()->Strings(1), "Standard");
    // Index 0 is the "off" entry, which stands for having no view selected.
    EXPECT_EQ(c.SelectVoteResultSeatingEcComboBox->ItemIndex(), 0);
    Press(c, c.CloseButton);
  });
  EXPECT_TRUE(messages.texts.empty()) << "no question without edits";
  std::set<String> expected;
  // The value names count from 0 while the stored texts count from the letter A: UserDefinedColor1
  // holds ColorB and UserDefinedColor15 holds ColorP.
  for (int i = 0; i < 16; ++i) expected.insert("UserDefinedColor" + IntToStr(i));
  EXPECT_EQ(ValueNames(), expected);
  EXPECT_EQ(SettingsRegistry->ReadString("UserDefinedColor1"), "ColorB=FFFFFFFF");
  // The display as it was.
  EXPECT_TRUE(d->Visible());
  EXPECT_FALSE(d->Preview);
  EXPECT_EQ(d->DisplayNotebook->PageIndex(), TDisplayForm::SpeakerQueuePage);
  // A limit of 2 with row 1 hidden is the empty list as it stood before the ten samples were put
  // in.
  EXPECT_EQ(d->SpeakerListTable->GetRowLimit(), 2);
  EXPECT_TRUE(d->SpeakerListTable->Rows()->GetRowHidden(1));
  EXPECT_EQ(d->WelcomeLabel->Caption(), "Upprop: plats 12");
  EXPECT_EQ(d->MatterLabel->Caption(), "");
}

// The counterpart to the test above, where the display was already showing: here the dialog has to
// show it and hide it again. It also checks that a stored custom colour is read in and survives
// the writing at closing.
TEST_F(ConfigureDisplay, AHiddenDisplayShowsWhileTheDialogIsOpenAndHidesAgain) {
  ASSERT_FALSE(d->Visible());
  SettingsRegistry->WriteString("UserDefinedColor3", "ColorD=12AB34");
  Run([&](Dialog& c) {
    EXPECT_TRUE(d->Visible());
    EXPECT_EQ(c.TheColorDialog->CustomColors()->Strings(3), "ColorD=12AB34");
    Press(c, c.CloseButton);
  });
  EXPECT_FALSE(d->Visible());
  EXPECT_EQ(d->DisplayNotebook->PageIndex(), TDisplayForm::WelcomePage);
  EXPECT_EQ(SettingsRegistry->ReadString("UserDefinedColor3"), "ColorD=12AB34");
}

// ---------------------------------------------------------------- editing and saving

TEST_F(ConfigureDisplay, SaveStoresEveryLookEditedSinceTheLastSave) {
  // A TColor keeps blue in the high byte and red in the low one, so 0x808000 is blue 80, green 80
  // and red 0, which makes teal. Lilac has equal red and blue and reads the same either way round.
  const TColor lilac = 0xC080C0, teal = 0x808000;
  Run([&](Dialog& c) {
    PickColour(c, c.SpeakerListHeaderBackgroundColorButton, lilac);
    EXPECT_EQ(c.SpeakerListLook.HeaderBackgroundColor, lilac);
    EXPECT_EQ(d->SpeakerQueueHeaderPanel->Color(), lilac) << "previewed at once";
    EXPECT_TRUE(c.SaveButton->Enabled());
    EXPECT_NE(Stored(regstri::DisplaySLPHeaderBackgroundColor), lilac) << "not stored yet";

    // The tab is changed with the first edit still unsaved, so the one save below has to cover a
    // tab that is no longer in front.
    ChooseTab(c.ThePageControl, Dialog::VoteTimeTab);
    EXPECT_EQ(d->DisplayNotebook->PageIndex(), TDisplayForm::VoteResultTimePage);
    PickColour(c, c.VoteTimeBackgroundColorButton, teal);
    EXPECT_EQ(d->ShowVoteTimePanel->Color(), teal);
    Press(c, c.SaveButton);
    EXPECT_FALSE(c.SaveButton->Enabled());
    EXPECT_EQ(Stored(regstri::DisplayVTPBackgroundColor), teal);
    EXPECT_EQ(Stored(regstri::DisplaySLPHeaderBackgroundColor), lilac) << "the other tab's edit too";
    // The face the look names is stored as it was.
    EXPECT_EQ(SettingsRegistry->ReadString(regstri::DisplaySLPHeaderFontName), "Arial");
    Press(c, c.CloseButton);
  });
  EXPECT_TRUE(messages.texts.empty()) << "all saved: no question";
  // The next start shows both.
  FreePrimaryDisplay();
  CreatePrimaryDisplay();
  // The old pointer went with the freed display. The new form has taken its colours from the
  // registry, so the checks below prove the stored values and not the preview.
  d = DisplayForm;
  EXPECT_EQ(d->SpeakerQueueHeaderPanel->Color(), lilac);
  EXPECT_EQ(d->ShowVoteTimePanel->Color(), teal);
}

TEST_F(ConfigureDisplay, FacesAndBoldBoxesEditTheirLookAndACancelledColourChangesNothing) {
  Run([&](Dialog& c) {
    ChooseTab(c.ThePageControl, Dialog::VoteSummaryTab);
    EXPECT_EQ(d->DisplayNotebook->PageIndex(), TDisplayForm::VoteResultSummaryPage);
    // Cancelled: no edit.
    {
      AnswerNextModal<QColorDialog> cancel(
          [](QColorDialog* cd) { QMetaObject::invokeMethod(cd, "reject", Qt::QueuedConnection); });
      // Returns once the colour dialog has been rejected. The save button staying disabled
      // afterwards shows that opening the colour dialog alone does not count as an edit.
      Press(c, c.VoteSummaryFontColorButton);
      EXPECT_TRUE(cancel.Done());
    }
    EXPECT_FALSE(c.SaveButton->Enabled());
    // Bold off by the operator's click.
    ASSERT_TRUE(c.VoteSummaryBoldCheckBox->Checked());
    // The click toggles the box, which is why the test first insists that it is checked.
    Press(c, c.VoteSummaryBoldCheckBox);
    EXPECT_FALSE(c.VoteSummaryLook.FontIsBold);
    EXPECT_FALSE(d->SummaryYesVoteCaption->Font()->Style().Contains(fsBold));
    EXPECT_TRUE(c.SaveButton->Enabled());
    // The look's face shows in its box.
    EXPECT_EQ(c.VoteSummaryFontComboBox->GetFontName(), "Arial");
    // A face picked with the keyboard.
    TScFontComboBox* box = c.VoteSummaryFontComboBox;
    // The down key needs a second face to move to.
    ASSERT_GT(box->Items()->Count(), 1);
    box->SetFocus();
    winharness::Pump();
    // Sent as a key and not set in code, so the change takes the same path as the operator's
    // choice: box, look, then preview.
    winharness::Key(box, Qt::Key_Down);
    winharness::Pump();
    ASSERT_FALSE(box->GetFontName().empty());
    EXPECT_EQ(c.VoteSummaryLook.FontName, box->GetFontName());
    EXPECT_EQ(d->SummaryYesVoteCaption->Font()->Name(), box->GetFontName());
    Press(c, c.SaveButton);
    EXPECT_FALSE(SettingsRegistry->ReadBool(regstri::DisplayVSPFontIsBold));
    EXPECT_EQ(SettingsRegistry->ReadString(regstri::DisplayVSPFontName), box->GetFontName());
    Press(c, c.CloseButton);
  });
}

// ---------------------------------------------------------------- closing

TEST_F(ConfigureDisplay, NoAtClosingRestoresTheStoredLookAndPicture) {
  // Worked out before the dialog opens, by loading the picture the display uses when none is
  // stored. It is the width the display has to return to after No.
  const int defaultWidth = [&] {
    d->LoadGreetingImage(true);
    return d->GreetingsImage->Picture()->Width();
  }();
  const String picture = MakePicture("välkommen.bmp", 0x00AA00);
  const TColor before = d->WelcomePanel->Color();
  Run([&](Dialog& c) {
    ChooseTab(c.ThePageControl, Dialog::WelcomeTab);
    PickFile(c, c.SelectWelcomeBMPButton, picture);
    EXPECT_EQ(c.WelcomeLook.WelcomeImage, picture);
    EXPECT_EQ(c.WelcomeBMPFileEdit->Text(), "välkommen.bmp");
    EXPECT_EQ(d->GreetingsImage->Picture()->Width(), 64) << "the chosen picture previewed";
    PickColour(c, c.WelcomeRollCallBackgroundColorButton, clYellow);
    EXPECT_EQ(d->WelcomePanel->Color(), clYellow);
    // Queued before the press, because the question has to find its answer waiting when it comes
    // up.
    messages.answers.push_back(7);
    Press(c, c.CloseButton);
  });
  ASSERT_EQ(messages.texts.size(), 1u);
  EXPECT_EQ(messages.texts[0], "Spara ändringar?");
  // Both previewed edits have to be undone on the display itself, the colour as well as the
  // picture, since the display stays in use after the dialog has gone.
  EXPECT_EQ(d->WelcomePanel->Color(), before);
  EXPECT_TRUE(d->WelcomeImagePath.empty());
  EXPECT_EQ(d->GreetingsImage->Picture()->Width(), defaultWidth) << "the default picture again";
  EXPECT_TRUE(SettingsRegistry->ReadString(regstri::DisplayWPGoodbuyImage).empty());
  EXPECT_TRUE(SettingsRegistry->ReadString(regstri::DisplayWPWelcomeImage).empty());
}

TEST_F(ConfigureDisplay, CancelAtClosingKeepsTheDialogAndYesStoresEveryLook) {
  // Two steps are needed: the question comes up only after the step that pressed Close has
  // returned, so its effect can first be seen in the next step.
  Run({[&](Dialog& c) {
         ChooseTab(c.ThePageControl, Dialog::VoteHeaderTab);
         PickColour(c, c.VoteHeaderUnderYesColorButton, clBlue);
         EXPECT_EQ(d->YesVoteHeaderLabel->Font()->Color(), clBlue);
         // Cancel. The dialog has to stay modal with its edit intact, or the second step would
         // never run and Run would report it.
         messages.answers.push_back(2);
         Press(c, c.CloseButton);
       },
       [&](Dialog& c) {
         EXPECT_EQ(messages.texts.size(), 1u);
         EXPECT_TRUE(c.Visible()) << "Avbryt keeps the dialog open";
         EXPECT_TRUE(c.SaveButton->Enabled());
         messages.answers.push_back(6);
         Press(c, c.CloseButton);
       }});
  EXPECT_EQ(messages.texts.size(), 2u);
  EXPECT_EQ(Stored(regstri::DisplayVHPYesColor), clBlue);
  // After Yes the display keeps the previewed colour, here on the meter as well as on the label
  // checked earlier.
  EXPECT_EQ(d->YesVoteEcMeter->UsedColor(), clBlue);
}

// ---------------------------------------------------------------- tabs and pages

TEST_F(ConfigureDisplay, EachTabShowsItsPageOnTheDisplay) {
  Run([&](Dialog& c) {
    struct Case {
      // `page` is the expected page of the display's outer notebook and `votePage` that of the
      // notebook inside its vote result page. A `subTab` of -1 leaves the sub-tab as it is.
      int tab, subTab, page, votePage;
    };
    // The sub-tab first (on the vote header tab), then the tab.
    const Case cases[] = {
        {Dialog::SpeakerListTab, -1, TDisplayForm::SpeakerQueuePage, 0},
        {Dialog::VoteHeaderTab, -1, TDisplayForm::VoteResultPage, TDisplayForm::VoteResultTablePage},
        {Dialog::VoteHeaderTab, Dialog::BarGraphSubTab, TDisplayForm::VoteResultPage,
         TDisplayForm::VoteResultBarGraphPage},
        {Dialog::VoteHeaderTab, Dialog::SeatingSubTab, TDisplayForm::VoteResultPage,
         TDisplayForm::VoteResultGraphicPage},
        {Dialog::VoteHeaderTab, Dialog::TableSubTab, TDisplayForm::VoteResultPage,
         TDisplayForm::VoteResultTablePage},
        {Dialog::VoteTimeTab, -1, TDisplayForm::VoteResultTimePage, TDisplayForm::VoteResultTablePage},
        {Dialog::WelcomeTab, -1, TDisplayForm::WelcomePage, TDisplayForm::VoteResultTablePage},
        {Dialog::VoteSummaryTab, -1, TDisplayForm::VoteResultSummaryPage, TDisplayForm::VoteResultTablePage},
        // Back to the vote header with "Tabell" current: the result table.
        {Dialog::VoteHeaderTab, -1, TDisplayForm::VoteResultPage, TDisplayForm::VoteResultTablePage},
    };
    // The cases build on one another and must stay in order. The last one, for instance, expects
    // the table because the table sub-tab was the last one chosen; if seating came last, the
    // graphic page would be expected there.
    for (const Case& k : cases) {
      if (c.ThePageControl->ActivePageIndex() != k.tab) ChooseTab(c.ThePageControl, k.tab);
      if (k.subTab >= 0) ChooseTab(c.VoteHeaderPageControl, k.subTab);
      EXPECT_EQ(d->DisplayNotebook->PageIndex(), k.page) << k.tab << "/" << k.subTab;
      EXPECT_EQ(d->VoteNotebook->PageIndex(), k.votePage) << k.tab << "/" << k.subTab;
    }
    EXPECT_FALSE(c.SaveButton->Enabled()) << "looking is no edit";
    Press(c, c.CloseButton);
  });
  // The display goes back to the page it had before the dialog opened, not to the page of the last
  // tab.
  EXPECT_EQ(d->DisplayNotebook->PageIndex(), TDisplayForm::WelcomePage);
}

// ---------------------------------------------------------------- pictures

TEST_F(ConfigureDisplay, ThePictureChoiceFollowsThePicturesThereAre) {
  const String hello = MakePicture("hej.bmp", 0x00AA00), bye = MakePicture("hejdå.bmp", 0x0000AA);
  Run([&](Dialog& c) {
    ChooseTab(c.ThePageControl, Dialog::WelcomeTab);
    // None: nothing to choose, neither checked.
    EXPECT_FALSE(c.ShowWelcomeImageRadioButton->Enabled());
    EXPECT_FALSE(c.ShowGoodbyeImageRadioButton->Enabled());
    EXPECT_FALSE(c.NoWelcomeImageBitBtn->Enabled());
    EXPECT_FALSE(c.GoodByeImageTransparentCheckBox->Enabled());
    EXPECT_FALSE(c.ShowWelcomeImageRadioButton->Checked());

    // A goodbye picture only: it is the one shown.
    PickFile(c, c.SelectGoodByeBMPButton, bye);
    // Nobody clicked this button: the first picture chosen becomes the one shown.
    EXPECT_TRUE(c.ShowGoodbyeImageRadioButton->Checked());
    EXPECT_TRUE(c.ShowGoodbyeImageRadioButton->Enabled());
    EXPECT_FALSE(c.ShowWelcomeImageRadioButton->Enabled());
    EXPECT_TRUE(c.NoGoodbyeImageBitBtn->Enabled());
    EXPECT_EQ(d->GreetingsImage->Picture()->Width(), 64);

    // Both: the goodbye stays chosen; the operator shows the welcome one.
    PickFile(c, c.SelectWelcomeBMPButton, hello);
    // A second picture does not take over the choice; only the operator's click on the next line
    // moves it.
    EXPECT_TRUE(c.ShowGoodbyeImageRadioButton->Checked());
    Press(c, c.ShowWelcomeImageRadioButton);
    EXPECT_TRUE(c.ShowWelcomeImageRadioButton->Checked());
    EXPECT_EQ(c.GoodByeBMPFileEdit->Text(), "hejdå.bmp");
    GrabDialog(c, "welcome-pictures");

    // Both cleared: neither checked, the default picture.
    Press(c, c.NoWelcomeImageBitBtn);
    // Clearing the picture being shown moves the choice to the one that is left. Once that is
    // cleared too, neither button stays checked.
    EXPECT_TRUE(c.ShowGoodbyeImageRadioButton->Checked());
    EXPECT_TRUE(c.WelcomeBMPFileEdit->Text().empty());
    Press(c, c.NoGoodbyeImageBitBtn);
    EXPECT_FALSE(c.ShowWelcomeImageRadioButton->Checked());
    EXPECT_FALSE(c.ShowGoodbyeImageRadioButton->Checked());
    EXPECT_TRUE(c.WelcomeLook.WelcomeImage.empty());
    EXPECT_TRUE(c.WelcomeLook.GoodbyeImage.empty());
    EXPECT_NE(d->GreetingsImage->Picture()->Width(), 64);
    // An answer is kept ready in case closing asks about the edits made above.
    messages.answers.push_back(7);
    Press(c, c.CloseButton);
  });
  EXPECT_TRUE(exceptions.empty());
}

// ---------------------------------------------------------------- seat view

TEST_F(ConfigureDisplay, ChoosingAViewAndSavingWritesSelectedViewID) {
  ASSERT_NE(DM2, nullptr);
  const std::int32_t salA = DM2->NewView("Sal A", false);
  ASSERT_GT(salA, 0);
  // The list was loaded before "Sal A" was made, so it is loaded again; the dialog fills its box
  // from it.
  DM2->LoadViewList(form->ViewList, form->SelectedViewID);
  d->SetBounds(d->Left(), d->Top(), 640, 420);
  int width = 0;
  Run([&](Dialog& c) {
    TEcComboBox* box = c.SelectVoteResultSeatingEcComboBox;
    // Off, "Sal A" and "Standard", in that order. One press of the down key therefore goes from
    // index 0 to "Sal A" at index 1.
    ASSERT_EQ(box->Items()->Count(), 3);
    EXPECT_EQ(box->Items()->Strings(1), "Sal A");
    ShowPageOf(c, box);
    EXPECT_EQ(d->VoteNotebook->PageIndex(), TDisplayForm::VoteResultGraphicPage);
    // Taken before the save, which lays the display out again and must leave the width alone.
    width = d->Width();
    box->SetFocus();
    winharness::Pump();
    winharness::Key(box, Qt::Key_Down);
    winharness::Pump();
    ASSERT_EQ(box->ItemIndex(), 1);
    EXPECT_TRUE(c.SeatViewChanged);
    EXPECT_TRUE(c.SaveButton->Enabled());
    EXPECT_EQ(form->SelectedViewID, 0) << "not before saving";
    Press(c, c.SaveButton);
    EXPECT_EQ(form->SelectedViewID, salA);
    EXPECT_EQ(Stored(regstri::SelectedViewID), salA);
    EXPECT_EQ(d->Width(), width) << "laid out and centred again where it stands, not narrowed";
    EXPECT_FALSE(c.SeatViewChanged);
    GrabDialog(c, "seating");
    Press(c, c.CloseButton);
  });
  EXPECT_TRUE(messages.texts.empty());
  // Off again, by Yes at closing.
  Run([&](Dialog& c) {
    TEcComboBox* box = c.SelectVoteResultSeatingEcComboBox;
    EXPECT_EQ(box->ItemIndex(), 1);
    ShowPageOf(c, box);
    box->SetFocus();
    winharness::Pump();
    winharness::Key(box, Qt::Key_Up);
    winharness::Pump();
    ASSERT_EQ(box->ItemIndex(), 0);
    // Yes: this time the choice is saved through the closing question and not with the button, and
    // "off" is stored as 0.
    messages.answers.push_back(6);
    Press(c, c.CloseButton);
  });
  EXPECT_EQ(form->SelectedViewID, 0);
  EXPECT_EQ(Stored(regstri::SelectedViewID), 0);
}

// The operator drops the seat-view box down and clicks the entry, in the
// order of the views, with one or two more views than "Standard": the view
// stored is the one chosen, the box shows it again at the next opening and
// after a restart, and the next vote draws its seats on the hall display.
TEST_F(ConfigureDisplay, TheViewChosenFromTheListIsStoredShownAgainAndDrawnInTheNextVote) {
  // Each view holds one seat of its own number, so the drawn plan tells
  // which view the vote loaded.
  std::map<String, std::pair<std::int32_t, std::uint32_t>> views;
  const auto addView = [&](const String& name, std::uint32_t seatNumber) {
    // "Standard" exists from the start and is added first, while it is still the only view, so the
    // front of the list is the right one. Other names get a new view.
    const std::int32_t id = name == "Standard" ? form->ViewList.front().ViewID : DM2->NewView(name, false);
    // SaveSeatView is given no view number, so the view has to be the selected one before its seat
    // is saved.
    ASSERT_EQ(DM2->SelectView(id), id);
    GEVrsSeat seat(nullptr, true);
    seat.SetShape(0, 1);
    seat.Drawable = 1;
    // The map only points at the local seat, which has to live until the save is done. The key is
    // the seat number that later identifies the view.
    DM2->SaveSeatView(TSeatMap{{seatNumber, &seat}});
    views[name] = {id, seatNumber};
    DM2->LoadViewList(form->ViewList, form->SelectedViewID);
  };
  ASSERT_EQ(form->ViewList.size(), 1u);
  ASSERT_EQ(form->ViewList.front().ViewName, "Standard");
  addView("Standard", 3);
  addView("Min sal", 7);
  ASSERT_EQ(form->ViewList.size(), 2u);
  PlugPrimaryVoteDisplay();
  // Unplugs the vote display when the test ends, also when a failed ASSERT leaves it early.
  struct Unplug {
    ~Unplug() { SetVoteDisplay(nullptr); }
  } unplug;

  // The list dropped down with the mouse, the entry taken in it with the
  // arrow keys and Enter.
  const auto choose = [](Dialog& c, const String& name) {
    TEcComboBox* box = c.SelectVoteResultSeatingEcComboBox;
    ShowPageOf(c, box);
    auto* q = static_cast<QComboBox*>(WidgetOf(box));
    // Looked up by text, because an entry's position shifts as views are added: "Standard" comes
    // after "Min sal" but before "Övre sal". A name that is not in the list gives -1 and fails
    // below.
    const int i = q->findText(QString::fromStdString(name));
    ASSERT_GE(i, 0) << name;
    consoletest::ChooseFromDroppedList(box, i);
  };
  const auto shown = [](Dialog& c) {
    TEcComboBox* box = c.SelectVoteResultSeatingEcComboBox;
    const int i = box->ItemIndex();
    // An index of -1 means nothing is chosen. It becomes an empty text, so the comparison fails
    // instead of reading outside the list.
    return i >= 0 ? box->Items()->Strings(i) : String();
  };
  // One round for one view: choose and save it, open the dialog again to see it in the box, then
  // load the plan for a vote. The trace names the view, because the same lines run for several of
  // them.
  const auto chooseSaveAndCheck = [&](const String& name) {
    SCOPED_TRACE(name);
    Run([&](Dialog& c) {
      choose(c, name);
      EXPECT_EQ(shown(c), name);
      Press(c, c.SaveButton);
      Press(c, c.CloseButton);
    });
    const std::int32_t id = views[name].first;
    EXPECT_EQ(form->SelectedViewID, id);
    EXPECT_EQ(Stored(regstri::SelectedViewID), id);
    Run([&](Dialog& c) {
      EXPECT_EQ(shown(c), name) << "shown again";
      Press(c, c.CloseButton);
    });
    // The next vote's plan on the hall display is the chosen view's.
    ASSERT_TRUE(VoteDisplay().LoadSeatView(form->SelectedViewID));
    EXPECT_EQ(d->SeatMap.size(), 1u);
    // Exactly one seat, with the view's own number: after "Min sal" only seat 7 may be there. A
    // seat 3 would mean that "Standard" had been loaded instead.
    EXPECT_EQ(d->SeatMap.count(views[name].second), 1u) << "the seat of " << name;
    EXPECT_EQ(d->BackgroundColor, 0xFFFFFF) << "no colour stored: white";
    // Freed after each round, so the seats of one view are not still there when the next is
    // loaded.
    VoteDisplay().FreeSeatView();
  };

  // Goes back to a view used before, so the box is moved both up and down, and a choice that got
  // stuck on the first or last view would show.
  for (const char* name : {"Min sal", "Standard", "Min sal"}) chooseSaveAndCheck(name);
  addView("Övre sal", 9);
  ASSERT_EQ(form->ViewList.size(), 3u);
  for (const char* name : {"Övre sal", "Standard", "Min sal", "Övre sal"}) chooseSaveAndCheck(name);

  // "Off" stores no view.
  Run([&](Dialog& c) {
    choose(c, "-- Avstängd --");
    Press(c, c.SaveButton);
    Press(c, c.CloseButton);
  });
  EXPECT_EQ(form->SelectedViewID, 0);
  EXPECT_EQ(Stored(regstri::SelectedViewID), 0);

  // After a restart the stored choice comes back into the box.
  chooseSaveAndCheck("Standard");
  // The restart keeps the registry and the data module but builds the main window and the display
  // anew. The display has to go before the main window, as in TearDown.
  FreePrimaryDisplay();
  Destroy();
  Create();
  // The old form took its list and selected number with it, so both pointers have to be aimed at
  // the new form before the list is loaded.
  DM2->ViewList = &form->ViewList;
  DM2->SelectedViewID = &form->SelectedViewID;
  DM2->LoadViewList(form->ViewList, form->SelectedViewID);
  PlugPrimaryDisplay();
  CreatePrimaryDisplay();
  ASSERT_NE(DisplayForm, nullptr);
  d = DisplayForm;
  PlugDisplayConfiguration();
  // Nothing in the test set this on the new form, so the value can only come from what was stored.
  EXPECT_EQ(form->SelectedViewID, views["Standard"].first);
  Run([&](Dialog& c) {
    EXPECT_EQ(shown(c), "Standard");
    Press(c, c.CloseButton);
  });
  ASSERT_TRUE(VoteDisplay().LoadSeatView(form->SelectedViewID));
  EXPECT_EQ(d->SeatMap.count(views["Standard"].second), 1u);
  VoteDisplay().FreeSeatView();
}

TEST_F(ConfigureDisplay, RedigeraOpensTheEditorAndTheViewsComeBackFromIt) {
  const std::int32_t salA = DM2->NewView("Sal A", false);
  // Set directly and not through the dialog, so the box opens on "Sal A" at index 1 with
  // "Standard" below it at index 2.
  form->SelectedViewID = salA;
  DM2->LoadViewList(form->ViewList, salA);
  std::int32_t salB = 0, standard = 0;
  for (const vrsviews& v : form->ViewList)
    if (v.ViewName == "Standard") standard = v.ViewID;
  Run([&](Dialog& c) {
    TEcComboBox* box = c.SelectVoteResultSeatingEcComboBox;
    ASSERT_EQ(box->ItemIndex(), 1);
    // The operator picks "Standard" without saving; meanwhile "Sal A" goes.
    ShowPageOf(c, box);
    box->SetFocus();
    winharness::Pump();
    winharness::Key(box, Qt::Key_Down);
    winharness::Pump();
    ASSERT_EQ(box->Items()->Strings(box->ItemIndex()), "Standard");
    // DeleteView takes no number and acts on the selected view. The box still lists "Sal A" after
    // this, since nothing has told the dialog yet.
    DM2->SelectView(salA);
    DM2->DeleteView();
    // In the editor the operator makes "Sal B" and closes it.
    bool editorSeen = false;
    // Pressing the edit button blocks until the editor has closed, so a timer has to act as the
    // operator inside the editor's modal loop.
    QTimer t;
    t.setInterval(10);
    QObject::connect(&t, &QTimer::timeout, [&] {
      if (editorSeen || !EditVRSeatingForm || !EditVRSeatingForm->Modal()) return;
      editorSeen = true;
      t.stop();
      salB = DM2->NewView("Sal B", false);
      // Ends the editor's modal loop and lets the press return; the new view must be made before
      // this so that the dialog finds it on return.
      EditVRSeatingForm->Close();
    });
    t.start();
    Press(c, c.EditVoteResultSeatingButton);
    t.stop();
    EXPECT_TRUE(editorSeen);
    EXPECT_EQ(EditVRSeatingForm, nullptr) << "freed after its showing";
    // "Sal B" has taken the place of "Sal A": off, "Sal B" and "Standard".
    ASSERT_EQ(box->Items()->Count(), 3);
    EXPECT_EQ(box->Items()->Strings(1), "Sal B");
    EXPECT_EQ(form->SelectedViewID, 0) << "the stored view went";
    EXPECT_EQ(Stored(regstri::SelectedViewID), 0);
    // Two things are kept apart here: the stored selection falls back to 0 because its view is
    // gone, while the unsaved choice in the box still exists and can be saved below.
    EXPECT_EQ(box->Items()->Strings(box->ItemIndex()), "Standard") << "the choice not yet saved stays";
    EXPECT_TRUE(c.SaveButton->Enabled());
    Press(c, c.SaveButton);
    Press(c, c.CloseButton);
  });
  EXPECT_GT(salB, 0);
  EXPECT_EQ(form->SelectedViewID, standard);
  EXPECT_EQ(Stored(regstri::SelectedViewID), standard);
}

TEST_F(ConfigureDisplay, ADamagedViewOpensWholeInTheEditorAndIsToldOnce) {
  std::vector<String> told;
  // Replaces the message box with one that notes the text and returns 1, the OK answer, so no real
  // window holds up the test.
  DM2->ShowMessageBox = [&](const String& text, int, int, int) {
    told.push_back(text);
    return 1;
  };
  const std::int32_t salA = DM2->NewView("Sal A", false);
  GEVrsSeat seat(nullptr, true);
  seat.SetShape(0, 2);
  seat.Drawable = 1;
  DM2->SaveSeatView(TSeatMap{{5, &seat}});
  // Another program wrote words into the view's numbers.
  DM2->CloseTables();
  // Text goes into a seat's position, two bytes into its colour and a word into the view's height.
  // The tables are closed while this is done and opened again afterwards, so the editor meets the
  // damaged values and not ones read earlier.
  ASSERT_EQ(rawsql::Exec(root.path() / "VRSObjects.DB", "UPDATE VRSObjects SET XPos = 'abc', ONColor = x'01ff'"), "");
  ASSERT_EQ(rawsql::Exec(root.path() / "VRSViews.DB", "UPDATE VRSViews SET Height = 'hög' WHERE ViewName = 'Sal A'"), "");
  ASSERT_TRUE(DM2->OpenTables());
  form->SelectedViewID = salA;
  DM2->LoadViewList(form->ViewList, salA);
  std::size_t seatsShown = 0;
  Run([&](Dialog& c) {
    QTimer t;
    t.setInterval(10);
    QObject::connect(&t, &QTimer::timeout, [&] {
      if (!EditVRSeatingForm || !EditVRSeatingForm->Modal()) return;
      t.stop();
      // Counted before closing, because the editor is freed once its showing ends.
      seatsShown = EditVRSeatingForm->SeatMap.size();
      EditVRSeatingForm->Close();
    });
    t.start();
    Press(c, c.EditVoteResultSeatingButton);
    t.stop();
    EXPECT_EQ(c.SelectVoteResultSeatingEcComboBox->Items()->Strings(1), "Sal A");
    Press(c, c.CloseButton);
  });
  // The seat is still there in spite of its damaged numbers, and no error reached the application.
  EXPECT_EQ(seatsShown, 1u);
  EXPECT_EQ(exceptions, std::vector<std::string>{});
  // One message in all, although both the seat and the view itself hold bad values; it has to name
  // the view.
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("Sal A"), String::npos) << told[0];
  EXPECT_EQ(form->SelectedViewID, salA);
}

// ---------------------------------------------------------------- images

TEST_F(ConfigureDisplay, EveryTabAndTheDisplaysPreviewAsTheOperatorSeesThem) {
  // A set size keeps the display's images alike from run to run.
  d->SetBounds(d->Left(), d->Top(), 640, 420);
  Run([&](Dialog& c) {
    const std::pair<int, const char*> tabs[] = {{Dialog::SpeakerListTab, "speaker-lists"},
                                                {Dialog::VoteHeaderTab, "vote-header"},
                                                {Dialog::VoteTimeTab, "vote-time"},
                                                {Dialog::WelcomeTab, "welcome"},
                                                {Dialog::VoteSummaryTab, "vote-summary"}};
    for (auto [tab, name] : tabs) {
      if (c.ThePageControl->ActivePageIndex() != tab) ChooseTab(c.ThePageControl, tab);
      // This can fail the test by itself; the images are saved for someone to look at and are not
      // compared with anything here.
      ExpectNothingClipped(c);
      GrabDialog(c, name);
      testsupport::SaveGrab(winharness::Grab(d), std::string("configure-display-preview-") + name);
    }
    // The first loop ended on the summary tab, and the sub-tabs can be clicked only with the vote
    // header in front.
    ChooseTab(c.ThePageControl, Dialog::VoteHeaderTab);
    const std::pair<int, const char*> subTabs[] = {{Dialog::TableSubTab, "vote-table"},
                                                   {Dialog::BarGraphSubTab, "vote-bars"},
                                                   {Dialog::SeatingSubTab, "vote-seating"}};
    for (auto [tab, name] : subTabs) {
      ChooseTab(c.VoteHeaderPageControl, tab);
      ExpectNothingClipped(c);
      GrabDialog(c, name);
      testsupport::SaveGrab(winharness::Grab(d), std::string("configure-display-preview-") + name);
    }
    Press(c, c.CloseButton);
  });
}

}  // namespace
