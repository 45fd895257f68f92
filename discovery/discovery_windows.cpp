/*
 * Builds three fixed autodiscovery windows and turns what was entered in them into plain data.
 * Each builder goes through rebuild, which clears the window but keeps its place, and then adds
 * widgets under known ids; the reading functions find them again by the same ids. The five address
 * lists are numbered 0 to 4, and that number picks the row of kLists, the widget ids and, through
 * list4 and list6, the vector to change. Nothing here starts or stops a run.
 */
#include "discovery/discovery_windows.h"

#include <cstring>

#include "editing/app_state.h"
#include "model/address.h"

namespace topo {

namespace {

// A window that was built before keeps its place on the screen (the user may have dragged it);
// a new one starts at `rect`.
UiRect placeOf(const Window& w, UiRect rect) {
  // Left and top come from the window, the size from `rect`: with {300, 150, 660, 350}, a window
  // dragged to left 500, top 200 gives {500, 200, 860, 400}.
  if (!w.isBuilt || w.right <= w.left) return rect;
  return UiRect{w.left, w.top, w.left + (rect.right - rect.left), w.top + (rect.bottom - rect.top)};
}

bool rebuild(Window& w, const char* title, int fixedIndex, UiRect rect) {
  // The place is read before clearWindow, so it does not depend on what clearing leaves in the
  // window.
  UiRect at = placeOf(w, rect);
  clearWindow(w);
  return buildWindow(w, title, fixedWindowId(fixedIndex), at, 0);
}

struct ListInfo {
  const char* title;
  const char* caption;  // of the entry box
  const char* entry;    // what the entry box starts with
  bool ipv6;
};
// Indexed by list number, so the order must match the cases in list4 and list6, and `ipv6` must
// agree with which of the two returns a list.
const ListInfo kLists[kPreferenceListCount] = {
    {"Link Local IPv4", "Add New Link Local", "127.0.0.1/32", false},
    {"Link Local IPv6", "Add New Link Local", "0:0:0:0:0:0:0:1/128", true},
    {"Invalid IPv4", "Add New Invalid", "0.0.0.0/8", false},
    {"Invalid IPv6", "Add New Invalid", "0:0:0:0:0:0:0:1/128", true},
    {"Valid IPv4", "Add New Valid", "0.0.0.0/0", false},
};

// The IPv4 list k (null for an IPv6 one), of const or changeable preferences.
template <typename Prefs>
auto list4(Prefs& p, int k) -> decltype(&p.linkLocal4) {
  switch (k) {
    case 0: return &p.linkLocal4;
    case 2: return &p.invalid4;
    case 4: return &p.valid4;
    default: return nullptr;
  }
}
// For 0 to 4 exactly one of list4 and list6 is not null, which lets callers try one after the
// other.
template <typename Prefs>
auto list6(Prefs& p, int k) -> decltype(&p.linkLocal6) {
  switch (k) {
    case 1: return &p.linkLocal6;
    case 3: return &p.invalid6;
    default: return nullptr;
  }
}

// Row i shows entry i of the list. DEL relies on this, since it erases by the selected row number.
std::vector<ListRow> rowsOf(const DiscoveryPreferences& p, int k) {
  std::vector<ListRow> rows;
  if (const auto* l = list4(p, k))
    for (const PrefixEntry4& e : *l) rows.push_back(ListRow{kNoRowIcon, formatIPv4(e.address, e.prefix)});
  if (const auto* l = list6(p, k))
    for (const PrefixEntry6& e : *l) rows.push_back(ListRow{kNoRowIcon, formatIPv6(e.address, e.prefix)});
  return rows;
}

// The raw text of an edit box, valid or not (null when there is no such box).
const char* boxText(const Window& w, uint16_t id) {
  const auto* box = widgetDataAs<EditBoxData>(w, id);
  return box ? box->text : nullptr;
}

}  // namespace

// The && chain stops at the first widget that cannot be added, so false can leave the window
// partly built. The fields start with fixed defaults: a rebuild does not carry over what was
// typed.
bool buildAutoDiscoveryWindow(Window& w) {
  if (!rebuild(w, "AutoDiscovery", WIN_AUTODISCOVERY, {300, 150, 660, 350})) return false;
  const int32_t none[6] = {};
  return addLabel(w, 5, {10, 10, 170, 25}, "Initial Device:") &&
         addEditBox(w, AUTODISCOVERY_SEED, {10, 25, 170, 43}, "127.0.0.1", VALIDATE_IPV4, 0, 0) &&
         addLabel(w, 5, {10, 50, 170, 65}, "SNMP Communities:") &&
         addTextArea(w, AUTODISCOVERY_COMMUNITIES, {10, 65, 170, 175}, "public", 0, none) &&
         addGroupBox(w, 5, {190, 10, 350, 90}, "Discovery Mode") &&
         addOptionList(w, AUTODISCOVERY_MODE, {200, 35, 345, 65}, {"Using ARP tables", "PINGing Networks"},
                       MODE_CHOICE_ARP) &&
         addButton(w, AUTODISCOVERY_START, {230, 150, 310, 170}, "START", "START");
}

bool buildDiscoveryStatusWindow(Window& w) {
  if (!rebuild(w, "Discovery Status", WIN_DISCOVERY_STATUS, {300, 370, 680, 460})) return false;
  return addLabel(w, DISCOVERY_STATUS_TEXT, {10, 10, 370, 25}, "Not Running") &&
         addButton(w, DISCOVERY_STATUS_CANCEL, {160, 40, 220, 58}, "CANCEL", "CANCEL");
}

void setDiscoveryStatusText(Window& w, const std::string& text) {
  auto* label = widgetDataAs<LabelData>(w, DISCOVERY_STATUS_TEXT);
  if (!label) return;
  // strncpy writes no terminator when the text fills the space it is given, so the last byte is
  // set separately.
  std::strncpy(label->text, text.c_str(), sizeof label->text - 1);
  label->text[sizeof label->text - 1] = 0;
}

bool buildDiscoveryPreferencesWindow(Window& w, const DiscoveryPreferences& p) {
  if (!rebuild(w, "Autodiscovery Preferences", WIN_AUTODISCOVERY_PREFERENCES, {150, 60, 870, 525}))
    return false;
  const std::string depth = std::to_string(p.maxDepth);  // "%i"
  bool ok = addGroupBox(w, 5, {5, 5, 235, 220}, "Autodiscovery Limits") &&
            addLabel(w, 5, {15, 28, 90, 43}, "Max Depth") &&
            addEditBox(w, PREFS_MAX_DEPTH, {95, 25, 155, 43}, depth.c_str(), VALIDATE_INTEGER, -256, 256) &&
            addLabel(w, 5, {15, 50, 230, 65}, "(max number of hops. 0 = no limit)") &&
            addCheckBox(w, PREFS_DISCARD_INACTIVE, {15, 72, 230, 87}, p.discardInactiveInterfaces ? 1 : 0,
                        "Discard Inactive Interfaces") &&
            addCheckBox(w, PREFS_GRAVITY_3D, {15, 97, 230, 112}, p.gravity3D ? 1 : 0, "Apply Gravity in 3D") &&
            addButton(w, PREFS_APPLY, {85, 130, 155, 148}, "APPLY", "APPLY");
  // The lists fill the other five places of a three-by-two grid.
  for (int k = 0; ok && k < kPreferenceListCount; ++k) {
    // Place 0 holds the limits, so list k goes to k + 1: list 2 gets place 3, which is column 0,
    // row 1, with its corner at 5, 230.
    const int place = k + 1;
    const int gx = 5 + (place % 3) * 238, gy = 5 + (place / 3) * 225;
    const ListInfo& info = kLists[k];
    // The id bases are ten apart, so five lists cannot run into the next range.
    const uint16_t id = static_cast<uint16_t>(k);
    ok = addGroupBox(w, 5, {gx, gy, gx + 230, gy + 215}, info.title) &&
         addListBox(w, PREFS_LIST + id, {gx + 10, gy + 20, gx + 220, gy + 125}, rowsOf(p, k), -1) &&
         addButton(w, PREFS_DEL + id, {gx + 10, gy + 130, gx + 60, gy + 148}, "DEL", "DEL") &&
         addLabel(w, 5, {gx + 10, gy + 155, gx + 220, gy + 170}, info.caption) &&
         addEditBox(w, PREFS_ENTRY + id, {gx + 10, gy + 172, gx + 160, gy + 190}, info.entry,
                    info.ipv6 ? VALIDATE_IPV6 : VALIDATE_IPV4, 0, 0) &&
         addButton(w, PREFS_ADD + id, {gx + 165, gy + 172, gx + 220, gy + 190}, "ADD", "ADD");
  }
  return ok;
}

DiscoveryForm readAutoDiscoveryWindow(const Window& w) {
  DiscoveryForm form;
  if (const char* seed = boxText(w, AUTODISCOVERY_SEED)) form.seed = seed;
  if (const auto* area = widgetDataAs<TextAreaData>(w, AUTODISCOVERY_COMMUNITIES)) form.communities = area->text();
  // Only the PING option gives PING; a different selection, or none, counts as ARP.
  if (const auto* mode = widgetDataAs<OptionListData>(w, AUTODISCOVERY_MODE))
    form.mode = mode->selected == MODE_CHOICE_PING ? MODE_CHOICE_PING : MODE_CHOICE_ARP;
  return form;
}

// The window is const here, so a list box keeps its old rows after DEL or ADD until the caller
// updates or rebuilds it.
bool applyDiscoveryPreferencesButton(const Window& w, uint16_t widget, DiscoveryPreferences& p) {
  if (widget == PREFS_APPLY) {
    const char* depth = widgetText(w, PREFS_MAX_DEPTH);  // null while the box is invalid
    int64_t value = 0;
    // The depth is checked before anything is stored, so a bad number leaves both switches
    // unchanged too. A depth of -5 is stored as 0, which means no limit.
    if (!depth || !parseDecimal(depth, -256, 256, value)) return false;
    p.maxDepth = value < 0 ? 0 : static_cast<int32_t>(value);
    if (const auto* box = widgetDataAs<CheckBoxData>(w, PREFS_DISCARD_INACTIVE))
      p.discardInactiveInterfaces = box->state != 0;
    if (const auto* box = widgetDataAs<CheckBoxData>(w, PREFS_GRAVITY_3D)) p.gravity3D = box->state != 0;
    return true;
  }
  if (widget >= PREFS_DEL && widget < PREFS_DEL + kPreferenceListCount) {
    const int k = widget - PREFS_DEL;
    const auto* list = widgetDataAs<ListBoxData>(w, static_cast<uint16_t>(PREFS_LIST + k));
    if (!list || list->selected < 0) return false;
    const size_t row = static_cast<size_t>(list->selected);
    if (auto* l = list4(p, k)) {
      // A row past the end is refused, as the box may still hold rows from before the list
      // changed.
      if (row >= l->size()) return false;
      l->erase(l->begin() + static_cast<std::ptrdiff_t>(row));
    } else if (auto* l6 = list6(p, k)) {
      if (row >= l6->size()) return false;
      l6->erase(l6->begin() + static_cast<std::ptrdiff_t>(row));
    }
    return true;
  }
  if (widget >= PREFS_ADD && widget < PREFS_ADD + kPreferenceListCount) {
    const int k = widget - PREFS_ADD;
    const char* text = boxText(w, static_cast<uint16_t>(PREFS_ENTRY + k));
    if (!text) return false;
    int prefix = 0;
    if (auto* l = list4(p, k)) {
      PrefixEntry4 e;
      // Parsing fills a local entry, so text that fails adds nothing. An entry already in the list
      // is appended again.
      if (!parseIPv4(text, e.address, prefix)) return false;
      e.prefix = static_cast<uint8_t>(prefix);
      l->push_back(e);
    } else if (auto* l6 = list6(p, k)) {
      PrefixEntry6 e;
      if (!parseIPv6(text, e.address, prefix)) return false;
      e.prefix = static_cast<uint8_t>(prefix);
      l6->push_back(e);
    }
    return true;
  }
  return false;
}

}  // namespace topo
