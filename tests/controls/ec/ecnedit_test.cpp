/*
 * Drives a number edit on a form through its keys, its drop-down calculator and its numeric reads
 * and writes. The fixture places a probe edit, switches the global decimal separator to a comma
 * and counts beeps through a hook. The probe makes the key handlers callable and normally only
 * counts calculator openings, so a test that needs the real calculator clears countOnly and shows
 * the form before opening it. From there the calculator gets its own key presses or real mouse
 * clicks, and the outcome is checked in the edit's text, focus and popup state.
 */
#include "controls/ec/ecnedit.h"

#include <gtest/gtest.h>

#include "controls/ec/ecedit.h"
#include "controls/ec/ecexcpt.h"
#include "controls/ec/ectmedit.h"
#include "tests/platform/winharness.h"

using namespace winharness;

namespace {

// Counts where the calculator would open and lets the test press keys.
class ProbeNumberEdit : public TEcNumberEdit {
public:
  using TEcNumberEdit::TEcNumberEdit;
  int opened = 0;
  bool countOnly = true;  // false: really open the calculator
  // KeyPress can change its argument, so the returned value tells what became of the key: the same
  // character if it was let through, 0 if the edit swallowed it.
  char32_t Press(char32_t k) {
    KeyPress(k);
    return k;
  }
  // Works like Press for virtual keys: 0 means that the edit used the key itself, as it does for
  // Alt+Down.
  WORD Down(WORD k, TShiftState s) {
    KeyDown(k, s);
    return k;
  }

protected:
  // The count goes up on each call, even when the real opening follows. While countOnly is true no
  // calculator appears, so a test can press several operator keys in a row and count the attempts.
  void PopupOpen() override {
    ++opened;
    if (!countOnly) TEcNumberEdit::PopupOpen();
  }
};

// A number edit on a form, Swedish decimal comma, beeps counted.
class EcNumberEdit : public FormTest {
protected:
  // FormatSettings is global, so the whole record is saved before the separator is changed and is
  // put back in TearDown.
  void SetUp() override {
    FormTest::SetUp();
    saved_ = FormatSettings;
    FormatSettings.DecimalSeparator = U',';
    MessageBeepHook = [this](UINT) { ++beeps; };
    edit = Place<ProbeNumberEdit>(form, form, 10, 10, 120, 24);
  }
  // The hook captures this fixture, so it has to be cleared before the fixture goes away; a later
  // beep would otherwise write to a dead counter.
  void TearDown() override {
    MessageBeepHook = nullptr;
    FormatSettings = saved_;
    FormTest::TearDown();
  }
  TFormatSettings saved_;
  ProbeNumberEdit* edit = nullptr;
  int beeps = 0;
};

TEST_F(EcNumberEdit, KeyFilter) {
  struct Case {
    const char* text;
    char32_t key;
    bool passes;
    int beeps;
  } cases[] = {
      {"", U'a', false, 1},   {"12", U'Z', false, 1}, {"", U' ', false, 1},   {"", U'7', true, 0},
      {"1", U',', true, 0},   {"1,5", U',', false, 1}, {"1,5", U'.', true, 0}, {"", U'-', true, 0},
      {"1", 8, true, 0},      {"1", 27, true, 0},      {"1,5", 22, true, 0},   {"1", 3, true, 0},
      {"1", 24, true, 0},     {"", U'å', false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " + " + std::to_string(static_cast<unsigned>(c.key)));
    edit->SetText(c.text);
    beeps = 0;
    EXPECT_EQ(edit->Press(c.key), c.passes ? c.key : 0);
    EXPECT_EQ(beeps, c.beeps);
    // None of these keys may open the calculator, not even the minus sign, which here is an
    // ordinary character of the number.
    EXPECT_EQ(edit->opened, 0);
  }
}

TEST_F(EcNumberEdit, OperatorKeysAndAltDownOpenTheCalculatorUnlessReadOnly) {
  edit->SetText("12");
  for (char32_t k : {U'*', U'+', U'/'}) EXPECT_EQ(edit->Press(k), 0u);
  EXPECT_EQ(edit->Down(VK_DOWN, TShiftState{ssAlt}), 0);
  EXPECT_EQ(edit->Down(VK_DOWN, TShiftState{}), VK_DOWN);  // plain Down is left alone
  // Three operator keys and Alt+Down make four; the plain Down in between adds nothing.
  EXPECT_EQ(edit->opened, 4);

  edit->SetReadOnly(true);
  // A read-only edit still swallows the operator keys, without a beep, but the count stays at 4
  // because the opening is never reached.
  for (char32_t k : {U'*', U'+', U'/'}) EXPECT_EQ(edit->Press(k), 0u);
  edit->Down(VK_DOWN, TShiftState{ssAlt});
  EXPECT_EQ(edit->opened, 4);
  EXPECT_EQ(edit->Text(), "12");
  EXPECT_EQ(beeps, 0);
}

// Feeds the keys straight to the calculator's handler, one byte at a time, so the string must be
// plain ASCII. Each key is copied to a local because the handler may change it.
void Keys(TEcCalculator* calc, const char* keys) {
  for (const char* p = keys; *p; ++p) {
    char32_t k = static_cast<unsigned char>(*p);
    calc->KeyPress(k);
  }
}

// The plus key does two things: it opens the calculator on the edit's 12 and leaves an addition
// waiting. The 3 is then the second operand, and "=" writes 12 + 3 = 15 and closes.
TEST_F(EcNumberEdit, PlusOpensTheCalculatorWithAddPendingAndEqualWritesTheResult) {
  ShowAndWait(form);
  edit->countOnly = false;
  edit->SetText("12");
  edit->Press(U'+');
  ASSERT_TRUE(edit->PopupActive());
  TEcCalculator* calc = edit->Calculator();
  EXPECT_EQ(calc->Width(), 200);
  EXPECT_EQ(calc->Height(), 140);
  // Under the edit, three pixels to the left.
  // A window of its own on the screen, under the edit, three pixels to the left.
  EXPECT_TRUE(WidgetOf(calc)->isWindow());
  EXPECT_EQ(Point(calc->Left(), calc->Top()), edit->ClientToScreen(Point(-3, edit->Height() - 4)));
  // The open calculator holds the mouse capture. AClickOutsideOrTabClosesTheCalculator checks that
  // it is given up again on closing.
  EXPECT_EQ(GetCapture(), calc->Handle());
  Keys(calc, "3");
  EXPECT_EQ(edit->Text(), "12");  // nothing written before "="
  Keys(calc, "=");
  EXPECT_FALSE(edit->PopupActive());
  EXPECT_EQ(edit->Text(), "15");
  EXPECT_TRUE(edit->Modified());
  // The caret ends up behind the two digits of "15", with nothing selected.
  EXPECT_EQ(edit->SelStart(), 2);
  EXPECT_EQ(edit->SelLength(), 0);
}

// Alt+Down opens the calculator with no operation waiting, so "=" has nothing to finish: it
// neither closes the calculator nor writes to the edit. Escape closes it, and the 7 is still
// there.
TEST_F(EcNumberEdit, EqualRightAfterOpeningClearsAndEscapeCloses) {
  ShowAndWait(form);
  edit->countOnly = false;
  edit->SetText("7");
  EXPECT_EQ(edit->Down(VK_DOWN, TShiftState{ssAlt}), 0);
  ASSERT_TRUE(edit->PopupActive());
  Keys(edit->Calculator(), "=");
  EXPECT_TRUE(edit->PopupActive());
  EXPECT_EQ(edit->Text(), "7");
  Keys(edit->Calculator(), "\x1b");
  EXPECT_FALSE(edit->PopupActive());
  EXPECT_EQ(edit->Text(), "7");
}

TEST_F(EcNumberEdit, OpensAboveNearTheBottomOfTheWorkArea) {
  const TRect work = Screen->WorkAreaRect();
  // The form starts 150 pixels above the bottom of the work area. The edit lies at least 10 pixels
  // further down and the calculator would begin 20 below its top, which leaves at most 120 pixels
  // for a height of 140.
  form->SetBounds(20, work.Bottom - 150, 300, 100);
  ShowAndWait(form);
  edit->countOnly = false;
  edit->SetText("1");
  edit->Press(U'*');
  ASSERT_TRUE(edit->PopupActive());
  TEcCalculator* calc = edit->Calculator();
  TPoint at = Point(calc->Left(), calc->Top());
  TPoint below = edit->ClientToScreen(Point(-3, edit->Height() - 4));
  // Moving up by 140 plus the edit's height of 24 puts the calculator's lower edge 4 pixels above
  // the edit's top: 20 - 24 = -4. The edit therefore stays uncovered, as the next check confirms.
  EXPECT_EQ(at.Y, below.Y - 140 - edit->Height());
  EXPECT_LE(at.Y + 140, edit->ClientToScreen(Point(0, 0)).Y);
}

// countOnly is off, so the real opening code would run if anything reached it. A calculator that
// has been closed is still returned by Calculator(), so the null at the end shows that none was
// opened at all.
TEST_F(EcNumberEdit, ReadOnlyEditNeverOpens) {
  ShowAndWait(form);
  edit->countOnly = false;
  edit->SetText("42");
  edit->SetReadOnly(true);
  edit->Press(U'+');
  edit->Press(U'/');
  edit->Down(VK_DOWN, TShiftState{ssAlt});
  EXPECT_FALSE(edit->Button()->Enabled());
  Click(edit->Button());
  EXPECT_EQ(edit->Calculator(), nullptr);
  EXPECT_EQ(edit->Text(), "42");
}

// With AllowIncDec set, plus and minus step the value by one and no longer open the calculator or
// type a sign. An empty text counts as 0: plus gives 1, then two minuses give 0 and -1.
TEST_F(EcNumberEdit, IncDecStepsTheValue) {
  edit->AllowIncDec = true;
  edit->SetText("");
  EXPECT_EQ(edit->Press(U'+'), 0u);
  EXPECT_EQ(edit->Text(), "1");
  edit->Press(U'-');
  edit->Press(U'-');
  EXPECT_EQ(edit->Text(), "-1");
  edit->SetReadOnly(true);
  edit->Press(U'+');
  EXPECT_EQ(edit->Text(), "-1");
  EXPECT_EQ(edit->opened, 0);
}

TEST_F(EcNumberEdit, TypedKeysThroughTheWindow) {
  ShowAndWait(form);
  edit->SetFocus();
  Pump();
  // These keys travel through the widget as real key events, not through Press, so the filter is
  // tested together with the insertion of the characters it lets through.
  QTest::keyClicks(WidgetOf(edit), "1a2,3,x");
  Pump();
  EXPECT_EQ(edit->Text(), "12,3");
  EXPECT_EQ(beeps, 3);  // a, the second comma, x
  EXPECT_TRUE(edit->Modified());
}

// Ctrl+A selects the whole text of the library's edits, without a beep at
// the control character the number edit refuses, so what is typed next
// replaces the text.
TEST_F(EcNumberEdit, CtrlASelectsTheWholeTextOfTheLibrarysEdits) {
  auto* time = Place<TEcTimeEdit>(form, form, 10, 40, 120, 24);
  auto* plain = Place<TEcEdit>(form, form, 10, 70, 120, 24);
  const struct {
    const char* name;
    TCustomEdit* control;
    const char* old;
    const char* typed;
  } kinds[] = {{"number", edit, "123", "45"}, {"time", time, "10:00", "11:30"}, {"edit", plain, "gammal", "ny"}};
  for (const auto& k : kinds) k.control->SetText(k.old);
  ShowAndWait(form);
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.name);
    k.control->SetFocus();
    Pump();
    // Placing the caret at 1 drops any selection made when the control got the focus, so a full
    // selection afterwards can only come from Ctrl+A.
    k.control->SetSelStart(1);
    beeps = 0;
    QTest::keyClick(WidgetOf(k.control), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(k.control->SelLength(), static_cast<int>(String(k.old).size()));
    EXPECT_EQ(beeps, 0);
    TypeInto(k.control, k.typed);
    EXPECT_EQ(k.control->Text(), k.typed);
  }
}

// Each text is read four ways, and the throwing getters must fail exactly where the Try versions
// return false. Halves round to the even integer: 2,5 gives 2 and 3,5 gives 4. Spaces and letters
// around digits are skipped, but a minus between digits is an error. The 400 nines exceed what a
// double can hold.
TEST_F(EcNumberEdit, Reads) {
  static const std::string huge(400, '9');
  struct Case {
    const char* text;
    bool ok;
    double value;
    int integer;  // -999: no integer
  } cases[] = {
      {"", false, 0, -999},
      {"abc", false, 0, -999},
      {"1-2", false, 0, -999},
      {"12", true, 12, 12},
      {"2,5", true, 2.5, 2},
      {"3,5", true, 3.5, 4},
      {"-7", true, -7, -7},
      {"1 234 kr", true, 1234, 1234},
      {"3.000.000.000", true, 3e9, -999},  // '.' is not the separator: too big for an integer
      {huge.c_str(), false, 0, -999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    edit->SetText(c.text);
    double v = -1;
    int n = -1;
    EXPECT_EQ(edit->TryGetAsFloat(v), c.ok);
    EXPECT_EQ(edit->TryGetAsInteger(n), c.integer != -999);
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value);
      EXPECT_DOUBLE_EQ(edit->GetAsFloat(), c.value);
    } else {
      EXPECT_THROW(edit->GetAsFloat(), EConvertError);
    }
    if (c.integer != -999) {
      EXPECT_EQ(n, c.integer);
      EXPECT_EQ(edit->GetAsInteger(), c.integer);
    } else {
      EXPECT_THROW(edit->GetAsInteger(), EConvertError);
    }
  }
}

// The integer setter takes a wider type than it accepts: both ends of the 32-bit range go in, one
// step beyond either end throws, and the text keeps its previous value. SetAsString does not check
// for a number, so a lone "-" is stored and only fails when it is read.
TEST_F(EcNumberEdit, Writes) {
  edit->SetAsInteger(12);
  EXPECT_EQ(edit->GetAsInteger(), 12);
  edit->SetAsInteger(70000);
  EXPECT_EQ(edit->Text(), "70000");
  edit->SetAsInteger(-2147483648LL);
  EXPECT_EQ(edit->GetAsInteger(), -2147483647 - 1);
  EXPECT_THROW(edit->SetAsInteger(2147483648LL), EInvalidRangeValue);
  EXPECT_THROW(edit->SetAsInteger(-2147483649LL), EInvalidRangeValue);
  EXPECT_EQ(edit->Text(), "-2147483648");
  edit->SetAsString("-");
  EXPECT_EQ(edit->GetAsString(), "-");
  int n = 0;
  EXPECT_FALSE(edit->TryGetAsInteger(n));
  edit->SetAsFloat(2.25);
  EXPECT_EQ(edit->Text(), "2,25");
}

TEST_F(EcNumberEdit, TheButtonOpensTheCalculatorAndTheEventsFollow) {
  std::vector<String> log;
  edit->OnPopupOpen = [&](TObject*) { log.push_back("open"); };
  edit->OnPopupClose = [&](TObject*) { log.push_back("close"); };
  ShowAndWait(form);
  edit->countOnly = false;
  edit->SetText("4");
  // The button stands inside the edit, 4 pixels short of its right edge.
  EXPECT_EQ(edit->Button()->Left(), edit->Width() - edit->GetButtonWidth() - 4);
  QImage img = Grab(form);
  if (const char* out = getenv("VR_GRAB_DIR")) img.save(QString(out) + "/number_edit.png");
  Click(edit->Button());
  ASSERT_TRUE(edit->PopupActive());
  EXPECT_TRUE(log.empty());  // raised once the opening is over
  Pump();
  EXPECT_EQ(log, (std::vector<String>{"open"}));
  // The button opens the calculator without a waiting operation, so the operator is typed in the
  // calculator itself: 4 * 3 = 12.
  Keys(edit->Calculator(), "*3=");
  EXPECT_EQ(edit->Text(), "12");
  EXPECT_FALSE(edit->PopupActive());
  // The close event is also raised from the message loop, so the log is complete only after
  // another Pump.
  Pump();
  EXPECT_EQ(log, (std::vector<String>{"open", "close"}));
}

TEST_F(EcNumberEdit, AClickOutsideOrTabClosesTheCalculator) {
  auto* next = Place<TEdit>(form, form, 10, 200, 120, 24);
  ShowAndWait(form);
  edit->countOnly = false;
  edit->SetText("5");

  // A click elsewhere on the form only closes it; one in the edit closes it
  // and leaves the focus there.
  edit->Press(U'+');
  ASSERT_TRUE(edit->PopupActive());
  Click(next);
  Pump();
  EXPECT_FALSE(edit->PopupActive());
  // Closing hides the calculator but keeps the object, which is why it can still be asked for its
  // handle and opened again below.
  EXPECT_FALSE(edit->Calculator()->Visible());
  EXPECT_NE(GetCapture(), edit->Calculator()->Handle());
  EXPECT_EQ(edit->Text(), "5");
  edit->Press(U'+');
  ASSERT_TRUE(edit->PopupActive());
  Click(edit);
  Pump();
  EXPECT_FALSE(edit->PopupActive());
  EXPECT_TRUE(edit->Focused());

  // Tab closes it and the focus goes on from the edit.
  edit->Press(U'+');
  ASSERT_TRUE(edit->PopupActive());
  Key(edit->Calculator(), Qt::Key_Tab);
  Pump(6);
  EXPECT_FALSE(edit->PopupActive());
  EXPECT_FALSE(edit->Focused());
  EXPECT_EQ(edit->Text(), "5");
}

}  // namespace
