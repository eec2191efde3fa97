// The speaker and reply lists, their range operations, the display rows and
// the battery table.
#include <gtest/gtest.h>

#include "engine/batterytable.h"
#include "engine/speakerlist.h"
#include "tests/engine/confcont_fixture.h"

namespace {

using enginetest::Seats;

// Units 1..26 stand for the letters A..Z.
SpeakerList ListOf(const std::string& letters, const Seats& seats) {
  // Unit 1 is the lowest number used because 0 means "no entry" to At. The size limit of 511 goes
  // with every Add and is far above the longest text used here, so no letter is refused and the
  // result need not be checked.
  SpeakerList list;
  for (char c : letters) list.Add(static_cast<DWORD>(c - 'A' + 1), 511, seats);
  return list;
}

// Reverses ListOf: unit 3 gives 'A' + 3 - 1 = 'C'. At counts places from 0, while Find and the
// range operations count rows from 1.
std::string Letters(SpeakerList& list) {
  std::string out;
  for (int i = 0; i < list.Count(); ++i) out += static_cast<char>('A' + list.At(i) - 1);
  return out;
}

TEST(SpeakerList, SizeBoundsActiveEntriesAndRepeatsKeepTheirPlace) {
  Seats seats;
  SpeakerList list;
  EXPECT_TRUE(list.Add(7, 2, seats));
  EXPECT_TRUE(list.Add(8, 2, seats));
  // The limit belongs to the call, not to the list. With 7 and 8 waiting, a limit of 3 leaves
  // room, so the repeat succeeds but adds nothing: the count stays 2 and unit 7 keeps the first
  // place.
  EXPECT_TRUE(list.Add(7, 3, seats)) << "a repeated request with room is accepted";
  EXPECT_FALSE(list.Add(9, 2, seats));
  EXPECT_FALSE(list.Add(7, 2, seats)) << "a full list refuses even a unit that waits";
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.At(0), 7u);
  EXPECT_EQ(list.At(1), 8u);
  // A place beyond either end yields 0 rather than failing, so callers may ask for a row that has
  // just gone.
  EXPECT_EQ(list.At(2), 0u);
  EXPECT_EQ(list.At(-1), 0u);
}

TEST(SpeakerList, EntriesTakeTheirTimesFromTheSeatOrZero) {
  Seats seats;
  // After the three texts come the seat number, the speaking time and the reply time. Unit 200
  // gets no seat, so its entry must show zeros and not the times of the entry before it.
  seats.Add(100, {"Anna Berg", "", "", 4, 1500, 450});
  SpeakerList list;
  list.Add(100, 10, seats);
  list.Add(200, 10, seats);
  SpeakerList::Node seated = list.Find(1), seatless = list.Find(2);
  EXPECT_EQ(seated->speakingtime, 1500);
  EXPECT_EQ(seated->replytime, 450);
  EXPECT_EQ(seatless->speakingtime, 0);
  EXPECT_EQ(seatless->replytime, 0);
  EXPECT_EQ(list.Find(0), list.Find(1)) << "row 0 is taken as the first row";
  // With two entries, row 3 is the first one past the end, and Find answers with End. That result
  // has to be compared before it is dereferenced.
  EXPECT_EQ(list.Find(3), list.End());
}

TEST(SpeakerList, ErasedNodesAreReusedAndCleared) {
  Seats seats;
  SpeakerList list = ListOf("ABC", seats);
  list.Erase(list.Find(2));
  EXPECT_EQ(Letters(list), "AC");
  // Whichever node the new entry is given, it belongs at the end: D comes after C and does not
  // fill the gap that B left.
  list.Add(4, 511, seats);
  EXPECT_EQ(Letters(list), "ACD");
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Find(1), list.End());
}

TEST(SpeakerList, PrivilegedLookupFindsTheFirstChairmanOrPriorityEntry) {
  Seats seats;
  SpeakerList list = ListOf("ABCD", seats);
  // List order decides, not the order of the arguments. Chairman 3 is C and priority unit 2 is B;
  // B stands first, so 2 is returned.
  EXPECT_EQ(list.FindPrivileged(3, 2)->unit, 2u);
  // A priority unit of 0 means none is set, so only the chairman, unit 4, can match.
  EXPECT_EQ(list.FindPrivileged(4, 0)->unit, 4u);
  EXPECT_EQ(list.FindPrivileged(0, 0), list.End()) << "no chairman set matches nobody";
}

TEST(SpeakerList, RangeOperations) {
  struct Case {
    const char* what;
    BYTE op;
    std::string before;
    // Rows count from 1 and are handled in the order given here, which need not be ascending.
    std::vector<int> rows;
    std::string after;
    std::string cancelled;
  };
  // Rows shift while an operation runs. Down one with rows 2 and 3 moves B in ABCD to give ACBD,
  // then finds B again on row 3 and gives ACDB. To the bottom with rows 1 and 2 first gives BCA; B
  // must then be followed to row 1 to end at CAB, since taking row 2 as it stands would move C.
  const Case cases[] = {
      {"to the top keeps the selection's order", 0, "ABCD", {2, 4}, "BDAC", ""},
      {"to the top of the first rows changes nothing", 0, "ABC", {1, 2}, "ABC", ""},
      {"up one on the first row changes nothing", 1, "ABC", {1}, "ABC", ""},
      {"up one works on the list as it then stands", 1, "ABC", {1, 2}, "BAC", ""},
      {"up one of two apart rows", 1, "ABCDE", {2, 4}, "BADCE", ""},
      {"down one on the last row ends the operation", 2, "ABC", {3}, "ABC", ""},
      {"down one finds a moved row again", 2, "ABCD", {2, 3}, "ACDB", ""},
      {"down one stops at the last row and leaves the rest", 2, "ABC", {3, 1}, "ABC", ""},
      {"to the bottom keeps the selection's order", 3, "ABC", {1, 2}, "CAB", ""},
      {"a row beyond the end ends the operation", 3, "ABC", {2, 5}, "ACB", ""},
      {"delete cancels and removes", 4, "ABC", {1, 3}, "B", "AC"},
      {"delete beyond the end removes nothing", 4, "ABC", {4}, "ABC", ""},
      {"an empty selection changes nothing", 4, "ABC", {}, "ABC", ""},
      {"an unknown operation changes nothing", 7, "ABC", {1}, "ABC", ""},
  };
  Seats seats;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SpeakerList list = ListOf(c.before, seats);
    std::string cancelled;
    list.RangeAction(c.op, c.rows,
                     [&](DWORD unit) { cancelled += static_cast<char>('A' + unit - 1); });
    EXPECT_EQ(Letters(list), c.after);
    EXPECT_EQ(cancelled, c.cancelled);
  }
}

TEST(SpeakerList, DisplayRowsNameSeatOrPrivilegedUnitOrId) {
  Seats seats;
  seats.Add(100, {"Anna Berg", "Kommunen", "Ledamot", 4, 0, 0});
  SpeakerList list;
  // One unit for each way a row gets its name: a seat, the chairman's number, the priority unit's
  // number, and none of these.
  for (DWORD unit : {100u, 7u, 8u, 4660u}) list.Add(unit, 511, seats);
  DisplayRows rows = list.BuildRows(seats, 7, 8);
  ASSERT_EQ(rows->size(), 4u);
  EXPECT_STREQ((*rows)[0].Name, "Anna Berg");
  EXPECT_STREQ((*rows)[0].Organisation, "Kommunen");
  EXPECT_STREQ((*rows)[0].Function, "Ledamot");
  EXPECT_STREQ((*rows)[1].Name, "Ordförande");
  EXPECT_STREQ((*rows)[2].Name, "Prioriterad enhet");
  // The number is written in decimal and padded with zeros to eight digits.
  EXPECT_STREQ((*rows)[3].Name, "00004660");
  EXPECT_STREQ((*rows)[3].Organisation, "");
  EXPECT_STREQ((*rows)[3].VoteText, "");

  // Rows already handed out stay as they were built.
  list.Clear();
  EXPECT_EQ(rows->size(), 4u);
  // An emptied list still yields a row table, one without rows, so the result can be dereferenced
  // without a null check.
  EXPECT_TRUE(list.BuildRows(seats, 7, 8)->empty());
}

TEST(SpeakerList, FixedTextIsCutAtACharacterBoundary) {
  char field[8];
  CopyFixedText(field, sizeof field, "ÅÅÅÅÅ");  // two bytes each
  // Eight bytes leave seven for text beside the closing zero. Three letters take six; half of a
  // fourth would fit, so the seventh byte stays unused instead of holding a broken character.
  EXPECT_STREQ(field, "ÅÅÅ");
  CopyFixedText(field, sizeof field, "abcdefghij");
  EXPECT_STREQ(field, "abcdefg");
  CopyFixedText(field, sizeof field, "");
  EXPECT_STREQ(field, "");
}

TEST(SpeakerList, FixedTextKeepsItsLimitInCharacters) {
  struct Case {
    const char* text;
    std::size_t characters;
    const char* kept;
  };
  const Case cases[] = {
      {"ÅÄÖåäö", 6, "ÅÄÖåäö"}, {"ÅÄÖåäö", 4, "ÅÄÖå"}, {"abcdef", 3, "abc"},
      {"a€b", 2, "a€"},  // three bytes in one character
      {"", 5, ""},       {"abc", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Six two-byte letters need twelve bytes and a closing zero, so the buffer has to be sized in
    // bytes even though the limit counts characters.
    char field[FixedTextSize(6)];
    CopyFixedText(field, sizeof field, c.characters, c.text);
    EXPECT_STREQ(field, c.kept);
  }
  char small[4];  // the field's bytes still bound the copy, at a character's end
  // Three characters are allowed, but only three bytes are free for text. Å takes two, and Ä would
  // overwrite the place of the closing zero.
  CopyFixedText(small, sizeof small, 3, "ÅÄÖ");
  EXPECT_STREQ(small, "Å");
}

TEST(SpeakerList, SwedishTextsReachTheRowsAndBatteryRowsWhole) {
  // 31 characters, four of them two bytes long; the name 66 characters.
  const String organisation = "Södra Älvsborgs Förvaltningsråd";
  const String function = "Ålderspresident i nämnden för ö";
  String name;
  while (name.size() < 66 * 2) name += "Ö";
  // Guards the test's own data: size counts bytes, so 31 characters with four two-byte letters
  // give 35. If the source were saved in another encoding, the checks below would prove nothing.
  ASSERT_EQ(organisation.size(), 31u + 4u);
  ASSERT_EQ(function.size(), 31u + 4u);
  Seats seats;
  seats.Add(100, {name, organisation, function, 4, 0, 0});
  seats.Add(101, {"Bo Ek", organisation + "ÅÄÖ", function + "xyz", 5, 0, 0});
  SpeakerList list;
  list.Add(100, 511, seats);
  list.Add(101, 511, seats);
  DisplayRows rows = list.BuildRows(seats, 7, 8);
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ(String((*rows)[0].Name), name);
  EXPECT_EQ(String((*rows)[0].Organisation), organisation);
  EXPECT_EQ(String((*rows)[0].Function), function);
  // Longer texts are cut to 31 characters in the snapshot.
  EXPECT_EQ(String((*rows)[1].Organisation), organisation);
  EXPECT_EQ(String((*rows)[1].Function), function);

  BatteryTable table;
  int row = 0, count = 0;
  // The battery table copies the name into a record of its own, so its field must also hold all
  // 132 bytes.
  ASSERT_TRUE(table.Update(100, 200, "10:00:00", seats, 7, 8, row, count));
  battery_status r;
  ASSERT_TRUE(table.GetRow(row, r));
  EXPECT_EQ(String(r.name), name);
}

TEST(BatteryTable, ReportsFillRowsFromOneAndUpdateInPlace) {
  Seats seats;
  seats.Add(100, {"Anna Berg", "", "", 12, 0, 0});
  BatteryTable table;
  int row = 0, count = 0;
  // Row 0 is a dummy that is there from the start, so a table without reports counts 1 and units
  // begin on row 1.
  EXPECT_EQ(table.Count(), 1);
  battery_status dummy;
  ASSERT_TRUE(table.GetRow(0, dummy));
  EXPECT_EQ(dummy.unit, BatteryTable::DummyUnit);

  ASSERT_TRUE(table.Update(100, 186, "10:00:00", seats, 7, 8, row, count));
  EXPECT_EQ(row, 1);
  EXPECT_EQ(count, 2);
  battery_status r;
  ASSERT_TRUE(table.GetRow(1, r));
  EXPECT_EQ(r.unit, 100u);
  EXPECT_EQ(r.rawlevel, 186);
  EXPECT_STREQ(r.name, "Anna Berg");
  EXPECT_STREQ(r.seatnumber, "12");
  EXPECT_STREQ(r.leveltext, "Låg");
  EXPECT_STREQ(r.time, "10:00:00");

  // Level 187 is the lowest that reads "Bra"; 186 still reads "Låg". The unit is known, so row and
  // count stay as they were.
  ASSERT_TRUE(table.Update(100, 187, "10:00:05", seats, 7, 8, row, count));
  EXPECT_EQ(row, 1);
  EXPECT_EQ(count, 2);
  ASSERT_TRUE(table.GetRow(1, r));
  EXPECT_STREQ(r.leveltext, "Bra");
  EXPECT_STREQ(r.time, "10:00:05");
  EXPECT_FALSE(table.GetRow(2, r));
  EXPECT_FALSE(table.GetRow(-1, r));

  table.Clear();
  // Clear drops the reported units but keeps the dummy row.
  EXPECT_EQ(table.Count(), 1);
  EXPECT_FALSE(table.GetRow(1, r));
}

TEST(BatteryTable, LevelTextAndNamesOfUnitsWithoutSeat) {
  struct Case {
    DWORD unit;
    BYTE level;
    const char* name;
    const char* levelText;
  };
  const Case cases[] = {{7, 0, "Ordförande", "Låg"},
                        {8, 186, "Prioriterad enhet", "Låg"},
                        {4660, 187, "00004660", "Bra"},
                        {4661, 255, "00004661", "Bra"}};
  Seats seats;
  BatteryTable table;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int row = 0, count = 0;
    // Each unit is new and takes the next row, so the row is read back from Update and not
    // assumed.
    ASSERT_TRUE(table.Update(c.unit, c.level, "12:00:00", seats, 7, 8, row, count));
    battery_status r;
    ASSERT_TRUE(table.GetRow(row, r));
    EXPECT_STREQ(r.name, c.name);
    EXPECT_STREQ(r.leveltext, c.levelText);
    EXPECT_STREQ(r.seatnumber, "-");
  }
}

TEST(BatteryTable, AFullTableIgnoresNewUnitsAndStillUpdatesKnownOnes) {
  Seats seats;
  BatteryTable table;
  int row = 0, count = 0;
  for (DWORD unit = 1; unit <= 511; ++unit)
    ASSERT_TRUE(table.Update(unit, 200, "12:00:00", seats, 0, 0, row, count));
  // 511 units and the dummy row make 512, which is the table's full size.
  EXPECT_EQ(count, 512);
  EXPECT_FALSE(table.Update(512, 200, "12:00:00", seats, 0, 0, row, count));
  EXPECT_EQ(table.Count(), 512);
  ASSERT_TRUE(table.Update(511, 100, "12:00:01", seats, 0, 0, row, count));
  // Units were reported in ascending order from 1, so unit n lies on row n.
  EXPECT_EQ(row, 511);
  battery_status r;
  ASSERT_TRUE(table.GetRow(511, r));
  EXPECT_EQ(r.rawlevel, 100);
}

}  // namespace
