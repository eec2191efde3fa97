#include "platform/visual/mouseclick.h"

#include "platform/visual/qt_access.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

namespace {
bool g_focusByMouse = false;

// Eats the next press (or double click) in one window and everything of
// the mouse buttons up to its release, then goes.
class ClickSwallower : public QObject {
public:
  explicit ClickSwallower(QWidget* window) : window_(window) {}

protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    const QEvent::Type t = e->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonDblClick && t != QEvent::MouseButtonRelease &&
        t != QEvent::MouseMove)
      return false;
    auto* w = qobject_cast<QWidget*>(o);
    if (done_ || !w || !window_ || w->window() != window_) return false;
    if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick) {
      pressed_ = true;
      // The refusing control may have shown a box before the press came on
      // here: its loop took the release, and the next release is another
      // click's, which must not be eaten with it.
      if (QGuiApplication::mouseButtons() == Qt::NoButton) {
        done_ = true;
        deleteLater();
      }
      return true;
    }
    if (!pressed_) return false;
    if (t == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->buttons() == Qt::NoButton) {
      done_ = true;
      deleteLater();
    }
    return true;
  }

private:
  QPointer<QWidget> window_;
  bool pressed_ = false;
  bool done_ = false;
};
}  // namespace

bool FocusMovedByMouse() { return g_focusByMouse; }

void SwallowMouseClick(TWinControl* Window) {
  if (!g_focusByMouse || !Window || !Window->HandleAllocated()) return;
  QWidget* top = WidgetOf(Window)->window();
  auto* s = new ClickSwallower(top);
  s->setParent(top);  // goes with the window at the latest
  qApp->installEventFilter(s);
}

namespace controls_detail {
FocusByMouseScope::FocusByMouseScope(bool ByMouse) : saved_(g_focusByMouse) { g_focusByMouse = ByMouse; }
FocusByMouseScope::~FocusByMouseScope() { g_focusByMouse = saved_; }
}  // namespace controls_detail
