#include "tests/support/testsupport.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace testsupport {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "vrtest-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
  if (const char* v = getenv(name)) {
    had_ = true;
    old_ = v;
  }
  setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
  if (had_)
    setenv(name_.c_str(), old_.c_str(), 1);
  else
    unsetenv(name_.c_str());
}

ScopedUserFolders::ScopedUserFolders()
    : configEnv_("XDG_CONFIG_HOME", config_.str()), dataEnv_("XDG_DATA_HOME", data_.str()) {}

namespace {
// The bytes of a file, read with the system's calls into a buffer the
// thread keeps; its size from the same descriptor (0 when it cannot be
// read). A stream for each file costs the sweeps more than the reading.
std::string_view Contents(int dir, const char* name, std::uintmax_t& size) {
  thread_local std::unique_ptr<char[]> buffer;
  thread_local size_t capacity = 0;
  size = 0;
  struct stat st {};
  const int fd = ::openat(dir, name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (::fstatat(dir, name, &st, 0) == 0 && S_ISREG(st.st_mode)) size = static_cast<std::uintmax_t>(st.st_size);
    return {};
  }
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) size = static_cast<std::uintmax_t>(st.st_size);
  size_t length = 0;
  for (;;) {
    if (length == capacity || capacity < size + 1) {
      const size_t grown = std::max({capacity * 2, static_cast<size_t>(size) + 1, size_t{65536}});
      auto bigger = std::make_unique_for_overwrite<char[]>(grown);
      if (length) std::memcpy(bigger.get(), buffer.get(), length);
      buffer = std::move(bigger);
      capacity = grown;
    }
    const ssize_t n = ::read(fd, buffer.get() + length, capacity - length);
    if (n <= 0) break;
    length += static_cast<size_t>(n);
  }
  ::close(fd);
  return {buffer.get(), length};
}
std::string_view Contents(const std::filesystem::path& p, std::uintmax_t& size) {
  return Contents(AT_FDCWD, p.c_str(), size);
}
}  // namespace

// Read in one piece: the sweeps read every table at every step, and a
// stream that grows its buffer as it goes costs them most of their time.
std::string ReadFile(const std::filesystem::path& p) {
  std::uintmax_t size = 0;
  return std::string(Contents(p, size));
}

std::size_t HashOfFile(const std::filesystem::path& p) {
  std::uintmax_t size = 0;
  return std::hash<std::string_view>{}(Contents(p, size));
}

namespace {
std::string Digest(int dir, const char* name) {
  std::uintmax_t size = 0;
  const std::size_t hash = std::hash<std::string_view>{}(Contents(dir, name, size));
  return std::to_string(size) + "/" + std::to_string(hash);
}
std::string Digest(const std::filesystem::path& p) { return Digest(AT_FDCWD, p.c_str()); }

// The entries under the open folder `dir`, named from `prefix`: a folder
// (or a link to one) as "<dir>", entered when it is a folder itself.
void DigestUnder(int dir, const std::string& prefix, Temporaries temporaries, FolderDigest& out,
                 std::map<std::string, std::vector<std::string>>& writers) {
  DIR* d = ::fdopendir(dir);
  if (!d) {
    ::close(dir);
    return;
  }
  while (const dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    const std::string name = prefix + e->d_name;
    struct stat st {};
    const bool folder = ::fstatat(::dirfd(d), e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    const std::string digest = folder ? "<dir>" : Digest(::dirfd(d), e->d_name);
    const size_t at = name.find(".vrcopy-");
    if (at == std::string::npos || temporaries == Temporaries::Kept)
      out[name] = digest;
    else if (temporaries == Temporaries::AnyWriter)
      writers[name.substr(0, at) + "~"].push_back(digest);
    if (!folder) continue;
    const int sub = ::openat(::dirfd(d), e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub >= 0) DigestUnder(sub, name + "/", temporaries, out, writers);
  }
  ::closedir(d);
}
}  // namespace

FolderDigest DigestOfTree(const std::filesystem::path& root, Temporaries temporaries) {
  FolderDigest out;
  std::map<std::string, std::vector<std::string>> writers;
  const int dir = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) DigestUnder(dir, "", temporaries, out, writers);
  // In an order of their own: the folder's order may differ from a state to its copy.
  for (auto& [name, digests] : writers) {
    std::sort(digests.begin(), digests.end());
    for (const std::string& d : digests) out[name] += d + ";";
  }
  return out;
}

FolderDigest DigestOfFiles(const std::filesystem::path& folder, bool hidden) {
  FolderDigest out;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (it->is_regular_file() && (hidden || name[0] != '.')) out[name] = Digest(it->path());
  }
  return out;
}

void ExpectSwedish(const std::string& message, const std::string& where) {
  static const char* const english[] = {" the ",     "No such",      "Input/output", "rror",      "ailed",
                                        "annot",     "ermission",    "denied",       "not found", "irectory",
                                        "File ",     " file ",       "space left",   "exists",    "not a ",
                                        "database disk", "unable"};
  for (const char* word : english)
    EXPECT_EQ(message.find(word), std::string::npos) << (where.empty() ? "" : where + ": ") << message;
}

void WriteFile(const std::filesystem::path& p, const std::string& content) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << content;
}

}  // namespace testsupport

namespace testsupport {
namespace {

struct Entry {
  std::string name;
  struct stat st;
};

// A folder's entries in the order the system lists them, without . and ..
bool Entries(int dir, std::vector<Entry>& out) {
  out.clear();
  const int fd = ::dup(dir);
  if (fd < 0) return false;
  DIR* d = ::fdopendir(fd);
  if (!d) {
    ::close(fd);
    return false;
  }
  while (const dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    Entry entry{e->d_name, {}};
    if (::fstatat(dir, e->d_name, &entry.st, AT_SYMLINK_NOFOLLOW) != 0) {
      ::closedir(d);
      return false;
    }
    out.push_back(std::move(entry));
  }
  ::closedir(d);
  return true;
}

int OpenFolder(int at, const char* name) { return ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); }

// Whether `to` is as a fresh lay of `from` leaves it: the same names in the
// same order, each file the same inode, each folder the same mode and, in
// turn, as laid.
bool AsLaid(int from, int to) {
  std::vector<Entry> a, b;
  if (!Entries(from, a) || !Entries(to, b) || a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].name != b[i].name) return false;
    if (S_ISDIR(a[i].st.st_mode)) {
      if (!S_ISDIR(b[i].st.st_mode) || a[i].st.st_mode != b[i].st.st_mode) return false;
      const int f = OpenFolder(from, a[i].name.c_str()), t = OpenFolder(to, b[i].name.c_str());
      const bool same = f >= 0 && t >= 0 && AsLaid(f, t);
      if (f >= 0) ::close(f);
      if (t >= 0) ::close(t);
      if (!same) return false;
    } else if (!S_ISREG(a[i].st.st_mode) || a[i].st.st_dev != b[i].st.st_dev || a[i].st.st_ino != b[i].st.st_ino) {
      return false;
    }
  }
  return true;
}

// Whether a fresh lay lists a folder's names in the order of the folder it
// was laid from; checked on each fresh lay, and laying in place relies on it.
std::atomic<bool> orderKept{true};

// The names of two folders, and of the folders under them, in the same order.
bool SameOrder(int from, int to) {
  std::vector<Entry> a, b;
  if (!Entries(from, a) || !Entries(to, b) || a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].name != b[i].name) return false;
    if (!S_ISDIR(a[i].st.st_mode) || !S_ISDIR(b[i].st.st_mode)) continue;
    const int f = OpenFolder(from, a[i].name.c_str()), t = OpenFolder(to, b[i].name.c_str());
    const bool same = f >= 0 && t >= 0 && SameOrder(f, t);
    if (f >= 0) ::close(f);
    if (t >= 0) ::close(t);
    if (!same) return false;
  }
  return true;
}

void Fresh(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::filesystem::copy(from, to, std::filesystem::copy_options::recursive | std::filesystem::copy_options::create_hard_links);
  const int f = OpenFolder(AT_FDCWD, from.c_str());
  if (f < 0) return;  // a file
  const int t = OpenFolder(AT_FDCWD, to.c_str());
  if (t < 0 || !SameOrder(f, t)) orderKept = false;
  ::close(f);
  if (t >= 0) ::close(t);
}

bool SameMode(int from, int to) {
  struct stat a {}, b {};
  return ::fstat(from, &a) == 0 && ::fstat(to, &b) == 0 && a.st_mode == b.st_mode;
}

}  // namespace

void LayLinked(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  if (orderKept) {
    const int f = OpenFolder(AT_FDCWD, from.c_str()), t = OpenFolder(AT_FDCWD, to.c_str());
    const bool same = f >= 0 && t >= 0 && SameMode(f, t) && AsLaid(f, t);
    if (f >= 0) ::close(f);
    if (t >= 0) ::close(t);
    if (same) return;
  }
  const auto st = std::filesystem::symlink_status(to, ec);
  if (!orderKept || !std::filesystem::is_directory(st) || !std::filesystem::is_directory(from, ec)) {
    std::filesystem::remove_all(to, ec);
    std::filesystem::create_directories(to.parent_path());
    Fresh(from, to);
    return;
  }
  // The folders under `to` are taken aside, the rest removed, and the
  // names made again in the order of `from`: a folder taken aside comes
  // back and is laid in its turn, the rest are linked afresh.
  const std::filesystem::path aside = to.parent_path() / ("." + to.filename().string() + ".laying");
  std::filesystem::remove_all(aside, ec);
  std::filesystem::create_directory(aside);
  std::vector<Entry> wanted, had;
  {
    const int f = OpenFolder(AT_FDCWD, from.c_str()), t = OpenFolder(AT_FDCWD, to.c_str());
    const bool listed = f >= 0 && t >= 0 && Entries(f, wanted) && Entries(t, had);
    if (f >= 0) ::close(f);
    if (t >= 0) ::close(t);
    if (!listed) {
      std::filesystem::remove_all(aside, ec);
      std::filesystem::remove_all(to, ec);
      Fresh(from, to);
      return;
    }
  }
  std::set<std::string> dirs;
  for (const Entry& e : wanted)
    if (S_ISDIR(e.st.st_mode)) dirs.insert(e.name);
  std::set<std::string> taken;
  for (const Entry& e : had)
    if (S_ISDIR(e.st.st_mode) && dirs.count(e.name)) {
      std::filesystem::rename(to / e.name, aside / e.name);
      taken.insert(e.name);
    }
  std::filesystem::remove_all(to);
  std::filesystem::create_directory(to, from);
  for (const Entry& e : wanted) {
    if (taken.count(e.name)) {
      std::filesystem::rename(aside / e.name, to / e.name);
      LayLinked(from / e.name, to / e.name);
    } else {
      Fresh(from / e.name, to / e.name);
    }
  }
  std::filesystem::remove_all(aside);
}

}  // namespace testsupport
