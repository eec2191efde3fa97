// What the start finds that lets the program start but that the operator
// must know: a damaged settings file, a databases root where no lock can be
// held. Each is said once, in the program's message box, after the splash.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "console/mainwindows.h"
#include "console/program.h"
#include "console/splash.h"
#include "database/dbfolders.h"
#include "engine/confcont.h"
#include "engine/cusession.h"
#include "engine/regstri.h"
#include "platform/desktop/shell.h"
#include "platform/os/durable.h"
#include "platform/runtime/strings.h"
#include "sim/settingsline.h"
#include "tests/console/main_fixture.h"
#include "tests/console/program_fixture.h"
#include "tests/database/markedrestore.h"
#include "tests/support/killedchild.h"
#include "tests/support/says.h"
#include "tests/support/testsupport.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> KeptCopies(const fs::path& folder) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().rfind("VERuriviz.reg.unreadable-", 0) == 0) out.push_back(e.path());
  return out;
}

// The program started as it starts, on user folders of the test's own, with
// the settings file as the test wrote it.
class DamagedSettings : public mainfixture::MainWindow {
protected:
  // `portAgain`: the simulated unit's device is set after the start checks,
  // as the operator would, so that the start does not wait on a port with
  // no central unit behind it.
  void Start(const std::string& settings, bool portAgain = false) {
    CloseSettingsRegistry();
    testsupport::WriteFile(Settings(), settings);
    StartOnTheFile(portAgain);
  }
  // The settings file as it is now.
  void StartOnTheFile(bool portAgain) {
    CloseSettingsRegistry();
    ASSERT_TRUE(RunStartChecks(locks, "Vorlan Control"));
    if (portAgain) SettingsRegistry->WriteString("ComPort1Device", unit.SlavePath());
    SplashForm = new TSplashForm(Application);
    SplashForm->Show();
    MainMessageBox = [this](const String& t, int i, int b, int d) {
      if (SplashForm && SplashForm->Visible()) splashUpWhenTold.push_back(t);
      return messages.Show(t, i, b, d);
    };
    program = std::make_unique<programfixture::StartedProgram>();
  }
  void TearDown() override {
    program.reset();
    delete SplashForm;
    SplashForm = nullptr;
    locks.Settings.Release();
    locks.Databases.Release();
    MainWindow::TearDown();
  }
  fs::path Settings() const { return user.config() / "Vorlan/VERuriviz.reg"; }
  std::string Line(const String& name, const String& text) { return "\"" + name + "\"=\"" + text + "\"\n"; }
  int Told(const String& part) const {
    return static_cast<int>(std::count_if(messages.texts.begin(), messages.texts.end(),
                                          [&](const String& t) { return t.find(part) != String::npos; }));
  }

  testsupport::ScopedUserFolders user;
  TStartLocks locks;
  std::vector<String> splashUpWhenTold;
  std::unique_ptr<programfixture::StartedProgram> program;
};

// One bad line appended: the values of the other lines stand (the port's
// device among them, so the central unit is reached), the damaged file is
// kept aside, and the start says so, naming the copy.
TEST_F(DamagedSettings, ABadLineCostsThatLineAndTheStartNamesTheKeptCopy) {
  const std::string content = "; VERuriviz settings key, one value a line\n"
                              "[HKEY_CURRENT_USER\\Software\\Vorlan\\VERuriviz]\n" +
                              Line("ComPort1Device", unit.SlavePath()) + "\"ChairmanUnit\"=dword:00001267\n" +
                              Line("ReportHeader", "Årsmöte") + "; end\n" + "\"SpeakerListSize\"=dwo\n";
  Start(content);
  ASSERT_NE(MainForm, nullptr);
  EXPECT_EQ(MainForm->CentralUnitStatus, CentralUnitSession::Controlled);
  EXPECT_EQ(ConfController->GetChairmanUnit(), 0x1267u);
  EXPECT_EQ(MainForm->ReportHeader, "Årsmöte");
  const std::vector<fs::path> kept = KeptCopies(Settings().parent_path());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(testsupport::ReadFile(kept[0]), content);
  EXPECT_EQ(Told(kept[0].string()), 1);
  EXPECT_EQ(Told("behålls"), 1);
  EXPECT_TRUE(splashUpWhenTold.empty()) << "the splash went before the message came";
  EXPECT_TRUE(StartNotices().empty());
}

// Random bytes as the file: nothing can be read, every setting is its
// default, and the start says so.
TEST_F(DamagedSettings, RandomBytesGiveTheDefaultsAndTheStartSaysSo) {
  std::string bytes;
  unsigned seed = 4711;
  for (int i = 0; i < 2048; ++i) bytes += static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
  Start(bytes, true);
  ASSERT_NE(MainForm, nullptr);
  EXPECT_EQ(ConfController->GetChairmanUnit(), 0u);
  EXPECT_EQ(MainForm->ReportHeader, "");
  const std::vector<fs::path> kept = KeptCopies(Settings().parent_path());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(testsupport::ReadFile(kept[0]), bytes);
  EXPECT_EQ(Told(kept[0].string()), 1);
  EXPECT_EQ(Told("standardinställningar"), 1);
  EXPECT_TRUE(splashUpWhenTold.empty());
}

// The run script's simulated unit names its line in the settings before the
// program starts: a file of random bytes reaches the program as it was, and
// the start names it.
TEST_F(DamagedSettings, AFileTheSimulatorCouldNotEditIsNamedAtTheStart) {
  std::string bytes;
  unsigned seed = 815;
  for (int i = 0; i < 2048; ++i) bytes += static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
  CloseSettingsRegistry();
  testsupport::WriteFile(Settings(), bytes);
  int port = 0;
  std::string why;
  EXPECT_FALSE(sim::NameLineInSettings(unit.SlavePath(), port, why));
  ASSERT_EQ(testsupport::ReadFile(Settings()), bytes);
  StartOnTheFile(true);
  ASSERT_NE(MainForm, nullptr);
  const std::vector<fs::path> kept = KeptCopies(Settings().parent_path());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(testsupport::ReadFile(kept[0]), bytes);
  EXPECT_EQ(Told(kept[0].string()), 1);
  EXPECT_EQ(Told("standardinställningar"), 1);
}

// The central unit's device missing at the start: the first and only word
// of the start about the central unit is the port's own failure, naming the
// device, the system's reason and what to do, and it comes before the
// settings open; nothing says the central unit did not answer.
class MissingDevice : public mainfixture::MainWindow {};

TEST_F(MissingDevice, TheStartSaysThePortsFailureAndNothingElseOfTheCentralUnit) {
  const String device = (folders.data() / "ttyUSB0").string();
  SettingsRegistry->WriteString("ComPort1Device", device);
  programfixture::StartedProgram program;
  ASSERT_NE(MainForm, nullptr);
  ASSERT_TRUE(CentralUnitPortFailed);
  std::vector<String> toldBeforeSettings;
  OtherWindows().ShowModal = [&](OtherWindow w) {
    if (w == OtherWindow::Settings) toldBeforeSettings = messages.texts;
  };
  // The main window comes up.
  MainForm->FormActivate(MainForm);
  const auto aboutTheUnit = [](const String& t) {
    return t.find(LoadStr(120)) != String::npos || t.rfind(LoadStr(155), 0) == 0;
  };
  std::vector<String> said;
  std::copy_if(toldBeforeSettings.begin(), toldBeforeSettings.end(), std::back_inserter(said), aboutTheUnit);
  ASSERT_EQ(said.size(), 1u) << "the settings did not open after the port's message";
  EXPECT_EQ(messages.PortTold(device), 1) << said[0];
  EXPECT_NE(said[0].find("Hårdvara"), String::npos) << said[0];
  EXPECT_EQ(std::count_if(messages.texts.begin(), messages.texts.end(), aboutTheUnit), 1);
  EXPECT_EQ(MainForm->CentralUnitStatus, 1);
}

// A databases root whose file system refuses every lock: the start goes on
// without one, and says once which folder, that a second program there is
// not stopped, and what to do. A second start there is indeed not stopped.
TEST(ProgramStart, ARootThatRefusesLocksStartsAndSaysSoOnce) {
  testsupport::ScopedUserFolders folders;
  const String root = DatabasesRootFolder();
  std::vector<String> plain;
  StartCheckMessage = [&](const String& t) { plain.push_back(t); };
  SingleInstanceLockHook = [&](const String& file) { return file == DatabasesLockFile(root) ? ENOLCK : 0; };
  TStartLocks first;
  EXPECT_TRUE(RunStartChecks(first, "Vorlan Control"));
  EXPECT_TRUE(plain.empty());
  EXPECT_TRUE(first.Settings.Held());
  EXPECT_FALSE(first.Databases.Held());
  const String expected = Format(LoadStr(13950).c_str(), root.c_str(), "Inga lås finns att få");
  EXPECT_EQ(StartNotices(), std::vector<String>{expected});
  EXPECT_NE(expected.find("stoppas inte"), String::npos);
  CloseSettingsRegistry();

  std::vector<String> shown;
  MainMessageBox = [&](const String& t, int, int, int) {
    shown.push_back(t);
    return 1;
  };
  ShowStartNotices();
  ShowStartNotices();
  EXPECT_EQ(shown, std::vector<String>{expected});
  MainMessageBox = nullptr;

  {
    testsupport::TempDir otherSettings;
    testsupport::ScopedEnv config("XDG_CONFIG_HOME", otherSettings.str());
    TStartLocks second;
    EXPECT_TRUE(RunStartChecks(second, "Vorlan Control")) << "nothing to refuse by";
    EXPECT_TRUE(plain.empty());
    CloseSettingsRegistry();
  }
  SingleInstanceLockHook = nullptr;
  StartNotices().clear();
  StartCheckMessage = nullptr;
}

// A root from before the lock file, that this user may not write: no lock
// file can be made. The start goes on and says which file and why.
TEST(ProgramStart, ARootWhereNoLockFileCanBeMadeStartsAndSaysSo) {
  testsupport::ScopedUserFolders folders;
  const String root = DatabasesRootFolder();
  fs::create_directories(root);
  testsupport::WriteFile(fs::path(root) / "vndbconf2", "Standard\r\n\\DB_Standard\r\n");
  // The user's folders are open to the user the child runs as; the root is
  // not writable to it.
  for (const fs::path& p : {folders.config(), folders.data(), folders.data() / "Vorlan"})
    fs::permissions(p, fs::perms::all);
  fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  String said;
  ASSERT_NO_FATAL_FAILURE(testsupport::RunAsNobody(
      [] {
        StartCheckMessage = [](const String&) { _exit(4); };
        TStartLocks locks;
        if (!RunStartChecks(locks, "Vorlan Control")) _exit(5);
        if (locks.Databases.Held()) _exit(6);
        String notices;
        for (const String& n : StartNotices()) notices += n;
        return notices;
      },
      said));
  const String file = DatabasesLockFile(root);
  EXPECT_EQ(said, Format(LoadStr(13951).c_str(), root.c_str(), file.c_str(), "Åtkomst nekas", root.c_str()));
  EXPECT_FALSE(fs::exists(file));
}

// A restore taken back and stopped in its take-back leaves a proven
// Restore.undo; this start cannot finish it either (the disk is full). The
// database is not opened and none of its tables changes; the start says
// which, why and what to do, the program runs on without a database, and
// the commands that need one say so. The start that can finish the
// take-back opens it again.
class UnfinishedRecovery : public mainfixture::MainWindow {
protected:
  void Lay() {
    const fs::path app(VR_PROGRAM_DIR);
    for (const auto& e : fs::directory_iterator(app / "DBTemplates"))
      if (e.is_regular_file()) testsupport::WriteFile(Db() / e.path().filename(), testsupport::ReadFile(e.path()));
    for (const auto& e : fs::directory_iterator(app / "DBTemplates2"))
      if (e.is_regular_file()) testsupport::WriteFile(Root() / e.path().filename(), testsupport::ReadFile(e.path()));
    testsupport::LeaveMarkedRestore(Db(), "Restore.undo", true);
    // The restore brought a table the database lacked before: the
    // take-back removes it.
    testsupport::WriteFile(Db() / "Restored.txt", "brought by the restore");
    testsupport::WriteFile(Root() / "vndbconf2", "Standard\r\n\\DB_Standard\r\n");
  }
  fs::path Root() const { return fs::path(DatabasesRootFolder()); }
  fs::path Db() const { return Root() / "DB_Standard"; }
  int Told(const String& part) const {
    return static_cast<int>(std::count_if(messages.texts.begin(), messages.texts.end(),
                                          [&](const String& t) { return t.find(part) != String::npos; }));
  }
  // The messages that hold the string table's text `id` whole, its first
  // fields as given.
  int Told(int id, const std::vector<String>& fields) const {
    return static_cast<int>(std::count_if(messages.texts.begin(), messages.texts.end(),
                                          [&](const String& t) { return testsupport::Says(t, id, fields); }));
  }
};

TEST_F(UnfinishedRecovery, TheDatabaseStaysShutAndTheProgramRunsWithoutOne) {
  Lay();
  // Removing the brought file works; writing a copy back does not.
  shell::testing::SetWriteFault([](const String& target, std::uint64_t) {
    return target.find("/DB_Standard/") != String::npos && target.find("Restore.undo") == String::npos ? ENOSPC : 0;
  });
  // What the take-back may do before it stops: remove the file the restore brought.
  auto laid = testsupport::DigestOfTree(Db());
  laid.erase("Restored.txt");
  {
    programfixture::StartedProgram program;
    ASSERT_NE(MainForm, nullptr);
    ASSERT_NE(DM1, nullptr);
    for (TTable* t : {DM1->DelegateTable, DM1->SeatingTable, DM1->AgendaTable, DM1->DelegateLogTable})
      EXPECT_FALSE(t->Active()) << t->TableName;
    EXPECT_TRUE(MainForm->DatabasePath.empty());
    EXPECT_TRUE(MainForm->Folders().DatabasePath.empty());
    EXPECT_EQ(Told(15207, {"Standard"}), 1);
    EXPECT_EQ(Told("kunde inte skrivas tillbaka"), 1);
    EXPECT_EQ(Told(Db().string()), 1);
    // Said once: the text that names the database says that none is open.
    EXPECT_FALSE(messages.Saw(15208));
    EXPECT_EQ(MainForm->ConferenceStatusBar->Panels()->Items(3)->Text(), LoadStr(15211));

    // Each command that needs the tables says which database is not open,
    // why (the start's reason) and what to do, and shows nothing. The unit
    // test's command is there to say it too.
    EXPECT_TRUE(MainForm->TestDelegateUnitsMenu->Enabled());
    messages.texts.clear();
    MainForm->EditDelegateListMenuClick(nullptr);
    MainForm->EditSeatingListMenuClick(nullptr);
    MainForm->ControlConferenceMenuClick(nullptr);
    MainForm->ControlRollCallMenuClick(nullptr);
    MainForm->TestDelegateUnitsMenuClick(nullptr);
    ASSERT_EQ(messages.texts.size(), 5u);
    EXPECT_EQ(messages.texts, std::vector<String>(5, messages.texts.front()));
    const String why = messages.texts.front();
    EXPECT_TRUE(testsupport::Says(why, 15250, {"Standard"}, testsupport::Where::Start)) << why;
    EXPECT_NE(why.find(Db().string()), String::npos) << why;
    EXPECT_NE(why.find("kunde inte skrivas tillbaka"), String::npos) << why;
    EXPECT_NE(why.find("starta programmet igen"), String::npos) << why;
    EXPECT_FALSE(MainForm->EditDelegateListMenu->Checked());
    EXPECT_FALSE(MainForm->EditSeatingListMenu->Checked());
    EXPECT_EQ(testsupport::DigestOfTree(Db()), laid) << "a table of the database was opened or changed";
  }
  shell::testing::SetWriteFault(nullptr);

  // The disk is right again: the take-back is finished before anything is
  // opened, and the database is the one from before the restore. That is
  // news, not an error, told once.
  messages.texts.clear();
  messages.icons.clear();
  programfixture::StartedProgram program;
  ASSERT_NE(DM1, nullptr);
  EXPECT_TRUE(DM1->DelegateTable->Active());
  const String takenBack = Format(LoadStr(15108).c_str(), "Standard", "");
  const String takenBackLead = takenBack.substr(0, takenBack.find("\r\n"));
  ASSERT_EQ(Told(takenBackLead), 1);
  for (size_t i = 0; i < messages.texts.size(); ++i) {
    if (messages.texts[i].find(takenBackLead) != String::npos) {
      EXPECT_EQ(messages.icons[i], 2) << "information, not an error";
    }
  }
  int saidTakenBack = 0;
  for (const String& t : messages.texts)
    for (size_t at = t.find("tagits tillbaka"); at != String::npos; at = t.find("tagits tillbaka", at + 1))
      ++saidTakenBack;
  EXPECT_EQ(saidTakenBack, 1) << "the take-back said once";
  EXPECT_EQ(MainForm->Folders().DatabasePath, Db().string());
  EXPECT_FALSE(fs::exists(Db() / "Restore.undo"));
  EXPECT_FALSE(fs::exists(Db() / "Restored.txt"));
  EXPECT_EQ(MainForm->ConferenceStatusBar->Panels()->Items(3)->Text(), "Standard");
}

// A working folder without its proof is left for the operator: no start
// finishes it. The start names it once, and the commands that need the
// tables say which database, the start's reason, and no promise that a
// restart settles it.
TEST_F(UnfinishedRecovery, ADatabaseLeftForTheOperatorSaysSoAtEveryCommand) {
  Lay();
  fs::remove_all(Db() / "Restore.undo");
  fs::create_directories(Db() / "Restore.undo");
  testsupport::WriteFile(Db() / "Restore.undo" / "Delegate.DB", "no proof of what this is");
  programfixture::StartedProgram program;
  ASSERT_NE(MainForm, nullptr);
  EXPECT_TRUE(MainForm->Folders().DatabasePath.empty());
  EXPECT_EQ(Told(15235, {"Standard"}), 1);
  EXPECT_FALSE(messages.Saw(15208)) << "the text that names the database says that none is open";
  messages.texts.clear();
  MainForm->EditDelegateListMenuClick(nullptr);
  MainForm->ControlRollCallMenuClick(nullptr);
  ASSERT_EQ(messages.texts.size(), 2u);
  EXPECT_EQ(messages.texts[0], messages.texts[1]);
  const String why = messages.texts.front();
  EXPECT_TRUE(testsupport::Says(why, 15254, {"Standard"}, testsupport::Where::Start)) << why;
  EXPECT_NE(why.find("Restore.undo"), String::npos) << why;
  EXPECT_EQ(why.find("så slutförs den"), String::npos) << "no restart finishes it: " << why;
  EXPECT_TRUE(fs::exists(Db() / "Restore.undo" / "Delegate.DB"));
}

// The take-back's last discard refused once: the start's second try takes
// the folder away, so the recovery is done. The database opens, and the
// operator reads the take-back as information, once, with no failure and
// no word of a restart.
TEST_F(UnfinishedRecovery, ARetryThatSucceedsOpensTheDatabaseAndSaysOnlyTheNews) {
  Lay();
  int refused = 0;
  durable::testing::SetRenameFault([&refused](const String&, const String& to) {
    return to.size() > 21 && to.compare(to.size() - 21, 21, "/Restore.undo.discard") == 0 && refused++ == 0 ? EIO : 0;
  });
  programfixture::StartedProgram program;
  durable::testing::SetRenameFault(nullptr);
  EXPECT_EQ(refused, 2) << "refused once, let through at the second try";
  ASSERT_NE(DM1, nullptr);
  EXPECT_TRUE(DM1->DelegateTable->Active());
  EXPECT_EQ(MainForm->Folders().DatabasePath, Db().string());
  EXPECT_FALSE(fs::exists(Db() / "Restore.undo"));
  String takenBack = Format(LoadStr(15108).c_str(), "Standard", "");
  while (!takenBack.empty() && (takenBack.back() == '\n' || takenBack.back() == '\r')) takenBack.pop_back();
  EXPECT_EQ(Told(takenBack), 1);
  for (size_t i = 0; i < messages.texts.size(); ++i) {
    const String& t = messages.texts[i];
    EXPECT_FALSE(testsupport::Says(t, 15026)) << t;
    EXPECT_EQ(t.find("starta programmet igen"), String::npos) << t;
    if (t.find(takenBack) != String::npos) {
      EXPECT_EQ(messages.icons[i], 2) << "information, not an error";
    }
  }
}

}  // namespace
