#pragma once
// Paths of one file system moved or swapped in a single step each, put on
// disk before the call returns.
#include "platform/runtime/classes.h"

// Swaps what `a` and `b` name (files or folders, both present) and puts the
// swap on disk before it returns: after a crash each name holds either what
// it held or what the other held, never nothing. False with the reason in
// `error`; then neither name has changed.
bool ExchangePaths(const String& a, const String& b, String* error);

// Gives a file or folder a new name, replacing a file (or an empty folder)
// of that name: after a crash the path is under one name or the other.
// False with the reason in `error`.
bool RenamePath(const String& from, const String& to, String* error);
