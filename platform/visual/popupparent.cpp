#include "platform/visual/popupparent.h"

#include <QWidget>

#include "platform/visual/forms.h"
#include "platform/visual/qt_access.h"

void SetPopupParent(TCustomForm* form, TCustomForm* parent) {
  if (!form) return;
  QWidget* w = WidgetOf(form);
  const bool visible = w->isVisible();
  const QPoint place = w->pos();
  // A window's parent makes it the modal window's own: Qt blocks every
  // window outside the modal one's family.
  w->setParent(parent ? WidgetOf(parent) : nullptr, w->windowFlags());
  w->move(place);
  if (visible) w->show();
}
