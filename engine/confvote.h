#pragma once
// Votes in the engine: enabling the present voters' units, reading their
// votes while the vote time runs and once more in a final reading round,
// bad readings, manual votes and re-reads, the weighted tally and the end of
// a vote.
//
// Threads. The engine's loop calls Step once per pass while the vote window
// is open, ServeRequests on every pass and Tick every 100 ms, all from the
// engine thread. The vote window and the bad-readings dialog call the rest
// from the main thread; those calls only raise requests and flags that the
// engine takes up at its next pass, so everything the engine works with is
// its own. The tally is published whole under a lock after every step.
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <mutex>

#include "engine/cuframe.h"
#include "engine/enginehost.h"
#include "engine/voteroll.h"
#include "platform/runtime/system.h"

struct vote_tally {
  std::int32_t Voted = 0;  // voters with a vote
  DWORD Yes = 0;
  float YesWeight = 0;
  DWORD No = 0;
  float NoWeight = 0;
  DWORD Abstain = 0;
  float AbstainWeight = 0;
  std::int32_t NotVoted = 0;
  float TotalWeight = 0;  // the present voters' weights
  std::int32_t BadReadings = 0;  // not yet resolved by a re-read
  // Index into the present voters; after an enabling that a link error
  // ended, the number of voters it reached.
  DWORD VoterCursor = 0;
  bool FinalReading = false;
  std::int32_t SecondsLeft = 0;
  std::int32_t SecondsLastPosted = 0;
  std::int32_t VoteTimeAtStart = 0;
  BYTE Result = 0;  // VoteResult
  // The enabling or the vote ended because the line to the central unit was
  // lost: nothing sent could reach it any more.
  bool EndedByLostLine = false;
};

enum VoteState : BYTE { vsIdle = 0, vsStart = 1, vsEnabling = 2, vsCollecting = 3, vsEnding = 4 };
enum VoteResult : BYTE { vrRunning = 0, vrComplete = 1, vrIncomplete = 2, vrAborted = 3 };

// Upper case for ASCII and the Latin letters of the Swedish texts (å ä ö é),
// so a manual "Avstår" shows as "AVSTÅR".
String VoteUpperCase(const String& text);
// A weight's share of the total in whole percent, 0 when nobody's weight counts.
int VotePercent(float weight, float totalWeight);

// What the vote needs of the engine and the main window.
class VoteHost {
public:
  virtual ~VoteHost() = default;

  // Engine thread. Sends one command and takes the next received frame; true
  // when it is of the expected type (cuframe::AckType for a command).
  virtual bool Exchange(DWORD address, std::initializer_list<BYTE> payload, BYTE expected,
                        receive_package& reply) = 0;
  // Engine thread: drops whatever is left in the receive ring.
  virtual void ClearReceiveQueue() = 0;
  // Any thread: offers link error 6.
  virtual void SetLinkError() = 0;
  // Engine thread: hands a call to the main thread, retried until taken.
  virtual void Post(EngineCallCode code, int a1, int a2) = 0;
  // Engine thread: the engine is asked to stop controlling; the vote then
  // leaves the rest of its pass for later.
  virtual bool StopAsked() const { return false; }
  // Engine thread: the program ends; nothing more goes out on the line (the
  // goodbye that follows switches voting off).
  virtual bool EndAsked() const { return false; }
  // Engine thread: the last exchange failed only because the end cut its
  // wait short; that is no failure of the unit or of the vote.
  virtual bool ExchangeCut() const { return false; }
  // Any thread: the line to the central unit is gone; nothing sent reaches it
  // and no reply can come until it is opened anew.
  virtual bool LineDropped() const { return false; }
  // Main thread: whether the engine's loop takes the vote's steps at all (it
  // controls the central unit on a line that is there). A wait for a step
  // that will never come is no wait.
  virtual bool LoopRunsVote() const { return true; }

  // The engine's settings: mode 0 simple, 1 acknowledged; type 0 open,
  // 1 closed; time in seconds.
  virtual BYTE VoteMode() const = 0;
  virtual BYTE VoteType() const = 0;
  virtual WORD VoteTime() const = 0;

  // The main window's state, read by both threads.
  virtual bool VoteWindowOpen() const = 0;
  virtual bool EmphasizeManualVoteResult() const = 0;
  // Engine thread: whether the main window's 500 ms tick has marked the
  // tally due since the last call (the mark is taken).
  virtual bool TakeTallyRefreshDue() = 0;
  // Engine thread: the vote text of one row of the vote list.
  virtual void SetVoteRowText(int row, const String& text) = 0;
  // Main thread: the present voters of the current seat snapshot.
  virtual VoterRollPtr PinVoters() = 0;
  // Engine thread: whether the summed weight has no fraction.
  virtual void SetWholeVoteWeights(bool whole) = 0;

  // Main thread waits: a clock in milliseconds, and one 10 ms wait step
  // (pumping: the main thread's events and queued calls run meanwhile).
  virtual DWORD Now() = 0;
  virtual void WaitStep(bool pump) = 0;
  // Engine thread: the clock the engine's 100 ms steps follow.
  virtual DWORD EngineClock() { return Now(); }
  // Main thread: the vote has work for the engine's loop.
  virtual void WakeEngine() {}
};

class ConferenceVote {
public:
  // The longest a main-thread call waits for the engine.
  static constexpr DWORD WaitBoundMs = 5000;
  static constexpr int ReadsPerPass = 5;
  static constexpr int TicksPerSecond = 10;

  // voteText: "Har ej röstat", "Nej", "Avstår", "Ja", "Sluten", "Frånvarande".
  ConferenceVote(VoteHost& host, const String (&voteText)[6]);

  // ---- Engine thread.
  // One pass of the vote, while the vote window is open; true when it
  // enabled or read a unit, so the next pass may follow without a pause.
  bool Step();
  void ServeRequests();  // manual votes, re-reads, acceptance; every pass
  void Tick();  // 100 ms
  // The 100 ms step that fell due at tickTime (engine clock). A loop that was
  // held up in a wait makes up its steps afterwards; those from before the
  // collection was taken up do not count against its time.
  void TickAt(DWORD tickTime);
  // Every pass while the line is lost: whatever the vote was doing ends at
  // once, a vote as failed (nothing of it is kept), without a word on the
  // dead line. Only this ends a vote on a lost line; the main thread's waits
  // return at once and leave it here.
  void EndOnLostLine();
  // 2A: returns A (0 without a reply) and keeps B.
  WORD ReadBufferState();
  WORD BufferB() const { return bufferB_; }
  // 11 to the unit: its vote code, or 4 when it could not be read.
  BYTE ReadUnitVote(DWORD unit);

  // ---- Main thread. Everything but ResetVote, GetVoteState and
  // GetVoteTally does nothing (false) unless the vote window is open.
  void ResetVote();
  BYTE GetVoteState() const { return state_.load(std::memory_order_acquire); }
  bool StartVoteEnabling(bool onePass);
  bool StopVoteEnabling();
  bool StartVoteCollecting();
  bool StopVoteTime();
  bool ClearVotes();
  bool EndVoteMode();
  bool AbortVote();
  // Waits, pumping, until the engine is idle; after WaitBoundMs the vote is
  // forced idle, link error 6 is offered and the result is false. While the
  // loop takes no vote steps it returns at once, the state as it is. The vote
  // window's closing waits with it after EndVoteMode.
  bool WaitVoteIdle();
  void GetVoteTally(vote_tally& tally) const;
  // Requests; false while the same one is pending. Voter: index into the
  // present voters.
  bool SetVoteManually(DWORD voter, BYTE vote);
  bool RereadVote(DWORD voter);
  bool AcceptBadReadings();  // waits until the engine has taken it

  // The text a voter's vote shows in the vote list. Any thread.
  String VoteTextOf(const VoterRoll& roll, std::size_t voter) const;
  // The vote's voters; null before the first vote of the window.
  VoterRollPtr Voters() const;
  // The number of the last collection started. The end of a round carries
  // its number, so the late end of an aborted vote cannot end the next one.
  std::int32_t VoteRound() const { return round_.load(std::memory_order_acquire); }

private:
  bool WaitIdle(bool pump);
  bool ApplyStarts();  // true when it changed something
  void CountSecond(std::int32_t before, bool started);
  bool Enable(const VoterRoll* roll);
  bool Collect(const VoterRoll* roll);
  bool ReadVoters(const VoterRoll& roll);
  bool AllVotersDone(const VoterRoll& roll) const;
  void Count(const VoterRoll* roll);
  void EndRound(BYTE result);
  void Ending();
  bool Command(DWORD address, std::initializer_list<BYTE> payload);
  void OfferLinkError();
  // The engine leaves `from` for idle, unless the main thread has moved the
  // state meanwhile.
  void Leave(BYTE from, BYTE result);
  void Publish();
  void PostVote(EngineCallCode code, int a1 = 0, int a2 = 0);
  void Pin(VoterRollPtr roll);

  VoteHost& host_;
  const String (&voteText_)[6];

  std::atomic<BYTE> state_{vsIdle};
  std::atomic<BYTE> result_{vrRunning};

  // Raised by the main thread, taken up by the engine.
  std::atomic<bool> onePass_{false}, stopEnabling_{false}, abort_{false};
  std::atomic<bool> collectStart_{false}, stopVoteTime_{false};
  std::atomic<std::int32_t> collectTime_{0};
  std::atomic<std::int32_t> round_{0};
  std::atomic<std::int32_t> endPosted_{0};  // the last round whose end the engine settled
  std::atomic<bool> rqManual_{false}, rqReread_{false}, rqAccept_{false};
  std::atomic<DWORD> manualVoter_{0}, rereadVoter_{0};
  std::atomic<BYTE> manualVote_{0};

  // The vote's voters, pinned by the main thread when a vote begins.
  mutable std::mutex rollLock_;
  VoterRollPtr roll_;

  // Engine thread.
  vote_tally work_;
  bool voteTimeSent_ = false;
  int tickDivider_ = 0;
  DWORD collectingSince_ = 0;  // engine clock when the collection was taken up
  int acceptance_ = 0;  // 0 none, 1 accepted, 2 the last cycle runs
  WORD bufferB_ = 0;
  receive_package reply_{};

  mutable std::mutex tallyLock_;
  vote_tally published_;
};

// The main window and the seat snapshot as the engine's vote needs them.
class VoteWindow {
public:
  virtual ~VoteWindow() = default;
  // Read by the engine thread.
  virtual bool EmphasizeManualVoteResult() const = 0;
  // Engine thread: the 500 ms tick's mark, taken.
  virtual bool TakeTallyRefreshDue() = 0;
  // Engine thread: a vote text into both vote-row buffers.
  virtual void SetVoteRowText(int row, const String& text) = 0;
  // Main thread: the present voters of the current seat snapshot
  // (PinPresentVoters).
  virtual VoterRollPtr PinVoters() = 0;
  // Engine thread: the seat snapshot's whole-weights mark.
  virtual void SetWholeVoteWeights(bool whole) = 0;
};

class ConferenceController;

// The conference engine as the vote's host: its link, posts and settings;
// the main window's side comes from the VoteWindow it is given.
class EngineVoteHost : public VoteHost {
public:
  explicit EngineVoteHost(ConferenceController& engine) : engine_(engine) {}
  void SetWindow(VoteWindow* window) { window_.store(window, std::memory_order_release); }

  bool Exchange(DWORD address, std::initializer_list<BYTE> payload, BYTE expected,
                receive_package& reply) override;
  void ClearReceiveQueue() override;
  void SetLinkError() override;
  void Post(EngineCallCode code, int a1, int a2) override;
  bool StopAsked() const override;
  bool EndAsked() const override;
  bool ExchangeCut() const override;
  bool LineDropped() const override;
  bool LoopRunsVote() const override;
  BYTE VoteMode() const override;
  BYTE VoteType() const override;
  WORD VoteTime() const override;
  bool VoteWindowOpen() const override;
  bool EmphasizeManualVoteResult() const override;
  bool TakeTallyRefreshDue() override;
  void SetVoteRowText(int row, const String& text) override;
  VoterRollPtr PinVoters() override;
  void SetWholeVoteWeights(bool whole) override;
  DWORD Now() override;
  void WaitStep(bool pump) override;
  DWORD EngineClock() override;
  void WakeEngine() override;

private:
  VoteWindow* Window() const { return window_.load(std::memory_order_acquire); }
  ConferenceController& engine_;
  std::atomic<VoteWindow*> window_{nullptr};
};
