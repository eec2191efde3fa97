/*
 * Checks the reading of version records from the running program, from made-up files and from
 * small ELF images. Record supplies the fields, VersionRecordBytes turns them into bytes, and
 * WriteProgram or ElfWithRecordSection places those bytes in a file. SetFileName selects the file,
 * and the record is loaded by the first getter that needs it, so a missing file and a missing
 * record raise at different moments. A real ELF file is read through its section table, other
 * files by searching their bytes.
 */
#include "utilities/UtVInfo.h"

#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>

#include "platform/desktop/shell.h"
#include "tests/support/testsupport.h"

namespace {

using Entries = std::vector<std::pair<String, String>>;

Entries Record(const String& fileVersion, const String& productVersion) {
  return {{"FileVersionNumber", "2.4.2.6"}, {"ProductVersionNumber", "1.0.0.0"},
          {"FileType", "1"},                {"Translation", "041D04E4"},
          {"CompanyName", "Vorlan"},        {"FileVersion", fileVersion},
          {"ProductVersion", productVersion}, {"Comments", ""}};
}

// A file with some bytes around a version record, as in a program file.
String WriteProgram(const testsupport::TempDir& dir, const String& name, const Entries& entries) {
  String path = (dir.path() / name).string();
  // The literal is split after \x7f because the E would otherwise be read as another hex digit.
  // The 12 bytes start like an ELF file, but a space stands where the class byte belongs, and the
  // tests expect the record to be found all the same.
  testsupport::WriteFile(path, String("\x7f" "ELF padding", 12) + VersionRecordBytes(entries) + "tail");
  return path;
}

TEST(VersionInfo, ReadsTheBuildsRecordOfTheProgramItself) {
  TUtVersionInfo info;
  // Without a call to SetFileName the object describes the running module.
  EXPECT_EQ(info.FileName(), ModuleFileName());
  EXPECT_EQ(info.GetFileVersion(), VR_TEST_FILE_VERSION);
  EXPECT_EQ(info.GetProductVersion(), VR_TEST_FILE_VERSION);
  EXPECT_EQ(info.GetProductName(), "Vorlan Control");
  // The language 041D sits in the low word and the code page 04E4 in the high word, the reverse of
  // the order in the Translation text 041D04E4.
  EXPECT_EQ(info.GetTranslationValue(), 0x04E4041Du);
  EXPECT_EQ(info.GetLanguageName(), "Swedish");
  EXPECT_EQ(info.GetFileType(), 1u);
  EXPECT_EQ(info.GetKeyValue("CompanyName"), "Vorlan");

  TShVersionInfo small;
  EXPECT_EQ(small.GetFileVersion(), VR_TEST_FILE_VERSION);
}

TEST(VersionInfo, ReadsTheFieldsOfAFilesRecord) {
  testsupport::TempDir dir;
  TUtVersionInfo info;
  info.SetFileName(WriteProgram(dir, "a.exe", Record("2.4.2.6", "1.0")));
  EXPECT_EQ(info.GetFileVersion(), "2.4.2.6");
  EXPECT_DOUBLE_EQ(info.GetFileVersionFloat(), 2.4);
  EXPECT_DOUBLE_EQ(info.GetProductVersionFloat(), 1.0);
  // Two parts are packed into each value, the first in the high word: 2.4 gives 0x00020004 and 2.6
  // gives 0x00020006.
  EXPECT_EQ(info.GetFileMajorVersion(), 0x00020004u);
  EXPECT_EQ(info.GetFileMinorVersion(), 0x00020006u);
  EXPECT_EQ(info.GetFileVerSubPart(1), 4u);
  EXPECT_EQ(info.GetFileVerSubPart(3), 6u);
  // Parts are numbered 0 to 3; an index beyond them gives 0 and raises nothing.
  EXPECT_EQ(info.GetFileVerSubPart(4), 0u);
  EXPECT_EQ(info.GetProdVerSubPart(0), 1u);
  EXPECT_EQ(info.GetComments(), "");
  EXPECT_EQ(info.GetLegalCopyright(), "");  // absent
  EXPECT_EQ(info.GetLanguageCount(), 1);
  // The value counts days from 30 December 1899, and file time starts on 1 January 1601, 109205
  // days earlier.
  EXPECT_DOUBLE_EQ(info.GetFileDate(), -109205.0);  // no date: the start of the file-time epoch
}

TEST(VersionInfo, VersionTextsReadAsNumbers) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"2.4.2.6", 2.4}, {"10.12.3.1", 10.12}, {"1.0", 1.0},   {"123456.7.8", 0},
               {"3", 3},         {"", 0},              {"x.y.z", 0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(VersionTextToFloat(c.text), c.value) << c.text;
}

TEST(VersionInfo, ErrorsCarryTheirMessageNumbers) {
  testsupport::TempDir dir;
  auto number = [](auto&& f) {
    try {
      f();
    } catch (const EUtVersionInfoError& e) {
      return e.ErrorCode;
    }
    return 0;
  };
  TUtVersionInfo info;
  // A missing file is refused by SetFileName itself, with 73; a file without a record is accepted
  // there and raises 100 only when a field is read.
  EXPECT_EQ(number([&] { info.SetFileName((dir.path() / "missing.exe").string()); }), 73);

  testsupport::WriteFile(dir.path() / "plain.bin", "no record in here");
  info.SetFileName((dir.path() / "plain.bin").string());
  EXPECT_EQ(number([&] { info.GetFileVersion(); }), 100);
  EXPECT_EQ(number([&] { info.GetFileVersion(); }), 100);  // still unloaded, tried again

  info.SetFileName(WriteProgram(dir, "a.exe", Record("2.4.2.6", "1.0")));
  String value = "before";
  try {
    // Asking for an absent key by name raises, unlike the named getters, which return an empty
    // text. The exception comes before the assignment, so value keeps its old content.
    value = info.GetKeyValue("SpecialBuild");
  } catch (const EUtVersionInfoError& e) {
    EXPECT_EQ(e.ErrorCode, 134);
    EXPECT_STREQ(e.what(), "The specified key cannnot be found in version info");
  }
  EXPECT_EQ(value, "before");
  EXPECT_EQ(info.GetFileVersion(), "2.4.2.6");  // the key query left the full load to do

  try {
    TShVersionInfo small;
    small.SetFileName((dir.path() / "plain.bin").string());
    small.GetFileVersion();
    FAIL();
  } catch (const EShVersionInfoError& e) {
    EXPECT_EQ(e.ErrorCode, 100);
  }
}

TEST(VersionInfo, SameNameKeepsTheLoadedRecordAndAnotherReloads) {
  testsupport::TempDir dir;
  String a = WriteProgram(dir, "a.exe", Record("2.4.2.6", "1.0"));
  String b = WriteProgram(dir, "b.exe", Record("3.1.0.0", "3.1"));
  TUtVersionInfo info;
  info.SetFileName(a);
  EXPECT_EQ(info.GetFileVersion(), "2.4.2.6");
  WriteProgram(dir, "a.exe", Record("9.9.9.9", "9.9"));
  info.SetFileName(a);
  EXPECT_EQ(info.GetFileVersion(), "2.4.2.6");
  info.SetFileName(b);
  EXPECT_EQ(info.GetFileVersion(), "3.1.0.0");
}

TEST(VersionInfo, FindsARecordPastALargePrefixAndSkipsABrokenOne) {
  testsupport::TempDir dir;
  String broken = VersionRecordBytes({{"FileVersion", "0.0.0.1"}});
  broken.resize(broken.size() - 2);  // no end: not a record
  // The search has to give up on the broken candidate and carry on through more than 3 MiB to
  // reach the complete record.
  String big(3 * 1024 * 1024 + 17, 'x');
  testsupport::WriteFile(dir.path() / "big.exe",
                         broken + "=garbage" + big + VersionRecordBytes(Record("5.6.7.8", "5.6")));
  TUtVersionInfo info;
  info.SetFileName((dir.path() / "big.exe").string());
  EXPECT_EQ(info.GetFileVersion(), "5.6.7.8");
}

// A small ELF file: a record in its data (as a string the program holds),
// the section table, then the section "vr_version" with another record.
String ElfWithRecordSection(const String& looseRecord, const String& sectionRecord) {
  // The leading NUL is the empty name at offset 0, so .shstrtab starts at 1 and vr_version at 11,
  // the values used for sh_name below. The length of 23 includes the literal's own closing NUL.
  const String names = String("\0.shstrtab\0vr_version\0", 23);
  Elf64_Ehdr eh{};
  std::memcpy(eh.e_ident, ELFMAG, SELFMAG);
  eh.e_ident[EI_CLASS] = ELFCLASS64;
  eh.e_ident[EI_DATA] = ELFDATA2LSB;
  eh.e_ident[EI_VERSION] = EV_CURRENT;
  eh.e_type = ET_EXEC;
  eh.e_machine = EM_X86_64;
  eh.e_version = EV_CURRENT;
  eh.e_ehsize = sizeof(Elf64_Ehdr);
  eh.e_shentsize = sizeof(Elf64_Shdr);
  eh.e_shnum = 3;
  eh.e_shstrndx = 1;
  // These offsets must follow the order in which the parts are appended below: header, loose
  // record, names, section record, and the section table last.
  const size_t namesAt = sizeof eh + looseRecord.size();
  const size_t recordAt = namesAt + names.size();
  eh.e_shoff = recordAt + sectionRecord.size();
  // Entry 0 stays all zero, as ELF requires; entry 1 holds the names and entry 2 the record.
  Elf64_Shdr sh[3]{};
  sh[1].sh_name = 1;
  sh[1].sh_type = SHT_STRTAB;
  sh[1].sh_offset = namesAt;
  sh[1].sh_size = names.size();
  sh[2].sh_name = 11;
  sh[2].sh_type = SHT_PROGBITS;
  sh[2].sh_flags = SHF_ALLOC;
  sh[2].sh_offset = recordAt;
  sh[2].sh_size = sectionRecord.size();
  String out(reinterpret_cast<const char*>(&eh), sizeof eh);
  out += looseRecord + names + sectionRecord;
  out.append(reinterpret_cast<const char*>(sh), sizeof sh);
  return out;
}

TEST(VersionInfo, AProgramFilesRecordIsReadFromItsSectionNotFoundByASearch) {
  testsupport::TempDir dir;
  const String path = (dir.path() / "prog").string();
  // The loose record comes first in the file, so a plain byte search would return 0.0.0.1.
  testsupport::WriteFile(path, ElfWithRecordSection(VersionRecordBytes(Record("0.0.0.1", "0.0")),
                                                    VersionRecordBytes(Record("7.8.9.10", "7.8"))));
  TUtVersionInfo info;
  info.SetFileName(path);
  EXPECT_EQ(info.GetFileVersion(), "7.8.9.10");

  // A program file without the section has no record, whatever its bytes hold.
  const String bare = (dir.path() / "bare").string();
  String noSection = ElfWithRecordSection(VersionRecordBytes(Record("0.0.0.1", "0.0")), "");
  // Header size plus loose record size leads to the name table, and 11 more to the v of
  // vr_version, which becomes xr_version. The loose record is still complete, yet the expected
  // result is error 100.
  noSection[sizeof(Elf64_Ehdr) + VersionRecordBytes(Record("0.0.0.1", "0.0")).size() + 11] = 'x';  // renamed
  testsupport::WriteFile(bare, noSection);
  info.SetFileName(bare);
  try {
    info.GetFileVersion();
    ADD_FAILURE() << "a record was found";
  } catch (const EUtVersionInfoError& e) {
    EXPECT_EQ(e.ErrorCode, 100);
  }
}

}  // namespace
