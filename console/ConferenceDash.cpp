/*
 * Takes a conference from idle to running to stopped and back, with the current stage held in the
 * main window's ConferenceState. The start and stop handlers first ask for a clock time, store it,
 * and then call BeginConference or EndConference, which write that time into the attendance log
 * for the seats marked present. EndConference also leaves the delegate table marked, filtered and
 * sorted for the reports, and FormCloseQuery undoes this before ResetConference returns everything
 * to idle. Displays and editors are reached through the optional hooks in ConferencePeers, so a
 * missing window only skips its step. In the other direction, PlugConferenceWindow lets the data
 * module and the reports read the times and the progress window.
 */
#include "console/ConferenceDash.h"

#include <cmath>
#include <exception>
#include <memory>

#include "cameras/camerasetng.h"
#include "console/DialogPromptTime.h"
#include "console/PrintProgress.h"
#include "console/ProgressBar.h"
#include "console/main.h"
#include "console/splash.h"
#include "controls/ec/ecregister.h"
#include "controls/ec/ectmedit.h"
#include "controls/sc/ScMenuBtn.h"
#include "database/DataModule1.h"
#include "database/EditAgenda.h"
#include "database/QRAttending.h"
#include "database/QRFee.h"
#include "database/QRFrame.h"
#include "engine/confcont.h"
#include "engine/regstri.h"
#include "platform/runtime/formfile.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/system.h"
#include "platform/runtime/typinfo.h"

TConferenceDashForm* ConferenceDashForm = nullptr;

namespace {

// Texts of the window.
constexpr int StrConfDashStart = 1000, StrConfDashStartHint = 1001, StrConfDashNext = 1002, StrConfDashNextHint = 1003;
constexpr int StrPause = 1006, StrPauseHint = 1007, StrStop = 1008, StrStopHint = 1009;
constexpr int StrConfDashMatter = 1010, StrConfDashMatterHint = 1011, StrConfDashEditAgenda = 1012, StrConfDashEditAgendaHint = 1013;
constexpr int StrConfDashStopQuestion = 1014, StrConfDashOrder = 1015, StrConfDashOrderHint = 1016, StrStartQuestion = 1017;
constexpr int StrConfDashStarted = 1018, StrStopped = 1019;
constexpr int StrModeNone = 1020, StrModeRunning = 1021, StrModePaused = 1022, StrModeEnded = 1023;
constexpr int StrConfDashCaption = 1030, StrConfDashPrint = 1031, StrConfDashExport = 1032, StrPrintPresence = 1033, StrPrintFee = 1034;
constexpr int StrExportPresenceRTF = 1035, StrExportFeeRTF = 1036, StrNotSaved = 1037;
constexpr int StrExportFeeXLS = 1038, StrExportPresenceXLS = 1039, StrConfDashClose = 1040;
constexpr int StrGreetingFailed = 1041, StrExportStopped = 1042;
constexpr int StrConfDashUpdatingDatabase = 66;
constexpr int StrPresentText = 11200;
constexpr int StrExportPresenceTitle = 12506, StrExportFeeTitle = 12706;


// Pausing has no value here, because ShowPaused changes only the status text and a paused
// conference still counts as running.
constexpr BYTE StateIdle = 0, ConfDashStateRunning = 1, ConfDashStateStopped = 3;
constexpr int StatusPanelMode = 4;

// The quoted names tie the form description to the members, so a renamed field or handler must
// keep its string in step with that description.
const TRegisterClass<TConferenceDashForm, TForm> regConfDash("TConferenceDashForm", {
    Field("StartConferenceButton", &TConferenceDashForm::StartConferenceButton),
    Field("StopConferenceButton", &TConferenceDashForm::StopConferenceButton),
    Field("PauseConferenceButton", &TConferenceDashForm::PauseConferenceButton),
    Field("StartTimeCaptionLabel", &TConferenceDashForm::StartTimeCaptionLabel),
    Field("StopTimeCaptionLabel", &TConferenceDashForm::StopTimeCaptionLabel),
    Field("StartTimeEdit", &TConferenceDashForm::StartTimeEdit),
    Field("StopTimeEdit", &TConferenceDashForm::StopTimeEdit),
    Field("MatterOrderLabel", &TConferenceDashForm::MatterOrderLabel),
    Field("MatterOrderEdit", &TConferenceDashForm::MatterOrderEdit),
    Field("MatterLabel", &TConferenceDashForm::MatterLabel),
    Field("MatterEdit", &TConferenceDashForm::MatterEdit),
    Field("NextMatterButton", &TConferenceDashForm::NextMatterButton),
    Field("EditAgendaButton", &TConferenceDashForm::EditAgendaButton),
    Field("PrintScMenuButton", &TConferenceDashForm::PrintScMenuButton),
    Field("ExportScMenuButton", &TConferenceDashForm::ExportScMenuButton),
    Field("PrintPopupMenu", &TConferenceDashForm::PrintPopupMenu),
    Field("PrintPresencePopupMenu", &TConferenceDashForm::PrintPresencePopupMenu),
    Field("PrintFeePopupMenu", &TConferenceDashForm::PrintFeePopupMenu),
    Field("ExportPopupMenu", &TConferenceDashForm::ExportPopupMenu),
    Field("ExportPresenceAsRTFPopupMenu", &TConferenceDashForm::ExportPresenceAsRTFPopupMenu),
    Field("ExportPresenceAsExcelPopupMenu", &TConferenceDashForm::ExportPresenceAsExcelPopupMenu),
    Field("ExportFeeAsRTFPopupMenu", &TConferenceDashForm::ExportFeeAsRTFPopupMenu),
    Field("ExportFeeAsExcelPopupMenu", &TConferenceDashForm::ExportFeeAsExcelPopupMenu),
    Field("CloseButton", &TConferenceDashForm::CloseButton),
    Field("SaveDialog", &TConferenceDashForm::SaveDialog),
    Handler("FormCreate", &TConferenceDashForm::FormCreate),
    Handler("FormShow", &TConferenceDashForm::FormShow),
    Handler("FormHide", &TConferenceDashForm::FormHide),
    Handler("FormCloseQuery", &TConferenceDashForm::FormCloseQuery),
    Handler("StartConferenceButtonClick", &TConferenceDashForm::StartConferenceButtonClick),
    Handler("StopConferenceButtonClick", &TConferenceDashForm::StopConferenceButtonClick),
    Handler("PauseConferenceButtonClick", &TConferenceDashForm::PauseConferenceButtonClick),
    Handler("MatterEditKeyDown", &TConferenceDashForm::MatterEditKeyDown),
    Handler("MatterEditChange", &TConferenceDashForm::MatterEditChange),
    Handler("EditAgendaButtonClick", &TConferenceDashForm::EditAgendaButtonClick),
    Handler("NextMatterButtonClick", &TConferenceDashForm::NextMatterButtonClick),
    Handler("CloseButtonClick", &TConferenceDashForm::CloseButtonClick),
    Handler("PrintPresencePopupMenuClick", &TConferenceDashForm::PrintPresencePopupMenuClick),
    Handler("PrintFeePopupMenuClick", &TConferenceDashForm::PrintFeePopupMenuClick),
    Handler("ExportPresenceAsRTFPopupMenuClick", &TConferenceDashForm::ExportPresenceAsRTFPopupMenuClick),
    Handler("ExportPresenceAsExcelPopupMenuClick", &TConferenceDashForm::ExportPresenceAsExcelPopupMenuClick),
    Handler("ExportFeeAsRTFPopupMenuClick", &TConferenceDashForm::ExportFeeAsRTFPopupMenuClick),
    Handler("ExportFeeAsExcelPopupMenuClick", &TConferenceDashForm::ExportFeeAsExcelPopupMenuClick),
});

// Accepts null, so a caller can pass a main window's control or menu item without testing it
// first. The overload below does the same for menu items, which are not controls.
void ConfDashEnable(TControl* c, bool on) {
  if (c) c->SetEnabled(on);
}
void ConfDashEnable(TMenuItem* m, bool on) {
  if (m) m->SetEnabled(on);
}

// A data set's controls off for a walk, on again however it ends: left off,
// the seating editor would go on showing the seats as they were.
class ControlsOff {
public:
  // Holds only a reference, so the data set must outlive the guard. Copying is forbidden because a
  // second destructor would call EnableControls twice for one DisableControls.
  explicit ControlsOff(TDataSet& ds) : ds_(ds) { ds_.DisableControls(); }
  ~ControlsOff() { ds_.EnableControls(); }
  ControlsOff(const ControlsOff&) = delete;
  ControlsOff& operator=(const ControlsOff&) = delete;

private:
  TDataSet& ds_;
};

// The text a present seat carries in its Present column.
String ConfDashPresentText() {
  // The walks compare this text for equality with the Present column, so the seating editor's own
  // wording comes first and the string resource serves only while there is no editor.
  if (DM1 && DM1->SeatingEditor) return DM1->SeatingEditor->PresentText;
  return LoadStr(StrPresentText);
}

// The data module's long walks step the program's one progress window.
class ProgressWindow : public TDataProgress {
public:
  // A wrapper made this way only borrows the window. Just those from New set owned_ and delete the
  // form at their end.
  explicit ProgressWindow(TProgressBarForm* form) : form_(form) {}
  ~ProgressWindow() override {
    // The global is compared before deleting: if the progress window has been replaced or cleared
    // meanwhile, form_ may already be gone and must not be touched.
    if (owned_ && ProgressBarForm == form_) delete form_;
  }
  // Puts the new form in the global ProgressBarForm first, because Alive and the destructor both
  // recognise the window by that pointer.
  static std::unique_ptr<TDataProgress> New(TComponent* owner) {
    ProgressBarForm = new TProgressBarForm(owner);
    auto p = std::make_unique<ProgressWindow>(ProgressBarForm);
    p->owned_ = true;
    return p;
  }
  void SetMax(int max) override {
    if (Alive()) form_->ProgressBar->SetTotalParts(max);
  }
  void SetCaption(const String& caption) override {
    if (Alive()) form_->SetCaption(caption);
  }
  void Show() override {
    if (Alive()) form_->Show();
  }
  void StepIt() override {
    if (Alive()) form_->ProgressBar->IncPartsByOne();
  }

private:
  // Compares pointers without dereferencing form_, so a step that arrives after the window was
  // closed or replaced does nothing instead of reaching a dead form.
  bool Alive() const { return form_ && ProgressBarForm == form_; }
  TProgressBarForm* form_;
  bool owned_ = false;
};

}  // namespace

// One shared instance, built on the first call and returned by reference so that other windows can
// fill in their hooks. Only ShowAgendaEditor has a default; the rest start empty, and calling an
// empty std::function throws, which is why callers test a hook before using it.
TConferencePeers& ConferencePeers() {
  static TConferencePeers peers = [] {
    TConferencePeers p;
    // The editor decides about the current matter as it hides.
    p.ShowAgendaEditor = [] {
      // Without an editor the answer is mrNone, which EditAgendaButtonClick does not take as a
      // newly accepted matter.
      if (!EditAgendaForm) return static_cast<int>(mrNone);
      EditAgendaForm->ShowModal();
      return static_cast<int>(EditAgendaForm->ModalResult());
    };
    return p;
  }();
  return peers;
}

// The hooks capture nothing and look up the global windows at each call. They can therefore be
// plugged in before the conference window exists, and they answer with empty text or zero while it
// does not.
void PlugConferenceWindow(TDM1& dm) {
  dm.CurrentTimeText = [] { return ConferenceDashForm ? ConferenceDashForm->CurrentTimeText() : String(); };
  dm.CurrentProgress = []() -> TDataProgress* {
    // The static pointer keeps ownership: the caller must not delete the result and may use it
    // only until the next call replaces it. Replacing it leaves the window open, since this
    // wrapper is a borrowing one.
    static std::unique_ptr<ProgressWindow> current;
    if (!ProgressBarForm) return nullptr;
    current = std::make_unique<ProgressWindow>(ProgressBarForm);
    return current.get();
  };
  dm.NewProgress = [] { return ProgressWindow::New(ConferenceDashForm); };
  TAttendanceReportSource& source = AttendanceReportSource();
  source.StartTime = [] { return ConferenceDashForm ? ConferenceDashForm->StartTime : TDateTime(0); };
  source.StopTime = [] { return ConferenceDashForm ? ConferenceDashForm->StopTime : TDateTime(0); };
  source.ConferenceMinutes = [] { return ConferenceDashForm ? ConferenceDashForm->ConferenceMinutes : 0u; };
  source.FeeMethod = [] { return MainForm ? static_cast<int>(MainForm->FeeMethod) : 0; };
}

TConferenceDashForm::TConferenceDashForm(TComponent* AOwner) : TForm(AOwner) {
  // The form description holds time edits and menu buttons from these two libraries, so their
  // classes must be registered before ReadComponentRes creates the components.
  RegisterEcLibrary();
  RegisterScClasses();
  Clock = [] {
    // Keeps only the fraction of the day: a date value of 45000.375 becomes 0.375, which is 09:00.
    const TDateTime now = Now();
    return now - std::floor(now);
  };
  RunTimePrompt = [](TDialogPromptTimeForm& prompt) { return prompt.ShowModal(); };
  ReadComponentRes(this);
  AfterConstruction();
}

// ---------------------------------------------------------------- creation

void TConferenceDashForm::FormCreate(TObject*) {
  // Stays true until the end so that the ResetConference call below reaches SwitchCommands with
  // Creating set, which leaves the roll call items as the main window has them.
  Creating = true;
  // The form's present position is the default, so without a stored value the window stays where
  // the description puts it.
  SetLeft(ReadRegistryInteger(regstri::ConferenceDashFormLeft, Left()));
  SetTop(ReadRegistryInteger(regstri::ConferenceDashFormTop, Top()));

  SetCaption(LoadStr(StrConfDashCaption));
  StartConferenceButton->SetCaption(LoadStr(StrConfDashStart));
  StartConferenceButton->SetHint(LoadStr(StrConfDashStartHint));
  NextMatterButton->SetCaption(LoadStr(StrConfDashNext));
  NextMatterButton->SetHint(LoadStr(StrConfDashNextHint));
  PauseConferenceButton->SetCaption(LoadStr(StrPause));
  PauseConferenceButton->SetHint(LoadStr(StrPauseHint));
  StopConferenceButton->SetCaption(LoadStr(StrStop));
  StopConferenceButton->SetHint(LoadStr(StrStopHint));
  MatterLabel->SetCaption(LoadStr(StrConfDashMatter));
  MatterEdit->SetHint(LoadStr(StrConfDashMatterHint));
  MatterOrderLabel->SetCaption(LoadStr(StrConfDashOrder));
  MatterOrderEdit->SetHint(LoadStr(StrConfDashOrderHint));
  // The order label stands centred over its edit.
  MatterOrderLabel->SetLeft(MatterOrderEdit->Left() + (MatterOrderEdit->Width() - MatterOrderLabel->Width()) / 2);
  StartTimeCaptionLabel->SetCaption(LoadStr(StrConfDashStarted));
  StopTimeCaptionLabel->SetCaption(LoadStr(StrStopped));
  EditAgendaButton->SetCaption(LoadStr(StrConfDashEditAgenda));
  EditAgendaButton->SetHint(LoadStr(StrConfDashEditAgendaHint));
  PrintScMenuButton->SetCaption(LoadStr(StrConfDashPrint));
  ExportScMenuButton->SetCaption(LoadStr(StrConfDashExport));
  PrintPresencePopupMenu->SetCaption(LoadStr(StrPrintPresence));
  PrintFeePopupMenu->SetCaption(LoadStr(StrPrintFee));
  ExportPresenceAsRTFPopupMenu->SetCaption(LoadStr(StrExportPresenceRTF));
  ExportFeeAsRTFPopupMenu->SetCaption(LoadStr(StrExportFeeRTF));
  ExportFeeAsExcelPopupMenu->SetCaption(LoadStr(StrExportFeeXLS));
  ExportPresenceAsExcelPopupMenu->SetCaption(LoadStr(StrExportPresenceXLS));
  CloseButton->SetCaption(LoadStr(StrConfDashClose));
  StartTimeEdit->SetReadOnly(true);
  StopTimeEdit->SetReadOnly(true);
  MatterOrderEdit->SetReadOnly(true);
  SaveDialog->Options = OpenOption(ofOverwritePrompt) | OpenOption(ofHideReadOnly) | OpenOption(ofEnableSizing);

  ResetConference();
  AdvanceStartupProgress();
  Creating = false;
}

// ---------------------------------------------------------------- time

TDateTime TConferenceDashForm::ClockTime() const { return Clock(); }

// Uses the same LogTimeText as the start and stop entries, so the rows of the attendance log share
// one time format.
String TConferenceDashForm::CurrentTimeText() { return LogTimeText(ClockTime()); }

// The leading :: selects the free function. Without it the member would call itself without end;
// FormatMinutes below has the same need.
std::uint32_t TConferenceDashForm::MinutesOfDay(TDateTime time) { return ::MinutesOfDay(time); }

void TConferenceDashForm::FormatMinutes(std::uint32_t minutes, String& text) { text = ::FormatMinutes(minutes); }

// On cancel, returns false and leaves chosen untouched. The result is a time of day without a
// date, from 0 up to but not including 1.
bool TConferenceDashForm::PromptTime(int messageId, TDateTime& chosen) {
  std::unique_ptr<TDialogPromptTimeForm> prompt(new TDialogPromptTimeForm(this));
  prompt->SetCaption(Application->Title());
  prompt->MessageLabel->SetCaption(LoadStr(messageId));
  if (RunTimePrompt(*prompt) != mrOk) return false;
  // A disabled edit means the current time is wanted. The clock is read after the prompt closes,
  // so the time is that of the confirmation and not of the opening.
  if (prompt->TimeEdit->Enabled()) {
    const TDateTime t = prompt->TimeEdit->GetTime();
    chosen = t - std::floor(t);
  } else {
    chosen = ClockTime();
  }
  return true;
}

// ---------------------------------------------------------------- the peers

void TConferenceDashForm::SetConferenceStatus(int stringId) {
  if (MainForm) MainForm->EngineSide().SetStatusPanelText(StatusPanelMode, LoadStr(stringId));
}

void TConferenceDashForm::LoadGreeting(bool welcome) {
  const auto& load = ConferencePeers().LoadGreetingImage;
  if (!load) return;
  // A picture that cannot be loaded must not stop the conference's start,
  // stop or reset half-way.
  String reason;
  // A successful load returns from inside the try, so only a caught failure reaches the message
  // below. The reason is copied out first, which lets the message box run after the handler has
  // ended.
  try {
    load(welcome);
    return;
  } catch (const Exception& e) {
    reason = e.Message();
  } catch (const std::exception& e) {
    reason = e.what();
  }
  ShowMainMessage(Format(LoadStr(StrGreetingFailed).c_str(), reason.c_str()), mainmessage::IconWarning, mainmessage::ButtonsOK, 0);
}

void TConferenceDashForm::ShowMatterOnDisplay(const String& text) {
  if (ConferencePeers().ShowMatter) ConferencePeers().ShowMatter(text);
}

// ---------------------------------------------------------------- the states

void TConferenceDashForm::SwitchCommands(bool running) {
  // Both callers set ConferenceState before coming here, so main window code run from this method
  // finds the new state in place. The vote commands follow running directly; the roll call,
  // display setup and database commands follow its opposite.
  if (MainForm) {
    TMainForm& m = *MainForm;
    // The roll call's items are the main window's own business at start.
    if (running || !Creating) {
      ConfDashEnable(m.ControlRollCallMenu, !running);
      ConfDashEnable(m.ShowRollCallButton, !running);
    }
    ConfDashEnable(m.ControlVoteMenu, running);
    ConfDashEnable(m.ShowVoteControllerButton, running);
    ConfDashEnable(m.ConfigureMainDisplayMenu, !running);
    m.UpdateTestDelegateUnitsMenu();
    ConfDashEnable(m.ManageDatabaseMenu, !running);
  }
  if (ConferencePeers().EnableSeatingMenus) ConferencePeers().EnableSeatingMenus(!running);
}

void TConferenceDashForm::ResetConference() {
  // 1.
  if (MainForm) MainForm->ConferenceState = StateIdle;
  if (DM1) DM1->ClearDelegateLog();
  // 2.
  ConfDashEnable(EditAgendaButton, true);
  ConfDashEnable(StartConferenceButton, true);
  ConfDashEnable(NextMatterButton, false);
  ConfDashEnable(StopConferenceButton, false);
  ConfDashEnable(PrintScMenuButton, false);
  ConfDashEnable(ExportScMenuButton, false);
  // 3., 4.
  SwitchCommands(false);
  // 5.
  MatterEdit->SetEnabled(false);
  // Only the shown times are blanked. StartTime, StopTime and ConferenceMinutes keep their last
  // values until the next start and stop overwrite them.
  StartTimeEdit->SetText("");
  StopTimeEdit->SetText("");
  if (MainForm) MainForm->VoteCounter = 0;
  // Clears the marks of the finished conference, so the next one must export its own attendance
  // before it can be closed without a question.
  AttendanceExported = FeeExported = false;
  // 6.
  SetConferenceStatus(StrModeNone);
  LoadGreeting(true);
}

void TConferenceDashForm::BeginConference() {
  // 1.
  if (MainForm) MainForm->ConferenceState = ConfDashStateRunning;
  // 2.
  StartConferenceButton->SetEnabled(false);
  NextMatterButton->SetEnabled(true);
  StopConferenceButton->SetEnabled(true);
  // 3.
  SwitchCommands(true);
  // 4.
  MatterEdit->SetEnabled(true);
  MatterOrderEdit->SetEnabled(true);
  // Goes to the first matter whatever row the agenda editor left current. An inactive table is
  // skipped, since ShowCurrentMatter reads its fields without a test.
  if (DM1 && DM1->AgendaTable->Active()) {
    DM1->AgendaTable->First();
    ShowCurrentMatter();
  }
  // 5. Every present seat arrives at the start time.
  if (DM1 && DM1->SeatingTable->Active()) {
    TTable& seats = *DM1->SeatingTable;
    const String present = ConfDashPresentText();
    // Worked out once before the walk, so all arrivals carry the same text however long the walk
    // takes.
    const String time = LogTimeText(StartTime);
    ControlsOff off(seats);
    for (seats.First(); !seats.Eof(); seats.Next())
      if (seats.FieldByName("Present")->AsString() == present)
        DM1->LogArrived(seats.FieldByName("DelegateID")->Value(),
                        static_cast<std::int32_t>(seats.FieldByName("SeatNumber")->AsInteger()), time);
  }
  // 6.
  if (ConferencePeers().ShowDisplayPage) ConferencePeers().ShowDisplayPage(0);
  SetConferenceStatus(StrModeRunning);
  // 7.
  if (CameraSettingForm) CameraSettingForm->StartCameraSystem();
}

void TConferenceDashForm::WaitForFreeChannels() {
  // Gives the channels about five seconds to become free, then goes on regardless. The wait polls
  // every 10 ms and handles messages in between, so other handlers can run while ConferenceState
  // still says running.
  if (!MainForm) return;
  // Must be cleared each time: after a wait that timed out it is still true and would end the next
  // one at once.
  ChannelWaitOver = false;
  std::unique_ptr<TTimer> timer(new TTimer(nullptr));
  timer->SetInterval(5000);
  // Fires once, since it switches its own timer off. The raw pointer is good for as long as the
  // local unique_ptr holds the timer, which covers the whole loop.
  timer->OnTimer = [this, t = timer.get()](TObject*) {
    t->SetEnabled(false);
    ChannelWaitOver = true;
  };
  timer->SetEnabled(true);
  while (!MainForm->ChannelsFree() && !ChannelWaitOver) {
    Sleep(10);
    // The timer's event arrives as a message. Without this call ChannelWaitOver would never be
    // set, and channels that stay busy would hold the loop for ever.
    Application->ProcessMessages();
  }
  timer.reset();
}

// Expects StopTime to be set already. The order matters: departures are logged before the
// delegates are collected from the log, the marks are set before the filter that shows them, and
// the stopped state comes last, so FormCloseQuery finds the saved filter and index ready to
// restore.
void TConferenceDashForm::EndConference() {
  // 1.
  if (CameraSettingForm) CameraSettingForm->StopCameraSystem();
  // 2.
  if (ConfController) {
    // This is the engine controller's own reset, not the method of the same name in this window,
    // which runs only when the window closes.
    ConfController->ResetConference();
    ConfController->FreePlatform();
  }
  // 3.
  WaitForFreeChannels();
  if (DM1) {
    TTable& seats = *DM1->SeatingTable;
    TTable& delegates = *DM1->DelegateTable;
    // 4.
    ProgressBarForm = new TProgressBarForm(this);
    ProgressBarForm->SetCaption(LoadStr(StrConfDashUpdatingDatabase));
    // One part for each seat row, present or not, to match the single step at the end of each pass
    // below.
    ProgressBarForm->ProgressBar->SetTotalParts(seats.Active() ? seats.RecordCount() : 0);
    ProgressBarForm->Show();
    // 5. Every present seat departs at the stop time.
    if (seats.Active()) {
      const String present = ConfDashPresentText();
      const String time = LogTimeText(StopTime);
      ControlsOff off(seats);
      for (seats.First(); !seats.Eof(); seats.Next()) {
        if (seats.FieldByName("Present")->AsString() == present)
          DM1->LogDeparted(seats.FieldByName("DelegateID")->Value(),
                           static_cast<std::int32_t>(seats.FieldByName("SeatNumber")->AsInteger()), time);
        if (ProgressBarForm) ProgressBarForm->ProgressBar->IncPartsByOne();
      }
    }
    // 6.
    delegates.DisableControls();
    // The operator's filter setting is remembered and switched off, so that delegates it hides are
    // not missed when the attendees are marked.
    SavedDelegateFilter = delegates.Filtered();
    delegates.SetFiltered(false);
    // The list is a member and still holds the delegates of an earlier conference, so it is
    // emptied before it is filled.
    LoggedDelegates.clear();
    DM1->CollectLoggedDelegates(LoggedDelegates);
    DM1->MarkAttendingDelegates(LoggedDelegates);
    // 7.
    delete ProgressBarForm;
    // Cleared straight after the delete, because the progress wrappers take a matching global
    // pointer as proof that the window still exists.
    ProgressBarForm = nullptr;
    // 8. The table lists exactly the attendees, by last name, for the
    // reports; its controls stay off until the stopped conference is closed.
    SavedDelegateIndex = delegates.IndexName();
    delegates.SetIndexName("byLastName");
    // Set before the filter is switched on, so that the filter selects by the marks from its first
    // pass.
    DM1->FilterMarkedDelegates = true;
    delegates.SetFiltered(true);
  }
  // 9.
  PrintScMenuButton->SetEnabled(MainForm && MainForm->Printers() != 0);
  ExportScMenuButton->SetEnabled(true);
  // 10.
  StopConferenceButton->SetEnabled(false);
  NextMatterButton->SetEnabled(false);
  MatterEdit->SetText("");
  MatterOrderEdit->SetText("");
  MatterEdit->SetEnabled(false);
  EditAgendaButton->SetEnabled(false);
  // A vote now would overwrite the attendance marks the reports read.
  if (MainForm) {
    ConfDashEnable(MainForm->ControlVoteMenu, false);
    ConfDashEnable(MainForm->ShowVoteControllerButton, false);
  }
  // 11.
  LoadGreeting(false);
  if (ConferencePeers().ShowDisplayPage) ConferencePeers().ShowDisplayPage(3);
  SetConferenceStatus(StrModeEnded);
  // 12.
  if (MainForm) MainForm->ConferenceState = ConfDashStateStopped;
}

// Changes only the status panel: the state, the attendance log and the commands stay as in a
// running conference.
void TConferenceDashForm::ShowPaused() { SetConferenceStatus(StrModePaused); }

// ---------------------------------------------------------------- handlers

void TConferenceDashForm::StartConferenceButtonClick(TObject*) {
  TDateTime chosen = 0;
  // Cancelling leaves before anything has changed, so the conference stays idle and the start
  // button can be used again.
  if (!PromptTime(StrStartQuestion, chosen)) return;
  // Must be stored before BeginConference, which writes it into the log as the arrival time of the
  // present seats.
  StartTime = chosen;
  StartTimeEdit->SetTime(StartTime);
  BeginConference();
  if (ConferencePeers().ResetBatteryTable) ConferencePeers().ResetBatteryTable();
}

void TConferenceDashForm::StopConferenceButtonClick(TObject*) {
  TDateTime chosen = 0;
  if (!PromptTime(StrConfDashStopQuestion, chosen)) return;
  StopTime = chosen;
  StopTimeEdit->SetTime(StopTime);
  const std::uint32_t a = MinutesOfDay(StartTime), b = MinutesOfDay(StopTime);
  // A stop earlier in the day than the start is taken as past midnight: from 22:30 (1350) to 01:15
  // (75) gives 75 + 1440 - 1350 = 165 minutes. The test also keeps the unsigned subtraction from
  // wrapping. Equal times give 0, so the length stays below 24 hours.
  ConferenceMinutes = b >= a ? b - a : b + 1440 - a;
  EndConference();
  if (ConferencePeers().ResetBatteryTable) ConferencePeers().ResetBatteryTable();
}

void TConferenceDashForm::PauseConferenceButtonClick(TObject*) { ShowPaused(); }

// Starts afresh at each showing, so FormHide sends the matter to the display only if a key was
// pressed in its edit since then.
void TConferenceDashForm::FormShow(TObject*) { MatterTyped = false; }

void TConferenceDashForm::FormHide(TObject*) {
  if (SettingsRegistry) {
    SettingsRegistry->WriteInteger(regstri::ConferenceDashFormLeft, Left());
    SettingsRegistry->WriteInteger(regstri::ConferenceDashFormTop, Top());
  }
  // Catches a matter that was typed but not confirmed with Return, which would otherwise not reach
  // the display.
  if (MatterTyped) ShowMatterOnDisplay(MatterEdit->Text());
  if (DM1) {
    // Writes out the pending changes of the delegate, log and seating tables whenever the window
    // is hidden, also in the middle of a conference.
    for (TTable* t : {DM1->DelegateTable, DM1->DelegateLogTable, DM1->SeatingTable})
      if (t->Active()) t->FlushBuffers();
  }
}

void TConferenceDashForm::FormCloseQuery(TObject*, bool& CanClose) {
  CanClose = true;
  // An idle or running conference lets the window close with no question and no reset, so a
  // running one goes on behind the closed window.
  if (!MainForm || MainForm->ConferenceState != ConfDashStateStopped) return;
  // Without the attendance report the log is lost when the window closes.
  if (!AttendanceExported &&
      ShowMainMessage(LoadStr(StrNotSaved), mainmessage::IconWarning, mainmessage::ButtonsYesNo, 0) != mainmessage::AnswerYes) {
    // Refusing leaves before the clean-up below, so the marks, filter and order remain and the
    // reports can still be made.
    CanClose = false;
    return;
  }
  if (DM1) {
    DM1->ClearAttendanceMarks();
    // Switched off before the saved filter setting returns. If that setting is on, the table would
    // otherwise still be limited to marked delegates.
    DM1->FilterMarkedDelegates = false;
    TTable& delegates = *DM1->DelegateTable;
    delegates.SetFiltered(SavedDelegateFilter);
    delegates.SetIndexName(SavedDelegateIndex);
    delegates.EnableControls();
  }
  // Sets the state back to idle, so a later close skips this block and does not restore the filter
  // or enable the controls a second time.
  ResetConference();
}

void TConferenceDashForm::CloseButtonClick(TObject*) { Close(); }

// ---------------------------------------------------------------- the matter

void TConferenceDashForm::ShowCurrentMatter() {
  // The caller must have checked that DM1 exists and that the agenda table is active; nothing here
  // tests either.
  TTable& agenda = *DM1->AgendaTable;
  // Both ends at once means the table is empty, and then the two edits are blanked instead of
  // reading fields of no row.
  const bool any = !(agenda.Eof() && agenda.Bof());
  // The number goes in before the matter, because changing MatterEdit runs MatterEditChange, which
  // reads the number for the display text.
  MatterOrderEdit->SetText(any ? agenda.FieldByName("MatterOrderNumber")->AsString() : String());
  MatterEdit->SetText(any ? agenda.FieldByName("Matter")->AsString() : String());
}

void TConferenceDashForm::MatterEditKeyDown(TObject*, WORD& Key, TShiftState) {
  // A matter typed by hand belongs to no agenda row, so its number goes. This happens at any key
  // pressed in the edit, even one that changes no text.
  MatterOrderEdit->SetText("");
  MatterTyped = true;
  if (Key == VK_RETURN) ShowMatterOnDisplay(MatterEdit->Text());
}

void TConferenceDashForm::MatterEditChange(TObject*) {
  // While the operator is typing, half-written text stays off the display; Return or hiding the
  // window sends it. Changes made by code while the focus is elsewhere pass on at once, for
  // example number 3 and matter Budget as "3. Budget" when numbers are shown.
  if (ActiveControl() == MatterEdit) return;
  String text;
  if (MainForm && MainForm->ShowMatterOrder && !MatterOrderEdit->Text().empty())
    text = MatterOrderEdit->Text() + ". ";
  ShowMatterOnDisplay(text + MatterEdit->Text());
}

void TConferenceDashForm::EditAgendaButtonClick(TObject*) {
  // Next may have been switched off at the end of the agenda, and editing may have added matters
  // after that point.
  NextMatterButton->SetEnabled(true);
  const int result = ConferencePeers().ShowAgendaEditor ? ConferencePeers().ShowAgendaEditor() : mrNone;
  const bool running = MainForm && MainForm->ConferenceState == ConfDashStateRunning;
  // During a conference the shown matter changes only when the editor answers mrYes. Otherwise it
  // is refreshed after any answer.
  if ((result == mrYes || !running) && DM1 && DM1->AgendaTable->Active()) ShowCurrentMatter();
}

void TConferenceDashForm::NextMatterButtonClick(TObject*) {
  if (!DM1 || !DM1->AgendaTable->Active()) return;
  TTable& agenda = *DM1->AgendaTable;
  agenda.Next();
  // The end is noticed only by stepping past the last row. With three matters, two clicks show the
  // second and third, and the next click switches the button off and leaves the third on show.
  if (agenda.Eof()) {
    NextMatterButton->SetEnabled(false);
    return;
  }
  ShowCurrentMatter();
}

// ---------------------------------------------------------------- reports

namespace {
// Describes the report for both printing and export, so the two share one choice of report class.
// The report itself is not built here: Create makes it when the job calls for it.
TReportJob ConferenceReportJob(TConferenceDashForm* window, bool fee) {
  TReportJob job;
  job.Window = window;
  job.Owner = window->Owner();
  // The reports switch the attendance log's filter themselves.
  job.Walked = nullptr;
  job.WaitAfter = false;
  // The file a print proposes: "Närvaro" or "Arvode", as the menu names them.
  job.FileName = LoadStr(fee ? 18100 : 12503);
  if (fee)
    job.Create = [](TComponent* owner) -> TQuickRep* { return new TFeeQuickReport(owner); };
  else
    job.Create = [](TComponent* owner) -> TQuickRep* { return new TAttendingQuickReport(owner); };
  return job;
}
}  // namespace

void TConferenceDashForm::PrintReport(bool fee) { PrintReportJob(ConferenceReportJob(this, fee)); }

bool TConferenceDashForm::ExportReport(bool fee, bool excel) {
  const String title = LoadStr(fee ? StrExportFeeTitle : StrExportPresenceTitle);
  auto exportTo = [excel](TQuickRep* report, const String& file) {
    // The cast is unchecked. It holds because both classes that ConferenceReportJob can create are
    // conference reports, and a new report kind there must be one too.
    auto* r = static_cast<TConferenceQuickReport*>(report);
    return excel ? r->ExportToXLS(file) : r->ExportToRTF(file);
  };
  // A failure is reported by the job; an export the operator stopped in the
  // progress window is said here, so that no one takes the file for saved.
  bool stopped = false;
  const bool ok = ExportReportJob(ConferenceReportJob(this, fee), *SaveDialog, title, excel ? rfXLS : rfRTF,
                                  exportTo, false, &stopped);
  if (stopped)
    ShowMainMessage(Format(LoadStr(StrExportStopped).c_str(), SaveDialog->FileName.c_str()), mainmessage::IconWarning,
                    mainmessage::ButtonsOK, 0);
  return ok;
}

// Printing sets no mark, so closing after a print alone still asks about the unsaved attendance.
void TConferenceDashForm::PrintPresencePopupMenuClick(TObject*) { PrintReport(false); }
void TConferenceDashForm::PrintFeePopupMenuClick(TObject*) { PrintReport(true); }

// A failed or cancelled export leaves its mark unset, so closing still asks.
void TConferenceDashForm::ExportPresenceAsRTFPopupMenuClick(TObject*) {
  if (ExportReport(false, false)) AttendanceExported = true;
}
void TConferenceDashForm::ExportPresenceAsExcelPopupMenuClick(TObject*) {
  // Either format counts as saved: one finished RTF or Excel export is enough for FormCloseQuery
  // to stop asking.
  if (ExportReport(false, true)) AttendanceExported = true;
}
void TConferenceDashForm::ExportFeeAsRTFPopupMenuClick(TObject*) {
  // Kept apart from the attendance mark, so exporting only the fees does not silence the question
  // at closing.
  if (ExportReport(true, false)) FeeExported = true;
}
void TConferenceDashForm::ExportFeeAsExcelPopupMenuClick(TObject*) {
  if (ExportReport(true, true)) FeeExported = true;
}
