// The program's own start order fills every link and hook that its windows,
// data modules and the engine call through, so that no window is connected
// in its tests alone. A link the start may leave empty is listed with what
// happens without it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cameras/camerasetng.h"
#include "console/ConferenceDash.h"
#include "console/VoteDash.h"
#include "console/config.h"
#include "console/display.h"
#include "database/DataModule2.h"
#include "database/DataModule3.h"
#include "database/QRAttending.h"
#include "database/QRVote.h"
#include "engine/regstri.h"
#include "tests/console/main_fixture.h"
#include "tests/console/program_fixture.h"

namespace {

using mainfixture::MainWindow;

struct Link {
  std::string name;
  bool filled;
};

// Empty in the program on purpose, each with what is done without it.
const std::set<std::string> WithFallback = {
    // Test seams: without them the real dialog runs or the real clock ticks.
    "CameraSettings.RunNewPositionDialog",  // the dialog shown modally
    "DM1.Clock",                            // the system clock
    "DM1.VoteResultWritten",                // nothing to do after each vote text
    "OtherWindows.RunPasswordPrompt",       // the prompt shown modally
    "OtherWindows.RunPrinterSetup",         // the printer dialog's own Execute
    "OtherWindows.VoteWaitStep",            // 10 ms of sleep, then the messages
    "EditSeating.ChosenDelegate",           // the delegate table's current row
    // Defaults of ReportServices() itself, which the start keeps (a test
    // may have emptied them before this one).
    "ReportServices.ReportHeader",          // the settings value ReportHeader
    "ReportServices.RunSaveDialog",         // the dialog's own Execute
    "ReportServices.Wait",                  // Sleep
    "ReportServices.ReadExportDir",         // the settings value ReportExportDir
    "ReportServices.WriteExportDir",        // the same, written
    // Filled by the seat-plan editor while it saves, by the delegate-unit
    // test while its window exists; without them no save progress shows and
    // the test's report is empty.
    "DM2.SaveProgressBegin",
    "DM2.SaveProgressStep",
    "DM2.SaveProgressEnd",
    "UnitTestReportSource",
};

class ProgramLinks : public MainWindow {};

TEST_F(ProgramLinks, TheStartFillsEveryLinkTheWindowsCallThrough) {
  programfixture::StartedProgram program;
  ASSERT_NE(MainForm, nullptr);
  ASSERT_NE(DM1, nullptr);
  const OtherWindowLinks& o = OtherWindows();
  const TConferencePeers& c = ConferencePeers();
  const TReportServices& r = ReportServices();
  const TManageDatabaseLinks& m = ManageDatabaseLinks();
  const ToolWindowLinks& t = ToolWindowMain();
  const std::vector<Link> links = {
      {"OtherWindows.ShowModal", bool(o.ShowModal)},
      {"OtherWindows.SetShown", bool(o.SetShown)},
      {"OtherWindows.Form", bool(o.Form)},
      {"OtherWindows.ReloadEditorColumns", bool(o.ReloadEditorColumns)},
      {"OtherWindows.RebuildSeatInfo", bool(o.RebuildSeatInfo)},
      {"OtherWindows.RunPasswordPrompt", bool(o.RunPasswordPrompt)},
      {"OtherWindows.RunPrinterSetup", bool(o.RunPrinterSetup)},
      {"OtherWindows.RelayoutPrimaryDisplay", bool(o.RelayoutPrimaryDisplay)},
      {"OtherWindows.VoteWaitStep", bool(o.VoteWaitStep)},
      {"ConferencePeers.LoadGreetingImage", bool(c.LoadGreetingImage)},
      {"ConferencePeers.ShowDisplayPage", bool(c.ShowDisplayPage)},
      {"ConferencePeers.ShowMatter", bool(c.ShowMatter)},
      {"ConferencePeers.ResetBatteryTable", bool(c.ResetBatteryTable)},
      {"ConferencePeers.EnableSeatingMenus", bool(c.EnableSeatingMenus)},
      {"ConferencePeers.ShowAgendaEditor", bool(c.ShowAgendaEditor)},
      {"RollCallPeers.SetWelcomeText", bool(RollCallPeers().SetWelcomeText)},
      {"ManageDatabase.Folders", m.Folders != nullptr},
      {"ManageDatabase.FileOperation", m.FileOperation != nullptr},
      {"ManageDatabase.SetSelectedDatabaseIndex", bool(m.SetSelectedDatabaseIndex)},
      {"ManageDatabase.SetDatabasePath", bool(m.SetDatabasePath)},
      {"ManageDatabase.MessageBox", bool(m.MessageBox)},
      {"ManageDatabase.NewNamePrompt", bool(m.NewNamePrompt)},
      {"ManageDatabase.SplashStep", bool(m.SplashStep)},
      {"EditSeating.Snapshot", EditSeatingLinks().Snapshot != nullptr},
      {"EditSeating.CheckMenu", bool(EditSeatingLinks().CheckMenu)},
      {"EditSeating.ChosenDelegate", bool(EditSeatingLinks().ChosenDelegate)},
      {"EditDelegate.SetMenuChecked", bool(EditDelegateLinks().SetMenuChecked)},
      {"EditDelegate.RebuildSeatInfo", bool(EditDelegateLinks().RebuildSeatInfo)},
      {"ReportServices.ReportHeader", bool(r.ReportHeader)},
      {"ReportServices.ShowError", bool(r.ShowError)},
      {"ReportServices.RunPrintDialog", bool(r.RunPrintDialog)},
      {"ReportServices.RunSaveDialog", bool(r.RunSaveDialog)},
      {"ReportServices.ShowPrintProgress", bool(r.ShowPrintProgress)},
      {"ReportServices.FreePrintProgress", bool(r.FreePrintProgress)},
      {"ReportServices.RefreshPrintProgress", bool(r.RefreshPrintProgress)},
      {"ReportServices.Wait", bool(r.Wait)},
      {"ReportServices.ReadExportDir", bool(r.ReadExportDir)},
      {"ReportServices.WriteExportDir", bool(r.WriteExportDir)},
      {"ToolWindows.AdvanceStartupProgress", bool(t.AdvanceStartupProgress)},
      {"ToolWindows.ShownFlag", bool(t.ShownFlag)},
      {"ToolWindows.SetShownFlag", bool(t.SetShownFlag)},
      {"ToolWindows.MainClosing", bool(t.MainClosing)},
      {"ToolWindows.UncheckMenu", bool(t.UncheckMenu)},
      {"ToolWindows.RunCommand", bool(t.RunCommand)},
      {"ToolWindows.Guarded", bool(t.Guarded)},
      {"ToolWindows.FormatSeconds", bool(t.FormatSeconds)},
      {"ToolWindows.ParseTimeText", bool(t.ParseTimeText)},
      {"ToolWindows.Message", bool(t.Message)},
      {"VoteReportSource.Values", bool(VoteReportSource().Values)},
      {"AttendanceReport.StartTime", bool(AttendanceReportSource().StartTime)},
      {"AttendanceReport.StopTime", bool(AttendanceReportSource().StopTime)},
      {"AttendanceReport.ConferenceMinutes", bool(AttendanceReportSource().ConferenceMinutes)},
      {"AttendanceReport.FeeMethod", bool(AttendanceReportSource().FeeMethod)},
      {"AttendanceReport.FeeCache", bool(AttendanceReportSource().FeeCache)},
      {"UnitTestReportSource", bool(UnitTestReportSource())},
      {"SeatInfo.Cameras", SeatInfo().Cameras != nullptr},
      {"SeatInfo.AfterRebuild", bool(SeatInfo().AfterRebuild)},
      {"CameraNotifyTarget", CameraNotifyTarget.Object != nullptr},
      {"DM1.Folders", DM1->Folders != nullptr},
      {"DM1.ShowError", bool(DM1->ShowError)},
      {"DM1.ShowMessageBox", bool(DM1->ShowMessageBox)},
      {"DM1.SplashStep", bool(DM1->SplashStep)},
      {"DM1.ConferenceState", bool(DM1->ConferenceState)},
      {"DM1.CurrentTimeText", bool(DM1->CurrentTimeText)},
      {"DM1.PrinterCount", bool(DM1->PrinterCount)},
      {"DM1.CurrentProgress", bool(DM1->CurrentProgress)},
      {"DM1.NewProgress", bool(DM1->NewProgress)},
      {"DM1.Clock", bool(DM1->Clock)},
      {"DM1.VoteResultWritten", bool(DM1->VoteResultWritten)},
      {"DM1.DelegateEditor", DM1->DelegateEditor != nullptr},
      {"DM1.SeatingEditor", DM1->SeatingEditor != nullptr},
      {"DM2.SplashStep", bool(DM2->SplashStep)},
      {"DM2.SaveProgressBegin", bool(DM2->SaveProgressBegin)},
      {"DM2.SaveProgressStep", bool(DM2->SaveProgressStep)},
      {"DM2.SaveProgressEnd", bool(DM2->SaveProgressEnd)},
      {"DM3.SplashStep", bool(DM3->SplashStep)},
      {"ConferenceDash.Clock", bool(ConferenceDashForm->Clock)},
      {"ConferenceDash.RunTimePrompt", bool(ConferenceDashForm->RunTimePrompt)},
      {"VoteDash.Pause", bool(VoteDashForm->Pause)},
      {"Configure.RunSoundFileDialog", bool(Configure->RunSoundFileDialog)},
      {"CameraSettings.ShowMessage", bool(CameraSettingForm->ShowMessage)},
      {"CameraSettings.ShowFailure", bool(CameraSettingForm->ShowFailure)},
      {"CameraSettings.RunNewPositionDialog", bool(CameraSettingForm->RunNewPositionDialog)},
      {"CameraSettings.ConferenceState", bool(CameraSettingForm->ConferenceState)},
      {"CameraSettings.UncheckMenu", bool(CameraSettingForm->UncheckMenu)},
      {"CameraSettings.SplashStep", bool(CameraSettingForm->SplashStep)},
      {"CameraSettings.Pause", bool(CameraSettingForm->Pause)},
  };
  std::vector<std::string> gaps;
  for (const Link& l : links)
    if (!l.filled && !WithFallback.count(l.name)) gaps.push_back(l.name);
  EXPECT_TRUE(gaps.empty()) << ::testing::PrintToString(gaps);

  // Every window the main window brings into view from its buttons answers
  // through the chain of links that the windows' units plug in.
  for (OtherWindow w : {OtherWindow::RollCall, OtherWindow::VoteWindow, OtherWindow::CameraSettings,
                        OtherWindow::DelegateEditor, OtherWindow::SeatingEditor, OtherWindow::PrimaryDisplay,
                        OtherWindow::StatusBox, OtherWindow::CentralUnitSettings, OtherWindow::DelegateUnitSettings,
                        OtherWindow::BatteryStatus})
    EXPECT_NE(o.Form(w), nullptr) << static_cast<int>(w);
}

}  // namespace
