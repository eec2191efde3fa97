#include "platform/visual/native/lineedit.h"

#include "platform/visual/stdctrls.h"

TWidgetHostBase* TEdit::CreateWidget() {
  auto* w = MakeHost<MessageLineEdit>(this);
  auto* e = static_cast<QLineEdit*>(w);
  QObject::connect(e, &QLineEdit::textChanged, e,
                   [this] { Guarded(this, [this] { native_roads::NotifyChange(this); }); });
  return w;
}
