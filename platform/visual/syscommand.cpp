/*
 * Starts moving or resizing a form from a system command value. The window system is asked first;
 * if it declines, a MoveSizeTracker filters the application's events, sets the window's geometry
 * from the mouse position and deletes itself when a button is released or the window is gone.
 */
#include "platform/visual/syscommand.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "platform/visual/qt_access.h"

namespace {

// Where the mouse was last seen: the press on the grip that asked for this.
QPoint StartPos() {
  TPoint p;
  return GetCursorPos(p) ? QPoint(p.X, p.Y) : QCursor::pos();
}

// Moves or sizes a window by the mouse until the left button is released.
class MoveSizeTracker : public QObject {
public:
  MoveSizeTracker(QWidget* w, Qt::Edges edges, bool move)
      : w_(w), edges_(edges), move_(move), start_(StartPos()), geometry_(w->geometry()) {
    qApp->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::MouseMove && e->type() != QEvent::MouseButtonRelease) return false;
    auto* me = static_cast<QMouseEvent*>(e);
    if (!w_) {
      // The window was destroyed during the drag; QPointer has turned null.
      deleteLater();
      return false;
    }
    if (e->type() == QEvent::MouseButtonRelease) {
      // The last move placed the window.
      qApp->removeEventFilter(this);
      deleteLater();
      return true;
    }
    // Measured from the start and applied to the first geometry, so an edge held at the minimum
    // size meets the mouse again when it comes back.
    QPoint d = me->globalPosition().toPoint() - start_;
    QRect g = geometry_;
    if (move_) {
      g.translate(d);
    } else {
      QSize min = w_->minimumSize().expandedTo(QSize(1, 1));
      // QRect's right is left + width - 1. With right 299 and minimum width 50, left stops at 250,
      // which leaves exactly 50.
      if (edges_ & Qt::LeftEdge) g.setLeft(std::min(g.left() + d.x(), g.right() - min.width() + 1));
      if (edges_ & Qt::RightEdge) g.setRight(std::max(g.right() + d.x(), g.left() + min.width() - 1));
      if (edges_ & Qt::TopEdge) g.setTop(std::min(g.top() + d.y(), g.bottom() - min.height() + 1));
      if (edges_ & Qt::BottomEdge) g.setBottom(std::max(g.bottom() + d.y(), g.top() + min.height() - 1));
    }
    w_->setGeometry(g);
    return true;
  }

private:
  QPointer<QWidget> w_;
  Qt::Edges edges_;
  bool move_;
  QPoint start_;
  QRect geometry_;
};

Qt::Edges EdgesOf(WPARAM side) {
  switch (side) {
    case WMSZ_LEFT: return Qt::LeftEdge;
    case WMSZ_RIGHT: return Qt::RightEdge;
    case WMSZ_TOP: return Qt::TopEdge;
    case WMSZ_TOPLEFT: return Qt::TopEdge | Qt::LeftEdge;
    case WMSZ_TOPRIGHT: return Qt::TopEdge | Qt::RightEdge;
    case WMSZ_BOTTOM: return Qt::BottomEdge;
    case WMSZ_BOTTOMLEFT: return Qt::BottomEdge | Qt::LeftEdge;
    // Also taken for 0, a size command that names no edge.
    default: return Qt::BottomEdge | Qt::RightEdge;
  }
}

}  // namespace

bool StartSystemMoveSize(TCustomForm* Form, WPARAM Command) {
  // The low four bits carry the edge: 0xF008 is SC_SIZE with WMSZ_BOTTOMRIGHT.
  WPARAM sc = Command & 0xFFF0;
  if (sc != SC_SIZE && sc != SC_MOVE) return false;
  // The command is recognised though there is no window to move yet.
  if (!Form->HandleAllocated()) return true;
  QWidget* w = WidgetOf(Form)->window();
  QWindow* win = w->windowHandle();
  bool move = sc == SC_MOVE;
  Qt::Edges edges = EdgesOf(Command & 0xF);
  if (win && (move ? win->startSystemMove() : win->startSystemResize(edges))) return true;
  new MoveSizeTracker(w, edges, move);
  return true;
}
