/*
 * Routes one undo or redo step to the handler family that knows its kind, and runs a group by
 * sending its members through runChange, leaving failure texts in the payload.
 */
#include "history/change_apply.h"

#include "history/change_payloads.h"
#include "history/change_texts.h"
#include "history/change_terrain.h"
#include "platform/fixed_text.h"

namespace topo {

bool failWith(ChangePayload& payload, const char* text) {
  copyFixedText(payload.message, sizeof payload.message, text);
  return false;
}

bool applyGroup(GroupPayload& group, ChangeContext& context, bool redo) {
  const size_t n = group.members.size();
  for (size_t k = 0; k < n; ++k) {
    // Undo runs backwards: three members redo as 0, 1, 2 and undo as 2, 1, 0, so each one meets
    // the state its own redo left.
    Change& member = group.members[redo ? k : n - 1 - k];
    // The first member that fails stops the walk; what was done stays done.
    if (!runChange(member, context, redo)) return failWith(group, member.message);
  }
  return true;
}

bool applyChange(int32_t kind, ChangePayload& payload, ChangeContext& context, bool redo) {
  if (kind == ChangeGroup) {
    auto* group = dynamic_cast<GroupPayload*>(&payload);
    if (!group) return false;
    // A member's own text replaces this one when it fails.
    failWith(*group, redo ? "Group change redo error." : "Group change undo error.");
    if (applyGroup(*group, context, redo)) {
      group->message[0] = '\0';
      return true;
    }
    return false;
  }
  // A family sets known when the kind is its own, and the later ones are then skipped; a kind that
  // none claims fails.
  bool known = false;
  bool ok = applyElementKind(kind, payload, context, redo, known);
  if (!known) ok = applyConnectorKind(kind, payload, context, redo, known);
  if (!known) ok = applyDataKind(kind, payload, context, redo, known);
  if (!known) ok = applyTextKind(kind, payload, context, redo, known);
  if (!known) ok = applyTerrainKind(kind, payload, context, redo, known);
  return known && ok;
}

}  // namespace topo
