// The tests' way of knowing a message of the string table: by every piece
// of its text, so that the recovery's texts that begin alike are told apart.
#include "tests/support/says.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/runtime/strings.h"
#include "platform/runtime/system.h"

namespace {

using testsupport::FormatPieces;
using testsupport::Says;
using testsupport::Where;

// A format with n fields has n + 1 pieces, empty ones included. In the fourth case "%3.2f", "%ld"
// and "%s" are the fields and "%%" is a plain percent sign, which leaves "", " %", "" and "".
TEST(Says, AFormatsPiecesLieBetweenItsFields) {
  struct Case {
    const char* format;
    std::vector<String> pieces;
  } const cases[] = {
      {"no field", {"no field"}},
      {"%s", {"", ""}},
      {"a %s b %d c", {"a ", " b ", " c"}},
      {"%3.2f %%%ld%s", {"", " %", "", ""}},
      {"100%% of %s", {"100% of ", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatPieces(c.format), c.pieces) << c.format;
  EXPECT_THROW(FormatPieces("ends in %"), std::invalid_argument);
  // Two field values for a format with one field is a mistake in the calling test, so it throws
  // rather than answering false.
  EXPECT_THROW(Says("x", "one %s", {"a", "b"}), std::invalid_argument);
}

// Fewer values than fields may be given: they bind from the first field on, and the rest may hold
// anything.
TEST(Says, EveryPieceInOrderAndTheGivenFieldsInTheirPlaces) {
  const String format = "Databasen \"%s\" i %s kunde inte %s.";
  const String whole = "Databasen \"Möte\" i /a/b kunde inte öppnas.";
  // Has text on both sides of the message, so it matches only with Where::Inside.
  const String told = "Före. " + whole + " Efter.";
  struct Case {
    const char* what;
    String message;
    std::vector<String> fields;
    Where where;
    bool says;
  } const cases[] = {
      {"inside", told, {}, Where::Inside, true},
      {"not at the start", told, {}, Where::Start, false},
      {"not the whole", told, {}, Where::Whole, false},
      {"the whole", whole, {}, Where::Whole, true},
      {"the start", whole + " Efter.", {"Möte"}, Where::Start, true},
      {"a field given", told, {"Möte", "/a/b"}, Where::Inside, true},
      {"another value", told, {"Möten"}, Where::Inside, false},
      {"a piece missing", "Databasen \"Möte\" i /a/b kunde öppnas.", {}, Where::Inside, false},
      {"the pieces out of order", "i /a/b kunde inte Databasen \"Möte\".", {}, Where::Inside, false},
      {"a field may hold the next piece", "Databasen \"x\" i y\" i z kunde inte w.", {}, Where::Whole, true},
      {"the last piece overlaps the one before", "Databasen \"", {}, Where::Whole, false},
  };
  for (const Case& c : cases) EXPECT_EQ(Says(c.message, format, c.fields, c.where), c.says) << c.what;
  // An empty last field, told without the line break before it.
  EXPECT_TRUE(Says("Klart i /a.", "Klart i %s.\r\n%s", {}, Where::Start));
  EXPECT_TRUE(Says("Klart i /a.\r\nMer.", "Klart i %s.\r\n%s", {}, Where::Start));
  // Only the line break may be absent; the full stop before it still has to be there.
  EXPECT_FALSE(Says("Klart i /a", "Klart i %s.\r\n%s", {}, Where::Start));
}

// Texts of the recovery that share their start: taken by the text before
// the first field, either reads as the other.
TEST(Says, TellsApartTheRecoverysTextsThatBeginAlike) {
  struct Case {
    int a, b;
    std::vector<String> args;
  } const cases[] = {
      {15107, 15108, {"Standard", "Mer."}},
      {15207, 15235, {"Standard", "/data/DB_Standard", "Disken är full.", "Mer."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " and " + std::to_string(c.b));
    // Builds the finished message for one id. The pointers stay valid because they point into the
    // case's own strings.
    const auto made = [&](int id) {
      std::vector<const char*> v;
      for (const String& a : c.args) v.push_back(a.c_str());
      // Pads to four arguments so that one Format call serves both cases; the first has two texts
      // and gets two empty ones.
      v.resize(4, "");
      return Format(LoadStr(id).c_str(), v[0], v[1], v[2], v[3]);
    };
    const String a = made(c.a), b = made(c.b);
    // The text before the first field, which is all that a simpler comparison would look at.
    const String leadA = LoadStr(c.a).substr(0, LoadStr(c.a).find('%'));
    // Guards the test itself: if the two texts no longer shared their start, telling them apart
    // would prove nothing.
    ASSERT_NE(b.find(leadA), String::npos) << "the texts begin alike";
    EXPECT_TRUE(Says(a, c.a, {"Standard"}, Where::Start));
    EXPECT_TRUE(Says(b, c.b, {"Standard"}, Where::Start));
    // Each message is held against the other's format, without field values or a fixed place, so
    // the pieces alone must tell them apart.
    EXPECT_FALSE(Says(b, c.a));
    EXPECT_FALSE(Says(a, c.b));
  }
}

}  // namespace
