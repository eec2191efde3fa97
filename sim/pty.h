#pragma once
// The pseudo-terminal a simulated device answers on: the program opens the
// slave's path as its serial port, the device reads and writes the master.
#include <string>

namespace sim {

struct PtyEnds {
  int master = -1;
  int slave = -1;  // held open by the device, see OpenRawPty
  std::string slavePath;
};

// Opens a non-blocking master and a raw slave. False with `error` set when no
// pseudo-terminal can be had; nothing is left open then.
bool OpenRawPty(PtyEnds& ends, std::string& error);

}  // namespace sim
