/*
 * Turns Qt events into window messages and gives windowed controls their reactions to those
 * messages. An event enters through the widget host, is translated by the control's HostEvent, and
 * runs as a TMessage through WindowProc. WndProc diverts mouse messages to graphic children,
 * Dispatch runs the control's own reactions, and DefaultHandler replays the pending Qt event in
 * the widget if no handler stopped the message. RunNative holds that pending event in the
 * control's Impl. Handlers may destroy the control, so the shared alive flag has to be tested
 * after calls that run them. Key messages sent by code are made into Qt key events and take the
 * typed key's path.
 */
#include "platform/visual/controls.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcutEvent>
#include <QToolTip>
#include <QWheelEvent>

#include "platform/visual/controls_internal.h"
#include "platform/visual/native/scrollarea.h"
#include "platform/visual/forms.h"
#include "platform/visual/menus.h"
#include "platform/visual/focusarrival.h"
#include "platform/visual/mouseclick.h"

// Messages of windowed controls, and the translation of Qt's events (mouse,
// keys, focus, posted messages) into them.

using namespace controls_detail;

// KeyData holds only the Alt bit, so Shift and Ctrl are read from the keyboard state when the
// message is handled. KeyData with AltMask while Shift is down gives ssShift and ssAlt.
TShiftState KeyDataToShiftState(LPARAM KeyData) {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
  if (KeyData & AltMask) s.Include(ssAlt);
  return s;
}

// The MK_ flags have no bit for Alt, which is why it is read from the keyboard state. MK_LBUTTON
// with MK_SHIFT gives ssLeft and ssShift, plus ssAlt if that key is down.
TShiftState KeysToShiftState(WORD Keys) {
  TShiftState s;
  if (Keys & MK_SHIFT) s.Include(ssShift);
  if (Keys & MK_CONTROL) s.Include(ssCtrl);
  if (Keys & MK_LBUTTON) s.Include(ssLeft);
  if (Keys & MK_RBUTTON) s.Include(ssRight);
  if (Keys & MK_MBUTTON) s.Include(ssMiddle);
  if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  return s;
}

namespace {

// Marks a window whose focus went with its top-level window or to a popup.
constexpr const char* LeftWithWindow = "vr_focusLeftWithWindow";

// How a focus event came (see focusarrival.h). The focus that comes back
// with its window is told from a window's first focus as it shows, which
// Qt gives for the same reason.
TFocusArrival ArrivalOf(Qt::FocusReason reason, QWidget* w) {
  // Called on each focus arrival, though only the default case below returns the result; the
  // mouse, tab and window reasons override it.
  const TFocusArrival keys = TakeKeyFocus();
  const bool left = w->property(LeftWithWindow).toBool();
  // An invalid QVariant removes the property, so one departure vouches for one return. A window
  // left for another and then clicked reports Mouse, and the mark is gone for the next focus.
  if (left) w->setProperty(LeftWithWindow, QVariant());
  switch (reason) {
    case Qt::MouseFocusReason: return TFocusArrival::Mouse;
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason: return TFocusArrival::Tab;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason: return left ? TFocusArrival::Returned : TFocusArrival::Program;
    default: return keys;
  }
}

// Returns 0 for a key that has no virtual key here. A key release then goes straight to the
// widget, and TranslateKeyPress skips the key-down and sends only the characters.
WORD QtKeyToVk(const QKeyEvent* e) {
  int k = e->key();
  bool keypad = e->modifiers() & Qt::KeypadModifier;
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return static_cast<WORD>('A' + (k - Qt::Key_A));
  // The keypad modifier tells the two rows of digits apart: Key_5 gives VK_NUMPAD0 + 5 with it and
  // '5' without it.
  if (k >= Qt::Key_0 && k <= Qt::Key_9)
    return static_cast<WORD>(keypad ? VK_NUMPAD0 + (k - Qt::Key_0) : '0' + (k - Qt::Key_0));
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return static_cast<WORD>(VK_F1 + (k - Qt::Key_F1));
  switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_Clear: return VK_CLEAR;
    case Qt::Key_Help: return VK_HELP;
    // Off the keypad, asterisk, plus and equal share 0xBB, so the virtual key alone cannot tell
    // them apart. KeyEventFor turns 0xBB back into Key_Plus.
    case Qt::Key_Asterisk: return keypad ? VK_MULTIPLY : 0xBB;
    case Qt::Key_Plus: return keypad ? VK_ADD : 0xBB;
    case Qt::Key_Minus: return keypad ? VK_SUBTRACT : 0xBD;
    case Qt::Key_Slash: return keypad ? VK_DIVIDE : 0xBF;
    case Qt::Key_Period: return keypad ? VK_DECIMAL : 0xBE;
    case Qt::Key_Comma: return 0xBC;
    case Qt::Key_Semicolon: return 0xBA;
    case Qt::Key_Equal: return 0xBB;
    case Qt::Key_QuoteLeft: return 0xC0;
    case Qt::Key_BracketLeft: return 0xDB;
    case Qt::Key_Backslash: return 0xDC;
    case Qt::Key_BracketRight: return 0xDD;
    case Qt::Key_Apostrophe: return 0xDE;
    // These letters share codes with the right bracket, the apostrophe and the back quote. A
    // key-down handler sees the same value for both; the character message, made from the event's
    // text, tells them apart.
    case Qt::Key_Aring: return 0xDD;
    case Qt::Key_Adiaeresis: return 0xDE;
    case Qt::Key_Odiaeresis: return 0xC0;
    default: return 0;
  }
}

// Packs the buttons and modifiers for a mouse message's WParam. Alt has no flag there and is left
// out; KeysToShiftState reads it from the keyboard instead.
WORD MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
  WORD k = 0;
  if (buttons & Qt::LeftButton) k |= MK_LBUTTON;
  if (buttons & Qt::RightButton) k |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) k |= MK_MBUTTON;
  if (mods & Qt::ShiftModifier) k |= MK_SHIFT;
  if (mods & Qt::ControlModifier) k |= MK_CONTROL;
  return k;
}

// The three globals are written together, so the recorded widget and position come from the same
// event.
void NoteMousePos(QPoint global, QWidget* over) {
  g_mousePos = global;
  g_mousePosKnown = true;
  g_mouseWidget = over;
}

}  // namespace

// ---- messages

void TWinControl::WndProc(TMessage& M) {
  // A dock site's manager takes the presses on its grabbers.
  if (IsMouseMsg(M.Msg) && !GetCaptureControl() && DockSiteMouse(this, M)) return;
  // A message taken by a graphic child ends here, so the control's own handling does not see the
  // same click a second time.
  if (IsMouseMsg(M.Msg) && IsControlMouseMsg(M)) return;
  TControl::WndProc(M);
}

// Graphic controls have no window of their own, so their mouse messages reach the parent and are
// passed on here. Coordinates are shifted to the target's origin: a click at 50,30 on a child at
// 40,10 arrives as 10,20. Returns false when the message is for this control itself.
bool TWinControl::IsControlMouseMsg(TMessage& M) {
  TControl* target = nullptr;
  int x = GET_X_LPARAM(M.LParam), y = GET_Y_LPARAM(M.LParam);
  // During a capture no hit test is made: the message goes to the captor if it is a graphic child
  // of this control, wherever the mouse is. With another captor the target stays null and this
  // control handles the message.
  if (g_captureControl) {
    if (g_captureControl->parent_ == this && !g_captureControl->IsWindowed()) target = g_captureControl;
  } else {
    target = ControlAtPos(Point(x, y), false);
  }
  if (!target) return false;
  // The child gets a copy, so M keeps the parent's coordinates; only the result is carried back.
  TMessage m = M;
  m.LParam = MakeLParam(x - target->Left(), y - target->Top());
  target->WindowProc(m);
  M.Result = m.Result;
  return true;
}

// Cases that return end the message here, while those that break go on to the inherited Dispatch
// after their own work. Changing one into the other decides whether the inherited handling runs at
// all.
void TWinControl::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_SETFOCUS:
      if (TWinControl* top = TopLevel()) top->SetFocusedControl(this);
      break;
    case CM_ENTER:
      DoEnter();
      return;
    case CM_EXIT:
      DoExit();
      return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      // One path serves presses and releases: the chosen method is called first on the previewing
      // form and then on this control.
      auto handler = M.Msg == WM_KEYDOWN || M.Msg == WM_SYSKEYDOWN ? &TWinControl::KeyDown : &TWinControl::KeyUp;
      WORD key = static_cast<WORD>(M.WParam);
      TShiftState shift = KeyDataToShiftState(M.LParam);
      // A form that previews keys sees them first and may swallow them.
      TWinControl* top = TopLevel();
      // A copy of the shared pointer outlives d_, so the flag can still be read after a handler
      // has destroyed the control.
      auto alive = d_->alive;
      if (top && top != this && top->KeyPreviewEnabled()) (top->*handler)(key, shift);
      if (!*alive) return;
      if (key != 0) (this->*handler)(key, shift);
      // The key is passed by reference, and what the handlers left in it goes back into the
      // message. TranslateKeyPress looks for 0 there to hold back the character; a key set to 0
      // also gets no default handling.
      M.WParam = key;
      if (key == 0) return;
      break;
    }
    case WM_CHAR: {
      char32_t ch = static_cast<char32_t>(M.WParam);
      TWinControl* top = TopLevel();
      auto alive = d_->alive;
      if (top && top != this && top->KeyPreviewEnabled()) top->KeyPress(ch);
      if (!*alive) return;
      if (ch != 0) KeyPress(ch);
      // A handler may replace the character as well as clear it. DefaultHandler compares this
      // value with the event's text and replays the new one when they differ.
      M.WParam = ch;
      if (ch == 0) return;
      break;
    }
    case WM_SIZE: {
      // The old client size has to be saved before the fields are overwritten, since ParentResized
      // takes it. Children are adjusted by that call first, then Realign and Resize run on the new
      // size.
      int oldW = d_->clientW, oldH = d_->clientH;
      d_->clientW = ClientWidth();
      d_->clientH = ClientHeight();
      ParentResized(oldW, oldH);
      Realign();
      Resize();
      if (host_) Invalidate();
      break;
    }
    case WM_ERASEBKGND: {
      auto* c = reinterpret_cast<TCanvas*>(M.WParam);
      // The canvas travels in WParam. Without one nothing is painted, yet the result still says
      // the background is done.
      if (c) {
        c->Brush()->SetColor(Color());
        c->Brush()->SetStyle(bsSolid);
        c->FillRect(ClientRect());
      }
      M.Result = 1;
      return;
    }
    case WM_PAINT:
      // Only a custom painted control goes to PaintHandler. A native widget's paint carries on to
      // the default handling, where the widget draws itself.
      if (host_ && host_->CustomPainted) {
        PaintHandler(M);
        return;
      }
      break;
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR:
    case CM_FOCUSCHANGED:
      Broadcast(M);
      return;
    case CM_ENABLEDCHANGED:
      if (host_) host_->AsWidget()->setEnabled(Enabled());
      Invalidate();
      return;
    case CM_COLORCHANGED:
      UpdateWidgetPalette();
      Invalidate();
      {
        // A fresh message goes to the children, so M's own fields and result are untouched by
        // their answers.
        TMessage m;
        m.Msg = CM_PARENTCOLORCHANGED;
        Broadcast(m);
      }
      return;
    case CM_FONTCHANGED:
      UpdateWidgetFont();
      UpdateWidgetPalette();
      Invalidate();
      NotifyControls(CM_PARENTFONTCHANGED);
      return;
    case CM_SHOWHINTCHANGED:
      NotifyControls(CM_PARENTSHOWHINTCHANGED);
      return;
    case CM_CURSORCHANGED:
      UpdateWidgetCursor();
      return;
    case WM_SETCURSOR:
      // Over the client area the graphic control under the mouse, else this
      // control, shows its cursor; a native widget keeps its own otherwise.
      if (host_ && reinterpret_cast<HWND>(M.WParam) == ToHandle(host_) && LOWORD(M.LParam) == HTCLIENT) {
        TCursor c = crDefault;
        TPoint p;
        if (GetCursorPos(p)) {
          TControl* g = ControlAtPos(ScreenToClient(p), false);
          if (g && !g->IsWindowed()) c = g->Cursor();
        }
        // A graphic control with crDefault defers to this control's cursor. If that is crDefault
        // too, a native widget without nativeCursor set skips the branch below and its cursor is
        // not touched.
        if (c == crDefault) c = Cursor();
        if (c != crDefault || host_->CustomPainted || d_->nativeCursor) {
          ShowCursorOn(host_->AsWidget(), c, d_->nativeCursor);
          M.Result = c != crDefault;
          return;
        }
      }
      break;
    case CM_TEXTCHANGED:
      if (host_ && !parent_) host_->AsWidget()->setWindowTitle(QString::fromUtf8(Text().c_str()));
      break;
    default:
      break;
  }
  TControl::Dispatch(M);
}

// The message that RunNative is running replays its Qt event in the widget; other messages get
// their default from the switch. The match is by message number, so a different message sent from
// inside a handler does not trigger the replay.
void TWinControl::DefaultHandler(TMessage& M) {
  Impl& d = *d_;
  if (d.nativeEvent && M.Msg == d.nativeMsg && !d.nativeRan && host_) {
    // Raised before the widget is called, so a message of the same number sent during the replay
    // cannot replay the event again. RunNative also reports this flag to its caller.
    d.nativeRan = true;
    QEvent* e = d.nativeEvent;
    if (M.Msg == WM_CHAR) {
      auto* ke = static_cast<QKeyEvent*>(e);
      char32_t ch = static_cast<char32_t>(M.WParam);
      QString text = QString::fromUcs4(&ch, 1);
      // The widget reads the event's text, not WParam, so a changed character needs a new event
      // with the same key and modifiers. The same happens for text of several characters: "ab"
      // comes as two messages, and each replays its own single character.
      if (text != ke->text()) {
        QKeyEvent changed(ke->type(), ke->key(), ke->modifiers(), text, ke->isAutoRepeat(), ke->count());
        host_->BaseEvent(&changed);
        return;
      }
    }
    // A paint replays as the widget's own painting, not as its event (which
    // would come back here).
    if (e->type() == QEvent::Paint) {
      host_->BasePaint(static_cast<QPaintEvent*>(e));
    } else {
      host_->BaseEvent(e);
      // A key goes to the focused window alone: the widget's default ignores
      // it, which would hand it on to the parent window as well.
      if (host_->CustomPainted && (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)) e->accept();
    }
    return;
  }
  switch (M.Msg) {
    case WM_GETDLGCODE:
      // A native widget asks for arrows and characters but not for Tab, Enter or Esc; a custom
      // painted one asks for nothing.
      M.Result = host_ && !host_->CustomPainted ? (DLGC_WANTARROWS | DLGC_WANTCHARS) : 0;
      break;
    case WM_SETREDRAW:
      // Qt holds every paint of the widget and its children while updates
      // are off, and paints the whole once when they come back on.
      if (host_) {
        QWidget* w = host_->AsWidget();
        bool on = M.WParam != 0;
        // Only a change counts and there is no nesting: a single switch back on ends any number of
        // switches off, and a repeated one causes no extra repaint.
        if (on != w->updatesEnabled()) {
          w->setUpdatesEnabled(on);
          if (on) Invalidate();
        }
      }
      break;
    case WM_HSCROLL:
    case WM_VSCROLL:
      NativeScroll(host_, M);
      break;
    case WM_NCCALCSIZE: {
      // The frame the window's style asks for.
      int f = FrameSize(d.params);
      auto* r = reinterpret_cast<TRect*>(M.LParam);
      // A frame of 2 turns the rectangle 0,0,100,50 into 2,2,98,48. With no rectangle or no frame
      // nothing changes.
      if (r && f > 0) {
        r->Left += f;
        r->Top += f;
        r->Right -= f;
        r->Bottom -= f;
      }
      break;
    }
    case WM_NCPAINT: {
      // The caller may pass a canvas in WParam; otherwise the window's own is used, which needs an
      // existing host. With neither, no frame is drawn.
      auto* c = reinterpret_cast<TCanvas*>(M.WParam);
      if (!c && host_) c = WindowCanvas();
      if (c) DrawFrame(*c, d.params, WidgetWidth(), WidgetHeight());
      break;
    }
    default:
      TControl::DefaultHandler(M);
      break;
  }
}

// A handler sets Key to 0 to swallow it. Dispatch passes its own variable by reference and then
// writes it back to the message.
void TWinControl::KeyDown(WORD& Key, TShiftState Shift) {
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(WORD& Key, TShiftState Shift) {
  if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

// Setting Key to 0 drops the character, and any other value replaces the one that was typed.
void TWinControl::KeyPress(char32_t& Key) {
  if (OnKeyPress) OnKeyPress(this, Key);
}

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

// Without a handler the wheel counts as not handled.
bool TWinControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  bool handled = false;
  if (OnMouseWheel) OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
  return handled;
}

// ---- Qt events to messages

bool TWidgetHostBase::HostEvent(QEvent* e) {
  TWinControl* c = Control;
  // Events sent while the widget is still being made (a child added in
  // CreateWidget) come before the control knows its window.
  if (!c->HandleAllocated()) return BaseEvent(e);
  // Raised and lowered around the control's handling, including when it throws. The host must
  // still exist when that handling returns, because the counter is written afterwards.
  ++EventDepth;
  bool handled = true;
  // An exception must not travel through Qt's event loop, so it stops here and goes to the
  // application. The event then counts as handled.
  try {
    TNativeEvent native{e};
    handled = c->HostEvent(native);
  } catch (...) {
    Application->HandleException(c);
  }
  --EventDepth;
  return handled;
}

namespace {
TPoint WidgetPoint(const QPointF& p) {
  QPoint q = p.toPoint();
  return Point(q.x(), q.y());
}
}  // namespace

// Takes a position in the widget, so the insets come off before the client test: with an inset of
// 2, x = 1 becomes -1 and counts as border. The hit code goes in the low word of LParam and the
// mouse message in the high word; Dispatch chooses a cursor itself only for HTCLIENT.
void TWinControl::SendSetCursor(TPoint widgetPos, UINT mouseMsg) {
  bool client = PtInRect(ClientRect(), Point(widgetPos.X - insetLeft_, widgetPos.Y - insetTop_));
  TMessage m;
  m.Msg = WM_SETCURSOR;
  m.WParam = reinterpret_cast<WPARAM>(ToHandle(host_));
  m.LParam = static_cast<LPARAM>(MAKELONG(client ? HTCLIENT : HTBORDER, static_cast<WORD>(mouseMsg)));
  WindowProc(m);
}

// With no child at the point, this control itself becomes the one under the mouse.
void TWinControl::SetMouseControlFromPoint(int x, int y) {
  TControl* target = ControlAtPos(Point(x, y), true);
  SetMouseControl(target ? target : this);
}

// The one way a Qt event becomes a message: the message runs with e as the
// event its default handling replays (once), and the previous native event is
// restored afterwards for a message sent from inside a handler. False when
// the control went away meanwhile.
bool TWinControl::RunNative(TMessage& m, TNativeEvent* native, bool* ran) {
  auto alive = d_->alive;
  Impl& d = *d_;
  QEvent* savedEvent = d.nativeEvent;
  UINT savedMsg = d.nativeMsg;
  bool savedRan = d.nativeRan;
  // Without a native event the message has nothing to replay, and DefaultHandler goes to its
  // switch instead.
  d.nativeEvent = native ? native->Event : nullptr;
  d.nativeMsg = m.Msg;
  d.nativeRan = false;
  // Restoring in a destructor covers a handler that throws as well as a normal return. The flag is
  // tested first because d refers into the control and dangles once the control is gone.
  struct Restore {
    std::shared_ptr<bool> alive;
    Impl& d;
    QEvent* e;
    UINT msg;
    bool ran;
    ~Restore() {
      if (*alive) {
        d.nativeEvent = e;
        d.nativeMsg = msg;
        d.nativeRan = ran;
      }
    }
  } restore{alive, d, savedEvent, savedMsg, savedRan};
  WindowProc(m);
  // Read before Restore runs at the end of the function, so this is the flag of the message just
  // run and not that of the outer one.
  if (ran && *alive) *ran = d.nativeRan;
  return *alive;
}

// The return value tells Qt whether the event was handled. Once a handler has destroyed the
// control, members, d and host_ must not be touched, so the cases test *alive and mostly return
// true at that point.
bool TWinControl::HostEvent(TNativeEvent& native) {
  QEvent* e = native.Event;
  InputStateScope input(e);
  auto alive = d_->alive;
  QWidget* w = host_->AsWidget();
  Impl& d = *d_;
  auto run = [&](TMessage& m) -> bool { return RunNative(m, &native); };
  // Runs the message; true when the control is still there and its default
  // handling did not replay e, which the caller then hands on.
  auto runUnreplayed = [&](TMessage& m) -> bool {
    bool ran = false;
    return RunNative(m, &native, &ran) && !ran;
  };
  auto make = [](UINT msg, WPARAM wp, LPARAM lp) {
    TMessage m;
    m.Msg = msg;
    m.WParam = wp;
    m.LParam = lp;
    return m;
  };
  // Messages carry client coordinates, while Qt gives widget ones. With insetLeft_ at 2, a widget
  // x of 12.7 is cut to 12 and becomes 10.
  auto clientPos = [&](const QPointF& p) {
    return MakeLParam(static_cast<int>(p.x()) - insetLeft_, static_cast<int>(p.y()) - insetTop_);
  };

  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      // While a window holds the capture it gets the mouse wherever the
      // mouse is (a drop-down hears of the click outside that closes it).
      if (TWinControl* holder = CaptureWindow(); holder && holder != this && holder->host_) {
        auto* me = static_cast<QMouseEvent*>(e);
        QWidget* hw = holder->host_->AsWidget();
        // The point is mapped through screen coordinates, which both windows share. This switch
        // runs before the one below, so the window that Qt chose neither records the mouse nor
        // sends a message of its own.
        QPointF local = hw->mapFromGlobal(me->globalPosition());
        QMouseEvent copy(me->type(), local, local, me->globalPosition(), me->button(), me->buttons(), me->modifiers(),
                         me->pointingDevice());
        return holder->host_->Redirected(&copy);
      }
      break;
    default:
      break;
  }

  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
      auto* me = static_cast<QMouseEvent*>(e);
      NoteMousePos(me->globalPosition().toPoint(), w);
      UINT base;
      switch (me->button()) {
        case Qt::LeftButton: base = WM_LBUTTONDOWN; break;
        case Qt::RightButton: base = WM_RBUTTONDOWN; break;
        case Qt::MiddleButton: base = WM_MBUTTONDOWN; break;
        // Other buttons have no message here and go to the widget as they are.
        default: return host_->BaseEvent(e);
      }
      UINT msg = base;
      // In the Windows numbering each button's release is its press plus 1 and its double click
      // plus 2. Qt sends a double click in place of the second press, so a control without
      // csDoubleClicks gets an ordinary press and loses no click.
      if (e->type() == QEvent::MouseButtonRelease) msg = base + 1;
      if (e->type() == QEvent::MouseButtonDblClick) msg = ControlStyle.Contains(csDoubleClicks) ? base + 2 : base;
      TMessage m = make(msg, MouseKeys(me->buttons(), me->modifiers()), clientPos(me->position()));
      run(m);
      return true;
    }
    case QEvent::MouseMove: {
      auto* me = static_cast<QMouseEvent*>(e);
      int x = static_cast<int>(me->position().x()) - insetLeft_;
      int y = static_cast<int>(me->position().y()) - insetTop_;
      NoteMousePos(me->globalPosition().toPoint(), w);
      // While one of these buttons is held the control under the mouse is not changed, so dragging
      // across others does not enter them.
      if (!g_captureControl && !(me->buttons() & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton))) {
        SetMouseControlFromPoint(x, y);
        if (!*alive) return true;
      }
      // A capture or a Qt mouse grab keeps its cursor, so the control is not asked for one
      // meanwhile.
      if (!g_captureControl && QWidget::mouseGrabber() == nullptr) {
        SendSetCursor(WidgetPoint(me->position()), WM_MOUSEMOVE);
        if (!*alive) return true;
      }
      TMessage m = make(WM_MOUSEMOVE, MouseKeys(me->buttons(), me->modifiers()), MakeLParam(x, y));
      run(m);
      return true;
    }
    case QEvent::Wheel: {
      // One message per notch of 120, as a wheel mouse gives them: a
      // touchpad's small steps add up until they make one, a turn the other
      // way starts afresh, and an event that moves nothing sends nothing.
      auto* we = static_cast<QWheelEvent*>(e);
      // Wheel messages carry screen coordinates, unlike the button and move messages above.
      QPoint g = we->globalPosition().toPoint();
      WORD keys = MouseKeys(we->buttons(), we->modifiers());
      bool handled = false;
      for (int axis = 0; axis < 2; ++axis) {
        int delta = axis == 0 ? we->angleDelta().y() : we->angleDelta().x();
        if (delta == 0) continue;
        // The remainder is kept for each axis in the control between events. Three steps of 50
        // make 150, which sends one notch and leaves 30; a following -40 drops the 30 and leaves
        // -40.
        int& rest = d.wheelRest[axis];
        if ((rest > 0 && delta < 0) || (rest < 0 && delta > 0)) rest = 0;
        rest += delta;
        while (rest >= WHEEL_DELTA || rest <= -WHEEL_DELTA) {
          int notch = rest > 0 ? WHEEL_DELTA : -WHEEL_DELTA;
          rest -= notch;
          // The keys go in the low word and the signed notch in the high word, so a receiver must
          // read that word as signed to get -120 back.
          WPARAM wp = MAKELONG(keys, static_cast<WORD>(static_cast<SHORT>(notch)));
          TMessage m = make(axis == 0 ? UINT(WM_MOUSEWHEEL) : UINT(WM_MOUSEHWHEEL), wp, MakeLParam(g.x(), g.y()));
          bool ran = false;
          if (!RunNative(m, &native, &ran)) return true;
          if (m.Result != 0 || ran) handled = true;
        }
      }
      // A native widget scrolls by itself what no handler took.
      if (!handled && !host_->CustomPainted) return host_->BaseEvent(e);
      return true;
    }
    case QEvent::Enter: {
      auto* ee = static_cast<QEnterEvent*>(e);
      NoteMousePos(ee->globalPosition().toPoint(), w);
      // During a capture, entering a window changes neither the control under the mouse nor the
      // cursor.
      if (!g_captureControl) {
        SetMouseControlFromPoint(static_cast<int>(ee->position().x()) - insetLeft_,
                                 static_cast<int>(ee->position().y()) - insetTop_);
        if (*alive) SendSetCursor(WidgetPoint(ee->position()), WM_MOUSEMOVE);
      }
      return *alive ? host_->BaseEvent(e) : true;
    }
    case QEvent::Leave: {
      // Cleared only if it is still this control or one of its graphic children; a control of
      // another window that has taken over is left alone.
      if (g_mouseControl && (g_mouseControl == this ||
                             (!g_mouseControl->IsWindowed() && g_mouseControl->parent_ == this)))
        SetMouseControl(nullptr);
      return *alive ? host_->BaseEvent(e) : true;
    }
    case QEvent::KeyPress:
      return TranslateKeyPress(native, false);
    case QEvent::KeyRelease: {
      auto* ke = static_cast<QKeyEvent*>(e);
      WORD vk = QtKeyToVk(ke);
      bool alt = ke->modifiers() & Qt::AltModifier;
      if (vk == 0) return host_->BaseEvent(e);
      // Bits 30 and 31 say that the key was down and is now going up, as Windows sets them on each
      // key release. The 1 is the repeat count.
      TMessage m = make(alt ? WM_SYSKEYUP : WM_KEYUP, vk, (alt ? AltMask : 0) | 1 | (LPARAM(1) << 30) | (LPARAM(1) << 31));
      run(m);
      return true;
    }
    case QEvent::ShortcutOverride:
      return host_->BaseEvent(e);
    case QEvent::Shortcut: {
      // A native widget's mnemonic: the form's accelerator handling decides.
      auto* se = static_cast<QShortcutEvent*>(e);
      QString k = se->key().toString(QKeySequence::PortableText);
      if (k.isEmpty()) return true;
      // The last character of the key's text is the mnemonic: "Alt+F" gives 'f'. It is sent with
      // AltMask, as if typed with Alt.
      char32_t ch = k.back().toLower().unicode();
      if (TWinControl* top = TopLevel()) top->Perform(CM_DIALOGCHAR, ch, AltMask);
      return true;
    }
    case QEvent::FocusIn: {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
      // Both scopes stay in force until the case ends, so handlers run by the focus message can
      // ask how the focus came. ArrivalOf clears the mark, so it must be called just once per
      // event.
      FocusByMouseScope byMouse(reason == Qt::MouseFocusReason);
      FocusArrivalScope arrival(ArrivalOf(reason, w));
      QWidget* prev = g_lastFocus.data();
      // The previous widget is read first, since it names the window that lost the focus. The new
      // one is recorded before any handler runs, and FocusOut later compares against it.
      g_lastFocus = w;
      CancelCaptureModeFor(this);
      if (!*alive) return true;
      TWidgetHostBase* ph = prev ? HostOf(prev) : nullptr;
      TMessage m = make(WM_SETFOCUS, reinterpret_cast<WPARAM>(ph && ph->Control ? ToHandle(ph) : nullptr), 0);
      // The widget has to hear of the focus even when a handler ended the message, or its own
      // focus state would be wrong. If the default handling already replayed the event, it is not
      // sent twice.
      if (runUnreplayed(m)) host_->BaseEvent(e);
      return true;
    }
    case QEvent::FocusOut: {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
      // Left as another window or a popup takes over: it comes back here.
      if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        w->setProperty(LeftWithWindow, true);
      // A window that took the focus back while it was being moved here
      // loses it without ever having had it: no kill-focus then.
      if (g_lastFocus != w) return host_->BaseEvent(e);
      FocusByMouseScope byMouse(reason == Qt::MouseFocusReason);
      QWidget* next = QApplication::focusWidget();
      TWidgetHostBase* nh = next ? HostOf(next) : nullptr;
      // A drag or other mouse mode ends before the focus leaves.
      if (g_captureControl && (!nh || nh->Control != g_captureControl)) {
        CancelCaptureModeFor(nh ? nh->Control : nullptr);
        if (!*alive) return true;
      }
      TMessage m = make(WM_KILLFOCUS, reinterpret_cast<WPARAM>(nh && nh->Control ? ToHandle(nh) : nullptr), 0);
      if (runUnreplayed(m)) host_->BaseEvent(e);
      return true;
    }
    case QEvent::Resize:
    case QEvent::Move: {
      bool r = host_->BaseEvent(e);
      if (!parent_) {
        // A top-level window moved or resized by the window system.
        TRect dec = WindowDecoration();
        // Qt's geometry leaves out the window's frame, while the control's bounds include it. A
        // widget at 108,130 of 400 by 300 with a decoration of 8,30,8,8 gives 100,100 and 416 by
        // 338.
        QRect g = w->geometry().adjusted(-dec.Left, -dec.Top, dec.Right, dec.Bottom);
        // Bounds that already match do nothing, so a move made by code does not come back as a
        // second change. The fields are written directly because the widget is already in its new
        // place.
        if (g.width() != Width() || g.height() != Height() || g.x() != Left() || g.y() != Top()) {
          bool sized = g.width() != Width() || g.height() != Height();
          left_ = g.x();
          top_ = g.y();
          width_ = g.width();
          height_ = g.height();
          BoundsChanged(sized);
        }
      }
      return r;
    }
    case QEvent::Show:
    case QEvent::Hide: {
      bool r = host_->BaseEvent(e);
      // Only a top-level window shown or hidden by the program sends the message; a spontaneous
      // event, such as the window system minimizing it, does not.
      if (!parent_ && !e->spontaneous()) {
        TMessage m = make(WM_SHOWWINDOW, e->type() == QEvent::Show ? 1 : 0, 0);
        run(m);
      }
      return r;
    }
    case QEvent::Timer: {
      auto* te = static_cast<QTimerEvent*>(e);
      auto it = d.timerIds.find(te->timerId());
      // An id not in the map is one of the widget's own timers and goes to it. For the others the
      // map gives the id that the message carries.
      if (it == d.timerIds.end()) return host_->BaseEvent(e);
      TMessage m = make(WM_TIMER, it->second, 0);
      run(m);
      return true;
    }
    case QEvent::Close: {
      TMessage m = make(WM_CLOSE, 0, 0);
      bool ran = false;
      if (!RunNative(m, &native, &ran)) return true;
      if (ran) return true;
      // Reached when a handler ended the message before the default handling. Qt would close the
      // window unless the event is ignored here; when the event was replayed, the widget has
      // already decided.
      e->ignore();
      return true;
    }
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate: {
      // Ends a drag or other capture held inside this window only; one held in another top-level
      // window goes on.
      if (e->type() == QEvent::WindowDeactivate) CancelCaptureModeFor(nullptr, this);
      if (!*alive) return true;
      TMessage m = make(WM_ACTIVATE, e->type() == QEvent::WindowActivate ? 1 : 0, 0);
      if (runUnreplayed(m)) host_->BaseEvent(e);
      return true;
    }
    case QEvent::ContextMenu: {
      auto* ce = static_cast<QContextMenuEvent*>(e);
      // Right-button releases already carry the popup; only the keyboard asks here.
      if (ce->reason() != QContextMenuEvent::Keyboard) return true;
      QPoint g = ce->globalPos();
      TMessage m = make(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(ToHandle(host_)), MakeLParam(g.x(), g.y()));
      // A nonzero result means a handler dealt with the request, so the widget's own context menu
      // stays away.
      if (runUnreplayed(m) && m.Result == 0) host_->BaseEvent(e);
      return true;
    }
    case QEvent::ToolTip: {
      auto* he = static_cast<QHelpEvent*>(e);
      TControl* c = ControlAtPos(Point(he->pos().x() - insetLeft_, he->pos().y() - insetTop_), true);
      if (!c) c = this;
      String hint;
      // A control without a hint takes that of its nearest ancestor that has one. ShowHint is
      // still asked of the control under the mouse, not of the ancestor that gave the text.
      for (TControl* p = c; p; p = p->Parent())
        if (!p->Hint().empty()) {
          hint = p->Hint();
          break;
        }
      THintInfo info;
      info.HintControl = c;
      info.CursorPos = c->ScreenToClient(Point(he->globalPos().x(), he->globalPos().y()));
      info.HintStr = GetShortHint(hint);
      // The handler gets the address of info and may change it before the test below; a nonzero
      // answer refuses the hint. ItemTip stands in for the control's ShowHint, but not for the
      // application's.
      const bool refused = c->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) != 0;
      if (!refused && Application->ShowHint() && (info.ItemTip || c->ShowHint()) && !info.HintStr.empty())
        QToolTip::showText(he->globalPos(), QString::fromUtf8(info.HintStr.c_str()), w);
      else
        QToolTip::hideText();
      return true;
    }
    default:
      if (e->type() == kPostedMessage) {
        // The handlers get a copy they can write to. Key messages take the typed key's path, so
        // dialog keys and shortcuts work for posted keys too.
        TMessage m = static_cast<PostedMessageEvent*>(e)->msg;
        if (IsKeyMessage(m.Msg))
          DeliverKeyMessage(this, m);
        else
          WindowProc(m);
        return true;
      }
      return host_->BaseEvent(e);
  }
}

// Takes a key press through its stages in order: dialog key, action shortcut, key-down, and then
// an accelerator check and a character message for each character. A stage that uses up the key
// ends the rest. The result is true even for a key that nothing handled.
bool TWinControl::TranslateKeyPress(TNativeEvent& native, bool) {
  QEvent* e = native.Event;
  auto alive = d_->alive;
  auto* ke = static_cast<QKeyEvent*>(e);
  WORD vk = QtKeyToVk(ke);
  bool alt = ke->modifiers() & Qt::AltModifier;
  // Bit 30 marks a repeat from a key held down, and the 1 is the repeat count.
  LPARAM keyData = 1 | (alt ? AltMask : 0) | (ke->isAutoRepeat() ? (LPARAM(1) << 30) : 0);
  // Alt with a letter or digit for which the layout gave no text gets a plain character, so Alt+F
  // still reaches the accelerator search below as 'f'.
  QString text = ke->text();
  // Ctrl with a letter types its control character (Ctrl+V is 0x16), whatever
  // text the keyboard layout gave the event.
  if (ke->modifiers() & Qt::ControlModifier && !alt && vk >= 'A' && vk <= 'Z')
    text = QChar(static_cast<char16_t>(vk - 'A' + 1));
  else if (alt && text.isEmpty() && ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')))
    text = QChar(static_cast<char16_t>(vk >= 'A' ? vk - 'A' + 'a' : vk));
  auto runNative = [&](TMessage& m) -> bool { return RunNative(m, &native); };

  if (vk != 0) {
    // Keys the dialog handles (Tab, arrows, Enter, Esc) unless the control wants them.
    LRESULT mask = 0;
    switch (vk) {
      case VK_TAB: mask = DLGC_WANTTAB; break;
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN: mask = DLGC_WANTARROWS; break;
      case VK_RETURN:
      case VK_ESCAPE:
      case VK_EXECUTE:
      case VK_CANCEL: mask = DLGC_WANTALLKEYS; break;
      default: break;
    }
    // The form gets the key only if the control declines both questions. With DLGC_WANTARROWS but
    // not DLGC_WANTTAB in its dialog code, Left stays with the control and Tab goes to the form.
    // Both questions run the control's code, so the flag is tested after each.
    if (mask != 0 && Perform(CM_WANTSPECIALKEY, vk, keyData) == 0 && *alive && (GetDlgCode() & mask) == 0 &&
        *alive) {
      if (TWinControl* top = TopLevel()) {
        LPARAM kd = keyData;
        if (ke->modifiers() & Qt::ShiftModifier) kd |= 0;  // Shift is read from the keyboard state
        if (top->Perform(CM_DIALOGKEY, vk, kd) != 0) return true;
        if (!*alive) return true;
      }
    }
    // An action's shortcut runs the action before the control sees the key.
    if (vk != VK_SHIFT && vk != VK_CONTROL && vk != VK_MENU &&
        FormActionShortCut(TopLevel(), vk, ke->modifiers() & Qt::ShiftModifier,
                           ke->modifiers() & Qt::ControlModifier, alt))
      return true;
    if (!*alive) return true;
    TMessage m;
    m.Msg = alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
    m.WParam = vk;
    m.LParam = keyData;
    // A key with text gets its native handling with the character.
    if (!text.isEmpty()) {
      // Replaying the event here and again with the character would make the widget act twice. For
      // 'a' the replay waits for WM_CHAR; Left has no text and replays with its key-down.
      if (!RunNative(m, nullptr)) return true;
    } else if (!runNative(m)) {
      return true;
    }
    if (m.WParam == 0) return true;  // cleared in the key-down handler: no character
  }
  if (text.isEmpty()) return true;
  // Whole code points are used, so a character that takes two UTF-16 units is sent as one message
  // and not as two halves.
  auto ucs = text.toUcs4();
  for (char32_t ch : ucs) {
    bool wantsChars = (GetDlgCode() & DLGC_WANTCHARS) != 0;
    if (!*alive) return true;
    // A control that does not want characters lets a plain letter work as an accelerator; with Alt
    // the form is asked in any case. Codes below 0x20, such as Enter or Ctrl+V, are never offered.
    if (alt || !wantsChars) {
      if (TWinControl* top = TopLevel()) {
        if (ch >= 0x20 && top->Perform(CM_DIALOGCHAR, ch, keyData) != 0) return true;
        if (!*alive) return true;
      }
    }
    TMessage m;
    m.Msg = alt ? WM_SYSCHAR : WM_CHAR;
    m.WParam = ch;
    m.LParam = keyData;
    // A character typed with Alt is sent without the event, so its message does not replay the key
    // in the widget.
    if (alt) {
      WindowProc(m);
      if (!*alive) return true;
    } else if (!runNative(m)) {
      return true;
    }
  }
  return true;
}

// ---- key messages sent or posted by code

namespace controls_detail {

// The Qt key and its text for a virtual key, with the keyboard's shift state,
// as the keyboard would have made it.
std::unique_ptr<QKeyEvent> KeyEventFor(const TMessage& m) {
  bool down = m.Msg == WM_KEYDOWN || m.Msg == WM_SYSKEYDOWN || m.Msg == WM_CHAR || m.Msg == WM_SYSCHAR;
  // The SYS messages imply Alt; for the others the bit in LParam decides.
  bool alt = m.Msg == WM_SYSKEYDOWN || m.Msg == WM_SYSKEYUP || m.Msg == WM_SYSCHAR || (m.LParam & AltMask);
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  Qt::KeyboardModifiers mods;
  if (shift) mods |= Qt::ShiftModifier;
  if (ctrl) mods |= Qt::ControlModifier;
  if (alt) mods |= Qt::AltModifier;
  QEvent::Type type = down ? QEvent::KeyPress : QEvent::KeyRelease;
  // A release has bit 30 set as well, so the bit means a repeat only on a press.
  bool repeat = (m.LParam & (LPARAM(1) << 30)) != 0 && down;
  if (m.Msg == WM_CHAR || m.Msg == WM_SYSCHAR) {
    char32_t ch = static_cast<char32_t>(m.WParam);
    // The key is left unknown because only the character is given. QtKeyToVk then returns 0, so
    // TranslateKeyPress sends the character without making up a key-down for it.
    return std::make_unique<QKeyEvent>(type, Qt::Key_unknown, mods, QString::fromUcs4(&ch, 1), repeat);
  }
  WORD vk = static_cast<WORD>(m.WParam);
  int key = 0;
  QString text;
  if (vk >= 'A' && vk <= 'Z') {
    // For 'C', Ctrl gives character 3, Shift gives 'C' and no modifier gives 'c'. With Alt the
    // text stays empty, and TranslateKeyPress fills in the lowercase letter.
    key = Qt::Key_A + (vk - 'A');
    if (ctrl)
      text = QChar(static_cast<char16_t>(vk - 'A' + 1));
    else if (!alt)
      text = QChar(static_cast<char16_t>(shift ? vk : vk - 'A' + 'a'));
  } else if (vk >= '0' && vk <= '9') {
    key = Qt::Key_0 + (vk - '0');
    if (!ctrl && !alt) text = QChar(static_cast<char16_t>(vk));
  } else if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
    key = Qt::Key_0 + (vk - VK_NUMPAD0);
    // Without this modifier QtKeyToVk would turn the key back into the main row's digit instead of
    // VK_NUMPAD0 and up.
    mods |= Qt::KeypadModifier;
    text = QChar(static_cast<char16_t>('0' + (vk - VK_NUMPAD0)));
  } else if (vk >= VK_F1 && vk <= VK_F1 + 23) {
    key = Qt::Key_F1 + (vk - VK_F1);
  } else {
    // A ch of 0 means the key types nothing, and keypad adds the modifier that QtKeyToVk needs to
    // get the same virtual key back.
    struct Row {
      WORD vk;
      int key;
      char16_t ch;
      bool keypad;
    };
    static const Row rows[] = {
        {VK_RETURN, Qt::Key_Return, u'\r', false}, {VK_ESCAPE, Qt::Key_Escape, 0x1B, false},
        {VK_TAB, Qt::Key_Tab, u'\t', false},       {VK_BACK, Qt::Key_Backspace, u'\b', false},
        {VK_SPACE, Qt::Key_Space, u' ', false},     {VK_INSERT, Qt::Key_Insert, 0, false},
        {VK_DELETE, Qt::Key_Delete, 0, false},      {VK_HOME, Qt::Key_Home, 0, false},
        {VK_END, Qt::Key_End, 0, false},            {VK_PRIOR, Qt::Key_PageUp, 0, false},
        {VK_NEXT, Qt::Key_PageDown, 0, false},      {VK_LEFT, Qt::Key_Left, 0, false},
        {VK_UP, Qt::Key_Up, 0, false},              {VK_RIGHT, Qt::Key_Right, 0, false},
        {VK_DOWN, Qt::Key_Down, 0, false},          {VK_SHIFT, Qt::Key_Shift, 0, false},
        {VK_CONTROL, Qt::Key_Control, 0, false},    {VK_MENU, Qt::Key_Alt, 0, false},
        {VK_ADD, Qt::Key_Plus, u'+', true},         {VK_SUBTRACT, Qt::Key_Minus, u'-', true},
        {VK_MULTIPLY, Qt::Key_Asterisk, u'*', true}, {VK_DIVIDE, Qt::Key_Slash, u'/', true},
        {0xBC, Qt::Key_Comma, u',', false},         {0xBD, Qt::Key_Minus, u'-', false},
        {0xBE, Qt::Key_Period, u'.', false},        {0xBB, Qt::Key_Plus, u'+', false},
    };
    for (const Row& r : rows)
      if (r.vk == vk) {
        key = r.key;
        // Ctrl takes the text from printable keys but leaves control characters, so Ctrl+Enter
        // still carries its '\r'.
        if (r.ch && !(ctrl && r.ch >= u' ')) text = QChar(r.ch);
        if (r.keypad) mods |= Qt::KeypadModifier;
      }
    // Qt reports Shift+Tab as a key of its own; QtKeyToVk maps both back to VK_TAB.
    if (vk == VK_TAB && shift) key = Qt::Key_Backtab;
    // The key types the configured decimal separator, perhaps a comma, while the period with the
    // keypad modifier still maps back to VK_DECIMAL.
    if (vk == VK_DECIMAL) {
      key = Qt::Key_Period;
      mods |= Qt::KeypadModifier;
      char32_t dec = FormatSettings.DecimalSeparator;
      text = QString::fromUcs4(&dec, 1);
    }
  }
  // A code with no Qt key gives null, and DeliverKeyMessage then sends the message as it is.
  if (key == 0) return nullptr;
  return std::make_unique<QKeyEvent>(type, key, mods, down ? text : QString(), repeat);
}

bool IsKeyMessage(UINT msg) {
  return msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP || msg == WM_CHAR ||
         msg == WM_SYSCHAR;
}

LRESULT DeliverKeyMessage(TWinControl* c, const TMessage& m) {
  // Without a window there is no host to take an event, so the message goes directly to
  // WindowProc, as it does for a key that has no Qt counterpart.
  std::unique_ptr<QKeyEvent> ke = c->HandleAllocated() ? KeyEventFor(m) : nullptr;
  if (!ke) {
    TMessage copy = m;
    c->WindowProc(copy);
    return copy.Result;
  }
  // The typed key's own road: dialog keys, the key-down, its character.
  TNativeEvent native{ke.get()};
  Guarded(c, [&] { c->HostEvent(native); });
  return 0;
}

// Sends WM_CANCELMODE to the control holding the capture unless an argument spares it. A holder
// that is the gaining window or its graphic child keeps the capture, as does one outside the
// deactivated window. With both arguments null any holder is cancelled. The message runs handlers,
// so callers must check that their own control is still there.
void CancelCaptureModeFor(TWinControl* gaining, TWinControl* deactivated) {
  TControl* holder = g_captureControl;
  if (!holder) return;
  if (gaining && (holder == gaining || (!holder->IsWindowed() && holder->Parent() == gaining))) return;
  if (deactivated && holder->TopLevel() != deactivated) return;
  Guarded(holder, [&] { holder->Perform(WM_CANCELMODE); });
}

}  // namespace controls_detail
