// Dragging from control to control. The source holds the mouse capture;
// while it does, its mouse messages move the drag instead of reaching it.
#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <cstdlib>

#include "platform/visual/controls.h"
#include "platform/visual/controls_host.h"
#include "platform/visual/controls_internal.h"
#include "platform/visual/forms.h"

using namespace controls_detail;

namespace {
constexpr int kDragThreshold = 5;  // pixels, as the system's drag distance

// The state of the one drag in progress. A source without started is a press still waiting for the
// threshold, with no object yet. In a dock drag, target holds the site that Move returned, even
// one that refused, so that it can be told when the mouse leaves.
struct DragState {
  TControl* source = nullptr;
  bool started = false;        // false while waiting for the mouse to move far enough
  TDragObject* object = nullptr;
  bool ownObject = false;
  TControl* target = nullptr;
  bool accepted = false;
  TPoint start;
  int threshold = kDragThreshold;
  TCursor savedCursor = crDefault;
  bool dock = false;  // a dock drag (DragKind dkDock)
};
DragState g_drag;

// The topmost window at a point of the screen other than the dock frame's
// and Skip.
QWidget* WidgetBelow(const TPoint& p, QWidget* Skip) {
  const QList<QWindow*> windows = QGuiApplication::topLevelWindows();
  for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
    QWindow* win = *it;
    if (!win->isVisible() || !win->geometry().contains(QPoint(p.X, p.Y))) continue;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->windowHandle() != win || IsDockFrameWindow(top) || top == Skip) continue;
      QWidget* child = top->childAt(top->mapFromGlobal(QPoint(p.X, p.Y)));
      // Where no child lies at the point, the window itself is the answer.
      return child ? child : top;
    }
  }
  return nullptr;
}

// Handlers get the dragged control when the drag object was made here, and the object itself when
// OnStartDrag supplied it. DragDrop follows the same rule in Finish.
TObject* SourceOf() {
  return g_drag.ownObject && !g_drag.dock ? static_cast<TObject*>(g_drag.source)
                                          : static_cast<TObject*>(g_drag.object);
}
}  // namespace

namespace controls_detail {
// The control under a point of the screen: a windowed control's graphic
// child when one is there.
TControl* ControlAtScreen(const TPoint& p, TWinControl* Skip) {
  QWidget* w = QApplication::widgetAt(p.X, p.Y);
  QWidget* skip = Skip && Skip->HandleAllocated() ? WidgetOf(Skip) : nullptr;
  // The slower search through the windows is needed just when the dock frame or the skipped window
  // is in the way.
  if (IsDockFrameWindow(w) || (w && skip && w->window() == skip)) w = WidgetBelow(p, skip);
  TWidgetHostBase* h = nullptr;
  // Inner widgets may have no host of their own, so the nearest parent that has one decides.
  for (; w && !(h = HostOf(w)); w = w->parentWidget()) {
  }
  if (!h || !h->Control) return nullptr;
  TWinControl* wc = h->Control;
  TControl* g = wc->ControlAtPos(wc->ScreenToClient(p), false);
  return g ? g : wc;
}
}  // namespace controls_detail

TCursor TDragObject::GetDragCursor(bool Accepted, int, int) {
  if (Accepted && Control) return Control->DragCursor;
  return crNoDrop;
}

struct DragInternals {
  static void Start() {
    TControl* src = g_drag.source;
    if (src->DragKind() == dkDock) {
      TDragDockObject* obj = nullptr;
      src->DoStartDock(obj);
      // The handler may have ended the drag, which resets the state; going on would start it again
      // without a source.
      if (g_drag.source != src) return;
      g_drag.ownObject = obj == nullptr;
      if (!obj) obj = new TDragDockObject;
      g_drag.object = obj;
      obj->Control = src;
      g_drag.dock = true;
      g_drag.started = true;
      g_drag.savedCursor = Screen->Cursor();
      Screen->SetCursor(obj->GetDragCursor(false, 0, 0));
      DockDragStart(obj, g_drag.start);
      return;
    }
    TDragObject* obj = nullptr;
    src->DoStartDrag(obj);
    if (g_drag.source != src) return;  // cancelled from the handler
    g_drag.ownObject = obj == nullptr;
    g_drag.object = obj ? obj : new TDragObject;
    g_drag.object->Control = src;
    g_drag.started = true;
    g_drag.savedCursor = Screen->Cursor();
    Screen->SetCursor(crNoDrop);
  }

  static void MoveTo(const TPoint& screen) {
    if (!g_drag.started) {
      // Reaching the threshold on one axis is enough: with 5, a move of 4 by 4 still waits and one
      // of 5 by 0 starts the drag.
      if (std::abs(screen.X - g_drag.start.X) < g_drag.threshold &&
          std::abs(screen.Y - g_drag.start.Y) < g_drag.threshold)
        return;
      Start();
      if (!g_drag.started) return;
    }
    if (g_drag.dock) {
      auto* obj = static_cast<TDragDockObject*>(g_drag.object);
      TWinControl* site = DockDragMove(obj, static_cast<TWinControl*>(g_drag.target), screen, g_drag.accepted);
      // A docking handler may have ended the drag. Storing the site then would leave a target in
      // the cleared state.
      if (!g_drag.source) return;
      g_drag.target = site;
      return;
    }
    g_drag.object->DragPos = screen;
    TControl* now = ControlAtScreen(screen);
    if (now != g_drag.target && g_drag.target) {
      TPoint p = g_drag.target->ScreenToClient(screen);
      bool ignored = false;
      g_drag.target->DragOver(SourceOf(), p.X, p.Y, dsDragLeave, ignored);
      // Each handler call can end the drag and clear the object, so the source is checked again
      // before the object is used.
      if (!g_drag.source) return;
    }
    TDragState state = now != g_drag.target ? dsDragEnter : dsDragMove;
    g_drag.target = now;
    g_drag.object->DragTarget = now;
    g_drag.accepted = false;
    TPoint p = now ? now->ScreenToClient(screen) : screen;
    if (now) now->DragOver(SourceOf(), p.X, p.Y, state, g_drag.accepted);
    if (!g_drag.source) return;
    Screen->SetCursor(g_drag.object->GetDragCursor(g_drag.accepted, p.X, p.Y));
  }

  static void Finish(bool drop) {
    if (!g_drag.source) return;
    DragState d = g_drag;
    // Cleared before any handler runs: a nested EndDrag then finds nothing to finish, and a
    // handler can begin a new drag. The rest works on the copy.
    g_drag = DragState{};
    if (g_captureControl == d.source) SetCaptureControl(nullptr);
    if (!d.started) return;
    Screen->SetCursor(d.savedCursor);
    if (d.dock) {
      DockDragFinish(static_cast<TDragDockObject*>(d.object), static_cast<TWinControl*>(d.target), d.accepted, drop);
      if (d.ownObject) delete d.object;
      return;
    }
    TPoint screen = d.object->DragPos;
    TObject* source = d.ownObject ? static_cast<TObject*>(d.source) : static_cast<TObject*>(d.object);
    // Cancelled or refused drops leave this null. The control under the mouse then gets
    // dsDragLeave in place of DragDrop, and the source hears of a null target at 0,0.
    TControl* target = drop && d.accepted ? d.target : nullptr;
    if (target) {
      d.object->Dropped = true;
      TPoint p = target->ScreenToClient(screen);
      target->DragDrop(source, p.X, p.Y);
    } else if (d.target) {
      TPoint p = d.target->ScreenToClient(screen);
      bool ignored = false;
      d.target->DragOver(source, p.X, p.Y, dsDragLeave, ignored);
    }
    TPoint at = target ? target->ScreenToClient(screen) : TPoint{0, 0};
    d.source->DoEndDrag(target, at.X, at.Y);
    // An object supplied by the handler is left to whoever made it.
    if (d.ownObject) delete d.object;
  }

  // True when the message belongs to the drag and goes no further.
  static bool Intercept(TControl* c, TMessage& M) {
    if (!g_drag.source) return false;
    // Tested before the source check, since the key may go to another control than the dragged
    // one. It also ends a drag still below its threshold.
    if (M.Msg == WM_KEYDOWN && M.WParam == VK_ESCAPE) {
      Finish(false);
      return true;
    }
    if (c != g_drag.source) return false;
    switch (M.Msg) {
      case WM_MOUSEMOVE:
        MoveTo(c->ClientToScreen(Point(GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam))));
        // Moves below the threshold still reach the control.
        return g_drag.started;
      case WM_LBUTTONUP:
        if (!g_drag.started) {
          Finish(false);
          return false;  // a click after all
        }
        // Brings target and acceptance up to the point of release. If a handler ends the drag
        // during this, the Finish after it does nothing.
        MoveTo(c->ClientToScreen(Point(GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam))));
        Finish(true);
        return true;
      case WM_RBUTTONDOWN:
      case WM_CANCELMODE:
        if (!g_drag.started) return false;
        Finish(false);
        return true;
      default:
        return false;
    }
  }

  // Drops all pointers to a control that is going away. A lost target ends up as none, while a
  // lost source ends the whole drag without DoEndDrag: frame, cursor and own object are put in
  // order here.
  static void Forget(TControl* c) {
    if (g_drag.target == c) g_drag.target = nullptr;
    if (g_drag.source == c) {
      if (g_drag.dock) DockDragCancelled();
      if (g_drag.started) Screen->SetCursor(g_drag.savedCursor);
      if (g_drag.ownObject) delete g_drag.object;
      g_drag = DragState{};
    }
  }
};

void TControl::BeginDrag(bool Immediate, int Threshold) {
  // A second drag is ignored while one is waiting or running.
  if (g_drag.source) return;
  g_drag.source = this;
  // A negative threshold selects the default of 5 pixels; zero starts the drag at the first mouse
  // move.
  g_drag.threshold = Threshold < 0 ? kDragThreshold : Threshold;
  TPoint p;
  g_drag.start = GetCursorPos(p) ? p : Point(0, 0);
  SetCaptureControl(this);
  if (Immediate) DragInternals::Start();
}

void TControl::EndDrag(bool Drop) {
  if (g_drag.source == this) DragInternals::Finish(Drop);
}

bool TControl::Dragging() const { return g_drag.source == this && g_drag.started; }

void TControl::DoStartDrag(TDragObject*& DragObject) {
  if (OnStartDrag) OnStartDrag(this, DragObject);
}

void TControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
  // Without a handler the control refuses; with one, the handler starts from true and has to
  // object.
  Accept = static_cast<bool>(OnDragOver);
  if (OnDragOver) OnDragOver(this, Source, X, Y, State, Accept);
}

void TControl::DragDrop(TObject* Source, int X, int Y) {
  if (OnDragDrop) OnDragDrop(this, Source, X, Y);
}

void TControl::DoEndDrag(TObject* Target, int X, int Y) {
  if (OnEndDrag) OnEndDrag(this, Target, X, Y);
}

namespace controls_detail {
bool DragIntercept(TControl* c, TMessage& M) { return DragInternals::Intercept(c, M); }
void DragForget(TControl* c) { DragInternals::Forget(c); }
}  // namespace controls_detail
