#include "platform/visual/eventbarrier.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <filesystem>
#include <new>
#include <system_error>

#include "platform/runtime/mainthread.h"
#include "platform/runtime/syserror.h"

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

String ExceptionText(const std::exception* e) {
  const String retry = " Åtgärden avbröts. Försök igen; kommer felet tillbaka, starta om programmet.";
  if (dynamic_cast<const std::bad_alloc*>(e))
    return "Slut på minne. Åtgärden avbröts. Stäng andra program och försök igen; hjälper det inte, starta om "
           "programmet.";
  if (const auto* f = dynamic_cast<const std::filesystem::filesystem_error*>(e)) {
    String where = f->path1().empty() ? String() : " [" + f->path1().string() + "]";
    return "Ett filfel inträffade: " + SystemErrorText(f->code().value()) + where + "." + retry;
  }
  if (const auto* s = dynamic_cast<const std::system_error*>(e)) {
    const std::error_category& c = s->code().category();
    if (c == std::generic_category() || c == std::system_category())
      return "Ett systemfel inträffade: " + SystemErrorText(s->code().value()) + "." + retry;
  }
  if (e) return "Ett internt fel inträffade." + retry;
  return "Okänt fel." + retry;
}
