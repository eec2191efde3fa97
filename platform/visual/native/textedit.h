#pragma once
// A memo's native widget, plain or rich: its view's mouse as messages and
// every road of text through the control's messages (platform use only).
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "platform/visual/native/scrollarea.h"
#include "platform/visual/native/textroads.h"

class TCustomEdit;
class TMemo;
class TRichEdit;

// A memo's window, whichever of the two kinds it is.
class MemoWidget {
public:
  explicit MemoWidget(QWidget* w)
      : plain_(qobject_cast<QPlainTextEdit*>(w)), rich_(plain_ ? nullptr : qobject_cast<QTextEdit*>(w)) {}
  explicit operator bool() const { return plain_ || rich_; }
  QAbstractScrollArea* Area() const {
    if (plain_) return plain_;
    return rich_;
  }
  QTextCursor textCursor() const { return plain_ ? plain_->textCursor() : rich_->textCursor(); }
  void setTextCursor(const QTextCursor& c) const { plain_ ? plain_->setTextCursor(c) : rich_->setTextCursor(c); }
  QTextDocument* document() const { return plain_ ? plain_->document() : rich_->document(); }
  QTextCursor cursorForPosition(QPoint p) const {
    return plain_ ? plain_->cursorForPosition(p) : rich_->cursorForPosition(p);
  }
  void insertPlainText(const QString& t) const { plain_ ? plain_->insertPlainText(t) : rich_->insertPlainText(t); }
  void cut() const { plain_ ? plain_->cut() : rich_->cut(); }
  void copy() const { plain_ ? plain_->copy() : rich_->copy(); }
  void paste() const { plain_ ? plain_->paste() : rich_->paste(); }
  void undo() const { plain_ ? plain_->undo() : rich_->undo(); }
  void selectAll() const { plain_ ? plain_->selectAll() : rich_->selectAll(); }
  void ensureCursorVisible() const { plain_ ? plain_->ensureCursorVisible() : rich_->ensureCursorVisible(); }
  QScrollBar* verticalScrollBar() const { return Area()->verticalScrollBar(); }
  QScrollBar* horizontalScrollBar() const { return Area()->horizontalScrollBar(); }
  QFontMetrics fontMetrics() const { return Area()->fontMetrics(); }
  QString toPlainText() const { return plain_ ? plain_->toPlainText() : rich_->toPlainText(); }
  void setPlainText(const QString& t) const { plain_ ? plain_->setPlainText(t) : rich_->setPlainText(t); }
  void setReadOnly(bool v) const { plain_ ? plain_->setReadOnly(v) : rich_->setReadOnly(v); }
  void setTabChangesFocus(bool v) const { plain_ ? plain_->setTabChangesFocus(v) : rich_->setTabChangesFocus(v); }
  void setWrap(bool v) const {
    if (plain_)
      plain_->setLineWrapMode(v ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    else
      rich_->setLineWrapMode(v ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
  }

private:
  QPlainTextEdit* plain_;
  QTextEdit* rich_;
};

// An edit's memo window; empty when the edit is a one-line edit.
MemoWidget MemoWidgetOf(const TCustomEdit* c);
// The rich edit's formatted text window.
QTextEdit* RichTextEditOf(const TRichEdit* c);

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
