// Drawing a discovery: the networks laid out along the tree of networks, the devices beside
// them, connectors carrying the interfaces, and ten seconds of gravity; or the one device found
// from an element merged into that element.
#include "discovery/discovered_diagram.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <unordered_map>

#include "discovery/discovery_engine.h"
#include "discovery/discovery_preferences.h"
#include "discovery/gravity.h"
#include "discovery/layout.h"
#include "editing/app_state.h"
#include "editing/editor_host.h"
#include "editing/tools.h"
#include "history/change_tracker.h"
#include "model/diagram_connectors.h"
#include "model/diagram_elements.h"
#include "model/element_payload.h"
#include "model/link.h"
#include "model/mesh_catalog.h"
#include "model/object_ids.h"
#include "monitoring/graph_commands.h"
#include "monitoring/monitor_commands.h"
#include "monitoring/monitoring_state.h"

namespace topo {

using irr::core::vector3df;

namespace {

// Indexes within the SNMP mesh group; meshRefOf turns them into the references that elements
// carry.
constexpr int32_t kNetworkMesh = 0, kDeviceMesh = 1;
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kConnectorColor{0, 0, 0};
constexpr float kConnectorWidth = 0.5f;
constexpr float kBaseLift = 0.01f;
// The ring on which a merge puts new networks: 3 units from the device and 0.2 above its position.
constexpr float kMergeRadius = 3.0f, kMergeRise = 0.2f;
constexpr float kTwoPi = 6.28318530717959f;

const MeshCatalog* catalogOf(AppState& app) { return app.meshLibrary.get(); }

// Drawing is the default: with no list, or one too short for the index, the object is drawn. With
// flags {1, 0}, index 1 is left out and index 2 is drawn.
bool drawFlag(const std::vector<uint8_t>* flags, size_t index) {
  return !flags || index >= flags->size() || (*flags)[index] != 0;
}

// The shape's lower bound below an element's position at the mesh's default scale.
float shapeBottom(AppState& app, int32_t meshRef) {
  // An unknown mesh counts as having its bottom at the element's position, so the element is still
  // placed.
  const MeshCatalog* meshes = catalogOf(app);
  const MeshInfo* info = meshes ? meshes->findMesh(meshRef) : nullptr;
  return info ? info->boxMin.Y * info->globalSize.Y : 0.0f;
}

// A white element of the SNMP group's shape whose base rests 0.01 above `at`.
int32_t addSnmpElement(AppState& app, int32_t mesh, const LayoutPoint& at, const std::string& name) {
  const int32_t meshRef = meshRefOf(SnmpGroupIndex, mesh);
  // For a shape whose box starts at -0.5 with a global size of 2, the bottom is -1; at floor
  // height 0 the element goes to 0 + 1 + 0.01 = 1.01.
  const vector3df position(at.x, at.y - shapeBottom(app, meshRef) + kBaseLift, at.z);
  const int32_t slot = addElement(*app.diagram, position, vector3df(0, 0, 0), vector3df(-1, -1, -1), kWhite,
                                  meshRef, catalogOf(app), app.scene);
  if (slot >= 0 && !name.empty()) setElementName(*app.diagram, slot, name.c_str(), app.scene);
  return slot;
}

// Ownership passes from the engine's list to the element. The record itself stays at the same
// place in memory, so interfaces that point to it remain valid. The back pointer is what later
// lets a device's interface find the element to draw its line to.
void adoptNetwork(Element& e, std::unique_ptr<L3Network> network) {
  releaseElementL3(e);
  network->element = &e;
  e.l3Network = std::move(network);
  e.l3Kind = L3KindNetwork;
}

// Whatever the element held before is released first, so pointers into its old device record must
// not be used after this call.
void adoptDevice(Element& e, std::unique_ptr<L3Device> device) {
  releaseElementL3(e);
  device->element = &e;
  e.l3Device = std::move(device);
  e.l3Kind = L3KindDevice;
}

// The first IPv4 prefix names the network, then the first IPv6 one. With neither the name is
// empty, and callers leave the element unnamed.
std::string networkName(const L3Network& network) {
  if (!network.ipv4Prefixes.empty())
    return formatIPv4(network.ipv4Prefixes[0].address, network.ipv4Prefixes[0].prefix);
  if (!network.ipv6Prefixes.empty())
    return formatIPv6(ipv6FromBytes(network.ipv6Prefixes[0].address), network.ipv6Prefixes[0].prefix);
  return std::string();
}

// A line from the device element to the network element carrying the interface. The interface
// is taken from wherever it is held, so a connector made again takes over the earlier one's.
bool joinInterface(AppState& app, Element& device, Element& network, L3Interface* iface) {
  Diagram& d = *app.diagram;
  const LinkOutcome made = link(d, device.sceneId, device.position, network.sceneId, network.position, ShapeLine,
                                kConnectorColor, kConnectorWidth, app.scene);
  // The link can fail, so the slot is looked up again before the interface is handed over. On
  // false the interface has not been given to a connector here.
  Connector* c = liveConnector(d, made.slot);
  if (!c) return false;
  return setConnectorInterface(c->l3Interface, c, iface);
}

// Moved-out records leave empty entries; the engine's lists hold only what it still owns.
template <typename T>
void dropEmpty(std::vector<std::unique_ptr<T>>& list) {
  // The order is kept but indexes shift, so this has to wait until nothing refers to the list by
  // index any more.
  std::vector<std::unique_ptr<T>> kept;
  for (auto& p : list)
    if (p) kept.push_back(std::move(p));
  list.swap(kept);
}

// Drawing many objects at once is not an undoable step: the history starts again, so no older
// change names slots the drawing took.
void startHistoryAgain(AppState& app) {
  if (app.changeTracker) app.changeTracker->clearHistory();
}

LayoutPoint viewCentreOnFloor(AppState& app) {
  if (!app.graphics || !app.graphics->driver) return rootPosition(false, {});
  const irr::core::dimension2du size = app.graphics->driver->getScreenSize();
  // The pick goes through the middle of the screen. A code below 100 does not count as a hit, and
  // rootPosition then chooses the place without relying on the picked point.
  const ScenePick pick = pickAt(app, static_cast<int>(size.Width / 2), static_cast<int>(size.Height / 2));
  return rootPosition(pick.code >= 100, LayoutPoint{pick.point.X, pick.point.Y, pick.point.Z});
}

// Copies the drawn elements into gravity bodies, lets the simulation move those and writes their
// positions back at each frame and once more at the end. The diagram's elements are thus changed
// by writeBack alone, not by the simulation itself.
void runLayoutGravity(AppState& app, EditorHost& host, const std::vector<int32_t>& networkSlots,
                      const std::vector<int32_t>& deviceSlots, const LayoutInput& input, GravityOptions options) {
  Diagram& d = *app.diagram;
  GravityState state;
  try {
    // A slot that was not drawn still gets a body, so body n stays network n or device n. The
    // interface and member lists refer to bodies by these indexes, and leaving one out would shift
    // the rest.
    auto body = [&](int32_t slot) {
      GravityBody b;
      const Element* e = usedElement(d, slot);
      if (!e) return b;
      b.element = slot;
      b.x = e->position.X;
      b.y = e->position.Y;
      b.z = e->position.Z;
      b.bottom = e->boxMin.Y * e->scale.Y;
      return b;
    };
    for (int32_t slot : networkSlots) state.networks.push_back(body(slot));
    for (int32_t slot : deviceSlots) state.devices.push_back(body(slot));
    state.deviceNetworks = input.deviceInterfaceNetworks;
    // The layout's pairs are (device, place of the interface); gravity needs just the device
    // index.
    for (const auto& members : input.networkMembers) {
      std::vector<int> devices;
      for (const auto& m : members) devices.push_back(m.first);
      state.networkMembers.push_back(std::move(devices));
    }
  } catch (const std::bad_alloc&) {
    return;  // the elements stay where the layout put them
  }
  auto writeBack = [&] {
    for (const auto* list : {&state.networks, &state.devices})
      for (const GravityBody& b : *list)
        if (b.element >= 0)
          setElementPosition(d, b.element,
                             vector3df(static_cast<float>(b.x), static_cast<float>(b.y), static_cast<float>(b.z)),
                             app.scene);
  };
  // The caller's duration, clock and dimension are kept, but its frame callback, if it set one, is
  // replaced by the one below.
  GravityOptions run = std::move(options);
  // Positions are written before the frame is drawn, so the user sees the current state. The
  // host's answer goes back to the simulation.
  run.frame = [&](int secondsRemaining) {
    writeBack();
    char line2[64];
    std::snprintf(line2, sizeof line2, "%i seconds remaining", secondsRemaining);
    return host.drawBusyFrame("RUNNING GRAVITY, please wait", line2);
  };
  const GravityResult result = runGravity(state, run);
  // Takes over the movement since the last frame callback.
  writeBack();
  if (result.stopped && !app.quitRequested && app.modalState != MODAL_QUIT) {
    // The program window was closed while the layout ran: the close asks "Quit" as it always does
    // (unless the window is gone altogether, and the program already ends).
    app.modalState = MODAL_QUIT;
    host.showModalWindow(WIN_QUIT);
  }
}

}  // namespace

// The interactive form: the preference decides between flat and spatial gravity, and the other
// options keep their defaults.
bool createDiscoveredDiagram(AppState& app, EditorHost& host, DiscoveryEngine& engine,
                             const std::vector<uint8_t>* deviceDraw, const std::vector<uint8_t>* networkDraw) {
  GravityOptions options;
  options.in3D = discoveryPreferences().gravity3D;
  return createDiscoveredDiagram(app, host, engine, deviceDraw, networkDraw, options);
}

// Works in fixed stages: number the records, compute the layout, draw networks, draw devices with
// their lines, then settle by gravity. A false return comes before the first element is added.
// Records of drawn objects move into the diagram; those left undrawn stay with the engine.
bool createDiscoveredDiagram(AppState& app, EditorHost& host, DiscoveryEngine& engine,
                             const std::vector<uint8_t>* deviceDraw, const std::vector<uint8_t>* networkDraw,
                             const GravityOptions& gravity) {
  if (!app.diagram) return false;
  Diagram& d = *app.diagram;
  auto& devices = engine.devices;
  auto& networks = engine.networks;

  LayoutInput input;
  std::vector<LayoutNode> nodes;
  // -1 marks a record that has no element.
  std::vector<int32_t> networkSlots(networks.size(), -1), deviceSlots(devices.size(), -1);
  try {
    // Interfaces point to their network and device by address, while the layout works with
    // indexes; these maps translate.
    std::unordered_map<const L3Network*, int> networkIndex;
    std::unordered_map<const L3Device*, int> deviceIndex;
    for (size_t i = 0; i < networks.size(); ++i)
      if (networks[i]) networkIndex[networks[i].get()] = static_cast<int>(i);
    for (size_t i = 0; i < devices.size(); ++i)
      if (devices[i]) deviceIndex[devices[i].get()] = static_cast<int>(i);
    input.deviceInterfaceNetworks.resize(devices.size());
    input.networkMembers.resize(networks.size());
    for (size_t i = 0; i < devices.size(); ++i) {
      if (!devices[i]) continue;
      for (const L3Interface* iface : devices[i]->interfaces) {
        auto found = iface ? networkIndex.find(iface->network) : networkIndex.end();
        // An interface without a known network still gets an entry, so positions match the
        // device's interface list. Interfaces on network 0, on none and on network 2 give {0, -1,
        // 2}.
        input.deviceInterfaceNetworks[i].push_back(found == networkIndex.end() ? -1 : found->second);
      }
    }
    for (size_t n = 0; n < networks.size(); ++n) {
      if (!networks[n]) continue;
      for (const L3Interface* iface : networks[n]->interfaces) {
        auto owner = iface ? deviceIndex.find(iface->device) : deviceIndex.end();
        if (owner == deviceIndex.end()) continue;
        const auto& list = devices[static_cast<size_t>(owner->second)]->interfaces;
        int place = 0;
        while (place < static_cast<int>(list.size()) && list[static_cast<size_t>(place)] != iface) ++place;
        // The pair holds the device's index and the interface's position in its list: the third
        // interface of device 4 gives (4, 2).
        input.networkMembers[n].emplace_back(owner->second, place);
      }
    }
    // The order matters: the tree is chosen from the graph's nodes, and the radial placement
    // follows that tree outwards from the view's centre. Unticked networks take part too, so
    // ticking changes what is drawn but not the places computed here.
    nodes = buildNetworkGraph(input);
    spanningTree(nodes);
    placeRadially(nodes, viewCentreOnFloor(app));
  } catch (const std::bad_alloc&) {
    return false;
  }

  for (size_t n = 0; n < networks.size(); ++n) {
    if (!networks[n] || !drawFlag(networkDraw, n)) continue;
    // The name is read here because the record leaves the list a few lines below.
    const int32_t slot = addSnmpElement(app, kNetworkMesh, nodes[n].position, networkName(*networks[n]));
    Element* e = usedElement(d, slot);
    if (!e) continue;  // skipped, and the devices get no connector to it
    adoptNetwork(*e, std::move(networks[n]));
    nodes[n].element = slot;
    networkSlots[n] = slot;
  }

  // Devices come after the networks because a line needs the network's element, which adoptNetwork
  // has set by now.
  for (size_t i = 0; i < devices.size(); ++i) {
    if (!devices[i] || !drawFlag(deviceDraw, i)) continue;
    const LayoutPoint at = devicePosition(input, nodes, static_cast<int>(i));
    const int32_t slot = addSnmpElement(app, kDeviceMesh, at, devices[i]->name);
    Element* e = usedElement(d, slot);
    if (!e) continue;
    adoptDevice(*e, std::move(devices[i]));
    deviceSlots[i] = slot;
    // A copy is walked, so the loop does not depend on the device's own list staying unchanged
    // while lines are made.
    const std::vector<L3Interface*> interfaces = e->l3Device->interfaces;
    for (L3Interface* iface : interfaces) {
      // A network that was left out has no element, so its interfaces get no line.
      if (!iface || !iface->network || !iface->network->element) continue;
      joinInterface(app, *e, *iface->network->element, iface);
    }
  }

  // A run that found nothing to draw (or all of it unchecked) has nothing to settle: no ten
  // seconds of frames for an empty picture.
  bool anyDrawn = false;
  for (const auto* slots : {&networkSlots, &deviceSlots})
    for (int32_t slot : *slots) anyDrawn = anyDrawn || slot >= 0;
  if (anyDrawn) runLayoutGravity(app, host, networkSlots, deviceSlots, input, gravity);

  // The index-based slot lists are finished with, so the engine's lists may close up now.
  dropEmpty(devices);
  dropEmpty(networks);
  startHistoryAgain(app);
  return true;
}

namespace {

// An existing network element whose prefixes hold one of the interface's addresses masked to
// its prefix; link-local addresses are not used for matching.
Element* matchingNetworkElement(Diagram& d, const L3Interface& iface, const DiscoveryPreferences& prefs) {
  // Slots are searched in ascending order and the first match wins, even if a later element holds
  // the same prefix.
  for (int32_t slot = 0; slot < d.elementSlotCount(); ++slot) {
    Element* e = usedElement(d, slot);
    if (!e || e->l3Kind != L3KindNetwork || !e->l3Network) continue;
    const L3Network& net = *e->l3Network;
    for (const InterfaceIPv4& a : iface.ipv4) {
      // Link-local prefixes repeat from link to link, so matching on them would join unrelated
      // networks.
      if (inPrefixList(prefs.linkLocal4, a.address, a.prefix)) continue;
      // The host part is cleared before comparing: host 20 in a /24 looks for the prefix ending in
      // 0 with length 24.
      const NetworkPrefix4 wanted{ipv4NetworkOf(a.address, a.prefix), a.prefix};
      for (const NetworkPrefix4& p : net.ipv4Prefixes)
        if (p == wanted) return e;
    }
    for (const InterfaceIPv6& a : iface.ipv6) {
      if (inPrefixList(prefs.linkLocal6, ipv6FromBytes(a.address), a.prefix)) continue;
      const NetworkPrefix6 wanted{ipv6NetworkOf(a.address, a.prefix), a.prefix};
      for (const NetworkPrefix6& p : net.ipv6Prefixes)
        if (p == wanted) return e;
    }
  }
  return nullptr;
}

// Connectors are recognised by the address of the device record behind their interface, so that
// record must still exist.
void deleteInterfaceConnectors(AppState& app, const L3Device& device) {
  Diagram& d = *app.diagram;
  for (int32_t slot = 0; slot < d.connectorSlotCount(); ++slot) {
    Connector* c = liveConnector(d, slot);
    if (!c || !c->l3Interface || c->l3Interface->device != &device) continue;
    // Its markers hang under the anchor node: their monitors stop before the node goes.
    if (app.monitoring) stopConnectorMonitors(*app.monitoring, d, *c);
    // Graphs are found by the connector's id, so they are closed while the connector still exists.
    closeObjectGraphs(app, connectorId(slot));
    deleteConnector(d, slot, app.scene);
  }
}

}  // namespace

// Replaces the element's device record with the one found, then joins each interface to a network
// already in the diagram or to a new one on a ring around the device. The refusals come before the
// first change, so false leaves both diagram and engine as they were.
bool mergeDiscoveredDevice(AppState& app, EditorHost& host, Element& element, DiscoveryEngine& engine,
                           const std::vector<uint8_t>* networkDraw) {
  (void)host;
  if (!app.diagram || !element.used || element.l3Kind != L3KindDevice || !element.l3Device) return false;
  // Empty entries are skipped: {empty, X, empty} gives found 1 and index 1. With none or several
  // devices it would be unclear which to merge.
  size_t found = 0, index = 0;
  for (size_t i = 0; i < engine.devices.size(); ++i)
    if (engine.devices[i]) {
      ++found;
      index = i;
    }
  if (found != 1) return false;
  Diagram& d = *app.diagram;
  const int32_t slot = element.slot();
  // Guards against an element that is not the live one in this diagram's slot, since later calls
  // go by slot number.
  if (usedElement(d, slot) != &element) return false;
  const DiscoveryPreferences prefs = discoveryPreferences();

  // Has to precede adoptDevice, which releases the old record that these connectors are matched
  // against.
  deleteInterfaceConnectors(app, *element.l3Device);
  adoptDevice(element, std::move(engine.devices[index]));
  L3Device& device = *element.l3Device;
  // Unlike a newly drawn element, the name is set even when it is empty, so the old one does not
  // remain.
  setElementName(d, slot, device.name.c_str(), app.scene);

  // Taken before any record moves out. The addresses stay valid as keys because moving a
  // unique_ptr does not move the record.
  std::unordered_map<const L3Network*, size_t> networkIndex;
  for (size_t n = 0; n < engine.networks.size(); ++n)
    if (engine.networks[n]) networkIndex[engine.networks[n].get()] = n;
  // Where each discovered network went when an interface before took its record.
  std::unordered_map<const L3Network*, Element*> placed;

  const std::vector<L3Interface*> interfaces = device.interfaces;
  const size_t count = interfaces.size();
  for (size_t i = 0; i < count; ++i) {
    L3Interface* iface = interfaces[i];
    if (!iface) continue;
    // The diagram's own networks come first, including those added earlier in this loop. The tick
    // list is not asked here, so an unticked network that the diagram already shows still gets its
    // line.
    Element* target = matchingNetworkElement(d, *iface, prefs);
    if (!target) {
      L3Network* discovered = iface->network;
      auto already = placed.find(discovered);
      if (discovered && already != placed.end()) {
        target = already->second;
      } else {
        auto known = discovered ? networkIndex.find(discovered) : networkIndex.end();
        if (networkDraw && known != networkIndex.end() && !drawFlag(networkDraw, known->second)) continue;
        // The angle follows the interface's index, so interfaces that need no new network leave
        // gaps in the ring. With four interfaces, i = 1 gives a quarter turn: sine 1, cosine 0,
        // thus 3 units along X and none along Z.
        const float theta = kTwoPi * static_cast<float>(i) / static_cast<float>(count);
        const vector3df at(element.position.X + std::sin(theta) * kMergeRadius, element.position.Y + kMergeRise,
                           element.position.Z + std::cos(theta) * kMergeRadius);
        const int32_t made = addElement(d, at, vector3df(0, 0, 0), vector3df(-1, -1, -1), kWhite,
                                        meshRefOf(SnmpGroupIndex, kNetworkMesh), catalogOf(app), app.scene);
        target = usedElement(d, made);
        if (!target) continue;
        std::unique_ptr<L3Network> record;
        // The record can be taken once; a later interface on the same network finds its element
        // through placed. An interface with no listed network gets an empty record, without
        // prefixes and so without a name.
        if (known != networkIndex.end()) record = std::move(engine.networks[known->second]);
        else record = std::make_unique<L3Network>();
        adoptNetwork(*target, std::move(record));
        // Interfaces with no network at all are not remembered, so they do not end up sharing one
        // element.
        if (discovered) placed[discovered] = target;
        const std::string name = networkName(*target->l3Network);
        if (!name.empty()) setElementName(d, made, name.c_str(), app.scene);
      }
    }
    // The interface belongs to the network it is joined to from now on: the discovered network
    // it came with goes with the engine.
    if (iface->network != target->l3Network.get()) attachInterface(*iface, target->l3Network.get());
    // Comes after the interface is attached to the target's record, so the line and the record
    // agree on the network.
    joinInterface(app, element, *target, iface);
  }

  dropEmpty(engine.devices);
  // Networks whose place was taken by an existing element were never moved out, so they remain in
  // the engine's list.
  dropEmpty(engine.networks);
  startHistoryAgain(app);
  return true;
}

}  // namespace topo
