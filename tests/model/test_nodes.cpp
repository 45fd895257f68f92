// Element and connector nodes on the NULL driver: identifiers, parents, placement, visibility,
// colour and the selection look, and that every record change of the model shows in the scene.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "model/diagram_connectors.h"
#include "model/diagram_elements.h"
#include "model/diagram_groups.h"
#include "model/nodes_geometry.h"
#include "model/object_ids.h"
#include "tests/model/test_nodes_fixture.h"

namespace topo::testing {
namespace {

using irr::scene::ISceneNode;
const Rgb kGreen{10, 200, 30};

// True when all three handles of an element show, false when none does; a mixture or a missing
// handle fails the test. EXPECT does not stop the run, which is why h is tested for null again
// before use.
bool handlesVisible(DiagramNodes& n, int32_t slot) {
  int visible = 0;
  for (uint32_t part : {PartScaleHandle, PartRotateHandle, PartHeightHandle}) {
    ISceneNode* h = n.findNode(elementPartId(slot, part));
    EXPECT_NE(h, nullptr);
    visible += h && h->isVisible() ? 1 : 0;
  }
  EXPECT_TRUE(visible == 0 || visible == 3);
  return visible == 3;
}

// Recognises the selection look by its two parts: a texture on layer 1 together with the lightmap
// material type. Each material is tested for the full look and for the full plain look, so a
// half-changed one clears both flags and fails the test. A missing node and a node without
// materials both return false, but only the missing node counts as a failure.
bool looksSelected(ISceneNode* n) {
  EXPECT_NE(n, nullptr);
  if (!n || n->getMaterialCount() == 0) return false;
  bool on = true, off = true;
  for (irr::u32 i = 0; i < n->getMaterialCount(); ++i) {
    const irr::video::SMaterial& m = n->getMaterial(i);
    on = on && m.getTexture(1) != nullptr && m.MaterialType == irr::video::EMT_LIGHTMAP;
    off = off && m.getTexture(1) == nullptr && m.MaterialType == irr::video::EMT_SOLID;
  }
  EXPECT_TRUE(on || off) << "materials disagree";
  return on;
}

TEST_F(NodesTest, ElementNodesCarryTheirIdentifiersParentsAndPlaces) {
  const int32_t e = addElement(d, V(1, 2, 3), V(0, 30, 0), V(2, 1, 4), kGreen, kBox, &meshes, nodes.get());
  ASSERT_EQ(e, 0);
  ASSERT_TRUE(setElementName(d, e, "core", nodes.get()));
  ISceneNode* mesh = byId(elementId(e));
  ASSERT_NE(mesh, nullptr);
  // Both lookups must lead to the same node, not to two nodes that share an identifier.
  EXPECT_EQ(mesh, nodes->findNode(elementId(e)));
  // Element nodes stand in the cell of their floor square, at the root of the scene.
  ASSERT_NE(cellOf(mesh), nullptr);
  EXPECT_EQ(cellOf(mesh)->getParent(), context.sceneManager->getRootSceneNode());
  expectNear(mesh->getPosition(), V(1, 2, 3));
  expectNear(mesh->getRotation(), V(0, 30, 0));
  expectNear(mesh->getScale(), V(2, 1, 4));
  const Element& el = *usedElement(d, e);  // box (-1,0,-1)..(1,2,1), scale (2,1,4)
  // Part positions are in the mesh's own space, so each world distance is divided by the element's
  // scale on that axis. The scale handle's x of 1 + 0.1 / 2 = 1.05 becomes 2.1 under scale 2,
  // which is 0.1 outside the scaled face at 2.
  const struct {
    uint32_t part;
    V position;
  } parts[] = {
      {PartScaleHandle, V(1 + 0.1f / 2, 0, -1 - 0.1f / 4)},
      {PartRotateHandle, V(0, 2 + 0.1f, 0)},
      {PartHeightHandle, V(0, 0, -1 - 0.1f / 4)},
      {PartNameLabel, V(0, 2 + 0.3f, 0)},
  };
  for (const auto& p : parts) {
    ISceneNode* n = nodes->findNode(elementPartId(e, p.part));
    ASSERT_NE(n, nullptr) << p.part;
    EXPECT_EQ(n->getParent(), mesh);
    expectNear(n->getPosition(), p.position);
    EXPECT_EQ(countWithId(elementPartId(e, p.part)), 1);
  }
  // Markers sit on their hooks, and their scale is the inverse of the element's (2, 1, 4), so they
  // appear unscaled in the world.
  for (int32_t k = 0; k < el.hookCount; ++k) {
    ISceneNode* marker = nodes->findNode(hookMarkerId(e, k));
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->getParent(), mesh);
    expectNear(marker->getPosition(), el.hooks[k]);
    expectNear(marker->getScale(), V(0.5f, 1, 0.25f));
    EXPECT_FALSE(marker->isVisible());
  }
  // One past the last hook, where no marker may exist.
  EXPECT_EQ(nodes->findNode(hookMarkerId(e, el.hookCount)), nullptr);
  EXPECT_EQ(nodes->findNode(elementPartId(e, PartNameLabel))->getType(), irr::scene::ESNT_TEXT);
  // The handles exist from the start, since handlesVisible finds them, but they stay hidden while
  // the element is not selected.
  EXPECT_FALSE(handlesVisible(*nodes, e));
  EXPECT_DIAGRAM_SOUND(d);
}

TEST_F(NodesTest, ColourGoesToEveryMaterialWithoutVertexColourTracking) {
  const int32_t e = addElement(d, V(), V(), V(1, 1, 1), kGreen, kBox, &meshes, nodes.get());
  // The element was added in another colour, so the values below can only come from this call. By
  // default Irrlicht takes the diffuse colour from the vertices when it lights a mesh; ECM_NONE
  // makes the material's own colours count.
  ASSERT_TRUE(setElementColor(d, e, 40, 50, 60, nodes.get()));
  ISceneNode* mesh = nodes->findNode(elementId(e));
  ASSERT_GT(mesh->getMaterialCount(), 0u);
  for (irr::u32 i = 0; i < mesh->getMaterialCount(); ++i) {
    const irr::video::SMaterial& m = mesh->getMaterial(i);
    EXPECT_EQ(m.AmbientColor, irr::video::SColor(255, 40, 50, 60));
    EXPECT_EQ(m.DiffuseColor, irr::video::SColor(255, 40, 50, 60));
    EXPECT_EQ(m.ColorMaterial, irr::video::ECM_NONE);
  }
}

TEST_F(NodesTest, NameLabelFollowsNameAndPosition) {
  const int32_t e = addElement(d, V(), V(), V(2, 4, 5), kGreen, kBox, &meshes, nodes.get());
  const uint32_t label = elementPartId(e, PartNameLabel);
  EXPECT_EQ(nodes->findNode(label), nullptr) << "an empty name has no label";
  ASSERT_TRUE(setElementName(d, e, "edge-router", nodes.get()));
  ASSERT_NE(nodes->findNode(label), nullptr);
  // Offsets before the element's scale (2, 4, 5) of the box (-1,0,-1)..(1,2,1).
  const V offsets[6] = {V(0, 2 + 0.3f / 4, 0),           V(-1 - 0.6f / 2, 0, 0), V(1 + 0.6f / 2, 0, 0),
                        V(0, 0, -1 - 0.6f / 5),          V(-1 - 0.5f / 2, 0, -1 - 0.4f / 5),
                        V(1 + 0.5f / 2, 0, -1 - 0.4f / 5)};
  // Each position is reached from the one before it, so the label is replaced every time. At
  // position 0 the gap of 0.3 / 4 = 0.075 becomes 0.3 above the box once the y scale of 4 applies.
  for (int32_t pos = 0; pos < 6; ++pos) {
    ASSERT_TRUE(setNamePosition(d, e, pos, nodes.get()));
    ISceneNode* n = nodes->findNode(label);
    ASSERT_NE(n, nullptr) << pos;
    expectNear(n->getPosition(), offsets[pos]);
    EXPECT_EQ(countWithId(label), 1) << "the old label goes first";
  }
  ASSERT_TRUE(setNamePosition(d, e, NamePositionHidden, nodes.get()));
  EXPECT_EQ(nodes->findNode(label), nullptr);
  // Leaves the hidden position first, so that the missing label below is due to the empty name
  // alone.
  ASSERT_TRUE(setNamePosition(d, e, 0, nodes.get()));
  ASSERT_TRUE(setElementName(d, e, "", nodes.get()));
  EXPECT_EQ(nodes->findNode(label), nullptr);
}

TEST_F(NodesTest, ScalingKeepsHandlesAndMarkersAtTheirSize) {
  const int32_t e = addElement(d, V(), V(), V(1, 1, 1), kGreen, kBox, &meshes, nodes.get());
  ASSERT_TRUE(setElementScale(d, e, V(4, 4, 4), nodes.get()));
  expectNear(nodes->findNode(elementId(e))->getScale(), V(4, 4, 4));
  // Children inherit the element's scale of 4, so these parts need a local scale of 1/4 to stay at
  // world size 1.
  for (uint32_t id : {elementPartId(e, PartScaleHandle), elementPartId(e, PartRotateHandle),
                      elementPartId(e, PartHeightHandle), hookMarkerId(e, 0), hookMarkerId(e, 3)})
    expectNear(worldScale(nodes->findNode(id)), V(1, 1, 1));
  // The handles stay 0.1 away from the box in world units.
  expectNear(nodes->findNode(elementPartId(e, PartRotateHandle))->getPosition(), V(0, 2 + 0.1f / 4, 0));
  // A second way to change the scale. The expected value is read from the record, because the
  // point here is that the nodes agree with it.
  ASSERT_TRUE(scaleElementHeight(d, e, 5.0f, nodes.get()));
  const Element& el = *usedElement(d, e);
  expectNear(nodes->findNode(elementId(e))->getScale(), el.scale);
  expectNear(worldScale(nodes->findNode(hookMarkerId(e, 1))), V(1, 1, 1));
  EXPECT_DIAGRAM_SOUND(d);
}

TEST_F(NodesTest, SelectionLookAndHandlesFollowTheSelection) {
  const int32_t e = addElement(d, V(), V(), V(1, 1, 1), kGreen, kBox, &meshes, nodes.get());
  // Selecting changes the materials of the existing node, so this pointer serves until
  // elementPlaced is called. After that the node is looked up again, because it may have been
  // built anew.
  ISceneNode* mesh = nodes->findNode(elementId(e));
  EXPECT_FALSE(looksSelected(mesh));
  ASSERT_TRUE(setElementSelected(d, e, true, nodes.get()));
  EXPECT_TRUE(looksSelected(mesh));
  EXPECT_EQ(mesh->getMaterial(0).getTexture(1), look);
  EXPECT_TRUE(handlesVisible(*nodes, e));
  // Building the nodes of a selected element applies the look again.
  nodes->elementPlaced(d, e);
  EXPECT_TRUE(looksSelected(nodes->findNode(elementId(e))));
  EXPECT_TRUE(handlesVisible(*nodes, e));
  ASSERT_TRUE(setElementSelected(d, e, false, nodes.get()));
  EXPECT_FALSE(looksSelected(nodes->findNode(elementId(e))));
  EXPECT_FALSE(handlesVisible(*nodes, e));
}

TEST_F(NodesTest, EditableAndHooksDecideWhatShows) {
  const int32_t e = addElement(d, V(), V(), V(1, 1, 1), kGreen, kBox, &meshes, nodes.get());
  // Each kind of part depends on two conditions: handles need an element that is selected and
  // editable, markers need hooksShown and an editable element. The record keeps selection and
  // hooksShown while editable is 0, so both show again when group 0 becomes active, without being
  // set anew.
  ASSERT_TRUE(toggleHooks(d, e, nodes.get()));
  EXPECT_EQ(usedElement(d, e)->hooksShown, 1);
  EXPECT_TRUE(nodes->findNode(hookMarkerId(e, 2))->isVisible());
  ASSERT_TRUE(setElementSelected(d, e, true, nodes.get()));
  // Another group becomes active: the element keeps its selection and hooks but shows neither.
  ASSERT_TRUE(setActiveGroup(d, 1, nodes.get()));
  EXPECT_EQ(usedElement(d, e)->editable, 0);
  EXPECT_FALSE(handlesVisible(*nodes, e));
  EXPECT_FALSE(nodes->findNode(hookMarkerId(e, 2))->isVisible());
  ASSERT_TRUE(setActiveGroup(d, 0, nodes.get()));
  EXPECT_TRUE(handlesVisible(*nodes, e));
  EXPECT_TRUE(nodes->findNode(hookMarkerId(e, 2))->isVisible());
  ASSERT_TRUE(toggleHooks(d, e, nodes.get()));
  EXPECT_FALSE(nodes->findNode(hookMarkerId(e, 0))->isVisible());
  // setEditable on its own.
  ASSERT_TRUE(setEditable(d, e, false, nodes.get()));
  EXPECT_FALSE(handlesVisible(*nodes, e));
  ASSERT_TRUE(setEditable(d, e, true, nodes.get()));
  EXPECT_TRUE(handlesVisible(*nodes, e));
  // Slot 7 holds no element, so the call has to report failure.
  EXPECT_FALSE(toggleHooks(d, 7, nodes.get()));
  EXPECT_DIAGRAM_SOUND(d);
}

TEST_F(NodesTest, ElementWithoutAKnownMeshStillHasItsParts) {
  // An unknown mesh must not stop the element from being added: its main node still stands at the
  // element's position, and the handles still exist.
  const int32_t e = addElement(d, V(3, 0, 3), V(), V(1, 1, 1), kGreen, kMissing, &meshes, nodes.get());
  ASSERT_GE(e, 0);
  ISceneNode* n = nodes->findNode(elementId(e));
  ASSERT_NE(n, nullptr);
  expectNear(n->getPosition(), V(3, 0, 3));
  EXPECT_NE(nodes->findNode(elementPartId(e, PartRotateHandle)), nullptr);
}

// A connector from A's origin to B's hook 0 with three bend points.
struct Chain {
  // a and b are the slots of the two elements, c is the slot of the connector between them.
  int32_t a, b, c;
};

// Each point goes in at the index after the previous one, which gives the chain (0,0,0), (2,1,0),
// (4,1,2), (6,1,2), (11,0,0): five positions and four segments. With null nodes only the records
// are made. The checks are EXPECTs because googletest allows ASSERT only in functions that return
// void.
Chain makeChain(Diagram& d, const MeshCatalog& meshes, DiagramNodes* nodes) {
  Chain ch;
  ch.a = addElement(d, V(0, 0, 0), V(), V(1, 1, 1), kGreen, kBox, &meshes, nodes);
  ch.b = addElement(d, V(10, 0, 0), V(), V(1, 1, 1), kGreen, kBox, &meshes, nodes);
  ch.c = addConnector(d, ch.a, -1, ch.b, 0, ShapeArrow, Rgb{1, 2, 3}, 0.3f, V(), V(), nodes);
  EXPECT_NE(insertPoint(d, ch.c, 0, V(2, 1, 0), nodes), -1);
  EXPECT_NE(insertPoint(d, ch.c, 1, V(4, 1, 2), nodes), -1);
  EXPECT_NE(insertPoint(d, ch.c, 2, V(6, 1, 2), nodes), -1);
  return ch;
}

TEST_F(NodesTest, ConnectorHasASegmentPerLinkOfItsChainAndAHandlePerPoint) {
  const Chain ch = makeChain(d, meshes, nodes.get());
  const Connector& c = *liveConnector(d, ch.c);
  const std::vector<V> chain = connectorChain(c);
  ASSERT_EQ(chain.size(), 5u);
  expectNear(chain[4], V(11, 0, 0));  // hook 0 of the box at (10,0,0)
  // The expected placement comes from placeSegment itself; the numbers it returns are checked
  // separately in the SegmentPlacement test below.
  for (int32_t i = 0; i < 4; ++i) {
    ISceneNode* seg = byId(segmentId(ch.c, i));
    ASSERT_NE(seg, nullptr) << i;
    const SegmentPlacement p = placeSegment(chain[size_t(i)], chain[size_t(i) + 1], 0.3f);
    expectNear(seg->getPosition(), p.position);
    expectNear(seg->getRotation(), p.rotation);
    expectNear(seg->getScale(), p.scale);
    EXPECT_EQ(seg->getMaterial(0).DiffuseColor, irr::video::SColor(255, 1, 2, 3));
    ASSERT_NE(cellOf(seg), nullptr);
    EXPECT_EQ(cellOf(seg)->getParent(), context.sceneManager->getRootSceneNode());
  }
  // There is one segment fewer than chain positions, so index 4 must be empty. Handles follow the
  // three bend points, so theirs ends at 2.
  EXPECT_EQ(byId(segmentId(ch.c, 4)), nullptr);
  for (int32_t i = 0; i < 3; ++i) {
    ISceneNode* h = byId(bendHandleId(ch.c, i));
    ASSERT_NE(h, nullptr);
    expectNear(h->getPosition(), c.points[i].position);
    EXPECT_EQ(h->getMaterial(0).AmbientColor, irr::video::SColor(0xFF202020));
  }
  EXPECT_EQ(byId(bendHandleId(ch.c, 3)), nullptr);
  // The anchor belongs to connectors with monitors, and this one has none.
  EXPECT_EQ(byId(connectorAnchorId(ch.c)), nullptr);
  EXPECT_DIAGRAM_SOUND(d);
}

TEST_F(NodesTest, MovingAnEndPlacesTheChainWithoutRebuilding) {
  const Chain ch = makeChain(d, meshes, nodes.get());
  // The node pointers are kept to tell moving from rebuilding: after the move, the same
  // identifiers have to lead to the same nodes.
  ISceneNode* before[4];
  V positions[4];
  for (int32_t i = 0; i < 4; ++i) {
    before[i] = byId(segmentId(ch.c, i));
    positions[i] = before[i]->getPosition();
  }
  ASSERT_TRUE(moveElementTo(d, ch.a, V(0, 0, -4), nodes.get()));
  expectNear(nodes->findNode(elementId(ch.a))->getPosition(), V(0, 0, -4));
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(byId(segmentId(ch.c, i)), before[i]) << "rebuilt segment " << i;
  // Half way between the new start (0,0,-4) and the first bend point (2,1,0).
  expectNear(before[0]->getPosition(), V(1, 0.5f, -2));
  // Only the first segment touches the moved element, so the others keep their places.
  for (int32_t i = 1; i < 4; ++i) expectNear(before[i]->getPosition(), positions[i]);
  EXPECT_DIAGRAM_SOUND(d);
}

TEST_F(NodesTest, PointChangesRebuildAndRemovalLeavesNoNode) {
  const Chain ch = makeChain(d, meshes, nodes.get());
  // Two bend points remain, which makes four positions: segments 0 to 2 and handles 0 and 1 are
  // left.
  ASSERT_TRUE(deletePoint(d, ch.c, 1, nodes.get()));
  EXPECT_NE(byId(segmentId(ch.c, 2)), nullptr);
  EXPECT_EQ(byId(segmentId(ch.c, 3)), nullptr) << "a segment of the longer chain stayed";
  EXPECT_EQ(byId(bendHandleId(ch.c, 2)), nullptr);
  ASSERT_TRUE(setConnectorShape(d, ch.c, ShapeLightning, nodes.get()));
  // A new shape has to replace the segment, not add a second one under the same identifier.
  EXPECT_EQ(countWithId(segmentId(ch.c, 0)), 1);
  // Deleting an end element takes the connector with it, so the connector's nodes have to go as
  // well as the element's.
  ASSERT_TRUE(deleteElement(d, ch.b, nodes.get()));
  EXPECT_EQ(liveConnector(d, ch.c), nullptr);
  // Runs up to and including MaxPoints: with both ends on elements, a chain of MaxPoints bend
  // points has MaxPoints + 1 segments.
  for (int32_t i = 0; i <= MaxPoints; ++i) {
    EXPECT_EQ(byId(segmentId(ch.c, i)), nullptr);
    EXPECT_EQ(byId(bendHandleId(ch.c, i)), nullptr);
  }
  EXPECT_EQ(byId(elementId(ch.b)), nullptr);
  EXPECT_EQ(byId(elementPartId(ch.b, PartRotateHandle)), nullptr);
  EXPECT_NE(byId(elementId(ch.a)), nullptr);
  EXPECT_DIAGRAM_SOUND(d);
}

TEST_F(NodesTest, BendHandlesShowOnlyOnEditableConnectorsAndCarryTheirSelection) {
  const Chain ch = makeChain(d, meshes, nodes.get());
  // A point is selected separately from its connector, so only handle 1 may change its look here.
  ASSERT_TRUE(setPointSelected(d, ch.c, 1, true, nodes.get()));
  EXPECT_TRUE(looksSelected(byId(bendHandleId(ch.c, 1))));
  EXPECT_FALSE(looksSelected(byId(bendHandleId(ch.c, 0))));
  ASSERT_TRUE(setConnectorSelected(d, ch.c, true, nodes.get()));
  for (int32_t i = 0; i < 4; ++i) EXPECT_TRUE(looksSelected(byId(segmentId(ch.c, i))));
  // Another active group: the connector loses its handles, keeps its selected segments.
  ASSERT_TRUE(setActiveGroup(d, 2, nodes.get()));
  // Element handles are merely hidden when not editable, but bend handles have no node at all
  // then. The point's selection stays in the record, so the handle built after the return to group
  // 0 looks selected again.
  EXPECT_EQ(byId(bendHandleId(ch.c, 0)), nullptr);
  EXPECT_TRUE(looksSelected(byId(segmentId(ch.c, 3))));
  ASSERT_TRUE(setActiveGroup(d, 0, nodes.get()));
  EXPECT_TRUE(looksSelected(byId(bendHandleId(ch.c, 1))));
  ASSERT_TRUE(setConnectorSelected(d, ch.c, false, nodes.get()));
  EXPECT_FALSE(looksSelected(byId(segmentId(ch.c, 0))));
  // The points are numbered 0 to 2, so 3 is refused.
  EXPECT_FALSE(setPointSelected(d, ch.c, 3, true, nodes.get()));
  EXPECT_DIAGRAM_SOUND(d);
}

// Rebuilding a connector whose nodes already fit re-places them; the scene must then be exactly
// what removing and building them afresh gives.
TEST_F(NodesTest, RebuiltConnectorMatchesAFreshBuild) {
  const Chain ch = makeChain(d, meshes, nodes.get());
  ASSERT_TRUE(setPointSelected(d, ch.c, 2, true, nodes.get()));
  // Lists the nodes that exist in a fixed order, so a missing or additional node changes the
  // result as well. Rotation Z and scale Z are left out; in the placements tested at the end, the
  // first is 0 and the second equals scale X.
  const auto snapshot = [&]() {
    std::vector<std::vector<float>> out;
    for (int32_t i = 0; i <= MaxPoints; ++i) {
      for (uint32_t id : {segmentId(ch.c, i), bendHandleId(ch.c, i)}) {
        ISceneNode* n = byId(id);
        if (!n) continue;
        const irr::video::SMaterial& m = n->getMaterial(0);
        out.push_back({float(id), n->getPosition().X, n->getPosition().Y, n->getPosition().Z, n->getRotation().X,
                       n->getRotation().Y, n->getScale().X, n->getScale().Y, float(m.DiffuseColor.color),
                       float(m.MaterialType), m.getTexture(1) ? 1.0f : 0.0f});
      }
    }
    return out;
  };
  // Removes the nodes it is compared with, so the snapshot of the re-placed ones has to be taken
  // before this is called. It also leaves newly built nodes for the next change to work on.
  const auto fresh = [&]() {
    nodes->removeConnectorNodes(ch.c);
    nodes->buildConnectorNodes(d, ch.c);
    return snapshot();
  };
  // The changes build on one another, so their order matters: the deselected case undoes the
  // selected one before it and the point selected at the start. Each returns whether it succeeded,
  // and the comma expression supplies true after connectorRebuilt.
  const struct {
    const char* what;
    std::function<bool()> change;
  } changes[] = {
      {"end element turned", [&] { return rotateElementBy(d, ch.b, 40.0f, nodes.get()); }},
      {"end element scaled", [&] { return setElementScale(d, ch.b, V(2, 3, 2), nodes.get()); }},
      {"colour", [&] { return setConnectorColor(d, ch.c, 9, 8, 7, nodes.get()); }},
      {"width", [&] { return setConnectorWidth(d, ch.c, 0.7f, nodes.get()); }},
      {"selected", [&] { return setConnectorSelected(d, ch.c, true, nodes.get()) && (nodes->connectorRebuilt(d, ch.c), true); }},
      {"deselected", [&] {
         // Written straight into the records, so connectorRebuilt alone has to take the selection
         // look off the nodes that already exist.
         liveConnector(d, ch.c)->selected = 0;
         liveConnector(d, ch.c)->points[2].selected = 0;
         nodes->connectorRebuilt(d, ch.c);
         return true;
       }},
      {"shape", [&] { return setConnectorShape(d, ch.c, ShapeDoubleArrow, nodes.get()); }},
  };
  for (const auto& k : changes) {
    SCOPED_TRACE(k.what);
    ASSERT_TRUE(k.change());
    const auto got = snapshot();
    EXPECT_EQ(got, fresh());
    EXPECT_EQ(countWithId(segmentId(ch.c, 0)), 1);
  }
  EXPECT_DIAGRAM_SOUND(d);
}

// Each case builds a one-segment connector with two free ends and a preview of the same shape,
// colour and width, then compares the two nodes property by property. A difference would make the
// line change its look at the moment the user finishes drawing it.
TEST_F(NodesTest, ConnectorPreviewIsDressedAsTheSegmentItBecomes) {
  const struct {
    int32_t shape;
    Rgb color;
    float width;
    V a, b;
  } cases[] = {
      {ShapeLine, Rgb{64, 64, 64}, 0.5f, V(0, 0, 0), V(4, 0, 3)},
      {ShapeLightning, Rgb{200, 30, 40}, 0.125f, V(-2, 1, 0), V(-2, 1, 5)},  // along Z
      {ShapeArrow, Rgb{0, 0, 255}, 1.0f, V(1, 0.5f, 1), V(-3, 2, -1)},
      {ShapeDoubleArrow, Rgb{255, 255, 0}, 0.25f, V(0, 0, 0), V(0, 3, 0)},  // straight up
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.shape);
    const int32_t c = addConnector(d, -1, -1, -1, -1, k.shape, k.color, k.width, k.a, k.b, nodes.get());
    ASSERT_GE(c, 0);
    // The cast is unchecked, so segments, like the preview below, have to be mesh scene nodes for
    // getMesh to work.
    auto* segment = static_cast<irr::scene::IMeshSceneNode*>(byId(segmentId(c, 0)));
    ASSERT_NE(segment, nullptr);
    const int32_t rgb[3] = {k.color.r, k.color.g, k.color.b};
    auto* preview = static_cast<irr::scene::IMeshSceneNode*>(nodes->makeSegmentPreview(k.shape, rgb));
    ASSERT_NE(preview, nullptr);
    // The preview comes without a placement; this gives it the same ends and width as the
    // connector.
    placeSegmentNode(preview, k.a, k.b, k.width);
    EXPECT_EQ(preview->getMesh(), segment->getMesh()) << "the shape's own mesh";
    EXPECT_TRUE(preview->getPosition().equals(segment->getPosition()));
    EXPECT_TRUE(preview->getRotation().equals(segment->getRotation()));
    EXPECT_TRUE(preview->getScale().equals(segment->getScale()));
    ASSERT_EQ(preview->getMaterialCount(), segment->getMaterialCount());
    for (irr::u32 i = 0; i < preview->getMaterialCount(); ++i)
      EXPECT_TRUE(preview->getMaterial(i) == segment->getMaterial(i)) << "material " << i << ": colour, light, textures";
    EXPECT_TRUE(preview->getMaterial(0).Lighting);
    // Outside the diagram: no identifier, never picked, not among the diagram's nodes.
    EXPECT_EQ(preview->getID(), -1);
    EXPECT_EQ(preview->getTriangleSelector(), nullptr);
    EXPECT_EQ(nodes->findNode(static_cast<uint32_t>(-1)), nullptr);
    // The preview is taken out by its user. Deleting the connector too lets the next case start
    // without either.
    preview->remove();
    ASSERT_TRUE(deleteConnector(d, c, nodes.get()));
  }
}

TEST_F(NodesTest, MonitorAnchorSitsAboveTheFirstSegment) {
  const int32_t a = addElement(d, V(0, 0, 0), V(), V(1, 1, 1), kGreen, kBox, &meshes, nodes.get());
  const int32_t b = addElement(d, V(4, 0, 2), V(), V(1, 1, 1), kGreen, kBox, &meshes, nodes.get());
  const int32_t c = addConnector(d, a, -1, b, -1, 0, kGreen, 0.1f, V(), V(), nodes.get());
  // Set directly in the record, so connectorRebuilt has to be called for the anchor to appear.
  liveConnector(d, c)->hasMonitors = 1;
  nodes->connectorRebuilt(d, c);
  ISceneNode* anchor = byId(connectorAnchorId(c));
  ASSERT_NE(anchor, nullptr);
  // The segment runs from (0,0,0) to (4,0,2), so its middle is (2,0,1), and the anchor stands 0.2
  // above that.
  expectNear(anchor->getPosition(), V(2, 0.2f, 1));
  ASSERT_TRUE(moveElementTo(d, b, V(4, 0, 6), nodes.get()));
  // Read through the same pointer, so the anchor has to follow in place. The middle is now
  // (2,0,3).
  expectNear(anchor->getPosition(), V(2, 0.2f, 3));
  ASSERT_TRUE(deleteConnector(d, c, nodes.get()));
  EXPECT_EQ(byId(connectorAnchorId(c)), nullptr);
}

TEST_F(NodesTest, BuildAllAndRemoveAllCoverEveryObject) {
  const Chain ch = makeChain(d, meshes, nullptr);  // records only, as a file reader leaves them
  // Both ends are free and count as points of the connector, so it gets handles 0 and 1 but only a
  // single segment.
  const int32_t free = addConnector(d, -1, -1, -1, -1, 0, kGreen, 0.1f, V(0, 0, 5), V(3, 0, 5), nullptr);
  EXPECT_EQ(byId(elementId(ch.a)), nullptr);
  nodes->buildAllNodes(d);
  EXPECT_NE(byId(elementId(ch.a)), nullptr);
  EXPECT_NE(byId(elementId(ch.b)), nullptr);
  EXPECT_NE(byId(segmentId(ch.c, 3)), nullptr);
  EXPECT_NE(byId(segmentId(free, 0)), nullptr);
  EXPECT_EQ(byId(segmentId(free, 1)), nullptr);
  EXPECT_NE(byId(bendHandleId(free, 1)), nullptr);
  EXPECT_GT(context.sceneManager->getRootSceneNode()->getChildren().size(), 0u);
  nodes->removeAllNodes();
  // The cells go with their nodes.
  EXPECT_EQ(context.sceneManager->getRootSceneNode()->getChildren().size(), 0u);
  // Nodes someone else cleared away are noticed, not used.
  nodes->buildAllNodes(d);
  // Empties the scene without telling the nodes object. The three calls after the lookup return
  // nothing to check; the point is that they cope with nodes that are gone.
  context.sceneManager->clear();
  EXPECT_EQ(nodes->findNode(elementId(ch.a)), nullptr);
  nodes->elementMoved(d, ch.a);
  nodes->connectorPlaced(d, ch.c);
  nodes->setHighlight(segmentId(ch.c, 0), true);
  EXPECT_DIAGRAM_SOUND(d);
}

struct SegmentCase {
  // rotation holds the expected angles in degrees for a segment from a to b, and length the
  // distance between them.
  const char* what;
  V a, b;
  V rotation;
  float length;
};

TEST(SegmentPlacement, AnglesAndLengthsByDirection) {
  const SegmentCase cases[] = {
      {"along +x", V(0, 0, 0), V(2, 0, 0), V(90, 90, 0), 2},
      {"along -x", V(0, 0, 0), V(-2, 0, 0), V(90, 90 - 180, 0), 2},
      {"along +z (d.x 0)", V(0, 0, 0), V(0, 0, 3), V(90, 0, 0), 3},
      {"along -z (d.x 0)", V(0, 0, 0), V(0, 0, -3), V(90, 0, 0), 3},
      {"straight up", V(1, 1, 1), V(1, 5, 1), V(0, 0, 0), 4},
      {"down", V(0, 4, 0), V(0, 0, 0), V(180, 0, 0), 4},
      {"diagonal in x and z", V(0, 0, 0), V(1, 0, 1), V(90, 45, 0), std::sqrt(2.0f)},
      {"zero length", V(2, 2, 2), V(2, 2, 2), V(0, 0, 0), 0},
  };
  // The segment mesh runs along its own Y axis: no rotation points it straight up, 90 about X lays
  // it flat and 180 points it down. The Y angle then turns it, for example 90 for +x, -90 for -x
  // and 45 for equal x and z. A segment of zero length has no direction, so its angles are fixed
  // at 0.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const SegmentPlacement p = placeSegment(k.a, k.b, 0.25f);
    // The node stands at the middle of the segment, not at its start.
    expectNear(p.position, k.a + (k.b - k.a) / 2.0f);
    expectNear(p.rotation, k.rotation, 1e-3f);
    // Width scales the mesh across, in X and Z, and length scales it along Y, so a zero length
    // flattens it without affecting the width.
    expectNear(p.scale, V(0.25f, k.length, 0.25f));
  }
}

}  // namespace
}  // namespace topo::testing
