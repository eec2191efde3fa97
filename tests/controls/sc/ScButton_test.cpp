// The owner-painted push buttons: tracking, keys, default and cancel,
// groups and the painted face.
#include <QTest>

#include "controls/sc/ScButton.h"
#include "platform/visual/stdctrls.h"
#include "tests/controls/sc/schost.h"

namespace {

using winharness::Place;

// Fixture for buttons driven by real widget events, as opposed to messages performed on the
// control.
class ScButtonTest : public schost::HostTest {
protected:
  // The handler keeps a reference to the counter, so the caller's variable must live for as long
  // as clicks can arrive. Several buttons may share one counter, as the group test does.
  TScButton* Counted(int left, int top, int& clicks) {
    auto* b = Place<TScButton>(form, form, left, top, 75, 25);
    b->SetCaption("OK");
    b->OnClick = [&clicks](TObject*) { ++clicks; };
    return b;
  }
  // Turns a point in the control into the position that the mouse events need. A point outside the
  // control is allowed, which is how the tests drag off it.
  static QPoint Pos(TControl* c, int x, int y) { return winharness::Target(c, Point(x, y)).second; }
};

TEST_F(ScButtonTest, DraggingOffBeforeReleaseGivesNoClickAndBackAgainGivesOne) {
  int clicks = 0;
  auto* b = Counted(20, 20, clicks);
  winharness::ShowAndWait(form);
  QWidget* w = WidgetOf(b);

  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, Pos(b, 10, 10));
  EXPECT_TRUE(b->Pressed());
  // The button is 75 wide, so x = 120 is off its right side although y is still level with it.
  QTest::mouseMove(w, Pos(b, 120, 10));
  EXPECT_FALSE(b->Pressed());
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, Pos(b, 120, 10));
  EXPECT_EQ(clicks, 0);

  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, Pos(b, 10, 10));
  // This time the pointer leaves through the bottom: y = 60 against a height of 25.
  QTest::mouseMove(w, Pos(b, 10, 60));
  EXPECT_FALSE(b->Pressed());
  // Coming back with the mouse button still held presses the face again without a new press event,
  // and the release then counts as a click.
  QTest::mouseMove(w, Pos(b, 30, 12));
  EXPECT_TRUE(b->Pressed());
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, Pos(b, 30, 12));
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(b->Pressed());
}

TEST_F(ScButtonTest, SpaceClicksOnceAndAltSpaceDoesNotPress) {
  int clicks = 0;
  auto* b = Counted(20, 20, clicks);
  winharness::ShowAndWait(form);
  b->SetFocus();
  winharness::Pump();
  QTest::keyPress(WidgetOf(b), Qt::Key_Space);
  EXPECT_TRUE(b->Pressed());
  // The key going down just presses the face; the click belongs to the release.
  EXPECT_EQ(clicks, 0);
  QTest::keyRelease(WidgetOf(b), Qt::Key_Space);
  EXPECT_FALSE(b->Pressed());
  EXPECT_EQ(clicks, 1);

  // Alt+Space is the window menu's shortcut on Windows, so the button must leave it alone. The
  // release after it must not click either, since no press came before it.
  QTest::keyPress(WidgetOf(b), Qt::Key_Space, Qt::AltModifier);
  EXPECT_FALSE(b->Pressed());
  QTest::keyRelease(WidgetOf(b), Qt::Key_Space, Qt::AltModifier);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ScButtonTest, DefaultAnswersEnterAndCancelEscapeAndAFocusedButtonTakesEnter) {
  int okClicks = 0, cancelClicks = 0, otherClicks = 0;
  auto* edit = Place<TEdit>(form, form, 10, 10, 100, 21);
  auto* ok = Counted(10, 50, okClicks);
  ok->SetDefault(true);
  ok->SetModalResult(mrOk);
  auto* cancel = Counted(100, 50, cancelClicks);
  cancel->SetCancel(true);
  cancel->SetModalResult(mrCancel);
  auto* other = Counted(190, 50, otherClicks);
  winharness::ShowAndWait(form);
  // An edit does not take Enter as a push button does, so the default button stays the active one
  // and answers for it.
  edit->SetFocus();
  winharness::Pump();
  EXPECT_TRUE(ok->ActiveDefault());

  winharness::Key(edit, Qt::Key_Return);
  EXPECT_EQ(okClicks, 1);
  EXPECT_EQ(form->ModalResult(), mrOk);
  winharness::Key(edit, Qt::Key_Escape);
  EXPECT_EQ(cancelClicks, 1);
  EXPECT_EQ(form->ModalResult(), mrCancel);
  // Ctrl+Enter is not the default button's key: the count stays at 1.
  winharness::Key(edit, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(okClicks, 1);

  // With the focus on another button, Enter is that button's.
  other->SetFocus();
  winharness::Pump();
  EXPECT_FALSE(ok->ActiveDefault());
  EXPECT_TRUE(other->ActiveDefault());
  winharness::Key(other, Qt::Key_Return);
  EXPECT_EQ(otherClicks, 1);
  // The count is still 1 from the edit's Enter, so the key did not reach the default button as
  // well.
  EXPECT_EQ(okClicks, 1);
}

// A styled cancel button is pressed past a field's check on leaving: the
// focus stays in the field, which is not asked; another button takes it.
TEST_F(ScButtonTest, ACancelButtonsPressLeavesTheFocusInTheField) {
  // The exits counter is the measure here: a field's check runs on leaving, so a count of 0 means
  // that the field was not asked.
  int okClicks = 0, cancelClicks = 0, exits = 0;
  auto* edit = Place<TEdit>(form, form, 10, 10, 100, 21);
  edit->OnExit = [&](TObject*) { ++exits; };
  auto* cancel = Counted(100, 50, cancelClicks);
  // SetCancel is not called in this test; the modal result alone marks the button as a cancel
  // button.
  cancel->SetModalResult(mrCancel);
  auto* ok = Counted(10, 50, okClicks);
  winharness::ShowAndWait(form);
  edit->SetFocus();
  winharness::Pump();
  winharness::Click(cancel);
  winharness::Pump();
  EXPECT_EQ(cancelClicks, 1);
  EXPECT_EQ(form->ModalResult(), mrCancel);
  EXPECT_TRUE(edit->Focused());
  EXPECT_EQ(exits, 0);
  // The contrast case: an ordinary button takes the focus on its press, so the field is left
  // exactly once.
  winharness::Click(ok);
  winharness::Pump();
  EXPECT_EQ(okClicks, 1);
  EXPECT_TRUE(ok->Focused());
  EXPECT_EQ(exits, 1);
}

TEST_F(ScButtonTest, TheLayersButtonAndAStyledButtonShareEnterAsPushButtons) {
  int styledClicks = 0, plainClicks = 0;
  auto* edit = Place<TEdit>(form, form, 10, 10, 100, 21);
  auto* styled = Counted(10, 50, styledClicks);
  auto* plain = Place<TButton>(form, form, 100, 50, 75, 25);
  plain->SetCaption("Plain");
  plain->OnClick = [&](TObject*) { ++plainClicks; };
  plain->SetDefault(true);
  winharness::ShowAndWait(form);
  edit->SetFocus();
  winharness::Pump();
  // The two classes name the same state differently: Active on the plain button, ActiveDefault on
  // the styled one. At each step one of the two holds it and the other does not.
  EXPECT_TRUE(plain->Active());
  EXPECT_FALSE(styled->ActiveDefault());

  // A focused styled button is a push button to the plain default one too:
  // Enter is the focused button's alone.
  styled->SetFocus();
  winharness::Pump();
  EXPECT_FALSE(plain->Active());
  EXPECT_TRUE(styled->ActiveDefault());
  winharness::Key(styled, Qt::Key_Return);
  EXPECT_EQ(styledClicks, 1);
  EXPECT_EQ(plainClicks, 0);

  // And the other way round.
  plain->SetDefault(false);
  styled->SetDefault(true);
  // The plain button is no longer the default, but having the focus is enough to make it active.
  plain->SetFocus();
  winharness::Pump();
  EXPECT_TRUE(plain->Active());
  EXPECT_FALSE(styled->ActiveDefault());
  // With the focus back in the edit, the role returns to the button marked as default, now the
  // styled one.
  edit->SetFocus();
  winharness::Pump();
  EXPECT_FALSE(plain->Active());
  EXPECT_TRUE(styled->ActiveDefault());
}

TEST_F(ScButtonTest, GroupedButtonsStayExclusiveAndADownOneStaysDownUnlessAllUpIsAllowed) {
  std::vector<TScButton*> g;
  int clicks = 0;
  for (int i = 0; i < 3; ++i) {
    // The lefts are 10, 90 and 170; at 75 wide the buttons keep 5 pixels between them, so a click
    // hits one button.
    g.push_back(Counted(10 + 80 * i, 20, clicks));
    g.back()->SetGroupIndex(1);
  }
  winharness::ShowAndWait(form);
  winharness::Click(g[0]);
  EXPECT_TRUE(g[0]->Down());
  winharness::Click(g[2]);
  EXPECT_FALSE(g[0]->Down());
  EXPECT_TRUE(g[2]->Down());
  winharness::Click(g[2]);
  EXPECT_TRUE(g[2]->Down());
  // The second click on the down button changed nothing in the group but still fired OnClick: one
  // for the first button, two for the third.
  EXPECT_EQ(clicks, 3);
  g[1]->SetAllowAllUp(true);  // the group takes it from the one that says so
  EXPECT_TRUE(g[2]->AllowAllUp());
  winharness::Click(g[2]);
  EXPECT_FALSE(g[2]->Down());
  // An ungrouped button never stays down.
  g[0]->SetGroupIndex(0);
  // Setting Down has no effect outside a group, so code that wants a button down must give it a
  // group index first.
  g[0]->SetDown(true);
  EXPECT_FALSE(g[0]->Down());
}

TEST_F(ScButtonTest, FocusedButtonShowsDefaultBorderAndPressMovesTheCaption) {
  auto* b = Place<TScButton>(form, form, 20, 20, 75, 25);
  b->SetCaption("Tryck");
  auto* colour = Place<TScButton>(form, form, 120, 20, 25, 25);
  colour->SetCaption("...");
  colour->SetColor(clRed);
  auto* g = Place<TScButton>(form, form, 160, 20, 75, 25);
  // The group index has to come before SetDown, because an ungrouped button does not stay down.
  g->SetGroupIndex(2);
  g->SetDown(true);
  g->SetCaption("Nere");
  winharness::ShowAndWait(form);
  b->SetFocus();
  winharness::Pump();
  QImage up = Shot("sc_button_focused");
  EXPECT_EQ(At(up, b, 0, 12), clBlack);  // the one-pixel default border
  EXPECT_EQ(At(up, b, 37, 0), clBlack);
  EXPECT_EQ(At(up, b, 60, 12), ColorToRGB(clBtnFace));  // the face takes the window's colour
  EXPECT_EQ(At(up, colour, 12, 4), clRed);
  int dots = 0;  // the "..." caption on the red face
  for (int y = 5; y < 20; ++y)
    for (int x = 5; x < 20; ++x) dots += At(up, colour, x, y) == clBlack;
  // Three dots give at least three black pixels, hence more than 2.
  EXPECT_GT(dots, 2);
  // The down pattern: alternate pixels silver on the face colour.
  const TColor p1 = At(up, g, 10, 10), p2 = At(up, g, 11, 10);
  EXPECT_NE(p1, p2);
  // Which of two neighbours is silver depends on where the pattern starts, so either may be.
  EXPECT_TRUE(p1 == clSilver || p2 == clSilver);

  // The button is held while the second picture is taken; the release at the end of the test ends
  // the press.
  QTest::mousePress(WidgetOf(b), Qt::LeftButton, Qt::NoModifier, ScButtonTest::Pos(b, 5, 5));
  QImage down = Shot("sc_button_pressed");
  // Up: default border, then the raised edge; held: the sunken edge at once
  // (a kept default border would put a second black line at x = 1).
  EXPECT_EQ(At(up, b, 1, 12), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(At(down, b, 1, 12), ColorToRGB(clBtnShadow));
  // The caption's ink, moved one pixel right and down.
  auto ink = [&](const QImage& img) {
    // The start values lie beyond the scanned area, so the first black pixel replaces them. If no
    // ink were found in either picture, both points would be equal and the one-pixel comparison
    // would fail, not pass by accident.
    int minX = 1000, minY = 1000;
    for (int y = 6; y < 20; ++y)  // inside the focus rectangle
      for (int x = 6; x < 69; ++x)
        if (At(img, b, x, y) == clBlack) {
          minX = std::min(minX, x);
          minY = std::min(minY, y);
        }
    return Point(minX, minY);
  };
  TPoint a = ink(up), c = ink(down);
  EXPECT_EQ(c.X, a.X + 1);
  EXPECT_EQ(c.Y, a.Y + 1);
  QTest::mouseRelease(WidgetOf(b), Qt::LeftButton, Qt::NoModifier, ScButtonTest::Pos(b, 5, 5));
}

// Draws straight onto a bitmap, to see the caption's full extent.
class FaceButton : public TScButton {
public:
  using TScButton::TScButton;
  // Passes a canvas, rectangle and flags of the test's choice to the text drawing, without the
  // button's own painting around it.
  void DrawOn(TCanvas* c, TRect r, unsigned f) { Draw3DText(c, r, f); }
};

TEST_F(ScButtonTest, ThreeDTextDrawsTheWholeOfALongCaption) {
  auto* b = Place<FaceButton>(form, form, 0, 0, 75, 25);
  // The caption is 255 narrow letters and then 8 wide ones, 263 in all. The wide tail is easy to
  // find by its ink.
  const String head(255, 'i');
  b->SetCaption(head + "WWWWWWWW");
  b->SetAlignmentVertical(avTop);
  TBitmap bmp;
  // The bitmap takes the button's font before measuring, so the widths below match what will be
  // drawn.
  bmp.Canvas()->SetFont(*b->Font());
  const int headW = bmp.Canvas()->TextWidth(head), fullW = bmp.Canvas()->TextWidth(b->Caption());
  bmp.SetSize(fullW + 10, 40);
  bmp.Canvas()->Brush()->SetColor(clWhite);
  bmp.Canvas()->FillRect(Rect(0, 0, fullW + 10, 40));
  b->DrawOn(bmp.Canvas(), Rect(0, 0, fullW + 10, 40), DT_LEFT | DT_SINGLELINE);
  int ink = 0;
  // Only the tail's columns are scanned, starting 2 pixels late so that the last narrow letter is
  // not counted. A caption cut after 255 letters would leave them white.
  for (int y = 0; y < 40; ++y)
    for (int x = headW + 2; x < fullW; ++x)
      if (bmp.Canvas()->Pixels(x, y) != clWhite) ++ink;
  EXPECT_GT(ink, 20);
}

TEST_F(ScButtonTest, ShadowedRightAlignedTextStaysInsideItsRectangle) {
  auto* b = Place<FaceButton>(form, form, 0, 0, 75, 25);
  b->SetCaption("Höger");
  b->SetTextStyle(tsShadow);
  // Text and shadow get two distinct pure colours on white, so that their pixels can be counted
  // apart.
  b->Font()->SetColor(clBlack);
  b->SetShadowColor(clRed);
  TBitmap bmp;
  bmp.SetSize(100, 40);
  bmp.Canvas()->Brush()->SetColor(clWhite);
  bmp.Canvas()->FillRect(Rect(0, 0, 100, 40));
  b->DrawOn(bmp.Canvas(), Rect(10, 5, 90, 35), DT_RIGHT | DT_WORDBREAK);
  int red = 0, black = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 100; ++x) {
      const TColor p = bmp.Canvas()->Pixels(x, y);
      if (p == clRed) ++red;
      if (p == clBlack) ++black;
      // The rectangle spans columns 10 to 89. The shadow needs room beside the text, so
      // right-aligned text has to move in for it; anything in column 90 or beyond fails. Rows are
      // not checked.
      if (x >= 90 || x < 10) {
        EXPECT_EQ(p, clWhite) << x << "," << y;
      }
    }
  // Both colours must occur, or the column check would pass on an empty bitmap.
  EXPECT_GT(red, 0);
  EXPECT_GT(black, 0);
}

}  // namespace
