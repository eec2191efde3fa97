#pragma once
// A restore the program proved and marked and then could not move in (every
// move refused): left under `as`, "Restore.ready" as it stops or
// "Restore.undo" as a take-back stopped before it wrote anything back.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "database/dbfolders.h"
#include "platform/os/exchange.h"

namespace testsupport {

inline void LeaveMarkedRestore(const std::filesystem::path& d, const char* as = "Restore.ready",
                               bool backUpFirst = false) {
  TUtFileOperation op;
  op.Options = {foFilesOnly, foNoConfirmation, foSimpleProgress, foSilent};
  String error;
  if (backUpFirst) {
    ASSERT_TRUE(BackupDatabaseFolder(op, d.string(), error)) << error;
  }
  exchange::testing::SetRenameFault([](const String& from, const String& to) {
    return from.find("/Restore.ready/") != String::npos || to.find("Restore.undo") != String::npos ? EIO : 0;
  });
  EXPECT_EQ(RestoreDatabaseFolder(op, d.string(), error), TRestoreResult::Unfinished) << error;
  exchange::testing::SetRenameFault(nullptr);
  if (String(as) != "Restore.ready") std::filesystem::rename(d / "Restore.ready", d / as);
}

}  // namespace testsupport
