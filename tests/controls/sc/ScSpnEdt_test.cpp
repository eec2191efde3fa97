// Rapid-fire buttons on a test clock, the spin buttons' layout, glyphs,
// keys and focus, and the spinner.
#include <QTest>

#include <climits>

#include "controls/sc/ScSpnEdt.h"
#include "platform/runtime/formfile.h"
#include "platform/visual/stdctrls.h"
#include "platform/visual/timerclock.h"
#include "tests/controls/sc/schost.h"

namespace {

using winharness::Place;

// The layer's test clock moved on a millisecond at a time, so that a tick
// can read when it came.
class StepClock {
public:
  unsigned long long Now() const { return now_; }
  void Advance(unsigned Ms) {
    for (unsigned i = 0; i < Ms; ++i) {
      // Counted up before the timers run, so a tick that falls due in this step reads the step's
      // own time: the 400th step gives 400, not 399.
      ++now_;
      clock_.Advance(1);
    }
  }

private:
  TTimerTestClock clock_;
  // Counts from the making of the fixture, not from a press, so a second press in the same test
  // sees times that run on from the first.
  unsigned long long now_ = 0;
};

// Press and Release are separate so that a test can move the clock while the button is held down.
class ScSpnEdtTest : public schost::HostTest {
protected:
  // Target gives the widget that receives the mouse and the matching point in it; Pos takes the
  // point and Under takes the widget.
  static QPoint Pos(TControl* c, int x, int y) { return winharness::Target(c, Point(x, y)).second; }
  static QWidget* Under(TControl* c) { return winharness::Target(c, Point(0, 0)).first; }
  void Press(TControl* c, int x = 5, int y = 5) {
    QTest::mousePress(Under(c), Qt::LeftButton, Qt::NoModifier, Pos(c, x, y));
  }
  // The widget is looked up from the control's corner, not from x and y. A point outside the
  // control therefore still goes to the same widget, as it does while the mouse is captured.
  void Release(TControl* c, int x = 5, int y = 5) {
    QTest::mouseRelease(Under(c), Qt::LeftButton, Qt::NoModifier, Pos(c, x, y));
  }
  StepClock clock;
};

// ---- rapid-fire button

class RapidFireTest : public ScSpnEdtTest {
protected:
  void SetUp() override {
    ScSpnEdtTest::SetUp();
    button = Place<TScRapidFireButton>(form, form, 20, 20, 23, 22);
    button->OnClick = [this](TObject*) { clicks.push_back(clock.Now()); };
    winharness::ShowAndWait(form);
  }
  TScRapidFireButton* button = nullptr;
  std::vector<unsigned long long> clicks;  // when each click came
};

TEST_F(RapidFireTest, HeldItClicksAt400Then500And600AndOnceMoreOnRelease) {
  Press(button);
  // Ticks come at 400, 500 and 600, and the next would be due at 700. The release at 650 then adds
  // the ordinary click.
  clock.Advance(650);
  EXPECT_EQ(clicks, (std::vector<unsigned long long>{400, 500, 600}));
  Release(button);
  EXPECT_EQ(clicks, (std::vector<unsigned long long>{400, 500, 600, 650}));
  clock.Advance(1000);  // released: the timer is quiet
  EXPECT_EQ(clicks.size(), 4u);
}

TEST_F(RapidFireTest, AShortPressClicksOnceAndTheNextHoldStartsWithTheLongDelayAgain) {
  Press(button);
  // One millisecond short of the first repeat, so the only click is the one from the release.
  clock.Advance(399);
  Release(button);
  EXPECT_EQ(clicks, std::vector<unsigned long long>{399});
  Press(button);
  // The second press came at 399, so its first repeat is due at 399 + 400 = 799. The clock stops
  // at 849, before the repeat due at 899.
  clock.Advance(450);
  EXPECT_EQ(clicks, (std::vector<unsigned long long>{399, 799}));
  Release(button);
}

TEST_F(RapidFireTest, DraggedOffItStopsClickingAndBackOnItResumes) {
  Press(button);
  clock.Advance(400);
  QTest::mouseMove(Under(button), Pos(button, 60, 5));
  // Repeats would have come at 500, 600 and 700, but the pointer is off the button.
  clock.Advance(300);
  EXPECT_EQ(clicks, std::vector<unsigned long long>{400});
  QTest::mouseMove(Under(button), Pos(button, 5, 5));
  // Back on the button at 700, the next click comes at 800. A fresh long delay would have put it
  // at 1100.
  clock.Advance(100);
  EXPECT_EQ(clicks, (std::vector<unsigned long long>{400, 800}));
  Release(button, 60, 5);  // released off the button: no ordinary click
  EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(RapidFireTest, AnErrorFromARepeatedClickStopsTheTimerAndReachesTheApplication) {
  int calls = 0;
  button->OnClick = [&](TObject*) {
    ++calls;
    throw Exception("Platsen finns redan");
  };
  Press(button);
  clock.Advance(1000);
  // Without the error there would be seven repeats by now, at 400 to 1000. The first one throws,
  // and no other follows.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(exceptions, std::vector<std::string>{"Platsen finns redan"});
  EXPECT_FALSE(button->RepeatTimer()->Enabled());
  // Released off the button, so that no ordinary click calls the throwing handler again.
  Release(button, 60, 5);
}

TEST_F(RapidFireTest, WithoutRepeatingItClicksOnlyOnRelease) {
  button->SetRepeating(false);
  Press(button);
  clock.Advance(1000);
  Release(button);
  EXPECT_EQ(clicks, std::vector<unsigned long long>{1000});
}

// ---- spin buttons

TEST_F(ScSpnEdtTest, SpinButtonsSplitTheirHeightOrWidthBetweenTheButtons) {
  auto* s = Place<TScSpinButtons>(form, form, 20, 20, 17, 25);
  // The upper button takes 25 / 2 = 12 rows. Right and bottom edges of a Rect lie just outside it,
  // so the lower one starts at 12.
  EXPECT_EQ(s->UpRightButton()->BoundsRect(), Rect(0, 0, 17, 12));
  EXPECT_EQ(s->DownLeftButton()->BoundsRect(), Rect(0, 12, 17, 24));  // 25 - 12 - 1 high
  // Turning the control keeps each button 17 wide by doubling the whole to 34, and puts the down
  // button on the left. Turning it back halves the width again.
  s->SetOrientation(orHorizontal);
  EXPECT_EQ(s->Width(), 34);
  EXPECT_EQ(s->DownLeftButton()->BoundsRect(), Rect(0, 0, 17, 24));
  EXPECT_EQ(s->UpRightButton()->BoundsRect(), Rect(17, 0, 34, 24));
  s->SetOrientation(orVertical);
  EXPECT_EQ(s->Width(), 17);
}

TEST_F(ScSpnEdtTest, ADirectionChangeShowsItsArrowsEvenOverTheUsersGlyphs) {
  auto* s = Place<TScSpinButtons>(form, form, 20, 20, 17, 25);
  EXPECT_EQ(s->GetUpRightGlyph()->Width(), 18);  // two 9 x 6 images
  EXPECT_EQ(s->GetUpRightGlyph()->Height(), 6);
  TBitmap mine(8, 8);
  s->SetUpRightGlyph(&mine);
  s->SetUpRightNumGlyphs(1);
  EXPECT_TRUE(s->CustomUpGlyph());
  // The new direction loads its own arrows: the 8 x 8 bitmap goes, the custom mark is cleared and
  // the image count returns from 1 to 2.
  s->SetDirection(sdLeftRight);
  EXPECT_FALSE(s->CustomUpGlyph());
  EXPECT_EQ(s->GetUpRightGlyph()->Width(), 18);  // two 9 x 9 images
  EXPECT_EQ(s->GetUpRightGlyph()->Height(), 9);
  EXPECT_EQ(s->GetUpRightNumGlyphs(), 2);
  // The right arrow's tip, black on the enabled image; the background purple.
  EXPECT_EQ(s->GetUpRightGlyph()->Canvas()->Pixels(6, 4), clBlack);
  EXPECT_EQ(s->GetUpRightGlyph()->Canvas()->Pixels(2, 4), clPurple);
  // The second image starts 9 pixels further right, so this is the same tip on that image, where
  // it is gray.
  EXPECT_EQ(s->GetUpRightGlyph()->Canvas()->Pixels(9 + 6, 4), clGray);

  s->SetOrientation(orHorizontal);
  QImage img = Shot("sc_spinbuttons_leftright");
  // The arrows show on the buttons, pointing apart: each tip at its outer side.
  auto ink = [&](TControl* b) {
    // First and last column with black in them. Three pixels along each edge are skipped, so that
    // the button's border is not taken for the arrow.
    int first = -1, last = -1;
    for (int x = 0; x < b->Width(); ++x)
      for (int y = 0; y < b->Height(); ++y)
        if (At(img, b, x, y) == clBlack && x > 2 && x < b->Width() - 3 && y > 2 && y < b->Height() - 3) {
          if (first < 0) first = x;
          last = x;
        }
    return std::pair{first, last};
  };
  auto [rf, rl] = ink(s->UpRightButton());
  auto [lf, ll] = ink(s->DownLeftButton());
  // Each arrow is four columns wide. With no black found both ends stay at -1 and the difference
  // would be 0, so a missing arrow fails here too.
  EXPECT_EQ(rl - rf, 3);
  EXPECT_EQ(ll - lf, 3);
}

TEST_F(ScSpnEdtTest, SpinButtonKeysClickOnlyForSpaceUpAndDown) {
  auto* s = Place<TScSpinButtons>(form, form, 20, 20, 17, 25);
  s->SetTabStop(true);
  std::vector<std::string> log;
  s->OnUpRightClick = [&](TObject*) { log.push_back("up"); };
  s->OnDownLeftClick = [&](TObject*) { log.push_back("down"); };
  // None of the keys sent below reaches this handler, so a "key" in the log would fail the checks.
  s->OnKeyDown = [&](TObject*, WORD&, TShiftState) { log.push_back("key"); };
  winharness::ShowAndWait(form);
  s->SetFocus();
  winharness::Pump();
  EXPECT_TRUE(s->UpRightButton()->ShowFocus());
  for (Qt::Key k : {Qt::Key_Left, Qt::Key_Right, Qt::Key_PageUp, Qt::Key_PageDown}) winharness::Key(s, k);
  EXPECT_TRUE(log.empty());
  // The up button has the focus at first, so Space clicks it. Down both moves the focus and
  // clicks, Space then clicks the down button, and Up moves back and clicks: up, down, down, up.
  winharness::Key(s, Qt::Key_Space);
  winharness::Key(s, Qt::Key_Down);
  EXPECT_EQ(s->FocusedButton(), s->DownLeftButton());
  EXPECT_TRUE(s->DownLeftButton()->ShowFocus());
  EXPECT_FALSE(s->UpRightButton()->ShowFocus());
  winharness::Key(s, Qt::Key_Space);
  winharness::Key(s, Qt::Key_Up);
  EXPECT_EQ(log, (std::vector<std::string>{"up", "down", "down", "up"}));
}

TEST_F(ScSpnEdtTest, PressingASpinButtonFocusesItsControlAndFreeingThatControlIsSafe) {
  auto* edit = Place<TEdit>(form, form, 100, 20, 80, 21);
  auto* s = Place<TScSpinButtons>(form, form, 20, 20, 17, 25);
  s->SetFocusControl(edit);
  int ups = 0;
  s->OnUpRightClick = [&](TObject*) { ++ups; };
  winharness::ShowAndWait(form);
  Press(s->UpRightButton());
  Release(s->UpRightButton());
  winharness::Pump();
  EXPECT_TRUE(edit->Focused());
  EXPECT_EQ(ups, 1);
  // The buttons still refer to the edit here. The link has to be cleared when the edit goes, or
  // FocusControl would return a dangling pointer.
  delete edit;
  EXPECT_EQ(s->FocusControl(), nullptr);
}

// ---- spinner

class SpinnerTest : public ScSpnEdtTest {
protected:
  void SetUp() override {
    ScSpnEdtTest::SetUp();
    spinner = Place<TScSpinner>(form, form, 20, 20, 80, 18);
    spinner->OnChange = [this](TObject*) { ++changes; };
  }
  TScSpinner* spinner = nullptr;
  int changes = 0;
};

TEST_F(SpinnerTest, HoldingPlusFrom95StopsAt100AfterFiveChanges) {
  spinner->SetValue(95);
  // Reset so that setting 95 is not among the five changes counted.
  changes = 0;
  winharness::ShowAndWait(form);
  Press(spinner->PlusButton());
  // Time for eleven repeats, at 400 to 1400. Five of them take 95 to 100; the rest, and the click
  // on release, meet the upper bound and report no change.
  clock.Advance(400 + 100 * 10);
  Release(spinner->PlusButton());
  EXPECT_EQ(spinner->Value(), 100);
  EXPECT_EQ(changes, 5);
}

TEST_F(SpinnerTest, RangeRulesAndTheVeto) {
  spinner->SetMin(0);
  spinner->SetMax(0);
  spinner->SetValue(-500);  // Min = Max without CheckRange: no bounds
  EXPECT_EQ(spinner->Value(), -500);
  spinner->SetCheckRange(true);
  // With CheckRange on, Min = Max = 0 is a range of one value, so -600 becomes 0.
  spinner->SetValue(-600);
  EXPECT_EQ(spinner->Value(), 0);

  spinner->SetCheckRange(false);
  spinner->SetMax(10);
  spinner->SetValue(7);
  spinner->SetMin(20);  // Max follows, the value stays
  EXPECT_EQ(spinner->Max(), 20);
  EXPECT_EQ(spinner->Value(), 7);

  changes = 0;
  spinner->OnChanging = [](TObject*, int, bool& ok) { ok = false; };
  spinner->IncValue(1);
  // The veto covers values set in code as well as steps. 20 lies within the range, so it is the
  // handler alone that keeps the 7.
  spinner->SetValue(20);
  EXPECT_EQ(spinner->Value(), 7);
  EXPECT_EQ(changes, 0);
}

TEST_F(SpinnerTest, KeysAndTheWheelStepByIncrementOrPage) {
  spinner->SetValue(50);
  winharness::ShowAndWait(form);
  spinner->SetFocus();
  winharness::Pump();
  struct Step {
    Qt::Key key;
    int want;
  };
  for (const Step& s : {Step{Qt::Key_Up, 51}, Step{Qt::Key_Right, 52}, Step{Qt::Key_Down, 51},
                        Step{Qt::Key_Left, 50}, Step{Qt::Key_PageUp, 60}, Step{Qt::Key_PageDown, 50}}) {
    winharness::Key(spinner, s.key);
    EXPECT_EQ(spinner->Value(), s.want) << QTest::toString(s.key);
  }
  // The low word holds the keys held down and the high word the wheel's movement, where 120 is one
  // notch. The cast keeps the bits of the negative value. With MK_CONTROL a notch moves by a page
  // of 10 instead of 1.
  spinner->Perform(WM_MOUSEWHEEL, MAKELONG(0, static_cast<WORD>(-120)), 0);
  EXPECT_EQ(spinner->Value(), 49);
  spinner->Perform(WM_MOUSEWHEEL, MAKELONG(MK_CONTROL, 120), 0);
  EXPECT_EQ(spinner->Value(), 59);
}

TEST_F(SpinnerTest, ItShowsItsValueCentredBetweenTheButtons) {
  spinner->SetValue(42);
  spinner->SetColor(clWhite);
  QImage img = Shot("sc_spinner");
  // Start values that cross over: if no black is found, left stays at 80 and right at -1, and the
  // assertion below stops the test.
  int left = 80, right = -1;
  for (int x = 17; x < 63; ++x)
    for (int y = 2; y < 16; ++y)
      if (At(img, spinner, x, y) == clBlack) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  ASSERT_LT(left, right);
  // The middle of an 80 wide spinner is 40; the two pixels of slack allow for uneven space around
  // the digits.
  EXPECT_NEAR((left + right) / 2.0, 40, 2.0);
  EXPECT_EQ(At(img, spinner, 16, 9), ColorToRGB(clBtnShadow));  // the value box's frame
  EXPECT_EQ(At(img, spinner, 0, 0), ColorToRGB(clBtnShadow));   // the minus button's area
}

}  // namespace

// ---- spin edit

namespace {

class SpinEditTest : public ScSpnEdtTest {
protected:
  // Replaces two globals, the number format and the beep hook, which TearDown has to put back. The
  // fixed comma makes the expected texts independent of the machine's locale.
  void SetUp() override {
    ScSpnEdtTest::SetUp();
    saved = FormatSettings;
    FormatSettings.DecimalSeparator = U',';
    MessageBeepHook = [this](UINT) { ++beeps; };
    edit = Place<TScSpinEdit>(form, form, 20, 20, 60, 21);
    other = Place<TEdit>(form, form, 150, 20, 60, 21);
    edit->OnChange = [this](TObject*) { ++changes; };
    edit->OnButtonClick = [this](TObject*, TSpinButtonType b) { clicked.push_back(b); };
  }
  // The hook captures this fixture, so it has to be gone before the fixture is, or a later beep
  // would call into a dead object.
  void TearDown() override {
    MessageBeepHook = nullptr;
    FormatSettings = saved;
    ScSpnEdtTest::TearDown();
  }
  void Focus(TWinControl* c) {
    c->SetFocus();
    winharness::Pump();
  }
  // Sends one key for each byte, so the text has to be plain ASCII.
  void Type(const char* text) {
    for (const char* p = text; *p; ++p) QTest::keyClick(WidgetOf(edit), *p);
  }
  TScSpinEdit* edit = nullptr;
  TEdit* other = nullptr;
  TFormatSettings saved;
  int beeps = 0;
  int changes = 0;
  // Steps made by keys and by the wheel are recorded here too, as the button of the same
  // direction.
  std::vector<TSpinButtonType> clicked;
};

TEST_F(SpinEditTest, TheRangeHoldsWhenSetAndWhenTheFocusLeaves) {
  EXPECT_EQ(edit->Text(), "0");  // a new spin edit shows 0
  edit->SetMin(1);
  edit->SetMax(18);
  struct Case {
    double set;
    const char* shown;
  };
  for (const Case& c : {Case{25, "18"}, Case{0, "1"}, Case{7, "7"}}) {
    edit->SetValue(c.set);
    EXPECT_EQ(edit->Text(), c.shown) << c.set;
  }
  edit->SetAllowKeyEdit(true);
  winharness::ShowAndWait(form);
  Focus(edit);
  // Everything is selected so that the typing replaces the 7 instead of adding to it.
  edit->SelectAll();
  Type("25");
  EXPECT_EQ(edit->Text(), "25");  // typing is free; leaving applies the range
  Focus(other);
  EXPECT_EQ(edit->Text(), "18");
  EXPECT_EQ(edit->GetIntValue(), 18);

  edit->SetMin(0);
  edit->SetMax(0);  // no range without CheckRange
  edit->SetValue(-2500);
  EXPECT_EQ(edit->Text(), "-2500");
  edit->SetCheckRange(true);
  edit->SetValue(-2500);
  EXPECT_EQ(edit->Text(), "0");
}

TEST_F(SpinEditTest, DecimalsUseTheLocalesSeparatorAndIntegersOnlyRounds) {
  edit->SetIntegersOnly(false);
  edit->SetDecimals(2);
  edit->SetValue(1.5);
  EXPECT_EQ(edit->Text(), "1,50");
  EXPECT_DOUBLE_EQ(edit->GetValue(), 1.5);
  FormatSettings.DecimalSeparator = U'.';
  // The separator is looked up when the value is shown, so a change of FormatSettings takes effect
  // with the next SetValue.
  edit->SetValue(1.25);
  EXPECT_EQ(edit->Text(), "1.25");
  edit->SetValue(1.5);
  // Switching to integers rewrites the value already there: 1,5 becomes 2 and the decimals drop to
  // 0.
  edit->SetIntegersOnly(true);
  EXPECT_EQ(edit->Decimals(), 0);
  EXPECT_EQ(edit->Text(), "2");
}

TEST_F(SpinEditTest, AVetoedStepChangesNothingButSetValueStillDoes) {
  int asked = 0;
  edit->OnChanging = [&](TObject*, bool& ok) {
    ++asked;
    ok = false;
  };
  winharness::ShowAndWait(form);
  Focus(edit);
  changes = 0;
  Press(edit->GetButton(sbUp));
  Release(edit->GetButton(sbUp));
  winharness::Key(edit, Qt::Key_Up);
  winharness::Key(edit, Qt::Key_PageDown);
  edit->Perform(WM_MOUSEWHEEL, MAKELONG(0, 120), 0);
  // One question each for the button, Up, PageDown and the wheel. Min and Max are both 0, which
  // sets no bounds, so it is the veto that holds the text at 0.
  EXPECT_EQ(asked, 4);
  EXPECT_EQ(edit->Text(), "0");
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(clicked.empty());
  edit->SetValue(5);
  EXPECT_EQ(edit->Text(), "5");
  EXPECT_EQ(asked, 4);
}

TEST_F(SpinEditTest, WithoutKeyEditingTypingBeepsAndTheArrowsStillStep) {
  edit->SetValue(3);
  winharness::ShowAndWait(form);
  Focus(edit);
  QTest::keyClick(WidgetOf(edit), Qt::Key_End);
  // Cleared after End, so that only the four keys below are counted. Three of them would change
  // the text and beep; Home only moves the caret.
  beeps = 0;
  Type("5");
  QTest::keyClick(WidgetOf(edit), Qt::Key_Backspace);
  QTest::keyClick(WidgetOf(edit), Qt::Key_Home);
  QTest::keyClick(WidgetOf(edit), Qt::Key_Delete);
  EXPECT_EQ(beeps, 3);
  EXPECT_EQ(edit->Text(), "3");
  struct Step {
    Qt::Key key;
    const char* shown;
  };
  for (const Step& s : {Step{Qt::Key_Up, "4"}, Step{Qt::Key_Down, "3"}, Step{Qt::Key_PageUp, "13"},
                        Step{Qt::Key_PageDown, "3"}}) {
    winharness::Key(edit, s.key);
    EXPECT_EQ(edit->Text(), s.shown) << QTest::toString(s.key);
  }
  edit->Perform(WM_MOUSEWHEEL, MAKELONG(MK_CONTROL, 120), 0);
  EXPECT_EQ(edit->Text(), "13");
  edit->Perform(WM_MOUSEWHEEL, MAKELONG(0, static_cast<WORD>(-120)), 0);
  EXPECT_EQ(edit->Text(), "12");
  // Six steps in all, four by key and two by wheel, each reported as a click although no button
  // was pressed.
  EXPECT_EQ(clicked, (std::vector<TSpinButtonType>{sbUp, sbDown, sbUp, sbDown, sbUp, sbDown}));
  EXPECT_EQ(beeps, 3);

  // With key editing on, the same keys edit the text.
  edit->SetAllowKeyEdit(true);
  QTest::keyClick(WidgetOf(edit), Qt::Key_End);
  Type("5");
  QTest::keyClick(WidgetOf(edit), Qt::Key_Backspace);
  QTest::keyClick(WidgetOf(edit), Qt::Key_Backspace);
  // Typing turned 12 into 125, and two backspaces leave 1.
  EXPECT_EQ(edit->Text(), "1");
  EXPECT_EQ(beeps, 3);
}

TEST_F(SpinEditTest, HoldingTheUpButtonStepsAfter400MsAndEvery100AskingEachTime) {
  int asked = 0;
  // The handler leaves its flag untouched and the steps go ahead, so the answer is yes unless a
  // handler says no.
  edit->OnChanging = [&](TObject*, bool&) { ++asked; };
  winharness::ShowAndWait(form);
  Press(edit->GetButton(sbUp));
  clock.Advance(399);
  EXPECT_EQ(edit->Text(), "0");
  clock.Advance(201);
  // The clock stands at 600: repeats at 400, 500 and 600 made three steps, and the release makes
  // the fourth.
  EXPECT_EQ(edit->Text(), "3");
  Release(edit->GetButton(sbUp));
  EXPECT_EQ(edit->Text(), "4");
  EXPECT_EQ(asked, 4);
}

TEST_F(SpinEditTest, ABlankFieldAndTextThatIsNoNumber) {
  edit->SetMin(2);
  edit->SetAllowKeyEdit(true);
  edit->SetText("");
  EXPECT_DOUBLE_EQ(edit->GetValue(), 2);  // reading an empty field writes Min into it
  EXPECT_EQ(edit->Text(), "2");
  edit->SetText("abc");
  EXPECT_DOUBLE_EQ(edit->GetValue(), 2);

  edit->SetAllowBlank(true);
  edit->SetBlankValue(-1);
  edit->SetText("");
  // The blank value is returned as it is, though -1 lies below the Min of 2, and reading it leaves
  // the field empty.
  EXPECT_DOUBLE_EQ(edit->GetValue(), -1);
  EXPECT_EQ(edit->Text(), "");
  winharness::ShowAndWait(form);
  Focus(edit);
  // Leaving the field applies the range to a number, but with AllowBlank an empty field is not
  // filled with Min.
  Focus(other);
  EXPECT_EQ(edit->Text(), "");
}

TEST_F(SpinEditTest, GetIntValueClampsAndSaturatesBeforeRounding) {
  edit->SetIntegersOnly(false);
  edit->SetAllowKeyEdit(true);
  struct Case {
    double min, max;
    const char* text;
    int want;
  };
  // Halves go to the even neighbour, so 2,5 gives 2 and 3,5 gives 4. Without a range, numbers too
  // large for an int stop at INT_MAX or INT_MIN; with 1 to 18 the range cuts them to 18. The bound
  // has to come before the conversion, because turning a double outside int's range into an int is
  // undefined in C++.
  const Case cases[] = {
      {0, 0, "2,5", 2},          {0, 0, "3,5", 4},         {0, 0, "99999999999", INT_MAX},
      {0, 0, "-1e30", INT_MIN},  {1, 18, "99999999999", 18}, {1, 18, "1e30", 18},
  };
  for (const Case& c : cases) {
    edit->SetMin(c.min);
    edit->SetMax(c.max);
    edit->SetText(c.text);
    EXPECT_EQ(edit->GetIntValue(), c.want) << c.text;
  }
}

TEST_F(SpinEditTest, AReadOnlyFieldBeepsOnEveryStep) {
  edit->SetReadOnly(true);
  edit->IncValue(1);
  edit->DecValue(1);
  EXPECT_EQ(beeps, 2);
  EXPECT_EQ(edit->Text(), "0");
}

TEST_F(SpinEditTest, ButtonsSitAtTheRightEdgeAndATooLowFieldGrows) {
  edit->SetIntegersOnly(false);
  edit->SetDecimals(2);
  edit->SetValue(1.5);
  QImage img = Shot("sc_spinedit");
  TScSpinButtons* b = edit->SpinButtons();
  // Both arrows show inside the field, and no text runs under the buttons.
  auto ink = [&](TControl* c, TColor colour) {
    int n = 0;
    for (int x = 0; x < c->Width(); ++x)
      for (int y = 0; y < c->Height(); ++y) n += At(img, c, x, y) == colour;
    return n;
  };
  EXPECT_GT(ink(edit->GetButton(sbUp), clBlack), 10);
  EXPECT_GT(ink(edit->GetButton(sbDown), clBlack), 10);
  EXPECT_LE(b->Left() + b->Width(), edit->ClientWidth());
  // A point eight pixels in from the right end of the text area, at mid height, where the last
  // digit should be. The same colour in the buttons' first column would mean that the text runs
  // under them.
  const TColor text = At(img, edit, edit->GetEditRect().Right - 8, edit->ClientHeight() / 2);
  EXPECT_NE(text, ColorToRGB(clWindow));  // "1,50" ends right before the buttons
  for (int y = 0; y < b->Height(); ++y) EXPECT_NE(At(img, b, 0, y), text);

  auto* low = Place<TScSpinEdit>(form, form, 20, 60, 60, 6);
  // The height of 6 asked for is too low for the font, so the field takes the font's least height
  // instead.
  EXPECT_EQ(low->Height(), GetMinFontHeight(low->Font()));
}

}  // namespace

namespace {

TEST(ScSpnEdtDescription, TheControlsComeFromADescriptionAndGoBackIntoOne) {
  RegisterScClasses();
  const char* text = R"(object Settings: TForm
  Left = 0
  Top = 0
  Width = 300
  Height = 200
  object ComPortScSpinEdit: TScSpinEdit
    Left = 10
    Top = 10
    Width = 47
    Height = 21
    Max = 16
    Min = 1
    Value = 3
  end
  object AngleScSpinEdit: TScSpinEdit
    Left = 10
    Top = 40
    Width = 80
    Height = 21
    AllowBlank = True
    AllowKeyEdit = True
    Max = 1000000
    Min = -1000000
    FlatButtonParentColor = False
    FlatButtonColor = clRed
  end
  object MoveUpButton: TScRapidFireButton
    Left = 10
    Top = 70
    Width = 23
    Height = 22
    InitialDelay = 300
  end
  object Spinner: TScSpinner
    Left = 10
    Top = 100
    Max = 20
    Value = 12
  end
  object Buttons: TScSpinButtons
    Left = 100
    Top = 100
    Direction = sdLeftRight
    FocusControl = AngleScSpinEdit
  end
end
)";
  TForm root(nullptr);
  ReadComponentText(text, "settings.form", &root);
  auto* port = dynamic_cast<TScSpinEdit*>(root.FindComponent("ComPortScSpinEdit"));
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(port->GetIntValue(), 3);
  EXPECT_EQ(port->Max(), 16);
  auto* angle = dynamic_cast<TScSpinEdit*>(root.FindComponent("AngleScSpinEdit"));
  ASSERT_NE(angle, nullptr);
  EXPECT_TRUE(angle->AllowBlank());
  EXPECT_EQ(angle->GetFlatButtonColor(), clRed);
  auto* rapid = dynamic_cast<TScRapidFireButton*>(root.FindComponent("MoveUpButton"));
  ASSERT_NE(rapid, nullptr);
  EXPECT_EQ(rapid->InitialDelay(), 300);
  // The description sets only InitialDelay, so the delay between repeats keeps its default.
  EXPECT_EQ(rapid->Delay(), 100);
  auto* spinner = dynamic_cast<TScSpinner*>(root.FindComponent("Spinner"));
  ASSERT_NE(spinner, nullptr);
  EXPECT_EQ(spinner->Value(), 12);
  auto* buttons = dynamic_cast<TScSpinButtons*>(root.FindComponent("Buttons"));
  ASSERT_NE(buttons, nullptr);
  EXPECT_EQ(buttons->Direction(), sdLeftRight);
  // The text holds only a name; reading turns it into a pointer to the edit in the same form.
  EXPECT_EQ(buttons->FocusControl(), angle);

  const String back = WriteComponentText(&root);
  EXPECT_NE(back.find("FlatButtonColor = clRed"), String::npos) << back;
  EXPECT_EQ(back.find("object UpRight"), String::npos);  // the inner buttons are not written
  EXPECT_NE(back.find("InitialDelay = 300"), String::npos);
  EXPECT_NE(back.find("FocusControl = AngleScSpinEdit"), String::npos);
  // The first edit keeps its parent's button colour: none written for it.
  EXPECT_EQ(back.find("FlatButtonColor"), back.rfind("FlatButtonColor"));
}

}  // namespace
