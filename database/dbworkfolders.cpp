#include "database/dbworkfolders.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "database/DatabaseSchema.h"
#include "platform/data/db.h"
#include "platform/data/tablelock.h"
#include "platform/desktop/shell.h"
#include "platform/os/durable.h"
#include "platform/runtime/strings.h"

namespace fs = std::filesystem;

namespace dbfolders {

// What a message calls a thing on disk: by what it is, a link never being
// taken for what it leads to.
String KindOf(const fs::path& p) {
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(p, ec);
  if (fs::is_symlink(st)) return LoadStr(15219);
  if (fs::is_directory(st)) return LoadStr(15218);
  if (fs::is_regular_file(st)) return LoadStr(15217);
  return LoadStr(15220);
}

String Said3(int id, const String& a, const String& b, const String& c) {
  return Format(LoadStr(id).c_str(), a.c_str(), b.c_str(), c.c_str());
}

namespace {
std::function<void()>& StepHook() {
  static std::function<void()> hook;
  return hook;
}
}  // namespace

void Step() {
  if (StepHook()) StepHook()();
}

int SettledWords(int said, bool operatorsOwn) {
  if (!operatorsOwn) return said;
  switch (said) {
    case kRestoreFinished: return kOwnRestoreFinished;
    case kRestoreTakenBack: return kOwnRestoreTakenBack;
    case kRestoreNotMade: return kOwnRestoreNotMade;
    case kBackupPutInPlace: return kOwnBackupPutInPlace;
    case kOtherBackupDiscarded: return kOwnBackupDiscarded;
    default: return said;
  }
}

String Said(int id, const String& a, const String& b) {
  return Format(LoadStr(id).c_str(), a.c_str(), b.c_str());
}

String SystemReason(int errnoValue, const fs::path& at) {
  const String reason = SysErrorMessage(SystemErrorCode(errnoValue ? errnoValue : EIO));
  return at.empty() ? reason : reason + " [" + at.string() + "]";
}

bool EndsWithText(const String& name, const String& end) {
  return name.size() >= end.size() && SameText(name.substr(name.size() - end.size()), end);
}

// The program writes its working names in one spelling; any other spelling
// is the operator's and is never acted on.
bool EndsWithExactly(const String& name, const String& end) {
  return name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
}

bool IsPlainWorkingName(const String& name) {
  return std::any_of(std::begin(kWorkingNames), std::end(kWorkingNames), [&](const char* w) { return name == w; });
}

bool IsDiscardName(const String& name) {
  return EndsWithExactly(name, kDiscard) && IsPlainWorkingName(name.substr(0, name.size() - std::strlen(kDiscard)));
}

bool IsWorkingName(const String& name) { return IsPlainWorkingName(name) || IsDiscardName(name); }

// The engine's journals belong to the moment they were written: a copy of
// one beside a copied table would be played back into the wrong table.
bool IsJournal(const String& name) {
  return EndsWithText(name, "-journal") || EndsWithText(name, "-wal") || EndsWithText(name, "-shm");
}

bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

bool IsFolder(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(fs::symlink_status(p, ec));
}

bool IsPlainFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(fs::symlink_status(p, ec));
}

// Whether a working folder carries its proof.
bool IsProven(const fs::path& folder, const char* marker) {
  std::error_code ec;
  return IsFolder(folder) && fs::is_regular_file(fs::symlink_status(folder / marker, ec));
}

bool IsWhole(const fs::path& backup) { return IsProven(backup, kMarker); }

// The names of a folder's subfolders.
std::vector<String> FolderNames(const fs::path& folder) {
  std::vector<String> out;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (IsFolder(it->path())) out.push_back(it->path().filename().string());
  return out;
}

// What a message calls a path: a table by its name, a working folder by
// what it is.
bool IsWork(const fs::path& p) {
  return IsWorkingName(p.filename().string()) || IsWorkingName(p.parent_path().filename().string());
}

bool Remove(const fs::path& p, String& error) {
  Step();
  std::error_code ec;
  fs::remove_all(p, ec);
  if (ec)
    error = IsWork(p) ? Said(kCannotRemoveWork, SystemReason(ec.value()))
                      : Said(kCannotRemoveFile, p.filename().string(), SystemReason(ec.value()));
  return !ec;
}

bool Move(const fs::path& from, const fs::path& to, String& error, TDiskOutcome* outcome) {
  Step();
  const TDiskResult r = durable::Rename(from.string(), to.string());
  if (outcome) *outcome = r.outcome;
  if (r.Done()) return true;
  const fs::path named = IsWorkingName(from.filename().string()) ? to : from;
  // A move not known on disk says so, with both paths: the caller leaves
  // it for the next start to settle. So does the move of a folder that is
  // none of D's working folders nor in one (a database's folder).
  if (r.NotKnownOnDisk() || (!IsWork(from) && !IsWork(to)))
    error = r.reason;
  else
    error = IsWorkingName(named.filename().string())
                ? Said(kCannotMoveWork, SystemReason(r.error))
                : Said(kCannotMoveFile, named.filename().string(), SystemReason(r.error));
  return false;
}

// Tidies a working folder: one rename takes it out of the states the
// recovery acts on, then it is removed. Only a failed rename is a failure:
// a discard left behind is removed by the next recovery.
bool Discard(const fs::path& p, String& error, TDiskOutcome* outcome) {
  if (outcome) *outcome = TDiskOutcome::Done;
  if (!Exists(p)) return true;
  const fs::path bin = p.string() + kDiscard;
  String ignored;
  if (Exists(bin) && !Remove(bin, error)) {
    if (outcome) *outcome = TDiskOutcome::Unchanged;
    return false;
  }
  if (!Move(p, bin, error, outcome)) return false;
  Remove(bin, ignored);
  return true;
}

// Removes what an earlier tidying left under a discard name.
void RemoveDiscards(const fs::path& d) {
  std::error_code ec;
  std::vector<fs::path> bins;
  for (fs::directory_iterator it(d, ec), end; !ec && it != end; it.increment(ec))
    if (IsDiscardName(it->path().filename().string())) bins.push_back(it->path());
  String ignored;
  for (const fs::path& bin : bins) Remove(bin, ignored);
}

// Marks a working folder whole: its names are put on disk first, then the
// marker is written (and put on disk) last. A restore's markers hold the
// list of what the folder holds (TContentList), so that what a disk or a
// hand changed later is not taken for the program's copy. A marker write
// that fails not known on disk may leave the marker in place: it is written
// only once the folder's names are on disk, so what it proves holds, and
// the step is still told as failed. A marker of a folder that is none of
// D's working folders (a database's own) is told as the writer tells it,
// with its path and, not known on disk, saying so.
namespace {
bool Written(const fs::path& folder, const TDiskResult& r, String& error) {
  if (r.Done()) return true;
  error = IsWork(folder) ? Said(kCannotCopyFiles, SystemReason(r.error)) : r.reason;
  return false;
}
}  // namespace

bool Mark(const fs::path& folder, const char* marker, String& error, const String& content) {
  Step();
  TDiskResult r = durable::SyncFolder(folder.string());
  if (r.Done()) r = durable::WriteFile((folder / marker).string(), content);
  return Written(folder, r, error);
}

// The marker's write alone: its own sync of the folder puts every name the
// folder holds on disk with it. Enough where nothing reads the marker as
// proof that the names before it reached the disk first: a new database's
// working folder, a database marked for deletion.
bool WriteMarker(const fs::path& folder, const char* marker, String& error, const String& content) {
  Step();
  return Written(folder, durable::WriteFile((folder / marker).string(), content), error);
}

// The files of a folder that backup and restore own: its plain files, but
// never a journal, a writer's temporary, a working name, nor a name that is
// a subfolder of `database` in any letter case.
bool OwnFiles(const fs::path& folder, std::vector<fs::path>& files, String& error,
              const fs::path& database) {
  // The subfolder names are read once: the recovery lists its folders at
  // every start, and a look per file made each listing grow with the square.
  const std::vector<String> subfolders = database.empty() ? std::vector<String>() : FolderNames(database);
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const String name = it->path().filename().string();
    std::error_code e;
    if (!fs::is_regular_file(fs::symlink_status(it->path(), e))) continue;
    if (name.empty() || name[0] == '.' || IsWorkingName(name) || IsJournal(name)) continue;
    if (std::any_of(subfolders.begin(), subfolders.end(), [&](const String& f) { return SameText(f, name); }))
      continue;
    files.push_back(it->path());
  }
  if (ec) error = Said(kCannotReadFolder, SystemReason(ec.value()));
  return !ec;
}

// Copies the files into a new folder `to`.
bool CopyFiles(TUtFileOperation& op, const std::vector<fs::path>& files, const fs::path& to, String& error,
               bool* made) {
  Step();
  std::error_code ec;
  if (!fs::create_directory(to, ec)) {
    error = Said(kCannotCreateWork, SystemReason(ec ? ec.value() : EEXIST));
    return false;
  }
  if (made) *made = true;
  if (files.empty()) return true;
  op.SourceFiles().Clear();
  for (const fs::path& f : files) op.SourceFiles().Add(f.string());
  op.Operation = fopCopy;
  op.SetDestination(to.string());
  int code = 0;
  try {
    if (op.Execute()) return true;
    code = op.ErrorCode();
  } catch (const Exception&) {
  }
  const String reason = code ? SysErrorMessage(code) : SystemReason(EIO);
  error = Said(kCannotCopyFiles, reason);
  return false;
}

// Locks every table file of a database folder against other connections.
bool LockTables(const fs::path& d, TTableFileLocks& locks, String& error) {
  std::vector<fs::path> files;
  if (!OwnFiles(d, files, error, d)) return false;
  for (const fs::path& f : files) {
    if (!EndsWithText(f.filename().string(), ".db")) continue;
    int code = 0;
    switch (locks.Lock(f.string(), &code)) {
      case TTableLockResult::Locked:
        break;
      case TTableLockResult::InUse:
        error = Said(kTableInUse, f.filename().string());
        return false;
      case TTableLockResult::Failed:
        error = Said(kCannotLockTable, f.filename().string(), SystemReason(code));
        return false;
      case TTableLockResult::Unsettled:
        error = Said(kUnsettled, f.filename().string(), SystemReason(code));
        return false;
    }
  }
  return true;
}

// One table file checked whole and with every field the program reads.
TTableCheck CheckTable(const String& path, const TemplateTable& t, String& error) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    error = Said(kTableMissing, t.FileName);
    return TTableCheck::Faulty;
  }
  std::vector<String> columns;
  try {
    columns = CheckTableFile(path);
  } catch (const EDatabaseLocked&) {
    // A table another program holds is in use, not damaged.
    error = Said(kTableInUse, t.FileName);
    return TTableCheck::InUse;
  } catch (const EDatabaseError&) {
    // The engine's reason names the file where it lies, which may be a
    // working folder: the operator is told which table, not where.
    error = Said(kTableDamaged, t.FileName);
    return TTableCheck::Faulty;
  }
  for (const TFieldDef& f : t.Schema.Fields)
    if (std::none_of(columns.begin(), columns.end(), [&](const String& c) { return SameText(c, f.Name); })) {
      error = Said(kFieldMissing, t.FileName, f.Name);
      return TTableCheck::Faulty;
    }
  return TTableCheck::Sound;
}

bool NoTableIsLink(const fs::path& d, String& error) {
  for (const TemplateTable& t : DelegateDatabaseTables()) {
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(FindTableFile(d.string(), t.FileName), ec))) {
      error = Said(kTableIsLink, t.FileName);
      return false;
    }
  }
  return true;
}

bool CheckDatabaseTables(const String& folder, String& error) {
  for (const TemplateTable& t : DelegateDatabaseTables())
    if (CheckTable(FindTableFile(folder, t.FileName), t, error) != TTableCheck::Sound) return false;
  return true;
}

bool HasWholeBackup(const String& folder) { return IsWhole(fs::path(folder) / kBackup); }

namespace testing {
void SetStepHook(std::function<void()> hook) { StepHook() = std::move(hook); }
}  // namespace testing

}  // namespace dbfolders
