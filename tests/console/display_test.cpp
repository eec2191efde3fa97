// The primary display on the main window against the simulated central
// unit: its pages and texts, the rows it asks the main window for, the
// counts and speakers the main window writes, the greeting pictures, the
// seat plan, the looks, the page layout and its geometry.
#include "console/display.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <set>

#include "console/ConferenceDash.h"
#include "console/VoteDash.h"
#include "console/maindisplay.h"
#include "console/mainwindows.h"
#include "controls/ec/ecmeter.h"
#include "controls/ec/ectable.h"
#include "database/DataModule2.h"
#include "engine/confcont.h"
#include "engine/regstri.h"
#include "platform/visual/metafile.h"
#include "platform/runtime/strings.h"
#include "tests/console/main_fixture.h"
#include "tests/console/sample_wmf.h"
#include "tests/platform/winharness.h"
#include "tests/support/grab.h"
#include "tests/support/testsupport.h"
#include "tests/support/windowmanager.h"
#include "tests/console/console_harness.h"

using namespace mainfixture;

namespace {

// Unit numbers shared by the simulated central unit and the published seat records. A request
// pushed for one of them can be shown under a delegate's name because the same number stands in
// seatinfo::DelegateUnitID.
constexpr DWORD Anna = 0x002001, Bo = 0x002002;

// Builds the main window and the primary display on prepared units, seats and settings. Make is
// kept apart from SetUp so that Restart can build both windows again on the settings as they stand
// by then. Restart replaces `d`, so a table, label or other pointer fetched through the old `d`
// must be fetched again.
class Display : public MainWindow {
protected:
  // Units, seat records and settings are put in place before Make, so the windows are created with
  // them already there.
  void SetUp() override {
    MainWindow::SetUp();
    // An ASSERT that fails in the base SetUp leaves just that function, so without this check the
    // set-up would go on with a half-built main window.
    if (HasFatalFailure()) return;
    for (DWORD u : {Anna, Bo}) unit.AddUnit({u, 200, true, false, 0, 0});
    std::vector<seatinfo> seats;
    const char* names[] = {"Åsa Ärlig", "Bo Öhrn"};
    // `n` counts from 1 and serves as delegate, unit order and seat number at once: Anna becomes
    // delegate 1 on seat 1 with names[0], Bo delegate 2 on seat 2 with names[1].
    int n = 1;
    for (DWORD u : {Anna, Bo}) {
      seatinfo s;
      s.DelegateID = n;
      s.DelegateUnitID = static_cast<std::int32_t>(u);
      s.SeatNumber = n;
      CopyFixedText(s.Name, sizeof s.Name, seatinfo::NameChars, names[n - 1]);
      CopyFixedText(s.Organisation, sizeof s.Organisation, seatinfo::OrganisationChars, "Kommunen");
      CopyFixedText(s.Function, sizeof s.Function, seatinfo::FunctionChars, "Ledamot");
      seats.push_back(s);
      ++n;
    }
    SeatInfo().Publish(seats);
    SettingsRegistry->WriteInteger(regstri::SpeakerListControl, 1);
    SettingsRegistry->WriteInteger(regstri::ReplyFunction, 0);
    Make();
  }
  // The main window comes first, then the display's connections, then the display itself. The
  // creation leaves its result in the global DisplayForm, from which `d` is taken once it is known
  // not to be null.
  void Make() {
    Create();
    PlugPrimaryDisplay();
    CreatePrimaryDisplay();
    ASSERT_NE(DisplayForm, nullptr);
    d = DisplayForm;
  }
  // The program ends and starts again on the same settings.
  void Restart() {
    // Taken down in the reverse order of Make: the display goes while the main window still
    // exists.
    FreePrimaryDisplay();
    Destroy();
    Make();
  }
  void TearDown() override {
    // DisplayForm may still be null here when SetUp stopped early, hence the check. The seats that
    // a test put into the plan go before the form that holds them.
    if (DisplayForm) DisplayForm->ClearSeatPlan();
    FreePrimaryDisplay();
    MainWindow::TearDown();
    // The seat records are process-wide, so an empty list is published once the windows are gone,
    // and the next test does not start with this one's delegates.
    SeatInfo().Publish({});
  }
  // Calls the table's own data handler, as painting the cell would, and reads the text behind the
  // pointer it sets. A handler that leaves the pointer null gives an empty string, so "no data"
  // and "empty text" look the same to the caller.
  String Cell(TEcTable* t, int row, int col) {
    void* data = nullptr;
    t->OnGetCellData(t, row, col, data, TEcCellDataPurpose{});
    return data ? String(static_cast<const char*>(data)) : String();
  }
  void Grab(const std::string& name) {
    // Pending layout and paint events are worked off first, or the picture could show the state
    // before the last change.
    winharness::Pump();
    testsupport::SaveGrab(winharness::Grab(d), "display-" + name);
  }
  // Every label of a page shows its whole text.
  void ExpectNoLabelClipped(TWinControl* page) {
    // Goes through the form's components and keeps the labels whose chain of parents reaches
    // `page`; hidden labels and those without text are passed over. A label fails if its text is
    // wider than itself, or if it runs out of its direct parent to the right or at the foot.
    for (int i = 0; i < d->ComponentCount(); ++i) {
      auto* l = dynamic_cast<TLabel*>(d->Components(i));
      if (!l || !l->Visible() || l->Caption().empty()) continue;
      TControl* p = l->Parent();
      while (p && p != page) p = p->Parent();
      if (!p) continue;
      TCanvas* c = l->Canvas();
      // The canvas measures with the font it holds, so it must be given the label's own before
      // TextWidth is asked.
      c->SetFont(*l->Font());
      // A wrapped text is rightly wider than its label when measured as one line, so the width is
      // compared for unwrapped labels alone.
      if (!l->WordWrap()) {
        EXPECT_GE(l->Width(), c->TextWidth(l->Caption())) << l->Name();
      }
      // The narrower of label and text counts, so a wide label with a short text may pass the
      // parent's edge. A label at 10, 500 wide, with 80 pixels of text in a parent of 300 gives 10
      // + 80 = 90 and passes.
      EXPECT_LE(l->Left() + std::min(l->Width(), c->TextWidth(l->Caption())), l->Parent()->Width()) << l->Name();
      EXPECT_LE(l->Top() + l->Height(), l->Parent()->Height()) << l->Name();
    }
  }
  // Refers to the same form as the global DisplayForm; FreePrimaryDisplay ends its life, so the
  // fixture does not delete it.
  TDisplayForm* d = nullptr;
  testsupport::TempDir pictures;
};

TEST_F(Display, StartsOnTheWelcomePageWithItsTexts) {
  EXPECT_EQ(d->Caption(), "Vorlan Konferenssystem");
  EXPECT_EQ(d->MatterLabelCaption->Caption(), "Ärende: ");
  EXPECT_EQ(d->SummaryAbsentVoteCaption->Caption(), "Frånvarande:");
  EXPECT_EQ(d->DisplayNotebook->PageCount(), 5);
  EXPECT_EQ(d->VoteNotebook->PageCount(), 3);
  EXPECT_EQ(d->DisplayNotebook->PageIndex(), TDisplayForm::WelcomePage);
  EXPECT_EQ(d->QueueHeaderLabel1->Caption(), "Talarlista:");
  EXPECT_EQ(d->NowSpeaksLabel->Caption(), "Nu talar:");
  // The limit counts the heading row as well. An empty list still has a limit of 2, the same as a
  // list with one speaker, and differs from it by row 1 being hidden.
  EXPECT_EQ(d->SpeakerListTable->GetRowLimit(), 2);
  EXPECT_TRUE(d->SpeakerListTable->Rows()->GetRowHidden(1));
  EXPECT_FALSE(d->Visible());
}

TEST_F(Display, TheQueueFollowsTheHallRequestsAndTheFloor) {
  form->ConferenceState = 1;
  ConfController->SetReplyFunction(0);
  form->ShowReplyList = true;
  ConferencePeers().ShowDisplayPage(TDisplayForm::SpeakerQueuePage);
  d->Show();
  d->SetBounds(d->Left(), d->Top(), 808, 500);
  winharness::Pump();
  EXPECT_EQ(d->DisplayNotebook->PageIndex(), TDisplayForm::SpeakerQueuePage);
  unit.PushRequest(Anna, 0, 200);
  unit.PushRequest(Bo, 0, 200);
  // The requests travel through the simulated unit and reach the table while events are handled,
  // so the test waits for them. Two speakers give a limit of 3: the heading in row 0 and the names
  // in rows 1 and 2.
  ASSERT_TRUE(testsupport::PumpUntil([&] { return d->SpeakerListTable->GetRowLimit() == 3; }));
  EXPECT_EQ(d->NumberOfSpeakersInQueueLabel->Caption(), "2");
  EXPECT_FALSE(d->SpeakerListTable->Rows()->GetRowHidden(1));
  EXPECT_EQ(Cell(d->SpeakerListTable, 1, 1), "Åsa Ärlig");
  EXPECT_EQ(Cell(d->SpeakerListTable, 2, 1), "Bo Öhrn");
  EXPECT_EQ(Cell(d->SpeakerListTable, 2, 3), "Ledamot");
  EXPECT_EQ(Cell(d->SpeakerListTable, 3, 1), "") << "a row beyond the list is empty";
  EXPECT_EQ(Cell(d->SpeakerListTable, 0, 1), "");
  EXPECT_EQ(Cell(d->SpeakerListTable, 1, 0), "");
  EXPECT_TRUE(d->ReplyListTable->Visible());
  // With replies in use the two tables share the page, half the width for each.
  EXPECT_EQ(d->SpeakerListTable->Width(), d->DisplayNotebook->Width() / 2);
  Grab("speaker-queue");

  // The floor: the name after "Nu talar:".
  form->SpeakerListTable->SetActiveCell(1, 1);
  // Gives the floor to the speaker in the active row, Anna in row 1. She moves from the queue to
  // the line under it, so the count goes from 2 to 1; both changes are waited for before the
  // picture is taken.
  form->SpeakerListTalkButton->Click();
  ASSERT_TRUE(testsupport::PumpUntil([&] { return d->CurrentSpeakersLabel->Caption() == "Åsa Ärlig"; }));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return d->NumberOfSpeakersInQueueLabel->Caption() == "1"; }));
  // Kept for the ink measurement further down, so it has to be taken after the name has arrived on
  // the floor line.
  const QImage img = winharness::Grab(d);
  EXPECT_EQ(d->SpeakerListTable->GetRowLimit(), 2);
  Grab("speaker-queue-floor");
  ExpectNoLabelClipped(d->DisplayNotebook->Page(0));
  // The speaker's line under "Nu talar:" shows its letters whole: their ink
  // spans the face's height, from the rings of "Å" to the line's foot.
  {
    TLabel* line = d->CurrentSpeakersLabel;
    // Label, panel and form are brought to screen coordinates, and the form's origin is
    // subtracted, because the picture's pixel 0,0 is the form's own corner.
    const TPoint at = line->ClientToScreen(TPoint{0, 0});
    const TPoint origin = d->ClientToScreen(TPoint{0, 0});
    // Stays -1 while no dark pixel is found. A line without ink then gives -1 - -1 + 1 = 1 row and
    // fails the check for 12.
    int top = -1, bottom = -1;
    const TPanel* footer = d->SpeakerQueueFooterPanel;
    const TPoint panel = footer->ClientToScreen(TPoint{0, 0});
    // Searches the full height of the footer panel but just the width of the label. Ink above or
    // below the label's box is therefore found too, and the last two checks of this block report
    // it.
    for (int y = panel.Y - origin.Y; y < panel.Y - origin.Y + footer->Height(); ++y)
      for (int x = at.X - origin.X; x < at.X - origin.X + line->Width(); ++x)
        if (qGray(img.pixel(x, y)) < 100) {
          if (top < 0) top = y;
          bottom = y;
        }
    TCanvas* c = line->Canvas();
    c->SetFont(*line->Font());
    EXPECT_GE(line->Height(), c->TextHeight("ÅÄg")) << "the line is cut";
    EXPECT_GE(bottom - top + 1, 12) << "ink rows " << top << ".." << bottom;
    EXPECT_GE(top, at.Y - origin.Y);
    EXPECT_LT(bottom, at.Y - origin.Y + line->Height());
  }

  // Without replies the reply table and its count go and the speakers take the width.
  ConfController->SetReplyFunction(1);
  OtherWindows().RelayoutPrimaryDisplay();
  EXPECT_FALSE(d->ReplyListTable->Visible());
  EXPECT_FALSE(d->QueueHeaderLabel2->Visible());
  EXPECT_FALSE(d->NumberOfReplicatesLabel->Visible());
  EXPECT_EQ(d->SpeakerListTable->Width(), d->DisplayNotebook->Width());
  EXPECT_EQ(d->ReplyListTable->Left(), d->DisplayNotebook->Width() / 2) << "placed all the same";
  Grab("speaker-queue-no-replies");
}

TEST_F(Display, ColumnsAreAutomaticOrAsTheOperatorDraggedThem) {
  ConfController->SetReplyFunction(0);
  form->ShowReplyList = true;
  d->Show();
  d->FormShow(d);
  // The form's width less the notebook's is what surrounds the notebook. Adding 800 to that makes
  // the notebook itself 800 wide, whatever the surroundings measure, and the widths expected below
  // rest on it.
  d->SetBounds(d->Left(), d->Top(), d->Width() - d->DisplayNotebook->Width() + 800, 500);
  winharness::Pump();
  ASSERT_EQ(d->DisplayNotebook->Width(), 800);
  d->FormResize(nullptr);
  for (TEcTable* t : {d->SpeakerListTable, d->ReplyListTable}) {
    EXPECT_EQ(t->Width(), 400);
    EXPECT_EQ(t->Columns()->GetWidth(0), 30);
    // Half of 800 is 400; taking off 30 for the number column and 8 more leaves 362, and a third
    // of that, cut to a whole number, is 120.
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(t->Columns()->GetWidth(c), 120) << c;
  }
  // The vote table has the full 800 and four columns to share it: 762 / 4 gives 190 in whole
  // numbers.
  EXPECT_EQ(d->VoteListTable->Columns()->GetWidth(1), (800 - 30 - 8) / 4);

  // Automatic widths off: no stored widths give 50 each, a dragged column
  // is kept and comes back after a restart.
  speakerlistproperty look;
  d->GetSpeakerListProperty(look);
  look.AutomaticColumnWidth = false;
  d->ApplySpeakerListProperty(0, look);
  for (int c = 0; c <= 3; ++c) EXPECT_EQ(d->SpeakerListTable->Columns()->GetWidth(c), 50) << c;
  d->SpeakerListTable->Columns()->SetWidth(2, 177);
  // Setting a width from code is followed by calling the handler by hand with the column and its
  // new width, as at the end of a drag. The handler is what stores the width, under the key's name
  // with the column number added.
  d->SpeakerListTableResizeColumn(d->SpeakerListTable, 2, 177);
  EXPECT_EQ(SettingsRegistry->ReadInteger(regstri::DisplaySLColumnWidth_ + "2"), 177);
  Restart();
  d->FormResize(nullptr);
  EXPECT_EQ(d->SpeakerListTable->Columns()->GetWidth(2), 177);
  // Column 1 was not dragged and keeps 50, so one stored width does not disturb its neighbours.
  EXPECT_EQ(d->SpeakerListTable->Columns()->GetWidth(1), 50);
  EXPECT_EQ(d->SpeakerListTable->Tag, 0);
}

TEST_F(Display, TheRectangleComesBackAfterARestartAndAlwaysOnAScreen) {
  d->Show();
  winharness::Pump();
  // On the last screen: the second of a two-screen display.
  if (const char* screens = std::getenv("VR_EXPECT_SCREENS")) {
    ASSERT_EQ(Screen->MonitorCount(), std::atoi(screens));
  }
  // The last monitor is the second one on a two-screen display and the sole one otherwise, so the
  // test runs on both. Offsets of 40 and 30 are added to the work area's corner, which need not be
  // 0,0.
  const TRect area = Screen->Monitors(Screen->MonitorCount() - 1).WorkareaRect;
  const TRect wanted{area.Left + 40, area.Top + 30, area.Left + 40 + 620, area.Top + 30 + 410};
  d->SetBounds(wanted.Left, wanted.Top, wanted.Width(), wanted.Height());
  winharness::Pump();
  d->Hide();
  EXPECT_EQ(form->DisplayFormShown, 0);
  Restart();
  EXPECT_EQ(d->Left(), wanted.Left);
  EXPECT_EQ(d->Top(), wanted.Top);
  EXPECT_EQ(d->Width(), 620);
  EXPECT_EQ(d->Height(), 410);

  // Stored where no screen is: shown on one all the same.
  SettingsRegistry->WriteInteger(regstri::DisplayFormLeft, -5000);
  SettingsRegistry->WriteInteger(regstri::DisplayFormTop, 9000);
  Restart();
  // The four edges are tested against one monitor at a time, so a window lying across two screens
  // does not count as being on a screen.
  bool onScreen = false;
  for (int i = 0; i < Screen->MonitorCount(); ++i) {
    const TRect a = Screen->Monitors(i).WorkareaRect;
    onScreen = onScreen || (d->Left() >= a.Left && d->Top() >= a.Top && d->Left() + d->Width() <= a.Right &&
                            d->Top() + d->Height() <= a.Bottom);
  }
  EXPECT_TRUE(onScreen) << d->Left() << "," << d->Top();
}

TEST_F(Display, ShownAtStartOnlyWhenLeftShownAndNotOnlyDuringVotes) {
  EXPECT_FALSE(d->Visible());
  SettingsRegistry->WriteBool(regstri::DisplayFormShown, true);
  Restart();
  EXPECT_TRUE(d->Visible());
  // The display was left shown by the step before, and the vote setting must still keep it hidden
  // at the start.
  SettingsRegistry->WriteBool(regstri::OnlyShowMainDisplayDuringVote, true);
  Restart();
  EXPECT_FALSE(d->Visible());
}

TEST_F(Display, VoteModesTurnThePages) {
  // The order of the cases matters, as the inner notebook is turned on page 1 alone. Mode 4 leaves
  // it on 2, and the modes after it, which go to pages 2 and 4, expect that 2 unchanged. Modes 3,
  // 7 and 255 end on the same page 4, so an unknown mode shows what mode 3 shows.
  struct Case {
    int mode, page, votePage;
  } cases[] = {{0, 1, 0}, {1, 1, 1}, {4, 1, 2}, {2, 2, 2}, {3, 4, 2}, {7, 4, 2}, {255, 4, 2}};
  for (const Case& c : cases) {
    d->SetVoteDisplay(static_cast<BYTE>(c.mode));
    EXPECT_EQ(d->DisplayNotebook->PageIndex(), c.page) << c.mode;
    EXPECT_EQ(d->VoteNotebook->PageIndex(), c.votePage) << c.mode;
  }
}

TEST_F(Display, GreetingPicturesAndTheirFailures) {
  // No choice: the default picture beside the program, transparent.
  d->LoadGreetingImage(false);
  EXPECT_GT(d->GreetingsImage->Picture()->Width(), 0);
  EXPECT_TRUE(d->GreetingsImage->Transparent());
  const int defaultWidth = d->GreetingsImage->Picture()->Width();

  // A picture 64 wide serves as the mark: the tests below tell from the width which picture the
  // image holds.
  TBitmap own;
  own.SetSize(64, 32);
  own.Canvas()->Brush()->SetColor(0x00AA00);
  own.Canvas()->FillRect(TRect{0, 0, 64, 32});
  own.SaveToFile(pictures.str() + "/valkommen.bmp");
  welcomeproperty look;
  d->GetWelcomeProperty(look);
  look.WelcomeImage = pictures.str() + "/valkommen.bmp";
  look.WelcomeImageTransparent = false;
  look.GoodbyeImage = pictures.str() + "/saknas.bmp";
  d->ApplyWelcomeProperty(1, look);
  EXPECT_EQ(d->GreetingsImage->Picture()->Width(), defaultWidth) << "applying loads nothing";
  // True asks for the welcome picture and false for the goodbye picture.
  d->LoadGreetingImage(true);
  EXPECT_EQ(d->GreetingsImage->Picture()->Width(), 64);
  EXPECT_FALSE(d->GreetingsImage->Transparent());

  // A goodbye picture that is not there: the welcome picture stays, and the
  // conference window hears of it once.
  EXPECT_ANY_THROW(d->LoadGreetingImage(false));
  EXPECT_EQ(d->GreetingsImage->Picture()->Width(), 64);
  // Through the conference window's call the first failure is passed on and the second is silent,
  // while the display's own method throws whenever it is called on the missing file here.
  EXPECT_ANY_THROW(ConferencePeers().LoadGreetingImage(false));
  EXPECT_NO_THROW(ConferencePeers().LoadGreetingImage(false));
  EXPECT_EQ(d->GreetingsImage->Picture()->Width(), 64);

  d->WelcomeLabel->SetCaption("Upprop: plats 12, Åsa Ärlig, Kommunen");
  d->Show();
  d->SetBounds(d->Left(), d->Top(), 640, 420);
  d->LoadGreetingImage(true);
  ExpectNoLabelClipped(d->DisplayNotebook->Page(3));
  Grab("welcome");
}

TEST_F(Display, LooksAreReadWrittenAndGotBack) {
  // The first run wrote every default.
  EXPECT_EQ(SettingsRegistry->ReadInteger(regstri::DisplayVHPYesColor), 0x00FF00);
  EXPECT_EQ(SettingsRegistry->ReadString(regstri::DisplayWPRollCallFontName), "Arial");
  EXPECT_TRUE(SettingsRegistry->ReadBool(regstri::DisplaySLPAutomaticColumnWidth));
  // The value has its highest bit set and comes back from ReadInteger as a negative int,
  // -2147483633. The cast lets it be compared with the unsigned constant.
  EXPECT_EQ(static_cast<unsigned>(SettingsRegistry->ReadInteger(regstri::DisplaySLPHeaderBackgroundColor)),
            0x8000000Fu);
  EXPECT_EQ(d->YesVoteEcMeter->UsedColor(), 0x00FF00);
  // Colours are written blue, green, red from the high byte down, so 0x0000FF is red.
  EXPECT_EQ(d->NoVoteHeaderLabel->Font()->Color(), 0x0000FF);

  speakerlistproperty look;
  d->GetSpeakerListProperty(look);
  EXPECT_TRUE(look.HeaderFontIsBold);
  look.HeaderFontIsBold = false;
  look.FooterFontIsBold = false;
  look.HeaderFontColor = 0x123456;
  // With 1 the look goes to the controls and leaves the settings alone; with 0, further down, the
  // same look is stored as well.
  d->ApplySpeakerListProperty(1, look);
  EXPECT_NE(SettingsRegistry->ReadInteger(regstri::DisplaySLPHeaderFontColor), 0x123456) << "shown only";
  speakerlistproperty back;
  d->GetSpeakerListProperty(back);
  EXPECT_FALSE(back.HeaderFontIsBold);
  EXPECT_FALSE(back.FooterFontIsBold);
  EXPECT_EQ(back.HeaderFontColor, 0x123456);
  d->ApplySpeakerListProperty(0, look);
  EXPECT_EQ(SettingsRegistry->ReadInteger(regstri::DisplaySLPHeaderFontColor), 0x123456);
  EXPECT_FALSE(SettingsRegistry->ReadBool(regstri::DisplaySLPHeaderFontIsBold));

  // The vote table's fixed face reaches the row numbers, not the headings;
  // the under-header colour leaves the three captions their own colours.
  voteheaderproperty vote;
  d->GetVoteHeaderProperty(vote);
  vote.TableFixedRowColumnFontName = "Courier New";
  vote.UnderHeaderFontColor = 0x654321;
  d->ApplyVoteHeaderProperty(1, vote);
  EXPECT_EQ(d->VoteListTableRowHead->GetFont()->Name(), "Courier New");
  EXPECT_NE(d->VoteListTableColHead->GetFont()->Name(), "Courier New");
  EXPECT_EQ(d->YesVoteHeaderLabel->Font()->Color(), 0x00FF00);
  EXPECT_EQ(d->VoteHeaderYesVoteDescription->Font()->Color(), 0x654321);
}

TEST_F(Display, PageLayoutsFollowTheirPanels) {
  d->Show();
  d->SetVoteDisplay(TDisplayForm::ShowSummary);
  winharness::Pump();
  // Works like the 800 pixel notebook above: the form is widened by what the panel lacks to 1000.
  // The check after it is fatal because the 143 below holds for that width.
  d->SetBounds(d->Left(), d->Top(), d->Width() - d->SummaryVoteResultPanel->Width() + 1000, 700);
  winharness::Pump();
  ASSERT_EQ(d->SummaryVoteResultPanel->Width(), 1000);
  const int H = d->SummaryVoteResultPanel->Height();
  EXPECT_EQ(d->SummaryYesVoteCaption->Left(), 143);
  // The fractions are single precision widened to double, and the product is cut, not rounded. In
  // a panel 600 high the first caption stands at 120, and the step to the next is 600 * 0.66 *
  // 0.25 = 99.
  EXPECT_EQ(d->SummaryYesVoteCaption->Top(), static_cast<int>(H * static_cast<double>(0.2f)));
  EXPECT_EQ(d->SummaryNoVoteCaption->Top() - d->SummaryYesVoteCaption->Top(),
            static_cast<int>(H * static_cast<double>(0.66f) * 0.25));
  Grab("vote-summary-wide");
  EXPECT_EQ(d->SummaryAbsentVoteResult->Top(), d->SummaryAbsentVoteCaption->Top());

  // A bold face on the vote header keeps the time 20 pixels from the edge
  // and ends the matter 50 pixels before "Tid: ".
  d->SetVoteDisplay(TDisplayForm::ShowTable);
  winharness::Pump();
  voteheaderproperty vote;
  d->GetVoteHeaderProperty(vote);
  vote.OverHeaderFontName = "Times New Roman";
  d->ApplyVoteHeaderProperty(1, vote);
  TPanel* p = d->VoteResultHeaderPanel1;
  EXPECT_EQ(d->VoteTimeLeftLabel->Left() + d->VoteTimeLeftLabel->Width(), p->Width() - 20);
  EXPECT_EQ(d->VoteHeaderVoteMatterLabel->Left() + d->VoteHeaderVoteMatterLabel->Width(),
            d->VoteHeaderLabel6->Left() - 50);
}

TEST_F(Display, EveryVotePageWithItsTally) {
  d->Show();
  d->SetBounds(d->Left(), d->Top(), 800, 560);
  winharness::Pump();
  auto rows = std::vector<showdelegateintable>(2);
  CopyFixedText(rows[0].Name, sizeof rows[0].Name, showdelegateintable::NameChars, "Åsa Ärlig");
  CopyFixedText(rows[0].VoteText, sizeof rows[0].VoteText, showdelegateintable::TextChars, "Ja");
  CopyFixedText(rows[1].Name, sizeof rows[1].Name, showdelegateintable::NameChars, "Bo Öhrn");
  CopyFixedText(rows[1].VoteText, sizeof rows[1].VoteText, showdelegateintable::TextChars, "Avstår");
  // VoteRowsShown picks the list the table reads. Table row 1 shows rows[0] and row 2 shows
  // rows[1], so row 3 has nothing behind it.
  form->VoteRows[0] = rows;
  form->VoteRowsShown = 0;
  // Two delegates and the heading row make 3, and row 1 is brought out of hiding as for a list
  // that is not empty.
  d->VoteListTable->SetRowLimit(3);
  d->VoteListTable->Rows()->SetRowHidden(1, false);
  EXPECT_EQ(Cell(d->VoteListTable, 2, 1), "Avstår");
  EXPECT_EQ(Cell(d->VoteListTable, 2, 2), "Bo Öhrn");
  EXPECT_EQ(Cell(d->VoteListTable, 3, 2), "");

  vote_tally tally{};
  // One Yes and one Abstain would be 50 each by heads. The weights 1.5 and 0.5 of 2.0 give 75 and
  // 25, so the meters are seen to follow weight.
  tally.Yes = 1;
  tally.YesWeight = 1.5f;
  tally.Abstain = 1;
  tally.AbstainWeight = 0.5f;
  tally.TotalWeight = 2.0f;
  // Weights with fractions must be allowed here, or 1.5 could not be expected with its three
  // decimals.
  SeatInfo().WholeVoteWeights = false;
  ShowTallyOnDisplay(tally);
  EXPECT_EQ(d->VoteHeaderYesVoteWeightLabel->Caption(), FloatToStrF(1.5, ffFixed, 7, 3));
  EXPECT_EQ(d->YesVoteEcMeter->Percent(), 75);
  EXPECT_EQ(d->AbstainVoteEcMeter->Percent(), 25);
  EXPECT_EQ(d->NoVoteEcMeter->Percent(), 0);
  ShowVoteTimeOnDisplay(95);
  EXPECT_EQ(d->VoteShowTimeTimeLabel->Caption(), TMainForm::FormatMinutesSeconds(95));
  ConferencePeers().ShowMatter("Övriga frågor");
  d->VoteHeaderYesVoteDescription->SetCaption("Bifall");
  d->VoteHeaderNoVoteDescription->SetCaption("Avslag");

  const char* names[] = {"vote-table", "vote-bars", "vote-time", "vote-summary"};
  for (int mode = 0; mode < 4; ++mode) {
    d->SetVoteDisplay(static_cast<BYTE>(mode));
    Grab(names[mode]);
  }
  d->SetVoteDisplay(TDisplayForm::ShowBarGraph);
  ExpectNoLabelClipped(d->DisplayNotebook->Page(1));
  d->SetVoteDisplay(TDisplayForm::ShowTime);
  ExpectNoLabelClipped(d->DisplayNotebook->Page(2));
  d->SetVoteDisplay(TDisplayForm::ShowSummary);
  ExpectNoLabelClipped(d->DisplayNotebook->Page(4));
}

// A seat of rectangles 10 x 10 at x with its presence and vote objects.
GEVrsSeat* SeatAt(TDisplayForm* d, int x, int y) {
  // The seat draws on the plan's own canvas. Callers put the pointer into the form's SeatMap,
  // which the fixture clears in TearDown.
  auto* s = new GEVrsSeat(d->VoteResultSeatingPaintBox->Canvas(), false);
  for (int i = 0; i < 4; ++i) {
    s->SetShape(i, static_cast<std::int8_t>(i == 0 ? 3 : 2));
    // Object 0 lies at x,y and the other three in a column 12 to its right, 12 apart. For a seat
    // at 100,40 they come to 112,40, then 112,52 and 112,64.
    s->SetXPos(i, x + (i == 0 ? 0 : 12));
    s->SetYPos(i, y + (i == 0 ? 0 : 12 * (i - 1)));
  }
  s->Objects[1].OnColor = 0x00FF00;
  s->Objects[2].OnColor = 0x0000FF;
  s->Objects[3].OnColor = 0x00FFFF;
  s->Drawable = 1;
  return s;
}

TEST_F(Display, TheSeatPlanIsCentredOnceAndDrawnOverItsBackground) {
  d->Show();
  d->SetBounds(d->Left(), d->Top(), 700, 520);
  d->SetVoteDisplay(TDisplayForm::ShowSeats);
  winharness::Pump();
  // The plan starts partly left of the box, at -30, so centring has to move it. The right end of
  // the positions is 230 + 12 = 242, from the third seat's column.
  d->SeatMap[1] = SeatAt(d, -30, 0);
  d->SeatMap[2] = SeatAt(d, 100, 40);
  d->SeatMap[3] = SeatAt(d, 230, 80);
  // The index here is the voter and not the seat: voter 0 sits on seat 1, voter 1 has no seat and
  // voter 2 sits on seat 3.
  d->VoterSeats = {d->SeatMap[1], nullptr, d->SeatMap[3]};
  d->CenterSeatingPlan();
  // In a box 700 wide the first seat would come to (700 - 272) / 2 = 214.
  const int box = d->VoteResultSeatingPaintBox->Width();
  // The positions span -30 .. 242: their middle comes to the box's middle.
  EXPECT_EQ(d->SeatMap[1]->Objects[0].XPos, (box - 272) / 2);
  const std::int32_t once = d->SeatMap[1]->Objects[0].XPos, onceY = d->SeatMap[1]->Objects[0].YPos;
  d->CenterSeatingPlan();
  EXPECT_EQ(d->SeatMap[1]->Objects[0].XPos, once) << "centred twice moves nothing";
  EXPECT_EQ(d->SeatMap[1]->Objects[0].YPos, onceY);

  // Nothing is painted while no seat view is chosen.
  form->SelectedViewID = 0;
  d->VoteResultSeatingPaintBox->Invalidate();
  winharness::Pump();
  const QImage none = winharness::Grab(d);
  const TPoint origin = d->VoteResultSeatingPaintBox->ClientToScreen(TPoint{0, 0});
  const TPoint formOrigin = d->ClientToScreen(TPoint{0, 0});
  const int ox = origin.X - formOrigin.X, oy = origin.Y - formOrigin.Y;
  // Reads the middle of an object, 5 in from its corner, in the picture's coordinates. Positions
  // come from SeatMap at the time of the call, so they are the centred ones.
  auto seatPixel = [&](const QImage& img, int seat, int object) {
    const vrsobject& o = d->SeatMap[static_cast<std::uint32_t>(seat)]->Objects[object];
    return winharness::PixelAt(img, ox + o.XPos + 5, oy + o.YPos + 5);
  };
  // White is what the first seat's presence object shows once it is lit further down, so this
  // gives the picture before for comparison.
  EXPECT_NE(seatPixel(none, 1, 0), 0xFFFFFF);

  form->SelectedViewID = 1;
  d->BackgroundColor = 0x303030;
  d->BackgroundMetafile = std::make_unique<TMetafile>();
  d->BackgroundMetafile->LoadFromBytes(MakeWmf(), "sal.wmf");
  // The tally lights the first voter's Yes and leaves the voter without a seat.
  LoadedVoteSeatPlan->SetOn(0, 1, true);
  LoadedVoteSeatPlan->SetOn(0, 0, true);
  // Voter 1 has a null seat, so this call has to pass without touching a seat.
  LoadedVoteSeatPlan->SetOn(1, 1, true);
  LoadedVoteSeatPlan->SetBlink(2, 0, true);
  d->VoteResultSeatingPaintBox->Invalidate();
  winharness::Pump();
  const QImage img = winharness::Grab(d);
  EXPECT_EQ(seatPixel(img, 1, 0), 0xFFFFFF);
  EXPECT_EQ(seatPixel(img, 1, 1), 0x00FF00);
  EXPECT_EQ(seatPixel(img, 3, 0), 0xC0C0C0) << "blinking: drawn off until its step";
  const int w = d->VoteResultSeatingPaintBox->Width(), h = d->VoteResultSeatingPaintBox->Height();
  // A point near the box's corner lies outside the picture of the hall and shows the plain
  // background colour.
  EXPECT_EQ(winharness::PixelAt(img, ox + 3, oy + 3), 0x303030);
  // The 200 x 100 metafile is centred in the box like the seats. The two points, 50 and 150 from
  // its left edge, fall in the middle of its left and right halves.
  EXPECT_EQ(winharness::PixelAt(img, ox + (w - 200) / 2 + 50, oy + (h - 100) / 2 + 5), 0x00FF00);
  EXPECT_EQ(winharness::PixelAt(img, ox + (w - 200) / 2 + 150, oy + (h - 100) / 2 + 5), 0x0000FF);
  Grab("seat-plan");
}

// The demo program's hall, voted on by three of its seats: Yes, No and
// Abstain each light the seat's vote disc in a colour of its own on the hall
// display, and a seat that has not voted shows the disc's off look.
TEST_F(Display, TheDemoHallsSeatPlanShowsYesNoAndAbstainInThreeColours) {
  testsupport::TempDir data, config;
  // Both directories are redirected for this one command, so the demo program writes its database
  // below the temporary folders.
  ASSERT_EQ(std::system(("env XDG_DATA_HOME=" + data.str() + " XDG_CONFIG_HOME=" + config.str() + " " +
                         VR_DEMODB + " " + VR_PROGRAM_DIR + " >/dev/null")
                            .c_str()),
            0);
  DM2 = new TDM2(nullptr);
  // An ASSERT returns from the test at once. The destructor still deletes the data module then and
  // sets the global back to null for later tests.
  struct FreeDM2 {
    ~FreeDM2() {
      delete DM2;
      DM2 = nullptr;
    }
  } freeDM2;
  DM2->AppDir = VR_PROGRAM_DIR;
  DM2->DatabaseRoot = data.str() + "/Vorlan/VNDB";
  // The module works on the main window's own list and selection through these pointers. They are
  // set before DataModuleCreate, which fills the list, and the module must go before the main
  // window does; it does, as the test body ends before TearDown.
  DM2->ViewList = &form->ViewList;
  DM2->SelectedViewID = &form->SelectedViewID;
  DM2->DataModuleCreate();
  ASSERT_EQ(form->ViewList.size(), 1u);
  form->SelectedViewID = form->ViewList.front().ViewID;

  // Seats 1 to 4 present and voting.
  std::vector<seatinfo> seats;
  // The seat numbers 1 to 4 tie these records to the seats of the hall's plan, and the plan loaded
  // later counts four voters from them.
  for (int n = 1; n <= 4; ++n) {
    seatinfo s;
    s.DelegateID = n;
    s.DelegateUnitID = 1000 + n;
    s.SeatNumber = n;
    s.PresentAndVoting = true;
    s.VoteWeight = 1;
    seats.push_back(s);
  }
  SeatInfo().Publish(seats);
  PlugPrimaryVoteDisplay();
  // Declared after the guard for the data module and so destroyed before it: the vote display is
  // unplugged while DM2 still exists.
  struct Unplug {
    ~Unplug() { SetVoteDisplay(nullptr); }
  } unplug;
  d->Show();
  d->SetBounds(d->Left(), d->Top(), 800, 560);
  d->SetVoteDisplay(TDisplayForm::ShowSeats);
  winharness::Pump();
  ASSERT_TRUE(VoteDisplay().LoadSeatView(form->SelectedViewID));
  ASSERT_NE(LoadedVoteSeatPlan, nullptr);
  ASSERT_EQ(LoadedVoteSeatPlan->SeatCount(), 4u);
  // The vote list: every voter's seat off; then the votes of the tally.
  for (std::size_t i = 0; i < 4; ++i) {
    LoadedVoteSeatPlan->SetOn(i, 0, false);
    LoadedVoteSeatPlan->SetOn(i, 2, false);
  }
  // The votes are written through the snapshot itself, and ShowVoteTally then counts them, so no
  // votes have to come from the units.
  const SeatSnapshotPtr snapshot = SeatInfo().SeatInfo();
  const std::uint8_t codes[] = {3, 1, 2, 0};  // Yes, No, Abstain, not voted
  for (std::size_t i = 0; i < 4; ++i) snapshot->Vote(i).VoteCode = codes[i];
  form->ShowVoteTally();
  d->VoteResultSeatingPaintBox->Invalidate();
  winharness::Pump();
  const QImage img = winharness::Grab(d);
  Grab("demo-seat-plan");
  const TPoint box = d->VoteResultSeatingPaintBox->ClientToScreen(TPoint{0, 0});
  const TPoint origin = d->ClientToScreen(TPoint{0, 0});
  // The middle of the seat's vote disc.
  auto disc = [&](std::uint32_t seat) {
    // The Yes object's place is read for every seat, also for those that voted No or Abstain,
    // because the vote objects lie on one another and form one disc. The lookup by at() throws for
    // a seat missing from the map and adds no empty entry.
    const vrsobject& o = d->SeatMap.at(seat)->Objects[GEVrsSeat::YesObject];
    return winharness::PixelAt(img, box.X - origin.X + o.XPos + static_cast<int>(o.XSize) / 2,
                               box.Y - origin.Y + o.YPos + static_cast<int>(o.YSize) / 2);
  };
  // Seat 1's colours are the measure for the four seats, which holds as long as the hall's seats
  // are coloured alike.
  const GEVrsSeat& first = *d->SeatMap.at(1);
  EXPECT_EQ(disc(1), first.Objects[GEVrsSeat::YesObject].OnColor);
  EXPECT_EQ(disc(2), first.Objects[GEVrsSeat::NoObject].OnColor);
  EXPECT_EQ(disc(3), first.Objects[GEVrsSeat::AbstainObject].OnColor);
  EXPECT_EQ(disc(4), first.Objects[GEVrsSeat::YesObject].OffColor);
  // The comparisons above would also pass if two of the plan's colours were the same; four
  // different entries in the set rule that out.
  const std::set<TColor> colours{disc(1), disc(2), disc(3), disc(4)};
  EXPECT_EQ(colours.size(), 4u) << "Yes, No, Abstain and not voted each in a colour of their own";
}

// Under a window manager: the hall display comes back where the operator
// left it, start after start, also against the screen's edges and over the
// whole screen as a hall's screen shows it, and keeps its size while dialogs
// come and go.
class DisplayOnScreen : public Display {
protected:
  // Answers the window's outer frame, as the window manager has placed it, after it has come to
  // rest. The check is a plain EXPECT since an ASSERT cannot be used in a function that returns a
  // value.
  QRect Seen() {
    QWidget* w = WidgetOf(d);
    EXPECT_TRUE(windowmanager::Framed(w));
    return windowmanager::SettledFrame(w);
  }
};

TEST_F(DisplayOnScreen, ComesBackWhereItWasLeftAfterEachRestartAndKeepsItsSizeAsDialogsClose) {
  if (const std::string why = windowmanager::Missing(); !why.empty()) GTEST_SKIP() << why;
  windowmanager::Scoped wm;
  ASSERT_TRUE(wm.Ok()) << "no window manager on the display";
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // Rectangles are compared as text, so a failure shows both places as "x,y wxh".
  auto text = [](const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
  };
  // The placing is a function run when its turn comes, so it reads the member `d` afresh; the
  // earlier cases have by then replaced the form through Restart.
  struct Case {
    const char* name;
    std::function<void()> place;
  };
  const Case cases[] = {
      {"in the middle", [&] { d->SetBounds(160, 120, 620, 410); }},
      {"dragged to the screen's top left corner",
       [&] {
         d->SetBounds(160, 120, 620, 410);
         // The drag is the way from the present frame to the corner: with the frame at 150,90 and
         // the area at 0,0 it is -150,-90.
         ASSERT_TRUE(windowmanager::DragTitle(WidgetOf(d), area.topLeft() - Seen().topLeft())) << "xdotool";
       }},
      {"over the whole screen",
       [&] {
         // Asks for 40 more than the screen has in both directions, and KeepWithin then brings the
         // window back inside.
         d->SetBounds(area.x(), area.y(), area.width() + 40, area.height() + 40);
         d->KeepWithin(TRect{area.x(), area.y(), area.x() + area.width(), area.y() + area.height()});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!d->Visible()) d->Show();
    // An ASSERT inside the placing leaves just the lambda; this wrapper ends the test as well, so
    // no wrong place is taken as the one to come back to.
    ASSERT_NO_FATAL_FAILURE(c.place());
    // The reference for the whole case, measured once after placing. Comparing with it, and not
    // with the previous step, lets a small shift at each dialog or start add up and show.
    const QRect left = Seen();
    ASSERT_TRUE(area.contains(left)) << text(left);
    // Dialogs of the main window, shown and closed over the display.
    for (int i = 0; i < 3; ++i) {
      TForm dialog(form);
      dialog.SetBounds(300, 300, 300, 200);
      dialog.SetPosition(poMainFormCenter);
      // The step run inside the modal loop sets the result straight away, which closes the dialog
      // before RunModal would end it with 99.
      consoletest::RunModal(&dialog, [&] { return dialog.ShowModal(); }, [&] { dialog.SetModalResult(mrOk); });
      winharness::Pump();
      EXPECT_EQ(text(Seen()), text(left)) << "after dialog " << i;
    }
    for (int start = 1; start <= 3; ++start) {
      Restart();
      // A restart may leave the display hidden, and a frame can be measured only on a shown
      // window.
      if (!d->Visible()) d->Show();
      EXPECT_EQ(text(Seen()), text(left)) << "start " << start;
    }
  }
}

}  // namespace
