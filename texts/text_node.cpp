/*
 * Draws text as flat quads inside a scene node. The constructor makes one mesh buffer per texture
 * of a bitmap font's sprite bank, and setText then runs layOut, which splits the text into lines
 * and appends a quad for each glyph it finds to the buffer of that glyph's texture. symbols_
 * records where each quad starts, so the colour methods can rewrite vertex colours without a new
 * layout. Without a bitmap font there is no mesh, and layout, colouring and drawing all do
 * nothing. makeLabelNode builds such a node from 8-bit text.
 */
#include "texts/text_node.h"

#include <cstring>

#include "model/graphics_context.h"

namespace topo {

using irr::core::dimension2df;
using irr::core::vector2df;
using irr::core::vector3df;
using irr::scene::SMeshBuffer;
using irr::video::S3DVertex;
using irr::video::SColor;

namespace {

constexpr size_t kLabelCharacters = 1023;

// Only an exact zero is replaced, since it would flatten the cells; a negative size passes
// unchanged.
dimension2df sanitisedSize(const dimension2df& size) {
  return dimension2df(size.Width == 0.0f ? 1.0f : size.Width, size.Height == 0.0f ? 1.0f : size.Height);
}

}  // namespace

// There is at least one line, even for empty text. A trailing break adds an empty line, so "a\n"
// gives "a" and "", which lifts the visible line when the block is centred.
std::vector<std::wstring> splitTextLines(const std::wstring& text) {
  std::vector<std::wstring> lines(1);
  for (wchar_t c : text) {
    if (c == L'\n' || c == L'\r')
      lines.emplace_back();
    else
      lines.back().push_back(c);
  }
  return lines;
}

GlyphCell glyphCell(int column, int lineLength, int line, int lineCount, float w, float h) {
  const float shift = static_cast<float>(lineLength) * w / 2.0f;
  const float top = h * static_cast<float>(lineCount) / 2.0f - h * static_cast<float>(line);
  return GlyphCell{static_cast<float>(column) * w - shift, static_cast<float>(column + 1) * w - shift, top - h, top};
}

C3DText::C3DText(irr::scene::ISceneManager* smgr, irr::scene::ISceneNode* parent, irr::gui::IGUIFont* font,
                 const wchar_t* text, SColor top, SColor bottom, dimension2df size, irr::s32 id)
    : ISceneNode(parent ? parent : (smgr ? smgr->getRootSceneNode() : nullptr), smgr, id),
      size_(sanitisedSize(size)),
      top_(top),
      bottom_(bottom) {
  // These settings must be complete before the buffers copy them below. Text is tested against the
  // depth buffer but not written to it, and without culling it shows from behind as well.
  material_.MaterialType = irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL;
  material_.MaterialTypeParam = 1.0f / 255.0f;
  material_.Lighting = false;
  material_.ZWriteEnable = false;
  material_.BackfaceCulling = false;
  material_.ZBuffer = irr::video::ECFN_LESSEQUAL;
  // The type test is what makes the cast valid. font_ and mesh_ are set together, so layOut can
  // use font_ once it has found a mesh.
  if (font && font->getType() == irr::gui::EGFT_BITMAP) {
    font_ = static_cast<irr::gui::IGUIFontBitmap*>(font);
    font_->grab();
    mesh_ = new irr::scene::SMesh();
    if (irr::gui::IGUISpriteBank* bank = font_->getSpriteBank()) {
      for (irr::u32 i = 0; i < bank->getTextureCount(); ++i) {
        SMeshBuffer* buffer = new SMeshBuffer();
        buffer->Material = material_;
        buffer->Material.setTexture(0, bank->getTexture(i));
        mesh_->addMeshBuffer(buffer);
        buffer->drop();
      }
    }
  }
  // Comes after the buffers exist, as layOut fills them.
  setText(text);
}

C3DText::~C3DText() {
  if (mesh_) mesh_->drop();
  if (font_) font_->drop();
}

void C3DText::OnRegisterSceneNode() {
  if (IsVisible && font_ && mesh_) SceneManager->registerNodeForRendering(this, irr::scene::ESNRP_TRANSPARENT);
  // The base call registers the children, so it is made even when this node draws nothing itself.
  ISceneNode::OnRegisterSceneNode();
}

void C3DText::render() {
  irr::video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
  if (!driver || !mesh_) return;
  driver->setTransform(irr::video::ETS_WORLD, AbsoluteTransformation);
  for (irr::u32 i = 0; i < mesh_->getMeshBufferCount(); ++i) {
    irr::scene::IMeshBuffer* buffer = mesh_->getMeshBuffer(i);
    if (buffer->getIndexCount() == 0) continue;
    driver->setMaterial(buffer->getMaterial());
    driver->drawMeshBuffer(buffer);
  }
  if (DebugDataVisible & irr::scene::EDS_BBOX) {
    irr::video::SMaterial m;
    m.Lighting = false;
    driver->setMaterial(m);
    driver->draw3DBox(box_, SColor(0, 208, 195, 152));
  }
}

irr::video::SMaterial& C3DText::getMaterial(irr::u32 i) {
  // Each buffer has its own copy of the material, so a change to the fallback returned below does
  // not reach the drawn glyphs.
  if (mesh_ && i < mesh_->getMeshBufferCount()) return mesh_->getMeshBuffer(i)->getMaterial();
  return material_;
}

irr::u32 C3DText::getMaterialCount() const { return mesh_ ? mesh_->getMeshBufferCount() : 0; }

void C3DText::setText(const wchar_t* text) {
  text_ = text ? text : L"";
  layOut();
}

// Only the value is stored; the glyphs take the new size at the next setText.
void C3DText::setSize(const dimension2df& size) { size_ = sanitisedSize(size); }

void C3DText::layOut() {
  symbols_.clear();
  if (!mesh_) return;
  for (irr::u32 i = 0; i < mesh_->getMeshBufferCount(); ++i) {
    auto* buffer = static_cast<SMeshBuffer*>(mesh_->getMeshBuffer(i));
    buffer->Vertices.set_used(0);
    buffer->Indices.set_used(0);
  }
  irr::gui::IGUISpriteBank* bank = font_->getSpriteBank();
  if (!bank) return;
  const auto& sprites = bank->getSprites();
  const auto& rects = bank->getPositions();
  const std::vector<std::wstring> lines = splitTextLines(text_);
  const int lineCount = static_cast<int>(lines.size());
  const vector3df normal(0.0f, 0.0f, -1.0f);
  for (int n = 0; n < lineCount; ++n) {
    const std::wstring& line = lines[static_cast<size_t>(n)];
    const int m = static_cast<int>(line.size());
    for (int c = 0; c < m; ++c) {
      const wchar_t ch = line[static_cast<size_t>(c)];
      // A character the font lacks, or a damaged bank, leaves its cell empty rather than
      // reading outside the bank's arrays.
      const irr::u32 spriteNo = font_->getSpriteNoFromChar(&ch);
      // The column counts every character, so one without a glyph leaves a gap of one cell and the
      // rest of the line stays in place.
      if (spriteNo >= sprites.size() || sprites[spriteNo].Frames.empty()) continue;
      const irr::gui::SGUISpriteFrame& frame = sprites[spriteNo].Frames[0];
      if (frame.rectNumber >= rects.size() || frame.textureNumber >= mesh_->getMeshBufferCount()) continue;
      const irr::core::recti& r = rects[frame.rectNumber];
      float tw = 1.0f, th = 1.0f;
      if (irr::video::ITexture* texture = bank->getTexture(frame.textureNumber)) {
        const auto& d = texture->getOriginalSize();
        if (d.Width > 0 && d.Height > 0) {
          tw = static_cast<float>(d.Width);
          th = static_cast<float>(d.Height);
        }
      }
      // The half pixel widens the rectangle on each side: X 10 to 20 in a texture 256 wide gives u
      // from 9.5/256 to 20.5/256. The original size is the divisor because a driver may resize an
      // image when it loads it.
      const float u0 = (static_cast<float>(r.UpperLeftCorner.X) - 0.5f) / tw;
      const float u1 = (static_cast<float>(r.LowerRightCorner.X) + 0.5f) / tw;
      const float v0 = (static_cast<float>(r.UpperLeftCorner.Y) - 0.5f) / th;
      const float v1 = (static_cast<float>(r.LowerRightCorner.Y) + 0.5f) / th;
      const GlyphCell cell = glyphCell(c, m, n, lineCount, size_.Width, size_.Height);
      auto* buffer = static_cast<SMeshBuffer*>(mesh_->getMeshBuffer(frame.textureNumber));
      const irr::u32 first = buffer->Vertices.size();
      Symbol s;
      s.bufNo = static_cast<irr::s32>(frame.textureNumber);
      s.width = size_.Width;
      s.kerning = font_->getKerningWidth(&ch, c > 0 ? &line[static_cast<size_t>(c - 1)] : nullptr);
      s.firstInd = buffer->Indices.size();
      s.firstVert = first;
      // Vertices run bottom right, top right, top left, bottom left, and applyColours relies on
      // this order. The indices make triangles 0-2-1 and 0-3-2, so a quad starting at vertex 4
      // uses 4, 6, 5 and 4, 7, 6.
      buffer->Vertices.push_back(S3DVertex(vector3df(cell.right, cell.bottom, 0), normal, bottom_, vector2df(u1, v1)));
      buffer->Vertices.push_back(S3DVertex(vector3df(cell.right, cell.top, 0), normal, top_, vector2df(u1, v0)));
      buffer->Vertices.push_back(S3DVertex(vector3df(cell.left, cell.top, 0), normal, top_, vector2df(u0, v0)));
      buffer->Vertices.push_back(S3DVertex(vector3df(cell.left, cell.bottom, 0), normal, bottom_, vector2df(u0, v1)));
      for (irr::u16 k : {0, 2, 1, 0, 3, 2}) buffer->Indices.push_back(static_cast<irr::u16>(first + k));
      symbols_.push_back(s);
    }
  }
  for (irr::u32 i = 0; i < mesh_->getMeshBufferCount(); ++i) {
    auto* buffer = static_cast<SMeshBuffer*>(mesh_->getMeshBuffer(i));
    buffer->recalculateBoundingBox();
    buffer->setDirty();
  }
}

void C3DText::applyColours(SColor top, SColor bottom) {
  if (!mesh_) return;
  for (const Symbol& s : symbols_) {
    auto* buffer = static_cast<SMeshBuffer*>(mesh_->getMeshBuffer(static_cast<irr::u32>(s.bufNo)));
    if (!buffer || s.firstVert + 4 > buffer->Vertices.size()) continue;
    buffer->Vertices[s.firstVert + 0].Color = bottom;
    buffer->Vertices[s.firstVert + 1].Color = top;
    buffer->Vertices[s.firstVert + 2].Color = top;
    buffer->Vertices[s.firstVert + 3].Color = bottom;
  }
  // Only colours changed, so the index data need not be sent to the driver again.
  for (irr::u32 i = 0; i < mesh_->getMeshBufferCount(); ++i) mesh_->getMeshBuffer(i)->setDirty(irr::scene::EBT_VERTEX);
}

void C3DText::setColor(SColor top, SColor bottom) {
  top_ = top;
  bottom_ = bottom;
  applyColours(top, bottom);
}

// top_ and bottom_ are untouched, so the next setText brings the stored colours back.
void C3DText::setTextColor(SColor colour) { applyColours(colour, colour); }

void C3DText::getColor(SColor& top, SColor& bottom) const {
  top = top_;
  bottom = bottom_;
}

C3DText* makeLabelNode(GraphicsContext& context, const char* text, irr::s32 parentId, int fontIndex,
                       irr::s32 nodeId, const vector3df& position, const vector3df& rotation,
                       const vector3df& scale, irr::scene::ISceneNode* parent) {
  irr::scene::ISceneManager* smgr = context.sceneManager;
  if (!smgr || fontIndex < 0 || fontIndex >= FONT_COUNT) return nullptr;
  std::wstring wide;
  if (text) {
    const size_t length = strnlen(text, kLabelCharacters);
    // The step through unsigned char keeps bytes above 127 positive: 0xE9 becomes character 233,
    // where a signed char would give a negative value.
    for (size_t i = 0; i < length; ++i) wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(text[i])));
  }
  if (!parent) parent = smgr->getSceneNodeFromId(parentId);
  if (!parent) parent = smgr->getRootSceneNode();
  const SColor black(255, 0, 0, 0);
  auto* node = new C3DText(smgr, parent, context.fonts[fontIndex], wide.c_str(), black, black,
                           dimension2df(0.1f, 0.2f), nodeId);
  node->setPosition(position);
  node->setScale(scale);
  node->setRotation(rotation);
  node->drop();  // the parent holds it
  return node;
}

}  // namespace topo
