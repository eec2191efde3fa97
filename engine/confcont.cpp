#include "engine/confcont.h"

#include <algorithm>
#include <chrono>
#include <mutex>

#include "engine/regstri.h"
#include "engine/vclsynch.h"
#include "platform/runtime/mainthread.h"
#include "platform/runtime/strings.h"

ConferenceController* ConfController = nullptr;

namespace {
// A main-thread wait for a request: long enough for a pass in which every
// exchange with the central unit times out, short enough never to hang.
constexpr DWORD RequestWaitBound = 10000;
// The loop looks at a stop request before each exchange, so a pass ends
// within about two reply time-outs.
constexpr DWORD StopWaitBound = 5000;
constexpr DWORD ReplyTimeout = 2000;
constexpr BYTE AnyType = 0x55;
constexpr BYTE AckType = 0x02;
// After a long stall the countdowns are caught up by at most this many steps.
constexpr DWORD MaxCatchUpTicks = 100;
// Passes follow each other at most this often (a pass whose step failed at
// once must not spin); while running, at every poll's time and, while
// something counts in 100 ms steps, at every step. Idle, the loop only wakes
// when handed work.
constexpr DWORD MinRestMs = 10, NoRest = 0xFFFFFFFF;

// A posted engine call carries itself (code, arguments and rows) as the
// queue's data block.
void RunPostedEngineCall(void* host, std::int32_t, std::int32_t, const SynchData& data) {
  static_cast<EngineHost*>(host)->RunEngineCall(*std::static_pointer_cast<const EngineCall>(data));
}

String ClockText() {
  DateTimeParts p = DecodeDateTime(Now());
  return Format("%02d:%02d:%02d", p.hour, p.minute, p.second);
}
}  // namespace

ConferenceController::ConferenceController(EngineHost& host, const EngineSeats& seats,
                                           sercomm& link, central_unit_information& info)
    : TThread(true), host_(host), seats_(seats), link_(link), info_(info) {
  post_ = [this](const EngineCall& call) {
    // Without a call queue (a test driving the passes itself) the caller is
    // the main thread.
    if (!CallQueueThread) {
      host_.RunEngineCall(call);
      return true;
    }
    return CallQueueThread->PostCall(call.A1, call.A2, TSynchMethod{&RunPostedEngineCall, &host_},
                                     std::make_shared<const EngineCall>(call));
  };
  waitStep_ = [] { SleepRunningQueuedCalls(10); };
  clock_ = [] { return GetTickCount(); };
  lastTick_ = lastClock_ = clock_();
  channels_init(channels_);
  channels_set_open_timeout(channels_, 20);
  for (int n = 0; n < 3; ++n) {
    String name = regstri::BlockChannel_ + IntToStr(n + 1);
    try {
      if (SettingsRegistry && SettingsRegistry->ValueExists(name))
        blockedBySetting_[n] = SettingsRegistry->ReadInteger(name) != 0;
    } catch (const Exception&) {
      blockedBySetting_[n] = false;  // a value of another kind blocks nothing
    }
  }
  static const int voteTexts[6] = {50, 51, 52, 53, 3361, 3360};
  for (int i = 0; i < 6; ++i) VoteText[i] = LoadStr(voteTexts[i]);
}

ConferenceController::~ConferenceController() {
  Terminate();
  WaitFor();
}

void ConferenceController::Wake() {
  {
    std::lock_guard<std::mutex> hold(restLock_);
    woken_ = true;
  }
  restCv_.notify_all();
}

void ConferenceController::Terminate() {
  TThread::Terminate();
  Wake();
}

// ---------------------------------------------------------------- driving

void ConferenceController::SetPoster(Poster post) { post_ = std::move(post); }
void ConferenceController::SetWaitStep(std::function<void()> step) { waitStep_ = std::move(step); }
void ConferenceController::SetClock(std::function<DWORD()> clock) {
  clock_ = std::move(clock);
  lastTick_ = lastClock_ = clock_();
}
void ConferenceController::DriveByHand() { handDriven_ = true; }

bool ConferenceController::Serving() const {
  return handDriven_ || (!Suspended() && !Finished());
}

bool ConferenceController::WaitServed(const std::atomic<bool>& flag, DWORD boundMs, bool pump) {
  const DWORD start = GetTickCount();
  while (flag.load(std::memory_order_acquire)) {
    if (GetTickCount() - start >= boundMs) return false;
    waitStep_();
    if (pump && IsMainThread()) ProcessPendingEvents();
  }
  return true;
}

void ConferenceController::Execute() {
  while (!Terminated()) {
    RunPass();
    // A vote pass that enabled or read units has waited on the line already;
    // pausing after it only stretches the vote.
    if (!votePassWorked_) Rest();
  }
}

bool ConferenceController::StepsCount() {
  if (host_.VoteWindowOpen() || CameraFollowing) return true;
  {
    std::lock_guard<TCriticalSection> hold(platformLock_);
    if (platformOwner_ != 0 || platformTimeLeft_ > 0) return true;
  }
  std::lock_guard<TCriticalSection> hold(channelsLock_);
  for (const microphone_channel& c : channels_.Channel)
    if (c.State != 0 || c.Timer > 0 || c.TimeLeft > 0) return true;
  return false;
}

DWORD ConferenceController::RestMs() {
  if (!running_) return NoRest;
  if (host_.VoteWindowOpen() && vote_.GetVoteState() != vsIdle) return MinRestMs;
  // With nothing counting, a step skipped changes nothing: AdvanceClock makes
  // it up at the next pass.
  DWORD rest = NoRest;
  if (StepsCount()) {
    const DWORD sinceTick = clock_() - lastTick_;
    rest = sinceTick >= 100 ? 0 : 100 - sinceTick;
  }
  const DWORD running = RunningTime();
  for (DWORD due : {dueRequestPoll_, dueChannelStatus_, dueCUSettings_}) {
    const std::int32_t until = static_cast<std::int32_t>(due - running);
    rest = std::min<DWORD>(rest, until > 0 ? static_cast<DWORD>(until) : 0);
  }
  return std::max(rest, MinRestMs);
}

void ConferenceController::Rest() {
  const DWORD ms = RestMs();
  std::unique_lock<std::mutex> hold(restLock_);
  if (ms == NoRest)
    restCv_.wait(hold, [this] { return woken_ || Terminated(); });
  else
    restCv_.wait_for(hold, std::chrono::milliseconds(ms), [this] { return woken_ || Terminated(); });
  woken_ = false;
}

DWORD ConferenceController::RunningTime() {
  const DWORD now = clock_();
  // Running time only grows between two readings that both found control on,
  // so the first poll and status come their full interval after enabling.
  const bool running = running_;
  if (running && wasRunning_) runningMs_ += now - lastClock_;
  wasRunning_ = running;
  lastClock_ = now;
  return runningMs_;
}

void ConferenceController::AdvanceClock() {
  RunningTime();
  const DWORD now = lastClock_;
  const DWORD due = (now - lastTick_) / 100;
  ticked_ = due > 0;
  const DWORD steps = due < MaxCatchUpTicks ? due : MaxCatchUpTicks;
  // Each step carries the time it fell due, so the vote can tell the steps
  // made up after a wait from those of its own time.
  for (DWORD i = 0; i < steps; ++i) {
    if (!running_) break;
    StepTimers();
    vote_.TickAt(lastTick_ + (due - steps + i + 1) * 100);
  }
  lastTick_ += due * 100;
}

void ConferenceController::TimerTick() {
  if (!running_) return;
  StepTimers();
  vote_.Tick();
}

void ConferenceController::StepTimers() {
  {
    std::lock_guard<TCriticalSection> hold(channelsLock_);
    channels_countdown(channels_);
  }
  {
    std::lock_guard<TCriticalSection> hold(platformLock_);
    if (platformTimeLeft_ > 0 && --platformTimeLeft_ == 0) platformExpired_ = true;
  }
}

void ConferenceController::RunPass() {
  votePassWorked_ = false;
  AdvanceClock();
  // A lost line is told once, and again only after the link has started
  // on a line anew.
  const bool lost = link_.LineDropped();
  if (lost && !lineLostTold_) Post(EngineCallCode::CentralUnitLineLost);
  lineLostTold_ = lost;
  // A vote on the lost line ends now, whether or not control is still on:
  // once it is off no vote step would ever come.
  if (lost) vote_.EndOnLostLine();
  // A talk request names a table row; once the vote window is open the list
  // it was chosen from is gone.
  if (host_.VoteWindowOpen()) DropTalkRequests();
  if (running_) RunningSteps();
  ServeRequests();
}

// ---------------------------------------------------------------- settings

bool ConferenceController::SetSpeakerListControl(unsigned mode, bool privilegedAutomatic,
                                                 bool validateOnly) {
  if (mode > 1) return false;
  if (validateOnly) return true;
  listControl_ = static_cast<BYTE>(mode);
  privilegedAutomatic_ = privilegedAutomatic;
  host_.SetStatusPanelText(0, LoadStr(1800 + static_cast<int>(mode)));
  settingsChanged_ = true;
  Wake();
  return true;
}

bool ConferenceController::SetChairmanMode(unsigned mode, bool validateOnly) {
  if (mode > 2) return false;
  if (validateOnly) return true;
  chairmanMode_ = static_cast<BYTE>(mode);
  channels_set_mode(channels_, static_cast<int>(mode));
  host_.SetStatusPanelText(1, LoadStr(1820 + static_cast<int>(mode)));
  settingsChanged_ = true;
  Wake();
  return true;
}

bool ConferenceController::SetChairmanUnit(unsigned unit, bool validateOnly) {
  if (unit > 0xFFFFFF) return false;
  if (validateOnly) return true;
  chairmanUnit_ = unit;
  channels_.ChairmanUnit = unit;
  settingsChanged_ = true;
  Wake();
  return true;
}

bool ConferenceController::SetPriorityUnit(unsigned unit, bool validateOnly) {
  if (unit > 0xFFFFFF) return false;
  if (validateOnly) return true;
  priorityUnit_ = unit;
  channels_.PriorityUnit = unit;
  settingsChanged_ = true;
  Wake();
  return true;
}

bool ConferenceController::SetVoteMode(unsigned mode, bool validateOnly) {
  if (mode > 1) return false;
  if (validateOnly) return true;
  voteMode_ = static_cast<BYTE>(mode);
  settingsChanged_ = true;
  Wake();
  return true;
}

bool ConferenceController::SetVoteType(unsigned type, bool validateOnly) {
  if (type > 1) return false;
  if (!validateOnly) voteType_ = static_cast<BYTE>(type);
  return true;
}

bool ConferenceController::SetSpeakerListSize(unsigned size, bool validateOnly) {
  if (size > 511) return false;
  if (!validateOnly) speakerListSize_ = static_cast<WORD>(size);
  return true;
}

bool ConferenceController::SetReplyListSize(unsigned size, bool validateOnly) {
  if (size > 63) return false;
  if (!validateOnly) replyListSize_ = static_cast<WORD>(size);
  return true;
}

bool ConferenceController::SetSpeakerTimeForewarning(unsigned seconds, bool validateOnly) {
  // Kept in 16 bits of tenths: more would wrap to a much shorter warning.
  if (seconds > 6553) return false;
  if (!validateOnly) forewarning_ = static_cast<WORD>(seconds * 10);
  return true;
}

bool ConferenceController::SetReplyFunction(unsigned function, bool validateOnly) {
  if (function > 1) return false;
  if (validateOnly) return true;
  replyFunction_ = static_cast<BYTE>(function);
  settingsChanged_ = true;
  Wake();
  return true;
}

bool ConferenceController::SetNumberOfConcSpeakers(unsigned index, bool validateOnly) {
  if (index > 2) return false;
  if (validateOnly) return true;
  concIndex_ = static_cast<BYTE>(index);
  channels_set_count(channels_, static_cast<int>(index) + 1);
  settingsChanged_ = true;
  Wake();
  return true;
}

bool ConferenceController::SetVoteTime(unsigned seconds, bool validateOnly) {
  if (seconds > 1800) return false;
  if (!validateOnly) voteTime_ = static_cast<WORD>(seconds);
  return true;
}

void ConferenceController::SetUseSpeakerTimeWarning(bool on) { warningOn_ = on; }
void ConferenceController::SetSpeakerTimeWarningSound(const String& file) {
  std::lock_guard<TCriticalSection> hold(soundLock_);
  warningSound_ = file;
}
String ConferenceController::GetSpeakerTimeWarningSound() const {
  std::lock_guard<TCriticalSection> hold(soundLock_);
  return warningSound_;
}
void ConferenceController::SetInterruptSpeakerAutomatically(bool on) { interrupt_ = on; }
void ConferenceController::SetLimitReplyTime(bool on) { limitReplyTime_ = on; }
void ConferenceController::SetSpeakerListLock(bool locked) { speakerListLocked_ = locked; }
void ConferenceController::SetReplyListLock(bool locked) { replyListLocked_ = locked; }

void ConferenceController::GetSpeakerListControl(BYTE& mode, bool& privilegedAutomatic) const {
  mode = listControl_;
  privilegedAutomatic = privilegedAutomatic_;
}

// ---------------------------------------------------------------- control

void ConferenceController::EnableControl() {
  // Also withdraws a stop that a disable gave up waiting for.
  std::lock_guard<TCriticalSection> hold(controlLock_);
  stopRequested_ = false;
  running_ = true;
  Wake();
}

void ConferenceController::AskEnd() {
  link_.RaiseCut(endAsked_);
  Wake();
}

bool ConferenceController::DisableControl() {
  {
    std::lock_guard<TCriticalSection> hold(controlLock_);
    if (!running_ || !Serving()) return true;
    stopRequested_ = true;
  }
  Wake();
  return WaitServed(stopRequested_, StopWaitBound);
}

void ConferenceController::GetChannelStatus(BYTE status[10]) const {
  for (int n = 0; n < 3; ++n) {
    status[n * 3] = channels_is_blocked(channels_, n + 1) ? 1 : 0;
    status[n * 3 + 1] = levels_[n];
    status[n * 3 + 2] = blockedBySetting_[n] ? 1 : 0;
  }
  // The data channel's level comes before the third channel's block flag.
  status[9] = status[8];
  status[8] = levels_[3];
}

bool ConferenceController::FreeChannel(int channel) {
  if (channel < 0 || channel > 2) return false;
  bool closing;
  {
    std::lock_guard<TCriticalSection> hold(channelsLock_);
    closing = channels_close(channels_, channel + 1);
  }
  Wake();
  return closing;
}

bool ConferenceController::FreePlatform() {
  std::lock_guard<TCriticalSection> hold(platformLock_);
  if (platformOwner_ == 0) return false;
  platformOwner_ = 0;
  platformOwnerChanged_ = true;
  Wake();
  return true;
}

bool ConferenceController::QueryChannel(int channel, DWORD& unit, BYTE& kind) {
  if (rqQuery_ || !Serving()) return false;
  queryChannel_ = channel;
  rqQuery_.store(true, std::memory_order_release);
  Wake();
  if (!WaitServed(rqQuery_, RequestWaitBound)) return false;
  unit = queryUnit_;
  kind = queryKind_;
  return queryResult_;
}

// ---------------------------------------------------------------- requests

bool ConferenceController::ResetConference() {
  if (rqReset_ || !Serving()) return false;
  rqReset_.store(true, std::memory_order_release);
  Wake();
  return WaitServed(rqReset_, RequestWaitBound, true);
}

bool ConferenceController::ReplyListRangeAction(BYTE op) {
  if (rqReplyRange_ || !Serving()) return false;
  replyRangeOp_ = op;
  replyRangeRows_ = host_.ReplyListSelection();
  rqReplyRange_.store(true, std::memory_order_release);
  Wake();
  return WaitServed(rqReplyRange_, RequestWaitBound);
}

bool ConferenceController::SpeakerListRangeAction(BYTE op) {
  if (rqSpeakerRange_ || !Serving()) return false;
  speakerRangeOp_ = op;
  speakerRangeRows_ = host_.SpeakerListSelection();
  rqSpeakerRange_.store(true, std::memory_order_release);
  Wake();
  return WaitServed(rqSpeakerRange_, RequestWaitBound);
}

bool ConferenceController::SendUnitTestRequest(DWORD unit, BYTE test) {
  if (rqUnitTest_ || !Serving()) return false;
  testUnit_ = unit;
  testByte_ = test;
  rqUnitTest_.store(true, std::memory_order_release);
  Wake();
  return WaitServed(rqUnitTest_, RequestWaitBound);
}

bool ConferenceController::ReadChannelLevels(BYTE levels[4]) {
  if (rqLevels_ || !Serving()) return false;
  rqLevels_.store(true, std::memory_order_release);
  Wake();
  if (!WaitServed(rqLevels_, RequestWaitBound) || !levelsRead_) return false;
  for (int i = 0; i < 4; ++i) levels[i] = levelReply_[i];
  return true;
}

bool ConferenceController::RequestTalk(int row, bool platform) {
  if (rqTalk_ || !Serving()) return false;
  talkRow_ = row;
  talkPlatform_ = platform;
  rqTalk_.store(true, std::memory_order_release);
  Wake();
  return true;
}

bool ConferenceController::RequestReplyTalk(int row, bool platform) {
  if (rqReplyTalk_ || !Serving()) return false;
  replyTalkRow_ = row;
  replyTalkPlatform_ = platform;
  rqReplyTalk_.store(true, std::memory_order_release);
  Wake();
  return true;
}

void ConferenceController::DropTalkRequests() {
  if (rqTalk_.exchange(false)) PostTalkRefused();
  if (rqReplyTalk_.exchange(false)) PostReplyTalkRefused();
}

// ---------------------------------------------------------------- lists and battery

DisplayRows ConferenceController::BuildSpeakerRows() {
  return speakers_.BuildRows(seats_, chairmanUnit_, priorityUnit_);
}

DisplayRows ConferenceController::BuildReplyRows() {
  return replies_.BuildRows(seats_, chairmanUnit_, priorityUnit_);
}

void ConferenceController::UpdateBattery(DWORD unit, BYTE rawlevel) {
  int row = 0, count = 0;
  // A full table ignores further units.
  if (battery_.Update(unit, rawlevel, ClockText(), seats_, chairmanUnit_, priorityUnit_, row,
                      count))
    Post(EngineCallCode::BatteryRowChanged, row, count);
}

// ---------------------------------------------------------------- link

bool ConferenceController::Exchange(DWORD address, std::initializer_list<BYTE> payload,
                                    BYTE expected, receive_package& reply) {
  return Transact(address, payload.begin(), static_cast<int>(payload.size()), expected, reply);
}

bool ConferenceController::Transact(DWORD address, const BYTE* payload, int length, BYTE expected,
                                    receive_package& reply) {
  // A late reply still owed to an earlier request costs no exchange but its
  // own: a state reply is taken from the newer frame, and a unit's key is
  // read only once its earlier key is owed no more (the link decides); any
  // other frame fails this one at once. Once the end is asked, nothing
  // more goes out and a wait under way ends at once.
  const sercomm::RequestResult r =
      link_.Request(address, payload, length, expected, reply, ReplyTimeout, &endAsked_);
  answered_ = r == sercomm::rrAnswered || r == sercomm::rrRefused || r == sercomm::rrWrong;
  cut_ = (r == sercomm::rrCut || r == sercomm::rrNotSent) && endAsked_;
  return r == sercomm::rrAnswered;
}

bool ConferenceController::SendUnitCommand(DWORD address, const BYTE* payload, BYTE length) {
  return Transact(address, payload, length, AckType, reply_);
}

bool ConferenceController::Command(DWORD address, std::initializer_list<BYTE> payload) {
  return SendUnitCommand(address, payload.begin(), static_cast<BYTE>(payload.size()));
}

void ConferenceController::OfferLinkError() {
  // A wait the end cut short is no fault of the line.
  if (cut_) return;
  link_.SetErrorCode(6);
  link_.ClearReceiveQueue();
}

bool ConferenceController::CloseAllChannels() { return Command(0, {0x01, 0x00, 0x01}); }
bool ConferenceController::CancelAllRequests() {
  const bool acknowledged = Command(0, {0x09});
  // A request the central unit sent late is among those cancelled.
  link_.DropLateRequests();
  return acknowledged;
}

// ---------------------------------------------------------------- posts

void ConferenceController::Post(EngineCallCode code, int a1, int a2) {
  EngineCall call{code, a1, a2, nullptr};
  while (!post_(call)) {
    if (Terminated()) return;
    Sleep(10);
  }
}

void ConferenceController::PostRows(EngineCallCode code, bool replyList) {
  for (;;) {
    // Built afresh for every attempt, so a post that waited carries the newest rows.
    DisplayRows rows = replyList ? BuildReplyRows() : BuildSpeakerRows();
    EngineCall call{code, static_cast<int>(rows->size()), 0, rows};
    if (post_(call) || Terminated()) return;
    Sleep(10);
  }
}

void ConferenceController::PostChannelSpeaker(int channel, DWORD unit) {
  Post(EngineCallCode::ChannelSpeakerChanged, channel, static_cast<int>(unit));
}
void ConferenceController::PostSpeakerTimeout(int channel) {
  Post(EngineCallCode::ShowSpeakerTimedOut, channel);
}
void ConferenceController::PostTalkRefused() { Post(EngineCallCode::EnableSpeakerTalkButtons); }
void ConferenceController::PostReplyTalkRefused() { Post(EngineCallCode::EnableReplyTalkButtons); }
void ConferenceController::PostUnitReport(DWORD unit, BYTE level) {
  Post(EngineCallCode::UnitReportReceived, static_cast<int>(unit), level);
}
void ConferenceController::PostWarningSound() { Post(EngineCallCode::SoundSpeakingTimeWarning); }

// ---------------------------------------------------------------- the loop

void ConferenceController::RunningSteps() {
  // After a failed exchange the rest of this pass's polling and pushing waits
  // for the next pass (their countdowns stay at 0), so a silent central unit
  // costs one reply time-out per pass, not one per step.
  bool linkOk = true;
  if (!StopAsked() && settingsChanged_.exchange(false)) {
    CloseAllChannels();
    CancelAllRequests();
    speakers_.Clear();
    replies_.Clear();
    battery_.Clear();
  }
  if (!StopAsked() && Due(dueChannelStatus_)) {
    if (!host_.VoteWindowOpen()) linkOk = PollChannelStatus();
    dueChannelStatus_ = RunningTime() + 500;
  }
  if (linkOk && !StopAsked() && Due(dueRequestPoll_)) {
    linkOk = PollRequests();
    dueRequestPoll_ = RunningTime() + 200;
  }
  if (!StopAsked()) {
    if (host_.VoteWindowOpen())
      votePassWorked_ = vote_.Step();
    else
      SpeakerHandling();
  } else if (endAsked_ && host_.VoteWindowOpen()) {
    // The vote window closes on its way out and waits for the vote to leave
    // its state; the vote does, without the line.
    votePassWorked_ = vote_.Step();
  }
  if (linkOk && !StopAsked() && Due(dueCUSettings_)) {
    linkOk = PushCentralUnitSettings();
    dueCUSettings_ = RunningTime() + 500;
  }
  // Reloaded never: once due, a changed delegate-unit group goes out on the
  // very next pass.
  if (linkOk && !StopAsked() && Due(dueDUSettings_)) linkOk = PushDelegateUnitSettings();
  std::lock_guard<TCriticalSection> hold(controlLock_);
  if (stopRequested_) {
    running_ = false;
    stopRequested_.store(false, std::memory_order_release);
  }
}

bool ConferenceController::PollChannelStatus() {
  receive_package status;
  if (!Exchange(0, {0x27}, 0x27, status)) {
    OfferLinkError();
    return false;
  }
  {
    std::lock_guard<TCriticalSection> hold(channelsLock_);
    for (int n = 1; n <= 3; ++n) {
      if (status.data[n - 1] != 0 || blockedBySetting_[n - 1])
        channels_block(channels_, n);
      else
        channels_unblock(channels_, n);
    }
  }
  for (int i = 0; i < 4; ++i) levels_[i] = status.data[3 + i];
  return true;
}

bool ConferenceController::PollRequests() {
  // A request the central unit sent in a poll reply that came late, into
  // another request's wait or while none waited, is sent no more: it is
  // served here as the poll would have served it.
  receive_package late;
  while (!StopAsked() && link_.TakeLateRequest(late)) {
    bool accepted = false;
    if (!ServeRequest(late, accepted)) return false;
  }
  for (;;) {
    if (StopAsked()) return true;
    receive_package poll;
    if (!Exchange(0, {0x29}, 0x29, poll)) {
      OfferLinkError();
      return false;
    }
    if (poll.address == 0) return true;
    bool accepted = false;
    if (!ServeRequest(poll, accepted)) return false;
    if (!accepted) return true;
  }
}

bool ConferenceController::ServeRequest(const receive_package& poll, bool& accepted) {
  const DWORD unit = poll.address;
  const bool reply = poll.data[0] != 0;
  const BYTE level = poll.data[1];
  UpdateBattery(unit, level);
  accepted = false;
  if (host_.ConferenceState() == 1 && !host_.VoteWindowOpen()) {
    const bool privileged = unit == chairmanUnit_ || unit == priorityUnit_;
    if (!reply) {
      if (!speakerListLocked_ || privileged) {
        accepted = AddSpeaker(unit);
        PostSpeakerList();
      }
    } else if (replyFunction_ != 1 && (!replyListLocked_ || privileged)) {
      accepted = AddReply(unit);
      PostReplyList();
    }
  }
  PostUnitReport(unit, level);
  if (!accepted && !Command(unit, {0x09})) {
    OfferLinkError();
    return false;
  }
  return true;
}

namespace {
// Sends a flagged group. The flag is cleared before the values are read, so a
// change made meanwhile is flagged again and goes out next time; a failed send
// flags the group again, so it is retried rather than lost.
template <class Group, class Send>
bool PushGroup(Group& group, Send send) {
  if (!group.ToSend.exchange(false)) return true;
  if (send()) return true;
  group.ToSend = true;
  return false;
}

BYTE InputLevel(const central_unit_information::Input& input) {
  return input.Enabled ? input.InUse.load() : input.Limit2;
}
}  // namespace

template <class Group, class Send>
void ConferenceController::PushInTurn(bool& linkOk, Group& group, Send send) {
  // A group the unit refuses does not hold up the groups after it; one it
  // leaves unanswered ends the push, so a silent unit costs one reply
  // time-out per push. Groups not sent stay flagged for the next push.
  if (!linkOk || PushGroup(group, send)) return;
  OfferLinkError();
  linkOk = answered_;
}

bool ConferenceController::PushCentralUnitSettings() {
  central_unit_information& i = info_;
  const bool newCommands = i.CUFirmware >= NewCommandsFirmware;
  bool ok = true;
  PushInTurn(ok, i.EQ, [&] { return Command(0, {0x17, i.EQ.LowInUse, i.EQ.HighInUse}); });
  PushInTurn(ok, i.Volume, [&] { return Command(0, {0x19, i.Volume.InUse}); });
  PushInTurn(ok, i.LineIn, [&] { return Command(0, {0x1D, InputLevel(i.LineIn)}); });
  PushInTurn(ok, i.LineInToLineOut, [&] {
    return Command(0, {BYTE(newCommands ? 0x4E : 0x1F), InputLevel(i.LineInToLineOut)});
  });
  PushInTurn(ok, i.TeleIn, [&] { return Command(0, {0x21, InputLevel(i.TeleIn)}); });
  PushInTurn(ok, i.LineInToTeleOut,
             [&] { return Command(0, {0x23, InputLevel(i.LineInToTeleOut)}); });
  PushInTurn(ok, i.RoomType, [&] { return Command(0, {0x33, i.RoomType.InUse}); });
  PushInTurn(ok, i.MicComp,
             [&] { return Command(0, {0x4B, i.MicComp.TwoInUse, i.MicComp.ThreeInUse}); });
  return ok;
}

bool ConferenceController::PushDelegateUnitSettings() {
  central_unit_information& i = info_;
  auto levels = [&](BYTE code, central_unit_information::DelegateLevels& g) {
    return [this, code, &g] { return Command(0, {code, g.BaseInUse, g.TopInUse, g.Store}); };
  };
  bool ok = true;
  PushInTurn(ok, i.Loudspeaker, levels(0x0B, i.Loudspeaker));
  PushInTurn(ok, i.Headphones, levels(0x0C, i.Headphones));
  PushInTurn(ok, i.LooseTalk,
             [&] { return Command(0, {0x0E, i.LooseTalk.InUse, i.LooseTalk.Store}); });
  return ok;
}

bool ConferenceController::GrantPlatform(DWORD unit, int speakingtime) {
  std::lock_guard<TCriticalSection> hold(platformLock_);
  if (platformOwner_ != 0) return false;
  platformOwner_ = unit;
  platformOwnerChanged_ = true;
  platformTimeLeft_ = static_cast<WORD>(speakingtime);
  // Without a speaking time there is nothing to warn of.
  platformThreshold_ = platformTimeLeft_ > 0 ? forewarning_.load() : 0;
  platformExpired_ = false;  // a time-out of the previous owner
  return true;
}

void ConferenceController::SpeakerHandling() {
  auto tick = [this] {
    std::lock_guard<TCriticalSection> hold(channelsLock_);
    channels_tick(channels_);
  };
  auto request = [this](DWORD unit, int limit, WORD forewarning) {
    std::lock_guard<TCriticalSection> hold(channelsLock_);
    return channels_request(channels_, unit, static_cast<std::uint16_t>(limit), forewarning);
  };

  tick();
  if (rqReplyTalk_.load(std::memory_order_acquire)) {
    SpeakerList::Node node = replies_.Find(replyTalkRow_);
    if (node != replies_.End()) {
      bool granted;
      if (replyTalkPlatform_)
        granted = GrantPlatform(node->unit, node->speakingtime);
      else if (limitReplyTime_)
        granted = request(node->unit, node->replytime, forewarning_);
      else
        granted = request(node->unit, 0, 0);
      if (granted) {
        replies_.Erase(node);
        PostReplyListAfterGrant();
      } else {
        PostReplyTalkRefused();
      }
    }
    rqReplyTalk_.store(false, std::memory_order_release);
  }

  tick();
  if (listControl_ == 0 || privilegedAutomatic_) {
    for (;;) {
      SpeakerList::Node node = speakers_.FindPrivileged(chairmanUnit_, priorityUnit_);
      if (node == speakers_.End() || !request(node->unit, 0, 0)) break;
      speakers_.Erase(node);
      PostSpeakerListAfterGrant();
    }
  }

  tick();
  if (listControl_ == 0) {
    if (!rqSpeakerRange_) {
      // A unit that asked again while it speaks waits in its place for its
      // next turn; the speakers behind it are not held up meanwhile.
      int row = 1;
      for (;;) {
        SpeakerList::Node node = speakers_.Find(row);
        if (node == speakers_.End()) break;
        bool holds;
        {
          std::lock_guard<TCriticalSection> hold(channelsLock_);
          holds = channels_holds(channels_, node->unit);
        }
        if (holds) {
          ++row;
          continue;
        }
        if (!request(node->unit, node->speakingtime, forewarning_)) break;
        speakers_.Erase(node);
        PostSpeakerListAfterGrant();
      }
    }
  } else if (rqTalk_.load(std::memory_order_acquire)) {
    SpeakerList::Node node = speakers_.Find(talkRow_);
    if (node != speakers_.End()) {
      bool granted = talkPlatform_ ? GrantPlatform(node->unit, node->speakingtime)
                                   : request(node->unit, node->speakingtime, forewarning_);
      if (granted) {
        speakers_.Erase(node);
        PostSpeakerListAfterGrant();
      } else {
        PostTalkRefused();
      }
    }
    rqTalk_.store(false, std::memory_order_release);
  }

  tick();
  ChannelEvents();
  PlatformEvents();
  if (CameraFollowing && ticked_) Post(EngineCallCode::CameraExpireCountdowns);
}

void ConferenceController::ChannelEvents() {
  for (int n = 1; n <= 3; ++n) {
    // Events left untaken stay in the record for the next pass.
    if (StopAsked()) return;
    DWORD unit;
    bool priority;
    {
      std::lock_guard<TCriticalSection> hold(channelsLock_);
      unit = channels_take_open(channels_, n);
      priority = channels_has_priority_unit(channels_, n);
    }
    if (unit != 0) {
      if (!Command(unit, {0x08, static_cast<BYTE>(n), static_cast<BYTE>(priority ? 1 : 0)})) {
        OfferLinkError();
        std::lock_guard<TCriticalSection> hold(channelsLock_);
        channels_reset(channels_, n);
      } else if (CameraFollowing) {
        Post(EngineCallCode::CameraSpeakerChannelOpened, n, static_cast<int>(unit));
      }
    }
    if (StopAsked()) return;
    bool end = false;
    {
      std::lock_guard<TCriticalSection> hold(channelsLock_);
      unit = channels_take_close(channels_, n, end);
    }
    if (unit != 0 && !Command(unit, {0x01, static_cast<BYTE>(n), static_cast<BYTE>(end ? 0 : 1)}))
      OfferLinkError();

    std::uint32_t speakerNow = 0;
    bool changed, warning, expired;
    {
      std::lock_guard<TCriticalSection> hold(channelsLock_);
      changed = channels_take_speaker_change(channels_, n, speakerNow);
      warning = channels_take_warning(channels_, n);
      expired = channels_take_expired(channels_, n);
      if (expired && interrupt_) channels_close(channels_, n);
    }
    if (changed) {
      PostChannelSpeaker(n, speakerNow);
      if (CameraFollowing) {
        if (speakerNow != 0)
          Post(EngineCallCode::CameraSpeakerChannelActive, n, static_cast<int>(speakerNow));
        else
          Post(EngineCallCode::CameraSpeakerChannelClosed, n);
      }
    }
    if (warning && warningOn_) PostWarningSound();
    if (expired && !interrupt_) PostSpeakerTimeout(n);
  }
}

void ConferenceController::PlatformEvents() {
  if (StopAsked()) return;
  DWORD owner;
  bool changed, warn = false, expired = false;
  {
    std::lock_guard<TCriticalSection> hold(platformLock_);
    owner = platformOwner_;
    changed = platformOwnerChanged_;
    platformOwnerChanged_ = false;
    if (owner != 0) {
      if (platformTimeLeft_ < platformThreshold_) {
        platformThreshold_ = 0;
        warn = true;
      }
      expired = platformExpired_;
      platformExpired_ = false;
    }
  }
  if (changed) {
    PostChannelSpeaker(4, owner);
    // The unit has the floor: its request light goes out.
    if (owner != 0 && !Command(owner, {0x09})) OfferLinkError();
  }
  if (warn && warningOn_) PostWarningSound();
  if (expired) PostSpeakerTimeout(4);
}

void ConferenceController::ServeRequests() {
  if (rqReset_.load(std::memory_order_acquire)) {
    if (!CancelAllRequests()) OfferLinkError();
    speakers_.Clear();
    replies_.Clear();
    // A pending talk request names a row of the lists just emptied.
    DropTalkRequests();
    PostSpeakerListAfterGrant();
    PostReplyListAfterGrant();
    CloseAllChannels();
    rqReset_.store(false, std::memory_order_release);
  }
  if (rqQuery_.load(std::memory_order_acquire)) {
    queryUnit_ = 0;
    queryKind_ = 0;
    queryResult_ = false;
    if (queryChannel_ >= 0 && queryChannel_ <= 2) {
      bool ordinary = false, chairmans = false;
      {
        std::lock_guard<TCriticalSection> hold(channelsLock_);
        queryUnit_ = channels_query(channels_, queryChannel_ + 1, ordinary, chairmans);
      }
      if (queryUnit_ != 0) queryKind_ = chairmans ? 1 : ordinary ? 0 : 2;
      queryResult_ = true;
    }
    rqQuery_.store(false, std::memory_order_release);
  }
  if (rqReplyRange_.load(std::memory_order_acquire)) ServeRangeAction(true);
  if (rqSpeakerRange_.load(std::memory_order_acquire)) ServeRangeAction(false);
  if (rqUnitTest_.load(std::memory_order_acquire)) {
    if (!Command(testUnit_, {0x49, testByte_})) OfferLinkError();
    rqUnitTest_.store(false, std::memory_order_release);
  }
  if (rqLevels_.load(std::memory_order_acquire)) {
    receive_package levels;
    levelsRead_ = Exchange(0, {0x48}, 0x48, levels);
    if (levelsRead_)
      for (int i = 0; i < 4; ++i) levelReply_[i] = levels.data[i];
    else
      OfferLinkError();
    rqLevels_.store(false, std::memory_order_release);
  }
  vote_.ServeRequests();
}

void ConferenceController::ServeRangeAction(bool replyList) {
  SpeakerList& list = replyList ? replies_ : speakers_;
  const BYTE op = replyList ? replyRangeOp_ : speakerRangeOp_;
  list.RangeAction(op, replyList ? replyRangeRows_ : speakerRangeRows_, [this](DWORD unit) {
    // The entry goes whether or not the unit heard its cancel.
    if (!Command(unit, {0x09})) OfferLinkError();
  });
  // Posted before the request is cleared, so the waiting caller finds the
  // refresh queued when it goes on.
  if (replyList) {
    if (op == SpeakerList::roDelete)
      PostReplyListAfterGrant();
    else
      PostReplyList();
    rqReplyRange_.store(false, std::memory_order_release);
  } else {
    PostSpeakerListAfterGrant();
    rqSpeakerRange_.store(false, std::memory_order_release);
  }
}
