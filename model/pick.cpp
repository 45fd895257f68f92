/*
 * Turns a screen point into a pick code by casting a ray, taking the node it strikes and filtering
 * that node's identifier against the active group. The raw identifier and the point are kept
 * beside the code, so a filtered-out hit still tells what was struck and where.
 */
#include "model/pick.h"

#include "model/graphics_context.h"
#include "model/nodes_cells.h"
#include "model/object_ids.h"

namespace topo {

int32_t filterPick(const Diagram& d, int32_t id) {
  const uint32_t code = static_cast<uint32_t>(id);
  const uint32_t type = objectType(code);
  if (id < 0 || (type != 0x01 && type != 0x02)) return id;
  // The part bits are dropped: 0x01030005 has type 1 and slot 5, so a handle is judged by its
  // element's group.
  const int32_t slot = objectSlot(code);
  int32_t group = -1;
  bool inUse = false;
  if (type == 0x01) {
    if (const Element* e = usedElement(d, slot)) {
      inUse = true;
      group = e->group;
    }
  } else if (const Connector* c = liveConnector(d, slot)) {
    inUse = true;
    group = c->group;
  }
  if (!inUse) return d.activeGroup == -1 ? id : PickNoObject;
  // With an active group of -1, an object in use passes only if its own group is -1.
  return group == d.activeGroup ? id : PickNoObject;
}

PickHit pickFiltered(GraphicsContext& context, const Diagram& d, const irr::core::position2di& screen) {
  PickHit hit;
  irr::scene::ISceneManager* smgr = context.sceneManager;
  // Without a scene manager the default hit goes back, with PickNothing as its code, not the
  // PickNoObject of a filtered node.
  if (!smgr) return hit;
  irr::scene::ICameraSceneNode* camera = context.camera ? context.camera : smgr->getActiveCamera();
  irr::scene::ISceneCollisionManager* collisions = smgr->getSceneCollisionManager();
  if (!camera || !collisions) return hit;
  const irr::core::line3df ray = collisions->getRayFromScreenCoordinates(screen, camera);
  irr::core::vector3df point;
  irr::core::triangle3df triangle;
  irr::scene::ISceneNode* node = pickSceneNode(smgr, ray, point, triangle);
  if (!node) return hit;
  hit.rawId = node->getID();
  hit.point = point;
  hit.code = filterPick(d, hit.rawId);
  return hit;
}

}  // namespace topo
