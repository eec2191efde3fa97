#pragma once
// The runtime's file input/output failure, for units that read and write
// their own text files.
#include "platform/runtime/system.h"

class EInOutError : public Exception {
public:
  using Exception::Exception;
};
