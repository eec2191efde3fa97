#pragma once
// The widget that is a windowed control's window (platform use only).
//
// TWidgetHost<W> wraps a Qt widget class W: every Qt event goes to the
// control, which turns it into messages; DefaultHandler hands the event back
// to W's own handling, so a wrapped native widget keeps its behaviour unless a
// handler swallows the message. With W = QWidget the window is custom-painted:
// it shows the control's backing image.
#include <QAbstractScrollArea>
#include <QCursor>
#include <QImage>
#include <QPainter>
#include <QPaintEvent>
#include <QWidget>
#include <type_traits>

#include "platform/visual/controls.h"

// Hands an exception from a reaction to a widget to the application.
void HandleWidgetException(TObject* sender);

// Windows's message loop never lets an exception through to the system; a
// handler's exception goes to the application and the program goes on.
template <class F>
void Guarded(TObject* sender, F&& f) {
  try {
    f();
  } catch (...) {
    HandleWidgetException(sender);
  }
}

class TWidgetHostBase {
public:
  virtual ~TWidgetHostBase() = default;
  TWinControl* Control = nullptr;
  int EventDepth = 0;        // > 0 while the widget is inside its own event()
  bool CustomPainted = true;  // shows the backing image rather than W's painting
  QImage Backing;            // custom-painted windows; the transparent layer over a native widget
  QRegion Dirty;             // parts of the backing image to paint again
  QRegion OverlayKeep;       // native widgets: layer parts drawn outside a paint
  bool CaretShown = false;
  QRect CaretRect;
  // A scroll area (memo, list box) paints its text on a viewport inside the
  // frame band: the layer's picture goes over both, each in its own paint.
  bool PaintingViewport = false;
  virtual QWidget* ScrollViewport() { return nullptr; }
  // Asks for a paint of part of the window (widget pixels), later or now. A
  // scroll area's view is a window of its own over the middle: it is asked
  // for its part, and the area for its frame band.
  void UpdateArea(const QRegion& r);
  void RepaintArea(const QRegion& r);
  // Painting is not switched off (WM_SETREDRAW) on the window or an ancestor.
  bool Drawing() { return AsWidget()->updatesEnabled(); }

  virtual bool BaseEvent(QEvent* e) = 0;
  virtual QWidget* AsWidget() = 0;
  // Where posted messages and timers go: the widget, or a message window's object.
  virtual QObject* Receiver() { return AsWidget(); }
  virtual void BasePaint(QPaintEvent* e) = 0;
  // An event that arrived at another window (mouse input while this one
  // holds the capture), handled as this window's own.
  bool Redirected(QEvent* e) { return HostEvent(e); }

protected:
  // Shared parts of event() and paintEvent() (controls.cpp).
  bool HostEvent(QEvent* e);
  void HostPaintEvent(QPaintEvent* e);
};

template <class W>
class TWidgetHost : public W, public TWidgetHostBase {
public:
  template <class... Args>
  explicit TWidgetHost(TWinControl* control, Args&&... args) : W(std::forward<Args>(args)...) {
    Control = control;
    CustomPainted = std::is_same_v<W, QWidget>;
  }
  bool BaseEvent(QEvent* e) override { return W::event(e); }
  QWidget* AsWidget() override { return this; }
  void BasePaint(QPaintEvent* e) override {
    if constexpr (kScrollArea) {
      // The band around the viewport is the area's own: its frame and corner.
      if (!PaintingViewport) {
        W::event(e);
        return;
      }
    }
    if constexpr (!std::is_same_v<W, QWidget>) W::paintEvent(e);
  }
  QWidget* ScrollViewport() override {
    if constexpr (kScrollArea) return W::viewport();
    return nullptr;
  }

protected:
  static constexpr bool kScrollArea = std::is_base_of_v<QAbstractScrollArea, W>;
  bool event(QEvent* e) override {
    if (!Control) return W::event(e);
    // A scroll area paints its own band without its paintEvent, which is
    // the viewport's: the layer takes both.
    if constexpr (kScrollArea) {
      if (e->type() == QEvent::Paint) {
        HostPaintEvent(static_cast<QPaintEvent*>(e));
        return true;
      }
    }
    return HostEvent(e);
  }
  void paintEvent(QPaintEvent* e) override {
    if (!Control) {
      BasePaint(e);
      return;
    }
    if constexpr (kScrollArea) {
      PaintingViewport = true;
      HostPaintEvent(e);
      PaintingViewport = false;
      return;
    }
    HostPaintEvent(e);
  }
};

Qt::CursorShape CursorShapeOf(TCursor c);
// The cursor shown for c: a custom one of Screen->Cursors, else the system's shape.
QCursor CursorOf(TCursor c);

// The host of a control's window, if the widget is one.
TWidgetHostBase* HostOf(QWidget* w);
// Makes a host for W with the control (for CreateWidget overrides).
template <class W, class... Args>
TWidgetHost<W>* MakeHost(TWinControl* control, Args&&... args) {
  return new TWidgetHost<W>(control, std::forward<Args>(args)...);
}
