#pragma once
// A simulated central unit on a pseudo-terminal: the program (or a test)
// opens SlavePath() as its serial port and talks to it as to the real unit.
// Every public member is safe to call from any thread while it runs.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/cuframe.h"

namespace sim {

using Clock = std::chrono::steady_clock;

// One byte's time on a 9600-baud 8N1 line (10 bits).
constexpr std::chrono::nanoseconds ByteTime9600{1041667};

// What to do to the reply of one command code.
enum class Fault {
  None,
  DropReply,    // no reply at all
  LateReply,    // the reply comes after LateReplyDelay (past the 2000 ms wait)
  WrongType,    // an ACK where a query reply belongs, else the command's own code
  BadChecksum,  // checksum off by one
  BadLength,    // a LEN byte of 39
  Noise,        // non-frame bytes before the reply (the reply itself is sound)
  Truncated,    // only the first half of the reply
  Flood,        // FloodCount copies of the reply
  ShortReply,   // the reply with one data byte less than its type needs
  LineDrop,     // the unit closes its side of the line instead of replying
  WrongUnit,    // the reply comes from the next unit's address
  // A delegate unit's reply that comes late (its own wait over) lands in
  // this command's wait, just ahead of the reply: the vote of the hall's
  // first unit (0x11), or that unit's acknowledgement (as of an enabling).
  // The program skips it only when a wait of its own for that unit's reply
  // ran out before; otherwise it is a wrong reply.
  LateUnitReply,
  LateUnitAck,
};

struct LoggedFrame {
  enum Direction { ToUnit, FromUnit };
  Clock::time_point time;  // when the last byte was on the line
  Direction direction;
  std::vector<BYTE> bytes;  // as on the line
  bool valid = false;       // a sound frame (a faulted reply may not be)
  DWORD address = 0;
  BYTE type = 0;            // payload[0]
  std::vector<BYTE> data;   // payload[1..]
};

struct DelegateUnit {
  DWORD id = 0;
  BYTE battery = 200;
  bool present = true;
  bool silent = false;  // answers nothing (vote reads, unit test)
  BYTE voteMode = 0;    // as enabled: 0 off, 1 simple, 2 acknowledged
  BYTE vote = 0;        // 0 none, 1 No, 2 Abstain, 3 Yes
  int replyDelayMs = 0;  // a slow unit: its vote reply comes this much later
  int failedReads = 0;   // this many vote reads go unanswered (the demo's bad readings);
                         // a new enabling clears them with the vote
};

// How busy the demo hall is.
struct DemoPace {
  std::chrono::milliseconds step{500};  // the hall looks at its units this often
  int requestPercent = 10;              // chance per step that someone asks to speak
  // A delegate speaks this long and then switches his microphone off.
  std::chrono::milliseconds speechMin{5000}, speechMax{15000};
  // Chance per vote key press that the unit's next vote read goes unanswered,
  // as a real hall's line loses one now and then.
  int badReadingPercent = 1;
};

struct ChannelState {
  DWORD unit = 0;
  bool busy = false;
  BYTE level = 0;
  BYTE endFlag = 0;   // of the last close
  BYTE priority = 0;  // of the last open
};

class SimulatedCentralUnit {
public:
  static constexpr auto LateReplyDelay = std::chrono::milliseconds(2300);
  static constexpr int FloodCount = 40;
  static constexpr std::size_t MaxLogEntries = 200000;  // the older half goes beyond this
  // The unit's input: bytes on their way in (when paced) and received frames
  // not yet handled, each well above what a link's 1,023-byte transmit ring
  // can send at once. Beyond these, and while its replies are not taken off
  // the line, the unit drops what it reads.
  static constexpr int InputBufferBytes = 4096;
  static constexpr int MaxWaitingFrames = 1024;
  static constexpr int OutputBacklogBytes = 1024;  // paced replies not yet on the line
  static constexpr std::size_t MaxPendingOutput = 64 * 1024;

  SimulatedCentralUnit();
  ~SimulatedCentralUnit();  // stops
  SimulatedCentralUnit(const SimulatedCentralUnit&) = delete;
  SimulatedCentralUnit& operator=(const SimulatedCentralUnit&) = delete;

  // Opens a pseudo-terminal and starts answering; false (with Error()) when
  // none can be had.
  bool Start();
  void Stop();
  std::string SlavePath() const;
  std::string Error() const;

  // Line timing: pacing puts every byte 1.0417 ms after the one before it in
  // both directions; the turnaround is the unit's think time before a reply.
  void SetPacing(bool pace9600);
  void SetTurnaround(std::chrono::microseconds turnaround);

  // The unit's own data.
  void SetFirmware(WORD centralUnitHundredths, WORD delegateUnitHundredths);
  void SetSerialNumber(DWORD serial);
  // The reply data of a read command (0x16, 0x18, 0x1C, 0x1E/0x4D, 0x20,
  // 0x22, 0x2B, 0x2C, 0x2D, 0x32, 0x4C, 0x48): own values and limits in the
  // reply's byte order. 0x1E and 0x4D share one group.
  void SetGroup(BYTE readCode, std::vector<BYTE> data);
  std::vector<BYTE> Group(BYTE readCode) const;
  // The last store byte a 0x0B, 0x0C or 0x0E carried.
  BYTE StoreByte(BYTE setCode) const;
  void SetBufferState(WORD a, WORD b);
  // Time from 08 until the channel shows busy; negative: never.
  void SetChannelOpenDelay(std::chrono::milliseconds delay);
  // A close of one unit's channel is acknowledged but leaves the microphone
  // on, as with a unit that does not react.
  void SetIgnoreUnitClose(bool ignore);
  void SetChannelLevel(int channel, BYTE level);
  // The speaker on a channel switches the microphone off: the channel is free.
  void SwitchOffMicrophone(int channel);
  void SetDataChannelLevel(BYTE level);
  // Time from 49 until the unit reports as a request.
  void SetUnitTestDelay(std::chrono::milliseconds delay);

  // The hall.
  void AddUnit(const DelegateUnit& unit);
  void AddUnits(int count, DWORD firstId, BYTE battery = 200);
  void SetUnitPresent(DWORD id, bool present);
  void SetUnitSilent(DWORD id, bool silent);
  void SetUnitBattery(DWORD id, BYTE battery);
  // A vote key press; counts only while the unit is enabled for a vote.
  void PressVote(DWORD id, BYTE vote);
  std::optional<DelegateUnit> Unit(DWORD id) const;
  std::vector<DelegateUnit> Units() const;

  // A request waiting in the unit's FIFO: kind 0 to speak, non-zero to reply.
  void PushRequest(DWORD unit, BYTE kind, BYTE battery);
  int RequestsWaiting() const;

  // Units ask to speak and vote now and then, at a human pace, and speakers
  // end their speeches by switching their microphones off. A unit that has
  // the floor does not ask: its key is its microphone switch then.
  void SetDemo(bool on, unsigned seed = 1);
  void SetDemoPace(const DemoPace& pace);

  // Faults on the replies to one command code: the next `times` replies
  // (-1: every one until cleared), after `after` replies that pass sound.
  void InjectFault(BYTE command, Fault fault, int times = 1, int after = 0);
  // Clears the faults and the aimed held reply.
  void ClearFaults();
  // An aimed late reply: the next reply to `command` (from `unit`, or from
  // any address) is held back and sent just ahead of the reply to the next
  // `before` command the unit receives after it (to `unit`, or to any
  // address), whether that one is answered or not.
  static constexpr DWORD AnyUnit = 0xFFFFFFFF;
  void HoldReply(BYTE command, BYTE before, DWORD unit = AnyUnit);
  // The same, with how the held reply comes beside the `before` command's.
  struct AimedLateReply {
    BYTE command = 0, before = 0;
    DWORD unit = AnyUnit;
    // Just after the reply to `before` (AfterGap later) instead of ahead of it.
    bool after = false;
    // Sent at the latest this long after it was held, whether `before` came
    // or not (zero: no bound).
    std::chrono::milliseconds within{0};
    // The next reply to `before` (to `unit`) after the hold comes this much
    // later, as a slow unit's would.
    std::chrono::milliseconds beforeReplyDelay{0};
  };
  static constexpr auto AfterGap = std::chrono::milliseconds(30);
  void HoldReply(const AimedLateReply& aimed);
  // Every acknowledgement, of a delegate unit's command as well, comes from
  // the central unit's own address 0, as the command set allows.
  void SetAcknowledgeFromCentralUnit(bool on);
  // This share (0..100) of the delegate units' replies arrive late: the
  // unit holds its reply back, so the request's wait runs out, and sends it
  // just ahead of the central unit's reply in the next central-unit exchange
  // that begins within LateUnitWindow of the first frame after that request
  // (the program sends one request at a time, so that frame comes when its
  // wait ended); a reply that finds none is lost. The program still owes it
  // then and skips it.
  void SetLateUnitReplies(int percent, unsigned seed = 1);
  static constexpr auto LateUnitWindow = std::chrono::milliseconds(500);
  // Stops reading the line, as a unit that has hung would; bytes pile up in
  // the line's buffers.
  void HoldInput(bool hold);
  // Bytes dropped because the unit's input was full.
  std::uint64_t InputOverruns() const;
  // Closes the unit's side of the line now.
  void DropLine();
  // Bytes or a frame sent without being asked for.
  void SendRaw(std::vector<BYTE> bytes);
  void SendFrame(DWORD address, std::vector<BYTE> payload);

  // Unit state as the commands left it.
  bool Controlled() const;
  BYTE PowerOffFlag() const;  // the flag of the last 28 01 f
  bool UnitsSwitchedOff() const;
  bool VoteTimeRunning() const;
  ChannelState Channel(int channel) const;  // 1..3

  // Every frame both ways, oldest first.
  std::vector<LoggedFrame> Log() const;
  void ClearLog();
  // Frames received with this command code since the log was last cleared.
  std::vector<LoggedFrame> Received(BYTE command) const;
  // Waits until a frame of this command code has been received `count`
  // times in all; false after `timeout`.
  bool WaitForCommand(BYTE command, int count, std::chrono::milliseconds timeout) const;

private:
  struct PendingFault {
    Fault fault;
    int times;
    int after = 0;
  };
  struct Request {
    DWORD unit;
    BYTE kind;
    BYTE battery;
  };
  using Action = std::function<void()>;

  void Run();
  void ReadLine();
  bool InputFull(Clock::time_point now) const;
  void WritePending();
  void Schedule(Clock::time_point at, Action action);
  void HandleFrame(const receive_package& frame, const std::vector<BYTE>& raw);
  void Answer(BYTE command, DWORD address, std::vector<BYTE> payload);
  void Reply(DWORD address, const std::vector<BYTE>& payload);
  // A unit's late reply: its vote (0x11) or its acknowledgement.
  void LateUnitReplyFrom(DWORD unit, bool ack);
  void SendBytes(std::vector<BYTE> bytes, bool logAsFrame);
  void CloseLine();
  void DemoStep();
  DelegateUnit* FindUnit(DWORD id);
  void Record(LoggedFrame::Direction direction, Clock::time_point time, const std::vector<BYTE>& bytes);
  void Wake();

  mutable std::mutex mutex_;
  mutable std::condition_variable logChanged_;
  std::thread thread_;
  bool running_ = false;
  int master_ = -1, slave_ = -1, wake_ = -1;
  std::string slavePath_, error_;

  bool pacing_ = false;
  std::chrono::microseconds turnaround_{1000};
  Clock::time_point rxLineFree_{}, txLineFree_{};
  cuframe::Parser parser_;
  int framesWaiting_ = 0;  // received, not yet handled
  std::uint64_t inputOverruns_ = 0;
  bool holdInput_ = false;

  std::multimap<Clock::time_point, Action> events_;
  std::deque<BYTE> pending_;  // due bytes the line has not taken yet

  WORD cuFirmware_ = 206, duFirmware_ = 124;
  DWORD serial_ = 12345;
  std::map<BYTE, std::vector<BYTE>> groups_;
  std::map<BYTE, BYTE> storeBytes_;
  WORD bufferA_ = 20, bufferB_ = 20;
  std::chrono::milliseconds channelOpenDelay_{50};
  bool ignoreUnitClose_ = false;
  std::chrono::milliseconds unitTestDelay_{300};
  ChannelState channels_[3];
  BYTE dataChannelLevel_ = 0;
  bool controlled_ = false, unitsOff_ = false, voteTime_ = false;
  BYTE powerOffFlag_ = 0;
  std::map<DWORD, DelegateUnit> units_;
  std::deque<Request> requests_;
  std::map<BYTE, PendingFault> faults_;
  struct AimedReply {
    AimedLateReply plan;
    bool held = false;
    DWORD address = 0;
    std::vector<BYTE> payload;
    unsigned generation = 0;
  };
  std::optional<AimedReply> aimed_;
  unsigned aimedGeneration_ = 0;
  // The next reply to this command (to this unit) comes `delay` later.
  struct DelayedReply {
    BYTE command = 0;
    DWORD unit = AnyUnit;
    std::chrono::milliseconds delay{0};
  };
  std::optional<DelayedReply> delayed_;
  bool ackFromCentralUnit_ = false;
  int lateUnitPercent_ = 0;
  std::mt19937 lateRandom_{1};
  struct HeldReply {
    DWORD address;
    std::vector<BYTE> payload;
    std::optional<Clock::time_point> overdue;  // the first frame after it came then
  };
  std::deque<HeldReply> heldReplies_;
  // Holds back a delegate unit's reply at the share set; true when it did.
  bool HoldUnitReply(DWORD address, const std::vector<BYTE>& payload);
  // Sends the held replies whose time has come ahead of a central-unit
  // reply and forgets the ones past it.
  void ReleaseHeldReplies(bool toCentralUnit);

  bool demo_ = false;
  std::mt19937 random_{1};
  DemoPace demoPace_;
  // The speech each channel's demo speaker is in, and when he ends it.
  DWORD speechUnit_[3] = {0, 0, 0};
  Clock::time_point speechEnd_[3];

  std::vector<LoggedFrame> log_;
};

}  // namespace sim
