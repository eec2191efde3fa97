/*
 * Drives a calculator control placed on a test form by keys, buttons, mouse, window messages and
 * form text, then reads the outcome back from the display, the tape and grabbed pixels. The
 * fixture swaps the global format settings and the beep hook before each test and puts them back
 * afterwards, so tests don't affect each other. Most input goes straight to KeyPress and needs no
 * visible window; tests that look at pixels or use the mouse first show the form, and pump events
 * after a change before they look. A derived fixture adds a visible tape, and a painting subclass
 * watches buttons go down.
 */
#include "controls/ec/eccalctl.h"

#include <gtest/gtest.h>

#include <vector>

#include "controls/ec/ecregister.h"
#include "platform/runtime/formfile.h"
#include "tests/platform/winharness.h"
#include "tests/support/grab.h"

using namespace winharness;

namespace {

// Trims blanks only, at both ends: "  5.00  " gives b = 2 and e = 5, so four characters from index
// 2. A string of blanks, or an empty one, has no first non-blank; that is tested before e is used,
// so the result is empty.
String Stripped(const String& s) {
  size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
  return b == String::npos ? String() : s.substr(b, e - b + 1);
}

// A 200 x 140 calculator as the number edit makes it; '.' as the separator
// so the figures read as in the examples; beeps counted.
class EcCalculator : public FormTest {
protected:
  // The base set-up has to run first because it provides the form. The settings are copied before
  // the separator is changed, or TearDown would restore the changed value.
  void SetUp() override {
    FormTest::SetUp();
    saved_ = FormatSettings;
    FormatSettings.DecimalSeparator = U'.';
    // The hook is global and captures this fixture, so it must be cleared before the fixture goes
    // away.
    MessageBeepHook = [this](UINT) { ++beeps; };
    calc = Place<TEcCalculator>(form, form, 10, 10, 200, 140);
    calc->SetOptions({coShowItemCount});
  }
  // Undoes SetUp in reverse: the globals go back first, while the fixture and its form still
  // exist.
  void TearDown() override {
    MessageBeepHook = nullptr;
    FormatSettings = saved_;
    FormTest::TearDown();
  }
  // Sends each byte as one key straight to the control, without focus or an event loop, so the
  // result can be read on return. The cast keeps bytes above 127 from turning into huge code
  // points through sign extension. The loop ends at the NUL, so key 0 can't be typed this way.
  void Type(const char* keys) {
    for (const char* p = keys; *p; ++p) {
      char32_t k = static_cast<unsigned char>(*p);
      calc->KeyPress(k);
    }
  }
  String Shown() { return Stripped(calc->DisplayText()); }
  // The tape's written lines, trimmed.
  std::vector<String> Lines() {
    // Empty lines are skipped because a tape is padded with them at the top; a test can then list
    // just what its own keys wrote.
    std::vector<String> out;
    TStrings* t = calc->Tape();
    for (int i = 0; i < t->Count(); ++i)
      if (!t->Strings(i).empty()) out.push_back(Stripped(t->Strings(i)));
    return out;
  }
  TFormatSettings saved_;
  TEcCalculator* calc = nullptr;
  int beeps = 0;
};

TEST_F(EcCalculator, AddingTwoAndThreeShowsTheTotalOnTheTape) {
  Type("2+3=");
  EXPECT_EQ(Shown(), "5.00");
  EXPECT_EQ(calc->DisplayValue(), 5);
  // One finished sum writes five lines: both operands with the key that ended them, the item count
  // asked for by coShowItemCount, the total, and a separator as wide as the tape. The separator
  // has no blanks, so trimming leaves it at full length.
  EXPECT_EQ(Lines(), (std::vector<String>{"2 +", "3 =", "002", "5.00 *", String(calc->CalcTape().LineWidth, '_')}));
  EXPECT_EQ(calc->DisplayText().size(), static_cast<size_t>(calc->CalcTape().LineWidth));  // right-aligned, two blanks
  EXPECT_EQ(calc->DisplayText().substr(calc->DisplayText().size() - 2), "  ");
  Type("=");  // a second "=" clears
  EXPECT_EQ(Shown(), "0");
  EXPECT_EQ(calc->DisplayValue(), 0);
  // An operator ends the entry, so the 4 is shown with the two decimals of a result, while a
  // number still being typed is shown as typed.
  Type("4*");
  EXPECT_EQ(Shown(), "4.00");
}

TEST_F(EcCalculator, DivisionByZeroLocksUntilClear) {
  Type("5/0=");
  EXPECT_EQ(Shown(), "******");
  // The failed division beeps once; the three keys that follow bring the count to 1 + 3 = 4.
  EXPECT_EQ(beeps, 1);
  Type("+-*");
  EXPECT_EQ(beeps, 4);  // every key beeps while locked
  EXPECT_EQ(Shown(), "******");
  // Escape is the way out of the locked state here, and the sum after it shows that nothing of the
  // error is left.
  char32_t esc = 27;
  calc->KeyPress(esc);
  EXPECT_EQ(Shown(), "0");
  Type("7*6=");
  EXPECT_EQ(Shown(), "42.00");
}

TEST_F(EcCalculator, EntryKeys) {
  // With decimals of -2 the point is set from the right, so 123 becomes 1.23. Deleting one digit
  // of "12" leaves "1", deleting both leaves a formatted zero. A second point is ignored and
  // leading zeros are dropped. The percent key takes its share of the first operand: 10% of 2 is
  // 0.2, giving 2.20. "@" is the square root (9 to 3) and "r" the reciprocal (4 to 0.25).
  struct Case {
    int decimals;
    const char* keys;
    const char* shown;
  } cases[] = {
      {-2, "123", "1.23"},
      {2, "12\b", "1"},
      {2, "12\b\b", "0.00"},
      {2, "1.5.2", "1.52"},
      {2, "007", "7"},
      {2, "2+10%=", "2.20"},
      {2, "9@", "3.00"},
      {2, "4r", "0.25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // Set for each case, since the calculator is shared by the whole loop and the -2 of the first
    // case would otherwise carry over. The clear then drops the number and any pending operation
    // of the case before.
    calc->SetDecimals(c.decimals);
    calc->PressButton(cbClear);
    Type(c.keys);
    EXPECT_EQ(Shown(), c.shown);
  }
}

TEST_F(EcCalculator, ChangeSignOnAnEmptyEntryMakesTheNextNumberNegative) {
  calc->PressButton(cbClearEntry);
  // There is no digit to negate yet, so the display stays at 0.00 and the sign waits for the next
  // number: -8 + 2 = -6.
  calc->PressButton(cbChangeSign);
  EXPECT_EQ(Shown(), "0.00");
  Type("8+2=");
  EXPECT_EQ(Shown(), "-6.00");
}

TEST_F(EcCalculator, PushedOperandStartsAChain) {
  calc->PressButton(cbClear);
  // The pushed value takes the place of a typed first number, so the "+" has 12 to work on and the
  // sum is 15.
  calc->PushOperand(12);
  Type("+3=");
  EXPECT_EQ(Shown(), "15.00");
}

}  // namespace

namespace {

TEST_F(EcCalculator, ButtonsAreDrawnAndClickedWithTheMouse) {
  calc->SetOptions({coShowItemCount, coShowMemoryButtons});
  ShowAndWait(form);
  // The five keypad columns right of the memory column, "=" bottom right.
  const TRect seven = calc->ButtonRect(cb7), equal = calc->ButtonRect(cbEqual), mc = calc->ButtonRect(cbMemClear);
  EXPECT_EQ(calc->ButtonCaption(cb7), "7");
  EXPECT_EQ(calc->ButtonCaption(cbDecimal), ".");
  EXPECT_LT(mc.Right, seven.Left);
  // The bottom margin is 4 while the memory column is shown; without that column it is 6, as a
  // later test expects.
  EXPECT_EQ(equal.Bottom, calc->ClientHeight() - 4);
  EXPECT_GT(seven.Top, calc->DisplayText().empty() ? 0 : 20);
  // Clicks 7, +, 2 and = in turn, each in the middle of its rectangle, for a sum of 9. Target
  // turns the client point into the widget to click and a position in it, and the pump lets one
  // click be handled before the next.
  for (TEcCalculatorButton b : {cb7, cbAdd, cb2, cbEqual}) {
    TRect r = calc->ButtonRect(b);
    auto [w, p] = Target(calc, Point((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, p);
    Pump();
  }
  EXPECT_EQ(Stripped(calc->DisplayText()), "9.00");
  QImage img = Grab(calc);
  // The picture is written only when the environment variable is set; the checks don't depend on
  // it.
  if (const char* out = getenv("VR_GRAB_DIR")) img.save(QString(out) + "/calculator.png");
  // Button face inside "7", the operator colour somewhere in "+".
  EXPECT_EQ(PixelAt(img, seven.Left + 3, seven.Top + 3), ColorToRGB(clBtnFace));
  const TRect add = calc->ButtonRect(cbAdd);
  // Where the strokes of the "+" fall depends on the font, so the whole face is searched, less two
  // pixels at each edge, and a single pure red pixel is enough.
  bool red = false;
  for (int y = add.Top + 2; y < add.Bottom - 2; ++y)
    for (int x = add.Left + 2; x < add.Right - 2; ++x) red = red || PixelAt(img, x, y) == clRed;
  EXPECT_TRUE(red);
}

TEST_F(EcCalculator, ClipboardAndTextMessages) {
  // The clipboard is shared with the rest of the session, so its text is kept and put back on the
  // last line. The only ASSERT, which could leave the test early, stands before the first write to
  // the clipboard.
  const String savedClipboard = Clipboard()->AsText();
  Type("12*3=");
  ASSERT_EQ(Shown(), "36.00");
  Type("\x03");  // Ctrl+C: the display as shown, blanks included
  EXPECT_EQ(Clipboard()->AsText(), calc->DisplayText());

  // Pasting starts afresh and types only what a number or operation uses.
  Clipboard()->SetAsText("1 234.5 kr + 0.5 =");
  // The blanks and the "kr" are left out, even though a typed "r" would mean reciprocal. What
  // remains is 1234.5+0.5=, which gives 1235.
  Type("\x16");  // Ctrl+V
  EXPECT_EQ(Shown(), "1235.00");
  Clipboard()->SetAsText("");
  Type("\x16");  // an empty clipboard changes nothing
  EXPECT_EQ(Shown(), "1235.00");

  // WM_SETTEXT types the text in afresh; WM_GETTEXT reads the display.
  EXPECT_EQ(calc->Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("4/8=")), 1);
  EXPECT_EQ(Shown(), "0.50");
  char buffer[64] = {};
  // The buffer size goes in as the limit and the number of characters comes back, without the
  // ending NUL, which is why it can be compared with WM_GETTEXTLENGTH.
  const LRESULT n = calc->Perform(WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer));
  EXPECT_EQ(String(buffer), calc->DisplayText());
  EXPECT_EQ(n, calc->Perform(WM_GETTEXTLENGTH));

  // Ctrl+M stores the display in the memory.
  WORD key = 'M';
  // The shortcut is given as a key code with a shift state, so it goes through KeyDown and not
  // through Type. The display holds 0.5 from the 4/8 above, a value binary floating point stores
  // exactly, so plain equality will do.
  calc->KeyDown(key, TShiftState{ssCtrl});
  EXPECT_EQ(calc->Memory(), 0.5L);
  Clipboard()->SetAsText(savedClipboard);
}

}  // namespace

namespace {

// Records, at every paint, whether a button was drawn sunken (its top-left
// pixel in the shadow colour).
class PaintSpy : public TEcCalculator {
public:
  using TEcCalculator::TEcCalculator;
  // Gathers over all paints until a test clears it, so a button seen sunken in two paints is
  // listed twice.
  std::vector<TEcCalculatorButton> sunken;

protected:
  // The inherited paint must come first, since the check reads back the pixels it has just drawn.
  void Paint() override {
    TEcCalculator::Paint();
    // Walks the button enumeration by number, so cbTape and cbMemSub must stay its first and last
    // drawn buttons, with no gaps between.
    for (int b = cbTape; b <= cbMemSub; ++b) {
      // A button that isn't laid out has an empty rectangle; the width test skips it, so that a
      // pixel belonging to something else isn't taken for its corner.
      const TRect r = ButtonRect(static_cast<TEcCalculatorButton>(b));
      if (r.Right > r.Left && Canvas()->Pixels(r.Left, r.Top) == ColorToRGB(clBtnShadow))
        sunken.push_back(static_cast<TEcCalculatorButton>(b));
    }
  }
};

TEST_F(EcCalculator, AKeyShowsItsButtonPressedWhileItWorks) {
  // A second calculator, placed below the fixture's own, which ends at 150.
  auto* spy = Place<PaintSpy>(form, form, 10, 160, 200, 140);
  ShowAndWait(form);
  // This key travels through the window like a real one, so the control needs the focus, unlike
  // with Type.
  spy->SetFocus();
  Pump();
  // Drops whatever the paints of showing and focusing recorded, leaving just those caused by the
  // key.
  spy->sunken.clear();
  Key(spy, Qt::Key_7);
  Pump();
  // The button is up again once the key has been handled, so a grab afterwards could not show it
  // down. The count of one proves that a paint took place in between, and that there was just one
  // with the button sunken.
  EXPECT_EQ(std::count(spy->sunken.begin(), spy->sunken.end(), cb7), 1);
  EXPECT_EQ(spy->PressedButton(), cbNone);
  const QImage img = Grab(spy);
  const TRect r = spy->ButtonRect(cb7);
  EXPECT_EQ(PixelAt(img, r.Left, r.Top), ColorToRGB(clBtnHighlight));  // raised again

  // A button held with the mouse stays down until it is let go.
  const TRect five = spy->ButtonRect(cb5);
  auto [w, p] = Target(spy, Point((five.Left + five.Right) / 2, (five.Top + five.Bottom) / 2));
  // Press and release are sent apart so that the held state can be looked at in between.
  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, p);
  Pump();
  EXPECT_EQ(spy->PressedButton(), cb5);
  EXPECT_EQ(PixelAt(Grab(spy), five.Left, five.Top), ColorToRGB(clBtnShadow));
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, p);
  Pump();
  EXPECT_EQ(spy->PressedButton(), cbNone);
  EXPECT_EQ(PixelAt(Grab(spy), five.Left, five.Top), ColorToRGB(clBtnHighlight));
  // The 7 from the keyboard and the 5 from the mouse join in one entry, which is still being typed
  // and so has no decimals.
  EXPECT_EQ(Stripped(spy->DisplayText()), "75");
}

TEST_F(EcCalculator, ColourChangesRecolourDisplayTapeAndFont) {
  calc->SetOptions({coShowItemCount, coShowTape});
  ShowAndWait(form);
  EXPECT_EQ(calc->Colors.GetColorScheme(), cscalcCustom);
  calc->Colors.SetColorScheme(cscalcDark);
  Pump();
  EXPECT_EQ(calc->DisplayPanel()->Color(), clBlack);
  EXPECT_EQ(calc->DisplayPanel()->Font()->Color(), clAqua);
  EXPECT_EQ(calc->Font()->Color(), clAqua);
  EXPECT_EQ(calc->CalcTape().TapeColor(), clBlack);
  QImage img = Grab(calc);
  const TRect panel = calc->DisplayPanel()->BoundsRect();
  // Four pixels in from the left is past the panel's edge and well before the right-aligned
  // digits, so the background is read there.
  EXPECT_EQ(PixelAt(img, panel.Left + 4, (panel.Top + panel.Bottom) / 2), clBlack);

  // One colour makes the set custom; the calculator's font colour is the display text's.
  calc->Colors.SetColor(TEcCalcColors::Display, clYellow);
  EXPECT_EQ(calc->Colors.GetColorScheme(), cscalcCustom);
  EXPECT_EQ(calc->DisplayPanel()->Color(), clYellow);
  // The link runs both ways: the scheme above changed the calculator's font, and here the font
  // changes the colour set and, through it, the display.
  calc->Font()->SetColor(clNavy);
  EXPECT_EQ(calc->Colors.GetColor(TEcCalcColors::DisplayTextColor), clNavy);
  EXPECT_EQ(calc->DisplayPanel()->Font()->Color(), clNavy);
}

TEST_F(EcCalculator, BorderAndThreeDLookMakeTheWindowAgain) {
  ShowAndWait(form);
  EXPECT_EQ(calc->ClientWidth(), 200);
  calc->SetBorderStyle(bsSingle);  // a sunken client edge
  Pump();
  EXPECT_EQ(calc->ClientWidth(), 196);
  calc->SetCtl3D(false);  // a plain line, the display framed flat
  Pump();
  EXPECT_EQ(calc->ClientWidth(), 198);
  QImage img = Grab(calc);
  // The leftmost column at half the height lies on the border line itself.
  EXPECT_EQ(PixelAt(img, 0, 70), clBlack);
  EXPECT_EQ(calc->DisplayPanel()->BorderStyle(), bsSingle);
  EXPECT_EQ(calc->DisplayPanel()->BevelOuter(), bvNone);
  // The buttons follow the client area (a margin of 6 without the memory column).
  EXPECT_EQ(calc->ButtonRect(cbEqual).Bottom, calc->ClientHeight() - 6);
}

TEST_F(EcCalculator, SettersOfTheStateAndTheTape) {
  calc->SetOptions({coShowItemCount, coShowMemoryButtons, coShowTape});
  ShowAndWait(form);
  calc->SetMemory(4);
  EXPECT_EQ(calc->Memory(), 4);
  // Setting the operand also puts it on the display, formatted as a result.
  calc->SetOperand(9);
  EXPECT_EQ(calc->Operand(), 9);
  EXPECT_EQ(Shown(), "9.00");
  // The leading blanks of a right-aligned text are dropped when it becomes the entry.
  calc->SetDisplayStr("   12.5");
  EXPECT_EQ(calc->EntryText(), "12.5");

  // Sized from the top edge, the tape takes the change, never below 30.
  const int tape = calc->TapeHeight();
  // Top and height change by the same amount, so the bottom edge stays put; that is what marks a
  // change from the top edge. 20 more pixels go to the tape, and the 100 taken next would bring it
  // below the minimum, so it stops at 30.
  calc->SetBounds(calc->Left(), calc->Top() - 20, calc->Width(), calc->Height() + 20);
  EXPECT_EQ(calc->TapeHeight(), tape + 20);
  calc->SetBounds(calc->Left(), calc->Top() + 100, calc->Width(), calc->Height() - 100);
  EXPECT_EQ(calc->TapeHeight(), 30);
  calc->SetBounds(calc->Left(), calc->Top(), calc->Width(), calc->Height() + 60);  // from the bottom
  EXPECT_EQ(calc->TapeHeight(), 30);

  // The tape font is the display's too; hiding the tape keeps its height.
  calc->TapeFont()->SetSize(12);
  EXPECT_EQ(calc->DisplayPanel()->Font()->Size(), 12);
  EXPECT_EQ(calc->CalcTape().ListBox()->Font()->Size(), 12);
  calc->SetOptions({coShowItemCount});
  EXPECT_FALSE(calc->CalcTape().ListBox()->Visible());
  calc->SetOptions({coShowItemCount, coShowTape});
  EXPECT_TRUE(calc->CalcTape().ListBox()->Visible());
  EXPECT_EQ(calc->CalcTape().ListBox()->Height(), 30);
}

// A larger calculator with a tape of 90 pixels, already on screen, for tests that read line
// rectangles and pixels.
class EcCalculatorTape : public EcCalculator {
protected:
  void SetUp() override {
    EcCalculator::SetUp();
    calc->SetBounds(10, 10, 220, 240);
    calc->SetOptions({coShowItemCount, coShowTape, coShowClearTapeButton, coShowMemoryButtons});
    calc->SetTapeHeight(90);
    ShowAndWait(form);
  }
  // Finds the first line with this text, blanks at the ends aside, so of two equal lines the upper
  // one is returned. The result is -1 when there is none, which a caller must rule out before
  // using it as an index.
  int LineIndex(const String& text) {
    TStrings* t = calc->Tape();
    for (int i = 0; i < t->Count(); ++i)
      if (Stripped(t->Strings(i)) == text) return i;
    return -1;
  }
  TListBox* List() { return calc->CalcTape().ListBox(); }
};

TEST_F(EcCalculatorTape, LinesAreJustifiedAgainWhenTheWidthChanges) {
  Type("2+3=");
  const int before = calc->CalcTape().LineWidth;
  // Only the width changes, so the tape keeps its height and just the line width follows.
  calc->SetBounds(10, 10, 320, 240);
  const int after = calc->CalcTape().LineWidth;
  ASSERT_GT(after, before);
  for (const char* line : {"2 +", "3 =", "5.00 *"}) {
    const String s = calc->Tape()->Strings(LineIndex(line));
    EXPECT_EQ(static_cast<int>(s.size()), after) << line;
    EXPECT_EQ(s.substr(s.size() - std::strlen(line)), line);
  }
  // The separator is filled out to the new width instead of being padded with blanks, or no line
  // of that many underscores would be found.
  EXPECT_EQ(calc->Tape()->Strings(LineIndex(String(after, '_'))), String(after, '_'));
  // The item count stands at the left and is left alone.
  EXPECT_EQ(calc->Tape()->Strings(LineIndex("002")).substr(0, 3), "002");
  calc->SetBounds(10, 10, 220, 240);
  // Narrowing gives back the first length, so the padding added for the wide tape is taken off
  // again.
  EXPECT_EQ(calc->Tape()->Strings(LineIndex("5.00 *")).size(), static_cast<size_t>(before));

  // Ctrl+T empties every line.
  Type("\x14");
  for (int i = 0; i < calc->Tape()->Count(); ++i) EXPECT_EQ(calc->Tape()->Strings(i), "");
}

TEST_F(EcCalculatorTape, NegativeLinesAreRedAndTheUsedUpPaperIsMarked) {
  Type("3-5=");
  Pump();
  const int i = LineIndex("-2.00 *");
  ASSERT_GE(i, 0);
  QImage img = Grab(List());
  const TRect r = List()->ItemRect(i);
  // Client pixels in the grabbed widget image.
  const TPoint c0 = List()->ClientToScreen(Point(0, 0));
  const QPoint w0 = WidgetOf(List())->mapToGlobal(QPoint(0, 0));
  // Item rectangles count from the client area, image pixels from the widget's corner. Taking both
  // origins in screen coordinates gives the shift between them, whatever the border's width.
  const int dx = c0.X - w0.x(), dy = c0.Y - w0.y();
  auto rowHas = [&](const QImage& im, const TRect& row, TColor colour, int fromX) {
    for (int y = row.Top; y < row.Bottom; ++y)
      for (int x = fromX; x < row.Right; ++x)
        if (PixelAt(im, x + dx, y + dy) == colour) return true;
    return false;
  };
  EXPECT_TRUE(rowHas(img, r, clRed, r.Left));
  EXPECT_FALSE(rowHas(img, List()->ItemRect(LineIndex("3 +")), clRed, r.Left));
  // With a paper count of 1 the lines beyond it end on red: the black "5 ="
  // shows red only through that mark, in the right half of its row (the list
  // may be wider than the tape's lines, so not at its very edge).
  const TRect five = List()->ItemRect(LineIndex("5 ="));
  // Checked before the limit is set, so that red found in this row afterwards can come only from
  // the mark.
  EXPECT_FALSE(rowHas(img, five, clRed, five.Left));
  calc->SetMaxPaperCount(1);
  Pump();
  // A new grab is needed, because the first image still shows the list as it was before the limit.
  img = Grab(List());
  EXPECT_TRUE(rowHas(img, five, clRed, five.Left + five.Width() / 2));
  testsupport::SaveGrab(Grab(calc), "calculator_tape");
}

TEST_F(EcCalculatorTape, ADoubleClickedLineBecomesTheOperand) {
  Type("12+30=");
  Pump();
  const int i = LineIndex("12 +");
  ASSERT_GE(i, 0);
  // Scrolls the line into view with one line above it where there is one; index 0 has none, hence
  // the max. The rectangle is read after this, since it moves with the scrolling.
  List()->SetTopIndex(std::max(0, i - 1));
  Pump();
  const TRect r = List()->ItemRect(i);
  QWidget* lw = WidgetOf(List());
  const TPoint s = List()->ClientToScreen(Point(r.Left + 10, (r.Top + r.Bottom) / 2));
  QPoint p = lw->mapFromGlobal(QPoint(s.X, s.Y));
  // QTest delivers to exactly the widget it is given, so the click must go to the child lying
  // under the point, with the point in that child's coordinates. Without such a child the list
  // widget itself is used.
  QWidget* vp = lw->childAt(p) ? lw->childAt(p) : lw;
  p = vp->mapFrom(lw, p);
  // A real double click starts with an ordinary click, so one is sent first.
  QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, p);
  QTest::mouseDClick(vp, Qt::LeftButton, Qt::NoModifier, p);
  Pump();
  EXPECT_EQ(calc->DisplayValue(), 12);
  EXPECT_EQ(calc->EntryText(), "12");
  // The recalled number is both entry and operand, and the focus is back on the calculator, so
  // typing goes on from it: 12 * 2 = 24.
  EXPECT_EQ(calc->Operand(), 12);
  EXPECT_TRUE(calc->Focused());
  Type("*2=");
  EXPECT_EQ(Shown(), "24.00");
}

TEST_F(EcCalculator, ReadFromADescription) {
  // The reader makes objects from class names in the text, so the library's classes have to be
  // registered before it runs.
  RegisterEcLibrary();
  const char* text =
      "object Form1: TForm\n"
      "  object Calc1: TEcCalculator\n"
      "    Left = 4\n    Top = 4\n    Width = 230\n    Height = 220\n"
      "    BorderStyle = bsSingle\n    Decimals = 3\n    MaxPaperCount = 50\n"
      "    Options = [coShowItemCount, coShowTape]\n    TapeHeight = 70\n    TapeSeparatorChar = '='\n"
      "    Colors.ColorScheme = cscalcOcean\n"
      "  end\n"
      "end\n";
  TForm* f = new TForm(nullptr);
  ReadComponentText(text, "calc.form", f);
  auto* c = static_cast<TEcCalculator*>(f->FindComponent("Calc1"));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->BorderStyle(), bsSingle);
  EXPECT_EQ(c->Decimals(), 3);
  EXPECT_EQ(c->MaxPaperCount(), 50);
  EXPECT_EQ(c->TapeHeight(), 70);
  EXPECT_EQ(c->TapeSeparatorChar, U'=');
  EXPECT_EQ(c->Colors.GetColorScheme(), cscalcOcean);
  EXPECT_TRUE(c->Options().Contains(coShowTape));
  EXPECT_EQ(c->About(), "v4.05");
  // The form has no owner, so it is deleted by hand, and it takes the calculator it owns with it.
  delete f;
}

}  // namespace
