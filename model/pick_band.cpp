#include "model/pick_band.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "model/graphics_context.h"
#include "model/nodes_cells.h"
#include "model/nodes_selector.h"
#include "model/pick.h"

namespace topo {

namespace {

using irr::core::line3df;
using irr::core::matrix4;
using irr::core::recti;
using irr::core::vector3df;
using irr::scene::ISceneNode;

// Projects a box onto the screen (`toClip` takes its corners to clip space); false when it lies
// wholly behind the camera, where no ray from it goes. Of a box that reaches across the camera's
// plane only the part in front can be hit: its corners in front and the points where its edges
// cross just in front of the plane bound that part's picture. The rectangle is widened by a
// pixel for rounding.
bool projectBox(const matrix4& toClip, const irr::core::dimension2du& screen,
                const irr::core::aabbox3df& box, recti& out) {
  constexpr float kFront = 1e-3f;
  static const int kEdges[12][2] = {{0, 1}, {0, 2}, {0, 4}, {1, 3}, {1, 5}, {2, 3},
                                    {2, 6}, {3, 7}, {4, 5}, {4, 6}, {5, 7}, {6, 7}};
  vector3df corners[8];
  box.getEdges(corners);
  irr::f32 v[8][4];
  int behind = 0;
  for (int i = 0; i < 8; ++i) {
    v[i][0] = corners[i].X, v[i][1] = corners[i].Y, v[i][2] = corners[i].Z, v[i][3] = 1.0f;
    toClip.multiplyWith1x4Matrix(v[i]);
    if (!(v[i][3] > kFront)) ++behind;
  }
  if (behind == 8) return false;
  bool first = true;
  auto add = [&](const irr::f32* p) {
    const float x = irr::core::clamp(screen.Width * 0.5f * (1.0f + p[0] / p[3]), -1e6f, 1e6f);
    const float y = irr::core::clamp(screen.Height * 0.5f * (1.0f - p[1] / p[3]), -1e6f, 1e6f);
    const irr::core::position2di low(static_cast<int>(std::floor(x)) - 1, static_cast<int>(std::floor(y)) - 1);
    const irr::core::position2di high(static_cast<int>(std::ceil(x)) + 1, static_cast<int>(std::ceil(y)) + 1);
    if (first) {
      out = recti(low, high);
      first = false;
    } else {
      out.addInternalPoint(low);
      out.addInternalPoint(high);
    }
  };
  for (int i = 0; i < 8; ++i)
    if (v[i][3] > kFront) add(v[i]);
  if (behind > 0) {
    for (const auto& e : kEdges) {
      const irr::f32* a = v[e[0]];
      const irr::f32* b = v[e[1]];
      if ((a[3] > kFront) == (b[3] > kFront)) continue;
      const float t = (kFront - a[3]) / (b[3] - a[3]);
      irr::f32 p[4];
      for (int k = 0; k < 4; ++k) p[k] = a[k] + t * (b[k] - a[k]);
      p[3] = kFront;
      add(p);
    }
  }
  return true;
}

// A node the engine's ray can hit: visible (with all its parents) and with a triangle selector.
// Its screen box is kept as the range of sample columns and rows it covers.
struct BandNode {
  ISceneNode* node = nullptr;
  irr::scene::ITriangleSelector* selector = nullptr;
  const SharedTriangles* triangles = nullptr;  // in the node's own space, when its selector shares them
  int32_t code = PickNothing;  // the filtered pick code
  uint32_t key = 0;            // the object the band takes it for, 0 none
  int c0 = 0, c1 = -1, r0 = 0, r1 = -1;
  // World to the node's own space, worked out when the node is first tried (most never are).
  matrix4 inverse;
  enum { Unknown, Invertible, Singular } inverseState = Unknown;
  bool contains(int c, int r) const { return c >= c0 && c <= c1 && r >= r0 && r <= r1; }
};

// How the ray meets a node's triangles, tried in the node's own space on the triangles as they
// are kept, which costs a small part of the engine's test (that copies every triangle into the
// world first). A meeting well inside a triangle and well inside the ray is one the engine's test
// finds too, at the same place but for rounding; one near an edge (or a ray along a triangle's
// plane) is left to the engine's test, and so is the whole node when such a meeting comes first.
struct Meet {
  enum Kind { None, Clear, Unsure } kind = None;
  float t = 0.0f;  // the share of the way from the ray's start to its end, for Clear
};

Meet meet(const SharedTriangles& shared, const line3df& local) {
  constexpr float kEdge = 1e-3f;  // of the triangle, in its own coordinates
  constexpr float kAlong = 1e-5f;  // of the ray
  const vector3df& o = local.start;
  const vector3df d = local.end - local.start;
  float clear = -1.0f, unsure = -1.0f;
  for (irr::u32 i = 0; i < shared.triangles.size(); ++i) {
    const irr::core::triangle3df& tri = shared.triangles[i];
    const vector3df e1 = tri.pointB - tri.pointA, e2 = tri.pointC - tri.pointA;
    const vector3df normal = e1.crossProduct(e2);
    const float area = normal.getLengthSQ();
    if (area == 0.0f) continue;  // no plane: the engine's test never meets such a triangle
    const vector3df p = d.crossProduct(e2);
    const float det = e1.dotProduct(p);
    const vector3df s = o - tri.pointA;
    if (det * det <= 1e-10f * area * d.getLengthSQ()) {
      // Along the plane: only a ray in the plane itself may touch it; the engine decides that.
      const float off = s.dotProduct(normal);
      if (off * off <= 1e-6f * area * (e1.getLengthSQ() + e2.getLengthSQ())) unsure = 0.0f;
      continue;
    }
    const float inv = 1.0f / det;
    const float u = s.dotProduct(p) * inv;
    if (u < -kEdge || u > 1.0f + kEdge) continue;
    const vector3df q = s.crossProduct(e1);
    const float v = d.dotProduct(q) * inv;
    if (v < -kEdge || u + v > 1.0f + kEdge) continue;
    const float t = e2.dotProduct(q) * inv;
    if (t < -kAlong || t > 1.0f + kAlong) continue;
    const bool inside = u > kEdge && v > kEdge && u + v < 1.0f - kEdge && t > kAlong && t < 1.0f - kAlong;
    float& nearest = inside ? clear : unsure;
    if (nearest < 0.0f || t < nearest) nearest = std::max(t, 0.0f);
  }
  Meet m;
  if (unsure >= 0.0f && (clear < 0.0f || unsure <= clear + kAlong))
    m.kind = Meet::Unsure;
  else if (clear >= 0.0f)
    m.kind = Meet::Clear, m.t = clear;
  return m;
}

// A node hit by the ray: its index in the walk and the squared distance from the ray's start,
// from the engine's test (exact) or from the quick one.
struct Hit {
  int index = -1;
  float distanceSq = 0.0f;
  bool exact = false;
  bool found() const { return index >= 0; }
};

class BandPicker {
 public:
  BandPicker(GraphicsContext& context, const Diagram& d, const ScreenBand& band, const BandKey& keyOf,
             size_t limit)
      : context_(context), d_(d), keyOf_(keyOf), limit_(limit) {
    const recti& r = band.rect;
    x0_ = std::min(r.UpperLeftCorner.X, r.LowerRightCorner.X);
    y0_ = std::min(r.UpperLeftCorner.Y, r.LowerRightCorner.Y);
    step_ = std::max(1, band.step);
    cols_ = (std::max(r.UpperLeftCorner.X, r.LowerRightCorner.X) - x0_) / step_ + 1;
    rows_ = (std::max(r.UpperLeftCorner.Y, r.LowerRightCorner.Y) - y0_) / step_ + 1;
  }

  BandPick run() {
    irr::scene::ISceneManager* smgr = context_.sceneManager;
    if (!smgr || !context_.driver) return result_;
    camera_ = context_.camera ? context_.camera : smgr->getActiveCamera();
    collisions_ = smgr->getSceneCollisionManager();
    if (!camera_ || !collisions_) return result_;
    viewProjection_ = camera_->getProjectionMatrix();
    viewProjection_ *= camera_->getViewMatrix();
    const recti& viewport = context_.driver->getViewPort();
    screen_ = irr::core::dimension2du(static_cast<irr::u32>(viewport.getWidth()),
                                      static_cast<irr::u32>(viewport.getHeight()));
    collect(smgr->getRootSceneNode());
    result_.nodes = seen_;
    result_.nodesInBand = static_cast<int>(nodes_.size());
    bin();
    findObjects(limit_);
    return result_;
  }

 private:
  static constexpr int kCell = 8;  // sample points per side of a cell of the lookup grid

  // The same walk as the engine's pick: every visible node with a selector, and below every
  // visible node; the order is kept, because of two equally near hits the engine takes the first.
  // A cell whose pick box (around everything below it a ray can hit) shows nowhere in the band is
  // passed over whole: none of its nodes could be hit at a sample point.
  void collect(ISceneNode* parent) {
    for (ISceneNode* node : parent->getChildren()) {
      if (!node->isVisible()) continue;
      if (node->getType() == NodeCellType && !cellInBand(static_cast<NodeCell*>(node))) {
        ++result_.cellsPassed;
        continue;
      }
      if (irr::scene::ITriangleSelector* selector = node->getTriangleSelector()) {
        ++seen_;
        consider(node, selector);
      }
      collect(node);
    }
  }

  bool cellInBand(NodeCell* cell) {
    if (!cell->hasPickable()) return false;
    recti box;
    if (!projectBox(viewProjection_, screen_, cell->pickBox(), box)) return false;
    // The band's sample points lie from (x0, y0) to the last column and row, both included.
    const recti band(x0_, y0_, x0_ + (cols_ - 1) * step_, y0_ + (rows_ - 1) * step_);
    return box.LowerRightCorner.X >= band.UpperLeftCorner.X && box.UpperLeftCorner.X <= band.LowerRightCorner.X &&
           box.LowerRightCorner.Y >= band.UpperLeftCorner.Y && box.UpperLeftCorner.Y <= band.LowerRightCorner.Y;
  }

  void consider(ISceneNode* node, irr::scene::ITriangleSelector* selector) {
    BandNode n;
    recti box;
    // The node's own box carried straight to the screen: tighter than the box around it in the
    // world, and every ray that can meet the node passes through it.
    const matrix4 toScreen = viewProjection_ * node->getAbsoluteTransformation();
    if (!projectBox(toScreen, screen_, node->getBoundingBox(), box)) return;
    // The sample points inside the box: columns and rows of the band's grid.
    auto firstAtOrAfter = [&](int pixel, int origin) {
      const int offset = pixel - origin;
      return offset <= 0 ? 0 : (offset + step_ - 1) / step_;
    };
    auto lastAtOrBefore = [&](int pixel, int origin) {
      const int offset = pixel - origin;
      return offset < 0 ? -1 : offset / step_;
    };
    n.c0 = firstAtOrAfter(box.UpperLeftCorner.X, x0_);
    n.c1 = std::min(cols_ - 1, lastAtOrBefore(box.LowerRightCorner.X, x0_));
    n.r0 = firstAtOrAfter(box.UpperLeftCorner.Y, y0_);
    n.r1 = std::min(rows_ - 1, lastAtOrBefore(box.LowerRightCorner.Y, y0_));
    if (n.c0 > n.c1 || n.r0 > n.r1) return;
    n.node = node;
    n.selector = selector;
    if (const auto* shared = dynamic_cast<const SharedTriangleSelector*>(selector)) n.triangles = &shared->shared();
    n.code = filterPick(d_, node->getID());
    n.key = keyOf_ ? keyOf_(n.code) : 0;
    nodes_.push_back(n);
  }

  // Each cell of the grid lists the nodes whose box meets it, in the walk's order.
  void bin() {
    cellCols_ = (cols_ + kCell - 1) / kCell;
    const int cellRows = (rows_ + kCell - 1) / kCell;
    cells_.assign(static_cast<size_t>(cellCols_) * static_cast<size_t>(cellRows), {});
    for (size_t i = 0; i < nodes_.size(); ++i) {
      const BandNode& n = nodes_[i];
      for (int cr = n.r0 / kCell; cr <= n.r1 / kCell; ++cr)
        for (int cc = n.c0 / kCell; cc <= n.c1 / kCell; ++cc)
          cells_[static_cast<size_t>(cr) * cellCols_ + cc].push_back(static_cast<int>(i));
    }
  }

  line3df rayAt(int c, int r) const {
    return collisions_->getRayFromScreenCoordinates(irr::core::position2di(x0_ + c * step_, y0_ + r * step_), camera_);
  }

  // The engine's test of one node: the ray in the node's own space against its box, then the
  // nearest of its triangles on the ray.
  Hit exactHit(int index, const line3df& ray) {
    ++result_.exactTests;
    const BandNode& n = nodes_[static_cast<size_t>(index)];
    vector3df point;
    irr::core::triangle3df triangle;
    ISceneNode* found = nullptr;
    Hit h;
    if (!collisions_->getCollisionPoint(ray, n.selector, point, triangle, found)) return h;
    h.index = index;
    h.distanceSq = (point - ray.start).getLengthSQ();
    h.exact = true;
    return h;
  }

  // The same answer, from the quick test where it is sure.
  Hit hit(int index, const line3df& ray) {
    BandNode& n = nodes_[static_cast<size_t>(index)];
    if (n.inverseState == BandNode::Unknown)
      n.inverseState = n.node->getAbsoluteTransformation().getInverse(n.inverse) ? BandNode::Invertible
                                                                                  : BandNode::Singular;
    if (n.inverseState == BandNode::Singular) return Hit();  // the engine skips such nodes too
    line3df local(ray);
    n.inverse.transformVect(local.start);
    n.inverse.transformVect(local.end);
    if (!n.node->getBoundingBox().intersectsWithLine(local)) return Hit();
    if (!n.triangles) return exactHit(index, ray);
    const Meet m = meet(*n.triangles, local);
    if (m.kind == Meet::Unsure) return exactHit(index, ray);
    Hit h;
    if (m.kind == Meet::None) return h;
    h.index = index;
    h.distanceSq = m.t * m.t * ray.getLengthSQ();
    return h;
  }

  // Whether `candidate` takes the place of `best` as the engine's pick would: the nearer hit, and
  // of two equally near the first in the walk. Hits too near each other for the quick test's
  // distances to tell are measured by the engine's test (along the whole ray, `full`).
  bool better(Hit& candidate, Hit& best, const line3df& full) {
    if (!candidate.found()) return false;
    if (!best.found()) return true;
    const float gap = std::fabs(candidate.distanceSq - best.distanceSq);
    if (gap <= 1e-4f * std::max(candidate.distanceSq, best.distanceSq) && !(candidate.exact && best.exact)) {
      if (!candidate.exact) candidate = exactHit(candidate.index, full);
      if (!best.exact) best = exactHit(best.index, full);
      if (!candidate.found()) return false;
      if (!best.found()) return true;
    }
    return candidate.distanceSq < best.distanceSq ||
           (candidate.distanceSq == best.distanceSq && candidate.index < best.index);
  }

  // The pick at a sample point, given the nearest hit of the object `key` there: only nodes
  // nearer than that can change it, so the ray is cut there (a hair beyond, for equal hits).
  int32_t settle(int c, int r, const line3df& full, Hit best, uint32_t key) {
    ++result_.samplesSettled;
    line3df ray(full);
    const vector3df direction = full.getVector().normalize();
    auto cut = [&]() { ray.end = ray.start + direction * (std::sqrt(best.distanceSq) * 1.0001f + 1e-4f); };
    cut();
    for (int i : cells_[static_cast<size_t>(r / kCell) * cellCols_ + c / kCell]) {
      const BandNode& n = nodes_[static_cast<size_t>(i)];
      if (n.key == key || !n.contains(c, r)) continue;
      Hit h = hit(i, ray);
      if (better(h, best, full)) {
        best = h;
        cut();
      }
    }
    return nodes_[static_cast<size_t>(best.index)].code;
  }

  // Each object's sample points are tried in rows until the pick at one of them is the object.
  // Objects are taken in the order of the first point their boxes cover, so once `limit` objects
  // were found at points before that, no later object can come before them.
  void findObjects(size_t limit) {
    struct Object {
      uint32_t key = 0;
      std::vector<int> own;
      int c0 = 0, c1 = -1, r0 = 0, r1 = -1;
    };
    std::vector<Object> objects;
    {
      std::unordered_map<uint32_t, size_t> byKey;
      for (size_t i = 0; i < nodes_.size(); ++i) {
        const BandNode& n = nodes_[i];
        if (n.key == 0) continue;
        auto at = byKey.emplace(n.key, objects.size());
        if (at.second) {
          objects.emplace_back();
          Object& o = objects.back();
          o.key = n.key, o.c0 = n.c0, o.c1 = n.c1, o.r0 = n.r0, o.r1 = n.r1;
        }
        Object& o = objects[at.first->second];
        o.own.push_back(static_cast<int>(i));
        o.c0 = std::min(o.c0, n.c0), o.c1 = std::max(o.c1, n.c1), o.r0 = std::min(o.r0, n.r0);
        o.r1 = std::max(o.r1, n.r1);
      }
    }
    std::sort(objects.begin(), objects.end(),
              [](const Object& a, const Object& b) { return a.r0 != b.r0 ? a.r0 < b.r0 : a.c0 < b.c0; });
    std::unordered_map<int, int32_t> settled;  // sample index -> pick code
    std::vector<std::pair<int, int32_t>> found;  // first sample index, code
    std::vector<int> firsts;                     // the sample indices found, for the limit
    for (const Object& object : objects) {
      if (limit > 0 && found.size() >= limit) {
        firsts.clear();
        for (const auto& f : found) firsts.push_back(f.first);
        std::nth_element(firsts.begin(), firsts.begin() + static_cast<long>(limit - 1), firsts.end());
        if (firsts[limit - 1] < object.r0 * cols_ + object.c0) break;
      }
      bool done = false;
      for (int r = object.r0; r <= object.r1 && !done; ++r) {
        for (int c = object.c0; c <= object.c1 && !done; ++c) {
          const int sample = r * cols_ + c;
          int32_t code = PickNothing;
          auto known = settled.find(sample);
          if (known != settled.end()) {
            code = known->second;
          } else {
            // The object's own nodes first: where none is hit, the pick there is not this object.
            const line3df ray = rayAt(c, r);
            Hit best;
            for (int i : object.own) {
              if (!nodes_[static_cast<size_t>(i)].contains(c, r)) continue;
              ++result_.ownTests;
              Hit h = hit(i, ray);
              if (better(h, best, ray)) best = h;
            }
            if (!best.found()) continue;
            code = settle(c, r, ray, best, object.key);
            settled.emplace(sample, code);
          }
          if (keyOf_(code) == object.key) {
            found.emplace_back(sample, code);
            done = true;
          }
        }
      }
    }
    std::sort(found.begin(), found.end());
    if (limit > 0 && found.size() > limit) found.resize(limit);
    for (const auto& f : found) result_.codes.push_back(f.second);
  }

  GraphicsContext& context_;
  const Diagram& d_;
  const BandKey& keyOf_;
  size_t limit_ = 0;
  int x0_ = 0, y0_ = 0, step_ = 4, cols_ = 0, rows_ = 0, cellCols_ = 0;
  irr::scene::ICameraSceneNode* camera_ = nullptr;
  irr::scene::ISceneCollisionManager* collisions_ = nullptr;
  matrix4 viewProjection_;
  irr::core::dimension2du screen_;
  std::vector<BandNode> nodes_;
  std::vector<std::vector<int>> cells_;
  int seen_ = 0;
  BandPick result_;
};

}  // namespace

BandPick pickBand(GraphicsContext& context, const Diagram& d, const ScreenBand& band, const BandKey& keyOf,
                  size_t limit) {
  if (!keyOf) return BandPick();
  return BandPicker(context, d, band, keyOf, limit).run();
}

}  // namespace topo
