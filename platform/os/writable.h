#pragma once
// Whether this process may write a folder and files in it, as the system
// judges it: a read-only mount, missing rights, an immutable file. The mode
// bits alone do not tell: an administrator writes where they say no.
#include <vector>

#include "platform/runtime/system.h"

// True when new files can be made in `folder` and each of `files` (names in
// the folder) that exists can be written. Nothing is opened or made: a file
// another part of the process has open keeps its locks.
bool CanWriteFolder(const String& folder, const std::vector<String>& files = {});
