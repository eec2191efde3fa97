/*
 * Checks the helpers the controls share: word and text handling, component names, colours, text
 * margins, button frames, bitmaps, path shortening and copying a parent's background. The drawing
 * tests mostly paint into small bitmaps in memory and read single pixels back, each chosen where
 * one rule decides the colour. The background test needs a form on the screen, since it copies
 * what the parent window shows. TEcUserData, the table of user-defined mask characters, is checked
 * here as well.
 */
#include "controls/ec/ecmisc.h"

#include <gtest/gtest.h>

#include "controls/ec/ecuser.h"
#include "platform/runtime/classes.h"
#include "platform/runtime/identifiers.h"

namespace {

TEST(EcMisc, WordsAndQuotes) {
  const TCharSet delims{' ', ','};
  const String s = "  one, two  three,";
  // A run of delimiters counts as one gap, and the comma at the end starts no fourth word.
  EXPECT_EQ(WordCount(s, delims), 3);
  // Positions count from 1: two blanks, "one", a comma and a blank put "two" at 8. Zero means
  // there is no such word.
  EXPECT_EQ(WordPosition(2, s, delims), 8);
  EXPECT_EQ(WordPosition(4, s, delims), 0);
  EXPECT_EQ(ExtractWord(3, s, delims), "three");
  EXPECT_EQ(ExtractWord(4, s, delims), "");
  EXPECT_EQ(WordCount("", delims), 0);
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
  EXPECT_EQ(QuotedStr(""), "''");
  EXPECT_EQ(TrimLeft("\t  a b "), "a b ");
  EXPECT_EQ(TrimRight(" a b \r\n"), " a b");
  // True when the first text begins the second, whatever the case; an empty first text matches
  // nothing.
  EXPECT_TRUE(PartialCompare("Mon", "MONDAY"));
  EXPECT_FALSE(PartialCompare("", "x"));
  EXPECT_FALSE(PartialCompare("Tue", "Thu"));
}

TEST(EcMisc, ComponentNamesAndEpoch) {
  // The form owns the component created next and frees it when the test ends.
  TComponent form(nullptr);
  (new TComponent(&form))->SetName("Edit1Label1");
  // The number is the first free one: Edit1Label1 is taken, so 2 follows.
  EXPECT_EQ(GenerateComponentName(&form, "Edit1Label"), "Edit1Label2");
  EXPECT_EQ(GenerateComponentName(&form, "Other"), "Other1");
  try {
    GenerateComponentName(&form, "1Edit");
    // Reached if no error was thrown; a name starting with a digit must be refused.
    FAIL();
  } catch (const EComponentError& e) {
    EXPECT_STREQ(e.what(), "''1Edit'' is not a valid component name");
  }
  const int epoch = DefaultEpoch();
  EXPECT_EQ(epoch % 100, 0);
  // The integer division drops the years within the century: 2026 / 100 * 100 is 2000.
  EXPECT_EQ(epoch, DecodeDateTime(Now()).year / 100 * 100);
}

TEST(EcMisc, BytesColoursAndText) {
  const unsigned char a[] = {1, 2, 200}, b[] = {1, 2, 100};
  // Bytes compare as unsigned. As signed values 200 would be -56 and the result would turn round.
  EXPECT_EQ(CompStruct(a, b, 3), 1);
  EXPECT_EQ(CompStruct(b, a, 3), -1);
  EXPECT_EQ(CompStruct(a, b, 2), 0);
  BYTE r, g, bl;
  // Red sits in the lowest byte of a TColor, so 0x99 comes out first.
  GetRGB(0x00336699, r, g, bl);
  EXPECT_EQ(r, 0x99);
  EXPECT_EQ(g, 0x66);
  EXPECT_EQ(bl, 0x33);
  // A system colour is an index, not a colour; it has to be looked up before it is split into
  // bytes.
  GetRGB(clBtnFace, r, g, bl);
  const TColor face = GetSysColor(COLOR_BTNFACE);
  EXPECT_EQ(r, face & 0xFF);
  // A lone line feed gains a carriage return, while a pair already complete is left alone.
  EXPECT_EQ(FixTextBuffer("a\nb\r\nc", 100), "a\r\nb\r\nc");
  // The limit applies after line breaks are expanded: "ab" and a two-character break make four, so
  // a cut at 3 would split the break and the whole of it is dropped.
  EXPECT_EQ(FixTextBuffer("ab\ncd", 3), "ab");  // never half a line break
  EXPECT_EQ(FixTextBuffer("abcdef", 4), "abcd");
  EXPECT_EQ(MinI(-3, 2), -3);
  EXPECT_EQ(MaxL(-3, 2), 2);
  EXPECT_EQ(WidthOf(TRect{2, 3, 10, 20}), 8);
  EXPECT_EQ(HeightOf(TRect{2, 3, 10, 20}), 17);
}

TEST(EcMisc, DisplayStringFitsTheWidth) {
  TBitmap bmp(10, 10);
  TCanvas* c = bmp.Canvas();
  const String s = "Conference hall seating";
  const int full = c->TextWidth(s);
  // A text exactly as wide as the limit is returned whole, without dots.
  EXPECT_EQ(GetDisplayString(c, s, 3, full), s);
  const String cut = GetDisplayString(c, s, 3, full / 2);
  EXPECT_EQ(cut.substr(cut.size() - 3), "...");
  EXPECT_LE(c->TextWidth(cut), full / 2);
  // Apart from the dots, the result must be the start of the original; rfind with position 0 tests
  // just that.
  EXPECT_EQ(s.rfind(cut.substr(0, cut.size() - 3), 0), 0u);
  // Never fewer than MinChars before the dots are tried, however narrow.
  EXPECT_GE(GetDisplayString(c, s, 5, 1).size(), 3u);
}

TEST(EcUserData, SetsCasesAndSubstitutes) {
  TEcUserData u;
  TEcCharSet set;
  u.GetUserCharSet('1', set);
  // By default a user character accepts all characters but #0.
  EXPECT_FALSE(set.test(0));
  EXPECT_TRUE(set.test(1));
  EXPECT_TRUE(set.test(255));
  TEcCharSet digits;
  digits.set(0);
  for (int c = '0'; c <= '9'; ++c) digits.set(static_cast<size_t>(c));
  u.SetUserCharSet('8', digits);
  u.SetUserCharSet('9', TEcCharSet{});  // not a user character: ignored
  u.GetUserCharSet('8', set);
  // The set passed in held eleven members; ten digits come back.
  EXPECT_EQ(set.count(), 10u);  // #0 taken out
  EXPECT_EQ(u.GetForceCase('3'), mcNoChange);
  u.SetForceCase('3', mcUpperCase);
  EXPECT_EQ(u.GetForceCase('3'), mcUpperCase);
  EXPECT_EQ(u.GetForceCase('A'), mcNoChange);
  // Until it is set, a substitution character stands for itself. For a character that is not one,
  // the answer is #0.
  EXPECT_EQ(u.GetSubstChar(static_cast<char>(241)), static_cast<char>(241));
  u.SetSubstChar(static_cast<char>(248), '-');
  EXPECT_EQ(u.GetSubstChar(static_cast<char>(248)), '-');
  EXPECT_EQ(u.GetSubstChar('x'), '\0');
  EXPECT_TRUE(EcAlphaCharSet().test('.'));
  EXPECT_TRUE(EcAlphaCharSet().test(0xE5));
  EXPECT_FALSE(EcAlphaCharSet().test('1'));
}

}  // namespace

namespace {

// The margin centres the text in the height left over, less 4 for a border or 2 without one, and
// takes one more off when that space is short. Height 18 with a 3D border: (18 - 16 - 4) / 2 - 1 =
// -2. Division rounds toward zero, so -1 / 2 counts as 0.
TEST(EcMisc, TopTextMarginRules) {
  const struct {
    int f, i;
    bool border;
    int height;
    bool ctl3d;
    int margin;
  } cases[] = {
      {16, 16, false, 20, true, 0},   // room: no border, no margin
      {16, 16, false, 18, true, 0},   // I = Height - 2: d = 2 -> 0
      {16, 16, false, 17, true, -1},  // d = 1: (1 - 2) / 2 - 1 = -1
      {16, 16, true, 21, true, 1},    // room inside a border
      {16, 16, true, 20, true, -1},   // (20 - 16 - 4) / 2 - 1
      {16, 16, true, 18, true, -2},
      {16, 16, true, 20, false, 0},   // d = 4: (4 - 4) / 2 - 0
      {16, 16, true, 21, false, 1},
      {16, 16, true, 19, false, -1},  // d = 3: (3 - 4) / 2 - 1 = -1 (toward zero)
  };
  for (const auto& c : cases)
    EXPECT_EQ(TopTextMarginFor(c.f, c.i, c.border, c.height, c.ctl3d), c.margin)
        << c.height << (c.border ? " border" : "") << (c.ctl3d ? " 3d" : "");
  TFont font;
  // A height of 100 leaves ample room for the default font, so the answer does not depend on its
  // exact size.
  EXPECT_EQ(GetTopTextMargin(&font, true, 100, true), 1);
}

// The result is the rectangle left for the button's face. The same bitmap serves all three calls,
// so a later check holds only if that call painted over the earlier frame. Samples are taken at 5,
// away from the corners where edges meet.
TEST(EcMisc, ButtonFramesShrinkByTheirWidthAndShowTheirColours) {
  TBitmap bmp(20, 20);
  TCanvas* c = bmp.Canvas();
  const TRect all{0, 0, 20, 20};
  // New look, up, not flat: two frames and one pixel more.
  EXPECT_EQ(DrawButtonFrame(c, all, false, false, bsNew), (TRect{3, 3, 17, 17}));
  EXPECT_EQ(c->Pixels(0, 5), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(c->Pixels(19, 5), GetSysColor(COLOR_WINDOWFRAME));
  EXPECT_EQ(c->Pixels(5, 19), GetSysColor(COLOR_WINDOWFRAME));
  EXPECT_EQ(c->Pixels(18, 5), GetSysColor(COLOR_BTNSHADOW));
  // Down and flat in the new look: one frame.
  EXPECT_EQ(DrawButtonFrame(c, all, true, true, bsAutoDetect), (TRect{2, 2, 18, 18}));
  // Pressed, the edges swap: the dark colour is now on the left and the highlight on the right.
  EXPECT_EQ(c->Pixels(0, 5), GetSysColor(COLOR_WINDOWFRAME));
  EXPECT_EQ(c->Pixels(19, 5), GetSysColor(COLOR_BTNHIGHLIGHT));
  // Old look, down, not flat: a dark frame and the shadow line inside it.
  EXPECT_EQ(DrawButtonFrame(c, all, true, false, bsWin31), (TRect{2, 2, 18, 18}));
  EXPECT_EQ(c->Pixels(1, 5), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(c->Pixels(5, 1), GetSysColor(COLOR_BTNSHADOW));
}

}  // namespace

namespace {

// A 4 x 4 picture: a green background with a red 2 x 2 square at (1, 1).
std::unique_ptr<TBitmap> Glyph() {
  auto b = std::make_unique<TBitmap>(4, 4);
  b->Canvas()->Brush()->SetColor(clLime);
  b->Canvas()->FillRect(TRect{0, 0, 4, 4});
  b->Canvas()->Brush()->SetColor(clRed);
  // The right and bottom edges are not filled, so the square covers pixels 1 and 2 both ways.
  b->Canvas()->FillRect(TRect{1, 1, 3, 3});
  return b;
}

TEST(EcMisc, TransparentBitmapsLeaveTheirColourOut) {
  auto glyph = Glyph();
  const struct {
    const char* what;
    TColor transparent;
    // Zero for both keeps the picture's own size.
    int w, h;
    TColor corner;  // at the destination's (0, 0)
    TColor inside;  // at the square
  } cases[] = {
      {"the background colour left out", clLime, 0, 0, clWhite, clRed},
      {"the bottom-left pixel's colour", clDefault, 0, 0, clWhite, clRed},
      {"nothing left out", clNone, 0, 0, clLime, clRed},
      {"stretched twice", clLime, 8, 8, clWhite, clRed},
  };
  for (const auto& k : cases) {
    TBitmap dest(12, 12);
    dest.Canvas()->Brush()->SetColor(clWhite);
    dest.Canvas()->FillRect(TRect{0, 0, 12, 12});
    // Drawn at (2, 2), so a wrong offset would show. The empty rectangle means the whole picture.
    DrawTransparentBitmap(dest.Canvas(), 2, 2, k.w, k.h, TRect{}, glyph.get(), k.transparent);
    EXPECT_EQ(dest.Canvas()->Pixels(2, 2), k.corner) << k.what;
    // The scale: stretched to 8 x 8, the square starts 2 pixels in instead of 1, and the picture
    // ends at column 10, still inside the 12 of the destination.
    const int s = k.w ? 2 : 1;
    EXPECT_EQ(dest.Canvas()->Pixels(2 + s, 2 + s), k.inside) << k.what;
    EXPECT_EQ(dest.Canvas()->Pixels(2 + 4 * s, 2), clWhite) << k.what;  // nothing beyond the picture
  }
  // A part of the picture only.
  TBitmap dest(4, 4);
  // A source rectangle of one pixel, taken from the red square; its colour must land at the
  // destination's corner.
  DrawTransparentBitmap(dest.Canvas(), 0, 0, 0, 0, TRect{1, 1, 2, 2}, glyph.get(), clNone);
  EXPECT_EQ(dest.Canvas()->Pixels(0, 0), clRed);
}

TEST(EcMisc, DisabledBitmapIsEngraved) {
  auto glyph = Glyph();
  // The result is a new bitmap, so the glyph stays usable.
  auto d = CreateDisabledBitmap(glyph.get(), clLime);
  ASSERT_EQ(d->Width(), 4);
  TCanvas* c = d->Canvas();
  EXPECT_EQ(c->Pixels(0, 0), ColorToRGB(clBtnFace));
  EXPECT_EQ(c->Pixels(1, 1), ColorToRGB(clBtnShadow));
  // The highlight copy covers pixels 2 and 3, so both copies meet here, and the shadow must lie on
  // top.
  EXPECT_EQ(c->Pixels(2, 2), ColorToRGB(clBtnShadow));
  EXPECT_EQ(c->Pixels(3, 3), ColorToRGB(clBtnHighlight));  // one pixel down and right
  // Right of the shadow square and above the highlight one, so it shows plain face colour.
  EXPECT_EQ(c->Pixels(3, 1), ColorToRGB(clBtnFace));
}

}  // namespace

namespace {

TEST(EcMisc, PathEllipsisDropsFoldersFromTheLast) {
  // One pixel is enough: the canvas is used to measure text, not to draw it.
  TBitmap bmp(1, 1);
  TCanvas* c = bmp.Canvas();
  const String path = "C:\\Vorlan\\VNDB\\Riksdag\\Backup\\Delegate.DB";
  // A width of 0 means no limit.
  EXPECT_EQ(PathEllipsis(c, path, 0), path);
  EXPECT_EQ(PathEllipsis(c, path, c->TextWidth(path)), path);
  const String one = "C:\\Vorlan\\VNDB\\Riksdag\\...\\Delegate.DB";
  // Widths are measured from the expected text itself, so the test does not depend on the font. An
  // exact fit counts as fitting.
  EXPECT_EQ(PathEllipsis(c, path, c->TextWidth(one)), one);
  const String drive = "C:\\...\\Delegate.DB";
  EXPECT_EQ(PathEllipsis(c, path, c->TextWidth(drive)), drive);
  // When no folder is left to drop, the text itself is cut and ends in dots.
  const String cut = PathEllipsis(c, path, c->TextWidth(drive) - 1);  // even the drive form is too wide
  EXPECT_LE(c->TextWidth(cut), c->TextWidth(drive) - 1);
  EXPECT_EQ(cut.substr(cut.size() - 3), "...");
  // Without a drive letter the first folder stays, and forward slashes are kept.
  EXPECT_EQ(PathEllipsis(c, "/home/vorlan/data/Seating.DB", c->TextWidth("/home/.../Seating.DB")),
            "/home/.../Seating.DB");
}

}  // namespace

#include "platform/visual/extctrls.h"
#include "tests/platform/winharness.h"

namespace {

using namespace winharness;

// A yellow panel with a red square on it; the control whose background is
// copied overlaps the square and reaches past the panel's right edge.
class EcParentImage : public FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    panel = Place<TPanel>(form, form, 10, 10, 120, 80);
    // Without a bevel the whole 120 x 80 of the panel is plain yellow client area.
    panel->SetBevelOuter(bvNone);
    panel->SetColor(clYellow);
    square = Place<TShape>(form, panel, 20, 20, 30, 30);
    square->Brush()->SetColor(clRed);
    // The outline is drawn with the pen, so it must be red as well for the square to be one colour
    // to its edge.
    square->Pen()->SetColor(clRed);
    ShowAndWait(form);
  }
  TPanel* panel = nullptr;
  TShape* square = nullptr;
};

TEST_F(EcParentImage, CopiesTheParentAndItsGraphicControlsAtTheControlsPlace) {
  auto* control = Place<TPanel>(form, panel, 40, 30, 100, 40);  // 20 pixels past the panel
  Pump();
  TBitmap dest(control->Width(), control->Height());
  dest.Canvas()->Brush()->SetColor(clLime);
  // Lime appears nowhere in the window, so any pixel still lime was not copied.
  dest.Canvas()->FillRect(Rect(0, 0, control->Width(), control->Height()));
  CopyParentImage(control, dest.Canvas());
  // Column 2, row 2 of the control is (42, 32) on the panel, inside the square.
  EXPECT_EQ(dest.Canvas()->Pixels(2, 2), clRed);     // the square's corner at (40..50, 30..50)
  EXPECT_EQ(dest.Canvas()->Pixels(15, 2), clYellow);  // the panel beside it
  // The last column copied: 40 + 79 = 119, the panel's right edge.
  EXPECT_EQ(dest.Canvas()->Pixels(79, 20), clYellow);
  EXPECT_EQ(dest.Canvas()->Pixels(85, 20), clLime);   // beyond the panel's client area: untouched
  // The window's own picture is left as it was.
  EXPECT_EQ(PixelAt(Grab(panel), 25, 25), clRed);
  // The canvas keeps its origin and clip.
  EXPECT_EQ(dest.Canvas()->ViewportOrg().X, 0);
  // The copy has to shift by the control's place on its parent; a shift or clip left behind would
  // misplace whatever the control draws next.
  EXPECT_EQ(dest.Canvas()->ClipRect().Right, control->Width());
}

TEST_F(EcParentImage, NothingWithoutAParent) {
  TPanel loose(nullptr);
  TBitmap dest(10, 10);
  dest.Canvas()->Brush()->SetColor(clLime);
  dest.Canvas()->FillRect(Rect(0, 0, 10, 10));
  // With no parent there is nothing to copy; the call must return without painting.
  CopyParentImage(&loose, dest.Canvas());
  EXPECT_EQ(dest.Canvas()->Pixels(5, 5), clLime);
}

}  // namespace
