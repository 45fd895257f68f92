// Picking over a rectangle of the screen (the rubber band) must find exactly what a pick at each
// of its sample points finds: same objects, same code for each, in the order a scan of the points
// row by row meets them. Checked against those picks on a small scene where objects hide each
// other, under a perspective and an orthographic camera, for bands of many shapes; and on a floor
// of 10,000 elements and 10,000 connectors, where the band passes over the cells of nodes that do
// not show in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/diagram_connectors.h"
#include "model/diagram_elements.h"
#include "model/object_ids.h"
#include "model/pick.h"
#include "model/pick_band.h"
#include "tests/model/test_nodes_fixture.h"

namespace topo::testing {
namespace {

const Rgb kGrey{90, 90, 90};

// What the rubber band takes: any part of an element (as the element) and bend points.
uint32_t bandKey(int32_t code) {
  if (code <= PickFloor) return 0;
  const uint32_t id = static_cast<uint32_t>(code);
  if (objectType(id) == 0x01) return elementId(objectSlot(id));
  return isBendHandleId(id) ? id : 0;
}

class BandTest : public NodesTest {
 protected:
  void SetUp() override {
    NodesTest::SetUp();
    context.camera = context.sceneManager->addCameraSceneNode(nullptr, V(4, 9, -12), V(0, 0, 0), 10);
    irr::scene::IMesh* plane = context.sceneManager->getGeometryCreator()->createPlaneMesh(
        irr::core::dimension2df(10, 10), irr::core::dimension2du(20, 20));
    irr::scene::IMeshSceneNode* floor = context.sceneManager->addMeshSceneNode(plane, nullptr, PickFloor);
    irr::scene::ITriangleSelector* selector = context.sceneManager->createTriangleSelector(plane, floor);
    floor->setTriangleSelector(selector);
    selector->drop();
    plane->drop();
  }

  // Elements in rows along the view, so the front ones hide parts (or all) of those behind; a
  // small one wholly behind a big one; one of another group in front of an element of the active
  // group; a selected element whose handles show; a connector between two of them with bend
  // points in the air, near enough to the camera to cover a few sample points.
  void buildScene() {
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 4; ++col)
        addElement(d, V(col * 2.2f - 3.3f, 0, row * 2.5f - 2), V(0, col * 20.0f, 0), V(0.6f, 0.5f + row * 0.3f, 0.6f),
                   kGrey, kBox, &meshes, nodes.get());
    hidden = addElement(d, V(1.1f, 0, 6.5f), V(), V(0.2f, 0.2f, 0.2f), kGrey, kBox, &meshes, nodes.get());
    big = addElement(d, V(1.1f, 0, 4.5f), V(), V(1.5f, 2.0f, 0.5f), kGrey, kBox, &meshes, nodes.get());
    other = addElement(d, V(-3.3f, 0, -4.0f), V(), V(0.8f, 1.0f, 0.3f), kGrey, kBox, &meshes, nodes.get());
    ASSERT_TRUE(setElementGroup(d, other, 2, nodes.get()));
    ASSERT_TRUE(setElementSelected(d, 5, true, nodes.get()));
    connector = addConnector(d, 0, -1, 11, -1, 0, kGrey, 0.02f, V(), V(), nodes.get());
    ASSERT_GE(connector, 0);
    ASSERT_GE(insertPoint(d, connector, 0, V(2.8f, 6.2f, -7.8f), nodes.get()), 0);
    ASSERT_GE(insertPoint(d, connector, 1, V(3.6f, 6.6f, -8.4f), nodes.get()), 0);
    frame();
  }

  void frame() { context.sceneManager->drawAll(); }

  // The picks at every sample point, in rows: the first code of each object, in the order met.
  std::vector<int32_t> everyPoint(const irr::core::recti& band, int step) {
    const int x0 = std::min(band.UpperLeftCorner.X, band.LowerRightCorner.X);
    const int x1 = std::max(band.UpperLeftCorner.X, band.LowerRightCorner.X);
    const int y0 = std::min(band.UpperLeftCorner.Y, band.LowerRightCorner.Y);
    const int y1 = std::max(band.UpperLeftCorner.Y, band.LowerRightCorner.Y);
    std::vector<int32_t> codes;
    std::vector<uint32_t> keys;
    for (int y = y0; y <= y1; y += step)
      for (int x = x0; x <= x1; x += step) {
        const int32_t code = pickFiltered(context, d, irr::core::position2di(x, y)).code;
        const uint32_t key = bandKey(code);
        if (key == 0 || std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
        keys.push_back(key);
        codes.push_back(code);
      }
    return codes;
  }

  std::vector<int32_t> banded(const irr::core::recti& band, int step = 4, size_t limit = 0) {
    return pickBand(context, d, ScreenBand{band, step}, bandKey, limit).codes;
  }

  bool has(const std::vector<int32_t>& codes, uint32_t key) {
    for (int32_t c : codes)
      if (bandKey(c) == key) return true;
    return false;
  }

  void expectSameAsEveryPoint(const char* view, int least = 20) {
    const struct {
      irr::core::recti band;
      int step;
    } bands[] = {
        {{0, 0, 799, 599}, 4},      // the whole view
        {{250, 180, 560, 420}, 4},  // the middle
        {{250, 180, 560, 420}, 3},  // another grid
        {{560, 420, 250, 180}, 4},  // drawn from the lower right
        {{401, 0, 403, 599}, 4},    // one column of points
        {{0, 300, 799, 300}, 4},    // one row
        {{377, 311, 377, 311}, 4},  // a single point
        {{-50, -50, 120, 90}, 4},   // reaching off the screen
    };
    int found = 0;
    for (const auto& b : bands) {
      const std::vector<int32_t> expected = everyPoint(b.band, b.step);
      EXPECT_EQ(banded(b.band, b.step), expected)
          << view << ": band " << b.band.UpperLeftCorner.X << "," << b.band.UpperLeftCorner.Y << " to "
          << b.band.LowerRightCorner.X << "," << b.band.LowerRightCorner.Y << " step " << b.step;
      found += static_cast<int>(expected.size());
      // Asked for the first few only: exactly the first few of all.
      for (size_t limit : {size_t(1), size_t(5)}) {
        const std::vector<int32_t> first(expected.begin(), expected.begin() + std::min(limit, expected.size()));
        EXPECT_EQ(banded(b.band, b.step, limit), first) << view << ": the first " << limit;
      }
    }
    EXPECT_GE(found, least) << view << ": the bands must find something to compare";
  }

  int32_t hidden = -1, big = -1, other = -1, connector = -1;
};

TEST_F(BandTest, FindsWhatAPickAtEveryPointFinds) {
  buildScene();
  const std::vector<int32_t> whole = banded({0, 0, 799, 599});
  // The scene is what it should be: partly hidden elements are found, the one wholly behind the
  // big one and the one of another group are not, a handle of the selected element stands for
  // it, and the connector's bend points are found.
  EXPECT_FALSE(has(whole, elementId(hidden)));
  EXPECT_FALSE(has(whole, elementId(other)));
  EXPECT_TRUE(has(whole, elementId(big)));
  EXPECT_TRUE(has(whole, bendHandleId(connector, 0)));
  EXPECT_TRUE(has(whole, bendHandleId(connector, 1)));
  bool handle = false;
  for (int32_t c : whole)
    if (bandKey(c) == elementId(5)) handle = elementPart(static_cast<uint32_t>(c)) != PartMesh;
  EXPECT_TRUE(handle) << "the selected element's handle is met before its body";
  expectSameAsEveryPoint("perspective");

  // From the other side and lower, where other objects hide each other.
  context.camera->setPosition(V(-6, 3, 9));
  frame();
  expectSameAsEveryPoint("perspective from behind");

  irr::core::matrix4 ortho;
  ortho.buildProjectionMatrixOrthoLH(16, 12, 1, 1000);
  context.camera->setProjectionMatrix(ortho, true);
  context.camera->setPosition(V(2, 12, -6));
  frame();
  expectSameAsEveryPoint("orthographic");
}

TEST_F(BandTest, ACameraAmongTheObjectsFindsTheSameAsPicks) {
  buildScene();
  // Standing between the rows: boxes reach behind the camera and past the screen's edges.
  context.camera->setPosition(V(0.5f, 0.8f, 0.2f));
  context.camera->setTarget(V(0.5f, 0.5f, 10));
  frame();
  expectSameAsEveryPoint("among the objects", 8);
}

TEST_F(BandTest, WithoutASceneOrACameraNothingIsFound) {
  buildScene();
  GraphicsContext empty;
  EXPECT_TRUE(pickBand(empty, d, ScreenBand{{0, 0, 799, 599}, 4}, bandKey).codes.empty());
  EXPECT_TRUE(pickBand(context, d, ScreenBand{{0, 0, 799, 599}, 4}, BandKey()).codes.empty());
}

// 10,000 elements on a 100 x 100 grid 3 apart, each linked to its right and front neighbours by
// connectors with two bend points in the air, until there are 10,000.
class LargeBandTest : public BandTest {
 protected:
  void buildGrid() {
    for (int i = 0; i < 10000; ++i)
      ASSERT_EQ(addElement(d, V(float(i % 100) * 3 - 150, 0, float(i / 100) * 3 - 150), V(0, float(i % 4) * 90, 0),
                           V(0.5f, 0.5f, 0.5f), kGrey, kBox, &meshes, nodes.get()),
                i);
    int linked = 0;
    for (int i = 0; i < 10000 && linked < 10000; ++i)
      for (int other : {i + 1, i + 100}) {
        if (other >= 10000 || linked >= 10000 || (other == i + 1 && other % 100 == 0)) continue;
        const int c = addConnector(d, i, -1, other, -1, linked % 4, kGrey, 0.05f, V(), V(), nodes.get());
        ASSERT_GE(c, 0);
        const V a = d.elementSlots[size_t(i)]->position, b = d.elementSlots[size_t(other)]->position;
        ASSERT_GE(insertPoint(d, c, 0, (a * 2 + b) / 3 + V(0, 1, 0), nodes.get()), 0);
        ASSERT_GE(insertPoint(d, c, 1, (a + b * 2) / 3 + V(0, 1, 0), nodes.get()), 0);
        ++linked;
      }
    frame();
  }

  // The band over the whole view against a pick at every sample point (a coarse grid of them, so
  // the picks stay few), all of it and the first 100 (as the selection takes it).
  BandPick expectWholeViewAsEveryPoint(const char* view, int step, size_t least) {
    const irr::core::recti whole(0, 0, 799, 599);
    const std::vector<int32_t> expected = everyPoint(whole, step);
    const BandPick band = pickBand(context, d, ScreenBand{whole, step}, bandKey);
    EXPECT_EQ(band.codes, expected) << view;
    const std::vector<int32_t> first(expected.begin(), expected.begin() + std::min<size_t>(100, expected.size()));
    EXPECT_EQ(banded(whole, step, 100), first) << view << ": the first 100";
    EXPECT_GE(expected.size(), least) << view << ": the band must find something to compare";
    return band;
  }
};

TEST_F(LargeBandTest, TenThousandElementsGiveWhatPicksGiveAndCellsOutOfViewArePassedOver) {
  buildGrid();
  int pickable = 0;
  std::vector<irr::scene::ISceneNode*> open{context.sceneManager->getRootSceneNode()};
  while (!open.empty()) {
    irr::scene::ISceneNode* n = open.back();
    open.pop_back();
    pickable += n->getTriangleSelector() && n->isVisible() ? 1 : 0;
    for (irr::scene::ISceneNode* child : n->getChildren()) open.push_back(child);
  }

  // In a corner of the floor looking out over it: most of the floor is behind the camera.
  context.camera->setPosition(V(-135, 5, -135));
  context.camera->setTarget(V(-150, 0, -150));
  frame();
  const BandPick nearBand = expectWholeViewAsEveryPoint("in a corner", 20, 5);
  EXPECT_GT(nearBand.cellsPassed, 0);
  EXPECT_LT(nearBand.nodes, pickable / 10) << "the nodes of cells out of view are not looked at";

  // High above, the whole floor in view: every cell shows, nothing is passed over that shows.
  context.camera->setPosition(V(0, 260, -60));
  context.camera->setTarget(V(0, 0, 0));
  frame();
  expectWholeViewAsEveryPoint("the whole floor", 24, 30);

  // An element moved from out of view into the middle of the near view is found there: the box of
  // the cell it went to has grown with it.
  context.camera->setPosition(V(-135, 5, -135));
  context.camera->setTarget(V(-150, 0, -150));
  ASSERT_TRUE(moveElementTo(d, 9999, V(-142.5f, 0, -142.5f), nodes.get()));
  frame();
  const std::vector<int32_t> moved = expectWholeViewAsEveryPoint("one moved into view", 20, 5).codes;
  EXPECT_TRUE(has(moved, elementId(9999)));
}

}  // namespace
}  // namespace topo::testing
