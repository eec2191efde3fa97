/*
 * Reads and writes settings by section and name on top of TRegistry, with a section as a key below
 * the root key. Each call opens its key anew through KeyOf, so no open key is held between calls.
 * Reads open without creating and fall back to the default or an empty list, while writes create
 * the key or throw.
 */
#include "platform/os/reginifile.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/runtime/classes.h"

namespace fs = std::filesystem;

TRegIniFile::TRegIniFile(const String& FileName) : fileName_(FileName) {
  TRegistry r;
  r.OpenKey(fileName_, true);
}

// An empty section is the root key itself; root "A" with section "B" gives "A\B".
String TRegIniFile::KeyOf(const String& Section) const {
  return Section.empty() ? fileName_ : fileName_ + "\\" + Section;
}

String TRegIniFile::ReadString(const String& Section, const String& Ident, const String& Default) const {
  TRegistry r;
  if (!r.OpenKey(KeyOf(Section), false)) return Default;
  // The stored type decides: an integer is given as its text, and a missing value or another type
  // gives the default.
  switch (r.GetDataType(Ident)) {
    case rdString: return r.ReadString(Ident);
    case rdInteger: return IntToStr(r.ReadInteger(Ident));
    default: return Default;
  }
}

int TRegIniFile::ReadInteger(const String& Section, const String& Ident, int Default) const {
  TRegistry r;
  if (!r.OpenKey(KeyOf(Section), false)) return Default;
  switch (r.GetDataType(Ident)) {
    case rdInteger: return r.ReadInteger(Ident);
    case rdString: return StrToIntDef(r.ReadString(Ident), Default);
    default: return Default;
  }
}

// Goes through ReadInteger, so a stored text "1" is true, while a text that is no number gives the
// default.
bool TRegIniFile::ReadBool(const String& Section, const String& Ident, bool Default) const {
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

namespace {
// Hands back the same registry object so that the write can follow in one expression; the caller's
// object must outlive it.
TRegistry& Opened(TRegistry& r, const String& key) {
  if (!r.OpenKey(key, true)) throw ERegistryException("Inställningsnyckeln " + key + " kunde inte skapas");
  return r;
}
}  // namespace

void TRegIniFile::WriteString(const String& Section, const String& Ident, const String& Value) {
  TRegistry r;
  Opened(r, KeyOf(Section)).WriteString(Ident, Value);
}

void TRegIniFile::WriteInteger(const String& Section, const String& Ident, int Value) {
  TRegistry r;
  Opened(r, KeyOf(Section)).WriteInteger(Ident, Value);
}

void TRegIniFile::WriteBool(const String& Section, const String& Ident, bool Value) {
  TRegistry r;
  Opened(r, KeyOf(Section)).WriteBool(Ident, Value);
}

bool TRegIniFile::ValueExists(const String& Section, const String& Ident) const {
  TRegistry r;
  return r.OpenKey(KeyOf(Section), false) && r.ValueExists(Ident);
}

void TRegIniFile::ReadSection(const String& Section, TStrings* Strings) const {
  Strings->Clear();
  TRegistry r;
  if (r.OpenKey(KeyOf(Section), false)) r.GetValueNames(Strings);
}

// A value that is neither text nor integer is listed with nothing after the equals sign.
void TRegIniFile::ReadSectionValues(const String& Section, TStrings* Strings) const {
  Strings->Clear();
  TStringList names;
  ReadSection(Section, &names);
  for (int i = 0; i < names.Count(); ++i)
    Strings->Add(names.Strings(i) + "=" + ReadString(Section, names.Strings(i), ""));
}

void TRegIniFile::ReadSections(TStrings* Strings) const {
  Strings->Clear();
  String file = TRegistry::FileOfKey(fileName_);
  // Subkeys lie as files in a folder named like the key's file: "x/A.reg" has its subkeys in
  // "x/A". Only that folder is listed, not the ones below it.
  fs::path folder = file.substr(0, file.size() - 4);  // the key's own file less ".reg"
  std::error_code ec;
  std::vector<String> names;
  // A folder that is missing or cannot be read ends the loop through the error code, without an
  // exception.
  for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    if (it->is_regular_file(ec) && it->path().extension() == ".reg") names.push_back(it->path().stem().string());
  // A directory gives its entries in no set order, so they are sorted.
  std::sort(names.begin(), names.end());
  for (const String& n : names) Strings->Add(n);
}

void TRegIniFile::DeleteKey(const String& Section, const String& Ident) {
  TRegistry r;
  if (r.OpenKey(KeyOf(Section), false)) r.DeleteValue(Ident);
}

void TRegIniFile::EraseSection(const String& Section) {
  TRegistry r;
  if (!r.OpenKey(KeyOf(Section), false)) return;
  // The names are gathered first, so the deletions do not disturb the listing they come from.
  TStringList names;
  r.GetValueNames(&names);
  for (int i = 0; i < names.Count(); ++i) r.DeleteValue(names.Strings(i));
  r.CloseKey();
  // The root key loses its values but keeps its file. For a section the key is closed before its
  // file is removed, and a failed removal is ignored.
  if (!Section.empty()) {
    std::error_code ec;
    fs::remove(TRegistry::FileOfKey(KeyOf(Section)), ec);
  }
}
