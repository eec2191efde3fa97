#pragma once
// The content lists a restore's markers hold (RR, BR): each file of a
// working folder by name, size and digest, one line each. The one place
// that writes them, reads them and says what a list proves.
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

// The whole file's size and digest; false (errno set) when it cannot be
// read whole.
bool DigestOf(const std::filesystem::path& file, std::uintmax_t& size, std::uint64_t& digest);
// A name as a message shows it when the list cannot hold it.
String Shown(const String& name);
// The list of the files, as a marker holds it; false naming the file that
// cannot be listed.
bool ContentList(const std::vector<std::filesystem::path>& files, String& list, String& error);
// The list a marker holds; false when it holds none, which proves nothing.
bool ReadContentList(const std::filesystem::path& marker, std::vector<ListedFile>& listed);
// Whether a file is, byte for byte, the one listed.
bool IsListedContent(const std::filesystem::path& file, const ListedFile& l);
// Whether the list names the file, in its one spelling.
bool IsListed(const std::vector<ListedFile>& listed, const String& name);
// The entry of a file, in its spelling or else in any letter case.
const ListedFile* FindListed(const std::vector<ListedFile>& listed, const String& name);
bool Matches(const ListedFile* l, std::uintmax_t size, std::uint64_t digest);

namespace testing {
// The digest of a restore's lists reads at most this many bytes of the
// named file, as a read that fails part-way ends early.
void SetReadLimit(std::function<std::uintmax_t(const String& file)> limit);
}  // namespace testing

}  // namespace dbfolders
