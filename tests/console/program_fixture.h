#pragma once
// The program's own start order under test: every window and data module
// made and linked as the program makes them, against the simulated central
// unit of the main-window fixture. The links the start fills are put back
// afterwards, so that the next test starts from what it had.
#include "cameras/VISCA_cameracontrol.h"
#include "console/ConferenceDash.h"
#include "console/RollCallDash.h"
#include "console/main.h"
#include "console/mainwindows.h"
#include "console/program.h"
#include "database/DataModule1.h"
#include "database/EditDatabase.h"
#include "database/EditSeating.h"
#include "database/ManageDatabase.h"
#include "database/QRDelegateUnitTest.h"
#include "database/QRFrame.h"
#include "database/SeatSnapshot.h"
#include "engine/toolwindows.h"

namespace programfixture {

class StartedProgram {
public:
  // `sessionOpened` runs as the program's own does, once the main window
  // has begun its session with the unit.
  explicit StartedProgram(const std::function<void()>& sessionOpened = {}) { CreateProgramForms(sessionOpened); }
  ~StartedProgram() {
    FreeProgramForms();
    DM1 = nullptr;
    RollCallDashForm = nullptr;
    OtherWindows() = other_;
    ConferencePeers() = conference_;
    RollCallPeers() = rollCall_;
    ManageDatabaseLinks() = manage_;
    EditSeatingLinks() = seating_;
    EditDelegateLinks() = delegates_;
    ReportServices() = reports_;
    ToolWindowMain() = tools_;
    UnitTestReportSource() = unitTest_;
    SeatInfo().Cameras = nullptr;
    SeatInfo().AfterRebuild = nullptr;
    CameraNotifyTarget = cameraTarget_;
    Application->OnException = nullptr;
  }
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

private:
  OtherWindowLinks other_ = OtherWindows();
  TConferencePeers conference_ = ConferencePeers();
  TRollCallPeers rollCall_ = RollCallPeers();
  TManageDatabaseLinks manage_ = ManageDatabaseLinks();
  TEditSeatingLinks seating_ = EditSeatingLinks();
  TEditDelegateLinks delegates_ = EditDelegateLinks();
  TReportServices reports_ = ReportServices();
  ToolWindowLinks tools_ = ToolWindowMain();
  std::function<TUnitTestReportValues()> unitTest_ = UnitTestReportSource();
  TSynchMethod cameraTarget_ = CameraNotifyTarget;
};

}  // namespace programfixture
