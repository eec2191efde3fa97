/*
 * Answers the start checks' questions about system version, language and display, takes an flock
 * on a named file, and turns SIGTERM and SIGINT into a handler call on the main thread. A signal
 * travels in two steps: OnSignal writes one byte to a socket pair, and the notifier on the other
 * end drains it from the event loop and runs the handler. EndSessionPending polls the same socket
 * without reading, so a waiting request stays there for the notifier. The socket pair, notifier
 * and handler are shared by these functions without a lock, which is why they belong to the main
 * thread.
 */
#include "platform/os/session.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSocketNotifier>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

std::function<void(OSVERSIONINFOA&)> GetVersionHook;
std::function<WORD()> UserLanguageHook;
std::function<int(const String& file)> SingleInstanceLockHook;

bool GetVersionExA(OSVERSIONINFOA& info) {
  info.dwPlatformId = VER_PLATFORM_WIN32_NT;
  info.dwMajorVersion = 6;
  info.dwMinorVersion = 1;
  info.dwBuildNumber = 7601;
  // The hook runs after the fields are filled, so it can change one of them and leave the rest.
  if (GetVersionHook) GetVersionHook(info);
  return true;
}

WORD GetUserDefaultLangID() {
  if (UserLanguageHook) return UserLanguageHook();
  // Primary language ids of the locale's languages; sublanguage 1.
  struct Entry {
    QLocale::Language language;
    WORD id;
  };
  static const Entry table[] = {
      {QLocale::Arabic, 0x01},  {QLocale::Bulgarian, 0x02}, {QLocale::Catalan, 0x03},
      {QLocale::Chinese, 0x04}, {QLocale::Czech, 0x05},     {QLocale::Danish, 0x06},
      {QLocale::German, 0x07},  {QLocale::Greek, 0x08},     {QLocale::English, 0x09},
      {QLocale::Spanish, 0x0A}, {QLocale::Finnish, 0x0B},   {QLocale::French, 0x0C},
      {QLocale::Hebrew, 0x0D},  {QLocale::Hungarian, 0x0E}, {QLocale::Icelandic, 0x0F},
      {QLocale::Italian, 0x10}, {QLocale::Japanese, 0x11},  {QLocale::Korean, 0x12},
      {QLocale::Dutch, 0x13},   {QLocale::NorwegianBokmal, 0x14}, {QLocale::Polish, 0x15},
      {QLocale::Portuguese, 0x16}, {QLocale::Romanian, 0x18}, {QLocale::Russian, 0x19},
      {QLocale::Croatian, 0x1A}, {QLocale::Slovak, 0x1B},   {QLocale::Albanian, 0x1C},
      {QLocale::Swedish, 0x1D}, {QLocale::Thai, 0x1E},      {QLocale::Turkish, 0x1F},
      {QLocale::Indonesian, 0x21}, {QLocale::Slovenian, 0x24}, {QLocale::Estonian, 0x25},
      {QLocale::Latvian, 0x26}, {QLocale::Lithuanian, 0x27}, {QLocale::Vietnamese, 0x2A},
      {QLocale::Basque, 0x2D},
  };
  const QLocale::Language language = QLocale::system().language();
  // The id is the primary language with sublanguage 1 in bits 10 and up: Swedish, 0x1D, gives
  // 0x041D. A language that is not in the table is answered as 0x0409, US English.
  for (const Entry& e : table)
    if (e.language == language) return static_cast<WORD>(0x0400 | e.id);
  return 0x0409;
}

String TSingleInstanceLock::LockFileName(const String& title) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path dir;
  if (config && *config)
    dir = config;
  else if (const char* home = std::getenv("HOME"))
    dir = std::filesystem::path(home) / ".config";
  else
    dir = "/tmp";
  dir /= "Vorlan";
  String name;
  // Separators would turn the title into a path, so "A/B" locks "A_B.lock"; titles that differ
  // only there share one lock.
  for (char c : title) name += (c == '/' || c == '\\') ? '_' : c;
  return (dir / (name + ".lock")).string();
}

bool TSingleInstanceLock::Claim(const String& title) { return ClaimFile(LockFileName(title)); }

bool TSingleInstanceLock::ClaimFile(const String& file) {
  // An earlier lock is dropped first, so this object holds nothing if the new claim is refused,
  // even for the same file.
  Release();
  unlockable_ = 0;
  lockRefused_ = false;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // Kept because the second open overwrites errno; the reason reported is why the file could not
  // be made.
  const int notMade = fd < 0 ? errno : 0;
  // A folder the program may not write still holds the lock an earlier run
  // made; an flock needs no write access.
  if (fd < 0) fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // No place for a lock: nothing to refuse by, and the caller is told.
    unlockable_ = notMade != 0 ? notMade : errno;
    return true;
  }
  // The system drops an flock with its process, so a crashed run leaves no
  // lock behind.
  int refused = SingleInstanceLockHook ? SingleInstanceLockHook(file) : 0;
  // LOCK_NB makes a held lock answer EWOULDBLOCK at once instead of waiting for its holder to end.
  if (refused == 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) refused = errno;
  if (refused != 0) {
    ::close(fd);
    if (refused == EWOULDBLOCK) return false;
    // A file system without locks refuses nobody; the caller is told.
    unlockable_ = refused;
    lockRefused_ = true;
    return true;
  }
  // The lock lives as long as this descriptor, so it stays open until Release.
  fd_ = fd;
  return true;
}

// Does nothing without a lock, which ClaimFile and the destructor rely on. The file itself stays
// on disk for the next claim.
void TSingleInstanceLock::Release() {
  if (fd_ < 0) return;
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

namespace {
int signalPipe[2] = {-1, -1};
QSocketNotifier* notifier = nullptr;
std::function<void()> endSessionHandler;
bool handlerRunning = false;

void OnSignal(int) {
  const char byte = 1;
  // Only async-signal-safe work here: the main thread reads the byte.
  [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &byte, 1);
}
}  // namespace

void SetEndSessionHandler(std::function<void()> handler) {
  // An empty handler restores the default signal actions but keeps the socket pair and notifier
  // for a later installation.
  endSessionHandler = std::move(handler);
  if (!endSessionHandler) {
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    return;
  }
  // Made once, and before the signal actions are installed, so that OnSignal has a socket to write
  // to. If the pair cannot be made, the signal actions are left as they were.
  if (signalPipe[0] < 0) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
    ::fcntl(signalPipe[0], F_SETFL, O_NONBLOCK);
    ::fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
    notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
      auto drain = [] {
        char buffer[16];
        while (::read(signalPipe[0], buffer, sizeof buffer) > 0) {
        }
      };
      drain();
      // A handler that runs its own event loop can bring the notifier back in here; the flag stops
      // a second, nested run.
      if (handlerRunning || !endSessionHandler) return;
      handlerRunning = true;
      endSessionHandler();
      // Requests that came while it ran are the same request.
      drain();
      handlerRunning = false;
    });
  }
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
}

bool EndSessionPending() {
  if (signalPipe[0] < 0 || !endSessionHandler) return false;
  pollfd p{signalPipe[0], POLLIN, 0};
  // The zero time-out makes this a plain question that returns at once.
  return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

// Judges by the environment alone and connects to nothing; a variable that is set but empty counts
// as not set.
bool DisplayAvailable() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform) return true;  // the caller chose one (offscreen, xcb, wayland)
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}
