// The vote window's reports: the short or the full result of the vote's
// type, printed from its menu or automatically after a finished vote.
#include "console/VoteDash.h"

#include "database/DataModule1.h"
#include "database/QRFrame.h"
#include "database/QRVote.h"

// Item index 1 of VoteType selects the closed reports, while index 0, or -1 for no selection,
// falls through to the open ones.
TQuickRep* TVoteDashForm::CreateReport(bool full, TComponent* owner) const {
  const bool secret = VoteType->ItemIndex() == 1;
  if (secret) {
    if (full) return new TFullVoteClosedQuickReport(owner);
    return new TShortVoteClosedQuickReport(owner);
  }
  if (full) return new TFullVoteQuickReport(owner);
  return new TShortVoteQuickReport(owner);
}

// Create captures this, so the form must outlive the job; no report object exists until that
// callback runs. Walked is null when there is no data module.
TReportJob TVoteDashForm::ReportJob(bool full) {
  TReportJob job;
  job.Window = this;
  job.Owner = Owner();
  job.Walked = DM1 ? DM1->DelegateTable : nullptr;
  job.WaitAfter = true;
  job.Create = [this, full](TComponent* owner) { return CreateReportFor(full, owner); };
  job.FileName = ResultFileName(full);
  return job;
}

TQuickRep* TVoteDashForm::CreateReportFor(bool full, TComponent* owner) const { return CreateReport(full, owner); }

bool TVoteDashForm::PrintResult(bool full) { return PrintReportJob(ReportJob(full)); }

// ResultPrinted is set only when PrintReportJob returns true; a failed print leaves the flag as it
// was, so an earlier success is not forgotten.
void TVoteDashForm::ShortVoteResultPopupMenuClick(TObject*) {
  if (PrintResult(false)) ResultPrinted = true;
}

void TVoteDashForm::LongVoteResultPopupMenuClick(TObject*) {
  if (PrintResult(true)) ResultPrinted = true;
}

// Only the tick changes here; clicking prints nothing.
void TVoteDashForm::PrintShortAutomaticPopupMenuClick(TObject*) {
  PrintShortAutomaticPopupMenu->SetChecked(!PrintShortAutomaticPopupMenu->Checked());
}
void TVoteDashForm::PrintLongAutomaticPopupMenuClick(TObject*) {
  PrintLongAutomaticPopupMenu->SetChecked(!PrintLongAutomaticPopupMenu->Checked());
}
