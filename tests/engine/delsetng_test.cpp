// The delegate units' settings window on a record the test fills: the
// sliders' scale, a low slider pushing the high one, the loose-talk entry,
// what showing and hiding send and store.
#include "engine/delsetng.h"

#include <gtest/gtest.h>

#include "platform/runtime/strings.h"
#include "tests/engine/toolwindows_fixture.h"
#include "tests/support/grab.h"

using namespace toolwindowtest;

namespace {

// The window is made on the first Show() and kept for later ones, so a test can change the record
// before it is read. Every number below follows from the limits filled here: 0..255 over the
// sliders' 32 positions is 8 levels a step.
class DelegateWindow : public ToolWindowTest {
protected:
  void SetUp() override {
    ToolWindowTest::SetUp();
    central_unit_information& i = CentralUnitInfo;
    // Both level groups get the same numbers, so a test that changes one can read the other as the
    // untouched case.
    for (central_unit_information::DelegateLevels* g : {&i.Loudspeaker, &i.Headphones}) {
      g->UpperLimit = 255;
      g->LowerLimit = 0;
      g->BaseInUse = 160;
      g->TopInUse = 177;
      g->BaseOwn = 100;
      g->TopOwn = 200;
      // Store starts at 1 so that a 0 after showing must have been written by the window.
      g->Store = 1;
    }
    // Limit1 is the longest time in minutes and Limit2 the shortest: 31 minutes is refused, and so
    // is an entry that rounds to 0.
    i.LooseTalk.Limit1 = 30;
    i.LooseTalk.Limit2 = 1;
    i.LooseTalk.InUse = 5;
    i.LooseTalk.Own = 7;
    i.LooseTalk.Store = 1;
    ClearToSend(i);
  }
  // The window goes first, while the links and the settings store it may still use exist; the base
  // class then takes both away.
  void TearDown() override {
    delete win;
    ToolWindowTest::TearDown();
  }
  void Show() {
    if (!win) {
      win = new TDelegateSettingForm(nullptr);
      // Plain new runs just the constructors, so this step is called by hand.
      win->AfterConstruction();
    }
    winharness::ShowAndWait(win);
  }
  // Types a loose-talk time and leaves the edit.
  void EnterLooseTalk(const String& text) {
    win->DelLooseTalkTimeEdit->SetText(text);
    // Setting the text moves no focus, so the exit handler, which checks and takes the entry, is
    // called directly.
    win->DelLooseTalkTimeEditExit(win->DelLooseTalkTimeEdit);
  }
  TDelegateSettingForm* win = nullptr;
};

// The expected values fit (maximum - minimum + 1) / 32: 255 and 0 give 256 / 32 = 8, 20 and 5 give
// 16 / 32 = 0.5. An inverted range would give a negative scale, so 1 stands in for it.
TEST(DelegateScale, TheReportedRangeGivesTheScaleAndAnInvertedRangeOne) {
  EXPECT_DOUBLE_EQ(TDelegateSettingForm::ScaleOf(255, 0), 8.0);
  EXPECT_DOUBLE_EQ(TDelegateSettingForm::ScaleOf(127, 0), 4.0);
  EXPECT_DOUBLE_EQ(TDelegateSettingForm::ScaleOf(31, 0), 1.0);
  EXPECT_DOUBLE_EQ(TDelegateSettingForm::ScaleOf(15, 0), 0.5);
  EXPECT_DOUBLE_EQ(TDelegateSettingForm::ScaleOf(20, 5), 0.5);
  EXPECT_DOUBLE_EQ(TDelegateSettingForm::ScaleOf(0, 255), 1.0);  // maximum below minimum
  EXPECT_DOUBLE_EQ(TDelegateSettingForm::ScaleOf(0, 31), 1.0);
}

// With levels 0..15 the scale is 0.5, so two slider positions share one level: level 4 stands at 8
// and level 10 at 20.
TEST_F(DelegateWindow, AUnitWithFewerThan32LevelsIsNeverSentOneAboveItsMaximum) {
  central_unit_information& i = CentralUnitInfo;
  i.Loudspeaker.UpperLimit = 15;
  i.Loudspeaker.BaseInUse = 4;
  i.Loudspeaker.TopInUse = 10;
  Show();
  EXPECT_EQ(win->DelSpeakLowLevelSlider->Position(), 8);
  EXPECT_EQ(win->DelSpeakHighLevelSlider->Position(), 20);
  // 31 * 0.5 is 15.5; the level sent has to be 15, the unit's maximum.
  win->DelSpeakHighLevelSlider->SetPosition(31);
  EXPECT_EQ(i.Loudspeaker.TopInUse, 15);
  // Both sliders now stand at 31. The top cannot rise above 15 to stay over the base, so the base
  // gives way to 14.
  win->DelSpeakLowLevelSlider->SetPosition(31);
  EXPECT_EQ(i.Loudspeaker.TopInUse, 15);
  EXPECT_EQ(i.Loudspeaker.BaseInUse, 14);
}

TEST_F(DelegateWindow, ShowingSendsAllThreeGroupsToBeUsedAndMarksNothing) {
  Show();
  // A reference to the global record, so the checks after Hide() see its later state too.
  const central_unit_information& i = CentralUnitInfo;
  EXPECT_EQ(Marked(i), (std::vector<std::string>{"Loudspeaker", "Headphones", "LooseTalk"}));
  EXPECT_EQ(i.Loudspeaker.Store, 0);
  EXPECT_EQ(i.Headphones.Store, 0);
  EXPECT_EQ(i.LooseTalk.Store, 0);
  // Level 160 at scale 8 is position 20, 177 is 22.
  EXPECT_EQ(win->DelSpeakLowLevelSlider->Position(), 20);
  EXPECT_EQ(win->DelSpeakHighLevelSlider->Position(), 22);
  EXPECT_EQ(win->DelSpeakHighLevelNumberEdit->Caption(), "22");
  EXPECT_EQ(win->DelLooseTalkTimeEdit->Text(), "00:05:00");
  EXPECT_FALSE(win->RestoreButton->Enabled());
  EXPECT_TRUE(shown[ToolWindow::DelegateUnit]);
  EXPECT_EQ(splashSteps, 1);

  // Hidden without a change: nothing more is sent, nothing stored.
  ClearToSend(CentralUnitInfo);
  win->Hide();
  EXPECT_TRUE(Marked(i).empty());
  EXPECT_FALSE(SettingsRegistry->ValueExists(regstri::DelegateSpeakerBaseLevel));
  EXPECT_FALSE(SettingsRegistry->ValueExists(regstri::DelegateLooseTalkTime));
  EXPECT_FALSE(shown[ToolWindow::DelegateUnit]);
}

// Moving one slider past the other takes the other along. Equal positions would give equal levels,
// so the base is set one below the top: position 25 gives 200 and 199.
TEST_F(DelegateWindow, LowSliderPushesTheHighOneAndEqualPositionsKeepTopAboveBase) {
  Show();
  ClearToSend(CentralUnitInfo);
  const central_unit_information& i = CentralUnitInfo;
  win->DelSpeakLowLevelSlider->SetPosition(25);
  EXPECT_EQ(win->DelSpeakHighLevelSlider->Position(), 25);
  EXPECT_EQ(i.Loudspeaker.TopInUse, 200);
  EXPECT_EQ(i.Loudspeaker.BaseInUse, 199);
  EXPECT_EQ(Marked(i), std::vector<std::string>{"Loudspeaker"});
  EXPECT_TRUE(win->RestoreButton->Enabled());

  // 31 * 8 is 248. The base keeps its 199 and is not worked out anew from position 25, which would
  // give 200.
  win->DelSpeakHighLevelSlider->SetPosition(31);
  EXPECT_EQ(i.Loudspeaker.TopInUse, 248);
  EXPECT_EQ(i.Loudspeaker.BaseInUse, 199);

  // The high slider pulls the low one down; at 0 the levels are 0 and 1.
  win->DelHeadpHighLevelSlider->SetPosition(0);
  EXPECT_EQ(win->DelHeadpLowLevelSlider->Position(), 0);
  EXPECT_EQ(i.Headphones.BaseInUse, 0);
  EXPECT_EQ(i.Headphones.TopInUse, 1);
}

// Showing has set Store to 0; hiding sets it to 1 for the group that was changed and marks that
// group again.
TEST_F(DelegateWindow, HidingSendsAndStoresTheChangedGroupToBeKept) {
  Show();
  win->DelSpeakLowLevelSlider->SetPosition(10);
  // The slider's move has already marked the group, so the marks are cleared to leave those made
  // by hiding.
  ClearToSend(CentralUnitInfo);
  win->Hide();
  const central_unit_information& i = CentralUnitInfo;
  EXPECT_EQ(Marked(i), std::vector<std::string>{"Loudspeaker"});
  EXPECT_EQ(i.Loudspeaker.Store, 1);
  EXPECT_EQ(i.Headphones.Store, 0);
  EXPECT_EQ(SettingsRegistry->ReadInteger(regstri::DelegateSpeakerBaseLevel), 80);
  // The top slider was not moved, so the exact 177 is stored and not 22 * 8 = 176.
  EXPECT_EQ(SettingsRegistry->ReadInteger(regstri::DelegateSpeakerTopLevel), 177);
  EXPECT_FALSE(SettingsRegistry->ValueExists(regstri::DelegateHeadphonesBaseLevel));
  EXPECT_FALSE(SettingsRegistry->ValueExists(regstri::DelegateLooseTalkTime));
}

// The cases run in order on one window, and a refused entry leaves the minutes of the last
// accepted one: the three refusals expect the 1 that "45", read as seconds, rounded up to.
TEST_F(DelegateWindow, LooseTalkIsRoundedToWholeMinutesWithinTheUnitsRange) {
  Show();
  const struct {
    const char* typed;
    const char* shown;
    int minutes;
    int message;  // 0: none
  } cases[] = {
      {"2:29", "00:02:00", 2, 0},
      {"2:30", "00:03:00", 3, 0},
      {"45", "00:01:00", 1, 0},
      {"31:00", "31:00", 1, 5200},  // above the unit's maximum: unchanged
      {"0:10", "0:10", 1, 5200},    // rounds to 0, below the minimum
      {"2:61", "2:61", 1, 67},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Each case is checked for its own message, so those of the case before are dropped.
    messages.clear();
    EnterLooseTalk(c.typed);
    EXPECT_EQ(win->DelLooseTalkTimeEdit->Text(), c.shown);
    EXPECT_EQ(CentralUnitInfo.LooseTalk.InUse, c.minutes);
    if (c.message)
      EXPECT_EQ(messages, std::vector<String>{LoadStr(c.message)});
    else
      EXPECT_TRUE(messages.empty());
  }
  EXPECT_FALSE(win->RestoreButton->Enabled());  // the refused entry disabled it
}

// The handler takes the key by reference and sets it to 0 to refuse it. 8 is backspace and has to
// pass, or typing could not be corrected.
TEST_F(DelegateWindow, LooseTalkKeysTakeDigitsAndColonsAndEscapeRestores) {
  Show();
  for (char32_t key : {U'7', U':', char32_t(8)}) {
    char32_t k = key;
    win->DelLooseTalkTimeEditKeyPress(nullptr, k);
    EXPECT_EQ(k, key);
  }
  for (char32_t key : {U'a', U'-', U' '}) {
    // A copy, because the handler may overwrite it and the check needs the key as it was.
    char32_t k = key;
    win->DelLooseTalkTimeEditKeyPress(nullptr, k);
    EXPECT_EQ(k, 0u);
  }
  // The 9 is typed but the edit is not left, so the record still holds 5 minutes for Escape to
  // show again.
  win->DelLooseTalkTimeEdit->SetText("9");
  char32_t esc = 27;
  win->DelLooseTalkTimeEditKeyPress(nullptr, esc);
  EXPECT_EQ(win->DelLooseTalkTimeEdit->Text(), "00:05:00");
}

// Restoring brings back exact levels, not ones worked out from the sliders: 177 returns although
// position 22 stands for 176.
TEST_F(DelegateWindow, RestorePutsBackTheLastShowingAndTheUnitButtonItsOwnValues) {
  Show();
  win->DelHeadpLowLevelSlider->SetPosition(3);
  EnterLooseTalk("9:00");
  win->RestoreButtonClick(nullptr);
  const central_unit_information& i = CentralUnitInfo;
  EXPECT_EQ(i.Headphones.BaseInUse, 160);
  EXPECT_EQ(i.Headphones.TopInUse, 177);
  EXPECT_EQ(i.LooseTalk.InUse, 5);
  EXPECT_EQ(win->DelLooseTalkTimeEdit->Text(), "00:05:00");
  EXPECT_FALSE(win->RestoreButton->Enabled());

  // The unit's own 100 stands at 12, since 100 / 8 = 12.5 loses its fraction, while the record
  // keeps 100. Own values 200 and 7 minutes stand at 25 and 00:07:00.
  win->GetCUStateButtonClick(nullptr);
  EXPECT_EQ(i.Loudspeaker.BaseInUse, 100);
  EXPECT_EQ(i.Loudspeaker.TopInUse, 200);
  EXPECT_EQ(win->DelSpeakLowLevelSlider->Position(), 12);
  EXPECT_EQ(win->DelSpeakHighLevelSlider->Position(), 25);
  EXPECT_EQ(i.LooseTalk.InUse, 7);
  EXPECT_EQ(win->DelLooseTalkTimeEdit->Text(), "00:07:00");
  // The unit's own values differ from the last showing in all groups, so each one counts as
  // changed.
  for (int g = 0; g < TDelegateSettingForm::GroupCount; ++g)
    EXPECT_TRUE(win->Changed(static_cast<TDelegateSettingForm::Group>(g)));
  testsupport::SaveGrab(winharness::Grab(win), "engine_delsetng");
}

}  // namespace
