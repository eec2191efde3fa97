/*
 * Checks IsValidIdent against a table: ASCII letters, digits and underscores pass, but not a
 * leading digit or empty text.
 */
#include "platform/runtime/identifiers.h"

#include <gtest/gtest.h>

TEST(Identifiers, ValidNames) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"Edit1Label", true}, {"_x", true},  {"a", true},       {"", false},
      {"1Edit", false},     {"Ed it", false}, {"Edit-1", false}, {"Räkna", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidIdent(c.text), c.valid) << c.text;
}
