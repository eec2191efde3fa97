#include "platform/visual/eventbarrier.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include "platform/runtime/mainthread.h"

void PlaceAboveModalWindow(QWidget* w);

namespace {

class BarrierApplication : public QApplication {
public:
  using QApplication::QApplication;

  bool notify(QObject* receiver, QEvent* e) override {
    bool handled = true;
    RunReportingExceptions([&] { handled = QApplication::notify(receiver, e); });
    return handled;
  }
};

}  // namespace

void MakeToolkitApplication(int& argc, char** argv) {
  if (QCoreApplication::instance()) return;
  new BarrierApplication(argc, argv);
}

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
