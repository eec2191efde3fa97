// The primary display on the main window against the simulated central
// unit: its pages and texts, the rows it asks the main window for, the
// counts and speakers the main window writes, the greeting pictures, the
// seat plan, the looks, the page layout and its geometry.
#include "console/display.h"

#include <gtest/gtest.h>

#include <QImage>

#include "console/maindisplay.h"
#include "controls/ec/ecmeter.h"
#include "controls/ec/ectable.h"
#include "engine/regstri.h"
#include "platform/runtime/strings.h"
#include "tests/console/main_fixture.h"
#include "tests/platform/winharness.h"
#include "tests/support/grab.h"
#include "tests/support/testsupport.h"

using namespace mainfixture;

namespace {

class Display : public MainWindow {
protected:
  void SetUp() override {
    MainWindow::SetUp();
    if (HasFatalFailure()) return;
    Create();
    PlugPrimaryDisplay();
    CreatePrimaryDisplay();
    ASSERT_NE(DisplayForm, nullptr);
    d = DisplayForm;
  }
  void TearDown() override {
    FreePrimaryDisplay();
    MainWindow::TearDown();
  }
  TDisplayForm* d = nullptr;
};

TEST_F(Display, StartsOnTheWelcomePageWithItsTexts) {
  EXPECT_EQ(d->Caption(), LoadStr(3000));
  EXPECT_EQ(d->DisplayNotebook->PageCount(), 5);
  EXPECT_EQ(d->VoteNotebook->PageCount(), 3);
  EXPECT_EQ(d->DisplayNotebook->PageIndex(), TDisplayForm::WelcomePage);
  EXPECT_EQ(d->QueueHeaderLabel1->Caption(), LoadStr(3420));
  EXPECT_EQ(d->NowSpeaksLabel->Caption(), LoadStr(3424));
  EXPECT_EQ(d->SpeakerListTable->GetRowLimit(), 2);
  EXPECT_TRUE(d->SpeakerListTable->Rows()->GetRowHidden(1));
  EXPECT_FALSE(d->Visible());
}

}  // namespace
