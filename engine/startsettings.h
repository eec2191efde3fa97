#pragma once
// The conference, link and main-window settings that the main window reads at
// start, each with its default (written back when missing).
#include "platform/runtime/system.h"

struct StartupSettings {
  // conference and link
  int ComPortNum = 1;
  int ChairmanUnit = 0, PriorityUnit = 0;
  int SpeakerListControl = 0;
  bool PriviligedSpeakersAutomatic = true;
  int ChairmanMode = 0;
  int VoteMode = 0, VoteType = 0;
  int SpeakerListSize = 256, ReplyListSize = 16;
  int DelegateVoteTime = 120, VoteResultDisplayDelayTime = 2, SpeakerTimeForewarning = 60;
  bool NonVotingVotersAreAbsent = false, EmphasizeManualVoteResult = true;
  bool UseSpeakerTimeWarning = false;
  String SpeakerTimeWarningSound;
  bool InterruptSpeakerAutomatically = true, LimitReplyTime = true;
  int ShutDownMode = 2;
  int ReplyFunction = 1;
  bool ShowReplyList = false;
  int NumberOfConcSpeakers = 2;
  bool RestoreCentralUnitAtQuit = true, DelegateUnitPowerOffEnabled = true;
  String ReportHeader;
  int FeeMethod = 0;
  bool ShowNamesAtFreeArrival = true, OnlyShowMainDisplayDuringVote = false, ShowMatterOrder = false;
  String Password;               // BasicSDAFData_22, stored form
  bool PasswordLastsRun = true;  // BasicSDAFData_22a
  bool GuardDelegateUnitSettings = true, GuardCentralUnitSettings = true, GuardRollCall = true,
       GuardDelegateDatabase = true, GuardSeating = true, GuardDatabaseManager = true;
  // main window
  int MainFormLeft = 0, MainFormTop = 0, MainFormWidth = 0, MainFormHeight = 0;
  bool DisplayFormShown = false, StatusFormShown = false, CentralUnitFormShown = false,
       DelegateUnitFormShown = false, BattStatFormShown = false;
  int SelectedDatabase = 0, SelectedViewID = 0;
};

// Reads every value, migrating the old port setting first. `current` gives
// the main window's designed bounds, the defaults of its geometry values.
StartupSettings ReadStartupSettings(int currentLeft, int currentTop, int currentWidth,
                                    int currentHeight);
