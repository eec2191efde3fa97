#pragma once
// Whether a message holds a text of the string table. A text with fields
// (%s, %d, %3.2f) is known by every literal piece between its fields, in
// order, not by its start alone: two texts may share their first sentence
// and differ after the first field.
#include <string>
#include <vector>

namespace testsupport {

// The literal pieces of a format, one more than it has fields ("%%" is a
// percent sign of a piece).
std::vector<std::string> FormatPieces(const std::string& format);

// Where in the message the text must stand: anywhere in it, at its start,
// or as the whole message.
enum class Where { Inside, Start, Whole };

// Whether `message` holds a text made from `format`: its pieces in that
// order, each field between them holding anything. `fields` give the first
// fields' values, which the message must then hold in their places. A text
// whose last field is empty may end without the line break before it.
bool Says(const std::string& message, const std::string& format, const std::vector<std::string>& fields = {},
          Where where = Where::Inside);
// The same for the string table's text `id`.
bool Says(const std::string& message, int id, const std::vector<std::string>& fields = {},
          Where where = Where::Inside);

}  // namespace testsupport
