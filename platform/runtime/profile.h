#pragma once
// The system profile's "intl" section, answered from the international
// settings in force (FormatSettings). Any other section or key gives the
// default.
#include "platform/runtime/system.h"

String GetProfileString(const String& Section, const String& Key, const String& Default);
int GetProfileInt(const String& Section, const String& Key, int Default);
