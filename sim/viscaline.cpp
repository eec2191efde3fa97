/*
 * Runs the device's side of a pseudo-terminal on one thread. Run sleeps in poll until the program
 * writes, the eventfd is signalled or due_ comes, then calls the derived device's Bytes or Tick
 * under mutex_. Other threads change state under the same lock and use WakeLine to cut the sleep
 * short. Changes made in those calls are announced through changed_, on which WaitUntil waits.
 */
#include "sim/viscaline.h"
#include "sim/pty.h"

#include "engine/regstri.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace sim {

CameraLine::~CameraLine() { Stop(); }

// Calling it while running changes nothing and returns true. The new thread's first step waits for
// the lock held here, so it sees all fields set.
bool CameraLine::Start() {
  std::lock_guard lock(mutex_);
  if (running_) return true;
  PtyEnds ends;
  if (!OpenRawPty(ends, error_)) return false;
  master_ = ends.master;
  slave_ = ends.slave;
  slavePath_ = ends.slavePath;
  wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  running_ = true;
  thread_ = std::thread([this] { Run(); });
  return true;
}

// The lock is released before the join because Run needs it to see running_ cleared; calling this
// with the lock held would deadlock. Descriptors are closed only after the join, when Run can no
// longer use them.
void CameraLine::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (!running_) return;
    running_ = false;
  }
  WakeLine();
  if (thread_.joinable()) thread_.join();
  std::lock_guard lock(mutex_);
  for (int* fd : {&master_, &slave_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  const int wake = wake_.exchange(-1);
  if (wake >= 0) ::close(wake);
}

std::string CameraLine::SlavePath() const {
  std::lock_guard lock(mutex_);
  return slavePath_;
}

std::string CameraLine::Error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

void CameraLine::HoldInput(bool hold) {
  {
    std::lock_guard lock(mutex_);
    hold_ = hold;
  }
  WakeLine();
}

void CameraLine::SendRaw(std::vector<BYTE> bytes) {
  std::lock_guard lock(mutex_);
  Send(bytes);
}

ObservedLine CameraLine::Line() const {
  std::lock_guard lock(mutex_);
  return LineLocked();
}

// All zeros means the line is not open or could not be read; a speed outside the table gives -1.
ObservedLine CameraLine::LineLocked() const {
  ObservedLine line;
  termios tio{};
  if (master_ < 0 || tcgetattr(master_, &tio) != 0) return line;
  switch (cfgetospeed(&tio)) {
    case B600: line.BaudRate = 600; break;
    case B1200: line.BaudRate = 1200; break;
    case B2400: line.BaudRate = 2400; break;
    case B4800: line.BaudRate = 4800; break;
    case B9600: line.BaudRate = 9600; break;
    case B19200: line.BaudRate = 19200; break;
    case B38400: line.BaudRate = 38400; break;
    default: line.BaudRate = -1;
  }
  line.StopBits = (tio.c_cflag & CSTOPB) ? 2 : 1;
  return line;
}

// done() must read fields directly: a public getter would try to lock mutex_ a second time.
bool CameraLine::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, done);
}

void CameraLine::Send(const std::vector<BYTE>& bytes) {
  std::size_t at = 0;
  // The line's buffer holds kilobytes; a device answer is a few bytes.
  while (master_ >= 0 && at < bytes.size()) {
    // A write may take only part of the bytes, so the loop goes on from `at`; a full buffer is
    // waited out in 5 ms steps, and other errors drop the rest.
    ssize_t n = ::write(master_, bytes.data() + at, bytes.size() - at);
    if (n > 0) {
      at += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      return;
    } else {
      pollfd p{master_, POLLOUT, 0};
      ::poll(&p, 1, 5);
    }
  }
}

void CameraLine::WakeLine() {
  const int fd = wake_.load();
  if (fd >= 0) {
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(fd, &one, sizeof one);
  }
}

void CameraLine::Run() {
  for (;;) {
    int timeout = 50;
    bool reading;
    int master, wake;
    {
      std::lock_guard lock(mutex_);
      if (!running_) return;
      const auto now = CameraClock::now();
      if (due_ <= now) {
        // Cleared before Tick so that a time Tick sets itself survives.
        due_ = CameraClock::time_point::max();
        Tick(now);
        changed_.notify_all();
      }
      if (due_ != CameraClock::time_point::max()) {
        // The cast cuts fractions off, so one is added: 2.7 ms left becomes 3, and poll does not
        // wake just short of the due time. Waits stay capped at 50 ms.
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due_ - now).count() + 1;
        if (wait < timeout) timeout = static_cast<int>(wait < 0 ? 0 : wait);
      }
      reading = !hold_;
      master = master_;
      wake = wake_;
    }
    // Poll runs without the lock, on copies of the descriptors, so other threads are not held up.
    // With input held, no POLLIN is asked for and the program's bytes stay in the terminal's
    // buffer.
    pollfd fds[2] = {{master, static_cast<short>(reading ? POLLIN : 0), 0}, {wake, POLLIN, 0}};
    ::poll(fds, 2, timeout);
    if (fds[1].revents & POLLIN) {
      std::uint64_t v;
      // Reading resets the eventfd's counter, so several wakes count as one; left unread, it would
      // make every later poll return at once.
      [[maybe_unused]] ssize_t n = ::read(wake, &v, sizeof v);
    }
    if (!reading) continue;
    if (fds[0].revents & POLLHUP) {
      // The program closed its side: nothing to read until it opens again.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    if (fds[0].revents & POLLIN) {
      BYTE buffer[256];
      ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n > 0) {
        std::lock_guard lock(mutex_);
        Bytes(buffer, static_cast<int>(n));
        changed_.notify_all();
      }
    }
  }
}

// Threads inherit the mask of the thread that creates them, hence the call before any is started.
sigset_t BlockStopSignals() {
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  return stop;
}

bool NameCameraPort(const std::string& device, int port) {
  if (!OpenSettingsRegistry()) return false;
  // Port 0 or below means the configured camera port, or 2 when the settings have none.
  if (port <= 0) port = ReadRegistryInteger(regstri::CameraCommunicationRS232Port, 2);
  SettingsRegistry->WriteString(regstri::ComPortDevicePrefix + std::to_string(port) + "Device", device);
  CloseSettingsRegistry();
  return true;
}

}  // namespace sim
