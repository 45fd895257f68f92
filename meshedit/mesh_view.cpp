/*
 * Turns the selected mesh into scene nodes, and clicks on those nodes back into edits. showMesh
 * rebuilds the scene from the editor state and gives each piece and hook marker an id that tells
 * what it stands for, and a triangle selector. pickMeshView sends a click's ray against the
 * selectors and answers the id of the nearest hit, which hooksPageClick decodes to add or select a
 * hook. Pieces and markers are children of the unit cube, so its scale applies to them all.
 */
#include "meshedit/mesh_view.h"

#include "meshedit/mesh_editor.h"
#include "meshes/mesh_group.h"
#include "model/graphics_context.h"
#include "scene/camera.h"

namespace topo {

namespace {

using namespace irr;

// A text that does not parse counts as 0, so a half-typed position or rotation still lets the
// piece be shown.
float fieldValue(const PieceForm& form, int id) {
  float v = 0.0f;
  return parseEditorNumber(form.text(id), v) ? v : 0.0f;
}

video::ITexture* globalTexture(const MeshGroup* global, size_t index) {
  if (!global || index >= global->textures.size()) return nullptr;
  return global->textures[index].texture;
}

}  // namespace

// `point` is written only when something is hit; on -1 it keeps the caller's value.
s32 pickMeshView(GraphicsContext& g, int x, int y, core::vector3df& point) {
  if (!g.sceneManager || !g.camera) return -1;
  // A click may come before the view just rebuilt has been drawn: the camera's matrices and the
  // nodes' placements are brought up to date first (the camera's render sets only them).
  g.camera->updateAbsolutePosition();
  g.camera->render();
  if (scene::ISceneNode* root = g.sceneManager->getSceneNodeFromId(kUnitCubeNodeId)) {
    // The cube goes first, because a child's absolute placement is computed from its parent's. One
    // level is enough, as showMesh hangs the pieces and markers directly under the cube.
    root->updateAbsolutePosition();
    for (scene::ISceneNode* child : root->getChildren()) child->updateAbsolutePosition();
  }
  scene::ISceneCollisionManager* collisions = g.sceneManager->getSceneCollisionManager();
  const core::line3df ray = collisions->getRayFromScreenCoordinates(core::position2di(x, y), g.camera);
  // Each piece and marker keeps its own selector; the nearest hit among them wins.
  s32 best = -1;
  f32 bestDistance = 0;
  scene::ISceneNode* cube = g.sceneManager->getSceneNodeFromId(kUnitCubeNodeId);
  if (!cube) return -1;
  for (scene::ISceneNode* child : cube->getChildren()) {
    scene::ITriangleSelector* selector = child->getTriangleSelector();
    if (!selector) continue;
    core::vector3df p;
    core::triangle3df t;
    scene::ISceneNode* n = nullptr;
    if (!collisions->getCollisionPoint(ray, selector, p, t, n)) continue;
    // Squared distances sort the same way as real ones and save the square root.
    const f32 d = p.getDistanceFromSQ(ray.start);
    if (best < 0 || d < bestDistance) {
      best = child->getID();
      bestDistance = d;
      point = p;
    }
  }
  return best;
}

bool hooksPageClick(MeshEditorState& state, s32 nodeId, const core::vector3df& point) {
  DocumentMesh* mesh = state.mesh();
  if (!mesh || nodeId < 0) return false;
  if (nodeId >= kPieceNodeBase && nodeId < kPieceNodeBase + kMaxPiecesPerMesh) {
    // addHookAt reports nothing, so the count tells whether it refused, as it does at the hook
    // limit or for a size of zero.
    const size_t before = mesh->hooks.size();
    addHookAt(*state.document, state.selectedMesh, point.X, point.Y, point.Z);
    return mesh->hooks.size() != before;
  }
  // Undoes hookMarkerNodeId: hook 3 of mesh 2 has the id 0x5020003, whose upper part is 0x502 and
  // whose lower 16 bits are 3.
  if ((nodeId >> 16) == mesh->number + 0x500) {
    const int hook = nodeId & 0xFFFF;
    if (hook >= static_cast<int>(mesh->hooks.size())) return false;
    state.selectedHook = hook;
    return true;
  }
  return false;
}

void placeViewCamera(GraphicsContext& g, const MeshEditorState& state) {
  if (!g.camera) return;
  g.camera->setPosition(state.camera.position);
  g.camera->setTarget(core::vector3df(0, 0, 0));
  // Setting the position changes only the relative placement; this makes the absolute one current
  // without waiting for the next drawing.
  g.camera->updateAbsolutePosition();
}

void showMesh(GraphicsContext& g, MeshEditorState& state, const MeshGroup* global) {
  scene::ISceneManager* smgr = g.sceneManager;
  if (!smgr) return;
  resetScene(g);
  // Comes before the test for a mesh, so the camera follows the state even when nothing is
  // selected.
  placeViewCamera(g, state);
  DocumentMesh* mesh = state.mesh();
  if (!mesh) return;

  const core::vector3df size = mesh->globalSize;
  scene::IMesh* cubeMesh = smgr->getGeometryCreator()->createCubeMesh(core::vector3df(1, 1, 1));
  scene::IMeshSceneNode* cube = smgr->addMeshSceneNode(cubeMesh, nullptr, kUnitCubeNodeId);
  // The scene node holds its own reference, so the one from the creation is given back.
  cubeMesh->drop();
  cube->setScale(size);
  cube->setMaterialFlag(video::EMF_WIREFRAME, true);
  cube->setMaterialFlag(video::EMF_BACK_FACE_CULLING, false);
  // With front faces culled and back faces kept, only the cube's far sides are drawn, and its
  // wires do not cross in front of the pieces.
  cube->setMaterialFlag(video::EMF_FRONT_FACE_CULLING, true);
  cube->setMaterialFlag(video::EMF_LIGHTING, false);
  if (video::ITexture* t = globalTexture(global, 0)) cube->setMaterialTexture(0, t);

  video::ITexture* texture = nullptr;
  if (mesh->textureIndex >= 0 && mesh->textureIndex < static_cast<int>(state.document->textures.size()))
    texture = state.document->textures[mesh->textureIndex].texture;

  for (size_t i = 0; i < mesh->pieces.size(); ++i) {
    Piece& piece = mesh->pieces[i];
    // Built again on each showing, so that the node matches the form's present texts.
    buildPieceMesh(piece);
    if (!piece.mesh) continue;  // a form whose texts build nothing shows nothing
    const PieceForm& f = piece.pieceForm;
    core::vector3df position(fieldValue(f, FIELD_POS_X), fieldValue(f, FIELD_POS_Y), fieldValue(f, FIELD_POS_Z));
    core::vector3df rotation(fieldValue(f, FIELD_ROT_X), fieldValue(f, FIELD_ROT_Y), fieldValue(f, FIELD_ROT_Z));
    // Position is relative to the cube and scaled with it: 0.5 on a mesh of size 4 lands 2 units
    // from the centre.
    scene::IMeshSceneNode* node = smgr->addMeshSceneNode(piece.mesh.get(), cube,
                                                         kPieceNodeBase + static_cast<s32>(i), position, rotation);
    node->setMaterialTexture(0, texture);
    // The cube's scale also stretches the normals, which would falsify the lighting if they were
    // not brought back to unit length.
    node->setMaterialFlag(video::EMF_NORMALIZE_NORMALS, true);
    node->setMaterialFlag(video::EMF_LIGHTING, mesh->lighting != 0);
    for (u32 m = 0; m < node->getMaterialCount(); ++m) {
      node->getMaterial(m).Shininess = 0.0f;
      // The engine divides the bias by 8, so -8 picks a mipmap one level sharper.
      node->getMaterial(m).TextureLayer[0].LODBias = -8;
    }
    scene::ITriangleSelector* selector = smgr->createTriangleSelector(piece.mesh.get(), node);
    node->setTriangleSelector(selector);
    selector->drop();
  }

  scene::IMesh* marker = nullptr;
  if (global && kHookMarkerMesh < static_cast<int>(global->meshes.size()) && global->meshes[kHookMarkerMesh])
    marker = global->meshes[kHookMarkerMesh]->mesh.get();
  if (!marker) return;
  // Cancels the cube's scale so that markers keep their own size: at size 4 the factor is 0.25. A
  // size of zero falls back to 1 to avoid dividing by it.
  const core::vector3df markerScale(size.X != 0 ? 1.0f / size.X : 1.0f, size.Y != 0 ? 1.0f / size.Y : 1.0f,
                                    size.Z != 0 ? 1.0f / size.Z : 1.0f);
  for (size_t i = 0; i < mesh->hooks.size(); ++i) {
    scene::IMeshSceneNode* node = smgr->addMeshSceneNode(marker, cube, hookMarkerNodeId(mesh->number, static_cast<int>(i)),
                                                         mesh->hooks[i], core::vector3df(0, 0, 0), markerScale);
    const bool selected = static_cast<int>(i) == state.selectedHook;
    if (video::ITexture* t = globalTexture(global, selected ? 1 : 0)) node->setMaterialTexture(0, t);
    node->setMaterialFlag(video::EMF_LIGHTING, false);
    scene::ITriangleSelector* selector = smgr->createTriangleSelector(marker, node);
    node->setTriangleSelector(selector);
    selector->drop();
  }
}

}  // namespace topo
