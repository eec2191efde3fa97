/*
 * Upper-cases UTF-8 text through Qt by the default locale's rules.
 */
#include "platform/runtime/textcase.h"

#include <QLocale>
#include <QString>

String AnsiUpperCase(const String& s) {
  return QLocale().toUpper(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()))).toStdString();
}
