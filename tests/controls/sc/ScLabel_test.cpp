// The styled label's layers, disabled look, angles, blinking on driven ticks,
// fly-by, automatic size, and the URL label with a stand-in for the desktop.
#include "controls/sc/ScLabel.h"
#include "platform/desktop/shellexec.h"
#include "tests/controls/sc/schost.h"
#include "tests/support/testsupport.h"

namespace {

// The smallest rectangle around the pixels found. It starts inside out, so the first pixel sets
// all four edges, and a right edge still at -1 means nothing was found.
struct Box {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  bool empty() const { return right < 0; }
};

class ScLabelTest : public schost::HostTest {
protected:
  // Gives text, highlight, shadow and background a colour each, so a layer can be found by its
  // colour. Automatic size is off to keep the label at 80 by 30.
  TScLabel* Make(int x, int y, TTextStyle style) {
    auto* l = winharness::Place<TScLabel>(form, form, x, y, 80, 30);
    l->SetAutoSize(false);
    l->SetCaption("HH");
    l->Font()->SetSize(14);
    l->Font()->SetStyle(TFontStyles{fsBold});
    l->Font()->SetColor(clRed);
    l->SetParentColor(false);
    l->SetColor(clWhite);
    l->SetHighlightColor(clLime);
    l->SetShadowColor(clBlue);
    l->SetTextStyle(style);
    return l;
  }
  // Where a colour lies on the label.
  Box Find(const QImage& img, TControl* c, TColor colour) {
    Box b;
    // Scans the label in its own coordinates and takes exact matches, so pixels blended between
    // two colours are left out.
    for (int y = 0; y < c->Height(); ++y)
      for (int x = 0; x < c->Width(); ++x)
        if (At(img, c, x, y) == colour) {
          b.left = std::min(b.left, x);
          b.top = std::min(b.top, y);
          b.right = std::max(b.right, x);
          b.bottom = std::max(b.bottom, y);
        }
    return b;
  }
};

TEST_F(ScLabelTest, TextLayersSitWhereTheStyleSays) {
  TScLabel* raised = Make(10, 10, tsRaised);
  TScLabel* recessed = Make(100, 10, tsRecessed);
  TScLabel* shadow = Make(190, 10, tsShadow);
  TScLabel* normal = Make(280, 10, tsNormal);
  TScLabel* disabled = Make(10, 60, tsRaised);
  disabled->SetEnabled(false);
  disabled->SetColor(clYellow);  // the system highlight is white
  TScLabel* light = Make(100, 60, tsRaised);
  light->SetLightTextStyle(true);
  QImage img = Shot("sc_label_layers");

  // The text covers most of the layers beneath it, so edges are compared on the side where a layer
  // sticks out: the highlight one pixel up and left, the shadow one pixel down and right.
  Box text = Find(img, raised, clRed), hi = Find(img, raised, clLime), lo = Find(img, raised, clBlue);
  // Stops here if no text was drawn, as the edges of an empty box are start values and not
  // positions.
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(hi.left, text.left - 1);
  EXPECT_EQ(hi.top, text.top - 1);
  EXPECT_EQ(lo.right, text.right + 1);
  EXPECT_EQ(lo.bottom, text.bottom + 1);

  // Recessed swaps the two layers, so the highlight now sticks out on the right and the shadow on
  // the left.
  text = Find(img, recessed, clRed), hi = Find(img, recessed, clLime), lo = Find(img, recessed, clBlue);
  EXPECT_EQ(hi.right, text.right + 1);
  EXPECT_EQ(lo.left, text.left - 1);

  // The shadow style moves its one layer by two pixels and draws no highlight.
  text = Find(img, shadow, clRed), lo = Find(img, shadow, clBlue);
  EXPECT_EQ(lo.right, text.right + 2);
  EXPECT_EQ(lo.bottom, text.bottom + 2);
  EXPECT_TRUE(Find(img, shadow, clLime).empty());

  EXPECT_FALSE(Find(img, normal, clRed).empty());
  EXPECT_TRUE(Find(img, normal, clLime).empty());
  EXPECT_TRUE(Find(img, normal, clBlue).empty());

  // Disabled: engraved in the system's highlight and grey, none of its own colours.
  EXPECT_TRUE(Find(img, disabled, clRed).empty());
  EXPECT_TRUE(Find(img, disabled, clLime).empty());
  Box grey = Find(img, disabled, ColorToRGB(clGrayText));
  ASSERT_FALSE(grey.empty());
  EXPECT_EQ(Find(img, disabled, ColorToRGB(clBtnHighlight)).right, grey.right + 1);

  // Light raised text has the highlight layer only.
  EXPECT_FALSE(Find(img, light, clLime).empty());
  EXPECT_TRUE(Find(img, light, clBlue).empty());
  EXPECT_TRUE(exceptions.empty());
}

// Two labels that differ in layout alone are compared, so blank space above the letters within the
// font cancels out and the shift from centring remains.
TEST_F(ScLabelTest, CentredLayoutInsideALoweredBorder) {
  TScLabel* top = Make(10, 10, tsNormal);
  TScLabel* mid = Make(100, 10, tsNormal);
  for (TScLabel* l : {top, mid}) {
    l->SetHeight(21);
    l->SetBorderOuter(fsLowered);
  }
  mid->SetLayout(tlCenter);
  QImage img = Shot("sc_label_layout");
  TCanvas measure;
  measure.SetFont(*mid->Font());
  // The label's 80 by 21 less two pixels on each side. DT_CALCRECT then resizes this rectangle to
  // the text without drawing.
  TRect r = Rect(2, 2, 78, 19);
  measure.DrawText("HH", r, DT_CALCRECT | DT_EXPANDTABS);
  const int th = r.Bottom - r.Top;
  EXPECT_EQ(At(img, top, 0, 10), ColorToRGB(clBtnShadow));  // the border's outer line
  // For a text height of 15 the shift would be (21 - 17) / 2 = 2 pixels.
  EXPECT_EQ(Find(img, mid, clRed).top - Find(img, top, clRed).top, (21 - (2 + th)) / 2);
}

// Whole turns are added or taken away until the angle lies in 0..359: -90 becomes 270, 450 becomes
// 90 and 720 becomes 0.
TEST(ScLabelAngles, AnglesAreKeptInOneTurn) {
  TScLabel l(nullptr);
  struct Row {
    int in, out;
  } rows[] = {{-90, 270}, {450, 90}, {360, 0}, {0, 0}, {359, 359}, {-1, 359}, {720, 0}};
  for (const Row& r : rows) {
    l.SetAngle(r.in);
    EXPECT_EQ(l.Angle(), r.out) << r.in;
  }
  l.SetAngle(0);
  // Rotation and angle follow each other: setting 30 turns roNone into roFlat, and going back to
  // roNone clears the angle.
  l.SetRotation(roNone);
  l.SetAngle(30);
  EXPECT_EQ(l.Rotation(), roFlat);  // an angle turns the text
  l.SetRotation(roNone);
  EXPECT_EQ(l.Angle(), 0);
}

TEST(ScLabelAngles, AutomaticSizeOfTurnedTextIsItsBoundingBox) {
  TScLabel l(nullptr);
  l.SetAutoSize(true);
  l.SetTextStyle(tsNormal);
  l.SetCaption("Talartid");
  const int w0 = l.Width(), h0 = l.Height();
  // The text must be wider than high, or swapping the sides at a quarter turn would prove nothing.
  ASSERT_GT(w0, h0);
  for (int angle : {45, 90, 135, 225, 270, 315}) {
    SCOPED_TRACE(angle);
    l.SetAngle(angle);
    EXPECT_GT(l.Width(), 0);
    EXPECT_GT(l.Height(), 0);
    // True for 90 and 270, where width and height change places, give or take a pixel of rounding.
    // At the slanted angles the box has to be higher than the flat text.
    if (angle % 180 == 90) {
      EXPECT_NEAR(l.Width(), h0, 1);
      EXPECT_NEAR(l.Height(), w0, 1);
    } else {
      EXPECT_GT(l.Height(), h0);
    }
  }
  l.SetAngle(0);
  l.SetRotation(roNone);
  EXPECT_EQ(l.Width(), w0);
  EXPECT_EQ(l.Height(), h0);
}

// Calls the shared timer's handler by hand, so the colour changes can be checked without waiting
// for real time.
TEST(ScLabelBlink, DrivenTicksAlternateTheColours) {
  TScLabel l(nullptr);
  // The label above has brought the shared list into being, so the pointer can be used from here
  // on.
  ASSERT_NE(BlinkingControls, nullptr);
  BlinkingControls->Timer()->SetEnabled(false);  // the test is the clock
  l.Font()->SetColor(clRed);
  l.SetBlinkColor(clLime);
  l.SetBlinkIntervalOn(200);
  EXPECT_EQ(BlinkingControls->OnInterval(), 200);
  BlinkingControls->TimerFired(nullptr);
  EXPECT_EQ(l.CurrentColor(), clRed);  // not blinking yet
  l.SetBlinking(true);
  // The phase is shared and the earlier tick may have left it either way, so the expected one is
  // worked out from the current state. Off shows the blink colour and on the normal one.
  const TBlinkState next = BlinkingControls->BlinkState() == bsOn ? bsOff : bsOn;
  BlinkingControls->TimerFired(nullptr);
  EXPECT_EQ(l.CurrentColor(), next == bsOff ? clLime : clRed);
  BlinkingControls->TimerFired(nullptr);
  EXPECT_EQ(l.CurrentColor(), next == bsOff ? clRed : clLime);

  // A font change while blinking keeps the old normal colour.
  l.Font()->SetColor(clBlue);
  // Two ticks go through both phases. The check accepts either colour, as its point is that the
  // new blue must not appear.
  BlinkingControls->TimerFired(nullptr);
  BlinkingControls->TimerFired(nullptr);
  EXPECT_TRUE(l.CurrentColor() == clRed || l.CurrentColor() == clLime);
  l.SetBlinking(false);
  EXPECT_EQ(l.CurrentColor(), clRed);
}

// The first label creates the shared list and the last one to go deletes it. Starting from null
// requires that labels of earlier tests have been destroyed.
TEST(ScLabelBlink, TheListLivesWithTheLabelsAndForgivesStrangers) {
  ASSERT_EQ(BlinkingControls, nullptr);
  auto* a = new TScLabel(nullptr);
  auto* b = new TScLabel(nullptr);
  EXPECT_EQ(BlinkingControls->Count(), 2);
  BlinkingControls->Remove(a);  // taken out by hand: its destructor must not throw
  EXPECT_NO_THROW(delete a);
  // The second label is still in the list, so the list has to outlive the first.
  EXPECT_NE(BlinkingControls, nullptr);
  delete b;
  EXPECT_EQ(BlinkingControls, nullptr);
}

TEST(ScLabelFlyBy, MouseOverShowsTheFlyByColour) {
  TScLabel l(nullptr);
  int entered = 0, left = 0;
  l.OnMouseEnter = [&](TObject*) { ++entered; };
  l.OnMouseLeave = [&](TObject*) { ++left; };
  l.Font()->SetColor(clRed);
  l.Perform(CM_MOUSEENTER);
  EXPECT_EQ(l.Font()->Color(), clRed);  // fly-by off
  l.Perform(CM_MOUSELEAVE);
  l.SetFlyByEnabled(true);
  l.SetFlyByColor(clLime);
  l.Perform(CM_MOUSEENTER);
  EXPECT_EQ(l.Font()->Color(), clLime);
  l.Perform(CM_MOUSELEAVE);
  EXPECT_EQ(l.Font()->Color(), clRed);
  // Entered once more so that fly-by is switched off while its colour is showing, with no leave
  // event to restore the font.
  l.Perform(CM_MOUSEENTER);
  l.SetFlyByEnabled(false);  // switched off over the label: the colour comes back
  EXPECT_EQ(l.Font()->Color(), clRed);
  // The events fire whether fly-by is on or off: three enters and two leaves were sent.
  EXPECT_EQ(entered, 3);
  EXPECT_EQ(left, 2);
}

class ScURLLabelTest : public schost::HostTest {
protected:
  void SetUp() override {
    HostTest::SetUp();
    // Stands in for the desktop, noting the target and returning the answer the test has chosen.
    // It captures this fixture, so TearDown has to take it out again.
    shell::testing::SetOpener([this](const String& t) {
      opened.push_back(t);
      return answer;
    });
    shell::testing::SetChooser([this](const String& t) {
      chosen.push_back(t);
      return true;
    });
  }
  void TearDown() override {
    shell::testing::SetOpener(nullptr);
    shell::testing::SetChooser(nullptr);
    HostTest::TearDown();
  }
  std::vector<String> opened, chosen;
  bool answer = true;
};

TEST_F(ScURLLabelTest, TheHandIsTheLibrarysOwnCursor) {
  auto* url = winharness::Place<TScURLLabel>(form, form, 10, 10, 200, 20);
  EXPECT_EQ(url->Cursor(), crScHand);
  HCURSOR hand = LoadCursor(HInstance, "SCLABEL_HANDCURSOR");
  ASSERT_NE(hand, nullptr);
  // The screen must hold the very cursor loaded from the library's resource under this number, not
  // just one that looks like it.
  EXPECT_EQ(Screen->Cursors(crScHand), hand);
}

TEST_F(ScURLLabelTest, ClickOpensTheTargetAndMarksItVisited) {
  auto* url = winharness::Place<TScURLLabel>(form, form, 10, 10, 200, 20);
  url->SetCaption("www.vorlan.se");
  EXPECT_EQ(url->TextStyle(), tsNormal);
  EXPECT_TRUE(url->Font()->Style().Contains(fsUnderline));
  EXPECT_EQ(url->Font()->Color(), clHighlight);
  int clicks = 0;
  url->OnClick = [&](TObject*) { ++clicks; };
  winharness::ShowAndWait(form);

  answer = false;  // no handler: stays unvisited
  winharness::Click(url);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "http://www.vorlan.se");  // the caption, with no URL set
  EXPECT_FALSE(url->Visited());
  EXPECT_EQ(url->Font()->Color(), clHighlight);

  answer = true;
  // A URL takes precedence over the caption, which is still set.
  url->SetURL("http://example.com/manual");
  winharness::Click(url);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1], "http://example.com/manual");
  EXPECT_TRUE(url->Visited());
  EXPECT_EQ(url->Font()->Color(), clPurple);
  // Both clicks raised the event, including the one where opening failed.
  EXPECT_EQ(clicks, 2);

  // Blank text counts as empty for the URL and the caption alike, so neither gives a target and
  // the opener is not called.
  url->SetURL("   ");
  url->SetCaption("  ");
  winharness::Click(url);
  EXPECT_EQ(opened.size(), 2u);  // nothing to open
  EXPECT_TRUE(exceptions.empty());
}

// A page nothing opens offers the choice of program; another kind of
// target that fails shows nothing, and an opened page asks nothing.
TEST_F(ScURLLabelTest, APageNothingOpensOffersTheChoiceOfProgram) {
  // The choice of program depends on the ending and on failure together. In the rows ".htm" is
  // offered in either letter case, on disk or on the web, while ".txt" and ".html" are not.
  auto* url = winharness::Place<TScURLLabel>(form, form, 10, 10, 200, 20);
  testsupport::TempDir dir;
  testsupport::WriteFile(dir.path() / "hjalp.htm", "<html></html>");
  testsupport::WriteFile(dir.path() / "hjalp.txt", "text");
  winharness::ShowAndWait(form);
  struct Case {
    String target;
    bool opens;
    bool offered;
  };
  const String page = (dir.path() / "hjalp.htm").string();
  const Case cases[] = {
      {page, false, true},
      {"http://www.vorlan.se/HJALP.HTM", false, true},
      {(dir.path() / "hjalp.txt").string(), false, false},
      {"http://www.vorlan.se/hjalp.html", false, false},
      {page, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    opened.clear();
    chosen.clear();
    answer = c.opens;
    // Cleared for each row, so the visited mark checked below comes from this click.
    url->SetVisited(false);
    url->SetURL(c.target);
    winharness::Click(url);
    // One attempt per click: offering the choice does not lead to a second try at opening.
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(chosen.size(), c.offered ? 1u : 0u);
    EXPECT_EQ(url->Visited(), c.opens);  // the choice leaves it unvisited
  }
  ASSERT_TRUE(exceptions.empty());
}

}  // namespace
