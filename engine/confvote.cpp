#include "engine/confvote.h"

#include <cmath>

#include "engine/confcont.h"
#include "platform/runtime/mainthread.h"

namespace {
constexpr BYTE FailedRead = 4;
}  // namespace

String VoteUpperCase(const String& text) {
  String out = text;
  for (std::size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (c >= 'a' && c <= 'z') {
      out[i] = static_cast<char>(c - 32);
    } else if (c == 0xC3 && i + 1 < out.size()) {
      unsigned char n = static_cast<unsigned char>(out[i + 1]);
      if (n >= 0xA0 && n <= 0xBE && n != 0xB7) out[i + 1] = static_cast<char>(n - 0x20);
      ++i;
    }
  }
  return out;
}

int VotePercent(float weight, float totalWeight) {
  if (!(totalWeight > 0)) return 0;
  return static_cast<int>(weight / totalWeight * 100.0f);
}

ConferenceVote::ConferenceVote(VoteHost& host, const String (&voteText)[6])
    : host_(host), voteText_(voteText) {}

// ---------------------------------------------------------------- main thread

void ConferenceVote::ResetVote() {
  abort_ = false;
  stopEnabling_ = false;
  result_ = vrRunning;
  state_ = vsIdle;
  // The next vote takes the hall as it is now.
  Pin(nullptr);
}

void ConferenceVote::Pin(VoterRollPtr roll) {
  std::lock_guard<std::mutex> hold(rollLock_);
  roll_ = std::move(roll);
}

VoterRollPtr ConferenceVote::Voters() const {
  std::lock_guard<std::mutex> hold(rollLock_);
  return roll_;
}

bool ConferenceVote::StartVoteEnabling(bool onePass) {
  if (!host_.VoteWindowOpen()) return false;
  if (!Voters()) Pin(host_.PinVoters());
  onePass_ = onePass;
  stopEnabling_ = false;
  abort_ = false;
  result_ = vrRunning;
  state_.store(vsStart, std::memory_order_release);
  host_.WakeEngine();
  return true;
}

bool ConferenceVote::StopVoteEnabling() {
  if (!host_.VoteWindowOpen()) return false;
  if (GetVoteState() != vsEnabling) return false;
  onePass_ = true;
  stopEnabling_ = true;
  host_.WakeEngine();
  WaitIdle(false);
  return true;
}

bool ConferenceVote::StartVoteCollecting() {
  if (!host_.VoteWindowOpen()) return false;
  VoterRollPtr roll = Voters();
  if (!roll) {
    roll = host_.PinVoters();
    Pin(roll);
  }
  if (roll) roll->ClearVotes();
  collectTime_ = host_.VoteTime();
  abort_ = false;
  result_ = vrRunning;
  round_.fetch_add(1, std::memory_order_acq_rel);
  collectStart_.store(true, std::memory_order_release);
  state_.store(vsCollecting, std::memory_order_release);
  host_.WakeEngine();
  return true;
}

bool ConferenceVote::StopVoteTime() {
  if (!host_.VoteWindowOpen()) return false;
  stopVoteTime_ = true;
  host_.WakeEngine();
  return true;
}

bool ConferenceVote::ClearVotes() {
  if (!host_.VoteWindowOpen()) return false;
  // Before the window's first vote the seats are cleared all the same, without
  // taking the hall for a vote yet.
  VoterRollPtr roll = Voters();
  if (!roll) roll = host_.PinVoters();
  if (roll) roll->ClearVotes();
  return true;
}

bool ConferenceVote::EndVoteMode() {
  if (!host_.VoteWindowOpen()) return false;
  result_ = vrRunning;
  // On a lost line the engine leaves the state without sending voting off;
  // the next session on the line starts the units afresh.
  state_.store(vsEnding, std::memory_order_release);
  host_.WakeEngine();
  return true;
}

bool ConferenceVote::AbortVote() {
  if (!host_.VoteWindowOpen()) return false;
  const BYTE state = GetVoteState();
  if (state == vsIdle) return false;
  const std::int32_t round = VoteRound();
  abort_ = true;
  host_.WakeEngine();
  const bool idle = WaitIdle(true);
  // Without a loop that takes vote steps nothing is waited for; the abort
  // stays raised for the engine, which ends the vote itself (on a lost line
  // as the line's failure, whoever saw the line go first).
  if (!host_.LoopRunsVote() && GetVoteState() != vsIdle) return true;
  // The engine posts a collection's end just after it goes idle: the abort
  // is over once that end is queued, so no later vote can take it for its own.
  if (idle && state == vsCollecting) {
    const DWORD start = host_.Now();
    while (endPosted_.load(std::memory_order_acquire) != round && host_.Now() - start < WaitBoundMs)
      host_.WaitStep(true);
  }
  abort_ = false;
  return true;
}

bool ConferenceVote::WaitVoteIdle() { return WaitIdle(true); }

bool ConferenceVote::WaitIdle(bool pump) {
  const DWORD start = host_.Now();
  while (GetVoteState() != vsIdle) {
    // The loop takes no vote step without control of a line that is there:
    // nothing is waited for. The state is not left here but by the engine,
    // which sees the line go and ends the vote as the lost line's; the
    // window's last words so do not depend on which thread saw it first.
    if (!host_.LoopRunsVote()) return true;
    if (host_.Now() - start >= WaitBoundMs) {
      // The central unit is silent or the engine does not run the vote: the
      // operator gets the window back and the status window the error.
      state_.store(vsIdle, std::memory_order_release);
      host_.SetLinkError();
      return false;
    }
    host_.WaitStep(pump);
  }
  return true;
}

void ConferenceVote::GetVoteTally(vote_tally& tally) const {
  std::lock_guard<std::mutex> hold(tallyLock_);
  tally = published_;
}

bool ConferenceVote::SetVoteManually(DWORD voter, BYTE vote) {
  if (!host_.VoteWindowOpen() || vote > 3) return false;
  if (rqManual_.load(std::memory_order_acquire)) return false;
  manualVoter_ = voter;
  manualVote_ = vote;
  rqManual_.store(true, std::memory_order_release);
  host_.WakeEngine();
  return true;
}

bool ConferenceVote::RereadVote(DWORD voter) {
  if (!host_.VoteWindowOpen()) return false;
  if (rqReread_.load(std::memory_order_acquire)) return false;
  rereadVoter_ = voter;
  rqReread_.store(true, std::memory_order_release);
  host_.WakeEngine();
  return true;
}

bool ConferenceVote::AcceptBadReadings() {
  if (!host_.VoteWindowOpen()) return false;
  if (rqAccept_.exchange(true)) return false;
  host_.WakeEngine();
  const DWORD start = host_.Now();
  while (rqAccept_.load(std::memory_order_acquire)) {
    if (host_.Now() - start >= WaitBoundMs) return !rqAccept_.exchange(false);
    host_.WaitStep(false);
  }
  return true;
}

String ConferenceVote::VoteTextOf(const VoterRoll& roll, std::size_t voter) const {
  if (host_.VoteType() == 1) return voteText_[4];
  const SeatVote vote = roll.Vote(voter);
  const String& text = voteText_[vote.VoteCode <= 3 ? vote.VoteCode : 0];
  return vote.ManualVote && host_.EmphasizeManualVoteResult() ? VoteUpperCase(text) : text;
}

// ---------------------------------------------------------------- engine thread

bool ConferenceVote::Command(DWORD address, std::initializer_list<BYTE> payload) {
  return host_.Exchange(address, payload, cuframe::AckType, reply_);
}

void ConferenceVote::OfferLinkError() {
  if (host_.ExchangeCut()) return;
  host_.SetLinkError();
  host_.ClearReceiveQueue();
}

WORD ConferenceVote::ReadBufferState() {
  if (!host_.Exchange(0, {0x2A}, 0x2A, reply_)) {
    host_.ClearReceiveQueue();
    return 0;
  }
  bufferB_ = static_cast<WORD>(reply_.data[2] << 8 | reply_.data[3]);
  return static_cast<WORD>(reply_.data[0] << 8 | reply_.data[1]);
}

BYTE ConferenceVote::ReadUnitVote(DWORD unit) {
  // Another unit's reply is no vote of this one.
  if (!host_.Exchange(unit, {0x11}, 0x11, reply_) || reply_.address != unit) {
    host_.ClearReceiveQueue();
    return FailedRead;
  }
  // A code no key gives cannot be counted or shown: the read failed.
  return reply_.data[0] <= 3 ? reply_.data[0] : FailedRead;
}

bool ConferenceVote::ApplyStarts() {
  bool applied = false;
  if (collectStart_.exchange(false, std::memory_order_acq_rel)) {
    applied = true;
    const std::int32_t seconds = collectTime_;
    work_ = vote_tally{};
    work_.SecondsLeft = work_.SecondsLastPosted = work_.VoteTimeAtStart = seconds;
    tickDivider_ = TicksPerSecond;
    voteTimeSent_ = false;
    acceptance_ = 0;
    collectingSince_ = host_.EngineClock();
  }
  if (stopVoteTime_.exchange(false)) {
    work_.SecondsLeft = 0;
    applied = true;
  }
  return applied;
}

void ConferenceVote::Tick() {
  const std::int32_t before = work_.SecondsLeft;
  CountSecond(before, ApplyStarts());
}

void ConferenceVote::TickAt(DWORD tickTime) {
  const std::int32_t before = work_.SecondsLeft;
  const bool started = ApplyStarts();
  if (static_cast<std::int32_t>(tickTime - collectingSince_) <= 0) {
    if (started) Publish();
    return;
  }
  CountSecond(before, started);
}

void ConferenceVote::CountSecond(std::int32_t before, bool started) {
  // A second every ten ticks, the first ten ticks after the start; only
  // while the votes are collected, so an aborted vote's time stands.
  if (GetVoteState() == vsCollecting && work_.SecondsLeft > 0 && --tickDivider_ <= 0) {
    --work_.SecondsLeft;
    tickDivider_ = TicksPerSecond;
  }
  if (started || work_.SecondsLeft != before) Publish();
}

bool ConferenceVote::Step() {
  // The state first: a start seen here has its request already raised.
  const BYTE state = GetVoteState();
  ApplyStarts();
  VoterRollPtr roll = Voters();
  bool worked = false;
  switch (state) {
    case vsStart: {
      BYTE from = vsStart;
      if (!state_.compare_exchange_strong(from, vsEnabling)) break;
      work_.VoterCursor = 0;
      work_.EndedByLostLine = false;
      worked = Enable(roll.get());
      break;
    }
    case vsEnabling:
      worked = Enable(roll.get());
      break;
    case vsCollecting:
      worked = Collect(roll.get());
      break;
    case vsEnding:
      Ending();
      break;
    default:
      break;
  }
  Publish();
  return worked;
}

void ConferenceVote::Leave(BYTE from, BYTE result) {
  if (GetVoteState() != from) return;
  result_ = result;
  work_.Result = result;
  Publish();
  state_.compare_exchange_strong(from, vsIdle, std::memory_order_acq_rel);
}

bool ConferenceVote::Enable(const VoterRoll* roll) {
  const std::size_t count = roll ? roll->Count() : 0;
  // Stop and abort are looked at before the central unit is asked anything,
  // so neither waits for a buffer that stays full.
  if (abort_) {
    Leave(vsEnabling, vrAborted);
    return false;
  }
  if (count == 0) {
    // Nobody to enable: the progress window closes on the count it waits for.
    PostVote(EngineCallCode::VoteEnableProgress, 0);
    Leave(vsEnabling, vrComplete);
    return false;
  }
  if (stopEnabling_) {
    Leave(vsEnabling, vrComplete);
    return false;
  }
  if (host_.StopAsked()) return false;
  if (host_.LineDropped()) {
    EndOnLostLine();
    return false;
  }
  const WORD a = ReadBufferState();
  // What came while the central unit was asked is looked at before a unit
  // is: the end of the vote mode waits on one exchange at most.
  if (a <= bufferB_ / 2 || host_.StopAsked() || abort_ || stopEnabling_ || GetVoteState() != vsEnabling)
    return false;
  if (work_.VoterCursor >= count) work_.VoterCursor = 0;
  const DWORD unit = roll->Unit(work_.VoterCursor);
  if (!Command(unit, {0x10, static_cast<BYTE>(host_.VoteMode() + 1)})) {
    // Cut short by the end: the unit is enabled or not, the program ends.
    if (host_.ExchangeCut()) return false;
    if (host_.LineDropped()) {
      EndOnLostLine();
      return false;
    }
    // The central unit carries a command out before it acknowledges it: a
    // lost acknowledgement leaves this unit enabled, and the vote reads it,
    // so it counts among the enabled ones.
    ++work_.VoterCursor;
    OfferLinkError();
    Leave(vsEnabling, vrIncomplete);
    return false;
  }
  ++work_.VoterCursor;
  PostVote(EngineCallCode::VoteEnableProgress, static_cast<int>(work_.VoterCursor));
  if (work_.VoterCursor >= count || stopEnabling_) {
    if (onePass_ || stopEnabling_)
      Leave(vsEnabling, vrComplete);
    else
      work_.VoterCursor = 0;
  }
  return true;
}

bool ConferenceVote::Collect(const VoterRoll* roll) {
  const std::size_t count = roll ? roll->Count() : 0;
  const bool aborting = abort_;
  if (aborting) result_ = vrAborted;
  if (count == 0) {
    // Nobody present can vote: the vote is over before it began.
    Count(roll);
    PostVote(EngineCallCode::ShowVoteTally);
    EndRound(aborting ? vrAborted : vrComplete);
    return false;
  }
  bool read = false;
  if (!aborting) {
    bool sent = true;
    if (work_.SecondsLeft > 0 && !voteTimeSent_) {
      sent = Command(0, {0x30});
      voteTimeSent_ = sent;
    } else if (work_.SecondsLeft <= 0 && voteTimeSent_) {
      sent = Command(0, {0x31});
      voteTimeSent_ = !sent;
    }
    if (!sent) {
      if (host_.ExchangeCut()) return false;
      if (host_.LineDropped()) {
        EndOnLostLine();
        return false;
      }
      OfferLinkError();
      // The window learns of the failed vote as of any other end.
      EndRound(vrIncomplete);
      return false;
    }
    if (work_.SecondsLeft != work_.SecondsLastPosted) {
      work_.SecondsLastPosted = work_.SecondsLeft;
      PostVote(EngineCallCode::ShowVoteTimeLeft);
    }
    if (work_.SecondsLeft <= 0 && !work_.FinalReading) {
      work_.VoterCursor = 0;
      work_.FinalReading = true;
      PostVote(EngineCallCode::FinalRoundStarted);
    }
    read = ReadVoters(*roll);
    if (host_.LineDropped()) {
      EndOnLostLine();
      return read;
    }
  }
  Count(roll);
  if (host_.TakeTallyRefreshDue()) PostVote(EngineCallCode::ShowVoteTally);
  if ((work_.FinalReading && work_.VoterCursor >= count) || result_ == vrAborted) {
    BYTE result = result_;
    if (result == vrRunning)
      result = work_.BadReadings == 0 || acceptance_ != 0 ? vrComplete : vrIncomplete;
    EndRound(result);
  }
  return read;
}

void ConferenceVote::EndOnLostLine() {
  switch (const BYTE state = GetVoteState()) {
    case vsStart:
    case vsEnabling:
      work_.EndedByLostLine = true;
      Leave(state, vrIncomplete);
      break;
    case vsCollecting:
      // An abort the engine has not taken up yet does not change the end:
      // the main thread may have asked it only because it saw the line go,
      // and the vote is the lost line's either way.
      work_.EndedByLostLine = true;
      EndRound(vrIncomplete);
      break;
    case vsEnding:
      // Voting off cannot go out; the next session starts the unit afresh.
      Leave(vsEnding, vrRunning);
      break;
    default:
      break;
  }
}

void ConferenceVote::EndRound(BYTE result) {
  if (GetVoteState() != vsCollecting) return;
  // Taken while collecting: once idle, the main thread may start the next.
  const std::int32_t round = VoteRound();
  Leave(vsCollecting, result);
  if (GetVoteState() == vsIdle) PostVote(EngineCallCode::VoteRoundEnded, round, result);
  endPosted_.store(round, std::memory_order_release);
}

bool ConferenceVote::ReadVoters(const VoterRoll& roll) {
  const std::size_t count = roll.Count();
  bool read = false;
  for (int i = 0; i < ReadsPerPass && work_.VoterCursor < count; ++i) {
    // Between reads: a read may time out, and the end of the vote mode (the
    // window closing, the program ending) waits on no more than the one
    // under way.
    if (abort_ || host_.StopAsked() || GetVoteState() != vsCollecting) return read;
    const std::size_t voter = work_.VoterCursor;
    SeatVote vote = roll.Vote(voter);
    if (!vote.BadReading && !vote.FinalRead) {
      const BYTE code = ReadUnitVote(roll.Unit(voter));
      // A read the end cut short, or one on a line that is gone, says
      // nothing of the unit.
      if (code == FailedRead && (host_.ExchangeCut() || host_.LineDropped())) return read;
      read = true;
      if (code == FailedRead) {
        ++work_.BadReadings;
        vote.BadReading = true;
        vote.ManualVote = false;
        roll.SetVote(voter, vote);
        PostVote(EngineCallCode::BadVoteReadingAdded, static_cast<int>(voter), work_.BadReadings);
      } else {
        vote.VoteCode = code;
        vote.BadReading = false;
        vote.ManualVote = false;
        if (work_.FinalReading) vote.FinalRead = true;
        roll.SetVote(voter, vote);
      }
      host_.SetVoteRowText(roll.VoterIndex(voter), VoteTextOf(roll, voter));
    }
    ++work_.VoterCursor;
    if (work_.VoterCursor < count) continue;
    if (work_.FinalReading) {
      // A seat re-read behind the cursor is read once more before the end.
      if ((work_.BadReadings == 0 || acceptance_ == 2) && AllVotersDone(roll)) return read;
      if (acceptance_ == 1) acceptance_ = 2;
    }
    work_.VoterCursor = 0;
  }
  return read;
}

bool ConferenceVote::AllVotersDone(const VoterRoll& roll) const {
  for (std::size_t i = 0; i < roll.Count(); ++i) {
    const SeatVote vote = roll.Vote(i);
    if (!vote.BadReading && !vote.FinalRead) return false;
  }
  return true;
}

void ConferenceVote::Count(const VoterRoll* roll) {
  vote_tally& t = work_;
  t.Voted = 0;
  t.Yes = t.No = t.Abstain = 0;
  t.YesWeight = t.NoWeight = t.AbstainWeight = 0;
  t.NotVoted = 0;
  t.TotalWeight = 0;
  const std::size_t count = roll ? roll->Count() : 0;
  for (std::size_t i = 0; i < count; ++i) {
    const float weight = roll->Weight(i);
    t.TotalWeight += weight;
    switch (roll->Vote(i).VoteCode) {
      case 0: ++t.NotVoted; continue;
      case 1: ++t.No, t.NoWeight += weight; break;
      case 2: ++t.Abstain, t.AbstainWeight += weight; break;
      case 3: ++t.Yes, t.YesWeight += weight; break;
      default: break;
    }
    ++t.Voted;
  }
  host_.SetWholeVoteWeights(std::floor(t.TotalWeight) == t.TotalWeight);
}

void ConferenceVote::Ending() {
  // The program's goodbye switches voting off; until then nothing goes out.
  if (host_.EndAsked() || Command(0, {0x10, 0x00})) {
    Leave(vsEnding, vrRunning);
    return;
  }
  // Sent again on the next pass.
  OfferLinkError();
}

void ConferenceVote::ServeRequests() {
  ApplyStarts();
  VoterRollPtr roll = Voters();
  const std::size_t count = roll ? roll->Count() : 0;
  if (rqManual_.load(std::memory_order_acquire)) {
    const DWORD voter = manualVoter_;
    if (voter < count) {
      SeatVote vote = roll->Vote(voter);
      vote.VoteCode = manualVote_;
      vote.ManualVote = true;
      roll->SetVote(voter, vote);
      host_.SetVoteRowText(roll->VoterIndex(voter), VoteTextOf(*roll, voter));
      PostVote(EngineCallCode::RefreshBadReadings);
    }
    rqManual_.store(false, std::memory_order_release);
  }
  if (rqReread_.load(std::memory_order_acquire)) {
    const DWORD voter = rereadVoter_;
    if (voter < count) {
      if (roll->Vote(voter).BadReading) --work_.BadReadings;
      roll->SetVote(voter, SeatVote{});
      PostVote(EngineCallCode::ShowBadReadingCount, work_.BadReadings);
      PostVote(EngineCallCode::RefreshBadReadings);
    }
    rqReread_.store(false, std::memory_order_release);
  }
  if (rqAccept_.load(std::memory_order_acquire)) {
    acceptance_ = 1;
    rqAccept_.store(false, std::memory_order_release);
  }
}

void ConferenceVote::Publish() {
  std::lock_guard<std::mutex> hold(tallyLock_);
  published_ = work_;
  published_.Result = result_;
}

void ConferenceVote::PostVote(EngineCallCode code, int a1, int a2) {
  // The main thread reads the tally when the call runs.
  Publish();
  host_.Post(code, a1, a2);
}

// ---------------------------------------------------------------- the engine as host

bool EngineVoteHost::Exchange(DWORD address, std::initializer_list<BYTE> payload, BYTE expected,
                              receive_package& reply) {
  return engine_.Exchange(address, payload, expected, reply);
}
void EngineVoteHost::ClearReceiveQueue() { engine_.link_.ClearReceiveQueue(); }
void EngineVoteHost::SetLinkError() { engine_.link_.SetErrorCode(leMessageType); }
void EngineVoteHost::Post(EngineCallCode code, int a1, int a2) { engine_.Post(code, a1, a2); }
bool EngineVoteHost::StopAsked() const { return engine_.StopAsked(); }
bool EngineVoteHost::EndAsked() const { return engine_.EndAsked(); }
bool EngineVoteHost::ExchangeCut() const { return engine_.ExchangeCut(); }
bool EngineVoteHost::LineDropped() const { return engine_.link_.LineDropped(); }
bool EngineVoteHost::LoopRunsVote() const { return engine_.Running() && !engine_.link_.LineDropped(); }
BYTE EngineVoteHost::VoteMode() const { return engine_.GetVoteMode(); }
BYTE EngineVoteHost::VoteType() const { return engine_.GetVoteType(); }
WORD EngineVoteHost::VoteTime() const { return engine_.GetVoteTime(); }
bool EngineVoteHost::VoteWindowOpen() const { return engine_.host_.VoteWindowOpen(); }

bool EngineVoteHost::EmphasizeManualVoteResult() const {
  VoteWindow* w = Window();
  return w && w->EmphasizeManualVoteResult();
}
bool EngineVoteHost::TakeTallyRefreshDue() {
  VoteWindow* w = Window();
  return w && w->TakeTallyRefreshDue();
}
void EngineVoteHost::SetVoteRowText(int row, const String& text) {
  if (VoteWindow* w = Window()) w->SetVoteRowText(row, text);
}
VoterRollPtr EngineVoteHost::PinVoters() {
  VoteWindow* w = Window();
  return w ? w->PinVoters() : nullptr;
}
void EngineVoteHost::SetWholeVoteWeights(bool whole) {
  if (VoteWindow* w = Window()) w->SetWholeVoteWeights(whole);
}

DWORD EngineVoteHost::Now() { return GetTickCount(); }
DWORD EngineVoteHost::EngineClock() { return engine_.clock_(); }
void EngineVoteHost::WakeEngine() { engine_.Wake(); }
void EngineVoteHost::WaitStep(bool pump) {
  engine_.waitStep_();
  if (pump && IsMainThread()) ProcessPendingEvents();
}
