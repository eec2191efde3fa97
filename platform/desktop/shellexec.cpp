#include "platform/desktop/shellexec.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#ifdef VR_HAVE_QT_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QVariantMap>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {
std::function<bool(const String&)>& Opener() {
  static std::function<bool(const String&)> opener;
  return opener;
}
std::function<bool(const String&)>& Chooser() {
  static std::function<bool(const String&)> chooser;
  return chooser;
}

// A target with a scheme ("http:", "mailto:") is an address; a one-letter
// scheme is a drive, so the rest are paths.
bool IsAddress(const QString& t) {
  const int colon = t.indexOf(':');
  if (colon <= 1) return false;
  for (int i = 0; i < colon; ++i)
    if (!t.at(i).isLetterOrNumber() && t.at(i) != '+' && t.at(i) != '-' && t.at(i) != '.') return false;
  return true;
}

// The target as the desktop takes it; invalid for a blank target or a path
// that does not exist.
QUrl TargetUrl(const String& Target) {
  const QString t = QString::fromUtf8(Target.c_str()).trimmed();
  if (t.isEmpty()) return {};
  if (IsAddress(t)) return QUrl(t);
  if (t.startsWith("www.", Qt::CaseInsensitive)) return QUrl::fromUserInput(t);
  if (!QFileInfo::exists(t)) return {};
  return QUrl::fromLocalFile(QFileInfo(t).absoluteFilePath());
}

#ifdef VR_HAVE_QT_DBUS
// The desktop portal's "open with": a file goes as an open descriptor, an
// address as itself; "ask" has the portal show its chooser.
bool PortalOpenWith(const QUrl& url) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  const bool file = url.isLocalFile();
  QDBusMessage m = QDBusMessage::createMethodCall("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                                  "org.freedesktop.portal.OpenURI", file ? "OpenFile" : "OpenURI");
  QVariantMap options;
  options.insert("ask", true);
  if (file) {
    const int fd = ::open(QFile::encodeName(url.toLocalFile()).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // The descriptor object keeps its own copy.
    QDBusUnixFileDescriptor descriptor(fd);
    ::close(fd);
    m << QString() << QVariant::fromValue(descriptor) << options;
  } else {
    m << QString() << url.toString() << options;
  }
  return bus.send(m);
}
#endif
}  // namespace

bool ShellOpen(const String& Target) {
  const QUrl url = TargetUrl(Target);
  if (!url.isValid()) return false;
  if (Opener()) return Opener()(url.toString().toStdString());
  return QDesktopServices::openUrl(url);
}

bool ShellOpenWith(const String& Target) {
  const QUrl url = TargetUrl(Target);
  if (!url.isValid()) return false;
  if (Chooser()) return Chooser()(url.toString().toStdString());
#ifdef VR_HAVE_QT_DBUS
  return PortalOpenWith(url);
#else
  return false;
#endif
}

namespace shell::testing {
void SetOpener(std::function<bool(const String&)> opener) { Opener() = std::move(opener); }
void SetChooser(std::function<bool(const String&)> chooser) { Chooser() = std::move(chooser); }
}  // namespace shell::testing
