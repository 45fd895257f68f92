/*
 * Checks how the selected mesh is turned into scene nodes and how clicks on those nodes come back
 * as edits. showMesh builds the scene from the editor state: a unit cube scaled to the mesh's
 * size, with the pieces and hook markers placed in its units. Nodes are found again by id, and
 * hooksPageClick uses the same ids to tell a piece from a marker. After a change of selection,
 * showMesh has to run again before the scene shows it.
 */
#include <gtest/gtest.h>

#include "meshedit/mesh_editor.h"
#include "meshedit/mesh_view.h"
#include "meshes/mesh_group.h"
#include "../meshes/null_engine.h"

namespace topo {
namespace {

using irr::core::vector3df;
using testing::NullEngine;

// A stand-in for the global group: seven meshes (the seventh is the hook marker), two textures.
std::unique_ptr<MeshGroup> makeGlobalGroup(NullEngine& e) {
  auto global = std::make_unique<MeshGroup>(&e.context, "global");
  for (int i = 0; i < 7; ++i) {
    Mesh& m = global->appendMesh();
    // The EngineRef takes over the reference that new returns. The buffer is different:
    // addMeshBuffer takes a reference of its own, so the local one is dropped.
    m.mesh = EngineRef<irr::scene::SMesh>(new irr::scene::SMesh());
    irr::scene::SMeshBuffer* buffer = new irr::scene::SMeshBuffer();
    m.mesh->addMeshBuffer(buffer);
    buffer->drop();
  }
  for (int i = 0; i < 2; ++i) {
    ImageData image;
    image.width = image.height = 2;
    image.format = irr::video::ECF_A8R8G8B8;
    // 2 x 2 pixels of four bytes make 16. The fill is 40 for the first texture and 80 for the
    // second, so the two differ.
    image.pixels.assign(16, static_cast<uint8_t>(40 * (i + 1)));
    EXPECT_TRUE(global->appendTexture(image, "global" + std::to_string(i)));
  }
  return global;
}

TEST(MeshView, PiecesAreChildrenOfTheScaledUnitCubeAndHooksAreMarked) {
  NullEngine e;
  auto global = makeGlobalGroup(e);
  MeshEditorState s(&e.context);
  MeshGroupDocument& d = *s.document;
  addDocumentMesh(d);
  addDocumentMesh(d);
  // The second mesh is selected so that its number, 1, shows in the marker ids. With mesh 0 a
  // missing number would go unnoticed.
  s.selectedMesh = 1;
  // Three different factors, so an axis mixed up in the scaling or in its inverse gives a wrong
  // result below.
  d.meshes[1].globalSize = {2, 4, 8};
  d.meshes[1].lighting = 0;
  addPiece(d, 1, PIECE_CUBE);
  addPiece(d, 1, PIECE_CYLINDER);
  addPiece(d, 1, PIECE_CONE);
  // The texts change after addPiece and no mesh is rebuilt, so showMesh itself has to read the
  // position and rotation from the form.
  d.meshes[1].pieces[2].pieceForm.texts[FIELD_POS_Y] = "0.75";
  d.meshes[1].pieces[2].pieceForm.texts[FIELD_ROT_Z] = "90";
  addHookAt(d, 1, 1, 1, 1);
  addHookAt(d, 1, 0, 2, 0);
  s.selectedHook = 1;
  s.camera.position = {3, 2, 1};

  showMesh(e.context, s, global.get());
  irr::scene::ISceneManager* smgr = e.context.sceneManager;
  irr::scene::ISceneNode* cube = smgr->getSceneNodeFromId(kUnitCubeNodeId);
  ASSERT_NE(cube, nullptr);
  EXPECT_EQ(cube->getScale(), vector3df(2, 4, 8));
  EXPECT_TRUE(cube->getMaterial(0).Wireframe);
  // With the front faces culled and the back faces kept, the wireframe shows only the sides turned
  // away from the camera, and the pieces inside stay visible.
  EXPECT_TRUE(cube->getMaterial(0).FrontfaceCulling);
  EXPECT_FALSE(cube->getMaterial(0).BackfaceCulling);
  EXPECT_EQ(cube->getMaterial(0).getTexture(0), global->textures[0].texture);

  for (int i = 0; i < 3; ++i) {
    irr::scene::ISceneNode* node = smgr->getSceneNodeFromId(kPieceNodeBase + i);
    ASSERT_NE(node, nullptr) << i;
    EXPECT_EQ(node->getParent(), cube);
    // Without a triangle selector a piece could not be hit by a ray against its triangles, and no
    // hook could be placed on it.
    EXPECT_NE(node->getTriangleSelector(), nullptr);
    EXPECT_FALSE(node->getMaterial(0).Lighting);
    // The pieces inherit the cube's uneven scale, which also stretches their normals. Normalizing
    // them keeps the shading right for meshes that have lighting on.
    EXPECT_TRUE(node->getMaterial(0).NormalizeNormals);
  }
  irr::scene::ISceneNode* cone = smgr->getSceneNodeFromId(kPieceNodeBase + 2);
  EXPECT_EQ(cone->getPosition(), vector3df(0, 0.75f, 0));
  EXPECT_EQ(cone->getRotation(), vector3df(0, 0, 90));
  EXPECT_EQ(smgr->getSceneNodeFromId(kPieceNodeBase + 3), nullptr);

  // Hook ids carry the mesh number; markers undo the cube's scale.
  irr::scene::ISceneNode* h0 = smgr->getSceneNodeFromId(hookMarkerNodeId(1, 0));
  irr::scene::ISceneNode* h1 = smgr->getSceneNodeFromId(hookMarkerNodeId(1, 1));
  ASSERT_NE(h0, nullptr);
  ASSERT_NE(h1, nullptr);
  EXPECT_EQ(hookMarkerNodeId(1, 1), 0x5010001);
  // The click at (1, 1, 1) is divided by (2, 4, 8). As a child of the cube the marker is
  // multiplied by the same factors and lands on (1, 1, 1) again.
  EXPECT_EQ(h0->getPosition(), vector3df(0.5f, 0.25f, 0.125f));
  // The marker's own scale is 1/2, 1/4, 1/8, so together with the cube's it comes to 1 and the
  // marker is not distorted.
  EXPECT_EQ(h0->getScale(), vector3df(0.5f, 0.25f, 0.125f));
  EXPECT_EQ(h0->getMaterial(0).getTexture(0), global->textures[0].texture);
  EXPECT_EQ(h1->getMaterial(0).getTexture(0), global->textures[1].texture);  // the selected one

  ASSERT_NE(e.context.camera, nullptr);
  EXPECT_EQ(e.context.camera->getPosition(), vector3df(3, 2, 1));
  EXPECT_EQ(e.context.camera->getTarget(), vector3df(0, 0, 0));
}

TEST(MeshView, WithoutASelectionOnlyTheSceneIsReset) {
  NullEngine e;
  MeshEditorState s(&e.context);
  addDocumentMesh(*s.document);
  addPiece(*s.document, 0, PIECE_SPHERE);
  // A mesh exists but none is selected, so neither the cube nor the piece may appear.
  showMesh(e.context, s, nullptr);
  EXPECT_EQ(e.context.sceneManager->getSceneNodeFromId(kUnitCubeNodeId), nullptr);
  s.selectedMesh = 0;
  showMesh(e.context, s, nullptr);  // no global group: bare cube, the piece still shows
  EXPECT_NE(e.context.sceneManager->getSceneNodeFromId(kUnitCubeNodeId), nullptr);
  EXPECT_NE(e.context.sceneManager->getSceneNodeFromId(kPieceNodeBase), nullptr);
  s.selectedMesh = -1;
  showMesh(e.context, s, nullptr);  // the previous view goes
  EXPECT_EQ(e.context.sceneManager->getSceneNodeFromId(kPieceNodeBase), nullptr);
}

}  // namespace
}  // namespace topo

namespace topo {
namespace {

// The node's id decides what a click means: a piece adds a hook at the point, a marker selects its
// hook, and other nodes are ignored. The return value tells whether the click had an effect.
TEST(MeshView, ClicksOnTheHooksPageAddAndSelectHooks) {
  NullEngine e;
  auto global = makeGlobalGroup(e);
  MeshEditorState s(&e.context);
  addDocumentMesh(*s.document);
  addDocumentMesh(*s.document);
  s.selectedMesh = 1;
  s.document->meshes[1].globalSize = {2, 2, 2};
  addPiece(*s.document, 1, PIECE_CUBE);
  // A click on the piece at (0.5, 1.0, 0.5) on a mesh of size 2 stores (0.25, 0.5, 0.25).
  EXPECT_TRUE(hooksPageClick(s, kPieceNodeBase, {0.5f, 1.0f, 0.5f}));
  ASSERT_EQ(s.document->meshes[1].hooks.size(), 1u);
  EXPECT_EQ(s.document->meshes[1].hooks[0], vector3df(0.25f, 0.5f, 0.25f));
  // A marker of this mesh selects its hook; one of another mesh, or past the hooks, does not.
  EXPECT_TRUE(hooksPageClick(s, hookMarkerNodeId(1, 0), {}));
  EXPECT_EQ(s.selectedHook, 0);
  s.selectedHook = -1;
  EXPECT_FALSE(hooksPageClick(s, hookMarkerNodeId(0, 0), {}));
  // The mesh number matches but there is no hook 5. The index taken from an id has to be checked
  // against the list before it becomes the selection.
  EXPECT_FALSE(hooksPageClick(s, hookMarkerNodeId(1, 5), {}));
  EXPECT_FALSE(hooksPageClick(s, kUnitCubeNodeId, {}));
  EXPECT_EQ(s.selectedHook, -1);
  // One hook is there already, so 63 of these 70 clicks are taken and seven are refused.
  for (int i = 0; i < 70; ++i) hooksPageClick(s, kPieceNodeBase, {0, 0, 0});
  EXPECT_EQ(s.document->meshes[1].hooks.size(), 64u);
  EXPECT_FALSE(hooksPageClick(s, kPieceNodeBase, {0, 0, 0}));  // the 65th does nothing
}

}  // namespace
}  // namespace topo
