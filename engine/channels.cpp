#include "engine/channels.h"

#include <utility>

namespace {

bool valid(int channel) { return channel >= 1 && channel <= 3; }

microphone_channel& at(microphone_channels& mc, int channel) { return mc.Channel[channel - 1]; }
const microphone_channel& at(const microphone_channels& mc, int channel) {
  return mc.Channel[channel - 1];
}

void clear_channel(microphone_channel& c) {
  c.SpeakerChanged = false;
  c.SavedUnit = 0;
  c.SavedTimeLeft = 0;
  c.SavedForewarning = 0;
  c.Unit = 0;
  c.UnitTakenOff = 0;
  c.UnitToOpen = 0;
  c.UnitToClose = 0;
  c.CloseEnd = false;
  c.CloseRequested = false;
  c.KeepsPlace = false;
  c.State = 0;
  c.Timer = 0;
  c.TimeLeft = 0;
  c.TimeLimit = 0;
  c.ForewarningThreshold = 0;
  c.ForewarningReached = false;
  c.TimeExpired = false;
}

bool usable_for_ordinary(const microphone_channels& mc, int n) {
  const int count = mc.Count;
  return mc.ChairmanMode == 2 ? n <= count - 1 && n != 3 : n <= count;
}

bool runs(const microphone_channels& mc, int n) {
  return usable_for_ordinary(mc, n) || (mc.ChairmanMode == 2 && n == 3);
}

bool is_chairmans(const microphone_channels& mc, int n) { return mc.ChairmanChannel == n; }
bool is_prioritys(const microphone_channels& mc, int n) { return mc.PriorityChannel == n; }

// A channel going free: nothing of the last speaker may reach the next one,
// neither his time limit nor a pending close or expiry.
void release(microphone_channel& c) {
  c.Unit = 0;
  c.UnitToOpen = 0;
  c.TimeLeft = 0;
  c.TimeLimit = 0;
  c.ForewarningThreshold = 0;
  c.ForewarningReached = false;
  c.TimeExpired = false;
  c.CloseRequested = false;
  c.SpeakerChanged = true;
  c.State = 0;
}

void give(microphone_channel& c, std::uint32_t unit) {
  c.Unit = unit;
  c.TimeLimit = 0;
  c.ForewarningThreshold = 0;
}

void state_free(microphone_channels& mc, int n, int pass) {
  microphone_channel& c = at(mc, n);
  if (c.Busy || pass != 0) return;
  const int mode = mc.ChairmanMode;
  if (c.Unit != 0) {
    // Already promised to a requester: he opens, a privileged unit waits
    // for the next channel or a takeover.
  } else if ((mode == 2 && n == 3) || (mode != 2 && mc.ChairmanWaiting != 0)) {
    if (mc.ChairmanWaiting == 0 || mc.ChairmanChannel != 0) return;
    give(c, mc.ChairmanWaiting);
    mc.ChairmanWaiting = 0;
    mc.ChairmanTakeoverStarted = false;
    mc.ChairmanChannel = static_cast<std::uint16_t>(n);
  } else if (mc.PriorityWaiting != 0 && mc.PriorityChannel == 0) {
    give(c, mc.PriorityWaiting);
    mc.PriorityWaiting = 0;
    mc.PriorityChannel = static_cast<std::uint16_t>(n);
    mc.PriorityTakeoverStarted = false;
  } else if (c.SavedUnit != 0) {
    // The lender gets back the speaking time he had left, not a new one.
    give(c, c.SavedUnit);
    c.TimeLimit = c.SavedTimeLeft;
    c.ForewarningThreshold = c.SavedForewarning;
    c.SavedUnit = 0;
    c.SavedTimeLeft = 0;
    c.SavedForewarning = 0;
    c.KeepsPlace = true;
  }
  if (c.Unit != 0) {
    c.Timer = mc.OpenTimeout.load();
    c.State = 1;
    c.UnitToOpen = c.Unit;
  }
}

void state_opening(microphone_channels& mc, int n) {
  microphone_channel& c = at(mc, n);
  if (c.Busy) {
    c.Timer = 0;
    c.State = 2;
    c.SpeakerChanged = true;
    if (c.TimeLimit > 0) c.TimeLeft = c.TimeLimit;
    return;
  }
  if (c.Timer > 0) return;
  // The CU never opened the microphone. Privileged units are freed like any
  // other: left on the channel they would be reopened every time-out forever.
  if (is_chairmans(mc, n)) {
    mc.ChairmanWaiting = 0;
    mc.ChairmanChannel = 0;
  } else if (is_prioritys(mc, n)) {
    mc.PriorityWaiting = 0;
    mc.PriorityChannel = 0;
  } else if (c.KeepsPlace) {
    channels_unqueue(mc, n);
    c.KeepsPlace = false;
  }
  release(c);
}

void state_opened(microphone_channels& mc, int n) {
  microphone_channel& c = at(mc, n);
  if (!is_chairmans(mc, n) && !is_prioritys(mc, n)) {
    if (c.KeepsPlace)
      c.KeepsPlace = false;
    else
      channels_queue(mc, n);
  }
  c.State = 3;
}

void state_active(microphone_channels& mc, int n, int pass, int& occupied) {
  microphone_channel& c = at(mc, n);
  if (!c.Busy) {
    if (c.UnitTakenOff != 0) {
      c.UnitTakenOff = 0;
      c.Timer = 0;
    }
    if (is_chairmans(mc, n)) {
      mc.ChairmanWaiting = 0;
      mc.ChairmanChannel = 0;
    } else if (is_prioritys(mc, n)) {
      mc.PriorityWaiting = 0;
      mc.PriorityChannel = 0;
    } else if (c.KeepsPlace) {
      c.KeepsPlace = false;
    } else {
      channels_unqueue(mc, n);
    }
    release(c);
    return;
  }
  if (pass == 1 || c.CloseRequested) {
    if (c.UnitTakenOff != 0) {
      c.CloseRequested = false;  // already being closed
      return;
    }
    if (c.CloseRequested) {
      c.UnitTakenOff = c.Unit;
      c.CloseEnd = false;
      c.CloseRequested = false;
    } else if (channels_first_waiting(mc) == n && !is_chairmans(mc, n) && !is_prioritys(mc, n)) {
      // In mode 2 the chairman only ever gets channel 3: taking another
      // speaker off for him would free a channel he cannot use.
      if (mc.ChairmanWaiting != 0 && mc.ChairmanChannel == 0 && !mc.ChairmanTakeoverStarted &&
          mc.ChairmanMode != 2) {
        if (mc.ChairmanMode == 1) {
          c.CloseEnd = true;
          c.SavedUnit = c.Unit;
          // A limit at its very end still ends him once he is back.
          const std::uint16_t left = c.TimeLeft;
          c.SavedTimeLeft = c.TimeLimit > 0 ? (left > 0 ? left : std::uint16_t(1)) : 0;
          c.SavedForewarning = c.TimeLimit > 0 ? c.ForewarningThreshold : 0;
          c.KeepsPlace = true;
        } else {
          c.CloseEnd = false;
        }
        mc.ChairmanTakeoverStarted = true;
        c.UnitTakenOff = c.Unit;
      } else if (mc.PriorityWaiting != 0 && mc.PriorityChannel == 0 &&
                 !mc.PriorityTakeoverStarted) {
        c.UnitTakenOff = c.Unit;
        c.CloseEnd = false;
        mc.PriorityTakeoverStarted = true;
      }
    }
    if (c.UnitTakenOff != 0) {
      c.Timer = mc.OpenTimeout.load();
      c.UnitToClose = c.UnitTakenOff;
    }
    return;
  }
  ++occupied;
  if (c.UnitTakenOff != 0 && c.Timer == 0) {
    // The CU has not freed the channel: close again every time-out.
    c.Timer = mc.OpenTimeout.load();
    c.UnitToClose = c.UnitTakenOff;
  }
  if (c.TimeLimit > 0) {
    const std::uint16_t left = c.TimeLeft;
    if (left < c.ForewarningThreshold) {
      c.ForewarningReached = true;
      c.ForewarningThreshold = 0;
    } else if (left == 0) {
      c.TimeExpired = true;
      c.TimeLimit = 0;
    }
  }
}

void run_rule(microphone_channels& mc, int n, int pass, int& occupied) {
  switch (at(mc, n).State) {
    case 0: state_free(mc, n, pass); break;
    case 1: state_opening(mc, n); break;
    case 2: state_opened(mc, n); break;
    default: state_active(mc, n, pass, occupied); break;
  }
}

template <typename T>
void decrement_above_zero(std::atomic<T>& v) {
  T cur = v.load();
  while (cur > 0 && !v.compare_exchange_weak(cur, static_cast<T>(cur - 1))) {
  }
}

}  // namespace

void channels_init(microphone_channels& mc) {
  mc.ChairmanUnit = 0;
  mc.ChairmanWaiting = 0;
  mc.ChairmanChannel = 0;
  mc.ChairmanTakeoverStarted = false;
  mc.PriorityUnit = 0;
  mc.PriorityWaiting = 0;
  mc.PriorityChannel = 0;
  mc.PriorityTakeoverStarted = false;
  mc.Count = 3;
  mc.ChairmanMode = 0;
  for (microphone_channel& c : mc.Channel) {
    clear_channel(c);
    c.Busy = false;
  }
  for (std::uint16_t& r : mc.Ring) r = 0;
  mc.RingWrite = 0;
  mc.OpenTimeout = 20;
}

bool channels_set_count(microphone_channels& mc, int count) {
  if (count < 1 || count > 3) return false;
  mc.Count = static_cast<std::uint16_t>(count);
  return true;
}

bool channels_set_mode(microphone_channels& mc, int mode) {
  if (mode < 0 || mode > 2) return false;
  mc.ChairmanMode = static_cast<std::uint8_t>(mode);
  return true;
}

bool channels_set_open_timeout(microphone_channels& mc, std::uint32_t ticks) {
  if (ticks < 10) return false;
  mc.OpenTimeout = ticks;
  return true;
}

bool channels_holds(const microphone_channels& mc, std::uint32_t unit) {
  if (unit == 0) return false;
  if (mc.ChairmanWaiting == unit || mc.PriorityWaiting == unit) return true;
  for (const microphone_channel& c : mc.Channel)
    if (c.Unit == unit || c.SavedUnit == unit) return true;
  return false;
}

bool channels_request(microphone_channels& mc, std::uint32_t unit, std::uint16_t timeLimit,
                      std::uint16_t forewarning) {
  if (channels_holds(mc, unit)) return false;
  if (unit != 0 && unit == mc.ChairmanUnit && mc.ChairmanWaiting == 0) {
    mc.ChairmanWaiting = unit;
    mc.ChairmanChannel = 0;
    return true;
  }
  if (unit != 0 && unit == mc.PriorityUnit && mc.PriorityWaiting == 0) {
    mc.PriorityWaiting = unit;
    mc.PriorityChannel = 0;
    return true;
  }
  // A free channel first serves the units it owes, in the order the next
  // tick would give it to them; a unit put there now would be overwritten and
  // lost although the caller has already taken it off its list.
  bool chairmanClaim = mc.ChairmanMode != 2 && mc.ChairmanWaiting != 0;
  bool priorityClaim = mc.PriorityWaiting != 0 && mc.PriorityChannel == 0;
  for (int n = 1; n <= 3; ++n) {
    microphone_channel& c = at(mc, n);
    if (!usable_for_ordinary(mc, n) || c.Unit != 0 || c.Busy || c.State != 0) continue;
    if (chairmanClaim) {
      chairmanClaim = false;
      continue;
    }
    if (priorityClaim) {
      priorityClaim = false;
      continue;
    }
    if (c.SavedUnit != 0) continue;
    c.Unit = unit;
    c.TimeLimit = timeLimit;
    c.ForewarningThreshold = forewarning;
    return true;
  }
  return false;
}

bool channels_close(microphone_channels& mc, int channel) {
  if (!valid(channel)) return false;
  microphone_channel& c = at(mc, channel);
  if (c.Unit == 0) return false;
  c.CloseRequested = true;
  return true;
}

void channels_reset(microphone_channels& mc, int channel) {
  if (!valid(channel)) return;
  microphone_channel& c = at(mc, channel);
  // A speaker waiting to get his borrowed channel back keeps his claim and his
  // place; losing them to a failed command would drop his request silently.
  const std::uint32_t saved = c.SavedUnit;
  const std::uint16_t savedLeft = c.SavedTimeLeft, savedWarning = c.SavedForewarning;
  // The previous speaker's end may not be reported yet: the window would keep
  // him on this channel while he speaks on another.
  const bool changePending = c.SpeakerChanged;
  clear_channel(c);
  c.SpeakerChanged = changePending;
  c.SavedUnit = saved;
  c.SavedTimeLeft = savedLeft;
  c.SavedForewarning = savedWarning;
  if (is_chairmans(mc, channel)) mc.ChairmanChannel = 0;
  if (is_prioritys(mc, channel)) mc.PriorityChannel = 0;
  if (saved == 0) channels_unqueue(mc, channel);
}

void channels_block(microphone_channels& mc, int channel) {
  if (valid(channel)) at(mc, channel).Busy = true;
}

void channels_unblock(microphone_channels& mc, int channel) {
  if (valid(channel)) at(mc, channel).Busy = false;
}

bool channels_is_blocked(const microphone_channels& mc, int channel) {
  return valid(channel) && at(mc, channel).Busy;
}

std::uint32_t channels_query(const microphone_channels& mc, int channel, bool& ordinary,
                             bool& chairmansChannel) {
  ordinary = false;
  chairmansChannel = false;
  if (!valid(channel)) return 0;
  const microphone_channel& c = at(mc, channel);
  if (!c.Busy) return 0;
  chairmansChannel = is_chairmans(mc, channel);
  ordinary = !chairmansChannel && !is_prioritys(mc, channel);
  return c.Unit;
}

bool channels_has_priority_unit(const microphone_channels& mc, int channel) {
  if (!valid(channel)) return false;
  const std::uint32_t unit = at(mc, channel).Unit;
  return unit != 0 && unit == mc.PriorityUnit;
}

std::uint32_t channels_take_open(microphone_channels& mc, int channel) {
  if (!valid(channel)) return 0;
  microphone_channel& c = at(mc, channel);
  const std::uint32_t unit = c.UnitToOpen;
  c.UnitToOpen = 0;
  return unit;
}

std::uint32_t channels_take_close(microphone_channels& mc, int channel, bool& end) {
  end = false;
  if (!valid(channel)) return 0;
  microphone_channel& c = at(mc, channel);
  const std::uint32_t unit = c.UnitToClose;
  end = c.CloseEnd;
  c.UnitToClose = 0;
  return unit;
}

bool channels_take_speaker_change(microphone_channels& mc, int channel, std::uint32_t& unit) {
  unit = 0;
  if (!valid(channel)) return false;
  microphone_channel& c = at(mc, channel);
  const bool changed = c.SpeakerChanged;
  c.SpeakerChanged = false;
  // A channel only promised to the next requester (granted between the
  // previous speaker's end and this report) has nobody speaking on it yet;
  // naming him here would show him on two channels while his old one is
  // still reported his.
  unit = c.State >= 2 ? c.Unit : 0;
  return changed;
}

namespace {
// An event flag is reported once: taking it clears it.
bool take_flag(microphone_channels& mc, int channel, bool microphone_channel::*flag) {
  if (!valid(channel)) return false;
  return std::exchange(at(mc, channel).*flag, false);
}
}  // namespace

bool channels_take_warning(microphone_channels& mc, int channel) {
  return take_flag(mc, channel, &microphone_channel::ForewarningReached);
}

bool channels_take_expired(microphone_channels& mc, int channel) {
  return take_flag(mc, channel, &microphone_channel::TimeExpired);
}

void channels_countdown(microphone_channels& mc) {
  for (microphone_channel& c : mc.Channel) {
    decrement_above_zero(c.Timer);
    decrement_above_zero(c.TimeLeft);
  }
}

void channels_tick(microphone_channels& mc) {
  int occupied = 0;
  for (int n = 1; n <= 3; ++n)
    if (runs(mc, n)) run_rule(mc, n, 0, occupied);
  if (mc.ChairmanMode == 2) ++occupied;
  if (occupied < mc.Count) return;
  // No channel is free for a newcomer: see whether the oldest is to be taken over.
  for (int n = 1; n <= 3; ++n)
    if (runs(mc, n)) run_rule(mc, n, 1, occupied);
}

void channels_queue(microphone_channels& mc, int channel) {
  mc.Ring[mc.RingWrite] = static_cast<std::uint16_t>(channel);
  mc.RingWrite = static_cast<std::uint16_t>((mc.RingWrite + 1) % 3);
}

void channels_unqueue(microphone_channels& mc, int channel) {
  const int oldest = mc.RingWrite;
  for (int k = 0; k < 3; ++k) {
    const int i = (oldest + k) % 3;
    if (mc.Ring[i] != channel) continue;
    for (int j = k; j > 0; --j) mc.Ring[(oldest + j) % 3] = mc.Ring[(oldest + j - 1) % 3];
    mc.Ring[oldest] = 0;
    return;
  }
}

int channels_first_waiting(const microphone_channels& mc) {
  for (int k = 0; k < 3; ++k) {
    const std::uint16_t ch = mc.Ring[(mc.RingWrite + k) % 3];
    if (ch != 0) return ch;
  }
  return 0;
}
