#pragma once
#include <irrlicht.h>

#include <memory>
#include <string>

#include "meshes/mesh_group_document.h"
#include "ui/window.h"

// The mesh-group editor's state and the operations on the document it edits. Everything here
// works without a window: the view and the windows read this state and call these operations.
namespace topo {

struct GraphicsContext;

// The editor's pages, kept in the application's interaction state.
enum MeshEditorPage {
  PAGE_GROUP_PROPERTIES = 50,
  PAGE_MESHES = 51,
  PAGE_LEGACY_FORMS = 52,
  PAGE_HOOKS = 53,
  PAGE_DRAG_MESHES = 54,  // camera drag begun on the meshes page
  PAGE_DRAG_HOOKS = 55    // camera drag begun on the hooks page
};

// The editor toolbar's commands: one per page ("Mesh Group", "Mesh", "Window", "Hooks").
constexpr int kPageCommandBase = 250;  // + page - PAGE_GROUP_PROPERTIES
inline int pageCommand(int page) { return kPageCommandBase + page - PAGE_GROUP_PROPERTIES; }

constexpr size_t kMaxMeshNameLength = 127;

// An out-of-range index makes every operation below do nothing (or answer -1).
int addDocumentMesh(MeshGroupDocument& document);
int duplicateDocumentMesh(MeshGroupDocument& document, int index);
void deleteDocumentMesh(MeshGroupDocument& document, int index);
void swapDocumentMeshes(MeshGroupDocument& document, int a, int b);
void setMeshTexture(MeshGroupDocument& document, int mesh, int texture);
void setMeshType(MeshGroupDocument& document, int mesh, int type);
void setMeshName(MeshGroupDocument& document, int mesh, const std::string& name);
void setGroupName(MeshGroupDocument& document, const std::string& name);

int addPiece(MeshGroupDocument& document, int mesh, int type);
void deletePiece(MeshGroupDocument& document, int mesh, int index);

// A hook at a point of the scaled mesh is stored in unscaled mesh coordinates.
void addHookAt(MeshGroupDocument& document, int mesh, float x, float y, float z);
void setHook(MeshGroupDocument& document, int mesh, int index, float x, float y, float z);
void deleteHook(MeshGroupDocument& document, int mesh, int index);
void swapHooks(MeshGroupDocument& document, int mesh, int a, int b);

// Loads the picture through the driver; -1 when 256 textures exist or the file is no picture.
int addTexture(MeshGroupDocument& document, irr::video::IVideoDriver* driver, const std::string& file,
               const std::string& name);
void renameTexture(MeshGroupDocument& document, int index, const std::string& name);
// Swapping and removing keep each mesh's texture index on the same picture; meshes that used
// a removed picture have none afterwards.
void swapTextures(MeshGroupDocument& document, int a, int b);
void removeTexture(MeshGroupDocument& document, int index);

// Parses a decimal field as the editor's windows do: the whole text must be a number.
bool parseEditorNumber(const std::string& text, float& value);

// The view camera: it always looks at the origin from `position`.
struct MeshViewCamera {
  irr::core::vector3df position{1.0f, 1.0f, -2.0f};
  // A drag by (dx, dy) pixels turns the position about the vertical axis and raises it.
  void drag(int dx, int dy);
  // A forward turn (delta > 0) moves out by 1.1 while closer than 100 to the origin, a
  // backward turn in by 0.9 while farther than 1.
  void wheel(float delta);
};

struct MeshEditorState {
  explicit MeshEditorState(GraphicsContext* context = nullptr)
      : document(std::make_unique<MeshGroupDocument>(context)) {}
  std::unique_ptr<MeshGroupDocument> document;
  int selectedMesh = -1;
  int selectedPiece = -1;
  int selectedHook = -1;
  int page = PAGE_GROUP_PROPERTIES;
  MeshViewCamera camera;
  Window groupPropertiesWindow;  // "Mesh Group Properties" (103)
  Window groupWindow;       // "Mesh Group" (104)
  Window propertiesWindow;  // the selected mesh's properties (105)
  Window pieceFormWindow;   // the selected piece's form ("Element"), built while one is chosen
  Window hookWindow;        // "Hook %i" (106), built while a hook is selected
  Window legacyFirstWindow, legacySecondWindow;  // the legacy-forms page's copies of the forms
  int32_t draggedWindow = -1;
  int firstTextureShown = 0;  // the first texture cell of "Mesh Group Properties", a multiple of 35  // the window whose title bar the left button holds, -1 none

  DocumentMesh* mesh() {
    return selectedMesh >= 0 && selectedMesh < static_cast<int>(document->meshes.size())
               ? &document->meshes[selectedMesh] : nullptr;
  }
  // Starts over with an empty document (or the given one), no selection, the first page.
  void reset(std::unique_ptr<MeshGroupDocument> next);
};

}  // namespace topo
