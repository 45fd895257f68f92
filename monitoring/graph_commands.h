#pragma once
#include <cstdint>
#include <string>

#include "editing/app_state.h"
#include "editing/editor_host.h"
#include "files/diagram_records.h"
#include "ui/object_windows.h"

// The graph commands of the context menus and the "Graphs of %s" window (object window type
// 0x0A), on the application's monitoring state. Each failure is shown in the "Error" box.
namespace topo {

class MonitoringState;
struct Change;

// The traffic graphs of a connector's interface ("Predef. Graphs").
enum PredefinedGraphChoice { PredefinedBps32 = 0, PredefinedBps64 = 1 };

// The definition of a predefined traffic graph on the connector in `slot`: "%s %s" (the device
// element's name and the interface name), Difference/seconds in bits, white on black text, two
// metrics "Input  (bps)" (navy) and "Output (bps)" (green) on the interface name at the
// device's management address and community. The 32-bit graph reads ifInOctets/ifOutOctets
// every 15 s over 100 points; the 64-bit one ifHCInOctets/ifHCOutOctets every 10 s. Also gives
// the board's place (the middle between the connector's ends) and the agent's SNMP port. Empty
// on success, else the message ("Interface is not a l3 interface.", "Data corruption in
// L3Net.", "Data corruption in L3Dev.").
std::string predefinedGraph(const Diagram& d, int32_t connectorSlot, int choice, GraphDefinition& out,
                            irr::core::vector3df& position, uint16_t& snmpPort);

// "Open Graphs": opens definition `index` of the device in `elementSlot` one unit above the
// element; "Graph definition is not valid." with the reason when it cannot.
void runOpenElementGraph(AppState& app, EditorHost& host, int32_t elementSlot, int32_t index);
// "Predef. Graphs" of the connector in `slot`.
void runPredefinedGraph(AppState& app, EditorHost& host, int32_t connectorSlot, int choice);
// The graph menu's "Remove".
void runRemoveGraph(AppState& app, uint32_t graphId);

// Closes the live graphs of an element (those opened from its definitions) or of a connector
// (its predefined graph), named by the object's identifier; used before the object is deleted.
void closeObjectGraphs(AppState& app, uint32_t objectId);

// Once per frame: the graphs whose element or connector is no longer in its slot (deleted, or
// taken away by undo or redo) close, and a connector's graph moves by as much as the middle
// between its ends moved. Costs one slot look-up per open graph. True when a graph closed or
// moved (the picture must be drawn again).
bool followGraphObjects(MonitoringState& state, const Diagram& d);
// After an undo (`undone`) or redo of `change`: the graphs follow their objects as each frame
// does, and a change of an element's definitions closes the open graphs of definitions it
// removed and gives those whose index moved their new ids.
void graphsAfterHistoryStep(AppState& app, const Change* change, bool undone);

// The graph handles and dragging: a graph moves by (dx, dy, dz), turns by (dx, dy, dz) degrees,
// or grows by (dw, dh), kept above the floor and at least 0.1 wide and high. Nothing happens
// when no graph has the id.
void moveGraph(AppState& app, uint32_t graphId, float dx, float dy, float dz);
void rotateGraph(AppState& app, uint32_t graphId, float dx, float dy, float dz);
void resizeGraph(AppState& app, uint32_t graphId, float dw, float dh);

// "Edit Graphs": the window of the device in `elementSlot`; "Error opening graph window." when it
// cannot be made.
bool openGraphsWindow(AppState& app, EditorHost& host, int32_t elementSlot);
// A click on the window, handed on by the object-window dispatcher.
void graphsWindowEvent(AppState& app, EditorHost& host, const ObjectWindowAction& action);

}  // namespace topo
