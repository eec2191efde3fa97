// The vote window's writes into the delegate table: the voters' seat numbers
// at opening, each voter's vote text after a finished vote, and both cleared
// at closing.
#include "console/VoteDash.h"

#include <algorithm>
#include <map>

#include "console/ProgressBar.h"
#include "console/VoteDashParts.h"
#include "console/main.h"
#include "database/DataModule1.h"
#include "engine/confcont.h"
#include "platform/runtime/strings.h"

using namespace votedash;

// ---------------------------------------------------------------- the delegate table

bool TVoteDashForm::StoreSeatNumbers() {
  if (!DM1 || !DM1->DelegateTable->Active()) return false;
  const SeatSnapshotPtr snap = SeatInfo().SeatInfo();
  std::map<std::int32_t, std::int32_t> seats;
  for (std::int32_t index : snap->Voters) {
    const seatinfo& s = snap->Seats.at(static_cast<std::size_t>(index));
    seats.emplace(s.DelegateID, s.SeatNumber);  // the first seat of a delegate counts
  }
  NewProgress(MainForm, DM1->DelegateCount(), LoadStr(StrVoteDashUpdatingDatabase));
  String error;
  const bool ok = DM1->WriteVoteSeatNumbers(seats, [] {
    if (ProgressBarForm) ProgressBarForm->ProgressBar->IncPartsByOne();
  }, &error);
  FreeProgress();
  if (!ok) lastStoreError_ = error;
  return ok;
}

bool TVoteDashForm::StoreVoteResults() {
  if (!DM1 || !DM1->DelegateTable->Active() || !ConfController || !MainForm) return false;
  const SeatSnapshotPtr snap = SeatInfo().SeatInfo();
  std::map<std::int32_t, String> texts;
  for (std::int32_t index : snap->Voters) {
    const seatinfo s = snap->Seat(static_cast<std::size_t>(index));
    if (texts.count(s.DelegateID)) continue;  // the first seat of a delegate counts
    String text;
    if (!s.PresentAndVoting || (MainForm->NonVotingVotersAreAbsent && s.VoteCode == 0)) {
      text = ConfController->VoteText[VoteTextAbsent];
    } else {
      text = ConfController->VoteText[std::min<int>(s.VoteCode, 3)];
      if (s.ManualVote && MainForm->EmphasizeManualVoteResult) text = VoteUpperCase(text);
    }
    texts.emplace(s.DelegateID, text);
  }
  String error;
  const bool ok = DM1->WriteVoteResults(texts, &error);
  if (!ok) lastStoreError_ = error;
  return ok;
}

// Every row holding scratch values is cleared, not only the voters': a row
// left by a session that was killed would otherwise keep its seat number.
void TVoteDashForm::ClearVoteResults() {
  if (!DM1 || !DM1->DelegateTable->Active()) return;
  NewProgress(this, DM1->DelegateCount(), LoadStr(StrVoteDashUpdatingDatabase));
  String error;
  const bool ok = DM1->ClearVoteScratch([] {
    if (ProgressBarForm) ProgressBarForm->ProgressBar->IncPartsByOne();
  }, &error);
  FreeProgress();
  if (!ok) ShowMainMessage(Format(LoadStr(StrStoreFailed).c_str(), error.c_str()), mainmessage::IconStop, mainmessage::ButtonsOK, 0);
}
