#pragma once
// A mouse drag as the window system delivers it, for docking tests.
#include <QTest>

#include "tests/platform/winharness.h"

namespace winharness {

// Presses on a window at a client point of control c, moves in steps to the
// screen point and releases there (or stays pressed).
inline void DragTo(TWinControl* pressed, TControl* c, TPoint local, TPoint screen, bool release = true) {
  QWidget* w = WidgetOf(pressed);
  TPoint s = c->ClientToScreen(local);
  QPoint from = w->mapFromGlobal(QPoint(s.X, s.Y));
  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
  QPoint to = w->mapFromGlobal(QPoint(screen.X, screen.Y));
  QTest::mouseMove(w, from + QPoint(8, 8));
  QTest::mouseMove(w, to);
  if (release) QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, to);
  Pump();
}

}  // namespace winharness
