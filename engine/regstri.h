#pragma once
// The settings store: one open registry key and the names of its values.
// Code never spells a value name inline; it uses these constants.
#include <functional>

#include "platform/os/registry.h"

#define REGSTRI_NAMES(X)                                                                     \
  /* conference and link */                                                                  \
  X(ComPortNum) X(ChairmanUnit) X(PriorityUnit) X(SpeakerListControl)                        \
  X(PriviligedSpeakersAutomatic) X(ChairmanMode) X(VoteMode) X(VoteType) X(SpeakerListSize)  \
  X(ReplyListSize) X(DelegateVoteTime) X(VoteResultDisplayDelayTime)                         \
  X(SpeakerTimeForewarning) X(NonVotingVotersAreAbsent) X(EmphasizeManualVoteResult)         \
  X(UseSpeakerTimeWarning) X(SpeakerTimeWarningSound) X(InterruptSpeakerAutomatically)       \
  X(LimitReplyTime) X(ShutDownMode) X(ReplyFunction) X(ShowReplyList)                        \
  X(NumberOfConcSpeakers) X(RestoreCentralUnitAtQuit) X(DelegateUnitPowerOffEnabled)         \
  X(ReportHeader) X(FeeMethod) X(ShowNamesAtFreeArrival) X(OnlyShowMainDisplayDuringVote)    \
  X(ShowMatterOrder) X(BasicSDAFData_22) X(BasicSDAFData_22a) X(VNDB_1a) X(VNDB_1b)          \
  X(VNDB_2a) X(VNDB_3a) X(VNDB_4a) X(VNDB_4b) X(ComPort)                                     \
  /* main window */                                                                          \
  X(MainFormLeft) X(MainFormTop) X(MainFormWidth) X(MainFormHeight) X(DisplayFormShown)      \
  X(StatusFormShown) X(CentralUnitFormShown) X(DelegateUnitFormShown) X(BattStatFormShown)   \
  X(SelectedDatabase) X(SelectedViewID)                                                      \
  /* central-unit audio */                                                                   \
  X(GlobalEQLowLevel) X(GlobalEQHighLevel) X(GlobalVolumeLevel) X(GlobalLineInLevel)         \
  X(GlobalLineInEnabled) X(GlobalLineInToLineOutLevel) X(GlobalLineInToLineOutEnabled)       \
  X(GlobalTeleInLevel) X(GlobalTeleInEnabled) X(GlobalLineInToTeleOutLevel)                  \
  X(GlobalLineInToTeleOutEnabled) X(RoomType) X(MicCompLevel_2Mics) X(MicCompLevel_3Mics)    \
  /* delegate units */                                                                       \
  X(DelegateSpeakerBaseLevel) X(DelegateSpeakerTopLevel) X(DelegateHeadphonesBaseLevel)      \
  X(DelegateHeadphonesTopLevel) X(DelegateLooseTalkTime)                                     \
  /* engine (prefix, completed with the channel number) */                                   \
  X(BlockChannel_)                                                                           \
  /* tool-window positions */                                                                \
  X(CUSettingsFormLeft) X(CUSettingsFormTop) X(DelegateSettingsFormLeft)                     \
  X(DelegateSettingsFormTop) X(StatusFormLeft) X(StatusFormTop) X(BattStatFormLeft)          \
  X(BattStatFormTop) X(BattStatFormWidth) X(BattStatFormHeight) X(DelegateUnitTestFormLeft)  \
  X(DelegateUnitTestFormTop) X(DelegateUnitTestFormWidth) X(DelegateUnitTestFormHeight)      \
  X(ConferenceDashFormLeft) X(ConferenceDashFormTop) X(VoteDashFormLeft) X(VoteDashFormTop)  \
  X(RollCallDashFormLeft) X(RollCallDashFormTop) X(EditVRSeatingFormLeft)                    \
  X(EditVRSeatingFormTop) X(DisplayFormLeft) X(DisplayFormTop) X(DisplayFormWidth)           \
  X(DisplayFormHeight) X(EditDatabaseFormLeft) X(EditDatabaseFormTop)                        \
  X(EditDatabaseFormWidth) X(EditDatabaseFormHeight) X(EditAgendaFormLeft)                   \
  X(EditAgendaFormTop) X(EditAgendaFormWidth) X(EditAgendaFormHeight) X(EditSeatingFormLeft) \
  X(EditSeatingFormTop) X(EditSeatingFormWidth) X(EditSeatingFormHeight)                     \
  X(CameraSettingsFormLeft) X(CameraSettingsFormTop)                                         \
  /* grid column widths (prefixes) */                                                        \
  X(EditDatabaseFieldWidthBase) X(EditAgendaFieldWidth) X(EditSeatingFieldWidth)             \
  X(DisplaySLColumnWidth_) X(DisplayRLColumnWidth_)                                          \
  /* primary display look */                                                                 \
  X(DisplaySLPHeaderBackgroundColor) X(DisplaySLPHeaderFontColor)                            \
  X(DisplaySLPHeaderFontName) X(DisplaySLPHeaderFontIsBold) X(DisplaySLPListBackgroundColor) \
  X(DisplaySLPListFontColor) X(DisplaySLPListFontName) X(DisplaySLPListFontIsBold)           \
  X(DisplaySLPFixedRowColumnBackgroundColor) X(DisplaySLPFixedRowColumnFontColor)            \
  X(DisplaySLPFixedRowColumnFontName) X(DisplaySLPFixedRowColumnFontIsBold)                  \
  X(DisplaySLPFooterBackgroundColor) X(DisplaySLPFooterFontColor)                            \
  X(DisplaySLPFooterFontName) X(DisplaySLPFooterFontIsBold) X(DisplaySLPAutomaticColumnWidth) \
  X(DisplayVHPOverHeaderBackgroundColor) X(DisplayVHPOverHeaderFontColor)                    \
  X(DisplayVHPOverHeaderFontName) X(DisplayVHPOverHeaderFontIsBold)                          \
  X(DisplayVHPUnderHeaderBackgroundColor) X(DisplayVHPUnderHeaderFontColor)                  \
  X(DisplayVHPUnderHeaderFontName) X(DisplayVHPUnderHeaderFontIsBold) X(DisplayVHPYesColor)  \
  X(DisplayVHPNoColor) X(DisplayVHPAbstainColor) X(DisplayVHPTableBackgroundColor)           \
  X(DisplayVHPTableFontColor) X(DisplayVHPTableFontName) X(DisplayVHPTableFontIsBold)        \
  X(DisplayVHPTableFixedRowColumnBackgroundColor) X(DisplayVHPTableFixedRowColumnFontColor)  \
  X(DisplayVHPTableFixedRowColumnFontName) X(DisplayVHPTableFixedRowColumnFontIsBold)        \
  X(DisplayVHPYesBarGraphBackgroundColor) X(DisplayVHPNoBarGraphBackgroundColor)             \
  X(DisplayVHPAbstainBarGraphBackgroundColor) X(DisplayVHPVoteWeightBackgroundColor)         \
  X(DisplayVHPVoteWeightFontColor) X(DisplayVHPVoteWeightFontName)                           \
  X(DisplayVHPVoteWeightFontIsBold) X(DisplayVTPBackgroundColor) X(DisplayVTPFontColor)      \
  X(DisplayVTPFontName) X(DisplayVTPFontIsBold) X(DisplayWPWelcomeImage)                     \
  X(DisplayWPWelcomeImageTransparent) X(DisplayWPGoodbuyImage)                               \
  X(DisplayWPGoodByeImageTransparent) X(DisplayWPBackgroundColor)                            \
  X(DisplayWPRollCallFontColor) X(DisplayWPRollCallFontName) X(DisplayWPRollCallFontIsBold)  \
  X(DisplayVSPBackgroundColor) X(DisplayVSPFontColor) X(DisplayVSPFontName)                  \
  X(DisplayVSPFontIsBold) X(DisplaySelectedVoteDisplayDuringVote)                            \
  X(DisplaySelectedVoteDisplayAfterVote)                                                     \
  /* shared */                                                                               \
  X(ReportExportDir) X(UserDefinedColor)                                                     \
  /* camera control */                                                                       \
  X(CameraCommunicationRS232Port) X(CameraCommunicationRS232Speed)                           \
  X(CameraCommunicationRS232Wordlength) X(CameraCommunicationRS232Stopbits)                  \
  X(CameraCommunicationRS232Parity) X(SelectedCameraSystemBrand) X(SelectedCameraSystemType) \
  X(VISCAPanSpeed) X(VISCATiltSpeed) X(VISCAToNeutralTimeout)

namespace regstri {
#define REGSTRI_DECLARE(name) inline const String name = #name;
REGSTRI_NAMES(REGSTRI_DECLARE)
#undef REGSTRI_DECLARE

// The settings key under the current user.
inline const String SettingsKey = "\\Software\\Vorlan\\VERuriviz";
// Serial device of port number n: this prefix, n, then "Device".
inline const String ComPortDevicePrefix = "ComPort";
}  // namespace regstri

// The one process-wide store, open from the entry point's start checks to the
// end of the process. Null until opened.
extern TRegistry* SettingsRegistry;

// Opens SettingsRegistry on the settings key, creating it; false on failure.
bool OpenSettingsRegistry();
// Saves what GatherSettingsUntilClose held back, then closes the store.
void CloseSettingsRegistry();

// The end of the run: every value written from now on waits, and all of
// them reach the settings file in one save when the store closes, instead
// of one save (two syncs) each. A save that fails there is reported like
// the reads' reports, since no window is left to show it.
void GatherSettingsUntilClose();
// Saves what has been gathered so far (nothing when nothing waits) and goes
// on gathering: the close then saves only what was written after this.
void SaveGatheredSettings();

// Typed reads: a present value of the asked kind is returned; a missing one
// is written with the default, which is returned (also when the settings file
// cannot be written just then). One stored with another kind is left as it
// is, reported once, and the default is returned.
bool ReadRegistryBool(const String& name, bool def);
int ReadRegistryInteger(const String& name, int def);
String ReadRegistryString(const String& name, const String& def);

// Where those reports go: standard error while unset. Each value name is
// reported once per opening of the store.
extern std::function<void(const String&)> SettingsReport;

// The port setting of earlier releases: only when ComPortNum is missing, the
// digits that follow "COM" in ComPort (1..16, else 1) become ComPortNum.
void MigrateComPortSetting();
// The port number of such a ComPort text.
int ComPortNumberOf(const String& old);
