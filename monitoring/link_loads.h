#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "model/diagram.h"
#include "monitoring/link_load_set.h"
#include "monitoring/monitor_commands.h"

// Links coloured by their live load, the user-interface side: which connectors are coloured, the
// last reading of each, and the commands that start and stop them. The samples come from the
// poller of the device that owns each connector's interface (link_load_sampler.h); the colour is
// a look on the connector's nodes (DiagramNodes::setConnectorLook), never a change of the
// connector's record, so it is no step of the history and is never written to a diagram file.
namespace topo {

class MonitoringState;

// Whether the connector in `slot` is coloured by its load.
bool linkLoadShown(const MonitoringState& state, int32_t slot);
const LinkLoadView* findLinkLoad(const MonitoringState& state, int32_t slot);

// "Start Link Load" of a connector: its interface's device must be known with a management
// address. The link shows grey until two samples came.
MonitorMessage startLinkLoad(MonitoringState& state, const Diagram& d, Connector& connector);
// "Stop Link Load": the connector's own colour comes back.
MonitorMessage stopLinkLoad(MonitoringState& state, const Diagram& d, Connector& connector);
// "Start all Link Loads": every connector with an interface of a device that is not coloured yet.
MonitorMessage startAllLinkLoads(MonitoringState& state, const Diagram& d);
// "Stop all Link Loads".
MonitorMessage stopAllLinkLoads(MonitoringState& state, const Diagram& d);
// "Thicken Loaded Links": switches the wider drawing of loaded links on or off.
void toggleLinkLoadThickness(MonitoringState& state, const Diagram& d);

// Once per frame: links whose connector was deleted (or lost its interface) stop; readings from
// every poller whose lock is free at once are taken and the links whose look changed are dressed
// again. True when the picture changed.
bool updateLinkLoads(MonitoringState& state, const Diagram& d);

}  // namespace topo
