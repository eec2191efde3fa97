#include "console/maindisplay.h"

#include "console/ConferenceDash.h"
#include "console/display.h"
#include "console/main.h"
#include "console/mainwindows.h"
#include "controls/ec/ecmeter.h"
#include "controls/ec/ectable.h"
#include "engine/confvote.h"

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
      failedPath.clear();
    } catch (...) {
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
}

void FreePrimaryDisplay() {
  delete DisplayForm;
  DisplayForm = nullptr;
}

void ShowTallyOnDisplay(const vote_tally& tally) {
  TDisplayForm* d = DisplayForm;
  if (!d || !MainForm) return;
  d->VoteListTable->SetAllowRedraw(false);
  // Weights: whole when every weight is whole, else three decimals.
  const int decimals = SeatInfo().WholeVoteWeights ? 0 : 3;
  auto weight = [decimals](float w) { return FloatToStrF(w, ffFixed, 7, decimals); };
  d->VoteHeaderNoVoteWeightLabel->SetCaption(weight(tally.NoWeight));
  d->SummaryNoVoteResult->SetCaption(weight(tally.NoWeight));
  d->VoteHeaderYesVoteWeightLabel->SetCaption(weight(tally.YesWeight));
  d->SummaryYesVoteResult->SetCaption(weight(tally.YesWeight));
  d->VoteHeaderAbstainVoteWeightLabel->SetCaption(weight(tally.AbstainWeight));
  d->SummaryAbstainVoteResult->SetCaption(weight(tally.AbstainWeight));
  d->TotalVoteWeightLabel->SetCaption(weight(tally.TotalWeight));
  const SeatSnapshotPtr seats = SeatInfo().SeatInfo();
  const int absent = seats->AbsentVoterCount + (MainForm->NonVotingVotersAreAbsent ? tally.NotVoted : 0);
  d->SummaryAbsentVoteResult->SetCaption(IntToStr(absent));
  d->NoVoteEcMeter->SetPercent(VotePercent(tally.NoWeight, tally.TotalWeight));
  d->AbstainVoteEcMeter->SetPercent(VotePercent(tally.AbstainWeight, tally.TotalWeight));
  d->YesVoteEcMeter->SetPercent(VotePercent(tally.YesWeight, tally.TotalWeight));
  d->VoteListTable->InvalidateColumn(1);
  d->VoteListTable->SetAllowRedraw(true);
}

void ShowVoteTimeOnDisplay(int secondsLeft) {
  if (!DisplayForm) return;
  const String text = TMainForm::FormatMinutesSeconds(secondsLeft);
  DisplayForm->VoteTimeLeftLabel->SetCaption(text);
  DisplayForm->VoteShowTimeTimeLabel->SetCaption(text);
  // The time page's label sizes itself to its text and stays centred.
  DisplayForm->ShowVoteTimePanelResize(nullptr);
}
