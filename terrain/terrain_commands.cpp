/*
 * Turns window clicks, menu items and chosen picture files into changes of the diagram's floor and
 * elevations. An undoable edit copies the old record into a payload, changes the diagram, brings
 * the scene nodes into line and hands the payload to the change tracker. Loading a picture takes
 * two calls: a window event sets the modal state and opens the chooser, and textureFileChosen
 * later uses that state, and for an elevation the remembered slot, to finish. The nodes live in
 * AppState, are made on first use and are shared with the tracker. Two further functions only read
 * the diagram, for the top point of an elevation and for a text dump.
 */
#include "terrain/terrain_commands.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>

#include "editing/commands_common.h"
#include "editing/commands_files.h"
#include "history/change_terrain.h"
#include "history/change_tracker.h"
#include "model/object_ids.h"
#include "scene/terrain.h"
#include "terrain/elevation_geometry.h"
#include "terrain/elevation_window.h"
#include "terrain/terrain_nodes.h"
#include "terrain/terrain_window.h"
#include "ui/file_chooser.h"
#include "ui/object_windows.h"

namespace topo {

namespace {

constexpr const char* kTerrainError = "Terrain error";
constexpr const char* kTerrainErrorText = "Custom texture not loaded or invalid parameter.";
constexpr const char* kTextureReadError = "There was an error reading that texture.";
const UiRect kElevationWindowRect{300, 120, 650, 500};

// The elevation whose window asked for a picture.
int32_t gTextureSlot = -1;

// Takes the payload over, and returns false without a tracker or payload. Callers have already
// changed the diagram by then, so the edit stands whatever this returns.
bool record(AppState& app, int32_t kind, std::unique_ptr<ChangePayload> payload) {
  if (!app.changeTracker || !payload) return false;
  terrainNodesOf(app);  // undo and redo must find the nodes
  return app.changeTracker->recordChange(kind, std::move(payload));
}

// Floats are compared exactly, so the smallest difference counts as a change. A setting missing
// from this list could be changed without applyTerrainList noticing, since it returns early when
// the two are equal.
bool sameFloor(const FloorSettings& a, const FloorSettings& b) {
  return a.sx == b.sx && a.sy == b.sy && a.tx == b.tx && a.ty == b.ty && a.height == b.height && a.nodeId == b.nodeId &&
         a.nlevels == b.nlevels && a.shape == b.shape && a.texture == b.texture;
}

// Depends on the texture, not on the stored name: without a custom floor texture the result is
// empty even if the context still holds a name.
std::string customFloorName(const AppState& app) {
  return app.graphics && app.graphics->customFloorTexture ? app.graphics->customFloorTextureName : std::string();
}

// Lays the terrain window out again in place, keeping it open and its fade-in time.
void refreshTerrainWindow(AppState& app) {
  Window& w = app.fixedWindows[WIN_TERRAIN];
  const bool open = app.windowManager && app.windowManager->isOpen(w);
  const uint64_t opened = w.openTime;
  const int32_t left = w.left, top = w.top, right = w.right, bottom = w.bottom;
  showTerrainWindow(w, app.diagram->floor, customFloorName(app));
  // A closed window gets its new contents but stays closed, so undoing a floor change does not
  // make it pop up.
  if (!open) return;
  w.left = left, w.top = top, w.right = right, w.bottom = bottom;
  app.windowManager->openWindow(w, opened);
}

// The modal state is set before the chooser opens because it later tells textureFileChosen what
// the picture is for. If the chooser cannot be shown the state goes back to MODAL_NONE, so no
// choice stays pending.
void chooseImage(AppState& app, EditorHost& host, int modalState, const char* title) {
  if (!app.windowManager) return;
  app.modalState = modalState;
  if (!fileChooserOf(app).chooseOpenFile(*app.windowManager, "Image Files", title, {"png", "jpg", "bmp"}, "",
                                         host.now())) {
    app.modalState = MODAL_NONE;
    showError(app, host, "Error", "The file chooser could not be shown.");
  }
}

// Builds the settings the list asks for, tries them on the diagram, and either records one step or
// puts the old floor back. The window is laid out again on both outcomes, since after a refusal
// its list would still show the rejected choice.
void applyTerrainList(AppState& app, EditorHost& host, uint16_t widget) {
  Diagram& d = *app.diagram;
  FloorSettings next;
  if (!terrainSettingsFor(app.fixedWindows[WIN_TERRAIN], d.floor, widget, next)) return;
  // Set before the comparison, so a floor stored with a different node id counts as changed and is
  // corrected.
  next.nodeId = TerrainNodeId;
  // Picking the entry that already applies leaves no empty step in the history.
  if (sameFloor(next, d.floor)) return;
  // A custom floor asked for while none is loaded is refused before anything changes: the
  // floor keeps its texture, and the history matches what is shown.
  const bool customMissing = next.texture == CustomFloorTexture && !(app.graphics && app.graphics->customFloorTexture);
  auto payload = std::make_unique<FloorSettingsPayload>();
  payload->before = d.floor;
  // The missing custom picture is tested first, so setTerrain is not called at all in that case
  // and the floor is still untouched when the error is shown.
  if (customMissing || !setTerrain(d, app.graphics.get(), next.shape, next.nlevels, next.nodeId, next.sx, next.sy,
                                   next.tx, next.ty, next.height, next.texture)) {
    // A failed setTerrain may have altered the settings part of the way. Only then are they
    // restored and the scene rebuilt from them.
    if (!sameFloor(d.floor, payload->before)) {
      d.floor = payload->before;
      if (TerrainNodes* nodes = terrainNodesOf(app)) nodes->floorChanged(d);
    }
    refreshTerrainWindow(app);
    showError(app, host, kTerrainError, kTerrainErrorText);
    return;
  }
  // Read back from the diagram rather than from next, so redo restores what setTerrain really
  // stored.
  payload->after = d.floor;
  // floorChanged would build the floor again and refresh the window a second time. Here just the
  // elevations that continue the floor's texture need new nodes.
  if (TerrainNodes* nodes = terrainNodesOf(app)) nodes->elevationsFollowFloor(d);
  record(app, ChangeFloorSettings, std::move(payload));
  refreshTerrainWindow(app);
}

}  // namespace

TerrainNodes* terrainNodesOf(AppState& app) {
  if (!app.graphics) return nullptr;
  if (!app.terrainNodes) {
    app.terrainNodes = std::make_shared<TerrainNodes>(*app.graphics);
    // The application outlives its nodes.
    app.terrainNodes->afterFloorChange = [&app] {
      // refreshTerrainWindow reads the floor through app.diagram, so the callback must do nothing
      // while no diagram is open.
      if (app.diagram) refreshTerrainWindow(app);
    };
  }
  // Done on every call, not just when the nodes are made, so a tracker created or replaced later
  // gets them too. Ownership stays with app.terrainNodes.
  if (app.changeTracker) app.changeTracker->terrainScene = app.terrainNodes.get();
  return app.terrainNodes.get();
}

// Clearing the slot keeps a picture requested for the old document from landing on an elevation
// with the same slot in the new one. The nodes are reached directly, because terrainNodesOf would
// create them just to clear them.
void forgetElevationNodes(AppState& app) {
  gTextureSlot = -1;
  if (app.terrainNodes) app.terrainNodes->clear();
}

void buildElevationNodes(AppState& app) {
  if (!app.diagram) return;
  if (TerrainNodes* nodes = terrainNodesOf(app)) nodes->buildAll(*app.diagram);
}

void openTerrainWindow(AppState& app, EditorHost& host) {
  if (!app.diagram || !app.windowManager) return;
  Window& w = app.fixedWindows[WIN_TERRAIN];
  showTerrainWindow(w, app.diagram->floor, customFloorName(app));
  app.windowManager->openWindow(w, host.now());
}

void terrainWindowEvent(AppState& app, EditorHost& host, const UiHit& hit) {
  if (!hit.window || !app.diagram || !app.windowManager) return;
  Window& w = *hit.window;
  if (hit.code == HIT_CLOSE_BOX) {
    app.windowManager->closeWindow(w);
    return;
  }
  if (hit.code != HIT_WINDOW) return;
  // The hit only says that the window was clicked; which widget it concerns is taken from the
  // window's focus.
  const uint16_t widget = focusedWidgetId(w);
  if (widget == TERRAIN_LOAD_TEXTURE) {
    releaseButtons(w);
    chooseImage(app, host, MODAL_FLOOR_TEXTURE, "Load Terrain Texture");
    return;
  }
  // Clicks on other kinds of widget change no setting.
  if (widgetKind(w, widget) == static_cast<int>(WidgetKind::OptionList)) applyTerrainList(app, host, widget);
}

bool deleteElevation(AppState& app, int32_t slot) {
  if (!app.diagram) return false;
  Diagram& d = *app.diagram;
  const Elevation* e = elevationAt(d, slot);
  if (!e) return false;
  auto payload = std::make_unique<ElevationPayload>(slot);
  // The pointer leads into the diagram, so the record is copied before takeElevation empties the
  // slot.
  payload->record = *e;
  takeElevation(d, slot);
  // The slot is empty by now, which elevationChanged takes as the order to remove the node and its
  // texture.
  if (TerrainNodes* nodes = terrainNodesOf(app)) nodes->elevationChanged(d, slot);
  app.extraWindows.closeObjectWindow(objectWindowId(OBJWIN_ELEVATION, static_cast<uint16_t>(slot)));
  record(app, ChangeElevationDeleted, std::move(payload));
  return true;
}

void elevationMenuCommand(AppState& app, EditorHost& host, int32_t slot, int32_t item) {
  if (!app.diagram || !elevationAt(*app.diagram, slot)) return;
  if (item == 0) openElevationWindow(app, host, slot);
  else if (item == 1) deleteElevation(app, slot);
}

// Every failure, from a free slot to a window manager that refuses, leads to the same exit, which
// closes whatever was opened and shows one message.
bool openElevationWindow(AppState& app, EditorHost& host, int32_t slot) {
  const Elevation* e = app.diagram ? elevationAt(*app.diagram, slot) : nullptr;
  const int32_t id = objectWindowId(OBJWIN_ELEVATION, static_cast<uint16_t>(slot));
  Window* w = nullptr;
  // The id holds the slot in 16 bits: slot 65537 would be cut to 1 and name another elevation's
  // window, so larger slots are refused.
  if (e && slot <= 0xFFFF && app.extraWindows.openObjectWindow(id, "Elevation Properties", kElevationWindowRect,
                                                               host.now()) >= 0)
    w = app.extraWindows.find(id);
  if (w) layoutElevationWindow(*w, elevationForm(*e));
  if (!w || !app.windowManager || !app.windowManager->openWindow(*w, host.now())) {
    app.extraWindows.closeObjectWindow(id);
    showError(app, host, "Error", "Error opening elevation window.");
    return false;
  }
  return true;
}

void elevationWindowEvent(AppState& app, EditorHost& host, const ObjectWindowAction& action) {
  if (!action.window || !app.diagram) return;
  Window& w = *action.window;
  const int32_t slot = action.objectIndex;
  Diagram& d = *app.diagram;
  const Elevation* e = elevationAt(d, slot);
  // The elevation can be gone while its window is still open; the window then has nothing to edit
  // and closes.
  if (!e) {
    app.extraWindows.closeObjectWindow(w.id);
    return;
  }
  // No form is kept between events. Each one starts from the stored record and lays the widgets'
  // contents over it, so fields the window does not show keep the record's values.
  ElevationForm form = elevationForm(*e);
  form.textureName = e->hasCustomTexture ? e->customTextureName : std::string();
  // The form as the window was laid out, then what the user changed in it.
  readElevationForm(w, form);
  switch (action.widgetId) {
    // These two choices decide which fields the window has, so it is laid out again from the form.
    // The record stays as it is until it is applied.
    case ELEVATION_TEXTURE_TYPE:
    case ELEVATION_TILES_BY:
      layoutElevationWindow(w, form);
      return;
    case ELEVATION_LOAD_TEXTURE:
      releaseButtons(w);
      // The chooser's answer brings only a path and the modal state, so the elevation has to be
      // remembered here.
      gTextureSlot = slot;
      chooseImage(app, host, MODAL_ELEVATION_TEXTURE, "Load Elevation Texture");
      return;
    case ELEVATION_CANCEL:
      app.extraWindows.closeObjectWindow(w.id);
      return;
    case ELEVATION_APPLY: {
      releaseButtons(w);
      Elevation next;
      const bool customFloor = app.graphics && app.graphics->customFloorTexture;
      if (!applyElevationForm(form, *e, customFloor, next)) return;  // "Custom" without a picture
      auto payload = std::make_unique<ElevationChangedPayload>(slot);
      // Copied while e still points at the old record; putElevation changes that slot a few lines
      // below.
      payload->before = *e;
      payload->after = next;
  payload->madeInWindow = true;
      putElevation(d, slot, next);
      if (TerrainNodes* nodes = terrainNodesOf(app)) nodes->elevationChanged(d, slot);
      record(app, ChangeElevationChanged, std::move(payload));
      app.extraWindows.closeObjectWindow(w.id);
      return;
    }
    default:
      return;
  }
}

void textureFileChosen(AppState& app, EditorHost& host, int modalState, const std::string& path) {
  if (!app.graphics || !app.diagram) return;
  if (modalState == MODAL_FLOOR_TEXTURE) {
    if (!loadTerrainTexture(*app.graphics, app.floorImage, path)) {
      showError(app, host, "ERROR IN TERRAIN TEXTURE", kTextureReadError);
      return;
    }
    // A floor showing the custom picture shows the new one; loading records no step.
    if (app.diagram->floor.texture == CustomFloorTexture)
      if (TerrainNodes* nodes = terrainNodesOf(app)) nodes->floorChanged(*app.diagram);
    // Needed even when the floor does not use the picture, because the window shows the loaded
    // picture's name.
    refreshTerrainWindow(app);
    return;
  }
  if (modalState != MODAL_ELEVATION_TEXTURE) return;
  // Taken and cleared at once, so none of the early returns below leaves a stale slot for a later
  // choice.
  const int32_t slot = gTextureSlot;
  gTextureSlot = -1;
  Diagram& d = *app.diagram;
  Elevation* e = elevationAt(d, slot);
  if (!e) return;
  // The picture is loaded into a copy, so a failed read leaves the diagram alone. On success it
  // enters the record immediately as its own undoable step, without waiting for "APPLY"; the
  // texture type stays as it was.
  Elevation next = *e;
  if (!loadElevationTexture(*app.graphics, next, path)) {
    showError(app, host, "ERROR IN ELEVATION TEXTURE", kTextureReadError);
    return;
  }
  auto payload = std::make_unique<ElevationChangedPayload>(slot);
  payload->before = *e;
  payload->after = next;
  payload->madeInWindow = true;
  putElevation(d, slot, next);
  if (TerrainNodes* nodes = terrainNodesOf(app)) nodes->elevationChanged(d, slot);
  record(app, ChangeElevationChanged, std::move(payload));
  // The window shows the new picture's name and keeps what the user had changed in it.
  if (Window* w = app.extraWindows.find(objectWindowId(OBJWIN_ELEVATION, static_cast<uint16_t>(slot)))) {
    ElevationForm form = elevationForm(next);
    readElevationForm(*w, form);
    // Set after the widgets are read, so the old name in the window cannot win over the new one.
    form.textureName = next.customTextureName;
    layoutElevationWindow(*w, form);
  }
}

namespace {

// Rounding can leave a negative zero: -0.00003 prints as "-0.0000" and becomes "0.0000", so values
// that look equal give equal text. The largest float needs 39 digits, a sign, the point and four
// decimals, which fits the buffer.
std::string fixed(float v) {
  char buf[64];
  snprintf(buf, sizeof buf, "%.4f", static_cast<double>(v));
  std::string s = buf;
  if (s == "-0.0000") s = "0.0000";
  return s;
}

// Keeps a name on one line of plain ASCII: a"b becomes "a\"b" and a line feed becomes \x0A. The
// bytes are read as unsigned, since a negative char would count as below 0x20 and print with extra
// F digits.
std::string quotedName(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace

// Each floor moves the top by one shift and raises it by one floor height. With centreX 10, shiftX
// 2, floorHeight 4 and 3 floors, x is 10 + 3 * 2 = 16 and y is 12. The terrain kind takes n as 0,
// so x stays 10, and std::max still gives it one height, y = 4. The record is bounded first, as it
// is when the node is built.
bool elevationTopCentre(const Diagram& d, int32_t slot, irr::core::vector3df& point) {
  const Elevation* found = elevationAt(d, slot);
  if (!found) return false;
  const Elevation e = boundedElevation(*found);
  const float n = e.kind == ElevationTerrain ? 0.0f : static_cast<float>(e.floors);
  point.set(e.centreX + n * e.shiftX, e.floorHeight * std::max(n, 1.0f), e.centreZ + n * e.shiftZ);
  return true;
}

// Prints the stored values, not the bounded ones used for drawing.
std::string terrainRecordsText(const Diagram& d) {
  std::ostringstream o;
  const FloorSettings& f = d.floor;
  o << "floor=" << fixed(f.sx) << "," << fixed(f.sy) << "," << fixed(f.tx) << "," << fixed(f.ty) << ","
    << fixed(f.height) << "," << f.nodeId << "," << f.nlevels << "," << f.shape << "," << f.texture;
  for (size_t s = 0; s < d.elevations.size(); ++s) {
    const Elevation* e = d.elevations[s].get();
    // Free slots are skipped but still counted: with slot 1 free the output goes from V0 to V2, so
    // a label keeps naming the same elevation.
    if (!e) continue;
    // The colour bytes are cast to int because a stream would print them as characters.
    o << " V" << s << "{kind=" << e->kind << " tex=" << e->textureType << " shift=" << fixed(e->shiftX) << ","
      << fixed(e->shiftZ) << " centre=" << fixed(e->centreX) << "," << fixed(e->centreZ) << " size=" << fixed(e->width)
      << "," << fixed(e->depth) << "," << fixed(e->floorHeight) << " floors=" << e->floors << " color="
      << int(e->colour[0]) << "," << int(e->colour[1]) << "," << int(e->colour[2]) << " floortex=" << e->floorTexture
      << " tiles=" << e->tilesX << "," << e->tilesZ << " tilesize=" << fixed(e->tileSizeX) << ","
      << fixed(e->tileSizeZ) << " custom=";
    // Depends on a picture being held, not on the texture type, so a loaded picture shows here
    // even while the top uses another texture.
    if (e->hasCustomTexture)
      o << quotedName(e->customTextureName) << ":" << e->customImage.width << "x" << e->customImage.height;
    else
      o << "-";
    o << "}";
  }
  return o.str();
}

}  // namespace topo
