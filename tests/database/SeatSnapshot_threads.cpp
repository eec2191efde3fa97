#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "database/DataModule1.h"
#include "database/DatabaseSchema.h"
#include "database/SeatSnapshot.h"
#include "tests/support/testsupport.h"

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
  while (written.load() == 0) std::this_thread::yield();  // the engine has run at least once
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

// The same from the seating table itself: the main thread edits seats and
// rebuilds while the engine follows units to seats and writes their votes.
TEST(SeatSnapshotThreads, RebuildsFromTheSeatingTableWhileTheEngineReads) {
  testsupport::TempDir dir;
  WriteTemplateFolder(dir.str(), DelegateDatabaseTables());
  TDM1 dm;
  dm.ShowError = [](const String& t) { ADD_FAILURE() << t; };
  ASSERT_TRUE(dm.OpenTablesIn(dir.str()));
  TTable* delegates = dm.DelegateTable;
  TTable* seating = dm.SeatingTable;
  dm.SeatingChecksEnabled = false;  // whole seats at once, as the bulk writers store them
  TDbTransaction setup(seating);
  for (int i = 1; i <= 30; ++i) {
    delegates->Append();
    delegates->FieldByName("FirstName")->SetAsString("Delegat");
    delegates->FieldByName("LastName")->SetAsString(IntToStr(i));
    delegates->FieldByName("VoteWeight")->SetAsFloat(1);
    delegates->Post();
    seating->Append();
    seating->FieldByName("SeatNumber")->SetAsInteger(i);
    seating->FieldByName("DelegateID")->SetAsInteger(i);
    seating->FieldByName("Present")->SetAsString("Ja");
    seating->FieldByName("Voting")->SetAsString("Ja");
    seating->FieldByName("DelegateUnitID")->SetAsInteger(100 + i);
    seating->FieldByName("CameraPreset")->SetAsInteger(i);
    seating->Post();
  }
  setup.Commit();
  SeatInfoStore store;
  store.RebuildSeatInfo(*seating);
  std::atomic<bool> stop{false};
  std::atomic<long> mismatches{0}, written{0};
  std::thread engine([&] {
    while (!stop) {
      for (int unit = 101; unit <= 130; ++unit) {
        SeatSnapshotPtr snap = store.SeatInfo();
        unsigned index = 0;
        if (!snap->FindSeatByUnitID(index, unit)) continue;
        const seatinfo& seat = snap->Seats[index];
        // A record is whole: its unit, seat and delegate belong together.
        if (seat.DelegateUnitID != unit || String(seat.Name) != "Delegat " + IntToStr(seat.DelegateID))
          ++mismatches;
        snap->Vote(index).VoteCode = 3;
        ++written;
      }
    }
  });
  for (int round = 0; round < 40; ++round) {
    // Two seats swap their delegates and units; then a rebuild.
    int a = 1 + round % 30, b = 1 + (round * 7 + 3) % 30;
    if (a != b) {
      TDbTransaction swap(seating);
      seating->Locate("SeatNumber", {a});
      std::int32_t delegateA = static_cast<std::int32_t>(seating->FieldByName("DelegateID")->AsInteger());
      std::int32_t unitA = static_cast<std::int32_t>(seating->FieldByName("DelegateUnitID")->AsInteger());
      seating->Locate("SeatNumber", {b});
      std::int32_t delegateB = static_cast<std::int32_t>(seating->FieldByName("DelegateID")->AsInteger());
      std::int32_t unitB = static_cast<std::int32_t>(seating->FieldByName("DelegateUnitID")->AsInteger());
      seating->Edit();
      seating->FieldByName("DelegateID")->SetAsInteger(delegateA);
      seating->FieldByName("DelegateUnitID")->SetAsInteger(unitA);
      seating->Post();
      seating->Locate("SeatNumber", {a});
      seating->Edit();
      seating->FieldByName("DelegateID")->SetAsInteger(delegateB);
      seating->FieldByName("DelegateUnitID")->SetAsInteger(unitB);
      seating->Post();
      swap.Commit();
    }
    store.RebuildSeatInfo(*seating);
    if (round == 20) store.ClearSeatVoteState();
  }
  while (written.load() == 0) std::this_thread::yield();  // the engine has run at least once
  stop = true;
  engine.join();
  EXPECT_EQ(mismatches.load(), 0);
  EXPECT_GT(written.load(), 0);
  SeatSnapshotPtr last = store.SeatInfo();
  EXPECT_EQ(last->SeatCount, 30);
  EXPECT_EQ(last->PresentVoterCount, 30u);
}

}  // namespace
