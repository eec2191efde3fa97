/*
 * Tests numeric entry at three levels: a numeric field typed into on a form, the picture base that
 * merges digits with a mask, and a grid column that edits numbers in such a field. The form tests
 * type through the widget and then move the focus to a button, since leaving the field is what
 * checks and completes the value. The picture tests use probe classes that replace the data
 * transfer and set the picture directly. The field and picture fixtures change the global
 * separators in EcIntlSup and restore them afterwards. The grid tests follow a value from the
 * application's array into the cell editor and back.
 */
#include "controls/ec/ecnf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "controls/ec/ecdate.h"
#include "controls/ec/ecexcpt.h"
#include "controls/ec/ecmisc.h"
#include "controls/ec/ecregister.h"
#include "platform/runtime/formfile.h"
#include "platform/visual/stdctrls.h"
#include "tests/platform/winharness.h"
#include "tests/support/grab.h"

using namespace winharness;

namespace {

// A form with a controller, a numeric field and a button to leave it for.
class EcNumericField : public FormTest {
protected:
  // EcIntlSup is shared by all fields, so it is copied whole before the separators are fixed to a
  // point and a comma. With that, the expected texts do not depend on the settings of the machine.
  void SetUp() override {
    FormTest::SetUp();
    savedIntl = *EcIntlSup;
    EcIntlSup->DecimalChar = U'.';
    EcIntlSup->CommaChar = U',';
    MessageBeepHook = [this](UINT) { ++beeps; };
    controller = new TEcController(form);
    field = new TEcNumericField(form);
    field->SetParent(form);
    field->SetBounds(10, 10, 150, 25);
    field->SetController(controller);
    other = Place<TButton>(form, form, 10, 60, 80, 25);
  }
  // The beep hook captures this fixture and is therefore cleared before anything else is torn
  // down.
  void TearDown() override {
    MessageBeepHook = nullptr;
    FormTest::TearDown();
    *EcIntlSup = savedIntl;
  }
  // The form has to be visible first, because a control on a hidden form cannot take the focus.
  void Focus() {
    ShowAndWait(form);
    field->SetFocus();
    Pump();
  }
  void Type(const char* keys) {
    QTest::keyClicks(WidgetOf(field), QString::fromUtf8(keys));
    Pump();
  }
  void Press(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    Key(field, k, m);
    Pump();
  }
  // Losing the focus is what makes the field check and reformat its value. The extra pumping lets
  // later messages arrive too, such as an error report or the focus being sent back.
  void Leave() {
    other->SetFocus();
    Pump(5);
  }
  // This is the text as drawn, which can differ from what the field holds: after typing a single 0
  // it is "0" while WorkBuffer is empty.
  String Shown() { return field->GetDisplayString(); }

  TEcIntlSup savedIntl;
  TEcController* controller = nullptr;
  TEcNumericField* field = nullptr;
  TButton* other = nullptr;
  int beeps = 0;
};

// The minus key toggles the sign wherever the typing has got to: 12 becomes -12, then 12, then -12
// again, and the last is the value stored on leaving.
TEST_F(EcNumericField, CalculatorTypingOnAnIntegerPicture) {
  field->SetDataType(nftInteger);
  field->SetPictureMask("iiiiii");
  Focus();
  Type("123");
  EXPECT_EQ(Shown(), "123");
  Press(Qt::Key_Backspace);
  EXPECT_EQ(Shown(), "12");
  Type("-");
  EXPECT_EQ(Shown(), "-12");
  Type("-");
  EXPECT_EQ(Shown(), "12");
  Type("-");
  Leave();
  EXPECT_EQ(field->GetAsInteger(), -12);
  EXPECT_EQ(beeps, 0);
}

// Since the zero never enters the buffer, typing 45 after it gives "45" and not "045". The first
// key after SelectAll replaces the whole number.
TEST_F(EcNumericField, ALeadingZeroShowsButIsNotKeptAndSelectAllIsReplaced) {
  field->SetPictureMask("iiiiii");
  Focus();
  Type("0");
  EXPECT_EQ(Shown(), "0");
  EXPECT_EQ(field->WorkBuffer(), "");
  Type("45");
  EXPECT_EQ(Shown(), "45");
  field->SelectAll();
  Type("7");
  EXPECT_EQ(Shown(), "7");
}

// During editing only the decimals already typed are shown, so "12." and "12.5" appear as they
// are. On leaving, the two places of the picture are filled and 12.5 becomes "12.50".
TEST_F(EcNumericField, FixedDecimalsShowAsTypedAndInFullOnLeaving) {
  field->SetDataType(nftDouble);
  field->SetPictureMask("###.##");
  Focus();
  Type("12");
  EXPECT_EQ(Shown(), "12");
  Type(".");
  EXPECT_EQ(Shown(), "12.");
  Type("5");
  EXPECT_EQ(Shown(), "12.5");
  Leave();
  EXPECT_EQ(Shown(), "12.50");
  EXPECT_DOUBLE_EQ(field->GetAsFloat(), 12.5);
  EXPECT_EQ(beeps, 0);
}

// Three places before the point hold 123. The 4 is dropped with one beep; it neither pushes out a
// digit nor moves into the decimals.
TEST_F(EcNumericField, AFourthIntegerDigitIsRefusedWithABeep) {
  field->SetDataType(nftDouble);
  field->SetPictureMask("###.##");
  Focus();
  Type("1234");
  EXPECT_EQ(Shown(), "123");
  EXPECT_EQ(beeps, 1);
}

// The p at the end of the picture makes a negative amount appear in parentheses without a minus
// sign. Pasting reads the same form back, so "(42)" is stored as -42.
TEST_F(EcNumericField, ParenthesesShowANegativeAmountAndArePasted) {
  field->SetDataType(nftDouble);
  field->SetPictureMask("##########p");
  field->SetAsFloat(-5);
  EXPECT_EQ(Shown(), "(5)");
  Focus();
  Clipboard()->SetAsText("(42)");
  field->SelectAll();
  field->PasteFromClipboard();
  Pump();
  Leave();
  EXPECT_DOUBLE_EQ(field->GetAsFloat(), -42);
}

TEST_F(EcNumericField, CtrlCCopiesTheWholeNumberAsShown) {
  struct Case {
    TNumericDataType type;
    const char* picture;
    double value;
    const char* copied;
  } cases[] = {
      {nftInteger, "iiiiii", 42, "42"},
      {nftDouble, "#####.##", 1234.5, "1234.50"},
      {nftDouble, "##########p", -5, "(5)"},
  };
  for (const Case& c : cases) {
    field->SetDataType(c.type);
    field->SetPictureMask(c.picture);
    // The typed accessors raise EInvalidDataType when they do not suit the field's data type, so
    // the integer case needs a setter of its own.
    if (c.type == nftInteger)
      field->SetAsInteger(static_cast<std::int32_t>(c.value));
    else
      field->SetAsFloat(c.value);
    Focus();
    // Emptying the clipboard first keeps a text copied earlier from passing as the result of this
    // case.
    Clipboard()->SetAsText("");
    field->SelectAll();
    Press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard()->AsText(), c.copied) << c.picture;
    Leave();
  }
}

// The arrows step by one and wrap at both ends of the range -5 to 10: Up from 10 gives -5 and then
// -4, and two steps Down go through -5 back to 10.
TEST_F(EcNumericField, UpAtTheHighEndWrapsToTheLowEnd) {
  field->SetDataType(nftInteger);
  field->SetPictureMask("iiii");
  field->SetOptions({efoArrowIncDec});
  field->SetRangeLoStr("-5");
  field->SetRangeHiStr("10");
  field->SetAsInteger(10);
  Focus();
  Press(Qt::Key_Up);
  EXPECT_EQ(Shown(), "-5");
  Press(Qt::Key_Up);
  EXPECT_EQ(Shown(), "-4");
  Press(Qt::Key_Down);
  Press(Qt::Key_Down);
  EXPECT_EQ(Shown(), "10");
}

TEST_F(EcNumericField, AnUninitializedFieldShowsBlanksUntilEdited) {
  field->SetUninitialized(true);
  // An uninitialized field may still fill its width with spaces, so the comparison is made on the
  // trimmed text.
  EXPECT_EQ(TrimRight(Shown()), "");
  Focus();
  Type("8");
  Leave();
  EXPECT_EQ(Shown(), "8");
}

// Leaving an empty required field calls OnError once, with code 258 and the message, and the focus
// returns to the field although the button was given it.
TEST_F(EcNumericField, ARequiredFieldReportsOnceAndKeepsTheFocus) {
  std::vector<std::pair<WORD, String>> errors;
  field->OnError = [&](TObject*, WORD code, const String& text) { errors.emplace_back(code, text); };
  field->SetOptions({efoInputRequired});
  field->SetUninitialized(true);
  Focus();
  Leave();
  Pump(5);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].first, 258);
  EXPECT_EQ(errors[0].second, "Fältet måste fyllas i");
  EXPECT_TRUE(field->Focused());
  // A second check while the report is pending says nothing more.
  controller->ValidateEntryFields();
  Pump(5);
  EXPECT_EQ(errors.size(), 1u);
}

TEST_F(EcNumericField, RangesAndTypedAccess) {
  field->SetDataType(nftWord);
  // A word ends at 65535. A limit beyond that raises, and the old limit stays in force.
  EXPECT_THROW(field->SetRangeHiStr("70000"), EInvalidRangeValue);
  EXPECT_EQ(field->GetRangeHiStr(), "65535");
  EXPECT_THROW(field->GetAsBoolean(), EInvalidDataType);
  field->SetDataType(nftDouble);
  field->SetPictureMask("######.##");
  EXPECT_THROW(field->GetAsInteger(), EInvalidDataType);
  field->SetAsFloat(2.25);
  EXPECT_DOUBLE_EQ(field->GetAsFloat(), 2.25);
  // Cents are the value times 100: 2.25 gives 225.
  EXPECT_EQ(field->GetAsCents(), 225);
  EXPECT_THROW(field->SetAsString("abc"), EEntryFieldError);
}

// Of the seven options only efoArrowIncDec survives; the rest are silently dropped, with no
// exception. In the second call the two typing modes contradict each other, and overtype must not
// remain.
TEST_F(EcNumericField, OptionsThatDoNotFitANumericFieldAreRemoved) {
  field->SetOptions({efoCaretToEnd, efoForceInsert, efoTrimBlanks, efoRightJustify, efoStripLiterals,
                     efoRightAlign, efoArrowIncDec});
  EXPECT_EQ(field->Options(), TEcEntryFieldOptions{efoArrowIncDec});
  field->SetOptions({efoForceInsert, efoForceOvertype});
  EXPECT_FALSE(field->Options().Contains(efoForceOvertype));
}

// A point near the left edge at half height serves as the background colour. Any other colour in
// the right 40 pixels counts as ink, while the left third must match the background throughout.
// The margins of 4 pixels keep the border out of the comparison.
TEST_F(EcNumericField, TheFieldAsShown) {
  field->SetDataType(nftDouble);
  field->SetPictureMask("#####.##");
  field->SetAsFloat(1234.5);
  ShowAndWait(form);
  const QImage img = Grab(field);
  testsupport::SaveGrab(img, "ec_numeric_field");
  // The digits stand at the right edge: the left third is background only.
  const TColor back = PixelAt(img, 5, img.height() / 2);
  bool inkRight = false;
  for (int x = img.width() - 40; x < img.width() - 4; ++x)
    for (int y = 4; y < img.height() - 4; ++y)
      if (PixelAt(img, x, y) != back) inkRight = true;
  EXPECT_TRUE(inkRight);
  for (int x = 4; x < img.width() / 3; ++x)
    for (int y = 4; y < img.height() - 4; ++y) ASSERT_EQ(PixelAt(img, x, y), back) << x << "," << y;
}

// ---------------------------------------------------------------- the picture base

// A picture field with a given picture, for the merging rules alone.
class PictureProbe : public TEcPictureBase {
public:
  explicit PictureProbe(TComponent* AOwner) : TEcPictureBase(AOwner) {}
  // Sets the base's fields directly. The data type byte holds the field class in its top two bits
  // and the subtype in the lower six. A MaxLen of 0 means the length of the picture. The flags are
  // derived from the picture, so they are worked out last and again on each change of picture.
  void Use(const char32_t* Picture, BYTE SubType, WORD MaxLen = 0) {
    picture_ = Picture;
    maxLength_ = MaxLen ? MaxLen : static_cast<WORD>(picture_.size());
    dataType_ = static_cast<BYTE>((fcPicture << 6) | SubType);
    pbOptimizeInitPictureFlags();
  }
  void SetText(const U32String& T) { text_ = T; }

protected:
  // These overrides do nothing, so typing, validation and stepping cannot influence the merging
  // results.
  void efEdit(TMessage&, WORD) override {}
  WORD efValidateField() override { return 0; }
  void efIncDecValue(bool, double) override {}
  // The data is read and written as a single boolean byte. Putting turns it into Y or N and then
  // lets the base carry on; getting is true only if the text begins with a capital Y, so an empty
  // text reads as false.
  void efTransfer(void* Data, bool Put) override {
    if (Put) {
      text_ = U32String(1, *static_cast<unsigned char*>(Data) ? U'Y' : U'N');
      TEcPictureBase::efTransfer(Data, true);
    } else {
      *static_cast<unsigned char*>(Data) = !text_.empty() && text_[0] == U'Y';
    }
  }
};

class EcPictureBase : public FormTest {
protected:
  // The currency string is fixed along with the separators because merging puts it into the text
  // wherever the picture has a "$".
  void SetUp() override {
    FormTest::SetUp();
    saved = *EcIntlSup;
    EcIntlSup->CurrencyLtStr = "$";
    EcIntlSup->CommaChar = U',';
    EcIntlSup->DecimalChar = U'.';
    field = new PictureProbe(form);
    field->SetParent(form);
  }
  void TearDown() override {
    *EcIntlSup = saved;
    FormTest::TearDown();
  }
  TEcIntlSup saved;
  PictureProbe* field = nullptr;
};

// The result is as long as the picture, ten characters, padded with spaces on the left. The
// currency sign moves up to the first digit and a minus goes before it, so -5 becomes four spaces
// and "-$5.00". Stripping takes out the currency sign and the commas but leaves the leading space
// and the decimal point.
TEST_F(EcPictureBase, MergingAndStrippingNumbers) {
  field->Use(U"$##,###.##", fsubDouble);
  struct Case {
    const char* value;
    const char* merged;
  } cases[] = {
      {"1234.5", " $1,234.50"},
      {"-5", "    -$5.00"},
      {"7", "     $7.00"},
  };
  for (const Case& c : cases) {
    const U32String merged = field->pbMergePicture(ToU32(c.value));
    EXPECT_EQ(FromU32(merged), c.merged) << c.value;
  }
  EXPECT_EQ(FromU32(field->pbStripPicture(ToU32(" $1,234.50"))), " 1234.50");
}

TEST_F(EcPictureBase, LiteralsAndAMissingSeparator) {
  field->Use(U"99-99", fsubString);
  // Positions count from 0, so 2 is the dash in "99-99".
  EXPECT_TRUE(field->pbIsLiteral(2));
  EXPECT_EQ(FromU32(field->pbStripLiterals(U"12-34")), "1234");
  // Without a thousands separator the comma's place is left out of the result: 1234 fills four
  // characters, not the picture's five.
  EcIntlSup->CommaChar = 0;
  field->Use(U"#,###", fsubDouble);
  EXPECT_EQ(FromU32(field->pbMergePicture(U"1234")), "1234");
}

TEST_F(EcPictureBase, PictureFlagsClassEveryPositionOfTheEditText) {
  // Two positions past the picture repeat its last character; beyond the
  // edit text every position reads as a literal.
  field->Use(U"$##,###.##", fsubDouble, 12);
  TEcPictureBase::TPictureFlags flags;
  // 7 is not one of the expected classes, so an entry the call failed to write would show up in
  // the comparison.
  flags.fill(7);
  field->pbGetPictureFlags(flags);
  // In this table 2 marks the currency sign and the comma, 1 a digit position and 0 the decimal
  // point. Entries 10 and 11 repeat the last "#", since the edit text is 12 long against a picture
  // of 10; entries 12 and 13 lie beyond the text.
  const BYTE expected[] = {2, 1, 1, 2, 1, 1, 1, 0, 1, 1, 1, 1, 0, 0};
  for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(flags[i], expected[i]) << i;
  EXPECT_EQ(flags[256], 0);
  // The same array is used again without clearing. Entry 5 was 1 for the longer picture and must
  // now be 0, so old flags may not linger.
  field->Use(U"99-99", fsubString);
  field->pbGetPictureFlags(flags);
  EXPECT_EQ(std::vector<BYTE>(flags.begin(), flags.begin() + 6), (std::vector<BYTE>{1, 1, 0, 1, 1, 0}));
}

// GetAsBoolean gets its answer from the probe's efTransfer, which looks for a capital Y, so the
// lower-case "yes" has to be turned into that on its way in. Any other text, such as "x", simply
// reads as false, whereas asking a boolean field for an integer raises.
TEST_F(EcPictureBase, YesReadsAsTrueAndAnUnknownTypeRaises) {
  field->Use(U"Y", fsubBoolean);
  field->SetAsString("yes");
  EXPECT_TRUE(field->GetAsBoolean());
  field->SetAsString("x");
  EXPECT_FALSE(field->GetAsBoolean());
  EXPECT_THROW(field->GetAsInteger(), EInvalidDataType);
}

// A field that keeps the raw value it is given, for the typed setters alone.
class ValueProbe : public PictureProbe {
public:
  using PictureProbe::PictureProbe;
  // Room for the raw bytes of one value; put records whether a setter got as far as storing
  // something.
  unsigned char stored[16] = {};
  bool put = false;

protected:
  // Bypasses the text entirely. The size follows the current data type but is capped at the
  // buffer, and the buffer is cleared first so that a short value does not keep bytes from a
  // longer one before it.
  void efTransfer(void* Data, bool Put) override {
    const std::size_t size = std::min<std::size_t>(efCalcDataSize(), sizeof stored);
    if (Put) {
      std::memset(stored, 0, sizeof stored);
      std::memcpy(stored, Data, size);
      put = true;
    } else {
      std::memcpy(Data, stored, size);
    }
  }
};

TEST_F(EcPictureBase, TypedSettersStoreNoDateAndRefuseTypesTheyDoNotServe) {
  auto* probe = new ValueProbe(form);
  probe->SetParent(form);
  probe->Use(U"99/99/9999", fsubDate);
  std::int32_t day = 0;
  // A negative date stands for no date and is stored as the day number -1.
  probe->SetAsDateTime(-1.0);
  std::memcpy(&day, probe->stored, sizeof day);
  EXPECT_EQ(day, -1);
  probe->SetAsDateTime(46060.0);  // 2026-02-07
  std::memcpy(&day, probe->stored, sizeof day);
  EXPECT_EQ(day, DateTimeToStDate(46060.0));
  // Needed beside the comparison above, which would also hold if the conversion gave -1 on both
  // sides.
  EXPECT_NE(day, -1);

  struct Case {
    BYTE type;
    bool extendedServed;
  } cases[] = {{fsubReal, false}, {fsubDouble, false}, {fsubSingle, false}, {fsubExtended, true}, {fsubComp, true},
               {fsubLongInt, false}};
  for (const Case& c : cases) {
    probe->Use(U"##########", c.type);
    // Resetting the flag for each case lets the refused types prove that the exception comes
    // before anything is stored. Only the extended and comp types accept this setter; even a
    // double field refuses it.
    probe->put = false;
    if (c.extendedServed) {
      EXPECT_NO_THROW(probe->SetAsExtended(2.5L)) << int(c.type);
      EXPECT_TRUE(probe->put) << int(c.type);
    } else {
      EXPECT_THROW(probe->SetAsExtended(2.5L), EInvalidDataType) << int(c.type);
      EXPECT_FALSE(probe->put) << int(c.type);
    }
  }
  probe->Use(U"##########", fsubDouble);
  probe->SetAsFloat(2.5);
  double d = 0;
  std::memcpy(&d, probe->stored, sizeof d);
  EXPECT_EQ(d, 2.5);
  // 125 cents are stored as 1.25. Both 2.5 and 1.25 are exact in binary, so they can be compared
  // without a tolerance.
  probe->SetAsCents(125);
  std::memcpy(&d, probe->stored, sizeof d);
  EXPECT_EQ(d, 1.25);
}

// Acceptance and case conversion happen in one call. K turns f into F, and A takes ö as a letter
// and stores Ö, while O refuses the digit 8 and 9 refuses a letter.
TEST(EcEntryFieldMask, CaseRulesAndAcceptance) {
  const TEcUserData& user = EcDefaultUserData();
  const TEcIntlSup& intl = *EcIntlSup;
  struct Case {
    char32_t mask, typed, stored;
    bool accepted;
  } cases[] = {
      {U'K', U'f', U'F', true}, {U'O', U'8', U'8', false}, {U'B', U't', U'T', true},
      {U'9', U'a', U'a', false}, {U'A', U'ö', U'Ö', true},   {U'!', U'å', U'Å', true},
  };
  for (const Case& c : cases) {
    // The call writes the converted character back, so it works on a copy. The stored character is
    // compared only for accepted keys.
    char32_t ch = c.typed;
    EXPECT_EQ(EcMaskAccepts(c.mask, ch, 0, user, intl), c.accepted) << char(c.mask);
    if (c.accepted) {
      EXPECT_EQ(ch, c.stored) << char(c.mask);
    }
  }
}

// ---------------------------------------------------------------- descriptions

TEST_F(EcNumericField, ADescriptionsMaximumLengthIsClampedWhileLoading) {
  // The reader creates components from the class names in the text, so the library's classes have
  // to be registered first.
  RegisterEcLibrary();
  const String text =
      "object F: TForm\n"
      "  object N: TEcNumericField\n"
      "    DataType = nftWord\n"
      "    MaxLength = 300\n"
      "  end\n"
      "end\n";
  auto* loaded = new TForm(nullptr);
  ReadComponentText(text, "test.form", loaded);
  auto* n = dynamic_cast<TEcNumericField*>(loaded->FindComponent("N"));
  ASSERT_NE(n, nullptr);
  // 300 is brought down to 255 without an exception, and the rest of the description still loads.
  EXPECT_EQ(n->MaxLength(), 255);
  EXPECT_EQ(n->DataType(), nftWord);
  // The form was created without an owner, so the test has to delete it.
  delete loaded;
}

}  // namespace

// ---------------------------------------------------------------- the grid's numeric cell

#include "controls/ec/ectcnum.h"
#include "tests/controls/ec/ectable_fixture.h"

namespace {

// The two bytes in the password character of N are the UTF-8 form of ö and must arrive as the one
// character U+00F6. D sets neither property and so shows the defaults, a space and an asterisk.
TEST_F(EcNumericField, PadAndPasswordCharactersComeFromADescriptionAndGoBack) {
  RegisterEcLibrary();
  const String text =
      "object F: TForm\n"
      "  object N: TEcNumericField\n"
      "    PadChar = '_'\n"
      "    PasswordChar = '\xC3\xB6'\n"
      "  end\n"
      "  object C: TEcTCNumericField\n"
      "    PadChar = '.'\n"
      "    PasswordChar = '#'\n"
      "  end\n"
      "  object D: TEcTCNumericField\n"
      "  end\n"
      "end\n";
  auto* loaded = new TForm(nullptr);
  ReadComponentText(text, "test.form", loaded);
  auto* n = dynamic_cast<TEcNumericField*>(loaded->FindComponent("N"));
  auto* c = dynamic_cast<TEcTCNumericField*>(loaded->FindComponent("C"));
  auto* d = dynamic_cast<TEcTCNumericField*>(loaded->FindComponent("D"));
  ASSERT_TRUE(n && c && d);
  EXPECT_EQ(n->PadChar(), U'_');
  EXPECT_EQ(n->PasswordChar(), U'\u00F6');
  EXPECT_EQ(c->PadChar(), U'.');
  EXPECT_EQ(c->PasswordChar(), U'#');
  EXPECT_EQ(d->PadChar(), U' ');
  EXPECT_EQ(d->PasswordChar(), U'*');
  const String written = WriteComponentText(loaded);
  EXPECT_NE(written.find("PadChar = '_'"), String::npos) << written;
  EXPECT_NE(written.find("PasswordChar = '#'"), String::npos) << written;
  EXPECT_EQ(written.find("PasswordChar = '*'"), String::npos) << written;  // the default stays out
  delete loaded;
}

// A grid whose column 2 holds numbers edited through a numeric cell limited to 0 to 100. Editing
// starts at row 1, where the value is 42.
class NumericCell : public gridtest::GridTest {
protected:
  void SetUp() override {
    Make(6, 5);
    controller = new TEcController(form);
    grid->SetController(controller);
    cell = new TEcTCNumericField(form);
    cell->SetDataType(nftInteger);
    cell->SetPictureMask("iiii");
    cell->SetRangeLo("0");
    cell->SetRangeHi("100");
    cell->OnError = [this](TObject*, WORD code, const String&) { errors.push_back(code); };
    grid->Columns()->SetDefaultCell(2, cell);
    // The grid is given the address of the value itself, so an accepted edit goes straight into
    // numbers. The element type must therefore match the cell's nftInteger. Column 2 is served for
    // rows 1 to 5, the other columns come from the text data, and for row 0 the pointer is left as
    // it was.
    grid->OnGetCellData = [this](TObject*, int r, int c, void*& d, TEcCellDataPurpose) {
      if (c == 2 && r >= 1 && r < 6) d = &numbers[static_cast<size_t>(r)];
      else if (r >= 1 && c >= 1 && r < static_cast<int>(data.size())) d = data[static_cast<size_t>(r)][static_cast<size_t>(c)].data();
    };
    Show();
    grid->SetActiveCell(1, 2);
  }
  TEcController* controller = nullptr;
  TEcTCNumericField* cell = nullptr;
  std::int16_t numbers[6] = {0, 42, 7, 0, 0, 0};
  std::vector<WORD> errors;
};

// 429 fits the four places of the picture, so it can be typed; only the range check on leaving
// stops it, with code 256. The array is untouched by the failed attempt and by Escape.
TEST_F(NumericCell, EscapeRestoresAndAnInvalidValueKeepsTheField) {
  ASSERT_TRUE(grid->StartEditingState());
  Pump();
  auto* ed = dynamic_cast<TEcNumericField*>(cell->GetCellEditor());
  ASSERT_NE(ed, nullptr);
  EXPECT_EQ(ed->GetDisplayString(), "42");
  // The edit begins with all selected: typing replaces the number.
  QTest::keyClicks(WidgetOf(ed), "429");
  Pump();
  EXPECT_EQ(ed->GetDisplayString(), "429");
  // Out of range: Down stays in the field.
  QTest::keyClick(WidgetOf(ed), Qt::Key_Down);
  Pump(5);
  EXPECT_EQ(grid->ActiveRow(), 1);
  EXPECT_EQ(errors, std::vector<WORD>{256});
  // Escape gives back the value the edit began with and leaves the cell.
  controller->ErrorPending = false;
  QTest::keyClick(WidgetOf(ed), Qt::Key_Escape);
  Pump(5);
  EXPECT_EQ(numbers[1], 42);
  EXPECT_FALSE(grid->InEditingState());
}

// 17 lies within 0 to 100, so Down stores it in row 1 before the grid moves to row 2.
TEST_F(NumericCell, AValidValueIsStoredAndDownMovesOn) {
  ASSERT_TRUE(grid->StartEditingState());
  Pump();
  auto* ed = dynamic_cast<TEcNumericField*>(cell->GetCellEditor());
  ASSERT_NE(ed, nullptr);
  ed->SelectAll();
  QTest::keyClicks(WidgetOf(ed), "17");
  Pump();
  QTest::keyClick(WidgetOf(ed), Qt::Key_Down);
  Pump(5);
  EXPECT_EQ(grid->ActiveRow(), 2);
  EXPECT_EQ(numbers[1], 17);
}

}  // namespace
