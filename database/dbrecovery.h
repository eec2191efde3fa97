#pragma once
// The recovery of a database folder D: what a backup or restore stopped
// half-way (a crash, a kill, a power cut, a failed step) left in D is
// finished, taken back or left for the operator, row by row of the table
// in docs/folder-states.md.
#include <filesystem>
#include <functional>
#include <vector>

#include "database/dbmarkers.h"
#include "platform/runtime/classes.h"

namespace dbfolders {

// What a recovery of a database folder came to.
enum class TRecoveryState {
  Clean,       // nothing was left to finish, or only what no table depends on
  Finished,    // a restore was finished: the backup's tables are in force
  TakenBack,   // a restore was taken back: the tables from before it are in force
  Unfinished,  // stopped by an error a later start may not meet; the database stays shut
  Left,        // stopped where only the operator's hand helps; no start finishes it
  NotInRoot,   // the list's line leads to no folder directly in the root: no folder
               // of the program's, never recovered; `error` is the whole text
};

struct TRecoveryResult {
  TRecoveryState state = TRecoveryState::Clean;
  // What it did to a restore it found (Finished, TakenBack, else Clean):
  // done also when a later step then stopped the recovery.
  TRecoveryState restore = TRecoveryState::Clean;
  // The text for the operator of what it did to the restore (a restore
  // finished or taken back changes every table), naming the database and
  // the files it left; empty when it did nothing to one.
  String told;
  // Why it stopped (Unfinished, Left), or why a restore it found had to be
  // taken back.
  String error;
  // The files of the folder it left that were none of the restore's.
  std::vector<String> strays;
  // A restore it found could not be finished (a move failed) and was taken
  // back: `error` says why.
  bool finishFailed = false;
  // The folder is as a finished recovery leaves it: the database may open.
  bool Done() const {
    return state == TRecoveryState::Clean || state == TRecoveryState::Finished || state == TRecoveryState::TakenBack;
  }
};

// The row of docs/folder-states.md's table a database folder is in: what
// its recovery acts on next. The rows after Clean are in the recovery's
// order, each row's steps taking D to a later one or to Clean. A row is
// told from the names and markers alone; whether a proven restore's
// content and D are as its lists say is the recovery's check of that row.
enum class TFolderRow {
  Clean,             // no working folder: the backup in force or none, a kept BeforeRestore
  TableIsLink,       // a table that is a link: left and named, nothing changed
  NameTaken,         // a file or link under a working folder's name: left and named
  MarkerNotFile,     // a marker that is no plain file: left and named
  TwoRestores,       // more than one of Restore.tmp, Restore.ready, Restore.undo: left and named
  UndoUnproven,      // Restore.undo without its lists (RR, BeforeRestore/BR): left and named
  Undo,              // Restore.undo with its lists: taken back when its content and D are as listed
  Gathering,         // Restore.tmp: discarded, it changed nothing
  ReadyUnread,       // a marked Restore.ready that cannot be listed: stopped, nothing changed
  ReadyUnproven,     // Restore.ready without its lists, or with files left and no copy from before:
                     // left and named
  Ready,             // Restore.ready with its lists: finished when its content and D are as listed,
                     // or taken back when a move fails
  ReadyMovedIn,      // Restore.ready holding only its marker: every file moved in, the discard left
  BackupPlaceTaken,  // a file or link under the backup's name: the backups beside it are left
  BackupAside,       // Backup.new or Backup.old: put in place of a backup not whole, else discarded
};

struct TFolderState {
  TFolderRow row = TFolderRow::Clean;
  // The working folder, marker or table the row is about.
  String at;
  // What the classification read of a restore's working folder: the row's
  // steps act on these and never read the proof again. `restored` is RR's
  // list (Undo, Gathering, Ready, ReadyMovedIn); `before` BR's list of the
  // copy from before, the working folder's (Undo, Ready) or, once it has
  // taken its place, D's (ReadyMovedIn); `files` Restore.ready's own files
  // (Ready, ReadyMovedIn).
  TContentList restored, before;
  std::vector<std::filesystem::path> files;
  // ReadyUnread: the system's reason, for the operator.
  String unread;
  // The recovery stops on it before any step, removing no discard either.
  bool StopsBeforeAnyStep() const { return NeedsHand() || row == TFolderRow::ReadyUnread; }
  // Of those, the rows only the operator's hand settles; a folder that
  // could not be read a later start may read.
  bool NeedsHand() const {
    return row == TFolderRow::TableIsLink || row == TFolderRow::NameTaken || row == TFolderRow::MarkerNotFile ||
           row == TFolderRow::TwoRestores || row == TFolderRow::UndoUnproven || row == TFolderRow::ReadyUnproven;
  }
};

// The row of the database folder `d`; what is under a discard name is not
// looked at (any recovery that goes on removes it).
TFolderState ClassifyDatabaseFolder(const std::filesystem::path& d);

// Finishes a restore or backup that was stopped half-way (a crash, a kill),
// or undoes one that had not reached its point of no return or cannot be
// finished. A working folder is acted on only when it carries its proof
// (docs/folder-states.md); a table of the database is removed or replaced
// only by a proven copy. What cannot be proven is left as it is and named
// (Left). With `isListed` (whether a folder is a listed database) an older
// release's database taken aside beside the folder takes its name back.
// The texts name the database `name`. Before any step the folder must be
// as the restore's markers allow: a file changed or gone since is never
// written over. A recovery that leaves a working folder behind did not
// finish.
// With `operatorsOwn` what it settles was the operator's own restore or
// backup of this run, told as theirs, not as an interrupted one.
TRecoveryResult RecoverDatabaseFolder(const String& folder, const std::function<bool(const String&)>& isListed = {},
                                      const String& name = {}, bool operatorsOwn = false);

// The folders beside D named like an older release's leftovers (D.old,
// D.restore) that are no listed database: each named in a text for the
// operator. They may be the operator's own copies and are never touched.
std::vector<String> UnlistedSiblings(const String& folder, const std::function<bool(const String&)>& isListed);

// Names in a database folder that look like the program's working names
// but are spelt otherwise: each named in a text for the operator. They are
// the operator's and are never acted on.
std::vector<String> OtherSpellings(const String& folder);

// The recovery of D's own working folders, without the older release's
// siblings and the table locks (the caller holds them).
TRecoveryResult RecoverWorkingFolders(const std::filesystem::path& d, const String& database = {},
                                      bool operatorsOwn = false);
// The recovery a backup or a restore runs first: true when it left D ready
// for the work (clean, or a restore finished or taken back from
// Restore.undo), else false with the reason in `error` (a restore it had to
// take back from Restore.ready is told as that).
bool ReadyForWork(const std::filesystem::path& d, String& error);
// The steps a restore shares with the recovery, on the lists it proved:
// `files` Restore.ready's own files, `restored` and `before` its markers'
// lists (RR, BeforeRestore/BR).
enum class TFinish {
  Done,       // every file in D as `restored` lists it, the copy from before in D's BeforeRestore
  Failed,     // a step failed: the restore is to be taken back
  NotOnDisk,  // a step told done that the disk does not show: stopped, Restore.ready kept
};
TFinish FinishRestore(const std::filesystem::path& d, const std::vector<std::filesystem::path>& files,
                      const TContentList& restored, String& error);
bool DiscardDone(const std::filesystem::path& p, int said, String& error);
bool TakeBackRestore(const std::filesystem::path& d, const TContentList& restored, const TContentList& before,
                     const String& why, std::vector<String>& strays, String& error);

}  // namespace dbfolders

using dbfolders::ClassifyDatabaseFolder;
using dbfolders::OtherSpellings;
using dbfolders::TFolderRow;
using dbfolders::TFolderState;
using dbfolders::TRecoveryResult;
using dbfolders::TRecoveryState;
using dbfolders::RecoverDatabaseFolder;
using dbfolders::UnlistedSiblings;
