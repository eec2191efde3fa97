#pragma once
// The seat snapshot: what the engine knows of the hall, one record per seat of
// the seating list in seat-number order. The main thread builds a complete
// new snapshot and publishes it whole; a reader takes the current one and
// keeps it as long as it works with it, so a rebuild never changes what a
// reader holds. The vote state that the engine writes lives beside the
// records, one object per seat number, handed on from snapshot to snapshot,
// so that writes through an older snapshot are seen by the newer one.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/runtime/system.h"

class TDataSet;

struct seatinfo {
  // Text limits in characters (UTF-8 takes more bytes for some).
  static constexpr std::size_t NameChars = 66, OrganisationChars = 31, FunctionChars = 31;

  std::int32_t DelegateID = 0;
  bool PresentAndVoting = false;
  std::uint8_t VoteCode = 0;  // 0 none, 1 No, 2 Abstain, 3 Yes
  bool BadReading = false;
  bool ManualVote = false;
  bool FinalRead = false;
  char Name[FixedTextSize(NameChars)] = {};
  std::int32_t DelegateUnitID = 0;
  char Organisation[FixedTextSize(OrganisationChars)] = {};
  char Function[FixedTextSize(FunctionChars)] = {};
  float VoteWeight = 0;
  std::int32_t SeatNumber = 0;
  std::int32_t SpeakingTime = 0;  // tenths of a second
  std::int32_t ReplyTime = 0;
  std::int32_t CameraPreset = 0;
};

struct presentvoters {
  std::int32_t SeatIndex = 0;
  std::int32_t VoterIndex = 0;
};

class SeatVoteState {
public:
  std::atomic<std::uint8_t> VoteCode{0};
  std::atomic<bool> BadReading{false};
  std::atomic<bool> ManualVote{false};
  std::atomic<bool> FinalRead{false};
  void Clear();
};

class SeatSnapshot {
public:
  // The records; their four vote fields are always 0 here: the live vote
  // state of seat i is Vote(i), and Seat(i) gives a record with it filled in.
  std::vector<seatinfo> Seats;
  std::vector<std::shared_ptr<SeatVoteState>> Votes;
  std::int32_t SeatCount = 0;
  std::uint32_t VoterCount = 0;         // seats whose delegate has a vote weight above 0
  std::uint32_t PresentVoterCount = 0;  // of them, present and voting
  std::int32_t AbsentVoterCount = 0;
  bool PresentVoterWithoutUnit = false;
  bool AnyPresentVoter = false;
  std::vector<std::int32_t> Voters;           // seat indexes, in seat order
  std::vector<presentvoters> PresentVoters;  // in seat order

  // The first seat whose unit id is the given one.
  bool FindSeatByUnitID(unsigned& index, std::int32_t unitId) const;
  SeatVoteState& Vote(std::size_t i) const { return *Votes.at(i); }
  seatinfo Seat(std::size_t i) const;
};

using SeatSnapshotPtr = std::shared_ptr<const SeatSnapshot>;

// The camera control's map from unit id to camera preset (filled by the
// camera window; a rebuild empties it and adds every seat with a unit).
class SeatPresetReceiver {
public:
  virtual ~SeatPresetReceiver() = default;
  virtual void ClearSeatPresets() = 0;
  // The first preset of a unit stays when the unit comes again.
  virtual void AddSeatPreset(unsigned delegateUnitId, int cameraPreset) = 0;
};

class SeatInfoStore {
public:
  SeatInfoStore();

  // The current snapshot, never null. Any thread.
  SeatSnapshotPtr SeatInfo() const;
  // On the current snapshot; a caller that goes on to use the index takes
  // SeatInfo() once and searches that.
  bool FindSeatByUnitID(unsigned& index, std::int32_t unitId) const;
  // Every seat's vote state back to none. Any thread.
  void ClearSeatVoteState();

  // Main thread. Reads the seating table (its current order, which is by
  // seat number) with its lookup fields, and publishes the result.
  void RebuildSeatInfo(TDataSet& seating);
  // Main thread. Publishes the given records (their vote fields are
  // ignored): counts, voter lists and camera presets follow from them.
  void Publish(std::vector<seatinfo> seats);

  // Set by the engine during a vote; read by the vote reports and displays.
  std::atomic<bool> WholeVoteWeights{false};
  String PresentText;  // "Ja"
  String VotingText;   // "Ja"
  SeatPresetReceiver* Cameras = nullptr;
  std::function<void()> AfterRebuild;  // the main window's test-units menu

private:
  mutable std::mutex lock_;
  SeatSnapshotPtr current_;
};
