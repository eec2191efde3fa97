#pragma once
// A window manager on the test's X display, and the operator's mouse on it:
// what a window does under a window manager (modality, focus, frames) only
// shows there. The window manager is started for the test when none runs;
// one already running is used as it is.
#include <QElapsedTimer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QPoint>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <string>

namespace windowmanager {

// Why the test cannot run here, or empty when it can.
inline std::string Missing() {
  if (QGuiApplication::platformName() != "xcb") return "needs an X display (QT_QPA_PLATFORM=xcb)";
  for (const char* tool : {"openbox", "xdotool"})
    if (QStandardPaths::findExecutable(tool).isEmpty()) return std::string(tool) + " is not installed (scripts/setup.sh)";
  return {};
}

inline bool Run(const QStringList& args, QByteArray* out = nullptr) {
  QProcess p;
  p.start("xdotool", args);
  if (!p.waitForFinished(10000)) return false;
  if (out) *out = p.readAllStandardOutput();
  return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A window manager answers for the active window; without one xdotool
// reports that none is supported.
inline bool Running() {
  QProcess p;
  p.start("xdotool", {"getactivewindow"});
  if (!p.waitForFinished(5000)) return false;
  return !p.readAllStandardError().contains("support");
}

inline bool Framed(QWidget* w, int ms = 5000);

class Scoped {
public:
  Scoped() {
    if (Running()) return;
    wm_.start("openbox", {"--sm-disable"});
    wm_.waitForStarted(5000);
    QElapsedTimer t;
    t.start();
    while (!Running() && t.elapsed() < 10000) QThread::msleep(50);
    // Just started, it answers before it is ready: the first window it is
    // given may stay unmapped a while, and a frame asked of it goes
    // unanswered. One window framed shows it past its start.
    QWidget first;
    first.setGeometry(600, 600, 120, 60);
    first.show();
    Framed(&first, 10000);
  }
  ~Scoped() {
    if (wm_.state() == QProcess::NotRunning) return;
    wm_.terminate();
    if (!wm_.waitForFinished(5000)) wm_.kill();
    wm_.waitForFinished(2000);
  }
  bool Ok() const { return Running(); }

private:
  QProcess wm_;
};

// Waits until the window manager has framed the window and its place has
// settled, so a point on it is where the operator sees it.
inline bool Framed(QWidget* w, int ms) {
  QElapsedTimer t;
  t.start();
  QPoint last(-1, -1);
  int still = 0;
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const QWindow* h = w->windowHandle();
    const QPoint at = w->mapToGlobal(QPoint(0, 0));
    still = at == last ? still + 1 : 0;
    last = at;
    if (h && h->frameMargins().top() > 0 && still >= 10) return true;
    QThread::msleep(10);
  }
  return false;
}

// The window's frame as the screen shows it, asked of the native window
// anew: the widget's own frame rectangle may be kept from before the window
// manager framed the window, and on a loaded machine a title bar read by it
// was the client area, or a band one pixel wide.
inline QRect ScreenFrame(QWidget* w) {
  const QWindow* h = w->windowHandle();
  return h ? h->frameGeometry() : QRect();
}

// The whole window as the screen shows it, frame included, once the window
// manager has framed it and the frame has kept its place and size for a
// while (the widget's own frame rectangle may still lack the frame then).
inline QRect SettledFrame(QWidget* w, int ms = 5000) {
  QElapsedTimer t;
  t.start();
  QRect last;
  int still = 0;
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const QWindow* h = w->windowHandle();
    const QRect now = h && h->frameMargins().top() > 0 ? h->frameGeometry() : QRect();
    still = now.isValid() && now == last ? still + 1 : 0;
    last = now;
    if (still >= 20) return now;
    QThread::msleep(10);
  }
  return last;
}

// A left click at a point of the screen, through the X server as the
// operator's mouse gives it.
inline bool ClickAt(QPoint global) {
  return Run({"mousemove", QString::number(global.x()), QString::number(global.y()), "sleep", "0.1", "click", "1"});
}

// The window dragged by the middle of its title bar with the operator's
// mouse, by the given distance.
inline bool DragTitle(QWidget* w, QPoint by) {
  const QWindow* h = w->windowHandle();
  if (!h) return false;
  const QRect frame = ScreenFrame(w);
  const QPoint from(frame.x() + frame.width() / 2, frame.y() + h->frameMargins().top() / 2);
  const QPoint half = from + by / 2, to = from + by;
  auto n = [](int v) { return QString::number(v); };
  return Run({"mousemove", n(from.x()), n(from.y()), "sleep", "0.1", "mousedown", "1", "sleep", "0.1",
              "mousemove", n(half.x()), n(half.y()), "sleep", "0.1", "mousemove", n(to.x()), n(to.y()), "sleep",
              "0.1", "mouseup", "1", "sleep", "0.1"});
}

// A window's title bar as the screen shows it: the band of its frame above
// the client area.
inline QImage TitleBar(QWidget* w) {
  const QWindow* h = w->windowHandle();
  QScreen* screen = h ? h->screen() : QGuiApplication::primaryScreen();
  if (!h || !screen) return {};
  const QRect frame = ScreenFrame(w);
  return screen->grabWindow(0, frame.x(), frame.y(), frame.width(), h->frameMargins().top())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// The caption's text in a title bar of a window wide enough to show it
// whole: the columns between the bar's icon (left) and buttons (right) that
// differ from the bar's own colour of their row, read at the first column
// after the icon. Empty when the bar shows no text there.
inline QImage TitleText(const QImage& bar, int iconRoom = 30, int buttonRoom = 90) {
  int first = -1, last = -1;
  for (int x = iconRoom; x < bar.width() - buttonRoom; ++x)
    for (int y = 0; y < bar.height(); ++y)
      if (bar.pixel(x, y) != bar.pixel(iconRoom, y)) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  if (first < 0) return {};
  return bar.copy(first, 0, last - first + 1, bar.height());
}

// The title bar of a window being shown, once it is framed, active, and its
// frame has kept its place and size for a while (a dialog laid out as it
// shows is sized again meanwhile).
inline QImage ActiveTitleBar(QWidget* w) {
  if (!Framed(w)) return {};
  QElapsedTimer t;
  t.start();
  QRect last;
  int still = 0;
  while (t.elapsed() < 5000 && (still < 20 || !w->isActiveWindow())) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
    const QRect frame = ScreenFrame(w);
    still = frame == last ? still + 1 : 0;
    last = frame;
  }
  QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
  QThread::msleep(100);
  return TitleBar(w);
}

// The caption as the window manager writes it whole: in the title bar of a
// window shown for the purpose, wide enough for it and active, as a dialog
// being compared with it is.
inline QImage WholeTitleText(const QString& caption) {
  QWidget w;
  w.setWindowTitle(caption);
  w.setGeometry(60, 60, 640, 80);
  w.show();
  // The first window after the window manager starts may be framed before
  // its title is drawn or before it is given the focus: look again a while.
  QImage text;
  for (int attempt = 0; attempt < 5 && text.isNull(); ++attempt) {
    w.raise();
    w.activateWindow();
    text = TitleText(ActiveTitleBar(&w));
  }
  // A bar caught while it is drawn again as active is neither colour: take
  // the text once it is the same in three looks in a row.
  int same = 0;
  for (int look = 0; look < 40 && same < 2 && !text.isNull(); ++look) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(50);
    const QImage again = TitleText(TitleBar(&w));
    same = again == text ? same + 1 : 0;
    text = again;
  }
  return text;
}

// Whether the bar shows the text whole: found in it pixel for pixel.
inline bool ShowsText(const QImage& bar, const QImage& text) {
  if (text.isNull() || bar.height() != text.height()) return false;
  for (int x0 = 0; x0 + text.width() <= bar.width(); ++x0) {
    bool same = true;
    for (int x = 0; x < text.width() && same; ++x)
      for (int y = 0; y < text.height() && same; ++y) same = bar.pixel(x0 + x, y) == text.pixel(x, y);
    if (same) return true;
  }
  return false;
}

// The active title bar once it shows the text whole, or the last one seen
// when it never does within the time: the window manager draws the bar of a
// window just made active on its own time, later still on a loaded machine.
inline QImage TitleBarShowing(QWidget* w, const QImage& text, int ms = 3000) {
  QImage bar = ActiveTitleBar(w);
  QElapsedTimer t;
  t.start();
  while (!ShowsText(bar, text) && t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(50);
    bar = TitleBar(w);
  }
  return bar;
}

// Keys typed into the window that has the keyboard focus.
inline bool Type(const QString& text) { return Run({"type", "--delay", "20", text}); }
inline bool Key(const QString& key) { return Run({"key", key}); }

// Chooses an item of a popup menu by the operator's mouse once the menu
// shows (the menu runs its own loop, so the choice is made from a timer).
class ChooseFromMenu {
public:
  explicit ChooseFromMenu(const QString& item) : item_(item) {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start();
  }
  bool Chosen() const { return chosen_; }

private:
  void Tick() {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (chosen_ || !menu || !menu->isVisible()) return;
    for (QAction* a : menu->actions())
      if (QString(a->text()).remove('&') == item_) {
        chosen_ = true;
        ClickAt(menu->mapToGlobal(menu->actionGeometry(a).center()));
        return;
      }
  }
  QString item_;
  QTimer timer_;
  bool chosen_ = false;
};

}  // namespace windowmanager
