/*
 * Makes the markers' texts and scene nodes and keeps the nodes in step with their monitors. The
 * four meshes are built on first use and shared through MarkerMeshes, while each marker grabs its
 * own node, so the node outlives a parent that is removed. buildMarkerNode comes first,
 * recolourMarker and reattachMarker follow changes of state or parent, and dropMarkerNode must end
 * it, as nothing else here releases the grab.
 */
#include "monitoring/monitor_markers.h"

#include <cmath>
#include <cstdio>

namespace topo {

using irr::core::vector3df;
using irr::video::S3DVertex;
using irr::video::SColor;

namespace {

void addFace(irr::scene::SMeshBuffer& b, const vector3df& p0, const vector3df& p1,
             const vector3df& p2, SColor colour) {
  // Flat normals: every face has its own three vertices. The winding is clockwise seen from
  // outside, the engine's front face.
  vector3df normal = (p1 - p0).crossProduct(p2 - p0);
  normal.normalize();
  const irr::u16 base = static_cast<irr::u16>(b.Vertices.size());
  for (const vector3df& p : {p0, p1, p2}) b.Vertices.push_back(S3DVertex(p, normal, colour, {0, 0}));
  for (irr::u16 i = 0; i < 3; ++i) b.Indices.push_back(static_cast<irr::u16>(base + i));
}

irr::scene::IMesh* makeMesh(bool pyramid, bool up) {
  auto* buffer = new irr::scene::SMeshBuffer();
  const SColor colour(up ? kMarkerUpColour : kMarkerDownColour);
  const float h = kMarkerSize / 2;
  if (pyramid) {
    // Six-sided pyramid pointing up; the hexagonal base is 0.8 of the size across.
    const float r = 0.8f * h;
    const vector3df apex(0, h, 0), centre(0, -h, 0);
    for (int i = 0; i < 6; ++i) {
      const float a0 = static_cast<float>(i) * 3.14159265f / 3, a1 = a0 + 3.14159265f / 3;
      const vector3df c0(r * std::cos(a0), -h, r * std::sin(a0));
      const vector3df c1(r * std::cos(a1), -h, r * std::sin(a1));
      // The corners swap places between the side and base faces, since the two are seen from
      // opposite ends and must both wind clockwise.
      addFace(*buffer, apex, c1, c0, colour);
      addFace(*buffer, centre, c0, c1, colour);
    }
  } else {
    const vector3df top(0, h, 0), bottom(0, -h, 0);
    const vector3df ring[4] = {{h, 0, 0}, {0, 0, h}, {-h, 0, 0}, {0, 0, -h}};
    for (int i = 0; i < 4; ++i) {
      const vector3df& a = ring[i];
      const vector3df& b = ring[(i + 1) % 4];
      addFace(*buffer, top, b, a, colour);
      addFace(*buffer, bottom, a, b, colour);
    }
  }
  buffer->Material.AmbientColor = SColor(up ? kMarkerUpAmbient : kMarkerDownAmbient);
  buffer->Material.Lighting = true;
  buffer->Material.BackfaceCulling = false;  // small and seen from every side
  buffer->recalculateBoundingBox();
  auto* mesh = new irr::scene::SMesh();
  mesh->addMeshBuffer(buffer);
  // The mesh has grabbed the buffer, so the creation reference is given up; the mesh itself
  // returns with one reference for the caller to hold.
  buffer->drop();
  mesh->recalculateBoundingBox();
  return mesh;
}

// A node's scale is multiplied by its parent's, so a parent scaled (2, 1, 4) gives (0.5, 1, 0.25).
// Axes scaled to almost zero get 1 instead of a division by zero.
vector3df inverseScale(irr::scene::ISceneNode* parent) {
  if (!parent) return vector3df(1, 1, 1);
  const vector3df s = parent->getScale();
  auto inv = [](float v) { return std::fabs(v) > 1e-6f ? 1.0f / v : 1.0f; };
  return vector3df(inv(s.X), inv(s.Y), inv(s.Z));
}

}  // namespace

std::string markerDescription(const Monitor& m) {
  char text[256] = {};
  switch (m.kind) {
    case MonitorTcpService:
      snprintf(text, sizeof text, "%i", static_cast<int>(m.port));
      break;
    // Limits are cast to the kind's type, as in snmpValueWithinLimits: a low of -1 reads as -1
    // here but as 4294967295 for UINT32.
    case MonitorSnmpInt32:
      snprintf(text, sizeof text, "%i to %i", static_cast<int32_t>(m.low),
               static_cast<int32_t>(m.high));
      break;
    case MonitorSnmpUInt32:
      snprintf(text, sizeof text, "%u to %u", static_cast<uint32_t>(m.low),
               static_cast<uint32_t>(m.high));
      break;
    case MonitorSnmpUInt64:
      snprintf(text, sizeof text, "%llu to %llu",
               static_cast<unsigned long long>(static_cast<uint64_t>(m.low)),
               static_cast<unsigned long long>(static_cast<uint64_t>(m.high)));
      break;
    case MonitorInterfaceStatus:
      snprintf(text, sizeof text, "%s", m.text.c_str());
      break;
    default:
      break;
  }
  return text;
}

std::string markerKindLine(uint8_t kind, const std::string& description) {
  switch (kind) {
    case MonitorPing: return "PING monitor";
    case MonitorTcpService: return "TCP port " + description;
    case MonitorSnmpPing: return "SNMP PING monitor";
    case MonitorSnmpInt32:
    case MonitorSnmpUInt32:
    case MonitorSnmpUInt64: return "SNMP in values " + description;
    case MonitorInterfaceStatus: return "If " + description + " status";
    default: return "Unknown type";
  }
}

std::string markerHoverLine(const MonitorMarker& marker) {
  if (!marker.up && !marker.problem.empty()) return marker.problem;
  return markerKindLine(marker.kind, marker.description);
}

vector3df elementMarkerPosition(const vector3df& boxMax, int j, int n) {
  // With four monitors, number 1 gets 6.28 / 4 = 1.57, so it sits near X 0 and Z boxMax.Z;
  // separate radii make the circle an ellipse on an oblong box.
  const float theta = n > 0 ? static_cast<float>(j) * kMarkerCircle / static_cast<float>(n) : 0;
  return vector3df(std::cos(theta) * boxMax.X, boxMax.Y + kMarkerRaise, std::sin(theta) * boxMax.Z);
}

MarkerMeshes::~MarkerMeshes() {
  for (auto& pair : meshes_)
    for (irr::scene::IMesh*& m : pair)
      if (m) m->drop();
}

irr::scene::IMesh* MarkerMeshes::mesh(uint8_t kind, bool up) {
  const int shape = kind == MonitorPing ? 0 : 1;
  // A reference to the slot, so the mesh made below is cached. Callers borrow the pointer and must
  // not drop it.
  irr::scene::IMesh*& m = meshes_[shape][up ? 1 : 0];
  if (!m) m = makeMesh(shape == 0, up);
  return m;
}

bool buildMarkerNode(MonitorMarker& marker, MarkerMeshes& meshes, irr::scene::ISceneManager* smgr,
                     irr::scene::ISceneNode* parent) {
  if (!smgr) return false;
  irr::scene::IMesh* mesh = meshes.mesh(marker.kind, marker.up);
  irr::scene::IMeshSceneNode* node =
      smgr->addMeshSceneNode(mesh, parent ? parent : smgr->getRootSceneNode(),
                             static_cast<irr::s32>(marker.nodeId), marker.position,
                             vector3df(0, 0, 0), inverseScale(parent));
  if (!node) return false;
  // Without this, the remove() below would release the last reference and destroy the node.
  node->grab();
  if (!parent) node->remove();  // kept, out of the scene, until its parent is made
  // Up and down meshes share one geometry, so this selector stays right after recolourMarker.
  // Without a selector the node still stands but cannot be picked by its triangles.
  if (irr::scene::ITriangleSelector* selector = smgr->createTriangleSelector(mesh, node)) {
    node->setTriangleSelector(selector);
    selector->drop();
  }
  marker.node = node;
  return true;
}

// marker.up must already hold the new state. A marker without a node needs nothing, as
// buildMarkerNode picks the mesh from up when it runs.
void recolourMarker(MonitorMarker& marker, MarkerMeshes& meshes) {
  if (!marker.node) return;
  // The node copies the mesh's materials (ambient colour included) when it takes the mesh.
  marker.node->setMesh(meshes.mesh(marker.kind, marker.up));
}

void reattachMarker(MonitorMarker& marker, irr::scene::ISceneNode* parent) {
  // A node out of the scene has a null parent, so repeated calls with null also return here.
  if (!marker.node || marker.node->getParent() == parent) return;
  if (!parent) {
    marker.node->remove();
    return;
  }
  marker.node->setParent(parent);
  marker.node->setScale(inverseScale(parent));
}

void dropMarkerNode(MonitorMarker& marker) {
  if (!marker.node) return;
  // remove() gives back the scene's reference and drop() the marker's, which must come last
  // because it can destroy the node.
  marker.node->remove();
  marker.node->drop();
  marker.node = nullptr;
}

}  // namespace topo
