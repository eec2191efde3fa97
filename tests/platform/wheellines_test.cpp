#include "platform/visual/wheellines.h"

#include <QApplication>
#include <gtest/gtest.h>

// The desktop's setting, whatever it is set to.
TEST(WheelLines, FollowTheDesktopSetting) {
  const int saved = QApplication::wheelScrollLines();
  QApplication::setWheelScrollLines(5);
  EXPECT_EQ(WheelScrollLines(), 5);
  QApplication::setWheelScrollLines(saved);
  EXPECT_EQ(WheelScrollLines(), saved);
}
