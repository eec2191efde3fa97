#include "platform/os/registry.h"

#include "platform/os/durable.h"

#include "platform/runtime/classes.h"
#include "platform/runtime/syserror.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {
const char kHeader[] = "; VERuriviz settings key, one value a line";
const char kEnd[] = "; end";

// "The settings could not be saved: what (the system's reason). What to do."
String NotSaved(const String& what, int errnoValue) {
  return "Inställningarna kunde inte sparas: " + what + " (" + SystemErrorText(errnoValue) +
         "). Kontrollera att mappen får skrivas och att disken har utrymme, och försök igen.";
}

// "The settings may not be saved: what was left. What to do."
String NotOnDisk(const String& reason) {
  return "Inställningarna är kanske inte sparade: " + reason +
         "\r\nKontrollera disken och ändra inställningen igen när den fungerar.";
}

struct Value {
  TRegDataType kind = rdUnknown;
  int integer = 0;
  String text;
};

String Escape(const String& s) {
  String out;
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

// Reads a quoted text starting at s[i] == '"'; i ends after the closing quote.
bool ReadQuoted(const String& s, size_t& i, String& out) {
  if (i >= s.size() || s[i] != '"') return false;
  ++i;
  out.clear();
  while (i < s.size()) {
    char c = s[i++];
    if (c == '"') return true;
    if (c == '\\') {
      if (i >= s.size()) return false;
      char n = s[i++];
      out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
    } else {
      out += c;
    }
  }
  return false;
}

// Whether a value's name could have been written by the program: names
// are its own, whole UTF-8 text without control characters. Anything else
// is damage (random bytes inside the quotes), which must not pass for a
// setting that then is written back.
bool IsSoundName(const String& name) {
  if (name.empty()) return false;
  for (size_t i = 0; i < name.size();) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7F) return false;
    const size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || i + length > name.size()) return false;
    if (length == 2 && c < 0xC2) return false;  // an overlong form
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(name[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

String Timestamp() {
  auto p = DecodeDateTime(Now());
  return Format("%04d%02d%02d-%02d%02d%02d", p.year, p.month, p.day, p.hour, p.minute, p.second);
}

String ConfigHome() {
  if (const char* x = getenv("XDG_CONFIG_HOME"); x && *x) return x;
  if (const char* h = getenv("HOME"); h && *h) return String(h) + "/.config";
  return ".config";
}
}  // namespace

struct TRegistry::Store {
  std::mutex lock;
  int updating = 0;      // BeginUpdate depth: writes wait for EndUpdate
  bool unsaved = false;  // a write is waiting
  String path;
  String keyName;
  String problem;
  std::map<String, Value> values;  // names compare case-insensitively via key folding
  std::map<String, String> spelled;  // folded name -> name as first written

  static String Fold(const String& n) { return LowerCase(n); }

  // Changes of this process not yet merged into the file: a value, or none
  // for a deleted one.
  std::map<String, std::optional<Value>> pending;

  bool Parse(const String& content, String& why) { return Parse(content, why, values, spelled); }

  // Parses the file line by line: `vals` gets every value of a line that can
  // be read, a line that cannot is skipped. False, with the reasons in `why`,
  // when the file is not a whole settings file (a bad line, no end mark).
  static bool Parse(const String& content, String& why, std::map<String, Value>& vals,
                    std::map<String, String>& names) {
    std::istringstream in(content);
    String line;
    int lineNo = 0;
    bool ended = false;
    std::vector<String> bad;
    vals.clear();
    names.clear();
    while (std::getline(in, line)) {
      ++lineNo;
      // A file edited on Windows ends its lines with CR LF.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (ended) {
        if (!Trim(line).empty()) bad.push_back(Format("rad %d: text efter slutmärket", lineNo));
        continue;
      }
      if (line == kEnd) {
        ended = true;
        continue;
      }
      if (line.empty() || line[0] == ';' || line[0] == '[') continue;
      size_t i = 0;
      String name;
      if (!ReadQuoted(line, i, name) || i >= line.size() || line[i] != '=') {
        bad.push_back(Format("rad %d: \"namn\"=värde väntades", lineNo));
        continue;
      }
      if (!IsSoundName(name)) {
        bad.push_back(Format("rad %d: namnet har otillåtna tecken", lineNo));
        continue;
      }
      ++i;
      Value v;
      if (line.compare(i, 6, "dword:") == 0) {
        String hex = line.substr(i + 6);
        if (hex.size() != 8 || hex.find_first_not_of("0123456789abcdefABCDEF") != String::npos) {
          bad.push_back(Format("rad %d: felaktigt heltalsvärde", lineNo));
          continue;
        }
        v.kind = rdInteger;
        v.integer = static_cast<int>(std::stoul(hex, nullptr, 16));
      } else {
        if (!ReadQuoted(line, i, v.text) || i != line.size()) {
          bad.push_back(Format("rad %d: felaktigt textvärde", lineNo));
          continue;
        }
        v.kind = rdString;
      }
      vals[Fold(name)] = v;
      names[Fold(name)] = name;
    }
    if (!ended) bad.push_back("filen slutar före sitt slutmärke (den är avkortad)");
    why.clear();
    // The first few reasons say enough; a file of random bytes has many.
    for (size_t k = 0; k < bad.size() && k < 3; ++k) why += (k ? "; " : "") + bad[k];
    if (bad.size() > 3) why += Format(" och %d fel till", static_cast<int>(bad.size() - 3));
    return bad.empty();
  }

  void Load() {
    std::error_code ec;
    if (!fs::exists(path, ec)) return;
    // A file left readable to others by an earlier version is closed to
    // them before anything is read from it.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
      ::chmod(path.c_str(), st.st_mode & S_IRWXU);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    String why;
    if (!in.good() && !in.eof()) {
      why = "den kan inte läsas";
      values.clear();
      spelled.clear();
    } else if (Parse(s.str(), why)) {
      return;
    }
    // The values of the lines that could be read stay the key's: one bad
    // line costs that line, not every setting (the port's device among them).
    String aside;
    const bool kept = KeepAside(aside);
    const String keptAs = kept ? "Den skadade filen sparades som " + aside + "."
                               : String("Den skadade filen kunde inte flyttas undan och ligger kvar.");
    if (values.empty())
      problem = Format("Inställningsfilen %s kunde inte läsas (%s). Programmet fortsätter med "
                       "standardinställningar. %s Kontrollera programmets inställningar.",
                       path.c_str(), why.c_str(), keptAs.c_str());
    else
      problem = Format("Inställningsfilen %s var skadad (%s). De inställningar som kunde läsas behålls, de "
                       "övriga har fått sina standardvärden. %s Kontrollera programmets inställningar.",
                       path.c_str(), why.c_str(), keptAs.c_str());
  }

  // Moves the file to a name no earlier copy has: a second bad file in the
  // same second must not replace the first one kept.
  bool KeepAside(String& aside) {
    const String base = path + ".unreadable-" + Timestamp();
    for (int n = 1; n < 1000; ++n) {
      aside = n == 1 ? base : base + Format("-%d", n);
      // A hard link is made only when the name is free, even with another
      // process choosing at the same time.
      if (::link(path.c_str(), aside.c_str()) == 0) {
        ::unlink(path.c_str());
        return true;
      }
      if (errno == EEXIST) continue;
      // A file system without hard links: a plain rename to a free name.
      std::error_code ec;
      if (fs::exists(aside, ec)) continue;
      fs::rename(path, aside, ec);
      return !ec;
    }
    return false;
  }

  // Merges this process's changes into the file as it is now, under a lock
  // that every process saving the key takes, so that a value another process
  // wrote meanwhile is kept; the merged values become this store's.
  struct Unlock {
    int fd;
    ~Unlock() { ::close(fd); }  // closing the descriptor releases the lock
  };
  // The lock every process saving the key's file takes.
  static int LockFile(const String& path) {
    const String lockPath = path + ".lock";
    int lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (lockFd < 0) throw ERegistryException(NotSaved("låsfilen " + lockPath + " kunde inte öppnas", errno));
    while (::flock(lockFd, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(lockFd);
      throw ERegistryException(NotSaved("låsfilen " + lockPath + " kunde inte låsas", e));
    }
    return lockFd;
  }

  void Save() {
    Unlock unlock{LockFile(path)};

    std::map<String, Value> merged = values;
    std::map<String, String> mergedSpelled = spelled;
    std::error_code ec;
    if (fs::exists(path, ec)) {
      std::ifstream in(path, std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      std::map<String, Value> onDisk;
      std::map<String, String> onDiskSpelled;
      String why;
      // A file that cannot be read now is replaced by what this process knows.
      if (in.good() || in.eof()) {
        if (Parse(text.str(), why, onDisk, onDiskSpelled)) {
          merged = std::move(onDisk);
          mergedSpelled = std::move(onDiskSpelled);
          for (const auto& [folded, v] : pending) {
            if (v) {
              merged[folded] = *v;
              if (!mergedSpelled.count(folded)) mergedSpelled[folded] = spelled.count(folded) ? spelled[folded] : folded;
            } else {
              merged.erase(folded);
              mergedSpelled.erase(folded);
            }
          }
        }
      }
    }
    const TDiskResult written = Write(merged, mergedSpelled);
    if (written.outcome == TDiskOutcome::Unchanged)
      throw ERegistryException(NotSaved("filen " + path + " kunde inte skrivas", written.error));
    // A file whose new content is there, though not known on disk, is the
    // key's now: the next read sees it, as the next start may.
    if (written.outcome != TDiskOutcome::OldNotOnDisk) {
      values = std::move(merged);
      spelled = std::move(mergedSpelled);
      pending.clear();
    }
    if (written.NotKnownOnDisk()) throw ERegistryException(NotOnDisk(written.reason));
  }

  // Writes a new file beside the old one and puts it in its place.
  TDiskResult Write(const std::map<String, Value>& vals, std::map<String, String>& names) {
    std::ostringstream out;
    out << kHeader << "\n[HKEY_CURRENT_USER" << keyName << "]\n";
    for (const auto& [folded, v] : vals) {
      out << '"' << Escape(names.count(folded) ? names[folded] : folded) << "\"=";
      if (v.kind == rdInteger)
        out << Format("dword:%08x", static_cast<unsigned>(v.integer));
      else
        out << '"' << Escape(v.text) << '"';
      out << '\n';
    }
    out << kEnd << '\n';
    // The settings hold the operator password: for the owner's eyes only.
    return durable::WriteFile(path, out.str(), true);
  }

  // A whole text put in the file's place, as Save does, told as Save tells it.
  static void WriteText(const String& path, const String& data) { Tell(path, durable::WriteFile(path, data, true)); }
  static void Tell(const String& path, const TDiskResult& written) {
    if (written.outcome == TDiskOutcome::Unchanged)
      throw ERegistryException(NotSaved("filen " + path + " kunde inte skrivas", written.error));
    if (written.NotKnownOnDisk()) throw ERegistryException(NotOnDisk(written.reason));
  }
};

namespace {
// One store per file, shared by every registry object of the process, so
// that a value written through one is read through another at once.
std::mutex storesLock;
std::map<String, std::weak_ptr<TRegistry::Store>> stores;
}  // namespace

TRegistry::TRegistry() = default;
TRegistry::~TRegistry() = default;

String TRegistry::FileOfKey(const String& key) {
  String k = key;
  while (!k.empty() && k.front() == '\\') k.erase(0, 1);
  const String software = "Software\\";
  if (k.size() >= software.size() && SameText(k.substr(0, software.size()), software))
    k = k.substr(software.size());
  for (char& c : k)
    if (c == '\\') c = '/';
  return ConfigHome() + "/" + k + ".reg";
}

bool TRegistry::OpenKey(const String& key, bool CanCreate) {
  CloseKey();
  String path = FileOfKey(key);
  std::lock_guard<std::mutex> g(storesLock);
  if (auto existing = stores[path].lock()) {
    store_ = existing;
    return true;
  }
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    if (!CanCreate) return false;
    fs::create_directories(fs::path(path).parent_path(), ec);
    if (ec) return false;
  }
  auto s = std::make_shared<Store>();
  s->path = path;
  s->keyName = key.empty() || key[0] != '\\' ? "\\" + key : key;
  s->Load();
  if (!fs::exists(path, ec)) {
    try {
      s->Save();
    } catch (const ERegistryException&) {
      return false;
    }
  }
  stores[path] = s;
  store_ = s;
  return true;
}

void TRegistry::CloseKey() { store_.reset(); }

const String& TRegistry::LoadProblem() const {
  static const String none;
  return store_ ? store_->problem : none;
}

bool TRegistry::ValueExists(const String& name) const { return GetDataType(name) != rdUnknown; }

TRegDataType TRegistry::GetDataType(const String& name) const {
  if (!store_) return rdUnknown;
  std::lock_guard<std::mutex> g(store_->lock);
  auto it = store_->values.find(Store::Fold(name));
  return it == store_->values.end() ? rdUnknown : it->second.kind;
}

int TRegistry::ReadInteger(const String& name) const {
  if (store_) {
    std::lock_guard<std::mutex> g(store_->lock);
    auto it = store_->values.find(Store::Fold(name));
    if (it != store_->values.end() && it->second.kind == rdInteger) return it->second.integer;
  }
  throw ERegistryException("Inställningen '" + name + "' har fel datatyp");
}

bool TRegistry::ReadBool(const String& name) const { return ReadInteger(name) != 0; }

String TRegistry::ReadString(const String& name) const {
  if (store_) {
    std::lock_guard<std::mutex> g(store_->lock);
    auto it = store_->values.find(Store::Fold(name));
    if (it != store_->values.end() && it->second.kind == rdString) return it->second.text;
  }
  throw ERegistryException("Inställningen '" + name + "' har fel datatyp");
}

namespace {
void Put(const std::shared_ptr<TRegistry::Store>& s, const String& name, const Value& v) {
  if (!s) throw ERegistryException("Inställningen '" + name + "' kunde inte sparas: ingen inställningsnyckel är öppen");
  std::lock_guard<std::mutex> g(s->lock);
  String folded = TRegistry::Store::Fold(name);
  auto old = s->values.find(folded);
  std::optional<Value> previous;
  if (old != s->values.end()) previous = old->second;
  s->values[folded] = v;
  if (!s->spelled.count(folded)) s->spelled[folded] = name;
  s->pending[folded] = v;
  if (s->updating > 0) {
    s->unsaved = true;
    return;
  }
  try {
    s->Save();
  } catch (...) {
    if (previous)
      s->values[folded] = *previous;
    else
      s->values.erase(folded);
    s->pending.erase(folded);
    throw;
  }
}
}  // namespace

void TRegistry::BeginUpdate() {
  if (!store_) return;
  std::lock_guard<std::mutex> g(store_->lock);
  ++store_->updating;
}

void TRegistry::EndUpdate() {
  if (!store_) return;
  std::lock_guard<std::mutex> g(store_->lock);
  if (store_->updating == 0 || --store_->updating > 0 || !store_->unsaved) return;
  store_->unsaved = false;
  store_->Save();
}

void TRegistry::WriteInteger(const String& name, int value) {
  Put(store_, name, Value{rdInteger, value, {}});
}

void TRegistry::WriteBool(const String& name, bool value) { WriteInteger(name, value ? 1 : 0); }

void TRegistry::WriteString(const String& name, const String& value) {
  Put(store_, name, Value{rdString, 0, value});
}

void TRegistry::GetValueNames(TStrings* Names) const {
  Names->Clear();
  if (!store_) return;
  std::lock_guard<std::mutex> g(store_->lock);
  for (const auto& [folded, v] : store_->values) Names->Add(store_->spelled[folded]);
}

bool TRegistry::DeleteValue(const String& name) {
  if (!store_) return false;
  std::lock_guard<std::mutex> g(store_->lock);
  String folded = Store::Fold(name);
  auto it = store_->values.find(folded);
  if (it == store_->values.end()) return false;
  Value previous = it->second;
  store_->values.erase(it);
  store_->pending[folded] = std::nullopt;
  if (store_->updating > 0) {
    store_->unsaved = true;
    return true;
  }
  try {
    store_->Save();
  } catch (const ERegistryException&) {
    store_->values[folded] = previous;
    store_->pending.erase(folded);
    return false;
  }
  return true;
}

namespace {
// The whole file as it is on disk; false when it cannot be read.
bool ReadWhole(const String& path, String& content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  if (!in.good() && !in.eof()) return false;
  content = s.str();
  return true;
}
}  // namespace

bool TRegistry::ReadValueInFile(const String& key, const String& name, TRegDataType& kind, int& integer,
                                String& text) {
  String content, why;
  std::map<String, Value> vals;
  std::map<String, String> names;
  if (!ReadWhole(FileOfKey(key), content) || !Store::Parse(content, why, vals, names)) return false;
  const auto it = vals.find(Store::Fold(name));
  if (it == vals.end()) return false;
  kind = it->second.kind;
  integer = it->second.integer;
  text = it->second.text;
  return true;
}

bool TRegistry::FileCanBeOpened(const String& key) {
  const String path = FileOfKey(key);
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(path, ec))) return true;
  String content, why;
  std::map<String, Value> vals;
  std::map<String, String> names;
  return ReadWhole(path, content) && Store::Parse(content, why, vals, names);
}

bool TRegistry::SetStringInFile(const String& key, const String& name, const String& value, String& why) {
  const String path = FileOfKey(key);
  try {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    Store::Unlock unlock{Store::LockFile(path)};
    if (!fs::exists(path, ec)) {
      Store fresh;
      fresh.path = path;
      fresh.keyName = key.empty() || key[0] != '\\' ? "\\" + key : key;
      fresh.values[Store::Fold(name)] = Value{rdString, 0, value};
      fresh.spelled[Store::Fold(name)] = name;
      Store::Tell(path, fresh.Write(fresh.values, fresh.spelled));
      return true;
    }
    String content;
    if (!ReadWhole(path, content)) {
      why = "den kan inte läsas";
      return false;
    }
    std::map<String, Value> vals;
    std::map<String, String> names;
    if (!Store::Parse(content, why, vals, names)) return false;
    // The lines with their own endings; the value's last line is the one
    // that counts when the file is read.
    std::vector<String> lines;
    for (size_t at = 0; at < content.size();) {
      const size_t nl = content.find('\n', at);
      const size_t end = nl == String::npos ? content.size() : nl + 1;
      lines.push_back(content.substr(at, end - at));
      at = end;
    }
    auto body = [](const String& line) {
      String b = line;
      if (!b.empty() && b.back() == '\n') b.pop_back();
      if (!b.empty() && b.back() == '\r') b.pop_back();
      return b;
    };
    const String folded = Store::Fold(name);
    int own = -1, endMark = -1;
    for (size_t k = 0; k < lines.size() && endMark < 0; ++k) {
      const String b = body(lines[k]);
      if (b == kEnd) {
        endMark = static_cast<int>(k);
        break;
      }
      size_t i = 0;
      String n;
      if (ReadQuoted(b, i, n) && Store::Fold(n) == folded) own = static_cast<int>(k);
    }
    const int at = own >= 0 ? own : endMark;
    const String ending = lines[at].substr(body(lines[at]).size());
    const String line =
        "\"" + Escape(own >= 0 ? names[folded] : name) + "\"=\"" + Escape(value) + "\"" + (ending.empty() ? "\n" : ending);
    if (own >= 0)
      lines[own] = line;
    else
      lines.insert(lines.begin() + endMark, line);
    String edited;
    for (const String& l : lines) edited += l;
    Store::WriteText(path, edited);
    return true;
  } catch (const ERegistryException& e) {
    why = e.Message();
    return false;
  }
}
