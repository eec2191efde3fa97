// A named cursor drawn by the layer loads from the resources by its name.
#include "platform/visual/cursorshapes.h"

#include <QCursor>
#include <QPixmap>

#include "platform/visual/controls_host.h"
#include "tests/platform/winharness.h"

TEST(CursorShapes, ANamedCursorLoadsByNameWithItsPictureAndHotSpot) {
  RegisterCursorShape("TESTS_COLMOVE_CURSOR", csMoveColumn);
  RegisterCursorShape("TESTS_HAND_CURSOR", csPointingHand);
  HCURSOR move = LoadCursor(nullptr, "TESTS_COLMOVE_CURSOR");
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(LoadCursor(nullptr, "TESTS_COLMOVE_CURSOR"), move);  // loaded once
  EXPECT_EQ(LoadCursor(nullptr, "TESTS_NO_SUCH_CURSOR"), nullptr);
  // Installed under an index of its own, it is what that index shows.
  SetScreenCursor(26001, move);
  EXPECT_EQ(CursorHandle(26001), move);
  QCursor c = CursorOf(26001);
  QImage img = c.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(img.size(), QSize(32, 32));
  EXPECT_EQ(c.hotSpot(), QPoint(16, 16));
  EXPECT_EQ(qAlpha(img.pixel(1, 1)), 0);                 // the corner is clear
  EXPECT_EQ(img.pixel(16, 8) | 0xFF000000u, 0xFFFFFFFFu);  // the bar is white
  SetScreenCursor(26002, LoadCursor(nullptr, "TESTS_HAND_CURSOR"));
  EXPECT_EQ(CursorOf(26002).hotSpot(), QPoint(11, 2));
  SetScreenCursor(26001, nullptr);
  SetScreenCursor(26002, nullptr);
}
