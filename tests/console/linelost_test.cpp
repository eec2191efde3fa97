// The line to the central unit goes away in a meeting (the cable's USB
// adapter pulled; here the pseudo-terminal's other side closed): the
// operator is told once that the port cannot be used, and neither the
// channel lines nor the hall display go on showing speakers nobody knows.
#include <gtest/gtest.h>

#include "console/display.h"
#include "console/maindisplay.h"
#include "engine/commthrd.h"
#include "engine/confcont.h"
#include "engine/cusession.h"
#include "platform/runtime/strings.h"
#include "tests/console/main_fixture.h"
#include "tests/support/testsupport.h"

using namespace mainfixture;

namespace {

constexpr DWORD LostAnna = 0x002001, LostBo = 0x002002, LostCarl = 0x002003;
constexpr int StrChannelUnknown = 159;

class LineLost : public MainWindow {
protected:
  void SetUp() override {
    MainWindow::SetUp();
    if (HasFatalFailure()) return;
    const char* names[] = {"Åsa Ärlig", "Bo Öhrn", "Carl Ek"};
    std::vector<seatinfo> seats;
    int n = 1;
    for (DWORD u : {LostAnna, LostBo, LostCarl}) {
      unit.AddUnit({u, 200, true, false, 0, 0});
      seatinfo s;
      s.DelegateID = n;
      s.DelegateUnitID = static_cast<std::int32_t>(u);
      s.SeatNumber = n;
      CopyFixedText(s.Name, sizeof s.Name, seatinfo::NameChars, names[n - 1]);
      seats.push_back(s);
      ++n;
    }
    SeatInfo().Publish(seats);
    SettingsRegistry->WriteInteger(regstri::SpeakerListControl, 1);
    Create();
    PlugPrimaryDisplay();
    CreatePrimaryDisplay();
    ASSERT_NE(DisplayForm, nullptr);
    ASSERT_EQ(form->CentralUnitStatus, CentralUnitSession::Controlled);
  }
  void TearDown() override {
    FreePrimaryDisplay();
    MainWindow::TearDown();
    SeatInfo().Publish({});
  }
  // The first waiting speaker gets the floor at his seat.
  void GiveFloor() {
    form->SpeakerListTable->SetActiveCell(1, 1);
    form->SpeakerListTalkButton->Click();
  }
  int Told(const String& part) const {
    return static_cast<int>(std::count_if(messages.texts.begin(), messages.texts.end(),
                                          [&](const String& t) { return t.find(part) != String::npos; }));
  }
  TEdit* Line(int i) const {
    TEdit* lines[] = {form->AudioChannelOneUserShow, form->AudioChannelTwoUserShow, form->AudioChannelThreeUserShow,
                      form->PlatformUserShow};
    return lines[i];
  }
  TButton* Free(int i) const {
    TButton* frees[] = {form->FreeAudioChannel1Button, form->FreeAudioChannel2Button,
                        form->FreeAudioChannel3Button, form->FreePlatformButton};
    return frees[i];
  }
};

TEST_F(LineLost, ToldOnceAndTheChannelsAndTheHallNoLongerShowTheSpeakers) {
  form->ConferenceState = 1;
  for (DWORD u : {LostAnna, LostBo, LostCarl}) unit.PushRequest(u, 0, 200);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return form->SpeakerListTable->GetRowLimit() == 4; }));
  GiveFloor();
  ASSERT_TRUE(testsupport::PumpUntil([&] { return Line(0)->Text() == "Åsa Ärlig"; }));
  GiveFloor();
  ASSERT_TRUE(testsupport::PumpUntil([&] { return Line(1)->Text() == "Bo Öhrn"; }));
  ASSERT_TRUE(
      testsupport::PumpUntil([&] { return DisplayForm->CurrentSpeakersLabel->Caption() == "Åsa Ärlig, Bo Öhrn"; }));
  ASSERT_TRUE(messages.texts.empty());

  unit.DropLine();
  ASSERT_TRUE(testsupport::PumpUntil([&] { return !messages.texts.empty(); }));
  // The engine goes on its passes a while: nothing more is told.
  const DWORD start = GetTickCount();
  testsupport::PumpUntil([&] { return GetTickCount() - start > 1500; });
  ASSERT_EQ(messages.texts.size(), 1u) << messages.texts.back();
  const String& told = messages.texts[0];
  EXPECT_EQ(told.rfind(LoadStr(155), 0), 0u) << told;
  EXPECT_NE(told.find(unit.SlavePath()), String::npos) << told;
  EXPECT_NE(told.find("kabeln"), String::npos) << told;
  EXPECT_EQ(messages.icons[0], mainmessage::IconStop);
  testsupport::ExpectSwedish(told, "line lost");

  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Line(i)->Text(), LoadStr(StrChannelUnknown)) << "channel " << i + 1;
    EXPECT_FALSE(Free(i)->Enabled()) << "channel " << i + 1;
  }
  EXPECT_EQ(Line(3)->Text(), LoadStr(142)) << "the platform is the program's own";
  EXPECT_EQ(DisplayForm->CurrentSpeakersLabel->Caption(), "");
  // The waiting speaker stays in the list.
  EXPECT_EQ(form->SpeakerListTable->GetRowLimit(), 2);
  EXPECT_FALSE(form->SpeakerListTable->Rows()->GetRowHidden(1));
  EXPECT_EQ(form->CentralUnitStatus, CentralUnitSession::NoContact);
  EXPECT_TRUE(CentralUnitPortFailed);
  EXPECT_FALSE(ConfController->Running()) << "nothing goes out on a line that is gone";
  EXPECT_FALSE(CentralUnitPort.IsOpen()) << "the device is let go of";
  EXPECT_TRUE(form->ControlConferenceMenu->Enabled()) << "the meeting can still be ended";
  EXPECT_TRUE(form->ShowConferenceControllerButton->Enabled());
  EXPECT_FALSE(form->CentralUnitSettingsMenu->Enabled());

  // A late word of the engine on a channel does not bring a speaker back.
  form->ChannelSpeakerChanged(3, static_cast<int>(LostCarl));
  EXPECT_EQ(Line(2)->Text(), LoadStr(StrChannelUnknown));
  EXPECT_EQ(DisplayForm->CurrentSpeakersLabel->Caption(), "");
  // The start's port message is not repeated at the next activation.
  form->FormActivate(form);
  EXPECT_EQ(messages.texts.size(), 1u);
}

}  // namespace
