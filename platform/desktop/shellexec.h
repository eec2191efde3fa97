#pragma once
// The shell's "Open" verb: a document, folder or web address handed to the
// desktop's handler for it.
#include <functional>

#include "platform/runtime/system.h"

// True when a handler took the target. A local path that does not exist is
// refused without asking the desktop, as the shell refuses a missing file.
bool ShellOpen(const String& Target);

namespace shell::testing {
// Replaces the desktop's handler (tests); an empty function restores it.
void SetOpener(std::function<bool(const String& Target)> opener);
}  // namespace shell::testing
