#include "database/dbrecovery.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "database/DatabaseSchema.h"
#include "database/dbmarkers.h"
#include "database/dbworkfolders.h"
#include "platform/data/db.h"
#include "platform/data/tablelock.h"
#include "platform/desktop/shell.h"
#include "platform/runtime/strings.h"

namespace fs = std::filesystem;

namespace dbfolders {

namespace {

constexpr int kTwoRestores = 15300;
constexpr int kReadyUnread = 15301;
constexpr int kNotOnDisk = 15302;
constexpr int kNotAsRestored = 15303;
constexpr int kNotAsBefore = 15304;
constexpr int kBroughtStays = 15305;
constexpr int kNotMoved = 15306;
constexpr int kRowCameBack = 15307;
constexpr int kStillThere = 15308;

// Writes a copy of `from` over `to` through a synced temporary, a step at a
// time (a log of millions of rows is never all in memory), so that a
// stopped copy can be made again. A failure not known on disk may leave the
// copy in place (the old content kept in a temporary beside it); the step
// is still told as failed, with a reason that says the disk may hold either.
bool CopyOver(const fs::path& from, const fs::path& to, String& error) {
  Step();
  String reason;
  TDiskOutcome outcome = TDiskOutcome::Unchanged;
  if (CopyFileAtomically(from.string(), to.string(), &reason, &outcome)) return true;
  const int code = errno;
  error = Said(kCannotWriteBack, to.filename().string(), NotKnownOnDisk(outcome) ? reason : SystemReason(code));
  return false;
}

// The check before any step of a finish or a take-back: what a restore's
// markers prove about the database folder around its working folder. Each
// file of D must be as the restore left it (`restored`, its RR list) or as
// it was before it (`before`, its BR list), and each file from before must
// still be there. Otherwise D has moved on since (`overtaken`): a step
// would write over what was done since. A file neither list names is not
// the restore's: it is only named in `strays`. Without `before` only what
// `restored` names is looked at.
bool DatabaseAsMarked(const fs::path& d, const TContentList& restored, const TContentList* before,
                      std::vector<String>& strays, String& why,
                      bool& overtaken) {
  overtaken = false;
  std::vector<fs::path> files;
  if (!OwnFiles(d, files, why, d)) return false;
  for (const fs::path& f : files) {
    const String name = f.filename().string();
    const ListedFile* brought = restored.Find(name);
    const ListedFile* was = before ? before->Find(name) : nullptr;
    if (!brought && !was) {
      if (before && std::find(strays.begin(), strays.end(), name) == strays.end()) strays.push_back(name);
      continue;
    }
    std::uintmax_t size = 0;
    std::uint64_t digest = 0;
    if (!DigestOf(f, size, digest)) {
      why = Said(kCannotReadWhole, name, SystemReason(errno));
      return false;
    }
    if (!Matches(brought, size, digest) && !Matches(was, size, digest)) {
      why = Said(kFileChangedSince, name);
      overtaken = true;
      return false;
    }
  }
  if (before)
    for (const ListedFile& l : before->Files())
      if (std::none_of(files.begin(), files.end(),
                       [&](const fs::path& f) { return SameText(f.filename().string(), l.name); })) {
        const fs::path at = FindTableFile(d.string(), l.name);
        why = Exists(at) ? Said(kFileNotFileSince, l.name, KindOf(at)) : Said(kFileGoneSince, l.name);
        overtaken = true;
        return false;
      }
  return true;
}

// The copy of D from before a restore against the list its marker holds
// (the classification read it): each listed file there byte for byte, and
// nothing else; false with `why`.
bool BeforeAsListed(const fs::path& before, const fs::path& d, const TContentList& listed, String& why) {
  std::vector<fs::path> kept;
  if (!OwnFiles(before, kept, why, d)) return false;
  for (const fs::path& k : kept)
    if (!listed.Lists(k.filename().string())) {
      why = Said(kContentDiffers, k.filename().string());
      return false;
    }
  for (const ListedFile& l : listed.Files())
    if (!IsListedContent(before / l.name, l)) {
      why = Said(kContentDiffers, l.name);
      return false;
    }
  return true;
}

// Whether a restore folder left in D is one this program committed and may
// be finished, on what the classification read (`s`): every file left in
// it is listed; its copy from before, while still in it, matches its own
// list (it replaces D's copy from the last restore); D holds only what the
// markers allow; every listed file is, byte for byte, still in it or
// already moved into D; each table still to move checks. A folder emptied,
// torn or filled by hand is not moved in, nor one whose database has moved
// on. `left`: what stopped it needs the operator's hand.
bool IsCommittedRestore(const fs::path& d, const TFolderState& s, std::vector<String>& strays, String& error,
                        bool& left) {
  const fs::path ready = d / kReady;
  left = true;
  for (const fs::path& f : s.files)
    if (!s.restored.Lists(f.filename().string())) {
      error = Said(kReadyNotWhole, Said(kContentDiffers, f.filename().string()));
      return false;
    }
  String why;
  if (s.row == TFolderRow::Ready && !BeforeAsListed(ready / kBeforeRestore, d, s.before, why)) {
    error = Said(kReadyNotWhole, why);
    return false;
  }
  // Moved in, the copy from before is D's: without its list only what the
  // restore brought is looked at.
  bool overtaken = false;
  if (!DatabaseAsMarked(d, s.restored, s.before.Proves() ? &s.before : nullptr, strays, why, overtaken)) {
    error = overtaken ? Said(kReadyOvertaken, why) : why;
    left = overtaken;
    return false;
  }
  for (const ListedFile& l : s.restored.Files()) {
    const fs::path inReady = ready / l.name;
    const fs::path at = IsPlainFile(inReady) ? inReady : fs::path(FindTableFile(d.string(), l.name));
    if (!IsListedContent(at, l)) {
      error = Said(kReadyNotWhole, Said(kContentDiffers, l.name));
      return false;
    }
  }
  // A table moved in already is the one checked (its digest says so); one
  // still to move is checked again as the engine reads it.
  for (const TemplateTable& t : DelegateDatabaseTables()) {
    const String path = FindTableFile(ready.string(), t.FileName);
    if (!IsPlainFile(path)) continue;
    if (const TTableCheck checked = CheckTable(path, t, error); checked != TTableCheck::Sound) {
      left = checked != TTableCheck::InUse;
      if (left) error = Said(kReadyNotWhole, error);
      return false;
    }
  }
  return true;
}

// Whether the copy of D from before a restore can take D back.
enum class TTakeBack {
  Can,
  NotWhole,  // a file not as listed, or a table that fails its check
  InUse,     // a table in it is held by another connection: no fault of the copy
};

// Whether the copy of D from before a restore can take D back: each file
// its marker lists there byte for byte and nothing else, and every table in
// it checks. Anything less would remove or overwrite D's tables with what
// is not theirs. `error` says why not.
TTakeBack CanTakeBack(const fs::path& before, const fs::path& d, const TContentList& listed, String& error) {
  String why;
  if (!BeforeAsListed(before, d, listed, why)) {
    error = Said(kUndoNotWhole, before.parent_path().filename().string(), why);
    return TTakeBack::NotWhole;
  }
  // A table D lacked before the restore is no fault of the copy (its list
  // says so); each table it holds must check.
  for (const TemplateTable& t : DelegateDatabaseTables()) {
    const String path = FindTableFile(before.string(), t.FileName);
    if (!IsPlainFile(path)) continue;
    switch (CheckTable(path, t, why)) {
      case TTableCheck::Sound: break;
      case TTableCheck::InUse: error = why; return TTakeBack::InUse;
      case TTableCheck::Faulty:
        error = Said(kUndoNotWhole, before.parent_path().filename().string(), why);
        return TTakeBack::NotWhole;
    }
  }
  return TTakeBack::Can;
}

// What a finish promises before its working folder goes: every file the
// restore brought is in D as its list holds it. A move the file system told
// done without making it (a network share or a broken file system may)
// shows here, before anything is told restored.
bool AsRestored(const fs::path& d, const TContentList& restored, String& error) {
  for (const ListedFile& l : restored.Files())
    if (!IsListedContent(FindTableFile(d.string(), l.name), l)) {
      error = Said(kNotOnDisk, Said(kNotAsRestored, l.name), kReady);
      return false;
    }
  return true;
}

// What a take-back promises before its working folder goes: every file
// from before is in D as its list holds it, and none the restore alone
// brought is left.
bool AsBefore(const fs::path& d, const TContentList& restored, const TContentList& before, String& error) {
  for (const ListedFile& l : before.Files())
    if (!IsListedContent(FindTableFile(d.string(), l.name), l)) {
      error = Said(kNotOnDisk, Said(kNotAsBefore, l.name), kUndo);
      return false;
    }
  std::vector<fs::path> now;
  if (!OwnFiles(d, now, error, d)) return false;
  for (const fs::path& f : now) {
    const String name = f.filename().string();
    if (restored.Find(name) && !before.Find(name)) {
      error = Said(kNotOnDisk, Said(kBroughtStays, name), kUndo);
      return false;
    }
  }
  return true;
}

// Takes a restore back from the copy of D's files made before it: the files
// the restore brought (its list names them, the copy's does not) go, and
// the copies are written back over the rest. Only copies are read, so a
// stopped run is taken again by another; a file already as it was is not
// written again, so a take-back whose discard failed is finished by the
// discard alone. D is checked against the list from before before the
// folder goes, which is tidied by a discard, so a half-removed copy is
// never read. `left`: what stopped it needs the operator's hand.
bool UndoRestore(const fs::path& d, const TContentList& restored, const TContentList& listed,
                 std::vector<String>& strays, String& error, bool& left) {
  const fs::path undo = d / kUndo, before = undo / kBeforeRestore;
  left = true;
  if (const TTakeBack can = CanTakeBack(before, d, listed, error); can != TTakeBack::Can) {
    left = can != TTakeBack::InUse;
    return false;
  }
  String why;
  bool overtaken = false;
  if (!DatabaseAsMarked(d, restored, &listed, strays, why, overtaken)) {
    error = overtaken ? Said(kUndoOvertaken, why) : why;
    left = overtaken;
    return false;
  }
  left = false;
  std::vector<fs::path> kept, now;
  if (!OwnFiles(before, kept, error, d) || !OwnFiles(d, now, error, d)) return false;
  for (const fs::path& f : now) {
    const String name = f.filename().string();
    if (restored.Find(name) && !listed.Find(name) && !Remove(f, error)) return false;
  }
  for (const fs::path& k : kept) {
    const fs::path target = FindTableFile(d.string(), k.filename().string());
    const ListedFile* was = listed.Find(k.filename().string());
    if (was && IsListedContent(target, *was)) continue;
    if (!CopyOver(k, target, error)) return false;
  }
  return AsBefore(d, restored, listed, error) && DiscardDone(undo, kUndoneNotDiscarded, error);
}

// A rename's promise in D: the old name gone, the new one there. `work`:
// the working folder that stays for the steps to be taken again.
bool Moved(const fs::path& d, const fs::path& from, const fs::path& to, const String& work, String& error) {
  if (!Exists(from) && Exists(to)) return true;
  error = Said(kNotOnDisk, Said(kNotMoved, from.lexically_relative(d).string(), to.lexically_relative(d).string()),
               work);
  return false;
}

// The restore working folders in D; the program never leaves more than one.
std::vector<String> RestoreFolders(const fs::path& d) {
  std::vector<String> found;
  for (const char* name : {kUndo, kGathering, kReady})
    if (IsFolder(d / name)) found.push_back(name);
  return found;
}

// Older releases swapped a restored folder in beside the database in
// several renames: D.old held the replaced folder, D.restore the gathered
// one. Neither carries a proof, and an operator's own copy may bear such a
// name. Only the one state that is provable is put right: D itself missing
// with D.old beside it is D taken aside, and it takes its name back (nothing
// is removed). Anything else of those names is left as it is
// (UnlistedSiblings names it).
bool RecoverOlderRestore(const fs::path& d, const std::function<bool(const String&)>& isListed, String& error) {
  const fs::path old = d.string() + ".old";
  if (!Exists(d) && IsFolder(old) && !isListed(old.string())) return Move(old, d, error);
  return true;
}

}  // namespace

// Moves the checked files into the database folder, each replacing its
// namesake in one step, checks D against the restore's list, then keeps
// the copy from before the restore. Every step can be taken again, so a
// stopped run is finished by another. The folder left then holds only its
// marker: done, only the discard left.
TFinish FinishRestore(const fs::path& d, const std::vector<fs::path>& files, const TContentList& restored,
                      String& error) {
  const fs::path ready = d / kReady;
  // Onto the namesake in any letter case: that is the file the tables open.
  for (const fs::path& f : files)
    if (!Move(f, FindTableFile(d.string(), f.filename().string()), error)) return TFinish::Failed;
  // Before D's copy from the last restore goes: the restore stays ready.
  if (!AsRestored(d, restored, error)) return TFinish::NotOnDisk;
  const fs::path kept = ready / kBeforeRestore, place = d / kBeforeRestore;
  if (!Exists(kept)) return TFinish::Done;
  if (!Discard(place, error) || !Move(kept, place, error)) return TFinish::Failed;
  return Moved(d, kept, place, kReady, error) ? TFinish::Done : TFinish::NotOnDisk;
}

// The last step of a finish or a take-back. A working folder left behind
// is a recovery not finished: the database stays shut until it is gone, as
// the next recovery would look at it again.
bool DiscardDone(const fs::path& p, int said, String& error) {
  String why;
  if (Discard(p, why)) {
    if (!Exists(p)) return true;
    why = Said(kStillThere);
  }
  error = Said(said, p.filename().string(), why);
  return false;
}

// A restore that cannot be finished is taken back, when the copy from
// before it can take D back; `why` says what stopped it. Else it stays as
// it is, and `error` says why it was not taken back.
bool TakeBackRestore(const fs::path& d, const TContentList& restored, const TContentList& before, const String& why,
                     std::vector<String>& strays, String& error) {
  String weak;
  if (CanTakeBack(d / kReady / kBeforeRestore, d, before, weak) != TTakeBack::Can) {
    error = why + "\r\n" + weak;
    return false;
  }
  bool left = false;
  if (!Move(d / kReady, d / kUndo, error) || !Moved(d, d / kReady, d / kUndo, kReady, error) ||
      !UndoRestore(d, restored, before, strays, error, left))
    return false;
  error = Said(kRestoreUndone, why);
  return true;
}

// The markers the recovery reads: one that is no plain file stops it.
const char* const kMarkerPaths[] = {"Backup/BT",        "Backup.new/BT",    "Backup.old/BT",
                                    "Restore.tmp/RR",   "Restore.ready/RR", "Restore.undo/RR",
                                    "BeforeRestore/BR", "Restore.tmp/BeforeRestore/BR",
                                    "Restore.ready/BeforeRestore/BR", "Restore.undo/BeforeRestore/BR"};

TFolderState ClassifyDatabaseFolder(const fs::path& d) {
  TFolderState s;
  const auto in = [&s](TFolderRow row, const String& at) {
    s.row = row;
    s.at = at;
    return s;
  };
  for (const TemplateTable& t : DelegateDatabaseTables()) {
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(FindTableFile(d.string(), t.FileName), ec)))
      return in(TFolderRow::TableIsLink, t.FileName);
  }
  for (const char* name : kWorkFolders)
    if (Exists(d / name) && !IsFolder(d / name)) return in(TFolderRow::NameTaken, name);
  for (const char* marker : kMarkerPaths)
    if (Exists(d / marker) && !IsPlainFile(d / marker)) return in(TFolderRow::MarkerNotFile, marker);
  // Made by hand or by another program: which one holds is not the
  // program's to tell.
  if (const std::vector<String> restores = RestoreFolders(d); restores.size() > 1)
    return in(TFolderRow::TwoRestores, restores[0]);
  if (IsFolder(d / kUndo)) {
    s.restored = TContentList::Read(d / kUndo, kRestoreMarker);
    s.before = TContentList::Read(d / kUndo / kBeforeRestore, kBeforeMarker);
    return in(s.restored.Proves() && s.before.Proves() ? TFolderRow::Undo : TFolderRow::UndoUnproven, kUndo);
  }
  if (IsFolder(d / kGathering)) {
    s.restored = TContentList::Read(d / kGathering, kRestoreMarker);
    return in(TFolderRow::Gathering, kGathering);
  }
  if (const fs::path ready = d / kReady; IsFolder(ready)) {
    s.restored = TContentList::Read(ready, kRestoreMarker);
    if (!s.restored.Proves()) return in(TFolderRow::ReadyUnproven, kReady);
    // What it holds decides what is left to do: a folder that cannot be
    // listed proves nothing of it.
    if (String listing; !OwnFiles(ready, s.files, listing, d)) {
      // The system's reason alone: the message names the folder itself.
      std::error_code unread;
      fs::directory_iterator again(ready, unread);
      s.unread = SystemReason(unread ? unread.value() : EIO);
      s.files.clear();
      return in(TFolderRow::ReadyUnread, kReady);
    }
    if (IsFolder(ready / kBeforeRestore)) {
      s.before = TContentList::Read(ready / kBeforeRestore, kBeforeMarker);
      return in(s.before.Proves() ? TFolderRow::Ready : TFolderRow::ReadyUnproven, kReady);
    }
    // Its copy from before has gone into D: every file must have gone too.
    if (!s.files.empty()) return in(TFolderRow::ReadyUnproven, kReady);
    s.before = TContentList::Read(d / kBeforeRestore, kBeforeMarker);
    return in(TFolderRow::ReadyMovedIn, kReady);
  }
  if (Exists(d / kBackup) && !IsFolder(d / kBackup)) return in(TFolderRow::BackupPlaceTaken, kBackup);
  for (const char* name : {kBackupOld, kBackupNew})
    if (IsFolder(d / name)) return in(TFolderRow::BackupAside, name);
  return s;
}

namespace {

// Whether the row `next` comes after `now` in the recovery's order (the
// table's, Clean last; within BackupAside the aside copy before the new).
// Each row's steps take D out of it: a row met again, or an earlier one,
// means something else changes D meanwhile, and going on would act on what
// no step checked.
bool After(const TFolderState& next, const TFolderState& now) {
  if (next.row == TFolderRow::Clean) return true;
  if (now.row == TFolderRow::Clean) return false;
  if (next.row != now.row) return next.row > now.row;
  return now.row == TFolderRow::BackupAside && now.at == kBackupOld && next.at == kBackupNew;
}

// The promise every row's steps share: the working folder the row was
// about is gone from under its name (a discard or a move the file system
// told done shows here when it was not made).
bool Gone(const fs::path& d, const TFolderState& was, String& error) {
  if (!Exists(d / was.at)) return true;
  error = Said(kRowNotLeft, was.at);
  return false;
}

}  // namespace

// The recovery of D's own working folders (docs/folder-states.md): D
// classified into its row, that row's steps taken on what the
// classification read, each row's promise checked, D classified again,
// until it is Clean or a step stops. A restore it finishes or takes back
// changes every table: the result's `told` says which, naming the database
// `database`, and names the files of D it left that were none of the
// restore's; it says too what it settled of a restore or a backup that may
// have been told not known on disk. Nothing is told before its row's
// promise is seen on disk.
TRecoveryResult RecoverWorkingFolders(const fs::path& d, const String& database, bool operatorsOwn) {
  TRecoveryResult result;
  String& error = result.error;
  std::vector<String>& strays = result.strays;
  const String name = database.empty() ? d.filename().string() : database;
  const auto note = [&](String text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    result.told += (result.told.empty() ? String() : String("\r\n\r\n")) + text;
  };
  const auto tell = [&](TRecoveryState what, const String& why) {
    String text = Said(SettledWords(what == TRecoveryState::Finished ? kRestoreFinished : kRestoreTakenBack,
                                    operatorsOwn),
                       name, why);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    for (const String& stray : strays) text += "\r\n" + Said(kStrayFile, d.string(), Shown(stray));
    note(text);
    result.restore = what;
  };
  // Stopped: what a restore was brought to stays in the result.
  const auto stopped = [&](bool needsHand) {
    result.state = needsHand ? TRecoveryState::Left : TRecoveryState::Unfinished;
    return result;
  };
  const auto done = [&] {
    result.state = result.restore;
    return result;
  };
  TFolderState found = ClassifyDatabaseFolder(d);
  if (!found.StopsBeforeAnyStep()) RemoveDiscards(d);
  while (found.row != TFolderRow::Clean) {
    const fs::path at = d / found.at;
    switch (found.row) {
      // What is the operator's stops the recovery before anything changes.
      case TFolderRow::TableIsLink:
        NoTableIsLink(d, error);
        return stopped(true);
      case TFolderRow::NameTaken:
        error = IsPlainFile(at) ? Said(kWorkingNameIsFile, found.at)
                                : Said3(kNamedThingInWorkPlace, KindOf(at), found.at);
        return stopped(true);
      case TFolderRow::MarkerNotFile:
        error = Said3(kMarkerNotFile, KindOf(at), found.at);
        return stopped(true);
      case TFolderRow::TwoRestores: {
        String names;
        for (const String& r : RestoreFolders(d)) names += (names.empty() ? String() : String(", ")) + r;
        error = Said(kTwoRestores, names);
        return stopped(true);
      }
      case TFolderRow::UndoUnproven:
        error = Said(kUndoNotProven);
        return stopped(true);
      case TFolderRow::Undo: {
        bool needsHand = false;
        if (!UndoRestore(d, found.restored, found.before, strays, error, needsHand)) return stopped(needsHand);
        tell(TRecoveryState::TakenBack, {});
        break;
      }
      case TFolderRow::Gathering:
        // It has changed nothing of the database, and holds only copies.
        // Marked whole, it was the restore's last step before it took
        // effect, one the operator may have been told is not known on disk.
        if (!Discard(at, error) || !Gone(d, found, error)) return stopped(false);
        if (found.restored.Proves()) note(Said(SettledWords(kRestoreNotMade, operatorsOwn), name));
        break;
      // A folder that cannot be read proves nothing; a later start may read it.
      case TFolderRow::ReadyUnread:
        error = Said(kReadyUnread, found.unread);
        return stopped(false);
      case TFolderRow::ReadyUnproven:
        error = Said(kReadyNotProven);
        return stopped(true);
      case TFolderRow::Ready:
      case TFolderRow::ReadyMovedIn: {
        // Only a restore this program committed is moved in; anything else
        // there is left for the operator to look at.
        bool needsHand = false;
        if (!IsCommittedRestore(d, found, strays, error, needsHand)) return stopped(needsHand);
        const TFinish finished = FinishRestore(d, found.files, found.restored, error);
        if (finished == TFinish::NotOnDisk) return stopped(false);
        if (finished == TFinish::Failed) {
          const String why = error;
          // Taken back, the folder is as it was before the restore; `error`
          // says why, for a backup or restore that ran this recovery first.
          if (found.row != TFolderRow::Ready ||
              !TakeBackRestore(d, found.restored, found.before, why, strays, error))
            return stopped(false);
          result.finishFailed = true;
          tell(TRecoveryState::TakenBack, why);
          break;
        }
        if (!DiscardDone(d / kReady, kDoneNotDiscarded, error)) return stopped(false);
        tell(TRecoveryState::Finished, {});
        break;
      }
      case TFolderRow::BackupPlaceTaken:
        // A file under the backup's name is the operator's: the backups
        // beside it stay until it has been moved away.
        return done();
      case TFolderRow::BackupAside: {
        const fs::path backup = d / kBackup;
        const bool whole = IsWhole(at);
        if (whole && !IsWhole(backup)) {
          // A backup in force without its marker was never finished: the
          // whole one beside it takes its place.
          if (!Discard(backup, error) || !Move(at, backup, error) || !Moved(d, at, backup, found.at, error))
            return stopped(false);
          note(Said(SettledWords(kBackupPutInPlace, operatorsOwn), name, found.at));
        } else {
          // The one the backup in force replaced, or one not finished. Two
          // whole ones are a backup stopped at its swap, which the operator
          // may have been told is not known on disk.
          if (!Discard(at, error) || !Gone(d, found, error)) return stopped(false);
          if (whole) note(Said(SettledWords(kOtherBackupDiscarded, operatorsOwn), name, found.at));
        }
        break;
      }
      case TFolderRow::Clean:
        break;
    }
    const TFolderState next = ClassifyDatabaseFolder(d);
    if (!Gone(d, found, error)) return stopped(false);
    if (!After(next, found)) {
      error = Said(kRowCameBack, next.at);
      return stopped(false);
    }
    found = next;
  }
  return done();
}

TRecoveryResult RecoverDatabaseFolder(const String& folder, const std::function<bool(const String&)>& isListed,
                                      const String& name, bool operatorsOwn) {
  const fs::path d(folder);
  TRecoveryResult stopped;
  stopped.state = TRecoveryState::Unfinished;
  if (isListed && !RecoverOlderRestore(d, isListed, stopped.error)) return stopped;
  if (!Exists(d)) return {};
  // A table that is a link would be opened and written where it leads.
  if (!NoTableIsLink(d, stopped.error)) {
    stopped.state = TRecoveryState::Left;
    return stopped;
  }
  // A restore to finish or take back replaces D's tables: no other
  // connection may have one open, nor leave a journal beside one meanwhile.
  TTableFileLocks locks;
  if ((IsFolder(d / kReady) || IsFolder(d / kUndo)) && !LockTables(d, locks, stopped.error)) return stopped;
  return RecoverWorkingFolders(d, name, operatorsOwn);
}

bool ReadyForWork(const fs::path& d, String& error) {
  const TRecoveryResult recovered = RecoverWorkingFolders(d);
  if (recovered.Done() && !recovered.finishFailed) return true;
  error = recovered.error;
  return false;
}

std::vector<String> UnlistedSiblings(const String& folder, const std::function<bool(const String&)>& isListed) {
  std::vector<String> notes;
  for (const char* end : {".old", ".restore"}) {
    const fs::path p = folder + end;
    if (Exists(p) && !isListed(p.string())) notes.push_back(Said(kUnlistedSibling, p.filename().string()));
  }
  return notes;
}

std::vector<String> OtherSpellings(const String& folder) {
  std::vector<String> notes;
  std::error_code ec;
  std::vector<fs::path> entries;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
  std::sort(entries.begin(), entries.end());
  for (const fs::path& p : entries) {
    const String name = p.filename().string();
    if (IsWorkingName(name)) continue;
    String base = name;
    if (EndsWithText(base, kDiscard)) base.resize(base.size() - std::strlen(kDiscard));
    const bool alike = std::any_of(std::begin(kWorkingNames), std::end(kWorkingNames),
                                   [&](const char* w) { return SameText(base, w); });
    if (alike) notes.push_back(Said3(kOtherSpelling, folder, KindOf(p), name));
  }
  return notes;
}

}  // namespace dbfolders
