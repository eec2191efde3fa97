/*
 * Wraps the toolkit's event delivery so that an exception thrown in a handler is reported instead
 * of unwinding through Qt, and words exceptions for the operator by their type.
 */
#include "platform/visual/eventbarrier.h"

#include <QApplication>

#include <filesystem>
#include <new>
#include <system_error>

#include "platform/runtime/mainthread.h"
#include "platform/runtime/syserror.h"

namespace {

class BarrierApplication : public QApplication {
public:
  using QApplication::QApplication;

  bool notify(QObject* receiver, QEvent* e) override {
    // Stays true when the handler throws before the assignment, so the sender is told that the
    // event was handled.
    bool handled = true;
    RunReportingExceptions([&] { handled = QApplication::notify(receiver, e); });
    return handled;
  }
};

}  // namespace

void MakeToolkitApplication(int& argc, char** argv) {
  // Qt keeps the reference to argc, so argc and argv must outlive the application object.
  if (QCoreApplication::instance()) return;
  new BarrierApplication(argc, argv);
}

String ExceptionText(const std::exception* e) {
  const String retry = " Åtgärden avbröts. Försök igen; kommer felet tillbaka, starta om programmet.";
  if (dynamic_cast<const std::bad_alloc*>(e))
    return "Slut på minne. Åtgärden avbröts. Stäng andra program och försök igen; hjälper det inte, starta om "
           "programmet.";
  // Tested before std::system_error, its base class, which would otherwise catch it and lose the
  // path.
  if (const auto* f = dynamic_cast<const std::filesystem::filesystem_error*>(e)) {
    String where = f->path1().empty() ? String() : " [" + f->path1().string() + "]";
    return "Ett filfel inträffade: " + SystemErrorText(f->code().value()) + where + "." + retry;
  }
  if (const auto* s = dynamic_cast<const std::system_error*>(e)) {
    const std::error_category& c = s->code().category();
    // Codes of other categories are not system error numbers, so they get the general text below.
    if (c == std::generic_category() || c == std::system_category())
      return "Ett systemfel inträffade: " + SystemErrorText(s->code().value()) + "." + retry;
  }
  if (e) return "Ett internt fel inträffade." + retry;
  return "Okänt fel." + retry;
}
