#include "platform/visual/abovemodal.h"

#include <QApplication>
#include <QWindow>

void PlaceAboveModalWindow(QWidget* w) {
  if (!w || !w->isWindow() || w->isVisible()) return;
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == w) return;
  w->winId();
  QWindow* own = w->windowHandle();
  if (!own) return;
  // A transient window stays above the one it belongs to; a parent would
  // also own it, and the modal window may go first.
  if (modal) {
    modal->winId();
    own->setTransientParent(modal->windowHandle());
  } else if (own->transientParent() && !own->transientParent()->isVisible()) {
    own->setTransientParent(nullptr);
  }
}
