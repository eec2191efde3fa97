#pragma once
// What each kind of native text widget needs so that the layer, not the
// widget, decides about text that arrives by a road other than a typed key
// (platform use only).
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QString>

#include "platform/visual/controls_host.h"


namespace native_roads {

// Runs WM_PASTE on the control with Text in place of the clipboard's text:
// the default handling inserts it, a control that refuses the message
// inserts nothing. True when something was inserted.
bool PasteThrough(TWinControl* c, const QString& Text);
// The text a WM_PASTE running now inserts instead of the clipboard's; false
// when the clipboard's is meant.
bool PendingPaste(QString& Text);
// The characters of an input method's commit, each through the typed-key
// road (WM_CHAR first).
void TypeThrough(TWinControl* c, const QString& Text);
// An edit's change reaches its control as EN_CHANGE.
void NotifyChange(TWinControl* c);
// The edits' own context menu sends the clipboard messages to the control
// instead of acting on the widget, so a control may refuse them.
void RouteEditMenu(QMenu* menu, QWidget* w);

// The three roads every text-taking widget has besides the keyboard, for a
// widget W that places its cursor with place(W*, QPoint). The control is
// the host's, by default W's own (an edit part names its combo box's). The
// context menu's own road is RouteEditMenu.
template <class W, class Place>
struct Roads {
  // The middle button pastes the X selection where it is released.
  static TWinControl* ControlOf(W* w, QWidget* host) {
    TWidgetHostBase* h = HostOf(host ? host : w);
    return h ? h->Control : nullptr;
  }
  static bool MiddleRelease(W* w, QMouseEvent* e, Place place, QWidget* host = nullptr) {
    if (e->button() != Qt::MiddleButton) return false;
    QClipboard* cb = QGuiApplication::clipboard();
    TWinControl* c = ControlOf(w, host);
    if (!cb->supportsSelection() || !c) return true;
    QString text = cb->text(QClipboard::Selection);
    if (text.isEmpty()) return true;
    place(w, e->position().toPoint());
    PasteThrough(c, text);
    return true;
  }
  // Dropped text is inserted where it falls, as a copy.
  static bool Drop(W* w, QDropEvent* e, Place place, QWidget* host = nullptr) {
    TWinControl* c = ControlOf(w, host);
    if (!e->mimeData() || !e->mimeData()->hasText() || !c) return false;
    place(w, e->position().toPoint());
    if (PasteThrough(c, e->mimeData()->text())) {
      e->setDropAction(Qt::CopyAction);
      e->accept();
    } else {
      e->ignore();
    }
    return true;
  }
  // The commit goes through the key road; the preedit stays the widget's.
  template <class Base>
  static void InputMethod(W* w, QInputMethodEvent* e, Base base, QWidget* host = nullptr) {
    TWinControl* c = ControlOf(w, host);
    if (e->commitString().isEmpty() || !c) {
      base(e);
      return;
    }
    QInputMethodEvent rest(e->preeditString(), e->attributes());
    base(&rest);
    TypeThrough(c, e->commitString());
  }
};

}  // namespace native_roads
