// The splash window on a test clock: its countdown, the click rule, the
// About box and the start-up progress.
#include <QTest>

#include "console/OurMessageBox.h"
#include "console/splash.h"
#include "platform/runtime/strings.h"
#include "platform/visual/timerclock.h"
#include "tests/platform/winharness.h"
#include "tests/support/grab.h"

using namespace winharness;

namespace {

class SplashTest : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    clock = std::make_unique<TTimerTestClock>();
    SplashForm = new TSplashForm(nullptr);
    splash = SplashForm;
  }
  void TearDown() override {
    delete splash;
    SplashForm = nullptr;
    Application->Tag = 0;
    clock.reset();
    WindowTest::TearDown();
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) clock->Advance(500);
    Pump();
  }
  std::unique_ptr<TTimerTestClock> clock;
  TSplashForm* splash = nullptr;
};

TEST_F(SplashTest, VersionLabelShowsTheProgramsFileVersion) {
  TUtVersionInfo own(nullptr);
  const String version = own.GetFileVersion();
  ASSERT_FALSE(version.empty());
  EXPECT_EQ(splash->VersionScLabel->Caption(), "Version " + version);
  EXPECT_EQ(splash->Caption(), "Välkommen till...");
  EXPECT_EQ(splash->ClientWidth(), 302);
  EXPECT_EQ(splash->ClientHeight(), 269);
  EXPECT_EQ(splash->FormStyle(), fsStayOnTop);
  EXPECT_EQ(splash->Countdown(), 6);
  EXPECT_EQ(splash->SplashTimer->Interval(), 500u);
  EXPECT_TRUE(splash->SplashTimer->Enabled());
}

TEST_F(SplashTest, ClosesItselfAfterSixTicks) {
  ShowAndWait(splash);
  Ticks(5);
  EXPECT_TRUE(splash->Visible());
  EXPECT_EQ(splash->Countdown(), 1);
  Ticks(1);
  EXPECT_FALSE(splash->Visible());
  EXPECT_EQ(splash->Countdown(), 0);
  Ticks(10);  // nothing more happens once it is down
  EXPECT_EQ(splash->Countdown(), 0);
  EXPECT_FALSE(splash->Visible());
}

// A click in the first second is ignored; from the second tick on it closes.
TEST_F(SplashTest, ClickClosesOnlyAfterTwoTicks) {
  ShowAndWait(splash);
  Click(splash->SplashImage);
  Pump();
  EXPECT_TRUE(splash->Visible()) << "before any tick";
  Ticks(1);
  Click(splash->SplashImage);
  Pump();
  EXPECT_TRUE(splash->Visible()) << "after one tick";
  Ticks(1);
  Click(splash->SplashImage);
  Pump();
  EXPECT_FALSE(splash->Visible()) << "after two ticks";
}

TEST_F(SplashTest, AboutBoxStaysUntilClicked) {
  ShowAndWait(splash);
  splash->StartProgramScProgressBar->SetPartsComplete(19);
  Ticks(6);
  ASSERT_FALSE(splash->Visible());

  splash->ShowAsAboutBox();
  ShowAndWait(splash);
  EXPECT_EQ(splash->StartProgramScProgressBar->PartsComplete(), 0);
  EXPECT_FALSE(splash->SplashTimer->Enabled());
  Ticks(200);  // however long it is open
  EXPECT_TRUE(splash->Visible());
  Click(splash->SplashImage);
  Pump();
  EXPECT_FALSE(splash->Visible());
}

// The About box opened before the start-up countdown ran out: the stopped
// timer lets the first click close it.
TEST_F(SplashTest, AboutBoxDuringStartIsClosedByTheFirstClick) {
  ShowAndWait(splash);
  splash->ShowAsAboutBox();
  Ticks(10);
  EXPECT_TRUE(splash->Visible());
  Click(splash->SplashImage);
  Pump();
  EXPECT_FALSE(splash->Visible());
}

TEST_F(SplashTest, StartupStepsAdvanceTheBarOnlyWhileStarting) {
  TScProgressBar* bar = splash->StartProgramScProgressBar;
  bar->SetTotalParts(19);
  bar->SetPartsComplete(0);
  Application->Tag = 1;
  AdvanceStartupProgress();
  EXPECT_EQ(bar->PartsComplete(), 1);
  {
    TForm owner(nullptr);
    new TMessageBoxForm(&owner);  // its creation is a start-up step
    EXPECT_EQ(bar->PartsComplete(), 2);
    Application->Tag = 0;
    new TMessageBoxForm(&owner);
    EXPECT_EQ(bar->PartsComplete(), 2) << "once the main window shows, nothing advances";
  }
  SplashForm = nullptr;
  Application->Tag = 1;
  AdvanceStartupProgress();  // without a splash: nothing to advance
  SplashForm = splash;
  EXPECT_EQ(bar->PartsComplete(), 2);
}

TEST_F(SplashTest, GrabbedSplashShowsPictureVersionAndProgress) {
  TScProgressBar* bar = splash->StartProgramScProgressBar;
  bar->SetTotalParts(19);
  bar->SetPartsComplete(10);
  ShowAndWait(splash);
  QImage img = Grab(splash);
  testsupport::SaveGrab(img, "console_splash");
  ASSERT_EQ(img.width(), 302);
  ASSERT_EQ(img.height(), 269);
  // The bar along the bottom: done part left, the rest right, in other colours.
  TColor done = PixelAt(img, 20, 266), rest = PixelAt(img, 290, 266);
  EXPECT_NE(done, rest);
  EXPECT_NE(PixelAt(img, 150, 100), PixelAt(img, 150, 266)) << "the picture above the bar";
  // The version text's ink lies right-aligned in its label.
  TScLabel* label = splash->VersionScLabel;
  int inkRight = -1;
  for (int x = label->Left(); x < label->Left() + label->Width(); ++x)
    for (int y = label->Top(); y < label->Top() + label->Height(); ++y)
      if (PixelAt(img, x, y) == label->Font()->Color()) inkRight = std::max(inkRight, x);
  EXPECT_GT(inkRight, label->Left() + label->Width() - 8);
}

}  // namespace
