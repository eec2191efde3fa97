#include "console/main.h"

#include <cstdio>

#include <algorithm>
#include <filesystem>

#include "console/OurMessageBox.h"
#include "console/PrintProgress.h"
#include "console/RollCallDash.h"
#include "console/VoteDash.h"
#include "console/splash.h"
#include "controls/ec/ecregister.h"
#include "controls/sc/ScToolbar.h"
#include "database/DataModule1.h"
#include "engine/commthrd.h"
#include "engine/confcont.h"
#include "engine/cusession.h"
#include "engine/regstri.h"
#include "engine/startsettings.h"
#include "platform/runtime/formfile.h"
#include "platform/runtime/strings.h"

TMainForm* MainForm = nullptr;
std::atomic<bool> CentralUnitPortFailed{false};
std::atomic<bool> CentralUnitPortLost{false};
int CentralUnitPortNumber = 1;
String MainAppDir;

SeatInfoStore& SeatInfo() {
  static SeatInfoStore store;
  return store;
}

namespace {

constexpr int StrMainSpeakersSuffix = 1852;
constexpr int StrMainNone = 1853;
constexpr int StrMainDefaultView = 6220;
constexpr int StrMainMinutesSeconds = 170;
constexpr int StrMainPortUnusable = 155;
constexpr int StrMainPortUnusableWhy = 154;
constexpr int StrMainLineLost = 158;
constexpr int StrSwitchOffUnits = 150;
constexpr int StrQuit = 156;
constexpr int StrConferenceNotEnded = 157;


const SnapshotSeats& EngineSeatsView() {
  static const SnapshotSeats seats(SeatInfo());
  return seats;
}

// Before the program's own message box exists: the plain one, with the same
// icons and answers.
int PlainMessageBox(const String& text, int icon, int buttons, int defaultButton) {
  int flags = buttons == mainmessage::ButtonsYesNo ? static_cast<int>(MB_YESNO) : static_cast<int>(MB_OK);
  switch (icon) {
    case mainmessage::IconWarning: flags |= MB_ICONWARNING; break;
    case mainmessage::IconInformation: flags |= MB_ICONINFORMATION; break;
    case mainmessage::IconQuestion: flags |= MB_ICONQUESTION; break;
    default: flags |= MB_ICONERROR; break;
  }
  if (buttons == mainmessage::ButtonsYesNo && defaultButton == 1) flags |= MB_DEFBUTTON2;
  return Application->MessageBox(text, Application->Title(), flags);
}

}  // namespace

MainMessageBoxFunction MainMessageBox;

int ShowMainMessage(const String& text, int icon, int buttons, int defaultButton) {
  // The splash stays on top of every other window: a message of the start
  // would come up behind it, unseen, while the start waits for its answer.
  if (SplashForm && SplashForm->Visible()) SplashForm->Hide();
  if (MainMessageBox) return MainMessageBox(text, icon, buttons, defaultButton);
  if (MessageBoxForm) {
    // A message that comes while the box waits for the answer to another (a
    // posted call, a failing handler that the box's loop ran) gets a box of
    // its own over it.
    if (MessageBoxForm->Visible()) {
      std::unique_ptr<TMessageBoxForm> nested(new TMessageBoxForm(nullptr));
      return nested->ShowMessageBox(text, icon, buttons, defaultButton, MessageBoxTitle);
    }
    return MessageBoxForm->ShowMessageBox(text, icon, buttons, defaultButton, MessageBoxTitle);
  }
  return PlainMessageBox(text, icon, buttons, defaultButton);
}

void SanitizeFileName(String& name) {
  for (char& c : name)
    switch (c) {
      case '\\': case '/': case ':': case '*': case '?': case '<': case '>': case '|': c = '_'; break;
      default: break;
    }
}

// ---------------------------------------------------------------- engine side

BYTE MainWindowEngineHost::ConferenceState() const { return form_.ConferenceState.load(); }
bool MainWindowEngineHost::VoteWindowOpen() const { return form_.VoteWindowOpen.load(); }

namespace {
std::vector<int> SelectedRows(const TListSelection& s) {
  std::vector<int> rows;
  for (int i = 0; i < s.Count && i < 1024; ++i) rows.push_back(s.Rows[i]);
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}
}  // namespace

std::vector<int> MainWindowEngineHost::SpeakerListSelection() const {
  return SelectedRows(form_.SpeakerListSelection);
}
std::vector<int> MainWindowEngineHost::ReplyListSelection() const {
  return SelectedRows(form_.ReplyListSelection);
}
void MainWindowEngineHost::SetStatusPanelText(int panel, const String& text) {
  if (form_.ConferenceStatusBar && panel >= 0 && panel < form_.ConferenceStatusBar->Panels()->Count())
    form_.ConferenceStatusBar->Panels()->Items(panel)->SetText(text);
}
void MainWindowEngineHost::RunEngineCall(const EngineCall& call) { form_.RunEngineCall(call); }

// ---------------------------------------------------------------- the window

TMainForm::TMainForm(TComponent* AOwner) : TForm(AOwner) {
  MainForm = this;
  UtFileOperation = std::make_unique<TUtFileOperation>(this);
  RegisterScClasses();
  RegisterEcLibrary();
  ReadComponentRes(this);
}

TMainForm::~TMainForm() {
  // The creation handler's counterpart runs while the members still exist.
  BeforeDestruction();
  if (MainForm == this) MainForm = nullptr;
}

void TMainForm::SetStatusPanel(int panel, const String& text) {
  engineHost_.SetStatusPanelText(panel, text);
}

void TMainForm::FormCreate(TObject*) {
  // 1. The message box, the application's message hook, the 100 ms timer.
  if (!MessageBoxForm) MessageBoxForm = new TMessageBoxForm(nullptr);
  Application->OnMessage = [this](TMessage& Msg, bool& Handled) { ApplicationMessage(Msg, Handled); };
  MainFormTimer->SetInterval(100);
  // It only counts WaitTicks down, so it runs only while a wait counts them
  // (an idle program wakes for nothing).
  MainFormTimer->SetEnabled(false);

  // 2.
  ActiveSpeakerRow = ActiveReplyRow = 0;
  SpeakerRowsShown = ReplyRowsShown = VoteRowsShown = 0;
  VoteWindowOpen = false;
  VoteCounter = 0;
  Closing = false;
  ConferenceState = 0;
  SettingsWarningGiven = false;

  // 3. Caption and the texts of this window that exist now.
  SetCaption(Application->Title().empty() ? String("Vorlan Control") : Application->Title());
  LoadMenuTexts();
  // The reports show their print progress through this window.
  ServePrintProgress();
  SetStatusPanel(2, LoadStr(StrMainNone) + LoadStr(StrMainSpeakersSuffix));
  CreateListTables();
  LoadListAndChannelTexts();

  // 4.
  CopyFixedText(DefaultViewName, sizeof DefaultViewName, 63, LoadStr(StrMainDefaultView));

  // 5.
  SoundDeviceCount = WaveOutDeviceCount();
  WarningSoundIdle = true;

  // 6. The printers are counted when a command needs them (the file menu,
  // a report): asking the print system costs the start its time.
  Printer = ::Printer();
  FileMenu->OnClick = [this](TObject* Sender) { FileMenuClick(Sender); };

  // 7. The call queue runs at once.
  CallQueueThread = new VCLSynchThread();
  CallQueueThread->OnTick = [this] { SynchTimerTick(); };
  CallQueueThread->Resume();

  // 8. The serial link and the engine, both suspended.
  SerialLinkThread = new sercomm();
  ConfController = new ConferenceController(engineHost_, EngineSeatsView(), *SerialLinkThread);
  ConfController->SetVoteWindow(&voteSide_);

  // 9.-18. Every setting, each with its default.
  const StartupSettings s = ReadStartupSettings(Left(), Top(), Width(), Height());
  CentralUnitPortNumber = s.ComPortNum;
  ConferenceController& e = *ConfController;
  e.SetChairmanUnit(static_cast<unsigned>(s.ChairmanUnit));
  e.SetPriorityUnit(static_cast<unsigned>(s.PriorityUnit));
  e.SetSpeakerListControl(static_cast<unsigned>(s.SpeakerListControl), s.PriviligedSpeakersAutomatic);
  SpeakerListTalkButton->SetEnabled(s.SpeakerListControl == 1);
  SpeakerListPlatformTalkButton->SetEnabled(s.SpeakerListControl == 1);
  e.SetChairmanMode(static_cast<unsigned>(s.ChairmanMode));
  e.SetVoteMode(static_cast<unsigned>(s.VoteMode));
  e.SetVoteType(static_cast<unsigned>(s.VoteType));
  e.SetSpeakerListSize(static_cast<unsigned>(s.SpeakerListSize));
  e.SetVoteTime(static_cast<unsigned>(s.DelegateVoteTime));
  VoteResultDisplayDelayTime = s.VoteResultDisplayDelayTime;
  NonVotingVotersAreAbsent = s.NonVotingVotersAreAbsent;
  EmphasizeManualVoteResult = s.EmphasizeManualVoteResult;

  // 12. The warning sound: a file the player cannot open switches the
  // warning off for this run.
  bool useWarning = s.UseSpeakerTimeWarning;
  if (SoundDeviceCount != 0) {
    e.SetSpeakerTimeWarningSound(s.SpeakerTimeWarningSound);
    MediaPlayer->Close();
    MediaPlayer->SetFileName(s.SpeakerTimeWarningSound);
    if (!MediaPlayer->Open()) useWarning = false;
  }
  e.SetUseSpeakerTimeWarning(useWarning);

  // 13.
  e.SetInterruptSpeakerAutomatically(s.InterruptSpeakerAutomatically);
  e.SetSpeakerTimeForewarning(static_cast<unsigned>(s.SpeakerTimeForewarning));
  e.SetLimitReplyTime(s.LimitReplyTime);
  ShutDownMode = static_cast<BYTE>(s.ShutDownMode);
  ShowReplyList = s.ShowReplyList;
  e.SetReplyFunction(static_cast<unsigned>(s.ReplyFunction));
  ConfSystManagPanelResize(this);
  e.SetReplyListSize(static_cast<unsigned>(s.ReplyListSize));
  e.SetNumberOfConcSpeakers(static_cast<unsigned>(s.NumberOfConcSpeakers));

  // 14.
  SetBounds(s.MainFormLeft, s.MainFormTop, s.MainFormWidth, s.MainFormHeight);
  AudioChannelStatusAreaPanelResize(this);
  ConferenceStatusBarResize(this);

  // 15.
  DisplayFormShown = s.DisplayFormShown ? 1 : 0;
  UserInformationMenu->SetChecked(s.DisplayFormShown);
  StatusFormShown = s.StatusFormShown ? 1 : 0;
  CentralUnitFormShown = s.CentralUnitFormShown ? 1 : 0;
  DelegateUnitFormShown = s.DelegateUnitFormShown ? 1 : 0;
  BattStatFormShown = s.BattStatFormShown ? 1 : 0;

  // 16.
  RestoreCentralUnitAtQuit = s.RestoreCentralUnitAtQuit;
  DelegateUnitPowerOffEnabled = s.DelegateUnitPowerOffEnabled;
  ReportHeader = s.ReportHeader;
  FeeMethod = static_cast<BYTE>(s.FeeMethod);
  ShowNamesAtFreeArrival = s.ShowNamesAtFreeArrival;
  OnlyShowMainDisplayDuringVote = s.OnlyShowMainDisplayDuringVote;
  ShowMatterOrder = s.ShowMatterOrder;

  // 17. The password, from its stored form.
  PasswordSet = !s.Password.empty();
  OperatorPassword = DecodePassword(s.Password);
  OnePasswordIsEnough = s.PasswordLastsRun;
  ProtectDelegateSettings = s.GuardDelegateUnitSettings;
  ProtectCentralSettings = s.GuardCentralUnitSettings;
  ProtectConnectIDRollCall = s.GuardRollCall;
  ProtectDelegateDatabase = s.GuardDelegateDatabase;
  ProtectSeatingTable = s.GuardSeating;
  ProtectDatabaseManager = s.GuardDatabaseManager;

  // 18.
  SelectedViewID = s.SelectedViewID;

  // 19. The central unit's port; without it the link stays suspended and
  // every send is refused at once.
  CentralUnitPortFailed = false;
  if (OpenCentralUnitPort(CentralUnitPortNumber)) {
    SerialLinkThread->Resume();
    SerialLinkThread->SetActive(true);
  } else {
    CentralUnitPortFailed = true;
  }

  // 20. The session, then every request cancelled and voting off.
  session_ = std::make_unique<CentralUnitSession>(*SerialLinkThread);
  CentralUnitStatus = StartCentralUnitSession();
  if (CentralUnitStatus == CentralUnitSession::Controlled) {
    session_->Command({0x09});
    session_->Command({0x10, 0x00});
    EnableCentralUnitControls();
  } else {
    DisableCentralUnitControls();
  }

  // 21. Without control the engine's loop idles.
  ConfController->Resume();

  // 22. An empty list shows its heading row only.
  EmptyListTables();

  // 23. The database folders and the current database.
  AppDir = MainAppDir;
  if (AppDir.empty()) {
    AppDir = std::filesystem::path(Application->ExeName()).parent_path().string();
    if (AppDir.empty() || AppDir.back() != '/') AppDir += '/';
  }
  TDatabaseFolders::SelectionStore selection{
      [] { return ReadRegistryInteger(regstri::SelectedDatabase, 0); },
      [](int i) {
        if (SettingsRegistry) SettingsRegistry->WriteInteger(regstri::SelectedDatabase, i);
      }};
  folders_.PrepareDatabaseFolders(*UtFileOperation, selection, AppDir);
  ShowDatabaseProblems();
  DatabaseRoot = folders_.DatabaseRoot;
  DatabaseList = &folders_.DatabaseList;
  SelectedDatabaseIndex = folders_.SelectedDatabaseIndex;
  DatabasePath = folders_.DatabasePath;

  // 24. A database whose recovery did not finish is not open.
  SetStatusPanel(3, OpenDatabaseName());

  // The 500 ms tick serves the tally's pacing, the unit test's time-outs and
  // the blinking from the start; the roll call's creation switches it on too.
  CallQueueThread->TickTimer()->SetEnabled(true);

  // 25.
  AdvanceStartupProgress();
  PopupWindow = nullptr;
}

void TMainForm::FormShow(TObject*) { Application->Tag = 0; }

String PortUnusableText() {
  const String why = CentralUnitPort.LastError();
  if (why.empty()) return LoadStr(StrMainPortUnusable);
  return Format(LoadStr(StrMainPortUnusableWhy).c_str(), why.c_str());
}

void TMainForm::FormActivate(TObject*) {
  // Once per failed port setting: the settings command is the operator's.
  if (CentralUnitPortFailed && portFailureShownFor_ != CentralUnitPortNumber) {
    portFailureShownFor_ = CentralUnitPortNumber;
    ShowMainMessage(PortUnusableText(), mainmessage::IconStop, mainmessage::ButtonsOK, 0);
    ConfigureMenuClick(this);
  }
  if (!CentralUnitPortFailed) portFailureShownFor_ = 0;
}

void TMainForm::CentralUnitLineLost() {
  // A port already known to be unusable has been told.
  if (CentralUnitPortFailed) return;
  CentralUnitPortFailed = true;
  CentralUnitPortLost = true;
  // Told here; the activation's port message is the start's.
  portFailureShownFor_ = CentralUnitPortNumber;
  const String device = CentralUnitPort.DeviceName();
  String why = CentralUnitPort.LostReason();
  if (why.empty()) why = "skrivningen till den misslyckades";
  ShowChannelsUnknown(true);
  // Nothing goes out on a line that is gone, the engine stops controlling
  // (a vote's stored keys stay), and the goodbye is not tried at the end.
  DisableCentralUnitControls();
  // A meeting under way can still be ended, its records kept, and the
  // program closed.
  if (ConferenceState != 0) {
    ShowConferenceControllerButton->SetEnabled(true);
    ControlConferenceMenu->SetEnabled(true);
  }
  CentralUnitStatus = CentralUnitSession::NoContact;
  // A device that comes back gets its name again only once nobody holds
  // the old one.
  if (SerialLinkThread) {
    SerialLinkThread->SetActive(false);
    SerialLinkThread->Suspend();
  }
  CloseCentralUnitPort();
  // A roll call under way says so beside its seats, under this box.
  if (RollCallDashForm) RollCallDashForm->LineGone();
  ShowMainMessage(Format(LoadStr(StrMainLineLost).c_str(), device.c_str(), why.c_str()), mainmessage::IconStop,
                  mainmessage::ButtonsOK, 0);
}

void TMainForm::FormCloseQuery(TObject*, bool& CanClose) {
  if (endingSession_) {
    CanClose = true;
    return;
  }
  if (ConferenceState != 0) {
    ShowMainMessage(LoadStr(StrConferenceNotEnded), mainmessage::IconInformation, mainmessage::ButtonsOK, 0);
    CanClose = false;
    return;
  }
  CanClose = ShowMainMessage(LoadStr(StrQuit), mainmessage::IconQuestion, mainmessage::ButtonsYesNo, 1) == mainmessage::AnswerYes;
}

void TMainForm::FormClose(TObject*, TCloseAction& Action) {
  // 1.
  Action = caFree;
  // 2. Only the member changes; the stored setting keeps asking.
  if (CentralUnitStatus != CentralUnitSession::NoContact && ShutDownMode == 2)
    ShutDownMode = ShowMainMessage(LoadStr(StrSwitchOffUnits), mainmessage::IconWarning, mainmessage::ButtonsYesNo, 1) ==
                           mainmessage::AnswerYes
                       ? 0
                       : 1;
  // What the end stores, here and in every window freed after this one,
  // reaches the settings file in one save when the store closes.
  GatherSettingsUntilClose();
  // 3.
  Closing = true;
  if (DM1) DM1->CloseTables();
  // 4. Geometry and which tool windows are open.
  if (SettingsRegistry) {
    using namespace regstri;
    TRegistry& r = *SettingsRegistry;
    r.WriteInteger(MainFormLeft, Left());
    r.WriteInteger(MainFormTop, Top());
    r.WriteInteger(MainFormWidth, Width());
    r.WriteInteger(MainFormHeight, Height());
    r.WriteBool(regstri::DisplayFormShown, UserInformationMenu->Checked());
    r.WriteBool(regstri::StatusFormShown, StatusFormShown != 0);
    r.WriteBool(regstri::CentralUnitFormShown, CentralUnitFormShown != 0);
    r.WriteBool(regstri::DelegateUnitFormShown, DelegateUnitFormShown != 0);
    r.WriteBool(regstri::BattStatFormShown, BattStatFormShown != 0);
    r.WriteInteger(SelectedDatabase, SelectedDatabaseIndex);
  }
  // 5. The call queue stops first.
  if (CallQueueThread) {
    CallQueueThread->TickTimer()->SetEnabled(false);
    CallQueueThread->Terminate();
    CallQueueThread->WaitFor();
  }
}

void TMainForm::StopEngineAndCallQueue() {
  // 1. The engine: stop handshake, terminate, wait.
  if (ConfController) {
    if (ConfController->Suspended()) ConfController->Resume();
    // No wait for a reply outlasts the program: the goodbye follows at once.
    ConfController->AskEnd();
    ConfController->DisableControl();
    ConfController->Terminate();
    ConfController->WaitFor();
    delete ConfController;
    ConfController = nullptr;
  }
  // 2.
  if (CallQueueThread) {
    CallQueueThread->Terminate();
    CallQueueThread->WaitFor();
    delete CallQueueThread;
    CallQueueThread = nullptr;
  }
}

void TMainForm::FormDestroy(TObject*) {
  // 1.-2., unless the program's end has stopped them already.
  StopEngineAndCallQueue();
  // What the end stores is on disk before the goodbye, whose waits a
  // central unit that does not answer draws out, and a kill may cut short.
  SaveGatheredSettings();
  // 3.-5. The goodbye when a session was opened, the pause, the link stops.
  if (SerialLinkThread) {
    if (session_) session_->Close(ShutDownMode, RestoreCentralUnitAtQuit);
    SerialLinkThread->Resume();
    SerialLinkThread->SetActive(false);
    SerialLinkThread->Terminate();
    SerialLinkThread->WaitFor();
    session_.reset();
    delete SerialLinkThread;
    SerialLinkThread = nullptr;
    CloseCentralUnitPort();
  }
  // 6.
  DatabaseList = nullptr;
  if (MediaPlayer) MediaPlayer->Close();
  if (Application->OnMessage) Application->OnMessage = nullptr;
  delete MessageBoxForm;
  MessageBoxForm = nullptr;
}

void TMainForm::MainFormTimerTimer(TObject*) {
  if (WaitTicks > 0) --WaitTicks;
}

void TMainForm::MediaPlayerNotify(TObject*) { WarningSoundIdle = true; }

void TMainForm::ExitMenuClick(TObject*) { Close(); }
void TMainForm::ScToolbarButton1Click(TObject*) { Close(); }

void TMainForm::EndSession() {
  endingSession_ = true;
  if (ShutDownMode == 2) ShutDownMode = 1;
  Close();
}

// ---------------------------------------------------------------- controls

void TMainForm::EnableCentralUnitControls() {
  for (TControl* c : std::initializer_list<TControl*>{ShowDelUnitSettToolbarButton,
                                                      ShowCentralUnitSettingsToolbarButton,
                                                      ShowDelegateBattStatus, ShowConferenceControllerButton})
    c->SetEnabled(true);
  for (TMenuItem* m : {DelegateUnitSettingsMenu, CentralUnitSettingsMenu, SoftwareStatusMenu,
                       DelegateBattStatusMenu, ControlConferenceMenu})
    m->SetEnabled(true);
  const bool idle = ConferenceState == 0;
  ShowRollCallButton->SetEnabled(idle);
  ControlRollCallMenu->SetEnabled(idle);
  // A session on the line again: the engine tells the channels from here on.
  ShowChannelsUnknown(false);
  if (ConfController) ConfController->EnableControl();
  // An open vote window enables its units again on the line that is back.
  if (VoteDashForm && VoteWindowOpen) VoteDashForm->LineBack();
  if (RollCallDashForm) RollCallDashForm->LineBack();
}

void TMainForm::DisableCentralUnitControls() {
  for (TControl* c : std::initializer_list<TControl*>{
           ShowDelUnitSettToolbarButton, ShowCentralUnitSettingsToolbarButton, ShowDelegateBattStatus,
           ShowConferenceControllerButton, ShowRollCallButton})
    c->SetEnabled(false);
  for (TMenuItem* m : {DelegateUnitSettingsMenu, CentralUnitSettingsMenu, SoftwareStatusMenu,
                       DelegateBattStatusMenu, ControlConferenceMenu, ControlRollCallMenu})
    m->SetEnabled(false);
  if (ConfController) ConfController->DisableControl();
}

void TMainForm::UpdateTestDelegateUnitsMenu() {
  // Without a database the command stays to say why it cannot run.
  const bool noDatabase = DM1 && !DM1->DelegateTable->Active();
  TestDelegateUnitsMenu->SetEnabled(ConferenceState == 0 && (noDatabase || !SeatInfo().SeatInfo()->Seats.empty()));
}

BYTE TMainForm::StartCentralUnitSession() {
  const BYTE result = session_->Start(DelegateUnitPowerOffEnabled);
  // A port that is not open has its own message, which names the device,
  // why it did not open and what to do; "no contact" before it would send
  // the operator to the central unit instead.
  if (result == CentralUnitSession::NoContact && CentralUnitPortFailed) return result;
  if (result != CentralUnitSession::Controlled)
    ShowMainMessage(CentralUnitSession::ResultText(result), mainmessage::IconStop, mainmessage::ButtonsOK, 0);
  return result;
}

void TMainForm::EndCentralUnitSession() { session_->End(RestoreCentralUnitAtQuit); }

bool TMainForm::SwitchOffDelegateUnits() { return session_->SwitchOffDelegateUnits(); }

// ---------------------------------------------------------------- time texts

String TMainForm::FormatSeconds(int seconds) {
  return Format("%02d:%02d:%02d", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
}

String TMainForm::FormatMinutesSeconds(int seconds) {
  return Format(LoadStr(StrMainMinutesSeconds).c_str(), seconds / 60, seconds % 60);
}

int TMainForm::ParseTimeText(const String& text) {
  if (text.empty()) return -1;
  int fields[3] = {0, 0, 0};
  int count = 1;         // fields begun
  int digits = 0;        // digits in the current field
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      if (digits == 2) return -1;
      fields[count - 1] = fields[count - 1] * 10 + (c - '0');
      ++digits;
    } else if (c == ':') {
      if (digits == 0 || count == 3) return -1;
      ++count;
      digits = 0;
    } else {
      return -1;
    }
  }
  if (digits == 0) return -1;  // a ':' as the last character
  const int seconds = fields[count - 1];
  const int minutes = count >= 2 ? fields[count - 2] : 0;
  const int hours = count == 3 ? fields[0] : 0;
  if (seconds > 59 || minutes > 59) return -1;
  return seconds + 60 * minutes + 3600 * hours;
}

namespace {
const TRegisterClass<TMainForm, TForm> regMainForm("TMainForm", {
    Field("MainScToolbar", &TMainForm::MainScToolbar),
    Field("ScToolbarButton1", &TMainForm::ScToolbarButton1),
    Field("ScToolbarButton5", &TMainForm::ScToolbarButton5),
    Field("EditSeatingListButton", &TMainForm::EditSeatingListButton),
    Field("EditDelegateListButton", &TMainForm::EditDelegateListButton),
    Field("ShowConferenceControllerButton", &TMainForm::ShowConferenceControllerButton),
    Field("ShowRollCallButton", &TMainForm::ShowRollCallButton),
    Field("ShowVoteControllerButton", &TMainForm::ShowVoteControllerButton),
    Field("ShowUserInformationToolbarButton", &TMainForm::ShowUserInformationToolbarButton),
    Field("ShowCentralUnitSettingsToolbarButton", &TMainForm::ShowCentralUnitSettingsToolbarButton),
    Field("ShowDelUnitSettToolbarButton", &TMainForm::ShowDelUnitSettToolbarButton),
    Field("ShowDelegateBattStatus", &TMainForm::ShowDelegateBattStatus),
    Field("AudioChannelStatusAreaPanel", &TMainForm::AudioChannelStatusAreaPanel),
    Field("ChannelOneLabel", &TMainForm::ChannelOneLabel),
    Field("ChannelTwoLabel", &TMainForm::ChannelTwoLabel),
    Field("ChannelThreeLabel", &TMainForm::ChannelThreeLabel),
    Field("ChannelPlatformImage", &TMainForm::ChannelPlatformImage),
    Field("AudioChannelOneUserShow", &TMainForm::AudioChannelOneUserShow),
    Field("AudioChannelTwoUserShow", &TMainForm::AudioChannelTwoUserShow),
    Field("AudioChannelThreeUserShow", &TMainForm::AudioChannelThreeUserShow),
    Field("PlatformUserShow", &TMainForm::PlatformUserShow),
    Field("FreeAudioChannel1Button", &TMainForm::FreeAudioChannel1Button),
    Field("FreeAudioChannel2Button", &TMainForm::FreeAudioChannel2Button),
    Field("FreeAudioChannel3Button", &TMainForm::FreeAudioChannel3Button),
    Field("FreePlatformButton", &TMainForm::FreePlatformButton),
    Field("ChannelOneSpeakerTimedOutImage", &TMainForm::ChannelOneSpeakerTimedOutImage),
    Field("ChannelTwoSpeakerTimedOutImage", &TMainForm::ChannelTwoSpeakerTimedOutImage),
    Field("ChannelThreeSpeakerTimedOutImage", &TMainForm::ChannelThreeSpeakerTimedOutImage),
    Field("PlatformSpeakerTimedOutImage", &TMainForm::PlatformSpeakerTimedOutImage),
    Field("ConfSystManagPanel", &TMainForm::ConfSystManagPanel),
    Field("SpeakerListTableCaption", &TMainForm::SpeakerListTableCaption),
    Field("ReplyListTableCaption", &TMainForm::ReplyListTableCaption),
    Field("SpeakerListActionPanel", &TMainForm::SpeakerListActionPanel),
    Field("ReplyListActionPanel", &TMainForm::ReplyListActionPanel),
    Field("SpeakerListTalkButton", &TMainForm::SpeakerListTalkButton),
    Field("SpeakerListPlatformTalkButton", &TMainForm::SpeakerListPlatformTalkButton),
    Field("ReplyListTalkButton", &TMainForm::ReplyListTalkButton),
    Field("ReplyListPlatformTalkButton", &TMainForm::ReplyListPlatformTalkButton),
    Field("ConferenceStatusBar", &TMainForm::ConferenceStatusBar),
    Field("MainMenu", &TMainForm::MainMenu),
    Field("TestDelegateUnitsMenu", &TMainForm::TestDelegateUnitsMenu),
    Field("CameraSettingsMenu", &TMainForm::CameraSettingsMenu),
    Field("PrinterSettingsMenu", &TMainForm::PrinterSettingsMenu),
    Field("ExitMenu", &TMainForm::ExitMenu),
    Field("UserInformationMenu", &TMainForm::UserInformationMenu),
    Field("SoftwareStatusMenu", &TMainForm::SoftwareStatusMenu),
    Field("CentralUnitSettingsMenu", &TMainForm::CentralUnitSettingsMenu),
    Field("DelegateUnitSettingsMenu", &TMainForm::DelegateUnitSettingsMenu),
    Field("DelegateBattStatusMenu", &TMainForm::DelegateBattStatusMenu),
    Field("ControlConferenceMenu", &TMainForm::ControlConferenceMenu),
    Field("ControlRollCallMenu", &TMainForm::ControlRollCallMenu),
    Field("ControlVoteMenu", &TMainForm::ControlVoteMenu),
    Field("ShowWindowPopupMenu", &TMainForm::ShowWindowPopupMenu),
    Field("SpeakerListRangeFirstButton", &TMainForm::SpeakerListRangeFirstButton),
    Field("SpeakerListRangeUpOneLevelButton", &TMainForm::SpeakerListRangeUpOneLevelButton),
    Field("SpeakerListRangeDownOneLevelButton", &TMainForm::SpeakerListRangeDownOneLevelButton),
    Field("SpeakerListRangeLastButton", &TMainForm::SpeakerListRangeLastButton),
    Field("SpeakerListDeleteRangeButton", &TMainForm::SpeakerListDeleteRangeButton),
    Field("SpeakerListLockButton", &TMainForm::SpeakerListLockButton),
    Field("ReplyListRangeFirstButton", &TMainForm::ReplyListRangeFirstButton),
    Field("ReplyListRangeUpOneLevelButton", &TMainForm::ReplyListRangeUpOneLevelButton),
    Field("ReplyListRangeDownOneLevelButton", &TMainForm::ReplyListRangeDownOneLevelButton),
    Field("ReplyListRangeLastButton", &TMainForm::ReplyListRangeLastButton),
    Field("ReplyListDeleteRangeButton", &TMainForm::ReplyListDeleteRangeButton),
    Field("ReplyListLockButton", &TMainForm::ReplyListLockButton),
    Field("FileMenu", &TMainForm::FileMenu),
    Field("ConfigureMenu", &TMainForm::ConfigureMenu),
    Field("ConfigureMainDisplayMenu", &TMainForm::ConfigureMainDisplayMenu),
    Field("ManageDatabaseMenu", &TMainForm::ManageDatabaseMenu),
    Field("EditDelegateListMenu", &TMainForm::EditDelegateListMenu),
    Field("EditSeatingListMenu", &TMainForm::EditSeatingListMenu),
    Field("ViewMenu", &TMainForm::ViewMenu),
    Field("ControlMenu", &TMainForm::ControlMenu),
    Field("HelpMenu", &TMainForm::HelpMenu),
    Field("AboutMenu", &TMainForm::AboutMenu),
    Field("ComeToViewPopupMenu", &TMainForm::ComeToViewPopupMenu),
    Field("MediaPlayer", &TMainForm::MediaPlayer),
    Field("PrintDialog", &TMainForm::PrintDialog),
    Field("PrinterSetupDialog", &TMainForm::PrinterSetupDialog),
    Field("MainFormTimer", &TMainForm::MainFormTimer),
    Handler("SpeakerListTalkButtonClick", &TMainForm::SpeakerListTalkButtonClick),
    Handler("SpeakerListPlatformTalkButtonClick", &TMainForm::SpeakerListPlatformTalkButtonClick),
    Handler("SpeakerListRangeFirstButtonClick", &TMainForm::SpeakerListRangeFirstButtonClick),
    Handler("SpeakerListRangeUpOneLevelButtonClick", &TMainForm::SpeakerListRangeUpOneLevelButtonClick),
    Handler("SpeakerListRangeDownOneLevelButtonClick", &TMainForm::SpeakerListRangeDownOneLevelButtonClick),
    Handler("SpeakerListRangeLastButtonClick", &TMainForm::SpeakerListRangeLastButtonClick),
    Handler("SpeakerListDeleteRangeButtonClick", &TMainForm::SpeakerListDeleteRangeButtonClick),
    Handler("SpeakerListLockButtonClick", &TMainForm::SpeakerListLockButtonClick),
    Handler("ReplyListTalkButtonClick", &TMainForm::ReplyListTalkButtonClick),
    Handler("ReplyListPlatformTalkButtonClick", &TMainForm::ReplyListPlatformTalkButtonClick),
    Handler("ReplyListRangeFirstButtonClick", &TMainForm::ReplyListRangeFirstButtonClick),
    Handler("ReplyListRangeUpOneLevelButtonClick", &TMainForm::ReplyListRangeUpOneLevelButtonClick),
    Handler("ReplyListRangeDownOneLevelButtonClick", &TMainForm::ReplyListRangeDownOneLevelButtonClick),
    Handler("ReplyListRangeLastButtonClick", &TMainForm::ReplyListRangeLastButtonClick),
    Handler("ReplyListDeleteRangeButtonClick", &TMainForm::ReplyListDeleteRangeButtonClick),
    Handler("ReplyListLockButtonClick", &TMainForm::ReplyListLockButtonClick),
    Handler("FreeAudioChannel1ButtonClick", &TMainForm::FreeAudioChannel1ButtonClick),
    Handler("AudioChannelStatusAreaPanelResize", &TMainForm::AudioChannelStatusAreaPanelResize),
    Handler("ConferenceStatusBarResize", &TMainForm::ConferenceStatusBarResize),
    Handler("FormCreate", &TMainForm::FormCreate),
    Handler("FormShow", &TMainForm::FormShow),
    Handler("FormActivate", &TMainForm::FormActivate),
    Handler("FormCloseQuery", &TMainForm::FormCloseQuery),
    Handler("FormClose", &TMainForm::FormClose),
    Handler("FormDestroy", &TMainForm::FormDestroy),
    Handler("MainFormTimerTimer", &TMainForm::MainFormTimerTimer),
    Handler("MediaPlayerNotify", &TMainForm::MediaPlayerNotify),
    Handler("ExitMenuClick", &TMainForm::ExitMenuClick),
    Handler("ScToolbarButton1Click", &TMainForm::ScToolbarButton1Click),
    Handler("ConfSystManagPanelResize", &TMainForm::ConfSystManagPanelResize),
    Handler("ConfigureMenuClick", &TMainForm::ConfigureMenuClick),
    Handler("ConfigureMainDisplayMenuClick", &TMainForm::ConfigureMainDisplayMenuClick),
    Handler("TestDelegateUnitsMenuClick", &TMainForm::TestDelegateUnitsMenuClick),
    Handler("CameraSettingsMenuClick", &TMainForm::CameraSettingsMenuClick),
    Handler("ManageDatabaseMenuClick", &TMainForm::ManageDatabaseMenuClick),
    Handler("EditDelegateListMenuClick", &TMainForm::EditDelegateListMenuClick),
    Handler("EditSeatingListMenuClick", &TMainForm::EditSeatingListMenuClick),
    Handler("PrinterSettingsMenuClick", &TMainForm::PrinterSettingsMenuClick),
    Handler("UserInformationMenuClick", &TMainForm::UserInformationMenuClick),
    Handler("SoftwareStatusMenuClick", &TMainForm::SoftwareStatusMenuClick),
    Handler("CentralUnitSettingsMenuClick", &TMainForm::CentralUnitSettingsMenuClick),
    Handler("DelegateUnitSettingsMenuClick", &TMainForm::DelegateUnitSettingsMenuClick),
    Handler("DelegateBattStatusMenuClick", &TMainForm::DelegateBattStatusMenuClick),
    Handler("ControlConferenceMenuClick", &TMainForm::ControlConferenceMenuClick),
    Handler("ControlRollCallMenuClick", &TMainForm::ControlRollCallMenuClick),
    Handler("ControlVoteMenuClick", &TMainForm::ControlVoteMenuClick),
    Handler("AboutMenuClick", &TMainForm::AboutMenuClick),
    Handler("WindowButtonMouseDown", &TMainForm::WindowButtonMouseDown),
    Handler("ShowWindowPopupMenuPopup", &TMainForm::ShowWindowPopupMenuPopup),
    Handler("ComeToViewPopupMenuClick", &TMainForm::ComeToViewPopupMenuClick),
});
}  // namespace
