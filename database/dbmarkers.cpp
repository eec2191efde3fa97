#include "database/dbmarkers.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "database/dbworkfolders.h"
#include "platform/runtime/strings.h"

namespace fs = std::filesystem;

namespace dbfolders {

namespace {
std::function<std::uintmax_t(const String&)>& ReadLimit() {
  static std::function<std::uintmax_t(const String&)> limit;
  return limit;
}
}  // namespace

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

namespace testing {
void SetReadLimit(std::function<std::uintmax_t(const String& file)> limit) { ReadLimit() = std::move(limit); }
}  // namespace testing

}  // namespace dbfolders
