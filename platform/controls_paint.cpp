/*
 * Windowed controls draw into a backing image kept by their host, and the Qt paint event copies
 * the exposed part of it to the widget. For a custom-painted host, the event first lets the
 * control refresh a dirty image through erase and paint messages. Other hosts paint their own
 * look, and visible graphic children go on top as a keyed overlay. Graphic children draw into the
 * parent's image through canvases shifted to their position. While inPaint_ is set, the parent's
 * canvases request no updates and a child's canvas keeps its binding.
 */
#include <QPainter>

#include "platform/controls.h"
#include "platform/controls_internal.h"
#include "platform/graphics_qt.h"

// Painting of windowed controls: the backing image, the canvases bound to it,
// graphic children and the Qt paint event.

using namespace controls_detail;

// ---- painting

void TWinControl::EnsureBackingImage() {
  // A changed size replaces the image, so the old pixels are lost and the whole area becomes dirty
  // for the next HostPaint.
  QSize sz = host_->AsWidget()->size();
  if (sz.isEmpty()) sz = QSize(std::max(1, Width()), std::max(1, Height()));
  if (host_->Backing.size() != sz) {
    host_->Backing = QImage(sz, QImage::Format_RGB32);
    host_->Backing.fill(ColorToQRgb(Color()));
    host_->Dirty = QRegion(QRect(QPoint(0, 0), sz));
  }
}

namespace {
void BindClient(TCanvas& c, QImage* img, int ox, int oy, const TRect& clip) {
  if (CanvasAccess::Image(c) != img) CanvasAccess::Attach(c, img);
  // The old region is dropped first, so a clip left by an earlier user cannot narrow the new one.
  // The clip is given relative to the origin set here.
  c.SelectClipRegion(nullptr);
  c.SetViewportOrg(Point(ox, oy));
  c.SetClipRect(clip);
}
}  // namespace

// A canvas on the backing image, offset to the part it draws on; drawing
// outside a paint shows at once.
TCanvas* TWinControl::BoundCanvas(std::unique_ptr<TCanvas>& canvas, int ox, int oy, const TRect& clip) {
  if (!canvas) {
    canvas = std::make_unique<TCanvas>();
    // Installed once, when the canvas is created. During a paint it stays silent, since an update
    // there would only schedule another paint event.
    CanvasAccess::SetDamageHook(*canvas, [this](const TRect& r) {
      if (host_ && !inPaint_) host_->AsWidget()->update(ToQRect(r));
    });
  }
  if (host_) {
    EnsureBackingImage();
    BindClient(*canvas, &host_->Backing, ox, oy, clip);
  }
  return canvas.get();
}

TCanvas* TWinControl::ClientCanvas() { return BoundCanvas(d_->clientCanvas, insetLeft_, insetTop_, ClientRect()); }

TCanvas* TWinControl::WindowCanvas() { return BoundCanvas(d_->windowCanvas, 0, 0, Rect(0, 0, Width(), Height())); }

TCanvas* TWinControl::PaintCanvas() const { return d_->clientCanvas.get(); }

QImage* TWinControl::BackingImage() const { return host_ ? &host_->Backing : nullptr; }

void TWinControl::HostPaint() {
  if (!host_ || !host_->CustomPainted) return;
  EnsureBackingImage();
  if (host_->Dirty.isEmpty()) return;
  // Cleared before the handlers run, so that an area they invalidate stays dirty for the next
  // pass.
  host_->Dirty = QRegion();
  inPaint_ = true;
  // A handler may destroy this control. The local copy of the flag outlives it and tells whether
  // members may still be touched.
  auto alive = d_->alive;
  Guarded(this, [&] {
    if (insetLeft_ || insetTop_ || insetRight_ || insetBottom_) {
      TCanvas* wc = WindowCanvas();
      wc->ExcludeClipRect(Rect(insetLeft_, insetTop_, Width() - insetRight_, Height() - insetBottom_));
      Perform(WM_NCPAINT, reinterpret_cast<WPARAM>(wc), 0);
    }
    if (!*alive) return;
    TCanvas* cc = ClientCanvas();
    Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(cc), 0);
    if (!*alive) return;
    // Bound again because the erase handler may have changed the origin or clip, or caused the
    // image to be resized.
    cc = ClientCanvas();
    Perform(WM_PAINT, reinterpret_cast<WPARAM>(cc), 0);
  });
  if (*alive) inPaint_ = false;
}

void TWinControl::PaintHandler(TMessage& Message) {
  TCanvas* c = Message.WParam ? reinterpret_cast<TCanvas*>(Message.WParam) : ClientCanvas();
  PaintWindow(c);
  PaintControls(c, nullptr);
}

// Draws in list order, so later children cover earlier ones. A null First starts at once; a First
// that is not in the list draws nothing.
void TWinControl::PaintControls(TCanvas* Canvas, TControl* First) {
  if (!host_) return;
  TRect clip = Canvas->ClipRect();
  bool started = First == nullptr;
  for (TControl* c : controls_) {
    if (!started) {
      if (c != First) continue;
      started = true;
    }
    if (c->IsWindowed() || !c->Visible()) continue;
    TRect b = c->BoundsRect(), x;
    if (!IntersectRect(x, b, clip)) continue;
    auto* g = static_cast<TGraphicControl*>(c);
    if (!g->canvas_) g->canvas_ = std::make_unique<TCanvas>();
    TRect inner = Rect(0, 0, c->Width(), c->Height());
    // The parent's client area in the child's coordinates. With Left -10, Width 50 and a client
    // width of 200, it spans 10 to 210, leaving 10 to 50 to draw.
    TRect parentClip = Rect(-c->Left(), -c->Top(), ClientWidth() - c->Left(), ClientHeight() - c->Top());
    IntersectRect(inner, inner, parentClip);
    BindClient(*g->canvas_, &host_->Backing, insetLeft_ + c->Left(), insetTop_ + c->Top(), inner);
    c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(g->canvas_.get()), 0);
  }
}

void TWidgetHostBase::HostPaintEvent(QPaintEvent* e) {
  TWinControl* c = Control;
  QWidget* w = AsWidget();
  if (!CustomPainted) {
    bool graphicChildren = false;
    for (TControl* g : c->controls_)
      if (!g->IsWindowed() && g->Visible()) graphicChildren = true;
    if (!graphicChildren) {
      BasePaint(e);
      return;
    }
    // The graphic controls are drawn over the widget's own look: painted on
    // an image keyed with a colour no control uses, which stays unshown.
    BasePaint(e);
    const QRgb key = qRgb(1, 2, 3);
    c->EnsureBackingImage();
    Backing.fill(key);
    Dirty = QRegion();
    ++EventDepth;
    c->inPaint_ = true;
    Guarded(c, [&] { c->PaintControls(c->ClientCanvas(), nullptr); });
    // The control went away while painting, so c is not touched again.
    if (Control != c) {
      --EventDepth;
      return;
    }
    c->inPaint_ = false;
    --EventDepth;
    // The conversion gives each pixel full alpha, so untouched ones equal the opaque key and
    // become transparent.
    QImage overlay = Backing.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < overlay.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(overlay.scanLine(y));
      for (int x = 0; x < overlay.width(); ++x)
        if (line[x] == (key | 0xFF000000u)) line[x] = 0;
    }
    QPainter p(w);
    p.drawImage(e->rect().topLeft(), overlay, e->rect());
    return;
  }
  ++EventDepth;
  c->HostPaint();
  --EventDepth;
  if (Control != c) return;
  QPainter p(w);
  p.drawImage(e->rect().topLeft(), Backing, e->rect());
  if (CaretShown && g_caret.phase && g_caret.owner == reinterpret_cast<HWND>(this)) {
    // XOR with white inverts the pixels below. The caret goes on the widget only, so the next copy
    // from the image erases it.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.fillRect(CaretRect, Qt::white);
  }
}

QImage TWinControl::PaintToImage() {
  HandleNeeded();
  QWidget* w = host_->AsWidget();
  if (w->testAttribute(Qt::WA_PendingResizeEvent) || !w->isVisible()) {
    w->ensurePolished();
  }
  return w->grab().toImage();
}

// ---- canvases of TCustomControl and TGraphicControl

TCanvas* TCustomControl::Canvas() {
  HandleNeeded();
  // ClientCanvas would rebind and reset the clip and origin in the middle of a paint.
  if (InPaint() && PaintCanvas()) return PaintCanvas();
  return ClientCanvas();
}

void TCustomControl::PaintWindow(TCanvas*) { Paint(); }

// Outside a paint, each call rebinds to the parent's image. During the parent's paint, the binding
// from PaintControls is kept. Without a parent handle, the canvas is detached from any image.
TCanvas* TGraphicControl::Canvas() {
  if (!canvas_) canvas_ = std::make_unique<TCanvas>();
  TWinControl* p = Parent();
  if (p && p->HandleAllocated() && !p->InPaint()) {
    TWidgetHostBase* h = ControlsInternals::Host(p);
    p->EnsureBackingImage();
    TRect inner = Rect(0, 0, Width(), Height());
    TRect parentClip = Rect(-Left(), -Top(), p->ClientWidth() - Left(), p->ClientHeight() - Top());
    IntersectRect(inner, inner, parentClip);
    BindClient(*canvas_, &h->Backing, p->insetLeft_ + Left(), p->insetTop_ + Top(), inner);
    QWidget* w = h->AsWidget();
    CanvasAccess::SetDamageHook(*canvas_, [w](const TRect& r) { w->update(ToQRect(r)); });
  } else if (!p || !p->HandleAllocated()) {
    CanvasAccess::Attach(*canvas_, nullptr);
  }
  return canvas_.get();
}
