// The custom panel's frame and children, the group box and the status bar.
#include <QTest>

#include "controls/sc/ScPanel.h"
#include "tests/controls/sc/schost.h"

namespace {

using winharness::Place;

// Checks layout through the bounds of child controls, and painting through single pixels of a
// rendered form. Controls are placed on the form the base fixture supplies and their properties
// are set. Then either sizes are read back directly, or Shot renders an image whose pixels At
// reads in the control's own coordinates. An image is a snapshot, so a change made after a shot
// needs a new shot before pixels are compared. Input is simulated by messages sent straight to a
// control and, for sizing the form, by Qt mouse events on a shown window.
class ScPanelTest : public schost::HostTest {};

// The child fills whatever the borders leave free, so its bounds measure how much each border
// layer takes from each side.
TEST_F(ScPanelTest, StatusFrameOnTheBottomOnlyTakesItsWidthThere) {
  auto* p = Place<TScPanel>(form, form, 10, 10, 200, 100);
  auto* child = Place<TScPanel>(form, p, 0, 0, 10, 10);
  child->SetAlign(alClient);
  EXPECT_EQ(child->BoundsRect(), Rect(2, 2, 198, 98));  // the default raised border
  // The status border is as wide as the bevel, here 3, and takes room only on the sides named: the
  // bottom edge moves from 100 to 97 while the other three stay at the panel's own edges.
  p->SetBorderOuter(fsStatus);
  p->SetBevelWidth(3);
  p->SetBorderSides(TSides{sdBottom});
  EXPECT_EQ(child->BoundsRect(), Rect(0, 0, 200, 97));
  // A frame line costs 1 pixel on its sides, and the border width is taken on all four sides
  // whatever BorderSides says. Left and top are 1 + 4 = 5, right is 200 - 4 = 196, and bottom is
  // 100 - 3 - 4 = 93.
  p->SetFrameSides(TSides{sdLeft, sdTop});
  p->SetBorderWidth(4);
  EXPECT_EQ(child->BoundsRect(), Rect(5, 5, 196, 93));
  // Asked directly, FixClientRect must shrink the control's rectangle to the same area that
  // alignment gave the child.
  TRect r = p->GetControlRect();
  p->FixClientRect(r, true);
  EXPECT_EQ(r, Rect(5, 5, 196, 93));
}

TEST_F(ScPanelTest, FrameLinesAreBlackWhateverTheFlatColour) {
  auto* p = Place<TScPanel>(form, form, 10, 10, 100, 40);
  p->SetFlatColor(clRed);
  p->SetBorderOuter(fsFlat);
  // Only the top has a frame line, so the left edge at x = 0 shows the red flat border directly,
  // while at the top that border starts one pixel further in.
  p->SetFrameSides(TSides{sdTop});
  p->SetColor(clWhite);
  auto* q = Place<TScPanel>(form, form, 10, 60, 100, 40);
  q->SetBorderOuter(fsStatus);
  q->SetBorderInner(fsGroove);
  q->SetBorderWidth(2);
  q->SetBorderColor(clLime);
  // Read from the left edge inwards, the layers are one status line at x = 0, the 2-pixel lime
  // band at x = 1 and 2, then the inner groove from x = 3.
  q->SetBorderSides(TSides{sdLeft, sdBottom});
  q->SetCaption("Panel");
  QImage img = Shot("sc_panel_frames");
  EXPECT_EQ(At(img, p, 50, 0), clBlack);
  EXPECT_EQ(At(img, p, 50, 1), clRed);  // the flat border below the frame line
  EXPECT_EQ(At(img, p, 0, 20), clRed);
  EXPECT_EQ(At(img, p, 50, 20), clWhite);
  // Status border, band and groove on the left and bottom only.
  EXPECT_EQ(At(img, q, 0, 10), ColorToRGB(clBtnShadow));
  EXPECT_EQ(At(img, q, 1, 10), clLime);
  EXPECT_EQ(At(img, q, 2, 10), clLime);
  EXPECT_EQ(At(img, q, 3, 10), ColorToRGB(clBtnShadow));  // the groove's first line
  // The top is not among the border sides, so neither border nor band is painted there and the
  // first row shows the plain face colour.
  EXPECT_EQ(At(img, q, 50, 0), ColorToRGB(clBtnFace));
  // Row 39 is the last of the 40. The status border is light along the bottom where it is dark
  // along the left, which gives the sunken look.
  EXPECT_EQ(At(img, q, 50, 39), ColorToRGB(clBtnHighlight));
}

TEST_F(ScPanelTest, DisablingThePanelDisablesItsChildrenAndEnablingEnablesThemAll) {
  auto* p = Place<TScPanel>(form, form, 10, 10, 200, 100);
  auto* a = Place<TScPanel>(form, p, 5, 5, 20, 20);
  auto* b = Place<TScPanel>(form, p, 30, 5, 20, 20);
  // Disabled on its own before the panel is. The panel keeps no record of this, so enabling the
  // panel enables this child as well.
  b->SetEnabled(false);
  p->SetEnabled(false);
  EXPECT_FALSE(a->Enabled());
  EXPECT_FALSE(b->Enabled());
  p->SetEnabled(true);
  EXPECT_TRUE(a->Enabled());
  EXPECT_TRUE(b->Enabled());
}

TEST_F(ScPanelTest, BottomAlignedPanelGrowsUpward) {
  form->SetClientHeight(200);
  auto* p = Place<TScPanel>(form, form, 0, 0, 100, 30);
  p->SetAlign(alBottom);
  EXPECT_EQ(p->Top(), 170);
  // An aligned panel must keep the edge it is docked to when its size changes: the bottom stays at
  // 200, so a height of 50 puts the top at 150.
  p->SetHeight(50);
  EXPECT_EQ(p->Top(), 150);
  EXPECT_EQ(p->Top() + p->Height(), 200);
  auto* r = Place<TScPanel>(form, form, 0, 0, 40, 30);
  r->SetAlign(alRight);
  // The form's client width is not fixed here, so the right edge is noted before the width changes
  // and compared afterwards.
  const int right = r->Left() + r->Width();
  r->SetWidth(60);
  EXPECT_EQ(r->Left() + r->Width(), right);
}

TEST_F(ScPanelTest, MouseEnterAndLeaveEvents) {
  auto* p = Place<TScPanel>(form, form, 0, 0, 100, 30);
  std::vector<String> log;
  p->OnMouseEnter = [&](TObject* s) { log.push_back(s == p ? "enter" : "?"); };
  p->OnMouseLeave = [&](TObject* s) { log.push_back(s == p ? "leave" : "?"); };
  // The messages are sent directly, so the result does not depend on where the real mouse pointer
  // is. Each handler also checks that the sender is the panel itself.
  p->Perform(CM_MOUSEENTER);
  p->Perform(CM_MOUSELEAVE);
  EXPECT_EQ(log, (std::vector<String>{"enter", "leave"}));
}

TEST_F(ScPanelTest, GroupBoxCaptionCutsTheEtchedLineAndABorderMakesItCustom) {
  auto* g = Place<TScGroupBox>(form, form, 10, 10, 200, 100);
  g->SetCaption("Röstning");
  auto* top = Place<TScGroupBox>(form, form, 10, 150, 200, 60);
  top->SetGroupStyle(gsTopLine);
  // Aligned to the client area, this panel reports where the group box lets its children begin.
  auto* inside = Place<TScPanel>(form, g, 0, 0, 10, 10);
  inside->SetAlign(alClient);
  EXPECT_EQ(g->GroupStyle(), gsStandard);
  QImage img = Shot("sc_groupbox");
  TCanvas measure;
  measure.SetFont(*g->Font());
  // The etched line runs at half the caption's text height less 1; a text height of 13, for
  // instance, gives row 5. Measuring with the box's own font keeps the test independent of the
  // font installed.
  const int h = measure.TextHeight("Pp"), line = h / 2 - 1;
  TRect cap = Rect(8, 0, 8, 0);
  // DT_CALCRECT draws nothing; it only widens the rectangle, so cap.Right becomes the x where the
  // caption ends when it starts at 8.
  measure.DrawText("Röstning", cap, DT_CALCRECT | DT_SINGLELINE);
  const TColor face = ColorToRGB(clBtnFace), shadow = ColorToRGB(clBtnShadow);
  EXPECT_EQ(At(img, g, 3, line), shadow);
  // The line stops under the caption, from x = 8 to its end plus 2.
  for (int x = 8; x < cap.Right + 2; ++x) EXPECT_NE(At(img, g, x, line), shadow) << x;
  // The row under the line is checked too, since the gap has to cover the full thickness of the
  // etching.
  EXPECT_EQ(At(img, g, cap.Right + 1, line + 1), face);
  EXPECT_EQ(At(img, g, cap.Right + 3, line), shadow);
  EXPECT_EQ(At(img, g, 0, 50), shadow);
  EXPECT_EQ(At(img, top, 100, line), shadow);
  EXPECT_EQ(At(img, top, 0, 40), face);  // the top line only
  // Children start below the caption font's height and 2 pixels in.
  EXPECT_EQ(inside->BoundsRect(), Rect(2, measure.TextHeight("Yy") + 2, 198, 98));

  // Setting a border on a standard group box changes its group style by itself. The frame then
  // starts at the top edge, y = 0, instead of at half the caption's height.
  g->SetBorderOuter(fsRaised);
  EXPECT_EQ(g->GroupStyle(), gsCustom);
  img = Shot("sc_groupbox_custom");
  EXPECT_EQ(At(img, g, 100, 0), ColorToRGB(cl3DLight));
}

class ScStatusBarTest : public schost::HostTest {};

TEST_F(ScStatusBarTest, PanesScaleWithTheBar) {
  form->SetClientWidth(400);
  auto* bar = new TScStatusBar(form);
  bar->SetParent(form);
  EXPECT_EQ(bar->Width(), 400);
  EXPECT_EQ(bar->Height(), 19);
  auto* a = Place<TScPanel>(form, bar, 0, 0, 100, 18);
  auto* b = Place<TScPanel>(form, bar, 100, 0, 300, 18);
  // With scaling off the panes keep their widths. The form then goes back to 400 before scaling is
  // turned on, so that the next change is from 400 to 500, a factor of 1.25: 100 becomes 125 and
  // 300 becomes 375.
  form->SetClientWidth(450);  // scaling is off
  EXPECT_EQ(a->Width(), 100);
  form->SetClientWidth(400);
  bar->SetAutoScalePanes(true);
  form->SetClientWidth(500);
  EXPECT_EQ(bar->Width(), 500);
  EXPECT_EQ(a->Width(), 125);
  EXPECT_EQ(b->Width(), 375);
}

TEST_F(ScStatusBarTest, AWidthOfNothingGivesNoScale) {
  auto* bar = new TScStatusBar(form);
  // From a width of 0 there is no ratio to scale by, so the step to 400 leaves the pane at 100.
  // That step still sets the new base: going on to 500 scales by 500 / 400 and gives 125.
  bar->SetWidth(0);
  auto* a = Place<TScPanel>(form, bar, 0, 0, 100, 18);
  bar->SetAutoScalePanes(true);
  bar->SetWidth(400);
  EXPECT_EQ(a->Width(), 100);
  bar->SetWidth(500);
  EXPECT_EQ(a->Width(), 125);
}

TEST_F(ScStatusBarTest, SimpleStatusHidesEveryPaneAndShowsThemAllAgain) {
  auto* bar = new TScStatusBar(form);
  bar->SetParent(form);
  auto* a = Place<TScPanel>(form, bar, 0, 0, 100, 18);
  auto* b = Place<TScPanel>(form, bar, 100, 0, 100, 18);
  // Hidden before simple status begins. Its earlier state is not restored: leaving simple status
  // shows this pane too.
  b->SetVisible(false);
  bar->SetSimpleCaption("Klar");
  bar->SetSimpleStatus(true);
  EXPECT_FALSE(a->Visible());
  EXPECT_FALSE(b->Visible());
  QImage img = Shot("sc_statusbar_simple");
  // The status frame inside the bar, and the grip in the corner.
  EXPECT_EQ(At(img, bar, 0, 10), ColorToRGB(clBtnShadow));
  EXPECT_EQ(At(img, bar, 10, 2), ColorToRGB(clBtnShadow));
  const int W = bar->Width(), H = bar->Height();
  bool light = false, dark = false;
  // Searches the 13 by 13 pixels in the bottom-right corner for one light and one dark pixel, so
  // the test does not depend on exactly where the grip's strokes run.
  for (int x = W - 13; x < W; ++x)
    for (int y = H - 13; y < H; ++y) {
      light = light || At(img, bar, x, y) == ColorToRGB(clBtnHighlight);
      dark = dark || At(img, bar, x, y) == ColorToRGB(clBtnShadow);
    }
  EXPECT_TRUE(light && dark);
  bar->SetSimpleStatus(false);
  EXPECT_TRUE(a->Visible());
  EXPECT_TRUE(b->Visible());
}

TEST_F(ScStatusBarTest, OwnBordersSwitchTheAutomaticStyleOff) {
  auto* bar = new TScStatusBar(form);
  EXPECT_TRUE(bar->AutoStyle());
  EXPECT_EQ(bar->BorderOuter(), fsNone);
  bar->SetBorderOuter(fsPopup);
  EXPECT_FALSE(bar->AutoStyle());
  // Turning the automatic style back on also discards the border set by hand, which returns to
  // fsNone.
  bar->SetAutoStyle(true);
  EXPECT_EQ(bar->BorderOuter(), fsNone);
  EXPECT_TRUE(bar->AutoStyle());
}

TEST_F(ScStatusBarTest, APressOnTheGripAsksTheFormToSize) {
  class SizingForm : public TForm {
  public:
    using TForm::TForm;
    void Dispatch(TMessage& M) override {
      // Records each system command before passing it on, so the base form still handles it as
      // usual.
      if (M.Msg == WM_SYSCOMMAND) commands.push_back(M.WParam);
      TForm::Dispatch(M);
    }
    std::vector<WPARAM> commands;
  };
  SizingForm f(nullptr);
  f.AfterConstruction();
  auto* bar = new TScStatusBar(&f);
  bar->SetParent(&f);
  // The first press is 3 pixels from the right edge, on the grip; the second is near the left end,
  // off it. Comparing the whole list shows both that the grip sends one command and that the rest
  // of the bar sends none.
  bar->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(bar->Width() - 3, 10));
  bar->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(10, 10));
  EXPECT_EQ(f.commands, (std::vector<WPARAM>{0xF008}));
}

}  // namespace

namespace {

class ScPanelRepaintTest : public schost::HostTest {};

// The layer repaints a resized window whole (its backing image is made
// anew), so only the result is checked here, not the strips asked for.
TEST_F(ScPanelRepaintTest, WideningWithoutFullRepaintLeavesNoOldBorder) {
  auto* p = Place<TScPanel>(form, form, 10, 10, 100, 40);
  p->SetFullRepaint(false);
  // Paints the panel at its old width first. Without this shot there would be no old border at x =
  // 98 and 99 that could be left behind.
  Shot("sc_panel_repaint_before");
  p->SetWidth(150);
  QImage img = Shot("sc_panel_repaint_after");
  EXPECT_EQ(At(img, p, 99, 20), ColorToRGB(clBtnFace));
  EXPECT_EQ(At(img, p, 98, 20), ColorToRGB(clBtnFace));
  // The raised border's two right-hand lines must now lie at the new edge, 150 - 1 and 150 - 2.
  EXPECT_EQ(At(img, p, 149, 20), ColorToRGB(clBtnText));
  EXPECT_EQ(At(img, p, 148, 20), ColorToRGB(clBtnShadow));
}

// A press on the size grip starts sizing the form from its bottom-right
// corner; the form follows the mouse until the button is released.
TEST_F(ScStatusBarTest, ThePressOnTheGripSizesTheForm) {
  auto* bar = new TScStatusBar(form);
  bar->SetParent(form);
  winharness::ShowAndWait(form);
  const int width = form->Width(), height = form->Height();
  const TRect grip = bar->SizeGripRect();
  // Target turns a point in the bar's coordinates into the widget that receives the events and the
  // matching point in it. The point lies 3 pixels inside the grip's corner.
  auto [w, p] = winharness::Target(bar, Point(grip.Right - 3, grip.Bottom - 3));
  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, p);
  QTest::mouseMove(w, p + QPoint(30, 20));
  // The release repeats the offset of the move, so the expected growth is exactly 30 by 20.
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, p + QPoint(30, 20));
  winharness::Pump();
  EXPECT_EQ(form->Width(), width + 30);
  EXPECT_EQ(form->Height(), height + 20);
}

}  // namespace

