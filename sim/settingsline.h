#pragma once
// Names the simulated unit's line as the device of the program's port in the
// program's settings, before the program starts.
#include <string>

namespace sim {

// Sets ComPort<port>Device to `device` in the program's settings file and
// changes nothing else in it. Port 0: the port the settings choose (their
// ComPortNum, else the port of the older ComPort text, else 1), as the
// program itself would. A settings file that cannot be read is left exactly
// as it is, so that the program names it at its start: false, with `why`
// saying what is wrong with it. `port` gets the port used.
bool NameLineInSettings(const std::string& device, int& port, std::string& why);

}  // namespace sim
