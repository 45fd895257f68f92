// Layer-3 data end to end in the real program under the test's X server, through mouse and key
// events only: two elements become an L3 device and an L3 network in their properties windows,
// a connector between them becomes an L3 interface, the interface gets addresses, OSPF and
// IS-IS settings, the device its management address, community, routing, BGP and a BGP peer.
// After every step the diagram is saved through "Save As..."; the saved files are read back in
// this process with the program's own reader and compared field by field. Undo of every step
// gives back the file from before it, redo the file from after it, and opening the last file
// brings everything back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "files/diagram_file.h"
#include "model/diagram.h"
#include "model/diagram_connectors.h"
#include "model/diagram_elements.h"
#include "model/l3.h"
#include "program_driver.h"
#include "program_steps.h"
#include "tests/history/diagram_snapshot.h"

using namespace drive;
using topo::testing::DiagramSnapshot;

namespace {

constexpr int kTitleBar = 15;
// The "File" menu: item j spans y 20 + 22j to 42 + 22j.
constexpr int kFileMenuX = 40, kMenuBarY = 10, kMenuItemX = 100;
int menuItemY(int item) { return 20 + 22 * item + 11; }
constexpr int kOpenDiagramItem = 1, kSaveAsItem = 6;
// The chooser's accept button; the toolbar's Undo and Redo.
constexpr int kChooserAcceptX = 162 + 635, kChooserAcceptY = 100 + 15 + 359;
constexpr int kUndoX = 233, kRedoX = 257, kToolbarY = 33;
// Engine key codes.
constexpr int kKeyBack = 0x08, kKeyEnd = 0x23;
constexpr uint32_t kElement = 0x01000000u, kSegment = 0x02000000u;  // segment 0 of a connector
// The message window's OK.
constexpr int kMessageOkX = 200 + 300, kMessageOkY = 140 + kTitleBar + 75;

bool isSegmentOf(long code, int connector) {
  return code >= 0 && (uint32_t(code) >> 24) == 0x02 && !(uint32_t(code) & 0x00800000u) &&
         (uint32_t(code) & 0xFFFFu) == uint32_t(connector);
}

// A diagram read from a saved file with the program's reader.
struct Loaded {
  topo::Diagram diagram;
  bool ok = false;
  std::string status;
};

std::unique_ptr<Loaded> load(const std::string& path) {
  auto l = std::make_unique<Loaded>();
  l->ok = topo::loadDiagram(l->diagram, path, topo::DiagramFileContext{});
  l->status = l->diagram.loadStatus;
  return l;
}

// The document: every stored field but the selection, which clicks change without a record.
DiagramSnapshot documentOf(const topo::Diagram& d) {
  DiagramSnapshot s = topo::testing::snapshotOf(d);
  for (auto& e : s.elements) e.second.selected = 0;
  for (auto& c : s.connectors) {
    c.second.selected = 0;
    for (int& p : c.second.pointSelected) p = 0;
  }
  return s;
}

std::string ipv4Text(const topo::IPv4Bytes& a) {
  return std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." + std::to_string(a[3]);
}

class L3Program : public ::testing::Test {
 protected:
  L3Program() : folder_(makeTempFolder("l3")), p(makeTempFolder("home"), {}) {}

  // Smaller than the default window, so the software renderer draws faster; every window used here
  // (up to x 862, y 545) still fits.
  void start() { ASSERT_TRUE(startNetworkDiagram(p, 880, 560)); }

  int history() {
    std::smatch m;
    const std::string r = records(p);
    if (std::regex_search(r, m, std::regex(" history=(\\d+)/(\\d+)"))) return std::stoi(m[1]);
    return -1;
  }

  void fileMenu(int item) {
    clickAt(p, kFileMenuX, kMenuBarY);
    nextFrame(p);
    clickAt(p, kMenuItemX, menuItemY(item));
  }

  // "Save As..." (or "Open Diagram...") of `name` in the test's folder, through the chooser.
  void throughChooser(int item, int modal, const std::string& name) {
    fileMenu(item);
    ASSERT_TRUE(p.waitState("modal", modal));
    typeText(p, folder_ + "/" + name);
    nextFrame(p);
    clickAt(p, kChooserAcceptX, kChooserAcceptY);
    ASSERT_TRUE(p.waitState("modal", 0)) << p.ask("chooser", "@chooser");
  }
  std::string save(const std::string& name) {
    throughChooser(kSaveAsItem, 7, name);

    return folder_ + "/" + name;
  }

  // A window's content point (the window's left and top as it is built).
  void clickIn(int left, int top, int x, int y) { clickAt(p, left + x, top + kTitleBar + y); }
  // Clicks into an edit box and types `text` over what it held.
  void typeIn(int left, int top, int x, int y, const std::string& text) {
    clickIn(left, top, x, y);
    pressKey(p, kKeyEnd, 0);
    for (int i = 0; i < 40; ++i) pressKey(p, kKeyBack, 0);
    typeText(p, text);
    nextFrame(p);
  }

  // Right click at a point: the object's menu opens one pixel left of and above it. Returns
  // the point where item `row` was clicked.
  ScreenPoint menuItem(ScreenPoint at, int row) {
    const std::string xy = std::to_string(at.x) + " " + std::to_string(at.y);
    p.send("mouse move " + xy);
    p.send("mouse rdown " + xy);
    p.send("mouse rup " + xy);
    nextFrame(p);
    ScreenPoint item{true, at.x + 40, at.y - 1 + 24 + 16 * row};
    clickAt(p, item.x, item.y);
    nextFrame(p);
    return item;
  }
  // Row `row` of the further list opened by a click at `from` (69 left of it, 10 above).
  void furtherItem(ScreenPoint from, int row) {
    clickAt(p, from.x - 69 + 100, from.y - 10 + 24 + 16 * row);
    nextFrame(p);
  }

  ScreenPoint body(int slot) {
    ScreenPoint b = aim(p, kElement | uint32_t(slot), where(p, "body " + std::to_string(slot)));
    EXPECT_TRUE(b.found) << "element " << slot;
    return b;
  }
  // A point where a click picks the connector's first segment, near its middle (an element in
  // front may hide the middle itself).
  ScreenPoint segment(int connector) {
    ScreenPoint s = aim(p, kSegment | uint32_t(connector), where(p, "segment " + std::to_string(connector) + " 0"));
    EXPECT_TRUE(s.found) << "connector " << connector;
    EXPECT_TRUE(isSegmentOf(pickAt(p, s.x, s.y), connector));
    return s;
  }

  // The element's properties window at (300, 100): name, device type row, OK.
  void elementProperties(int slot, const std::string& name, int typeRow) {
    menuItem(body(slot), 0);  // "Properties"
    typeIn(300, 100, 250, 17, name);
    clickIn(300, 100, 205, 55 + 15 * typeRow + 7);
    clickIn(300, 100, 65, 360);  // OK
    nextFrame(p);
  }
  // The connector's "Conn. Properties" at (400, 150): "L3 Interface", OK.
  void makeInterface(int connector) {
    menuItem(segment(connector), 0);  // "Open Properties"
    clickIn(400, 150, 35, 25 + 15 + 7);
    clickIn(400, 150, 40, 120);
    nextFrame(p);
  }
  // An item of the connector's "L3 Options" list.
  void interfaceWindow(int connector, int row) { furtherItem(menuItem(segment(connector), 2), row); }
  // An item of the device's "L3 Dev. Options" list.
  void deviceWindow(int slot, int row) { furtherItem(menuItem(body(slot), 3), row); }

  struct Step {
    std::string what, file;
    int history;
  };
  // Saves after a step that must have recorded at least one change.
  void stepDone(const std::string& what) {
    nextFrame(p);
    const int h = history();
    ASSERT_GT(h, steps_.empty() ? -1 : steps_.back().history) << what << " recorded no change";
    const std::string file = save("s" + std::to_string(steps_.size()) + ".t2d");
    if (HasFatalFailure()) return;
    steps_.push_back({what, file, h});
  }

  std::string folder_;
  ProgramDriver p;
  std::vector<Step> steps_;
};

TEST_F(L3Program, LayerThreeDataIsEnteredSavedUndoneRedoneAndOpenedAgain) {
  start();
  if (HasFatalFailure()) return;
  placeFromPanel(p, 30, 115, 400, 420);
  placeFromPanel(p, 78, 115, 680, 400);
  ASSERT_TRUE(p.waitState("elements", 2));
  stepDone("placed");
  ASSERT_FALSE(HasFatalFailure());

  elementProperties(0, "r1", 2);  // "L3 Device"
  stepDone("device");
  ASSERT_FALSE(HasFatalFailure());
  elementProperties(1, "lan", 1);  // "L3 Network"
  stepDone("network");
  ASSERT_FALSE(HasFatalFailure());

  clickAt(p, 89, 33);  // the connector tool ("Line")
  ASSERT_TRUE(p.waitState("interaction", 1));
  {
    ScreenPoint a = body(0), b = body(1);
    dragTo(p, a.x, a.y, b.x, b.y);
  }
  ASSERT_TRUE(p.waitState("connectors", 1));
  ASSERT_TRUE(p.waitState("interaction", 0));
  stepDone("connector");
  ASSERT_FALSE(HasFatalFailure());

  makeInterface(0);
  stepDone("interface");
  ASSERT_FALSE(HasFatalFailure());

  // "L3 Data": the interface data window at (300, 120).
  interfaceWindow(0, 0);
  // A picture with the window open, to see where the clicks land.
  if (const char* shots = std::getenv("TOPO_L3_SHOT")) {
    EXPECT_NE(p.ask(std::string("shot ") + shots, "@shot").find("ok"), std::string::npos);
  }
  typeIn(300, 120, 200, 152, "10.1.2.3/24");
  clickIn(300, 120, 360, 152);  // ADD
  typeIn(300, 120, 200, 177, "2001:db8::3");
  clickIn(300, 120, 360, 177);  // ADD
  clickIn(300, 120, 40, 265);   // OK
  stepDone("addresses");
  ASSERT_FALSE(HasFatalFailure());

  // "OSPF Data" at (420, 130): enabled, area 0.0.0.5, "Total Stub".
  interfaceWindow(0, 3);
  clickIn(420, 130, 15, 10);
  typeIn(420, 130, 170, 37, "0.0.0.5");
  clickIn(420, 130, 105, 150 + 2 * 15 + 7);
  clickIn(420, 130, 40, 240);  // OK
  stepDone("ospf");
  ASSERT_FALSE(HasFatalFailure());

  // "ISIS Data" at (440, 140): level 2 only.
  interfaceWindow(0, 5);
  clickIn(440, 140, 15, 50);
  clickIn(440, 140, 40, 190);  // OK
  stepDone("isis");
  ASSERT_FALSE(HasFatalFailure());

  // "MGMT, Loopback & SNMP" at (350, 150): the management address and community.
  deviceWindow(0, 0);
  typeIn(350, 150, 215, 16, "192.0.2.10");
  typeIn(350, 150, 215, 121, "topo-ro");
  clickIn(350, 150, 80, 160);  // OK
  stepDone("mgmt");
  ASSERT_FALSE(HasFatalFailure());

  // "Routing Protocols" at (270, 80): enabled, BGP enabled, AS 1.65001.
  deviceWindow(0, 2);
  clickIn(270, 80, 15, 15);
  clickIn(270, 80, 255, 185);
  typeIn(270, 80, 355, 208, "1");
  typeIn(270, 80, 428, 208, "65001");
  clickIn(270, 80, 160, 300);  // OK
  stepDone("routing");
  ASSERT_FALSE(HasFatalFailure());

  // "Edit Peers" in the routing window opens "BGP Peers of r1" at (300, 130): a new IPv4 peer,
  // its address, Apply; CANCEL closes both windows.
  deviceWindow(0, 2);
  clickIn(270, 80, 357, 245);
  nextFrame(p);
  clickIn(300, 130, 56, 190);  // NEW IPv4 Peer
  nextFrame(p);
  typeIn(300, 130, 380, 30, "192.0.2.2");
  clickIn(300, 130, 240, 330);  // Apply
  nextFrame(p);
  clickIn(300, 130, 320, 330);  // CANCEL
  nextFrame(p);
  clickIn(270, 80, 320, 300);  // the routing window's CANCEL
  stepDone("peer");
  ASSERT_FALSE(HasFatalFailure());

  // ---- the records of the last file ----
  auto last = load(steps_.back().file);
  ASSERT_TRUE(last->ok) << last->status;
  {
    const topo::Diagram& d = last->diagram;
    const topo::Element* dev = topo::usedElement(d, 0);
    const topo::Element* net = topo::usedElement(d, 1);
    const topo::Connector* con = topo::liveConnector(d, 0);
    ASSERT_TRUE(dev && net && con);
    EXPECT_STREQ(dev->name, "r1");
    EXPECT_STREQ(net->name, "lan");
    ASSERT_EQ(dev->l3Kind, topo::L3KindDevice);
    ASSERT_EQ(net->l3Kind, topo::L3KindNetwork);
    ASSERT_TRUE(dev->l3Device && net->l3Network);
    const topo::L3Device& device = *dev->l3Device;
    EXPECT_EQ(device.name, "r1") << "the device takes the element's name";
    EXPECT_EQ(device.mgmtIsIPv4, 1);
    EXPECT_EQ(ipv4Text(device.mgmtIPv4), "192.0.2.10");
    EXPECT_EQ(device.community, "topo-ro");
    EXPECT_EQ(device.routing.enabled, 1);
    EXPECT_EQ(device.routing.bgp.enabled, 1);
    EXPECT_EQ(device.routing.bgp.asNumber, (1 << 16) | 65001);
    ASSERT_EQ(device.routing.bgp.peers.size(), 1u);
    EXPECT_EQ(device.routing.bgp.peers[0].isIPv4, 1);
    EXPECT_EQ(ipv4Text(device.routing.bgp.peers[0].peerIPv4), "192.0.2.2");
    const topo::L3Network& network = *net->l3Network;
    ASSERT_EQ(network.ipv4Prefixes.size(), 1u);
    EXPECT_EQ(ipv4Text(network.ipv4Prefixes[0].address), "10.1.2.0");
    EXPECT_EQ(network.ipv4Prefixes[0].prefix, 24);
    ASSERT_EQ(network.ipv6Prefixes.size(), 1u);
    EXPECT_EQ(network.ipv6Prefixes[0].prefix, 64);
    ASSERT_TRUE(con->l3Interface);
    const topo::L3Interface& i = *con->l3Interface.get();
    EXPECT_EQ(i.device, &device);
    EXPECT_EQ(i.network, &network);
    ASSERT_EQ(i.ipv4.size(), 1u);
    EXPECT_EQ(ipv4Text(i.ipv4[0].address), "10.1.2.3");
    EXPECT_EQ(i.ipv4[0].prefix, 24);
    ASSERT_EQ(i.ipv6.size(), 1u);
    EXPECT_EQ(i.ipv6[0].address,
              (topo::IPv6Bytes{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3}));
    EXPECT_EQ(i.ipv6[0].prefix, 64);
    EXPECT_EQ(i.ospf.enabled, 1);
    EXPECT_EQ(ipv4Text(i.ospf.area), "0.0.0.5");
    EXPECT_EQ(i.ospf.stub, 1);
    EXPECT_EQ(i.ospf.totalStub, 1);
    EXPECT_EQ(i.ospf.nssa, 0);
    EXPECT_EQ(i.isis.enabled, 1);
    EXPECT_EQ(i.isis.level1, 0);
    EXPECT_EQ(i.isis.level2, 1);
  }

  // Each step's file differs from the one before it (the step reached the records).
  std::vector<DiagramSnapshot> after;
  for (const Step& s : steps_) {
    auto l = load(s.file);
    ASSERT_TRUE(l->ok) << s.what << ": " << l->status;
    after.push_back(documentOf(l->diagram));
  }
  for (size_t k = 1; k < after.size(); ++k)
    EXPECT_NE(topo::testing::diffSnapshots(after[k - 1], after[k]), "") << steps_[k].what;

  // ---- undo step by step with the toolbar: each gives back the file from before the step ----
  for (size_t k = steps_.size() - 1; k >= 1; --k) {
    SCOPED_TRACE("undo " + steps_[k].what);
    for (int n = steps_[k].history - steps_[k - 1].history; n > 0; --n) clickAt(p, kUndoX, kToolbarY);
    nextFrame(p);
    ASSERT_EQ(history(), steps_[k - 1].history);
    auto l = load(save("u" + std::to_string(k - 1) + ".t2d"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(l->ok) << l->status;
    EXPECT_EQ(topo::testing::diffSnapshots(after[k - 1], documentOf(l->diagram)), "");
  }
  // ---- redo them all: each gives back the file from after the step ----
  for (size_t k = 1; k < steps_.size(); ++k) {
    SCOPED_TRACE("redo " + steps_[k].what);
    for (int n = steps_[k].history - steps_[k - 1].history; n > 0; --n) clickAt(p, kRedoX, kToolbarY);
    nextFrame(p);
    ASSERT_EQ(history(), steps_[k].history);
    auto l = load(save("r" + std::to_string(k) + ".t2d"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(l->ok) << l->status;
    EXPECT_EQ(topo::testing::diffSnapshots(after[k], documentOf(l->diagram)), "");
  }

  // ---- "Open Diagram..." of the last step's file, saved again: the same records ----
  throughChooser(kOpenDiagramItem, 5, "s" + std::to_string(steps_.size() - 1) + ".t2d");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(history(), 0);
  {
    auto l = load(save("opened.t2d"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(l->ok) << l->status;
    EXPECT_EQ(topo::testing::diffSnapshots(after.back(), documentOf(l->diagram)), "");
  }

  // ---- a connector between two devices is refused as an interface ----
  clickAt(p, 50, 78);  // opening closed the mesh panel's group
  nextFrame(p);
  placeFromPanel(p, 125, 115, 560, 300);
  ASSERT_TRUE(p.waitState("elements", 3));
  elementProperties(2, "r2", 2);
  clickAt(p, 89, 33);
  ASSERT_TRUE(p.waitState("interaction", 1));
  {
    ScreenPoint a = body(0), b = body(2);
    dragTo(p, a.x, a.y, b.x, b.y);
  }
  ASSERT_TRUE(p.waitState("connectors", 2));
  ASSERT_TRUE(p.waitState("interaction", 0));
  const int before = history();
  makeInterface(1);
  ASSERT_TRUE(p.waitState("modal", 8)) << "\"Both ends have to be L3 device and L3 Network\"";
  if (const char* shots = std::getenv("TOPO_L3_MESSAGE_SHOT")) {
    EXPECT_NE(p.ask(std::string("shot ") + shots, "@shot").find("ok"), std::string::npos);
  }
  clickAt(p, kMessageOkX, kMessageOkY);
  ASSERT_TRUE(p.waitState("modal", 0));
  EXPECT_EQ(history(), before) << "the refusal records nothing";
  // The properties window stays open after the refusal; CANCEL closes it.
  clickIn(400, 150, 180, 120);
  nextFrame(p);
  auto refused = load(save("refused.t2d"));
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(refused->ok) << refused->status;
  const topo::Connector* c1 = topo::liveConnector(refused->diagram, 1);
  ASSERT_NE(c1, nullptr);
  EXPECT_FALSE(c1->l3Interface) << "no interface between two devices";
  const topo::Element* r2 = topo::usedElement(refused->diagram, 2);
  ASSERT_NE(r2, nullptr);
  EXPECT_EQ(r2->l3Kind, topo::L3KindDevice);
  ASSERT_TRUE(r2->l3Device);
  EXPECT_TRUE(r2->l3Device->interfaces.empty());
  EXPECT_EQ(refused->diagram.elementSlots[0]->l3Device->interfaces.size(), 1u);
}

}  // namespace
