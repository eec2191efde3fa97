// A window painted into a canvas of another picture: its own painting and
// its graphic controls land there, its window's picture stays as it was;
// the picture behind a control is its parent's at the control's place.
#include <QImage>

#include "platform/visual/extctrls.h"
#include "platform/visual/parentimage.h"
#include "tests/platform/winharness.h"

using namespace winharness;

namespace {

// Paints a blue band across its top through Canvas.
class Banded : public TCustomControl {
public:
  using TCustomControl::TCustomControl;

protected:
  void Paint() override {
    Canvas()->Brush()->SetColor(clYellow);
    Canvas()->FillRect(ClientRect());
    Canvas()->Brush()->SetColor(clBlue);
    Canvas()->FillRect(Rect(0, 0, ClientWidth(), 10));
  }
};

class ParentImage : public FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    parent = Place<Banded>(form, form, 10, 10, 120, 80);
    square = Place<TShape>(form, parent, 20, 20, 30, 30);
    square->Brush()->SetColor(clRed);
    square->Pen()->SetColor(clRed);
    ShowAndWait(form);
  }
  Banded* parent = nullptr;
  TShape* square = nullptr;
};

TEST_F(ParentImage, PaintIntoABitmapLeavesTheWindowAlone) {
  TBitmap bmp(120, 80);
  bmp.Canvas()->Brush()->SetColor(clLime);
  bmp.Canvas()->FillRect(Rect(0, 0, 120, 80));
  parent->Perform(WM_PAINT, reinterpret_cast<WPARAM>(bmp.Canvas()), 0);
  EXPECT_EQ(bmp.Canvas()->Pixels(60, 5), clBlue);
  EXPECT_EQ(bmp.Canvas()->Pixels(60, 40), clYellow);
  EXPECT_EQ(bmp.Canvas()->Pixels(30, 30), clRed);  // the graphic control too
  Pump();
  const QImage img = Grab(parent);
  EXPECT_EQ(PixelAt(img, 30, 30), clRed);
  EXPECT_EQ(PixelAt(img, 60, 5), clBlue);
  // The graphic control draws on its window again afterwards.
  square->Brush()->SetColor(clNavy);
  square->Invalidate();
  Pump();
  EXPECT_EQ(PixelAt(Grab(parent), 30, 30), clNavy);
}

TEST_F(ParentImage, BehindAControlIsTheParentAtItsPlace) {
  auto* child = Place<TPanel>(form, parent, 40, 5, 100, 40);  // reaches 20 pixels past the parent
  Pump();
  TBitmap bmp(100, 40);
  bmp.Canvas()->Brush()->SetColor(clLime);
  bmp.Canvas()->FillRect(Rect(0, 0, 100, 40));
  PaintParentImage(child, bmp.Canvas());
  EXPECT_EQ(bmp.Canvas()->Pixels(30, 2), clBlue);    // the band, 5 pixels of it
  EXPECT_EQ(bmp.Canvas()->Pixels(30, 6), clYellow);
  EXPECT_EQ(bmp.Canvas()->Pixels(5, 20), clRed);     // the square at 40..50, 20..50
  EXPECT_EQ(bmp.Canvas()->Pixels(90, 20), clLime);   // beyond the parent
  EXPECT_EQ(bmp.Canvas()->ViewportOrg().X, 0);
}

}  // namespace
