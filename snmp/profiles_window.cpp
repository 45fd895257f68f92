/*
 * Shows the SNMPv3 profiles in a list beside a form for one of them, and saves, deletes or loads a
 * profile when a button is clicked. A click reads the form and works on a copy of the profile
 * list; a changed copy is written to disk before it becomes the program's list. The window is then
 * rebuilt from the resulting list, fields and message, which is how results and errors reach the
 * user.
 */
#include "snmp/profiles_window.h"

#include <cstring>

#include "editing/commands_common.h"
#include "platform/paths.h"
#include "ui/window_manager.h"

namespace topo {

namespace {

// The order must match the texts of the authentication options in buildSnmpProfilesWindow, because
// the number of the selected option is used as an index here. A new choice has to be added to
// both, and to the count below.
constexpr SnmpAuth kAuthChoices[] = {SnmpAuth::None,   SnmpAuth::Sha1,   SnmpAuth::Sha224,
                                     SnmpAuth::Sha256, SnmpAuth::Sha384, SnmpAuth::Sha512};
constexpr int kAuthChoiceCount = 6;

const char* levelText(const SnmpProfile& p) {
  switch (securityLevel(p)) {
    case SnmpSecurityLevel::NoAuthNoPriv: return "noAuthNoPriv";
    case SnmpSecurityLevel::AuthNoPriv: return "authNoPriv";
    default: return "authPriv";
  }
}

// A value that is not in the table is shown as the first choice, "none".
int authChoice(SnmpAuth auth) {
  for (int i = 0; i < kAuthChoiceCount; ++i)
    if (kAuthChoices[i] == auth) return i;
  return 0;
}

// The length is capped at the size of the text array, so a text that fills it without a
// terminating zero is not read beyond its end. A missing widget reads as an empty text.
std::string boxText(const Window& w, uint16_t id) {
  const auto* box = widgetDataAs<EditBoxData>(w, id);
  return box ? std::string(box->text, strnlen(box->text, sizeof box->text)) : std::string();
}

int selectedRow(const Window& w, uint16_t id) {
  const auto* list = widgetDataAs<ListBoxData>(w, id);
  return list ? list->selected : -1;
}

// Changes a box that is already in the window, so it has to follow the addEditBox call for the
// same id. The result lets it take part in the && chain that builds the window.
bool masked(Window& w, uint16_t id) {
  auto* box = widgetDataAs<EditBoxData>(w, id);
  if (!box) return false;
  box->masked = 1;
  return true;
}

}  // namespace

bool buildSnmpProfilesWindow(Window& w, const std::vector<SnmpProfile>& profiles,
                             const SnmpProfile& fields, const char* message) {
  // A window built before keeps its place (the user may have dragged it).
  UiRect at{120, 80, 700, 400};
  // Only the position is kept, and it is read before the window is cleared; the size returns to
  // 580 by 320. A window dragged to left 200, top 100 thus ends at right 780, bottom 420.
  if (w.isBuilt && w.right > w.left)
    at = UiRect{w.left, w.top, w.left + (at.right - at.left), w.top + (at.bottom - at.top)};
  clearWindow(w);
  if (!buildWindow(w, "SNMPv3 Profiles", fixedWindowId(WIN_SNMP_PROFILES), at, 0)) return false;
  std::vector<ListRow> rows;
  for (const SnmpProfile& p : profiles)
    rows.push_back(ListRow{kNoRowIcon, "@" + p.name + "  " + p.user + "  " + levelText(p)});
  // The chain stops at the first widget that can't be added, and the function then returns false
  // with the window partly filled.
  return addListBox(w, PROFILES_LIST, {10, 10, 230, 250}, rows, -1) &&
         addButton(w, PROFILES_EDIT, {10, 258, 80, 276}, "EDIT", "EDIT") &&
         addButton(w, PROFILES_DELETE, {90, 258, 170, 276}, "DELETE", "DELETE") &&
         addLabel(w, 5, {245, 11, 345, 26}, "Profile name") &&
         addEditBox(w, PROFILES_NAME, {350, 8, 565, 26}, fields.name.c_str(), VALIDATE_ANY, 0, 0) &&
         addLabel(w, 5, {245, 33, 345, 48}, "User") &&
         addEditBox(w, PROFILES_USER, {350, 30, 565, 48}, fields.user.c_str(), VALIDATE_ANY, 0, 0) &&
         addGroupBox(w, 5, {245, 55, 400, 168}, "Authentication") &&
         addOptionList(w, PROFILES_AUTH, {255, 75, 395, 165},
                       {"none", "SHA-1", "SHA-224", "SHA-256", "SHA-384", "SHA-512"},
                       authChoice(fields.auth)) &&
         addGroupBox(w, 5, {410, 55, 565, 112}, "Privacy") &&
         addOptionList(w, PROFILES_PRIV, {420, 75, 560, 105}, {"none", "AES-128"},
                       fields.priv == SnmpPriv::Aes128 ? 1 : 0) &&
         addLabel(w, 5, {245, 177, 345, 192}, "Auth passphrase") &&
         addEditBox(w, PROFILES_AUTH_PASS, {350, 174, 565, 192}, fields.authPassphrase.c_str(),
                    VALIDATE_ANY, 0, 0) &&
         masked(w, PROFILES_AUTH_PASS) &&
         addLabel(w, 5, {245, 199, 345, 214}, "Priv passphrase") &&
         addEditBox(w, PROFILES_PRIV_PASS, {350, 196, 565, 214}, fields.privPassphrase.c_str(),
                    VALIDATE_ANY, 0, 0) &&
         masked(w, PROFILES_PRIV_PASS) &&
         addButton(w, PROFILES_SAVE, {350, 224, 430, 242}, "SAVE", "SAVE") &&
         addLabel(w, PROFILES_MESSAGE, {245, 260, 570, 275}, message ? message : "");
}

SnmpProfile readSnmpProfileFields(const Window& w) {
  SnmpProfile p;
  p.name = boxText(w, PROFILES_NAME);
  // A leading '@' is how the profile is used, not part of its name.
  if (!p.name.empty() && p.name[0] == '@') p.name.erase(0, 1);
  p.user = boxText(w, PROFILES_USER);
  p.authPassphrase = boxText(w, PROFILES_AUTH_PASS);
  p.privPassphrase = boxText(w, PROFILES_PRIV_PASS);
  // A selection outside the table, such as -1, counts as the first choice; a missing widget leaves
  // the profile's default value.
  if (const auto* auth = widgetDataAs<OptionListData>(w, PROFILES_AUTH))
    p.auth = kAuthChoices[auth->selected >= 0 && auth->selected < kAuthChoiceCount ? auth->selected : 0];
  if (const auto* priv = widgetDataAs<OptionListData>(w, PROFILES_PRIV))
    p.priv = priv->selected == 1 ? SnmpPriv::Aes128 : SnmpPriv::None;
  // Without authentication or privacy there is no passphrase to keep.
  if (p.auth == SnmpAuth::None) p.authPassphrase.clear();
  if (p.priv == SnmpPriv::None) p.privPassphrase.clear();
  return p;
}

// Works on the caller's list and touches neither the disk nor the program's own list. The fields
// are filled in even when the click is refused, so the rebuilt window still shows what was typed.
// The changed flag, not the return value, says that the list must be written: EDIT returns true
// and changes nothing in it.
bool applySnmpProfilesButton(const Window& w, uint16_t widget, std::vector<SnmpProfile>& profiles,
                             SnmpProfile& fields, bool& changed, std::string& message) {
  changed = false;
  fields = readSnmpProfileFields(w);
  const int row = selectedRow(w, PROFILES_LIST);
  // The row was picked in the window as it was last built, so it is checked against the list as it
  // is now.
  const bool rowOk = row >= 0 && static_cast<size_t>(row) < profiles.size();
  switch (widget) {
    case PROFILES_SAVE: {
      message = snmpProfileProblem(fields);
      if (!message.empty()) return false;
      bool replaced = false;
      // The name is the key. Saving under an existing name overwrites that profile where it stands
      // in the list, and a new name is appended; a profile loaded with EDIT and saved under
      // another name therefore becomes a second one.
      for (SnmpProfile& p : profiles) {
        if (p.name == fields.name) {
          p = fields;
          replaced = true;
        }
      }
      if (!replaced) profiles.push_back(fields);
      changed = true;
      message = "Profile @" + fields.name + " saved.";
      return true;
    }
    case PROFILES_DELETE:
      if (!rowOk) {
        message = "Select a profile first.";
        return false;
      }
      // The message is put together before the erase, while the row still holds the deleted
      // profile's name.
      message = "Profile @" + profiles[row].name + " deleted.";
      profiles.erase(profiles.begin() + row);
      changed = true;
      return true;
    case PROFILES_EDIT:
      if (!rowOk) {
        message = "Select a profile first.";
        return false;
      }
      fields = profiles[row];
      message.clear();
      return true;
    default:
      return false;
  }
}

void openSnmpProfiles(AppState& app, EditorHost& host) {
  if (!app.windowManager) return;
  Window& w = app.fixedWindows[WIN_SNMP_PROFILES];
  // A window that is already open is left alone, which keeps whatever has been typed into it;
  // otherwise it is built with an empty form.
  if (app.windowManager->isOpen(w)) return;
  buildSnmpProfilesWindow(w, snmpProfiles(), SnmpProfile(), "");
  openFixedWindow(app, host, WIN_SNMP_PROFILES);
}

void snmpProfilesWindowEvent(AppState& app, EditorHost& host, const UiHit& hit) {
  (void)host;
  if (!hit.window || !app.windowManager) return;
  Window& w = *hit.window;
  if (hit.code == HIT_CLOSE_BOX) {
    app.windowManager->closeWindow(w);
    return;
  }
  if (hit.code != HIT_WINDOW) return;
  const uint16_t widget = focusedWidgetId(w);
  // A click on a list row or an edit box ends here, as only a button calls for an action and a
  // rebuild.
  if (widgetKind(w, widget) != static_cast<int>(WidgetKind::Button)) return;
  std::vector<SnmpProfile> profiles = snmpProfiles();
  SnmpProfile fields;
  bool changed = false;
  std::string message;
  applySnmpProfilesButton(w, widget, profiles, fields, changed, message);
  // The program's list is replaced only once the file is written. If either step fails, the copy
  // is taken again from the unchanged list, so the window shows the profiles still in force, with
  // the error as its message and the typed fields kept.
  if (changed) {
    std::string error;
    if (!platform::ensureUserFolder()) {
      message = "Can't create " + platform::userFolder() + ".";
      profiles = snmpProfiles();
    } else if (!snmpWriteProfiles(snmpProfilesPath(), profiles, error)) {
      message = error;
      profiles = snmpProfiles();
    } else {
      snmpSetProfiles(profiles);
    }
  }
  // Rebuilt in place without fading in again.
  const uint64_t openedAt = w.openTime;
  buildSnmpProfilesWindow(w, profiles, fields, message.c_str());
  if (app.windowManager->openWindow(w, openedAt)) w.openTime = openedAt;
}

}  // namespace topo
