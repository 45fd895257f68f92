#include "meshes/shadow_volume.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>

#include "platform/ticks.h"

namespace topo {

namespace {

// A point as its three coordinates' bits, with -0 taken as 0: edges are matched by exact
// position, and a bit order is a strict order whatever the floats hold.
using PointKey = std::array<uint32_t, 3>;

PointKey keyOf(const irr::core::vector3df& p) {
  PointKey k{};
  const float c[3] = {p.X == 0.0f ? 0.0f : p.X, p.Y == 0.0f ? 0.0f : p.Y, p.Z == 0.0f ? 0.0f : p.Z};
  std::memcpy(k.data(), c, sizeof c);
  return k;
}

struct EdgeEntry {
  PointKey low, high;  // the edge's ends, the smaller first
  uint32_t face;
  uint32_t slot;  // 3 * face + edge
};

bool sameEdge(const EdgeEntry& a, const EdgeEntry& b) { return a.low == b.low && a.high == b.high; }

void appendBuffer(const irr::scene::IMeshBuffer& buffer, ShadowGeometry& g) {
  const uint32_t base = static_cast<uint32_t>(g.positions.size());
  const uint32_t vertices = buffer.getVertexCount();
  for (uint32_t v = 0; v < vertices; ++v) g.positions.push_back(buffer.getPosition(v));
  const uint32_t count = buffer.getIndexCount() / 3 * 3;
  const bool wide = buffer.getIndexType() == irr::video::EIT_32BIT;
  const void* raw = buffer.getIndices();
  if (!raw) return;
  auto index = [&](uint32_t k) -> uint32_t {
    return wide ? static_cast<const irr::u32*>(raw)[k] : static_cast<const irr::u16*>(raw)[k];
  };
  for (uint32_t k = 0; k < count; k += 3) {
    const uint32_t a = index(k), b = index(k + 1), c = index(k + 2);
    if (a >= vertices || b >= vertices || c >= vertices) continue;  // a damaged triangle casts nothing
    g.indices.push_back(base + a);
    g.indices.push_back(base + b);
    g.indices.push_back(base + c);
  }
}

struct SharedGeometry {
  ShadowGeometry geometry;
  const irr::scene::IMesh* mesh;
  explicit SharedGeometry(const irr::scene::IMesh* m) : geometry(makeShadowGeometry(*m)), mesh(m) { mesh->grab(); }
  ~SharedGeometry() { mesh->drop(); }
  SharedGeometry(const SharedGeometry&) = delete;
  SharedGeometry& operator=(const SharedGeometry&) = delete;
};

// Keyed by the mesh; an entry's geometry holds the mesh, so a live entry's key cannot be reused
// by another mesh.
std::map<const irr::scene::IMesh*, std::weak_ptr<SharedGeometry>>& geometryCache() {
  static std::map<const irr::scene::IMesh*, std::weak_ptr<SharedGeometry>> cache;
  return cache;
}

int64_t g_made = 0;

bool anyLightCastsShadows(irr::video::IVideoDriver& driver) {
  const irr::u32 lights = driver.getDynamicLightCount();
  for (irr::u32 i = 0; i < lights; ++i)
    if (driver.getDynamicLight(i).CastShadows) return true;
  return false;
}

}  // namespace

ShadowGeometry makeShadowGeometry(const irr::scene::IMesh& mesh) {
  ShadowGeometry g;
  for (irr::u32 b = 0; b < mesh.getMeshBufferCount(); ++b) {
    const irr::scene::IMeshBuffer* buffer = mesh.getMeshBuffer(b);
    if (buffer) appendBuffer(*buffer, g);
  }
  const uint32_t faces = g.triangleCount();
  g.neighbour.resize(g.indices.size());
  std::vector<EdgeEntry> edges;
  edges.reserve(g.indices.size());
  for (uint32_t f = 0; f < faces; ++f) {
    for (uint32_t e = 0; e < 3; ++e) {
      PointKey a = keyOf(g.positions[g.indices[3 * f + e]]);
      PointKey b = keyOf(g.positions[g.indices[3 * f + (e + 1) % 3]]);
      if (b < a) std::swap(a, b);
      edges.push_back(EdgeEntry{a, b, f, 3 * f + e});
      g.neighbour[3 * f + e] = f;  // open until another triangle shares the edge
    }
  }
  std::sort(edges.begin(), edges.end(), [](const EdgeEntry& x, const EdgeEntry& y) {
    if (x.low != y.low) return x.low < y.low;
    if (x.high != y.high) return x.high < y.high;
    return x.slot < y.slot;
  });
  for (size_t start = 0; start < edges.size();) {
    size_t end = start + 1;
    while (end < edges.size() && sameEdge(edges[start], edges[end])) ++end;
    for (size_t i = start; i < end; ++i) {
      // The first other triangle with this edge, in triangle order.
      for (size_t j = start; j < end; ++j) {
        if (edges[j].face != edges[i].face) {
          g.neighbour[edges[i].slot] = edges[j].face;
          break;
        }
      }
    }
    start = end;
  }
  return g;
}

std::shared_ptr<const ShadowGeometry> sharedShadowGeometry(const irr::scene::IMesh* mesh) {
  if (!mesh) return nullptr;
  auto& cache = geometryCache();
  std::shared_ptr<SharedGeometry> shared = cache[mesh].lock();
  if (!shared) {
    // A new geometry: entries whose last node went are dropped first.
    for (auto it = cache.begin(); it != cache.end();) it = it->second.expired() ? cache.erase(it) : std::next(it);
    shared = std::make_shared<SharedGeometry>(mesh);
    cache[mesh] = shared;
    ++g_made;
  }
  return std::shared_ptr<const ShadowGeometry>(shared, &shared->geometry);
}

int64_t shadowGeometriesMade() { return g_made; }

void buildShadowVolume(const ShadowGeometry& g, const irr::core::vector3df& light, float infinity,
                       irr::core::array<irr::core::vector3df>& out, const irr::core::plane3df* ground) {
  // How far to push a point away from the light.
  auto pushed = [&](const irr::core::vector3df& p) {
    const irr::core::vector3df way = (p - light).normalize();
    float length = infinity;
    if (ground) {
      const float down = way.dotProduct(ground->Normal);
      const float above = p.dotProduct(ground->Normal) + ground->D;
      if (down < 0.0f && above >= 0.0f) length = std::min(infinity, above / -down);
    }
    return p + way * length;
  };
  out.set_used(0);
  const uint32_t faces = g.triangleCount();
  std::vector<uint8_t> lit(faces);
  for (uint32_t f = 0; f < faces; ++f) {
    const irr::core::vector3df& v0 = g.positions[g.indices[3 * f]];
    const irr::core::vector3df& v1 = g.positions[g.indices[3 * f + 1]];
    const irr::core::vector3df& v2 = g.positions[g.indices[3 * f + 2]];
    const irr::core::vector3df normal = (v1 - v0).crossProduct(v2 - v0);
    lit[f] = normal.dotProduct(light - v0) >= 0.0f ? 1 : 0;
  }
  for (uint32_t f = 0; f < faces; ++f) {
    if (!lit[f]) continue;
    for (uint32_t e = 0; e < 3; ++e) {
      const uint32_t other = g.neighbour[3 * f + e];
      if (other != f && lit[other]) continue;  // an inner edge of the lit side
      const irr::core::vector3df& a = g.positions[g.indices[3 * f + e]];
      const irr::core::vector3df& b = g.positions[g.indices[3 * f + (e + 1) % 3]];
      const irr::core::vector3df farA = pushed(a);
      const irr::core::vector3df farB = pushed(b);
      out.push_back(a);
      out.push_back(b);
      out.push_back(farA);
      out.push_back(b);
      out.push_back(farB);
      out.push_back(farA);
    }
  }
}

ShadowVolumeNode::ShadowVolumeNode(const irr::scene::IMesh* mesh, irr::scene::ISceneNode* parent,
                                   irr::scene::ISceneManager* manager, irr::s32 id, float infinity)
    : irr::scene::IShadowVolumeSceneNode(parent, manager, id), infinity_(infinity) {
  setAutomaticCulling(irr::scene::EAC_OFF);
  setShadowMesh(mesh);
}

void ShadowVolumeNode::setShadowMesh(const irr::scene::IMesh* mesh) {
  geometry_ = sharedShadowGeometry(mesh);
  builtFor_.clear();
  builtGround_.clear();
  volumes_.clear();
  used_ = 0;
}

void ShadowVolumeNode::updateShadowVolumes() {
  used_ = 0;
  irr::video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
  if (!geometry_ || !driver || !Parent) return;
  if (!anyLightCastsShadows(*driver)) {
    // Nothing to build, and the element's node need not be looked at (see seen()).
    if (!volumes_.empty()) box_.reset(0, 0, 0);
    return;
  }
  const irr::core::vector3df origin = Parent->getAbsolutePosition();
  irr::core::matrix4 toObject = Parent->getAbsoluteTransformation();
  if (!toObject.makeInverse()) return;  // a flat node casts nothing
  // The plane a little below the lowest surface the shadow can fall on (the floor's top, or the
  // caster's bottom when lower), in object space: (M p).Y = floor.
  const irr::core::matrix4& toWorld = Parent->getAbsoluteTransformation();
  const float floor = std::min(kShadowFloorY, Parent->getTransformedBoundingBox().MinEdge.Y) - kShadowBelowFloor;
  irr::core::plane3df ground;
  ground.Normal.set(toWorld[1], toWorld[5], toWorld[9]);
  ground.D = toWorld[13] - floor;
  const bool cut = ground.Normal.getLengthSQ() > 0.0f;
  const irr::u32 lights = driver->getDynamicLightCount();
  bool changed = false;
  for (irr::u32 i = 0; i < lights; ++i) {
    const irr::video::SLight& light = driver->getDynamicLight(i);
    if (!light.CastShadows) continue;
    if ((light.Position - origin).getLengthSQ() > light.Radius * light.Radius * 4.0f) continue;
    irr::core::vector3df local = light.Position;
    toObject.transformVect(local);
    if (used_ == volumes_.size()) {
      volumes_.emplace_back();
      builtFor_.push_back(local);
      builtGround_.push_back(ground);
      buildShadowVolume(*geometry_, local, infinity_, volumes_.back(), cut ? &ground : nullptr);
      changed = true;
      ++rebuilds_;
    } else if (!(builtFor_[used_] == local) || !(builtGround_[used_].Normal == ground.Normal) ||
               builtGround_[used_].D != ground.D) {
      builtFor_[used_] = local;
      builtGround_[used_] = ground;
      buildShadowVolume(*geometry_, local, infinity_, volumes_[used_], cut ? &ground : nullptr);
      changed = true;
      ++rebuilds_;
    }
    ++used_;
  }
  if (changed || used_ < volumes_.size()) {
    box_.reset(0, 0, 0);
    bool first = true;
    for (size_t v = 0; v < used_; ++v) {
      for (irr::u32 k = 0; k < volumes_[v].size(); ++k) {
        if (first) box_.reset(volumes_[v][k]);
        else box_.addInternalPoint(volumes_[v][k]);
        first = false;
      }
    }
  }
}

void ShadowVolumeNode::OnRegisterSceneNode() {
  if (!IsVisible) return;
  SceneManager->registerNodeForRendering(this, irr::scene::ESNRP_SHADOW);
  irr::scene::ISceneNode::OnRegisterSceneNode();
}

bool shadowReachBox(const irr::core::aabbox3d<irr::f32>& casterBox, const irr::core::vector3df& light,
                    float floorY, irr::core::aabbox3d<irr::f32>& reach) {
  reach.addInternalBox(casterBox);
  const float floor = std::min(floorY, casterBox.MinEdge.Y);
  irr::core::vector3df corners[8];
  casterBox.getEdges(corners);
  for (const irr::core::vector3df& c : corners) {
    const irr::core::vector3df ray = c - light;
    if (ray.Y >= 0.0f) return false;  // the light is not above this corner: the shadow has no end
    reach.addInternalPoint(c + ray * ((floor - c.Y) / ray.Y));
  }
  return true;
}

bool boxOutsideFrustum(const irr::core::aabbox3d<irr::f32>& box, const irr::scene::SViewFrustum& frustum) {
  irr::core::vector3df corners[8];
  box.getEdges(corners);
  for (int i = 0; i < irr::scene::SViewFrustum::VF_PLANE_COUNT; ++i) {
    bool inside = false;
    for (const irr::core::vector3df& c : corners) {
      if (frustum.planes[i].classifyPointRelation(c) != irr::core::ISREL3D_FRONT) {
        inside = true;
        break;
      }
    }
    if (!inside) return true;
  }
  return false;
}

float shadowLength(const irr::core::aabbox3d<irr::f32>& casterBox, const irr::core::vector3df& light, float floorY) {
  const float floor = std::min(floorY, casterBox.MinEdge.Y);
  irr::core::vector3df corners[8];
  casterBox.getEdges(corners);
  float longest = 0.0f;
  for (const irr::core::vector3df& c : corners) {
    const irr::core::vector3df ray = c - light;
    if (ray.Y >= 0.0f) return -1.0f;
    longest = std::max(longest, static_cast<float>((ray * ((floor - c.Y) / ray.Y)).getLength()));
  }
  return longest;
}

ScreenScale screenScaleOf(const irr::scene::ICameraSceneNode& camera, float viewportHeight) {
  ScreenScale s;
  s.eye = camera.getAbsolutePosition();
  s.orthogonal = camera.isOrthogonal();
  // The projection's vertical scale maps a unit at distance 1 (or any distance when orthogonal)
  // to that share of half the viewport's height.
  s.pixelsPerUnit = std::fabs(camera.getProjectionMatrix()[5]) * viewportHeight * 0.5f;
  return s;
}

float projectedPixels(const irr::core::aabbox3d<irr::f32>& box, float length, const ScreenScale& scale) {
  if (!(scale.pixelsPerUnit > 0.0f) || !std::isfinite(scale.pixelsPerUnit)) return HUGE_VALF;
  if (scale.orthogonal) return length * scale.pixelsPerUnit;
  const float nearest = static_cast<float>(box.getCenter().getDistanceFrom(scale.eye)) -
                        static_cast<float>(box.getExtent().getLength()) * 0.5f;
  if (!(nearest > 1e-3f)) return HUGE_VALF;
  return length * scale.pixelsPerUnit / nearest;
}

ShadowSight shadowSight(irr::scene::ISceneManager& smgr, const irr::core::aabbox3d<irr::f32>& caster,
                        const irr::core::vector3df* origin) {
  irr::video::IVideoDriver* driver = smgr.getVideoDriver();
  const irr::scene::ICameraSceneNode* camera = smgr.getActiveCamera();
  const irr::scene::SViewFrustum* frustum = camera ? camera->getViewFrustum() : nullptr;
  if (!driver || !frustum) return ShadowSight::Shown;
  bool anyLight = false;
  float longest = 0.0f;
  irr::core::aabbox3d<irr::f32> reach(caster);
  for (irr::u32 i = 0; i < driver->getDynamicLightCount(); ++i) {
    const irr::video::SLight& light = driver->getDynamicLight(i);
    if (!light.CastShadows) continue;
    if (origin && (light.Position - *origin).getLengthSQ() > light.Radius * light.Radius * 4.0f) continue;
    if (!shadowReachBox(caster, light.Position, kShadowFloorY, reach)) return ShadowSight::Shown;
    longest = std::max(longest, shadowLength(caster, light.Position, kShadowFloorY));
    anyLight = true;
  }
  if (!anyLight) return ShadowSight::NoLight;
  if (boxOutsideFrustum(reach, *frustum)) return ShadowSight::Outside;
  // The shadow's reach past the caster, and the caster itself (its own dark side lies in its
  // volume): the larger of the two decides whether the shadow can be seen.
  const float size = std::max(longest, static_cast<float>(caster.getExtent().getLength()));
  const float height = static_cast<float>(driver->getViewPort().getHeight());
  const ScreenScale scale = screenScaleOf(*camera, height > 0 ? height : driver->getScreenSize().Height);
  return projectedPixels(reach, size, scale) < kShadowMinPixels ? ShadowSight::TooSmall : ShadowSight::Shown;
}

ShadowVolumeNode::Seen ShadowVolumeNode::seen() const {
  if (!SceneManager->getActiveCamera() || !Parent) return Seen::Drawn;
  // The lights first: they are few and the driver's, while the element's node is one of
  // thousands and seldom in the processor's cache. Without a light that casts shadows there is
  // nothing to decide (a frame of the NULL driver, which takes no lights, spent a good part of its
  // time here only to find that out).
  if (!anyLightCastsShadows(*SceneManager->getVideoDriver())) return Seen::Drawn;
  const irr::core::vector3df origin = Parent->getAbsolutePosition();
  switch (shadowSight(*SceneManager, Parent->getTransformedBoundingBox(), &origin)) {
    case ShadowSight::Outside: return Seen::Outside;
    case ShadowSight::TooSmall: return Seen::TooSmall;
    default: return Seen::Drawn;  // no light in reach builds no volume
  }
}

void ShadowVolumeNode::render() {
  irr::video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
  if (!driver || !Parent) return;
  // A shadow that cannot fall anywhere in the view, or that is too small there to be seen, is
  // neither built nor drawn: in a large diagram most elements are outside the view or far away,
  // and their volumes were most of a frame's cost. Its volume is built when it comes into view,
  // or near enough.
  const Seen how = seen();
  if (how != Seen::Drawn) {
    ++(how == Seen::Outside ? skipped_ : tooSmall_);
    notDrawn();
    return;
  }
  // The lights of this frame are known only now, after the engine's light pass.
  updateShadowVolumes();
  if (!used_) {
    notDrawn();
    return;
  }
  undrawnFrames_ = 0;
  driver->setTransform(irr::video::ETS_WORLD, Parent->getAbsoluteTransformation());
  for (size_t v = 0; v < used_; ++v) driver->drawStencilShadowVolume(volumes_[v], false, DebugDataVisible);
}

void ShadowVolumeNode::notDrawn() {
  if (volumes_.empty()) return;  // nothing held
  const uint32_t now = platform::tickCount();
  if (undrawnFrames_++ == 0) {
    undrawnSince_ = now;
    return;
  }
  if (undrawnFrames_ >= kShadowKeepFrames && now - undrawnSince_ >= kShadowKeepMs) releaseVolumes();
}

void ShadowVolumeNode::releaseVolumes() {
  // Emptied and without capacity: the memory goes now, not when the node does.
  std::vector<irr::core::array<irr::core::vector3df>>().swap(volumes_);
  std::vector<irr::core::vector3df>().swap(builtFor_);
  std::vector<irr::core::plane3df>().swap(builtGround_);
  used_ = 0;
  undrawnFrames_ = 0;
  box_.reset(0, 0, 0);
  ++releases_;
}

ShadowVolumeNode* addShadowVolume(irr::scene::IMeshSceneNode* parent, float infinity) {
  if (!parent || !parent->getMesh()) return nullptr;
  auto* node = new ShadowVolumeNode(parent->getMesh(), parent, parent->getSceneManager(), -1, infinity);
  node->drop();  // the parent holds it
  return node;
}

}  // namespace topo
