// Autodiscovery in the real program under the test's X server, driven by mouse and key events
// as a user drives it: the "AutoDiscovery" form and its messages, a run that is already there,
// CANCEL; and, on the network of namespaces that tests/discovery/netns_topology.sh builds, a
// run from the seed router followed in "Discovery Status", its devices and networks in
// "AutoDiscovered Data", CREATE drawing them (the gravity layout runs its ten seconds), the
// diagram saved and opened again with its layer-3 records, and "SNMP Scan Device" on the seed router
// merging the one device it finds. Pictures of the steps are kept in the test's folder (and
// copied to $TOPO_PICTURES_DIR when that is set).
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "program_driver.h"
#include "program_steps.h"
#include "tests/discovery/netns_network.h"
#include "tests/net/silent_agent.h"

using namespace drive;

namespace {

constexpr int kWidth = 960, kHeight = 640;
constexpr uint32_t kElement = 0x01000000u;

// Menus: "File" first, "Actions" fourth on the bar; item j spans y 20 + 22j to 42 + 22j.
constexpr int kMenuBarY = 10, kFileMenuX = 40, kFileItemX = 100;
constexpr int kActionsMenuX = 90 * 3 + 40, kActionsItemX = 90 * 3 + 100;
int menuItemY(int item) { return 20 + 22 * item + 11; }
constexpr int kNewDiagramItem = 0, kOpenDiagramItem = 1, kSaveAsItem = 6;
constexpr int kAutodiscoveryItem = 0, kPreferencesItem = 1;
constexpr int kViewMenuX = 90 + 40, kViewItemX = 90 + 100, kPredefinedCamerasItem = 1;

// Window ids and the screen centres of the widgets a user clicks (windows at their first place;
// contents start 15 pixels below a window's top).
constexpr int kFormId = 120, kStatusId = 121, kResultsId = 122, kPreferencesId = 125;
constexpr int kSeedX = 300 + 90, kSeedY = 150 + 15 + 34;
constexpr int kCommunitiesEndX = 300 + 165, kCommunitiesLine1Y = 150 + 15 + 70;
constexpr int kStartX = 300 + 270, kStartY = 150 + 15 + 160;
constexpr int kFormCloseX = 660 - 7, kFormCloseY = 150 + 7;
constexpr int kCancelX = 300 + 190, kCancelY = 370 + 15 + 49;
constexpr int kMessageButtonX = 200 + 300, kMessageButtonY = 140 + 15 + 75;
constexpr int kCreateX = 50 + 295, kCreateY = 60 + 15 + 406;
// The file chooser's buttons.
constexpr int kChooserAcceptX = 162 + 635, kChooserAcceptY = 100 + 15 + 359;

constexpr int kKeyBackspace = 0x08, kKeyReturn = 0x0D, kKeyEnd = 0x23;

// The quoted texts of a control answer's field, in order (`field` like " 10:list=").
std::vector<std::string> quotedAfter(const std::string& line, const std::string& field) {
  std::vector<std::string> out;
  size_t at = line.find(field);
  if (at == std::string::npos) return out;
  at += field.size();
  while (at < line.size() && line[at] != ' ') {
    if (line[at] != '"') {
      ++at;
      continue;
    }
    std::string text;
    for (++at; at < line.size() && line[at] != '"'; ++at) {
      if (line[at] == '\\' && at + 1 < line.size()) ++at;
      text += line[at];
    }
    ++at;
    out.push_back(text);
  }
  return out;
}

class DiscoveryProgram : public ::testing::Test {
 protected:
  DiscoveryProgram() : home_(makeTempFolder("discovery-program")), p(home_, {}) {}

  void start() { ASSERT_TRUE(startNetworkDiagram(p, kWidth, kHeight)); }

  std::string window(int id) { return p.ask("window " + std::to_string(id), "@window"); }
  bool shown(int id) { return window(id).find("@window shown=1") == 0; }
  std::string label(int id, int widget) {
    auto texts = quotedAfter(window(id), " " + std::to_string(widget) + ":label=");
    return texts.empty() ? "<none>" : texts[0];
  }
  std::string message() { return p.ask("message", "@message"); }

  void menu(int menuX, int itemX, int item) {
    clickAt(p, menuX, kMenuBarY);
    nextFrame(p);
    clickAt(p, itemX, menuItemY(item));
    nextFrame(p);
  }
  void openForm() {
    menu(kActionsMenuX, kActionsItemX, kAutodiscoveryItem);
    ASSERT_TRUE(shown(kFormId)) << window(kFormId);
  }
  // Clicks the seed box, empties it and types the text.
  void typeSeed(const std::string& seed) {
    clickAt(p, kSeedX, kSeedY);
    pressKey(p, kKeyEnd, 0);
    for (int i = 0; i < 20; ++i) pressKey(p, kKeyBackspace, kKeyBackspace);
    typeText(p, seed);
  }
  // Clicks behind the first line of the communities (the form holds one line) and replaces it
  // with the given lines.
  void typeCommunities(const std::vector<std::string>& lines) {
    clickAt(p, kCommunitiesEndX, kCommunitiesLine1Y);
    for (int i = 0; i < 20; ++i) pressKey(p, kKeyBackspace, kKeyBackspace);
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i) pressKey(p, kKeyReturn, '\r');
      typeText(p, lines[i]);
    }
    nextFrame(p);
  }
  // START and the form error it answers with; the box is closed again with its button.
  void expectFormError(const std::string& text, const std::string& picture = "") {
    clickAt(p, kStartX, kStartY);
    ASSERT_TRUE(p.waitState("modal", 8)) << message();
    const std::string m = message();
    EXPECT_NE(m.find("title=\"SNMP DISCOVERY FORM ERROR\""), std::string::npos) << m;
    EXPECT_NE(m.find("lines=\"" + text + "\""), std::string::npos) << m;
    if (!picture.empty()) shot(picture);
    clickAt(p, kMessageButtonX, kMessageButtonY);  // "CLOSE"
    ASSERT_TRUE(p.waitState("modal", 0));
  }
  void shot(const std::string& name) {
    std::this_thread::sleep_for(std::chrono::milliseconds(700));  // windows fade in over 600 ms
    nextFrame(p);
    const std::string path = home_ + "/" + name;
    ASSERT_NE(p.ask("shot " + path, "@shot").find("ok"), std::string::npos);
    if (const char* keep = std::getenv("TOPO_PICTURES_DIR")) {
      std::error_code ignored;
      std::filesystem::copy_file(path, std::string(keep) + "/" + name,
                                 std::filesystem::copy_options::overwrite_existing, ignored);
    }
  }
  // Polls the window until its label `widget` reads `text` (at most timeoutMs).
  bool waitLabel(int id, int widget, const std::string& text, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
      if (label(id, widget) == text) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  bool waitShown(int id, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
      if (shown(id)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
  }
  void quit() {
    p.send("close");
    ASSERT_TRUE(p.waitState("modal", 12));
    clickAt(p, 540, 212);  // the "Quit" window's OK
    EXPECT_EQ(p.waitExit(), 0);
  }

  std::string home_;
  ProgramDriver p;
};

TEST_F(DiscoveryProgram, FormErrorsARunAlreadyThereAndCancel) {
  // The run this test starts asks 127.0.0.2, whose SNMP port the test holds without answering.
  SilentAgent agent(0x7F000002, 161);
  if (!agent.ok()) GTEST_SKIP() << "UDP port 161 of 127.0.0.2 cannot be bound here";
  start();
  openForm();
  EXPECT_EQ(quotedAfter(window(kFormId), " 10:edit="), std::vector<std::string>{"127.0.0.1"});
  shot("form.png");

  typeSeed("198.18.0");
  expectFormError("There is an error in the init device field", "form_error.png");
  typeSeed("127.0.0.2");
  typeCommunities({});
  expectFormError("There is an error in communities field");
  // Five communities that nobody answers: 10 s of time-outs, time enough to look at the run.
  typeCommunities({"tl-1", "tl-2", "tl-3", "tl-4", "tl-5"});
  EXPECT_NE(window(kFormId).find(" 11:area=\"tl-1\\x0Dtl-2\\x0Dtl-3\\x0Dtl-4\\x0Dtl-5\""), std::string::npos)
      << window(kFormId);

  // START: "Discovery Status" opens over the form and follows the run.
  clickAt(p, kStartX, kStartY);
  nextFrame(p);
  ASSERT_TRUE(shown(kStatusId)) << message();
  EXPECT_EQ(p.state("modal"), 0);
  ASSERT_TRUE(waitLabel(kStatusId, 10, "Scanning device 127.0.0.2.", 3000)) << window(kStatusId);
  shot("status_running.png");
  EXPECT_EQ(p.state("sleep"), 0) << "a running discovery keeps the loop awake";

  // A second START while it runs is answered (the status window sits below the form).
  expectFormError("Autodiscovery already running. Please Wait.");

  // CANCEL waits for the worker to finish the device in hand (its communities' time-outs) and
  // says so in the status line.
  clickAt(p, kCancelX, kCancelY);
  ASSERT_TRUE(waitLabel(kStatusId, 10, "AutoDiscovery Cancelled", 20000)) << window(kStatusId);
  shot("status_cancelled.png");
  EXPECT_TRUE(shown(kStatusId));
  EXPECT_EQ(p.state("modal"), 0);

  // "Actions" > "Autodiscovery Preferences": the limits and the five lists.
  menu(kActionsMenuX, kActionsItemX, kPreferencesItem);
  const std::string prefs = window(kPreferencesId);
  EXPECT_EQ(prefs.find("@window shown=1"), 0u) << prefs;
  EXPECT_EQ(quotedAfter(prefs, " 24:list="), (std::vector<std::string>{"0.0.0.0/0"})) << prefs;
  shot("preferences.png");
  clickAt(p, 870 - 7, 60 + 7);  // its close box
  nextFrame(p);
  EXPECT_FALSE(shown(kPreferencesId));

  // A new diagram ends a run that is still going: afterwards "SNMP Autodiscovery" finds none.
  ASSERT_TRUE(shown(kFormId));
  clickAt(p, kStartX, kStartY);
  nextFrame(p);
  ASSERT_TRUE(waitLabel(kStatusId, 10, "Scanning device 127.0.0.2.", 3000)) << window(kStatusId);
  menu(kFileMenuX, kFileItemX, kNewDiagramItem);
  ASSERT_TRUE(p.waitState("modal", 4));
  clickAt(p, 300, 285);
  ASSERT_TRUE(p.waitState("modal", 0));
  EXPECT_FALSE(shown(kStatusId));
  menu(kActionsMenuX, kActionsItemX, kAutodiscoveryItem);
  EXPECT_TRUE(shown(kFormId));
  EXPECT_FALSE(shown(kStatusId));
  quit();
}

TEST_F(DiscoveryProgram, DiscoversTheTestNetworkDrawsItSavesItAndMergesOneDevice) {
  const std::string why = topo::netns::whyNoNamespaces();
  if (!why.empty()) GTEST_SKIP() << why;
  topo::netns::TestNetwork network;
  const std::string failed = network.up();
  ASSERT_TRUE(failed.empty()) << failed;

  start();
  openForm();
  typeSeed(topo::netns::kSeed);
  typeCommunities({"public", "private"});
  shot("form_filled.png");
  clickAt(p, kStartX, kStartY);
  nextFrame(p);
  ASSERT_TRUE(shown(kStatusId)) << message();
  shot("status_start.png");
  clickAt(p, kFormCloseX, kFormCloseY);  // the form is done with; the status window stays
  nextFrame(p);
  EXPECT_FALSE(shown(kFormId));
  EXPECT_TRUE(shown(kStatusId));

  // The run ends on its own: the status window gives way to the results.
  ASSERT_TRUE(waitShown(kResultsId, 90000)) << window(kStatusId) << "\n" << message();
  EXPECT_FALSE(shown(kStatusId));
  shot("results.png");
  const std::string results = window(kResultsId);
  const std::vector<std::string> devices = quotedAfter(results, " 10:list=");
  const std::vector<std::string> networks = quotedAfter(results, " 13:list=");
  EXPECT_EQ(std::set<std::string>(devices.begin(), devices.end()),
            (std::set<std::string>{"r1", "r2", "r3", "r4", "198.18.0.1", "198.18.1.10"}))
      << results;
  EXPECT_EQ(std::set<std::string>(networks.begin(), networks.end()),
            (std::set<std::string>{"198.18.0.0/30", "198.18.1.0/24", "198.18.2.0/29", "198.18.2.8/30"}))
      << results;

  // CREATE: six devices, four networks and one connector per interface, after ten seconds of
  // gravity during which the program draws its own frames.
  clickAt(p, kCreateX, kCreateY);
  std::this_thread::sleep_for(std::chrono::milliseconds(3000));
  // Input during those seconds is not handled: "Actions" > "Autodiscovery Preferences" clicked
  // from outside the program (its control channel waits for the layout) opens nothing.
  const std::string clicks = "xdotool mousemove " + std::to_string(kActionsMenuX) + " " + std::to_string(kMenuBarY) +
                             " click 1 sleep 0.3 mousemove " + std::to_string(kActionsItemX) + " " +
                             std::to_string(menuItemY(kPreferencesItem)) + " click 1";
  EXPECT_EQ(std::system(clicks.c_str()), 0);
  const std::string during = home_ + "/gravity_running.png";
  EXPECT_EQ(std::system(("xwd -root -silent | convert xwd:- " + during).c_str()), 0);
  if (const char* keep = std::getenv("TOPO_PICTURES_DIR")) {
    std::error_code ignored;
    std::filesystem::copy_file(during, std::string(keep) + "/gravity_running.png",
                               std::filesystem::copy_options::overwrite_existing, ignored);
  }
  ASSERT_TRUE(p.waitState("elements", 10, 40000)) << records(p);
  EXPECT_TRUE(p.waitState("connectors", 10, 5000)) << records(p);
  EXPECT_FALSE(shown(kResultsId));
  EXPECT_FALSE(shown(kPreferencesId)) << "a click during the layout was handled";
  shot("drawn.png");
  const std::string drawn = p.ask("l3", "@l3");
  for (const char* name : {"r1", "r2", "r3", "r4", "198.18.0.1", "198.18.1.10"})
    EXPECT_NE(drawn.find("device name=\"" + std::string(name) + "\""), std::string::npos) << name << "\n" << drawn;
  for (const char* net : {"198.18.0.0/30] members=2", "198.18.1.0/24] members=4", "198.18.2.0/29] members=2",
                          "198.18.2.8/30] members=2"})
    EXPECT_NE(drawn.find(std::string("network v4=[") + net), std::string::npos) << net << "\n" << drawn;
  EXPECT_EQ(drawn.find(" unlinked"), std::string::npos) << "every interface hangs on a connector\n" << drawn;
  EXPECT_NE(drawn.find("community=\"private\" if=[\"to-r2\" 198.18.2.2/29 linked;\"to-r3\" 198.18.2.10/30 linked]"),
            std::string::npos)
      << drawn;

  // "Save As...", "New Diagram...", "Open Diagram...": the layer-3 records come back.
  const std::string path = home_ + "/discovered.t2d";
  menu(kFileMenuX, kFileItemX, kSaveAsItem);
  ASSERT_TRUE(p.waitState("modal", 7));
  typeText(p, path);
  clickAt(p, kChooserAcceptX, kChooserAcceptY);
  ASSERT_TRUE(p.waitState("modal", 0));
  menu(kFileMenuX, kFileItemX, kNewDiagramItem);
  ASSERT_TRUE(p.waitState("modal", 4));
  clickAt(p, 300, 285);
  ASSERT_TRUE(p.waitState("modal", 0));
  EXPECT_EQ(p.ask("l3", "@l3"), "@l3");
  menu(kFileMenuX, kFileItemX, kOpenDiagramItem);
  ASSERT_TRUE(p.waitState("modal", 5));
  typeText(p, path);
  clickAt(p, kChooserAcceptX, kChooserAcceptY);
  ASSERT_TRUE(p.waitState("modal", 0));
  EXPECT_EQ(p.ask("l3", "@l3"), drawn);
  const std::string before = records(p);
  // "View" > "Predefined Cameras", "Ortho Far", "Apply to Selected": the whole drawing in view.
  menu(kViewMenuX, kViewItemX, kPredefinedCamerasItem);
  clickAt(p, 600 + 100, 200 + 15 + 40 + 2 * 15 + 7);
  clickAt(p, 600 + 100, 200 + 15 + 150);
  clickAt(p, 800 - 7, 200 + 7);  // its close box
  for (int i = 0; i < 5; ++i) p.send("wheel 600 400 1");  // and a wider view
  shot("reopened.png");

  // "L3 Dev. Options" > "SNMP Scan Device" on r1 (its menus fit below it on the screen): one
  // device found, merged by CREATE into its element, whose interfaces join the networks drawn.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(drawn, m, std::regex(" E(\\d+)\\{device name=\"r1\"")));
  const std::string slot = m[1];
  nextFrame(p);
  // Found on the screen by what a click there picks (the nearest point to each quarter's centre).
  ScreenPoint r1;
  for (ScreenPoint around : {ScreenPoint{true, 240, 180}, ScreenPoint{true, 720, 180}, ScreenPoint{true, 240, 480},
                             ScreenPoint{true, 720, 480}}) {
    r1 = aim(p, kElement + std::stoul(slot), around, 200);
    if (r1.found) break;
  }
  ASSERT_TRUE(r1.found) << "r1 is element " << slot << ", not found on the screen";
  ASSERT_LT(r1.y, kHeight - 250) << "its menus would not fit below it";
  const std::string xy = std::to_string(r1.x) + " " + std::to_string(r1.y);
  p.send("mouse move " + xy);
  p.send("mouse rdown " + xy);
  p.send("mouse rup " + xy);
  nextFrame(p);
  ScreenPoint options{true, r1.x + 40, r1.y - 1 + 24 + 16 * 3};
  clickAt(p, options.x, options.y);
  nextFrame(p);
  shot("scan_device_menu.png");
  // A device without graphs and monitors lists seven options; "SNMP Scan Device" is the sixth.
  clickAt(p, options.x - 69 + 100, options.y - 10 + 24 + 16 * 5);
  nextFrame(p);
  ASSERT_TRUE(waitShown(kResultsId, 30000)) << window(kStatusId) << "\n" << message();
  const std::string one = window(kResultsId);
  EXPECT_EQ(quotedAfter(one, " 10:list="), std::vector<std::string>{"r1"}) << one;
  shot("merge_results.png");
  clickAt(p, kCreateX, kCreateY);
  nextFrame(p);
  EXPECT_FALSE(shown(kResultsId));
  EXPECT_EQ(p.state("modal"), 0) << message();
  const std::string merged = p.ask("l3", "@l3");
  for (const char* net : {"198.18.0.0/30] members=2", "198.18.1.0/24] members=4"})
    EXPECT_NE(merged.find(std::string("network v4=[") + net), std::string::npos) << net << "\n" << merged;
  std::smatch r1Entry;
  ASSERT_TRUE(std::regex_search(merged, r1Entry, std::regex(" E" + slot + "\\{[^}]*\\}")));
  const std::string entry = r1Entry.str();
  EXPECT_NE(entry.find("{device name=\"r1\" mgmt=198.18.0.2 community=\"public\""), std::string::npos) << entry;
  EXPECT_NE(entry.find("\"eth-root\" 198.18.0.2/30 linked"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\"lan0\" 198.18.1.1/24 linked"), std::string::npos) << entry;
  shot("merged.png");
  EXPECT_NE(records(p), before);
  quit();
}

}  // namespace
