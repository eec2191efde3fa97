#pragma once
// An edit's native widget: every road of text through the control's
// messages (platform use only).
#include <QLineEdit>
#include <QMenu>

#include "platform/visual/native/textroads.h"

class TCustomEdit;

// An edit's one-line window; null when the edit is a memo.
QLineEdit* LineEditOf(const TCustomEdit* c);

class MessageLineEdit : public QLineEdit {
protected:
  void contextMenuEvent(QContextMenuEvent* e) override {
    QMenu* menu = createStandardContextMenu();
    native_roads::RouteEditMenu(menu, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
  }
  static void Place(QLineEdit* w, QPoint p) { w->setCursorPosition(w->cursorPositionAt(p)); }
  using Roads = native_roads::Roads<QLineEdit, decltype(&Place)>;
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::MiddleButton) QLineEdit::mousePressEvent(e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (!Roads::MiddleRelease(this, e, &Place)) QLineEdit::mouseReleaseEvent(e);
  }
  void dropEvent(QDropEvent* e) override {
    if (!Roads::Drop(this, e, &Place)) QLineEdit::dropEvent(e);
  }
  void inputMethodEvent(QInputMethodEvent* e) override {
    Roads::InputMethod(this, e, [this](QInputMethodEvent* r) { QLineEdit::inputMethodEvent(r); });
  }
};
