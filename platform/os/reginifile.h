#pragma once
// Sectioned values over the settings store: the key named at creation
// (below HKEY_CURRENT_USER) holds one sub-key per section, the section's
// values in it; an empty section is the key itself.
#include "platform/os/registry.h"

class TStrings;

class TRegIniFile {
public:
  explicit TRegIniFile(const String& FileName);
  const String& FileName() const { return fileName_; }

  // A missing value gives the default. A number kept as text reads as a
  // number, and a number as its decimal text.
  String ReadString(const String& Section, const String& Ident, const String& Default) const;
  int ReadInteger(const String& Section, const String& Ident, int Default) const;
  bool ReadBool(const String& Section, const String& Ident, bool Default) const;
  // Writes raise ERegistryException when the store cannot be written.
  void WriteString(const String& Section, const String& Ident, const String& Value);
  void WriteInteger(const String& Section, const String& Ident, int Value);
  void WriteBool(const String& Section, const String& Ident, bool Value);
  bool ValueExists(const String& Section, const String& Ident) const;

  // The names of the section's values; its "name=value" lines; the sections.
  void ReadSection(const String& Section, TStrings* Strings) const;
  void ReadSectionValues(const String& Section, TStrings* Strings) const;
  void ReadSections(TStrings* Strings) const;
  void DeleteKey(const String& Section, const String& Ident);
  void EraseSection(const String& Section);

private:
  String KeyOf(const String& Section) const;
  String fileName_;
};
