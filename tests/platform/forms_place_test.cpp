// A window's place and title under a window manager: a place stored from a
// window comes back where the operator left it, start after start, whatever
// the frame; and a title bar as wide as the caption asks shows it whole.
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>
#include <utility>

#include "platform/visual/forms.h"
#include "platform/visual/captionwidth.h"
#include "tests/platform/winharness.h"
#include "tests/support/windowmanager.h"

using namespace winharness;

namespace {

struct Kind {
  const char* name;
  TFormBorderStyle border;
  TFormStyle style;
  bool modal;  // shown modally, as the conference window is
};

// A window made as a description makes it (place first, then its border and
// style), given the stored place as a window's creation gives it.
std::unique_ptr<TForm> MakeWindow(const Kind& k, TPoint stored, bool restore) {
  auto f = std::make_unique<TForm>(nullptr);
  f->SetBounds(200, 150, 320, 200);
  f->SetBorderStyle(k.border);
  f->SetFormStyle(k.style);
  f->SetCaption(k.name);
  if (restore) {
    f->SetLeft(stored.X);
    f->SetTop(stored.Y);
  }
  return f;
}

// Shows the window as its kind says and runs `during` while it shows.
void WhileShown(TForm* f, bool modal, const std::function<void()>& during) {
  if (!modal) {
    ShowAndWait(f);
    during();
    f->Hide();
    Pump();
    return;
  }
  QTimer::singleShot(0, qApp, [&] {
    (void)QTest::qWaitForWindowExposed(WidgetOf(f), 2000);
    during();
    f->SetModalResult(mrCancel);
  });
  f->ShowModal();
}

TEST(WindowPlaceOnScreen, AStoredPlaceComesBackWhereTheOperatorLeftIt) {
  if (const std::string why = windowmanager::Missing(); !why.empty()) GTEST_SKIP() << why;
  windowmanager::Scoped wm;
  ASSERT_TRUE(wm.Ok()) << "no window manager on the display";
  const Kind kinds[] = {
      {"sizeable", bsSizeable, fsNormal, false},    {"single", bsSingle, fsNormal, false},
      {"dialog", bsDialog, fsNormal, false},        {"tool window", bsToolWindow, fsNormal, false},
      {"on top", bsSingle, fsStayOnTop, false},     {"sizeable, modal", bsSizeable, fsNormal, true},
      {"single, modal", bsSingle, fsNormal, true},  {"dialog, modal", bsDialog, fsNormal, true},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    TPoint stored{0, 0};
    QPoint left;  // the frame's top-left where the operator left it
    for (int start = 0; start < 3; ++start) {
      SCOPED_TRACE(start);
      std::unique_ptr<TForm> f = MakeWindow(k, stored, start > 0);
      QPoint seen;
      WhileShown(f.get(), k.modal, [&] {
        QWidget* w = WidgetOf(f.get());
        ASSERT_TRUE(windowmanager::Framed(w));
        if (start == 0) {
          ASSERT_TRUE(windowmanager::DragTitle(w, QPoint(37, 23))) << "xdotool";
          ASSERT_TRUE(windowmanager::Framed(w));
          left = w->frameGeometry().topLeft();
        }
        seen = w->frameGeometry().topLeft();
        stored = Point(f->Left(), f->Top());
      });
      EXPECT_EQ(std::pair(seen.x(), seen.y()), std::pair(left.x(), left.y()));
    }
  }
}

// A dialog as narrow as its caption lets it shows the caption whole in a
// window manager's title bar; a good deal narrower, shortened.
TEST(WindowTitleOnScreen, ADialogAsWideAsItsCaptionAsksShowsItWhole) {
  if (const std::string why = windowmanager::Missing(); !why.empty()) GTEST_SKIP() << why;
  windowmanager::Scoped wm;
  ASSERT_TRUE(wm.Ok()) << "no window manager on the display";
  for (const char* caption : {"Vorlan Control", "Redigera platslista", "Åtgärd"}) {
    SCOPED_TRACE(caption);
    const QImage title = windowmanager::WholeTitleText(QString::fromUtf8(caption));
    ASSERT_FALSE(title.isNull()) << "no title text to compare with";
    for (int narrower : {0, 60}) {
      SCOPED_TRACE(narrower);
      TForm f(nullptr);
      f.SetBorderStyle(bsDialog);
      f.SetCaption(caption);
      f.SetBounds(100, 100, CaptionWidth(f) - narrower, 80);
      ShowAndWait(&f);
      const QImage bar = windowmanager::ActiveTitleBar(WidgetOf(&f));
      EXPECT_EQ(windowmanager::ShowsText(bar, title), narrower == 0);
      f.Hide();
      Pump();
    }
  }
}

}  // namespace
