// Frames the window styles ask for, scroll bars that come and go with their
// range, drawing over native widgets, and painting by update regions: what is
// marked is what the paint's clip box holds, and nothing outside it changes.
#include <QImage>
#include <algorithm>
#include <vector>

#include "platform/visual/extctrls.h"
#include "platform/visual/stdctrls.h"
#include "tests/platform/winharness.h"

using namespace winharness;

namespace {

// A custom control with the styles a test gives it, filled with one colour.
class Styled : public TCustomControl {
public:
  Styled(TComponent* owner, DWORD style, DWORD exStyle) : TCustomControl(owner), style_(style), exStyle_(exStyle) {}
  TColor fill = clLime;
  std::vector<TPoint> sizes;

  void Dispatch(TMessage& m) override {
    if (m.Msg == WM_SIZE) sizes.push_back(Point(LOWORD(m.LParam), HIWORD(m.LParam)));
    TCustomControl::Dispatch(m);
  }

protected:
  void CreateParams(TCreateParams& p) override {
    TCustomControl::CreateParams(p);
    p.Style |= style_;
    p.ExStyle |= exStyle_;
  }
  void Paint() override {
    Canvas()->Brush()->SetColor(fill);
    Canvas()->FillRect(ClientRect());
  }

private:
  DWORD style_, exStyle_;
};

class FrameTest : public FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    form->SetColor(clWhite);
  }
};

TEST_F(FrameTest, StylesGiveTheirFrameAndTheClientAreaWhatIsLeft) {
  struct Case {
    DWORD style, exStyle;
    int frame;
    TColor outer, inner;  // top-left pixels of the outer and the second ring
  };
  const Case cases[] = {
      {0, WS_EX_CLIENTEDGE, 2, clBtnShadow, cl3DDkShadow},
      {WS_BORDER, 0, 1, clWindowFrame, clLime},
      {WS_BORDER, WS_EX_CLIENTEDGE, 3, clWindowFrame, clBtnShadow},
      {0, WS_EX_STATICEDGE, 1, clBtnShadow, clLime},
      {0, 0, 0, clLime, clLime},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << " ex " << c.exStyle);
    auto* s = new Styled(form, c.style, c.exStyle);
    s->SetParent(form);
    s->SetBounds(10, 10, 100, 100);
    ShowAndWait(form);
    EXPECT_EQ(s->ClientWidth(), 100 - 2 * c.frame);
    EXPECT_EQ(s->ClientHeight(), 100 - 2 * c.frame);
    EXPECT_EQ(s->ClientToScreen(Point(0, 0)).X - s->Parent()->ClientToScreen(Point(10, 0)).X, c.frame);
    QImage img = Grab(s);
    EXPECT_EQ(PixelAt(img, 0, 0), ColorToRGB(c.outer));
    EXPECT_EQ(PixelAt(img, 1, 1), ColorToRGB(c.inner));
    EXPECT_EQ(PixelAt(img, c.frame, c.frame), ColorToRGB(clLime));
    EXPECT_EQ(PixelAt(img, 99 - c.frame, 99 - c.frame), ColorToRGB(clLime));
    if (c.exStyle & WS_EX_CLIENTEDGE) {
      // The sunken edge is light at the bottom right (inside a border line).
      int b = c.style & WS_BORDER ? 1 : 0;
      EXPECT_EQ(PixelAt(img, 99 - b, 99 - b), ColorToRGB(clBtnHighlight));
    }
    delete s;
  }
}

TEST_F(FrameTest, ScrollBarWithAnEmptyRangeGoesAndGivesItsSpaceBack) {
  auto* s = new Styled(form, WS_VSCROLL, WS_EX_CLIENTEDGE);
  s->SetParent(form);
  s->SetBounds(10, 10, 100, 100);
  ShowAndWait(form);
  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  EXPECT_EQ(s->ClientWidth(), 96 - bar);

  TScrollInfo si;
  si.fMask = SIF_RANGE | SIF_PAGE;
  si.nMin = 0;
  si.nMax = 50;
  si.nPage = 60;  // everything fits: nothing to scroll
  s->SetScrollInfo(SB_VERT, si, true);
  EXPECT_EQ(s->ClientWidth(), 96);
  ASSERT_FALSE(s->sizes.empty());
  EXPECT_EQ(s->sizes.back(), Point(96, 96));
  Pump();
  QImage img = Grab(s);
  EXPECT_EQ(PixelAt(img, 97 - 1, 50), ColorToRGB(clLime));  // client where the bar was

  // A range again brings the bar back.
  si.nMax = 200;
  s->SetScrollInfo(SB_VERT, si, true);
  EXPECT_EQ(s->ClientWidth(), 96 - bar);
  EXPECT_EQ(s->sizes.back(), Point(96 - bar, 96));

  // Asked to stay, an empty bar stays (disabled).
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL;
  si.nMax = 10;
  s->SetScrollInfo(SB_VERT, si, true);
  EXPECT_EQ(s->ClientWidth(), 96 - bar);
}

// A native edit with a line border: the layer draws the frame over the
// widget, which paints its text inside it.
class PlainEdit : public TEdit {
public:
  using TEdit::TEdit;
  bool ncPainted = false;
  void Dispatch(TMessage& m) override {
    if (m.Msg == WM_NCPAINT) ncPainted = true;
    TEdit::Dispatch(m);
  }
};

TEST_F(FrameTest, NativeControlsGetTheFrameAndPaintingAfterTheirOwn) {
  auto* e = Place<PlainEdit>(form, form, 10, 10, 120, 24);
  e->SetCtl3D(false);
  e->SetColor(clWhite);
  ShowAndWait(form);
  EXPECT_EQ(GetWindowLong(e->Handle(), GWL_STYLE) & WS_BORDER, WS_BORDER);
  EXPECT_EQ(e->ClientWidth(), 118);
  QImage img = Grab(e);
  EXPECT_TRUE(e->ncPainted);
  EXPECT_EQ(PixelAt(img, 0, 0), ColorToRGB(clWindowFrame));
  EXPECT_EQ(PixelAt(img, 119, 23), ColorToRGB(clWindowFrame));
  EXPECT_EQ(PixelAt(img, 5, 12), clWhite);

  // Drawn on a control canvas, any colour shows over the widget (no colour is
  // kept back as a key), until that part paints again.
  TControlCanvas cc;
  cc.SetControl(e);
  cc.Brush()->SetColor(static_cast<TColor>(0x030201));
  cc.FillRect(Rect(100, 4, 110, 14));
  QImage over = WidgetOf(e)->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(PixelAt(over, 1 + 104, 1 + 8), static_cast<TColor>(0x030201));
  e->Invalidate();
  Pump();
  over = WidgetOf(e)->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(PixelAt(over, 1 + 104, 1 + 8), clWhite);
}

TEST_F(FrameTest, ADisabledNativeButtonShowsItsCaptionGrey) {
  auto* on = Place<TButton>(form, form, 10, 10, 100, 30);
  auto* off = Place<TButton>(form, form, 10, 50, 100, 30);
  for (TButton* b : {on, off}) {
    b->SetCaption("MMMMMM");
    b->Font()->SetColor(clBlack);
  }
  off->SetEnabled(false);
  ShowAndWait(form);
  // The darkest ink of the caption: black when enabled, the style's grey
  // when not.
  auto darkest = [](const QImage& img) {
    int least = 255;
    for (int y = 8; y < img.height() - 8; ++y)
      for (int x = 20; x < img.width() - 20; ++x) least = std::min(least, qGray(img.pixel(x, y)));
    return least;
  };
  EXPECT_LT(darkest(Grab(on)), 40);
  EXPECT_GT(darkest(Grab(off)), 80);
  off->SetEnabled(true);
  Pump();
  EXPECT_LT(darkest(Grab(off)), 40);
}

TEST_F(FrameTest, GraphicChildOverANativeWidgetShowsInEveryColour) {
  auto* list = Place<TButton>(form, form, 10, 10, 120, 100);
  auto* shape = Place<TShape>(form, list, 20, 20, 30, 30);
  shape->Brush()->SetColor(static_cast<TColor>(0x030201));
  shape->Pen()->SetColor(static_cast<TColor>(0x030201));
  ShowAndWait(form);
  QImage img = Grab(list);
  TPoint o = list->ClientToScreen(Point(35, 35));
  QPoint w = WidgetOf(list)->mapFromGlobal(QPoint(o.X, o.Y));
  EXPECT_EQ(PixelAt(img, w.x(), w.y()), static_cast<TColor>(0x030201));
}

}  // namespace

namespace {

// Paints every client pixel with a colour that depends on the row of the
// content (scrolled by `offset`), and notes each paint's clip box.
class Striped : public TCustomControl {
public:
  explicit Striped(TComponent* owner) : TCustomControl(owner) { ControlStyle.Include(csOpaque); }
  int offset = 0;
  TColor tint = 0;
  std::vector<TRect> clips;
  int ncPaints = 0, erases = 0;
  bool framed = false;

  static TColor RowColor(int row, TColor tint) { return RGB(row * 3 % 256, (row * 7) % 256, 40) ^ tint; }

  void Dispatch(TMessage& m) override {
    if (framed && m.Msg == WM_NCCALCSIZE) {
      InflateRect(*reinterpret_cast<TRect*>(m.LParam), -2, -2);
      return;
    }
    if (m.Msg == WM_NCPAINT) ++ncPaints;
    if (m.Msg == WM_ERASEBKGND) ++erases;
    TCustomControl::Dispatch(m);
  }

protected:
  void Paint() override {
    TRect clip = Canvas()->ClipRect();
    clips.push_back(clip);
    for (int y = clip.Top; y < clip.Bottom; ++y) {
      Canvas()->Brush()->SetColor(RowColor(y + offset, tint));
      Canvas()->FillRect(Rect(clip.Left, y, clip.Right, y + 1));
    }
  }
};

class PaintTest : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    form = new TForm(nullptr);
    form->SetBounds(10, 10, 300, 200);
    c = Place<Striped>(form, form, 10, 10, 120, 80);
    ShowAndWait(form);
    Pump();
    c->clips.clear();
  }
  void TearDown() override {
    delete form;
    WindowTest::TearDown();
  }
  TColor At(int x, int y) { return QRgbToColor(BackingImage(c)->pixel(x, y)); }
  TForm* form = nullptr;
  Striped* c = nullptr;
};

}  // namespace

TEST_F(PaintTest, InvalidatedRectangleIsThePaintsClipBoxAndNothingElseChanges) {
  ASSERT_EQ(At(0, 0), Striped::RowColor(0, 0));
  c->tint = 0xFFFFFF;  // what paints from now on looks different
  TRect r = Rect(20, 30, 30, 40);
  InvalidateRect(c->Handle(), &r, false);
  Pump();  // painted when the loop is idle
  ASSERT_EQ(c->clips.size(), 1u);
  EXPECT_EQ(c->clips[0], r);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 120; ++x) {
      bool inside = PtInRect(r, Point(x, y));
      ASSERT_EQ(At(x, y), Striped::RowColor(y, inside ? 0xFFFFFF : 0)) << x << "," << y;
    }

  // Marked and then validated again: no paint at all.
  c->clips.clear();
  InvalidateRect(c->Handle(), &r, false);
  ValidateRect(c->Handle(), nullptr);
  UpdateWindow(c->Handle());
  Pump();
  EXPECT_TRUE(c->clips.empty());

  // Two marks make one paint over both; erasing only when asked.
  TRect a = Rect(0, 0, 5, 5), b = Rect(100, 70, 120, 80);
  int erases = c->erases;
  InvalidateRect(c->Handle(), &a, false);
  InvalidateRect(c->Handle(), &b, false);
  TRect pending;
  EXPECT_TRUE(GetUpdateRect(c->Handle(), &pending));
  EXPECT_EQ(pending, Rect(0, 0, 120, 80));
  UpdateWindow(c->Handle());
  ASSERT_EQ(c->clips.size(), 1u);
  EXPECT_EQ(c->clips[0], Rect(0, 0, 120, 80));
  EXPECT_EQ(At(50, 40), Striped::RowColor(40, 0));  // between the two: untouched
  EXPECT_EQ(c->erases, erases);
  InvalidateRect(c->Handle(), &a, true);
  UpdateWindow(c->Handle());
  EXPECT_EQ(c->erases, erases + 1);
}

TEST_F(PaintTest, ScrollWindowMovesThePictureAndPaintsOnlyTheUncoveredBand) {
  // The content moves up by 10 rows: the picture moves, the bottom band is new.
  c->offset = 10;
  ScrollWindow(c->Handle(), 0, -10, nullptr, nullptr);
  UpdateWindow(c->Handle());
  ASSERT_EQ(c->clips.size(), 1u);
  EXPECT_EQ(c->clips[0], Rect(0, 70, 120, 80));
  for (int y = 0; y < 80; ++y) ASSERT_EQ(At(60, y), Striped::RowColor(y + 10, 0)) << y;

  // Down by 5 within rows 20..60 only, the grid's way (scrolled part and clip).
  c->clips.clear();
  c->offset = 10;
  TRect part = Rect(0, 20, 120, 60);
  TRect band;
  int kind = ScrollWindowEx(c->Handle(), 0, 5, &part, &part, nullptr, &band, 0);
  EXPECT_EQ(kind, SIMPLEREGION);
  EXPECT_EQ(band, Rect(0, 20, 120, 25));
  UpdateWindow(c->Handle());
  EXPECT_TRUE(c->clips.empty());  // without SW_INVALIDATE nothing was marked
  EXPECT_EQ(At(60, 19), Striped::RowColor(29, 0));  // above: unmoved
  EXPECT_EQ(At(60, 25), Striped::RowColor(30, 0));  // moved down by 5
  EXPECT_EQ(At(60, 59), Striped::RowColor(64, 0));
  EXPECT_EQ(At(60, 60), Striped::RowColor(70, 0));  // below: unmoved

  // What waited to be painted moves with the picture.
  c->clips.clear();
  TRect mark = Rect(0, 0, 10, 10);
  InvalidateRect(c->Handle(), &mark, false);
  ScrollWindow(c->Handle(), 20, 0, nullptr, nullptr);
  UpdateWindow(c->Handle());
  ASSERT_EQ(c->clips.size(), 1u);
  EXPECT_EQ(c->clips[0], Rect(0, 0, 30, 80));  // the band 0..20 and the mark now at 20..30
}

TEST_F(PaintTest, RedrawWindowWithTheFrameRepaintsTheFrameAndUpdatesAtOnce) {
  c->framed = true;
  c->RecreateWnd();
  Pump();
  ASSERT_EQ(c->ClientWidth(), 116);
  c->clips.clear();
  int nc = c->ncPaints;
  InvalidateRect(c->Handle(), nullptr, false);
  UpdateWindow(c->Handle());
  EXPECT_EQ(c->ncPaints, nc);  // the client alone
  ASSERT_EQ(c->clips.size(), 1u);
  EXPECT_EQ(c->clips[0], Rect(0, 0, 116, 76));

  c->clips.clear();
  TRect client = c->ClientRect();
  RedrawWindow(c->Handle(), &client, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(c->ncPaints, nc + 1);  // painted before returning
  EXPECT_EQ(c->clips.size(), 1u);

  // The frame alone.
  c->clips.clear();
  TRect none = Rect(0, 0, 0, 0);
  RedrawWindow(c->Handle(), &none, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(c->ncPaints, nc + 2);
  EXPECT_TRUE(c->clips.empty());
}

TEST_F(PaintTest, GrayAndBitmapCaretsAndTheBlinkTime) {
  auto inverted = [](TColor c) { return static_cast<TColor>(~c & 0xFFFFFF); };
  auto shown = [&](int x, int y) { return QRgbToColor(Grab(c).pixel(x, y)); };
  TColor under = Striped::RowColor(10, 0);

  ASSERT_TRUE(CreateCaret(c->Handle(), 4, 6, true));
  SetCaretPos(10, 10);
  ShowCaret(c->Handle());
  EXPECT_EQ(shown(10, 10), inverted(under));  // every other pixel
  EXPECT_EQ(shown(11, 10), under);
  EXPECT_EQ(shown(11, 11), inverted(Striped::RowColor(11, 0)));
  EXPECT_EQ(shown(14, 10), under);  // 4 wide

  TBitmap shape(3, 2);
  shape.Canvas()->Brush()->SetColor(clBlack);
  shape.Canvas()->FillRect(Rect(0, 0, 3, 2));
  shape.Canvas()->SetPixels(2, 1, clWhite);
  ASSERT_TRUE(CreateCaret(c->Handle(), &shape));
  SetCaretPos(20, 10);
  ShowCaret(c->Handle());
  EXPECT_EQ(shown(22, 11), inverted(Striped::RowColor(11, 0)));  // white inverts
  EXPECT_EQ(shown(20, 10), under);                                 // black leaves alone
  DestroyCaret();
  EXPECT_EQ(shown(22, 11), Striped::RowColor(11, 0));

  UINT old = GetCaretBlinkTime();
  EXPECT_GT(old, 0u);
  EXPECT_TRUE(SetCaretBlinkTime(250));
  EXPECT_EQ(GetCaretBlinkTime(), 250u);
  EXPECT_FALSE(SetCaretBlinkTime(0));
  SetCaretBlinkTime(old);
}
