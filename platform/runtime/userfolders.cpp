#include "platform/runtime/userfolders.h"

#include <cstdlib>

String UserAppDataFolder() {
  // A relative value is no folder the desktop would use: the rule's default stands.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg == '/') return xdg;
  const char* home = std::getenv("HOME");
  return String(home && *home ? home : ".") + "/.local/share";
}
