/*
 * Takes one colour pair through setting, restoring and assigning while a counter tracks change
 * events, so each expected count includes the calls before it.
 */
#include "controls/ec/eccolor.h"

#include <gtest/gtest.h>

namespace {

TEST(EcColors, DefaultsAndChanges) {
  TEcColors c(clBlack, clRed);
  int changes = 0;
  c.OnColorChange = [&](TObject*) { ++changes; };
  EXPECT_EQ(c.TextColor(), clBlack);
  EXPECT_EQ(c.BackColor(), clRed);
  EXPECT_TRUE(c.UseDefault());
  c.SetBackColor(clRed);
  EXPECT_EQ(changes, 0);
  c.SetBackColor(clYellow);
  EXPECT_FALSE(c.UseDefault());
  // Going back to the default colour by hand fires an event but leaves UseDefault false.
  c.SetBackColor(clRed);
  EXPECT_FALSE(c.UseDefault());
  EXPECT_EQ(changes, 2);
  c.SetTextColor(clWhite);
  c.SetUseDefault(true);
  EXPECT_EQ(c.TextColor(), clBlack);
  EXPECT_TRUE(c.UseDefault());
  EXPECT_EQ(changes, 4);
  TEcColors other(clNavy, clWhite);
  other.Assign(c);
  EXPECT_EQ(other.BackColor(), clRed);
  EXPECT_EQ(other.TextColor(), clBlack);
}

}  // namespace
