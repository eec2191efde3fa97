#pragma once
// The vote against the simulated central unit over a pseudo-terminal: a host
// that stands in for the engine and the main window, and a fixture that runs
// the engine's passes by hand under a test clock.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/confvote.h"
#include "platform/runtime/strings.h"
#include "sim/simlink.h"
#include "tests/support/framelog.h"

namespace votetest {

struct PostedCall {
  EngineCallCode Code;
  int A1, A2;
  bool operator==(const PostedCall&) const = default;
};

class TestHost : public VoteHost {
public:
  explicit TestHost(sim::SimulatedLink& link) : link_(link) {}

  bool Exchange(DWORD address, std::initializer_list<BYTE> payload, BYTE expected,
                receive_package& reply) override {
    if (!link_.Link().SendPacket(address, payload.begin(), static_cast<int>(payload.size())))
      return false;
    if (WhileWaiting) WhileWaiting(address, *payload.begin());
    return link_.Link().ReceivePacket(reply, WaitFor(address, *payload.begin()), expected);
  }
  void ClearReceiveQueue() override { link_.Link().ClearReceiveQueue(); }
  void SetLinkError() override { link_.Link().SetErrorCode(leMessageType); }
  void Post(EngineCallCode code, int a1, int a2) override {
    std::lock_guard<std::mutex> hold(lock_);
    posts_.push_back({code, a1, a2});
  }
  BYTE VoteMode() const override { return Mode; }
  BYTE VoteType() const override { return Type; }
  WORD VoteTime() const override { return Seconds; }
  bool VoteWindowOpen() const override { return WindowOpen; }
  bool EmphasizeManualVoteResult() const override { return Emphasize; }
  bool TakeTallyRefreshDue() override { return TallyDue.exchange(false); }
  void SetVoteRowText(int row, const String& text) override {
    std::lock_guard<std::mutex> hold(lock_);
    rows_[row] = text;
  }
  VoterRollPtr PinVoters() override {
    std::lock_guard<std::mutex> hold(lock_);
    return hall_;
  }
  void SetWholeVoteWeights(bool whole) override { Whole = whole; }
  DWORD Now() override { return Clock; }
  void WaitStep(bool) override {
    Clock += 10;
    if (Pass) Pass();
  }

  void SetHall(VoterRollPtr hall) {
    std::lock_guard<std::mutex> hold(lock_);
    hall_ = std::move(hall);
  }
  std::vector<PostedCall> Posts() {
    std::lock_guard<std::mutex> hold(lock_);
    return posts_;
  }
  std::vector<PostedCall> Posts(EngineCallCode code) {
    std::vector<PostedCall> out;
    for (const PostedCall& p : Posts())
      if (p.Code == code) out.push_back(p);
    return out;
  }
  void ClearPosts() {
    std::lock_guard<std::mutex> hold(lock_);
    posts_.clear();
  }
  String Row(int row) {
    std::lock_guard<std::mutex> hold(lock_);
    return rows_.count(row) ? rows_[row] : String();
  }

  // A vote read the hall will not answer in time costs this wait, kept short
  // so the tests stay quick; every other reply is awaited as long as a loaded
  // machine may take to bring it, so only the unit decides what is missed.
  DWORD ReplyTimeoutMs = 300;
  DWORD AnsweredWaitMs = 10000;
  std::atomic<BYTE> Mode{0}, Type{0};
  std::atomic<WORD> Seconds{0};
  std::atomic<bool> WindowOpen{true}, Emphasize{false}, TallyDue{false}, Whole{false};
  std::atomic<DWORD> Clock{100000};
  std::function<void()> Pass;  // what a main-thread wait step lets the engine do
  // What the main thread does while the engine waits for a reply (address,
  // command code of the frame sent).
  std::function<void(DWORD, BYTE)> WhileWaiting;

private:
  DWORD WaitFor(DWORD address, BYTE command) const {
    if (command != 0x11) return AnsweredWaitMs;
    const std::optional<sim::DelegateUnit> u = link_.Unit().Unit(address);
    const bool answers = u && u->present && !u->silent && u->failedReads == 0 &&
                         DWORD(u->replyDelayMs) < ReplyTimeoutMs;
    return answers ? AnsweredWaitMs : ReplyTimeoutMs;
  }

  sim::SimulatedLink& link_;
  std::mutex lock_;
  VoterRollPtr hall_;
  std::vector<PostedCall> posts_;
  std::map<int, String> rows_;
};

constexpr DWORD FirstUnit = 0x1000;

// `count` voters on units FirstUnit.., weight 1 unless given, rows 0...
inline VoterRollPtr Hall(int count, std::vector<float> weights = {}, DWORD firstUnit = FirstUnit) {
  std::vector<ListVoterRoll::Voter> voters;
  for (int i = 0; i < count; ++i)
    voters.push_back({firstUnit + DWORD(i), i < int(weights.size()) ? weights[i] : 1.0f, i});
  return std::make_shared<ListVoterRoll>(std::move(voters));
}

class VoteTest : public ::testing::Test {
protected:
  VoteTest() {
    static const int ids[6] = {50, 51, 52, 53, 3361, 3360};
    for (int i = 0; i < 6; ++i) texts[i] = LoadStr(ids[i]);
  }
  void SetUp() override {
    ASSERT_TRUE(link.Ready()) << link.Error();
    link.Unit().SetBufferState(20, 20);
  }

  // The units in the simulated hall and the snapshot's present voters.
  void MakeHall(int count, std::vector<float> weights = {}) {
    link.Unit().AddUnits(count, FirstUnit);
    host.SetHall(Hall(count, std::move(weights)));
  }
  DWORD UnitOf(int voter) const { return FirstUnit + DWORD(voter); }

  // One pass of the engine's loop as far as the vote goes.
  void Pass(int ticks = 1) {
    vote.Step();
    vote.ServeRequests();
    for (int i = 0; i < ticks; ++i) vote.Tick();
  }
  // Passes until the vote is idle; false when it never got there.
  bool RunToIdle(int maxPasses = 200) {
    for (int i = 0; i < maxPasses; ++i) {
      if (vote.GetVoteState() == vsIdle) return true;
      Pass(10);
    }
    return vote.GetVoteState() == vsIdle;
  }
  // Enables every voter once and leaves the vote idle.
  void EnableAll() {
    ASSERT_TRUE(vote.StartVoteEnabling(true));
    ASSERT_TRUE(RunToIdle());
  }
  vote_tally Tally() {
    vote_tally t;
    vote.GetVoteTally(t);
    return t;
  }
  std::vector<sim::LoggedFrame> Sent(BYTE command) { return link.Unit().Received(command); }
  // The command codes the unit received, in order.
  std::vector<BYTE> SentCodes() { return framelog::Codes(link.Unit()); }
  int ReadsOf(DWORD unit) { return int(framelog::Count(link.Unit(), 0x11, unit)); }
  BYTE TakeLinkError() { return link.Link().TakeErrorCode(); }

  sim::SimulatedLink link;
  TestHost host{link};
  String texts[6];
  ConferenceVote vote{host, texts};
};

}  // namespace votetest
