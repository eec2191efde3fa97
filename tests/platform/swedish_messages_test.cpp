// Every failure the layer reports to the operator, provoked for real where
// the machine allows it and injected where it does not (a full disk, a
// system's error codes): the text is Swedish, says what could not be done,
// and carries no English sentence, neither the layer's own nor a library's.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <new>
#include <set>
#include <stdexcept>
#include <system_error>

#include "platform/data/db.h"
#include "platform/desktop/shell.h"
#include "platform/os/durable.h"
#include "platform/os/registry.h"
#include "platform/os/serial.h"
#include "platform/runtime/syserror.h"
#include "platform/visual/eventbarrier.h"
#include "tests/support/faultvfs.h"
#include "tests/support/testsupport.h"
#include "utilities/UtFileOp.h"

namespace fs = std::filesystem;

namespace {

// Words of English sentences, as the engine, the C library and the layer
// used to write them. Whole words only: a Swedish "filen" is no "file".
const std::set<String> kEnglish = {
    "a",        "an",      "the",       "of",        "to",     "is",         "are",    "not",   "no",
    "cannot",   "can't",   "could",     "file",      "files",  "database",   "table",  "row",   "field",
    "directory", "denied", "permission", "exception", "unknown", "attempt",  "holds",  "most",  "space",
    "left",     "device",  "error",     "failed",    "found",  "such",       "exist",  "exists", "write",
    "read",     "open",    "damaged",   "locked",    "busy",   "memory",     "out",    "empty", "store",
    "rename",   "readonly", "corrupt",  "malformed", "constraint", "unique", "by",     "with",  "and",
    "or",       "on",      "at",        "be",        "was",    "has",        "have",   "too",   "many",
    "invalid",  "operation", "canceled", "cancelled", "user",    "bad",    "alloc", "std",
    "there",    "more",    "disk",      "full",      "in",     "settings",   "data",   "type",  "key",
};

// The English words in a text, lower-cased; letters beyond ASCII belong to
// the word they stand in.
std::vector<String> EnglishWords(const String& text) {
  // Splits the text into words and keeps those in kEnglish, in order and with repeats. "Field
  // 'Present' holds at most 16 characters" gives field, holds, at and most; 'Present' keeps its
  // quotes, so it could not match an entry even if "present" were listed.
  std::vector<String> found;
  String word;
  // Ends the current word and judges it. Trailing dots go first, so that "exception." matches
  // "exception", while dots inside a word stay. An empty word, as between two separators, matches
  // nothing.
  auto flush = [&] {
    while (!word.empty() && word.back() == '.') word.pop_back();
    // A slash marks a path, which is dropped whole; otherwise a folder called "data" or "file"
    // could count as English.
    if (word.find('/') != String::npos) word.clear();
    String lower;
    // The cast is needed because tolower is undefined for negative values, which the bytes of å, ä
    // and ö are where char is signed.
    for (char c : word) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // "disk", "full", "in" and "data" are Swedish words too: only where an
    // English word stands beside them do they make a sentence English.
    static const std::set<String> shared = {"disk", "full", "in", "data", "type"};
    // Shared words are never reported themselves: "disk is full" is caught by "is", while "disk
    // full" alone passes.
    if (kEnglish.count(lower) && !shared.count(lower)) found.push_back(lower);
    word.clear();
  };
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // A path or a file name ("/tmp/vr5a8a/a", "Seating.DB") is one word, no
    // English: digits too belong to the word they stand in.
    if (std::isalnum(u) || u >= 0x80 || c == '\'' || c == '/' || c == '_' || c == '-' || c == '.') {
      word += c;
    } else {
      flush();
    }
  }
  // The last word has no separator after it, so without this call a text ending in an English word
  // would slip through.
  flush();
  return found;
}

::testing::AssertionResult Swedish(const String& text) {
  // An empty text fails. Since Raised returns an empty string when nothing was raised, a case that
  // provokes no failure cannot pass as Swedish.
  if (text.empty()) return ::testing::AssertionFailure() << "no text";
  const auto english = EnglishWords(text);
  if (english.empty()) return ::testing::AssertionSuccess();
  auto r = ::testing::AssertionFailure() << "English in \"" << text << "\":";
  for (const String& w : english) r << " " << w;
  return r;
}

// The message of what a call raises; empty when it raises nothing.
String Raised(const std::function<void()>& call) {
  // An exception outside the Exception family gets an English prefix, whose "not", "the" and
  // "exception" make Swedish fail. A library error that reaches the caller untranslated is thus
  // reported even if its own text has no listed word.
  try {
    call();
  } catch (const Exception& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return String("(not the program's exception) ") + e.what();
  }
  return String();
}

TEST(SwedishMessages, TheWordCheckCatchesTheOldEnglishTexts) {
  // Guards the checker itself: if EnglishWords stopped finding words, the other tests here would
  // pass for nothing. Each sample needs just one hit; "std::bad_alloc." is caught by "std" alone,
  // because the underscore keeps "bad_alloc" one word.
  for (const char* old :
       {"Cannot store the row in Seating.DB: database or disk is full", "Field 'Present' holds at most 16 characters",
        "attempt to write a readonly database", "Damaged table x.DB: file is not a database",
        "No space left on device", "Is a directory", "Not a directory", "Unknown exception.", "std::bad_alloc."})
    EXPECT_FALSE(Swedish(old)) << old;
  EXPECT_TRUE(Swedish("Filen eller mappen finns inte"));
}

TEST(SwedishMessages, TheSystemsReasonsAndTheShellsCodes) {
  for (int code : {EPERM, ENOENT, EIO, ENOMEM, EACCES, EBUSY, EEXIST, EXDEV, ENOTDIR, EISDIR, EINVAL, EMFILE, EFBIG,
                   ENOSPC, EROFS, ENAMETOOLONG, ENOTEMPTY, ELOOP, EDQUOT, ETIMEDOUT, ECANCELED}) {
    SCOPED_TRACE(code);
    EXPECT_TRUE(Swedish(SystemErrorText(code)));
    // Both routes to a system error's text must agree, so that a message does not depend on which
    // function the caller used.
    EXPECT_EQ(SysErrorMessage(SystemErrorCode(code)), SystemErrorText(code));
  }
  EXPECT_EQ(SystemErrorText(ENOSPC), "Inget utrymme kvar på enheten");
  EXPECT_EQ(SystemErrorText(EISDIR), "Är en mapp");
  EXPECT_EQ(SystemErrorText(ENOTDIR), "Är inte en mapp");
  EXPECT_EQ(SystemErrorText(4321), "Systemfel 4321") << "a code the table lacks keeps its number";
  for (int code : {ERROR_NO_MORE_FILES, ERROR_CANCELLED, ERROR_RESOURCE_TYPE_NOT_FOUND, 77})
    EXPECT_TRUE(Swedish(SysErrorMessage(code))) << code;
}

TEST(SwedishMessages, EveryResultCodeOfTheEngineSaysWhyAndWhatToDo) {
  // Walks the primary result codes, which SQLite numbers without gaps from SQLITE_ERROR to
  // SQLITE_NOTADB. Extended codes lie outside this range; the table below samples two,
  // SQLITE_IOERR_WRITE and SQLITE_CONSTRAINT_UNIQUE.
  for (int rc = SQLITE_ERROR; rc <= SQLITE_NOTADB; ++rc) {
    SCOPED_TRACE(rc);
    const String why = DatabaseErrorReason(rc);
    EXPECT_TRUE(Swedish(why));
    EXPECT_EQ(why.back(), '.') << "what to do follows the reason: " << why;
  }
  const struct {
    int rc;
    const char* says;
  } known[] = {
      {SQLITE_FULL, "disken är full"},         {SQLITE_READONLY, "skrivskyddad"},
      {SQLITE_BUSY, "annat program"},          {SQLITE_CORRUPT, "skadad"},
      {SQLITE_NOTADB, "ingen tabellfil"},      {SQLITE_IOERR_WRITE, "skrivfel"},
      {SQLITE_CONSTRAINT_UNIQUE, "finns redan"}, {SQLITE_CANTOPEN, "kunde inte öppnas"},
  };
  for (const auto& k : known)
    EXPECT_NE(DatabaseErrorReason(k.rc).find(k.says), String::npos) << DatabaseErrorReason(k.rc);
}

// Gives each case a People.DB in a temporary folder and an owner for the tables it opens. Members
// are destroyed in reverse order, so owner goes before dir and the folder is still there when the
// owner is torn down.
class SwedishDataMessages : public ::testing::Test {
public:  // for the cases' functions
  // Also called by the test's own loop, so it has to work when People.DB exists already. The
  // schema serves the cases: LastName holds at most 16 characters, must have a value and is unique
  // through byLastName.
  void SetUp() override {
    CreateTableFile(dir.str() + "/People.DB",
                    {"People",
                     {{"ID", ftAutoInc}, {"LastName", ftString, 16, true}, {"N", ftInteger}},
                     {{"byLastName", "LastName", true}}});
  }
  // Covers a case that leaves early with the fault layer still installed.
  void TearDown() override { faultvfs::Uninstall(); }
  // Returns an unopened table that belongs to owner; the pointer is good until
  // owner.DestroyComponents runs, and callers must not delete it.
  TTable* Table(const String& folder, const String& name = "People.DB") {
    auto* t = new TTable(&owner);
    t->DatabaseName = folder;
    t->TableName = name;
    return t;
  }
  // Raises from whichever step fails. The duplicate and disk cases count on the whole sequence
  // being inside Raised.
  void AddRow(TTable* t, const String& name) {
    t->Append();
    t->FieldByName("LastName")->SetAsString(name);
    t->Post();
  }

  testsupport::TempDir dir;
  TComponent owner;
};

TEST_F(SwedishDataMessages, TheTablesFailuresAreSwedish) {
  const struct {
    const char* what;
    const char* says;  // a part the message must hold
    std::function<String(SwedishDataMessages&)> provoke;
  } cases[] = {
      {"a field too long", "högst 16 tecken",
       [](SwedishDataMessages& f) {
         TTable* t = f.Table(f.dir.str());
         t->Open();
         t->Append();
         // One character over the limit of 16. The assignment itself must raise, without waiting
         // for Post; the steps before it stay outside Raised, so their failure is not taken for
         // the expected one.
         return Raised([&] { t->FieldByName("LastName")->SetAsString(String(17, 'x')); });
       }},
      {"a required field left empty", "måste ha ett värde",
       [](SwedishDataMessages& f) {
         TTable* t = f.Table(f.dir.str());
         t->Open();
         t->Append();
         // LastName was never set, so Post has to refuse the row.
         return Raised([&] { t->Post(); });
       }},
      {"a value the index holds already", "finns redan",
       [](SwedishDataMessages& f) {
         TTable* t = f.Table(f.dir.str());
         t->Open();
         f.AddRow(t, "Ek");
         // The first "Ek" is stored outside Raised and must succeed; only the second may supply
         // the message.
         return Raised([&] { f.AddRow(t, "Ek"); });
       }},
      {"a full disk", "Raden kunde inte sparas i People.DB: disken är full",
       [](SwedishDataMessages& f) {
         // Order matters: SQLite picks its file layer when a connection opens, so the layer is
         // installed before Open, and writes start to fail only after it, so that the table opens
         // normally and the row's write is what breaks.
         faultvfs::Install();
         TTable* t = f.Table(f.dir.str());
         t->Open();
         faultvfs::FailWrites(SQLITE_FULL);
         return Raised([&] { f.AddRow(t, "Ek"); });
       }},
      {"a write error of the disk", "skrivfel",
       [](SwedishDataMessages& f) {
         faultvfs::Install();
         TTable* t = f.Table(f.dir.str());
         t->Open();
         faultvfs::FailWrites(SQLITE_IOERR_WRITE);
         return Raised([&] { f.AddRow(t, "Ek"); });
       }},
      {"a folder where the journal goes", "kunde inte sparas i People.DB",
       [](SwedishDataMessages& f) {
         TTable* t = f.Table(f.dir.str());
         t->Open();
         // SQLite's rollback journal takes the table file's name plus "-journal". A folder of that
         // name keeps it from being created, so the write fails without any injected fault.
         fs::create_directory(f.dir.path() / "People.DB-journal");
         return Raised([&] { f.AddRow(t, "Ek"); });
       }},
      {"a file that is no database", "ingen tabellfil",
       [](SwedishDataMessages& f) {
         // 5000 bytes of x lack the header an SQLite file starts with, so the file exists and can
         // be read but is no database.
         testsupport::WriteFile(f.dir.path() / "Other.DB", String(5000, 'x'));
         return Raised([&] { f.Table(f.dir.str(), "Other.DB")->Open(); });
       }},
      {"a table another program holds", "används av ett annat program",
       [](SwedishDataMessages& f) {
         TTable* t = f.Table(f.dir.str());
         t->Exclusive = true;
         // t stays open while u tries, as it belongs to the fixture's owner; u belongs to second
         // and goes when the lambda returns.
         t->Open();
         // Another connection of this program is another program to the lock.
         TComponent second;
         auto* u = new TTable(&second);
         u->DatabaseName = f.dir.str();
         u->TableName = "People.DB";
         return Raised([&] { u->Open(); });
       }},
      {"a missing folder", "finns inte",
       [](SwedishDataMessages& f) { return Raised([&] { f.Table(f.dir.str() + "/borta")->Open(); }); }},
      {"a folder in the table's place", "finns inte",
       [](SwedishDataMessages& f) {
         fs::create_directory(f.dir.path() / "Mapp.DB");
         return Raised([&] { f.Table(f.dir.str(), "Mapp.DB")->Open(); });
       }},
      {"a table made in a missing folder", "kunde inte skapas",
       [](SwedishDataMessages& f) {
         // The parent folder must be reported as a failure, not created on the way.
         return Raised([&] { CreateTableFile(f.dir.str() + "/borta/X.DB", {"X", {{"ID", ftAutoInc}}, {}}); });
       }},
      {"a table renamed into a missing folder", "Filen eller mappen finns inte",
       [](SwedishDataMessages& f) {
         // The expected part is the system's own reason for ENOENT in Swedish, so the rename must
         // pass that reason on.
         return Raised([&] { RenameTableFile(f.dir.str() + "/People.DB", f.dir.str() + "/borta/P.DB"); });
       }},
      {"a damaged file checked", "är skadad",
       [](SwedishDataMessages& f) {
         testsupport::WriteFile(f.dir.path() / "Other.DB", String(5000, 'x'));
         return Raised([&] { CheckTableFile(f.dir.str() + "/Other.DB"); });
       }},
      {"an old file upgraded that is none", "kunde inte uppgraderas",
       [](SwedishDataMessages& f) {
         testsupport::WriteFile(f.dir.path() / "Other.DB", String(5000, 'x'));
         return Raised([&] { UpgradeTextColumns(f.dir.str() + "/Other.DB"); });
       }},
      {"a read-only table changed", "skrivskyddad",
       [](SwedishDataMessages& f) {
         TTable* t = f.Table(f.dir.str());
         t->ReadOnly = true;
         t->Open();
         // Append itself must refuse, before a field is set or Post is reached.
         return Raised([&] { t->Append(); });
       }},
      {"a field the table lacks", "finns inte",
       [](SwedishDataMessages& f) {
         TTable* t = f.Table(f.dir.str());
         t->Open();
         return Raised([&] { t->FieldByName("Present"); });
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a new SetUp, although the framework has already run it once before the
    // first.
    SetUp();
    const String text = c.provoke(*this);
    // Taken out before the checks and the next SetUp, whose table creation would otherwise meet
    // the failing writes of this case.
    faultvfs::Uninstall();
    EXPECT_TRUE(Swedish(text));
    EXPECT_NE(text.find(c.says), String::npos) << text;
    // Tables are released before the files are removed, so none is still open on a leftover. The
    // leftovers must go because they would spoil later cases: a remaining People.DB-journal folder
    // would make the next row fail for the wrong reason.
    owner.DestroyComponents();
    std::error_code ec;
    for (const char* leftover : {"People.DB-journal", "Other.DB", "Mapp.DB"}) fs::remove_all(dir.path() / leftover, ec);
  }
}

TEST(SwedishMessages, TheSystemsFileFailuresAreSwedish) {
  testsupport::TempDir dir;
  testsupport::ScopedUserFolders folders;
  String error;

  // Two paths swapped, one of them missing.
  error = durable::Exchange(dir.str() + "/a", dir.str() + "/b").reason;
  EXPECT_TRUE(Swedish(error));
  EXPECT_NE(error.find("Filen eller mappen finns inte"), String::npos) << error;

  // A file copied onto a full disk.
  testsupport::WriteFile(dir.path() / "from/Delegate.DB", String(700 * 1024, 'x'));
  // The write at offset 0 succeeds and later ones report ENOSPC, so the disk fills up partway
  // through the copy. The source is 700 KiB so that copying it takes more than one write.
  shell::testing::SetWriteFault([](const String&, std::uint64_t offset) { return offset > 0 ? ENOSPC : 0; });
  TUtFileOperation op;
  op.Options = {foFilesOnly, foNoConfirmation, foSilent};
  op.SourceFiles().Add(dir.str() + "/from/*.*");
  op.SetDestination(dir.str() + "/to");
  // This operation reports failure through its result and ErrorText, so Raised is not used.
  EXPECT_FALSE(op.Execute());
  // The hook outlives this copy, so it is removed before the next file is written.
  shell::testing::SetWriteFault(nullptr);
  EXPECT_TRUE(Swedish(op.ErrorText()));
  EXPECT_NE(op.ErrorText().find("Inget utrymme kvar på enheten"), String::npos) << op.ErrorText();

  // A file written in one step over a folder.
  fs::create_directories(dir.path() / "folder");
  // A regular file cannot replace a folder, so the final step must fail and fill error, which
  // still holds the text of the first check until then.
  EXPECT_FALSE(WriteFileAtomically(dir.str() + "/folder", "x", &error));
  EXPECT_TRUE(Swedish(error));

  // The settings saved where a folder stands in the file's place.
  TRegistry reg;
  // Fatal on purpose: without an open key the writes below would fail for another reason.
  ASSERT_TRUE(reg.OpenKey("\\Software\\Vorlan\\VERuriviz", true));
  const fs::path file = folders.config() / "Vorlan/VERuriviz.reg";
  // Swaps the settings file for a folder of the same name, after the key is open, so that only the
  // save can fail.
  fs::remove(file);
  fs::create_directories(file);
  const String saved = Raised([&] { reg.WriteInteger("SpeakerListSize", 3); });
  EXPECT_TRUE(Swedish(saved));
  EXPECT_NE(saved.find("Inställningarna kunde inte sparas"), String::npos) << saved;
  // The value was given as an integer, so reading it as a string must raise as well; a silent
  // return would give an empty text and fail the check.
  const String kind = Raised([&] { reg.ReadString("SpeakerListSize"); });
  EXPECT_TRUE(Swedish(kind));

  // A serial device that is not there, and a file that is no serial device.
  TSerialPort port;
  EXPECT_FALSE(port.OpenDevice(dir.str() + "/ttyS99"));
  EXPECT_TRUE(Swedish(port.LastError()));
  // Reuses the file made for the copy above: it exists and can be opened, but is no terminal
  // device.
  EXPECT_FALSE(port.OpenDevice((dir.path() / "from/Delegate.DB").string()));
  EXPECT_TRUE(Swedish(port.LastError()));
}

TEST(SwedishMessages, WhatTheEventBarrierShowsForAForeignExceptionIsSwedish) {
  // The exceptions are built and passed by pointer, never thrown. The texts of the last three are
  // English and must not show through; "is" in the range-check text would be caught by the word
  // check.
  const std::bad_alloc memory;
  const std::runtime_error internal("vector::_M_range_check: __n (which is 5) >= this->size() (which is 3)");
  const std::filesystem::filesystem_error file("cannot copy", fs::path("/data/VNDB/x.DB"),
                                               std::make_error_code(std::errc::no_space_on_device));
  const std::system_error system(std::make_error_code(std::errc::permission_denied), "open failed");
  // The element type is spelled out because pointers to four different classes and nullptr give
  // the compiler no common type to deduce. nullptr stands for something thrown that is no
  // std::exception.
  for (const std::exception* e : std::initializer_list<const std::exception*>{&memory, &internal, &file, &system, nullptr}) {
    const String text = ExceptionText(e);
    SCOPED_TRACE(text);
    EXPECT_TRUE(Swedish(text));
    EXPECT_NE(text.find("Åtgärden avbröts"), String::npos);
  }
  // rfind with position 0 tests for a prefix: the reason comes first, and the notice that the
  // action was broken off follows.
  EXPECT_EQ(ExceptionText(&memory).rfind("Slut på minne.", 0), 0u);
  EXPECT_EQ(ExceptionText(nullptr).rfind("Okänt fel.", 0), 0u);
  // filesystem_error derives from system_error, yet its path must be shown too. The brackets end
  // the word before it, and its slashes keep "data" in the path from counting as English.
  EXPECT_NE(ExceptionText(&file).find("Inget utrymme kvar på enheten [/data/VNDB/x.DB]"), String::npos);
  EXPECT_NE(ExceptionText(&system).find("Åtkomst nekas"), String::npos);
}

}  // namespace
