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
#include <QProcess>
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

class Scoped {
public:
  Scoped() {
    if (Running()) return;
    wm_.start("openbox", {"--sm-disable"});
    wm_.waitForStarted(5000);
    QElapsedTimer t;
    t.start();
    while (!Running() && t.elapsed() < 10000) QThread::msleep(50);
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
inline bool Framed(QWidget* w, int ms = 5000) {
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

// A left click at a point of the screen, through the X server as the
// operator's mouse gives it.
inline bool ClickAt(QPoint global) {
  return Run({"mousemove", QString::number(global.x()), QString::number(global.y()), "sleep", "0.1", "click", "1"});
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
