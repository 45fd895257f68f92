// The text node's layout on the NULL driver: a small bitmap font of our own (two textures of
// known sizes, three glyphs) shows where every quad, texture coordinate and colour goes.
#include <gtest/gtest.h>

#include <irrlicht.h>

#include <string>

#include "model/graphics_context.h"
#include "texts/text_node.h"

namespace topo::testing {
namespace {

using irr::core::vector3df;
using irr::video::SColor;

// A texture that only has a size: enough for texture coordinates.
class SizedTexture : public irr::video::ITexture {
 public:
  SizedTexture(const char* name, irr::u32 w, irr::u32 h) : ITexture(name), size_(w, h) {}
  void* lock(irr::video::E_TEXTURE_LOCK_MODE, irr::u32) override { return nullptr; }
  void unlock() override {}
  const irr::core::dimension2du& getOriginalSize() const override { return size_; }
  const irr::core::dimension2du& getSize() const override { return size_; }
  irr::video::E_DRIVER_TYPE getDriverType() const override { return irr::video::EDT_NULL; }
  irr::video::ECOLOR_FORMAT getColorFormat() const override { return irr::video::ECF_A8R8G8B8; }
  // Four bytes per pixel, to match the A8R8G8B8 format reported above: 256 pixels wide gives a
  // pitch of 1024.
  irr::u32 getPitch() const override { return size_.Width * 4; }
  void regenerateMipMapLevels(void*) override {}

 private:
  irr::core::dimension2du size_;
};

// 'A' and 'C' on texture 0 (256 x 128), 'B' on texture 1 (64 x 64); every other character is
// missing (sprite 99).
class SmallFont : public irr::gui::IGUIFontBitmap {
 public:
  explicit SmallFont(irr::gui::IGUIEnvironment* env) {
    static int serial = 0;  // the environment refuses a second bank of the same name
    bank_ = env->addEmptySpriteBank(("small font " + std::to_string(++serial)).c_str());
    // The environment owns the bank it hands out, so the font takes a reference of its own and
    // gives it back in the destructor.
    bank_->grab();
    auto* t0 = new SizedTexture("t0", 256, 128);
    auto* t1 = new SizedTexture("t1", 64, 64);
    bank_->addTexture(t0);
    bank_->addTexture(t1);
    // The bank took its own reference in addTexture, so dropping the one from new leaves the bank
    // as the textures' owner.
    t0->drop();
    t1->drop();
    // The order of these calls fixes the sprite numbers: 'A' is 0, 'B' is 1 and 'C' is 2, which
    // getSpriteNoFromChar computes from the character alone. The second argument is the texture's
    // index in the bank.
    addSprite(irr::core::recti(10, 20, 18, 36), 0);
    addSprite(irr::core::recti(0, 0, 8, 16), 1);
    addSprite(irr::core::recti(30, 40, 38, 56), 0);
  }
  ~SmallFont() override { bank_->drop(); }
  irr::gui::IGUISpriteBank* getSpriteBank() const override { return bank_; }
  // Maps by distance from 'A', so 'C' gives 2. The 99 lies far past the bank's three sprites, so a
  // caller has to check the number against the sprite count before using it.
  irr::u32 getSpriteNoFromChar(const wchar_t* c) const override {
    return (*c >= L'A' && *c <= L'C') ? static_cast<irr::u32>(*c - L'A') : 99;
  }
  irr::s32 getKerningWidth(const wchar_t* = nullptr, const wchar_t* = nullptr) const override { return 1; }
  void draw(const irr::core::stringw&, const irr::core::recti&, SColor, bool, bool,
            const irr::core::recti*) override {}
  irr::core::dimension2du getDimension(const wchar_t*) const override { return {}; }
  irr::s32 getCharacterFromPos(const wchar_t*, irr::s32) const override { return -1; }
  void setKerningWidth(irr::s32) override {}
  void setKerningHeight(irr::s32) override {}
  irr::s32 getKerningHeight() const override { return 0; }
  void setInvisibleCharacters(const wchar_t*) override {}

 private:
  // Adds one rectangle and a sprite with a single frame that points at it.
  void addSprite(const irr::core::recti& r, irr::u32 texture) {
    irr::gui::SGUISpriteFrame frame;
    // Read before the push_back below, so the size is the index the new rectangle is about to get:
    // 0 for the first sprite, 1 for the second.
    frame.rectNumber = bank_->getPositions().size();
    frame.textureNumber = texture;
    bank_->getPositions().push_back(r);
    irr::gui::SGUISprite sprite;
    sprite.Frames.push_back(frame);
    bank_->getSprites().push_back(sprite);
  }
  irr::gui::IGUISpriteBank* bank_ = nullptr;
};

// A text node that notes the pass it was drawn in.
class WatchedText : public C3DText {
 public:
  using C3DText::C3DText;
  // The pass is known to the scene manager just while it draws, so it is noted here, inside the
  // call, before the real drawing.
  void render() override {
    pass = SceneManager->getSceneNodeRenderPass();
    ++renders;
    C3DText::render();
  }
  irr::scene::E_SCENE_NODE_RENDER_PASS pass = irr::scene::ESNRP_NONE;
  int renders = 0;
};

// Gives each test a fresh NULL device, its scene manager and one SmallFont. Nodes built by make
// belong to the scene, while those a test creates with new are dropped by that test.
class TextNodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device = irr::createDevice(irr::video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    smgr = device->getSceneManager();
    font = new SmallFont(device->getGUIEnvironment());
  }
  void TearDown() override {
    // The order matters: the nodes go first, while their font and driver still exist, then the
    // font with its sprite bank, and last the device, which owns the scene manager and the GUI
    // environment.
    smgr->clear();
    font->drop();
    device->drop();
  }
  // Builds a node with upper colour (1, 2, 3), lower colour (4, 5, 6) and id 77, values that later
  // tests compare against.
  C3DText* make(const wchar_t* text, irr::core::dimension2df size = {0.1f, 0.2f}) {
    auto* node = new C3DText(smgr, nullptr, font, text, SColor(255, 1, 2, 3), SColor(255, 4, 5, 6), size, 77);
    // The scene holds the node from here on, so the returned pointer stays valid until the node is
    // removed or TearDown clears the scene.
    node->drop();
    return node;
  }
  // Finds a glyph's corner through its symbol entry, because glyphs are spread over one buffer per
  // texture. Corners run 0 lower right, 1 upper right, 2 upper left, 3 lower left. For 'C' in
  // "AB?C" firstVert is 4, so corner 2 is vertex 6 of buffer 0.
  const irr::video::S3DVertex& vertex(C3DText* node, size_t symbol, int corner) {
    const C3DText::Symbol& s = node->symbols()[symbol];
    auto* b = static_cast<irr::scene::SMeshBuffer*>(node->getMesh()->getMeshBuffer(static_cast<irr::u32>(s.bufNo)));
    return b->Vertices[s.firstVert + static_cast<irr::u32>(corner)];
  }
  irr::IrrlichtDevice* device = nullptr;
  irr::scene::ISceneManager* smgr = nullptr;
  SmallFont* font = nullptr;
};

// Each break character ends a line by itself, so "\r\n" leaves an empty line between its two
// halves, and a break at the end adds an empty last line. Empty text still counts as one line.
TEST(TextLines, BreakAtEveryLineFeedAndCarriageReturn) {
  const struct {
    const wchar_t* text;
    std::vector<std::wstring> lines;
  } cases[] = {
      {L"", {L""}},
      {L"AB", {L"AB"}},
      {L"A\nBC", {L"A", L"BC"}},
      {L"A\rB", {L"A", L"B"}},
      {L"A\r\nB", {L"A", L"", L"B"}},
      {L"A\n", {L"A", L""}},
  };
  for (const auto& c : cases) EXPECT_EQ(splitTextLines(c.text), c.lines) << std::wstring(c.text).size();
}

TEST(TextLines, CellsCentreEachLineAndTheBlock) {
  // Three lines of height 0.2: the block spans y = -0.3 .. 0.3.
  const struct {
    int column, length, line;
    GlyphCell cell;
  } cases[] = {
      {0, 1, 0, {-0.05f, 0.05f, 0.1f, 0.3f}},
      {0, 2, 1, {-0.1f, 0.0f, -0.1f, 0.1f}},
      {1, 2, 1, {0.0f, 0.1f, -0.1f, 0.1f}},
      {4, 5, 2, {0.15f, 0.25f, -0.3f, -0.1f}},
  };
  for (const auto& c : cases) {
    const GlyphCell g = glyphCell(c.column, c.length, c.line, 3, 0.1f, 0.2f);
    EXPECT_NEAR(g.left, c.cell.left, 1e-6f) << c.column << "/" << c.length;
    EXPECT_NEAR(g.right, c.cell.right, 1e-6f) << c.column << "/" << c.length;
    EXPECT_NEAR(g.bottom, c.cell.bottom, 1e-6f) << c.line;
    EXPECT_NEAR(g.top, c.cell.top, 1e-6f) << c.line;
  }
}

// Symbols are numbered through the text across line breaks: 0 is 'A', 1 is 'B' and 2 is 'C'. The
// line feed gets no entry.
TEST_F(TextNodeTest, TwoLinesPutTheShortOneCentredOverTheLongOne) {
  C3DText* node = make(L"A\nBC");
  ASSERT_NE(node->getMesh(), nullptr);
  ASSERT_EQ(node->symbols().size(), 3u);
  // 'A': one cell centred on x = 0 in the upper line (y 0 .. 0.2).
  EXPECT_NEAR(vertex(node, 0, 0).Pos.X, 0.05f, 1e-6f);
  EXPECT_NEAR(vertex(node, 0, 2).Pos.X, -0.05f, 1e-6f);
  EXPECT_NEAR(vertex(node, 0, 0).Pos.Y, 0.0f, 1e-6f);
  EXPECT_NEAR(vertex(node, 0, 1).Pos.Y, 0.2f, 1e-6f);
  // "BC": two cells either side of x = 0 in the lower line (y -0.2 .. 0).
  EXPECT_NEAR(vertex(node, 1, 2).Pos.X, -0.1f, 1e-6f);
  EXPECT_NEAR(vertex(node, 1, 0).Pos.X, 0.0f, 1e-6f);
  EXPECT_NEAR(vertex(node, 2, 0).Pos.X, 0.1f, 1e-6f);
  EXPECT_NEAR(vertex(node, 2, 3).Pos.Y, -0.2f, 1e-6f);
  EXPECT_NEAR(vertex(node, 2, 1).Pos.Y, 0.0f, 1e-6f);
  // The text is a flat sheet at z = 0 whose normals point towards negative z.
  for (size_t s = 0; s < 3; ++s)
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(vertex(node, s, k).Pos.Z, 0.0f);
      EXPECT_EQ(vertex(node, s, k).Normal, vector3df(0, 0, -1));
    }
}

TEST_F(TextNodeTest, GlyphsGoToTheBufferOfTheirTextureWithTheirSpriteCoordinates) {
  C3DText* node = make(L"AB?C");  // '?' is not in the font: its cell stays empty
  irr::scene::IMesh* mesh = node->getMesh();
  // One buffer per texture of the font, in the bank's order, so buffer 1 holds the glyphs of the
  // 64 x 64 texture.
  ASSERT_EQ(mesh->getMeshBufferCount(), 2u);
  // Four characters but three symbols: the missing '?' adds no entry, so index 2 is 'C', although
  // its cell is still the fourth.
  ASSERT_EQ(node->symbols().size(), 3u);
  EXPECT_EQ(node->symbols()[0].bufNo, 0);
  EXPECT_EQ(node->symbols()[1].bufNo, 1);
  EXPECT_EQ(node->symbols()[2].bufNo, 0);
  EXPECT_EQ(node->symbols()[2].firstVert, 4u) << "'C' follows 'A' in buffer 0";
  // A glyph takes four vertices and six indices, so the second one in a buffer starts at vertex 4
  // and index 6.
  EXPECT_EQ(node->symbols()[2].firstInd, 6u);
  EXPECT_EQ(mesh->getMeshBuffer(0)->getVertexCount(), 8u);
  EXPECT_EQ(mesh->getMeshBuffer(1)->getVertexCount(), 4u);
  // 'C' is the fourth cell of four: x from 0.1 to 0.2.
  EXPECT_NEAR(vertex(node, 2, 0).Pos.X, 0.2f, 1e-6f);
  EXPECT_NEAR(vertex(node, 2, 2).Pos.X, 0.1f, 1e-6f);
  // 'A' (10,20)-(18,36) on 256 x 128: half a pixel beyond the box on each side.
  const struct {
    int corner;
    float u, v;
  } a[] = {{0, 18.5f / 256, 36.5f / 128}, {1, 18.5f / 256, 19.5f / 128}, {2, 9.5f / 256, 19.5f / 128},
           {3, 9.5f / 256, 36.5f / 128}};
  // Corner 0 is the lower right one: u = (18 + 0.5) / 256 and v = (36 + 0.5) / 128. Texture v
  // grows downwards, so the lower corners take the larger v.
  for (const auto& c : a) {
    EXPECT_FLOAT_EQ(vertex(node, 0, c.corner).TCoords.X, c.u) << c.corner;
    EXPECT_FLOAT_EQ(vertex(node, 0, c.corner).TCoords.Y, c.v) << c.corner;
  }
  EXPECT_FLOAT_EQ(vertex(node, 1, 0).TCoords.X, 8.5f / 64);
  // The box of 'B' starts at row 0, so the half pixel takes v below zero; the coordinate is not
  // clamped.
  EXPECT_FLOAT_EQ(vertex(node, 1, 2).TCoords.Y, -0.5f / 64);
  // Indices 0, 2, 1, 0, 3, 2 from each glyph's first vertex.
  const irr::u16* idx = mesh->getMeshBuffer(0)->getIndices();
  // The second six are the first six plus 4, the first vertex of 'C'.
  const irr::u16 expected[] = {0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(idx[i], expected[i]) << i;
  // Laying out again empties the buffers first.
  node->setText(L"B");
  // Read through the mesh pointer fetched before setText, so a new layout has to refill the same
  // mesh and not replace it. Buffer 0 stays in place with no vertices, since 'B' uses the other
  // texture.
  EXPECT_EQ(mesh->getMeshBuffer(0)->getVertexCount(), 0u);
  EXPECT_EQ(mesh->getMeshBuffer(1)->getIndexCount(), 6u);
  EXPECT_EQ(node->getText(), L"B");
}

TEST_F(TextNodeTest, ColoursGoToTheUpperAndLowerVertices) {
  C3DText* node = make(L"AB");
  const SColor top(255, 1, 2, 3), bottom(255, 4, 5, 6);
  // Corners 1 and 2 are the upper ones and take the first colour; 0 and 3 take the second. 'A' and
  // 'B' lie in different buffers, so both buffers have to be recoloured.
  auto check = [&](SColor t, SColor b, const char* what) {
    for (size_t s = 0; s < 2; ++s) {
      EXPECT_EQ(vertex(node, s, 0).Color, b) << what;
      EXPECT_EQ(vertex(node, s, 1).Color, t) << what;
      EXPECT_EQ(vertex(node, s, 2).Color, t) << what;
      EXPECT_EQ(vertex(node, s, 3).Color, b) << what;
    }
  };
  check(top, bottom, "as made");
  const SColor red(255, 255, 0, 0), blue(128, 0, 0, 255);
  node->setColor(red, blue);
  check(red, blue, "setColor");
  SColor gotTop, gotBottom;
  node->getColor(gotTop, gotBottom);
  EXPECT_EQ(gotTop, red);
  EXPECT_EQ(gotBottom, blue);
  const SColor green(255, 0, 255, 0);
  // Unlike setColor, this recolours the existing vertices without touching the stored pair, so the
  // green lasts until the next setText.
  node->setTextColor(green);
  check(green, green, "setTextColor");
  node->getColor(gotTop, gotBottom);
  EXPECT_EQ(gotTop, red) << "the stored colours stay";
  node->setText(L"AB");
  check(red, blue, "a new layout uses the stored colours");
}

TEST_F(TextNodeTest, MaterialsSizeBoxAndType) {
  C3DText* node = make(L"A", {0.0f, 0.0f});
  EXPECT_EQ(node->getSize(), irr::core::dimension2df(1.0f, 1.0f)) << "0 becomes 1";
  // Width and height are replaced separately: the zero width becomes 1 while the height of 0.5 is
  // kept.
  node->setSize({0.0f, 0.5f});
  EXPECT_EQ(node->getSize(), irr::core::dimension2df(1.0f, 0.5f));
  EXPECT_EQ(node->getType(), irr::scene::ESNT_TEXT);
  EXPECT_EQ(node->getID(), 77);
  EXPECT_EQ(node->getBoundingBox(), irr::core::aabbox3df(-1, -1, -1, 1, 1, 1));
  // At width 1 these 24 cells span 24 units, far outside the box of -1 to 1, which still does not
  // grow.
  node->setText(L"AAAAAAAAAAAAAAAAAAAAAAAA");
  EXPECT_EQ(node->getBoundingBox(), irr::core::aabbox3df(-1, -1, -1, 1, 1, 1)) << "never recomputed";
  // There is one material per font texture, and material i carries texture i, in step with the
  // mesh buffers.
  ASSERT_EQ(node->getMaterialCount(), 2u);
  for (irr::u32 i = 0; i < 2; ++i) {
    const irr::video::SMaterial& m = node->getMaterial(i);
    EXPECT_EQ(m.MaterialType, irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL);
    EXPECT_FLOAT_EQ(m.MaterialTypeParam, 1.0f / 255.0f);
    EXPECT_FALSE(m.Lighting);
    EXPECT_FALSE(m.ZWriteEnable);
    EXPECT_FALSE(m.BackfaceCulling);
    EXPECT_EQ(m.ZBuffer, irr::video::ECFN_LESSEQUAL);
    EXPECT_EQ(m.getTexture(0), font->getSpriteBank()->getTexture(i));
  }
  // Compares addresses: both numbers are past the two font materials and have to give the very
  // same object.
  EXPECT_EQ(&node->getMaterial(5), &node->getMaterial(9)) << "out of range: the node's own material";
}

TEST_F(TextNodeTest, AFontThatIsNotABitmapFontDrawsNothing) {
  // The same glyphs, but reported as another kind of font.
  struct OtherFont : SmallFont {
    using SmallFont::SmallFont;
    // The glyphs and the sprite bank are unchanged, so the reported type alone makes the node
    // refuse the font.
    irr::gui::EGUI_FONT_TYPE getType() const override { return irr::gui::EGFT_CUSTOM; }
  };
  auto* other = new OtherFont(device->getGUIEnvironment());
  // The reference from new is kept until the drop below, so the render count can be read after
  // drawAll.
  auto* node = new WatchedText(smgr, nullptr, other, L"AB", SColor(), SColor(), {0.1f, 0.2f});
  EXPECT_EQ(node->getMesh(), nullptr);
  EXPECT_EQ(node->getMaterialCount(), 0u);
  EXPECT_TRUE(node->symbols().empty());
  node->setText(L"CA");
  EXPECT_EQ(node->getText(), L"CA") << "the text is still stored";
  smgr->drawAll();
  EXPECT_EQ(node->renders, 0);
  node->drop();
  other->drop();
  // With no font at all, the same.
  auto* none = new C3DText(smgr, nullptr, nullptr, L"A", SColor(), SColor(), {0.1f, 0.2f});
  EXPECT_EQ(none->getMesh(), nullptr);
  none->drop();
}

TEST_F(TextNodeTest, IsDrawnInTheTransparentPassAndNotTurnedToTheCamera) {
  // The camera looks at the text from an angle, so a node that turned itself to face it would lose
  // the 30 degrees set below.
  smgr->addCameraSceneNode(nullptr, vector3df(3, 2, -5), vector3df(0, 0, 0));
  auto* node = new WatchedText(smgr, nullptr, font, L"AB", SColor(), SColor(), {0.1f, 0.2f});
  node->setRotation(vector3df(0, 30, 0));
  smgr->drawAll();
  EXPECT_EQ(node->renders, 1);
  EXPECT_EQ(node->pass, irr::scene::ESNRP_TRANSPARENT);
  EXPECT_EQ(node->getRotation(), vector3df(0, 30, 0));
  node->setVisible(false);
  smgr->drawAll();
  // The counter runs on over both drawAll calls, so staying at 1 means the second call added
  // nothing.
  EXPECT_EQ(node->renders, 1) << "a hidden node is not drawn";
  node->drop();
}

TEST_F(TextNodeTest, LabelNodesFindTheirParentAndTakeTheirPlace) {
  GraphicsContext context;
  context.sceneManager = smgr;
  context.fonts[FONT_LUCIDA] = font;
  irr::scene::ISceneNode* holder = smgr->addEmptySceneNode(nullptr, 500);
  // The first number, 500, is the id of the parent to search for; 0x01040002 becomes the label's
  // own id.
  C3DText* label = makeLabelNode(context, "AB", 500, FONT_LUCIDA, 0x01040002, vector3df(0, 1, 0),
                                 vector3df(0, 90, 0), vector3df(2, 2, 2));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getParent(), holder);
  EXPECT_EQ(label->getID(), 0x01040002);
  EXPECT_EQ(label->getPosition(), vector3df(0, 1, 0));
  EXPECT_EQ(label->getRotation(), vector3df(0, 90, 0));
  EXPECT_EQ(label->getScale(), vector3df(2, 2, 2));
  EXPECT_EQ(label->getSize(), irr::core::dimension2df(0.1f, 0.2f));
  SColor top, bottom;
  label->getColor(top, bottom);
  EXPECT_EQ(top, SColor(255, 0, 0, 0));
  EXPECT_EQ(bottom, SColor(255, 0, 0, 0));
  // No node with that id: the root. A font number past the table: nothing.
  C3DText* loose = makeLabelNode(context, "A", 12345, FONT_LUCIDA, 1, vector3df(), vector3df(), vector3df(1, 1, 1));
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(loose->getParent(), smgr->getRootSceneNode());
  // FONT_COUNT is the first index past the font table, so this checks the edge of the range.
  EXPECT_EQ(makeLabelNode(context, "A", 500, FONT_COUNT, 1, vector3df(), vector3df(), vector3df(1, 1, 1)), nullptr);
  // High 8-bit characters stay themselves; the text is cut at 1023 characters.
  std::string longText(2000, 'A');
  // Where char is signed, 0xE9 is -23, and widening it directly would give a different wchar_t. It
  // has to pass through unsigned char to arrive as 233.
  longText[0] = static_cast<char>(0xE9);
  C3DText* cut = makeLabelNode(context, longText.c_str(), 500, FONT_LUCIDA, 2, vector3df(), vector3df(),
                               vector3df(1, 1, 1));
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->getText().size(), 1023u);
  EXPECT_EQ(cut->getText()[0], static_cast<wchar_t>(0xE9));
  // Nothing is set in this context, so makeLabelNode has to return null without reaching for a
  // scene.
  GraphicsContext noScene;
  EXPECT_EQ(makeLabelNode(noScene, "A", 0, 0, 1, vector3df(), vector3df(), vector3df(1, 1, 1)), nullptr);
}

}  // namespace
}  // namespace topo::testing
