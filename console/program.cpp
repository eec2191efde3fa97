#include "console/program.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "cameras/VISCA_cameracontrol.h"
#include "cameras/camerasetng.h"
#include "console/ConferenceDash.h"
#include "console/ConfigureMainDisplay.h"
#include "console/VoteDash.h"
#include "console/DelegateUnitTest.h"
#include "console/RollCallDash.h"
#include "console/config.h"
#include "console/main.h"
#include "console/maindelegates.h"
#include "console/maindisplay.h"
#include "console/mainmanage.h"
#include "console/maintoolwindows.h"
#include "console/splash.h"
#include "database/DataModule1.h"
#include "database/DataModule2.h"
#include "database/DataModule3.h"
#include "database/EditAgenda.h"
#include "database/ManageDatabase.h"
#include "database/QRFrame.h"
#include "database/dbfolders.h"
#include "engine/confcont.h"
#include "engine/regstri.h"
#include "engine/vclsynch.h"
#include "platform/desktop/shell.h"
#include "platform/visual/forms.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/syserror.h"

int OSKind = 0;
WORD DetectedLanguage = 0;

std::function<void(const String& text)> StartCheckMessage;

namespace {

constexpr int StrDatabasesInUse = 3;
constexpr int StrRootRefusesLocks = 13950;
constexpr int StrRootLockNotMade = 13951;

std::atomic<bool> endRequested{false};

// The defaults that the start writes back (every missing value on a first
// start) reach the settings file in one save, not one save each.
class SettingsSavedOnce {
public:
  SettingsSavedOnce() {
    if (SettingsRegistry) SettingsRegistry->BeginUpdate();
  }
  ~SettingsSavedOnce() { End(); }
  SettingsSavedOnce(const SettingsSavedOnce&) = delete;
  SettingsSavedOnce& operator=(const SettingsSavedOnce&) = delete;
  void End() {
    if (ended_ || !SettingsRegistry) return;
    ended_ = true;
    try {
      SettingsRegistry->EndUpdate();
    } catch (const ERegistryException& e) {
      // Written back for the next start's convenience only: this run has them.
      std::fprintf(stderr, "%s\n", e.what());
    }
  }

private:
  bool ended_ = false;
};

void PlainMessage(const String& text, const String& title = String()) {
  if (StartCheckMessage) {
    StartCheckMessage(text);
    return;
  }
  std::fprintf(stderr, "%s\n", text.c_str());
  Application->MessageBox(text, title.empty() ? Application->Title() : title, MB_OK);
}

// Start-up times for the benchmark, on standard error when asked for.
bool ReportTimes() {
  const char* v = std::getenv("VR_STARTUP_TIMES");
  return v && *v == '1';
}
}  // namespace

int OSKindOf(const OSVERSIONINFOA& v) {
  if (v.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) return 0;
  if (v.dwPlatformId == VER_PLATFORM_WIN32_NT && v.dwMajorVersion >= 4 && v.dwMajorVersion <= 6)
    return static_cast<int>(v.dwMajorVersion) - 3;
  return -1;
}

bool LanguageSupported(WORD languageId) {
  const int p = languageId & 0x3FF;
  return (p >= 0 && p <= 22) || (p >= 24 && p <= 31) || p == 33 || (p >= 35 && p <= 37) ||
         p == 39 || p == 41 || p == 42 || p == 45 || p == 54 || p == 56;
}

String DatabasesLockFile(const String& root) { return root + "/vndb.lock"; }

std::vector<String>& StartNotices() {
  static std::vector<String> notices;
  return notices;
}

void ShowStartNotices() {
  // Taken first: a notice shown is not shown again by a later start.
  const std::vector<String> notices = std::move(StartNotices());
  StartNotices().clear();
  for (const String& text : notices) ShowMainMessage(text, mainmessage::IconWarning, mainmessage::ButtonsOK, 0);
}

bool RunStartChecks(TStartLocks& locks, const String& title) {
  // 2.
  OSVERSIONINFOA version;
  GetVersionExA(version);
  OSKind = OSKindOf(version);
  if (OSKind < 0) {
    PlainMessage("Invalid OS version, terminating!");
    return false;
  }
  // 3.
  if (!OpenSettingsRegistry()) {
    PlainMessage("Registry error, terminating!");
    return false;
  }
  // A damaged settings file: the start goes on with what could be read, and
  // the operator learns it, and where the damaged file was kept, once the
  // main window is there.
  StartNotices().clear();
  if (!SettingsRegistry->LoadProblem().empty()) StartNotices().push_back(SettingsRegistry->LoadProblem());
  // 4.
  DetectedLanguage = static_cast<WORD>(GetUserDefaultLangID() & 0x3FF);
  if (!LanguageSupported(DetectedLanguage))
    PlainMessage(
        "The detected language is not supported by this software, use Configure to select another "
        "language");
  // 5. One instance per user, by the title.
  Application->SetTitle("");
  if (!locks.Settings.Claim(title)) {
    // The title is still empty here; the box tells whose it is.
    PlainMessage(LoadStr(1), title);
    CloseSettingsRegistry();
    return false;
  }
  // And one per databases root: runs with settings of their own may still
  // share the root, and the start-up recovery of the database folders must
  // never meet another run's backup or restore half-way. The lock is taken
  // before anything in the root is looked at.
  const String root = DatabasesRootFolder();
  if (!locks.Databases.ClaimFile(DatabasesLockFile(root))) {
    PlainMessage(Format(LoadStr(StrDatabasesInUse).c_str(), root.c_str()));
    locks.Settings.Release();
    CloseSettingsRegistry();
    return false;
  }
  // A root where no lock can be held (a file system without a lock service,
  // a read-only root from before the lock file) refuses nobody: the start
  // goes on, and the operator is told that a second program there is not
  // stopped.
  if (!locks.Databases.Held()) {
    const String file = DatabasesLockFile(root);
    const int why = locks.Databases.Unlockable();
    if (locks.Databases.LockRefused())
      StartNotices().push_back(Format(LoadStr(StrRootRefusesLocks).c_str(), root.c_str(), SystemErrorText(why).c_str()));
    else
      StartNotices().push_back(Format(LoadStr(StrRootLockNotMade).c_str(), root.c_str(), file.c_str(),
                                      SystemErrorText(why).c_str(), root.c_str()));
  }
  // 6.
  Application->SetTitle(title);
  return true;
}

void RequestProgramEnd() {
  endRequested = true;
  // The engine sends nothing more and leaves the wait under way: the
  // goodbye is the next thing on the line.
  if (ConfController) ConfController->AskEnd();
  // A copy under its progress window stops as its Avbryt stops it.
  EndFileOperations();
  // Sticky: every modal loop, message box and dialog ends now, and none that
  // opens later waits for an answer.
  Application->Terminate();
}

bool ProgramEndRequested() { return endRequested; }

namespace {
// The start runs no events: a request to end may still wait to be handled.
bool EndAskedDuringStart() { return ProgramEndRequested() || EndSessionPending(); }
}  // namespace

void CreateProgramForms(const std::function<void()>& sessionOpened) {
  // 8. The windows and data modules in their order.
  Application->CreateForm(MainForm);
  // Errors the layer raises (a text that is no number, no time) reach the
  // operator in the program's own message box.
  Application->OnException = [](TObject*, const Exception& e) { ShowMainMessage(e.Message(), 5, 0, 0); };
  if (sessionOpened) sessionOpened();
  // What the start checks found, now that the program's message box exists
  // (and the splash goes, as for every message of the start).
  ShowStartNotices();

  DM1 = new TDM1(Application);
  DM1->Folders = &MainForm->Folders();
  DM1->ShowError = [](const String& text) { ShowMainMessage(text, 5, 0, 0); };
  DM1->ShowMessageBox = [](const String& text, int icon, int buttons, int def) {
    return ShowMainMessage(text, icon, buttons, def);
  };
  DM1->ConferenceState = [] { return MainForm ? static_cast<int>(MainForm->ConferenceState.load()) : 0; };
  DM1->PrinterCount = [] { return MainForm ? static_cast<int>(MainForm->Printers()) : 0; };
  DM1->SplashStep = [] { AdvanceStartupProgress(); };
  // The start runs no events while it keeps a leftover log: the end waiting
  // to be run is asked for too.
  DM1->EndAsked = EndAskedDuringStart;
  // Its creation opens the tables; why they did not open is kept for the
  // commands that need them.
  MainForm->OpenDatabaseTables([] { DM1->DataModuleCreate(); });
  // The end asked while the start ran (the keep of a leftover log stops for
  // it): the windows still to come are not made, and the goodbye follows.
  if (EndAskedDuringStart()) return;

  DM2 = new TDM2(Application);
  DM2->DatabaseRoot = MainForm->DatabaseRoot;
  DM2->AppDir = MainForm->AppDir;
  DM2->ViewList = &MainForm->ViewList;
  DM2->SelectedViewID = &MainForm->SelectedViewID;
  DM2->DefaultViewName = MainForm->DefaultViewName;
  DM2->SplashStep = [] { AdvanceStartupProgress(); };
  DM2->ShowMessageBox = DM1->ShowMessageBox;
  DM2->DataModuleCreate();

  DM3 = new TDM3(Application);
  DM3->DatabaseRoot = MainForm->DatabaseRoot;
  DM3->AppDir = MainForm->AppDir;
  DM3->SplashStep = [] { AdvanceStartupProgress(); };
  DM3->DataModuleCreate();

  CreateCameraSettingsWindow();
  SeatInfo().Cameras = CameraSettingForm;
  SeatInfo().AfterRebuild = [] {
    if (MainForm) MainForm->UpdateTestDelegateUnitsMenu();
  };
  CameraNotifyTarget = SynchMethod<&TMainForm::CameraNotify>(MainForm);
  PlugDelegateEditor();
  CreateDelegateEditor();
  // Its creation builds the first seat snapshot.
  PlugSeatingEditor();
  CreateSeatingEditor();
  Application->CreateForm(EditAgendaForm);
  PlugPrimaryDisplay();
  CreatePrimaryDisplay();
  PlugPrimaryVoteDisplay();
  PlugDisplayConfiguration();
  PlugToolWindows();
  CreateBatteryWindow();

  // The reports' failures reach the operator, and they print through the
  // main window's print dialog.
  ReportServices().ShowError = [](const String& text) { ShowMainMessage(text, 5, 0, 0); };
  ReportServices().RunPrintDialog = [] { return MainForm && ExecuteReportPrintDialog(*MainForm->PrintDialog); };
  ConferenceDashForm = new TConferenceDashForm(Application);
  PlugConferenceWindow(*DM1);
  Configure = new TConfigure(Application);
  PlugSettingsDialog();
  PlugDatabaseManager(*MainForm);
  PlugDelegateUnitTest();
  ManageDatabaseForm = new TManageDatabaseForm(Application);
  // Its creation switches the call queue's 500 ms tick on.
  PlugRollCall();
  RollCallDashForm = new TRollCallDashForm(Application);
  // A roll call that the last run never ended gives its seats back.
  RestoreInterruptedRollCall();
  CreateSettingsToolWindows();
  CreateVoteWindow();
}

void FreeProgramForms() {
  // The main window is freed by its closing, what remains goes now.
  delete RollCallDashForm;
  RollCallDashForm = nullptr;
  delete ManageDatabaseForm;
  ManageDatabaseForm = nullptr;
  delete Configure;
  Configure = nullptr;
  delete VoteDashForm;
  VoteDashForm = nullptr;
  delete ConferenceDashForm;
  ConferenceDashForm = nullptr;
  FreePrimaryDisplay();
  // The engine reaches the tool windows and the camera window: it stops
  // before they go. They store their places as they go, so everything the
  // end stores is written before the main window's goodbye.
  if (MainForm) MainForm->StopEngineAndCallQueue();
  FreeToolWindows();
  FreeCameraSettingsWindow();
  FreeDelegateEditor();
  delete EditAgendaForm;
  FreeSeatingEditor();
  delete MainForm;
  delete DM3;
  delete DM2;
  delete DM1;
}

int RunProgram(int argc, char** argv) {
  const DWORD started = GetTickCount();
  if (!DisplayAvailable()) {
    std::fprintf(stderr,
                 "No display to show the program on; run it under a virtual display: "
                 "xvfb-run -a bash scripts/run.sh\n");
    return 1;
  }
  // 1. The call queue's lock exists from the start (a static object).
  Application->Initialize(&argc, argv);
  // The end of the desktop session ends the program in order from here on,
  // also while it starts.
  SetEndSessionHandler(RequestProgramEnd);
  const String title = "Vorlan Control";
  TStartLocks locks;
  if (!RunStartChecks(locks, title)) {
    SetEndSessionHandler(nullptr);
    return 0;
  }
  if (Application->Terminated()) {
    // Ended before a window or the central unit was touched.
    SetEndSessionHandler(nullptr);
    CloseSettingsRegistry();
    return 0;
  }

  try {
    // 7. The splash with its 19 parts, painted at once.
    SplashForm = new TSplashForm(Application);
    SplashForm->StartProgramScProgressBar->SetTotalParts(19);
    SplashForm->StartProgramScProgressBar->SetPartsComplete(0);
    SplashForm->Show();
    SplashForm->Repaint();
    Application->Tag = 1;

    // 8. The windows and data modules in their order.
    SettingsSavedOnce defaults;
    CreateProgramForms([started] {
      if (ReportTimes())
        std::fprintf(stderr, "session %d %lu\n", MainForm->CentralUnitStatus,
                     static_cast<unsigned long>(GetTickCount() - started));
    });

    defaults.End();
    // 9.
    if (ReportTimes()) {
      MainForm->OnPaint = [started](TObject*) {
        static bool once = false;
        if (once) return;
        once = true;
        std::fprintf(stderr, "shown %lu\n", static_cast<unsigned long>(GetTickCount() - started));
      };
    }
    // An end asked during the start is handled now: the main window is not
    // shown, and the run ends at once.
    if (EndAskedDuringStart()) RequestProgramEnd();
    Application->Run();
    // Ended from outside: the main window closes as the operator's command
    // would, now that no handler or modal window lies beneath. Where the
    // operator's own closing ran already, it stands.
    if (ProgramEndRequested() && MainForm && !MainForm->Closing) MainForm->EndSession();
  } catch (const Exception& e) {
    Application->ShowException(e);
  }
  // 10. The splash; then what remains, the goodbye to the central unit
  // among it. A second request to end meanwhile changes nothing.
  delete SplashForm;
  SplashForm = nullptr;
  FreeProgramForms();
  SetEndSessionHandler(nullptr);
  CloseSettingsRegistry();
  return 0;
}
