#include "database/dblistops.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "database/dbfolders.h"
#include "database/dbworkfolders.h"
#include "platform/data/db.h"
#include "platform/data/tablelock.h"
#include "platform/desktop/shell.h"
#include "platform/os/durable.h"
#include "platform/runtime/strings.h"

namespace fs = std::filesystem;

namespace dbfolders {

namespace {
namespace listops {

constexpr int kLooksLikeOurs = 15200;
constexpr int kCannotClear = 15201;
constexpr int kDiscardOfListed = 15203;
constexpr int kThingTaken = 15216;
constexpr int kNotListed = 15209;
constexpr int kMarkedOtherName = 15212;
constexpr int kThingUnderWorkingName = 15243;
constexpr int kDeletionNotMade = 15284;
constexpr int kDeletionFinished = 15285;
constexpr int kAddMade = 15310;
constexpr int kAddNotMade = 15311;
constexpr int kAddNotListed = 15312;
constexpr int kRenameMade = 15313;
constexpr int kRenameNotMade = 15314;
constexpr int kNamedInFolder = 15315;
constexpr int kInFolder = 15316;
const char kStandardFolderName[] = "DB_Standard";

const char kNewSuffix[] = ".new";
const char kDiscardSuffix[] = ".deleted";
const char kCreating[] = ".creating";
const char kDeleting[] = ".deleting";
// Notes of a list the operator was told is not known on disk: the next
// start says which list it found. Each holds the name the list was to get.
const char kAddUndecided[] = ".adding-undecided";
const char kRenameUndecided[] = ".renaming-undecided";

// The name a marker or note of the list's operations holds; empty when it
// holds none (or is no plain file: then it is not the program's).
String NoteOf(const fs::path& file) {
  if (!IsPlainFile(file)) return {};
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  String name = text.str();
  return name.substr(0, name.find_first_of("\r\n"));
}

// A database as the start's texts name it: by its name, its folder beside
// it; by its folder alone where no name is known.
String DatabaseAt(const String& name, const fs::path& folder) {
  return name.empty() ? Said(kInFolder, folder.string()) : Said(kNamedInFolder, name, folder.string());
}

// The names the list gives a folder, in list order.
std::vector<String> ListedNames(const TDatabaseFolders& folders, const fs::path& folder) {
  std::error_code ec;
  const fs::path wanted = fs::weakly_canonical(folder, ec);
  std::vector<String> names;
  for (int i = 0; i < folders.Count(); ++i) {
    std::error_code e;
    if (fs::weakly_canonical(folders.Folder(i), e) == wanted) names.push_back(folders.DisplayName(i));
  }
  return names;
}

// An empty folder goes (after dead writers' temporaries); one holding
// anything else stays, the system refuses.
bool RemoveIfEmpty(const fs::path& folder) {
  durable::RemoveDeadTemporaries(folder.string());
  std::error_code ec;
  return fs::remove(folder, ec) && !ec;
}

// Removes a folder of the program's: what it holds first, its marker last,
// so that a removal stopped half-way is still known for the program's own.
bool RemoveMarkedFolder(const fs::path& folder, const char* marker, String& error) {
  std::error_code ec;
  std::vector<fs::path> entries;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename() != marker) entries.push_back(it->path());
  if (ec) {
    error = SystemReason(ec.value(), folder);
    return false;
  }
  for (const fs::path& e : entries) {
    fs::remove_all(e, ec);
    if (ec) {
      error = SystemReason(ec.value(), e);
      return false;
    }
  }
  for (const fs::path& p : {folder / marker, folder}) {
    fs::remove(p, ec);
    if (ec) {
      error = SystemReason(ec.value(), p);
      return false;
    }
  }
  return true;
}

// A new database's working folder goes: with its marker, or empty.
bool ClearNew(const fs::path& work, String& error) {
  if (IsProven(work, kCreating)) return RemoveMarkedFolder(work, kCreating, error);
  if (RemoveIfEmpty(work)) return true;
  error = Said(kLooksLikeOurs, work.string());
  return false;
}

// A new database in place that no list names: back under its working
// name first, so that a stopped removal leaves no folder that looks made
// by the operator.
bool ClearPlaced(const fs::path& folder, String& error) {
  const fs::path work(folder.string() + kNewSuffix);
  if (Exists(work)) {
    error = Said(kLooksLikeOurs, work.string());
    return false;
  }
  return Move(folder, work, error) && ClearNew(work, error);
}

// Moves the subfolders of a discarded database into a folder of its old
// name, which is made when missing; then the rest goes.
bool FinishDiscard(const fs::path& discard, const fs::path& folder, String& error) {
  std::error_code ec;
  std::vector<fs::path> subfolders;
  for (fs::directory_iterator it(discard, ec), end; !ec && it != end; it.increment(ec))
    if (IsFolder(it->path())) subfolders.push_back(it->path());
  if (ec) {
    error = SystemReason(ec.value(), discard);
    return false;
  }
  if (!subfolders.empty() && !IsFolder(folder)) {
    if (!fs::create_directory(folder, ec)) {
      error = SystemReason(ec ? ec.value() : EEXIST, folder);
      return false;
    }
    // On disk before anything moves in: a power cut would take the folder,
    // and the backup moved into it, away.
    if (const TDiskResult synced = durable::SyncFolder(folder.parent_path().string()); !synced.Done()) {
      error = synced.reason;
      return false;
    }
  }
  for (const fs::path& sub : subfolders) {
    const fs::path to = folder / sub.filename();
    // One already there is another's: the discarded one stays with it.
    if (Exists(to)) {
      error = SystemReason(EEXIST, to);
      return false;
    }
    if (!Move(sub, to, error)) return false;
  }
  return RemoveMarkedFolder(discard, kDeleting, error);
}

// The names the program gives a database folder, in its one spelling:
// "DB_" and a number, or "DB_Standard".
bool IsDatabaseFolderName(const String& name) {
  if (name == "DB_Standard") return true;
  return name.size() > 3 && name.compare(0, 3, "DB_") == 0 &&
         std::all_of(name.begin() + 3, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The database folder a working name belongs to: "DB_3.new" -> "DB_3";
// empty when the name is none of ours.
String BaseOf(const String& name, const char* suffix) {
  const String s(suffix);
  if (name.size() <= s.size() || name.compare(name.size() - s.size(), s.size(), s) != 0) return {};
  String base = name.substr(0, name.size() - s.size());
  return IsDatabaseFolderName(base) ? base : String();
}

// Whether a folder holds anything but subfolders: what a deletion leaves
// of a database (its backup, the upgrades' kept files) holds only those.
bool HoldsFiles(const fs::path& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (!IsFolder(it->path())) return true;
  return false;
}

}  // namespace listops
}  // namespace

bool DatabaseFiles(const String& folder, std::vector<String>& files, String& error) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const String name = it->path().filename().string();
    std::error_code e;
    // The program's markers and writers' temporaries are hidden names. A
    // link that leads nowhere is taken, so that the copy fails on it.
    if (name.empty() || name[0] == '.' || fs::is_directory(fs::status(it->path(), e))) continue;
    files.push_back(it->path().string());
  }
  if (ec) {
    error = SystemReason(ec.value(), folder);
    return false;
  }
  std::sort(files.begin(), files.end());
  return true;
}

bool BuildDatabaseFolder(TUtFileOperation& op, const std::vector<String>& sourceFiles, const String& folder,
                         String& error, const String& database) {
  using namespace listops;
  const fs::path place(folder), work(folder + kNewSuffix);
  // A database's tables are settled first, as for a backup: a journal a
  // killed writer left is played back, so that the copy holds the tables
  // from before it (a copy read beside a hot journal fails its check), and
  // no writer changes them while they are copied. A journal that settling
  // removed is not copied.
  TTableFileLocks locks;
  if (!database.empty() && !LockTables(database, locks, error)) return false;
  std::vector<String> files;
  for (const String& f : sourceFiles)
    if (database.empty() || !IsJournal(fs::path(f).filename().string()) || Exists(f)) files.push_back(f);
  // The recovery has cleared the program's own working folders: anything
  // under these names now is the operator's and stays.
  for (const fs::path& p : {place, work})
    if (Exists(p)) {
      error = Said3(kThingTaken, KindOf(p), p.string());
      return false;
    }
  std::error_code ec;
  if (!fs::create_directory(work, ec)) {
    error = SystemReason(ec.value(), work);
    return false;
  }
  auto fail = [&] {
    String ignored;
    ClearNew(work, ignored);
    // Its rename into place not known on disk: it goes back the same way.
    if (IsProven(place, kCreating)) ClearPlaced(place, ignored);
    return false;
  };
  if (!WriteMarker(work, kCreating, error)) return fail();
  if (!files.empty()) {
    op.SourceFiles().Clear();
    for (const String& f : files) op.SourceFiles().Add(f);
    op.Operation = fopCopy;
    op.SetDestination(work.string());
    try {
      if (!op.Execute()) {
        error = op.ErrorText().empty() ? SysErrorMessage(SystemErrorCode(EIO)) : op.ErrorText();
        return fail();
      }
    } catch (const Exception& e) {
      error = e.Message();
      return fail();
    }
  }
  if (!CheckDatabaseTables(work.string(), error)) return fail();
  // The copied names on disk before the folder takes its place, so that a
  // listed folder is whole after a power cut; the marker, on disk since
  // its write, stays its proof until the list names it.
  if (const TDiskResult synced = durable::SyncFolder(work.string()); !synced.Done()) {
    error = synced.reason;
    return fail();
  }
  if (!Move(work, place, error)) return fail();
  return true;
}

void CommitDatabaseFolder(const String& folder) {
  // Left behind, the marker of a listed database is removed by the next start.
  std::error_code ec;
  fs::remove(fs::path(folder) / listops::kCreating, ec);
}

void DropNewDatabaseFolder(const String& folder) {
  String ignored;
  if (IsProven(folder, listops::kCreating)) listops::ClearPlaced(folder, ignored);
}

bool MarkDatabaseForDeletion(const String& folder, const String& name, String& error) {
  using namespace listops;
  const fs::path discard(folder + kDiscardSuffix);
  // The start has cleared what an earlier deletion left; a folder of that
  // name now blocks this one, as the start has told.
  if (Exists(discard)) {
    error = IsProven(discard, kDeleting) ? Said(kDiscardOfListed, discard.string(), folder)
                                          : Said(kLooksLikeOurs, discard.string());
    return false;
  }
  // A database whose folder is gone needs no marker: the list is all of it.
  if (!IsFolder(folder)) return true;
  // A failed write may leave the marker (not known on disk); the database
  // is still listed, and the next start removes a listed database's marker.
  // It holds the name, so that the start that finishes the deletion names
  // the database the operator knew.
  return WriteMarker(folder, kDeleting, error, name);
}

void UnmarkDatabaseForDeletion(const String& folder) {
  std::error_code ec;
  fs::remove(fs::path(folder) / listops::kDeleting, ec);
}

void NoteUndecidedAdd(const String& folder, const String& name) {
  // Not written, the start settles it all the same, without a word.
  String ignored;
  WriteMarker(folder, listops::kAddUndecided, ignored, name);
}

void NoteUndecidedRename(const String& root, const String& folder, const String& name) {
  // Only in a folder of the program's: a list line may lead anywhere.
  const fs::path place(folder);
  if (place.parent_path() != fs::path(root) || !IsFolder(place) || place.filename() == ".." ||
      place.filename() == ".")
    return;
  String ignored;
  WriteMarker(place, listops::kRenameUndecided, ignored, name);
}

void ClearUndecidedRename(const String& folder) {
  if (!IsPlainFile(fs::path(folder) / listops::kRenameUndecided)) return;
  std::error_code ec;
  fs::remove(fs::path(folder) / listops::kRenameUndecided, ec);
}

bool DiscardDatabaseFolder(const String& folder, String& error) {
  using namespace listops;
  const fs::path place(folder), discard(folder + kDiscardSuffix);
  if (!IsFolder(place)) return true;
  return Move(place, discard, error) && FinishDiscard(discard, place, error);
}

void RecoverDatabaseRoot(const TDatabaseFolders& folders, std::vector<String>& problems,
                         std::vector<String>& news) {
  using namespace listops;
  const fs::path root(folders.DatabaseRoot);
  std::error_code ec;
  std::vector<fs::path> entries;
  // Every spelling is looked at, so that one the program does not write is
  // named; only the program's own is acted on.
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
    if (IsFolder(it->path()) && SameText(it->path().filename().string().substr(0, 3), "DB_"))
      entries.push_back(it->path());
    else if (const String name = it->path().filename().string();
             Exists(it->path()) && (!BaseOf(name, kNewSuffix).empty() || !BaseOf(name, kDiscardSuffix).empty()))
      // A link or file under a working name is the operator's: named, never followed.
      problems.push_back(Said(kThingUnderWorkingName, KindOf(it->path()), it->path().string()));
  std::sort(entries.begin(), entries.end());
  // Without a list nothing tells a deletion from a database the list named.
  const bool listed = folders.Count() > 0;
  for (const fs::path& p : entries) {
    if (!Exists(p)) continue;  // moved by an earlier entry's recovery
    // A folder the list names is a database, whatever its name. A marker
    // there is from a creation that was finished or a deletion that never
    // was; a note, of a list the operator was told is not known on disk,
    // is told once, as the list found has it.
    if (folders.IsListedFolder(p.string())) {
      const std::vector<String> listedAs = ListedNames(folders, p);
      const String name = listedAs.empty() ? String() : listedAs.front();
      if (IsProven(p, kCreating)) fs::remove(p / kCreating, ec);
      if (IsProven(p, kDeleting) && fs::remove(p / kDeleting, ec))
        news.push_back(Said(kDeletionNotMade, DatabaseAt(name, p)));
      if (IsPlainFile(p / kAddUndecided) && fs::remove(p / kAddUndecided, ec))
        news.push_back(Said(kAddMade, name, p.string()));
      if (const String renamed = NoteOf(p / kRenameUndecided); IsPlainFile(p / kRenameUndecided)) {
        const bool made = std::find(listedAs.begin(), listedAs.end(), renamed) != listedAs.end();
        if (fs::remove(p / kRenameUndecided, ec))
          news.push_back(made ? Said(kRenameMade, renamed, p.string())
                              : Said3(kRenameNotMade, renamed, name, p.string()));
      }
      continue;
    }
    const String name = p.filename().string();
    // An older release's leftover beside a listed database is named with it.
    bool sibling = false;
    for (const char* suffix : {".old", ".restore"}) {
      const String end(suffix);
      if (name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0)
        sibling = sibling || folders.IsListedFolder((root / name.substr(0, name.size() - end.size())).string());
    }
    if (sibling) continue;
    String error;
    bool cleared = true;
    if (!BaseOf(name, kNewSuffix).empty()) {
      // A creation that never took its place.
      if (!IsProven(p, kCreating)) {
        if (!RemoveIfEmpty(p)) problems.push_back(Said(kLooksLikeOurs, p.string()));
        continue;
      }
      cleared = RemoveMarkedFolder(p, kCreating, error);
    } else if (const String base = BaseOf(name, kDiscardSuffix); !base.empty()) {
      const fs::path place = root / base;
      if (!IsProven(p, kDeleting)) {
        if (!RemoveIfEmpty(p)) problems.push_back(Said(kLooksLikeOurs, p.string()));
        continue;
      }
      if (folders.IsListedFolder(place.string())) {
        problems.push_back(Said(kDiscardOfListed, p.string(), place.string()));
        continue;
      }
      cleared = FinishDiscard(p, place, error);
    } else if (IsDatabaseFolderName(name) && IsProven(p, kCreating)) {
      // Put in place, but the list naming it was never saved, or was taken
      // back (the operator was told then that it was not known on disk).
      const bool told = IsPlainFile(p / kAddUndecided);
      const String added = NoteOf(p / kAddUndecided);
      cleared = ClearPlaced(p, error);
      if (cleared && told) news.push_back(Said(kAddNotMade, added, p.string()));
    } else if (listed && IsDatabaseFolderName(name) && IsProven(p, kDeleting)) {
      // Out of the list, not yet out of the way.
      const String deleted = NoteOf(p / kDeleting);
      cleared = DiscardDatabaseFolder(p.string(), error);
      if (cleared) news.push_back(Said(kDeletionFinished, DatabaseAt(deleted, p)));
    } else if (listed && IsDatabaseFolderName(name) && IsPlainFile(p / kAddUndecided)) {
      // A new database the list on disk named, but a power cut took that
      // list back: it was used, so it stays, and is named; from the next
      // start on as any folder the list does not name.
      const String added = NoteOf(p / kAddUndecided);
      fs::remove(p / kAddUndecided, ec);
      problems.push_back(Format(LoadStr(kAddNotListed).c_str(), added.c_str(), p.string().c_str(),
                                folders.ListFileName().c_str(), name.c_str()));
      continue;
    } else if (!listed && name == kStandardFolderName) {
      // The first start lists it when it is whole, or names it.
      continue;
    } else if (!IsDatabaseFolderName(name) && (IsProven(p, kCreating) || IsProven(p, kDeleting))) {
      problems.push_back(Said(kMarkedOtherName, p.string()));
      continue;
    } else {
      // A database the list does not name (a lost or hand-made list, a name
      // spelt otherwise): it stays, and the operator is told, every start.
      if (HoldsFiles(p)) problems.push_back(Said(kNotListed, p.string(), folders.ListFileName()));
      continue;
    }
    if (!cleared) problems.push_back(Said(kCannotClear, p.string(), error));
  }
}

}  // namespace dbfolders
