// The bitmap button: sizing to its bitmap, the press that is dragged away,
// sticky groups, the engraved disabled face and the spread layout.
#include "controls/sc/ScBmpBtn.h"

#include "platform/runtime/formfile.h"
#include "tests/controls/sc/schost.h"

namespace {

// A 40 x 20 picture: olive (see-through) with a blue block in the middle.
void Picture(TBitmap& b) {
  // The size comes first, because the fills below need pixels to land on.
  b.SetSize(40, 20);
  b.Canvas()->Brush()->SetColor(clOlive);
  b.Canvas()->FillRect(Rect(0, 0, 40, 20));
  b.Canvas()->Brush()->SetColor(clBlue);
  // The right and bottom edges are exclusive, so blue covers columns 10 to 29 and rows 5 to 14.
  // The pixel tests rely on this: (20, 10) is blue, (1, 1) is olive.
  b.Canvas()->FillRect(Rect(10, 5, 30, 15));
}

class ScBmpButtonTest : public schost::HostTest {
protected:
  // The 80 x 30 asked for here does not last: giving the button its picture resizes it to 40 x 20.
  // The picture is a local that ends with this call, while the tests paint the button later.
  TScBmpButton* Button(int x = 10, int y = 10) {
    auto* b = winharness::Place<TScBmpButton>(form, form, x, y, 80, 30);
    TBitmap up;
    Picture(up);
    b->Bitmaps()->SetUp(&up);
    return b;
  }
  // Messages go straight to the control with no hit test, so a point may lie outside it. Moves and
  // releases carry no button flag, so tracking a held press has to rest on the earlier down
  // message.
  void Mouse(TControl* c, UINT msg, int x, int y) { c->Perform(msg, msg == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MakeLParam(x, y)); }
};

TEST_F(ScBmpButtonTest, SizesItselfToTheBitmapAndItsBorder) {
  auto* b = Button();
  EXPECT_EQ(b->Width(), 40);
  EXPECT_EQ(b->Height(), 20);
  struct Case {
    TButtonBorder border;
    TButtonStyle style;
    int w, h;
  };
  // The border adds its thickness on both sides of the 40 x 20 picture: 2 pixels give 44 x 24, 1
  // gives 42 x 22, 3 give 46 x 26. Running the cases on one button also shows that the size is
  // worked out afresh and does not pile up.
  for (const Case& c : {Case{bbButton, bsNew, 44, 24}, Case{bbSingle, bsNew, 42, 22}, Case{bbButton, bsWin31, 46, 26},
                        Case{bbNone, bsAutoDetect, 40, 20}}) {
    b->SetButtonStyle(c.style);
    b->SetButtonBorder(c.border);
    EXPECT_EQ(b->Width(), c.w) << c.border << "/" << c.style;
    EXPECT_EQ(b->Height(), c.h) << c.border << "/" << c.style;
  }
  // With sizing to the bitmap off, a width set from outside stands.
  b->SetButtonSize(bszNeither);
  b->SetBounds(b->Left(), b->Top(), 100, 40);
  EXPECT_EQ(b->Width(), 100);
}

TEST_F(ScBmpButtonTest, APressDraggedAwayDoesNotClick) {
  auto* b = Button();
  int clicks = 0;
  b->OnClick = [&](TObject*) { ++clicks; };
  winharness::ShowAndWait(form);
  Mouse(b, WM_LBUTTONDOWN, 5, 5);
  EXPECT_EQ(b->State(), bsDown);
  // The point is outside the 40 x 20 face both ways; the button comes up while the press is still
  // held.
  Mouse(b, WM_MOUSEMOVE, -10, 50);
  EXPECT_EQ(b->State(), bsUp);
  Mouse(b, WM_LBUTTONUP, -10, 50);
  EXPECT_EQ(clicks, 0);
  Mouse(b, WM_LBUTTONDOWN, 5, 5);
  Mouse(b, WM_MOUSEMOVE, 6, 6);
  Mouse(b, WM_LBUTTONUP, 6, 6);
  // One click in all, so the first press and its release outside added none.
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(b->State(), bsUp);
}

TEST_F(ScBmpButtonTest, GroupedButtonsStayDownOneAtATime) {
  auto* first = Button(10, 10);
  auto* second = Button(60, 10);
  first->SetGroupIndex(1);
  second->SetGroupIndex(1);
  winharness::ShowAndWait(form);
  auto click = [&](TScBmpButton* b) {
    Mouse(b, WM_LBUTTONDOWN, 5, 5);
    Mouse(b, WM_LBUTTONUP, 5, 5);
  };
  click(first);
  EXPECT_TRUE(first->Down());
  click(second);
  EXPECT_TRUE(second->Down());
  EXPECT_FALSE(first->Down());
  click(second);
  EXPECT_TRUE(second->Down());  // not without AllowAllUp
  // Set on the second button and read from the first, to show that the setting travels through the
  // group.
  second->SetAllowAllUp(true);
  EXPECT_TRUE(first->AllowAllUp());  // the group shares it
  click(second);
  EXPECT_FALSE(second->Down());
}

TEST_F(ScBmpButtonTest, TheDisabledFaceIsEngravedFromUp) {
  auto* on = Button(10, 10);
  auto* off = Button(80, 10);
  off->SetEnabled(false);
  // No pixel of this third button is checked; it adds a larger, captioned and bordered face to the
  // picture.
  auto* face = Button(150, 10);
  face->SetButtonSize(bszNeither);
  face->SetBounds(150, 10, 160, 40);
  face->SetCaption("Spara");
  face->SetButtonBorder(bbButton);
  QImage img = Shot("ScBmpButton");
  EXPECT_EQ(At(img, on, 20, 10), clBlue);
  EXPECT_EQ(At(img, on, 1, 1), ColorToRGB(clBtnFace));  // the parent shows through
  EXPECT_EQ(off->State(), bsDisabled);
  EXPECT_EQ(At(img, off, 20, 10), ColorToRGB(clBtnShadow));
  // The blue block ends at (29, 14). A highlight shifted one pixel right and down is what colours
  // (30, 15), just past its corner.
  EXPECT_EQ(At(img, off, 30, 15), ColorToRGB(clWhite));  // the highlight below and right
}

TEST_F(ScBmpButtonTest, MarginAndSpacingMinusOneSpreadThreeEqualGaps) {
  auto* b = Button();
  b->SetButtonSize(bszNeither);
  b->SetBounds(10, 10, 200, 30);
  b->SetCaption("Text");
  b->SetMargin(-1);
  b->SetSpacing(-1);
  winharness::ShowAndWait(form);
  // The glyph rectangle goes in as the whole client area and comes back as the picture's place, 40
  // wide.
  TRect text, glyph = b->ClientRect();
  b->CalcLayout(text, glyph, b->Bitmaps()->Up());
  const int gap1 = glyph.Left, gap2 = text.Left - glyph.Right, gap3 = 200 - text.Right;
  EXPECT_EQ(gap1, gap2);
  // Dividing by three can leave up to 2 pixels over. With a text 30 wide, 200 - 40 - 30 = 130
  // gives gaps of 43, 43 and 44.
  EXPECT_NEAR(gap3, gap1, 2);
  EXPECT_EQ(glyph.Width(), 40);
}

TEST_F(ScBmpButtonTest, DescriptionsGiveTheSettings) {
  const char* text = R"(object Pad: TForm
  object Go: TScBmpButton
    ButtonBorder = bbButton
    GroupIndex = 2
    Margin = 3
    Bitmaps.TransparentColor = clFuchsia
  end
end
)";
  TForm root(nullptr);
  ReadComponentText(text, "pad.form", &root);
  // The cast gives null both for a missing component and for one of another class, so the
  // assertion below covers both.
  auto* b = dynamic_cast<TScBmpButton*>(root.FindComponent("Go"));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->ButtonBorder(), bbButton);
  EXPECT_EQ(b->GroupIndex(), 2);
  EXPECT_EQ(b->Margin(), 3);
  EXPECT_EQ(b->Bitmaps()->TransparentColor(), clFuchsia);
  const String back = WriteComponentText(&root);
  EXPECT_NE(back.find("Bitmaps.TransparentColor = clFuchsia"), String::npos) << back;
}

}  // namespace

TEST_F(ScBmpButtonTest, ADoubleClickReachesOnlyADownButton) {
  auto* grouped = Button(10, 10);
  auto* plain = Button(60, 10);
  grouped->SetGroupIndex(1);
  int groupedDbl = 0, plainDbl = 0;
  grouped->OnDblClick = [&](TObject*) { ++groupedDbl; };
  plain->OnDblClick = [&](TObject*) { ++plainDbl; };
  winharness::ShowAndWait(form);
  auto doubleClick = [](TControl* c) {
    auto [w, p] = winharness::Target(c, Point(5, 5));
    QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, p);
    winharness::Pump();
  };
  doubleClick(plain);
  EXPECT_EQ(plainDbl, 0);
  // A plain click first puts the grouped button down, the state in which the double click is to
  // reach it.
  Mouse(grouped, WM_LBUTTONDOWN, 5, 5);
  Mouse(grouped, WM_LBUTTONUP, 5, 5);
  ASSERT_TRUE(grouped->Down());
  doubleClick(grouped);
  EXPECT_TRUE(grouped->Down());
  EXPECT_EQ(groupedDbl, 1);
}
