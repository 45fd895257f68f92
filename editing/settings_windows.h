#pragma once
#include <cstdint>

#include "editing/app_state.h"
#include "ui/window.h"

// The diagram mode's own fixed windows: "Connector Settings", "Camera Settings", "Element
// Settings", "Add MeshGroup", "About Topolumina...", "Actions", "Name Position" and "Predefined
// Cameras". They are built once at start-up and keep their values between openings; the
// commands read them back by widget id.
namespace topo {

struct CameraPreset;

// Widget ids the commands read back.
enum SettingsWidget : uint16_t {
  CONNECTOR_COLOR = 11, CONNECTOR_WIDTH = 13, CONNECTOR_APPLY = 14,
  ELEMENT_COLOR = 11, ELEMENT_APPLY = 12,
  CAMERA_TYPE = 10, CAMERA_PERSP_WIDTH = 13, CAMERA_PERSP_HEIGHT = 14, CAMERA_ORTHO_WIDTH = 18,
  CAMERA_ORTHO_HEIGHT = 19, CAMERA_APPLY = 22,
  NAME_POSITION_LIST = 10, NAME_POSITION_APPLY = 11,
  PRESET_LIST = 10, PRESET_APPLY = 11,
  ACTIONS_UNHOOK = 10, ACTIONS_LAYER_LIST = 11, ACTIONS_CHANGE_LAYER = 12,
  ADD_MESHGROUP_LIST = 10, ADD_MESHGROUP_PREDEFINED = 11, ADD_MESHGROUP_CUSTOM = 12,
  ABOUT_OK = 10,
};

void buildConnectorSettingsWindow(Window& w);
void buildElementSettingsWindow(Window& w);
void buildCameraSettingsWindow(Window& w);
void buildNamePositionWindow(Window& w);
void buildPredefinedCamerasWindow(Window& w);
void buildActionsWindow(Window& w);
void buildAddMeshGroupWindow(Window& w);
void buildAboutWindow(Window& w);
// Builds every window above into the application's fixed windows.
void buildSettingsWindows(AppState& app);

// The connector width an option of "Connector Settings" stands for: 2^(i - 3) (0.125, 0.25,
// 0.5, 1); -1 when the index is not an option.
float connectorWidthForOption(int index);
// The option that shows a connector's width: below 0.2 "x0.25", below 0.4 "x0.50", below 0.8
// "x1.00", below 1.5 "x2.00"; -1 (no option) otherwise.
int connectorWidthOption(float width);
// The colour and width the "Connector Settings" window gives new connectors (a width of -1 when
// no option is selected).
Rgb connectorSettingsColor(const Window& w);
float connectorSettingsWidth(const Window& w);
// The colour new elements take ("Element Settings").
Rgb elementSettingsColor(const Window& w);

// Writes what a camera preset shows into "Camera Settings": the type and, for its projection,
// the width and height boxes.
void showCameraPreset(Window& cameraSettings, const CameraPreset& preset);

// What "Apply" of "Camera Settings" asks for: false when the selected projection's boxes are
// not both valid. Perspective gives extents width/1000 and height/1000, orthographic width/100
// and height/100.
struct CameraRequest {
  bool orthographic = false;
  float width = 0.0f;
  float height = 0.0f;
};
bool readCameraSettings(const Window& w, CameraRequest& out);

}  // namespace topo
