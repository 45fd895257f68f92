#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "history/change.h"

// The undo and redo history of the diagram: at most `limit` changes, oldest first; `position`
// changes are applied. Undo takes change position - 1 back, redo applies change position again.
// Nothing is shown from here: a failure leaves its text in `message` for the caller.
namespace topo {

struct Diagram;
class DiagramScene;
class TextScene;
class MeshCatalog;
struct GroupPayload;
class TerrainScene;

constexpr int32_t ChangeLimit = 100;
constexpr int16_t NoPendingChange = -1;

// What undo and redo act on: the diagram's records, the mesh catalog that placing an element
// again reads (may be null), and the scene that shows the diagram (null: records only).
struct ChangeContext {
  Diagram& diagram;
  const MeshCatalog* meshes = nullptr;
  DiagramScene* scene = nullptr;
  TerrainScene* terrain = nullptr;  // the floor and elevation nodes (null: records only)
  TextScene* texts = nullptr;  // the text boxes' nodes (null: records only)
};

struct ChangeTracker {
  int32_t limit = ChangeLimit;
  int32_t position = 0;
  std::vector<std::unique_ptr<Change>> changes;
  int16_t pendingKind = NoPendingChange;
  std::unique_ptr<ChangePayload> pendingPayload;
  char message[ChangeMessageSize] = {};
  // Where undo and redo of text-element changes show the boxes again (null: records only).
  TextScene* textScene = nullptr;
  // Where undo and redo of floor and elevation changes rebuild their nodes (null: records only).
  TerrainScene* terrainScene = nullptr;

  // Adds a change whose payload is already filled: frees the oldest change while the history is
  // full, then the redo tail, then appends. A moved-objects change in which nothing moved is
  // dropped (still true). False with "CTRACK - Memory Error while adding change." when the change
  // cannot be stored (or the payload is missing); the payload is then freed.
  bool recordChange(int32_t kind, std::unique_ptr<ChangePayload> payload);

  bool undo(Diagram& diagram, const MeshCatalog* meshes = nullptr, DiagramScene* scene = nullptr);
  bool redo(Diagram& diagram, const MeshCatalog* meshes = nullptr, DiagramScene* scene = nullptr);

  // Frees every change and the pending one; position 0.
  void clearHistory();

  // A drag parks its payload when the button goes down (replacing any pending one) and takes it
  // back with the same kind when the button comes up; any other kind gets nothing.
  void beginPending(int32_t kind, std::unique_ptr<ChangePayload> payload);
  std::unique_ptr<ChangePayload> takePending(int32_t kind);
  template <typename T>
  std::unique_ptr<T> takePendingAs(int32_t kind) {
    if (pendingKind != kind || !dynamic_cast<T*>(pendingPayload.get())) return nullptr;
    pendingKind = NoPendingChange;
    return std::unique_ptr<T>(static_cast<T*>(pendingPayload.release()));
  }

  int32_t changeCount() const { return static_cast<int32_t>(changes.size()); }
  bool canUndo() const { return position > 0; }
  bool canRedo() const { return position < changeCount(); }

 private:
  void setMessage(const char* text);
};

// Appends a member change to a kind-1 payload. False (the payload freed) when memory fails or
// the payload is missing.
bool addToGroup(GroupPayload& group, int32_t kind, std::unique_ptr<ChangePayload> payload);

// Runs one change's redo or undo handler: the change's message is first set to the generic text,
// then replaced by the handler's own text when it fails and left one. Groups use it for members.
bool runChange(Change& change, ChangeContext& context, bool redo);

}  // namespace topo
