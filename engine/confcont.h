#pragma once
// The conference engine: one thread that polls the central unit for requests
// to speak and its channel status, keeps the speaker and reply lists, the
// microphone channels, the platform and the battery table, pushes changed
// settings, and serves the main thread's requests. It changes no view itself:
// everything the operator sees goes to the main thread as posted calls.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <initializer_list>

#include "engine/batterytable.h"
#include "engine/channels.h"
#include "engine/commthrd.h"
#include "engine/confvote.h"
#include "engine/cuinfo.h"
#include "engine/enginehost.h"
#include "engine/speakerlist.h"
#include "platform/runtime/thread.h"

class ConferenceController : public TThread {
public:
  using speaker = SpeakerList::speaker;

  // Created suspended.
  ConferenceController(EngineHost& host, const EngineSeats& seats, sercomm& link,
                       central_unit_information& info = CentralUnitInfo);
  ~ConferenceController() override;

  // The loop waits for its next step's time or for work; anything handed to
  // it wakes it. Terminate also wakes it.
  void Wake();
  void Terminate() override;

  // ---- How the engine is driven.
  // Hands a call to the main thread; false while the call queue is full. By
  // default the call goes through CallQueueThread.
  using Poster = std::function<bool(const EngineCall&)>;
  void SetPoster(Poster post);
  // One step of a main-thread wait for the engine; by default it sleeps 10 ms
  // and runs the queued calls, so the engine is never stuck posting to a
  // main thread that waits for it.
  void SetWaitStep(std::function<void()> step);
  // Milliseconds on a monotonic clock; the 100 ms countdowns follow it.
  void SetClock(std::function<DWORD()> clock);
  // The caller runs the passes itself (RunPass) instead of the thread, and
  // requests are taken although the thread never runs.
  void DriveByHand();
  // One pass of the loop, without its 10 ms sleep.
  void RunPass();
  // One 100 ms step of the channels' timers and the platform time; RunPass
  // makes them as the clock goes.
  void TimerTick();

  // ---- Settings (main thread). With validateOnly a value is only checked.
  bool SetSpeakerListControl(unsigned mode, bool privilegedAutomatic, bool validateOnly = false);
  bool SetChairmanMode(unsigned mode, bool validateOnly = false);
  bool SetChairmanUnit(unsigned unit, bool validateOnly = false);
  bool SetPriorityUnit(unsigned unit, bool validateOnly = false);
  bool SetVoteMode(unsigned mode, bool validateOnly = false);
  bool SetVoteType(unsigned type, bool validateOnly = false);
  bool SetSpeakerListSize(unsigned size, bool validateOnly = false);
  bool SetReplyListSize(unsigned size, bool validateOnly = false);
  bool SetSpeakerTimeForewarning(unsigned seconds, bool validateOnly = false);
  bool SetReplyFunction(unsigned function, bool validateOnly = false);
  bool SetNumberOfConcSpeakers(unsigned index, bool validateOnly = false);
  bool SetVoteTime(unsigned seconds, bool validateOnly = false);
  void SetUseSpeakerTimeWarning(bool on);
  void SetSpeakerTimeWarningSound(const String& file);
  void SetInterruptSpeakerAutomatically(bool on);
  void SetLimitReplyTime(bool on);
  void SetSpeakerListLock(bool locked);
  void SetReplyListLock(bool locked);

  void GetSpeakerListControl(BYTE& mode, bool& privilegedAutomatic) const;
  BYTE GetChairmanMode() const { return chairmanMode_; }
  DWORD GetChairmanUnit() const { return chairmanUnit_; }
  DWORD GetPriorityUnit() const { return priorityUnit_; }
  BYTE GetVoteMode() const { return voteMode_; }
  BYTE GetVoteType() const { return voteType_; }
  WORD GetSpeakerListSize() const { return speakerListSize_; }
  WORD GetReplyListSize() const { return replyListSize_; }
  bool GetUseSpeakerTimeWarning() const { return warningOn_; }
  String GetSpeakerTimeWarningSound() const;
  bool GetInterruptSpeakerAutomatically() const { return interrupt_; }
  bool GetLimitReplyTime() const { return limitReplyTime_; }
  unsigned GetSpeakerTimeForewarning() const { return forewarning_ / 10; }
  BYTE GetReplyFunction() const { return replyFunction_; }
  BYTE GetNumberOfConcSpeakers() const { return concIndex_; }
  WORD GetVoteTime() const { return voteTime_; }

  // ---- Control (main thread).
  void EnableControl();
  // Asks the loop to stop controlling and waits for the end of its pass;
  // false when that did not come within the bound.
  bool DisableControl();
  bool Running() const { return running_; }
  // Control is on and the line to the central unit is there (any thread).
  bool LineUp() const { return running_ && !link_.LineDropped(); }
  // The program ends: from now on the engine sends nothing (the goodbye
  // follows), and a reply wait under way ends at once. Any thread; for good.
  void AskEnd();
  bool EndAsked() const { return endAsked_; }
  // Whether the last exchange failed only because the end cut it short
  // (engine thread).
  bool ExchangeCut() const { return cut_; }
  // busy1, level1, block1, busy2, level2, block2, busy3, level3, data level, block3.
  void GetChannelStatus(BYTE status[10]) const;
  bool FreeChannel(int channel);  // 0..2
  bool FreePlatform();
  // Kind: 0 ordinary, 1 the chairman's channel, 2 the priority unit's.
  bool QueryChannel(int channel, DWORD& unit, BYTE& kind);

  // ---- Requests served by the loop. Each does nothing (false) while the same
  // request is pending or the engine does not run; the waiting ones give up
  // (false) when the loop has not served them within their bound.
  bool ResetConference();
  bool ReplyListRangeAction(BYTE op);
  bool SpeakerListRangeAction(BYTE op);
  bool SendUnitTestRequest(DWORD unit, BYTE test);
  bool ReadChannelLevels(BYTE levels[4]);
  bool RequestTalk(int row, bool platform);
  bool RequestReplyTalk(int row, bool platform);

  // ---- Votes (main thread: the vote window and the bad-readings dialog).
  void SetVoteWindow(VoteWindow* window) { voteHost_.SetWindow(window); }
  void ResetVote() { vote_.ResetVote(); }
  BYTE GetVoteState() const { return vote_.GetVoteState(); }
  bool StartVoteEnabling(bool onePass) { return vote_.StartVoteEnabling(onePass); }
  bool StopVoteEnabling() { return vote_.StopVoteEnabling(); }
  bool StartVoteCollecting() { return vote_.StartVoteCollecting(); }
  bool StopVoteTime() { return vote_.StopVoteTime(); }
  bool ClearVotes() { return vote_.ClearVotes(); }
  bool EndVoteMode() { return vote_.EndVoteMode(); }
  bool AbortVote() { return vote_.AbortVote(); }
  bool WaitVoteIdle() { return vote_.WaitVoteIdle(); }
  void GetVoteTally(vote_tally& tally) const { vote_.GetVoteTally(tally); }
  std::int32_t VoteRound() const { return vote_.VoteRound(); }
  bool SetVoteManually(DWORD voter, BYTE vote) { return Serving() && vote_.SetVoteManually(voter, vote); }
  bool RereadVote(DWORD voter) { return Serving() && vote_.RereadVote(voter); }
  bool AcceptBadReadings() { return Serving() && vote_.AcceptBadReadings(); }
  String VoteTextOf(const VoterRoll& roll, std::size_t voter) const { return vote_.VoteTextOf(roll, voter); }
  VoterRollPtr Voters() const { return vote_.Voters(); }

  // ---- Lists (engine thread).
  int CountSpeakers() { return speakers_.Count(); }
  int CountReplies() { return replies_.Count(); }
  DWORD SpeakerAt(int index) { return speakers_.At(index); }
  DWORD ReplyAt(int index) { return replies_.At(index); }
  bool AddSpeaker(DWORD unit) { return speakers_.Add(unit, speakerListSize_, seats_); }
  bool AddReply(DWORD unit) { return replies_.Add(unit, replyListSize_, seats_); }
  void ClearSpeakerList() { speakers_.Clear(); }
  void ClearReplyList() { replies_.Clear(); }
  DisplayRows BuildSpeakerRows();
  DisplayRows BuildReplyRows();

  // ---- Battery table (updated by the engine, read and reset by the main thread).
  void ClearBatteryTable() { battery_.Clear(); }
  void UpdateBattery(DWORD unit, BYTE rawlevel);
  bool GetBatteryRow(int row, battery_status& out) const { return battery_.GetRow(row, out); }
  int BatteryRowCount() const { return battery_.Count(); }

  // ---- Commands (engine thread).
  bool SendUnitCommand(DWORD address, const BYTE* payload, BYTE length);
  bool CloseAllChannels();
  bool CancelAllRequests();

  // Set by the camera control while its system follows the speakers.
  std::atomic<bool> CameraFollowing{false};
  String VoteText[6];

protected:
  void Execute() override;

private:
  bool Serving() const;
  // Between passes: until the next poll (or, while something counts, the
  // next 100 ms step) falls due while running, the old 10 ms while a vote
  // runs, or until woken.
  void Rest();
  DWORD RestMs();
  // Whether anything counts down in 100 ms steps (channels, platform, vote,
  // the cameras' countdowns), so that the loop must wake at every step.
  bool StepsCount();
  // The channels' and the platform's 100 ms step.
  void StepTimers();
  // Waits until the loop has cleared the flag, one wait step at a time (with
  // pump, the main thread's events are handled between steps); false after
  // the bound.
  bool WaitServed(const std::atomic<bool>& flag, DWORD boundMs, bool pump = false);
  void AdvanceClock();
  bool StopAsked() const { return stopRequested_ || endAsked_; }

  // Loop steps.
  void RunningSteps();
  bool PollChannelStatus();
  bool PollRequests();
  // One request from a poll reply: listed or refused (09 to the unit).
  // False when the refusal went unanswered.
  bool ServeRequest(const receive_package& poll, bool& accepted);
  // False when the unit left a command unanswered.
  bool PushCentralUnitSettings();
  bool PushDelegateUnitSettings();
  template <class Group, class Send>
  void PushInTurn(bool& linkOk, Group& group, Send send);
  void SpeakerHandling();
  void ChannelEvents();
  void PlatformEvents();
  void ServeRequests();
  void ServeRangeAction(bool replyList);
  void DropTalkRequests();
  bool GrantPlatform(DWORD unit, int speakingtime);

  // Link.
  bool Exchange(DWORD address, std::initializer_list<BYTE> payload, BYTE expected,
                receive_package& reply);
  bool Transact(DWORD address, const BYTE* payload, int length, BYTE expected,
                receive_package& reply);
  bool Command(DWORD address, std::initializer_list<BYTE> payload);
  void OfferLinkError();

  // Posts into the main thread, retried every 10 ms until taken.
  void Post(EngineCallCode code, int a1 = 0, int a2 = 0);
  void PostRows(EngineCallCode code, bool replyList);
  void PostSpeakerList() { PostRows(EngineCallCode::SpeakerListAdded, false); }
  void PostSpeakerListAfterGrant() { PostRows(EngineCallCode::SpeakerListReduced, false); }
  void PostReplyList() { PostRows(EngineCallCode::ReplyListAdded, true); }
  void PostReplyListAfterGrant() { PostRows(EngineCallCode::ReplyListReduced, true); }
  void PostChannelSpeaker(int channel, DWORD unit);
  void PostSpeakerTimeout(int channel);
  void PostTalkRefused();
  void PostReplyTalkRefused();
  void PostUnitReport(DWORD unit, BYTE level);
  void PostWarningSound();

  EngineHost& host_;
  const EngineSeats& seats_;
  sercomm& link_;
  central_unit_information& info_;
  Poster post_;
  std::function<void()> waitStep_;
  std::function<DWORD()> clock_;
  // Engine thread: the clock at the last pass and at the last 100 ms step.
  DWORD lastClock_ = 0, lastTick_ = 0;
  bool ticked_ = false;  // a 100 ms step came in this pass
  // Milliseconds of running control, and when each poll and push is due in
  // it. Counted from the moment a step is reloaded, so a poll or a status
  // query never follows the one before it sooner than its interval.
  DWORD runningMs_ = 0;
  bool wasRunning_ = false;
  DWORD dueRequestPoll_ = 200, dueChannelStatus_ = 300, dueCUSettings_ = 500, dueDUSettings_ = 400;
  bool Due(DWORD due) const { return static_cast<std::int32_t>(runningMs_ - due) >= 0; }
  DWORD RunningTime();  // brought up to the clock
  std::atomic<bool> handDriven_{false};
  std::mutex restLock_;
  std::condition_variable restCv_;
  bool woken_ = false;  // under restLock_

  // Settings.
  std::atomic<BYTE> listControl_{0};
  std::atomic<bool> privilegedAutomatic_{true};
  std::atomic<BYTE> chairmanMode_{0};
  std::atomic<BYTE> voteMode_{0}, voteType_{0};
  std::atomic<BYTE> replyFunction_{0};
  std::atomic<BYTE> concIndex_{2};
  std::atomic<DWORD> chairmanUnit_{0}, priorityUnit_{0};
  std::atomic<WORD> speakerListSize_{256}, replyListSize_{16};
  std::atomic<bool> warningOn_{false};
  mutable TCriticalSection soundLock_;
  String warningSound_;
  std::atomic<WORD> forewarning_{600};  // ticks
  std::atomic<bool> interrupt_{true}, limitReplyTime_{true};
  std::atomic<WORD> voteTime_{120};
  std::atomic<bool> speakerListLocked_{false}, replyListLocked_{false};

  std::atomic<bool> running_{false}, stopRequested_{false}, settingsChanged_{false};
  TCriticalSection controlLock_;  // running and stop change together

  std::atomic<BYTE> levels_[4] = {};  // channels 1-3 and the data channel
  bool blockedBySetting_[3] = {false, false, false};


  SpeakerList speakers_, replies_;  // engine thread
  BatteryTable battery_;

  // The vote; it talks to the unit through this engine.
  friend class EngineVoteHost;
  EngineVoteHost voteHost_{*this};
  ConferenceVote vote_{voteHost_, VoteText};
  bool votePassWorked_ = false;  // engine thread

  // The channel record; the main thread frees channels and reads the status.
  mutable TCriticalSection channelsLock_;
  microphone_channels channels_;

  // Platform.
  mutable TCriticalSection platformLock_;
  DWORD platformOwner_ = 0;
  bool platformOwnerChanged_ = false;
  WORD platformTimeLeft_ = 0;
  WORD platformThreshold_ = 0;
  bool platformExpired_ = false;

  // Requests: arguments are written before the flag is raised, results
  // before it is cleared.
  std::atomic<bool> rqReset_{false};
  std::atomic<bool> rqQuery_{false};
  int queryChannel_ = 0;
  bool queryResult_ = false;
  DWORD queryUnit_ = 0;
  BYTE queryKind_ = 0;
  std::atomic<bool> rqSpeakerRange_{false}, rqReplyRange_{false};
  BYTE speakerRangeOp_ = 0, replyRangeOp_ = 0;
  std::vector<int> speakerRangeRows_, replyRangeRows_;
  std::atomic<bool> rqUnitTest_{false};
  DWORD testUnit_ = 0;
  BYTE testByte_ = 0;
  std::atomic<bool> rqLevels_{false};
  bool levelsRead_ = false;
  BYTE levelReply_[4] = {};
  std::atomic<bool> rqTalk_{false}, rqReplyTalk_{false};
  int talkRow_ = 0, replyTalkRow_ = 0;
  bool talkPlatform_ = false, replyTalkPlatform_ = false;

  bool lineLostTold_ = false;  // engine thread
  receive_package reply_{};  // engine thread
  bool answered_ = false;     // the last command had a reply (engine thread)
  bool cut_ = false;          // the end cut the last exchange short (engine thread)
  // The program's end is asked: no frame goes out any more, a wait under
  // way ends, and the loop only serves requests until it is stopped.
  std::atomic<bool> endAsked_{false};
};

extern ConferenceController* ConfController;
