/*
 * Reads a folder in one go and then hands out the matches one by one. FindFirst filters and sorts
 * the entries into a snapshot held by the record's FindHandle together with a read position, and
 * FindNext moves that position on. Changes made in the folder after FindFirst are therefore not
 * seen. FindNext without a successful FindFirst, or after FindClose, reports that there are no
 * more files.
 */
#include "platform/desktop/filesearch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/desktop/shell.h"

namespace fs = std::filesystem;

namespace {
constexpr int kFileNotFound = 2, kPathNotFound = 3;

TDateTime FromQDateTime(const QDateTime& t) {
  QDate d = t.date();
  QTime c = t.time();
  return EncodeDateTime(d.year(), d.month(), d.day(), c.hour(), c.minute(), c.second(), c.msec());
}
}  // namespace

struct TSearchRec::Search {
  std::vector<TSearchRec> found;
  std::size_t next = 0;
};

namespace {

// Uses lstat first so that a link is noticed, then takes type, size and time from the link's
// target. A dangling link keeps its own data and is not marked as a system file.
bool Entry(const fs::path& folder, const String& name, TSearchRec& r) {
  String full = (folder / name).string();
  struct stat link {}, target {};
  if (::lstat(full.c_str(), &link) != 0) return false;
  bool isLink = S_ISLNK(link.st_mode);
  const struct stat& st = isLink && ::stat(full.c_str(), &target) == 0 ? target : link;
  int attr = 0;
  if (S_ISDIR(st.st_mode)) attr |= faDirectory;
  else if (!S_ISREG(st.st_mode) && !isLink) attr |= faSysFile;
  if (isLink) attr |= faSymLink;
  if (name.size() > 1 && name[0] == '.' && name != "..") attr |= faHidden;
  if (::access(full.c_str(), W_OK) != 0) attr |= faReadOnly;
  r.Name = name;
  r.Attr = attr;
  r.Size = S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size) : 0;
  r.Time = FromQDateTime(QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec).toLocalTime());
  return true;
}

// The caller must have checked that next is in range. FindHandle and ExcludeAttr in F are left as
// they are.
void Take(TSearchRec& F) {
  auto& s = *F.FindHandle;
  const TSearchRec& e = s.found[s.next++];
  F.Name = e.Name;
  F.Attr = e.Attr;
  F.Size = e.Size;
  F.Time = e.Time;
}

}  // namespace

int FindFirst(const String& Path, int Attr, TSearchRec& F) {
  FindClose(F);
  fs::path p(Path);
  fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
  String mask = p.filename().string();
  if (mask.empty()) mask = "*";
  // Read-only and link bits do not exclude an entry. Example: asking for faDirectory (0x10) gives
  // 0x0E, which leaves out hidden and system entries.
  F.ExcludeAttr = ~Attr & (faHidden | faSysFile | faVolumeID | faDirectory);
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return kPathNotFound;
  std::vector<String> names;
  if (Attr & faDirectory) names = {".", ".."};
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    names.push_back(it->path().filename().string());
  }
  // The sort starts after "." and ".." when those were put in, so they stay first.
  std::sort(names.begin() + ((Attr & faDirectory) ? 2 : 0), names.end());
  auto search = std::make_shared<TSearchRec::Search>();
  for (const String& name : names) {
    if (!MatchesWildcard(mask, name)) continue;
    TSearchRec r;
    if (!Entry(folder, name, r) || (r.Attr & F.ExcludeAttr)) continue;
    search->found.push_back(std::move(r));
  }
  if (search->found.empty()) return kFileNotFound;
  F.FindHandle = std::move(search);
  Take(F);
  return 0;
}

int FindNext(TSearchRec& F) {
  if (!F.FindHandle || F.FindHandle->next >= F.FindHandle->found.size()) return ERROR_NO_MORE_FILES;
  Take(F);
  return 0;
}

void FindClose(TSearchRec& F) { F.FindHandle.reset(); }
