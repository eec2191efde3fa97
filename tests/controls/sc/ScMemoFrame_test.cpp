// The framed memo's frame as the window system shows it: on the virtual X
// display (the OnScreen run) and offscreen.
#include <QGuiApplication>
#include <QScreen>

#include "controls/sc/ScEdit.h"
#include "tests/controls/sc/schost.h"
#include "tests/support/grab.h"

namespace {

class ScMemoFrameOnScreen : public schost::HostTest {};

QImage ScreenImage(TForm* f) {
  QWidget* w = WidgetOf(f);
  return w->screen()->grabWindow(w->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

TEST_F(ScMemoFrameOnScreen, TheFlatFrameShowsRoundTheText) {
  auto* memo = winharness::Place<TScMemo>(form, form, 20, 20, 200, 100);
  memo->SetFrameVisible(true);
  memo->SetFrameStyle(fsFlat);
  memo->SetFrameColor(clRed);
  memo->Lines()->Add("Första raden");
  memo->Lines()->Add("Åsa Öhrn");
  winharness::ShowAndWait(form);
  auto at = [&](const QImage& img, int x, int y) {
    TPoint s = memo->ClientToScreen(Point(0, 0));
    QPoint o = WidgetOf(form)->mapFromGlobal(QPoint(s.X, s.Y));
    // The client starts inside the frame band; the frame is the outer line.
    return winharness::PixelAt(img, o.x() - 2 + x, o.y() - 2 + y);
  };
  QImage img;
  // A busy X server shows the first frames late.
  for (int tries = 0; tries < 60; ++tries) {
    QTest::qWait(50);
    winharness::Pump();
    img = ScreenImage(form);
    if (!img.isNull() && at(img, 0, 50) == clRed) break;
  }
  testsupport::SaveGrab(img, "sc_memo_frame_" + QGuiApplication::platformName().toStdString());
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(at(img, 0, 50), clRed);               // left
  EXPECT_EQ(at(img, 100, 0), clRed);              // top
  EXPECT_EQ(at(img, memo->Width() - 1, 50), clRed);   // right
  EXPECT_EQ(at(img, 100, memo->Height() - 1), clRed);  // bottom
}

}  // namespace
