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

namespace {
// The write-back of a default is a convenience for the next start: when the
// settings file cannot be written, the read still gives the default rather
// than ending the start-up.
template <class Write>
void WriteBack(Write write) {
  try {
    write();
  } catch (const ERegistryException&) {
  }
}
}  // namespace

// A value of the wrong kind would otherwise abort start-up; the operator is
// better served by the default, which replaces it.
bool ReadRegistryBool(const String& name, bool def) {
  if (SettingsRegistry->GetDataType(name) == rdInteger) return SettingsRegistry->ReadBool(name);
  WriteBack([&] { SettingsRegistry->WriteBool(name, def); });
  return def;
}

int ReadRegistryInteger(const String& name, int def) {
  if (SettingsRegistry->GetDataType(name) == rdInteger) return SettingsRegistry->ReadInteger(name);
  WriteBack([&] { SettingsRegistry->WriteInteger(name, def); });
  return def;
}

String ReadRegistryString(const String& name, const String& def) {
  if (SettingsRegistry->GetDataType(name) == rdString) return SettingsRegistry->ReadString(name);
  WriteBack([&] { SettingsRegistry->WriteString(name, def); });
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
  WriteBack([&] { SettingsRegistry->WriteInteger(regstri::ComPortNum, port); });
}
