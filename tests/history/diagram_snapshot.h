/*
 * Turns a live Diagram into plain values that hold no pointer into it, so a snapshot stays as it
 * was while the diagram goes on changing. snapshotOf walks the element slots and then the
 * connector slots, skips the free ones, writes pointers as slot numbers and packs nested records
 * into byte vectors. diffSnapshots then compares two such copies, exactly except for geometry, and
 * returns a short text that is empty when they agree. A new model field is noticed only once it
 * has a member in the state struct, is filled in snapshotOf and is compared in diffSnapshots.
 */
#pragma once
// A value copy of every stored field of a diagram's used elements and live connectors, and a
// comparison that names the first field that differs. Undo followed by redo (and the reverse)
// must give back the same snapshot. Cross-references are compared by slot; the order of entries
// in an element's connector and binding lists carries no meaning and is compared as a set; data
// values, remote-access entries and layer-3 records are compared through their stored forms.
// Slot arrays only ever grow, so their sizes are not compared.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "files/diagram_records.h"
#include "model/diagram.h"
#include "platform/bytes.h"

namespace topo::testing {

struct ElementState {
  int selected, editable, meshRef, namePosition, group, hookCount, hooksShown, l3Kind;
  uint32_t sceneId;
  std::string name;
  // Stored in a fixed order without separators: five vectors, then hookCount hooks, then two
  // vectors. An element with four hooks gives 15 + 12 + 6 = 33 floats.
  std::vector<float> geometry;  // position, rotation, scale, box, hooks, 3D text position and rotation
  std::vector<int> color;
  std::vector<int> connectors;                   // connector slots, sorted
  std::vector<std::tuple<int, int, int>> bindings;  // (other slot, own hook, other hook), sorted
  std::vector<uint8_t> data, remote, l3;
  // Optional, so that an element without 3D text differs from one whose text is empty.
  std::optional<std::string> text3d;
  // An entry of -1 is an interface without a connector, -2 a null entry in the list.
  std::vector<int> l3Interfaces;  // slots of the connectors that carry the device's or network's interfaces
  std::vector<uint8_t> graphs;  // every field of each graph definition, in list order
};

struct ConnectorState {
  uint32_t sceneId;
  int shape, group, end1, end2, hook1, hook2, pointCount, selected, editable, handlesShown, hasMonitors;
  std::vector<float> geometry;  // points and width
  std::vector<int> pointSelected, color;
  std::vector<uint8_t> data, l3;
  // Both stay -1 when the connector has no interface. With one, -2 means that the interface has no
  // device or no network.
  int l3Device = -1, l3Network = -1;  // element slots the interface hangs on
};

// The maps are keyed by slot, so an object that comes back in another slot is reported as missing,
// even if its fields are the same.
struct DiagramSnapshot {
  int activeGroup = 0, elementSlots = 0, connectorSlots = 0;
  std::map<int, ElementState> elements;
  std::map<int, ConnectorState> connectors;
};

inline int slotOrMinus(const Diagram& d, const Element* e) { return e ? slotOf(d, e) : -1; }
inline int slotOrMinus(const Diagram& d, const Connector* c) { return c ? slotOf(d, c) : -1; }

inline void pushVec(std::vector<float>& out, const irr::core::vector3df& v) {
  out.push_back(v.X);
  out.push_back(v.Y);
  out.push_back(v.Z);
}

inline DiagramSnapshot snapshotOf(const Diagram& d) {
  DiagramSnapshot s;
  s.activeGroup = d.activeGroup;
  s.elementSlots = d.elementSlotCount();
  s.connectorSlots = d.connectorSlotCount();
  for (int slot = 0; slot < d.elementSlotCount(); ++slot) {
    // Dereferenced before `used` is tested, so free slots must hold an object too.
    const Element& e = *d.elementSlots[static_cast<size_t>(slot)];
    if (!e.used) continue;
    ElementState st{};
    st.selected = e.selected;
    st.editable = e.editable;
    st.meshRef = e.meshRef;
    st.namePosition = e.namePosition;
    st.group = e.group;
    st.hookCount = e.hookCount;
    st.hooksShown = e.hooksShown;
    st.l3Kind = e.l3Kind;
    st.sceneId = e.sceneId;
    // The length is bounded by the array, so a name that fills it without a terminator is read no
    // further; bytes after a terminator are left out.
    st.name.assign(e.name, strnlen(e.name, sizeof e.name));
    for (const auto* v : {&e.position, &e.rotation, &e.scale, &e.boxMin, &e.boxMax}) pushVec(st.geometry, *v);
    // Reads just the first hookCount hooks; leftovers behind them do not count as a difference.
    for (int k = 0; k < e.hookCount; ++k) pushVec(st.geometry, e.hooks[k]);
    pushVec(st.geometry, e.text3dPosition);
    pushVec(st.geometry, e.text3dRotation);
    st.color.assign(e.color, e.color + 3);
    for (const Connector* c : e.connectors)
      if (c) st.connectors.push_back(slotOf(d, c));
    // Sorted but not stripped of duplicates: a connector listed twice still differs from one
    // listed once.
    std::sort(st.connectors.begin(), st.connectors.end());
    for (const Binding& b : e.bindings)
      if (b.element) st.bindings.emplace_back(slotOf(d, b.element), b.ownHook, b.otherHook);
    std::sort(st.bindings.begin(), st.bindings.end());
    ByteWriter data, remote, l3;
    writeDataDefinitions(e.dataValues, data);
    writeRemoteAccessList(e.remoteAccess, remote);
    st.data = data.data();
    st.remote = remote.data();
    st.text3d = e.text3d;
    const std::vector<L3Interface*>* interfaces = nullptr;
    if (e.l3Device) {
      writeDevice(*e.l3Device, l3);
      // Appended after the device's stored form, so that a change to either value makes the bytes
      // differ.
      l3.u8(e.l3Device->scanned);
      l3.i32(e.l3Device->depth);
      interfaces = &e.l3Device->interfaces;
    }
    if (e.l3Network) {
      // Each prefix list is preceded by its length, so an entry cannot pass from one list to the
      // other without changing the bytes.
      l3.i32(static_cast<int32_t>(e.l3Network->ipv4Prefixes.size()));
      for (const auto& p : e.l3Network->ipv4Prefixes) {
        l3.bytes(p.address.data(), p.address.size());
        l3.u8(p.prefix);
      }
      l3.i32(static_cast<int32_t>(e.l3Network->ipv6Prefixes.size()));
      for (const auto& p : e.l3Network->ipv6Prefixes) {
        l3.bytes(p.address.data(), p.address.size());
        l3.u8(p.prefix);
      }
      l3.i32(e.l3Network->depth);
      interfaces = &e.l3Network->interfaces;
    }
    st.l3 = l3.data();
    if (interfaces)
      for (const L3Interface* i : *interfaces) st.l3Interfaces.push_back(i ? slotOrMinus(d, i->connector) : -2);
    // Sorted like the connector and binding lists, so the order in which interfaces were attached
    // again does not matter.
    std::sort(st.l3Interfaces.begin(), st.l3Interfaces.end());
    ByteWriter graphs;
    for (const auto& g : e.graphs) {
      if (!g) {
        // A null graph still leaves one byte, so its place in the list is compared as well.
        graphs.u8(0xFF);
        continue;
      }
      // Writes the length before the characters. Without it the neighbouring texts "ab", "c" and
      // "a", "bc" would give the same bytes.
      auto text = [&](const std::string& t) {
        graphs.i32(static_cast<int32_t>(t.size()));
        graphs.bytes(t.data(), t.size());
      };
      text(g->name);
      graphs.u8(g->graphType);
      graphs.u8(g->bytesToBits);
      graphs.i32(g->pollIntervalMs);
      graphs.i32(g->points);
      graphs.bytes(g->background, 3);
      graphs.bytes(g->textColour, 3);
      graphs.i32(static_cast<int32_t>(g->metrics.size()));
      for (const auto& m : g->metrics) {
        graphs.u8(m.metricType);
        for (const std::string* t : {&m.name, &m.target, &m.host, &m.community}) text(*t);
        graphs.bytes(m.colour, 3);
      }
    }
    st.graphs = graphs.data();
    s.elements.emplace(slot, std::move(st));
  }
  for (int slot = 0; slot < d.connectorSlotCount(); ++slot) {
    const Connector& c = *d.connectorSlots[static_cast<size_t>(slot)];
    if (!c.live) continue;
    ConnectorState st{};
    st.sceneId = c.sceneId;
    st.shape = c.shape;
    st.group = c.group;
    st.end1 = slotOrMinus(d, c.end1);
    st.end2 = slotOrMinus(d, c.end2);
    st.hook1 = c.hook1;
    st.hook2 = c.hook2;
    st.pointCount = c.pointCount;
    st.selected = c.selected;
    st.editable = c.editable;
    st.handlesShown = c.handlesShown;
    st.hasMonitors = c.hasMonitors;
    // pointCount itself is stored as found, but the loop also stops at MaxPoints, so a count that
    // is too large shows up in the comparison without reading past that bound.
    for (int k = 0; k < c.pointCount && k < MaxPoints; ++k) {
      pushVec(st.geometry, c.points[k].position);
      st.pointSelected.push_back(c.points[k].selected);
    }
    // The width comes last in the geometry and so is compared with the same tolerance as the
    // points.
    st.geometry.push_back(c.width);
    st.color.assign(c.color, c.color + 3);
    ByteWriter data, l3;
    writeDataDefinitions(c.dataValues, data);
    st.data = data.data();
    if (const L3Interface* i = c.l3Interface.get()) {
      writeInterface(*i, l3);
      // The interface points to its device, and the device to its element; the slot of that
      // element is what is kept.
      st.l3Device = i->device ? slotOrMinus(d, i->device->element) : -2;
      st.l3Network = i->network ? slotOrMinus(d, i->network->element) : -2;
    }
    st.l3 = l3.data();
    s.connectors.emplace(slot, std::move(st));
  }
  return s;
}

// The tolerance is absolute for values up to 1 and grows with the value in `a` above that: with
// 1e-5, a coordinate of 1000 may be off by 0.01. The test is written as a negated <=, so a NaN on
// either side counts as a difference.
inline bool nearlyEqual(const std::vector<float>& a, const std::vector<float>& b, float tol) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!(std::fabs(a[i] - b[i]) <= tol * std::max(1.0f, std::fabs(a[i])))) return false;
  return true;
}

// Empty when the two snapshots hold the same records; otherwise the first difference.
// Geometry that bindings recompute may differ by rounding: `tol` is the relative tolerance.
inline std::string diffSnapshots(const DiagramSnapshot& a, const DiagramSnapshot& b, float tol = 1e-5f) {
  std::ostringstream why;
  // Returns at the first difference, so later ones stay hidden until this one is gone.
  if (a.activeGroup != b.activeGroup) return "activeGroup";
  for (const auto& [slot, x] : a.elements) {
    auto it = b.elements.find(slot);
    if (it == b.elements.end()) return "element " + std::to_string(slot) + " missing";
    const ElementState& y = it->second;
    const std::string where = "element " + std::to_string(slot) + ": ";
    // These share one text; a failure here does not tell which of the nine values differs.
    if (std::tie(x.selected, x.editable, x.meshRef, x.namePosition, x.group, x.hookCount, x.hooksShown, x.l3Kind,
                 x.sceneId) != std::tie(y.selected, y.editable, y.meshRef, y.namePosition, y.group, y.hookCount,
                                        y.hooksShown, y.l3Kind, y.sceneId))
      return where + "flags, mesh, group or kind";
    if (x.name != y.name) return where + "name '" + x.name + "' vs '" + y.name + "'";
    if (!nearlyEqual(x.geometry, y.geometry, tol)) return where + "geometry";
    if (x.color != y.color) return where + "color";
    if (x.connectors != y.connectors) return where + "connector list";
    if (x.bindings != y.bindings) return where + "bindings";
    if (x.data != y.data) return where + "data values";
    if (x.remote != y.remote) return where + "remote access";
    if (x.text3d != y.text3d) return where + "3D text";
    if (x.l3 != y.l3) return where + "layer-3 record";
    if (x.l3Interfaces != y.l3Interfaces) return where + "layer-3 interfaces";
    if (x.graphs != y.graphs) return where + "graphs";
  }
  // The loop above has shown that each element of `a` is also in `b`; what is left to find is an
  // element that only `b` has.
  for (const auto& [slot, y] : b.elements)
    if (!a.elements.count(slot)) return "element " + std::to_string(slot) + " extra";
  for (const auto& [slot, x] : a.connectors) {
    auto it = b.connectors.find(slot);
    if (it == b.connectors.end()) return "connector " + std::to_string(slot) + " missing";
    const ConnectorState& y = it->second;
    const std::string where = "connector " + std::to_string(slot) + ": ";
    if (std::tie(x.sceneId, x.shape, x.group, x.end1, x.end2, x.hook1, x.hook2, x.pointCount, x.selected, x.editable,
                 x.handlesShown, x.hasMonitors) != std::tie(y.sceneId, y.shape, y.group, y.end1, y.end2, y.hook1,
                                                            y.hook2, y.pointCount, y.selected, y.editable,
                                                            y.handlesShown, y.hasMonitors))
      return where + "ends, hooks, flags or point count";
    if (!nearlyEqual(x.geometry, y.geometry, tol)) return where + "points or width";
    if (x.pointSelected != y.pointSelected || x.color != y.color) return where + "colour or point selection";
    if (x.data != y.data) return where + "data values";
    // Compares the interface's bytes and also the slots it hangs on, so an interface with the same
    // content on another element is still a difference.
    if (x.l3 != y.l3 || x.l3Device != y.l3Device || x.l3Network != y.l3Network) return where + "interface";
  }
  for (const auto& [slot, y] : b.connectors)
    if (!a.connectors.count(slot)) return "connector " + std::to_string(slot) + " extra";
  return "";
}

}  // namespace topo::testing
