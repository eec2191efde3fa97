#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "database/SeatSnapshot.h"

namespace {

std::vector<seatinfo> Hall(int seats, int shift) {
  std::vector<seatinfo> out;
  for (int i = 0; i < seats; ++i) {
    seatinfo s;
    s.SeatNumber = i + 1;
    s.DelegateUnitID = 1000 + (i + shift) % seats;  // units move between seats
    s.VoteWeight = 1;
    s.PresentAndVoting = true;
    CopyFixedText(s.Name, sizeof s.Name, "Delegat " + IntToStr(i));
    out.push_back(s);
  }
  return out;
}

// The engine's side: look seats up by unit and write their vote state while
// the main thread rebuilds the snapshot with lists of changing length.
TEST(SeatSnapshotThreads, LookupsAndVoteWritesDuringRebuilds) {
  SeatInfoStore store;
  store.Publish(Hall(50, 0));
  std::atomic<bool> stop{false};
  std::atomic<long> written{0};
  std::thread engine([&] {
    while (!stop) {
      SeatSnapshotPtr snap = store.SeatInfo();
      for (const presentvoters& p : snap->PresentVoters) {
        unsigned index = 0;
        if (snap->FindSeatByUnitID(index, snap->Seats[static_cast<std::size_t>(p.SeatIndex)].DelegateUnitID)) {
          snap->Vote(index).VoteCode = 3;
          ++written;
        }
      }
      unsigned index = 0;
      store.FindSeatByUnitID(index, 1010);
    }
  });
  for (int round = 0; round < 300; ++round) {
    store.Publish(Hall(40 + round % 20, round));
    if (round % 50 == 0) store.ClearSeatVoteState();
  }
  stop = true;
  engine.join();
  EXPECT_GT(written.load(), 0);
  // Seat 1 is in every list: a vote written on it after the last clear
  // is still there after all the rebuilds.
  SeatSnapshotPtr last = store.SeatInfo();
  last->Vote(0).VoteCode = 2;
  store.Publish(Hall(45, 7));
  EXPECT_EQ(store.SeatInfo()->Seat(0).VoteCode, 2);
}

}  // namespace
