#pragma once
// Helpers for the program's dialogs: run a modal loop while a step queued
// before it drives the dialog, as the operator would.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/visual/forms.h"
#include "tests/platform/winharness.h"
#include "tests/support/testsupport.h"

namespace consoletest {

// Queues `during` to run inside the dialog's modal loop once the dialog is
// shown and active, then runs `show` (which starts the loop) and answers its
// result. Should `during` leave the dialog open, the loop is ended with 99 a
// few rounds later, so a fault fails the test instead of hanging it.
inline int RunModal(TCustomForm* dialog, const std::function<int()>& show, const std::function<void()>& during) {
  // The operator's window is active when a dialog comes up over it.
  if (auto* owner = dynamic_cast<TCustomForm*>(dialog->Owner()); owner && owner->Visible()) {
    WidgetOf(owner)->activateWindow();
    (void)QTest::qWaitForWindowActive(WidgetOf(owner), 2000);
  }
  int rounds = -1;  // counted once `during` has run
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!dialog->Modal()) return;
    if (++rounds > 20) dialog->SetModalResult(99);
  });
  QTimer::singleShot(0, &watch, [&] {
    (void)QTest::qWaitForWindowExposed(WidgetOf(dialog), 2000);
    WidgetOf(dialog)->activateWindow();
    (void)QTest::qWaitForWindowActive(WidgetOf(dialog), 2000);
    winharness::Pump();
    during();
    rounds = 0;
    watch.start();
  });
  int result = show();
  watch.stop();
  return result;
}

// A dialog centred on its owner: the centres agree to a pixel.
inline ::testing::AssertionResult CentredOn(const TRect& inner, const TRect& outer) {
  const int dx = (inner.Left + inner.Right) - (outer.Left + outer.Right);
  const int dy = (inner.Top + inner.Bottom) - (outer.Top + outer.Bottom);
  if (std::abs(dx) <= 1 && std::abs(dy) <= 1) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "centres differ by " << dx << "/2, " << dy << "/2";
}

// The operator's window, shown, as the owner of the dialog under test.
class OwnerWindowTest : public winharness::WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    Application->SetTitle("Vorlan Control");
    owner = new TForm(nullptr);
    owner->SetBounds(100, 80, 700, 500);
    winharness::ShowAndWait(owner);
  }
  void TearDown() override {
    delete owner;  // frees the dialogs it owns
    WindowTest::TearDown();
  }
  void ExpectCentredOnOwner(const TRect& bounds, const std::string& what) {
    EXPECT_TRUE(CentredOn(bounds, owner->BoundsRect())) << what;
  }
  TForm* owner = nullptr;
};

// The focused control's widget takes the key, as the keyboard would give it.
inline void PressKey(TCustomForm* dialog, Qt::Key key) {
  TWinControl* target = dialog->ActiveControl() ? dialog->ActiveControl() : dialog;
  QTest::keyClick(WidgetOf(target), key);
}

// The middle of a control on the screen, as the window system places it.
inline QPoint ScreenMiddle(TControl* c) {
  const QPoint middle(c->Width() / 2, c->Height() / 2);
  if (c->IsWindowed()) return WidgetOf(static_cast<TWinControl*>(c))->mapToGlobal(middle);
  return WidgetOf(c->Parent())->mapToGlobal(QPoint(c->Left(), c->Top()) + middle);
}

// Drops a combo box's list down with the mouse and takes entry `i` in it with
// the arrow keys and Enter, as the operator would.
inline void ChooseFromDroppedList(TWinControl* box, int i) {
  auto* q = static_cast<QComboBox*>(WidgetOf(box));
  winharness::Click(box);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return q->view()->isVisible(); })) << "dropped down";
  QAbstractItemView* list = q->view();
  for (int n = 0; n < 10 && list->currentIndex().row() != i; ++n)
    QTest::keyClick(list, list->currentIndex().row() < i ? Qt::Key_Down : Qt::Key_Up);
  ASSERT_EQ(list->currentIndex().row(), i);
  QTest::keyClick(list, Qt::Key_Return);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return !q->view()->isVisible(); })) << "closed up";
  winharness::Pump();
}

}  // namespace consoletest
