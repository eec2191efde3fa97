// The status window's texts without an engine: levels as volts, firmware
// versions, the serial number, and nothing for levels that were not read.
#include "engine/status.h"

#include <gtest/gtest.h>

#include "engine/confcont.h"
#include "tests/engine/toolwindows_fixture.h"

using namespace toolwindowtest;

namespace {

// The format settings are global, so they are saved here and put back afterwards. The point is set
// so that the expected texts do not depend on the machine's language.
class StatusWindow : public ToolWindowTest {
protected:
  void SetUp() override {
    ToolWindowTest::SetUp();
    saved = FormatSettings;
    FormatSettings.DecimalSeparator = U'.';
  }
  void TearDown() override {
    delete win;
    FormatSettings = saved;
    ToolWindowTest::TearDown();
  }
  // Hides the base class's member of the same name; the base class's own methods still use theirs.
  TFormatSettings saved;
  TStatusBox* win = nullptr;
};

// A level of 0..255 stands for 0 to 5 volts: 128 * 5 / 255 is 2.5098, shown as 2.51.
TEST_F(StatusWindow, LevelsAreVoltsWithTwoDecimals) {
  const struct {
    BYTE level;
    const char* text;
  } cases[] = {{128, "2.51 Volt"}, {0, "0.00 Volt"}, {255, "5.00 Volt"}, {51, "1.00 Volt"}};
  for (const auto& c : cases) EXPECT_EQ(TStatusBox::VoltText(c.level), c.text);
  // The separator is looked up on each call, so a change takes effect at once.
  FormatSettings.DecimalSeparator = U',';
  EXPECT_EQ(TStatusBox::VoltText(128), "2,51 Volt");
}

TEST_F(StatusWindow, VersionsGetTheirDecimalPoint) {
  EXPECT_EQ(TStatusBox::VersionText(206), "2.06");
  EXPECT_EQ(TStatusBox::VersionText(124), "1.24");
  // A version below 100 keeps its leading zeros.
  EXPECT_EQ(TStatusBox::VersionText(5), "0.05");
}

TEST_F(StatusWindow, WithoutAnEngineTheOnOffLevelsShowNothing) {
  // The test relies on there being no engine, so it stops here if one exists.
  ASSERT_EQ(ConfController, nullptr);
  CentralUnitInfo.SerialNumber = 12345;
  CentralUnitInfo.CUFirmware = 206;
  CentralUnitInfo.DUFirmware = 124;
  win = new TStatusBox(nullptr);
  win->AfterConstruction();
  EXPECT_EQ(splashSteps, 1);
  EXPECT_TRUE(win->UpdateTimer->Enabled());  // from creation on
  EXPECT_EQ(win->UpdateTimer->Interval(), 1000u);
  winharness::ShowAndWait(win);
  // The serial number is filled with zeros to eight digits.
  EXPECT_EQ(win->ShowCentSerNum->Caption(), "00012345");
  EXPECT_EQ(win->ShowCentProgVer->Caption(), "2.06");
  EXPECT_EQ(win->ShowCentDelProgVer->Caption(), "1.24");
  for (TLabel* l : {win->ChannelOneMuteLevelLabel, win->ChannelTwoMuteLevelLabel, win->ChannelThreeMuteLevelLabel,
                    win->DataChannelMuteLevelLabel})
    EXPECT_EQ(l->Caption(), "");
  EXPECT_TRUE(shown[ToolWindow::Status]);
  win->Hide();
  // Hiding stops the timer, so a hidden window is not updated.
  EXPECT_FALSE(win->UpdateTimer->Enabled());
  EXPECT_FALSE(shown[ToolWindow::Status]);
  EXPECT_TRUE(SettingsRegistry->ValueExists(regstri::StatusFormLeft));
}

}  // namespace
