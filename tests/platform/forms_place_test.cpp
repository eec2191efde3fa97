// A window's place and title under a window manager: a place stored from a
// window comes back where the operator left it, start after start, whatever
// the frame; and a title bar as wide as the caption asks shows it whole.
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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
          left = windowmanager::ScreenFrame(w).topLeft();
        }
        seen = windowmanager::ScreenFrame(w).topLeft();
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

// With the program's title set, as its start sets it, a window's title bar
// carries its own caption and nothing more: the window system names it by
// the caption alone, and a dialog as wide as its caption asks shows it whole
// (the program's manager of databases is such a dialog).
TEST(WindowTitleOnScreen, TheProgramsTitleIsNotAddedToAWindowsCaption) {
  if (const std::string why = windowmanager::Missing(); !why.empty()) GTEST_SKIP() << why;
  windowmanager::Scoped wm;
  ASSERT_TRUE(wm.Ok()) << "no window manager on the display";
  struct TitleBack {
    String title = Application->Title();
    ~TitleBack() { Application->SetTitle(title); }
  } back;
  Application->SetTitle("Vorlan Control");
  for (const char* caption : {"Hantera databaser", "Konferens"}) {
    SCOPED_TRACE(caption);
    const QImage title = windowmanager::WholeTitleText(QString::fromUtf8(caption));
    ASSERT_FALSE(title.isNull()) << "no title text to compare with";
    TForm f(nullptr);
    f.SetBorderStyle(bsDialog);
    f.SetCaption(caption);
    f.SetBounds(100, 100, CaptionWidth(f), 80);
    ShowAndWait(&f);
    QByteArray name;
    ASSERT_TRUE(windowmanager::Run({"getwindowname", QString::number(WidgetOf(&f)->window()->winId())}, &name))
        << "xdotool";
    EXPECT_EQ(QString::fromUtf8(name).trimmed().toStdString(), caption);
    EXPECT_TRUE(windowmanager::ShowsText(windowmanager::TitleBarShowing(WidgetOf(&f), title), title));
    f.Hide();
    Pump();
  }
}

// Against the screen's edges: the frame the screen shows is known before the
// window shows (window managers frame a few pixels otherwise than the border
// style counts), so a window whose whole frame lies in the work area stays
// where it is, even in a corner, and one that does not is brought inside,
// made smaller where it is bigger.
TEST(WindowPlaceOnScreen, AWindowIsKeptWithinTheWorkAreaByTheFrameTheScreenShows) {
  if (const std::string why = windowmanager::Missing(); !why.empty()) GTEST_SKIP() << why;
  windowmanager::Scoped wm;
  ASSERT_TRUE(wm.Ok()) << "no window manager on the display";
  const QRect a = QGuiApplication::primaryScreen()->availableGeometry();
  const TRect area{a.x(), a.y(), a.x() + a.width(), a.y() + a.height()};
  auto text = [](const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
  };
  struct Case {
    const char* name;
    TFormBorderStyle border;
    QRect given;   // the whole window as placed, frame included
    QRect wanted;  // as the screen shows it once kept within the work area
  };
  const QRect corner(a.topLeft(), QSize(400, 300));
  const QRect farCorner(a.bottomRight() - QPoint(399, 299), QSize(400, 300));
  const Case cases[] = {
      {"top left corner", bsSizeable, corner, corner},
      {"bottom right corner", bsSizeable, farCorner, farCorner},
      {"dialog in the top left corner", bsDialog, corner, corner},
      {"tool window in the top left corner", bsToolWindow, corner, corner},
      {"past the right edge", bsSizeable, corner.translated(a.width() - 300, 40),
       QRect(a.right() - 399, a.y() + 40, 400, 300)},
      {"above the top edge", bsSizeable, corner.translated(40, -15), corner.translated(40, 0)},
      {"bigger than the screen", bsSizeable, QRect(a.x() - 50, a.y() - 30, a.width() + 400, a.height() + 300), a},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TForm f(nullptr);
    f.SetBorderStyle(c.border);
    f.SetBounds(200, 150, 320, 200);
    // Placed by the frame known before the window shows.
    const TRect r = f.ScreenRect();
    f.SetBounds(f.Left() + c.given.x() - r.Left, f.Top() + c.given.y() - r.Top, f.Width() + c.given.width() - r.Width(),
                f.Height() + c.given.height() - r.Height());
    f.KeepWithin(area);
    const TRect frame = f.ScreenFrame();
    ShowAndWait(&f);
    QWidget* w = WidgetOf(&f);
    ASSERT_TRUE(windowmanager::Framed(w));
    const QRect seen = windowmanager::SettledFrame(w);
    EXPECT_EQ(text(seen), text(c.wanted));
    const QMargins m = w->windowHandle()->frameMargins();
    EXPECT_EQ((std::vector<int>{frame.Left, frame.Top, frame.Right, frame.Bottom}),
              (std::vector<int>{m.left(), m.top(), m.right(), m.bottom()}))
        << "the frame known before the window showed is the one it shows";
    const TRect shown = f.ScreenRect();
    EXPECT_EQ(text(QRect(shown.Left, shown.Top, shown.Width(), shown.Height())), text(seen));
    f.Hide();
    Pump();
  }
}

}  // namespace
