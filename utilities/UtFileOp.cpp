/*
 * Turns a list of source files and a destination into one shell file operation, and lists folder
 * contents. Execute validates the sources, builds NUL-separated name lists, calls the shell
 * through the virtual RunShellOperation and translates its result into the error code, error text
 * and OnError event of the base class. The folder routines walk directories recursively and let a
 * filter decide separately what is listed and what is entered. The item-ID helpers work through a
 * global table of function pointers that may be unset.
 */
#include "utilities/UtFileOp.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

// ---- shell component --------------------------------------------------------------

// There is no shell library to ask; this is the version whose behaviour the
// file operation gives.
constexpr double kShellVersion = 5.1;

TShShellComponent::TShShellComponent(TComponent* AOwner) : TShComponent(AOwner), shellVersion_(kShellVersion) {}

// A code of 0 means "use the last system error", so a caller with a known failure must pass its
// non-zero code.
void TShShellComponent::CheckSystemError(int code) {
  errorCode_ = code != 0 ? code : static_cast<std::int32_t>(GetLastError());
  errorText_ = SysErrorMessage(errorCode_);
}

void TShShellComponent::DoError() {
  if (OnError) OnError(this);
}

// ---- file operation ---------------------------------------------------------------

namespace {
constexpr int kCancelledByShell = 117;

String FileNameOf(const String& path) {
  // Either slash separates. A path without one is returned whole, and one ending in a separator
  // gives an empty name.
  size_t at = path.find_last_of("/\\");
  return at == String::npos ? path : path.substr(at + 1);
}

String JoinPath(const String& folder, const String& name) {
  return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

// A list of nothing but blank lines counts as having no sources.
bool HasContent(const TStrings& list) {
  for (int i = 0; i < list.Count(); ++i)
    if (!list[i].empty()) return true;
  return false;
}
}  // namespace

TUtCustomFileOperation::TUtCustomFileOperation(TComponent* AOwner)
    : TShShellComponent(AOwner), sourceFiles_(std::make_unique<TStringList>()) {}

void TUtCustomFileOperation::SetDestination(const String& value) {
  // "/data/out//" is stored as "/data/out". For "/" the loop strips everything, and the first
  // character is put back below.
  String d = value;
  while (!d.empty() && (d.back() == '/' || d.back() == '\\')) d.pop_back();
  // A root is its separator: without it the name would mean something else.
  if (d.empty() && !value.empty()) d = value.substr(0, 1);
  destination_ = d;
}

unsigned TUtCustomFileOperation::ShellFlags() const {
  static const std::pair<TUtFileOpOptions, unsigned> map[] = {
      {foAllowUndo, FOF_ALLOWUNDO},       {foFilesOnly, FOF_FILESONLY},
      {foNoConfirmation, FOF_NOCONFIRMATION}, {foNoConfirmMkDir, FOF_NOCONFIRMMKDIR},
      {foNoErrorUI, FOF_NOERRORUI},       {foRenameCollision, FOF_RENAMEONCOLLISION},
      {foSilent, FOF_SILENT},             {foSimpleProgress, FOF_SIMPLEPROGRESS}};
  unsigned flags = 0;
  for (auto [option, flag] : map)
    if (Options.count(option)) flags |= flag;
  return flags;
}

bool TUtCustomFileOperation::CheckFile(const String& name) {
  std::error_code ec;
  if (fs::is_directory(name, ec)) return true;
  // A wildcard pattern is accepted without looking for matches, since no file bears that literal
  // name.
  if (name.find_first_of("*?") != String::npos) return true;
  return fs::exists(name, ec);
}

// Names "a" and "b" give a, NUL, b, NUL, NUL. The buffer is completed even when a name fails the
// check, so the result tells about the names and not about the buffer.
bool TUtCustomFileOperation::BuildFileList(String& buffer, const TStrings& list) {
  buffer.clear();
  bool ok = true;
  for (int i = 0; i < list.Count(); ++i) {
    String line = list[i];
    // An empty line would end the shell's list early.
    if (line.empty()) continue;
    buffer += line;
    buffer += '\0';
    if (ConfirmFiles && !CheckFile(line)) ok = false;
  }
  buffer += '\0';
  // An empty list has no name to supply the first NUL, so a second one is added to keep the double
  // terminator.
  if (buffer.size() == 1) buffer += '\0';
  return ok;
}

bool TUtCustomFileOperation::Execute() {
  unsigned flags = ShellFlags();
  // Indexed by Operation, so the order must follow TUtFileOp: copy, delete, move, rename.
  static const unsigned functions[] = {FO_COPY, FO_DELETE, FO_MOVE, FO_RENAME};
  unsigned func = functions[Operation];
  if (!HasContent(*sourceFiles_)) throw EShFileOpError(111);

  String from, to;
  // One "=" in any line switches the whole list to source=destination mappings.
  bool pairs = sourceFiles_->Text().find('=') != String::npos;
  int pairCount = 0;
  if (pairs) {
    if (Operation == fopDelete) throw EShFileOpError(131);
    multipleDestinations_ = true;
    TStringList sources, dests;
    for (int i = 0; i < sourceFiles_->Count(); ++i) {
      String line = (*sourceFiles_)[i];
      if (line.empty()) continue;
      if (line.find('=') == String::npos) {
        if (destination_.empty()) throw EShFileOpError(112);
        // A line without a mapping goes into the destination folder under its own name: "a.txt"
        // with "/out" becomes "a.txt=/out/a.txt". The line is written back, so SourceFiles shows
        // the completed mapping afterwards.
        line += "=" + JoinPath(destination_, FileNameOf(line));
        sourceFiles_->Put(i, line);
      }
      // The first "=" splits the line; later ones belong to the destination name.
      size_t eq = line.find('=');
      sources.Add(line.substr(0, eq));
      dests.Add(line.substr(eq + 1));
      ++pairCount;
    }
    BuildFileList(from, sources);
    BuildFileList(to, dests);
  } else {
    // With ConfirmFiles on, a missing source stops the operation here, before the shell is called.
    if (!BuildFileList(from, *sourceFiles_)) throw EShFileOpError(132);
    multipleDestinations_ = false;
    if (destination_.empty() && Operation != fopDelete) throw EShFileOpError(112);
    to = destination_;
    to += '\0';
    to += '\0';
  }
  // A single pair is an ordinary one-to-one operation; the flag is needed once the destination
  // list holds several names.
  if (pairs && pairCount > 1) flags |= FOF_MULTIDESTFILES;

  SHFILEOPSTRUCTA op;
  op.wFunc = func;
  // The structure only borrows these pointers, so `from` and `to` must stay alive and unchanged
  // until the shell call returns.
  op.pFrom = from.c_str();
  op.pTo = to.c_str();
  op.fFlags = flags;
  op.lpszProgressTitle = SimpleText.c_str();
  // Clears any error left by earlier calls, so that it is not taken for one of this operation.
  SetLastError(0);
  int result = RunShellOperation(op);

  aborted_ = op.fAnyOperationsAborted;
  // This code is folded into ERROR_CANCELLED, the same code that a silent abort gets below.
  if (result == kCancelledByShell) result = ERROR_CANCELLED;
  // Running out of files to process counts as success, unless the operation was also aborted.
  if (result == ERROR_NO_MORE_FILES) result = 0;
  // A silent abort is no success.
  if (result == 0 && aborted_) result = ERROR_CANCELLED;
  if (result == 0) {
    errorCode_ = 0;
    errorText_.clear();
  } else {
    // The result is non-zero here, so it is recorded as it is and the last system error is not
    // consulted.
    CheckSystemError(result);
    if (!op.ErrorPath.empty()) errorText_ += " [" + op.ErrorPath + "]";
    DoError();
  }
  return errorCode_ == 0;
}

// ---- shell routines ---------------------------------------------------------------

bool IsDirectory(const String& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

namespace {
TSearchRec RecordOf(const fs::directory_entry& e) {
  TSearchRec rec;
  std::error_code ec;
  rec.Name = e.path().filename().string();
  if (e.is_directory(ec)) {
    rec.Attr = faDirectory;
  } else {
    auto size = e.file_size(ec);
    // A size that cannot be read is given as 0, so one unreadable entry does not end the listing.
    rec.Size = ec ? 0 : static_cast<std::int64_t>(size);
  }
  return rec;
}

void EnumerateFolder(const fs::path& folder, TStrings& list, bool includeSubfolders,
                     const TIncludeItemFunc& filter) {
  std::error_code ec;
  std::vector<fs::directory_entry> entries;
  // The error_code forms do not throw for file system errors: a folder that cannot be opened adds
  // nothing, and a failure midway keeps the entries read so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
  // Directory order is unspecified; sorting makes the resulting list repeatable.
  std::sort(entries.begin(), entries.end());
  for (const auto& e : entries) {
    TSearchRec rec = RecordOf(e);
    if (!filter || filter(rec, true)) list.Add(JoinPath(folder.string(), rec.Name));
  }
  if (!includeSubfolders) return;
  // Subfolders come after all entries of this folder. The filter is asked again with false, so a
  // folder can be left out of the list and still be entered, or listed and not entered.
  for (const auto& e : entries) {
    TSearchRec rec = RecordOf(e);
    if (rec.Attr & faDirectory && (!filter || filter(rec, false)))
      EnumerateFolder(e.path(), list, includeSubfolders, filter);
  }
}
}  // namespace

void EnumerateFiles(const String& start, TStrings& list, bool includeSubfolders, const TIncludeItemFunc& filter) {
  if (!IsDirectory(start)) throw Exception("Invalid starting directory");
  // Absolute paths throughout: the process's current folder is not touched.
  std::error_code ec;
  // Made absolute once at the start, so the paths built during the recursion are full ones too.
  fs::path folder = fs::absolute(start, ec);
  EnumerateFolder(folder, list, includeSubfolders, filter);
}

String GetSpecialFolderPath(void*, TUtSpecialRootFolder folder) {
  String path = SpecialFolderPath(folder);
  if (path.empty()) throw EShShellError(110);
  return path;
}

void GetSpecialFolderFiles(void* handle, TUtSpecialRootFolder folder, TStrings& list) {
  String path = GetSpecialFolderPath(handle, folder);
  // A path that is known but is no existing folder gives the same error 110 as a folder without a
  // path.
  if (!IsDirectory(path)) throw EShShellError(110);
  EnumerateFiles(path, list, false, [](const TSearchRec& rec, bool) { return !(rec.Attr & faDirectory); });
}

TUtILFunctions UtILFunctions;

// Assigning a fresh table sets each pointer back to null, so callers must test a function before
// using it.
void LoadILFunctions() { UtILFunctions = TUtILFunctions{}; }

void* GetParentPidl(const void* pidl) {
  const auto& f = UtILFunctions;
  if (!f.ILClone || !f.ILRemoveLastID || !f.ILFindLastID) return nullptr;
  // The last ID is removed from a clone, which leaves the caller's list as it was.
  void* clone = f.ILClone(pidl);
  f.ILRemoveLastID(clone);
  return f.ILFindLastID(clone);
}
