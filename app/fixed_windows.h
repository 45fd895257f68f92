#pragma once
#include <cstdint>

#include "app/settings.h"
#include "ui/window.h"

// The application's fixed windows: 27 records indexed 0..26 whose ids are 100 + index.
namespace topo {

enum FixedWindow {
  WIN_CONNECTOR_SETTINGS = 0, WIN_CAMERA_SETTINGS = 1, WIN_ELEMENT_SETTINGS = 2,
  WIN_NEW_DIAGRAM = 11, WIN_MESSAGE = 12, WIN_ADD_MESHGROUP = 13, WIN_ABOUT = 14, WIN_QUIT = 15,
  WIN_ACTIONS = 16, WIN_NAME_POSITION = 18, WIN_PREDEFINED_CAMERAS = 19, WIN_AUTODISCOVERY = 20,
  WIN_DISCOVERY_STATUS = 21, WIN_DISCOVERY_RESULTS = 22, WIN_TERRAIN = 23, WIN_PREFERENCES = 24,
  WIN_AUTODISCOVERY_PREFERENCES = 25, WIN_LIGHTING = 26, FIXED_WINDOW_COUNT = 27
};
constexpr int32_t fixedWindowId(int index) { return 100 + index; }

// The title each built fixed window carries (null: the window is filled when shown).
const char* fixedWindowTitle(int index);

void buildNewDiagramWindow(Window& w);
void buildQuitWindow(Window& w);
void buildPreferencesWindow(Window& w, const Settings& s);
// Reads the "Preferences" window back into the settings.
void applyPreferencesWindow(const Window& w, Settings& s);

// The message window (id 112), built anew: one text line, or two for the two-line form.
void buildMessageWindow(Window& w, const char* title, const char* line1, const char* line2,
                        const char* buttonCaption, bool error, uint64_t now);

}  // namespace topo
