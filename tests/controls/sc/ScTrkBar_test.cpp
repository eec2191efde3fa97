// The track bar: the mixer bars' geometry, ticks, range and veto rules,
// keys, dragging, paging on a held track click, and reading from a window
// description.
#include <QTest>

#include "controls/sc/ScTrkBar.h"
#include "platform/runtime/formfile.h"
#include "platform/visual/timerclock.h"
#include "tests/controls/sc/schost.h"

namespace {

using winharness::Place;

// Exposes the tick drawing, which the bar otherwise runs only while painting.
class TickProbe : public TScTrackBar {
public:
  using TScTrackBar::TScTrackBar;
  using TScTrackBar::DrawTicks;
};

// Fixture that places vertical mixer bars on the host form. Their OnChange calls are counted in
// changes, which lets a test tell a real move from a refused or empty one.
class ScTrkBarTest : public schost::HostTest {
protected:
  // A bar as the sound settings windows place them.
  template <class T = TScTrackBar>
  T* Mixer(int left, int max = 9) {
    // The height of 89 drives the numbers in the tests: less a 22 pixel knob and two end margins
    // of 4, it leaves 59 pixels of travel.
    auto* b = Place<T>(form, form, left, 20, 24, 89);
    b->SetThumbStyle(tsMixer);
    b->SetTrackOffset(9);
    b->SetTrackWidth(6);
    b->SetTrackFrame(fsFlat);
    b->SetMax(max);
    // Attached after the setup calls, so changes is still 0 when a test receives the bar.
    b->OnChange = [this](TObject*) { ++changes; };
    return b;
  }
  // Gives only the position within the widget; the tests get the widget itself from WidgetOf.
  static QPoint Pos(TControl* c, int x, int y) { return winharness::Target(c, Point(x, y)).second; }
  int changes = 0;
};

TEST_F(ScTrkBarTest, TheMixerBarHasItsTrackThumbAndTicksWhereTheWindowsExpectThem) {
  auto* b = Mixer(20);
  EXPECT_EQ(b->Orientation(), orVertical);  // taller than wide
  QImage img = Shot("sc_trackbar_mixer");
  // Across, the track starts at its offset of 9 and is 6 wide. Along the bar it runs between the
  // thumb's centres at both ends: 4 + 11 = 15 and 85 - 11 = 74.
  EXPECT_EQ(b->TrackRect(), Rect(9, 15, 15, 74));
  // The minimum is at the bottom of a vertical bar: the thumb ends at 89 - 4 = 85 and starts 22
  // higher, at 63.
  EXPECT_EQ(b->ThumbRect(), Rect(4, 63, 20, 85));
  EXPECT_EQ(At(img, b, 9, 40), ColorToRGB(clBtnShadow));   // flat frame, left side
  EXPECT_EQ(At(img, b, 14, 40), ColorToRGB(clBtnShadow));  // right side
  EXPECT_EQ(At(img, b, 12, 40), clWhite);      // track fill
  // Value 4 lies 4 * 59 / 9 = 26 pixels above the lowest centre, so its tick is at 74 - 26 = 48.
  EXPECT_EQ(At(img, b, 4, 48), clBlack);       // standard tick of value 4 at the left ...
  EXPECT_EQ(At(img, b, 19, 15), clBlack);      // ... and of value 9 at the right
  EXPECT_EQ(At(img, b, 3, 48), ColorToRGB(clBtnFace));     // from four pixels in
  EXPECT_NE(At(img, b, 12, 74), clWhite);      // the knob covers the track's foot

  b->SetPosition(9);
  img = Shot("sc_trackbar_mixer_top");
  // The full travel of 59 takes the thumb's top from 63 to 4, the upper end margin.
  EXPECT_EQ(b->ThumbRect(), Rect(4, 4, 20, 26));
  EXPECT_EQ(At(img, b, 12, 60), clWhite);        // the old place shows the track again
  EXPECT_EQ(At(img, b, 18, 80), ColorToRGB(clBtnFace));      // and the window beside it
  EXPECT_NE(At(img, b, 12, 15), clWhite);

  // Only the size changes here; the bar takes its direction from being wider than tall.
  b->SetBounds(b->Left(), b->Top(), 150, 30);
  EXPECT_EQ(b->Orientation(), orHorizontal);
}

TEST_F(ScTrkBarTest, EachThumbStyleHasItsSizeAndTravelsBetweenTheEndMargins) {
  struct Case {
    const char* what;
    TThumbStyle style;
    TPointerType pointer;
    TRect atMin;  // on a 200 x 35 bar at 0
  };
  const Case cases[] = {
      {"pointer up", tsPointer, ptStandard, Rect(4, 12, 16, 32)},  // shifted 2 towards its point
      {"pointer down", tsPointer, ptWin95, Rect(4, 14, 16, 34)},
      {"box", tsBox, ptStandard, Rect(4, 14, 16, 34)},
      {"flat", tsFlat, ptStandard, Rect(4, 13, 14, 33)},            // its track is 6 wide
      {"mixer", tsMixer, ptStandard, Rect(4, 15, 26, 31)},
  };
  std::vector<TScTrackBar*> bars;
  int top = 5;
  for (const Case& c : cases) {
    auto* b = Place<TScTrackBar>(form, form, 10, top, 200, 35);
    top += 40;
    b->SetThumbStyle(c.style);
    b->SetPointerType(c.pointer);
    bars.push_back(b);
  }
  // Disabled before the picture is taken, because the dither check at the end reads this bar's
  // track from it.
  bars.back()->SetEnabled(false);
  QImage img = Shot("sc_trackbar_styles");
  for (size_t i = 0; i < bars.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(bars[i]->ThumbRect(), cases[i].atMin);
    bars[i]->SetPosition(10);
    // At the far end the right edge is 200 - 4 = 196 for each style, however long its thumb is.
    EXPECT_EQ(bars[i]->ThumbRect().Right, 196);
  }
  // A disabled track is dithered.
  const TRect t = bars.back()->TrackRect();
  // Two neighbouring pixels differ only if the fill alternates. The picture was taken with the
  // thumb still at 4 to 26, so both samples are clear of it.
  const TColor a = At(img, bars.back(), t.Left + 40, t.Top + 2), b = At(img, bars.back(), t.Left + 41, t.Top + 2);
  EXPECT_NE(a, b);

  // The user's thumb: image, mask and disabled image side by side.
  TBitmap custom(30, 14);
  // Handing over a bitmap also switches the style to tsCustom. The three images share its width,
  // so 30 by 14 gives a thumb of 10 by 14.
  bars[0]->SetCustomThumb(&custom);
  EXPECT_EQ(bars[0]->ThumbStyle(), tsCustom);
  bars[0]->Repaint();
  EXPECT_EQ(bars[0]->ThumbRect().Width(), 10);
  EXPECT_EQ(bars[0]->ThumbRect().Height(), 14);
}

TEST_F(ScTrkBarTest, OwnerDrawnTicksComeOncePerValueWithTheirPlace) {
  auto* b = Mixer<TickProbe>(20);
  b->SetTickStyle(tkOwnerDraw);
  std::vector<std::pair<int, int>> ticks;  // (index, y)
  // The handler gets the left edge of the bar, x = 0, and the height that belongs to the value in
  // index.
  b->OnDrawTick = [&](TScTrackBar* bar, TCanvas*, TPoint at, int index) {
    EXPECT_EQ(bar, b);
    EXPECT_EQ(at.X, 0);
    ticks.emplace_back(index, at.Y);
  };
  // One direct call on a separate canvas, so the list holds exactly one pass over the values.
  TBitmap canvas(24, 89);
  b->DrawTicks(canvas.Canvas());
  // Span 89 - 22 - 8 = 59 over nine steps; offsets truncated.
  const std::vector<std::pair<int, int>> want = {{0, 74}, {1, 68}, {2, 61}, {3, 55}, {4, 48},
                                                 {5, 42}, {6, 35}, {7, 29}, {8, 22}, {9, 15}};
  // Value 5 shows the truncation: 5 * 59 / 9 = 32.8 becomes 32, and 74 - 32 = 42.
  EXPECT_EQ(ticks, want);
}

TEST_F(ScTrkBarTest, RangeSettersKeepMinBelowMaxAndPullThePositionIn) {
  auto* b = Mixer(20, 10);
  b->SetPosition(5);
  // Forgets the move to 5, so that the final count covers only what the range setters cause.
  changes = 0;
  struct Case {
    const char* what;
    int min, max, setMin, setMax, wantMin, wantMax;
  };
  const Case cases[] = {
      {"min at max", 0, 10, 10, 10, 9, 10},
      {"min above max", 0, 10, 15, 10, 9, 10},
      {"max at min", 3, 10, 3, 3, 3, 4},
      {"max below min", 3, 10, 3, -5, 3, 4},
  };
  for (const Case& c : cases) {
    // Every case starts again from 0 to 10, since the one before it may have left a range only one
    // step wide.
    b->SetMin(0);
    b->SetMax(10);
    b->SetMin(c.min);
    b->SetMax(c.max);
    // A setter that would meet or cross the other end stops one step short of it: a minimum of 15
    // under a maximum of 10 becomes 9, and a maximum of -5 over a minimum of 3 becomes 4.
    b->SetMin(c.setMin);
    b->SetMax(c.setMax);
    EXPECT_EQ(b->Min(), c.wantMin) << c.what;
    EXPECT_EQ(b->Max(), c.wantMax) << c.what;
    // The first case leaves 5 below the new minimum of 9, so the position has to rise. The third,
    // with a maximum of 4, has to bring it down again.
    EXPECT_GE(b->Position(), b->Min()) << c.what;
    EXPECT_LE(b->Position(), b->Max()) << c.what;
  }
  EXPECT_GT(changes, 0);  // the position moved with the range and said so
}

TEST_F(ScTrkBarTest, AVetoKeepsThePositionAndAClampedMoveStopsAtTheEnd) {
  auto* b = Mixer(20);
  std::vector<int> asked;
  bool allow = false;
  // Records each proposed position and answers with the current value of allow.
  b->OnChanging = [&](TObject*, int p, bool& ok) {
    asked.push_back(p);
    ok = allow;
  };
  // The refused move is asked about once, but neither changes the position nor calls OnChange.
  b->SetPosition(4);
  EXPECT_EQ(b->Position(), 0);
  EXPECT_EQ(changes, 0);
  allow = true;
  b->SetPosition(25);
  EXPECT_EQ(b->Position(), 9);
  EXPECT_EQ(changes, 1);
  b->SetPosition(30);  // clamped to where it already is: nothing to report
  EXPECT_EQ(changes, 1);
  // The second entry is 9, not 25: the position is clamped before the handler is asked. The move
  // to 30 never reaches the handler.
  EXPECT_EQ(asked, (std::vector<int>{4, 9}));
}

TEST_F(ScTrkBarTest, KeysMoveAVerticalBarWithHomeAtTheTop) {
  auto* b = Mixer(20, 12);
  b->SetPageSize(3);
  // The window has to be on screen before the bar can take the focus and receive keys.
  winharness::ShowAndWait(form);
  b->SetFocus();
  winharness::Pump();
  struct Step {
    Qt::Key key;
    int want;
  };
  // The steps build on each other. Home goes to the maximum because that is the top; Page Down
  // then takes 11 to 8, and the second Page Up would reach 14 but stops at 12.
  const Step steps[] = {{Qt::Key_Home, 12}, {Qt::Key_Up, 12},    {Qt::Key_Down, 11},   {Qt::Key_PageDown, 8},
                        {Qt::Key_Left, 7},  {Qt::Key_Right, 8},  {Qt::Key_PageUp, 11}, {Qt::Key_PageUp, 12},
                        {Qt::Key_End, 0},   {Qt::Key_Down, 0},   {Qt::Key_PageDown, 0}};
  for (const Step& s : steps) {
    winharness::Key(b, s.key);
    EXPECT_EQ(b->Position(), s.want) << QTest::toString(s.key);
  }
}

TEST_F(ScTrkBarTest, DraggingTheThumbFollowsThePointerAndATracklessBarIgnoresIt) {
  auto* b = Mixer(20);
  winharness::ShowAndWait(form);
  QWidget* w = WidgetOf(b);
  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, Pos(b, 12, 74));  // thumb centre at 0
  QTest::mouseMove(w, Pos(b, 12, 15));
  EXPECT_EQ(b->Position(), 9);
  QTest::mouseMove(w, Pos(b, 12, 45));  // (74 - 45) / 59 of nine steps: 4.4
  EXPECT_EQ(b->Position(), 4);
  // The pointer is far below the 89 pixel bar, yet the drag goes on and the position stops at the
  // minimum.
  QTest::mouseMove(w, Pos(b, 12, 200));
  EXPECT_EQ(b->Position(), 0);
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, Pos(b, 12, 200));

  // 30 pixels tall: the knob's travel leaves the track no height at all.
  auto* small = Place<TScTrackBar>(form, form, 100, 20, 24, 30);
  small->SetThumbStyle(tsMixer);
  small->SetPosition(3);
  winharness::Pump();
  small->Repaint();
  // The travel is 30 - 22 - 8 = 0. Turning a pointer distance into a value would divide by it, so
  // the drag must leave the position at 3.
  EXPECT_LE(small->TrackRect().Height(), 0);
  const TRect t = small->ThumbRect();
  QWidget* sw = WidgetOf(small);
  QTest::mousePress(sw, Qt::LeftButton, Qt::NoModifier, Pos(small, (t.Left + t.Right) / 2, (t.Top + t.Bottom) / 2));
  QTest::mouseMove(sw, Pos(small, 12, 2));
  QTest::mouseRelease(sw, Qt::LeftButton, Qt::NoModifier, Pos(small, 12, 2));
  EXPECT_EQ(small->Position(), 3);
  // Errors from event handlers are gathered in this list instead of ending the test, so it needs a
  // check of its own.
  EXPECT_TRUE(exceptions.empty());
}

TEST_F(ScTrkBarTest, AHeldTrackClickPagesAtOnceAfter200MsThenEvery100UntilThePointer) {
  // Timers run on this clock, so the test sets the exact millisecond instead of waiting.
  TTimerTestClock clock;
  auto* b = Mixer(20);
  b->SetPageSize(2);
  winharness::ShowAndWait(form);
  QWidget* w = WidgetOf(b);
  // The thumb is at 63 to 85, so a press at 20 pages upwards, and the first page comes with the
  // press itself.
  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, Pos(b, 12, 20));  // track, above the thumb
  EXPECT_EQ(b->Position(), 2);
  // One millisecond short of the first delay nothing may happen; the next call completes the 200.
  clock.Advance(199);
  EXPECT_EQ(b->Position(), 2);
  clock.Advance(1);
  EXPECT_EQ(b->Position(), 4);
  clock.Advance(100);
  EXPECT_EQ(b->Position(), 6);
  // At position 6 the thumb's top is at about 24, still below the pointer at 20, so one more page
  // follows.
  clock.Advance(100);
  EXPECT_EQ(b->Position(), 8);
  clock.Advance(100);  // the thumb (top at 10) has reached the pointer at 20: paging ends
  EXPECT_FALSE(b->PageTimer()->Enabled());
  clock.Advance(1000);
  EXPECT_EQ(b->Position(), 8);
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, Pos(b, 12, 20));
  // One change for each page: 2, 4, 6 and 8.
  EXPECT_EQ(changes, 4);
  // The interval is back at the long first delay, so the next held click does not start with the
  // 100 ms repeat.
  EXPECT_EQ(b->PageTimer()->Interval(), 200u);
}

TEST_F(ScTrkBarTest, AnErrorWhilePagingStopsTheTimerAndReachesTheApplication) {
  TTimerTestClock clock;
  auto* b = Mixer(20);
  // Replaces the fixture's handler but keeps counting. The press makes the first change, and the
  // first timer page makes the second, which throws.
  b->OnChange = [&](TObject*) {
    if (++changes == 2) throw Exception("Ingen kontakt med centralenheten!");
  };
  winharness::ShowAndWait(form);
  QWidget* w = WidgetOf(b);
  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, Pos(b, 12, 20));
  clock.Advance(200);
  EXPECT_EQ(exceptions, std::vector<std::string>{"Ingen kontakt med centralenheten!"});
  // If the timer kept running while the button is held, each later tick could page and fail again.
  EXPECT_FALSE(b->PageTimer()->Enabled());
  clock.Advance(1000);
  EXPECT_EQ(changes, 2);
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, Pos(b, 12, 20));
}

TEST_F(ScTrkBarTest, ADescriptionSetsTheRangeBeforeThePositionWhateverTheOrder) {
  // Position stands before Min and Max here. Applied at once against the initial range, 20 would
  // be clamped, so it has to wait until the range is known.
  const char* text = R"(object Mixer: TForm
  Left = 0
  Top = 0
  Width = 200
  Height = 120
  object DelSpeakLowLevelSlider: TScTrackBar
    Left = 10
    Top = 10
    Width = 24
    Height = 89
    Position = 20
    Min = 12
    Max = 31
    ThumbStyle = tsMixer
    TickStyle = tkOwnerDraw
    TrackFrame = fsFlat
    TrackOffset = 9
    TrackWidth = 6
  end
end
)";
  TForm root(nullptr);
  ReadComponentText(text, "mixer.form", &root);
  auto* b = dynamic_cast<TScTrackBar*>(root.FindComponent("DelSpeakLowLevelSlider"));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Min(), 12);
  EXPECT_EQ(b->Max(), 31);
  EXPECT_EQ(b->Position(), 20);
  EXPECT_EQ(b->ThumbStyle(), tsMixer);
  EXPECT_EQ(b->TrackWidth(), 6);
  EXPECT_EQ(b->TickStyle(), tkOwnerDraw);
  // Writing the form out again must keep the values that were read.
  const String back = WriteComponentText(&root);
  EXPECT_NE(back.find("Min = 12"), String::npos) << back;
  EXPECT_NE(back.find("TrackFrame = fsFlat"), String::npos);
}

// Over the thumb the bar shows its own cursor for its direction.
TEST_F(ScTrkBarTest, TheThumbShowsTheLibrarysCursors) {
  auto* across = Place<TScTrackBar>(form, form, 10, 10, 150, 30);
  auto* upright = Mixer(200);
  winharness::ShowAndWait(form);
  for (TScTrackBar* b : {across, static_cast<TScTrackBar*>(upright)}) {
    const TRect t = b->ThumbRect();
    auto [w, p] = winharness::Target(b, Point((t.Left + t.Right) / 2, (t.Top + t.Bottom) / 2));
    QTest::mouseMove(w, p);
    winharness::Pump();
    // Sends the cursor request directly, as Windows does when the pointer is over the client area,
    // so the bar picks its cursor now.
    b->Perform(WM_SETCURSOR, reinterpret_cast<WPARAM>(b->Handle()), HTCLIENT);
    // SetCursor returns the cursor it replaces, which is how the test learns what was shown. It
    // also resets the cursor for the next bar.
    const HCURSOR shown = SetCursor(CursorHandle(crDefault));
    const char* name = b == across ? "SCTRKBAR_H_CURSOR" : "SCTRKBAR_V_CURSOR";
    // Loading the same cursor resource again gives the same shared handle, so comparing handles is
    // enough.
    EXPECT_EQ(shown, LoadCursor(HInstance, name)) << name;
    // Two failed loads would both be null and pass the comparison above.
    EXPECT_NE(shown, nullptr);
  }
}

}  // namespace

