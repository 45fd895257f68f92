#pragma once
#include <cstddef>
#include <cstdint>

namespace topo {

constexpr size_t kHostNameSize = 1025;  // NI_MAXHOST

// Names an IPv4 address (network order) through the system resolver into `host` (hostSize bytes,
// kHostNameSize by the callers). True when the resolver gave a text; with no name on record that
// is the numeric form. Callers that get false write the dotted address themselves.
bool reverseLookup(uint32_t address, char* host, size_t hostSize = kHostNameSize);

}  // namespace topo
