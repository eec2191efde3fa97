// The framed controls' frames as the window system shows them: on the
// virtual X display (the OnScreen run) and offscreen, at the first paint and
// after every change of colour.
#include <QGuiApplication>
#include <QScreen>

#include <functional>
#include <vector>

#include "controls/sc/ScEdit.h"
#include "controls/sc/ScLstBox.h"
#include "controls/sc/ScTreeVw.h"
#include "tests/controls/sc/schost.h"
#include "tests/support/grab.h"

namespace {

class ScMemoFrameOnScreen : public schost::HostTest {};

QImage ScreenImage(TForm* f) {
  QWidget* w = WidgetOf(f);
  return w->screen()->grabWindow(w->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// A window pixel of the control (frame included) on the form's image.
TColor WindowPixel(TForm* form, TWinControl* c, const QImage& img, int x, int y) {
  TPoint s = c->ClientToScreen(Point(0, 0));
  QPoint o = WidgetOf(form)->mapFromGlobal(QPoint(s.X, s.Y));
  // The client starts inside the frame band; the frame is the outer line.
  return winharness::PixelAt(img, o.x() - 2 + x, o.y() - 2 + y);
}

// Grabs the screen until `ready` holds, or a busy X server's wait runs out.
template <class F>
QImage WaitFor(TForm* form, F ready) {
  QImage img;
  for (int tries = 0; tries < 60; ++tries) {
    winharness::Pump();
    img = ScreenImage(form);
    if (!img.isNull() && ready(img)) break;
    QTest::qWait(25);
  }
  return img;
}

TEST_F(ScMemoFrameOnScreen, TheFlatFrameShowsRoundTheText) {
  auto* memo = winharness::Place<TScMemo>(form, form, 20, 20, 200, 100);
  memo->SetFrameVisible(true);
  memo->SetFrameStyle(fsFlat);
  memo->SetFrameColor(clRed);
  memo->Lines()->Add("Första raden");
  memo->Lines()->Add("Åsa Öhrn");
  winharness::ShowAndWait(form);
  auto at = [&](const QImage& img, int x, int y) { return WindowPixel(form, memo, img, x, y); };
  QImage img = WaitFor(form, [&](const QImage& i) { return at(i, 0, 50) == clRed; });
  testsupport::SaveGrab(img, "sc_memo_frame_" + QGuiApplication::platformName().toStdString());
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(at(img, 0, 50), clRed);               // left
  EXPECT_EQ(at(img, 100, 0), clRed);              // top
  EXPECT_EQ(at(img, memo->Width() - 1, 50), clRed);   // right
  EXPECT_EQ(at(img, 100, memo->Height() - 1), clRed);  // bottom
}

// The frame follows every change, not only the first paint: a new frame
// colour, and in flat mode the hover and focus styles.
TEST_F(ScMemoFrameOnScreen, EveryFramedKindShowsEachNewFrame) {
  auto* memo = winharness::Place<TScMemo>(form, form, 10, 10, 180, 90);
  auto* list = winharness::Place<TScListBox>(form, form, 210, 10, 180, 90);
  auto* tree = winharness::Place<TScTreeView>(form, form, 10, 120, 180, 90);
  memo->SetName("Memo");
  list->SetName("List");
  tree->SetName("Tree");
  memo->Lines()->Add("Första raden");
  list->Items()->Add("Åsa");
  tree->Items()->Add(nullptr, "Örjan");
  struct Kind {
    TWinControl* c;
    std::function<void(TColor)> setColour;
  } kinds[] = {{memo, [&](TColor v) { memo->SetFrameColor(v); }},
               {list, [&](TColor v) { list->SetFrameColor(v); }},
               {tree, [&](TColor v) { tree->SetFrameColor(v); }}};
  memo->SetFrameVisible(true);
  list->SetFrameVisible(true);
  tree->SetFrameVisible(true);
  for (auto& k : kinds) k.setColour(clRed);
  winharness::ShowAndWait(form);
  for (auto& k : kinds) {
    auto left = [&](const QImage& i) { return WindowPixel(form, k.c, i, 0, k.c->Height() / 2); };
    for (TColor colour : {clRed, clLime, clBlue, clFuchsia}) {
      k.setColour(colour);
      QImage img = WaitFor(form, [&](const QImage& i) { return left(i) == colour; });
      testsupport::SaveGrab(img, "sc_frame_" + k.c->Name());
      EXPECT_EQ(left(img), colour) << k.c->Name();
    }
  }
  // Flat: the status frame at rest, the lowered one under the mouse; the
  // frame band shows each change. The focus, which shows the lowered one
  // too, is elsewhere.
  auto* elsewhere = winharness::Place<TEdit>(form, form, 210, 120, 100, 24);
  elsewhere->SetFocus();
  winharness::Pump();
  for (auto& k : kinds) {
    auto ring = [&](const QImage& i) {
      std::vector<TColor> out;
      for (int d = 0; d < 2; ++d) {
        for (int x = 0; x < k.c->Width(); x += 3) {
          out.push_back(WindowPixel(form, k.c, i, x, d));
          out.push_back(WindowPixel(form, k.c, i, x, k.c->Height() - 1 - d));
        }
        for (int y = 0; y < k.c->Height(); y += 3) {
          out.push_back(WindowPixel(form, k.c, i, d, y));
          out.push_back(WindowPixel(form, k.c, i, k.c->Width() - 1 - d, y));
        }
      }
      return out;
    };
    if (k.c == memo) memo->SetFrameFlat(true);
    if (k.c == list) list->SetFrameFlat(true);
    if (k.c == tree) tree->SetFrameFlat(true);
    QTest::qWait(100);
    const auto atRest = ring(WaitFor(form, [](const QImage&) { return true; }));
    k.c->Perform(CM_MOUSEENTER, 0, 0);
    const auto hovered = ring(WaitFor(form, [&](const QImage& i) { return ring(i) != atRest; }));
    EXPECT_NE(hovered, atRest) << k.c->Name();
    k.c->Perform(CM_MOUSELEAVE, 0, 0);
    const auto back = ring(WaitFor(form, [&](const QImage& i) { return ring(i) != hovered; }));
    EXPECT_NE(back, hovered) << k.c->Name();
  }
}

}  // namespace
