#include "model/nodes_diagram.h"

#include <cstring>
#include <string>
#include <unordered_set>

#include "model/graphics_context.h"
#include "model/nodes_geometry.h"
#include "model/object_ids.h"
#include "texts/text_node.h"

namespace topo {

using irr::core::vector3df;
using irr::scene::ISceneNode;

namespace {

constexpr float kBendHandleEdge = 0.06f;
constexpr int32_t kSegmentIds = MaxPoints + 1;  // a chain of 16 points and two ends has 17 segments

uint32_t segmentOrHandle(int32_t slot, int32_t i, bool handle) {
  return handle ? bendHandleId(slot, i) : segmentId(slot, i);
}

// Where an element's own 3D text stands in the element's frame, and its scale there. The offset
// is in world units of the element's turned frame, so it is divided by the scale the element's
// node applies; the inverse scale, turned into the text's own frame, keeps the text's size.
void text3dPlacement(const Element& e, vector3df& position, vector3df& scale) {
  const vector3df& s = e.scale;
  auto divided = [](float v, float by) { return by != 0.0f ? v / by : v; };
  position = vector3df(divided(e.text3dPosition.X, s.X), divided(e.text3dPosition.Y, s.Y),
                       divided(e.text3dPosition.Z, s.Z));
  scale = vector3df(divided(1.0f, s.X), divided(1.0f, s.Y), divided(1.0f, s.Z));
  scale.rotateYZBy(-e.text3dRotation.X);
  scale.rotateXZBy(-e.text3dRotation.Y);
  scale.rotateXYBy(-e.text3dRotation.Z);
}

}  // namespace

void applyNodeColor(ISceneNode* node, const int32_t color[3]) {
  if (!node) return;
  const irr::video::SColor c(255, static_cast<irr::u32>(color[0] & 0xFF), static_cast<irr::u32>(color[1] & 0xFF),
                             static_cast<irr::u32>(color[2] & 0xFF));
  for (irr::u32 i = 0; i < node->getMaterialCount(); ++i) {
    irr::video::SMaterial& m = node->getMaterial(i);
    m.AmbientColor = c;
    m.DiffuseColor = c;
    m.ColorMaterial = irr::video::ECM_NONE;
  }
}

DiagramNodes::DiagramNodes(GraphicsContext& context, const NodeMeshSource& meshes)
    : context_(context), meshes_(meshes), cells_(&meshes) {}

DiagramNodes::~DiagramNodes() {
  // The nodes stay in the scene (the scene owns them); only our references go.
  for (auto& entry : index_) entry.second->drop();
}

irr::scene::ISceneManager* DiagramNodes::scene() const { return context_.sceneManager; }

ISceneNode* DiagramNodes::indexed(uint32_t id) {
  auto it = index_.find(id);
  if (it == index_.end()) return nullptr;
  // Taken out of the scene behind our back (itself, or the cell it stands in)?
  ISceneNode* top = it->second;
  while (top->getParent()) top = top->getParent();
  irr::scene::ISceneManager* smgr = scene();
  if (!smgr || top != smgr->getRootSceneNode()) {
    it->second->drop();
    index_.erase(it);
    return nullptr;
  }
  return it->second;
}

void DiagramNodes::addToIndex(uint32_t id, ISceneNode* node) {
  if (!node) return;
  removeIndexed(id);
  node->grab();
  index_[id] = node;
}

void DiagramNodes::removeIndexed(uint32_t id) {
  auto it = index_.find(id);
  if (it == index_.end()) return;
  ISceneNode* node = it->second;
  index_.erase(it);
  if (NodeCell* cell = cellOf(node)) {
    cell->changed();
    cell->placed(nullptr);
  }
  node->remove();
  node->drop();
}

void DiagramNodes::touched(ISceneNode* node) {
  NodeCell* cell = cellOf(node);
  if (!cell) return;
  if (NodeCell::drawnByCell(node))
    cell->placed(node);
  else
    cell->changed();
}

ISceneNode* DiagramNodes::childWithId(ISceneNode* parent, uint32_t id) const {
  if (!parent) return nullptr;
  for (ISceneNode* child : parent->getChildren())
    if (static_cast<uint32_t>(child->getID()) == id) return child;
  return nullptr;
}

ISceneNode* DiagramNodes::findNode(uint32_t id) {
  if (objectType(id) == 0x01) {
    ISceneNode* mesh = indexed(id & 0xFF00FFFFu);
    if (!mesh || elementPart(id) == PartMesh) return mesh;
    return childWithId(mesh, id);
  }
  return indexed(id);
}

irr::scene::IMeshSceneNode* DiagramNodes::makeAuxNode(int32_t meshIndex, ISceneNode* parent, uint32_t id,
                                                      const vector3df& position, const vector3df& rotation,
                                                      const vector3df& scale, bool pickable) {
  irr::scene::ISceneManager* smgr = scene();
  const GlobalShape shape = meshes_.globalShape(meshIndex);
  if (!smgr || !shape.mesh) return nullptr;
  // Every segment (or marker) of a shape draws the same vertices: kept by the driver once.
  shape.mesh->setHardwareMappingHint(irr::scene::EHM_STATIC);
  irr::scene::IMeshSceneNode* node =
      smgr->addMeshSceneNode(shape.mesh, parent, static_cast<irr::s32>(id), position, rotation, scale);
  if (!node) return nullptr;
  node->setAutomaticCulling(irr::scene::EAC_OFF);
  for (irr::u32 i = 0; i < node->getMaterialCount(); ++i) node->getMaterial(i).setTexture(0, shape.texture);
  if (node->getMaterialCount() > 0) {
    irr::video::SMaterial& first = node->getMaterial(0);
    first.setFlag(irr::video::EMF_NORMALIZE_NORMALS, true);
    first.Shininess = 0.0f;
    first.TextureLayer[0].LODBias = -8;
    if (!shape.lighting) first.setFlag(irr::video::EMF_LIGHTING, false);
  }
  if (!pickable) return node;
  if (irr::scene::ITriangleSelector* selector = triangles_.createSelector(shape.mesh, node)) {
    node->setTriangleSelector(selector);
    selector->drop();
  }
  return node;
}

ISceneNode* DiagramNodes::makeSegmentPreview(int32_t shape, const int32_t color[3]) {
  // Made by the same steps as a segment (shape, textures, material flags, colour), so the line
  // that follows the pointer is the connector the release will make.
  ISceneNode* node = makeAuxNode(segmentMeshOf(shape), nullptr, static_cast<uint32_t>(-1), vector3df(), vector3df(),
                                 vector3df(1, 1, 1), /*pickable=*/false);
  applyNodeColor(node, color);
  return node;
}

void placeSegmentNode(ISceneNode* node, const vector3df& a, const vector3df& b, float width) {
  if (!node) return;
  const SegmentPlacement p = placeSegment(a, b, width);
  node->setPosition(p.position);
  node->setRotation(p.rotation);
  node->setScale(p.scale);
}

ISceneNode* DiagramNodes::makeHandleNode(uint32_t id, float edge, const vector3df& position, ISceneNode* parent) {
  irr::scene::ISceneManager* smgr = scene();
  if (!smgr) return nullptr;
  irr::scene::IMeshSceneNode* node = smgr->addCubeSceneNode(edge, parent, static_cast<irr::s32>(id), position);
  if (!node) return nullptr;
  if (node->getMaterialCount() > 0) node->getMaterial(0).AmbientColor = irr::video::SColor(0xFF202020);
  // Every handle cube of one edge has the same triangles: the first one's mesh stands for all.
  if (!handleMesh_ || handleEdge_ != edge) {
    handleMesh_ = node->getMesh();
    handleEdge_ = edge;
  }
  if (irr::scene::ITriangleSelector* selector = triangles_.createSelector(handleMesh_, node)) {
    node->setTriangleSelector(selector);
    selector->drop();
  }
  return node;
}

void DiagramNodes::makeNameLabel(const Element& e, ISceneNode* meshNode) {
  if (!meshNode) return;
  const int32_t slot = e.slot();
  // Made again from the record each time, so a second call never leaves two of either.
  for (uint32_t part : {PartNameLabel, PartText3d})
    if (ISceneNode* old = childWithId(meshNode, elementPartId(slot, part))) old->remove();
  // Both are text nodes of their own in the element's frame: they turn and move with it.
  vector3df offset;
  if (e.name[0] != '\0' && nameLabelOffset(e, offset)) {
    const std::string name(e.name, strnlen(e.name, ElementNameSize - 1));
    makeLabelNode(context_, name.c_str(), 0, FONT_LUCIDA, static_cast<irr::s32>(elementPartId(slot, PartNameLabel)),
                  offset, vector3df(), vector3df(1, 1, 1), meshNode);
  }
  if (!e.text3d || e.text3d->empty()) return;
  vector3df position, inverse;
  text3dPlacement(e, position, inverse);
  makeLabelNode(context_, e.text3d->c_str(), 0, FONT_LUCIDA, static_cast<irr::s32>(elementPartId(slot, PartText3d)),
                position, e.text3dRotation, inverse, meshNode);
}

void DiagramNodes::placeElementChildren(const Element& e, ISceneNode* meshNode) {
  const vector3df inverse = inverseScale(e);
  const int32_t slot = e.slot();
  const struct {
    uint32_t part;
    vector3df position;
  } handles[] = {{PartScaleHandle, scaleHandlePosition(e)},
                 {PartRotateHandle, rotateHandlePosition(e)},
                 {PartHeightHandle, heightHandlePosition(e)}};
  for (const auto& h : handles) {
    if (ISceneNode* node = childWithId(meshNode, elementPartId(slot, h.part))) {
      node->setPosition(h.position);
      node->setScale(inverse);
    }
  }
  for (int32_t k = 0; k < e.hookCount && k < MaxHooks; ++k) {
    if (ISceneNode* node = childWithId(meshNode, hookMarkerId(slot, k))) {
      node->setPosition(e.hooks[k]);
      node->setScale(inverse);
    }
  }
  // The name label and the 3D text stand where building the element at this scale puts them.
  vector3df offset;
  if (ISceneNode* label = childWithId(meshNode, elementPartId(slot, PartNameLabel)))
    if (nameLabelOffset(e, offset)) label->setPosition(offset);
  if (ISceneNode* text = childWithId(meshNode, elementPartId(slot, PartText3d))) {
    vector3df position, scale;
    text3dPlacement(e, position, scale);
    text->setPosition(position);
    text->setScale(scale);
  }
  touched(meshNode);
}

void DiagramNodes::setVisibility(const Element& e, ISceneNode* meshNode, bool handles, bool hooks) {
  const int32_t slot = e.slot();
  for (uint32_t part : {PartScaleHandle, PartRotateHandle, PartHeightHandle})
    if (ISceneNode* node = childWithId(meshNode, elementPartId(slot, part))) node->setVisible(handles);
  for (int32_t k = 0; k < e.hookCount && k < MaxHooks; ++k)
    if (ISceneNode* node = childWithId(meshNode, hookMarkerId(slot, k))) node->setVisible(hooks);
  touched(meshNode);
}

void DiagramNodes::buildElementNodes(const Diagram& d, int32_t slot) {
  const Element* e = usedElement(d, slot);
  irr::scene::ISceneManager* smgr = scene();
  if (!e || !smgr) return;
  const uint32_t id = elementId(slot);
  irr::scene::IMeshSceneNode* shaped =
      meshes_.makeElementNode(e->meshRef, static_cast<int32_t>(id), e->position, e->rotation, e->scale);
  // A selector over the mesh's shared triangles: the same picks as the engine's own, one copy of
  // the triangles for all elements of a mesh.
  if (shaped) triangles_.shareSelector(shaped);
  ISceneNode* meshNode = shaped;
  NodeCell* cell = cells_.cellAt(smgr, e->position);
  // An element whose mesh is missing still gets a node, so its parts, moves and picks of its
  // hooks keep working; it just shows no shape of its own.
  if (!meshNode) meshNode = smgr->addEmptySceneNode(cell, static_cast<irr::s32>(id));
  if (!meshNode) return;
  if (cell && meshNode->getParent() != cell) cell->addChild(meshNode);
  meshNode->setPosition(e->position);
  meshNode->setRotation(e->rotation);
  meshNode->setScale(e->scale);
  addToIndex(id, meshNode);
  applyNodeColor(meshNode, e->color);
  makeNameLabel(*e, meshNode);
  // The 3D text (part 5) comes with the 3D text node; see the report of this module.
  const vector3df inverse = inverseScale(*e);
  makeAuxNode(GlobalScaleHandle, meshNode, elementPartId(slot, PartScaleHandle), scaleHandlePosition(*e),
              vector3df(), inverse);
  makeAuxNode(GlobalRotateHandle, meshNode, elementPartId(slot, PartRotateHandle), rotateHandlePosition(*e),
              vector3df(), inverse);
  makeAuxNode(GlobalHeightHandle, meshNode, elementPartId(slot, PartHeightHandle), heightHandlePosition(*e),
              vector3df(), inverse);
  for (int32_t k = 0; k < e->hookCount && k < MaxHooks; ++k)
    makeAuxNode(GlobalHookMarker, meshNode, hookMarkerId(slot, k), e->hooks[k], vector3df(), inverse);
  setVisibility(*e, meshNode, e->selected != 0, e->hooksShown != 0);
  if (e->selected) setHighlight(id, true);
}

void DiagramNodes::removeElementNodes(int32_t slot) { removeIndexed(elementId(slot)); }

void DiagramNodes::buildConnectorNodes(const Diagram& d, int32_t slot) {
  const Connector* c = liveConnector(d, slot);
  irr::scene::ISceneManager* smgr = scene();
  if (!c || !smgr) return;
  const std::vector<vector3df> chain = connectorChain(*c);
  const int32_t meshIndex = segmentMeshOf(c->shape);
  for (size_t i = 0; i + 1 < chain.size(); ++i) {
    const SegmentPlacement p = placeSegment(chain[i], chain[i + 1], segmentWidth(*c));
    const uint32_t id = segmentId(slot, static_cast<int32_t>(i));
    NodeCell* cell = cells_.cellAt(smgr, p.position);
    ISceneNode* node = makeAuxNode(meshIndex, cell, id, p.position, p.rotation, p.scale);
    if (!node) continue;
    touched(node);
    addToIndex(id, node);
    applyNodeColor(node, segmentColor(*c));
    if (c->selected) setHighlight(id, true);
  }
  if (c->editable && c->handlesShown) {
    for (int32_t i = 0; i < c->pointCount && i < MaxPoints; ++i) {
      const uint32_t id = bendHandleId(slot, i);
      ISceneNode* node =
          makeHandleNode(id, kBendHandleEdge, c->points[i].position, cells_.cellAt(smgr, c->points[i].position));
      if (!node) continue;
      touched(node);
      addToIndex(id, node);
      if (c->points[i].selected) setHighlight(id, true);
    }
  }
  if (c->hasMonitors) {
    const uint32_t id = connectorAnchorId(slot);
    ISceneNode* anchor = smgr->addEmptySceneNode(nullptr, static_cast<irr::s32>(id));
    if (anchor) {
      anchor->setPosition(anchorPosition(chain));
      addToIndex(id, anchor);
    }
  }
}

void DiagramNodes::removeConnectorNodes(int32_t slot) {
  // Every identifier the connector may have had, whatever its point count is now: the records
  // may already have changed when the old nodes go.
  for (int32_t i = 0; i <= kSegmentIds; ++i) {
    removeIndexed(segmentOrHandle(slot, i, false));
    removeIndexed(segmentOrHandle(slot, i, true));
  }
  removeIndexed(connectorAnchorId(slot));
}

void DiagramNodes::placeConnectorNodes(const Diagram& d, int32_t slot) {
  const Connector* c = liveConnector(d, slot);
  if (!c) return;
  const std::vector<vector3df> chain = connectorChain(*c);
  for (size_t i = 0; i + 1 < chain.size(); ++i) {
    ISceneNode* node = indexed(segmentId(slot, static_cast<int32_t>(i)));
    if (!node) continue;
    const SegmentPlacement p = placeSegment(chain[i], chain[i + 1], segmentWidth(*c));
    node->setPosition(p.position);
    node->setRotation(p.rotation);
    node->setScale(p.scale);
    touched(node);
  }
  for (int32_t i = 0; i < c->pointCount && i < MaxPoints; ++i)
    if (ISceneNode* node = indexed(bendHandleId(slot, i))) {
      node->setPosition(c->points[i].position);
      touched(node);
    }
  if (ISceneNode* anchor = indexed(connectorAnchorId(slot))) anchor->setPosition(anchorPosition(chain));
}

void DiagramNodes::buildAllNodes(const Diagram& d) {
  for (int32_t slot = 0; slot < d.elementSlotCount(); ++slot)
    if (usedElement(d, slot)) buildElementNodes(d, slot);
  for (int32_t slot = 0; slot < d.connectorSlotCount(); ++slot)
    if (liveConnector(d, slot)) buildConnectorNodes(d, slot);
}

void DiagramNodes::removeAllNodes() {
  // The engine keeps children in a list and searches it for every removal: the cells go whole,
  // and what stands elsewhere (the anchors at the root) is taken out in the list's own order,
  // which finds each at the front instead of walking past thousands.
  irr::scene::ISceneManager* smgr = scene();
  cells_.clear();
  if (smgr) {
    std::unordered_set<ISceneNode*> ours;
    for (auto& entry : index_) ours.insert(entry.second);
    const irr::core::list<ISceneNode*> children = smgr->getRootSceneNode()->getChildren();
    for (ISceneNode* child : children)
      if (ours.count(child)) child->remove();
  }
  for (auto& entry : index_) {
    entry.second->remove();  // nodes parented elsewhere, if any
    entry.second->drop();
  }
  index_.clear();
  // The next diagram may come with other mesh groups: their meshes are read afresh.
  triangles_.clear();
  handleMesh_ = nullptr;
}

void DiagramNodes::showHandles(int32_t slot, bool visible) {
  ISceneNode* meshNode = indexed(elementId(slot));
  if (!meshNode) return;
  for (uint32_t part : {PartScaleHandle, PartRotateHandle, PartHeightHandle})
    if (ISceneNode* node = childWithId(meshNode, elementPartId(slot, part))) node->setVisible(visible);
  touched(meshNode);
}

void DiagramNodes::setHighlight(uint32_t nodeId, bool on) {
  ISceneNode* node = findNode(nodeId);
  if (!node) return;
  irr::video::ITexture* look = on ? context_.textures[TEXTURE_MOUSE] : nullptr;
  for (irr::u32 i = 0; i < node->getMaterialCount(); ++i) {
    irr::video::SMaterial& m = node->getMaterial(i);
    m.setTexture(1, look);
    m.MaterialType = on ? irr::video::EMT_LIGHTMAP : irr::video::EMT_SOLID;
  }
  touched(node);
}

void DiagramNodes::elementPlaced(const Diagram& d, int32_t slot) {
  removeElementNodes(slot);
  buildElementNodes(d, slot);
}

void DiagramNodes::elementRemoved(const Diagram&, int32_t slot) { removeElementNodes(slot); }

void DiagramNodes::elementMoved(const Diagram& d, int32_t slot) {
  const Element* e = usedElement(d, slot);
  ISceneNode* node = indexed(elementId(slot));
  if (e && node) node->setPosition(e->position);
  touched(node);
}

void DiagramNodes::elementTurned(const Diagram& d, int32_t slot) {
  const Element* e = usedElement(d, slot);
  ISceneNode* node = indexed(elementId(slot));
  if (e && node) node->setRotation(e->rotation);
  touched(node);
}

void DiagramNodes::elementScaled(const Diagram& d, int32_t slot) {
  const Element* e = usedElement(d, slot);
  ISceneNode* node = indexed(elementId(slot));
  if (!e || !node) return;
  node->setScale(e->scale);
  // Scaling may also have lowered the element to keep its bottom in place.
  node->setPosition(e->position);
  placeElementChildren(*e, node);
}

void DiagramNodes::elementRecoloured(const Diagram& d, int32_t slot) {
  const Element* e = usedElement(d, slot);
  if (e) applyNodeColor(indexed(elementId(slot)), e->color);
}

void DiagramNodes::elementLabelChanged(const Diagram& d, int32_t slot) {
  const Element* e = usedElement(d, slot);
  ISceneNode* meshNode = indexed(elementId(slot));
  if (!e || !meshNode) return;
  if (ISceneNode* label = childWithId(meshNode, elementPartId(slot, PartNameLabel))) label->remove();
  makeNameLabel(*e, meshNode);
  touched(meshNode);
}

void DiagramNodes::elementTextChanged(const Diagram& d, int32_t slot) { elementPlaced(d, slot); }

void DiagramNodes::elementEditableChanged(const Diagram& d, int32_t slot) {
  const Element* e = usedElement(d, slot);
  ISceneNode* meshNode = indexed(elementId(slot));
  if (!e || !meshNode) return;
  if (e->selected) showHandles(slot, e->editable != 0);
  if (e->hooksShown)
    for (int32_t k = 0; k < e->hookCount && k < MaxHooks; ++k)
      if (ISceneNode* node = childWithId(meshNode, hookMarkerId(slot, k))) node->setVisible(e->editable != 0);
  touched(meshNode);
}

void DiagramNodes::elementHooksShown(const Diagram& d, int32_t slot) {
  const Element* e = usedElement(d, slot);
  ISceneNode* meshNode = indexed(elementId(slot));
  if (!e || !meshNode) return;
  for (int32_t k = 0; k < e->hookCount && k < MaxHooks; ++k)
    if (ISceneNode* node = childWithId(meshNode, hookMarkerId(slot, k))) node->setVisible(e->hooksShown != 0);
  touched(meshNode);
}

void DiagramNodes::connectorBuilt(const Diagram& d, int32_t slot) {
  removeConnectorNodes(slot);
  buildConnectorNodes(d, slot);
}

void DiagramNodes::connectorRebuilt(const Diagram& d, int32_t slot) {
  // Taking a node out of the scene searches the engine's child list, which costs much in a large
  // diagram; when the nodes there are already the ones a build would make, they are placed and
  // dressed again instead, which leaves the scene exactly as a rebuild would.
  if (!refreshConnectorNodes(d, slot)) connectorBuilt(d, slot);
}

bool DiagramNodes::refreshConnectorNodes(const Diagram& d, int32_t slot) {
  const Connector* c = liveConnector(d, slot);
  if (!c) return false;
  const int32_t segments = static_cast<int32_t>(connectorChain(*c).size()) - 1;
  const int32_t handles = c->editable && c->handlesShown ? c->pointCount : 0;
  irr::scene::IMesh* mesh = meshes_.globalShape(segmentMeshOf(c->shape)).mesh;
  for (int32_t i = 0; i <= kSegmentIds; ++i) {
    ISceneNode* segment = indexed(segmentId(slot, i));
    if ((segment != nullptr) != (i < segments)) return false;
    if (segment && static_cast<irr::scene::IMeshSceneNode*>(segment)->getMesh() != mesh) return false;
    if ((indexed(bendHandleId(slot, i)) != nullptr) != (i < handles)) return false;
  }
  if ((indexed(connectorAnchorId(slot)) != nullptr) != (c->hasMonitors != 0)) return false;
  // A look that went off is only undone exactly by a fresh node.
  const auto lookOn = [](ISceneNode* n) {
    return n->getMaterialCount() > 0 && n->getMaterial(0).MaterialType == irr::video::EMT_LIGHTMAP;
  };
  for (int32_t i = 0; i < segments; ++i)
    if (!c->selected && lookOn(indexed(segmentId(slot, i)))) return false;
  for (int32_t i = 0; i < handles; ++i)
    if (!c->points[i].selected && lookOn(indexed(bendHandleId(slot, i)))) return false;
  placeConnectorNodes(d, slot);
  for (int32_t i = 0; i < segments; ++i) {
    applyNodeColor(indexed(segmentId(slot, i)), segmentColor(*c));
    if (c->selected) setHighlight(segmentId(slot, i), true);
  }
  for (int32_t i = 0; i < handles; ++i)
    if (c->points[i].selected) setHighlight(bendHandleId(slot, i), true);
  return true;
}

void DiagramNodes::connectorPlaced(const Diagram& d, int32_t slot) { placeConnectorNodes(d, slot); }

void DiagramNodes::setConnectorLook(const Diagram& d, int32_t slot, const ConnectorLook* look) {
  if (look)
    looks_[slot] = *look;
  else if (looks_.erase(slot) == 0)
    return;
  if (liveConnector(d, slot)) connectorRebuilt(d, slot);
}

const DiagramNodes::ConnectorLook* DiagramNodes::connectorLook(int32_t slot) const {
  auto it = looks_.find(slot);
  return it == looks_.end() ? nullptr : &it->second;
}

const int32_t* DiagramNodes::segmentColor(const Connector& c) const {
  const ConnectorLook* look = connectorLook(c.slot());
  return look ? look->color : c.color;
}

float DiagramNodes::segmentWidth(const Connector& c) const {
  const ConnectorLook* look = connectorLook(c.slot());
  return look ? c.width * look->widthFactor : c.width;
}

void DiagramNodes::connectorRemoved(const Diagram&, int32_t slot) { removeConnectorNodes(slot); }

bool setEditable(Diagram& d, int32_t slot, bool editable, DiagramNodes* nodes) {
  Element* e = usedElement(d, slot);
  if (!e) return false;
  e->editable = editable ? 1 : 0;
  if (nodes) nodes->elementEditableChanged(d, slot);
  return true;
}

bool toggleHooks(Diagram& d, int32_t slot, DiagramNodes* nodes) {
  Element* e = usedElement(d, slot);
  if (!e) return false;
  e->hooksShown = e->hooksShown ? 0 : 1;
  if (nodes) nodes->elementHooksShown(d, slot);
  return true;
}

bool setElementSelected(Diagram& d, int32_t slot, bool selected, DiagramNodes* nodes) {
  Element* e = usedElement(d, slot);
  if (!e) return false;
  e->selected = selected ? 1 : 0;
  if (nodes) {
    nodes->setHighlight(elementId(slot), selected);
    nodes->showHandles(slot, selected);
  }
  return true;
}

bool setConnectorSelected(Diagram& d, int32_t slot, bool selected, DiagramNodes* nodes) {
  Connector* c = liveConnector(d, slot);
  if (!c) return false;
  c->selected = selected ? 1 : 0;
  if (nodes)
    for (int32_t i = 0; i <= kSegmentIds; ++i) nodes->setHighlight(segmentId(slot, i), selected);
  return true;
}

bool setPointSelected(Diagram& d, int32_t slot, int32_t point, bool selected, DiagramNodes* nodes) {
  Connector* c = liveConnector(d, slot);
  if (!c || point < 0 || point >= c->pointCount) return false;
  c->points[point].selected = selected ? 1 : 0;
  if (nodes) nodes->setHighlight(bendHandleId(slot, point), selected);
  return true;
}

}  // namespace topo
