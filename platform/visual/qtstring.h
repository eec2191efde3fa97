#pragma once
// The layer's String (UTF-8) as the toolkit's string and back (platform use
// only).
#include <QString>

#include "platform/runtime/system.h"

// A window's text ends at its first NUL, as a native window's does, so the
// toolkit's string stops there too.
inline QString ToQString(const String& s) { return QString::fromUtf8(s.c_str()); }
inline String FromQString(const QString& s) { return s.toUtf8().toStdString(); }
