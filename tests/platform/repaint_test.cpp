// Every repaint of a native widget reaches the screen, not only its first:
// the client and the frame band are drawn again after each way of asking
// for it. Tests named OnScreen run offscreen and again on a virtual X
// display.
#include <QScreen>

#include <functional>

#include "platform/visual/stdctrls.h"
#include "tests/platform/winharness.h"
#include "tests/support/grab.h"

namespace {

using namespace winharness;

// Paints its frame band and a mark in its client in colours the test
// changes behind the widget's back, so only a repaint the layer asks for
// can show the new ones.
template <class Base>
class Marked : public Base {
public:
  using Base::Base;
  TColor frame = clRed;
  TColor mark = clBlue;
  void CreateParams(TCreateParams& Params) override {
    Base::CreateParams(Params);
    Params.ExStyle |= WS_EX_CLIENTEDGE;
  }
  void Dispatch(TMessage& M) override {
    Base::Dispatch(M);
    if (M.Msg == WM_NCPAINT) {
      TCanvas* c = M.WParam ? reinterpret_cast<TCanvas*>(M.WParam) : this->WindowCanvas();
      c->Brush()->SetColor(frame);
      c->FillRect(Rect(0, 0, this->Width(), this->Height()));
    } else if (M.Msg == WM_PAINT) {
      TCanvas* c = this->ClientCanvas();
      c->Brush()->SetColor(mark);
      c->FillRect(MarkRect());
    }
  }
  TRect MarkRect() const {
    return Rect(this->ClientWidth() - 16, this->ClientHeight() - 16, this->ClientWidth() - 4, this->ClientHeight() - 4);
  }
};

QImage FormOnScreen(TForm* f) {
  QWidget* w = WidgetOf(f);
  return w->screen()->grabWindow(w->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// A control's client point on the form's image.
QPoint OnForm(TForm* f, TControl* c, int x, int y) {
  TPoint s = c->ClientToScreen(Point(x, y));
  return WidgetOf(f)->mapFromGlobal(QPoint(s.X, s.Y));
}

struct Road {
  const char* name;
  bool frame;  // the request includes the frame band
  std::function<void(TWinControl*)> ask;
};

TEST_F(FormTest, RepaintsOnScreenReachTheClientAndFrameOfEveryNativeKind) {
  form->SetBounds(10, 10, 420, 260);
  auto* edit = Place<Marked<TEdit>>(form, form, 10, 10, 150, 40);
  auto* memo = Place<Marked<TMemo>>(form, form, 10, 60, 150, 80);
  auto* list = Place<Marked<TListBox>>(form, form, 200, 60, 150, 80);
  edit->SetName("Edit");
  memo->SetName("Memo");
  list->SetName("List");
  memo->Lines()->Add("Första raden");
  list->Items()->Add("Åsa");
  ShowAndWait(form);
  struct Kind {
    TWinControl* c;
    TColor* frame;
    TColor* mark;
    TRect markRect;
  };
  std::vector<Kind> kinds = {{edit, &edit->frame, &edit->mark, edit->MarkRect()},
                             {memo, &memo->frame, &memo->mark, memo->MarkRect()},
                             {list, &list->frame, &list->mark, list->MarkRect()}};
  const Road roads[] = {
      {"Invalidate", false, [](TWinControl* c) { c->Invalidate(); }},
      {"InvalidateRect", false, [](TWinControl* c) { InvalidateRect(c->Handle(), nullptr, true); }},
      {"Repaint", false, [](TWinControl* c) { c->Repaint(); }},
      {"RedrawWindow", true,
       [](TWinControl* c) { RedrawWindow(c->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW); }},
  };
  const TColor colours[] = {clLime, clYellow, clFuchsia, clAqua};
  auto frameAt = [&](const QImage& img, const Kind& k) {
    QPoint p = OnForm(form, k.c, 0, k.c->ClientHeight() / 2);
    return PixelAt(img, p.x() - 1, p.y());
  };
  auto markAt = [&](const QImage& img, const Kind& k) {
    QPoint p = OnForm(form, k.c, (k.markRect.Left + k.markRect.Right) / 2, (k.markRect.Top + k.markRect.Bottom) / 2);
    return PixelAt(img, p.x(), p.y());
  };
  int step = 0;
  for (const Road& road : roads) {
    for (const Kind& k : kinds) {
      const TColor colour = colours[step++ % 4];
      *k.mark = colour;
      if (road.frame) *k.frame = colour;
      road.ask(k.c);
      QImage img;
      // A busy X server shows a paint a little late.
      for (int tries = 0; tries < 40; ++tries) {
        Pump();
        img = FormOnScreen(form);
        if (markAt(img, k) == colour && (!road.frame || frameAt(img, k) == colour)) break;
        QTest::qWait(25);
      }
      testsupport::SaveGrab(img, std::string("repaint_") + road.name + "_" + k.c->Name());
      EXPECT_EQ(markAt(img, k), colour) << road.name << " " << k.c->Name();
      if (road.frame) {
        EXPECT_EQ(frameAt(img, k), colour) << road.name << " " << k.c->Name();
      }
    }
  }
}

}  // namespace
