#include "files/diagram_objects.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "files/diagram_records.h"
#include "meshes/window_record.h"
#include "model/diagram.h"
#include "model/l3.h"
#include "model/object_ids.h"
#include "platform/bytes.h"

namespace topo {

namespace {

constexpr int32_t kNamePositions = 7;     // 0 above .. 6 not shown
constexpr int32_t kConnectorShapes = 4;   // line, lightning, arrow, double arrow
constexpr uint64_t kBindingBytes = 12;    // other sceneId, own hook, other hook

bool refuse(ByteReader& in) {
  in.fail();
  return false;
}

void writeVector(ByteWriter& out, const irr::core::vector3df& v) {
  out.f32(v.X);
  out.f32(v.Y);
  out.f32(v.Z);
}

bool readVector(ByteReader& in, irr::core::vector3df& v) { return in.f32(v.X) && in.f32(v.Y) && in.f32(v.Z); }

bool isFinite(const irr::core::vector3df& v) {
  return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
}

bool readFiniteVector(ByteReader& in, irr::core::vector3df& v) {
  return readVector(in, v) && (isFinite(v) || refuse(in));
}

bool readColor(ByteReader& in, int32_t (&c)[3]) { return in.i32(c[0]) && in.i32(c[1]) && in.i32(c[2]); }

void writeColor(ByteWriter& out, const int32_t (&c)[3]) {
  for (int32_t v : c) out.i32(v);
}

bool validGroup(int32_t g) { return g >= 0 && g < GroupCount; }

// ---- the 3D text ---------------------------------------------------------------------------------

void writeText3d(const Element& e, ByteWriter& out) {
  if (!e.text3d) {
    out.i32(0);
    return;
  }
  const std::string& text = *e.text3d;
  const size_t length = strnlen(text.c_str(), text.size());
  out.i32(static_cast<int32_t>(length + 1));
  out.bytes(text.data(), length);
  out.u8(0);
  writeVector(out, e.text3dPosition);
  writeVector(out, e.text3dRotation);
}

bool readText3d(Element& e, ByteReader& in) {
  int32_t length = 0;
  if (!in.i32(length)) return false;
  if (length < 0 || !in.canHold(static_cast<uint64_t>(length), 1)) return refuse(in);
  if (length == 0) {
    e.text3d.reset();
    return true;
  }
  const char* p = reinterpret_cast<const char*>(in.current());
  e.text3d = std::string(p, strnlen(p, static_cast<size_t>(length)));
  in.skip(static_cast<size_t>(length));
  return readVector(in, e.text3dPosition) && readVector(in, e.text3dRotation);
}

// Files before version 205 kept the 3D text in an old form: the text of its first text area
// whose flag is set, with the area's six values as position and rotation. The rest is dropped.
bool readLegacyElementForm(Element& e, ByteReader& in) {
  WindowRecord form;
  if (!readWindowRecord(in, form)) return refuse(in);
  for (const WidgetRecord& w : form.widgets) {
    if (w.kind != RecordTextArea) continue;
    // The area's flag says whether it held the text; its six values are floats.
    WidgetFields area;
    if (!decodeWidget(w, area)) return refuse(in);
    if (!area.flag) continue;
    float values[6] = {};
    std::memcpy(values, area.values, sizeof values);
    const std::string buffer(area.block.begin(), area.block.end());
    e.text3d = std::string(buffer.c_str(), strnlen(buffer.c_str(), buffer.size()));
    e.text3dPosition.set(values[0], values[1], values[2]);
    e.text3dRotation.set(values[3], values[4], values[5]);
    break;
  }
  return true;
}

// ---- bindings -----------------------------------------------------------------------------------

bool readBindings(Diagram& d, Element& e, int32_t slot, ByteReader& in, BindingForest& forest) {
  int32_t count = 0;
  if (!in.i32(count)) return false;
  if (count < 0 || !in.canHold(static_cast<uint64_t>(count), kBindingBytes)) return refuse(in);
  for (int32_t i = 0; i < count; ++i) {
    uint32_t otherId = 0;
    int32_t ownHook = 0, otherHook = 0;
    if (!in.u32(otherId) || !in.i32(ownHook) || !in.i32(otherHook)) return false;
    // Each binding is stored once, by the later element, so it names an element read before.
    const int32_t otherSlot = objectSlot(otherId);
    Element* other = otherSlot < slot ? usedElement(d, otherSlot) : nullptr;
    if (!other) return refuse(in);
    if (ownHook < 0 || ownHook >= e.hookCount || otherHook < 0 || otherHook >= other->hookCount)
      return refuse(in);
    if (!forest.join(slot, otherSlot)) return refuse(in);  // would close a cycle
    if (!addBindingEntry(e, other, ownHook, otherHook) || !addBindingEntry(*other, &e, otherHook, ownHook))
      return refuse(in);
  }
  return true;
}

void writeBindings(const Diagram& d, const Element& e, int32_t slot, ByteWriter& out) {
  int32_t count = 0;
  for (const Binding& b : e.bindings) {
    const int32_t other = slotOf(d, b.element);
    if (other >= 0 && other < slot) ++count;
  }
  out.i32(count);
  for (const Binding& b : e.bindings) {
    const int32_t other = slotOf(d, b.element);
    if (other < 0 || other >= slot) continue;
    out.u32(b.element->sceneId);
    out.i32(b.ownHook);
    out.i32(b.otherHook);
  }
}

// ---- connector ends -----------------------------------------------------------------------------

void writeEnd(const Element* end, int32_t hook, ByteWriter& out) {
  if (!end) {
    out.u8(0);
    return;
  }
  out.u8(1);
  out.i32(end->used ? static_cast<int32_t>(end->sceneId) : -1);
  out.i32(hook);
}

// A stored end: presence, then the element's identifier and its hook.
struct StoredEnd {
  Element* element = nullptr;  // the slot's record, checked by checkEnd
  int32_t hook = -1;
  bool present = false;
};

bool readStoredEnd(Diagram& d, ByteReader& in, StoredEnd& end) {
  uint8_t present = 0;
  if (!in.u8(present)) return false;
  if (present == 0) return true;
  if (present != 1) return refuse(in);
  int32_t id = 0;
  if (!in.i32(id) || !in.i32(end.hook)) return false;
  end.present = true;
  const int32_t slot = objectSlot(static_cast<uint32_t>(id));
  if (slot < 0 || slot >= d.elementSlotCount()) return true;  // refused by checkEnd
  end.element = d.elementSlots[static_cast<size_t>(slot)];
  // The ends of a large diagram lie anywhere in memory: asking for the parts of the record that
  // are checked and linked now lets both ends' fetches overlap instead of waiting one by one.
  __builtin_prefetch(end.element);
  __builtin_prefetch(&end.element->hookCount);
  __builtin_prefetch(&end.element->connectors);
  return true;
}

// The end must name an element of this diagram that was read, with a hook it has (-1 is the
// element's origin).
bool checkEnd(ByteReader& in, const StoredEnd& stored, Element*& end, int32_t& hook) {
  end = nullptr;
  hook = -1;
  if (!stored.present) return true;
  hook = stored.hook;
  if (!stored.element || !stored.element->used) return refuse(in);
  end = stored.element;
  if (hook < -1 || hook >= end->hookCount) return refuse(in);
  return true;
}

// An interface is stored only between an L3 device and an L3 network.
bool interfaceEnds(const Connector& c, L3Device*& device, L3Network*& network) {
  device = nullptr;
  network = nullptr;
  if (!c.end1 || !c.end2) return false;
  for (Element* e : {c.end1, c.end2}) {
    if (e->l3Kind == L3KindDevice && e->l3Device) device = e->l3Device.get();
    if (e->l3Kind == L3KindNetwork && e->l3Network) network = e->l3Network.get();
  }
  return device && network;
}

}  // namespace

// ---- the forest of bindings ---------------------------------------------------------------------

BindingForest::BindingForest(int32_t slots) : parent_(static_cast<size_t>(slots > 0 ? slots : 0)) {
  for (size_t i = 0; i < parent_.size(); ++i) parent_[i] = static_cast<int32_t>(i);
}

int32_t BindingForest::root(int32_t a) {
  while (parent_[static_cast<size_t>(a)] != a) {
    int32_t& p = parent_[static_cast<size_t>(a)];
    p = parent_[static_cast<size_t>(p)];  // halve the path as we go
    a = p;
  }
  return a;
}

bool BindingForest::join(int32_t a, int32_t b) {
  if (a < 0 || b < 0 || static_cast<size_t>(a) >= parent_.size() || static_cast<size_t>(b) >= parent_.size())
    return false;
  const int32_t ra = root(a), rb = root(b);
  if (ra == rb) return false;
  parent_[static_cast<size_t>(ra)] = rb;
  return true;
}

// ---- elements -----------------------------------------------------------------------------------

void writeElementSlot(const Diagram& d, int32_t slot, ByteWriter& out) {
  const Element& e = *d.elementSlots[static_cast<size_t>(slot)];
  if (!e.used) {
    out.u8(0);
    return;
  }
  out.u8(1);
  out.i32(e.meshRef);
  out.bytes(e.name, ElementNameSize);
  out.u8(e.namePosition);
  writeVector(out, e.position);
  writeVector(out, e.rotation);
  writeVector(out, e.scale);
  writeColor(out, e.color);
  out.u32(e.sceneId);
  out.i32(e.group);
  writeVector(out, e.boxMin);
  writeVector(out, e.boxMax);
  const int32_t hooks = std::max(0, std::min(e.hookCount, MaxHooks));
  out.i32(hooks);
  for (int32_t k = 0; k < hooks; ++k) writeVector(out, e.hooks[k]);
  // A device record is what makes kind 2 readable; without one the element is written plain.
  int32_t kind = e.l3Kind;
  if ((kind == L3KindDevice && !e.l3Device) || (kind != L3KindNetwork && kind != L3KindDevice)) kind = L3None;
  out.i32(kind);
  if (kind == L3KindDevice) writeDevice(*e.l3Device, out);
  int32_t graphs = 0;
  for (const auto& g : e.graphs) graphs += g ? 1 : 0;
  out.i32(graphs);
  for (const auto& g : e.graphs)
    if (g) writeGraphDefinition(*g, out);
  writeBindings(d, e, slot, out);
  writeDataDefinitions(e.dataValues, out);
  writeRemoteAccessList(e.remoteAccess, out);
  writeText3d(e, out);
}

bool readElementSlot(Diagram& d, int32_t slot, ByteReader& in, int version, BindingForest& forest) {
  uint8_t used = 0;
  if (!in.u8(used)) return false;
  if (!used) return true;
  Element& e = *d.elementSlots[static_cast<size_t>(slot)];
  if (e.used) return refuse(in);
  try {
    if (!in.i32(e.meshRef) || !in.bytes(e.name, ElementNameSize) || !in.u8(e.namePosition)) return false;
    e.name[ElementNameSize - 1] = '\0';
    if (e.namePosition >= kNamePositions) return refuse(in);
    if (!readFiniteVector(in, e.position) || !readFiniteVector(in, e.rotation) ||
        !readFiniteVector(in, e.scale) || !readColor(in, e.color) || !in.u32(e.sceneId) || !in.i32(e.group))
      return false;
    // The identifier is the slot's: anything else would make two objects answer to one pick.
    if (e.sceneId != elementId(slot) || !validGroup(e.group)) return refuse(in);
    // Every scale the editor makes is above 0; sizes and hooks are divided and multiplied by it.
    if (!(e.scale.X > 0 && e.scale.Y > 0 && e.scale.Z > 0)) return refuse(in);
    if (!readVector(in, e.boxMin) || !readVector(in, e.boxMax) || !in.i32(e.hookCount)) return false;
    if (e.hookCount < 0 || e.hookCount > MaxHooks) return refuse(in);
    for (int32_t k = 0; k < e.hookCount; ++k)
      if (!readVector(in, e.hooks[k])) return false;
    e.used = 1;
    e.selected = 0;
    e.hooksShown = 0;
    // A loaded diagram starts with group 0 active.
    e.editable = e.group == 0 ? 1 : 0;

    if (version >= kVersionPayloads) {
      int32_t kind = 0;
      if (!in.i32(kind)) return false;
      if (kind == L3KindDevice) {
        auto device = std::make_unique<L3Device>();
        if (!readDevice(*device, in, version)) return refuse(in);
        device->element = &e;
        e.l3Device = std::move(device);
      } else if (kind == L3KindNetwork) {
        // A network stores nothing: its interfaces come back with the connectors.
        e.l3Network = std::make_unique<L3Network>();
        e.l3Network->element = &e;
      } else if (kind != L3None) {
        return refuse(in);
      }
      e.l3Kind = kind;
    }
    if (version >= kVersionGraphs) {
      int32_t count = 0;
      if (!in.i32(count)) return false;
      if (count < 0 || !in.canHold(static_cast<uint64_t>(count), kGraphHeaderBytes)) return refuse(in);
      e.graphs.reserve(static_cast<size_t>(count));
      for (int32_t i = 0; i < count; ++i) {
        auto graph = std::make_shared<Graph>();
        if (!readGraphDefinition(*graph, in)) return refuse(in);
        e.graphs.push_back(std::move(graph));
      }
    }
    if (!readBindings(d, e, slot, in, forest)) return false;
    if (version >= kVersionPayloads) {
      if (!readDataDefinitions(e.dataValues, in) || !readRemoteAccessList(e.remoteAccess, in))
        return refuse(in);
      return readText3d(e, in);
    }
    return readLegacyElementForm(e, in);
  } catch (const std::bad_alloc&) {
    return refuse(in);
  }
}

// ---- connectors ---------------------------------------------------------------------------------

void writeConnectorSlot(const Diagram& d, int32_t slot, ByteWriter& out) {
  const Connector& c = *d.connectorSlots[static_cast<size_t>(slot)];
  if (!c.live) {
    out.u8(0);
    return;
  }
  out.u8(1);
  out.u32(c.sceneId);
  out.i32(c.shape);
  out.i32(c.group);
  writeEnd(c.end1, c.hook1, out);
  writeEnd(c.end2, c.hook2, out);
  const int32_t points = std::max(0, std::min(c.pointCount, MaxPoints));
  out.i32(points);
  for (int32_t i = 0; i < points; ++i) writeVector(out, c.points[i].position);
  writeColor(out, c.color);
  out.f32(c.width);
  writeDataDefinitions(c.dataValues, out);
  // An interface between anything but a device and a network could not be read back; such a
  // connector is written without it so the file stays readable.
  L3Device* device = nullptr;
  L3Network* network = nullptr;
  if (c.l3Interface && interfaceEnds(c, device, network)) {
    out.u8(1);
    writeInterface(*c.l3Interface.get(), out);
  } else {
    out.u8(0);
  }
}

bool readConnectorSlot(Diagram& d, int32_t slot, ByteReader& in, int version) {
  uint8_t live = 0;
  if (!in.u8(live)) return false;
  if (!live) return true;
  Connector& c = *d.connectorSlots[static_cast<size_t>(slot)];
  if (c.live) return refuse(in);
  try {
    Element* end1 = nullptr;
    Element* end2 = nullptr;
    if (!in.u32(c.sceneId) || !in.i32(c.shape) || !in.i32(c.group)) return false;
    if (c.sceneId != connectorId(slot) || c.shape < 0 || c.shape >= kConnectorShapes || !validGroup(c.group))
      return refuse(in);
    StoredEnd stored1, stored2;
    if (!readStoredEnd(d, in, stored1) || !readStoredEnd(d, in, stored2)) return false;
    if (!checkEnd(in, stored1, end1, c.hook1) || !checkEnd(in, stored2, end2, c.hook2)) return false;
    if (end1 && end1 == end2) return refuse(in);
    if (!in.i32(c.pointCount)) return false;
    if (c.pointCount < 0 || c.pointCount > MaxPoints) return refuse(in);
    for (int32_t i = 0; i < c.pointCount; ++i) {
      if (!readFiniteVector(in, c.points[i].position)) return false;
      c.points[i].selected = 0;
    }
    if (!readColor(in, c.color) || !in.f32(c.width)) return false;
    // Link first, so that the element lists and the connector agree whatever fails later.
    c.end1 = end1;
    c.end2 = end2;
    if (c.pointCount < c.freeEndCount()) return refuse(in);  // nothing to draw a free end at
    if (end1 && !addConnectorRef(*end1, &c)) return refuse(in);
    if (end2 && !addConnectorRef(*end2, &c)) return refuse(in);
    c.live = 1;
    c.selected = 0;
    c.handlesShown = 1;
    c.editable = c.group == 0 ? 1 : 0;
    c.hasMonitors = 0;

    if (version >= kVersionPayloads) {
      if (!readDataDefinitions(c.dataValues, in)) return refuse(in);
      uint8_t hasInterface = 0;
      if (!in.u8(hasInterface)) return false;
      if (hasInterface > 1) return refuse(in);
      if (hasInterface) {
        L3Device* device = nullptr;
        L3Network* network = nullptr;
        if (!interfaceEnds(c, device, network)) return refuse(in);
        if (!readConnectorInterface(c.l3Interface, &c, *device, *network, in, version)) return refuse(in);
      }
      return true;
    }
    // Older files: a flag and, when set, an old form that is read and dropped.
    uint8_t hasForm = 0;
    if (!in.u8(hasForm)) return false;
    if (hasForm) {
      WindowRecord form;
      if (!readWindowRecord(in, form)) return refuse(in);
    }
    return true;
  } catch (const std::bad_alloc&) {
    return refuse(in);
  }
}

}  // namespace topo
