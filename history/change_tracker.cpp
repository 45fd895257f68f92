/*
 * Keeps the undo and redo history as a list with a cursor: changes below position are applied, and
 * those from position on can be redone. Recording cuts off the redo tail and appends, while undo
 * and redo pass one change to runChange and move the cursor only if it succeeds. After a failure
 * the step therefore stays current, and its text is copied to the tracker's message. A separate
 * pending place holds one payload during a drag, outside the list until the caller records it.
 */
#include "history/change_tracker.h"

#include <cstring>
#include <new>

#include "history/change_apply.h"
#include "history/change_payloads.h"
#include "platform/fixed_text.h"

namespace topo {

namespace {

const char* const kMemoryError = "CTRACK - Memory Error while adding change.";
const char* const kNoUndo = "No undo changes on buffer.";
const char* const kNoRedo = "No redo changes on buffer";
const char* const kUndoPointer = "CTRACK - Undo pointer error.";
const char* const kApplyGeneric = "APPLY - UNDEFINED ERROR";
const char* const kRollbackGeneric = "ROLLBACK - UNDEFINED ERROR";

// A handler's text, cut to 253 characters.
void copyHandlerText(char* field, const char* text) {
  char cut[ChangeMessageCopy + 1];
  // The length is capped before copying, so cut has room for the terminator even when the text is
  // longer.
  const size_t n = strnlen(text, ChangeMessageCopy);
  memcpy(cut, text, n);
  cut[n] = '\0';
  copyFixedText(field, ChangeMessageSize, cut);
}

// A drag that ends where it started changes nothing and is not worth an undo step.
bool movedNothing(const ChangePayload& payload) {
  const auto* moved = dynamic_cast<const ObjectsMovedPayload*>(&payload);
  if (!moved) return false;
  // One differing point is enough to keep the change. A payload without objects, or whose counts
  // are all 0, counts as unmoved.
  for (const MovedObject& o : moved->objects)
    for (int32_t i = 0; i < o.count && i < MaxPoints; ++i)
      if (!(o.before[i] == o.after[i])) return false;
  return true;
}

}  // namespace

bool runChange(Change& change, ChangeContext& context, bool redo) {
  copyFixedText(change.message, ChangeMessageSize, redo ? kApplyGeneric : kRollbackGeneric);
  if (!change.payload) return false;
  // The payload outlives each run, so text left by an earlier failure must be cleared or it would
  // be reported again.
  change.payload->message[0] = '\0';
  const bool ok = applyChange(change.kind, *change.payload, context, redo);
  if (!ok && change.payload->message[0] != '\0') copyHandlerText(change.message, change.payload->message);
  return ok;
}

void ChangeTracker::setMessage(const char* text) { copyFixedText(message, sizeof message, text); }

bool ChangeTracker::recordChange(int32_t kind, std::unique_ptr<ChangePayload> payload) {
  if (!payload) {
    setMessage(kMemoryError);
    return false;
  }
  // This returns before the list is touched, so a drag that moved nothing does not cost the user
  // the redo tail.
  if (kind == ChangeObjectsMoved && movedNothing(*payload)) return true;
  try {
    auto change = std::make_unique<Change>();
    change->kind = kind;
    change->payload = std::move(payload);
    // Make room first so that nothing is freed when the change cannot be stored.
    changes.reserve(static_cast<size_t>(limit > 0 ? limit : 1));
    // With limit 100 and position 100, the oldest change goes, position drops to 99, and the new
    // change brings it back to 100. A limit of 0 or less still keeps the one change being added.
    while (position >= limit && position > 0) {
      changes.erase(changes.begin());
      --position;
    }
    // With 5 changes and position 3, the changes at 3 and 4 are dropped, the new one lands at 3,
    // and position becomes 4.
    if (position < changeCount()) changes.erase(changes.begin() + position, changes.end());
    changes.push_back(std::move(change));
    ++position;
  } catch (const std::bad_alloc&) {
    // Only the steps before the erasing can run out of memory, so the existing history and
    // position are unchanged here.
    setMessage(kMemoryError);
    return false;
  }
  return true;
}

bool ChangeTracker::undo(Diagram& diagram, const MeshCatalog* meshes, DiagramScene* scene) {
  const int32_t p = position;
  if (p <= 0) {
    setMessage(kNoUndo);
    return false;
  }
  // A position past the end, or an empty entry, means the cursor and the list disagree; this is
  // reported apart from having nothing to undo.
  if (p > changeCount() || !changes[static_cast<size_t>(p - 1)]) {
    setMessage(kUndoPointer);
    return false;
  }
  Change& change = *changes[static_cast<size_t>(p - 1)];
  ChangeContext context{diagram, meshes, scene, terrainScene};
  // The tracker keeps the text and terrain scenes itself, while the diagram scene comes from the
  // caller each time.
  context.texts = textScene;
  if (!runChange(change, context, false)) {
    setMessage(change.message);
    return false;
  }
  position = p - 1;
  return true;
}

bool ChangeTracker::redo(Diagram& diagram, const MeshCatalog* meshes, DiagramScene* scene) {
  if (position < 0 || position >= changeCount() || !changes[static_cast<size_t>(position)]) {
    setMessage(kNoRedo);
    return false;
  }
  // The change at position is the first one not applied, so after an undo from 3 to 2, redo runs
  // index 2.
  Change& change = *changes[static_cast<size_t>(position)];
  ChangeContext context{diagram, meshes, scene, terrainScene};
  context.texts = textScene;
  if (!runChange(change, context, true)) {
    setMessage(change.message);
    return false;
  }
  ++position;
  return true;
}

void ChangeTracker::clearHistory() {
  // The limit, the last message and the scene pointers survive clearing.
  changes.clear();
  position = 0;
  pendingPayload.reset();
  pendingKind = NoPendingChange;
}

void ChangeTracker::beginPending(int32_t kind, std::unique_ptr<ChangePayload> payload) {
  pendingPayload = std::move(payload);
  // A null payload leaves nothing pending, whatever kind was given.
  pendingKind = pendingPayload ? static_cast<int16_t>(kind) : NoPendingChange;
}

std::unique_ptr<ChangePayload> ChangeTracker::takePending(int32_t kind) {
  // Asking with another kind leaves the pending payload where it is. The first test also keeps a
  // request for -1 from matching the empty state.
  if (pendingKind == NoPendingChange || pendingKind != kind) return nullptr;
  pendingKind = NoPendingChange;
  return std::move(pendingPayload);
}

bool addToGroup(GroupPayload& group, int32_t kind, std::unique_ptr<ChangePayload> payload) {
  if (!payload) return false;
  try {
    Change member;
    member.kind = kind;
    member.payload = std::move(payload);
    // Appending may move the whole vector, so references to earlier members must not be kept
    // across calls.
    group.members.push_back(std::move(member));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace topo
