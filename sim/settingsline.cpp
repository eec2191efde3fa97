/*
 * Resolves which port number is meant, then writes the device path under that port's setting and
 * hands the number back through `port`.
 */
#include "sim/settingsline.h"

#include "engine/regstri.h"

namespace sim {

bool NameLineInSettings(const std::string& device, int& port, std::string& why) {
  if (port <= 0) {
    TRegDataType kind = rdUnknown;
    int number = 0;
    String text;
    // A ComPortNum that is present but not an integer also falls through to the ComPort text.
    if (TRegistry::ReadValueInFile(regstri::SettingsKey, regstri::ComPortNum, kind, number, text) &&
        kind == rdInteger)
      port = number;
    else if (TRegistry::ReadValueInFile(regstri::SettingsKey, regstri::ComPort, kind, number, text) &&
             kind == rdString)
      port = ComPortNumberOf(text);
    else
      port = 1;
  }
  return TRegistry::SetStringInFile(regstri::SettingsKey,
                                    regstri::ComPortDevicePrefix + std::to_string(port) + "Device", device, why);
}

}  // namespace sim
