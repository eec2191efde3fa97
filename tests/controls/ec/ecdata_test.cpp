/*
 * Pins the message texts found by number and the texts, codes and family of the exceptions.
 * Lookups go two ways: GetEcMessage answers an unlisted number with "Unknown", while
 * ResourceStrByNumber empties its output. Exception texts are compared whole, so a changed wording
 * or a lost argument fails here. One test swaps the shared EcRangeDateMask hook and has to put it
 * back.
 */
#include "controls/ec/ecdata.h"

#include <gtest/gtest.h>

#include "controls/ec/ecexcpt.h"

namespace {

struct MessageCase {
  WORD number;
  const char* text;
};

// The first and last rows and numbers in the gaps are tried, so a lookup that slips by one row or
// past either end shows.
TEST(EcMessageTable, KnownNumbersGiveTheirTextsAndOthersUnknown) {
  const MessageCase cases[] = {
      {30168, "Okänt fel i inmatningskontrollen"},       // first row
      {34541, "HH:MM:SS            Time mask Hours, minutes and seconds, blank-padded"},  // last
      {30219, "Index ligger utanför den glesa listan"},
      {30244, "Etiketten är inte kopplad"},
      {30258, "Tabellraden finns inte"},
      {30285, " - Desc"},                               // its leading blank kept
      {30299, "CT"},
      {30331, "Klockslaget kan inte tolkas; timmar ska vara 0-23, minuter och sekunder 0-59:"},
      {33768, "ccNone"},
      {33768 + 49, "ccPageLeft"},
      {33843, "ccWordRight"},
      {34068 + 15, "Time"},
      {30215, "Ogiltigt teckensnitt: det måste vara en TFont eller TEcFixedFont"},
      {30267, "Unknown"},  // between listed numbers
      {30240, "Unknown"},
      {0, "Unknown"},
      {65535, "Unknown"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetEcMessage(c.number), c.text) << c.number;
}

// The text is filled beforehand, since an empty result would otherwise prove nothing about
// clearing.
TEST(EcMessageTable, ResourceStrByNumberClearsTheTextForAnUnknownNumber) {
  String s = "left over";
  ResourceStrByNumber(30267, s);
  EXPECT_EQ(s, "");
  ResourceStrByNumber(30525 - 4, s);
  EXPECT_EQ(s, "Cream");
}

// The mask takes the first twenty characters: "(999) 999-9999" has 14 and gets six blanks, and the
// description starts at index 20.
TEST(EcMessageTable, SampleMasksArePaddedToTwentyCharacters) {
  EXPECT_EQ(GetEcMessage(34525), "(999) 999-9999      Phone number mask Allows 0 through 9 and space");
  for (WORD n : {34493, 34510, 34518, 34528, 34541}) {
    const String s = GetEcMessage(n);
    // An unlisted number gives the seven letters of "Unknown"; stopping here keeps the indexes
    // below inside the string.
    ASSERT_GT(s.size(), 20u) << n;
    EXPECT_EQ(s[19], ' ') << n;
    EXPECT_NE(s[20], ' ') << n;
  }
}

TEST(EcMessageTable, EveryCommandCodeHasItsName) {
  EXPECT_EQ(GetEcMessage(SCCommandNameBase + ccTableEdit), "ccTableEdit");
  EXPECT_EQ(GetEcMessage(SCCommandNameBase + ccGotoMarker0), "ccGotoMarker0");
  EXPECT_EQ(GetEcMessage(SCCommandNameBase + ccSetMarker9), "ccSetMarker9");
  // rfind from position 0 can match only at the start, so "Unknown" gives npos and fails.
  for (WORD c = ccNone; c <= ccLastCmd; ++c)
    EXPECT_EQ(GetEcMessage(SCCommandNameBase + c).rfind("cc", 0), 0u) << c;
}

TEST(EcExceptions, CarryTheirFormattedTexts) {
  struct Case {
    BYTE type;
    const char* text;
  } ranges[] = {
      {4, "Värdet ligger utanför typens intervall. Ange ett värde mellan (-2147483648) och (2147483647)"},
      {5, "Värdet ligger utanför typens intervall. Ange ett värde mellan (0) och (65535)"},
      {6, "Värdet ligger utanför typens intervall. Ange ett värde mellan (-32768) och (32767)"},
      {7, "Värdet ligger utanför typens intervall. Ange ett värde mellan (0) och (255)"},
      {8, "Värdet ligger utanför typens intervall. Ange ett värde mellan (-128) och (127)"},
      {11, "Värdet ligger utanför typens intervall. Ange ett värde mellan (-1.7e+308) och (+1.7e+308)"},
      {0, "Ogiltigt gränsvärde"},
      {16, "Ogiltigt gränsvärde"},
  };
  for (const auto& c : ranges) EXPECT_STREQ(EInvalidRangeValue(c.type).what(), c.text) << int(c.type);

  EXPECT_STREQ(EInvalidPictureMask("99-X").what(), "Ogiltig inmatningsmask: 99-X");
  // A mask holding a format sign stays text.
  EXPECT_STREQ(EInvalidPictureMask("%d%s").what(), "Ogiltig inmatningsmask: %d%s");

  // The hook is shared by the whole program, so it is saved here and restored below for later
  // tests.
  auto installed = EcRangeDateMask;
  EcRangeDateMask = [] { return String("yyyy-mm-dd"); };
  EXPECT_STREQ(EInvalidRangeValue(14).what(),
               "Datumet kan inte tolkas. Ange ett datum i formatet 'yyyy-mm-dd'");
  EcRangeDateMask = installed;
}

TEST(EcExceptions, FamilyAndErrorCode) {
  // Caught as the base class, which shows the family; an unrelated type would pass the handler by
  // and fail the test.
  try {
    throw EInvalidTriggerHandle();
  } catch (const ETimerPoolError& e) {
    EXPECT_STREQ(e.what(), "Tidshändelsen finns inte (ogiltigt handtag)");
    EXPECT_EQ(e.ErrorCode, 0);
  }
  const EEditorError ed("broken", 7);
  EXPECT_EQ(ed.ErrorCode, 7);
  EXPECT_STREQ(EInvalidLineOrCol().what(), "Raden eller kolumnen finns inte");
  EXPECT_STREQ(EUnknownView(30392, 0, "Plan").what(), "Unknown view: Plan");
  EXPECT_STREQ(ENoActiveView(30388, 0).what(), "No active view");
  EXPECT_STREQ(ETableNotFound().what(), "Kommandotabellen finns inte eller tabellnumret ligger utanför tabellistan");
  const EEcException* base = nullptr;
  // The assignment to base compiles only for a descendant of EEcException, and the cast then
  // proves at run time that ESparseArrayError is an ancestor too.
  ESAEAtMaxSize full(GetEcMessage(SCSAEAtMaxSize));
  base = &full;
  EXPECT_NE(dynamic_cast<const ESparseArrayError*>(base), nullptr);
}

}  // namespace
