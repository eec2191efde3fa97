/*
 * Provides Windows-style shell, version-information and last-error calls on Linux, along with file
 * writes that replace a target whole. A file operation has two stages: PlanJobs turns the source
 * and target lists into jobs, and RunJobs carries them out in order until one fails. The failure
 * travels back as a code and a path. The version calls go through FindRecord, which remembers the
 * last file read, and pass the record on in one flat buffer that VerQueryValueA searches. Codes
 * are either Windows-style numbers or errno values marked with kSystemErrorBit.
 */
#include "platform/desktop/shell.h"

#include <QStandardPaths>
#include <QString>

#include <dirent.h>
#include <elf.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <system_error>

#include "platform/os/durable.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/syserror.h"

namespace fs = std::filesystem;

namespace {

// Kept per thread, so a failing call on one thread does not change what another reads.
thread_local DWORD lastError = 0;

std::mutex faultMutex;
std::function<int(const String&, std::uint64_t)> writeFault;

// Zero means the built-in step size of CopyFileAtomically.
std::atomic<std::size_t> copyStepBytes{0};

// Gives the errno value to pretend for the write at offset, or 0 to go ahead. The hook runs with
// faultMutex held, so it must not call SetWriteFault, which takes the same lock.
int InjectedFault(const String& target, std::uint64_t offset) {
  std::lock_guard<std::mutex> lock(faultMutex);
  return writeFault ? writeFault(target, offset) : 0;
}

int ErrnoCode(const std::error_code& ec) { return SystemErrorCode(ec.value()); }

// ---- wildcards ----

bool HasWildcard(const String& name) { return name.find_first_of("*?") != String::npos; }

// Greedy match that backtracks to the latest star, which is enough because an earlier star gains
// nothing by taking more. Example: "a*c" on "acbc" first lets the star cover nothing and matches
// the c at index 1; the pattern is then used up with text left, so the star grows until the last c
// fits.
bool Match(const QString& pat, const QString& name) {
  qsizetype p = 0, n = 0, star = -1, mark = 0;
  while (n < name.size()) {
    if (p < pat.size() && (pat[p] == QChar('?') || pat[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pat.size() && pat[p] == QChar('*')) {
      star = p++;
      mark = n;
    } else if (star >= 0) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == QChar('*')) ++p;
  return p == pat.size();
}

// Splits a list of NUL-ended strings closed by an empty one: "a\0b\0\0" gives a and b. The closing
// empty string is required, as it is the sole end mark; a null pointer gives an empty list.
std::vector<String> SplitList(const char* p) {
  std::vector<String> out;
  if (!p) return out;
  while (*p) {
    String s(p);
    p += s.size() + 1;
    out.push_back(std::move(s));
  }
  return out;
}

// ---- progress window ----

TFileOperationProgressMaker& ProgressMaker() {
  // A local static is built on first use, so a maker can be set during start-up whatever the order
  // in which other globals are built.
  static TFileOperationProgressMaker maker;
  return maker;
}

// The window is optional: with no maker set, or one that returns null, steps do nothing and the
// operation cannot be cancelled from here.
class Progress {
public:
  Progress(const SHFILEOPSTRUCTA& op, int total) {
    if (const auto& make = ProgressMaker()) window_ = make(op, total);
  }
  void Step(const fs::path& current) {
    if (window_) window_->Step(current.filename().string());
  }
  bool Cancelled() { return window_ && window_->Cancelled(); }

private:
  std::unique_ptr<TFileOperationProgress> window_;
};

// A code of 0 means success; path then stays empty.
struct Failure {
  int code = 0;
  String path;
};

Failure Fail(int errnoValue, const fs::path& p) { return {SystemErrorCode(errnoValue), p.string()}; }
Failure Fail(const std::error_code& ec, const fs::path& p) { return {ErrnoCode(ec), p.string()}; }
Failure Cancel() { return {ERROR_CANCELLED, {}}; }

// ---- copying ----

// Writes into a temporary file beside `to` and renames it into place, so that
// `to` is either untouched or complete.
Failure CopyFileAtomic(const fs::path& from, const fs::path& to, Progress& progress) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return Fail(errno, from);
  struct stat st {};
  if (::fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
    // errno is saved before close, which may change it. If fstat failed, st is still zeroed and
    // does not look like a folder, so the errno branch is taken.
    int e = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(in);
    return Fail(e, from);
  }
  std::error_code ec;
  // Refused before a temporary is made, since a file cannot be renamed over a folder.
  if (fs::is_directory(to, ec)) {
    ::close(in);
    return Fail(EISDIR, to);
  }
  RemoveDeadTemporaries(to.parent_path().empty() ? String(".") : to.parent_path().string());
  String tmpl = durable::TemporaryTemplate(to.string());
  // mkostemp writes the chosen name into tmpl, which the rename and the unlink below depend on.
  // Being beside the target keeps it on the same file system, as rename needs.
  int out = ::mkostemp(tmpl.data(), O_CLOEXEC);
  if (out < 0) {
    int e = errno;
    ::close(in);
    return Fail(e, to);
  }
  Failure result;
  // No bigger than the file: the tables are small, and a large buffer made
  // and zeroed for each costs more than the copy.
  constexpr off_t Largest = 256 * 1024, Smallest = 4096;
  // A 100-byte file gets 4096 bytes, a 10,000-byte file 10,000, and a 10 MB file 262,144.
  std::vector<char> buffer(static_cast<size_t>(std::clamp<off_t>(st.st_size, Smallest, Largest)));
  std::uint64_t offset = 0;
  for (;;) {
    ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      result = Fail(errno, from);
      break;
    }
    if (n == 0) break;
    if (int e = InjectedFault(to.string(), offset)) {
      result = Fail(e, to);
      break;
    }
    if (!durable::WriteAll(out, buffer.data(), static_cast<size_t>(n))) {
      result = Fail(errno, to);
      break;
    }
    offset += static_cast<std::uint64_t>(n);
    // Asked after each chunk, so a large file can be stopped midway; the temporary is then removed
    // and the target is as before.
    if (progress.Cancelled()) {
      result = Cancel();
      break;
    }
  }
  ::close(in);
  if (result.code == 0) {
    // Mode and times are set after the last write, which would change the modification time, and
    // before the rename, so the target appears with them. The sync comes before the rename so that
    // a crash does not leave the new name on data that never reached the disk.
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::fchmod(out, st.st_mode & 07777);
    ::futimens(out, times);
    if (::fsync(out) != 0) result = Fail(errno, to);
  }
  // Closing can report a late write error, which counts unless an earlier failure is already
  // recorded.
  if (::close(out) != 0 && result.code == 0) result = Fail(errno, to);
  if (result.code == 0 && ::rename(tmpl.c_str(), to.c_str()) != 0) result = Fail(errno, to);
  if (result.code != 0) ::unlink(tmpl.c_str());
  return result;
}

// Sorting makes the order of work repeatable. On an error the list may be partial, so callers
// check ec before using it.
std::vector<fs::path> SortedEntries(const fs::path& dir, std::error_code& ec) {
  std::vector<fs::path> out;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (!durable::IsTemporaryName(it->path().filename().string())) out.push_back(it->path());
  std::sort(out.begin(), out.end());
  return out;
}

// Compares whole path components, so /a/bc is not inside /a/b, while a folder does count as inside
// itself. The weak form of canonical is used because the target may not exist yet.
bool IsInside(const fs::path& inner, const fs::path& outer) {
  std::error_code ec;
  fs::path a = fs::weakly_canonical(inner, ec);
  fs::path b = fs::weakly_canonical(outer, ec);
  auto [bi, ai] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
  return bi == b.end();
}

Failure CopyTree(const fs::path& from, const fs::path& to, Progress& progress) {
  if (IsInside(to, from)) return Fail(EINVAL, to);  // would copy itself forever
  std::error_code ec;
  fs::create_directories(to, ec);
  if (ec) return Fail(ec, to);
  auto entries = SortedEntries(from, ec);
  if (ec) return Fail(ec, from);
  for (const auto& e : entries) {
    // An existing target folder is merged into, not replaced. The first failure ends the walk, and
    // what was copied before it stays.
    Failure f = fs::is_directory(e, ec) ? CopyTree(e, to / e.filename(), progress)
                                        : CopyFileAtomic(e, to / e.filename(), progress);
    if (f.code) return f;
  }
  return {};
}

// Tries "Copy of a.txt", then "Copy (2) of a.txt" and so on. The link itself is looked at, so a
// dangling link also counts as a taken name.
fs::path FreeName(const fs::path& target) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(target, ec))) return target;
  String name = target.filename().string();
  for (int n = 1;; ++n) {
    fs::path p = target.parent_path() /
                 (n == 1 ? "Copy of " + name : "Copy (" + std::to_string(n) + ") of " + name);
    if (!fs::exists(fs::symlink_status(p, ec))) return p;
  }
}

Failure CopyItem(const fs::path& from, const fs::path& to, Progress& progress) {
  std::error_code ec;
  return fs::is_directory(from, ec) ? CopyTree(from, to, progress) : CopyFileAtomic(from, to, progress);
}

Failure MoveItem(const fs::path& from, const fs::path& to, Progress& progress) {
  std::error_code ec;
  // Must come before the inside check, which would refuse equal paths; moving an item onto itself
  // is a success with nothing to do. A missing target gives false here and goes on.
  if (fs::equivalent(from, to, ec)) return {};
  if (IsInside(to, from)) return Fail(EINVAL, to);
  if (::rename(from.c_str(), to.c_str()) == 0) return {};
  int e = errno;
  // Across file systems, or a folder onto an existing one: copy, then remove.
  if (e != EXDEV && e != ENOTEMPTY && e != EEXIST && e != EISDIR) return Fail(e, from);
  Failure f = CopyItem(from, to, progress);
  if (f.code) return f;
  // The source goes only after the whole copy succeeded. A failure while removing it can leave
  // both the copy and part of the source.
  fs::remove_all(from, ec);
  if (ec) return Fail(ec, from);
  return {};
}

// A link to a folder is not followed: the link goes and the folder stays. A path that is already
// gone counts as deleted, because remove reports no error for it.
Failure DeleteItem(const fs::path& p) {
  std::error_code ec;
  if (fs::is_directory(fs::symlink_status(p, ec)))
    fs::remove_all(p, ec);
  else
    fs::remove(p, ec);
  if (ec) return Fail(ec, p);
  return {};
}

// One step of the plan; target stays empty for a delete.
struct Job {
  fs::path source, target;
};

// The sources a list entry names: the matches of a wildcard, else the entry.
Failure Expand(const String& entry, bool filesOnly, std::vector<fs::path>& out, bool& wildcard) {
  fs::path p(entry);
  String name = p.filename().string();
  wildcard = HasWildcard(name);
  std::error_code ec;
  if (!wildcard) {
    // The link's own status is used, so a dangling link can still be named, for instance to delete
    // it.
    if (!fs::exists(fs::symlink_status(p, ec))) return Fail(ENOENT, p);
    out.push_back(p);
    return {};
  }
  fs::path dir = p.parent_path().empty() ? fs::path(".") : p.parent_path();
  if (!fs::is_directory(dir, ec)) return Fail(ENOENT, dir);
  auto entries = SortedEntries(dir, ec);
  if (ec) return Fail(ec, dir);
  for (const auto& e : entries) {
    // Applies to wildcard matches alone; a folder named outright has already been taken above. A
    // wildcard that matches nothing is a success with no sources.
    if (filesOnly && fs::is_directory(e, ec)) continue;
    if (MatchesWildcard(name, e.filename().string())) out.push_back(e);
  }
  return {};
}

// Checks the lists and settles a target for each source before a file is touched. Missing target
// folders are made already here, so a plan that fails later can leave new, empty folders behind.
Failure PlanJobs(const SHFILEOPSTRUCTA& op, std::vector<Job>& jobs) {
  auto sources = SplitList(op.pFrom);
  auto dests = SplitList(op.pTo);
  if (sources.empty()) return Fail(EINVAL, {});
  bool filesOnly = op.fFlags & FOF_FILESONLY;
  bool multi = (op.fFlags & FOF_MULTIDESTFILES) && op.wFunc != FO_DELETE;
  std::error_code ec;
  for (size_t i = 0; i < sources.size(); ++i) {
    std::vector<fs::path> found;
    bool wildcard = false;
    if (Failure f = Expand(sources[i], filesOnly, found, wildcard); f.code) return f;
    if (op.wFunc == FO_DELETE) {
      for (auto& s : found) jobs.push_back({s, {}});
      continue;
    }
    // With FOF_MULTIDESTFILES source i goes to target i; otherwise the sources share the first
    // target.
    size_t di = multi ? i : 0;
    if (di >= dests.size() || dests[di].empty()) return Fail(EINVAL, sources[i]);
    fs::path dest(dests[di]);
    if (op.wFunc == FO_RENAME) {
      if (wildcard) return Fail(EINVAL, sources[i]);
      // A bare new name stays in the source's folder: /d/a.txt renamed to b.txt becomes /d/b.txt.
      if (!dest.has_parent_path()) dest = found.front().parent_path() / dest;
      // Checked because rename would silently replace an existing file.
      if (fs::exists(fs::symlink_status(dest, ec))) return Fail(EEXIST, dest);
      jobs.push_back({found.front(), dest});
      continue;
    }
    // Decides whether dest is a folder to put things in or the new name itself. A wildcard or
    // several sources for one target need a folder. A single a.txt sent to an existing /d becomes
    // /d/a.txt, but sent to a missing /d/b.txt takes that name. With paired lists, a folder source
    // is matched to its target folder directly.
    bool intoFolder = wildcard || (!multi && sources.size() > 1) ||
                      (fs::is_directory(dest, ec) && !(multi && fs::is_directory(found.front(), ec)));
    if (intoFolder) {
      fs::create_directories(dest, ec);
      if (ec) return Fail(ec, dest);
      for (auto& s : found) jobs.push_back({s, dest / s.filename()});
    } else {
      if (dest.has_parent_path()) {
        fs::create_directories(dest.parent_path(), ec);
        if (ec) return Fail(ec, dest.parent_path());
      }
      // Without a wildcard Expand found exactly one source, so front is enough.
      jobs.push_back({found.front(), dest});
    }
  }
  return {};
}

// Jobs finished before a failure or a cancel are not undone.
Failure RunJobs(const SHFILEOPSTRUCTA& op, const std::vector<Job>& jobs, Progress& progress) {
  for (const auto& job : jobs) {
    if (progress.Cancelled()) return Cancel();
    progress.Step(job.source);
    fs::path target = job.target;
    // The free name is looked for when the job runs, not when planned, so it takes earlier jobs
    // into account: a second a.txt from another folder becomes "Copy of a.txt".
    if ((op.fFlags & FOF_RENAMEONCOLLISION) && (op.wFunc == FO_COPY || op.wFunc == FO_MOVE))
      target = FreeName(target);
    Failure f;
    switch (op.wFunc) {
      case FO_COPY: f = CopyItem(job.source, target, progress); break;
      case FO_MOVE: f = MoveItem(job.source, target, progress); break;
      case FO_RENAME:
        if (::rename(job.source.c_str(), target.c_str()) != 0) f = Fail(errno, job.source);
        break;
      case FO_DELETE: f = DeleteItem(job.source); break;
      default: f = Fail(EINVAL, {});
    }
    if (f.code) return f;
  }
  return {};
}

}  // namespace

bool MatchesWildcard(const String& pattern, const String& name) {
  // Matching runs on QString, not on UTF-8 bytes, so ? can stand for a letter such as å. Folding
  // both sides removes the difference in case.
  QString p = QString::fromStdString(pattern).toCaseFolded();
  QString n = QString::fromStdString(name).toCaseFolded();
  if (Match(p, n)) return true;
  // As the shell has it: "x.*" also names the file "x" without an extension.
  return p.endsWith(QStringLiteral(".*")) && !n.contains(QChar('.')) && Match(p.chopped(2), n);
}

DWORD GetLastError() { return lastError; }
void SetLastError(DWORD code) { lastError = code; }

// The bit keeps the two number ranges apart: ENOENT is 2, and so is the Windows-style code for a
// missing file. Zero is passed through unmarked so that success stays 0. SysErrorMessage uses the
// bit to choose where the text comes from.
int SystemErrorCode(int errnoValue) { return errnoValue == 0 ? 0 : (kSystemErrorBit | errnoValue); }

String SysErrorMessage(int code) {
  if (code == 0) return {};
  if (code & kSystemErrorBit) return SystemErrorText(code & ~kSystemErrorBit);
  switch (code) {
    case ERROR_NO_MORE_FILES: return "Det finns inga fler filer.";
    case ERROR_CANCELLED: return "Åtgärden avbröts av användaren.";
    case ERROR_RESOURCE_TYPE_NOT_FOUND: return "Resurstypen finns inte i programfilen.";
    default: return Format("Fel %d", code);
  }
}

// Applies to operations started afterwards; an empty function turns the window off.
void SetFileOperationProgressMaker(TFileOperationProgressMaker maker) { ProgressMaker() = std::move(maker); }

// Returns 0 or the first failure's code, with the path it concerns in ErrorPath. A cancel sets
// fAnyOperationsAborted as well and has no path. The progress window is made after planning, when
// the number of jobs is known, and is gone before the result is filled in.
int SHFileOperationA(SHFILEOPSTRUCTA* op) {
  op->fAnyOperationsAborted = false;
  op->ErrorPath.clear();
  std::vector<Job> jobs;
  Failure f = PlanJobs(*op, jobs);
  if (f.code == 0) {
    Progress progress(*op, static_cast<int>(jobs.size()));
    f = RunJobs(*op, jobs, progress);
  }
  if (f.code == ERROR_CANCELLED) op->fAnyOperationsAborted = true;
  op->ErrorPath = f.path;
  return f.code;
}

// ---- version record ----

namespace {

// The record's mark is kept scrambled here, so that this reader's own file
// does not seem to hold a record.
String RecordMagic() {
  // Volatile forces the key to be read at run time, so the plain mark is not worked out in advance
  // and stored in the program.
  static volatile unsigned char key = 0x5a;
  static const unsigned char scrambled[] = {0x1a, 0x72, 0x79, 0x73, 0x0c, 0x1f, 0x08, 0x09, 0x13,
                                            0x15, 0x14, 0x77, 0x08, 0x1f, 0x19, 0x15, 0x08, 0x1e,
                                            0x50};
  String m;
  for (unsigned char c : scrambled) m += static_cast<char>(c ^ key);
  return m;  // "@(#)VERSION-RECORD\n"
}

// Bounds how far a record may reach; ScanForRecord also uses it to know when enough has been read
// to judge one.
constexpr size_t kMaxRecord = 64 * 1024;

// Parses the entries ("key=value" each ended by NUL, an empty one last) of a
// record whose mark ends at `pos`; false when they are not well formed.
bool ParseRecord(const String& data, size_t pos, String& entries) {
  size_t end = std::min(data.size(), pos + kMaxRecord);
  String found;
  while (pos < end) {
    size_t nul = data.find('\0', pos);
    if (nul == String::npos || nul >= end) return false;
    // An empty entry ends the record: "FileVersion=1.2\0\0" gives one entry.
    if (nul == pos) break;
    String entry = data.substr(pos, nul - pos);
    // One entry without a key or without "=" rejects the whole record. EntryValue relies on this
    // and does not check again.
    if (entry.find('=') == String::npos || entry.front() == '=') return false;
    found += entry;
    found += '\0';
    pos = nul + 1;
  }
  // A mark followed by other data could pass the checks above by chance, so a record must also
  // hold this key. The output is set last and stays untouched on failure.
  if (found.find("FileVersion=") == String::npos) return false;
  entries = found;
  return true;
}

// The entries of the first well-formed record in the file, read in chunks.
bool ScanForRecord(const String& fileName, String& entries, int& error) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) {
    // The stream need not set errno, so a missing file is assumed when it is 0.
    error = SystemErrorCode(errno ? errno : ENOENT);
    return false;
  }
  const String magic = RecordMagic();
  String window;
  std::vector<char> chunk(1 << 20);
  bool eof = false;
  while (!eof) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    window.append(chunk.data(), static_cast<size_t>(in.gcount()));
    eof = !in;
    // Despite its name this counts the bytes dropped from the front. A tail as long as the mark
    // stays, so a mark split between two chunks is still found: with a 19-byte mark, a window of
    // 1,048,576 bytes loses 1,048,557.
    size_t keep = window.size() > magic.size() ? window.size() - magic.size() : 0;
    // A mark with a malformed record behind it is passed over, and the search goes on one byte
    // further.
    for (size_t at = window.find(magic); at != String::npos; at = window.find(magic, at + 1)) {
      // The whole record must be in the window before it is judged.
      if (!eof && window.size() - at < magic.size() + kMaxRecord) {
        // The window is cut at the mark itself, so the next chunk completes the record and it is
        // tried again.
        keep = at;
        break;
      }
      if (ParseRecord(window, at + magic.size(), entries)) return true;
    }
    window.erase(0, keep);
  }
  error = ERROR_RESOURCE_TYPE_NOT_FOUND;
  return false;
}

// The section a program's build puts its record in.
constexpr char kRecordSection[] = "vr_version";

// NotElf also covers a file whose tables cannot be read, and leads to a search of the whole file.
// Missing is final: the tables were readable but gave no valid record.
enum class ElfRecord { NotElf, Found, Missing };

// The record of an ELF program file, read where the build put it: the file's
// header, its section table and the section's bytes, nothing else.
template <class Ehdr, class Shdr>
ElfRecord ElfSectionRecord(std::ifstream& in, String& entries) {
  Ehdr eh{};
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(&eh), sizeof eh)) return ElfRecord::NotElf;
  // These checks come before the table is allocated and indexed: entries must have the size of
  // Shdr, there may be 4096 at most, and the index of the name section must lie within the table.
  if (eh.e_shentsize != sizeof(Shdr) || eh.e_shnum == 0 || eh.e_shnum > 4096 || eh.e_shstrndx >= eh.e_shnum)
    return ElfRecord::NotElf;
  std::vector<Shdr> sections(eh.e_shnum);
  in.seekg(static_cast<std::streamoff>(eh.e_shoff));
  if (!in.read(reinterpret_cast<char*>(sections.data()), static_cast<std::streamsize>(sections.size() * sizeof(Shdr))))
    return ElfRecord::NotElf;
  auto bytes = [&in](const Shdr& sh, String& out) {
    // A NOBITS section takes no room in the file, so there is nothing to read. The cap is 1 MiB
    // and is tested before the resize, as the size comes from the file.
    if (sh.sh_type == SHT_NOBITS || sh.sh_size > kMaxRecord * 16) return false;
    out.resize(sh.sh_size);
    in.seekg(static_cast<std::streamoff>(sh.sh_offset));
    return static_cast<bool>(in.read(out.data(), static_cast<std::streamsize>(out.size())));
  };
  String names;
  if (!bytes(sections[eh.e_shstrndx], names)) return ElfRecord::NotElf;
  for (const Shdr& sh : sections) {
    // The offset is checked before the compare, which ends at the string's own NUL at the latest.
    // The first section with the right name settles the answer, whether its record is good or not.
    if (sh.sh_name >= names.size() || std::strcmp(names.c_str() + sh.sh_name, kRecordSection) != 0) continue;
    String data;
    const String magic = RecordMagic();
    if (bytes(sh, data) && data.compare(0, magic.size(), magic) == 0 && ParseRecord(data, magic.size(), entries))
      return ElfRecord::Found;
    return ElfRecord::Missing;
  }
  return ElfRecord::Missing;
}

// A program file's record from its section; other files are searched.
bool ReadRecord(const String& fileName, String& entries, int& error) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) {
    error = SystemErrorCode(errno ? errno : ENOENT);
    return false;
  }
  unsigned char ident[EI_NIDENT] = {};
  ElfRecord found = ElfRecord::NotElf;
  if (in.read(reinterpret_cast<char*>(ident), sizeof ident) && std::memcmp(ident, ELFMAG, SELFMAG) == 0) {
    // The class byte tells which header layout to read; with another value found stays NotElf and
    // the file is searched.
    if (ident[EI_CLASS] == ELFCLASS64) found = ElfSectionRecord<Elf64_Ehdr, Elf64_Shdr>(in, entries);
    else if (ident[EI_CLASS] == ELFCLASS32) found = ElfSectionRecord<Elf32_Ehdr, Elf32_Shdr>(in, entries);
  }
  if (found == ElfRecord::Found) return true;
  if (found == ElfRecord::Missing) {
    error = ERROR_RESOURCE_TYPE_NOT_FOUND;
    return false;
  }
  return ScanForRecord(fileName, entries, error);
}

// A reader asks for the size and then the record: the file is read once.
bool FindRecord(const String& fileName, String& entries, int& error) {
  static std::mutex lock;
  static String lastName, lastEntries;
  static fs::file_time_type lastTime;
  static std::uintmax_t lastSize = 0;
  std::error_code ec;
  // The stamp is taken before the read. If the file changes meanwhile, the next call sees another
  // time or size and reads it again.
  auto time = fs::last_write_time(fileName, ec);
  auto size = ec ? 0 : fs::file_size(fileName, ec);
  // Held during the read as well, so a second thread asking for the same file waits and then gets
  // the remembered entries. Failures are not remembered, nor are files whose time or size could
  // not be had.
  std::lock_guard<std::mutex> guard(lock);
  if (!ec && fileName == lastName && time == lastTime && size == lastSize) {
    entries = lastEntries;
    return true;
  }
  if (!ReadRecord(fileName, entries, error)) return false;
  if (!ec) {
    lastName = fileName;
    lastTime = time;
    lastSize = size;
    lastEntries = entries;
  }
  return true;
}

// Expects entries as ParseRecord leaves them, with "=" and a closing NUL in each. A missing key
// and an empty value both give an empty string.
String EntryValue(const String& entries, const String& key) {
  size_t pos = 0;
  while (pos < entries.size()) {
    size_t nul = entries.find('\0', pos);
    String e = entries.substr(pos, nul - pos);
    size_t eq = e.find('=');
    if (QString::fromStdString(e.substr(0, eq)).compare(QString::fromStdString(key), Qt::CaseInsensitive) == 0)
      return e.substr(eq + 1);
    pos = nul + 1;
  }
  return {};
}

void VersionNumber(const String& text, DWORD& ms, DWORD& ls) {
  unsigned v[4] = {0, 0, 0, 0};
  std::sscanf(text.c_str(), "%u.%u.%u.%u", &v[0], &v[1], &v[2], &v[3]);
  ms = ((v[0] & 0xffff) << 16) | (v[1] & 0xffff);
  ls = ((v[2] & 0xffff) << 16) | (v[3] & 0xffff);
}

DWORD Number(const String& entries, const String& key) {
  // Base 0 takes both notations, so "0x10" and "16" are equal; a missing key gives 0.
  return static_cast<DWORD>(std::strtoul(EntryValue(entries, key).c_str(), nullptr, 0));
}

// Buffer: the fixed part, the translation, then the entries.
constexpr size_t kHeader = sizeof(VS_FIXEDFILEINFO) + sizeof(DWORD);

}  // namespace

// Returns the bytes GetFileVersionInfoA needs, one extra for the NUL that closes the entry list.
// Zero means failure, with the reason in GetLastError.
DWORD GetFileVersionInfoSizeA(const String& fileName, DWORD* handle) {
  if (handle) *handle = 0;
  String entries;
  int error = 0;
  if (!FindRecord(fileName, entries, error)) {
    SetLastError(static_cast<DWORD>(error));
    return 0;
  }
  return static_cast<DWORD>(kHeader + entries.size() + 1);
}

bool GetFileVersionInfoA(const String& fileName, DWORD, DWORD size, void* data) {
  String entries;
  int error = 0;
  if (!FindRecord(fileName, entries, error)) {
    SetLastError(static_cast<DWORD>(error));
    return false;
  }
  // The file may have changed since the size was asked for, so the size is checked against the
  // record as it is now.
  if (size < kHeader + entries.size() + 1) {
    SetLastError(static_cast<DWORD>(SystemErrorCode(ENOBUFS)));
    return false;
  }
  VS_FIXEDFILEINFO fixed{};
  fixed.dwSignature = 0xFEEF04BD;
  fixed.dwStrucVersion = 0x00010000;
  VersionNumber(EntryValue(entries, "FileVersionNumber"), fixed.dwFileVersionMS, fixed.dwFileVersionLS);
  VersionNumber(EntryValue(entries, "ProductVersionNumber"), fixed.dwProductVersionMS,
                fixed.dwProductVersionLS);
  fixed.dwFileFlagsMask = Number(entries, "FileFlagsMask");
  fixed.dwFileFlags = Number(entries, "FileFlags");
  fixed.dwFileOS = Number(entries, "FileOS");
  fixed.dwFileType = Number(entries, "FileType");
  fixed.dwFileSubtype = Number(entries, "FileSubtype");
  // Written as hex digits with the language first: "041D04E4" is read as 0x041D04E4 and stored as
  // 0x04E4041D.
  DWORD translation = static_cast<DWORD>(std::strtoul(EntryValue(entries, "Translation").c_str(), nullptr, 16));
  // Stored as the system stores it: language in the low word, code page in the high.
  DWORD stored = (translation >> 16) | (translation << 16);
  auto* out = static_cast<char*>(data);
  // The zeroing also supplies the NUL after the last entry, where the walk in VerQueryValueA
  // stops.
  std::memset(out, 0, size);
  std::memcpy(out, &fixed, sizeof fixed);
  std::memcpy(out + sizeof fixed, &stored, sizeof stored);
  std::memcpy(out + kHeader, entries.data(), entries.size());
  return true;
}

// The block must have been filled by GetFileVersionInfoA, as its size is not known here. Results
// point into the block, so they last as long as it does and are not to be freed. On false, buffer
// and length are left unset.
bool VerQueryValueA(const void* block, const String& subBlock, void** buffer, unsigned* length) {
  auto* base = static_cast<const char*>(block);
  if (!block) return false;
  if (subBlock == "\\") {
    *buffer = const_cast<char*>(base);
    *length = sizeof(VS_FIXEDFILEINFO);
    return true;
  }
  if (QString::fromStdString(subBlock).compare("\\VarFileInfo\\Translation", Qt::CaseInsensitive) == 0) {
    *buffer = const_cast<char*>(base + sizeof(VS_FIXEDFILEINFO));
    *length = sizeof(DWORD);
    return true;
  }
  static const String prefix = "\\StringFileInfo\\";
  String sb = subBlock;
  // A leading backslash may be left out by the caller.
  if (!sb.empty() && sb[0] != '\\') sb = "\\" + sb;
  // The 9 stands for eight hex digits and a backslash; the path must be longer still, so the key
  // is not empty.
  if (sb.size() <= prefix.size() + 9 ||
      QString::fromStdString(sb.substr(0, prefix.size())).compare(QString::fromStdString(prefix), Qt::CaseInsensitive) != 0)
    return false;
  DWORD stored = 0;
  std::memcpy(&stored, base + sizeof(VS_FIXEDFILEINFO), sizeof stored);
  // Puts the language first again: a stored 0x04E4041D gives "041d04e4". A path asking for another
  // language or code page finds nothing.
  String want = Format("%04x%04x", stored & 0xffff, stored >> 16);
  String lang = sb.substr(prefix.size(), 8);
  if (sb[prefix.size() + 8] != '\\' || QString::fromStdString(lang).compare(QString::fromStdString(want), Qt::CaseInsensitive) != 0)
    return false;
  String key = sb.substr(prefix.size() + 9);
  const char* p = base + kHeader;
  // Steps over NUL-ended entries until the empty one. The value ends at its entry's NUL, which
  // length does not count.
  while (*p) {
    const char* eq = std::strchr(p, '=');
    size_t len = std::strlen(p);
    if (eq && eq < p + len &&
        QString::fromUtf8(p, eq - p).compare(QString::fromStdString(key), Qt::CaseInsensitive) == 0) {
      *buffer = const_cast<char*>(eq + 1);
      *length = static_cast<unsigned>(std::strlen(eq + 1));
      return true;
    }
    p += len + 1;
  }
  return false;
}

String VerLanguageNameA(DWORD language) {
  // The mask lets a stored translation be passed as it is: 0x04E4041D is looked up as 0x041D.
  // Languages not listed come out as neutral.
  switch (language & 0xffff) {
    case 0x0000: return "Language Neutral";
    case 0x041D: return "Swedish";
    case 0x081D: return "Swedish (Finland)";
    case 0x0409: return "English (United States)";
    case 0x0809: return "English (United Kingdom)";
    case 0x0407: return "German (Germany)";
    case 0x040C: return "French (France)";
    case 0x0414: return "Norwegian (Bokmal)";
    case 0x0406: return "Danish";
    case 0x040B: return "Finnish";
    default: return "Language Neutral";
  }
}

// Writes the layout ParseRecord reads: the mark, the entries each closed by a NUL, and one more
// NUL. Nothing is checked here; to be read back, the entries need non-empty keys and a
// FileVersion.
String VersionRecordBytes(const std::vector<std::pair<String, String>>& entries) {
  String out = RecordMagic();
  for (const auto& [k, v] : entries) {
    out += k + "=" + v;
    out += '\0';
  }
  out += '\0';
  return out;
}

String ModuleFileName() {
  std::error_code ec;
  // The kernel's link to the running program gives its path whatever the current folder is; if it
  // cannot be read the result is empty.
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? String() : p.string();
}

// ---- folders and files ----

String SpecialFolderPath(int csidl) {
  auto location = [](QStandardPaths::StandardLocation l) {
    return QStandardPaths::writableLocation(l).toStdString();
  };
  // A number not listed gives an empty path, which the caller has to tell from a real one.
  switch (csidl) {
    case 0x00:
    case 0x10: return location(QStandardPaths::DesktopLocation);
    case 0x02: return location(QStandardPaths::ApplicationsLocation);
    case 0x05: return location(QStandardPaths::DocumentsLocation);
    case 0x14: return location(QStandardPaths::FontsLocation);
    case 0x1a: return UserAppDataFolder();
    case 0x20: return location(QStandardPaths::CacheLocation);
    default: return {};
  }
}

void RemoveDeadTemporaries(const String& folder) { durable::RemoveDeadTemporaries(folder); }

int CreateTemporaryBeside(const String& target, String& tmpPath) {
  return durable::CreateTemporaryBeside(target, tmpPath);
}

namespace {

// Turns a disk result into the form callers use: true or false, optional details, and errno. The
// outcome is given on success too, the error text on failure alone. errno is set last so that
// copying the text cannot disturb it.
bool Answer(const TDiskResult& r, String* error, TDiskOutcome* outcome) {
  if (outcome) *outcome = r.outcome;
  if (r.Done()) return true;
  if (error) *error = r.reason;
  errno = r.error;
  return false;
}

}  // namespace

bool CommitTemporary(const String& tmpPath, const String& target, String* error, TDiskOutcome* outcome) {
  return Answer(durable::CommitTemporary(tmpPath, target), error, outcome);
}

bool WriteFileAtomically(const String& path, const String& content, String* error, TDiskOutcome* outcome) {
  return Answer(durable::WriteFile(path, content), error, outcome);
}

bool CopyFileAtomically(const String& from, const String& to, String* error, TDiskOutcome* outcome) {
  // For failures before the commit, when the target has not been touched. The error number is
  // passed in, because closing and unlinking may have changed errno by then.
  const auto unchanged = [&](int e, const String& path) {
    return Answer({TDiskOutcome::Unchanged, e, SystemErrorText(e) + " [" + path + "]", {}}, error, outcome);
  };
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return unchanged(errno, from);
  struct stat st {};
  if (::fstat(in, &st) != 0) {
    const int e = errno;
    ::close(in);
    return unchanged(e, from);
  }
  String tmp;
  // This function sets neither mode nor times from the source, unlike CopyFileAtomic, and leaves
  // putting the file in place to CommitTemporary.
  const int out = durable::CreateTemporaryBeside(to, tmp);
  if (out < 0) {
    const int e = errno;
    ::close(in);
    return unchanged(e, to);
  }
  // A step of a fixed size, whatever the file's: a log of millions of rows
  // is never all in memory. No bigger than a small file, which is most.
  const off_t largest = copyStepBytes ? static_cast<off_t>(copyStepBytes) : 1 << 20;
  // The lower bound follows largest down, since clamp needs its bounds in order: with a test step
  // of 16 both are 16.
  std::vector<char> buffer(static_cast<size_t>(std::clamp<off_t>(st.st_size, std::min<off_t>(4096, largest), largest)));
  int failed = 0;
  String failedPath;
  for (std::uint64_t offset = 0;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failed = errno;
      failedPath = from;
      break;
    }
    if (n == 0) break;
    // Asked before each write, so a test can make the copy fail at a chosen offset.
    if (const int e = InjectedFault(to, offset)) {
      failed = e;
      failedPath = to;
      break;
    }
    if (!durable::WriteAll(out, buffer.data(), static_cast<size_t>(n))) {
      failed = errno;
      failedPath = to;
      break;
    }
    offset += static_cast<std::uint64_t>(n);
  }
  ::close(in);
  // Closed before the commit, so a late write error still counts as a failed copy and leaves the
  // target alone.
  if (::close(out) != 0 && !failed) {
    failed = errno;
    failedPath = to;
  }
  // Until here the temporary belongs to this function and must be removed; after this it is handed
  // to CommitTemporary.
  if (failed) {
    ::unlink(tmp.c_str());
    return unchanged(failed, failedPath);
  }
  return Answer(durable::CommitTemporary(tmp, to), error, outcome);
}

namespace shell::testing {
void SetCopyStepBytes(std::size_t bytes) { copyStepBytes = bytes; }

void SetWriteFault(std::function<int(const String&, std::uint64_t)> fault) {
  {
    std::lock_guard<std::mutex> lock(faultMutex);
    // Copied, not moved, because the wrapper below captures the same function.
    writeFault = fault;
  }
  // A written file goes through the durable writer, which asks at offset 0.
  durable::testing::SetWriteFault(
      fault ? std::function<int(const String&)>([fault](const String& path) { return fault(path, 0); }) : nullptr);
}
}  // namespace shell::testing
