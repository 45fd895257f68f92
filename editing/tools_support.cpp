/*
 * Helpers through which the tool handlers read settings, measure drags, pick past moving objects
 * and show previews. Preview calls first record what is shown in the ToolState and then touch the
 * scene, so the state is right even without graphics. A preview node is created on the first call
 * that needs it, held by a reference of its own and reused until its remove function or a reset of
 * the tool state releases it.
 */
#include "editing/tools_support.h"

#include <cmath>
#include <vector>

#include "editing/view_control.h"
#include "meshes/mesh_group_library.h"
#include "model/diagram_bindings.h"
#include "model/diagram_scene.h"
#include "model/mesh_catalog.h"
#include "model/nodes_diagram.h"
#include "model/object_ids.h"
#include "ui/widget.h"
#include "ui/window.h"

using irr::core::vector3df;

namespace topo {

const MeshCatalog* meshCatalogOf(AppState& app) { return app.meshLibrary.get(); }

float toolCameraYaw(AppState& app) { return app.graphics ? cameraYaw(*app.graphics) : 0.0f; }

void mouseDelta(AppState& app, int x, int y, float& dx, float& dy) {
  dx = static_cast<float>(x - app.lastMouseX) * app.settings.mouseSpeedFactor;
  dy = static_cast<float>(y - app.lastMouseY) * app.settings.mouseSpeedFactor;
  const bool moved = x != app.lastMouseX || y != app.lastMouseY;
  irr::gui::ICursorControl* cursor =
      app.graphics && app.graphics->device ? app.graphics->device->getCursorControl() : nullptr;
  // With the pointer put back, the last position must stay, as the next movement starts from there
  // again. Example: 10 pixels at a factor of 0.5 give a delta of 5, and another 10 pixels give 5
  // more. When nothing moved, neither branch runs, since the positions already agree.
  if (app.settings.freezeMouseWhileMove && moved && cursor) {
    cursor->setPosition(app.lastMouseX, app.lastMouseY);
  } else if (!app.settings.freezeMouseWhileMove || !cursor) {
    // Without a cursor to put back (no window), the pointer really is at the new position.
    app.lastMouseX = x;
    app.lastMouseY = y;
  }
}

void showPointer(AppState& app, bool visible) {
  ToolState& t = toolStateOf(app);
  // The flag is kept even when there is no cursor control to switch.
  t.pointerHidden = !visible;
  if (app.graphics && app.graphics->device && app.graphics->device->getCursorControl())
    app.graphics->device->getCursorControl()->setVisible(visible);
}

void connectorSettings(AppState& app, Rgb& color, float& width) {
  color = Rgb{64, 64, 64};
  int option = 2;
  const Window& w = app.fixedWindows[WIN_CONNECTOR_SETTINGS];
  if (const auto* picker = widgetDataAs<ColorPickerData>(w, 11)) color = Rgb{picker->red, picker->green, picker->blue};
  if (const auto* list = widgetDataAs<OptionListData>(w, 13)) option = list->selected;
  // A selection outside the four options counts as option 2, the same as when the list is missing.
  if (option < 0 || option > 3) option = 2;
  // Options 0 to 3 give widths of 0.125, 0.25, 0.5 and 1.
  width = std::ldexp(1.0f, option - 3);
}

Rgb elementSettingsColor(AppState& app) {
  const Window& w = app.fixedWindows[WIN_ELEMENT_SETTINGS];
  if (const auto* picker = widgetDataAs<ColorPickerData>(w, 11)) return Rgb{picker->red, picker->green, picker->blue};
  return Rgb{254, 254, 254};
}

ScenePick pickBeneathMoveSet(AppState& app, int x, int y) {
  GraphicsContext* g = app.graphics.get();
  // With no scene there is nothing to hide, but pickAt may still answer through a replaced pick
  // source.
  if (!g || !g->sceneManager || !app.diagram) return pickAt(app, x, y);
  Diagram& d = *app.diagram;
  DiagramNodes* nodes = dynamic_cast<DiagramNodes*>(app.scene);
  // Hide what moves for the duration of the pick (invisible nodes are not picked): an element
  // with everything bound to it and the segments of their connectors, a dragged bend point with
  // its connector's segments. Otherwise the pointer would find the moving object itself and it
  // would climb onto its own top.
  std::vector<irr::scene::ISceneNode*> hidden;
  auto hide = [&](uint32_t id) {
    irr::scene::ISceneNode* node =
        nodes ? nodes->findNode(id) : g->sceneManager->getSceneNodeFromId(static_cast<irr::s32>(id));
    // Only nodes that are visible now are noted, so one that was already hidden stays hidden
    // afterwards, and an object reached twice, such as a connector between two moving elements, is
    // noted once.
    if (node && node->isVisible()) {
      node->setVisible(false);
      hidden.push_back(node);
    }
  };
  auto hideSegments = [&](const Connector& c) {
    const int32_t slot = slotOf(d, &c);
    // Covers indices 0 to pointCount + 1, but none from 0x80 up: with 3 bend points it tries 0 to
    // 4. An id without a node is skipped by hide.
    for (int32_t i = 0; i <= c.pointCount + 1 && i < 0x80; ++i) hide(segmentId(slot, i));
  };
  auto hideElement = [&](Element& e) {
    hide(e.sceneId);
    for (const Connector* c : e.connectors)
      if (c && c->live) hideSegments(*c);
  };
  for (uint32_t code : toolStateOf(app).selection.moveSet) {
    if (objectType(code) == (ElementIdBase >> 24)) {
      Element* e = usedElement(d, objectSlot(code));
      if (!e) continue;
      hideElement(*e);
      // Bound elements travel with the one they are bound to, so the whole tree has to be out of
      // the way, not just the selected element.
      walkBoundTree(*e, nullptr, [&](Element& other, Element&, const Binding&) { hideElement(other); });
    } else if (isBendHandleId(code)) {
      hide(code);
      if (const Connector* c = liveConnector(d, objectSlot(code))) hideSegments(*c);
    }
  }
  // The pick has to run between hiding and restoring; an early return added here would leave the
  // moving objects invisible.
  ScenePick pick = pickAt(app, x, y);
  for (irr::scene::ISceneNode* node : hidden) node->setVisible(true);
  return pick;
}

void showPlacingPreview(AppState& app, bool visible, const vector3df& at) {
  ToolState& t = toolStateOf(app);
  t.placingPreviewShown = visible;
  t.placingPoint = at;
  GraphicsContext* g = app.graphics.get();
  if (!g || !g->sceneManager || !app.meshLibrary || t.placingMesh < 0) return;
  // Hiding keeps the node for the next showing. An existing node is not rebuilt when placingMesh
  // changes, so the old one must be removed before another mesh can appear.
  if (!t.placingNode && visible) {
    const int group = meshGroupOf(t.placingMesh), mesh = meshIndexOf(t.placingMesh);
    irr::scene::IMeshSceneNode* node =
        app.meshLibrary->makeMeshNode(group, mesh, -1, at, vector3df(0, 0, 0), app.meshLibrary->globalSize(group, mesh));
    if (node) {
      node->setTriangleSelector(nullptr);  // the preview is never picked
      // The scene holds its own reference; this extra one keeps the pointer valid if the scene is
      // cleared, and removePlacingPreview drops it.
      node->grab();
      t.placingNode = node;
    }
  }
  if (t.placingNode) {
    t.placingNode->setVisible(visible);
    if (visible) t.placingNode->setPosition(at);
  }
}

// Clearing the pointer makes a second call harmless.
void removePlacingPreview(AppState& app) {
  ToolState& t = toolStateOf(app);
  if (t.placingNode) {
    t.placingNode->remove();
    t.placingNode->drop();
    t.placingNode = nullptr;
  }
  t.placingPreviewShown = false;
}

void showLinePreview(AppState& app, const vector3df& from, const vector3df& to, int32_t shape, Rgb color,
                     float width) {
  ToolState& t = toolStateOf(app);
  t.previewShown = true;
  t.previewEnd = to;
  DiagramNodes* nodes = dynamic_cast<DiagramNodes*>(app.scene);
  if (!nodes) return;
  // Shape and colour count only when the node is made; later calls just place it anew with the
  // given ends and width. A different shape or colour needs removeLinePreview first.
  if (!t.previewNode) {
    const int32_t rgb[3] = {color.r, color.g, color.b};
    t.previewNode = nodes->makeSegmentPreview(shape, rgb);
    if (!t.previewNode) return;
    t.previewNode->grab();
  }
  placeSegmentNode(t.previewNode, from, to, width);
  t.previewNode->setVisible(true);
}

void removeLinePreview(AppState& app) {
  ToolState& t = toolStateOf(app);
  if (t.previewNode) {
    t.previewNode->remove();
    t.previewNode->drop();
    t.previewNode = nullptr;
  }
  t.previewShown = false;
}

vector3df anchorPoint(AppState& app, int64_t code, const vector3df& fallback) {
  if (!app.diagram || code <= 100) return fallback;
  Diagram& d = *app.diagram;
  const uint32_t id = static_cast<uint32_t>(code);
  if (objectType(id) == (ElementIdBase >> 24)) {
    const Element* e = usedElement(d, objectSlot(id));
    if (!e) return fallback;
    const uint32_t part = elementPart(id);
    // The part must name a hook the element has. With 3 hooks, PartHookBase + 2 gives the last
    // hook's position, while PartHookBase + 3 gives the element's own position.
    if (part >= PartHookBase && static_cast<int32_t>(part - PartHookBase) < e->hookCount)
      return hookWorldPosition(*e, static_cast<int32_t>(part - PartHookBase));
    return e->position;
  }
  if (isBendHandleId(id)) {
    const Connector* c = liveConnector(d, objectSlot(id));
    const int32_t i = connectorPartIndex(id);
    // Points are numbered from 0, so an index equal to pointCount is already past the end and
    // yields the fallback.
    if (c && i < c->pointCount) return c->points[i].position;
  }
  return fallback;
}

void refreshSelection(AppState& app) {
  if (!app.diagram) return;
  pruneSelection(*app.diagram, toolStateOf(app).selection, app.scene);
}

}  // namespace topo
