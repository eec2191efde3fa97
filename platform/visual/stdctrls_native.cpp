/*
 * Delivers whole texts to a control through its own message handling, either as one WM_PASTE,
 * during which PendingPaste hands out the text, or as one WM_CHAR per code point.
 */
#include "platform/visual/stdctrls_native.h"

#include "platform/visual/controls_internal.h"

namespace {
// Set while PasteThrough's WM_PASTE runs.
const QString* g_pending = nullptr;
}  // namespace

namespace native_roads {

bool PasteThrough(TWinControl* c, const QString& Text) {
  // Restoring the outer pointer lets pastes nest; Text must outlive the call.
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

}  // namespace native_roads
