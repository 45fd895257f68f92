/*
 * Fills, edits and frees the element slots of a diagram, and keeps the connectors, bound elements
 * and scene in step with them. Placing resets a free slot's record before the scene sees it;
 * deleting first takes away the connectors and bindings that point at the element. The plain
 * setters of position, rotation and scale change one element and notify what depends on it. The
 * move, drag, raise, rotate and scaling operations also carry the change through the bound
 * elements, writing the root first so that the others snap onto its final state.
 */
#include "model/diagram_elements.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "model/diagram_bindings.h"
#include "model/diagram_connectors.h"
#include "model/diagram_notify.h"
#include "model/diagram_scene.h"
#include "model/element_payload.h"
#include "model/mesh_catalog.h"
#include "model/object_ids.h"

namespace topo {

using irr::core::vector3df;

namespace {

bool finite(const vector3df& v) { return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z); }
// Zero is refused along with negatives because scales are also divisors, as in scaleElementTo.
bool positiveScale(const vector3df& s) { return finite(s) && s.X > 0.0f && s.Y > 0.0f && s.Z > 0.0f; }
bool colorInRange(int32_t v) { return v >= 0 && v <= 255; }

// No catalogue counts as an unknown mesh: an element can still be placed, with an empty box and no
// hooks, but changeElementMesh refuses.
const MeshInfo* meshFor(const MeshCatalog* meshes, int32_t meshRef) {
  return meshes ? meshes->findMesh(meshRef) : nullptr;
}

vector3df defaultScale(const MeshInfo* mesh) {
  // The mesh's size is taken whole or not at all: (2, 0, 2) gives (1, 1, 1), not (2, 1, 2).
  if (mesh && positiveScale(mesh->globalSize)) return mesh->globalSize;
  return vector3df(1.0f, 1.0f, 1.0f);
}

// Box and hooks are copied into the element, so moving and scaling need no catalogue. Without a
// mesh the box has no extent, which the scaling functions test for before dividing.
void copyMeshShape(Element& e, const MeshInfo* mesh) {
  e.boxMin = mesh ? mesh->boxMin : vector3df(0, 0, 0);
  e.boxMax = mesh ? mesh->boxMax : vector3df(0, 0, 0);
  e.hookCount = 0;
  if (mesh) {
    // Hooks beyond MaxHooks are dropped, which keeps hookCount within the array.
    const size_t n = std::min(mesh->hooks.size(), static_cast<size_t>(MaxHooks));
    for (size_t i = 0; i < n; ++i) e.hooks[i] = mesh->hooks[i];
    e.hookCount = static_cast<int32_t>(n);
  }
  // A mesh with fewer hooks than the former one must not leave old positions behind.
  for (int32_t i = e.hookCount; i < MaxHooks; ++i) e.hooks[i] = vector3df(0, 0, 0);
}

// Needed for dragging, raising and changing the mesh; the other operations accept an element of
// any group.
Element* editableElement(Diagram& d, int32_t slot) {
  Element* e = usedElement(d, slot);
  return e && e->editable ? e : nullptr;
}

// Scales e by per-axis factors and re-snaps its whole tree, each member scaled by the same
// factors before it snaps onto the one it was reached from.
void scaleTree(Diagram& d, Element& root, const vector3df& factors, DiagramScene* scene) {
  // The walk does not hand over the root, so callers scale it beforehand. Factors are passed
  // instead of sizes so that members keep their proportions: 1.5 takes a scale of 2 to 3 and one
  // of 4 to 6.
  walkBoundTree(root, nullptr, [&](Element& e, Element& parent, const Binding& toParent) {
    e.scale *= factors;
    snapOnto(e, parent, toParent);
    if (scene) scene->elementMoved(d, e.slot());
    notifyElementScaled(d, e, scene);
  });
}

}  // namespace

int32_t placeElement(Diagram& d, int32_t slot, const vector3df& position, const vector3df& rotation,
                     const vector3df& scale, Rgb color, int32_t meshRef, bool buildNode,
                     const MeshCatalog* meshes, DiagramScene* scene) {
  if (slot < 0 || slot >= d.elementSlotCount()) return -1;
  Element& e = *d.elementSlots[static_cast<size_t>(slot)];
  if (e.used) return -1;
  // The last refusal; from here on the record is written. A finite scale that is zero or negative
  // is not refused but replaced below.
  if (!finite(position) || !finite(rotation) || !finite(scale)) return -1;
  const MeshInfo* mesh = meshFor(meshes, meshRef);

  e.position = position;
  e.rotation = rotation;
  // A scale must stay above 0 on every axis (handles use its inverse): anything else takes the
  // mesh's default scale on all three axes.
  e.scale = (scale.X > 0.0f && scale.Y > 0.0f && scale.Z > 0.0f) ? scale : defaultScale(mesh);
  e.color[0] = color.r;
  e.color[1] = color.g;
  e.color[2] = color.b;
  e.meshRef = meshRef;
  e.sceneId = elementId(slot);
  e.group = d.activeGroup;
  e.used = 1;
  e.selected = 0;
  e.editable = 1;
  e.namePosition = 0;
  copyFixedText(e.name, sizeof e.name, "");
  copyMeshShape(e, mesh);
  resetElementPayload(e, mesh);
  // A free slot holds no cross-references; clear whatever a careless writer may have left.
  std::fill(e.bindings.begin(), e.bindings.end(), Binding{});
  std::fill(e.connectors.begin(), e.connectors.end(), nullptr);
  e.hooksShown = 0;
  e.text3d.reset();
  e.text3dPosition = vector3df(0, 0, 0);
  e.text3dRotation = vector3df(0, 0, 0);
  releaseElementL3(e);
  releaseElementGraphs(e);
  // The scene comes last, when the record is complete. With buildNode false it is not called, even
  // if given.
  if (buildNode && scene) scene->elementPlaced(d, slot);
  return slot;
}

int32_t addElement(Diagram& d, const vector3df& position, const vector3df& rotation, const vector3df& scale,
                   Rgb color, int32_t meshRef, const MeshCatalog* meshes, DiagramScene* scene) {
  // placeElement repeats these checks; making them here turns bad values away before a slot is
  // searched for.
  if (!finite(position) || !finite(rotation) || !finite(scale)) return -1;
  const int32_t slot = findFreeElementSlot(d);
  if (slot < 0) return -1;
  return placeElement(d, slot, position, rotation, scale, color, meshRef, true, meshes, scene);
}

bool deleteElement(Diagram& d, int32_t slot, DiagramScene* scene) {
  Element* e = usedElement(d, slot);
  if (!e) return false;
  // A connector goes with either of its elements; it is not kept with a free end.
  for (Connector* c : e->connectors)
    if (c && c->live) deleteConnector(d, c->slot(), scene);
  std::fill(e->connectors.begin(), e->connectors.end(), nullptr);
  unbindAll(d, slot);
  releaseElementL3(*e);
  releaseElementGraphs(*e);
  // Told while the slot still counts as used, so the scene can look the element up.
  if (scene) scene->elementRemoved(d, slot);
  e->text3d.reset();
  e->selected = 0;
  e->used = 0;
  d.elementSearchStart = std::min(d.elementSearchStart, slot);
  return true;
}

// A zero vector is also a valid position, so it does not tell the caller whether the slot is used.
vector3df elementPosition(const Diagram& d, int32_t slot) {
  const Element* e = usedElement(d, slot);
  return e ? e->position : vector3df(0, 0, 0);
}

vector3df elementRotation(const Diagram& d, int32_t slot) {
  const Element* e = usedElement(d, slot);
  return e ? e->rotation : vector3df(0, 0, 0);
}

vector3df elementScale(const Diagram& d, int32_t slot) {
  const Element* e = usedElement(d, slot);
  return e ? e->scale : vector3df(0, 0, 0);
}

Rgb elementColor(const Diagram& d, int32_t slot) {
  const Element* e = usedElement(d, slot);
  return e ? Rgb{e->color[0], e->color[1], e->color[2]} : Rgb{};
}

std::string elementName(const Diagram& d, int32_t slot) {
  const Element* e = usedElement(d, slot);
  // The length is bounded, so reading stops inside the field even if it holds no terminator.
  return e ? std::string(e->name, strnlen(e->name, ElementNameSize - 1)) : std::string();
}

vector3df elementHookWorldPosition(const Diagram& d, int32_t slot, int32_t hook) {
  const Element* e = usedElement(d, slot);
  return e ? hookWorldPosition(*e, hook) : vector3df(0, 0, 0);
}

// Points into the element's own record for editing in place; null when the slot is not in use.
DataDefinitionList* elementDataValues(Diagram& d, int32_t slot) {
  Element* e = usedElement(d, slot);
  return e ? &e->dataValues : nullptr;
}

RemoteAccessList* elementRemoteAccess(Diagram& d, int32_t slot) {
  Element* e = usedElement(d, slot);
  return e ? &e->remoteAccess : nullptr;
}

int32_t elementL3Kind(const Diagram& d, int32_t slot) {
  const Element* e = usedElement(d, slot);
  return e ? e->l3Kind : -1;
}

// The element keeps ownership. Changing its layer-3 kind destroys the object, so the pointer must
// not be kept across that.
L3Network* elementL3Network(Diagram& d, int32_t slot) {
  Element* e = usedElement(d, slot);
  return e && e->l3Kind == L3KindNetwork ? e->l3Network.get() : nullptr;
}

L3Device* elementL3Device(Diagram& d, int32_t slot) {
  Element* e = usedElement(d, slot);
  return e && e->l3Kind == L3KindDevice ? e->l3Device.get() : nullptr;
}

// Bound elements stay where they are; moveElementTo is the form that takes them along.
bool setElementPosition(Diagram& d, int32_t slot, const vector3df& p, DiagramScene* scene) {
  Element* e = usedElement(d, slot);
  if (!e || !finite(p)) return false;
  e->position = p;
  notifyElementMoved(d, *e, scene);
  return true;
}

bool moveElementTo(Diagram& d, int32_t slot, const vector3df& p, DiagramScene* scene) {
  if (!setElementPosition(d, slot, p, scene)) return false;
  // Runs after the new position is stored, since the bound elements snap onto it.
  propagateSnap(d, *usedElement(d, slot), nullptr, scene);
  return true;
}

bool dragElement(Diagram& d, int32_t slot, float a, float b, float cameraYaw, DiagramScene* scene) {
  Element* e = editableElement(d, slot);
  if (!e) return false;
  // The step is given as seen from the camera; turning it by the opposite yaw expresses it in the
  // diagram's axes.
  const vector3df step = turnFloorVector(a, b, -cameraYaw);
  if (!finite(step)) return false;
  return moveElementTo(d, slot, e->position + step, scene);
}

bool raiseElement(Diagram& d, int32_t slot, float dy, DiagramScene* scene) {
  Element* e = editableElement(d, slot);
  if (!e || !std::isfinite(dy)) return false;
  // Only a move that does not go up is tested, so an element already below the floor can be lifted
  // in small steps. With Y 1, boxMin.Y -0.5 and scale 2 the bottom is at 0, and a dy of -0.1 is
  // refused.
  if (dy <= 0.0f && e->position.Y + dy + e->boxMin.Y * e->scale.Y < 0.0f) return false;
  return moveElementTo(d, slot, e->position + vector3df(0, dy, 0), scene);
}

bool setElementRotation(Diagram& d, int32_t slot, const vector3df& r, DiagramScene* scene) {
  Element* e = usedElement(d, slot);
  if (!e || !finite(r)) return false;
  e->rotation = r;
  notifyElementTurned(d, *e, scene);
  return true;
}

bool rotateElementBy(Diagram& d, int32_t slot, float dy, DiagramScene* scene) {
  Element* root = usedElement(d, slot);
  if (!root || !std::isfinite(dy)) return false;
  // The angle is not wrapped: 350 turned by 20 is stored as 370.
  root->rotation.Y += dy;
  notifyElementTurned(d, *root, scene);
  // Each member turns by the same angle and then snaps onto a parent that has already turned, so
  // the tree swings round the root, which keeps its place.
  walkBoundTree(*root, nullptr, [&](Element& e, Element& parent, const Binding& toParent) {
    e.rotation.Y += dy;
    snapOnto(e, parent, toParent);
    if (scene) scene->elementMoved(d, e.slot());
    notifyElementTurned(d, e, scene);
  });
  return true;
}

// Scales about the element's origin and leaves bound elements alone; scaleElementTo also holds the
// bottom still and scales the tree.
bool setElementScale(Diagram& d, int32_t slot, const vector3df& s, DiagramScene* scene) {
  Element* e = usedElement(d, slot);
  if (!e || !positiveScale(s)) return false;
  e->scale = s;
  notifyElementScaled(d, *e, scene);
  return true;
}

bool scaleElementWidthDepth(Diagram& d, int32_t slot, float a, float b, float cameraYaw, DiagramScene* scene) {
  Element* e = usedElement(d, slot);
  if (!e) return false;
  // Subtracting the element's own rotation gives the drag along its width and depth, whichever way
  // it faces.
  const vector3df local = turnFloorVector(a, b, cameraYaw - e->rotation.Y);
  if (!finite(local)) return false;
  auto factor = [](float delta, float extent, float current) {
    if (extent == 0.0f) return 1.0f;
    // With an extent of 2, a scale of 1 and a delta of 10, next is 1.5 and so is the factor. A
    // delta of -19 would give 0.05, below the minimum, so that axis keeps its size while the other
    // may still change.
    const float next = delta * 0.1f / extent + current;
    // Written as a negated comparison so that NaN fails it too.
    if (!(next >= 0.1f) || !std::isfinite(next)) return 1.0f;
    return next / current;
  };
  const vector3df factors(factor(local.X, e->boxMax.X - e->boxMin.X, e->scale.X), 1.0f,
                          factor(local.Z, e->boxMax.Z - e->boxMin.Z, e->scale.Z));
  e->scale *= factors;
  notifyElementScaled(d, *e, scene);
  scaleTree(d, *e, factors, scene);
  return true;
}

bool scaleElementHeight(Diagram& d, int32_t slot, float dy, DiagramScene* scene) {
  Element* e = usedElement(d, slot);
  if (!e || !std::isfinite(dy)) return false;
  const float height = e->boxMax.Y - e->boxMin.Y;
  if (height == 0.0f) return false;
  const float grow = dy * 0.1f / height;
  const float next = e->scale.Y + grow;
  if (!(next >= 0.1f) || !std::isfinite(next)) return false;
  // Must be worked out before the scale is overwritten, as the bound elements need the ratio of
  // new to old.
  const vector3df factors(1.0f, next / e->scale.Y, 1.0f);
  // With boxMin.Y -1 and a scale going from 1 to 1.5, Y rises by 0.5 and the bottom stays 1 below
  // the old position.
  e->position.Y -= grow * e->boxMin.Y;  // the bottom stays where it was
  e->scale.Y = next;
  if (scene) scene->elementMoved(d, slot);
  notifyElementScaled(d, *e, scene);
  scaleTree(d, *e, factors, scene);
  return true;
}

bool scaleElementTo(Diagram& d, int32_t slot, const vector3df& s, DiagramScene* scene) {
  Element* e = usedElement(d, slot);
  if (!e || !positiveScale(s)) return false;
  const vector3df factors(s.X / e->scale.X, s.Y / e->scale.Y, s.Z / e->scale.Z);
  // Uses the old scale, so it has to precede the assignment. For boxMin.Y -1 and a scale from 1 to
  // 3, Y rises by 2, which keeps the bottom in place.
  e->position.Y += (e->scale.Y - s.Y) * e->boxMin.Y;
  e->scale = s;
  if (scene) scene->elementMoved(d, slot);
  notifyElementScaled(d, *e, scene);
  scaleTree(d, *e, factors, scene);
  return true;
}

bool setElementColor(Diagram& d, int32_t slot, int32_t r, int32_t g, int32_t b, DiagramScene* scene) {
  Element* e = usedElement(d, slot);
  if (!e || !colorInRange(r) || !colorInRange(g) || !colorInRange(b)) return false;
  e->color[0] = r;
  e->color[1] = g;
  e->color[2] = b;
  if (scene) scene->elementRecoloured(d, slot);
  return true;
}

bool setNamePosition(Diagram& d, int32_t slot, int32_t position, DiagramScene* scene) {
  Element* e = usedElement(d, slot);
  // Checked before the narrowing cast; cast first, 256 would wrap to 0 and pass.
  if (!e || position < 0 || position > NamePositionHidden) return false;
  e->namePosition = static_cast<uint8_t>(position);
  if (scene) scene->elementLabelChanged(d, slot);
  return true;
}

bool setElementName(Diagram& d, int32_t slot, const char* text, DiagramScene* scene) {
  Element* e = usedElement(d, slot);
  if (!e) return false;
  copyFixedText(e->name, sizeof e->name, text);
  if (scene) scene->elementLabelChanged(d, slot);
  return true;
}

bool setText3d(Diagram& d, int32_t slot, const char* text, const vector3df& position, const vector3df& rotation,
               DiagramScene* scene) {
  Element* e = usedElement(d, slot);
  if (!e || !finite(position) || !finite(rotation)) return false;
  // Null removes the text, while an empty string is kept as a text. Position and rotation are
  // stored in both cases.
  if (text)
    e->text3d = std::string(text);
  else
    e->text3d.reset();
  e->text3dPosition = position;
  e->text3dRotation = rotation;
  if (scene) scene->elementTextChanged(d, slot);
  return true;
}

bool setHooksShown(Diagram& d, int32_t slot, bool shown, DiagramScene* scene) {
  Element* e = usedElement(d, slot);
  if (!e) return false;
  e->hooksShown = shown ? 1 : 0;
  if (scene) scene->elementHooksShown(d, slot);
  return true;
}

bool setElementGroup(Diagram& d, int32_t slot, int32_t group, DiagramScene* scene) {
  Element* e = usedElement(d, slot);
  if (!e || group < 0 || group >= GroupCount) return false;
  e->group = group;
  // Keeps editable in step with the active group; outside it, dragging, raising and mesh changes
  // are refused.
  e->editable = group == d.activeGroup ? 1 : 0;
  if (scene) scene->elementEditableChanged(d, slot);
  return true;
}

bool setElementL3Kind(Diagram& d, int32_t slot, int32_t kind) {
  Element* e = usedElement(d, slot);
  if (!e || kind < L3None || kind > L3KindDevice) return false;
  // Setting the same kind again succeeds without touching the data already entered.
  if (kind == e->l3Kind) return true;
  std::unique_ptr<L3Network> network;
  std::unique_ptr<L3Device> device;
  // The new object is built before the old one is released, so running out of memory returns false
  // with the element unchanged. For L3None both pointers stay null.
  try {
    if (kind == L3KindNetwork) {
      network = std::make_unique<L3Network>();
      network->element = e;
    } else if (kind == L3KindDevice) {
      device = std::make_unique<L3Device>();
      device->element = e;
      device->name = elementName(d, slot);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  releaseElementL3(*e);
  e->l3Network = std::move(network);
  e->l3Device = std::move(device);
  e->l3Kind = kind;
  return true;
}

bool changeElementMesh(Diagram& d, int32_t slot, int32_t meshRef, const MeshCatalog* meshes, DiagramScene* scene) {
  Element* e = editableElement(d, slot);
  const MeshInfo* next = meshFor(meshes, meshRef);
  if (!e || !next) return false;
  // Read through the old meshRef, which is replaced further down.
  const vector3df oldSize = defaultScale(meshFor(meshes, e->meshRef));
  const vector3df newSize = defaultScale(next);
  // Keeps the size relative to the mesh's default: a scale of 4 on a default of 2 is double, so a
  // new default of 3 gives 6.
  const vector3df scaled = e->scale * (newSize / oldSize);
  if (!positiveScale(scaled)) return false;
  // Done only after the last refusal, so a failed change keeps its bindings.
  unbindAll(d, slot);
  e->scale = scaled;
  e->meshRef = meshRef;
  copyMeshShape(*e, next);
  const float bottom = e->position.Y + e->boxMin.Y * e->scale.Y;
  // The new box may reach lower than the old one. With boxMin.Y -2, scale 1 and Y 1 the bottom is
  // at -1, so Y becomes 2 and the element rests on the floor.
  if (bottom < 0.0f) e->position.Y = -e->boxMin.Y * e->scale.Y;
  // The old hook indices mean nothing on the new mesh.
  for (Connector* c : e->connectors) {
    if (!c || !c->live) continue;
    // The connector stays attached, but at the element's origin.
    if (c->end1 == e) c->hook1 = -1;
    if (c->end2 == e) c->hook2 = -1;
  }
  if (scene) {
    scene->elementRemoved(d, slot);
    scene->elementPlaced(d, slot);
  }
  // Follows the new node, because the hooks reset above change where the connectors end.
  notifyConnectorsRebuilt(d, *e, scene);
  return true;
}

}  // namespace topo
