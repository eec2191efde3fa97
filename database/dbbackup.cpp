#include "database/dbbackup.h"

#include <filesystem>

#include "database/dbmarkers.h"
#include "database/dbrecovery.h"
#include "database/dbworkfolders.h"
#include "platform/data/db.h"
#include "platform/data/tablelock.h"
#include "platform/os/durable.h"

namespace fs = std::filesystem;

namespace dbfolders {

namespace {

// Puts `fresh` in the place of `target`. Where the file system cannot swap
// two paths in one step (network shares, some user-space file systems) the
// target first goes to `aside` and then `fresh` takes its name; when that
// second rename fails the target takes its name back, and a recovery that
// finds the target missing takes `aside` back. A step not known on disk
// stops it there, NotKnownOnDisk: either copy may be the one in force.
TDiskOutcome PutInPlace(const fs::path& fresh, const fs::path& target, const fs::path& aside, String& error) {
  Step();
  const TDiskResult swapped = durable::Exchange(fresh.string(), target.string());
  if (swapped.Done()) return TDiskOutcome::Done;
  if (swapped.NotKnownOnDisk()) {
    error = swapped.reason;
    return swapped.outcome;
  }
  if (!durable::ExchangeUnsupported(swapped.error)) {
    error = Said(kCannotMoveWork, SystemReason(swapped.error));
    return TDiskOutcome::Unchanged;
  }
  TDiskOutcome outcome = TDiskOutcome::Unchanged;
  if (!Discard(aside, error)) return TDiskOutcome::Unchanged;
  if (!Move(target, aside, error, &outcome)) return outcome;
  if (Move(fresh, target, error, &outcome)) return TDiskOutcome::Done;
  if (outcome != TDiskOutcome::Unchanged) return outcome;
  // The backup in force goes back under its name (where it cannot, the
  // recovery takes it back from aside).
  String ignored;
  if (!Move(aside, target, ignored, &outcome) && outcome != TDiskOutcome::Unchanged) return outcome;
  return TDiskOutcome::Unchanged;
}

}  // namespace

bool BackupDatabaseFolder(TUtFileOperation& op, const String& folder, String& error, bool* notKnownOnDisk) {
  if (notKnownOnDisk) *notKnownOnDisk = false;
  const fs::path d(folder), backup = d / kBackup, fresh = d / kBackupNew, aside = d / kBackupOld;
  // No other connection may read or write a table while it is copied, nor
  // while the recovery replaces it: locked first, so that no writer leaves
  // a journal beside a table the recovery then replaces. What the recovery
  // brought in is locked after it.
  TTableFileLocks locks;
  if (!LockTables(d, locks, error) || !ReadyForWork(d, error) || !LockTables(d, locks, error))
    return false;
  if (Exists(backup) && !IsFolder(backup)) {
    error = IsPlainFile(backup) ? Said(kBackupPlaceTaken, backup.filename().string())
                                : Said3(kThingInBackupPlace, KindOf(backup), backup.filename().string());
    return false;
  }
  // A table that is a link is not one of D's own files: the copy would
  // lack it, and its check would call it missing.
  if (!NoTableIsLink(d, error)) return false;
  // Only a folder this backup made is removed: the recovery has cleared the
  // name before, so anything else there is the operator's. The new copy
  // stays when it is whole and the backup in force is not: the recovery
  // then puts it in place.
  bool made = false;
  auto fail = [&] {
    String ignored;
    if (made && (!IsWhole(fresh) || IsWhole(backup))) Discard(fresh, ignored);
    return false;
  };
  std::vector<fs::path> files;
  if (!OwnFiles(d, files, error, d)) return false;
  if (!CopyFiles(op, files, fresh, error, &made)) return fail();
  // The copy is checked before it replaces the backup in force: a damaged
  // table would otherwise take the place of the only good copy.
  String why;
  if (!CheckDatabaseTables(fresh.string(), why)) {
    error = Said(kCopyNotWhole, why);
    return fail();
  }
  if (!Mark(fresh, kMarker, error)) return fail();
  // After a crash the old backup or the new one is in force, whole. Where
  // it is not known which, both stay for the recovery, which keeps the one
  // under the backup's name.
  TDiskOutcome placed = TDiskOutcome::Done;
  if (Exists(backup)) {
    placed = PutInPlace(fresh, backup, aside, error);
  } else if (!Move(fresh, backup, error, &placed) && placed == TDiskOutcome::Done) {
    placed = TDiskOutcome::Unchanged;
  }
  if (NotKnownOnDisk(placed)) {
    if (notKnownOnDisk) *notKnownOnDisk = true;
    return false;
  }
  if (placed != TDiskOutcome::Done) return fail();
  // The replaced backup, and the tables kept from before the last restore,
  // are not needed any more; a later recovery removes what stays.
  String ignored;
  Discard(fresh, ignored);
  Discard(aside, ignored);
  Discard(d / kBeforeRestore, ignored);
  return true;
}

TRestoreResult RestoreDatabaseFolder(TUtFileOperation& op, const String& folder, String& error) {
  const fs::path d(folder), backup = d / kBackup, gathering = d / kGathering;
  // No other connection may have a table open while it is replaced: what it
  // wrote would go into a file no longer in the folder. Locked before the
  // recovery too, which may replace tables itself.
  TTableFileLocks locks;
  if (!LockTables(d, locks, error) || !ReadyForWork(d, error) || !LockTables(d, locks, error))
    return TRestoreResult::Failed;
  // A link under the backup's name is the operator's, whatever it leads to.
  if (Exists(backup) && !IsFolder(backup)) {
    error = Said3(kThingInBackupPlace, KindOf(backup), backup.filename().string());
    return TRestoreResult::Failed;
  }
  if (!IsWhole(backup)) {
    error = Said(kBackupNotWhole);
    return TRestoreResult::Damaged;
  }
  bool made = false;
  auto fail = [&](TRestoreResult result) {
    String ignored;
    if (made) Discard(gathering, ignored);
    return result;
  };
  std::vector<fs::path> restored;
  if (!OwnFiles(backup, restored, error, d) || !CopyFiles(op, restored, gathering, error, &made))
    return fail(TRestoreResult::Failed);
  // Files the backup lacks stay in the database folder, so only the
  // backup's own tables are checked: it must hold every one, whole.
  if (!CheckDatabaseTables(gathering.string(), error)) return fail(TRestoreResult::Damaged);
  // Every file it replaces must be a plain file or absent, checked before
  // anything is replaced.
  for (const fs::path& f : restored) {
    const fs::path target = FindTableFile(d.string(), f.filename().string());
    std::error_code ec;
    if (Exists(target) && !fs::is_regular_file(fs::symlink_status(target, ec))) {
      error = IsFolder(target) ? Said(kFolderInFilesPlace, f.filename().string())
                               : Said3(kThingInFilesPlace, f.filename().string(), KindOf(target));
      return fail(TRestoreResult::Failed);
    }
  }
  // The markers list what they prove, so that a copy changed later (by a
  // disk or a hand) is never moved in nor written back.
  std::vector<fs::path> copies, current, kept;
  for (const fs::path& f : restored) copies.push_back(gathering / f.filename());
  TContentList gathered, before;
  if (!TContentList::Of(copies, gathered, error) ||
      !OwnFiles(d, current, error, d) || !CopyFiles(op, current, gathering / kBeforeRestore, error))
    return fail(TRestoreResult::Failed);
  for (const fs::path& f : current) kept.push_back(gathering / kBeforeRestore / f.filename());
  if (!TContentList::Of(kept, before, error) ||
      !Mark(gathering / kBeforeRestore, kBeforeMarker, error, before.Text()) ||
      !Mark(gathering, kRestoreMarker, error, gathered.Text()))
    return fail(TRestoreResult::Failed);
  // The point of no return. A rename not known on disk may be undone or
  // made by a power cut: the next recovery finishes the restore or
  // discards the gathered files, as it finds them.
  TDiskOutcome committed = TDiskOutcome::Done;
  if (!Move(gathering, d / kReady, error, &committed))
    return NotKnownOnDisk(committed) ? TRestoreResult::NotKnown : fail(TRestoreResult::Failed);
  std::vector<fs::path> moving;
  for (const fs::path& f : copies) moving.push_back(d / kReady / f.filename());
  switch (FinishRestore(d, moving, gathered, error)) {
    case TFinish::Done:
      return DiscardDone(d / kReady, kDoneNotDiscarded, error) ? TRestoreResult::Restored
                                                               : TRestoreResult::Unfinished;
    // A step told done that the disk does not show: left ready for the
    // next recovery, the database shut until then.
    case TFinish::NotOnDisk: return TRestoreResult::Unfinished;
    case TFinish::Failed: break;
  }
  const String why = error;
  std::vector<String> strays;
  return TakeBackRestore(d, gathered, before, why, strays, error) ? TRestoreResult::Failed
                                                                  : TRestoreResult::Unfinished;
}

}  // namespace dbfolders
