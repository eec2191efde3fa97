#include "database/EditorSettings.h"

#include "engine/regstri.h"
#include "platform/os/registry.h"

// The settings key, opened for each read or write: the store behind it is
// the process's one, shared with the program's settings registry.
int ReadEditorSetting(const String& name, int def) {
  TRegistry reg;
  if (!reg.OpenKey(regstri::SettingsKey, true)) return def;
  const TRegDataType kind = reg.GetDataType(name);
  if (kind == rdInteger) return reg.ReadInteger(name);
  if (kind == rdUnknown) {
    try {
      reg.WriteInteger(name, def);
    } catch (const ERegistryException&) {
    }
  }
  return def;
}

void WriteEditorSetting(const String& name, int value) {
  TRegistry reg;
  if (!reg.OpenKey(regstri::SettingsKey, true)) return;
  try {
    reg.WriteInteger(name, value);
  } catch (const ERegistryException&) {
  }
}
