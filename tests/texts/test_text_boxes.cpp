// The scene side of the text boxes on the NULL driver: one node and one picture per box, the
// picture painted again only when what it shows changes, the selection's yellow border and
// two handles, placing without repainting, and every node and texture gone on removal.
#include <gtest/gtest.h>

#include <irrlicht.h>

#include <functional>
#include <memory>

#include "history/change_texts.h"
#include "model/graphics_context.h"
#include "model/nodes_meshes.h"
#include "texts/text_boxes.h"
#include "texts/text_records.h"

namespace topo::testing {
namespace {

using irr::core::vector3df;

// Handles from unit cubes.
class CubeShapes : public NodeMeshSource {
 public:
  // createCubeMesh hands over a reference that this object owns; the destructor drops it, so the
  // mesh has to outlive every TextBoxes that was given these shapes.
  explicit CubeShapes(irr::scene::ISceneManager* smgr) : cube_(smgr->getGeometryCreator()->createCubeMesh()) {}
  ~CubeShapes() override { cube_->drop(); }
  irr::scene::IMeshSceneNode* makeElementNode(int32_t, int32_t, const vector3df&, const vector3df&,
                                              const vector3df&) const override {
    return nullptr;
  }
  // The same cube answers for every shape number. The caller gets a plain pointer and no extra
  // reference is taken here.
  GlobalShape globalShape(int32_t) const override {
    GlobalShape s;
    s.mesh = cube_;
    return s;
  }

 private:
  irr::scene::IMesh* cube_;
};

// Each test gets a fresh device, scene and empty diagram. Tests change the records in d and then
// check what boxes made of them in the scene graph.
class TextBoxesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device = irr::createDevice(irr::video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    g.device = device;
    g.driver = device->getVideoDriver();
    g.sceneManager = device->getSceneManager();
    shapes = std::make_unique<CubeShapes>(g.sceneManager);
    // The boxes keep working with g and the shapes, so both are filled in before this line.
    boxes = std::make_unique<TextBoxes>(g, shapes.get(), TOPO_DATA_DIR);
  }
  // The order matters: the boxes go first, while the shapes and the scene they use still exist,
  // and the device last, because the scene manager and driver end with it.
  void TearDown() override {
    boxes.reset();
    shapes.reset();
    device->drop();
  }
  // Irrlicht ids are signed, hence the cast. A null result means that no node in the scene carries
  // the id, which the tests use to prove a removal.
  irr::scene::ISceneNode* byId(uint32_t id) { return g.sceneManager->getSceneNodeFromId(static_cast<irr::s32>(id)); }
  // The border is mesh buffer 1, and its first vertex stands for the whole border. An empty buffer
  // gives colour 0, fully transparent black, which equals none of the colours expected below.
  irr::video::SColor borderColour(int32_t slot) {
    return boxes->node(slot)->getMesh()->getMeshBuffer(1)->getVertexCount() > 0
               ? static_cast<irr::scene::SMeshBuffer*>(boxes->node(slot)->getMesh()->getMeshBuffer(1))->Vertices[0].Color
               : irr::video::SColor(0);
  }

  irr::IrrlichtDevice* device = nullptr;
  GraphicsContext g;
  std::unique_ptr<CubeShapes> shapes;
  std::unique_ptr<TextBoxes> boxes;
  Diagram d;
};

TEST_F(TextBoxesTest, EachBoxHasItsNodeAndPictureAndIsPaintedOncePerChangeOfWhatItShows) {
  const int32_t a = addTextElement(d, vector3df(1, 0, 2), "one");
  const int32_t b = addTextElement(d, vector3df(4, 0, 2), "two\nlines");
  boxes->buildAll(d);
  ASSERT_NE(boxes->node(a), nullptr);
  EXPECT_EQ(byId(textNodeId(b)), boxes->node(b));
  EXPECT_EQ(boxes->node(a)->getPosition(), vector3df(1, 0, 2));
  // With a shared texture, repainting one box would change the other as well.
  EXPECT_NE(boxes->texture(a), boxes->texture(b));
  EXPECT_EQ(boxes->texture(a)->getName().getPath().subString(0, 12), "_kjashdajkrr");
  EXPECT_EQ(boxes->area(b).height, 14 + 22);
  EXPECT_EQ(boxes->paintCount(), 2);
  EXPECT_EQ(boxes->node(a)->getMaterial(0).getTexture(0), boxes->texture(a));
  EXPECT_FALSE(boxes->node(a)->getMaterial(0).Lighting);
  EXPECT_FALSE(boxes->node(a)->getMaterial(1).Lighting);
  EXPECT_NE(boxes->node(a)->getTriangleSelector(), nullptr) << "a click picks the box";

  // Moving, turning, a new shape or size: the picture stays as painted.
  const struct {
    const char* what;
    std::function<void()> change;
    // How many paintings this one change may cause, not a running total.
    int paints;
  } cases[] = {
      {"move", [&] { moveTextTo(d, a, vector3df(9, 1, 9), boxes.get()); }, 0},
      {"turn", [&] { turnText(d, a, vector3df(10, 45, 0), boxes.get()); }, 0},
      {"shape and size",
       [&] {
         usedText(d, a)->shape = TextCube;
         setTextFontSize(*usedText(d, a), 3.0f);
         // The lines above write the record directly, so the scene learns of it only through this
         // call. The mesh has to be rebuilt but the picture kept.
         boxes->textChanged(d, a);
       },
       0},
      {"the same text again", [&] { changeTextString(d, a, std::string("one"), boxes.get()); }, 0},
      {"a new text", [&] { changeTextString(d, a, std::string("three"), boxes.get()); }, 1},
      {"a colour", [&] {
         usedText(d, a)->background[0] = 10;
         boxes->textChanged(d, a);
       }, 1},
      {"the alignment", [&] {
         usedText(d, a)->alignment = TextRight;
         boxes->textChanged(d, a);
       }, 1},
  };
  for (const auto& c : cases) {
    // The cases run in order on the same box and build on each other: "the same text again" costs
    // nothing only because the text is still "one" at that point.
    const int before = boxes->paintCount();
    c.change();
    EXPECT_EQ(boxes->paintCount() - before, c.paints) << c.what;
  }
  EXPECT_EQ(boxes->node(a)->getPosition(), vector3df(9, 1, 9));
  EXPECT_EQ(boxes->node(a)->getRotation(), vector3df(10, 45, 0));
  // With font size 3 the width is 3 * 4 * 64 / 512 = 1.5. The cube is centred on its origin, so
  // its far face lies at half of that, 0.75.
  EXPECT_NEAR(boxes->node(a)->getMesh()->getBoundingBox().MaxEdge.Z, 3.0f * 4 * 64 / 512 / 2, 1e-4f)
      << "a cube as deep as wide";
}

TEST_F(TextBoxesTest, ASelectedBoxHasAYellowBorderAndTwoHandles) {
  const int32_t a = addTextElement(d, vector3df(), "hello");
  // Set before buildAll, so the first mesh already carries this blue; red and green stay at 0.
  usedText(d, a)->borderColour[2] = 200;
  boxes->buildAll(d);
  EXPECT_EQ(borderColour(a), irr::video::SColor(255, 0, 0, 200));
  EXPECT_EQ(byId(textTiltHandleId(a)), nullptr);
  const int paints = boxes->paintCount();
  usedText(d, a)->selected = 1;
  // The flag alone changes nothing on screen: this call compares the records with the scene and
  // adds or removes the yellow border and the handles.
  boxes->syncSelection(d);
  EXPECT_TRUE(boxes->selectedLook(a));
  EXPECT_EQ(borderColour(a), irr::video::SColor(0xFFFFFF00));
  irr::scene::ISceneNode* tilt = byId(textTiltHandleId(a));
  irr::scene::ISceneNode* turn = byId(textTurnHandleId(a));
  ASSERT_NE(tilt, nullptr);
  ASSERT_NE(turn, nullptr);
  // As children of the box's node the handles move and turn with it, and the positions checked
  // below are in the box's own frame.
  EXPECT_EQ(tilt->getParent(), boxes->node(a));
  const irr::core::aabbox3df box = boxes->node(a)->getMesh()->getBoundingBox();
  EXPECT_NEAR(tilt->getPosition().Z, box.MinEdge.Z - 0.1f, 1e-5f);
  EXPECT_NEAR(turn->getPosition().X, box.MaxEdge.X + 0.1f, 1e-5f);
  EXPECT_NEAR(turn->getPosition().Y, (box.MinEdge.Y + box.MaxEdge.Y) / 2, 1e-5f);
  // Tilted by 30 degrees: the tilting handle turns back by as much, staying upright.
  turnText(d, a, vector3df(30, 0, 0), boxes.get());
  // This reads the pointer fetched before the turn, so turning has to adjust the existing handle
  // node rather than replace it.
  EXPECT_EQ(tilt->getRotation(), vector3df(-30, 0, 0));
  EXPECT_EQ(boxes->paintCount(), paints) << "selecting repaints nothing";
  usedText(d, a)->selected = 0;
  boxes->syncSelection(d);
  EXPECT_EQ(byId(textTiltHandleId(a)), nullptr);
  // The record's own blue returns, so the yellow was only a look and was never written to the
  // record.
  EXPECT_EQ(borderColour(a), irr::video::SColor(255, 0, 0, 200));
}

TEST_F(TextBoxesTest, RemovedBoxesTakeTheirNodesAndTexturesWithThem) {
  const int32_t a = addTextElement(d, vector3df(), "x");
  addTextElement(d, vector3df(), "y");
  boxes->buildAll(d);
  // Only differences from this count are checked, so textures the driver may hold for other
  // reasons do not matter.
  const irr::u32 textures = g.driver->getTextureCount();
  ASSERT_TRUE(deleteTextElement(d, a, boxes.get()));
  EXPECT_EQ(byId(textNodeId(a)), nullptr);
  EXPECT_EQ(g.driver->getTextureCount(), textures - 1);
  // This needs no diagram: the record of "y" stays in d while its node and texture go.
  boxes->removeAll();
  EXPECT_EQ(g.driver->getTextureCount(), textures - 2);
  EXPECT_EQ(g.sceneManager->getRootSceneNode()->getChildren().size(), 0u);
  // A record read from a damaged file: shape 200, size 0 and a huge border still make a box.
  TextElement odd;
  odd.shape = 200;
  odd.fontSize = 0.0f;
  odd.borderWidth = 1e30f;
  odd.textColour[0] = -5;
  // The record goes straight into slot 5 without telling the scene, so the textChanged call that
  // follows has to build a node where there was none.
  ASSERT_TRUE(putTextElement(d, 5, odd));
  boxes->textChanged(d, 5);
  ASSERT_NE(boxes->node(5), nullptr);
  const irr::core::aabbox3df box = boxes->node(5)->getMesh()->getBoundingBox();
  EXPECT_LT(box.getExtent().X, 1.0f) << "drawn at the smallest size with a thin border";
}

}  // namespace
}  // namespace topo::testing
