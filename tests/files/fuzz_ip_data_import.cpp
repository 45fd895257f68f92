#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "discovery/discovery_engine.h"
#include "files/ip_data_import.h"
#include "model/l3.h"

namespace {

template <typename T>
bool holds(const std::vector<T*>& list, const T* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// The engine's records point at each other both ways; after a successful import every
// interface is a member of exactly the network it names.
void check(const topo::DiscoveryEngine& engine, bool succeeded) {
  for (const auto& device : engine.devices) {
    if (!device || device->name.size() > 255 * 4) std::abort();
    for (const topo::L3Interface* iface : device->interfaces) {
      if (!iface || iface->device != device.get()) std::abort();
      if (succeeded && !iface->network) std::abort();
      if (iface->network && !holds(iface->network->interfaces, iface)) std::abort();
    }
  }
  for (const auto& network : engine.networks) {
    if (!network) std::abort();
    for (const topo::L3Interface* iface : network->interfaces)
      if (!iface || iface->network != network.get()) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  topo::DiscoveryEngine engine;
  std::string message;
  const bool ok = topo::importIpDataBytes(reinterpret_cast<const char*>(data), size, engine, nullptr, message);
  if (message.size() > 255) std::abort();
  check(engine, ok);
  // A second pass with a filter merges into what the first read.
  const std::string filter = "r1";
  const bool again = topo::importIpDataBytes(reinterpret_cast<const char*>(data), size, engine, &filter, message);
  check(engine, ok && again);
  return 0;
}
