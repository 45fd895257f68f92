#pragma once
#include <cstdint>

#include "ui/window.h"

// The editor's "Mesh Group Properties" window: the group's name and one cell per texture (its
// picture, its name, "<", ">" and "X"), and "Add Texture". A group holds up to 256 textures and
// the window 35 cells: "<<" and ">>" page through them (the cells keep the ids of their
// texture's index).
namespace topo {

struct MeshEditorState;

constexpr int32_t kGroupPropertiesWindowId = 103;
constexpr uint16_t kGroupNameField = 11;
constexpr uint16_t kAddTextureButton = 12;
constexpr uint16_t kTexturesBackButton = 13;     // "<<": the cells of the page before
constexpr uint16_t kTexturesForwardButton = 14;  // ">>": the cells of the page after
constexpr uint16_t kTexturePageLabel = 15;
constexpr int kTextureColumns = 7;
constexpr int kTextureRowsShown = 5;  // the window holds 35 cells at a time
constexpr uint16_t kTexturePictureBase = 256;
constexpr uint16_t kTextureNameBase = 512;
constexpr uint16_t kTextureLeftBase = 768;
constexpr uint16_t kTextureRightBase = 1024;
constexpr uint16_t kTextureRemoveBase = 1280;

void buildGroupPropertiesWindow(Window& w, const MeshEditorState& state);
// Shows the page of cells that holds texture `index` (the window is built again).
void showTextureCell(MeshEditorState& state, Window& w, int index);

enum class GroupWindowAction { None, Changed, ChooseTexture };
// A click or a key in the window's widget `widget`: names are taken at once, the texture
// buttons move and remove (the window is rebuilt); "Add Texture" asks for a file.
GroupWindowAction groupPropertiesEvent(MeshEditorState& state, Window& w, uint16_t widget);

}  // namespace topo
