/*
 * Builds the combo box's widget and turns its signals into CN_COMMAND notifications, with the code
 * in the high word, performed on the control itself.
 */
#include "platform/visual/native/combobox.h"

#include "platform/visual/qt_access.h"

DropComboBox* ComboBoxOf(const TCustomComboBox* c) {
  return static_cast<DropComboBox*>(WidgetOf(const_cast<TCustomComboBox*>(c)));
}

TWidgetHostBase* TCustomComboBox::CreateWidget() {
  auto* w = MakeHost<DropComboBox>(this);
  DropComboBox* c = w;
  c->setInsertPolicy(QComboBox::NoInsert);
  auto notify = [this](WORD code) {
    Guarded(this, [&] { Perform(CN_COMMAND, MAKELONG(0, code), reinterpret_cast<LPARAM>(Handle())); });
  };
  c->OnDrop = [notify] { notify(CBN_DROPDOWN); };
  c->OnCloseUp = [notify](bool chosen) {
    if (!chosen) notify(CBN_SELENDCANCEL);
    notify(CBN_CLOSEUP);
  };
  QObject::connect(c, &QComboBox::activated, c, [this, c, notify](int index) {
    if (filling_) return;
    // The chosen item is the selection CBN_SELCHANGE reports.
    if (c->currentIndex() != index) {
      // filling_ keeps an edit text change caused by this call from being reported as
      // CBN_EDITCHANGE.
      filling_ = true;
      c->setCurrentIndex(index);
      filling_ = false;
    }
    // Set before the handlers run: the close, told later from a timer, reads it to leave out
    // CBN_SELENDCANCEL.
    c->Chosen = true;
    notify(CBN_SELENDOK);
    notify(CBN_SELCHANGE);
  });
  QObject::connect(c, &QComboBox::editTextChanged, c, [this, notify](const QString&) {
    if (filling_) return;
    notify(CBN_EDITCHANGE);
  });
  return w;
}
