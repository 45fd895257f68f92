// Drawing a discovery into the diagram and merging one device into an element: which elements
// and connectors appear, which records they hold, what DRAW leaves out (and that nothing the
// engine drops afterwards is still referenced), the busy frames of gravity, the history, and a
// drawn discovery saved and opened again.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include <unistd.h>

#include "files/diagram_file.h"
#include "history/change_capture.h"
#include "history/change_tracker.h"
#include "tests/discovery/discovered_fixture.h"

namespace topo::testing {
namespace {

using irr::core::vector3df;

// r1 joins the /24 and the /30; r2 joins the /24 and an IPv6-only network; h1 sits on the /24,
// r3 on the /30, h2 on the IPv6 network.
class CreateDiagramTest : public DiscoveredTest {
 protected:
  CreateDiagramTest() {
    r1 = addDevice("r1", {{"eth0", {"10.0.0.1/24"}}, {"eth1", {"10.0.1.1/30"}}});
    r2 = addDevice("r2", {{"eth0", {"10.0.0.2/24"}}, {"eth1", {"2001:db8::2/64"}}});
    h1 = addDevice("h1", {{"eth0", {"10.0.0.9/24", "fe80::9/64"}}});
    r3 = addDevice("r3", {{"ge0", {"10.0.1.2/30"}}});
    h2 = addDevice("h2", {{"eth0", {"2001:db8::9/64"}}});
    EXPECT_EQ(engine->networks.size(), 3u);
    lan = engine->networks[0].get();
    p2p = engine->networks[1].get();
    v6 = engine->networks[2].get();
  }

  L3Device *r1, *r2, *h1, *r3, *h2;
  L3Network *lan, *p2p, *v6;
};

TEST_F(CreateDiagramTest, EveryNetworkAndDeviceBecomesAnElementHoldingItsRecord) {
  // An older change in the history names slots the drawing is about to take.
  const int32_t before = addBox({30, 0, 30}, meshRefOf(SnmpGroupIndex, 1));
  ASSERT_TRUE(app.changeTracker->recordChange(ChangeElementAdded, captureElementAdded(diagram(), before)));
  ASSERT_TRUE(deleteElement(diagram(), before));

  ASSERT_TRUE(create());
  EXPECT_TRUE(engine->devices.empty());
  EXPECT_TRUE(engine->networks.empty());
  EXPECT_EQ(app.changeTracker->changeCount(), 0);
  EXPECT_FALSE(app.changeTracker->canUndo());

  const std::map<std::string, L3Network*> networks = {
      {"10.0.0.0/24", lan}, {"10.0.1.0/30", p2p}, {"2001:DB8:0:0:0:0:0:0/64", v6}};
  ASSERT_EQ(elementsOfKind(L3KindNetwork).size(), 3u);
  for (const auto& [name, record] : networks) {
    Element* e = named(name);
    ASSERT_NE(e, nullptr) << name;
    EXPECT_EQ(e->l3Kind, L3KindNetwork);
    EXPECT_EQ(e->l3Network.get(), record);
    EXPECT_EQ(record->element, e);
    EXPECT_EQ(e->meshRef, meshRefOf(SnmpGroupIndex, 0));
  }
  const std::map<std::string, L3Device*> devices = {{"r1", r1}, {"r2", r2}, {"h1", h1}, {"r3", r3}, {"h2", h2}};
  ASSERT_EQ(elementsOfKind(L3KindDevice).size(), 5u);
  for (const auto& [name, record] : devices) {
    Element* e = named(name);
    ASSERT_NE(e, nullptr) << name;
    EXPECT_EQ(e->l3Device.get(), record);
    EXPECT_EQ(record->element, e);
    EXPECT_EQ(e->meshRef, meshRefOf(SnmpGroupIndex, 1));
  }
  for (Element* e : elementsOfKind(L3KindNetwork)) {
    EXPECT_EQ(e->color[0], 255);
    EXPECT_EQ(e->color[1], 255);
    EXPECT_EQ(e->color[2], 255);
  }
  // Nothing hit under the view: the root lies at (0, 0.1, 0) and every base 0.01 above that
  // height; gravity in 2D keeps the heights, and the root keeps its place.
  for (auto kind : {L3KindNetwork, L3KindDevice})
    for (Element* e : elementsOfKind(kind)) EXPECT_NEAR(e->position.Y + e->boxMin.Y * e->scale.Y, 0.11f, 1e-4f) << e->name;
  EXPECT_FLOAT_EQ(named("10.0.0.0/24")->position.X, 0.0f);
  EXPECT_FLOAT_EQ(named("10.0.0.0/24")->position.Z, 0.0f);

  // One line per interface from its device to its network, carrying the interface.
  std::vector<Connector*> lines = liveConnectors();
  ASSERT_EQ(lines.size(), 7u);
  std::set<const L3Interface*> carried;
  for (Connector* c : lines) {
    ASSERT_TRUE(c->l3Interface) << "connector " << c->slot();
    const L3Interface* iface = c->l3Interface.get();
    carried.insert(iface);
    EXPECT_EQ(iface->connector, c);
    EXPECT_EQ(c->end1, iface->device->element);
    EXPECT_EQ(c->end2, iface->network->element);
    EXPECT_EQ(c->hook1, -1);
    EXPECT_EQ(c->shape, ShapeLine);
    EXPECT_EQ(c->color[0] + c->color[1] + c->color[2], 0);
    EXPECT_FLOAT_EQ(c->width, 0.5f);
  }
  EXPECT_EQ(carried.size(), 7u);
  expectInvariants();
}

TEST_F(CreateDiagramTest, UncheckedDevicesAndNetworksAreLeftOutAndDroppedCleanly) {
  struct Case {
    const char* what;
    std::vector<uint8_t> devices, networks;
    std::vector<std::string> absent;
    int connectors;
    int lanMembers;  // interfaces still on the drawn /24 once the engine is gone
  };
  const Case cases[] = {
      {"all drawn", {1, 1, 1, 1, 1}, {1, 1, 1}, {}, 7, 3},
      {"h1 unchecked", {1, 1, 0, 1, 1}, {1, 1, 1}, {"h1"}, 6, 2},
      {"r1 and h2 unchecked", {0, 1, 1, 1, 0}, {1, 1, 1}, {"r1", "h2"}, 4, 2},
      {"the /30 unchecked", {1, 1, 1, 1, 1}, {1, 0, 1}, {"10.0.1.0/30"}, 5, 3},
      {"the /24 unchecked", {1, 1, 1, 1, 1}, {0, 1, 1}, {"10.0.0.0/24"}, 4, -1},
      {"flags shorter than the lists", {1}, {}, {}, 7, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app.diagram = std::make_unique<Diagram>();
    engine = std::make_unique<DiscoveryEngine>();
    r1 = addDevice("r1", {{"eth0", {"10.0.0.1/24"}}, {"eth1", {"10.0.1.1/30"}}});
    r2 = addDevice("r2", {{"eth0", {"10.0.0.2/24"}}, {"eth1", {"2001:db8::2/64"}}});
    h1 = addDevice("h1", {{"eth0", {"10.0.0.9/24"}}});
    r3 = addDevice("r3", {{"ge0", {"10.0.1.2/30"}}});
    h2 = addDevice("h2", {{"eth0", {"2001:db8::9/64"}}});
    ASSERT_TRUE(create(&c.devices, &c.networks));
    for (const std::string& name : c.absent) EXPECT_EQ(named(name), nullptr) << name;
    EXPECT_EQ(static_cast<int>(liveConnectors().size()), c.connectors);
    // The run's records that were not drawn go with the engine; the drawn ones must not keep
    // pointers to them.
    engine.reset();
    for (Element* n : elementsOfKind(L3KindNetwork)) {
      int lines = 0;
      for (Connector* k : liveConnectors())
        if (k->end2 == n) ++lines;
      EXPECT_EQ(static_cast<int>(n->l3Network->interfaces.size()), lines) << n->name;
      for (const L3Interface* iface : n->l3Network->interfaces) {
        ASSERT_NE(iface->device, nullptr);
        EXPECT_NE(iface->device->element, nullptr);
        EXPECT_EQ(iface->network, n->l3Network.get());
      }
    }
    for (Element* d : elementsOfKind(L3KindDevice))
      for (const L3Interface* iface : d->l3Device->interfaces) {
        EXPECT_EQ(iface->device, d->l3Device.get());
        // What keeps an interface is its connector; one without a network keeps none.
        EXPECT_EQ(iface->connector != nullptr, iface->network != nullptr) << d->name << " " << iface->name;
      }
    if (c.lanMembers >= 0) {
      ASSERT_NE(named("10.0.0.0/24"), nullptr);
      EXPECT_EQ(static_cast<int>(named("10.0.0.0/24")->l3Network->interfaces.size()), c.lanMembers);
    }
    // A device whose only network is not drawn still gets its element, with no line.
    if (Element* lone = c.networks.size() > 1 && !c.networks[0] ? named("h1") : nullptr) {
      EXPECT_EQ(lone->connectorCount(), 0);
      EXPECT_TRUE(lone->l3Device->interfaces.empty());
    }
    expectInvariants();
  }
}

TEST_F(CreateDiagramTest, GravityDrawsBusyFramesAndAClosedWindowAsksToQuit) {
  ASSERT_TRUE(create());
  ASSERT_GE(busy.frames.size(), 5u);
  EXPECT_EQ(busy.frames.front().first, "RUNNING GRAVITY, please wait");
  EXPECT_EQ(busy.frames.front().second, "10 seconds remaining");
  EXPECT_EQ(busy.frames.back().second, "1 seconds remaining");
  EXPECT_EQ(app.modalState, MODAL_NONE);
  EXPECT_TRUE(busy.shownModal.empty());
  // The devices moved from their first places and stay finite.
  for (Element* e : elementsOfKind(L3KindDevice))
    EXPECT_TRUE(std::isfinite(e->position.X) && std::isfinite(e->position.Z)) << e->name;

  // Again with the window closed at the second frame: the run stops there and "Quit" is asked.
  app.diagram = std::make_unique<Diagram>();
  engine = std::make_unique<DiscoveryEngine>();
  addDevice("a", {{"eth0", {"192.0.2.1/24"}}});
  addDevice("b", {{"eth0", {"192.0.2.2/24"}}});
  busy.frames.clear();
  busy.closeAtFrame = 2;
  ASSERT_TRUE(create());
  EXPECT_EQ(busy.frames.size(), 2u);
  EXPECT_EQ(app.modalState, MODAL_QUIT);
  ASSERT_EQ(busy.shownModal.size(), 1u);
  EXPECT_EQ(busy.shownModal[0], WIN_QUIT);
  EXPECT_EQ(elementsOfKind(L3KindDevice).size(), 2u);
}

TEST_F(DiscoveredTest, NothingToDrawMeansNoGravityFrames) {
  // A finished run that found nothing, and one whose every device and network is unchecked.
  ASSERT_TRUE(create());
  EXPECT_TRUE(busy.frames.empty());
  addDevice("a", {{"eth0", {"192.0.2.1/24"}}});
  addDevice("b", {{"eth0", {"192.0.2.2/24"}}});
  const std::vector<uint8_t> off = {0, 0}, netOff = {0};
  ASSERT_TRUE(create(&off, &netOff));
  EXPECT_TRUE(busy.frames.empty());
  EXPECT_TRUE(liveConnectors().empty());
  EXPECT_TRUE(elementsOfKind(L3KindDevice).empty());
}

TEST_F(CreateDiagramTest, ADrawnDiscoverySavedAndOpenedKeepsItsLayer3Records) {
  ASSERT_TRUE(create());
  engine.reset();  // as CREATE does
  const auto dir = std::filesystem::temp_directory_path() / ("topo_discovered_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "found.t2d").string();
  DiagramFileContext save;
  save.meshes = app.meshLibrary.get();
  std::string error;
  ASSERT_TRUE(saveDiagram(diagram(), path, save, &error)) << error;

  Diagram back;
  ASSERT_TRUE(loadDiagram(back, path, DiagramFileContext{})) << back.loadStatus;
  std::filesystem::remove_all(dir);
  std::map<std::string, const Element*> byName;
  for (int32_t s = 0; s < back.elementSlotCount(); ++s)
    if (const Element* e = usedElement(back, s)) byName[e->name] = e;
  ASSERT_EQ(byName.size(), 8u);
  for (const char* name : {"r1", "r2", "h1", "r3", "h2"}) {
    ASSERT_TRUE(byName.count(name)) << name;
    EXPECT_EQ(byName[name]->l3Kind, L3KindDevice) << name;
    EXPECT_EQ(byName[name]->l3Device->name, name);
  }
  const L3Device& r1back = *byName["r1"]->l3Device;
  ASSERT_EQ(r1back.interfaces.size(), 2u);
  std::set<std::string> r1Addresses;
  for (const L3Interface* iface : r1back.interfaces) {
    ASSERT_EQ(iface->ipv4.size(), 1u);
    r1Addresses.insert(iface->name + " " + formatIPv4(iface->ipv4[0].address, iface->ipv4[0].prefix));
    EXPECT_NE(iface->connector, nullptr);
  }
  EXPECT_EQ(r1Addresses, (std::set<std::string>{"eth0 10.0.0.1/24", "eth1 10.0.1.1/30"}));
  const Element* lanBack = byName["10.0.0.0/24"];
  ASSERT_NE(lanBack, nullptr);
  ASSERT_EQ(lanBack->l3Kind, L3KindNetwork);
  EXPECT_EQ(lanBack->l3Network->interfaces.size(), 3u);
  ASSERT_FALSE(lanBack->l3Network->ipv4Prefixes.empty());
  EXPECT_EQ(formatIPv4(lanBack->l3Network->ipv4Prefixes[0].address, lanBack->l3Network->ipv4Prefixes[0].prefix),
            "10.0.0.0/24");
}

// ---- merging into a device element ----------------------------------------------------------

// "old": a device element with one interface on a line to network element "net1"; "lan" an
// existing network element holding 10.1.0.0/24, "ll" one holding the link-local 169.254.0.0/16.
class MergeTest : public DiscoveredTest {
 protected:
  MergeTest() {
    const int32_t device = meshRefOf(SnmpGroupIndex, 1), network = meshRefOf(SnmpGroupIndex, 0);
    old = addBox({4, 0.5f, -2}, device);
    net1 = addBox({9, 0.1f, 0}, network);
    lan = addBox({-8, 0.1f, 5}, network);
    ll = addBox({-8, 0.1f, -5}, network);
    setElementName(diagram(), old, "old");
    EXPECT_TRUE(setElementL3Kind(diagram(), old, L3KindDevice));
    for (int32_t n : {net1, lan, ll}) EXPECT_TRUE(setElementL3Kind(diagram(), n, L3KindNetwork));
    oldLine = link(old, net1);
    Connector* c = liveConnector(diagram(), oldLine);
    EXPECT_NE(createConnectorInterface(c->l3Interface, c, elementL3Device(diagram(), old),
                                       elementL3Network(diagram(), net1)),
              nullptr);
    elementL3Network(diagram(), lan)->ipv4Prefixes.push_back({{10, 1, 0, 0}, 24});
    elementL3Network(diagram(), ll)->ipv4Prefixes.push_back({{169, 254, 0, 0}, 16});
    EXPECT_TRUE(app.changeTracker->recordChange(ChangeElementAdded, captureElementAdded(diagram(), lan)));
  }

  // sw1 as the one-device run finds it: eth0 on the existing /24, eth1 on a network the diagram
  // lacks, eth2 only link-local, eth3 IPv6 only.
  L3Device* discoverSwitch() {
    return addDevice("sw1", {{"eth0", {"10.1.0.5/24"}},
                             {"eth1", {"192.168.7.1/24"}},
                             {"eth2", {"169.254.3.3/16"}},
                             {"eth3", {"2001:db8:5::1/64"}}});
  }
  Element& element(int32_t slot) { return *usedElement(diagram(), slot); }
  bool merge(const std::vector<uint8_t>* flags = nullptr) {
    return mergeDiscoveredDevice(app, busy, element(old), *engine, flags);
  }

  int32_t old = -1, net1 = -1, lan = -1, ll = -1, oldLine = -1;
};

TEST_F(MergeTest, TheElementTakesTheDeviceAndEachInterfaceFindsOrGetsItsNetwork) {
  L3Device* sw1 = discoverSwitch();
  L3Network* found192 = engine->networks[1].get();
  ASSERT_TRUE(merge());

  Element& e = element(old);
  // The old interface's line is gone (a new line may have taken its slot).
  const Connector* inOldSlot = liveConnector(diagram(), oldLine);
  EXPECT_TRUE(!inOldSlot || inOldSlot->otherEnd(&e) != &element(net1));
  EXPECT_STREQ(e.name, "sw1");
  EXPECT_EQ(e.l3Device.get(), sw1);
  EXPECT_EQ(sw1->element, &e);
  EXPECT_EQ(connectorsBetween(&e, &element(net1)), 0);
  EXPECT_EQ(connectorsBetween(&e, &element(lan)), 1);
  EXPECT_EQ(connectorsBetween(&e, &element(ll)), 0);  // link-local addresses match nothing
  EXPECT_EQ(app.changeTracker->changeCount(), 0);

  // Interfaces 1 to 3 of 4 got new network elements around the device at 3 units, 0.2 higher.
  const float kPi = 3.14159265358979f;
  const char* made[] = {"192.168.7.0/24", "169.254.0.0/16", "2001:DB8:5:0:0:0:0:0/64"};
  for (int i = 1; i <= 3; ++i) {
    Element* n = nullptr;
    for (Element* candidate : elementsOfKind(L3KindNetwork))
      if (candidate != &element(net1) && candidate != &element(lan) && candidate != &element(ll) &&
          std::string(candidate->name) == made[i - 1])
        n = candidate;
    ASSERT_NE(n, nullptr) << made[i - 1];
    const float theta = 2 * kPi * static_cast<float>(i) / 4;
    EXPECT_NEAR(n->position.X, 4 + std::sin(theta) * 3, 1e-4f);
    EXPECT_NEAR(n->position.Y, 0.7f, 1e-4f);
    EXPECT_NEAR(n->position.Z, -2 + std::cos(theta) * 3, 1e-4f);
    EXPECT_EQ(n->meshRef, meshRefOf(SnmpGroupIndex, 0));
    EXPECT_EQ(connectorsBetween(&e, n), 1);
  }
  EXPECT_EQ(named("192.168.7.0/24")->l3Network.get(), found192);

  // The engine goes: every interface stays on its line and on the network it was joined to.
  engine.reset();
  ASSERT_EQ(sw1->interfaces.size(), 4u);
  for (const L3Interface* iface : sw1->interfaces) {
    ASSERT_NE(iface->connector, nullptr) << iface->name;
    ASSERT_NE(iface->network, nullptr) << iface->name;
    EXPECT_EQ(iface->connector->otherEnd(&e)->l3Network.get(), iface->network) << iface->name;
  }
  EXPECT_EQ(sw1->interfaces[0]->network, elementL3Network(diagram(), lan));
  EXPECT_EQ(elementL3Network(diagram(), lan)->interfaces.size(), 1u);
  EXPECT_TRUE(elementL3Network(diagram(), net1)->interfaces.empty());
  expectInvariants();
}

TEST_F(MergeTest, AnUncheckedNetworkGivesItsInterfaceNoLine) {
  discoverSwitch();
  // Flags of the run's networks: the /24 already drawn, 192.168.7, link-local, IPv6.
  const std::vector<uint8_t> flags = {1, 0, 1, 0};
  ASSERT_TRUE(merge(&flags));
  EXPECT_EQ(named("192.168.7.0/24"), nullptr);
  EXPECT_EQ(named("2001:DB8:5:0:0:0:0:0/64"), nullptr);
  EXPECT_NE(named("169.254.0.0/16"), nullptr);
  EXPECT_EQ(element(old).connectorCount(), 2);
  // An unchecked flag does not stop a match with a network already in the diagram.
  const std::vector<uint8_t> none = {0, 0, 0, 0};
  app.diagram = std::make_unique<Diagram>();
  engine = std::make_unique<DiscoveryEngine>();
  const int32_t device = addBox({0, 0.5f, 0}, meshRefOf(SnmpGroupIndex, 1));
  const int32_t lan2 = addBox({5, 0.1f, 0}, meshRefOf(SnmpGroupIndex, 0));
  ASSERT_TRUE(setElementL3Kind(diagram(), device, L3KindDevice));
  ASSERT_TRUE(setElementL3Kind(diagram(), lan2, L3KindNetwork));
  elementL3Network(diagram(), lan2)->ipv4Prefixes.push_back({{10, 1, 0, 0}, 24});
  discoverSwitch();
  ASSERT_TRUE(mergeDiscoveredDevice(app, busy, element(device), *engine, &none));
  EXPECT_EQ(connectorsBetween(&element(device), &element(lan2)), 1);
  EXPECT_EQ(element(device).connectorCount(), 1);
  engine.reset();
  expectInvariants();
}

TEST_F(MergeTest, NothingHappensUnlessOneDeviceWasFoundForADeviceElement) {
  struct Case {
    const char* what;
    int devices;
    bool deviceElement;
  };
  for (const Case c : {Case{"two devices", 2, true}, Case{"no device", 0, true}, Case{"a network element", 1, false}}) {
    SCOPED_TRACE(c.what);
    engine = std::make_unique<DiscoveryEngine>();
    for (int i = 0; i < c.devices; ++i) addDevice("d" + std::to_string(i), {{"eth0", {"10.1.0.9/24"}}});
    const size_t networks = engine->networks.size();
    Element& target = c.deviceElement ? element(old) : element(lan);
    EXPECT_FALSE(mergeDiscoveredDevice(app, busy, target, *engine, nullptr));
    EXPECT_STREQ(element(old).name, "old");
    EXPECT_NE(liveConnector(diagram(), oldLine), nullptr);
    EXPECT_EQ(static_cast<int>(engine->devices.size()), c.devices);
    EXPECT_EQ(engine->networks.size(), networks);
    EXPECT_EQ(app.changeTracker->changeCount(), 1);
  }
}

}  // namespace
}  // namespace topo::testing
