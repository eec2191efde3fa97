// The progress window: made, stepped and closed as its callers do, freeing
// itself however it is closed and never leaving the global behind.
#include <QTest>

#include <functional>

#include "console/ProgressBar.h"
#include "tests/console/console_harness.h"
#include "tests/support/grab.h"

using namespace winharness;

namespace {

class ProgressBarTest : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    owner = new TForm(nullptr);
    owner->SetBounds(100, 80, 700, 500);
    ShowAndWait(owner);
  }
  void TearDown() override {
    delete ProgressBarForm;
    delete owner;
    WindowTest::TearDown();
  }
  // As every caller makes it.
  void Open(int maximum, const char* caption) {
    ProgressBarForm = new TProgressBarForm(owner);
    ProgressBarForm->ProgressBar->SetTotalParts(maximum);
    if (caption) ProgressBarForm->SetCaption(caption);
    ProgressBarForm->Show();
    Pump();
  }
  TForm* owner = nullptr;
};

TEST_F(ProgressBarTest, MadeAsAWindowWithoutButtonsOnTopOfItsOwner) {
  ProgressBarForm = new TProgressBarForm(owner);
  EXPECT_EQ(ProgressBarForm->Caption(), "Startar omröstningsläge......");
  EXPECT_EQ(ProgressBarForm->ProgressBar->TotalParts(), 100);
  EXPECT_EQ(ProgressBarForm->ProgressBar->PartsComplete(), 0);
  EXPECT_EQ(ProgressBarForm->FormStyle(), fsStayOnTop);
  EXPECT_TRUE(ProgressBarForm->BorderIcons().Empty());
  ProgressBarForm->Show();
  Pump();
  EXPECT_TRUE(consoletest::CentredOn(ProgressBarForm->BoundsRect(), owner->BoundsRect()));
}

// Each step fills its share of the bar: half of four steps fills the left
// half in the bar's colour and leaves the right half white; all four fill it.
TEST_F(ProgressBarTest, StepsAdvanceTheBar) {
  Open(4, "Uppdaterar databas...");
  TScProgressBar* bar = ProgressBarForm->ProgressBar;
  const WORD percents[] = {25, 50, 75, 100};
  QImage half;
  for (int i = 0; i < 4; ++i) {
    bar->IncPartsByOne();
    EXPECT_EQ(bar->Percent(), percents[i]) << "step " << i + 1;
    if (i == 1) {
      Pump();
      half = Grab(ProgressBarForm);
      testsupport::SaveGrab(half, "console_progressbar_half");
    }
  }
  bar->IncPartsByOne();
  EXPECT_EQ(bar->Percent(), 100) << "a step past the end stays full";
  Pump();
  const QImage full = Grab(ProgressBarForm);
  testsupport::SaveGrab(full, "console_progressbar_full");

  const int y = bar->Top() + bar->Height() / 2;
  const int left = bar->Left() + bar->Width() / 4, right = bar->Left() + bar->Width() * 3 / 4;
  const TColor filled = PixelAt(half, left, y);
  EXPECT_NE(filled, PixelAt(half, right, y));
  EXPECT_EQ(PixelAt(half, right, y), PixelAt(half, right, y + 1)) << "one colour";
  EXPECT_EQ(PixelAt(full, right, y), filled);
  EXPECT_EQ(ProgressBarForm->Caption(), "Uppdaterar databas...");
}

// However the window goes, it is freed and the global is null afterwards,
// so that the busy mark does not stay up and nothing points at a freed window.
TEST_F(ProgressBarTest, ClosedByAnyMeansItFreesItselfAndTheGlobalIsCleared) {
  struct Row {
    const char* how;
    std::function<void()> end;
  };
  const Row rows[] = {
      {"Close", [] { ProgressBarForm->Close(); }},
      {"the window's own close", [] { WidgetOf(ProgressBarForm)->close(); }},
      {"close then free, as the callers do",
       [] {
         ProgressBarForm->Close();
         delete ProgressBarForm;
         ProgressBarForm = nullptr;
       }},
      {"hide then free", [] {
         ProgressBarForm->Hide();
         delete ProgressBarForm;
       }},
  };
  for (const Row& row : rows) {
    Open(10, nullptr);
    ASSERT_NE(ProgressBarForm, nullptr) << "busy while it exists: " << row.how;
    row.end();
    Pump(6);
    EXPECT_EQ(ProgressBarForm, nullptr) << row.how;
    EXPECT_EQ(owner->ComponentCount(), 0) << row.how << ": freed";
  }

  Open(10, nullptr);
  delete owner;  // freed with its owner
  owner = nullptr;
  EXPECT_EQ(ProgressBarForm, nullptr);
}

}  // namespace
