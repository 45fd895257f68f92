#include "history/link_records.h"

#include <algorithm>
#include <vector>

#include "model/diagram_connectors.h"
#include "model/diagram_scene.h"
#include "model/object_ids.h"

namespace topo {

using irr::core::vector3df;

namespace {

// The code of a row: rows by the second pick's role, columns by the first pick's role.
int32_t tableCode(PickRole second, PickRole first) {
  auto column = [](PickRole r) {
    switch (r) {
      case PickRole::Hook: return 0;
      case PickRole::Body: return 1;
      case PickRole::StartHandle: return 2;
      case PickRole::EndHandle: return 3;
      default: return 4;
    }
  };
  return column(second) * 5 + column(first) + 1;
}

int32_t makeConnector(Diagram& d, int32_t newSlot, int32_t end1, int32_t hook1, int32_t end2, int32_t hook2,
                      int32_t shape, Rgb color, float width, const vector3df& free1, const vector3df& free2,
                      DiagramScene* scene) {
  // A slot asked for must be free: the tracker relies on getting exactly that one back.
  const int32_t slot = newSlot >= 0 ? newSlot : findFreeConnectorSlot(d);
  if (slot < 0) return -1;
  return connect(d, slot, end1, hook1, end2, hook2, shape, color, width, free1, free2, true, scene) ? slot : -1;
}

// Joins the free end of h (its start when hStart) with the free end of m (its start when
// mStart); m's far end becomes h's end at that side and m is deleted.
int32_t merge(Diagram& d, int32_t hSlot, bool hStart, int32_t mSlot, bool mStart, DiagramScene* scene) {
  if (hSlot == mSlot) return -1;
  Connector* h = liveConnector(d, hSlot);
  Connector* m = liveConnector(d, mSlot);
  if (!h || !m) return -1;
  if ((hStart ? h->end1 : h->end2) || (mStart ? m->end1 : m->end2)) return -1;
  Element* far = mStart ? m->end2 : m->end1;
  const int32_t farHook = mStart ? m->hook2 : m->hook1;
  Element* hOther = hStart ? h->end2 : h->end1;
  if (far && far == hOther) return -1;  // a connector never joins an element to itself

  std::vector<vector3df> mPoints;
  for (int32_t i = 0; i < m->pointCount; ++i) mPoints.push_back(m->points[i].position);
  // Keep the polyline continuous: m runs away from the joint.
  if (hStart == mStart) std::reverse(mPoints.begin(), mPoints.end());
  std::vector<vector3df> joined;
  std::vector<vector3df> hPoints;
  for (int32_t i = 0; i < h->pointCount; ++i) hPoints.push_back(h->points[i].position);
  if (hStart) {
    joined = mPoints;
    joined.insert(joined.end(), hPoints.begin(), hPoints.end());
  } else {
    joined = hPoints;
    joined.insert(joined.end(), mPoints.begin(), mPoints.end());
  }
  if (joined.size() > static_cast<size_t>(MaxPoints)) joined.resize(MaxPoints);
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

bool linkCreatesConnector(int32_t code) {
  switch (code) {
    case 1: case 2: case 5: case 6: case 7: case 10: case 21: case 22: case 25: return true;
    default: return false;
  }
}

bool linkIsMerge(int32_t code) { return code == 13 || code == 14 || code == 18 || code == 19; }

PickInfo classifyPick(const Diagram& d, uint32_t pick) {
  PickInfo info;
  const int32_t slot = objectSlot(pick);
  if (objectType(pick) == 0x01) {
    const Element* e = usedElement(d, slot);
    if (!e) return info;
    info.slot = slot;
    const uint32_t part = elementPart(pick);
    if (part >= PartHookBase && static_cast<int32_t>(part - PartHookBase) < e->hookCount) {
      info.role = PickRole::Hook;
      info.hook = static_cast<int32_t>(part - PartHookBase);
    } else {
      info.role = PickRole::Body;
    }
    return info;
  }
  if (isBendHandleId(pick)) {
    const Connector* c = liveConnector(d, slot);
    const int32_t i = connectorPartIndex(pick);
    if (!c || i >= c->pointCount) return info;
    if (i == 0 && !c->end1)
      info.role = PickRole::StartHandle;
    else if (i == c->pointCount - 1 && !c->end2)
      info.role = PickRole::EndHandle;
    else
      return info;
    info.slot = slot;
    info.point = i;
  }
  return info;
}

int32_t linkCodeFor(const Diagram& d, uint32_t pick1, uint32_t pick2) {
  return tableCode(classifyPick(d, pick2).role, classifyPick(d, pick1).role);
}

LinkResult linkRecords(Diagram& d, uint32_t pick1, const vector3df& point1, uint32_t pick2, const vector3df& point2,
                       int32_t shape, Rgb color, float width, int32_t newSlot, DiagramScene* scene) {
  const PickInfo a = classifyPick(d, pick1);
  const PickInfo c = classifyPick(d, pick2);
  const int32_t code = tableCode(c.role, a.role);
  LinkResult out;
  out.word = code;
  const auto make = [&](int32_t e1, int32_t h1, int32_t e2, int32_t h2) {
    return makeConnector(d, newSlot, e1, h1, e2, h2, shape, color, width, point1, point2, scene);
  };
  auto pointCount = [&](int32_t slot) { return liveConnector(d, slot)->pointCount; };

  switch (code) {
    // New connectors: elements at the ends, or the free points under the clicks.
    case 1: case 2: case 6: case 7: out.slot = make(a.slot, a.hook, c.slot, c.hook); break;
    case 5: case 10: out.slot = make(-1, -1, c.slot, c.hook); break;
    case 21: case 22: out.slot = make(a.slot, a.hook, -1, -1); break;
    case 25: out.slot = make(-1, -1, -1, -1); break;
    // The second pick's element attached to the first pick's free end.
    case 3: case 8: out.slot = attachEnd1(d, a.slot, c.slot, c.hook, scene) ? a.slot : -1; break;
    case 4: case 9: out.slot = attachEnd2(d, a.slot, c.slot, c.hook, scene) ? a.slot : -1; break;
    // The first pick's element attached to the second pick's free end.
    case 11: case 12: out.slot = attachEnd1(d, c.slot, a.slot, a.hook, scene) ? c.slot : -1; break;
    case 16: case 17: out.slot = attachEnd2(d, c.slot, a.slot, a.hook, scene) ? c.slot : -1; break;
    // Merges: the first pick's connector absorbs the second's.
    case 13: case 14: case 18: case 19: {
      if (a.slot == c.slot) break;
      const int32_t countH = pointCount(a.slot);
      const int32_t countM = pointCount(c.slot);
      out.word = code | (countH << 8) | (countM << 16);
      out.slot = merge(d, a.slot, code == 13 || code == 18, c.slot, code == 13 || code == 14, scene);
      break;
    }
    // A free point added in front of a free start or after a free end.
    case 15: out.slot = insertPoint(d, c.slot, 0, point1, scene) != -1 ? c.slot : -1; break;
    case 20: out.slot = insertPoint(d, c.slot, pointCount(c.slot), point1, scene) != -1 ? c.slot : -1; break;
    case 23: out.slot = insertPoint(d, a.slot, 0, point2, scene) != -1 ? a.slot : -1; break;
    case 24: out.slot = insertPoint(d, a.slot, pointCount(a.slot), point2, scene) != -1 ? a.slot : -1; break;
    default: break;
  }
  return out;
}

bool removeConnectorPoint(Diagram& d, int32_t slot, int32_t i, DiagramScene* scene) {
  Connector* c = liveConnector(d, slot);
  if (!c || i < 0 || i >= c->pointCount || c->pointCount - 1 < c->freeEndCount()) return false;
  if (scene) scene->connectorRemoved(d, slot);
  for (int32_t k = i; k + 1 < c->pointCount; ++k) c->points[k] = c->points[k + 1];
  --c->pointCount;
  c->points[c->pointCount] = ConnectorPoint{};
  if (scene) scene->connectorBuilt(d, slot);
  return true;
}

}  // namespace topo
