/*
 * AppState's constructor and destructor are compiled here because its unique_ptr members need
 * complete types to be destroyed.
 */
#include "editing/app_state.h"

#include "discovery/discovery_session.h"
#include "editing/tools.h"
#include "history/change_tracker.h"
#include "meshedit/mesh_editor.h"
#include "monitoring/monitoring_state.h"
#include "routing/routing_records.h"
#include "ui/file_chooser.h"

namespace topo {

AppState::AppState() = default;
AppState::~AppState() = default;

}  // namespace topo
