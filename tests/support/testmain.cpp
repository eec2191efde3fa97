// Test main: a Qt application on the offscreen platform, so that every test
// program can create windows and grab them headless; a program that links no
// window library runs on a core application instead.
#ifdef VR_TEST_CORE_APPLICATION
#include <QCoreApplication>
#else
#include <QApplication>
#include <memory>

#include "platform/visual/eventbarrier.h"
#endif
#include <gtest/gtest.h>
#include <cstdlib>

int main(int argc, char** argv) {
#ifdef VR_TEST_CORE_APPLICATION
  QCoreApplication app(argc, argv);
#else
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // The layer's own, so an exception out of a handler meets its barrier.
  MakeToolkitApplication(argc, argv);
  std::unique_ptr<QCoreApplication> app(QCoreApplication::instance());
#endif
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
