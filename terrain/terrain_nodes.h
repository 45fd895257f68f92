#pragma once
#include <irrlicht.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "files/diagram_file.h"
#include "history/change_terrain.h"
#include "model/diagram.h"

// The floor and the elevations in the scene: the elevation nodes with their textures, and the
// custom textures loaded from image files.
namespace topo {

struct GraphicsContext;

// The top texture of an elevation by its texture type: type 0 the floor's texture; 1 and 2
// floor texture `floorTexture` (4 only while a custom floor texture exists, else 1); 3 and 4
// the custom texture when there is one, else floor texture 1.
irr::video::ITexture* elevationTopTexture(const GraphicsContext& g, const Elevation& e, const FloorSettings& floor,
                                          irr::video::ITexture* custom);

// Builds the node of an elevation (algorithm of its geometry): removes any node with its id,
// then adds a mesh node at the origin with the two buffers, a triangle selector, a z-pass shadow
// volume (infinity 1000) and the tint on the tops' material. Null without a scene manager.
irr::scene::IMeshSceneNode* buildElevationNode(GraphicsContext& g, const Elevation& e, const FloorSettings& floor,
                                               irr::video::ITexture* custom);

// Reads an image file through the driver into pixels; false when it cannot be read.
bool readImageFile(GraphicsContext& g, const std::string& path, ImageData& image);
// The part of a path after its last "/".
std::string fileNameOf(const std::string& path);

// Loads the image as the custom floor texture (`loadTerrainTexture`): on success it becomes the
// context's custom floor texture, its file name is stored and `held` keeps its pixels for the
// diagram file. On failure nothing changes.
bool loadTerrainTexture(GraphicsContext& g, CustomFloorImage& held, const std::string& path);
// Loads the image as the elevation's custom texture (`loadElevationTexture`): pixels and file
// name go into the record. On failure the record is unchanged.
bool loadElevationTexture(GraphicsContext& g, Elevation& e, const std::string& path);

// The application's TerrainScene: builds elevation nodes and keeps one driver texture per
// elevation with a custom picture, made again only when the picture changes.
class TerrainNodes : public TerrainScene {
 public:
  explicit TerrainNodes(GraphicsContext& g) : g_(g) {}
  ~TerrainNodes() override;
  TerrainNodes(const TerrainNodes&) = delete;
  TerrainNodes& operator=(const TerrainNodes&) = delete;

  void floorChanged(const Diagram& d) override;
  void elevationChanged(const Diagram& d, int32_t slot) override;
  // Rebuilds the elevations whose tops continue the floor's texture (after the floor changed).
  void elevationsFollowFloor(const Diagram& d);
  // Builds the node of every elevation of the diagram (after it was read).
  void buildAll(const Diagram& d);
  // Forgets every elevation texture and node (a new document); the floor stays.
  void clear();
  // The driver texture made for the slot's custom picture, or null.
  irr::video::ITexture* customTexture(int32_t slot) const;

  // Runs after floorChanged (the application lays its terrain window out again, so an undone
  // floor change shows in the window's lists too).
  std::function<void()> afterFloorChange;

 private:
  struct Held {
    irr::video::ITexture* texture = nullptr;
    ImageData image;
  };
  irr::video::ITexture* textureFor(int32_t slot, const Elevation& e);
  void dropTexture(int32_t slot);
  GraphicsContext& g_;
  std::unordered_map<int32_t, Held> textures_;
};

}  // namespace topo
