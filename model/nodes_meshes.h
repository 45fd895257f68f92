#pragma once
#include <irrlicht.h>

#include <cstdint>

// Where the diagram's scene nodes get their shapes: an element's own mesh node, and the global
// group's auxiliary shapes (handles, hook markers, connector segments). The mesh-group library
// answers through MeshLibraryNodeSource (model/nodes_library.h); tests use small sources of their
// own built from the engine's primitives.
namespace topo {

// Global-group meshes by role.
enum GlobalMeshRole : int32_t {
  GlobalRotateHandle = 1,
  GlobalScaleHandle = 2,
  GlobalHeightHandle = 3,
  GlobalLineSegment = 4,
  GlobalLightningSegment = 5,
  GlobalHookMarker = 6,
  GlobalArrowSegment = 7,
  GlobalDoubleArrowSegment = 8,
};

struct GlobalShape {
  irr::scene::IMesh* mesh = nullptr;           // null: the shape is missing, no node is made
  irr::video::ITexture* texture = nullptr;     // the group texture of that mesh
  bool lighting = true;
};

// A shadow not drawn for this long gives back the memory of its volumes, and builds them again
// when it is drawn again: after the view went from near to the whole floor, the volumes of the
// elements that were near would otherwise stay for as long as the diagram is open. Both must
// pass, so a glance away at a high frame rate keeps them, and so does a stall of a few slow
// frames.
constexpr uint32_t kShadowKeepMs = 5000;
constexpr int kShadowKeepFrames = 20;

class NodeMeshSource {
 public:
  virtual ~NodeMeshSource() = default;
  // An element's mesh node made the way the mesh library makes them (culling off, textures,
  // shadow); null when the meshRef names no mesh. It needs no triangle selector of its own: the
  // diagram's nodes give every element node one over its mesh's shared triangles.
  virtual irr::scene::IMeshSceneNode* makeElementNode(int32_t meshRef, int32_t id,
                                                      const irr::core::vector3df& position,
                                                      const irr::core::vector3df& rotation,
                                                      const irr::core::vector3df& scale) const = 0;
  virtual GlobalShape globalShape(int32_t index) const = 0;
  // Whether the shadow of a caster filling `casters` (world box) could show in the active
  // camera's view this frame, with the driver's lights of this frame. False only when no shadow
  // of anything inside the box could: the cells pass their elements' shadows over whole then.
  virtual bool shadowsMayShow(irr::scene::ISceneManager&, const irr::core::aabbox3df&) const { return true; }
  // A cell passed over this shadow node for kShadowKeepMs and kShadowKeepFrames: its volumes go.
  virtual void releaseShadow(irr::scene::ISceneNode&) const {}
};

// The global-group mesh of a connector shape 0-3 (line, lightning, arrow, double arrow).
inline int32_t segmentMeshOf(int32_t shape) {
  switch (shape) {
    case 1: return GlobalLightningSegment;
    case 2: return GlobalArrowSegment;
    case 3: return GlobalDoubleArrowSegment;
    default: return GlobalLineSegment;
  }
}

}  // namespace topo
