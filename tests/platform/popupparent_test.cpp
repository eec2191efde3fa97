// A tool window made while its window runs modally takes the operator's
// clicks once it belongs to that window; on its own it is shut out.
#include "platform/visual/popupparent.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "platform/visual/forms.h"
#include "platform/visual/qt_access.h"
#include "platform/visual/stdctrls.h"
#include "tests/platform/winharness.h"

using namespace winharness;

TEST_F(WindowTest, AToolWindowOfAModalWindowTakesClicks) {
  TForm modal(nullptr);
  modal.SetBounds(60, 60, 300, 200);
  int alone = -1, belonging = -1;
  QTimer::singleShot(0, qApp, [&] {
    (void)QTest::qWaitForWindowExposed(WidgetOf(&modal), 2000);
    for (bool own : {false, true}) {
      auto* tool = new TForm(nullptr);
      tool->SetBorderStyle(bsToolWindow);
      tool->SetBounds(400, 60, 200, 120);
      auto* button = Place<TButton>(tool, tool, 8, 8, 75, 25);
      int clicks = 0;
      button->OnClick = [&](TObject*) { ++clicks; };
      if (own) SetPopupParent(tool, &modal);
      tool->Show();
      (void)QTest::qWaitForWindowExposed(WidgetOf(tool), 2000);
      Pump();
      // Through the window, as the system delivers the operator's click.
      QTest::mouseClick(WidgetOf(tool)->windowHandle(), Qt::LeftButton, {},
                        WidgetOf(button)->mapTo(WidgetOf(tool), QPoint(10, 10)));
      Pump();
      (own ? belonging : alone) = clicks;
      delete tool;
    }
    modal.SetModalResult(mrOk);
  });
  EXPECT_EQ(modal.ShowModal(), mrOk);
  EXPECT_EQ(alone, 0) << "a window outside the modal one's family is shut out";
  EXPECT_EQ(belonging, 1);
}
