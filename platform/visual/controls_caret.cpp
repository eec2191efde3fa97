/*
 * Keeps the state of a single caret in the shared g_caret record and passes it on to the host of
 * the control that owns it, which is then repainted. CreateCaret comes first, since the calls that
 * move, show, hide or destroy the caret fail while there is no owner. A new caret starts hidden at
 * 0,0, so ShowCaret has to follow. Moving, showing, hiding and each tick of the blink timer change
 * the record and then go through UpdateCaret.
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

// The system caret: one for the program, blinking over its window.

using namespace controls_detail;

namespace {
void UpdateCaret() {
  TWinControl* c = FindControl(g_caret.owner);
  if (!c) return;
  TWidgetHostBase* h = ControlsInternals::Host(c);
  // Taken before it is overwritten, so the place the caret leaves is repainted as well as the new
  // one.
  QRect old = h->CaretRect;
  h->CaretShown = g_caret.hideCount == 0;
  // A caret may be put far outside (MaxInt: nowhere); keep the sum in range.
  auto place = [](int at, int origin, int widget) {
    const long long v = static_cast<long long>(at) + origin - widget;
    return static_cast<int>(std::clamp<long long>(v, -(1 << 24), 1 << 24));
  };
  const QPoint w0 = WidgetOf(c)->mapToGlobal(QPoint(0, 0));
  // Client coordinates become widget coordinates by way of the screen: x 10 with the client origin
  // at 104 and the widget at 100 gives 14.
  h->CaretRect = QRect(place(g_caret.x, c->ClientOrigin().X, w0.x()), place(g_caret.y, c->ClientOrigin().Y, w0.y()),
                       g_caret.w, g_caret.h);
  WidgetOf(c)->update(old);
  WidgetOf(c)->update(h->CaretRect);
}
}  // namespace

bool CreateCaret(HWND Handle, int Width, int Height) { return CreateCaret(Handle, Width, Height, false); }

bool CreateCaret(HWND Handle, const TBitmap* Bitmap) {
  if (!Bitmap || Bitmap->Empty()) return false;
  if (!CreateCaret(Handle, Bitmap->Width(), Bitmap->Height(), false)) return false;
  // CreateCaret has just cleared the picture, so it is set afterwards and needs an update of its
  // own.
  g_caret.picture = BitmapAccess::Image(*Bitmap).convertToFormat(QImage::Format_RGB32);
  UpdateCaret();
  return true;
}

namespace {
int BlinkInterval() {
  if (g_caret.blinkMs > 0) return static_cast<int>(g_caret.blinkMs);
  // Qt's flash time covers a whole on and off cycle, so half of it is one phase: 1000 gives 500.
  return QApplication::cursorFlashTime() > 0 ? QApplication::cursorFlashTime() / 2 : 530;
}
}  // namespace

UINT GetCaretBlinkTime() { return static_cast<UINT>(BlinkInterval()); }

bool SetCaretBlinkTime(UINT Milliseconds) {
  if (Milliseconds == 0) return false;
  g_caret.blinkMs = Milliseconds;
  if (g_caret.blink && g_caret.blink->isActive()) g_caret.blink->start(BlinkInterval());
  return true;
}

bool CreateCaret(HWND Handle, int Width, int Height, bool Gray) {
  // Checked before DestroyCaret, so a failed call leaves the present caret alone.
  if (!FindControl(Handle)) return false;
  DestroyCaret();
  g_caret.owner = Handle;
  g_caret.gray = Gray;
  g_caret.picture = QImage();
  g_caret.w = Width > 0 ? Width : 1;
  g_caret.h = Height;
  g_caret.x = g_caret.y = 0;
  g_caret.hideCount = 1;
  g_caret.phase = true;
  if (!g_caret.blink) {
    g_caret.blink = new QTimer(QCoreApplication::instance());
    QObject::connect(g_caret.blink, &QTimer::timeout, [] {
      g_caret.phase = !g_caret.phase;
      UpdateCaret();
    });
  }
  g_caret.blink->start(BlinkInterval());
  UpdateCaret();
  return true;
}

bool DestroyCaret() {
  if (!g_caret.owner) return false;
  if (TWinControl* c = FindControl(g_caret.owner)) {
    TWidgetHostBase* h = ControlsInternals::Host(c);
    h->CaretShown = false;
    WidgetOf(c)->update(h->CaretRect);
  }
  g_caret.owner = nullptr;
  if (g_caret.blink) g_caret.blink->stop();
  return true;
}

bool SetCaretPos(int X, int Y) {
  if (!g_caret.owner) return false;
  g_caret.x = X;
  g_caret.y = Y;
  g_caret.phase = true;
  UpdateCaret();
  return true;
}

bool GetCaretPos(TPoint& Pos) {
  if (!g_caret.owner) return false;
  Pos = Point(g_caret.x, g_caret.y);
  return true;
}

bool ShowCaret(HWND Handle) {
  if (!g_caret.owner || (Handle && Handle != g_caret.owner)) return false;
  // The count stops at zero, so surplus shows are not saved up, while two hides need two shows.
  if (g_caret.hideCount > 0) --g_caret.hideCount;
  UpdateCaret();
  return true;
}

bool HideCaret(HWND Handle) {
  if (!g_caret.owner || (Handle && Handle != g_caret.owner)) return false;
  ++g_caret.hideCount;
  UpdateCaret();
  return true;
}

bool CaretVisible() { return g_caret.owner && g_caret.hideCount == 0; }
