/*
 * Checks that a path yields an icon handle of the right size, that drawing it leaves the
 * background showing through, and that a missing file yields none. Handles obtained here are
 * destroyed by the test.
 */
#include "platform/visual/iconhandles.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/testsupport.h"

namespace {

TEST(ShellIcons, FilesAndFoldersHaveSmallAndLargeIconsDrawnWithTransparency) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir.path() / "plan.emf", "x");
  struct Case {
    String path;
    bool small;
    int side;
  } cases[] = {{dir.str() + "/plan.emf", true, 16}, {dir.str() + "/plan.emf", false, 32}, {dir.str(), true, 16}};
  for (const auto& c : cases) {
    HICON icon = ShellFileIcon(c.path, c.small);
    ASSERT_NE(icon, nullptr) << c.path;
    EXPECT_EQ(icon->Width(), c.side);
    EXPECT_EQ(icon->Height(), c.side);
    TBitmap bmp(40, 40);
    bmp.Canvas()->Brush()->SetColor(clFuchsia);
    bmp.Canvas()->FillRect(TRect{0, 0, 40, 40});
    // With width and height 0 the icon keeps its own size, so even the 32-pixel one ends at 34,
    // short of the pixel checked at 38.
    EXPECT_TRUE(DrawIconEx(bmp.Canvas(), 2, 2, icon, 0, 0, 0, nullptr, DI_NORMAL));
    int painted = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) painted += bmp.Canvas()->Pixels(x, y) != clFuchsia;
    EXPECT_GT(painted, c.side) << c.path;  // something drawn
    EXPECT_LT(painted, 40 * 40);
    EXPECT_EQ(bmp.Canvas()->Pixels(38, 38), clFuchsia);  // nothing outside
    EXPECT_TRUE(DestroyIcon(icon));
  }
  // Starts at 7 so that the 0 expected below must have been written by the call.
  WORD index = 7;
  HICON large = ExtractAssociatedIcon(nullptr, dir.str() + "/plan.emf", &index);
  ASSERT_NE(large, nullptr);
  EXPECT_EQ(large->Width(), 32);
  EXPECT_EQ(index, 0);
  DestroyIcon(large);
  EXPECT_EQ(ShellFileIcon(dir.str() + "/missing.emf", true), nullptr);
}

}  // namespace
