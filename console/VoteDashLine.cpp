// The vote window on the line to the central unit: the enabling only on a
// line the engine controls, the note that says why nothing is enabled or
// why the vote failed, the enabling again once the line is back, and the
// end of an enabling that the engine left by itself.
#include "console/VoteDash.h"

#include <algorithm>

#include "console/ProgressBar.h"
#include "console/VoteDashParts.h"
#include "console/main.h"
#include "engine/confcont.h"
#include "engine/vclsynch.h"
#include "platform/runtime/strings.h"

using namespace votedash;

bool TVoteDashForm::LineUp() const { return ConfController && ConfController->LineUp(); }

void TVoteDashForm::EnableWithProgress(TComponent* owner) {
  if (!LineUp()) {
    // A vote's failure stays told until the next start.
    if (lineNote_ != LineNoteKind::VoteFailed) ShowLineNote(LineNoteKind::NoLine);
    return;
  }
  NewProgress(owner, static_cast<int>(SeatInfo().SeatInfo()->PresentVoterCount), String());
  StartEnabling();
}

void TVoteDashForm::ShowLineNote(LineNoteKind kind) {
  lineNote_ = kind;
  LineNote->Font()->SetColor(static_cast<TColor>(0x0000FF));
  LineNote->SetCaption(kind == LineNoteKind::NoLine       ? LoadStr(StrEnableNoLine)
                       : kind == LineNoteKind::VoteFailed ? LoadStr(StrVoteLineLost)
                                                          : String());
}

void TVoteDashForm::LineBack() {
  if (!Visible() || !MainForm || !MainForm->VoteWindowOpen) return;
  if (lineNote_ == LineNoteKind::NoLine) ShowLineNote(LineNoteKind::None);
  // A vote or a finished result keeps the units as they are; the clear
  // enables them again.
  if (enablingRuns_ || ProgressBarForm || VoteStarted || ClearVoteSystemButton->Enabled()) return;
  if (!ConfController || ConfController->GetVoteState() != vsIdle) return;
  EnableWithProgress(this);
}

// The engine left its enabling rounds by itself. Whatever the result the
// progress window goes, so "Rösta" can start the vote with the units enabled
// so far; a link error is told with their number rather than left silent.
void TVoteDashForm::EnablingEnded() {
  enablingRuns_ = false;
  enablingWatch_->SetEnabled(false);
  // The progress the engine posted before it stopped counts first.
  if (CallQueueThread) CallQueueThread->RunQueued();
  vote_tally t;
  ConfController->GetVoteTally(t);
  const DWORD present = SeatInfo().SeatInfo()->PresentVoterCount;
  // A progress window still up means the first round was not completed.
  const DWORD enabled = ProgressBarForm ? std::min<DWORD>(t.VoterCursor, present) : present;
  FreeProgress();
  if (t.Result != vrIncomplete) return;
  if (t.EndedByLostLine) {
    // The main window tells of the lost line; here only what it means for
    // the vote, which stays in view.
    if (lineNote_ != LineNoteKind::VoteFailed) ShowLineNote(LineNoteKind::NoLine);
    return;
  }
  VoteInfoEdit->SetText(LoadStr(StrWaiting));
  ShowMainMessage(Format(LoadStr(StrEnablingBroken).c_str(), static_cast<int>(enabled), static_cast<int>(present)),
                  mainmessage::IconWarning, mainmessage::ButtonsOK, 0);
}
