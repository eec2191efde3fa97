#include "database/SeatSnapshot.h"

#include <gtest/gtest.h>

#include <map>

#include "database/DataModule1.h"
#include "database/DatabaseSchema.h"
#include "tests/support/testsupport.h"

namespace {

seatinfo Seat(int number, int unit, float weight, bool presentAndVoting, int preset = 0) {
  seatinfo s;
  s.SeatNumber = number;
  s.DelegateUnitID = unit;
  s.VoteWeight = weight;
  s.PresentAndVoting = presentAndVoting;
  s.CameraPreset = preset ? preset : number;
  return s;
}

struct Cameras : SeatPresetReceiver {
  std::map<unsigned, int> presets;
  int clears = 0;
  void ClearSeatPresets() override {
    presets.clear();
    ++clears;
  }
  void AddSeatPreset(unsigned unit, int preset) override { presets.emplace(unit, preset); }
};

TEST(SeatSnapshot, CountsFlagsAndVoterLists) {
  SeatInfoStore store;
  Cameras cams;
  store.Cameras = &cams;
  store.Publish({
      Seat(1, 11, 1, true),   // present voter
      Seat(2, 12, 0, true),   // present, no vote weight: no voter, not absent
      Seat(3, 13, 2, false),  // absent voter
      Seat(4, 0, 1, true),    // present voter without a unit
      Seat(5, 11, 1, false, 9),  // same unit as seat 1
  });
  SeatSnapshotPtr s = store.SeatInfo();
  EXPECT_EQ(s->SeatCount, 5);
  EXPECT_EQ(s->VoterCount, 4u);
  EXPECT_EQ(s->PresentVoterCount, 2u);
  EXPECT_EQ(s->AbsentVoterCount, 2);
  EXPECT_EQ(s->Voters, (std::vector<std::int32_t>{0, 2, 3, 4}));
  ASSERT_EQ(s->PresentVoters.size(), 2u);
  for (const presentvoters& p : s->PresentVoters) EXPECT_EQ(s->Voters[p.VoterIndex], p.SeatIndex);
  EXPECT_EQ(s->PresentVoters[1].SeatIndex, 3);
  EXPECT_TRUE(s->AnyPresentVoter);
  EXPECT_TRUE(s->PresentVoterWithoutUnit);
  unsigned index = 99;
  EXPECT_TRUE(store.FindSeatByUnitID(index, 11));
  EXPECT_EQ(index, 0u);
  EXPECT_FALSE(store.FindSeatByUnitID(index, 77));
  // The camera control keeps the first seat's preset of a repeated unit, and
  // hears of no seat without a unit.
  EXPECT_EQ(cams.presets, (std::map<unsigned, int>{{11, 1}, {12, 2}, {13, 3}}));

  store.Publish({});
  s = store.SeatInfo();
  EXPECT_EQ(s->SeatCount, 0);
  EXPECT_TRUE(s->Voters.empty() && s->PresentVoters.empty());
  EXPECT_FALSE(s->AnyPresentVoter || s->PresentVoterWithoutUnit);
  EXPECT_TRUE(cams.presets.empty());
  EXPECT_EQ(cams.clears, 2);
}

TEST(SeatSnapshot, VoteStateSurvivesARebuildAndClearsEverywhere) {
  SeatInfoStore store;
  store.Publish({Seat(1, 11, 1, true), Seat(2, 12, 1, true)});
  SeatSnapshotPtr old = store.SeatInfo();
  old->Vote(1).VoteCode = 3;
  old->Vote(1).FinalRead = true;
  // Seat 2 moves to index 2 in the new list; its vote goes with it.
  store.Publish({Seat(1, 11, 1, true), Seat(3, 13, 1, true), Seat(2, 12, 1, true)});
  SeatSnapshotPtr now = store.SeatInfo();
  EXPECT_EQ(now->Seat(2).VoteCode, 3);
  EXPECT_TRUE(now->Seat(2).FinalRead);
  EXPECT_EQ(now->Seat(1).VoteCode, 0);
  // A late write through the older snapshot is not lost either.
  old->Vote(0).BadReading = true;
  EXPECT_TRUE(now->Seat(0).BadReading);
  // The records themselves never carry vote state.
  EXPECT_EQ(now->Seats[2].VoteCode, 0);

  store.ClearSeatVoteState();
  for (std::size_t i = 0; i < 3; ++i) {
    seatinfo s = now->Seat(i);
    EXPECT_EQ(s.VoteCode, 0);
    EXPECT_FALSE(s.BadReading || s.ManualVote || s.FinalRead);
  }
  EXPECT_EQ(old->Seat(1).VoteCode, 0);
}

// A text of `characters` characters of UTF-8, the pattern's characters repeated.
String Chars(const String& pattern, std::size_t characters) {
  std::vector<String> letters;
  for (unsigned char c : pattern) {
    if ((c & 0xC0) != 0x80) letters.emplace_back();
    letters.back() += static_cast<char>(c);
  }
  String out;
  for (std::size_t i = 0; i < characters; ++i) out += letters[i % letters.size()];
  return out;
}

TEST(SeatSnapshot, TextsAreCutByCharactersNotBytes) {
  // Swedish letters take two bytes each: a byte limit would show fewer
  // characters than the fields hold.
  const String org31 = Chars("Förvaltningsrådet Ås ", 31), org64 = Chars("Ärendeöversyn ", 64);
  const String fun31 = Chars("Ålderspresident ", 31);
  testsupport::TempDir dir;
  WriteTemplateFolder(dir.str(), DelegateDatabaseTables());
  TDM1 dm;
  dm.ShowError = [](const String& t) { ADD_FAILURE() << t; };
  ASSERT_TRUE(dm.OpenTablesIn(dir.str()));
  dm.SeatingChecksEnabled = false;  // whole seats at once, as the bulk writers store them
  struct Row {
    String first, last, organisation, function;
  };
  const Row rows[] = {
      {"Åsa", Chars("Öberg", 32), org31, fun31},
      {"Örjan", "Ek", org64, Chars("Ordförande i nämnden för äldreomsorg", 40)},
  };
  int id = 0;
  for (const Row& r : rows) {
    ++id;
    dm.DelegateTable->Append();
    dm.DelegateTable->FieldByName("FirstName")->SetAsString(r.first);
    dm.DelegateTable->FieldByName("LastName")->SetAsString(r.last);
    dm.DelegateTable->FieldByName("Organisation")->SetAsString(r.organisation);
    dm.DelegateTable->FieldByName("Function")->SetAsString(r.function);
    dm.DelegateTable->Post();
    dm.SeatingTable->Append();
    dm.SeatingTable->FieldByName("SeatNumber")->SetAsInteger(id);
    dm.SeatingTable->FieldByName("DelegateID")->SetAsInteger(id);  // a fresh table counts from 1
    dm.SeatingTable->Post();
  }
  SeatInfoStore store;
  store.RebuildSeatInfo(*dm.SeatingTable);
  SeatSnapshotPtr s = store.SeatInfo();
  ASSERT_EQ(s->SeatCount, 2);
  EXPECT_EQ(String(s->Seats[0].Organisation), org31);
  EXPECT_EQ(String(s->Seats[0].Function), fun31);
  EXPECT_EQ(String(s->Seats[0].Name), "Åsa " + Chars("Öberg", 32)) << "65 characters, whole";
  EXPECT_EQ(String(s->Seats[1].Organisation), Chars("Ärendeöversyn ", 31));
  EXPECT_EQ(String(s->Seats[1].Function), Chars("Ordförande i nämnden för äldreomsorg", 31));
}

}  // namespace
