// The styled controls' drawing routines, checked by the pixels they leave on
// a bitmap, and the small helpers and blinking list of the common unit.
#include <gtest/gtest.h>

#include "controls/sc/ScCommon.h"

namespace {

constexpr TColor kGround = 0x123456;  // a colour no routine draws

// A bitmap filled with kGround, so that a pixel still in that colour shows that a routine left it
// alone.
struct Board {
  explicit Board(int w, int h) : bmp(w, h) {
    c()->Brush()->SetColor(kGround);
    c()->FillRect(Rect(0, 0, w, h));
  }
  TCanvas* c() { return bmp.Canvas(); }
  TColor at(int x, int y) { return c()->Pixels(x, y); }
  TBitmap bmp;
};

// System colours are symbolic values, while a pixel reads back as plain RGB, so expected colours
// are resolved before comparing.
TColor Rgb(TColor c) { return ColorToRGB(c); }

TEST(ScDrawing, SidesDrawOnlyTheChosenSidesAndShrinkOnThem) {
  Board b(10, 8);
  // Right and bottom edges are exclusive, so the bottom line lies at y = 7. Only the drawn sides
  // move in: left from 0 to 1, bottom from 8 to 7.
  TRect r = DrawSides(b.c(), Rect(0, 0, 10, 8), clRed, clBlue, TSides{sdLeft, sdBottom});
  EXPECT_EQ(r, Rect(1, 0, 10, 7));
  EXPECT_EQ(b.at(0, 0), clRed);
  EXPECT_EQ(b.at(0, 6), clRed);
  EXPECT_EQ(b.at(0, 7), clBlue);  // the lower-right colour wins at the corner
  EXPECT_EQ(b.at(9, 7), clBlue);
  EXPECT_EQ(b.at(9, 0), kGround);
  EXPECT_EQ(b.at(5, 0), kGround);

  Board e(6, 6);
  // A width of 0 draws nothing and returns the rectangle unchanged.
  EXPECT_EQ(DrawBevel(e.c(), Rect(0, 0, 6, 6), clRed, clBlue, 0, AllSides), Rect(0, 0, 6, 6));
  EXPECT_EQ(e.at(0, 0), kGround);
  // Two rings take 2 pixels from each side, so 6 shrinks to a 2 by 2 middle that stays undrawn.
  EXPECT_EQ(DrawBevel(e.c(), Rect(0, 0, 6, 6), clRed, clBlue, 2, AllSides), Rect(2, 2, 4, 4));
  EXPECT_EQ(e.at(1, 1), clRed);
  EXPECT_EQ(e.at(4, 4), clBlue);
  EXPECT_EQ(e.at(2, 2), kGround);
}

TEST(ScDrawing, GrooveOnTopAndBottomOnlyFillsWholeRowsAndShrinksThere) {
  Board b(20, 10);
  // A groove is two lines thick, so the chosen sides take rows 0, 1, 8 and 9. Left and right keep
  // their full extent because those sides are not chosen.
  TRect r = DrawBorderSides(b.c(), Rect(0, 0, 20, 10), fsGroove, TSides{sdTop, sdBottom});
  EXPECT_EQ(r, Rect(0, 2, 20, 8));
  const TColor ul = Rgb(clBtnShadow), lr = Rgb(clBtnHighlight);
  // Every column is checked, since the lines must run to both ends where no side line joins them.
  for (int x = 0; x < 20; ++x) {
    SCOPED_TRACE(x);
    EXPECT_EQ(b.at(x, 0), ul);
    EXPECT_EQ(b.at(x, 1), lr);
    EXPECT_EQ(b.at(x, 8), ul);
    EXPECT_EQ(b.at(x, 9), lr);
    EXPECT_EQ(b.at(x, 5), kGround);
  }
}

TEST(ScDrawing, EachFrameStyleDrawsItsColoursAndThickness) {
  struct Row {
    TFrameStyle style;
    // kGround marks a style that draws nothing. The other values may be system colours and are
    // resolved before the comparison.
    TColor outerUL, outerLR;  // pixels (0, 5) and (w-1, 5)
    // How far each of the four sides moves in, which is also the frame's thickness.
    int inset;
  } rows[] = {
      {fsNone, kGround, kGround, 0},
      {fsFlat, clWindowFrame, clWindowFrame, 1},
      {fsStatus, clBtnShadow, clBtnHighlight, 1},
      {fsPopup, clBtnHighlight, clBtnShadow, 1},
      {fsLowered, clBtnShadow, clBtnHighlight, 2},
      {fsRaised, cl3DLight, clBtnText, 2},
      {fsButtonDown, clBtnText, clBtnText, 2},
      {fsButtonUp, clBtnHighlight, cl3DDkShadow, 2},
      {fsBump, clBtnHighlight, clBtnShadow, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(FrameStyleNames()[row.style]);
    Board b(12, 12);
    TRect r = DrawBorder(b.c(), Rect(0, 0, 12, 12), row.style);
    EXPECT_EQ(r, Rect(row.inset, row.inset, 12 - row.inset, 12 - row.inset));
    EXPECT_EQ(b.at(0, 5), row.outerUL == kGround ? kGround : Rgb(row.outerUL));
    EXPECT_EQ(b.at(11, 5), row.outerLR == kGround ? kGround : Rgb(row.outerLR));
    EXPECT_EQ(b.at(6, 6), kGround);
  }
}

TEST(ScDrawing, HslConversionAtItsEnds) {
  // Saturation and lightness run from 0 to 240, hue from 0 to 239. Hue 80 below lands at 80 * 6 /
  // 239 = 2.008 sextants, and the excess of 0.008 gives the blue of 2 out of 255.
  EXPECT_EQ(HSLtoColor(0, 0, 240), clWhite);
  EXPECT_EQ(HSLtoColor(239, 240, 120), clRed);  // the seventh sextant is the first
  EXPECT_EQ(HSLtoColor(0, 0, 0), clBlack);
  // Hue is divided by 239, so a third of the turn is a shade past green.
  EXPECT_EQ(HSLtoColor(80, 240, 120), RGB(0, 255, 2));
  struct Row {
    TColor c;
    BYTE h, s, l;
  } rows[] = {{clWhite, 0, 0, 240}, {clBlack, 0, 0, 0}, {clRed, 0, 240, 120}, {clBlue, 160, 240, 120}};
  // The three parts come back through reference parameters. Greys have no hue or saturation, so
  // both are 0; blue lies two thirds round, and 160 is two thirds of 240.
  for (const Row& r : rows) {
    BYTE h, s, l;
    ColorToHSL(r.c, h, s, l);
    EXPECT_EQ(h, r.h);
    EXPECT_EQ(s, r.s);
    EXPECT_EQ(l, r.l);
  }
  // System colours are resolved first; a grey comes back within a step.
  BYTE h, s, l;
  ColorToHSL(clBtnFace, h, s, l);
  TColor back = HSLtoColor(h, s, l), face = Rgb(clBtnFace);
  // The parts are whole bytes, so the round trip loses a little and an exact match can't be
  // expected.
  EXPECT_NEAR(GetRValue(back), GetRValue(face), 2);
  EXPECT_NEAR(GetBValue(back), GetBValue(face), 2);
}

TEST(ScDrawing, TintedBorderOnWhiteClampsTheLightLinesToWhite) {
  Board b(10, 10);
  // White has lightness 240. The upper-left lines would be at 290 and 340 and are held at 240; the
  // lower-right ones fall to 240 - 100 = 140 outside and 240 - 50 = 190 inside.
  DrawColorBorder(b.c(), Rect(0, 0, 10, 10), clWhite, fsRaised);
  EXPECT_EQ(b.at(0, 5), clWhite);  // L + 50, clamped
  EXPECT_EQ(b.at(1, 5), clWhite);  // L + 100
  EXPECT_EQ(b.at(9, 5), HSLtoColor(0, 0, 140));  // L - 100
  EXPECT_EQ(b.at(8, 5), HSLtoColor(0, 0, 190));  // L - 50
}

TEST(ScDrawing, FrameErasesTwoRingsAndDrawsTheStyle) {
  Board b(20, 12);
  // Both outer rings are painted in the window colour, even on sides without a line. The result
  // shrinks just for the drawn bottom side, so it still takes in part of the erased rings.
  TRect r = DrawFrame(b.c(), 20, 12, fsFlat, clWindow, clRed, TSides{sdBottom});
  EXPECT_EQ(r, Rect(0, 0, 20, 11));
  EXPECT_EQ(b.at(0, 0), Rgb(clWindow));
  EXPECT_EQ(b.at(1, 5), Rgb(clWindow));
  EXPECT_EQ(b.at(5, 11), clRed);
  EXPECT_EQ(b.at(5, 5), kGround);
}

// For each case the routine's segments: lit ones in the bar colour, the rest
// and the margins in the back colour.
TEST(ScDrawing, LedBarSegmentsFollowTheLength) {
  struct Row {
    // asked is the number of segments passed in; segments, size and margin are what the routine
    // settles on. For 90 that is 22 * 4 + 2 * 1, and for 103 it is 10 * 10 with 3 left over, of
    // which 1 goes before the first segment.
    int length, asked, percent, segments, size, margin;
  } rows[] = {
      {50, 20, 50, 10, 5, 0},
      {90, 20, 50, 22, 4, 1},
      {103, 10, 30, 10, 10, 1},
      {103, 10, 100, 10, 10, 1},
      {120, 20, 0, 20, 6, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.length);
    for (TOrientation o : {orHorizontal, orVertical}) {
      const bool horz = o == orHorizontal;
      // The board is turned with the orientation, so the same row of numbers serves both.
      Board b(horz ? row.length : 12, horz ? 12 : row.length);
      DrawLEDBar(b.c(), Rect(0, 0, b.bmp.Width(), b.bmp.Height()), o, clRed, clWhite, row.asked, row.percent);
      // Whole-number division rounds down: 30 percent of 10 segments lights 3, and 50 percent of
      // 22 lights 11.
      const int lit = row.percent * row.segments / 100;
      for (int i = 1; i <= row.segments; ++i) {
        SCOPED_TRACE(i);
        // The middle of segment i along the bar. For size 4 and margin 1, the first is at 0 + 1 +
        // 2 = 3.
        const int mid = (i - 1) * row.size + row.margin + row.size / 2;
        const TColor want = i <= lit ? clRed : clWhite;
        if (horz) {
          EXPECT_EQ(b.at(mid, 6), want);
          // The outline between segments is in the back colour.
          EXPECT_EQ(b.at((i - 1) * row.size + row.margin, 6), clWhite);
        } else {
          EXPECT_EQ(b.at(6, row.length - 1 - mid), want);  // filled from the bottom
        }
      }
      if (row.margin > 0) {
        EXPECT_EQ(horz ? b.at(0, 6) : b.at(6, 0), clWhite);
        EXPECT_EQ(horz ? b.at(row.length - 1, 6) : b.at(6, row.length - 1), clWhite);
      }
    }
  }
}

// Counts the pixels of colour c in r, whose right and bottom edges are exclusive.
int Count(Board& b, TColor c, const TRect& r) {
  int n = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) n += b.at(x, y) == c;
  return n;
}

TEST(ScDrawing, PercentBarTextChangesColourWhereTheBarEnds) {
  const TRect all = Rect(0, 0, 100, 20);
  {
    Board b(100, 20);
    DrawPercentBar(b.c(), all, orHorizontal, clRed, clWhite, 0, true);
    EXPECT_EQ(b.at(0, 0), clWhite);
    EXPECT_EQ(b.at(99, 19), clWhite);
    EXPECT_GT(Count(b, clRed, all), 5);  // the figures, in the bar colour
    EXPECT_EQ(Count(b, clRed, all) + Count(b, clWhite, all) + Count(b, kGround, all) > 0, true);
    // No ground is left, so the routine paints the whole rectangle even at 0 percent.
    EXPECT_EQ(Count(b, kGround, all), 0);
  }
  // A value above 100 draws the same full bar as 100.
  for (WORD p : {100, 130}) {
    Board b(100, 20);
    DrawPercentBar(b.c(), all, orHorizontal, clRed, clWhite, p, true);
    EXPECT_EQ(b.at(0, 0), clRed);
    EXPECT_EQ(b.at(99, 19), clRed);
    EXPECT_GT(Count(b, clWhite, all), 5);  // the figures, in the back colour
  }
  {
    Board b(100, 20);
    DrawPercentBar(b.c(), all, orHorizontal, clRed, clWhite, 50, false);
    // Without the text the count is exact: columns 0 to 49 over 20 rows.
    EXPECT_EQ(Count(b, clRed, all), 50 * 20);
    EXPECT_EQ(b.at(49, 10), clRed);
    EXPECT_EQ(b.at(50, 10), clWhite);
  }
  {
    Board b(20, 100);
    // A vertical bar grows from the bottom: 25 of 100 rows are rows 75 to 99.
    DrawPercentBar(b.c(), Rect(0, 0, 20, 100), orVertical, clRed, clWhite, 25, false);
    EXPECT_EQ(b.at(10, 74), clWhite);
    EXPECT_EQ(b.at(10, 75), clRed);
    EXPECT_EQ(b.at(10, 99), clRed);
  }
}

TEST(ScStrings, CharactersNamesAndIdentifiers) {
  EXPECT_EQ(LastChar(""), U'\0');
  EXPECT_EQ(LastChar("ab"), U'b');
  // å takes two bytes in UTF-8, so this holds only if whole characters are read, not bytes.
  EXPECT_EQ(LastChar("Talarlistå"), U'å');
  EXPECT_EQ(CountChar(U'å', "åäå"), 2);
  // Positions count from 1. The second backslash is character 5, so five characters are taken from
  // the start.
  EXPECT_EQ(CopyEx("C:\\a\\b\\c", 1, U'\\', 2), "C:\\a\\");
  // The count taken is the occurrence's position in the whole text.
  EXPECT_EQ(CopyEx("C:\\a\\b\\c", 4, U'\\', 1), "a\\b\\c");
  // The first c at or after position 2 is character 3, so three characters are taken from position
  // 2, running past that c.
  EXPECT_EQ(CopyEx("abcabc", 2, U'c', 1), "bca");
  // A start beyond the end gives the whole text back, and so does a character that isn't found.
  EXPECT_EQ(CopyEx("abc", 5, U'b', 1), "abc");
  EXPECT_EQ(CopyEx("abc", 1, U'x', 1), "abc");

  EXPECT_EQ(CreateValidIdent("Name_1", "X"), "Name_1");
  EXPECT_EQ(CreateValidIdent("1abc", "X"), "abc");
  EXPECT_EQ(CreateValidIdent("a b-c", "X"), "abc");
  EXPECT_EQ(CreateValidIdent("", "X"), "X");
  EXPECT_EQ(CreateValidIdent("12", "X"), "X");  // never an identifier that starts with a digit
  // The 2 goes as well: a digit is dropped as long as nothing has been kept before it.
  EXPECT_EQ(CreateValidIdent("1-2b", "X"), "b");

  TComponent owner;
  (new TComponent(&owner))->SetName("Button");
  // The bare name is used if it is free, as for "Label"; otherwise the first free number from 1 is
  // added.
  EXPECT_EQ(GetNewComponentName(&owner, "Button"), "Button1");
  (new TComponent(&owner))->SetName("Button1");
  EXPECT_EQ(GetNewComponentName(&owner, "Button"), "Button2");
  EXPECT_EQ(GetNewComponentName(&owner, "Label"), "Label");
}

TEST(ScStrings, FontMeasures) {
  TFont f;
  EXPECT_GT(GetMinFontHeight(&f), 2);
  EXPECT_GT(GetAvgCharWidth(&f), 0);
  auto r = RotateFont(&f, 90);
  // Orientation is in tenths of a degree, while RotateFont takes whole degrees.
  EXPECT_EQ(r->Orientation(), 900);
  EXPECT_EQ(r->Name(), f.Name());
}

// A control that answers the blinking protocol and records the phases it is told.
class BlinkProbe : public TControl {
public:
  explicit BlinkProbe(bool blinking) : TControl(nullptr), blinking_(blinking) {}
  void Dispatch(TMessage& M) override {
    // The list asks this before it sends a phase; a result of 0 keeps the control from being told.
    if (M.Msg == CM_GETBLINKING) {
      M.Result = blinking_ ? 1 : 0;
      return;
    }
    if (M.Msg == CM_BLINK) {
      phases.push_back(static_cast<TBlinkState>(M.WParam));
      return;
    }
    // Everything else goes to the base class, so the probe still behaves as an ordinary control.
    TControl::Dispatch(M);
  }
  std::vector<TBlinkState> phases;

private:
  bool blinking_;
};

TEST(ScBlinking, TicksFlipThePhaseAndReachOnlyBlinkingControls) {
  // The list is a global pointer, so the test must start with none and leave none behind.
  ASSERT_EQ(BlinkingControls, nullptr);
  BlinkingControls = new TScBlinkingControlsList;
  // This reference is valid only until the list is freed at the end of the test.
  TScBlinkingControlsList& list = *BlinkingControls;
  list.Timer()->SetEnabled(false);  // the test drives the ticks
  BlinkProbe on(true), off(false);
  list.Add(&on);
  list.Add(&off);
  // Adding a control twice has no effect, so the count stays at 2.
  list.Add(&on);
  EXPECT_EQ(list.Count(), 2);
  list.SetOnInterval(300);
  list.SetOffInterval(700);
  // The first tick gives bsOn, so a new list starts in the off phase. Each tick also sets the
  // timer's interval anew.
  list.TimerFired(nullptr);
  EXPECT_EQ(list.BlinkState(), bsOn);
  EXPECT_EQ(list.Timer()->Interval(), 700u);
  list.TimerFired(nullptr);
  EXPECT_EQ(list.BlinkState(), bsOff);
  EXPECT_EQ(list.Timer()->Interval(), 300u);
  EXPECT_EQ(on.phases, (std::vector<TBlinkState>{bsOn, bsOff}));
  EXPECT_TRUE(off.phases.empty());

  BlinkProbe stranger(true);
  // Removing a control that was never added is allowed and does nothing.
  EXPECT_NO_THROW(list.Remove(&stranger));
  list.Remove(&on);
  // The list stays, because a control that doesn't blink still counts as a member.
  FreeBlinkingControlsListIfEmpty();
  EXPECT_NE(BlinkingControls, nullptr);
  list.Remove(&off);
  // The last member is gone, so this call frees the list and clears the global pointer.
  FreeBlinkingControlsListIfEmpty();
  EXPECT_EQ(BlinkingControls, nullptr);
}

}  // namespace
