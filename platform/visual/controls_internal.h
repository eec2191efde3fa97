#pragma once
// What the controls' implementation files (controls*.cpp) share: the window
// record, the live-window set and the main thread's mouse, focus and caret
// state. Not for use outside them.
#include <QEvent>
#include <QImage>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <vector>

#include "platform/visual/controls_host.h"
#include "platform/visual/qt_access.h"

struct TWinControl::Impl {
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  std::unique_ptr<TCanvas> clientCanvas;
  std::unique_ptr<TCanvas> windowCanvas;
  std::map<int, UINT> timerIds;  // Qt timer -> window timer id
  struct Bar {
    TScrollInfo info;
    bool shown = false;
    bool hiddenByRange = false;  // hidden because its range went empty
    QScrollBar* widget = nullptr;
  } bars[2];
  // The Qt event being translated and the message whose default handling runs it.
  QEvent* nativeEvent = nullptr;
  UINT nativeMsg = 0;
  // The cursor a native widget shows of its own (an edit's I-beam).
  std::optional<Qt::CursorShape> nativeCursor;
  bool nativeRan = false;
  int clientW = 0, clientH = 0;  // client size at the last WM_SIZE
  bool sizing = false;
  int wheelRest[2] = {0, 0};  // wheel turned short of a notch: vertical, horizontal
  bool eraseNeeded = true;    // the next paint erases the background first
  TCreateParams params;  // as the window was created
  std::vector<TControlCanvas*> controlCanvases;
};

namespace controls_detail {

// Live windows, so that handles can be checked and posted to from any thread.
std::mutex& RegistryMutex();
std::unordered_set<TWidgetHostBase*>& LiveHosts();

inline HWND ToHandle(TWidgetHostBase* h) { return reinterpret_cast<HWND>(h); }

inline TWidgetHostBase* FromHandle(HWND h) { return reinterpret_cast<TWidgetHostBase*>(h); }

extern const QEvent::Type kPostedMessage;

class PostedMessageEvent : public QEvent {
public:
  explicit PostedMessageEvent(const TMessage& m) : QEvent(kPostedMessage), msg(m) {}
  TMessage msg;
};

// Main-thread state of the mouse and focus.
extern TControl* g_mouseControl;
extern TControl* g_captureControl;
extern QPointer<QWidget> g_lastFocus;
// Where the mouse was last seen, and the window it was over.
extern QPoint g_mousePos;
extern bool g_mousePosKnown;
extern QPointer<QWidget> g_mouseWidget;

struct CaretState {
  HWND owner = nullptr;
  int w = 0, h = 0, x = 0, y = 0;
  bool gray = false;
  QImage picture;  // a bitmap caret's picture, XORed onto the window
  unsigned blinkMs = 0;  // 0: the desktop's
  int hideCount = 1;  // shown when 0
  bool phase = true;
  QTimer* blink = nullptr;
};
extern CaretState g_caret;

// The thickness of the scroll bars the layer draws.
constexpr int kScrollBarSize = 16;

inline QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top); }

// Shows c on w; crDefault gives w back its native cursor, or the one it
// inherits.
void ShowCursorOn(QWidget* w, TCursor c, std::optional<Qt::CursorShape> native = std::nullopt);
// A graphic control has no window: its cursor shows on its parent's while the
// mouse is over it.
void UpdateGraphicCursor(TControl* c);
void SetMouseControl(TControl* c);
// The width of the frame a window's style asks for, on each side.
int FrameSize(const TCreateParams& params);
// Draws that frame on a canvas over the whole window.
void DrawFrame(TCanvas& c, const TCreateParams& params, int width, int height);

inline bool IsMouseMsg(UINT m) { return m >= WM_MOUSEMOVE && m <= WM_MBUTTONDBLCLK; }

// A window whose style has WS_POPUP is a top-level window of its own over
// its owner's (the parent control's window), placed in screen coordinates.
void MakePopupWindow(QWidget* w, TWinControl* owner);
bool IsPopupWindow(QWidget* window);
// Makes the window the active one now, as the focus moving into it does.
void ActivateWindowNow(QWidget* window);
// The windowed control that gets the mouse messages while a control holds
// the capture (the holder, or the window a graphic holder stands on).
TWinControl* CaptureWindow();

// Key messages sent or posted by code take the typed keys' road.
bool IsKeyMessage(UINT msg);
LRESULT DeliverKeyMessage(TWinControl* c, const TMessage& m);
// WM_CANCELMODE to the control holding the mouse when the focus moves to
// another window or its own window stops being the active one.
void CancelCaptureModeFor(TWinControl* gaining, TWinControl* deactivated = nullptr);

// The drag in progress takes its source's mouse messages (and Esc); a
// control going away leaves it.
bool DragIntercept(TControl* c, TMessage& M);
void DragForget(TControl* c);
// The control under a point of the screen; the dock frame and the window
// Skip (a floating control's own form) do not count.
TControl* ControlAtScreen(const TPoint& p, TWinControl* Skip = nullptr);
// A key the form's action lists take as an action's shortcut (and run it).
bool FormActionShortCut(TWinControl* top, WORD vk, bool shift, bool ctrl, bool alt);
// Docking (controls_dock.cpp).
bool IsDockFrameWindow(QWidget* w);
void DockDragStart(TDragDockObject* obj, const TPoint& start);
TWinControl* DockDragMove(TDragDockObject* obj, TWinControl* previous, const TPoint& screen, bool& accepted);
void DockDragFinish(TDragDockObject* obj, TWinControl* site, bool accepted, bool drop);
void DockDragCancelled();
void DockClientGone(TWinControl* site, TControl* c);
void DockSiteGone(TWinControl* site);
bool DockSiteMouse(TWinControl* site, TMessage& M);
void DockSitePaint(TWinControl* site, TCanvas* canvas);
void DockSiteAligned(TWinControl* site);

// The modifiers and mouse buttons that came with the window system's event
// being turned into messages, for GetKeyState while they are handled.
class InputStateScope {
public:
  explicit InputStateScope(const QEvent* e);
  ~InputStateScope();
  InputStateScope(const InputStateScope&) = delete;
  InputStateScope& operator=(const InputStateScope&) = delete;

private:
  bool set_ = false;
  bool hadOuter_ = false;
  Qt::KeyboardModifiers outerMods_;
  Qt::MouseButtons outerButtons_;
};

}  // namespace controls_detail

struct ControlsInternals {
  static TWidgetHostBase* Host(TWinControl* c) { return c->host_; }
  static TPoint ClientOffset(TWinControl* c) { return Point(c->insetLeft_, c->insetTop_); }
  static void SetEraseNeeded(TWinControl* c) { c->d_->eraseNeeded = true; }
  static void EnsureBacking(TWinControl* c) { c->EnsureBackingImage(); }
  static const TCreateParams& Params(TWinControl* c) { return c->d_->params; }
  // The window's rectangle on the screen, frame included.
  static TRect WindowRect(TWinControl* c) {
    TPoint o = c->ClientOrigin();
    return Rect(o.X - c->insetLeft_, o.Y - c->insetTop_, o.X - c->insetLeft_ + c->Width(),
                o.Y - c->insetTop_ + c->Height());
  }
};
