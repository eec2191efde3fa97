/*
 * Repaints a host widget together with its scroll viewport, and lets scroll messages drive a
 * native widget's own scroll bars. The viewport is a separate child widget, so areas given in the
 * host's pixels are shifted and clipped to it first.
 */
#include "platform/visual/native/scrollarea.h"

namespace {
// The part of a widget's region that lies on its scroll area's view, in the view's pixels.
QRegion OnView(QWidget* view, const QRegion& r) { return r.translated(-view->pos()) & view->rect(); }
}  // namespace

void TWidgetHostBase::UpdateArea(const QRegion& r) {
  if (r.isEmpty()) return;
  AsWidget()->update(r);
  if (QWidget* view = ScrollViewport())
    if (QRegion part = OnView(view, r); !part.isEmpty()) view->update(part);
}

// Paints at once, where UpdateArea only queues a paint; does nothing while Drawing() is false.
void TWidgetHostBase::RepaintArea(const QRegion& r) {
  if (r.isEmpty() || !Drawing()) return;
  AsWidget()->repaint(r);
  if (QWidget* view = ScrollViewport())
    if (QRegion part = OnView(view, r); !part.isEmpty()) view->repaint(part);
}

QScrollBar* NativeBar(TWidgetHostBase* h, int Bar) {
  auto* area = h && !h->CustomPainted ? qobject_cast<QAbstractScrollArea*>(h->AsWidget()) : nullptr;
  if (!area) return nullptr;
  return Bar == SB_HORZ ? area->horizontalScrollBar() : Bar == SB_VERT ? area->verticalScrollBar() : nullptr;
}

bool NativeScroll(TWidgetHostBase* h, const TMessage& M) {
  QScrollBar* sb = NativeBar(h, M.Msg == WM_HSCROLL ? SB_HORZ : SB_VERT);
  if (!sb) return false;
  switch (LOWORD(M.WParam)) {
    case SB_LINEUP: sb->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case SB_LINEDOWN: sb->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case SB_PAGEUP: sb->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case SB_PAGEDOWN: sb->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    case SB_TOP: sb->setValue(sb->minimum()); break;
    case SB_BOTTOM: sb->setValue(sb->maximum()); break;
    case SB_THUMBPOSITION:
    // HIWORD holds 16 bits, so a position arrives as 0 to 65535; setValue clamps it to the bar's
    // range.
    case SB_THUMBTRACK: sb->setValue(HIWORD(M.WParam)); break;
    // Other codes move nothing, yet the message still counts as handled.
    default: break;
  }
  return true;
}
