#include "sim/pty.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

bool OpenRawPty(PtyEnds& ends, std::string& error) {
  ends = PtyEnds{};
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  char name[128];
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 ||
      ptsname_r(master, name, sizeof name) != 0) {
    error = std::string("no pseudo-terminal: ") + std::strerror(errno);
    if (master >= 0) ::close(master);
    return false;
  }
  ends.master = master;
  ends.slavePath = name;
  // Holding the slave open keeps the master from reporting a hang-up each
  // time the program closes its port; raw, so nothing echoes before it opens.
  ends.slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (ends.slave >= 0) {
    termios tio{};
    if (tcgetattr(ends.slave, &tio) == 0) {
      cfmakeraw(&tio);
      tcsetattr(ends.slave, TCSANOW, &tio);
    }
  }
  return true;
}

}  // namespace sim
