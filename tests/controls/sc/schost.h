#pragma once
// A shown window to put the styled controls on, grabbed to an image whose
// pixels are read in the host's client coordinates.
#include <cstdlib>

#include "controls/sc/ScCommon.h"
#include "tests/platform/winharness.h"

namespace schost {

class HostTest : public winharness::WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterScClasses();
    form = new TForm(nullptr);
    form->AfterConstruction();
    form->SetBounds(100, 100, 420, 300);
    form->SetColor(clBtnFace);
  }
  void TearDown() override {
    delete form;
    WindowTest::TearDown();
  }
  // Shows the window and returns what it shows; saved under `name` when
  // VR_GRAB_DIR is set.
  QImage Shot(const char* name) {
    if (!form->Visible()) winharness::ShowAndWait(form);
    winharness::Pump();
    QImage img = winharness::Grab(form);
    if (const char* out = std::getenv("VR_GRAB_DIR")) img.save(QString(out) + "/" + name + ".png");
    return img;
  }
  // The pixel at a control's client point on the window's image.
  TColor At(const QImage& img, TControl* c, int x, int y) {
    TPoint s = c->ClientToScreen(Point(x, y));
    QPoint o = WidgetOf(form)->mapToGlobal(QPoint(0, 0));
    return winharness::PixelAt(img, s.X - o.x(), s.Y - o.y());
  }
  TForm* form = nullptr;
};

}  // namespace schost
