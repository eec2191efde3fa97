// The program's entry point: the start checks, then the windows in their
// fixed order and the message loop.
#include <cstdio>

#include "engine/commthrd.h"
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
  String titleText = LoadStr(3000);
  if (titleText.empty()) titleText = "Vorlan Control";
  const char* title = titleText.c_str();

  // The central unit's link: started when its port opens, else left suspended.
  SerialLinkThread = new sercomm();
  if (OpenCentralUnitPort(settings.ComPortNum)) {
    SerialLinkThread->Resume();
    SerialLinkThread->SetActive(true);
    std::printf("%s: central unit on port %d (%s)\n", title, settings.ComPortNum,
                CentralUnitPort.DeviceName().c_str());
  } else {
    std::printf("%s: port %d cannot be used: %s\n", title, settings.ComPortNum,
                CentralUnitPort.LastError().c_str());
  }

  // The owner stops the link, joins and deletes it, then closes the port.
  SerialLinkThread->Resume();
  SerialLinkThread->SetActive(false);
  SerialLinkThread->Terminate();
  SerialLinkThread->WaitFor();
  delete SerialLinkThread;
  SerialLinkThread = nullptr;
  CloseCentralUnitPort();
  CloseSettingsRegistry();
  return 0;
}
