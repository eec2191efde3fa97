#pragma once
// The content lists a restore's markers hold (RR, BR): each file of a
// working folder by name, size and digest. The one place that writes them,
// reads them and says what a list proves.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/runtime/classes.h"

namespace dbfolders {

// What a restore's marker proves: each file of the folder by name, size
// and a digest of its bytes, taken once the copy was checked. A file lost,
// torn or changed since shows, wherever it lies now.
struct ListedFile {
  String name;
  std::uintmax_t size = 0;
  std::uint64_t digest = 0;
};

// What a marker holds.
enum class TListState {
  Absent,   // no marker, or no plain file under its name
  NoList,   // a marker without a list: by hand or from an earlier release
  Damaged,  // a line that is no entry, or fewer or more entries than its head counts
  Listed,   // the files listed; none when the folder held none
};

// A marker's list of files. Only a list the program wrote proves anything:
// it begins with a head that counts its entries, so that a list of no file
// (a restore into a folder without tables) is told apart from a marker
// without a list, and a list cut short shows. A list of an earlier release
// has no head: one whose every line is an entry is read as it always was.
class TContentList {
public:
  TContentList() = default;
  // The marker `marker` of the working folder `folder` (a folder, not a link).
  static TContentList Read(const std::filesystem::path& folder, const char* marker);
  // The files as they are now; false naming the file that cannot be listed
  // (a name with a tab or a line break, a file not read whole).
  static bool Of(const std::vector<std::filesystem::path>& files, TContentList& list, String& error);

  TListState State() const { return state_; }
  // Whether it proves its folder's content: a list the program wrote.
  bool Proves() const { return state_ == TListState::Listed; }
  const std::vector<ListedFile>& Files() const { return files_; }
  // The list as the marker holds it.
  String Text() const;
  // Whether it names the file, in its one spelling.
  bool Lists(const String& name) const;
  // The entry of a file, in its spelling or else in any letter case (a
  // move goes onto D's namesake in any letter case); null when none.
  const ListedFile* Find(const String& name) const;

private:
  TListState state_ = TListState::Absent;
  std::vector<ListedFile> files_;
};

// The whole file's size and digest; false (errno set) when it cannot be
// read whole.
bool DigestOf(const std::filesystem::path& file, std::uintmax_t& size, std::uint64_t& digest);
// A name as a message shows it when the list cannot hold it.
String Shown(const String& name);
// Whether a file is, byte for byte, the one listed.
bool IsListedContent(const std::filesystem::path& file, const ListedFile& l);
bool Matches(const ListedFile* l, std::uintmax_t size, std::uint64_t digest);

namespace testing {
// The digest of a restore's lists reads at most this many bytes of the
// named file, as a read that fails part-way ends early.
void SetReadLimit(std::function<std::uintmax_t(const String& file)> limit);
}  // namespace testing

}  // namespace dbfolders
