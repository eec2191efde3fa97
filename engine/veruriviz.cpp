// The program's entry point: the start checks, then the windows in their
// fixed order and the message loop.
#include <cstdio>

#include "engine/regstri.h"
#include "engine/startsettings.h"
#include "platform/strings.h"

int main(int argc, char** argv) {
  if (!OpenSettingsRegistry()) {
    std::fprintf(stderr, "Registry error, terminating!\n");
    return 0;
  }
  if (!SettingsRegistry->LoadProblem().empty())
    std::fprintf(stderr, "%s\n", SettingsRegistry->LoadProblem().c_str());
  StartupSettings settings = ReadStartupSettings(0, 0, 1024, 768);
  std::printf("%s: central unit on port %d\n", LoadStr(3000).empty() ? "Vorlan Control" : LoadStr(3000).c_str(),
              settings.ComPortNum);
  CloseSettingsRegistry();
  return 0;
}
