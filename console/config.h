#pragma once
// The settings dialog: the engine's conference settings and the main
// window's program settings on five pages, one change mark per setting, the
// time entries checked as they are left, the warning sound chosen and heard,
// and on OK every marked setting handed to its owner and stored in a fixed
// order. A failed step keeps the dialog open; the later steps still run.
#include <functional>
#include <vector>

#include "platform/visual/comctrls.h"
#include "platform/visual/dialogs.h"
#include "platform/visual/extctrls.h"
#include "platform/visual/forms.h"
#include "platform/visual/stdctrls.h"

class TEcComboBox;
class TScSpinEdit;

class TConfigure : public TForm {
public:
  explicit TConfigure(TComponent* AOwner);

  // ---- Components of the description.
  TPageControl* ConfigPageControl = nullptr;
  TTabSheet* ConfigConferenceSystem = nullptr;
  TTabSheet* ConfigVoting = nullptr;
  TTabSheet* ConfigHardware = nullptr;
  TTabSheet* ConfigProgram = nullptr;
  TTabSheet* ConfigSecurity = nullptr;
  // Konferens. The four number edits are the table library's, reached as edits.
  TLabel* ChairmanUnitLabel = nullptr;
  TEdit* ChairmanUnitEdit = nullptr;
  TLabel* PriorityUnitLabel = nullptr;
  TEdit* PriorityUnitEdit = nullptr;
  TLabel* ChairmanModeLabel = nullptr;
  TComboBox* ChairmanModeComboBox = nullptr;
  TLabel* NumberOfConcurrentSpeakersLabel = nullptr;
  TEcComboBox* NumberOfConcurrentSpeakersEcComboBox = nullptr;
  TLabel* SpeakerListSizeLabel = nullptr;
  TEdit* SpeakerListSizeEdit = nullptr;
  TLabel* SpeakerQueueControlLabel = nullptr;
  TComboBox* SpeakerQueueControlComboBox = nullptr;
  TCheckBox* PriviligedSpeakersAutomaticCheckBox = nullptr;
  TLabel* ReplicateControlLabel = nullptr;
  TComboBox* ReplicateControlComboBox = nullptr;
  TLabel* ReplyListSizeLabel = nullptr;
  TEdit* ReplyListSizeEdit = nullptr;
  TCheckBox* ShowReplyListCheckBox = nullptr;
  TLabel* WarnAtTimeLabel = nullptr;
  TEdit* WarnAtTimeEdit = nullptr;
  TCheckBox* InterruptSpeakerCheck = nullptr;
  TCheckBox* LimitReplyTimeCheckBox = nullptr;
  TLabel* ShowSelectedSoundLabel = nullptr;
  TEdit* ShowSelectedSound = nullptr;
  TButton* SelectWarningSound = nullptr;
  TCheckBox* PlayWarningSoundCheck = nullptr;
  // Omröstning.
  TRadioGroup* VoteMode = nullptr;
  TRadioGroup* VoteType = nullptr;
  TLabel* VoteTimeLabel = nullptr;
  TEdit* VoteTimeEdit = nullptr;
  TLabel* VoteResultDisplayDelayTimeLabel = nullptr;
  TEdit* VoteResultDisplayDelayTimeEdit = nullptr;
  TCheckBox* EmphasizeManualVoteResultCheckBox = nullptr;
  TCheckBox* NonVotingVotersAreAbsentCheckBox = nullptr;
  // Hårdvara.
  TGroupBox* CommPortSelect = nullptr;
  TScSpinEdit* ComPortScSpinEdit = nullptr;
  // The device the port number stands for: a system serial device or a typed path.
  TComboBox* ComPortDeviceComboBox = nullptr;
  TRadioGroup* ShutDownModeRadioGroup = nullptr;
  TCheckBox* DisableDelegateUnitPowerSwitchCheckBox = nullptr;
  TCheckBox* RestoreCentralUnitAtQuitCheckBox = nullptr;
  // Program.
  TLabel* ReportHeaderLabel = nullptr;
  TEdit* ReportHeaderEdit = nullptr;
  TLabel* FeeModeLabel = nullptr;
  TEcComboBox* FeeModeEcComboBox = nullptr;
  TCheckBox* ShowNamesAtFreeArrivalCheckBox = nullptr;
  TCheckBox* OnlyShowMainDisplayDuringVoteCheckBox = nullptr;
  TCheckBox* ShowMatterOrderCheckBox = nullptr;
  // Säkerhet.
  TLabel* PasswordLabel = nullptr;
  TEdit* PasswordEdit = nullptr;
  TLabel* ConfirmPasswordLabel = nullptr;
  TEdit* ConfirmPasswordEdit = nullptr;
  TCheckBox* OnePasswordIsEnoughCheckBox = nullptr;
  TGroupBox* ProtectItemGroupBox = nullptr;
  TCheckBox* ProtectDelegateSettingsCheckBox = nullptr;
  TCheckBox* ProtectCentralSettingsCheckBox = nullptr;
  TCheckBox* ProtectConnectIDRollCallCheckBox = nullptr;
  TCheckBox* ProtectDelegateDatabaseCheckBox = nullptr;
  TCheckBox* ProtectSeatingTableCheckBox = nullptr;
  TCheckBox* ProtectDatabaseManagerCheckBox = nullptr;
  TButton* OK = nullptr;
  TButton* Cancel = nullptr;
  TOpenDialog* SelectWarningSoundFile = nullptr;

  // ---- The dialog's state, one set for the one dialog.
  bool Filling = false;
  // Change marks of the settings that have no edit of their own to remember it.
  bool ListControlChanged = false, PriviligedAutomaticChanged = false, ChairmanModeChanged = false,
       VoteModeChanged = false, VoteTypeChanged = false, WarningSoundChanged = false,
       InterruptChanged = false, ForewarningChanged = false, LimitReplyTimeChanged = false,
       ShutDownModeChanged = false, VoteTimeChanged = false, DisplayDelayChanged = false,
       RestoreAtQuitChanged = false, ReplyFunctionChanged = false, ConcSpeakersChanged = false,
       ShowReplyListChanged = false, FeeMethodChanged = false, PowerSwitchChanged = false,
       NonVotingAbsentChanged = false, EmphasizeManualChanged = false,
       ProtectDelegateSettingsChanged = false, ProtectCentralSettingsChanged = false,
       ProtectConnectIDRollCallChanged = false, ProtectDelegateDatabaseChanged = false,
       ProtectSeatingTableChanged = false, ProtectDatabaseManagerChanged = false,
       OnePasswordIsEnoughChanged = false, ShowNamesChanged = false, OnlyShowDisplayChanged = false,
       ShowMatterOrderChanged = false;
  bool KeepOpen = false;
  bool PortChanged = false;
  WORD SelectedPort = 1;
  WORD PreviewSkipCount = 0;

  // Runs the sound file dialog (a test answers in its place); whether a
  // file was chosen.
  std::function<bool(TOpenDialog&)> RunSoundFileDialog;
  // The serial devices offered for the port (a test lists its own).
  std::function<std::vector<String>()> ListSerialDevices;

  // ---- Events.
  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void OKClick(TObject* Sender);
  void CancelClick(TObject* Sender);
  void SpeakerQueueControlComboBoxChange(TObject* Sender);
  void PriviligedSpeakersAutomaticCheckBoxClick(TObject* Sender);
  void ChairmanModeComboBoxChange(TObject* Sender);
  void NumberOfConcurrentSpeakersEcComboBoxChange(TObject* Sender);
  void ReplicateControlComboBoxChange(TObject* Sender);
  void ShowReplyListCheckBoxClick(TObject* Sender);
  void InterruptSpeakerCheckClick(TObject* Sender);
  void LimitReplyTimeCheckBoxClick(TObject* Sender);
  void PlayWarningSoundCheckClick(TObject* Sender);
  void VoteModeClick(TObject* Sender);
  void VoteTypeClick(TObject* Sender);
  void EmphasizeManualVoteResultCheckBoxClick(TObject* Sender);
  void NonVotingVotersAreAbsentCheckBoxClick(TObject* Sender);
  void ComPortScSpinEditChange(TObject* Sender);
  void ComPortDeviceComboBoxChange(TObject* Sender);
  void ShutDownModeRadioGroupClick(TObject* Sender);
  void DisableDelegateUnitPowerSwitchCheckBoxClick(TObject* Sender);
  void RestoreCentralUnitAtQuitCheckBoxClick(TObject* Sender);
  void FeeModeEcComboBoxChange(TObject* Sender);
  void ShowNamesAtFreeArrivalCheckBoxClick(TObject* Sender);
  void OnlyShowMainDisplayDuringVoteCheckBoxClick(TObject* Sender);
  void ShowMatterOrderCheckBoxClick(TObject* Sender);
  void OnePasswordIsEnoughCheckBoxClick(TObject* Sender);
  void ProtectDelegateSettingsCheckBoxClick(TObject* Sender);
  void ProtectCentralSettingsCheckBoxClick(TObject* Sender);
  void ProtectConnectIDRollCallCheckBoxClick(TObject* Sender);
  void ProtectDelegateDatabaseCheckBoxClick(TObject* Sender);
  void ProtectSeatingTableCheckBoxClick(TObject* Sender);
  void ProtectDatabaseManagerCheckBoxClick(TObject* Sender);
  void WarnAtTimeEditKeyPress(TObject* Sender, char32_t& Key);
  void VoteTimeEditKeyPress(TObject* Sender, char32_t& Key);
  void VoteResultDisplayDelayTimeEditKeyPress(TObject* Sender, char32_t& Key);
  void WarnAtTimeEditExit(TObject* Sender);
  void VoteTimeEditExit(TObject* Sender);
  void VoteResultDisplayDelayTimeEditExit(TObject* Sender);
  void SelectWarningSoundClick(TObject* Sender);
  void SelectWarningSoundFileSelectionChange(TObject* Sender);

  void Dispatch(TMessage& Message) override;

private:
  // The three time entries.
  enum class TimeEntry { Forewarning, VoteTime, DisplayDelay };
  TEdit* EditOf(TimeEntry entry) const;
  // The value in force, in seconds.
  int ValueInForce(TimeEntry entry) const;
  // The entry's seconds when its text is a time the setting accepts; else
  // -1 with its message shown.
  int CheckedSeconds(TimeEntry entry);
  void TimeKeyPress(TimeEntry entry, char32_t& Key);
  void TimeExit(TimeEntry entry);
  bool& MarkOf(TimeEntry entry);
  // A marked entry's seconds for OK, its mark cleared; -1 when unmarked, or
  // refused (the dialog then stays open).
  int TakeTime(TimeEntry entry);
  // What the entry's check last saw, and whether it refused it: OK checks
  // an entry the operator never left (Enter on the default button).
  String checkedText_[3];
  bool refused_[3] = {false, false, false};
  void Checked(TimeEntry entry, bool refused);
  void LoadTexts();
  void MarkUnlessFilling(bool& mark) {
    if (!Filling) mark = true;
  }
  // The warning sound's file with its folder, as chosen or as in force.
  String soundPath_;
  // Shows the device of the chosen port number without taking it as typed.
  void ShowPortDevice();
  bool showingDevice_ = false;
  // Opens the chosen port on the chosen device; the device is stored for
  // the port only when it opened.
  bool OpenChosenPort();
};

extern TConfigure* Configure;

// The main window's settings command opens the dialog through its link.
void PlugSettingsDialog();
