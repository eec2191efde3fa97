// Frames the window styles ask for, scroll bars that come and go with their
// range, and drawing over native widgets.
#include <vector>

#include "platform/extctrls.h"
#include "platform/stdctrls.h"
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
  QImage over = e->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(PixelAt(over, 1 + 104, 1 + 8), static_cast<TColor>(0x030201));
  e->Invalidate();
  Pump();
  over = e->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(PixelAt(over, 1 + 104, 1 + 8), clWhite);
}

TEST_F(FrameTest, GraphicChildOverANativeWidgetShowsInEveryColour) {
  auto* list = Place<TButton>(form, form, 10, 10, 120, 100);
  auto* shape = Place<TShape>(form, list, 20, 20, 30, 30);
  shape->Brush()->SetColor(static_cast<TColor>(0x030201));
  shape->Pen()->SetColor(static_cast<TColor>(0x030201));
  ShowAndWait(form);
  QImage img = Grab(list);
  TPoint o = list->ClientToScreen(Point(35, 35));
  QPoint w = list->Widget()->mapFromGlobal(QPoint(o.X, o.Y));
  EXPECT_EQ(PixelAt(img, w.x(), w.y()), static_cast<TColor>(0x030201));
}

}  // namespace
