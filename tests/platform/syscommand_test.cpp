// A size grip's WM_SYSCOMMAND resizes its form, and SC_MOVE moves it, by
// the mouse until the button is released.
#include "platform/visual/syscommand.h"

#include "tests/platform/winharness.h"

using namespace winharness;

class SysCommandTest : public FormTest {};

TEST_F(SysCommandTest, SizeGripCommandResizesTheFormWithTheMouse) {
  ShowAndWait(form);
  QWidget* w = WidgetOf(form);
  QRect before = w->geometry();
  const int outerW = form->Width(), outerH = form->Height();
  QPoint grip(w->width() - 3, w->height() - 3);
  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, grip);
  form->Perform(WM_SYSCOMMAND, SC_SIZE | WMSZ_BOTTOMRIGHT, 0);
  QTest::mouseMove(w, grip + QPoint(40, 25));
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, grip + QPoint(40, 25));
  Pump();
  EXPECT_EQ(w->geometry().topLeft(), before.topLeft());
  EXPECT_EQ(form->Width(), outerW + 40);
  EXPECT_EQ(form->Height(), outerH + 25);
  // The mouse after the release no longer sizes it.
  QTest::mouseMove(w, QPoint(5, 5));
  Pump();
  EXPECT_EQ(form->Width(), outerW + 40);

  QRect sized = w->geometry();
  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  form->Perform(WM_SYSCOMMAND, SC_MOVE, 0);
  QTest::mouseMove(w, QPoint(30, 27));
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(30, 27));
  Pump();
  EXPECT_EQ(w->geometry().size(), sized.size());
  EXPECT_EQ(w->geometry().topLeft(), sized.topLeft() + QPoint(10, 7));
}
