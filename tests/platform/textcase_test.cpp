/*
 * Runs AnsiUpperCase over a table of plain, Swedish, mixed, empty and already capital text, with
 * the input named on failure, and sets it against UpperCase.
 */
#include "platform/runtime/textcase.h"

#include <gtest/gtest.h>

#include "platform/runtime/classes.h"

TEST(TextCase, EveryLetterInUpperCaseAndTheRestAsItWas) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"andersson", "ANDERSSON"},
      {"åsa öberg-ärlig", "ÅSA ÖBERG-ÄRLIG"},
      {"Kommun Ö, 12:e", "KOMMUN Ö, 12:E"},
      {"", ""},
      {"ÅÄÖ", "ÅÄÖ"},
  };
  for (const auto& c : cases) EXPECT_EQ(AnsiUpperCase(c.in), c.out) << c.in;
  // The class library's own UpperCase leaves the Swedish letters alone.
  EXPECT_EQ(UpperCase("åsa"), "åSA");
}
