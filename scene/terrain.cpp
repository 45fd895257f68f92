/*
 * Builds the floor as scene nodes: a grid mesh over the unit square, scaled to the wanted size,
 * with further levels as child quads. setTerrain checks the settings, stores them in the diagram
 * and hands them to buildTerrain, which removes the old floor node and makes meshes, materials and
 * triangle selectors anew. The levels hang under the floor node, so they go when it goes and take
 * over its scale. Meshes and selectors are reference counted, and the code here drops its own
 * reference once a node holds one.
 */
#include "scene/terrain.h"

#include <cmath>
#include <vector>

#include "model/graphics_context.h"

namespace topo {

using irr::core::vector3df;
using irr::video::S3DVertex;
using irr::video::SColor;

namespace {

// Both ends are included; NaN and the infinities are refused.
bool inRange(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }

// An index outside 0 to 3 falls back to texture 0, and so does the custom index 4 while no custom
// texture is loaded.
irr::video::ITexture* floorTexture(const GraphicsContext& context, int32_t texture) {
  if (texture == CustomFloorTexture && context.customFloorTexture) return context.customFloorTexture;
  if (texture < 0 || texture > 3) texture = 0;
  return context.floorTextures[texture];
}

void dressMaterials(irr::scene::ISceneNode* node, irr::video::ITexture* texture) {
  for (irr::u32 i = 0; i < node->getMaterialCount(); ++i) {
    irr::video::SMaterial& m = node->getMaterial(i);
    m.setTexture(0, texture);
    m.setTexture(1, texture);
    m.setFlag(irr::video::EMF_TRILINEAR_FILTER, true);
    m.setFlag(irr::video::EMF_ANISOTROPIC_FILTER, true);  // every layer, anisotropy 255
    m.setFlag(irr::video::EMF_FOG_ENABLE, true);
    m.MaterialType = irr::video::EMT_SOLID;
  }
}

// The floor node with that id, if the node with it is a floor: another node that happens to
// carry the id (a camera, say) is left alone.
irr::scene::ISceneNode* floorNode(irr::scene::ISceneManager* smgr, int32_t id) {
  irr::scene::ISceneNode* node = smgr->getSceneNodeFromId(id);
  if (!node || node->getType() != irr::scene::ESNT_MESH || node->getParent() != smgr->getRootSceneNode()) return nullptr;
  return node;
}

void setSelector(irr::scene::ISceneManager* smgr, irr::scene::IMesh* mesh, irr::scene::ISceneNode* node) {
  if (irr::scene::ITriangleSelector* selector = smgr->createTriangleSelector(mesh, node)) {
    node->setTriangleSelector(selector);
    selector->drop();
  }
}

}  // namespace

// In a pyramid of 4 levels, level 1 gets 3 / 4 = 0.75 and level 3 gets 0.25. The test of levels
// also keeps the division from meeting a zero.
float terrainLevelFactor(int32_t k, int32_t levels, int32_t shape) {
  if (shape != TerrainPiramid || levels <= 0) return 1.0f;
  return static_cast<float>(levels - k) / static_cast<float>(levels);
}

irr::scene::SMeshBuffer* makeTerrainGrid(float tilesX, float tilesZ) {
  auto* buffer = new irr::scene::SMeshBuffer();
  const int32_t n = TerrainGrid;
  buffer->Vertices.set_used(static_cast<irr::u32>(4 * n * n));
  buffer->Indices.set_used(static_cast<irr::u32>(6 * n * n));
  const vector3df up(0, 1, 0);
  const SColor white(255, 255, 255, 255);
  // Column i runs from x = -0.5 to 0.5, while row j runs from z = 0.5 down to -0.5.
  auto gridX = [n](int32_t i) { return static_cast<float>(i) / static_cast<float>(n) - 0.5f; };
  auto gridZ = [n](int32_t j) { return 0.5f - static_cast<float>(j) / static_cast<float>(n); };
  auto vertex = [&](int32_t i, int32_t j) {
    return S3DVertex(gridX(i), 0.0f, gridZ(j), up.X, up.Y, up.Z, white,
                     tilesX * static_cast<float>(i) / static_cast<float>(n),
                     tilesZ * static_cast<float>(j) / static_cast<float>(n));
  };
  for (int32_t j = 0; j < n; ++j) {
    for (int32_t i = 0; i < n; ++i) {
      // The quads share no vertices here. Quad (i, j) starts at vertex 4 * (i + 50 * j), and
      // makeTerrainMesh works its corners back out of that numbering, so the two must change
      // together. The last vertex is 9999, which still fits a 16-bit index.
      const irr::u32 first = static_cast<irr::u32>(4 * i + 4 * n * j);
      buffer->Vertices[first + 0] = vertex(i, j);
      buffer->Vertices[first + 1] = vertex(i + 1, j);
      buffer->Vertices[first + 2] = vertex(i + 1, j + 1);
      buffer->Vertices[first + 3] = vertex(i, j + 1);
      const irr::u32 at = static_cast<irr::u32>(6 * (i + n * j));
      const irr::u16 base = static_cast<irr::u16>(first);
      const irr::u16 order[6] = {0, 1, 2, 0, 2, 3};
      for (int k = 0; k < 6; ++k) buffer->Indices[at + static_cast<irr::u32>(k)] = static_cast<irr::u16>(base + order[k]);
    }
  }
  buffer->recalculateBoundingBox();
  return buffer;
}

// Merges the copies of each grid corner into one vertex, which brings 10,000 vertices down to 51 *
// 51 = 2601. The slot table gives a corner's place in the new buffer, or -1 while no index has
// named it yet; the number of indices and their order stay the same.
irr::scene::IMesh* makeTerrainMesh(irr::scene::IMeshManipulator* manipulator, float tilesX, float tilesZ) {
  if (!manipulator) return nullptr;
  irr::scene::SMeshBuffer* grid = makeTerrainGrid(tilesX, tilesZ);
  auto* buffer = new irr::scene::SMeshBufferTangents();
  buffer->Material = grid->Material;
  const int32_t n = TerrainGrid;
  const irr::u32 count = grid->getIndexCount();
  buffer->Vertices.reallocate(static_cast<irr::u32>((n + 1) * (n + 1)));
  buffer->Indices.reallocate(count);
  // Quad (i, j) holds the grid's vertices 4 (i + n j) to 4 (i + n j) + 3, its corners (i, j),
  // (i + 1, j), (i + 1, j + 1) and (i, j + 1): a corner's copies are the same vertex.
  std::vector<int32_t> slot(static_cast<size_t>((n + 1) * (n + 1)), -1);
  for (irr::u32 k = 0; k < count; ++k) {
    const irr::u16 from = grid->Indices[k];
    const int32_t quad = from / 4, corner = from % 4;
    // Grid vertex 207, for example, is corner 3 of quad 51, which lies in column 1 and row 1. That
    // makes it grid corner (1, 2), kept in slot 1 + 51 * 2 = 103.
    const int32_t i = quad % n + (corner == 1 || corner == 2), j = quad / n + (corner >= 2);
    int32_t& at = slot[static_cast<size_t>(i + (n + 1) * j)];
    if (at < 0) {
      const S3DVertex& v = grid->Vertices[from];
      at = static_cast<int32_t>(buffer->Vertices.size());
      buffer->Vertices.push_back(irr::video::S3DVertexTangents(v.Pos, v.Normal, v.Color, v.TCoords));
    }
    buffer->Indices.push_back(static_cast<irr::u16>(at));
  }
  grid->drop();
  buffer->recalculateBoundingBox();
  auto* mesh = new irr::scene::SMesh();
  mesh->addMeshBuffer(buffer);
  buffer->drop();
  mesh->recalculateBoundingBox();
  // This comes last because tangents are worked out from the finished positions, normals and
  // texture coordinates. The first false keeps the upright normals copied from the grid.
  manipulator->recalculateTangents(mesh, false, false, false);
  return mesh;
}

irr::scene::SMeshBuffer* makeTerrainLevel(int32_t k, int32_t levels, int32_t shape, float tilesX, float tilesZ) {
  auto* buffer = new irr::scene::SMeshBuffer();
  const float f = terrainLevelFactor(k, levels, shape);
  // The quad itself stays one unit wide and its node does the shrinking, so the texture repeats
  // shrink by the same factor to keep the tiles' size: 40 repeats become 20 on a level of half the
  // width.
  const float u = tilesX * f;
  const float v = tilesZ * f;
  const SColor white(255, 255, 255, 255);
  const float corners[4][4] = {{-0.5f, 0.5f, 0, 0}, {0.5f, 0.5f, u, 0}, {0.5f, -0.5f, u, v}, {-0.5f, -0.5f, 0, v}};
  for (int twice = 0; twice < 2; ++twice)
    for (const auto& c : corners) buffer->Vertices.push_back(S3DVertex(c[0], 0, c[1], 0, 1, 0, white, c[2], c[3]));
  // The second copy is wound the other way, so the level shows from below too.
  const irr::u16 order[12] = {0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6};
  for (irr::u16 i : order) buffer->Indices.push_back(i);
  buffer->recalculateBoundingBox();
  return buffer;
}

irr::scene::IMeshSceneNode* buildTerrain(GraphicsContext& context, const FloorSettings& floor) {
  irr::scene::ISceneManager* smgr = context.sceneManager;
  if (!smgr) return nullptr;
  // The new node takes the same id, so the old one has to go first, or a later lookup by id could
  // find the wrong floor.
  if (irr::scene::ISceneNode* old = floorNode(smgr, floor.nodeId)) old->remove();

  irr::scene::IMesh* mesh = makeTerrainMesh(smgr->getMeshManipulator(), floor.tx, floor.ty);
  if (!mesh) return nullptr;
  // The mesh reaches from -0.5 to 0.5, hence the factor 2: with sx = 10 the scale is 20 and the
  // floor covers x from -10 to 10.
  irr::scene::IMeshSceneNode* node =
      smgr->addMeshSceneNode(mesh, nullptr, floor.nodeId, vector3df(0, 0, 0), vector3df(0, 0, 0),
                             vector3df(2.0f * floor.sx, 1.0f, 2.0f * floor.sy));
  if (!node) {
    mesh->drop();
    return nullptr;
  }
  irr::video::ITexture* texture = floorTexture(context, floor.texture);
  dressMaterials(node, texture);
  if (node->getMaterialCount() > 0) {
    irr::video::SMaterial& first = node->getMaterial(0);
    first.MaterialTypeParam = 1.0f / 64.0f;
    first.SpecularColor = SColor(255, 0, 0, 0);
    first.Shininess = 0.0f;
  }
  setSelector(smgr, mesh, node);
  mesh->drop();

  // Level 0 is the floor itself, so one level adds nothing here. Position and scale are relative
  // to the floor node: its Y scale is 1, so level 2 with a height of 5 stands at 10, and f
  // multiplies the floor's own width and depth.
  for (int32_t k = 1; k < floor.nlevels; ++k) {
    irr::scene::SMeshBuffer* quad = makeTerrainLevel(k, floor.nlevels, floor.shape, floor.tx, floor.ty);
    auto* levelMesh = new irr::scene::SMesh();
    levelMesh->addMeshBuffer(quad);
    quad->drop();
    levelMesh->recalculateBoundingBox();
    const float f = terrainLevelFactor(k, floor.nlevels, floor.shape);
    irr::scene::IMeshSceneNode* level =
        smgr->addMeshSceneNode(levelMesh, node, -1, vector3df(0, static_cast<float>(k) * floor.height, 0),
                               vector3df(0, 0, 0), vector3df(f, 1.0f, f));
    if (level) {
      dressMaterials(level, texture);
      if (level->getMaterialCount() > 0) level->getMaterial(0).TextureLayer[0].LODBias = -8;
      setSelector(smgr, levelMesh, level);
    }
    levelMesh->drop();
  }
  return node;
}

bool setTerrain(Diagram& d, GraphicsContext* context, int32_t shape, int32_t levels, int32_t nodeId, float width,
                float depth, float tilesX, float tilesZ, float levelHeight, int32_t texture) {
  if (shape < 0 || shape > 1 || levels < 1 || levels > 4 || texture < 0 || texture > 4) return false;
  if (!inRange(width, 1, 256) || !inRange(depth, 1, 256) || !inRange(tilesX, 1, 1024) || !inRange(tilesZ, 1, 1024) ||
      !inRange(levelHeight, 1, 20))
    return false;
  // Without a context the custom texture counts as missing too, so texture 0 is stored and the
  // call returns false.
  const bool textureMissing = texture == CustomFloorTexture && !(context && context->customFloorTexture);
  // buildTerrain looks for a floor under the new id only. One standing under the previous id has
  // to be removed here, before the stored id is overwritten.
  if (context && context->sceneManager && nodeId != d.floor.nodeId)
    if (irr::scene::ISceneNode* old = floorNode(context->sceneManager, d.floor.nodeId)) old->remove();
  FloorSettings& f = d.floor;
  f.shape = shape;
  f.nlevels = levels;
  f.nodeId = nodeId;
  f.sx = width;
  f.sy = depth;
  f.tx = tilesX;
  f.ty = tilesZ;
  f.height = levelHeight;
  f.texture = textureMissing ? 0 : texture;
  if (context) buildTerrain(*context, f);
  return !textureMissing;
}

}  // namespace topo
