#include "platform/registry.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/testsupport.h"

namespace {
const String kKey = "\\Software\\Vorlan\\VERuriviz";

TEST(Registry, KeepsEachValueKindAcrossReopen) {
  testsupport::ScopedUserFolders folders;
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    reg.WriteInteger("Number", -42);
    reg.WriteBool("Flag", true);
    reg.WriteString("Text", "Fråga \"citat\" \\ slut\nrad två");
  }
  EXPECT_TRUE(std::filesystem::exists(folders.config() / "Vorlan/VERuriviz.reg"));
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, false));
  EXPECT_EQ(reg.GetDataType("Number"), rdInteger);
  EXPECT_EQ(reg.ReadInteger("Number"), -42);
  EXPECT_EQ(reg.GetDataType("Flag"), rdInteger);  // booleans are integers, as in the registry
  EXPECT_TRUE(reg.ReadBool("Flag"));
  EXPECT_EQ(reg.GetDataType("Text"), rdString);
  EXPECT_EQ(reg.ReadString("Text"), "Fråga \"citat\" \\ slut\nrad två");
  EXPECT_TRUE(reg.LoadProblem().empty());
}

TEST(Registry, ReadOfOtherKindOrMissingValueRaisesTheRegistryError) {
  testsupport::ScopedUserFolders folders;
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  reg.WriteString("Text", "x");
  try {
    reg.ReadInteger("Text");
    FAIL();
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.Message(), "Invalid data type for 'Text'");
  }
  EXPECT_THROW(reg.ReadString("Missing"), ERegistryException);
  EXPECT_FALSE(reg.ValueExists("Missing"));
}

TEST(Registry, TwoObjectsOnOneKeySeeEachOthersWrites) {
  testsupport::ScopedUserFolders folders;
  TRegistry a, b;
  ASSERT_TRUE(a.OpenKey(kKey, true));
  ASSERT_TRUE(b.OpenKey(kKey, true));
  a.WriteInteger("X", 7);
  EXPECT_EQ(b.ReadInteger("x"), 7);  // value names are case-insensitive
}

TEST(Registry, MissingKeyIsNotCreatedWithoutCanCreate) {
  testsupport::ScopedUserFolders folders;
  TRegistry reg;
  EXPECT_FALSE(reg.OpenKey("\\Software\\Microsoft\\Windows\\Shell Folders", false));
}

// A damaged file is kept aside under another name and reported; the key opens
// empty so the program can go on with its defaults.
TEST(Registry, UnreadableFileIsKeptAsideAndReported) {
  struct Case {
    const char* what;
    std::string content;
  };
  const Case cases[] = {
      {"truncated before its end mark", "; VERuriviz settings\n\"A\"=dword:00000001\n\"B\"=dwo"},
      {"garbled line", "; x\n\"A\"=dword:00000001\ngarbage\n; end\n"},
      {"bad dword", "; x\n\"A\"=dword:zz\n; end\n"},
      {"unterminated string", "; x\n\"A\"=\"open\n; end\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::ScopedUserFolders folders;
    auto file = folders.config() / "Vorlan/VERuriviz.reg";
    testsupport::WriteFile(file, c.content);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    EXPECT_FALSE(reg.LoadProblem().empty());
    EXPECT_FALSE(reg.ValueExists("A"));
    int kept = 0;
    for (auto& e : std::filesystem::directory_iterator(file.parent_path()))
      if (e.path().filename().string().find("VERuriviz.reg.unreadable-") == 0) {
        ++kept;
        EXPECT_EQ(testsupport::ReadFile(e.path()), c.content);
      }
    EXPECT_EQ(kept, 1);
    reg.WriteInteger("A", 5);  // the key works on
    EXPECT_EQ(reg.ReadInteger("A"), 5);
  }
}

TEST(Registry, FailedWriteKeepsTheOldValue) {
  testsupport::ScopedUserFolders folders;
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  reg.WriteInteger("A", 1);
  auto dir = folders.config() / "Vorlan";
  // A folder in the way of the temporary file makes the write fail.
  std::filesystem::create_directory(dir / "VERuriviz.reg.tmp");
  EXPECT_THROW(reg.WriteInteger("A", 2), ERegistryException);
  EXPECT_EQ(reg.ReadInteger("A"), 1);
  std::filesystem::remove(dir / "VERuriviz.reg.tmp");
}
}  // namespace
