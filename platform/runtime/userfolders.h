#pragma once
// The user's own folders, as the desktop names them.
#include "platform/runtime/system.h"

// The user's application-data folder: $XDG_DATA_HOME when it is an absolute
// path, else ~/.local/share. The databases' root and the database engine's
// connection files both lie in it.
String UserAppDataFolder();
