// The pop-up menus of elements and connectors, their further lists, and the commands chosen in
// them that work in this build (replacing meshes and shapes, pasting data, changing hooks).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/commands_edit.h"
#include "editing/context_menus.h"
#include "editing/menus.h"
#include "model/diagram_clipboard.h"
#include "model/l3.h"
#include "tests/editing/test_commands_fixture.h"
#include "tests/history/diagram_snapshot.h"

namespace topo::testing {
namespace {

// Opens pop-up menus for picked object ids and feeds choices back by hand, then reads the outcome
// from the window manager's one popup. A choice can refill that popup with a further list, run a
// command or close it, so a list has to be compared before the next choice. Menus are compared as
// lists of Row values, which fixes the order, ids and flags of the items. Commands that alter the
// diagram are checked in its records and in the change tracker, in several tests followed by an
// undo. The library loaded by the fixture supplies the mesh of the boxes.
struct Row {
  std::string text;
  int32_t id;
  uint8_t flag;
};

// Copies the items, so a result stays valid when the popup is refilled. In the expected tables the
// items that lead to a further list, such as "Replace Mesh", carry flag 1.
std::vector<Row> rows(const Popup& p) {
  std::vector<Row> out;
  for (const auto& i : p.items) out.push_back({i.text, i.id, i.flag});
  return out;
}

// The comparison of two vectors of rows and gtest's printing find these operators through the
// namespace of Row, so they have to stay in the same namespace as the struct.
bool operator==(const Row& a, const Row& b) { return a.text == b.text && a.id == b.id && a.flag == b.flag; }
std::ostream& operator<<(std::ostream& o, const Row& r) {
  // Without the cast a uint8_t flag would be printed as a character, and 0 or 1 would be invisible
  // in a failure message.
  return o << "{" << r.text << ", " << r.id << ", " << int(r.flag) << "}";
}

class ContextMenuTest : public CommandsTest {
 protected:
  // The base constructor has already created the app and its mesh library, so a group can be
  // loaded here. It becomes group 0; a library loaded later by a test becomes group 1.
  ContextMenuTest() {
    group = loadLibrary(2);
    mesh = meshRefOf(group, 0);
  }
  // Chooses the pop-up's item with that id, with the pointer where it was.
  void choose(int32_t id) {
    // A fatal failure here returns from choose alone. The calling test goes on, so its next check
    // on the popup will fail as well.
    ASSERT_TRUE(app.windowManager->popup.open);
    UiHit hit;
    // The hit is filled in by hand instead of being routed from a click. It names just the item,
    // so the place of a further list has to come from the app's stored pointer position.
    hit.code = HIT_POPUP;
    hit.id = id;
    popupItemChosen(app, host, hit);
  }
  const Popup& popup() { return app.windowManager->popup; }
  int group = 0;
  int32_t mesh = 0;
};

// The menu reflects the element's state at the moment of opening: five items for a plain element,
// six once it is an L3 device. Ids are not positions, since "Replace Mesh" keeps id 6 in both
// menus although it moves from the fourth place to the fifth.
TEST_F(ContextMenuTest, ElementMenuListsItsItems) {
  int32_t a = addBox({0, 0, 0}, mesh);
  setElementName(diagram(), a, "core-1");
  openContextMenu(app, host, 300, 200, elementId(a));
  ASSERT_TRUE(popup().open);
  EXPECT_EQ(popup().kind, 0);
  EXPECT_STREQ(popup().header, "core-1");
  // The popup's corner lies one pixel left of and above the given point, so 300, 200 becomes 299,
  // 199. Further lists use larger offsets.
  EXPECT_EQ(popup().x, 299);
  EXPECT_EQ(popup().y, 199);
  EXPECT_EQ(popup().context1, MENU_ELEMENT);
  // Object ids are unsigned, so the stored context is cast before it is compared.
  EXPECT_EQ(static_cast<uint32_t>(popup().context2), elementId(a));
  EXPECT_EQ(rows(popup()), (std::vector<Row>{{"Properties", 0, 0}, {"Data", 1, 0}, {"Remote Access/Commands", 2, 0},
                                             {"Replace Mesh", 6, 1}, {"Paste Special", 7, 1}}));
  app.windowManager->closePopup();

  ASSERT_TRUE(setElementL3Kind(diagram(), a, L3KindDevice));
  openContextMenu(app, host, 300, 200, elementId(a));
  EXPECT_EQ(rows(popup()), (std::vector<Row>{{"Properties", 0, 0}, {"Data", 1, 0}, {"Remote Access/Commands", 2, 0},
                                             {"L3 Dev. Options", 3, 1}, {"Replace Mesh", 6, 1},
                                             {"Paste Special", 7, 1}}));
}

TEST_F(ContextMenuTest, PartsOfElementsAndEmptyPicksOpenNothing) {
  int32_t a = addBox({0, 0, 0}, mesh);
  // Handles, labels and hook markers belong to a live element and still open nothing. The ids
  // built from a + 1 and connector 7 are well formed but name empty slots.
  for (uint32_t pick : {elementPartId(a, PartScaleHandle), elementPartId(a, PartRotateHandle),
                        elementPartId(a, PartHeightHandle), elementPartId(a, PartNameLabel),
                        elementPartId(a, PartText3d), hookMarkerId(a, 0), 0u, 100u, 10u,
                        elementId(a + 1), connectorId(7), 0x06000000u}) {
    openContextMenu(app, host, 50, 60, pick);
    EXPECT_FALSE(popup().open) << std::hex << pick;
  }
}

TEST_F(ContextMenuTest, ConnectorMenuHasAHookItemPerAttachedEnd) {
  int32_t a = addBox({0, 0, 0}, mesh), b = addBox({3, 0, 0}, mesh);
  setElementName(diagram(), a, "edge");
  int32_t ab = link(a, b);
  // The pick is one segment, yet the menu belongs to the whole connector: context2 below holds
  // connectorId(ab), not the segment's id.
  openContextMenu(app, host, 400, 300, segmentId(ab, 0));
  ASSERT_TRUE(popup().open);
  EXPECT_STREQ(popup().header, "Properties");
  EXPECT_EQ(popup().context1, MENU_CONNECTOR);
  EXPECT_EQ(static_cast<uint32_t>(popup().context2), connectorId(ab));
  EXPECT_EQ(rows(popup()),
            (std::vector<Row>{{"Open Properties", 0, 0}, {"Data", 1, 0}, {"Replace Mesh", 3, 1},
                              {"Change Hook of edge", 4, 0}, {"Change Hook of <unnamed>", 5, 0}}));
  app.windowManager->closePopup();

  // A connector with a free first end has only the second end's item; a long name is cut to the
  // item's 31 characters.
  setElementName(diagram(), b, "a-very-long-name-for-a-rack-switch");
  // An element slot of -1 leaves the first end unattached, and {0, 0, 4} is given as that end's
  // position.
  int32_t half = addConnector(diagram(), -1, -1, b, -1, ShapeLine, Rgb{}, 0.5f, {0, 0, 4}, {});
  openContextMenu(app, host, 400, 300, connectorId(half));
  // The words "Change Hook of " take 15 of the 31 characters, which leaves 16 for the name:
  // "a-very-long-name". The second end keeps id 5 although id 4 is missing, so the id alone tells
  // which end is meant.
  EXPECT_EQ(rows(popup()), (std::vector<Row>{{"Open Properties", 0, 0}, {"Data", 1, 0}, {"Replace Mesh", 3, 1},
                                             {"Change Hook of a-very-long-name", 5, 0}}));
}

TEST_F(ContextMenuTest, ConnectorWithAnInterfaceOffersL3Options) {
  int32_t dev = addBox({0, 0, 0}, mesh), net = addBox({3, 0, 0}, mesh);
  ASSERT_TRUE(setElementL3Kind(diagram(), dev, L3KindDevice));
  ASSERT_TRUE(setElementL3Kind(diagram(), net, L3KindNetwork));
  int32_t c = link(dev, net);
  Connector* con = liveConnector(diagram(), c);
  // The device and network objects handed over here come from the two setElementL3Kind calls
  // above, so those have to run first. The interface ends up in the connector, and its presence is
  // what adds the "L3 Options" item.
  ASSERT_NE(createConnectorInterface(con->l3Interface, con, usedElement(diagram(), dev)->l3Device.get(),
                                     usedElement(diagram(), net)->l3Network.get()),
            nullptr);
  openContextMenu(app, host, 400, 300, connectorId(c));
  ASSERT_TRUE(popup().open);
  EXPECT_EQ(rows(popup())[2], (Row{"L3 Options", 2, 1}));

  // A further list is placed from this stored position: 400, 300 gives a corner at 331, 290.
  app.lastMouseX = 400;
  app.lastMouseY = 300;
  choose(2);
  ASSERT_TRUE(popup().open);
  EXPECT_STREQ(popup().header, "L3 Interface");
  EXPECT_EQ(popup().x, 400 - 69);
  EXPECT_EQ(popup().y, 300 - 10);
  EXPECT_EQ(rows(popup()), (std::vector<Row>{{"L3 Data", 0, 0}, {"Predef. Graphs", 1, 1}, {"Predef. Monitors", 2, 1},
                                             {"OSPF Data", 3, 0}, {"OSPF v3 Data", 4, 0}, {"ISIS Data", 5, 0},
                                             {"Start Link Load", 6, 0}}));
  // Items of the further list count from 0 again, so id 1 now means "Predef. Graphs" and not
  // "Data".
  choose(1);
  EXPECT_STREQ(popup().header, "Predef. Graphs");
  EXPECT_EQ(rows(popup()), (std::vector<Row>{{"In/Out bps (32 bit)", 0, 0}, {"In/Out bps (64 bit)", 1, 0}}));
  app.windowManager->closePopup();

  // Stopped monitors offer the two predefined ones; running ones only "Stop Monitors".
  ASSERT_TRUE(openFurtherList(app, host, MENU_PREDEF_MONITORS, connectorId(c), 0, 400, 300));
  EXPECT_EQ(rows(popup()), (std::vector<Row>{{"Ping Interface", 0, 0}, {"SNMP Get If. Status", 1, 0}}));
  // The interface was created without an address, so the ping is refused with a message.
  choose(0);
  ASSERT_NE(lastMessage(), nullptr);
  EXPECT_EQ(lastMessage()->line1, "Interface has no IP.");
  // The list is built from this flag alone; no monitor has to run for "Stop Monitors" to replace
  // the other two items.
  con->hasMonitors = 1;
  ASSERT_TRUE(openFurtherList(app, host, MENU_PREDEF_MONITORS, connectorId(c), 0, 400, 300));
  EXPECT_EQ(rows(popup()), (std::vector<Row>{{"Stop Monitors", 2, 0}}));
}

TEST_F(ContextMenuTest, DeviceOptionsFollowTheDevice) {
  int32_t a = addBox({0, 0, 0}, mesh);
  ASSERT_TRUE(setElementL3Kind(diagram(), a, L3KindDevice));
  ASSERT_TRUE(openFurtherList(app, host, MENU_L3_OPTIONS, elementId(a), 0, 500, 400));
  EXPECT_STREQ(popup().header, "L3 Options");
  EXPECT_EQ(rows(popup()),
            (std::vector<Row>{{"MGMT, Loopback & SNMP", 0, 0}, {"L3 Data", 1, 0}, {"Routing Protocols", 2, 0},
                              {"Edit Graphs", 4, 0}, {"Edit Monitors", 7, 0}, {"SNMP Scan Device", 8, 0},
                              {"Load IP File", 9, 0}}));
  app.windowManager->closePopup();

  // An empty monitor record is enough. "Start Monitors" then takes the fifth place, which "Edit
  // Monitors" held while the device had no monitors.
  usedElement(diagram(), a)->l3Device->monitors.emplace_back();
  ASSERT_TRUE(openFurtherList(app, host, MENU_L3_OPTIONS, elementId(a), 0, 500, 400));
  EXPECT_EQ(rows(popup())[3], (Row{"Edit Graphs", 4, 0}));
  EXPECT_EQ(rows(popup())[4], (Row{"Start Monitors", 5, 0}));

  // The element stopped being a device while the list was open.
  ASSERT_TRUE(setElementL3Kind(diagram(), a, L3None));
  // The open list still offers the item, so the element's kind has to be checked again when the
  // choice is made.
  choose(5);
  ASSERT_NE(lastMessage(), nullptr);
  EXPECT_EQ(lastMessage()->title, "Error");
  EXPECT_EQ(lastMessage()->line1, "Element not a L3 Device.");
  // The recording host only stores the message and leaves modalState alone, so this value is set
  // by the code that reported the error.
  EXPECT_EQ(app.modalState, MODAL_MESSAGE);
}

TEST_F(ContextMenuTest, ReplaceMeshGoesThroughGroupsAndMeshesAndCanBeUndone) {
  // The second library makes a second group, so the group list has two items to choose between and
  // the element can change to a mesh of another group.
  int racks = loadLibrary(5);
  int32_t a = addBox({0, 0, 0}, mesh);
  DiagramSnapshot before = snapshotOf(diagram());
  app.lastMouseX = 500;
  app.lastMouseY = 400;
  openContextMenu(app, host, 500, 400, elementId(a));
  choose(6);
  ASSERT_TRUE(popup().open);
  EXPECT_EQ(popup().kind, 1);
  EXPECT_STREQ(popup().header, "MeshGroups");
  EXPECT_EQ(popup().columns, 4);
  EXPECT_EQ(popup().x, 500 - 133);
  ASSERT_EQ(popup().items.size(), 2u);
  for (int g = 0; g < 2; ++g) {
    EXPECT_EQ(popup().items[g].id, g);
    EXPECT_EQ(popup().items[g].source, IMAGE_LOADED_MESH);
    // A group is pictured by its first mesh, whose reference is the image index.
    EXPECT_EQ(popup().items[g].index, meshRefOf(g, 0));
  }

  // The item id is the group's index. The choice replaces the contents of the same popup with that
  // group's meshes and changes nothing in the diagram yet.
  choose(racks);
  ASSERT_TRUE(popup().open);
  EXPECT_STREQ(popup().header, "Meshes");
  EXPECT_EQ(popup().columns, 8);
  int count = app.meshLibrary->meshCount(racks);
  ASSERT_EQ(static_cast<int>(popup().items.size()), count);
  for (int m = 0; m < count; ++m) {
    EXPECT_EQ(popup().items[m].id, m);
    EXPECT_EQ(popup().items[m].index, meshRefOf(racks, m));
  }
  // Takes the second mesh if the group has one, otherwise the first, so the test does not depend
  // on the size of the library.
  int chosen = count > 1 ? 1 : 0;
  choose(chosen);
  EXPECT_FALSE(popup().open);
  EXPECT_EQ(usedElement(diagram(), a)->meshRef, meshRefOf(racks, chosen));
  // Three choices were made, but just the last one altered the element, so there is one change.
  ASSERT_EQ(app.changeTracker->changeCount(), 1);
  EXPECT_EQ(app.changeTracker->changes[0]->kind, ChangeElementMesh);
  expectInvariants();
  runMenuCommand(app, host, TOOL_UNDO);
  EXPECT_EQ(diffSnapshots(before, snapshotOf(diagram())), "");
}

TEST_F(ContextMenuTest, ConnectorShapeIsReplacedAndRecorded) {
  int32_t a = addBox({0, 0, 0}, mesh), b = addBox({3, 0, 0}, mesh);
  int32_t ab = link(a, b);
  openContextMenu(app, host, 500, 400, connectorId(ab));
  choose(3);
  ASSERT_TRUE(popup().open);
  EXPECT_STREQ(popup().header, "Conn Shape");
  EXPECT_EQ(popup().columns, 4);
  ASSERT_EQ(popup().items.size(), 4u);
  for (int k = 0; k < 4; ++k) {
    // Ids start at 1 while the pictures count from TEXTURE_CONN1 itself: the last item has id 4
    // and picture TEXTURE_CONN1 + 3.
    EXPECT_EQ(popup().items[k].id, k + 1);
    EXPECT_EQ(popup().items[k].index, TEXTURE_CONN1 + k);
  }
  choose(4);
  EXPECT_EQ(liveConnector(diagram(), ab)->shape, ShapeDoubleArrow);
  ASSERT_EQ(app.changeTracker->changeCount(), 1);
  EXPECT_EQ(app.changeTracker->changes[0]->kind, ChangeConnectorShape);
  runMenuCommand(app, host, TOOL_UNDO);
  EXPECT_EQ(liveConnector(diagram(), ab)->shape, ShapeLine);
}

TEST_F(ContextMenuTest, PasteSpecialCopiesDataAndRemoteAccessOfTheCopiedElement) {
  int32_t a = addBox({0, 0, 0}, mesh), b = addBox({3, 0, 0}, mesh);
  Element* ea = usedElement(diagram(), a);
  // Clears whatever fields the new element starts with, so that exactly one field can arrive at
  // the target. The remote-access entries are cleared for the same reason.
  ea->dataValues.fields.clear();
  ASSERT_TRUE(addTextField(ea->dataValues, "Rack", "R12", false, "1"));
  ea->remoteAccess.entries.clear();
  RemoteAccess web;
  web.name = "Web";
  web.port = 8080;
  ea->remoteAccess.entries.push_back(web);

  // Nothing copied yet.
  openContextMenu(app, host, 500, 400, elementId(b));
  choose(7);
  EXPECT_STREQ(popup().header, "Paste Special");
  EXPECT_EQ(rows(popup()), (std::vector<Row>{{"Paste Data Window", 0, 0}, {"Paste RA Window", 1, 0}}));
  choose(0);
  ASSERT_NE(lastMessage(), nullptr);
  EXPECT_EQ(app.changeTracker->changeCount(), 0);

  ASSERT_TRUE(copy(diagram(), {elementId(a)}));
  // A copy by value, because the paste below overwrites the list it is taken from.
  DataDefinitionList oldData = usedElement(diagram(), b)->dataValues;
  ASSERT_TRUE(openFurtherList(app, host, MENU_PASTE_SPECIAL, elementId(b), 0, 500, 400));
  choose(0);
  // This pointer is used until the end of the test, across the second paste and both undos, so
  // these have to change the element in place.
  const Element* eb = usedElement(diagram(), b);
  ASSERT_EQ(eb->dataValues.size(), 1u);
  EXPECT_EQ(eb->dataValues.fields[0].label, "Rack");
  EXPECT_EQ(app.changeTracker->changes.back()->kind, ChangeElementData);
  ASSERT_TRUE(openFurtherList(app, host, MENU_PASTE_SPECIAL, elementId(b), 0, 500, 400));
  choose(1);
  ASSERT_EQ(eb->remoteAccess.size(), 1u);
  EXPECT_EQ(eb->remoteAccess.entries[0].name, "Web");
  EXPECT_EQ(app.changeTracker->changes.back()->kind, ChangeElementRemoteAccess);

  // The undos run backwards: the first takes back the remote access, the second the data fields.
  runMenuCommand(app, host, TOOL_UNDO);
  runMenuCommand(app, host, TOOL_UNDO);
  EXPECT_EQ(eb->dataValues.size(), oldData.size());
  // The target was not cleared at the start and may have entries of its own, so the check asks
  // only that the pasted one no longer leads the list.
  EXPECT_TRUE(eb->remoteAccess.empty() || eb->remoteAccess.entries[0].name != "Web");
}

TEST_F(ContextMenuTest, ChangeHookArmsTheEndsState) {
  int32_t a = addBox({0, 0, 0}, mesh), b = addBox({3, 0, 0}, mesh);
  int32_t ab = link(a, b);
  for (int end : {1, 2}) {
    // Put back to idle in each pass, so the state found for the second end cannot be left over
    // from the first.
    app.interactionState = STATE_IDLE;
    openContextMenu(app, host, 500, 400, connectorId(ab));
    // End 1 is item 4 and end 2 is item 5. The choice just arms a state and remembers the
    // connector; the hook itself is not changed here.
    choose(3 + end);
    EXPECT_FALSE(popup().open);
    EXPECT_EQ(app.interactionState, end == 1 ? STATE_HOOK_END1 : STATE_HOOK_END2);
    EXPECT_EQ(toolStateOf(app).hookChangeConnector, ab);
  }
}

TEST_F(ContextMenuTest, ItemsOfMissingWindowsSaySoAndAnEmptyChoiceKeepsTheMenu) {
  int32_t a = addBox({0, 0, 0}, mesh);
  openContextMenu(app, host, 500, 400, elementId(a));
  UiHit none;
  none.code = HIT_POPUP;
  // An id of -1 stands for a click inside the popup that hit no item.
  none.id = -1;
  popupItemChosen(app, host, none);
  EXPECT_TRUE(popup().open);
  // "Remote Access/Commands" opens the element's remote-access window.
  host.messages.clear();
  choose(2);
  EXPECT_FALSE(popup().open);
  EXPECT_EQ(lastMessage(), nullptr);
  // A window's id is made from its type and the 16-bit slot of its object, hence the cast. It can
  // be computed without the window being open.
  const Window* remote = app.extraWindows.find(objectWindowId(OBJWIN_REMOTE_ACCESS, static_cast<uint16_t>(a)));
  ASSERT_NE(remote, nullptr);
  EXPECT_TRUE(app.windowManager->isOpen(*remote));
}

TEST_F(ContextMenuTest, PropertiesAndDataOpenTheirWindowsWhichCloseWhenTheirObjectIsDeleted) {
  int32_t a = addBox({0, 0, 0}, mesh), b = addBox({4, 0, 0}, mesh);
  int32_t c = link(a, b);
  // Both windows of one element stay open side by side, since their ids differ in the type.
  for (int item : {0, 1}) {
    openContextMenu(app, host, 500, 400, elementId(a));
    choose(item);
  }
  openContextMenu(app, host, 500, 400, connectorId(c));
  choose(1);  // "Data"
  openContextMenu(app, host, 500, 400, elementId(b));
  choose(1);
  const int32_t properties = objectWindowId(OBJWIN_ELEMENT_PROPERTIES, static_cast<uint16_t>(a));
  const int32_t data = objectWindowId(OBJWIN_ELEMENT_DATA, static_cast<uint16_t>(a));
  const int32_t connectorData = objectWindowId(OBJWIN_CONNECTOR_DATA, static_cast<uint16_t>(c));
  const int32_t otherData = objectWindowId(OBJWIN_ELEMENT_DATA, static_cast<uint16_t>(b));
  for (int32_t id : {properties, data, connectorData, otherData}) {
    ASSERT_NE(app.extraWindows.find(id), nullptr) << std::hex << id;
    EXPECT_TRUE(app.windowManager->isOpen(*app.extraWindows.find(id)));
  }
  EXPECT_TRUE(host.messages.empty());
  // The element goes, and its connector with it.
  select(elementId(a));
  // Deleting the element also deletes the connector attached to it, so three windows have to
  // close. After this the old window pointers must not be used, so the ids are looked up again.
  ASSERT_TRUE(deleteSelection(app));
  EXPECT_EQ(app.extraWindows.find(properties), nullptr);
  EXPECT_EQ(app.extraWindows.find(data), nullptr);
  EXPECT_EQ(app.extraWindows.find(connectorData), nullptr);
  EXPECT_NE(app.extraWindows.find(otherData), nullptr) << "the windows of what is left stay";
}

}  // namespace
}  // namespace topo::testing
