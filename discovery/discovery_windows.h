#pragma once
#include <cstdint>
#include <string>

#include "discovery/discovery_preferences.h"
#include "ui/window.h"

// The fixed windows of autodiscovery that are not its results: "AutoDiscovery" (20), where a run
// is started, "Discovery Status" (21), which shows the running run's status line, and
// "Autodiscovery Preferences" (25), which edits the process-wide preferences. Their contents are
// built here; the commands that act on them are in discovery_commands.h.
namespace topo {

// "AutoDiscovery" widgets.
enum : uint16_t {
  AUTODISCOVERY_SEED = 10,         // "Initial Device:" edit box
  AUTODISCOVERY_COMMUNITIES = 11,  // "SNMP Communities:" text area, one community per line
  AUTODISCOVERY_MODE = 12,         // "Discovery Mode" option list
  AUTODISCOVERY_START = 14,        // "START"
};
// The options of "Discovery Mode", in their order.
enum DiscoveryModeChoice { MODE_CHOICE_ARP = 0, MODE_CHOICE_PING = 1 };

// "Discovery Status" widgets.
enum : uint16_t { DISCOVERY_STATUS_TEXT = 10, DISCOVERY_STATUS_CANCEL = 11 };

// "Autodiscovery Preferences" widgets. The five address lists are numbered 0 to 4 in the order
// "Link Local IPv4", "Link Local IPv6", "Invalid IPv4", "Invalid IPv6", "Valid IPv4"; list k has
// its list box PREFS_LIST + k, its "DEL" PREFS_DEL + k, its entry box PREFS_ENTRY + k and its
// "ADD" PREFS_ADD + k.
enum : uint16_t {
  PREFS_MAX_DEPTH = 10, PREFS_DISCARD_INACTIVE = 11, PREFS_GRAVITY_3D = 12, PREFS_APPLY = 13,
  PREFS_LIST = 20, PREFS_DEL = 30, PREFS_ENTRY = 40, PREFS_ADD = 50,
};
constexpr int kPreferenceListCount = 5;

// The window contents, built anew (the window keeps its place on the screen when it was built
// before). The status window starts with "Not Running".
bool buildAutoDiscoveryWindow(Window& w);
bool buildDiscoveryStatusWindow(Window& w);
bool buildDiscoveryPreferencesWindow(Window& w, const DiscoveryPreferences& preferences);

// The status line of "Discovery Status" (label 10), cut to 255 characters.
void setDiscoveryStatusText(Window& w, const std::string& text);

// What the "AutoDiscovery" window holds: the seed and communities as typed (whether or not they
// are valid) and the chosen mode.
struct DiscoveryForm {
  std::string seed;
  std::string communities;
  int mode = MODE_CHOICE_ARP;
};
DiscoveryForm readAutoDiscoveryWindow(const Window& w);

// A button of "Autodiscovery Preferences" applied to `preferences`: "APPLY" stores the depth
// (a negative one as 0) and the two switches, "DEL" deletes the selected entry of its list, "ADD"
// appends its box's address and prefix to its list as typed. false, changing nothing, when the
// button has nothing to do: a box that does not parse, no entry selected, another widget.
bool applyDiscoveryPreferencesButton(const Window& w, uint16_t widget,
                                     DiscoveryPreferences& preferences);

}  // namespace topo
