#include "engine/regstri.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <set>

#include "platform/runtime/classes.h"

TRegistry* SettingsRegistry = nullptr;

std::function<void(const String&)> SettingsReport;

namespace {
std::mutex reportedLock;
std::set<String> reported;  // value names already reported since the store opened
std::atomic<bool> gatheringUntilClose{false};

void Report(const String& text) {
  if (SettingsReport)
    SettingsReport(text);
  else
    std::fprintf(stderr, "%s\n", text.c_str());
}
}  // namespace

bool OpenSettingsRegistry() {
  CloseSettingsRegistry();
  auto* reg = new TRegistry;
  if (!reg->OpenKey(regstri::SettingsKey, true)) {
    delete reg;
    return false;
  }
  SettingsRegistry = reg;
  std::lock_guard<std::mutex> hold(reportedLock);
  reported.clear();
  return true;
}

void CloseSettingsRegistry() {
  if (gatheringUntilClose.exchange(false) && SettingsRegistry) {
    try {
      SettingsRegistry->EndUpdate();
    } catch (const ERegistryException& e) {
      Report(e.what());
    }
  }
  delete SettingsRegistry;
  SettingsRegistry = nullptr;
}

void GatherSettingsUntilClose() {
  if (!SettingsRegistry || gatheringUntilClose.exchange(true)) return;
  SettingsRegistry->BeginUpdate();
}

void SaveGatheredSettings() {
  if (!SettingsRegistry || !gatheringUntilClose.load()) return;
  try {
    SettingsRegistry->EndUpdate();
  } catch (const ERegistryException& e) {
    Report(e.what());
  }
  SettingsRegistry->BeginUpdate();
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

// The operator's value stays in the file, so nothing is lost when a later
// release reads it as the kind it was written with; this run uses the default.
void ReportOtherKind(const String& name) {
  {
    std::lock_guard<std::mutex> hold(reportedLock);
    if (!reported.insert(LowerCase(name)).second) return;
  }
  Report("Inställningen '" + name +
         "' är sparad som en annan sorts värde: det sparade värdet lämnas kvar och standardvärdet används.");
}

// A missing value is written with its default; one of another kind is kept.
template <class Read, class Write, class T>
T TypedRead(const String& name, TRegDataType kind, Read read, Write write, const T& def) {
  const TRegDataType stored = SettingsRegistry->GetDataType(name);
  if (stored == kind) return read();
  if (stored == rdUnknown)
    WriteBack(write);
  else
    ReportOtherKind(name);
  return def;
}
}  // namespace

bool ReadRegistryBool(const String& name, bool def) {
  return TypedRead(
      name, rdInteger, [&] { return SettingsRegistry->ReadBool(name); },
      [&] { SettingsRegistry->WriteBool(name, def); }, def);
}

int ReadRegistryInteger(const String& name, int def) {
  return TypedRead(
      name, rdInteger, [&] { return SettingsRegistry->ReadInteger(name); },
      [&] { SettingsRegistry->WriteInteger(name, def); }, def);
}

String ReadRegistryString(const String& name, const String& def) {
  return TypedRead(
      name, rdString, [&] { return SettingsRegistry->ReadString(name); },
      [&] { SettingsRegistry->WriteString(name, def); }, def);
}

int ComPortNumberOf(const String& old) {
  // "COM3:", "COM3 " and "COM3" are port 3, "COM10" port 10: the digits that
  // follow "COM", whatever comes after them.
  int port = 1;
  if (old.size() > 3 && SameText(old.substr(0, 3), "COM")) {
    int n = 0;
    std::size_t i = 3;
    for (; i < old.size() && i < 6 && std::isdigit(static_cast<unsigned char>(old[i])); ++i)
      n = n * 10 + (old[i] - '0');
    const bool digits = i > 3 && !(i < old.size() && std::isdigit(static_cast<unsigned char>(old[i])));
    if (digits && n >= 1 && n <= 16) port = n;
  }
  return port;
}

void MigrateComPortSetting() {
  if (SettingsRegistry->ValueExists(regstri::ComPortNum)) return;
  const int port = ComPortNumberOf(ReadRegistryString(regstri::ComPort, "COM1"));
  WriteBack([&] { SettingsRegistry->WriteInteger(regstri::ComPortNum, port); });
}
