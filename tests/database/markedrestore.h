#pragma once
// A restore the program proved and marked and then could not move in (every
// move refused): left under `as`, "Restore.ready" as it stops or
// "Restore.undo" as a take-back stopped before it wrote anything back.
//
// With `backUpFirst` the backup is made here, of a database whose
// Notes.txt then changes and whose Restored.txt then goes: the restore
// brings Restored.txt ("brought by the restore"; left in the working
// folder) and had moved the backup's Notes.txt in before it stopped, so a
// take-back has a file to write back.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>

#include "database/dbfolders.h"
#include "database/dbbackup.h"
#include "platform/os/durable.h"
#include "tests/support/testsupport.h"

namespace testsupport {

inline void LeaveMarkedRestore(const std::filesystem::path& d, const char* as = "Restore.ready",
                               bool backUpFirst = false) {
  TUtFileOperation op;
  op.Options = {foFilesOnly, foNoConfirmation, foSimpleProgress, foSilent};
  String error;
  if (backUpFirst) {
    WriteFile(d / "Notes.txt", "as backed up");
    WriteFile(d / "Restored.txt", "brought by the restore");
    ASSERT_TRUE(BackupDatabaseFolder(op, d.string(), error)) << error;
    WriteFile(d / "Notes.txt", "written since");
    std::filesystem::remove(d / "Restored.txt");
  }
  durable::testing::SetRenameFault([](const String& from, const String& to) {
    return from.find("/Restore.ready/") != String::npos || to.find("Restore.undo") != String::npos ? EIO : 0;
  });
  EXPECT_EQ(RestoreDatabaseFolder(op, d.string(), error), TRestoreResult::Unfinished) << error;
  durable::testing::SetRenameFault(nullptr);
  if (backUpFirst) std::filesystem::rename(d / "Restore.ready/Notes.txt", d / "Notes.txt");
  if (String(as) != "Restore.ready") std::filesystem::rename(d / "Restore.ready", d / as);
}

// A list edited by hand with its head counting its entries again.
inline String Recounted(const String& list) {
  String entries, line;
  size_t count = 0;
  std::istringstream in(list);
  while (std::getline(in, line))
    if (line.rfind(".list\t", 0) != 0) {
      entries += line + "\n";
      ++count;
    }
  return ".list\t" + std::to_string(count) + "\n" + entries;
}

// A marker's list made to hold a file as it is now: what the program would
// have written had the file been so when it listed it.
inline void Relist(const std::filesystem::path& marker, const std::filesystem::path& file) {
  const String bytes = ReadFile(file);
  std::uint64_t digest = 14695981039346656037ull;
  for (char c : bytes) digest = (digest ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  const String name = file.filename().string();
  String list, line;
  std::istringstream in(ReadFile(marker));
  bool found = false;
  while (std::getline(in, line)) {
    if (line.rfind(name + "\t", 0) == 0) {
      line = name + "\t" + std::to_string(bytes.size()) + "\t" + std::to_string(digest);
      found = true;
    }
    list += line + "\n";
  }
  if (!found) list += name + "\t" + std::to_string(bytes.size()) + "\t" + std::to_string(digest) + "\n";
  WriteFile(marker, Recounted(list));
}

// A marker's list made to leave a file out, as if the folder never held it.
inline void Unlist(const std::filesystem::path& marker, const String& name) {
  String list = ReadFile(marker);
  const size_t at = list.find(name + "\t");
  ASSERT_NE(at, String::npos) << name;
  list.erase(at, list.find('\n', at) + 1 - at);
  WriteFile(marker, Recounted(list));
}

}  // namespace testsupport
