/*
 * Keeps the numbered texts in one process-wide table, built at the first lookup: the compiled-in
 * files first, then the language module beside the executable, whose texts replace those with the
 * same number. The public functions that touch the table take tableLock and then call Table, which
 * does no locking itself.
 */
#include "platform/runtime/strings.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include "resources/embedded.h"

namespace {
std::mutex tableLock;
std::map<int, String>* table = nullptr;

String Unescape(const String& s) {
  String out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      char n = s[++i];
      switch (n) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        // Covers the doubled backslash; an unknown escape gives its letter without the backslash.
        default: out += n; break;
      }
    } else {
      out += s[i];
    }
  }
  return out;
}

void LoadBuiltIn(std::map<int, String>& t) {
  for (const auto& [name, text] : resources::StringTableFiles()) {
    for (auto& [id, s] : strings::ParseTable(String(text), String(name))) t[id] = s;
  }
}

// The caller must hold tableLock. The mutex is not recursive, so nothing called from here may take
// it; ParseTable works on its own map only.
std::map<int, String>& Table() {
  if (!table) {
    table = new std::map<int, String>;
    LoadBuiltIn(*table);
    std::filesystem::path lng = std::filesystem::path(ExecutableFolder()) / "VERuriviz.lng";
    std::error_code ec;
    if (std::filesystem::exists(lng, ec)) {
      std::ifstream in(lng, std::ios::binary);
      std::ostringstream s;
      s << in.rdbuf();
      for (auto& [id, text] : strings::ParseTable(s.str(), lng.string())) (*table)[id] = text;
    }
  }
  return *table;
}
}  // namespace

namespace strings {

std::map<int, String> ParseTable(const String& text, const String& source,
                                 std::vector<String>* errors) {
  std::map<int, String> out;
  std::istringstream in(text);
  String line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    auto tab = line.find('\t');
    // -1 stands for both a missing tab and a bad number, so negative numbers are rejected too.
    int id = tab == String::npos ? -1 : StrToIntDef(line.substr(0, tab), -1);
    if (id < 0) {
      if (errors) errors->push_back(Format("%s:%d: expected <number><TAB><text>", source.c_str(), lineNo));
      continue;
    }
    out[id] = Unescape(line.substr(tab + 1));
  }
  return out;
}

void LoadLanguageModule(const String& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  // Taken only after the file has been read, so lookups do not wait for the disk.
  std::lock_guard<std::mutex> g(tableLock);
  auto& t = Table();
  for (auto& [id, text] : ParseTable(s.str(), path)) t[id] = text;
}

void ResetToBuiltIn() {
  std::lock_guard<std::mutex> g(tableLock);
  auto& t = Table();
  // Cleared first, or numbers found only in a module would remain.
  t.clear();
  LoadBuiltIn(t);
}

}  // namespace strings

String LoadStr(int id) {
  std::lock_guard<std::mutex> g(tableLock);
  auto& t = Table();
  auto it = t.find(id);
  // Returns a copy made under the lock, so a later reload cannot change the caller's text.
  return it == t.end() ? String() : it->second;
}

bool HasStr(int id) {
  std::lock_guard<std::mutex> g(tableLock);
  return Table().count(id) != 0;
}
