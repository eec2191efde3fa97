#pragma once
// Letter case by the locale's rules, for every letter (the class library's
// UpperCase changes a-z only).
#include "platform/runtime/system.h"

// "åsa Öberg" -> "ÅSA ÖBERG".
String AnsiUpperCase(const String& s);
