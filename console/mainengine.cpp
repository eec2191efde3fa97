// The calls the engine and the camera driver post into the main thread, and
// the call queue's 500 ms tick. Calls aimed at windows that do not exist yet
// end here without effect.
#include "cameras/VISCA_cameracontrol.h"
#include "cameras/camerasetng.h"
#include "console/DelegateUnitTest.h"
#include "console/PrintProgress.h"
#include "console/RollCallDash.h"
#include "console/main.h"
#include "engine/battstat.h"
#include "engine/confcont.h"
#include "platform/runtime/strings.h"

VoteSeatPlan* LoadedVoteSeatPlan = nullptr;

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
    case EngineCallCode::VoteRoundEnded: VoteRoundEnded(); break;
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
    default: break;  // camera calls without a camera control
  }
}

void TMainForm::SpeakerListAdded(int count, const DisplayRows& rows) { RefreshList(false, count, rows, false); }
void TMainForm::SpeakerListReduced(int count, const DisplayRows& rows) { RefreshList(false, count, rows, true); }
void TMainForm::ReplyListAdded(int count, const DisplayRows& rows) { RefreshList(true, count, rows, false); }
void TMainForm::ReplyListReduced(int count, const DisplayRows& rows) { RefreshList(true, count, rows, true); }

// ---------------------------------------------------------------- channels

void TMainForm::ChannelSpeakerChanged(int channel, int unit) {
  // Channels 1..3 and 4 for the platform; anything else is not a line.
  if (channel < 1 || channel > 4) return;
  ShowChannelSpeaker(channel - 1, static_cast<DWORD>(unit));
}

void TMainForm::EnableSpeakerTalkButtons() {
  SpeakerListTalkButton->SetEnabled(true);
  SpeakerListPlatformTalkButton->SetEnabled(true);
}

void TMainForm::EnableReplyTalkButtons() {
  ReplyListTalkButton->SetEnabled(true);
  ReplyListPlatformTalkButton->SetEnabled(true);
}

// ---------------------------------------------------------------- votes

void TMainForm::ShowVoteTally() {
  // The vote window's and the primary display's fields come with those
  // windows; the seat plan is served here while one is loaded.
  VoteSeatPlan* plan = LoadedVoteSeatPlan;
  if (SelectedViewID == 0 || !plan || !ConfController) return;
  SeatSnapshotPtr snapshot = SeatInfo().SeatInfo();
  const bool closedVote = ConfController->GetVoteType() == 1;
  const std::size_t voters = std::min(snapshot->PresentVoters.size(), plan->SeatCount());
  for (std::size_t i = 0; i < voters; ++i) {
    if (!plan->HasSeat(i)) continue;
    const SeatVoteState& v = snapshot->Vote(static_cast<std::size_t>(snapshot->PresentVoters[i].SeatIndex));
    const BYTE c = v.VoteCode.load();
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
    if (v.BadReading.load())
      plan->SetBlink(i, 0, true);
    else
      plan->SetOn(i, 0, !NonVotingVotersAreAbsent || c != 0);
  }
}

void TMainForm::ShowVoteTimeLeft() {}      // the vote window and the primary display
void TMainForm::VoteRoundEnded() {}        // the vote window
void TMainForm::RefreshBadReadings() {}    // the bad-readings dialog
void TMainForm::ShowBadReadingCount(int) {}  // the vote window
void TMainForm::FinalRoundStarted() {}     // the vote window
void TMainForm::VoteEnableProgress(int) {}  // the progress window
void TMainForm::UnitReportReceived(int unit, int level) {
  if (RollCallDashForm && RollCallDashForm->Mode != 0) RollCallDashForm->UnitReported(static_cast<std::uint32_t>(unit));
  if (DelegateUnitTestForm) DelegateUnitTestForm->UnitReport(static_cast<std::uint32_t>(unit), level);
}

void TMainForm::BatteryRowChanged(int row, int rowCount) {
  if (BattStatForm) BattStatForm->BatteryRowChanged(row, rowCount);
}

void TMainForm::BadVoteReadingAdded(int voter, int) {
  BadReadingVoters.push_back(static_cast<DWORD>(voter));
}

// ---------------------------------------------------------------- sound, cameras

void TMainForm::SoundSpeakingTimeWarning() {
  if (SoundDeviceCount == 0 || !MediaPlayer->IsOpen()) {
    MessageBeep(0);
    return;
  }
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
  if ((kind == 4 || kind == 5 || kind == 6) && (camera < 1 || camera > visca::MaxCameras)) return;
  CameraSettingForm->CameraNotifyCall(kind, data, notification);
}

// ---------------------------------------------------------------- the tick

void TMainForm::SynchTimerTick() {
  // 1.
  if (RollCallDashForm) RollCallDashForm->TickStep();
  // 2.-4. The seat-plan editor's and the vote window's blinking and the unit
  // test's time-outs belong to those windows.
  testTickToggle_ = !testTickToggle_;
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
  Handled = false;
}
