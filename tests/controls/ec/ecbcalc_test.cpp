#include "controls/ec/ecbcalc.h"

#include <gtest/gtest.h>

#include "controls/ec/ecregister.h"
#include "platform/runtime/formfile.h"
#include "tests/platform/winharness.h"
#include "tests/support/grab.h"

using namespace winharness;

namespace {

class EcBorderedNumberEdit : public FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    form->SetBounds(300, 100, 400, 300);  // room on the left for a right-anchored calculator
    form->SetColor(clBtnFace);
    edit = Place<TEcBorderedNumberEdit>(form, form, 20, 20, 120, 21);
  }
  TEcBorderedNumberEdit* edit = nullptr;
};

TEST_F(EcBorderedNumberEdit, AFreshOneShowsOnlyALineUnderTheField) {
  ShowAndWait(form);
  Pump();
  QImage img = Grab(edit);
  testsupport::SaveGrab(img, "ecbcalc_bordered");
  const int w = img.width(), h = img.height();
  ASSERT_EQ(h, 21);
  int bottom = 0, elsewhere = 0;
  for (int x = 0; x < w - 2; ++x) bottom += PixelAt(img, x, h - 1) == clBlack;
  for (int y = 0; y < h - 3; ++y) elsewhere += PixelAt(img, 0, y) == clBlack || PixelAt(img, w - 1, y) == clBlack;
  for (int x = 0; x < w; ++x) elsewhere += PixelAt(img, x, 0) == clBlack;
  EXPECT_GT(bottom, w - 6);
  EXPECT_EQ(elsewhere, 0);
  // The field stands above the line, the whole width.
  EXPECT_EQ(edit->Edit()->Width(), edit->Width());
  EXPECT_EQ(edit->Edit()->Height(), 21 - 2);
}

TEST_F(EcBorderedNumberEdit, TheValueIsTheInnerEditsBothWays) {
  ShowAndWait(form);
  edit->SetAsInteger(5);
  EXPECT_EQ(edit->Edit()->Text(), "5");
  edit->Edit()->SetText("");
  TypeInto(edit->Edit(), "7");
  EXPECT_EQ(edit->GetAsInteger(), 7);
  int changes = 0;
  edit->OnChange = [&](TObject* s) { changes += s == edit; };
  edit->SetAsString("12");
  EXPECT_EQ(changes, 1);
}

TEST_F(EcBorderedNumberEdit, AnchoredRightTheCalculatorOpensRightAlignedUnderTheField) {
  edit->SetPopupAnchor(paRight);
  int opened = 0;
  edit->OnPopupOpen = [&](TObject* s) { opened += s == edit; };
  ShowAndWait(form);
  edit->Edit()->SetFocus();
  QTest::keyClick(WidgetOf(edit->Edit()), Qt::Key_Down, Qt::AltModifier);
  Pump();
  TEcCalculator* calc = edit->Calculator();
  ASSERT_NE(calc, nullptr);
  ASSERT_TRUE(calc->Visible());
  TEcNumberEditEx* inner = edit->Edit();
  const TPoint p = inner->ClientToScreen(Point(inner->Width() - edit->PopupWidth() - 1, inner->Height() - 2));
  EXPECT_EQ(calc->BoundsRect().Left, p.X);
  EXPECT_EQ(calc->BoundsRect().Top, p.Y);
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(edit->PopupActive());
  Key(calc, Qt::Key_Escape);
  Pump();
  EXPECT_FALSE(calc->Visible());
}

TEST_F(EcBorderedNumberEdit, ReadFromItsDescription) {
  RegisterEcLibrary();
  delete edit;
  ReadComponentText("object F: TForm\n"
                    "  object Fee: TEcBorderedNumberEdit\n"
                    "    Left = 10\n    Top = 10\n    Width = 100\n    Height = 21\n"
                    "    AllowIncDec = True\n    PopupDecimals = 3\n    ShowButton = False\n"
                    "    Borders.LeftBorder.Enabled = True\n    Borders.LeftBorder.PenColor = clRed\n"
                    "  end\n"
                    "end\n",
                    "fee.form", form);
  auto* fee = dynamic_cast<TEcBorderedNumberEdit*>(form->FindComponent("Fee"));
  ASSERT_NE(fee, nullptr);
  EXPECT_TRUE(fee->AllowIncDec());
  EXPECT_EQ(fee->PopupDecimals(), 3);
  EXPECT_FALSE(fee->ShowButton());
  EXPECT_TRUE(fee->Borders()->LeftBorder()->Enabled());
  EXPECT_TRUE(fee->Borders()->BottomBorder()->Enabled());
  ShowAndWait(form);
  Pump();
  EXPECT_EQ(fee->Edit()->Left(), 2);  // beside the left line
}

// The number edit's own leftovers: its button shows the calculator glyph,
// and Tab in the open calculator moves the focus on from the edit.
class EcNumberEditPopup : public FormTest {};

TEST_F(EcNumberEditPopup, TheButtonShowsItsGlyphAndTabMovesTheFocusOn) {
  auto* edit = Place<TEcNumberEdit>(form, form, 10, 10, 120, 24);
  auto* next = Place<TEdit>(form, form, 10, 50, 120, 24);
  edit->SetTabOrder(0);
  next->SetTabOrder(1);
  ASSERT_GT(edit->ButtonGlyph()->Width(), 0);
  ShowAndWait(form);
  Pump();
  QImage img = Grab(edit->Button());
  testsupport::SaveGrab(img, "ecnedit_button_glyph");
  int dark = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) dark += PixelAt(img, x, y) == clBlack;
  EXPECT_GT(dark, 6);
  edit->SetFocus();
  edit->SetCursor(crIBeam);
  Click(edit->Button());
  Pump();
  ASSERT_TRUE(edit->Calculator() && edit->Calculator()->Visible());
  EXPECT_EQ(edit->Cursor(), crArrow);  // the arrow while the calculator is open
  Key(edit->Calculator(), Qt::Key_Tab);
  Pump(6);
  EXPECT_FALSE(edit->Calculator()->Visible());
  EXPECT_EQ(edit->Cursor(), crIBeam);
  EXPECT_TRUE(next->Focused());
}

}  // namespace
