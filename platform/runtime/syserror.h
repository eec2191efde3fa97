#pragma once
// The system's reason for an error number, in Swedish. The C library's
// own texts are English where its Swedish messages are not installed, and
// the operator reads every message in Swedish.
#include "platform/runtime/system.h"

// The reason for an errno value ("Inget utrymme kvar på enheten"); a number
// the table lacks gives a generic text with the number.
String SystemErrorText(int errnoValue);
