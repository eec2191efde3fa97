/*
 * Makes a memo's plain or rich text widget and gives typed access to it. Both kinds share one
 * change handler, which passes textChanged to the control through NotifyChange.
 */
#include "platform/visual/native/textedit.h"

#include "platform/visual/qt_access.h"
#include "platform/visual/richedit.h"
#include "platform/visual/stdctrls.h"

MemoWidget MemoWidgetOf(const TCustomEdit* c) { return MemoWidget(WidgetOf(const_cast<TCustomEdit*>(c))); }

// The cast is unchecked, so the widget must be a QTextEdit, as MakeTextEditHost makes it when rich
// is true.
QTextEdit* RichTextEditOf(const TRichEdit* c) { return static_cast<QTextEdit*>(WidgetOf(const_cast<TRichEdit*>(c))); }

namespace native_roads {
TWidgetHostBase* MakeTextEditHost(TMemo* memo, bool rich) {
  auto changed = [memo] { Guarded(memo, [memo] { NotifyChange(memo); }); };
  if (rich) {
    auto* w = MakeHost<MessageTextEdit<QTextEdit>>(memo);
    QObject::connect(w, &QTextEdit::textChanged, w, changed);
    return w;
  }
  auto* w = MakeHost<MessageTextEdit<QPlainTextEdit>>(memo);
  QObject::connect(w, &QPlainTextEdit::textChanged, w, changed);
  return w;
}
}  // namespace native_roads

TWidgetHostBase* TMemo::CreateWidget() { return native_roads::MakeTextEditHost(this, false); }
