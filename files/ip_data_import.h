#pragma once
#include <cstddef>
#include <string>

// The IP-data import: an XML file describing layer-3 devices as they are configured (addresses,
// community, router and interface routing settings) read into the device and network lists of a
// discovery engine, exactly as if a discovery run had found those devices, with the interfaces
// grouped into networks by shared prefixes. Drawing the result is the discovery's own business.
namespace topo {

class DiscoveryEngine;
struct XmlNode;

// Reads the file into the engine's lists, merging entries into the devices (by name) and
// interfaces (by name) already there. With a filter only "device" entries of exactly that name
// are taken. false on the first failure, with `message` naming the step, the device and the
// interface ("Error creating address in eth0 of dev r1"); whatever was read before stays in the
// engine, and the caller drops it. `message` holds at most 255 characters.
bool importIpData(const std::string& path, DiscoveryEngine& engine, const std::string* filter,
                  std::string& message);
bool importIpDataBytes(const char* data, size_t size, DiscoveryEngine& engine, const std::string* filter,
                       std::string& message);
// The same from a parsed document (the root whose children are the file's top-level elements).
bool importIpDocument(const XmlNode& root, DiscoveryEngine& engine, const std::string* filter,
                      std::string& message);

}  // namespace topo
