// Edit masks: the mask read as the class library writes it, and a mask edit
// typed into by the operator.
#include "platform/visual/mask.h"

#include "platform/visual/stdctrls.h"
#include "tests/platform/winharness.h"

using namespace winharness;

namespace {

struct MaskCase {
  const char* mask;
  const char* text;      // set as Text
  const char* editText;  // what the window shows
  const char* readBack;  // Text read back
};

}  // namespace

TEST(EditMask, TextAndEditTextFollowTheMaskFields) {
  FormatSettings.DateSeparator = U'-';
  FormatSettings.TimeSeparator = U':';
  const MaskCase cases[] = {
      // Literals saved: the text carries them and is read in place.
      {"0000/00/00;1;_", "2026-12-13", "2026-12-13", "2026-12-13"},
      {"0000/00/00;1;_", "2026-1", "2026-1_-__", "2026-1 -  "},
      // Not saved: the text is the entered characters only.
      {"0000/00/00;0;_", "20261213", "2026-12-13", "20261213"},
      {"(999) 000-0000;0;*", "08 5551234", "(08*) 555-1234", "08 5551234"},
      // Case shifting, ended by "<>", and an escaped literal.
      {">LL<>l\\0;1;_", "abC0", "ABC0", "ABC0"},
      {"<LLL;1;_", "SVE", "sve", "sve"},
      // A refused character is left blank; '!' right-aligns a short text.
      {"000;1;_", "1x3", "1_3", "1 3"},
      {"!999;0;_", "7", "__7", "  7"},
      // Time separators come from the locale; '_' is a blank literal.
      {"90:00;1;_", "09:05", "09:05", "09:05"},
      {"00_00;0;_", "1234", "12 34", "1234"},
  };
  for (const MaskCase& c : cases) {
    TEditMaskFormat f(c.mask);
    String edit = f.EditTextOf(c.text);
    EXPECT_EQ(edit, c.editText) << c.mask << " / " << c.text;
    EXPECT_EQ(f.TextOf(edit), c.readBack) << c.mask;
    EXPECT_EQ(FormatMaskText(c.mask, c.text), c.editText) << c.mask;
  }
  EXPECT_EQ(FormatMaskText("", "as is"), "as is");
}

TEST(EditMask, RequiredPlacesDecideWhetherTheEntryIsComplete) {
  TEditMaskFormat f("LL-99-00;1;_");
  EXPECT_EQ(f.FirstInvalid("AB-__-12"), -1);  // optional digits may stay blank
  EXPECT_EQ(f.FirstInvalid("A_-__-12"), 1);
  EXPECT_EQ(f.FirstInvalid("AB-__-1_"), 7);
  EXPECT_EQ(f.FirstInvalid("A1-__-12"), 1);  // a digit where a letter belongs
  EXPECT_EQ(f.NextEditable(2), 3);
  EXPECT_EQ(f.PrevEditable(3), 1);
  EXPECT_TRUE(f.IsLiteral(2));
  EXPECT_EQ(f.EmptyEditText(), "__-__-__");
}

class MaskEditTest : public FormTest {};

TEST_F(MaskEditTest, ADateTypedDigitByDigitSkipsTheLiterals) {
  FormatSettings.DateSeparator = U'-';
  auto* e = Place<TCustomMaskEdit>(form, form, 8, 8, 160, 23);
  e->SetEditMask("0000/00/00;0;_");
  EXPECT_EQ(e->EditText(), "____-__-__");
  EXPECT_EQ(e->Text(), "        ");
  ShowAndWait(form);
  e->SetFocus();
  Pump();
  QTest::keyClick(WidgetOf(e), Qt::Key_Home);
  int beeps = 0;
  MessageBeepHook = [&](UINT) { ++beeps; };
  QTest::keyClicks(WidgetOf(e), "2026x1");
  EXPECT_EQ(beeps, 1);  // the letter is refused
  EXPECT_EQ(e->EditText(), "2026-1_-__");
  EXPECT_EQ(e->SelStart(), 6);
  // Incomplete: the class library's error, the cursor on the blank place.
  try {
    e->ValidateEdit();
    ADD_FAILURE() << "no error";
  } catch (const EDBEditError& err) {
    EXPECT_EQ(err.Message(), MaskEditErrorText());
  }
  EXPECT_EQ(e->SelStart(), 6);
  QTest::keyClicks(WidgetOf(e), "213");
  EXPECT_EQ(e->EditText(), "2026-12-13");
  EXPECT_EQ(e->Text(), "20261213");
  EXPECT_TRUE(e->Modified());
  EXPECT_NO_THROW(e->ValidateEdit());
  // Backspace blanks the place before the cursor, stepping over the literal;
  // the arrows step over literals too.
  QTest::keyClick(WidgetOf(e), Qt::Key_Backspace);
  QTest::keyClick(WidgetOf(e), Qt::Key_Backspace);
  EXPECT_EQ(e->EditText(), "2026-12-__");
  EXPECT_EQ(e->SelStart(), 8);
  QTest::keyClick(WidgetOf(e), Qt::Key_Left);
  EXPECT_EQ(e->SelStart(), 6);
  QTest::keyClick(WidgetOf(e), Qt::Key_Left);
  EXPECT_EQ(e->SelStart(), 5);
  QTest::keyClick(WidgetOf(e), Qt::Key_Left);
  EXPECT_EQ(e->SelStart(), 3);
  QTest::keyClick(WidgetOf(e), Qt::Key_Right);
  EXPECT_EQ(e->SelStart(), 5);
  QTest::keyClick(WidgetOf(e), Qt::Key_Delete);
  EXPECT_EQ(e->EditText(), "2026-_2-__");
  MessageBeepHook = nullptr;

  // Literals saved: Text keeps them; changing the mask keeps the entry.
  e->SetEditMask("0000/00/00;1;_");
  e->SetText("1999-05-01");
  EXPECT_EQ(e->EditText(), "1999-05-01");
  EXPECT_EQ(e->Text(), "1999-05-01");
  e->SetEditMask("");
  EXPECT_EQ(e->Text(), "1999-05-01");
}

TEST_F(MaskEditTest, PasteGoesThroughTheMaskAndEscRestoresTheEntry) {
  FormatSettings.DateSeparator = U'-';
  auto* e = Place<TCustomMaskEdit>(form, form, 8, 8, 160, 23);
  auto* other = Place<TEdit>(form, form, 8, 40, 160, 23);
  e->SetEditMask("0000/00/00;0;_");
  e->SetText("20260101");
  ShowAndWait(form);
  e->SetFocus();
  Pump();
  int beeps = 0;
  MessageBeepHook = [&](UINT) { ++beeps; };
  struct Case {
    const char* clip;
    int selStart, selLength;
    const char* editText;
    int beeps;
  } cases[] = {
      {"19990512", 0, 10, "1999-05-12", 0},  // digits fill the places over the literals
      {"2000-06-30", 0, 10, "2000-06-30", 0},  // the literals pasted along are stepped over
      {"77", 5, 2, "2000-77-30", 0},           // a selection is replaced
      {"12ab", 0, 10, "12__-__-__", 1},        // a refused character ends the paste
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clip);
    Clipboard()->SetAsText(c.clip);
    e->SetSelStart(c.selStart);
    e->SetSelLength(c.selLength);
    QTest::keyClick(WidgetOf(e), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(e->EditText(), c.editText);
    EXPECT_EQ(beeps, c.beeps);
    beeps = 0;
  }
  MessageBeepHook = nullptr;

  // Esc puts back what the edit held when it took the focus; the form does
  // not see that Esc.
  QTest::keyClick(WidgetOf(e), Qt::Key_Escape);
  EXPECT_EQ(e->EditText(), "2026-01-01");
  EXPECT_FALSE(e->Modified());
  other->SetFocus();
  Pump();
  e->SetFocus();
  Pump();
  QTest::keyClicks(WidgetOf(e), "1");
  EXPECT_NE(e->EditText(), "2026-01-01");
  QTest::keyClick(WidgetOf(e), Qt::Key_Escape);
  EXPECT_EQ(e->EditText(), "2026-01-01");
}
