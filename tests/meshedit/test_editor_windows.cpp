/*
 * Drives the mesh-group editor's two windows without a running program, by filling widget data and
 * calling the click handlers directly. Each handler gets the shared editor state and both windows,
 * since a click in one can rebuild or retitle the other. A test first puts a text or a selected
 * row into a widget, then clicks that widget or a button, and finally compares the document, the
 * selection and the widgets. Where a click can't be carried out, such as moving the last mesh
 * down, the handler is expected to return false.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "meshedit/editor_windows.h"
#include "meshedit/mesh_editor.h"
#include "ui/widget.h"

namespace topo {
namespace {

// Only the group window is built at the start; the properties window stays unbuilt until a mesh is
// selected.
struct Editor {
  MeshEditorState state;
  Window group, properties;
  Editor() { buildMeshGroupWindow(group, state); }
  bool groupClick(uint16_t widget) { return meshGroupWindowClick(state, group, properties, widget); }
  bool propertiesClick(uint16_t widget) { return meshPropertiesWindowClick(state, group, properties, widget); }
  // Stands in for typing: it changes the edit box alone, and the document stays as it was until a
  // click is handled. A failed ASSERT here leaves only this helper, not the calling test.
  void type(uint16_t id, const char* text) {
    auto* e = widgetDataAs<EditBoxData>(properties, id);
    ASSERT_NE(e, nullptr);
    std::snprintf(e->text, sizeof e->text, "%s", text);
    e->valid = 1;
  }
};

TEST(MeshEditorWindows, AMeshOfThreePiecesIsBuiltAndSizedThroughTheWindows) {
  Editor ed;
  EXPECT_FALSE(ed.properties.isBuilt);
  EXPECT_TRUE(ed.groupClick(MESHGROUP_ADD));
  EXPECT_EQ(ed.state.selectedMesh, 0);
  ASSERT_TRUE(ed.properties.isBuilt);
  EXPECT_STREQ(ed.properties.title, "Name");
  EXPECT_STREQ(widgetText(ed.properties, MESHPROP_SIZE_X), "1.0000");
  EXPECT_STREQ(widgetText(ed.properties, MESHPROP_ADD_CUBE + 5), "+ SERVER");

  // The add buttons have consecutive ids counted from the cube: +0 is the cube, +2 the cylinder,
  // +4 the cone, and +5 the server checked above.
  for (int b : {MESHPROP_ADD_CUBE + 0, MESHPROP_ADD_CUBE + 2, MESHPROP_ADD_CUBE + 4})
    EXPECT_TRUE(ed.propertiesClick(static_cast<uint16_t>(b)));
  // This reference stays usable because the test adds and removes pieces but no meshes.
  const DocumentMesh& m = ed.state.document->meshes[0];
  ASSERT_EQ(m.pieces.size(), 3u);
  EXPECT_EQ(m.pieces[0].type, PIECE_CUBE);
  EXPECT_EQ(m.pieces[1].type, PIECE_CYLINDER);
  EXPECT_EQ(m.pieces[2].type, PIECE_CONE);
  EXPECT_EQ(widgetDataAs<ListBoxData>(ed.properties, MESHPROP_PIECES)->rowCount, 3);

  ed.type(MESHPROP_SIZE_X, "2.5");
  ed.type(MESHPROP_SIZE_Y, "1");
  ed.type(MESHPROP_SIZE_Z, "3");
  widgetDataAs<CheckBoxData>(ed.properties, MESHPROP_LIGHT)->state = 0;
  EXPECT_TRUE(ed.propertiesClick(MESHPROP_APPLY));
  EXPECT_EQ(m.globalSize, irr::core::vector3df(2.5f, 1, 3));
  EXPECT_EQ(m.lighting, 0);

  // One field that does not parse: nothing changes.
  ed.type(MESHPROP_SIZE_Y, "big");
  EXPECT_FALSE(ed.propertiesClick(MESHPROP_APPLY));
  EXPECT_EQ(m.globalSize, irr::core::vector3df(2.5f, 1, 3));

  // Renaming reaches the mesh list.
  ed.type(MESHPROP_NAME, "Chassis");
  ed.propertiesClick(MESHPROP_NAME);
  EXPECT_EQ(m.name, "Chassis");
  // The list's text is that of its selected row, so a row is chosen before reading it.
  widgetDataAs<ListBoxData>(ed.group, MESHGROUP_LIST)->selected = 0;
  EXPECT_STREQ(widgetText(ed.group, MESHGROUP_LIST), "Chassis");
  EXPECT_STREQ(ed.properties.title, "Chassis");  // the window is titled with the mesh's name

  // Deleting the selected piece.
  widgetDataAs<ListBoxData>(ed.properties, MESHPROP_PIECES)->selected = 1;
  // Setting the row changes only the widget; the click carries it into selectedPiece. Deleting
  // piece 1, the cylinder, then moves the cone from index 2 to 1 and clears the selection.
  ed.propertiesClick(MESHPROP_PIECES);
  EXPECT_EQ(ed.state.selectedPiece, 1);
  EXPECT_TRUE(ed.propertiesClick(MESHPROP_DELETE_PIECE));
  ASSERT_EQ(ed.state.document->meshes[0].pieces.size(), 2u);
  EXPECT_EQ(ed.state.document->meshes[0].pieces[1].type, PIECE_CONE);
  EXPECT_EQ(ed.state.selectedPiece, -1);
}

TEST(MeshEditorWindows, MeshListButtonsMoveDuplicateAndDelete) {
  Editor ed;
  ed.groupClick(MESHGROUP_ADD);
  ed.groupClick(MESHGROUP_ADD);
  // Both meshes start with the same default name, so they are renamed to make their order visible.
  setMeshName(*ed.state.document, 0, "first");
  setMeshName(*ed.state.document, 1, "second");
  EXPECT_EQ(ed.state.selectedMesh, 1);
  EXPECT_FALSE(ed.groupClick(MESHGROUP_DOWN));  // already last
  EXPECT_TRUE(ed.groupClick(MESHGROUP_UP));
  EXPECT_EQ(ed.state.selectedMesh, 0);
  EXPECT_EQ(ed.state.document->meshes[0].name, "second");
  EXPECT_FALSE(ed.groupClick(MESHGROUP_UP));  // already first
  EXPECT_TRUE(ed.groupClick(MESHGROUP_DUPLICATE));
  // The copy goes to the end and becomes selected: moving up gave second, first, and duplicating
  // index 0 gives second, first, second.
  EXPECT_EQ(ed.state.selectedMesh, 2);
  EXPECT_EQ(ed.state.document->meshes[2].name, "second");

  widgetDataAs<ListBoxData>(ed.group, MESHGROUP_LIST)->selected = 1;
  EXPECT_TRUE(ed.groupClick(MESHGROUP_LIST));
  EXPECT_EQ(ed.state.selectedMesh, 1);
  EXPECT_STREQ(ed.properties.title, "first");
  EXPECT_TRUE(ed.groupClick(MESHGROUP_DELETE));
  EXPECT_EQ(ed.state.selectedMesh, -1);
  EXPECT_EQ(ed.state.document->meshes.size(), 2u);
  // Deleting clears the selection instead of passing it to a neighbour, so the properties window
  // goes too and another delete has no target.
  EXPECT_FALSE(ed.properties.isBuilt);
  EXPECT_FALSE(ed.groupClick(MESHGROUP_DELETE));  // nothing selected
  EXPECT_EQ(widgetDataAs<ListBoxData>(ed.group, MESHGROUP_LIST)->rowCount, 2);
}

TEST(MeshEditorWindows, TextureListSetsTheMeshTexture) {
  Editor ed;
  ImageData image;
  image.width = image.height = 1;
  image.format = irr::video::ECF_A8R8G8B8;
  image.pixels.assign(4, 200);
  ed.state.document->addTexture("wood", image);
  ed.state.document->addTexture("steel", image);
  // The textures go straight into the document, so the mesh is added after them and its properties
  // window is built with both rows.
  ed.groupClick(MESHGROUP_ADD);
  auto* list = widgetDataAs<ListBoxData>(ed.properties, MESHPROP_TEXTURE);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->rowCount, 2);
  list->selected = 1;
  EXPECT_TRUE(ed.propertiesClick(MESHPROP_TEXTURE));
  EXPECT_EQ(ed.state.document->meshes[0].textureIndex, 1);
}

TEST(MeshEditorWindows, TypeListSetsTheTypeAndItsLegacyForms) {
  Editor ed;
  ed.groupClick(MESHGROUP_ADD);
  // The type value doubles as the row number, so the list's rows must keep the order of the mesh
  // types.
  widgetDataAs<ListBoxData>(ed.properties, MESHPROP_TYPE)->selected = MeshPhysicalDevice;
  ed.propertiesClick(MESHPROP_TYPE);
  EXPECT_EQ(ed.state.document->meshes[0].type, MeshPhysicalDevice);
  EXPECT_TRUE(ed.state.document->meshes[0].hasSecondForm);
}

}  // namespace
}  // namespace topo
