#include "database/dbfolders.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "database/DatabaseSchema.h"
#include "platform/data/db.h"
#include "platform/desktop/shell.h"
#include "platform/os/exchange.h"
#include "platform/runtime/strings.h"

namespace fs = std::filesystem;

namespace {

constexpr int kStandardName = 15000;    // "Standard"
constexpr int kCreatingDatabase = 15001;
constexpr int kCannotCreateFolder = 15020;
constexpr int kCannotReadList = 15021;
constexpr int kCannotSaveList = 15022;
constexpr int kCannotCopyTemplates = 15023;
constexpr int kCannotCopySharedTables = 15024;
constexpr int kCannotRemoveOldList = 15025;
constexpr int kCannotRecover = 15026;
constexpr int kTableMissing = 15027;
constexpr int kFieldMissing = 15028;
constexpr int kTableDamaged = 15029;

const char* kStandardFolder = "\\DB_Standard";

bool IsUtf8(const String& s) {
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t more = c < 0x80 ? 0 : (c & 0xe0) == 0xc0 ? 1 : (c & 0xf0) == 0xe0 ? 2 : (c & 0xf8) == 0xf0 ? 3 : 9;
    if (i + more >= s.size()) return false;
    for (size_t k = 1; k <= more; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) return false;
    i += more + 1;
  }
  return true;
}

void AppendUtf8(String& out, unsigned cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xc0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else {
    out += static_cast<char>(0xe0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  }
}

// List files written by the program on Windows hold Windows-1252 text.
String FromWindows1252(const String& s) {
  static const unsigned high[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                    0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
  String out;
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    AppendUtf8(out, c >= 0x80 && c < 0xa0 ? high[c - 0x80] : c);
  }
  return out;
}

String WithTrailingSlash(const String& folder) {
  return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

// The last component of a full path, as the old list file held them.
String LastComponent(const String& path) {
  size_t at = path.find_last_of("\\:/");
  return at == String::npos ? path : path.substr(at + 1);
}

String ErrorText(const std::error_code& ec) { return ec.message(); }

// Copies the template files that the target folder lacks; tables already
// there are the operator's data and are never replaced.
bool CopyMissingFiles(TUtFileOperation& op, const String& templateFolder, const String& target,
                      String& error) {
  TStringList templates;
  try {
    EnumerateFiles(templateFolder, templates, false,
                   [](const TSearchRec& rec, bool) { return !(rec.Attr & faDirectory); });
  } catch (const Exception&) {
    error = SysErrorMessage(SystemErrorCode(ENOENT)) + " [" + templateFolder + "]";
    return false;
  }
  op.SourceFiles().Clear();
  std::error_code ec;
  for (int i = 0; i < templates.Count(); ++i) {
    fs::path name = fs::path(templates[i]).filename();
    if (!fs::exists(fs::path(target) / name, ec)) op.SourceFiles().Add(templates[i]);
  }
  if (op.SourceFiles().Count() == 0) return true;
  op.Operation = fopCopy;
  op.SetDestination(target);
  try {
    if (op.Execute()) return true;
    error = op.ErrorText();
  } catch (const Exception& e) {
    error = e.Message();
  }
  return false;
}

}  // namespace

String DatabasesRootFolder() { return UserAppDataFolder() + "/Vorlan/VNDB"; }

bool LoadDatabaseList(const String& fileName, TStrings& list, String* error) {
  std::ifstream in(fileName, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  if (!in || in.bad()) {
    if (error) *error = std::generic_category().message(errno ? errno : EIO) + " [" + fileName + "]";
    return false;
  }
  String s = text.str();
  list.SetText(IsUtf8(s) ? s : FromWindows1252(s));
  return true;
}

String TDatabaseFolders::DisplayName(int i) const {
  return i >= 0 && i < Count() ? DatabaseList[2 * i] : String();
}

String TDatabaseFolders::RelativeFolder(int i) const {
  return i >= 0 && i < Count() ? DatabaseList[2 * i + 1] : String();
}

String TDatabaseFolders::Folder(int i) const {
  String relative = RelativeFolder(i);
  for (char& c : relative)
    if (c == '\\') c = '/';
  if (relative.empty() || relative.front() != '/') relative = "/" + relative;
  return DatabaseRoot + relative;
}

bool TDatabaseFolders::SaveList(String* error) const {
  String text;
  for (int i = 0; i < DatabaseList.Count(); ++i) text += DatabaseList[i] + "\r\n";
  return WriteFileAtomically(ListFileName(), text, error);
}

void TDatabaseFolders::Report(int stringId, const String& path, const String& reason) {
  Problems.push_back(Format(LoadStr(stringId).c_str(), path.c_str(), reason.c_str()));
}

bool TDatabaseFolders::ConvertOldList(const String& oldFile) {
  TStringList old;
  String error;
  if (!LoadDatabaseList(oldFile, old, &error)) {
    Report(kCannotReadList, oldFile, error);
    return false;
  }
  for (int i = 0; i + 1 < old.Count(); i += 2) {
    DatabaseList.Add(old[i]);
    DatabaseList.Add("\\" + LastComponent(old[i + 1]));
  }
  // The old file goes only once the new one holds its databases.
  if (!SaveList(&error)) {
    Report(kCannotSaveList, ListFileName(), error);
    return true;
  }
  std::error_code ec;
  fs::remove(oldFile, ec);
  if (ec) Report(kCannotRemoveOldList, oldFile, ErrorText(ec));
  return true;
}

bool TDatabaseFolders::CreateStandardDatabase(TUtFileOperation& op, const SelectionStore& store) {
  std::error_code ec;
  fs::create_directories(DatabaseRoot, ec);
  if (ec) {
    Report(kCannotCreateFolder, DatabaseRoot, ErrorText(ec));
    return false;
  }
  DatabaseList.Clear();
  DatabaseList.Add(LoadStr(kStandardName));
  DatabaseList.Add(kStandardFolder);
  String folder = Folder(0);
  bool existed = fs::exists(folder, ec);
  fs::create_directory(folder, ec);
  String error;
  op.SimpleText = LoadStr(kCreatingDatabase);
  if (ec || !CopyMissingFiles(op, AppDir + "DBTemplates", folder, error)) {
    if (ec)
      Report(kCannotCreateFolder, folder, ErrorText(ec));
    else
      Report(kCannotCopyTemplates, AppDir + "DBTemplates", error);
    // No list entry for a database that could not be made; a later start tries again.
    DatabaseList.Clear();
    if (!existed) fs::remove_all(folder, ec);
    return false;
  }
  if (!SaveList(&error)) Report(kCannotSaveList, ListFileName(), error);
  if (!CopyMissingFiles(op, AppDir + "DBTemplates2", DatabaseRoot, error))
    Report(kCannotCopySharedTables, AppDir + "DBTemplates2", error);
  SelectedDatabaseIndex = 0;
  DatabasePath = folder;
  if (store.Write) store.Write(0);
  return true;
}

bool TDatabaseFolders::PrepareDatabaseFolders(TUtFileOperation& op, const SelectionStore& store,
                                              const String& appDir) {
  Problems.clear();
  DatabaseList.Clear();
  DatabasePath.clear();
  SelectedDatabaseIndex = 0;
  AppDir = WithTrailingSlash(appDir.empty() ? ExecutableFolder() : appDir);
  DatabaseRoot = DatabasesRootFolder();
  NetFileDir = DatabaseRoot + "/VERuriviz";

  const String oldFile = DatabaseRoot + "/vndbconf";
  bool firstStart = true;
  std::error_code ec;
  if (fs::is_directory(DatabaseRoot, ec)) {
    // The older list, when present, is converted even over a current one: it
    // is there only when an older release wrote it after the last conversion.
    // The folders of databases the replaced list named stay on disk.
    if (fs::exists(oldFile, ec)) {
      if (!ConvertOldList(oldFile)) return false;
      firstStart = false;
    } else if (fs::exists(ListFileName(), ec)) {
      String error;
      if (!LoadDatabaseList(ListFileName(), DatabaseList, &error)) {
        // Never write over a list that could not be read.
        Report(kCannotReadList, ListFileName(), error);
        return false;
      }
      firstStart = false;
    }
  }

  fs::create_directories(NetFileDir, ec);
  if (ec) Report(kCannotCreateFolder, NetFileDir, ErrorText(ec));

  // A list without one complete pair has no database to open.
  if (firstStart || Count() == 0) {
    CreateStandardDatabase(op, store);
    return Problems.empty();
  }
  // A backup or restore the program was killed in is finished or undone
  // before any table is opened.
  for (int i = 0; i < Count(); ++i) {
    String error;
    if (!RecoverDatabaseFolder(Folder(i), error)) Report(kCannotRecover, Folder(i), error);
  }
  int selected = store.Read ? store.Read() : 0;
  SelectedDatabaseIndex = selected >= 0 && selected < Count() ? selected : 0;
  DatabasePath = Folder(SelectedDatabaseIndex);
  return Problems.empty();
}

// ---------------------------------------------------------------- backup and restore

namespace {

const char kBackup[] = "Backup";
const char kBackupNew[] = "Backup.new";
const char kBackupOld[] = "Backup.old";  // left by older releases
const char kMarker[] = "BT";
// A restore gathers the backup's files here, and once they are checked
// renames the folder to kReady: from then on it is finished, also after a
// crash.
const char kGathering[] = "Restore.tmp";
const char kReady[] = "Restore.ready";
const char kBeforeRestore[] = "BeforeRestore";
const char kOlder[] = "Older";

std::function<void()>& StepHook() {
  static std::function<void()> hook;
  return hook;
}

void Step() {
  if (StepHook()) StepHook()();
}

bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

bool IsWhole(const fs::path& backup) {
  std::error_code ec;
  return fs::is_regular_file(backup / kMarker, ec);
}

bool Remove(const fs::path& p, String& error) {
  Step();
  std::error_code ec;
  fs::remove_all(p, ec);
  if (ec) error = ErrorText(ec) + " [" + p.string() + "]";
  return !ec;
}

bool Move(const fs::path& from, const fs::path& to, String& error) {
  Step();
  return RenamePath(from.string(), to.string(), &error);
}

bool Swap(const fs::path& a, const fs::path& b, String& error) {
  Step();
  return ExchangePaths(a.string(), b.string(), &error);
}

// The files directly in a folder (not its subfolders).
bool OwnFiles(const fs::path& folder, std::vector<fs::path>& files, String& error) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(it->path());
  if (ec) error = ErrorText(ec) + " [" + folder.string() + "]";
  return !ec;
}

// Copies a folder's own files into a new folder `to`.
bool CopyOwnFiles(TUtFileOperation& op, const fs::path& from, const fs::path& to, String& error) {
  Step();
  std::error_code ec;
  if (!fs::create_directory(to, ec)) {
    error = (ec ? ErrorText(ec) : SysErrorMessage(SystemErrorCode(EEXIST))) + " [" + to.string() + "]";
    return false;
  }
  std::vector<fs::path> files;
  if (!OwnFiles(from, files, error)) return false;
  if (files.empty()) return true;
  op.SourceFiles().Clear();
  op.SourceFiles().Add((from / "*.*").string());
  op.Operation = fopCopy;
  op.SetDestination(to.string());
  try {
    if (op.Execute()) return true;
    error = op.ErrorText();
  } catch (const Exception& e) {
    error = e.Message();
  }
  if (error.empty()) error = SysErrorMessage(SystemErrorCode(EIO));
  return false;
}

// Moves the checked files into the database folder, each replacing its
// namesake in one step, then keeps the copy from before the restore.
// Every step can be taken again, so a stopped run is finished by another.
bool FinishRestore(const fs::path& d, String& error) {
  const fs::path ready = d / kReady;
  std::vector<fs::path> files;
  if (!OwnFiles(ready, files, error)) return false;
  // Onto the namesake in any letter case: that is the file the tables open.
  for (const fs::path& f : files)
    if (!Move(f, FindTableFile(d.string(), f.filename().string()), error)) return false;
  const fs::path kept = ready / kBeforeRestore, place = d / kBeforeRestore, older = ready / kOlder;
  if (Exists(kept)) {
    if (Exists(place) && !Exists(older) && !Move(place, older, error)) return false;
    if (!Move(kept, place, error)) return false;
  }
  return Remove(ready, error);
}

// Moves the subfolders of `from` that `to` lacks into `to`; `none` tells
// whether `from` holds no subfolder any more.
bool ReturnSubfolders(const fs::path& from, const fs::path& to, String& error, bool& none) {
  std::error_code ec;
  std::vector<fs::path> subfolders;
  for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_directory(ec)) subfolders.push_back(it->path());
  if (ec) {
    error = ErrorText(ec) + " [" + from.string() + "]";
    return false;
  }
  none = true;
  for (const fs::path& sub : subfolders) {
    if (Exists(to / sub.filename())) {
      none = false;
      continue;
    }
    if (!Move(sub, to / sub.filename(), error)) return false;
  }
  return true;
}

// Older releases swapped a restored folder in beside the database in
// several renames: D.old held the replaced folder, D.restore the gathered
// one, and the subfolders went from one to the other.
bool RecoverOlderRestore(const fs::path& d, String& error) {
  const fs::path old = d.string() + ".old", gathered = d.string() + ".restore";
  bool none = false;
  if (Exists(old)) {
    if (!Exists(d)) return Move(old, d, error) && RecoverOlderRestore(d, error);
    // The swap was made: the subfolders come back, the replaced tables are kept.
    if (!ReturnSubfolders(old, d, error, none)) return false;
    if (!Exists(d / kBeforeRestore) && !Move(old, d / kBeforeRestore, error)) return false;
  }
  if (!Exists(gathered) || !Exists(d)) return true;
  if (!ReturnSubfolders(gathered, d, error, none)) return false;
  return !none || Remove(gathered, error);
}

}  // namespace

namespace dbfolders::testing {
void SetStepHook(std::function<void()> hook) { StepHook() = std::move(hook); }
}  // namespace dbfolders::testing

bool HasWholeBackup(const String& folder) { return IsWhole(fs::path(folder) / kBackup); }

bool CheckDatabaseTables(const String& folder, String& error) {
  for (const TemplateTable& t : DelegateDatabaseTables()) {
    const String path = FindTableFile(folder, t.FileName);
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
      error = Format(LoadStr(kTableMissing).c_str(), t.FileName.c_str());
      return false;
    }
    std::vector<String> columns;
    try {
      columns = CheckTableFile(path);
    } catch (const EDatabaseError& e) {
      error = Format(LoadStr(kTableDamaged).c_str(), t.FileName.c_str(), e.Message().c_str());
      return false;
    }
    for (const TFieldDef& f : t.Schema.Fields)
      if (std::none_of(columns.begin(), columns.end(), [&](const String& c) { return SameText(c, f.Name); })) {
        error = Format(LoadStr(kFieldMissing).c_str(), t.FileName.c_str(), f.Name.c_str());
        return false;
      }
  }
  return true;
}

bool RecoverDatabaseFolder(const String& folder, String& error) {
  const fs::path d(folder);
  if (!RecoverOlderRestore(d, error)) return false;
  if (!Exists(d)) return true;
  // A gathering not yet checked has changed nothing of the database.
  if (Exists(d / kGathering) && !Remove(d / kGathering, error)) return false;
  if (Exists(d / kReady) && !FinishRestore(d, error)) return false;
  const fs::path backup = d / kBackup;
  for (const char* name : {kBackupOld, kBackupNew}) {
    const fs::path other = d / name;
    if (!Exists(other)) continue;
    if (IsWhole(other) && !IsWhole(backup) && !(Exists(backup) ? Swap(other, backup, error) : Move(other, backup, error)))
      return false;
    // Once the backup in force is whole, the other is the one it replaced or
    // one not yet put in place; a new copy without its marker is unfinished.
    const bool spare = IsWhole(backup) || name == kBackupNew;
    if (spare && Exists(other) && !Remove(other, error)) return false;
  }
  return true;
}

bool BackupDatabaseFolder(TUtFileOperation& op, const String& folder, String& error) {
  const fs::path d(folder), backup = d / kBackup, fresh = d / kBackupNew;
  if (!RecoverDatabaseFolder(folder, error)) return false;
  auto fail = [&] {
    std::error_code ec;
    fs::remove_all(fresh, ec);
    return false;
  };
  if (!CopyOwnFiles(op, d, fresh, error)) return fail();
  Step();
  if (!WriteFileAtomically((fresh / kMarker).string(), String(), &error)) return fail();
  // One step: after a crash the old backup or the new one is in force, whole.
  if (Exists(backup) ? !Swap(fresh, backup, error) : !Move(fresh, backup, error)) return fail();
  // The replaced backup, and the tables kept from before the last restore,
  // are not needed any more; a later recovery removes what stays.
  String ignored;
  Remove(fresh, ignored);
  Remove(d / kBeforeRestore, ignored);
  return true;
}

TRestoreResult RestoreDatabaseFolder(TUtFileOperation& op, const String& folder, String& error) {
  const fs::path d(folder), backup = d / kBackup, gathering = d / kGathering;
  if (!RecoverDatabaseFolder(folder, error)) return TRestoreResult::Failed;
  auto fail = [&](TRestoreResult result) {
    std::error_code ec;
    fs::remove_all(gathering, ec);
    return result;
  };
  if (!CopyOwnFiles(op, backup, gathering, error) || !Remove(gathering / kMarker, error))
    return fail(TRestoreResult::Failed);
  // Files the backup lacks stay in the database folder, so only the
  // backup's own tables are checked: it must hold every one, whole.
  if (!CheckDatabaseTables(gathering.string(), error)) return fail(TRestoreResult::Damaged);
  if (!CopyOwnFiles(op, d, gathering / kBeforeRestore, error) || !Move(gathering, d / kReady, error))
    return fail(TRestoreResult::Failed);
  return FinishRestore(d, error) ? TRestoreResult::Restored : TRestoreResult::Unfinished;
}
