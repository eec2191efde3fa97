/*
 * Reads a Windows version resource into a TVersionFields record and keeps it until the file name
 * changes. Both classes go through the same LoadVersion template and differ in the exception type
 * it throws. Setting a different name clears loaded_, and the next getter then reads the file
 * through Load.
 */
#include "utilities/UtVInfo.h"

#include <charconv>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/desktop/shell.h"

namespace {

// The whole text as a number, with "." as the decimal point whatever the
// locale: a version text is no localised number.
bool WholeNumber(const String& text, double& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
  return ec == std::errc() && p == end;
}

// FILETIME (100 ns since 1601) to days since 1899-12-30.
TDateTime FileTimeToDateTime(DWORD ms, DWORD ls) {
  std::uint64_t ticks = (static_cast<std::uint64_t>(ms) << 32) | ls;
  // One day is 864000000000 ticks, and 109205 days lie between the two epochs. A zero stamp
  // therefore gives -109205, not 0.
  return static_cast<double>(ticks) / 864000000000.0 - 109205.0;
}

// The order must match the fields in KeyField, since both are indexed by the same i.
const char* const kKeys[] = {"Comments",      "CompanyName",      "FileDescription", "FileVersion",
                             "InternalName",  "LegalCopyright",   "LegalTrademarks", "OriginalFilename",
                             "ProductName",   "ProductVersion"};

String* KeyField(TVersionFields& f, int i) {
  String* fields[] = {&f.Comments,      &f.CompanyName,    &f.FileDescription, &f.FileVersion,
                      &f.InternalName,  &f.LegalCopyright, &f.LegalTrademark,  &f.OriginalFilename,
                      &f.ProductName,   &f.ProductVersion};
  // No range check: i must be 0 to 9.
  return fields[i];
}

String QueryString(const std::vector<char>& buffer, const String& subBlock, bool& found) {
  void* p = nullptr;
  unsigned length = 0;
  // An entry that exists but is empty still sets found, which tells it apart from a missing one.
  found = VerQueryValueA(buffer.data(), subBlock, &p, &length);
  return found && length > 0 ? String(static_cast<const char*>(p), length) : String();
}

// The reader both sides share. With a key only that value is read (and
// raised as 134 when missing); without one every field is filled.
template <class E>
void LoadVersion(const String& fileName, const String& key, String& value, TVersionFields& out) {
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(fileName, &handle);
  if (size == 0) {
    // Only a missing resource type gives 100. Other errors fall through to the size test below and
    // end as 101.
    DWORD error = GetLastError();
    if (error == ERROR_RESOURCE_TYPE_NOT_FOUND) throw E(100);
    if (error == 0) throw E(101);
  }
  std::vector<char> buffer(size);
  if (size == 0 || !GetFileVersionInfoA(fileName, handle, size, buffer.data())) throw E(101);

  void* p = nullptr;
  unsigned length = 0;
  if (!VerQueryValueA(buffer.data(), "\\VarFileInfo\\Translation", &p, &length) || length < 4) throw E(101);
  DWORD translation = 0;
  std::memcpy(&translation, p, sizeof translation);
  // The low word is the language and the high word the code page: 0x04E40409 gives
  // "StringFileInfo\040904e4\".
  String prefix = Format("StringFileInfo\\%.4x%.4x\\", translation & 0xffff, translation >> 16);

  bool found = false;
  if (!key.empty()) {
    value = QueryString(buffer, prefix + key, found);
    if (!found) {
      value.clear();
      throw E(134);
    }
    // Leaves before out is touched, so a single-key read does not disturb a loaded record.
    return;
  }

  // Filled locally and copied out at the end, so a throw halfway leaves the caller's record as it
  // was.
  TVersionFields f;
  f.TranslationValue = translation;
  // Must come before the root query below, which overwrites length. Each translation takes 4
  // bytes.
  f.LanguageCount = static_cast<int>(length / 4);
  f.LanguageName = VerLanguageNameA(translation & 0xffff);
  if (!VerQueryValueA(buffer.data(), "\\", &p, &length) || length < sizeof(VS_FIXEDFILEINFO)) throw E(101);
  VS_FIXEDFILEINFO fixed;
  std::memcpy(&fixed, p, sizeof fixed);
  f.FileMajorVersion = fixed.dwFileVersionMS;
  f.FileMinorVersion = fixed.dwFileVersionLS;
  f.ProductMajorVersion = fixed.dwProductVersionMS;
  f.ProductMinorVersion = fixed.dwProductVersionLS;
  f.FileFlagsMask = fixed.dwFileFlagsMask;
  f.FileFlags = fixed.dwFileFlags;
  f.FileOS = fixed.dwFileOS;
  f.FileType = fixed.dwFileType;
  f.FileSubtype = fixed.dwFileSubtype;
  f.FileDate = FileTimeToDateTime(fixed.dwFileDateMS, fixed.dwFileDateLS);
  // Here found is ignored: a missing string becomes an empty field, not an error.
  for (int i = 0; i < 10; ++i) *KeyField(f, i) = QueryString(buffer, prefix + kKeys[i], found);
  f.FileVersionFloat = VersionTextToFloat(f.FileVersion);
  f.ProductVersionFloat = VersionTextToFloat(f.ProductVersion);
  out = f;
}

template <class E>
String CheckedFileName(const String& name) {
  std::error_code ec;
  // With ec passed, a failed lookup returns false instead of throwing, and so also ends as 73.
  if (!name.empty() && !std::filesystem::exists(name, ec)) throw E(73);
  return name.empty() ? ModuleFileName() : name;
}

// With ms 0x00020004 and ls 0x00020006, parts 0 to 3 are 2, 4, 2 and 6.
DWORD SubPart(DWORD ms, DWORD ls, int part) {
  switch (part) {
    case 0: return ms >> 16;
    case 1: return ms & 0xffff;
    case 2: return ls >> 16;
    case 3: return ls & 0xffff;
    default: return 0;
  }
}

}  // namespace

double VersionTextToFloat(const String& text) {
  double value = 0;
  if (WholeNumber(text, value)) return value;
  size_t first = text.find('.');
  size_t second = first == String::npos ? String::npos : text.find('.', first + 1);
  // "10.12.4" has its second dot at index 5 and gives 10.12; "10.123.4" has it at 6 and gives 0.
  // As a plain number "2.10.1" reads as 2.1, below "2.9.1".
  if (second == String::npos || second >= 6) return 0;
  return WholeNumber(text.substr(0, second), value) ? value : 0;
}

// ---- TUtCustomVersionInfo ----------------------------------------------------------

TUtCustomVersionInfo::TUtCustomVersionInfo(TComponent* AOwner) : TUtComponent(AOwner) { SetFileName({}); }

void TUtCustomVersionInfo::SetFileName(const String& name) {
  // Throws before any member changes, so a bad name keeps the old file and its record.
  String path = CheckedFileName<EUtVersionInfoError>(name);
  // Setting the same path again keeps the cached record, even if the file has changed on disk.
  if (path != fileName_) loaded_ = false;
  fileName_ = path;
}

void TUtCustomVersionInfo::Loaded() {
  TUtComponent::Loaded();
  if (fileName_.empty()) SetFileName({});
}

void TUtCustomVersionInfo::LoadVersionInfo(const String& key, String& value) {
  LoadVersion<EUtVersionInfoError>(fileName_, key, value, fields_);
  // Reached only when the read succeeded; a single-key read fills no fields and so must not count
  // as loaded.
  if (key.empty()) loaded_ = true;
}

const TVersionFields& TUtCustomVersionInfo::Load() {
  if (!loaded_) {
    String unused;
    LoadVersionInfo({}, unused);
  }
  return fields_;
}

// Reads the file again on each call, past the cache. An empty key loads the whole record instead
// and returns an empty string.
String TUtCustomVersionInfo::GetKeyValue(const String& key) {
  String value;
  LoadVersionInfo(key, value);
  return value;
}

DWORD TUtCustomVersionInfo::GetFileVerSubPart(int part) {
  const auto& f = Load();
  return SubPart(f.FileMajorVersion, f.FileMinorVersion, part);
}

DWORD TUtCustomVersionInfo::GetProdVerSubPart(int part) {
  const auto& f = Load();
  return SubPart(f.ProductMajorVersion, f.ProductMinorVersion, part);
}

// ---- TShCustomVersionInfo ----------------------------------------------------------

TShCustomVersionInfo::TShCustomVersionInfo() { SetFileName({}); }

void TShCustomVersionInfo::SetFileName(const String& name) {
  String path = CheckedFileName<EShVersionInfoError>(name);
  if (path != fileName_) loaded_ = false;
  fileName_ = path;
}

const TVersionFields& TShCustomVersionInfo::Load() {
  if (!loaded_) {
    String unused;
    LoadVersion<EShVersionInfoError>(fileName_, {}, unused, fields_);
    // Set after the read, so a throw leaves it false and the next getter tries again.
    loaded_ = true;
  }
  return fields_;
}
