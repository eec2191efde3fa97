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
#include "tests/support/windowmanager.h"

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

// Under a window manager, with the operator's mouse: the tool window made
// while its window is being shown modally over another modal window, as the
// seat-plan editor makes its tools over the display configuration.
TEST_F(WindowTest, ToolWindowOfAModalWindowOnScreenTakesTheMouse) {
  if (const std::string why = windowmanager::Missing(); !why.empty()) GTEST_SKIP() << why;
  windowmanager::Scoped wm;
  ASSERT_TRUE(wm.Ok()) << "no window manager on the display";
  TForm outer(nullptr);
  outer.SetBounds(30, 30, 200, 150);
  TForm modal(nullptr);
  modal.SetBounds(60, 60, 300, 200);
  TForm* tool = nullptr;
  TButton* count = nullptr;
  TButton* close = nullptr;
  int clicks = 0;
  modal.OnShow = [&](TObject*) {
    if (tool) return;
    tool = new TForm(nullptr);
    tool->SetBorderStyle(bsToolWindow);
    tool->SetBounds(420, 60, 200, 120);
    count = Place<TButton>(tool, tool, 8, 8, 75, 25);
    count->OnClick = [&](TObject*) { ++clicks; };
    close = Place<TButton>(tool, tool, 8, 48, 75, 25);
    close->OnClick = [&](TObject*) { modal.SetModalResult(mrOk); };
    SetPopupParent(tool, &modal);
    tool->Show();
  };
  auto global = [](TButton* b) { return WidgetOf(b)->mapToGlobal(QPoint(b->Width() / 2, b->Height() / 2)); };
  bool clicked = false;
  int result = -1;
  // A click shut out leaves the dialog open: it ends with Cancel instead.
  QTimer giveUp;
  giveUp.setSingleShot(true);
  QObject::connect(&giveUp, &QTimer::timeout, [&] { modal.SetModalResult(mrCancel); });
  QTimer::singleShot(0, qApp, [&] {
    (void)QTest::qWaitForWindowExposed(WidgetOf(&outer), 5000);
    QTimer::singleShot(0, qApp, [&] {
      (void)QTest::qWaitForWindowExposed(WidgetOf(&modal), 5000);
      (void)QTest::qWaitForWindowExposed(WidgetOf(tool), 5000);
      EXPECT_TRUE(windowmanager::Framed(WidgetOf(tool)));
      clicked = windowmanager::ClickAt(global(count));
      for (int i = 0; i < 100 && clicks == 0; ++i) {
        Pump();
        QTest::qWait(10);
      }
      windowmanager::ClickAt(global(close));
      giveUp.start(3000);
    });
    result = modal.ShowModal();
    outer.SetModalResult(mrOk);
  });
  EXPECT_EQ(outer.ShowModal(), mrOk);
  EXPECT_TRUE(clicked) << "xdotool";
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(result, mrOk) << "closed from the tool window";
  delete tool;
}
