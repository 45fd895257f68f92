#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "monitoring/link_load.h"

// The links coloured by their load, as the user-interface thread keeps them (link_loads.h has
// the commands and the per-frame update).
namespace topo {

struct LinkLoadView {
  int32_t connectorSlot = -1;
  const void* owner = nullptr;      // the connector record it was started on
  const void* interface = nullptr;  // and its interface: either changing stops the colouring
  int32_t samplerId = -1;
  uint32_t address = 0;             // the poller's agent (IPv4, network order)
  uint16_t port = 0;
  std::string community;
  LinkLoadReading reading;
  uint32_t samples = 0;             // samples the poller took so far
  bool lookShown = false;           // the scene shows this reading's look
};

struct LinkLoadSet {
  std::vector<LinkLoadView> links;
  bool thicken = false;             // loaded links are drawn wider
  int32_t intervalMs = kLinkLoadIntervalMs;
};

}  // namespace topo
