#pragma once
// A window's refusal as the operator meets it: a modal box with OK (the
// default and the cancel button), closed by the operator each time it is up
// and has the keyboard, by Enter, Escape or a click on OK.
#include <QApplication>
#include <QTest>
#include <QTimer>

#include "platform/visual/forms.h"
#include "platform/visual/stdctrls.h"
#include "tests/platform/winharness.h"
#include "tests/support/testsupport.h"

namespace refusalbox {

enum class Close { Enter, Escape, MouseOnOk };

inline const char* Name(Close c) {
  switch (c) {
    case Close::Enter: return "Enter";
    case Close::Escape: return "Escape";
    case Close::MouseOnOk: return "a click on OK";
  }
  return "?";
}

class Box {
public:
  Box() {
    form_ = new TForm(nullptr);
    form_->SetBounds(120, 120, 260, 110);
    form_->SetCaption("Vorlan Control");
    ok_ = winharness::Place<TButton>(form_, form_, 85, 60, 90, 25);
    ok_->SetCaption("OK");
    ok_->SetModalResult(mrOk);
    ok_->SetDefault(true);
    ok_->SetCancel(true);
    closer_.setInterval(10);
    QObject::connect(&closer_, &QTimer::timeout, [this] { CloseIt(); });
    closer_.start();
  }
  ~Box() {
    closer_.stop();
    delete form_;
  }
  Box(const Box&) = delete;
  Box& operator=(const Box&) = delete;

  // The refusal's box; returns once the operator closed it.
  void Show() {
    ++shown;
    form_->ShowModal();
  }
  bool Up() const { return form_->Modal(); }

  Close how = Close::Enter;
  int shown = 0;

private:
  void CloseIt() {
    if (busy_ || !form_->Modal() || !WidgetOf(form_)->isActiveWindow() || !ok_->Focused()) return;
    busy_ = true;
    switch (how) {
      case Close::Enter: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); break;
      case Close::Escape: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); break;
      case Close::MouseOnOk: winharness::Click(ok_); break;
    }
    busy_ = false;
  }
  TForm* form_ = nullptr;
  TButton* ok_ = nullptr;
  QTimer closer_;
  bool busy_ = false;
};

// Until no box is up and the window is active with the focus in it, and a
// few rounds more for anything that return sets off.
inline ::testing::AssertionResult UntilBack(const Box& box, TCustomForm* win) {
  const bool back = testsupport::PumpUntil([&] {
    QWidget* f = QApplication::focusWidget();
    return !box.Up() && WidgetOf(win)->isActiveWindow() && f && f->window() == WidgetOf(win);
  });
  winharness::Pump(10);
  if (back) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the window is not back with the focus";
}

}  // namespace refusalbox
