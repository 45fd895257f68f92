// Layer-3 records on elements and connectors: made by kind, deleted with the element, and the
// interfaces they carry freed when either the connector or an end element goes.
#include "model/diagram_connectors.h"
#include "model/diagram_elements.h"
#include "model/l3.h"
#include "tests/model/diagram_fixture.h"

namespace topo {
namespace {

using namespace topo::testing;

const Rgb kGrey{128, 128, 128};

// Each test starts with a device on element 0, a network on element 1 and connector 0 between them
// carrying one interface. That interface is listed by the device and the network but owned by the
// connector's slot, so whichever of the parties goes, the other references must be cleared too.
class ElementL3 : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(addElement(d, V(0, 1, 0), V(), V(1, 1, 1), kGrey, kCube, &meshes), 0);
    ASSERT_EQ(addElement(d, V(5, 1, 0), V(), V(1, 1, 1), kGrey, kCube, &meshes), 1);
    // Named before the kind is set, since the device record made by the next call is expected to
    // carry the element's name.
    ASSERT_TRUE(setElementName(d, 0, "router-7"));
    ASSERT_TRUE(setElementL3Kind(d, 0, L3KindDevice));
    ASSERT_TRUE(setElementL3Kind(d, 1, L3KindNetwork));
    ASSERT_EQ(addConnector(d, 0, 0, 1, 1, ShapeLine, kGrey, 0.05f, V(), V()), 0);
    // The device's interface on the network, carried by the connector.
    L3Device& device = *elementL3Device(d, 0);
    const int index = addInterface(device, "newint", -1);
    ASSERT_GE(index, 0);
    iface = device.interfaces[static_cast<size_t>(index)];
    attachInterface(*iface, elementL3Network(d, 1));
    Connector& c = *d.connectorSlots[0];
    // Ownership passes from the device to the connector's slot here. From now on iface is a plain
    // observer and dangles once the interface is freed, so the tests look at the lists and the
    // slot instead of reading through it.
    ASSERT_TRUE(setConnectorInterface(c.l3Interface, &c, iface));
    ASSERT_EQ(c.l3Interface.get(), iface);
  }
  // Declared before the diagram, so it is destroyed after it.
  TestCatalog meshes;
  Diagram d;
  L3Interface* iface = nullptr;
};

TEST_F(ElementL3, KindsMakeTheRecordsWithBackReferences) {
  EXPECT_EQ(elementL3Kind(d, 0), L3KindDevice);
  ASSERT_NE(elementL3Device(d, 0), nullptr);
  EXPECT_EQ(elementL3Device(d, 0)->name, "router-7");
  EXPECT_EQ(elementL3Device(d, 0)->element, d.elementSlots[0]);
  // An element has a device or a network, not both, and the accessor for the other kind gives
  // null.
  EXPECT_EQ(elementL3Network(d, 0), nullptr);
  EXPECT_EQ(elementL3Network(d, 1)->element, d.elementSlots[1]);
  EXPECT_EQ(elementL3Device(d, 1), nullptr);
  // Kind 3 is refused, and the existing device record survives the attempt.
  EXPECT_FALSE(setElementL3Kind(d, 0, 3));
  EXPECT_EQ(elementL3Kind(d, 0), L3KindDevice);
}

TEST_F(ElementL3, DeletingTheConnectorFreesItsInterfaceFromDeviceAndNetwork) {
  ASSERT_TRUE(deleteConnector(d, 0));
  EXPECT_TRUE(elementL3Device(d, 0)->interfaces.empty());
  EXPECT_TRUE(elementL3Network(d, 1)->interfaces.empty());
  EXPECT_FALSE(d.connectorSlots[0]->l3Interface);
  EXPECT_DIAGRAM_SOUND(d);
}

TEST_F(ElementL3, DeletingTheNetworkElementTakesConnectorAndInterfaceAlong) {
  ASSERT_TRUE(deleteElement(d, 1));
  // Nobody deletes the connector directly: it goes because one of its end elements went, and its
  // interface then leaves the device on the far side.
  EXPECT_EQ(d.connectorSlots[0]->live, 0);
  EXPECT_FALSE(d.connectorSlots[0]->l3Interface);
  EXPECT_TRUE(elementL3Device(d, 0)->interfaces.empty());
  // The accessor answers -1 because the slot is free, while the field in the record itself is
  // reset to 0.
  EXPECT_EQ(elementL3Kind(d, 1), -1);
  EXPECT_EQ(d.elementSlots[1]->l3Kind, 0);
  EXPECT_EQ(d.elementSlots[1]->l3Network, nullptr);
  EXPECT_DIAGRAM_SOUND(d);
}

TEST_F(ElementL3, ChangingTheKindAwayFromDeviceFreesTheConnectorsInterface) {
  ASSERT_TRUE(setElementL3Kind(d, 0, L3None));
  EXPECT_EQ(d.elementSlots[0]->l3Device, nullptr);
  EXPECT_FALSE(d.connectorSlots[0]->l3Interface);
  EXPECT_TRUE(elementL3Network(d, 1)->interfaces.empty());
  // Changing the kind costs the connector its interface but not its place: it still joins the two
  // elements.
  EXPECT_EQ(d.connectorSlots[0]->live, 1);
  EXPECT_DIAGRAM_SOUND(d);
}

// The network sits in slot 0 and the device in slot 1, the reverse of the fixture's own diagram,
// which is also destroyed while linked when the test ends. Between them both arrangements are
// covered.
TEST_F(ElementL3, DestroyingTheDiagramWithLinkedRecordsIsClean) {
  // Run under the sanitizers this shows no use after free in either destruction order.
  auto other = std::make_unique<Diagram>();
  ASSERT_EQ(addElement(*other, V(), V(), V(1, 1, 1), kGrey, kCube, &meshes), 0);
  ASSERT_EQ(addElement(*other, V(), V(), V(1, 1, 1), kGrey, kCube, &meshes), 1);
  ASSERT_TRUE(setElementL3Kind(*other, 0, L3KindNetwork));
  ASSERT_TRUE(setElementL3Kind(*other, 1, L3KindDevice));
  ASSERT_EQ(addConnector(*other, 1, -1, 0, -1, ShapeLine, kGrey, 0.05f, V(), V()), 0);
  L3Device& device = *elementL3Device(*other, 1);
  L3Interface* made = device.interfaces[static_cast<size_t>(addInterface(device, "newint", -1))];
  attachInterface(*made, elementL3Network(*other, 0));
  Connector& c = *other->connectorSlots[0];
  ASSERT_TRUE(setConnectorInterface(c.l3Interface, &c, made));
  // There is nothing to expect afterwards; the check is that tearing down records which point at
  // one another completes.
  other.reset();
}

}  // namespace
}  // namespace topo
