#include "tests/support/says.h"

#include <cstring>
#include <stdexcept>

#include "platform/runtime/strings.h"

namespace testsupport {

std::vector<std::string> FormatPieces(const std::string& format) {
  std::vector<std::string> pieces(1);
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      pieces.back() += format[i];
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      pieces.back() += '%';
      ++i;
      continue;
    }
    // Flags, width, precision and length, then the conversion.
    std::size_t at = i + 1;
    while (at < format.size() && std::strchr("-+ #0123456789.*hlLqjzt", format[at])) ++at;
    if (at == format.size()) throw std::invalid_argument("a field without its conversion ends the format: " + format);
    i = at;
    pieces.emplace_back();
  }
  return pieces;
}

bool Says(const std::string& message, const std::string& format, const std::vector<std::string>& fields,
          Where where) {
  std::vector<std::string> pieces = FormatPieces(format);
  if (fields.size() >= pieces.size())
    throw std::invalid_argument("more values than the format has fields: " + format);
  // The given values join their neighbours into one piece.
  for (const std::string& value : fields) {
    pieces[0] += value + pieces[1];
    pieces.erase(pieces.begin() + 1);
  }
  if (where == Where::Whole && pieces.size() == 1) return message == pieces[0];
  std::size_t at = 0, end = message.size();
  std::size_t first = 0, last = pieces.size();
  if (where != Where::Inside) {
    if (message.compare(0, pieces[0].size(), pieces[0]) != 0) return false;
    at = pieces[0].size();
    first = 1;
  }
  if (where == Where::Whole) {
    const std::string& tail = pieces.back();
    if (tail.size() > end - at || message.compare(end - tail.size(), tail.size(), tail) != 0) return false;
    end -= tail.size();
    last = pieces.size() - 1;
  }
  // The first place each piece fits after the one before leaves the most
  // room for the rest, so no other placing can fit where this one does not.
  for (std::size_t p = first; p < last; ++p) {
    const std::size_t found = message.find(pieces[p], at);
    if (found != std::string::npos && found + pieces[p].size() <= end) {
      at = found + pieces[p].size();
      continue;
    }
    // A text whose last field is empty may be told without the line break
    // before that field.
    if (p + 2 != pieces.size() || !pieces.back().empty() || where == Where::Whole) return false;
    std::string bare = pieces[p];
    while (!bare.empty() && (bare.back() == '\n' || bare.back() == '\r')) bare.pop_back();
    return bare.size() < pieces[p].size() && message.find(bare, at) != std::string::npos;
  }
  return true;
}

bool Says(const std::string& message, int id, const std::vector<std::string>& fields, Where where) {
  return Says(message, LoadStr(id), fields, where);
}

}  // namespace testsupport
