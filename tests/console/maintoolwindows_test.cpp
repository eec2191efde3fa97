// The engine's tool windows on the main window against the simulated
// central unit: the menu items, toolbar buttons and "Kom i vy" reach them;
// what their changes send to the unit and store; the status window's live
// values and its latched link error; the battery window fed by the engine's
// posts; places and open windows kept across a restart.
#include "console/maintoolwindows.h"

#include <gtest/gtest.h>

#include <QTest>

#include <chrono>
#include <thread>

#include "cameras/camerasetng.h"
#include "console/ConferenceDash.h"
#include "console/mainwindows.h"
#include "controls/ec/ectable.h"
#include "engine/battstat.h"
#include "engine/confcont.h"
#include "engine/delsetng.h"
#include "engine/soundcnt.h"
#include "engine/status.h"
#include "engine/toolwindows.h"
#include "tests/console/main_fixture.h"
#include "tests/platform/winharness.h"
#include "tests/support/grab.h"
#include "tests/support/testsupport.h"

using namespace mainfixture;
using namespace std::chrono_literals;

namespace {

// Fixture for the tests below. The tool windows, the main window and the conference code meet
// through global link tables, so each test works on process-wide state. SetUp copies the three
// tables and TearDown puts them back, which keeps one test's links out of the next.
class ToolWindows : public MainWindow {
protected:
  // The base goes first because it provides the simulated unit. The link tables are copied before
  // Start plugs anything in, so the copies hold the unplugged state.
  void SetUp() override {
    MainWindow::SetUp();
    savedLinks = ToolWindowMain();
    savedOther = OtherWindows();
    savedPeers = ConferencePeers();
    // A loudspeaker and headphone range of 0..255: scale 8.
    unit.SetGroup(0x2B, {160, 177, 255, 0});
    unit.SetGroup(0x2C, {160, 177, 255, 0});
  }
  // Takes things down in the reverse of Start: the tool windows go while the main window still
  // exists, then the main window if one is left, then the links, and the base with its unit last.
  void TearDown() override {
    FreeToolWindows();
    if (form) Destroy();
    ToolWindowMain() = savedLinks;
    OtherWindows() = savedOther;
    ConferencePeers() = savedPeers;
    MainWindow::TearDown();
  }
  // The main window and the four windows in their start order.
  void Start() {
    // The tool windows are built only on a main window that reports status 0. An ASSERT here
    // leaves this helper, not the calling test.
    Create();
    ASSERT_EQ(form->CentralUnitStatus, 0);
    // The links are plugged before the windows are created, since creating a window already uses
    // them: each one reports a step through AdvanceStartupProgress.
    PlugToolWindows();
    CreateBatteryWindow();
    CreateSettingsToolWindows();
    Pump();
  }
  // Closes the program's windows as at exit.
  void Stop() {
    // The answers must be queued before the close, which runs to its end inside CloseWindow.
    messages.answers = {6, 7};
    ASSERT_TRUE(CloseWindow());
    FreeToolWindows();
    // The tool window links go back to their unplugged state, so a second Start in the same test
    // begins like the first. ConferencePeers keeps its contents until TearDown.
    ToolWindowMain() = savedLinks;
    OtherWindows() = savedOther;
  }
  // The loop tests the time at its end, so Pump() with no argument still handles pending events
  // once. Each pass sleeps 5 ms, so a call may run slightly over the time asked for.
  static void Pump(std::chrono::milliseconds time = 0ms) {
    const auto end = std::chrono::steady_clock::now() + time;
    do {
      ProcessPendingEvents();
      std::this_thread::sleep_for(5ms);
    } while (std::chrono::steady_clock::now() < end);
  }
  // The payloads the unit received with this command since the log was
  // cleared.
  std::vector<Bytes> Sent(BYTE command) const {
    // Copies the frame contents in the order of the log. Comparing the whole result with a list
    // therefore checks the number of frames as well as their bytes.
    std::vector<Bytes> out;
    for (const sim::LoggedFrame& f : unit.Received(command)) out.push_back(f.data);
    return out;
  }
  // Waits for the engine's first settings pushes after the start to be over.
  void SettleAndClearLog() {
    // One frame of each command shows that the pushes have come this far, and the 300 ms let the
    // rest arrive. The log is cleared last, or start-up frames would be counted as the test's own.
    ASSERT_TRUE(unit.WaitForCommand(0x0E, 1, 20000ms));
    ASSERT_TRUE(unit.WaitForCommand(0x19, 1, 20000ms));
    Pump(300ms);
    unit.ClearLog();
  }

  // Copies taken by SetUp. Stop uses the first two and TearDown all three.
  ToolWindowLinks savedLinks;
  OtherWindowLinks savedOther;
  TConferencePeers savedPeers;
};

TEST_F(ToolWindows, TheCameraCommandShowsTheCameraWindowAndItsFailureReachesTheMessageBox) {
  Start();
  EXPECT_FALSE(form->CameraSettingsMenu->Enabled()) << "no window yet";
  // Start does not create the camera window, so this test creates it after seeing the menu item
  // disabled, and frees it itself at the end.
  CreateCameraSettingsWindow();
  ASSERT_NE(CameraSettingForm, nullptr);
  EXPECT_TRUE(form->CameraSettingsMenu->Enabled());
  EXPECT_EQ(CameraSettingForm->Caption(), "Kamerainställningar");
  EXPECT_EQ(CameraSettingForm->FormStyle(), fsStayOnTop);
  form->CameraSettingsMenu->Click();
  EXPECT_TRUE(CameraSettingForm->Visible());
  EXPECT_TRUE(form->CameraSettingsMenu->Checked());
  form->CameraSettingsMenu->Click();
  EXPECT_FALSE(CameraSettingForm->Visible());
  EXPECT_FALSE(form->CameraSettingsMenu->Checked());
  form->CameraSettingsMenu->Click();
  // The window's own close button takes the check mark off.
  CameraSettingForm->Close();
  // Close is followed by a pump so that whatever it leaves in the event queue is handled before
  // the window and the check mark are examined.
  Pump();
  EXPECT_FALSE(CameraSettingForm->Visible());
  EXPECT_FALSE(form->CameraSettingsMenu->Checked());

  // A conference start whose camera port cannot be opened says so in the
  // program's message box.
  TCameraSettingForm::Settings s = CameraSettingForm->GetSettings();
  // Only brand, type and port are changed in the copy; the other settings go back as they were
  // read.
  s.Brand = "VISCA";
  s.Type = GenericVISCATypeName;
  s.ComPort = 31;
  CameraSettingForm->SetSettings(s);
  // The start is called directly, without a conference. Its failure is seen in two ways: message
  // 2750 was shown, and the system is not running.
  CameraSettingForm->StartCameraSystem();
  EXPECT_TRUE(messages.Saw(2750));
  EXPECT_FALSE(CameraSettingForm->SystemRunning());
  FreeCameraSettingsWindow();
}

TEST_F(ToolWindows, MenusToolbarAndComeToViewReachTheWindows) {
  Start();
  // The table copies the window pointers, so it has to be built after Start has created the
  // windows.
  const struct {
    TMenuItem* menu;
    const char* button;  // null: no toolbar button
    TCustomForm* window;
    BYTE* flag;
  } rows[] = {
      {form->SoftwareStatusMenu, nullptr, StatusBox, &form->StatusFormShown},
      {form->CentralUnitSettingsMenu, "ShowCentralUnitSettingsToolbarButton", SoundControlForm,
       &form->CentralUnitFormShown},
      {form->DelegateUnitSettingsMenu, "ShowDelUnitSettToolbarButton", DelegateSettingForm,
       &form->DelegateUnitFormShown},
      {form->DelegateBattStatusMenu, "ShowDelegateBattStatus", BattStatForm, &form->BattStatFormShown},
  };
  for (const auto& r : rows) {
    // Names the window in a failure message, since the rows share the same checks.
    SCOPED_TRACE(r.window->Name());
    EXPECT_FALSE(r.window->Visible());
    r.menu->Click();
    EXPECT_TRUE(r.window->Visible());
    EXPECT_TRUE(r.menu->Checked());
    EXPECT_EQ(*r.flag, 1);
    EXPECT_EQ(r.window->FormStyle(), fsStayOnTop);
    if (r.button) {
      TControl* button = Control(*form, r.button);
      // The menu click left the window open, so the first press of the button hides it and the
      // second shows it again. Both presses must keep the menu's check mark in step.
      button->OnClick(button);
      EXPECT_FALSE(r.window->Visible());
      EXPECT_FALSE(r.menu->Checked());
      button->OnClick(button);
      EXPECT_TRUE(r.window->Visible());
      // "Kom i vy" brings the window of the button last pressed.
      r.window->SetBounds(900, 700, r.window->Width(), r.window->Height());
      // The mouse press has to come first: it tells the form which button, and so which window,
      // the popup menu is about. The window was moved to 900, 700, so arriving at 0, 0 proves that
      // it was moved.
      form->WindowButtonMouseDown(button, mbLeft, {}, 0, 0);
      form->ShowWindowPopupMenuPopup(nullptr);
      EXPECT_TRUE(form->ComeToViewPopupMenu->Enabled());
      form->ComeToViewPopupMenuClick(nullptr);
      EXPECT_EQ(r.window->Left(), 0);
      EXPECT_EQ(r.window->Top(), 0);
    }
    // With or without a toolbar button the window is open here, so this click hides it and clears
    // the flag.
    r.menu->Click();
    EXPECT_FALSE(r.window->Visible());
    EXPECT_FALSE(r.menu->Checked());
    EXPECT_EQ(*r.flag, 0);
  }
  // The close box unchecks the item.
  form->SoftwareStatusMenu->Click();
  StatusBox->Close();
  EXPECT_FALSE(StatusBox->Visible());
  EXPECT_FALSE(form->SoftwareStatusMenu->Checked());
}

TEST_F(ToolWindows, OpenWindowsAndTheirPlacesAreKeptAcrossARestart) {
  Start();
  form->SoftwareStatusMenu->Click();
  form->DelegateBattStatusMenu->Click();
  form->CentralUnitSettingsMenu->Click();
  StatusBox->SetBounds(40, 50, StatusBox->Width(), StatusBox->Height());
  // The battery window also gets a new size, because its size is checked after the restart; the
  // other two only move.
  BattStatForm->SetBounds(60, 70, 420, 260);
  SoundControlForm->SetBounds(80, 90, SoundControlForm->Width(), SoundControlForm->Height());
  Stop();

  // With a password that guards the central unit's window, that window
  // waits for the operator's command.
  SettingsRegistry->WriteString(regstri::BasicSDAFData_22, TMainForm::EncodePassword("hemligt"));
  Start();
  EXPECT_TRUE(StatusBox->Visible());
  EXPECT_TRUE(form->SoftwareStatusMenu->Checked());
  EXPECT_EQ(StatusBox->Left(), 40);
  EXPECT_EQ(StatusBox->Top(), 50);
  EXPECT_TRUE(BattStatForm->Visible());
  EXPECT_EQ(BattStatForm->Width(), 420);
  EXPECT_EQ(BattStatForm->Height(), 260);
  // This window was open at Stop, but the password keeps it hidden. Its place is still restored,
  // as the checks for 80 and 90 show. The delegate window stays hidden because it was never
  // opened.
  EXPECT_FALSE(SoundControlForm->Visible());
  EXPECT_FALSE(DelegateSettingForm->Visible());
  EXPECT_EQ(SoundControlForm->Left(), 80);
  EXPECT_EQ(SoundControlForm->Top(), 90);
}

TEST_F(ToolWindows, EachWindowAdvancesTheSplashOnce) {
  int steps = 0;
  // Start is not used here, because the counter has to be set between plugging the links and
  // creating the first window. Set earlier, it could be replaced by the plugging.
  Create();
  PlugToolWindows();
  ToolWindowMain().AdvanceStartupProgress = [&] { ++steps; };
  CreateBatteryWindow();
  EXPECT_EQ(steps, 1);
  CreateSettingsToolWindows();
  // The battery window gave one step and the three settings windows give one each: 1 + 3 = 4.
  EXPECT_EQ(steps, 4);
}

TEST_F(ToolWindows, VolumeGoesOutOnceAndOnlyItIsStoredForTheNextStart) {
  Start();
  SettleAndClearLog();
  form->CentralUnitSettingsMenu->Click();
  // Values the window must leave alone in the store.
  SettingsRegistry->WriteInteger(regstri::GlobalLineInLevel, 77);
  // 77 is a marker that differs from the volume under test. If hiding the window wrote these
  // levels too, the marker would be gone.
  SettingsRegistry->WriteInteger(regstri::GlobalEQLowLevel, 77);
  TScTrackBar* bar = SoundControlForm->GlobalVolumeTrackBar;
  const int max = bar->Max();
  // The bar runs the opposite way to the level: position max - 40 stands for volume 40.
  bar->SetPosition(max - 40);
  Pump(1500ms);
  // The whole list is compared, so a second frame with the same volume would fail the test too.
  EXPECT_EQ(Sent(0x19), (std::vector<Bytes>{{40}}));
  EXPECT_TRUE(Sent(0x17).empty());
  testsupport::SaveGrab(winharness::Grab(SoundControlForm), "console_soundcnt_volume");

  // Hiding the window is what stores the volume; the checks below read the store straight
  // afterwards.
  form->CentralUnitSettingsMenu->Click();
  EXPECT_FALSE(SoundControlForm->Visible());
  EXPECT_EQ(SettingsRegistry->ReadInteger(regstri::GlobalVolumeLevel), 40);
  EXPECT_EQ(SettingsRegistry->ReadInteger(regstri::GlobalLineInLevel), 77);
  EXPECT_EQ(SettingsRegistry->ReadInteger(regstri::GlobalEQLowLevel), 77);

  // The next start sends the stored volume.
  Stop();
  // The 77 markers have done their work and are replaced before the next start.
  SettingsRegistry->WriteInteger(regstri::GlobalLineInLevel, 10);
  SettingsRegistry->WriteInteger(regstri::GlobalEQLowLevel, 12);
  // Cleared while the program is down, so the first 0x19 frame found below must come from the new
  // start.
  unit.ClearLog();
  Start();
  ASSERT_TRUE(unit.WaitForCommand(0x19, 1, 20000ms));
  EXPECT_EQ(Sent(0x19).front(), Bytes{40});
}

TEST_F(ToolWindows, FirmwareChoosesTheGroupAndCompensationGoesOut) {
  // The firmware is set before Start, since the window picks its group for the unit it finds: 205
  // gives the room type, 206 the microphone compensation.
  unit.SetFirmware(205, 130);
  Start();
  form->CentralUnitSettingsMenu->Click();
  EXPECT_TRUE(SoundControlForm->RoomTypeRadioGroup->Visible());
  EXPECT_FALSE(SoundControlForm->MicCompGroupBox->Visible());
  testsupport::SaveGrab(winharness::Grab(SoundControlForm), "console_soundcnt_205");
  Stop();

  // Changed between Stop and Start, so the second run meets the new firmware from its beginning.
  unit.SetFirmware(206, 130);
  Start();
  SettleAndClearLog();
  form->CentralUnitSettingsMenu->Click();
  EXPECT_FALSE(SoundControlForm->RoomTypeRadioGroup->Visible());
  EXPECT_TRUE(SoundControlForm->MicCompGroupBox->Visible());
  winharness::Click(SoundControlForm->MicComp2UpDown);  // 3 x -2 = -6 ...
  SoundControlForm->MicComp2UpDown->SetPosition(-4);    // ... and the operator settles on -4
  Pump(1500ms);
  const std::vector<Bytes> sent = Sent(0x4B);
  ASSERT_FALSE(sent.empty());
  // Values passed on the way to -4 may have been sent as well, so only the last frame is checked.
  EXPECT_EQ(sent.back()[0], 2);
  EXPECT_EQ(sent.back()[1], 5);
  testsupport::SaveGrab(winharness::Grab(SoundControlForm), "console_soundcnt_206");
}

TEST_F(ToolWindows, DelegateUnitWindowSendsWhileShownAndKeepsOnHiding) {
  Start();
  SettleAndClearLog();
  // 99 marks the stored values; it must survive showing and hiding the window without a change.
  SettingsRegistry->WriteInteger(regstri::DelegateSpeakerBaseLevel, 99);
  SettingsRegistry->WriteInteger(regstri::DelegateLooseTalkTime, 99);

  // Shown and hidden without a change: each group once, to be used only.
  form->DelegateUnitSettingsMenu->Click();
  Pump(800ms);
  form->DelegateUnitSettingsMenu->Click();
  Pump(800ms);
  // The last byte tells use from keep: 0 here, 1 once a change is kept on hiding. 177 is no
  // multiple of the scale 8 and still goes out exactly, so an untouched level is not rounded to a
  // slider step.
  EXPECT_EQ(Sent(0x0B), (std::vector<Bytes>{{160, 177, 0}}));
  EXPECT_EQ(Sent(0x0C), (std::vector<Bytes>{{160, 177, 0}}));
  EXPECT_EQ(Sent(0x0E), (std::vector<Bytes>{{5, 0}}));
  EXPECT_EQ(SettingsRegistry->ReadInteger(regstri::DelegateSpeakerBaseLevel), 99);
  EXPECT_EQ(SettingsRegistry->ReadInteger(regstri::DelegateLooseTalkTime), 99);

  // A changed low loudspeaker level goes out at once, then kept on hiding.
  form->DelegateUnitSettingsMenu->Click();
  Pump(500ms);
  unit.ClearLog();
  DelegateSettingForm->DelSpeakLowLevelSlider->SetPosition(15);
  Pump(500ms);
  // Slider position 15 times the scale 8 gives 120. The untouched upper level 177 goes along, as
  // the two are sent as one group.
  EXPECT_EQ(Sent(0x0B), (std::vector<Bytes>{{120, 177, 0}}));

  // Loose talk typed as the operator does: 2:29 is two minutes, 2:30 three.
  TEdit* edit = DelegateSettingForm->DelLooseTalkTimeEdit;
  for (const auto& [typed, shown, minutes] :
       {std::tuple{"2:29", "00:02:00", 2}, std::tuple{"2:30", "00:03:00", 3}}) {
    // The text is selected first so that the typed keys replace it, and the keys go through the
    // widget as real input would.
    edit->SetFocus();
    edit->SelectAll();
    QTest::keyClicks(WidgetOf(edit), typed);
    DelegateSettingForm->GetCUStateButton->SetFocus();  // leaving the edit checks it
    Pump(100ms);
    EXPECT_EQ(edit->Text(), shown);
    EXPECT_EQ(CentralUnitInfo.LooseTalk.InUse, minutes);
  }
  // Both entries were rounded to whole minutes without a message box.
  EXPECT_TRUE(messages.texts.empty());
  testsupport::SaveGrab(winharness::Grab(DelegateSettingForm), "console_delsetng");
  Pump(300ms);
  unit.ClearLog();
  // Hiding keeps what changed, and only that.
  form->DelegateUnitSettingsMenu->Click();
  Pump(800ms);
  // The same levels as before, now with 1 as the last byte. The 3 in the 0x0E frame is the minutes
  // that 2:30 was rounded to. The headphones were not touched, so 0x0C stays silent.
  EXPECT_EQ(Sent(0x0B), (std::vector<Bytes>{{120, 177, 1}}));
  EXPECT_EQ(Sent(0x0E), (std::vector<Bytes>{{3, 1}}));
  EXPECT_TRUE(Sent(0x0C).empty());
  EXPECT_EQ(SettingsRegistry->ReadInteger(regstri::DelegateSpeakerBaseLevel), 120);
  // The group is stored whole: the upper level is written although only the lower one changed.
  EXPECT_EQ(SettingsRegistry->ReadInteger(regstri::DelegateSpeakerTopLevel), 177);
  EXPECT_EQ(SettingsRegistry->ReadInteger(regstri::DelegateLooseTalkTime), 3);
  // Passes when the value is missing or is 160; it fails only if some other value was stored.
  EXPECT_FALSE(SettingsRegistry->ValueExists(regstri::DelegateHeadphonesBaseLevel) &&
               SettingsRegistry->ReadInteger(regstri::DelegateHeadphonesBaseLevel) != 160);
}

TEST_F(ToolWindows, StatusShowsLevelsAndKeepsALinkErrorUntilDoubleClicked) {
  // The format settings are global. The decimal point is fixed before any voltage is turned into
  // text, and the saved settings return at the end of the test.
  TFormatSettings savedFormat = FormatSettings;
  FormatSettings.DecimalSeparator = U'.';
  // The block, the serial number, the group and the unit are all set before Start, so the program
  // meets them when it first connects.
  SettingsRegistry->WriteInteger("BlockChannel_2", 1);
  unit.SetSerialNumber(12345);
  unit.SetGroup(0x48, {10, 20, 30, 255});
  unit.AddUnits(1, 0x3001);
  Start();
  // A speaker on channel 1 (channel 2 is blocked by its setting).
  form->ConferenceState = 1;
  unit.SetChannelLevel(1, 128);
  unit.SetDataChannelLevel(51);
  unit.PushRequest(0x3001, 0, 200);
  form->SoftwareStatusMenu->Click();
  // The refresh is driven by hand from here on.
  StatusBox->UpdateTimer->SetEnabled(false);
  EXPECT_EQ(StatusBox->ShowCentSerNum->Caption(), "00012345");
  EXPECT_EQ(StatusBox->ShowCentProgVer->Caption(), "2.10");
  EXPECT_EQ(StatusBox->ShowCentDelProgVer->Caption(), "1.30");
  // The voltage is the byte times 5 / 255: 10 gives 0.196, shown as 0.20, and 255 gives 5.00. In
  // the same way the levels 128 and 51 below give 2.51 and 1.00.
  EXPECT_EQ(StatusBox->ChannelOneMuteLevelLabel->Caption(), "0.20 Volt");
  EXPECT_EQ(StatusBox->DataChannelMuteLevelLabel->Caption(), "5.00 Volt");
  // The unit's state reaches the controller some time later, so the test waits until channel one
  // is taken at level 128 and the data channel is at 51. Refreshing the window earlier could show
  // old values.
  ASSERT_TRUE(testsupport::PumpUntil([] {
    BYTE s[10];
    ConfController->GetChannelStatus(s);
    return s[0] == 1 && s[1] == 128 && s[8] == 51;
  }));
  StatusBox->UpdateTimerTimer(nullptr);
  EXPECT_EQ(StatusBox->ChannelOneLevelLabel->Caption(), "2.51 Volt");
  EXPECT_EQ(StatusBox->DataChannelLevelLabel->Caption(), "1.00 Volt");
  EXPECT_EQ(StatusBox->ChannelOneStatusLabel->Caption(), "Upptagen");
  EXPECT_EQ(StatusBox->ChannelTwoStatusLabel->Caption(), "- - - -");
  EXPECT_EQ(StatusBox->ChannelThreeStatusLabel->Caption(), "Ledig");
  EXPECT_EQ(StatusBox->ShowSerComErr->Caption(), "Inga fel");

  unit.ClearLog();
  // The log was cleared just before, so the two 0x27 commands waited for are new ones: the
  // exchange goes on after the damaged answer.
  unit.InjectFault(0x27, sim::Fault::BadChecksum);
  ASSERT_TRUE(unit.WaitForCommand(0x27, 2, 20000ms));  // the link has recovered
  StatusBox->UpdateTimerTimer(nullptr);
  EXPECT_EQ(StatusBox->ShowSerComErr->Caption(), "Kontrollsummefel");
  EXPECT_EQ(StatusBox->ShowSerComErr->Font()->Color(), clRed);
  // More time and a second refresh on a working link must not remove the error.
  Pump(600ms);
  StatusBox->UpdateTimerTimer(nullptr);
  EXPECT_EQ(StatusBox->ShowSerComErr->Caption(), "Kontrollsummefel");
  testsupport::SaveGrab(winharness::Grab(StatusBox), "console_status_error");

  auto [widget, point] = winharness::Target(StatusBox->ShowSerComErr, Point(5, 5));
  // The double click goes to the widget and point that stand for the label. The refresh that
  // follows must not bring the old error back.
  QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, point);
  Pump();
  StatusBox->UpdateTimerTimer(nullptr);
  EXPECT_EQ(StatusBox->ShowSerComErr->Caption(), "Inga fel");
  EXPECT_EQ(StatusBox->ShowSerComErr->Font()->Color(), clWindowText);
  FormatSettings = savedFormat;
  form->ConferenceState = 0;
}

TEST_F(ToolWindows, BatteryReportsFillTheGridUntilTheConferenceStops) {
  Start();
  form->DelegateBattStatusMenu->Click();
  // Set before the requests, whose battery values are what fills the table.
  form->ConferenceState = 1;
  unit.PushRequest(0x2001, 0, 150);
  unit.PushRequest(0x2002, 0, 220);
  TEcTable* grid = BattStatForm->DelegateBatteryStatusTable;
  // The limit is one above the last row, and row 0 is not a unit: two units take rows 1 and 2, so
  // the limit is 3.
  ASSERT_TRUE(testsupport::PumpUntil([grid] { return grid->GetRowLimit() == 3; }));
  EXPECT_FALSE(grid->Rows()->GetRowHidden(1));
  // Reads a cell through the grid's own data callback. The pointer starts as null and stays null
  // for a cell without data, which becomes "(none)".
  const auto text = [](int row, int column) {
    void* data = nullptr;
    BattStatForm->DelegateBatteryStatusTableGetCellData(nullptr, row, column, data);
    return data ? String(static_cast<const char*>(data)) : String("(none)");
  };
  // The unit number is shown in decimal with eight digits: 0x2001 is 8193. Battery value 150 reads
  // as low and 220 as good.
  EXPECT_EQ(text(1, 1), "00008193");
  EXPECT_EQ(text(1, 2), "-");
  EXPECT_EQ(text(1, 3), "Låg");
  EXPECT_EQ(text(2, 3), "Bra");
  const String time = text(1, 4);
  // The size is asserted before single characters are indexed. Only the shape of the time is
  // checked, as its value depends on the clock.
  ASSERT_EQ(time.size(), 8u);
  EXPECT_EQ(time[2], ':');
  EXPECT_EQ(time[5], ':');
  testsupport::SaveGrab(winharness::Grab(BattStatForm), "console_battstat");

  // Widening by 90 pixels gives the name 30 and each other column 20.
  Pump(200ms);
  // The widths are read after a pump, when the layout has settled, and serve as the base for the
  // comparison. With four columns the split adds up: 30 + 3 x 20 = 90.
  const int name = grid->Columns()->GetWidth(1), level = grid->Columns()->GetWidth(3);
  BattStatForm->SetBounds(BattStatForm->Left(), BattStatForm->Top(), BattStatForm->Width() + 90,
                          BattStatForm->Height());
  Pump(200ms);
  EXPECT_EQ(grid->Columns()->GetWidth(1), name + 30);
  EXPECT_EQ(grid->Columns()->GetWidth(3), level + 20);

  // The conference window's stop empties the table, also while it shows.
  form->ConferenceState = 0;
  // The link is checked first, since calling it while empty would end the test in an error instead
  // of a clear failure.
  ASSERT_TRUE(ConferencePeers().ResetBatteryTable);
  ConferencePeers().ResetBatteryTable();
  // An empty table keeps row 1 but hides it, so the limit falls to 2, not 1.
  EXPECT_EQ(grid->GetRowLimit(), 2);
  EXPECT_TRUE(grid->Rows()->GetRowHidden(1));
  EXPECT_EQ(ConfController->BatteryRowCount(), 1);
  EXPECT_EQ(text(1, 1), "(none)");
}

}  // namespace
