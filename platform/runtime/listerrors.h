#pragma once
// The class library's list failures, for units with lists of their own:
// bad indexes and refused insertions.
#include "platform/runtime/system.h"

class EListError : public Exception {
public:
  using Exception::Exception;
};

class EStringListError : public Exception {
public:
  using Exception::Exception;
};

class EOutOfResources : public Exception {
public:
  using Exception::Exception;
};

// A header of a kind a list cannot take its columns from.
class EHeaderError : public Exception {
public:
  using Exception::Exception;
};
