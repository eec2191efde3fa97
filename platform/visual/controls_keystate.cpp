#include "platform/visual/controls.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPixmap>
#include <QScreen>
#include <QTimerEvent>
#include <QTimer>
#include <algorithm>
#include <map>

#include "platform/visual/controls_internal.h"
#include "platform/visual/forms.h"
#include "platform/visual/graphics_qt.h"

// The keys and buttons down, as the input event being handled (or the
// last one) has them.

using namespace controls_detail;

namespace {
// Set while a window system's input event is being handled.
struct InputState {
  bool active = false;
  Qt::KeyboardModifiers mods;
  Qt::MouseButtons buttons;
};
InputState g_input;
// The last input event handled, for questions asked outside one: the window
// system's live state differs by platform (offscreen keeps Ctrl down after
// its release).
InputState g_last;
}  // namespace

controls_detail::InputStateScope::InputStateScope(const QEvent* e) {
  Qt::KeyboardModifiers mods;
  Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
  switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto* ke = static_cast<const QKeyEvent*>(e);
      mods = ke->modifiers();
      // A modifier's own key is down in its key-down message and up in its
      // key-up, whatever the event's modifiers say (they differ by system).
      bool down = e->type() == QEvent::KeyPress;
      Qt::KeyboardModifier own = ke->key() == Qt::Key_Shift     ? Qt::ShiftModifier
                                 : ke->key() == Qt::Key_Control ? Qt::ControlModifier
                                 : ke->key() == Qt::Key_Alt     ? Qt::AltModifier
                                                                : Qt::NoModifier;
      if (own != Qt::NoModifier) mods.setFlag(own, down);
      break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
      auto* me = static_cast<const QMouseEvent*>(e);
      mods = me->modifiers();
      buttons = me->buttons();
      break;
    }
    case QEvent::Wheel: {
      auto* we = static_cast<const QWheelEvent*>(e);
      mods = we->modifiers();
      buttons = we->buttons();
      break;
    }
    default:
      return;
  }
  set_ = true;
  hadOuter_ = g_input.active;
  outerMods_ = g_input.mods;
  outerButtons_ = g_input.buttons;
  g_input = {true, mods, buttons};
  g_last = g_input;
}

controls_detail::InputStateScope::~InputStateScope() {
  if (set_) g_input = {hadOuter_, outerMods_, outerButtons_};
}

short GetKeyState(int VirtKey) {
  bool down = false;
  const InputState& state = g_input.active ? g_input : g_last;
  const Qt::KeyboardModifiers mods = state.mods;
  const Qt::MouseButtons buttons = state.buttons;
  switch (VirtKey) {
    case VK_SHIFT: down = mods & Qt::ShiftModifier; break;
    case VK_CONTROL: down = mods & Qt::ControlModifier; break;
    case VK_MENU: down = mods & Qt::AltModifier; break;
    case VK_LBUTTON: down = buttons & Qt::LeftButton; break;
    case VK_RBUTTON: down = buttons & Qt::RightButton; break;
    case VK_MBUTTON: down = buttons & Qt::MiddleButton; break;
    default: break;
  }
  return down ? static_cast<short>(0x8000) : 0;
}

short GetAsyncKeyState(int VirtKey) { return GetKeyState(VirtKey); }
