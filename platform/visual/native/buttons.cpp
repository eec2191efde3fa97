#include "platform/visual/native/buttons.h"

#include "platform/visual/controls_host.h"
#include "platform/visual/qt_access.h"
#include "platform/visual/stdctrls.h"

// The buttons' windows: a click becomes the control's notification.

QPushButton* PushButtonOf(const TButton* c) { return static_cast<QPushButton*>(WidgetOf(const_cast<TButton*>(c))); }
QCheckBox* CheckBoxOf(const TCheckBox* c) { return static_cast<QCheckBox*>(WidgetOf(const_cast<TCheckBox*>(c))); }
QRadioButton* RadioButtonOf(const TRadioButton* c) {
  return static_cast<QRadioButton*>(WidgetOf(const_cast<TRadioButton*>(c)));
}

TWidgetHostBase* TButton::CreateWidget() {
  auto* w = MakeHost<QPushButton>(this);
  QPushButton* b = w;
  b->setAutoDefault(false);
  QObject::connect(b, &QPushButton::clicked, b, [this] {
    Guarded(this, [this] { Perform(CN_COMMAND, MAKELONG(0, BN_CLICKED), 0); });
  });
  return w;
}

TWidgetHostBase* TCheckBox::CreateWidget() {
  auto* w = MakeHost<WholeCheckBox>(this);
  QCheckBox* b = w;
  // The operator's click goes through Toggle so that the grayed state comes
  // only where allowed and the click follows the new state.
  QObject::connect(b, &QCheckBox::clicked, b, [this] { Guarded(this, [this] { Toggle(); }); });
  return w;
}

TWidgetHostBase* TRadioButton::CreateWidget() {
  auto* w = MakeHost<WholeRadioButton>(this);
  QRadioButton* b = w;
  b->setAutoExclusive(false);  // the siblings are unchecked here, where the clicks follow
  QObject::connect(b, &QRadioButton::clicked, b, [this] {
    Guarded(this, [this] {
      if (checked_)
        RadioButtonOf(this)->setChecked(true);
      else
        SetChecked(true);
    });
  });
  return w;
}
