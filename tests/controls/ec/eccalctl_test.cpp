#include "controls/ec/eccalctl.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/platform/winharness.h"

using namespace winharness;

namespace {

String Stripped(const String& s) {
  size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
  return b == String::npos ? String() : s.substr(b, e - b + 1);
}

// A 200 x 140 calculator as the number edit makes it; '.' as the separator
// so the figures read as in the examples; beeps counted.
class EcCalculator : public FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    saved_ = FormatSettings;
    FormatSettings.DecimalSeparator = U'.';
    MessageBeepHook = [this](UINT) { ++beeps; };
    calc = Place<TEcCalculator>(form, form, 10, 10, 200, 140);
    calc->SetOptions({coShowItemCount});
  }
  void TearDown() override {
    MessageBeepHook = nullptr;
    FormatSettings = saved_;
    FormTest::TearDown();
  }
  void Type(const char* keys) {
    for (const char* p = keys; *p; ++p) {
      char32_t k = static_cast<unsigned char>(*p);
      calc->KeyPress(k);
    }
  }
  String Shown() { return Stripped(calc->DisplayText()); }
  // The tape's written lines, trimmed.
  std::vector<String> Lines() {
    std::vector<String> out;
    TStrings* t = calc->Tape().Tape();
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
  EXPECT_EQ(Lines(), (std::vector<String>{"2 +", "3 =", "002", "5.00 *", String(calc->Tape().LineWidth, '_')}));
  EXPECT_EQ(calc->DisplayText().size(), static_cast<size_t>(calc->Tape().LineWidth));  // right-aligned, two blanks
  EXPECT_EQ(calc->DisplayText().substr(calc->DisplayText().size() - 2), "  ");
  Type("=");  // a second "=" clears
  EXPECT_EQ(Shown(), "0");
  EXPECT_EQ(calc->DisplayValue(), 0);
  Type("4*");
  EXPECT_EQ(Shown(), "4.00");
}

TEST_F(EcCalculator, DivisionByZeroLocksUntilClear) {
  Type("5/0=");
  EXPECT_EQ(Shown(), "******");
  EXPECT_EQ(beeps, 1);
  Type("+-*");
  EXPECT_EQ(beeps, 4);  // every key beeps while locked
  EXPECT_EQ(Shown(), "******");
  char32_t esc = 27;
  calc->KeyPress(esc);
  EXPECT_EQ(Shown(), "0");
  Type("7*6=");
  EXPECT_EQ(Shown(), "42.00");
}

TEST_F(EcCalculator, EntryKeys) {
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
    calc->SetDecimals(c.decimals);
    calc->PressButton(cbClear);
    Type(c.keys);
    EXPECT_EQ(Shown(), c.shown);
  }
}

TEST_F(EcCalculator, ChangeSignOnAnEmptyEntryMakesTheNextNumberNegative) {
  calc->PressButton(cbClearEntry);
  calc->PressButton(cbChangeSign);
  EXPECT_EQ(Shown(), "0.00");
  Type("8+2=");
  EXPECT_EQ(Shown(), "-6.00");
}

TEST_F(EcCalculator, PushedOperandStartsAChain) {
  calc->PressButton(cbClear);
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
  EXPECT_EQ(equal.Bottom, calc->ClientHeight() - 4);
  EXPECT_GT(seven.Top, calc->DisplayText().empty() ? 0 : 20);
  for (TEcCalculatorButton b : {cb7, cbAdd, cb2, cbEqual}) {
    TRect r = calc->ButtonRect(b);
    auto [w, p] = Target(calc, Point((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, p);
    Pump();
  }
  EXPECT_EQ(Stripped(calc->DisplayText()), "9.00");
  QImage img = Grab(calc);
  if (const char* out = getenv("VR_GRAB_DIR")) img.save(QString(out) + "/calculator.png");
  // Button face inside "7", the operator colour somewhere in "+".
  EXPECT_EQ(PixelAt(img, seven.Left + 3, seven.Top + 3), ColorToRGB(clBtnFace));
  const TRect add = calc->ButtonRect(cbAdd);
  bool red = false;
  for (int y = add.Top + 2; y < add.Bottom - 2; ++y)
    for (int x = add.Left + 2; x < add.Right - 2; ++x) red = red || PixelAt(img, x, y) == clRed;
  EXPECT_TRUE(red);
}

TEST_F(EcCalculator, ClipboardAndTextMessages) {
  const String savedClipboard = Clipboard()->AsText();
  Type("12*3=");
  ASSERT_EQ(Shown(), "36.00");
  Type("\x03");  // Ctrl+C: the display as shown, blanks included
  EXPECT_EQ(Clipboard()->AsText(), calc->DisplayText());

  // Pasting starts afresh and types only what a number or operation uses.
  Clipboard()->SetAsText("1 234.5 kr + 0.5 =");
  Type("\x16");  // Ctrl+V
  EXPECT_EQ(Shown(), "1235.00");
  Clipboard()->SetAsText("");
  Type("\x16");  // an empty clipboard changes nothing
  EXPECT_EQ(Shown(), "1235.00");

  // WM_SETTEXT types the text in afresh; WM_GETTEXT reads the display.
  EXPECT_EQ(calc->Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("4/8=")), 1);
  EXPECT_EQ(Shown(), "0.50");
  char buffer[64] = {};
  const LRESULT n = calc->Perform(WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer));
  EXPECT_EQ(String(buffer), calc->DisplayText());
  EXPECT_EQ(n, calc->Perform(WM_GETTEXTLENGTH));

  // Ctrl+M stores the display in the memory.
  WORD key = 'M';
  calc->KeyDown(key, TShiftState{ssCtrl});
  EXPECT_EQ(calc->Memory(), 0.5L);
  Clipboard()->SetAsText(savedClipboard);
}

}  // namespace
