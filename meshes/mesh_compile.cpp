// Compiling a ".t2m" document into a group: every mesh's pieces are placed and merged into one
// vertex buffer, its icon is rendered and its defaults are filled in from its type.
#include <cmath>

#include "meshes/mesh_group.h"
#include "meshes/mesh_group_document.h"
#include "meshes/mesh_icon.h"
#include "meshes/number_text.h"
#include "model/graphics_context.h"

namespace topo {

namespace {

constexpr float kDegToRad = 3.1415927f / 180.0f;
// Indices run from 0 to 65535, so a total of exactly 65536 vertices still fits.
constexpr size_t kMaxMergedVertices = 65536;  // 16-bit indices

struct Placement {
  irr::core::vector3df position;
  int rx = 0, ry = 0, rz = 0;
};

// All six texts must parse. The chain stops at the first bad one and leaves p partly filled, so p
// may be used only after a true result.
bool readPlacement(const Piece& piece, Placement& p) {
  const PieceForm& f = piece.pieceForm;
  return parseStrictDecimal(f.text(FIELD_POS_X), p.position.X) &&
         parseStrictDecimal(f.text(FIELD_POS_Y), p.position.Y) &&
         parseStrictDecimal(f.text(FIELD_POS_Z), p.position.Z) && parseStrictInteger(f.text(FIELD_ROT_X), p.rx) &&
         parseStrictInteger(f.text(FIELD_ROT_Y), p.ry) && parseStrictInteger(f.text(FIELD_ROT_Z), p.rz);
}

// Needs the mesh's textureIndex to be valid for group.textures, which compileMesh checks before it
// appends a mesh. The pending flag is cleared before drawing, so a mesh that ends up with the
// plain icon is not drawn again by renderPendingIcons.
void makeIcon(MeshGroup& group, Mesh& mesh) {
  GraphicsContext* context = group.context();
  mesh.iconPending = false;
  if (context) {
    mesh.icon = renderMeshIcon(*context, mesh.mesh.get(), mesh.boxMin, mesh.boxMax, mesh.globalSize,
                               group.textures[static_cast<size_t>(mesh.textureIndex)].texture, mesh.iconImage);
  }
  if (!mesh.icon) {
    // No render targets (the NULL driver): a plain icon keeps the group complete and storable.
    mesh.iconImage = plainIcon();
    // Without a driver the icon pointer stays null and only the pixels in iconImage are kept.
    if (context && context->driver)
      mesh.icon = textureFromImage(context->driver, mesh.iconImage, makeUniqueTextureName(*context));
  }
}

// Everything that can fail comes before appendMesh, so a refused mesh adds nothing to the group.
// meshIndex must be the index appendMesh is about to fill, because applyDefaultDataFields finds
// the mesh by it.
bool compileMesh(MeshGroup& group, const DocumentMesh& source, int meshIndex, bool deferIcon) {
  if (source.textureIndex < 0 || static_cast<size_t>(source.textureIndex) >= group.textures.size()) return false;
  size_t vertexTotal = 0, indexTotal = 0;
  for (const Piece& piece : source.pieces) {
    if (!piece.mesh || piece.mesh->getMeshBufferCount() == 0) return false;
    vertexTotal += piece.mesh->getMeshBuffer(0)->getVertexCount();
    indexTotal += piece.mesh->getMeshBuffer(0)->getIndexCount();
  }
  // One buffer addresses its vertices with 16 bits: more would wrap the indices.
  if (vertexTotal > kMaxMergedVertices) return false;
  std::vector<irr::video::S3DVertex> vertices;
  std::vector<irr::u16> indices;
  vertices.reserve(vertexTotal);
  indices.reserve(indexTotal);
  // A new aabbox3df is not empty, so the first vertex resets it; merely adding points would leave
  // the initial box inside the result.
  irr::core::aabbox3df box;
  for (const Piece& piece : source.pieces) {
    Placement place;
    if (!readPlacement(piece, place)) return false;
    irr::scene::IMeshBuffer* buffer = piece.mesh->getMeshBuffer(0);
    const auto* pv = static_cast<const irr::video::S3DVertex*>(buffer->getVertices());
    // Each piece numbers its vertices from 0, so its indices are shifted by the vertices already
    // merged. After a first piece of 24 vertices, index 3 of the second piece becomes 27.
    const irr::u16 base = static_cast<irr::u16>(vertices.size());
    for (irr::u32 i = 0; i < buffer->getVertexCount(); ++i) {
      irr::video::S3DVertex v = pv[i];
      v.Pos = rotatePiecePoint(v.Pos, place.rx, place.ry, place.rz) + place.position;
      // A normal is a direction: it turns with the piece but must not be moved by its position.
      v.Normal = rotatePiecePoint(v.Normal, place.rx, place.ry, place.rz);
      if (vertices.empty())
        box.reset(v.Pos);
      else
        box.addInternalPoint(v.Pos);
      vertices.push_back(v);
    }
    const irr::u16* pi = buffer->getIndices();
    for (irr::u32 i = 0; i < buffer->getIndexCount(); ++i) indices.push_back(static_cast<irr::u16>(pi[i] + base));
  }
  if (vertices.empty()) box.reset(0, 0, 0);

  auto* merged = new irr::scene::SMeshBuffer();
  merged->append(vertices.data(), static_cast<irr::u32>(vertices.size()), indices.data(),
                 static_cast<irr::u32>(indices.size()));
  // The mesh box is worked out from the boxes of its buffers, so the buffer's own box has to be
  // right first.
  merged->recalculateBoundingBox();
  auto* engineMesh = new irr::scene::SMesh();
  engineMesh->addMeshBuffer(merged);
  // addMeshBuffer took its own reference; this gives up the one from new and leaves the mesh as
  // the buffer's owner.
  merged->drop();
  engineMesh->recalculateBoundingBox();

  Mesh& mesh = group.appendMesh();
  mesh.name = source.name.substr(0, 127);
  mesh.mesh = EngineRef<irr::scene::SMesh>(engineMesh);
  mesh.textureIndex = source.textureIndex;
  mesh.boxMin = box.MinEdge;
  mesh.boxMax = box.MaxEdge;
  mesh.globalSize = source.globalSize;
  mesh.lighting = source.lighting;
  // makeIcon reads the engine mesh, box, scale and texture index, so those are set above.
  if (deferIcon)
    mesh.iconPending = true;
  else
    makeIcon(group, mesh);
  for (size_t h = 0; h < source.hooks.size() && h < static_cast<size_t>(kMaxMeshHooks); ++h)
    mesh.hooks.push_back(source.hooks[h]);
  applyDefaultDataFields(group, meshIndex, source.type);
  return true;
}

}  // namespace

// Each turn works on the result of the one before, so the order matters. With 90 for all three
// angles, (0,1,0) goes to (0,0,1), then (1,0,0), then back to (0,1,0), apart from rounding.
irr::core::vector3df rotatePiecePoint(irr::core::vector3df v, int rx, int ry, int rz) {
  float a = rx * kDegToRad;
  float c = std::cos(a), s = std::sin(a);
  v = {v.X, v.Y * c - v.Z * s, v.Y * s + v.Z * c};
  a = -ry * kDegToRad;
  c = std::cos(a), s = std::sin(a);
  v = {v.X * c - v.Z * s, v.Y, v.X * s + v.Z * c};
  a = rz * kDegToRad;
  c = std::cos(a), s = std::sin(a);
  v = {v.X * c - v.Y * s, v.X * s + v.Y * c, v.Z};
  return v;
}

bool compileMeshGroup(MeshGroup& group, const std::string& fileName, bool deferIcons) {
  MeshGroupDocument document;  // pixels only: the group makes its own driver textures
  if (!loadMeshGroupDocument(document, fileName)) return false;
  group.name = document.name;
  if (document.textures.empty()) return false;
  // Textures go in before the meshes, since compileMesh checks each texture index against the
  // group and an icon is drawn with its texture.
  for (DocumentTexture& t : document.textures)
    if (!group.appendTexture(t.image, "obj")) return false;
  for (size_t i = 0; i < document.meshes.size(); ++i)
    if (!compileMesh(group, document.meshes[i], static_cast<int>(group.meshes.size()), deferIcons)) return false;
  return true;
}

// Also returns true when a pending mesh only got the plain icon. A second call finds no flag set
// and returns false.
bool renderPendingIcons(MeshGroup& group) {
  bool any = false;
  for (auto& mesh : group.meshes)
    if (mesh && mesh->iconPending) {
      makeIcon(group, *mesh);
      any = true;
    }
  return any;
}

}  // namespace topo
