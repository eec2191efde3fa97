/*
 * Runs file searches over a temporary folder holding one entry of each kind and compares the names
 * and attributes that come back. A helper collects a whole search into a map, so the order of the
 * entries does not matter. The last checks step through a search by hand to see its size, time and
 * end codes.
 */
#include "platform/desktop/filesearch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "platform/desktop/shell.h"
#include "tests/support/testsupport.h"

namespace {

// A code other than 0 ends the loop, so a failed search looks like an empty one.
std::map<String, int> Search(const String& path, int attr) {
  std::map<String, int> found;
  TSearchRec r;
  for (int rc = FindFirst(path, attr, r); rc == 0; rc = FindNext(r)) found[r.Name] = r.Attr;
  FindClose(r);
  return found;
}

TEST(FileSearch, ListsFilesAndFoldersWithTheirAttributes) {
  testsupport::TempDir dir;
  auto p = dir.path();
  testsupport::WriteFile(p / "Plan.EMF", "12345");
  testsupport::WriteFile(p / "notes.txt", "");
  testsupport::WriteFile(p / ".hidden.emf", "");
  testsupport::WriteFile(p / "locked.emf", "");
  std::filesystem::permissions(p / "locked.emf", std::filesystem::perms::owner_read);
  std::filesystem::create_directory(p / "Sub.emf");
  std::filesystem::create_symlink(p / "notes.txt", p / "link.txt");
  ::mkfifo((p / "pipe").c_str(), 0600);
  bool root = ::geteuid() == 0;  // root may write anything

  auto any = Search(dir.str() + "/*.*", faAnyFile);
  std::map<String, int> want = {{".", faDirectory},
                                {"..", faDirectory},
                                {"Plan.EMF", 0},
                                {"notes.txt", 0},
                                {".hidden.emf", faHidden},
                                {"locked.emf", root ? 0 : faReadOnly},
                                {"Sub.emf", faDirectory},
                                {"link.txt", faSymLink},
                                {"pipe", faSysFile}};
  EXPECT_EQ(any, want);

  // Without the folder, hidden and system bits only plain entries come back;
  // the mask ignores letter case.
  auto plain = Search(dir.str() + "/*.emf", faReadOnly | faArchive);
  // A plain file comes back although neither asked bit is set on it; the hidden file and the
  // folder match the mask but are left out.
  EXPECT_EQ(plain, (std::map<String, int>{{"Plan.EMF", 0}, {"locked.emf", root ? 0 : faReadOnly}}));
  EXPECT_EQ(Search(dir.str() + "/*.emf", faDirectory).count("Sub.emf"), 1u);

  TSearchRec r;
  ASSERT_EQ(FindFirst(dir.str() + "/plan.emf", faAnyFile, r), 0);
  EXPECT_EQ(r.Size, 5);
  EXPECT_GT(r.Time, EncodeDateTime(2020, 1, 1, 0, 0, 0, 0));
  EXPECT_EQ(FindNext(r), ERROR_NO_MORE_FILES);
  FindClose(r);
  // No match in an existing folder answers 2, a missing folder 3.
  EXPECT_EQ(FindFirst(dir.str() + "/*.wmf", faAnyFile, r), 2);
  EXPECT_EQ(FindFirst(dir.str() + "/missing/*.*", faAnyFile, r), 3);
}

}  // namespace
