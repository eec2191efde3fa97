// Page controls whose tabs are all hidden: the program chooses the pages,
// and there is no tab row; the button styles draw no frame round them.
#include "platform/visual/comctrls.h"

#include <gtest/gtest.h>

#include "platform/visual/graphics.h"
#include "tests/platform/winharness.h"

namespace {

using winharness::FormTest;
using winharness::Place;

class HiddenTabs : public FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    pages = Place<TPageControl>(form, form, 10, 10, 200, 150);
    for (TTabSheet*& sheet : sheets) {
      sheet = new TTabSheet(form);
      sheet->SetPageControl(pages);
      sheet->SetCaption("Sida");
    }
    pages->SetActivePage(sheets[0]);
  }
  TRect BoundsOf(TControl* c) { return Rect(c->Left(), c->Top(), c->Left() + c->Width(), c->Top() + c->Height()); }

  TPageControl* pages = nullptr;
  TTabSheet* sheets[2] = {};
};

TEST_F(HiddenTabs, ThePagesTakeTheTabRowWhenNoTabIsShown) {
  const int row = pages->TabHeight() + 2;
  EXPECT_EQ(BoundsOf(sheets[0]), Rect(4, row, 196, 146));
  for (TTabSheet* sheet : sheets) sheet->SetTabVisible(false);
  // A hidden tab's page is still shown when the program chooses it.
  pages->SetActivePage(sheets[1]);
  EXPECT_TRUE(sheets[1]->Visible());
  EXPECT_FALSE(sheets[0]->Visible());
  EXPECT_EQ(pages->IndexOfTabAt(20, 8), -1);
  EXPECT_EQ(BoundsOf(sheets[1]), Rect(4, 4, 196, 146));

  pages->SetStyle(tsFlatButtons);
  EXPECT_EQ(BoundsOf(sheets[1]), Rect(0, 0, 200, 150)) << "no frame round the pages";
  sheets[0]->SetTabVisible(true);
  EXPECT_EQ(BoundsOf(sheets[1]), Rect(0, row, 200, 150)) << "a visible tab brings the row back";
}

TEST_F(HiddenTabs, TheTabsStyleFramesThePagesButtonsDoNot) {
  for (TTabSheet* sheet : sheets) sheet->SetTabVisible(false);
  pages->SetActivePage(nullptr);  // nothing over the control's own face
  form->Show();
  winharness::Pump();
  const TColor face = ColorToRGB(clBtnFace);
  QImage framed = winharness::Grab(pages);
  // The raised edge: a light line at the top, a dark one at the bottom.
  EXPECT_NE(winharness::PixelAt(framed, 100, 149), face);
  pages->SetStyle(tsButtons);
  winharness::Pump();
  QImage plain = winharness::Grab(pages);
  EXPECT_EQ(winharness::PixelAt(plain, 100, 149), face);
  EXPECT_EQ(winharness::PixelAt(plain, 0, 0), face);
}

}  // namespace
