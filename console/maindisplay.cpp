/*
 * Routes requests to the primary display. Links filled here forward calls from the main window,
 * the conference window and the roll call to DisplayForm, and a vote display object does the same
 * for tallies, texts, the vote list and the seat plan. DisplayForm is the shared state: it is
 * looked up at the time of the call, and the links and the vote display do nothing while it is
 * null. Loading a seat plan fills SeatMap and then VoterSeats, which the blinking walks later.
 * Tallies become texts and percentages in one function before they are shown.
 */
#include "console/maindisplay.h"

#include "console/ConferenceDash.h"
#include "console/RollCallDash.h"
#include "console/display.h"
#include "console/main.h"
#include "console/mainwindows.h"
#include "controls/ec/ecmeter.h"
#include "controls/ec/ectable.h"
#include "console/VoteDash.h"
#include "database/DataModule2.h"
#include "database/QRVote.h"
#include "database/GEVrsSeat.h"
#include "database/SeatSnapshot.h"
#include "engine/confvote.h"
#include "platform/runtime/classes.h"
#include "platform/visual/metafile.h"

#include <memory>

void CreatePrimaryDisplay() {
  if (MainForm) DisplayPictureFolder = MainForm->AppDir;
  Application->CreateForm(DisplayForm);
}

void PlugPrimaryDisplay() {
  OtherWindowLinks& o = OtherWindows();
  o.SetShown = [previous = o.SetShown](OtherWindow w, bool show) {
    if (w != OtherWindow::PrimaryDisplay) {
      if (previous) previous(w, show);
      return;
    }
    if (!DisplayForm) return;
    if (show) {
      DisplayForm->Show();
      if (MainForm) MainForm->DisplayFormShown = 1;
    } else {
      DisplayForm->Hide();
    }
  };
  o.Form = [previous = o.Form](OtherWindow w) -> TCustomForm* {
    if (w == OtherWindow::PrimaryDisplay) return DisplayForm;
    return previous ? previous(w) : nullptr;
  };
  o.RelayoutPrimaryDisplay = [] {
    if (!DisplayForm) return;
    // Both handlers are run directly because a form that is already visible and keeps its size
    // would not raise these events by itself.
    DisplayForm->FormShow(DisplayForm);
    DisplayForm->FormResize(DisplayForm);
  };
  TConferencePeers& c = ConferencePeers();
  c.LoadGreetingImage = [] (bool welcome) {
    if (!DisplayForm) return;
    // A picture that cannot be read is told once, not at every start and
    // stop of the meeting; the picture shown stays.
    static String failedPath;
    const String path = welcome ? DisplayForm->WelcomeImagePath : DisplayForm->GoodbyeImagePath;
    try {
      DisplayForm->LoadGreetingImage(welcome);
      // A successful load forgets the last failure, so the same picture going bad later is
      // reported again.
      failedPath.clear();
    } catch (...) {
      // The prefix separates the two roles of one file: after "W:a.bmp" has failed, "G:a.bmp" is
      // still a new key and is reported.
      const String key = (welcome ? "W:" : "G:") + path;
      if (key == failedPath) return;
      failedPath = key;
      throw;
    }
  };
  c.ShowDisplayPage = [](int page) {
    if (DisplayForm) DisplayForm->DisplayNotebook->SetPageIndex(page);
  };
  c.ShowMatter = [](const String& matter) {
    if (!DisplayForm) return;
    DisplayForm->VoteHeaderVoteMatterLabel->SetCaption(matter);
    DisplayForm->MatterLabel->SetCaption(matter);
  };
  RollCallPeers().SetWelcomeText = [](const String& text) {
    if (DisplayForm) DisplayForm->WelcomeLabel->SetCaption(text);
  };
}

void FreePrimaryDisplay() {
  delete DisplayForm;
  DisplayForm = nullptr;
}

// ---------------------------------------------------------------- the vote on the display

namespace {
class PrimaryVoteDisplay : public TVoteDisplay {
public:
  void SetVoteDisplay(int mode) override {
    // The range is tested before the narrowing: 256 would otherwise become 0 and -1 would become
    // 255.
    if (DisplayForm && mode >= 0 && mode <= 4) DisplayForm->SetVoteDisplay(static_cast<BYTE>(mode));
  }
  bool Visible() override { return DisplayForm && DisplayForm->Visible(); }
  void SetShown(bool show) override {
    // Goes through the link chain instead of the form, so showing it this way also sets the main
    // window's DisplayFormShown.
    if (OtherWindows().SetShown) OtherWindows().SetShown(OtherWindow::PrimaryDisplay, show);
  }
  void ShowSpeakerQueue() override {
    if (!DisplayForm) return;
    DisplayForm->DisplayNotebook->SetPageIndex(TDisplayForm::SpeakerQueuePage);
    DisplayForm->SpeakerListTable->Invalidate();
    DisplayForm->ReplyListTable->Invalidate();
    if (MainForm) MainForm->Invalidate();
  }
  void SetMatter(const String& matter) override {
    if (DisplayForm) DisplayForm->VoteHeaderVoteMatterLabel->SetCaption(matter);
  }
  void SetYesDescription(const String& text) override {
    if (DisplayForm) DisplayForm->VoteHeaderYesVoteDescription->SetCaption(text);
  }
  void SetNoDescription(const String& text) override {
    if (DisplayForm) DisplayForm->VoteHeaderNoVoteDescription->SetCaption(text);
  }
  void SetTimeLeft(const String& text) override {
    if (!DisplayForm) return;
    DisplayForm->VoteTimeLeftLabel->SetCaption(text);
    DisplayForm->VoteShowTimeTimeLabel->SetCaption(text);
    DisplayForm->ShowVoteTimePanelResize(nullptr);
  }
  void ShowTally(const TVoteDisplayTally& t) override {
    TDisplayForm* d = DisplayForm;
    if (!d) return;
    d->VoteHeaderYesVoteWeightLabel->SetCaption(t.Yes);
    d->SummaryYesVoteResult->SetCaption(t.Yes);
    d->VoteHeaderNoVoteWeightLabel->SetCaption(t.No);
    d->SummaryNoVoteResult->SetCaption(t.No);
    d->VoteHeaderAbstainVoteWeightLabel->SetCaption(t.Abstain);
    d->SummaryAbstainVoteResult->SetCaption(t.Abstain);
    d->TotalVoteWeightLabel->SetCaption(t.Total);
    d->SummaryAbsentVoteResult->SetCaption(t.Absent);
    d->YesVoteEcMeter->SetPercent(t.YesPercent);
    d->NoVoteEcMeter->SetPercent(t.NoPercent);
    d->AbstainVoteEcMeter->SetPercent(t.AbstainPercent);
  }
  void SetVoteListRows(int rows) override {
    if (DisplayForm) DisplayForm->VoteListTable->SetRowLimit(rows);
  }
  void RepaintVoteList() override {
    if (!DisplayForm) return;
    // The table draws the cells marked for redrawing when its redraw lock is
    // let go: marked outside the tally's lock (a clear, the vote type), they
    // are drawn here, not left showing the old texts until the next tally.
    TEcTable* table = DisplayForm->VoteListTable;
    table->SetAllowRedraw(false);
    table->InvalidateColumn(1);
    table->SetAllowRedraw(true);
  }
  void SetVoteListRedraw(bool on) override {
    if (DisplayForm) DisplayForm->VoteListTable->SetAllowRedraw(on);
  }
  // Replaces the seat plan on the display by the given view. False means that there is no form or
  // no data module, or that the view could not be selected; the form's plan is then left as it
  // was.
  bool LoadSeatView(int viewId) override {
    TDisplayForm* d = DisplayForm;
    if (!d || !DM2 || DM2->SelectView(viewId) != viewId) return false;
    // VoterSeats is only appended to below, so the old plan's entries must be gone before the
    // loading starts.
    d->ClearSeatPlan();
    // The colour first: a damaged one is told with the seats' damage, once.
    d->BackgroundColor = DM2->ViewBackgroundColor();
    DM2->LoadSeatView(d->SeatMap, d->VoteResultSeatingPaintBox, false);
    TTable& view = *DM2->VRSViewTable;
    const String image = view.FieldByName("BackgroundImage")->AsString();
    // A background that cannot be read leaves the plan on its colour.
    try {
      if (!image.empty()) {
        const String lower = LowerCase(image);
        // Works on the lower-cased name, so "PLAN.WMF" matches ".wmf". The length is tested first
        // because a name shorter than the ending would make the unsigned difference wrap; here 8 -
        // 4 = 4, and the four characters from there are compared.
        const auto endsWith = [&lower](const char* e) {
          const String x(e);
          return lower.size() >= x.size() && lower.compare(lower.size() - x.size(), x.size(), x) == 0;
        };
        if (endsWith(".wmf") || endsWith(".emf")) {
          auto m = std::make_unique<TMetafile>();
          m->LoadFromFile(image);
          // The picture is handed to the form only after it has loaded, so a failed read leaves
          // this pointer alone and the catch below has nothing to undo.
          d->BackgroundMetafile = std::move(m);
        } else {
          // Any other picture the toolkit reads is shown as well, not left out.
          auto b = std::make_unique<TBitmap>();
          b->LoadFromFile(image);
          d->BackgroundBitmap = std::move(b);
        }
      }
    } catch (const Exception&) {
    }
    // Each present voter's seat, in the present voters' order.
    const SeatSnapshotPtr snapshot = SeatInfo().SeatInfo();
    // One entry is pushed for each present voter, null included, so VoterSeats[i] keeps belonging
    // to PresentVoters[i]. Leaving out a voter without a seat would shift all those after him.
    for (const presentvoters& p : snapshot->PresentVoters) {
      GEVrsSeat* seat = nullptr;
      if (p.SeatIndex >= 0 && static_cast<std::size_t>(p.SeatIndex) < snapshot->Seats.size()) {
        auto it = d->SeatMap.find(static_cast<std::uint32_t>(snapshot->Seats[static_cast<std::size_t>(p.SeatIndex)].SeatNumber));
        if (it != d->SeatMap.end()) seat = it->second;
      }
      d->VoterSeats.push_back(seat);
    }
    d->CenterSeatingPlan();
    return true;
  }
  void FreeSeatView() override {
    if (!DisplayForm) return;
    DisplayForm->ClearSeatPlan();
    DisplayForm->VoteResultSeatingPaintBox->Invalidate();
  }
  void BlinkSeats(bool phase) override {
    if (!DisplayForm) return;
    // Entries are null for voters without a seat in this view. Of a seat's four objects, only
    // those marked as blinking are redrawn with the new phase.
    for (GEVrsSeat* seat : DisplayForm->VoterSeats)
      if (seat)
        for (int i = 0; i < 4; ++i)
          if (seat->Objects[i].Blink) seat->DrawObject(i, phase);
  }
};

// Lives as long as the program, so the pointer given out by PlugPrimaryVoteDisplay stays valid
// after the form is freed.
PrimaryVoteDisplay primaryVoteDisplay;
}  // namespace

void PlugPrimaryVoteDisplay() { SetVoteDisplay(&primaryVoteDisplay); }

TVoteDisplayTally DisplayTallyOf(const vote_tally& t, bool wholeWeights, int absent) {
  TVoteDisplayTally shown;
  shown.Yes = VoteWeightText(t.YesWeight, wholeWeights);
  shown.No = VoteWeightText(t.NoWeight, wholeWeights);
  shown.Abstain = VoteWeightText(t.AbstainWeight, wholeWeights);
  shown.Total = VoteWeightText(t.TotalWeight, wholeWeights);
  shown.Absent = IntToStr(absent);
  // The meters show shares of weight, not of heads: a single heavy voter moves them more than
  // several light ones.
  shown.YesPercent = VotePercent(t.YesWeight, t.TotalWeight);
  shown.NoPercent = VotePercent(t.NoWeight, t.TotalWeight);
  shown.AbstainPercent = VotePercent(t.AbstainWeight, t.TotalWeight);
  return shown;
}

void ShowTallyOnDisplay(const vote_tally& tally) {
  if (!DisplayForm || !MainForm) return;
  const SeatSnapshotPtr seats = SeatInfo().SeatInfo();
  // With 5 absent voters and 3 who have not voted this gives 8 when non-voters count as absent,
  // and 5 otherwise.
  const int absent = seats->AbsentVoterCount + (MainForm->NonVotingVotersAreAbsent ? tally.NotVoted : 0);
  primaryVoteDisplay.SetVoteListRedraw(false);
  primaryVoteDisplay.ShowTally(DisplayTallyOf(tally, SeatInfo().WholeVoteWeights, absent));
  primaryVoteDisplay.RepaintVoteList();
  primaryVoteDisplay.SetVoteListRedraw(true);
}

void ShowVoteTimeOnDisplay(int secondsLeft) {
  primaryVoteDisplay.SetTimeLeft(TMainForm::FormatMinutesSeconds(secondsLeft));
}
