#include <mutex>

#include "platform/typinfo.h"

// The platform's own classes register from functions called here, so that a
// description can name a class no code of the program touches and the linker
// still keeps it.
void RegisterGraphicsClasses();
void RegisterControlsClasses();
void RegisterStdCtrlsClasses();
void RegisterExtCtrlsClasses();
void RegisterComCtrlsClasses();
void RegisterButtonsClasses();
void RegisterDialogsClasses();
void RegisterMenusClasses();
void RegisterReportClasses();
void RegisterDbCtrlsClasses();

void EnsureStandardClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterGraphicsClasses();
    RegisterControlsClasses();
    RegisterStdCtrlsClasses();
    RegisterExtCtrlsClasses();
    RegisterComCtrlsClasses();
    RegisterButtonsClasses();
    RegisterDialogsClasses();
    RegisterMenusClasses();
    RegisterReportClasses();
    RegisterDbCtrlsClasses();
  });
}
