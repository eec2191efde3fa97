#pragma once
// The microphone channel manager: which delegate unit speaks on which of the
// CU's three channels. A plain record inside the engine and the functions that
// work on it; it sends nothing, it raises events that the engine turns into
// commands, posts and sounds.
//
// The engine thread runs everything here except channels_countdown, which the
// main thread's 100 ms timer calls, and the setters of the chairman, priority,
// count, mode and time-out, which the main thread's settings call. Those
// fields are atomics; the rest belongs to the engine thread.
#include <atomic>
#include <cstdint>

struct microphone_channel {
  std::atomic<bool> Busy{false};  // in use at the CU, or blocked by setting
  bool SpeakerChanged = false;    // event
  std::uint32_t SavedUnit = 0;    // speaker whose channel the chairman borrowed
  std::uint16_t SavedTimeLeft = 0;     // his speaking time still to come, 0 no limit
  std::uint16_t SavedForewarning = 0;  // his forewarning threshold, 0 when given
  std::uint32_t Unit = 0;
  std::uint32_t UnitTakenOff = 0;
  std::uint32_t UnitToOpen = 0;   // event: 08 is due
  std::uint32_t UnitToClose = 0;  // event: 01 is due
  bool CloseEnd = false;
  bool CloseRequested = false;
  bool KeepsPlace = false;  // already has its place in the order ring
  std::uint8_t State = 0;   // 0 free, 1 opening, 2 opened, 3 active
  std::atomic<std::uint32_t> Timer{0};     // 100 ms ticks
  std::atomic<std::uint16_t> TimeLeft{0};  // 100 ms ticks
  std::uint16_t TimeLimit = 0;             // 0: no limit
  std::uint16_t ForewarningThreshold = 0;
  bool ForewarningReached = false;  // event
  bool TimeExpired = false;         // event
};

struct microphone_channels {
  std::atomic<std::uint32_t> ChairmanUnit{0};
  std::uint32_t ChairmanWaiting = 0;  // the chairman's id while he waits for a channel
  std::uint16_t ChairmanChannel = 0;  // 1..3, 0 none
  bool ChairmanTakeoverStarted = false;

  std::atomic<std::uint32_t> PriorityUnit{0};
  std::uint32_t PriorityWaiting = 0;
  std::uint16_t PriorityChannel = 0;
  bool PriorityTakeoverStarted = false;

  std::atomic<std::uint16_t> Count{3};       // 1..3
  std::atomic<std::uint8_t> ChairmanMode{0};  // 0 steal, 1 borrow, 2 own channel

  microphone_channel Channel[3];  // channels 1, 2, 3

  // Channels of ordinary speakers in opening order; RingWrite points at the oldest.
  std::uint16_t Ring[3] = {0, 0, 0};
  std::uint16_t RingWrite = 0;

  std::atomic<std::uint32_t> OpenTimeout{20};  // ticks
};

void channels_init(microphone_channels& mc);
bool channels_set_count(microphone_channels& mc, int count);
bool channels_set_mode(microphone_channels& mc, int mode);
bool channels_set_open_timeout(microphone_channels& mc, std::uint32_t ticks);

// Refused for a unit that has a channel already, waits for one as the
// chairman or priority unit, or waits to get a borrowed channel back: one unit
// never speaks on two channels.
bool channels_request(microphone_channels& mc, std::uint32_t unit, std::uint16_t timeLimit,
                      std::uint16_t forewarning);
// The unit has, or is about to have, a channel (see channels_request).
bool channels_holds(const microphone_channels& mc, std::uint32_t unit);
bool channels_close(microphone_channels& mc, int channel);
void channels_reset(microphone_channels& mc, int channel);
void channels_block(microphone_channels& mc, int channel);
void channels_unblock(microphone_channels& mc, int channel);
bool channels_is_blocked(const microphone_channels& mc, int channel);
// 0 when the channel is not busy at the CU.
std::uint32_t channels_query(const microphone_channels& mc, int channel, bool& ordinary,
                             bool& chairmansChannel);
bool channels_has_priority_unit(const microphone_channels& mc, int channel);

// Events: each read and cleared in one call.
std::uint32_t channels_take_open(microphone_channels& mc, int channel);
std::uint32_t channels_take_close(microphone_channels& mc, int channel, bool& end);
bool channels_take_speaker_change(microphone_channels& mc, int channel, std::uint32_t& unit);
bool channels_take_warning(microphone_channels& mc, int channel);
bool channels_take_expired(microphone_channels& mc, int channel);

void channels_countdown(microphone_channels& mc);  // one 100 ms step, main thread
void channels_tick(microphone_channels& mc);       // one step of the state machine

void channels_queue(microphone_channels& mc, int channel);
void channels_unqueue(microphone_channels& mc, int channel);
int channels_first_waiting(const microphone_channels& mc);
