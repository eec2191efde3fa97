#include "database/dbfolders.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "database/DatabaseSchema.h"
#include "platform/data/db.h"
#include "platform/data/tablelock.h"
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
constexpr int kExistingNotWhole = 15204;
constexpr int kOldEntryLeftOut = 15205;
constexpr int kSharedFolder = 15206;
constexpr int kNotOpened = 15207;
constexpr int kNoDatabaseOpen = 15208;
constexpr int kNotOpenedLeft = 15235;
constexpr int kNotInRoot = 15241;
constexpr int kOldEntryWithoutName = 15221;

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

// A folder as itself, however a list spells it.
String CanonicalFolder(const String& folder) {
  std::error_code ec;
  const fs::path canonical = fs::weakly_canonical(folder, ec);
  return ec ? folder : canonical.lexically_normal().string();
}

// A list entry names a folder directly in the root, never a link: a line
// that leads elsewhere ("\..\x", a link) names no folder of the program's.
// Empty when it is one; else the text for the operator.
String OutsideRoot(const String& root, const String& folder, const String& name) {
  int parts = 0;
  bool plain = folder.compare(0, root.size() + 1, root + "/") == 0;
  std::istringstream rest(plain ? folder.substr(root.size() + 1) : String());
  for (String part; plain && std::getline(rest, part, '/');)
    if (!part.empty()) plain = ++parts == 1 && part != "." && part != "..";
  std::error_code ec;
  if (plain && parts == 1 && !fs::is_symlink(fs::symlink_status(folder, ec))) return {};
  String line = folder.substr(std::min(root.size(), folder.size()));
  for (char& c : line)
    if (c == '/') c = '\\';
  return Format(LoadStr(kNotInRoot).c_str(), name.c_str(), line.c_str(), root.c_str());
}

// How a shut entry outside the root is known: as the list spells it, not
// where it leads (a link to a listed database must not shut that one).
String AsSpelt(const String& folder) { return fs::path(folder).lexically_normal().string(); }

String WithTrailingSlash(const String& folder) {
  return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

// The last component of a full path, as the old list file held them.
String LastComponent(String path) {
  while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  size_t at = path.find_last_of("\\:/");
  return at == String::npos ? path : path.substr(at + 1);
}

String ErrorText(const std::error_code& ec) { return SysErrorMessage(SystemErrorCode(ec.value())); }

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

String Said3(int id, const String& a, const String& b, const String& c = {}) {
  return Format(LoadStr(id).c_str(), a.c_str(), b.c_str(), c.c_str());
}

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
    if (error) *error = SysErrorMessage(SystemErrorCode(errno ? errno : EIO));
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

bool TDatabaseFolders::IsListedFolder(const String& path) const {
  std::error_code ec;
  const fs::path wanted = fs::weakly_canonical(path, ec);
  for (int i = 0; i < Count(); ++i) {
    std::error_code e;
    if (fs::weakly_canonical(Folder(i), e) == wanted) return true;
  }
  return false;
}

bool TDatabaseFolders::SaveList(String* error, TWriteOutcome* outcome) const {
  String text;
  for (int i = 0; i < DatabaseList.Count(); ++i) text += DatabaseList[i] + "\r\n";
  return WriteFileAtomically(ListFileName(), text, error, outcome);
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
    const String name = LastComponent(old[i + 1]);
    if (name.empty() || name == "." || name == "..") {
      Problems.push_back(Said3(kOldEntryWithoutName, old[i], old[i + 1]));
      continue;
    }
    // Paths on several drives may end in one name: two entries on one
    // folder would share their tables, and deleting one would take the
    // other's. The later one is left out, and named.
    const String relative = "\\" + name;
    bool taken = false;
    for (int k = 1; k < DatabaseList.Count() && !taken; k += 2) taken = DatabaseList[k] == relative;
    if (taken) {
      Problems.push_back(Said3(kOldEntryLeftOut, old[i], old[i + 1], DatabaseRoot + "/" + name));
      continue;
    }
    DatabaseList.Add(old[i]);
    DatabaseList.Add(relative);
  }
  // The old file goes only once the new one holds its databases. One not
  // known on disk keeps it too: a power cut may take the new list away, and
  // the next start converts the old one again.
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
  // On a fresh account the root and the folder holding it are new: their
  // names go on disk before anything is kept in them. Done at every first
  // start, so that one whose sync failed is put right by the next.
  String error;
  const fs::path root(DatabaseRoot);
  for (const fs::path& holder : {root.parent_path(), root.parent_path().parent_path()})
    if (!SyncFolderNames(holder.string(), &error)) {
      Report(kCannotCreateFolder, DatabaseRoot, error);
      return false;
    }
  DatabaseList.Clear();
  DatabaseList.Add(LoadStr(kStandardName));
  DatabaseList.Add(kStandardFolder);
  const String folder = Folder(0);
  op.SimpleText = LoadStr(kCreatingDatabase);
  // The shared tables come before the list: once it is saved, no start
  // copies them again. Without them no list is written, so that the next
  // start tries again.
  if (!CopyMissingFiles(op, AppDir + "DBTemplates2", DatabaseRoot, error)) {
    Report(kCannotCopySharedTables, AppDir + "DBTemplates2", error);
    DatabaseList.Clear();
    return false;
  }
  std::vector<String> templates;
  if (fs::exists(fs::symlink_status(folder, ec))) {
    // Tables of an earlier list are the operator's: they stay, what they
    // lack comes from the templates, and the list names them only whole.
    if (!CopyMissingFiles(op, AppDir + "DBTemplates", folder, error) || !CheckDatabaseTables(folder, error)) {
      Report(kExistingNotWhole, folder, error);
      DatabaseList.Clear();
      return false;
    }
  } else if (!DatabaseFiles(AppDir + "DBTemplates", templates, error) ||
             !BuildDatabaseFolder(op, templates, folder, error)) {
    // No list entry for a database that could not be made; a later start tries again.
    Report(kCannotCopyTemplates, AppDir + "DBTemplates", error);
    DatabaseList.Clear();
    return false;
  }
  if (!SaveList(&error)) Report(kCannotSaveList, ListFileName(), error);
  // Also without a saved list (or one not known on disk) the database is
  // used: unmarked, its tables are kept by the next start, which finds them
  // listed or, finding no list, makes "Standard" of them and writes it again.
  CommitDatabaseFolder(folder);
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
  // A database made or deleted half-way is finished or cleared before the
  // list is used.
  RecoverDatabaseRoot(*this, Problems);

  // A list without one complete pair has no database to open.
  if (firstStart || Count() == 0) {
    CreateStandardDatabase(op, store);
    return Problems.empty();
  }
  NameSharedFolders();
  // A backup or restore the program was killed in is finished or undone
  // before any table is opened.
  std::vector<fs::path> seen;
  for (int i = 0; i < Count(); ++i) {
    if (const String outside = OutsideRoot(DatabaseRoot, Folder(i), DisplayName(i)); !outside.empty()) {
      MarkShut(AsSpelt(Folder(i)), outside, true);
      Problems.push_back(outside);
      continue;
    }
    const fs::path canonical = fs::weakly_canonical(Folder(i), ec);
    if (std::find(seen.begin(), seen.end(), canonical) != seen.end()) continue;  // named above
    seen.push_back(canonical);
    String error;
    String told;
    switch (Recover(Folder(i), DisplayName(i), error, told)) {
      case TRecovery::Clean:
        break;
      case TRecovery::Told:
        if (error != told) Report(kCannotRecover, Folder(i), error);
        break;
      case TRecovery::Unfinished:
        Problems.push_back(Said3(kNotOpened, DisplayName(i), Folder(i), error));
        break;
      case TRecovery::Left:
        // No start finishes it: the operator's hand is needed.
        Problems.push_back(Said3(kNotOpenedLeft, DisplayName(i), Folder(i), error));
        break;
    }
    // What the start did to a restore it found (finished or taken back).
    if (!told.empty()) Problems.push_back(told);
    // What may be the operator's own copy is only named, every start.
    for (const String& note : UnlistedSiblings(Folder(i), [this](const String& p) { return IsListedFolder(p); }))
      Problems.push_back(note);
    for (const String& note : OtherSpellings(Folder(i))) Problems.push_back(note);
  }
  int selected = store.Read ? store.Read() : 0;
  SelectedDatabaseIndex = selected >= 0 && selected < Count() ? selected : 0;
  // The selection stays, so that the start that can finish the recovery
  // opens it again; until then no database is open.
  if (IsUsable(SelectedDatabaseIndex))
    DatabasePath = Folder(SelectedDatabaseIndex);
  else
    Problems.push_back(LoadStr(kNoDatabaseOpen));
  return Problems.empty();
}

TDatabaseFolders::TRecovery TDatabaseFolders::Recover(const String& folder, const String& name, String& error,
                                                      String& told) {
  if (const String outside = OutsideRoot(DatabaseRoot, folder, name); !outside.empty()) {
    error = outside;
    MarkShut(AsSpelt(folder), error, true);
    return TRecovery::Left;
  }
  const auto isListed = [this](const String& p) { return IsListedFolder(p); };
  // Known by the folder itself: a hand-written list may spell one folder
  // in several ways, and each entry on it must stay shut.
  const String self = CanonicalFolder(folder);
  std::erase_if(unfinished_, [&](const TShut& s) { return s.folder == self; });
  bool left = false;
  if (RecoverDatabaseFolder(folder, error, isListed, name, &told, &left)) return TRecovery::Clean;
  if (left) {
    MarkShut(self, error, true);
    return TRecovery::Left;
  }
  // A restore taken back has put the folder right and says so in `told`.
  if (!told.empty() && error == told) return TRecovery::Told;
  // A recovery that put the folder right another way says so and has
  // nothing left to do; one stopped part-way is tried once more, and what
  // is left then keeps the database shut: opened, its tables would be of two
  // moments, and the start that finishes the recovery would write over
  // everything done in between.
  String again;
  if (RecoverDatabaseFolder(folder, again, isListed, name, told.empty() ? &told : nullptr, &left))
    return TRecovery::Told;
  error = again;
  MarkShut(self, error, left);
  return left ? TRecovery::Left : TRecovery::Unfinished;
}

const TDatabaseFolders::TShut* TDatabaseFolders::FindShut(int i) const {
  if (i < 0 || i >= Count()) return nullptr;
  const String self = CanonicalFolder(Folder(i)), spelt = AsSpelt(Folder(i));
  const auto at = std::find_if(unfinished_.begin(), unfinished_.end(),
                               [&](const TShut& s) { return s.folder == self || s.folder == spelt; });
  return at == unfinished_.end() ? nullptr : &*at;
}

void TDatabaseFolders::MarkShut(const String& folder, const String& why, bool left) {
  for (TShut& s : unfinished_)
    if (s.folder == folder) {
      // A reason already given is not lost to a later shut that has none.
      if (!why.empty()) s = {folder, why, left};
      return;
    }
  unfinished_.push_back({folder, why, left});
}

bool TDatabaseFolders::IsUsable(int i) const { return i >= 0 && i < Count() && !FindShut(i); }

String TDatabaseFolders::ShutReason(int i, bool* operatorsHand) const {
  const TShut* shut = FindShut(i);
  if (operatorsHand) *operatorsHand = shut && shut->left;
  return shut ? shut->why : String();
}

bool TDatabaseFolders::RecoverDatabase(int i, String& error, String* told) {
  error.clear();
  if (told) told->clear();
  if (i < 0 || i >= Count()) return false;
  String said;
  const TRecovery done = Recover(Folder(i), DisplayName(i), error, said);
  const bool finished = done == TRecovery::Clean || done == TRecovery::Told;
  // A restore taken back is told once, not also as a failure.
  if (finished && error == said) error.clear();
  if (told) *told = said;
  return finished;
}

void TDatabaseFolders::KeepShut(int i) {
  if (i < 0 || i >= Count()) return;
  MarkShut(CanonicalFolder(Folder(i)), String(), false);
}

// A list written by hand may name one folder twice. Both entries stay (the
// start never rewrites the operator's list, and dropping one loses nothing
// but could surprise), but the operator is told that they share tables; a
// delete of either removes only its line.
void TDatabaseFolders::NameSharedFolders() {
  std::vector<fs::path> folders;
  for (int i = 0; i < Count(); ++i) {
    std::error_code ec;
    folders.push_back(fs::weakly_canonical(Folder(i), ec));
  }
  for (int i = 0; i < Count(); ++i) {
    if (std::find(folders.begin(), folders.begin() + i, folders[i]) != folders.begin() + i) continue;
    String names = "\"" + DisplayName(i) + "\"";
    int sharing = 1;
    for (int k = i + 1; k < Count(); ++k)
      if (folders[k] == folders[i]) {
        names += ", \"" + DisplayName(k) + "\"";
        ++sharing;
      }
    if (sharing > 1) Problems.push_back(Said3(kSharedFolder, Folder(i), names));
  }
}

// ---------------------------------------------------------------- backup and restore

namespace {

constexpr int kCannotCopyFiles = 15030;
constexpr int kCannotMoveFile = 15031;
constexpr int kCannotMoveWork = 15032;
constexpr int kCannotRemoveFile = 15033;
constexpr int kCannotRemoveWork = 15034;
constexpr int kCannotCreateWork = 15035;
constexpr int kCannotReadFolder = 15036;
constexpr int kTableInUse = 15037;
constexpr int kCannotLockTable = 15038;
constexpr int kRestoreUndone = 15043;
constexpr int kCannotWriteBack = 15044;
constexpr int kReadyNotProven = 15101;
constexpr int kUndoNotProven = 15102;
constexpr int kUnlistedSibling = 15103;
constexpr int kCopyNotWhole = 15104;
constexpr int kUnsettled = 15105;
constexpr int kBackupNotWhole = 15106;
constexpr int kOtherSpelling = 15210;
constexpr int kFolderInFilesPlace = 15039;
constexpr int kBackupPlaceTaken = 15040;
constexpr int kWorkingNameIsFile = 15100;
constexpr int kNamedThingInWorkPlace = 15213;
constexpr int kThingInBackupPlace = 15214;
constexpr int kThingInFilesPlace = 15215;
constexpr int kRestoreFinished = 15107;
constexpr int kRestoreTakenBack = 15108;
constexpr int kReadyNotWhole = 15109;
constexpr int kUndoNotWhole = 15110;
constexpr int kContentDiffers = 15111;
constexpr int kStrayFile = 15230;
constexpr int kReadyOvertaken = 15231;
constexpr int kUndoOvertaken = 15232;
constexpr int kFileChangedSince = 15233;
constexpr int kFileGoneSince = 15234;
constexpr int kTableIsLink = 15236;
constexpr int kNameNotListable = 15237;
constexpr int kCannotReadWhole = 15238;
constexpr int kDoneNotDiscarded = 15239;
constexpr int kUndoneNotDiscarded = 15240;
constexpr int kMarkerNotFile = 15242;
constexpr int kFileNotFileSince = 15244;

// Every working folder carries its proof: a marker file written last,
// after what it holds is on disk. A folder without its marker is never
// trusted to replace anything (docs/folder-states.md).
const char kBackup[] = "Backup";
const char kBackupNew[] = "Backup.new";
const char kBackupOld[] = "Backup.old";  // the aside name of a two-rename swap
const char kMarker[] = "BT";             // a backup is whole
// A restore gathers the backup's files here, checks them, adds a copy of
// the database's files (BeforeRestore, marked whole by kBeforeMarker),
// marks the whole with kRestoreMarker and renames the folder to kReady:
// from then on it is finished, also after a crash. One that cannot be
// finished is renamed to kUndo and taken back from its copy.
const char kGathering[] = "Restore.tmp";
const char kReady[] = "Restore.ready";
const char kUndo[] = "Restore.undo";
const char kBeforeRestore[] = "BeforeRestore";
const char kBeforeMarker[] = "BR";
const char kRestoreMarker[] = "RR";
const char kOlder[] = "Older";  // left by an earlier release inside Restore.ready
// A working folder is tidied by renaming it to its discard name first: the
// recovery only ever removes what carries that name, so a folder removed
// half-way is never taken for a whole one.
const char kDiscard[] = ".discard";

// Names in a database folder that are never one of its tables: the folders
// and files of backup and restore and the folders the upgrades keep.
const char* const kWorkingNames[] = {kBackup,        kBackupNew,    kBackupOld,     kMarker, kGathering, kReady,
                                     kUndo,          kBeforeRestore, kBeforeMarker, kRestoreMarker,
                                     kOlder,         "DBUD1",        "DBUD2"};
// The working folders the recovery looks at; a file under one of these
// names is the operator's.
const char* const kWorkFolders[] = {kBackupNew, kBackupOld, kGathering, kReady, kUndo, kBeforeRestore};

std::function<void()>& StepHook() {
  static std::function<void()> hook;
  return hook;
}

void Step() {
  if (StepHook()) StepHook()();
}

String Said(int id, const String& a = {}, const String& b = {}) {
  return Format(LoadStr(id).c_str(), a.c_str(), b.c_str());
}

String SystemReason(int errnoValue) { return SysErrorMessage(SystemErrorCode(errnoValue ? errnoValue : EIO)); }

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

bool Move(const fs::path& from, const fs::path& to, String& error) {
  Step();
  if (RenamePath(from.string(), to.string(), nullptr)) return true;
  const int code = errno;
  const fs::path named = IsWorkingName(from.filename().string()) ? to : from;
  error = IsWorkingName(named.filename().string()) ? Said(kCannotMoveWork, SystemReason(code))
                                                   : Said(kCannotMoveFile, named.filename().string(), SystemReason(code));
  return false;
}

// Tidies a working folder: one rename takes it out of the states the
// recovery acts on, then it is removed. Only a failed rename is a failure:
// a discard left behind is removed by the next recovery.
bool Discard(const fs::path& p, String& error) {
  if (!Exists(p)) return true;
  const fs::path bin = p.string() + kDiscard;
  String ignored;
  if (Exists(bin) && !Remove(bin, error)) return false;
  if (!Move(p, bin, error)) return false;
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
// list of what the folder holds (ContentList), so that what a disk or a
// hand changed later is not taken for the program's copy. A marker write
// that fails not known on disk may leave the marker in place: it is written
// only once the folder's names are on disk, so what it proves holds, and
// the step is still told as failed.
bool Mark(const fs::path& folder, const char* marker, String& error, const String& content = {}) {
  Step();
  if (!SyncFolderNames(folder.string(), nullptr) ||
      !WriteFileAtomically((folder / marker).string(), content, nullptr)) {
    error = Said(kCannotCopyFiles, SystemReason(errno));
    return false;
  }
  return true;
}

// Puts `fresh` in the place of `target`. Where the file system cannot swap
// two paths in one step (network shares, some user-space file systems) the
// target first goes to `aside` and then `fresh` takes its name; when that
// second rename fails the target takes its name back, and a recovery that
// finds the target missing takes `aside` back.
bool PutInPlace(const fs::path& fresh, const fs::path& target, const fs::path& aside, String& error) {
  Step();
  if (ExchangePaths(fresh.string(), target.string(), nullptr)) return true;
  const int code = errno;
  if (!ExchangeUnsupported(code)) {
    error = Said(kCannotMoveWork, SystemReason(code));
    return false;
  }
  if (!Discard(aside, error) || !Move(target, aside, error)) return false;
  if (Move(fresh, target, error)) return true;
  String ignored;
  Move(aside, target, ignored);
  return false;
}

// The files of a folder that backup and restore own: its plain files, but
// never a journal, a writer's temporary, a working name, nor a name that is
// a subfolder of `database` in any letter case.
bool OwnFiles(const fs::path& folder, std::vector<fs::path>& files, String& error,
              const fs::path& database = {}) {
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
               bool* made = nullptr) {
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

// Writes a copy of `from` over `to` through a temporary, so that a stopped
// copy can be made again. A failure not known on disk may leave the copy in
// place (the old content kept in a temporary beside it); the step is still
// told as failed.
bool CopyOver(const fs::path& from, const fs::path& to, String& error) {
  Step();
  // Read in one piece: a growing stream copied each table several times.
  std::ifstream in(from, std::ios::binary | std::ios::ate);
  String content;
  if (in) {
    content.resize(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)));
    in.seekg(0);
    in.read(content.data(), static_cast<std::streamsize>(content.size()));
  }
  if (!in || in.bad() || !WriteFileAtomically(to.string(), content, nullptr)) {
    error = Said(kCannotWriteBack, to.filename().string(), SystemReason(errno));
    return false;
  }
  return true;
}

// What a restore's marker proves: each file of the folder by name, size
// and a digest of its bytes, taken once the copy was checked. A file lost,
// torn or changed since shows, wherever it lies now.
struct ListedFile {
  String name;
  std::uintmax_t size = 0;
  std::uint64_t digest = 0;
};

std::function<std::uintmax_t(const String&)>& ReadLimit() {
  static std::function<std::uintmax_t(const String&)> limit;
  return limit;
}

// FNV-1a: enough against a disk or a hand, not meant against an adversary.
// The whole file or nothing: a read that ends before the size the file had
// when it was opened (a read error the stream took for its end) would
// record a short size as proof.
bool DigestOf(const fs::path& file, std::uintmax_t& size, std::uint64_t& digest) {
  std::error_code ec;
  const std::uintmax_t expected = fs::file_size(file, ec);
  if (ec) {
    errno = ec.value();
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  const std::uintmax_t limit = ReadLimit() ? ReadLimit()(file.string()) : UINTMAX_MAX;
  digest = 14695981039346656037ull;
  size = 0;
  std::vector<char> buffer(1 << 16);
  while (in && size < limit) {
    in.read(buffer.data(), static_cast<std::streamsize>(std::min<std::uintmax_t>(buffer.size(), limit - size)));
    const auto n = static_cast<size_t>(in.gcount());
    for (size_t i = 0; i < n; ++i) digest = (digest ^ static_cast<unsigned char>(buffer[i])) * 1099511628211ull;
    size += n;
  }
  if (in.bad() || size != expected) {
    errno = EIO;
    return false;
  }
  return true;
}

// A name the marker's lines cannot hold (tab, line break) is shown with
// those characters as "?".
String Shown(const String& name) {
  String out = name;
  for (char& c : out)
    if (c == '\t' || c == '\n' || c == '\r') c = '?';
  return out;
}

bool ContentList(const std::vector<fs::path>& files, String& list, String& error) {
  list.clear();
  for (const fs::path& f : files) {
    const String name = f.filename().string();
    if (name.find_first_of("\t\n\r") != String::npos) {
      error = Said(kNameNotListable, Shown(name));
      return false;
    }
    std::uintmax_t size = 0;
    std::uint64_t digest = 0;
    if (!DigestOf(f, size, digest)) {
      error = Said(kCannotReadWhole, name, SystemReason(errno));
      return false;
    }
    list += name + "\t" + std::to_string(size) + "\t" + std::to_string(digest) + "\n";
  }
  return true;
}

// The list a marker holds; false when it holds none (a marker of an
// earlier release, or one made by hand), which proves nothing.
bool ReadContentList(const fs::path& marker, std::vector<ListedFile>& listed) {
  std::ifstream in(marker, std::ios::binary);
  String line;
  listed.clear();
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    ListedFile l;
    String size, digest;
    if (!std::getline(fields, l.name, '\t') || !std::getline(fields, size, '\t') || !std::getline(fields, digest) ||
        l.name.empty())
      return false;
    try {
      l.size = std::stoull(size);
      l.digest = std::stoull(digest);
    } catch (const std::exception&) {
      return false;
    }
    listed.push_back(l);
  }
  return !in.bad() && !listed.empty();
}

bool IsListedContent(const fs::path& file, const ListedFile& l) {
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(file, ec))) return false;
  std::uintmax_t size = 0;
  std::uint64_t digest = 0;
  return DigestOf(file, size, digest) && size == l.size && digest == l.digest;
}

bool IsListed(const std::vector<ListedFile>& listed, const String& name) {
  return std::any_of(listed.begin(), listed.end(), [&](const ListedFile& l) { return l.name == name; });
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
bool CheckTable(const String& path, const TemplateTable& t, String& error) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    error = Said(kTableMissing, t.FileName);
    return false;
  }
  std::vector<String> columns;
  try {
    columns = CheckTableFile(path);
  } catch (const EDatabaseLocked&) {
    // A table another program holds is in use, not damaged.
    error = Said(kTableInUse, t.FileName);
    return false;
  } catch (const EDatabaseError&) {
    // The engine's reason names the file where it lies, which may be a
    // working folder: the operator is told which table, not where.
    error = Said(kTableDamaged, t.FileName);
    return false;
  }
  for (const TFieldDef& f : t.Schema.Fields)
    if (std::none_of(columns.begin(), columns.end(), [&](const String& c) { return SameText(c, f.Name); })) {
      error = Said(kFieldMissing, t.FileName, f.Name);
      return false;
    }
  return true;
}

bool IsRegularFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(fs::symlink_status(p, ec));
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

// A table another program holds is named as in use, as it stands: moving
// the folder away would not help.
bool IsInUse(const String& error) {
  return std::any_of(DelegateDatabaseTables().begin(), DelegateDatabaseTables().end(),
                     [&](const TemplateTable& t) { return error == Said(kTableInUse, t.FileName); });
}

const ListedFile* FindListed(const std::vector<ListedFile>& listed, const String& name) {
  for (const ListedFile& l : listed)
    if (l.name == name) return &l;
  // A move goes onto D's namesake in any letter case.
  for (const ListedFile& l : listed)
    if (SameText(l.name, name)) return &l;
  return nullptr;
}

bool Matches(const ListedFile* l, std::uintmax_t size, std::uint64_t digest) {
  return l && l->size == size && l->digest == digest;
}

// The check before any step of a finish or a take-back: what a restore's
// markers prove about the database folder around its working folder. Each
// file of D must be as the restore left it (`restored`, its RR list) or as
// it was before it (`before`, its BR list), and each file from before must
// still be there. Otherwise D has moved on since (`overtaken`): a step
// would write over what was done since. A file neither list names is not
// the restore's: it is only named in `strays`. Without `before` only what
// `restored` names is looked at.
bool DatabaseAsMarked(const fs::path& d, const std::vector<ListedFile>& restored,
                      const std::vector<ListedFile>* before, std::vector<String>& strays, String& why,
                      bool& overtaken) {
  overtaken = false;
  std::vector<fs::path> files;
  if (!OwnFiles(d, files, why, d)) return false;
  for (const fs::path& f : files) {
    const String name = f.filename().string();
    const ListedFile* brought = FindListed(restored, name);
    const ListedFile* was = before ? FindListed(*before, name) : nullptr;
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
    for (const ListedFile& l : *before)
      if (std::none_of(files.begin(), files.end(),
                       [&](const fs::path& f) { return SameText(f.filename().string(), l.name); })) {
        const fs::path at = FindTableFile(d.string(), l.name);
        why = Exists(at) ? Said(kFileNotFileSince, l.name, KindOf(at)) : Said(kFileGoneSince, l.name);
        overtaken = true;
        return false;
      }
  return true;
}

// The copy of D from before a restore against its marker's list: each
// listed file there byte for byte, and nothing else. False with `why`
// empty when it carries no list (it proves nothing), else naming the file.
bool BeforeAsListed(const fs::path& before, const fs::path& d, std::vector<ListedFile>& listed, String& why) {
  why.clear();
  if (!IsProven(before, kBeforeMarker) || !ReadContentList(before / kBeforeMarker, listed)) return false;
  std::vector<fs::path> kept;
  if (!OwnFiles(before, kept, why, d)) return false;
  for (const fs::path& k : kept)
    if (!IsListed(listed, k.filename().string())) {
      why = Said(kContentDiffers, k.filename().string());
      return false;
    }
  for (const ListedFile& l : listed)
    if (!IsListedContent(before / l.name, l)) {
      why = Said(kContentDiffers, l.name);
      return false;
    }
  return true;
}

// Whether a restore folder left in D is one this program committed and may
// be finished: it carries its marker with the list of what it gathered;
// its copy from before, while still in it, matches its own list (it
// replaces D's copy from the last restore); D holds only what the markers
// allow; every listed file is, byte for byte, still in it or already moved
// into D; each table still to move checks. A folder emptied, torn or
// filled by hand is not moved in, nor one whose database has moved on.
// `left`: what stopped it needs the operator's hand.
bool IsCommittedRestore(const fs::path& d, std::vector<String>& strays, String& error, bool& left) {
  const fs::path ready = d / kReady;
  left = true;
  std::vector<ListedFile> listed, before;
  if (!IsProven(ready, kRestoreMarker) || !ReadContentList(ready / kRestoreMarker, listed)) {
    error = Said(kReadyNotProven);
    return false;
  }
  std::vector<fs::path> files;
  if (!OwnFiles(ready, files, error, d)) {
    left = false;
    return false;
  }
  for (const fs::path& f : files)
    if (!IsListed(listed, f.filename().string())) {
      error = Said(kReadyNotWhole, Said(kContentDiffers, f.filename().string()));
      return false;
    }
  String why;
  bool haveBefore = false;
  if (IsFolder(ready / kBeforeRestore)) {
    if (!BeforeAsListed(ready / kBeforeRestore, d, before, why)) {
      error = why.empty() ? Said(kReadyNotProven) : Said(kReadyNotWhole, why);
      return false;
    }
    haveBefore = true;
  } else if (!files.empty()) {
    error = Said(kReadyNotProven);
    return false;
  } else {
    // Every file is in, and the copy from before has taken its place in D.
    haveBefore = IsProven(d / kBeforeRestore, kBeforeMarker) &&
                 ReadContentList(d / kBeforeRestore / kBeforeMarker, before);
  }
  bool overtaken = false;
  if (!DatabaseAsMarked(d, listed, haveBefore ? &before : nullptr, strays, why, overtaken)) {
    error = overtaken ? Said(kReadyOvertaken, why) : why;
    left = overtaken;
    return false;
  }
  for (const ListedFile& l : listed) {
    const fs::path inReady = ready / l.name;
    const fs::path at = IsRegularFile(inReady) ? inReady : fs::path(FindTableFile(d.string(), l.name));
    if (!IsListedContent(at, l)) {
      error = Said(kReadyNotWhole, Said(kContentDiffers, l.name));
      return false;
    }
  }
  // A table moved in already is the one checked (its digest says so); one
  // still to move is checked again as the engine reads it.
  for (const TemplateTable& t : DelegateDatabaseTables()) {
    const String path = FindTableFile(ready.string(), t.FileName);
    if (!IsRegularFile(path)) continue;
    if (!CheckTable(path, t, error)) {
      left = !IsInUse(error);
      if (left) error = Said(kReadyNotWhole, error);
      return false;
    }
  }
  return true;
}

// Moves the checked files into the database folder, each replacing its
// namesake in one step, then keeps the copy from before the restore.
// Every step can be taken again, so a stopped run is finished by another.
// The folder left then holds only its marker: done, only the discard left.
bool FinishRestore(const fs::path& d, String& error) {
  const fs::path ready = d / kReady;
  std::vector<fs::path> files;
  if (!OwnFiles(ready, files, error, d)) return false;
  // Onto the namesake in any letter case: that is the file the tables open.
  for (const fs::path& f : files)
    if (!Move(f, FindTableFile(d.string(), f.filename().string()), error)) return false;
  const fs::path kept = ready / kBeforeRestore, place = d / kBeforeRestore;
  return !Exists(kept) || (Discard(place, error) && Move(kept, place, error));
}

// The last step of a finish or a take-back. A working folder left behind
// is a recovery not finished: the database stays shut until it is gone, as
// the next recovery would look at it again.
bool DiscardDone(const fs::path& p, int said, String& error) {
  String why;
  if (Discard(p, why)) return true;
  error = Said(said, p.filename().string(), why);
  return false;
}

// Whether the copy of D from before a restore can take D back: marked, each
// file its marker lists there byte for byte and nothing else, and every
// table in it checks. Anything less would remove or overwrite D's tables
// with what is not theirs.
bool CanTakeBack(const fs::path& before, const fs::path& d, std::vector<ListedFile>& listed, String& error) {
  String why;
  if (!BeforeAsListed(before, d, listed, why) && why.empty()) {
    error = Said(kUndoNotProven);
    return false;
  }
  // A table D lacked before the restore is no fault of the copy (its list
  // says so); each table it holds must check.
  for (const TemplateTable& t : DelegateDatabaseTables()) {
    const String path = FindTableFile(before.string(), t.FileName);
    if (!why.empty() || !IsRegularFile(path) || CheckTable(path, t, why)) continue;
    if (IsInUse(why)) {
      error = why;
      return false;
    }
  }
  if (why.empty()) return true;
  error = Said(kUndoNotWhole, before.parent_path().filename().string(), why);
  return false;
}

// Takes a restore back from the copy of D's files made before it: the files
// the restore brought (its list names them, the copy's does not) go, and
// the copies are written back over the rest. Only copies are read, so a
// stopped run is taken again by another; a file already as it was is not
// written again, so a take-back whose discard failed is finished by the
// discard alone. The folder is tidied by a discard, so a half-removed copy
// is never read. `left`: what stopped it needs the operator's hand.
bool UndoRestore(const fs::path& d, std::vector<String>& strays, String& error, bool& left) {
  const fs::path undo = d / kUndo, before = undo / kBeforeRestore;
  left = true;
  std::vector<ListedFile> restored, listed;
  if (!IsProven(undo, kRestoreMarker) || !ReadContentList(undo / kRestoreMarker, restored)) {
    error = Said(kUndoNotProven);
    return false;
  }
  if (!CanTakeBack(before, d, listed, error)) {
    left = !IsInUse(error);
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
    if (FindListed(restored, name) && !FindListed(listed, name) && !Remove(f, error)) return false;
  }
  for (const fs::path& k : kept) {
    const fs::path target = FindTableFile(d.string(), k.filename().string());
    const ListedFile* was = FindListed(listed, k.filename().string());
    if (was && IsListedContent(target, *was)) continue;
    if (!CopyOver(k, target, error)) return false;
  }
  return DiscardDone(undo, kUndoneNotDiscarded, error);
}

// A restore that cannot be finished is taken back, when the copy from
// before it can take D back; `why` says what stopped it. Else it stays as
// it is, and `error` says why it was not taken back.
bool TakeBackRestore(const fs::path& d, const String& why, std::vector<String>& strays, String& error) {
  String weak;
  std::vector<ListedFile> listed;
  if (!CanTakeBack(d / kReady / kBeforeRestore, d, listed, weak)) {
    error = why + "\r\n" + weak;
    return false;
  }
  bool left = false;
  if (!Move(d / kReady, d / kUndo, error) || !UndoRestore(d, strays, error, left)) return false;
  error = Said(kRestoreUndone, why);
  return true;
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

// The recovery of D's own working folders (docs/folder-states.md). A
// restore it finishes or takes back changes every table: `told` gets the
// text that says which, naming the database `database`, and names the
// files of D it left that were none of the restore's. `left`: what stopped
// it needs the operator's hand; no later recovery finishes it.
bool RecoverWorkingFolders(const fs::path& d, String& error, const String& database = {}, String* told = nullptr,
                           bool* left = nullptr) {
  bool leftHere = false;
  bool& needsHand = left ? *left : leftHere;
  needsHand = false;
  std::vector<String> strays;
  const auto tell = [&](int id, const String& why) {
    if (!told) return;
    String text = Said(id, database.empty() ? d.filename().string() : database, why);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    for (const String& stray : strays) text += "\r\n" + Said(kStrayFile, d.string(), Shown(stray));
    *told = text;
  };
  // A file under a working folder's name is the operator's: nothing is
  // done before it has been moved away.
  for (const char* name : kWorkFolders)
    if (Exists(d / name) && !IsFolder(d / name)) {
      error = IsPlainFile(d / name) ? Said(kWorkingNameIsFile, name)
                                    : Said3(kNamedThingInWorkPlace, KindOf(d / name), name);
      needsHand = true;
      return false;
    }
  // A marker that is no file proves nothing, and what stands under its
  // name is the operator's: the folder around it is left as it is.
  for (const char* marker : {"Backup/BT", "Backup.new/BT", "Backup.old/BT", "Restore.tmp/RR", "Restore.ready/RR",
                             "Restore.undo/RR", "BeforeRestore/BR", "Restore.tmp/BeforeRestore/BR",
                             "Restore.ready/BeforeRestore/BR", "Restore.undo/BeforeRestore/BR"})
    if (Exists(d / marker) && !IsPlainFile(d / marker)) {
      error = Said3(kMarkerNotFile, KindOf(d / marker), marker);
      needsHand = true;
      return false;
    }
  RemoveDiscards(d);
  if (IsFolder(d / kUndo)) {
    if (!UndoRestore(d, strays, error, needsHand)) return false;
    tell(kRestoreTakenBack, {});
  }
  // A gathering has changed nothing of the database, and holds only copies.
  if (IsFolder(d / kGathering) && !Discard(d / kGathering, error)) return false;
  if (IsFolder(d / kReady)) {
    // Only a restore this program committed is moved in; anything else
    // there is left for the operator to look at.
    if (!IsCommittedRestore(d, strays, error, needsHand)) return false;
    needsHand = false;
    if (!FinishRestore(d, error)) {
      const String why = error;
      if (TakeBackRestore(d, why, strays, error)) {
        tell(kRestoreTakenBack, why);
        if (told) error = *told;
      }
      return false;
    }
    if (!DiscardDone(d / kReady, kDoneNotDiscarded, error)) return false;
    tell(kRestoreFinished, {});
  }
  const fs::path backup = d / kBackup;
  // A plain file under the backup's name is the operator's: the backups
  // beside it stay until it has been moved away.
  if (Exists(backup) && !IsFolder(backup)) return true;
  for (const char* name : {kBackupOld, kBackupNew}) {
    const fs::path other = d / name;
    if (!IsFolder(other)) continue;
    // A backup in force without its marker was never finished; a whole one
    // beside it takes its place.
    if (IsWhole(other) && !IsWhole(backup)) {
      if (!Discard(backup, error) || !Move(other, backup, error)) return false;
      continue;
    }
    // Else it is the one the backup in force replaced, or one not finished.
    if (!Discard(other, error)) return false;
  }
  return true;
}

}  // namespace

namespace dbfolders::testing {
void SetStepHook(std::function<void()> hook) { StepHook() = std::move(hook); }
void SetReadLimit(std::function<std::uintmax_t(const String& file)> limit) { ReadLimit() = std::move(limit); }
}  // namespace dbfolders::testing

bool HasWholeBackup(const String& folder) { return IsWhole(fs::path(folder) / kBackup); }

bool CheckDatabaseTables(const String& folder, String& error) {
  for (const TemplateTable& t : DelegateDatabaseTables())
    if (!CheckTable(FindTableFile(folder, t.FileName), t, error)) return false;
  return true;
}

bool RecoverDatabaseFolder(const String& folder, String& error, const std::function<bool(const String&)>& isListed,
                           const String& name, String* told, bool* left) {
  const fs::path d(folder);
  if (told) told->clear();
  if (left) *left = false;
  if (isListed && !RecoverOlderRestore(d, isListed, error)) return false;
  if (!Exists(d)) return true;
  // A table that is a link would be opened and written where it leads.
  if (!NoTableIsLink(d, error)) {
    if (left) *left = true;
    return false;
  }
  // A restore to finish or take back replaces D's tables: no other
  // connection may have one open, nor leave a journal beside one meanwhile.
  TTableFileLocks locks;
  if ((IsFolder(d / kReady) || IsFolder(d / kUndo)) && !LockTables(d, locks, error)) return false;
  return RecoverWorkingFolders(d, error, name, told, left);
}

std::vector<String> UnlistedSiblings(const String& folder, const std::function<bool(const String&)>& isListed) {
  std::vector<String> notes;
  for (const char* end : {".old", ".restore"}) {
    const fs::path p = folder + end;
    if (Exists(p) && !isListed(p.string())) notes.push_back(Said(kUnlistedSibling, p.filename().string()));
  }
  return notes;
}

bool BackupDatabaseFolder(TUtFileOperation& op, const String& folder, String& error) {
  const fs::path d(folder), backup = d / kBackup, fresh = d / kBackupNew, aside = d / kBackupOld;
  // No other connection may read or write a table while it is copied, nor
  // while the recovery replaces it: locked first, so that no writer leaves
  // a journal beside a table the recovery then replaces. What the recovery
  // brought in is locked after it.
  TTableFileLocks locks;
  if (!LockTables(d, locks, error) || !RecoverWorkingFolders(d, error) || !LockTables(d, locks, error))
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
  // After a crash the old backup or the new one is in force, whole.
  if (Exists(backup) ? !PutInPlace(fresh, backup, aside, error) : !Move(fresh, backup, error)) return fail();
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
  if (!LockTables(d, locks, error) || !RecoverWorkingFolders(d, error) || !LockTables(d, locks, error))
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
  String gathered, before;
  if (!ContentList(copies, gathered, error) ||
      !OwnFiles(d, current, error, d) || !CopyFiles(op, current, gathering / kBeforeRestore, error))
    return fail(TRestoreResult::Failed);
  for (const fs::path& f : current) kept.push_back(gathering / kBeforeRestore / f.filename());
  if (!ContentList(kept, before, error) || !Mark(gathering / kBeforeRestore, kBeforeMarker, error, before) ||
      !Mark(gathering, kRestoreMarker, error, gathered) || !Move(gathering, d / kReady, error))
    return fail(TRestoreResult::Failed);
  std::vector<String> strays;
  if (FinishRestore(d, error))
    return DiscardDone(d / kReady, kDoneNotDiscarded, error) ? TRestoreResult::Restored : TRestoreResult::Unfinished;
  const String why = error;
  return TakeBackRestore(d, why, strays, error) ? TRestoreResult::Failed : TRestoreResult::Unfinished;
}

// ---------------------------------------------------------------- adding and deleting a database

namespace {
namespace listops {

constexpr int kLooksLikeOurs = 15200;
constexpr int kCannotClear = 15201;
constexpr int kDiscardOfListed = 15203;
constexpr int kThingTaken = 15216;
constexpr int kNotListed = 15209;
constexpr int kMarkedOtherName = 15212;
constexpr int kThingUnderWorkingName = 15243;
const char kStandardFolderName[] = "DB_Standard";

const char kNewSuffix[] = ".new";
const char kDiscardSuffix[] = ".deleted";
const char kCreating[] = ".creating";
const char kDeleting[] = ".deleting";

String Text(int id, const String& a = {}, const String& b = {}) {
  return Format(LoadStr(id).c_str(), a.c_str(), b.c_str());
}

String Reason(const std::error_code& ec, const fs::path& p) {
  return SysErrorMessage(SystemErrorCode(ec.value() ? ec.value() : EIO)) + " [" + p.string() + "]";
}

bool Present(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// A folder itself, never a link to one: a link is the operator's.
bool RealFolder(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(fs::symlink_status(p, ec));
}

bool HasMarker(const fs::path& folder, const char* marker) {
  std::error_code ec;
  return RealFolder(folder) && fs::is_regular_file(fs::symlink_status(folder / marker, ec));
}

// A write that fails not known on disk may leave the marker in place: the
// callers' take-backs remove it (a new folder goes with it), or the next
// start does (a listed database's).
bool WriteMarker(const fs::path& folder, const char* marker, const String& content, String& error) {
  return WriteFileAtomically((folder / marker).string(), content, &error);
}

bool Rename(const fs::path& from, const fs::path& to, String& error) {
  return RenamePath(from.string(), to.string(), &error);
}

// An empty folder goes (after dead writers' temporaries); one holding
// anything else stays, the system refuses.
bool RemoveIfEmpty(const fs::path& folder) {
  RemoveDeadTemporaries(folder.string());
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
    error = Reason(ec, folder);
    return false;
  }
  for (const fs::path& e : entries) {
    fs::remove_all(e, ec);
    if (ec) {
      error = Reason(ec, e);
      return false;
    }
  }
  for (const fs::path& p : {folder / marker, folder}) {
    fs::remove(p, ec);
    if (ec) {
      error = Reason(ec, p);
      return false;
    }
  }
  return true;
}

// A new database's working folder goes: with its marker, or empty.
bool ClearNew(const fs::path& work, String& error) {
  if (HasMarker(work, kCreating)) return RemoveMarkedFolder(work, kCreating, error);
  if (RemoveIfEmpty(work)) return true;
  error = Text(kLooksLikeOurs, work.string());
  return false;
}

// A new database in place that no list names: back under its working
// name first, so that a stopped removal leaves no folder that looks made
// by the operator.
bool ClearPlaced(const fs::path& folder, String& error) {
  const fs::path work(folder.string() + kNewSuffix);
  if (Present(work)) {
    error = Text(kLooksLikeOurs, work.string());
    return false;
  }
  return Rename(folder, work, error) && ClearNew(work, error);
}

// Moves the subfolders of a discarded database into a folder of its old
// name, which is made when missing; then the rest goes.
bool FinishDiscard(const fs::path& discard, const fs::path& folder, String& error) {
  std::error_code ec;
  std::vector<fs::path> subfolders;
  for (fs::directory_iterator it(discard, ec), end; !ec && it != end; it.increment(ec))
    if (RealFolder(it->path())) subfolders.push_back(it->path());
  if (ec) {
    error = Reason(ec, discard);
    return false;
  }
  if (!subfolders.empty() && !RealFolder(folder)) {
    if (!fs::create_directory(folder, ec)) {
      error = Reason(ec ? ec : std::make_error_code(std::errc::file_exists), folder);
      return false;
    }
    // On disk before anything moves in: a power cut would take the folder,
    // and the backup moved into it, away.
    if (!SyncFolderNames(folder.parent_path().string(), nullptr)) {
      error = Reason(std::error_code(errno, std::generic_category()), folder.parent_path());
      return false;
    }
  }
  for (const fs::path& sub : subfolders) {
    const fs::path to = folder / sub.filename();
    // One already there is another's: the discarded one stays with it.
    if (Present(to)) {
      error = Reason(std::make_error_code(std::errc::file_exists), to);
      return false;
    }
    if (!Rename(sub, to, error)) return false;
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
    if (!RealFolder(it->path())) return true;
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
    error = listops::Reason(ec, folder);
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
    if (Present(p)) {
      error = Said3(kThingTaken, KindOf(p), p.string());
      return false;
    }
  std::error_code ec;
  if (!fs::create_directory(work, ec)) {
    error = Reason(ec, work);
    return false;
  }
  auto fail = [&] {
    String ignored;
    ClearNew(work, ignored);
    return false;
  };
  if (!WriteMarker(work, kCreating, String(), error)) return fail();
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
  // Written again once checked: its write puts the copied names on disk
  // before the folder takes its place.
  if (!WriteMarker(work, kCreating, "checked", error) || !Rename(work, place, error)) return fail();
  return true;
}

void CommitDatabaseFolder(const String& folder) {
  // Left behind, the marker of a listed database is removed by the next start.
  std::error_code ec;
  fs::remove(fs::path(folder) / listops::kCreating, ec);
}

void DropNewDatabaseFolder(const String& folder) {
  String ignored;
  if (listops::HasMarker(folder, listops::kCreating)) listops::ClearPlaced(folder, ignored);
}

bool MarkDatabaseForDeletion(const String& folder, String& error) {
  using namespace listops;
  const fs::path discard(folder + kDiscardSuffix);
  // The start has cleared what an earlier deletion left; a folder of that
  // name now blocks this one, as the start has told.
  if (Present(discard)) {
    error = HasMarker(discard, kDeleting) ? Text(kDiscardOfListed, discard.string(), folder)
                                          : Text(kLooksLikeOurs, discard.string());
    return false;
  }
  // A database whose folder is gone needs no marker: the list is all of it.
  if (!RealFolder(folder)) return true;
  // A failed write may leave the marker; the database is still listed, and
  // the next start removes a listed database's marker.
  return WriteMarker(folder, kDeleting, String(), error);
}

void UnmarkDatabaseForDeletion(const String& folder) {
  std::error_code ec;
  fs::remove(fs::path(folder) / listops::kDeleting, ec);
}

bool DiscardDatabaseFolder(const String& folder, String& error) {
  using namespace listops;
  const fs::path place(folder), discard(folder + kDiscardSuffix);
  if (!RealFolder(place)) return true;
  return Rename(place, discard, error) && FinishDiscard(discard, place, error);
}

void RecoverDatabaseRoot(const TDatabaseFolders& folders, std::vector<String>& problems) {
  using namespace listops;
  const fs::path root(folders.DatabaseRoot);
  std::error_code ec;
  std::vector<fs::path> entries;
  // Every spelling is looked at, so that one the program does not write is
  // named; only the program's own is acted on.
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
    if (RealFolder(it->path()) && SameText(it->path().filename().string().substr(0, 3), "DB_"))
      entries.push_back(it->path());
    else if (const String name = it->path().filename().string();
             Present(it->path()) && (!BaseOf(name, kNewSuffix).empty() || !BaseOf(name, kDiscardSuffix).empty()))
      // A link or file under a working name is the operator's: named, never followed.
      problems.push_back(Text(kThingUnderWorkingName, KindOf(it->path()), it->path().string()));
  std::sort(entries.begin(), entries.end());
  // Without a list nothing tells a deletion from a database the list named.
  const bool listed = folders.Count() > 0;
  for (const fs::path& p : entries) {
    if (!Present(p)) continue;  // moved by an earlier entry's recovery
    // A folder the list names is a database, whatever its name. A marker
    // there is from a creation that was finished or a deletion that never
    // was.
    if (folders.IsListedFolder(p.string())) {
      for (const char* marker : {kCreating, kDeleting})
        if (HasMarker(p, marker)) fs::remove(p / marker, ec);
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
      if (!HasMarker(p, kCreating)) {
        if (!RemoveIfEmpty(p)) problems.push_back(Text(kLooksLikeOurs, p.string()));
        continue;
      }
      cleared = RemoveMarkedFolder(p, kCreating, error);
    } else if (const String base = BaseOf(name, kDiscardSuffix); !base.empty()) {
      const fs::path place = root / base;
      if (!HasMarker(p, kDeleting)) {
        if (!RemoveIfEmpty(p)) problems.push_back(Text(kLooksLikeOurs, p.string()));
        continue;
      }
      if (folders.IsListedFolder(place.string())) {
        problems.push_back(Text(kDiscardOfListed, p.string(), place.string()));
        continue;
      }
      cleared = FinishDiscard(p, place, error);
    } else if (IsDatabaseFolderName(name) && HasMarker(p, kCreating)) {
      // Put in place, but the list naming it was never saved.
      cleared = ClearPlaced(p, error);
    } else if (listed && IsDatabaseFolderName(name) && HasMarker(p, kDeleting)) {
      // Out of the list, not yet out of the way.
      cleared = DiscardDatabaseFolder(p.string(), error);
    } else if (!listed && name == kStandardFolderName) {
      // The first start lists it when it is whole, or names it.
      continue;
    } else if (!IsDatabaseFolderName(name) && (HasMarker(p, kCreating) || HasMarker(p, kDeleting))) {
      problems.push_back(Text(kMarkedOtherName, p.string()));
      continue;
    } else {
      // A database the list does not name (a lost or hand-made list, a name
      // spelt otherwise): it stays, and the operator is told, every start.
      if (HoldsFiles(p)) problems.push_back(Text(kNotListed, p.string(), folders.ListFileName()));
      continue;
    }
    if (!cleared) problems.push_back(Text(kCannotClear, p.string(), error));
  }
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
