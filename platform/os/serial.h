#pragma once
// Serial ports. Port number n is the device named by the settings value
// "ComPort<n>Device" when it is set, else /dev/ttyS<n-1>. A port is opened
// exclusively, raw, and never blocks: reads and writes return at once with
// what they could move, and Wait blocks on the line (or on Wake from another
// thread) with a time-out.
#include <atomic>
#include <vector>

#include "platform/runtime/system.h"

class TRegistry;

enum class TParity { None, Even, Odd };

// Line settings; the central unit's line is the default (9600 8N1).
struct TLineSettings {
  int BaudRate = 9600;  // 600, 1200, 2400, 4800, 9600 (and the usual higher rates)
  int DataBits = 8;     // 7 or 8
  int StopBits = 1;     // 1 or 2
  TParity Parity = TParity::None;
};

class TSerialPort {
public:
  TSerialPort();
  ~TSerialPort();
  TSerialPort(const TSerialPort&) = delete;
  TSerialPort& operator=(const TSerialPort&) = delete;

  // The device of a port number; `settings` may be null.
  static String DeviceOfPort(int portNumber, const TRegistry* settings);
  // The settings value that names port n's device.
  static String DeviceSettingName(int portNumber);
  // The system's serial devices a central unit or a camera may be on: the
  // stable names in serial/by-id first, then ttyACM*, ttyS* and ttyUSB* in
  // number order. A ttyS whose port type the kernel reports as 0 has no UART
  // behind it and is left out. The roots are for tests.
  static std::vector<String> SystemDevices(const String& devRoot = "/dev",
                                           const String& ttyClassRoot = "/sys/class/tty");

  // Opens port n (see DeviceOfPort) or a device by path, with the given line
  // settings, no flow control, DTR and RTS off, both buffers purged. Only an
  // existing character device is opened, and only when no one else holds it.
  // False on failure, with LastError telling why; an open port is closed first.
  bool Open(int portNumber, const TRegistry* settings, const TLineSettings& line = {});
  bool OpenDevice(const String& device, const TLineSettings& line = {});
  // Whether port n could be opened now: an existing serial device nobody
  // holds, whose line settings can be read. The port is held only for the
  // question, and nothing about its line is changed.
  static bool Probe(int portNumber, const TRegistry* settings);
  void Close();
  bool IsOpen() const { return fd_.load(std::memory_order_acquire) >= 0; }
  const String& DeviceName() const { return device_; }
  const String& LastError() const { return error_; }

  bool SetLine(const TLineSettings& line);
  // Throws away what waits to be sent and/or what was received and not read.
  bool Purge(bool output, bool input);
  // Modem lines; a pseudo-terminal has none, so failure is not an error.
  void SetDTR(bool on);
  void SetRTS(bool on);

  // Bytes moved, 0 when none could be, -1 when the line is gone.
  int Read(BYTE* buffer, int size);
  int Write(const BYTE* bytes, int count);
  // The device went away while open: a read or write failed as it does for
  // a device that is no more (the cable's USB adapter pulled, a
  // pseudo-terminal's other side closed), or the line hung up. Until the
  // next Open; any thread.
  bool Lost() const { return lost_.load(std::memory_order_acquire) != 0; }
  // Why, in Swedish, for a message that also names the device; empty while
  // not lost.
  String LostReason() const;

  enum WaitFlags { wfReadable = 1, wfWritable = 2, wfHangup = 4, wfWoken = 8 };
  // Blocks until the port is readable (when asked), writable (when asked), the
  // line hangs up or Wake is called, or timeoutMs passes (-1: no limit).
  // Returns the WaitFlags that hold, 0 on a time-out. A port that is closed,
  // or asked for nothing, waits for Wake or the time-out only.
  int Wait(bool readable, bool writable, int timeoutMs);
  // Ends a Wait in progress, or the next one; safe from any thread.
  void Wake();

private:
  // Marks the port lost with the system's error number (HangupLost: a
  // hang-up without one); the first reason stays, but for a hang-up's.
  static constexpr int HangupLost = -1;
  void MarkLost(int why);

  std::atomic<int> fd_{-1};
  std::atomic<int> lost_{0};
  int wakeFd_ = -1;
  String device_;
  String error_;
};
