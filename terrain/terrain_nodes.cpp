/*
 * Builds the meshes that show elevations and loads the pictures used on them and on the floor.
 * elevationChanged is the centre: it removes the slot's old node, gets the slot's driver texture
 * from a cache and builds a new node from the record, and the functions that handle several
 * elevations loop over it. A floor picture becomes a driver texture as soon as it is loaded, while
 * an elevation's picture stays as pixels in its record until the node is rebuilt. An elevation's
 * node must leave the scene before its own texture is removed from the driver.
 */
#include "terrain/terrain_nodes.h"

#include "meshes/image_record.h"
#include "meshes/shadow_volume.h"
#include "model/graphics_context.h"
#include "model/object_ids.h"
#include "scene/terrain.h"
#include "terrain/elevation_geometry.h"

namespace topo {

namespace {

// Numbers 0 to 3 pick a built-in texture. Anything else falls back to 0, including the custom
// number while no custom texture is loaded.
irr::video::ITexture* floorTextureOf(const GraphicsContext& g, int32_t texture) {
  if (texture == CustomFloorTexture && g.customFloorTexture) return g.customFloorTexture;
  if (texture < 0 || texture > 3) texture = 0;
  return g.floorTextures[texture];
}

void removeNode(irr::scene::ISceneManager* smgr, int32_t id) {
  // Only a node of the elevation's own kind: a mesh node under the root.
  while (irr::scene::ISceneNode* old = smgr->getSceneNodeFromId(id)) {
    // Leaving here protects a node of another kind that has the same id. It also ends the loop,
    // since the lookup would keep returning that node if it were merely skipped.
    if (old->getType() != irr::scene::ESNT_MESH) return;
    old->remove();
  }
}

}  // namespace

irr::video::ITexture* elevationTopTexture(const GraphicsContext& g, const Elevation& e, const FloorSettings& floor,
                                          irr::video::ITexture* custom) {
  switch (e.textureType) {
    case ElevationMimicTerrain: return floorTextureOf(g, floor.texture);
    case ElevationFloorTiles:
    case ElevationFloorSize: {
      int32_t t = e.floorTexture;
      // Checked before floorTextureOf, whose own fallback is 0: here 7, or 4 without a custom
      // texture, becomes 1.
      if (t < 0 || t > 4 || (t == CustomFloorTexture && !g.customFloorTexture)) t = 1;
      return floorTextureOf(g, t);
    }
    default: return custom ? custom : g.floorTextures[1];
  }
}

// The scene manager owns the returned node, so the caller must not drop it. The geometry comes
// from the bounded record, the id from the record as stored.
irr::scene::IMeshSceneNode* buildElevationNode(GraphicsContext& g, const Elevation& record, const FloorSettings& floor,
                                               irr::video::ITexture* custom) {
  irr::scene::ISceneManager* smgr = g.sceneManager;
  if (!smgr) return nullptr;
  removeNode(smgr, record.nodeId);
  const Elevation e = boundedElevation(record);
  auto* mesh = new irr::scene::SMesh();
  irr::scene::SMeshBuffer* sides = makeElevationSides(e);
  irr::scene::SMeshBuffer* tops = makeElevationTops(e, floor);
  sides->Material.setTexture(0, g.elevationTexture);
  tops->Material.setTexture(0, elevationTopTexture(g, e, floor, custom));
  // The order matters: a buffer's index is also its material's index, and the tint below goes to
  // material 1, the tops.
  mesh->addMeshBuffer(sides);
  mesh->addMeshBuffer(tops);
  // The mesh took its own references when the buffers were added, so the ones from their creation
  // are given up here.
  sides->drop();
  tops->drop();
  // Adding buffers does not update the mesh's box, and the scene manager culls by it.
  mesh->recalculateBoundingBox();
  irr::scene::IMeshSceneNode* node = smgr->addMeshSceneNode(mesh, nullptr, record.nodeId);
  if (!node) {
    mesh->drop();
    return nullptr;
  }
  if (node->getMaterialCount() > 1) {
    irr::video::SMaterial& m = node->getMaterial(1);
    const irr::video::SColor tint(255, e.colour[0], e.colour[1], e.colour[2]);
    m.AmbientColor = tint;
    m.DiffuseColor = tint;
    // With lighting on, vertex colours would otherwise replace the tint set in the material.
    m.ColorMaterial = irr::video::ECM_NONE;
  }
  if (irr::scene::ITriangleSelector* selector = smgr->createTriangleSelector(mesh, node)) {
    node->setTriangleSelector(selector);
    // The node holds its own reference now; the same goes for the mesh dropped at the end.
    selector->drop();
  }
  addShadowVolume(node, 1000.0f);
  mesh->drop();
  return node;
}

std::string fileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The output is written only on success, so callers keep what they had on failure. The byte count
// is worked out in 64 bits: 65536 x 65536 pixels of 4 bytes make 17179869184, which 32 bits cannot
// hold.
bool readImageFile(GraphicsContext& g, const std::string& path, ImageData& image) {
  if (!g.driver || path.empty()) return false;
  irr::video::IImage* picture = g.driver->createImageFromFile(path.c_str());
  if (!picture) return false;
  // A picture larger than a diagram file may hold would be saved but never read back: refused.
  const uint64_t bytes = static_cast<uint64_t>(picture->getDimension().Width) * picture->getDimension().Height *
                         bytesPerPixel(picture->getColorFormat());
  ImageData read;
  // The size tests come first, so an empty or oversized picture is turned down before its pixels
  // are converted.
  const bool ok = picture->getDimension().Width > 0 && picture->getDimension().Height > 0 && bytes <= kMaxImageBytes &&
                  imageFromEngineImage(picture, read) && isValidImage(read);
  picture->drop();
  if (ok) image = std::move(read);
  return ok;
}

bool loadTerrainTexture(GraphicsContext& g, CustomFloorImage& held, const std::string& path) {
  ImageData image;
  if (!readImageFile(g, path, image)) return false;
  // The new texture is made before the old one is touched, so a failure leaves the current floor
  // picture in use.
  irr::video::ITexture* texture = textureFromImage(g.driver, image, makeUniqueTextureName(g));
  if (!texture) return false;
  if (g.customFloorTexture && g.customFloorTexture != texture) g.driver->removeTexture(g.customFloorTexture);
  g.customFloorTexture = texture;
  g.customFloorTextureName = fileNameOf(path).substr(0, kTextureNameBytes - 1);
  held.name = g.customFloorTextureName;
  held.image = std::move(image);
  return true;
}

// Makes no driver texture and leaves the texture type alone. TerrainNodes::textureFor uploads the
// pixels when the node is next built with a custom type.
bool loadElevationTexture(GraphicsContext& g, Elevation& e, const std::string& path) {
  ImageData image;
  if (!readImageFile(g, path, image)) return false;
  e.customImage = std::move(image);
  e.customTextureName = fileNameOf(path).substr(0, kTextureNameBytes - 1);
  e.hasCustomTexture = true;
  return true;
}

TerrainNodes::~TerrainNodes() {
  // The driver goes with the device; textures still held are released with it.
  textures_.clear();
}

// The slot's node must be gone already, because Irrlicht materials keep plain pointers to their
// textures.
void TerrainNodes::dropTexture(int32_t slot) {
  auto it = textures_.find(slot);
  if (it == textures_.end()) return;
  if (it->second.texture && g_.driver) g_.driver->removeTexture(it->second.texture);
  textures_.erase(it);
}

// Editing the tint or size rebuilds the node but not the texture: the held one is reused while
// size, format and pixels match, with the costly pixel comparison last. An elevation that stops
// using its picture loses the texture at once; the pixels in its record allow it to be made again.
irr::video::ITexture* TerrainNodes::textureFor(int32_t slot, const Elevation& e) {
  if (!e.usesCustomTexture() || !e.hasCustomTexture || !isValidImage(e.customImage) || !g_.driver) {
    dropTexture(slot);
    return nullptr;
  }
  auto it = textures_.find(slot);
  if (it != textures_.end() && it->second.image.width == e.customImage.width &&
      it->second.image.height == e.customImage.height && it->second.image.format == e.customImage.format &&
      it->second.image.pixels == e.customImage.pixels)
    return it->second.texture;
  dropTexture(slot);
  Held held;
  held.texture = textureFromImage(g_.driver, e.customImage, makeUniqueTextureName(g_));
  // Nothing is stored on failure, so the top falls back to floor texture 1 and the next rebuild
  // tries again.
  if (!held.texture) return nullptr;
  // A copy of what was uploaded, so later changes to the record can be detected.
  held.image = e.customImage;
  irr::video::ITexture* texture = held.texture;
  textures_[slot] = std::move(held);
  return texture;
}

irr::video::ITexture* TerrainNodes::customTexture(int32_t slot) const {
  auto it = textures_.find(slot);
  return it == textures_.end() ? nullptr : it->second.texture;
}

void TerrainNodes::elevationChanged(const Diagram& d, int32_t slot) {
  if (slot < 0 || slot >= MaxSlots) return;
  const Elevation* e = slot < static_cast<int32_t>(d.elevations.size()) ? d.elevations[static_cast<size_t>(slot)].get()
                                                                         : nullptr;
  if (!e) {
    // No record is left to give the node id, so it is worked out from the slot.
    if (g_.sceneManager) removeNode(g_.sceneManager, static_cast<int32_t>(ElevationIdBase + static_cast<uint32_t>(slot)));
    dropTexture(slot);
    return;
  }
  // The old node goes before its texture may be replaced.
  if (g_.sceneManager) removeNode(g_.sceneManager, e->nodeId);
  // textureFor runs before the body of buildElevationNode, so the removal inside that function
  // would come too late for a texture being replaced.
  buildElevationNode(g_, *e, d.floor, textureFor(slot, *e));
}

// The floor is built first, then the elevations that continue it, and the callback runs last, when
// the scene already matches the settings.
void TerrainNodes::floorChanged(const Diagram& d) {
  buildTerrain(g_, d.floor);
  elevationsFollowFloor(d);
  if (afterFloorChange) afterFloorChange();
}

// The whole node is rebuilt rather than given another texture, because the geometry of the tops
// also depends on the floor settings.
void TerrainNodes::elevationsFollowFloor(const Diagram& d) {
  for (size_t s = 0; s < d.elevations.size() && s < static_cast<size_t>(MaxSlots); ++s)
    if (const Elevation* e = d.elevations[s].get())
      if (e->textureType == ElevationMimicTerrain) elevationChanged(d, static_cast<int32_t>(s));
}

// Nodes that already exist are replaced, so calling this again does not double them.
void TerrainNodes::buildAll(const Diagram& d) {
  for (size_t s = 0; s < d.elevations.size() && s < static_cast<size_t>(MaxSlots); ++s)
    if (d.elevations[s]) elevationChanged(d, static_cast<int32_t>(s));
}

void TerrainNodes::clear() {
  if (g_.sceneManager)
    for (const auto& entry : textures_)
      removeNode(g_.sceneManager, static_cast<int32_t>(ElevationIdBase + static_cast<uint32_t>(entry.first)));
  // A separate pass after the nodes are removed, so no texture goes while a node from the first
  // pass still points at it.
  for (auto& entry : textures_)
    if (entry.second.texture && g_.driver) g_.driver->removeTexture(entry.second.texture);
  textures_.clear();
}

}  // namespace topo
