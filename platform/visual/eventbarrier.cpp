#include "platform/visual/eventbarrier.h"

#include <QApplication>

#include "platform/runtime/mainthread.h"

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
