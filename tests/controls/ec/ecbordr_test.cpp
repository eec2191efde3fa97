/*
 * Checks the four-sided border settings and the holder that draws them around an edit. A changed
 * setting raises a notice, and the holder answers by laying out its edit again, so the layout
 * tests read the edit's bounds straight after a setter. The drawing tests show the form and then
 * compare single pixels, with the holder's offset of 20 added to positions inside it.
 */
#include "controls/ec/ecbordr.h"

#include <gtest/gtest.h>

#include "tests/platform/winharness.h"

using namespace winharness;

namespace {

TEST(EcBorder, SettersNotifyRealChangesAndAssignLeavesTheStyle) {
  TEcBorder b;
  int changes = 0;
  b.OnChange = [&](TObject*) { ++changes; };
  EXPECT_FALSE(b.Enabled());
  EXPECT_EQ(b.PenColor(), clBlack);
  EXPECT_EQ(b.PenWidth(), 2);
  b.SetPenWidth(0);  // ignored, as any width below 1
  b.SetPenWidth(-3);
  EXPECT_EQ(b.PenWidth(), 2);
  EXPECT_EQ(changes, 0);
  b.SetPenWidth(2);  // no change: no notice
  EXPECT_EQ(changes, 0);
  b.SetEnabled(true);
  b.SetPenColor(clRed);
  b.SetPenStyle(psDot);
  b.SetPenWidth(3);
  // One notice for each of the four setters that changed something; the refused and equal widths
  // added none.
  EXPECT_EQ(changes, 4);

  TEcBorders all;
  int allChanges = 0;
  all.SetOnChange([&](TObject*) { ++allChanges; });
  // Carries over all four settings, the pen style included. Each differs from the default, so the
  // one handler set on the whole group hears four notices.
  all.BottomBorder()->Assign(b);
  EXPECT_TRUE(all.Bottom().Enabled());
  EXPECT_EQ(all.Bottom().PenColor(), clRed);
  EXPECT_EQ(all.Bottom().PenStyle(), psDot);
  EXPECT_EQ(all.Bottom().PenWidth(), 3);
  EXPECT_EQ(allChanges, 4);
  EXPECT_TRUE(all.AnyEnabled());
  // Puts the border back to off, black and two pixels wide.
  all.BottomBorder()->SetDefaults();
  EXPECT_FALSE(all.AnyEnabled());
  EXPECT_EQ(all.Bottom().PenColor(), clBlack);
  EXPECT_EQ(all.Bottom().PenWidth(), 2);
}

// Three colours tell the parts apart in a grab: a white form, a yellow edit and black lines.
class EcBorderParent : public FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    form->SetColor(clWhite);
    holder = new TEcBorderParent(form);
    // The odd width matters to the place of the right line, checked further down.
    holder->SetBounds(20, 20, 121, 21);
    edit = new TEcEdit(form);
    edit->SetParent(holder);
    edit->SetBorderStyle(bsNone);
    edit->SetColor(clYellow);
    // From here the holder knows which control to lay out and to pass the focus to.
    holder->SetEditControl(edit);
  }
  TEcBorderParent* holder = nullptr;
  TEcEdit* edit = nullptr;
};

TEST_F(EcBorderParent, BottomLineUnderTheFullWidthEdit) {
  EXPECT_EQ(holder->Parent(), form);  // placed on its owner
  holder->Borders()->BottomBorder()->SetEnabled(true);  // lays out at once
  EXPECT_EQ(edit->Left(), 0);
  EXPECT_EQ(edit->Top(), 0);
  EXPECT_EQ(edit->Width(), 121);
  EXPECT_EQ(edit->Height(), 19);
  ShowAndWait(form);
  QImage img = Grab(form);
  // Keeps the picture only when the environment variable names a folder.
  if (const char* out = getenv("VR_GRAB_DIR")) img.save(QString(out) + "/border_bottom.png");
  // The two-pixel line runs at y = Height - 1, to Width - 1, and shows
  // whole: its second pixel lies above it, not off the control.
  EXPECT_EQ(PixelAt(img, 20 + 60, 20 + 20), clBlack);
  EXPECT_EQ(PixelAt(img, 20 + 60, 20 + 19), clBlack);
  EXPECT_EQ(PixelAt(img, 20 + 119, 20 + 20), clBlack);
  // Row 10 lies inside the edit; row 22 is below the holder, whose rows run from 0 to 20.
  EXPECT_EQ(PixelAt(img, 20 + 60, 20 + 10), clYellow);
  EXPECT_EQ(PixelAt(img, 20 + 60, 20 + 22), clWhite);
}

TEST_F(EcBorderParent, SidesMoveTheEditInAndTheHeightStaysFixed) {
  TEcBorders* b = holder->Borders();
  b->LeftBorder()->SetEnabled(true);
  b->RightBorder()->SetEnabled(true);
  b->RightBorder()->SetPenWidth(3);
  b->TopBorder()->SetEnabled(true);
  b->TopBorder()->SetPenWidth(1);
  b->TopBorder()->SetPenColor(clRed);
  EXPECT_EQ(edit->Left(), 2);
  EXPECT_EQ(edit->Top(), 1);
  // The edit takes columns 2 to 117, which leaves 118 to 120 for the three-pixel right line. Its
  // height is 21 less the one-pixel top, as the bottom border is off.
  EXPECT_EQ(edit->Width(), 121 - 2 - 3);
  EXPECT_EQ(edit->Height(), 20);

  holder->SetBounds(20, 20, 121, 40);
  ShowAndWait(form);
  EXPECT_EQ(holder->Height(), 21);  // drawn back at its fixed height
  QImage img = Grab(form);
  EXPECT_EQ(PixelAt(img, 20 + 60, 20), clRed);       // top, one pixel
  // y = 30 is row 10 of the holder, well clear of the top line.
  EXPECT_EQ(PixelAt(img, 20 + 1, 30), clBlack);      // left, at x = 1
  EXPECT_EQ(PixelAt(img, 20 + 0, 30), clBlack);      // and its second pixel left of it
  EXPECT_EQ(PixelAt(img, 20 + 119, 30), clBlack);    // right, odd width: x = Width - 1 - 1
  EXPECT_EQ(PixelAt(img, 20 + 60, 30), clYellow);
}

TEST_F(EcBorderParent, FocusGoesToTheHeldEdit) {
  ShowAndWait(form);
  holder->SetFocus();
  Pump();
  EXPECT_TRUE(edit->Focused());
}

}  // namespace
