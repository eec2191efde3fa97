#pragma once
// Property-table pieces that several control families share.
#include "platform/runtime/typinfo.h"

const TNames& AlignNames();      // TAlign by name
const TNames& AlignmentNames();  // TAlignment by name
TPropInfo CaptionProp();
TPropInfo ParentColorOn();       // ParentColor, on by default
