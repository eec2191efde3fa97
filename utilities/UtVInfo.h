#pragma once
// Readers of a program file's version record: the fixed part (version
// numbers, flags, file type, date) and the strings of the first translation.
// The full reader is a component; the shell side's smaller reader reads the
// same way over fewer fields.
#include <cstdint>

#include "platform/runtime/classes.h"
#include "utilities/ShBase.h"
#include "utilities/UtBase.h"

// Everything one load fills.
struct TVersionFields {
  String Comments, CompanyName, FileDescription, FileVersion, InternalName, LegalCopyright,
      LegalTrademark, OriginalFilename, ProductName, ProductVersion;
  double FileVersionFloat = 0, ProductVersionFloat = 0;
  DWORD FileMajorVersion = 0, FileMinorVersion = 0, ProductMajorVersion = 0, ProductMinorVersion = 0;
  DWORD FileFlagsMask = 0, FileFlags = 0, FileOS = 0, FileType = 0, FileSubtype = 0;
  TDateTime FileDate = 0;
  int LanguageCount = 0;
  String LanguageName;
  DWORD TranslationValue = 0;
};

// The numeric reading of a version text: the whole text when it is a number,
// else "major.minor" when the second "." is within the first six characters,
// else 0 ("2.4.2.6" gives 2.4).
double VersionTextToFloat(const String& text);

class TUtCustomVersionInfo : public TUtComponent {
public:
  explicit TUtCustomVersionInfo(TComponent* AOwner = nullptr);

  // Each getter loads the whole record first when it is not loaded; errors
  // raise EUtVersionInfoError (73, 100, 101, 134) and leave it unloaded.
  String GetComments() { return Load().Comments; }
  String GetCompanyName() { return Load().CompanyName; }
  String GetFileDescription() { return Load().FileDescription; }
  String GetFileVersion() { return Load().FileVersion; }
  String GetInternalName() { return Load().InternalName; }
  String GetLegalCopyright() { return Load().LegalCopyright; }
  String GetLegalTrademark() { return Load().LegalTrademark; }
  String GetOriginalFilename() { return Load().OriginalFilename; }
  String GetProductName() { return Load().ProductName; }
  String GetProductVersion() { return Load().ProductVersion; }
  double GetProductVersionFloat() { return Load().ProductVersionFloat; }
  double GetFileVersionFloat() { return Load().FileVersionFloat; }
  TDateTime GetFileDate() { return Load().FileDate; }
  DWORD GetFileFlags() { return Load().FileFlags; }
  DWORD GetFileFlagsMask() { return Load().FileFlagsMask; }
  DWORD GetFileOS() { return Load().FileOS; }
  DWORD GetFileSubtype() { return Load().FileSubtype; }
  DWORD GetFileType() { return Load().FileType; }
  DWORD GetFileMajorVersion() { return Load().FileMajorVersion; }
  DWORD GetFileMinorVersion() { return Load().FileMinorVersion; }
  DWORD GetProductMajorVersion() { return Load().ProductMajorVersion; }
  DWORD GetProductMinorVersion() { return Load().ProductMinorVersion; }
  int GetLanguageCount() { return Load().LanguageCount; }
  String GetLanguageName() { return Load().LanguageName; }
  DWORD GetTranslationValue() { return Load().TranslationValue; }

  // One string value of the first translation; raises 134 when it is not
  // there. Loads nothing else.
  String GetKeyValue(const String& key);
  // Version parts 0..3 (major, minor, release, build); 0 for another part.
  DWORD GetFileVerSubPart(int part);
  DWORD GetProdVerSubPart(int part);

  const String& FileName() const { return fileName_; }
  // A name other than empty must name an existing file (73); empty means the
  // program's own file.
  void SetFileName(const String& name);
  void Loaded() override;

protected:
  void LoadVersionInfo(const String& key, String& value);

private:
  const TVersionFields& Load();
  String fileName_;
  TVersionFields fields_;
  bool loaded_ = false;
};

class TUtVersionInfo : public TUtCustomVersionInfo {
public:
  using TUtCustomVersionInfo::TUtCustomVersionInfo;
};

class TShCustomVersionInfo : public TObject {
public:
  TShCustomVersionInfo();

  String GetFileVersion() { return Load().FileVersion; }
  double GetFileVersionFloat() { return Load().FileVersionFloat; }
  String GetProductVersion() { return Load().ProductVersion; }
  double GetProductVersionFloat() { return Load().ProductVersionFloat; }
  DWORD GetFileMajorVersion() { return Load().FileMajorVersion; }
  DWORD GetFileMinorVersion() { return Load().FileMinorVersion; }
  DWORD GetProductMajorVersion() { return Load().ProductMajorVersion; }
  DWORD GetProductMinorVersion() { return Load().ProductMinorVersion; }
  DWORD GetFileOS() { return Load().FileOS; }

  const String& FileName() const { return fileName_; }
  void SetFileName(const String& name);

private:
  const TVersionFields& Load();
  String fileName_;
  TVersionFields fields_;
  bool loaded_ = false;
};

class TShVersionInfo : public TShCustomVersionInfo {};
