/*
 * Runs the search window: text typed into its box is matched against an index of the diagram, and
 * a chosen row selects the element and flies the camera to it. State lives in one FindSession per
 * AppState, outside the window, since a refill remakes the widgets. Events and keys compare the
 * widgets with that session, update it and refill the window from it. flyToElement only records a
 * flight; findFrame must run each frame to carry it out. Closing the window erases the session,
 * and with it the query and a running flight.
 */
#include "find/find_window.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "editing/device_windows_common.h"
#include "editing/object_window_events.h"
#include "editing/selection.h"
#include "find/find_index.h"
#include "model/diagram.h"
#include "model/element.h"

namespace topo {

namespace {

constexpr int kLeft = 240, kTop = 80, kWidth = 420, kRows = 12, kRowHeight = 15;
constexpr uint16_t kLabelId = 5;
constexpr float kViewDistance = 14.0f;  // engine units from the element after a flight

struct Flight {
  bool active = false;
  uint64_t start = 0;
  irr::core::vector3df fromPosition, fromTarget, toPosition, toTarget;
};

// What the window of one application keeps between events: the texts gathered when it opened,
// the query and results the list shows, the row last flown to, and a running flight.
struct FindSession {
  FindIndex index;
  std::string query;
  std::vector<FindMatch> results;
  int chosenRow = -1;
  Flight flight;
};

// Adding an entry to a std::map leaves references to the others valid, so a FindSession reference
// held across flyToElement stays good until its own entry is erased.
std::map<const AppState*, FindSession>& sessions() {
  static std::map<const AppState*, FindSession> all;
  return all;
}

FindSession* sessionOf(const AppState& app) {
  auto it = sessions().find(&app);
  return it == sessions().end() ? nullptr : &it->second;
}

std::string rowText(const FindMatch& m) {
  if (m.where == FindInName) return m.name;
  return (m.name.empty() ? std::string("(no name)") : m.name) + "  -  " + m.matched;
}

bool fill(Window& w, const FindSession& s) {
  std::vector<ListRow> rows;
  rows.reserve(s.results.size());
  for (const FindMatch& m : s.results) rows.push_back({kNoRowIcon, rowText(m)});
  std::string count;
  if (s.query.find_first_not_of(" \t") == std::string::npos) count = "Type a name, a data value or an address.";
  else if (s.results.empty()) count = "Nothing found.";
  else if (s.results.size() >= kFindResultLimit) count = "First " + std::to_string(kFindResultLimit) + " elements found.";
  else count = std::to_string(s.results.size()) + (s.results.size() == 1 ? " element found." : " elements found.");
  const int listTop = 30, listBottom = listTop + kRows * kRowHeight;
  const int selected = s.chosenRow < static_cast<int>(rows.size()) ? s.chosenRow : -1;
  const bool ok = addLabel(w, kLabelId, UiRect{10, 8, 50, 23}, "Find:") &&
                  addEditBox(w, FIND_QUERY, UiRect{55, 6, kWidth - 75, 23}, s.query.c_str(), VALIDATE_ANY, 0, 0) &&
                  addButton(w, FIND_GO, UiRect{kWidth - 65, 5, kWidth - 10, 24}, "GO", "Go") &&
                  addListBox(w, FIND_RESULTS, UiRect{10, listTop, kWidth - 10, listBottom}, rows, selected) &&
                  addLabel(w, FIND_COUNT, UiRect{10, listBottom + 6, kWidth - 10, listBottom + 21}, count.c_str());
  // The height follows the list: 12 rows of 15 from 30 put listBottom at 210, so the window ends
  // 238 below the title bar, just under the count label's 231.
  w.bottom = w.top + kTitleBarHeight + listBottom + 28;
  return ok;
}

void focusQuery(Window& w) {
  for (int i = 0; i < static_cast<int>(w.widgets.size()); ++i)
    if (auto* e = w.widgets[static_cast<size_t>(i)]->as<EditBoxData>()) {
      w.focusIndex = i;
      e->cursor = static_cast<int32_t>(std::strlen(e->text));
      return;
    }
}

irr::core::vector3df elementCentre(const Element& e) {
  // The box is the mesh's, in the element's own units; its middle height is where the eye goes.
  const float midY = (e.boxMin.Y + e.boxMax.Y) * 0.5f * e.scale.Y;
  return e.position + irr::core::vector3df(0, std::isfinite(midY) ? midY : 0.0f, 0);
}

// Filling again makes a fresh edit box; its cursor stays where the user is typing.
void refill(Window& w, const FindSession& s) {
  // Must be read before refillWindow replaces the box; without a box the cursor goes to the end of
  // the query.
  const auto* box = widgetDataAs<EditBoxData>(w, FIND_QUERY);
  const int32_t cursor = box ? box->cursor : static_cast<int32_t>(s.query.size());
  devwin::refillWindow(w, [&](Window& x) { return fill(x, s); });
  if (auto* fresh = widgetDataAs<EditBoxData>(w, FIND_QUERY))
    fresh->cursor = std::min<int32_t>(cursor, static_cast<int32_t>(std::strlen(fresh->text)));
}

// The row is recorded before the flight, so the next list event on the same row finds it unchanged
// and does not start the flight again. With no results even row 0 is out of range and gives false.
bool flyToRow(AppState& app, EditorHost& host, FindSession& s, int row) {
  if (row < 0 || row >= static_cast<int>(s.results.size())) return false;
  s.chosenRow = row;
  return flyToElement(app, host, s.results[static_cast<size_t>(row)].slot);
}

}  // namespace

// Also serves a window that is already open: the index is rebuilt, the kept query is searched
// again and the chosen row is dropped, since row numbers belong to the old results.
bool openFindWindow(AppState& app, EditorHost& host) {
  if (!app.diagram || !app.windowManager) return false;
  FindSession& s = sessions()[&app];
  s.index.build(*app.diagram);
  s.results = s.index.search(s.query, kFindResultLimit);
  s.chosenRow = -1;
  if (Window* open = app.extraWindows.find(kFindWindowId)) {
    refill(*open, s);
    focusQuery(*open);
    return showObjectWindow(app, host, kFindWindowId);
  }
  // The bottom is provisional; fill sets the real one.
  const UiRect rect{kLeft, kTop, kLeft + kWidth, kTop + 100};
  if (app.extraWindows.openObjectWindow(kFindWindowId, "Find", rect, host.now()) < 0) return false;
  Window* w = app.extraWindows.find(kFindWindowId);
  if (!w || !fill(*w, s)) {
    app.extraWindows.closeObjectWindow(kFindWindowId);
    return false;
  }
  focusQuery(*w);
  return showObjectWindow(app, host, kFindWindowId);
}

void findWindowEvent(AppState& app, EditorHost& host, const UiHit& hit) {
  if (!hit.window || hit.window->id != kFindWindowId) return;
  FindSession* s = sessionOf(app);
  if (hit.code == HIT_CLOSE_BOX || !s) {
    app.extraWindows.closeObjectWindow(kFindWindowId);
    sessions().erase(&app);
    return;
  }
  if (hit.code != HIT_WINDOW) return;
  Window& w = *hit.window;
  const std::string query = devwin::editText(w, FIND_QUERY);
  // The text itself is compared with the last query searched, so an edit is noticed whichever
  // widget the event came from.
  if (query != s->query) {
    // The diagram may have changed while the window stayed open: look at it again.
    s->query = query;
    if (app.diagram) s->index.build(*app.diagram);
    s->results = s->index.search(query, kFindResultLimit);
    s->chosenRow = -1;
    refill(w, *s);
    return;
  }
  const uint16_t focused = focusedWidgetId(w);
  if (focused == FIND_GO) {
    const int row = devwin::selectedRow(w, FIND_RESULTS);
    // With no selected row GO takes the first result; unlike a list click, it flies again to a row
    // already chosen.
    flyToRow(app, host, *s, row >= 0 ? row : 0);
    return;
  }
  if (focused == FIND_RESULTS) {
    const int row = devwin::selectedRow(w, FIND_RESULTS);
    if (row >= 0 && row != s->chosenRow) flyToRow(app, host, *s, row);
  }
}

bool findWindowKey(AppState& app, EditorHost& host, int key) {
  Window* w = app.extraWindows.find(kFindWindowId);
  FindSession* s = sessionOf(app);
  if (!w || !s) return false;
  if (key == kKeyEscape) {
    app.extraWindows.closeObjectWindow(kFindWindowId);
    sessions().erase(&app);
    return true;
  }
  if (key != KEY_CODE_RETURN) return false;
  const int row = devwin::selectedRow(*w, FIND_RESULTS);
  // Enter is consumed even when there is nothing to fly to; once a flight has started, the refill
  // shows the chosen row as selected.
  if (!flyToRow(app, host, *s, row >= 0 ? row : 0)) return true;
  refill(*w, *s);
  return true;
}

bool flyToElement(AppState& app, EditorHost& host, int32_t slot) {
  if (!app.diagram) return false;
  Element* e = usedElement(*app.diagram, slot);
  if (!e) return false;
  Selection& sel = selectionOf(app);
  clearSelection(*app.diagram, sel, app.scene);
  addToSelection(*app.diagram, sel, e->sceneId, app.scene);
  GraphicsContext* g = app.graphics.get();
  // Without a camera the selection alone counts as success.
  if (!g || !g->camera) return true;
  // This may create a session while no window is open; findFrame needs one to run the flight.
  FindSession& s = sessions()[&app];
  Flight& f = s.flight;
  f.fromPosition = g->camera->getPosition();
  f.fromTarget = g->camera->getTarget();
  // Keep the direction the user looks from; only come nearer or go further to a fixed distance.
  irr::core::vector3df back = f.fromPosition - f.fromTarget;
  // An eye on top of its target gives no direction to normalize, so a fixed one is used, raised
  // and towards negative Z.
  if (back.getLength() < 1e-3f) back = irr::core::vector3df(0, 1, -1);
  back.normalize();
  f.toTarget = elementCentre(*e);
  // With the eye at (0,10,-10) looking at the origin and a centre at (5,1,5), back is about
  // (0,0.71,-0.71) and the flight ends near (5,10.9,-4.9).
  f.toPosition = f.toTarget + back * kViewDistance;
  if (f.toPosition.Y < 1.0f) f.toPosition.Y = 1.0f;  // never below the floor
  f.start = host.now();
  f.active = true;
  return true;
}

void findFrame(AppState& app, EditorHost& host) {
  FindSession* s = sessionOf(app);
  if (!s || !s->flight.active) return;
  GraphicsContext* g = app.graphics.get();
  if (!g || !g->camera) {
    s->flight.active = false;
    return;
  }
  Flight& f = s->flight;
  const uint64_t now = host.now();
  // The comparison guards the unsigned subtraction, which would wrap if now were before start.
  float t = now <= f.start ? 0.0f : static_cast<float>(now - f.start) / static_cast<float>(kFindFlightMs);
  if (t >= 1.0f) {
    t = 1.0f;
    f.active = false;
  }
  // At 150 of 600 ms t is 0.25 and k about 0.16; at 300 ms both are 0.5. The flight is already
  // marked inactive when t reaches 1, but this last frame still moves the camera to the goal.
  const float k = t * t * (3.0f - 2.0f * t);  // eases in and out
  g->camera->setPosition(f.fromPosition + (f.toPosition - f.fromPosition) * k);
  g->camera->setTarget(f.fromTarget + (f.toTarget - f.fromTarget) * k);
  g->camera->updateAbsolutePosition();
}

std::vector<int32_t> findResultSlots(const AppState& app) {
  std::vector<int32_t> out;
  if (const FindSession* s = sessionOf(app))
    for (const FindMatch& m : s->results) out.push_back(m.slot);
  return out;
}

}  // namespace topo
