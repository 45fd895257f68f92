#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "monitoring/link_load.h"

// The poller side of load-coloured links: one sampler per coloured connector, in the list of the
// poller of the device that owns the connector's interface. The poller thread writes it under the
// poller's mutex; the user-interface thread reads the reading only while holding that mutex.
namespace topo {

struct LinkLoadSampler {
  int32_t id = 0;
  std::string interfaceName;  // matched against ifDescr, then ifName
  int32_t knownIfIndex = -1;  // the interface record's index, used when no name matches
  int32_t ifIndex = -1;       // the agent's row; -1 until found, and again after it vanished
  int32_t intervalMs = kLinkLoadIntervalMs;
  uint64_t lastRunMs = 0;
  LinkCounters last;          // the previous sample
  LinkLoadReading reading;    // what the last two samples say
  bool newData = false;
  uint32_t samples = 0;       // samples taken, answered or not
};

// Link ids come from one process-wide counter used only on the user-interface thread.
int32_t nextLinkLoadId();
// A new sampler: the interval raised to its minimum, lastRunMs the current tick count.
LinkLoadSampler makeLinkLoadSampler(const std::string& interfaceName, int32_t knownIfIndex,
                                    int32_t intervalMs);

// The agent's row of an interface: the first ifDescr, else ifName, equal to the name; else the
// known index when the agent has a row there. -1 when there is none, -2 when the agent did not
// answer.
int32_t findLinkInterfaceRow(const char* community, uint32_t address, uint16_t port,
                             const std::string& name, int32_t knownIfIndex);

// The poller's step: every due sampler finds its row when it has none, then the rows are read
// in GetRequests of up to four links. A sampler whose reading came (or failed) has newData set.
// An agent that does not answer leaves the rest of the pass's due samplers unknown without
// further requests, so a silent device costs one time-out per pass, not one per link.
// `interrupted` is asked between requests; what is left stays due for the next pass.
void sampleLinkLoadsIfDue(std::vector<LinkLoadSampler>& samplers, uint32_t address,
                          uint16_t port, const char* community, uint64_t nowMs,
                          const std::function<bool()>& interrupted);

}  // namespace topo
