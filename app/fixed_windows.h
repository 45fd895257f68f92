#pragma once
#include <cstdint>

#include "editing/app_state.h"
#include "ui/window.h"

// The contents of the application's fixed windows.
namespace topo {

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
