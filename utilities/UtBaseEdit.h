#pragma once
// The edit base of the utility components. Apart from the rest of the base,
// which stands on the runtime and desktop libraries alone, so that what links
// the file operations links no window library.
#include "platform/visual/stdctrls.h"

class TUtBaseEdit : public TEdit {
public:
  using TEdit::TEdit;
  String Version() const { return "4.02"; }
  void SetVersion(const String&) {}
};
