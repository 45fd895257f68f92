#include "editing/app_state.h"

#include "history/change_tracker.h"

namespace topo {

AppState::AppState() = default;
AppState::~AppState() = default;

}  // namespace topo
