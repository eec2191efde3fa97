#pragma once
// The engine's view of the main window: the state it reads on every pass and
// the calls it posts into the main thread. The main window implements it; the
// engine never touches a window itself.
#include <memory>
#include <vector>

#include "platform/runtime/system.h"

// One display row of the speaker, reply or vote list.
struct showdelegateintable {
  // Text limits in characters (UTF-8 takes more bytes for some).
  static constexpr std::size_t NameChars = 95, TextChars = 31;
  char Name[FixedTextSize(NameChars)];
  char Organisation[FixedTextSize(TextChars)];
  char Function[FixedTextSize(TextChars)];
  char VoteText[FixedTextSize(TextChars)];
};

// The rows of one list as built by the engine. A post carries the rows it was
// built with, so the main thread shows exactly those, however many posts
// queue up before it drains them.
using DisplayRows = std::shared_ptr<const std::vector<showdelegateintable>>;

// The main window's functions that the engine posts, by code.
enum class EngineCallCode : BYTE {
  SpeakerListAdded,          // rows, count
  SpeakerListReduced,        // rows, count
  ReplyListAdded,            // rows, count
  ReplyListReduced,          // rows, count
  ShowVoteTally,
  ShowVoteTimeLeft,
  VoteRoundEnded,
  ChannelSpeakerChanged,     // channel 1..3 or 4 for the platform, unit (0 free)
  ShowSpeakerTimedOut,       // channel 1..4
  EnableSpeakerTalkButtons,
  EnableReplyTalkButtons,
  BatteryRowChanged,         // row, row count
  UnitReportReceived,        // unit, raw battery level
  BadVoteReadingAdded,       // voter, bad-reading count
  RefreshBadReadings,
  ShowBadReadingCount,       // count
  FinalRoundStarted,
  VoteEnableProgress,        // units enabled so far
  // The media player and the camera settings window belong to the main
  // thread, so the engine asks for them by post as well.
  SoundSpeakingTimeWarning,  // the media player when a device and file are usable, else a beep
  CameraSpeakerChannelOpened,  // channel 1..3, unit
  CameraSpeakerChannelActive,  // channel 1..3, unit
  CameraSpeakerChannelClosed,  // channel 1..3
  CameraExpireCountdowns,
  // The line to the central unit is gone (the cable pulled, the port's
  // device unplugged): what the channels carry is no longer known. Posted
  // once each time the link loses a line it had.
  CentralUnitLineLost,
};

struct EngineCall {
  EngineCallCode Code;
  int A1 = 0;
  int A2 = 0;
  DisplayRows Rows;  // the list posts only
};

class EngineHost {
public:
  virtual ~EngineHost() = default;

  // Read by the engine thread on every pass: the implementation keeps them
  // atomic. Conference state: 0 idle, 1 running, 3 stopped.
  virtual BYTE ConferenceState() const = 0;
  virtual bool VoteWindowOpen() const = 0;

  // Read in the main thread when a range operation is asked for: the selected
  // table rows of the list (1 is the first row below the heading), ascending
  // and without repeats.
  virtual std::vector<int> SpeakerListSelection() const = 0;
  virtual std::vector<int> ReplyListSelection() const = 0;

  // Main thread: a status-bar panel's text (0 list control, 1 chairman mode).
  virtual void SetStatusPanelText(int panel, const String& text) = 0;

  // Runs one posted call; main thread, in posting order.
  virtual void RunEngineCall(const EngineCall& call) = 0;
};

// What the engine needs of a seat, looked up in the seat snapshot by delegate
// unit id.
struct EngineSeat {
  String Name;
  String Organisation;
  String Function;
  int SeatNumber = 0;
  int SpeakingTime = 0;  // tenths of a second
  int ReplyTime = 0;     // tenths of a second
};

class EngineSeats {
public:
  virtual ~EngineSeats() = default;
  // The first seat of the unit; false when no seat has it. Any thread.
  virtual bool FindSeat(DWORD unit, EngineSeat& seat) const = 0;
};
