#include "monitoring/schedule.h"

namespace topo {

bool periodDue(uint64_t& lastRunMs, uint64_t periodMs, uint64_t nowMs, uint64_t* missedPeriods) {
  if (missedPeriods) *missedPeriods = 0;
  if (lastRunMs > nowMs) lastRunMs = 0;
  // A zero period would never advance; records always carry their minimum, this only guards.
  if (periodMs == 0) periodMs = 1;
  if (nowMs - lastRunMs < periodMs) return false;
  // Division instead of a loop: after a wrap lastRunMs is 0 and now may be billions of periods on.
  uint64_t periods = (nowMs - lastRunMs) / periodMs;
  lastRunMs += periods * periodMs;
  if (missedPeriods) *missedPeriods = periods - 1;
  return true;
}

}  // namespace topo
