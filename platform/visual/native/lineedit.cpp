/*
 * Makes the one-line edit's widget and passes each text change, typed or set by code, to
 * NotifyChange.
 */
#include "platform/visual/native/lineedit.h"

#include "platform/visual/qt_access.h"
#include "platform/visual/stdctrls.h"

// The checked cast gives null for a memo's widget.
QLineEdit* LineEditOf(const TCustomEdit* c) { return qobject_cast<QLineEdit*>(WidgetOf(const_cast<TCustomEdit*>(c))); }

TWidgetHostBase* TEdit::CreateWidget() {
  auto* w = MakeHost<MessageLineEdit>(this);
  QLineEdit* e = w;
  QObject::connect(e, &QLineEdit::textChanged, e,
                   [this] { Guarded(this, [this] { native_roads::NotifyChange(this); }); });
  return w;
}
