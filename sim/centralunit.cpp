/*
 * Plays the central unit's end of a serial protocol on a pseudo-terminal. One thread, Run, carries
 * out timed actions, reads input and writes output, and holds mutex_ except while it sleeps in
 * ppoll. ReadLine turns bytes into frames and schedules HandleFrame, which changes the state and
 * replies through Answer, where faults are applied, then Reply and SendBytes, which fill pending_.
 * The public methods lock mutex_ to set or read the same state, while the private helpers expect
 * it to be locked already. Start opens the line, and Stop ends the thread before it closes it.
 */
#include "sim/centralunit.h"
#include "sim/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace sim {

namespace {

constexpr BYTE Ack = cuframe::AckType;

// Reply groups: own values and limits in reply order.
std::map<BYTE, std::vector<BYTE>> DefaultGroups() {
  return {
      {0x16, {12, 24, 0, 12, 24, 0}},  // equaliser: low own, max, min; high own, max, min
      {0x18, {50, 0, 100}},            // volume: own, min, max
      {0x1C, {10, 0, 31}},             // line input
      {0x1E, {10, 0, 31}},             // line input to line output (also 0x4D)
      {0x20, {10, 0, 31}},             // telephone input
      {0x22, {10, 0, 31}},             // line input to telephone output
      {0x2B, {160, 177, 200, 128}},    // loudspeaker: base, top, upper, lower
      {0x2C, {160, 177, 200, 128}},    // headphones
      {0x2D, {5, 30, 0}},              // loose-talk time: own, max, min
      {0x32, {1}},                     // room type
      {0x4C, {3, 5}},                  // microphone compensation: two, three
      {0x48, {0, 0, 0, 0}},            // signal levels
  };
}

// The two read codes share one group, so a value set under either firmware is found under both.
BYTE GroupKey(BYTE readCode) { return readCode == 0x4D ? BYTE(0x1E) : readCode; }

}  // namespace

SimulatedCentralUnit::SimulatedCentralUnit() : groups_(DefaultGroups()) {
  for (int i = 0; i < 3; ++i) channels_[i] = ChannelState{};
}

SimulatedCentralUnit::~SimulatedCentralUnit() { Stop(); }

bool SimulatedCentralUnit::Start() {
  std::lock_guard lock(mutex_);
  // A second Start keeps the line that is already open.
  if (running_) return true;
  PtyEnds ends;
  if (!OpenRawPty(ends, error_)) return false;
  master_ = ends.master;
  slave_ = ends.slave;
  slavePath_ = ends.slavePath;
  // Non-blocking, so that the loop in Run that empties it comes to an end.
  wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  running_ = true;
  // The new thread first waits for mutex_, so it sees the fields only after Start has returned.
  thread_ = std::thread([this] { Run(); });
  return true;
}

void SimulatedCentralUnit::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (!running_) return;
    running_ = false;
    Wake();
  }
  // Joined without the lock, because Run needs mutex_ to leave ppoll and see that running_ is
  // false. The descriptors are closed after that, when the loop can no longer use them.
  thread_.join();
  std::lock_guard lock(mutex_);
  CloseLine();
  if (wake_ >= 0) ::close(wake_);
  wake_ = -1;
}

std::string SimulatedCentralUnit::SlavePath() const {
  std::lock_guard lock(mutex_);
  return slavePath_;
}

std::string SimulatedCentralUnit::Error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

// Makes ppoll return so that Run looks at the state again. The result of the write can be ignored:
// it fails on a full counter, and a full counter is readable anyway.
void SimulatedCentralUnit::Wake() {
  if (wake_ < 0) return;
  std::uint64_t one = 1;
  ssize_t r = ::write(wake_, &one, sizeof one);
  (void)r;
}

void SimulatedCentralUnit::CloseLine() {
  if (master_ >= 0) ::close(master_);
  if (slave_ >= 0) ::close(slave_);
  // -1 marks the line as closed: Run then polls just the wake descriptor, and WritePending throws
  // its bytes away.
  master_ = slave_ = -1;
  pending_.clear();
}

// ---------------------------------------------------------------- the loop

void SimulatedCentralUnit::Run() {
  std::unique_lock lock(mutex_);
  while (running_) {
    Clock::time_point now = Clock::now();
    while (!events_.empty() && events_.begin()->first <= now) {
      // The action is taken out of the queue before it runs, because it may schedule others and so
      // change which event is first.
      Action action = std::move(events_.begin()->second);
      events_.erase(events_.begin());
      action();
    }
    // Tried before sleeping; what the line does not take stays in pending_ and makes the poll
    // below ask for POLLOUT.
    if (!pending_.empty()) WritePending();

    pollfd fds[2];
    int n = 0;
    fds[n++] = {wake_, POLLIN, 0};
    if (master_ >= 0) {
      short events = short((holdInput_ ? 0 : POLLIN) | (pending_.empty() ? 0 : POLLOUT));
      // With nothing to wait for, the line is left out altogether. ppoll reports a hang-up even
      // when no event is asked for, and the loop would spin on it.
      if (events) fds[n++] = {master_, events, 0};
    }
    timespec timeout{};
    timespec* limit = nullptr;
    if (!events_.empty()) {
      // The event may have come due since the check above, and ppoll rejects a negative timeout. A
      // wait of 1.5 s becomes tv_sec 1 and tv_nsec 500000000. Without events there is no limit,
      // and Wake has to end the sleep.
      auto wait = std::max(Clock::duration::zero(), events_.begin()->first - Clock::now());
      auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
      timeout.tv_sec = time_t(ns / 1000000000);
      timeout.tv_nsec = long(ns % 1000000000);
      limit = &timeout;
    }
    // The one place where the other threads can get in. The state may have changed once the lock
    // is back, which is why master_ is tested again below.
    lock.unlock();
    int r = ppoll(fds, nfds_t(n), limit, nullptr);
    lock.lock();
    if (r <= 0) continue;
    if (fds[0].revents & POLLIN) {
      std::uint64_t count;
      // A read sets the counter back to zero, so the next one fails and ends the loop.
      while (::read(wake_, &count, sizeof count) > 0) {
      }
    }
    if (n > 1 && master_ >= 0) {
      // When a hang-up comes together with data, this pass takes the data and leaves the line
      // open. It is closed when the hang-up is reported without data.
      if (fds[1].revents & POLLIN) ReadLine();
      if (fds[1].revents & POLLOUT) WritePending();
      // The held slave keeps the line up; a hang-up here means it broke.
      if ((fds[1].revents & (POLLHUP | POLLERR)) && !(fds[1].revents & POLLIN)) CloseLine();
    }
  }
}

// Needs mutex_ held. The wake-up matters because the new event may be due before the one the
// thread is sleeping for.
void SimulatedCentralUnit::Schedule(Clock::time_point at, Action action) {
  events_.emplace(at, std::move(action));
  Wake();
}

bool SimulatedCentralUnit::InputFull(Clock::time_point now) const {
  // Counts frames already parsed whose HandleFrame has not run yet, with or without pacing.
  if (framesWaiting_ >= MaxWaitingFrames) return true;
  // Replies the far end does not take hold up the unit as well.
  if (pending_.size() >= MaxPendingOutput) return true;
  if (!pacing_) return false;
  // The backlog is measured as time. Bytes that arrive at once push rxLineFree_ one byte time
  // further each, so the buffer counts as full when InputBufferBytes of them are still to come in.
  // Replies not yet sent are measured the same way on txLineFree_.
  return rxLineFree_ - now >= ByteTime9600 * InputBufferBytes ||
         txLineFree_ - now >= ByteTime9600 * OutputBacklogBytes;
}

void SimulatedCentralUnit::ReadLine() {
  // One buffer a pass: the loop then runs what is due and lets the other
  // threads in, however fast the bytes come.
  BYTE buffer[512];
  ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n <= 0) return;
  Clock::time_point now = Clock::now();
  for (ssize_t i = 0; i < n; ++i) {
    // A unit fed faster than it can take bytes in loses them, as a full
    // receive buffer does.
    if (InputFull(now)) {
      ++inputOverruns_;
      continue;
    }
    Clock::time_point at = now;
    if (pacing_) {
      // A byte counts as arrived one byte time after the one before it. Three bytes read together
      // on an idle line get now plus one, two and three byte times, although the pseudo-terminal
      // delivered them at once.
      rxLineFree_ = std::max(now, rxLineFree_) + ByteTime9600;
      at = rxLineFree_;
    }
    for (const cuframe::Parser::Event& e : parser_.Feed(buffer[i])) {
      // Other parser results are passed over, so damaged input gets no reply and no log entry.
      if (e.result != cuframe::Parser::prFrame) continue;
      receive_package frame = e.frame;
      BYTE payload[cuframe::MaxPayload];
      // Encode wants the type as the first payload byte, while frame.count covers the data alone;
      // hence the shift by one here and the count + 1 below.
      payload[0] = frame.type;
      std::copy_n(frame.data, frame.count, payload + 1);
      std::vector<BYTE> raw = cuframe::Encode(frame.address, payload, std::size_t(frame.count) + 1);
      // Goes up here and down again in the second action, so the two must stay paired. The frame
      // is logged at its arrival and handled after the turnaround time. Both actions hold copies,
      // since the locals are gone by then.
      ++framesWaiting_;
      Schedule(at, [this, at, raw] { Record(LoggedFrame::ToUnit, at, raw); });
      Schedule(at + turnaround_, [this, frame, raw] {
        --framesWaiting_;
        HandleFrame(frame, raw);
      });
    }
  }
}

void SimulatedCentralUnit::WritePending() {
  if (master_ < 0) {
    pending_.clear();
    return;
  }
  while (!pending_.empty()) {
    BYTE chunk[512];
    std::size_t count = std::min(pending_.size(), sizeof chunk);
    std::copy_n(pending_.begin(), count, chunk);
    ssize_t written = ::write(master_, chunk, count);
    // The line takes no more for now. The rest stays in pending_ until ppoll reports room.
    if (written <= 0) return;
    pending_.erase(pending_.begin(), pending_.begin() + written);
  }
}

void SimulatedCentralUnit::SendBytes(std::vector<BYTE> bytes, bool logAsFrame) {
  if (bytes.empty()) return;
  Clock::time_point now = Clock::now();
  if (!pacing_) {
    // Unpaced bytes also go through the event queue, so Run's thread adds them to pending_ in one
    // piece.
    Schedule(now, [this, bytes, logAsFrame] {
      pending_.insert(pending_.end(), bytes.begin(), bytes.end());
      if (logAsFrame) Record(LoggedFrame::FromUnit, Clock::now(), bytes);
    });
    return;
  }
  // Starts behind the last byte already scheduled, so two paced frames do not mix. If the line is
  // busy for two more byte times, a frame of three bytes leaves at three, four and five, and
  // txLineFree_ becomes five.
  Clock::time_point at = std::max(now, txLineFree_);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    at += ByteTime9600;
    bool last = i + 1 == bytes.size();
    BYTE byte = bytes[i];
    Schedule(at, [this, byte, last, logAsFrame, bytes, at] {
      pending_.push_back(byte);
      // The frame enters the log with its last byte, the moment the far end could have it whole.
      if (last && logAsFrame) Record(LoggedFrame::FromUnit, at, bytes);
    });
  }
  txLineFree_ = at;
}

void SimulatedCentralUnit::Record(LoggedFrame::Direction direction, Clock::time_point time,
                               const std::vector<BYTE>& bytes) {
  LoggedFrame entry;
  entry.time = time;
  entry.direction = direction;
  entry.bytes = bytes;
  // A fresh parser reads the bytes again, so the entry shows what the far end would make of them.
  // A frame spoilt by a fault is logged too, but is not marked valid.
  cuframe::Parser parser;
  for (BYTE b : bytes) {
    for (const cuframe::Parser::Event& e : parser.Feed(b)) {
      if (e.result != cuframe::Parser::prFrame) continue;
      entry.valid = true;
      entry.address = e.frame.address;
      entry.type = e.frame.type;
      entry.data.assign(e.frame.data, e.frame.data + e.frame.count);
    }
  }
  // A long demo run would otherwise keep every poll it ever answered.
  if (log_.size() >= MaxLogEntries) log_.erase(log_.begin(), log_.begin() + MaxLogEntries / 2);
  // After such a cut the counts taken from the log go down, so Received and WaitForCommand see
  // just the entries still kept.
  log_.push_back(std::move(entry));
  logChanged_.notify_all();
}

// ---------------------------------------------------------------- commands

DelegateUnit* SimulatedCentralUnit::FindUnit(DWORD id) {
  auto it = units_.find(id);
  return it == units_.end() ? nullptr : &it->second;
}

// Runs on the loop's thread with mutex_ held, one turnaround after the frame arrived. A command
// with too little data, or one the set firmware does not have, returns without an acknowledgement.
void SimulatedCentralUnit::HandleFrame(const receive_package& frame, const std::vector<BYTE>&) {
  const BYTE command = frame.type;
  const DWORD address = frame.address;
  const BYTE* d = frame.data;
  const int count = frame.count;
  // Address 0 is the central unit itself; another address names a delegate unit, which may be
  // unknown, and unit is then null.
  const bool toUnit = address != 0;
  DelegateUnit* unit = toUnit ? FindUnit(address) : nullptr;
  const bool answers = unit && unit->present && !unit->silent;
  auto ack = [&] { Answer(command, address, {Ack}); };
  auto group = [&](BYTE code) { return groups_[GroupKey(code)]; };
  // A set command writes the group's own value (the equaliser: low at 0, high at 3).
  auto setOwn = [&](BYTE code) {
    // The limits stay as they are and the new value is not checked against them. Volume {50, 0,
    // 100} set to 70 becomes {70, 0, 100}; the equaliser {12, 24, 0, 12, 24, 0} set to 5 and 9
    // becomes {5, 24, 0, 9, 24, 0}.
    std::vector<BYTE>& g = groups_[code];
    int values = code == 0x16 ? 2 : 1;
    if (count < values) return false;
    if (g.size() < (code == 0x16 ? 4u : 1u)) g.resize(code == 0x16 ? 4u : 1u);
    g[0] = d[0];
    if (code == 0x16) g[3] = d[1];
    return true;
  };
  const bool newFirmware = cuFirmware_ >= 206;
  // Comes before the command is carried out, so that a late unit reply reaches the far end ahead
  // of this command's own.
  ReleaseHeldReplies(!toUnit);
  // The reply kept back by Answer goes out when the command named in the plan's before arrives. It
  // is sent ahead of that command's reply, or AfterGap later if the plan says after; the action
  // has its own copies because aimed_ is cleared right away.
  if (aimed_ && aimed_->held && command == aimed_->plan.before &&
      (aimed_->plan.unit == AnyUnit || aimed_->plan.unit == address)) {
    if (aimed_->plan.after) {
      // The command's own reply goes out now (or when it is due), this one
      // a little later.
      Schedule(Clock::now() + AfterGap,
               [this, a = aimed_->address, p = aimed_->payload] { Reply(a, p); });
    } else {
      Reply(aimed_->address, aimed_->payload);
    }
    aimed_.reset();
  }

  switch (command) {
    case 0x01:  // close channels
      if (!toUnit) {
        for (ChannelState& c : channels_) c.unit = 0, c.busy = false, c.level = 0;
        ack();
      } else if (count >= 2 && d[0] >= 1 && d[0] <= 3) {
        // The data gives the channel as 1 to 3. The unit's address is not compared with the unit
        // on the channel, and the acknowledgement comes even when ignoreUnitClose_ leaves the
        // channel open.
        ChannelState& c = channels_[d[0] - 1];
        c.endFlag = d[1];
        if (!ignoreUnitClose_) c.unit = 0, c.busy = false, c.level = 0;
        ack();
      }
      return;
    // Numbers go out with the high byte first: firmware 206 as 0, 206 and serial number 0x012345
    // as 0x01, 0x23, 0x45. Of the serial number the low 24 bits are sent.
    case 0x05: {
      std::vector<BYTE> p = {0x05,
                             BYTE(cuFirmware_ >> 8), BYTE(cuFirmware_), 0, 0,
                             BYTE(duFirmware_ >> 8), BYTE(duFirmware_),
                             BYTE(serial_ >> 16), BYTE(serial_ >> 8), BYTE(serial_)};
      Answer(command, 0, p);
      return;
    }
    case 0x08:  // open a unit's microphone
      if (toUnit && count >= 2 && d[0] >= 1 && d[0] <= 3) {
        int n = d[0];
        ChannelState& c = channels_[n - 1];
        // The channel belongs to the unit at once but shows busy after the delay, and then only if
        // the unit answers. A negative delay means that it does not become busy at all. The
        // acknowledgement goes out in either case.
        c.unit = address, c.busy = false, c.priority = d[1];
        if (answers && channelOpenDelay_.count() >= 0) {
          Schedule(Clock::now() + channelOpenDelay_, [this, n, address] {
            ChannelState& ch = channels_[n - 1];
            // The channel may have been closed or given to another unit during the delay.
            if (ch.unit == address) ch.busy = true;
          });
        }
        ack();
      }
      return;
    case 0x09:
      if (!toUnit)
        requests_.clear();
      else
        std::erase_if(requests_, [&](const Request& r) { return r.unit == address; });
      ack();
      return;
    case 0x0B: case 0x0C:
      if (count >= 3) {
        std::vector<BYTE>& g = groups_[command == 0x0B ? 0x2B : 0x2C];
        if (g.size() < 4) g.resize(4);
        g[0] = d[0], g[1] = d[1];
        // Kept under the code of the set command, apart from the group, so the read command does
        // not return it. StoreByte does.
        storeBytes_[command] = d[2];
        ack();
      }
      return;
    case 0x0E:
      if (count >= 2) {
        std::vector<BYTE>& g = groups_[0x2D];
        if (g.size() < 3) g.resize(3);
        g[0] = d[0];
        storeBytes_[command] = d[1];
        ack();
      }
      return;
    case 0x10:
      if (count < 1) return;
      // A failed read belongs to the press before it: the enabling rounds
      // while the hall waits for the start would otherwise pile them up.
      if (!toUnit) {
        // Sent to address 0, the command ends voting on the units and clears their votes, whatever
        // its data byte says.
        for (auto& [id, u] : units_) u.voteMode = 0, u.vote = 0, u.failedReads = 0;
      } else if (unit) {
        unit->voteMode = d[0];
        unit->vote = 0;
        unit->failedReads = 0;
      }
      ack();
      return;
    case 0x11:
      // Also the way out for address 0 and for unknown units, for which answers is false.
      if (!answers) return;
      // A failed read is simulated by silence and used up by it: with failedReads at 1 the first
      // read gets no reply and the second gets the vote.
      if (unit->failedReads > 0) {
        --unit->failedReads;
        return;
      }
      if (unit->replyDelayMs > 0) {
        // The vote is fixed at the time of the read, so a button pressed during the delay does not
        // show in this reply.
        const BYTE vote = unit->vote;
        Schedule(Clock::now() + std::chrono::milliseconds(unit->replyDelayMs),
                 [this, command, address, vote] { Answer(command, address, {0x11, vote}); });
      } else {
        Answer(command, address, {0x11, unit->vote});
      }
      return;
    case 0x16: case 0x18: case 0x1C: case 0x20: case 0x22: case 0x2B: case 0x2C: case 0x2D:
    case 0x32: case 0x48: {
      std::vector<BYTE> p = {command};
      // The reply is the command code followed by the group as stored, and it comes from address 0
      // whatever address was asked.
      std::vector<BYTE> g = group(command);
      p.insert(p.end(), g.begin(), g.end());
      Answer(command, 0, p);
      return;
    }
    case 0x1E: case 0x4D: case 0x4C:
      // True in the two cases that do not fit: 0x1E with firmware 206 or later, and 0x4D or 0x4C
      // with an earlier one.
      if ((command == 0x1E) == newFirmware) return;  // not this firmware's command
      {
        std::vector<BYTE> p = {command};
        std::vector<BYTE> g = group(command);
        p.insert(p.end(), g.begin(), g.end());
        Answer(command, 0, p);
      }
      return;
    case 0x17:
      if (setOwn(0x16)) ack();
      return;
    case 0x19:
      if (setOwn(0x18)) ack();
      return;
    case 0x1D:
      if (setOwn(0x1C)) ack();
      return;
    case 0x1F: case 0x4E:
      // The same test for the set commands: 0x1F belongs to the earlier firmware, 0x4E to 206 and
      // later. Both write group 0x1E.
      if ((command == 0x1F) == newFirmware) return;
      if (setOwn(0x1E)) ack();
      return;
    case 0x21:
      if (setOwn(0x20)) ack();
      return;
    case 0x23:
      if (setOwn(0x22)) ack();
      return;
    case 0x33:
      if (newFirmware) return;
      if (setOwn(0x32)) ack();
      return;
    case 0x4B:
      if (!newFirmware) return;
      if (count >= 2) {
        std::vector<BYTE>& g = groups_[0x4C];
        if (g.size() < 2) g.resize(2);
        g[0] = d[0], g[1] = d[1];
        ack();
      }
      return;
    case 0x26:
      unitsOff_ = true;
      ack();
      return;
    case 0x27: {
      // Three busy flags, three levels, then the data channel. With channel 2 alone busy at level
      // 90 the reply is 0x27, 0, 1, 0, 0, 90, 0 and the data channel's level. A channel that is
      // not busy reports level 0 even if one is stored.
      std::vector<BYTE> p = {0x27};
      for (const ChannelState& c : channels_) p.push_back(c.busy ? 1 : 0);
      for (const ChannelState& c : channels_) p.push_back(c.busy ? c.level : 0);
      p.push_back(dataChannelLevel_);
      Answer(command, 0, p);
      return;
    }
    case 0x28:
      // 1 takes control and needs a second byte, 0 gives it up. Anything else is left unanswered.
      if (count >= 1 && d[0] == 1 && count >= 2) {
        controlled_ = true;
        powerOffFlag_ = d[1];
        unitsOff_ = false;
      } else if (count >= 1 && d[0] == 0) {
        controlled_ = false;
      } else {
        return;
      }
      ack();
      return;
    case 0x29:
      // One request per poll, the oldest first, with the unit's address as the sender. It leaves
      // the queue before Answer runs, so a reply lost to a fault loses the request as well.
      if (requests_.empty()) {
        Answer(command, 0, {0x29, 0, 0});
      } else {
        Request r = requests_.front();
        requests_.pop_front();
        Answer(command, r.unit, {0x29, r.kind, r.battery});
      }
      return;
    case 0x2A:
      Answer(command, 0, {0x2A, BYTE(bufferA_ >> 8), BYTE(bufferA_), BYTE(bufferB_ >> 8), BYTE(bufferB_)});
      return;
    case 0x30: case 0x31:
      voteTime_ = command == 0x30;
      ack();
      return;
    case 0x49:
      if (!toUnit) return;
      if (answers) {
        // The acknowledgement goes out now and the unit's request follows later. The unit is
        // looked up again then, because it may have been removed or silenced in the meantime.
        Schedule(Clock::now() + unitTestDelay_, [this, address] {
          if (DelegateUnit* u = FindUnit(address); u && u->present && !u->silent)
            requests_.push_back({address, 0, u->battery});
        });
      }
      ack();
      return;
    default:
      return;  // the unit ignores what it does not know
  }
}

// Sends the reply to `command`, bent by the fault set for it.
void SimulatedCentralUnit::Answer(BYTE command, DWORD address, std::vector<BYTE> payload) {
  // Three stages in a fixed order: the plan to keep one reply back, the delay of one reply, and
  // then the faults. The first two return early, so a reply they take does not count towards a
  // fault's after or times.
  if (aimed_ && !aimed_->held && command == aimed_->plan.command &&
      (aimed_->plan.unit == AnyUnit || aimed_->plan.unit == address)) {
    aimed_->held = true;
    aimed_->address = address;
    aimed_->payload = std::move(payload);
    if (aimed_->plan.beforeReplyDelay.count() > 0)
      delayed_ = DelayedReply{aimed_->plan.before, aimed_->plan.unit, aimed_->plan.beforeReplyDelay};
    // If the awaited command does not come within this time, the reply goes out by itself. The
    // generation keeps a timer of an earlier plan from releasing the reply of a newer one.
    if (aimed_->plan.within.count() > 0) {
      Schedule(Clock::now() + aimed_->plan.within, [this, generation = aimed_->generation] {
        if (!aimed_ || !aimed_->held || aimed_->generation != generation) return;
        Reply(aimed_->address, aimed_->payload);
        aimed_.reset();
      });
    }
    return;
  }
  if (delayed_ && command == delayed_->command && (delayed_->unit == AnyUnit || delayed_->unit == address)) {
    Schedule(Clock::now() + delayed_->delay, [this, address, payload] { Reply(address, payload); });
    delayed_.reset();
    return;
  }
  Fault fault = Fault::None;
  if (auto it = faults_.find(command); it != faults_.end()) {
    // First after replies pass unharmed, then times replies are bent. With after 2 and times 1 the
    // third reply is bent and the entry is gone. A negative times is not counted down, so that
    // fault lasts until it is cleared. The fault is copied before the entry is erased.
    if (it->second.after > 0) {
      --it->second.after;
    } else {
      fault = it->second.fault;
      if (it->second.times > 0 && --it->second.times == 0) faults_.erase(it);
    }
  }
  // Only a poll (0x29) to the central unit itself is answered from a
  // delegate unit's address.
  const bool unitReply = address != 0 && command != 0x29;
  std::vector<BYTE> frame;
  switch (fault) {
    case Fault::None:
      // Only a unit's reply without a fault can be held back at random.
      if (unitReply && HoldUnitReply(address, payload)) return;
      Reply(address, payload);
      return;
    case Fault::DropReply:
      return;
    case Fault::LateReply:
      Schedule(Clock::now() + LateReplyDelay, [this, address, payload] { Reply(address, payload); });
      return;
    case Fault::WrongUnit:
      Reply(address + 1, payload);
      return;
    case Fault::LateUnitReply:
    case Fault::LateUnitAck:
      // The stray reply goes out ahead of the right one, from the unit with the lowest address, or
      // from 0x7F when there are no units.
      LateUnitReplyFrom(units_.empty() ? 0x7F : units_.begin()->first, fault == Fault::LateUnitAck);
      Reply(address, payload);
      return;
    case Fault::WrongType:
      // An acknowledgement gets the command's code as its type and any other reply becomes an
      // acknowledgement; the data behind it stays.
      payload[0] = payload[0] == Ack ? command : Ack;
      Reply(address, payload);
      return;
    case Fault::ShortReply: {
      // The type takes one place in the payload, so a size of need leaves need - 1 data bytes: for
      // 3, the type and two. At least the type remains.
      int need = cuframe::MinimumDataCount(payload[0], address);
      payload.resize(std::size_t(std::max(1, need)));  // one data byte less than needed
      Reply(address, payload);
      return;
    }
    case Fault::LineDrop:
      CloseLine();
      return;
    default:
      break;
  }
  // The faults below spoil the finished bytes, so the frame has to be encoded first.
  frame = cuframe::Encode(address, payload.data(), payload.size());
  switch (fault) {
    case Fault::BadChecksum:
      // Raised by one, with 0xFF wrapping to 0, so it differs from the right value in each case.
      frame.back() = BYTE(frame.back() + 1);
      SendBytes(frame, true);
      return;
    case Fault::BadLength:
      // One more than the protocol's largest length, written over the second byte of the frame.
      frame[1] = cuframe::MaxLength + 1;
      SendBytes(frame, true);
      return;
    case Fault::Noise:
      // The noise goes ahead of the intact frame and stays out of the log.
      SendBytes({0xFF, 0x00, 0x7E, 0x55, 0xAA, 0x13}, false);
      SendBytes(frame, true);
      return;
    case Fault::Truncated:
      // A frame of 7 bytes is cut to 3.
      frame.resize(frame.size() / 2);
      SendBytes(frame, true);
      return;
    case Fault::Flood:
      for (int i = 0; i < FloodCount; ++i) SendBytes(frame, true);
      return;
    default:
      return;
  }
}

void SimulatedCentralUnit::Reply(DWORD address, const std::vector<BYTE>& payload) {
  // With this setting an acknowledgement comes from address 0 even when the command went to a
  // unit; other replies keep their address.
  if (ackFromCentralUnit_ && !payload.empty() && payload[0] == Ack) address = 0;
  SendBytes(cuframe::Encode(address, payload.data(), payload.size()), true);
}

void SimulatedCentralUnit::LateUnitReplyFrom(DWORD unit, bool ack) {
  const DelegateUnit* u = FindUnit(unit);
  // An unknown unit reports vote 3.
  if (ack)
    Reply(unit, {Ack});
  else
    Reply(unit, {0x11, BYTE(u ? u->vote : 3)});
}

bool SimulatedCentralUnit::HoldUnitReply(DWORD address, const std::vector<BYTE>& payload) {
  // Draws 0 to 99 and holds the reply when the number is below the percentage: at 25 the draws 0
  // to 24 do so, at 100 every one. At 0 nothing is drawn.
  if (lateUnitPercent_ == 0 || std::uniform_int_distribution<int>(0, 99)(lateRandom_) >= lateUnitPercent_)
    return false;
  // The last field stays empty until the next command arrives; the reply's age is counted from
  // then.
  heldReplies_.push_back({address, payload, std::nullopt});
  return true;
}

void SimulatedCentralUnit::ReleaseHeldReplies(bool toCentralUnit) {
  const Clock::time_point now = Clock::now();
  // The first command after the hold starts the clock. A command to the central unit sends out the
  // replies still within LateUnitWindow, one to a delegate unit leaves them waiting, and older
  // ones are dropped unsent. Reply does not touch heldReplies_, so it can be called while the list
  // is being filtered.
  std::erase_if(heldReplies_, [&](HeldReply& held) {
    if (!held.overdue) held.overdue = now;
    if (now - *held.overdue > LateUnitWindow) return true;
    if (toCentralUnit) Reply(held.address, held.payload);
    return toCentralUnit;
  });
}

// ---------------------------------------------------------------- demo

void SimulatedCentralUnit::DemoStep() {
  // Switching the demo off ends the chain here, since the step that would schedule the next one is
  // not reached.
  if (!demo_) return;
  const Clock::time_point now = Clock::now();
  std::uniform_int_distribution<int> percent(0, 99);
  // Speakers end their own speeches: the microphone goes off and the
  // channel shows free at the next status poll.
  for (int n = 0; n < 3; ++n) {
    ChannelState& c = channels_[n];
    if (!c.busy || c.unit == 0) {
      speechUnit_[n] = 0;
      continue;
    }
    // A new speaker on the channel gets an end time, drawn once. The upper limit is raised to the
    // lower one if needed, because the distribution requires lo <= hi.
    if (speechUnit_[n] != c.unit) {
      speechUnit_[n] = c.unit;
      const auto lo = demoPace_.speechMin.count(), hi = std::max(lo, demoPace_.speechMax.count());
      speechEnd_[n] = now + std::chrono::milliseconds(std::uniform_int_distribution<long long>(lo, hi)(random_));
    } else if (now >= speechEnd_[n]) {
      c.unit = 0, c.busy = false, c.level = 0;
      speechUnit_[n] = 0;
    }
  }
  auto speaking = [&](DWORD id) {
    return std::any_of(std::begin(channels_), std::end(channels_), [&](const ChannelState& c) { return c.unit == id; });
  };
  // The pointers lead into units_ and are used within this step alone, with mutex_ held
  // throughout.
  std::vector<DelegateUnit*> present;
  for (auto& [id, u] : units_)
    if (u.present && !u.silent) present.push_back(&u);
  if (!present.empty()) {
    // The size - 1 relies on the list not being empty.
    std::uniform_int_distribution<std::size_t> pick(0, present.size() - 1);
    if (percent(random_) < demoPace_.requestPercent) {
      DelegateUnit* u = present[pick(random_)];
      // A unit has at most one demo request waiting and makes none while it holds a channel.
      bool waiting = std::any_of(requests_.begin(), requests_.end(),
                                 [&](const Request& r) { return r.unit == u->id; });
      if (!waiting && !speaking(u->id))
        requests_.push_back({u->id, BYTE(percent(random_) < 15 ? 1 : 0), u->battery});
    }
    for (DelegateUnit* u : present) {
      if (u->voteMode != 0 && u->vote == 0 && percent(random_) < 20) {
        // Gives votes 1 to 3: a draw of 0 becomes 1, and 5 becomes 3.
        u->vote = BYTE(1 + percent(random_) % 3);
        // Now and then a unit's reading fails once, so the operator has a
        // bad reading to resolve.
        if (percent(random_) < demoPace_.badReadingPercent) u->failedReads = 1;
      }
      // About one step in a hundred drains a unit by one, and not below 100.
      if (percent(random_) == 0 && u->battery > 100) --u->battery;
    }
  }
  std::uniform_int_distribution<int> level(40, 200);
  for (ChannelState& c : channels_) c.level = c.busy ? BYTE(level(random_)) : 0;
  Schedule(now + demoPace_.step, [this] { DemoStep(); });
}

// ---------------------------------------------------------------- settings

void SimulatedCentralUnit::SetPacing(bool pace9600) {
  std::lock_guard lock(mutex_);
  // Bytes already scheduled keep their times; the change applies to what comes after.
  pacing_ = pace9600;
}

void SimulatedCentralUnit::SetTurnaround(std::chrono::microseconds turnaround) {
  std::lock_guard lock(mutex_);
  turnaround_ = turnaround;
}

void SimulatedCentralUnit::SetFirmware(WORD cu, WORD du) {
  std::lock_guard lock(mutex_);
  cuFirmware_ = cu;
  duFirmware_ = du;
}

void SimulatedCentralUnit::SetSerialNumber(DWORD serial) {
  std::lock_guard lock(mutex_);
  serial_ = serial;
}

void SimulatedCentralUnit::SetGroup(BYTE readCode, std::vector<BYTE> data) {
  std::lock_guard lock(mutex_);
  groups_[GroupKey(readCode)] = std::move(data);
}

std::vector<BYTE> SimulatedCentralUnit::Group(BYTE readCode) const {
  std::lock_guard lock(mutex_);
  auto it = groups_.find(GroupKey(readCode));
  // Looked up with find, so that asking for an unknown group does not create it.
  return it == groups_.end() ? std::vector<BYTE>{} : it->second;
}

BYTE SimulatedCentralUnit::StoreByte(BYTE setCode) const {
  std::lock_guard lock(mutex_);
  auto it = storeBytes_.find(setCode);
  return it == storeBytes_.end() ? 0 : it->second;
}

void SimulatedCentralUnit::SetBufferState(WORD a, WORD b) {
  std::lock_guard lock(mutex_);
  bufferA_ = a;
  bufferB_ = b;
}

void SimulatedCentralUnit::SetChannelOpenDelay(std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  channelOpenDelay_ = delay;
}

void SimulatedCentralUnit::SetIgnoreUnitClose(bool ignore) {
  std::lock_guard lock(mutex_);
  ignoreUnitClose_ = ignore;
}

void SimulatedCentralUnit::SetChannelLevel(int channel, BYTE level) {
  std::lock_guard lock(mutex_);
  // Channels are numbered from 1 outside and from 0 in the array; a number out of range is
  // ignored.
  if (channel >= 1 && channel <= 3) channels_[channel - 1].level = level;
}

void SimulatedCentralUnit::SwitchOffMicrophone(int channel) {
  std::lock_guard lock(mutex_);
  // The stored level can stay, because the status reply gives 0 for a channel that is not busy.
  if (channel >= 1 && channel <= 3) channels_[channel - 1].unit = 0, channels_[channel - 1].busy = false;
}

void SimulatedCentralUnit::SetDataChannelLevel(BYTE level) {
  std::lock_guard lock(mutex_);
  dataChannelLevel_ = level;
}

void SimulatedCentralUnit::SetUnitTestDelay(std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  unitTestDelay_ = delay;
}

void SimulatedCentralUnit::AddUnit(const DelegateUnit& unit) {
  std::lock_guard lock(mutex_);
  // A unit with the same id is replaced, together with its vote and mode.
  units_[unit.id] = unit;
}

void SimulatedCentralUnit::AddUnits(int count, DWORD firstId, BYTE battery) {
  std::lock_guard lock(mutex_);
  for (int i = 0; i < count; ++i) {
    DelegateUnit u;
    u.id = firstId + DWORD(i);
    u.battery = battery;
    units_[u.id] = u;
  }
}

void SimulatedCentralUnit::SetUnitPresent(DWORD id, bool present) {
  std::lock_guard lock(mutex_);
  if (DelegateUnit* u = FindUnit(id)) u->present = present;
}

void SimulatedCentralUnit::SetUnitSilent(DWORD id, bool silent) {
  std::lock_guard lock(mutex_);
  if (DelegateUnit* u = FindUnit(id)) u->silent = silent;
}

void SimulatedCentralUnit::SetUnitBattery(DWORD id, BYTE battery) {
  std::lock_guard lock(mutex_);
  if (DelegateUnit* u = FindUnit(id)) u->battery = battery;
}

void SimulatedCentralUnit::PressVote(DWORD id, BYTE vote) {
  std::lock_guard lock(mutex_);
  // A press counts while voting is enabled on the unit. It replaces an earlier vote, and pressing
  // while voting is off has no effect.
  if (DelegateUnit* u = FindUnit(id); u && u->voteMode != 0) u->vote = vote;
}

std::optional<DelegateUnit> SimulatedCentralUnit::Unit(DWORD id) const {
  std::lock_guard lock(mutex_);
  auto it = units_.find(id);
  if (it == units_.end()) return std::nullopt;
  return it->second;
}

std::vector<DelegateUnit> SimulatedCentralUnit::Units() const {
  std::lock_guard lock(mutex_);
  std::vector<DelegateUnit> all;
  for (const auto& [id, u] : units_) all.push_back(u);
  return all;
}

void SimulatedCentralUnit::PushRequest(DWORD unit, BYTE kind, BYTE battery) {
  std::lock_guard lock(mutex_);
  // No wake-up is needed: the request waits for the next 0x29 poll. The unit need not be known.
  requests_.push_back({unit, kind, battery});
}

int SimulatedCentralUnit::RequestsWaiting() const {
  std::lock_guard lock(mutex_);
  return int(requests_.size());
}

void SimulatedCentralUnit::SetDemo(bool on, unsigned seed) {
  std::lock_guard lock(mutex_);
  bool was = demo_;
  demo_ = on;
  random_.seed(seed);
  // A demo that is already on just gets the new seed; scheduling another step would set a second
  // chain running beside the first.
  if (on && !was) Schedule(Clock::now(), [this] { DemoStep(); });
}

void SimulatedCentralUnit::SetDemoPace(const DemoPace& pace) {
  std::lock_guard lock(mutex_);
  demoPace_ = pace;
}

void SimulatedCentralUnit::InjectFault(BYTE command, Fault fault, int times, int after) {
  std::lock_guard lock(mutex_);
  // A times of 0 removes the fault instead of setting one that does not act.
  if (fault == Fault::None || times == 0)
    faults_.erase(command);
  else
    faults_[command] = {fault, times, std::max(after, 0)};
}

void SimulatedCentralUnit::ClearFaults() {
  std::lock_guard lock(mutex_);
  faults_.clear();
  aimed_.reset();
  delayed_.reset();
}

void SimulatedCentralUnit::HoldReply(BYTE command, BYTE before, DWORD unit) {
  AimedLateReply aimed;
  aimed.command = command;
  aimed.before = before;
  aimed.unit = unit;
  HoldReply(aimed);
}

void SimulatedCentralUnit::HoldReply(const AimedLateReply& aimed) {
  std::lock_guard lock(mutex_);
  // Replaces an earlier plan, and a reply that plan was still holding is lost. The new generation
  // number makes its timer ineffective.
  aimed_.emplace();
  aimed_->plan = aimed;
  aimed_->generation = ++aimedGeneration_;
}

void SimulatedCentralUnit::SetAcknowledgeFromCentralUnit(bool on) {
  std::lock_guard lock(mutex_);
  ackFromCentralUnit_ = on;
}

void SimulatedCentralUnit::SetLateUnitReplies(int percent, unsigned seed) {
  std::lock_guard lock(mutex_);
  lateUnitPercent_ = std::clamp(percent, 0, 100);
  lateRandom_.seed(seed);
  // At 0 the replies still held are dropped rather than sent.
  if (lateUnitPercent_ == 0) heldReplies_.clear();
}

void SimulatedCentralUnit::HoldInput(bool hold) {
  std::lock_guard lock(mutex_);
  holdInput_ = hold;
  // The thread may be asleep with the old choice of events, so it has to build its poll list anew.
  Wake();
}

std::uint64_t SimulatedCentralUnit::InputOverruns() const {
  std::lock_guard lock(mutex_);
  return inputOverruns_;
}

void SimulatedCentralUnit::DropLine() {
  std::lock_guard lock(mutex_);
  CloseLine();
  // Gets the thread out of a ppoll that still names the closed descriptor.
  Wake();
}

void SimulatedCentralUnit::SendRaw(std::vector<BYTE> bytes) {
  std::lock_guard lock(mutex_);
  // Not recorded in the log, even if the bytes form a whole frame.
  SendBytes(std::move(bytes), false);
}

void SimulatedCentralUnit::SendFrame(DWORD address, std::vector<BYTE> payload) {
  std::lock_guard lock(mutex_);
  // Bypasses Answer and Reply, so neither faults nor the setting for the acknowledgement's address
  // change the frame.
  SendBytes(cuframe::Encode(address, payload.data(), payload.size()), true);
}

bool SimulatedCentralUnit::Controlled() const {
  std::lock_guard lock(mutex_);
  return controlled_;
}

BYTE SimulatedCentralUnit::PowerOffFlag() const {
  std::lock_guard lock(mutex_);
  return powerOffFlag_;
}

bool SimulatedCentralUnit::UnitsSwitchedOff() const {
  std::lock_guard lock(mutex_);
  return unitsOff_;
}

bool SimulatedCentralUnit::VoteTimeRunning() const {
  std::lock_guard lock(mutex_);
  return voteTime_;
}

ChannelState SimulatedCentralUnit::Channel(int channel) const {
  std::lock_guard lock(mutex_);
  // A channel out of range gives a default state.
  if (channel < 1 || channel > 3) return {};
  return channels_[channel - 1];
}

std::vector<LoggedFrame> SimulatedCentralUnit::Log() const {
  std::lock_guard lock(mutex_);
  return log_;
}

void SimulatedCentralUnit::ClearLog() {
  std::lock_guard lock(mutex_);
  log_.clear();
}

std::vector<LoggedFrame> SimulatedCentralUnit::Received(BYTE command) const {
  std::lock_guard lock(mutex_);
  std::vector<LoggedFrame> frames;
  for (const LoggedFrame& f : log_)
    if (f.direction == LoggedFrame::ToUnit && f.valid && f.type == command) frames.push_back(f);
  return frames;
}

bool SimulatedCentralUnit::WaitForCommand(BYTE command, int count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // Counts what the log holds, including frames from before the call, so a count of 2 is met at
  // once if two are already there. Call ClearLog first to wait for new ones. The wait gives up
  // mutex_, without which Record could not add anything.
  return logChanged_.wait_for(lock, timeout, [&] {
    return std::count_if(log_.begin(), log_.end(), [&](const LoggedFrame& f) {
             return f.direction == LoggedFrame::ToUnit && f.valid && f.type == command;
           }) >= count;
  });
}

}  // namespace sim
