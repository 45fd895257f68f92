#pragma once
#include <cstdint>
#include <vector>

#include "editing/app_state.h"
#include "editing/editor_host.h"
#include "net/snmp_profiles.h"
#include "ui/window.h"

// "SNMPv3 Profiles" (Options menu): the named SNMPv3 credentials a community text "@name" selects.
// The list shows each profile's name, user and level; "EDIT" brings the selected one into the
// fields, "SAVE" adds or replaces the profile of the typed name and writes the profile file
// (mode 0600), "DELETE" removes the selected one. Passphrases are shown as dots.
namespace topo {

enum : uint16_t {
  PROFILES_LIST = 10,
  PROFILES_NAME = 11,
  PROFILES_USER = 12,
  PROFILES_AUTH = 13,       // option list: none, SHA-1, SHA-224, SHA-256, SHA-384, SHA-512
  PROFILES_AUTH_PASS = 14,  // masked
  PROFILES_PRIV = 15,       // option list: none, AES-128
  PROFILES_PRIV_PASS = 16,  // masked
  PROFILES_SAVE = 17,
  PROFILES_DELETE = 18,
  PROFILES_EDIT = 19,
  PROFILES_MESSAGE = 20,  // what the last button did, or why it did nothing
};

// The window's contents for `profiles`, with `fields` in the boxes and `message` below them.
bool buildSnmpProfilesWindow(Window& w, const std::vector<SnmpProfile>& profiles,
                             const SnmpProfile& fields, const char* message);
// The profile the fields describe, as typed.
SnmpProfile readSnmpProfileFields(const Window& w);

// A button of the window applied to `profiles`: "SAVE" adds or replaces (false with `message`
// saying why when the fields break a rule), "DELETE" removes the selected row, "EDIT" puts the
// selected row into `fields`. `changed` tells whether the list must be written.
bool applySnmpProfilesButton(const Window& w, uint16_t widget, std::vector<SnmpProfile>& profiles,
                             SnmpProfile& fields, bool& changed, std::string& message);

// Options > "SNMPv3 Profiles".
void openSnmpProfiles(AppState& app, EditorHost& host);
// Clicks in the window.
void snmpProfilesWindowEvent(AppState& app, EditorHost& host, const UiHit& hit);

}  // namespace topo
