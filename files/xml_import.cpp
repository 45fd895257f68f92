// The XML diagram import: mesh groups, elements, connectors and bindings read in this order into
// a diagram of its own, each stage naming itself (and the element or connector it was on) when
// the document is refused.
#include "files/xml_import.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <unistd.h>

#include "files/xml.h"
#include "files/xml_import_values.h"
#include "meshes/mesh_group.h"
#include "meshes/predefined_library.h"
#include "model/diagram.h"
#include "model/diagram_bindings.h"
#include "model/diagram_connectors.h"
#include "model/diagram_elements.h"
#include "model/l3.h"
#include "model/mesh_catalog.h"
#include "model/object_ids.h"

namespace topo {

// Builds a diagram and its mesh groups from a parsed XML document, handed over whole or not at
// all. The stages share one Import with the document's sets, the result and the error text, and
// later stages lean on earlier ones: elements pick meshes by position in the group list, while
// connectors and bindings name elements by entry number. Each stage sets its error text first, and
// elements and connectors replace it with closer ones, so failing code just returns false. The
// top-level function then finishes the diagram or discards everything.
const char* const kXmlErrorOpening = "Error opening file";
const char* const kXmlErrorProcessing = "Error processing file";
const char* const kXmlErrorMeshGroups = "Error loading meshgroups";
const char* const kXmlErrorElements = "Error loading elements";
const char* const kXmlErrorConnectors = "Error loading connectors";
const char* const kXmlErrorBindings = "Error loading bindings";

using irr::core::vector3df;
using namespace xml_import_detail;

namespace {

constexpr int32_t kMaxIndex = std::numeric_limits<int32_t>::max();

// The import's mesh groups seen as the model sees the application's library.
class ImportCatalog : public MeshCatalog {
 public:
  // Keeps a reference to the list, not a copy, so groups loaded after the catalog was made are
  // found too. The list must outlive the catalog.
  explicit ImportCatalog(const std::vector<std::unique_ptr<MeshGroup>>& groups) : groups_(groups) {}
  const Mesh* mesh(int32_t group, int32_t mesh) const {
    if (group < 0 || static_cast<size_t>(group) >= groups_.size() || !groups_[group]) return nullptr;
    const auto& meshes = groups_[static_cast<size_t>(group)]->meshes;
    if (mesh < 0 || static_cast<size_t>(mesh) >= meshes.size()) return nullptr;
    return meshes[static_cast<size_t>(mesh)].get();
  }
  const MeshInfo* findMesh(int32_t meshRef) const override {
    const Mesh* m = mesh(meshGroupOf(meshRef), meshIndexOf(meshRef));
    return m ? &m->info() : nullptr;
  }

 private:
  const std::vector<std::unique_ptr<MeshGroup>>& groups_;
};

// Patterns with a single %i leave `b` unused, which printf formatting allows. Longer texts are cut
// to 127 characters.
std::string format(const char* pattern, int a, int b = 0) {
  char text[128];
  std::snprintf(text, sizeof text, pattern, a, b);
  return text;
}

// The import under way: the document's sets, the result being built and the current error text.
struct Import {
  const XmlNode* diagramNode = nullptr;
  const XmlNode* datadefset = nullptr;
  const XmlNode* radefset = nullptr;
  ImportedDiagram& out;
  std::string& error;
  ImportCatalog catalog;
  int elementCount = 0;  // the `e` entries, whose slots are 0..elementCount-1

  Import(ImportedDiagram& o, std::string& e) : out(o), error(e), catalog(o.groups) {}
  // Usable only once importXmlDocument has created the diagram, which it does before the first
  // stage.
  Diagram& d() { return *out.diagram; }
};

// The order of the `mg` entries gives each group its index, which `meshdata` refers to. A missing
// set passes here, but then the list is empty and the first element is refused; a set without
// entries is an error at once. `file` wins over `predef` when both are given.
bool loadMeshGroups(Import& im, const MeshGroupLoader& loader) {
  im.error = kXmlErrorMeshGroups;
  if (!im.diagramNode) return false;
  const XmlNode* set = findChild(im.diagramNode, "meshgroupset", 0);
  if (!set) return true;
  const int count = countChildren(set, "mg");
  if (count < 1) return false;
  for (int i = 0; i < count; ++i) {
    const XmlNode* mg = findChild(set, "mg", i);
    if (!mg || !loader) return false;
    const char* file = getAttribute(mg, "file");
    std::unique_ptr<MeshGroup> group;
    if (file) {
      group = loader(file, -1);
    } else {
      int64_t predef = 0;
      if (!readInt(getAttribute(mg, "predef"), 0, kMaxIndex, predef)) return false;
      group = loader(std::string(), static_cast<int>(predef));
    }
    if (!group) return false;
    im.out.groups.push_back(std::move(group));
  }
  return true;
}

// x, y and z of a child, all three required when the child is there.
bool readVector(const XmlNode* node, vector3df& v) {
  if (!node) return true;
  bool px = false, py = false, pz = false;
  float x = 0, y = 0, z = 0;
  if (!floatAttribute(*node, "x", x, px) || !floatAttribute(*node, "y", y, py) || !floatAttribute(*node, "z", z, pz))
    return false;
  if (!px || !py || !pz) return false;
  v.set(x, y, z);
  return true;
}

// r, g and b between 0 and 255; a missing one keeps its default unless all three are required.
bool readColor(const XmlNode* node, Rgb& color, bool allRequired) {
  if (!node) return true;
  // Starts from the caller's colour: with a default of 255, 255, 255 and only r="10", the result
  // is 10, 255, 255. The colour is written at the end, so a refused entry leaves it unchanged.
  int64_t c[3] = {color.r, color.g, color.b};
  const char* names[3] = {"r", "g", "b"};
  for (int i = 0; i < 3; ++i) {
    bool present = false;
    if (!intAttribute(*node, names[i], 0, 255, c[i], present)) return false;
    if (!present && allRequired) return false;
  }
  color = Rgb{static_cast<int32_t>(c[0]), static_cast<int32_t>(c[1]), static_cast<int32_t>(c[2])};
  return true;
}

// The part of an element entry that makes the element: mesh, position, scale, rotation, colour,
// name and 3D text. Returns the slot or -1.
int32_t placeImportedElement(Import& im, const XmlNode& e) {
  // An element without `meshdata` takes mesh 0 of group 0, which must exist like a named one.
  int64_t group = 0, mesh = 0;
  bool present = false;
  if (const XmlNode* meshdata = findChild(&e, "meshdata", 0)) {
    if (!intAttribute(*meshdata, "mg", 0, kMaxIndex, group, present) ||
        !intAttribute(*meshdata, "me", 0, kMaxIndex, mesh, present))
      return -1;
  }
  // The mesh must exist among the document's groups (the SNMP group is not one of them).
  if (group >= static_cast<int64_t>(im.out.groups.size()) || mesh > 0xFFFF) return -1;
  const Mesh* shape = im.catalog.mesh(static_cast<int32_t>(group), static_cast<int32_t>(mesh));
  if (!shape) return -1;
  const int32_t meshRef = meshRefOf(static_cast<int32_t>(group), static_cast<int32_t>(mesh));

  vector3df position(0, 0, 0), scale(1, 1, 1);
  if (!readVector(findChild(&e, "position", 0), position)) return -1;
  // Element positions are doubled, so x="3" lands at 6; connector points are used as written.
  position *= 2.0f;
  if (const XmlNode* s = findChild(&e, "scale", 0)) {
    float v[3] = {1, 1, 1};
    const char* names[3] = {"x", "y", "z"};
    // The negated comparison also refuses NaN, which `v <= 0` would let through.
    for (int i = 0; i < 3; ++i)
      if (!floatAttribute(*s, names[i], v[i], present) || !(v[i] > 0.0f)) return -1;
    scale.set(v[0], v[1], v[2]);
  }
  scale *= shape->globalSize;
  float yaw = 0;
  if (const XmlNode* r = findChild(&e, "rotation", 0))
    if (!floatAttribute(*r, "y", yaw, present)) return -1;
  Rgb color{255, 255, 255};
  if (!readColor(findChild(&e, "color", 0), color, false)) return -1;

  // An element may not reach below the floor: it is raised by the missing amount.
  const float bottom = position.Y + shape->boxMin.Y * scale.Y;
  if (bottom < 0.0f) position.Y -= bottom;
  const int32_t slot = addElement(im.d(), position, vector3df(0, yaw, 0), scale, color, meshRef, &im.catalog);
  if (slot < 0) return -1;

  if (const char* name = getAttribute(&e, "name")) setElementName(im.d(), slot, name);
  int64_t namePosition = 0;
  if (readInt(getAttribute(&e, "nameposition"), 0, NamePositionHidden, namePosition))
    setNamePosition(im.d(), slot, static_cast<int32_t>(namePosition));
  if (const XmlNode* t = findChild(&e, "text3d", 0)) {
    if (t->text[0]) {
      float v[6] = {};
      const char* names[6] = {"posx", "posy", "posz", "rx", "ry", "rz"};
      // Text offsets and angles are lenient: one that cannot be read becomes 0, where a bad
      // position or scale refuses the element.
      for (int i = 0; i < 6; ++i)
        if (!readFloat(getAttribute(t, names[i]), v[i])) v[i] = 0.0f;
      if (!setText3d(im.d(), slot, t->text, vector3df(v[0], v[1], v[2]), vector3df(v[3], v[4], v[5])))
        return -1;
    }
  }
  return slot;
}

// `datadef` and `data` of an element or connector.
bool readDataOf(Import& im, const XmlNode& node, DataDefinitionList& list, int index, const char* datadefText,
                const char* fieldText) {
  // The definition has to come first, since it builds the list that the field values are then
  // applied to. applyFieldValues hands back in `field` the number that goes into the error text.
  if (const XmlNode* datadef = findChild(&node, "datadef", 0)) {
    im.error = format(datadefText, index);
    int64_t set = 0;
    if (!readInt(getAttribute(datadef, "id"), 0, kMaxIndex, set) || !buildDataSet(im.datadefset, set, list))
      return false;
  }
  if (const XmlNode* data = findChild(&node, "data", 0)) {
    int field = 0;
    if (!applyFieldValues(*data, list, field)) {
      im.error = format(fieldText, field, index);
      return false;
    }
  }
  return true;
}

// The `mgmtIPv4` attribute must be there even for a device managed over IPv6; when its text does
// not parse, `mgmtIPv6` has to. The kind is set before the device is fetched, because the name and
// addresses go into the device that belongs to that kind.
bool readL3Device(Import& im, const XmlNode& node, int32_t slot) {
  const char* name = getAttribute(&node, "name");
  const char* community = getAttribute(&node, "community");
  const char* mgmt4 = getAttribute(&node, "mgmtIPv4");
  const char* mgmt6 = getAttribute(&node, "mgmtIPv6");
  if (!name || !community || !mgmt4) return false;
  IPv4Bytes address4{};
  IPv6Groups address6{};
  int prefix = 0;
  const bool is4 = parseIPv4(mgmt4, address4, prefix);
  if (!is4 && !(mgmt6 && parseIPv6(mgmt6, address6, prefix))) return false;
  if (!setElementL3Kind(im.d(), slot, L3KindDevice)) return false;
  L3Device* device = elementL3Device(im.d(), slot);
  if (!device) return false;
  device->name = name;
  device->community = community;
  if (is4) {
    device->mgmtIPv4 = address4;
    device->mgmtIsIPv4 = 1;
  } else {
    device->mgmtIPv6 = address6;
    device->mgmtIsIPv4 = 0;
  }
  return true;
}

// The slot must equal the entry number, because connectors and bindings later use the document's
// ids directly as slots. The error text is narrowed before each part, so it names the part that
// failed.
bool loadElement(Import& im, const XmlNode& e, int index) {
  im.error = format("Error processing element %i", index);
  const int32_t slot = placeImportedElement(im, e);
  if (slot != index) return false;  // a fresh diagram gives the n-th entry slot n
  Element& element = *usedElement(im.d(), slot);
  if (!readDataOf(im, e, element.dataValues, index, "Error processing element %i datadef",
                  "Error processing field %i in elem. %i"))
    return false;
  if (const XmlNode* radef = findChild(&e, "radef", 0)) {
    im.error = format("Error processing element %i radef", index);
    int64_t set = 0;
    if (!readInt(getAttribute(radef, "id"), 0, kMaxIndex, set) ||
        !buildRemoteAccessSet(im.radefset, set, element.remoteAccess))
      return false;
  }
  // When an entry has both, `l3dev` wins and `l3net` is ignored.
  if (const XmlNode* l3dev = findChild(&e, "l3dev", 0)) {
    im.error = format("Error processing element %i l3dev", index);
    if (!readL3Device(im, *l3dev, slot)) return false;
  } else if (findChild(&e, "l3net", 0)) {
    im.error = format("Error processing element %i l3net", index);
    if (!setElementL3Kind(im.d(), slot, L3KindNetwork)) return false;
  }
  return true;
}

bool loadElements(Import& im) {
  im.error = kXmlErrorElements;
  const XmlNode* elements = findChild(im.diagramNode, "elements", 0);
  if (!elements) return true;
  const int count = countChildren(elements, "e");
  if (count > MaxSlots) return false;
  // Bounds the ids that connectors and bindings may name. It stays 0 when there is no `elements`
  // node, which leaves the range 0 to -1 and so no valid id.
  im.elementCount = count;
  for (int i = 0; i < count; ++i) {
    const XmlNode* e = findChild(elements, "e", i);
    if (!e || !loadElement(im, *e, i)) return false;
  }
  return true;
}

// An end of a connector: the element slot and its hook (-1 for the element's origin), or -1.
bool readEnd(Import& im, const XmlNode* node, int32_t& slot, int32_t& hook) {
  slot = -1;
  hook = -1;
  if (!node) return true;
  // A missing node is a free end and succeeds with -1 in both outputs. A named hook must exist on
  // that element: with a hookCount of 4, hooks 0 to 3 are accepted.
  int64_t id = 0, h = -1;
  bool present = false;
  if (!readInt(getAttribute(node, "id"), 0, im.elementCount - 1, id)) return false;
  const Element* e = usedElement(im.d(), static_cast<int32_t>(id));
  if (!e || !intAttribute(*node, "hook", 0, MaxHooks - 1, h, present)) return false;
  if (present && h >= e->hookCount) return false;
  slot = static_cast<int32_t>(id);
  hook = present ? static_cast<int32_t>(h) : -1;
  return true;
}

// The connector must join a device element and a network element, in either order: when end1 is
// not the device, end2 is taken for it and then checked. An interface of that name already on the
// device is reused, so several connectors may share one.
bool readInterface(Import& im, const XmlNode& node, Connector& c) {
  const char* name = getAttribute(&node, "name");
  if (!name || !c.end1 || !c.end2) return false;
  Element* deviceElement = c.end1->l3Kind == L3KindDevice ? c.end1 : c.end2;
  Element* networkElement = c.otherEnd(deviceElement);
  if (deviceElement->l3Kind != L3KindDevice || !deviceElement->l3Device || !networkElement ||
      networkElement->l3Kind != L3KindNetwork || !networkElement->l3Network)
    return false;
  L3Device& device = *deviceElement->l3Device;
  int k = findInterface(device, name);
  if (k < 0) k = addInterface(device, name, -1);
  if (k < 0) return false;
  L3Interface* iface = device.interfaces[static_cast<size_t>(k)];
  attachInterface(*iface, networkElement->l3Network.get());
  if (!setConnectorInterface(c.l3Interface, &c, iface)) return false;
  const int count4 = countChildren(&node, "ipv4");
  for (int i = 0; i < count4; ++i) {
    const XmlNode* a = findChild(&node, "ipv4", i);
    const char* value = a ? getAttribute(a, "value") : nullptr;
    IPv4Bytes address{};
    int prefix = 0;
    if (!value || !parseIPv4(value, address, prefix) || !addIPv4(*iface, address, prefix)) return false;
  }
  // For IPv6 the length comes from the `mask` attribute and the one from the parser is ignored;
  // for IPv4 above it comes with the parsed text.
  const int count6 = countChildren(&node, "ipv6");
  for (int i = 0; i < count6; ++i) {
    const XmlNode* a = findChild(&node, "ipv6", i);
    const char* value = a ? getAttribute(a, "value") : nullptr;
    IPv6Groups address{};
    int ignored = 0;
    int64_t mask = 0;
    if (!value || !parseIPv6(value, address, ignored) || !readInt(getAttribute(a, "mask"), 0, 127, mask) ||
        !addIPv6(*iface, ipv6ToBytes(address), static_cast<int>(mask)))
      return false;
  }
  return true;
}

bool loadConnector(Import& im, const XmlNode& c, int index) {
  im.error = format("Error processing connector %i", index);
  int64_t shape = 0, width = 2;
  bool present = false;
  if (!intAttribute(c, "type", 0, 3, shape, present) || !intAttribute(c, "width", 0, 3, width, present)) return false;
  Rgb color{0, 0, 0};
  if (!readColor(findChild(&c, "color", 0), color, true)) return false;
  int32_t end1 = -1, hook1 = -1, end2 = -1, hook2 = -1;
  if (!readEnd(im, findChild(&c, "obj1", 0), end1, hook1) || !readEnd(im, findChild(&c, "obj2", 0), end2, hook2))
    return false;

  // The document's points in order; a free end takes the first (start) or the last (end) of them.
  std::vector<vector3df> points;
  const int count = countChildren(&c, "point");
  if (count > MaxPoints) return false;
  for (int i = 0; i < count; ++i) {
    vector3df p;
    const XmlNode* point = findChild(&c, "point", i);
    if (!point || !readVector(point, p)) return false;
    points.push_back(p);
  }
  // Each free end needs a point of its own: with both ends free, a single point is refused, and
  // two points make a straight connector.
  const int freeEnds = (end1 < 0 ? 1 : 0) + (end2 < 0 ? 1 : 0);
  if (count < freeEnds) return false;
  const vector3df start = end1 < 0 ? points.front() : vector3df();
  const vector3df finish = end2 < 0 ? points.back() : vector3df();
  const int32_t slot = findFreeConnectorSlot(im.d());
  // Widths 0, 1, 2 and 3 become 0.125, 0.25, 0.5 and 1; a missing width is 2 and so gives 0.5.
  const float w = std::ldexp(1.0f, static_cast<int>(width) - 3);
  if (slot < 0 || !connect(im.d(), slot, end1, hook1, end2, hook2, static_cast<int32_t>(shape), color, w, start,
                           finish, false))
    return false;
  // The points between the ends go in before the free end point (if any), in document order.
  const int first = end1 < 0 ? 1 : 0, last = end2 < 0 ? count - 1 : count;
  for (int i = first; i < last; ++i) {
    const int at = i;  // the points before it are in place: the free start and points first..i-1
    if (insertPoint(im.d(), slot, at, points[static_cast<size_t>(i)]) < 0) return false;
  }
  Connector& connector = *liveConnector(im.d(), slot);
  if (!readDataOf(im, c, connector.dataValues, index, "Error processing connector %i datadef",
                  "Error processing field %i in conn. %i"))
    return false;
  // Comes after connect(), as readInterface works on the two elements the connector joins.
  if (const XmlNode* l3int = findChild(&c, "l3int", 0)) {
    im.error = format("Error processing l3int of conn. %i", index);
    if (!readInterface(im, *l3int, connector)) return false;
  }
  return true;
}

// Runs after the elements, which the ends refer to. The entry number serves only the messages
// here; the slot is whichever findFreeConnectorSlot returns.
bool loadConnectors(Import& im) {
  im.error = kXmlErrorConnectors;
  const XmlNode* connectors = findChild(im.diagramNode, "connectors", 0);
  if (!connectors) return true;
  const int count = countChildren(connectors, "c");
  if (count > MaxSlots) return false;
  for (int i = 0; i < count; ++i) {
    const XmlNode* c = findChild(connectors, "c", i);
    if (!c || !loadConnector(im, *c, i)) return false;
  }
  return true;
}

// Unlike a connector's end, a missing node is refused. Only ranges are checked here; bindElements
// decides on the rest, and its false refuses the document.
bool readBindingEnd(Import& im, const XmlNode* node, int64_t& id, int64_t& hook) {
  return node && readInt(getAttribute(node, "id"), 0, im.elementCount - 1, id) &&
         readInt(getAttribute(node, "hook"), 0, MaxHooks - 1, hook);
}

bool loadBindings(Import& im) {
  im.error = kXmlErrorBindings;
  const XmlNode* bindings = findChild(im.diagramNode, "bindings", 0);
  if (!bindings) return true;
  const int count = countChildren(bindings, "b");
  for (int i = 0; i < count; ++i) {
    const XmlNode* b = findChild(bindings, "b", i);
    int64_t src = 0, srcHook = 0, dst = 0, dstHook = 0;
    if (!b || !readBindingEnd(im, findChild(b, "src", 0), src, srcHook) ||
        !readBindingEnd(im, findChild(b, "dst", 0), dst, dstHook) ||
        !bindElements(im.d(), static_cast<int32_t>(src), static_cast<int32_t>(srcHook), static_cast<int32_t>(dst),
                      static_cast<int32_t>(dstHook)))
      return false;
  }
  return true;
}

// The floor takes these fixed values whatever the document holds.
void setImportFloor(Diagram& d) {
  FloorSettings& f = d.floor;
  f.sx = 50.0f;
  f.sy = 50.0f;
  f.tx = 100.0f;
  f.ty = 100.0f;
  f.height = 5.0f;
  f.nodeId = 100;
  f.nlevels = 1;
  f.shape = 0;
  f.texture = 0;
}

bool parseFailed(const XmlNode& root, std::string& error) {
  error = format("Error in file. Line: %i", root.lines);
  return false;
}

}  // namespace

// The strings are captured by value, so the loader may outlive the arguments. The context is
// captured as a pointer and must stay alive while the loader is in use.
MeshGroupLoader fileMeshGroupLoader(GraphicsContext* context, const std::string& installPath,
                                    const std::string& documentFolder) {
  return [context, installPath, documentFolder](const std::string& file, int predef) -> std::unique_ptr<MeshGroup> {
    std::string path;
    if (file.empty()) {
      path = predefinedMeshGroupPath(installPath, predef);
      if (path.empty()) return nullptr;
    } else {
      path = file;
      // A relative name is tried beside the document first: "racks.txt" with the folder "/maps"
      // becomes "/maps/racks.txt" if that can be read. Otherwise the name is used as given,
      // relative to the working directory.
      if (file[0] != '/' && !documentFolder.empty()) {
        const std::string beside = documentFolder + "/" + file;
        if (access(beside.c_str(), R_OK) == 0) path = beside;
      }
    }
    auto group = std::make_unique<MeshGroup>(context);
    if (!compileMeshGroup(*group, path)) return nullptr;
    return group;
  };
}

// The previous content of `out` is dropped before anything is read, so a failed import leaves it
// empty. The Import refers to `out` and `error` directly, which is why the stages need not hand
// anything back. Without a `diagram` element the mesh group stage fails, and its text is reported.
bool importXmlDocument(const XmlNode& root, const MeshGroupLoader& loader, ImportedDiagram& out,
                       std::string& error) {
  out.groups.clear();
  out.diagram.reset();
  Import im(out, error);
  bool ok = false;
  try {
    out.diagram = std::make_unique<Diagram>();
    im.diagramNode = findChild(&root, "diagram", 0);
    if (im.diagramNode) {
      im.datadefset = findChild(im.diagramNode, "datadefset", 0);
      im.radefset = findChild(im.diagramNode, "radefset", 0);
    }
    // && stops at the first failing stage and so keeps its error text.
    ok = loadMeshGroups(im, loader) && loadElements(im) && loadConnectors(im) && loadBindings(im);
  } catch (const std::bad_alloc&) {
    ok = false;  // the text of the stage that ran out of memory stays
  }
  if (!ok) {
    // Nothing half-built is handed on: the caller's diagram stays as it was.
    out.diagram.reset();
    out.groups.clear();
    return false;
  }
  setImportFloor(*out.diagram);
  error.clear();
  return true;
}

bool importXmlDiagramBytes(const char* data, size_t size, const MeshGroupLoader& loader, ImportedDiagram& out,
                           std::string& error) {
  // Emptied here as well, since a parse failure returns before importXmlDocument could do it.
  out = ImportedDiagram();
  error = kXmlErrorProcessing;
  XmlNode root;
  if (!parseXmlBytes(data, size, root, "root")) return parseFailed(root, error);
  return importXmlDocument(root, loader, out, error);
}

bool importXmlDiagram(const std::string& path, const MeshGroupLoader& loader, ImportedDiagram& out,
                      std::string& error) {
  out = ImportedDiagram();
  error = kXmlErrorOpening;
  // This trial open only separates the opening error from a parse error, as parseXml opens the
  // file again and returns false for either.
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  std::fclose(file);
  error = kXmlErrorProcessing;
  XmlNode root;
  if (!parseXml(path, root, "root")) return parseFailed(root, error);
  return importXmlDocument(root, loader, out, error);
}

}  // namespace topo
