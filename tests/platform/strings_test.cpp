/*
 * Checks the lookup of numbered texts: the built-in Swedish ones, the parser that reads number,
 * tab and text from each line, and a language module laid over them. The texts behind LoadStr are
 * shared state, so the test that loads a module puts the built-in ones back before it ends.
 * ParseTable stands apart from that state: it returns its own table and adds errors to the vector
 * it is given.
 */
#include "platform/runtime/strings.h"

#include <gtest/gtest.h>

#include "resources/embedded.h"
#include "tests/support/testsupport.h"

TEST(StringTable, BuiltInSwedishTexts) {
  // Counts bytes: the prefix has 32 characters, and ä takes two bytes in UTF-8.
  EXPECT_EQ(LoadStr(1).substr(0, 33), "Vorlan Control är redan startat!");
  EXPECT_EQ(LoadStr(130),
            "Centralenheten måste uppdateras till firmwareversion %3.2f \r\noch delegat firmwareversion %3.2f");
  EXPECT_EQ(LoadStr(155), "Kan inte använda vald serieport!");
  EXPECT_EQ(LoadStr(999999), "");
  EXPECT_FALSE(HasStr(999999));
}

TEST(StringTable, ParserReportsBadLinesWithSourceAndLine) {
  std::vector<String> errors;
  // The doubled backslash gives the parser a backslash and a t, which must become a real tab; the
  // \r must not end up in "sju".
  auto t = strings::ParseTable("# c\n5\tfem\\tflik\nnot a line\n7\tsju\r\n", "x.txt", &errors);
  EXPECT_EQ(t.at(5), "fem\tflik");
  EXPECT_EQ(t.at(7), "sju");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "x.txt:3: expected <number><TAB><text>");
}

TEST(StringTable, LanguageModuleOverridesNumbers) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir.path() / "en.lng", "120\tNo contact with the central unit!\n");
  strings::LoadLanguageModule((dir.path() / "en.lng").string());
  EXPECT_EQ(LoadStr(120), "No contact with the central unit!");
  EXPECT_EQ(LoadStr(1).substr(0, 33), "Vorlan Control är redan startat!");
  strings::ResetToBuiltIn();
  EXPECT_EQ(LoadStr(120).rfind("Ingen kontakt med centralenheten!\r\n", 0), 0u) << LoadStr(120);
}

// The table is split over several files; a number given two different texts
// would make one of them win silently.
TEST(StringTable, EveryFileParsesAndNoNumberHasTwoTexts) {
  std::map<int, std::pair<String, String>> seen;  // number -> file, text
  for (const auto& [name, text] : resources::StringTableFiles()) {
    std::vector<String> errors;
    auto table = strings::ParseTable(String(text), String(name), &errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_FALSE(table.empty()) << name;
    for (const auto& [id, s] : table) {
      // emplace keeps the first text, so a repeated number passes only if both texts are equal.
      auto [it, fresh] = seen.emplace(id, std::make_pair(String(name), s));
      if (!fresh) {
        EXPECT_EQ(it->second.second, s) << id << " in " << it->second.first << " and " << name;
      }
    }
  }
}
