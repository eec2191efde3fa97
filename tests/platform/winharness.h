#pragma once
// Helpers for window tests: show forms headless, drive them with synthetic
// input, and record exceptions that reach the application's barrier.
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/visual/controls.h"
#include "platform/visual/forms.h"
#include "platform/visual/graphics_qt.h"
#include "platform/visual/qt_access.h"

namespace winharness {

// Records what reaches the exception barrier during a test.
class WindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application->OnException = [this](TObject*, const Exception& e) { exceptions.push_back(e.Message()); };
  }
  void TearDown() override {
    Application->ProcessMessages();
    Application->OnException = nullptr;
  }
  std::vector<std::string> exceptions;
};

// A window test with one form (not shown until the test shows it).
class FormTest : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    form = new TForm(nullptr);
    form->SetBounds(10, 10, 400, 300);
  }
  void TearDown() override {
    delete form;
    WindowTest::TearDown();
  }
  TForm* form = nullptr;
};

// Makes a control owned by owner on parent with the given bounds.
template <class T>
T* Place(TComponent* owner, TWinControl* parent, int left, int top, int width, int height) {
  auto* c = new T(owner);
  c->SetParent(parent);
  c->SetBounds(left, top, width, height);
  return c;
}

inline void Pump(int rounds = 3) {
  for (int i = 0; i < rounds; ++i) Application->ProcessMessages();
}

// Shows the form and waits until it is exposed and active.
inline void ShowAndWait(TCustomForm* f) {
  f->Show();
  QWidget* w = WidgetOf(f);
  (void)QTest::qWaitForWindowExposed(w, 2000);
  w->activateWindow();
  (void)QTest::qWaitForWindowActive(w, 2000);
  Pump();
}

inline QPoint CenterOf(TControl* c) {
  TPoint p = c->ClientToScreen(Point(c->Width() / 2, c->Height() / 2));
  return QPoint(p.X, p.Y);
}

// The widget under a control (the control's own, or its parent's for a
// graphic control) and the control's centre in that widget's coordinates.
inline std::pair<QWidget*, QPoint> Target(TControl* c, TPoint local) {
  TWinControl* w = c->IsWindowed() ? static_cast<TWinControl*>(c) : c->Parent();
  TPoint s = c->ClientToScreen(local);
  QPoint p = WidgetOf(w)->mapFromGlobal(QPoint(s.X, s.Y));
  return {WidgetOf(w), p};
}

inline void Click(TControl* c, Qt::MouseButton b = Qt::LeftButton) {
  auto [w, p] = Target(c, Point(c->Width() / 2, c->Height() / 2));
  QTest::mouseClick(w, b, Qt::NoModifier, p);
}

inline void MoveTo(TControl* c, TPoint local) {
  auto [w, p] = Target(c, local);
  QTest::mouseMove(w, p);
}

inline void Key(TWinControl* c, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
  QTest::keyClick(WidgetOf(c), k, m);
}

// Types a UTF-8 text key by key into the control as the operator would:
// the control takes the focus and each character goes to the widget that has
// it (the edit part of a combo box).
inline void TypeInto(TWinControl* c, const char* utf8) {
  c->SetFocus();
  Pump();
  QWidget* target = QApplication::focusWidget();
  if (!target) target = WidgetOf(c);
  // Each character as the key that types it, with its text: the toolkit's
  // own typing helper knows ASCII only.
  for (QChar ch : QString::fromUtf8(utf8)) {
    const auto key = static_cast<Qt::Key>(ch.toUpper().unicode());
    QTest::sendKeyEvent(QTest::Press, target, key, QString(ch), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, target, key, QString(ch), Qt::NoModifier);
  }
  Pump();
}

// The words the Swedish typing tables type.
inline const char* const kSwedishWords[] = {"Övriga frågor", "Åsa Ärlig", "Pär Öhrn: åäö ÅÄÖ"};

inline QImage Grab(TWinControl* c) { return PaintToImage(c).convertToFormat(QImage::Format_RGB32); }

inline TColor PixelAt(const QImage& img, int x, int y) { return QRgbToColor(img.pixel(x, y)); }

}  // namespace winharness
