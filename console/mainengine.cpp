// The calls the engine and the camera driver post into the main thread, and
// the call queue's 500 ms tick. Calls aimed at windows that do not exist yet
// end here without effect.
#include "cameras/VISCA_cameracontrol.h"
#include "cameras/camerasetng.h"
#include "console/BadReadings.h"
#include "console/DelegateUnitTest.h"
#include "console/ProgressBar.h"
#include "console/VoteDash.h"
#include "database/QRVote.h"
#include "console/PrintProgress.h"
#include "console/RollCallDash.h"
#include "console/EditVRSeating.h"
#include "console/main.h"
#include "console/maindisplay.h"
#include "engine/battstat.h"
#include "engine/confcont.h"
#include "platform/runtime/strings.h"

// Null while no seat plan is loaded; ShowVoteTally then updates the texts and leaves out the
// seats.
VoteSeatPlan* LoadedVoteSeatPlan = nullptr;

namespace {
constexpr int StrWaitingForStart = 1851;
}

// Turns one posted engine call into the matching method. What A1, A2 and Rows mean depends on the
// code: the list calls use a count and rows, the others at most two numbers. The camera form is
// asked first, and a call it takes goes no further.
void TMainForm::RunEngineCall(const EngineCall& call) {
  // The camera control takes the engine's camera calls.
  if (CameraSettingForm && CameraSettingForm->RunEngineCall(call)) return;
  switch (call.Code) {
    case EngineCallCode::SpeakerListAdded: SpeakerListAdded(call.A1, call.Rows); break;
    case EngineCallCode::SpeakerListReduced: SpeakerListReduced(call.A1, call.Rows); break;
    case EngineCallCode::ReplyListAdded: ReplyListAdded(call.A1, call.Rows); break;
    case EngineCallCode::ReplyListReduced: ReplyListReduced(call.A1, call.Rows); break;
    case EngineCallCode::ShowVoteTally: ShowVoteTally(); break;
    case EngineCallCode::ShowVoteTimeLeft: ShowVoteTimeLeft(); break;
    case EngineCallCode::VoteRoundEnded: VoteRoundEnded(call.A1, call.A2); break;
    case EngineCallCode::ChannelSpeakerChanged: ChannelSpeakerChanged(call.A1, call.A2); break;
    case EngineCallCode::ShowSpeakerTimedOut: ShowSpeakerTimedOut(call.A1); break;
    case EngineCallCode::EnableSpeakerTalkButtons: EnableSpeakerTalkButtons(); break;
    case EngineCallCode::EnableReplyTalkButtons: EnableReplyTalkButtons(); break;
    case EngineCallCode::BatteryRowChanged: BatteryRowChanged(call.A1, call.A2); break;
    case EngineCallCode::UnitReportReceived: UnitReportReceived(call.A1, call.A2); break;
    case EngineCallCode::BadVoteReadingAdded: BadVoteReadingAdded(call.A1, call.A2); break;
    case EngineCallCode::RefreshBadReadings: RefreshBadReadings(); break;
    case EngineCallCode::ShowBadReadingCount: ShowBadReadingCount(call.A1); break;
    case EngineCallCode::FinalRoundStarted: FinalRoundStarted(); break;
    case EngineCallCode::VoteEnableProgress: VoteEnableProgress(call.A1); break;
    case EngineCallCode::SoundSpeakingTimeWarning: SoundSpeakingTimeWarning(); break;
    case EngineCallCode::CentralUnitLineLost: CentralUnitLineLost(); break;
    default: break;  // camera calls without a camera control
  }
}

// The last argument tells RefreshList whether the list shrank; only a shrinking post with count 0
// shows the list as empty.
void TMainForm::SpeakerListAdded(int count, const DisplayRows& rows) { RefreshList(false, count, rows, false); }
void TMainForm::SpeakerListReduced(int count, const DisplayRows& rows) { RefreshList(false, count, rows, true); }
void TMainForm::ReplyListAdded(int count, const DisplayRows& rows) { RefreshList(true, count, rows, false); }
void TMainForm::ReplyListReduced(int count, const DisplayRows& rows) { RefreshList(true, count, rows, true); }

// ---------------------------------------------------------------- channels

void TMainForm::ChannelSpeakerChanged(int channel, int unit) {
  // Channels 1..3 and 4 for the platform; anything else is not a line.
  if (channel < 1 || channel > 4) return;
  // Lines are numbered from 1 in the post and from 0 in the window, so the platform's 4 becomes 3.
  ShowChannelSpeaker(channel - 1, static_cast<DWORD>(unit));
}

// Gives back both buttons that Talk switched off before it asked the engine for the floor.
void TMainForm::EnableSpeakerTalkButtons() {
  SpeakerListTalkButton->SetEnabled(true);
  SpeakerListPlatformTalkButton->SetEnabled(true);
}

void TMainForm::EnableReplyTalkButtons() {
  ReplyListTalkButton->SetEnabled(true);
  ReplyListPlatformTalkButton->SetEnabled(true);
}

// ---------------------------------------------------------------- votes

bool MainWindowVoteSide::EmphasizeManualVoteResult() const { return form_.EmphasizeManualVoteResult.load(); }
// Reads and clears the flag in one step. The tick sets it again, so a due refresh is taken at most
// once per tick, and a tick cannot get lost between a separate read and clear.
bool MainWindowVoteSide::TakeTallyRefreshDue() { return form_.TallyRefreshDue.exchange(false); }
// Texts wait here in arrival order until ApplyVoteRowTexts fetches them. For a row written twice
// the later text wins, as it is copied last.
void MainWindowVoteSide::SetVoteRowText(int row, const String& text) {
  std::lock_guard<std::mutex> hold(lock_);
  texts_.emplace_back(row, text);
}
VoterRollPtr MainWindowVoteSide::PinVoters() { return PinPresentVoters(SeatInfo()); }
void MainWindowVoteSide::SetWholeVoteWeights(bool whole) { SeatInfo().WholeVoteWeights = whole; }
// Hands over the whole batch and leaves an empty list under the same lock, so a text added
// meanwhile lands either in this batch or in the next.
std::vector<std::pair<int, String>> MainWindowVoteSide::TakeRowTexts() {
  std::lock_guard<std::mutex> hold(lock_);
  return std::exchange(texts_, {});
}

// Writes the waiting texts into both row buffers, then swaps the one shown, so neither buffer
// falls behind whichever is shown next. Row numbers count from 0 here; negative ones and those
// past a buffer's end are skipped. With nothing waiting, no swap takes place.
void TMainForm::ApplyVoteRowTexts() {
  const auto texts = voteSide_.TakeRowTexts();
  if (texts.empty()) return;
  for (const auto& [row, text] : texts)
    for (auto& rows : VoteRows)
      if (row >= 0 && static_cast<std::size_t>(row) < rows.size())
        CopyFixedText(rows[static_cast<std::size_t>(row)].VoteText, sizeof rows[0].VoteText,
                      showdelegateintable::TextChars, text);
  VoteRowsShown = static_cast<std::int16_t>(1 - VoteRowsShown);
}

void TMainForm::ClearVoteRowTexts() { voteSide_.TakeRowTexts(); }

namespace {
// The vote window's part of the posts: only while it is open.
TVoteDashForm* OpenVoteWindow() {
  return VoteDashForm && MainForm && MainForm->VoteWindowOpen ? VoteDashForm : nullptr;
}
}  // namespace

// Brings the vote window, the display and the seat plan up to the engine's tally. The waiting row
// texts go in first, even without a controller, so that the buffers hold them before the list is
// repainted.
void TMainForm::ShowVoteTally() {
  ApplyVoteRowTexts();
  if (!ConfController) return;
  // 1.
  TVoteDisplay& display = VoteDisplay();
  display.SetVoteListRedraw(false);
  vote_tally t;
  ConfController->GetVoteTally(t);
  const SeatSnapshotPtr snapshot = SeatInfo().SeatInfo();
  // 2.
  TVoteDashForm* w = OpenVoteWindow();
  if (w) {
    w->NumberOfVotesMadeShow->SetText(IntToStr(t.Voted));
    w->YesVotesShow->SetText(IntToStr(t.Yes));
    w->NoVotesShow->SetText(IntToStr(t.No));
    w->AbstainVotesShow->SetText(IntToStr(t.Abstain));
    if (t.FinalReading) {
      w->BadVoteReadingsShow->Font()->SetColor(static_cast<TColor>(0x0000FF));
      // With 40 present voters and the cursor at 28, 12 readings are left. The widening to signed
      // numbers keeps a cursor beyond the count from wrapping into a huge value.
      w->NumberOfFinalVoteReadingsLeftShow->SetText(IntToStr(static_cast<long long>(snapshot->PresentVoterCount) -
                                                         static_cast<long long>(t.VoterCursor)));
    }
  }
  // 3.-5.
  const bool whole = SeatInfo().WholeVoteWeights.load();
  const int absent = snapshot->AbsentVoterCount + (NonVotingVotersAreAbsent ? t.NotVoted : 0);
  display.ShowTally(DisplayTallyOf(t, whole, absent));
  if (w) w->AbsentVotesShow->SetText(IntToStr(absent));
  // 6.
  display.RepaintVoteList();
  display.SetVoteListRedraw(true);
  // 7.
  VoteSeatPlan* plan = LoadedVoteSeatPlan;
  if (SelectedViewID == 0 || !plan) return;
  const bool closedVote = ConfController->GetVoteType() == 1;
  // Voter i and plan entry i belong together. The smaller size bounds the loop, so 50 voters and a
  // plan of 48 entries stop at 48.
  const std::size_t voters = std::min(snapshot->PresentVoters.size(), plan->SeatCount());
  for (std::size_t i = 0; i < voters; ++i) {
    if (!plan->HasSeat(i)) continue;
    const SeatVoteState& v = snapshot->Vote(static_cast<std::size_t>(snapshot->PresentVoters[i].SeatIndex));
    // Loaded once, so all decisions for this seat use the same code even if a new vote arrives
    // meanwhile.
    const BYTE c = v.VoteCode.load();
    // In a closed vote the codes 1, 2 and 3 lead to the same call, so the plan shows that a voter
    // has voted but not how.
    if (closedVote) {
      if (c == 0) plan->SetOn(i, 255, false);
      else if (c <= 3) plan->SetOn(i, 255, true);
    } else {
      switch (c) {
        case 0: plan->SetOn(i, 2, false); break;
        case 1: plan->SetOn(i, 2, true); break;
        case 2: plan->SetOn(i, 3, true); break;
        case 3: plan->SetOn(i, 1, true); break;
        default: break;
      }
    }
    // A bad reading makes object 0 blink. Otherwise it is off only for a voter without a vote
    // while non-voters count as absent: code 0 then gives !true || false.
    if (v.BadReading.load())
      plan->SetBlink(i, 0, true);
    else
      plan->SetOn(i, 0, !NonVotingVotersAreAbsent || c != 0);
  }
}

void TMainForm::ShowVoteTimeLeft() {
  if (!ConfController) return;
  vote_tally t;
  ConfController->GetVoteTally(t);
  const String text = FormatMinutesSeconds(std::max(t.SecondsLeft, 0));
  if (TVoteDashForm* w = OpenVoteWindow()) w->VoteTimeLeftShow->SetText(text);
  VoteDisplay().SetTimeLeft(text);
}

void TMainForm::VoteRoundEnded(int round, int result) {
  ApplyVoteRowTexts();
  TVoteDashForm* w = OpenVoteWindow();
  if (!w || !ConfController) return;
  // An aborted vote's end that comes after the next vote started is not that
  // vote's end: it would clear it and enable the units over its votes.
  if (round != ConfController->VoteRound()) return;
  w->VoteFinished(static_cast<BYTE>(result));
}

void TMainForm::RefreshBadReadings() {
  ApplyVoteRowTexts();
  if (HandleBadReadingsForm && HandleBadReadingsForm->BadReadingShowStringGrid->Tag != 0)
    HandleBadReadingsForm->EnableResolutionButtons(true);
}

void TMainForm::ShowBadReadingCount(int count) {
  TVoteDashForm* w = OpenVoteWindow();
  if (!w) return;
  w->BadVoteReadingsShow->SetText(IntToStr(count));
  w->HandleBadReadingsButton->SetEnabled(count != 0);
}

void TMainForm::FinalRoundStarted() {
  if (TVoteDashForm* w = OpenVoteWindow()) w->VoteDoneButton->SetEnabled(false);
}

void TMainForm::VoteEnableProgress(int enabled) {
  if (!ProgressBarForm) return;
  ProgressBarForm->ProgressBar->IncPartsByOne();
  // The bar goes once the posted number reaches the present voters: with 30 present, 29 returns
  // here and 30 closes it.
  if (enabled < static_cast<int>(SeatInfo().SeatInfo()->PresentVoterCount)) return;
  if (ProgressBarForm->Owner() == this && VoteDashForm) VoteDashForm->VoteInfoEdit->SetText(LoadStr(StrWaitingForStart));
  ProgressBarForm->Hide();
  delete ProgressBarForm;
  // Cleared so that later progress posts stop at the first test instead of reaching the deleted
  // form.
  ProgressBarForm = nullptr;
}

void TMainForm::BadVoteReadingAdded(int voter, int count) {
  ApplyVoteRowTexts();
  // A reading posted before the vote mode ended finds the dialog gone.
  TVoteDashForm* w = OpenVoteWindow();
  if (!w || !HandleBadReadingsForm) return;
  // The voter is stored before the dialog adds its row, so the list already holds the voter while
  // the row is made.
  BadReadingVoters.push_back(static_cast<DWORD>(voter));
  w->BadVoteReadingsShow->SetText(IntToStr(count));
  if (HandleBadReadingsForm->AddBadReadingRow()) w->HandleBadReadingsButton->SetEnabled(true);
}

void TMainForm::UnitReportReceived(int unit, int level) {
  if (RollCallDashForm && RollCallDashForm->Mode != 0) RollCallDashForm->UnitReported(static_cast<std::uint32_t>(unit));
  if (DelegateUnitTestForm) DelegateUnitTestForm->UnitReport(static_cast<std::uint32_t>(unit), level);
}

void TMainForm::BatteryRowChanged(int row, int rowCount) {
  if (BattStatForm) BattStatForm->BatteryRowChanged(row, rowCount);
}

// ---------------------------------------------------------------- sound, cameras

void TMainForm::SoundSpeakingTimeWarning() {
  if (SoundDeviceCount == 0 || !MediaPlayer->IsOpen()) {
    MessageBeep(0);
    return;
  }
  // While a warning is still sounding, another is dropped. The flag falls before Play starts and
  // rises again if Play fails; without that, one failed start would silence the later warnings.
  if (!WarningSoundIdle) return;
  WarningSoundIdle = false;
  if (!MediaPlayer->Play()) {
    WarningSoundIdle = true;
    MessageBeep(0);
  }
}

void TMainForm::CameraNotify(int kind, int data, const SynchData& notification) {
  if (!CameraSettingForm || !notification) return;
  const auto& n = *static_cast<const camera_notification*>(notification.get());
  // A camera number outside the bus's range is not stored anywhere.
  const int camera = kind == 4 ? data / 256 : n.Camera;
  // For kind 4 the number is the high part of data, so 770 means camera 3; kinds 5 and 6 take it
  // from the notification. Other kinds pass without this check.
  if ((kind == 4 || kind == 5 || kind == 6) && (camera < 1 || camera > visca::MaxCameras)) return;
  CameraSettingForm->CameraNotifyCall(kind, data, notification);
}

// ---------------------------------------------------------------- the tick

void TMainForm::SynchTimerTick() {
  // 1.
  if (RollCallDashForm) RollCallDashForm->TickStep();
  // 2.
  if (EditVRSeatingForm) EditVRSeatingForm->BlinkSeatSymbols();
  // 3.
  if (VoteDashForm && VoteDashForm->Visible()) VoteDashForm->BlinkSeatSymbols();
  // 4.
  testTickToggle_ = !testTickToggle_;
  // The toggle lets every second tick through, so at 500 ms a tick this step runs once a second.
  if (testTickToggle_ && DelegateUnitTestForm) DelegateUnitTestForm->TickStep();
  // 5.
  TallyRefreshDue = true;
}

void TMainForm::ApplicationMessage(TMessage& Msg, bool& Handled) {
  // A report asks for its print progress to be shown; with no print running
  // the request is swallowed.
  if (Msg.Msg == WM_USER) {
    RefreshPrintProgress();
    Handled = true;
    return;
  }
  // Messages left unhandled go on to the normal dispatch.
  Handled = false;
}
