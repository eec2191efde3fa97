// The restore's markers as the recovery reads them: which lists prove their
// folder's content and which prove nothing, with the lists earlier releases
// wrote read as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "database/dbmarkers.h"
#include "tests/support/testsupport.h"

namespace fs = std::filesystem;
using dbfolders::TContentList;
using dbfolders::TListState;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

const char* StateName(TListState s) {
  switch (s) {
    case TListState::Absent: return "absent";
    case TListState::NoList: return "no list";
    case TListState::Damaged: return "damaged";
    case TListState::Listed: return "listed";
  }
  return "?";
}

// A folder of no file listed as the program lists it proves that it held
// none: a restore into a database folder without tables can be finished or
// taken back. A marker without a list proves nothing.
TEST(ContentList, AListOfNoFileIsToldApartFromAMarkerWithoutAList) {
  testsupport::TempDir dir;
  TContentList none;
  String error;
  ASSERT_TRUE(TContentList::Of({}, none, error)) << error;
  WriteFile(dir.path() / "listed/BR", none.Text());
  WriteFile(dir.path() / "bare/BR", "");
  const TContentList listed = TContentList::Read(dir.path() / "listed", "BR");
  EXPECT_EQ(listed.State(), TListState::Listed);
  EXPECT_TRUE(listed.Proves());
  EXPECT_TRUE(listed.Files().empty());
  const TContentList bare = TContentList::Read(dir.path() / "bare", "BR");
  EXPECT_EQ(bare.State(), TListState::NoList);
  EXPECT_FALSE(bare.Proves());
}

// Written and read back: each file by its name, size and digest, found in
// its own spelling and, for a move onto D's namesake, in another case.
TEST(ContentList, WrittenAndReadBackFindsEachFile) {
  testsupport::TempDir dir;
  WriteFile(dir.path() / "Delegate.DB", "delegates");
  WriteFile(dir.path() / "Seating.DB", "");
  TContentList list;
  String error;
  ASSERT_TRUE(TContentList::Of({dir.path() / "Delegate.DB", dir.path() / "Seating.DB"}, list, error)) << error;
  WriteFile(dir.path() / "RR", list.Text());
  const TContentList read = TContentList::Read(dir.path(), "RR");
  ASSERT_TRUE(read.Proves());
  ASSERT_EQ(read.Files().size(), 2u);
  EXPECT_TRUE(read.Lists("Delegate.DB"));
  EXPECT_FALSE(read.Lists("delegate.db")) << "listed in one spelling";
  const dbfolders::ListedFile* found = read.Find("delegate.db");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->size, 9u);
  EXPECT_TRUE(dbfolders::IsListedContent(dir.path() / "Delegate.DB", *found));
  WriteFile(dir.path() / "Delegate.DB", "delegatez");
  EXPECT_FALSE(dbfolders::IsListedContent(dir.path() / "Delegate.DB", *found)) << "same size, other bytes";
  EXPECT_EQ(read.Find("Region.db"), nullptr);
}

// What each marker proves. An earlier release wrote its lists without a
// head and an empty marker for a folder of no file: read as they were.
TEST(ContentList, EachMarkerProvesOnlyAWholeList) {
  const struct {
    const char* what;
    const char* content;  // null: no marker
    TListState state;
    size_t files;
  } cases[] = {
      {"no marker", nullptr, TListState::Absent, 0},
      {"an empty marker (by hand, or an earlier release's)", "", TListState::NoList, 0},
      {"an earlier release's list", "Delegate.DB\t9\t123\nSeating.DB\t0\t456\n", TListState::Listed, 2},
      {"an earlier release's list without its last line break", "Delegate.DB\t9\t123", TListState::Listed, 1},
      {"the program's list", ".list\t2\nDelegate.DB\t9\t123\nSeating.DB\t0\t456\n", TListState::Listed, 2},
      {"a list cut short of its head's count", ".list\t2\nDelegate.DB\t9\t123\n", TListState::Damaged, 0},
      {"a list longer than its head's count", ".list\t0\nDelegate.DB\t9\t123\n", TListState::Damaged, 0},
      {"a head without a count", ".list\t\n", TListState::Damaged, 0},
      {"a head not first", "Delegate.DB\t9\t123\n.list\t1\n", TListState::Damaged, 0},
      {"a line that is no entry", ".list\t1\nDelegate.DB 9 123\n", TListState::Damaged, 0},
      {"a size that is no number", "Delegate.DB\tnine\t123\n", TListState::Damaged, 0},
      {"a line break alone", "\n", TListState::Damaged, 0},
      {"a name leading out of the folder", "../Delegate.DB\t9\t123\n", TListState::Damaged, 0},
      {"a name in a subfolder", ".list\t1\nOlder/Delegate.DB\t9\t123\n", TListState::Damaged, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir dir;
    if (c.content) WriteFile(dir.path() / "RR", c.content);
    const TContentList read = TContentList::Read(dir.path(), "RR");
    EXPECT_EQ(read.State(), c.state) << StateName(read.State());
    EXPECT_EQ(read.Proves(), c.state == TListState::Listed);
    EXPECT_EQ(read.Files().size(), c.files);
  }
}

// A marker that is no plain file, or one in a folder that is a link, is
// none: what stands under its name is the operator's.
TEST(ContentList, AMarkerThatIsNoFileIsAbsent) {
  testsupport::TempDir dir;
  TContentList none;
  String error;
  ASSERT_TRUE(TContentList::Of({}, none, error));
  fs::create_directories(dir.path() / "folder/RR");
  WriteFile(dir.path() / "real/RR", none.Text());
  fs::create_directories(dir.path() / "linked");
  fs::create_symlink(dir.path() / "real/RR", dir.path() / "linked/RR");
  fs::create_directory_symlink(dir.path() / "real", dir.path() / "link");
  for (const char* folder : {"folder", "linked", "link"}) {
    SCOPED_TRACE(folder);
    EXPECT_EQ(TContentList::Read(dir.path() / folder, "RR").State(), TListState::Absent);
  }
  EXPECT_EQ(TContentList::Read(dir.path() / "real", "RR").State(), TListState::Listed);
}

}  // namespace
