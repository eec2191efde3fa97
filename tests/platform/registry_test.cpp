#include "platform/os/registry.h"

#include "platform/os/durable.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <vector>

#include "platform/runtime/classes.h"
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

// The settings hold the operator password: the file is its owner's alone,
// also one that an earlier version left readable to others.
TEST(Registry, SettingsFileIsReadableByItsOwnerOnly) {
  testsupport::ScopedUserFolders folders;
  const std::filesystem::path file = folders.config() / "Vorlan/VERuriviz.reg";
  auto othersBits = [&] {
    return std::filesystem::status(file).permissions() &
           (std::filesystem::perms::group_all | std::filesystem::perms::others_all);
  };
  const auto ownerRW = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    reg.WriteString("BasicSDAFData_22", "BCBD");
    EXPECT_EQ(othersBits(), std::filesystem::perms::none);
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::owner_all, ownerRW);

    // Opened for everyone, the next write closes it again.
    std::filesystem::permissions(file, std::filesystem::perms::group_read | std::filesystem::perms::others_read,
                                 std::filesystem::perm_options::add);
    reg.WriteInteger("Number", 1);
    EXPECT_EQ(othersBits(), std::filesystem::perms::none);

    std::filesystem::permissions(file, std::filesystem::perms::group_read | std::filesystem::perms::others_read,
                                 std::filesystem::perm_options::add);
  }
  // Read without a write: the opening alone closes it.
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, false));
  EXPECT_EQ(othersBits(), std::filesystem::perms::none);
  EXPECT_EQ(reg.ReadString("BasicSDAFData_22"), "BCBD");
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
    EXPECT_EQ(e.Message(), "Inställningen 'Text' har fel datatyp");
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

TEST(Registry, WritesBetweenBeginAndEndUpdateAreSavedOnceTogether) {
  testsupport::ScopedUserFolders folders;
  const auto file = folders.config() / "Vorlan/VERuriviz.reg";
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  reg.WriteInteger("Before", 1);
  const String before = testsupport::ReadFile(file);
  const auto changed = std::filesystem::last_write_time(file);
  reg.BeginUpdate();
  reg.BeginUpdate();
  for (int i = 0; i < 20; ++i) reg.WriteInteger("Default" + IntToStr(i), i);
  reg.WriteString("Text", "tjugo");
  EXPECT_TRUE(reg.DeleteValue("Before"));
  reg.EndUpdate();
  // Read at once, on disk only when the outermost update ends.
  EXPECT_EQ(reg.ReadInteger("Default7"), 7);
  EXPECT_EQ(testsupport::ReadFile(file), before);
  EXPECT_EQ(std::filesystem::last_write_time(file), changed);
  reg.EndUpdate();
  TRegistry other;
  ASSERT_TRUE(other.OpenKey(kKey, false));
  const String saved = testsupport::ReadFile(file);
  EXPECT_NE(saved.find("\"Default19\"=dword:00000013"), String::npos) << saved;
  EXPECT_NE(saved.find("\"Text\"=\"tjugo\""), String::npos);
  EXPECT_EQ(saved.find("Before"), String::npos);
  reg.EndUpdate();  // unbalanced: nothing happens
  reg.WriteInteger("After", 2);
  EXPECT_NE(testsupport::ReadFile(file).find("\"After\""), String::npos);
}

TEST(Registry, MissingKeyIsNotCreatedWithoutCanCreate) {
  testsupport::ScopedUserFolders folders;
  TRegistry reg;
  EXPECT_FALSE(reg.OpenKey("\\Software\\Microsoft\\Windows\\Shell Folders", false));
}

// A damaged file is kept aside under another name and reported, naming the
// copy; the key opens with the values of the lines that can be read, so that
// one bad line costs that line and not every setting.
TEST(Registry, DamagedFileIsKeptAsideAndItsReadableLinesKept) {
  struct Case {
    const char* what;
    std::string content;
    int a;  // A's value afterwards, 0: none
    const char* reason;
  };
  const Case cases[] = {
      {"truncated before its end mark", "; VERuriviz settings\n\"A\"=dword:00000001\n\"B\"=dwo", 1, "avkortad"},
      {"garbled line", "; x\n\"A\"=dword:00000001\ngarbage\n\"C\"=\"kvar\"\n; end\n", 1, "rad 3"},
      {"bad dword", "; x\n\"A\"=dword:zz\n\"C\"=\"kvar\"\n; end\n", 0, "rad 2: felaktigt heltalsvärde"},
      {"unterminated string", "; x\n\"A\"=\"open\n\"C\"=\"kvar\"\n; end\n", 0, "rad 2: felaktigt textvärde"},
      {"control bytes in a name", "; x\n\"A\"=dword:00000001\n\"S\x01\x9b\"=dword:00000003\n\"C\"=\"kvar\"\n; end\n", 1,
       "rad 3: namnet har otillåtna tecken"},
      {"a name that is no UTF-8", "; x\n\"A\"=dword:00000001\n\"S\xe4tt\"=dword:00000003\n\"C\"=\"kvar\"\n; end\n", 1,
       "rad 3: namnet har otillåtna tecken"},
      {"a line after the end mark", "; x\n\"A\"=dword:00000001\n; end\n\"D\"=dword:00000002\n", 1,
       "rad 4: text efter slutmärket"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::ScopedUserFolders folders;
    auto file = folders.config() / "Vorlan/VERuriviz.reg";
    testsupport::WriteFile(file, c.content);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    EXPECT_NE(reg.LoadProblem().find(c.reason), String::npos) << reg.LoadProblem();
    EXPECT_EQ(reg.ValueExists("A"), c.a != 0);
    if (c.a) {
      EXPECT_EQ(reg.ReadInteger("A"), c.a);
    }
    EXPECT_FALSE(reg.ValueExists("B"));
    EXPECT_FALSE(reg.ValueExists("D"));
    if (c.content.find("kvar") != std::string::npos) {
      EXPECT_EQ(reg.ReadString("C"), "kvar");
    }
    int kept = 0;
    for (auto& e : std::filesystem::directory_iterator(file.parent_path()))
      if (e.path().filename().string().find("VERuriviz.reg.unreadable-") == 0) {
        ++kept;
        EXPECT_EQ(testsupport::ReadFile(e.path()), c.content);
        EXPECT_NE(reg.LoadProblem().find(e.path().string()), String::npos) << reg.LoadProblem();
      }
    EXPECT_EQ(kept, 1);
    reg.WriteInteger("A", 5);  // the key works on
    EXPECT_EQ(reg.ReadInteger("A"), 5);
    // What was read is in the new file: the next opening has it without a word.
    reg.CloseKey();
    TRegistry again;
    ASSERT_TRUE(again.OpenKey(kKey, true));
    EXPECT_TRUE(again.LoadProblem().empty()) << again.LoadProblem();
    if (c.content.find("kvar") != std::string::npos) {
      EXPECT_EQ(again.ReadString("C"), "kvar");
    }
  }
}

// A file of random bytes has no line to read: the key opens empty, and the
// text says that the defaults stand.
TEST(Registry, RandomBytesOpenTheKeyEmpty) {
  testsupport::ScopedUserFolders folders;
  auto file = folders.config() / "Vorlan/VERuriviz.reg";
  std::string bytes;
  unsigned seed = 12345;
  for (int i = 0; i < 4096; ++i) bytes += static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
  testsupport::WriteFile(file, bytes);
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  TStringList names;
  reg.GetValueNames(&names);
  EXPECT_EQ(names.Count(), 0);
  EXPECT_NE(reg.LoadProblem().find("standardinställningar"), String::npos) << reg.LoadProblem();
  EXPECT_NE(reg.LoadProblem().find("unreadable-"), String::npos) << reg.LoadProblem();
}

TEST(Registry, FailedWriteKeepsTheOldValue) {
  testsupport::ScopedUserFolders folders;
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  reg.WriteInteger("A", 1);
  auto file = folders.config() / "Vorlan/VERuriviz.reg";
  // A folder in the file's place makes the new file's rename fail.
  std::filesystem::remove(file);
  std::filesystem::create_directory(file);
  EXPECT_THROW(reg.WriteInteger("A", 2), ERegistryException);
  EXPECT_EQ(reg.ReadInteger("A"), 1);
  std::filesystem::remove(file);
  int left = 0;  // the temporary file goes with the failed write; the lock file stays
  for (auto& e : std::filesystem::directory_iterator(file.parent_path()))
    if (e.path().filename() != "VERuriviz.reg.lock") ++left;
  EXPECT_EQ(left, 0);
}
TEST(Registry, FileWithWindowsLineEndsLoads) {
  testsupport::ScopedUserFolders folders;
  auto file = folders.config() / "Vorlan/VERuriviz.reg";
  testsupport::WriteFile(file,
                         "; VERuriviz settings key, one value a line\r\n"
                         "[HKEY_CURRENT_USER\\Software\\Vorlan\\VERuriviz]\r\n"
                         "\"ComPortNum\"=dword:00000003\r\n\"ReportHeader\"=\"Möte\"\r\n; end\r\n");
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  EXPECT_TRUE(reg.LoadProblem().empty()) << reg.LoadProblem();
  EXPECT_EQ(reg.ReadInteger("ComPortNum"), 3);
  EXPECT_EQ(reg.ReadString("ReportHeader"), "Möte");
}

TEST(Registry, EveryUnreadableFileKeepsItsOwnAsideCopy) {
  testsupport::ScopedUserFolders folders;
  auto file = folders.config() / "Vorlan/VERuriviz.reg";
  // Three bad files, one after the other, as fast as the key opens: most
  // often all in one second.
  const std::vector<std::string> contents = {"first bad", "second bad", "third bad"};
  for (const std::string& content : contents) {
    testsupport::WriteFile(file, content);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    EXPECT_NE(reg.LoadProblem().find("unreadable-"), String::npos) << reg.LoadProblem();
  }
  std::set<std::string> kept;
  for (auto& e : std::filesystem::directory_iterator(file.parent_path()))
    if (e.path().filename().string().find("VERuriviz.reg.unreadable-") == 0)
      kept.insert(testsupport::ReadFile(e.path()));
  EXPECT_EQ(kept, std::set<std::string>(contents.begin(), contents.end()));
}

// Another program (the simulator setting the port device) writes the file
// while this one runs: this one's next save keeps that value, and a value
// this one deleted stays deleted.
TEST(Registry, ASaveKeepsWhatAnotherProcessWroteMeanwhile) {
  testsupport::ScopedUserFolders folders;
  const std::filesystem::path file = folders.config() / "Vorlan/VERuriviz.reg";
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  reg.WriteInteger("ComPortNum", 1);
  reg.WriteString("Gone", "x");
  String text = testsupport::ReadFile(file.string());
  size_t end = text.find("; end");
  ASSERT_NE(end, String::npos);
  text.insert(end, "\"CommPortDevice\"=\"/dev/pts/7\"\n\"ComPortNum\"=dword:00000003\n");
  testsupport::WriteFile(file.string(), text);

  reg.WriteInteger("MainFormLeft", 40);
  EXPECT_TRUE(reg.DeleteValue("Gone"));
  TRegistry again;
  ASSERT_TRUE(again.OpenKey(kKey, false));
  EXPECT_EQ(again.ReadString("CommPortDevice"), "/dev/pts/7");
  EXPECT_EQ(again.ReadInteger("ComPortNum"), 3);  // the other's later write of it stands
  EXPECT_EQ(again.ReadInteger("MainFormLeft"), 40);
  EXPECT_FALSE(again.ValueExists("Gone"));
  const String saved = testsupport::ReadFile(file.string());
  EXPECT_NE(saved.find("\"CommPortDevice\"=\"/dev/pts/7\""), String::npos) << saved;
}

// The writer half of the next test: runs only in the processes it starts.
TEST(Registry, WriterProcess) {
  const char* prefix = std::getenv("VR_REGISTRY_WRITER");
  if (!prefix) GTEST_SKIP() << "started by TwoProcessesSaveOneFileAtOnce";
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  for (int i = 0; i < 150; ++i) reg.WriteInteger(String(prefix) + std::to_string(i), i);
}

TEST(Registry, TwoProcessesSaveOneFileAtOnce) {
  if (std::getenv("VR_REGISTRY_WRITER")) GTEST_SKIP();
  testsupport::ScopedUserFolders folders;
  String exe = std::filesystem::read_symlink("/proc/self/exe").string();
  std::vector<pid_t> writers;
  for (const char* prefix : {"A", "B"}) {
    testsupport::ScopedEnv role("VR_REGISTRY_WRITER", prefix);
    String filter = "--gtest_filter=Registry.WriterProcess";
    char* argv[] = {exe.data(), filter.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ), 0);
    writers.push_back(pid);
  }
  for (pid_t pid : writers) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "every save succeeded";
  }
  // The file is whole and holds every value of both writers: each save merged
  // its own values into what the other had saved.
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, false));
  EXPECT_TRUE(reg.LoadProblem().empty()) << reg.LoadProblem();
  auto whole = [&](const char* prefix) {
    for (int i = 0; i < 150; ++i) {
      const String name = String(prefix) + std::to_string(i);
      if (reg.GetDataType(name) != rdInteger || reg.ReadInteger(name) != i) return false;
    }
    return true;
  };
  EXPECT_TRUE(whole("A"));
  EXPECT_TRUE(whole("B"));
  int left = 0;  // no temporary file stays behind
  for (auto& e : std::filesystem::directory_iterator(folders.config() / "Vorlan"))
    if (durable::IsTemporaryName(e.path().filename().string())) ++left;
  EXPECT_EQ(left, 0);
}

}  // namespace
