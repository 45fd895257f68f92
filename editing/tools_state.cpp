/*
 * Keeps the state of the editing tools and decides which tool is active. The ToolState is made on
 * first use and belongs to one diagram: toolStateOf compares the diagram pointers and starts
 * afresh when they differ, so callers should fetch the state through it. Arming a command stores
 * the current interaction state before replacing it, unless that state is a held button's. Picks
 * go through one replaceable source, with the engine's ray as the default.
 */
#include <memory>

#include "editing/tools.h"
#include "model/diagram_scene.h"
#include "model/object_ids.h"
#include "model/pick.h"

namespace topo {

namespace {

// A function-local static is constructed at its first use, so it does not depend on initialisation
// order between translation units. It is empty until setPickSource fills it.
PickSource& pickSource() {
  static PickSource source;
  return source;
}

// Picks with the engine's ray from the main camera (model/pick.h): the first visible node with a
// triangle selector, filtered by the active group.
ScenePick enginePick(AppState& app, int x, int y) {
  ScenePick result;
  GraphicsContext* g = app.graphics.get();
  if (!g || !g->sceneManager || !app.diagram) return result;
  const PickHit hit = pickFiltered(*g, *app.diagram, irr::core::position2di(x, y));
  result.code = hit.code;
  result.point = hit.point;
  return result;
}

}  // namespace

namespace {

// The preview nodes are held by reference, so dropping them is safe even after the scene that
// showed them was rebuilt.
void releasePreviewNodes(ToolState& t) {
  for (irr::scene::ISceneNode* node : {t.placingNode, t.previewNode}) {
    if (!node) continue;
    // remove detaches the node from its parent, which gives up the parent's reference; drop then
    // gives up the one taken by grab when the preview was made. Without that grab the count would
    // fall once too often.
    node->remove();
    node->drop();
  }
  t.placingNode = t.previewNode = nullptr;
}

// Nothing of the old selection or drag carries over; the chosen connector type stays.
void startAfresh(ToolState& t, const Diagram* diagram) {
  releasePreviewNodes(t);
  const int32_t connectorType = t.connectorType;
  // The assignment overwrites the node pointers, so the nodes must be released first or their
  // references would leak.
  t = ToolState();
  t.connectorType = connectorType;
  t.diagramSeen = diagram;
}

}  // namespace

// The state is reset in place on a change of diagram, so a reference taken earlier still points to
// the same object but finds its contents cleared. Only forgetToolState destroys the object.
ToolState& toolStateOf(AppState& app) {
  if (!app.tools) app.tools = std::make_unique<ToolState>();
  if (app.tools->diagramSeen != app.diagram.get()) startAfresh(*app.tools, app.diagram.get());
  return *app.tools;
}

void resetTools(AppState& app) { startAfresh(toolStateOf(app), app.diagram.get()); }

// Unlike resetTools this gives up the chosen connector type as well; the next toolStateOf builds a
// new state.
void forgetToolState(AppState& app) {
  if (!app.tools) return;
  releasePreviewNodes(*app.tools);
  app.tools.reset();
}

// The source is consulted at each pick, so a replacement takes effect at once, and setting an
// empty one brings back the engine pick.
ScenePick pickAt(AppState& app, int x, int y) {
  if (pickSource()) return pickSource()(app, x, y);
  return enginePick(app, x, y);
}

void setPickSource(PickSource source) { pickSource() = std::move(source); }

bool toolPickSourceReplaced() { return static_cast<bool>(pickSource()); }

// The bounds are inclusive, and a NaN coordinate fails because its comparisons are false.
bool pointInRange(const irr::core::vector3df& p) {
  return p.Y >= -1.0f && p.Y <= 1000.0f && p.X >= -1000.0f && p.X <= 1000.0f && p.Z >= -1000.0f &&
         p.Z <= 1000.0f;
}

namespace {

// The state a toolbar command holds while armed or while its button is held; -1 for commands
// that only act.
int stateForCommand(int32_t command) {
  switch (command) {
    case CMD_MOVE:
    case CMD_GRAB_MOVE: return STATE_IDLE;
    case CMD_LINE:
    case CMD_LIGHTNING:
    case CMD_ARROW:
    case CMD_DOUBLE_ARROW: return STATE_CONNECTOR_ARMED;
    case CMD_BEND: return STATE_BEND_ARMED;
    case CMD_SELECT: return STATE_SELECT_ARMED;
    case CMD_COPY: return STATE_COPY;
    case CMD_PASTE: return STATE_PASTE;
    case CMD_DELETE: return STATE_DELETE;
    case CMD_CREATE_TEXT: return STATE_CREATE_TEXT;
    case CMD_CREATE_ELEVATION: return STATE_ELEVATION_CREATE;
    case CMD_MOVE_ELEVATION: return STATE_ELEVATION_MOVE;
    case CMD_RESIZE_ELEVATION: return STATE_ELEVATION_RESIZE;
    case CMD_HEIGHT_ELEVATION: return STATE_ELEVATION_HEIGHT;
    case CMD_TOP_ELEVATION: return STATE_ELEVATION_TOP;
    case CMD_ROTATE_GRAPH: return STATE_GRAPH_ROTATE;
    case CMD_RESIZE_GRAPH: return STATE_GRAPH_RESIZE;
    case CMD_SHOW_HOOKS: return STATE_TOGGLE_HELD;
    case CMD_SHOW_MESHES: return STATE_TOGGLE_HELD2;
    case CMD_UNDO: return STATE_UNDO_HELD;
    case CMD_REDO: return STATE_REDO_HELD;
    case CMD_OSPF: return STATE_AREAS_HELD;
    case CMD_OSPFV3: return STATE_AREAS_HELD2;
    case CMD_ISIS:
    case CMD_BGP: return STATE_AREAS_HELD3;
    default: return -1;
  }
}

bool isHeldState(int state) {
  // The range test relies on the enumerators from STATE_UNDO_HELD to STATE_AREAS_HELD3 being
  // contiguous, with nothing but held states between them.
  return state == STATE_COPY || state == STATE_PASTE || state == STATE_DELETE || state == STATE_TOGGLE_HELD ||
         state == STATE_TOGGLE_HELD2 || (state >= STATE_UNDO_HELD && state <= STATE_AREAS_HELD3);
}

}  // namespace

// An unknown command returns false before anything is changed. Example: with the select tool
// armed, CMD_COPY saves STATE_SELECT_ARMED; a CMD_PASTE that follows while the copy state is
// active leaves that saved value alone.
bool armToolbarCommand(AppState& app, int32_t command) {
  const int state = stateForCommand(command);
  if (state < 0) return false;
  // A held button returns to the tool that was armed, not to another held button's state.
  if (!isHeldState(app.interactionState)) app.savedInteractionState = app.interactionState;
  app.interactionState = state;
  ToolState& t = toolStateOf(app);
  if (command == CMD_MOVE) app.grabMoveDefault = 0;
  if (command == CMD_GRAB_MOVE) app.grabMoveDefault = 1;
  // The type is the offset from CMD_LINE, so the four command ids must stay consecutive;
  // toolCommandForState adds the offset back.
  if (command >= CMD_LINE && command <= CMD_DOUBLE_ARROW) t.connectorType = command - CMD_LINE;
  return true;
}

// The inverse of stateForCommand for tools that stay armed; held and other states give the current
// move command. It reads app.tools directly because toolStateOf may create or reset the state,
// which a const app forbids.
int32_t toolCommandForState(const AppState& app, int state) {
  switch (state) {
    case STATE_CONNECTOR_ARMED: return CMD_LINE + (app.tools ? app.tools->connectorType : 0);
    case STATE_BEND_ARMED: return CMD_BEND;
    case STATE_SELECT_ARMED: return CMD_SELECT;
    case STATE_CREATE_TEXT: return CMD_CREATE_TEXT;
    case STATE_ELEVATION_CREATE: return CMD_CREATE_ELEVATION;
    case STATE_ELEVATION_MOVE: return CMD_MOVE_ELEVATION;
    case STATE_ELEVATION_RESIZE: return CMD_RESIZE_ELEVATION;
    case STATE_ELEVATION_HEIGHT: return CMD_HEIGHT_ELEVATION;
    case STATE_ELEVATION_TOP: return CMD_TOP_ELEVATION;
    case STATE_GRAPH_ROTATE: return CMD_ROTATE_GRAPH;
    case STATE_GRAPH_RESIZE: return CMD_RESIZE_GRAPH;
    default: return app.grabMoveDefault ? CMD_GRAB_MOVE : CMD_MOVE;
  }
}

void reselectTool(AppState& app) {
  if (app.windowManager) app.windowManager->selectToolbarCommand(toolCommandForState(app, app.interactionState));
}

bool armHookChange(AppState& app, int32_t connector, int end) {
  if (!app.diagram || (end != 1 && end != 2)) return false;
  const Connector* c = liveConnector(*app.diagram, connector);
  // Only an end that is attached to something can change its hook; a refusal leaves the
  // interaction state as it was.
  if (!c || (end == 1 ? c->end1 : c->end2) == nullptr) return false;
  if (!isHeldState(app.interactionState)) app.savedInteractionState = app.interactionState;
  app.interactionState = end == 1 ? STATE_HOOK_END1 : STATE_HOOK_END2;
  toolStateOf(app).hookChangeConnector = connector;
  return true;
}

}  // namespace topo
