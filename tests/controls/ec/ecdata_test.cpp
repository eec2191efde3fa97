#include "controls/ec/ecdata.h"

#include <gtest/gtest.h>

#include "controls/ec/ecexcpt.h"

namespace {

struct MessageCase {
  WORD number;
  const char* text;
};

TEST(EcMessageTable, KnownNumbersGiveTheirTextsAndOthersUnknown) {
  const MessageCase cases[] = {
      {30168, "Unknown Error condition"},               // first row
      {34541, "HH:MM:SS            Time mask Hours, minutes and seconds, blank-padded"},  // last
      {30219, "Index is out of bounds for sparse array"},
      {30244, "Label not attached"},
      {30258, "Table row out of bounds"},
      {30285, " - Desc"},                               // its leading blank kept
      {30299, "CT"},
      {30331, "Error converting time value"},
      {33768, "ccNone"},
      {33768 + 49, "ccPageLeft"},
      {33843, "ccWordRight"},
      {34068 + 15, "Time"},
      {30215, "Invalid font assignemnt. Font must be a TFont or TEcFixedFont"},
      {30267, "Unknown"},  // between listed numbers
      {30240, "Unknown"},
      {0, "Unknown"},
      {65535, "Unknown"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetEcMessage(c.number), c.text) << c.number;
}

TEST(EcMessageTable, ResourceStrByNumberClearsTheTextForAnUnknownNumber) {
  String s = "left over";
  ResourceStrByNumber(30267, s);
  EXPECT_EQ(s, "");
  ResourceStrByNumber(30525 - 4, s);
  EXPECT_EQ(s, "Cream");
}

TEST(EcMessageTable, SampleMasksArePaddedToTwentyCharacters) {
  EXPECT_EQ(GetEcMessage(34525), "(999) 999-9999      Phone number mask Allows 0 through 9 and space");
  for (WORD n : {34493, 34510, 34518, 34528, 34541}) {
    const String s = GetEcMessage(n);
    ASSERT_GT(s.size(), 20u) << n;
    EXPECT_EQ(s[19], ' ') << n;
    EXPECT_NE(s[20], ' ') << n;
  }
}

TEST(EcMessageTable, EveryCommandCodeHasItsName) {
  EXPECT_EQ(GetEcMessage(SCCommandNameBase + ccTableEdit), "ccTableEdit");
  EXPECT_EQ(GetEcMessage(SCCommandNameBase + ccGotoMarker0), "ccGotoMarker0");
  EXPECT_EQ(GetEcMessage(SCCommandNameBase + ccSetMarker9), "ccSetMarker9");
  for (WORD c = ccNone; c <= ccLastCmd; ++c)
    EXPECT_EQ(GetEcMessage(SCCommandNameBase + c).rfind("cc", 0), 0u) << c;
}

TEST(EcExceptions, CarryTheirFormattedTexts) {
  struct Case {
    BYTE type;
    const char* text;
  } ranges[] = {
      {4, "Invalid range. Enter a value between (-2147483648) and (2147483647)"},
      {5, "Invalid range. Enter a value between (0) and (65535)"},
      {6, "Invalid range. Enter a value between (-32768) and (32767)"},
      {7, "Invalid range. Enter a value between (0) and (255)"},
      {8, "Invalid range. Enter a value between (-128) and (127)"},
      {11, "Invalid range. Enter a value between (-1.7e+308) and (+1.7e+308)"},
      {0, "Invalid range value"},
      {16, "Invalid range value"},
  };
  for (const auto& c : ranges) EXPECT_STREQ(EInvalidRangeValue(c.type).what(), c.text) << int(c.type);

  EXPECT_STREQ(EInvalidPictureMask("99-X").what(), "Invalid picture mask: 99-X");
  // A mask holding a format sign stays text.
  EXPECT_STREQ(EInvalidPictureMask("%d%s").what(), "Invalid picture mask: %d%s");

  auto installed = EcRangeDateMask;
  EcRangeDateMask = [] { return String("yyyy-mm-dd"); };
  EXPECT_STREQ(EInvalidRangeValue(14).what(),
               "Invalid date range. Enter a value using 'yyyy-mm-dd' as the format");
  EcRangeDateMask = installed;
}

TEST(EcExceptions, FamilyAndErrorCode) {
  try {
    throw EInvalidTriggerHandle();
  } catch (const ETimerPoolError& e) {
    EXPECT_STREQ(e.what(), "Invalid trigger handle");
    EXPECT_EQ(e.ErrorCode, 0);
  }
  const EEditorError ed("broken", 7);
  EXPECT_EQ(ed.ErrorCode, 7);
  EXPECT_STREQ(EInvalidLineOrCol().what(), "Invalid line or column");
  EXPECT_STREQ(EUnknownView(30392, 0, "Plan").what(), "Unknown view: Plan");
  EXPECT_STREQ(ENoActiveView(30388, 0).what(), "No active view");
  EXPECT_STREQ(ETableNotFound().what(), "Command table not found or command table index out of range");
  const EEcException* base = nullptr;
  ESAEAtMaxSize full(GetEcMessage(SCSAEAtMaxSize));
  base = &full;
  EXPECT_NE(dynamic_cast<const ESparseArrayError*>(base), nullptr);
}

}  // namespace
