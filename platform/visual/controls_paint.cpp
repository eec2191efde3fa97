#include <QPainter>

#include <map>

#include "platform/visual/controls.h"
#include "platform/visual/controls_internal.h"
#include "platform/visual/graphics_qt.h"

// Painting of windowed controls: the backing image, the canvases bound to it,
// graphic children and the Qt paint event.

using namespace controls_detail;

// ---- painting

void TWinControl::EnsureBackingImage() {
  QSize sz = host_->AsWidget()->size();
  if (sz.isEmpty()) sz = QSize(std::max(1, WidgetWidth()), std::max(1, WidgetHeight()));
  // A native widget paints itself; what the control draws lies on a
  // transparent layer over it, so every colour shows as drawn.
  const bool layer = !host_->CustomPainted;
  const QImage::Format format = layer ? QImage::Format_ARGB32 : QImage::Format_RGB32;
  if (host_->Backing.size() != sz || host_->Backing.format() != format) {
    host_->Backing = QImage(sz, format);
    host_->Backing.fill(layer ? QColor(Qt::transparent) : QColor::fromRgb(ColorToQRgb(Color())));
    host_->Dirty = QRegion(QRect(QPoint(0, 0), sz));
    d_->eraseNeeded = true;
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
  host_->UpdateArea(ToQRect(r));
}

TCanvas* TWinControl::ClientCanvas() { return BoundCanvas(d_->clientCanvas, insetLeft_, insetTop_, ClientRect()); }

TCanvas* TWinControl::WindowCanvas() {
  return BoundCanvas(d_->windowCanvas, 0, 0, Rect(0, 0, WidgetWidth(), WidgetHeight()));
}

TCanvas* TWinControl::PaintCanvas() const { return d_->clientCanvas.get(); }

QImage* BackingImage(const TWinControl* c) {
  TWidgetHostBase* h = ControlsInternals::Host(const_cast<TWinControl*>(c));
  return h ? &h->Backing : nullptr;
}

// Paints what is dirty: the frame when the dirty region touches it, then
// the client with the canvas clipped to the dirty part, so that the paint's
// clip box is what needs drawing.
void TWinControl::HostPaint() {
  if (!host_ || !host_->CustomPainted || !host_->Drawing()) return;
  EnsureBackingImage();
  if (host_->Dirty.isEmpty()) return;
  QRegion dirty = host_->Dirty;
  host_->Dirty = QRegion();
  bool erase = d_->eraseNeeded;
  d_->eraseNeeded = false;
  QRect client(insetLeft_, insetTop_, ClientWidth(), ClientHeight());
  QRegion clientDirty = dirty & client;
  inPaint_ = true;
  auto alive = d_->alive;
  Guarded(this, [&] {
    bool framed = insetLeft_ || insetTop_ || insetRight_ || insetBottom_;
    if (framed && !(dirty - client).isEmpty()) {
      TCanvas* wc = WindowCanvas();
      wc->ExcludeClipRect(Rect(insetLeft_, insetTop_, Width() - insetRight_, Height() - insetBottom_));
      Perform(WM_NCPAINT, reinterpret_cast<WPARAM>(wc), 0);
    }
    if (!*alive || clientDirty.isEmpty()) return;
    TRegion clip = RegionAccess::Make(clientDirty);
    TCanvas* cc = ClientCanvas();
    cc->SelectClipRegion(&clip);
    if (erase) Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(cc), 0);
    if (!*alive) return;
    cc = ClientCanvas();
    cc->SelectClipRegion(&clip);
    Perform(WM_PAINT, reinterpret_cast<WPARAM>(cc), 0);
  });
  if (*alive) inPaint_ = false;
}

void TWinControl::PaintHandler(TMessage& Message) {
  TCanvas* c = Message.WParam ? reinterpret_cast<TCanvas*>(Message.WParam) : ClientCanvas();
  PaintWindow(c);
  PaintControls(c, nullptr);
  DockSitePaint(this, c);
}

void TWinControl::PaintControls(TCanvas* Canvas, TControl* First) {
  if (!host_) return;
  TRect clip = Canvas->ClipRect();
  const QRegion paintPx = RegionAccess::Get(Canvas->ClipRegion());
  // A canvas on another picture (the window painted into a bitmap or into a
  // child's picture) gets the graphic children too, at its own origin.
  QImage* const target = CanvasAccess::Image(*Canvas);
  const bool foreign = target && target != &host_->Backing;
  QImage* const image = foreign ? target : &host_->Backing;
  const TPoint org = foreign ? Canvas->ViewportOrg() : Point(insetLeft_, insetTop_);
  // In a paint a graphic child's Canvas stays where it was put.
  struct InPaint {
    bool& flag;
    bool was;
    ~InPaint() { flag = was; }
  } inPaint{inPaint_, inPaint_};
  if (foreign) inPaint_ = true;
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
    BindClient(*g->canvas_, image, org.X + c->Left(), org.Y + c->Top(), inner);
    if (foreign) CanvasAccess::SetDamageHook(*g->canvas_, nullptr);
    // The child draws only where its parent's paint may.
    TRegion childClip = RegionAccess::Make(paintPx & ToQRect(inner).translated(org.X + c->Left(), org.Y + c->Top()));
    g->canvas_->SelectClipRegion(&childClip);
    c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(g->canvas_.get()), 0);
    // Drawing outside a paint goes on the window's picture again.
    if (foreign && g->canvas_) BindClient(*g->canvas_, &host_->Backing, insetLeft_ + c->Left(), insetTop_ + c->Top(), inner);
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
    // A viewport's paint is in its own coordinates; the layer's picture is
    // in the widget's.
    QWidget* target = PaintingViewport && ScrollViewport() ? ScrollViewport() : w;
    const QPoint offset = target == w ? QPoint() : target->pos();
    const QRect area = e->rect().translated(offset);
    {
      QPainter clear(&Backing);
      clear.setCompositionMode(QPainter::CompositionMode_Source);
      for (const QRect& r : QRegion(area) - OverlayKeep) clear.fillRect(r, Qt::transparent);
    }
    OverlayKeep -= area;
    Dirty -= area;
    ++EventDepth;
    c->inPaint_ = true;
    auto alive = c->d_->alive;
    Guarded(c, [&] {
      TMessage m;
      m.Msg = WM_PAINT;
      TNativeEvent native{e};
      if (!c->RunNative(m, &native)) return;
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
    QPainter p(target);
    p.drawImage(e->rect().topLeft(), Backing, area);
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
    if (!g_caret.picture.isNull()) {
      // White pixels of the picture invert, black ones leave the window alone.
      p.drawImage(CaretRect.topLeft(), g_caret.picture);
    } else if (g_caret.gray) {
      // Every other pixel, the half-tone of a gray caret.
      QImage dots(CaretRect.size(), QImage::Format_RGB32);
      for (int y = 0; y < dots.height(); ++y)
        for (int x = 0; x < dots.width(); ++x)
          dots.setPixel(x, y, ((CaretRect.left() + x + CaretRect.top() + y) & 1) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
      p.drawImage(CaretRect.topLeft(), dots);
    } else {
      p.fillRect(CaretRect, Qt::white);
    }
  }
}

QImage PaintToImage(TWinControl* c) {
  QWidget* w = WidgetOf(c);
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

namespace {
// Controls painting into a canvas of another picture (WM_PAINT with a
// canvas of a bitmap or of a child's picture): their Canvas meanwhile.
std::map<const TCustomControl*, TCanvas*>& PaintTargets() {
  static std::map<const TCustomControl*, TCanvas*> targets;
  return targets;
}
}  // namespace

TCanvas* TCustomControl::Canvas() {
  HandleNeeded();
  if (auto it = PaintTargets().find(this); it != PaintTargets().end()) return it->second;
  if (InPaint() && PaintCanvas()) return PaintCanvas();
  return ClientCanvas();
}

void TCustomControl::PaintWindow(TCanvas* Target) {
  const bool foreign = Target && host_ && CanvasAccess::Image(*Target) != &host_->Backing &&
                       !PaintTargets().count(this);
  if (!foreign) {
    Paint();
    return;
  }
  PaintTargets()[this] = Target;
  struct Release {
    const TCustomControl* c;
    ~Release() { PaintTargets().erase(c); }
  } release{this};
  Paint();
}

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
    CanvasAccess::SetDamageHook(*canvas_, [h](const TRect& r) { h->UpdateArea(ToQRect(r)); });
  } else if (!p || !p->HandleAllocated()) {
    CanvasAccess::Attach(*canvas_, nullptr);
  }
  return canvas_.get();
}

// ---- update regions

namespace {

// The window's own widget and its client rectangle in widget pixels.
struct PaintTarget {
  TWinControl* c = nullptr;
  TWidgetHostBase* h = nullptr;
  QRect client;
  explicit PaintTarget(HWND Handle) {
    c = FindControl(Handle);
    if (!c) return;
    h = ControlsInternals::Host(c);
    TRect cr = c->ClientRect();
    TPoint o = ControlsInternals::ClientOffset(c);
    client = QRect(o.X, o.Y, cr.Right, cr.Bottom);
  }
  explicit operator bool() const { return h != nullptr; }
  // A client rectangle (or the whole client when null) in widget pixels.
  QRect Area(const TRect* R) const { return R ? ToQRect(*R).translated(client.topLeft()) & client : client; }
  QRegion Area(const TRect* R, const TRegion* Rgn) const {
    if (Rgn) return RegionAccess::Get(*Rgn).translated(client.topLeft()) & client;
    return Area(R);
  }
};

void MarkDirty(PaintTarget& t, const QRegion& r, bool erase) {
  if (r.isEmpty()) return;
  t.h->Dirty += r;
  if (erase) ControlsInternals::SetEraseNeeded(t.c);
  t.h->UpdateArea(r);
}

}  // namespace

bool InvalidateRect(HWND Handle, const TRect* R, bool Erase) {
  PaintTarget t(Handle);
  if (!t) return false;
  MarkDirty(t, t.Area(R), Erase);
  return true;
}

bool ValidateRect(HWND Handle, const TRect* R) {
  PaintTarget t(Handle);
  if (!t) return false;
  t.h->Dirty -= t.Area(R);
  return true;
}

bool GetUpdateRect(HWND Handle, TRect* R) {
  PaintTarget t(Handle);
  if (!t) return false;
  QRect b = (t.h->Dirty & t.client).boundingRect().translated(-t.client.topLeft());
  if (R) *R = Rect(b.left(), b.top(), b.left() + b.width(), b.top() + b.height());
  return !b.isEmpty();
}

bool UpdateWindow(HWND Handle) {
  PaintTarget t(Handle);
  if (!t) return false;
  if (t.h->Dirty.isEmpty() || !t.h->Drawing()) return true;
  QRect r = t.h->Dirty.boundingRect();
  if (t.h->CustomPainted) t.c->HostPaint();
  if (IsWindow(Handle)) t.h->RepaintArea(r);
  return true;
}

bool RedrawWindow(HWND Handle, const TRect* R, const TRegion* Rgn, UINT Flags) {
  PaintTarget t(Handle);
  if (!t) return false;
  QRegion area = t.Area(R, Rgn);
  // The frame is the window outside the client.
  if (Flags & RDW_FRAME) area += QRegion(QRect(QPoint(0, 0), t.h->AsWidget()->size())) - t.client;
  if (Flags & RDW_INVALIDATE) MarkDirty(t, area, (Flags & RDW_ERASE) != 0);
  if (Flags & RDW_VALIDATE) t.h->Dirty -= area;
  if (!t.h->CustomPainted && (Flags & (RDW_INVALIDATE | RDW_FRAME))) t.h->UpdateArea(area);
  if (Flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
    if (t.h->CustomPainted) return UpdateWindow(Handle);
    t.h->RepaintArea(area);
  }
  return true;
}

int ScrollWindowEx(HWND Handle, int dx, int dy, const TRect* Scroll, const TRect* Clip, TRegion* Update,
                   TRect* UpdateRect, UINT Flags) {
  PaintTarget t(Handle);
  if (!t) return 0;
  QRect rect = t.Area(Scroll);
  QRect clip = Clip ? t.Area(Clip) & rect : rect;
  QRegion band;
  if (t.h->CustomPainted && !clip.isEmpty()) {
    t.c->HandleNeeded();
    ControlsInternals::EnsureBacking(t.c);
    QImage& img = t.h->Backing;
    QImage before = img.copy(rect);
    QRect moved = rect.translated(dx, dy) & clip;
    // Each pixel of the clip that has a source in the scrolled part takes it.
    for (int y = moved.top(); y <= moved.bottom(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
      const auto* src = reinterpret_cast<const QRgb*>(before.constScanLine(y - dy - rect.top()));
      for (int x = moved.left(); x <= moved.right(); ++x) line[x] = src[x - dx - rect.left()];
    }
    band = QRegion(clip) - moved;
    // What was waiting to be painted moves with the picture.
    QRegion dirtyInside = t.h->Dirty & rect;
    t.h->Dirty -= QRegion(clip);
    t.h->Dirty += (dirtyInside.translated(dx, dy) & clip);
    t.h->UpdateArea(clip);
  } else {
    band = QRegion(clip) - clip.translated(dx, dy);
    t.h->UpdateArea(clip);
  }
  if (Flags & SW_INVALIDATE) MarkDirty(t, band, (Flags & SW_ERASE) != 0);
  QRegion local = band.translated(-t.client.topLeft());
  if (Update) *Update = RegionAccess::Make(local);
  if (UpdateRect) {
    QRect b = local.boundingRect();
    *UpdateRect = Rect(b.left(), b.top(), b.left() + b.width(), b.top() + b.height());
  }
  if (band.isEmpty()) return NULLREGION;
  return band.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

bool ScrollWindow(HWND Handle, int dx, int dy, const TRect* Scroll, const TRect* Clip) {
  return ScrollWindowEx(Handle, dx, dy, Scroll, Clip, nullptr, nullptr, SW_INVALIDATE | SW_ERASE) != 0;
}
