// Dialogs: size constraints, border icons, centring at every showing, the
// focus chosen while hidden, the owner active again; the timers' test clock.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "platform/visual/extctrls.h"
#include "platform/runtime/formfile.h"
#include "platform/visual/stdctrls.h"
#include "platform/visual/timerclock.h"
#include "tests/platform/winharness.h"
#include "tests/support/testsupport.h"

using namespace winharness;

namespace {

TEST_F(FormTest, ConstraintsHoldTheBoundsAndTakeEffectAtOnce) {
  form->SetBounds(10, 10, 100, 60);
  // Constraints act on the size already in force, so the 100 set above grows to 150 with no
  // further SetBounds.
  form->Constraints()->SetMinWidth(150);
  EXPECT_EQ(form->Width(), 150) << "a new minimum applies to the size in force";
  form->Constraints()->SetMinHeight(120);
  EXPECT_EQ(form->Height(), 120);
  // Client sizes meet the same limits once the frame is added. With the 8 and 27 pixels a default
  // form's frame takes, 90 becomes 98 and 84 becomes 111, both under the minimums of 150 and 120.
  form->SetClientWidth(90);
  form->SetClientHeight(84);
  EXPECT_EQ(form->Width(), 150);
  EXPECT_EQ(form->Height(), 120);
  form->Constraints()->SetMaxWidth(300);
  form->SetBounds(0, 0, 500, 200);
  EXPECT_EQ(form->Width(), 300);
  EXPECT_EQ(form->Height(), 200);
  form->Constraints()->SetMaxWidth(100);  // below the minimum: the minimum wins
  EXPECT_EQ(form->Width(), 150);
  // Zero means no limit rather than a size of zero: with both cleared, a width of 40 stands.
  form->Constraints()->SetMinWidth(0);
  form->Constraints()->SetMaxWidth(0);
  form->SetBounds(0, 0, 40, 200);
  EXPECT_EQ(form->Width(), 40);
}

class TSizedForm : public TForm {
public:
  using TForm::TForm;
};
const TRegisterClass<TSizedForm, TForm> regSized("TSizedForm", {});

TEST_F(WindowTest, ConstraintsAndBorderIconsComeFromTheDescription) {
  TSizedForm f(nullptr);
  // Width and Height come before the constraints in the text, so the form is 100 by 50 when the
  // minimums arrive and has to grow to 150 by 120.
  ReadComponentText(
      "object SizedForm: TSizedForm\n"
      "  Width = 100\n  Height = 50\n"
      "  BorderIcons = [biSystemMenu]\n  BorderStyle = bsDialog\n"
      "  Constraints.MinWidth = 150\n  Constraints.MinHeight = 120\n"
      "end\n",
      "sized.form", &f);
  EXPECT_EQ(f.Width(), 150);
  EXPECT_EQ(f.Height(), 120);
  EXPECT_EQ(f.Constraints()->MinHeight(), 120);
  EXPECT_EQ(f.BorderIcons(), TBorderIcons{biSystemMenu});
  String written = WriteComponentText(&f);
  EXPECT_NE(written.find("Constraints.MinWidth = 150"), String::npos) << written;
  EXPECT_NE(written.find("BorderIcons = [biSystemMenu]"), String::npos) << written;
}

TEST_F(FormTest, DialogWithoutSystemMenuHasNoCloseBox) {
  form->SetBorderStyle(bsDialog);
  ShowAndWait(form);
  EXPECT_TRUE(WidgetOf(form)->windowFlags() & Qt::WindowCloseButtonHint);
  form->SetBorderIcons(TBorderIcons{});
  Qt::WindowFlags f = WidgetOf(form)->windowFlags();
  EXPECT_FALSE(f & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(f & Qt::WindowTitleHint);
  // Qt hides a widget when setWindowFlags changes its flags, so a form whose icons change while it
  // shows must not be left hidden.
  EXPECT_TRUE(WidgetOf(form)->isVisible());
}

TEST_F(WindowTest, CentredDialogIsCentredAgainAtEveryShowing) {
  TForm owner(nullptr);
  owner.SetBounds(100, 80, 600, 400);
  ShowAndWait(&owner);
  TForm dlg(&owner);
  dlg.SetBorderStyle(bsDialog);
  dlg.SetPosition(poOwnerFormCenter);
  dlg.SetBounds(0, 0, 200, 100);
  ShowAndWait(&dlg);
  // Centred on the owner: left is 100 + (600 - 200) / 2 = 300 and top is 80 + (400 - 100) / 2 =
  // 230.
  EXPECT_EQ(dlg.BoundsRect(), Rect(300, 230, 500, 330));
  dlg.Hide();
  // Both the dialog's size and the owner's place change while the dialog is hidden. A place kept
  // from the first showing would still be 300, 230; centring again gives (600 - 400) / 2 = 100 and
  // (400 - 200) / 2 = 100.
  dlg.SetBounds(dlg.Left(), dlg.Top(), 400, 200);
  owner.SetBounds(0, 0, 600, 400);
  ShowAndWait(&dlg);
  EXPECT_EQ(dlg.BoundsRect(), Rect(100, 100, 500, 300));
}

// A button given the focus while its dialog is hidden is the one Enter
// presses once the dialog shows; after the dialog the owner is active again.
TEST_F(WindowTest, FocusChosenWhileHiddenTakesEnterAndTheOwnerIsActiveAfter) {
  TForm owner(nullptr);
  owner.SetBounds(100, 80, 600, 400);
  ShowAndWait(&owner);
  TForm dlg(&owner);
  dlg.SetBorderStyle(bsDialog);
  auto* yes = Place<TButton>(&dlg, &dlg, 8, 8, 75, 25);
  auto* no = Place<TButton>(&dlg, &dlg, 88, 8, 75, 25);
  yes->SetModalResult(mrYes);
  no->SetModalResult(mrNo);
  // The other button was placed first, so an answer of mrNo cannot come from the order of
  // creation.
  dlg.SetActiveControl(no);
  bool noActive = false;
  // Queued before ShowModal, which blocks until the dialog ends; the lambda runs inside the modal
  // loop.
  QTimer::singleShot(0, qApp, [&] {
    (void)QTest::qWaitForWindowActive(WidgetOf(&dlg), 2000);
    // Read before the key press, since Enter ends the dialog.
    noActive = no->Active();
    QTest::keyClick(WidgetOf(no), Qt::Key_Return);
  });
  EXPECT_EQ(dlg.ShowModal(), mrNo);
  EXPECT_TRUE(noActive);
  EXPECT_TRUE(QTest::qWaitForWindowActive(WidgetOf(&owner), 2000));
}

TEST_F(WindowTest, TestClockDeliversTheTicksInTimeOrder) {
  TTimerTestClock clock;
  std::vector<String> log;
  TTimer fast(nullptr), slow(nullptr), off(nullptr);
  fast.SetInterval(200);
  slow.SetInterval(500);
  off.SetEnabled(false);
  fast.OnTimer = [&](TObject*) { log.push_back("fast"); };
  slow.OnTimer = [&](TObject*) {
    log.push_back("slow");
    fast.SetEnabled(false);  // a tick may stop another timer
  };
  off.OnTimer = [&](TObject*) { log.push_back("off"); };
  Pump();
  EXPECT_TRUE(log.empty()) << "the real clock moves no timer";
  // Fast is due at 200 and 400; slow's first tick, at 500, is still ahead.
  clock.Advance(450);
  EXPECT_EQ(log, (std::vector<String>{"fast", "fast"}));
  clock.Advance(150);  // 500: slow stops fast before fast's 600
  EXPECT_EQ(log, (std::vector<String>{"fast", "fast", "slow"}));
  // From 600 to 1600: slow ticks at 1000 and 1500, and the stopped fast adds nothing.
  clock.Advance(1000);
  EXPECT_EQ(log, (std::vector<String>{"fast", "fast", "slow", "slow", "slow"}));
  fast.SetEnabled(true);  // restarts its interval
  // Fast was enabled at 1600, so its next tick is at 1800: nothing at 1799, then one more
  // millisecond brings it.
  clock.Advance(199);
  EXPECT_EQ(log.size(), 5u);
  clock.Advance(1);
  EXPECT_EQ(log.back(), "fast");
}

TEST_F(WindowTest, TimersGoBackToTheRealClockWhenTheTestClockEnds) {
  TTimer t(nullptr);
  t.SetInterval(1);
  int ticks = 0;
  t.OnTimer = [&](TObject*) { ++ticks; };
  {
    // The timer outlives this block; the clock's end hands it back to real time.
    TTimerTestClock clock;
    clock.Advance(3);
    EXPECT_EQ(ticks, 3);
  }
  // The three ticks from the test clock would otherwise satisfy the wait at once.
  ticks = 0;
  EXPECT_TRUE(testsupport::PumpUntil([&] { return ticks > 0; }));
}

}  // namespace
