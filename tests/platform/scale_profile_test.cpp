// Scaling by M/D, the reading order handed down, the palette answered for
// a true-colour display, and the "intl" profile section.
#include "platform/runtime/formfile.h"
#include "platform/runtime/profile.h"
#include "platform/visual/stdctrls.h"
#include "tests/platform/winharness.h"

using namespace winharness;

class ScaleTest : public FormTest {};

TEST_F(ScaleTest, ChangeScaleScalesPlacesSizesOwnFontsAndChildren) {
  auto* box = Place<TGroupBox>(form, form, 10, 20, 200, 100);
  auto* inner = Place<TEdit>(form, box, 5, 15, 101, 23);
  box->Font()->SetHeight(-12);  // its own font
  // The multiplier comes first: 10 * 3 / 2 = 15 for Left and -12 * 3 / 2 = -18 for the font
  // height, whose sign is kept.
  box->ChangeScale(3, 2);
  EXPECT_EQ(box->Left(), 15);
  EXPECT_EQ(box->Top(), 30);
  EXPECT_EQ(box->Width(), 300);
  EXPECT_EQ(box->Height(), 150);
  EXPECT_EQ(box->Font()->Height(), -18);
  EXPECT_EQ(inner->Left(), 8);  // 7.5 rounds up
  // 101 * 3 / 2 = 151.5 gives 152, and the height 23 * 3 / 2 = 34.5 gives 35, so halves go up for
  // sizes too.
  EXPECT_EQ(inner->Width(), 152);
  EXPECT_EQ(inner->Height(), 35);
  // Scaling must not give the child a font of its own; it goes on following the box.
  EXPECT_TRUE(inner->ParentFont());
  box->ChangeScale(1, 0);  // no scale rather than a division by zero
  EXPECT_EQ(box->Width(), 300);
}

TEST_F(ScaleTest, BiDiModeIsHandedDownAndPaletteIsNone) {
  auto* box = Place<TGroupBox>(form, form, 10, 20, 200, 100);
  auto* own = Place<TEdit>(form, box, 5, 15, 100, 23);
  auto* follows = Place<TEdit>(form, box, 5, 45, 100, 23);
  // Setting a mode explicitly cuts the control loose from its parent, even when the value is the
  // one it already had.
  own->SetBiDiMode(bdLeftToRight);
  EXPECT_FALSE(own->ParentBiDiMode());
  box->SetBiDiMode(bdRightToLeft);
  EXPECT_EQ(follows->BiDiMode(), bdRightToLeft);
  EXPECT_TRUE(follows->ParentBiDiMode());
  EXPECT_EQ(own->BiDiMode(), bdLeftToRight);
  // Following the parent again takes over the parent's present mode at once, not only at its next
  // change.
  own->SetParentBiDiMode(true);
  EXPECT_EQ(own->BiDiMode(), bdRightToLeft);
  // The mode alone does not switch the reading order: this stays false although the control's mode
  // is bdRightToLeft.
  EXPECT_FALSE(follows->UseRightToLeftReading());
  EXPECT_EQ(form->GetPalette(), nullptr);
  EXPECT_FALSE(form->PaletteChanged(true));
}

TEST(Profile, IntlSectionAnswersFromTheFormatSettings) {
  // FormatSettings is global, so it is put back at the end to keep later tests unaffected.
  TFormatSettings saved = FormatSettings;
  FormatSettings = TFormatSettings{};
  FormatSettings.DecimalSeparator = U',';
  FormatSettings.ShortDateFormat = "yyyy-mm-dd";
  FormatSettings.ShortTimeFormat = "hh:nn";
  EXPECT_EQ(GetProfileString("intl", "sDecimal", "."), ",");
  // The section name matches without regard to case.
  EXPECT_EQ(GetProfileString("Intl", "sDate", "/"), "-");
  EXPECT_EQ(GetProfileString("intl", "sShortDate", ""), "yyyy-mm-dd");
  // The currency text and the two currency digits come from a default TFormatSettings, as the test
  // sets neither.
  EXPECT_EQ(GetProfileString("intl", "sCurrency", ""), "kr");
  // iDate follows the order of the parts in ShortDateFormat: 2 for year first here, 0 for month
  // first further down. iTime is 1 for the 24-hour format and 0 once the format has AM/PM.
  EXPECT_EQ(GetProfileInt("intl", "iDate", -1), 2);
  EXPECT_EQ(GetProfileInt("intl", "iTime", -1), 1);
  EXPECT_EQ(GetProfileInt("intl", "iCurrDigits", -1), 2);
  EXPECT_EQ(GetProfileString("intl", "sNoSuchKey", "def"), "def");
  // A known key in another section still gives the caller's default.
  EXPECT_EQ(GetProfileInt("windows", "iDate", 7), 7);
  FormatSettings.ShortDateFormat = "m/d/yyyy";
  FormatSettings.ShortTimeFormat = "h:nn AM/PM";
  EXPECT_EQ(GetProfileInt("intl", "iDate", -1), 0);
  EXPECT_EQ(GetProfileInt("intl", "iTime", -1), 0);
  FormatSettings = saved;
}

// The reading order is read from and written to descriptions; a control that
// follows its parent writes none.
TEST_F(ScaleTest, BiDiModeStreamsOnlyWhenTheControlHasItsOwn) {
  const char* text = R"(object Dlg: TForm
  object Name: TEdit
    BiDiMode = bdRightToLeft
    ParentBiDiMode = False
  end
  object Other: TEdit
  end
end
)";
  TForm root(nullptr);
  ReadComponentText(text, "dlg.form", &root);
  auto* name = dynamic_cast<TEdit*>(root.FindComponent("Name"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->BiDiMode(), bdRightToLeft);
  EXPECT_FALSE(name->ParentBiDiMode());
  const String back = WriteComponentText(&root);
  EXPECT_NE(back.find("BiDiMode = bdRightToLeft"), String::npos) << back;
  // The search starts at the second control, and "BiDiMode" is also part of "ParentBiDiMode", so
  // this rules out both properties there.
  EXPECT_EQ(back.find("BiDiMode", back.find("Other")), String::npos) << back;
}
