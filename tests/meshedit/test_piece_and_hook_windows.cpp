// The piece form, the hook window and the legacy-forms page, driven through their widgets as
// the editor's input routing drives them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "meshedit/editor_windows.h"
#include "meshedit/hook_window.h"
#include "meshedit/legacy_forms.h"
#include "meshedit/mesh_editor.h"
#include "meshedit/mesh_view.h"
#include "meshedit/piece_window.h"
#include "ui/widget.h"

namespace topo {
namespace {

// The ASSERT leaves only this helper and not the test that called it. It still keeps setEditText
// from being used on an id that is no edit box.
void type(Window& w, uint16_t id, const char* text) {
  ASSERT_NE(widgetDataAs<EditBoxData>(w, id), nullptr) << id;
  setEditText(w, id, text);  // revalidates as typing does
}

// Counts the first buffer only, and gives 0 for a piece that has no mesh.
uint32_t vertexCount(const Piece& p) {
  return p.mesh ? p.mesh->getMeshBuffer(0)->getVertexCount() : 0;
}

// Runs over every piece type, because the set of fields and their limits depend on the type. The
// specifications from pieceFormFields drive the checks, so a field added there is covered without
// a change here.
TEST(PieceFormWindow, EveryTypeShowsItsStoredFieldsValidAndApplyChanges) {
  for (int type = PIECE_CUBE; type <= PIECE_SERVER; ++type) {
    SCOPED_TRACE(type);
    Piece piece;
    piece.type = type;
    buildPieceForm(piece, 3);
    Window w;
    buildPieceFormWindow(w, piece);
    EXPECT_STREQ(w.title, "Element");
    // The window's id comes from the mesh number given to buildPieceForm, here 3.
    EXPECT_EQ(w.id, 3 + 0x4000000);
    EXPECT_EQ(w.left, 720);
    EXPECT_EQ(w.bottom, 650);
    const auto* apply = widgetDataAs<ButtonData>(w, kPieceApplyButton);
    ASSERT_NE(apply, nullptr);
    EXPECT_STREQ(apply->command, "MESHAPPLY");
    EXPECT_STREQ(apply->caption, "Apply Changes");
    for (const PieceFieldSpec& f : pieceFormFields(type)) {
      const uint16_t id = static_cast<uint16_t>(f.id);
      if (f.kind == PieceFieldKind::CheckBox) {
        // A check box has no text to validate, so only its state is compared and the text checks
        // below are skipped.
        ASSERT_NE(widgetDataAs<CheckBoxData>(w, id), nullptr) << f.id;
        EXPECT_EQ(widgetDataAs<CheckBoxData>(w, id)->state != 0, piece.pieceForm.checked(f.id)) << f.id;
        continue;
      }
      // Every default lies within its field's limits: a fresh form shows no red field.
      ASSERT_NE(widgetText(w, id), nullptr) << f.id << " \"" << f.initial << "\"";
      // widgetText gives null for a field whose text is invalid, and comparing null with a
      // std::string is undefined. The ASSERT above has to come first.
      EXPECT_EQ(widgetText(w, id), piece.pieceForm.text(f.id)) << f.id;
      // Every field lies inside the window and below its title bar.
      for (const auto& wd : w.widgets)
        if (wd->id == id) EXPECT_LE(wd->bottom, w.bottom - w.top - kTitleBarHeight) << f.id;
    }
  }
}

// Fields are taken one by one: those that parse are stored, the others keep their stored text, and
// the apply as a whole still succeeds. The hook window works differently and takes all of its
// fields or none.
TEST(PieceFormWindow, ValidFieldsApplyAndOnesThatDoNotParseKeepTheirText) {
  Piece cone;
  cone.type = PIECE_CONE;
  buildPieceForm(cone);
  ASSERT_TRUE(buildPieceMesh(cone));
  // The cone has four vertices for each point, so 4 points give 16 and 6 points give 24. The count
  // shows whether the mesh was really rebuilt.
  EXPECT_EQ(vertexCount(cone), 16u);  // 4 points
  Window w;
  buildPieceFormWindow(w, cone);
  type(w, FIELD_POS_Y, "0.5");
  type(w, 20, "6");        // "Num. Points"
  type(w, 22, "tall");     // "Height": does not parse
  type(w, FIELD_ROT_Y, "1.5");  // rotations are whole numbers
  EXPECT_TRUE(applyPieceFormWindow(w, cone));
  EXPECT_EQ(cone.pieceForm.text(FIELD_POS_Y), "0.5");
  EXPECT_EQ(cone.pieceForm.text(20), "6");
  EXPECT_EQ(cone.pieceForm.text(22), "0.5");
  // "1.5" is a number, but the rotation field takes whole numbers only, so the earlier "0" stays.
  EXPECT_EQ(cone.pieceForm.text(FIELD_ROT_Y), "0");
  EXPECT_EQ(vertexCount(cone), 24u);  // rebuilt with 6 points

  // Nothing typed: nothing to apply.
  buildPieceFormWindow(w, cone);
  EXPECT_FALSE(applyPieceFormWindow(w, cone));
}

TEST(PieceFormWindow, TextsThatBuildNoPrimitiveLeaveThePieceAsItWas) {
  struct Case {
    int type;
    uint16_t box;  // the check box switched off
    // The second check box to switch off, or 0 where one is enough. A sphere needs both halves off
    // before nothing is left to build.
    uint16_t other;
  };
  // A sphere without either half and a cylinder without its side build nothing.
  for (const Case c : {Case{PIECE_SPHERE, 29, 30}, Case{PIECE_CYLINDER, 33, 0}}) {
    SCOPED_TRACE(c.type);
    Piece piece;
    piece.type = c.type;
    buildPieceForm(piece);
    ASSERT_TRUE(buildPieceMesh(piece));
    // Kept to compare the address afterwards: the piece must still hold the very same mesh, not an
    // equal one built anew.
    const irr::scene::SMesh* before = piece.mesh.get();
    Window w;
    buildPieceFormWindow(w, piece);
    widgetDataAs<CheckBoxData>(w, c.box)->state = 0;
    if (c.other) widgetDataAs<CheckBoxData>(w, c.other)->state = 0;
    type(w, FIELD_POS_X, "0.25");
    EXPECT_FALSE(applyPieceFormWindow(w, piece));
    EXPECT_TRUE(piece.pieceForm.checked(c.box));
    // "0.25" is valid by itself, yet it is not kept either. When no primitive can be built, the
    // whole form goes back to what it was.
    EXPECT_EQ(piece.pieceForm.text(FIELD_POS_X), "0");
    EXPECT_EQ(piece.mesh.get(), before);
  }
}

// Starts with one mesh made through the group window's add button, so mesh 0 is selected and the
// properties window is built as in the editor.
struct Editor {
  MeshEditorState state;
  Window group, properties;
  Editor() {
    buildMeshGroupWindow(group, state);
    meshGroupWindowClick(state, group, properties, MESHGROUP_ADD);
  }
  // Looks the mesh up on each call, because adding meshes may move them in the vector. A mesh has
  // to be selected, as the index is not checked.
  DocumentMesh& mesh() { return state.document->meshes[state.selectedMesh]; }
  // Sets the list's row first and then sends the event, since the handler reads the chosen row
  // from the list box.
  void choosePiece(int row) {
    widgetDataAs<ListBoxData>(properties, MESHPROP_PIECES)->selected = row;
    meshPropertiesWindowClick(state, group, properties, MESHPROP_PIECES);
  }
};

TEST(PieceFormWindow, ChoosingAPieceOpensItsFormAndClosingItOrAnotherMeshLetsGo) {
  Editor ed;
  meshPropertiesWindowClick(ed.state, ed.group, ed.properties, MESHPROP_ADD_CUBE);      // cube
  // The add buttons have consecutive ids in the order of the piece types, so + 5 is the sixth
  // type, the server.
  meshPropertiesWindowClick(ed.state, ed.group, ed.properties, MESHPROP_ADD_CUBE + 5);  // server
  // Adding pieces opens no form. That takes a choice in the list.
  EXPECT_FALSE(ed.state.pieceFormWindow.isBuilt);
  ed.choosePiece(1);
  ASSERT_TRUE(ed.state.pieceFormWindow.isBuilt);
  EXPECT_EQ(widgetText(ed.state.pieceFormWindow, 22), std::string("1"));  // the server's "Height (U)"
  type(ed.state.pieceFormWindow, 22, "2");
  EXPECT_TRUE(pieceFormClick(ed.state, kPieceApplyButton));
  EXPECT_EQ(ed.mesh().pieces[1].pieceForm.text(22), "2");
  // Field id 22 exists in both forms with a different meaning. The apply must reach only the
  // selected piece, so the cube's value has to be unchanged.
  EXPECT_EQ(ed.mesh().pieces[0].pieceForm.text(22), "0.5");  // the cube's "Size Bottom" depth
  // Another widget of the form changes nothing.
  EXPECT_FALSE(pieceFormClick(ed.state, FIELD_POS_X));

  ed.choosePiece(0);
  EXPECT_EQ(widgetText(ed.state.pieceFormWindow, 20), std::string("0.5"));  // the cube's height
  closePieceForm(ed.state, ed.properties);
  EXPECT_EQ(ed.state.selectedPiece, -1);
  EXPECT_FALSE(ed.state.pieceFormWindow.isBuilt);
  // The list's row is cleared along with the selection, so the list does not show a piece as
  // chosen while no form is open.
  EXPECT_EQ(widgetDataAs<ListBoxData>(ed.properties, MESHPROP_PIECES)->selected, -1);
  // With no piece selected the apply button's id has nothing to act on and is refused.
  EXPECT_FALSE(pieceFormClick(ed.state, kPieceApplyButton));

  ed.choosePiece(1);
  // Adding a mesh also selects it. The old piece index would then refer to the new mesh's list,
  // which is why the selection and the form are dropped.
  meshGroupWindowClick(ed.state, ed.group, ed.properties, MESHGROUP_ADD);
  EXPECT_EQ(ed.state.selectedPiece, -1);
  EXPECT_FALSE(ed.state.pieceFormWindow.isBuilt);
}

// Makes a printable string of a field, even when widgetText gives null because the field's text is
// invalid. Building a std::string from null would be undefined.
std::string text(const Window& w, uint16_t id) {
  const char* t = widgetText(w, id);
  return t ? t : "(invalid)";
}

// The three coordinates are applied together or not at all, so a hook never ends up with one new
// coordinate and two old ones.
TEST(HookWindow, ShowsTheStoredPositionAndAppliesOnlyWhenAllThreeParse) {
  Editor ed;
  ed.mesh().globalSize.set(2, 2, 2);
  addHookAt(*ed.state.document, 0, 0.5f, 1.0f, 0.5f);
  addHookAt(*ed.state.document, 0, -0.2f, 0.4f, 0.0f);
  Window& w = ed.state.hookWindow;
  buildHookWindow(w, ed.state);
  // Building without a selected hook is allowed and leaves the window unbuilt.
  EXPECT_FALSE(w.isBuilt);  // no hook selected
  ed.state.selectedHook = 0;
  buildHookWindow(w, ed.state);
  ASSERT_TRUE(w.isBuilt);
  EXPECT_STREQ(w.title, "Hook 0");
  EXPECT_EQ(w.id, 106);
  EXPECT_EQ(w.left, 720);
  EXPECT_EQ(w.bottom, 360);
  // Unscaled: the click at (0.5, 1, 0.5) on a mesh of size 2.
  EXPECT_EQ(text(w, HOOK_X), "0.25000");
  EXPECT_EQ(text(w, HOOK_Y), "0.50000");
  EXPECT_EQ(text(w, HOOK_Z), "0.25000");

  type(w, HOOK_X, "-0.4");
  type(w, HOOK_Y, "0.75");
  type(w, HOOK_Z, "1");
  EXPECT_TRUE(hookWindowClick(ed.state, w, HOOK_APPLY));
  // The mesh's size is 2, but typed values are not divided by it. They are in the same unscaled
  // units that the window shows.
  EXPECT_EQ(ed.mesh().hooks[0], irr::core::vector3df(-0.4f, 0.75f, 1.0f));  // stored as typed
  // "0.75" was typed and "0.75000" is read back, so a successful apply writes the stored values
  // into the fields again.
  EXPECT_EQ(text(w, HOOK_Y), "0.75000");

  struct Bad {
    uint16_t field;
    const char* text;
  };
  // Each case spoils one field: no number, too high, too low, empty, and an exponent, which the
  // field refuses although "1e-1" is a number.
  for (const Bad& b : {Bad{HOOK_X, "x"}, Bad{HOOK_Y, "1.5"}, Bad{HOOK_Z, "-1.02"}, Bad{HOOK_Z, ""},
                       Bad{HOOK_X, "1e-1"}}) {
    SCOPED_TRACE(b.text);
    // Building the window again removes the bad text of the round before. The other two fields
    // then hold a valid "0.1", so only the one under test can cause the refusal.
    buildHookWindow(w, ed.state);
    type(w, HOOK_X, "0.1");
    type(w, HOOK_Y, "0.1");
    type(w, HOOK_Z, "0.1");
    type(w, b.field, b.text);
    EXPECT_FALSE(hookWindowClick(ed.state, w, HOOK_APPLY));
    EXPECT_EQ(ed.mesh().hooks[0], irr::core::vector3df(-0.4f, 0.75f, 1.0f));
  }
  // The last round left "1e-1" in X, so that field needs a valid text again. Y still holds its
  // "0.1".
  type(w, HOOK_X, "0.1");
  type(w, HOOK_Z, "-1.01");  // the lowest the field takes
  EXPECT_TRUE(hookWindowClick(ed.state, w, HOOK_APPLY));
  EXPECT_FLOAT_EQ(ed.mesh().hooks[0].Z, -1.01f);
}

// An arrow exchanges the hook with its neighbour and moves the selection along, so the window
// stays on the same hook under a new number.
TEST(HookWindow, ArrowsSwapWithTheNeighbourAndTheWindowFollowsUntilDeleted) {
  Editor ed;
  for (float x : {0.1f, 0.2f, 0.3f}) addHookAt(*ed.state.document, 0, x, 0, 0);
  Window& w = ed.state.hookWindow;
  ed.state.selectedHook = 0;
  buildHookWindow(w, ed.state);
  EXPECT_FALSE(hookWindowClick(ed.state, w, HOOK_PREVIOUS));  // the first has none before it
  EXPECT_TRUE(hookWindowClick(ed.state, w, HOOK_NEXT));
  EXPECT_EQ(ed.state.selectedHook, 1);
  EXPECT_STREQ(w.title, "Hook 1");
  EXPECT_EQ(text(w, 6), "1");
  // The position is still that of the hook first selected, 0.1, though its index is now 1.
  EXPECT_EQ(text(w, HOOK_X), "0.10000");
  EXPECT_FLOAT_EQ(ed.mesh().hooks[0].X, 0.2f);
  EXPECT_TRUE(hookWindowClick(ed.state, w, HOOK_NEXT));
  EXPECT_FALSE(hookWindowClick(ed.state, w, HOOK_NEXT));  // the last has none after it
  EXPECT_EQ(ed.state.selectedHook, 2);

  EXPECT_TRUE(hookWindowClick(ed.state, w, HOOK_DELETE));
  EXPECT_EQ(ed.mesh().hooks.size(), 2u);
  // The two moves gave the order 0.2, 0.3, 0.1. Deleting the last leaves 0.3 at index 1.
  EXPECT_FLOAT_EQ(ed.mesh().hooks[1].X, 0.3f);
  EXPECT_EQ(ed.state.selectedHook, -1);
  EXPECT_FALSE(w.isBuilt);
  // The deletion cleared the selection, so a second press must not take away the neighbour.
  EXPECT_FALSE(hookWindowClick(ed.state, w, HOOK_DELETE));

  // Another mesh chosen: its hooks are not the old ones, and the window goes.
  ed.state.selectedHook = 1;
  buildHookWindow(w, ed.state);
  meshGroupWindowClick(ed.state, ed.group, ed.properties, MESHGROUP_ADD);
  EXPECT_EQ(ed.state.selectedHook, -1);
  EXPECT_FALSE(w.isBuilt);
}

// The windows are built from the stored forms of the selected mesh. They do not follow a change of
// type or selection until buildLegacyFormWindows is called again.
TEST(LegacyFormsPage, ShowsTheSecondFormAboveTheFirstAndFollowsTheType) {
  Editor ed;
  Window& first = ed.state.legacyFirstWindow;
  Window& second = ed.state.legacySecondWindow;
  setMeshType(*ed.state.document, 0, MeshPhysicalDevice);
  buildLegacyFormWindows(first, second, ed.state);
  ASSERT_TRUE(second.isBuilt);
  ASSERT_TRUE(first.isBuilt);
  EXPECT_STREQ(second.title, "Connector Window");
  EXPECT_STREQ(first.title, "Object Window");
  EXPECT_EQ(second.top, 60);
  // Top values grow downwards, so a larger top means that the first form lies below the second and
  // does not overlap it.
  EXPECT_GT(first.top, second.bottom);
  EXPECT_EQ(text(second, 20), "ge-0/0/0");
  EXPECT_EQ(widgetKind(first, 23), static_cast<int>(WidgetKind::EditBox));  // "Description"
  // Equal counts show that no widget of the stored form was lost on the way into the window.
  EXPECT_EQ(first.widgets.size(), ed.mesh().firstForm.widgets.size());
  EXPECT_EQ(first.right - first.left, ed.mesh().firstForm.right - ed.mesh().firstForm.left);

  setMeshType(*ed.state.document, 0, MeshGenericServer);
  buildLegacyFormWindows(first, second, ed.state);
  EXPECT_FALSE(second.isBuilt);
  ASSERT_TRUE(first.isBuilt);
  // Without a second form the first one moves up to 60, the place the second had.
  EXPECT_EQ(first.top, 60);
  EXPECT_EQ(text(first, 20), "127.0.0.1");
  const auto* rdp = widgetDataAs<ButtonData>(first, 31);
  ASSERT_NE(rdp, nullptr);
  // The command keeps its %(22) and %(20) marks as they are. Building the window does not put the
  // fields' texts in their place.
  EXPECT_STREQ(rdp->command, "mstsc %(22) %(20)");

  // With no mesh selected, windows left from the previous one have to be closed and not just left
  // alone.
  ed.state.selectedMesh = -1;
  buildLegacyFormWindows(first, second, ed.state);
  EXPECT_FALSE(first.isBuilt);
  EXPECT_FALSE(second.isBuilt);
}

TEST(LegacyFormsPage, ADamagedStoredFormIsNotShown) {
  WindowRecord record;
  record.setTitle("Object Window");
  record.right = 200;
  record.bottom = 100;
  addRecordLabel(record, 5, 10, 10, 80, 25, "IPv4:");
  // The payload is cut short, so reading a full label text from it would run past its end. The
  // length has to be checked before the copy.
  record.widgets[0].payload.resize(10);  // a label's text is 256 bytes
  Window w;
  EXPECT_FALSE(legacyFormWindow(w, record, kLegacyFirstWindowId, 300, 60));
  EXPECT_FALSE(w.isBuilt);
  // A refusal must not leave a half-filled window behind, so the widget list is checked as well as
  // the flag.
  EXPECT_TRUE(w.widgets.empty());
}

}  // namespace
}  // namespace topo

namespace topo {
namespace {

// The windows' way to the limits: the 257th mesh, the 33rd piece and the 65th hook are not
// made, and nothing else changes.
TEST(EditorLimits, TheWindowsAndTheViewStopAtTheLimits) {
  Editor ed;
  // Starts at 1 because the Editor already made a mesh, which gives 256 in all.
  for (int i = 1; i < kMaxDocumentMeshes; ++i) addDocumentMesh(*ed.state.document);
  ed.state.selectedMesh = 0;
  EXPECT_FALSE(meshGroupWindowClick(ed.state, ed.group, ed.properties, MESHGROUP_ADD));
  EXPECT_FALSE(meshGroupWindowClick(ed.state, ed.group, ed.properties, MESHGROUP_DUPLICATE));
  EXPECT_EQ(ed.state.document->meshes.size(), 256u);
  // The refused add and duplicate must also leave the selection alone, since both would otherwise
  // move on to a new mesh.
  EXPECT_EQ(ed.state.selectedMesh, 0);

  buildMeshPropertiesWindow(ed.properties, ed.state);
  for (int i = 0; i < kMaxPiecesPerMesh; ++i)
    ASSERT_TRUE(meshPropertiesWindowClick(ed.state, ed.group, ed.properties, MESHPROP_ADD_CUBE + i % 6));
  EXPECT_FALSE(meshPropertiesWindowClick(ed.state, ed.group, ed.properties, MESHPROP_ADD_CUBE + 1));
  EXPECT_EQ(ed.mesh().pieces.size(), 32u);
  EXPECT_EQ(widgetDataAs<ListBoxData>(ed.properties, MESHPROP_PIECES)->rowCount, 32);

  const irr::core::vector3df point(0.1f, 0.2f, 0.3f);
  // The clicks go through the id of piece 3, which exists because the loop above filled the mesh
  // with 32 pieces.
  for (int i = 0; i < kMaxHooksPerMesh; ++i) ASSERT_TRUE(hooksPageClick(ed.state, kPieceNodeBase + 3, point));
  EXPECT_FALSE(hooksPageClick(ed.state, kPieceNodeBase + 3, point));
  EXPECT_EQ(ed.mesh().hooks.size(), 64u);
  // The last marker still selects its hook.
  EXPECT_TRUE(hooksPageClick(ed.state, hookMarkerNodeId(ed.mesh().number, 63), point));
  // Index 63 is the highest possible hook. Being at the limit stops only the adding of hooks, not
  // the selecting.
  EXPECT_EQ(ed.state.selectedHook, 63);
}

}  // namespace
}  // namespace topo
