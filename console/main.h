#pragma once
// The operator's main window: the state the engine and the other windows
// read, the program's start-up (its creation) and shutdown (its closing and
// destruction), and the calls the engine posts into the main thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "database/DataModule2.h"
#include "database/SeatSnapshot.h"
#include "database/dbfolders.h"
#include "engine/confvote.h"
#include "engine/engineseats.h"
#include "engine/enginehost.h"
#include "engine/vclsynch.h"
#include "platform/visual/buttons.h"
#include "platform/visual/comctrls.h"
#include "platform/visual/dialogs.h"
#include "platform/visual/extctrls.h"
#include "platform/visual/forms.h"
#include "platform/desktop/media.h"
#include "platform/visual/menus.h"
#include "platform/visual/printers.h"
#include "platform/visual/stdctrls.h"
#include "utilities/UtFileOp.h"

class CentralUnitSession;
class TEcTable;
// The table grid and the styled controls are never included together: their
// text-style enumerations share names.
class TScToolbar;
class TScToolbarButton;
class TMainForm;

// The selected rows of a list table, as the selection walk collects them.
struct TListSelection {
  std::int16_t First = 0;
  std::int16_t Count = 0;
  BYTE WalkStarting = 0;
  std::int16_t Rows[1024] = {};
};

// The engine's view of the main window, kept apart so the window keeps its
// members under their own names.
class MainWindowEngineHost : public EngineHost {
public:
  explicit MainWindowEngineHost(TMainForm& form) : form_(form) {}
  BYTE ConferenceState() const override;
  bool VoteWindowOpen() const override;
  std::vector<int> SpeakerListSelection() const override;
  std::vector<int> ReplyListSelection() const override;
  void SetStatusPanelText(int panel, const String& text) override;
  void RunEngineCall(const EngineCall& call) override;

private:
  TMainForm& form_;
};

// The main window as the engine's vote sees it. The engine writes each
// voter's vote text from its own thread; the texts wait here under a lock
// until the main thread puts them into both vote-row buffers, which only the
// main thread touches (the display's table reads them).
class MainWindowVoteSide : public VoteWindow {
public:
  explicit MainWindowVoteSide(TMainForm& form) : form_(form) {}
  bool EmphasizeManualVoteResult() const override;
  bool TakeTallyRefreshDue() override;
  void SetVoteRowText(int row, const String& text) override;
  VoterRollPtr PinVoters() override;
  void SetWholeVoteWeights(bool whole) override;
  // Main thread: the texts written since the last call, oldest first.
  std::vector<std::pair<int, String>> TakeRowTexts();

private:
  TMainForm& form_;
  std::mutex lock_;
  std::vector<std::pair<int, String>> texts_;
};

class TMainForm : public TForm {
public:
  explicit TMainForm(TComponent* AOwner);
  ~TMainForm() override;

  // ---- Components of the description.
  TScToolbar* MainScToolbar = nullptr;
  TScToolbarButton* ScToolbarButton1 = nullptr;
  TScToolbarButton* ScToolbarButton5 = nullptr;
  TScToolbarButton* EditSeatingListButton = nullptr;
  TScToolbarButton* EditDelegateListButton = nullptr;
  TScToolbarButton* ShowConferenceControllerButton = nullptr;
  TScToolbarButton* ShowRollCallButton = nullptr;
  TScToolbarButton* ShowVoteControllerButton = nullptr;
  TScToolbarButton* ShowUserInformationToolbarButton = nullptr;
  TScToolbarButton* ShowCentralUnitSettingsToolbarButton = nullptr;
  TScToolbarButton* ShowDelUnitSettToolbarButton = nullptr;
  TScToolbarButton* ShowDelegateBattStatus = nullptr;
  TPanel* AudioChannelStatusAreaPanel = nullptr;
  TLabel* ChannelOneLabel = nullptr;
  TLabel* ChannelTwoLabel = nullptr;
  TLabel* ChannelThreeLabel = nullptr;
  TImage* ChannelPlatformImage = nullptr;
  TEdit* AudioChannelOneUserShow = nullptr;
  TEdit* AudioChannelTwoUserShow = nullptr;
  TEdit* AudioChannelThreeUserShow = nullptr;
  TEdit* PlatformUserShow = nullptr;
  TButton* FreeAudioChannel1Button = nullptr;
  TButton* FreeAudioChannel2Button = nullptr;
  TButton* FreeAudioChannel3Button = nullptr;
  TButton* FreePlatformButton = nullptr;
  TImage* ChannelOneSpeakerTimedOutImage = nullptr;
  TImage* ChannelTwoSpeakerTimedOutImage = nullptr;
  TImage* ChannelThreeSpeakerTimedOutImage = nullptr;
  TImage* PlatformSpeakerTimedOutImage = nullptr;
  TPanel* ConfSystManagPanel = nullptr;
  TEcTable* SpeakerListTable = nullptr;
  TEcTable* ReplyListTable = nullptr;
  TLabel* SpeakerListTableCaption = nullptr;
  TLabel* ReplyListTableCaption = nullptr;
  TPanel* SpeakerListActionPanel = nullptr;
  TPanel* ReplyListActionPanel = nullptr;
  TSpeedButton* SpeakerListTalkButton = nullptr;
  TSpeedButton* SpeakerListPlatformTalkButton = nullptr;
  TSpeedButton* ReplyListTalkButton = nullptr;
  TSpeedButton* ReplyListPlatformTalkButton = nullptr;
  TSpeedButton* SpeakerListRangeFirstButton = nullptr;
  TSpeedButton* SpeakerListRangeUpOneLevelButton = nullptr;
  TSpeedButton* SpeakerListRangeDownOneLevelButton = nullptr;
  TSpeedButton* SpeakerListRangeLastButton = nullptr;
  TSpeedButton* SpeakerListDeleteRangeButton = nullptr;
  TSpeedButton* SpeakerListLockButton = nullptr;
  TSpeedButton* ReplyListRangeFirstButton = nullptr;
  TSpeedButton* ReplyListRangeUpOneLevelButton = nullptr;
  TSpeedButton* ReplyListRangeDownOneLevelButton = nullptr;
  TSpeedButton* ReplyListRangeLastButton = nullptr;
  TSpeedButton* ReplyListDeleteRangeButton = nullptr;
  TSpeedButton* ReplyListLockButton = nullptr;
  TStatusBar* ConferenceStatusBar = nullptr;
  TMainMenu* MainMenu = nullptr;
  TMenuItem* FileMenu = nullptr;
  TMenuItem* ConfigureMenu = nullptr;
  TMenuItem* ConfigureMainDisplayMenu = nullptr;
  TMenuItem* ManageDatabaseMenu = nullptr;
  TMenuItem* EditDelegateListMenu = nullptr;
  TMenuItem* EditSeatingListMenu = nullptr;
  TMenuItem* ViewMenu = nullptr;
  TMenuItem* ControlMenu = nullptr;
  TMenuItem* HelpMenu = nullptr;
  TMenuItem* AboutMenu = nullptr;
  TMenuItem* ComeToViewPopupMenu = nullptr;
  TMenuItem* TestDelegateUnitsMenu = nullptr;
  TMenuItem* CameraSettingsMenu = nullptr;
  TMenuItem* PrinterSettingsMenu = nullptr;
  TMenuItem* ExitMenu = nullptr;
  TMenuItem* UserInformationMenu = nullptr;
  TMenuItem* SoftwareStatusMenu = nullptr;
  TMenuItem* CentralUnitSettingsMenu = nullptr;
  TMenuItem* DelegateUnitSettingsMenu = nullptr;
  TMenuItem* DelegateBattStatusMenu = nullptr;
  TMenuItem* ControlConferenceMenu = nullptr;
  TMenuItem* ControlRollCallMenu = nullptr;
  TMenuItem* ControlVoteMenu = nullptr;
  TPopupMenu* ShowWindowPopupMenu = nullptr;
  TMediaPlayer* MediaPlayer = nullptr;
  TPrintDialog* PrintDialog = nullptr;
  TPrinterSetupDialog* PrinterSetupDialog = nullptr;
  TTimer* MainFormTimer = nullptr;
  std::unique_ptr<TUtFileOperation> UtFileOperation;

  // ---- State (in the order the other windows know it).
  std::int32_t WaitTicks = 0;
  TCustomForm* PopupWindow = nullptr;
  bool SettingsWarningGiven = false;
  std::atomic<bool> VoteWindowOpen{false};  // read by the engine
  std::int32_t VoteCounter = 0;
  BYTE CentralUnitStatus = 1;
  BYTE ShutDownMode = 2;
  DWORD SoundDeviceCount = 0;
  bool WarningSoundIdle = true;
  // Printers found; counted when first needed (Printers), not at start.
  DWORD PrinterCount = 0;
  DWORD Printers();
  // A count given by a caller who knows it (a test) stands.
  void SetPrinterCount(DWORD count) {
    PrinterCount = count;
    printersCounted_ = true;
  }
  BYTE DisplayFormShown = 0;
  BYTE StatusFormShown = 0, CentralUnitFormShown = 0, DelegateUnitFormShown = 0,
       BattStatFormShown = 0;
  bool Closing = false;
  bool ShowReplyList = false;
  bool RestoreCentralUnitAtQuit = true;
  bool DelegateUnitPowerOffEnabled = true;
  bool NonVotingVotersAreAbsent = false;
  std::atomic<bool> EmphasizeManualVoteResult{true};  // read by the engine
  std::int32_t VoteResultDisplayDelayTime = 2;
  std::atomic<bool> TallyRefreshDue{false};  // cleared by the engine
  TListSelection SpeakerListSelection;
  std::int32_t ActiveSpeakerRow = 0;
  TListSelection ReplyListSelection;
  std::int32_t ActiveReplyRow = 0;
  BYTE ReplyListRangeOp = 0, SpeakerListRangeOp = 0;
  // The lists' rows: the engine builds each list whole and posts it; the
  // refresh keeps it in the buffer not shown and flips the shown index.
  DisplayRows SpeakerRows[2], ReplyRows[2];
  std::vector<showdelegateintable> VoteRows[2];
  std::int16_t SpeakerRowsShown = 0, ReplyRowsShown = 0, VoteRowsShown = 0;
  String ReportHeader;
  bool ShowNamesAtFreeArrival = true;
  bool OnlyShowMainDisplayDuringVote = false;
  bool ShowMatterOrder = false;
  std::vector<DWORD> BadReadingVoters;
  String AppDir;
  TStringList* DatabaseList = nullptr;  // the database folders' list
  std::int32_t SelectedDatabaseIndex = 0;
  String DatabasePath;
  BYTE FeeMethod = 0;
  TPrinter* Printer = nullptr;
  String DatabaseRoot;
  String OperatorPassword;
  bool PasswordSet = false;
  bool OnePasswordIsEnough = true;
  bool ProtectDelegateSettings = true, ProtectCentralSettings = true,
       ProtectConnectIDRollCall = true, ProtectDelegateDatabase = true,
       ProtectSeatingTable = true, ProtectDatabaseManager = true;
  std::int32_t SelectedViewID = 0;
  std::vector<vrsviews> ViewList;
  char DefaultViewName[64] = {};
  std::atomic<BYTE> ConferenceState{0};  // read by the engine

  // ---- Form events.
  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormActivate(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormDestroy(TObject* Sender);
  // The first steps of FormDestroy: the engine and the call queue stop, so
  // that the windows the engine reaches may go before the main window.
  void StopEngineAndCallQueue();
  void MainFormTimerTimer(TObject* Sender);
  void MediaPlayerNotify(TObject* Sender);
  void ExitMenuClick(TObject* Sender);
  void ScToolbarButton1Click(TObject* Sender);

  void EnableCentralUnitControls();
  void DisableCentralUnitControls();
  void UpdateTestDelegateUnitsMenu();
  // The central-unit session: take control, check the firmware, read the
  // settings; a failure's message is shown here. Returns the status.
  BYTE StartCentralUnitSession();
  // Writes back what the session read (when so set) and releases control.
  void EndCentralUnitSession();
  // Every delegate unit off (0x26); whether it was acknowledged.
  bool SwitchOffDelegateUnits();
  // The end of the desktop session: the normal shutdown without a question;
  // where ShutDownMode would ask, the delegate units stay on.
  void EndSession();
  // The reply list's visibility and the list area's layout.
  void ConfSystManagPanelResize(TObject* Sender);

  // ---- The list panels and the channel area.
  void SpeakerListTableGetCellData(TObject* Sender, int RowNum, int ColNum, void*& Data);
  void ReplyListTableGetCellData(TObject* Sender, int RowNum, int ColNum, void*& Data);
  void SpeakerListTableActiveCellChanged(TObject* Sender, int RowNum, int ColNum);
  void ReplyListTableActiveCellChanged(TObject* Sender, int RowNum, int ColNum);
  void SpeakerListTableBeginEdit(TObject* Sender, int RowNum, int ColNum, bool& AllowIt);
  void ReplyListTableBeginEdit(TObject* Sender, int RowNum, int ColNum, bool& AllowIt);
  void UpdateSpeakerListButtons();
  void UpdateReplyListButtons();
  // One selected rectangle's rows into the record; false ends the walk.
  bool CollectSpeakerSelection(int FirstRow, int LastRow);
  bool CollectReplySelection(int FirstRow, int LastRow);
  void SpeakerListTalkButtonClick(TObject* Sender);
  void SpeakerListPlatformTalkButtonClick(TObject* Sender);
  void ReplyListTalkButtonClick(TObject* Sender);
  void ReplyListPlatformTalkButtonClick(TObject* Sender);
  void SpeakerListRangeFirstButtonClick(TObject* Sender);
  void SpeakerListRangeUpOneLevelButtonClick(TObject* Sender);
  void SpeakerListRangeDownOneLevelButtonClick(TObject* Sender);
  void SpeakerListRangeLastButtonClick(TObject* Sender);
  void SpeakerListDeleteRangeButtonClick(TObject* Sender);
  void ReplyListRangeFirstButtonClick(TObject* Sender);
  void ReplyListRangeUpOneLevelButtonClick(TObject* Sender);
  void ReplyListRangeDownOneLevelButtonClick(TObject* Sender);
  void ReplyListRangeLastButtonClick(TObject* Sender);
  void ReplyListDeleteRangeButtonClick(TObject* Sender);
  void SpeakerListLockButtonClick(TObject* Sender);
  void ReplyListLockButtonClick(TObject* Sender);
  void FreeAudioChannel1ButtonClick(TObject* Sender);
  void AudioChannelStatusAreaPanelResize(TObject* Sender);
  void ConferenceStatusBarResize(TObject* Sender);
  // The names on every busy line, channel 1, 2, 3, platform, joined by ", "
  // (what the primary display shows as its current speakers).
  String CurrentSpeakersText() const;
  // The texts of the lists and the channel lines, and the action panels'
  // and the channel lines' pictures (start-up).
  void LoadListAndChannelTexts();
  // No speaker on the three channels or the platform (every line's unit 0).
  bool ChannelsFree() const;
  void DrawListAndChannelGlyphs();
  // Either list's twins share these.
  void WalkSelection(bool replyList);
  void UpdateListButtons(bool replyList);
  void RangeAction(bool replyList, BYTE op);
  void Talk(bool replyList, bool platform);

  // ---- Menus, toolbar and the operator password.
  void ConfigureMenuClick(TObject* Sender);
  void ConfigureMainDisplayMenuClick(TObject* Sender);
  void TestDelegateUnitsMenuClick(TObject* Sender);
  void CameraSettingsMenuClick(TObject* Sender);
  void ManageDatabaseMenuClick(TObject* Sender);
  void EditDelegateListMenuClick(TObject* Sender);
  void EditSeatingListMenuClick(TObject* Sender);
  void PrinterSettingsMenuClick(TObject* Sender);
  // The file menu drops down: printer setup is offered when there is a printer.
  void FileMenuClick(TObject* Sender);
  void UserInformationMenuClick(TObject* Sender);
  void SoftwareStatusMenuClick(TObject* Sender);
  void CentralUnitSettingsMenuClick(TObject* Sender);
  void DelegateUnitSettingsMenuClick(TObject* Sender);
  void DelegateBattStatusMenuClick(TObject* Sender);
  void ControlConferenceMenuClick(TObject* Sender);
  void ControlRollCallMenuClick(TObject* Sender);
  void ControlVoteMenuClick(TObject* Sender);
  void AboutMenuClick(TObject* Sender);
  // A mouse press on any of the toolbar's window buttons.
  void WindowButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void ShowWindowPopupMenuPopup(TObject* Sender);
  void ComeToViewPopupMenuClick(TObject* Sender);
  // Asks for the operator password when one is set; true when the command
  // may go on.
  bool CheckPassword();
  // Whether a database's tables are open; otherwise the operator is told
  // which database is not open, why and what to do, and false is returned.
  bool DatabaseOpen();
  // That text: the one place that words it, from what the start and the
  // last opening of the tables found.
  String NoDatabaseText();
  // Opens the data module's tables (`open` does), keeping the reason told
  // when they do not open.
  void OpenDatabaseTables(const std::function<void()>& open);
  // Shows what the start found about the database folders, each once.
  void ShowDatabaseProblems();
  // The status bar's name of the open database.
  String OpenDatabaseName();
  // The stored form of a password and back; empty stays empty.
  static String EncodePassword(const String& plain);
  static String DecodePassword(const String& stored);
  // The menu captions, the toolbar's hints and glyphs.
  void LoadMenuTexts();
  // The window button last pressed; its window is looked up again when the
  // popup comes, since a window may have been freed meanwhile.
  TObject* PopupWindowButton = nullptr;
  TCustomForm* WindowOfButton(TObject* button) const;

  static String FormatSeconds(int seconds);
  static String FormatMinutesSeconds(int seconds);
  static int ParseTimeText(const String& text);

  // ---- Calls the engine posts (run in the main thread, in posting order).
  void SpeakerListAdded(int count, const DisplayRows& rows);
  void SpeakerListReduced(int count, const DisplayRows& rows);
  void ReplyListAdded(int count, const DisplayRows& rows);
  void ReplyListReduced(int count, const DisplayRows& rows);
  void ShowVoteTally();
  void ShowVoteTimeLeft();
  void VoteRoundEnded(int round, int result);
  void ChannelSpeakerChanged(int channel, int unit);
  void ShowChannelSpeaker(int index, DWORD unit);
  void ShowSpeakerTimedOut(int channel);
  void EnableSpeakerTalkButtons();
  void EnableReplyTalkButtons();
  void BatteryRowChanged(int row, int rowCount);
  void UnitReportReceived(int unit, int level);
  void BadVoteReadingAdded(int voter, int count);
  void RefreshBadReadings();
  void ShowBadReadingCount(int count);
  void FinalRoundStarted();
  void VoteEnableProgress(int enabled);
  void SoundSpeakingTimeWarning();
  // The line to the central unit went away: said once, as the start says a
  // port it cannot use, and the channels shown as unknown.
  void CentralUnitLineLost();
  // While set, the three channel lines show that their speakers are not
  // known (the platform is the program's own and stays); each line keeps
  // its unit in its Tag, shown again when set back.
  void ShowChannelsUnknown(bool unknown);
  bool ChannelsUnknown() const { return channelsUnknown_; }
  void CameraNotify(int kind, int data, const SynchData& notification);
  void SynchTimerTick();
  // The engine's vote texts into both vote-row buffers; and those waiting dropped.
  void ApplyVoteRowTexts();
  void ClearVoteRowTexts();
  // Runs one engine post by its code.
  void RunEngineCall(const EngineCall& call);

  // The application's message hook.
  void ApplicationMessage(TMessage& Msg, bool& Handled);

  MainWindowEngineHost& EngineSide() { return engineHost_; }
  CentralUnitSession* Session() const { return session_.get(); }
  TDatabaseFolders& Folders() { return folders_; }
  // Which port's failure has been reported to the operator (0: none).
  int PortFailureShownFor() const { return portFailureShownFor_; }

private:
  bool printersCounted_ = false;
  void SetStatusPanel(int panel, const String& text);
  void CreateListTables();
  void EmptyListTables();
  void RefreshList(bool replyList, int count, const DisplayRows& rows, bool reduced);

  MainWindowEngineHost engineHost_{*this};
  MainWindowVoteSide voteSide_{*this};
  std::unique_ptr<CentralUnitSession> session_;
  TDatabaseFolders folders_;
  // What was told when the tables last did not open.
  String tablesWhy_;
  int portFailureShownFor_ = 0;
  bool channelsUnknown_ = false;
  bool endingSession_ = false;
  bool testTickToggle_ = false;
};

extern TMainForm* MainForm;
// The list tables' visibility, where the table grid is known.
void SetListTableVisible(TEcTable* table, bool visible);
// The program's folder (its table templates); empty: the executable's.
extern String MainAppDir;

// The seat snapshot the engine, the windows and the camera control read.
SeatInfoStore& SeatInfo();

// The central unit's port in use and whether it cannot be opened; shared
// with the settings dialog.
extern std::atomic<bool> CentralUnitPortFailed;
// The port failed by losing its line in the run (not at its opening). The
// settings dialog's OK opens any port that is not open, this one as well.
extern std::atomic<bool> CentralUnitPortLost;
extern int CentralUnitPortNumber;
// "Kan inte använda vald serieport!" with what kept the port from opening
// (its device and the system's reason) and what the operator can do.
String PortUnusableText();

// Every character of \/:*?<>| becomes "_".
void SanitizeFileName(String& name);

// ---- How the main window reaches the windows other units build.
// The vote-result seat plan on the primary display while one is loaded: the
// seat of each present voter, by the voter's place in the present voters
// (null where the plan has none), with the seat's symbols 0 presence, 1 Yes,
// 2 No, 3 Abstain (255: the three vote symbols).
class VoteSeatPlan {
public:
  virtual ~VoteSeatPlan() = default;
  virtual std::size_t SeatCount() const = 0;
  virtual bool HasSeat(std::size_t voter) const = 0;
  virtual void SetOn(std::size_t voter, int symbol, bool on) = 0;
  virtual void SetBlink(std::size_t voter, int symbol, bool on) = 0;
};
// Null while no seat plan is loaded.
extern VoteSeatPlan* LoadedVoteSeatPlan;

// The program's message box (MessageBoxForm): text, icon (5 stop, 4 question,
// 2 information, 1 warning), button set (0 OK, 2 Ja/Nej), default button;
// answers 1 OK, 6 Ja, 7 Nej. A test may answer in its place.
using MainMessageBoxFunction =
    std::function<int(const String& text, int icon, int buttons, int defaultButton)>;
extern MainMessageBoxFunction MainMessageBox;
int ShowMainMessage(const String& text, int icon, int buttons, int defaultButton);
// The message box's icons, button sets and answers by name.
namespace mainmessage {
constexpr int IconWarning = 1, IconInformation = 2, IconQuestion = 4, IconStop = 5;
constexpr int ButtonsOK = 0, ButtonsYesNo = 2;
constexpr int AnswerYes = 6;
}  // namespace mainmessage
