// A table file checked whole before the program trusts it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

#include "platform/data/db.h"
#include "tests/support/testsupport.h"

namespace {

// A table with enough rows (with long texts, in an index) to span many pages.
String WriteFilledTable(const testsupport::TempDir& dir) {
  const String path = dir.str() + "/Delegate.DB";
  CreateTableFile(path, {"Delegate",
                         {{"DelegateID", ftAutoInc}, {"LastName", ftString, 200, true}, {"N", ftInteger}},
                         {{"byLastName", "LastName"}}});
  TComponent owner;
  auto* t = new TTable(&owner);
  t->DatabaseName = dir.str();
  t->TableName = "Delegate.DB";
  t->Open();
  // The 400 posts share one transaction, so the rows reach the file with a single commit.
  TDbTransaction rows(t);
  for (int i = 0; i < 400; ++i) {
    t->Append();
    // Three characters, 150 repeated letters and up to three digits make at most 156, within the
    // field's 200. The number keeps the texts distinct.
    t->FieldByName("LastName")->SetAsString("Ek " + String(150, char('a' + i % 26)) + IntToStr(i));
    t->FieldByName("N")->SetAsInteger(i);
    t->Post();
  }
  rows.Commit();
  t->Close();
  return path;
}

TEST(CheckTableFile, AWholeFileGivesItsColumnsAndStaysAsItWas) {
  testsupport::TempDir dir;
  const String path = WriteFilledTable(dir);
  // The file's bytes are kept, not its rows, so a check that rewrote even a header field would be
  // noticed.
  const String before = testsupport::ReadFile(path);
  EXPECT_EQ(CheckTableFile(path), (std::vector<String>{"DelegateID", "LastName", "N"}));
  EXPECT_EQ(testsupport::ReadFile(path), before);
}

TEST(CheckTableFile, ADamagedFileIsRefusedWithItsName) {
  const struct {
    const char* what;
    std::function<void(const String& path)> damage;
  } cases[] = {
      {"random bytes",
       [](const String& path) {
         String bytes(20000, '\0');
         // A fixed pattern (13, 151, 38 and so on) gives the same bytes at every run.
         for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 7919 + 13) % 251);
         testsupport::WriteFile(path, bytes);
       }},
      {"cut short",
       [](const String& path) {
         const String bytes = testsupport::ReadFile(path);
         // The start of the file, with its header, stays intact; only the later pages are gone.
         testsupport::WriteFile(path, bytes.substr(0, bytes.size() / 2));
       }},
      {"a page's header overwritten",
       [](const String& path) {
         String bytes = testsupport::ReadFile(path);
         const size_t page = 4096;
         // Inside the lambda this assertion leaves only the lambda.
         ASSERT_GT(bytes.size(), 6 * page);
         // Offset 12288 begins the fourth page, past the file header, so the file still looks like
         // a database from its start.
         bytes.replace(3 * page, 12, String(12, '\xFF'));
         testsupport::WriteFile(path, bytes);
       }},
      {"an empty file", [](const String& path) { testsupport::WriteFile(path, ""); }},
      {"no file", [](const String& path) { std::filesystem::remove(path); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir dir;
    const String path = WriteFilledTable(dir);
    c.damage(path);
    try {
      CheckTableFile(path);
      // This does not throw, so the remaining cases still run.
      ADD_FAILURE() << "taken as whole";
    } catch (const EDatabaseError& e) {
      EXPECT_NE(e.Message().find(path), String::npos) << e.Message();
    }
  }
}

}  // namespace
