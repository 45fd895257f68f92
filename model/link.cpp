#include "model/link.h"

#include <algorithm>
#include <vector>

#include "model/diagram_connectors.h"
#include "model/diagram_scene.h"
#include "model/object_ids.h"

namespace topo {

using irr::core::vector3df;

namespace {

int32_t roleColumn(LinkRole r) {
  switch (r) {
    case LinkRole::Hook: return 0;
    case LinkRole::Body: return 1;
    case LinkRole::StartHandle: return 2;
    case LinkRole::EndHandle: return 3;
    default: return 4;
  }
}

int32_t newConnector(Diagram& d, int32_t newSlot, int32_t end1, int32_t hook1, int32_t end2, int32_t hook2,
                     int32_t shape, Rgb color, float width, const vector3df& free1, const vector3df& free2,
                     DiagramScene* scene) {
  // A slot asked for must be free: connect refuses a live or missing one.
  const int32_t slot = newSlot >= 0 ? newSlot : findFreeConnectorSlot(d);
  if (slot < 0) return -1;
  return connect(d, slot, end1, hook1, end2, hook2, shape, color, width, free1, free2, true, scene) ? slot : -1;
}

// Joins the free end of h (its start when hStart) with the free end of m (its start when
// mStart): m's points are added at h's joined end so the line stays continuous, m's far end
// becomes h's end at that side, and m is deleted.
int32_t merge(Diagram& d, int32_t hSlot, bool hStart, int32_t mSlot, bool mStart, DiagramScene* scene) {
  if (hSlot == mSlot) return -1;
  Connector* h = liveConnector(d, hSlot);
  Connector* m = liveConnector(d, mSlot);
  if (!h || !m) return -1;
  if ((hStart ? h->end1 : h->end2) || (mStart ? m->end1 : m->end2)) return -1;
  Element* far = mStart ? m->end2 : m->end1;
  const int32_t farHook = mStart ? m->hook2 : m->hook1;
  const Element* hOther = hStart ? h->end2 : h->end1;
  if (far && far == hOther) return -1;  // the merged connector would join an element to itself

  std::vector<vector3df> mPoints;
  for (int32_t i = 0; i < m->pointCount; ++i) mPoints.push_back(m->points[i].position);
  // m must run away from the joint: reversed when both joined ends are starts or both ends.
  if (hStart == mStart) std::reverse(mPoints.begin(), mPoints.end());
  std::vector<vector3df> joined;
  if (hStart) {
    joined = mPoints;
    for (int32_t i = 0; i < h->pointCount; ++i) joined.push_back(h->points[i].position);
  } else {
    for (int32_t i = 0; i < h->pointCount; ++i) joined.push_back(h->points[i].position);
    joined.insert(joined.end(), mPoints.begin(), mPoints.end());
  }
  if (joined.size() > static_cast<size_t>(MaxPoints)) joined.resize(MaxPoints);
  // A free far end keeps its own point: after the cut the last kept point stands for it.
  if (far && !addConnectorRef(*far, h)) return -1;

  deleteConnector(d, mSlot, scene);
  if (scene) scene->connectorRemoved(d, hSlot);
  (hStart ? h->end1 : h->end2) = far;
  (hStart ? h->hook1 : h->hook2) = far ? farHook : -1;
  h->pointCount = static_cast<int32_t>(joined.size());
  for (int32_t i = 0; i < MaxPoints; ++i)
    h->points[i] = ConnectorPoint{i < h->pointCount ? joined[static_cast<size_t>(i)] : vector3df(), 0};
  if (scene) scene->connectorBuilt(d, hSlot);
  return hSlot;
}

}  // namespace

int32_t linkTableCode(LinkRole second, LinkRole first) { return roleColumn(second) * 5 + roleColumn(first) + 1; }

bool linkMakesConnector(int32_t code) {
  switch (code) {
    case 1: case 2: case 5: case 6: case 7: case 10: case 21: case 22: case 25: return true;
    default: return false;
  }
}

bool linkMerges(int32_t code) { return code == 13 || code == 14 || code == 18 || code == 19; }

LinkPick readLinkPick(const Diagram& d, int64_t pick) {
  LinkPick out;
  if (pick < 0 || pick > 0xFFFFFFFFll) return out;
  const uint32_t id = static_cast<uint32_t>(pick);
  const int32_t slot = objectSlot(id);
  if (objectType(id) == 0x01) {
    const Element* e = usedElement(d, slot);
    if (!e) return out;
    out.slot = slot;
    const uint32_t part = elementPart(id);
    if (part >= PartHookBase && static_cast<int32_t>(part - PartHookBase) < e->hookCount) {
      out.role = LinkRole::Hook;
      out.hook = static_cast<int32_t>(part - PartHookBase);
    } else {
      out.role = LinkRole::Body;
    }
    return out;
  }
  if (isBendHandleId(id)) {
    const Connector* c = liveConnector(d, slot);
    const int32_t i = connectorPartIndex(id);
    if (!c || i >= c->pointCount) return out;
    if (i == 0 && !c->end1)
      out.role = LinkRole::StartHandle;
    else if (i == c->pointCount - 1 && !c->end2)
      out.role = LinkRole::EndHandle;
    else
      return out;
    out.slot = slot;
  }
  return out;
}

LinkOutcome link(Diagram& d, int64_t firstPick, const vector3df& firstPoint, int64_t secondPick,
                 const vector3df& secondPoint, int32_t shape, Rgb color, float width, DiagramScene* scene,
                 int32_t newSlot) {
  const LinkPick a = readLinkPick(d, firstPick);
  const LinkPick c = readLinkPick(d, secondPick);
  LinkOutcome out;
  out.code = linkTableCode(c.role, a.role);
  const auto make = [&](int32_t e1, int32_t h1, int32_t e2, int32_t h2) {
    return newConnector(d, newSlot, e1, h1, e2, h2, shape, color, width, firstPoint, secondPoint, scene);
  };
  const auto count = [&](int32_t slot) { return liveConnector(d, slot)->pointCount; };

  switch (out.code) {
    case 1: case 2: case 6: case 7: out.slot = make(a.slot, a.hook, c.slot, c.hook); break;
    case 5: case 10: out.slot = make(-1, -1, c.slot, c.hook); break;
    case 21: case 22: out.slot = make(a.slot, a.hook, -1, -1); break;
    // Two free points: p1 then p2.
    case 25: out.slot = make(-1, -1, -1, -1); break;
    // The second pick's element goes to the free end of the first pick's connector.
    case 3: case 8: out.slot = attachEnd1(d, a.slot, c.slot, c.hook, scene) ? a.slot : -1; break;
    case 4: case 9: out.slot = attachEnd2(d, a.slot, c.slot, c.hook, scene) ? a.slot : -1; break;
    // The first pick's element goes to the free end of the second pick's connector.
    case 11: case 12: out.slot = attachEnd1(d, c.slot, a.slot, a.hook, scene) ? c.slot : -1; break;
    case 16: case 17: out.slot = attachEnd2(d, c.slot, a.slot, a.hook, scene) ? c.slot : -1; break;
    // Merges: the first pick's connector H absorbs the second's, M.
    case 13: case 14: case 18: case 19: {
      if (a.slot == c.slot) break;
      out.firstPointCount = count(a.slot);
      out.secondPointCount = count(c.slot);
      const bool hStart = out.code == 13 || out.code == 18;
      const bool mStart = out.code == 13 || out.code == 14;
      out.slot = merge(d, a.slot, hStart, c.slot, mStart, scene);
      break;
    }
    case 15: out.slot = insertPoint(d, c.slot, 0, firstPoint, scene) != -1 ? c.slot : -1; break;
    case 20: out.slot = insertPoint(d, c.slot, count(c.slot), firstPoint, scene) != -1 ? c.slot : -1; break;
    case 23: out.slot = insertPoint(d, a.slot, 0, secondPoint, scene) != -1 ? a.slot : -1; break;
    case 24: out.slot = insertPoint(d, a.slot, count(a.slot), secondPoint, scene) != -1 ? a.slot : -1; break;
    default: break;
  }
  return out;
}

}  // namespace topo
