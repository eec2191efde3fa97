/*
 * Fills one StartupSettings from the registry in a single pass and returns it by value. Each read
 * names its registry value through a regstri constant and gives the default to use when nothing is
 * stored. The port migration has to come before the reads; the rest do not depend on one another.
 */
#include "engine/startsettings.h"

#include "engine/regstri.h"

StartupSettings ReadStartupSettings(int currentLeft, int currentTop, int currentWidth,
                                    int currentHeight) {
  using namespace regstri;
  // The struct's own initialisers repeat the numeric and boolean defaults used below, apart from
  // the main window's bounds. Change a default in both places, or a default-constructed
  // StartupSettings will differ from one read on a first start.
  StartupSettings s;
  // Must stay ahead of the next read, which would otherwise settle for port 1 although an older
  // setting exists.
  MigrateComPortSetting();
  s.ComPortNum = ReadRegistryInteger(ComPortNum, 1);
  // 0 stands for no unit here, in line with SpeakerList::FindPrivileged, where 0 matches no entry.
  s.ChairmanUnit = ReadRegistryInteger(ChairmanUnit, 0);
  s.PriorityUnit = ReadRegistryInteger(PriorityUnit, 0);
  s.SpeakerListControl = ReadRegistryInteger(SpeakerListControl, 0);
  s.PriviligedSpeakersAutomatic = ReadRegistryBool(PriviligedSpeakersAutomatic, true);
  s.ChairmanMode = ReadRegistryInteger(ChairmanMode, 0);
  s.VoteMode = ReadRegistryInteger(VoteMode, 0);
  s.VoteType = ReadRegistryInteger(VoteType, 0);
  s.SpeakerListSize = ReadRegistryInteger(SpeakerListSize, 256);
  s.ReplyListSize = ReadRegistryInteger(ReplyListSize, 16);
  s.DelegateVoteTime = ReadRegistryInteger(DelegateVoteTime, 120);
  s.VoteResultDisplayDelayTime = ReadRegistryInteger(VoteResultDisplayDelayTime, 2);
  s.SpeakerTimeForewarning = ReadRegistryInteger(SpeakerTimeForewarning, 60);
  s.NonVotingVotersAreAbsent = ReadRegistryBool(NonVotingVotersAreAbsent, false);
  s.EmphasizeManualVoteResult = ReadRegistryBool(EmphasizeManualVoteResult, true);
  s.UseSpeakerTimeWarning = ReadRegistryBool(UseSpeakerTimeWarning, false);
  s.SpeakerTimeWarningSound = ReadRegistryString(SpeakerTimeWarningSound, "");
  s.InterruptSpeakerAutomatically = ReadRegistryBool(InterruptSpeakerAutomatically, true);
  s.LimitReplyTime = ReadRegistryBool(LimitReplyTime, true);
  s.ShutDownMode = ReadRegistryInteger(ShutDownMode, 2);
  s.ReplyFunction = ReadRegistryInteger(ReplyFunction, 1);
  s.ShowReplyList = ReadRegistryBool(ShowReplyList, false);
  s.NumberOfConcSpeakers = ReadRegistryInteger(NumberOfConcSpeakers, 2);
  s.RestoreCentralUnitAtQuit = ReadRegistryBool(RestoreCentralUnitAtQuit, true);
  s.DelegateUnitPowerOffEnabled = ReadRegistryBool(DelegateUnitPowerOffEnabled, true);
  s.ReportHeader = ReadRegistryString(ReportHeader, "");
  s.FeeMethod = ReadRegistryInteger(FeeMethod, 0);
  s.ShowNamesAtFreeArrival = ReadRegistryBool(ShowNamesAtFreeArrival, true);
  s.OnlyShowMainDisplayDuringVote = ReadRegistryBool(OnlyShowMainDisplayDuringVote, false);
  s.ShowMatterOrder = ReadRegistryBool(ShowMatterOrder, false);
  s.Password = ReadRegistryString(BasicSDAFData_22, "");
  s.PasswordLastsRun = ReadRegistryBool(BasicSDAFData_22a, true);
  // These constants do not resemble the members they fill, so keep each pair as it is. With
  // nothing stored, all six guards are on.
  s.GuardDelegateUnitSettings = ReadRegistryBool(VNDB_1a, true);
  s.GuardCentralUnitSettings = ReadRegistryBool(VNDB_1b, true);
  s.GuardRollCall = ReadRegistryBool(VNDB_2a, true);
  s.GuardDelegateDatabase = ReadRegistryBool(VNDB_3a, true);
  s.GuardSeating = ReadRegistryBool(VNDB_4a, true);
  s.GuardDatabaseManager = ReadRegistryBool(VNDB_4b, true);
  // The caller's current bounds are the fallback, so a first start leaves the main window where it
  // was designed.
  s.MainFormLeft = ReadRegistryInteger(MainFormLeft, currentLeft);
  s.MainFormTop = ReadRegistryInteger(MainFormTop, currentTop);
  s.MainFormWidth = ReadRegistryInteger(MainFormWidth, currentWidth);
  s.MainFormHeight = ReadRegistryInteger(MainFormHeight, currentHeight);
  // With nothing stored these flags are false, so a first start opens none of these windows by
  // itself.
  s.DisplayFormShown = ReadRegistryBool(DisplayFormShown, false);
  s.StatusFormShown = ReadRegistryBool(StatusFormShown, false);
  s.CentralUnitFormShown = ReadRegistryBool(CentralUnitFormShown, false);
  s.DelegateUnitFormShown = ReadRegistryBool(DelegateUnitFormShown, false);
  s.BattStatFormShown = ReadRegistryBool(BattStatFormShown, false);
  s.SelectedDatabase = ReadRegistryInteger(SelectedDatabase, 0);
  s.SelectedViewID = ReadRegistryInteger(SelectedViewID, 0);
  return s;
}
