#pragma once
// The diagram mode of the command tests with the global and SNMP mesh groups loaded, an engine
// filled by hand as a finished run leaves it (devices with interfaces and addresses, networks
// grouping the interfaces by masked prefix), and a host that records the busy frames of gravity.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "discovery/discovered_diagram.h"
#include "discovery/discovery_engine.h"
#include "discovery/gravity.h"
#include "model/address.h"
#include "model/l3.h"
#include "model/mesh_catalog.h"
#include "tests/editing/test_commands_fixture.h"

namespace topo::testing {

class BusyHost : public RecordingHost {
 public:
  using RecordingHost::RecordingHost;
  bool drawBusyFrame(const char* line1, const char* line2) override {
    frames.emplace_back(line1, line2);
    if (onFrame) onFrame();
    return static_cast<int>(frames.size()) != closeAtFrame;
  }
  std::vector<std::pair<std::string, std::string>> frames;
  int closeAtFrame = -1;  // the frame at which the program window reports itself closed
  std::function<void()> onFrame;
};

// The address of an interface, as typed: "10.0.0.1/24" or "2001:db8::1/64".
struct WantedInterface {
  std::string name;
  std::vector<std::string> addresses;
};

class DiscoveredTest : public CommandsTest {
 protected:
  DiscoveredTest() : busy(app) {
    std::string error;
    EXPECT_TRUE(app.meshLibrary->loadGlobalGroups(app.installPath, error)) << error;
    engine = std::make_unique<DiscoveryEngine>();
  }

  // A device as a run finds it; every interface joins the engine's network holding its first
  // masked prefix, or a new one.
  L3Device* addDevice(const std::string& name, const std::vector<WantedInterface>& interfaces) {
    auto device = std::make_unique<L3Device>();
    device->name = name;
    L3Device* d = device.get();
    engine->devices.push_back(std::move(device));
    int32_t ifIndex = 1;
    for (const WantedInterface& wanted : interfaces) {
      const int k = addInterface(*d, wanted.name, ifIndex++);
      EXPECT_GE(k, 0);
      L3Interface& iface = *d->interfaces[static_cast<size_t>(k)];
      NetworkPrefix4 first4;
      NetworkPrefix6 first6;
      bool has4 = false, has6 = false;
      for (const std::string& text : wanted.addresses) {
        IPv4Bytes a4;
        IPv6Groups a6;
        int prefix = 0;
        if (parseIPv4(text, a4, prefix)) {
          EXPECT_TRUE(addIPv4(iface, a4, prefix));
          if (!has4 && !has6) first4 = {ipv4NetworkOf(a4, prefix), static_cast<uint8_t>(prefix)}, has4 = true;
        } else {
          if (!parseIPv6(text, a6, prefix)) {
            ADD_FAILURE() << text;
            continue;
          }
          EXPECT_TRUE(addIPv6(iface, ipv6ToBytes(a6), prefix));
          if (!has4 && !has6)
            first6 = {ipv6NetworkOf(ipv6ToBytes(a6), prefix), static_cast<uint8_t>(prefix)}, has6 = true;
        }
      }
      L3Network* network = nullptr;
      for (auto& n : engine->networks) {
        if (has4)
          for (const auto& p : n->ipv4Prefixes)
            if (p == first4) network = n.get();
        if (has6)
          for (const auto& p : n->ipv6Prefixes)
            if (p == first6) network = n.get();
      }
      if (!network && (has4 || has6)) {
        engine->networks.push_back(std::make_unique<L3Network>());
        network = engine->networks.back().get();
      }
      if (network) attachInterface(iface, network);
    }
    return d;
  }

  // Ten simulated seconds of gravity read in 50 ms steps, always the same jitter.
  static GravityOptions quickGravity() {
    GravityOptions o;
    auto now = std::make_shared<uint64_t>(0);
    o.clock = [now] { return *now += 50; };
    auto seed = std::make_shared<uint32_t>(12345);
    o.random = [seed] {
      *seed = *seed * 1103515245u + 12345u;
      return static_cast<int>((*seed >> 16) & 0x7FFF);
    };
    return o;
  }

  bool create(const std::vector<uint8_t>* devices = nullptr, const std::vector<uint8_t>* networks = nullptr) {
    return createDiscoveredDiagram(app, busy, *engine, devices, networks, quickGravity());
  }

  // The used elements of a kind, and the one of a name.
  std::vector<Element*> elementsOfKind(int32_t kind) {
    std::vector<Element*> out;
    for (int32_t s = 0; s < diagram().elementSlotCount(); ++s)
      if (Element* e = usedElement(diagram(), s); e && e->l3Kind == kind) out.push_back(e);
    return out;
  }
  Element* named(const std::string& name) {
    for (int32_t s = 0; s < diagram().elementSlotCount(); ++s)
      if (Element* e = usedElement(diagram(), s); e && name == e->name) return e;
    return nullptr;
  }
  std::vector<Connector*> liveConnectors() {
    std::vector<Connector*> out;
    for (int32_t s = 0; s < diagram().connectorSlotCount(); ++s)
      if (Connector* c = liveConnector(diagram(), s)) out.push_back(c);
    return out;
  }
  // The connectors between two elements, in either direction.
  int connectorsBetween(const Element* a, const Element* b) {
    int n = 0;
    for (Connector* c : liveConnectors())
      if ((c->end1 == a && c->end2 == b) || (c->end1 == b && c->end2 == a)) ++n;
    return n;
  }

  BusyHost busy;
  std::unique_ptr<DiscoveryEngine> engine;
};

}  // namespace topo::testing
