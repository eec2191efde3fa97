#pragma once
// The editors' window geometry and column widths in the settings.
#include "platform/runtime/system.h"

// The integer value of that name; a missing one is written with the default
// and the default returned; one of another kind is left alone.
int ReadEditorSetting(const String& name, int def);
// Writes the value; a settings file that cannot be written just now keeps
// the old one.
void WriteEditorSetting(const String& name, int value);
