#include "platform/os/identity.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/testsupport.h"

namespace fs = std::filesystem;

namespace {

// One folder under every spelling and through a link; a folder that a
// spelling only looks like (a link's "..", a sibling) is another.
TEST(FileIdentity, AFolderIsItselfHoweverItIsReached) {
  testsupport::TempDir dir;
  fs::create_directories(dir.path() / "root/DB_1");
  fs::create_directories(dir.path() / "elsewhere/T");
  fs::create_directories(dir.path() / "elsewhere/DB_1");
  fs::create_directory_symlink(dir.path() / "elsewhere/T", dir.path() / "root/DB_X");
  fs::create_directory_symlink(dir.path() / "root/DB_1", dir.path() / "root/DB_L");
  const auto db1 = FileIdentity((dir.path() / "root/DB_1").string());
  ASSERT_TRUE(db1);
  EXPECT_EQ(FileIdentity((dir.path() / "root/DB_1/").string()), db1);
  EXPECT_EQ(FileIdentity((dir.path() / "root/./DB_1").string()), db1);
  EXPECT_EQ(FileIdentity((dir.path() / "root/DB_L").string()), db1);
  // The link's ".." is taken where the link leads, not where it lies.
  const auto through = FileIdentity((dir.path() / "root/DB_X/../DB_1").string());
  ASSERT_TRUE(through);
  EXPECT_NE(through, db1);
  EXPECT_EQ(through, FileIdentity((dir.path() / "elsewhere/DB_1").string()));
  EXPECT_FALSE(FileIdentity((dir.path() / "root/DB_2").string()));
  EXPECT_FALSE(FileIdentity(String()));
}

}  // namespace
