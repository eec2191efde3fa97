/*
 * Checks names by plain ASCII ranges, so the locale has no influence; an empty text is refused.
 */
#include "platform/runtime/identifiers.h"

namespace {
bool Alpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
}  // namespace

bool IsValidIdent(const String& Ident) {
  if (Ident.empty() || !Alpha(Ident[0])) return false;
  for (char c : Ident)
    if (!Alpha(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}
