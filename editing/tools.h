#pragma once
#include <irrlicht.h>

#include <cstdint>
#include <functional>

#include "editing/app_state.h"
#include "editing/editor_host.h"
#include "editing/selection.h"

// The tools of the diagram mode: the interaction states, the state the tools keep between events,
// arming from the toolbar, picking, and the handlers the dispatcher (editing/diagram_input.h)
// calls. Every handler returns false (the events are not consumed), except the key handler for
// a key that a window used.
namespace topo {

enum InteractionState {
  STATE_IDLE = 0,               // the move tool ("Move" or "Grab & Move")
  STATE_CONNECTOR_ARMED = 1,
  STATE_DRAWING_CONNECTOR = 2,
  STATE_WINDOW_DRAG = 3,
  STATE_COPY = 4,
  STATE_PASTE = 5,
  STATE_SELECT_ARMED = 6,
  STATE_DELETE = 7,
  STATE_PAN = 8,
  STATE_TURN = 9,
  STATE_MOVE = 10,
  STATE_ROTATE = 11,
  STATE_SCALE_WIDTH = 12,
  STATE_SCALE_HEIGHT = 13,
  STATE_PLACING = 14,
  STATE_RUBBER_BAND = 15,
  STATE_BEND_ARMED = 16,
  STATE_BINDING = 17,
  STATE_TOGGLE_HELD = 18,
  STATE_HOOK_END1 = 19,
  STATE_HOOK_END2 = 20,
  STATE_AUTOVIEW = 21,
  STATE_TOGGLE_HELD2 = 22,
  STATE_ELEVATION_CREATE = 23, STATE_ELEVATION_CREATING = 24,
  STATE_ELEVATION_MOVE = 25, STATE_ELEVATION_MOVING = 26,
  STATE_ELEVATION_RESIZE = 27, STATE_ELEVATION_RESIZING = 28,
  STATE_ELEVATION_HEIGHT = 29, STATE_ELEVATION_HEIGHTING = 30,
  STATE_ELEVATION_TOP = 31, STATE_ELEVATION_TOPPING = 32,
  STATE_GRAPH_MOVED = 33, STATE_GRAPH_MOVING = 34,
  STATE_GRAPH_ROTATE = 35, STATE_GRAPH_ROTATING = 36,
  STATE_GRAPH_RESIZE = 37, STATE_GRAPH_RESIZING = 38,
  STATE_UNDO_HELD = 40, STATE_REDO_HELD = 41, STATE_AREAS_HELD = 42, STATE_AREAS_HELD2 = 43,
  STATE_AREAS_HELD3 = 44,
  STATE_CREATE_TEXT = 56, STATE_TEXT_TILT = 57, STATE_TEXT_TURN = 58,
};

// Toolbar commands the tools know (the commands module runs the ones that act at once).
enum ToolCommand : int32_t {
  CMD_MOVE = 150, CMD_COPY = 153, CMD_PASTE = 154, CMD_SELECT = 155, CMD_DELETE = 156,
  CMD_LINE = 157, CMD_LIGHTNING = 158, CMD_ARROW = 159, CMD_DOUBLE_ARROW = 160, CMD_BEND = 161,
  CMD_SHOW_HOOKS = 162, CMD_GROUP_BACKGROUND = 163, CMD_GROUP4 = 167, CMD_SHOW_MESHES = 168,
  CMD_CREATE_ELEVATION = 169, CMD_MOVE_ELEVATION = 170, CMD_RESIZE_ELEVATION = 171,
  CMD_HEIGHT_ELEVATION = 172, CMD_TOP_ELEVATION = 173, CMD_ROTATE_GRAPH = 174,
  CMD_RESIZE_GRAPH = 175, CMD_GRAB_MOVE = 176, CMD_OSPF = 177, CMD_OSPFV3 = 178, CMD_ISIS = 179,
  CMD_BGP = 180, CMD_UNDO = 181, CMD_REDO = 182, CMD_CREATE_TEXT = 188,
};

// What the tools keep between events.
struct ToolState {
  Selection selection;
  int32_t connectorType = 0;          // 0 line, 1 lightning, 2 arrow, 3 double arrow
  int64_t connectorStart = -1;        // pick code where the connector starts, -1 free
  irr::core::vector3df connectorStartPoint;
  irr::core::vector3df previewEnd;    // the connector or binding preview's end point
  bool previewShown = false;
  int64_t grabbed = -1;               // the pick code a move follows
  int32_t placingMesh = -1;           // mesh group x 65536 + mesh while placing
  bool placingPreviewShown = false;
  irr::core::vector3df placingPoint;  // where the placing preview rests
  int32_t draggedWindow = -1;
  int32_t bindElement = -1, bindHook = -1;  // hook-to-hook binding start
  int32_t hookChangeConnector = -1;   // the connector whose end is re-hooked (states 19, 20)
  int32_t rubberX = 0, rubberY = 0;
  int64_t described = -2;             // the code last described in the overlay
  int32_t toolSlot = -1;              // the element a rotation or scale drag acts on
  int32_t elevationSlot = -1;         // the elevation being created or dragged
  uint32_t graph = 0;                 // the live graph a move, rotation or resize drag acts on
  bool overUi = false;                // the pointer was over the user interface at the last move
  bool pointerHidden = false;
  const Diagram* diagramSeen = nullptr;  // the diagram this state belongs to
  // The engine node of the placing preview and of the connector preview (owned by the scene).
  irr::scene::ISceneNode* placingNode = nullptr;
  irr::scene::ISceneNode* previewNode = nullptr;
};

// The tool state of the application's diagram mode (AppState::tools, made at its first use).
// The state is also started afresh whenever the application holds another Diagram than the one
// the tools last saw, so a selection never names objects of a diagram that was replaced.
ToolState& toolStateOf(AppState& app);
// Removes the preview nodes from the scene and drops the state; called before the engine goes.
void forgetToolState(AppState& app);
// Starts the tools afresh for a new document: empty selection, no drag, previews removed.
void resetTools(AppState& app);

// A pick of the scene: the code (an object identifier above 100; 100 the floor; 0 to 99 an
// object of another group or a fixed node; -1 nothing at all) and the world point hit.
struct ScenePick {
  int64_t code = -1;
  irr::core::vector3df point;
  bool hitSomething() const { return code >= 0; }
  bool isObject() const { return code > 100; }
};

// Casts the engine's ray from the main camera through the screen point and takes the first node
// hit; elements and connectors outside the active group give 0.
ScenePick pickAt(AppState& app, int x, int y);
// Tests replace the picking with their own (an empty function restores the engine's ray).
using PickSource = std::function<ScenePick(AppState& app, int x, int y)>;
void setPickSource(PickSource source);
bool toolPickSourceReplaced();

// Hit points the placing drags accept: height -1 to 1000, x and z within +-1000.
bool pointInRange(const irr::core::vector3df& p);

// Toolbar arming: every command that arms a tool or holds a one-shot or transient state saves
// the current state and sets the new one (true). Commands of other kinds change nothing (false).
bool armToolbarCommand(AppState& app, int32_t command);
// The toolbar option of the tool that the state stands for (150 or 176 for the move tool).
int32_t toolCommandForState(const AppState& app, int state);
// Selects the toolbar option of the current tool again.
void reselectTool(AppState& app);

// Arms choosing the new hook of a connector's first (end 1, state 19) or second (end 2, state
// 20) end; the context menu's "Change Hook of %s" calls it. False when that end has no element.
bool armHookChange(AppState& app, int32_t connector, int end);

// The handlers of the diagram mode (the dispatcher has routed the event past the user interface).
void leftButtonDown(AppState& app, EditorHost& host, int x, int y, bool control);
void leftButtonUp(AppState& app, EditorHost& host, int x, int y);
void rightButtonDown(AppState& app, EditorHost& host, int x, int y);
void rightButtonUp(AppState& app, EditorHost& host, int x, int y);
void mouseMoved(AppState& app, EditorHost& host, int x, int y);
void mouseWheel(AppState& app, EditorHost& host, int x, int y, float wheel);
bool keyPressed(AppState& app, EditorHost& host, const irr::SEvent::SKeyInput& key);

// The mouse-over description of a pick code in the information overlay, shown 200 ms later.
void describePick(AppState& app, int64_t code, int x, int y, uint64_t now);

}  // namespace topo
