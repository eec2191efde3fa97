/*
 * Gives tests temporary folders and environment variables that are undone when their objects go
 * out of scope, and turns files and folders into values that can be compared. Both folder digests
 * build on one per-file string, the size and a content hash, which streams the file through a
 * buffer held per thread. Failures while listing a folder end the walk instead of throwing, so a
 * digest then holds just the entries reached.
 */
#include "tests/support/testsupport.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace testsupport {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "vrtest-XXXXXX").string();
  // mkdtemp replaces the X's inside the string itself, so tmpl must be a writable copy and holds
  // the real folder name afterwards.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  // With an error code remove_all reports a failure there; the throwing form would end the program
  // from a destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
  // The old value is copied because setenv may invalidate the pointer, and had_ keeps a variable
  // that was set but empty apart from one that was unset.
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

// Relies on the member order in the class: the folders exist before the variables name them, and
// the variables are restored before the folders are removed.
ScopedUserFolders::ScopedUserFolders()
    : configEnv_("XDG_CONFIG_HOME", config_.str()), dataEnv_("XDG_DATA_HOME", data_.str()) {}

// Read in one piece: the sweeps read every table at every step, and a
// stream that grows its buffer as it goes costs them most of their time.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary | std::ios::ate);
  if (!in) return {};
  const std::streamoff size = in.tellg();
  if (size <= 0) {
    // A file that tells no size (a pipe, a file of the system) is read to its end.
    in.clear();
    in.seekg(0);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string out(static_cast<size_t>(size), '\0');
  in.seekg(0);
  in.read(out.data(), size);
  // A file that shrank after its size was taken yields fewer bytes; the zero padding is cut off.
  out.resize(static_cast<size_t>(in.gcount()));
  return out;
}

std::size_t HashOfFile(const std::filesystem::path& p) {
  thread_local std::string buffer;
  // clear() keeps the capacity, so later files reuse the memory.
  buffer.clear();
  std::ifstream in(p, std::ios::binary);
  char chunk[16384];
  while (in) {
    in.read(chunk, sizeof chunk);
    buffer.append(chunk, static_cast<size_t>(in.gcount()));
  }
  // std::hash promises equal results only within one run, so digests must not be stored for
  // another.
  return std::hash<std::string_view>{}(buffer);
}

namespace {
std::string Digest(const std::filesystem::path& p) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(p, ec);
  return std::to_string(ec ? 0 : size) + "/" + std::to_string(HashOfFile(p));
}
}  // namespace

FolderDigest DigestOfTree(const std::filesystem::path& root, Temporaries temporaries) {
  FolderDigest out;
  std::map<std::string, std::vector<std::string>> writers;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().lexically_relative(root).string();
    const std::string digest = it->is_directory() ? "<dir>" : Digest(it->path());
    // With AnyWriter "sub/.x.vrcopy-41-1" is gathered under "sub/.x~"; with LeftOut neither branch
    // below takes it.
    const size_t at = name.find(".vrcopy-");
    if (at == std::string::npos || temporaries == Temporaries::Kept)
      out[name] = digest;
    else if (temporaries == Temporaries::AnyWriter)
      writers[name.substr(0, at) + "~"].push_back(digest);
  }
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
