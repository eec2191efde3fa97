#include "platform/desktop/shellexec.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {
std::function<bool(const String&)>& Opener() {
  static std::function<bool(const String&)> opener;
  return opener;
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
}  // namespace

bool ShellOpen(const String& Target) {
  const QString t = QString::fromUtf8(Target.c_str()).trimmed();
  if (t.isEmpty()) return false;
  QUrl url;
  if (IsAddress(t)) {
    url = QUrl(t);
  } else if (t.startsWith("www.", Qt::CaseInsensitive)) {
    url = QUrl::fromUserInput(t);
  } else {
    if (!QFileInfo::exists(t)) return false;
    url = QUrl::fromLocalFile(QFileInfo(t).absoluteFilePath());
  }
  if (!url.isValid()) return false;
  if (Opener()) return Opener()(url.toString().toStdString());
  return QDesktopServices::openUrl(url);
}

namespace shell::testing {
void SetOpener(std::function<bool(const String&)> opener) { Opener() = std::move(opener); }
}  // namespace shell::testing
