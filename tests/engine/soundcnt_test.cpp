// The central unit's audio window on a record the test fills: the bars'
// value mapping and ticks, the switches, the firmware's two forms, the
// reset and read-back buttons and what hiding stores.
#include "engine/soundcnt.h"

#include <gtest/gtest.h>

#include "platform/runtime/strings.h"
#include "tests/engine/toolwindows_fixture.h"
#include "tests/support/grab.h"

using namespace toolwindowtest;

namespace {

// The window is made on demand, after the record is filled. Making and showing are separate steps
// because some tests check what creation alone does.
class SoundWindow : public ToolWindowTest {
protected:
  void SetUp() override {
    ToolWindowTest::SetUp();
    // 206 is the firmware that shows the microphone compensation; 205 shows the room type instead.
    Fill(206);
  }
  // The window is deleted while the store is still open, because its position is saved by then and
  // needs somewhere to go.
  void TearDown() override {
    delete win;
    ToolWindowTest::TearDown();
  }
  // Limits as the unit reports them: equaliser 0..12, levels 0..31.
  void Fill(WORD firmware) {
    central_unit_information& i = CentralUnitInfo;
    i.CUFirmware = firmware;
    // The equaliser has its maximum in the first limit and its minimum in the second; the volume
    // and the inputs below have them the other way round.
    i.EQ.LowLimit1 = i.EQ.HighLimit1 = 12;
    i.EQ.LowLimit2 = i.EQ.HighLimit2 = 0;
    i.EQ.LowInUse = 6;
    i.EQ.HighInUse = 0;
    i.EQ.LowOwn = 12;
    i.EQ.HighOwn = 3;
    i.Volume.Limit1 = 0;
    i.Volume.Limit2 = 31;
    i.Volume.InUse = 31;
    i.Volume.Own = 20;
    // The four inputs get the same numbers, so a wrong one is found by its mark or its name and
    // not by its value.
    for (central_unit_information::Input* in : {&i.LineIn, &i.LineInToLineOut, &i.TeleIn, &i.LineInToTeleOut}) {
      in->Limit1 = 0;
      in->Limit2 = 31;
      in->InUse = 10;
      in->Own = 4;
      in->Enabled = true;
    }
    // Both the room type and the compensation are filled whatever the firmware, so what the window
    // shows depends on the firmware and not on which data is there.
    i.RoomType.InUse = 1;
    i.RoomType.Own = 3;
    i.MicComp.TwoInUse = 1;
    i.MicComp.ThreeInUse = 3;
    i.MicComp.TwoOwn = 5;
    i.MicComp.ThreeOwn = 6;
    ClearToSend(i);
  }
  void Make() {
    win = new TSoundControlForm(nullptr);
    win->AfterConstruction();
  }
  void Show() {
    if (!win) Make();
    winharness::ShowAndWait(win);
    // Marks made by showing are dropped, so a test sees just those its own action makes.
    ClearToSend(CentralUnitInfo);
  }
  TSoundControlForm* win = nullptr;
};

// The equaliser's 0..12 is shown as -12..12 in steps of two: 6 reads 0, 0 reads -12 and 12 reads
// 12. The level bars run the other way, with the position being 31 minus the level.
TEST_F(SoundWindow, BarsShowTheValuesInUseAndMoveThem) {
  Show();
  EXPECT_EQ(win->EQLowTrackBar->Position(), 6);
  EXPECT_EQ(win->EQLowTrackBarEdit->Caption(), "0");
  EXPECT_EQ(win->EQHighTrackBarEdit->Caption(), "-12");
  win->EQHighTrackBar->SetPosition(12);
  EXPECT_EQ(win->EQHighTrackBarEdit->Caption(), "12");
  EXPECT_EQ(CentralUnitInfo.EQ.HighInUse, 12);
  EXPECT_EQ(Marked(CentralUnitInfo), std::vector<std::string>{"EQ"});

  // A level of 31 on 0..31 stands at the bottom; position 5 is level 26.
  ClearToSend(CentralUnitInfo);
  EXPECT_EQ(win->GlobalVolumeTrackBar->Position(), 0);
  EXPECT_EQ(win->GlobalVolumeLevelEdit->Caption(), "0");
  win->GlobalVolumeTrackBar->SetPosition(5);
  EXPECT_EQ(CentralUnitInfo.Volume.InUse, 26);
  EXPECT_EQ(win->GlobalVolumeLevelEdit->Caption(), "5");
  EXPECT_EQ(Marked(CentralUnitInfo), std::vector<std::string>{"Volume"});
  EXPECT_TRUE(win->ResetAudioChangesButton->Enabled());
}

// The switch belongs to its input's group, so changing it marks TeleIn alone; disabling the bar
// must not count as a change to anything else.
TEST_F(SoundWindow, UncheckingAnInputDisablesItsBarAndSendsThatGroupOnly) {
  Show();
  EXPECT_TRUE(win->TeleInLevelTrackBar->Enabled());
  win->TeleInEnabledCheckBox->SetChecked(false);
  EXPECT_FALSE(win->TeleInLevelTrackBar->Enabled());
  EXPECT_FALSE(CentralUnitInfo.TeleIn.Enabled);
  EXPECT_EQ(Marked(CentralUnitInfo), std::vector<std::string>{"TeleIn"});
}

TEST_F(SoundWindow, FirmwareChoosesRoomTypeOrCompensation) {
  struct Case {
    WORD firmware;
    bool roomType;
    int title;
  };
  for (const Case& c : {Case{205, true, 8040}, Case{206, false, 8041}}) {
    SCOPED_TRACE(c.firmware);
    // The record is filled before the new window is made, so the window never sees the other
    // firmware.
    Fill(c.firmware);
    delete win;
    // Cleared so that Show() makes a new window, and so that TearDown() does not delete the old
    // one again.
    win = nullptr;
    Show();
    EXPECT_EQ(win->RoomTypeRadioGroup->Visible(), c.roomType);
    EXPECT_EQ(win->MicCompGroupBox->Visible(), !c.roomType);
    EXPECT_EQ(win->LineToLineScLabel->Caption(), LoadStr(c.title));
    if (c.roomType) {
      EXPECT_EQ(win->RoomTypeRadioGroup->Items()->Count(), 4);
      EXPECT_EQ(win->RoomTypeRadioGroup->ItemIndex(), 1);
      win->RoomTypeRadioGroup->SetItemIndex(2);
      EXPECT_EQ(CentralUnitInfo.RoomType.InUse, 2);
      EXPECT_EQ(Marked(CentralUnitInfo), std::vector<std::string>{"RoomType"});
    } else {
      // The compensation box takes the place of the hidden room type group.
      EXPECT_EQ(win->MicCompGroupBox->Top(), win->RoomTypeRadioGroup->Top());
      EXPECT_EQ(win->MicComp2Edit->Text(), "-2");
      EXPECT_EQ(win->MicComp3Edit->Text(), "-6");
      // The edits show minus twice the stored value: 1 reads -2 and 3 reads -6. Position -4
      // therefore stores 2, and the value for three microphones stays 3.
      win->MicComp2UpDown->SetPosition(-4);
      EXPECT_EQ(CentralUnitInfo.MicComp.TwoInUse, 2);
      EXPECT_EQ(CentralUnitInfo.MicComp.ThreeInUse, 3);
      EXPECT_EQ(Marked(CentralUnitInfo), std::vector<std::string>{"MicComp"});
    }
  }
}

// Reading copies the unit's own values over those in use. Resetting returns to the values at the
// last showing, so the two buttons undo different things.
TEST_F(SoundWindow, ReadingTheUnitThenResettingRestoresTheLastShowing) {
  Show();
  win->ReadCULevelsButtonClick(nullptr);
  const central_unit_information& i = CentralUnitInfo;
  EXPECT_EQ(i.EQ.LowInUse, 12);
  EXPECT_EQ(i.EQ.HighInUse, 3);
  EXPECT_EQ(i.Volume.InUse, 20);
  EXPECT_EQ(i.LineIn.InUse, 4);
  EXPECT_EQ(i.MicComp.TwoInUse, 5);
  EXPECT_EQ(i.MicComp.ThreeInUse, 6);
  // The inputs are still switched on after their levels were replaced.
  EXPECT_TRUE(i.LineIn.Enabled);
  // Reading has changed several groups; clearing their marks leaves the ones made by the reset.
  ClearToSend(CentralUnitInfo);

  win->ResetAudioChangesButtonClick(nullptr);
  EXPECT_EQ(i.EQ.LowInUse, 6);
  EXPECT_EQ(i.EQ.HighInUse, 0);
  EXPECT_EQ(i.Volume.InUse, 31);
  EXPECT_EQ(i.LineInToTeleOut.InUse, 10);
  EXPECT_EQ(i.MicComp.TwoInUse, 1);
  EXPECT_EQ(i.MicComp.ThreeInUse, 3);
  EXPECT_EQ(win->GlobalVolumeTrackBar->Position(), 0);
  // The reset sends all groups this window shows with firmware 206. RoomType is missing because
  // this firmware has the compensation instead.
  EXPECT_EQ(Marked(CentralUnitInfo), (std::vector<std::string>{"EQ", "Volume", "LineIn", "LineToLine", "TeleIn",
                                                               "LineToTele", "MicComp"}));
  EXPECT_FALSE(win->ResetAudioChangesButton->Enabled());
  // After a reset nothing differs from the last showing, so no group counts as changed.
  for (int g = 0; g < TSoundControlForm::GroupCount; ++g)
    EXPECT_FALSE(win->Changed(static_cast<TSoundControlForm::Group>(g)));
}

// Position 9 is level 31 - 9 = 22, and that is the value stored. The names in the loop belong to
// groups that were not touched and must stay absent.
TEST_F(SoundWindow, HidingStoresOnlyTheChangedGroups) {
  Show();
  win->GlobalVolumeTrackBar->SetPosition(9);
  win->Hide();
  TRegistry& r = *SettingsRegistry;
  EXPECT_TRUE(r.ValueExists(regstri::GlobalVolumeLevel));
  EXPECT_EQ(r.ReadInteger(regstri::GlobalVolumeLevel), 22);
  for (const String* name : {&regstri::GlobalEQLowLevel, &regstri::GlobalEQHighLevel, &regstri::GlobalLineInLevel,
                             &regstri::GlobalLineInEnabled, &regstri::GlobalLineInToLineOutLevel,
                             &regstri::GlobalTeleInLevel, &regstri::GlobalLineInToTeleOutEnabled,
                             &regstri::RoomType, &regstri::MicCompLevel_2Mics, &regstri::MicCompLevel_3Mics})
    EXPECT_FALSE(r.ValueExists(*name)) << *name;

  // An input's group stores its level and its switch.
  Show();
  win->LineInEnabledCheckBox->SetChecked(false);
  win->Hide();
  // The level was not moved, yet it is stored along with the switch, because the whole group is
  // saved.
  EXPECT_EQ(r.ReadInteger(regstri::GlobalLineInLevel), 10);
  EXPECT_FALSE(r.ReadBool(regstri::GlobalLineInEnabled));
}

TEST_F(SoundWindow, ShownFlagFollowsTheWindowExceptWhileTheMainWindowCloses) {
  // Creation alone advances the startup progress once and, with the shown flag unset, asks for no
  // command.
  Make();
  EXPECT_EQ(splashSteps, 1);
  EXPECT_TRUE(commands.empty());
  Show();
  EXPECT_TRUE(shown[ToolWindow::CentralUnit]);
  win->Hide();
  EXPECT_FALSE(shown[ToolWindow::CentralUnit]);
  Show();
  // While the main window closes, hiding leaves the flag set, which is what lets the next start
  // open the window again.
  closing = true;
  win->Hide();
  EXPECT_TRUE(shown[ToolWindow::CentralUnit]);
  closing = false;
  Show();
  win->Close();
  EXPECT_FALSE(win->Visible());
  // One entry in all: the earlier calls to Hide() did not uncheck the menu, and Close() did.
  EXPECT_EQ(unchecked, std::vector<ToolWindow>{ToolWindow::CentralUnit});
}

TEST_F(SoundWindow, OpenAtTheLastExitReopensUnlessThePasswordWouldBeAsked) {
  // Set before the window is made, because creation is when the flag is read.
  shown[ToolWindow::CentralUnit] = true;
  guarded = true;
  Make();
  EXPECT_TRUE(commands.empty());
  delete win;
  win = nullptr;
  guarded = false;
  Make();
  // Reopening is asked for through the main window's command and is done once, in the unguarded
  // case.
  EXPECT_EQ(commands, std::vector<ToolWindow>{ToolWindow::CentralUnit});
}

TEST_F(SoundWindow, PositionIsKeptAcrossStarts) {
  Make();
  win->SetBounds(123, 77, win->Width(), win->Height());
  // Deleting the window saves its position, although it was never shown.
  delete win;
  win = nullptr;
  EXPECT_EQ(SettingsRegistry->ReadInteger(regstri::CUSettingsFormLeft), 123);
  Make();
  EXPECT_EQ(win->Left(), 123);
  EXPECT_EQ(win->Top(), 77);
}

// The rows of a bar's left tick lines (x 4..9), top to bottom.
std::vector<int> TickRows(TScTrackBar* bar) {
  const QImage img = winharness::Grab(bar);
  std::vector<int> rows;
  // A row counts only when it is black at both x 4 and x 6, so a single dark pixel is not taken
  // for a tick.
  for (int y = 0; y < img.height(); ++y)
    if (winharness::PixelAt(img, 6, y) == clBlack && winharness::PixelAt(img, 4, y) == clBlack) rows.push_back(y);
  return rows;
}

// The spacing is a tenth of the range without its fraction, made negative: 31 gives -3 and 5 gives
// 0. That makes 11 ticks for 0, 3, .. 30 and 6 for 0..5.
TEST_F(SoundWindow, LevelBarsTickAtTheirSpacingAndEveryStepOnShortRanges) {
  // 0..31 ticks every third step: 0, 3, .. 30. A range under ten steps has
  // no spacing by the formula: every step ticks, nothing divides by zero.
  CentralUnitInfo.LineIn.Limit2 = 5;
  CentralUnitInfo.LineIn.InUse = 2;
  // The record is changed before this call, which makes the window.
  Show();
  EXPECT_EQ(win->TickSpacing(win->GlobalVolumeTrackBar), -3);
  EXPECT_EQ(win->TickSpacing(win->LineInLevelTrackBar), 0);
  EXPECT_EQ(TickRows(win->GlobalVolumeTrackBar).size(), 11u);
  EXPECT_EQ(TickRows(win->LineInLevelTrackBar).size(), 6u);
  testsupport::SaveGrab(winharness::Grab(win), "engine_soundcnt");
}

}  // namespace
