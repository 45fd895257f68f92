// Connector segments and handles drawn by their cell from merged buffers, under OpenGL on a private
// X server: the picture must be the one the engine draws from the same nodes one by one, before
// and after the nodes are moved, dressed, selected or hidden.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "model/nodes_cells.h"
#include "model/object_ids.h"
#include "scene/frame_capture.h"
#include "tests/scene/gl_pictures.h"

using namespace topo;
using V = irr::core::vector3df;

namespace {

using topo::testing::differingPixels;
using topo::testing::Picture;

const irr::video::SColor kBackground(255, 60, 60, 60);

int coloured(irr::video::IImage* a) {
  const auto size = a->getDimension();
  int n = 0;
  for (irr::u32 y = 0; y < size.Height; ++y)
    for (irr::u32 x = 0; x < size.Width; ++x) n += a->getPixel(x, y) != kBackground ? 1 : 0;
  return n;
}

void dress(irr::scene::ISceneNode* node, irr::video::SColor colour) {
  for (irr::u32 i = 0; i < node->getMaterialCount(); ++i) {
    irr::video::SMaterial& m = node->getMaterial(i);
    m.AmbientColor = colour;
    m.DiffuseColor = colour;
    m.ColorMaterial = irr::video::ECM_NONE;
    m.NormalizeNormals = true;
    m.Shininess = 0.0f;
  }
}

class CellBuffersPicture : public ::testing::Test {
 protected:
  // One window for all the cases: a second OpenGL device right after the first one ended is not
  // always granted by the X server.
  static void SetUpTestSuite() {
    irr::SIrrlichtCreationParameters params;
    params.DriverType = irr::video::EDT_OPENGL;
    params.WindowSize = {320, 240};
    params.LoggingLevel = irr::ELL_NONE;
    device = irr::createDeviceEx(params);
  }
  static void TearDownTestSuite() {
    if (device) device->drop();
    device = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(device, nullptr) << "no OpenGL device";
    driver = device->getVideoDriver();
    smgr = device->getSceneManager();
    smgr->clear();
    smgr->addCameraSceneNode(nullptr, V(0, 3.5f, -4.5f), V(0, 0, 0));
    irr::scene::ILightSceneNode* light = smgr->addLightSceneNode(nullptr, V(-3, 6, -4), {0.7f, 0.7f, 0.7f, 1}, 60.0f);
    light->getLightData().SpecularColor = irr::video::SColorf(0, 0, 0, 1);
    smgr->setAmbientLight(irr::video::SColorf(0.2f, 0.2f, 0.2f));
    // A small mesh (merged by the cell) and a larger one (drawn node by node).
    bar = smgr->getGeometryCreator()->createCylinderMesh(0.5f, 1.0f, 4, irr::video::SColor(255, 255, 255, 255));
    round = smgr->getGeometryCreator()->createCylinderMesh(0.5f, 1.0f, 16, irr::video::SColor(255, 255, 255, 255));
    if (!(lookTexture = driver->getTexture("selection-look"))) {
      irr::video::IImage* look = driver->createImage(irr::video::ECF_A8R8G8B8, {8, 8});
      look->fill(irr::video::SColor(255, 40, 220, 255));
      lookTexture = driver->addTexture("selection-look", look);
      look->drop();
    }
    cell = new NodeCell(smgr->getRootSceneNode(), smgr);
    cell->drop();
    reference = smgr->addEmptySceneNode();
  }
  void TearDown() override {
    if (cell) cell->releaseBuffers();
    if (smgr) smgr->clear();
    if (bar) bar->drop();
    if (round) round->drop();
  }

  // The same node made twice: in the cell, and as an ordinary node below `reference`.
  struct Pair {
    irr::scene::IMeshSceneNode* inCell = nullptr;
    irr::scene::IMeshSceneNode* plain = nullptr;
    void each(const std::function<void(irr::scene::IMeshSceneNode*)>& f) const {
      f(inCell);
      f(plain);
    }
  };
  Pair segment(int32_t i, const V& at, const V& rotation, const V& scale, irr::video::SColor colour,
               bool large = false) {
    Pair p;
    irr::scene::IMesh* mesh = large ? round : bar;
    p.inCell = smgr->addMeshSceneNode(mesh, cell, static_cast<irr::s32>(segmentId(3, i)), at, rotation, scale);
    p.plain = smgr->addMeshSceneNode(mesh, reference, -1, at, rotation, scale);
    p.each([&](irr::scene::IMeshSceneNode* n) { dress(n, colour); });
    cell->placed(p.inCell);
    return p;
  }
  Pair handle(int32_t i, const V& at) {
    Pair p;
    p.inCell = smgr->addCubeSceneNode(0.3f, cell, static_cast<irr::s32>(bendHandleId(3, i)), at);
    p.plain = smgr->addCubeSceneNode(0.3f, reference, -1, at);
    p.each([](irr::scene::IMeshSceneNode* n) { n->getMaterial(0).AmbientColor = irr::video::SColor(0xFF202020); });
    cell->placed(p.inCell);
    return p;
  }

  void draw(Picture& out) {
    driver->beginScene(true, true, kBackground);
    smgr->drawAll();
    out.image = captureBackBuffer(driver);
    driver->endScene();
  }
  // The cell's picture and the plain nodes' picture.
  void drawBoth(Picture& byCell, Picture& byNodes) {
    cell->setVisible(true);
    reference->setVisible(false);
    draw(byCell);
    cell->setVisible(false);
    reference->setVisible(true);
    draw(byNodes);
    cell->setVisible(true);
    reference->setVisible(false);
  }

  static irr::IrrlichtDevice* device;
  irr::video::IVideoDriver* driver = nullptr;
  irr::scene::ISceneManager* smgr = nullptr;
  irr::scene::IMesh* bar = nullptr;
  irr::scene::IMesh* round = nullptr;
  irr::video::ITexture* lookTexture = nullptr;
  NodeCell* cell = nullptr;
  irr::scene::ISceneNode* reference = nullptr;
};

irr::IrrlichtDevice* CellBuffersPicture::device = nullptr;

TEST_F(CellBuffersPicture, MergedSegmentsLookAsTheNodesDrawnOneByOne) {
  const irr::video::SColor red(255, 160, 30, 30), blue(255, 30, 50, 160), green(255, 30, 140, 50);
  // Turned and stretched unevenly (the normals must be turned and made unit length as the
  // driver would), two of one colour, a handle cube, a see-through one and a hidden one.
  Pair a = segment(0, V(-1.5f, 0, 0), V(0, 0, 90), V(0.6f, 3.0f, 0.6f), red);
  Pair b = segment(1, V(1.0f, 0.5f, 0.5f), V(30, 45, 60), V(0.9f, 2.0f, 0.45f), red, /*large=*/true);
  Pair c = segment(2, V(0, -0.5f, 1.5f), V(90, 0, 0), V(0.75f, 2.5f, 0.75f), blue);
  Pair h = handle(0, V(0.5f, 1.2f, -1.0f));
  Pair glass = segment(3, V(-0.5f, 1.0f, -1.5f), V(0, 30, 90), V(0.9f, 1.5f, 0.9f), green);
  glass.each([](irr::scene::IMeshSceneNode* n) { n->getMaterial(0).MaterialType = irr::video::EMT_TRANSPARENT_ADD_COLOR; });
  Pair hidden = segment(4, V(0, 0, 0), V(0, 0, 0), V(1, 1, 1), green);
  hidden.each([](irr::scene::IMeshSceneNode* n) { n->setVisible(false); });
  cell->placed(hidden.inCell);

  ASSERT_LE(bar->getMeshBuffer(0)->getVertexCount(), 48u);
  ASSERT_GT(round->getMeshBuffer(0)->getVertexCount(), 48u);
  Picture byCell, byNodes;
  drawBoth(byCell, byNodes);
  ASSERT_TRUE(byCell.image && byNodes.image);
  EXPECT_GT(coloured(byNodes.image), 3000);  // the scene is there to compare
  EXPECT_LE(differingPixels(byCell.image, byNodes.image), 12);
  const NodeCell::BufferCounts counts = cell->bufferCounts();
  EXPECT_EQ(counts.merged, 3u);  // a, c and the handle
  EXPECT_EQ(counts.single, 2u);  // the larger b and the see-through segment
  EXPECT_EQ(counts.buffers, 3u);  // a's red, c's blue and the handle's look

  // Moved, dressed in another colour, given the selection look, a handle hidden: the cell is
  // told, and draws what the nodes now show.
  a.each([](irr::scene::IMeshSceneNode* n) { n->setPosition(V(-2.0f, 0.8f, 0.3f)); });
  b.each([&](irr::scene::IMeshSceneNode* n) { dress(n, green); });
  c.each([&](irr::scene::IMeshSceneNode* n) {
    n->getMaterial(0).setTexture(1, lookTexture);
    n->getMaterial(0).MaterialType = irr::video::EMT_LIGHTMAP;
  });
  h.each([](irr::scene::IMeshSceneNode* n) { n->setVisible(false); });
  for (const Pair* p : {&a, &b, &c, &h}) cell->placed(p->inCell);
  Picture changedByCell, changedByNodes;
  drawBoth(changedByCell, changedByNodes);
  EXPECT_GT(differingPixels(byNodes.image, changedByNodes.image), 500);  // the change shows
  EXPECT_LE(differingPixels(changedByCell.image, changedByNodes.image), 12);
  EXPECT_EQ(cell->bufferCounts().merged, 2u);

  // Shown again, and two segments taken away without a word to the cell: they go from the picture.
  h.each([](irr::scene::IMeshSceneNode* n) { n->setVisible(true); });
  cell->placed(h.inCell);
  for (const Pair* p : {&a, &b}) {
    p->inCell->remove();
    p->plain->remove();
  }
  Picture afterByCell, afterByNodes;
  drawBoth(afterByCell, afterByNodes);
  EXPECT_LE(differingPixels(afterByCell.image, afterByNodes.image), 12);
  EXPECT_EQ(cell->bufferCounts().merged, 2u);
  EXPECT_EQ(cell->bufferCounts().single, 1u);
}

TEST_F(CellBuffersPicture, ManySegmentsFillSeveralBuffersOfOneLook) {
  // Small bars: a few thousand fill one buffer's 65,535 points.
  const irr::video::SColor grey(255, 150, 150, 150);
  std::vector<Pair> bars;
  for (int i = 0; i < 4000; ++i) {
    const float x = -3.0f + 6.0f * static_cast<float>(i % 80) / 79.0f;
    const float z = -2.0f + 4.0f * static_cast<float>(i / 80) / 49.0f;
    bars.push_back(segment(i % 17, V(x, 0, z), V(0, static_cast<float>(i % 90), 90), V(0.09f, 0.1f, 0.09f), grey));
  }
  Picture byCell, byNodes;
  drawBoth(byCell, byNodes);
  EXPECT_GT(coloured(byNodes.image), 3000);
  EXPECT_LE(differingPixels(byCell.image, byNodes.image), 30);
  const NodeCell::BufferCounts counts = cell->bufferCounts();
  EXPECT_EQ(counts.merged, 4000u);
  // Whole bars to a buffer, as many as its 16-bit indices can reach.
  const irr::u32 perBuffer = 65535u / bar->getMeshBuffer(0)->getVertexCount();
  ASSERT_LT(perBuffer, 4000u);
  EXPECT_EQ(counts.buffers, (4000u + perBuffer - 1) / perBuffer);
}

// Segments thinner than a pixel all over their cell are drawn as one-pixel lines along their
// middles (seen from afar the engine's meshes fall between the pixels); once they are thicker,
// as their meshes again.
TEST_F(CellBuffersPicture, SegmentsThinnerThanAPixelAreDrawnAsLines) {
  irr::scene::ICameraSceneNode* camera = smgr->getActiveCamera();
  ASSERT_NE(camera, nullptr);
  const irr::video::SColor red(255, 160, 30, 30);
  // 40 units long across the view, 0.02 thick.
  segment(0, V(0, 0, 0), V(0, 0, 90), V(0.02f, 40.0f, 0.02f), red, /*large=*/true);
  const auto rowsOf = [](irr::video::IImage* image, int& first, int& last) {
    first = 1 << 30;
    last = -1;
    int n = 0;
    const auto size = image->getDimension();
    for (irr::u32 y = 0; y < size.Height; ++y)
      for (irr::u32 x = 0; x < size.Width; ++x)
        if (image->getPixel(x, y) != kBackground) {
          first = std::min(first, static_cast<int>(y));
          last = std::max(last, static_cast<int>(y));
          ++n;
        }
    return n;
  };
  // From 60 units away: the segment is some 110 pixels long and a twentieth of a pixel thick.
  camera->setPosition(V(0, 0, -60));
  camera->setTarget(V(0, 0, 0));
  Picture farByCell, farByNodes;
  drawBoth(farByCell, farByNodes);
  int first = 0, last = 0;
  EXPECT_GE(rowsOf(farByCell.image, first, last), 100);
  EXPECT_GE(first, 118);  // the middle row of 240, give or take a pixel
  EXPECT_LE(last, 121);
  // From 3 units away it is a pixel thick and more: the mesh, as the engine draws it.
  camera->setPosition(V(0, 0, -3));
  Picture nearByCell, nearByNodes;
  drawBoth(nearByCell, nearByNodes);
  EXPECT_GT(rowsOf(nearByNodes.image, first, last), 300);
  EXPECT_LE(differingPixels(nearByCell.image, nearByNodes.image), 12);
}

}  // namespace
