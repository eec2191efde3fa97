#pragma once
// Component names: whether a text is a valid identifier, and the error of a
// bad or duplicate name.
#include "platform/runtime/system.h"

class EComponentError : public Exception {
public:
  using Exception::Exception;
};

// A letter or "_", then letters, digits and "_" (ASCII only).
bool IsValidIdent(const String& Ident);
