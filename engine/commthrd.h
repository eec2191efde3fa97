#pragma once
// The serial link to the central unit: a thread that hands queued bytes to
// the port, assembles received bytes into frames, keeps them in a ring until
// a caller takes them, and keeps the link's error code.
//
// Sides: callers (one thread at a time talks to the central unit) queue
// frames and take replies; the link thread moves the bytes. Each ring has
// one writer and one reader, and each side moves only its own index.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "engine/cuframe.h"
#include "platform/os/serial.h"
#include "platform/runtime/thread.h"

class sercomm : public TThread {
public:
  static constexpr int TransmitRingSize = 1024;
  static constexpr int ReceiveRingSlots = 32;  // 31 usable

  // Created suspended, on the port it will use (the central unit's by default).
  explicit sercomm(TSerialPort& port);
  sercomm();
  ~sercomm() override;  // terminates and joins; the owner deletes, never the thread

  // As the base's, and wakes the loop, which otherwise waits for the line.
  void Terminate() override;

  // Starts the thread, or lets a suspended loop go on.
  void Resume();
  // The loop lets go of the port (so it may be closed and reopened); returns
  // once it has. Queueing and receiving fail at once while suspended.
  void Suspend();
  bool Suspended() const { return suspended_.load(std::memory_order_acquire); }

  // Starts (true) or stops (false) moving bytes and waits for the loop to do
  // it. Nothing happens while suspended or when already in that state.
  void SetActive(bool start);
  bool Active() const { return started_.load(std::memory_order_acquire); }
  // The far end went away (a pseudo-terminal's other side closed); nothing
  // moves until the next start.
  bool LineDropped() const { return lineDropped_.load(std::memory_order_acquire); }

  // Queues one frame; false when the payload length is not 1..32 or
  // QueueBytes refuses it. The link is strictly request and reply, so a frame
  // half received when a request goes out can only be garbage: the loop drops
  // it before the request's first byte leaves.
  bool SendPacket(DWORD address, const BYTE* payload, int length);
  // False when not started, suspended, or when queued + length would reach
  // the ring's size; nothing of a refused frame is sent.
  bool QueueBytes(const BYTE* bytes, int length);
  int TransmitQueued() const;

  // Takes the next received frame, waiting up to timeoutMs (0: no limit).
  // The frame is removed in every case; true when its type is the expected
  // one (cuframe::AnyType: any) and it carries the data its type needs.
  // False at once while suspended.
  bool ReceivePacket(receive_package& package, DWORD timeoutMs, BYTE expectedType);
  // As ReceivePacket for the reply of a query to one unit: frames from other
  // addresses (a late reply of the unit asked before) are dropped and the
  // wait goes on until the time-out.
  bool ReceivePacketFrom(DWORD address, receive_package& package, DWORD timeoutMs,
                         BYTE expectedType);
  // Drops every received frame not yet taken.
  void ClearReceiveQueue();
  // Received frames not yet taken.
  int ReceiveQueued() const;

  // Offers a link error code; stored only when none is pending.
  void SetErrorCode(BYTE code);
  // The pending code, which is cleared.
  BYTE TakeErrorCode();

protected:
  void Execute() override;

private:
  enum Request : int { rqNone = 0, rqStart = 1, rqStop = 2, rqDone = 3 };

  void Pass();
  void ReadBytes();
  void WriteBytes();
  void DropLine();
  void StoreFrame(const receive_package& frame);
  void Resynchronise();
  // Waits for the next received frame and takes it; false when none came
  // before the deadline (none: no limit).
  using Deadline = std::chrono::steady_clock::time_point;
  bool TakeFrame(receive_package& package, const Deadline* deadline);
  static bool Expected(const receive_package& package, BYTE expectedType);

  TSerialPort& port_;
  cuframe::Parser parser_;  // link thread only

  std::atomic<bool> suspended_{true};
  std::atomic<unsigned> suspendAsked_{0}, suspendSeen_{0};
  std::atomic<int> request_{rqNone};
  std::atomic<bool> started_{false};
  std::atomic<bool> lineDropped_{false};
  std::mutex handshakeMutex_;
  std::condition_variable handshake_;

  // Receive ring: the loop writes slots and rxWrite_, callers move rxRead_.
  receive_package rx_[ReceiveRingSlots] = {};
  std::atomic<WORD> rxWrite_{0}, rxRead_{0};
  std::mutex rxMutex_;
  std::condition_variable rxArrived_;

  // Transmit ring: callers write bytes and txWrite_, the loop moves txRead_.
  BYTE tx_[TransmitRingSize] = {};
  std::atomic<WORD> txWrite_{0}, txRead_{0};
  std::mutex senderMutex_;

  // Requests sent (callers) and requests the parser was cleared for (loop).
  std::atomic<unsigned> requestsSent_{0};
  unsigned requestsSeen_ = 0;

  std::atomic<BYTE> linkError_{leNone};
};

// The central unit's port and link thread.
extern TSerialPort CentralUnitPort;
extern sercomm* SerialLinkThread;

// Opens port n (settings value ComPort<n>Device, else /dev/ttyS<n-1>) at
// 9600 8N1 with both buffers purged; false when it cannot be used. Call only
// while the link is stopped or suspended.
bool OpenCentralUnitPort(int portNumber);
void CloseCentralUnitPort();
