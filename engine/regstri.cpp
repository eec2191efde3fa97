#include "engine/regstri.h"

#include <cctype>

#include "platform/classes.h"

TRegistry* SettingsRegistry = nullptr;

bool OpenSettingsRegistry() {
  CloseSettingsRegistry();
  auto* reg = new TRegistry;
  if (!reg->OpenKey(regstri::SettingsKey, true)) {
    delete reg;
    return false;
  }
  SettingsRegistry = reg;
  return true;
}

void CloseSettingsRegistry() {
  delete SettingsRegistry;
  SettingsRegistry = nullptr;
}

// A value of the wrong kind would otherwise abort start-up; the operator is
// better served by the default, which replaces it.
bool ReadRegistryBool(const String& name, bool def) {
  if (SettingsRegistry->GetDataType(name) == rdInteger) return SettingsRegistry->ReadBool(name);
  SettingsRegistry->WriteBool(name, def);
  return def;
}

int ReadRegistryInteger(const String& name, int def) {
  if (SettingsRegistry->GetDataType(name) == rdInteger) return SettingsRegistry->ReadInteger(name);
  SettingsRegistry->WriteInteger(name, def);
  return def;
}

String ReadRegistryString(const String& name, const String& def) {
  if (SettingsRegistry->GetDataType(name) == rdString) return SettingsRegistry->ReadString(name);
  SettingsRegistry->WriteString(name, def);
  return def;
}

void MigrateComPortSetting() {
  if (SettingsRegistry->ValueExists(regstri::ComPortNum)) return;
  String old = ReadRegistryString(regstri::ComPort, "COM1");
  int port = 1;
  if (old.size() > 3 && SameText(old.substr(0, 3), "COM")) {
    String digits = old.substr(3);
    bool allDigits = digits.size() <= 2 && !digits.empty();
    for (char c : digits) allDigits = allDigits && std::isdigit(static_cast<unsigned char>(c));
    if (allDigits) {
      int n = std::stoi(digits);
      if (n >= 1 && n <= 16) port = n;
    }
  }
  SettingsRegistry->WriteInteger(regstri::ComPortNum, port);
}
