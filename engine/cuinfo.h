#pragma once
// What the program knows of the central unit's audio and delegate-unit
// settings: per group the values the CU reported at session start (its own
// value and two limits), the values in use, and a to-send flag. The settings
// windows write values in use and then raise the flag; the engine sends a
// flagged group and clears the flag. Those fields are shared between the two
// threads and so are atomics. The CU's own values and limits are written only
// by the session start, while the engine is stopped.
#include <atomic>

#include "platform/runtime/system.h"

struct central_unit_information {
  std::atomic<WORD> CUFirmware{0};  // hundredths: 206 = 2.06
  std::atomic<WORD> DUFirmware{0};
  std::atomic<std::int32_t> SerialNumber{0};

  // Every group remembers whether this session read it: only what was read
  // may be written back at the end.
  struct Equaliser {
    std::atomic<BYTE> LowInUse{0};
    BYTE LowOwn = 0, LowLimit1 = 0, LowLimit2 = 0;  // limit 1 the maximum
    std::atomic<BYTE> HighInUse{0};
    BYTE HighOwn = 0, HighLimit1 = 0, HighLimit2 = 0;
    std::atomic<bool> ToSend{false};
    bool Read = false;
  } EQ;
  struct Level {  // limit 1 the minimum, limit 2 the maximum
    std::atomic<BYTE> InUse{0};
    BYTE Own = 0, Limit1 = 0, Limit2 = 0;
    std::atomic<bool> ToSend{false};
    bool Read = false;
  } Volume;
  struct Input {  // as Level; a disabled input is sent with its limit 2
    std::atomic<BYTE> InUse{0};
    BYTE Own = 0, Limit1 = 0, Limit2 = 0;
    std::atomic<bool> Enabled{false};
    std::atomic<bool> ToSend{false};
    bool Read = false;
  } LineIn, LineInToLineOut, TeleIn, LineInToTeleOut;
  struct DelegateLevels {
    std::atomic<BYTE> BaseInUse{0};
    BYTE BaseOwn = 0;
    std::atomic<BYTE> TopInUse{0};
    BYTE TopOwn = 0, UpperLimit = 0, LowerLimit = 0;
    std::atomic<BYTE> Store{0};
    std::atomic<bool> ToSend{false};
    bool Read = false;
  } Loudspeaker, Headphones;
  struct LooseTalkTime {  // minutes; limit 1 the maximum
    std::atomic<BYTE> InUse{0};
    BYTE Own = 0, Limit1 = 0, Limit2 = 0;
    std::atomic<BYTE> Store{0};
    std::atomic<bool> ToSend{false};
    bool Read = false;
  } LooseTalk;
  struct Room {
    std::atomic<BYTE> InUse{0};
    BYTE Own = 0;
    std::atomic<bool> ToSend{false};
    bool Read = false;
  } RoomType;
  struct MicrophoneCompensation {
    std::atomic<BYTE> TwoInUse{0};
    BYTE TwoOwn = 0;
    std::atomic<BYTE> ThreeInUse{0};
    BYTE ThreeOwn = 0;
    std::atomic<bool> ToSend{false};
    bool Read = false;
  } MicComp;
};

extern central_unit_information CentralUnitInfo;

// From this CU firmware on, line input to line output is 0x4D / 0x4E and the
// microphone compensation replaces the room type.
constexpr WORD NewCommandsFirmware = 206;
