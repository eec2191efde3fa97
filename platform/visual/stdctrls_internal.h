#pragma once
// What the standard controls' files share (platform use only): the edits,
// buttons and labels in stdctrls.cpp, the memo, the list box and the combo
// box each in a file of its own beside it.
#include <cstddef>

#include "platform/visual/stdctrls.h"

namespace stdctrls_detail {

// While the component is read from its description.
inline bool Loading(const TComponent* c) { return (c->ComponentState() & csLoading) != 0; }

// Copies text into a caller's buffer of size bytes (the NUL included), cut
// at a character boundary; answers the bytes copied.
LRESULT CopyOut(const String& text, char* buffer, std::size_t size);

// The first item from after `start` on (wrapping round) that begins with, or
// is, the text, ignoring case; -1 when none.
int FindItem(const TStrings& items, WPARAM start, const char* text, bool exact);

}  // namespace stdctrls_detail
