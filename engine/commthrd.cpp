#include "engine/commthrd.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/regstri.h"

TSerialPort CentralUnitPort;
sercomm* SerialLinkThread = nullptr;

namespace {
// The loop waits for the line, and callers (and Terminate) wake it when they
// hand something over.
constexpr int QuietWaitMs = -1;
// Lines of the link's log kept for a reader.
constexpr std::size_t LogLines = 500;
// A request poll's reply names the unit that asks, not the one addressed.
bool FromAnyUnit(BYTE type) { return type == 0x29; }
}  // namespace

bool OpenCentralUnitPort(int portNumber) {
  return CentralUnitPort.Open(portNumber, SettingsRegistry, TLineSettings{});
}

void CloseCentralUnitPort() { CentralUnitPort.Close(); }

sercomm::sercomm(TSerialPort& port) : TThread(true), port_(port) {
  const char* log = std::getenv("VR_LINK_LOG");
  logToStderr_ = log != nullptr && *log != '\0' && std::strcmp(log, "0") != 0;
}
sercomm::sercomm() : sercomm(CentralUnitPort) {}

sercomm::~sercomm() {
  Terminate();
  WaitFor();
}

void sercomm::Terminate() {
  TThread::Terminate();
  port_.Wake();
}

void sercomm::Resume() {
  suspended_.store(false, std::memory_order_release);
  TThread::Resume();
  port_.Wake();
}

void sercomm::Suspend() {
  if (suspended_.exchange(true, std::memory_order_acq_rel)) return;
  if (TThread::Suspended() || Finished()) return;
  unsigned asked = suspendAsked_.fetch_add(1, std::memory_order_acq_rel) + 1;
  port_.Wake();
  std::unique_lock lock(handshakeMutex_);
  handshake_.wait(lock, [&] {
    return suspendSeen_.load(std::memory_order_acquire) >= asked || Finished();
  });
}

void sercomm::SetActive(bool start) {
  if (Suspended() || TThread::Suspended()) return;
  if (start == started_.load(std::memory_order_acquire)) return;
  request_.store(start ? rqStart : rqStop, std::memory_order_release);
  port_.Wake();
  std::unique_lock lock(handshakeMutex_);
  handshake_.wait(lock, [&] {
    return request_.load(std::memory_order_acquire) == rqDone || Finished();
  });
  request_.store(rqNone, std::memory_order_release);
}

bool sercomm::SendPacket(DWORD address, const BYTE* payload, int length) {
  if (length < 1 || length > cuframe::MaxPayload) return false;
  std::vector<BYTE> frame = cuframe::Encode(address, payload, std::size_t(length));
  // Counted before the bytes are queued, so the loop sees the request no
  // later than its bytes.
  requestsSent_.fetch_add(1, std::memory_order_release);
  return QueueBytes(frame.data(), int(frame.size()));
}

bool sercomm::QueueBytes(const BYTE* bytes, int length) {
  if (length <= 0 || Suspended() || !started_.load(std::memory_order_acquire) || LineDropped())
    return false;
  std::lock_guard lock(senderMutex_);
  WORD write = txWrite_.load(std::memory_order_relaxed);
  WORD read = txRead_.load(std::memory_order_acquire);
  int queued = (write - read + TransmitRingSize) % TransmitRingSize;
  if (queued + length >= TransmitRingSize) return false;
  int first = std::min(length, TransmitRingSize - write);
  std::memcpy(tx_ + write, bytes, std::size_t(first));
  std::memcpy(tx_, bytes + first, std::size_t(length - first));
  txWrite_.store(WORD((write + length) % TransmitRingSize), std::memory_order_release);
  if (queueHook_) queueHook_();
  bytesQueued_.fetch_add(std::uint64_t(length), std::memory_order_acq_rel);
  port_.Wake();
  return true;
}

void sercomm::SetQueueHook(std::function<void()> hook) {
  std::lock_guard lock(senderMutex_);
  queueHook_ = std::move(hook);
}

int sercomm::TransmitQueued() const {
  WORD write = txWrite_.load(std::memory_order_acquire);
  WORD read = txRead_.load(std::memory_order_acquire);
  return (write - read + TransmitRingSize) % TransmitRingSize;
}

bool sercomm::TakeFrame(receive_package& package, const Deadline* deadline) {
  WORD read = rxRead_.load(std::memory_order_relaxed);
  auto arrived = [&] {
    read = rxRead_.load(std::memory_order_relaxed);
    return rxWrite_.load(std::memory_order_acquire) != read;
  };
  // A line that is gone brings nothing more.
  auto over = [&] { return arrived() || lineDropped_.load(std::memory_order_acquire); };
  while (!arrived()) {
    std::unique_lock lock(rxMutex_);
    if (!deadline) {
      rxArrived_.wait(lock, over);
    } else if (!rxArrived_.wait_until(lock, *deadline, over)) {
      return false;
    }
    if (!arrived()) return false;
  }
  package = rx_[read];
  rxRead_.store(WORD((read + 1) % ReceiveRingSlots), std::memory_order_release);
  return true;
}

bool sercomm::Expected(const receive_package& package, BYTE expectedType) {
  if (expectedType != cuframe::AnyType && package.type != expectedType) return false;
  // A short reply would leave the reader with bytes it was never sent.
  return package.count >= cuframe::MinimumDataCount(package.type, package.address);
}

bool sercomm::ReceivePacket(receive_package& package, DWORD timeoutMs, BYTE expectedType) {
  if (Suspended()) return false;
  const Deadline deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  if (!TakeFrame(package, timeoutMs == 0 ? nullptr : &deadline)) return false;
  return Expected(package, expectedType);
}

// ---------------------------------------------------------------- owed replies
//
// The line has no sequence numbers: a reply that comes after its request's
// wait ended (a slow unit, a wait the end cut short) lands in a later wait,
// and must not cost that wait more than it can tell.
//
// Which frame can be which. An acknowledgement (02) answers any command that
// needs only one, from any address: the central unit may acknowledge a
// unit's command from its own address 0. One from the address of another
// unit than the one addressed is that unit's, though, when a command to it
// still owes one. The command's own code where an acknowledgement belongs is
// the refusal, from the unit addressed or from 0. A query's reply is its own
// code from the unit addressed (a request poll's, 29, from any unit).
//
// Before or after the command. The link reads the line before it writes a
// request, and stamps each frame it stores with the bytes written so far: a
// frame stamped before the request's last byte was written answers an
// earlier request, whenever the waiting thread looks at it.
//
// What is owed, and until when. A wait that ends without its answer (it ran
// out, the end cut it short, or a frame that is not its answer failed it)
// leaves the answer owed until the allowance past its deadline; a cut wait's
// deadline is the one it would have had. Only a delegate unit that answered
// a query to it itself, with another type, owes nothing more: its reply can
// come no more, and owed it would hold up the unit's next key read. Any
// other wrong frame is a stray (a reply later than its allowance, which
// nothing owes), and the answer may still come. An owed reply that comes is
// owed no more, nor is one whose time is over. Nothing else ends it: the
// central unit does not always answer in order. A reply later than the
// allowance cannot be told from a later request's own: that is the lateness
// the line tolerates.
//
// A vote key (11) is the key as the delegate held it when the unit answered,
// and the line cannot tell two keys of one unit apart: a read whose wait saw
// a key the unit's earlier read may still owe could store a key the
// delegate has changed since, in whichever order the two come. So a unit's
// key is read again only once its earlier key is owed no more: the read
// waits before it is queued until that key came (and is dropped) or its
// time is over. A lost key so costs the unit's next read one wait; a key
// is never taken from a frame an earlier read may owe.
//
// A frame that can be both an owed reply and the wait's own answer (an
// acknowledgement or a poll reply answers any request of its kind alike,
// and a state, the channels' status, the buffer's counts, a setting, read
// one exchange early is read again at the next poll) is taken; one of the
// two answers stays owed, so the other, when it comes, is skipped in a later
// wait. A frame that can only be an owed reply is skipped; one that is
// neither an owed reply nor the wait's answer fails the wait at once.
//
// What no wait takes and the central unit does not send again. A poll reply
// naming a unit carries a request the central unit took off its buffer when
// it sent it; skipped, dropped or failing another wait, it is kept for the
// engine (TakeLateRequest), which serves it as the poll would have. An
// acknowledgement, a key, a state or a setting read is asked again by the
// next command, read or poll of its kind, and is only dropped.

namespace {
// A read whose reply is never taken from a frame an earlier read may owe.
bool KeyRead(BYTE type) { return type == 0x11; }
// A poll reply that names a unit: its request is not sent again.
bool CarriesRequest(const receive_package& frame) {
  return FromAnyUnit(frame.type) && frame.address != 0 &&
         frame.count >= cuframe::MinimumDataCount(frame.type, frame.address);
}
}  // namespace

sercomm::Match sercomm::MatchOf(const receive_package& frame, const Awaited& awaited) {
  if (awaited.type == cuframe::AckType) {
    if (frame.type == cuframe::AckType) return mReply;
    // No reply of another command ever carries the command's own code.
    if (frame.type == awaited.command && (frame.address == awaited.address || frame.address == 0))
      return mRefusal;
    return mSkip;
  }
  if (frame.address != awaited.address && !FromAnyUnit(awaited.type)) return mSkip;
  return frame.type == awaited.type ? mReply : mSkip;
}

std::string sercomm::Describe(const receive_package& frame) {
  char text[48];
  std::snprintf(text, sizeof text, "%02X from %06X", unsigned(frame.type), unsigned(frame.address));
  return text;
}

void sercomm::Note(const std::string& line) {
  if (logToStderr_) std::fprintf(stderr, "link: %s\n", line.c_str());
  std::lock_guard lock(logMutex_);
  if (log_.size() >= LogLines) log_.pop_front();
  log_.push_back(line);
}

std::vector<std::string> sercomm::Log() const {
  std::lock_guard lock(logMutex_);
  return {log_.begin(), log_.end()};
}

void sercomm::ClearLog() {
  std::lock_guard lock(logMutex_);
  log_.clear();
}

std::string sercomm::Describe(const Owed& owed) {
  char text[64];
  std::snprintf(text, sizeof text, "the reply to %02X sent to %06X", unsigned(owed.reply.command),
                unsigned(owed.reply.address));
  return text;
}

void sercomm::Owe(const Awaited& reply, Deadline until) {
  if (owed_.size() >= OwedKept) owed_.pop_front();
  owed_.push_back({reply, until});
}

std::deque<sercomm::Owed>::iterator sercomm::OwedFor(const receive_package& frame) {
  const Deadline now = Clock::now();
  std::erase_if(owed_, [&](const Owed& o) { return o.until <= now; });
  return std::find_if(owed_.begin(), owed_.end(),
                      [&](const Owed& o) { return MatchOf(frame, o.reply) != mSkip; });
}

void sercomm::Unanswered(const receive_package& frame) {
  if (!CarriesRequest(frame)) return;
  if (lateRequests_.size() >= LateRequestsKept) {
    Note("lost the request in " + Describe(lateRequests_.front()) + ", too many kept");
    lateRequests_.pop_front();
  }
  lateRequests_.push_back(frame);
  Note("kept the request in " + Describe(frame));
}

bool sercomm::TakeLateRequest(receive_package& request) {
  std::lock_guard lock(rxMutex_);
  if (lateRequests_.empty()) return false;
  request = lateRequests_.front();
  lateRequests_.pop_front();
  return true;
}

void sercomm::DropLateRequests() {
  std::lock_guard lock(rxMutex_);
  for (const receive_package& r : lateRequests_) Note("dropped the request in " + Describe(r) + ", cancelled");
  lateRequests_.clear();
}

// Frames that came while nobody waited belong to no request to come; a
// reply still owed is among them when it came already.
void sercomm::DropStale() {
  receive_package frame;
  const Deadline never{};
  while (TakeFrame(frame, &never)) {
    std::lock_guard lock(rxMutex_);
    const auto owed = OwedFor(frame);
    if (owed != owed_.end()) {
      Note("dropped " + Describe(frame) + ", " + Describe(*owed));
      owed_.erase(owed);
    } else {
      Note("dropped " + Describe(frame) + ", which came while nothing waited");
    }
    Unanswered(frame);
  }
}

bool sercomm::AwaitKeyOwedNoMore(DWORD address, const std::atomic<bool>* cut) {
  std::unique_lock lock(rxMutex_);
  bool waited = false;
  for (;;) {
    const WORD read = rxRead_.load(std::memory_order_relaxed);
    if (rxWrite_.load(std::memory_order_acquire) != read) {
      const receive_package frame = rx_[read];
      rxRead_.store(WORD((read + 1) % ReceiveRingSlots), std::memory_order_release);
      const auto owed = OwedFor(frame);
      if (owed != owed_.end()) {
        Note("dropped " + Describe(frame) + ", " + Describe(*owed) + ", before the unit's key was read again");
        owed_.erase(owed);
      } else {
        Note("dropped " + Describe(frame) + ", which came while nothing waited");
      }
      Unanswered(frame);
      continue;
    }
    const Deadline now = Clock::now();
    std::erase_if(owed_, [&](const Owed& o) { return o.until <= now; });
    const auto key = std::find_if(owed_.begin(), owed_.end(), [&](const Owed& o) {
      return KeyRead(o.reply.type) && o.reply.address == address;
    });
    if (key == owed_.end()) {
      if (waited) {
        char text[64];
        std::snprintf(text, sizeof text, "the key of %06X is owed no more", unsigned(address));
        Note(text);
      }
      return true;
    }
    if ((cut && cut->load(std::memory_order_acquire)) || LineDropped()) return false;
    if (!waited) Note("waits until " + Describe(*key) + " is owed no more");
    waited = true;
    rxArrived_.wait_until(lock, key->until);
  }
}

sercomm::RequestResult sercomm::Request(DWORD address, const BYTE* payload, int length,
                                        BYTE expectedType, receive_package& reply,
                                        DWORD timeoutMs, const std::atomic<bool>* cut) {
  if (Suspended() || length < 1) return rrNotSent;
  DropStale();
  if (KeyRead(expectedType) && !AwaitKeyOwedNoMore(address, cut)) return rrNotSent;
  const Deadline queuedAt = Clock::now();
  std::uint64_t end;
  {
    std::lock_guard hold(cutMutex_);
    if (cut && cut->load(std::memory_order_acquire)) return rrNotSent;
    if (!SendPacket(address, payload, length)) return rrNotSent;
    end = bytesQueued_.load(std::memory_order_acquire);
  }
  const auto timeout = std::chrono::milliseconds(timeoutMs);
  const auto allowance = std::chrono::milliseconds(lateReplyAllowance_.load(std::memory_order_relaxed));
  const Awaited awaited{address, payload[0], expectedType};
  char what[64];
  std::snprintf(what, sizeof what, " while %02X from %06X was awaited (command %02X)",
                unsigned(expectedType), unsigned(address), unsigned(payload[0]));

  std::unique_lock lock(rxMutex_);
  for (;;) {
    // Until its last byte has left, the reply's time has not begun; a line
    // that takes no byte at all still ends the wait.
    const bool written = bytesWritten_ >= end;
    const Deadline deadline = written ? writtenAt_ + timeout : queuedAt + 2 * timeout;
    const WORD read = rxRead_.load(std::memory_order_relaxed);
    if (rxWrite_.load(std::memory_order_acquire) != read) {
      const receive_package frame = rx_[read];
      const bool before = rxWrittenBefore_[read] < end;
      rxRead_.store(WORD((read + 1) % ReceiveRingSlots), std::memory_order_release);
      const auto owed = OwedFor(frame);
      if (before) {
        // It answers an earlier command; taken, it would tell a command
        // acknowledged that the unit never got.
        if (owed != owed_.end()) {
          Note("dropped " + Describe(frame) + ", " + Describe(*owed) + ", before the command left," + what);
          owed_.erase(owed);
        } else {
          Note("dropped " + Describe(frame) + ", which came before the command left," + what);
        }
        Unanswered(frame);
        continue;
      }
      const Match own = MatchOf(frame, awaited);
      if (owed != owed_.end()) {
        const bool namesOwed = frame.address != 0 && frame.address == owed->reply.address &&
                               frame.address != address;
        if (own == mSkip || namesOwed) {
          Note("skipped " + Describe(frame) + ", " + Describe(*owed) + ", late," + what);
          owed_.erase(owed);
          Unanswered(frame);
          continue;
        }
        // One of the two answers is still to come; the owed one stays.
        Note("took " + Describe(frame) + ", which may be " + Describe(*owed) + ", late," + what);
      }
      reply = frame;
      if (own == mSkip) {
        Note("failed on " + Describe(frame) + what);
        Unanswered(frame);
        // A delegate unit that answered a query to it with another type
        // answers no more; any other frame was a stray, and the answer may
        // still come.
        const bool answeredItself = expectedType != cuframe::AckType && address != 0 &&
                                    frame.address == address && !FromAnyUnit(frame.type);
        if (!answeredItself) Owe(awaited, deadline + allowance);
        return rrWrong;
      }
      if (own == mRefusal) return rrRefused;
      return Expected(frame, expectedType) ? rrAnswered : rrRefused;
    }
    if (cut && cut->load(std::memory_order_acquire)) {
      Owe(awaited, deadline + allowance);
      return rrCut;
    }
    // Nothing more comes on a line that is gone (the next line starts
    // afresh): the wait ends now and owes nothing.
    if (lineDropped_.load(std::memory_order_acquire)) {
      Note(std::string("ended by the lost line") + what);
      return rrLineLost;
    }
    const Deadline now = Clock::now();
    if (now >= deadline) {
      Owe(awaited, deadline + allowance);
      return rrSilent;
    }
    // A reply's time that has not begun ends no sooner than a reply time
    // from now: the wait looks again then, and the loop need not wake it
    // at the write.
    rxArrived_.wait_until(lock, written ? deadline : std::min(deadline, now + timeout));
  }
}

void sercomm::RaiseCut(std::atomic<bool>& flag) {
  {
    std::lock_guard hold(cutMutex_);
    flag.store(true, std::memory_order_release);
  }
  std::lock_guard lock(rxMutex_);
  rxArrived_.notify_all();
}

void sercomm::ClearReceiveQueue() {
  // Taken one by one on the reader's side (the loop may be storing a frame
  // meanwhile), so an owed reply among them is known to be gone.
  DropStale();
}

int sercomm::ReceiveQueued() const {
  const WORD write = rxWrite_.load(std::memory_order_acquire);
  const WORD read = rxRead_.load(std::memory_order_acquire);
  return (write - read + ReceiveRingSlots) % ReceiveRingSlots;
}

void sercomm::SetErrorCode(BYTE code) {
  if (code == leNone) return;
  BYTE none = leNone;
  linkError_.compare_exchange_strong(none, code, std::memory_order_acq_rel);
}

BYTE sercomm::TakeErrorCode() { return linkError_.exchange(leNone, std::memory_order_acq_rel); }

void sercomm::Execute() {
  while (!Terminated()) Pass();
  started_.store(false, std::memory_order_release);
  std::lock_guard lock(handshakeMutex_);
  handshake_.notify_all();
}

void sercomm::Pass() {
  int request = request_.load(std::memory_order_acquire);
  if (request == rqStart || request == rqStop) {
    if (request == rqStart) {
      parser_.Reset();
      // What was queued for the line before is not sent on this one.
      DiscardQueued();
      lineDropped_.store(false, std::memory_order_release);
      started_.store(true, std::memory_order_release);
    } else {
      port_.Purge(true, true);
      started_.store(false, std::memory_order_release);
    }
    std::lock_guard lock(handshakeMutex_);
    request_.store(rqDone, std::memory_order_release);
    handshake_.notify_all();
  }

  if (Suspended()) {
    unsigned asked = suspendAsked_.load(std::memory_order_acquire);
    if (suspendSeen_.load(std::memory_order_relaxed) != asked) {
      std::lock_guard lock(handshakeMutex_);
      suspendSeen_.store(asked, std::memory_order_release);
      handshake_.notify_all();
    }
    port_.Wait(false, false, QuietWaitMs);
    return;
  }
  if (!started_.load(std::memory_order_relaxed) || lineDropped_.load(std::memory_order_relaxed)) {
    // A dropped line keeps reporting a hang-up: waiting on it would spin.
    port_.Wait(false, false, QuietWaitMs);
    return;
  }

  bool sending = TransmitQueued() > 0;
  int flags = port_.Wait(true, sending, QuietWaitMs);
  // Bytes to send that the line would not take: its buffers are full.
  outputHeld_.store(sending && !(flags & TSerialPort::wfWritable), std::memory_order_release);
  if (flags & TSerialPort::wfWritable) WriteBytes();
  if (flags & (TSerialPort::wfReadable | TSerialPort::wfHangup)) ReadBytes();
  if (flags & TSerialPort::wfHangup) DropLine();
}

void sercomm::WriteBytes() {
  WORD read = txRead_.load(std::memory_order_relaxed);
  WORD write = txWrite_.load(std::memory_order_acquire);
  if (read == write) return;
  const unsigned sent = requestsSent_.load(std::memory_order_acquire);
  if (sent != requestsSeen_) {
    requestsSeen_ = sent;
    Resynchronise();
  }
  int count = (write - read + TransmitRingSize) % TransmitRingSize;
  count = std::min(count, TransmitRingSize - read);  // the rest follows from the ring's start
  int written = port_.Write(tx_ + read, count);
  if (written < 0) {
    DropLine();
    return;
  }
  txRead_.store(WORD((read + written) % TransmitRingSize), std::memory_order_release);
  if (written > 0) {
    // No wake: a waiting request looks at the write when its own time
    // could end, and a reply wakes it anyway.
    std::lock_guard lock(rxMutex_);
    bytesWritten_ += std::uint64_t(written);
    writtenAt_ = Clock::now();
  }
}

void sercomm::ReadBytes() {
  BYTE buffer[256];
  for (;;) {
    int n = port_.Read(buffer, sizeof buffer);
    if (n < 0 && port_.Lost()) DropLine();
    if (n <= 0) return;
    for (int i = 0; i < n; ++i) {
      for (const cuframe::Parser::Event& e : parser_.Feed(buffer[i])) {
        if (e.result == cuframe::Parser::prFrame)
          StoreFrame(e.frame);
        else
          SetErrorCode(cuframe::LinkErrorOf(e.result));
      }
    }
  }
}

// Before a request leaves: what the line brought so far is read as usual,
// and a frame still unfinished is dropped. Its missing bytes would otherwise
// be taken from the coming reply, and a false start byte inside a corrupt
// frame could swallow several good replies that way.
void sercomm::Resynchronise() {
  ReadBytes();
  parser_.Reset();
}

// Nothing queued can reach the far end any more. The drop is told once the
// ring is emptied, and under the lock the waits look at it under, so that
// none sleeps on past it.
void sercomm::DropLine() {
  DiscardQueued();
  std::lock_guard lock(rxMutex_);
  lineDropped_.store(true, std::memory_order_release);
  rxArrived_.notify_all();
}

// Counted by what leaves the ring, not set to the queued count: a caller may
// have put bytes in the ring and not yet counted them (QueueBytes's two
// stores), and those are counted here now and there later, alike.
void sercomm::DiscardQueued() {
  const WORD write = txWrite_.load(std::memory_order_acquire);
  const WORD read = txRead_.load(std::memory_order_relaxed);
  txRead_.store(write, std::memory_order_release);
  std::lock_guard lock(rxMutex_);
  bytesWritten_ += std::uint64_t((write - read + TransmitRingSize) % TransmitRingSize);
}

void sercomm::StoreFrame(const receive_package& frame) {
  WORD write = rxWrite_.load(std::memory_order_relaxed);
  WORD next = WORD((write + 1) % ReceiveRingSlots);
  if (next == rxRead_.load(std::memory_order_acquire)) {
    SetErrorCode(leBuffer);
    return;
  }
  rx_[write] = frame;
  // bytesWritten_ is moved by this thread alone.
  rxWrittenBefore_[write] = bytesWritten_;
  framesStored_.fetch_add(1, std::memory_order_acq_rel);
  {
    std::lock_guard lock(rxMutex_);
    rxWrite_.store(next, std::memory_order_release);
  }
  rxArrived_.notify_all();
}
