// The end of the desktop session (SIGTERM) reaching the program as it runs,
// with modal windows, message boxes, menus and the toolkit's own questions
// open one inside the other or being opened, or with a vote reading units
// that do not answer: the program ends with 0 and says its goodbye to the
// central unit.
// The program runs in a process of its own (tests/console/child) against
// the simulated central unit on a pseudo-terminal.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "console/main.h"
#include "engine/regstri.h"
#include "platform/os/durable.h"
#include "platform/os/registry.h"
#include "sim/centralunit.h"
#include "tests/console/main_fixture.h"
#include "tests/console/program_fixture.h"
#include "tests/support/framelog.h"
#include "tests/support/rawsql.h"
#include "tests/support/speakingchild.h"
#include "tests/support/testsupport.h"
#include "tests/support/windowmanager.h"

namespace {

using Bytes = std::vector<BYTE>;

using speakingchild::Child;

// On screen: the child draws on the test's X display, where a window
// manager runs; else offscreen.
Child StartProgram(bool onScreen = false) { return speakingchild::Start(VR_SIGNALLED_PROGRAM, nullptr, onScreen); }

// Waits for the child's end; false (the child killed) when it does not end.
bool WaitForEnd(const Child& c, int& status) {
  for (int i = 0; i < 600; ++i) {
    if (waitpid(c.pid, &status, WNOHANG) == c.pid) return true;
    usleep(100000);
  }
  kill(c.pid, SIGKILL);
  waitpid(c.pid, &status, 0);
  return false;
}

std::vector<Bytes> Received(const sim::SimulatedCentralUnit& unit) { return framelog::Commands(unit); }

// The goodbye: every channel closed, every request cancelled, voting off,
// control released, in this order and last on the line.
const std::vector<Bytes> Goodbye = {{0x01, 0x00, 0x01}, {0x09}, {0x10, 0x00}, {0x28, 0x00}};

std::vector<Bytes> Tail(const std::vector<Bytes>& frames, size_t n) {
  return frames.size() < n ? frames : std::vector<Bytes>(frames.end() - static_cast<long>(n), frames.end());
}

bool Said(const std::string& seen, const std::string& line) {
  return ("\n" + seen).find("\n" + line + "\n") != std::string::npos;
}

// The program started, signalled once it has said `point` (or, for "start",
// once its session with the unit has begun), and followed to its end; the
// unit's log then holds what came after the signal.
struct Signalled {
  bool reached = false, said = false, ended = false;
  int status = 0;
  std::string seen;
  std::chrono::milliseconds took{0};  // from the signal to the end
  std::chrono::steady_clock::time_point when;  // of the signal
};

Signalled SignalAt(sim::SimulatedCentralUnit& unit, const std::string& point, bool pause = false,
                   bool onScreen = false) {
  Signalled r;
  // The point "start" is this run's own session command, not the last one's.
  unit.ClearLog();
  const Child c = StartProgram(onScreen);
  if (c.pid <= 0) return r;
  r.reached = point == "start" ? unit.WaitForCommand(0x28, 1, std::chrono::seconds(30)) : speakingchild::ReadUntil(c, point, &r.seen);
  if (pause) usleep(20000);
  // What the unit logs from here on came after the signal.
  unit.ClearLog();
  const auto signalled = std::chrono::steady_clock::now();
  r.when = signalled;
  kill(c.pid, SIGTERM);
  r.said = speakingchild::ReadUntil(c, "ended", &r.seen);
  r.ended = WaitForEnd(c, r.status);
  r.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled);
  close(c.out);
  return r;
}

void PointAtTheUnit(const sim::SimulatedCentralUnit& unit) {
  ASSERT_TRUE(OpenSettingsRegistry());
  SettingsRegistry->WriteString("ComPort1Device", unit.SlavePath());
  SettingsRegistry->WriteBool(regstri::RestoreCentralUnitAtQuit, false);
  CloseSettingsRegistry();
}

// A simulated hall of `units` units, which the program's settings name.
void StartHall(sim::SimulatedCentralUnit& unit, int units) {
  ASSERT_TRUE(unit.Start()) << unit.Error();
  unit.SetFirmware(210, 130);
  unit.AddUnits(units, 1);
  PointAtTheUnit(unit);
}

void ExpectEndedInOrder(const Signalled& r, const sim::SimulatedCentralUnit& unit) {
  ASSERT_TRUE(r.reached) << r.seen;
  ASSERT_TRUE(r.ended) << "still running: " << r.seen;
  EXPECT_TRUE(r.said) << r.seen;
  ASSERT_TRUE(WIFEXITED(r.status)) << r.status;
  EXPECT_EQ(WEXITSTATUS(r.status), 0);
  EXPECT_EQ(Tail(Received(unit), Goodbye.size()), Goodbye);
  EXPECT_FALSE(unit.Controlled());
}

TEST(ProgramEnd, SigtermEndsInOrderWhateverModalWindowsAreUpOrComingUp) {
  sim::SimulatedCentralUnit unit;
  testsupport::ScopedUserFolders folders;
  ASSERT_NO_FATAL_FAILURE(StartHall(unit, 4));

  // The signal comes with all the windows up, as the driver is about to open
  // one (step N: the windows of the steps before are up, this one is being
  // entered), or while the program starts (its session with the unit begun,
  // its windows being made).
  const std::vector<std::string> points = {"up",     "step 5", "step 4", "step 3",
                                           "step 2", "step 1", "step 0", "start"};
  for (int round = 0; round < 16; ++round) {
    const std::string point = points[static_cast<size_t>(round) % points.size()];
    SCOPED_TRACE(::testing::Message() << "round " << round << " at " << point);
    // Every point twice: at once, and after a moment for the window to come up.
    const Signalled r = SignalAt(unit, point, round >= static_cast<int>(points.size()));
    ASSERT_NO_FATAL_FAILURE(ExpectEndedInOrder(r, unit));
  }
}

// The toolkit's own loops under the program's modal windows: a button's
// drop-down menu and a popup menu each run a loop of their own, and the
// save dialog asks its "already exists, replace?" inside its loop. The end
// closes each of them, and what an operator's click on its way chooses
// after the signal (the menu's item, the question's Ja) does not run.
TEST(ProgramEnd, SigtermClosesMenusAndTheToolkitsQuestionsAndRunsNothingChosenAfter) {
  sim::SimulatedCentralUnit unit;
  testsupport::ScopedUserFolders folders;
  ASSERT_NO_FATAL_FAILURE(StartHall(unit, 4));
  testsupport::TempDir exports;
  const std::filesystem::path existing = exports.path() / "Föredragningslista.rtf";
  testsupport::ScopedEnv file("VR_END_FILE", existing.string());

  const struct {
    const char* scenario;
    bool choiceMade;  // something was there to choose after the end
  } cases[] = {
      {"dropdown", true},   // the vote window's "Exportera" menu
      {"popup", true},      // the agenda editor's popup menu
      {"overwrite", false}, // the agenda export's "replace?": closed, nothing to answer
      {"changedview", false}, // the seat-plan editor's "Spara vy?" as it closes: not asked
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scenario);
    testsupport::WriteFile(existing, "förra exporten");
    testsupport::ScopedEnv scenario("VR_END_SCENARIO", c.scenario);
    const Signalled r = SignalAt(unit, "up");
    ASSERT_NO_FATAL_FAILURE(ExpectEndedInOrder(r, unit));
    EXPECT_EQ(Said(r.seen, "picked"), c.choiceMade) << r.seen;
    EXPECT_FALSE(Said(r.seen, "item ran")) << r.seen;
    EXPECT_EQ(testsupport::ReadFile(existing), "förra exporten");
  }
}

// Every toolkit dialog and question the operator can have open, reached as
// the operator reaches it: the print dialog asking whether to print over an
// existing PDF file (a question closed without an answer it read as yes,
// and printed), its printer's properties, the printer setup's own such
// question, a colour being chosen, a picture being opened. At SIGTERM each
// reports cancel: the program ends in order in its usual time, prints and
// writes nothing, keeps the file byte for byte, leaves the printer as it
// was, and nothing was left up for a click on its way to choose.
struct ToolkitDialogCase {
  const char* scenario;
  const char* printDialog;  // what the print dialog said, or nullptr when it ran none
};

const ToolkitDialogCase ToolkitDialogCases[] = {
    {"printoverwrite", "print dialog cancelled"},
    {"printproperties", "print dialog cancelled"},
    {"printersetup", nullptr},
    {"colour", nullptr},
    {"picture", nullptr},
};

void SigtermUnderToolkitDialogs(const std::vector<ToolkitDialogCase>& cases, bool onScreen) {
  sim::SimulatedCentralUnit unit;
  testsupport::ScopedUserFolders folders;
  ASSERT_NO_FATAL_FAILURE(StartHall(unit, 4));
  testsupport::TempDir place;
  const std::filesystem::path existing = place.path() / "Deltagare.pdf";
  testsupport::ScopedEnv file("VR_END_FILE", existing.string());
  // Not a PDF the program wrote: a print over it shows at once.
  std::string before = "%PDF-1.4\nförra utskriften\n";
  for (int i = 0; i < 200; ++i) before += static_cast<char>(i);

  for (const ToolkitDialogCase& c : cases) {
    SCOPED_TRACE(c.scenario);
    testsupport::WriteFile(existing, before);
    testsupport::ScopedEnv scenario("VR_END_SCENARIO", c.scenario);
    const Signalled r = SignalAt(unit, "up", false, onScreen);
    ASSERT_NO_FATAL_FAILURE(ExpectEndedInOrder(r, unit));
    EXPECT_FALSE(Said(r.seen, "picked")) << r.seen;
    EXPECT_FALSE(Said(r.seen, "print dialog accepted")) << r.seen;
    if (c.printDialog) {
      EXPECT_TRUE(Said(r.seen, c.printDialog)) << r.seen;
    }
    EXPECT_FALSE(Said(r.seen, "printer chose the file")) << r.seen;
    EXPECT_EQ(testsupport::ReadFile(existing), before);
    // The usual end takes under a second (the SIGTERM benchmark measures it);
    // a question that held the end shows here, with a loaded machine's slack.
    EXPECT_LT(r.took.count(), 10000) << r.seen;
  }
}

TEST(ProgramEnd, SigtermUnderEveryToolkitDialogReportsCancelAndPrintsWritesAndChoosesNothing) {
  SigtermUnderToolkitDialogs({std::begin(ToolkitDialogCases), std::end(ToolkitDialogCases)}, false);
}

// The same where a window manager places and stacks the dialogs: the
// questions asked inside a dialog's own loop, and a window of the dialog's
// own over it.
TEST(ProgramEndOnScreen, SigtermUnderTheToolkitsQuestionsReportsCancelUnderAWindowManager) {
  if (const std::string why = windowmanager::Missing(); !why.empty()) GTEST_SKIP() << why;
  windowmanager::Scoped wm;
  ASSERT_TRUE(wm.Ok()) << "no window manager on the display";
  SigtermUnderToolkitDialogs({ToolkitDialogCases[0], ToolkitDialogCases[1], ToolkitDialogCases[2]}, true);
}

// The end while a vote reads units that never answer: each read waits its
// time out, and the end cuts the read under way short; from the signal on
// nothing but the goodbye (whose voting off ends the vote mode) reaches the
// unit, and it starts at once.
TEST(ProgramEnd, SigtermWhileVoteReadsTimeOutSaysTheGoodbyeAtOnce) {
  sim::SimulatedCentralUnit unit;
  testsupport::ScopedUserFolders folders;
  constexpr int voters = 30;  // as many as the driver seats; two seconds each
  ASSERT_NO_FATAL_FAILURE(StartHall(unit, voters));
  for (DWORD id = 1; id <= voters; ++id) unit.SetUnitSilent(id, true);
  testsupport::ScopedEnv scenario("VR_END_SCENARIO", "votereads");

  const Signalled r = SignalAt(unit, "up");
  ASSERT_NO_FATAL_FAILURE(ExpectEndedInOrder(r, unit));
  std::vector<Bytes> frames = Received(unit);
  // A read queued just before the signal may still have been on its way.
  if (!frames.empty() && frames.front().front() == 0x11) frames.erase(frames.begin());
  EXPECT_EQ(frames, Goodbye) << "nothing but the goodbye after the signal";
  // Without cutting the read under way short the goodbye waited up to its
  // 2 s time out; a loaded machine gets its slack in the bound.
  for (const sim::LoggedFrame& f : unit.Log()) {
    if (f.direction != sim::LoggedFrame::ToUnit || !f.valid || f.type != 0x01) continue;
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(f.time - r.when).count(), 1500);
    break;
  }
  EXPECT_LT(r.took.count(), 15000) << r.seen;
}

// The folders of the databases root, and what stands in the list.
std::filesystem::path DatabasesRoot(const testsupport::ScopedUserFolders& folders) {
  return folders.data() / "Vorlan" / "VNDB";
}

std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// "Kopiera" of a large database under way when the end comes: the end is
// taken as the progress window's Avbryt. The copy stops, nothing is listed,
// and the program ends in order. What the copy left (if anything) is the
// unfinished folder that the next start's recovery removes.
TEST(ProgramEnd, SigtermUnderTheCopysProgressStopsTheCopyAndListsNothing) {
  sim::SimulatedCentralUnit unit;
  testsupport::ScopedUserFolders folders;
  ASSERT_NO_FATAL_FAILURE(StartHall(unit, 4));
  // Ten seconds of copying on the child's slowed disk.
  testsupport::ScopedEnv scenario("VR_END_SCENARIO", "copy");
  testsupport::ScopedEnv size("VR_END_COPY_MB", "600");

  const Signalled r = SignalAt(unit, "up");
  ASSERT_NO_FATAL_FAILURE(ExpectEndedInOrder(r, unit));
  const std::filesystem::path root = DatabasesRoot(folders);
  const std::string list = testsupport::ReadFile(root / "vndbconf2");
  EXPECT_NE(list.find("DB_Standard"), std::string::npos) << list;
  EXPECT_EQ(list.find("Kopia"), std::string::npos) << "the copy was listed:\n" << list;
  for (const std::string& name : NamesIn(root)) {
    if (name.rfind("DB_", 0) != 0 || name == "DB_Standard") continue;
    EXPECT_EQ(name, "DB_1.new");
    EXPECT_TRUE(std::filesystem::exists(root / name / ".creating")) << name;
  }
  // The usual end, with a loaded machine's slack (the benchmark has the figure).
  EXPECT_LT(r.took.count(), 15000) << r.seen;
}

// The end during a start that keeps a large log left by a conference that
// never ended: the keep hears it, the program ends in order, and nothing is
// written (the log as it was, no copy of it, none begun).
TEST(ProgramEnd, SigtermDuringAStartKeepingALargeLeftoverLogEndsAndWritesNothing) {
  sim::SimulatedCentralUnit unit;
  testsupport::ScopedUserFolders folders;
  ASSERT_NO_FATAL_FAILURE(StartHall(unit, 4));
  // A first run makes the database.
  {
    const Signalled first = SignalAt(unit, "up");
    ASSERT_NO_FATAL_FAILURE(ExpectEndedInOrder(first, unit));
  }
  const std::filesystem::path db = DatabasesRoot(folders) / "DB_Standard";
  const std::filesystem::path log = db / "DelegateLog.DB";
  ASSERT_TRUE(std::filesystem::exists(log));
  // Enough rows that reading them whole takes the start many seconds.
  ASSERT_EQ(rawsql::Exec(log,
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300000) "
                         "INSERT INTO DelegateLog (DelegateID, SeatNumber, EventType, EventTime) "
                         "SELECT i % 40 + 1, i % 40 + 1, CASE i % 2 WHEN 0 THEN 'Arrived' ELSE 'Departed' END, "
                         "'09:00:00' FROM n"),
            "");
  const std::size_t before = testsupport::HashOfFile(log);
  const std::vector<std::string> names = NamesIn(db);

  // The signal as the session with the unit begins: it waits while the
  // rest of the start runs, up to the keep.
  const Signalled r = SignalAt(unit, "start");
  ASSERT_NO_FATAL_FAILURE(ExpectEndedInOrder(r, unit));
  EXPECT_EQ(testsupport::HashOfFile(log), before);
  EXPECT_EQ(NamesIn(db), names);
  EXPECT_LT(r.took.count(), 15000) << r.seen;
}

// The end stores the main window's place, which windows are open and the
// database, and every tool window stores its own place as it is freed: all
// of it reaches the settings file in one save, not one save (and its syncs)
// each, and before the goodbye's first command goes out, so a central unit
// that does not answer, and a kill meanwhile, lose none of it.
class EndOfRun : public mainfixture::MainWindow {};

TEST_F(EndOfRun, TheSettingsFileIsWrittenOnceBeforeTheGoodbye) {
  const String file = TRegistry::FileOfKey(regstri::SettingsKey);
  auto program = std::make_unique<programfixture::StartedProgram>();
  ASSERT_NE(MainForm, nullptr);
  ASSERT_EQ(MainForm->CentralUnitStatus, 0);
  MainForm->SetBounds(37, 41, 900, 700);
  ASSERT_NE(StatusBox, nullptr);
  StatusBox->SetBounds(53, 59, StatusBox->Width(), StatusBox->Height());
  // What the file holds when the main thread queues its first frame after
  // the engine has stopped: the goodbye's first command.
  const std::thread::id mainThread = std::this_thread::get_id();
  bool goodbyeQueued = false;
  int leftThen = 0, statusLeftThen = 0;
  SerialLinkThread->SetQueueHook([&] {
    if (std::this_thread::get_id() != mainThread || goodbyeQueued) return;
    goodbyeQueued = true;
    TRegDataType kind = rdUnknown;
    String text;
    TRegistry::ReadValueInFile(regstri::SettingsKey, regstri::MainFormLeft, kind, leftThen, text);
    TRegistry::ReadValueInFile(regstri::SettingsKey, regstri::StatusFormLeft, kind, statusLeftThen, text);
  });
  std::atomic<int> writes{0};
  durable::testing::SetWriteFault([&](const String& path) {
    if (path == file) ++writes;
    return 0;
  });
  // Quit, and the delegate units stay on; then the end as the program runs
  // it. The window's own handlers, since closing the application's main
  // window would end the application for every later test of this process.
  messages.answers = {6, 7};
  bool canClose = false;
  MainForm->FormCloseQuery(MainForm, canClose);
  ASSERT_TRUE(canClose);
  TCloseAction action = caHide;
  MainForm->FormClose(MainForm, action);
  EXPECT_EQ(action, caFree);
  program.reset();
  CloseSettingsRegistry();
  durable::testing::SetWriteFault(nullptr);
  EXPECT_EQ(writes, 1);
  // What the end stored is in the file.
  TRegDataType kind = rdUnknown;
  int value = 0;
  String text;
  ASSERT_TRUE(TRegistry::ReadValueInFile(regstri::SettingsKey, regstri::MainFormLeft, kind, value, text));
  EXPECT_EQ(value, 37);
  EXPECT_EQ(framelog::Commands(unit).back(), (Bytes{0x28, 0x00})) << "the goodbye was said";
  ASSERT_TRUE(goodbyeQueued);
  EXPECT_EQ(leftThen, 37) << "the main window's place is on disk before the goodbye";
  EXPECT_EQ(statusLeftThen, 53) << "so is a tool window's";
}

}  // namespace
