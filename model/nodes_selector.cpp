/*
 * Reads a mesh's triangles into one list that many selectors share, each moving them by its node's
 * transformation only when asked. SharedTriangleCache finds the list by mesh pointer and rereads
 * it when the mesh's stamp has changed. A selector co-owns its list, so it can outlive the cache's
 * entry, but its node is a plain pointer that must stay valid while the selector is queried. The
 * line query goes through the box query, which filters in mesh space before transforming.
 */
#include "model/nodes_selector.h"

namespace topo {

using irr::core::aabbox3df;
using irr::core::matrix4;
using irr::core::triangle3df;

namespace {

// getIndices returns a 16-bit pointer whatever the buffer holds, so 32-bit indices must be read
// through a cast.
irr::u32 indexAt(const irr::scene::IMeshBuffer* buffer, irr::u32 i) {
  if (buffer->getIndexType() == irr::video::EIT_32BIT) return static_cast<const irr::u32*>(
      static_cast<const void*>(buffer->getIndices()))[i];
  return buffer->getIndices()[i];
}

// What identifies the content of a mesh: its buffers' sizes and change counters.
uint64_t meshStamp(const irr::scene::IMesh* mesh) {
  uint64_t stamp = mesh->getMeshBufferCount();
  for (irr::u32 b = 0; b < mesh->getMeshBufferCount(); ++b) {
    const irr::scene::IMeshBuffer* buffer = mesh->getMeshBuffer(b);
    const uint64_t parts[4] = {buffer->getIndexCount(), buffer->getVertexCount(), buffer->getChangedID_Index(),
                               buffer->getChangedID_Vertex()};
    // Multiplying before each addition makes order count: one buffer with 36 indices takes the
    // stamp from 1 to 1000003 + 36 = 1000039, then on through the other three values. A vertex
    // edited in place shows only if the buffer's change counter was raised.
    for (uint64_t p : parts) stamp = stamp * 1000003u + p;
  }
  return stamp;
}

}  // namespace

std::shared_ptr<const SharedTriangles> readMeshTriangles(const irr::scene::IMesh* mesh) {
  auto shared = std::make_shared<SharedTriangles>();
  // The box starts at the origin, as the engine's selector's does.
  shared->box.reset(0.0f, 0.0f, 0.0f);
  if (!mesh) return shared;
  irr::u32 total = 0;
  // This is an upper bound, as triangles with bad indices are skipped below; reserving it spares
  // regrowth.
  for (irr::u32 b = 0; b < mesh->getMeshBufferCount(); ++b) total += mesh->getMeshBuffer(b)->getIndexCount() / 3;
  shared->triangles.reallocate(total);
  for (irr::u32 b = 0; b < mesh->getMeshBufferCount(); ++b) {
    const irr::scene::IMeshBuffer* buffer = mesh->getMeshBuffer(b);
    const irr::u32 vertices = buffer->getVertexCount();
    const irr::u32 indices = buffer->getIndexCount();
    // Left-over indices are ignored: 7 indices give triangles at 0 and 3. Testing j + 2 avoids the
    // unsigned underflow of indices - 2 on an empty buffer.
    for (irr::u32 j = 0; j + 2 < indices; j += 3) {
      const irr::u32 a = indexAt(buffer, j), bb = indexAt(buffer, j + 1), c = indexAt(buffer, j + 2);
      // An index past the vertices would read outside the buffer: that triangle is left out.
      if (a >= vertices || bb >= vertices || c >= vertices) continue;
      const triangle3df t(buffer->getPosition(a), buffer->getPosition(bb), buffer->getPosition(c));
      shared->triangles.push_back(t);
      shared->box.addInternalPoint(t.pointA);
      shared->box.addInternalPoint(t.pointB);
      shared->box.addInternalPoint(t.pointC);
    }
  }
  return shared;
}

SharedTriangleSelector::SharedTriangleSelector(std::shared_ptr<const SharedTriangles> triangles,
                                               irr::scene::ISceneNode* node)
    : triangles_(std::move(triangles)), node_(node) {}

irr::s32 SharedTriangleSelector::getTriangleCount() const {
  return static_cast<irr::s32>(triangles_->triangles.size());
}

void SharedTriangleSelector::getTriangles(triangle3df* triangles, irr::s32 arraySize, irr::s32& outTriangleCount,
                                          const matrix4* transform) const {
  outTriangleCount = 0;
  if (!triangles || arraySize <= 0) return;
  irr::u32 count = triangles_->triangles.size();
  // A short array gets the first triangles in mesh order, and the count reports those written.
  if (count > static_cast<irr::u32>(arraySize)) count = static_cast<irr::u32>(arraySize);
  matrix4 mat;
  if (transform) mat = *transform;
  // The right-hand matrix acts first: the node's transformation, then the caller's.
  if (node_) mat *= node_->getAbsoluteTransformation();
  for (irr::u32 i = 0; i < count; ++i) {
    const triangle3df& t = triangles_->triangles[i];
    mat.transformVect(triangles[i].pointA, t.pointA);
    mat.transformVect(triangles[i].pointB, t.pointB);
    mat.transformVect(triangles[i].pointC, t.pointC);
  }
  outTriangleCount = static_cast<irr::s32>(count);
}

void SharedTriangleSelector::getTriangles(triangle3df* triangles, irr::s32 arraySize, irr::s32& outTriangleCount,
                                          const aabbox3df& box, const matrix4* transform) const {
  outTriangleCount = 0;
  if (!triangles || arraySize <= 0) return;
  // The box goes into mesh coordinates, where the triangles are tested against it.
  matrix4 mat(matrix4::EM4CONST_NOTHING);
  aabbox3df local(box);
  if (node_) {
    node_->getAbsoluteTransformation().getInverse(mat);
    // This makes an axis-aligned box around the turned one, so extra triangles may pass and the
    // results are candidates.
    mat.transformBoxEx(local);
  }
  if (transform)
    mat = *transform;
  else
    mat.makeIdentity();
  // The caller's transform affects the output only. The box never goes through it, so it must be
  // given in the space of the node's absolute transformation.
  if (node_) mat *= node_->getAbsoluteTransformation();
  if (!local.intersectsWithBox(triangles_->box)) return;
  irr::s32 written = 0;
  const irr::u32 count = triangles_->triangles.size();
  for (irr::u32 i = 0; i < count && written < arraySize; ++i) {
    const triangle3df& t = triangles_->triangles[i];
    // A cheap test that may keep a few triangles that miss the box, never drops one that meets it.
    if (t.isTotalOutsideBox(local)) continue;
    triangle3df& out = triangles[written++];
    mat.transformVect(out.pointA, t.pointA);
    mat.transformVect(out.pointB, t.pointB);
    mat.transformVect(out.pointC, t.pointC);
  }
  outTriangleCount = written;
}

void SharedTriangleSelector::getTriangles(triangle3df* triangles, irr::s32 arraySize, irr::s32& outTriangleCount,
                                          const irr::core::line3d<irr::f32>& line, const matrix4* transform) const {
  // Starting at one end instead of the origin keeps the box as tight as the segment allows.
  aabbox3df box(line.start);
  box.addInternalPoint(line.end);
  getTriangles(triangles, arraySize, outTriangleCount, box, transform);
}

// The index is ignored because all triangles here belong to the one node, which may be null.
irr::scene::ISceneNode* SharedTriangleSelector::getSceneNodeForTriangle(irr::u32) const { return node_; }

irr::u32 SharedTriangleSelector::getSelectorCount() const { return 1; }

irr::scene::ITriangleSelector* SharedTriangleSelector::getSelector(irr::u32 index) {
  return index == 0 ? this : nullptr;
}

const irr::scene::ITriangleSelector* SharedTriangleSelector::getSelector(irr::u32 index) const {
  return index == 0 ? this : nullptr;
}

SharedTriangleCache::~SharedTriangleCache() { clear(); }

irr::scene::ITriangleSelector* SharedTriangleCache::createSelector(irr::scene::IMesh* mesh,
                                                                   irr::scene::ISceneNode* node) {
  if (!mesh) return nullptr;
  const uint64_t stamp = meshStamp(mesh);
  auto it = entries_.find(mesh);
  if (it == entries_.end()) {
    mesh->grab();
    it = entries_.emplace(mesh, Entry{mesh, stamp, readMeshTriangles(mesh)}).first;
  } else if (it->second.stamp != stamp) {
    // The entry gets a new list and the old one is left untouched, so selectors made earlier keep
    // the old triangles until they are replaced.
    it->second.stamp = stamp;
    it->second.triangles = readMeshTriangles(mesh);
  }
  return new SharedTriangleSelector(it->second.triangles, node);
}

void SharedTriangleCache::shareSelector(irr::scene::IMeshSceneNode* node) {
  if (!node || !node->getMesh()) return;
  if (irr::scene::ITriangleSelector* selector = createSelector(node->getMesh(), node)) {
    node->setTriangleSelector(selector);
    // The node took its own reference, so this drop leaves the selector's lifetime to the node.
    selector->drop();
  }
}

void SharedTriangleCache::clear() {
  // Entries hold raw mesh pointers, so erasing them alone would leak the reference grabbed at
  // insertion.
  for (auto& entry : entries_) entry.second.mesh->drop();
  entries_.clear();
}

}  // namespace topo
