/*
 * Finds the device behind a port number and drives its serial line through termios on a
 * non-blocking descriptor. OpenDevice locks the device, publishes its descriptor in the atomic fd_
 * and sets the line; the other calls on an open port load fd_ and take -1 as closed. Read and
 * Write return at once, so a caller sleeps in Wait, which polls the line together with an eventfd
 * that Wake writes to. All three report a vanished device to MarkLost, and the reason stays in
 * lost_ until the next OpenDevice.
 */
#include "platform/os/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/os/registry.h"
#include "platform/runtime/syserror.h"

namespace {

// Gives 0 for a rate outside the list. SetLine must refuse that before termios sees it, where a
// speed of 0 is B0 and means hang up.
speed_t SpeedOf(int baud) {
  switch (baud) {
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return 0;
  }
}

// Unix 98 pseudo-terminal slaves: no line, so no character framing either.
bool IsPseudoTerminal(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) >= 136 && major(st.st_rdev) <= 143;
}

// "What could not be done with the device: the system's reason".
String ErrnoText(const char* what, const String& device) {
  // Taken before the string work, which may itself change errno. The text must contain %s, or
  // replace throws.
  const int e = errno;
  String text = what;
  text.replace(text.find("%s"), 2, device);
  return text + ": " + SystemErrorText(e);
}

}  // namespace

// The eventfd lives as long as the object, not the open port, so Wake works across Close and a new
// open. It is non-blocking so that Wait can drain it without getting stuck.
TSerialPort::TSerialPort() { wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

TSerialPort::~TSerialPort() {
  Close();
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

String TSerialPort::DeviceSettingName(int portNumber) { return Format("ComPort%dDevice", portNumber); }

namespace {

// A kernel tty name split as prefix and number, for number order ("ttyS2"
// before "ttyS10"); -1 when it has no number.
std::pair<String, long> NameAndNumber(const String& name) {
  std::size_t digits = name.size();
  while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
  // More than nine digits count as no number, which keeps stol within a 32-bit long.
  if (digits == name.size() || name.size() - digits > 9) return {name, -1};
  return {name.substr(0, digits), std::stol(name.substr(digits))};
}

// 8250 ports the kernel made without finding a UART report type 0.
bool HasUart(const std::filesystem::path& ttyClassRoot, const String& name) {
  // Only a type that reads as 0 rules a port out; a missing or unreadable file leaves it in the
  // list.
  std::ifstream type(ttyClassRoot / name / "type");
  int t = -1;
  return !(type >> t) || t != 0;
}

}  // namespace

// Lists the by-id links first, in text order, then the kernel names. One adapter can appear under
// both. A missing by-id directory only sets ec and gives no entries.
std::vector<String> TSerialPort::SystemDevices(const String& devRoot, const String& ttyClassRoot) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<String> byId;
  for (const auto& e : fs::directory_iterator(fs::path(devRoot) / "serial" / "by-id", ec))
    byId.push_back(e.path().string());
  std::sort(byId.begin(), byId.end());
  std::vector<String> kernel;
  for (const auto& e : fs::directory_iterator(fs::path(devRoot), ec)) {
    const String name = e.path().filename().string();
    const auto [prefix, number] = NameAndNumber(name);
    if (number < 0 || (prefix != "ttyS" && prefix != "ttyUSB" && prefix != "ttyACM")) continue;
    if (prefix == "ttyS" && !HasUart(ttyClassRoot, name)) continue;
    kernel.push_back(name);
  }
  // Pairs compare by prefix and then by number: ttyACM0, ttyS2, ttyS10, ttyUSB0.
  std::sort(kernel.begin(), kernel.end(),
            [](const String& a, const String& b) { return NameAndNumber(a) < NameAndNumber(b); });
  for (const String& name : kernel) byId.push_back((fs::path(devRoot) / name).string());
  return byId;
}

String TSerialPort::DeviceOfPort(int portNumber, const TRegistry* settings) {
  String name = DeviceSettingName(portNumber);
  // The kind is checked first because ReadString raises for a missing value or an integer. No
  // settings, a closed key and an empty text all end in the default below, where port 1 is
  // /dev/ttyS0.
  if (settings && settings->KeyOpen() && settings->GetDataType(name) == rdString) {
    String device = settings->ReadString(name);
    if (!device.empty()) return device;
  }
  return Format("/dev/ttyS%d", portNumber - 1);
}

bool TSerialPort::Open(int portNumber, const TRegistry* settings, const TLineSettings& line) {
  if (portNumber < 1) {
    // A refused number closes the current port too, as OpenDevice would, so a failed Open does not
    // leave the former device in use.
    Close();
    error_ = Format("Serieport %d finns inte", portNumber);
    return false;
  }
  return OpenDevice(DeviceOfPort(portNumber, settings), line);
}

// Works on a descriptor of its own and leaves fd_, error_ and the line settings alone. A port this
// object holds open also answers no, since a second open of the device conflicts with the first
// one's flock.
bool TSerialPort::Probe(int portNumber, const TRegistry* settings) {
  if (portNumber < 1) return false;
  const String device = DeviceOfPort(portNumber, settings);
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  termios tio{};
  bool usable = fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && isatty(fd);
  // The same lock an open port holds: a port in use answers no.
  if (usable && flock(fd, LOCK_EX | LOCK_NB) != 0) usable = false;
  else if (usable) {
    usable = tcgetattr(fd, &tio) == 0;
    flock(fd, LOCK_UN);
  }
  ::close(fd);
  return usable;
}

bool TSerialPort::OpenDevice(const String& device, const TLineSettings& line) {
  Close();
  // Close keeps the reason so that it can still be asked for afterwards; a new device must not
  // inherit it.
  lost_.store(0, std::memory_order_release);
  device_ = device;
  error_.clear();
  // O_NONBLOCK keeps the open from waiting for carrier, O_NOCTTY keeps the line from becoming the
  // controlling terminal, and O_CLOEXEC keeps started programs from inheriting the descriptor and
  // its lock.
  int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error_ = ErrnoText("Serieporten %s kunde inte öppnas", device);
    return false;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || !isatty(fd)) {
    error_ = Format("%s är ingen serieport", device.c_str());
    ::close(fd);
    return false;
  }
  // TIOCEXCL keeps other users out but does not bind root; the lock does.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    error_ = Format("Serieporten %s används av ett annat program", device.c_str());
    ::close(fd);
    return false;
  }
  if (ioctl(fd, TIOCEXCL) != 0) {
    error_ = ErrnoText("Serieporten %s kunde inte tas i bruk", device);
    ::close(fd);
    return false;
  }
  // Must come before SetLine, SetDTR, SetRTS and Purge, which take the descriptor from fd_. From
  // here on a failure is undone by Close, not by closing fd directly.
  fd_.store(fd, std::memory_order_release);
  if (!SetLine(line)) {
    String why = error_;
    Close();
    error_ = why;
    return false;
  }
  SetDTR(false);
  SetRTS(false);
  Purge(true, true);
  return true;
}

void TSerialPort::Close() {
  // The exchange hands the descriptor to one caller only, so two calls at once cannot close the
  // same number twice.
  int fd = fd_.exchange(-1, std::memory_order_acq_rel);
  if (fd < 0) return;
  // Exclusive mode belongs to the terminal, not to the descriptor, and could outlast this close
  // while another descriptor holds the device open.
  ioctl(fd, TIOCNXCL);
  flock(fd, LOCK_UN);
  ::close(fd);
}

bool TSerialPort::SetLine(const TLineSettings& line) {
  int fd = fd_.load(std::memory_order_acquire);
  if (fd < 0) {
    error_ = "Serieporten är inte öppen";
    return false;
  }
  speed_t speed = SpeedOf(line.BaudRate);
  // Checked before the line is touched, so refused settings leave an open port running as it was.
  if (speed == 0 || (line.DataBits != 7 && line.DataBits != 8) ||
      (line.StopBits != 1 && line.StopBits != 2)) {
    error_ = Format("Linjeinställningarna stöds inte: %d baud, %d databitar, %d stoppbitar", line.BaudRate, line.DataBits,
                    line.StopBits);
    return false;
  }
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) {
    error_ = ErrnoText("Inställningarna för serieporten %s kunde inte läsas", device_);
    return false;
  }
  // Has to come first: it sets 8 data bits and clears parity, which would undo the choices below.
  cfmakeraw(&tio);
  tio.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK | ISTRIP | IGNBRK | BRKINT | PARMRK);
  tio.c_iflag |= IGNPAR;
  // Without CRTSCTS the driver leaves RTS to SetRTS, and without HUPCL the last close does not
  // drop the modem lines. CLOCAL below makes the line ignore carrier.
  tio.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CRTSCTS | HUPCL);
  tio.c_cflag |= CREAD | CLOCAL | (line.DataBits == 7 ? CS7 : CS8);
  if (line.StopBits == 2) tio.c_cflag |= CSTOPB;
  // A parity other than None or Odd comes out as even: 7 data bits with even parity is CS7 and
  // PARENB without PARODD.
  if (line.Parity != TParity::None) tio.c_cflag |= PARENB;
  if (line.Parity == TParity::Odd) tio.c_cflag |= PARODD;
  // Reads return at once with whatever is there.
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  cfsetispeed(&tio, speed);
  cfsetospeed(&tio, speed);
  int set = tcsetattr(fd, TCSANOW, &tio);
  // Only a pseudo-terminal gets a second try; a real line answering EINVAL fails rather than run
  // with other framing than asked for.
  if (set != 0 && errno == EINVAL && IsPseudoTerminal(fd)) {
    // A pseudo-terminal takes only 8 bits without parity; the rest does not
    // matter on it.
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD);
    tio.c_cflag |= CS8;
    set = tcsetattr(fd, TCSANOW, &tio);
  }
  if (set != 0) {
    error_ = ErrnoText("Serieporten %s kunde inte ställas in", device_);
    return false;
  }
  return true;
}

bool TSerialPort::Purge(bool output, bool input) {
  int fd = fd_.load(std::memory_order_acquire);
  if (fd < 0) return false;
  bool ok = true;
  // The flush stands before "&& ok" so that the input is still flushed when the output flush
  // fails.
  if (output) ok = tcflush(fd, TCOFLUSH) == 0 && ok;
  if (input) ok = tcflush(fd, TCIFLUSH) == 0 && ok;
  return ok;
}

void TSerialPort::SetDTR(bool on) {
  int fd = fd_.load(std::memory_order_acquire);
  int bit = TIOCM_DTR;
  // Changes this one modem line and leaves the others as they are. The result is dropped, so a
  // device without modem lines, such as a pseudo-terminal, can still be opened.
  if (fd >= 0) (void)ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bit);
}

void TSerialPort::SetRTS(bool on) {
  int fd = fd_.load(std::memory_order_acquire);
  int bit = TIOCM_RTS;
  if (fd >= 0) (void)ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bit);
}

// Gives the number of bytes read, 0 when nothing is there now, and -1 when the port is closed or
// the read failed.
int TSerialPort::Read(BYTE* buffer, int size) {
  int fd = fd_.load(std::memory_order_acquire);
  if (fd < 0) return -1;
  for (;;) {
    ssize_t n = ::read(fd, buffer, size_t(size));
    if (n > 0) return int(n);
    if (n == 0) return 0;  // VMIN 0: nothing there
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    MarkLost(errno);
    return -1;
  }
}

namespace {
// What a read or write gives once the device behind the descriptor is gone.
bool DeviceGone(int e) { return e == EIO || e == ENXIO || e == ENODEV || e == EPIPE; }
}  // namespace

void TSerialPort::MarkLost(int why) {
  if (why != HangupLost && !DeviceGone(why)) return;
  // The system's own reason says more than the hang-up seen before it.
  int seen = lost_.load(std::memory_order_acquire);
  // The exchange reloads seen when it fails, so the test runs again on the current value. From 0 a
  // hang-up is stored, a later EIO replaces it, and after that neither ENXIO nor another hang-up
  // changes anything.
  while ((seen == 0 || (seen == HangupLost && why != HangupLost)) &&
         !lost_.compare_exchange_weak(seen, why, std::memory_order_acq_rel)) {
  }
}

String TSerialPort::LostReason() const {
  const int why = lost_.load(std::memory_order_acquire);
  if (why == 0) return {};
  if (why == HangupLost) return "linjen lades på, enheten är bortkopplad";
  return SystemErrorText(why);
}

// May take fewer bytes than count, or 0 when the output queue is full; the caller sends the rest,
// after a Wait for writable.
int TSerialPort::Write(const BYTE* bytes, int count) {
  int fd = fd_.load(std::memory_order_acquire);
  if (fd < 0) return -1;
  for (;;) {
    ssize_t n = ::write(fd, bytes, size_t(count));
    if (n >= 0) return int(n);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    MarkLost(errno);
    return -1;
  }
}

// Gives 0 on timeout or a failed poll; a negative timeout waits without limit. With neither
// readable nor writable asked for, the line is not polled and a hang-up goes unseen.
int TSerialPort::Wait(bool readable, bool writable, int timeoutMs) {
  pollfd fds[2];
  int n = 0;
  fds[n++] = {wakeFd_, POLLIN, 0};
  int fd = fd_.load(std::memory_order_acquire);
  if (fd >= 0 && (readable || writable)) {
    short events = short((readable ? POLLIN : 0) | (writable ? POLLOUT : 0));
    fds[n++] = {fd, events, 0};
  }
  int r;
  do {
    r = ::poll(fds, nfds_t(n), timeoutMs);
  } while (r < 0 && errno == EINTR);
  if (r <= 0) return 0;
  int flags = 0;
  if (fds[0].revents & POLLIN) {
    std::uint64_t count;
    // Reading resets the counter, so several calls of Wake before this point give one wfWoken.
    while (::read(wakeFd_, &count, sizeof count) > 0) {
    }
    flags |= wfWoken;
  }
  if (n > 1) {
    short re = fds[1].revents;
    if (re & (POLLHUP | POLLERR | POLLNVAL)) {
      flags |= wfHangup;
      // A descriptor closed under the wait is no hang-up of the line.
      if (!(re & POLLNVAL) && fd_.load(std::memory_order_acquire) == fd) MarkLost(HangupLost);
    }
    // Set beside wfHangup when both hold, so a caller can still fetch bytes that arrived before
    // the line went.
    if (re & POLLIN) flags |= wfReadable;
    if (re & POLLOUT) flags |= wfWritable;
  }
  return flags;
}

// A call made before Wait is not lost: the counter stays above zero and the next poll returns at
// once. A write refused because the counter is full changes nothing, since a wake is then already
// pending.
void TSerialPort::Wake() {
  std::uint64_t one = 1;
  ssize_t r = ::write(wakeFd_, &one, sizeof one);
  (void)r;
}
