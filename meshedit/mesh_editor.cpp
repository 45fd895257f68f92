/*
 * Carries out the editor's changes on a mesh-group document in memory: its meshes, their pieces
 * and hooks, and the shared texture list. Operations that take an index check it before they touch
 * the document. Meshes name their texture by position and carry their own position as a number, so
 * operations that move or erase entries repair those references before returning. The view
 * camera's movement, the parsing of typed numbers and the reset of the whole editor state work
 * without a window too.
 */
#include "meshedit/mesh_editor.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "meshes/image_record.h"
#include "model/graphics_context.h"

namespace topo {

namespace {

constexpr int kPieceWindowBase = 0x4000000;

bool validMesh(const MeshGroupDocument& d, int i) {
  return i >= 0 && i < static_cast<int>(d.meshes.size());
}

bool validTexture(const MeshGroupDocument& d, int i) {
  return i >= 0 && i < static_cast<int>(d.textures.size());
}

// A mesh's number is its position; its piece forms are numbered after it.
void renumberFrom(MeshGroupDocument& d, int first) {
  for (int i = std::max(first, 0); i < static_cast<int>(d.meshes.size()); ++i) {
    d.meshes[i].number = i;
    // The window id follows the mesh, not the piece: every piece of mesh 2 gets 0x4000002.
    for (Piece& p : d.meshes[i].pieces) p.pieceForm.windowId = i + kPieceWindowBase;
  }
}

// Empties both records before making them again for the mesh's current type, so that nothing
// entered under an earlier type is carried over.
void rebuildLegacyForms(DocumentMesh& m) {
  m.firstForm = WindowRecord{};
  m.secondForm = WindowRecord{};
  makeLegacyForms(m.type, m.firstForm, m.secondForm, m.hasSecondForm);
}

}  // namespace

int addDocumentMesh(MeshGroupDocument& d) {
  if (static_cast<int>(d.meshes.size()) >= kMaxDocumentMeshes) return -1;
  DocumentMesh m;
  // Taken before the push, the size is the index the new mesh is about to get.
  m.number = static_cast<int32_t>(d.meshes.size());
  m.type = MeshFurniture;
  m.name = "Name";
  m.textureIndex = -1;
  m.globalSize = {1.0f, 1.0f, 1.0f};
  m.lighting = 1;
  rebuildLegacyForms(m);
  d.meshes.push_back(std::move(m));
  return static_cast<int>(d.meshes.size()) - 1;
}

// Builds the copy field by field, because its pieces need forms made for the new mesh's number and
// meshes of their own. The legacy forms are made afresh from the type, so the source's entries in
// them are not copied.
int duplicateDocumentMesh(MeshGroupDocument& d, int index) {
  if (!validMesh(d, index) || static_cast<int>(d.meshes.size()) >= kMaxDocumentMeshes) return -1;
  const DocumentMesh& from = d.meshes[index];
  DocumentMesh copy;
  copy.number = static_cast<int32_t>(d.meshes.size());
  copy.type = from.type;
  copy.name = from.name;
  copy.textureIndex = from.textureIndex;
  copy.globalSize = from.globalSize;
  copy.lighting = from.lighting;
  copy.hooks = from.hooks;
  for (const Piece& p : from.pieces) {
    Piece piece;
    piece.type = p.type;
    // The order matters: this sets up the form for the new number, the source's texts and checks
    // then replace its contents, and the mesh is built last from those.
    buildPieceForm(piece, copy.number);
    piece.pieceForm.texts = p.pieceForm.texts;
    piece.pieceForm.checks = p.pieceForm.checks;
    buildPieceMesh(piece);
    copy.pieces.push_back(std::move(piece));
  }
  rebuildLegacyForms(copy);
  // May move the vector's storage, so `from` must not be used after this.
  d.meshes.push_back(std::move(copy));
  return static_cast<int>(d.meshes.size()) - 1;
}

void deleteDocumentMesh(MeshGroupDocument& d, int index) {
  if (!validMesh(d, index)) return;
  d.meshes.erase(d.meshes.begin() + index);
  // The mesh that followed the erased one now sits at `index`. Deleting 2 of five meshes turns the
  // former 3 and 4 into 2 and 3.
  renumberFrom(d, index);
}

void swapDocumentMeshes(MeshGroupDocument& d, int a, int b) {
  if (!validMesh(d, a) || !validMesh(d, b) || a == b) return;
  std::swap(d.meshes[a], d.meshes[b]);
  // Starting at the lower index covers both swapped meshes; those between them just get the same
  // number again.
  renumberFrom(d, std::min(a, b));
}

void setMeshTexture(MeshGroupDocument& d, int mesh, int texture) {
  // -1 is let through because it means "no texture".
  if (!validMesh(d, mesh) || (texture != -1 && !validTexture(d, texture))) return;
  d.meshes[mesh].textureIndex = texture;
}

void setMeshType(MeshGroupDocument& d, int mesh, int type) {
  if (!validMesh(d, mesh) || type < 0 || type > MeshTextH) return;
  d.meshes[mesh].type = type;
  rebuildLegacyForms(d.meshes[mesh]);
}

void setMeshName(MeshGroupDocument& d, int mesh, const std::string& name) {
  if (!validMesh(d, mesh)) return;
  d.meshes[mesh].name = name.substr(0, kMaxMeshNameLength);
}

void setGroupName(MeshGroupDocument& d, const std::string& name) {
  d.name = name.substr(0, kNameBytes - 1);
}

int addPiece(MeshGroupDocument& d, int mesh, int type) {
  if (!validMesh(d, mesh) || !isPieceType(type)) return -1;
  DocumentMesh& m = d.meshes[mesh];
  if (static_cast<int>(m.pieces.size()) >= kMaxPiecesPerMesh) return -1;
  Piece piece;
  piece.type = type;
  buildPieceForm(piece, m.number);
  buildPieceMesh(piece);
  m.pieces.push_back(std::move(piece));
  return static_cast<int>(m.pieces.size()) - 1;
}

void deletePiece(MeshGroupDocument& d, int mesh, int index) {
  if (!validMesh(d, mesh)) return;
  auto& pieces = d.meshes[mesh].pieces;
  if (index < 0 || index >= static_cast<int>(pieces.size())) return;
  // The other pieces need no renumbering, since their window ids depend on the mesh alone.
  pieces.erase(pieces.begin() + index);
}

void addHookAt(MeshGroupDocument& d, int mesh, float x, float y, float z) {
  if (!validMesh(d, mesh)) return;
  DocumentMesh& m = d.meshes[mesh];
  if (static_cast<int>(m.hooks.size()) >= kMaxHooksPerMesh) return;
  const irr::core::vector3df& s = m.globalSize;
  // A size of zero cannot come from the size fields (1 .. 10000); a file may still carry one.
  if (s.X == 0.0f || s.Y == 0.0f || s.Z == 0.0f) return;
  // The view scales hooks by the cube again, so the scale is divided out here: a click at x = 3 on
  // a mesh of size 2 is stored as 1.5.
  m.hooks.emplace_back(x / s.X, y / s.Y, z / s.Z);
}

// Takes coordinates that are already unscaled, unlike addHookAt, and stores them as given.
void setHook(MeshGroupDocument& d, int mesh, int index, float x, float y, float z) {
  if (!validMesh(d, mesh)) return;
  auto& hooks = d.meshes[mesh].hooks;
  if (index < 0 || index >= static_cast<int>(hooks.size())) return;
  hooks[index].set(x, y, z);
}

void deleteHook(MeshGroupDocument& d, int mesh, int index) {
  if (!validMesh(d, mesh)) return;
  auto& hooks = d.meshes[mesh].hooks;
  if (index < 0 || index >= static_cast<int>(hooks.size())) return;
  hooks.erase(hooks.begin() + index);
}

void swapHooks(MeshGroupDocument& d, int mesh, int a, int b) {
  if (!validMesh(d, mesh)) return;
  auto& hooks = d.meshes[mesh].hooks;
  int n = static_cast<int>(hooks.size());
  if (a < 0 || b < 0 || a >= n || b >= n) return;
  std::swap(hooks[a], hooks[b]);
}

int addTexture(MeshGroupDocument& d, irr::video::IVideoDriver* driver, const std::string& file,
               const std::string& name) {
  if (!driver || static_cast<int>(d.textures.size()) >= kMaxDocumentTextures) return -1;
  irr::video::IImage* picture = driver->createImageFromFile(file.c_str());
  if (!picture) return -1;
  ImageData image;
  bool converted = imageFromEngineImage(picture, image);
  // The loaded picture comes with a reference of ours. It is given back before the result is
  // tested, so both outcomes release it.
  picture->drop();
  if (!converted) return -1;
  return d.addTexture(name, std::move(image));
}

void renameTexture(MeshGroupDocument& d, int index, const std::string& name) {
  if (!validTexture(d, index)) return;
  d.textures[index].name = name.substr(0, kMaxTextureNameLength);
}

void swapTextures(MeshGroupDocument& d, int a, int b) {
  if (!validTexture(d, a) || !validTexture(d, b) || a == b) return;
  std::swap(d.textures[a], d.textures[b]);
  for (DocumentMesh& m : d.meshes) {
    // The else matters: without it a mesh just moved from a to b would be moved straight back.
    if (m.textureIndex == a) m.textureIndex = b;
    else if (m.textureIndex == b) m.textureIndex = a;
  }
}

void removeTexture(MeshGroupDocument& d, int index) {
  if (!validTexture(d, index)) return;
  irr::video::ITexture* texture = d.textures[index].texture;
  GraphicsContext* context = d.context();
  // Done while the entry still holds the pointer. Without a texture, context or driver only the
  // document's entry goes.
  if (texture && context && context->driver) context->driver->removeTexture(texture);
  d.textures.erase(d.textures.begin() + index);
  for (DocumentMesh& m : d.meshes) {
    // After removing texture 2, a mesh that used 2 has none, one that used 5 uses 4, and one that
    // used 1 is unchanged.
    if (m.textureIndex == index) m.textureIndex = -1;
    else if (m.textureIndex > index) --m.textureIndex;
  }
}

// Leaves `value` untouched on failure. Spaces around the number are allowed, so " 2.5 " gives 2.5,
// while "2.5m" and an empty text are refused.
bool parseEditorNumber(const std::string& text, float& value) {
  const char* begin = text.c_str();
  while (*begin == ' ') ++begin;
  if (*begin == '\0') return false;
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(begin, &end);
  if (end == begin || errno == ERANGE) return false;
  while (*end == ' ') ++end;
  // strtod also accepts words such as "inf" and "nan", which would otherwise pass as numbers.
  if (*end != '\0' || !std::isfinite(v)) return false;
  value = static_cast<float>(v);
  return true;
}

void MeshViewCamera::drag(int dx, int dy) {
  // Fifty pixels turn the camera by one radian. The turn keeps the horizontal distance from the
  // axis; only the change of height below alters the distance to the origin.
  float a = -static_cast<float>(dx) / 50.0f;
  float x = position.X, z = position.Z;
  position.X = std::cos(a) * x - std::sin(a) * z;
  position.Z = std::sin(a) * x + std::cos(a) * z;
  position.Y += static_cast<float>(dy) / 50.0f;
}

void MeshViewCamera::wheel(float delta) {
  if (delta > 0.0f) {
    // Compares squared lengths, so 10000 stands for a distance of 100. The test comes before the
    // step, so one step may pass the limit: 99 becomes 108.9.
    if (position.getLengthSQ() < 10000.0f) position *= 1.1f;
  } else if (delta < 0.0f) {
    if (position.getLengthSQ() > 1.0f) position *= 0.9f;
  }
}

void MeshEditorState::reset(std::unique_ptr<MeshGroupDocument> next) {
  // Read before the assignment below destroys the old document, since an empty replacement needs
  // the same context.
  GraphicsContext* context = document ? document->context() : nullptr;
  document = next ? std::move(next) : std::make_unique<MeshGroupDocument>(context);
  // The old indices would point into the new document's unrelated lists.
  selectedMesh = selectedPiece = selectedHook = -1;
  page = PAGE_GROUP_PROPERTIES;
  camera = MeshViewCamera{};
  draggedWindow = -1;
  firstTextureShown = 0;
  for (Window* w : {&groupPropertiesWindow, &groupWindow, &propertiesWindow, &pieceFormWindow, &hookWindow,
                    &legacyFirstWindow, &legacySecondWindow})
    clearWindow(*w);
}

}  // namespace topo
