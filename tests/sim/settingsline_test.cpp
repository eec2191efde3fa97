// The simulator names its line in the program's settings before the program
// starts: only its own line may change, and a file the program cannot read
// must reach the program as it is, for the program to name.
#include "sim/settingsline.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "engine/regstri.h"
#include "tests/support/testsupport.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The cases of random bytes and of CR LF lines do without these two lines.
const std::string Head = "; VERuriviz settings key, one value a line\n"
                         "[HKEY_CURRENT_USER\\Software\\Vorlan\\VERuriviz]\n";

// The seed is fixed and unsigned arithmetic wraps, so each call gives the same 2048 bytes. The
// tests rely on this: they write one call's result and compare the file with another's.
std::string SettingsGarbage() {
  std::string bytes;
  unsigned seed = 4711;
  for (int i = 0; i < 2048; ++i) bytes += static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
  return bytes;
}

// Looks at the names directly in the folder, not below it. A name with this mark would mean that
// the settings had been moved aside instead of left in place.
bool SettingsKeptAside(const fs::path& folder) {
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().find(".unreadable-") != std::string::npos) return true;
  return false;
}

struct LineCase {
  const char* what;
  std::string before;
  int port;            // asked for; 0: the settings' own
  bool named;          // the line was written
  std::string after;   // the file then (the same as before when not named)
  // What the call leaves in its port argument, checked for the refused files too.
  int portUsed;
};

TEST(SimSettingsLine, ChangesOnlyItsOwnLineAndLeavesAnUnreadableFileAsItIs) {
  const std::string dev = "/dev/pts/77";
  // The refused files give port 1, even the one whose ComPortNum says 2. With port 0 a readable
  // file decides: ComPortNum 2 picks the existing comport2device line, whose lower-case name stays
  // while its value changes; "COM4:" picks 4, and a file that names no port gives 1. A port asked
  // for, 3, is used as it is.
  const LineCase cases[] = {
      {"random bytes", SettingsGarbage(), 0, false, SettingsGarbage(), 1},
      {"cut before its end mark", Head + "\"ComPortNum\"=dword:00000002\n", 0, false,
       Head + "\"ComPortNum\"=dword:00000002\n", 1},
      {"a bad line", Head + "\"ComPort1Device\"=\"/dev/ttyS0\"\n\"SpeakerListSize\"=dwo\n; end\n", 0, false,
       Head + "\"ComPort1Device\"=\"/dev/ttyS0\"\n\"SpeakerListSize\"=dwo\n; end\n", 1},
      {"its line replaced, the rest as it was",
       Head + "; the technician's note\n\"ComPortNum\"=dword:00000002\n\"comport2device\"=\"/dev/ttyUSB0\"\n"
              "\"ReportHeader\"=\"Årsmöte \\\"vår\\\"\"\n; end\n",
       0, true,
       Head + "; the technician's note\n\"ComPortNum\"=dword:00000002\n\"comport2device\"=\"/dev/pts/77\"\n"
              "\"ReportHeader\"=\"Årsmöte \\\"vår\\\"\"\n; end\n",
       2},
      {"lines ending CR LF", "\"ComPort1Device\"=\"/dev/ttyS0\"\r\n\"ZLast\"=dword:00000001\r\n; end\r\n", 0, true,
       "\"ComPort1Device\"=\"/dev/pts/77\"\r\n\"ZLast\"=dword:00000001\r\n; end\r\n", 1},
      {"its line added before the end mark", Head + "\"ChairmanUnit\"=dword:00001267\n; end\n", 3, true,
       Head + "\"ChairmanUnit\"=dword:00001267\n\"ComPort3Device\"=\"/dev/pts/77\"\n; end\n", 3},
      {"the port of the older setting", Head + "\"ComPort\"=\"COM4:\"\n; end\n", 0, true,
       Head + "\"ComPort\"=\"COM4:\"\n\"ComPort4Device\"=\"/dev/pts/77\"\n; end\n", 4},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::ScopedUserFolders folders;
    const fs::path file = folders.config() / "Vorlan/VERuriviz.reg";
    testsupport::WriteFile(file, c.before);
    // The call writes the port it used back into this argument, so each case hands it a copy.
    int port = c.port;
    std::string why;
    EXPECT_EQ(sim::NameLineInSettings(dev, port, why), c.named) << why;
    EXPECT_EQ(port, c.portUsed);
    EXPECT_EQ(testsupport::ReadFile(file), c.after);
    EXPECT_FALSE(SettingsKeptAside(file.parent_path()));
    if (!c.named) {
      EXPECT_FALSE(why.empty());
    }
  }
}

// No settings yet: a file the program reads, holding the line alone.
TEST(SimSettingsLine, MakesAMissingFile) {
  testsupport::ScopedUserFolders folders;
  int port = 0;
  std::string why;
  ASSERT_TRUE(sim::NameLineInSettings("/dev/pts/5", port, why)) << why;
  // Asserted, since the checks below go through SettingsRegistry.
  ASSERT_TRUE(OpenSettingsRegistry());
  EXPECT_TRUE(SettingsRegistry->LoadProblem().empty()) << SettingsRegistry->LoadProblem();
  EXPECT_EQ(SettingsRegistry->ReadString("ComPort1Device"), "/dev/pts/5");
  // The line went to port 1 by default, and that choice must not be written down as a setting.
  EXPECT_FALSE(SettingsRegistry->ValueExists(regstri::ComPortNum));
  CloseSettingsRegistry();
}

// The run script's way: cu-sim --settings on a settings file of garbage
// leaves it byte for byte and still serves its line.
TEST(SimSettingsLine, TheSimulatorProgramLeavesAGarbageFile) {
  testsupport::ScopedUserFolders folders;
  const fs::path file = folders.config() / "Vorlan/VERuriviz.reg";
  testsupport::WriteFile(file, SettingsGarbage());
  testsupport::TempDir out;
  const std::string outFile = (out.path() / "line").string(), errFile = (out.path() / "err").string();
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  // Output and errors go to separate files: the device name is read from the first, the message
  // about the settings from the second.
  posix_spawn_file_actions_addopen(&files, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&files, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const char* argv[] = {VR_CU_SIM, "--settings", nullptr};
  pid_t pid = 0;
  // posix_spawn returns an error number, not -1. The child gets this process's environment.
  ASSERT_EQ(posix_spawn(&pid, VR_CU_SIM, &files, nullptr, const_cast<char**>(argv), environ), 0);
  posix_spawn_file_actions_destroy(&files);
  // The program goes on running after it has named its line, so its output is polled: 500 times 10
  // ms, about 5 seconds.
  for (int i = 0; i < 500 && testsupport::ReadFile(outFile).empty(); ++i) usleep(10000);
  const std::string line = testsupport::ReadFile(outFile);
  kill(pid, SIGTERM);
  int status = 0;
  // Once the process has ended, its error file is complete and can be read below.
  waitpid(pid, &status, 0);
  EXPECT_EQ(line.rfind("/dev/pts/", 0), 0u) << line;
  EXPECT_EQ(testsupport::ReadFile(file), SettingsGarbage());
  EXPECT_FALSE(SettingsKeptAside(file.parent_path()));
  const std::string err = testsupport::ReadFile(errFile);
  EXPECT_NE(err.find(file.string()), std::string::npos) << err;
  // The last character, the newline, is cut off: "/dev/pts/5\n" is looked for as "/dev/pts/5".
  EXPECT_NE(err.find(line.substr(0, line.size() - 1)), std::string::npos) << err;
}

}  // namespace
