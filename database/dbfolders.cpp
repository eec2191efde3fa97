#include "database/dbfolders.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/desktop/shell.h"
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
  int selected = store.Read ? store.Read() : 0;
  SelectedDatabaseIndex = selected >= 0 && selected < Count() ? selected : 0;
  DatabasePath = Folder(SelectedDatabaseIndex);
  return Problems.empty();
}
