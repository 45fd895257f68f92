/*
 * Keeps the scene's text boxes in step with the diagram's text records, with one entry of boxes_
 * per text slot. A build paints the picture, shapes the mesh around the painted area, creates the
 * node on first use, places it and then adds the handles of a selected box. The order matters: the
 * shape reads the area that painting stored, and the handles read the mesh bounds and the node's
 * rotation. A new placement reruns only the transform, and a change of selection only the shape
 * and the handles.
 */
#include "texts/text_boxes.h"

#include <cstring>
#include <utility>

#include "model/graphics_context.h"
#include "model/nodes_meshes.h"
#include "texts/text_records.h"
#include "texts/text_shapes.h"

namespace topo {

using irr::core::vector3df;

namespace {

const irr::video::SColor kSelectedBorder(0xFFFFFF00);

irr::video::SColor rgb(const int32_t c[3]) {
  // Channels are held to 0 to 255, so a stored 300 gives 255; SColor keeps only the low eight
  // bits, which would turn it into 44.
  auto channel = [](int32_t v) { return static_cast<irr::u32>(v < 0 ? 0 : v > 255 ? 255 : v); };
  return irr::video::SColor(255, channel(c[0]), channel(c[1]), channel(c[2]));
}

void removeChild(irr::scene::ISceneNode* parent, uint32_t id) {
  for (irr::scene::ISceneNode* child : parent->getChildren())
    if (static_cast<uint32_t>(child->getID()) == id) {
      // Removing changes the list being walked, so the function must return at once.
      child->remove();
      return;
    }
}

irr::scene::ISceneNode* childWithId(irr::scene::ISceneNode* parent, uint32_t id) {
  for (irr::scene::ISceneNode* child : parent->getChildren())
    if (static_cast<uint32_t>(child->getID()) == id) return child;
  return nullptr;
}

// Where the tilting handle sits: in front of the box, turned back about X by the box's tilt so it
// stays upright while the box leans.
void placeTiltHandle(irr::scene::ISceneNode* handle, const irr::core::aabbox3df& bounds, float tilt) {
  vector3df p(0, 0, bounds.MinEdge.Z - 0.1f);
  // The handle is a child of the box and inherits its tilt, which the opposite turn cancels. With
  // a front edge at Z -0.5 and a tilt of 90 degrees, (0, 0, -0.6) becomes about (0, -0.6, 0) in
  // the box's frame.
  p.rotateYZBy(-tilt);
  handle->setPosition(p);
  handle->setRotation(vector3df(-tilt, 0, 0));
}

}  // namespace

TextBoxes::TextBoxes(GraphicsContext& g, const NodeMeshSource* shapes, std::string installPath)
    : g_(g), shapes_(shapes), installPath_(std::move(installPath)) {}

TextBoxes::~TextBoxes() { removeAll(); }

// Null for a slot outside boxes_. A slot inside it can still be an empty Box, so a result does not
// prove there is a node.
TextBoxes::Box* TextBoxes::box(int32_t slot) {
  return slot >= 0 && static_cast<size_t>(slot) < boxes_.size() ? &boxes_[static_cast<size_t>(slot)] : nullptr;
}

const TextBoxes::Box* TextBoxes::box(int32_t slot) const {
  return slot >= 0 && static_cast<size_t>(slot) < boxes_.size() ? &boxes_[static_cast<size_t>(slot)] : nullptr;
}

irr::scene::IMeshSceneNode* TextBoxes::node(int32_t slot) const {
  const Box* b = box(slot);
  return b ? b->node : nullptr;
}

irr::video::ITexture* TextBoxes::texture(int32_t slot) const {
  const Box* b = box(slot);
  return b ? b->texture : nullptr;
}

PaintedArea TextBoxes::area(int32_t slot) const {
  const Box* b = box(slot);
  return b ? b->area : PaintedArea{};
}

bool TextBoxes::selectedLook(int32_t slot) const {
  const Box* b = box(slot);
  return b && b->node && b->selected;
}

const GraphFont& TextBoxes::font() {
  if (!fontTried_ && g_.driver) {
    // Set before loading, so a font that fails to load is not read again at each paint. Without a
    // driver the attempt is left for a later call.
    fontTried_ = true;
    loadGraphFont(g_.driver, installPath_, font_);
  }
  return font_;
}

// The texture goes last, because the materials of the node and mesh point to it. drop() gives back
// the reference that build took on the node. Resetting the Box also forgets the painted state, so
// a later build starts afresh.
void TextBoxes::release(Box& b) {
  if (b.node) {
    b.node->remove();
    b.node->drop();
  }
  if (b.mesh) b.mesh->drop();
  if (b.texture && g_.driver) g_.driver->removeTexture(b.texture);
  b = Box();
}

void TextBoxes::removeAll() {
  for (Box& b : boxes_) release(b);
  boxes_.clear();
}

void TextBoxes::buildAll(const Diagram& d) {
  removeAll();
  for (int32_t slot = 0; slot < textSlotCount(d); ++slot)
    if (const TextElement* t = usedText(d, slot)) build(*t, slot, true);
}

void TextBoxes::textChanged(const Diagram& d, int32_t slot) {
  const TextElement* t = usedText(d, slot);
  if (!t) {
    // The emptied entry stays in boxes_, since the index is the slot and the later boxes must keep
    // theirs.
    if (Box* b = box(slot)) release(*b);
    return;
  }
  build(*t, slot, false);
}

void TextBoxes::textPlaced(const Diagram& d, int32_t slot) {
  const TextElement* t = usedText(d, slot);
  Box* b = box(slot);
  if (!t || !b || !b->node) return;
  place(*t, *b);
}

void TextBoxes::syncSelection(const Diagram& d) {
  for (int32_t slot = 0; slot < static_cast<int32_t>(boxes_.size()); ++slot) {
    Box& b = boxes_[static_cast<size_t>(slot)];
    const TextElement* t = usedText(d, slot);
    if (!b.node || !t || b.selected == (t->selected != 0)) continue;
    // Stored first because shape picks the border colour from it.
    b.selected = t->selected != 0;
    shape(*t, b);
    makeHandles(slot, b);
  }
}

void TextBoxes::build(const TextElement& t, int32_t slot, bool forcePaint) {
  irr::scene::ISceneManager* smgr = g_.sceneManager;
  irr::video::IVideoDriver* driver = g_.driver;
  if (!smgr || !driver || slot < 0 || slot >= MaxTextSlots) return;
  // Slot 5 with three entries grows the vector to six. Growing can move the boxes, so the
  // reference is taken only afterwards.
  if (static_cast<size_t>(slot) >= boxes_.size()) boxes_.resize(static_cast<size_t>(slot) + 1);
  Box& b = boxes_[static_cast<size_t>(slot)];
  if (!b.texture) {
    // Named as every texture the program makes: the next unique serial.
    const std::string name = "_kjashdajkrr" + std::to_string(g_.textureSerial++);
    b.texture = driver->addTexture(irr::core::dimension2du(TextTextureSize, TextTextureSize), name.c_str(),
                                   irr::video::ECF_A8R8G8B8);
    forcePaint = true;
  }
  const int32_t colours[6] = {t.background[0], t.background[1], t.background[2],
                              t.textColour[0], t.textColour[1], t.textColour[2]};
  // An absent text and an empty one both leave paintedText empty, so paintedHasText tells them
  // apart.
  const bool sameText = b.paintedHasText == t.text.has_value() && (!t.text || *t.text == b.paintedText);
  if (forcePaint || !sameText || b.paintedAlignment != t.alignment ||
      std::memcmp(colours, b.paintedColours, sizeof colours) != 0) {
    paint(t, b);
    b.paintedHasText = t.text.has_value();
    b.paintedText = t.text ? *t.text : std::string();
    b.paintedAlignment = t.alignment;
    std::memcpy(b.paintedColours, colours, sizeof colours);
  }
  if (!b.mesh) {
    b.mesh = new irr::scene::SMesh();
    for (int k = 0; k < 2; ++k) {
      auto* buffer = new irr::scene::SMeshBuffer();
      buffer->Material.Lighting = false;
      b.mesh->addMeshBuffer(buffer);
      buffer->drop();
    }
    b.mesh->getMeshBuffer(0)->getMaterial().setTexture(0, b.texture);
    b.mesh->getMeshBuffer(0)->getMaterial().TextureLayer[0].LODBias = -8;
  }
  b.selected = t.selected != 0;
  shape(t, b);
  if (!b.node) {
    b.node = smgr->addMeshSceneNode(b.mesh, nullptr, static_cast<irr::s32>(textNodeId(slot)));
    if (!b.node) return;
    // This extra reference keeps b.node valid until release, whatever the scene does with its own.
    b.node->grab();
    b.node->setAutomaticCulling(irr::scene::EAC_OFF);
  }
  // The node keeps copies of the materials: the texture and flags go to them as well.
  for (irr::u32 i = 0; i < b.node->getMaterialCount() && i < 2; ++i) b.node->getMaterial(i) = b.mesh->getMeshBuffer(i)->getMaterial();
  if (irr::scene::ITriangleSelector* selector = smgr->createTriangleSelector(b.mesh, b.node)) {
    b.node->setTriangleSelector(selector);
    selector->drop();
  }
  place(t, b);
  makeHandles(slot, b);
}

void TextBoxes::paint(const TextElement& t, Box& b) {
  ++paints_;
  b.area = paintTextBox(t, font(), pixels_);
  // The area is already stored here, so the shape still fits the text when the texture cannot be
  // written. The copy below assumes four bytes a pixel, hence the format test.
  if (!b.texture || b.texture->getColorFormat() != irr::video::ECF_A8R8G8B8) return;
  auto* target = static_cast<uint8_t*>(b.texture->lock(irr::video::ETLM_WRITE_ONLY));
  if (!target) return;
  const irr::core::dimension2du size = b.texture->getSize();
  const irr::u32 pitch = b.texture->getPitch();
  const irr::u32 rows = std::min<irr::u32>(size.Height, TextTextureSize);
  const irr::u32 columns = std::min<irr::u32>(size.Width, TextTextureSize);
  // Rows are copied singly because the texture's pitch may exceed the 2048 bytes of a 512-pixel
  // row.
  for (irr::u32 y = 0; y < rows; ++y)
    std::memcpy(target + static_cast<size_t>(y) * pitch, &pixels_[static_cast<size_t>(y) * TextTextureSize], columns * 4);
  b.texture->unlock();
  b.texture->regenerateMipMapLevels();
}

void TextBoxes::shape(const TextElement& t, Box& b) {
  if (!b.mesh) return;
  TextShapeInput in;
  in.shape = t.shape;
  in.alignment = t.alignment;
  in.area = b.area;
  // A damaged file may hold any size: the box is drawn within the limits.
  in.fontSize = clampTextFontSize(t.fontSize);
  // Widths must lie strictly between 0 and 100; 0, 100 and NaN all fail the test and give the
  // thinnest border.
  in.borderWidth = t.borderWidth > 0.0f && t.borderWidth < 100.0f ? t.borderWidth : ThinnestTextBorder;
  in.borderColour = b.selected ? kSelectedBorder : rgb(t.borderColour);
  buildTextShape(in, *static_cast<irr::scene::SMeshBuffer*>(b.mesh->getMeshBuffer(0)),
                 *static_cast<irr::scene::SMeshBuffer*>(b.mesh->getMeshBuffer(1)));
  b.mesh->recalculateBoundingBox();
  b.mesh->setDirty();
  if (b.node && g_.sceneManager) {
    // The old selector holds the former triangles, so picking needs a new one after the mesh
    // changes.
    if (irr::scene::ITriangleSelector* selector = g_.sceneManager->createTriangleSelector(b.mesh, b.node)) {
      b.node->setTriangleSelector(selector);
      selector->drop();
    }
  }
}

// Needs a node and a mesh, which both callers have ensured. The children move with the node, but
// the tilt handle must be turned again because its own angle undoes the box's X rotation.
void TextBoxes::place(const TextElement& t, Box& b) {
  b.node->setPosition(t.position);
  b.node->setRotation(t.rotation);
  if (irr::scene::ISceneNode* tilt = childWithId(b.node, static_cast<uint32_t>(b.node->getID()) + 0x10000u))
    placeTiltHandle(tilt, b.mesh->getBoundingBox(), t.rotation.X);
}

void TextBoxes::makeHandles(int32_t slot, Box& b) {
  if (!b.node) return;
  // The old handles go in every case, so a deselected box loses them and a reshaped one gets no
  // duplicates.
  removeChild(b.node, textTiltHandleId(slot));
  removeChild(b.node, textTurnHandleId(slot));
  if (!b.selected || !shapes_ || !g_.sceneManager) return;
  const irr::core::aabbox3df bounds = b.mesh->getBoundingBox();
  // With X ending at 2 and Y running from -0.5 to 0.5, the turning handle sits at (2.1, 0, 0).
  const struct {
    int32_t mesh;
    uint32_t id;
    vector3df position;
  } handles[] = {
      {GlobalHeightHandle, textTiltHandleId(slot), vector3df(0, 0, bounds.MinEdge.Z - 0.1f)},
      {GlobalRotateHandle, textTurnHandleId(slot),
       vector3df(bounds.MaxEdge.X + 0.1f, bounds.MinEdge.Y + (bounds.MaxEdge.Y - bounds.MinEdge.Y) / 2, 0)},
  };
  for (const auto& h : handles) {
    const GlobalShape s = shapes_->globalShape(h.mesh);
    if (!s.mesh) continue;
    irr::scene::IMeshSceneNode* node =
        g_.sceneManager->addMeshSceneNode(s.mesh, b.node, static_cast<irr::s32>(h.id), h.position);
    if (!node) continue;
    node->setAutomaticCulling(irr::scene::EAC_OFF);
    for (irr::u32 i = 0; i < node->getMaterialCount(); ++i) node->getMaterial(i).setTexture(0, s.texture);
    if (irr::scene::ITriangleSelector* selector = g_.sceneManager->createTriangleSelector(s.mesh, node)) {
      node->setTriangleSelector(selector);
      selector->drop();
    }
  }
  // The position given above ignores the tilt. The node's rotation is read here, so build must
  // call place before this method.
  if (irr::scene::ISceneNode* tilt = childWithId(b.node, textTiltHandleId(slot)))
    placeTiltHandle(tilt, bounds, b.node->getRotation().X);
}

}  // namespace topo
