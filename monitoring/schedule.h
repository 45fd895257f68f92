#pragma once
#include <cstdint>

// The one scheduling rule of monitors and metric samplers. Times are unsigned milliseconds; the
// poller passes the 32-bit tick count widened, so a wrapped counter shows as a last run later
// than now.
namespace topo {

// True when a run is due at `nowMs`; `lastRunMs` then moves on by whole periods up to the last
// period start at or before now, so periods missed while the poller was busy are skipped, not
// caught up. `missedPeriods` (when given) receives the number of whole periods skipped besides
// the one that is due. A last run later than now (the counter wrapped) restarts from 0.
bool periodDue(uint64_t& lastRunMs, uint64_t periodMs, uint64_t nowMs,
               uint64_t* missedPeriods = nullptr);

}  // namespace topo
