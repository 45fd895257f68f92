// Find: names, data-field values and layer-3 addresses are matched as typed, ignoring case, each
// element once, with the text that matched shown beside its name.
#include "find/find_index.h"

#include "model/diagram_elements.h"
#include "model/l3.h"
#include "tests/model/diagram_fixture.h"

namespace topo {
namespace {

using namespace topo::testing;

const Rgb kGrey{128, 128, 128};

class FindIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 0: a router with addresses; 1: a switch (cube: data "Location: rack 4", "Ports: 24");
    // 2: a network with prefixes; 3: a deleted element; 4: an element named like router 0's
    // interface address, to show one element is listed once even when several texts match.
    for (int i = 0; i < 5; ++i)
      ASSERT_EQ(addElement(d, V(float(i) * 4, 1, 0), V(), V(1, 1, 1), kGrey, i == 1 ? kCube : kBox, &meshes), i);
    ASSERT_TRUE(setElementName(d, 0, "Core-Router-7"));
    ASSERT_TRUE(setElementName(d, 1, "access switch"));
    ASSERT_TRUE(setElementName(d, 2, "LAN 10.20"));
    ASSERT_TRUE(setElementName(d, 3, "router gone"));
    ASSERT_TRUE(setElementName(d, 4, "ROUTER 10.9.8.7 notes"));
    ASSERT_TRUE(setElementL3Kind(d, 0, L3KindDevice));
    L3Device& dev = *elementL3Device(d, 0);
    dev.mgmtIPv4 = {192, 0, 2, 17};
    dev.loopbackIPv4 = {10, 255, 0, 7};
    const int i = addInterface(dev, "ge-0/0/1", 3);
    ASSERT_GE(i, 0);
    ASSERT_TRUE(addIPv4(*dev.interfaces[size_t(i)], IPv4Bytes{10, 9, 8, 7}, 30));
    ASSERT_TRUE(setElementL3Kind(d, 2, L3KindNetwork));
    elementL3Network(d, 2)->ipv4Prefixes.push_back({IPv4Bytes{10, 20, 0, 0}, 16});
    ASSERT_TRUE(deleteElement(d, 3));
    index.build(d);
  }
  std::vector<int32_t> slots(const std::string& q, size_t limit = 50) {
    std::vector<int32_t> out;
    for (const FindMatch& m : index.search(q, limit)) out.push_back(m.slot);
    return out;
  }
  TestCatalog meshes;
  Diagram d;
  FindIndex index;
};

TEST_F(FindIndexTest, MatchesNamesDataAndAddressesIgnoringCase) {
  struct Case { const char* query; std::vector<int32_t> slots; };
  const Case cases[] = {
      {"router", {0, 4}},          // names, any case; the deleted element is not found
      {"CORE-r", {0}},
      {"rack 4", {1}},             // a text data field
      {"ports: 24", {1}},          // an integer field, with its label
      {"192.0.2.17", {0}},         // management address
      {"10.255.0.7", {0}},         // loopback
      {"ge-0/0/1", {0}},           // interface name with its address
      {"10.9.8.7/30", {0}},        // interface address with prefix
      {"10.20.0.0/16", {2}},       // network prefix
      {"10.", {0, 2, 4}},          // several kinds at once, in slot order, each once
      {"  switch ", {1}},          // blanks around the query are ignored
      {"", {}},
      {"   ", {}},
      {"no such thing", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(slots(c.query), c.slots) << "query \"" << c.query << "\"";
}

TEST_F(FindIndexTest, ShowsTheNameAndTheFirstTextThatMatched) {
  const std::vector<FindMatch> m = index.search("10.9.8.7", 50);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].slot, 0);
  EXPECT_EQ(m[0].name, "Core-Router-7");
  EXPECT_EQ(m[0].where, FindInAddress);
  EXPECT_EQ(m[0].matched, "ge-0/0/1 10.9.8.7/30");
  // Element 4 matches by its name and by nothing else; the name is tried first.
  EXPECT_EQ(m[1].slot, 4);
  EXPECT_EQ(m[1].where, FindInName);
  EXPECT_EQ(m[1].matched, "ROUTER 10.9.8.7 notes");
  const std::vector<FindMatch> data = index.search("RACK", 50);
  ASSERT_EQ(data.size(), 1u);
  EXPECT_EQ(data[0].where, FindInData);
  EXPECT_EQ(data[0].matched, "Location: rack 4");
  EXPECT_EQ(data[0].name, "access switch");
}

TEST_F(FindIndexTest, LimitCutsTheListAndRebuildFollowsTheDiagram) {
  EXPECT_EQ(slots("10.", 2), (std::vector<int32_t>{0, 2}));
  EXPECT_TRUE(slots("10.", 0).empty());
  // Renaming is seen only after a rebuild: the index is a snapshot taken when Find opens.
  ASSERT_TRUE(setElementName(d, 1, "edge router"));
  EXPECT_EQ(slots("router"), (std::vector<int32_t>{0, 4}));
  index.build(d);
  EXPECT_EQ(slots("router"), (std::vector<int32_t>{0, 1, 4}));
  Diagram empty;
  index.build(empty);
  EXPECT_TRUE(slots("router").empty());
}

}  // namespace
}  // namespace topo
