/*
 * Checks windows that exist only as a handle and a procedure, then the handle functions on the
 * windows of real controls. In the first two tests a lambda records or counts what reaches it, and
 * Pump delivers what was posted, so checks before and after it tell sent messages from queued
 * ones. The last test reads parentage, rectangles, window state and system metrics back through
 * handles.
 */
#include <QScreen>
#include <vector>

#include "tests/platform/winharness.h"

using namespace winharness;

namespace {

class MessageWindowTest : public WindowTest {};

TEST_F(MessageWindowTest, PostedAndSentMessagesAndTimersReachTheProcedure) {
  std::vector<std::pair<UINT, WPARAM>> seen;
  HWND h = AllocateHWnd([&](TMessage& m) {
    seen.push_back({m.Msg, m.WParam});
    // The fixed 42 shows that SendMessage hands back the procedure's own Result.
    m.Result = m.Msg == WM_USER + 2 ? 42 : DefWindowProc(h, m.Msg, m.WParam, m.LParam);
  });
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(IsWindow(h));
  EXPECT_EQ(FindControl(h), nullptr);

  // A posted message arrives later, a sent one at once with its answer.
  EXPECT_TRUE(PostMessage(h, WM_USER + 1, 7, 0));
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(SendMessage(h, WM_USER + 2, 8, 0), 42);
  ASSERT_EQ(seen.size(), 1u);
  Pump();
  ASSERT_EQ(seen.size(), 2u);
  // The sent message overtook the posted one: WM_USER + 2 is entry 0, WM_USER + 1 entry 1.
  EXPECT_EQ(seen[1], (std::pair<UINT, WPARAM>{WM_USER + 1, 7}));

  ASSERT_TRUE(SetTimer(h, 5, 1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() >= 3; }, 5000));
  EXPECT_EQ(seen[2], (std::pair<UINT, WPARAM>{WM_TIMER, 5}));
  EXPECT_TRUE(KillTimer(h, 5));
  EXPECT_FALSE(KillTimer(h, 5));
  // Counted after KillTimer because the 1 ms timer may have ticked more than once; the same count
  // later shows that the message with 9 never arrived.
  size_t ticks = seen.size();
  Pump();
  EXPECT_EQ(seen.size(), ticks);

  // Gone: a message still queued is dropped, new ones are refused.
  PostMessage(h, WM_USER + 1, 9, 0);
  DeallocateHWnd(h);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(PostMessage(h, WM_USER + 1, 10, 0));
  EXPECT_FALSE(SetTimer(h, 1, 1));
  Pump();
  EXPECT_EQ(seen.size(), ticks);
}

TEST_F(MessageWindowTest, AWindowMayFreeItselfInItsOwnProcedure) {
  HWND h = nullptr;
  int calls = 0;
  h = AllocateHWnd([&](TMessage& m) {
    ++calls;
    if (m.Msg == WM_USER) DeallocateHWnd(h);
  });
  PostMessage(h, WM_USER, 0, 0);
  // Queued before the pump, behind the message that frees the window, so it is dropped and calls
  // stays at 1.
  PostMessage(h, WM_USER + 1, 0, 0);
  Pump();
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(IsWindow(h));
}

TEST_F(MessageWindowTest, HandleServicesAnswerForControlsWindows) {
  TForm form(nullptr);
  form.SetBounds(30, 40, 300, 200);
  auto* panel = Place<TCustomControl>(&form, &form, 10, 20, 150, 100);
  auto* inner = Place<TCustomControl>(&form, panel, 5, 6, 50, 40);
  ShowAndWait(&form);

  EXPECT_TRUE(IsChild(form.Handle(), inner->Handle()));
  EXPECT_TRUE(IsChild(panel->Handle(), inner->Handle()));
  EXPECT_FALSE(IsChild(inner->Handle(), panel->Handle()));
  EXPECT_EQ(GetParent(inner->Handle()), panel->Handle());
  EXPECT_EQ(GetParent(form.Handle()), nullptr);

  TRect r;
  ASSERT_TRUE(GetClientRect(inner->Handle(), r));
  EXPECT_EQ(r, Rect(0, 0, 50, 40));
  ASSERT_TRUE(GetWindowRect(inner->Handle(), r));
  TPoint o = inner->ClientToScreen(Point(0, 0));
  // Holds because the control has no frame: its client origin is also its window's corner, and
  // both rectangles measure 50 by 40.
  EXPECT_EQ(r, Rect(o.X, o.Y, o.X + 50, o.Y + 40));

  EXPECT_FALSE(IsZoomed(form.Handle()));
  EXPECT_FALSE(IsIconic(form.Handle()));
  WidgetOf(&form)->setWindowState(Qt::WindowMaximized);
  EXPECT_TRUE(IsZoomed(form.Handle()));

  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 16);
  EXPECT_EQ(GetSystemMetrics(SM_CYBORDER), 1);
  TRect work;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
  QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(work.Right - work.Left, avail.width());
  EXPECT_EQ(work.Bottom - work.Top, avail.height());
}

}  // namespace
