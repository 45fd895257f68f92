// Data and layer-3 kinds: element properties with a change of layer-3 kind, data values,
// remote-access entries, device properties, routing settings, a connector's interface and its
// data, OSPF, OSPFv3 and IS-IS settings, and every failure text of these kinds.
#include <functional>

#include "history/change_capture.h"
#include "model/diagram_connectors.h"
#include "model/diagram_elements.h"
#include "tests/history/history_fixture.h"

namespace topo {
namespace {

using namespace topo::testing;

// The tests here change a shared diagram directly through its records, describe each change in a
// payload with a before and an after side, and hand that payload to the history. Undo and redo
// then have to reproduce the snapshots taken by now() on either side of the change. The before
// side must be read ahead of the edit and the after side must match what was really done, or the
// comparisons fail. Some tests stack several changes and walk through them in both directions. The
// last one gives separate trackers payloads that cannot be applied, and checks the message, the
// position and the untouched records.
const Rgb kGrey{128, 128, 128};

// Googletest builds a new fixture and runs SetUp for each test, so the slot numbers used as
// literals below hold whatever the other tests did.
class DataChanges : public HistoryTest {
 protected:
  // D (0) a device "r1", N (1) a network, X (2) a plain element; connector 0 joins D and N and
  // carries the interface "ge-0/0/1"; connector 1 joins X and N.
  void SetUp() override {
    // The returned slots are asserted because the tests address these elements by number; a
    // different slot would make later payloads name the wrong element.
    ASSERT_EQ(addElement(d, V(0, 0, 0), V(), V(1, 1, 1), kGrey, kBox, &meshes), 0);
    ASSERT_EQ(addElement(d, V(8, 0, 0), V(), V(1, 1, 1), kGrey, kBox, &meshes), 1);
    ASSERT_EQ(addElement(d, V(16, 0, 0), V(), V(1, 1, 1), kGrey, kBox, &meshes), 2);
    ASSERT_TRUE(setElementName(d, 0, "r1"));
    ASSERT_TRUE(setElementL3Kind(d, 0, L3KindDevice));
    ASSERT_TRUE(setElementL3Kind(d, 1, L3KindNetwork));
    // This has to follow the change of kind: the device record belongs to an element of the device
    // kind, and a plain element such as 2 has none to work on.
    L3Device& device = *elementL3Device(d, 0);
    // The properties are read, altered and written back as a whole, so fields not named here keep
    // the values the device already had.
    L3DeviceProperties props = getDeviceProperties(device);
    props.community = "public";
    props.mgmtIPv4 = {192, 0, 2, 1};
    props.snmpPort = 1161;
    setDeviceProperties(device, props);
    device.routing.enabled = 1;
    device.routing.ospf.enabled = 1;
    device.routing.bgp.peers.push_back(BgpPeer{});
    // The monitor is named so that a test can tell the restored device from one that was merely
    // made anew with default contents.
    Monitor ping = makeMonitor();
    ping.name = "core ping";
    device.monitors.push_back(ping);
    device.arpEntries.push_back(ArpEntry{3, {192, 0, 2, 9}, {1, 2, 3, 4, 5, 6}, 3});
    device.depth = 2;
    elementL3Network(d, 1)->ipv6Prefixes.push_back(NetworkPrefix6{{0x20, 0x01, 0x0d, 0xb8}, 64});

    // The arguments pair an element with a hook for each end: hook 1 of element 0 to hook 0 of
    // element 1. A hook of -1, as on connector 1 below, leaves that end without one.
    ASSERT_EQ(addConnector(d, 0, 1, 1, 0, ShapeLine, kGrey, 0.1f, V(), V()), 0);
    Connector& c = *d.connectorSlots[0];
    // The connector's l3Interface owns the new interface; the returned pointer only borrows it.
    // Device and network are both passed in, so both must exist by now.
    L3Interface* iface = createConnectorInterface(c.l3Interface, &c, &device, elementL3Network(d, 1));
    ASSERT_NE(iface, nullptr);
    L3InterfaceData data;
    data.name = "ge-0/0/1";
    data.ipv4.push_back(InterfaceIPv4{{10, 1, 1, 1}, 24, 1});
    data.predefinedMonitor = 2;
    ASSERT_TRUE(applyInterfaceData(*iface, data));
    // The index and the protocol settings are written on the interface itself, after its data has
    // been applied. Restoring the interface therefore takes more than restoring an InterfaceData.
    iface->ifIndex = 517;
    iface->ospf.enabled = 1;
    iface->ospf.cost = 42;
    iface->isis.level2 = 1;
    ASSERT_EQ(addConnector(d, 2, -1, 1, -1, ShapeLine, kGrey, 0.1f, V(), V()), 1);
    EXPECT_SOUND(d);
  }
  // Looks the interface up on each call. Undo and redo can destroy and recreate it, so a pointer
  // kept across them could dangle, while this gives null when there is none.
  L3Interface* iface() { return d.connectorSlots[0]->l3Interface.get(); }
};

TEST_F(DataChanges, DeviceTurnedIntoAPlainElementComesBackWhole) {
  const DiagramSnapshot before = now();
  // The capture must come before the change of kind, which destroys the interface that the payload
  // has to bring back.
  auto p = captureElementProperties(d, 0);
  ASSERT_EQ(p->interfaces.members.size(), 1u);
  // The after side is filled by hand and must mirror the setter calls below, because redo works
  // from the payload and is compared with what the setters produced.
  p->after.name = "renamed";
  p->after.namePosition = 4;
  p->after.text3d = "first\rsecond";
  p->after.text3dPosition = V(0, 2, 0);
  p->after.l3Kind = L3None;
  ASSERT_TRUE(setElementName(d, 0, "renamed"));
  ASSERT_TRUE(setNamePosition(d, 0, 4));
  ASSERT_TRUE(setText3d(d, 0, "first\rsecond", V(0, 2, 0), V()));
  ASSERT_TRUE(setElementL3Kind(d, 0, L3None));
  EXPECT_EQ(iface(), nullptr);  // the interface went with the device
  ASSERT_TRUE(record(ChangeElementProperties, std::move(p)));
  const DiagramSnapshot after = now();
  roundTrip(before, after);
  // The round trip ends with the change applied, so one more undo is available to look at single
  // restored fields.
  ASSERT_TRUE(tracker.undo(d, &meshes));
  ASSERT_NE(iface(), nullptr);
  EXPECT_EQ(iface()->name, "ge-0/0/1");
  EXPECT_EQ(iface()->ifIndex, 517);
  EXPECT_EQ(elementL3Device(d, 0)->monitors.at(0).name, "core ping");
}

TEST_F(DataChanges, NetworkTurnedIntoADeviceAndBack) {
  const DiagramSnapshot before = now();
  auto p = captureElementProperties(d, 1);
  // The interface is captured from the network's end too: connector 0 touches element 1 as well as
  // the device.
  ASSERT_EQ(p->interfaces.members.size(), 1u);
  p->after.name = "now a device";
  p->after.l3Kind = L3KindDevice;
  ASSERT_TRUE(setElementName(d, 1, "now a device"));
  ASSERT_TRUE(setElementL3Kind(d, 1, L3KindDevice));
  ASSERT_TRUE(record(ChangeElementProperties, std::move(p)));
  const DiagramSnapshot after = now();
  // The element is renamed before its kind changes, and the device made by that change has to
  // carry the new name.
  EXPECT_EQ(elementL3Device(d, 1)->name, "now a device");
  roundTrip(before, after);
}

TEST_F(DataChanges, DeletingTheDeviceAndTakingItBackRestoresItsInterface) {
  const DiagramSnapshot before = now();
  auto p = captureElementDeleted(d, 0);
  ASSERT_TRUE(deleteElement(d, 0));
  ASSERT_TRUE(record(ChangeElementDeleted, std::move(p)));
  roundTrip(before, now());
}

TEST_F(DataChanges, DataValuesRemoteAccessDevicePropertiesAndRoutingSettings) {
  const DiagramSnapshot before = now();
  auto data = std::make_unique<DataValuesPayload>(2);
  data->before = *elementDataValues(d, 2);
  ASSERT_TRUE(addOptionsField(*elementDataValues(d, 2), "Tier", {"gold", "silver"}, 2));
  ASSERT_TRUE(setIntegerValue(*elementDataValues(d, 2), 0, "12"));
  data->after = *elementDataValues(d, 2);
  ASSERT_TRUE(record(ChangeElementData, std::move(data)));

  auto remote = std::make_unique<RemoteAccessPayload>(2);
  remote->before = *elementRemoteAccess(d, 2);
  elementRemoteAccess(d, 2)->entries.clear();
  remote->after = *elementRemoteAccess(d, 2);
  ASSERT_TRUE(record(ChangeElementRemoteAccess, std::move(remote)));

  // The before side stays as the payload was constructed, which fits a connector that has no
  // fields yet. The payload type is the same as for element data; the recorded kind decides that 1
  // means a connector slot.
  auto connectorData = std::make_unique<DataValuesPayload>(1);
  ASSERT_TRUE(addTextField(d.connectorSlots[1]->dataValues, "Circuit", "C-77", true, "3"));
  connectorData->after = d.connectorSlots[1]->dataValues;
  ASSERT_TRUE(record(ChangeConnectorData, std::move(connectorData)));

  auto props = std::make_unique<DevicePropertiesPayload>(0);
  props->before = getDeviceProperties(*elementL3Device(d, 0));
  // Starting from the before side keeps the untouched properties, such as the community and the
  // port 1161, in what redo writes.
  props->after = props->before;
  props->after.name = "edge";
  props->after.mgmtIsIPv4 = 0;
  props->after.mgmtIPv6 = {0x2001, 0xdb8, 0, 0, 0, 0, 0, 1};
  setDeviceProperties(*elementL3Device(d, 0), props->after);
  ASSERT_TRUE(record(ChangeDeviceProperties, std::move(props)));

  auto routing = std::make_unique<RoutingSettingsPayload>(0);
  routing->before = elementL3Device(d, 0)->routing;
  ASSERT_TRUE(setBgpAsNumber(elementL3Device(d, 0)->routing.bgp, 1, 2));
  // This drops the peer added in SetUp, so undo has to bring a list entry back as well as plain
  // values.
  elementL3Device(d, 0)->routing.bgp.peers.clear();
  routing->after = elementL3Device(d, 0)->routing;
  ASSERT_TRUE(record(ChangeRoutingSettings, std::move(routing)));
  const DiagramSnapshot after = now();

  // The count of 5 equals the changes recorded above and must grow with them. The second pass
  // starts from records that redo has rebuilt, which shows up anything the first pass left behind.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(tracker.undo(d, &meshes)) << tracker.message;
    EXPECT_SAME_RECORDS(before, now());
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(tracker.redo(d, &meshes)) << tracker.message;
    EXPECT_SAME_RECORDS(after, now());
  }
  EXPECT_SOUND(d);
}

TEST_F(DataChanges, InterfaceDataOspfOspfv3AndIsis) {
  const DiagramSnapshot before = now();
  auto data = std::make_unique<InterfaceDataPayload>(0);
  data->before = getInterfaceData(*iface());
  data->after = data->before;
  data->after.name = "xe-1/0/0";
  data->after.ipv4.clear();
  // The address starts with the same four bytes as the network's IPv6 prefix, followed by zeros up
  // to the final 5, so at length 64 it lies inside that prefix.
  data->after.ipv6.push_back(InterfaceIPv6{{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5}, 64, 1});
  data->after.predefinedMonitor = 1;
  ASSERT_TRUE(applyInterfaceData(*iface(), data->after));
  ASSERT_TRUE(record(ChangeInterfaceData, std::move(data)));

  auto ospf = std::make_unique<InterfaceOspfPayload>(0);
  ospf->before = iface()->ospf;
  setOspfAreaType(iface()->ospf, AreaNssa);
  iface()->ospf.area = {0, 0, 0, 7};
  ospf->after = iface()->ospf;
  ASSERT_TRUE(record(ChangeInterfaceOspf, std::move(ospf)));

  // OSPF and OSPFv3 share a payload type, and the recorded kind selects which of the interface's
  // two settings is written.
  auto ospfv3 = std::make_unique<InterfaceOspfPayload>(0);
  ospfv3->before = iface()->ospfv3;
  iface()->ospfv3.enabled = 1;
  iface()->ospfv3.cost = 9999999;
  ospfv3->after = iface()->ospfv3;
  ASSERT_TRUE(record(ChangeInterfaceOspfv3, std::move(ospfv3)));

  auto isis = std::make_unique<InterfaceIsisPayload>(0);
  isis->before = iface()->isis;
  setIsisLevels(iface()->isis, true, false);
  iface()->isis.passive = 1;
  isis->after = iface()->isis;
  ASSERT_TRUE(record(ChangeInterfaceIsis, std::move(isis)));
  const DiagramSnapshot after = now();

  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(tracker.undo(d, &meshes)) << tracker.message;
    EXPECT_SAME_RECORDS(before, now());
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(tracker.redo(d, &meshes)) << tracker.message;
    EXPECT_SAME_RECORDS(after, now());
  }
}

// An address added to an interface brings its prefix to the network; taking the change back
// takes the prefix away again and gives an address discovery had not seen its flag back.
TEST_F(DataChanges, InterfaceDataKeepsTheNetworksPrefixesAndTheSeenFlags) {
  // Cleared before the first snapshot, so that an undo which puts the address back with its flag
  // set would be noticed.
  iface()->ipv4[0].seen = 0;
  const DiagramSnapshot before = now();
  const std::vector<NetworkPrefix4> prefixesBefore = elementL3Network(d, 1)->ipv4Prefixes;
  auto data = std::make_unique<InterfaceDataPayload>(0);
  // With false the call fills the before side, and with true, after the edit, the after side. Both
  // calls go to the same payload.
  captureInterfaceData(*iface(), *data, false);
  EXPECT_TRUE(data->keepsNetwork);
  ASSERT_TRUE(addIPv4(*iface(), {172, 16, 5, 1}, 16));
  captureInterfaceData(*iface(), *data, true);
  ASSERT_EQ(elementL3Network(d, 1)->ipv4Prefixes.size(), prefixesBefore.size() + 1);
  ASSERT_TRUE(record(ChangeInterfaceData, std::move(data)));
  const DiagramSnapshot after = now();
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_TRUE(tracker.undo(d, &meshes)) << tracker.message;
    EXPECT_SAME_RECORDS(before, now());
    EXPECT_TRUE(elementL3Network(d, 1)->ipv4Prefixes == prefixesBefore);
    ASSERT_EQ(iface()->ipv4.size(), 1u);
    EXPECT_EQ(iface()->ipv4[0].seen, 0);
    ASSERT_TRUE(tracker.redo(d, &meshes)) << tracker.message;
    EXPECT_SAME_RECORDS(after, now());
  }
}

TEST_F(DataChanges, AConnectorInterfaceRemovedAndMadeAgain) {
  const DiagramSnapshot before = now();
  auto removed = captureConnectorL3(d, 0);
  // An empty InterfaceSnapshot stands for a connector without an interface, so redo removes it and
  // undo rebuilds it from the before side.
  removed->after = InterfaceSnapshot{};
  d.connectorSlots[0]->l3Interface.reset();
  ASSERT_TRUE(record(ChangeConnectorL3, std::move(removed)));
  const DiagramSnapshot after = now();
  roundTrip(before, after);

  // Made on a connector between a device and a network, in either order of its ends.
  ASSERT_EQ(addConnector(d, 1, -1, 0, -1, ShapeLine, kGrey, 0.1f, V(), V()), 2);
  const DiagramSnapshot plain = now();
  // Connector 2 runs from the network to the device, the reverse of connector 0. Its before side
  // stays empty because it has no interface yet.
  auto made = std::make_unique<ConnectorL3Payload>(2);
  made->after.exists = true;
  made->after.data.name = "lo0";
  made->after.ospfv3.enabled = 1;
  ASSERT_TRUE(record(ChangeConnectorL3, std::move(made)));
  // Recording counts the change as done although the records were not touched. The removal is
  // change one and this is change two, so the position goes from 2 to 1 and redo applies the
  // second.
  tracker.position -= 1;  // the change is applied by its redo
  ASSERT_TRUE(tracker.redo(d, &meshes)) << tracker.message;
  ASSERT_NE(d.connectorSlots[2]->l3Interface.get(), nullptr);
  EXPECT_EQ(d.connectorSlots[2]->l3Interface->name, "lo0");
  EXPECT_EQ(d.connectorSlots[2]->l3Interface->ospfv3.enabled, 1);
  roundTrip(plain, now());
}

struct FailureCase {
  int32_t kind;
  // Builds the payload on demand, since recording takes ownership of it and the table itself is
  // const.
  std::function<std::unique_ptr<ChangePayload>()> make;
  const char* redoText;
  const char* undoText;
};

// Every kind here names something that is not there: a free element slot (4), a plain element
// (2), a free connector slot (3) or a connector without an interface (1).
TEST_F(DataChanges, EachKindFailsWithItsOwnText) {
  const FailureCase cases[] = {
      {ChangeElementProperties, [] { return std::make_unique<ElementPropertiesPayload>(4); },
       "Modify Element Properties redo error", "Modify Element Properties undo error"},
      {ChangeElementData, [] { return std::make_unique<DataValuesPayload>(4); }, "Data redo error", "Data undo error"},
      {ChangeElementRemoteAccess, [] { return std::make_unique<RemoteAccessPayload>(4); }, "RA redo error",
       "RA undo error"},
      {ChangeDeviceProperties, [] { return std::make_unique<DevicePropertiesPayload>(2); },
       "Modify L3 properties redo failed.", "Modify L3 properties undo failed."},
      {ChangeRoutingSettings, [] { return std::make_unique<RoutingSettingsPayload>(2); }, "RP redo error",
       "RP undo error"},
      {ChangeConnectorL3, [] { return std::make_unique<ConnectorL3Payload>(3); },
       "Modify Connector Properties redo error.", "Modify Connector Properties undo error."},
      {ChangeConnectorData, [] { return std::make_unique<DataValuesPayload>(3); }, "Data redo error",
       "Data undo error"},
      {ChangeInterfaceData, [] { return std::make_unique<InterfaceDataPayload>(1); }, "Modify L3 Data redo error.",
       "Modify L3 Data undo error."},
      {ChangeInterfaceOspf, [] { return std::make_unique<InterfaceOspfPayload>(1); }, "Modify OSPF redo error.",
       "Modify OSPF undo error."},
      {ChangeInterfaceOspfv3, [] { return std::make_unique<InterfaceOspfPayload>(1); },
       "Modify OSPFv3 redo error.", "Modify OSPFv3 undo error."},
      {ChangeInterfaceIsis, [] { return std::make_unique<InterfaceIsisPayload>(1); }, "Modify ISIS redo error.",
       "Modify ISIS undo error."},
      {ChangeElementDeleted, [] { return std::make_unique<ElementDeletedPayload>(0); }, "APPLY - UNDEFINED ERROR",
       "Delete element undo error"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.kind);
    // A new tracker for each case puts its single change at position 1, independent of the cases
    // before it.
    ChangeTracker t;
    ASSERT_TRUE(t.recordChange(c.kind, c.make()));
    const DiagramSnapshot before = now();
    EXPECT_FALSE(t.undo(d, &meshes));
    EXPECT_STREQ(t.message, c.undoText);
    // A failed undo must not step back, so the change still counts as done.
    EXPECT_EQ(t.position, 1);
    // The deletion names slot 0, which D still fills: undo has no free slot to restore into, but
    // redo would find an element to delete, so its failure is not expected.
    if (c.kind != ChangeElementDeleted) {
      // The failed undo left the position at 1, so it is moved by hand to put the change ahead of
      // redo.
      t.position = 0;
      EXPECT_FALSE(t.redo(d, &meshes));
      EXPECT_STREQ(t.message, c.redoText);
      EXPECT_EQ(t.position, 0);
    }
    // A failed attempt must leave the records as they were, with nothing half applied.
    EXPECT_SAME_RECORDS(before, now());
  }
}

}  // namespace
}  // namespace topo
