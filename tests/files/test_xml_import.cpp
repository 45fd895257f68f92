// The XML diagram import against mesh groups made by hand: the full fixture gives the records its
// tables imply, and every refused document names its stage (and element, connector or line) and
// hands back no diagram.
#include "files/xml_import.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "files/xml.h"
#include "model/diagram.h"
#include "model/diagram_elements.h"
#include "model/invariants.h"
#include "model/l3.h"
#include "model/mesh_catalog.h"
#include "tests/files/import_fixture.h"

using namespace topo;
using irr::core::vector3df;

namespace {

// The same data directory as the other import tests, taken from a macro that the build has to
// define. It ends in a slash so that file names can be appended directly.
const std::string kData = std::string(TOPO_SOURCE_DIR) + "/tests/files/data/";

// The box loader stands in for real mesh groups, so a group named in a document needs no mesh file
// on disk. When loads is given, the loader counts its calls there, and null leaves them uncounted.
bool importText(const std::string& text, ImportedDiagram& out, std::string& error, int* loads = nullptr) {
  return importXmlDiagramBytes(text.data(), text.size(), topo::testing::boxGroupLoader(loads), out, error);
}

// A document with one mesh group (the boxes) and the given content of `diagram`.
std::string doc(const std::string& body) {
  // Elements need a loaded group to take their mesh from: the table below refuses an element in a
  // document with no groups. This wrapper supplies one, so a case fails for the reason in its body
  // and not for a missing group.
  return "<diagram>\n<meshgroupset><mg predef=\"2\" /></meshgroupset>\n" + body + "\n</diagram>\n";
}

// Positions come out of doubling, scaling and raising in float arithmetic, so they are compared
// within 0.0001 and not for equality. The label tells the vectors apart in a failure, as the
// reported place would be this helper.
void expectVector(const vector3df& v, float x, float y, float z, const char* what) {
  EXPECT_NEAR(v.X, x, 1e-4) << what;
  EXPECT_NEAR(v.Y, y, 1e-4) << what;
  EXPECT_NEAR(v.Z, z, 1e-4) << what;
}

// A field's id is not its place in the list, so it is searched for. Absence gives null, which
// callers assert before use. The pointer leads into the list itself and holds only while the list
// is unchanged.
const DataDefinition* field(const DataDefinitionList& list, int32_t id) {
  const int i = findByDataId(list, id);
  return i < 0 ? nullptr : &list.fields[static_cast<size_t>(i)];
}

// Each test imports the full document again into its own members. Elements and connectors are then
// addressed by slot, counting from 0 in the order of the document.
class FullFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // These assertions are ordered: first success, then the presence of a diagram, then its
    // invariants, which need that diagram. A failure in any of them keeps the test body from
    // running, so the bodies can follow ends, devices and networks freely.
    ASSERT_TRUE(importXmlDiagram(kData + "import_full.xml", topo::testing::boxGroupLoader(), out, error)) << error;
    ASSERT_TRUE(out.diagram);
    std::string why;
    ASSERT_TRUE(checkDiagramInvariants(*out.diagram, &why)) << why;
  }
  // Relies on SetUp having asserted that the diagram exists.
  Diagram& d() { return *out.diagram; }
  // Returns a reference, so it has to use EXPECT: GoogleTest's ASSERT macros work only in
  // functions returning void. The slot number is added to the failure to show which element was
  // missing.
  Element& element(int slot) {
    Element* e = usedElement(d(), slot);
    EXPECT_NE(e, nullptr) << slot;
    return *e;
  }
  // Works like element(), but with the lookup for live connectors, which gives null for a slot
  // without one.
  Connector& connector(int slot) {
    Connector* c = liveConnector(d(), slot);
    EXPECT_NE(c, nullptr) << slot;
    return *c;
  }
  // Holds the loaded mesh groups next to the diagram, so both last as long as the test that reads
  // them.
  ImportedDiagram out;
  std::string error;
};

TEST_F(FullFixture, ElementsTakeMeshPlaceScaleColourNamesAndText) {
  ASSERT_EQ(out.groups.size(), 2u);
  int used = 0;
  // The slot count is not used as the number of elements, since a slot may be empty. Only those
  // for which usedElement gives an element are counted.
  for (int32_t s = 0; s < d().elementSlotCount(); ++s) used += usedElement(d(), s) ? 1 : 0;
  EXPECT_EQ(used, 4);

  // r1: position (1, 0, 2) doubled, its cube scaled 1.5 high reaches 0.75 below: raised by that.
  Element& r1 = element(0);
  // The first index is the group and the second the mesh within it: r1 takes the first mesh of the
  // first group, r2 the second mesh of that group, and lan the first mesh of the second group.
  EXPECT_EQ(r1.meshRef, meshRefOf(0, 0));
  expectVector(r1.position, 2, 0.75f, 4, "r1 position");
  expectVector(r1.scale, 1, 1.5f, 1, "r1 scale");
  expectVector(r1.rotation, 0, 45, 0, "r1 rotation");
  EXPECT_EQ(r1.color[0], 200);
  EXPECT_EQ(r1.color[1], 10);
  EXPECT_EQ(r1.color[2], 30);
  EXPECT_STREQ(r1.name, "r1");
  EXPECT_EQ(r1.namePosition, 2);
  ASSERT_TRUE(r1.text3d.has_value());
  EXPECT_EQ(*r1.text3d, "core router");
  // The text's position is kept as given for the text and is separate from the raised position of
  // r1, whose y is 0.75.
  expectVector(r1.text3dPosition, 0, 2.5f, 0, "text position");
  expectVector(r1.text3dRotation, 0, 90, 0, "text rotation");

  // lan: at y 0 its cube starts 0.5 below, so it is raised to 0.5; white by default.
  Element& lan = element(1);
  EXPECT_EQ(lan.meshRef, meshRefOf(1, 0));
  expectVector(lan.position, 10, 0.5f, 4, "lan position");
  expectVector(lan.scale, 1, 1, 1, "lan scale");
  // A channel goes no higher than 255, so the sum of 765 can be reached only when all three are at
  // their maximum.
  EXPECT_EQ(lan.color[0] + lan.color[1] + lan.color[2], 3 * 255);
  EXPECT_FALSE(lan.text3d.has_value());

  // r2: the tall box's default scale (2, 3, 2) multiplies the document's 1, 1, 1; its box
  // starts at its origin, so y 0.5 doubled stays.
  Element& r2 = element(2);
  EXPECT_EQ(r2.meshRef, meshRefOf(0, 1));
  expectVector(r2.position, 16, 1, -2, "r2 position");
  expectVector(r2.scale, 2, 3, 2, "r2 scale");

  // shelf: its hook 1 (its origin) bound onto the lan's hook 2 (the top of the cube).
  Element& shelf = element(3);
  EXPECT_EQ(shelf.namePosition, NamePositionHidden);
  // The lan cube is centred at y 0.5 and reaches 0.5 further up, so its top hook is at (10, 1, 4).
  // The shelf's own hook is its origin, so its position must be exactly that point, whatever the
  // mesh above it looks like.
  expectVector(shelf.position, 10, 1, 4, "shelf snapped");
  // The binding is looked up from the shelf's side, so ownHook is the shelf's hook and otherHook
  // the lan's. Asked from the other element, the two would have to be read the other way round.
  const Binding* b = findBinding(shelf, &lan);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->ownHook, 1);
  EXPECT_EQ(b->otherHook, 2);

  const FloorSettings& f = d().floor;
  EXPECT_EQ(f.sx, 50.f);
  EXPECT_EQ(f.sy, 50.f);
  EXPECT_EQ(f.tx, 100.f);
  EXPECT_EQ(f.ty, 100.f);
  EXPECT_EQ(f.height, 5.f);
  EXPECT_EQ(f.nlevels, 1);
  EXPECT_EQ(f.shape, 0);
  EXPECT_EQ(f.texture, 0);
}

TEST_F(FullFixture, DataSetsFieldValuesAndRemoteAccess) {
  // Six fields are expected, and the checks below find them by id, so they do not depend on the
  // order of the definitions.
  const DataDefinitionList& data = element(0).dataValues;
  ASSERT_EQ(data.size(), 6u);
  const DataDefinition* units = field(data, 3);
  ASSERT_TRUE(units);
  EXPECT_EQ(units->kind, DataInteger);
  EXPECT_EQ(units->label, "Rack units");
  EXPECT_EQ(units->minValue, 1);
  EXPECT_EQ(units->maxValue, 48);
  // The value comes from the element while label and limits come from the shared set. It has to
  // lie within those limits, here 40 between 1 and 48, as a value outside them is refused.
  EXPECT_EQ(units->intValue, 40);
  const DataDefinition* notes = field(data, 5);
  ASSERT_TRUE(notes);
  EXPECT_EQ(notes->multiline, 1);
  EXPECT_EQ(notes->numLines, 3);
  EXPECT_EQ(notes->text, "core row");
  ASSERT_TRUE(field(data, 7));
  EXPECT_EQ(field(data, 7)->text, "alice");
  EXPECT_EQ(field(data, 7)->multiline, 0);
  ASSERT_TRUE(field(data, 8));
  EXPECT_EQ(formatIPv4(field(data, 8)->ipv4, field(data, 8)->prefix), "10.1.0.2/24");
  ASSERT_TRUE(field(data, 9));
  EXPECT_EQ(formatIPv6(field(data, 9)->ipv6), "FC00:0:0:0:0:0:0:2");
  const DataDefinition* role = field(data, 10);
  ASSERT_TRUE(role);
  EXPECT_EQ(role->options, (std::vector<std::string>{"core", "edge"}));
  // Counts from 0, so 1 selects "edge", the second and last option.
  EXPECT_EQ(role->selected, 1);

  // Sets are built fresh for each user: the connector's set has the one integer field.
  const DataDefinitionList& cdata = connector(0).dataValues;
  ASSERT_EQ(cdata.size(), 1u);
  ASSERT_TRUE(field(cdata, 1));
  EXPECT_EQ(field(cdata, 1)->intValue, 20);

  // The entries keep the order of the document, so they are checked by index, after the count has
  // been asserted.
  const auto& ra = element(0).remoteAccess.entries;
  ASSERT_EQ(ra.size(), 4u);
  EXPECT_EQ(ra[0].name, "SSH mgmt");
  EXPECT_EQ(ra[0].protocol, RemoteSsh);
  EXPECT_EQ(ra[0].addressType, AddressDataField);
  EXPECT_EQ(ra[0].dataField, 8);
  EXPECT_EQ(ra[0].port, 22);
  EXPECT_EQ(ra[1].protocol, RemoteHttps);
  EXPECT_EQ(ra[1].addressType, AddressIPv6);
  // An IPv6 address is stored here as text in the formatter's long form, upper case and without
  // "::".
  EXPECT_EQ(ra[1].address, "FC00:0:0:0:0:0:0:1");
  EXPECT_EQ(ra[1].path, "/status");
  EXPECT_EQ(ra[1].port, 8443);
  EXPECT_EQ(ra[2].protocol, RemoteTelnet);
  EXPECT_EQ(ra[2].interfaceName, "eth0");
  EXPECT_EQ(ra[2].port, 23);
  EXPECT_EQ(ra[3].protocol, RemoteCustom);
  // The custom command is kept as written: "%d8;" is still in the text after the import and has
  // not been replaced by a field's value.
  EXPECT_EQ(ra[3].address, "traceroute %d8;");
  EXPECT_EQ(ra[3].port, 0);
  // Elements without `radef` keep their mesh's entries (none for the hand-made boxes).
  EXPECT_TRUE(element(1).remoteAccess.empty());
}

TEST_F(FullFixture, ConnectorsFollowTheDocumentsEndsAndPoints) {
  // Ends are pointers to the elements of this same diagram, so they are compared by address. A
  // hook of -1 means that the document names none, while 0 is a real hook, as c1 shows at its
  // second end.
  Connector& c0 = connector(0);
  EXPECT_EQ(c0.end1, &element(0));
  EXPECT_EQ(c0.hook1, 1);
  EXPECT_EQ(c0.end2, &element(1));
  EXPECT_EQ(c0.hook2, -1);
  EXPECT_EQ(c0.shape, ShapeArrow);
  EXPECT_FLOAT_EQ(c0.width, 0.125f);
  EXPECT_EQ(c0.color[1], 128);
  EXPECT_EQ(c0.color[2], 255);
  ASSERT_EQ(c0.pointCount, 2);
  expectVector(c0.points[0].position, 3, 1, 4, "c0 point 0 (not doubled)");
  expectVector(c0.points[1].position, 6, 1, 4, "c0 point 1");

  Connector& c1 = connector(1);  // every default
  EXPECT_EQ(c1.end1, &element(2));
  EXPECT_EQ(c1.hook1, -1);
  EXPECT_EQ(c1.end2, &element(1));
  EXPECT_EQ(c1.hook2, 0);
  EXPECT_EQ(c1.shape, ShapeLine);
  EXPECT_FLOAT_EQ(c1.width, 0.5f);
  // Channels are not negative, so a sum of 0 means that each of them is 0: the default colour is
  // black, unlike the white of an element.
  EXPECT_EQ(c1.color[0] + c1.color[1] + c1.color[2], 0);
  EXPECT_EQ(c1.pointCount, 0);

  // obj1 and three points, no obj2: the points in order, the free end at the third.
  Connector& c2 = connector(2);
  EXPECT_EQ(c2.end1, &element(1));
  EXPECT_EQ(c2.end2, nullptr);
  EXPECT_FLOAT_EQ(c2.width, 1.0f);
  ASSERT_EQ(c2.pointCount, 3);
  expectVector(c2.points[0].position, 12, 0, 0, "c2 0");
  expectVector(c2.points[1].position, 12, 0, 6, "c2 1");
  expectVector(c2.points[2].position, 14, 0, 6, "c2 2 (free end)");

  Connector& c3 = connector(3);  // no ends: the first point starts it, the last ends it
  EXPECT_EQ(c3.end1, nullptr);
  EXPECT_EQ(c3.end2, nullptr);
  EXPECT_FLOAT_EQ(c3.width, 0.25f);
  ASSERT_EQ(c3.pointCount, 2);
  expectVector(c3.points[0].position, -4, 0, -4, "c3 start");
  expectVector(c3.points[1].position, -2, 0, -4, "c3 end");
}

TEST_F(FullFixture, LayerThreeDevicesNetworksAndInterfaces) {
  // The layer-3 role is looked up by element slot. Slots 0 and 2 are devices, slot 1 is the
  // network and slot 3, the shelf, has no role.
  L3Device* r1 = elementL3Device(d(), 0);
  ASSERT_TRUE(r1);
  EXPECT_EQ(r1->name, "r1");
  EXPECT_EQ(r1->community, "public");
  EXPECT_EQ(r1->mgmtIsIPv4, 1);
  EXPECT_EQ(formatIPv4(r1->mgmtIPv4), "10.1.0.2");

  L3Device* r2 = elementL3Device(d(), 2);
  ASSERT_TRUE(r2);
  EXPECT_EQ(r2->community, "private");
  EXPECT_EQ(r2->mgmtIsIPv4, 0);  // "bad" does not parse: the IPv6 address is taken
  EXPECT_EQ(formatIPv6(r2->mgmtIPv6), "FC00:0:0:0:0:0:0:3");

  L3Network* lan = elementL3Network(d(), 1);
  ASSERT_TRUE(lan);
  EXPECT_EQ(elementL3Kind(d(), 3), L3None);

  // The connector holds the interface, while the device and network are reached from it by plain
  // pointers. Both must be the objects that belong to the elements at the connector's ends.
  L3Interface* eth0 = connector(0).l3Interface.get();
  ASSERT_TRUE(eth0);
  EXPECT_EQ(eth0->name, "eth0");
  EXPECT_EQ(eth0->device, r1);
  EXPECT_EQ(eth0->network, lan);
  ASSERT_EQ(eth0->ipv4.size(), 1u);
  EXPECT_EQ(formatIPv4(eth0->ipv4[0].address, eth0->ipv4[0].prefix), "10.1.0.2/24");
  ASSERT_EQ(eth0->ipv6.size(), 1u);
  EXPECT_EQ(formatIPv6(ipv6FromBytes(eth0->ipv6[0].address), eth0->ipv6[0].prefix), "2001:DB8:0:0:0:0:0:2/64");
  L3Interface* ge = connector(1).l3Interface.get();
  ASSERT_TRUE(ge);
  EXPECT_EQ(ge->device, r2);
  // The second interface leads to the same network object as eth0, which is why the network lists
  // two members below.
  EXPECT_EQ(ge->network, lan);

  // The network holds both members and their prefixes.
  EXPECT_EQ(lan->interfaces.size(), 2u);
  ASSERT_EQ(lan->ipv4Prefixes.size(), 1u);
  EXPECT_EQ(formatIPv4(lan->ipv4Prefixes[0].address, lan->ipv4Prefixes[0].prefix), "10.1.0.0/24");
  EXPECT_EQ(lan->ipv6Prefixes.size(), 1u);
  // This connector has a free end, and an interface needs a device at one end and a network at the
  // other.
  EXPECT_FALSE(connector(2).l3Interface);
}

// The document is a std::string because many cases assemble it from shared pieces at run time,
// while the label and the expected message are plain literals.
struct ErrorCase {
  const char* what;
  std::string document;
  const char* error;  // "" for a document that is accepted
};

TEST(XmlImport, EachRefusedDocumentNamesItsStageAndGivesNoDiagram) {
  // Two plain elements with ids 0 and 1, set apart so that connectors and bindings have something
  // valid to name. A case built on them fails by its connector or binding and not by its elements.
  const std::string two = "<elements><e /><e><position x=\"3\" y=\"0\" z=\"0\" /></e></elements>";
  // Field 1 is an integer from 0 to 9, so the value 10 used below is just beyond it. Field 2 has
  // the single option "a", so index 0 is the only valid choice and 1 is refused.
  const std::string set = "<datadefset><datadef><data id=\"1\" type=\"1\" label=\"n\" value=\"1\" low=\"0\" high=\"9\" />"
                          "<data id=\"2\" type=\"5\" label=\"o\"><option text=\"a\" /></data></datadef></datadefset>";
  // Elements 0 and 1 are networks and element 2 is a device. Joining 0 to 1 therefore gives an
  // interface with no device, while 2 to 0 is a valid pair whose cases turn on the addresses
  // alone.
  const std::string nets = "<elements><e><l3net /></e><e><l3net /></e><e><l3dev name=\"d\" community=\"c\" "
                           "mgmtIPv4=\"10.0.0.1\" /></e></elements>";
  const std::string deep = [] {
    std::string s;
    for (int i = 0; i < 300; ++i) s += "<x>";
    return s;
  }();
  // Numbers in the messages count from 0 and name the first item refused. Some cases are pairs
  // around a limit: an IPv6 mask of 127 is accepted and 128 refused. Others show a later stage
  // being named, such as "datadef" or "radef", after the element itself was read without
  // complaint.
  const ErrorCase cases[] = {
      {"no diagram", "<other />", "Error loading meshgroups"},
      {"empty mesh-group set", "<diagram><meshgroupset /></diagram>", "Error loading meshgroups"},
      {"predefined 9", "<diagram><meshgroupset><mg predef=\"9\" /></meshgroupset></diagram>",
       "Error loading meshgroups"},
      {"mg naming nothing", "<diagram><meshgroupset><mg /></meshgroupset></diagram>", "Error loading meshgroups"},
      {"a file that fails", "<diagram><meshgroupset><mg file=\"x.txt\" /></meshgroupset></diagram>",
       "Error loading meshgroups"},
      {"no groups, an element", "<diagram><elements><e /></elements></diagram>", "Error processing element 0"},
      {"mesh beyond the group", doc("<elements><e /><e><meshdata me=\"2\" /></e></elements>"),
       "Error processing element 1"},
      {"group beyond its type", doc("<elements><e><meshdata mg=\"99999999999\" /></e></elements>"),
       "Error processing element 0"},
      {"scale 0", doc("<elements><e><scale x=\"1\" y=\"0\" z=\"1\" /></e></elements>"), "Error processing element 0"},
      {"position without z", doc("<elements><e><position x=\"1\" y=\"0\" /></e></elements>"),
       "Error processing element 0"},
      {"position beyond a float", doc("<elements><e><position x=\"1e40\" y=\"0\" z=\"0\" /></e></elements>"),
       "Error processing element 0"},
      {"colour 256", doc("<elements><e><color r=\"256\" /></e></elements>"), "Error processing element 0"},
      {"name position 7 is ignored", doc("<elements><e nameposition=\"7\" /></elements>"), ""},
      {"missing data set", doc("<elements><e><datadef id=\"0\" /></e></elements>"),
       "Error processing element 0 datadef"},
      {"duplicated data id", doc("<datadefset><datadef><data id=\"1\" type=\"2\" label=\"a\" /><data id=\"1\" "
                                 "type=\"2\" label=\"b\" /></datadef></datadefset><elements><e><datadef id=\"0\" "
                                 "/></e></elements>"),
       "Error processing element 0 datadef"},
      {"data type 6", doc("<datadefset><datadef><data id=\"1\" type=\"6\" label=\"a\" /></datadef></datadefset>"
                          "<elements><e><datadef id=\"0\" /></e></elements>"),
       "Error processing element 0 datadef"},
      {"option of 33 characters",
       doc("<datadefset><datadef><data id=\"1\" type=\"5\" label=\"a\"><option text=\"" + std::string(33, 'o') +
           "\" /></data></datadef></datadefset><elements><e><datadef id=\"0\" /></e></elements>"),
       "Error processing element 0 datadef"},
      {"field naming no field", doc(set + "<elements><e><datadef id=\"0\" /><data><field id=\"1\" value=\"3\" />"
                                          "<field id=\"7\" value=\"1\" /></data></e></elements>"),
       "Error processing field 1 in elem. 0"},
      {"option index beyond", doc(set + "<elements><e /><e><datadef id=\"0\" /><data><field id=\"2\" value=\"1\" />"
                                        "</data></e></elements>"),
       "Error processing field 0 in elem. 1"},
      {"field without value", doc(set + "<elements><e><datadef id=\"0\" /><data><field id=\"1\" /></data></e>"
                                        "</elements>"),
       "Error processing field 0 in elem. 0"},
      {"missing remote-access set", doc("<elements><e><radef id=\"0\" /></e></elements>"),
       "Error processing element 0 radef"},
      {"custom entry without text",
       doc("<radefset><radef><remoteaccess label=\"x\" type=\"6\" addrtype=\"0\" /></radef></radefset>"
           "<elements><e><radef id=\"0\" /></e></elements>"),
       "Error processing element 0 radef"},
      {"device without community", doc("<elements><e><l3dev name=\"r\" mgmtIPv4=\"10.0.0.1\" /></e></elements>"),
       "Error processing element 0 l3dev"},
      {"device with no address that parses",
       doc("<elements><e><l3dev name=\"r\" community=\"c\" mgmtIPv4=\"x\" mgmtIPv6=\"y\" /></e></elements>"),
       "Error processing element 0 l3dev"},
      {"width 4", doc(two + "<connectors><c width=\"4\"><obj1 id=\"0\" /><obj2 id=\"1\" /></c></connectors>"),
       "Error processing connector 0"},
      {"width 0", doc(two + "<connectors><c width=\"0\"><obj1 id=\"0\" /><obj2 id=\"1\" /></c></connectors>"), ""},
      {"end beyond the elements", doc(two + "<connectors><c /><c><obj1 id=\"2\" /><obj2 id=\"1\" /></c></connectors>"),
       "Error processing connector 0"},
      {"hook beyond the mesh",
       doc(two + "<connectors><c><obj1 id=\"0\" hook=\"4\" /><obj2 id=\"1\" /></c></connectors>"),
       "Error processing connector 0"},
      {"one point for two free ends", doc("<connectors><c><point x=\"0\" y=\"0\" z=\"0\" /></c></connectors>"),
       "Error processing connector 0"},
      {"seventeen points",
       doc(two + "<connectors><c><obj1 id=\"0\" /><obj2 id=\"1\" />" + [] {
             std::string p;
             // Each point is complete and valid by itself, so the number of points is the only
             // thing left to refuse.
             for (int i = 0; i < 17; ++i) p += "<point x=\"1\" y=\"1\" z=\"1\" />";
             return p;
           }() + "</c></connectors>"),
       "Error processing connector 0"},
      {"an element joined to itself", doc(two + "<connectors><c><obj1 id=\"1\" /><obj2 id=\"1\" /></c></connectors>"),
       "Error processing connector 0"},
      {"connector data set missing",
       doc(two + "<connectors><c><obj1 id=\"0\" /><obj2 id=\"1\" /><datadef id=\"3\" /></c></connectors>"),
       "Error processing connector 0 datadef"},
      {"connector field refused",
       doc(set + two + "<connectors><c><obj1 id=\"0\" /><obj2 id=\"1\" /><datadef id=\"0\" /><data><field id=\"1\" "
                       "value=\"10\" /></data></c></connectors>"),
       "Error processing field 0 in conn. 0"},
      {"interface between two networks",
       doc(nets + "<connectors><c><obj1 id=\"0\" /><obj2 id=\"1\" /><l3int name=\"e\" /></c></connectors>"),
       "Error processing l3int of conn. 0"},
      {"interface on a free end",
       doc(nets + "<connectors><c><obj1 id=\"2\" /><point x=\"1\" y=\"0\" z=\"0\" /><l3int name=\"e\" /></c>"
                  "</connectors>"),
       "Error processing l3int of conn. 0"},
      {"IPv6 mask 128",
       doc(nets + "<connectors><c><obj1 id=\"2\" /><obj2 id=\"0\" /><l3int name=\"e\"><ipv6 value=\"2001:db8::1\" "
                  "mask=\"128\" /></l3int></c></connectors>"),
       "Error processing l3int of conn. 0"},
      {"IPv6 mask 127",
       doc(nets + "<connectors><c><obj1 id=\"2\" /><obj2 id=\"0\" /><l3int name=\"e\"><ipv6 value=\"2001:db8::1\" "
                  "mask=\"127\" /></l3int></c></connectors>"),
       ""},
      {"IPv4 that does not parse",
       doc(nets + "<connectors><c><obj1 id=\"2\" /><obj2 id=\"0\" /><l3int name=\"e\"><ipv4 value=\"10.0.0.300/24\" "
                  "/></l3int></c></connectors>"),
       "Error processing l3int of conn. 0"},
      {"binding without a hook", doc(two + "<bindings><b><src id=\"0\" /><dst id=\"1\" hook=\"0\" /></b></bindings>"),
       "Error loading bindings"},
      {"binding to a missing element",
       doc(two + "<bindings><b><src id=\"0\" hook=\"0\" /><dst id=\"5\" hook=\"0\" /></b></bindings>"),
       "Error loading bindings"},
      {"parse error", "<diagram>\n<elements>\n<e name='x' />\n</elements>\n</diagram>\n", "Error in file. Line: 2"},
      {"nesting 300 deep", deep, "Error in file. Line: 0"},
      {"attribute of 300 characters", "<diagram name=\"" + std::string(300, 'n') + "\" />", "Error in file. Line: 0"},
  };
  // The result and the error text are new for each case, so nothing a previous case filled in can
  // satisfy the checks.
  for (const ErrorCase& c : cases) {
    ImportedDiagram out;
    std::string error;
    // The result is kept because it is compared with the expected outcome: true for an empty
    // expected message, false otherwise. An accepted document must also leave the error text
    // empty.
    const bool ok = importText(c.document, out, error);
    const std::string wanted = c.error;
    EXPECT_EQ(ok, wanted.empty()) << c.what << ": " << error;
    EXPECT_EQ(error, wanted) << c.what;
    // Being accepted is not enough: a tolerated oddity such as a width of 0 or a name position of
    // 7 must still give a diagram that keeps the invariants.
    if (wanted.empty()) {
      // Asserted because the next check dereferences the diagram. Unlike the EXPECT checks, a
      // failure here ends the whole test and leaves the later cases unrun.
      ASSERT_TRUE(out.diagram) << c.what;
      std::string why;
      EXPECT_TRUE(checkDiagramInvariants(*out.diagram, &why)) << c.what << ": " << why;
    } else {
      EXPECT_FALSE(out.diagram) << c.what;
      // Bindings or connectors are refused when the groups have already been loaded, so the groups
      // have to be dropped again together with the diagram.
      EXPECT_TRUE(out.groups.empty()) << c.what;
    }
  }
}

TEST(XmlImport, ErrorFixturesNameTheirStage) {
  // These documents are read from disk through the path version of the import, which is also the
  // only way to reach the failure to open a file. An index of 1 in a message shows that the item
  // before it was accepted.
  const struct {
    const char* file;
    const char* error;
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
    ImportedDiagram out;
    std::string error;
    // The path is joined from the directory and the bare file name, and the file name is repeated
    // as the label since the checks share one loop.
    EXPECT_FALSE(importXmlDiagram(kData + c.file, topo::testing::boxGroupLoader(), out, error)) << c.file;
    EXPECT_EQ(error, c.error) << c.file;
    EXPECT_FALSE(out.diagram) << c.file;
  }
}

TEST(XmlImport, GroupsLoadInOrderAndStopAtTheFirstFailure) {
  int loads = 0;
  ImportedDiagram out;
  std::string error;
  // The failing group is placed in the middle: one that loads before it and one that would load
  // after it. The count can then tell stopping at the failure from going on to the end.
  EXPECT_FALSE(importText("<diagram><meshgroupset><mg file=\"a.t2m\" /><mg predef=\"12\" /><mg predef=\"1\" />"
                          "</meshgroupset></diagram>",
                          out, error, &loads));
  // The calls are a.t2m, which succeeds, and predefined 12, which fails. A count of 3 would mean
  // that predefined 1 was still asked for after the failure.
  EXPECT_EQ(loads, 2);
  // Uses the same result object as the refused import before it, so the two groups counted below
  // must come from this document alone.
  ASSERT_TRUE(importText("<diagram><meshgroupset><mg file=\"a.t2m\" /><mg predef=\"1\" /></meshgroupset></diagram>",
                         out, error));
  ASSERT_EQ(out.groups.size(), 2u);
  // Group order has to follow the document, because elements refer to a group by its index.
  EXPECT_EQ(out.groups[0]->name, "a.t2m");
  EXPECT_EQ(out.groups[1]->name, "predef1");
}

TEST(XmlImport, LongNamesAreCutAndAnInterfaceNamedTwiceIsTheSame) {
  ImportedDiagram out;
  std::string error;
  // The longest attribute value that the XML reader accepts, so the name passes the parser and any
  // shortening happens in the import.
  const std::string name(255, 'n');
  // Both connectors start at the device in element 0 and name their interface "e", but lead to
  // different networks, elements 1 and 2, with an address in a different subnet each.
  ASSERT_TRUE(importText(doc("<elements><e name=\"" + name + "\"><l3dev name=\"d\" community=\"c\" "
                             "mgmtIPv4=\"10.0.0.1\" /></e><e><l3net /></e><e><l3net /></e></elements>"
                             "<connectors><c><obj1 id=\"0\" /><obj2 id=\"1\" /><l3int name=\"e\"><ipv4 "
                             "value=\"10.0.0.1/24\" /></l3int></c><c><obj1 id=\"0\" /><obj2 id=\"2\" /><l3int "
                             "name=\"e\"><ipv4 value=\"10.0.1.1/24\" /></l3int></c></connectors>"),
                         out, error))
      << error;
  // One character of ElementNameSize is left for the terminating null, so the name keeps at most
  // ElementNameSize - 1 characters.
  EXPECT_EQ(std::string(usedElement(*out.diagram, 0)->name), name.substr(0, ElementNameSize - 1));
  // The second connector takes the interface from the first, which is left without one.
  L3Device* device = elementL3Device(*out.diagram, 0);
  // One interface and not two: within a device the name identifies it, so the second "e" is found
  // again and not created.
  ASSERT_EQ(device->interfaces.size(), 1u);
  EXPECT_FALSE(liveConnector(*out.diagram, 0)->l3Interface);
  L3Interface* iface = liveConnector(*out.diagram, 1)->l3Interface.get();
  ASSERT_TRUE(iface);
  // The interface follows its new connector and now belongs to the network of element 2, no longer
  // to that of element 1.
  EXPECT_EQ(iface->network, elementL3Network(*out.diagram, 2));
  EXPECT_EQ(iface->ipv4.size(), 2u);
  std::string why;
  // Taking an interface from one connector to another changes links on both connectors, the device
  // and the networks, so the invariants are checked once more at the end.
  EXPECT_TRUE(checkDiagramInvariants(*out.diagram, &why)) << why;
}

}  // namespace
