#include "platform/visual/native/listwidget.h"

#include "platform/visual/native/scrollarea.h"
#include "platform/visual/qt_access.h"

QListWidget* ListWidgetOf(const TCustomListBox* c) {
  return static_cast<QListWidget*>(WidgetOf(const_cast<TCustomListBox*>(c)));
}

TWidgetHostBase* TCustomListBox::CreateWidget() {
  auto* w = MakeHost<ViewportMessages<QListWidget>>(this);
  QListWidget* l = w;
  // The operator's choices reach the control as the list's notifications.
  auto notify = [this](WORD code) {
    Guarded(this, [&] { Perform(CN_COMMAND, MAKELONG(0, code), reinterpret_cast<LPARAM>(Handle())); });
  };
  QObject::connect(l, &QListWidget::itemSelectionChanged, l, [this, l, notify] {
    if (filling_) return;
    // The list's own state, whatever a handler of the notification does.
    for (int i = 0; i < l->count() && i < static_cast<int>(selected_.size()); ++i)
      selected_[static_cast<size_t>(i)] = l->item(i)->isSelected();
    itemIndex_ = l->currentRow();
    notify(LBN_SELCHANGE);
  });
  QObject::connect(l, &QListWidget::itemDoubleClicked, l, [notify] { notify(LBN_DBLCLK); });
  return w;
}
