#include "platform/visual/wheellines.h"

#include <QApplication>

int WheelScrollLines() {
  // Without an application object Qt's own default, 3.
  return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::wheelScrollLines() : 3;
}
