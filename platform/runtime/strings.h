#pragma once
// The string table: numbered user-interface texts. The Swedish table is
// compiled in from resources/strings/*.txt; a language module beside the
// executable ("VERuriviz.lng", same format) overrides the numbers it holds.
//
// File format: one text a line, "<number><TAB><text>"; "#" starts a comment
// line; in the text, \n \r \t and \\ are escapes.
#include <map>
#include <vector>

#include "platform/runtime/system.h"

// The text of a number, or an empty text when there is none.
String LoadStr(int id);
// Whether the table holds the number.
bool HasStr(int id);

namespace strings {
// Parses a table; lines that are not "<number><TAB><text>" are reported
// through `errors` (one message per line, naming `source` and the line).
std::map<int, String> ParseTable(const String& text, const String& source,
                                 std::vector<String>* errors = nullptr);
// Loads a language module over the compiled-in table (tests and start-up).
void LoadLanguageModule(const String& path);
// Back to the compiled-in table only.
void ResetToBuiltIn();
}  // namespace strings
