#pragma once
// A memo's native widget, plain or rich: its view's mouse as messages and
// every road of text through the control's messages (platform use only).
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "platform/visual/native/scrollarea.h"
#include "platform/visual/native/textroads.h"

class TMemo;

// A memo's window: the plain-text edit, or the rich edit's formatted one.
template <class W>
class MessageTextEdit : public ViewportMessages<W> {
protected:
  void contextMenuEvent(QContextMenuEvent* e) override {
    QMenu* menu = this->createStandardContextMenu(e->pos());
    native_roads::RouteEditMenu(menu, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
  }
  static void Place(W* w, QPoint p) { w->setTextCursor(w->cursorForPosition(p)); }
  using Roads = native_roads::Roads<W, decltype(&Place)>;
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::MiddleButton) W::mousePressEvent(e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (!Roads::MiddleRelease(this, e, &Place)) W::mouseReleaseEvent(e);
  }
  void dropEvent(QDropEvent* e) override {
    if (!Roads::Drop(this, e, &Place)) W::dropEvent(e);
  }
  void inputMethodEvent(QInputMethodEvent* e) override {
    Roads::InputMethod(this, e, [this](QInputMethodEvent* r) { W::inputMethodEvent(r); });
  }
};

namespace native_roads {
// A memo's window (rich: the rich edit's formatted one) on every road
// above, its changes told to the memo as EN_CHANGE.
TWidgetHostBase* MakeTextEditHost(TMemo* memo, bool rich);
}  // namespace native_roads
