#pragma once
// A native scrolling widget (a memo's text, a list box's rows): its view's
// mouse as the control's messages, and its own scroll bars answering the
// scroll messages (platform use only).
#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>

#include "platform/visual/controls_host.h"

// A scroll area whose viewport (a list box's rows, a memo's text) takes
// its mouse as its window's messages: a press, release, double click or
// move over the viewport reaches the control in client coordinates first,
// and its default handling is the viewport's own. A right-button press
// that brings the control's popup menu keeps the widget's own menu away.
template <class W>
class ViewportMessages : public W {
protected:
  bool viewportEvent(QEvent* e) override {
    TWidgetHostBase* host = HostOf(this);
    if (!host || !host->Control || !host->Control->HandleAllocated()) return W::viewportEvent(e);
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
        break;
      case QEvent::ContextMenu:
        if (static_cast<QContextMenuEvent*>(e)->reason() == QContextMenuEvent::Mouse && host->Control->PopupMenu())
          return true;
        return W::viewportEvent(e);
      default:
        return W::viewportEvent(e);
    }
    auto* me = static_cast<QMouseEvent*>(e);
    const QPointF local = this->viewport()->mapTo(this, me->position());
    QMouseEvent copy(me->type(), local, local, me->globalPosition(), me->button(), me->buttons(), me->modifiers(),
                     me->pointingDevice());
    QEvent* const savedEvent = replay_;
    const QEvent* const savedCopy = copy_;
    replay_ = e;
    copy_ = &copy;
    QPointer<QWidget> alive(this);
    host->Redirected(&copy);
    if (alive) {
      replay_ = savedEvent;
      copy_ = savedCopy;
    }
    // Handled here: the area itself must not hear of it again.
    e->accept();
    return true;
  }
  bool event(QEvent* e) override {
    // The default handling of a message made from a viewport event.
    if (e == copy_ && replay_) {
      QEvent* original = replay_;
      replay_ = nullptr;
      return W::viewportEvent(original);
    }
    return W::event(e);
  }

private:
  QEvent* replay_ = nullptr;
  const QEvent* copy_ = nullptr;
};

// A native scrolling widget's own bar (a list box's, a memo's); null for a
// custom-painted window, whose bars are the layer's.
QScrollBar* NativeBar(TWidgetHostBase* h, int Bar);
// WM_HSCROLL or WM_VSCROLL moving a native widget's own bar; false when the
// window has none.
bool NativeScroll(TWidgetHostBase* h, const TMessage& M);
