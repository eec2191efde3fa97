#pragma once
// The present voters as one vote sees them: taken from the seat snapshot when
// the vote starts and kept until it is over, so a rebuilt snapshot never
// changes the voters under a running vote. The vote state of each seat lives
// with the snapshot, where the vote window and the displays read it.
#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

#include "database/SeatSnapshot.h"
#include "platform/runtime/system.h"

// The vote state of one seat: code 0 none, 1 No, 2 Abstain, 3 Yes.
struct SeatVote {
  BYTE VoteCode = 0;
  bool BadReading = false;  // the unit did not answer the vote read
  bool ManualVote = false;  // set by the operator
  bool FinalRead = false;   // read in the final reading round
};

class VoterRoll {
public:
  virtual ~VoterRoll() = default;
  // Present voters; voter i is entry i of the snapshot's present voters.
  virtual std::size_t Count() const = 0;
  virtual DWORD Unit(std::size_t voter) const = 0;
  virtual float Weight(std::size_t voter) const = 0;
  // The voter's row in the vote list.
  virtual int VoterIndex(std::size_t voter) const = 0;
  // Read by any thread; written by the engine only.
  virtual SeatVote Vote(std::size_t voter) const = 0;
  virtual void SetVote(std::size_t voter, const SeatVote& vote) const = 0;
  // Every seat's vote state back to none (the absent seats' too).
  virtual void ClearVotes() const = 0;
};

using VoterRollPtr = std::shared_ptr<const VoterRoll>;

// A roll over its own list of voters, for a hall described in code.
class ListVoterRoll : public VoterRoll {
public:
  struct Voter {
    DWORD Unit = 0;
    float Weight = 1;
    int VoterIndex = 0;
  };

  explicit ListVoterRoll(std::vector<Voter> voters);

  std::size_t Count() const override { return voters_.size(); }
  DWORD Unit(std::size_t voter) const override { return voters_.at(voter).Unit; }
  float Weight(std::size_t voter) const override { return voters_.at(voter).Weight; }
  int VoterIndex(std::size_t voter) const override { return voters_.at(voter).VoterIndex; }
  SeatVote Vote(std::size_t voter) const override;
  void SetVote(std::size_t voter, const SeatVote& vote) const override;
  void ClearVotes() const override;

private:
  struct State {
    std::atomic<BYTE> VoteCode{0};
    std::atomic<bool> BadReading{false}, ManualVote{false}, FinalRead{false};
  };
  std::vector<Voter> voters_;
  std::unique_ptr<State[]> states_;
};

// The present voters of one seat snapshot, held for as long as the roll
// lives. Their vote state is the snapshot's, which the next snapshot takes
// over by seat number, so the vote window and the displays see it whichever
// snapshot they read.
class SnapshotVoterRoll : public VoterRoll {
public:
  explicit SnapshotVoterRoll(SeatSnapshotPtr snapshot);

  std::size_t Count() const override { return snapshot_->PresentVoters.size(); }
  DWORD Unit(std::size_t voter) const override;
  float Weight(std::size_t voter) const override { return Seat(voter).VoteWeight; }
  int VoterIndex(std::size_t voter) const override { return snapshot_->PresentVoters.at(voter).VoterIndex; }
  SeatVote Vote(std::size_t voter) const override;
  void SetVote(std::size_t voter, const SeatVote& vote) const override;
  void ClearVotes() const override;

private:
  const seatinfo& Seat(std::size_t voter) const;
  SeatVoteState& State(std::size_t voter) const;
  SeatSnapshotPtr snapshot_;
};

// The current snapshot's present voters, for a vote about to begin.
VoterRollPtr PinPresentVoters(const SeatInfoStore& store);
