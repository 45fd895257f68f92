/*
 * Builds the mesh and scene node a live graph is shown on, and moves, turns and resizes them. The
 * graph record holds the truth: each change is written to its position, rotation or size first and
 * then carried to the node, if there is one. Moving and turning update the node in place, while a
 * new size replaces mesh and node, because the size is baked into the vertices.
 */
#include "monitoring/graph_board.h"

#include <algorithm>

namespace topo {

namespace {

using irr::core::vector3df;
using irr::video::S3DVertex;
using irr::video::SColor;

const SColor kWhite(255, 255, 255, 255);

// One face of four corners in clockwise order as seen from where the normal points.
void addFace(irr::scene::SMeshBuffer& b, const vector3df corners[4], const vector3df& normal, const float u[4],
             const float v[4], SColor colour) {
  // Each face brings its own four vertices, so neighbouring faces keep separate normals and
  // texture corners. For the second face of a buffer first is 4, giving the triangles 4, 5, 6 and
  // 4, 6, 7.
  const irr::u16 first = static_cast<irr::u16>(b.Vertices.size());
  for (int i = 0; i < 4; ++i) b.Vertices.push_back(S3DVertex(corners[i], normal, colour, {u[i], v[i]}));
  for (irr::u16 i : {0, 1, 2, 0, 2, 3}) b.Indices.push_back(static_cast<irr::u16>(first + i));
}

// A box between two corners, its six faces turned outwards.
void addBox(irr::scene::SMeshBuffer& b, const vector3df& lo, const vector3df& hi) {
  const float u[4] = {0, 0, 1, 1}, v[4] = {1, 0, 0, 1};
  const float x0 = lo.X, y0 = lo.Y, z0 = lo.Z, x1 = hi.X, y1 = hi.Y, z1 = hi.Z;
  const vector3df front[4] = {{x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}};
  const vector3df back[4] = {{x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {x0, y0, z1}};
  const vector3df left[4] = {{x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, {x0, y0, z0}};
  const vector3df right[4] = {{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}};
  const vector3df top[4] = {{x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}};
  const vector3df bottom[4] = {{x0, y0, z1}, {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}};
  addFace(b, front, {0, 0, -1}, u, v, kWhite);
  addFace(b, back, {0, 0, 1}, u, v, kWhite);
  addFace(b, left, {-1, 0, 0}, u, v, kWhite);
  addFace(b, right, {1, 0, 0}, u, v, kWhite);
  addFace(b, top, {0, 1, 0}, u, v, kWhite);
  addFace(b, bottom, {0, -1, 0}, u, v, kWhite);
}

// The absolute transform is refreshed at once; otherwise a pick before the next scene pass would
// still test the old place.
void placeNode(LiveGraph& graph) {
  if (!graph.node) return;
  graph.node->setPosition(graph.position);
  graph.node->setRotation(graph.rotation);
  graph.node->updateAbsolutePosition();
}

}  // namespace

irr::scene::SMesh* buildBoardMesh(float width, float height, irr::video::ITexture* chart) {
  auto* mesh = new irr::scene::SMesh();
  auto* quad = new irr::scene::SMeshBuffer();
  auto* frame = new irr::scene::SMeshBuffer();
  // The quad starts one frame width up, so the board's bottom edge lies at the node's position.
  // Width 2 and height 1 give a quad from x -1 to 1 and y 0.05 to 1.05.
  const float x0 = -width / 2, x1 = width / 2, y0 = kBoardFrame, y1 = height + kBoardFrame;

  // The chart seen from the front (towards -z) and from behind, where left and right swap so the
  // chart still reads from left to right.
  const vector3df front[4] = {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}};
  const float fu[4] = {0, 0, 1, 1}, fv[4] = {1, 0, 0, 1};
  addFace(*quad, front, {0, 0, -1}, fu, fv, kWhite);
  const vector3df back[4] = {{x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}};
  addFace(*quad, back, {0, 0, 1}, fu, fv, kWhite);
  quad->Material.setTexture(0, chart);
  quad->Material.Lighting = false;
  quad->recalculateBoundingBox();

  // The frame: four bars 0.05 wide around the quad, 0.1 deep.
  const float f = kBoardFrame, d = kBoardDepth / 2;
  // The bottom and top bars run over the corners and the side bars fit between them, so no two
  // bars overlap.
  addBox(*frame, {x0 - f, 0, -d}, {x1 + f, f, d});                  // bottom
  addBox(*frame, {x0 - f, y1, -d}, {x1 + f, y1 + f, d});            // top
  addBox(*frame, {x0 - f, f, -d}, {x0, y1, d});                     // left
  addBox(*frame, {x1, f, -d}, {x1 + f, y1, d});                     // right
  frame->Material.Lighting = false;
  frame->recalculateBoundingBox();

  // The mesh takes its own reference to each buffer, so the ones from new are dropped here.
  mesh->addMeshBuffer(quad);
  mesh->addMeshBuffer(frame);
  quad->drop();
  frame->drop();
  mesh->recalculateBoundingBox();
  return mesh;
}

bool buildGraphBoard(LiveGraph& graph, irr::scene::ISceneManager* scene) {
  // The old node goes first, so a rebuild never leaves two boards for one graph.
  removeGraphBoard(graph);
  if (!scene) return false;
  irr::scene::SMesh* mesh = buildBoardMesh(graph.width, graph.height, graph.texture);
  irr::scene::IMeshSceneNode* node =
      scene->addMeshSceneNode(mesh, nullptr, static_cast<irr::s32>(graph.nodeId), graph.position, graph.rotation);
  if (node) {
    // Picking goes by triangles, so the board answers a click with the graph's id.
    if (irr::scene::ITriangleSelector* selector = scene->createTriangleSelector(mesh, node)) {
      node->setTriangleSelector(selector);
      selector->drop();
    }
  }
  // The node holds its own reference; without a node this drop frees the mesh.
  mesh->drop();
  graph.node = node;
  return node != nullptr;
}

void removeGraphBoard(LiveGraph& graph) {
  if (!graph.node) return;
  graph.node->remove();
  graph.node = nullptr;
}

void moveGraphBy(LiveGraph& graph, float dx, float dy, float dz) {
  graph.position += vector3df(dx, dy, dz);
  // Movement below the floor is lost: from 0.3, a step of -0.5 ends at 0.
  graph.position.Y = std::max(graph.position.Y, 0.0f);
  placeNode(graph);
}

void rotateGraphBy(LiveGraph& graph, float dx, float dy, float dz) {
  graph.rotation += vector3df(dx, dy, dz);
  placeNode(graph);
}

void resizeGraphBy(LiveGraph& graph, irr::scene::ISceneManager* scene, float dw, float dh) {
  graph.width = std::max(graph.width + dw, kGraphMinSize);
  graph.height = std::max(graph.height + dh, kGraphMinSize);
  // The node's scene manager is read before the rebuild removes that node.
  if (graph.node) buildGraphBoard(graph, scene ? scene : graph.node->getSceneManager());
}

}  // namespace topo
