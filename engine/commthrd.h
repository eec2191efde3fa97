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
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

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
  // The far end went away (a pseudo-terminal's other side closed, the
  // port's device gone: see TSerialPort::Lost); nothing moves until the
  // next start. What was queued then is dropped, and a wait for a reply
  // ends at once: nothing can come on a line that is gone.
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
  // False at once while suspended, and once the line has dropped with no
  // frame left.
  bool ReceivePacket(receive_package& package, DWORD timeoutMs, BYTE expectedType);
  // How a request ended.
  enum RequestResult {
    rrAnswered,  // its reply came
    rrRefused,   // the unit answered otherwise: the command's own code where
                 // an acknowledgement belongs, or a reply too short
    rrWrong,     // a frame that is neither its reply nor one still owed to an
                 // earlier request: the wait ends at once
    rrSilent,    // nothing of its own before the deadline
    rrCut,       // the caller's cut flag ended the wait
    rrLineLost,  // the line dropped while it waited: nothing more can come,
                 // and nothing is owed
    rrNotSent,   // the link refused the frame (or the cut came first)
  };
  // One request as every caller makes it: frames left from earlier traffic,
  // and those that came before the frame had left, are dropped, the frame is
  // queued, and the wait takes its answer: an acknowledgement from any
  // address where one belongs, else a reply of the expected type from the
  // unit addressed (a request poll's from any unit), or the unit's refusal.
  // Replies earlier waits ended without stay owed for a while, and a frame
  // that can only be one of them is skipped; any other frame that is no
  // answer fails the request at once (rrWrong). A unit's vote key is read
  // again only once its earlier key is owed no more: until then the read
  // waits before it is queued. The rules, and which frame can be which, are
  // set out in commthrd.cpp above Request. The deadline counts from the
  // moment the frame's last byte was written to the port. The cut flag,
  // raised with RaiseCut, ends a wait at once and keeps the frame from being
  // queued. A line that drops ends it at once as well (rrLineLost), once the
  // frames that came before are looked at; on a line already gone the frame
  // is not sent (rrNotSent).
  RequestResult Request(DWORD address, const BYTE* payload, int length, BYTE expectedType,
                        receive_package& reply, DWORD timeoutMs,
                        const std::atomic<bool>* cut = nullptr);
  // How long past its deadline a reply that did not come stays owed: the
  // lateness the line tells apart from a later request's own reply.
  static constexpr std::chrono::milliseconds LateReplyAllowance{2000};
  void SetLateReplyAllowance(std::chrono::milliseconds allowance) {
    lateReplyAllowance_.store(allowance.count(), std::memory_order_relaxed);
  }
  // Frames stored in the receive ring since the start, and whether the loop
  // last found bytes to send and the line taking none (its buffers full).
  std::uint64_t FramesStored() const { return framesStored_.load(std::memory_order_acquire); }
  bool OutputHeld() const { return outputHeld_.load(std::memory_order_acquire); }
  // A request to speak or to reply that the central unit sent in a poll
  // reply no wait took (a late one, in another request's wait or while none
  // waited): the unit took it off its buffer and sends it no more, so it is
  // kept here for the engine, oldest first. False when none is kept.
  bool TakeLateRequest(receive_package& request);
  // Forgets the kept requests: every request was cancelled at the unit.
  void DropLateRequests();
  static constexpr std::size_t LateRequestsKept = 64;
  // Raises a cut flag: once this returns, no Request with that flag queues
  // its frame, and a wait under way with it has ended or ends now.
  void RaiseCut(std::atomic<bool>& flag);
  // What the waits skipped and dropped, and those the lost line ended,
  // oldest first (the last few hundred lines); with the environment's
  // VR_LINK_LOG set also on the error output.
  std::vector<std::string> Log() const;
  void ClearLog();
  // Drops every received frame not yet taken (said in the log).
  void ClearReceiveQueue();
  // Received frames not yet taken.
  int ReceiveQueued() const;

  // For tests: runs on the queueing thread while QueueBytes holds the
  // sender's lock, once a frame's bytes are in the ring and before they are
  // counted as queued; empty: none.
  void SetQueueHook(std::function<void()> hook);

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
  // Bytes queued that will never be written leave the ring counted as
  // written, so the written count keeps step with the queued one.
  void DiscardQueued();
  void StoreFrame(const receive_package& frame);
  void Resynchronise();
  // Waits for the next received frame and takes it; false when none came
  // before the deadline (none: no limit).
  using Clock = std::chrono::steady_clock;
  using Deadline = Clock::time_point;
  bool TakeFrame(receive_package& package, const Deadline* deadline);
  static bool Expected(const receive_package& package, BYTE expectedType);
  // What a request waits for.
  struct Awaited {
    DWORD address = 0;
    BYTE command = 0;
    BYTE type = 0;
  };
  enum Match { mSkip, mReply, mRefusal };
  static Match MatchOf(const receive_package& frame, const Awaited& awaited);
  // A reply a request's wait ended without, owed until `until`.
  struct Owed {
    Awaited reply;
    Deadline until{};
  };
  static constexpr std::size_t OwedKept = 32;
  void Owe(const Awaited& reply, Deadline until);
  // The oldest owed reply the frame can be, or none; drops those whose time
  // is over. Under rxMutex_.
  std::deque<Owed>::iterator OwedFor(const receive_package& frame);
  static std::string Describe(const Owed& owed);
  // A frame no wait takes as its answer: one that carries a request is kept.
  // Under rxMutex_.
  void Unanswered(const receive_package& frame);
  // Until no key read of the unit is owed: frames that come meanwhile are
  // dropped as in DropStale. False when the cut flag or a dropped line ended
  // the wait first.
  bool AwaitKeyOwedNoMore(DWORD address, const std::atomic<bool>* cut);
  void DropStale();
  void Note(const std::string& line);
  static std::string Describe(const receive_package& frame);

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
  // Bytes written to the port when each slot's frame was stored: a frame
  // stored before a request's last byte was written is no answer to it.
  std::uint64_t rxWrittenBefore_[ReceiveRingSlots] = {};
  std::atomic<std::uint64_t> framesStored_{0};
  std::atomic<WORD> rxWrite_{0}, rxRead_{0};
  std::mutex rxMutex_;
  std::condition_variable rxArrived_;

  // Transmit ring: callers write bytes and txWrite_, the loop moves txRead_.
  BYTE tx_[TransmitRingSize] = {};
  std::atomic<WORD> txWrite_{0}, txRead_{0};
  std::mutex senderMutex_;
  std::function<void()> queueHook_;  // under senderMutex_
  std::mutex cutMutex_;  // a cut flag's check and the queueing of the frame

  // Requests sent (callers) and requests the parser was cleared for (loop).
  std::atomic<unsigned> requestsSent_{0};
  unsigned requestsSeen_ = 0;

  // Bytes queued (callers) and taken off the ring (loop: written to the
  // port, or dropped with the line) since the start, and when the last write
  // returned: a reply's deadline counts from the write of its request's last
  // byte. bytesWritten_ and writtenAt_ are written under rxMutex_.
  std::atomic<std::uint64_t> bytesQueued_{0};
  std::uint64_t bytesWritten_ = 0;
  Deadline writtenAt_{};
  // Replies earlier waits ended without, oldest first (caller side, under
  // rxMutex_).
  std::deque<Owed> owed_;
  // Requests found in poll replies no wait took (caller side, under rxMutex_).
  std::deque<receive_package> lateRequests_;
  std::atomic<long long> lateReplyAllowance_{LateReplyAllowance.count()};
  std::atomic<bool> outputHeld_{false};

  mutable std::mutex logMutex_;
  std::deque<std::string> log_;
  bool logToStderr_ = false;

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
