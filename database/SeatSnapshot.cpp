/*
 * Builds each seat snapshot in full, then swaps one pointer under the lock, so readers that copied
 * the pointer search it without locking. Seats and Votes run in parallel, index for index. Vote
 * states are shared objects handed on by seat number, so a vote written during a rebuild survives
 * if its seat number stays.
 */
#include "database/SeatSnapshot.h"

#include <cstring>
#include <map>

#include "platform/runtime/strings.h"

void SeatVoteState::Clear() {
  VoteCode = 0;
  BadReading = false;
  ManualVote = false;
  FinalRead = false;
}

// On a miss index keeps its old value; asking for unit 0 finds the first seat without a unit.
bool SeatSnapshot::FindSeatByUnitID(unsigned& index, std::int32_t unitId) const {
  for (std::size_t i = 0; i < Seats.size(); ++i)
    if (Seats[i].DelegateUnitID == unitId) {
      index = static_cast<unsigned>(i);
      return true;
    }
  return false;
}

seatinfo SeatSnapshot::Seat(std::size_t i) const {
  seatinfo s = Seats.at(i);
  const SeatVoteState& v = *Votes.at(i);
  s.VoteCode = v.VoteCode;
  s.BadReading = v.BadReading;
  s.ManualVote = v.ManualVote;
  s.FinalRead = v.FinalRead;
  return s;
}

SeatInfoStore::SeatInfoStore()
    : PresentText(LoadStr(11200)), VotingText(LoadStr(11200)), current_(std::make_shared<SeatSnapshot>()) {}

SeatSnapshotPtr SeatInfoStore::SeatInfo() const {
  std::lock_guard<std::mutex> g(lock_);
  return current_;
}

bool SeatInfoStore::FindSeatByUnitID(unsigned& index, std::int32_t unitId) const {
  return SeatInfo()->FindSeatByUnitID(index, unitId);
}

void SeatInfoStore::ClearSeatVoteState() {
  SeatSnapshotPtr s = SeatInfo();
  for (const auto& v : s->Votes) v->Clear();
}

void SeatInfoStore::Publish(std::vector<seatinfo> seats) {
  SeatSnapshotPtr previous = SeatInfo();
  // Vote state goes with the seat number from one snapshot to the next.
  std::map<std::int32_t, std::shared_ptr<SeatVoteState>> kept;
  // emplace keeps the first entry, so among old seats with one number the first one's state is
  // handed on.
  for (std::size_t i = 0; i < previous->Seats.size(); ++i)
    kept.emplace(previous->Seats[i].SeatNumber, previous->Votes[i]);

  auto next = std::make_shared<SeatSnapshot>();
  if (Cameras) Cameras->ClearSeatPresets();
  next->Seats = std::move(seats);
  for (std::size_t i = 0; i < next->Seats.size(); ++i) {
    seatinfo& s = next->Seats[i];
    auto seatIndex = static_cast<std::int32_t>(i);
    s.VoteCode = 0;
    s.BadReading = s.ManualVote = s.FinalRead = false;
    if (s.PresentAndVoting) {
      next->AnyPresentVoter = true;
      if (s.VoteWeight > 0) {
        // VoterIndex is the seat's position in Voters, so it is taken before VoterCount goes up
        // below: three present seats weighing 1, 0 and 1 give the pairs 0,0 and 2,1.
        next->PresentVoters.push_back({seatIndex, static_cast<std::int32_t>(next->VoterCount)});
        ++next->PresentVoterCount;
      }
    } else if (s.VoteWeight > 0) {
      ++next->AbsentVoterCount;
    }
    if (s.VoteWeight > 0) {
      next->Voters.push_back(seatIndex);
      ++next->VoterCount;
    }
    if (s.DelegateUnitID != 0) {
      if (Cameras) Cameras->AddSeatPreset(static_cast<unsigned>(s.DelegateUnitID), s.CameraPreset);
    } else if (s.PresentAndVoting) {
      next->PresentVoterWithoutUnit = true;
    }
    auto it = kept.find(s.SeatNumber);
    if (it != kept.end() && it->second) {
      next->Votes.push_back(it->second);
      it->second = nullptr;  // a repeated seat number gets a state of its own
    } else {
      next->Votes.push_back(std::make_shared<SeatVoteState>());
    }
  }
  next->SeatCount = static_cast<std::int32_t>(next->Seats.size());
  {
    // previous still holds the old snapshot, so the swap frees nothing under the lock.
    std::lock_guard<std::mutex> g(lock_);
    current_ = std::move(next);
  }
  // Runs after the lock is released, because a callback that calls SeatInfo would otherwise
  // deadlock.
  if (AfterRebuild) AfterRebuild();
}
