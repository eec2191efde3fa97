#include "platform/visual/eventbarrier.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <cstdio>

#include "platform/visual/forms.h"

void PlaceAboveModalWindow(QWidget* w);

namespace {

class BarrierApplication : public QApplication {
public:
  using QApplication::QApplication;

  bool notify(QObject* receiver, QEvent* e) override {
    try {
      return QApplication::notify(receiver, e);
    } catch (...) {
      ReportEventException();
      return true;
    }
  }

private:
  // Inside the catch: HandleException rethrows what is being handled.
  static void ReportEventException() {
    try {
      if (Application) {
        Application->HandleException(Application);
        return;
      }
      throw;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "Unknown exception\n");
    }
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
