#include "platform/visual/focusarrival.h"

#include <utility>

namespace {
TFocusArrival g_arrival = TFocusArrival::Program;
TFocusArrival g_pendingKeys = TFocusArrival::Program;
}  // namespace

TFocusArrival FocusArrival() { return g_arrival; }

namespace controls_detail {
KeyFocusScope::KeyFocusScope(TFocusArrival By) : saved_(g_pendingKeys) { g_pendingKeys = By; }
KeyFocusScope::~KeyFocusScope() { g_pendingKeys = saved_; }

// Taken by the first focus event: a box shown by what that focus ran gets
// the focus in its own right, and so does the window when it is back.
TFocusArrival TakeKeyFocus() { return std::exchange(g_pendingKeys, TFocusArrival::Program); }

FocusArrivalScope::FocusArrivalScope(TFocusArrival By) : saved_(g_arrival) { g_arrival = By; }
FocusArrivalScope::~FocusArrivalScope() { g_arrival = saved_; }
}  // namespace controls_detail
