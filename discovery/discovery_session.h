#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "discovery/discovery_engine.h"

// What the application keeps of a discovery while it runs and while its results are shown
// (AppState::discovery, with AppState::discoveryState 0 idle, 1 running, 2 results shown).
namespace topo {

struct DiscoverySession {
  std::unique_ptr<DiscoveryEngine> engine;
  // The run came from an element ("discover from device"): CREATE merges into it.
  bool fromElement = false;
  int32_t elementId = -1;  // the element's id (elements are found again by id)
  // The results window's DRAW flags, one per device and per network, all set when it opens.
  std::vector<uint8_t> deviceDraw, networkDraw;
  // The results window's selections (-1 none).
  int selectedDevice = -1, selectedInterface = -1, selectedNetwork = -1;
};

}  // namespace topo
