// The main window headless against the simulated central unit over a
// pseudo-terminal: the start's frames, the failures of the start, closing
// and the goodbye, the end of the desktop session, the saved geometry, the
// warning sound, the calls the engine posts, and the time texts.
#include "console/main.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>

#include "console/OurMessageBox.h"
#include "console/mainwindows.h"
#include "console/splash.h"
#include "database/EditAgenda.h"
#include "console/program.h"
#include "controls/ec/ectable.h"
#include "engine/confcont.h"
#include "engine/cusession.h"
#include "database/dbfolders.h"
#include "engine/regstri.h"
#include "platform/visual/controls.h"
#include "platform/runtime/strings.h"
#include "sim/centralunit.h"
#include "tests/console/main_fixture.h"
#include "tests/console/program_fixture.h"
#include "tests/platform/winharness.h"
#include "tests/support/grab.h"
#include "tests/support/testsupport.h"

using namespace mainfixture;

namespace {

bool CentralUnitControlsEnabled(TMainForm& f) {
  return Control(f, "ShowConferenceControllerButton")->Enabled() && f.ControlConferenceMenu->Enabled() &&
         f.SoftwareStatusMenu->Enabled() && Control(f, "ShowDelegateBattStatus")->Enabled();
}

TEST_F(MainWindow, StartTakesControlReadsTheUnitClearsItThenTheEnginePolls) {
  Create();
  EXPECT_EQ(form->CentralUnitStatus, 0);
  EXPECT_TRUE(messages.texts.empty());
  EXPECT_TRUE(CentralUnitControlsEnabled(*form));
  ASSERT_TRUE(unit.WaitForCommand(0x29, 2, std::chrono::milliseconds(20000)));

  const std::vector<Bytes> frames = Received();
  ASSERT_GE(frames.size(), 15u);
  const std::vector<Bytes> expected = {{0x28, 0x01, 0x01}, {0x05}, {0x16}, {0x18}, {0x1C}, {0x4D},
                                       {0x20}, {0x22}, {0x2B}, {0x2C}, {0x2D}, {0x32}, {0x4C},
                                       {0x09}, {0x10, 0x00}};
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(frames[i], expected[i]) << "frame " << i;
  // Then the engine: its polls (and the settings it pushes), no second start.
  const std::vector<Bytes> engine(frames.begin() + expected.size(), frames.end());
  EXPECT_GE(std::count_if(engine.begin(), engine.end(), [](const Bytes& b) { return b[0] == 0x29; }), 2);
  EXPECT_EQ(std::count_if(engine.begin(), engine.end(), [](const Bytes& b) { return b[0] == 0x28; }), 0);
}

TEST_F(MainWindow, SettingsReachTheEngineAndTheWindow) {
  using namespace regstri;
  SettingsRegistry->WriteInteger(SpeakerListControl, 1);
  SettingsRegistry->WriteInteger(ReplyFunction, 1);
  SettingsRegistry->WriteInteger(ChairmanUnit, 4711);
  SettingsRegistry->WriteInteger(ShutDownMode, 1);
  Create();
  EXPECT_TRUE(form->SpeakerListTalkButton->Enabled());
  EXPECT_TRUE(form->SpeakerListPlatformTalkButton->Enabled());
  EXPECT_FALSE(form->ReplyListTable->Visible());
  EXPECT_FALSE(form->ReplyListActionPanel->Visible());
  EXPECT_EQ(ConfController->GetChairmanUnit(), 4711u);
  EXPECT_EQ(form->ShutDownMode, 1);
  EXPECT_EQ(form->ConferenceStatusBar->Panels()->Items(2)->Text(), "Inga delegat(er) på talarlistan");
  EXPECT_FALSE(form->ConferenceStatusBar->Panels()->Items(3)->Text().empty());
  EXPECT_EQ(String(form->DefaultViewName), "Standard");
}

TEST_F(MainWindow, NoAnswerGivesNoContactAndDisabledControls) {
  unit.InjectFault(0x28, sim::Fault::DropReply, -1);
  Create();
  EXPECT_EQ(form->CentralUnitStatus, 1);
  EXPECT_TRUE(messages.Saw(120));
  EXPECT_FALSE(CentralUnitControlsEnabled(*form));
  EXPECT_FALSE(Control(*form, "ShowRollCallButton")->Enabled());
  EXPECT_FALSE(ConfController->Running());
  // Without a session there is no delegate-unit question and no goodbye.
  unit.ClearLog();
  messages.answers = {6};
  ASSERT_TRUE(CloseWindow());
  EXPECT_EQ(messages.texts.back(), LoadStr(156));
  EXPECT_TRUE(Received().empty());
}

TEST_F(MainWindow, TooOldFirmwareIsReportedAndStillSaysGoodbye) {
  unit.SetFirmware(199, 130);
  Create();
  EXPECT_EQ(form->CentralUnitStatus, 2);
  ASSERT_EQ(messages.texts.size(), 1u);
  EXPECT_EQ(messages.texts[0], CentralUnitSession::ResultText(2));
  // The version as the format settings write numbers.
  EXPECT_NE(messages.texts[0].find(Format("%.2f", 2.0)), String::npos);
  EXPECT_FALSE(CentralUnitControlsEnabled(*form));
  unit.ClearLog();
  messages.answers = {6, 6};  // quit, switch the units off
  ASSERT_TRUE(CloseWindow());
  EXPECT_TRUE(messages.Saw(150));
  EXPECT_EQ(Received(), (std::vector<Bytes>{{0x26}, {0x01, 0x00, 0x01}, {0x09}, {0x10, 0x00}, {0x28, 0x00}}));
}

TEST_F(MainWindow, AnUnusablePortIsReportedOncePerFailedSetting) {
  SettingsRegistry->WriteString("ComPort1Device", "/nonexistent/tty");
  Create();
  EXPECT_TRUE(CentralUnitPortFailed);
  EXPECT_EQ(form->CentralUnitStatus, 1);
  EXPECT_TRUE(messages.texts.empty());
  // The settings dialog follows the message, so the operator can choose
  // another port; activations that follow (the dialog's own closing
  // reactivates the window) do not repeat them for the same setting.
  int settingsShown = 0;
  OtherWindows().ShowModal = [&](OtherWindow w) { settingsShown += w == OtherWindow::Settings; };
  form->FormActivate(form);
  form->FormActivate(form);
  EXPECT_EQ(messages.PortTold("/nonexistent/tty"), 1);
  EXPECT_EQ(messages.texts.size(), 1u);
  EXPECT_EQ(settingsShown, 1);
  // Another port that fails is reported again, once.
  CentralUnitPortNumber = 2;
  form->FormActivate(form);
  form->FormActivate(form);
  EXPECT_EQ(messages.PortTold("/nonexistent/tty"), 2);
  EXPECT_EQ(messages.texts.size(), 2u);
  EXPECT_EQ(settingsShown, 2);
  CentralUnitPortNumber = 1;
  OtherWindows().ShowModal = nullptr;
}

// With the device missing the port's own failure (the device, why, what to
// do) is the start's only word about the central unit: a session on a port
// that never opened says no "no contact" before it, nor after the dialog.
TEST_F(MainWindow, AMissingDeviceIsToldAsThePortsFailureAlone) {
  SettingsRegistry->WriteString("ComPort1Device", "/nonexistent/tty");
  Create();
  EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();
  bool settingsShown = false;
  OtherWindows().ShowModal = [&](OtherWindow w) {
    settingsShown |= w == OtherWindow::Settings;
    EXPECT_EQ(messages.PortTold("/nonexistent/tty"), 1) << "the port message comes before the dialog";
  };
  form->FormActivate(form);
  OtherWindows().ShowModal = nullptr;
  EXPECT_TRUE(settingsShown);
  ASSERT_EQ(messages.texts.size(), 1u);
  EXPECT_EQ(messages.PortTold("/nonexistent/tty"), 1) << messages.texts[0];
  EXPECT_NE(messages.texts[0].find("Hårdvara"), String::npos) << "what to do";
  EXPECT_FALSE(messages.Saw(120));
  EXPECT_EQ(form->CentralUnitStatus, 1);
  EXPECT_FALSE(CentralUnitControlsEnabled(*form));
}

TEST_F(MainWindow, ClosingIsRefusedWhileAConferenceIsNotIdle) {
  Create();
  form->ConferenceState = 1;
  form->Close();
  EXPECT_EQ(messages.texts, std::vector<String>{LoadStr(157)});
  EXPECT_EQ(MainForm, form);
  // Nej to the quit question keeps it open as well.
  form->ConferenceState = 0;
  messages.answers = {7};
  form->Close();
  EXPECT_EQ(messages.texts.back(), LoadStr(156));
  EXPECT_EQ(MainForm, form);
  EXPECT_TRUE(ConfController->Running());
}

// The goodbye for each ShutDownMode: the units off or left on, then every
// channel closed, the requests cancelled, voting off, the settings read at
// start written back and control released; then the 500 ms pause.
TEST_F(MainWindow, GoodbyeFollowsTheShutDownMode) {
  struct Row {
    int mode;
    std::deque<int> answers;  // quit, then the delegate-unit question
    bool asked;
    bool unitsOff;
  };
  const Row rows[] = {{0, {6}, false, true}, {1, {6}, false, false}, {2, {6, 6}, true, true},
                      {2, {6, 7}, true, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << "mode " << r.mode << " answers " << r.answers.size());
    SettingsRegistry->WriteInteger(regstri::ShutDownMode, r.mode);
    SettingsRegistry->WriteBool(regstri::RestoreCentralUnitAtQuit, false);
    messages.texts.clear();
    Create();
    ASSERT_EQ(form->CentralUnitStatus, 0);
    unit.ClearLog();
    messages.answers = r.answers;
    const auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE(CloseWindow());
    const auto took = std::chrono::steady_clock::now() - before;
    EXPECT_EQ(messages.Saw(150), r.asked);
    std::vector<Bytes> expected;
    if (r.unitsOff) expected.push_back({0x26});
    for (Bytes b : {Bytes{0x01, 0x00, 0x01}, Bytes{0x09}, Bytes{0x10, 0x00}, Bytes{0x28, 0x00}})
      expected.push_back(b);
    EXPECT_EQ(Goodbye(), expected);
    EXPECT_GE(took, std::chrono::milliseconds(500));
    EXPECT_EQ(SettingsRegistry->ReadInteger(regstri::ShutDownMode), r.mode);
    EXPECT_EQ(SerialLinkThread, nullptr);
    EXPECT_EQ(ConfController, nullptr);
    EXPECT_EQ(CallQueueThread, nullptr);
  }
}

TEST_F(MainWindow, RestoreWritesBackWhatTheStartRead) {
  unit.SetGroup(0x18, {50, 0, 100});
  Create();
  unit.ClearLog();
  messages.answers = {6, 7};
  ASSERT_TRUE(CloseWindow());
  const std::vector<Bytes> frames = Goodbye();
  ASSERT_GE(frames.size(), 5u);
  EXPECT_EQ(frames[2], (Bytes{0x10, 0x00}));
  EXPECT_EQ(frames[3][0], 0x17);  // the equaliser first
  EXPECT_NE(std::find(frames.begin(), frames.end(), Bytes{0x19, 50}), frames.end());
  EXPECT_EQ(frames.back(), (Bytes{0x28, 0x00}));
}

TEST_F(MainWindow, EndOfTheDesktopSessionShutsDownWithoutAQuestion) {
  Create();
  form->ConferenceState = 1;  // not even a running conference holds it
  SetEndSessionHandler([] {
    if (MainForm) MainForm->EndSession();
  });
  unit.ClearLog();
  ::raise(SIGTERM);
  ASSERT_TRUE(testsupport::PumpUntil([] { return MainForm == nullptr; }));
  form = nullptr;
  SetEndSessionHandler(nullptr);
  EXPECT_TRUE(messages.texts.empty());
  // Asked by the setting (2): the delegate units stay on.
  const std::vector<Bytes> frames = Goodbye();
  ASSERT_GE(frames.size(), 4u);
  EXPECT_EQ(frames[0], (Bytes{0x01, 0x00, 0x01}));
  EXPECT_EQ(frames.back(), (Bytes{0x28, 0x00}));
  EXPECT_EQ(std::count(frames.begin(), frames.end(), Bytes{0x26}), 0);
  EXPECT_TRUE(SettingsRegistry->ValueExists(regstri::MainFormLeft));
}

// The end asked while the program starts (a signal waits: the start runs no
// events, and the keep of a leftover log stops for it) makes no window after
// the data module: what the start still had to make would only hold up the
// goodbye.
TEST_F(MainWindow, AnEndAskedWhileTheProgramStartsMakesNoWindowAfterTheDataModule) {
  bool handled = false;
  SetEndSessionHandler([&handled] { handled = true; });
  {
    // The signal once the session has begun: it waits while the start runs.
    programfixture::StartedProgram program([] { ::raise(SIGTERM); });
    EXPECT_FALSE(handled);
    ASSERT_NE(MainForm, nullptr);
    EXPECT_NE(DM1, nullptr);
    EXPECT_EQ(EditSeatingForm, nullptr);
    EXPECT_EQ(EditAgendaForm, nullptr);
    EXPECT_EQ(ManageDatabaseForm, nullptr);
    EXPECT_EQ(RollCallDashForm, nullptr);
    EXPECT_FALSE(MainForm->Visible());
  }
  EXPECT_TRUE(testsupport::PumpUntil([&handled] { return handled; }));
  SetEndSessionHandler(nullptr);
  const std::vector<Bytes> frames = Goodbye();
  ASSERT_GE(frames.size(), 4u);
  EXPECT_EQ(frames[0], (Bytes{0x01, 0x00, 0x01}));
  EXPECT_EQ(frames.back(), (Bytes{0x28, 0x00}));
}

TEST_F(MainWindow, GeometryAndToolWindowFlagsAreRestoredAndSaved) {
  using namespace regstri;
  SettingsRegistry->WriteInteger(MainFormLeft, 111);
  SettingsRegistry->WriteInteger(MainFormTop, 77);
  SettingsRegistry->WriteInteger(MainFormWidth, 640);
  SettingsRegistry->WriteInteger(MainFormHeight, 500);
  SettingsRegistry->WriteBool(StatusFormShown, true);
  SettingsRegistry->WriteBool(DisplayFormShown, true);
  Create();
  EXPECT_EQ(form->Left(), 111);
  EXPECT_EQ(form->Top(), 77);
  EXPECT_EQ(form->Width(), 640);
  EXPECT_EQ(form->Height(), 500);
  EXPECT_EQ(form->StatusFormShown, 1);
  EXPECT_EQ(form->BattStatFormShown, 0);
  EXPECT_TRUE(form->UserInformationMenu->Checked());

  form->SetBounds(20, 30, 700, 520);
  form->StatusFormShown = 0;
  form->BattStatFormShown = 1;
  form->UserInformationMenu->SetChecked(false);
  messages.answers = {6, 7};
  ASSERT_TRUE(CloseWindow());
  EXPECT_EQ(SettingsRegistry->ReadInteger(MainFormLeft), 20);
  EXPECT_EQ(SettingsRegistry->ReadInteger(MainFormTop), 30);
  EXPECT_EQ(SettingsRegistry->ReadInteger(MainFormWidth), 700);
  EXPECT_EQ(SettingsRegistry->ReadInteger(MainFormHeight), 520);
  EXPECT_FALSE(SettingsRegistry->ReadBool(StatusFormShown));
  EXPECT_TRUE(SettingsRegistry->ReadBool(BattStatFormShown));
  EXPECT_FALSE(SettingsRegistry->ReadBool(DisplayFormShown));
}

TEST_F(MainWindow, WarningSoundPlaysThroughThePlayerOrBeeps) {
  int beeps = 0;
  MessageBeepHook = [&](UINT) { ++beeps; };
  const std::string wave = (folders.data() / "warning.wav").string();
  WriteWave(wave);
  SettingsRegistry->WriteString(regstri::SpeakerTimeWarningSound, wave);
  SettingsRegistry->WriteBool(regstri::UseSpeakerTimeWarning, true);

  // No sound device: the beep.
  WaveOutDeviceCountHook = [] { return 0u; };
  Create();
  EXPECT_EQ(form->SoundDeviceCount, 0u);
  EXPECT_TRUE(ConfController->GetUseSpeakerTimeWarning());
  form->RunEngineCall(Call(EngineCallCode::SoundSpeakingTimeWarning));
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(form->MediaPlayer->PlayCount(), 0u);
  Destroy();

  // A device: the player; a second warning while it plays is not started.
  WaveOutDeviceCountHook = [] { return 1u; };
  Create();
  ASSERT_TRUE(form->MediaPlayer->IsOpen());
  form->RunEngineCall(Call(EngineCallCode::SoundSpeakingTimeWarning));
  form->RunEngineCall(Call(EngineCallCode::SoundSpeakingTimeWarning));
  EXPECT_EQ(form->MediaPlayer->PlayCount(), 1u);
  EXPECT_FALSE(form->WarningSoundIdle);
  form->MediaPlayer->FinishPlaying();
  EXPECT_TRUE(form->WarningSoundIdle);
  form->RunEngineCall(Call(EngineCallCode::SoundSpeakingTimeWarning));
  EXPECT_EQ(form->MediaPlayer->PlayCount(), 2u);
  EXPECT_EQ(beeps, 1);
  Destroy();

  // A file that cannot be opened switches the warning off for the run.
  SettingsRegistry->WriteString(regstri::SpeakerTimeWarningSound, wave + ".gone");
  Create();
  EXPECT_FALSE(ConfController->GetUseSpeakerTimeWarning());
  EXPECT_TRUE(SettingsRegistry->ReadBool(regstri::UseSpeakerTimeWarning));
}

// A seat plan with fewer seats than there are present voters.
class SmallPlan : public VoteSeatPlan {
public:
  std::size_t SeatCount() const override { return 1; }
  bool HasSeat(std::size_t voter) const override { return voter == 0; }
  void SetOn(std::size_t voter, int symbol, bool on) override { calls.push_back({voter, symbol, on}); }
  void SetBlink(std::size_t voter, int symbol, bool on) override { calls.push_back({voter, symbol + 100, on}); }
  struct Call {
    std::size_t voter;
    int symbol;
    bool on;
  };
  std::vector<Call> calls;
};

TEST_F(MainWindow, PostedCallsOutsideTheirRangeAreIgnored) {
  Create();
  // Channels 1..4 only.
  form->RunEngineCall(Call(EngineCallCode::ChannelSpeakerChanged, 0, 12));
  form->RunEngineCall(Call(EngineCallCode::ChannelSpeakerChanged, 5, 12));
  form->RunEngineCall(Call(EngineCallCode::ChannelSpeakerChanged, -1, 12));
  for (TEdit* e : {form->AudioChannelOneUserShow, form->AudioChannelTwoUserShow,
                   form->AudioChannelThreeUserShow, form->PlatformUserShow})
    EXPECT_EQ(e->Tag, 0);
  form->RunEngineCall(Call(EngineCallCode::ChannelSpeakerChanged, 4, 12));
  EXPECT_EQ(form->PlatformUserShow->Tag, 12);
  EXPECT_EQ(form->PlatformUserShow->Text(), "00000012");
  EXPECT_TRUE(form->FreePlatformButton->Enabled());
  form->RunEngineCall(Call(EngineCallCode::ShowSpeakerTimedOut, 4));
  EXPECT_TRUE(form->PlatformSpeakerTimedOutImage->Visible());
  form->RunEngineCall(Call(EngineCallCode::ChannelSpeakerChanged, 4, 0));
  EXPECT_EQ(form->PlatformUserShow->Text(), "Ledig");
  EXPECT_FALSE(form->PlatformSpeakerTimedOutImage->Visible());

  // The tally touches the seat plan only while one is loaded, and only the
  // seats it has.
  std::vector<seatinfo> seats(3);
  for (int i = 0; i < 3; ++i) {
    seats[i].DelegateID = i + 1;
    seats[i].DelegateUnitID = 100 + i;
    seats[i].PresentAndVoting = true;
    seats[i].VoteWeight = 1;
    seats[i].SeatNumber = i + 1;
  }
  SeatInfo().Publish(seats);
  ASSERT_EQ(SeatInfo().SeatInfo()->PresentVoters.size(), 3u);
  SmallPlan plan;
  form->SelectedViewID = 5;
  form->RunEngineCall(Call(EngineCallCode::ShowVoteTally));
  EXPECT_TRUE(plan.calls.empty());
  LoadedVoteSeatPlan = &plan;
  form->RunEngineCall(Call(EngineCallCode::ShowVoteTally));
  LoadedVoteSeatPlan = nullptr;
  ASSERT_FALSE(plan.calls.empty());
  for (const SmallPlan::Call& c : plan.calls) EXPECT_EQ(c.voter, 0u);
  SeatInfo().Publish({});
}

TEST_F(MainWindow, ListRefreshesShowThePostedRowsAndCount) {
  Create();
  auto rows = std::make_shared<std::vector<showdelegateintable>>(2);
  CopyFixedText((*rows)[0].Name, sizeof(*rows)[0].Name, 95, "Anna");
  form->RunEngineCall(EngineCall{EngineCallCode::SpeakerListAdded, 2, 0, rows});
  EXPECT_EQ(form->ConferenceStatusBar->Panels()->Items(2)->Text(), "2 delegat(er) på talarlistan");
  EXPECT_EQ(form->SpeakerListTable->GetRowLimit(), 3);
  EXPECT_EQ(form->SpeakerRowsShown, 1);
  EXPECT_EQ(String((*form->SpeakerRows[1])[0].Name), "Anna");
  form->RunEngineCall(EngineCall{EngineCallCode::SpeakerListReduced, 0, 0,
                                 std::make_shared<std::vector<showdelegateintable>>()});
  EXPECT_EQ(form->ConferenceStatusBar->Panels()->Items(2)->Text(), "Inga delegat(er) på talarlistan");
  EXPECT_EQ(form->SpeakerListTable->GetRowLimit(), 2);
  EXPECT_EQ(form->SpeakerRowsShown, 0);
}

TEST_F(MainWindow, ShownWindowHasItsChannelsListsAndStatusBar) {
  SettingsRegistry->WriteInteger(regstri::ReplyFunction, 0);
  Create();
  winharness::ShowAndWait(form);
  auto rows = std::make_shared<std::vector<showdelegateintable>>(2);
  CopyFixedText((*rows)[0].Name, sizeof(*rows)[0].Name, 95, "Anna Andersson");
  CopyFixedText((*rows)[0].Organisation, sizeof(*rows)[0].Organisation, 31, "Norra");
  CopyFixedText((*rows)[1].Name, sizeof(*rows)[1].Name, 95, "Bertil Berg");
  form->RunEngineCall(Call(EngineCallCode::SpeakerListAdded, 2, 0, rows));
  form->RunEngineCall(Call(EngineCallCode::ChannelSpeakerChanged, 1, 4711));
  winharness::Pump();
  const QImage image = winharness::Grab(form);
  testsupport::SaveGrab(image, "main_window");
  EXPECT_TRUE(form->ReplyListTable->Visible());
  // The speaker table's first row shows its name in dark ink on the window colour.
  const TPoint origin = form->SpeakerListTable->ClientToScreen(TPoint{0, 0});
  const TPoint formOrigin = form->ClientToScreen(TPoint{0, 0});
  const int x0 = origin.X - formOrigin.X + 32, y0 = origin.Y - formOrigin.Y + 21;
  int dark = 0;
  for (int y = y0; y < y0 + 18; ++y)
    for (int x = x0; x < x0 + 120; ++x)
      if (qGray(image.pixel(x, y)) < 100) ++dark;
  EXPECT_GT(dark, 20);
  EXPECT_EQ(form->AudioChannelOneUserShow->Text(), "00004711");
}

// ---------------------------------------------------------------- start checks

TEST(ProgramStart, SecondInstanceIsRefusedAndACrashedRunDoesNotBlock) {
  testsupport::ScopedUserFolders folders;
  std::vector<String> shown;
  StartCheckMessage = [&](const String& t) { shown.push_back(t); };
  TStartLocks first, second;
  ASSERT_TRUE(RunStartChecks(first, "Vorlan Control"));
  EXPECT_FALSE(RunStartChecks(second, "Vorlan Control"));
  EXPECT_EQ(shown, std::vector<String>{LoadStr(1)});
  first.Settings.Release();
  first.Databases.Release();
  CloseSettingsRegistry();

  // A run that dies holding the locks leaves nothing behind.
  const pid_t child = fork();
  if (child == 0) {
    TSingleInstanceLock held, root;
    const bool ok = held.Claim("Vorlan Control") && root.ClaimFile(DatabasesLockFile(DatabasesRootFolder()));
    _exit(ok ? 0 : 1);  // no release: a crash
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  shown.clear();
  EXPECT_TRUE(RunStartChecks(second, "Vorlan Control"));
  EXPECT_TRUE(shown.empty());
  second.Settings.Release();
  second.Databases.Release();
  CloseSettingsRegistry();
  StartCheckMessage = nullptr;
}

// The second start's box as the operator sees it: the program's title over
// it, though the title is not set yet, and what to do instead.
TEST(ProgramStart, TheSecondStartSaysWhoseBoxItIsAndWhatToDo) {
  testsupport::ScopedUserFolders folders;
  const String titleBefore = Application->Title();
  StartCheckMessage = nullptr;
  TStartLocks first, second;
  ASSERT_TRUE(RunStartChecks(first, "Vorlan Control"));
  QString text, title;
  int boxes = 0;
  QTimer answer;
  answer.setInterval(20);
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    ++boxes;
    text = box->text();
    title = box->windowTitle();
    box->button(QMessageBox::Ok)->click();
  });
  answer.start();
  EXPECT_FALSE(RunStartChecks(second, "Vorlan Control"));
  answer.stop();
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(title.toStdString(), "Vorlan Control");
  EXPECT_EQ(text.toStdString(),
            "Vorlan Control är redan startat!\r\nVäxla till fönstret för det Vorlan Control som redan körs, eller "
            "avsluta det först och starta sedan programmet igen.");
  first.Settings.Release();
  first.Databases.Release();
  CloseSettingsRegistry();
  Application->SetTitle(titleBefore);
}

// Two runs with settings folders of their own but one databases root: the
// second is refused before it looks at the root, saying why in Swedish; the
// first keeps both its locks, and once it has ended a run starts there.
TEST(ProgramStart, OneRunPerDatabasesRootWhateverItsSettingsFolder) {
  testsupport::ScopedUserFolders folders;
  const String root = DatabasesRootFolder();
  std::vector<String> shown;
  StartCheckMessage = [&](const String& t) { shown.push_back(t); };
  TStartLocks first;
  ASSERT_TRUE(RunStartChecks(first, "Vorlan Control"));
  EXPECT_TRUE(first.Settings.Held());
  EXPECT_TRUE(first.Databases.Held());
  CloseSettingsRegistry();
  // The lock file is no database folder and no table.
  const std::string lockName = std::filesystem::path(DatabasesLockFile(root)).filename().string();
  EXPECT_EQ(std::filesystem::path(DatabasesLockFile(root)).parent_path().string(), root);
  EXPECT_NE(lockName.rfind("DB_", 0), 0u);
  EXPECT_NE(UpperCase(std::filesystem::path(lockName).extension().string()), ".DB");

  {
    testsupport::TempDir otherSettings;
    testsupport::ScopedEnv config("XDG_CONFIG_HOME", otherSettings.str());
    TStartLocks second;
    EXPECT_FALSE(RunStartChecks(second, "Vorlan Control"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], Format(LoadStr(3).c_str(), root.c_str()));
    EXPECT_NE(shown[0].find("används redan"), String::npos);
    EXPECT_FALSE(second.Settings.Held());
    EXPECT_FALSE(second.Databases.Held());
    EXPECT_EQ(SettingsRegistry, nullptr);

    // The same from another process, as a second start is.
    const pid_t child = fork();
    if (child == 0) {
      TSingleInstanceLock root2;
      _exit(root2.ClaimFile(DatabasesLockFile(root)) ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    first.Databases.Release();
    first.Settings.Release();
    shown.clear();
    EXPECT_TRUE(RunStartChecks(second, "Vorlan Control"));
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(second.Databases.Held());
    CloseSettingsRegistry();
  }
  StartCheckMessage = nullptr;
}

// A start refused for its databases root touches nothing in the root: the
// older list file that its folder step would convert (and delete) is there
// afterwards, and no window was made.
TEST(ProgramStart, ARefusedStartLeavesTheDatabasesRootAsItFoundIt) {
  testsupport::ScopedUserFolders folders;
  const String root = DatabasesRootFolder();
  std::filesystem::create_directories(root);
  testsupport::WriteFile(std::filesystem::path(root) / "vndbconf", "Möte\r\nD:\\Data\\DB_3\r\n");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    TSingleInstanceLock held;
    const char ok = held.ClaimFile(DatabasesLockFile(root)) && held.Held() ? 1 : 0;
    [[maybe_unused]] ssize_t n = write(ready[1], &ok, 1);
    pause();
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 1);
  std::vector<String> shown;
  StartCheckMessage = [&](const String& t) { shown.push_back(t); };
  char name[] = "veruriviz";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(RunProgram(1, argv), 0);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  StartCheckMessage = nullptr;
  EXPECT_EQ(shown, std::vector<String>{Format(LoadStr(3).c_str(), root.c_str())});
  EXPECT_EQ(MainForm, nullptr);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(root) / "vndbconf"));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(root) / "vndbconf2"));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(root) / "VERuriviz"));
}

TEST(ProgramStart, VersionAndLanguageChecks) {
  struct Row {
    DWORD platform, major;
    int kind;
  };
  for (const Row& r : {Row{1, 4, 0}, Row{2, 4, 1}, Row{2, 5, 2}, Row{2, 6, 3}, Row{2, 10, -1},
                       Row{2, 3, -1}, Row{3, 6, -1}}) {
    OSVERSIONINFOA v;
    v.dwPlatformId = r.platform;
    v.dwMajorVersion = r.major;
    EXPECT_EQ(OSKindOf(v), r.kind) << r.platform << "/" << r.major;
  }
  for (WORD supported : {0, 22, 24, 29, 0x041D, 33, 45, 56}) EXPECT_TRUE(LanguageSupported(supported)) << supported;
  for (WORD refused : {23, 32, 34, 38, 40, 57, 0x0417}) EXPECT_FALSE(LanguageSupported(refused)) << refused;

  testsupport::ScopedUserFolders folders;
  std::vector<String> shown;
  StartCheckMessage = [&](const String& t) { shown.push_back(t); };
  TStartLocks lock;
  GetVersionHook = [](OSVERSIONINFOA& v) { v.dwMajorVersion = 10; };
  EXPECT_FALSE(RunStartChecks(lock, "Vorlan Control"));
  EXPECT_EQ(shown, std::vector<String>{"Invalid OS version, terminating!"});
  GetVersionHook = nullptr;
  shown.clear();
  UserLanguageHook = [] { return WORD{23}; };
  EXPECT_TRUE(RunStartChecks(lock, "Vorlan Control"));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("language is not supported"), String::npos);
  UserLanguageHook = nullptr;
  lock.Settings.Release();
  lock.Databases.Release();
  CloseSettingsRegistry();
  StartCheckMessage = nullptr;
}

// ---------------------------------------------------------------- messages

// The splash stays on top of every other window: a message of the start
// would wait, unseen, behind it. The splash goes before the message comes.
TEST(MainMessages, AMessageOfTheStartIsNotHiddenBehindTheSplash) {
  SplashForm = new TSplashForm(Application);
  SplashForm->Show();
  ASSERT_TRUE(SplashForm->Visible());
  bool splashUp = true;
  MainMessageBox = [&](const String&, int, int, int) {
    splashUp = SplashForm->Visible();
    return 1;
  };
  ShowMainMessage(Format(LoadStr(13940).c_str(), "/data/DB_Standard"), mainmessage::IconStop,
                  mainmessage::ButtonsOK, 0);
  MainMessageBox = nullptr;
  EXPECT_FALSE(splashUp);
  delete SplashForm;
  SplashForm = nullptr;
}

// A message that comes while the program's box waits for the answer to
// another (a posted call, a failing handler its loop ran) gets a box of its
// own over it; the first keeps its text and its answer.
TEST(MainMessages, AMessageWhileTheBoxIsUpGetsABoxOfItsOwn) {
  ASSERT_EQ(MessageBoxForm, nullptr);
  MessageBoxForm = new TMessageBoxForm(nullptr);
  const auto visibleBoxes = [] {
    std::vector<TMessageBoxForm*> boxes;
    for (TCustomForm* f : Application->Forms())
      if (auto* b = dynamic_cast<TMessageBoxForm*>(f); b && b->Visible()) boxes.push_back(b);
    return boxes;
  };
  int nestedAnswer = -1;
  String firstText, nestedText;
  bool threw = false;
  QTimer::singleShot(0, [&] {
    QTimer::singleShot(0, [&] {
      const auto boxes = visibleBoxes();
      if (boxes.size() == 2) {
        for (TMessageBoxForm* b : boxes)
          (b == MessageBoxForm ? firstText : nestedText) = b->MessageLabel->Caption();
        boxes[0] == MessageBoxForm ? boxes[1]->Button2->Click() : boxes[0]->Button2->Click();
      }
    });
    try {
      nestedAnswer = ShowMainMessage("Andra", mainmessage::IconQuestion, mainmessage::ButtonsYesNo, 0);
    } catch (const Exception&) {
      threw = true;
    }
    if (MessageBoxForm->Visible()) MessageBoxForm->Button1->Click();
  });
  const int firstAnswer = ShowMainMessage("Första", mainmessage::IconInformation, mainmessage::ButtonsOK, 0);
  EXPECT_FALSE(threw);
  EXPECT_EQ(firstText, "Första");
  EXPECT_EQ(nestedText, "Andra");
  EXPECT_EQ(nestedAnswer, 7);  // Nej
  EXPECT_EQ(firstAnswer, 1);   // OK
  EXPECT_TRUE(visibleBoxes().empty());
  delete MessageBoxForm;
  MessageBoxForm = nullptr;
}

// ---------------------------------------------------------------- time texts

TEST(TimeTexts, ParseTimeText) {
  struct Row {
    const char* text;
    int seconds;
  };
  const Row rows[] = {{"45", 45},     {"1:05", 65},  {"01:00:00", 3600}, {"99:59:59", 359999},
                      {"0", 0},       {"5:0", 300},  {"60", -1},         {"1:60", -1},
                      {"60:00", -1},  {"123", -1},   {"1:2:3:4", -1},    {":5", -1},
                      {"5:", -1},     {"", -1},      {"1::2", -1},       {"1a", -1},
                      {" 1", -1},     {"100:00:00", -1}};
  for (const Row& r : rows) EXPECT_EQ(TMainForm::ParseTimeText(r.text), r.seconds) << '"' << r.text << '"';
}

TEST(TimeTexts, FormatSecondsAndMinutes) {
  struct Row {
    int seconds;
    const char* text;
  };
  for (const Row& r : {Row{0, "00:00:00"}, Row{3725, "01:02:05"}, Row{86399, "23:59:59"},
                       Row{86400, "24:00:00"}, Row{360000, "100:00:00"}})
    EXPECT_EQ(TMainForm::FormatSeconds(r.seconds), r.text);
  EXPECT_EQ(TMainForm::FormatMinutesSeconds(125), "2 min 5 sek");
  EXPECT_EQ(TMainForm::FormatMinutesSeconds(59), "0 min 59 sek");
}

TEST(TimeTexts, SanitizeFileName) {
  struct Row {
    const char* in;
    const char* out;
  };
  for (const Row& r : {Row{"Budget 2027", "Budget 2027"}, Row{"a\\b/c:d*e?f<g>h|i", "a_b_c_d_e_f_g_h_i"},
                       Row{"Årsmöte: val", "Årsmöte_ val"}, Row{"", ""}}) {
    String s = r.in;
    SanitizeFileName(s);
    EXPECT_EQ(s, r.out);
  }
}

}  // namespace
