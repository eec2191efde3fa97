/*
 * Writes settings by section and name, then reads them back through a plain registry key and
 * through a second ini object on the same path. The later steps list the sections and values, then
 * delete them, so each count depends on the writes and deletions before it.
 */
#include "platform/os/reginifile.h"

#include <gtest/gtest.h>

#include "platform/runtime/classes.h"
#include "tests/support/testsupport.h"

namespace {

TEST(RegIniFile, SectionsAreSubKeysOfTheSettingsStore) {
  // Declared first, so it is destroyed last, after the registry objects below.
  testsupport::ScopedUserFolders folders;
  TRegIniFile ini("Software\\Vorlan\\Test");
  ini.WriteInteger("History", "Names_Count", 2);
  ini.WriteString("History", "Names_Item0", "Åsa");
  ini.WriteString("History", "Names_Item1", "Örjan");
  ini.WriteString("Colors", "ColorA", "FFFFFF");
  ini.WriteBool("", "Flag", true);

  // The same values through the plain registry, one key per section.
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Software\\Vorlan\\Test\\History", false));
  EXPECT_EQ(reg.ReadInteger("Names_Count"), 2);
  EXPECT_EQ(reg.ReadString("Names_Item1"), "Örjan");
  reg.CloseKey();

  TRegIniFile again("Software\\Vorlan\\Test");
  EXPECT_EQ(again.ReadInteger("History", "Names_Count", 0), 2);
  EXPECT_EQ(again.ReadString("History", "Names_Item0", ""), "Åsa");
  EXPECT_EQ(again.ReadString("History", "Names_Count", ""), "2");
  // The text FFFFFF doesn't convert to an integer, so the caller's default 7 comes back.
  EXPECT_EQ(again.ReadInteger("Colors", "ColorA", 7), 7);  // not a number
  EXPECT_EQ(again.ReadString("Missing", "X", "dflt"), "dflt");
  EXPECT_EQ(again.ReadInteger("History", "Missing", -1), -1);
  EXPECT_TRUE(again.ReadBool("", "Flag", false));

  TStringList lines;
  again.ReadSectionValues("History", &lines);
  ASSERT_EQ(lines.Count(), 3);
  EXPECT_EQ(lines.Values("Names_Item1"), "Örjan");
  again.ReadSections(&lines);
  // The list held three lines before; two now means it is emptied before being filled. Flag,
  // written under the empty section name, adds no section.
  ASSERT_EQ(lines.Count(), 2);
  EXPECT_EQ(lines.Strings(0), "Colors");
  EXPECT_EQ(lines.Strings(1), "History");

  again.DeleteKey("History", "Names_Item1");
  EXPECT_FALSE(again.ValueExists("History", "Names_Item1"));
  again.EraseSection("History");
  again.ReadSection("History", &lines);
  // Reading an erased section also empties the list, which still held Colors and History.
  EXPECT_EQ(lines.Count(), 0);
  again.ReadSections(&lines);
  EXPECT_EQ(lines.Count(), 1);
}

}  // namespace
