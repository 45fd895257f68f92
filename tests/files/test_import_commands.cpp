// The import commands in the diagram mode with the shipped mesh groups: "Open XML Diagram..."
// replaces the diagram only when the document was read in full, a refused one leaves the open
// diagram, its mesh groups and its undo history as they were; "Load IP Data File" draws the
// routers fixture; a device's "Load IP File" merges its own entry.
#include <gtest/gtest.h>

#include <string>

#include "editing/commands_edit.h"
#include "editing/menus.h"
#include "files/import_commands.h"
#include "files/xml_import.h"
#include "meshes/mesh_group.h"
#include "routing/area_grouping.h"
#include "tests/discovery/discovered_fixture.h"

namespace topo::testing {
namespace {

// The fixtures are read straight from the source tree, whose path is set when the tests are built.
const std::string kData = std::string(TOPO_SOURCE_DIR) + "/tests/files/data/";

// Takes an imported diagram as the application does (records only: the fixture has no scene).
class ImportHost : public BusyHost {
 public:
  ImportHost(AppState& app) : BusyHost(app), app_(app) {}
  bool installDiagram(ImportedDiagram& imported) override {
    // The recorded changes belong to the diagram about to be replaced, so they are dropped before
    // it goes; they could not be undone on the new one.
    ++installs;
    app_.changeTracker->clearHistory();
    app_.diagram = std::move(imported.diagram);
    app_.meshLibrary->clearGroups();
    // The groups are appended in the document's order to an emptied library, because the imported
    // elements refer to their meshes by group number. Old groups left in front would shift those
    // numbers.
    for (auto& g : imported.groups) app_.meshLibrary->appendGroup(std::move(g));
    return true;
  }
  int installs = 0;

 private:
  AppState& app_;
};

class ImportCommands : public DiscoveredTest {
 protected:
  ImportCommands() : host(app) {}

  // Stands in for the file dialog. fileChosen receives only a path, and the modal state tells it
  // which command the file is for, so the state has to be set first.
  void choose(int modalState, const std::string& file) {
    app.modalState = modalState;
    fileChosen(app, host, file);
  }
  int usedElements() {
    int n = 0;
    // Counts the used slots only, as elementSlotCount includes the free ones.
    for (int32_t s = 0; s < diagram().elementSlotCount(); ++s) n += usedElement(diagram(), s) ? 1 : 0;
    return n;
  }
  // A device element named `name`, as the user makes one.
  int32_t deviceElement(const std::string& name) {
    const int32_t slot = addBox(irr::core::vector3df(0, 1, 0), meshRefOf(SnmpGroupIndex, 1));
    // EXPECT is used because the fatal ASSERT macros cannot appear in a function that returns a
    // value.
    EXPECT_TRUE(setElementL3Kind(diagram(), slot, L3KindDevice));
    EXPECT_TRUE(setElementName(diagram(), slot, name.c_str()));
    return slot;
  }
  // Null when nothing was shown. The pointer leads into host.messages, so it must not be kept
  // across a clear or a further message.
  const ShownMessage* lastShown() const { return host.messages.empty() ? nullptr : &host.messages.back(); }

  ImportHost host;
};

TEST_F(ImportCommands, MenuCommandsAskForTheirFiles) {
  runMenuCommand(app, host, CMD_OPEN_XML);
  EXPECT_EQ(app.modalState, MODAL_IMPORT_XML);
  EXPECT_STREQ(lastFileRequest().title, "Load XML Diagram");
  EXPECT_STREQ(lastFileRequest().extension, "xml");
  // Cancelling ends the first request, so the second command starts from no open dialog and its
  // title can be checked by itself.
  fileChoiceCancelled(app, host);
  runMenuCommand(app, host, CMD_LOAD_IP_DATA);
  EXPECT_EQ(app.modalState, MODAL_IP_DATA);
  EXPECT_STREQ(lastFileRequest().title, "Load IP Data File");
  fileChoiceCancelled(app, host);
  EXPECT_EQ(app.modalState, MODAL_NONE);
  EXPECT_TRUE(host.messages.empty());  // nothing answers "not available"
}

TEST_F(ImportCommands, FullFixtureReplacesTheDiagramWithTheShippedGroups) {
  // A box already in the diagram tells replacing from adding: the document's four elements must be
  // all there is afterwards, not five.
  addBox(irr::core::vector3df(0, 1, 0), meshRefOf(SnmpGroupIndex, 1));
  choose(MODAL_IMPORT_XML, kData + "import_full.xml");
  ASSERT_EQ(host.installs, 1) << (lastShown() ? lastShown()->line1 : "");
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(app.modalState, MODAL_NONE);
  EXPECT_EQ(usedElements(), 4);
  ASSERT_EQ(app.meshLibrary->groupCount(), 2);
  // Predefined libraries 2 and 3 of the installation folder, their meshes' default scales applied.
  EXPECT_EQ(usedElement(diagram(), 0)->meshRef, meshRefOf(0, 0));
  const irr::core::vector3df size = app.meshLibrary->globalSize(0, 0);
  // The expected height is 1.5 times the mesh's default height, so a default of 2 would give 3.
  // The size is taken from the library because it depends on the shipped mesh.
  EXPECT_FLOAT_EQ(usedElement(diagram(), 0)->scale.Y, 1.5f * size.Y);
  EXPECT_EQ(elementL3Kind(diagram(), 1), L3KindNetwork);
  EXPECT_TRUE(liveConnector(diagram(), 0)->l3Interface);
  expectInvariants();
  EXPECT_TRUE(app.importErrorText.empty());
}

TEST_F(ImportCommands, RefusedDocumentsLeaveTheDiagramItsGroupsAndItsHistory) {
  loadLibrary(2);
  const int32_t kept = addBox(irr::core::vector3df(0, 1, 0), meshRefOf(0, 0));
  // Deleted again below, so that the history holds one change that a refused import could lose.
  const int32_t gone = addBox(irr::core::vector3df(3, 1, 0), meshRefOf(0, 0));
  select(elementId(gone));
  deleteSelection(app);  // one undoable change
  ASSERT_EQ(app.changeTracker->changeCount(), 1);
  // Kept only to compare addresses: the same pointer after a refusal means the diagram object
  // itself was never exchanged.
  const Diagram* before = app.diagram.get();

  // The rows go from a file that cannot be opened to one refused for its bindings. Those that fail
  // inside the document check that nothing of a partly read diagram reaches the open one.
  const struct {
    const char* file;
    const char* text;
  } cases[] = {
      {"no_such_file.xml", "Error opening file"},
      {"import_error_parse.xml", "Error in file. Line: 3"},
      {"import_error_meshgroups.xml", "Error loading meshgroups"},
      {"import_error_element.xml", "Error processing element 1"},
      {"import_error_field.xml", "Error processing field 1 in elem. 0"},
      {"import_error_connector.xml", "Error processing connector 1"},
      {"import_error_l3int.xml", "Error processing l3int of conn. 0"},
      {"import_error_bindings.xml", "Error loading bindings"},
  };
  for (const auto& c : cases) {
    // Cleared for each row, so that the message checked below cannot be left over from the
    // previous one.
    host.messages.clear();
    choose(MODAL_IMPORT_XML, kData + c.file);
    ASSERT_NE(lastShown(), nullptr) << c.file;
    EXPECT_EQ(lastShown()->title, "ERROR LOADING FILE") << c.file;
    EXPECT_EQ(lastShown()->line1, c.text) << c.file;
    EXPECT_EQ(app.importErrorText, c.text) << c.file;
    EXPECT_EQ(app.diagram.get(), before) << c.file;
    EXPECT_EQ(usedElements(), 1) << c.file;
    EXPECT_TRUE(usedElement(diagram(), kept)) << c.file;
    EXPECT_EQ(app.meshLibrary->groupCount(), 1) << c.file;
    EXPECT_EQ(app.changeTracker->changeCount(), 1) << c.file;
  }
  EXPECT_EQ(host.installs, 0);
  // The history still undoes what it held.
  ASSERT_TRUE(app.changeTracker->undo(diagram(), app.meshLibrary.get()));
  // Undoing the deletion brings the second box back beside the kept one, from one used element to
  // two.
  EXPECT_EQ(usedElements(), 2);
  expectInvariants();
}

TEST_F(ImportCommands, IpDataFileIsDrawnWithItsRoutingSettings) {
  choose(MODAL_IP_DATA, kData + "ipdata_routers.xml");
  // The streamed text is evaluated only when the check fails, and then there is a message, so
  // lastShown() is not null there.
  EXPECT_TRUE(host.messages.empty()) << lastShown()->line1;
  EXPECT_EQ(elementsOfKind(L3KindDevice).size(), 3u);
  EXPECT_EQ(elementsOfKind(L3KindNetwork).size(), 6u);
  EXPECT_EQ(liveConnectors().size(), 8u);  // one per interface
  Element* r1 = named("r1");
  // The network is found under its prefix. Both r1 and r2 have an interface in it, hence one
  // connector from each to this single element.
  Element* link = named("10.0.12.0/30");
  ASSERT_TRUE(r1 && link);
  ASSERT_TRUE(r1->l3Device);
  EXPECT_EQ(r1->l3Device->routing.bgp.peers.size(), 2u);
  EXPECT_EQ(r1->l3Device->routing.ospf.asbr, 1);
  EXPECT_EQ(connectorsBetween(r1, link), 1);
  EXPECT_EQ(connectorsBetween(named("r2"), link), 1);
  for (Connector* c : liveConnectors()) EXPECT_TRUE(c->l3Interface);
  EXPECT_EQ(app.discoveryState, 0);  // no discovery results are left behind
  expectInvariants();
  // The imported routing settings are what the area drawing groups: every protocol of the file
  // gives areas (or BGP groups) with members.
  for (int protocol = ProtocolOspf; protocol < RoutingProtocolCount; ++protocol) {
    // A fresh set for each protocol, so no areas carry over. The loop runs up to
    // RoutingProtocolCount, so a protocol added before that end needs routing data in the fixture
    // as well.
    RoutingAreaSet set;
    ASSERT_TRUE(computeRoutingAreas(diagram(), protocol, set)) << protocol;
    // BGP fills the groups and links of the set, while the other protocols fill its areas, so each
    // kind is checked where its result lies.
    if (protocol == ProtocolBgp) {
      EXPECT_FALSE(set.groups.empty());
      EXPECT_FALSE(set.links.empty());  // the peerings
    } else {
      ASSERT_FALSE(set.areas.empty()) << protocol;
      for (const RoutingArea& a : set.areas) EXPECT_FALSE(a.members.empty()) << protocol;
    }
  }

  host.messages.clear();
  // A broken file after a good one: the error comes under this command's own title, and the three
  // devices already drawn stay.
  choose(MODAL_IP_DATA, kData + "import_error_parse.xml");
  ASSERT_NE(lastShown(), nullptr);
  EXPECT_EQ(lastShown()->title, "Load IP file ERROR");
  EXPECT_EQ(lastShown()->line1, "Error in file. Line: 3");
  EXPECT_EQ(elementsOfKind(L3KindDevice).size(), 3u);
}

TEST_F(ImportCommands, DeviceTakesItsOwnEntryOfTheFile) {
  const int32_t r2 = deviceElement("r2");
  // The file choice carries no element, so the device has to be remembered before the file is
  // chosen.
  rememberIpDataElement(app, r2);
  choose(MODAL_DISCOVERY_FILE, kData + "ipdata_routers.xml");
  EXPECT_TRUE(host.messages.empty()) << lastShown()->line1;
  Element* e = usedElement(diagram(), r2);
  ASSERT_TRUE(e && e->l3Device);
  EXPECT_EQ(e->l3Device->interfaces.size(), 3u);
  EXPECT_EQ(e->l3Device->routing.isis.enabled, 1);
  // Only r2's entry is merged: its three interfaces bring three networks and three connectors, not
  // the six and eight of the whole file.
  EXPECT_EQ(elementsOfKind(L3KindNetwork).size(), 3u);
  EXPECT_EQ(liveConnectors().size(), 3u);
  expectInvariants();

  const struct {
    const char* what;
    const char* name;
    const char* file;
    bool deleteFirst;
    const char* title;
    const char* text;
  } cases[] = {
      {"no entry of that name", "r9", "ipdata_routers.xml", false, "Load IP Data ERROR", "Error redrawing device"},
      {"a broken file", "r1", "import_error_parse.xml", false, "Load IP Data ERROR", "Error in file. Line: 3"},
      {"the element deleted meanwhile", "r1", "ipdata_routers.xml", true, "ERROR", "Unexpected error loading IP data."},
  };
  for (const auto& c : cases) {
    host.messages.clear();
    const int32_t slot = deviceElement(c.name);
    rememberIpDataElement(app, slot);
    if (c.deleteFirst) {
      // Deletes the device between remembering it and choosing the file. The r1 made by the
      // previous row still exists, yet the import must report an error instead of turning to
      // another element of that name.
      ASSERT_TRUE(deleteElement(diagram(), slot));
    }
    choose(MODAL_DISCOVERY_FILE, kData + c.file);
    ASSERT_NE(lastShown(), nullptr) << c.what;
    EXPECT_EQ(lastShown()->title, c.title) << c.what;
    EXPECT_EQ(lastShown()->line1, c.text) << c.what;
  }
  expectInvariants();
}

}  // namespace
}  // namespace topo::testing
