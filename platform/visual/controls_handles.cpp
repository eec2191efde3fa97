/*
 * Carries out window-handle calls with Qt objects. A handle is the address of a TWidgetHostBase,
 * honoured only while that address is in LiveHosts(), which is read under RegistryMutex(). Calls
 * that accept a handle look for a control first; several then try a utility window, which has a
 * host but no control. Both kinds of window map Qt's timer ids to the ids callers chose. Cursor
 * handles are either small numbers or pointers to loaded cursors, and the capture is a single
 * global control shared by handle calls and control calls.
 */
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

// Window timers and the services on window handles: finding, sending and
// posting, utility windows, cursor, focus and capture.

using namespace controls_detail;

// ---- timers

bool TWinControl::SetTimer(UINT id, UINT elapseMs) {
  HandleNeeded();
  // Setting an id again replaces its timer. Without this two Qt timers would carry the same id,
  // and KillTimer, which stops at the first match, would leave one running.
  KillTimer(id);
  // An interval of 0 becomes 1 ms, because Qt fires a zero timer on every pass of its event loop.
  int t = host_->AsWidget()->startTimer(static_cast<int>(std::max<UINT>(1, elapseMs)));
  if (t == 0) return false;
  d_->timerIds[t] = id;
  return true;
}

bool TWinControl::KillTimer(UINT id) {
  if (!host_) return false;
  // The map is keyed by Qt's id, as timer events carry that one, so finding the caller's id takes
  // a search.
  for (auto it = d_->timerIds.begin(); it != d_->timerIds.end(); ++it)
    if (it->second == id) {
      host_->AsWidget()->killTimer(it->first);
      d_->timerIds.erase(it);
      return true;
    }
  return false;
}

// ---------------------------------------------------------------- services

TWinControl* FindControl(HWND Handle) {
  if (!Handle) return nullptr;
  std::lock_guard lock(RegistryMutex());
  auto* h = FromHandle(Handle);
  // The handle may be stale, so the address is looked up before anything is read through it. A
  // utility window passes this test but has a null Control, so it gives null too.
  if (!LiveHosts().count(h)) return nullptr;
  return h->Control;
}

// ---- utility windows

namespace {

// A window without a control: a plain object that takes posted messages and
// timer events and hands them to the window procedure.
class TMessageWindow : public QObject, public TWidgetHostBase {
public:
  explicit TMessageWindow(TWndMethod method) : Method(std::move(method)) {}
  TWndMethod Method;
  std::map<int, UINT> Timers;  // Qt timer -> window timer id

  bool BaseEvent(QEvent* e) override { return QObject::event(e); }
  QWidget* AsWidget() override { return nullptr; }
  // The base class would return AsWidget(), which is null here, and PostMessage would have nothing
  // to post to.
  QObject* Receiver() override { return this; }
  void BasePaint(QPaintEvent*) override {}

  // Calls the method directly and returns the result it left in the message. EventDepth is raised
  // around the call so that DeallocateHWnd, when called from inside the method, puts off the
  // delete; this object is still used after the method returns.
  LRESULT Run(UINT msg, WPARAM w, LPARAM l) {
    TMessage m;
    m.Msg = msg;
    m.WParam = w;
    m.LParam = l;
    ++EventDepth;
    Guarded(nullptr, [&] {
      if (Method) Method(m);
    });
    --EventDepth;
    return m.Result;
  }

protected:
  bool event(QEvent* e) override {
    if (e->type() == kPostedMessage) {
      const TMessage& m = static_cast<PostedMessageEvent*>(e)->msg;
      Run(m.Msg, m.WParam, m.LParam);
      return true;
    }
    if (e->type() == QEvent::Timer) {
      auto it = Timers.find(static_cast<QTimerEvent*>(e)->timerId());
      if (it == Timers.end()) return QObject::event(e);
      Run(WM_TIMER, it->second, 0);
      return true;
    }
    return QObject::event(e);
  }
};

// The utility window of a live handle, or none.
TMessageWindow* FindMessageWindow(HWND Handle) {
  if (!Handle) return nullptr;
  std::lock_guard lock(RegistryMutex());
  auto* h = FromHandle(Handle);
  if (!LiveHosts().count(h)) return nullptr;
  // The cast reads the object's type information, so it must come after the live check. It gives
  // null for a control's host.
  return dynamic_cast<TMessageWindow*>(h);
}

}  // namespace

// The caller owns the window and ends it with DeallocateHWnd. Qt ties the object to the creating
// thread, and that thread's event loop delivers its posted messages and timers.
HWND AllocateHWnd(TWndMethod Method) {
  auto* w = new TMessageWindow(std::move(Method));
  std::lock_guard lock(RegistryMutex());
  LiveHosts().insert(w);
  return ToHandle(w);
}

void DeallocateHWnd(HWND Handle) {
  TMessageWindow* w = FindMessageWindow(Handle);
  // A null or stale handle, or one of a control, is ignored.
  if (!w) return;
  {
    // Out of the live set first: no thread can post to it after this.
    std::lock_guard lock(RegistryMutex());
    LiveHosts().erase(w);
  }
  for (auto& [qt, id] : w->Timers) w->killTimer(qt);
  w->Timers.clear();
  // With a deferred delete, messages already queued may still arrive; Run finds no method and does
  // nothing.
  w->Method = nullptr;
  // Freed inside its own procedure: Qt lets go of it after the message.
  if (w->EventDepth > 0)
    w->deleteLater();
  else
    delete w;
}

LRESULT DefWindowProc(HWND Handle, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (TWinControl* c = FindControl(Handle)) {
    TMessage m;
    m.Msg = Msg;
    m.WParam = WParam;
    m.LParam = LParam;
    c->DefaultHandler(m);
    return m.Result;
  }
  return 0;
}

bool SetTimer(HWND Handle, UINT IDEvent, UINT ElapseMs) {
  if (TWinControl* c = FindControl(Handle)) return c->SetTimer(IDEvent, ElapseMs);
  TMessageWindow* w = FindMessageWindow(Handle);
  if (!w) return false;
  // As in the control's own SetTimer, an id stands for one timer at most.
  KillTimer(Handle, IDEvent);
  int t = w->startTimer(static_cast<int>(std::max<UINT>(1, ElapseMs)));
  if (t == 0) return false;
  w->Timers[t] = IDEvent;
  return true;
}

bool KillTimer(HWND Handle, UINT IDEvent) {
  if (TWinControl* c = FindControl(Handle)) return c->KillTimer(IDEvent);
  TMessageWindow* w = FindMessageWindow(Handle);
  if (!w) return false;
  for (auto it = w->Timers.begin(); it != w->Timers.end(); ++it)
    if (it->second == IDEvent) {
      w->killTimer(it->first);
      w->Timers.erase(it);
      return true;
    }
  return false;
}

bool IsWindow(HWND Handle) {
  if (!Handle) return false;
  std::lock_guard lock(RegistryMutex());
  // Only the address is compared, so asking about a window already gone reads no freed memory.
  return LiveHosts().count(FromHandle(Handle)) != 0;
}

LRESULT SendMessage(HWND Handle, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (TWinControl* c = FindControl(Handle)) {
    if (IsKeyMessage(Msg)) {
      TMessage m;
      m.Msg = Msg;
      m.WParam = WParam;
      m.LParam = LParam;
      return DeliverKeyMessage(c, m);
    }
    return c->Perform(Msg, WParam, LParam);
  }
  // Runs on the caller's stack, ahead of messages already posted to the window.
  if (TMessageWindow* w = FindMessageWindow(Handle)) return w->Run(Msg, WParam, LParam);
  return 0;
}

// ---- handle services

LONG_PTR GetWindowLong(HWND Handle, int Index) {
  TWinControl* c = FindControl(Handle);
  if (!c) return 0;
  if (Index == GWL_STYLE) return ControlsInternals::Params(c).Style;
  if (Index == GWL_EXSTYLE) return ControlsInternals::Params(c).ExStyle;
  return 0;
}

bool IsChild(HWND Parent, HWND Child) {
  TWinControl* p = FindControl(Parent);
  TWinControl* c = FindControl(Child);
  if (!p || !c) return false;
  // Starts at the parent, so a window is not its own child; any depth below Parent counts.
  for (TWinControl* up = c->Parent(); up; up = up->Parent())
    if (up == p) return true;
  return false;
}

HWND GetParent(HWND Handle) {
  TWinControl* c = FindControl(Handle);
  if (!c || !c->Parent() || !c->Parent()->HandleAllocated()) return nullptr;
  return c->Parent()->Handle();
}

bool GetWindowRect(HWND Handle, TRect& R) {
  TWinControl* c = FindControl(Handle);
  if (!c) {
    R = Rect(0, 0, 0, 0);
    // A utility window has an empty rectangle but still succeeds; a dead handle fails.
    return IsWindow(Handle);
  }
  // Worked back from the client origin: origin (102, 202), insets of 2 and a size of 50 by 20 give
  // (100, 200, 150, 220).
  R = ControlsInternals::WindowRect(c);
  return true;
}

bool GetClientRect(HWND Handle, TRect& R) {
  TWinControl* c = FindControl(Handle);
  R = c ? c->ClientRect() : Rect(0, 0, 0, 0);
  return c || IsWindow(Handle);
}

bool IsZoomed(HWND Handle) {
  TWinControl* c = FindControl(Handle);
  return c && !c->Parent() && (WidgetOf(c)->windowState() & Qt::WindowMaximized);
}

bool IsIconic(HWND Handle) {
  TWinControl* c = FindControl(Handle);
  return c && !c->Parent() && (WidgetOf(c)->windowState() & Qt::WindowMinimized);
}

int GetSystemMetrics(int Index) {
  switch (Index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
      QScreen* s = QGuiApplication::primaryScreen();
      if (!s) return 0;
      return Index == SM_CXSCREEN ? s->geometry().width() : s->geometry().height();
    }
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL: return kScrollBarSize;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    // The frames and titles a form's outer size counts (see WindowDecoration).
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CYCAPTION: return 19;
    case SM_CYSMCAPTION: return 15;
    default: return 0;
  }
}

bool SystemParametersInfo(UINT Action, UINT, void* Param, UINT) {
  if (Action != SPI_GETWORKAREA || !Param) return false;
  QScreen* s = QGuiApplication::primaryScreen();
  // The edges are left plus width and top plus height because QRect::right() is one less: a width
  // of 1920 from 0 must give 1920, not 1919. With no screen the result is an empty rectangle, and
  // the call still succeeds.
  QRect r = s ? s->availableGeometry() : QRect();
  *static_cast<TRect*>(Param) = Rect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
  return true;
}

bool PostMessage(HWND Handle, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (!Handle) return false;
  // Held until the event is queued, so DeallocateHWnd cannot take the window out between the check
  // and the post. postEvent only queues, so no handler runs under the lock.
  std::lock_guard lock(RegistryMutex());
  auto* h = FromHandle(Handle);
  if (!LiveHosts().count(h)) return false;
  TMessage m;
  m.Msg = Msg;
  m.WParam = WParam;
  m.LParam = LParam;
  QCoreApplication::postEvent(h->Receiver(), new PostedMessageEvent(m));
  return true;
}

bool GetCursorPos(TPoint& Pos) {
  QPoint p = g_mousePosKnown ? g_mousePos : QCursor::pos();
  Pos = Point(p.x(), p.y());
  return true;
}

// A cursor made from a picture; the system's own are small numbers instead.
struct HCURSOR__ {
  QCursor cursor;
};

namespace {

// The system cursors' handles count from 1 so that none is null, and stay
// far below any address of a loaded one.
constexpr std::intptr_t kSystemHandles = 64;

// Null passes this test as well, so CursorOfHandle checks for it first.
bool IsSystemHandle(HCURSOR h) { return reinterpret_cast<std::intptr_t>(h) < kSystemHandles; }

std::map<TCursor, HCURSOR>& ScreenCursors() {
  static std::map<TCursor, HCURSOR> m;
  return m;
}

QCursor CursorOfHandle(HCURSOR h) {
  if (!h) return QCursor(Qt::BlankCursor);
  if (!IsSystemHandle(h)) return h->cursor;
  // Undoes CursorHandle's numbering: handle 1 is crSize, handle 6 is crSize + 5.
  auto c = static_cast<TCursor>(reinterpret_cast<std::intptr_t>(h) + crSize - 1);
  // The system's default cursor is the arrow.
  return QCursor(CursorShapeOf(c));
}

}  // namespace

QCursor CursorOf(TCursor c) {
  // Uses find rather than operator[], which would add a null entry that then shows as a blank
  // cursor.
  auto it = ScreenCursors().find(c);
  if (it != ScreenCursors().end()) return CursorOfHandle(it->second);
  return QCursor(CursorShapeOf(c));
}

HCURSOR CursorHandle(TCursor Cursor) {
  auto it = ScreenCursors().find(Cursor);
  if (it != ScreenCursors().end()) return it->second;
  // Cursors from crSize to crSize + 62 become 1 to 63, within the range IsSystemHandle recognises.
  return reinterpret_cast<HCURSOR>(static_cast<std::intptr_t>(Cursor) - crSize + 1);
}

// A null handle removes the entry, and the number goes back to its built-in shape.
void SetScreenCursor(TCursor Index, HCURSOR Cursor) {
  if (Cursor)
    ScreenCursors()[Index] = Cursor;
  else
    ScreenCursors().erase(Index);
}

HCURSOR LoadCursor(HINSTANCE, const String& Name) {
  // Loaded once by name, as the system shares a module's cursors.
  static std::map<String, std::unique_ptr<HCURSOR__>> loaded;
  auto it = loaded.find(Name);
  if (it != loaded.end()) return it->second.get();
  QImage img;
  QPoint hot;
  // A failure is not remembered, so a later call with the same name tries again.
  if (!LoadResourceImage(Name, rtCursor, img, &hot)) return nullptr;
  auto h = std::make_unique<HCURSOR__>();
  h->cursor = QCursor(QPixmap::fromImage(img), hot.x(), hot.y());
  // The map keeps ownership, and the pointer stays valid as it grows because each cursor is
  // allocated on its own.
  return (loaded[Name] = std::move(h)).get();
}

HCURSOR SetCursor(HCURSOR Cursor) {
  static HCURSOR current = CursorHandle(crDefault);
  HCURSOR old = current;
  current = Cursor;
  // The handle is recorded even with no window under the mouse, so the next call still returns it
  // as the old one.
  QWidget* w = g_mouseWidget.data();
  if (!w) return old;
  w->setCursor(CursorOfHandle(Cursor));
  return old;
}

HWND GetFocus() {
  TWidgetHostBase* h = HostOf(QApplication::focusWidget());
  return h && h->Control ? ToHandle(h) : nullptr;
}

HWND SetFocus(HWND Handle) {
  // Read before the focus moves. A handle without a control leaves the focus where it is.
  HWND old = GetFocus();
  if (TWinControl* c = FindControl(Handle)) c->SetFocus();
  return old;
}

TControl* GetCaptureControl() { return g_captureControl; }

void SetCaptureControl(TControl* Control) {
  if (Control == g_captureControl) return;
  TControl* old = g_captureControl;
  // Changed before the old holder is told, so its WM_CAPTURECHANGED handler already sees the new
  // state.
  g_captureControl = Control;
  if (old) {
    if (old->IsWindowed()) {
      auto* w = static_cast<TWinControl*>(old);
      // Releases only a grab this window still has, so one taken by another widget is left alone.
      if (w->HandleAllocated() && QWidget::mouseGrabber() == WidgetOf(w)) WidgetOf(w)->releaseMouse();
    }
    old->Perform(WM_CAPTURECHANGED, 0, 0);
  }
}

HWND GetCapture() {
  TWinControl* c = CaptureWindow();
  return c ? c->Handle() : nullptr;
}

HWND SetCapture(HWND Handle) {
  HWND old = GetCapture();
  TWinControl* c = FindControl(Handle);
  // A null handle, or one without a control, gives null here and so ends the capture.
  SetCaptureControl(c);
  // Qt lets only a visible widget grab the mouse; a hidden one is still recorded as the holder.
  if (c && c->Showing()) WidgetOf(c)->grabMouse();
  return old;
}

bool ReleaseCapture() {
  SetCaptureControl(nullptr);
  return true;
}

TControl* MouseControl() { return g_mouseControl; }
