/*
 * Draws simple shapes and runs a repeating timer. A shape repaints itself when its kind, pen or
 * brush changes, and fits the figure inside its bounds with room for the pen's width. The timer
 * passes each change of its state through UpdateTimer, which starts or stops a QTimer made when
 * first needed; the ticks then come from the Qt event loop.
 */
#include "platform/extctrls.h"

#include <QTimer>
#include <algorithm>

#include "platform/forms.h"

// ---------------------------------------------------------------- TShape

TShape::TShape(TComponent* AOwner)
    : TGraphicControl(AOwner), pen_(std::make_unique<TPen>()), brush_(std::make_unique<TBrush>()) {
  ControlStyle.Include(csReplicatable);
  SetBounds(0, 0, 65, 65);
  // Changes made straight through Pen() or Brush() repaint as well, since the notice comes from
  // the object itself.
  pen_->OnChange = [this](TObject*) { Invalidate(); };
  brush_->OnChange = [this](TObject*) { Invalidate(); };
}

TShape::~TShape() = default;

void TShape::SetShape(TShapeType v) {
  if (v == shape_) return;
  shape_ = v;
  Invalidate();
}

void TShape::Paint() {
  TCanvas* c = Canvas();
  c->SetPen(*pen_);
  c->SetBrush(*brush_);
  int pw = pen_->Width();
  int x = pw / 2, y = x;
  // Insets the figure by half the pen: 65 wide with pen 3 gives x = 1 and w = 63, so a right edge
  // of 64.
  int w = Width() - pw + 1, h = Height() - pw + 1;
  if (pw == 0) {
    --w;
    --h;
  }
  int s = std::min(w, h);
  if (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle) {
    // The square kinds take the shorter side and are centred: w = 80 and h = 50 give s = 50 and x
    // moved by 15.
    x += (w - s) / 2;
    y += (h - s) / 2;
    w = h = s;
  }
  switch (shape_) {
    case stRectangle:
    case stSquare: c->Rectangle(x, y, x + w, y + h); break;
    case stRoundRect:
    case stRoundSquare: c->RoundRect(x, y, x + w, y + h, s / 4, s / 4); break;
    case stEllipse:
    case stCircle: c->Ellipse(x, y, x + w, y + h); break;
  }
}

// ---------------------------------------------------------------- TTimer

struct TTimer::Impl {
  std::unique_ptr<QTimer> timer;
};

// A new timer is enabled with an interval of 1000, so it is running when the constructor returns.
TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), d_(std::make_unique<Impl>()) { UpdateTimer(); }

TTimer::~TTimer() = default;

void TTimer::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  UpdateTimer();
}

void TTimer::SetInterval(unsigned v) {
  if (v == interval_) return;
  interval_ = v;
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  if (!enabled_ || interval_ == 0) {
    if (d_->timer) d_->timer->stop();
    return;
  }
  if (!d_->timer) {
    d_->timer = std::make_unique<QTimer>();
    QObject::connect(d_->timer.get(), &QTimer::timeout, d_->timer.get(), [this] {
      // An exception must not pass through Qt's event loop, so it goes to the application's
      // handler.
      try {
        Timer();
      } catch (...) {
        Application->HandleException(this);
      }
    });
  }
  // Starting a running QTimer begins its wait again, so a new interval counts from now.
  d_->timer->start(static_cast<int>(interval_));
}

void TTimer::Timer() {
  if (OnTimer) OnTimer(this);
}
