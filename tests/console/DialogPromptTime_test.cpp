// The time prompt: it opens on the current time with the edit off, "Egen"
// lets the operator type a time, a bad time keeps the dialog open, and
// Cancel answers Cancel.
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>
#include <vector>

#include "console/DialogPromptTime.h"
#include "controls/ec/ecdata.h"
#include "platform/runtime/system.h"
#include "tests/console/console_harness.h"
#include "tests/support/grab.h"
#include "tests/support/windowmanager.h"

using namespace winharness;
using consoletest::RunModal;

namespace {

// Runs when the event loop is next free.
void Later(const std::function<void()>& step) { QTimer::singleShot(0, qApp, step); }

int MinutesOfDay(TDateTime t) { return static_cast<int>(std::llround((t - std::floor(t)) * 1440 * 60)) / 60 % 1440; }

class DialogPromptTimeTest : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    Application->SetTitle("Vorlan Control");
    Application->OnException = [this](TObject*, const Exception& e) { errors.push_back(e.Message()); };
    owner = new TForm(nullptr);
    owner->SetBounds(100, 80, 700, 500);
    ShowAndWait(owner);
    dlg = new TDialogPromptTimeForm(owner);
    dlg->SetCaption(Application->Title());
    dlg->MessageLabel->SetCaption("Starta konferens?");
  }
  void TearDown() override {
    Application->OnException = nullptr;
    delete owner;
    WindowTest::TearDown();
  }
  int Run(const std::function<void()>& during) {
    return RunModal(dlg, [&] { return dlg->ShowModal(); }, during);
  }
  void ChooseOwnTime(const char* text) {
    Click(dlg->SelectCustomRadioButton);
    dlg->TimeEdit->SetFocus();
    dlg->TimeEdit->SetText("");
    Pump();
    QTest::keyClicks(WidgetOf(dlg->TimeEdit), text);
  }
  TForm* owner = nullptr;
  TDialogPromptTimeForm* dlg = nullptr;
  std::vector<String> errors;
};

TEST_F(DialogPromptTimeTest, TextsComeFromTheStringTable) {
  EXPECT_EQ(dlg->TimeCaptionLabel->Caption(), "Tid:");
  EXPECT_EQ(dlg->OKButton->Caption(), "OK");
  EXPECT_EQ(dlg->CancelButton->Caption(), "Avbryt");
  EXPECT_EQ(dlg->SelectCurrentRadioButton->Caption(), "Aktuell");
  EXPECT_EQ(dlg->SelectCustomRadioButton->Caption(), "Egen");
  EXPECT_EQ(dlg->OKButton->ModalResult(), mrOk);
  EXPECT_EQ(dlg->CancelButton->ModalResult(), mrCancel);
  EXPECT_FALSE(dlg->TimeEdit->ShowSeconds());
  EXPECT_FALSE(dlg->TimeEdit->ShowUnits());
}

// Every showing starts again on the current time with "Aktuell" and the
// edit off, whatever the last showing left; the radio buttons switch the
// edit on and off.
TEST_F(DialogPromptTimeTest, EachShowingStartsOnTheCurrentTimeWithTheEditOff) {
  for (int round = 0; round < 2; ++round) {
    const TDateTime before = Now();
    bool current = false, editOn = true;
    int shownMinutes = -1;
    TRect bounds;
    Run([&] {
      current = dlg->SelectCurrentRadioButton->Checked();
      editOn = dlg->TimeEdit->Enabled();
      shownMinutes = MinutesOfDay(dlg->TimeEdit->GetTime());
      bounds = dlg->BoundsRect();
      Click(dlg->SelectCustomRadioButton);
      EXPECT_TRUE(dlg->TimeEdit->Enabled()) << "Egen";
      Click(dlg->SelectCurrentRadioButton);
      EXPECT_FALSE(dlg->TimeEdit->Enabled()) << "Aktuell again";
      Click(dlg->SelectCustomRadioButton);
      dlg->TimeEdit->SetTime(0.25);  // left behind for the next showing
      Click(dlg->CancelButton);
    });
    const TDateTime after = Now();
    EXPECT_TRUE(current) << round;
    EXPECT_FALSE(editOn) << round;
    // The clock may pass a minute while the dialog opens.
    EXPECT_TRUE(shownMinutes == MinutesOfDay(before) || shownMinutes == MinutesOfDay(after))
        << round << ": " << shownMinutes;
    EXPECT_TRUE(consoletest::CentredOn(bounds, owner->BoundsRect())) << round;
  }
}

TEST_F(DialogPromptTimeTest, ATypedTimeComesBackOnOk) {
  struct Row {
    const char* typed;
    int minutes;
    const char* shown;
  };
  const Row rows[] = {{"14:30", 14 * 60 + 30, "14:30"}, {"7 5", 7 * 60 + 5, "07:05"}, {"23:59", 23 * 60 + 59, "23:59"}};
  for (const Row& row : rows) {
    int r = Run([&] {
      ChooseOwnTime(row.typed);
      if (row.minutes == 14 * 60 + 30) testsupport::SaveGrab(Grab(dlg), "console_dialogprompttime");
      QTest::keyClick(WidgetOf(dlg->TimeEdit), Qt::Key_Return);
    });
    EXPECT_EQ(r, mrOk) << row.typed;
    EXPECT_TRUE(dlg->SelectCustomRadioButton->Checked()) << row.typed;
    EXPECT_EQ(MinutesOfDay(dlg->TimeEdit->GetTime()), row.minutes) << row.typed;
    EXPECT_EQ(dlg->TimeEdit->Text(), row.shown) << row.typed;
  }
  EXPECT_TRUE(errors.empty());
}

// A time that is no clock time is reported and keeps the dialog open with
// the focus in the edit, whether OK comes by Enter or by a click; a corrected
// time then goes through. Escape leaves even from a bad time.
TEST_F(DialogPromptTimeTest, ABadTimeIsRefusedAndCancelLeaves) {
  struct Row {
    const char* how;
    std::function<void(TDialogPromptTimeForm*)> ok;
  };
  const Row rows[] = {
      {"Enter", [](TDialogPromptTimeForm* d) { QTest::keyClick(WidgetOf(d->TimeEdit), Qt::Key_Return); }},
      {"OK clicked", [](TDialogPromptTimeForm* d) { Click(d->OKButton); }},
  };
  for (const Row& row : rows) {
    errors.clear();
    bool stillOpen = false, editFocused = false;
    int r = Run([&] {
      ChooseOwnTime("25:00");
      // Runs once the dialog has answered the OK below.
      Later([&] {
        stillOpen = dlg->Visible() && dlg->Modal() && dlg->ModalResult() == mrNone;
        editFocused = dlg->TimeEdit->Focused();
        if (&row == &rows[1]) testsupport::SaveGrab(Grab(dlg), "console_dialogprompttime_bad");
        dlg->TimeEdit->SetText("12:15");
        Click(dlg->OKButton);
      });
      row.ok(dlg);
    });
    EXPECT_TRUE(stillOpen) << row.how;
    EXPECT_TRUE(editFocused) << row.how;
    ASSERT_FALSE(errors.empty()) << row.how;
    EXPECT_EQ(errors[0], GetEcMessage(30331) + " \"25:00\"") << row.how;
    EXPECT_EQ(r, mrOk) << row.how;
    EXPECT_EQ(MinutesOfDay(dlg->TimeEdit->GetTime()), 12 * 60 + 15) << row.how;
  }

  int r = Run([&] {
    ChooseOwnTime("99:99");
    QTest::keyClick(WidgetOf(dlg->TimeEdit), Qt::Key_Escape);
  });
  EXPECT_EQ(r, mrCancel) << "Escape";
  r = Run([&] {
    ChooseOwnTime("10:00");
    Click(dlg->CancelButton);
  });
  EXPECT_EQ(r, mrCancel) << "Cancel button";
  EXPECT_FALSE(dlg->Visible());
}

// Under a window manager's title bar the program's title shows whole.
TEST_F(DialogPromptTimeTest, TheTitleShowsWholeOnScreen) {
  if (const std::string why = windowmanager::Missing(); !why.empty()) GTEST_SKIP() << why;
  windowmanager::Scoped wm;
  ASSERT_TRUE(wm.Ok()) << "no window manager on the display";
  const QImage title = windowmanager::WholeTitleText("Vorlan Control");
  ASSERT_FALSE(title.isNull()) << "no title text to compare with";
  QImage bar;
  Run([&] {
    bar = windowmanager::TitleBarShowing(WidgetOf(dlg), title);
    Click(dlg->CancelButton);
  });
  testsupport::SaveGrab(bar, "console_prompttime_title");
  EXPECT_TRUE(windowmanager::ShowsText(bar, title));
}

}  // namespace
