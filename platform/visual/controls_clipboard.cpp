/*
 * Sounds the beep and gives access to the system clipboard as UTF-8 text through Qt, so a
 * QApplication must exist first.
 */
#include "platform/visual/controls.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPixmap>
#include <QScreen>
#include <QTimerEvent>
#include <QTimer>
#include <algorithm>
#include <map>

#include "platform/visual/controls_internal.h"
#include "platform/visual/forms.h"
#include "platform/visual/graphics_qt.h"

// The beep and the clipboard.

using namespace controls_detail;

std::function<void(UINT Type)> MessageBeepHook;

bool MessageBeep(UINT Type) {
  // An installed hook takes the place of the system beep and is the one that receives Type.
  if (MessageBeepHook)
    MessageBeepHook(Type);
  else
    QApplication::beep();
  return true;
}

String TClipboard::AsText() const { return QGuiApplication::clipboard()->text().toUtf8().toStdString(); }

void TClipboard::SetAsText(const String& text) {
  QGuiApplication::clipboard()->setText(QString::fromUtf8(text.c_str()));
}

bool TClipboard::HasText() const { return !QGuiApplication::clipboard()->text().isEmpty(); }

void TClipboard::Clear() { QGuiApplication::clipboard()->clear(); }

TClipboard* Clipboard() {
  // Made on the first call and shared by later ones; callers must not delete it.
  static TClipboard c;
  return &c;
}
