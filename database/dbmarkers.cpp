#include "database/dbmarkers.h"

#include <algorithm>
#include <cstring>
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

namespace {

// The head of a list the program writes: a line no entry can be (an entry
// has three fields, and no listed file's name begins with a dot).
const char kHead[] = ".list";

// One line of a list; false when it is no entry. A name that cannot be a
// file of the folder is no entry either.
bool ParseEntry(const String& line, ListedFile& l) {
  std::istringstream fields(line);
  String size, digest;
  if (!std::getline(fields, l.name, '\t') || !std::getline(fields, size, '\t') || !std::getline(fields, digest) ||
      l.name.empty() || l.name == "." || l.name == ".." || l.name.find('/') != String::npos)
    return false;
  if (size.empty() || digest.empty() || size.find_first_not_of("0123456789") != String::npos ||
      digest.find_first_not_of("0123456789") != String::npos)
    return false;
  try {
    l.size = std::stoull(size);
    l.digest = std::stoull(digest);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

}  // namespace

bool TContentList::Of(const std::vector<fs::path>& files, TContentList& list, String& error) {
  list = TContentList();
  for (const fs::path& f : files) {
    const String name = f.filename().string();
    if (name.find_first_of("\t\n\r") != String::npos) {
      error = Said(kNameNotListable, Shown(name));
      return false;
    }
    ListedFile l;
    l.name = name;
    if (!DigestOf(f, l.size, l.digest)) {
      error = Said(kCannotReadWhole, name, SystemReason(errno));
      return false;
    }
    list.files_.push_back(l);
  }
  list.state_ = TListState::Listed;
  return true;
}

String TContentList::Text() const {
  String text = String(kHead) + "\t" + std::to_string(files_.size()) + "\n";
  for (const ListedFile& l : files_)
    text += l.name + "\t" + std::to_string(l.size) + "\t" + std::to_string(l.digest) + "\n";
  return text;
}

// A marker without a list (empty: an earlier release's, or one made by
// hand) proves nothing, and nor does a list that is not whole.
TContentList TContentList::Read(const fs::path& folder, const char* marker) {
  TContentList list;
  if (!IsProven(folder, marker)) return list;
  std::ifstream in(folder / marker, std::ios::binary);
  String content;
  char buffer[4096];
  while (in) {
    in.read(buffer, sizeof buffer);
    content.append(buffer, static_cast<size_t>(in.gcount()));
  }
  if (!in.is_open() || in.bad()) {
    list.state_ = TListState::Damaged;
    return list;
  }
  if (content.empty()) {
    list.state_ = TListState::NoList;
    return list;
  }
  std::istringstream lines(content);
  String line;
  long counted = -1;
  bool first = true;
  list.state_ = TListState::Damaged;
  while (std::getline(lines, line)) {
    if (first && line.rfind(String(kHead) + "\t", 0) == 0) {
      const String count = line.substr(std::strlen(kHead) + 1);
      if (count.empty() || count.size() > 9 || count.find_first_not_of("0123456789") != String::npos) return list;
      counted = std::stol(count);
      first = false;
      continue;
    }
    first = false;
    ListedFile l;
    if (!ParseEntry(line, l)) {
      list.files_.clear();
      return list;
    }
    list.files_.push_back(l);
  }
  // Without its head, an earlier release's list: at least one entry.
  const bool whole = counted >= 0 ? static_cast<size_t>(counted) == list.files_.size() : !list.files_.empty();
  if (!whole) {
    list.files_.clear();
    return list;
  }
  list.state_ = TListState::Listed;
  return list;
}

bool TContentList::Lists(const String& name) const {
  return std::any_of(files_.begin(), files_.end(), [&](const ListedFile& l) { return l.name == name; });
}

const ListedFile* TContentList::Find(const String& name) const {
  for (const ListedFile& l : files_)
    if (l.name == name) return &l;
  for (const ListedFile& l : files_)
    if (SameText(l.name, name)) return &l;
  return nullptr;
}

bool IsListedContent(const fs::path& file, const ListedFile& l) {
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(file, ec))) return false;
  std::uintmax_t size = 0;
  std::uint64_t digest = 0;
  return DigestOf(file, size, digest) && size == l.size && digest == l.digest;
}

bool Matches(const ListedFile* l, std::uintmax_t size, std::uint64_t digest) {
  return l && l->size == size && l->digest == digest;
}

namespace testing {
void SetReadLimit(std::function<std::uintmax_t(const String& file)> limit) { ReadLimit() = std::move(limit); }
}  // namespace testing

}  // namespace dbfolders
