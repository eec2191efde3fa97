/*
 * Runs the settings dialog: it fills the controls from the engine and the main window, notes what
 * the operator changes and applies it on OK. FormShow fills under the Filling flag, change
 * handlers set one mark per setting, and OKClick walks the marks, passing each accepted value to
 * its owner and to the settings registry. Time entries are checked when left and again on OK. A
 * refused value sets KeepOpen, which FormCloseQuery turns into a refused close. The serial link is
 * stopped before its port is changed and restarted only on an open port. The table at the end ties
 * form file names to members.
 */
#include "console/config.h"

#include <filesystem>

#include "console/main.h"
#include "console/mainwindows.h"
#include "console/splash.h"
#include "controls/ec/eccombo.h"
#include "controls/ec/ecregister.h"
#include "controls/sc/ScCommon.h"
#include "controls/sc/ScSpnEdt.h"
#include "engine/commthrd.h"
#include "engine/confcont.h"
#include "engine/cusession.h"
#include "engine/regstri.h"
#include "platform/desktop/media.h"
#include "platform/os/registry.h"
#include "platform/os/serial.h"
#include "platform/runtime/formfile.h"
#include "platform/runtime/strings.h"

// Starts null. The hook from PlugSettingsDialog reads it at each call, so the hook can be
// installed before the dialog is created.
TConfigure* Configure = nullptr;

namespace {


// Numbers for LoadStr. StrDisplayDelayTooLong is passed through Format with one integer, so its
// text must suit that argument; the others are shown unformatted by Stop.
constexpr int StrConfigInvalidTime = 67;
constexpr int StrBadChairmanUnit = 2400;
constexpr int StrBadPriorityUnit = 2401;
constexpr int StrBadSpeakerListSize = 2402;
constexpr int StrBadForewarning = 2404;
constexpr int StrBadVoteTime = 2405;
constexpr int StrNoPortAtAll = 2406;
constexpr int StrBadReplyListSize = 2407;
constexpr int StrChairmanOwnsOnlyChannel = 2408;
constexpr int StrOnlyChannelOwned = 2409;
constexpr int StrSoundUnusable = 2410;
constexpr int StrBadPasswordChange = 2411;
constexpr int StrDisplayDelayTooLong = 2412;

// The longest display delay the vote window waits before its after-vote view.
constexpr int MaxDisplayDelay = 10;
// Time entries are kept in 16 bits.
constexpr int MaxTimeEntry = 65535;
// Chairman mode "own channel" and the channel count index of one channel.
constexpr int OwnChannel = 2;
// This is a position in the combo box, not a count. Steps 5 and 21 of OKClick both test it
// together with OwnChannel, so the forbidden pair is caught whichever of the two settings was
// changed.
constexpr int OneChannel = 0;

// The take-control command with the units' power switch.
constexpr BYTE TakeControl = 0x28;

// Shows the text and nothing more. A caller that wants the dialog to stay open must set KeepOpen
// itself or, for a time entry, record the refusal through Checked.
void Stop(int text) { ShowMainMessage(LoadStr(text), mainmessage::IconStop, mainmessage::ButtonsOK, 0); }

// The primary display lays itself out again, once it exists.
void RelayoutPrimaryDisplay() {
  // The link is tested first because an unset one cannot be called.
  if (OtherWindows().RelayoutPrimaryDisplay) OtherWindows().RelayoutPrimaryDisplay();
}

// The order of the numbers carries meaning: the item's position is what the engine gets and what
// the registry stores, so reordering a list would change the sense of values already saved.
// Clearing first keeps a second call from doubling the items.
void FillItems(TStrings* items, std::initializer_list<int> texts) {
  items->Clear();
  for (int id : texts) items->Add(LoadStr(id));
}

// A control's tool tip.
void SetToolTip(TControl* c, int text) {
  // The hint text alone does not appear; the control must also be told to show it.
  c->SetHint(LoadStr(text));
  c->SetShowHint(true);
}

// Without a settings registry the three writers do nothing and report nothing: the new value then
// holds for this run but is not stored.
void WriteBool(const String& name, bool value) {
  if (SettingsRegistry) SettingsRegistry->WriteBool(name, value);
}
void WriteInteger(const String& name, int value) {
  if (SettingsRegistry) SettingsRegistry->WriteInteger(name, value);
}
void WriteString(const String& name, const String& value) {
  if (SettingsRegistry) SettingsRegistry->WriteString(name, value);
}

// The whole number in a number edit; false when it holds none, a negative
// one or one beyond 32 bits.
bool UnitNumber(TEdit* edit, unsigned& value) {
  // Ten characters are enough for 32 bits and keep the 64-bit sum from overflowing. "4294967295"
  // is accepted, "4294967296" passes the digit loop but fails the range test, and "-5" fails at
  // its sign. On false, value is left untouched.
  const String text = Trim(edit->Text());
  if (text.empty() || text.size() > 10) return false;
  unsigned long long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  if (v > 0xFFFFFFFFull) return false;
  value = static_cast<unsigned>(v);
  return true;
}

bool IsWaveExtension(const String& file) {
  // Only the last extension counts, with its dot: "bell.wav.txt" gives ".txt" and is turned down.
  // The file's content is not looked at.
  const String ext = std::filesystem::path(file).extension().string();
  return ext == ".wav" || ext == ".WAV";
}

}  // namespace

// The two control libraries are registered before the form is read, so that the reader can create
// their controls by class name. The file dialog and the device list go through callables, which
// lets a caller put others in their place after construction.
TConfigure::TConfigure(TComponent* AOwner) : TForm(AOwner) {
  RegisterEcLibrary();
  RegisterScClasses();
  RunSoundFileDialog = [](TOpenDialog& d) { return d.Execute(); };
  ListSerialDevices = [] { return TSerialPort::SystemDevices(); };
  ReadComponentRes(this);
  AfterConstruction();
}

// ---------------------------------------------------------------- creation

void TConfigure::LoadTexts() {
  // Needs the controls to exist, so it runs from FormCreate and not before the form has been read.
  // The tables below pair each control with its text numbers; a control without a row keeps the
  // texts it got from the form.
  SetCaption(LoadStr(2000));
  OK->SetCaption(LoadStr(2001));
  Cancel->SetCaption(LoadStr(2002));
  SelectWarningSoundFile->Title = LoadStr(2003);
  const struct {
    TTabSheet* page;
    int text;
  } pages[] = {{ConfigConferenceSystem, 2005}, {ConfigVoting, 2006}, {ConfigHardware, 2007},
               {ConfigProgram, 2008}, {ConfigSecurity, 2009}};
  for (const auto& p : pages) p.page->SetCaption(LoadStr(p.text));

  ProtectItemGroupBox->SetCaption(LoadStr(2500));
  const struct {
    TCheckBox* box;
    int text;
  } protect[] = {{ProtectDelegateSettingsCheckBox, 2501}, {ProtectCentralSettingsCheckBox, 2502},
                 {ProtectConnectIDRollCallCheckBox, 2503}, {ProtectDelegateDatabaseCheckBox, 2504},
                 {ProtectSeatingTableCheckBox, 2505}, {ProtectDatabaseManagerCheckBox, 2506}};
  for (const auto& p : protect) p.box->SetCaption(LoadStr(p.text));
  PasswordLabel->SetCaption(LoadStr(2510));
  ConfirmPasswordLabel->SetCaption(LoadStr(2511));
  OnePasswordIsEnoughCheckBox->SetCaption(LoadStr(2512));

  // A labelled control: the caption on its label, the hint on the control.
  const struct {
    TLabel* label;
    TControl* control;
    int caption, hint;
  } labelled[] = {
      {ReportHeaderLabel, ReportHeaderEdit, 2025, 2026},
      {FeeModeLabel, FeeModeEcComboBox, 2031, 2032},
      {VoteTimeLabel, VoteTimeEdit, 2120, 2121},
      {VoteResultDisplayDelayTimeLabel, VoteResultDisplayDelayTimeEdit, 2130, 2131},
      {ChairmanUnitLabel, ChairmanUnitEdit, 2200, 2201},
      {PriorityUnitLabel, PriorityUnitEdit, 2210, 2211},
      {ChairmanModeLabel, ChairmanModeComboBox, 2220, 2221},
      {NumberOfConcurrentSpeakersLabel, NumberOfConcurrentSpeakersEcComboBox, 2230, 2231},
      {SpeakerListSizeLabel, SpeakerListSizeEdit, 2240, 2241},
      {SpeakerQueueControlLabel, SpeakerQueueControlComboBox, 2250, 2251},
      {ReplicateControlLabel, ReplicateControlComboBox, 2260, 2261},
      {ReplyListSizeLabel, ReplyListSizeEdit, 2265, 2266},
      {WarnAtTimeLabel, WarnAtTimeEdit, 2290, 2291},
      {ShowSelectedSoundLabel, SelectWarningSound, 2300, 2301},
  };
  for (const auto& l : labelled) {
    l.label->SetCaption(LoadStr(l.caption));
    SetToolTip(l.control, l.hint);
  }

  // A control with its own caption; hint 0: none.
  const struct {
    TControl* control;
    int caption, hint;
  } captioned[] = {
      {ShowNamesAtFreeArrivalCheckBox, 2042, 2043},
      {OnlyShowMainDisplayDuringVoteCheckBox, 2044, 0},
      {ShowMatterOrderCheckBox, 2048, 0},
      {CommPortSelect, 2050, 2051},
      {ShutDownModeRadioGroup, 2055, 2056},
      {RestoreCentralUnitAtQuitCheckBox, 2065, 2066},
      {DisableDelegateUnitPowerSwitchCheckBox, 2070, 2071},
      {VoteMode, 2100, 2101},
      {VoteType, 2110, 2111},
      {NonVotingVotersAreAbsentCheckBox, 2125, 2126},
      {EmphasizeManualVoteResultCheckBox, 2135, 2136},
      {PriviligedSpeakersAutomaticCheckBox, 2320, 2321},
      {InterruptSpeakerCheck, 2280, 2281},
      {LimitReplyTimeCheckBox, 2295, 2296},
      {PlayWarningSoundCheck, 2310, 2311},
      {ShowReplyListCheckBox, 2330, 2331},
  };
  for (const auto& c : captioned) {
    c.control->SetCaption(LoadStr(c.caption));
    if (c.hint != 0) SetToolTip(c.control, c.hint);
  }

  FillItems(FeeModeEcComboBox->Items(), {2033, 2034});
  FillItems(ShutDownModeRadioGroup->Items(), {2057, 2058, 2059});
  FillItems(VoteMode->Items(), {2102, 2103});
  FillItems(VoteType->Items(), {2112, 2113});
  // The third item, text 2224, is index 2 and thereby OwnChannel; a new mode has to go behind it
  // or the constant must move too.
  FillItems(ChairmanModeComboBox->Items(), {2222, 2223, 2224});
  // The first item is index 0, which is OneChannel in the checks of OKClick.
  FillItems(NumberOfConcurrentSpeakersEcComboBox->Items(), {2232, 2233, 2234});
  // Index 1, text 2253, is the one that enables the check box for the privileged speakers.
  FillItems(SpeakerQueueControlComboBox->Items(), {2252, 2253});
  FillItems(ReplicateControlComboBox->Items(), {2262, 2263});
}

void TConfigure::FormCreate(TObject*) {
  LoadTexts();
  // Without a sound device a warning sound could be neither tried nor played.
  // SelectWarningSoundClick looks at the enabled state of ShowSelectedSound as well, so disabling
  // that edit also blocks the file dialog.
  if (MainForm && MainForm->SoundDeviceCount == 0) {
    ShowSelectedSound->SetEnabled(false);
    PlayWarningSoundCheck->SetEnabled(false);
    // The "..." button chooses the same file the double click would.
    SelectWarningSound->SetEnabled(false);
  }
  ConfigPageControl->SetActivePageIndex(0);
  AdvanceStartupProgress();
}

// ---------------------------------------------------------------- loading

void TConfigure::FormShow(TObject*) {
  // Setting a control can raise its change event, and Filling keeps most handlers from taking that
  // for an edit. Some handlers mark regardless, so each mark is cleared after its control is set,
  // and that order must stay. Each showing starts from the values in force, which drops edits left
  // behind by a cancelled one.
  Filling = true;
  ConferenceController* e = ConfController;
  // SelectedPort is the operator's choice in the making. The number in use, CentralUnitPortNumber,
  // follows it only after a port has been opened by OKClick or CancelClick.
  SelectedPort = static_cast<WORD>(CentralUnitPortNumber);
  ComPortScSpinEdit->SetValue(SelectedPort);
  ComPortDeviceComboBox->Items()->Clear();
  // The devices are listed anew at each showing, so one plugged in since the last time can be
  // chosen.
  for (const String& device : ListSerialDevices()) ComPortDeviceComboBox->Items()->Add(device);
  ShowPortDevice();
  PortChanged = false;
  // Without an engine or a main window the related controls keep what they last showed; OKClick
  // does nothing at all when either is absent.
  if (e) {
    ChairmanUnitEdit->SetText(IntToStr(static_cast<int>(e->GetChairmanUnit())));
    ChairmanUnitEdit->SetModified(false);
    PriorityUnitEdit->SetText(IntToStr(static_cast<int>(e->GetPriorityUnit())));
    PriorityUnitEdit->SetModified(false);
    BYTE listControl = 0;
    bool privileged = false;
    e->GetSpeakerListControl(listControl, privileged);
    SpeakerQueueControlComboBox->SetItemIndex(listControl);
    ListControlChanged = false;
    PriviligedSpeakersAutomaticCheckBox->SetChecked(privileged);
    // Same rule as in SpeakerQueueControlComboBoxChange, applied here so that the box is right
    // from the start and does not depend on a change event.
    PriviligedSpeakersAutomaticCheckBox->SetEnabled(listControl == 1);
    PriviligedAutomaticChanged = false;
    ChairmanModeComboBox->SetItemIndex(e->GetChairmanMode());
    ChairmanModeChanged = false;
    VoteMode->SetItemIndex(e->GetVoteMode());
    VoteModeChanged = false;
    VoteType->SetItemIndex(e->GetVoteType());
    VoteTypeChanged = false;
    SpeakerListSizeEdit->SetText(IntToStr(e->GetSpeakerListSize()));
    SpeakerListSizeEdit->SetModified(false);
    PlayWarningSoundCheck->SetChecked(e->GetUseSpeakerTimeWarning());
    WarningSoundChanged = false;
    // The full path lives in soundPath_, and the edit shows just the file name. The path cannot be
    // rebuilt from the edit, which is why OKClick takes soundPath_.
    soundPath_ = e->GetSpeakerTimeWarningSound();
    const std::filesystem::path sound(soundPath_);
    ShowSelectedSound->SetText(sound.filename().string());
    ShowSelectedSound->SetModified(false);
    SelectWarningSoundFile->InitialDir = sound.parent_path().string();
    InterruptSpeakerCheck->SetChecked(e->GetInterruptSpeakerAutomatically());
    InterruptChanged = false;
    WarnAtTimeEdit->SetText(TMainForm::FormatSeconds(static_cast<int>(e->GetSpeakerTimeForewarning())));
    ForewarningChanged = false;
    LimitReplyTimeCheckBox->SetChecked(e->GetLimitReplyTime());
    LimitReplyTimeChanged = false;
  }
  TMainForm* m = MainForm;
  if (m) {
    ShutDownModeRadioGroup->SetItemIndex(m->ShutDownMode);
    ShutDownModeChanged = false;
  }
  PreviewSkipCount = 1;
  if (e) {
    VoteTimeEdit->SetText(TMainForm::FormatSeconds(e->GetVoteTime()));
    VoteTimeChanged = false;
  }
  if (m) {
    VoteResultDisplayDelayTimeEdit->SetText(TMainForm::FormatSeconds(m->VoteResultDisplayDelayTime));
    DisplayDelayChanged = false;
    NonVotingVotersAreAbsentCheckBox->SetChecked(m->NonVotingVotersAreAbsent);
    NonVotingAbsentChanged = false;
    EmphasizeManualVoteResultCheckBox->SetChecked(m->EmphasizeManualVoteResult);
    EmphasizeManualChanged = false;
    RestoreCentralUnitAtQuitCheckBox->SetChecked(m->RestoreCentralUnitAtQuit);
    RestoreAtQuitChanged = false;
    ShowReplyListCheckBox->SetChecked(m->ShowReplyList);
    ShowReplyListChanged = false;
  }
  if (e) {
    const BYTE reply = e->GetReplyFunction();
    ReplicateControlComboBox->SetItemIndex(reply);
    ShowReplyListCheckBox->SetEnabled(reply == 0);
    ReplyFunctionChanged = false;
    ReplyListSizeEdit->SetText(IntToStr(e->GetReplyListSize()));
    ReplyListSizeEdit->SetModified(false);
    NumberOfConcurrentSpeakersEcComboBox->SetItemIndex(e->GetNumberOfConcSpeakers());
    ConcSpeakersChanged = false;
  }
  if (m) {
    ReportHeaderEdit->SetText(m->ReportHeader);
    ReportHeaderEdit->SetModified(false);
    FeeModeEcComboBox->SetItemIndex(m->FeeMethod);
    FeeMethodChanged = false;
    ShowNamesAtFreeArrivalCheckBox->SetChecked(m->ShowNamesAtFreeArrival);
    ShowNamesChanged = false;
    OnlyShowMainDisplayDuringVoteCheckBox->SetChecked(m->OnlyShowMainDisplayDuringVote);
    OnlyShowDisplayChanged = false;
    ShowMatterOrderCheckBox->SetChecked(m->ShowMatterOrder);
    ShowMatterOrderChanged = false;
    // The password in force is shown and the confirmation left empty, both unmodified. OKClick
    // leaves the password alone until its edit has been modified, so an empty confirmation does no
    // harm to an untouched password.
    PasswordEdit->SetText(m->OperatorPassword);
    PasswordEdit->SetModified(false);
    ConfirmPasswordEdit->SetText(String());
    ConfirmPasswordEdit->SetModified(false);
    OnePasswordIsEnoughCheckBox->SetChecked(m->OnePasswordIsEnough);
    OnePasswordIsEnoughChanged = false;
    // The mark is held by reference, so clearing it in the loop below reaches the form's own
    // member although the rows are const.
    const struct {
      TCheckBox* box;
      bool value;
      bool& mark;
    } protect[] = {
        {ProtectDelegateSettingsCheckBox, m->ProtectDelegateSettings, ProtectDelegateSettingsChanged},
        {ProtectCentralSettingsCheckBox, m->ProtectCentralSettings, ProtectCentralSettingsChanged},
        {ProtectConnectIDRollCallCheckBox, m->ProtectConnectIDRollCall, ProtectConnectIDRollCallChanged},
        {ProtectDelegateDatabaseCheckBox, m->ProtectDelegateDatabase, ProtectDelegateDatabaseChanged},
        {ProtectSeatingTableCheckBox, m->ProtectSeatingTable, ProtectSeatingTableChanged},
        {ProtectDatabaseManagerCheckBox, m->ProtectDatabaseManager, ProtectDatabaseManagerChanged},
    };
    for (const auto& p : protect) {
      p.box->SetChecked(p.value);
      p.mark = false;
    }
    // The box says "disable" and the field says "enabled", so the value is inverted here and again
    // in step 29 of OKClick.
    DisableDelegateUnitPowerSwitchCheckBox->SetChecked(!m->DelegateUnitPowerOffEnabled);
    PowerSwitchChanged = false;
  }
  // The texts just filled in count as checked and accepted. This clears refusals from an earlier
  // showing and gives OKClick the text to compare with when it looks for an entry that is still
  // being typed.
  for (TimeEntry entry : {TimeEntry::Forewarning, TimeEntry::VoteTime, TimeEntry::DisplayDelay})
    Checked(entry, false);
  // A refusal from the last showing must not block closing this one. Filling is switched off last,
  // once no more controls are set by code.
  KeepOpen = false;
  Filling = false;
}

// ---------------------------------------------------------------- change marks

void TConfigure::SpeakerQueueControlComboBoxChange(TObject*) {
  // The mark depends on Filling, but the enabling below does not: it follows the selected item
  // even while the dialog is being filled.
  MarkUnlessFilling(ListControlChanged);
  // Only a manual list hands the privileged speakers over by itself.
  PriviligedSpeakersAutomaticCheckBox->SetEnabled(SpeakerQueueControlComboBox->ItemIndex() == 1);
}
void TConfigure::PriviligedSpeakersAutomaticCheckBoxClick(TObject*) {
  MarkUnlessFilling(PriviligedAutomaticChanged);
}
void TConfigure::ChairmanModeComboBoxChange(TObject*) { MarkUnlessFilling(ChairmanModeChanged); }
void TConfigure::NumberOfConcurrentSpeakersEcComboBoxChange(TObject*) { MarkUnlessFilling(ConcSpeakersChanged); }
void TConfigure::ReplicateControlComboBoxChange(TObject*) {
  MarkUnlessFilling(ReplyFunctionChanged);
  // Reply function 0 is the only one for which the reply list can be switched on or off. The box
  // keeps its tick while it is disabled.
  ShowReplyListCheckBox->SetEnabled(ReplicateControlComboBox->ItemIndex() == 0);
}
// These marks are set also while filling; FormShow clears them afterwards.
void TConfigure::ShowReplyListCheckBoxClick(TObject*) { ShowReplyListChanged = true; }
void TConfigure::LimitReplyTimeCheckBoxClick(TObject*) { LimitReplyTimeChanged = true; }
void TConfigure::FeeModeEcComboBoxChange(TObject*) { FeeMethodChanged = true; }
void TConfigure::ShowNamesAtFreeArrivalCheckBoxClick(TObject*) { ShowNamesChanged = true; }
void TConfigure::OnlyShowMainDisplayDuringVoteCheckBoxClick(TObject*) { OnlyShowDisplayChanged = true; }
void TConfigure::ShowMatterOrderCheckBoxClick(TObject*) { ShowMatterOrderChanged = true; }

// A mark records that a control was touched, not that its value differs. Ticking a box and
// unticking it again leaves the mark set, and OK then applies the old value once more.
void TConfigure::InterruptSpeakerCheckClick(TObject*) { MarkUnlessFilling(InterruptChanged); }
void TConfigure::PlayWarningSoundCheckClick(TObject*) { MarkUnlessFilling(WarningSoundChanged); }
void TConfigure::VoteModeClick(TObject*) { MarkUnlessFilling(VoteModeChanged); }
void TConfigure::VoteTypeClick(TObject*) { MarkUnlessFilling(VoteTypeChanged); }
void TConfigure::EmphasizeManualVoteResultCheckBoxClick(TObject*) { MarkUnlessFilling(EmphasizeManualChanged); }
void TConfigure::NonVotingVotersAreAbsentCheckBoxClick(TObject*) { MarkUnlessFilling(NonVotingAbsentChanged); }
void TConfigure::ShutDownModeRadioGroupClick(TObject*) { MarkUnlessFilling(ShutDownModeChanged); }
void TConfigure::DisableDelegateUnitPowerSwitchCheckBoxClick(TObject*) { MarkUnlessFilling(PowerSwitchChanged); }
void TConfigure::RestoreCentralUnitAtQuitCheckBoxClick(TObject*) { MarkUnlessFilling(RestoreAtQuitChanged); }
void TConfigure::OnePasswordIsEnoughCheckBoxClick(TObject*) { MarkUnlessFilling(OnePasswordIsEnoughChanged); }
void TConfigure::ProtectDelegateSettingsCheckBoxClick(TObject*) {
  MarkUnlessFilling(ProtectDelegateSettingsChanged);
}
void TConfigure::ProtectCentralSettingsCheckBoxClick(TObject*) { MarkUnlessFilling(ProtectCentralSettingsChanged); }
void TConfigure::ProtectConnectIDRollCallCheckBoxClick(TObject*) {
  MarkUnlessFilling(ProtectConnectIDRollCallChanged);
}
void TConfigure::ProtectDelegateDatabaseCheckBoxClick(TObject*) {
  MarkUnlessFilling(ProtectDelegateDatabaseChanged);
}
void TConfigure::ProtectSeatingTableCheckBoxClick(TObject*) { MarkUnlessFilling(ProtectSeatingTableChanged); }
void TConfigure::ProtectDatabaseManagerCheckBoxClick(TObject*) {
  MarkUnlessFilling(ProtectDatabaseManagerChanged);
}

// SelectedPort has to be set before ShowPortDevice, which looks the device up by that number. A
// device name typed for the previous port is replaced by the new port's own.
void TConfigure::ComPortScSpinEditChange(TObject*) {
  if (Filling) return;
  SelectedPort = static_cast<WORD>(ComPortScSpinEdit->GetValue());
  PortChanged = true;
  ShowPortDevice();
}

// Another device under the same port number also counts as a port change. The text itself is not
// read until OpenChosenPort.
void TConfigure::ComPortDeviceComboBoxChange(TObject*) {
  if (Filling || showingDevice_) return;
  PortChanged = true;
}

// Puts the device that belongs to SelectedPort into the combo box. The flag tells
// ComPortDeviceComboBoxChange that this text comes from code, so displaying a device is not taken
// for choosing one.
void TConfigure::ShowPortDevice() {
  showingDevice_ = true;
  ComPortDeviceComboBox->SetText(TSerialPort::DeviceOfPort(SelectedPort, SettingsRegistry));
  showingDevice_ = false;
}

// Tries the chosen port with the device in the combo box. OpenCentralUnitPort is given just the
// port number, so a different device has to be written to the registry before the attempt. If
// opening fails, the earlier entry is put back, or the new one deleted when there was none, so a
// failed try leaves no trace there.
bool TConfigure::OpenChosenPort() {
  const String device = Trim(ComPortDeviceComboBox->Text());
  const String name = TSerialPort::DeviceSettingName(SelectedPort);
  // Remembers whether a name was stored at all. DeviceOfPort also answers for a port without an
  // entry, so its result could not tell a stored name from a default.
  const bool had = SettingsRegistry && SettingsRegistry->GetDataType(name) == rdString;
  const String before = had ? SettingsRegistry->ReadString(name) : String();
  // An empty text, or the device the port already has, writes nothing; there is then nothing to
  // undo either.
  const bool other = !device.empty() && device != TSerialPort::DeviceOfPort(SelectedPort, SettingsRegistry);
  if (other) WriteString(name, device);
  if (OpenCentralUnitPort(SelectedPort)) return true;
  if (other && SettingsRegistry) {
    if (had) SettingsRegistry->WriteString(name, before);
    else SettingsRegistry->DeleteValue(name);
  }
  return false;
}

// ---------------------------------------------------------------- time entries

TEdit* TConfigure::EditOf(TimeEntry entry) const {
  // Callers use the result without a null test. A new TimeEntry therefore needs a case here, and
  // also in ValueInForce, CheckedSeconds and MarkOf, as well as a place in the three loops that
  // run over the entries.
  switch (entry) {
    case TimeEntry::Forewarning: return WarnAtTimeEdit;
    case TimeEntry::VoteTime: return VoteTimeEdit;
    case TimeEntry::DisplayDelay: return VoteResultDisplayDelayTimeEdit;
  }
  return nullptr;
}

// Gives the value that applies now, not the one in the edit. Escape uses it twice: Dispatch
// compares the edit with it and TimeKeyPress puts it back.
int TConfigure::ValueInForce(TimeEntry entry) const {
  switch (entry) {
    case TimeEntry::Forewarning:
      return ConfController ? static_cast<int>(ConfController->GetSpeakerTimeForewarning()) : 0;
    case TimeEntry::VoteTime: return ConfController ? ConfController->GetVoteTime() : 0;
    case TimeEntry::DisplayDelay: return MainForm ? MainForm->VoteResultDisplayDelayTime : 0;
  }
  return 0;
}

// Returns the seconds in the entry, or -1 after telling the operator why they are refused. Nothing
// is applied: the engine's setters are called with true as second argument, which asks only
// whether they would accept the value. TimeExit and TakeTime both rely on this, so an entry can be
// checked repeatedly.
int TConfigure::CheckedSeconds(TimeEntry entry) {
  const int seconds = TMainForm::ParseTimeText(EditOf(entry)->Text());
  if (seconds < 0) {
    Stop(StrConfigInvalidTime);
    return -1;
  }
  switch (entry) {
    // In tenths, 6553 s is 65530 and fits below 65535, while 6554 s would be 65540. The plain
    // limit is tested first, and the engine is asked only when there is one.
    case TimeEntry::Forewarning:
      // The engine keeps the forewarning in 16 bits of tenths: its own check
      // refuses what would wrap, so 6553 s is the most, not 65535.
      if (seconds > MaxTimeEntry ||
          (ConfController && !ConfController->SetSpeakerTimeForewarning(static_cast<unsigned>(seconds), true))) {
        Stop(StrBadForewarning);
        return -1;
      }
      break;
    case TimeEntry::VoteTime:
      if (seconds > MaxTimeEntry ||
          (ConfController && !ConfController->SetVoteTime(static_cast<unsigned>(seconds), true))) {
        Stop(StrBadVoteTime);
        return -1;
      }
      break;
    case TimeEntry::DisplayDelay:
      // This value belongs to the main window, so there is no engine to ask: 10 s passes, 11 s is
      // refused, and the limit is named in the message.
      if (seconds > MaxDisplayDelay) {
        ShowMainMessage(Format(LoadStr(StrDisplayDelayTooLong).c_str(), MaxDisplayDelay), mainmessage::IconStop, mainmessage::ButtonsOK, 0);
        return -1;
      }
      break;
  }
  return seconds;
}

// Escape puts the value in force back and is then swallowed. Backspace, colon and digits pass;
// other keys are dropped by setting Key to 0. This limits the characters, not their arrangement:
// "::" can still be typed, and CheckedSeconds has to judge it.
void TConfigure::TimeKeyPress(TimeEntry entry, char32_t& Key) {
  if (Key == 0x1B) {
    EditOf(entry)->SetText(TMainForm::FormatSeconds(ValueInForce(entry)));
    Key = 0;
    return;
  }
  if (Key == 0x08 || Key == U':' || (Key >= U'0' && Key <= U'9')) return;
  Key = 0;
}

// Returns a reference so that TimeExit and TakeTime can set and clear the mark through it.
// DisplayDelay leaves the switch and is served by the last line, which gives the function a return
// on every path.
bool& TConfigure::MarkOf(TimeEntry entry) {
  switch (entry) {
    case TimeEntry::Forewarning: return ForewarningChanged;
    case TimeEntry::VoteTime: return VoteTimeChanged;
    case TimeEntry::DisplayDelay: break;
  }
  return DisplayDelayChanged;
}

// Remembers the entry's present text together with the verdict on it. The pair is valid only for
// that text; once the edit differs, OKClick has the entry checked again.
void TConfigure::Checked(TimeEntry entry, bool refused) {
  const int i = static_cast<int>(entry);
  checkedText_[i] = EditOf(entry)->Text();
  refused_[i] = refused;
}

// Checks an entry as it is left and either marks it for OKClick or records the refusal. Leaving an
// entry without changing it marks it too, so OK then applies the same time again.
void TConfigure::TimeExit(TimeEntry entry) {
  TEdit* edit = EditOf(entry);
  const int seconds = CheckedSeconds(entry);
  if (seconds < 0) {
    // An earlier accepted text is not applied behind a refused one.
    MarkOf(entry) = false;
    Checked(entry, true);
    // The edit may sit on a page that is not showing when OKClick calls this, and then it cannot
    // take the focus.
    if (edit->CanFocus()) edit->SetFocus();
    return;
  }
  // The text is brought into its standard form before Checked stores it. The other way round the
  // stored text could differ from the edit, and OKClick would check the entry a second time.
  edit->SetText(TMainForm::FormatSeconds(seconds));
  MarkOf(entry) = true;
  Checked(entry, false);
}

// Hands OKClick a marked time once and clears the mark. The result -1 means either that nothing is
// to be applied or that the value was refused; the second case also sets KeepOpen and leaves the
// mark for the next OK. Zero is a proper time, hence the callers' test for >= 0.
int TConfigure::TakeTime(TimeEntry entry) {
  bool& mark = MarkOf(entry);
  if (!mark) return -1;
  // Checked again: the text may have changed since it was left.
  const int seconds = CheckedSeconds(entry);
  if (seconds < 0) {
    KeepOpen = true;
    return -1;
  }
  mark = false;
  return seconds;
}

void TConfigure::WarnAtTimeEditKeyPress(TObject*, char32_t& Key) { TimeKeyPress(TimeEntry::Forewarning, Key); }
void TConfigure::VoteTimeEditKeyPress(TObject*, char32_t& Key) { TimeKeyPress(TimeEntry::VoteTime, Key); }
void TConfigure::VoteResultDisplayDelayTimeEditKeyPress(TObject*, char32_t& Key) {
  TimeKeyPress(TimeEntry::DisplayDelay, Key);
}
void TConfigure::WarnAtTimeEditExit(TObject*) { TimeExit(TimeEntry::Forewarning); }
void TConfigure::VoteTimeEditExit(TObject*) { TimeExit(TimeEntry::VoteTime); }
void TConfigure::VoteResultDisplayDelayTimeEditExit(TObject*) { TimeExit(TimeEntry::DisplayDelay); }

// ---------------------------------------------------------------- warning sound

void TConfigure::SelectWarningSoundClick(TObject*) {
  if (!ShowSelectedSound->Enabled()) return;
  if (!RunSoundFileDialog(*SelectWarningSoundFile)) return;
  // The choice is only noted here; step 10 of OKClick tests and applies it. Modified is set by
  // hand, after the text, because a text set by code does not count as the operator's edit.
  soundPath_ = SelectWarningSoundFile->FileName;
  ShowSelectedSound->SetText(std::filesystem::path(soundPath_).filename().string());
  ShowSelectedSound->SetModified(true);
}

void TConfigure::SelectWarningSoundFileSelectionChange(TObject*) {
  // FormShow sets the count to 1, so the first selection change after the dialog is shown passes
  // without a sound. From the second on, the selected file is played.
  if (PreviewSkipCount > 0) {
    --PreviewSkipCount;
    return;
  }
  if (!MainForm || !MainForm->MediaPlayer) return;
  TMediaPlayer* player = MainForm->MediaPlayer;
  // Closing comes before the extension test, so moving on to a file that is not a wave file still
  // ends the previous preview.
  player->Close();
  const String file = SelectWarningSoundFile->FileName;
  if (!IsWaveExtension(file)) return;
  player->SetFileName(file);
  if (player->Open()) player->Play();
}

// ---------------------------------------------------------------- OK and Cancel

void TConfigure::OKClick(TObject*) {
  // Works through the settings in numbered steps. A refusal sets KeepOpen but does not end the
  // walk, so when the dialog stays open the accepted settings are already in force and stored, and
  // Cancel does not take them back. Where two steps depend on the same controls, as 5 and 21 do,
  // each tests them for itself.
  ConferenceController* e = ConfController;
  TMainForm* m = MainForm;
  if (!e || !m) return;
  using namespace regstri;
  // 1.
  KeepOpen = false;
  // An entry still being typed in is checked as if it were left; one that
  // was refused keeps the dialog open.
  for (TimeEntry entry : {TimeEntry::Forewarning, TimeEntry::VoteTime, TimeEntry::DisplayDelay}) {
    const int i = static_cast<int>(entry);
    // An entry refused earlier and not touched since is not checked again. It brings no second
    // message, but refused_ still keeps the dialog open.
    if (EditOf(entry)->Text() != checkedText_[i]) TimeExit(entry);
    if (refused_[i]) KeepOpen = true;
  }
  // 2.-3. The chairman's and the priority unit.
  const struct {
    TEdit* edit;
    // The bool decides what the setter does: with true it only says whether it would accept the
    // number, with false it takes it. The loop below asks first, so a refused number changes
    // nothing in the engine or the registry.
    bool (ConferenceController::*set)(unsigned, bool);
    const String& name;
    int refusal;
  } units[] = {{ChairmanUnitEdit, &ConferenceController::SetChairmanUnit, ChairmanUnit, StrBadChairmanUnit},
               {PriorityUnitEdit, &ConferenceController::SetPriorityUnit, PriorityUnit, StrBadPriorityUnit}};
  for (const auto& u : units) {
    if (!u.edit->Modified()) continue;
    unsigned id = 0;
    // The order of the two tests matters: the engine is asked only about a number that UnitNumber
    // could read.
    if (UnitNumber(u.edit, id) && (e->*u.set)(id, true)) {
      // A refused id stays marked: the next OK asks again instead of
      // closing without it.
      u.edit->SetModified(false);
      (e->*u.set)(id, false);
      WriteInteger(u.name, static_cast<int>(id));
    } else {
      Stop(u.refusal);
      KeepOpen = true;
    }
  }
  // 4. The list control with the privileged speakers.
  if (ListControlChanged || PriviligedAutomaticChanged) {
    // The engine takes both values in one call, so both are read from the controls even if just
    // one was changed. The registry entries are separate and follow their own marks.
    const int mode = SpeakerQueueControlComboBox->ItemIndex();
    e->SetSpeakerListControl(static_cast<unsigned>(mode), PriviligedSpeakersAutomaticCheckBox->Checked());
    if (ListControlChanged) {
      ListControlChanged = false;
      WriteInteger(SpeakerListControl, mode);
      m->UpdateSpeakerListButtons();
    }
    if (PriviligedAutomaticChanged) {
      WriteBool(PriviligedSpeakersAutomatic, PriviligedSpeakersAutomaticCheckBox->Checked());
      PriviligedAutomaticChanged = false;
    }
  }
  // 5. The chairman cannot own the only channel.
  if (ChairmanModeChanged) {
    const int mode = ChairmanModeComboBox->ItemIndex();
    // Both values come from the controls and not from the engine, so a change of both in one OK is
    // judged as the new pair. With channel index 0 and mode 2 the mode is refused and its mark
    // stays, so the next OK tests it again.
    if (NumberOfConcurrentSpeakersEcComboBox->ItemIndex() == OneChannel && mode == OwnChannel) {
      Stop(StrChairmanOwnsOnlyChannel);
      KeepOpen = true;
    } else {
      e->SetChairmanMode(static_cast<unsigned>(mode));
      WriteInteger(ChairmanMode, mode);
    }
  }
  // 6.-7.
  if (VoteModeChanged) {
    e->SetVoteMode(static_cast<unsigned>(VoteMode->ItemIndex()));
    // The qualifier is needed because plain VoteMode means the radio group inside this class; the
    // same goes for VoteType below.
    WriteInteger(regstri::VoteMode, VoteMode->ItemIndex());
  }
  if (VoteTypeChanged) {
    e->SetVoteType(static_cast<unsigned>(VoteType->ItemIndex()));
    WriteInteger(regstri::VoteType, VoteType->ItemIndex());
  }
  // 8.-9. The list sizes.
  const struct {
    TEdit* edit;
    bool (ConferenceController::*set)(unsigned, bool);
    const String& name;
    int refusal;
  } sizes[] = {
      {SpeakerListSizeEdit, &ConferenceController::SetSpeakerListSize, SpeakerListSize, StrBadSpeakerListSize},
      {ReplyListSizeEdit, &ConferenceController::SetReplyListSize, ReplyListSize, StrBadReplyListSize}};
  for (const auto& s : sizes) {
    if (!s.edit->Modified()) continue;
    unsigned size = 0;
    // The permitted range is the engine's to decide. A refused size leaves the old one in force
    // and the edit modified, so the next OK tries again.
    if (UnitNumber(s.edit, size) && (e->*s.set)(size, true)) {
      (e->*s.set)(size, false);
      WriteInteger(s.name, static_cast<int>(size));
    } else {
      Stop(s.refusal);
      KeepOpen = true;
    }
  }
  // 10. The warning sound, tested before it is taken.
  if (WarningSoundChanged || ShowSelectedSound->Modified()) {
    // The file is tested only when the warning is to be used. With the box unticked, usable stays
    // true and a new path is taken without being opened.
    bool usable = true;
    if (PlayWarningSoundCheck->Checked()) {
      TMediaPlayer* player = m->MediaPlayer;
      player->Close();
      player->SetFileName(soundPath_);
      usable = player->Open();
    }
    // On failure the box is unticked and neither the switch nor the path goes to the engine or the
    // registry in this pass, so the warning in force stays as it was.
    if (!usable) {
      PlayWarningSoundCheck->SetChecked(false);
      Stop(StrSoundUnusable);
      KeepOpen = true;
    } else {
      if (WarningSoundChanged) {
        e->SetUseSpeakerTimeWarning(PlayWarningSoundCheck->Checked());
        WriteBool(UseSpeakerTimeWarning, PlayWarningSoundCheck->Checked());
      }
      if (ShowSelectedSound->Modified()) {
        e->SetSpeakerTimeWarningSound(soundPath_);
        WriteString(SpeakerTimeWarningSound, soundPath_);
      }
    }
  }
  // 11.
  if (InterruptChanged) {
    e->SetInterruptSpeakerAutomatically(InterruptSpeakerCheck->Checked());
    WriteBool(InterruptSpeakerAutomatically, InterruptSpeakerCheck->Checked());
  }
  // 12. The forewarning.
  if (const int seconds = TakeTime(TimeEntry::Forewarning); seconds >= 0) {
    // CheckedSeconds has only asked whether the value would do; this call, without the second
    // argument, puts it into force.
    e->SetSpeakerTimeForewarning(static_cast<unsigned>(seconds));
    WriteInteger(SpeakerTimeForewarning, seconds);
  }
  // 13.-14.
  if (LimitReplyTimeChanged) {
    e->SetLimitReplyTime(LimitReplyTimeCheckBox->Checked());
    WriteBool(LimitReplyTime, LimitReplyTimeCheckBox->Checked());
  }
  if (ShutDownModeChanged) {
    m->ShutDownMode = static_cast<BYTE>(ShutDownModeRadioGroup->ItemIndex());
    WriteInteger(ShutDownMode, ShutDownModeRadioGroup->ItemIndex());
  }
  // 15. The vote time.
  if (const int seconds = TakeTime(TimeEntry::VoteTime); seconds >= 0) {
    e->SetVoteTime(static_cast<unsigned>(seconds));
    WriteInteger(DelegateVoteTime, seconds);
  }
  // 16. The display delay.
  if (const int seconds = TakeTime(TimeEntry::DisplayDelay); seconds >= 0) {
    m->VoteResultDisplayDelayTime = seconds;
    WriteInteger(VoteResultDisplayDelayTime, seconds);
  }
  // 17.
  if (NonVotingAbsentChanged) {
    NonVotingAbsentChanged = false;
    m->NonVotingVotersAreAbsent = NonVotingVotersAreAbsentCheckBox->Checked();
    WriteBool(NonVotingVotersAreAbsent, m->NonVotingVotersAreAbsent);
  }
  if (EmphasizeManualChanged) {
    EmphasizeManualChanged = false;
    m->EmphasizeManualVoteResult = EmphasizeManualVoteResultCheckBox->Checked();
    WriteBool(EmphasizeManualVoteResult, m->EmphasizeManualVoteResult);
  }
  // 18.
  if (RestoreAtQuitChanged) {
    m->RestoreCentralUnitAtQuit = RestoreCentralUnitAtQuitCheckBox->Checked();
    WriteBool(RestoreCentralUnitAtQuit, m->RestoreCentralUnitAtQuit);
  }
  // 19. The reply function: the main window's reply list and the display.
  if (ReplyFunctionChanged) {
    ReplyFunctionChanged = false;
    const int reply = ReplicateControlComboBox->ItemIndex();
    // The engine and the registry get the new value before the two layouts run, so a layout that
    // reads it finds the new one.
    e->SetReplyFunction(static_cast<unsigned>(reply));
    WriteInteger(ReplyFunction, reply);
    m->ConfSystManagPanelResize(m);
    RelayoutPrimaryDisplay();
  }
  // 20.
  if (ShowReplyListChanged) {
    ShowReplyListChanged = false;
    m->ShowReplyList = ShowReplyListCheckBox->Checked();
    WriteBool(regstri::ShowReplyList, m->ShowReplyList);
    RelayoutPrimaryDisplay();
  }
  // 21. One channel cannot be the chairman's own.
  if (ConcSpeakersChanged) {
    // The counterpart of step 5, for when the channel count was changed and the mode was not. The
    // mark is cleared only on success, so after a refusal the next OK tests the count again. If
    // both were changed into the forbidden pair, both steps refuse.
    const int index = NumberOfConcurrentSpeakersEcComboBox->ItemIndex();
    if (index == OneChannel && ChairmanModeComboBox->ItemIndex() == OwnChannel) {
      Stop(StrOnlyChannelOwned);
      KeepOpen = true;
    } else {
      ConcSpeakersChanged = false;
      e->SetNumberOfConcSpeakers(static_cast<unsigned>(index));
      WriteInteger(NumberOfConcSpeakers, index);
    }
  }
  // 22.-23.
  if (ReportHeaderEdit->Modified()) {
    ReportHeaderEdit->SetModified(false);
    WriteString(regstri::ReportHeader, ReportHeaderEdit->Text());
    m->ReportHeader = ReportHeaderEdit->Text();
  }
  if (FeeMethodChanged) {
    FeeMethodChanged = false;
    m->FeeMethod = static_cast<BYTE>(FeeModeEcComboBox->ItemIndex());
    WriteInteger(FeeMethod, FeeModeEcComboBox->ItemIndex());
  }
  // 24.
  if (ShowNamesChanged) {
    ShowNamesChanged = false;
    m->ShowNamesAtFreeArrival = ShowNamesAtFreeArrivalCheckBox->Checked();
    WriteBool(ShowNamesAtFreeArrival, m->ShowNamesAtFreeArrival);
  }
  if (OnlyShowDisplayChanged) {
    OnlyShowDisplayChanged = false;
    m->OnlyShowMainDisplayDuringVote = OnlyShowMainDisplayDuringVoteCheckBox->Checked();
    WriteBool(OnlyShowMainDisplayDuringVote, m->OnlyShowMainDisplayDuringVote);
    // The primary display is switched at once, but only while the user information menu is ticked;
    // otherwise the new setting is merely kept. Ticking the box hides the display here.
    if (m->UserInformationMenu->Checked() && OtherWindows().SetShown)
      OtherWindows().SetShown(OtherWindow::PrimaryDisplay, !m->OnlyShowMainDisplayDuringVote);
  }
  if (ShowMatterOrderChanged) {
    ShowMatterOrderChanged = false;
    m->ShowMatterOrder = ShowMatterOrderCheckBox->Checked();
    WriteBool(ShowMatterOrder, m->ShowMatterOrder);
  }
  // 25. The password: empty removes it, else it must be confirmed.
  if (PasswordEdit->Modified()) {
    // The mark is dropped before the outcome is known, so a refused password is not tried again by
    // the next OK; it has to be typed anew.
    PasswordEdit->SetModified(false);
    const String password = PasswordEdit->Text();
    if (password.empty()) {
      m->OperatorPassword.clear();
      WriteString(BasicSDAFData_22, String());
      m->PasswordSet = false;
    } else if (!ConfirmPasswordEdit->Modified() || ConfirmPasswordEdit->Text() != password) {
      // Reached when the confirmation was not typed or differs. Both edits return to the state
      // FormShow gives them, with the old password and an empty confirmation, and the password in
      // force stays.
      ConfirmPasswordEdit->SetModified(false);
      PasswordEdit->SetText(m->OperatorPassword);
      PasswordEdit->SetModified(false);
      ConfirmPasswordEdit->SetText(String());
      ConfirmPasswordEdit->SetModified(false);
      Stop(StrBadPasswordChange);
      KeepOpen = true;
    } else {
      ConfirmPasswordEdit->SetModified(false);
      // The main window's field holds the password as typed, since FormShow shows it again and
      // step 26 tests it for being empty; the registry gets the form made by EncodePassword.
      m->OperatorPassword = password;
      m->PasswordSet = true;
      WriteString(BasicSDAFData_22, TMainForm::EncodePassword(password));
    }
  }
  // 26.
  if (OnePasswordIsEnoughChanged) {
    OnePasswordIsEnoughChanged = false;
    // The next protected command asks again; without a password there is
    // nothing to ask, so it is not marked as asked-for.
    m->PasswordSet = !m->OperatorPassword.empty();
    m->OnePasswordIsEnough = OnePasswordIsEnoughCheckBox->Checked();
    WriteBool(BasicSDAFData_22a, m->OnePasswordIsEnough);
  }
  // 27.
  const struct {
    // Mark and field are references into this form and the main window, so the loop changes the
    // real members. Each row must keep mark, box, field and registry name of the same item
    // together, because nothing checks that they match.
    bool& mark;
    TCheckBox* box;
    bool& field;
    const String& name;
  } protect[] = {
      {ProtectDelegateSettingsChanged, ProtectDelegateSettingsCheckBox, m->ProtectDelegateSettings, VNDB_1a},
      {ProtectCentralSettingsChanged, ProtectCentralSettingsCheckBox, m->ProtectCentralSettings, VNDB_1b},
      {ProtectConnectIDRollCallChanged, ProtectConnectIDRollCallCheckBox, m->ProtectConnectIDRollCall, VNDB_2a},
      {ProtectDelegateDatabaseChanged, ProtectDelegateDatabaseCheckBox, m->ProtectDelegateDatabase, VNDB_3a},
      {ProtectSeatingTableChanged, ProtectSeatingTableCheckBox, m->ProtectSeatingTable, VNDB_4a},
      {ProtectDatabaseManagerChanged, ProtectDatabaseManagerCheckBox, m->ProtectDatabaseManager, VNDB_4b},
  };
  for (const auto& p : protect) {
    if (!p.mark) continue;
    p.mark = false;
    p.field = p.box->Checked();
    WriteBool(p.name, p.field);
  }
  // 28. Another port for the central unit, or a port that is not open,
  // tried again: whether its device was missing at the start, its line went
  // away in the run or an earlier OK failed, the operator's OK is the try.
  if (PortChanged || CentralUnitPortFailed || !CentralUnitPort.IsOpen()) {
    if (SerialLinkThread) {
      // The link thread is made inactive and suspended before the port is closed, so that it does
      // not work on a port that is being exchanged. The restart below undoes this in reverse
      // order.
      SerialLinkThread->SetActive(false);
      SerialLinkThread->Suspend();
    }
    // The old port is closed before the new one is tried, because the choice may be the same
    // device again, which could not be opened a second time while it is held.
    CloseCentralUnitPort();
    if (!OpenChosenPort()) {
      // The link stays stopped until a port opens.
      CentralUnitPortFailed = true;
      // PortChanged and the failure flag remain set, so the next OK comes back to this step even
      // if nothing else is touched. CentralUnitPortNumber and the stored number still name the
      // earlier port.
      KeepOpen = true;
      ShowMainMessage(PortUnusableText(), mainmessage::IconStop, mainmessage::ButtonsOK, 0);
    } else {
      // The choice becomes the port in use only now that it is open. The flags are cleared before
      // the thread resumes, so it starts with the new state.
      CentralUnitPortNumber = SelectedPort;
      WriteInteger(ComPortNum, SelectedPort);
      PortChanged = false;
      CentralUnitPortFailed = false;
      CentralUnitPortLost = false;
      if (SerialLinkThread) {
        SerialLinkThread->Resume();
        SerialLinkThread->SetActive(true);
      }
    }
  }
  // 29. The delegate units' power switch goes to the central unit at once.
  if (PowerSwitchChanged && !CentralUnitPortFailed) {
    // This step comes after the port step and is skipped while the port has failed. The mark then
    // survives, and a later OK that opens a port sends the setting. A ticked box gives false for
    // the field and 0 as the last byte of the command; an unticked one gives 1.
    PowerSwitchChanged = false;
    m->DelegateUnitPowerOffEnabled = !DisableDelegateUnitPowerSwitchCheckBox->Checked();
    WriteBool(DelegateUnitPowerOffEnabled, m->DelegateUnitPowerOffEnabled);
    // An unanswered command is not reported: the next session sends it again.
    if (m->Session())
      m->Session()->Command({TakeControl, 0x01, static_cast<BYTE>(m->DelegateUnitPowerOffEnabled ? 1 : 0)});
  }
}

void TConfigure::Dispatch(TMessage& Message) {
  // Escape is "Avbryt" (the cancel button's), except in a time entry typed
  // over: there it first puts the value in force back, as the entry's
  // message tells the operator, and only the next one leaves.
  if (Message.Msg == CM_DIALOGKEY && Message.WParam == VK_ESCAPE)
    for (TimeEntry entry : {TimeEntry::Forewarning, TimeEntry::VoteTime, TimeEntry::DisplayDelay}) {
      // Result 0 leaves the key undealt with, so it goes on to the edit as a key press, where
      // TimeKeyPress restores the value in force. After that the texts agree, this test fails, and
      // the next Escape reaches the form as usual. The test applies only to the entry that has the
      // focus.
      TEdit* edit = EditOf(entry);
      if (ActiveControl() == edit && edit->Text() != TMainForm::FormatSeconds(ValueInForce(entry))) {
        Message.Result = 0;
        return;
      }
    }
  TForm::Dispatch(Message);
}

void TConfigure::CancelClick(TObject*) {
  // A refused OK may have left this set, and Cancel has to be able to close all the same.
  KeepOpen = false;
  // Only a link that a failed port change (or the start) left closed is
  // opened again; a port number never tried leaves the working one alone.
  if (!PortChanged || CentralUnitPort.IsOpen()) return;
  // Opens the port by its number alone and not through OpenChosenPort, so a device name typed in
  // the combo box is not stored by cancelling.
  if (OpenCentralUnitPort(SelectedPort)) {
    CentralUnitPortFailed = false;
    CentralUnitPortLost = false;
    // The port in use for the rest of the run; the stored one is unchanged.
    CentralUnitPortNumber = SelectedPort;
    if (SerialLinkThread) {
      SerialLinkThread->Resume();
      SerialLinkThread->SetActive(true);
    }
  } else {
    // As long as the port cannot be opened, Cancel also keeps the dialog up, and the operator can
    // choose another port.
    Stop(StrNoPortAtAll);
    KeepOpen = true;
  }
}

// The click handlers decide and this only passes the decision on, so KeepOpen must be settled
// before the close is asked for. It stays in effect until OKClick, CancelClick or FormShow resets
// it.
void TConfigure::FormCloseQuery(TObject*, bool& CanClose) { CanClose = !KeepOpen; }

// ---------------------------------------------------------------- the link

void PlugSettingsDialog() {
  // Puts the settings dialog in front of whatever ShowModal link was there. The previous link is
  // copied into the new one, so requests for other windows still reach it, as does a settings
  // request while Configure is null. If there was no previous link, such a request does nothing.
  OtherWindowLinks& links = OtherWindows();
  auto next = links.ShowModal;
  links.ShowModal = [next](OtherWindow w) {
    if (w == OtherWindow::Settings && Configure) {
      Configure->ShowModal();
      return;
    }
    if (next) next(w);
  };
}

namespace {
using C = TConfigure;
// Registers the class under the name the form reader looks for, as a side effect of constructing
// this object at program start. The strings are the names used in the form, so renaming a control
// or a handler there means changing its row here as well. A new control or event method needs a
// row of its own to be connected.
const TRegisterClass<TConfigure, TForm> regConfigure("TConfigure", {
    Field("ConfigPageControl", &C::ConfigPageControl),
    Field("ConfigConferenceSystem", &C::ConfigConferenceSystem),
    Field("ConfigVoting", &C::ConfigVoting),
    Field("ConfigHardware", &C::ConfigHardware),
    Field("ConfigProgram", &C::ConfigProgram),
    Field("ConfigSecurity", &C::ConfigSecurity),
    Field("ChairmanUnitLabel", &C::ChairmanUnitLabel),
    Field("ChairmanUnitEdit", &C::ChairmanUnitEdit),
    Field("PriorityUnitLabel", &C::PriorityUnitLabel),
    Field("PriorityUnitEdit", &C::PriorityUnitEdit),
    Field("ChairmanModeLabel", &C::ChairmanModeLabel),
    Field("ChairmanModeComboBox", &C::ChairmanModeComboBox),
    Field("NumberOfConcurrentSpeakersLabel", &C::NumberOfConcurrentSpeakersLabel),
    Field("NumberOfConcurrentSpeakersEcComboBox", &C::NumberOfConcurrentSpeakersEcComboBox),
    Field("SpeakerListSizeLabel", &C::SpeakerListSizeLabel),
    Field("SpeakerListSizeEdit", &C::SpeakerListSizeEdit),
    Field("SpeakerQueueControlLabel", &C::SpeakerQueueControlLabel),
    Field("SpeakerQueueControlComboBox", &C::SpeakerQueueControlComboBox),
    Field("PriviligedSpeakersAutomaticCheckBox", &C::PriviligedSpeakersAutomaticCheckBox),
    Field("ReplicateControlLabel", &C::ReplicateControlLabel),
    Field("ReplicateControlComboBox", &C::ReplicateControlComboBox),
    Field("ReplyListSizeLabel", &C::ReplyListSizeLabel),
    Field("ReplyListSizeEdit", &C::ReplyListSizeEdit),
    Field("ShowReplyListCheckBox", &C::ShowReplyListCheckBox),
    Field("WarnAtTimeLabel", &C::WarnAtTimeLabel),
    Field("WarnAtTimeEdit", &C::WarnAtTimeEdit),
    Field("InterruptSpeakerCheck", &C::InterruptSpeakerCheck),
    Field("LimitReplyTimeCheckBox", &C::LimitReplyTimeCheckBox),
    Field("ShowSelectedSoundLabel", &C::ShowSelectedSoundLabel),
    Field("ShowSelectedSound", &C::ShowSelectedSound),
    Field("SelectWarningSound", &C::SelectWarningSound),
    Field("PlayWarningSoundCheck", &C::PlayWarningSoundCheck),
    Field("VoteMode", &C::VoteMode),
    Field("VoteType", &C::VoteType),
    Field("VoteTimeLabel", &C::VoteTimeLabel),
    Field("VoteTimeEdit", &C::VoteTimeEdit),
    Field("VoteResultDisplayDelayTimeLabel", &C::VoteResultDisplayDelayTimeLabel),
    Field("VoteResultDisplayDelayTimeEdit", &C::VoteResultDisplayDelayTimeEdit),
    Field("EmphasizeManualVoteResultCheckBox", &C::EmphasizeManualVoteResultCheckBox),
    Field("NonVotingVotersAreAbsentCheckBox", &C::NonVotingVotersAreAbsentCheckBox),
    Field("CommPortSelect", &C::CommPortSelect),
    Field("ComPortScSpinEdit", &C::ComPortScSpinEdit),
    Field("ComPortDeviceComboBox", &C::ComPortDeviceComboBox),
    Field("ShutDownModeRadioGroup", &C::ShutDownModeRadioGroup),
    Field("DisableDelegateUnitPowerSwitchCheckBox", &C::DisableDelegateUnitPowerSwitchCheckBox),
    Field("RestoreCentralUnitAtQuitCheckBox", &C::RestoreCentralUnitAtQuitCheckBox),
    Field("ReportHeaderLabel", &C::ReportHeaderLabel),
    Field("ReportHeaderEdit", &C::ReportHeaderEdit),
    Field("FeeModeLabel", &C::FeeModeLabel),
    Field("FeeModeEcComboBox", &C::FeeModeEcComboBox),
    Field("ShowNamesAtFreeArrivalCheckBox", &C::ShowNamesAtFreeArrivalCheckBox),
    Field("OnlyShowMainDisplayDuringVoteCheckBox", &C::OnlyShowMainDisplayDuringVoteCheckBox),
    Field("ShowMatterOrderCheckBox", &C::ShowMatterOrderCheckBox),
    Field("PasswordLabel", &C::PasswordLabel),
    Field("PasswordEdit", &C::PasswordEdit),
    Field("ConfirmPasswordLabel", &C::ConfirmPasswordLabel),
    Field("ConfirmPasswordEdit", &C::ConfirmPasswordEdit),
    Field("OnePasswordIsEnoughCheckBox", &C::OnePasswordIsEnoughCheckBox),
    Field("ProtectItemGroupBox", &C::ProtectItemGroupBox),
    Field("ProtectDelegateSettingsCheckBox", &C::ProtectDelegateSettingsCheckBox),
    Field("ProtectCentralSettingsCheckBox", &C::ProtectCentralSettingsCheckBox),
    Field("ProtectConnectIDRollCallCheckBox", &C::ProtectConnectIDRollCallCheckBox),
    Field("ProtectDelegateDatabaseCheckBox", &C::ProtectDelegateDatabaseCheckBox),
    Field("ProtectSeatingTableCheckBox", &C::ProtectSeatingTableCheckBox),
    Field("ProtectDatabaseManagerCheckBox", &C::ProtectDatabaseManagerCheckBox),
    Field("OK", &C::OK),
    Field("Cancel", &C::Cancel),
    Field("SelectWarningSoundFile", &C::SelectWarningSoundFile),
    Handler("FormCreate", &C::FormCreate),
    Handler("FormShow", &C::FormShow),
    Handler("FormCloseQuery", &C::FormCloseQuery),
    Handler("OKClick", &C::OKClick),
    Handler("CancelClick", &C::CancelClick),
    Handler("SpeakerQueueControlComboBoxChange", &C::SpeakerQueueControlComboBoxChange),
    Handler("PriviligedSpeakersAutomaticCheckBoxClick", &C::PriviligedSpeakersAutomaticCheckBoxClick),
    Handler("ChairmanModeComboBoxChange", &C::ChairmanModeComboBoxChange),
    Handler("NumberOfConcurrentSpeakersEcComboBoxChange", &C::NumberOfConcurrentSpeakersEcComboBoxChange),
    Handler("ReplicateControlComboBoxChange", &C::ReplicateControlComboBoxChange),
    Handler("ShowReplyListCheckBoxClick", &C::ShowReplyListCheckBoxClick),
    Handler("InterruptSpeakerCheckClick", &C::InterruptSpeakerCheckClick),
    Handler("LimitReplyTimeCheckBoxClick", &C::LimitReplyTimeCheckBoxClick),
    Handler("PlayWarningSoundCheckClick", &C::PlayWarningSoundCheckClick),
    Handler("VoteModeClick", &C::VoteModeClick),
    Handler("VoteTypeClick", &C::VoteTypeClick),
    Handler("EmphasizeManualVoteResultCheckBoxClick", &C::EmphasizeManualVoteResultCheckBoxClick),
    Handler("NonVotingVotersAreAbsentCheckBoxClick", &C::NonVotingVotersAreAbsentCheckBoxClick),
    Handler("ComPortScSpinEditChange", &C::ComPortScSpinEditChange),
    Handler("ComPortDeviceComboBoxChange", &C::ComPortDeviceComboBoxChange),
    Handler("ShutDownModeRadioGroupClick", &C::ShutDownModeRadioGroupClick),
    Handler("DisableDelegateUnitPowerSwitchCheckBoxClick", &C::DisableDelegateUnitPowerSwitchCheckBoxClick),
    Handler("RestoreCentralUnitAtQuitCheckBoxClick", &C::RestoreCentralUnitAtQuitCheckBoxClick),
    Handler("FeeModeEcComboBoxChange", &C::FeeModeEcComboBoxChange),
    Handler("ShowNamesAtFreeArrivalCheckBoxClick", &C::ShowNamesAtFreeArrivalCheckBoxClick),
    Handler("OnlyShowMainDisplayDuringVoteCheckBoxClick", &C::OnlyShowMainDisplayDuringVoteCheckBoxClick),
    Handler("ShowMatterOrderCheckBoxClick", &C::ShowMatterOrderCheckBoxClick),
    Handler("OnePasswordIsEnoughCheckBoxClick", &C::OnePasswordIsEnoughCheckBoxClick),
    Handler("ProtectDelegateSettingsCheckBoxClick", &C::ProtectDelegateSettingsCheckBoxClick),
    Handler("ProtectCentralSettingsCheckBoxClick", &C::ProtectCentralSettingsCheckBoxClick),
    Handler("ProtectConnectIDRollCallCheckBoxClick", &C::ProtectConnectIDRollCallCheckBoxClick),
    Handler("ProtectDelegateDatabaseCheckBoxClick", &C::ProtectDelegateDatabaseCheckBoxClick),
    Handler("ProtectSeatingTableCheckBoxClick", &C::ProtectSeatingTableCheckBoxClick),
    Handler("ProtectDatabaseManagerCheckBoxClick", &C::ProtectDatabaseManagerCheckBoxClick),
    Handler("WarnAtTimeEditKeyPress", &C::WarnAtTimeEditKeyPress),
    Handler("VoteTimeEditKeyPress", &C::VoteTimeEditKeyPress),
    Handler("VoteResultDisplayDelayTimeEditKeyPress", &C::VoteResultDisplayDelayTimeEditKeyPress),
    Handler("WarnAtTimeEditExit", &C::WarnAtTimeEditExit),
    Handler("VoteTimeEditExit", &C::VoteTimeEditExit),
    Handler("VoteResultDisplayDelayTimeEditExit", &C::VoteResultDisplayDelayTimeEditExit),
    Handler("SelectWarningSoundClick", &C::SelectWarningSoundClick),
    Handler("SelectWarningSoundFileSelectionChange", &C::SelectWarningSoundFileSelectionChange),
});
}  // namespace
