#include <QPainter>

#include "platform/controls.h"
#include "platform/controls_internal.h"
#include "platform/graphics_qt.h"

// Painting of windowed controls: the backing image, the canvases bound to it,
// graphic children and the Qt paint event.

using namespace controls_detail;

// ---- painting

void TWinControl::EnsureBackingImage() {
  QSize sz = host_->AsWidget()->size();
  if (sz.isEmpty()) sz = QSize(std::max(1, Width()), std::max(1, Height()));
  // A native widget paints itself; what the control draws lies on a
  // transparent layer over it, so every colour shows as drawn.
  const bool layer = !host_->CustomPainted;
  const QImage::Format format = layer ? QImage::Format_ARGB32 : QImage::Format_RGB32;
  if (host_->Backing.size() != sz || host_->Backing.format() != format) {
    host_->Backing = QImage(sz, format);
    host_->Backing.fill(layer ? QColor(Qt::transparent) : QColor::fromRgb(ColorToQRgb(Color())));
    host_->Dirty = QRegion(QRect(QPoint(0, 0), sz));
    host_->OverlayKeep = QRegion();
  }
  BindControlCanvases();
}

namespace {
void BindClient(TCanvas& c, QImage* img, int ox, int oy, const TRect& clip) {
  if (CanvasAccess::Image(c) != img) CanvasAccess::Attach(c, img);
  c.SelectClipRegion(nullptr);
  c.SetViewportOrg(Point(ox, oy));
  c.SetClipRect(clip);
}
}  // namespace

void TWinControl::BindControlCanvases() {
  for (TControlCanvas* c : d_->controlCanvases)
    BindClient(*c, &host_->Backing, insetLeft_, insetTop_, ClientRect());
}

// A canvas on the backing image, offset to the part it draws on; drawing
// outside a paint shows at once.
TCanvas* TWinControl::BoundCanvas(std::unique_ptr<TCanvas>& canvas, int ox, int oy, const TRect& clip) {
  if (!canvas) {
    canvas = std::make_unique<TCanvas>();
    CanvasAccess::SetDamageHook(*canvas, [this](const TRect& r) { CanvasDamaged(r); });
  }
  if (host_) {
    EnsureBackingImage();
    BindClient(*canvas, &host_->Backing, ox, oy, clip);
  }
  return canvas.get();
}

// Drawing outside a paint shows at once; on a native widget's layer it also
// survives the paint that shows it.
void TWinControl::CanvasDamaged(const TRect& r) {
  if (!host_ || inPaint_) return;
  if (!host_->CustomPainted) host_->OverlayKeep += ToQRect(r);
  host_->AsWidget()->update(ToQRect(r));
}

TCanvas* TWinControl::ClientCanvas() { return BoundCanvas(d_->clientCanvas, insetLeft_, insetTop_, ClientRect()); }

TCanvas* TWinControl::WindowCanvas() { return BoundCanvas(d_->windowCanvas, 0, 0, Rect(0, 0, Width(), Height())); }

TCanvas* TWinControl::PaintCanvas() const { return d_->clientCanvas.get(); }

QImage* TWinControl::BackingImage() const { return host_ ? &host_->Backing : nullptr; }

void TWinControl::HostPaint() {
  if (!host_ || !host_->CustomPainted) return;
  EnsureBackingImage();
  if (host_->Dirty.isEmpty()) return;
  host_->Dirty = QRegion();
  inPaint_ = true;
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
    // The widget paints itself as the default handling of WM_PAINT; then the
    // frame, the graphic children and whatever the control drew go on a
    // transparent layer shown over it.
    c->EnsureBackingImage();
    {
      QPainter clear(&Backing);
      clear.setCompositionMode(QPainter::CompositionMode_Source);
      for (const QRect& r : QRegion(e->rect()) - OverlayKeep) clear.fillRect(r, Qt::transparent);
    }
    OverlayKeep = QRegion();
    Dirty = QRegion();
    ++EventDepth;
    c->inPaint_ = true;
    auto alive = c->d_->alive;
    Guarded(c, [&] {
      TMessage m;
      m.Msg = WM_PAINT;
      if (!c->RunNative(m, e)) return;
      if (c->insetLeft_ || c->insetTop_ || c->insetRight_ || c->insetBottom_) {
        TCanvas* wc = c->WindowCanvas();
        wc->ExcludeClipRect(Rect(c->insetLeft_, c->insetTop_, c->Width() - c->insetRight_,
                                 c->Height() - c->insetBottom_));
        c->Perform(WM_NCPAINT, reinterpret_cast<WPARAM>(wc), 0);
        if (!*alive) return;
      }
      c->PaintControls(c->ClientCanvas(), nullptr);
    });
    if (!*alive || Control != c) {
      --EventDepth;
      return;
    }
    c->inPaint_ = false;
    --EventDepth;
    QPainter p(w);
    p.drawImage(e->rect().topLeft(), Backing, e->rect());
    return;
  }
  ++EventDepth;
  c->HostPaint();
  --EventDepth;
  if (Control != c) return;
  QPainter p(w);
  p.drawImage(e->rect().topLeft(), Backing, e->rect());
  if (CaretShown && g_caret.phase && g_caret.owner == reinterpret_cast<HWND>(this)) {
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

// ---- frames

namespace controls_detail {

int FrameSize(const TCreateParams& params) {
  int f = 0;
  if (params.Style & WS_BORDER) f += 1;
  if (params.ExStyle & WS_EX_CLIENTEDGE) f += 2;
  if (params.ExStyle & WS_EX_STATICEDGE) f += 1;
  return f;
}

void DrawFrame(TCanvas& c, const TCreateParams& params, int width, int height) {
  TRect r = Rect(0, 0, width, height);
  if (params.Style & WS_BORDER) {
    c.Brush()->SetColor(clWindowFrame);
    c.Brush()->SetStyle(bsSolid);
    c.FrameRect(r);
    InflateRect(r, -1, -1);
  }
  if (params.ExStyle & WS_EX_CLIENTEDGE) c.DrawEdge(r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  if (params.ExStyle & WS_EX_STATICEDGE) c.DrawEdge(r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
}

}  // namespace controls_detail

// ---- control canvases

TControlCanvas::~TControlCanvas() { SetControl(nullptr); }

void TControlCanvas::SetControl(TControl* Value) {
  if (Value == control_) return;
  if (auto* old = dynamic_cast<TWinControl*>(control_)) {
    auto& list = old->d_->controlCanvases;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  CanvasAccess::Attach(*this, nullptr);
  control_ = Value;
  auto* w = dynamic_cast<TWinControl*>(Value);
  if (!w) return;
  w->d_->controlCanvases.push_back(this);
  CanvasAccess::SetDamageHook(*this, [w](const TRect& r) { w->CanvasDamaged(r); });
  w->HandleNeeded();
  w->EnsureBackingImage();
}

// ---- canvases of TCustomControl and TGraphicControl

TCanvas* TCustomControl::Canvas() {
  HandleNeeded();
  if (InPaint() && PaintCanvas()) return PaintCanvas();
  return ClientCanvas();
}

void TCustomControl::PaintWindow(TCanvas*) { Paint(); }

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
