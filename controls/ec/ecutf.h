#pragma once
// Texts as characters: the library's UTF-8 strings to code points and back.
#include <string>

#include "platform/runtime/system.h"

std::u32string EcWide(const String& S);
String EcNarrow(const std::u32string& S);
