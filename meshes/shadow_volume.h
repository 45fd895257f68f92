#pragma once
#include <irrlicht.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "model/nodes_meshes.h"

// Stencil shadow volumes for element meshes.
//
// Every element of a mesh shares one copy of the mesh's shadow geometry: its vertex positions,
// triangles and the neighbour of each triangle edge, found once per mesh by sorting the edges
// (the engine's own shadow node searches all triangles for each edge of each node: quadratic in
// the mesh, once per element, which made the first frame of a 1,000-element diagram take
// seconds). A node rebuilds its volume only when its light, seen from the node, moved.
namespace topo {

// The positions and triangles of all the mesh's buffers, and for each triangle edge the
// triangle on its other side (the triangle itself when the edge is open). Two edges are the same
// when their ends are at the same two points, in either order; an edge shared by more than two
// triangles takes the first other one.
struct ShadowGeometry {
  std::vector<irr::core::vector3df> positions;
  std::vector<uint32_t> indices;    // three per triangle
  std::vector<uint32_t> neighbour;  // per triangle edge (v0-v1, v1-v2, v2-v0)

  uint32_t triangleCount() const { return static_cast<uint32_t>(indices.size() / 3); }
};

ShadowGeometry makeShadowGeometry(const irr::scene::IMesh& mesh);

// The shared geometry of a mesh: made on first use, kept while any node uses it.
std::shared_ptr<const ShadowGeometry> sharedShadowGeometry(const irr::scene::IMesh* mesh);
// How many geometries were made since the program started (for tests of the sharing).
int64_t shadowGeometriesMade();

// The z-pass volume of the geometry for a point light at `light` (object space): for every edge
// of a triangle that faces the light whose neighbour does not (or that has none), a quad from the
// edge to the edge pushed `infinity` units away from the light, as two triangles.
// With `ground` (object space: the points p with p . normal + d = 0, normal pointing up in the
// world), each edge is pushed only until it is past that plane, when it comes down to it before
// `infinity`: whatever lies beyond is hidden under the floor, and the shorter volume covers far
// fewer pixels of the screen.
void buildShadowVolume(const ShadowGeometry& g, const irr::core::vector3df& light, float infinity,
                       irr::core::array<irr::core::vector3df>& out, const irr::core::plane3df* ground = nullptr);

// How far below the lowest surface a shadow can fall on its volume is still pushed, so that the
// volume's end is never level with the floor's top.
constexpr float kShadowBelowFloor = 0.5f;

// The lowest surface a shadow can fall on: the floor's top. Shadows are looked for down to it
// (or to the caster's own bottom, when lower).
constexpr float kShadowFloorY = 0.0f;

// Grows `reach` by the box of everything a caster in `casterBox` can shadow from a light at
// `light` (world space): the caster and the points where the light's rays through its corners
// meet the floor. False when a ray never comes down to the floor (a light below a corner), so the
// shadow has no bound.
bool shadowReachBox(const irr::core::aabbox3d<irr::f32>& casterBox, const irr::core::vector3df& light,
                    float floorY, irr::core::aabbox3d<irr::f32>& reach);
// True when the box lies wholly on the outer side of one of the frustum's planes.
bool boxOutsideFrustum(const irr::core::aabbox3d<irr::f32>& box, const irr::scene::SViewFrustum& frustum);

// How long, in world units, the shadow of a caster in `casterBox` reaches past the caster from a
// light at `light`: the longest way from a corner of the box down its light ray to the floor
// (negative when a ray never comes down to it, so the shadow has no end).
float shadowLength(const irr::core::aabbox3d<irr::f32>& casterBox, const irr::core::vector3df& light, float floorY);

// How a camera shows sizes: the pixels on screen of one world unit at distance 1 (perspective) or
// at any distance (orthogonal), from the camera's projection and the viewport's height.
struct ScreenScale {
  irr::core::vector3df eye;
  float pixelsPerUnit = 0.0f;
  bool orthogonal = false;
};
ScreenScale screenScaleOf(const irr::scene::ICameraSceneNode& camera, float viewportHeight);

// The most pixels a length of `length` world units anywhere in `box` covers on screen: seen at the
// box's nearest possible point (the distance to its centre less its half diagonal). Unbounded
// when the camera is within that reach.
float projectedPixels(const irr::core::aabbox3d<irr::f32>& box, float length, const ScreenScale& scale);

// A shadow whose caster and whose reach past the caster both stay under this many pixels on
// screen is neither built nor drawn: in the whole view of a large diagram most elements are a
// few pixels tall, and their shadows (a quarter darker than the floor) are invisible or nearly so
// while each costs as much to draw as a near one.
constexpr float kShadowMinPixels = 6.0f;

// How the shadow of a caster filling `caster` (a world box) shows in the active camera's view
// with the driver's lights of this frame: Outside when it cannot reach the view, TooSmall when
// the caster and its reach past it stay under kShadowMinPixels there, NoLight when no light that
// casts shadows counts, else Shown (also when a light below a corner gives the shadow no end, or
// there is no camera). With `origin` (the caster's place) only the lights that reach it count;
// without, every light that casts shadows, which makes the reach no smaller: a cell asks so for
// a box around all its elements, and passes their shadows over when that one is not shown.
enum class ShadowSight { Shown, Outside, TooSmall, NoLight };
ShadowSight shadowSight(irr::scene::ISceneManager& smgr, const irr::core::aabbox3d<irr::f32>& caster,
                        const irr::core::vector3df* origin);

// A shadow not drawn for kShadowKeepMs and kShadowKeepFrames (model/nodes_meshes.h) gives back
// the memory of its volumes, and builds them again when it is drawn again.

// The shadow node, a child of the mesh node whose mesh it shadows. It is drawn in the engine's
// shadow pass, with one volume per light that casts shadows and reaches the node, when the
// shadow can reach the view.
class ShadowVolumeNode : public irr::scene::IShadowVolumeSceneNode {
 public:
  ShadowVolumeNode(const irr::scene::IMesh* mesh, irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager,
                   irr::s32 id, float infinity);

  void setShadowMesh(const irr::scene::IMesh* mesh) override;
  void updateShadowVolumes() override;
  void OnRegisterSceneNode() override;
  void render() override;
  const irr::core::aabbox3d<irr::f32>& getBoundingBox() const override { return box_; }
  irr::scene::ESCENE_NODE_TYPE getType() const override { return irr::scene::ESNT_SHADOW_VOLUME; }

  // The volumes of the last update, one per light that reached the node (for tests); the first
  // volumeCount() are in use.
  const std::vector<irr::core::array<irr::core::vector3df>>& volumes() const { return volumes_; }
  size_t volumeCount() const { return used_; }
  int64_t rebuilds() const { return rebuilds_; }
  // Frames in which the shadow lay outside the view and was skipped.
  int64_t skipped() const { return skipped_; }
  // Frames in which the shadow could reach the view but was too small there to be drawn.
  int64_t tooSmall() const { return tooSmall_; }
  // How often the volumes were given back after the shadow went undrawn (kShadowKeepMs).
  int64_t releases() const { return releases_; }
  // Gives the memory of the volumes back now (they are built again when next drawn).
  void releaseVolumes();

 private:
  std::shared_ptr<const ShadowGeometry> geometry_;
  float infinity_;
  irr::core::aabbox3d<irr::f32> box_;
  std::vector<irr::core::array<irr::core::vector3df>> volumes_;
  std::vector<irr::core::vector3df> builtFor_;  // object-space light of each volume
  std::vector<irr::core::plane3df> builtGround_;  // and the object-space plane it was cut at
  size_t used_ = 0;
  int64_t rebuilds_ = 0;
  int64_t skipped_ = 0;
  int64_t tooSmall_ = 0;
  int64_t releases_ = 0;
  int undrawnFrames_ = 0;      // frames since the volumes were last drawn
  uint32_t undrawnSince_ = 0;  // platform::tickCount() at the first of them

  // A frame that drew none of the volumes: after kShadowKeepFrames of them over kShadowKeepMs
  // the volumes are given back.
  void notDrawn();

  // Whether the shadows of this frame's lights are drawn: not when none can reach the active
  // camera's view, nor when each is too short there to be seen.
  enum class Seen { Outside, TooSmall, Drawn };
  Seen seen() const;
};

// Adds a shadow node to `parent` for its mesh; the node is owned by the parent.
ShadowVolumeNode* addShadowVolume(irr::scene::IMeshSceneNode* parent, float infinity);

}  // namespace topo
