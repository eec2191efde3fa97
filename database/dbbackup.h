#pragma once
// Backup and restore of one database folder D.
#include "platform/runtime/classes.h"

#include "utilities/UtFileOp.h"

namespace dbfolders {

// Backup and restore take D's own files: its plain files, never a journal of
// the table engine, nor a name of the folders and working files of backup,
// restore and upgrades, nor a name that is a subfolder of D. Both lock every
// table first and refuse while another connection has one in use, or
// while a journal left by a stopped writer cannot be played back.

// Copies D's own files into a new backup, checks every table of the copy,
// and puts it in the place of the old one in one step. The copy of the
// tables from before a restore goes with it. False with the reason in
// `error` (a damaged table named); the backup in force is kept then.
// `notKnownOnDisk`, when given, tells a failure where the new backup was put
// in place but not known on disk: then the old and the new copy are both
// kept, and the next recovery keeps the one under the backup's name.
bool BackupDatabaseFolder(TUtFileOperation& op, const String& folder, String& error,
                          bool* notKnownOnDisk = nullptr);

// The backup's files are gathered and checked beside D's before any file of
// D is replaced; files that the backup lacks stay. The replaced files are
// kept in D + "/BeforeRestore" until the next backup.
enum class TRestoreResult {
  Restored,
  Damaged,     // the backup is not whole: D is unchanged
  Failed,      // D is unchanged
  Unfinished,  // stopped after its point of no return: a recovery finishes it
  // Its point of no return was passed but not known on disk: a recovery
  // finishes it or takes it back, as it finds the folder.
  NotKnown,
};
TRestoreResult RestoreDatabaseFolder(TUtFileOperation& op, const String& folder, String& error);

}  // namespace dbfolders

using dbfolders::BackupDatabaseFolder;
using dbfolders::RestoreDatabaseFolder;
using dbfolders::TRestoreResult;
