#pragma once
#include <irrlicht.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

// Triangle selectors that share one copy of a mesh's triangles among all the nodes showing that
// mesh. The engine's own selector copies every triangle of the mesh for each node; a diagram
// with thousands of elements of a few meshes (and tens of thousands of handles, markers and
// segments of a handful of global shapes) would hold thousands of identical copies. The
// triangles are kept in the mesh's own coordinates and the node's absolute transformation is
// applied when they are asked for, exactly as the engine's selector does, so picks find the same
// node at the same point.
namespace topo {

// One mesh's triangles in mesh coordinates and the box around them (and the origin).
struct SharedTriangles {
  irr::core::array<irr::core::triangle3df> triangles;
  irr::core::aabbox3df box;
};

// Reads a mesh's triangles: every three indices of every buffer make one triangle, in order.
std::shared_ptr<const SharedTriangles> readMeshTriangles(const irr::scene::IMesh* mesh);

class SharedTriangleSelector : public irr::scene::ITriangleSelector {
 public:
  // The node is not grabbed (it owns this selector); null leaves the triangles untransformed.
  SharedTriangleSelector(std::shared_ptr<const SharedTriangles> triangles, irr::scene::ISceneNode* node);

  irr::s32 getTriangleCount() const override;
  void getTriangles(irr::core::triangle3df* triangles, irr::s32 arraySize, irr::s32& outTriangleCount,
                    const irr::core::matrix4* transform = 0) const override;
  void getTriangles(irr::core::triangle3df* triangles, irr::s32 arraySize, irr::s32& outTriangleCount,
                    const irr::core::aabbox3d<irr::f32>& box, const irr::core::matrix4* transform = 0) const override;
  void getTriangles(irr::core::triangle3df* triangles, irr::s32 arraySize, irr::s32& outTriangleCount,
                    const irr::core::line3d<irr::f32>& line, const irr::core::matrix4* transform = 0) const override;
  irr::scene::ISceneNode* getSceneNodeForTriangle(irr::u32 triangleIndex) const override;
  irr::u32 getSelectorCount() const override;
  irr::scene::ITriangleSelector* getSelector(irr::u32 index) override;
  const irr::scene::ITriangleSelector* getSelector(irr::u32 index) const override;

  const SharedTriangles& shared() const { return *triangles_; }

 private:
  std::shared_ptr<const SharedTriangles> triangles_;
  irr::scene::ISceneNode* node_;
};

// The shared triangles of each mesh seen so far. Each cached mesh is grabbed, so its address
// cannot name another mesh while it is here; a mesh whose buffers changed since (the engine's
// change counters, buffer and index counts) is read again.
class SharedTriangleCache {
 public:
  SharedTriangleCache() = default;
  ~SharedTriangleCache();
  SharedTriangleCache(const SharedTriangleCache&) = delete;
  SharedTriangleCache& operator=(const SharedTriangleCache&) = delete;

  // A new selector for the node over the mesh's shared triangles (the caller drops it), or null
  // for a null mesh.
  irr::scene::ITriangleSelector* createSelector(irr::scene::IMesh* mesh, irr::scene::ISceneNode* node);
  // Gives a mesh node a selector over its mesh's shared triangles in place of the one it has.
  void shareSelector(irr::scene::IMeshSceneNode* node);
  // Lets go of every mesh; selectors already made keep their triangles.
  void clear();
  size_t meshCount() const { return entries_.size(); }

 private:
  struct Entry {
    irr::scene::IMesh* mesh = nullptr;  // grabbed
    uint64_t stamp = 0;
    std::shared_ptr<const SharedTriangles> triangles;
  };
  std::unordered_map<const irr::scene::IMesh*, Entry> entries_;
};

}  // namespace topo
