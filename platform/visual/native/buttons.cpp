#include "platform/visual/native/buttons.h"

#include <QPushButton>

#include "platform/visual/controls_host.h"
#include "platform/visual/qt_access.h"
#include "platform/visual/stdctrls.h"

// The buttons' windows: a click becomes the control's notification.

TWidgetHostBase* TButton::CreateWidget() {
  auto* w = MakeHost<QPushButton>(this);
  auto* b = static_cast<QPushButton*>(w);
  b->setAutoDefault(false);
  QObject::connect(b, &QPushButton::clicked, b, [this] {
    Guarded(this, [this] { Perform(CN_COMMAND, MAKELONG(0, BN_CLICKED), 0); });
  });
  return w;
}

TWidgetHostBase* TCheckBox::CreateWidget() {
  auto* w = MakeHost<WholeCheckBox>(this);
  auto* b = static_cast<QCheckBox*>(w);
  // The operator's click goes through Toggle so that the grayed state comes
  // only where allowed and the click follows the new state.
  QObject::connect(b, &QCheckBox::clicked, b, [this] { Guarded(this, [this] { Toggle(); }); });
  return w;
}

TWidgetHostBase* TRadioButton::CreateWidget() {
  auto* w = MakeHost<WholeRadioButton>(this);
  auto* b = static_cast<QRadioButton*>(w);
  b->setAutoExclusive(false);  // the siblings are unchecked here, where the clicks follow
  QObject::connect(b, &QRadioButton::clicked, b, [this] {
    Guarded(this, [this] {
      if (checked_)
        static_cast<QRadioButton*>(WidgetOf(this))->setChecked(true);
      else
        SetChecked(true);
    });
  });
  return w;
}
