/*
 * Drives a 60 by 60 spinner with real mouse events and checks which button each point hits, how
 * often it steps and what it does to a linked edit. A press runs a loop inside the spinner that
 * ends only at the release, so a test must queue the later events before the press or post them
 * from within a step. The fixture's click handler records each step and then calls the test's own
 * hook, which is where such events are posted. The last test reads a spinner from text and looks
 * for its arrows in a grab of every style.
 */
#include "controls/ec/ecsc.h"

#include <gtest/gtest.h>

#include "controls/ec/ecregister.h"
#include "platform/runtime/formfile.h"
#include "tests/platform/winharness.h"
#include "tests/support/grab.h"

using namespace winharness;
using S = TEcSpinState;

namespace {

// Gives each test a spinner at 20,20 on the form, with steps recorded in order. A test that needs
// to act during the press loop sets step; one that wants the spinner's own handling clears
// OnClick, and then nothing is recorded.
class EcSpinner : public FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    spin = Place<TEcSpinner>(form, form, 20, 20, 60, 60);
    spin->OnClick = [this](TObject*, TEcSpinState s, double, bool) { OnStep(s); };
  }
  // Posts a mouse event for the spinner's press loop to find.
  void Post(QEvent::Type Type, QPoint At, Qt::MouseButtons Buttons) {
    // Qt reports no causing button for a move; the buttons still held travel separately in
    // Buttons.
    const Qt::MouseButton b = Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    // The event is queued, not sent, so it waits until the press loop looks for it. Qt's queue
    // takes ownership and deletes it, which is why it is made with new.
    QCoreApplication::postEvent(WidgetOf(spin), new QMouseEvent(Type, QPointF(At), WidgetOf(spin)->mapToGlobal(QPointF(At)),
                                                                b, Buttons, Qt::NoModifier));
  }
  QPoint At(int X, int Y) { return QPoint(X, Y); }
  std::function<void(TEcSpinState)> step;
  // Records before calling the hook, so a hook that reads steps already finds the current one
  // there.
  void OnStep(TEcSpinState s) {
    steps.push_back(s);
    if (step) step(s);
  }
  TEcSpinner* spin = nullptr;
  std::vector<TEcSpinState> steps;
};

TEST_F(EcSpinner, EachStyleHitsItsButtonsByRegion) {
  struct Case {
    TEcSpinnerStyle style;
    int x, y;
    TEcSpinState state;
  } cases[] = {
      {stNormalVertical, 30, 10, S::ssUpBtn},     {stNormalVertical, 30, 50, S::ssDownBtn},
      {stNormalVertical, 59, 10, S::ssNormal},  // the right edge is outside the rectangles
      {stNormalHorizontal, 10, 30, S::ssLeftBtn}, {stNormalHorizontal, 50, 30, S::ssRightBtn},
      {stFourWay, 30, 5, S::ssUpBtn},             {stFourWay, 30, 55, S::ssDownBtn},
      {stFourWay, 5, 30, S::ssLeftBtn},           {stFourWay, 55, 30, S::ssRightBtn},
      {stStar, 30, 3, S::ssUpBtn},                {stStar, 30, 30, S::ssCenterBtn},
      {stStar, 2, 2, S::ssNormal},                {stStar, 56, 30, S::ssRightBtn},
      {stDiagonalVertical, 10, 10, S::ssUpBtn},   {stDiagonalVertical, 50, 50, S::ssDownBtn},
      {stDiagonalHorizontal, 10, 10, S::ssLeftBtn}, {stDiagonalHorizontal, 50, 50, S::ssRightBtn},
      {stDiagonalFourWay, 30, 10, S::ssUpBtn},    {stDiagonalFourWay, 30, 50, S::ssDownBtn},
      {stDiagonalFourWay, 3, 30, S::ssLeftBtn},   {stDiagonalFourWay, 57, 30, S::ssRightBtn},
      {stPlainStar, 30, 10, S::ssUpBtn},          {stPlainStar, 10, 30, S::ssLeftBtn},
      {stPlainStar, 30, 50, S::ssDownBtn},        {stPlainStar, 2, 2, S::ssNormal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.style) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
    // The same spinner goes through all the styles, so each change of style must also replace the
    // regions of the one before.
    spin->SetStyle(c.style);
    EXPECT_EQ(spin->ButtonAt(c.x, c.y), c.state);
  }
  // The last case leaves the style at stPlainStar, so it is this style that is asked for a centre
  // here.
  EXPECT_EQ(spin->Region(S::ssCenterBtn), nullptr);  // only the star has a centre
}

TEST_F(EcSpinner, ADragFromUpToDownSwitchesDirectionWithoutReleasing) {
  // With no delay and no acceleration the repeats follow each other at once, and the test depends
  // on counts instead of time.
  spin->DelayTime = 0;
  spin->SetAcceleration(0);
  ShowAndWait(form);
  int ups = 0, downs = 0;
  step = [&](TEcSpinState s) {
    // The counters rise only for their own direction. The third up step posts a move to the lower
    // half with the button still held, and the third down step posts the release. The exact counts
    // of 3 below show that a posted event is handled before another step is made.
    if (s == S::ssUpBtn && ++ups == 3) Post(QEvent::MouseMove, At(30, 50), Qt::LeftButton);
    if (s == S::ssDownBtn && ++downs == 3) Post(QEvent::MouseButtonRelease, At(30, 50), Qt::NoButton);
  };
  QTest::mousePress(WidgetOf(spin), Qt::LeftButton, Qt::NoModifier, At(30, 10));
  Pump();
  // Checked with ASSERT, since front and back on an empty vector are undefined.
  ASSERT_GE(steps.size(), 6u);
  EXPECT_EQ(steps.front(), S::ssUpBtn);
  EXPECT_EQ(steps.back(), S::ssDownBtn);
  EXPECT_EQ(ups, 3);
  EXPECT_EQ(downs, 3);
  EXPECT_FALSE(spin->Pressed());
  EXPECT_EQ(spin->State(), S::ssNormal);
}

TEST_F(EcSpinner, TheStarsCentreStepsOncePerPress) {
  spin->SetStyle(stStar);
  spin->DelayTime = 0;
  ShowAndWait(form);
  int rounds = 0;
  // The loop keeps running until the release; the centre never repeats.
  spin->OnMouseDown = nullptr;
  // All the events are queued ahead of the press, because the press does not return until its loop
  // has met the release. The 21 moves stay within the centre, at y 30 or 31, and give the loop
  // plenty of turns in which a repeat would show.
  Post(QEvent::MouseMove, At(30, 30), Qt::LeftButton);
  for (int i = 0; i < 20; ++i) Post(QEvent::MouseMove, At(31, 30 + i % 2), Qt::LeftButton);
  Post(QEvent::MouseButtonRelease, At(30, 30), Qt::NoButton);
  QTest::mousePress(WidgetOf(spin), Qt::LeftButton, Qt::NoModifier, At(30, 30));
  Pump();
  (void)rounds;
  EXPECT_EQ(steps, (std::vector<TEcSpinState>{S::ssCenterBtn}));
}

TEST_F(EcSpinner, AccelerationAbove10IsIgnoredAndRepeatsComeFaster) {
  // A refused value leaves the old one standing, here the initial 5. Both ends of the range, 0 and
  // 10, are accepted.
  spin->SetAcceleration(11);
  EXPECT_EQ(spin->Acceleration(), 5);
  spin->SetAcceleration(10);
  EXPECT_EQ(spin->Acceleration(), 10);
  spin->SetAcceleration(0);
  EXPECT_EQ(spin->Acceleration(), 0);
  // With 200 ms and an acceleration of 10 the gaps shrink by 100 ms a step:
  // the third step comes at once after the second.
  spin->DelayTime = 200;
  spin->SetAcceleration(10);
  ShowAndWait(form);
  std::vector<DWORD> times;
  step = [&](TEcSpinState) {
    times.push_back(GetTickCount());
    // The release is posted from the fourth step, which gives exactly four times and three gaps.
    if (times.size() == 4) Post(QEvent::MouseButtonRelease, At(30, 10), Qt::NoButton);
  };
  QTest::mousePress(WidgetOf(spin), Qt::LeftButton, Qt::NoModifier, At(30, 10));
  Pump();
  ASSERT_EQ(times.size(), 4u);
  // The gaps should be 200, 100 and 0 ms. The first two are checked from below with 5 ms to spare,
  // the last from above, so a slow machine can only disturb the last.
  EXPECT_GE(times[1] - times[0], 195u);
  EXPECT_GE(times[2] - times[1], 95u);
  EXPECT_LT(times[3] - times[2], 90u);
}

TEST_F(EcSpinner, StepsAPlainEditHoldingANumberAndLeavesOtherTextAlone) {
  auto* edit = Place<TEdit>(form, form, 100, 20, 80, 24);
  spin->SetFocusedCtl(edit);
  // Without a handler the press works on the focused control itself: 2 and a Delta of 0.5 give
  // 2.5.
  spin->OnClick = nullptr;
  spin->Delta = 0.5;
  ShowAndWait(form);
  edit->SetText("2");
  // The release is already waiting when the press begins, so the loop ends after a single step.
  Post(QEvent::MouseButtonRelease, At(30, 10), Qt::NoButton);
  QTest::mousePress(WidgetOf(spin), Qt::LeftButton, Qt::NoModifier, At(30, 10));
  Pump();
  EXPECT_EQ(StrToFloat(edit->Text()), 2.5);
  EXPECT_TRUE(edit->Focused());
  // This text is not a number. The step down must leave it as it is and raise nothing, which the
  // exceptions list confirms.
  edit->SetText("två");
  Post(QEvent::MouseButtonRelease, At(30, 50), Qt::NoButton);
  QTest::mousePress(WidgetOf(spin), Qt::LeftButton, Qt::NoModifier, At(30, 50));
  Pump();
  EXPECT_EQ(edit->Text(), "två");
  EXPECT_TRUE(exceptions.empty());
  // The spinner does not own the edit, so it has to drop its pointer when the edit is deleted, or
  // the next press would use a dead object.
  delete edit;
  EXPECT_EQ(spin->FocusedControl(), nullptr);
}

TEST_F(EcSpinner, ReadFromItsDescriptionAndDrawnInEachStyle) {
  RegisterEcLibrary();
  // From here on spin points to a deleted object; the rest of the test uses s, the spinner read
  // from the text.
  delete spin;
  ReadComponentText("object F: TForm\n"
                    "  object Amount: TEdit\n    Left = 100\n    Top = 10\n    Width = 80\n    Height = 24\n  end\n"
                    "  object Spin: TEcSpinner\n"
                    "    Left = 10\n    Top = 10\n    Width = 48\n    Height = 48\n"
                    "    Style = stFourWay\n    Acceleration = 3\n    Delta = 2.5\n    FocusedControl = Amount\n"
                    "  end\n"
                    "end\n",
                    "spin.form", form);
  auto* s = dynamic_cast<TEcSpinner*>(form->FindComponent("Spin"));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Style(), stFourWay);
  EXPECT_EQ(s->Acceleration(), 3);
  EXPECT_EQ(s->Delta, 2.5);
  EXPECT_EQ(s->FocusedControl(), form->FindComponent("Amount"));
  ShowAndWait(form);
  // Counts through the styles by number, which needs the enumerators from stNormalVertical to
  // stPlainStar to follow each other without gaps.
  for (int st = stNormalVertical; st <= stPlainStar; ++st) {
    s->SetStyle(static_cast<TEcSpinnerStyle>(st));
    Pump();
    QImage img = Grab(s);
    testsupport::SaveGrab(img, "ecsc_spinner_" + std::to_string(st));
    // An arrow in clBtnText stands in the up (or left) button of every style.
    int dark = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) dark += PixelAt(img, x, y) == ColorToRGB(clBtnText);
    EXPECT_GT(dark, 8) << st;
  }
}

}  // namespace
