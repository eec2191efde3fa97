#pragma once
// The runtime's floating-point faults: arithmetic that the hardware would
// trap (division by zero, an invalid operation, a result out of range).
#include "platform/runtime/system.h"

class EMathError : public Exception {
public:
  using Exception::Exception;
};
class EZeroDivide : public EMathError {
public:
  EZeroDivide() : EMathError("Floating point division by zero") {}
};
class EInvalidOp : public EMathError {
public:
  EInvalidOp() : EMathError("Invalid floating point operation") {}
};
class EOverflow : public EMathError {
public:
  EOverflow() : EMathError("Floating point overflow") {}
};
