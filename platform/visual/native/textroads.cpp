#include "platform/visual/native/textroads.h"

#include <QAction>

#include "platform/visual/controls_internal.h"

namespace {
// Set while PasteThrough's WM_PASTE runs.
const QString* g_pending = nullptr;
}  // namespace

namespace native_roads {

bool PasteThrough(TWinControl* c, const QString& Text) {
  const QString* outer = g_pending;
  g_pending = &Text;
  LRESULT r = 0;
  Guarded(c, [&] { r = c->Perform(WM_PASTE); });
  g_pending = outer;
  return r != 0;
}

bool PendingPaste(QString& Text) {
  if (!g_pending) return false;
  Text = *g_pending;
  return true;
}

void TypeThrough(TWinControl* c, const QString& Text) {
  for (char32_t ch : Text.toUcs4()) {
    TMessage m;
    m.Msg = WM_CHAR;
    m.WParam = ch;
    m.LParam = 1;
    controls_detail::DeliverKeyMessage(c, m);
  }
}


// An edit's change reaches its control as EN_CHANGE.
void NotifyChange(TWinControl* c) {
  c->Perform(CN_COMMAND, MAKELONG(0, EN_CHANGE), reinterpret_cast<LPARAM>(c->Handle()));
}

// The edits' own context menu sends the clipboard messages to the control
// instead of acting on the widget, so a control may refuse them.
void RouteEditMenu(QMenu* menu, QWidget* w) {
  TWidgetHostBase* h = HostOf(w);
  TWinControl* c = h ? h->Control : nullptr;
  if (!c) return;
  const std::pair<const char*, UINT> routes[] = {
      {"edit-undo", WM_UNDO}, {"edit-cut", WM_CUT}, {"edit-copy", WM_COPY},
      {"edit-paste", WM_PASTE}, {"edit-delete", WM_CLEAR},
  };
  for (QAction* a : menu->actions())
    for (const auto& [name, msg] : routes)
      if (a->objectName() == QLatin1String(name)) {
        QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
        UINT m = msg;
        QObject::connect(a, &QAction::triggered, menu, [c, m] { Guarded(c, [&] { c->Perform(m); }); });
      }
}

}  // namespace native_roads
