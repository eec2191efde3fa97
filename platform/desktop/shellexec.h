#pragma once
// The shell's "Open" verb: a document, folder or web address handed to the
// desktop's handler for it.
#include <functional>

#include "platform/runtime/system.h"

// True when a handler took the target. A local path that does not exist is
// refused without asking the desktop, as the shell refuses a missing file.
bool ShellOpen(const String& Target);

// Lets the operator choose the program that opens the target: the desktop's
// chooser of applications (its portal's "open with", asked without
// waiting for the choice). True when the request went out; false for a
// target ShellOpen refuses and when the desktop offers no chooser.
bool ShellOpenWith(const String& Target);

namespace shell::testing {
// Replace the desktop's handler and its chooser (tests); an empty function
// restores each. Both see the target as an address (file:// for a path).
void SetOpener(std::function<bool(const String& Target)> opener);
void SetChooser(std::function<bool(const String& Target)> chooser);
}  // namespace shell::testing
