/*
 * Checks a slider's geometry in pixels, its rules for position and range, its answers to keys and
 * mouse, and its drawing. The fixture's slider is borderless, so its client is exactly 150 pixels
 * wide, and the pixel numbers in the tests rest on that. It starts with a range of 0 to 10 and a
 * step of 1, and changes counts the OnChange calls.
 */
#include "controls/ec/ecslide.h"

#include <gtest/gtest.h>

#include "controls/ec/ecexcpt.h"
#include "controls/ec/ecregister.h"
#include "platform/runtime/formfile.h"
#include "tests/platform/winharness.h"
#include "tests/support/grab.h"

using namespace winharness;

namespace {

// Opens the key handlers to the tests, so a key can be given directly, before the form is shown
// and without focus.
class Slider : public TEcSlider {
public:
  using TEcSlider::TEcSlider;
  void Down(WORD Key, TShiftState Shift = {}) { KeyDown(Key, Shift); }
  void Press(char32_t Key) { KeyPress(Key); }
};

class EcSlider : public FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    slider = Place<Slider>(form, form, 10, 10, 150, 20);
    slider->SetBorderStyle(bsNone);  // a client of 150 pixels
    slider->OnChange = [this](TObject*) { ++changes; };
  }
  Slider* slider = nullptr;
  int changes = 0;
};

TEST_F(EcSlider, ThumbTrackAndMarksOfA150PixelClient) {
  // The pixel numbers below hold for this width only, so another width ends the test here.
  ASSERT_EQ(slider->ClientWidth(), 150);
  EXPECT_EQ(slider->ThumbSize(), 13);  // trunc(12.0) made odd
  // 150 less the thumb of 13 leaves 137, and the travel is one less.
  EXPECT_EQ(slider->Travel(), 136);
  const std::vector<int> marks = slider->MarkPlaces();
  ASSERT_EQ(marks.size(), 11u);
  // Marks start at half a thumb, 6, and stand 136 / 10 = 13.6 apart: 19.6, 33.2 and 46.8 are
  // rounded to 20, 33 and 47. The last is 6 + 136 = 142.
  EXPECT_EQ(std::vector<int>(marks.begin(), marks.begin() + 4), (std::vector<int>{6, 20, 33, 47}));
  EXPECT_EQ(marks.back(), 142);
  slider->SetRangeHi(1000);  // too many steps: 28 marks five pixels apart
  const std::vector<int> dense = slider->MarkPlaces();
  // From 6 in fives the 28th mark stands at 6 + 27 * 5 = 141; one more would pass 142, the end of
  // the travel.
  ASSERT_EQ(dense.size(), 28u);
  EXPECT_EQ(dense[0], 6);
  EXPECT_EQ(dense[1], 11);
  slider->SetBounds(10, 10, 60, 20);  // a small slider keeps a thumb of 7
  EXPECT_EQ(slider->ThumbSize(), 7);
}

TEST_F(EcSlider, PositionSnapsToTheStepAndStaysInRange) {
  slider->SetStep(0.5);
  // 3.4 is 6.8 steps of 0.5; the nearest whole number is 7, which gives 3.5.
  slider->SetPosition(3.4);
  EXPECT_DOUBLE_EQ(slider->Position(), 3.5);
  changes = 0;
  slider->SetPosition(12);
  EXPECT_DOUBLE_EQ(slider->Position(), 10);
  EXPECT_EQ(changes, 1);
  slider->SetPosition(12);  // stored 10: still a change of the asked value
  EXPECT_EQ(changes, 2);
  // A step of zero could not divide the range, and 1 is stored in its place.
  slider->SetStep(0);
  EXPECT_DOUBLE_EQ(slider->Step(), 1.0);
  // The range must keep Max above Min. Equal ends are refused too, as with 10 against 10, and a
  // refusal leaves both ends as they were.
  EXPECT_THROW(slider->SetRangeHi(-1), EEcException);
  EXPECT_THROW(slider->SetRangeLo(10), EEcException);
  EXPECT_DOUBLE_EQ(slider->Max(), 10);
  EXPECT_DOUBLE_EQ(slider->Min(), 0);
  try {
    slider->SetRangeLo(20);
  } catch (const EEcException& e) {
    EXPECT_EQ(e.Message(), "Ogiltigt värde: största värdet måste vara större än minsta värdet");
  }
}

TEST_F(EcSlider, KeysTheWheelAndAClickBesideTheThumbStep) {
  slider->Down(VK_RIGHT);
  slider->Down(VK_RIGHT);
  EXPECT_DOUBLE_EQ(slider->Position(), 2);
  slider->Down(VK_UP);  // not along a horizontal slider
  EXPECT_DOUBLE_EQ(slider->Position(), 2);
  slider->Press(U'-');
  EXPECT_DOUBLE_EQ(slider->Position(), 1);
  slider->Down(VK_END);
  EXPECT_DOUBLE_EQ(slider->Position(), 10);
  slider->Down(VK_HOME, {ssShift});  // with a modifier: nothing
  EXPECT_DOUBLE_EQ(slider->Position(), 10);
  // Back at 0 the thumb stands at the left end, so the click at x = 100 is sure to land to the
  // right of it.
  slider->Down(VK_HOME);
  ShowAndWait(form);
  Pump();
  // Right of the thumb pages up by one step; a drag moves by the mouse.
  QTest::mouseClick(WidgetOf(slider), Qt::LeftButton, Qt::NoModifier, QPoint(100, 15));
  Pump();
  EXPECT_DOUBLE_EQ(slider->Position(), 1);
  // Fetched after the click, because the step to 1 has moved the thumb.
  const TRect t = slider->ThumbRect();
  const QPoint grip((t.Left + t.Right) / 2, (t.Top + t.Bottom) / 2);
  QTest::mousePress(WidgetOf(slider), Qt::LeftButton, Qt::NoModifier, grip);
  EXPECT_TRUE(slider->Dragging());
  // Built by hand so that the move carries the left button as held. 68 pixels of a travel of 136
  // are half the range of 10, so the position goes from 1 to 6.
  QMouseEvent move(QEvent::MouseMove, QPointF(grip.x() + 68, grip.y()), QPointF(), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(WidgetOf(slider), &move);
  QTest::mouseRelease(WidgetOf(slider), Qt::LeftButton, Qt::NoModifier, QPoint(grip.x() + 68, grip.y()));
  Pump();
  EXPECT_DOUBLE_EQ(slider->Position(), 6);  // half the travel further on
  EXPECT_FALSE(slider->Dragging());
}

TEST_F(EcSlider, ReadFromItsDescriptionAndDrawn) {
  RegisterEcLibrary();
  delete slider;
  // Taken in this order the values fit: a Min of 10 is refused while Max is still 10, and a
  // Position of 14 would be cut to 10 in the initial range.
  ReadComponentText("object F: TForm\n"
                    "  object Volume: TEcSlider\n"
                    "    Left = 10\n    Top = 40\n    Width = 150\n    Height = 30\n"
                    "    BorderStyle = bsNone\n    Max = 20\n    Min = 10\n    Step = 2\n    Position = 14\n"
                    "    MarkColor = clRed\n"
                    "  end\n"
                    "end\n",
                    "volume.form", form);
  auto* v = dynamic_cast<TEcSlider*>(form->FindComponent("Volume"));
  ASSERT_NE(v, nullptr);
  EXPECT_DOUBLE_EQ(v->Max(), 20);
  EXPECT_DOUBLE_EQ(v->Min(), 10);
  EXPECT_DOUBLE_EQ(v->Position(), 14);
  ShowAndWait(form);
  QImage img = Grab(v);
  testsupport::SaveGrab(img, "ecslide_slider");
  // Red marks along the top quarter at the step places, the thumb below the middle.
  for (int p : v->MarkPlaces()) EXPECT_EQ(PixelAt(img, p, 2), ColorToRGB(clRed)) << p;
  // The first mark stands at 6, so x = 3 shows the bare background beside it.
  EXPECT_EQ(PixelAt(img, 3, 2), ColorToRGB(clWindow));
  const int d = v->ThumbOffset();
  EXPECT_EQ(d, 54);  // (14 - 10) / 10 of a travel of 136
  EXPECT_EQ(PixelAt(img, d + 3, 25), ColorToRGB(clBtnFace));
}

}  // namespace
