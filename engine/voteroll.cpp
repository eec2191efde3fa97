/*
 * Gives a running vote one way to read and write the vote state of its voters, either over a list
 * of its own or over a pinned seat snapshot. A voter index is turned into a state record, whose
 * four fields are atomics: the engine stores with release order and readers on other threads load
 * with acquire order.
 */
#include "engine/voteroll.h"

ListVoterRoll::ListVoterRoll(std::vector<Voter> voters)
    : voters_(std::move(voters)), states_(new State[voters_.size()]) {}

SeatVote ListVoterRoll::Vote(std::size_t voter) const {
  const State& s = states_[voter];
  return {s.VoteCode.load(std::memory_order_acquire), s.BadReading.load(std::memory_order_acquire),
          s.ManualVote.load(std::memory_order_acquire), s.FinalRead.load(std::memory_order_acquire)};
}

// The fields are stored one after another, the code first and the final-read flag last, so a
// concurrent Vote may pair a new code with older flags. The voter index must be below Count().
void ListVoterRoll::SetVote(std::size_t voter, const SeatVote& vote) const {
  State& s = states_[voter];
  s.VoteCode.store(vote.VoteCode, std::memory_order_release);
  s.BadReading.store(vote.BadReading, std::memory_order_release);
  s.ManualVote.store(vote.ManualVote, std::memory_order_release);
  s.FinalRead.store(vote.FinalRead, std::memory_order_release);
}

void ListVoterRoll::ClearVotes() const {
  for (std::size_t i = 0; i < voters_.size(); ++i) SetVote(i, SeatVote{});
}

SnapshotVoterRoll::SnapshotVoterRoll(SeatSnapshotPtr snapshot) : snapshot_(std::move(snapshot)) {}

// Two steps: voter 2 whose present-voter entry holds SeatIndex 7 gives Seats[7]. An index out of
// range throws from at().
const seatinfo& SnapshotVoterRoll::Seat(std::size_t voter) const {
  return snapshot_->Seats.at(static_cast<std::size_t>(snapshot_->PresentVoters.at(voter).SeatIndex));
}

SeatVoteState& SnapshotVoterRoll::State(std::size_t voter) const {
  return snapshot_->Vote(static_cast<std::size_t>(snapshot_->PresentVoters.at(voter).SeatIndex));
}

DWORD SnapshotVoterRoll::Unit(std::size_t voter) const {
  return static_cast<DWORD>(Seat(voter).DelegateUnitID);
}

SeatVote SnapshotVoterRoll::Vote(std::size_t voter) const {
  const SeatVoteState& s = State(voter);
  return {s.VoteCode.load(std::memory_order_acquire), s.BadReading.load(std::memory_order_acquire),
          s.ManualVote.load(std::memory_order_acquire), s.FinalRead.load(std::memory_order_acquire)};
}

void SnapshotVoterRoll::SetVote(std::size_t voter, const SeatVote& vote) const {
  SeatVoteState& s = State(voter);
  s.VoteCode.store(vote.VoteCode, std::memory_order_release);
  s.BadReading.store(vote.BadReading, std::memory_order_release);
  s.ManualVote.store(vote.ManualVote, std::memory_order_release);
  s.FinalRead.store(vote.FinalRead, std::memory_order_release);
}

// Walks the snapshot's states directly, not by voter, which reaches absent seats too.
void SnapshotVoterRoll::ClearVotes() const {
  for (const auto& state : snapshot_->Votes) state->Clear();
}

VoterRollPtr PinPresentVoters(const SeatInfoStore& store) {
  return std::make_shared<SnapshotVoterRoll>(store.SeatInfo());
}
