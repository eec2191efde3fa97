#include "engine/voteroll.h"

ListVoterRoll::ListVoterRoll(std::vector<Voter> voters)
    : voters_(std::move(voters)), states_(new State[voters_.size()]) {}

SeatVote ListVoterRoll::Vote(std::size_t voter) const {
  const State& s = states_[voter];
  return {s.VoteCode.load(std::memory_order_acquire), s.BadReading.load(std::memory_order_acquire),
          s.ManualVote.load(std::memory_order_acquire), s.FinalRead.load(std::memory_order_acquire)};
}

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
