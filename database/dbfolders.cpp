#include "database/dbfolders.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "database/dblistops.h"
#include "database/dbrecovery.h"
#include "database/dbworkfolders.h"
#include "platform/data/db.h"
#include "platform/desktop/shell.h"
#include "platform/os/durable.h"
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
constexpr int kExistingNotWhole = 15204;
constexpr int kOldEntryLeftOut = 15205;
constexpr int kSharedFolder = 15206;
constexpr int kNotOpened = 15207;
constexpr int kNoDatabaseOpen = 15208;
constexpr int kNotOpenedLeft = 15235;
constexpr int kNotInRoot = 15241;
constexpr int kShutWithoutReason = 15290;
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
// that leads elsewhere ("\..\x", "\DB_X\..\DB_1", a link) names no folder
// of the program's. Judged on the line as spelt, never on a normal form of
// it: ".." after a link leads where the link leads.
bool IsOutOfRoot(const String& root, const String& folder) {
  int parts = 0;
  bool plain = folder.compare(0, root.size() + 1, root + "/") == 0;
  std::istringstream rest(plain ? folder.substr(root.size() + 1) : String());
  for (String part; plain && std::getline(rest, part, '/');)
    if (!part.empty()) plain = ++parts == 1 && part != "." && part != "..";
  std::error_code ec;
  return !(plain && parts == 1 && !fs::is_symlink(fs::symlink_status(folder, ec)));
}

// Empty when the entry names a folder directly in the root; else the text
// for the operator.
String OutsideRoot(const String& root, const String& folder, const String& name) {
  if (!IsOutOfRoot(root, folder)) return {};
  String line = folder.substr(std::min(root.size(), folder.size()));
  for (char& c : line)
    if (c == '/') c = '\\';
  return Format(LoadStr(kNotInRoot).c_str(), name.c_str(), line.c_str(), root.c_str());
}

// A shut folder of the root and a folder asked about are one when they are
// one on disk; where either is not there, when they would be one.
bool SameFolder(const std::optional<TFileIdentity>& shut, const String& shutFolder,
                const std::optional<TFileIdentity>& asked, const String& askedFolder) {
  if (shut && asked) return *shut == *asked;
  return shutFolder == askedFolder;
}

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

bool TDatabaseFolders::SaveList(String* error, TDiskOutcome* outcome) const {
  String text;
  for (int i = 0; i < DatabaseList.Count(); ++i) text += DatabaseList[i] + "\r\n";
  const TDiskResult r = durable::WriteFile(ListFileName(), text);
  if (outcome) *outcome = r.outcome;
  if (!r.Done() && error) *error = r.reason;
  return r.Done();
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
      Problems.push_back(dbfolders::Said3(kOldEntryWithoutName, old[i], old[i + 1]));
      continue;
    }
    // Paths on several drives may end in one name: two entries on one
    // folder would share their tables, and deleting one would take the
    // other's. The later one is left out, and named.
    const String relative = "\\" + name;
    bool taken = false;
    for (int k = 1; k < DatabaseList.Count() && !taken; k += 2) taken = DatabaseList[k] == relative;
    if (taken) {
      Problems.push_back(dbfolders::Said3(kOldEntryLeftOut, old[i], old[i + 1], DatabaseRoot + "/" + name));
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
    if (const TDiskResult synced = durable::SyncFolder(holder.string()); !synced.Done()) {
      Report(kCannotCreateFolder, DatabaseRoot, synced.reason);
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
  News.clear();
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
  RecoverDatabaseRoot(*this, Problems, News);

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
      MarkShutLine(Folder(i), outside);
      Problems.push_back(outside);
      MarkTold(i);
      continue;
    }
    const fs::path canonical = fs::weakly_canonical(Folder(i), ec);
    if (std::find(seen.begin(), seen.end(), canonical) != seen.end()) continue;  // named above
    seen.push_back(canonical);
    const TRecoveryResult recovered = Recover(Folder(i), DisplayName(i));
    switch (recovered.state) {
      case TRecoveryState::Clean:
      case TRecoveryState::Finished:
      case TRecoveryState::TakenBack:
        break;
      case TRecoveryState::Unfinished:
        Problems.push_back(dbfolders::Said3(kNotOpened, DisplayName(i), Folder(i), recovered.error));
        break;
      case TRecoveryState::Left:
        // No start finishes it: the operator's hand is needed.
        Problems.push_back(dbfolders::Said3(kNotOpenedLeft, DisplayName(i), Folder(i), recovered.error));
        break;
      case TRecoveryState::NotInRoot:
        Problems.push_back(recovered.error);
        break;
    }
    if (!recovered.Done()) MarkTold(i);
    // What the start did to a restore it found (finished or taken back).
    if (!recovered.told.empty()) News.push_back(recovered.told);
    // What may be the operator's own copy is only named, every start.
    for (const String& note : UnlistedSiblings(Folder(i), [this](const String& p) { return IsListedFolder(p); }))
      Problems.push_back(note);
    for (const String& note : OtherSpellings(Folder(i))) Problems.push_back(note);
  }
  int selected = store.Read ? store.Read() : 0;
  SelectedDatabaseIndex = selected >= 0 && selected < Count() ? selected : 0;
  // The selection stays, so that the start that can finish the recovery
  // opens it again; until then no database is open. The text that names
  // the shut database says so already.
  if (IsUsable(SelectedDatabaseIndex))
    DatabasePath = Folder(SelectedDatabaseIndex);
  else if (const TShut* shut = FindShut(SelectedDatabaseIndex); !shut || !shut->told)
    Problems.push_back(LoadStr(kNoDatabaseOpen));
  return Problems.empty();
}

TRecoveryResult TDatabaseFolders::Recover(const String& folder, const String& name, bool operatorsOwn) {
  if (const String outside = OutsideRoot(DatabaseRoot, folder, name); !outside.empty()) {
    MarkShutLine(folder, outside);
    TRecoveryResult none;
    none.state = TRecoveryState::NotInRoot;
    none.error = outside;
    return none;
  }
  const auto isListed = [this](const String& p) { return IsListedFolder(p); };
  // Known by the folder itself: a hand-written list may spell one folder
  // in several ways, and each entry on it must stay shut.
  const String self = CanonicalFolder(folder);
  const std::optional<TFileIdentity> id = FileIdentity(folder);
  // Only this folder's own records: a line out of the root that may lead
  // here, or seem to, stays shut whatever is recovered.
  const auto own = [&](const TShut& s) { return s.line.empty() && SameFolder(s.id, s.folder, id, self); };
  // Shut until the next start: no recovery of the folder settles what the
  // list on disk holds.
  for (const TShut& s : unfinished_)
    if (own(s) && s.untilStart) {
      TRecoveryResult shut;
      shut.state = TRecoveryState::Unfinished;
      shut.error = s.whole;
      return shut;
    }
  std::erase_if(unfinished_, own);
  const TRecoveryResult first = RecoverDatabaseFolder(folder, isListed, name, operatorsOwn);
  if (first.Done()) return first;
  if (first.state == TRecoveryState::Left) {
    MarkShut(folder, first.error, TRecoveryState::Left);
    return first;
  }
  // One stopped part-way is tried once more, and what is left then keeps
  // the database shut: opened, its tables would be of two moments, and the
  // start that finishes the recovery would write over everything done in
  // between. A second try that finishes is a recovery done: the first
  // one's error is no longer true.
  TRecoveryResult again = RecoverDatabaseFolder(folder, isListed, name, operatorsOwn);
  // What the first try did to a restore stays done, and all it did is told once.
  if (again.restore == TRecoveryState::Clean && first.restore != TRecoveryState::Clean) {
    again.restore = first.restore;
    if (again.state == TRecoveryState::Clean) again.state = first.restore;
  }
  if (!first.told.empty()) again.told = again.told.empty() ? first.told : first.told + "\r\n\r\n" + again.told;
  if (!again.Done()) MarkShut(folder, again.error, again.state);
  return again;
}

const TDatabaseFolders::TShut* TDatabaseFolders::FindShut(int i) const {
  if (i < 0 || i >= Count()) return nullptr;
  const String spelt = Folder(i);
  for (const TShut& s : unfinished_)
    if (!s.line.empty() && s.line == spelt) return &s;
  // A line out of the root is never taken for the folder it may lead to.
  if (IsOutOfRoot(DatabaseRoot, spelt)) return nullptr;
  const String self = CanonicalFolder(spelt);
  const std::optional<TFileIdentity> id = FileIdentity(spelt);
  for (const TShut& s : unfinished_)
    if (s.line.empty() && SameFolder(s.id, s.folder, id, self)) return &s;
  return nullptr;
}

std::optional<TDatabaseFolders::TShut> TDatabaseFolders::ShutOf(int i) const {
  if (const TShut* shut = FindShut(i)) return *shut;
  // A line that has come to lead out of the root since it was looked at
  // (its folder made a link meanwhile) is shut all the same.
  if (i < 0 || i >= Count() || !IsOutOfRoot(DatabaseRoot, Folder(i))) return std::nullopt;
  TShut line;
  line.line = Folder(i);
  line.whole = OutsideRoot(DatabaseRoot, Folder(i), DisplayName(i));
  line.state = TRecoveryState::NotInRoot;
  return line;
}

// The records that shut a folder asked for by its path: its own, and a
// line out of the root's where that leads; the line itself is asked by
// its spelling (ShutFolderText).
const TDatabaseFolders::TShut* TDatabaseFolders::FindShutFolder(const String& folder) const {
  if (folder.empty()) return nullptr;
  const String self = CanonicalFolder(folder);
  const std::optional<TFileIdentity> id = FileIdentity(folder);
  const auto at = std::find_if(unfinished_.begin(), unfinished_.end(), [&](const TShut& s) {
    return s.line.empty() ? SameFolder(s.id, s.folder, id, self) : s.id && id && *s.id == *id;
  });
  return at == unfinished_.end() ? nullptr : &*at;
}

void TDatabaseFolders::MarkTold(int i) {
  const TShut* shut = FindShut(i);
  for (TShut& s : unfinished_)
    if (&s == shut) s.told = true;
}

bool TDatabaseFolders::IsShutFolder(const String& folder) const {
  for (int i = 0; i < Count(); ++i)
    if (Folder(i) == folder && ShutOf(i)) return true;
  return FindShutFolder(folder) != nullptr;
}

String TDatabaseFolders::TextOf(const TShut& shut, const String& name, const String& folder) const {
  // Its own text says why, whole: no recovery was tried there.
  if (!shut.whole.empty()) return shut.whole;
  const String self = CanonicalFolder(folder);
  if (!shut.why) return dbfolders::Said3(kShutWithoutReason, name, self);
  return dbfolders::Said3(shut.state == TRecoveryState::Left ? kNotOpenedLeft : kNotOpened, name, self, *shut.why);
}

String TDatabaseFolders::ShutFolderText(const String& folder) const {
  // Asked as a line spells it: what keeps that line shut.
  for (int i = 0; i < Count(); ++i)
    if (Folder(i) == folder)
      if (const std::optional<TShut> shut = ShutOf(i)) return TextOf(*shut, DisplayName(i), folder);
  const TShut* shut = FindShutFolder(folder);
  if (!shut) return {};
  String name = folder;
  for (int i = 0; i < Count(); ++i)
    if (FindShut(i) == shut) {
      name = DisplayName(i);
      break;
    }
  return TextOf(*shut, name, folder);
}

void TDatabaseFolders::MarkShut(const String& folder, std::optional<String> why, TRecoveryState state, bool untilStart) {
  const String self = CanonicalFolder(folder);
  const std::optional<TFileIdentity> id = FileIdentity(folder);
  TShut shut;
  shut.id = id;
  shut.folder = self;
  if (untilStart || state == TRecoveryState::NotInRoot)
    shut.whole = why.value_or(String());
  else
    shut.why = std::move(why);
  shut.state = state;
  shut.untilStart = untilStart;
  for (TShut& s : unfinished_)
    if (s.line.empty() && SameFolder(s.id, s.folder, id, self)) {
      if (s.untilStart) return;
      // A reason already given is not lost to a later shut that has none.
      if (shut.why || untilStart) s = std::move(shut);
      return;
    }
  unfinished_.push_back(std::move(shut));
}

void TDatabaseFolders::MarkShutLine(const String& folder, const String& text) {
  for (const TShut& s : unfinished_)
    if (s.line == folder) return;
  TShut line;
  line.line = folder;
  line.folder = folder;
  line.whole = text;
  line.state = TRecoveryState::NotInRoot;
  // Where it leads is shut too, unless that is a folder of the root, which
  // a line of its own may open: the line itself is never opened there.
  std::error_code ec;
  const fs::path there = fs::weakly_canonical(folder, ec);
  if (!ec && FileIdentity(there.parent_path().string()) != FileIdentity(DatabaseRoot)) line.id = FileIdentity(folder);
  unfinished_.push_back(std::move(line));
}

bool TDatabaseFolders::IsShutUntilStart(int i) const {
  const std::optional<TShut> shut = ShutOf(i);
  return shut && shut->untilStart;
}

bool TDatabaseFolders::IsUsable(int i) const { return i >= 0 && i < Count() && !ShutOf(i); }

bool TDatabaseFolders::LeadsOutOfRoot(int i) const {
  return i >= 0 && i < Count() && IsOutOfRoot(DatabaseRoot, Folder(i));
}

std::optional<String> TDatabaseFolders::ShutReason(int i, bool* operatorsHand) const {
  const std::optional<TShut> shut = ShutOf(i);
  if (operatorsHand) *operatorsHand = shut && shut->state != TRecoveryState::Unfinished;
  if (!shut) return std::nullopt;
  return shut->whole.empty() ? shut->why : shut->whole;
}

TRecoveryState TDatabaseFolders::ShutState(int i) const {
  const std::optional<TShut> shut = ShutOf(i);
  return shut ? shut->state : TRecoveryState::Clean;
}

TRecoveryResult TDatabaseFolders::RecoverDatabase(int i) {
  TRecoveryResult none;
  none.state = TRecoveryState::Unfinished;
  if (i < 0 || i >= Count()) return none;
  TRecoveryResult recovered = Recover(Folder(i), DisplayName(i), OwnWork(i) != TOwnWork::None);
  if (recovered.Done()) NoteOwnWork(i, TOwnWork::None);
  return recovered;
}

void TDatabaseFolders::NoteOwnWork(int i, TOwnWork work) {
  if (i < 0 || i >= Count()) return;
  const String self = CanonicalFolder(Folder(i));
  std::erase_if(ownWork_, [&](const auto& w) { return w.first == self; });
  if (work != TOwnWork::None) ownWork_.emplace_back(self, work);
}

TOwnWork TDatabaseFolders::OwnWork(int i) const {
  if (i < 0 || i >= Count()) return TOwnWork::None;
  const String self = CanonicalFolder(Folder(i));
  for (const auto& w : ownWork_)
    if (w.first == self) return w.second;
  return TOwnWork::None;
}

bool TDatabaseFolders::IsShutTold(int i) const {
  const TShut* shut = FindShut(i);
  return shut && shut->told;
}

void TDatabaseFolders::KeepShut(int i, std::optional<String> why) {
  if (i < 0 || i >= Count() || LeadsOutOfRoot(i)) return;  // shut already, by its line
  MarkShut(Folder(i), std::move(why), TRecoveryState::Unfinished);
}

void TDatabaseFolders::KeepShutUntilStart(int i, const String& why) {
  if (i < 0 || i >= Count() || LeadsOutOfRoot(i)) return;
  MarkShut(Folder(i), why, TRecoveryState::Unfinished, true);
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
    // A line out of the root opens nothing, wherever it leads: it is named
    // by its own text.
    if (LeadsOutOfRoot(i)) continue;
    if (std::find(folders.begin(), folders.begin() + i, folders[i]) != folders.begin() + i) continue;
    String names = "\"" + DisplayName(i) + "\"";
    int sharing = 1;
    for (int k = i + 1; k < Count(); ++k)
      if (folders[k] == folders[i] && !LeadsOutOfRoot(k)) {
        names += ", \"" + DisplayName(k) + "\"";
        ++sharing;
      }
    if (sharing > 1) Problems.push_back(dbfolders::Said3(kSharedFolder, Folder(i), names));
  }
}
