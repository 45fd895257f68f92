/*
 * Gives each test its own engine, mesh library and empty diagram, which the test then fills
 * through the helper methods. The constructor cannot stop a test, so it leaves its result in
 * loaded, to be checked before anything else is used. Elements and connectors are made through the
 * model's own functions; elevations and text boxes need a record in the diagram and a scene node
 * as well, tied together by the same identifier. source() hands the export bare pointers to these
 * objects, so the fixture must outlive the call. The free functions cover scratch folders, file
 * reading, addresses and a simple quad.
 */
#pragma once
// A small diagram for the WebGL export tests: the shipped global, SNMP and network mesh groups on
// a NULL-driver engine, two devices and a network with layer-3 data and data fields, a connector
// carrying an interface, and the shapes of an elevation and a text box as mesh nodes.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "files/diagram_records.h"
#include "meshes/mesh_group_library.h"
#include "model/address.h"
#include "model/data_definition.h"
#include "model/diagram.h"
#include "model/diagram_connectors.h"
#include "model/diagram_elements.h"
#include "model/graphics_context.h"
#include "model/l3.h"
#include "model/object_ids.h"
#include "webgl/webgl_export.h"

namespace topo::testing {

using V = irr::core::vector3df;

// A fresh folder under /tmp, removed with everything in it when the test program ends.
inline std::string scratchFolder(const char* tag) {
  static std::vector<std::string> made;
  std::string t = "/tmp/topo_webgl_" + std::string(tag) + "_XXXXXX";
  // mkdtemp writes the final name over the six X's, so it needs the string's own buffer. On
  // failure the result is empty and nothing is noted for removal.
  if (!mkdtemp(&t[0])) return std::string();
  // Registered once, with the first folder. The list already exists at that point, so at exit the
  // handler runs before the list is destroyed.
  if (made.empty())
    std::atexit([] {
      for (const std::string& f : made) {
        // With an error code remove_all reports trouble here instead of throwing, which would end
        // the program inside the exit handler.
        std::error_code ec;
        std::filesystem::remove_all(f, ec);
      }
    });
  made.push_back(t);
  return t;
}

// Read in binary, so pictures can be compared byte for byte. A file that cannot be opened gives an
// empty string, just like an empty file.
inline std::string readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline IPv4Bytes v4(const char* text) {
  IPv4Bytes a{};
  EXPECT_TRUE(parseIPv4Address(text, a)) << text;
  return a;
}
// Splits the eight 16-bit groups into bytes, high byte first: 0x2001 becomes 0x20, 0x01. A prefix
// length in the text is parsed but dropped; callers pass it separately.
inline IPv6Bytes v6bytes(const char* text) {
  IPv6Groups g{};
  int prefix = 0;
  EXPECT_TRUE(parseIPv6(text, g, prefix)) << text;
  IPv6Bytes b{};
  for (int i = 0; i < 8; ++i) {
    b[2 * i] = static_cast<uint8_t>(g[i] >> 8);
    b[2 * i + 1] = static_cast<uint8_t>(g[i] & 0xFF);
  }
  return b;
}

// A quad of two triangles in the XZ plane at height y, as an engine buffer.
inline irr::scene::SMeshBuffer* quadBuffer(float x0, float z0, float x1, float z1, float y) {
  // The caller owns the one reference made here and must drop it after handing the buffer to a
  // mesh.
  auto* b = new irr::scene::SMeshBuffer();
  const irr::video::SColor white(255, 255, 255, 255);
  b->Vertices.push_back(irr::video::S3DVertex(x0, y, z1, 0, 1, 0, white, 0, 0));
  b->Vertices.push_back(irr::video::S3DVertex(x1, y, z1, 0, 1, 0, white, 1, 0));
  b->Vertices.push_back(irr::video::S3DVertex(x1, y, z0, 0, 1, 0, white, 1, 1));
  b->Vertices.push_back(irr::video::S3DVertex(x0, y, z0, 0, 1, 0, white, 0, 1));
  for (irr::u16 i : {0, 1, 2, 0, 2, 3}) b->Indices.push_back(i);
  // Filling the vertex array directly does not update the box, so it is worked out afterwards.
  b->recalculateBoundingBox();
  return b;
}

class WebGLFixture {
 public:
  WebGLFixture() {
    irr::SIrrlichtCreationParameters p;
    p.DriverType = irr::video::EDT_NULL;
    p.LoggingLevel = irr::ELL_NONE;
    context.device = irr::createDeviceEx(p);
    context.driver = context.device->getVideoDriver();
    context.sceneManager = context.device->getSceneManager();
    library = std::make_unique<MeshGroupLibrary>(&context);
    context.meshLibrary = library.get();
    std::string error;
    // The network group must become number 0, because element() and the tests refer to it by that
    // number.
    loaded = library->loadGlobalGroups(TOPO_DATA_DIR, error) &&
             library->addGroupFromFile(std::string(TOPO_DATA_DIR) + "/meshes/network.t2m") == 0;
  }
  ~WebGLFixture() {
    // Members would otherwise be destroyed after this body, when the engine is already gone; the
    // diagram and the library are therefore freed before the device is dropped.
    diagram.reset();
    library.reset();
    context.device->drop();
  }

  WebGLExportSource source() {
    WebGLExportSource s;
    s.diagram = diagram.get();
    s.library = library.get();
    s.driver = context.driver;
    s.scene = context.sceneManager;
    s.installPath = TOPO_DATA_DIR;
    return s;
  }

  int32_t element(const V& position, Rgb colour, const char* name, int32_t mesh = 0) {
    const int32_t slot = addElement(*diagram, position, V(0, 0, 0), V(0, 0, 0), colour, meshRefOf(0, mesh),
                                    library.get());
    EXPECT_GE(slot, 0);
    if (slot >= 0 && name) setElementName(*diagram, slot, name);
    return slot;
  }

  // Two routers joined by a connector whose interface is a device interface, and a network.
  void buildNetwork() {
    router1 = element(V(0, 0, 0), Rgb{255, 0, 0}, "R1");
    router2 = element(V(4, 0, 2), Rgb{0, 0, 255}, "R2");
    network = element(V(-4, 0, 3), Rgb{0, 255, 0}, "LAN");
    DataDefinitionList& data = usedElement(*diagram, router1)->dataValues;
    data.fields.clear();
    addTextField(data, "Location", "Room 4", false, "1");
    addIntegerField(data, "Ports", "24", "1", "48");
    addIPv4Field(data, "Gateway", "10.0.0.254/24");

    // The kind is set before l3Device is followed below, since that record belongs to an element
    // of the device kind.
    setElementL3Kind(*diagram, router1, L3KindDevice);
    setElementL3Kind(*diagram, network, L3KindNetwork);
    L3Device& device = *usedElement(*diagram, router1)->l3Device;
    device.mgmtIPv4 = v4("192.0.2.1");
    device.loopbackIPv4 = v4("192.0.2.100");
    link = addConnector(*diagram, router1, -1, network, -1, ShapeLine, Rgb{255, 255, 0}, 0.1f, V(), V());
    Connector* c = liveConnector(*diagram, link);
    L3Interface* iface = createConnectorInterface(c->l3Interface, c, &device,
                                                  usedElement(*diagram, network)->l3Network.get());
    renameInterface(*iface, "eth0");
    addIPv4(*iface, v4("10.0.0.1"), 24);
    addIPv6(*iface, v6bytes("2001:db8::1"), 64);
  }

  // The shape of an elevation or text box as the scene shows it: a mesh node of two buffers with
  // the record's identifier.
  irr::scene::IMeshSceneNode* shapeNode(int32_t id, float x, float z, float size, float height) {
    // size is half the width: 1 gives a quad 2 wide. After the drops the node holds the mesh and
    // the mesh its buffers; the scene manager owns the node, so callers must not drop it.
    irr::scene::SMesh* mesh = new irr::scene::SMesh();
    irr::scene::SMeshBuffer* sides = quadBuffer(x - size, z - size, x + size, z + size, height / 2);
    irr::scene::SMeshBuffer* top = quadBuffer(x - size, z - size, x + size, z + size, height);
    mesh->addMeshBuffer(sides);
    mesh->addMeshBuffer(top);
    sides->drop();
    top->drop();
    irr::scene::IMeshSceneNode* node = context.sceneManager->addMeshSceneNode(mesh, nullptr, id);
    mesh->drop();
    return node;
  }

  Elevation& elevation(float x, float z) {
    auto e = std::make_shared<Elevation>();
    // Counted before the record is added, so the first elevation gets the base identifier itself.
    e->nodeId = static_cast<int32_t>(ElevationIdBase) + static_cast<int32_t>(diagram->elevations.size());
    e->centreX = x;
    e->centreZ = z;
    e->colour[0] = 200;
    e->colour[1] = 100;
    e->colour[2] = 50;
    diagram->elevations.push_back(e);
    shapeNode(e->nodeId, x, z, 1.0f, 1.0f);
    // The reference stays good when more elevations are added: the list holds shared pointers, so
    // the record itself does not move.
    return *e;
  }

  TextElement& textBox(float x, float z) {
    auto t = std::make_shared<TextElement>();
    t->nodeId = static_cast<int32_t>(TextElementIdBase) + static_cast<int32_t>(diagram->textElements.size());
    t->position = V(x, 0, z);
    diagram->textElements.push_back(t);
    // The shape is built around the origin because the place of a text box is kept in its record;
    // an elevation's shape has its place in the vertices.
    irr::scene::IMeshSceneNode* node = shapeNode(t->nodeId, 0, 0, 1.0f, 0.5f);
    // The export writes this texture as the text box's picture, tt_000.png for the first one.
    irr::video::ITexture* texture = context.driver->addTexture(irr::core::dimension2du(16, 16), "text box");
    node->setMaterialTexture(0, texture);
    return *t;
  }

  GraphicsContext context;
  std::unique_ptr<MeshGroupLibrary> library;
  std::unique_ptr<Diagram> diagram = std::make_unique<Diagram>();
  bool loaded = false;
  // These stay -1 until buildNetwork fills them with slot numbers.
  int32_t router1 = -1, router2 = -1, network = -1, link = -1;
};

}  // namespace topo::testing
