#pragma once
// The session with the central unit: taking control, the firmware check and
// the reading of every setting at start; the goodbye, the write-back of what
// was read and the release at the end. Runs in the main thread while the
// engine is stopped. Messages are the caller's to show: a start returns its
// result and ResultText gives the text.
#include <functional>
#include <initializer_list>

#include "engine/commthrd.h"
#include "engine/cuinfo.h"

class CentralUnitSession {
public:
  enum Result : BYTE { Controlled = 0, NoContact = 1, FirmwareTooOld = 2 };
  static constexpr WORD MinimumCUFirmware = 200;
  static constexpr WORD MinimumDUFirmware = 124;

  explicit CentralUnitSession(sercomm& link, central_unit_information& info = CentralUnitInfo);

  // Takes control (the delegate units may be switched off by the CU when
  // allowed), checks the firmware and reads every group. The status becomes
  // the result.
  BYTE Start(bool delegateUnitPowerOffEnabled);
  // Start as the program does it once, when it starts: with the CU under
  // control, every request is cancelled and voting switched off before the
  // engine runs (each acknowledgement waited for, its outcome ignored).
  BYTE Open(bool delegateUnitPowerOffEnabled);
  // The message for a start's result; empty for Controlled.
  static String ResultText(BYTE result);
  // The result of the last start; NoContact before any and after End.
  BYTE Status() const { return status_; }

  // Writes back the CU's own values of the groups this session read (when
  // restore is on and the firmware was not refused), then releases control.
  void End(bool restore);
  // 0x26: every delegate unit off; whether it was acknowledged.
  bool SwitchOffDelegateUnits();
  // At exit, after the engine has stopped: when a session was opened (also
  // one refused for its firmware) the goodbye commands and End; then, always,
  // a pause of 500 ms, then the link stops. ShutDownMode 0 switches the
  // delegate units off; 1 leaves them on (2, ask, is answered by the caller).
  void Close(BYTE shutDownMode, bool restore);

  // One command to the CU, acknowledged or not.
  bool Command(std::initializer_list<BYTE> payload);

  // For tests: the reply wait (2000 ms) and the pause before the link stops.
  void SetReplyTimeout(DWORD milliseconds) { replyTimeout_ = milliseconds; }
  void SetPause(std::function<void(DWORD)> pause) { pause_ = std::move(pause); }

private:
  bool Request(std::initializer_list<BYTE> payload, BYTE expectedType, receive_package& reply);
  bool ReadGroups();
  void Restore();

  sercomm& link_;
  central_unit_information& info_;
  BYTE status_ = NoContact;
  DWORD replyTimeout_ = 2000;
  std::function<void(DWORD)> pause_;
};
